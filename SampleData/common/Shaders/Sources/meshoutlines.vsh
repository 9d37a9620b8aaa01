#include "Include/Common.glh"
#include "Include/Skinning.glh"

// Block "MeshOutlinesVertexPerDrawCall": positions are stored relative to the
// mesh's bounding box (minimum, maximum); the default box maps them unchanged.
uniform mat4 ModelViewProjMatrix;
uniform vec4 VertexDenormalizationBox[2];

attribute vec3 Position;

void main()
{
    vec3 boxMin = VertexDenormalizationBox[0].xyz;
    vec3 boxMax = VertexDenormalizationBox[1].xyz;
    vec3 position = boxMin + Position * (boxMax - boxMin);
#ifdef SKINNING
    position = SkinPosition(position);
#endif
    gl_Position = ModelViewProjMatrix * vec4(position, 1.0);
}
