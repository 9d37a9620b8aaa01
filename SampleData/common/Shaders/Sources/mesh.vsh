#include "Include/Common.glh"
#include "Include/Skinning.glh"

// The project's mesh family. Blocks "GlobalVertexPerFrame",
// "MobileMeshVertexPerObject" and "MobileMeshVertexPerDrawCall".
uniform mat4 ViewProjMatrix;
uniform mat4 ModelMatrix;
uniform vec4 LightmapUVMulAdd;
uniform vec4 MappingTransform;
uniform vec4 DiffuseColor;
#ifdef LIGHT_PROBES
uniform vec4 LightProbe[6];
uniform vec4 VSHInvSunDiffuseDirection;
uniform vec4 VSHSunFrontColor;
#endif

attribute vec3 Position;
attribute vec2 UV0;
#ifdef LIGHTMAP
// The project's meshes carry one texture-coordinate set; the object's
// lightmap mapping places it in the scene lightmap.
varying vec2 LightmapCoord;
#endif
#ifdef LIGHT_PROBES
attribute vec3 Normal;
#endif
varying vec2 TexCoord;
varying vec4 VertexColor;

void main()
{
    vec3 position = Position;
#ifdef SKINNING
    position = SkinPosition(position);
#endif
    vec4 world = ModelMatrix * vec4(position, 1.0);
    gl_Position = ViewProjMatrix * world;
    TexCoord = UV0 * MappingTransform.xy + MappingTransform.zw;
#ifdef LIGHTMAP
    LightmapCoord = UV0 * LightmapUVMulAdd.xy + LightmapUVMulAdd.zw;
#endif
    VertexColor = DiffuseColor;
#ifdef LIGHT_PROBES
    // Ambient cube: the six probe colours weighted by the squared normal,
    // plus the sun on the side that faces it.
    vec3 n = normalize((ModelMatrix * vec4(Normal, 0.0)).xyz);
    vec3 n2 = n * n;
    vec3 ambient = n2.x * (n.x >= 0.0 ? LightProbe[0].rgb : LightProbe[1].rgb) +
                   n2.y * (n.y >= 0.0 ? LightProbe[2].rgb : LightProbe[3].rgb) +
                   n2.z * (n.z >= 0.0 ? LightProbe[4].rgb : LightProbe[5].rgb);
    float sun = max(dot(n, VSHInvSunDiffuseDirection.xyz), 0.0);
    VertexColor.rgb *= ambient + sun * VSHSunFrontColor.rgb;
#endif
}
