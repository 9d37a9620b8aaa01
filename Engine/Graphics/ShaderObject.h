// ShaderObject: the renderer's side of a shader resource. It is created by the
// resource's load, handed over to the render thread and owns the compiled
// device shader, which exists only on the render thread.
#pragma once

#include <cstdint>

#include "Engine/Renderer/BrenilRendererObject.h"

class DeviceShader;
class ResourceShader;

class ShaderObject : public BrenilRendererObject
{
public:
    explicit ShaderObject(ResourceShader* owner) : Owner(owner) {}
    // Reports "!Shader": the device shader is released before deletion.
    ~ShaderObject() override;

    // Render thread: releases the device shader, then deletes the object.
    void DeleteRendererObject() override;

    virtual bool IsVertexShader() const { return false; }
    virtual bool IsPixelShader() const { return false; }
    // Compiles `code` (codeSize bytes and a NUL, a CountedMalloc block) into a
    // new device shader on the render thread and waits for it; a previous
    // device shader is released there. Takes the block: `code` is cleared.
    virtual void Create(char*& code, uint32_t codeSize) = 0;

    // The compiled device shader, or null (no device, or not created yet).
    DeviceShader* GetShader() const { return Shader; }
    ResourceShader* GetOwner() const { return Owner; }

protected:
    // The shared body of Create; `keepCode` receives the block when the device
    // keeps the source it was given and the caller wants it.
    void CreateOnRenderThread(char*& code, uint32_t codeSize, bool vertex, char** keepCode);

    ResourceShader* Owner;
    DeviceShader* Shader = nullptr;
};

class VertexShaderObject : public ShaderObject
{
public:
    explicit VertexShaderObject(ResourceShader* owner) : ShaderObject(owner) {}
    // Frees KeptCode.
    ~VertexShaderObject() override;

    bool IsVertexShader() const override { return true; }
    void Create(char*& code, uint32_t codeSize) override;

    // The source text, kept when the device keeps shader sources.
    char* KeptCode = nullptr;
    uint32_t KeptCodeSize = 0;
};

class PixelShaderObject : public ShaderObject
{
public:
    explicit PixelShaderObject(ResourceShader* owner) : ShaderObject(owner) {}

    bool IsPixelShader() const override { return true; }
    void Create(char*& code, uint32_t codeSize) override;
};
