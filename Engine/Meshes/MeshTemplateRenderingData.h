// MeshTemplateRenderingData: the renderer-side half of one level of detail of
// a mesh template: device buffers and vertex declarations, shader presets
// with their draw calls, skinning presets, the position and mapping boxes,
// eight mesh flag bytes and the CPU copies that collision tests and the editor
// use. Filled on the loading thread by ReadBinary, then handed to the render
// thread, which creates the pipeline states and finally deletes it.
//
// MeshTemplateDrawCallDefinition: one draw call of a shader preset: a range
// of the triangle indices with its shader family and options, textures,
// per-draw-call uniform values, render settings and texture mapping.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/CriticalSection.h"
#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/Graphics/GameLightProbeMap.h"
#include "Engine/Graphics/LightmapMapping.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRendererObject.h"

class TemplateBinaryReader;
class MeshDataWriter;
class ResourceShader;
class ResourceTexture;
class DeviceTexture;
class DeviceVertexBuffer;
class DeviceIndexBuffer;
class DeviceVertexDeclaration;
class DevicePipelineState;

// DrawCallFlags bits.
enum : uint32_t
{
    DRAWCALLFLAG_TRANSPARENCY_MASK = 0x3,
    DRAWCALLFLAG_SCROLLING_MAPPING = 0x10,
    DRAWCALLFLAG_NOT_GATHERED = 0x100,
    DRAWCALLFLAG_NO_TECHNIQUE = 0x200,
    DRAWCALLFLAG_OWN_MAPPING = 0x400,
    DRAWCALLFLAG_NO_SHADOW = 0x4040,
    DRAWCALLFLAG_FRAME_ANIMATION = 0x20000,
    DRAWCALLFLAG_SKINNED_VARIANT = 0x80000,
    DRAWCALLFLAG_COLOR_VARIATION = 0x100000,
};

// CollisionVertexType bits.
enum : uint32_t
{
    MESHVERTEX_FLOAT3 = 1,
    MESHVERTEX_INFLUENCES = 2,
    MESHVERTEX_SHORT4N = 4,
};

// Vertex element types and usages of the stored declarations (Direct3D 9 values).
enum : uint8_t
{
    MESHDECLTYPE_FLOAT3 = 2,
    MESHDECLTYPE_SHORT4N = 10,
    MESHDECLTYPE_UNUSED = 17,
    MESHDECLUSAGE_POSITION = 0,
    MESHDECLUSAGE_BLENDWEIGHT = 1,
    MESHDECLUSAGE_BLENDINDICES = 2,
    MESHDECLUSAGE_TEXCOORD = 5,
};

// The stored vertex and index buffer descriptions, in Direct3D 9 field order.
struct MeshVertexBufferDesc
{
    uint32_t Format = 0, Type = 0, Usage = 0, Pool = 0, Size = 0, FVF = 0;
};
struct MeshIndexBufferDesc
{
    uint32_t Format = 0, Type = 0, Usage = 0, Pool = 0, Size = 0;
};

struct MeshTemplateTextureValue
{
    typedef void DynArrayClassElementTag;

    NameString Name;
    DeviceTexture* _TextureInterface = nullptr;  // one reference, render thread
    ResourceTexture* TextureResource = nullptr;  // one reference
    uint32_t SamplerFlags = 0;
    uint16_t Stage = 0;
    uint8_t KeepFullSize = 0;
};

class MeshTemplateDrawCallDefinition
{
public:
    typedef void DynArrayClassElementTag;

    static const uint32_t PIXEL_VALUES_SIZE = 176;
    static const uint32_t VERTEX_VALUES_SIZE = 48;

    MeshTemplateDrawCallDefinition();

    // One stored record of file version `version`. False on data that does not
    // fit (a name past 4094 characters, a block past the data, ...).
    bool Read(TemplateBinaryReader& reader, uint32_t version);
    // The newest stored form.
    void Write(MeshDataWriter& writer) const;
    // Requests the shaders of the family and options (and the skinned vertex
    // shader when the call has one), waiting for them when asked.
    void LoadShaders(bool wait);
    void ReloadShaders() { LoadShaders(true); }
    // Whether the pixel shaders take the depth-in-alpha option: on a device
    // with depth-based softness that is not the Metal device.
    static bool WantsDepthInAlpha(RenderingDeviceBase* device);
    void ReleaseShaders();
    // Requests every named texture (stage 1 is never kept) without waiting.
    void LoadTextures();
    // ReleaseShaders, then every texture resource (game thread).
    void ReleaseTextures();
    // Render thread: the pipeline states and device-texture references.
    void ReleaseDeviceObjects();
    // Render thread: the standard and shadow pipeline states.
    void CreatePipelineStates(const VertexDeclarationDesc& declaration, bool skinnedMesh);
    void AddResourceFlags(uint32_t flags);
    // Render thread: the MappingTransform of this draw: the call's mapping
    // combined with the mesh's texture-coordinate box (offset, scale), then
    // scrolled or moved to the current frame of a texture-frame animation by
    // the time of renderer clock `clockIndex`.
    void ComputeMappingTransform(const Vector& boxOffset, const Vector& boxScale, Vector& out, uint32_t clockIndex,
                                 float timeOffset);
    // The same at time `t` (seconds).
    void ComputeMappingTransformAt(const Vector& boxOffset, const Vector& boxScale, Vector& out, float t,
                                   float timeOffset);
    // The render thread's generator of random frame orders (tests reset it).
    static void ResetRandomFrameGenerator(uint32_t low, uint32_t high);

