// The project settings: "Project.ConfigBin" from an independent Python writer,
// the rules applied around loading, font replacements, the sound pool and
// change notifications; the per-device table rows.
#include <gtest/gtest.h>

#include <string>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/FileSystem.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/MobileDeviceEntry.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/StringManager.h"
#include "iPhone/PlatformEnvironment.h"
#include "Support/ExpectedAssertions.h"

using namespace ContainerTestSupport;

namespace
{
// Every test gets an empty directory of its own, mounted as "common", which is where the settings
// file is looked up. The prepared files live apart in one directory shared by the whole suite.
class ProjectConfigTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The writer script is run once for the whole suite and leaves one .bin file per name
        // given here. A new variant has to be added to this list before PutVariant can copy it.
        Variants = MakeTempDir();
        RunCommand(Script("project_config_writer.py") + " '" + Variants +
                   "' good defaults empty truncated lying-size huge-count");
    }
    static void TearDownTestSuite() { RemoveTree(Variants); }

    void SetUp() override
    {
        Root = MakeTempDir();
        ASSERT_FALSE(Root.empty());
        // Mounts are process-wide, so they are cleared first; otherwise a directory left mounted
        // by another test could also answer for "common".
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", Root.c_str()));
    }
    void TearDown() override
    {
        // The directory is unmounted before it is deleted, so the file system never holds a mount
        // whose directory is gone.
        FileSystem::UnmountAll();
        RemoveTree(Root);
    }

    // Copies a prepared file to the one name the loader reads, replacing the previous variant.
    // Until the first call the directory holds no settings file, which is how the missing-file
    // case is made.
    void PutVariant(const char* variant)
    {
        WriteFile(Root + "/Project.ConfigBin", ReadFile(Variants + "/" + variant + ".bin"));
    }

    // The engine's loading sequence around the file.
    static bool LoadSequence(ProjectConfig& config)
    {
        // The reset has to come before the file: the names it sets are fallbacks that the file
        // then overrides. In the reverse order it would wipe out what was just read.
        config.ResetShaderNames();
        const bool loaded = config.LoadProjectSettingsFile();
        // The finishing step also runs when loading failed, so the result is kept aside and
        // returned afterwards.
        config.FinishLoading();
        return loaded;
    }

    // Static because SetUpTestSuite fills it before any test object exists; the tests only read
    // it.
    static std::string Variants;
    std::string Root;
};
std::string ProjectConfigTest::Variants;

TEST_F(ProjectConfigTest, FileOfDefaultsFromTheKeyTableEqualsTheBuiltInDefaults)
{
    PutVariant("defaults");
    ProjectConfig loaded;
    // Without this change a load that wrote nothing at all would leave two equal default objects
    // and pass.
    loaded.Outline.Softness = 0.9f;  // overwritten by the file
    // Only the file is read here, without the reset and finishing steps, because the object it is
    // compared with has gone through neither.
    ASSERT_TRUE(loaded.LoadProjectSettingsFile());
    const ProjectConfig defaults;
    EXPECT_TRUE(ProjectConfig::BuildPropertyManager()->ObjectsEqual(&loaded, &defaults));
}

