/*
 * Implements the graphics device on Metal, turning the engine's state, upload and draw calls into
 * commands on the encoder that the global renderer state holds. The view supplies the Metal device
 * and layer before Init, which creates the command queue, the renderer state and the pass
 * descriptors; Close tears them down again. In a frame, BeginFrame obtains a drawable, BeginPass
 * picks target and inputs and opens an encoder, state calls and draws fill it, and Present submits
 * the result. An encoder starts without state, so the device remembers textures, viewport, cull
 * mode, pipeline and per-frame uniforms and binds them again when a pass begins or is split.
 * Caller memory for vertices and indices is remembered as a pointer and copied into Metal buffers
 * only when a draw is issued.
 */
#include "Engine/Graphics/RenderingDeviceMetaliOS.h"

#include <atomic>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Graphics/MetalRendererState.h"
#include "Engine/Graphics/ShaderObject.h"
#include "iPhone/EAGLView.h"

namespace
{
std::atomic<uint32_t> gMetalEnabled{0};
// Init fails while this is empty, so the view has to hand over its device first. The buffer and
// texture creators test it as well and then return objects without Metal storage.
std::shared_ptr<MetalAPI::Device> gMetalDevice;
std::shared_ptr<MetalAPI::Layer> gMetalLayer;
uint32_t gDrawableWidth = 0;
uint32_t gDrawableHeight = 0;

// The device's command queue and the four pass descriptors, made by Init.
std::shared_ptr<MetalAPI::CommandQueue> MetalCommandQueue;
// The four descriptors are owned here: Init allocates them and Close deletes them. They are reused
// by several passes, so BeginPass rewrites the colour target and clear colour each time.
MetalAPI::RenderPassDescriptor* ScenePassDescriptor = nullptr;
MetalAPI::RenderPassDescriptor* BlurPassDescriptor = nullptr;
MetalAPI::RenderPassDescriptor* GlowPassDescriptor = nullptr;
MetalAPI::RenderPassDescriptor* FinalPassDescriptor = nullptr;

// The flags are 1 | 2 | 4 = 7: both axes clamped, so that filtering at the border of a full-screen
// input does not wrap to the opposite edge, and linear filtering.
constexpr uint32_t kPassTextureFlags = SAMPLER_CLAMP_U | SAMPLER_CLAMP_V | SAMPLER_FILTER_LINEAR;
constexpr uint32_t kBoneMatrixBytes = 48;

// Positions in TargetTextures, which holds the owning reference of each of these textures. The
// renderer state keeps plain pointers to the same objects.
enum TargetIndex
{
    TARGET_DEPTH,
    TARGET_STENCIL,
    TARGET_PREFSE,
    TARGET_POSTFSE,
    TARGET_BLUR,
    TARGET_BLUR2,
    TARGET_GLOW,
    TARGET_GLOW2,
};

// The result is a reference, so the null case needs an object that outlives the call: a static
// empty pointer. Binding it clears a stage.
const std::shared_ptr<MetalAPI::Texture>& MetalTextureOf(const TextureMetaliOS* texture)
{
    static const std::shared_ptr<MetalAPI::Texture> kNone;
    return texture ? texture->Texture : kNone;
}

// Drops one reference and forgets the pointer, so a second call on the same variable does nothing.
template <class T> void ReleaseAndClear(T*& resource)
{
    if (resource)
        resource->Release();
    resource = nullptr;
}

void ResetDescriptor(MetalAPI::RenderPassDescriptor*& descriptor)
{
    delete descriptor;
    descriptor = nullptr;
}
}  // namespace

uint32_t IsMetalEnabled() { return gMetalEnabled.load(); }
void SetMetalEnabled(uint32_t value) { gMetalEnabled.store(value); }
void SetMetalDevice(std::shared_ptr<MetalAPI::Device> device) { gMetalDevice = std::move(device); }
const std::shared_ptr<MetalAPI::Device>& GetMetalDevice() { return gMetalDevice; }
void SetMetalLayer(std::shared_ptr<MetalAPI::Layer> layer) { gMetalLayer = std::move(layer); }
const std::shared_ptr<MetalAPI::Layer>& GetMetalLayer() { return gMetalLayer; }
void SetMetalDrawableSize(uint32_t width, uint32_t height) { gDrawableWidth = width, gDrawableHeight = height; }
void GetMetalDrawableSize(uint32_t& width, uint32_t& height) { width = gDrawableWidth, height = gDrawableHeight; }

RenderingDeviceMetaliOS::RenderingDeviceMetaliOS()
{
    // SamplerCount below equals MAX_SAMPLERS, so both limits tested in SetTexture reject the same
    // stages.
    SupportedPostprocessPaths = 2;
    SamplerCount = 16;
}

RenderingDeviceMetaliOS::~RenderingDeviceMetaliOS()
{
    // A device deleted without Close still leaves no state behind for the next.
    if (gMetalRendererState)
        Close();
}

// Needs the device from SetMetalDevice and returns false without it. The renderer state is built
// from device and queue, so the queue comes first.
bool RenderingDeviceMetaliOS::Init()
{
    if (!gMetalDevice)
    {
        GameConsole::PrintError(5, "Metal device missing: the view has not created one");
        return false;
    }
    BR_ASSERT(!gMetalRendererState);
    // The renderer state is a global with room for one device. A second Init is refused, because
    // replacing the state would pull it from under the device that is using it.
    if (gMetalRendererState)
        return false;
    MetalCommandQueue = gMetalDevice->NewCommandQueue();
    gMetalRendererState = new MetalRendererState(gMetalDevice, MetalCommandQueue);
    // The handler captures this device, so the renderer state must not outlive it; Close deletes
    // the state, and the destructor calls Close if that has not happened yet.
    gMetalRendererState->PassSplitHandler = [this] { ReapplyAfterPassSplit(); };
    ScenePassDescriptor = new MetalAPI::RenderPassDescriptor();
    BlurPassDescriptor = new MetalAPI::RenderPassDescriptor();
    GlowPassDescriptor = new MetalAPI::RenderPassDescriptor();
    FinalPassDescriptor = new MetalAPI::RenderPassDescriptor();
    GetMetalDrawableSize(DrawableWidth, DrawableHeight);
    UserIndexBuffer = static_cast<IndexBufferMetaliOS*>(CreateIndexBuffer(nullptr, METAL_BUFFER_SIZE, true));
    std::snprintf(RendererName, sizeof(RendererName), "%s", gMetalDevice->GetName().c_str());
    // Leaves pure ASCII in the name. The cast matters where char is signed: byte 0xC3 would read
    // as -61 and pass the test, whereas as 195 it is replaced. A character of two UTF-8 bytes
    // becomes two question marks.
    for (char* c = RendererName; *c; ++c)
        if (static_cast<unsigned char>(*c) > 127)
            *c = '?';
    return true;
}

