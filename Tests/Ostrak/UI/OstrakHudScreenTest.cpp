// The in-game HUD screen on the recipe "UI/GameUI" written by
// Tests/scripts/ui_hud_screen_recipes.py and compiled by the project's data
// compiler: what construction hides and releases, the day number's blink and
// picture, standalone messages on the gameplay clock, the touches it takes,
// the target marker and the bars over entities, the context list, and the
// flow status message's filled text parameters.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIList.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Tests/Ostrak/UI/EntityWorldSupport.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
const std::string& CompiledHudRecipes()
{
    static const std::string templates = PanelTest::CompileRecipeScript("ui_hud_screen_recipes.py", "brenil_hud_screen_");
    return templates;
}

class OstrakHudScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Templates.Mount(CompiledHudRecipes()));
        SavedGameplay = gGame.GameplayTimer;
        SavedDay = gOstrakGlobalState.CurrentDay;
        Hud = new OstrakHudScreen("UI/GameUI");
        ASSERT_NE(Hud->GetContentRoot(), nullptr);
    }
    void TearDown() override
    {
        if (Hud)
            Hud->Release();
        UIElement::ReleasePendingDeletion();
        gGame.GameplayTimer = SavedGameplay;
        gOstrakGlobalState.CurrentDay = SavedDay;
        Templates.Unmount();
    }
    UIElement* Named(const char* name) const { return Hud->GetContentRoot()->FindElementByName(name); }

    PanelTest::MountedTemplates Templates;
    OstrakHudScreen* Hud = nullptr;
    GameTimer SavedGameplay;
    uint32_t SavedDay = 0;
};

// A quad over the whole view that hits the element.
SelectionCandidate Over(const UIElement* element)
{
    SelectionCandidate c;
    c.Corners[0] = Vector(-1.0f, 1.0f, 0.0f, 1.0f);
    c.Corners[1] = Vector(1.0f, 1.0f, 0.0f, 1.0f);
    c.Corners[2] = Vector(1.0f, -1.0f, 0.0f, 1.0f);
    c.Corners[3] = Vector(-1.0f, -1.0f, 0.0f, 1.0f);
    c.ElementId = element ? element->GetId() : 0;
    c.Flags = 0;
    return c;
}
}  // namespace

TEST_F(OstrakHudScreenTest, ConstructionHidesTheOverlaysAndReleasesTheOnDemandElements)
{
    for (const char* name : {"FadeEffect", "FadeEffectContentDay", "FadeEffectContentCommon", "SAVE", "ContentContainer"})
    {
        ASSERT_NE(Named(name), nullptr) << name;
        EXPECT_FALSE(Named(name)->IsVisibleFlag()) << name;
    }
    // The HUD builds its own item context menus and target markers from the
    // recipe.
    EXPECT_EQ(Named("ItemActionButtonParent"), nullptr);
    EXPECT_EQ(Named("CROSSHAIR"), nullptr);
    ASSERT_NE(Hud->GetContextContent(), nullptr);
    EXPECT_EQ(Hud->GetContextContent()->GetParent(), Named("ContentContainer"));
    EXPECT_TRUE(Hud->GetContextContent()->GetFlags() & UIFLAG_TRANSPARENT);
    EXPECT_FALSE(Hud->TouchHandledByUI);
    EXPECT_FALSE(OstrakHudScreen::GetDebugParams());

    // The save indicator, the fade and the day intro show their elements.
    Hud->ShowSaveIndicator();
    EXPECT_TRUE(Named("SAVE")->IsVisibleFlag());
    Hud->FadeIn(1.0f);
    EXPECT_TRUE(Named("FadeEffect")->IsVisibleFlag());
    Hud->PlayDayIntro(1.0f);
    EXPECT_TRUE(Named("FadeEffectContentDay")->IsVisibleFlag());
    Hud->ShowContentContainer();
    EXPECT_TRUE(Named("ContentContainer")->IsVisibleFlag());
    EXPECT_FALSE(Hud->GetContextContent()->IsVisibleFlag());
}

