// The events log and the major event panel on the sample recipe "UI/LogUI":
// which of the night's entries get a block, the calm night, the day title by
// the night's severity, item slots, the major events shown newest first, and
// a shelter with nobody left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Core/CoreInit.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Ostrak/Flow/OstrakFlowStateShelterDay.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelIntro.h"
#include "Ostrak/UI/OstrakUIPanelLog.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryConfig.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakDiaryEntryShelterAttacked.h"
#include "Support/SampleDataTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// Answers the personal-info events with a name.
class NameComponent : public OstrakComponent
{
public:
    // Subscribes to both personal-info events. HandleEvent casts its data to OstrakPersonalInfo
    // without looking at which event it got, so an event added here must carry that type too.
    explicit NameComponent(const char* name) : Name(name)
    {
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO);
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
    }
    const char* GetClassName() const override { return "NameComponent"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        // This name is how a dweller made in the tests is known: a diary entry whose DwellerName
        // is "Bo" is matched against the entity that answers "Bo" here.
        static_cast<OstrakPersonalInfo*>(data)->Name = NameString(Name.c_str());
    }
    std::string Name;
};

// A shelter entry with its texts given as they are.
class TextEntry : public OstrakDiaryEntryPlainText
{
public:
    // Keeps the title as a bare pointer, so the text must outlive the entry; the tests pass
    // literals. The shelter flag set here is what gets the entry into the log, and a test that
    // wants another kind overwrites Flags afterwards.
    TextEntry(const char* dweller, const char16_t* title, bool major = false) : TitleText(title), Major(major)
    {
        DwellerName = NameString(dweller);
        Flags = OSTRAK_DIARY_SHELTER_EVENT;
    }
    void GetDayLogTitle(DynArray<char16_t>& out) const override { Append(out, TitleText); }
    void GetDayLogText(DynArray<char16_t>& out) const override { Append(out, u"what happened"); }
    // Having a picture is what makes an entry major: the log counts such entries for the major
    // event panel, while entries without one only get their block.
    bool HasDayLogPicture() const override { return Major; }
    static void Append(DynArray<char16_t>& out, const char16_t* text)
    {
        // Adds the characters without the closing zero, so an empty title leaves `out` as it was.
        for (; *text; ++text)
            out.Add(*text);
    }
    const char16_t* TitleText;
    bool Major;
};

// Carries the grave flag instead of the shelter one and still has to be shown by the log. It also
// weighs heaviest for the day title, see TheDayTitleFollowsTheNightsSeverity.
class DeathEntry : public OstrakDiaryEntryDwellerDied
{
public:
    explicit DeathEntry(const char* dweller)
    {
        DwellerName = NameString(dweller);
        Flags = OSTRAK_DIARY_GRAVE_EVENT;
    }
    void GetDayLogTitle(DynArray<char16_t>& out) const override { TextEntry::Append(out, u"died"); }
};

// Shared by all NotingPanel objects, in the order they open. It outlives a single screen, so it
// has to be cleared before each case.
std::vector<std::string> gOpened;

// A child of the day log that notes its opening and closes when told.
class NotingPanel : public OstrakUIPanel
{
public:
    // Notes the panel's own name, and for log parameters the day and time too. Numbers are not
    // padded: day 2 at 8:00 on the panel "EventsLog" gives "EventsLog day 2 8:0". With null or
    // other parameters the cast yields null and the name stands alone.
    void Open(OstrakUIPanelParams* params) override
    {
        gOpened.push_back(GetName().GetTextSafe());
        const auto* log = dynamic_cast<OstrakUIPanelLogParams*>(params);
        if (log)
            gOpened.back() += " day " + std::to_string(log->Day) + " " + std::to_string(log->Hour) + ":" +
                              std::to_string(log->Minute);
        OstrakUIPanel::Open(params);
    }
    void PlayOpenSound() override {}
    void PlayCloseSound() override {}
};

