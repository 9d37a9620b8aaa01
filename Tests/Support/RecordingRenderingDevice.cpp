/*
 * Turns device calls into text lines in a RecordingLog that the test owns. Several overrides first
 * forward to RenderingDeviceNull, so that its own handling still takes place, and then call
 * Record; others only record. Uniform uploads are also stored as byte copies, and settings and
 * render target calls are counted. With a null log nothing is recorded, but the forwarding still
 * happens. Tests search the lines by prefix, so the wording and argument order of each format
 * string are part of what they rely on.
 */
#include "Support/RecordingRenderingDevice.h"

#include <cstdarg>
#include <cstdio>

// Empties only the two lists. LastSettings, the three counters and Deleted keep their values, so a
// test that clears midway must compare counters against an earlier reading.
void RecordingLog::Clear()
{
    Calls.clear();
    Uniforms.clear();
}

// Matches plain text, not whole words: "BeginPass 1" also finds "BeginPass 10 ...", unless the
// prefix ends with a space. An empty prefix returns every call, in recorded order.
std::vector<std::string> RecordingLog::Matching(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& call : Calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            out.push_back(call);
    return out;
}

// Searches from the newest upload backwards. The pointer refers into Uniforms, so a later upload
// or Clear can invalidate it; copy what must last longer.
const RecordedUniforms* RecordingLog::LastUniforms(bool pixel, uint32_t frequency) const
{
    for (auto it = Uniforms.rbegin(); it != Uniforms.rend(); ++it)
        if (it->Pixel == pixel && it->Frequency == frequency)
            return &*it;
    return nullptr;
}

RecordingRenderingDevice::~RecordingRenderingDevice()
{
    // The log is written to here, so it must still exist when the device is destroyed.
    if (Log)
        Log->Deleted = true;
}

void RecordingRenderingDevice::Record(const char* format, ...)
{
    if (!Log)
        return;
    // A line holds at most 255 characters plus the terminator; vsnprintf cuts off anything longer.
    // The text is copied into the log, so the local buffer can be reused by the next call.
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    Log->Calls.push_back(line);
}

bool RecordingRenderingDevice::Init()
{
    // The attempt is logged even when the test has chosen InitResult false to play a failing
    // device.
    Record("Init");
    return InitResult;
}

void RecordingRenderingDevice::SetDeviceSettings(const DeviceSettings& settings)
{
    RenderingDeviceNull::SetDeviceSettings(settings);
    if (Log)
    {
        Log->LastSettings = settings;
        ++Log->SettingsCount;
    }
    Record("SetDeviceSettings");
}

void RecordingRenderingDevice::ResetDevice(uint32_t deviceParameter) { Record("ResetDevice %u", deviceParameter); }

void RecordingRenderingDevice::SetDisplayMode(uint32_t flag, uint32_t width, uint32_t height, uint32_t extra)
{
    Record("SetDisplayMode %u %u %u %u", flag, width, height, extra);
}

void RecordingRenderingDevice::CreateRenderTargets()
{
    RenderingDeviceNull::CreateRenderTargets();
    if (Log)
        ++Log->CreatedTargets;
    Record("CreateRenderTargets");
}

void RecordingRenderingDevice::ReleaseRenderTargets()
{
    RenderingDeviceNull::ReleaseRenderTargets();
    if (Log)
        ++Log->ReleasedTargets;
    Record("ReleaseRenderTargets");
}

void RecordingRenderingDevice::BeginFrame(DeviceRenderTarget* target)
{
    RenderingDeviceNull::BeginFrame(target);
    Record("BeginFrame");
}

void RecordingRenderingDevice::EndFrame() { Record("EndFrame"); }

void RecordingRenderingDevice::BeginPass(uint32_t pass, const float clearColor[4], uint32_t index)
{
    // %g drops trailing zeros: pass 2 cleared to (0, 0, 0.5, 1) with index 0 reads "BeginPass 2 0
    // 0 0.5 1 0".
    Record("BeginPass %u %g %g %g %g %u", pass, clearColor[0], clearColor[1], clearColor[2], clearColor[3], index);
}

void RecordingRenderingDevice::EndPass(uint32_t pass) { Record("EndPass %u", pass); }

bool RecordingRenderingDevice::Present(uint32_t argument)
{
    Record("Present %u", argument);
    return true;
}

void RecordingRenderingDevice::SetPipelineState(DevicePipelineState* state)
{
    if (state)
        Record("SetPipelineState blend=%u", state->BlendMode);
    else
        Record("SetPipelineState none");
}

void RecordingRenderingDevice::SetCullMode(uint32_t cullMode) { Record("SetCullMode %u", cullMode); }

void RecordingRenderingDevice::DrawIndexedPrimitive(uint32_t primitiveType, uint32_t vertexCount, uint32_t startIndex,
                                                    uint32_t primitiveCount)
{
    RenderingDeviceNull::DrawIndexedPrimitive(primitiveType, vertexCount, startIndex, primitiveCount);
    Record("DrawIndexedPrimitive %u %u %u %u", primitiveType, vertexCount, startIndex, primitiveCount);
}