TEST_F(OstrakHudScreenTest, TheDayNumberBlinksThroughItsStepsAndAnswersOnceAfterTheLast)
{
    UIElement* number = Named("FadeEffectMainDay");
    ASSERT_NE(number, nullptr);
    gOstrakGlobalState.CurrentDay = 4;
    Hud->PlayDayIntro(1.0f);
    struct Step
    {
        float Elapsed;
        bool Shown;
        bool Done;
        uint32_t Day;  // the day-number message of the day comes at the third step
    } steps[] = {
        {0.25f, true, false, 4},  {0.5f, true, false, 4},   {0.6f, false, false, 4},  {0.75f, false, false, 4},
        {0.8f, true, false, 4},   {1.05f, false, false, 7}, {3.25f, false, false, 7}, {3.3f, true, false, 7},
        {4.75f, true, false, 7},  {4.8f, false, false, 7},  {4.9f, true, true, 7},    {0.1f, true, false, 7},
    };
    for (const Step& s : steps)
    {
        EXPECT_EQ(Hud->ShowDayNumber(7, s.Elapsed), s.Done) << s.Elapsed;
        EXPECT_EQ(number->IsVisibleFlag(), s.Shown) << s.Elapsed;
        EXPECT_EQ(gOstrakGlobalState.CurrentDay, s.Day) << s.Elapsed;
    }
}

TEST_F(OstrakHudScreenTest, AStandaloneMessageOutlivesAPauseAndGoesAfterItsGameplayTime)
{
    UIElement* message = Hud->ShowStandaloneMessage("Hello", nullptr, false, 3.0f);
    ASSERT_NE(message, nullptr);
    SafePointer<UIElement> alive(message);
    EXPECT_EQ(message->GetParent(), Hud);
    ASSERT_EQ(Hud->GetStandaloneMessageCount(), 1);

    // A panel pauses the gameplay clock: the message stays however long.
    gGame.GameplayTimer.Pause(true);
    for (int i = 0; i < 100; ++i)
    {
        gGame.GameplayTimer.Tick(0.1f);
        Hud->Update(0.0f);
    }
    EXPECT_EQ(Hud->GetStandaloneMessageCount(), 1);
    gGame.GameplayTimer.Pause(false);
    gGame.GameplayTimer.Tick(2.9f);
    Hud->Update(0.0f);
    EXPECT_EQ(Hud->GetStandaloneMessageCount(), 1);
    gGame.GameplayTimer.Tick(0.2f);
    Hud->Update(0.0f);
    EXPECT_EQ(Hud->GetStandaloneMessageCount(), 0);
    UIElement::ReleasePendingDeletion();
    EXPECT_EQ(alive.Get(), nullptr);

    // An entry whose element went elsewhere is dropped silently.
    UIElement* other = Hud->ShowStandaloneMessage("Bye", nullptr, false, 3.0f);
    ASSERT_NE(other, nullptr);
    other->Release();
    UIElement::ReleasePendingDeletion();
    Hud->Update(0.0f);
    EXPECT_EQ(Hud->GetStandaloneMessageCount(), 0);
}

TEST_F(OstrakHudScreenTest, TouchesOnButtonsAreTheUIsAndOnArtworkOnlyTaken)
{
    UIElement* button = Named("MenuButton");
    UIElement* artwork = Named("Artwork");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(artwork, nullptr);
    struct Case
    {
        UIElement* Under;
        bool Taken;
        bool Flag;
    } cases[] = {{button, true, true}, {artwork, true, false}, {nullptr, false, false}};
    const Vector point(0.5f, 0.5f, 0.0f, 1.0f);
    uint64_t touch = 1;
    for (const Case& c : cases)
    {
        const SelectionCandidate candidate = Over(c.Under);
        Hud->SetSelectionCandidates(&candidate, c.Under ? 1 : 0);
        Hud->TouchHandledByUI = !c.Flag;
        EXPECT_EQ(Hud->OnTouchBegin(point, 0, touch), c.Taken) << (c.Under ? c.Under->GetName().GetText() : "none");
        EXPECT_EQ(Hud->TouchHandledByUI, c.Flag) << (c.Under ? c.Under->GetName().GetText() : "none");
        Hud->OnTouchEnd(point, 0, touch);
        ++touch;
    }
}

