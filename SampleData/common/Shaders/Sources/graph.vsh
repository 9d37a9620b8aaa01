#include "Include/Common.glh"

// The bands and arrows of path graphs. A vertex is (u, v, k): u runs along
// the piece (0 to 1), v across the band (-0.5 to 0.5) and k picks the piece
// of the batch in NodeParams:
// - straight: 2 vectors a piece, start and end (x, y, z, path distance);
// - CATMULL_ROM: 4 a piece, the spline's points (distances of the piece's
//   start and end in the first and last);
// - ARROW: 2 an arrow, position and unit direction; the triangle's tip is
//   the vertex with u = 1.
// The band lies flat, its width across the piece in the horizontal plane.

// Block "GraphVertexPerObject".
uniform mat4 ModelViewProjMatrix;
uniform vec4 GraphParams;  // width, 1 / texture repeat length
uniform vec4 ConstantColor;
// Block "GraphVertexPerDrawCall": the batch's pieces.
uniform vec4 NodeParams[16];

attribute vec3 Position;

varying vec4 VertexColor;
#ifdef TEXTURE
varying vec2 TexCoord;
#endif

vec3 Across(vec3 direction)
{
    vec2 side = vec2(-direction.z, direction.x);
    float length2 = dot(side, side);
    return length2 > 0.0 ? vec3(side.x, 0.0, side.y) * inversesqrt(length2) : vec3(1.0, 0.0, 0.0);
}

void main()
{
    int k = int(Position.z + 0.5);
    float u = Position.x;
    float width = GraphParams.x;
    vec3 point;
    float along;
#if defined(ARROW)
    vec3 direction = NodeParams[2 * k + 1].xyz;
    // Twice the band's width at the base, as long as the band is wide.
    point = NodeParams[2 * k].xyz + direction * (u - 0.5) * width + Across(direction) * Position.y * 2.0 * width;
    along = 0.0;
#elif defined(CATMULL_ROM)
    vec4 p0 = NodeParams[4 * k];
    vec4 p1 = NodeParams[4 * k + 1];
    vec4 p2 = NodeParams[4 * k + 2];
    vec4 p3 = NodeParams[4 * k + 3];
    float u2 = u * u;
    float u3 = u2 * u;
    vec3 centre = 0.5 * (2.0 * p1.xyz + (p2.xyz - p0.xyz) * u + (2.0 * p0.xyz - 5.0 * p1.xyz + 4.0 * p2.xyz - p3.xyz) * u2 +
                         (3.0 * p1.xyz - p0.xyz - 3.0 * p2.xyz + p3.xyz) * u3);
    vec3 tangent = 0.5 * ((p2.xyz - p0.xyz) + (4.0 * p0.xyz - 10.0 * p1.xyz + 8.0 * p2.xyz - 2.0 * p3.xyz) * u +
                          (9.0 * p1.xyz - 3.0 * p0.xyz - 9.0 * p2.xyz + 3.0 * p3.xyz) * u2);
    point = centre + Across(tangent) * Position.y * width;
    along = mix(p0.w, p3.w, u);
#else
    vec4 a = NodeParams[2 * k];
    vec4 b = NodeParams[2 * k + 1];
    point = mix(a.xyz, b.xyz, u) + Across(b.xyz - a.xyz) * Position.y * width;
    along = mix(a.w, b.w, u);
#endif
    gl_Position = ModelViewProjMatrix * vec4(point, 1.0);
    VertexColor = ConstantColor;
#ifdef TEXTURE
    TexCoord = vec2(along * GraphParams.y, Position.y + 0.5);
#endif
}
