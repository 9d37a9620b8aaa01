// Pipeline states made on the render thread for other threads: the device's
// cache answers, with the uniform group named by the job.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/PipelineStateCreationJob.h"
#include "OpenGLTestSupport.h"

using gltest::OnRenderThread;

namespace
{
class PipelineStateCreationJobTest : public gltest::OpenGLRendererTest
{
};
}  // namespace

// Both jobs carry the same description and declaration, so the device's cache has to give them one
// shared object rather than build two.
TEST_F(PipelineStateCreationJobTest, JobsShareTheCachedState)
{
    DeviceShader* vertex = nullptr;
    DeviceShader* pixel = nullptr;
    DeviceVertexDeclaration* declaration = nullptr;
    OnRenderThread([&] {
        RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
        vertex = device->CreateVertexShader("job.vsh", gltest::kQuadVertexShader, uint32_t(std::strlen(gltest::kQuadVertexShader)));
        pixel = device->CreatePixelShader("job.psh", gltest::kTexturePixelShader,
                                          uint32_t(std::strlen(gltest::kTexturePixelShader)));
        declaration = device->GetVertexDeclaration(gltest::QuadDeclaration());
    });
    // The description takes shader objects, not device shaders, so each device shader is wrapped.
    // The wrappers live on this stack frame and must outlast the two Submit calls that use desc.
    gltest::TestShaderObject vertexObject(vertex);
    gltest::TestShaderObject pixelObject(pixel);
    PipelineStateDesc desc;
    desc.VertexShader = &vertexObject;
    desc.PixelShader = &pixelObject;
    desc.BlendMode = BLEND_ALPHA;

    PipelineStateCreationJob first("Font", desc, declaration);
    PipelineStateCreationJob second("Font", desc, declaration);
    EXPECT_EQ(first.GetCost(), 50u);
    // The results are read directly after these calls, so with true Submit may not return before
    // PipelineState is filled in.
    first.Submit(true);
    second.Submit(true);
    ASSERT_NE(first.PipelineState, nullptr);
    EXPECT_EQ(first.PipelineState, second.PipelineState);
    // One reference for each job, although there is one object.
    EXPECT_EQ(first.PipelineState->ReferenceCount, 2);
    EXPECT_EQ(first.PipelineState->BlendMode, uint32_t(BLEND_ALPHA));
    EXPECT_EQ(first.PipelineState->Declaration, declaration);
    const GLPipelineState* own = static_cast<const GLPipelineState*>(first.PipelineState);
    EXPECT_TRUE(own->Program->Linked);

    DevicePipelineState* state = first.PipelineState;
    OnRenderThread([&] {
        // These two calls pay back the two references counted above, 2 down to 0.
        // ReleaseUnusedResources comes next, while the shaders the state was made from still
        // exist, and the shaders go last.
        state->Release();
        state->Release();
        declaration->Release();
        gBrenilRenderer.GetDevice()->ReleaseUnusedResources();
        vertex->Release();
        pixel->Release();
    });
    // The device shaders went on the render thread.
    vertexObject.Forget();
    pixelObject.Forget();
}
