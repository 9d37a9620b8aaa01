// The platform layer of the OpenGL ES device: it makes the platform's shared
// context current on the render thread and names the view's framebuffer.
// Here the context is the EGL stand-in, which has no view: the default
// framebuffer is 0 and draws go to framebuffers the renderer creates.
#pragma once

#include <cstdint>

#include "Engine/RenderingDeviceOpenGLES.h"

class RenderingDeviceOpenGLESiOS : public RenderingDeviceOpenGLES
{
public:
    RenderingDeviceOpenGLESiOS() = default;
    // Lets the calling thread's hold on the context go.
    ~RenderingDeviceOpenGLESiOS() override;

    // Makes the shared context current on the calling thread, looks up the
    // extension entry points, then initialises the device. False when there
    // is no context.
    bool Init() override;
    bool UsesMultisampling() override { return false; }
    uint32_t GetDefaultFramebuffer() override { return 0; }
};
