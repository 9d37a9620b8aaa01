// The shader manager shared by the game thread and the resource loader
// thread: while the game thread asks for many variants (filling a family's
// name cache under the manager's lock), the loader decodes the names of the
// ones queued before and compiles them through the render thread. Runs under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Support/TestFiles.h"

// The test lays out a small project in a temporary directory, mounts it, and starts the renderer
// over a null device, then the resource manager, then the shader manager. It requests its shader
// variants in one loop and looks at the state of the resources only after the loader has been
// flushed. Shutdown runs in the reverse order of startup. The device factory and project flags are
// process-wide, so they are put back for whichever test runs next.
TEST(ShaderManagerThreadTest, VariantsRequestedWhileTheLoaderCompilesOthers)
{
    const std::string root = TestSupport::MakeTempDir("brenil_shader_threads_");
    ASSERT_FALSE(root.empty());
    for (const char* sub : {"/Common", "/Common/Shaders", "/locals", "/textures"})
        ASSERT_EQ(mkdir((root + sub).c_str(), 0777), 0);
    // The definition file has to be on disk before the shader manager's Init below, and a failing
    // script ends the test here rather than as an obscure load error later.
    const std::string command = std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/shader_defbin_writer.py' '" +
                                root + "/Common/Shaders/Shaders.DefBin' families";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(root + "/locals/test.vsh") << "void main() {}\n";
    std::ofstream(root + "/locals/test.fsh") << "void main() {}\n";

    // Mounts left behind by an earlier test could otherwise answer for the same names.
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountDirectory("Common", (root + "/Common").c_str()));
    ASSERT_TRUE(FileSystem::MountDirectory("locals", (root + "/locals").c_str()));
    ASSERT_TRUE(FileSystem::MountDirectory("textures", (root + "/textures").c_str()));
    const bool outlines = gProjectConfig.Outlines;
    const bool fakeShadows = gProjectConfig.FakeShadows;
    gProjectConfig.Outlines = false;
    gProjectConfig.FakeShadows = false;
    BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new RenderingDeviceNull(); });
    gBrenilRenderer.SetInitialScreenSize(64, 64, 12, 0);
    ASSERT_TRUE(gBrenilRenderer.Init(0, false, false));
    gResourceManager.Init(true);

    testing::internal::CaptureStderr();
    ASSERT_TRUE(gShaderManager.Init(true));

    // All 64 combinations of the test family's first six options, each
    // spelled twice (two cache entries, one pair of resources).
    const char* const options[6] = {"A", "B", "C", "D", "E", "F"};
    std::vector<ResourceShader*> held;
    for (int round = 0; round < 2; ++round)
        for (int mask = 0; mask < 64; ++mask)
        {
            std::string text;
            // Mask 5 has bits 0 and 2 set, so round 0 builds " A C" and round 1 builds ",A,C".
            for (int i = 0; i < 6; ++i)
                if (mask & (1 << i))
                    text += std::string(round ? "," : " ") + options[i];
            ResourceShader* vertex = nullptr;
            ResourceShader* pixel = nullptr;
            ASSERT_TRUE(gShaderManager.LoadShader("Test", text.c_str(), &vertex, &pixel, true, false, 0));
            // The two rounds lead to the same resources, so a pointer can occur in the list more
            // than once. Each entry stands for one reference and is released once below.
            held.push_back(vertex);
            held.push_back(pixel);
        }
    // Requests may still be queued or compiling here, so the states are not read before the flush.
    gResourceManager.Flush();
    testing::internal::GetCapturedStderr();

    for (ResourceShader* resource : held)
    {
        ASSERT_EQ(resource->GetState(), static_cast<uint32_t>(RESOURCESTATE_LOADED)) << resource->GetName();
        ShaderObject* object = resource->GetType() == ResourceShader::SHADERTYPE_VERTEX ? resource->GetVertexShader()
                                                                                         : resource->GetPixelShader();
        EXPECT_NE(object, nullptr) << resource->GetName();
        // The references are given back while the managers that serve these resources are still
        // running.
        resource->Release();
    }

    testing::internal::CaptureStderr();
    gShaderManager.Close();
    gResourceManager.Close();
    gBrenilRenderer.Close();
    testing::internal::GetCapturedStderr();
    BrenilRenderer::SetDeviceFactory(nullptr);
    gProjectConfig.Outlines = outlines;
    gProjectConfig.FakeShadows = fakeShadows;
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(root);
}