bool RenderingDeviceMetaliOS::FlipsTextureY()
{
    return gMetalDevice && gMetalDevice->StoresTargetsBottomRowFirst();
}

// The order counts: the device's own buffers go first, then the base sweeps its caches, and the
// renderer state and the queue follow once nothing here uses them any more.
void RenderingDeviceMetaliOS::Close()
{
    // EndFrame drops the bound index buffer, so one still held here means that a frame was left
    // open. It is released all the same.
    BR_ASSERT(!IndexBuffer);
    ReleaseAndClear(IndexBuffer);
    ReleaseAndClear(UserIndexBuffer);
    // This pointer carries no reference, and the base Close sweeps unused pipeline states, so it
    // must not survive to point at a deleted one.
    CurrentPipelineState = nullptr;
    RenderingDeviceBase::Close();
    ResetDescriptor(ScenePassDescriptor);
    ResetDescriptor(BlurPassDescriptor);
    ResetDescriptor(GlowPassDescriptor);
    ResetDescriptor(FinalPassDescriptor);
    if (gMetalRendererState)
    {
        gMetalRendererState->ActiveDrawable.reset();
        delete gMetalRendererState;
        gMetalRendererState = nullptr;
    }
    MetalCommandQueue.reset();
}

const char* RenderingDeviceMetaliOS::GetRendererName() { return RendererName; }

// Builds the targets and the fixed part of the pass descriptors. Entries of TargetTextures are
// overwritten without a Release, so ReleaseRenderTargets has to run before targets are created
// again. Init must have run, since the descriptors are dereferenced.
void RenderingDeviceMetaliOS::CreateRenderTargets()
{
    RenderingDeviceBase::CreateRenderTargets();
    uint32_t width = 0, height = 0, effectWidth = 0, effectHeight = 0;
    GetRenderTargetSize(RENDERTARGET_SCENE, width, height);
    GetRenderTargetSize(RENDERTARGET_EFFECT, effectWidth, effectHeight);
    // With no scene size or no renderer state, only the base part is created and the target
    // pointers stay as they were.
    if (!width || !height || !gMetalRendererState)
        return;
    MetalRendererState& st = *gMetalRendererState;

    auto makeTexture = [](MetalAPI::PixelFormat format, uint32_t w, uint32_t h) {
        MetalAPI::TextureDescriptor d;
        d.Format = format;
        d.Width = w;
        d.Height = h;
        d.ResourceOptions = MetalAPI::ResourceOptionsWriteCombined;
        // Both usages are needed because the post-effect passes sample what earlier passes
        // rendered; the glow textures, for example, are target and input in turn.
        d.Usage = MetalAPI::TextureUsageShaderRead | MetalAPI::TextureUsageRenderTarget;
        return gMetalDevice->NewTexture(d);
    };
    // The new wrapper starts with a reference count of 1, which belongs to TargetTextures; the
    // returned pointer is borrowed by the renderer state.
    auto makeTarget = [&](TargetIndex index, MetalAPI::PixelFormat format, uint32_t engineFormat, bool srgb,
                          uint32_t w, uint32_t h) {
        TextureMetaliOS* texture = new TextureMetaliOS();
        texture->Texture = makeTexture(format, w, h);
        texture->Format = engineFormat;
        texture->SRGB = srgb ? 1 : 0;
        TargetTextures[index] = texture;
        return texture;
    };
    st.DepthTexture = makeTarget(TARGET_DEPTH, MetalAPI::PixelFormatDepth32Float, 114, false, width, height);
    st.StencilTexture = makeTarget(TARGET_STENCIL, MetalAPI::PixelFormatStencil8, 21, false, width, height);
    std::shared_ptr<MetalAPI::Texture> finalDepth = makeTexture(MetalAPI::PixelFormatDepth32Float, width, height);
    st.StencilFinalTexture = makeTexture(MetalAPI::PixelFormatStencil8, width, height);
    st.PreFSETexture = makeTarget(TARGET_PREFSE, MetalAPI::PixelFormatBGRA8Unorm_sRGB, 21, true, width, height);
    st.PostFSETexture = makeTarget(TARGET_POSTFSE, MetalAPI::PixelFormatBGRA8Unorm_sRGB, 21, true, width, height);
    st.BlurTexture = makeTarget(TARGET_BLUR, MetalAPI::PixelFormatBGRA8Unorm_sRGB, 21, true, effectWidth, effectHeight);
    st.BlurTexture2 = makeTarget(TARGET_BLUR2, MetalAPI::PixelFormatBGRA8Unorm_sRGB, 21, true, effectWidth, effectHeight);
    st.GlowTexture = makeTarget(TARGET_GLOW, MetalAPI::PixelFormatBGRA8Unorm_sRGB, 21, true, effectWidth, effectHeight);
    st.GlowTexture2 = makeTarget(TARGET_GLOW2, MetalAPI::PixelFormatBGRA8Unorm_sRGB, 21, true, effectWidth, effectHeight);

    // The colour target stays empty here because BeginPass supplies it; one descriptor serves
    // passes with different targets.
    auto clearColour = [](MetalAPI::RenderPassDescriptor& d) {
        d.Color = MetalAPI::RenderPassAttachment();
        d.Color.Load = MetalAPI::LoadActionClear;
    };
    MetalAPI::RenderPassDescriptor& scene = *ScenePassDescriptor;
    clearColour(scene);
    scene.Depth.Target = st.DepthTexture->Texture;
    scene.Depth.Load = MetalAPI::LoadActionClear;
    // Depth and stencil of the scene are stored because passes 4 and 6 read them as inputs 4 and 3
    // after the scene pass has ended.
    scene.Depth.Store = MetalAPI::StoreActionStore;
    // 1.0 is the far end of the depth range, so the first surface drawn with a less-or-equal test
    // passes everywhere.
    scene.ClearDepth = 1.0;
    scene.Stencil.Target = st.StencilTexture->Texture;
    scene.Stencil.Load = MetalAPI::LoadActionClear;
    scene.Stencil.Store = MetalAPI::StoreActionStore;
    scene.ClearStencil = 0;
    *BlurPassDescriptor = MetalAPI::RenderPassDescriptor();
    // The blur and glow descriptors get no depth target. BeginPass derives PassHasDepthStencil
    // from that, and SetPipelineState then picks a pipeline variant without these attachments.
    clearColour(*BlurPassDescriptor);
    *GlowPassDescriptor = MetalAPI::RenderPassDescriptor();
    clearColour(*GlowPassDescriptor);
    MetalAPI::RenderPassDescriptor& final = *FinalPassDescriptor;
    clearColour(final);
    final.Depth.Target = finalDepth;
    final.Depth.Load = MetalAPI::LoadActionClear;
    final.ClearDepth = 1.0;
    final.Stencil.Target = st.StencilFinalTexture;
    final.Stencil.Load = MetalAPI::LoadActionClear;
    // The final stencil is cleared at the start of the pass and BeginPass offers it to no later
    // pass as an input, so its contents need not be written back.
    final.Stencil.Store = MetalAPI::StoreActionDontCare;
    final.ClearStencil = 0;
}

