// The render-thread half of the field-of-vision overlay: its commands, its
// device objects, and its darkness in the alpha channel of the postprocess
// chain's glow target: the unseen fill, the visibility polygon that takes
// the darkness back where the viewer sees, and the dark rooms' quads. The
// mobile tonemap darkens the picture toward the dark colour by that alpha.
#include "Ostrak/Shelter/OstrakFieldOfVision.h"

#include <cstring>

#include "Core/Memory.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"

namespace
{
// The polygon is drawn in this colour; only its alpha reaches the target,
// multiplying the darkness there by 1 - 1.
const float kPolygonColor[4] = {0.0f, 1.0f, 0.0f, 1.0f};
// The unseen fill: a screen-filling quad in clip space.
const float kScreenQuad[12] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f};
// Both triangles share the diagonal from corner 0 at (-1, -1) to corner 2 at (1, 1), so the four
// corners cover x and y from -1 to 1.
const uint16_t kScreenQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// A declaration of one position element in stream 0. The stride must fit the element type: callers
// pass 12 with three floats and 8 with two.
VertexDeclarationDesc PositionDeclaration(uint8_t type, uint32_t stride)
{
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = {0, 0, type, 0, VERTEXUSAGE_POSITION, 0};
    desc.Strides[0] = stride;
    return desc;
}

// All eight arguments are plain bytes, so two swapped by mistake still compile. After the masks
// come the operations for a failed stencil test, a failed depth test and a pass, in that order.
DepthStencilStateDesc DepthStencil(uint8_t depthFunc, uint8_t stencilFunc, uint8_t depthWrite, uint8_t readMask,
                                   uint8_t writeMask, uint8_t failOp, uint8_t depthFailOp, uint8_t passOp)
{
    DepthStencilStateDesc desc;
    desc.DepthFunc = depthFunc;
    desc.StencilFunc = stencilFunc;
    desc.DepthWrite = depthWrite;
    desc.StencilReadMask = readMask;
    desc.StencilWriteMask = writeMask;
    desc.StencilFailOp = failOp;
    desc.DepthFailOp = depthFailOp;
    desc.PassOp = passOp;
    return desc;
}

// The "Simple" pipeline over a declaration with a blend mode, writing every
// channel or the alpha only; null without the debug shaders.
DevicePipelineState* MakeSimplePipeline(RenderingDeviceBase* device, const VertexDeclarationDesc& declaration,
                                        uint32_t blendMode, bool alphaOnly = false)
{
    ShaderObject* vertexShader = nullptr;
    ShaderObject* pixelShader = nullptr;
    const BrenilRendererHooks& hooks = BrenilRenderer::GetHooks();
    // The hook may be unset, so it is tested before the call. Either failure gives null; the
    // callers store that, and the draw methods test their pipeline before they use it.
    if (!hooks.GetSimpleShaders || !hooks.GetSimpleShaders(false, vertexShader, pixelShader))
        return nullptr;
    PipelineStateDesc desc;
    desc.VertexShader = vertexShader;
    desc.PixelShader = pixelShader;
    desc.BlendMode = blendMode;
    desc.HasDepthStencil = 1;
    // The alpha write flag keeps its default, so such a pipeline changes the darkness and leaves
    // the red, green and blue of the target alone.
    if (alphaOnly)
        desc.WritesR = desc.WritesG = desc.WritesB = 0;
    return device->GetPipelineState(desc, declaration, NameString("Simple"));
}

// The "Simple" per-draw-call block: the transform (made into the
// model-view-projection matrix by the device), the mapping and the colour.
void UploadSimpleUniforms(RenderingDeviceBase* device, const Matrix& world, const float color[4])
{
    // The block is 24 floats, 96 bytes: the matrix in floats 0 to 15, the mapping in 16 to 19 and
    // the colour from 20. The matrix stays zero here because the auto uniform at offset 0 has the
    // device fill it in from the world matrix.
    alignas(16) float block[24] = {};
    std::memcpy(block + 20, color, 16);
    static const AutoUniform kAutos[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kAutos, &world);
}

// The same block with the matrix taken as it stands (clip space).
void UploadClipSpaceUniforms(RenderingDeviceBase* device, const float color[4])
{
    alignas(16) float block[24] = {};
    // Floats 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix, so clip-space corners pass
    // through unchanged.
    block[0] = block[5] = block[10] = block[15] = 1.0f;
    std::memcpy(block + 20, color, 16);
    // The list holds only its end mark, so the device replaces nothing and the matrix written
    // above stands.
    static const AutoUniform kNoAutos[1] = {{AUTOUNIFORM_END, 0}};
    const Matrix identity = Matrix::ONE;
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kNoAutos, &identity);
}