// Gives each test a scene with two living dwellers, Ada and Bo, on the morning of war day 2, and
// string and title tables of known content. Most of this lives in globals, so whatever SetUp
// replaces has to be put back in TearDown.
class OstrakUIPanelLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        testing::internal::CaptureStderr();
        gLua.Init();
        LuaBindings::OpenGame(gLua.GetState());
        // The Lua class must be there before the scene and the dwellers are created below. Its
        // five methods are empty, so calling them from the engine does nothing.
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'}) do\n"
                     "  OstrakGameEntity[name] = function(self) end\n"
                     "end\n");
        OstrakScene::Create(NameString(), NameString());
        testing::internal::GetCapturedStderr();
        DwellerTemplate.SetName("Chars/Dweller");
        for (const char* name : {"Ada", "Bo"})
        {
            // The cast is unchecked and relies on an OstrakItemEntityTemplate producing an
            // OstrakItemEntity. The name component goes on before AddDweller, so the dweller
            // already has a name when the scene takes it in.
            auto* d = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
            d->GetHost().AddComponent(new NameComponent(name));
            gOstrakScene->AddDweller(d);
            Dwellers.push_back(d);
        }
        // The tests read texts from a manager holding the single string "DailyLog/Calm", so the
        // expected wording does not hang on the game's own string data. The former manager is kept
        // for TearDown.
        PreviousStrings = gStringManager;
        Strings = new StringManager();
        gStringManager = Strings;
        GameStringGroup* group = new GameStringGroup();
        group->Id = "DailyLog";
        GameString* calm = new GameString();
        calm->Id = "Calm";
        calm->SetText(LANGUAGE_ENGLISH, u"A calm night.");
        group->Strings.Add(calm);
        Strings->GetRootGroup().Groups.Add(group);
        Strings->InvalidateTree();
        // Just these three fields are saved. A test that changes another field of the diary config
        // needs it added here and in TearDown, or the change leaks into later tests.
        SavedConfig.DayLogCalmNightDescription = gOstrakDiaryConfig.DayLogCalmNightDescription;
        SavedConfig.DayLogTitles = gOstrakDiaryConfig.DayLogTitles;
        SavedConfig.DayLogFirstDayTitle = gOstrakDiaryConfig.DayLogFirstDayTitle;
        gOstrakDiaryConfig.DayLogCalmNightDescription = NameString("DailyLog/Calm");
        gOstrakDiaryConfig.DayLogFirstDayTitle = NameString("T/First");
        gOstrakDiaryConfig.DayLogTitles.Reset();
        // The position in this list is the severity of the night: 0 gives "T/Quiet", 1 "T/Trauma",
        // 2 "T/Attack". Leaving it at three entries is deliberate for the title test, where
        // severity 3 falls past the end.
        for (const char* t : {"T/Quiet", "T/Trauma", "T/Attack"})
            gOstrakDiaryConfig.DayLogTitles.Add(NameString(t));
        gOstrakCurrentDateTime.DayOfWar = 2;
        gOstrakCurrentDateTime.Time.Hours = 8;
        gOstrakCurrentDateTime.Time.Minutes = 0;
    }
    void TearDown() override
    {
        // The close state is shared by all panels, not held per panel. Panels that are locals of a
        // test body are already destroyed here, so a close left pending would concern a panel that
        // is gone and would reach into the next test.
        OstrakUIPanel::ClearCloseState();
        // Gives up the reference taken in Root for each element; the call after the loop then
        // carries out the deletions that are waiting, while the managers still run.
        for (UIElement* r : Roots)
            r->Release();
        UIElement::ReleasePendingDeletion();
        gOstrakDiary.Clear();
        gOstrakDiaryConfig.DayLogCalmNightDescription = SavedConfig.DayLogCalmNightDescription;
        gOstrakDiaryConfig.DayLogTitles = SavedConfig.DayLogTitles;
        gOstrakDiaryConfig.DayLogFirstDayTitle = SavedConfig.DayLogFirstDayTitle;
        // The global must point back at the former manager before the test's own is deleted, or it
        // would dangle.
        gStringManager = PreviousStrings;
        delete Strings;
        testing::internal::CaptureStderr();
        // Undoes SetUp in reverse: the scene with its entities goes while Lua is still open, then
        // Lua closes, and the sample managers stop last.
        OstrakScene::Destroy();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gOstrakGlobalState.Clear();
        gOstrakCurrentDateTime = OstrakCurrentDateTime();
        TestSupport::StopSampleManagers();
    }
    // Creates a root from the recipe and remembers it for release in TearDown, so a test must not
    // release it itself. Returns null when the recipe gives no such element; callers assert on
    // that before using it.
    UIElement* Root(const char* name)
    {
        testing::internal::CaptureStderr();
        UIElement* root = UIElement::CreateFromRecipe("UI/LogUI", name, &gUIProperties);
        testing::internal::GetCapturedStderr();
        if (root)
            Roots.push_back(root);
        return root;
    }
    // The blocks of the log's content by name, in order.
    static std::vector<std::string> Blocks(const OstrakUIPanelLog& log)
    {
        std::vector<std::string> names;
        for (UIElement* e = log.GetContent() ? log.GetContent()->GetFirstChild() : nullptr; e; e = e->GetNextSibling())
            names.push_back(e->GetName().GetTextSafe());
        return names;
    }
    static std::u16string TextOf(UIElement* parent, const char* name)
    {
        UIElement* e = parent ? parent->FindElementByName(name) : nullptr;
        return e && e->IsUITextBase() ? std::u16string(static_cast<UITextBase*>(e)->GetText()) : u"<none>";
    }
    // Opens the log for the given day at 8:00. It captures stdout and stderr itself, and gtest
    // allows one capture per stream at a time, so a caller must end its own captures before
    // calling. The parameters live only for the duration of the call.
    void OpenDay(OstrakUIPanelLog& log, uint32_t day)
    {
        OstrakUIPanelLogParams params;
        params.Day = day;
        params.Hour = 8;
        params.Minute = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        log.Open(&params);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }

    OstrakItemEntityTemplate DwellerTemplate;
    OstrakItemEntityTemplate ChildTemplate;
    // In order of creation: index 0 is Ada, 1 is Bo. These are plain pointers; the fixture does
    // not delete the entities.
    std::vector<OstrakItemEntity*> Dwellers;
    std::vector<UIElement*> Roots;
    StringManager* Strings = nullptr;
    StringManager* PreviousStrings = nullptr;
    OstrakDiaryConfig SavedConfig;
};
}  // namespace

