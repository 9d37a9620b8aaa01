// The per-user settings: "iPhoneConfig" as an independent Python reader sees
// it, damaged files, volume repair, key binds, control lists and the
// platform's configuration object with its documents directory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/CoreInit.h"
#include "Core/Crc.h"
#include "Core/FileSystem.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/ProjectConfig.h"
#include "iPhone/GameThreadConfig.h"
#include "iPhone/PlatformEnvironment.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

using namespace ContainerTestSupport;

namespace
{
// Copies four bytes in host byte order, which also works at unaligned offsets. The caller must
// make sure that offset + 4 lies within the string.
uint32_t ReadU32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void WriteU32(std::string& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// The documents directory of a temporary folder, mounted as "project".
class EngineConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory must be recorded before it is asked for, and the mount comes last because
        // it uses the answer. Saving and loading then reach the temporary folder and not a real
        // user's settings.
        Root = MakeTempDir();
        ASSERT_FALSE(Root.empty());
        SetDocumentsDirectory(Root.c_str());
        char documents[4096];
        ASSERT_TRUE(GetDocumentsDirectory(documents, sizeof(documents)));
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("project", documents));
    }
    void TearDown() override
    {
        // Unmounts before the folder is deleted. The empty directory makes GetDocumentsDirectory
        // fail again, so no later test inherits a deleted path.
        FileSystem::UnmountAll();
        SetDocumentsDirectory("");
        RemoveTree(Root);
    }

    // The file that SavePlatformSettings writes, addressed directly so that tests can read or
    // damage it behind the configuration's back.
    std::string FilePath() const { return Root + "/iPhoneConfig.bin"; }

    // Settings that differ from the defaults in every kind of key.
    static void FillDistinct(EngineConfig& config)
    {
        // These values are repeated as text in the expected table of the reader test, so a change
        // here needs the same change there.
        config.LogFrameInfo = 2;
        config.BreakOnAssert = true;
        RTTIOwnedText::Assign(config.RepositoryPath, "/data/root");
        config.MouseSensitivity = 2.5f;
        config.InputMode = 2;
        config.XControllerVibrations = false;
        config.FullScreenMode = false;
        config.RendererConfig.GFXQualityLevel = 4;
        config.RendererConfig.Brightness = 0.75f;
        config.RendererConfig.ShadowMapSize = 1024;
        config.RendererConfig.EnableOutlines = false;
        config.RendererConfig.DisplayEntityNames = true;
        config.MusicVolume = 0.3f;
        config.SFXVolume = 0.5f;
        config.VoiceVolume = 1.0f;
        config.Port = 12345;
        config.EnableCloud = false;
        config.TextLanguage = 8;
        config.VoiceLanguage = 2;
        config.SubtitleMode = SUBTITLEMODE_OFF;
        RTTIOwnedText::Assign(config.ActiveConfigurationProfiles, "fast;quiet");
        for (uint8_t i = 0; i < 16; ++i)
            config.UserGUID.Bytes[i] = static_cast<uint8_t>(i * 17);
        // The loop above gives byte i the value i * 17, which is 0x00, 0x11 and so on up to 15 *
        // 17 = 0xFF. Each byte differs, so a swapped or shifted GUID shows.
        config.UserGUIDEstablished = true;
        config.RichBTDebugOutput = true;
        config.SetPrimaryControl(INPUTMODE_GAMEPAD, 0, 100);
        // Index 1 makes the gamepad list two entries long: entry 0 has only a primary code and
        // entry 1 only a secondary one.
        config.SetSecondaryControl(INPUTMODE_GAMEPAD, 1, 201);
        config.SetPrimaryControl(INPUTMODE_DIPAD, 0, 7);
        config.SetPrimaryControl(INPUTMODE_TOUCH, 3, 9);  // not a saved list
        config.ControlEstablished = 77;
        // Key 66 is bound before 65 on purpose; the saved file must list 65 first.
        config.BindKey(66, "quit");
        config.BindKey(65, "say hello");
        config.ConsoleHistory.History.Add(NameString("help"));
        config.ConsoleHistory.History.Add(NameString("fps"));
        config.InGameProfilers[0] = 0x80000001u;
        config.EditorProfilers[2] = 0x00FF0000u;
        // Larger than a signed 32-bit integer can hold, so a signed read or print would turn it
        // negative.
        config.CustomParam[3] = 4000000000u;
        config.PushNotifications = 3;
    }

    std::string Root;
};