TEST_F(ProjectConfigTest, LoadedSettingsFollowTheLoadingRules)
{
    PutVariant("good");
    ProjectConfig config;
    ASSERT_TRUE(LoadSequence(config));

    // Every language but the ancient one is offered, whatever the file says.
    EXPECT_EQ(config.LanguageMask, 0xFFFFFFFFu & ~(1u << LANGUAGE_ANCIENT));
    EXPECT_EQ(config.DefaultLanguage, 5u);
    EXPECT_STREQ(config.DefaultScene, "scenes/Shelter");
    EXPECT_STREQ(config.ExecutableFileName, "Ostrak");
    EXPECT_STREQ(config.DistributionTag, "store");
    // The size is asserted, not just expected, because the next line indexes the array and must
    // not run on a shorter one.
    ASSERT_EQ(config.SceneVariations.Size(), 2);
    EXPECT_STREQ(config.SceneVariations[1].GetText(), "Winter");
    EXPECT_EQ(config.TextLanguage, 3u);
    EXPECT_TRUE(config.EnableController);
    EXPECT_TRUE(config.UseCascadedShadowMaps);
    EXPECT_EQ(config.Outline.ColorHostile.r, 10);
    EXPECT_EQ(config.Outline.ColorHostile.a, 40);
    EXPECT_FLOAT_EQ(config.Outline.ColorHostile.Multiplier, 2.0f);
    EXPECT_FLOAT_EQ(config.Outline.Softness, 0.125f);
    EXPECT_EQ(config.UIOutline.ColorHero.g, 255);
    // The file's shader names replace the reset ones, an empty one included.
    EXPECT_STREQ(config.PostprocessShader.GetText(), "MyPost");
    EXPECT_TRUE(config.GlowSourceShader.IsEmpty());
    // The reset sets this same name, as the empty-file test shows, so this line holds whether or
    // not the file stores one.
    EXPECT_STREQ(config.MobileOutlineShader.GetText(), "OutlineComposition");
    EXPECT_FLOAT_EQ(config.PostprocessParams[1].y, 2.0f);
    EXPECT_FLOAT_EQ(config.DefaultMusicVolume, 0.5f);
    EXPECT_FLOAT_EQ(config.UIScreenWidth, 2048.0f);
    EXPECT_EQ(config.UISceneParamTemplate.Bytes[15], 15);
    ASSERT_EQ(config.UIPropertyNames.Size(), 2);
    EXPECT_EQ(config.GetAnimationBufferKB(), 1024u);
    EXPECT_FLOAT_EQ(config.GetWorldRange(), 1200.0f);
    EXPECT_FLOAT_EQ(config.GetWorldCell(), 40.0f);
    EXPECT_FLOAT_EQ(config.PhysXEarthquakeForce, 1.0f);

    // The per-device tables.
    ASSERT_EQ(config.AndroidDeviceConfig.Size(), 2);
    EXPECT_STREQ(config.AndroidDeviceConfig[0].Device.GetText(), "iPhone10,3");
    // Level 4 is the one spelled "Very high", see DefaultsAndQualityNames below.
    EXPECT_EQ(config.AndroidDeviceConfig[0].Quality, 4u);
    EXPECT_FLOAT_EQ(config.AndroidDeviceConfig[0].ScreenScale, 2.0f);
    EXPECT_EQ(config.AndroidDeviceConfig[1].RunningAtResolution, 1920u);
    EXPECT_EQ(config.AndroidDeviceConfig[1].Quality, 1u);
    ASSERT_EQ(config.MobileTextureConfig.Size(), 1);
    // Resolution mode 3 is the one spelled "High".
    EXPECT_EQ(config.MobileTextureConfig[0].ResMode, 3u);
    EXPECT_EQ(config.MobileTextureConfig[0].ReqMaxSide, 1024u);
    EXPECT_EQ(config.MobileTextureConfig[0].ReqMemory, 512u);

    // The user takes the low byte of the project's subtitle mode.
    EngineConfig user;
    config.CopyLanguageSettings(user);
    EXPECT_EQ(user.TextLanguage, 3u);
    EXPECT_EQ(user.VoiceLanguage, 0u);
    EXPECT_EQ(user.SubtitleMode, 1);
}

