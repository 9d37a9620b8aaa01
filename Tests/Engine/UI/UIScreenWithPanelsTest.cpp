// Screens that switch between named panels, and the UI property set that
// hands named values to the elements bound to them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScreenWithPanels.h"

namespace
{
// Stands in for a listening object in the event tests. The handler is static and gets its agent as
// a SafePointerRoot, so it casts back to reach the counter; register it with a ShowCounter and
// nothing else, since the static_cast checks nothing.
struct ShowCounter : SafePointerRoot
{
    int Shows = 0;
    static void Handler(SafePointerRoot* agent, const UIEvent&) { ++static_cast<ShowCounter*>(agent)->Shows; }
};

// Gives each test a fresh screen and compares the number of live elements before and after. A
// panel or child that outlives its screen therefore fails the test that created it.
class UIScreenWithPanelsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LiveAtStart = UIElement::GetLiveElementCount();
        Screen = new UIScreenWithPanels();
    }
    void TearDown() override
    {
        // Tests never release the panels they add: releasing the screen has to take its children
        // with it. The count is compared last, after the release and the flush.
        Screen->Release();
        GameConsole::Flush();
        EXPECT_EQ(UIElement::GetLiveElementCount(), LiveAtStart);
    }
    // A panel as a recipe would add it: last child, named, hidden.
    UIElement* AddPanel(const char* name)
    {
        UIElement* panel = new UIElement();
        Screen->AddChild(panel);
        panel->SetName(name);
        panel->SetVisible(false, true, true);
        return panel;
    }
    UIScreenWithPanels* Screen = nullptr;
    int32_t LiveAtStart = 0;
};
}  // namespace

TEST_F(UIScreenWithPanelsTest, ActivePanelShowsTheScreenAndAnUnknownNameHidesIt)
{
    EXPECT_FALSE(Screen->IsVisibleFlag());  // built hidden
    EXPECT_STREQ(Screen->GetLuaClassName(), "UIScreenWithPanels");
    UIElement* day = AddPanel("Day");
    UIElement* night = AddPanel("Night");
    // Activating a panel also shows the screen, which was built hidden, so one call is enough to
    // bring both up.
    EXPECT_EQ(Screen->SetActivePanel("Day"), day);
    EXPECT_TRUE(Screen->IsVisibleFlag());
    EXPECT_TRUE(day->IsVisibleFlag());
    EXPECT_EQ(Screen->GetActivePanelName(), "Day");

    EXPECT_EQ(Screen->SetActivePanel("Night"), night);
    EXPECT_FALSE(day->IsVisibleFlag());
    EXPECT_TRUE(night->IsVisibleFlag());

    // A name that matches no panel is a way to close the screen: the call returns null, hides the
    // screen and leaves neither an active panel nor an active name behind.
    EXPECT_EQ(Screen->SetActivePanel("none"), nullptr);
    EXPECT_FALSE(Screen->IsVisibleFlag());
    EXPECT_EQ(Screen->GetActivePanel(), nullptr);
    EXPECT_TRUE(Screen->GetActivePanelName().IsEmpty());
}

TEST_F(UIScreenWithPanelsTest, ReactivatingReplaysTheShowOnlyWhenHidingThePrevious)
{
    UIElement* panel = AddPanel("Menu");
    ShowCounter counter;
    panel->AddEventListener(&counter, &ShowCounter::Handler, UIEVENT_ONSHOW, 0, UIEVENTFLAG_ONALL);
    Screen->ShowPanel("Menu", true);
    Screen->ShowPanel("Menu", true);
    // The first call shows the hidden panel, which makes one. The second hides the panel, already
    // active, and shows it again, which makes two.
    EXPECT_EQ(counter.Shows, 2);
    // With false the panel is left showing and not hidden first, so no new show event arrives and
    // the count stays at two.
    Screen->ShowPanel("Menu", false);
    EXPECT_EQ(counter.Shows, 2);
    EXPECT_TRUE(panel->IsVisibleFlag());
}

