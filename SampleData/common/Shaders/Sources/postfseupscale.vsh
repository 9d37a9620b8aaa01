#include "Include/Common.glh"
#include "Include/FullScreen.glh"

void main()
{
    gl_Position = vec4(Position.xy, 0.0, 1.0);
    ScreenUV = UV0;
}
