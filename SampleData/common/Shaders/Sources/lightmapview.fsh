#include "Include/Common.glh"

// The lightmap alone, for checking lightmap coordinates and resolution.
uniform sampler2D Texture0;
varying vec2 LightmapCoord;

void main()
{
    vec4 light = texture2D(Texture0, LightmapCoord);
#ifdef TERRAIN_LIGHTMAP
    gl_FragColor = vec4(light.rgb, 1.0);
#else
    gl_FragColor = vec4(light.rgb * light.a, 1.0);
#endif
}
