#include "Include/Common.glh"

// The project's mesh family. Block "MobileMeshPixelPerDrawCall".
uniform sampler2D Texture0;
#ifdef LIGHTMAP
uniform sampler2D Texture7;  // the scene lightmap of the object's slot
varying vec2 LightmapCoord;
#endif
uniform vec4 DiffuseColorMask;
uniform vec4 ComboDesaturationAlphaTest;
varying vec2 TexCoord;
varying vec4 VertexColor;

void main()
{
    vec4 color = texture2D(Texture0, TexCoord) * VertexColor;
#ifdef LIGHTMAP
    vec4 light = texture2D(Texture7, LightmapCoord);
    color.rgb *= light.rgb * light.a * 2.0;
#endif
    if (color.a < ComboDesaturationAlphaTest.y)
        discard;
#ifdef OSTRAK_SOFTNESS_DEPTH_IN_ALPHA
    // Soft particles read the scene's depth from the alpha channel.
    color.a = gl_FragCoord.z;
#endif
    gl_FragColor = color;
}
