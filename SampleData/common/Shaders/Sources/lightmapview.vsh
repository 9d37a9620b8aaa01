#include "Include/Common.glh"
#include "Include/Skinning.glh"

// Blocks "GlobalVertexPerFrame" and "MobileMeshVertexPerObject". Terrain takes
// its lightmap coordinates from the world position on the ground plane.
uniform mat4 ViewProjMatrix;
uniform mat4 ModelMatrix;
uniform vec4 LightmapUVMulAdd;

attribute vec3 Position;
#ifndef TERRAIN_LIGHTMAP
attribute vec2 UV1;
#endif
varying vec2 LightmapCoord;

void main()
{
    vec3 position = Position;
#ifdef SKINNING
    position = SkinPosition(position);
#endif
    vec4 world = ModelMatrix * vec4(position, 1.0);
    gl_Position = ViewProjMatrix * world;
#ifdef TERRAIN_LIGHTMAP
    LightmapCoord = world.xz * LightmapUVMulAdd.xy + LightmapUVMulAdd.zw;
#else
    LightmapCoord = UV1 * LightmapUVMulAdd.xy + LightmapUVMulAdd.zw;
#endif
}
