#include "Include/Common.glh"

// Block "BlurCompositionVertexPerDrawCall". UI vertices.
uniform mat4 ModelViewProjMatrix;

attribute vec4 Color;
attribute vec3 Position;
varying vec4 VertexColor;

void main()
{
    gl_Position = ModelViewProjMatrix * vec4(Position, 1.0);
    VertexColor = Color;
}
