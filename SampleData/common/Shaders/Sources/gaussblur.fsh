#include "Include/Common.glh"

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
