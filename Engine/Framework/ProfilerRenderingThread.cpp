// The profiler overlay, drawn on the render thread in screen pixels (origin
// top left): a 160 x 50 box per enabled counter with its name, statistics
// and a bar graph of its last 159 samples, and one status line.
#include <cstdio>
#include <cstring>

#include "Core/CoreInit.h"
#include "Core/Matrix.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/FontDisplay.h"
#include "Engine/Framework/MobileDeviceEntry.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

namespace
{
const float GRAPH_SCALE = 29.0f;  // a full-scale bar reaches just below the separator
const uint32_t FRAME_VERTEX_COUNT = 11;

// The box outline with its separator (a line strip), then the background
// (a triangle strip), in box pixels (the box is 160 by 50).
const float kFrameVertices[FRAME_VERTEX_COUNT * 3] = {
    0, 18, 0, 160, 18, 0, 160, 50, 0, 0, 50, 0, 0, 0, 0, 160, 0, 0, 160, 18, 0,
    0, 0,  0, 160, 0,  0, 0,   50, 0, 160, 50, 0,
};
const uint32_t OUTLINE_FIRST = 0, OUTLINE_SEGMENTS = 6;
const uint32_t BACKGROUND_FIRST = 7, BACKGROUND_TRIANGLES = 2;

// Placements the overlay can draw: the counters of one screen at most.
const uint32_t MAX_BOXES = PROFILE_MAX;

const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kOutlineColor[4] = {1.0f, 0.0f, 1.0f, 1.0f};

void PrintWithFontDisplay(Font* font, const char* text, const Matrix& transform)
{
    FontDisplay::PrintASCII(font, text, transform, kWhite, kWhite, kOutlineColor, 0, 1, 0);
}

float MeasureWithFontDisplay(Font* font, const char* text)
{
    FontMeasureResult result;
    FontDisplay::MeasureText(font, text, result, 0, 0xFFFFFFFFu, 0);
    return static_cast<float>(result.Width);
}

Profiler::OverlayTextPrinter gPrint = PrintWithFontDisplay;
Profiler::OverlayTextMeasurer gMeasure = MeasureWithFontDisplay;

VertexDeclarationDesc PositionDeclaration()
{
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = {0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    desc.Strides[0] = 12;
    return desc;
}

// The "Simple" per-draw-call block: the transform (made into the
// model-view-projection matrix by the device), the mapping and the colour.
void UploadUniforms(RenderingDeviceBase* device, const Matrix& world, const float color[4])
{
    alignas(16) float block[24] = {};
    block[16] = 1.0f;
    block[17] = 1.0f;
    std::memcpy(block + 20, color, 16);
    static const AutoUniform kAutos[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kAutos, &world);
}

// The "Simple" pipelines over positions, alpha-blended and opaque; those
// missing are made once the debug shaders exist.
void CreatePipelines(RenderingDeviceBase* device, DevicePipelineState*& blended, DevicePipelineState*& opaque)
{
    if (blended && opaque)
        return;
    ShaderObject* vertexShader = nullptr;
    ShaderObject* pixelShader = nullptr;
    const BrenilRendererHooks& hooks = BrenilRenderer::GetHooks();
    if (!hooks.GetSimpleShaders || !hooks.GetSimpleShaders(false, vertexShader, pixelShader))
        return;
    PipelineStateDesc desc;
    desc.VertexShader = vertexShader;
    desc.PixelShader = pixelShader;
    desc.HasDepthStencil = 1;
    const NameString structure("Simple");
    desc.BlendMode = BLEND_ALPHA;
    if (!blended)
        blended = device->GetPipelineState(desc, PositionDeclaration(), structure);
    desc.BlendMode = BLEND_NONE;
    if (!opaque)
        opaque = device->GetPipelineState(desc, PositionDeclaration(), structure);
}

Matrix Translation(float x, float y)
{
    Matrix m;
    m.LoadTranslationXYZ(x, y, 0.0f);
    return m;
}
}  // namespace

void Profiler::SetOverlayTextHooks(OverlayTextPrinter printer, OverlayTextMeasurer measurer)
{
    gPrint = printer ? printer : PrintWithFontDisplay;
    gMeasure = measurer ? measurer : MeasureWithFontDisplay;
}

void Profiler::InitRenderingThread()
{
    BR_ASSERT(!_ProfilerFrameVertexBuffer && "!_ProfilerFrameVertexBuffer");
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device || _ProfilerFrameVertexBuffer)
        return;
    _ProfilerFrameVertexBuffer = device->CreateVertexBuffer(kFrameVertices, sizeof(kFrameVertices), false);
    OverlayDeclaration = device->GetVertexDeclaration(PositionDeclaration());
    CreatePipelines(device, OverlayBlendedPipeline, OverlayOpaquePipeline);
    for (uint32_t i = 0; i < ProfilerCounter::HISTORY_SIZE; ++i)
    {
        float* top = &BarVertices[i * 6];
        top[0] = static_cast<float>(i);
        top[1] = 0.0f;
        top[2] = 0.0f;
        top[3] = static_cast<float>(i);
        top[4] = -1.0f / GRAPH_SCALE;
        top[5] = 0.0f;
    }
}

void Profiler::CloseRenderingThread()
{
    BrenilRenderer::SafeRelease(_ProfilerFrameVertexBuffer);
    BrenilRenderer::SafeRelease(OverlayBlendedPipeline);
    BrenilRenderer::SafeRelease(OverlayOpaquePipeline);
    BrenilRenderer::SafeRelease(OverlayDeclaration);
}