    bool Equals(const MeshTemplateDrawCallDefinition& other) const;

    uint8_t GetTransparencyClass() const { return uint8_t(DrawCallFlags & DRAWCALLFLAG_TRANSPARENCY_MASK); }
    // Vertex-block fields.
    Vector& DistortionParams() { return VertexValues[0]; }
    Vector& MappingTransform() { return VertexValues[1]; }
    Vector& DiffuseColor() { return VertexValues[2]; }
    const Vector& DiffuseColor() const { return VertexValues[2]; }
    // The colour-variation target (hue, saturation, lightness) of the stored bytes.
    Vector GetVariationTarget() const;

    DynArray<MeshTemplateTextureValue> TextureValues;
    Vector PixelValues[PIXEL_VALUES_SIZE / 16];
    Vector VertexValues[VERTEX_VALUES_SIZE / 16];
    Vector MappingScale = Vector(1, 1, 1, 1);
    Vector MappingOffset = Vector(0, 0, 0, 0);
    Vector MappingScrollSpeed = Vector(0, 0, 0, 0);
    uint8_t MappingAnimationFramesCount[2] = {1, 1};
    float MappingAnimationFramesInverse[2] = {1.0f, 1.0f};
    uint8_t FrameCache[3][2] = {};
    float FrameDuration = 1.0f;
    float FrameDurationInverse = 1.0f;
    uint32_t AnimationMode = 0;
    float LastRandomChangeTime = 0.0f;
    uint32_t LastRandomFrame = 0;
    NameString ShaderFamilyName;
    NameString ShaderOptionsText;
    DevicePipelineState* ShadowPipelineState[2] = {};
    DevicePipelineState* StandardPipelineState[2][2] = {};
    float DrawDepthBias = 0.0f;
    uint32_t DepthWriteMode = 0;
    uint32_t DepthTest = 1;
    uint32_t DrawCallFlags = 0;
    uint32_t StartIndex = 0;
    uint32_t PrimitiveCount = 0;
    uint16_t StoredShorts[2] = {};
    float StoredFloats[2] = {2.0f, 1.0f};
    uint32_t StoredWord = 0;
    float StoredExponent = 64.0f;
    Vector StoredExponentVector;
    uint8_t OutlineGroup = 0;
    uint8_t BoneIndex = 255;
    uint8_t BlendMode = 0;
    uint8_t CullMode = 0;
    uint8_t StoredBytes[16] = {};
    ResourceShader* VertexShaderResource = nullptr;
    ResourceShader* SkinnedVertexShaderResource = nullptr;
    ResourceShader* PixelShaderResource = nullptr;

private:
    bool ReadTextureValue(TemplateBinaryReader& reader, uint32_t version, bool& keep);
    void SetStoredExponent(float e);
};

struct ShaderPresetDefinition
{
    typedef void DynArrayClassElementTag;

    bool Read(TemplateBinaryReader& reader, uint32_t version);
    void Write(MeshDataWriter& writer) const;

    NameString Name;
    DynArray<MeshTemplateDrawCallDefinition> DrawCallDefinitions;
    uint32_t OutlineGroups = 0;
};

struct SkinningPresetDefinition
{
    typedef void DynArrayClassElementTag;

    bool Read(TemplateBinaryReader& reader);
    void Write(MeshDataWriter& writer) const;

    NameString Name;
    DynArray<uint8_t> RigidDrawCalls;  // one byte per draw call, non-zero: drawn rigid
};

// Per draw call 224 bytes that replace the call's own pixel values (176)
// and vertex values (48).
struct ShaderPresetCustomParams
{
    struct DrawCallOverride
    {
        typedef void DynArrayClassElementTag;
        Vector PixelValues[MeshTemplateDrawCallDefinition::PIXEL_VALUES_SIZE / 16];
        Vector VertexValues[MeshTemplateDrawCallDefinition::VERTEX_VALUES_SIZE / 16];
    };
    DynArray<DrawCallOverride> _DrawCallOverrides;
};