TEST_F(UIScreenWithPanelsTest, FirstPanelOfANameWinsAndButtonsBindBelowPanels)
{
    UIElement* first = AddPanel("Same");
    AddPanel("Same");
    // Names need not be unique. Both lookup and activation settle on the panel added first, so a
    // later duplicate cannot be reached by name.
    EXPECT_EQ(Screen->GetPanelByName("Same"), first);
    EXPECT_EQ(Screen->SetActivePanel("Same"), first);

    ShowCounter agent;
    // Binding returns null in three cases: the panel exists but holds no such child, the panel
    // itself is unknown, or the child found is not a button.
    EXPECT_EQ(Screen->BindPanelButtonHandler("Same", "Missing", &agent, &ShowCounter::Handler, UIEVENT_CLICK, 0),
              nullptr);
    EXPECT_EQ(Screen->BindPanelButtonHandler("Other", "Missing", &agent, &ShowCounter::Handler, UIEVENT_CLICK, 0),
              nullptr);
    // A plain element of that name is no button.
    UIElement* plain = new UIElement();
    plain->SetName("Ok");
    first->AddChild(plain);
    EXPECT_EQ(Screen->BindPanelButtonHandler("Same", "Ok", &agent, &ShowCounter::Handler, UIEVENT_CLICK, 0),
              nullptr);
}

// ---------------------------------------------------------------------------
// Property bindings

namespace
{
// An element that takes every kind and records what it received.
class Receiver : public UIElement
{
public:
    // The three flags are what the Accepts methods report, so a test picks the kinds an element is
    // offered. Deliveries go into Log with a prefix for their kind: "t:" for text, "i:" for
    // integer, "f:" for float.
    Receiver(bool text, bool integer, bool real) : Text(text), Int(integer), Float(real) {}
    void ReceivePropertyText(const char16_t* text) override
    {
        std::string narrow;
        // A null text is logged as a bare "t:", the same as an empty one. Characters outside ASCII
        // become '?', so expected strings can stay narrow.
        for (const char16_t* c = text; c && *c; ++c)
            narrow += *c < 0x80 ? char(*c) : '?';
        Log.push_back("t:" + narrow);
    }
    void ReceivePropertyInt(int32_t value) override { Log.push_back("i:" + std::to_string(value)); }
    // std::to_string prints a double with six decimals, so 2.5 is logged as "f:2.500000".
    void ReceivePropertyFloat(double value) override { Log.push_back("f:" + std::to_string(value)); }
    bool AcceptsPropertyText() const override { return Text; }
    bool AcceptsPropertyInt() const override { return Int; }
    bool AcceptsPropertyFloat() const override { return Float; }
    std::vector<std::string> Log;
    bool Text, Int, Float;
};

// Replaces the global list of property names with Day and Food for the length of a test and puts
// the old list back afterwards. Properties is a member, so it still exists while TearDown releases
// the elements bound to it.
class UIPropertiesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedNames = gProjectConfig.UIPropertyNames;
        gProjectConfig.UIPropertyNames.Clear();
        gProjectConfig.UIPropertyNames.Add(NameString("Day"));
        gProjectConfig.UIPropertyNames.Add(NameString("Food"));
    }
    void TearDown() override
    {
        for (UIElement* e : Elements)
            e->Release();
        gProjectConfig.UIPropertyNames = SavedNames;
        GameConsole::Flush();
    }
    // The fixture keeps the pointer and releases it in TearDown. A test that releases an element
    // earlier must also take it out of Elements, or it would be released twice.
    Receiver* Make(bool text, bool integer, bool real)
    {
        Receiver* r = new Receiver(text, integer, real);
        Elements.push_back(r);
        return r;
    }
    UIProperties Properties;
    DynArray<NameString> SavedNames;
    std::vector<UIElement*> Elements;
};

// Runs f and returns what it wrote to stderr. The flush comes before the capture ends so that
// console text still pending is included. Googletest allows one stderr capture at a time, so f
// must not start another.
std::string ConsoleOf(const std::function<void()>& f)
{
    testing::internal::CaptureStderr();
    f();
    GameConsole::Flush();
    return testing::internal::GetCapturedStderr();
}
}  // namespace

