/*
 * Holds the device code that doesn't depend on a graphics API: reference counting, the sorted
 * caches of vertex declarations, pipeline states and depth-stencil states, the shared quad
 * buffers, viewports and automatic uniforms. A cache lookup hands out a counted reference, and an
 * object whose count falls to zero stays cached until a sweep deletes it. CreateRenderTargets
 * builds the shared objects, ReleaseRenderTargets drops them, and Close expects that to have
 * happened already. SetPerFrameUniformData has to run before uniforms are filled, since its
 * matrices feed the automatic values.
 */
#include "Engine/Graphics/RenderingDeviceBase.h"

#include <cstring>

#include "Core/Memory.h"
#include "Engine/Graphics/RenderingDeviceMetaliOS.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Engine/Renderer/ShaderUniformRegister.h"

// ---------------------------------------------------------------------------
// Device objects

DeviceResource::~DeviceResource() { BR_ASSERT(!ReferenceCount); }

// Only lowers the count and never deletes. A cached object at zero can therefore be found and
// referenced again by a later lookup, until Sweep removes it.
void DeviceResource::Release()
{
    BR_ASSERT(ReferenceCount);
    --ReferenceCount;
}

// Unlike DeviceResource, the last release deletes the object at once, so the caller must not touch
// the pointer afterwards.
void RDRefCountedObjectManaged::Release()
{
    BR_ASSERT(ReferenceCount);
    if (--ReferenceCount == 0)
        delete this;
}

// Every slot gets the same end marker, so slots left unused match between two descriptions when
// Compare runs memcmp over the whole array.
VertexDeclarationDesc::VertexDeclarationDesc()
{
    for (VertexElement& element : VertexElements)
        element = VertexElement{END_STREAM, 0, VERTEXTYPE_UNUSED, 0, 0, 0};
    Strides[0] = Strides[1] = 0;
}

// Counts up to the first END_STREAM slot; a completely filled array has no marker and stops at
// MAX_ELEMENTS.
uint32_t VertexDeclarationDesc::GetElementCount() const
{
    uint32_t count = 0;
    while (count < MAX_ELEMENTS && VertexElements[count].Stream != END_STREAM)
        ++count;
    return count;
}

// Gives a total order for the sorted cache: element bytes first, then the two strides. The order
// has no meaning beyond being consistent, which the binary search depends on.
int VertexDeclarationDesc::Compare(const VertexDeclarationDesc& a, const VertexDeclarationDesc& b)
{
    const int bytes = std::memcmp(a.VertexElements, b.VertexElements, sizeof(a.VertexElements));
    if (bytes)
        return bytes;
    for (int stream = 0; stream < 2; ++stream)
        if (a.Strides[stream] != b.Strides[stream])
            return a.Strides[stream] < b.Strides[stream] ? -1 : 1;
    return 0;
}

DevicePipelineState::DevicePipelineState(const PipelineStateDesc& desc, DeviceVertexDeclaration* declaration)
    : Declaration(declaration),
      VertexShader(desc.VertexShader),
      PixelShader(desc.PixelShader),
      BlendMode(desc.BlendMode),
      HasDepthStencil(desc.HasDepthStencil),
      WritesR(desc.WritesR),
      WritesG(desc.WritesG),
      WritesB(desc.WritesB),
      WritesA(desc.WritesA)
{
    // The state holds its own reference, because Compare identifies a declaration by address and
    // that address must not be reused while the state is cached.
    if (Declaration)
        Declaration->AddRef();
    // The shaders' addresses are part of the cache key: their resources stay
    // alive (and their addresses unused by others) while the state is cached.
    VertexShaderResource = VertexShader ? VertexShader->GetOwner() : nullptr;
    PixelShaderResource = PixelShader ? PixelShader->GetOwner() : nullptr;
    if (VertexShaderResource)
        VertexShaderResource->AddRef();
    if (PixelShaderResource)
        PixelShaderResource->AddRef();
}

DevicePipelineState::~DevicePipelineState()
{
    if (Declaration)
        Declaration->Release();
    ReleaseShaderResources();
}

// Clears the pointers after releasing them, so the destructor's call does nothing if the
// references were already given up earlier.
void DevicePipelineState::ReleaseShaderResources()
{
    if (VertexShaderResource)
        VertexShaderResource->Release();
    if (PixelShaderResource)
        PixelShaderResource->Release();
    VertexShaderResource = nullptr;
    PixelShaderResource = nullptr;
}

