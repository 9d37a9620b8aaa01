// The game-thread half of the walk-map visualiser: posting its operations.
#include "Engine/Behaviour/WalkMapVisualizer.h"

#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"

WalkMapVisualizer gWalkMapVisualizer;

void WalkMapVisualizer::Post(uint32_t operation, float* points, uint32_t count)
{
    // Without a render thread there is nothing to draw on and no buffer held.
    if (!gBrenilRenderer.IsThreadInterfaceInitialized())
    {
        // Post takes ownership of the points, so they are freed here when no task will carry them
        // to Execute.
        MemoryFree(points);
        return;
    }
    // The 20 bytes are two 8-byte pointers and a 4-byte count; ExecuteTask must read them in this
    // same order.
    gBrenilRenderer.BeginCall(&WalkMapVisualizer::ExecuteTask, operation, 20)
        .PutPointer(this)
        .PutPointer(points)
        .Put(count);
}

void WalkMapVisualizer::Draw() { Post(OPERATION_DRAW, nullptr, 0); }

void WalkMapVisualizer::SetPath(uint32_t count, const Vector* points)
{
    float* block = nullptr;
    if (count && points)
    {
        // Three packed floats a point, matching the 12-byte stride of the render thread's vertex
        // declaration.
        block = static_cast<float*>(CountedMalloc(size_t(count) * 12));
        for (uint32_t i = 0; i < count; ++i)
        {
            block[i * 3 + 0] = points[i].x;
            block[i * 3 + 1] = points[i].y;
            block[i * 3 + 2] = points[i].z;
        }
    }
    Post(OPERATION_PATH, block, block ? count : 0);
}

void WalkMapVisualizer::Close()
{
    if (!gBrenilRenderer.IsThreadInterfaceInitialized())
        return;
    // Samples without points make the render thread release everything it holds, path included.
    Post(OPERATION_SAMPLES, nullptr, 0);
    gBrenilRenderer.FlushTasks(true);
}
