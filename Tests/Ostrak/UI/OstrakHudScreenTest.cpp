// The in-game HUD screen on the recipe "UI/GameUI" written by
// Tests/scripts/ui_hud_screen_recipes.py and compiled by the project's data
// compiler: what construction hides and releases, the day number's blink,
// standalone messages on the gameplay clock and the touches it takes.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Framework/Game.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/UI/OstrakHudScreen.h"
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
    // The HUD builds its own item context menus from the recipe.
    EXPECT_EQ(Named("ItemActionButtonParent"), nullptr);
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
