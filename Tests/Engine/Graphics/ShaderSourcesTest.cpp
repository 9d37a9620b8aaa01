// The project's shader data: the manifest builds into a definition file the
// engine reads, every standard shader finds its sources, and every variant of
// every family, as the engine assembles it (defines, expanded includes, the
// device's prelude), compiles as GLSL ES 1.00 under glslangValidator.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Support/TestFiles.h"

namespace
{
// The same directory is given to the definition compiler and mounted as "locals", so the tool and
// the engine read the same source files.
const std::string SOURCES = std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/Shaders/Sources";

// Standard output and errors together.
std::string RunCapturing(const std::string& command, int& status)
{
    // The redirection is part of the command, so warnings printed on the error stream reach the
    // caller's checks too.
    return TestSupport::RunCommand(command + " 2>&1", &status);
}

// Each test gets a freshly built definition file in its own temporary directory, with the renderer
// and resource manager running over a null device. The shader manager is left to the test, which
// captures the log of its Init. The saved project flags live in the fixture so that TearDown can
// restore them.
class ShaderSourcesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("brenil_glsl_");
        ASSERT_FALSE(Root.empty());
        ASSERT_EQ(mkdir((Root + "/glsl").c_str(), 0777), 0);
        ASSERT_EQ(mkdir((Root + "/textures").c_str(), 0777), 0);

        int status = 0;
        const std::string command = std::string("python3 '") + BRENIL_SOURCE_DIR +
                                    "/Tools/ShaderDefCompiler/shaderdefc.py' '" + BRENIL_SOURCE_DIR +
                                    "/SampleData/common/Shaders/Shaders.json' -o '" + Root +
                                    "/Common/Shaders/Shaders.DefBin' --sources '" + SOURCES + "'";
        const std::string output = RunCapturing(command, status);
        ASSERT_EQ(status, 0) << output;
        // A warning is recorded as a failure but does not stop the setup, whereas a non-zero
        // status does.
        EXPECT_EQ(output, "") << output;  // no warnings either

        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("Common", (Root + "/Common").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("textures", (Root + "/textures").c_str()));
        // The sources are mounted in place from the source tree, not copied, so removing Root at
        // the end does not touch them.
        ASSERT_TRUE(FileSystem::MountDirectory("locals", SOURCES.c_str()));
        SavedOutlines = gProjectConfig.Outlines;
        SavedFakeShadows = gProjectConfig.FakeShadows;
        // The flags are set before any test calls the shader manager's Init, and their old values
        // are kept just above.
        gProjectConfig.Outlines = true;
        gProjectConfig.FakeShadows = true;
        BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new RenderingDeviceNull(); });
        gBrenilRenderer.SetInitialScreenSize(64, 64, 12, 0);
        ASSERT_TRUE(gBrenilRenderer.Init(0, false, false));
        gResourceManager.Init(true);
    }

    void TearDown() override
    {
        // A test can end before or during its own Init, so the manager is closed only if it came
        // up.
        if (gShaderManager.IsInitialized())
            gShaderManager.Close();
        gResourceManager.Close();
        gBrenilRenderer.Close();
        BrenilRenderer::SetDeviceFactory(nullptr);
        gProjectConfig.Outlines = SavedOutlines;
        gProjectConfig.FakeShadows = SavedFakeShadows;
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    std::string Root;
    bool SavedOutlines = false;
    bool SavedFakeShadows = false;
};
}  // namespace