TEST_F(OstrakUIPanelLogTest, ACalmNightGetsExactlyOneBlock)
{
    UIElement* root = Root("LOG_ROOT");
    ASSERT_NE(root, nullptr);
    OstrakUIPanelLog log;
    log.Init(nullptr, root);
    EXPECT_STREQ(log.GetOpenSound().GetTextSafe(), "UI_LogDay");
    ASSERT_NE(log.GetContent(), nullptr);
    // The diary is empty, so the one event block between title and separator can only be the calm
    // text. A log opened for day 1 reaches into war day 2, as the GetLastDay check below states.
    OpenDay(log, 1);
    const std::vector<std::string> blocks = Blocks(log);
    ASSERT_EQ(blocks, (std::vector<std::string>{"DAY_TITLE", "EVENT_SHELTER", "SEPARATOR"}));
    UIElement* event = log.GetContent()->GetFirstChild()->GetNextSibling();
    EXPECT_EQ(TextOf(event, "LOG_LINE"), u"A calm night.");
    EXPECT_EQ(log.GetMajorCount(), 0);
    EXPECT_TRUE(root->IsVisibleFlag());
    EXPECT_EQ(log.GetLastDay(), 2u);

    // On the first day nothing calm is told.
    gOstrakCurrentDateTime.DayOfWar = 1;
    // A second log on the same root, whose content still holds the three blocks of the first. The
    // expected list has two, so opening must clear the old blocks as well as leave out the calm
    // one.
    OstrakUIPanelLog first;
    first.Init(nullptr, root);
    OpenDay(first, 0);
    EXPECT_EQ(Blocks(first), (std::vector<std::string>{"DAY_TITLE", "SEPARATOR"}));
}