TEST_F(EngineConfigTest, SavedFileReadsBackThroughTheIndependentReader)
{
    EngineConfig config;
    FillDistinct(config);
    ASSERT_TRUE(config.SavePlatformSettings());
    // The script parses the file without any engine code, so a mistake shared by the engine's
    // writer and reader cannot cancel itself out.
    const std::string output = RunCommand(Script("engine_config_reader.py") + " '" + FilePath() + "'");
    std::map<std::string, std::string> v = TestSupport::ParseKeyValueLines(output);
    ASSERT_EQ(v.count("error"), 0u) << output;

    // Keys are the property names in the file, with a dot for nested objects and an index for
    // arrays. Some entries, such as the external console and GPU Sync, are not set by FillDistinct
    // and pin the defaults.
    const std::map<std::string, std::string> expected = {
        {"Connect to external console", "0"},
        {"Break on assert", "1"},
        {"Log frame info", "2"},
        {"Repository path", "/data/root"},
        {"Mouse sensitivity", "2.5"},
        {"Invert mouse", "0"},
        {"Input mode", "2"},
        {"XController vibrations", "0"},
        {"Full screen mode", "0"},
        {"Renderer config.GFX quality level", "4"},
        {"Renderer config.Semi resolution screen scale", "1"},
        {"Renderer config.Brightness", "0.75"},
        {"Renderer config.GPU Sync", "1"},
        {"Renderer config.Shadow map size", "1024"},
        {"Renderer config.Enable outlines", "0"},
        {"Renderer config.Display entity names", "1"},
        {"Music volume", "0.3"},
        {"SFX volume", "0.5"},
        {"Voice volume", "1"},
        {"Port", "12345"},
        {"EnableCloud", "0"},
        {"Text language", "8"},
        {"Voice language", "2"},
        {"Subtitle mode", "2"},
        {"Active configuration profiles", "fast;quiet"},
        {"UserGUID", "00112233445566778899aabbccddeeff"},
        {"UserGUID established", "1"},
        {"PhysX debugger IP", ""},
        {"Rich BT debug output", "1"},
        {"GamePad Control.count", "2"},
        {"GamePad Control[0].Primary", "100"},
        {"GamePad Control[1].Secondary", "201"},
        {"Mouse Control.count", "0"},
        {"DIPad Control.count", "1"},
        {"DIPad Control[0].Primary", "7"},
        {"Control established", "77"},
        {"Key binds.count", "2"},
        {"Key binds[0].Key code", "65"},
        {"Key binds[0].Command string", "say hello"},
        {"Key binds[1].Key code", "66"},
        {"Console history.History.count", "2"},
        {"Console history.History[1]", "fps"},
        {"Console history.Maximum size", "32"},
        {"In game profilers", "80000001,00000000,00000000"},
        {"Editor profilers", "00000000,00000000,00ff0000"},
        {"CustomParam3", "4000000000"},
        {"Push notifications", "3"},
    };
    for (const auto& pair : expected)
        EXPECT_EQ(v[pair.first], pair.second) << pair.first;
    // The file carries the signature that the key tables describe. Arrays of
    // records count either by kind and flags or by their record's signature;
    // every key's name, kind, flags and place enter both.
    EXPECT_TRUE(v["stored_signature"] == v["signature"] || v["stored_signature"] == v["signature_record_arrays"])
        << v["stored_signature"];
}

