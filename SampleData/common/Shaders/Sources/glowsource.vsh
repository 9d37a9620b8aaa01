#include "Include/Common.glh"

// The glow source: what of the scene lies above the glow threshold, fetched
// as the mean of four bilinear taps around each pixel of the (smaller) glow
// target. Texture coordinates are top-down; the scene target is stored
// bottom-up, so every fetch flips v.

// Block "PostprocessGlowSourceVertexPerDrawCall".
uniform vec4 UVOffsets;      // (1, 1, half texel x, half texel y)
uniform vec4 SampleOffsets;  // (1/w, 1/h, -1/w, 1/h) of the scene target

attribute vec3 Position;
attribute vec2 UV0;

varying vec4 GlowUV0;
varying vec4 GlowUV1;

vec2 Flip(vec2 uv)
{
    return vec2(uv.x, 1.0 - uv.y);
}

void main()
{
    gl_Position = vec4(Position.xy, 0.0, 1.0);
    vec2 uv = UV0 * UVOffsets.xy + UVOffsets.zw;
    GlowUV0 = vec4(Flip(uv + SampleOffsets.xy), Flip(uv - SampleOffsets.xy));
    GlowUV1 = vec4(Flip(uv + SampleOffsets.zw), Flip(uv - SampleOffsets.zw));
}
