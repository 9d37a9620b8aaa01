#ifdef SOFTNESS
#ifdef GL_EXT_shader_framebuffer_fetch
#extension GL_EXT_shader_framebuffer_fetch : require
#endif
#endif
#include "Include/Common.glh"

// The quads of effects: the frame's texel, blended towards the next frame's,
// tinted by the element's colour, faded near the scene behind for soft
// quads; then the alpha test.

uniform sampler2D Texture0;

// Block "SFXQuadPixelPerObject": the frame blend; two refraction vectors
// this build does not draw with; the alpha-test sign and offset.
uniform vec4 AnimationFrameFactor;
uniform vec4 RefractionParams;
uniform vec4 RefractionBlendParams;
uniform vec4 AlphaTest;

varying vec4 QuadColor;
varying vec4 TexCoord;
#ifdef SOFTNESS
varying float QuadDepth;
#endif

void main()
{
    vec4 texel = texture2D(Texture0, TexCoord.xy);
#ifdef TEXTURE_ANIMATION
    texel = mix(texel, texture2D(Texture0, TexCoord.zw), AnimationFrameFactor.x);
#endif
    vec4 color = texel * QuadColor;
#ifdef SOFTNESS
#ifdef GL_EXT_shader_framebuffer_fetch
    // The scene wrote its depth into the alpha channel.
    float sceneDepth = gl_LastFragData[0].a;
    color.a *= clamp((sceneDepth - QuadDepth) * 200.0, 0.0, 1.0);
#endif
#endif
#ifdef ALPHA_TEST
    if (color.a * AlphaTest.x + AlphaTest.y < 0.0)
        discard;
#endif
    gl_FragColor = color;
}
