#include "Include/Common.glh"

// The quads of effects: the unit square (UV centre already moved to the
// origin by the matrix), its texture coordinates mapped into the current
// frame of the frame grid and into the next one.

// Block "SFXQuadVertexPerObject".
uniform mat4 ModelViewProjMatrix;
uniform vec4 SoftnessVector;
uniform vec4 MappingScale;
uniform vec4 MappingOffset;
uniform vec4 ConstantColor;

attribute vec3 Position;
attribute vec2 UV0;

varying vec4 QuadColor;
varying vec4 TexCoord;
#ifdef SOFTNESS
varying float QuadDepth;
#endif

void main()
{
    gl_Position = ModelViewProjMatrix * vec4(Position, 1.0);
    QuadColor = ConstantColor;
#ifdef TEXTURE_ANIMATION
    TexCoord = UV0.xyxy * MappingScale + MappingOffset;
#else
    TexCoord = UV0.xyxy;
#endif
#ifdef SOFTNESS
    QuadDepth = dot(SoftnessVector, vec4(Position, 1.0));
#endif
}
