#include "Include/Common.glh"

// Particle quads. The vertex carries factors, not colours: the node segment
// and the blend inside it pick and mix two of the four node colours here;
// the frame blend goes on to the pixel shader.

#ifdef HIGH_PRECISION
precision highp float;
#endif

// Block "ParticleVertexPerObject".
uniform mat4 ModelViewProjMatrix;
uniform vec4 FogParams;
uniform vec4 SoftnessParams;
uniform vec4 NodeColors[4];

attribute vec3 Position;
// Node segment / 255, node blend, frame blend / 256 x 255, 1 - node blend.
attribute vec4 Color;
// This frame's (u, v), then the next frame's.
attribute vec4 UV0;

varying vec4 ParticleColor;
varying vec4 TexCoord;
varying float FrameBlend;
varying float FogFactor;

void main()
{
    gl_Position = ModelViewProjMatrix * vec4(Position, 1.0);
    float segment = floor(Color.x * 255.0 + 0.5);
    vec4 from = segment < 0.5 ? NodeColors[0] : (segment < 1.5 ? NodeColors[1] : NodeColors[2]);
    vec4 to = segment < 0.5 ? NodeColors[1] : (segment < 1.5 ? NodeColors[2] : NodeColors[3]);
    ParticleColor = from * Color.w + to * Color.y;
    TexCoord = UV0;
    FrameBlend = Color.z * (255.0 / 256.0);
#ifdef FOG
    // The height fog's visibility along the drawing matrix's y axis.
    FogFactor = clamp(dot(FogParams, vec4(Position, 1.0)), 0.0, 1.0);
#else
    FogFactor = 1.0;
#endif
}
