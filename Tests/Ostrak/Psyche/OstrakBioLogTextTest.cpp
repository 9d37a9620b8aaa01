/*
 * Checks which biography texts a dweller can get for a diary entry and which one is finally taken.
 * AppendBioLogEntryText collects candidate ids from a catalog, narrowed by the dweller's link to
 * the entry's hero and by the psyche tags. PickUnusedBioLogText then drops the ids already held in
 * dwellers' memories. Required events and history tiers are tested on their own, and the last test
 * runs the chain by adding an entry to the diary. The tests work on global state (diary,
 * configuration, strings), which the fixture prepares before each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OstrakPsycheTestSupport.h"
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Psyche/OstrakBioLogSettingsEntry.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

namespace
{
using namespace PsycheTest;

// Answers the psyche query with whatever the test sets.
class PsycheAnswer : public OstrakComponent
{
public:
    // HandleEvent ignores the event id and casts its data straight to OstrakPsycheInfo, so no
    // event with another payload may be listed here.
    PsycheAnswer() { EventList.Add(OSTRAK_EVENT_GETPSYCHEINFO); }
    const char* GetClassName() const override { return "PsycheAnswer"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        static_cast<OstrakPsycheInfo*>(data)->PsycheTag = Tag;
        static_cast<OstrakPsycheInfo*>(data)->PsycheTagModifier = Modifier;
    }
    NameString Tag, Modifier;
};

// Keeps order and duplicates, so a comparison with an expected list checks both.
std::vector<std::string> Texts(const DynArray<NameString>& names)
{
    std::vector<std::string> out;
    for (const NameString& name : names)
        out.push_back(name.GetTextSafe());
    return out;
}

// Fixture with one story event, "Died"/"x", that has separate catalogs for the hero and for
// onlookers.
class OstrakBioLogTextTest : public PsycheWorld
{
protected:
    void SetUp() override
    {
        PsycheWorld::SetUp();
        LoadBiographyTexts();
        OstrakStoryEventConfigEntry* died = AddEvent("Died", "x");
        died->BioLogSpectatorTextCatalog = NameString("Bio/Died/Spectator");
        died->BioLogHeroTextCatalog = NameString("Bio/Died/Hero");
    }
    // Builds an entry that stays outside the diary. Title and Description repeat the pair
    // registered in SetUp and are filled in before the config entry is resolved. Owned keeps the
    // entry alive until the fixture goes.
    OstrakDiaryEntry* DiedEntry(OstrakGameEntity* hero)
    {
        Owned.emplace_back(new OstrakDiaryEntryPlainText(hero, 0));
        auto* entry = static_cast<OstrakDiaryEntryPlainText*>(Owned.back().get());
        entry->Title = NameString("Died");
        entry->Description = NameString("x");
        entry->ResolveConfigEntry();
        return entry;
    }
    std::vector<std::unique_ptr<OstrakDiaryEntry>> Owned;
};

TEST_F(OstrakBioLogTextTest, SpectatorCandidatesFollowPerspectiveAndPsyche)
{
    OstrakItemEntity* pat = AddDweller({"Pat", {}, false, true});
    OstrakItemEntity* kid = AddDweller({"Kim", {}, true}, false);
    OstrakItemEntity* ann = AddDweller({"Ann"}, false);
    auto* kidPsyche = new PsycheAnswer();
    kid->GetHost().AddComponent(kidPsyche);
    auto* annPsyche = new PsycheAnswer();
    ann->GetHost().AddComponent(annPsyche);
    // Makes Pat, the hero of the entry, Kim's protector. That is why Kim's cases expect the
    // KIDPERSPECTIVE branch while Ann's stay in the general one.
    gOstrakDiary.SetProtector(kid->GetGUID(), pat->GetGUID());
    OstrakDiaryEntry* died = DiedEntry(pat);

    // The fixture stores one id twice, side by side.
    DynArray<NameString> raw;
    // Tests the fixture data itself: the lists below name each id once, so they say something
    // about dropped twins only if the raw catalog really holds some.
    gStringManager->CollectStringIds("Bio/Died/Spectator", raw);
    bool adjacentTwins = false;
    for (int i = 1; i < raw.Size(); ++i)
        adjacentTwins = adjacentTwins || raw[i] == raw[i - 1];
    EXPECT_TRUE(adjacentTwins);

    const std::string k = "Bio/Died/Spectator/KIDPERSPECTIVE";
    // The search goes from the narrowest folder to the widest. Calm/Shaken has its own texts;
    // Calm/Other has none for the modifier and falls back to Calm/t1; Brave has no folder and
    // falls back to f1. A modifier without a tag counts for nothing.
    struct Case
    {
        OstrakGameEntity* dweller;
        PsycheAnswer* psyche;
        const char* tag;
        const char* modifier;
        std::vector<std::string> expected;
    } cases[] = {
        {kid, kidPsyche, "Calm", "Shaken", {k + "/Calm/Shaken/k1", k + "/Calm/Shaken/k2"}},
        {kid, kidPsyche, "Calm", "Other", {k + "/Calm/t1"}},
        {kid, kidPsyche, "Brave", "", {k + "/f1"}},
        {kid, kidPsyche, "", "Shaken", {k + "/f1"}},
        {ann, annPsyche, "Calm", "", {"Bio/Died/Spectator/Calm/c1"}},
        {ann, annPsyche, "Brave", "", {"Bio/Died/Spectator/s1", "Bio/Died/Spectator/s2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.tag) + "/" + c.modifier);
        // Both fields are set in every round because the cases share one answering component per
        // dweller.
        c.psyche->Tag = NameString(c.tag);
        c.psyche->Modifier = NameString(c.modifier);
        // The function appends, so a list reused between rounds would still hold the previous
        // case's ids.
        DynArray<NameString> out;
        AppendBioLogEntryText(c.dweller, died, nullptr, out);
        EXPECT_EQ(Texts(out), c.expected);
    }
    // The hero's own catalog has no texts.
    DynArray<NameString> own;
    // Pat is the hero here, so the hero catalog applies; when it is empty there is no fallback to
    // the spectator texts.
    AppendBioLogEntryText(pat, died, nullptr, own);
    EXPECT_TRUE(own.IsEmpty());
}

TEST_F(OstrakBioLogTextTest, TextsInUseByAnyDwellerAreNeverPicked)
{
    OstrakItemEntity* ann = AddDweller({"Ann"});
    OstrakItemEntity* bob = AddDweller({"Bob"});
    OstrakEmotionalMemoryData used;
    used.UsedTextID = NameString("Bio/Died/Spectator/s1");
    // Bob holds s1, yet the pick below is made for Ann: a text used by one dweller is closed to
    // the others.
    Emotions(bob)->EventsMemory.Add(used);
    // Repeated so that a pick that varies from call to call cannot pass by luck.
    for (int i = 0; i < 8; ++i)
    {
        DynArray<NameString> candidates;
        candidates.Add(NameString("Bio/Died/Spectator/s1"));
        candidates.Add(NameString("Bio/Died/Spectator/s2"));
        // The list is filtered in place and the index refers to what remains: s2 starts at index 1
        // and is returned as 0.
        ASSERT_EQ(PickUnusedBioLogText(ann, candidates), 0);
        EXPECT_EQ(Texts(candidates), std::vector<std::string>{"Bio/Died/Spectator/s2"});
    }
    used.UsedTextID = NameString("Bio/Died/Spectator/s2");
    // Now Bob holds s1 and Ann herself holds s2. Her own memory counts too, so nothing is left and
    // the result is -1.
    Emotions(ann)->EventsMemory.Add(used);
    DynArray<NameString> candidates;
    candidates.Add(NameString("Bio/Died/Spectator/s1"));
    candidates.Add(NameString("Bio/Died/Spectator/s2"));
    EXPECT_EQ(PickUnusedBioLogText(ann, candidates), -1);
    EXPECT_TRUE(candidates.IsEmpty());
    DynArray<NameString> none;
    EXPECT_EQ(PickUnusedBioLogText(ann, none), -1);
}

TEST_F(OstrakBioLogTextTest, RequirementsOnTheDiaryAndTheTrauma)
{
    OstrakItemEntity* ann = AddDweller({"Ann"});
    OstrakItemEntity* bob = AddDweller({"Bob"});
    // With InvertCondition the requirement holds as long as the diary has no matching entry, which
    // is the state at this point.
    OstrakBioLogRequiredEventsEntry inverted;
    inverted.EventID = NameString("DwellerDied");
    inverted.InvertCondition = true;
    OstrakBioLogRequiredEventsEntry plain = inverted;
    plain.InvertCondition = false;
    EXPECT_TRUE(inverted.IsSatisfied(ann));
    EXPECT_FALSE(plain.IsSatisfied(ann));

    gOstrakDiary.LogDwellerDied(bob, NameString("Cold"), 0);
    OstrakBioLogRequiredEventsEntry hero = plain;
    // The lower-case spelling must still match the logged event.
    hero.EventID = NameString("dwellerdied");
    // EventHero asks for an entry about the dweller itself. Without it the entry must be about
    // somebody else, so the plain requirement holds for Ann and fails for Bob, who died.
    hero.EventHero = true;
    EXPECT_TRUE(hero.IsSatisfied(bob));
    EXPECT_FALSE(hero.IsSatisfied(ann));
    EXPECT_TRUE(plain.IsSatisfied(ann));
    EXPECT_FALSE(plain.IsSatisfied(bob));
    EXPECT_FALSE(inverted.IsSatisfied(ann));
    OstrakBioLogRequiredEventsEntry sub = plain;
    // The death was logged with "Cold", so a different sub id must not match.
    sub.EventSubID = NameString("Hunger");
    EXPECT_FALSE(sub.IsSatisfied(ann));

    // No EventID here, so the trauma limit alone decides. The limit is inclusive: 30.0 passes at
    // 30 and 30.5 fails. Inverting does not turn a failed limit into a pass, as 31.0 at 30 shows,
    // and a limit of -1 never holds in these cases.
    OstrakBioLogRequiredEventsEntry trauma;
    trauma.TraumaLimit = 30;
    struct Case
    {
        float value;
        int32_t limit;
        bool invert;
        bool holds;
    } cases[] = {{30.0f, 30, false, true}, {30.5f, 30, false, false}, {0.0f, -1, false, false},
                 {0.0f, -1, true, false}, {31.0f, 30, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Emotions(ann)->TraumaValue = c.value;
        trauma.TraumaLimit = c.limit;
        trauma.InvertCondition = c.invert;
        EXPECT_EQ(trauma.IsSatisfied(ann), c.holds);
    }
}

TEST_F(OstrakBioLogTextTest, HistoryTiersAndTheWarEndedEpilogue)
{
    OstrakBioLogSettingsEntry settings;
    settings.DwellerID = NameString("LOG_ANN");
    settings.DwellerHistory.Resize(3);
    // Stands first in tier 0 but requires a death the diary does not have, so the tier must move
    // on to its next entry.
    OstrakBioLogDwellerHistoryEntry guarded;
    guarded.Text = NameString("Bio/History/Never");
    guarded.RequiredEvents.Resize(1);
    guarded.RequiredEvents[0].EventID = NameString("DwellerDied");
    OstrakBioLogDwellerHistoryEntry tier0, tier1, epilogue;
    tier0.Text = NameString("Bio/History/Tier0");
    tier1.Text = NameString("Bio/History/Tier1");
    epilogue.Text = NameString("Bio/History/Epilogue");
    settings.DwellerHistory[0].DwellerHistoryEntries.Add(guarded);
    settings.DwellerHistory[0].DwellerHistoryEntries.Add(tier0);
    settings.DwellerHistory[1].DwellerHistoryEntries.Add(tier1);
    settings.DwellerHistory[2].DwellerHistoryEntries.Add(epilogue);
    gOstrakEmotionalInfluenceConfig.BioLogSettings.Add(settings);
    AddEventData("DwellerHistory", "", 0.0f, 0.0f);
    AddEventData("WarEnded", "", 0.0f, 0.0f);
    // The last field repeats settings.DwellerID, which ties Ann to the history above.
    OstrakItemEntity* ann = AddDweller({"Ann", {}, false, false, nullptr, nullptr, "LOG_ANN"});

    OstrakDiaryEntryStamp stamp(ann, 0);
    stamp.Type = OSTRAK_DIARY_DWELLERHISTORY;
    struct Case
    {
        // A TextID of -1 asks for all the tiers, and 1 for that tier alone. 2 is a valid index
        // into the three tiers, yet yields nothing: the epilogue is not given out by number.
        int32_t textId;
        std::vector<std::string> expected;
    } cases[] = {{-1, {"Bio/History/Tier0/h0", "Bio/History/Tier1/h1", "Bio/History/Epilogue"}},
                 {1, {"Bio/History/Tier1/h1"}},
                 {2, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.textId);
        OstrakEmotionalMemoryData record;
        record.TextID = c.textId;
        DynArray<NameString> out;
        AppendBioLogEntryText(ann, &stamp, &record, out);
        EXPECT_EQ(Texts(out), c.expected);
    }

    gOstrakDiary.LogWarEnded(ann, 0);
    // The same call is made before and after this flag is set; the second ending must come out as
    // the alternate one.
    gOstrakGlobalState.Escaped = true;
    gOstrakDiary.LogWarEnded(ann, 0);
    ASSERT_GE(gOstrakDiary.GetEntryCount(), 2);
    std::vector<std::string> endings;
    // Other entries may be in the diary, so the kind is checked before the cast.
    for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
        if (entry->GetKind() == OSTRAK_DIARY_WARENDED)
            endings.push_back(static_cast<const OstrakDiaryEntryWarEnded*>(entry)->Ending.GetTextSafe());
    EXPECT_EQ(endings, (std::vector<std::string>{"Bio/History/Epilogue", "Bio/History/EpilogueAlternate"}));
}

TEST_F(OstrakBioLogTextTest, RememberedEventsGetUnusedTexts)
{
    // Ann and Bob both carry Brave, which has no folder and falls back to s1 and s2. Two dwellers
    // share two texts, so the second must get the one the first left.
    OstrakItemEntity* ann = AddDweller({"Ann", {}, false, false, "Brave"});
    OstrakItemEntity* bob = AddDweller({"Bob", {}, false, false, "Brave"});
    OstrakItemEntity* hal = AddDweller({"Hal"});
    AddEventData("Died", "x", 0.0f, 40.0f);
    // The 40 given to "Died" lies above this limit of 30.
    gOstrakEmotionalInfluenceConfig.BioLogAbsDepressionValue = 30.0f;
    AddEventData("Quiet", "x", 0.0f, 0.0f);
    Log(hal, "Quiet", "x");  // the first memory: no text is chosen yet
    // Handed to the diary, so it does not go into Owned. Its fields must be set before AddEntry,
    // the call that creates the memories read below.
    auto* died = new OstrakDiaryEntryPlainText(hal, 0);
    died->Title = NameString("Died");
    died->Description = NameString("x");
    gOstrakDiary.AddEntry(died);
    // References into the memory arrays: logging another event before the checks could leave them
    // dangling.
    const OstrakEmotionalMemoryData& a = Emotions(ann)->EventsMemory.Last();
    const OstrakEmotionalMemoryData& b = Emotions(bob)->EventsMemory.Last();
    EXPECT_FALSE(a.UsedTextID.IsEmpty());
    EXPECT_FALSE(b.UsedTextID.IsEmpty());
    EXPECT_NE(a.UsedTextID, b.UsedTextID);
    EXPECT_TRUE(Emotions(ann)->NewInfoInBio);
    // Hal is the hero of the entry, and the hero catalog has no texts to offer.
    EXPECT_TRUE(Emotions(hal)->EventsMemory.Last().UsedTextID.IsEmpty());
}
}  // namespace