// What a render object asks the mesh gathering to draw: one mesh level with
// these parameters in one rendering technique.
struct MeshDrawParams
{
    Matrix World = Matrix::ONE;
    Matrix InverseWorld = Matrix::ONE;  // not read by the gathering
    BoundingBox4 LocalBounds;           // not read by the gathering
    Vector Colour = Vector(1.0f, 1.0f, 1.0f, 1.0f);  // multiplies every DiffuseColor
    float Alpha = 1.0f;                 // not read by the gathering
    uint8_t Mirrored = 0;               // the world matrix has a negative determinant
    uint8_t OutlineEnabled = 0;
    int32_t OutlineIndex = -1;          // -1: each call's own outline group
    int32_t ShaderPreset = 0;
    int32_t SkinningPreset = -1;
    const float* BonePalette = nullptr;  // BoneCount matrices of three rows of four floats
    LightmapMapping Lightmap;
    LightProbeData LightProbes;
    uint32_t Technique = 0;
    uint32_t Reserved = 1;              // not read by the gathering
    uint32_t RenderFlags = 0;           // 0x800000: keep the caller's depth-stencil state
    uint32_t ClockIndex = 0;            // renderer clock of texture animation
    float TimeOffset = 0.0f;
    const Vector* PerDrawCallColours = nullptr;  // one per draw call of the preset
    uint32_t PerDrawCallColourCount = 0;
    const ShaderPresetCustomParams* CustomParams = nullptr;

    MeshDrawParams() : Lightmap(LightmapMapping::GetDefault()), LightProbes(GetDefaultLightProbes()) {}
    // Six (1, 1, 1, 0) colours, zero centre and gradients.
    static const LightProbeData& GetDefaultLightProbes();
};

class MeshTemplateRenderingData : public BrenilRendererObject
{
public:
    // Appends the object to gMeshTemplateRenderingDataList.
    MeshTemplateRenderingData();
    // Unlinks it; frees the presets and the CPU copies.
    ~MeshTemplateRenderingData() override;

    // One rendering-data block of template data version `version`. Submits
    // the device objects' creation jobs as their data arrives (while the
    // renderer runs) and waits for them; keeps the CPU copies; hands the
    // object over to the render thread when done. Every count, size and range
    // is checked: a block that does not hold logs one error and returns false
    // (the caller discards the object).
    bool ReadBinary(TemplateBinaryReader& reader, uint32_t version, const char* templateName);
    // The newest layout of the block, which ReadBinary reads back.
    void WriteBinary(MeshDataWriter& writer) const;
    // The CPU copy of positions (and bone influences) for collision tests, when
    // the project asks for it.
    void BuildCollisionVertices(const VertexDeclarationDesc& declaration, const uint8_t* vertexData,
                                uint32_t vertexCount);

    void HandOverToRenderThread() override;
    void DeleteRendererObject() override;
    void OnScheduleDeletion() override;
    // Render thread: editor states (outside the standalone build) and the
    // states of every draw call.
    void CreatePipelineStates();
    static void ReapplyAll();
    void AddResourceFlags(uint32_t flags);
    uint32_t GetShaderPresetFlags(int32_t presetIndex) const;
    // The preset at `index`; out of range asserts and gives none.
    ShaderPresetDefinition* GetShaderPresetDefinition(int32_t index);

    // --- Drawing (render thread) ----------------------------------------

