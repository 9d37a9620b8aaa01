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

// Block "MobilePostprocessPixelPerDrawCall".
uniform vec4 UserPSHParams[5];
uniform vec4 VignetteAndNoiseParams;  // (V1, V2, saturation, contrast)
uniform vec4 CustomPSHParams[4];
uniform vec4 ThresholdX_ExpositionY;  // (glow threshold, exposition, auxiliary threshold, auxiliary multiplier)
uniform sampler2D Texture0;
uniform sampler2D Texture1;

varying highp vec4 SceneUV;
varying highp vec4 VignetteAndZoom;
varying vec4 Gradient;
#ifdef RGB_SHIFT
varying highp vec2 ShiftUV;
#endif

vec3 FetchScene(highp vec2 uv)
{
    return texture2D(Texture0, vec2(uv.x, 1.0 - uv.y)).rgb;
}

void main()
{
    highp vec2 uv = SceneUV.xy;
    vec3 scene = FetchScene(uv);
#ifdef RGB_SHIFT
    scene.r = FetchScene(uv + ShiftUV).r;
    scene.b = FetchScene(uv - ShiftUV).b;
#endif
#ifdef ZOOM_BLUR
    highp vec2 step = (uv - 0.5) * VignetteAndZoom.z;
    vec3 zoom = (FetchScene(uv + step) + FetchScene(uv + step * 2.0) + FetchScene(uv + step * 3.0) +
                 FetchScene(uv + step * 4.0)) * 0.25;
    scene = scene * UserPSHParams[4].y + zoom * UserPSHParams[4].x;
#endif
    vec3 c = scene * UserPSHParams[0].rgb;
#ifdef ENABLED
    vec4 glow = texture2D(Texture1, SceneUV.zw);
    c += glow.rgb * UserPSHParams[1].rgb * UserPSHParams[4].w;
#endif
    c = c * ThresholdX_ExpositionY.y + Gradient.rgb;
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(luma), c, UserPSHParams[2].x);
    c = (c - 0.5) * UserPSHParams[3].w + 0.5;
    c = mix(c, c * c, UserPSHParams[3].x);
    c *= clamp(VignetteAndNoiseParams.x * length(VignetteAndZoom.xy) + VignetteAndNoiseParams.y, 0.0, 1.0);
#ifdef ENABLED
    c = mix(c, CustomPSHParams[3].rgb, clamp(glow.a * CustomPSHParams[3].a, 0.0, 1.0));
#endif
    gl_FragColor = vec4(c, 1.0);
}
