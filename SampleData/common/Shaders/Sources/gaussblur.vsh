#include "Include/Common.glh"

// One direction of the separable 13-tap Gauss blur: the centre and three
// bilinear pairs, each pair fetched at its weighted position between two
// texels. Texture coordinates are top-down; render targets are stored
// bottom-up, so every fetch flips v.

// Block "PostprocessGaussBlurVertexPerDrawCall".
uniform vec4 PosToUV;            // clip position to top-down coordinates
uniform vec4 KernelSize;         // one texel of the target along the blur direction
uniform vec4 BlurUVGenParams[2]; // tap offsets: negative side, positive side

attribute vec3 Position;
attribute vec2 UV0;

varying vec4 BlurUV0;  // centre, -(1 + f2)
varying vec4 BlurUV1;  // +(1 + f2), -(3 + f4)
varying vec4 BlurUV2;  // +(3 + f4), -(5 + f6)
varying vec4 BlurUV3;  // +(5 + f6)

vec2 Flip(vec2 uv)
{
    return vec2(uv.x, 1.0 - uv.y);
}

void main()
{
    gl_Position = vec4(Position.xy, 0.0, 1.0);
    vec2 uv = Position.xy * PosToUV.xy + PosToUV.zw;
    vec2 k = KernelSize.xy;
    BlurUV0 = vec4(Flip(uv), Flip(uv + k * BlurUVGenParams[0].z));
    BlurUV1 = vec4(Flip(uv + k * BlurUVGenParams[1].x), Flip(uv + k * BlurUVGenParams[0].y));
    BlurUV2 = vec4(Flip(uv + k * BlurUVGenParams[1].y), Flip(uv + k * BlurUVGenParams[0].x));
    BlurUV3 = vec4(Flip(uv + k * BlurUVGenParams[1].z), 0.0, 0.0);
}
