/*
 * Gathers instances into one fixed array of records and packs them, sorted, into one of three
 * instance buffers used in turn. AddInstance appends, Render sorts and copies when a locked buffer
 * is at hand, and Reset empties the array. Render leaves the count as it is, so Reset must run
 * before the next BeginFrame, which asserts an empty array and a clear error flag.
 */
#include "Engine/Graphics/InstancingManager.h"

#include <algorithm>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"

InstancingManager::InstancingManager(BrenilRenderer* renderer) : Renderer(renderer)
{
    Instances = new MeshInstanceRecord[MaxInstanceCount];
    std::memset(static_cast<void*>(Instances), 0, sizeof(MeshInstanceRecord) * MaxInstanceCount);
}

void InstancingManager::ReleaseBuffers()
{
    for (DeviceVertexBuffer*& buffer : InstanceBuffers)
        BrenilRenderer::SafeRelease(buffer);
    delete[] Instances;
    // With the pointer null, AddInstance drops whatever comes later, and the destructor's own call
    // here deletes nothing a second time.
    Instances = nullptr;
    MeshInstanceCount = 0;
}

void InstancingManager::BeginFrame()
{
    // The index starts at 0, so successive frames use buffers 1, 2, 0, 1.
    CurrentBuffer = (CurrentBuffer + 1) % INSTANCE_BUFFER_COUNT;
    BR_ASSERT(MeshInstanceCount==0 && !ErrorFlag);
}

void InstancingManager::AddInstance(uint64_t key, const Matrix& world, const Vector& colour, uint16_t value,
                                    uint8_t flags)
{
    // The last record that fits has index 4095. A freed array takes the same path, and the flag
    // holds back further messages until Reset.
    if (!Instances || MeshInstanceCount >= MaxInstanceCount)
    {
        if (!ErrorFlag)
        {
            ErrorFlag = true;
            GameConsole::PrintError(5,
                                    "InstancingManager::MaxInstanceCount=%u and that seems to be to low to handle "
                                    "what you're throwing at it. Kick the nearest programmer if you need a solution",
                                    MaxInstanceCount);
        }
        return;
    }
    MeshInstanceRecord& record = Instances[MeshInstanceCount++];
    world.Store3x4Transposed(record.Transform);
    record.Colour[0] = colour.x;
    record.Colour[1] = colour.y;
    record.Colour[2] = colour.z;
    record.Colour[3] = colour.w;
    record.Key = key;
    record.Value = value;
    record.Group = 0;
    record.Flags = flags;
}

void InstancingManager::Render()
{
    gProfiler.StartTimer(PROFILE_INSTANCING, PROFILERTHREAD_RENDER);
    // The renderer's instance-buffer operations are not supported on this
    // platform: no buffer exists, so nothing is locked, sorted or drawn.
    DeviceVertexBuffer* buffer = InstanceBuffers[CurrentBuffer];
    if (buffer && LockedData && Instances)
    {
        // Records with equal group, key, value and flags end up side by side. Transform and colour
        // take no part, so such records may come in any order among themselves.
        std::sort(Instances, Instances + MeshInstanceCount, [](const MeshInstanceRecord& a, const MeshInstanceRecord& b) {
            if (a.Group != b.Group)
                return a.Group < b.Group;
            if (a.Key != b.Key)
                return a.Key < b.Key;
            if (a.Value != b.Value)
                return a.Value < b.Value;
            return a.Flags < b.Flags;
        });
        uint8_t* out = static_cast<uint8_t*>(LockedData);
        // Only transform (48 bytes) and colour (16 bytes) are copied, so record 3 starts at byte
        // 192; the sort fields stay behind.
        for (uint32_t i = 0; i < MeshInstanceCount; ++i)
            std::memcpy(out + i * 64u, &Instances[i], 64);
        ++RenderedBatches;
    }
    LockedData = nullptr;
    gProfiler.StopTimer(PROFILE_INSTANCING, PROFILERTHREAD_RENDER);
}

void InstancingManager::Reset()
{
    MeshInstanceCount = 0;
    ErrorFlag = false;
}
