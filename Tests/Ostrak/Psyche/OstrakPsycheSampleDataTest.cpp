/*
 * Loads the psyche configurations from a packed container and checks both stored fields and the
 * answers of the lookup methods built on them. SetUp mounts the container as "common", the tests
 * call Load on local config objects, and TearDown unmounts it again. The fixture and tests are
 * compiled only when BRENIL_SAMPLE_DATA_DIR is defined, so a build without the sample data has no
 * tests here. The expected values belong to that data set and must change along with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakSpeechesConfig.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// The psyche configuration files of the sample data set, as the data
// compiler wrote them into the packed "common" container.
class OstrakPsycheSampleDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        // The path is built in a temporary string, which lives until the end of this full
        // expression, so the pointer from c_str() is valid during the call.
        ASSERT_TRUE(FileSystem::MountContainer(
            "common", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/common.dat").c_str(), 1, 0x5BD1E995, 8));
    }
    void TearDown() override { FileSystem::UnmountAll(); }
};
}  // namespace

TEST_F(OstrakPsycheSampleDataTest, TheCompiledEmotionConfigHoldsItsObjectsOfEveryClass)
{
    OstrakEmotionalInfluenceConfig emotion;
    ASSERT_EQ(emotion.Load(), 1);
    ASSERT_EQ(emotion.TraumaEffects.Size(), 4);
    // Finds the effect by its trauma constant and not by array position, so this does not depend
    // on the order in the data. The cast then proves the class of the object found.
    const auto* chat = dynamic_cast<const OstrakTraumaEffectChattingData*>(emotion.FindTraumaEffect(OSTRAK_TRAUMA_CHAT));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->MaxTiredValue, 70.0f);
    const auto* help =
        dynamic_cast<const OstrakTraumaEffectChildHelpData*>(emotion.FindTraumaEffect(OSTRAK_TRAUMA_CHILDHELP));
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->Params.Size(), 1);
    EXPECT_STREQ(help->Params[0].ItemsToConsume[1].GetText(), "Bread");
    EXPECT_EQ(emotion.GetTraumaPassCount(), 3);
    EXPECT_STREQ(emotion.FindTraumaEffect(OSTRAK_TRAUMA_CRY)->EventGroupId.GetText(), "Trauma");

    // The group is given with a null id, so the record is looked up without naming a particular
    // event of the group.
    const OstrakEmotionalEventData* died = emotion.FindEventData(NameString("DwellerDied"), NameString::Null);
    ASSERT_NE(died, nullptr);
    EXPECT_EQ(died->BarColor, 27u);
    EXPECT_EQ(died->OthersDepressionModifier.Size(), 2);
    EXPECT_STREQ(died->GetText(false, OSTRAK_MORALE_DEPRESSED, nullptr).GetText(), "Speech/DwellerDied/Depressed");
    EXPECT_EQ(died->OthersTexts[0].Morale, uint32_t(OSTRAK_MORALE_DEPRESSED));  // sorted on load
    DynArray<OstrakEmotionalEventData*> attacks;
    // Several records can share one group; this gathers them all into the array, where
    // FindEventData returns a single one.
    emotion.CollectEventDataOfGroup(NameString("ShelterAttacked"), attacks);
    ASSERT_EQ(attacks.Size(), 2);
    // The static_cast is not checked at run time and relies on the second collected record being a
    // shelter attack. The records of the group are told apart by loss, and 55 must fall within
    // this one's range.
    EXPECT_TRUE(static_cast<OstrakEmotionalEventShelterAttackData*>(attacks[1])->HoldsLoss(55.0f));

    EXPECT_EQ(emotion.GetImpactLevel(20.0f), 2);
    EXPECT_EQ(emotion.GetLeaveProbability(NameString("fragile"), 7), 0.25f);
    // The methods ending in Script take and return plain C strings, unlike the NameString lookups
    // above.
    EXPECT_STREQ(emotion.GetHelpDwellerSpeakScript("Bandage"), "Speech/Help/Bandage");
    EXPECT_EQ(emotion.GetCheerDwellerAnimationSetCountScript(), 2);
    EXPECT_STREQ(emotion.GetCheerDwellerVictimAnimationNamePhaseTwoScript(0), "CheerNod");
    EXPECT_TRUE(emotion.CheerDwellerAnimationSets[1].KidRelation);
    EXPECT_EQ(emotion.LeftAndRobbedTraumaData.MaxLoad, 5);
    EXPECT_EQ(emotion.AngryRobberyData.MaxLoad, -1);
    EXPECT_EQ(emotion.BioLogSettings[0].DwellerHistory.Size(), 1);
    EXPECT_EQ(emotion.DaysToNewProtector, 2);
}

// Covers the two smaller configs; both are read from the same mounted container.
TEST_F(OstrakPsycheSampleDataTest, TheCompiledStimulantAndSpeechConfigsLoad)
{
    OstrakStimulantsConfig stimulants;
    ASSERT_EQ(stimulants.Load(), 1);
    EXPECT_EQ(stimulants.RemoveTo, 3u);
    EXPECT_EQ(stimulants.LogEventNotSmokingForDays, 3u);
    EXPECT_STREQ(stimulants.NeedCoffeeText.GetText(), "Morale/NeedCoffee");

    OstrakSpeechesConfig speeches;
    ASSERT_EQ(speeches.Load(), 1);
    EXPECT_EQ(speeches.GetMinimalTimeInterval(NameString("Idle")), 20.0f);
    // Together with the 20 for "Idle", the zero shows that the interval depends on the class name
    // and is not one shared value.
    EXPECT_EQ(speeches.GetMinimalTimeInterval(NameString("Pain")), 0.0f);
    // Fatal, since the next check indexes the first preset.
    ASSERT_EQ(speeches.AnimationPresets.Pressets.Size(), 2);
    EXPECT_EQ(speeches.AnimationPresets.Pressets[0].Animations.Size(), 2);
    EXPECT_STREQ(speeches.AnimationPresets.DefaultListenerPreset.GetText(), "Listen");
}
#endif
