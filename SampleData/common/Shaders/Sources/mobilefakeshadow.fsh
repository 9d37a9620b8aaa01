#include "Include/Common.glh"

// The blob-shadow texture darkens what lies under a character.
uniform sampler2D Texture0;
varying vec4 VertexColor;
varying vec2 TexCoord;

void main()
{
    float shadow = texture2D(Texture0, TexCoord).a * VertexColor.a;
    gl_FragColor = vec4(VertexColor.rgb, shadow);
}