// The base sweeps its caches first, which may delete the pipeline state that CurrentPipelineState
// points to, so that pointer is cleared right after. Then the owning references go, and with them
// the borrowed pointers in the renderer state.
void RenderingDeviceMetaliOS::ReleaseRenderTargets()
{
    RenderingDeviceBase::ReleaseRenderTargets();
    CurrentPipelineState = nullptr;
    for (TextureMetaliOS*& texture : TargetTextures)
        ReleaseAndClear(texture);
    if (gMetalRendererState)
    {
        MetalRendererState& st = *gMetalRendererState;
        st.PreFSETexture = st.PostFSETexture = st.DepthTexture = st.StencilTexture = nullptr;
        st.BlurTexture = st.BlurTexture2 = st.GlowTexture = st.GlowTexture2 = nullptr;
        st.DepthFinalTexture.reset();
        st.StencilFinalTexture.reset();
    }
    // The descriptors held the targets too.
    for (MetalAPI::RenderPassDescriptor* d : {ScenePassDescriptor, BlurPassDescriptor, GlowPassDescriptor, FinalPassDescriptor})
        if (d)
            *d = MetalAPI::RenderPassDescriptor();
}

// The caller gets an object even when no Metal buffer was made, for size 0 or without a device;
// its Buffer is then empty and LockVertexBuffer returns null for it. The memory is write-combined:
// quick for the processor to write, slow for it to read back.
DeviceVertexBuffer* RenderingDeviceMetaliOS::CreateVertexBuffer(const void* data, uint32_t size, bool dynamic)
{
    VertexBufferMetaliOS* buffer = new VertexBufferMetaliOS();
    buffer->Size = size;
    buffer->Dynamic = dynamic;
    if (size && gMetalDevice)
        buffer->Buffer = gMetalDevice->NewBuffer(data, size, MetalAPI::ResourceOptionsWriteCombined);
    return buffer;
}

DeviceIndexBuffer* RenderingDeviceMetaliOS::CreateIndexBuffer(const void* data, uint32_t size, bool dynamic)
{
    IndexBufferMetaliOS* buffer = new IndexBufferMetaliOS();
    buffer->Size = size;
    buffer->Dynamic = dynamic;
    if (size && gMetalDevice)
        buffer->Buffer = gMetalDevice->NewBuffer(data, size, MetalAPI::ResourceOptionsWriteCombined);
    return buffer;
}

// This device offers no lookup textures, so callers have to cope with null.
DeviceTexture* RenderingDeviceMetaliOS::CreateLookupTexture(uint32_t width, uint32_t format, bool sRGB)
{
    (void)width, (void)format, (void)sRGB;
    return nullptr;
}

// The value goes straight to the open encoder and is not remembered, so it has to be set after the
// pass has begun.
void RenderingDeviceMetaliOS::SetStencilReference(uint32_t value)
{
    if (gMetalRendererState && gMetalRendererState->ActiveCommandEncoder)
        gMetalRendererState->ActiveCommandEncoder->SetStencilReferenceValue(value);
}

void RenderingDeviceMetaliOS::BeginFrame(DeviceRenderTarget* target)
{
    RenderingDeviceBase::BeginFrame(target);
    // Present normally leaves the next drawable ready. This fetches one for the first frame, or
    // when the layer had none to give at that time.
    if (gMetalRendererState && !gMetalRendererState->ActiveDrawable && gMetalLayer)
        gMetalRendererState->ActiveDrawable = gMetalLayer->NextDrawable();
}

bool RenderingDeviceMetaliOS::IsFrameSeen() { return EAGLView::IsFrameSeen(); }

// Releasing the index buffer here is what lets Close expect none. Clearing the pipeline state
// makes the draw calls skip until a new one is set.
void RenderingDeviceMetaliOS::EndFrame()
{
    ReleaseAndClear(IndexBuffer);
    IndexBufferOffset = 0;
    CurrentPipelineState = nullptr;
}

