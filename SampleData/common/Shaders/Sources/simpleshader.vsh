#include "Include/Common.glh"

// Block "SimpleVertexPerDrawCall".
uniform mat4 ModelViewProjMatrix;
uniform vec4 MappingTransform;
uniform vec4 DiffuseColor;
// Set by the device for point draws (OpenGL ES has no fixed point size).
uniform float PointSize;

attribute vec3 Position;
#ifdef VERTEX_COLOR
attribute vec4 Color;
#endif
#ifdef TEXTURE
attribute vec2 UV0;
varying vec2 TexCoord;
#endif
varying vec4 VertexColor;

void main()
{
    gl_Position = ModelViewProjMatrix * vec4(Position, 1.0);
    gl_PointSize = PointSize;
#ifdef TEXTURE
    TexCoord = UV0 * MappingTransform.xy + MappingTransform.zw;
#endif
#ifdef VERTEX_COLOR
    VertexColor = Color * DiffuseColor;
#else
    VertexColor = DiffuseColor;
#endif
}
