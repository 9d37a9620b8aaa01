#include "Include/Common.glh"

// Block "FontVertexPerObject". Glyph vertices: pixel position, page texel and
// the colour (normalised shorts, top or bottom colour faded per character).
uniform mat4 ModelViewProjMatrix;
uniform vec4 MappingTransform;
uniform vec4 FontColor;

attribute vec3 Position;
attribute vec2 UV0;
attribute vec4 UV1;
varying vec2 TexCoord;
varying vec4 TextColor;

void main()
{
    gl_Position = ModelViewProjMatrix * vec4(Position, 1.0);
    TexCoord = UV0 * MappingTransform.xy + MappingTransform.zw;
    TextColor = UV1;
}
