/*
 * Orders start-up so that the context is current before entry points are looked up and the base
 * Init probes extensions.
 */
#include "Engine/RenderingDeviceOpenGLESiOS.h"

#include "Engine/OpenGLCalls.h"
#include "Standin/EGLContext_Standin.h"

RenderingDeviceOpenGLESiOS::~RenderingDeviceOpenGLESiOS() { EGLContextStandin::ClearCurrentContext(); }

bool RenderingDeviceOpenGLESiOS::Init()
{
    if (!EGLContextStandin::SetCurrentContext())
        return false;
    GL::LoadExtensionFunctions(&EGLContextStandin::GetProcAddress);
    return RenderingDeviceOpenGLES::Init();
}
