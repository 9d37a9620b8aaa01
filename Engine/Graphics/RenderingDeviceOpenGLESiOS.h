// The platform layer of the OpenGL ES device: it makes the platform's shared
// context current on the render thread, draws to the view's framebuffer,
// presents the view's colour renderbuffer and marks each pass as a debug
// group. It reaches the view through the platform layer (iPhone/EAGLView.h;
// on this host the offscreen view over EGL): without a drawable size there is
// no view, the default framebuffer is 0 and draws go to framebuffers the
// renderer creates.
#pragma once

#include <cstdint>

#include "Engine/Graphics/RenderingDeviceOpenGLES.h"

class RenderingDeviceOpenGLESiOS : public RenderingDeviceOpenGLES
{
public:
    // Labels of the group markers, in pass order; passes from 18 on have none.
    static const char* const PassNames[30];

    RenderingDeviceOpenGLESiOS() = default;
    // Drops the view's framebuffer, then lets the calling thread's hold on
    // the context go.
    ~RenderingDeviceOpenGLESiOS() override;

    // Makes the shared context current on the calling thread, looks up the
    // extension entry points, gives the view a new framebuffer when it has a
    // drawable size, then initialises the device. False when there is no
    // context.
    bool Init() override;
    // A new screen layout: an offscreen view's framebuffer is made again at
    // the drawable's size, as a real view's layer gets storage of its new
    // bounds (a larger drawable would otherwise be drawn only in part).
    void SetDisplayMode(uint32_t flag, uint32_t width, uint32_t height, uint32_t extra) override;
    bool UsesMultisampling() override { return false; }
    uint32_t GetDefaultFramebuffer() override;
    // Whether the view shows, captures or records the next frame.
    bool IsFrameSeen() override;
    // Pushes the pass's group marker, then sets the pass up.
    void BeginPass(uint32_t pass, const float clearColor[4], uint32_t index) override;
    void EndPass(uint32_t pass) override;
    // Presents the view's colour renderbuffer between the discards; a refused
    // presentation is logged and still answers true.
    bool Present(uint32_t argument) override;
};
