// The view's face to the OpenGL ES device on this host: the offscreen view
// over EGL.
#include "iPhone/EAGLView.h"

#include "Standin/EAGLView_Standin.h"
#include "Standin/EGLContext_Standin.h"

// Forwards the view's calls and keeps no state of its own: context and window surface questions go
// to EGLContextStandin, while the drawable, framebuffer, presents and format flags go to
// EAGLViewStandin. A context must be current before a framebuffer is created.
bool EAGLView::MakeMainContextCurrent() { return EGLContextStandin::SetCurrentContext(); }

void EAGLView::ClearCurrentContext() { EGLContextStandin::ClearCurrentContext(); }

void* EAGLView::GetProcAddress(const char* name) { return EGLContextStandin::GetProcAddress(name); }

bool EAGLView::HasWindowSurface() { return EGLContextStandin::HasWindowSurface(); }

void EAGLView::GetDrawableSize(uint32_t& width, uint32_t& height) { EAGLViewStandin::GetDrawableSize(width, height); }

bool EAGLView::createFramebuffer() { return EAGLViewStandin::CreateFramebuffer(); }

void EAGLView::destroyFramebuffer() { EAGLViewStandin::DestroyFramebuffer(); }

uint32_t EAGLView::GetFramebuffer() { return EAGLViewStandin::GetFramebuffer(); }

uint32_t EAGLView::GetColorRenderbuffer() { return EAGLViewStandin::GetColorRenderbuffer(); }

bool EAGLView::PresentRenderbuffer() { return EAGLViewStandin::PresentRenderbuffer(); }

// Ask before drawing: the answer is remembered, and the next present captures, records and counts
// the frame as drawn only if it was true.
bool EAGLView::IsFrameSeen() { return EAGLViewStandin::IsFrameSeen(); }

// An existing offscreen framebuffer keeps its format until createFramebuffer is called again.
void EAGLView::SetStencilFlag(bool set) { EAGLViewStandin::SetStencilEnabled(set); }

bool EAGLView::GetStencilFlag() { return EAGLViewStandin::IsStencilEnabled(); }

void EAGLView::SetSRGBDrawableFlag(bool set) { EAGLViewStandin::SetSRGBDrawable(set); }

bool EAGLView::GetSRGBDrawableFlag() { return EAGLViewStandin::IsSRGBDrawable(); }
