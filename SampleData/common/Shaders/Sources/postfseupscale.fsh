#include "Include/Common.glh"
#include "Include/FullScreen.glh"

// The scene, rendered smaller than the screen, stretched over it.
uniform sampler2D Texture0;

void main()
{
    gl_FragColor = texture2D(Texture0, ScreenUV);
}
