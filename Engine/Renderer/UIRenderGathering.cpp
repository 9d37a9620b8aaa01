/*
 * Collects UI quads as ready vertices in four fixed channels and turns each batch into one indexed
 * draw. Control runs from SetState, which closes the batch when the state changes, through the Add
 * methods, which write transformed vertices behind the ones already there, to Flush, which looks
 * up the pipeline state, binds everything and empties the batch. The channels share one vertex
 * declaration and one table of pipeline states, filled up front by CreateDeviceStates or entry by
 * entry on first use. Both belong to a single device, and CurrentDevice forgets them as soon as
 * the renderer reports another one.
 */
#include "Engine/Renderer/UIRenderGathering.h"

#include <cstring>

#include "Core/Memory.h"
#include "Core/NameString.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ScissorRectStack.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/BrenilRenderer.h"

UIRenderGathering gUIRenderGatheringChannels[UIRENDERGATHERING_CHANNELS];

namespace
{
DeviceVertexDeclaration* gUIVertexDeclaration = nullptr;
// A null entry means "not made so far", whether it was never asked for, its shaders were absent or
// the combination is not built. SetBlendAndShader tries such an entry again on each request.
DevicePipelineState* gUIPipelineStates[BLEND_BLENDCOUNT][UIPIPELINESTATE_SHADERCOUNT] = {};
// The device the declaration and states belong to: a new device starts over.
RenderingDeviceBase* gUIStateDevice = nullptr;

VertexDeclarationDesc UIVertexDeclarationDesc()
{
    VertexDeclarationDesc desc;
    // The offsets follow UIVertex: the colour takes bytes 0 to 15, the position 16 to 27, the
    // texture coordinate 28 to 35. A change to the struct has to be repeated here.
    desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT4, 0, VERTEXUSAGE_COLOR, 0};
    desc.VertexElements[1] = VertexElement{0, 16, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    desc.VertexElements[2] = VertexElement{0, 28, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 0};
    desc.Strides[0] = sizeof(UIVertex);
    return desc;
}

// The standard shader pair and uniform structure of a UI shader kind; false
// for the kinds this system does not build. The video kind is built on
// mobile devices too: the UI's video element shows its frames there (with
// the mobile crop of the frame's right margin).
bool KindShaders(RenderingDeviceBase* device, uint32_t kind, const ShaderDefinition*& shaders, const char*& structure)
{
    (void)device;
    uint32_t index = 0;
    switch (kind)
    {
    // Both kinds use the same shader pair. What sets the stencil kind apart is the colour write
    // mask chosen in CreateEntry.
    case UIPIPELINESTATE_NOTEXSHADER:
    case UIPIPELINESTATE_STENCILSHADER:
        index = STANDARDSHADER_UI_NO_TEXTURE;
        structure = "UI";
        break;
    case UIPIPELINESTATE_TEXSHADER:
        index = STANDARDSHADER_UI;
        structure = "UI";
        break;
    case UIPIPELINESTATE_VIDEOSHADER:
        index = STANDARDSHADER_VIDEO;
        structure = "Video";
        break;
    case UIPIPELINESTATE_BLURSHADER:
        index = STANDARDSHADER_BLUR_COMPOSITION;
        structure = "BlurComposition";
        break;
    case UIPIPELINESTATE_BLURSATURATIONSHADER:
        index = STANDARDSHADER_BLUR_COMPOSITION_SATURATION;
        structure = "BlurComposition";
        break;
    default:
        return false;
    }
    shaders = &gShaderManager.StandardShaderDefinitions[index];
    // Half a pair counts as no pair, so the caller leaves the table entry null and a later request
    // can succeed once both shaders are there.
    return shaders->VertexShader && shaders->PixelShader;
}

DevicePipelineState* CreateEntry(RenderingDeviceBase* device, uint32_t blendMode, uint32_t kind)
{
    // The stencil kind writes no colour, so a blend mode would make no difference to it. One
    // entry, under BLEND_NONE, is enough.
    if (kind == UIPIPELINESTATE_STENCILSHADER && blendMode != BLEND_NONE)
        return nullptr;
    const ShaderDefinition* shaders = nullptr;
    const char* structure = nullptr;
    if (!KindShaders(device, kind, shaders, structure))
        return nullptr;
    PipelineStateDesc desc;
    desc.VertexShader = shaders->VertexShader;
    desc.PixelShader = shaders->PixelShader;
    desc.BlendMode = blendMode;
    desc.HasDepthStencil = 1;
    // Zero switches off all four colour channels, so stencil quads leave the picture itself
    // unchanged.
    const uint8_t writes = kind == UIPIPELINESTATE_STENCILSHADER ? 0 : 1;
    desc.WritesR = desc.WritesG = desc.WritesB = desc.WritesA = writes;
    return device->GetPipelineState(desc, UIVertexDeclarationDesc(), NameString(structure));
}

// A device other than the one the states were made for drops the old
// pointers (they died with their device).
RenderingDeviceBase* CurrentDevice()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    // Losing the device counts as a change too: with a null device the table is emptied and the
    // lookups give null. Nothing is released here, because the objects no longer exist.
    if (device != gUIStateDevice)
    {
        gUIVertexDeclaration = nullptr;
        std::memset(gUIPipelineStates, 0, sizeof(gUIPipelineStates));
        gUIStateDevice = device;
    }
    return device;
}
}  // namespace

