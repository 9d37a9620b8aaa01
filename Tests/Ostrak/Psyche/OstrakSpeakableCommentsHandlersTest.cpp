// The comment lines of the running game's timeline: which dweller says
// which line on story items, peeps, used and found items, diary entries and
// triggers, and which lines fire only once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/ExpectedAssertions.h"
#include "Tests/Ostrak/Psyche/OstrakPsycheTestSupport.h"

namespace
{
using PsycheTest::DwellerSpec;
using PsycheTest::PsycheWorld;
}  // namespace

namespace
{
// Shared by the probes of both dwellers, so the order of the entries is the order of speaking
// across dwellers. SetUp and Said() empty it.
std::vector<std::string> gSaid;

// Writes down every line a dweller is asked to say, with how it is asked.
class SpeechProbe : public OstrakComponent
{
public:
    // Subscribing to the speak event is all the probe needs: it answers nothing and just records.
    explicit SpeechProbe(const char* who) : Who(who) { EventList.Add(OSTRAK_EVENT_SPEAK); }
    const char* GetClassName() const override { return "SpeechProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        const auto* request = static_cast<SpeechRequest*>(data);
        // A request to Marta with priority 1000 and MarkDuringSpeech set reads
        // "Marta:Comments/Use/A@1000m"; an "s" would follow if the repetition filter were skipped.
        // Texts[0] is the one text looked at.
        gSaid.push_back(Who + ":" + request->Texts[0].GetTextSafe() + "@" + std::to_string(request->Priority) +
                        (request->MarkDuringSpeech ? "m" : "") + (request->SkipRepetitionFilter ? "s" : ""));
    }
    std::string Who;
};

class OstrakSpeakableCommentsHandlersTest : public PsycheWorld
{
protected:
    void SetUp() override
    {
        PsycheWorld::SetUp();
        gSaid.clear();
        // The timeline name is global state, so it is kept here and put back in TearDown.
        SavedTimeline = gOstrakGlobalState.GameSetup.Info.TimelineName;
        gOstrakGlobalState.GameSetup.Info.TimelineName = NameString("Main");
        Marta = AddDweller(DwellerSpec("Marta"), false);
        // Entity and dweller names differ, which shows which one a handler matches: item and event
        // lines go by names like "MartaEntity", triggers by names like "Marta".
        Marta->SetName("MartaEntity");
        Marta->GetHost().AddComponent(new SpeechProbe("Marta"));
        Pavle = AddDweller(DwellerSpec("Pavle"), false);
        Pavle->SetName("PavleEntity");
        Pavle->GetHost().AddComponent(new SpeechProbe("Pavle"));
        // "Other" goes in first, so a lookup that simply took the first timeline would fail the
        // tests. Main() relies on this order for its index.
        OstrakCommentTimeline other;
        other.Timeline = NameString("Other");
        Config.Timelines.Add(other);
        OstrakCommentTimeline main;
        main.Timeline = NameString("Main");
        Config.Timelines.Add(main);
    }
    void TearDown() override
    {
        Config.Clear();
        gOstrakGlobalState.GameSetup.Info.TimelineName = SavedTimeline;
        PsycheWorld::TearDown();
    }
    OstrakCommentTimeline& Main() { return Config.Timelines[1]; }
    // Returns the lines said since the last call and forgets them, so two checks in a row never
    // see the same line.
    std::string Said()
    {
        std::string out;
        for (const std::string& line : gSaid)
            out += line + ";";
        gSaid.clear();
        return out;
    }
    // Fits the entry types that have an ItemName; story item, event and trigger lines name their
    // key field differently and are filled in by hand.
    template <class T>
    static T Line(const char* name, const char* text)
    {
        T line;
        line.ItemName = NameString(name);
        line.Text = NameString(text);
        return line;
    }

