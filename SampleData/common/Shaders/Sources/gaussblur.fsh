#include "Include/Common.glh"
// Full precision: Mesa computes mediump in 16-bit floats, which x86 has no
// arithmetic for, so its software rasteriser converts around every
// operation; a full-screen pass spent a third of its time so.
precision highp float;

// Weights = (W56, W34, W12, w0): the centre weight and the summed weight of
// each bilinear pair; the thirteen weights add up to 1.

// Block "PostprocessGaussBlurPixelPerDrawCall".
uniform vec4 Weights;
uniform sampler2D Texture0;

varying highp vec4 BlurUV0;
varying highp vec4 BlurUV1;
varying highp vec4 BlurUV2;
varying highp vec4 BlurUV3;

void main()
{
    vec4 color = texture2D(Texture0, BlurUV0.xy) * Weights.w;
    color += (texture2D(Texture0, BlurUV0.zw) + texture2D(Texture0, BlurUV1.xy)) * Weights.z;
    color += (texture2D(Texture0, BlurUV1.zw) + texture2D(Texture0, BlurUV2.xy)) * Weights.y;
    color += (texture2D(Texture0, BlurUV2.zw) + texture2D(Texture0, BlurUV3.xy)) * Weights.x;
#ifdef GLOW_BLUR_CLAMP
    color = clamp(color, 0.0, 1.0);
#endif
    gl_FragColor = color;
}
