// Looks a pipeline state up in the device's cache (made on first use) on the
// render thread, for code that builds states on other threads (effect
// elements). Cheap: twenty run in one step of the creation queue.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Graphics/RenderingDeviceBase.h"

class PipelineStateCreationJob : public BrenilRendererStreamingInterface
{
public:
    // The declaration's description is read on the render thread; the caller
    // keeps the declaration alive until the job has run.
    PipelineStateCreationJob(const char* uniformStructureName, const PipelineStateDesc& desc,
                             DeviceVertexDeclaration* declaration);
    ~PipelineStateCreationJob() override;

    uint32_t GetCost() override { return 50; }
    bool Execute() override;

    NameString UniformStructureName;
    PipelineStateDesc Desc;
    DeviceVertexDeclaration* Declaration;
    DevicePipelineState* PipelineState = nullptr;  // one reference for the submitter
};