namespace
{
// Compares with < instead of subtracting, since an unsigned difference such as 3 - 5 would wrap to
// a large positive number.
template <class T>
int CompareValues(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
// Goes through integers because C++ leaves the relational order of unrelated pointers unspecified.
// The resulting order holds only within one run of the program.
int ComparePointers(const void* a, const void* b)
{
    return CompareValues(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));
}

// Binary search of the caches: the first position whose element is greater
// than the key. An equal element, when there is one, sits just before it.
template <class T, class Compare>
int UpperPosition(const DynArray<T*>& array, Compare compareKeyWith)
{
    int low = 0;
    int high = array.Size();
    while (low < high)
    {
        // With elements 10, 20, 30 and key 20: mid 1 compares equal, so low becomes 2; mid 2
        // compares less, so high becomes 2. The result 2 is the insert position, and the match is
        // at 1.
        const int mid = (low + high) / 2;
        if (compareKeyWith(*array.GetData()[mid]) >= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Deletes every object at count 0 and closes the gaps, keeping the order.
template <class T>
void Sweep(DynArray<T*>& array)
{
    // Reference counts 1, 0, 2 leave the first and third objects in slots 0 and 1, with kept = 2.
    // The order must survive because the lookups search these arrays by bisection.
    int kept = 0;
    T** data = array.GetData();
    for (int i = 0; i < array.Size(); ++i)
    {
        if (data[i]->ReferenceCount == 0)
            delete data[i];
        else
            data[kept++] = data[i];
    }
    array.Resize(kept);
}

// Takes the pointer by reference so that the owner's field is null afterwards; a second call then
// does nothing.
template <class T>
void ReleaseAndClear(T*& object)
{
    if (object)
    {
        object->Release();
        object = nullptr;
    }
}
}  // namespace

// Orders a wanted state (declaration and description) against a cached one, with the sign seen
// from the wanted side. The first difference decides. Declarations compare by address, which works
// because GetVertexDeclaration returns the same object for equal descriptions.
int DevicePipelineState::Compare(const DeviceVertexDeclaration* declarationA, const PipelineStateDesc& a,
                                 const DevicePipelineState& b)
{
    int c = ComparePointers(declarationA, b.Declaration);
    if (!c)
        c = ComparePointers(a.VertexShader, b.VertexShader);
    if (!c)
        c = ComparePointers(a.PixelShader, b.PixelShader);
    if (!c)
        c = CompareValues(a.BlendMode, b.BlendMode);
    // Both arrays must list the flags in the same order. A new field in the description that
    // distinguishes states has to be compared here too, or lookups would return a state built with
    // another value.
    const uint8_t flagsA[5] = {a.HasDepthStencil, a.WritesR, a.WritesG, a.WritesB, a.WritesA};
    const uint8_t flagsB[5] = {b.HasDepthStencil, b.WritesR, b.WritesG, b.WritesB, b.WritesA};
    for (int i = 0; !c && i < 5; ++i)
        c = CompareValues(flagsA[i], flagsB[i]);
    return c;
}

// Lists use separate vertices for each primitive, while strips and fans share them: 4 triangles
// take 12 vertices as a list but 6 as a strip or fan. Unknown types give 0.
uint32_t GetPrimitiveVertexCount(uint32_t primitiveType, uint32_t primitiveCount)
{
    switch (primitiveType)
    {
    case PRIMITIVE_POINTS: return primitiveCount;
    case PRIMITIVE_LINES: return primitiveCount * 2;
    case PRIMITIVE_LINESTRIP: return primitiveCount + 1;
    case PRIMITIVE_TRIANGLES: return primitiveCount * 3;
    case PRIMITIVE_TRIANGLESTRIP:
    case PRIMITIVE_TRIANGLEFAN: return primitiveCount + 2;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// The device

RenderingDeviceBase::~RenderingDeviceBase()
{
    VertexDeclarations.Reset();
    PipelineStates.Reset();
    DepthStencilStates.Reset();
    MemoryFree(MultipleQuadsIndexData);
}

// Call after ReleaseRenderTargets, which drops the device's own references. Whatever is still
// cached after the sweep has a holder elsewhere, and the assertions report it.
void RenderingDeviceBase::Close()
{
    ReleaseUnusedResources();
    if (gAssertionsEnabled)
    {
        BR_ASSERT(!CurrentDepthStencilState);
        BR_ASSERT(!PipelineStates.Size());
        BR_ASSERT(!VertexDeclarations.Size());
        BR_ASSERT(!DepthStencilStates.Size());
        BR_ASSERT(!FullRangeQuadVertexBuffer);
        BR_ASSERT(!MultipleQuadsIndexBuffer);
    }
}

void RenderingDeviceBase::ReleaseUnusedResources()
{
    // Pipeline states go first: deleting one releases its vertex declaration, which may then reach
    // zero and be removed by the next sweep in the same call.
    Sweep(PipelineStates);
    Sweep(VertexDeclarations);
    Sweep(DepthStencilStates);
}

void RenderingDeviceBase::CreateRenderTargets()
{
    // The scene size is read once here and kept as reciprocals for the screen-to-view uniforms, so
    // a changed scene size takes effect there only when this method runs again.
    uint32_t width = 0, height = 0;
    GetRenderTargetSize(RENDERTARGET_SCENE, width, height);
    InvSceneWidth = 1.0f / static_cast<float>(width);
    InvSceneHeight = 1.0f / static_cast<float>(height);
    // The offset is given in texels and stored as a fraction of the target: 0.5 texel at a width
    // of 1000 becomes 0.0005.
    const float halfTexel = GetHalfTexelOffset();
    HalfTexelOffsetX = halfTexel / static_cast<float>(width);
    HalfTexelOffsetY = halfTexel / static_cast<float>(height);
    RenderTargetYSign = FlipsRenderTargetY() ? -1.0f : 1.0f;

    BR_ASSERT(!FullRangeQuadVertexBuffer);
    // In the corner data v is 1 at the top and 0 at the bottom, so texture coordinates run upwards
    // like clip-space y.
    if (!FullRangeQuadVertexBuffer)
    {
        // {x, y, z, u, v} per corner, clockwise from the top left.
        static const float kQuad[20] = {-1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, -1, 0, 1, 0, -1, -1, 0, 0, 0};
        FullRangeQuadVertexBuffer = CreateVertexBuffer(kQuad, FULL_RANGE_QUAD_BYTES, false);
    }

    // Each quad uses four consecutive vertices and six indices, as two triangles sharing a
    // diagonal: quad 0 gives 0, 1, 2, 0, 2, 3 and quad 1 gives 4, 5, 6, 4, 6, 7. The CPU copy
    // stays allocated alongside the buffer until ReleaseRenderTargets.
    if (!MultipleQuadsIndexBuffer)
    {
        const uint32_t bytes = QUAD_INDEX_COUNT * 6 * sizeof(uint16_t);
        MemoryFree(MultipleQuadsIndexData);
        MultipleQuadsIndexData = static_cast<uint16_t*>(CountedMalloc(bytes));
        uint16_t* out = MultipleQuadsIndexData;
        for (uint32_t quad = 0; quad < QUAD_INDEX_COUNT; ++quad)
        {
            const uint16_t t = static_cast<uint16_t>(quad * 4);
            *out++ = t;
            *out++ = static_cast<uint16_t>(t + 1);
            *out++ = static_cast<uint16_t>(t + 2);
            *out++ = t;
            *out++ = static_cast<uint16_t>(t + 2);
            *out++ = static_cast<uint16_t>(t + 3);
        }
        MultipleQuadsIndexBuffer = CreateIndexBuffer(MultipleQuadsIndexData, bytes, false);
    }

    // Prepares one state for each depth function and depth-write setting. The table keeps a
    // reference to each, so sweeps leave them alone and SetNoStencilDepthStencilState needs no
    // lookup.
    for (uint32_t mode = 0; mode < NO_STENCIL_MODES; ++mode)
        for (uint32_t variant = 0; variant < NO_STENCIL_VARIANTS; ++variant)
        {
            BR_ASSERT(!NoStencilDepthStencilStates[mode][variant]);
            if (NoStencilDepthStencilStates[mode][variant])
                continue;
            DepthStencilStateDesc desc;
            desc.DepthFunc = static_cast<uint8_t>(mode);
            desc.DepthWrite = static_cast<uint8_t>(variant);
            NoStencilDepthStencilStates[mode][variant] = GetDepthStencilState(desc);
        }
}

void RenderingDeviceBase::ReleaseRenderTargets()
{
    // The bound state holds a reference of its own, so it must be dropped as well before the final
    // sweep can delete that state.
    ReleaseAndClear(CurrentDepthStencilState);
    for (auto& row : NoStencilDepthStencilStates)
        for (DeviceDepthStencilState*& state : row)
            ReleaseAndClear(state);
    ReleaseAndClear(FullRangeQuadVertexBuffer);
    ReleaseAndClear(MultipleQuadsIndexBuffer);
    MemoryFree(MultipleQuadsIndexData);
    MultipleQuadsIndexData = nullptr;
    ReleaseUnusedResources();
}

void RenderingDeviceBase::BeginFrame(DeviceRenderTarget* target)
{
    (void)target;
    FramePrimitiveCount = 0;
    FrameDrawCallCount = 0;
}

// Writes the automatic values into the caller's block in place; the frequency plays no part in
// this base version.
void RenderingDeviceBase::SetVertexShaderUniforms(uint32_t frequency, void* data, uint32_t size,
                                                  const AutoUniform* autoUniforms, const Matrix* objectMatrix)
{
    (void)frequency;
    FillAutomaticUniforms(data, size, autoUniforms, objectMatrix);
}

void RenderingDeviceBase::SetPixelShaderUniforms(uint32_t frequency, void* data, uint32_t size,
                                                 const AutoUniform* autoUniforms, const Matrix* objectMatrix)
{
    (void)frequency;
    FillAutomaticUniforms(data, size, autoUniforms, objectMatrix);
}

// An unknown kind yields 0 x 0, which SetViewportForRenderTarget rejects by assertion.
void RenderingDeviceBase::GetRenderTargetSize(uint32_t kind, uint32_t& width, uint32_t& height) const
{
    switch (kind)
    {
    case RENDERTARGET_SCENE: width = Settings.SceneWidth, height = Settings.SceneHeight; break;
    case RENDERTARGET_SCREEN: width = Settings.ScreenWidth, height = Settings.ScreenHeight; break;
    case RENDERTARGET_EFFECT: width = Settings.EffectWidth, height = Settings.EffectHeight; break;
    case RENDERTARGET_AUXILIARY: width = Settings.AuxiliaryWidth, height = Settings.AuxiliaryHeight; break;
    default: width = height = 0; break;
    }
}

void RenderingDeviceBase::SetViewportForRenderTarget(uint32_t kind)
{
    GetRenderTargetSize(kind, CurrentViewportSizeX, CurrentViewportSizeY);
    CurrentViewportX = CurrentViewportY = 0;
    // Letterboxing applies to the screen target only: the configured rectangle replaces both the
    // origin and the full size. The Current fields are set before SetViewport so that they match
    // what the device receives.
    if (kind == RENDERTARGET_SCREEN && Settings.UseLetterboxViewport)
    {
        CurrentViewportX = Settings.ViewportX;
        CurrentViewportY = Settings.ViewportY;
        CurrentViewportSizeX = Settings.ViewportWidth;
        CurrentViewportSizeY = Settings.ViewportHeight;
    }
    BR_ASSERT(CurrentViewportSizeX!=0 && CurrentViewportSizeY!=0);
    SetViewport(CurrentViewportX, CurrentViewportY, CurrentViewportSizeX, CurrentViewportSizeY, 0.0f, 1.0f);
}

void RenderingDeviceBase::SetFullViewport(uint32_t width, uint32_t height)
{
    CurrentViewportX = CurrentViewportY = 0;
    CurrentViewportSizeX = width;
    CurrentViewportSizeY = height;
    SetViewport(0, 0, width, height, 0.0f, 1.0f);
}

// Stops at the lower of the two limits, so a device reporting fewer samplers than MAX_SAMPLERS is
// not asked for stages it lacks.
void RenderingDeviceBase::ResetTextures()
{
    for (uint32_t stage = 0; stage < SamplerCount && stage < MAX_SAMPLERS; ++stage)
        SetTexture(stage, nullptr, 0);
}

// Returns the cached declaration with an added reference, or creates one and inserts it at the
// position the search found, which keeps the array sorted. The caller must release the result. A
// failed creation returns null and leaves the cache unchanged.
DeviceVertexDeclaration* RenderingDeviceBase::GetVertexDeclaration(const VertexDeclarationDesc& desc)
{
    const int position = UpperPosition(VertexDeclarations, [&desc](const DeviceVertexDeclaration& element) {
        return VertexDeclarationDesc::Compare(desc, element.Desc);
    });
    if (position > 0 && VertexDeclarationDesc::Compare(desc, VertexDeclarations[position - 1]->Desc) == 0)
    {
        DeviceVertexDeclaration* found = VertexDeclarations[position - 1];
        found->AddRef();
        return found;
    }
    DeviceVertexDeclaration* created = CreateVertexDeclaration(desc);
    if (created)
        VertexDeclarations.Insert(position, created);
    return created;
}

DevicePipelineState* RenderingDeviceBase::GetPipelineState(const PipelineStateDesc& desc,
                                                           const VertexDeclarationDesc& declarationDesc,
                                                           const NameString& structureId)
{
    if (gAssertionsEnabled)
    {
        // Looked up without creating: a state must name a registered group.
        struct
        {
            const NameString& Name;
            const char* Get() const { return Name.GetText(); }
        } uniformStructureId{structureId};
        BR_ASSERT(gShaderUniformRegister.GetGroupDefinition(uniformStructureId.Get()));
        BR_ASSERT(desc.VertexShader);
        BR_ASSERT(desc.PixelShader);
    }
    const NameString& uniformStructureId = structureId;
    // Comes before the search because the declaration's address is part of the pipeline key. The
    // reference is only borrowed for this call.
    DeviceVertexDeclaration* declaration = GetVertexDeclaration(declarationDesc);
    const int position = UpperPosition(PipelineStates, [&](const DevicePipelineState& element) {
        return DevicePipelineState::Compare(declaration, desc, element);
    });
    DevicePipelineState* result = nullptr;
    if (position > 0 && DevicePipelineState::Compare(declaration, desc, *PipelineStates[position - 1]) == 0)
    {
        result = PipelineStates[position - 1];
        result->AddRef();
    }
    else
    {
        result = CreatePipelineState(desc, declaration, uniformStructureId);
        if (result)
            PipelineStates.Insert(position, result);
    }
    // Gives back the lookup's reference on both paths; a pipeline state took its own in its
    // constructor.
    if (declaration)
        declaration->Release();
    return result;
}

// Works like GetVertexDeclaration, with the raw bytes of the description as both sort key and
// equality test.
DeviceDepthStencilState* RenderingDeviceBase::GetDepthStencilState(const DepthStencilStateDesc& desc)
{
    const int position = UpperPosition(DepthStencilStates, [&desc](const DeviceDepthStencilState& element) {
        return std::memcmp(&desc, &element.Desc, sizeof(desc));
    });
    if (position > 0 && std::memcmp(&desc, &DepthStencilStates[position - 1]->Desc, sizeof(desc)) == 0)
    {
        DeviceDepthStencilState* found = DepthStencilStates[position - 1];
        found->AddRef();
        return found;
    }
    DeviceDepthStencilState* created = CreateDepthStencilState(desc);
    if (created)
        DepthStencilStates.Insert(position, created);
    return created;
}

void RenderingDeviceBase::SetDepthStencilState(DeviceDepthStencilState* state)
{
    // Setting the bound state again costs neither a reference change nor a device call.
    if (state == CurrentDepthStencilState)
        return;
    if (CurrentDepthStencilState)
        CurrentDepthStencilState->Release();
    // Null only forgets the current state and applies nothing, so the next non-null state is
    // certain to be applied.
    CurrentDepthStencilState = state;
    if (state)
    {
        state->AddRef();
        ApplyDepthStencilState();
    }
}

void RenderingDeviceBase::SetNoStencilDepthStencilState(uint32_t mode, uint32_t variant)
{
#define _countof(array) (sizeof(array) / sizeof((array)[0]))
    // Out-of-range indices leave the bound state as it was.
    if (!BR_CHECK(mode<_countof(NoStencilDepthStencilStates)) || !BR_CHECK(variant < NO_STENCIL_VARIANTS))
        return;
#undef _countof
    SetDepthStencilState(NoStencilDepthStencilStates[mode][variant]);
}

void RenderingDeviceBase::SetPerFrameUniformData(const PerFrameUniformData& data)
{
    PerFrameData = data;
    // The inverse is derived here from the projection, so whatever the caller placed in
    // InvProjection is overwritten.
    PerFrameData.InvProjection.InverseFrom(PerFrameData.Projection);
}

// Walks the table up to its AUTOUNIFORM_END entry, computes each value as a matrix or a vector and
// copies it to the entry's offset. Without an object matrix, Matrix::ONE serves as the world
// matrix. A table lacking the end entry would be read past its end.
void RenderingDeviceBase::FillAutomaticUniforms(void* data, uint32_t size, const AutoUniform* autoUniforms,
                                                const Matrix* objectMatrix)
{
    if (!autoUniforms || !data)
        return;
    const Matrix& world = objectMatrix ? *objectMatrix : Matrix::ONE;
    const PerFrameUniformData& frame = PerFrameData;
    const Matrix& m4 = frame.InvProjection;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (const AutoUniform* entry = autoUniforms; entry->Kind != AUTOUNIFORM_END; ++entry)
    {
        Matrix matrix;
        Vector vector;
        bool isMatrix = true;
        switch (entry->Kind)
        {
        case AUTOUNIFORM_WORLD_VIEW_PROJECTION: matrix.Mul(frame.ViewProjection, world); break;
        case AUTOUNIFORM_WORLD_VIEW: matrix.Mul(frame.View, world); break;
        case AUTOUNIFORM_WORLD: matrix = world; break;
        case AUTOUNIFORM_INVERSE_VIEW: matrix.InverseFrom(frame.View); break;
        // The inverse transpose keeps normals perpendicular to their surfaces when the world
        // matrix scales unevenly.
        case AUTOUNIFORM_WORLD_INVERSE_TRANSPOSE:
            matrix.InverseFrom(world);
            matrix.Transpose();
            break;
        case AUTOUNIFORM_WORLD_VIEW_INVERSE_TRANSPOSE:
            matrix.Mul(frame.View, world);
            matrix.Inverse();
            matrix.Transpose();
            break;
        // Moves the camera position, the last vector of CameraToWorld, into the object's own
        // space, so a shader can compare it with untransformed vertices.
        case AUTOUNIFORM_OBJECT_SPACE_EYE:
        {
            Matrix inverseWorld;
            inverseWorld.InverseFrom(world);
            vector.SetTransformed(inverseWorld, frame.CameraToWorld.v[3]);
            isMatrix = false;
            break;
        }
        case AUTOUNIFORM_WORLD_SPACE_EYE:
            vector = frame.CameraToWorld.v[3];
            isMatrix = false;
            break;
        // The last two components are the slope from pixels to view directions, and the offset
        // entry below supplies the constant. Ignoring the half texel, pixel 500 of 1000 gives 2 *
        // 500 / 1000 - 1 = 0, the screen centre.
        case AUTOUNIFORM_SCREEN_TO_VIEW_SCALE:
            vector.Set(InvSceneWidth, InvSceneHeight, 2.0f * InvSceneWidth * m4.v[0][0],
                       -2.0f * InvSceneHeight * RenderTargetYSign * m4.v[1][1]);
            isMatrix = false;
            break;
        case AUTOUNIFORM_SCREEN_TO_VIEW_OFFSET:
            vector.Set(HalfTexelOffsetX, HalfTexelOffsetY, (HalfTexelOffsetX - 1.0f) * m4.v[0][0],
                       (HalfTexelOffsetY + RenderTargetYSign) * m4.v[1][1]);
            isMatrix = false;
            break;
        case AUTOUNIFORM_DEPTH_DECODE:
        {
            float third = m4.v[2][3];
            float fourth = m4.v[3][3];
            // For clip depth from -1 to 1, folds the step 2d - 1 into the two terms, so shaders
            // can use a stored depth d from 0 to 1. With third 3 and fourth 5 the result is 6 and
            // 2: d = 0 gives 2 and d = 1 gives 8, as 3 * -1 + 5 and 3 * 1 + 5 do. The subtraction
            // must come before the doubling.
            if (UsesSymmetricClipDepth())
            {
                fourth -= third;
                third *= 2.0f;
            }
            vector.Set(m4.v[0][0], m4.v[1][1], third, fourth);
            isMatrix = false;
            break;
        }
        default:
            continue;  // 9, 10 and unknown kinds carry no value
        }
        const uint32_t valueSize = isMatrix ? sizeof(Matrix) : sizeof(Vector);
        // The offset is tested first because size - Offset is unsigned and would wrap for an
        // offset beyond the block. A value that doesn't fit is skipped, and the remaining entries
        // are still filled.
        if (!BR_CHECK(entry->Offset <= size && size - entry->Offset >= valueSize && "Automatic uniform outside its block"))
            continue;
        std::memcpy(bytes + entry->Offset, isMatrix ? static_cast<const void*>(&matrix) : static_cast<const void*>(&vector),
                    valueSize);
    }
}

// The caller owns the returned device. Without Metal it gets the null device instead of a null
// pointer.
RenderingDeviceBase* CreateRenderingDevice()
{
    if (IsMetalEnabled())
        return new RenderingDeviceMetaliOS();
    return new RenderingDeviceNull();
}
