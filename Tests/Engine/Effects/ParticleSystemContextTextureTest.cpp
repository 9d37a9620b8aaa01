// A particle context's reference to its definition's device texture, with
// the render thread's creation queue held up by a long job (as when a large
// template loads): a context made and released before the queue moves on
// must leave the texture's own references as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Core/FileSystem.h"
#include "Engine/Effects/ParticleSystem.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

using gltest::OnRenderThread;
using gltest::TextureFiles;

namespace
{
// Keeps the creation queue at its place until opened.
struct HeldJob : BrenilRendererStreamingInterface
{
    HeldJob() : BrenilRendererStreamingInterface(false, false, false) {}
    ~HeldJob() override { Wait(); }
    uint32_t GetCost() override { return 1; }
    bool Execute() override { return Open.load(); }
    std::atomic<bool> Open{false};
};

bool WaitForWrittenTasks()
{
    const uint32_t written = gBrenilRenderer.GetWrittenTaskCounter();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (static_cast<int32_t>(written - gBrenilRenderer.GetExecutedTaskCounter()) > 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ParticleContextTextureTest : public gltest::OpenGLRendererTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TextureFiles::Get().Ok()) << "the texture file writer did not run";
        gltest::OpenGLRendererTest::SetUp();
        if (!Started)
            return;
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("textures", (TextureFiles::Get().Directory() + "/textures").c_str()));
        gResourceManager.Init(true);
        gResourceManager.SetLoadMask(0xFFFFFFFFu);
        ResourceManagerStarted = true;
    }
    void TearDown() override
    {
        if (ResourceManagerStarted)
            gResourceManager.Close();
        ResourceManagerStarted = false;
        FileSystem::UnmountAll();
        gltest::OpenGLRendererTest::TearDown();
    }
    bool ResourceManagerStarted = false;
};
}  // namespace

TEST_F(ParticleContextTextureTest, ContextsMadeAndReleasedWhileTheCreationQueueWaitsKeepTheTexturesReferences)
{
    ParticleSystem d;
    d.TextureFileName.Set("all256");
    d.CreatePipelineState(false);
    ASSERT_NE(d.GetTextureResource(), nullptr);
    DeviceTexture* texture = d.GetTextureResource()->GetTexture();
    ASSERT_NE(texture, nullptr);
    // One reference of the test's own, so that a texture released too often
    // shows as a count rather than as freed memory.
    OnRenderThread([texture] { texture->AddRef(); });
    EXPECT_EQ(texture->GetReferenceCount(), 2);

    HeldJob held;
    held.Submit(false);
    // Released at once, and made and kept: each context's commands run while
    // the job holds the queue.
    ParticleSystemContext::Construct(d, Matrix::ONE, 0, 0)->Release();
    ParticleSystemContext* kept = ParticleSystemContext::Construct(d, Matrix::ONE, 0, 0);
    gBrenilRenderer.FlushTasks(false);
    ASSERT_TRUE(WaitForWrittenTasks());
    EXPECT_FALSE(held.IsDone());
    EXPECT_EQ(texture->GetReferenceCount(), 3) << "the resource's, the test's and the kept context's";

    held.Open = true;
    kept->Release();
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(texture->GetReferenceCount(), 2);
    OnRenderThread([texture] { texture->Release(); });
    d.ReleaseTextures();
}