    static const uint32_t MOBILE_OBJECT_BLOCK_SIZE = 320;  // "MobileMeshVertexPerObject"
    static const uint32_t OBJECT_BLOCK_SIZE = 144;         // "MeshVertexPerObject"
    // The depth-stencil states that write outline group i into stencil bit i:
    // [outline index][depth test][depth write].
    static DeviceDepthStencilState* DepthStencilStates[5][2][2];
    // The lightmap of a mobile draw whose lightmap slot holds none (no
    // lightmap mapping, as for meshes shown in the UI, or a lightmap still
    // loading): one texel that the lightmap shaders read as a light of 1, so
    // such a mesh shows its own colours under its light probes.
    static DeviceTexture* NeutralLightmap;
    // Both the depth-stencil table and the neutral lightmap.
    static void CreateGatheringDeviceStates();
    static void ReleaseGatheringDeviceStates();
    // Draws the draw calls of the preset that the technique takes.
    static void GatherDrawCalls(MeshTemplateRenderingData* data, const MeshDrawParams& params);
    // Sets the call's pipeline state for the technique; false when it has none.
    static bool SelectPipelineState(uint32_t technique, MeshTemplateDrawCallDefinition& call, uint32_t variant,
                                    uint32_t& blendMode);
    // Uploads the per-object block when the call's bone differs from the last.
    static void SetObjectUniforms(MeshTemplateRenderingData* data, MeshTemplateDrawCallDefinition& call,
                                  uint32_t& lastBoneIndex, const Matrix& world, const float* boneMatrices, void* block,
                                  uint32_t blockSize);
    static void SetDrawCallUniforms(float timeOffset, MeshTemplateRenderingData* data, MeshTemplateDrawCallDefinition& call,
                                    const Vector* vertexValues, const Vector* pixelValues, const Vector& colour,
                                    const Vector* perDrawCallColour, uint32_t clockIndex);
    // The shadow-depth draw.
    void DrawLod(const Matrix& world, bool mirrored, int32_t presetIndex, int32_t skinningPresetIndex,
                 const float* boneMatrices, bool instancing);
    // The outline-mask draw; true when the preset exists and has draw calls.
    bool DrawLodSimple(const Matrix& world, bool mirrored, int32_t presetIndex, int32_t skinningPresetIndex,
                       const float* boneMatrices);
    // The edge lines (render tasks 61 and 62).
    void DrawWireframe(const Matrix& world, const float color[4], const float* boneMatrices);

    // A position of four normalised shorts in model space: offset + value × scale.
    Vector DecodePosition(const int16_t* values) const;

    // Equal stored data (device objects and resources are not compared).
    bool Equals(const MeshTemplateRenderingData& other) const;

    // The position box: quantised positions decode as Offset + value × Scale.
    Vector PositionBoxOffset = Vector(0, 0, 0, 1);
    Vector PositionBoxScale = Vector(1, 1, 1, 1);
    // The texture-coordinate offset and scale every draw call's mapping combines.
    Vector MappingBoxOffset = Vector(0, 0, 0, 1);
    Vector MappingBoxScale = Vector(1, 1, 1, 1);

    DeviceVertexBuffer* PrimaryVertexBuffer = nullptr;
    DeviceVertexDeclaration* VertexDeclaration = nullptr;
    DeviceVertexDeclaration* InstancingVertexDeclaration = nullptr;
    DeviceIndexBuffer* PrimaryIndexBuffer = nullptr;
    DeviceIndexBuffer* EdgeIndexBuffer = nullptr;
    DevicePipelineState* WireframePipelineState[2] = {};
    DevicePipelineState* OutlinePipelineState[2][4] = {};
    DevicePipelineState* CollisionVisPipelineState = nullptr;
    DevicePipelineState* LightmapPipelineState[2][2] = {};

    VertexDeclarationDesc PrimaryDeclaration;    // the stored elements, stride of stream 0
    VertexDeclarationDesc SecondaryDeclaration;  // plus the per-instance stream of 52 bytes
    uint32_t VertexCount = 0;
    uint32_t VertexStride = 0;
    uint32_t PrimitiveCount = 0;
    uint32_t EdgePrimitiveCount = 0;
    uint32_t BoneCount = 0;
    MeshVertexBufferDesc VertexBufferDesc;
    MeshIndexBufferDesc IndexBufferDesc;
    MeshIndexBufferDesc EdgeIndexBufferDesc;

    // CPU copies (CountedMalloc).
    uint8_t* VertexData = nullptr;  // the stored vertex bytes, for writing the data again
    uint8_t* CollisionVertexData = nullptr;
    uint32_t CollisionVertexStride = 0;
    uint32_t CollisionVertexType = 0;
    uint16_t* CollisionIndices = nullptr;  // IndexBufferDesc.Size bytes
    uint16_t* EdgeIndices = nullptr;       // EdgeIndexBufferDesc.Size bytes

    DynArray<ShaderPresetDefinition> ShaderPresetDefinitions;
    DynArray<SkinningPresetDefinition> SkinningPresetDefinitions;
    uint8_t Flags[8] = {};
    NameString Name;

    MeshTemplateRenderingData* ListPrevious = nullptr;
    MeshTemplateRenderingData* ListNext = nullptr;

private:
    bool ReadBlock(TemplateBinaryReader& reader, uint32_t version, const char* templateName);
    bool ReadFlagBytes(TemplateBinaryReader& reader, uint32_t version);
    bool CheckRanges() const;
    void FreeCPUCopies();
};

// Every rendering data object in creation order, under its own lock.
struct MeshTemplateRenderingDataList
{
    CriticalSection Lock;
    MeshTemplateRenderingData* First = nullptr;
    MeshTemplateRenderingData* Last = nullptr;
};
extern MeshTemplateRenderingDataList gMeshTemplateRenderingDataList;
