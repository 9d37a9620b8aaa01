#include "Include/Common.glh"

// The outline mask: every covered pixel is marked; the outline pass colours it.
void main()
{
    gl_FragColor = vec4(1.0);
}
