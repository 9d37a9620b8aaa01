#include "Include/Common.glh"

// Block "CollisionVisVertexPerObject".
uniform mat4 ModelViewProjMatrix;
uniform mat4 ModelMatrix;
uniform vec4 ConstantColor;

attribute vec3 Position;
varying vec3 WorldPosition;
varying vec4 VertexColor;

void main()
{
    gl_Position = ModelViewProjMatrix * vec4(Position, 1.0);
    WorldPosition = (ModelMatrix * vec4(Position, 1.0)).xyz;
    VertexColor = ConstantColor;
}