TEST_F(EngineConfigTest, RoundTripKeepsEverySavedSettingButNotTheUnsavedControlLists)
{
    EngineConfig saved;
    FillDistinct(saved);
    ASSERT_TRUE(saved.SavePlatformSettings());
    EngineConfig loaded;
    ASSERT_TRUE(loaded.LoadPlatformSettings());
    // The comparison goes through the property manager and so covers just the registered
    // properties. The touch list has four entries in saved and none in loaded, yet the objects
    // count as equal.
    EXPECT_TRUE(EngineConfig::BuildPropertyManager()->ObjectsEqual(&saved, &loaded));
    EXPECT_EQ(loaded.GetControlList(INPUTMODE_TOUCH).Size(), 0);
    EXPECT_EQ(loaded.GetControlList(5).Size(), 0);
    EXPECT_STREQ(loaded.KeyBinds[0].CommandString, "say hello");
}

TEST_F(EngineConfigTest, DamagedFilesLeaveTheSettingsAndReportTheCause)
{
    EngineConfig saved;
    FillDistinct(saved);
    ASSERT_TRUE(saved.SavePlatformSettings());
    // The file starts with three 32-bit words: the size at 0, the layout signature at 4 and the
    // CRC at 8. The data follows from byte 12, and each damaged copy below breaks a different part
    // of this.
    const std::string good = ReadFile(FilePath());
    ASSERT_GT(good.size(), 12u);

    std::string corrupted = good;
    // Byte 40 lies in the data, so the size and signature still match and the CRC check is what
    // fails.
    corrupted[40] ^= 0x20;
    std::string foreign = good;
    // Flipping one bit of the signature makes the file look as if it came from a different set of
    // properties. The CRC covers only bytes from 12 on, so it stays valid.
    WriteU32(foreign, 4, ReadU32(good, 4) ^ 1);
    // Valid CRC over data that lies: the key bind count claims far more
    // records than the bytes hold.
    EngineConfig lying;
    lying.BindKey(1, "x");
    std::string lyingBytes;
    {
        ASSERT_TRUE(lying.SavePlatformSettings());
        lyingBytes = ReadFile(FilePath());
        // One bind of key 1 to "x" is stored as count 1, key code 1, then the text and its
        // terminator: 4 + 4 + 2 = 10 bytes. The length is passed explicitly because the literal
        // contains zero bytes.
        const std::string marker = std::string("\x01\x00\x00\x00\x01\x00\x00\x00x\x00", 10);
        const size_t at = lyingBytes.find(marker);
        ASSERT_NE(at, std::string::npos);
        // The marker begins at the count, so this turns one record into 16777215.
        WriteU32(lyingBytes, at, 0x00FFFFFFu);
        // The CRC has to be computed again after the edit, or the load would stop at that check
        // and never reach the false count.
        const uint32_t crc = Crc32(GetDefaultCrcTable(), lyingBytes.data() + 12, lyingBytes.size() - 12);
        WriteU32(lyingBytes, 8, crc);
    }
    // One damaged file: a label for failure messages, the bytes to write and a piece of the log
    // text that names the cause.
    struct Case
    {
        const char* Name;
        std::string Bytes;
        const char* Logged;
    } cases[] = {
        {"corrupted", corrupted, "SolidDeserializeFromFileReader - CRC check error!!!"},
        {"foreign layout", foreign, "SolidDeserializeFromFileReader - magic check error!!!"},
        {"truncated", good.substr(0, good.size() - 5), "SolidDeserializeFromFileReader"},
        {"lying size", good.substr(0, 4), "SolidDeserializeFromFileReader"},
        {"lying count", lyingBytes, "Binary data ends inside property Key binds"},
    };
    const EngineConfig defaults;
    for (const Case& c : cases)
    {
        WriteFile(FilePath(), c.Bytes);
        EngineConfig config;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(config.LoadPlatformSettings()) << c.Name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.Logged), std::string::npos) << c.Name << "\n" << log;
        // A failed load must leave no partly read values behind, so a fresh object still equals
        // the defaults.
        EXPECT_TRUE(EngineConfig::BuildPropertyManager()->ObjectsEqual(&config, &defaults)) << c.Name;
    }

    // A failed load in the middle of a running game keeps what the user had.
    WriteFile(FilePath(), lyingBytes);
    // The lying file holds default values for everything but the key binds, while this object
    // differs from the defaults throughout. Any value taken over before the load failed would
    // therefore show against saved.
    EngineConfig running;
    FillDistinct(running);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(running.LoadPlatformSettings());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(EngineConfig::BuildPropertyManager()->ObjectsEqual(&running, &saved));
}