// Takes the pointer by reference so that the member itself can be changed. CreateResources and
// SetRoomQuads build only what they find null.
template <class T>
void Release(T*& object)
{
    BrenilRenderer::SafeRelease(object);
}
}  // namespace

// Opens a command for this overlay. The eight extra bytes hold its pointer, written first because
// OnRenderCommand reads it before the opcode's own payload; a payloadSize of 12 thus asks for 20
// bytes. The pointer is raw, so the overlay must live until the command has run. When tasks can't
// be written, the writer returned is an empty one.
RenderTaskWriter OstrakFieldOfVision::QueueRenderCommand(uint32_t opcode, uint32_t payloadSize)
{
    if (!gBrenilRenderer.CanWriteTasks())
        return RenderTaskWriter(nullptr, nullptr);
    RenderTaskWriter writer = gBrenilRenderer.BeginCall(&OnRenderCommand, opcode, 8 + payloadSize);
    writer.PutPointer(this);
    return writer;
}

// Turns the pointer that QueueRenderCommand wrote first back into the overlay. A failed read or a
// null pointer drops the whole command.
void OstrakFieldOfVision::OnRenderCommand(BrenilRenderer* renderer, uint32_t opcode, RenderTaskStream& stream)
{
    (void)renderer;
    OstrakFieldOfVision* overlay = stream.GetPointer<OstrakFieldOfVision>();
    if (!stream.HasFailed() && overlay)
        overlay->ExecuteRenderCommand(opcode, stream);
}

// Each case must read its payload in the order in which the sender wrote it.
void OstrakFieldOfVision::ExecuteRenderCommand(uint32_t opcode, RenderTaskStream& stream)
{
    switch (opcode)
    {
    case COMMAND_CREATE_RESOURCES:
        CreateResources();
        break;
    case COMMAND_RELEASE_RESOURCES:
        ReleaseAllResources();
        break;
    case COMMAND_SET_POSTPROCESS:
    {
        const bool enabled = stream.GetBool();
        const bool inShelter = stream.GetBool();
        // Both values are read before either is stored, so a stream that ends early leaves the two
        // flags as they were.
        if (!stream.HasFailed())
        {
            IsPostprocessNeeded = enabled;
            PostprocessInShelter = inShelter;
        }
        break;
    }
    case COMMAND_RELEASE_ROOMS:
        ReleaseRoomResources();
        break;
    case COMMAND_SNAPSHOT:
    {
        Snapshot* snapshot = stream.GetPointer<Snapshot>();
        if (stream.HasFailed() || !snapshot)
            break;
        // The command owns the snapshot: its contents are copied into DrawSnapshot and the
        // sender's object is deleted here, so the sender must not touch it once it is queued.
        DrawSnapshot = *snapshot;
        delete snapshot;
        break;
    }
    case COMMAND_SET_ROOM_QUADS:
    {
        const uint32_t count = stream.Get<uint32_t>();
        float* data = stream.GetPointer<float>();
        // From here SetRoomQuads owns the corner data and frees it, also when the count is zero.
        if (!stream.HasFailed())
            SetRoomQuads(count, data);
        break;
    }
    default:
        BR_ASSERT(false);
        break;
    }
}

// True while at least one object is held. The room objects come from SetRoomQuads and not from
// CreateResources, so rooms alone are enough to make it true.
bool OstrakFieldOfVision::HasDeviceResources() const
{
    return _RoomVertexDeclaration || _RoomVertexBuffer || _RoomPipelineStateBlend || _RoomPipelineStateNoBlend ||
           _RoomPipelineStateDarken || _FOVVertexDeclaration || _FOVPipelineState || _FOVCompositionPipelineState ||
           _FOVDepthStencilState || _FOVCompositionDepthStencilState || _FOVFillPipelineState;
}

