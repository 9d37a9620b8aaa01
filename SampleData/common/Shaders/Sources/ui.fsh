#include "Include/Common.glh"

#ifndef NO_TEXTURE
uniform sampler2D Texture0;
#endif
varying vec4 VertexColor;
varying vec2 TexCoord;

void main()
{
#ifdef NO_TEXTURE
    gl_FragColor = VertexColor;
#else
    gl_FragColor = VertexColor * texture2D(Texture0, TexCoord);
#endif
}