    OstrakSpeakableCommentsConfig Config;
    NameString SavedTimeline;
    OstrakItemEntity* Marta = nullptr;
    OstrakItemEntity* Pavle = nullptr;
};

// Using a story item says nothing at once: it leaves one pending line, which SpeakPendingComment
// says and uses up. Both entries match here, and the later one replaces the earlier, so only
// "Second" is heard.
TEST_F(OstrakSpeakableCommentsHandlersTest, StoryItemLineWaitsForTheMessageBoxAndTheLastEntryWins)
{
    for (const char* text : {"Comments/Radio/First", "Comments/Radio/Second"})
    {
        OstrakStoryItemCommentEntry line;
        line.StoryItemName = NameString("RadioEntity");
        line.Text = NameString(text);
        Main().StoryItemComments.Add(line);
    }
    Config.ResetForLevel();
    ASSERT_EQ(Config.GetCurrentCommentTimeline(), &Main());
    // Story items are matched by entity name, so a renamed dweller entity can play the radio.
    Pavle->SetName("RadioEntity");
    Config.OnStoryItemUse(Marta, Pavle);
    EXPECT_EQ(Said(), "");
    Config.SpeakPendingComment();
    EXPECT_EQ(Said(), "Marta:Comments/Radio/Second@1000m;");
    Config.SpeakPendingComment();
    EXPECT_EQ(Said(), "");
}

TEST_F(OstrakSpeakableCommentsHandlersTest, SpeakerRemovedBeforeTheBoxClosesSaysNothing)
{
    OstrakStoryItemCommentEntry line;
    line.StoryItemName = NameString("PavleEntity");
    line.Text = NameString("Comments/Radio/First");
    Main().StoryItemComments.Add(line);
    Config.ResetForLevel();
    Config.OnStoryItemUse(Marta, Pavle);
    testing::internal::CaptureStderr();
    // The speaker goes away while the line is still pending; SpeakPendingComment has to notice
    // that Marta no longer exists and drop the line.
    gOstrakScene->RemoveDweller(Marta);
    gEntityManager.DestroyEntity(Marta);
    testing::internal::GetCapturedStderr();
    Config.SpeakPendingComment();
    EXPECT_EQ(Said(), "");
}

TEST_F(OstrakSpeakableCommentsHandlersTest, WithoutTheGamesTimelineNothingIsSaidButEventsAreLogged)
{
    // No timeline has this name, so after ResetForLevel the current timeline is null, and each
    // handler called below has to cope with that.
    gOstrakGlobalState.GameSetup.Info.TimelineName = NameString("Missing");
    OstrakOnEventCommentEntry line;
    line.EventName = NameString(OstrakDiaryEntry().GetKindName());
    line.DwellerName = NameString("MartaEntity");
    line.Text = NameString("Comments/Event");
    Main().OnEventComments.Add(line);
    Main().OnItemUseComments.Add(Line<OstrakOnItemUseCommentEntry>("PavleEntity", "Comments/Use"));
    Config.ResetForLevel();
    EXPECT_EQ(Config.GetCurrentCommentTimeline(), nullptr);
    OstrakDiaryEntry entry;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Config.OnEvent(Marta, &entry);
    // The flush comes before the captured streams are read, so that the log line is in them. Both
    // streams are joined because the check does not depend on which one carries it.
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("OstrakSpeakableCommentsConfig::OnEvent(MartaEntity, ") + entry.GetKindName() +
                       ")"),
              std::string::npos)
        << log;
    Config.OnItemUse(Marta, Pavle);
    Config.OnPeepAction(Marta, Pavle);
    EXPECT_EQ(Said(), "");
}

// Event lines are not used up: two rounds over both dwellers make four calls, and Marta, whose
// entity name matches, speaks in each round.
TEST_F(OstrakSpeakableCommentsHandlersTest, EventLinesRepeatForTheNamedDwellerOnly)
{
    OstrakDiaryEntry entry;
    OstrakOnEventCommentEntry line;
    line.EventName = NameString(entry.GetKindName());
    line.DwellerName = NameString("MartaEntity");
    line.Text = NameString("Comments/Event");
    Main().OnEventComments.Add(line);
    line.DwellerName = NameString();
    Main().OnEventComments.Add(line);  // an empty name matches nobody
    Config.ResetForLevel();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 2; ++i)
    {
        Config.OnEvent(Marta, &entry);
        Config.OnEvent(Pavle, &entry);
    }
    GameConsole::Flush();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Said(), "Marta:Comments/Event@1000m;Marta:Comments/Event@1000m;");
}

TEST_F(OstrakSpeakableCommentsHandlersTest, UseAndPeepLinesFireOncePerLoad)
{
    // Both lines match the same item and fire in one call, in list order, unlike found-item lines,
    // of which one fires per call.
    Main().OnItemUseComments.Add(Line<OstrakOnItemUseCommentEntry>("PavleEntity", "Comments/Use/A"));
    Main().OnItemUseComments.Add(Line<OstrakOnItemUseCommentEntry>("PavleEntity", "Comments/Use/B"));
    Main().OnPeepActionComments.Add(Line<OstrakOnItemUseCommentEntry>("PavleEntity", "Comments/Peep"));
    Config.ResetForLevel();
    Config.OnItemUse(Marta, Pavle);
    EXPECT_EQ(Said(), "Marta:Comments/Use/A@1000m;Marta:Comments/Use/B@1000m;");
    Config.OnItemUse(Marta, Pavle);
    EXPECT_EQ(Said(), "");
    // Peep lines use the same record type but sit in their own list, so the earlier OnItemUse
    // calls have not spent this one.
    Config.OnPeepAction(Marta, Pavle);
    Config.OnPeepAction(Marta, Pavle);
    EXPECT_EQ(Said(), "Marta:Comments/Peep@1000m;");
    // Level start does not bring used lines back.
    Config.ResetForLevel();
    Config.OnItemFind(Marta, Pavle);
    EXPECT_EQ(Said(), "");
}

