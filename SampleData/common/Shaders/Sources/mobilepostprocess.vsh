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
// v is flipped here (an affine map: the zoom steps and the shift keep their
// form in flipped coordinates).
//
// The pixel shader reads no uniform: Mesa's software rasteriser loads each
// uniform component per block of pixels, which cost the full-screen pass
// about a quarter of its time, while a varying that is the same at the four
// vertices interpolates to that value at next to no cost. So the frame's
// constants are computed here and passed on, and the formula is regrouped
// (saturation and contrast are affine, and go through the gradient here):
//   x = scene x NonGlow + glow x Glow x GlowBoost
//   c = x x (C S E) + luma(x) x (C (1 - S) E) + G'    E exposition, S saturation,
//                                                     C contrast, G' = the
//   G' = C S G + C (1 - S) luma(G) + (1 - C) / 2      gradient through both
//   c = c x (c x SquareContrast + 1 - SquareContrast)

// Block "MobilePostprocessVertexPerDrawCall".
uniform vec4 UserVSHParams[3];   // top colour, bottom colour, (zoom strength, 0, 0, 0)
uniform vec4 UVOffset;
uniform vec4 GlowUVOffset;
uniform vec4 RGBShiftParams;
uniform vec4 VignetteUVOffset;
uniform vec4 CustomVSHParams[4];
// Of block "MobilePostprocessPixelPerDrawCall" (uniforms are the program's,
// whichever stage reads them).
uniform vec4 UserPSHParams[5];
uniform vec4 VignetteAndNoiseParams;  // (V1, V2, saturation, contrast)
uniform vec4 CustomPSHParams[4];
uniform vec4 ThresholdX_ExpositionY;  // (glow threshold, exposition, ...)

attribute vec3 Position;
attribute vec2 UV0;

varying vec4 SceneUV;    // xy: scene coordinates, zw: glow coordinates, both flipped
varying vec4 Vignette;   // xy: vignette position, zw: (V1, V2)
varying vec4 Gradient;   // rgb: G', a: C S E
varying vec4 NonGlow;    // rgb: non-glow colour, a: C (1 - S) E
varying vec4 GlowScale;  // rgb: glow colour x glow boost, a: square contrast
// ENABLED and ZOOM_BLUR do not reach the vertex shader (the family compiles
// one vertex shader for them): their varyings are always written, and a
// pixel shader without the option does not read them.
varying vec4 Overlay;    // CustomPSHParams[3]: the overlay's colour and strength
varying vec4 Zoom;       // (strength, blurred ratio, source ratio, 0)
#ifdef RGB_SHIFT
varying vec2 ShiftUV;    // the shift, flipped
#endif

void main()
{
    gl_Position = vec4(Position.xy, 0.0, 1.0);
    vec2 uv = UV0 * UVOffset.xy + UVOffset.zw;
    vec2 glowUV = UV0 * GlowUVOffset.xy + GlowUVOffset.zw;
    SceneUV = vec4(uv.x, 1.0 - uv.y, glowUV.x, 1.0 - glowUV.y);
    Vignette = vec4(UV0 * VignetteUVOffset.xy + VignetteUVOffset.zw, VignetteAndNoiseParams.xy);
    float saturation = UserPSHParams[2].x, contrast = UserPSHParams[3].w, exposition = ThresholdX_ExpositionY.y;
    vec3 gradient = mix(UserVSHParams[0].rgb, UserVSHParams[1].rgb, UV0.y);
    float luma = dot(gradient, vec3(0.299, 0.587, 0.114));
    Gradient = vec4(gradient * (contrast * saturation) + (luma * (contrast * (1.0 - saturation)) + 0.5 - 0.5 * contrast),
                    contrast * saturation * exposition);
    NonGlow = vec4(UserPSHParams[0].rgb, contrast * (1.0 - saturation) * exposition);
    GlowScale = vec4(UserPSHParams[1].rgb * UserPSHParams[4].w, UserPSHParams[3].x);
    Overlay = CustomPSHParams[3];
    Zoom = vec4(UserVSHParams[2].x, UserPSHParams[4].x, UserPSHParams[4].y, 0.0);
#ifdef RGB_SHIFT
    ShiftUV = vec2(RGBShiftParams.x, -RGBShiftParams.y);
#endif
}
