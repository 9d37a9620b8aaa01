#ifdef SOFTNESS
#ifdef GL_EXT_shader_framebuffer_fetch
#extension GL_EXT_shader_framebuffer_fetch : require
#endif
#endif
#include "Include/Common.glh"

// Particle quads: the frame's texel (blended with the next frame's when the
// animation asks for it), tinted by the node colour, faded by the fog and,
// for soft particles, by the distance to the scene behind; then the alpha
// test. Additive kinds premultiply, alpha kinds blend with alpha.

#ifdef HIGH_PRECISION
precision highp float;
#endif

uniform sampler2D Texture0;

// Block "ParticlePixelPerObject": desaturation, alpha-test sign, alpha-test
// offset, 0.
uniform vec4 ComboDesaturationAlphaTest;

varying vec4 ParticleColor;
varying vec4 TexCoord;
varying float FrameBlend;
varying float FogFactor;

void main()
{
    vec4 texel = texture2D(Texture0, TexCoord.xy);
#ifdef TEXTURE_ANIMATION
#ifdef TEXTURE_FRAME_INTERPOLATION
    texel = mix(texel, texture2D(Texture0, TexCoord.zw), FrameBlend);
#endif
#endif
#ifdef TEXTURE_DESATURATION
    float grey = dot(texel.rgb, vec3(0.2126, 0.7152, 0.0722));
    texel.rgb = mix(texel.rgb, vec3(grey), ComboDesaturationAlphaTest.x);
#endif
    vec4 color = texel * ParticleColor;
    color.a *= FogFactor;
#ifdef SOFTNESS
#ifdef GL_EXT_shader_framebuffer_fetch
    // The scene wrote its depth into the alpha channel.
    float sceneDepth = gl_LastFragData[0].a;
    color.a *= clamp((sceneDepth - gl_FragCoord.z) * 200.0, 0.0, 1.0);
#endif
#endif
#ifdef ALPHA_TEST
    if (color.a * ComboDesaturationAlphaTest.y + ComboDesaturationAlphaTest.z < 0.0)
        discard;
#endif
#ifndef BLEND_ALPHA
    color.rgb *= color.a;
    color.a = 1.0;
#endif
    gl_FragColor = color;
}
