// Pipeline states made on the render thread for other threads: the device's
// cache answers, with the uniform group named by the job.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Graphics/PipelineStateCreationJob.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

using gltest::OnRenderThread;

namespace
{
// Adds nothing to its base; it only gives the tests below a suite of their own on top of the
// renderer fixture.
class PipelineStateCreationJobTest : public gltest::OpenGLRendererTest
{
};
}  // namespace

TEST_F(PipelineStateCreationJobTest, JobsShareTheCachedState)
{
    DeviceShader* vertex = nullptr;
    DeviceShader* pixel = nullptr;
    DeviceVertexDeclaration* declaration = nullptr;
    // The lambda fills the three locals by reference and the next lines use them at once, so the
    // call must have finished on the render thread before it returns here.
    OnRenderThread([&] {
        RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
        vertex = device->CreateVertexShader("job.vsh", gltest::kQuadVertexShader, uint32_t(std::strlen(gltest::kQuadVertexShader)));
        pixel = device->CreatePixelShader("job.psh", gltest::kTexturePixelShader,
                                          uint32_t(std::strlen(gltest::kTexturePixelShader)));
        declaration = device->GetVertexDeclaration(gltest::QuadDeclaration());
    });
    gltest::TestShaderObject vertexObject(vertex);
    gltest::TestShaderObject pixelObject(pixel);
    PipelineStateDesc desc;
    desc.VertexShader = &vertexObject;
    desc.PixelShader = &pixelObject;
    desc.BlendMode = BLEND_ALPHA;

    // Both jobs get the same description and the same declaration, so nothing but the cache can
    // make their results one pointer.
    PipelineStateCreationJob first("Font", desc, declaration);
    PipelineStateCreationJob second("Font", desc, declaration);
    EXPECT_EQ(first.GetCost(), 50u);
    first.Submit(true);
    second.Submit(true);
    ASSERT_NE(first.PipelineState, nullptr);
    EXPECT_EQ(first.PipelineState, second.PipelineState);
    // One reference for each job. The clean-up below has to give back both, which is why it
    // releases the same pointer twice.
    EXPECT_EQ(first.PipelineState->ReferenceCount, 2);
    EXPECT_EQ(first.PipelineState->BlendMode, uint32_t(BLEND_ALPHA));
    EXPECT_EQ(first.PipelineState->Declaration, declaration);
    const GLPipelineState* own = static_cast<const GLPipelineState*>(first.PipelineState);
    EXPECT_TRUE(own->Program->Linked);

    DevicePipelineState* state = first.PipelineState;
    // The order counts: the state's two references and the declaration go first, then the device
    // drops what is no longer used, and only then are the shaders released that the state was made
    // from.
    OnRenderThread([&] {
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

TEST_F(PipelineStateCreationJobTest, ShaderObjectsCompileThroughTheirJobsIntoLinkedStates)
{
    // Copies the text with its terminator into a block from CountedMalloc, because Create takes
    // the block over; a string literal could not be handed in.
    auto code = [](const char* text) {
        const size_t length = std::strlen(text);
        char* block = static_cast<char*>(CountedMalloc(length + 1));
        std::memcpy(block, text, length + 1);
        return block;
    };
    VertexShaderObject* vertex = new VertexShaderObject(nullptr);
    PixelShaderObject* pixel = new PixelShaderObject(nullptr);
    char* vertexCode = code(gltest::kQuadVertexShader);
    char* pixelCode = code(gltest::kTexturePixelShader);
    // Create takes the pointer by reference and sets it to null, as the check below shows, so the
    // length is measured on the constant and not on the block.
    vertex->Create(vertexCode, uint32_t(std::strlen(gltest::kQuadVertexShader)));
    pixel->Create(pixelCode, uint32_t(std::strlen(gltest::kTexturePixelShader)));
    EXPECT_EQ(vertexCode, nullptr) << "the job took the block";
    ASSERT_NE(vertex->GetShader(), nullptr);
    ASSERT_NE(pixel->GetShader(), nullptr);
    EXPECT_EQ(vertex->KeptCode, nullptr) << "this device does not keep sources";

    // A broken source compiles into an object all the same, with its log.
    PixelShaderObject* broken = new PixelShaderObject(nullptr);
    // The length passed below, 33, counts the 32 characters up to the closing brace and the
    // newline, without the terminator.
    char* brokenCode = code("void main() { gl_FragColor = ; }\n");
    // Has to exist before Create runs, or the compiler's message would be written before anything
    // collects it.
    gltest::CapturedLog log;
    broken->Create(brokenCode, 33);
    const std::string text = log.Take();
    EXPECT_NE(text.find("compilation error!"), std::string::npos) << text;
    EXPECT_NE(broken->GetShader(), nullptr);

    DeviceVertexDeclaration* declaration = nullptr;
    OnRenderThread([&] { declaration = gBrenilRenderer.GetDevice()->GetVertexDeclaration(gltest::QuadDeclaration()); });
    PipelineStateDesc desc;
    desc.VertexShader = vertex;
    desc.PixelShader = pixel;
    PipelineStateCreationJob job("Font", desc, declaration);
    job.Submit(true);
    ASSERT_NE(job.PipelineState, nullptr);
    EXPECT_TRUE(static_cast<const GLPipelineState*>(job.PipelineState)->Program->Linked);

    DevicePipelineState* state = job.PipelineState;
    // Only one job ran here, so one release of the state balances it, against two in the test
    // above.
    OnRenderThread([&] {
        state->Release();
        declaration->Release();
        gBrenilRenderer.GetDevice()->ReleaseUnusedResources();
    });
    for (ShaderObject* shader : {static_cast<ShaderObject*>(vertex), static_cast<ShaderObject*>(pixel),
                                 static_cast<ShaderObject*>(broken)})
    {
        // The objects came from new and are not deleted here: each is handed to the render thread
        // first, and its deletion is scheduled after that.
        shader->HandOverToRenderThread();
        shader->ScheduleDeletion(false, true);
    }
}
