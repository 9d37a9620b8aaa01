#include "Include/Common.glh"

// Block "MeshWireframePixelPerDrawCall".
uniform vec4 Color;

void main()
{
    gl_FragColor = Color;
}
