#include "Include/Common.glh"
// Full precision: Mesa computes mediump in 16-bit floats, which x86 has no
// arithmetic for, so its software rasteriser converts around every
// operation; a full-screen pass spent a third of its time so.
precision highp float;

// Glow = max(mean of the four taps - threshold, 0). The alpha starts at 0:
// it is the darkness a game's overlay may draw into the glow target (see
// the mobile postprocess).

// Block "PostprocessGlowSourcePixelPerDrawCall".
uniform vec4 ThresholdX_ExpositionY;
uniform sampler2D Texture0;

varying highp vec4 GlowUV0;
varying highp vec4 GlowUV1;

void main()
{
    vec4 sum = texture2D(Texture0, GlowUV0.xy) + texture2D(Texture0, GlowUV0.zw) + texture2D(Texture0, GlowUV1.xy) +
               texture2D(Texture0, GlowUV1.zw);
    vec3 glow = max(sum.rgb * 0.25 - vec3(ThresholdX_ExpositionY.x), vec3(0.0));
#ifdef GLOW_BLUR_CLAMP
    glow = min(glow, vec3(1.0));
#endif
    gl_FragColor = vec4(glow, 0.0);
}