TEST_F(ShaderSourcesTest, TheManifestBuildsDefinitionsThatLoadEveryStandardShader)
{
    testing::internal::CaptureStderr();
    const bool ok = gShaderManager.Init(true);
    // The log is taken right after Init, before any assertion can leave the test with the capture
    // still active.
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << log;
    // A true result from Init is not taken as enough: the log is also searched for the messages of
    // shaders, sources and includes that could not be found.
    EXPECT_EQ(log.find("Cannot load shader"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to load shader source"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to include"), std::string::npos) << log;
    EXPECT_EQ(log.find("not sorted"), std::string::npos) << log;
    // The count is exact, so adding a family to the manifest or removing one means changing it
    // here.
    EXPECT_EQ(gShaderManager.GetFamilyCount(), 21);
    for (uint32_t index = 0; index < STANDARDSHADER_COUNT; ++index)
    {
        // Both ends of the range are skipped, which relies on the editor shaders staying
        // contiguous in the enumeration.
        if (index >= STANDARDSHADER_LIGHTMAP_VIEW && index <= STANDARDSHADER_LIGHTMAP_VIEW_TERRAIN_SKINNING)
            continue;  // editor shaders: not in binary-data mode
        const ShaderDefinition& definition = gShaderManager.StandardShaderDefinitions[index];
        EXPECT_TRUE(definition.VertexShader && definition.PixelShader) << index;
    }
}

TEST_F(ShaderSourcesTest, EveryVariantCompilesAsGLSLES100)
{
    int status = 0;
    const std::string version = RunCapturing("glslangValidator --version", status);
    // A missing validator fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    ASSERT_EQ(status, 0) << "glslangValidator is missing (scripts/install-deps.sh installs glslang-tools): " << version;

    testing::internal::CaptureStderr();
    const bool ok = gShaderManager.Init(true);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok);

    // Every combination of every family's options, both stages, exactly as
    // the resource loads it, behind the prelude the GL ES device puts first.
    // A GLES 2 compiler reads a source without "#version" as version 100;
    // the validator is told so explicitly.
    std::vector<std::string> files;
    for (int f = 0; f < gShaderManager.GetFamilyCount(); ++f)
    {
        // The lock is taken anew for each family and held through all its variants, since the
        // family's option list and name cache are used throughout the loop body.
        ScopedCriticalSection lock(gShaderManager.GetLock());
        ShaderFamily* family = gShaderManager.GetFamily(f);
        const int optionCount = family->OptionsByName.Size();
        // The number of variants doubles with each option. Eight options already give 256
        // variants, which is 512 files for one family.
        ASSERT_LE(optionCount, 8) << family->Name.GetTextSafe();
        // With three options the masks run from 0 to 7, where 0 is the variant without options and
        // 5 joins the first and third names with a space.
        for (int mask = 0; mask < (1 << optionCount); ++mask)
        {
            std::string options;
            for (int i = 0; i < optionCount; ++i)
                if (mask & (1 << i))
                    options += std::string(options.empty() ? "" : " ") + family->OptionsByName[i].Name.GetTextSafe();
            const char* names[2] = {nullptr, nullptr};
            family->GetCompiledShaderNames(options.c_str(), &names[0], &names[1]);
            for (int stage = 0; stage < 2; ++stage)
            {
                SCOPED_TRACE(names[stage]);
                ResourceShader resource(names[stage]);
                char* text = nullptr;
                uint32_t length = 0;
                ASSERT_TRUE(ResourceShader::LoadSource(&resource, text, length, nullptr));
                // The mask keeps the variants of a family apart, and the extension tells the
                // validator which stage to compile.
                const std::string file = Root + "/glsl/" + family->Name.GetTextSafe() + "_" + std::to_string(mask) +
                                         (stage == 0 ? ".vert" : ".frag");
                std::ofstream out(file, std::ios::binary);
                // GLSL accepts "#version" only ahead of everything but comments and white space,
                // so it is written before the device's define and the source.
                out << "#version 100\n"
                    << (stage == 0 ? "#define MOBILE_VERTEX_SHADER \n" : "#define MOBILE_PIXEL_SHADER \n");
                out.write(text, length);
                // LoadSource hands the buffer to the caller, so it is freed once its bytes have
                // been written.
                MemoryFree(text);
                files.push_back(file);
            }
        }
    }
    // This guards against a run that passes because the loops found next to nothing to compile.
    ASSERT_GE(files.size(), 2u * 13u);

    std::string command = "glslangValidator";
    for (const std::string& file : files)
        command += " '" + file + "'";
    const std::string output = RunCapturing(command, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
}