TEST_F(ProjectConfigTest, FontReplacementsMatchLowerCaseNamesAndTheFirstRecord)
{
    PutVariant("good");
    ProjectConfig config;
    ASSERT_TRUE(LoadSequence(config));
    // The four records are indexed below: number 0 has a language name that resolves, number 2 one
    // that does not and so ends up as LANGUAGE_CURRENT.
    ASSERT_EQ(config.FontReplacements.Size(), 4);
    EXPECT_EQ(config.FontReplacements[0].Language, 8u);  // "russian", any case
    EXPECT_STREQ(config.FontReplacements[0].Original.GetText(), "arial_bold");
    EXPECT_EQ(config.FontReplacements[2].Language, LANGUAGE_CURRENT);  // no such language

    // The lookup needs both the language and the font to match. Stored font names are in lower
    // case, and the name asked for is compared as given, so it has to be in lower case too.
    FontReplacementResult hit = config.GetFontReplacement(8, NameString("arial_bold"));
    EXPECT_TRUE(hit.Found);
    EXPECT_STREQ(hit.Font.GetText(), "cyrillic");
    EXPECT_FLOAT_EQ(hit.SizeX, 3.0f);
    EXPECT_FLOAT_EQ(hit.SizeY, 1.0f);
    EXPECT_FLOAT_EQ(hit.OffsetX, 3.0f);
    EXPECT_FLOAT_EQ(hit.OffsetY, -2.0f);
    EXPECT_EQ(hit.Granularity, 4u);
    EXPECT_EQ(hit.MaxSize, 64u);
    EXPECT_FLOAT_EQ(hit.LineSpacing, 1.25f);

    // The misses in turn: the right language with a capitalised font; a known font in a language
    // that has no record for it; the value that marks an unresolved language, which must not match
    // as if it were a real one; and another capitalised font, whose lower-case form is found after
    // the loop.
    struct Miss
    {
        uint32_t Language;
        const char* Font;
    } misses[] = {{8, "Arial_Bold"}, {2, "arial_bold"}, {LANGUAGE_CURRENT, "arial_bold"}, {6, "Body"}};
    for (const Miss& m : misses)
    {
        FontReplacementResult miss = config.GetFontReplacement(m.Language, NameString(m.Font));
        EXPECT_FALSE(miss.Found) << m.Language << " " << m.Font;
        // A miss hands back the requested font with neutral values, scale 1 and offset 0, so the
        // result can be applied without looking at Found.
        EXPECT_STREQ(miss.Font.GetText(), m.Font);
        EXPECT_FLOAT_EQ(miss.SizeX, 1.0f);
        EXPECT_FLOAT_EQ(miss.SizeY, 1.0f);
        EXPECT_FLOAT_EQ(miss.OffsetX, 0.0f);
        EXPECT_EQ(miss.Granularity, 1u);
        EXPECT_EQ(miss.MaxSize, 0u);
        EXPECT_FLOAT_EQ(miss.LineSpacing, 1.0f);
    }
    // The counterpart of the last miss: the same language and font, differing only in the capital
    // letter.
    EXPECT_TRUE(config.GetFontReplacement(6, NameString("body")).Found);

    // The language is written back as its name, the empty text past 13.
    const RTTIPropertyManager* records = FontReplacement::BuildPropertyManager();
    EXPECT_STREQ(records->GetPropertyValueAsText(&config.FontReplacements[0], "Language"), "Russian");
    EXPECT_STREQ(records->GetPropertyValueAsText(&config.FontReplacements[2], "Language"), "");
    FontReplacement edited;
    // Language names are parsed in any case, and 13 is the last language that has a name.
    EXPECT_TRUE(records->SetPropertyFromText(&edited, "Language", "TURKISH"));
    EXPECT_EQ(edited.Language, 13u);
    // Setting the font name through the property system lowers its case. This is the rule that
    // makes capitalised lookups miss.
    EXPECT_TRUE(records->SetPropertyFromText(&edited, "Original", "Title_Font"));
    EXPECT_STREQ(edited.Original.GetText(), "title_font");
}

TEST_F(ProjectConfigTest, ShaderNamesAreResetBeforeTheFileAndAnEmptyFileKeepsThem)
{
    PutVariant("empty");
    ProjectConfig config;
    // Clears the shader names, so the ones seen after loading can only come from the reset inside
    // LoadSequence.
    config.ReleaseData();
    EXPECT_TRUE(config.PostprocessShader.IsEmpty());
    // A wrong value on purpose: the 16:9 ratio found below must have been put there by the load
    // sequence, not left over from construction.
    config.DeviceAspectRatio = 1.0f;
    // A file without settings still counts as loaded; only a missing or damaged one returns false.
    EXPECT_TRUE(LoadSequence(config));
    EXPECT_STREQ(config.PostprocessShader.GetText(), "Postprocess");
    EXPECT_STREQ(config.GlowSourceShader.GetText(), "GlowSource");
    EXPECT_TRUE(config.GlowSourceShaderOptions.IsEmpty());
    EXPECT_STREQ(config.MobileOutlineShader.GetText(), "OutlineComposition");
    EXPECT_FLOAT_EQ(config.DeviceAspectRatio, 16.0f / 9.0f);
    EXPECT_EQ(config.LanguageMask & (1u << LANGUAGE_ANCIENT), 0u);
}

