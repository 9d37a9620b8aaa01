/*
 * Checks how a dweller's personality component answers queries about who it is and who its friends
 * are, and how it carries out the end-of-story decision. The tests build dwellers in a
 * PsycheWorld, send events to their hosts and read the answers from records the handlers fill in
 * place. The decision test calls the component directly, then reads the global diary, the scavenge
 * return system and the global state. Those globals are shared, so the order of its two decisions
 * matters: the second one's diary entry is counted on top of the first's.
 */
#include <gtest/gtest.h>

#include <string>

#include "Ostrak/Components/OstrakPersonalityComponent.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Tests/Ostrak/Psyche/OstrakPsycheTestSupport.h"
#include "Support/ExpectedAssertions.h"

namespace
{
using namespace PsycheTest;

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa". The messages counted here cannot overlap themselves.
int Count(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Notes, at every story event, what the end-of-story decision had done so far.
class DecisionProbe : public OstrakComponent
{
public:
    // Subscribes to the one event the probe needs; HandleEvent can therefore read every payload as
    // a diary entry without looking at the event id.
    DecisionProbe() { EventList.Add(OSTRAK_EVENT_ONSTORYEVENT); }
    const char* GetClassName() const override { return "DecisionProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        auto* entry = static_cast<OstrakDiaryEntry*>(data);
        auto* self = static_cast<OstrakGameEntity*>(GetMyHost()->GetOwnerEntity());
        // The suffixes come in a fixed order and each stands for a state already reached when the
        // entry was announced. A missing suffix is as telling as a present one: it places that
        // change after the announcement, or shows that it did not happen.
        Seen += std::string(entry->GetKindName()) + (self->HasTag("KV1_ENDGAME_CHOOSE_2") ? "+tag" : "") +
                (gOstrakScavengeReturnSystem.IsScavenging(self->GetGUID()) ? "+away" : "") +
                (gOstrakGlobalState.KV1_AlternateVictory ? "+victory" : "") + ";";
    }
    std::string Seen;
};

class OstrakPersonalityComponentTest : public PsycheWorld
{
protected:
    // The record is filled by the handler during SendEvent and returned by value. A presetTag goes
    // into its tag list beforehand, so the caller can tell a query that replaces the list from one
    // that leaves it alone.
    static OstrakPersonalInfo Ask(OstrakGameEntity* character, uint32_t eventId, const char* presetTag = nullptr)
    {
        OstrakPersonalInfo record;
        if (presetTag)
            record.GroupTags.Add(NameString(presetTag));
        character->GetHost().SendEvent(eventId, &record, true);
        return record;
    }
    // Only Other is filled in; the handler writes Friends and OtherIsMale into the same record.
    static OstrakAreWeFriendsInfo Friends(OstrakGameEntity* asking, OstrakGameEntity* other)
    {
        OstrakAreWeFriendsInfo query;
        query.Other = other;
        asking->GetHost().SendEvent(OSTRAK_EVENT_AREWEFRIENDS, &query, true);
        return query;
    }
};

TEST_F(OstrakPersonalityComponentTest, TheRecordItsNamesAndTheMissingProtectorText)
{
    LoadBiographyTexts();
    // The two flags after the tags make a kid and a female: the answers below have IsMale false
    // for Pat and IsKid true for Kim.
    OstrakItemEntity* pat = AddDweller({"Pat", {"Family"}, false, true, nullptr, nullptr, "LOG_PAT", "PatProtector"});
    OstrakItemEntity* kid = AddDweller({"Kim", {}, true, false, nullptr, nullptr, nullptr, "Nobody"});
    OstrakItemEntity* bob = AddDweller({"Bob"});

    testing::internal::CaptureStderr();
    const OstrakPersonalInfo full = Ask(pat, OSTRAK_EVENT_GETPERSONALINFO, "Stale");
    // Pat's protector has a localized name, so the capture must stay free of the error that Kim's
    // unknown protector causes below.
    EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), "NO LOCALIZED PROTECTOR NAME"), 0);
    EXPECT_STREQ(full.Name.GetText(), "Pat");
    EXPECT_STREQ(full.LocalizedName.GetText(), "Names/Pat");
    EXPECT_STREQ(full.LocalizedProtectorName.GetText(), "Names/PatProtector");
    EXPECT_STREQ(full.BioLogID.GetText(), "LOG_PAT");
    EXPECT_STREQ(full.PortraitTextureName.GetText(), "UI/Characters/Characters_02.dds");
    EXPECT_EQ(full.PortraitTextureTileData.y, 2.0f);
    EXPECT_FALSE(full.IsMale);
    EXPECT_FALSE(full.IsKid);
    EXPECT_TRUE(full.CharacterGUID == pat->GetGUID());
    // One tag, not two: the full query drops the preset "Stale" before adding the dweller's own
    // tags.
    ASSERT_EQ(full.GroupTags.Size(), 1);
    EXPECT_STREQ(full.GroupTags[0].GetText(), "Family");
    // The simple query does not touch the tag list, so "Stale" survives and "Family" is not added.
    const OstrakPersonalInfo simple = Ask(pat, OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, "Stale");
    ASSERT_EQ(simple.GroupTags.Size(), 1);
    EXPECT_STREQ(simple.GroupTags[0].GetText(), "Stale");

    testing::internal::CaptureStderr();
    const OstrakPersonalInfo kids = Ask(kid, OSTRAK_EVENT_GETPERSONALINFO);
    Ask(kid, OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
    const std::string log = testing::internal::GetCapturedStderr();
    // Two reports for two queries: the full and the simple one each look up the protector's name.
    EXPECT_EQ(Count(log, "ERROR: NO LOCALIZED PROTECTOR NAME FOR CHARACTER [Kim] WITH PROTECTOR NAME [Nobody]"), 2);
    // A failed lookup still yields the formed id, so the caller gets "Names/Nobody" and not an
    // empty name.
    EXPECT_STREQ(kids.LocalizedProtectorName.GetText(), "Names/Nobody");
    EXPECT_TRUE(kids.IsKid);
    // Bob was given no protector at all, which leaves the name empty instead of forming an id from
    // the directory alone.
    EXPECT_TRUE(Ask(bob, OSTRAK_EVENT_GETPERSONALINFO).LocalizedProtectorName.IsEmpty());

    // The formed ids are cut at 255 characters.
    gOstrakMainParams.CharacterLocalizedNamesDirectory = NameString(std::string(300, 'd').c_str());
    // 300 characters of directory alone exceed the limit, so the result is exactly 255 long and
    // Bob's name is lost from its end.
    EXPECT_EQ(std::string(Ask(bob, OSTRAK_EVENT_GETPERSONALINFO).LocalizedName.GetText()).size(), 255u);
}

