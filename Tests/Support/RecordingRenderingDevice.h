// A null device that writes down what the renderer asks of it, one text line
// per call, and keeps the uniform blocks it was handed. Its answers to the
// device queries are chosen by the test. The log outlives the device, which
// the render thread deletes at shutdown; read it after a waiting flush.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Graphics/RenderingDeviceNull.h"

struct RecordedUniforms
{
    bool Pixel = false;
    uint32_t Frequency = 0;
    std::vector<uint8_t> Data;  // as the device received it, automatic values filled
    Matrix ObjectMatrix;
};

struct RecordingLog
{
    std::vector<std::string> Calls;
    std::vector<RecordedUniforms> Uniforms;
    DeviceSettings LastSettings;
    int SettingsCount = 0;
    int CreatedTargets = 0;
    int ReleasedTargets = 0;
    bool Deleted = false;

    void Clear();
    // Calls whose text starts with `prefix`.
    std::vector<std::string> Matching(const std::string& prefix) const;
    int Count(const std::string& prefix) const { return static_cast<int>(Matching(prefix).size()); }
    // The last uniform upload of that stage and frequency, or null.
    const RecordedUniforms* LastUniforms(bool pixel, uint32_t frequency) const;
};

class RecordingRenderingDevice : public RenderingDeviceNull
{
public:
    explicit RecordingRenderingDevice(RecordingLog* log) : Log(log) {}
    ~RecordingRenderingDevice() override;

    // Answers chosen by the test.
    bool InitResult = true;
    bool Mobile = false;
    bool SRGB = true;
    bool SymmetricClipDepth = false;
    bool UnitDepthScale = true;
    const char* ModelName = nullptr;
    const char* RendererName = nullptr;

    bool Init() override;
    void SetDeviceSettings(const DeviceSettings& settings) override;
    void ResetDevice(uint32_t deviceParameter) override;
    void SetDisplayMode(uint32_t flag, uint32_t width, uint32_t height, uint32_t extra) override;
    bool IsMobileDevice() override { return Mobile; }
    bool HasUnitDepthScale() override { return UnitDepthScale; }
    const char* GetDeviceModelName() override { return ModelName; }
    const char* GetRendererName() override { return RendererName; }
    bool SupportsSRGB() override { return SRGB; }
    bool UsesSymmetricClipDepth() override { return SymmetricClipDepth; }
    void CreateRenderTargets() override;
    void ReleaseRenderTargets() override;
    void BeginFrame(DeviceRenderTarget* target) override;
    void EndFrame() override;
    void BeginPass(uint32_t pass, const float clearColor[4], uint32_t index) override;
    void EndPass(uint32_t pass) override;
    bool Present(uint32_t argument) override;
    void SetPipelineState(DevicePipelineState* state) override;
    void SetCullMode(uint32_t cullMode) override;
    void DrawIndexedPrimitive(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex,
                              uint32_t primitiveCount) override;
    void DrawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount) override;
    void SetVertexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0, DeviceVertexBuffer* stream1,
                          uint32_t offset0, uint32_t offset1) override;
    void SetUserVerticesAndIndices(DeviceVertexDeclaration* declaration, const void* vertices,
                                   const uint16_t* indices) override;
    void SetVertexAndIndexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0,
                                  DeviceVertexBuffer* stream1, DeviceIndexBuffer* indices) override;
    void SetVertexShaderUniforms(uint32_t frequency, void* data, uint32_t size, const AutoUniform* autoUniforms,
                                 const Matrix* objectMatrix) override;
    void SetPixelShaderUniforms(uint32_t frequency, void* data, uint32_t size, const AutoUniform* autoUniforms,
                                const Matrix* objectMatrix) override;
    void SetTexture(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags) override;
    void ApplyDepthStencilState() override;
    void SetPolygonOffset(bool enable, float factor, float units) override;
    void SetDepthMask(bool enable) override;
    void Finish() override;
    void SetPointSize(float size) override;

    // The shape a buffer was created for is told by its size; the tests find
    // buffers by pointer through the renderer.
    RecordingLog* Log;

private:
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
};