TEST_F(EngineConfigTest, ZeroSizeFileCountsAsLoadedAndChangesNothing)
{
    // Four zero bytes are a size word of 0 with nothing after it. Unlike the four-byte file above,
    // whose size promises data, this one is complete and the load succeeds.
    WriteFile(FilePath(), std::string(4, '\0'));
    EngineConfig config;
    // A value other than the default, so that a reset to defaults would be noticed as well.
    config.Port = 1;
    EXPECT_TRUE(config.LoadPlatformSettings());
    EXPECT_EQ(config.Port, 1u);
}

TEST_F(EngineConfigTest, FirstStartTakesTheProjectsVolumesAndLanguages)
{
    ProjectConfig project;
    project.DefaultMusicVolume = 0.8f;
    project.DefaultSoundVolume = 0.6f;
    project.DefaultSpeechVolume = 1.0f;
    project.TextLanguage = 4;
    project.VoiceLanguage = 3;
    project.SubtitleMode = 0x102;  // only the low byte is the user's mode

    EngineConfig config;
    // With no file the load returns false and the object keeps its defaults. The project's values
    // are applied afterwards, in the order a first start needs: volumes by RepairVolumes, then
    // languages.
    EXPECT_FALSE(config.LoadPlatformSettings());  // no file yet
    config.RepairVolumes(project);
    project.CopyLanguageSettings(config);
    EXPECT_FLOAT_EQ(config.MusicVolume, 0.8f);
    EXPECT_FLOAT_EQ(config.SFXVolume, 0.6f);
    EXPECT_FLOAT_EQ(config.VoiceVolume, 1.0f);
    EXPECT_EQ(config.TextLanguage, 4u);
    EXPECT_EQ(config.VoiceLanguage, 3u);
    // 0x102 & 0xFF = 2.
    EXPECT_EQ(config.SubtitleMode, 2);
}

TEST_F(EngineConfigTest, StoredVolumesOutsideTheRangeTakeTheProjectDefault)
{
    ProjectConfig project;
    project.DefaultMusicVolume = 0.7f;
    project.DefaultSoundVolume = 0.4f;
    project.DefaultSpeechVolume = 0.9f;
    EngineConfig saved;
    saved.MusicVolume = 0.3f;
    // Saving and loading pass bad volumes through unchanged and still succeed; the range is
    // enforced only when RepairVolumes runs.
    saved.SFXVolume = 1.5f;
    // NaN compares false with everything, so a check for "below 0 or above 1" would let it
    // through. The repair must treat it as out of range.
    saved.VoiceVolume = std::nanf("");
    ASSERT_TRUE(saved.SavePlatformSettings());

    EngineConfig config;
    ASSERT_TRUE(config.LoadPlatformSettings());
    config.RepairVolumes(project);
    // 0.3 is valid and survives although the project says 0.7; 1.5 and NaN are replaced by 0.4 and
    // 0.9.
    EXPECT_FLOAT_EQ(config.MusicVolume, 0.3f);
    EXPECT_FLOAT_EQ(config.SFXVolume, 0.4f);
    EXPECT_FLOAT_EQ(config.VoiceVolume, 0.9f);
    // The edges of the range are volumes too.
    config.MusicVolume = 0.0f;
    config.SFXVolume = 1.0f;
    // Just below the lower edge, so it is replaced, while exactly 0 and exactly 1 are kept.
    config.VoiceVolume = -0.001f;
    config.RepairVolumes(project);
    EXPECT_EQ(config.MusicVolume, 0.0f);
    EXPECT_EQ(config.SFXVolume, 1.0f);
    EXPECT_FLOAT_EQ(config.VoiceVolume, 0.9f);
}

