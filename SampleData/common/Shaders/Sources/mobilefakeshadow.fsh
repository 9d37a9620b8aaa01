#include "Include/Common.glh"

// The fake-shadow texture holds how much light reaches the ground (1 lit,
// 0 in full shadow); the quad's opacity fades it towards 1. Drawn with
// minimum (or multiplying) blending, so it only darkens what lies below.
uniform sampler2D Texture0;
varying vec3 TexCoord;

void main()
{
    float light = mix(1.0, texture2D(Texture0, TexCoord.xy).r, TexCoord.z);
    gl_FragColor = vec4(light, light, light, 1.0);
}