void UIRenderGathering::CreateVertexDeclaration()
{
    // Has to come before the assertion: it clears a declaration left from an earlier device, which
    // would otherwise trip the check.
    RenderingDeviceBase* device = CurrentDevice();
    BR_ASSERT(!gUIVertexDeclaration);
    if (device && !gUIVertexDeclaration)
        gUIVertexDeclaration = device->GetVertexDeclaration(UIVertexDeclarationDesc());
}

DeviceVertexDeclaration* UIRenderGathering::GetVertexDeclaration()
{
    // Unlike CreateVertexDeclaration this may be called repeatedly. It makes the declaration when
    // it is absent and gives null while there is no device.
    RenderingDeviceBase* device = CurrentDevice();
    if (device && !gUIVertexDeclaration)
        gUIVertexDeclaration = device->GetVertexDeclaration(UIVertexDeclarationDesc());
    return gUIVertexDeclaration;
}

void UIRenderGathering::CreateDeviceStates()
{
    RenderingDeviceBase* device = CurrentDevice();
    if (!device)
        return;
    gScissorRectStack.CreateDeviceStates();
    // Only empty entries are filled, so a second call keeps the existing states and picks up those
    // whose shaders have arrived since.
    for (uint32_t blend = 0; blend < BLEND_BLENDCOUNT; ++blend)
        for (uint32_t kind = 0; kind < UIPIPELINESTATE_SHADERCOUNT; ++kind)
            if (!gUIPipelineStates[blend][kind])
                gUIPipelineStates[blend][kind] = CreateEntry(device, blend, kind);
}

void UIRenderGathering::ReleaseDeviceStates()
{
    gScissorRectStack.Reset();
    // The pointers may be released only while their own device is still the current one. After a
    // device change they are just forgotten below.
    if (gBrenilRenderer.GetDevice() == gUIStateDevice)
    {
        BrenilRenderer::SafeRelease(gUIVertexDeclaration);
        for (auto& row : gUIPipelineStates)
            for (DevicePipelineState*& state : row)
                BrenilRenderer::SafeRelease(state);
    }
    gUIVertexDeclaration = nullptr;
    std::memset(gUIPipelineStates, 0, sizeof(gUIPipelineStates));
    // Quads still waiting are dropped without being drawn, and the channels let go of their
    // texture pointers.
    for (UIRenderGathering& channel : gUIRenderGatheringChannels)
        channel.Reset();
}

DevicePipelineState* UIRenderGathering::SetBlendAndShader(uint32_t blendMode, uint32_t shader)
{
    if (!BR_CHECK(blendMode < BLEND_BLENDCOUNT) || !BR_CHECK(shader < UIPIPELINESTATE_SHADERCOUNT))
        return nullptr;
    // Runs before the entry is tested, since it may empty the table. The entry is held by
    // reference so that a new state lands in the table itself.
    RenderingDeviceBase* device = CurrentDevice();
    DevicePipelineState*& entry = gUIPipelineStates[blendMode][shader];
    if (!entry && device)
        entry = CreateEntry(device, blendMode, shader);
    return entry;
}