TEST_F(OstrakHudScreenTest, ItemActionButtonStatesAreKeptInTheMenusTagAndChangeOnlyWhenNew)
{
    UIElement* context = Hud->GetContextContent();
    ASSERT_NE(context, nullptr);
    UIElement* menu = UIElement::Construct();
    context->AddChild(menu);
    UIElement* active = UIElement::Construct();
    active->SetName("ACTIVE");
    menu->AddChild(active);
    UIElement* inactive = UIElement::Construct();
    inactive->SetName("INACTIVE");
    menu->AddChild(inactive);
    active->Hide();
    inactive->Hide();
    menu->SetIntTag(1u << 30);  // the nearest-action mark stays
    struct Step
    {
        uint32_t State;
        bool Changed;
        bool Active, Inactive;
    } steps[] = {{1, true, true, false}, {1, false, true, false}, {2, true, false, true}, {3, true, false, false},
                 {3, false, false, false}, {0, true, false, false}, {4, false, false, false}};
    for (const Step& s : steps)
    {
        EXPECT_EQ(Hud->SetItemActionButtonActive(menu, s.State), s.Changed) << s.State;
        // A shown group is visible at once; a hidden one blends out first.
        EXPECT_TRUE(!s.Active || active->IsVisibleFlag()) << s.State;
        EXPECT_TRUE(!s.Inactive || inactive->IsVisibleFlag()) << s.State;
        const uint32_t kept = s.State <= 3 ? s.State : 0;  // a refused state keeps the last
        EXPECT_EQ(menu->GetIntTag(), (1u << 30) | (kept << 28)) << s.State;
    }
    // A menu elsewhere is not the HUD's.
    UIElement* stray = UIElement::Construct();
    Hud->AddChild(stray);
    EXPECT_FALSE(Hud->SetItemActionButtonActive(stray, 1));
    EXPECT_EQ(stray->GetIntTag(), 0u);
}

// The latest major event begun by the day shows its picture; its title only
// on the event's own day. The timeline keeps the events latest first.
TEST_F(OstrakHudScreenTest, TheDayPictureIsTheLatestEventBegunWithItsTitleOnItsDay)
{
    UIElement* picture = Named("Picture");
    UIElement* title = Named("Title");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(picture->IsUIPicture());
    const OstrakTimeline savedTimeline = gOstrakGlobalState.GameSetup.Timeline;
    const DynArray<OstrakMajorEventDefinition> savedDefinitions = gOstrakScenariosConfig.MajorEventsDefinitions;
    DynArray<OstrakMajorEvent>& events = gOstrakGlobalState.GameSetup.Timeline.MajorEvents;
    events.Reset();
    // Day, event id: the summer (4) has no definition.
    const uint32_t timeline[][2] = {{12, OSTRAK_MAJOR_EVENT_SUMMER}, {9, OSTRAK_MAJOR_EVENT_WINTER_END},
                                    {5, OSTRAK_MAJOR_EVENT_WINTER_START}};
    for (const auto& e : timeline)
    {
        OstrakMajorEvent event;
        event.Day = e[0];
        event.MajorEventID = e[1];
        events.Add(event);
    }
    DynArray<OstrakMajorEventDefinition>& definitions = gOstrakScenariosConfig.MajorEventsDefinitions;
    definitions.Reset();
    for (uint32_t id : {OSTRAK_MAJOR_EVENT_WINTER_START, OSTRAK_MAJOR_EVENT_WINTER_END})
    {
        OstrakMajorEventDefinition definition;
        definition.MajorEventID = id;
        definition.Title = NameString(id == OSTRAK_MAJOR_EVENT_WINTER_START ? "Events/WinterStart" : "Events/WinterEnd");
        definition.Picture = NameString(id == OSTRAK_MAJOR_EVENT_WINTER_START ? "UI/WinterStart" : "UI/WinterEnd");
        definitions.Add(definition);
    }
    TestSupport::Stderr([] { gOstrakAchievementTracker.Init(); });
    auto unlocked = [](const char* id) {
        const OstrakAchievement* a = gOstrakAchievementTracker.Find(NameString(id));
        return a && a->Unlocked;
    };
    struct Case
    {
        uint32_t Day;
        const char* Picture;  // null: left as it was
        bool TitleShown;
    } cases[] = {
        {4, nullptr, false},           {5, "UI/WinterStart", true}, {7, "UI/WinterStart", false},
        {9, "UI/WinterEnd", true},     {11, "UI/WinterEnd", false}, {12, nullptr, false},
    };
    for (const Case& c : cases)
    {
        gOstrakGlobalState.CurrentDay = c.Day;
        static_cast<UIPicture*>(picture)->SetTexture(nullptr);
        title->SetVisible(true, true, true);
        TestSupport::Stderr([&] { Hud->PlayDayIntro(1.0f); });
        const Resource* texture = static_cast<UIPicture*>(picture)->GetTextureResource(0);
        if (c.Picture)
        {
            ASSERT_NE(texture, nullptr) << c.Day;
            EXPECT_NE(std::string(texture->GetName()).find(c.Picture), std::string::npos) << texture->GetName();
        }
        else
            EXPECT_EQ(texture, nullptr) << c.Day;
        EXPECT_EQ(title->IsVisibleFlag(), c.TitleShown) << c.Day;
    }
    // The end of the winter, with no starting dweller recorded as lost.
    EXPECT_TRUE(unlocked("SURVIVE_WINTER_ALL_INIT_DWELLER"));
    EXPECT_FALSE(unlocked("SURVIVE_BANDITS_ATTACK_ALL_INIT_DWELLERS"));
    TestSupport::Stderr([] { gOstrakAchievementTracker.Clear(); });
    gOstrakScenariosConfig.MajorEventsDefinitions = savedDefinitions;
    gOstrakGlobalState.GameSetup.Timeline = savedTimeline;
}

