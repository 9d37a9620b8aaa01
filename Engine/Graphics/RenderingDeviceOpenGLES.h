// The OpenGL ES 2.0 layer of the OpenGL device: the extension probe, the
// settings it keeps, mapped buffer ranges, the full-screen-effect render
// targets, framebuffer discards and the set-up of each pass. The platform
// layer below supplies the context and the view's framebuffer.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Graphics/RenderingDeviceOpenGLBase.h"

class RenderingDeviceOpenGLES : public RenderingDeviceOpenGLBase
{
public:
    RenderingDeviceOpenGLES();

    // The OpenGL initialisation, then the extension probe and the limits of
    // both shader stages, each logged.
    bool Init() override;
    // Keeps SRGB only with the sRGB extension; no quality above 1, no shadow maps.
    void SetDeviceSettings(const DeviceSettings& settings) override;
    bool IsMobileDevice() override { return true; }
    bool IsFSEEnabled() override { return FSEActive; }
    bool SupportsMinMaxBlend() override { return HasMinMaxBlendExtension; }
    bool HasUnitDepthScale() override { return false; }
    bool SupportsSRGB() override { return HasSRGBExtension; }
    bool SupportsDepthBasedSoftness() override { return HasFramebufferFetchExtension; }

    // Maps [offset, offset + size) for reading (flag bit 0) or for writing
    // with explicit flushing, unsynchronised with flag bit 1; null when the
    // range is empty, outside the buffer, or refused.
    void* LockVertexBuffer(DeviceVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    // Flushes what was written (not after reading) and unmaps.
    void UnlockVertexBuffer(DeviceVertexBuffer* buffer) override;
    void* LockIndexBuffer(DeviceIndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    void UnlockIndexBuffer(DeviceIndexBuffer* buffer) override;

    // Full-screen-effect, outline, glow, blur and fake-shadow targets of the
    // current settings, after the base part; one depth (and stencil) buffer
    // serves every target it is attached to.
    void CreateRenderTargets() override;
    // The base part, then every target in creation order; all handles are 0
    // or none afterwards. Colour textures nothing else holds and the depth
    // buffers are kept as spares, which the next creation takes where size
    // and format match (a reset recreates the same targets: allocating them
    // anew cost Mesa's software rasteriser about a tenth of a second each
    // time, zeroing their memory); whatever it does not take is deleted then,
    // as on a finish, a release of unused resources and the close.
    void ReleaseRenderTargets() override;
    void Finish() override;
    void ReleaseUnusedResources() override;
    void Close() override;
    void DiscardDepthStencil() override;
    // Binds, sizes, discards and clears the pass's target and binds the
    // textures it reads; passes without a row only unbind the textures.
    void BeginPass(uint32_t pass, const float clearColor[4], uint32_t index) override;
    void EndPass(uint32_t pass) override;
    DeviceTexture* GetBlurTexture() override { return BlurTextures[1]; }

    // Supplied by the platform layer.
    virtual bool UsesMultisampling() = 0;
    virtual uint32_t GetDefaultFramebuffer() = 0;

    // Whether the space-separated extension list holds the name as a whole
    // token; a missing list holds nothing.
    static bool HasExtension(const char* extensions, const char* name);

    bool HasDiscardExtension = false;
    bool HasSRGBExtension = false;
    bool HasPackedDepthStencilExtension = false;
    bool HasMinMaxBlendExtension = false;
    bool HasFramebufferFetchExtension = false;
    bool FSEActive = false;

    // Render targets: a colour texture and its framebuffer each (none / 0
    // while absent).
    GLTexture* PreFSETexture = nullptr;
    uint32_t PreFSEFrameBuffer = 0;
    GLTexture* PostFSETexture = nullptr;
    uint32_t PostFSEFrameBuffer = 0;
    GLTexture* OutlineTexture = nullptr;
    uint32_t OutlineFrameBuffer = 0;
    GLTexture* GlowTextures[3] = {};
    uint32_t GlowFrameBuffers[3] = {};
    GLTexture* BlurTextures[2] = {};
    uint32_t BlurFrameBuffers[2] = {};
    GLTexture* FakeShadowsTexture = nullptr;
    uint32_t FakeShadowsFrameBuffer = 0;
    // The scene target's depth renderbuffer (depth and stencil with the packed
    // format) and the separate stencil renderbuffer otherwise.
    uint32_t DepthRenderBuffer = 0;
    uint32_t StencilRenderBuffer = 0;

protected:
    // The view and the targets a frame clears before it fills them and
    // reads within itself; not the blur targets, whose image the UI shows in
    // later frames, nor the fake shadows.
    bool IsFrameOwnFramebuffer(uint32_t name) override;
    // Attaches the shared depth (and stencil) buffer to the bound framebuffer,
    // allocating it at the given size the first time.
    void AttachDepthBuffer(uint32_t width, uint32_t height, uint32_t numSamples);
    // A colour target texture: a spare of that format and size, else a new one.
    GLTexture* TakeTargetTexture(uint32_t format, bool sRGB, uint32_t width, uint32_t height);
    // Deletes the spares nothing took.
    void DropSpareTargets();
    // Discards the named attachments of the bound framebuffer (with the
    // discard extension only).
    void DiscardBuffers(bool color, bool depth, bool stencil);
    // Clears the named buffers of the bound framebuffer with all writes on.
    void ClearBuffers(const float clearColor[4], bool color, bool depth, bool stencil);

private:
    struct SpareTarget
    {
        GLTexture* Texture;
        uint32_t Width;
        uint32_t Height;
    };
    std::vector<SpareTarget> SpareTargets;
    // The depth (and stencil) renderbuffers' size while they exist, and the
    // spares of the last release with theirs.
    uint32_t DepthWidth = 0, DepthHeight = 0;
    uint32_t SpareDepthRenderBuffer = 0, SpareStencilRenderBuffer = 0, SpareDepthWidth = 0, SpareDepthHeight = 0;

    void BindBufferForMapping(uint32_t target, uint32_t name);
    void* MapBuffer(uint32_t target, uint32_t name, uint32_t bufferSize, uint32_t offset, uint32_t size, uint32_t flags);
    void UnmapBuffer(uint32_t target, uint32_t name, uint32_t mapSize, uint32_t mapFlags);
};

// A small one-dimensional noise for the game's rendering hook: values in
// (-1, 1], smoothed between integers, and summed over octaves.
struct IntegerNoiseGenerator
{
    // One draw of the engine's multiply-with-carry generator; the noise does
    // not read it.
    IntegerNoiseGenerator();

    uint32_t Seed = 0;
    float Frequency = 1.0f;
    float Amplitude = 1.0f;
    float Persistence = 0.5f;
    uint32_t OctaveCount = 8;
    float Scale = 0.03125f;
};

extern IntegerNoiseGenerator gIntegerNoise;

// The hashed value of an integer, in (-1, 1].
float IntegerNoise1(const IntegerNoiseGenerator& noise, int32_t x);
// The values at the two integers around x, each smoothed with its
// neighbours, blended linearly.
float IntegerNoise2(const IntegerNoiseGenerator& noise, float x);
// The fractal sum of IntegerNoise2 over the generator's octaves, from its
// frequency and amplitude, the frequency doubling and the amplitude scaled by
// the persistence per octave.
float IntegerNoise3(const IntegerNoiseGenerator& noise, float x);