void UIRenderGathering::Reset()
{
    _QuadCount = 0;
    // No real blend mode or kind has this value, so the next SetState sees a difference and stores
    // its state. The vertices can stay, as _QuadCount alone decides which of them count.
    BlendMode = Shader = 0xFFFFFFFFu;
    Texture0 = Texture1 = nullptr;
    SamplerFlags0 = SamplerFlags1 = 0;
}

void UIRenderGathering::SetState(uint32_t blendMode, uint32_t shader, DeviceTexture* texture0, uint32_t samplerFlags0,
                                 DeviceTexture* texture1, uint32_t samplerFlags1)
{
    const uint32_t pipelineStateShader = shader;
    BR_CHECK(pipelineStateShader == UIPIPELINESTATE_NOTEXSHADER || pipelineStateShader == UIPIPELINESTATE_TEXSHADER ||
             pipelineStateShader == UIPIPELINESTATE_STENCILSHADER);
    if (blendMode == BlendMode && shader == Shader && texture0 == Texture0 && samplerFlags0 == SamplerFlags0 &&
        texture1 == Texture1 && samplerFlags1 == SamplerFlags1)
        return;
    // The waiting quads belong to the old state, and Flush reads it from the members, so it must
    // run before they are overwritten.
    Flush();
    BlendMode = blendMode;
    Shader = shader;
    Texture0 = texture0;
    SamplerFlags0 = samplerFlags0;
    Texture1 = texture1;
    SamplerFlags1 = samplerFlags1;
}

