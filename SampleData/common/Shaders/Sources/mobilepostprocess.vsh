#include "Include/Common.glh"

// The mobile tonemap: the last pass of the chain, from the pre-effect scene
// (stage 0) and the blurred glow (stage 1) to the view.
//
//   c = (scene x NonGlow + glow x Glow x GlowBoost) x Exposition + mix(Top, Bottom, v)
//   c = mix(luma(c), c, Saturation)          luma with the Rec. 601 weights
//   c = (c - 0.5) x Contrast + 0.5
//   c = mix(c, c x c, SquareContrast)
//   c = c x clamp(V1 |p| + V2, 0, 1)          p: the vignette position
//
// Options: ENABLED adds the glow. ZOOM_BLUR replaces the scene by
// scene x SourceRatio + zoom x BlurredRatio, where zoom is the mean of four
// fetches at uv + (uv - 0.5) x ZoomStrength x i, i = 1..4 (a negative
// strength pulls them towards the centre). RGB_SHIFT fetches red at
// uv + RGBShiftParams.xy and blue at uv - RGBShiftParams.xy.
// Texture coordinates are top-down; render targets are stored bottom-up, so
// every fetch flips v.

// Block "MobilePostprocessVertexPerDrawCall".
uniform vec4 UserVSHParams[3];   // top colour, bottom colour, (zoom strength, 0, 0, 0)
uniform vec4 UVOffset;
uniform vec4 GlowUVOffset;
uniform vec4 RGBShiftParams;
uniform vec4 VignetteUVOffset;
uniform vec4 CustomVSHParams[4];

attribute vec3 Position;
attribute vec2 UV0;

varying vec4 SceneUV;       // xy: top-down scene coordinates, zw: glow coordinates (flipped)
varying vec4 VignetteAndZoom;  // xy: vignette position, z: zoom strength
varying vec4 Gradient;
#ifdef RGB_SHIFT
varying vec2 ShiftUV;
#endif

void main()
{
    gl_Position = vec4(Position.xy, 0.0, 1.0);
    vec2 uv = UV0 * UVOffset.xy + UVOffset.zw;
    vec2 glowUV = UV0 * GlowUVOffset.xy + GlowUVOffset.zw;
    SceneUV = vec4(uv, glowUV.x, 1.0 - glowUV.y);
    VignetteAndZoom = vec4(UV0 * VignetteUVOffset.xy + VignetteUVOffset.zw, UserVSHParams[2].x, 0.0);
    Gradient = mix(UserVSHParams[0], UserVSHParams[1], UV0.y);
#ifdef RGB_SHIFT
    ShiftUV = RGBShiftParams.xy;
#endif
}
