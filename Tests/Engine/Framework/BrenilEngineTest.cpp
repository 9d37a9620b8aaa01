// The engine object's start-up and shutdown on the project's sample data, in
// directory and packed mode; start-ups that fail at their step; the platform
// settings across two starts.
#include <gtest/gtest.h>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/CoreInit.h"
#include "Core/HDRColor.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/PhysicalFileReader.h"
#include "Core/Timer.h"
#include "Engine/Framework/BaseCamera.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/CameraServices.h"
#include "Engine/Graphics/EngineRendering.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "iPhone/PlatformEnvironment.h"
#include "Support/ExpectedAssertions.h"

using namespace ContainerTestSupport;

namespace
{
// Binary data from directories or from containers, as a test asks.
class TestConfig : public EngineConfig
{
public:
    bool IsStandaloneBuild() override { return Standalone; }
    bool UsesPackedData() override { return Packed; }
    void OnPlatformConfigLoaded() override { ++LoadedHookCalls; }

    void SetRoot(const std::string& root) { RTTIOwnedText::Assign(RepositoryPath, root.c_str()); }

    bool Standalone = true;
    bool Packed = false;
    int LoadedHookCalls = 0;
};

// Counts the project-settings hook and the renderer's hooks. The render-target
// counts are written on the render thread and read after a waiting flush.
class CountingDelegate : public GameDelegate
{
public:
    void OnProjectConfigLoaded() override { ++ProjectConfigLoaded; }
    void OnRenderDeviceChanged() override { ++RenderDeviceChanged; }
    void OnRenderTargetsCreated() override { ++RenderTargetsCreated; }
    void OnRenderTargetsReleased() override { ++RenderTargetsReleased; }
    void OnRenderFrameBegin() override { Passes += "B"; }
    void OnGBufferPass() override { Passes += "G"; }
    void OnLightingPass() override { Passes += "C"; }
    void OnRenderSceneDone() override { Passes += "O"; }
    void OnForwardPass() override { Passes += "F"; }
    void OnRenderFrameEnd() override { Passes += "E"; }
    std::string Passes;
    int ProjectConfigLoaded = 0;
    int RenderDeviceChanged = 0;
    int RenderTargetsCreated = 0;
    int RenderTargetsReleased = 0;
};

// The platform's drawable, as a view would report it.
void PlatformDrawableSize(uint32_t& width, uint32_t& height)
{
    width = 1334;
    height = 750;
}

// A camera that joins the rendering camera list as cameras do.
class ListedCamera : public BaseCamera
{
public:
    explicit ListedCamera(int& destroyed) : Destroyed(destroyed) { CameraServices::Get().RegisterCamera(this); }
    ~ListedCamera() override
    {
        CameraServices::Get().UnregisterCamera(this);
        ++Destroyed;
    }
    void ComputeViewProjection(Matrix& view, Matrix& projection) override
    {
        view = Matrix::ONE;
        projection = Matrix::ONE;
    }
    int& Destroyed;
};

std::vector<uint32_t> gPauses;
void RecordPause(uint32_t milliseconds) { gPauses.push_back(milliseconds); }

// The names of this process's threads (as the host keeps them, at most 15
// characters).
std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    if (DIR* dir = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::string name = ReadFile(std::string("/proc/self/task/") + entry->d_name + "/comm");
            while (!name.empty() && name.back() == '\n')
                name.pop_back();
            names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

const char* const kEngineThreads[] = {"GameConsole", "PhysicalFileRea", "Renderer", "ResourceManager", "SoundEngine"};

std::string JoinedThreadNames()
{
    std::string joined;
    for (const std::string& name : ThreadNames())
        joined += name + ";";
    return joined;
}

// How many of the engine's threads run. A thread started by one of them
// (the sound library's mixer, say) carries its starter's name, so each name
// counts once.
int CountEngineThreads()
{
    const std::vector<std::string> names = ThreadNames();
    int count = 0;
    for (const char* engineThread : kEngineThreads)
        if (std::find(names.begin(), names.end(), engineThread) != names.end())
            ++count;
    return count;
}

// A thread names itself once it runs, and the host reaps a thread a moment
// after it left its loop: wait (bounded) for the count to settle.
bool EngineThreadCountBecomes(int expected)
{
    for (int i = 0; i < 500; ++i)
    {
        if (CountEngineThreads() == expected)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Each line must appear after the one before it.
::testing::AssertionResult LinesInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t position = 0;
    for (const std::string& line : lines)
    {
        const size_t found = log.find(line, position);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << line << "\" missing or out of order in:\n" << log;
        position = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

bool NoEngineThreadRuns()
{
    return !gBrenilRenderer.IsRunning() && !gResourceManager.IsRunning() && !gSoundEngine.IsRunning() &&
           !PhysicalFileReader::Get().IsRunning() && !GameConsole::IsRunning();
}

std::string SampleDir(const char* sub)
{
#ifdef BRENIL_SAMPLE_DATA_DIR
    return std::string(BRENIL_SAMPLE_DATA_DIR) + "/" + sub;
#else
    (void)sub;
    return std::string();
#endif
}

bool Exists(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

class BrenilEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Temp = MakeTempDir();
        ASSERT_FALSE(Temp.empty());
        Documents = Temp + "/documents";
        mkdir(Documents.c_str(), 0777);
        SetDocumentsDirectory(Documents.c_str());
        // The log file and the "locals" mount land in the temporary folder.
        SetBundlePath(Temp.c_str());
        gPauses.clear();
        BrenilEngine::SetFailurePause(RecordPause);
        SavedWorldRange = gProjectConfig.WorldRange;
        SavedWorldCell = gProjectConfig.WorldCell;
        SavedLanguageMask = gProjectConfig.LanguageMask;
        SavedLightingModeSet = SceneLightingModeSet;
        SceneLightingModeSet = 0;
        // An earlier test's threads have stopped, but may not be reaped yet.
        ASSERT_TRUE(EngineThreadCountBecomes(0)) << CountEngineThreads() << " engine threads left running";
    }

    void TearDown() override
    {
        if (gBrenilEngine.GetConfig())
            CloseEngine();
        // Stored directly while the renderer is stopped, so the next start
        // does not hand a delegate that is gone to the render thread.
        gBrenilRenderer.SetGameDelegate(nullptr);
        BrenilEngine::SetFailurePause(nullptr);
        SetDocumentsDirectory("");
        SetBundlePath(nullptr);
        gProjectConfig.WorldRange = SavedWorldRange;
        gProjectConfig.WorldCell = SavedWorldCell;
        gProjectConfig.LanguageMask = SavedLanguageMask;
        gProjectConfig.ResetShaderNames();
        // The renderer sets it for the rest of the run; other tests expect it clear.
        SceneLightingModeSet = SavedLightingModeSet;
        RemoveTree(Temp);
    }

    // A packed data root: the sample containers plus empty ones for the
    // folders the sample set does not have.
    std::string MakePackedRoot(bool withCommon)
    {
        const std::string root = Temp + "/packed";
        mkdir(root.c_str(), 0777);
        for (const char* name : {"common", "scenes", "templates"})
        {
            if (!withCommon && std::string(name) == "common")
                continue;
            for (const char* ext : {".dat", ".idx"})
                symlink((SampleDir("packed/") + name + ext).c_str(), (root + "/" + name + ext).c_str());
        }
        // One empty container from the project's writer, copied under each name.
        const std::string empty = Temp + "/empty";
        mkdir(empty.c_str(), 0777);
        RunCommand(std::string("python3 '") + BRENIL_SOURCE_DIR + "/Tools/ContainerWriter/container_writer.py' '" +
                   empty + "' '" + empty + ".dat' --seed 7");
        const std::string emptyIndex = ReadFile(empty + ".idx");
        for (const char* name : {"animations", "sounds", "voices", "videos", "textures-pvr"})
        {
            WriteFile(root + "/" + name + ".dat", "");
            WriteFile(root + "/" + name + ".idx", emptyIndex);
        }
        return root;
    }

    static void CloseEngine() { gBrenilEngine.Close(); }

    // The engine's start. The core's start starts the clock, which a
    // device's process does once: an earlier start's clock in this process
    // is cleared first.
    static bool StartEngine(const char* project, EngineConfig* config)
    {
        Timer::StartTime.QuadPart = 0;
        return gBrenilEngine.Init(nullptr, project, config, true, 0);
    }

    // Init followed by Close with the whole log captured.
    bool StartAndClose(TestConfig& config, std::string& log, const char* project = "Ostrak")
    {
        testing::internal::CaptureStderr();
        const bool started = StartEngine(project, &config);
        if (started)
            CloseEngine();
        log = testing::internal::GetCapturedStderr();
        return started;
    }

    std::string Temp;
    std::string Documents;
    float SavedWorldRange = 0;
    float SavedWorldCell = 0;
    uint32_t SavedLanguageMask = 0;
    uint8_t SavedLightingModeSet = 0;
    CountingDelegate GameDelegateForRenderer;
};

const std::vector<std::string> kCloseLines = {
    "BrenilEngine closing...", "Closing LUA wrapper", "ResourceManager closing...", "BrenilRenderer closing...",
    "BrenilEngine closed"};

TEST_F(BrenilEngineTest, StartsOnSampleDirectoriesAndClosesInReverse)
{
    if (!Exists(SampleDir("data/common/Project.ConfigBin")))
        GTEST_SKIP() << "compiled sample data not built";
    TestConfig config;
    config.SetRoot(SampleDir("data"));
    // The platform hands the game's delegate to the renderer before the start.
    gBrenilRenderer.SetGameDelegate(&GameDelegateForRenderer);

    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartEngine("Ostrak", &config));
    GameConsole::Flush();
    const std::string startLog = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(LinesInOrder(startLog, {"Current time: ", "Initializing engine...", "System memory: ",
                                        "Mounting internal file system: 0xFFFFF77F", "Mounted (ok:1)",
                                        "BrenilEngine::LoadProjectConfigFile", "BrenilRenderer::Init",
                                        "Mounting internal file system: 0x80", "Mounted (ok:1)",
                                        "ResourceManager::Init", "Initializing LUA wrapper...", "TemplateManager::Init",
                                        "Engine successfully initialized"}));
    EXPECT_EQ(startLog.find("Error"), std::string::npos) << startLog;
    EXPECT_TRUE(gBrenilEngine.IsInitialized());
    EXPECT_STREQ(gBrenilEngine.GetProjectName(), "Ostrak");
    EXPECT_EQ(gBrenilEngine.GetDataRootPath(), SampleDir("data"));
    EXPECT_EQ(gBrenilEngine.GetConfig(), &config);
    EXPECT_EQ(config.LoadedHookCalls, 1);
    EXPECT_EQ(GameDelegateForRenderer.ProjectConfigLoaded, 1);
    EXPECT_FALSE(gBrenilEngine.IsPlatformConfigLoaded());
    for (const char* mount : {"project", "animations", "common", "scenes", "sounds", "templates", "voices", "videos",
                              "textures"})
        EXPECT_NE(FileSystem::FindMount(mount), nullptr) << mount;
    EXPECT_EQ(FileSystem::FindMount("sequenced"), nullptr);
    EXPECT_EQ(FileSystem::FindMount("MainDataDir"), nullptr);  // binary data only

    // The sample project's world box reached the entity manager.
    ASSERT_TRUE(gEntityManager.IsInitialized());
    EXPECT_FLOAT_EQ(gEntityManager.GetWorldBox().Min.x, -64.0f);
    EXPECT_FLOAT_EQ(gEntityManager.GetWorldBox().Min.y, -25.0f);
    EXPECT_FLOAT_EQ(gEntityManager.GetWorldBox().Max.z, 64.0f);
    EXPECT_FLOAT_EQ(gEntityManager.GetWorldBox().Max.y, 200.0f);

    EXPECT_NE(gStringManager, nullptr);
    EXPECT_TRUE(gLua.IsOpen());
    EXPECT_NE(gBrenilEngine.GetScriptCallScheduler(), nullptr);
    EXPECT_TRUE(gBrenilRenderer.IsThreadInterfaceInitialized());
    EXPECT_TRUE(gResourceManager.IsInitialized() && gResourceManager.IsRunning());
    EXPECT_TRUE(gTemplateManager.IsInitialized());
    EXPECT_TRUE(gShaderManager.IsInitialized());
    EXPECT_EQ(SceneLightingModeSet, 1);
    EXPECT_TRUE(gSoundEngine.IsRunning());
    EXPECT_TRUE(PhysicalFileReader::Get().IsRunning());
    EXPECT_TRUE(GameConsole::IsRunning());
    EXPECT_TRUE(EngineThreadCountBecomes(5)) << JoinedThreadNames();
    EXPECT_TRUE(gPauses.empty());

    testing::internal::CaptureStderr();
    CloseEngine();
    const std::string closeLog = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(LinesInOrder(closeLog, kCloseLines));

    EXPECT_TRUE(NoEngineThreadRuns());
    EXPECT_TRUE(EngineThreadCountBecomes(0)) << CountEngineThreads() << " engine threads left";
    EXPECT_FALSE(gBrenilEngine.IsInitialized());
    EXPECT_EQ(gBrenilEngine.GetConfig(), nullptr);
    EXPECT_EQ(gBrenilEngine.GetProjectName(), nullptr);
    EXPECT_EQ(gBrenilEngine.GetScriptCallScheduler(), nullptr);
    EXPECT_EQ(gStringManager, nullptr);
    EXPECT_FALSE(gLua.IsOpen());
    EXPECT_FALSE(gEntityManager.IsInitialized());
    EXPECT_FALSE(gTemplateManager.IsInitialized());
    EXPECT_FALSE(gShaderManager.IsInitialized());
    EXPECT_FALSE(gResourceManager.IsInitialized());
    EXPECT_EQ(FileSystem::FindMount("common"), nullptr);
    EXPECT_EQ(FileSystem::FindMount("project"), nullptr);
}

TEST_F(BrenilEngineTest, StartsOnSampleContainers)
{
    if (!Exists(SampleDir("packed/common.dat")))
        GTEST_SKIP() << "packed sample data not built";
    TestConfig config;
    config.Packed = true;
    const std::string root = MakePackedRoot(true);
    config.SetRoot(root);

    std::string log;
    ASSERT_TRUE(StartAndClose(config, log)) << log;
    EXPECT_TRUE(LinesInOrder(log, {"Initializing engine...", "Mounting internal file system: 0xFFFFF77F",
                                   "Container mounted successfully: " + root + "/common.dat", "Mounted (ok:1)",
                                   "BrenilEngine::LoadProjectConfigFile", "Mounting internal file system: 0x80",
                                   "Mounting container " + root + "/textures-pvr.dat at textures", "Mounted (ok:1)",
                                   "Engine successfully initialized"}));
    EXPECT_TRUE(LinesInOrder(log, kCloseLines));
    // The start-up never asks for the texture variants or "sequenced".
    EXPECT_EQ(log.find(root + "/textures.dat"), std::string::npos);
    EXPECT_EQ(log.find(root + "/sequenced.dat"), std::string::npos);
    EXPECT_FLOAT_EQ(gProjectConfig.WorldRange, 64.0f);  // read from the container
    EXPECT_TRUE(NoEngineThreadRuns());
    EXPECT_TRUE(EngineThreadCountBecomes(0));
}

// A start-up that fails pauses once, closes what it started and leaves no thread.
TEST_F(BrenilEngineTest, FailuresStopAtTheirStepAndCloseCleanly)
{
    struct Case
    {
        const char* Name;
        const char* Project;
        bool Packed;
        bool NullDevice;
        std::vector<std::string> Expected;    // in order, before the close lines
        std::vector<std::string> NotReached;  // lines of later steps
    };
    const std::string emptyRoot = Temp + "/emptyroot";
    mkdir(emptyRoot.c_str(), 0777);
    const std::vector<Case> cases = {
        {"empty project name", "", false, false, {}, {"Initializing engine...", "Mounting internal file system"}},
        {"missing Project.ConfigBin", "Ostrak", false, false,
         {"Initializing engine...", "Mounted (ok:1)", "BrenilEngine::LoadProjectConfigFile"},
         {"BrenilRenderer::Init", "ResourceManager::Init"}},
        {"missing container", "Ostrak", true, false,
         {"Initializing engine...", "Unable to mount container: " + emptyRoot + "/animations.dat",
          "Unable to mount container: " + emptyRoot + "/common.dat", "Mounted (ok:0)"},
         {"BrenilEngine::LoadProjectConfigFile", "BrenilRenderer::Init"}},
        {"renderer device fails", "Ostrak", false, true, {}, {"ResourceManager::Init", "Initializing LUA wrapper"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        gPauses.clear();
        TestConfig config;
        config.Packed = c.Packed;
        config.SetRoot(emptyRoot);
        std::vector<std::string> expected = c.Expected;
        if (c.NullDevice)
        {
            if (!Exists(SampleDir("data/common/Project.ConfigBin")))
                continue;
            config.SetRoot(SampleDir("data"));
            expected = {"BrenilEngine::LoadProjectConfigFile", "BrenilRenderer::Init"};
            // The renderer's test hook: no device at all.
            BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return nullptr; });
        }
        std::string log;
        EXPECT_FALSE(StartAndClose(config, log, c.Project));
        BrenilRenderer::SetDeviceFactory(nullptr);

        EXPECT_EQ(gPauses, std::vector<uint32_t>{1000});
        expected.insert(expected.end(), {"BrenilEngine closing...", "BrenilEngine closed"});
        EXPECT_TRUE(LinesInOrder(log, expected));
        for (const std::string& line : c.NotReached)
            EXPECT_EQ(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_FALSE(gBrenilEngine.IsInitialized());
        EXPECT_EQ(gBrenilEngine.GetConfig(), nullptr);
        EXPECT_EQ(gBrenilEngine.GetProjectName(), nullptr);
        EXPECT_EQ(gStringManager, nullptr);
        EXPECT_EQ(FileSystem::FindMount("common"), nullptr);
        EXPECT_TRUE(NoEngineThreadRuns());
        EXPECT_TRUE(EngineThreadCountBecomes(0));
    }
}

// "iPhoneConfig" is written by SaveConfig, read back at the next start, and
// the volumes it holds are repaired against the project's defaults.
TEST_F(BrenilEngineTest, PlatformSettingsAcrossStarts)
{
    if (!Exists(SampleDir("data/common/Project.ConfigBin")))
        GTEST_SKIP() << "compiled sample data not built";
    const std::string saved = Documents + "/iPhoneConfig.bin";
    std::string log;

    // First start: no file; the project's languages and volumes stand.
    {
        TestConfig config;
        config.SetRoot(SampleDir("data"));
        config.TextLanguage = 4;
        config.VoiceLanguage = 5;
        config.SubtitleMode = SUBTITLEMODE_OFF;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(StartEngine("Ostrak", &config));
        EXPECT_FALSE(gBrenilEngine.IsPlatformConfigLoaded());
        EXPECT_EQ(config.TextLanguage, gProjectConfig.TextLanguage);
        EXPECT_EQ(config.VoiceLanguage, gProjectConfig.VoiceLanguage);
        EXPECT_EQ(config.SubtitleMode, gProjectConfig.SubtitleMode);
        EXPECT_FLOAT_EQ(config.SFXVolume, gProjectConfig.DefaultSoundVolume);
        EXPECT_FLOAT_EQ(config.MusicVolume, gProjectConfig.DefaultMusicVolume);
        EXPECT_FLOAT_EQ(config.VoiceVolume, gProjectConfig.DefaultSpeechVolume);
        EXPECT_FALSE(Exists(saved));

        config.TextLanguage = 3;
        config.MusicVolume = 0.3f;
        config.SFXVolume = 1.5f;  // out of range: repaired at the next start
        config.VoiceVolume = 0.0f;
        ASSERT_TRUE(gBrenilEngine.SaveConfig());
        CloseEngine();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(Exists(saved));
    }

    // Second start: the file is read; only the bad volume changes.
    {
        TestConfig config;
        config.SetRoot(SampleDir("data"));
        testing::internal::CaptureStderr();
        ASSERT_TRUE(StartEngine("Ostrak", &config));
        EXPECT_TRUE(gBrenilEngine.IsPlatformConfigLoaded());
        EXPECT_EQ(config.TextLanguage, 3u);
        EXPECT_FLOAT_EQ(config.MusicVolume, 0.3f);
        EXPECT_FLOAT_EQ(config.SFXVolume, gProjectConfig.DefaultSoundVolume);
        EXPECT_FLOAT_EQ(config.VoiceVolume, 0.0f);
        EXPECT_EQ(config.LoadedHookCalls, 1);
        config.ConsoleHistory.History.Add(NameString("print(1)"));
        CloseEngine();
        log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(config.ConsoleHistory.History.IsEmpty());
    }

    // A damaged file counts as missing: defaults and the project's languages.
    {
        std::string bytes = ReadFile(saved);
        ASSERT_GT(bytes.size(), 20u);
        bytes[bytes.size() - 1] ^= 0x5A;
        WriteFile(saved, bytes);
        TestConfig config;
        config.SetRoot(SampleDir("data"));
        config.TextLanguage = 4;
        ASSERT_TRUE(StartAndClose(config, log));
        EXPECT_NE(log.find("SolidDeserializeFromFileReader - CRC check error!!!"), std::string::npos) << log;
        EXPECT_EQ(config.TextLanguage, gProjectConfig.TextLanguage);
        EXPECT_FLOAT_EQ(config.MusicVolume, gProjectConfig.DefaultMusicVolume);
    }
}

TEST_F(BrenilEngineTest, CamerasJoinTheListAndCloseDestroysThem)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"!Cameras.Contains(camera)"};
    if (!Exists(SampleDir("data/common/Project.ConfigBin")))
        GTEST_SKIP() << "compiled sample data not built";
    TestConfig config;
    config.SetRoot(SampleDir("data"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartEngine("Ostrak", &config));
    int destroyed = 0;
    ListedCamera* kept = new ListedCamera(destroyed);
    ListedCamera* leaving = new ListedCamera(destroyed);
    new ListedCamera(destroyed);
    EngineRendering::RegisterCamera(kept);  // listed already: reported, not added twice
    EXPECT_EQ(gBrenilEngine.GetCameras().Size(), 3);
    delete leaving;
    EXPECT_EQ(gBrenilEngine.GetCameras().Size(), 2);
    EXPECT_EQ(gBrenilEngine.GetCameras()[0], kept);
    CloseEngine();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("!Cameras.Contains(camera)"), std::string::npos) << log;
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(gBrenilEngine.GetCameras().IsEmpty());
}

// The sample project offers Polish and English, so an English system is
// detected as English.
TEST_F(BrenilEngineTest, SampleProjectDetectsAnEnglishSystemAsEnglish)
{
    if (!Exists(SampleDir("data/common/Project.ConfigBin")))
        GTEST_SKIP() << "compiled sample data not built";
    TestConfig config;
    config.SetRoot(SampleDir("data"));
    SetSystemLanguageCode("en");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartEngine("Ostrak", &config));
    EXPECT_EQ(gProjectConfig.LanguageMask & 3u, 3u);
    ASSERT_NE(gStringManager, nullptr);
    gStringManager->DetectLanguage();
    EXPECT_EQ(gStringManager->GetDetectedLanguage(), static_cast<uint32_t>(LANGUAGE_ENGLISH));
    CloseEngine();
    const std::string log = testing::internal::GetCapturedStderr();
    SetSystemLanguageCode("");
    EXPECT_NE(log.find("System language: English (1)"), std::string::npos) << log;
}

// The sound thread starts with the player's configured volumes.
TEST_F(BrenilEngineTest, SoundStartsWithTheConfiguredVolumes)
{
    if (!Exists(SampleDir("data/common/Project.ConfigBin")))
        GTEST_SKIP() << "compiled sample data not built";
    TestConfig config;
    config.SetRoot(SampleDir("data"));
    config.SFXVolume = 0.25f;
    config.MusicVolume = 0.5f;
    config.VoiceVolume = 0.75f;
    // The volumes outlive the engine: later tests get them back as they were.
    float saved[3] = {0, 0, 0};
    gSoundEngine.GetVolumes(saved[0], saved[1], saved[2]);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartEngine("Ostrak", &config));
    float sfx = 0, music = 0, voice = 0;
    gSoundEngine.GetVolumes(sfx, music, voice);
    // Put back while the sound thread runs, so no post waits for its next start.
    gSoundEngine.ApplyVolumes(saved[0], saved[1], saved[2]);
    CloseEngine();
    testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(sfx, 0.25f);
    EXPECT_FLOAT_EQ(music, 0.5f);
    EXPECT_FLOAT_EQ(voice, 0.75f);
}

