// The render-thread half of the walk-map visualiser: its buffers and the
// points drawn over the scene.
#include <cstring>

#include "Core/Matrix.h"
#include "Core/Memory.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/WalkMapVisualizer.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"

namespace
{
// One stream of three-float positions. The stride of 12 must agree with the packing in SetPath and
// the buffer size in ReplaceBuffer.
VertexDeclarationDesc PositionDeclaration()
{
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = {0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    desc.Strides[0] = 12;
    return desc;
}

const float kSampleColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kPathColor[4] = {1.0f, 0.0f, 0.0f, 0.0f};
}  // namespace

WalkMapVisualizer::~WalkMapVisualizer()
{
    // Only checks: the buffers belong to the render thread, so Close has to run while that thread
    // is still up.
    BR_ASSERT(!_SampleVertexBuffer && !_PathVertexBuffer && "!_SampleVertexBuffer && !_PathVertexBuffer");
}

void WalkMapVisualizer::ExecuteTask(BrenilRenderer* renderer, uint32_t operation, RenderTaskStream& stream)
{
    auto* self = stream.GetPointer<WalkMapVisualizer>();
    auto* points = stream.GetPointer<float>();
    const uint32_t count = stream.Get<uint32_t>();
    // A failed read leaves no usable operation, but the points still have to be freed, as Execute
    // will not run.
    if (stream.HasFailed() || !self)
    {
        MemoryFree(points);
        return;
    }
    self->Execute(renderer ? renderer->GetDevice() : nullptr, operation, points, count);
}

void WalkMapVisualizer::ReplaceBuffer(RenderingDeviceBase* device, DeviceVertexBuffer*& buffer, uint32_t& held,
                                      const float* points, uint32_t count)
{
    BrenilRenderer::SafeRelease(buffer);
    // Count and buffer change together: held stays 0 when there are no points or creation fails,
    // so DrawPoints never draws from a missing buffer.
    held = 0;
    if (device && points && count)
    {
        buffer = device->CreateVertexBuffer(points, count * 12, false);
        held = buffer ? count : 0;
    }
}

void WalkMapVisualizer::ReleaseAll()
{
    BrenilRenderer::SafeRelease(_SampleVertexBuffer);
    BrenilRenderer::SafeRelease(_PathVertexBuffer);
    BrenilRenderer::SafeRelease(PipelineState);
    BrenilRenderer::SafeRelease(Declaration);
    SampleCount = PathCount = 0;
}

void WalkMapVisualizer::Execute(RenderingDeviceBase* device, uint32_t operation, float* points, uint32_t count)
{
    switch (operation)
    {
    case OPERATION_SAMPLES:
        ReplaceBuffer(device, _SampleVertexBuffer, SampleCount, points, count);
        BrenilRenderer::SafeRelease(_PathVertexBuffer);
        PathCount = 0;
        // With nothing left to draw the device objects go too, so that a
        // device reset or shutdown finds none held here.
        if (!_SampleVertexBuffer)
            ReleaseAll();
        break;
    case OPERATION_PATH:
        ReplaceBuffer(device, _PathVertexBuffer, PathCount, points, count);
        break;
    case OPERATION_DRAW:
    {
        // A break anywhere in this case leaves the switch and still reaches the MemoryFree at the
        // end.
        if (!device || !HasBuffers())
            break;
        // Built at the first draw that has points and kept until ReleaseAll. If the shaders or the
        // state are not available, nothing is drawn and the next draw tries again.
        if (!PipelineState)
        {
            ShaderObject* vertexShader = nullptr;
            ShaderObject* pixelShader = nullptr;
            const BrenilRendererHooks& hooks = BrenilRenderer::GetHooks();
            if (!hooks.GetSimpleShaders || !hooks.GetSimpleShaders(false, vertexShader, pixelShader))
                break;
            PipelineStateDesc desc;
            desc.VertexShader = vertexShader;
            desc.PixelShader = pixelShader;
            desc.HasDepthStencil = 1;
            // Tested on its own, because an earlier attempt may have got the declaration but no
            // pipeline state.
            if (!Declaration)
                Declaration = device->GetVertexDeclaration(PositionDeclaration());
            PipelineState = device->GetPipelineState(desc, PositionDeclaration(), NameString("Simple"));
            if (!PipelineState)
                break;
        }
        gBrenilRenderer.SetDepthBias(0.0f);
        device->SetNoStencilDepthStencilState(2, 0);
        device->SetPipelineState(PipelineState);
        DrawPoints(device, _SampleVertexBuffer, SampleCount, 4.0f, kSampleColor);
        DrawPoints(device, _PathVertexBuffer, PathCount, 7.0f, kPathColor);
        break;
    }
    default:
        BR_ASSERT(false && "false");
        break;
    }
    // The single place where an executed operation frees its points, so the cases above must break
    // and not return. CreateVertexBuffer has been given them by then.
    MemoryFree(points);
}

void WalkMapVisualizer::DrawPoints(RenderingDeviceBase* device, DeviceVertexBuffer* buffer, uint32_t count,
                                   float size, const float color[4])
{
    if (!buffer || !count)
        return;
    // The "Simple" block: the transform (made into the model-view-projection
    // matrix by the device), the mapping and the colour; points sit half a
    // unit above the walk map's tiles.
    alignas(16) float block[24] = {};
    // Floats 0 to 15 are the matrix, left zero here and covered by the automatic uniform at offset
    // 0; 16 to 19 hold the mapping and 20 to 23 the colour, 96 bytes in all.
    block[16] = 1.0f;
    block[17] = 1.0f;
    std::memcpy(block + 20, color, 16);
    Matrix lift = Matrix::ONE;
    // Row 3 holds the translation, so this raises the points by 0.5 in y without changing the
    // stored vertices.
    lift.v[3] = Vector(0.0f, 0.5f, 0.0f, 1.0f);
    static const AutoUniform kAutos[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kAutos, &lift);
    device->SetPointSize(size);
    device->SetVertexBuffers(Declaration, buffer, nullptr, 0, 0);
    device->DrawPrimitive(PRIMITIVE_POINTS, 0, count);
}