// Chooses target, descriptor, inputs and viewport kind by pass number, opens the encoder, then
// restores the state that callers will not send again. A null clear colour means zero in all four
// channels.
void RenderingDeviceMetaliOS::BeginPass(uint32_t pass, const float clearColor[4], uint32_t index)
{
    (void)index;
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!clearColor)
        clearColor = kZero;
    // SetPipelineState binds each remembered texture again, so bindings left from the previous
    // pass would otherwise be carried into this one, possibly including the texture that is now
    // the target.
    ResetTextures();
    if (!gMetalRendererState)
        return;
    MetalRendererState& st = *gMetalRendererState;
    std::shared_ptr<MetalAPI::Texture> drawable;
    if (st.ActiveDrawable)
        drawable = st.ActiveDrawable->GetTexture();

    MetalAPI::RenderPassDescriptor* descriptor = nullptr;
    std::shared_ptr<MetalAPI::Texture> target;
    uint32_t kind = RENDERTARGET_SCENE;
    TextureMetaliOS* inputs[5] = {};
    // A frame nobody sees encodes nothing into the drawable or the targets
    // it fills and uses up itself (the scene, the post-effect image, the
    // glow); the blur passes, whose image later frames show, are encoded,
    // and 26 and 29 begin no encoder of their own.
    const bool frameOwnTarget = pass != 11 && pass != 12 && pass != 26 && pass != 29;
    if (FrameUnseen && frameOwnTarget)
    {
        // An encoder still open from an earlier pass would receive the draws of this skipped one,
        // so it is ended first.
        st.FinishEncoding();
        return;
    }
    switch (pass)
    {
    case 2:
        target = MetalTextureOf(st.PreFSETexture), descriptor = ScenePassDescriptor;
        break;
    // Both passes combine the scene image with the glow, stencil and depth. Pass 4 writes straight
    // to the drawable; pass 6 writes to the post-effect image, which pass 7 then brings to the
    // drawable and pass 11 blurs. Stage 2 is left without an input.
    case 4:
    case 6:
        target = pass == 4 ? drawable : MetalTextureOf(st.PostFSETexture), descriptor = FinalPassDescriptor;
        inputs[0] = st.PreFSETexture, inputs[1] = st.GlowTexture, inputs[3] = st.StencilTexture,
        inputs[4] = st.DepthTexture;
        break;
    case 7:
        target = drawable, descriptor = FinalPassDescriptor, inputs[0] = st.PostFSETexture;
        break;
    // The glow goes back and forth between two textures, since a pass cannot sample its own
    // target: 8 takes the scene into GlowTexture, 9 goes from there into GlowTexture2, and 10
    // returns to GlowTexture, where passes 4 and 6 read it.
    case 8:
        target = MetalTextureOf(st.GlowTexture), descriptor = GlowPassDescriptor, kind = RENDERTARGET_EFFECT;
        inputs[0] = st.PreFSETexture;
        break;
    case 9:
        target = MetalTextureOf(st.GlowTexture2), descriptor = GlowPassDescriptor, kind = RENDERTARGET_EFFECT;
        inputs[0] = st.GlowTexture;
        break;
    case 10:
        target = MetalTextureOf(st.GlowTexture), descriptor = GlowPassDescriptor, kind = RENDERTARGET_EFFECT;
        inputs[0] = st.GlowTexture2;
        break;
    // The blur takes two steps in the same way, from the post-effect image to BlurTexture and on
    // to BlurTexture2, which is the one GetBlurTexture returns.
    case 11:
        target = MetalTextureOf(st.BlurTexture), descriptor = BlurPassDescriptor, kind = RENDERTARGET_EFFECT;
        inputs[0] = st.PostFSETexture;
        break;
    case 12:
        target = MetalTextureOf(st.BlurTexture2), descriptor = BlurPassDescriptor, kind = RENDERTARGET_EFFECT;
        inputs[0] = st.BlurTexture;
        break;
    case 16:
        target = drawable, descriptor = FinalPassDescriptor, kind = RENDERTARGET_SCREEN;
        break;
    case 25:
        target = drawable, descriptor = ScenePassDescriptor, kind = RENDERTARGET_SCREEN;
        break;
    // No encoder is begun, so an encoder that is already open stays in use, together with its
    // viewport and pipeline state. The texture bindings have been reset all the same.
    case 26:
    case 29:
        return;
    default:
        BR_ASSERT(false);
        return;
    }
    descriptor->Color.Target = target;
    std::memcpy(descriptor->ClearColor, clearColor, sizeof(descriptor->ClearColor));
    // Must be known before any SetPipelineState of this pass, which compares it with the
    // attachments the pipeline was built for.
    PassHasDepthStencil = descriptor->Depth.Target != nullptr;
    st.BeginEncoding(*descriptor);
    // The new encoder has no state. Pipeline and depth-stencil states are set
    // again by the drawing of this pass; the renderer sets the per-frame
    // uniforms and the cull mode only when they change, so the device binds
    // them again itself.
    CurrentPipelineState = nullptr;
    ViewportSet = false;
    // Setting the same state twice applies nothing, so the previous pass's state has to be
    // forgotten; otherwise setting it again would be taken for a repeat and never reach the new
    // encoder.
    SetDepthStencilState(nullptr);
    SetViewportForRenderTarget(kind);
    st.ActiveCommandEncoder->SetCullMode(static_cast<MetalAPI::CullMode>(CurrentCullMode));
    // Slot 2 and buffer index 2 are those SetVertexShaderUniforms uses for the per-frame block,
    // and 5 and 2 those of SetPixelShaderUniforms. The numbers have to be kept in step.
    if (!PerFrameVertexUniforms.empty())
        UploadDynamic(2, 2, true, PerFrameVertexUniforms.data(), uint32_t(PerFrameVertexUniforms.size()));
    if (!PerFramePixelUniforms.empty())
        UploadDynamic(5, 2, false, PerFramePixelUniforms.data(), uint32_t(PerFramePixelUniforms.size()));
    for (uint32_t stage = 0; stage < 5; ++stage)
        if (inputs[stage])
            SetTexture(stage, inputs[stage], kPassTextureFlags);
}

// Returns true also when there is nothing to show.
bool RenderingDeviceMetaliOS::Present(uint32_t argument)
{
    (void)argument;
    if (!gMetalRendererState || !gMetalRendererState->ActiveDrawable)
        return true;
    MetalRendererState& st = *gMetalRendererState;
    // The frame's encoding is finished before the presentation gets its own command buffer on the
    // same queue, so that the drawing goes ahead of it.
    st.FinishEncoding();
    std::shared_ptr<MetalAPI::CommandBuffer> presentation = MetalCommandQueue->NewCommandBuffer();
    presentation->PresentDrawable(st.ActiveDrawable);
    presentation->Commit();
    st.ActiveDrawable = gMetalLayer ? gMetalLayer->NextDrawable() : nullptr;
    return true;
}

