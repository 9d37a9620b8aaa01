#include "Include/Common.glh"

// Block "MobileFakeShadowVertexPerObject".
uniform mat4 ModelViewProjMatrix;

attribute vec4 Color;
attribute vec3 Position;
attribute vec2 UV0;
varying vec4 VertexColor;
varying vec2 TexCoord;

void main()
{
    gl_Position = ModelViewProjMatrix * vec4(Position, 1.0);
    VertexColor = Color;
    TexCoord = UV0;
}