TEST_F(UIPropertiesTest, TextReachesTextAndIntegerElements)
{
    Receiver* text = Make(true, false, false);
    Receiver* number = Make(false, true, false);
    Properties.BindElement(NameString("Day"), text);
    Properties.BindElement(NameString("Day"), number);
    // Binding delivers the current value straight away. A property not yet set arrives as empty
    // text or as 0, depending on what the element accepts.
    EXPECT_EQ(text->Log, (std::vector<std::string>{"t:"}));
    EXPECT_EQ(number->Log, (std::vector<std::string>{"i:0"}));
    // One value serves both kinds: the text "12" reaches the integer element as 12, and below the
    // integer 345 reaches the text element as "345".
    Properties.SetText(NameString("Day"), "12");
    EXPECT_EQ(text->Log.back(), "t:12");
    EXPECT_EQ(number->Log.back(), "i:12");

    Properties.SetInt("Day", 345);
    EXPECT_EQ(text->Log.back(), "t:345");
    EXPECT_EQ(number->Log.back(), "i:345");
}

TEST_F(UIPropertiesTest, NamesStaySortedDescendingAndUnknownNamesAreIgnored)
{
    Receiver* r = Make(true, true, true);
    for (const char* name : {"Food", "Day", "Zeta"})
        ConsoleOf([&] { Properties.BindElement(NameString(name), r); });
    ASSERT_EQ(Properties.GetCount(), 3);
    // Bound as Food, Day, Zeta, the entries end up as Zeta, Food, Day, at indices 0, 1 and 2. An
    // unknown name gives -1.
    EXPECT_STREQ(Properties.GetEntry(0)->Name.GetText(), "Zeta");
    EXPECT_STREQ(Properties.GetEntry(2)->Name.GetText(), "Day");
    EXPECT_EQ(Properties.FindIndex("Food"), 1);
    EXPECT_EQ(Properties.FindIndexByName(NameString("Day")), 2);
    EXPECT_EQ(Properties.FindIndex("Water"), -1);
    // Setting a name nobody has bound must deliver nothing, so the log keeps its length.
    const size_t before = r->Log.size();
    Properties.SetInt("Water", 3);
    Properties.SetText(NameString("Water"), "3");
    EXPECT_EQ(r->Log.size(), before);
}

TEST_F(UIPropertiesTest, UnlistedNameIsReportedAndStillWorks)
{
    Receiver* r = Make(true, false, false);
    const std::string log = ConsoleOf([&] { Properties.BindElement(NameString("Unlisted"), r); });
    EXPECT_NE(log.find("Unlisted doesn't exist in project config uipropertynames"), std::string::npos) << log;
    EXPECT_EQ(ConsoleOf([&] { Properties.BindElement(NameString("Day"), r); }).find("Day doesn't"),
              std::string::npos);
    Properties.SetText(NameString("Unlisted"), "ok");
    EXPECT_EQ(r->Log.back(), "t:ok");
}

TEST_F(UIPropertiesTest, TwiceBoundElementHearsTwiceAndGoneElementsAreDropped)
{
    Receiver* a = Make(true, false, false);
    Receiver* b = Make(false, false, true);
    Properties.BindElement(NameString("Food"), a);
    Properties.BindElement(NameString("Food"), a);
    Properties.BindElement(NameString("Food"), b);
    // Drops the entries logged by the bindings themselves, so what follows counts the deliveries
    // of a single set.
    a->Log.clear();
    Properties.SetText(NameString("Food"), "2.5");
    EXPECT_EQ(a->Log, (std::vector<std::string>{"t:2.5", "t:2.5"}));
    EXPECT_EQ(b->Log.back(), "f:2.500000");
    // Once the text element is gone, the float one alone is served.
    a->Release();
    // The element a was made first and so sits at the front; erasing it keeps TearDown from
    // releasing it again.
    Elements.erase(Elements.begin());
    GameConsole::Flush();
    Properties.SetText(NameString("Food"), "4");
    // After the set, the entry's mask of accepted kinds no longer includes text, because the one
    // element that took text is gone.
    EXPECT_EQ(Properties.GetEntry(Properties.FindIndex("Food"))->AcceptedKinds, uint32_t(UIPROPERTY_FLOAT));
    EXPECT_EQ(b->Log.back(), "f:4.000000");
}

