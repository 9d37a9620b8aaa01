/*
 * Carries a pipeline state request to the render thread, where Execute asks the device and keeps
 * the result for the submitter.
 */
#include "Engine/Graphics/PipelineStateCreationJob.h"

#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"

PipelineStateCreationJob::PipelineStateCreationJob(const char* uniformStructureName, const PipelineStateDesc& desc,
                                                   DeviceVertexDeclaration* declaration)
    : BrenilRendererStreamingInterface(false, true, false),
      UniformStructureName(uniformStructureName),
      Desc(desc),
      Declaration(declaration)
{
}

// The queue may still hold this object, so destruction waits for it to finish.
PipelineStateCreationJob::~PipelineStateCreationJob() { Wait(); }

bool PipelineStateCreationJob::Execute()
{
    RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
    if (device && BR_CHECK(Declaration))
        PipelineState = device->GetPipelineState(Desc, Declaration->Desc, UniformStructureName);
    // Without a device or declaration PipelineState stays null.
    return true;
}
