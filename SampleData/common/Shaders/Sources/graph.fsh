#include "Include/Common.glh"

// The bands and arrows of path graphs: the band's colour, times the texture
// that runs along the path with TEXTURE.
varying vec4 VertexColor;
#ifdef TEXTURE
uniform sampler2D Texture0;
varying vec2 TexCoord;
#endif

void main()
{
    vec4 color = VertexColor;
#ifdef TEXTURE
    color *= texture2D(Texture0, TexCoord);
#endif
    gl_FragColor = color;
}