// A localised property shows its key's text in the language the game runs
// in, whichever that is.
TEST_F(UIPropertiesTest, ALocalisedTextIsInTheGamesLanguage)
{
    StringManager strings;
    // Declared after strings and so destroyed before it: the global pointer is back on the
    // previous manager before the local one goes away, also when an ASSERT leaves the test early.
    struct Swap
    {
        StringManager* Previous;
        ~Swap() { gStringManager = Previous; }
    } swap{gStringManager};
    gStringManager = &strings;
    GameStringGroup* group = new GameStringGroup();
    group->Id = "Texts";
    GameString* fair = new GameString();
    fair->Id = "Fair";
    fair->SetText(LANGUAGE_ENGLISH, u"Fair enough.");
    fair->SetText(LANGUAGE_POLISH, u"Uczciwie.");
    group->Strings.Add(fair);
    strings.GetRootGroup().Groups.Add(group);
    // The group was added directly to the root's array, so the manager is told that its tree
    // changed before "Texts/Fair" is looked up.
    strings.InvalidateTree();
    Receiver* text = Make(true, false, false);
    Properties.BindElement(NameString("Day"), text);
    // A language the engine's settings name (an earlier test's) would win
    // over the system's: none is named while this test runs.
    EngineConfig* config = GetEngineConfig();
    // Restores the configured text language on every way out of the test. The config may be null,
    // hence the checks here and below.
    struct KeepLanguage
    {
        EngineConfig* Config;
        uint32_t Language;
        ~KeepLanguage()
        {
            if (Config)
                Config->TextLanguage = Language;
        }
    } keep{config, config ? static_cast<uint32_t>(config->TextLanguage) : 0u};
    if (config)
        config->TextLanguage = LANGUAGE_DEFAULT;
    for (const auto& c : {std::make_pair(uint32_t(LANGUAGE_ENGLISH), "t:Fair enough."),
                          std::make_pair(uint32_t(LANGUAGE_POLISH), "t:Uczciwie.")})
    {
        strings.SetSystemLanguage(c.first);
        // Confirms the switch took effect first; otherwise a wrong text below could come from the
        // language choice instead of the property.
        ASSERT_EQ(strings.GetCurrentLanguage(), c.first);
        Properties.SetLocalizedText(NameString("Day"), NameString("Texts/Fair"));
        EXPECT_EQ(text->Log.back(), c.second);
    }
}

TEST_F(UIPropertiesTest, ALocalisedTextHasItsTagsFilledFromTheDefaultValues)
{
    StringManager strings;
    struct Swap
    {
        StringManager* Previous;
        ~Swap() { gStringManager = Previous; }
    } swap{gStringManager};
    gStringManager = &strings;
    GameStringGroup* group = new GameStringGroup();
    group->Id = "Texts";
    GameString* day = new GameString();
    day->Id = "Day";
    day->SetText(LANGUAGE_ENGLISH, u"Day ^DAY^ of ^LEFT^");
    group->Strings.Add(day);
    strings.GetRootGroup().Groups.Add(group);
    strings.InvalidateTree();
    strings.SetSystemLanguage(LANGUAGE_ENGLISH);
    EngineConfig* config = GetEngineConfig();
    struct KeepLanguage
    {
        EngineConfig* Config;
        uint32_t Language;
        ~KeepLanguage()
        {
            if (Config)
                Config->TextLanguage = Language;
        }
    } keep{config, config ? static_cast<uint32_t>(config->TextLanguage) : 0u};
    if (config)
        config->TextLanguage = LANGUAGE_DEFAULT;
    // The default replacement values are global, so DAY would otherwise remain set for tests that
    // run later.
    struct ClearDefaults
    {
        ~ClearDefaults() { gDefaultReplacementContainer.Clear(); }
    } clear;
    gDefaultReplacementContainer.AddInt(NameString("DAY"), 12);
    Receiver* text = Make(true, false, false);
    Properties.BindElement(NameString("Day"), text);
    // A tag without a value is dropped.
    Properties.SetLocalizedText(NameString("Day"), NameString("Texts/Day"));
    // ^DAY^ becomes 12 and ^LEFT^, which has no value, becomes nothing; the space before it stays,
    // so the text ends in a blank.
    EXPECT_EQ(text->Log.back(), "t:Day 12 of ");
}
