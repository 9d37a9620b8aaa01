/*
 * Builds a catalogue of shader uniform blocks from a static table and looks its groups up by
 * structure id. Build walks the table in order: a block row makes OpenBlock choose a destination
 * list, and the uniform rows after it go into that list through AddUniform. The two per-frame
 * blocks have lists of their own in the register, while other block names are split into a
 * structure id and one of four suffixes, which select a group and a list inside it.
 * GetGroupDefinition finds or creates the groups and keeps them sorted, and Clear frees them.
 */
#include "Engine/Renderer/ShaderUniformRegister.h"

#include <cstring>

#include "Core/Memory.h"

// As a global it is destroyed at program exit, which deletes its groups, so group and list
// pointers taken from it must not be used after that.
ShaderUniformRegister gShaderUniformRegister;

namespace
{
// Short forms for the kind column of kUniformTable. The kind decides the element size that
// GetElementSize returns.
const int32_t V = SHADERUNIFORM_VECTOR;
const int32_t M = SHADERUNIFORM_MATRIX;
const int32_t P = SHADERUNIFORM_ROWS2;

// A row with a block name opens that block; the rows after it add its
// uniforms {name, byte offset, kind, element count} in order.
struct UniformRow
{
    // When this is set, Build reads nothing else from the row.
    const char* Block;
    const char* Name;
    // Counted in bytes from the start of the block, not from the previous uniform.
    int32_t Offset;
    int32_t Kind;
    // Number of array elements, not bytes. The uniform covers this many times its element size.
    int32_t Count;
};

// Row order matters, since a uniform belongs to the nearest block row above it. Offsets are
// written out and never computed, so adding or resizing a uniform means adjusting the later
// offsets of its block by hand. For example, WorldSpaceToShadowCascadesSpace starts at 176 and
// holds 4 matrices of 64 bytes, so it ends at 432, where WorldSpaceEyePosition begins. Offsets
// cannot be recovered by adding up sizes, because blocks may have gaps: ViewMatrix ends at 128,
// but the next uniform starts at 176.
const UniformRow kUniformTable[] = {
    {"GlobalVertexPerFrame", nullptr, 0, 0, 0},
    {nullptr, "ViewProjMatrix", 0, M, 1},
    {nullptr, "ViewMatrix", 64, M, 1},
    {nullptr, "WorldSpaceToShadowCascadesSpace", 176, M, 4},
    {nullptr, "WorldSpaceEyePosition", 432, V, 1},
    {nullptr, "FrameTime", 448, V, 1},
    {nullptr, "GlobalDepthScaling", 464, V, 1},
    {nullptr, "GlobalFogParams", 480, V, 1},
    {nullptr, "CloudTextureProjection", 496, P, 1},
    {nullptr, "ViewZVector", 528, V, 1},
    {nullptr, "VSHInvSunDiffuseDirection", 544, V, 1},
    {nullptr, "VSHSunFrontColor", 560, V, 1},
    {"GlobalPixelPerFrame", nullptr, 0, 0, 0},
    {nullptr, "GlobalGBufferScale", 0, V, 1},
    {nullptr, "GlobalGBufferOffset", 16, V, 1},
    {nullptr, "GlobalPosDecodingParams", 32, V, 1},
    {nullptr, "GlobalFogColor", 48, V, 1},
    {nullptr, "ComboLightmapDiffuseBoostFakeNDotLScaleBias", 64, V, 1},
    {nullptr, "CloudColor", 80, V, 1},
    {nullptr, "ShadowParams", 96, V, 1},
    {nullptr, "RefractionBufferScale", 112, V, 1},
    {nullptr, "PSHInvSunDiffuseDirection", 128, V, 1},
    {nullptr, "PSHInvSunSpecularDirection", 144, V, 1},
    {nullptr, "SunFrontColor", 160, V, 1},
    {nullptr, "SunMiddleColor", 176, V, 1},
    {nullptr, "SunBackColor", 192, V, 1},
    {nullptr, "SunSpecularColor", 208, V, 1},
    {"FontVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {nullptr, "MappingTransform", 64, V, 1},
    {nullptr, "FontColor", 80, V, 1},
    {"FontPixelPerObject", nullptr, 0, 0, 0},
    {nullptr, "OutlineColor", 0, V, 1},
    {"SimpleVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {nullptr, "MappingTransform", 64, V, 1},
    {nullptr, "DiffuseColor", 80, V, 1},
    {"MeshWireframeVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "PlaceholderVariable", 0, V, 1},
    {"MeshWireframeVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {"MeshWireframePixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "Color", 0, V, 1},
    {"MeshVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelMatrix", 0, M, 1},
    {nullptr, "InvTModelMatrix", 64, M, 1},
    {nullptr, "DepthScaling", 128, V, 1},
    {"MobileMeshVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelMatrix", 0, M, 1},
    {nullptr, "InvTModelMatrix", 64, M, 1},
    {nullptr, "DepthScaling", 128, V, 1},
    {nullptr, "LightmapUVMulAdd", 144, V, 1},
    {nullptr, "LightProbe", 160, V, 6},
    {nullptr, "LightProbeGradient", 256, V, 4},
    {"MeshVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "DistortionParams", 0, V, 1},
    {nullptr, "MappingTransform", 16, V, 1},
    {nullptr, "DiffuseColor", 32, V, 1},
    {"MobileMeshVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "DistortionParams", 0, V, 1},
    {nullptr, "MappingTransform", 16, V, 1},
    {nullptr, "DiffuseColor", 32, V, 1},
    {"MeshPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "SpecularLightingMask", 0, V, 1},
    {nullptr, "DiffuseColorMask", 16, V, 1},
    {nullptr, "EnvMapMask", 32, V, 1},
    {nullptr, "MaskOffsetParams", 48, V, 1},
    {nullptr, "ComboSpecularExponentOcclusionIntensity", 64, V, 1},
    {nullptr, "ComboDesaturationAlphaTest", 80, V, 1},
    {nullptr, "RefractionParams", 96, V, 1},
    {nullptr, "RefractionBlendParams", 112, V, 1},
    {nullptr, "HighlightColor", 128, V, 1},
    {nullptr, "EnvMapColor", 144, V, 1},
    {nullptr, "ComboEnvMapBlendingDiffuseContrastPowerAndOffset", 160, V, 1},
    {"MobileMeshPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "SpecularLightingMask", 0, V, 1},
    {nullptr, "DiffuseColorMask", 16, V, 1},
    {nullptr, "EnvMapMask", 32, V, 1},
    {nullptr, "MaskOffsetParams", 48, V, 1},
    {nullptr, "ComboSpecularExponentOcclusionIntensity", 64, V, 1},
    {nullptr, "ComboDesaturationAlphaTest", 80, V, 1},
    {nullptr, "RefractionParams", 96, V, 1},
    {nullptr, "RefractionBlendParams", 112, V, 1},
    {nullptr, "HighlightColor", 128, V, 1},
    {nullptr, "EnvMapColor", 144, V, 1},
    {nullptr, "ComboEnvMapBlendingDiffuseContrastPowerAndOffset", 160, V, 1},
    {"MeshOutlinesVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {nullptr, "VertexDenormalizationBox", 64, V, 2},
    {"ShadowVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {nullptr, "DistortionParams", 64, V, 1},
    {nullptr, "MappingTransform", 80, V, 1},
    {"ShadowPixelPerObject", nullptr, 0, 0, 0},
    {nullptr, "AlphaTest", 0, V, 1},
    {"GraphVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {nullptr, "GraphParams", 64, V, 1},
    {nullptr, "ConstantColor", 80, V, 1},
    {"GraphVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "NodeParams", 0, V, 16},
    {"DeferredCompositionPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "ViewSpaceSpread", 0, V, 2},
    {nullptr, "FogParamMul", 32, V, 1},
    {nullptr, "FogParamAdd", 48, V, 1},
    {"UIVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {"UIPixelPerObject", nullptr, 0, 0, 0},
    {nullptr, "MiscParams", 0, V, 1},
    {"PostprocessGlowSourceVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "UVOffsets", 0, V, 1},
    {nullptr, "SampleOffsets", 16, V, 1},
    {"PostprocessGlowSourcePixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "ThresholdX_ExpositionY", 0, V, 1},
    {"PostprocessGaussBlurVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "PosToUV", 0, V, 1},
    {nullptr, "KernelSize", 16, V, 1},
    {nullptr, "BlurUVGenParams", 32, V, 2},
    {"PostprocessGaussBlurPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "Weights", 0, V, 1},
    {"PostprocessStandardVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "UVOffset", 0, V, 1},
    {nullptr, "GlowUVOffset", 16, V, 1},
    {nullptr, "VignetteUVOffset", 32, V, 1},
    {nullptr, "ScreenTopColor", 48, V, 1},
    {nullptr, "ScreenBottomColor", 64, V, 1},
    {nullptr, "SceneInvViewProjMatrix", 80, M, 1},
    {nullptr, "WorldSpaceEyePostion", 144, V, 1},
    {nullptr, "LayerCloudsTransformation", 160, V, 2},
    {nullptr, "LayerCloudsProjectionParams", 192, V, 1},
    {nullptr, "ScreenNeutralColor", 208, V, 1},
    {nullptr, "CustomVSHParams", 224, V, 4},
    {"PostprocessStandardPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "GlowColorMult", 0, V, 1},
    {nullptr, "VignetteAndNoiseParams", 16, V, 1},
    {nullptr, "LocalContrastParams", 32, V, 1},
    {nullptr, "LookupExcludeColor0", 48, V, 1},
    {nullptr, "LookupExcludeColor1", 64, V, 1},
    {nullptr, "LookupExcludeFalloff", 80, V, 1},
    {nullptr, "SharpenParams", 96, V, 1},
    {nullptr, "LayerCloudColor", 112, V, 1},
    {nullptr, "LowSpecColorMultiplier", 128, V, 1},
    {nullptr, "NonGlowColorMult", 144, V, 1},
    {nullptr, "CustomPSHParams", 160, V, 4},
    {"PostprocessFXAAVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "UVOffsets", 0, V, 1},
    {"PostprocessFXAAPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "TexelSize", 0, V, 1},
    {nullptr, "RcpFrameOpt", 16, V, 1},
    {nullptr, "RcpFrameOpt2", 32, V, 1},
    {nullptr, "XRcpFrameOpt2", 48, V, 1},
    {nullptr, "XConstDir", 64, V, 1},
    {nullptr, "Params", 80, V, 1},
    {nullptr, "ConsoleParams", 96, V, 1},
    {"PostprocessDilateVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "PosToUV", 0, V, 1},
    {nullptr, "SampleOffsets", 16, V, 1},
    {"PostprocessDilatePixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "OutlineColor", 0, V, 4},
    {"PostprocessZoomBlurVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "UVOffsets", 0, V, 1},
    {nullptr, "ZoomStrength", 16, V, 1},
    {"PostprocessZoomBlurPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "ZoomBlurParams", 0, V, 1},
    {"PostprocessRGBShiftVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "UVOffsets", 0, V, 1},
    {"PostprocessRGBShiftPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "RGBOffset", 0, V, 1},
    {"PostprocessSSAOBlurVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "UVOffsets", 0, V, 1},
    {"PostprocessSSAOBlurPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "UserParams", 0, V, 3},
    {"PostprocessSSAOPreparePixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "UserParams", 0, V, 1},
    {nullptr, "SampleOffsets", 16, V, 8},
    {"BlurCompositionVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {"BlurCompositionPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "ScreenPosToUV", 0, V, 1},
    {nullptr, "Saturation", 16, V, 1},
    {"PostprocessOutlinesVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "PosToUV", 0, V, 1},
    {nullptr, "OutlineUVOffset", 16, V, 1},
    {"PostprocessOutlinesPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "OutlineParams", 0, V, 1},
    {"MobilePostprocessVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "UserVSHParams", 0, V, 3},
    {nullptr, "UVOffset", 48, V, 1},
    {nullptr, "GlowUVOffset", 64, V, 1},
    {nullptr, "RGBShiftParams", 80, V, 1},
    {nullptr, "VignetteUVOffset", 96, V, 1},
    {nullptr, "CustomVSHParams", 112, V, 4},
    {"MobilePostprocessPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "UserPSHParams", 0, V, 5},
    {nullptr, "VignetteAndNoiseParams", 80, V, 1},
    {nullptr, "CustomPSHParams", 96, V, 4},
    {nullptr, "ThresholdX_ExpositionY", 160, V, 1},
    {"MobilePostprocessOutlinesVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "PosToUV", 0, V, 1},
    {nullptr, "OutlineUVOffset", 16, V, 1},
    {"MobilePostprocessOutlinesPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "HostileColor", 0, V, 1},
    {nullptr, "FriendlyColor", 16, V, 1},
    {nullptr, "NeutralColor", 32, V, 1},
    {"MobileFakeShadowVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {"MobileLightmapCompositionVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {nullptr, "CloudProjection", 64, V, 2},
    {"LightFinalPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "SunInvLightDirection", 0, V, 1},
    {nullptr, "SunInvSpecularDirection", 16, V, 1},
    {nullptr, "SunColor", 32, V, 1},
    {nullptr, "SunSecondaryColor", 48, V, 1},
    {nullptr, "SunMiddleColor", 64, V, 1},
    {nullptr, "SunSpecularColor", 80, V, 1},
    {nullptr, "ShadowParams", 96, V, 1},
    {nullptr, "CloudTextureProjection", 112, P, 1},
    {nullptr, "ViewSpaceToShadowCascadeSpace", 144, M, 4},
    {nullptr, "NormalizedFarPlanes", 400, V, 1},
    {nullptr, "ViewSpaceSpread", 416, V, 2},
    {nullptr, "InvViewMatrix", 448, M, 1},
    {nullptr, "CloudColor", 512, V, 1},
    {"LightVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {"LightPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "ViewSpaceSpread", 0, V, 2},
    {nullptr, "LightColor", 32, V, 1},
    {nullptr, "LightSpecularColor", 48, V, 1},
    {nullptr, "ViewSpaceLightPosition", 64, V, 1},
    {nullptr, "FalloffFactors", 80, V, 1},
    {nullptr, "Direction", 96, V, 1},
    {nullptr, "MaskProjectionMatrix", 112, M, 1},
    {"LightCubeVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "Dir", 0, V, 1},
    {nullptr, "Up", 16, V, 1},
    {nullptr, "Side", 32, V, 1},
    {"LightCubePixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "LightDirection", 0, V, 1},
    {nullptr, "LightColor", 16, V, 1},
    {nullptr, "LightSecondaryColor", 32, V, 1},
    {nullptr, "LightMiddleColor", 48, V, 1},
    {nullptr, "LightParams", 64, V, 1},
    {nullptr, "MaskProjectionMatrix", 80, M, 1},
    {"VideoVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {nullptr, "UVOffsets", 64, V, 1},
    {"ParticleVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {nullptr, "FogParams", 64, V, 1},
    {nullptr, "SoftnessParams", 80, V, 1},
    {nullptr, "NodeColors", 96, V, 4},
    {"ParticlePixelPerObject", nullptr, 0, 0, 0},
    {nullptr, "ComboDesaturationAlphaTest", 0, V, 1},
    {"CollisionVisVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {nullptr, "ModelMatrix", 64, M, 1},
    {nullptr, "ConstantColor", 128, V, 1},
    {"CollisionVisPixelPerObject", nullptr, 0, 0, 0},
    {nullptr, "ColorA", 0, V, 1},
    {nullptr, "ColorB", 16, V, 1},
    {"SFXQuadVertexPerObject", nullptr, 0, 0, 0},
    {nullptr, "ModelViewProjMatrix", 0, M, 1},
    {nullptr, "SoftnessVector", 64, V, 1},
    {nullptr, "MappingScale", 80, V, 1},
    {nullptr, "MappingOffset", 96, V, 1},
    {nullptr, "ConstantColor", 112, V, 1},
    {"SFXQuadPixelPerObject", nullptr, 0, 0, 0},
    {nullptr, "AnimationFrameFactor", 0, V, 1},
    {nullptr, "RefractionParams", 16, V, 1},
    {nullptr, "RefractionBlendParams", 32, V, 1},
    {nullptr, "AlphaTest", 48, V, 1},
    {"LightmapComposePixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "DLColorMult", 0, V, 1},
    {nullptr, "ILColorMult", 16, V, 1},
    {nullptr, "Saturation", 32, V, 1},
    {nullptr, "AOInfluence", 48, V, 1},
    {nullptr, "TexParams", 64, V, 1},
    {"LightmapFloodFillPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "TexOffset", 0, V, 4},
    {nullptr, "FillValue", 64, V, 1},
    {"LightmapILGatherPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "TexScale", 0, V, 1},
    {"LightmapILPrepassPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "AOFactorParams", 0, V, 1},
    {"LightmapLightVertexPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "PosScaleOffset", 0, V, 1},
    {nullptr, "UVScaleOffset", 16, V, 1},
    {"LightmapLightPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "LightColor", 0, V, 1},
    {nullptr, "LightPosWS", 16, V, 1},
    {nullptr, "FalloffFactors", 32, V, 1},
    {nullptr, "SpotDirection", 48, V, 1},
    {nullptr, "TubeDirectionAndLength", 64, V, 1},
    {"LightmapLightFinalComponentsPixelPerDrawCall", nullptr, 0, 0, 0},
    {nullptr, "InvSunLightDirection", 0, V, 1},
    {nullptr, "SunColor", 16, V, 1},
    {nullptr, "SunSecondaryColor", 32, V, 1},
    {nullptr, "SunMiddleColor", 48, V, 1},
    {nullptr, "WorldSpaceToShadowMapSpace", 64, M, 1},
    {nullptr, "ShadowParams", 128, V, 1},
};

// The index of a suffix is also the case number in OpenBlock's switch, so the two must change
// together. No suffix is the ending of another, so a block name matches at most one of them.
const char* const kSuffixes[4] = {"VertexPerObject", "PixelPerObject", "VertexPerDrawCall", "PixelPerDrawCall"};
}  // namespace

// Size in bytes of one element; multiply by Count for the whole uniform. LightProbe, a vector
// uniform with 6 elements at offset 160, takes 96 bytes and ends at 256.
uint32_t ShaderUniformDefinition::GetElementSize() const
{
    switch (Kind)
    {
    case SHADERUNIFORM_MATRIX: return 64;
    case SHADERUNIFORM_ROWS2: return 32;
    // Vectors come here, and so does any kind without a case of its own, so a new larger kind
    // needs its own case.
    default: return 16;
    }
}

ShaderUniformRegister::~ShaderUniformRegister() { Clear(); }

// Meant for a register without groups. Opening a per-frame block empties its list, but the lists
// of an existing group are appended to, so a second Build without Clear in between would enter
// each group uniform twice.
void ShaderUniformRegister::Build()
{
    // Null until a block is opened, so the table has to begin with a block row.
    ShaderUniformList* list = nullptr;
    for (const UniformRow& row : kUniformTable)
    {
        if (row.Block)
            list = OpenBlock(row.Block);
        else
            AddUniform(list, row.Name, row.Kind, row.Count, row.Offset);
    }
}

// The register owns its groups through raw pointers, so they are deleted before the array that
// holds them is reset. Pointers returned earlier by GetGroupDefinition, or by OpenBlock for a
// group's list, are dangling afterwards. The per-frame lists are members and are only reset.
void ShaderUniformRegister::Clear()
{
    for (ShaderUniformGroupDefinition* group : Groups)
        delete group;
    Groups.Reset();
    GlobalVertexPerFrame.Reset();
    GlobalPixelPerFrame.Reset();
}

// Returns the list that a block's uniforms belong in, creating the group when needed.
// MeshVertexPerObject and MeshPixelPerDrawCall both lead to the group Mesh, but to different lists
// in it. The returned pointer stays valid while more groups are added, because each group is a
// separate heap object and an insertion only moves the pointers to them. A name that fits no rule
// gives null.
ShaderUniformList* ShaderUniformRegister::OpenBlock(const char* blockName)
{
    if (!BR_CHECK(blockName))
        return nullptr;
    // The per-frame names are compared whole and first, because they end in none of the four
    // suffixes and would otherwise fall through to the assertion.
    if (std::strcmp(blockName, "GlobalVertexPerFrame") == 0)
    {
        GlobalVertexPerFrame.Clear();
        return &GlobalVertexPerFrame;
    }
    if (std::strcmp(blockName, "GlobalPixelPerFrame") == 0)
    {
        GlobalPixelPerFrame.Clear();
        return &GlobalPixelPerFrame;
    }

    // A writable copy is needed because the suffix is cut off in place below, while blockName is
    // constant and may be a string literal.
    char name[256];
    const size_t length = std::strlen(blockName);
    // Strictly less than 256 leaves room for the terminating zero that the copy includes. The
    // string literal is always true and only adds a message to the check.
    if (!BR_CHECK(length < sizeof(name) && "Block names are at most 255 characters"))
        return nullptr;
    std::memcpy(name, blockName, length + 1);
    // The suffixes are tried in this order; a name that is only a suffix has
    // no structure id and is reported below.
    for (int suffix = 0; suffix < 4; ++suffix)
    {
        const size_t suffixLength = std::strlen(kSuffixes[suffix]);
        // Without this test the subtraction below would wrap around, and the comparison would read
        // outside the buffer.
        if (length < suffixLength)
            continue;
        if (std::strcmp(name + length - suffixLength, kSuffixes[suffix]) != 0)
            continue;
        // Ends the string where the suffix began. MobileMeshPixelPerDrawCall has 26 characters and
        // its suffix 16, so the zero goes to index 10 and MobileMesh remains. From here on length
        // no longer describes name, which does no harm because both paths below leave the loop.
        name[length - suffixLength] = 0;
        ShaderUniformGroupDefinition* group = GetGroupDefinition(name, true);
        // Creation is requested, so null means that the remaining structure id is empty.
        if (!group)
            break;
        switch (suffix)
        {
        case 0: return &group->VertexPerObject;
        case 1: return &group->PixelPerObject;
        case 2: return &group->VertexPerDrawCall;
        default: return &group->PixelPerDrawCall;
        }
    }
    // Reached when no suffix matched or when nothing was left in front of the suffix.
    BR_ASSERT(false);
    return nullptr;
}

// Appends one uniform, so a list keeps the order of the table. Neither repeated names nor
// overlapping offsets are looked for; the caller has to supply consistent values.
void ShaderUniformRegister::AddUniform(ShaderUniformList* list, const char* name, int32_t kind, int32_t count, int32_t offset)
{
    if (!BR_CHECK(list))
        return;
    ShaderUniformDefinition definition;
    definition.Name.Set(name);
    definition.Kind = kind;
    definition.Count = count;
    definition.Offset = offset;
    list->Add(definition);
}

// Finds a group by its exact, case-sensitive structure id, using a binary search that relies on
// Groups being sorted in strcmp order. A null or empty id gives null even when create is set.
// Without create, an unknown id gives null and leaves the register unchanged. The register keeps
// ownership of the returned group.
ShaderUniformGroupDefinition* ShaderUniformRegister::GetGroupDefinition(const char* structureId, bool create)
{
    if (!structureId || !*structureId)
        return nullptr;
    int low = 0;
    int high = Groups.Size();
    // Looks for the first group whose id is greater than structureId. Entries below low are less
    // than or equal to it, and entries from high on are greater. Looking for Mesh among Font,
    // MeshWireframe and Simple, mid 1 is greater, so high becomes 1; then mid 0 is smaller, so low
    // becomes 1 and the loop ends.
    while (low < high)
    {
        const int mid = (low + high) / 2;
        // Equality also moves low forward, which is why a match ends up just before low and not at
        // it.
        if (std::strcmp(structureId, Groups.GetData()[mid]->StructureId.GetTextSafe()) >= 0)
            low = mid + 1;
        else
            high = mid;
    }
    // With low at 0 every id is greater, so there is no entry before it to compare.
    if (low > 0 && std::strcmp(structureId, Groups.GetData()[low - 1]->StructureId.GetTextSafe()) == 0)
        return Groups.GetData()[low - 1];
    if (!create)
        return nullptr;
    ShaderUniformGroupDefinition* group = new ShaderUniformGroupDefinition();
    group->StructureId.Set(structureId);
    // The search has already found the right place: low is behind every smaller id and in front of
    // every greater one. In the example above, Mesh goes in at index 1, between Font and
    // MeshWireframe. Appending at the end instead would break the order that later searches depend
    // on.
    Groups.Insert(low, group);
    return group;
}
