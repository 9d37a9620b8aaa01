#include "Include/Common.glh"

// A video frame arrives as three one-byte planes (alpha textures): luma,
// blue and red difference.
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform sampler2D Texture2;
varying vec4 VertexColor;
varying vec2 TexCoord;

void main()
{
    float y = 1.164 * (texture2D(Texture0, TexCoord).a - 0.0625);
    float cb = texture2D(Texture1, TexCoord).a - 0.5;
    float cr = texture2D(Texture2, TexCoord).a - 0.5;
    vec3 rgb = vec3(y + 1.596 * cr, y - 0.391 * cb - 0.813 * cr, y + 2.018 * cb);
    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0) * VertexColor;
}