// Binds without touching CurrentTextures, so it can repeat a remembered binding that SetTexture
// would skip. Without an open encoder it does nothing.
void RenderingDeviceMetaliOS::BindTextureStage(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags)
{
    if (!gMetalRendererState || !gMetalRendererState->ActiveCommandEncoder)
        return;
    MetalRendererState& st = *gMetalRendererState;
    // With trilinear filtering switched off it is replaced by linear, keeping the clamp bits: 11
    // (clamp both, trilinear) becomes (11 & ~12) | 4 = 7. Only the local copy changes, so
    // CurrentTextures keeps the flags as requested and a later bind follows the setting of that
    // time.
    if (!Settings.AllowTrilinearFiltering && (samplerFlags & SAMPLER_FILTER_TRILINEAR))
        samplerFlags = (samplerFlags & ~SAMPLER_FILTER_MASK) | SAMPLER_FILTER_LINEAR;
    st.ActiveCommandEncoder->SetFragmentTexture(MetalTextureOf(static_cast<TextureMetaliOS*>(texture)), stage);
    st.ActiveCommandEncoder->SetFragmentSamplerState(st.GetSamplerStateForFlags(samplerFlags), stage);
}

void RenderingDeviceMetaliOS::SetTexture(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags)
{
    if (stage >= SamplerCount || stage >= MAX_SAMPLERS)
        return;
    BoundTexture& bound = CurrentTextures[stage];
    if (bound.Texture == texture && bound.SamplerFlags == samplerFlags)
        return;
    // The binding is recorded even when no encoder is open; SetPipelineState brings it to the
    // encoder later.
    bound.Texture = texture;
    bound.SamplerFlags = samplerFlags;
    BindTextureStage(stage, texture, samplerFlags);
}

DeviceTexture* RenderingDeviceMetaliOS::GetBlurTexture()
{
    return gMetalRendererState ? gMetalRendererState->BlurTexture2 : nullptr;
}

// Metal demands that a pipeline's attachment formats match those of the pass, while the engine's
// states are used in passes with and without depth. A state that does not match the current pass
// is replaced by a second version of itself, built on first use.
void RenderingDeviceMetaliOS::SetPipelineState(DevicePipelineState* state)
{
    PipelineStateMetaliOS* metal = static_cast<PipelineStateMetaliOS*>(state);
    if (!metal || !metal->PipelineState || !gMetalRendererState || !gMetalRendererState->ActiveCommandEncoder)
        return;
    CurrentPipelineState = state;
    std::shared_ptr<MetalAPI::RenderPipelineState>* chosen = &metal->PipelineState;
    if ((metal->HasDepthStencil != 0) != PassHasDepthStencil)
    {
        if (!metal->OtherAttachmentsState && gMetalDevice)
        {
            // Copies the descriptor kept by CreatePipelineState and changes only the depth and
            // stencil formats. A state made with depth and used in a blur pass gets a version with
            // both invalid; one made without depth and used in the scene pass gets both formats.
            // There are just these two cases, so one extra pipeline per state is enough.
            MetalAPI::RenderPipelineDescriptor d = metal->Descriptor;
            d.DepthFormat = PassHasDepthStencil ? MetalAPI::PixelFormatDepth32Float : MetalAPI::PixelFormatInvalid;
            d.StencilFormat = PassHasDepthStencil ? MetalAPI::PixelFormatStencil8 : MetalAPI::PixelFormatInvalid;
            std::string error;
            metal->OtherAttachmentsState = gMetalDevice->NewRenderPipelineState(d, error);
        }
        if (metal->OtherAttachmentsState)
            chosen = &metal->OtherAttachmentsState;
    }
    gMetalRendererState->ActiveCommandEncoder->SetRenderPipelineState(*chosen);
    // Catches up on textures that were set while no encoder was open.
    for (uint32_t stage = 0; stage < MAX_SAMPLERS; ++stage)
        if (CurrentTextures[stage].Texture)
            BindTextureStage(stage, CurrentTextures[stage].Texture, CurrentTextures[stage].SamplerFlags);
}

void RenderingDeviceMetaliOS::SetCullMode(uint32_t cullMode)
{
    if (cullMode > 2 || !gMetalRendererState || !gMetalRendererState->ActiveCommandEncoder)
        return;
    // Remembered because BeginPass and ReapplyAfterPassSplit put the mode on each new encoder.
    CurrentCullMode = cullMode;
    gMetalRendererState->ActiveCommandEncoder->SetCullMode(static_cast<MetalAPI::CullMode>(cullMode));
}

// The values are stored even without an encoder. ViewportSet tells ReapplyAfterPassSplit that they
// are valid.
void RenderingDeviceMetaliOS::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float zMin,
                                         float zMax)
{
    CurrentViewport.X = x;
    CurrentViewport.Y = y;
    CurrentViewport.Width = width;
    CurrentViewport.Height = height;
    CurrentViewport.ZNear = zMin;
    CurrentViewport.ZFar = zMax;
    ViewportSet = true;
    if (gMetalRendererState && gMetalRendererState->ActiveCommandEncoder)
        gMetalRendererState->ActiveCommandEncoder->SetViewport(CurrentViewport);
}

// Runs through PassSplitHandler when the renderer state continues a pass in another encoder, which
// starts empty. Unlike in BeginPass the pass itself goes on, so the remembered state is put back
// instead of being forgotten.
void RenderingDeviceMetaliOS::ReapplyAfterPassSplit()
{
    MetalAPI::RenderCommandEncoder* encoder = gMetalRendererState->ActiveCommandEncoder.get();
    if (!encoder)
        return;
    // SetPipelineState binds the remembered textures too, so the loop is needed only when no
    // pipeline is current.
    if (CurrentPipelineState)
        SetPipelineState(CurrentPipelineState);
    else
        for (uint32_t stage = 0; stage < MAX_SAMPLERS; ++stage)
            if (CurrentTextures[stage].Texture)
                BindTextureStage(stage, CurrentTextures[stage].Texture, CurrentTextures[stage].SamplerFlags);
    ApplyDepthStencilState();
    encoder->SetCullMode(static_cast<MetalAPI::CullMode>(CurrentCullMode));
    if (ViewportSet)
        encoder->SetViewport(CurrentViewport);
}

