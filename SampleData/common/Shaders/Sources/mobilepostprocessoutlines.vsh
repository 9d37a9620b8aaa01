#include "Include/Common.glh"

// The outline edges over the final image, drawn only over the marked screen
// tiles (position-only vertices of the tile grid, in clip space).

// Block "MobilePostprocessOutlinesVertexPerDrawCall".
uniform vec4 PosToUV;          // clip position to top-down coordinates
uniform vec4 OutlineUVOffset;  // the diagonal neighbours: (dx, dy, dx, -dy)

attribute vec2 Position;

varying vec2 OutlineUV;
varying vec4 NeighbourUV0;
varying vec4 NeighbourUV1;

vec2 Flip(vec2 uv)
{
    return vec2(uv.x, 1.0 - uv.y);
}

void main()
{
    gl_Position = vec4(Position, 0.0, 1.0);
    vec2 uv = Position * PosToUV.xy + PosToUV.zw;
    OutlineUV = Flip(uv);
    NeighbourUV0 = vec4(Flip(uv + OutlineUVOffset.xy), Flip(uv - OutlineUVOffset.xy));
    NeighbourUV1 = vec4(Flip(uv + OutlineUVOffset.zw), Flip(uv - OutlineUVOffset.zw));
}
