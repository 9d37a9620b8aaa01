#include "Include/Common.glh"

// Block "CollisionVisPixelPerObject": half-metre bands of two colours.
uniform vec4 ColorA;
uniform vec4 ColorB;
varying vec3 WorldPosition;
varying vec4 VertexColor;

void main()
{
    float band = step(0.5, fract(WorldPosition.y * 2.0));
    gl_FragColor = mix(ColorA, ColorB, band) * VertexColor;
}