// Holds a reference on the buffer until it is replaced or EndFrame runs.
void RenderingDeviceMetaliOS::SetIndexBuffer(IndexBufferMetaliOS* buffer)
{
    // The new reference is taken before the old one is dropped. If the bound buffer is set again
    // and only this device still holds it, the count goes 1, 2, 1; the other way round it would
    // reach 0 and the buffer would be deleted.
    if (buffer)
        buffer->AddRef();
    ReleaseAndClear(IndexBuffer);
    IndexBuffer = buffer;
    IndexBufferOffset = 0;
}

// Only the pointer is kept, so the vertices must stay valid until the last draw that uses them. A
// null declaration gives stride 0, and then nothing is uploaded.
void RenderingDeviceMetaliOS::SetUserVertices(DeviceVertexDeclaration* declaration, const void* vertices)
{
    CurrentVertexStride = declaration ? declaration->Desc.Strides[0] : 0;
    UserVertexData = vertices;
    UserIndexData = nullptr;
    // The shared quad indices are bound so that an indexed draw of quads works without indices of
    // its own, for up to 16384 quads.
    SetIndexBuffer(static_cast<IndexBufferMetaliOS*>(MultipleQuadsIndexBuffer));
}

void RenderingDeviceMetaliOS::SetVertexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0,
                                               DeviceVertexBuffer* stream1, uint32_t offset0, uint32_t offset1)
{
    CurrentVertexStride = declaration ? declaration->Desc.Strides[0] : 0;
    // Cleared so that the next draw does not upload old user vertices over the bound stream 0, or
    // use old user indices.
    UserVertexData = nullptr;
    UserIndexData = nullptr;
    SetIndexBuffer(static_cast<IndexBufferMetaliOS*>(MultipleQuadsIndexBuffer));
    if (!gMetalRendererState)
        return;
    gMetalRendererState->BindVertexBuffer(static_cast<VertexBufferMetaliOS*>(stream0), 0, offset0);
    gMetalRendererState->BindVertexBuffer(static_cast<VertexBufferMetaliOS*>(stream1), 1, offset1);
}

void RenderingDeviceMetaliOS::SetUserVerticesAndIndices(DeviceVertexDeclaration* declaration, const void* vertices,
                                                        const uint16_t* indices)
{
    CurrentVertexStride = declaration ? declaration->Desc.Strides[0] : 0;
    UserVertexData = vertices;
    UserIndexData = indices;
    // An indexed draw takes UserIndexData first, so no index buffer needs to stay bound or
    // referenced.
    SetIndexBuffer(nullptr);
}

void RenderingDeviceMetaliOS::SetVertexAndIndexBuffers(DeviceVertexDeclaration* declaration,
                                                       DeviceVertexBuffer* stream0, DeviceVertexBuffer* stream1,
                                                       DeviceIndexBuffer* indices)
{
    CurrentVertexStride = declaration ? declaration->Desc.Strides[0] : 0;
    UserVertexData = nullptr;
    UserIndexData = nullptr;
    SetIndexBuffer(static_cast<IndexBufferMetaliOS*>(indices));
    if (!gMetalRendererState)
        return;
    gMetalRendererState->BindVertexBuffer(static_cast<VertexBufferMetaliOS*>(stream0), 0, 0);
    gMetalRendererState->BindVertexBuffer(static_cast<VertexBufferMetaliOS*>(stream1), 1, 0);
}

// Copies the data, so the caller may reuse its memory on return. The callers share out the slots:
// 0 for user vertices, 1 for bones, 2 to 4 for vertex uniforms and 5 to 7 for pixel uniforms.
// Empty input or a failed allocation leaves everything unchanged.
void RenderingDeviceMetaliOS::UploadDynamic(uint32_t slot, uint32_t bufferIndex, bool isVertex, const void* data,
                                            uint32_t size)
{
    if (!gMetalRendererState || !size || !data)
        return;
    void* at = gMetalRendererState->GetDynamicBuffer(slot, size, bufferIndex, isVertex);
    if (at)
        std::memcpy(at, data, size);
}

// Returns true when the vertices come from a vertex buffer, as there is nothing to copy, and false
// only when the data exceeds the buffer size; the draw is then dropped.
bool RenderingDeviceMetaliOS::UploadUserVertices(uint32_t vertexCount)
{
    if (!UserVertexData)
        return true;
    // Computed in 64 bits so that a huge count cannot wrap past the limit: 134217728 vertices of
    // 32 bytes are 4294967296 bytes, which would be 0 in 32 bits.
    const uint64_t bytes = uint64_t(vertexCount) * CurrentVertexStride;
    if (!BR_CHECK(bytes <= METAL_BUFFER_SIZE))
        return false;
    UploadDynamic(0, 0, true, UserVertexData, uint32_t(bytes));
    return true;
}

// The vertex count matters only for user vertices, which are copied here at each draw. Indices
// come from user memory if set, else from the bound index buffer; with neither, nothing is drawn.
void RenderingDeviceMetaliOS::DrawIndexedPrimitive(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex,
                                                   uint32_t primitiveCount)
{
    // A draw without a pipeline state (a failed one, or debug shapes that
    // have none) would be refused by Metal: it is skipped.
    if (!gMetalRendererState || !CurrentPipelineState)
        return;
    MetalRendererState& st = *gMetalRendererState;
    if (!UploadUserVertices(vertexCount))
        return;
    uint32_t elementCount = 0;
    MetalAPI::PrimitiveType type = ConvertMetalPrimitive(primitiveType, primitiveCount, elementCount);
    // Counted before the remaining checks, so the frame statistics include draws that are dropped
    // further down.
    FramePrimitiveCount += primitiveCount;
    ++FrameDrawCallCount;
    if (!elementCount)
        return;
    if (UserIndexData)
    {
        // Indices are 16-bit, so 300 of them take 600 bytes.
        const uint32_t bytes = elementCount * 2;
        if (!BR_CHECK(bytes <= METAL_BUFFER_SIZE))
            return;
        std::shared_ptr<MetalAPI::Buffer> buffer;
        uint32_t offset = 0;
        void* at = st.AppendUserIndices(bytes, buffer, offset);
        if (!at)
            return;
        std::memcpy(at, UserIndexData, bytes);
        st.DrawIndexedPrimitives(type, elementCount, MetalAPI::IndexTypeUInt16, buffer, offset);
        return;
    }
    if (!IndexBuffer)
        return;
    // The start index is turned into a byte offset: with a buffer offset of 0, start index 6 reads
    // from byte 12.
    st.DrawIndexedPrimitives(type, elementCount, MetalAPI::IndexTypeUInt16, IndexBuffer,
                             IndexBufferOffset + 2 * startIndex);
}

