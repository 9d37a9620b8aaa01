#include "Include/Common.glh"
#include "Include/Skinning.glh"

// Blocks "MeshWireframeVertexPerObject" and "MeshWireframeVertexPerDrawCall"
// (whose PlaceholderVariable carries no value).
uniform mat4 ModelViewProjMatrix;

attribute vec3 Position;

void main()
{
    vec3 position = Position;
#ifdef SKINNING
    position = SkinPosition(position);
#endif
    gl_Position = ModelViewProjMatrix * vec4(position, 1.0);
}
