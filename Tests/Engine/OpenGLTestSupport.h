// Shared pieces of the OpenGL device tests: a device on the test's own thread
// with the shared context current there, shader objects around compiled
// device shaders, a full-screen quad and read-back of framebuffers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/OpenGLCalls.h"
#include "Engine/RenderingDeviceOpenGLESiOS.h"
#include "Engine/ShaderObject.h"
#include "Engine/ShaderUniformRegister.h"
#include "Standin/EGLContext_Standin.h"

namespace gltest
{
// A shader object that owns a device shader compiled on this thread.
class TestShaderObject : public ShaderObject
{
public:
    explicit TestShaderObject(DeviceShader* shader) : ShaderObject(nullptr) { Shader = shader; }
    ~TestShaderObject() override
    {
        if (Shader)
            Shader->Release();
        Shader = nullptr;
    }
    void Create(char*& code, uint32_t codeSize) override { (void)code, (void)codeSize; }
};

// Position (three floats) and UV0 (two floats), 20 bytes a vertex: the layout
// of the device's full-screen quad.
inline VertexDeclarationDesc QuadDeclaration()
{
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    desc.VertexElements[1] = VertexElement{0, 12, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 0};
    desc.Strides[0] = 20;
    return desc;
}

const char kQuadVertexShader[] =
    "attribute vec3 Position;\n"
    "attribute vec2 UV0;\n"
    "varying vec2 uv;\n"
    "void main()\n"
    "{\n"
    "    uv = UV0;\n"
    "    gl_Position = vec4(Position, 1.0);\n"
    "}\n";

const char kTexturePixelShader[] =
    "precision highp float;\n"
    "uniform sampler2D Texture0;\n"
    "varying vec2 uv;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(Texture0, uv);\n"
    "}\n";

// The uniform group the tests' pipeline states name.
const char kTestGroup[] = "GLTest";

// A device of the platform layer on the test's thread. The uniform register
// holds the engine's table plus the test group; render targets have the
// sizes given to UseSizes.
class OpenGLDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        gShaderUniformRegister.Build();
        gShaderUniformRegister.OpenBlock("GLTestVertexPerObject");
        Device = new RenderingDeviceOpenGLESiOS();
        ASSERT_TRUE(Device->Init());
        UseSizes(64, 64);
        Device->CreateRenderTargets();
        GL::ResetCallCounts();
    }

    void TearDown() override
    {
        if (!Device)
            return;
        for (TestShaderObject* shader : Shaders)
            delete shader;
        Shaders.clear();
        Device->ReleaseRenderTargets();
        Device->Close();
        delete Device;
        Device = nullptr;
        gShaderUniformRegister.Clear();
    }

    // Every render-target kind gets this size.
    void UseSizes(uint32_t width, uint32_t height)
    {
        DeviceSettings settings;
        settings.ScreenWidth = settings.SceneWidth = settings.EffectWidth = settings.AuxiliaryWidth = width;
        settings.ScreenHeight = settings.SceneHeight = settings.EffectHeight = settings.AuxiliaryHeight = height;
        settings.ViewportWidth = width;
        settings.ViewportHeight = height;
        Device->SetDeviceSettings(settings);
    }

    TestShaderObject* VertexShader(const char* source, const char* name = "test.vsh")
    {
        Shaders.push_back(new TestShaderObject(Device->CreateVertexShader(name, source, uint32_t(std::strlen(source)))));
        return Shaders.back();
    }
    TestShaderObject* PixelShader(const char* source, const char* name = "test.psh")
    {
        Shaders.push_back(new TestShaderObject(Device->CreatePixelShader(name, source, uint32_t(std::strlen(source)))));
        return Shaders.back();
    }

    // A pipeline state of the quad declaration; the caller releases it.
    DevicePipelineState* PipelineState(TestShaderObject* vertexShader, TestShaderObject* pixelShader,
                                       uint32_t blendMode = BLEND_NONE, const char* group = kTestGroup)
    {
        PipelineStateDesc desc;
        desc.VertexShader = vertexShader;
        desc.PixelShader = pixelShader;
        desc.BlendMode = blendMode;
        return Device->GetPipelineState(desc, QuadDeclaration(), NameString(group));
    }

    // Draws the full-screen quad with the state into a new kind-0 target of
    // the current sizes and reads it back (RGBA, bottom row first).
    std::vector<uint8_t> DrawQuad(DevicePipelineState* state, uint32_t width, uint32_t height)
    {
        UseSizes(width, height);
        GLRenderTarget* target = static_cast<GLRenderTarget*>(Device->CreateRenderTarget(21, false, RENDERTARGET_SCENE));
        GL::BindFramebuffer(GL_FRAMEBUFFER, target->GetFrameBuffer());
        Device->SetViewport(0, 0, width, height, 0.0f, 1.0f);
        Device->SetPipelineState(state);
        DeviceVertexDeclaration* declaration = Device->GetVertexDeclaration(QuadDeclaration());
        Device->SetVertexBuffers(declaration, Device->GetFullRangeQuadVertexBuffer(), nullptr, 0, 0);
        Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
        std::vector<uint8_t> pixels = ReadPixels(target->GetFrameBuffer(), width, height);
        declaration->Release();
        target->Release();
        return pixels;
    }

    static std::vector<uint8_t> ReadPixels(uint32_t frameBuffer, uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 0xCD);
        GL::BindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        GL::PixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::ReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    RenderingDeviceOpenGLESiOS* Device = nullptr;
    std::vector<TestShaderObject*> Shaders;
};

// Console lines written while a scope runs (errors and assertions included).
class CapturedLog
{
public:
    CapturedLog() { testing::internal::CaptureStderr(); }
    std::string Take()
    {
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }
};
}  // namespace gltest