void RenderingDeviceMetaliOS::DrawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount)
{
    if (!gMetalRendererState || !CurrentPipelineState)
        return;
    // Converted before the upload, because without indices the element count is also the number of
    // vertices to copy.
    uint32_t elementCount = 0;
    MetalAPI::PrimitiveType type = ConvertMetalPrimitive(primitiveType, primitiveCount, elementCount);
    FramePrimitiveCount += primitiveCount;
    ++FrameDrawCallCount;
    if (!elementCount)
        return;
    if (!UploadUserVertices(elementCount))
        return;
    gMetalRendererState->DrawPrimitives(type, startVertex, elementCount);
}

void RenderingDeviceMetaliOS::SetVertexShaderUniforms(uint32_t frequency, void* data, uint32_t size,
                                                      const AutoUniform* autoUniforms, const Matrix* objectMatrix)
{
    // The base writes the automatic uniforms into the caller's block, so it has to run before the
    // block is stored or uploaded.
    RenderingDeviceBase::SetVertexShaderUniforms(frequency, data, size, autoUniforms, objectMatrix);
    // Indexed by frequency, and not in rising order: per frame uses slot 2 and buffer index 2, per
    // object slot 4 and index 3, per draw call slot 3 and index 4.
    static const uint32_t kSlots[3] = {2, 4, 3};
    if (!BR_CHECK(frequency <= 2))
        return;
    // Kept, with the automatic values already filled in, so that BeginPass can upload the block
    // again for each new encoder.
    if (frequency == UNIFORMFREQUENCY_PER_FRAME && data)
        PerFrameVertexUniforms.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    UploadDynamic(kSlots[frequency], frequency + 2, true, data, size);
}

void RenderingDeviceMetaliOS::SetPixelShaderUniforms(uint32_t frequency, void* data, uint32_t size,
                                                     const AutoUniform* autoUniforms, const Matrix* objectMatrix)
{
    RenderingDeviceBase::SetPixelShaderUniforms(frequency, data, size, autoUniforms, objectMatrix);
    // The pixel counterparts: per object, for example, uses slot 7 and buffer index 3. The buffer
    // indices may equal those of the vertex side because Metal numbers the buffers of each shader
    // stage separately.
    static const uint32_t kSlots[3] = {5, 7, 6};
    if (!BR_CHECK(frequency <= 2))
        return;
    if (frequency == UNIFORMFREQUENCY_PER_FRAME && data)
        PerFramePixelUniforms.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    UploadDynamic(kSlots[frequency], frequency + 2, false, data, size);
}

void RenderingDeviceMetaliOS::SetBoneMatrices(const void* data, uint32_t boneCount)
{
    // 60 bones make 2880 bytes. The product is formed in 64 bits so that the size check sees the
    // true value.
    const uint64_t bytes = uint64_t(boneCount) * kBoneMatrixBytes;
    if (!BR_CHECK(bytes <= METAL_BUFFER_SIZE))
        return;
    UploadDynamic(1, 1, true, data, uint32_t(bytes));
}

void* RenderingDeviceMetaliOS::LockVertexBuffer(DeviceVertexBuffer* buffer, uint32_t offset, uint32_t size,
                                                uint32_t flags)
{
    (void)flags;
    VertexBufferMetaliOS* metal = static_cast<VertexBufferMetaliOS*>(buffer);
    // The sum is taken in 64 bits: offset 4294967040 plus size 512 would wrap to 256 and pass as a
    // small range. A range that ends exactly at the buffer's length is accepted.
    if (!metal || !metal->Buffer || uint64_t(offset) + size > metal->Buffer->Length() || !gMetalRendererState)
        return nullptr;
    // The sync comes before the stamp, so it still sees the LastUseId of the buffer's earlier use.
    // The pointer returned leads straight into the Metal buffer's memory.
    gMetalRendererState->SyncVertexBuffer(metal);
    metal->LastUseId = gMetalRendererState->GetActiveCommandBufferId();
    return static_cast<uint8_t*>(metal->Buffer->Contents()) + offset;
}

void* RenderingDeviceMetaliOS::LockIndexBuffer(DeviceIndexBuffer* buffer, uint32_t offset, uint32_t size,
                                               uint32_t flags)
{
    (void)flags;
    IndexBufferMetaliOS* metal = static_cast<IndexBufferMetaliOS*>(buffer);
    if (!metal || !metal->Buffer || uint64_t(offset) + size > metal->Buffer->Length() || !gMetalRendererState)
        return nullptr;
    gMetalRendererState->SyncIndexBuffer(metal);
    return static_cast<uint8_t*>(metal->Buffer->Contents()) + offset;
}

// An existing wrapper is refilled instead of replaced, so pointers held elsewhere see the new
// texture. A null pointer gets a new wrapper, whose single reference belongs to the caller.
void RenderingDeviceMetaliOS::CreateTexture(DeviceTexture*& texture, uint32_t width, uint32_t height,
                                            uint32_t mipmapCount, uint32_t format, bool sRGB)
{
    if (!texture)
        texture = new TextureMetaliOS();
    TextureMetaliOS* metal = static_cast<TextureMetaliOS*>(texture);
    metal->DataRejected = false;
    // A height of 0xFFFFFFFF asks for a cube map, whose faces are square: width 256 gives faces of
    // 256 x 256.
    const bool cube = height == 0xFFFFFFFFu;
    MetalAPI::TextureDescriptor d;
    d.Format = MetalRendererState::ConvertPixelFormat(format, sRGB);
    d.Width = width;
    d.Height = cube ? width : height;
    d.Cube = cube;
    // Only whether there is more than one level is passed on, not the exact count.
    d.Mipmapped = mipmapCount > 1;
    d.ResourceOptions = MetalAPI::ResourceOptionsWriteCombined;
    // An unsupported format or a refused creation leaves the texture empty, and DataRejected, set
    // on the next line, reports it to the loader.
    metal->Texture = d.Format != MetalAPI::PixelFormatInvalid && gMetalDevice ? gMetalDevice->NewTexture(d) : nullptr;
    metal->DataRejected = !metal->Texture;
    metal->Format = format;
    metal->SRGB = sRGB ? 1 : 0;
    metal->Cube = cube ? 1 : 0;
    metal->Mipmapped = mipmapCount > 1 ? 1 : 0;
}