// Builds the objects of the view polygon and the fill; the room objects wait for SetRoomQuads. It
// expects to run once between releases, which the asserts check. Without a device it builds
// nothing, and a pipeline whose shaders are not there stays null, so its draw is skipped.
void OstrakFieldOfVision::CreateResources()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
        return;
    BR_ASSERT(!_FOVVertexDeclaration);
    BR_ASSERT(!_FOVPipelineState);
    BR_ASSERT(!_FOVDepthStencilState);
    BR_ASSERT(!_FOVCompositionPipelineState);
    BR_ASSERT(!_FOVCompositionDepthStencilState);
    const VertexDeclarationDesc positions = PositionDeclaration(VERTEXTYPE_FLOAT3, 12);
    if (!_FOVVertexDeclaration)
        _FOVVertexDeclaration = device->GetVertexDeclaration(positions);
    // The polygon multiplies the darkness by one minus its alpha.
    if (!_FOVPipelineState)
        _FOVPipelineState = MakeSimplePipeline(device, positions, BLEND_INVMULTIPLY, true);
    // Without blending, the fill replaces the alpha that is in the target instead of adding to it.
    if (!_FOVFillPipelineState)
        _FOVFillPipelineState = MakeSimplePipeline(device, positions, BLEND_NONE, true);
    // Both masks are 32, so the polygon tests and writes only that one stencil bit and the other
    // bits keep their values.
    if (!_FOVDepthStencilState)
        _FOVDepthStencilState = device->GetDepthStencilState(DepthStencil(0, 4, 0, 32, 32, 0, 2, 2));
    if (!_FOVCompositionPipelineState)
    {
        const ShaderDefinition& composition = gShaderManager.StandardShaderDefinitions[STANDARDSHADER_BLUR_COMPOSITION];
        // The composition shaders may not be loaded; the pipeline then stays null.
        if (composition.VertexShader && composition.PixelShader)
        {
            PipelineStateDesc desc;
            desc.VertexShader = composition.VertexShader;
            desc.PixelShader = composition.PixelShader;
            desc.BlendMode = BLEND_ALPHA;
            desc.HasDepthStencil = 1;
            _FOVCompositionPipelineState = device->GetPipelineState(desc, positions, NameString("BlurComposition"));
        }
    }
    // This state reads the same stencil bit, but its write mask of 0 leaves the stencil as it is.
    if (!_FOVCompositionDepthStencilState)
        _FOVCompositionDepthStencilState = device->GetDepthStencilState(DepthStencil(0, 4, 0, 32, 0, 0, 0, 0));
}

// CreateResources asserts that the view objects are null, so creating them anew has to come after
// this call. The snapshot goes back to its default too, so no old eye or lines outlive the device
// objects.
void OstrakFieldOfVision::ReleaseAllResources()
{
    Release(_FOVVertexDeclaration);
    Release(_FOVPipelineState);
    Release(_FOVDepthStencilState);
    Release(_FOVCompositionPipelineState);
    Release(_FOVCompositionDepthStencilState);
    Release(_FOVFillPipelineState);
    ReleaseRoomResources();
    DrawSnapshot = Snapshot();
    FanVertices.Reset();
    FanIndices.Reset();
}

// Also runs alone for COMMAND_RELEASE_ROOMS, which leaves the view polygon's objects in place. The
// count drops to 0 together with the buffer it describes.
void OstrakFieldOfVision::ReleaseRoomResources()
{
    Release(_RoomPipelineStateBlend);
    Release(_RoomPipelineStateNoBlend);
    Release(_RoomPipelineStateDarken);
    Release(_RoomVertexDeclaration);
    Release(_RoomVertexBuffer);
    RoomQuadCount = 0;
}

// Replaces all room quads. The data holds four corners of two floats for each quad, and this
// method frees it whichever branch it takes.
void OstrakFieldOfVision::SetRoomQuads(uint32_t count, float* data)
{
    Release(_RoomVertexBuffer);
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (count > RenderingDeviceBase::QUAD_INDEX_COUNT)
        count = RenderingDeviceBase::QUAD_INDEX_COUNT;  // as many as the shared quad indices reach
    // Without a device there is no buffer, so the count must be 0 as well.
    RoomQuadCount = device ? static_cast<int>(count) : 0;
    if (device && count > 0)
    {
        // A quad takes 32 bytes: 4 corners of 2 floats of 4 bytes, so 3 quads take 96. The source
        // is freed at the end of this method, so the buffer must be done with it by then.
        _RoomVertexBuffer = device->CreateVertexBuffer(data, count * 32, false);
        const VertexDeclarationDesc corners = PositionDeclaration(VERTEXTYPE_FLOAT2, 8);
        if (!_RoomVertexDeclaration)
            _RoomVertexDeclaration = device->GetVertexDeclaration(corners);
        // The declaration and the pipelines do not depend on the corners, so they are kept from
        // one update to the next and only the buffer is rebuilt.
        if (!_RoomPipelineStateNoBlend)
            _RoomPipelineStateNoBlend = MakeSimplePipeline(device, corners, BLEND_NONE);
        if (!_RoomPipelineStateBlend)
            _RoomPipelineStateBlend = MakeSimplePipeline(device, corners, BLEND_ALPHA);
        // Into the darkness: the larger of the two alphas.
        if (!_RoomPipelineStateDarken)
            _RoomPipelineStateDarken = MakeSimplePipeline(device, corners, BLEND_MAX, true);
    }
    else
    {
        Release(_RoomVertexDeclaration);
        Release(_RoomPipelineStateBlend);
        Release(_RoomPipelineStateNoBlend);
        Release(_RoomPipelineStateDarken);
    }
    MemoryFree(data);
}

