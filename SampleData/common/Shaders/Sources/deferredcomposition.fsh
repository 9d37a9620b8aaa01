#include "Include/Common.glh"
#include "Include/FullScreen.glh"

// Block "DeferredCompositionPixelPerDrawCall" and the per-frame fog colour:
// the lit scene with fog by linear depth.
uniform vec4 FogParamMul;
uniform vec4 FogParamAdd;
uniform vec4 GlobalFogColor;
uniform sampler2D Texture0;
uniform sampler2D Texture1;

void main()
{
    vec4 color = texture2D(Texture0, ScreenUV);
    float depth = texture2D(Texture1, ScreenUV).r;
    float fog = clamp(depth * FogParamMul.x + FogParamAdd.x, 0.0, 1.0);
    gl_FragColor = vec4(mix(color.rgb, GlobalFogColor.rgb, fog), color.a);
}