// A camera's set-up goes through the renderer's game-side camera, so the
// camera's own inverse matrices and what gathering culls against agree.
TEST_F(BrenilEngineTest, CameraSetUpIsKeptByTheRenderer)
{
    if (!Exists(SampleDir("data/common/Project.ConfigBin")))
        GTEST_SKIP() << "compiled sample data not built";
    TestConfig config;
    config.SetRoot(SampleDir("data"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartEngine("Ostrak", &config));
    int destroyed = 0;
    ListedCamera* camera = new ListedCamera(destroyed);
    Matrix view = Matrix::ONE;
    view.v[3] = Vector(-3.0f, 2.0f, 5.0f, 1.0f);
    Matrix projection = Matrix::ONE;
    projection.v[0].x = 0.5f;
    CameraServices::Get().SetCamera(view, projection, Matrix::ONE, camera->InvView, camera->InvViewProjection);
    const GameCameraState& kept = gBrenilRenderer.GetGameCamera();
    EXPECT_TRUE(kept.View == view);
    EXPECT_TRUE(kept.Projection == projection);
    EXPECT_TRUE(camera->InvView == kept.CameraToWorld);
    EXPECT_TRUE(camera->InvViewProjection == kept.InverseViewProjection);
    EXPECT_FLOAT_EQ(kept.CameraToWorld.v[3].x, 3.0f);
    EXPECT_FLOAT_EQ(kept.CameraToWorld.v[3].z, -5.0f);
    CloseEngine();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(destroyed, 1);
}

// A camera's frame-rate request (the approach mode's) reaches the game while
// the engine runs.
TEST_F(BrenilEngineTest, CamerasFrameRateRequestsReachTheGame)
{
    if (!Exists(SampleDir("data/common/Project.ConfigBin")))
        GTEST_SKIP() << "compiled sample data not built";
    TestConfig config;
    config.SetRoot(SampleDir("data"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartEngine("Ostrak", &config));
    const float asked = gGame.GetRequestedFrameRate() + 17.0f;
    CameraServices::Get().RequestFrameRate(asked, 2.0f);
    EXPECT_FLOAT_EQ(gGame.GetRequestedFrameRate(), asked);
    CloseEngine();
    testing::internal::GetCapturedStderr();
}

// While the engine runs, the renderer reaches the game's delegate, the debug
// shaders and the platform's drawable through its hooks; the resource system
// flushes the render tasks and the project settings insert sync points.
TEST_F(BrenilEngineTest, TheRunningEngineAnswersTheRenderersHooks)
{
    if (!Exists(SampleDir("data/common/Project.ConfigBin")))
        GTEST_SKIP() << "compiled sample data not built";
    TestConfig config;
    config.SetRoot(SampleDir("data"));
    BrenilRendererHooks platformHooks;
    platformHooks.GetDrawableSize = PlatformDrawableSize;
    BrenilRenderer::SetHooks(platformHooks);
    gBrenilRenderer.SetInitialScreenSize(1334, 750, 12, 0);
    gBrenilRenderer.SetGameDelegate(&GameDelegateForRenderer);
    CountingDelegate gameObjectDelegate;
    GameDelegate* const previousGameDelegate = gGame.Delegate;
    gGame.Delegate = &gameObjectDelegate;

    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartEngine("Ostrak", &config));
    const BrenilRendererHooks& hooks = BrenilRenderer::GetHooks();
    EXPECT_EQ(hooks.GetDrawableSize, &PlatformDrawableSize) << "the platform's hooks stay";
    ASSERT_FALSE(gBrenilRenderer.GetDisplayModeList().IsEmpty());
    EXPECT_EQ(gBrenilRenderer.GetDisplayModeList().Last().Width, 1334u);
    // The device set-up made the render targets and told the renderer's delegate.
    EXPECT_GE(GameDelegateForRenderer.RenderTargetsCreated, 1);
    EXPECT_GE(GameDelegateForRenderer.RenderTargetsReleased, 1);
    const int targetsCreated = GameDelegateForRenderer.RenderTargetsCreated;
    EXPECT_EQ(gameObjectDelegate.RenderDeviceChanged, 1) << "the first layout reached the Game's delegate";

    gBrenilRenderer.ChangeScreenResolution(0, 1280, 720, true, false);
    EXPECT_EQ(gameObjectDelegate.RenderDeviceChanged, 2);
    EXPECT_EQ(GameDelegateForRenderer.RenderDeviceChanged, 0);
    EXPECT_EQ(GameDelegateForRenderer.RenderTargetsCreated, targetsCreated + 1);

    // The debug shader pair is the standard "SimpleShader", plain or with vertex colours.
    ASSERT_NE(hooks.GetSimpleShaders, nullptr);
    ShaderObject* shaders[4] = {reinterpret_cast<ShaderObject*>(0x10), reinterpret_cast<ShaderObject*>(0x20),
                                reinterpret_cast<ShaderObject*>(0x30), reinterpret_cast<ShaderObject*>(0x40)};
    ShaderDefinition& plain = gShaderManager.StandardShaderDefinitions[STANDARDSHADER_SIMPLE];
    ShaderDefinition& colored = gShaderManager.StandardShaderDefinitions[STANDARDSHADER_SIMPLE_VERTEX_COLOR];
    const ShaderDefinition savedPlain = plain, savedColored = colored;
    ShaderObject* vertexShader = nullptr;
    ShaderObject* pixelShader = nullptr;
    plain.VertexShader = nullptr;
    plain.PixelShader = nullptr;
    EXPECT_FALSE(hooks.GetSimpleShaders(false, vertexShader, pixelShader));
    plain.VertexShader = shaders[0];
    plain.PixelShader = shaders[1];
    colored.VertexShader = shaders[2];
    colored.PixelShader = shaders[3];
    ASSERT_TRUE(hooks.GetSimpleShaders(false, vertexShader, pixelShader));
    EXPECT_EQ(vertexShader, shaders[0]);
    EXPECT_EQ(pixelShader, shaders[1]);
    ASSERT_TRUE(hooks.GetSimpleShaders(true, vertexShader, pixelShader));
    EXPECT_EQ(vertexShader, shaders[2]);
    EXPECT_EQ(pixelShader, shaders[3]);
    plain = savedPlain;
    colored = savedColored;

    // The stages of gathered rendering reach the delegate's passes.
    ASSERT_NE(hooks.GatheringStage, nullptr);
    CountingDelegate passes;
    const uint32_t stages[] = {GATHERINGSTAGE_BEGIN,        GATHERINGSTAGE_AFTER_GBUFFER, GATHERINGSTAGE_AFTER_COMPOSE,
                               GATHERINGSTAGE_AFTER_OPAQUE, GATHERINGSTAGE_BEFORE_FORWARD, GATHERINGSTAGE_END,
                               99u};
    for (uint32_t stage : stages)
        hooks.GatheringStage(&passes, stage);
    EXPECT_EQ(passes.Passes, "BGCOFE");

    // Resource operations hand the open chunk over, but only on the engine thread.
    gBrenilRenderer.InsertSyncPoint();
    ASSERT_GT(gBrenilRenderer.GetOpenChunkSize(), 0u);
    std::thread other([] { ResourceManager::FlushRendererTasks(true); });
    other.join();
    EXPECT_GT(gBrenilRenderer.GetOpenChunkSize(), 0u);
    ResourceManager::FlushRendererTasks(false);
    EXPECT_EQ(gBrenilRenderer.GetOpenChunkSize(), 0u);

    // A change of the cascaded shadow maps inserts a sync point.
    const uint32_t written = gBrenilRenderer.GetWrittenTaskCounter();
    gProjectConfig.NotifyPropertyChanged("Use cascaded shadow maps");
    EXPECT_EQ(gBrenilRenderer.GetWrittenTaskCounter(), written + 1);

    CloseEngine();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(hooks.RenderTargetsCreated, nullptr);
    EXPECT_EQ(hooks.RenderTargetsReleased, nullptr);
    EXPECT_EQ(hooks.ScreenLayoutChanged, nullptr);
    EXPECT_EQ(hooks.GetSimpleShaders, nullptr);
    EXPECT_EQ(hooks.GatheringStage, nullptr);
    EXPECT_EQ(hooks.GetDrawableSize, &PlatformDrawableSize);
    EXPECT_EQ(GameDelegateForRenderer.ProjectConfigLoaded, 1);

    gGame.Delegate = previousGameDelegate;
    BrenilRenderer::SetHooks(BrenilRendererHooks());
    gBrenilRenderer.SetInitialScreenSize(0, 0, 0, 0);
}

TEST_F(BrenilEngineTest, CloseWithoutStartStopsNothingTwice)
{
    testing::internal::CaptureStderr();
    gBrenilEngine.Close();
    gBrenilEngine.Close();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(LinesInOrder(log, {"BrenilEngine closing...", "BrenilEngine closed", "BrenilEngine closing...",
                                   "BrenilEngine closed"}));
    EXPECT_TRUE(NoEngineThreadRuns());
    EXPECT_FALSE(gBrenilEngine.ActivateExternalBrowser("https://example.com"));
}
}  // namespace
