/*
 * Checks which diary events a dweller can speak about, in what order, and under what name the
 * event's hero appears. A test adds event data with texts, logs diary entries for a hero, then
 * asks a speaker through OSTRAK_EVENT_GETSTORYEVENTSPEECHES: the sender sets ToFetch as the cap,
 * and the answer comes back as SpeechData in the same struct. The answer depends on the speaker,
 * so the same entry can give different names or nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OstrakPsycheTestSupport.h"

namespace
{
using namespace PsycheTest;

class OstrakStoryEventSpeechesTest : public PsycheWorld
{
protected:
    // Event data whose others say "Say/<group>" at every morale level.
    static void AddSpokenEvent(const char* group, float others)
    {
        OstrakEmotionalEventData* data = AddEventData(group, "x", 0.0f, others);
        // Levels 0 to 4 all get the same text, so the speaker's morale does not affect which id
        // comes back.
        for (uint32_t morale = 0; morale < 5; ++morale)
        {
            OstrakEventTextData text;
            text.TextsPath = NameString((std::string("Say/") + group).c_str());
            text.Morale = morale;
            data->OthersTexts.Add(text);
        }
    }
    static OstrakStoryEventSpeechesInfo Ask(OstrakGameEntity* speaker, int32_t toFetch)
    {
        OstrakStoryEventSpeechesInfo info;
        info.ToFetch = toFetch;
        speaker->GetHost().SendEvent(OSTRAK_EVENT_GETSTORYEVENTSPEECHES, &info, true);
        return info;
    }
    static std::vector<std::string> Ids(const OstrakStoryEventSpeechesInfo& info)
    {
        std::vector<std::string> out;
        for (const OstrakStoryEventSpeech& speech : info.SpeechData)
            out.push_back(speech.SpeechID.GetTextSafe());
        return out;
    }
    // Zero code units are skipped, so padding or a terminator in HeroName cannot spoil the
    // comparison.
    static std::u16string Name(const OstrakStoryEventSpeech& speech)
    {
        std::u16string out;
        for (uint16_t unit : speech.HeroName)
            if (unit)
                out += char16_t(unit);
        return out;
    }
};

// Logged as E12, E30, E0, the answer reads newest first: E0, E30, E12. With a cap of 1 strength
// decides what stays, and E30 beats the newer E0; a negative cap yields nothing.
TEST_F(OstrakStoryEventSpeechesTest, TheStrongestStayAndFewerKeepTheNewestFirstOrder)
{
    // The tags differ only in case, and Hal still counts as a friend below.
    OstrakItemEntity* ann = AddDweller({"Ann", {"family"}});
    OstrakItemEntity* hal = AddDweller({"Hal", {"FAMILY"}});
    AddSpokenEvent("E0", 0.0f);
    AddSpokenEvent("E12", 12.0f);
    AddSpokenEvent("E30", 30.0f);
    SetClock(3, 9);
    Log(hal, "E12", "x");
    Log(hal, "E30", "x");
    Log(hal, "E0", "x");
    Log(hal, "E30", "x", OSTRAK_DIARY_COVERED);  // never spoken about
    SetClock(3, 11);

    const OstrakStoryEventSpeechesInfo all = Ask(ann, 5);
    EXPECT_EQ(Ids(all), (std::vector<std::string>{"Say/E0", "Say/E30", "Say/E12"}));
    ASSERT_EQ(all.SpeechData.Size(), 3);
    EXPECT_FLOAT_EQ(all.SpeechData[1].DepressionModifier, 30.0f);
    EXPECT_TRUE(all.SpeechData[1].IsFriend);
    EXPECT_TRUE(all.SpeechData[1].HeroIsMale);

    const OstrakStoryEventSpeechesInfo one = Ask(ann, 1);
    EXPECT_EQ(Ids(one), std::vector<std::string>{"Say/E30"});
    EXPECT_TRUE(Ask(ann, -3).SpeechData.IsEmpty());
    // The hero speaks as the owner: no texts for him.
    EXPECT_TRUE(Ask(hal, 5).SpeechData.IsEmpty());
}

TEST_F(OstrakStoryEventSpeechesTest, AKidNamesAFormerProtectorByTheProtectorName)
{
    LoadBiographyTexts();
    OstrakItemEntity* pat = AddDweller({"Pat", {}, false, true, nullptr, nullptr, nullptr, "PatProtector"});
    OstrakItemEntity* kid = AddDweller({"Kim", {}, true});
    OstrakItemEntity* ann = AddDweller({"Ann"});
    // The child component lists Pat as a former protector, so the child gets the protector name
    // while Ann, asked about the same entry, gets the plain one.
    auto* child = new ChildAnswers();
    child->FormerProtectors.push_back(pat->GetGUID());
    kid->GetHost().AddComponent(child);
    AddSpokenEvent("E12", 12.0f);
    Log(pat, "E12", "x");

    const OstrakStoryEventSpeechesInfo kids = Ask(kid, 5);
    ASSERT_EQ(kids.SpeechData.Size(), 1);
    EXPECT_EQ(Name(kids.SpeechData[0]), u"Mama");
    EXPECT_FALSE(kids.SpeechData[0].HeroIsMale);
    const OstrakStoryEventSpeechesInfo adults = Ask(ann, 5);
    ASSERT_EQ(adults.SpeechData.Size(), 1);
    EXPECT_EQ(Name(adults.SpeechData[0]), u"Pat");
}
}  // namespace
