#include "Include/Common.glh"

// The lightmap under the moving cloud shadows.
uniform sampler2D Texture0;
uniform sampler2D Texture1;
varying vec2 TexCoord;
varying vec2 CloudCoord;

void main()
{
    vec4 light = texture2D(Texture0, TexCoord);
    float clouds = texture2D(Texture1, CloudCoord).r;
    gl_FragColor = vec4(light.rgb * clouds, light.a);
}