TEST(EngineConfigKeyBindTest, BindsStaySortedWithOneEntryPerKey)
{
    EngineConfig config;
    config.BindKey(65, "a");
    config.BindKey(66, "b");
    config.BindKey(65, "c");
    // Binding 65 a second time replaces its command in place of adding a third entry.
    ASSERT_EQ(config.KeyBinds.Size(), 2);
    EXPECT_EQ(config.KeyBinds[0].KeyCode, 65u);
    EXPECT_STREQ(config.KeyBinds[0].CommandString, "c");
    EXPECT_EQ(config.KeyBinds[1].KeyCode, 66u);
    // A null command removes the bind. For a key without one, such as 70 below, it does nothing.
    config.BindKey(65, nullptr);
    ASSERT_EQ(config.KeyBinds.Size(), 1);
    EXPECT_EQ(config.KeyBinds[0].KeyCode, 66u);
    config.BindKey(70, nullptr);
    EXPECT_EQ(config.KeyBinds.Size(), 1);
    // Codes compare unsigned; an empty command stores no text.
    config.BindKey(0xFFFFFFF0u, "high");
    // An empty command is not a removal: the entry exists, but its CommandString is null, so
    // readers of KeyBinds must allow for that.
    config.BindKey(1, "");
    ASSERT_EQ(config.KeyBinds.Size(), 3);
    EXPECT_EQ(config.KeyBinds[0].KeyCode, 1u);
    EXPECT_EQ(config.KeyBinds[0].CommandString, nullptr);
    // As a signed number this code would be -16 and would sort ahead of key 1.
    EXPECT_EQ(config.KeyBinds[2].KeyCode, 0xFFFFFFF0u);
    config.RemoveAllKeyBinds();
    EXPECT_EQ(config.KeyBinds.Size(), 0);
}

TEST(EngineConfigControlTest, ListsGrowToTheIndexAndKeepTheOtherCode)
{
    // Declared before the calls so that it is in force when the two invalid modes at the end raise
    // this assertion.
    const TestSupport::ExpectedAssertions assertionsExpected{"mode<_countof(ControlDefinition)"};
    EngineConfig config;
    // Nonzero start values show that reading an index beyond the list writes zeros to both
    // outputs.
    uint32_t primary = 1, secondary = 1;
    config.GetControl(INPUTMODE_KEYBOARD, 5, primary, secondary);
    EXPECT_EQ(primary, 0u);
    EXPECT_EQ(secondary, 0u);
    config.SetSecondaryControl(INPUTMODE_KEYBOARD, 5, 7);
    const DynArray<ControlEntry>& list = config.GetControlList(INPUTMODE_KEYBOARD);
    // Setting index 5 in an empty list creates entries 0 to 5, and the five skipped ones are
    // filled with zero codes.
    ASSERT_EQ(list.Size(), 6);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(list[i].Primary, 0u);
        EXPECT_EQ(list[i].Secondary, 0u);
    }
    EXPECT_EQ(list[5].Secondary, 7u);
    // Writing one code of an existing entry must leave the other alone, so the secondary 7 is
    // still there afterwards.
    config.SetPrimaryControl(INPUTMODE_KEYBOARD, 5, 3);
    config.GetControl(INPUTMODE_KEYBOARD, 5, primary, secondary);
    EXPECT_EQ(primary, 3u);
    EXPECT_EQ(secondary, 7u);
    // A negative index reads as unassigned and raises no assertion text that the test has to
    // expect separately.
    config.GetControl(INPUTMODE_KEYBOARD, -1, primary, secondary);
    EXPECT_EQ(primary, 0u);
    config.RemoveAllControls(INPUTMODE_KEYBOARD);
    EXPECT_EQ(config.GetControlList(INPUTMODE_KEYBOARD).Size(), 0);

    testing::internal::CaptureStderr();
    // Modes index a fixed array, and 5 was still accepted in the round trip test. Modes 6 and 9
    // are outside it, so the setter and the getter both report the assertion.
    config.SetPrimaryControl(6, 0, 1);
    config.GetControl(9, 0, primary, secondary);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("mode<_countof(ControlDefinition)"), std::string::npos) << log;
    EXPECT_EQ(primary, 0u);
}

// The handler is a plain function pointer and cannot carry state, so the count is kept in a global
// that the test sets to zero before use.
int GraphicsApplied = 0;
void CountGraphicsApplied() { ++GraphicsApplied; }

