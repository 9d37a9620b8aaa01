// InstancingManager: collects the mesh instances of one rendering pass so
// that a mesh drawn many times could go out as one instanced draw per batch.
// The renderer owns one manager; gathered rendering and the shadow passes
// open and close a frame around their draws. This platform has no instance
// buffers, so Render draws nothing, while the collection rules still hold.
// Render thread only.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/Vector.h"

class BrenilRenderer;
class DeviceVertexBuffer;

// One collected instance; the first 64 bytes are what an instance buffer
// receives.
struct MeshInstanceRecord
{
    float Transform[12];  // the world matrix's first three columns as rows
    float Colour[4];
    uint64_t Key;         // the mesh data the batch shares
    uint16_t Value;
    uint8_t Group;        // always 0
    uint8_t Flags;
};

class InstancingManager
{
public:
    static const uint32_t MaxInstanceCount = 4096;
    static const uint32_t INSTANCE_BUFFER_COUNT = 3;

    // The records are allocated here, so that the first AddInstance has room.
    explicit InstancingManager(BrenilRenderer* renderer);
    ~InstancingManager() { ReleaseBuffers(); }
    InstancingManager(const InstancingManager&) = delete;
    InstancingManager& operator=(const InstancingManager&) = delete;

    // Releases the instance buffers and frees the records.
    void ReleaseBuffers();
    // Moves on to the next of the three instance buffers.
    void BeginFrame();
    // Drops the instance (one error per frame) once 4096 are collected.
    void AddInstance(uint64_t key, const Matrix& world, const Vector& colour, uint16_t value, uint8_t flags);
    // Sorts the records into the current instance buffer and draws them; with
    // no buffer (this platform) nothing is sorted or drawn.
    void Render();
    void Reset();
    void EndFrame() {}

    uint32_t GetCurrentBuffer() const { return CurrentBuffer; }
    uint32_t GetInstanceCount() const { return MeshInstanceCount; }
    bool HasError() const { return ErrorFlag; }
    const MeshInstanceRecord* GetInstances() const { return Instances; }
    uint32_t GetRenderedBatchCount() const { return RenderedBatches; }
    BrenilRenderer* GetRenderer() const { return Renderer; }

private:
    BrenilRenderer* Renderer;
    DeviceVertexBuffer* InstanceBuffers[INSTANCE_BUFFER_COUNT] = {};
    uint32_t CurrentBuffer = 0;
    void* LockedData = nullptr;
    MeshInstanceRecord* Instances = nullptr;
    uint32_t MeshInstanceCount = 0;
    bool ErrorFlag = false;
    uint32_t RenderedBatches = 0;
};