TEST_F(OstrakPersonalityComponentTest, FriendsShareATagIgnoringCaseAndNamesJoinTheDiaryOnce)
{
    OstrakItemEntity* ann = AddDweller({"Ann", {"Family"}});
    // "FAMILY" is Bob's second tag and differs in case from Ann's, so a match needs every tag
    // compared, and without regard to case.
    OstrakItemEntity* bob = AddDweller({"Bob", {"Loners", "FAMILY"}, false, true});
    OstrakItemEntity* cid = AddDweller({"Cid", {""}});
    OstrakItemEntity* dan = AddDweller({"Dan", {""}});
    OstrakItemEntity* twin = AddDweller({"Ann", {"Other"}});
    struct Case
    {
        OstrakGameEntity* asking;
        OstrakGameEntity* other;
        bool friends;
        bool otherIsMale;
    } cases[] = {{ann, bob, true, false}, {bob, ann, true, true}, {cid, dan, true, true},
                 {ann, cid, false, true}, {twin, ann, false, true}};
    // Ann and Bob are asked in both directions: friendship is the same either way, while
    // OtherIsMale describes the one asked about, so it is false for Bob and true for Ann.
    for (const Case& c : cases)
    {
        const OstrakAreWeFriendsInfo answer = Friends(c.asking, c.other);
        EXPECT_EQ(answer.Friends, c.friends);
        EXPECT_EQ(answer.OtherIsMale, c.otherIsMale);
    }
    // The twin has other tags but the same name, and the name alone decides whether a character
    // joins the diary: five dwellers give four records.
    int anns = 0;
    for (const OstrakPersonalInfo& character : gOstrakDiary.GetCharacters())
        anns += character.Name == NameString("Ann");
    EXPECT_EQ(anns, 1);
    EXPECT_EQ(gOstrakDiary.GetCharacters().Size(), 4);
}