TEST_F(ProjectConfigTest, MissingAndDamagedFilesFailAndLeaveTheSettings)
{
    ProjectConfig config;
    EXPECT_FALSE(LoadSequence(config));  // no file

    PutVariant("good");
    // Fills the object with values that differ from the defaults, so a failed load that fell back
    // to defaults would show up in the comparison below.
    ASSERT_TRUE(config.LoadProjectSettingsFile());
    const char* damaged[] = {"truncated", "lying-size", "huge-count"};
    for (const char* variant : damaged)
    {
        PutVariant(variant);
        ProjectConfig reference;
        // The good file goes in only long enough to fill the reference object. The damaged one
        // must be back in place before the load under test.
        PutVariant("good");
        ASSERT_TRUE(reference.LoadProjectSettingsFile());
        PutVariant(variant);
        // Capturing starts after the reference has loaded, so the log holds the messages of the
        // failing load alone.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(config.LoadProjectSettingsFile()) << variant;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Project settings could not be read from common/Project.ConfigBin"), std::string::npos)
            << variant << "\n" << log;
        // Damage may come after some settings have already been read, so this also demands that a
        // partial read leaves no trace in the object.
        EXPECT_TRUE(ProjectConfig::BuildPropertyManager()->ObjectsEqual(&config, &reference)) << variant;
    }
}

TEST(ProjectConfigSoundPoolTest, NewerDevicesGetTheLargePool)
{
    ProjectConfig config;
    // Any value but 64 would do; it has to differ from the large pool so that the two outcomes can
    // be told apart.
    config.SoundPoolMB = 20;
    // The cases sit on both sides of each border. The large pool goes to types 13 to 55, 66 to 72,
    // 76 to 82 and from 87 upwards; the gaps between them, and negative types, keep the configured
    // 20.
    struct Case
    {
        int Type;
        uint32_t Pool;
    } cases[] = {{0, 20},  {12, 20}, {13, 64}, {55, 64}, {56, 20}, {60, 20},   {65, 20}, {66, 64},
                 {70, 64}, {72, 64}, {73, 20}, {75, 20}, {76, 64}, {82, 64},   {83, 20}, {86, 20},
                 {87, 64}, {500, 64}, {-1, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(config.GetSoundPoolMB(c.Type), c.Pool) << c.Type;
    // A host outside the model list keeps the configured pool; the type is
    // process-wide, so put back whatever an earlier test cached.
    const int savedType = GetDeviceHardwareType();
    // The overload without an argument uses the process-wide type: 0 lies below the first range,
    // while 123 falls into the open one that starts at 87.
    SetDeviceHardwareType(0);
    EXPECT_EQ(config.GetSoundPoolMB(), 20u);
    SetDeviceHardwareType(123);
    EXPECT_EQ(config.GetSoundPoolMB(), 64u);
    SetDeviceHardwareType(savedType);
}

// Writes down the names it is told, each closed by a semicolon, so one string shows both which
// changes arrived and in what order. It can also leave the list in the middle of a notification.
struct RecordingListener : ProjectConfigListener
{
    void OnProjectConfigChanged(ProjectConfig* config, const char* name) override
    {
        // A null name means that everything may have changed. It is replaced by a text because a
        // null pointer must not be appended to a string.
        Seen += name ? name : "(all)";
        Seen += ";";
        if (RemoveSelf)
            config->RemoveListener(this);
    }
    std::string Seen;
    bool RemoveSelf = false;
};

// Global because the handler is registered as a plain function and has no object to count in. The
// test sets it to zero before use.
int SyncPoints = 0;
void CountSyncPoint() { ++SyncPoints; }

TEST(ProjectConfigNotifyTest, ChangesReachDetectionRendererAndListenersInOrder)
{
    // The global is pointed at a local manager and must be put back before that local is
    // destroyed, which the last line of the test does.
    StringManager* previous = gStringManager;
    StringManager manager;
    gStringManager = &manager;
    ProjectConfig::SetRendererSyncPointHandler(&CountSyncPoint);
    SyncPoints = 0;

    // The one that leaves is registered between the others: if removal during a pass upset the
    // iteration, the listener after it would be skipped.
    RecordingListener first, leaving, last;
    leaving.RemoveSelf = true;
    gProjectConfig.AddListener(&first);
    gProjectConfig.AddListener(&leaving);
    gProjectConfig.AddListener(&last);

    testing::internal::CaptureStderr();
    // A property that concerns neither the language nor the renderer: the listeners hear of it,
    // but there is no detection and no sync point.
    gProjectConfig.NotifyPropertyChanged("UI scene param template");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("System language"), std::string::npos) << log;
    EXPECT_EQ(SyncPoints, 0);

    testing::internal::CaptureStderr();
    // Together these three calls give one sync point and two language detections, so not every
    // change sets off both. All three reach the listeners, also the one made through
    // OnPropertyChanged directly.
    gProjectConfig.NotifyPropertyChanged("Use cascaded shadow maps");
    gProjectConfig.OnPropertyChanged("Default language");
    gProjectConfig.NotifyPropertyChanged(nullptr);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SyncPoints, 1);
    size_t detections = 0;
    // Searching on from one character past the last hit keeps the loop from finding the same
    // message again.
    for (size_t at = log.find("System language"); at != std::string::npos; at = log.find("System language", at + 1))
        ++detections;
    EXPECT_EQ(detections, 2u) << log;

    EXPECT_EQ(first.Seen, "UI scene param template;Use cascaded shadow maps;Default language;(all);");
    // It heard the change during which it removed itself and nothing after that.
    EXPECT_EQ(leaving.Seen, "UI scene param template;");
    EXPECT_EQ(last.Seen, first.Seen);

    // The global settings object outlives these local listeners, so both must be taken out; the
    // third has already removed itself.
    gProjectConfig.RemoveListener(&first);
    gProjectConfig.RemoveListener(&last);
    ProjectConfig::SetRendererSyncPointHandler(nullptr);
    gStringManager = previous;
}