// An empty dweller name on a trigger line means anybody in the scene, whereas on an event line it
// matches nobody. The first dweller to arrive uses the line up and gets its tag, so Marta's later
// visit does nothing.
TEST_F(OstrakSpeakableCommentsHandlersTest, TriggerLineWithoutDwellerFiresForTheFirstComerOnly)
{
    OstrakOnTriggerCommentEntry anyone;
    anyone.TriggerName = NameString("Cellar");
    anyone.Text = NameString("Comments/Cellar");
    anyone.Tag = NameString("SawCellar");
    Main().OnTriggerComments.Add(anyone);
    OstrakOnTriggerCommentEntry absent;
    absent.TriggerName = NameString("Cellar");
    absent.DwellerName = NameString("Nobody");
    absent.Text = NameString("Comments/Nobody");
    Main().OnTriggerComments.Add(absent);
    Config.ResetForLevel();
    testing::internal::CaptureStdout();
    // "Attic" matches no line and uses nothing up.
    Config.OnTrigger(NameString("Pavle"), NameString("Attic"));
    Config.OnTrigger(NameString("Pavle"), NameString("Cellar"));
    Config.OnTrigger(NameString("Marta"), NameString("Cellar"));
    Config.OnTrigger(NameString("Nobody"), NameString("Cellar"));
    GameConsole::Flush();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Said(), "Pavle:Comments/Cellar@1000m;");
    EXPECT_TRUE(Pavle->HasTag("SawCellar"));
    EXPECT_FALSE(Marta->HasTag("SawCellar"));
    // Nobody is no dweller of the scene: the line stays for a later visit.
    EXPECT_TRUE(Main().OnTriggerComments[1].Active);
}

// Each call takes the first matching line that is still active: the first call says the text and
// reports the missing group, the second logs the quest. The Knife line stays active through both;
// the store holds a Radio but no Knife.
TEST_F(OstrakSpeakableCommentsHandlersTest, FoundItemLinesFireOneAtATimeWithTheirQuestEvents)
{
    // The item list and the shared store are global, so the list is copied here and restored at
    // the end, where the store is emptied too.
    const DynArray<OstrakItemElementConfig> savedItems = gOstrakItemConfig.Entries;
    OstrakItemElementConfig radio;
    radio.Name = NameString("Radio");
    radio.StackSize = 10;
    gOstrakItemConfig.Entries.Add(radio);
    gOstrakGlobalState.GlobalInventory.Elements.Clear();
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Radio"), 1);

    auto found = Line<OstrakOnItemFindCommentEntry>("Radio", "Comments/Find/First");
    // An event without a group logs an error that names the event, yet the text is still said and
    // the line still spent.
    found.Event = NameString("FoundRadio");  // no group: reported, no quest
    Main().OnItemFindComments.Add(found);
    auto quest = Line<OstrakOnItemFindCommentEntry>("Radio", "");
    quest.EventGroup = NameString("RadioQuest");  // the event stays "default"
    Main().OnItemFindComments.Add(quest);
    Main().OnItemFindComments.Add(Line<OstrakOnItemFindCommentEntry>("Knife", "Comments/Find/Knife"));
    Config.ResetForLevel();

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        // The missing group is a broken invariant of the data as well.
        TestSupport::ExpectedAssertions broken({"CurrentCommentTimeline->OnItemFindComments[i].EventGroupName"});
        Config.OnItemFind(Marta, nullptr);
    }
    GameConsole::Flush();
    std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(Said(), "Marta:Comments/Find/First@1000m;");
    EXPECT_NE(log.find("[ERROR] NULL GROUP FOR EVENT FoundRadio"), std::string::npos) << log;
    EXPECT_FALSE(Main().OnItemFindComments[0].Active);
    EXPECT_TRUE(Main().OnItemFindComments[1].Active);

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // The capture is started afresh, so the check for "NULL GROUP" covers this call alone: a line
    // with a group raises no such error.
    Config.OnItemFind(Marta, nullptr);
    GameConsole::Flush();
    log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(Said(), "");  // the quest line has no text
    EXPECT_FALSE(Main().OnItemFindComments[1].Active);
    EXPECT_EQ(log.find("NULL GROUP"), std::string::npos) << log;
    DynArray<OstrakDiaryEntry*> quests;
    gOstrakDiary.FindEntriesByClassName(quests, "OstrakDiaryEntryQuest");
    // One entry after two calls: the line without a group made no quest. The group becomes the
    // title and the event the description.
    EXPECT_EQ(quests.Size(), 1);
    for (OstrakDiaryEntry* entry : quests)
    {
        auto* logged = static_cast<OstrakDiaryEntryQuest*>(entry);
        EXPECT_STREQ(logged->Title.GetTextSafe(), "RadioQuest");
        EXPECT_STREQ(logged->Description.GetTextSafe(), "default");
    }
    EXPECT_TRUE(Main().OnItemFindComments[2].Active);

    gOstrakGlobalState.GlobalInventory.Elements.Clear();
    gOstrakItemConfig.Entries = savedItems;
}
}  // namespace
