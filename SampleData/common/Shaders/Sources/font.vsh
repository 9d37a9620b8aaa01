#include "Include/Common.glh"

// Block "FontVertexPerObject".
uniform mat4 ModelViewProjMatrix;
uniform vec4 MappingTransform;
uniform vec4 FontColor;

attribute vec3 Position;
attribute vec2 UV0;
varying vec2 TexCoord;
varying vec4 TextColor;

void main()
{
    gl_Position = ModelViewProjMatrix * vec4(Position, 1.0);
    TexCoord = UV0 * MappingTransform.xy + MappingTransform.zw;
    TextColor = FontColor;
}
