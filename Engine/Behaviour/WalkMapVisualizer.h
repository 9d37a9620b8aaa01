// WalkMapVisualizer: the debug display of the last path the walk map's
// pathfinder gave, as points drawn over the scene. The game thread only posts
// operations (renderer call tasks, in order); the render thread owns the
// vertex buffers, the vertex declaration and the pipeline state.
#pragma once

#include <cstdint>

#include "Core/Vector.h"

class BrenilRenderer;
class RenderTaskStream;
class DeviceVertexBuffer;
class DeviceVertexDeclaration;
class DevicePipelineState;
class RenderingDeviceBase;

class WalkMapVisualizer
{
public:
    enum : uint32_t
    {
        OPERATION_SAMPLES = 0,  // replace the sample points; release the path
        OPERATION_PATH = 1,     // replace the path points
        OPERATION_DRAW = 2,
    };

    WalkMapVisualizer() = default;
    // Reports "!_SampleVertexBuffer && !_PathVertexBuffer" when Close did not
    // release the buffers first.
    ~WalkMapVisualizer();
    WalkMapVisualizer(const WalkMapVisualizer&) = delete;
    WalkMapVisualizer& operator=(const WalkMapVisualizer&) = delete;

    // Game thread. Draws the points this frame (when there are any).
    void Draw();
    // Game thread. Copies x, y, z of each point for the render thread; a count
    // of 0 clears the path.
    void SetPath(uint32_t count, const Vector* points);
    // Game thread. Releases both buffers and waits until the render thread
    // has done it; nothing without a running renderer.
    void Close();

    // Render thread: one operation with its points (owned by the call, freed
    // here) on `device`.
    void Execute(RenderingDeviceBase* device, uint32_t operation, float* points, uint32_t count);
    bool HasBuffers() const { return _SampleVertexBuffer || _PathVertexBuffer; }

private:
    void Post(uint32_t operation, float* points, uint32_t count);
    static void ExecuteTask(BrenilRenderer* renderer, uint32_t operation, RenderTaskStream& stream);
    void ReplaceBuffer(RenderingDeviceBase* device, DeviceVertexBuffer*& buffer, uint32_t& held, const float* points,
                       uint32_t count);
    void ReleaseAll();
    void DrawPoints(RenderingDeviceBase* device, DeviceVertexBuffer* buffer, uint32_t count, float size,
                    const float color[4]);

    DeviceVertexBuffer* _SampleVertexBuffer = nullptr;
    DeviceVertexBuffer* _PathVertexBuffer = nullptr;
    uint32_t SampleCount = 0;
    uint32_t PathCount = 0;
    DeviceVertexDeclaration* Declaration = nullptr;
    DevicePipelineState* PipelineState = nullptr;
};

extern WalkMapVisualizer gWalkMapVisualizer;