// What befell a dweller who has died since is told by his death alone;
// entries not marked for the log, or without texts, get no block.
TEST_F(OstrakUIPanelLogTest, ADeadDwellersWoundIsHiddenAndHisDeathShown)
{
    // Has to come before the checks, since IsShown looks at whether the entry's dweller is dead
    // now, not at the time of the entry.
    Dwellers[1]->MarkDeadAndStopAI();
    TextEntry wound("Bo", u"Bo was wounded");
    DeathEntry death("Bo");
    TextEntry other("Ada", u"Ada cooked");
    TextEntry untold("Ada", u"Ada slept");
    untold.Flags = OSTRAK_DIARY_SCAVENGE_EVENT;
    TextEntry empty("Ada", u"");
    // Matches no dweller in the scene. Hiding needs a dweller known to be dead, so an unknown name
    // is shown.
    TextEntry stranger("Nobody", u"a stranger passed");
    const struct
    {
        const OstrakDiaryEntry* Entry;
        bool Shown;
    } cases[] = {{&wound, false}, {&death, true}, {&other, true}, {&untold, false}, {&stranger, true}};
    for (const auto& c : cases)
        EXPECT_EQ(OstrakUIPanelLog::IsShown(*c.Entry), c.Shown) << c.Entry->DwellerName.GetTextSafe();
    // The empty title still has its text: it is shown.
    EXPECT_TRUE(OstrakUIPanelLog::IsShown(empty));
}

TEST_F(OstrakUIPanelLogTest, TheDayTitleFollowsTheNightsSeverity)
{
    TextEntry plain("Ada", u"x");
    OstrakDiaryEntryTraumaEffect trauma;
    // Same type as `trauma`; only the grave flag differs, and that lifts it from severity 1 to 3.
    OstrakDiaryEntryTraumaEffect grave;
    grave.Flags = OSTRAK_DIARY_GRAVE_EVENT;
    OstrakDiaryEntryShelterAttacked attack;
    DeathEntry death("Bo");
    const struct
    {
        // The heaviest entry decides, not the first or the last: attack (2) with trauma (1) gives
        // "T/Attack", and a plain entry beside a death changes nothing. Day 1 overrides severity,
        // so even an attack gives "T/First".
        std::vector<OstrakDiaryEntry*> Entries;
        uint32_t Day;
        const char* Title;
    } cases[] = {
        {{}, 2, "T/Quiet"},
        {{&plain}, 2, "T/Quiet"},
        {{&trauma}, 2, "T/Trauma"},
        {{&attack, &trauma}, 2, "T/Attack"},
        {{&grave}, 2, nullptr},  // severity 3 has no title of the three
        {{&death, &plain}, 2, nullptr},
        {{&attack}, 1, "T/First"},
    };
    for (const auto& c : cases)
    {
        DynArray<OstrakDiaryEntry*> list;
        for (OstrakDiaryEntry* e : c.Entries)
            list.Add(e);
        const char* title = OstrakUIPanelLog::PickDayTitle(list, c.Day);
        EXPECT_STREQ(title ? title : "<none>", c.Title ? c.Title : "<none>") << c.Entries.size() << " " << c.Day;
    }
}

TEST_F(OstrakUIPanelLogTest, ItemSlotsShowCountsFromTwo)
{
    UIElement* root = Root("LOG_ROOT");
    ASSERT_NE(root, nullptr);
    OstrakUIPanelLog log;
    log.Init(nullptr, root);
    // Builds the block and its item row by hand instead of opening a log, so FillItems is tested
    // alone. Neither element is in Roots, hence the two releases at the end.
    UIElement* event = log.GetContent()->CreateElementFromSubRecipe("EVENT_SHELTER");
    ASSERT_NE(event, nullptr);
    UIElement* items = event->CreateElementFromSubRecipe("ITEMS");
    ASSERT_NE(items, nullptr);
    DynArray<OstrakSimpleItemListEntry> stacks;
    OstrakSimpleItemListEntry one, two, unknown;
    one.Name = NameString("Food");
    one.Count = 1;
    two.Name = NameString("Food");
    two.Count = 2;
    unknown.Name = NameString("NoSuchItem");
    unknown.Count = 5;
    stacks.Add(one);
    stacks.Add(two);
    stacks.Add(unknown);
    // Stacks are not merged by name: "Food" once with 1 and once with 2 takes two slots, and with
    // the unknown item that makes three.
    OstrakUIPanelLog::FillItems(items, stacks);
    int slots = 0;
    for (UIElement* s = items->GetFirstChild(); s; s = s->GetNextSibling())
    {
        EXPECT_STREQ(s->GetName().GetTextSafe(), "ITEM_SLOT");
        ++slots;
    }
    EXPECT_EQ(slots, 3);  // the unknown item keeps its slot
    items->Release();
    event->Release();
}