void Profiler::_Render(uint32_t width, uint32_t height)
{
    // "Profiler::_Render" debug section: GPU markers are not used on this platform.
    gBrenilRenderer.UpdateStatistics();
    SampleRenderAndOtherCounters();

    ::Font* font = Font.load(std::memory_order_acquire);
    if (!font || !font->__IsLoaded())
        return;

    // Columns fill from the top-right corner downwards, then leftwards.
    struct Box
    {
        uint32_t Id;
        float X, Y;
    };
    Box boxes[MAX_BOXES];
    uint32_t boxCount = 0;
    int x = static_cast<int>(width) - 161;
    int y = 1;
    for (uint32_t id = 0; id < PROFILE_MAX; ++id)
    {
        if (!IsRenderEnabled(id))
            continue;
        boxes[boxCount++] = {id, static_cast<float>(x), static_cast<float>(y)};
        if (static_cast<int64_t>(y) + 100 > static_cast<int64_t>(height))
        {
            if (x < 160)
                break;
            x -= 160;
            y = 1;
        }
        else
            y += 50;
    }
    if (boxCount == 0)
        return;

    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (device && OverlayDeclaration)
        CreatePipelines(device, OverlayBlendedPipeline, OverlayOpaquePipeline);

    if (device && _ProfilerFrameVertexBuffer && OverlayDeclaration)
    {
        gBrenilRenderer.SetDepthBias(0.0f);

        static const float kBackground[4] = {0.0f, 0.0f, 0.0f, 0.5f};
        device->SetNoStencilDepthStencilState(2, 0);
        device->SetPipelineState(OverlayBlendedPipeline);
        device->SetVertexBuffers(OverlayDeclaration, _ProfilerFrameVertexBuffer, nullptr, 0, 0);
        for (uint32_t i = 0; i < boxCount; ++i)
        {
            UploadUniforms(device, Translation(boxes[i].X, boxes[i].Y), kBackground);
            device->DrawPrimitive(PRIMITIVE_TRIANGLESTRIP, BACKGROUND_FIRST, BACKGROUND_TRIANGLES);
        }

        static const float kOutline[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->SetNoStencilDepthStencilState(0, 0);
        device->SetPipelineState(OverlayOpaquePipeline);
        for (uint32_t i = 0; i < boxCount; ++i)
        {
            UploadUniforms(device, Translation(boxes[i].X, boxes[i].Y), kOutline);
            device->DrawPrimitive(PRIMITIVE_LINESTRIP, OUTLINE_FIRST, OUTLINE_SEGMENTS);
        }

        // A sample's bar runs from y = 49 up to 48 - 29 g: scale (1, -29),
        // then move by (1, 48), then to the box.
        static const float kGraph[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        Matrix graph;
        graph.LoadScale3(1.0f, -GRAPH_SCALE, 1.0f);
        for (uint32_t i = 0; i < boxCount; ++i)
        {
            const ProfilerCounter& counter = Counters[boxes[i].Id];
            // Oldest sample first, so the newest is at the right end.
            const uint32_t oldest = counter.HistoryPosition < ProfilerCounter::HISTORY_SIZE ? counter.HistoryPosition : 0;
            for (uint32_t slot = 0; slot < ProfilerCounter::HISTORY_SIZE; ++slot)
                BarVertices[slot * 6 + 1] = counter.GraphValues[(oldest + slot) % ProfilerCounter::HISTORY_SIZE];
            Matrix world;
            world.Mul(Translation(1.0f + boxes[i].X, 48.0f + boxes[i].Y), graph);
            device->SetUserVertices(OverlayDeclaration, BarVertices);
            UploadUniforms(device, world, kGraph);
            device->DrawPrimitive(PRIMITIVE_LINES, 0, ProfilerCounter::HISTORY_SIZE);
        }
    }

    char text[256];
    for (uint32_t i = 0; i < boxCount; ++i)
    {
        const Box& box = boxes[i];
        gPrint(font, Counters[box.Id].Name, Translation(box.X + 2.0f, box.Y + 1.0f));
        FormatStatistics(box.Id, text, sizeof(text));
        const float textWidth = gMeasure(font, text);
        gPrint(font, text, Translation(box.X + 158.0f - textWidth, box.Y + 1.0f));
    }

    const ScreenLayout& layout = gBrenilRenderer.GetCurrentScreenLayout();
    const char* deviceName = device ? device->GetRendererName() : nullptr;
    const uint32_t quality = layout.QualityLevel < 5 ? layout.QualityLevel : 4;
    const char* scene = gEntityManager.GetSceneFileName();
    char status[2048];
    // The value after "f:" is a fixed renderer number on this platform.
    std::snprintf(status, sizeof(status), "%s (%s -> %dx%d), sc: %.2f, q: %s, tr: %d (f:%u), mem: %dMB, scene: %s", "",
                  deviceName ? deviceName : "", static_cast<int>(width), static_cast<int>(height),
                  static_cast<double>(layout.ResolutionScale), gQualityLevelNames[quality],
                  static_cast<int>(gBrenilRenderer.GetTextureResolutionMode()), 256u,
                  static_cast<int>(GetSystemMemoryMB()), scene ? scene : "??");
    gPrint(font, status, Translation(10.0f, 10.0f));
}
