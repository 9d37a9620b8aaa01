#include "Include/Common.glh"

// Fake-shadow quads lie on the ground in world space; UV0 carries the
// texture coordinates and the quad's opacity.

// Block "MobileFakeShadowVertexPerObject".
uniform mat4 ModelViewProjMatrix;

attribute vec3 Position;
attribute vec3 UV0;
varying vec3 TexCoord;

void main()
{
    gl_Position = ModelViewProjMatrix * vec4(Position, 1.0);
    TexCoord = UV0;
}