void RenderingDeviceMetaliOS::SetTextureData(DeviceTexture* texture, uint32_t level, uint32_t face, uint32_t width,
                                             uint32_t height, uint32_t rowPitch, const void* data, uint32_t size)
{
    (void)size;
    TextureMetaliOS* metal = static_cast<TextureMetaliOS*>(texture);
    if (!metal || !metal->Texture || !data)
        return;
    // The size argument is not consulted, so the data has to cover the whole region at the given
    // row pitch.
    metal->Texture->ReplaceRegion(width, height, level, face, data, rowPitch);
}

// The function is found by name and the source text is ignored. The second argument of GetShader
// tells vertex functions from pixel functions. Without a renderer state the shader is returned
// with an empty Function.
DeviceShader* RenderingDeviceMetaliOS::CreateVertexShader(const char* name, const char* source, uint32_t sourceLength)
{
    (void)source, (void)sourceLength;
    ShaderMetaliOS* shader = new ShaderMetaliOS();
    if (gMetalRendererState)
        shader->Function = gMetalRendererState->GetShader(name, true);
    return shader;
}

DeviceShader* RenderingDeviceMetaliOS::CreatePixelShader(const char* name, const char* source, uint32_t sourceLength)
{
    (void)source, (void)sourceLength;
    ShaderMetaliOS* shader = new ShaderMetaliOS();
    if (gMetalRendererState)
        shader->Function = gMetalRendererState->GetShader(name, false);
    return shader;
}

// Returns a state object even when Metal refuses the pipeline. Its PipelineState is then empty,
// and SetPipelineState does not make it current.
DevicePipelineState* RenderingDeviceMetaliOS::CreatePipelineState(const PipelineStateDesc& desc,
                                                                  DeviceVertexDeclaration* declaration,
                                                                  const NameString& uniformStructureId)
{
    PipelineStateMetaliOS* state = new PipelineStateMetaliOS(desc, declaration);
    MetalAPI::RenderPipelineDescriptor d;
    // The uniform structure is not needed to draw; it names the state for debugging.
    d.Label = uniformStructureId.GetTextSafe();
    // A missing shader object, or one without a device shader, gives an empty function instead of
    // a null dereference.
    auto functionOf = [](ShaderObject* object) -> std::shared_ptr<MetalAPI::Function> {
        ShaderMetaliOS* shader = object ? static_cast<ShaderMetaliOS*>(object->GetShader()) : nullptr;
        return shader ? shader->Function : nullptr;
    };
    d.VertexFunction = functionOf(desc.VertexShader);
    d.FragmentFunction = functionOf(desc.PixelShader);
    // Has to agree with the colour format of the targets made in CreateRenderTargets, and the
    // depth and stencil formats below with the attachments there.
    d.ColorFormat = MetalAPI::PixelFormatBGRA8Unorm_sRGB;
    if (desc.HasDepthStencil)
    {
        d.DepthFormat = MetalAPI::PixelFormatDepth32Float;
        d.StencilFormat = MetalAPI::PixelFormatStencil8;
    }
    // Starts from no channels and adds those the description writes: with red, green and blue set
    // and alpha 0, the target's alpha is preserved.
    d.WriteMask = MetalAPI::ColorWriteMaskNone;
    if (desc.WritesR)
        d.WriteMask |= MetalAPI::ColorWriteMaskRed;
    if (desc.WritesG)
        d.WriteMask |= MetalAPI::ColorWriteMaskGreen;
    if (desc.WritesB)
        d.WriteMask |= MetalAPI::ColorWriteMaskBlue;
    if (desc.WritesA)
        d.WriteMask |= MetalAPI::ColorWriteMaskAlpha;
    ApplyMetalBlendMode(desc.BlendMode, d);
    if (declaration)
        BuildMetalVertexDescriptor(declaration->Desc, d);
    std::string error;
    std::shared_ptr<MetalAPI::RenderPipelineState> PipelineState =
        gMetalDevice ? gMetalDevice->NewRenderPipelineState(d, error) : nullptr;
    // The message is passed as an argument, not as the format, so percent signs in it are printed
    // as they are.
    if (!PipelineState)
        GameConsole::PrintError(5, "%s", error.c_str());
    BR_ASSERT(PipelineState);
    state->PipelineState = std::move(PipelineState);
    // Kept because SetPipelineState needs it to build the version for the other attachments. It is
    // moved last, after the pipeline has been created from it.
    state->Descriptor = std::move(d);
    return state;
}

DeviceVertexDeclaration* RenderingDeviceMetaliOS::CreateVertexDeclaration(const VertexDeclarationDesc& desc)
{
    return new VertexDeclarationMetaliOS(desc);
}

DeviceDepthStencilState* RenderingDeviceMetaliOS::CreateDepthStencilState(const DepthStencilStateDesc& desc)
{
    DepthStencilStateMetaliOS* state = new DepthStencilStateMetaliOS(desc);
    if (gMetalDevice)
        state->State = gMetalDevice->NewDepthStencilState(BuildMetalDepthStencilDescriptor(desc));
    return state;
}

// Does nothing without a current state or an open encoder. BeginPass clears the current state, so
// the first one set in a pass is applied to the new encoder.
void RenderingDeviceMetaliOS::ApplyDepthStencilState()
{
    DepthStencilStateMetaliOS* state = static_cast<DepthStencilStateMetaliOS*>(CurrentDepthStencilState);
    if (state && gMetalRendererState && gMetalRendererState->ActiveCommandEncoder)
        gMetalRendererState->ActiveCommandEncoder->SetDepthStencilState(state->State);
}

// Encoding is ended first, so that the wait covers the commands recorded up to now.
void RenderingDeviceMetaliOS::Finish()
{
    if (!gMetalRendererState)
        return;
    gMetalRendererState->FinishEncoding();
    gMetalRendererState->WaitUntilCompleted();
}
