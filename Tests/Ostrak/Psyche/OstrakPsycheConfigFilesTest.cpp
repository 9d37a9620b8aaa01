/*
 * Runs a script that writes configuration files, loads them through the config classes, and
 * compares field values, raw bytes and layout signatures with what the script produced. SetUp
 * writes the folders into a fresh temporary directory, and a loading test picks one with Mount,
 * which decides what the next Load reads. Written and Body give the two sides of the byte
 * comparison: the object serialized again, and the file without its first four bytes. Mounts are
 * global state, so SetUp, TearDown and Mount all begin from or end in an unmounted file system.
 * The signature test mounts nothing and reads the script's printed output instead.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakSpeechesConfig.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Support/ExpectedAssertions.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
const char* const Writer = "ostrak_psyche_config_writer.py";

// The three configuration files written by the independent writer, one
// folder per case: "v2" (current), "v1" (before class version 2) and
// "unknown" (an event data of a class nobody registered).
class OstrakPsycheConfigFilesTest : public testing::Test
{
protected:
    // A failed assertion here makes gtest skip the test body but still run TearDown. The script's
    // own output is attached to the status check, so a script error shows up in the test log.
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("ostrakpsyche");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        const std::string out = TestSupport::RunTestScript(Writer, "files " + Root, &status);
        ASSERT_EQ(status, 0) << out;
        FileSystem::UnmountAll();
    }
    void TearDown() override
    {
        // Unmounting comes first so that no mount still points into the tree while it is being
        // deleted.
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }
    // Replaces the current mount, so a test can switch from "v2" to "v1" halfway through. A failed
    // ASSERT returns from this helper only; the calling test then carries on to its own check of
    // Load.
    void Mount(const char* folder)
    {
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/" + folder + "/common").c_str()));
    }
    // The data bytes of a written file (its size field left out).
    std::string Body(const char* folder, const char* name) const
    {
        const std::string file = TestSupport::ReadFile(Root + "/" + folder + "/common/" + name + ".bin");
        // A 20-byte file gives its last 16 bytes. The length test is needed because substr(4)
        // throws on a shorter string; such a file gives an empty body, which the round-trip test
        // rejects before comparing.
        return file.size() >= 4 ? file.substr(4) : std::string();
    }
    // Serializes in two passes: the call with a null buffer returns the number of bytes needed,
    // and the second call fills a string of exactly that size.
    static std::string Written(RTTIPropertiesBase& object)
    {
        std::string bytes(object.SolidSerialize(nullptr, 0), '\0');
        object.SolidSerialize(&bytes[0], 0);
        return bytes;
    }

    std::string Root;
};
}  // namespace

// Serializing a loaded object must give back the bytes it was read from, which covers fields that
// have no check of their own. The value checks that follow catch what a round trip cannot: two
// fields swapped in the same way on reading and on writing.
TEST_F(OstrakPsycheConfigFilesTest, TheThreeFilesLoadAndWriteBackTheSameBytes)
{
    Mount("v2");
    OstrakEmotionalInfluenceConfig emotion;
    OstrakStimulantsConfig stimulants;
    OstrakSpeechesConfig speeches;
    // The three configs are handled through their common base, so one loop does the same checks on
    // all of them. The name serves both as the expected GetConfigName and as the file name given
    // to Body.
    struct Case
    {
        OstrakConfigBase* Config;
        const char* Name;
    } cases[] = {{&emotion, "OstrakEmotionalInfluenceConfig"},
                 {&stimulants, "OstrakStimulantsConfig"},
                 {&speeches, "OstrakSpeechesConfig"}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.Config->GetConfigName(), c.Name);
        ASSERT_EQ(c.Config->Load(), 1) << c.Name;
        const std::string body = Body("v2", c.Name);
        // Without this, an unreadable file and an object that serialized to nothing would compare
        // as equal.
        ASSERT_FALSE(body.empty());
        // Comparing inside EXPECT_TRUE makes a failure print the config's name and not two long
        // binary strings.
        EXPECT_TRUE(Written(*c.Config) == body) << c.Name;
    }

    // Objects of every registered class, a null element kept as null.
    EXPECT_EQ(emotion.LinearScaleFactor, 0.25f);
    EXPECT_EQ(emotion.ParabolicFactor, 1.5f);
    // Fatal, because the elements 0 to 3 are indexed below.
    ASSERT_EQ(emotion.TraumaEffects.Size(), 4);
    EXPECT_STREQ(emotion.TraumaEffects[0]->GetPropertyManager()->GetClassName(), "OstrakTraumaEffectData");
    // The dynamic_cast doubles as the class check: it gives null if the loader built an object of
    // another class for this element.
    const auto* chat = dynamic_cast<OstrakTraumaEffectChattingData*>(emotion.TraumaEffects[1]);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->MaxTiredValue, 70.0f);
    EXPECT_STREQ(chat->EventGroupId.GetText(), "TraumaChat");
    const auto* help = dynamic_cast<OstrakTraumaEffectChildHelpData*>(emotion.TraumaEffects[2]);
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->Params.Size(), 1);
    EXPECT_EQ(help->Params[0].MinParameterLevel, 4);
    EXPECT_STREQ(help->Params[0].ItemsToConsume[1].GetText(), "Vegetables");
    const auto* left = dynamic_cast<OstrakTraumaEffectChildLeftData*>(emotion.TraumaEffects[3]);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Params[0].ToParameterLevel, 5);
    ASSERT_EQ(emotion.EventsData.Size(), 4);
    // The null element counts towards the size of 4 and keeps its place, so the shelter attack
    // record stays at index 3.
    EXPECT_EQ(emotion.EventsData[1], nullptr);
    const auto* attack = dynamic_cast<OstrakEmotionalEventShelterAttackData*>(emotion.EventsData[3]);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->LossFrom, 10.0f);
    EXPECT_EQ(emotion.EventsData[0]->BarColor, 64u);
    EXPECT_EQ(emotion.EventsData[0]->OthersTextsFilter, uint32_t(OSTRAK_TEXTS_FILTER_ONLY_KIDS));
    ASSERT_EQ(emotion.BioLogSettings.Size(), 1);
    EXPECT_STREQ(emotion.BioLogSettings[0].EndLogChildLeftLocalizedText.GetText(), "End/Marta/ChildLeft");
    EXPECT_EQ(emotion.BioLogSettings[0].DwellerHistory[0].DwellerHistoryEntries[0].RequiredEvents[0].TraumaLimit, 5);
    EXPECT_EQ(emotion.CheerDwellerAnimationSets[0].AnimationDistance, 0.75f);
    EXPECT_TRUE(emotion.CheerDwellerAnimationSets[1].KidRelation);
    EXPECT_EQ(emotion.LeftAndRobbedTraumaData.MaxLoad, 4);
    EXPECT_STREQ(emotion.LeftAndRobbedTraumaData.ExcludedItems[0].GetText(), "Radio");
    EXPECT_EQ(emotion.AngryRobberyData.MaxValue, -1.0f);
    EXPECT_EQ(emotion.DaysToNewProtector, 3);
    EXPECT_EQ(emotion.Schemes[0].Parameters[0].ChangeValue, -2.0f);

    EXPECT_EQ(stimulants.ComfortMultiplierDidntSmoke, 0.75f);
    EXPECT_EQ(stimulants.RemoveTo, 3u);
    EXPECT_EQ(stimulants.LogEventNotSmokingForDays, 4u);
    EXPECT_STREQ(stimulants.NeedCigaretteAndCoffeeText.GetText(), "Need/Both");
    EXPECT_STREQ(stimulants.GetDisplayName(), "Ostrak Stimulants Config");

    ASSERT_EQ(speeches.Classes.Size(), 3);
    ASSERT_EQ(speeches.AnimationPresets.Pressets.Size(), 4);
    EXPECT_STREQ(speeches.AnimationPresets.DefaultSpeakerPreset.GetText(), "Talk");
    EXPECT_STREQ(speeches.GetDisplayName(), "Ostrak Speeches Config");
}

// Loads a full file, resets the object and then loads an older file into the same object. Fields
// absent from the old file must come out with the values the reset left, not with zeros or the
// earlier file's values.
TEST_F(OstrakPsycheConfigFilesTest, ClearThenAnOldFileKeepsWhatTheFileLacks)
{
    Mount("v2");
    OstrakEmotionalInfluenceConfig emotion;
    ASSERT_EQ(emotion.Load(), 1);
    emotion.Clear();
    // Sizes are not negative, so a sum of zero proves that all six arrays are empty.
    EXPECT_EQ(emotion.EventsData.Size() + emotion.TraumaEffects.Size() + emotion.Schemes.Size() +
                  emotion.HelpDwellerSettings.Size() + emotion.Interactions.Size() + emotion.BioLogSettings.Size(),
              0);
    EXPECT_TRUE(emotion.CheerDwellerConversationID.IsEmpty() && emotion.FoodTag.IsEmpty() &&
                emotion.CheerDwellerCardText.IsEmpty());
    EXPECT_EQ(emotion.LeftAndRobbedTraumaData.MaxLoad, -1);
    EXPECT_EQ(emotion.LeftAndRobbedTraumaData.ExcludedItems.Size(), 0);
    EXPECT_EQ(emotion.CheerKidByProtectorMultiplier, 2.0f);
    EXPECT_EQ(emotion.ChildSpectatorProtectorHeroEmoInfluenceMultiplier, 1.2f);
    // The "v2" file had set 3, so the zero comes from Clear.
    EXPECT_EQ(emotion.DaysToNewProtector, 0);
    // Kept by the reset.
    EXPECT_EQ(emotion.ImpactLevelMaxDepressionValues.Size(), 3);
    EXPECT_EQ(emotion.ShelterLeaveProbabilities.Size(), 1);
    EXPECT_STREQ(emotion.CheerKidConversationID.GetText(), "CheerKid");
    // 0.25 is the value read from the "v2" file; Clear leaves it alone.
    EXPECT_EQ(emotion.LinearScaleFactor, 0.25f);

    Mount("v1");
    // Loads over the cleared object on purpose; a new object would not show whether Load touches
    // fields the file lacks.
    ASSERT_EQ(emotion.Load(), 1);
    EXPECT_EQ(emotion.Schemes.Size(), 0);
    EXPECT_EQ(emotion.Interactions.Size(), 0);
    EXPECT_EQ(emotion.CheerKidByProtectorMultiplier, 2.0f);
    EXPECT_EQ(emotion.ChildSpectatorProtectorHeroEmoInfluenceMultiplier, 1.2f);
    EXPECT_EQ(emotion.DaysToNewProtector, 0);
    EXPECT_STREQ(emotion.CheerKidConversationID.GetText(), "CheerKid");
    ASSERT_EQ(emotion.ImpactLevelMaxDepressionValues.Size(), 3);
    EXPECT_EQ(emotion.ImpactLevelMaxDepressionValues[2], 60.0f);
    // Back to 4 after Clear had emptied the array, which shows that the old file was really read.
    EXPECT_EQ(emotion.EventsData.Size(), 4);
    EXPECT_STREQ(emotion.CheerDwellerConversationID.GetText(), "Cheer");

    // A speeches file of version 1 has no presets.
    OstrakSpeechesConfig speeches;
    // The "v1" folder is still mounted here, so this config reads its old file as well.
    ASSERT_EQ(speeches.Load(), 1);
    EXPECT_EQ(speeches.Classes.Size(), 3);
    EXPECT_EQ(speeches.AnimationPresets.Pressets.Size(), 0);
    EXPECT_TRUE(speeches.AnimationPresets.DefaultListenerPreset.IsEmpty());
}

TEST_F(OstrakPsycheConfigFilesTest, AnUnknownEventDataClassFailsTheLoadAndKeepsTheState)
{
    Mount("v2");
    OstrakEmotionalInfluenceConfig emotion;
    ASSERT_EQ(emotion.Load(), 1);
    // The snapshot is taken before the bad file is mounted and stands for the whole state, so the
    // later comparison also covers fields not checked by name.
    const std::string before = Written(emotion);
    Mount("unknown");
    // Starts at -1, a value that is neither the success 1 nor the expected 0, so a 0 afterwards
    // must have come from Load.
    int result = -1;
    std::string log;
    {
        // The lambda captures by reference, so the result of Load reaches the outer variable while
        // its error output is returned as text.
        log = TestSupport::Stderr([&] { result = emotion.Load(); });
    }
    EXPECT_EQ(result, 0);
    EXPECT_NE(log.find("Class factory cannot create an object of class OstrakEmotionalEventNoSuchData. Some objects "
                       "cannot be deserialized properly."),
              std::string::npos)
        << log;
    EXPECT_TRUE(Written(emotion) == before);
    EXPECT_EQ(emotion.EventsData.Size(), 4);
}

// The script prints pairs of a class name and a number, and each number must equal the signature
// that the registered class computes from its own layout. Changing a serialized class therefore
// means changing the script too.
TEST_F(OstrakPsycheConfigFilesTest, LayoutSignaturesMatchTheIndependentWriter)
{
    int status = 0;
    std::istringstream lines(TestSupport::RunTestScript(Writer, "signatures", &status));
    ASSERT_EQ(status, 0);
    std::string name;
    unsigned long expected = 0;
    int checked = 0;
    // Stops at the end of the output or at the first pair that does not parse.
    while (lines >> name >> expected)
    {
        const RTTIPropertyManager* manager = RTTI::FindManager(name.c_str());
        ASSERT_NE(manager, nullptr) << name;
        EXPECT_EQ(manager->GetLayoutSignature(nullptr), uint32_t(expected)) << name;
        ++checked;
    }
    // With empty output the loop would run zero times and the test would pass without comparing
    // anything.
    EXPECT_GT(checked, 0);
}