TEST_F(OstrakPersonalityComponentTest, TheStoryEndingDecision)
{
    // Names the assertion that decision 1 is bound to raise here; it must be declared before the
    // decision runs.
    const TestSupport::ExpectedAssertions assertionsExpected{"gOstrakGameDelegate.IsScavenge()"};
    OstrakItemEntity* ann = AddDweller({"Ann"});
    auto* component = static_cast<OstrakPersonalityComponent*>(
        ann->GetHost().FindComponentByClassName(NameString("OstrakPersonalityComponent"), false));
    ASSERT_NE(component, nullptr);
    // No panel screen here: opening the box does nothing.
    ann->GetHost().SendEvent(OSTRAK_EVENT_KV1_END_GAME_CHOOSE, nullptr, true);

    testing::internal::CaptureStderr();
    // The numbers cross: decision 2 sets the tag ending in 1, and decision 1 further down sets the
    // tag ending in 2.
    component->OnEndGameDecision(2);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ann->HasTag("KV1_ENDGAME_CHOOSE_1"));
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    EXPECT_STREQ(gOstrakDiary.GetEntry(0)->GetKindName(), "KV_Story1_AfterAlmostSuicide");
    EXPECT_STREQ(gOstrakDiary.GetEntry(0)->GetSubId(), "default");
    EXPECT_FALSE(gOstrakGlobalState.KV1_AlternateVictory);

    // The trauma effect has to be configured before decision 1, whose diary entry takes its sub-id
    // "Suicide" from this kind of trauma.
    auto* suicide = new OstrakTraumaEffectData();
    suicide->EffectId = OSTRAK_TRAUMA_SUICIDE;
    suicide->EventGroupId = NameString("Trauma");
    gOstrakEmotionalInfluenceConfig.TraumaEffects.Add(suicide);
    // Added only now, so that Seen holds nothing from decision 2.
    auto* probe = new DecisionProbe();
    ann->GetHost().AddComponent(probe);
    gOstrakScavengeReturnSystem.Reset();
    // Ann is put on the scavengers' list so that the test can tell when the decision takes her off
    // it: still listed at the diary entry, gone once the call returns.
    gOstrakScavengeReturnSystem.RegisterScavenger(ann);
    testing::internal::CaptureStderr();
    component->OnEndGameDecision(1);
    const std::string log = testing::internal::GetCapturedStderr();
    // He does not come back, and no death entry follows the trauma entry.
    EXPECT_EQ(gOstrakScavengeReturnSystem.GetCount(), 0);
    gOstrakScavengeReturnSystem.Reset();
    // Not on a scavenging night here: reported, and carried on.
    EXPECT_NE(log.find("gOstrakGameDelegate.IsScavenge()"), std::string::npos);
    // One event only, with the tag set and Ann still away but no "+victory": the victory flag is
    // raised after the entry is announced, as the next check confirms.
    EXPECT_EQ(probe->Seen, "Trauma+tag+away;");
    EXPECT_TRUE(gOstrakGlobalState.KV1_AlternateVictory);
    EXPECT_FALSE(gOstrakDiary.Locked);
    // One entry from decision 2 and one from decision 1; a separate death entry would make three.
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 2);
    const OstrakDiaryEntry* trauma = gOstrakDiary.GetEntry(1);
    EXPECT_EQ(trauma->GetKind(), OSTRAK_DIARY_TRAUMA);
    EXPECT_EQ(trauma->Flags & OSTRAK_DIARY_GRAVE_EVENT, uint32_t(OSTRAK_DIARY_GRAVE_EVENT));
    EXPECT_STREQ(trauma->GetSubId(), "Suicide");
}
}  // namespace