// Majors A, B, C in diary order are shown C, B, A; then the panel closes.
TEST_F(OstrakUIPanelLogTest, MajorEventsAreShownNewestFirstThenClose)
{
    UIElement* root = Root("MAJOR_EVENT_ROOT");
    ASSERT_NE(root, nullptr);
    OstrakUIPanelMajorEvent major;
    major.Init(nullptr, root);
    TextEntry a("Ada", u"A", true), b("Ada", u"B", true), c("Ada", u"C", true);
    DynArray<OstrakDiaryEntry*> list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    OstrakUIPanelMajorEventParams params;
    params.Entries = &list;
    testing::internal::CaptureStdout();
    major.Open(&params);
    list.Reset();  // the panel keeps its own copy
    std::vector<std::u16string> shown;
    // The title is read before ShowNext moves on: C, then B, then A. The third ShowNext finds
    // nothing left, so GetShown turns null and a close is pending. The limit of three keeps a
    // panel that never runs out from looping forever.
    for (int i = 0; i < 3 && major.GetShown(); ++i)
    {
        shown.push_back(TextOf(root, "TITLE"));
        major.ShowNext();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"C", u"B", u"A"}));
    EXPECT_EQ(major.GetShown(), nullptr);
    EXPECT_TRUE(OstrakUIPanel::IsClosePending());
}

// The log collects the night's majors for the major event panel and
// darkens itself.
TEST_F(OstrakUIPanelLogTest, MajorEntriesOfTheNightAreGathered)
{
    UIElement* root = Root("LOG_ROOT");
    ASSERT_NE(root, nullptr);
    // Only "raid" has a picture, so the major count is 1. It still keeps its ordinary block next
    // to "soup", which is why two EVENT_SHELTER blocks are expected.
    gOstrakDiary.AddEntry(new TextEntry("Ada", u"raid", true), true);
    gOstrakDiary.AddEntry(new TextEntry("Ada", u"soup"), true);
    for (OstrakDiaryEntry* e : gOstrakDiary.GetEntries())
    {
        // Places the entries on war day 2, inside the span of a log opened for day 1.
        e->Day = 2;
        e->Time.Hours = 9;
    }
    OstrakUIPanelLog log;
    log.Init(nullptr, root);
    OpenDay(log, 1);
    EXPECT_EQ(log.GetMajorCount(), 1);
    EXPECT_EQ(Blocks(log), (std::vector<std::string>{"DAY_TITLE", "EVENT_SHELTER", "EVENT_SHELTER", "SEPARATOR"}));
}