void RecordingRenderingDevice::DrawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount)
{
    RenderingDeviceNull::DrawPrimitive(primitiveType, startVertex, primitiveCount);
    Record("DrawPrimitive %u %u %u", primitiveType, startVertex, primitiveCount);
}

void RecordingRenderingDevice::SetVertexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0,
                                                DeviceVertexBuffer* stream1, uint32_t offset0, uint32_t offset1)
{
    // Buffers appear by their Size, and a missing one as 0, so the line holds no addresses that
    // change from run to run.
    Record("SetVertexBuffers %u %u %u %u", stream0 ? stream0->Size : 0u, stream1 ? stream1->Size : 0u, offset0,
           offset1);
    (void)declaration;
}

void RecordingRenderingDevice::SetUserVerticesAndIndices(DeviceVertexDeclaration* declaration, const void* vertices,
                                                         const uint16_t* indices)
{
    // Reads the vertices as five floats each, whatever stride the declaration gives: vertex 0 is
    // v[0] to v[4], and vertex 2 starts at 2 * 5 = 10. The caller must therefore pass at least 15
    // floats and six indices.
    const float* v = static_cast<const float*>(vertices);
    Record("SetUserVerticesAndIndices stride=%u v0=%g,%g,%g,%g,%g v2=%g,%g,%g,%g,%g i=%u,%u,%u,%u,%u,%u",
           declaration ? declaration->Desc.Strides[0] : 0u, v[0], v[1], v[2], v[3], v[4], v[10], v[11], v[12], v[13],
           v[14], indices[0], indices[1], indices[2], indices[3], indices[4], indices[5]);
}

void RecordingRenderingDevice::SetVertexAndIndexBuffers(DeviceVertexDeclaration* declaration, DeviceVertexBuffer* stream0,
                                                        DeviceVertexBuffer* stream1, DeviceIndexBuffer* indices)
{
    (void)stream1;
    Record("SetVertexAndIndexBuffers stride=%u vb=%u ib=%u", declaration ? declaration->Desc.Strides[0] : 0u,
           stream0 ? stream0->Size : 0u, indices ? indices->Size : 0u);
}

void RecordingRenderingDevice::SetVertexShaderUniforms(uint32_t frequency, void* data, uint32_t size,
                                                       const AutoUniform* autoUniforms, const Matrix* objectMatrix)
{
    // The base call comes first because it receives the block as writable memory; the copy below
    // then includes the automatic values filled in. Copying before it would record the block
    // without them.
    RenderingDeviceNull::SetVertexShaderUniforms(frequency, data, size, autoUniforms, objectMatrix);
    if (Log)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied because the caller's block may change after the call. Without an
        // object matrix, Matrix::ONE is stored, so the record does not tell the two cases apart.
        Log->Uniforms.push_back(RecordedUniforms{false, frequency, std::vector<uint8_t>(bytes, bytes + size),
                                                 objectMatrix ? *objectMatrix : Matrix::ONE});
    }
    Record("SetVertexShaderUniforms %u %u", frequency, size);
}

void RecordingRenderingDevice::SetPixelShaderUniforms(uint32_t frequency, void* data, uint32_t size,
                                                      const AutoUniform* autoUniforms, const Matrix* objectMatrix)
{
    // Same order as for the vertex stage; the record differs only in its Pixel flag, by which
    // LastUniforms separates the stages.
    RenderingDeviceNull::SetPixelShaderUniforms(frequency, data, size, autoUniforms, objectMatrix);
    if (Log)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        Log->Uniforms.push_back(RecordedUniforms{true, frequency, std::vector<uint8_t>(bytes, bytes + size),
                                                 objectMatrix ? *objectMatrix : Matrix::ONE});
    }
    Record("SetPixelShaderUniforms %u %u", frequency, size);
}

void RecordingRenderingDevice::SetTexture(uint32_t stage, DeviceTexture* texture, uint32_t samplerFlags)
{
    RenderingDeviceNull::SetTexture(stage, texture, samplerFlags);
    Record("SetTexture %u %s %u", stage, texture ? "set" : "none", samplerFlags);
}

void RecordingRenderingDevice::ApplyDepthStencilState()
{
    // Takes no arguments, so the line is built from the state the base class currently holds. When
    // there is none, no line is written at all.
    const DeviceDepthStencilState* state = GetCurrentDepthStencilState();
    if (state)
        Record("ApplyDepthStencilState %u %u", state->Desc.DepthFunc, state->Desc.DepthWrite);
}

void RecordingRenderingDevice::SetPolygonOffset(bool enable, float factor, float units)
{
    // The flag is logged as 1 or 0: enabling with factor 1 and units 0.5 gives "SetPolygonOffset 1
    // 1 0.5".
    Record("SetPolygonOffset %d %g %g", enable ? 1 : 0, factor, units);
}

void RecordingRenderingDevice::SetDepthMask(bool enable) { Record("SetDepthMask %d", enable ? 1 : 0); }

void RecordingRenderingDevice::Finish() { Record("Finish"); }

void RecordingRenderingDevice::SetPointSize(float size) { Record("SetPointSize %g", size); }
