#include "Include/Common.glh"

// Block "MobileLightmapCompositionVertexPerObject": CloudProjection maps a
// position to the cloud texture's coordinates.
uniform mat4 ModelViewProjMatrix;
uniform vec4 CloudProjection[2];

attribute vec3 Position;
attribute vec2 UV0;
varying vec2 TexCoord;
varying vec2 CloudCoord;

void main()
{
    vec4 position = vec4(Position, 1.0);
    gl_Position = ModelViewProjMatrix * position;
    TexCoord = UV0;
    CloudCoord = vec2(dot(position, CloudProjection[0]), dot(position, CloudProjection[1]));
}
