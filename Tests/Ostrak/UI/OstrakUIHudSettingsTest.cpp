// The temperature scale the player picks on the HUD is a platform setting:
// with the engine running on the sample data and a documents folder, each
// press of the small layout's "TEMP_BUTTON" writes "iPhoneConfig" there, and
// the independent settings reader finds the new "CustomParam1" in it. The
// button's label names the scale its preset (set with the shown temperature)
// picks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>

#include "Core/CoreInit.h"
#include "Core/HDRColor.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/Timer.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/UI/OstrakUIHudSmall.h"
#include "Support/TestFiles.h"
#include "iPhone/PlatformEnvironment.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
class SampleDataConfig : public EngineConfig
{
public:
    bool IsStandaloneBuild() override { return true; }
    bool UsesPackedData() override { return false; }
};

// The engine's start reads the sample project's configuration over the
// process-wide one (its shader names among them: an empty glow source leaves
// the postprocess tests without that slot) and sets the lighting mode, and
// the game's start also takes its touch correction from the renderer's last
// screen layout, which an earlier renderer test may have letterboxed. All of
// it is put back when the test goes, whatever it stopped at.
class EngineStartRestored
{
public:
    EngineStartRestored()
        : WorldRange(gProjectConfig.WorldRange),
          WorldCell(gProjectConfig.WorldCell),
          LanguageMask(gProjectConfig.LanguageMask),
          LightingModeSet(SceneLightingModeSet)
    {
        // The core's start starts the clock, which a device's process does
        // once: an earlier start's clock in this process is cleared first.
        Timer::StartTime.QuadPart = 0;
    }
    ~EngineStartRestored()
    {
        gProjectConfig.WorldRange = WorldRange;
        gProjectConfig.WorldCell = WorldCell;
        gProjectConfig.LanguageMask = LanguageMask;
        gProjectConfig.ResetShaderNames();
        SceneLightingModeSet = LightingModeSet;
        if (gGame.Input)
            gGame.Input->SetViewportCorrection(0.0f, 0.0f, 1.0f, 1.0f);
    }
    EngineStartRestored(const EngineStartRestored&) = delete;
    EngineStartRestored& operator=(const EngineStartRestored&) = delete;

private:
    decltype(gProjectConfig.WorldRange) WorldRange;
    decltype(gProjectConfig.WorldCell) WorldCell;
    decltype(gProjectConfig.LanguageMask) LanguageMask;
    uint8_t LightingModeSet;
};

// The settings file's "key=value" lines, read by the independent reader.
std::map<std::string, std::string> ReadSettings(const std::string& file)
{
    int status = -1;
    const std::string output = TestSupport::RunTestScript("engine_config_reader.py", "'" + file + "'", &status);
    return status == 0 ? TestSupport::ParseKeyValueLines(output) : std::map<std::string, std::string>();
}
}  // namespace

TEST(OstrakUIHudSettingsTest, TheTemperatureScaleButtonSavesTheChoice)
{
    struct stat info;
    if (stat((std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/common/Project.ConfigBin").c_str(), &info) != 0)
        GTEST_SKIP() << "compiled sample data not built";
    const std::string temp = TestSupport::MakeTempDir("hudsettings");
    ASSERT_FALSE(temp.empty());
    const std::string documents = temp + "/documents";
    mkdir(documents.c_str(), 0777);
    SetDocumentsDirectory(documents.c_str());
    SetBundlePath(temp.c_str());
    SampleDataConfig config;
    RTTIOwnedText::Assign(config.RepositoryPath, (std::string(BRENIL_SAMPLE_DATA_DIR) + "/data").c_str());
    const EngineStartRestored restored;

    testing::internal::CaptureStderr();
    ASSERT_TRUE(gBrenilEngine.Init(nullptr, "Ostrak", &config, true, 0));
    OstrakUIHudSmall* hud = new OstrakUIHudSmall(nullptr);
    UIElement* button = hud->GetTempButton();
    std::map<std::string, std::string> saved[2];
    // Which of the labels "Celsius" and "Fahrenheit" shows under each preset.
    std::string labels[2];
    if (button)
    {
        LUAConfigHelper::SetCustomParam(1, 0);
        for (std::map<std::string, std::string>& settings : saved)
        {
            UIEvent click;
            click.Target = button;
            button->NotifyListeners(click, UIEVENT_CLICK);
            settings = ReadSettings(documents + "/iPhoneConfig.bin");
        }
        const char* const presets[2] = {"FAHRENHEIT", "CELSIUS"};
        for (int i = 0; i < 2; ++i)
        {
            button->ApplyRecipePreset(presets[i], true, 0, 0, false, false, 0.0f);
            for (const char* name : {"Celsius", "Fahrenheit"})
            {
                UIElement* label = button->FindElementByName(name);
                if (label && label->IsVisibleFlag())
                    labels[i] += name;
            }
        }
    }
    // Without a HUD screen the root never reached a parent: it goes with
    // the layout.
    delete hud;
    UIElement::ReleasePendingDeletion();
    gBrenilEngine.Close();
    testing::internal::GetCapturedStderr();
    SetDocumentsDirectory("");
    SetBundlePath(nullptr);
    TestSupport::RemoveTree(temp);

    ASSERT_NE(button, nullptr);
    // Celsius to Fahrenheit, then back.
    EXPECT_EQ(saved[0]["CustomParam1"], "1");
    EXPECT_EQ(saved[1]["CustomParam1"], "0");
    EXPECT_EQ(labels[0], "Fahrenheit");
    EXPECT_EQ(labels[1], "Celsius");
}
#endif
