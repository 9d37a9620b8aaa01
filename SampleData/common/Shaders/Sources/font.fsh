#include "Include/Common.glh"

// A font page holds the glyph coverage in alpha; pages made for outlines hold
// the fill coverage in luminance and the fill with its outline in alpha. The
// vertex colour fills the glyph; the outline colour rings it.
uniform sampler2D Texture0;
#ifdef OUTLINES
// Block "FontPixelPerObject".
uniform vec4 OutlineColor;
#endif

varying vec2 TexCoord;
varying vec4 TextColor;

void main()
{
    vec4 texel = texture2D(Texture0, TexCoord);
#ifdef OUTLINES
    vec3 color = mix(OutlineColor.rgb, TextColor.rgb, texel.r);
    gl_FragColor = vec4(color, TextColor.a * texel.a);
#else
    gl_FragColor = vec4(TextColor.rgb, TextColor.a * texel.a);
#endif
}