void OstrakFieldOfVision::Draw(float unseen)
{
    // The shelter shows all it holds but its dark rooms; a viewer whose
    // senses reach nothing (nobody answered) leaves the view as it is.
    if (PostprocessInShelter || DrawSnapshot.Range <= 0.0f)
        return;
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    // The fill has to come before the polygon, which only scales the alpha already there. With
    // unseen at 0.6 the whole target gets 0.6; inside the polygon that becomes 0.6 * (1 - 1) = 0,
    // and outside it stays 0.6.
    if (device && _FOVFillPipelineState)
    {
        device->SetUserVerticesAndIndices(_FOVVertexDeclaration, kScreenQuad, kScreenQuadIndices);
        device->SetPipelineState(_FOVFillPipelineState);
        gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);
        const float fill[4] = {0.0f, 0.0f, 0.0f, unseen};
        UploadClipSpaceUniforms(device, fill);
        gBrenilRenderer.DrawIndexedDirect(PRIMITIVE_TRIANGLES, 4, 0, 2);
    }
    BuildAndDrawVisibility(DrawSnapshot.Eye, DrawSnapshot.Range);
}

// Builds the polygon anew on each call from the snapshot's lines. FanVertices holds three floats
// for each vertex and FanIndices three indices for each triangle, hence the divisions by 3 below:
// 30 floats are 10 vertices.
void OstrakFieldOfVision::BuildAndDrawVisibility(const Vector& eye, float range)
{
    BuildVisibility(eye, range, DrawSnapshot.Lines);
    BuildFan(eye, FanVertices, FanIndices);
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    // With no triangles nothing is drawn, and the fill's darkness stays everywhere.
    if (device && _FOVPipelineState && FanIndices.Size() > 0)
    {
        device->SetUserVerticesAndIndices(_FOVVertexDeclaration, FanVertices.GetData(), FanIndices.GetData());
        device->SetPipelineState(_FOVPipelineState);
        device->SetDepthStencilState(_FOVDepthStencilState);
        // Under the state's masks of 32, the reference 255 comes down to 32.
        device->SetStencilReference(255);
        // The world matrix is the identity because the fan is already in world coordinates.
        UploadSimpleUniforms(device, Matrix::ONE, kPolygonColor);
        gBrenilRenderer.DrawIndexedDirect(PRIMITIVE_TRIANGLES, static_cast<uint32_t>(FanVertices.Size() / 3), 0,
                                          static_cast<uint32_t>(FanIndices.Size() / 3));
    }
    // Emptied whether or not anything was drawn, so the next build starts from nothing.
    FanVertices.Reset();
    FanIndices.Reset();
}

void OstrakFieldOfVision::DrawRoomQuads(const Vector& color, bool intoDarkness)
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device || !_RoomVertexBuffer)
        return;
    // Drawing into the darkness takes precedence over the colour's alpha. Otherwise an alpha below
    // 1 blends, and 1 or more overwrites.
    DevicePipelineState* pipeline = intoDarkness         ? _RoomPipelineStateDarken
                                     : color.w < 1.0f ? _RoomPipelineStateBlend
                                                      : _RoomPipelineStateNoBlend;
    if (!pipeline)
        return;
    device->SetVertexAndIndexBuffers(_RoomVertexDeclaration, _RoomVertexBuffer, nullptr,
                                     device->GetMultipleQuadsIndexBuffer());
    device->SetPipelineState(pipeline);
    gBrenilRenderer.SetNoStencilDepthStencilState(0, 0);
    // A corner (x, z) of the plane lies at the world point (x, 2, z).
    Matrix world = Matrix::ONE;
    // The second row sends a corner's second coordinate to world z, and the last row sets y to 2.
    // The third row can be zero because corners have no third coordinate. Corner (5, 3) lands at
    // (5, 2, 3).
    world.v[1] = Vector(0.0f, 0.0f, 1.0f, 0.0f);
    world.v[2] = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    world.v[3] = Vector(0.0f, 2.0f, 0.0f, 1.0f);
    const float rgba[4] = {color.x, color.y, color.z, color.w};
    UploadSimpleUniforms(device, world, rgba);
    // Each quad has 4 vertices and 2 triangles, so 3 quads draw 12 vertices and 6 triangles.
    // SetRoomQuads capped the count, so the shared indices reach them all.
    gBrenilRenderer.DrawIndexedDirect(PRIMITIVE_TRIANGLES, static_cast<uint32_t>(4 * RoomQuadCount), 0,
                                      static_cast<uint32_t>(2 * RoomQuadCount));
}