// The marker is the recipe's button "CROSSHAIR" in a transparent wrapper
// under the content container, built with the caller's properties; a
// "CROSSHAIR" that is no button gives no marker.
TEST_F(OstrakHudScreenTest, TheTargetMarkerWrapsTheRecipesCrosshairButton)
{
    UIProperties properties;
    UIElement* marker = Hud->CreateCrosshair(&properties);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetParent(), Named("ContentContainer"));
    EXPECT_TRUE(marker->GetFlags() & UIFLAG_TRANSPARENT);
    UIElement* crosshair = marker->FindElementByName("CROSSHAIR");
    ASSERT_NE(crosshair, nullptr);
    EXPECT_EQ(crosshair->GetParent(), marker);
    EXPECT_TRUE(crosshair->IsUIButton());
    for (const char* part : {"RING", "DEBUG", "CooldownBar", "Bar", "SkullElement"})
        EXPECT_NE(marker->FindElementByName(part), nullptr) << part;

    OstrakHudScreen* plain = new OstrakHudScreen("UI/Test/PlainCrosshair");
    TestSupport::Stderr([&] { EXPECT_EQ(plain->CreateCrosshair(&properties), nullptr); });
    plain->Release();
}

// Each bar is shown under the content container and follows its entity,
// raised by the height of the entity's world box top over its position.
TEST_F(OstrakHudScreenTest, BarsFollowTheTopOfTheirEntitysBox)
{
    PanelTest::OpenEntityWorld();
    Entity* entity = new Entity();
    entity->SetLocalBoundingBox(BoundingBox4(Vector(-1, -1, -0.5f, 1), Vector(1, 1, 2.5f, 1)));
    entity->SetGlobalPosition(Vector(3.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(Hud->CreateHPBar(nullptr), nullptr);
    const int tracked = Hud->GetTrackingRecordCount();
    for (UIElement* bar : {Hud->CreateHPBar(entity), Hud->CreateStaminaBar(entity)})
    {
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetParent(), Named("ContentContainer"));
        EXPECT_TRUE(bar->IsVisibleFlag());
        EXPECT_NE(bar->FindElementByName("BarElement"), nullptr);
        Vector offset(9, 9, 9, 9);
        Hud->GetTrackingOffset(bar, offset);
        EXPECT_EQ(offset, Vector(0.0f, 0.0f, 2.5f, 0.0f));
    }
    EXPECT_EQ(Hud->GetTrackingRecordCount(), tracked + 2);
    entity->Destroy();
    PanelTest::CloseEntityWorld();
}

// The context list gets a new empty frame; its entries go with the old one.
TEST_F(OstrakHudScreenTest, RebuildingTheContextListEmptiesIt)
{
    UIElement* element = Named("ContextList");
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(element->IsUIList());
    UIList* list = static_cast<UIList*>(element);
    UIElement* frame = list->GetContentRoot();
    SafePointer<UIElement> row(list->AddListElement("Row", false, true));
    ASSERT_NE(row.Get(), nullptr);
    ASSERT_EQ(list->GetEntryCount(), 1);
    Hud->RebuildContextList();
    EXPECT_EQ(list->GetEntryCount(), 0);
    EXPECT_NE(list->GetContentRoot(), frame);
    EXPECT_EQ(list->GetContentRoot()->GetParent(), list);
    EXPECT_TRUE(list->GetContentRoot()->GetFlags() & UIFLAG_TRANSPARENT);
    UIElement::ReleasePendingDeletion();
    EXPECT_EQ(row.Get(), nullptr);
}

namespace
{
class FlowStatusReceiver : public UIElement
{
public:
    void ReceivePropertyText(const char16_t* text) override
    {
        Text.clear();
        for (const char16_t* c = text; c && *c; ++c)
            Text += *c < 0x80 ? char(*c) : '?';
    }
    bool AcceptsPropertyText() const override { return true; }
    std::string Text = "-";
};
}  // namespace

TEST_F(OstrakHudScreenTest, TheFlowStatusMessageFillsItsMarksFromTheGamesTextParameters)
{
    StringManager* previous = gStringManager;
    StringManager* manager = new StringManager();
    gStringManager = manager;
    GameStringGroup* flow = new GameStringGroup();
    flow->Id = "GameFlow";
    GameString* back = new GameString();
    back->Id = "BackFromScavenge";
    for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
        back->SetText(slot, u"^Scavenger^ is back, ^Nobody^done");
    flow->Strings.Add(back);
    manager->GetRootGroup().Groups.Add(flow);
    manager->InvalidateTree();
    gDefaultReplacementContainer.AddWideText(NameString("Scavenger"), u"Marta");
    const bool wasEmpty = gUIProperties.GetCount() == 0;
    FlowStatusReceiver* receiver = new FlowStatusReceiver();
    testing::internal::CaptureStderr();
    gUIProperties.BindElement(NameString("GameFlowMessage_FlowStatus"), receiver);
    testing::internal::GetCapturedStderr();

    // Every gender form, the neutral one (2) included, is filled alike.
    for (int gender : {0, 1, 2})
    {
        receiver->Text = "-";
        Hud->ShowFlowStatusMessage("GameFlow/BackFromScavenge", 0.5f, gender);
        EXPECT_EQ(receiver->Text, "Marta is back, done") << gender;
    }
    Hud->ShowFlowStatusMessage("GameFlow/NoSuchKey", 0.5f);
    EXPECT_EQ(receiver->Text, "");

    if (wasEmpty)
        gUIProperties.Clear();
    receiver->Release();
    gDefaultReplacementContainer.Remove(NameString("Scavenger"));
    gStringManager = previous;
    delete manager;
}

namespace
{
void IgnoreClick(SafePointerRoot*, const UIEvent&) {}
}  // namespace

// The button that ends the day at home leads home at night: its label says
// what the state bound it to; a button without a label is bound all the same.
TEST_F(OstrakHudScreenTest, AHudButtonsLabelSaysWhatItIsBoundTo)
{
    struct Case
    {
        uint32_t Action;
        const char* Label;
    };
    for (const Case& c : {Case{GAMEPAD_ACTION_END_DAY, "UI/Hud/EndDay"}, Case{GAMEPAD_ACTION_GO_HOME, "UI/Hud/GoHome"}})
    {
        UIElement* button = Hud->BindHudButton("EndDayButton", Hud, &IgnoreClick, c.Action);
        ASSERT_NE(button, nullptr);
        UIElement* label = button->FindElementByName("Label");
        ASSERT_TRUE(label && label->IsUITextBase());
        EXPECT_STREQ(static_cast<UITextBase*>(label)->GetLocalizationKey().GetTextSafe(), c.Label);
        EXPECT_EQ(Hud->GetGamepadBinding(c.Action), button);
    }
    EXPECT_NE(Hud->BindHudButton("InventoryButton", Hud, &IgnoreClick, GAMEPAD_ACTION_INVENTORY), nullptr);
}