// On a screen: the night's major event opens over the log, and while it
// shows the log's OK is hidden, so that a tap on the event's button never
// closes the log beneath it; once the event is left, the OK is back.
TEST_F(OstrakUIPanelLogTest, TheLogsOkIsHiddenWhileItsMajorEventShows)
{
    gOstrakDiary.AddEntry(new TextEntry("Ada", u"raid", true), true);
    for (OstrakDiaryEntry* e : gOstrakDiary.GetEntries())
    {
        e->Day = 2;
        e->Time.Hours = 9;
    }
    OstrakPanelScreen* screen = new OstrakPanelScreen();
    testing::internal::CaptureStderr();
    // The panel names matter here: the log brings up its major events through the screen's
    // "MajorEvent" panel. That happens within OpenPanelEx, so the event is already the active
    // panel right after it.
    screen->AddPanel(new OstrakUIPanelLog(), "EventsLog", "UI/LogUI", "LOG_ROOT");
    screen->AddPanel(new OstrakUIPanelMajorEvent(), "MajorEvent", "UI/LogUI", "MAJOR_EVENT_ROOT");
    testing::internal::GetCapturedStderr();
    OstrakUIPanelLogParams params;
    params.Day = 1;
    params.Hour = 8;
    testing::internal::CaptureStdout();
    ASSERT_NE(screen->OpenPanelEx("EventsLog", &params, true), nullptr);
    auto* log = static_cast<OstrakUIPanelLog*>(screen->GetPanel(NameString("EventsLog")));
    auto* major = static_cast<OstrakUIPanelMajorEvent*>(screen->GetPanel(NameString("MajorEvent")));
    ASSERT_NE(log->GetOkButton(), nullptr);
    EXPECT_EQ(std::string(screen->GetActivePanelName().GetTextSafe()), "MajorEvent");
    EXPECT_FALSE(log->GetOkButton()->IsVisibleFlag());

    // The night has a single major event, so this finds no next one and starts the close. The
    // screen needs updates to finish it and make the log active again; eight is an upper limit, so
    // a failure ends in the checks below and not in an endless loop.
    major->ShowNext();
    for (int step = 0; step < 8 && screen->GetActivePanelName() != NameString("EventsLog"); ++step)
        screen->UpdateActivePanel();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(screen->GetActivePanelName().GetTextSafe()), "EventsLog");
    EXPECT_TRUE(log->GetOkButton()->IsVisibleFlag());
    // The screen was made here and is not in Roots, so the test releases it and flushes the
    // deletions itself.
    screen->Release();
    UIElement::ReleasePendingDeletion();
}

TEST_F(OstrakUIPanelLogTest, WithNobodyLeftTheLogIsHiddenAndCloses)
{
    testing::internal::CaptureStderr();
    // SetUp's scene already holds Ada and Bo; a fresh one has no dwellers. The Dwellers list is
    // not updated and is of no use in this test.
    OstrakScene::Destroy();
    OstrakScene::Create(NameString(), NameString());
    testing::internal::GetCapturedStderr();
    UIElement* root = Root("LOG_ROOT");
    ASSERT_NE(root, nullptr);
    OstrakUIPanelLog log;
    log.Init(nullptr, root);
    log.SetCloseDelay(10.0f);  // the close stays pending for the check
    OpenDay(log, 1);
    EXPECT_FALSE(root->IsVisibleFlag());
    EXPECT_FALSE(OstrakUIPanel::IsClosePending());
    testing::internal::CaptureStderr();
    // Opening merely hides the log; the close is asked for by the first Update. That is why
    // nothing is pending before this call and something is after it.
    log.Update();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(OstrakUIPanel::IsClosePending());
}