TEST(EngineConfigRendererTest, QualityChangesReapplyTheGraphicsSettings)
{
    RendererConfigContainer renderer;
    // The handler the configuration helper installed stays for later tests.
    const RendererConfigContainer::ApplySettingsHandler previous = RendererConfigContainer::GetApplySettingsHandler();
    RendererConfigContainer::SetApplySettingsHandler(&CountGraphicsApplied);
    EXPECT_EQ(RendererConfigContainer::GetApplySettingsHandler(), &CountGraphicsApplied);
    GraphicsApplied = 0;
    // The quality level calls the handler, and so does a null name, which stands for no particular
    // property. Brightness does not, giving 1 + 1 + 0 = 2.
    renderer.OnPropertyChanged("GFX quality level");
    renderer.OnPropertyChanged(nullptr);
    renderer.OnPropertyChanged("Brightness");
    // Without a handler the same notification must simply do nothing, so the count stays at 2.
    RendererConfigContainer::SetApplySettingsHandler(nullptr);
    renderer.OnPropertyChanged(nullptr);
    RendererConfigContainer::SetApplySettingsHandler(previous);
    EXPECT_EQ(GraphicsApplied, 2);
    // The level is a number; its names are for tools.
    EXPECT_STREQ(renderer.GetPropertyValueAsString("GFX quality level"), "2");
}

TEST(EngineConfigPlatformTest, GameThreadConfigIsAnEngineConfigInBinaryPackedMode)
{
    // The device class overrides the answers about build and data, while the base class gives the
    // editor's.
    GameThreadConfig device;
    EngineConfig base;
    EXPECT_TRUE(device.IsStandaloneBuild());
    EXPECT_TRUE(device.UsesPackedData());
    EXPECT_TRUE(device.IsHDMode());
    EXPECT_FALSE(base.IsStandaloneBuild());
    EXPECT_FALSE(base.UsesPackedData());
    // The device reads its dialogues prebuilt; an editor derives them.
    EXPECT_TRUE(device.IsShippingBuild());
    EXPECT_FALSE(base.IsShippingBuild());
    // Both classes share one property manager, so a settings file has the same layout whichever of
    // them writes it.
    EXPECT_EQ(device.GetPropertyManager(), EngineConfig::BuildPropertyManager());
    EXPECT_STREQ(device.GetPropertyManager()->ClassName, "EngineConfig");
    EXPECT_STREQ(device.GetPropertyManager()->GetParent()->ClassName, "CoreConfig");

    CoreConfig* previous = GetCoreConfig();
    // GetEngineConfig returns the installed core configuration. The device object is local, so the
    // previous one goes back before the test ends.
    SetCoreConfig(&device);
    EXPECT_EQ(GetEngineConfig(), &device);
    SetCoreConfig(previous);
}

TEST(EngineConfigPlatformTest, DocumentsDirectoryIsWhatThePlatformRecorded)
{
    char buffer[64];
    SetDocumentsDirectory("");
    // An empty directory counts as not recorded, and the call reports failure.
    EXPECT_FALSE(GetDocumentsDirectory(buffer, sizeof(buffer)));
    SetDocumentsDirectory("/tmp/player");
    ASSERT_TRUE(GetDocumentsDirectory(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "/tmp/player");
    // "/tmp/player" needs 12 bytes with its terminator. A buffer that is too small gets an empty
    // string and false, never a shortened path that could name another folder.
    char tiny[4];
    EXPECT_FALSE(GetDocumentsDirectory(tiny, sizeof(tiny)));
    EXPECT_STREQ(tiny, "");
    SetDocumentsDirectory("");

    // The code has 10 characters, so the last two, "TW", are cut off.
    SetSystemLanguageCode("zh-Hant-TW");
    GetSystemLanguageCode(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "zh-Hant-");  // at most 8 characters are kept
    // Null clears the recorded code, which also keeps it from reaching later tests.
    SetSystemLanguageCode(nullptr);
    GetSystemLanguageCode(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "");
}
}  // namespace
