// The OpenGL ES 2.0 layer of the OpenGL device: the extension probe, the
// settings it keeps, and mapped buffer ranges. The platform layer below
// supplies the context and the view's framebuffer.
#pragma once

#include <cstdint>

#include "Engine/RenderingDeviceOpenGLBase.h"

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

private:
    void* MapBuffer(uint32_t target, uint32_t name, uint32_t bufferSize, uint32_t offset, uint32_t size, uint32_t flags);
    void UnmapBuffer(uint32_t target, uint32_t name, uint32_t mapSize, uint32_t mapFlags);
};