TEST(ProjectConfigNotifyTest, ListenersLeftAtDestructionAreReported)
{
    // Announces the assertion that this test provokes on purpose.
    const TestSupport::ExpectedAssertions assertionsExpected{"Listeners.Size() == 0"};
    // Declared outside the block so that it is still alive when the settings object is destroyed
    // at the inner brace, within the captured output.
    RecordingListener listener;
    testing::internal::CaptureStderr();
    {
        ProjectConfig config;
        config.AddListener(&listener);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Listeners.Size() == 0"), std::string::npos) << log;
}

TEST(MobileDeviceEntryTest, DefaultsAndQualityNames)
{
    MobileDeviceEntry device;
    EXPECT_EQ(device.Quality, 2u);
    EXPECT_FLOAT_EQ(device.ScreenScale, 1.0f);
    EXPECT_EQ(device.RunningAtResolution, 0u);
    MobileTextureQualityEntry texture;
    EXPECT_EQ(texture.ResMode, 0u);
    EXPECT_EQ(texture.ReqMaxSide, 0u);
    EXPECT_EQ(texture.ReqMemory, 0u);

    const RTTIPropertyManager* m = MobileDeviceEntry::BuildPropertyManager();
    EXPECT_TRUE(m->SetPropertyFromText(&device, "Quality", "vErY hIgH"));
    EXPECT_EQ(device.Quality, 4u);
    // An unknown name must not fall back to some default level, so the 4 set just before has to
    // survive.
    m->SetPropertyFromText(&device, "Quality", "Extreme");
    EXPECT_EQ(device.Quality, 4u);  // no such level: unchanged
    // Reading gives the table's own spelling, not the text that was set.
    m->SetPropertyFromText(&device, "Quality", "ultra LOW");
    EXPECT_STREQ(m->GetPropertyValueAsText(&device, "Quality"), "Ultra low");
    // Parse writes its output only on success; 9 is a marker that would show any write.
    uint32_t level = 9;
    EXPECT_FALSE(RTTIPropertyQualityLevel::Parse("Mediums", level));
    EXPECT_EQ(level, 9u);

    const RTTIPropertyManager* t = MobileTextureQualityEntry::BuildPropertyManager();
    EXPECT_TRUE(t->SetPropertyFromText(&texture, "ResMode", "High"));
    EXPECT_EQ(texture.ResMode, 3u);
    EXPECT_STREQ(t->GetPropertyValueAsText(&texture, "ResMode"), "High");
}
}  // namespace
