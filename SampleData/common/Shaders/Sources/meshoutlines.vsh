#include "Include/Common.glh"
#include "Include/Skinning.glh"

// Block "MeshOutlinesVertexPerDrawCall": positions are stored relative to the
// mesh's position box (offset, scale) and decode as offset + position * scale;
// the default box (0, 0, 0) and (1, 1, 1) maps them unchanged.
uniform mat4 ModelViewProjMatrix;
uniform vec4 VertexDenormalizationBox[2];

attribute vec3 Position;

void main()
{
    vec3 position = VertexDenormalizationBox[0].xyz + Position * VertexDenormalizationBox[1].xyz;
#ifdef SKINNING
    position = SkinPosition(position);
#endif
    gl_Position = ModelViewProjMatrix * vec4(position, 1.0);
}
