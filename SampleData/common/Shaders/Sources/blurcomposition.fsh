#include "Include/Common.glh"

// Block "BlurCompositionPixelPerDrawCall": the blurred screen image is read at
// the pixel's own screen position.
uniform vec4 ScreenPosToUV;
#ifdef SATURATION
uniform vec4 Saturation;
#endif
uniform sampler2D Texture0;
varying vec4 VertexColor;

void main()
{
    vec2 uv = gl_FragCoord.xy * ScreenPosToUV.xy + ScreenPosToUV.zw;
    vec4 color = texture2D(Texture0, uv);
#ifdef SATURATION
    float gray = dot(color.rgb, vec3(0.299, 0.587, 0.114));
    color.rgb = mix(vec3(gray), color.rgb, Saturation.x);
#endif
#ifdef COLOR_MULTIPLIER
    color *= VertexColor;
#else
    color.a *= VertexColor.a;
#endif
    gl_FragColor = color;
}
