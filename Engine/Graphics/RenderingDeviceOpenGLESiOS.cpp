/*
 * Connects the OpenGL ES device to the platform view: each override adds the view's share of the
 * work around the base device's. Init puts the context in place before any GL call is made,
 * BeginPass and EndPass bracket a pass in a debug group, and Present ends the frame. The view also
 * binds framebuffers by itself, so the binding remembered in Context is marked unknown wherever
 * that may have happened.
 */
#include "Engine/Graphics/RenderingDeviceOpenGLESiOS.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Graphics/OpenGLCalls.h"
#include "iPhone/EAGLView.h"

#define _countof(array) (sizeof(array) / sizeof((array)[0]))

const char* const RenderingDeviceOpenGLESiOS::PassNames[30] = {
    "Forward scene geometry", "Entities to outline buffer", "Postprocess quad", "Postprocess extra pass",
    "Glow detection",         "Glow horizontal blur",       "Glow vertical blut", "Fake shadows",
    "Outline reconstruction", "Outline dilate",             "Simplified editor pass", "G-buffer",
    "Light buffer",           "Shadow map",                 "SSAO prepare",   "SSAO blur 1",
    "SSAO blur 2",            "Ambient cube",               "", "", "", "", "", "", "", "", "", "", "", "",
};

RenderingDeviceOpenGLESiOS::~RenderingDeviceOpenGLESiOS()
{
    // Deleting GL objects takes a current context, so the context is let go last.
    EAGLView::destroyFramebuffer();
    EAGLView::ClearCurrentContext();
}

bool RenderingDeviceOpenGLESiOS::Init()
{
    if (!EAGLView::MakeMainContextCurrent())
        return false;
    // Entry points are looked up with the context already current, and before the framebuffer and
    // the base initialisation that follow.
    GL::LoadExtensionFunctions(&EAGLView::GetProcAddress);
    uint32_t width = 0, height = 0;
    EAGLView::GetDrawableSize(width, height);
    if (width && height)
        EAGLView::createFramebuffer();
    return RenderingDeviceOpenGLES::Init();
}

void RenderingDeviceOpenGLESiOS::SetDisplayMode(uint32_t flag, uint32_t width, uint32_t height, uint32_t extra)
{
    (void)flag, (void)width, (void)height, (void)extra;
    uint32_t drawableWidth = 0, drawableHeight = 0;
    EAGLView::GetDrawableSize(drawableWidth, drawableHeight);
    if (EAGLView::HasWindowSurface() || !drawableWidth || !drawableHeight)
        return;
    EAGLView::createFramebuffer();
    // The view made its framebuffer outside the device's own bookkeeping, so the remembered
    // binding no longer counts.
    Context.FrameBuffer = UNKNOWN_STATE;
}

uint32_t RenderingDeviceOpenGLESiOS::GetDefaultFramebuffer() { return EAGLView::GetFramebuffer(); }

bool RenderingDeviceOpenGLESiOS::IsFrameSeen() { return EAGLView::IsFrameSeen(); }

void RenderingDeviceOpenGLESiOS::BeginPass(uint32_t pass, const float clearColor[4], uint32_t index)
{
    // EndPass makes the same range test, so a pass that pushes no marker pops none either.
    if (BR_CHECK(pass<_countof(PassNames)))
        GL::PushGroupMarkerEXT(0, PassNames[pass]);
    RenderingDeviceOpenGLES::BeginPass(pass, clearColor, index);
}

void RenderingDeviceOpenGLESiOS::EndPass(uint32_t pass)
{
    // The base part ends first, so its commands still fall inside the pass's group.
    RenderingDeviceOpenGLES::EndPass(pass);
    if (BR_CHECK(pass<_countof(PassNames)))
        GL::PopGroupMarkerEXT();
}

bool RenderingDeviceOpenGLESiOS::Present(uint32_t argument)
{
    (void)argument;
    // The view is bound for the hand-over whatever was bound around the device.
    Context.FrameBuffer = UNKNOWN_STATE;
    BindFrameBufferName(GetDefaultFramebuffer());
    // Colour stays out of this discard because it is about to be presented; the second discard,
    // after presentation, includes it.
    DiscardBuffers(false, true, true);
    GL::BindRenderbuffer(GL_RENDERBUFFER, EAGLView::GetColorRenderbuffer());
    if (!EAGLView::PresentRenderbuffer())
        GameConsole::PrintError(5, "Cannot present render buffer");
    // The view's hooks may bind framebuffers of their own: the view's is
    // bound again (not asked for, which would stall a threaded driver), and
    // its attachments are the ones discarded.
    Context.FrameBuffer = UNKNOWN_STATE;
    BindFrameBufferName(GetDefaultFramebuffer());
    DiscardBuffers(true, true, true);
    return true;
}
