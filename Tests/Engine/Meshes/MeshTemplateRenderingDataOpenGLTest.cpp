// Mesh rendering data over the OpenGL ES device with the project's shaders:
// device objects from the creation jobs, pipeline states made on the render
// thread, and deletion there.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderFamily.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

namespace
{
bool HasOption(ResourceShader* shader, const char* option)
{
    if (!shader || !shader->GetName())
        return false;
    DynArray<ShaderOptionName> names;
    if (!gShaderManager.ResolveShaderFile(shader->GetName(), names, false))
        return false;
    for (const ShaderOptionName& name : names)
        if (std::string(name.Text) == option)
            return true;
    return false;
}

int LiveRenderingData()
{
    ScopedCriticalSection lock(gMeshTemplateRenderingDataList.Lock);
    int count = 0;
    for (MeshTemplateRenderingData* d = gMeshTemplateRenderingDataList.First; d; d = d->ListNext)
        ++count;
    return count;
}
}  // namespace

TEST(MeshTemplateRenderingDataOpenGLTest, LevelZeroGetsItsDeviceObjectsAndPipelineStates)
{
    glframe::FrameRig rig;
    if (!rig.Start(BRENIL_SOURCE_DIR, 64, 64, 1.0f))
    {
        rig.Stop();
        // Only a host without OpenGL ES skips; any other failure of the rig
        // is one of the code under test.
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << rig.Error;
        FAIL() << rig.Error;
    }
    ASSERT_TRUE(FileSystem::MountDirectory("fixture", MeshFixtures::Directory().c_str()));
    const int before = LiveRenderingData();
    {
        MeshTemplate t;
        gltest::CapturedLog log;
        {
            MeshFixtures::FixtureReader f("mesh_skinned.bin");
            ASSERT_TRUE(t.ReadBinaryData(f.Reader, 61));
        }
        // The set-up job runs before a job queued after it.
        gltest::OnRenderThread([] {});
        const std::string text = log.Take();
        EXPECT_NE(text.find("Setup mesh template rendering data for "), std::string::npos) << text;

        MeshTemplateRenderingData* d = t.GetRenderingData(0);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->ControlledByBRThread);
        ASSERT_NE(d->VertexDeclaration, nullptr);
        ASSERT_NE(d->InstancingVertexDeclaration, nullptr);
        EXPECT_EQ(d->InstancingVertexDeclaration->Desc.Strides[1], 52u);
        EXPECT_EQ(d->VertexDeclaration->Desc.Strides[0], 20u);
        EXPECT_NE(d->PrimaryVertexBuffer, nullptr);
        EXPECT_NE(d->PrimaryIndexBuffer, nullptr);
        EXPECT_NE(d->EdgeIndexBuffer, nullptr);
        // Editor states outside the standalone build.
        EXPECT_NE(d->WireframePipelineState[0], nullptr);
        EXPECT_NE(d->OutlinePipelineState[1][0], nullptr);

        const MeshTemplateDrawCallDefinition& call = d->ShaderPresetDefinitions[0].DrawCallDefinitions[0];
        EXPECT_NE(call.StandardPipelineState[0][1], nullptr);
        EXPECT_NE(call.StandardPipelineState[1][1], nullptr);  // skinned variant
        EXPECT_EQ(call.StandardPipelineState[0][0], nullptr);
        EXPECT_NE(call.ShadowPipelineState[0], nullptr);
        EXPECT_NE(call.ShadowPipelineState[1], nullptr);
        // The softness option changes only the pixel shader.
        EXPECT_TRUE(HasOption(call.PixelShaderResource, "OSTRAK_SOFTNESS_DEPTH_IN_ALPHA"));
        EXPECT_TRUE(HasOption(call.SkinnedVertexShaderResource, "SKINNING"));
        EXPECT_TRUE(HasOption(call.PixelShaderResource, "LIGHTMAP"));
        EXPECT_EQ(LiveRenderingData(), before + 1);
    }
    // The template hands its data to the render thread, which deletes it.
    EXPECT_TRUE(TestSupport::Eventually([&] { return LiveRenderingData() == before; }));
    rig.Stop();
}