// The morning sequence on a panel screen whose children note their opening:
// day 1 runs the intro (and the gamepad help for a gamepad player), later
// days the events log with the day's time; then the day log closes.
TEST_F(OstrakUIPanelLogTest, TheDayLogRunsItsChildrenInTurn)
{
    CoreConfig* savedConfig = GetCoreConfig();
    EngineConfig config;
    SetCoreConfig(&config);
    const struct
    {
        // Input mode 1 opens no gamepad help, while 0 and 5 do. On day 3 mode 0 opens none either,
        // as the help belongs to the first day.
        uint32_t Day;
        uint32_t InputMode;
        std::vector<std::string> Opened;
    } cases[] = {
        {1, 1, {"Intro"}},
        {1, 0, {"Intro", "Gamepad"}},
        {1, 5, {"Intro", "Gamepad"}},
        {3, 0, {"EventsLog day 2 8:0"}},
    };
    for (const auto& c : cases)
    {
        OstrakPanelScreen* screen = new OstrakPanelScreen();
        testing::internal::CaptureStderr();
        screen->AddPanel(new OstrakUIPanelDayLog(), "DayLog", "UI/LogUI", "ROOT");
        // The day log finds its children by these names. The recipe roots only give them something
        // to stand on, so the gamepad panel can borrow the major event's root.
        screen->AddPanel(new NotingPanel(), "Intro", "UI/LogUI", "INTRO_ROOT");
        screen->AddPanel(new NotingPanel(), "EventsLog", "UI/LogUI", "LOG_ROOT");
        screen->AddPanel(new NotingPanel(), "Gamepad", "UI/LogUI", "MAJOR_EVENT_ROOT");
        testing::internal::GetCapturedStderr();
        gConfigHelper.SetInputMode(c.InputMode);
        gOstrakGlobalState.CurrentDay = c.Day;
        gOpened.clear();
        OstrakDayLogParams params;
        // The parameters carry the day before the current one: current day 3 passes 2, which the
        // events log must receive unchanged, with the hour, as "day 2 8:0".
        params.Day = int(c.Day) - 1;
        params.Hour = 8;
        testing::internal::CaptureStdout();
        ASSERT_NE(screen->OpenPanelEx("DayLog", &params, true), nullptr);
        for (int step = 0; step < 8 && !screen->GetActivePanelName().IsEmpty(); ++step)
        {
            const std::string active = screen->GetActivePanelName().GetTextSafe();
            // Plays the part of the player leaving a child panel. The day log itself is never told
            // to close; it must open the next child or close on its own during the updates, until
            // no panel is active.
            if (active != "DayLog")
                screen->GetPanel(NameString(active.c_str()))->BeginClose(nullptr);
            screen->UpdateActivePanel();
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(gOpened, c.Opened) << c.Day << " " << c.InputMode;
        EXPECT_TRUE(screen->GetActivePanelName().IsEmpty()) << screen->GetActivePanelName().GetTextSafe();
        screen->Release();
        UIElement::ReleasePendingDeletion();
        // TearDown clears this once per test, but each case has its own screen, so the state must
        // be cleared before the next one starts.
        OstrakUIPanel::ClearCloseState();
    }
    SetCoreConfig(savedConfig);
}

// A scenario without an introduction text of its own shows the scenario
// editor's; four dwellers and a dead child fill the row of five, the child
// last.
TEST_F(OstrakUIPanelLogTest, TheIntroShowsItsTextAndEveryonesPortrait)
{
    UIElement* root = Root("INTRO_ROOT");
    ASSERT_NE(root, nullptr);
    OstrakUIPanelIntro intro;
    intro.Init(nullptr, root);
    EXPECT_STREQ(intro.GetOpenSound().GetTextSafe(), "UI_LogStory");
    EXPECT_EQ(intro.GetGamepadBindingCount(), 4);
    EXPECT_STREQ(OstrakUIPanelIntro::GetIntroKey(), "DailyLog/IntroMessageScenarioEditor");

    // With Ada and Bo from SetUp this makes four dwellers; the dead child is the fifth portrait,
    // hence "PORTRAITS_5" below.
    for (const char* name : {"Cy", "Di"})
    {
        auto* d = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
        d->GetHost().AddComponent(new NameComponent(name));
        gOstrakScene->AddDweller(d);
    }
    ChildTemplate.SetName("Items/DeadChild");
    auto* child = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ChildTemplate, nullptr, Matrix::ONE, 0));
    // The child is not added to the scene as a dweller. The intro has to find it among the
    // entities, and this tag marks it.
    child->AddTag(NameString("DeadChildCare"));

    testing::internal::CaptureStderr();
    intro.Open(nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(intro.IsBlurRefreshing());
    UIElement* header = root->FindElementByName("HEADER");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->GetFirstChild(), nullptr);
    EXPECT_STREQ(header->GetFirstChild()->GetName().GetTextSafe(), "PORTRAITS_5");
    // First and last child being the same means the header holds exactly one portrait row, with no
    // row for another head count beside it.
    EXPECT_EQ(header->GetFirstChild(), header->GetLastChild());
    EXPECT_NE(header->GetFirstChild()->FindElementByName("PORTRAIT_5"), nullptr);
    // The blur refresh must stop as soon as the close begins, without waiting for it to finish.
    intro.BeginClose(nullptr);
    EXPECT_FALSE(intro.IsBlurRefreshing());
}
#endif
