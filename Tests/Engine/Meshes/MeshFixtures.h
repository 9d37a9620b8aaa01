// Mesh data fixtures written once per test binary by the independent writer
// (Tests/scripts/mesh_data_writer.py) and mounted as "fixture" (and their
// animation files as "Animations").
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/TestFiles.h"

namespace MeshFixtures
{
// The python that has numpy: the system's when present, else the one on the path.
inline std::string Python()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

inline std::string RunWriter(const std::string& arguments, int* status = nullptr)
{
    return TestSupport::RunCommand(Python() + " \"" + std::string(BRENIL_TEST_SCRIPTS_DIR) +
                                       "/mesh_data_writer.py\" " + arguments,
                                   status);
}

// The writer's skinning matrices of its two-bone hierarchy at progress 0.5
// of its "turn" animation, root scale 2: bone n as "skinning.n" (and its
// other reference values under their keys).
inline const std::map<std::string, std::vector<double>>& SamplingReference()
{
    static std::map<std::string, std::vector<double>> values;
    if (values.empty())
    {
        std::istringstream lines(RunWriter("sampling-reference"));
        std::string line;
        while (std::getline(lines, line))
        {
            std::istringstream words(line);
            std::string key;
            words >> key;
            double v;
            while (words >> v)
                values[key].push_back(v);
        }
    }
    return values;
}

// The folder of fixture files, written on first use.
inline const std::string& Directory()
{
    static std::string dir;
    if (dir.empty())
    {
        dir = TestSupport::MakeProcessTempDir("brenil_mesh_");
        int status = -1;
        RunWriter("fixtures \"" + dir + "\"", &status);
        EXPECT_EQ(status, 0);
    }
    return dir;
}

// Mounts the fixtures for one test and unmounts everything after it.
class MountedFixtures : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("fixture", Directory().c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("Animations", (Directory() + "/Animations").c_str()));
    }
    void TearDown() override { FileSystem::UnmountAll(); }
};

#ifdef BRENIL_SAMPLE_DATA_DIR
// The compiled sample data's templates and animations mounted, with the
// resource and template managers running over them; false (with a test
// failure) when a folder cannot be mounted.
inline bool OpenSampleTemplates()
{
    FileSystem::UnmountAll();
    const std::string data = std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/";
    if (!FileSystem::MountDirectory("templates", (data + "templates").c_str()) ||
        !FileSystem::MountDirectory("animations", (data + "animations").c_str()))
    {
        ADD_FAILURE() << "cannot mount the sample templates and animations";
        return false;
    }
    testing::internal::CaptureStderr();
    gResourceManager.Init(true);
    gTemplateManager.Init(true);
    testing::internal::GetCapturedStderr();
    return true;
}

inline void CloseSampleTemplates()
{
    testing::internal::CaptureStderr();
    gTemplateManager.Close();
    gResourceManager.Close();
    testing::internal::GetCapturedStderr();
    FileSystem::UnmountAll();
}

// A mesh template by name; what loading it printed goes to `log`.
inline MeshTemplate* LoadSampleMesh(const char* path, std::string& log)
{
    testing::internal::CaptureStderr();
    EntityTemplate* t = gTemplateManager.FindTemplateByName(path, true);
    GameConsole::Flush();
    log = testing::internal::GetCapturedStderr();
    return t && t->IsMeshTemplate() ? static_cast<MeshTemplate*>(t) : nullptr;
}

// The same for one test.
class SampleTemplates : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(OpenSampleTemplates()); }
    void TearDown() override { CloseSampleTemplates(); }
    MeshTemplate* Load(const char* path, std::string& log) { return LoadSampleMesh(path, log); }
};
#endif

// Opens a fixture file and reads it through a template reader with its whole size as budget.
struct FixtureReader
{
    explicit FixtureReader(const std::string& name)
        : File(("fixture/" + name).c_str(), nullptr, nullptr, 0), Reader(File, File.GetSize())
    {
    }
    FileReader File;
    TemplateBinaryReader Reader;
};
}  // namespace MeshFixtures
