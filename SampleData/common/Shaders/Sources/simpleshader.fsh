#include "Include/Common.glh"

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
#ifdef CLAMP_OUTPUT
    color = clamp(color, 0.0, 1.0);
#endif
    gl_FragColor = color;
}
