#include "Include/Common.glh"
// Full precision: Mesa computes mediump in 16-bit floats, which x86 has no
// arithmetic for, so its software rasteriser converts around every
// operation; a full-screen pass spent a third of its time so.
precision highp float;

// See the vertex shader for the formula. UserPSHParams: non-glow colour,
// glow colour, (saturation, 0, 0, 0), (square contrast x3, contrast),
// (zoom blurred ratio, zoom source ratio, 0, glow boost).
// With glow, the glow target's alpha is an overlay's darkness (0 unless a
// game draws one): the picture goes toward the colour of CustomPSHParams[3]
// by that darkness times its alpha.

// Block "MobilePostprocessPixelPerDrawCall" (UserPSHParams,
// VignetteAndNoiseParams, CustomPSHParams, ThresholdX_ExpositionY) is read
// by the vertex shader, which passes on what this shader needs.
uniform sampler2D Texture0;
uniform sampler2D Texture1;

varying highp vec4 SceneUV;
varying highp vec4 Vignette;
varying highp vec4 Gradient;
varying highp vec4 NonGlow;
varying highp vec4 GlowScale;
#ifdef ENABLED
varying highp vec4 Overlay;
#endif
#ifdef ZOOM_BLUR
varying highp vec4 Zoom;
#endif
#ifdef RGB_SHIFT
varying highp vec2 ShiftUV;
#endif

void main()
{
    highp vec2 uv = SceneUV.xy;
    vec3 scene = texture2D(Texture0, uv).rgb;
#ifdef RGB_SHIFT
    scene.r = texture2D(Texture0, uv + ShiftUV).r;
    scene.b = texture2D(Texture0, uv - ShiftUV).b;
#endif
#ifdef ZOOM_BLUR
    highp vec2 step = (uv - 0.5) * Zoom.x;
    vec3 zoom = (texture2D(Texture0, uv + step).rgb + texture2D(Texture0, uv + step * 2.0).rgb +
                 texture2D(Texture0, uv + step * 3.0).rgb + texture2D(Texture0, uv + step * 4.0).rgb) * 0.25;
    scene = scene * Zoom.z + zoom * Zoom.y;
#endif
    vec3 x = scene * NonGlow.rgb;
#ifdef ENABLED
    vec4 glow = texture2D(Texture1, SceneUV.zw);
    x += glow.rgb * GlowScale.rgb;
#endif
    float luma = dot(x, vec3(0.299, 0.587, 0.114));
    vec3 c = x * Gradient.a + (luma * NonGlow.a + Gradient.rgb);
    c *= c * GlowScale.a + (1.0 - GlowScale.a);
    float vignette = clamp(Vignette.z * length(Vignette.xy) + Vignette.w, 0.0, 1.0);
#ifdef ENABLED
    float overlay = clamp(glow.a * Overlay.a, 0.0, 1.0);
    gl_FragColor = vec4(c * (vignette * (1.0 - overlay)) + Overlay.rgb * overlay, 1.0);
#else
    gl_FragColor = vec4(c * vignette, 1.0);
#endif
}