void UIRenderGathering::FillQuadCorners(UIVertex* out, const Matrix& matrix, bool reverse, const Vector& size,
                                        const Vector& origin)
{
    // The two tables run round the square in opposite directions. Position and texture coordinate
    // come from the same corner, so reversing changes the winding but not the mapping: with origin
    // (0.25, 0.5) and size (0.5, 0.25), corner (1, 1) gets (0.75, 0.75) in either order. Colours
    // are left to the caller.
    static const float kForward[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    static const float kReverse[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const float(*corners)[2] = reverse ? kReverse : kForward;
    for (int i = 0; i < 4; ++i)
    {
        const float x = corners[i][0], y = corners[i][1];
        Vector p;
        p.SetTransformed(matrix, Vector(x, y, 0.0f, 1.0f));
        out[i].Position[0] = p.x;
        out[i].Position[1] = p.y;
        out[i].Position[2] = p.z;
        out[i].UV[0] = origin.x + x * size.x;
        out[i].UV[1] = origin.y + y * size.y;
    }
}

namespace
{
void SetColor(UIVertex& vertex, const Vector& color)
{
    vertex.Color[0] = color.x;
    vertex.Color[1] = color.y;
    vertex.Color[2] = color.z;
    vertex.Color[3] = color.w;
}
}  // namespace

void UIRenderGathering::BuildQuad(UIVertex out[4], const Matrix& matrix, const Vector& color, bool reverse,
                                  const Vector& size, const Vector& origin)
{
    FillQuadCorners(out, matrix, reverse, size, origin);
    for (int i = 0; i < 4; ++i)
        SetColor(out[i], color);
}

void UIRenderGathering::AddQuad(const Matrix& matrix, const Vector& color, bool reverse, const Vector& size,
                                const Vector& origin)
{
    // There is room for one more quad on entry, because a full batch is flushed at once. With 63
    // quads waiting, this one takes vertices 252 to 255, the count reaches 64 and Flush sets it
    // back to 0.
    BuildQuad(_Vertices + _QuadCount * 4, matrix, color, reverse, size, origin);
    ++_QuadCount;
    BR_ASSERT(_QuadCount <= MAX_VERTICES / 4);
    if (_QuadCount >= MAX_QUADS)
        Flush();
}

void UIRenderGathering::AddQuadFourColours(const Matrix& matrix, const Vector colors[4], bool reverse,
                                           const Vector& size, const Vector& origin)
{
    UIVertex* quad = _Vertices + _QuadCount * 4;
    FillQuadCorners(quad, matrix, reverse, size, origin);
    // Colours follow the order of emission, not fixed corners: colors[0] belongs to (0, 0)
    // normally and to (0, 1) when reversed.
    for (int i = 0; i < 4; ++i)
        SetColor(quad[i], colors[i]);
    ++_QuadCount;
    BR_ASSERT(_QuadCount <= MAX_VERTICES / 4);
    if (_QuadCount >= MAX_QUADS)
        Flush();
}

void UIRenderGathering::AddVertices(const Matrix& matrix, const UIVertex* vertices, uint32_t count)
{
    if (!BR_CHECK(count > 0 && (count & 0x3) == 0 && count <= MAX_VERTICES) || !vertices)
        return;
    // Makes room before copying, so one call is never split over two draws. With 60 quads waiting,
    // 20 vertices (5 quads) would make 65, so the 60 are drawn first; 16 vertices make exactly 64
    // and go out together below.
    if (_QuadCount + count / 4 > MAX_QUADS)
        Flush();
    UIVertex* out = _Vertices + _QuadCount * 4;
    std::memcpy(out, vertices, count * sizeof(UIVertex));
    // Only the copy in the batch is transformed; the caller's vertices stay as they were. The w of
    // 1 lets the matrix's translation take effect.
    for (uint32_t i = 0; i < count; ++i)
    {
        Vector p(out[i].Position[0], out[i].Position[1], out[i].Position[2], 1.0f);
        p.Transform(matrix);
        out[i].Position[0] = p.x;
        out[i].Position[1] = p.y;
        out[i].Position[2] = p.z;
    }
    _QuadCount += count / 4;
    BR_ASSERT(_QuadCount <= MAX_VERTICES / 4);
    if (_QuadCount >= MAX_QUADS)
        Flush();
}

void UIRenderGathering::Flush()
{
    if (_QuadCount == 0)
        return;
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (!device)
    {
        // The quads are given up rather than kept, otherwise the count would grow past the vertex
        // array.
        _QuadCount = 0;
        return;
    }
    gBrenilRenderer.SetDepthBias(0.0f);
    // A textured batch without a texture is drawn with the untextured shader. The batch keeps the
    // replaced kind afterwards.
    if (!Texture0 && Shader == UIPIPELINESTATE_TEXSHADER)
        Shader = UIPIPELINESTATE_NOTEXSHADER;
    // Before the first SetState both values are 0xFFFFFFFF, so the range is tested here and the
    // lookup is skipped.
    DevicePipelineState* state =
        BlendMode < BLEND_BLENDCOUNT && Shader < UIPIPELINESTATE_SHADERCOUNT ? SetBlendAndShader(BlendMode, Shader) : nullptr;
    device->SetPipelineState(state);
    device->SetUserVertices(GetVertexDeclaration(), _Vertices);
    // A mirrored camera turns the winding round on screen, so the opposite cull value is needed.
    gBrenilRenderer.SetCullMode(gBrenilRenderer.GetCameraState().Mirrored ? 0x404u : 0x405u);
    // "UIVertexPerObject": ModelViewProjMatrix, the view-projection itself
    // (the quads are already in UI space).
    alignas(16) float block[16] = {};
    static const AutoUniform kAutos[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
    const Matrix world = Matrix::ONE;
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, block, sizeof(block), kAutos, &world);
    device->SetTexture(0, Texture0, SamplerFlags0);
    device->SetTexture(1, Texture1, SamplerFlags1);
    // Each quad has 4 vertices and 2 triangles: 10 quads give 40 and 20.
    device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, _QuadCount * 4, 0, _QuadCount * 2);
    _QuadCount = 0;
}

void UIRenderGathering::FlushAll()
{
    // Across channels the index decides the order, not the time of adding, except for batches that
    // a full array or a state change has already sent out.
    for (UIRenderGathering& channel : gUIRenderGatheringChannels)
        channel.Flush();
}
