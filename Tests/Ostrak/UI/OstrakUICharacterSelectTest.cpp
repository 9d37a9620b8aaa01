// The character information box and the character select strips on recipes
// written by Tests/scripts/ui_character_info_recipes.py and compiled by the
// project's data compiler, with its string table: the state list of a
// character, the dead child in care, the blink and its 70 ms, the new-biography
// indicator; the large strip's placement and draw order, the small select's
// slots and its two presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RandomSeed.h"
#include "Core/Timer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakUICharacterInfoBox.h"
#include "Ostrak/UI/OstrakUICharacterSelect.h"
#include "Ostrak/UI/OstrakUICharacterSelectSmall.h"
#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/UI/EntityWorldSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// Compiled once per process: the folder holding the compiled templates
// ("out/templates") and the string table ("L01n.bin"); "" without the
// compiler.
const std::string& FixtureRoot()
{
    // Filled only after a successful compile. A failure leaves it empty, so the next call tries
    // again, and SetUp stops the test on the empty name.
    static std::string root;
    if (root.empty())
    {
        const std::string folder = TestSupport::MakeProcessTempDir("brenil_charselect_");
        // Writes the recipe sources that CompileTemplates reads below, so the scripts have to run
        // first.
        TestSupport::RunTestScript("ui_character_info_recipes.py", "recipes '" + folder + "/src/templates'");
        TestSupport::RunTestScript("ui_character_info_recipes.py", "strings '" + folder + "'");
        if (!PanelTest::CompileTemplates(folder).empty())
            root = folder;
    }
    return root;
}

// Answers what a character tells about itself.
class PersonProbe : public OstrakComponent
{
public:
    explicit PersonProbe(bool male) : Male(male)
    {
        // The two personal info events carry the same payload and share one answer in HandleEvent;
        // the biography event has a payload of its own.
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO);
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
        EventList.Add(OSTRAK_EVENT_UPDATEBIOLOGINDICATOR);
    }
    const char* GetClassName() const override { return "PersonProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        // Handled before the cast below, because data points to a different type for this event.
        if (id == OSTRAK_EVENT_UPDATEBIOLOGINDICATOR)
        {
            static_cast<OstrakBioLogIndicator*>(data)->Value = UnreadBio;
            return;
        }
        OstrakPersonalInfo& info = *static_cast<OstrakPersonalInfo*>(data);
        info.IsMale = Male;
        info.PortraitTextureName = NameString("Portraits/Face");
        // Appends one unit per character, so it expects an empty CustomName and a plain ASCII
        // name. The name is read when the event arrives, which lets a test rename the person after
        // adding it.
        for (char c : Name)
            info.CustomName.Add(uint16_t(c));
    }
    bool Male;
    std::string Name = "Ann";
    // Switched by a test between refreshes to make unread biography entries come and go.
    bool UnreadBio = false;
};

// Skips zero units, so a terminator stored in the array does not end up in the string. Each unit
// is cut to a char, which suits the ASCII texts of these tests.
std::string Narrow(const DynArray<char16_t>& text)
{
    std::string out;
    for (char16_t unit : text)
        if (unit)
            out += char(unit);
    return out;
}

// Reads up to the terminating zero and needs a pointer that is not null.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += char(*text);
    return out;
}

// Installed as the delegate's mode query in SetUp; TearDown puts the default function back.
bool TestBinaryDataMode() { return true; }

// Builds the whole surroundings of the character boxes: templates and strings, an entity world
// with a scene, a current game state with its selection, and a HUD. Later parts rest on earlier
// ones, so TearDown takes the HUD, the states, the scene and the world down in the reverse order.
class OstrakUICharacterSelectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string& root = FixtureRoot();
        ASSERT_FALSE(root.empty());
        ASSERT_TRUE(Templates.Mount(root + "/out/templates"));
        // Makes the folder with the string table reachable before LoadCompiled looks for it.
        ASSERT_TRUE(FileSystem::MountDirectory("Common", root.c_str()));
        // Kept so that TearDown can put the previous manager back before it deletes this one; the
        // global pointer then does not refer to a deleted object.
        PreviousStrings = gStringManager;
        Strings = new StringManager();
        Strings->LoadCompiled();
        gStringManager = Strings;
        // The blink timers draw from the global generator and one test reseeds it, so its state is
        // saved here.
        SavedSeed = gRandomSeed;
        SavedCounters[0] = gOstrakGlobalState.KV1_BriselFeed;
        SavedCounters[1] = gOstrakGlobalState.KV1_BriselCure;

        PanelTest::OpenEntityWorld();
        // Swallows what the scene prints while it is created in this reduced world; the text is
        // not checked.
        testing::internal::CaptureStderr();
        OstrakScene::Create(NameString(), NameString());
        testing::internal::GetCapturedStderr();
        DwellerTemplate.SetName("Chars/Dweller");
        OstrakGameDelegate::BinaryDataMode = &TestBinaryDataMode;
        Game = new OstrakGameStateGame("Game");
        // The delegate takes charge of the state: DestroyGameStates disposes of it, so TearDown
        // clears the pointer without a delete.
        gOstrakGameDelegate.AddGameState(Game);
        testing::internal::CaptureStderr();
        gOstrakGameDelegate.MakeCurrentState(Game);
        testing::internal::GetCapturedStderr();
        Selection().Reset();
        Hud = new OstrakHudScreen("UI/Test/Hud");
    }
    void TearDown() override
    {
        // Drops the selection while its dwellers still exist, before the world that holds them is
        // closed.
        Selection().Reset();
        delete Hud;
        testing::internal::CaptureStderr();
        gOstrakGameDelegate.DestroyGameStates();
        Game = nullptr;
        OstrakScene::Destroy();
        testing::internal::GetCapturedStderr();
        PanelTest::CloseEntityWorld();
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gOstrakGlobalState.Clear();
        gOstrakDiary.Clear();
        // The camera controller is global and must not keep a focus on an entity of the closed
        // world.
        gOstrakShelterCameraController.FocusOnEntity(nullptr);
        OstrakHudScreen::SetDebugParams(false);
        gGame.ScreenStack.Clear(false);
        UIElement::ReleasePendingDeletion();
        gRandomSeed = SavedSeed;
        // The story counters, which clearing the global state keeps.
        gOstrakGlobalState.KV1_BriselFeed = SavedCounters[0];
        gOstrakGlobalState.KV1_BriselCure = SavedCounters[1];
        gStringManager = PreviousStrings;
        delete Strings;
        Templates.Unmount();
    }
    // Reached through the delegate, so it may be used only while the delegate has its focus data,
    // as it does after SetUp has entered the game state.
    static OstrakDwellerSelection& Selection() { return *gOstrakGameDelegate.GetFocusData(); }
    // Creates an entity, gives it a person to answer for it and enters it into the scene. The
    // order of the calls sets the index of each dweller. The component goes to the entity's host,
    // so the probe handed back is for changing its answers and not for deleting.
    OstrakItemEntity* AddDweller(bool male, PersonProbe** probe = nullptr)
    {
        auto* dweller = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr,
                                                                                  Matrix::ONE, 0));
        auto* person = new PersonProbe(male);
        dweller->GetHost().AddComponent(person);
        gOstrakScene->AddDweller(dweller);
        if (probe)
            *probe = person;
        return dweller;
    }
    static void SetRow(OstrakItemEntity* character, const char* name, int32_t level, float value, bool fragmented)
    {
        character->SetParameterValue(NameString(name), level, value);
        // The flag is set after the value, since the lookup relies on the row being there already.
        // Its index is used unchecked, so the name must be a parameter the character can hold.
        character->Parameters[character->FindParameterIndex(NameString(name), false)].FragmentedState = fragmented;
    }
    // The list is read through a static method and not from one box, so it shows what the last
    // refreshed box wrote.
    static std::string StateList() { return Narrow(OstrakUICharacterInfoBox::GetStateList()); }

    PanelTest::MountedTemplates Templates;
    StringManager* Strings = nullptr;
    StringManager* PreviousStrings = nullptr;
    RandomSeed SavedSeed;
    int32_t SavedCounters[2] = {0, 0};
    // The dwellers are created from this template, so it is a member and outlives them.
    OstrakItemEntityTemplate DwellerTemplate;
    OstrakGameStateGame* Game = nullptr;
    OstrakHudScreen* Hud = nullptr;
};
}  // namespace

TEST_F(OstrakUICharacterSelectTest, TheStateListTakesTheLevelTextsInTheCharactersForm)
{
    UIElement* root = UIElement::CreateFromRecipe("UI/Test/CharacterSelect", "DWELLER_ELEM");
    ASSERT_NE(root, nullptr);
    OstrakItemEntity* ann = AddDweller(false);
    // A fragmented row takes the "-f" form of its level text, here "Hungry-f she"; the plain form
    // follows below with a man.
    SetRow(ann, "Hungry", 2, 0.5f, true);
    SetRow(ann, "Morale", 3, 70.0f, false);
    SetRow(ann, "Cold", 1, 0.25f, false);  // no "Field" row: no line

    // The value stays at 70 in all three cases, so the text can follow only the level and the
    // timeline. Level 3 reads "Depressed(Determined)" in the story but "Depressed" in the sandbox,
    // and level 2 reads "Sad".
    struct Case
    {
        const char* Timeline;
        int32_t Morale;
        const char* Expected;
    } cases[] = {
        {"KV_Story1", 3, "Hungry-f she\nDepressed(Determined)\n"},
        {"KV_Story1", 2, "Hungry-f she\nSad\n"},
        {"Sandbox", 3, "Hungry-f she\nDepressed\n"},
    };
    OstrakUICharacterInfoBox box(root, Hud);
    for (const Case& c : cases)
    {
        // The timeline and the level are set before SetEntity, which builds the texts from them.
        // Setting the same character again must build the list anew.
        gOstrakGlobalState.GameSetup.ActiveTimelineName = NameString(c.Timeline);
        SetRow(ann, "Morale", c.Morale, 70.0f, false);
        box.SetEntity(ann);
        EXPECT_EQ(StateList(), c.Expected) << c.Timeline << " " << c.Morale;
    }
    // The plain form for an unfragmented row, the male form for a man.
    OstrakItemEntity* ben = AddDweller(true);
    SetRow(ben, "Hungry", 2, 0.5f, false);
    box.SetEntity(ben);
    // One line only: the list of the previous character is replaced and not extended.
    EXPECT_EQ(StateList(), "Hungry he\n");
    auto* field = static_cast<UITextBase*>(root->FindElementByName("FieldHungry"));
    ASSERT_TRUE(field && field->IsUITextBase());
    // The field shows the value with two decimals and then the level in brackets, so 0.5 at level
    // 2 becomes "0.50 [2]".
    EXPECT_EQ(Narrow(field->GetText()), "0.50 [2]");

    // Anything but a character: the box forgets it, the properties stay.
    box.SetEntity(nullptr);
    EXPECT_EQ(box.GetEntity(), nullptr);
    // The box is still in scope and refers to this tree. Released elements are freed by
    // ReleasePendingDeletion in TearDown, after the box is gone.
    root->Release();
}

TEST_F(OstrakUICharacterSelectTest, TheDeadChildInCareShowsTheStoryCounters)
{
    UIElement* root = UIElement::CreateFromRecipe("UI/Test/CharacterSelect", "DWELLER_ELEM");
    ASSERT_NE(root, nullptr);
    OstrakItemEntity* child = AddDweller(true);  // her texts are female all the same
    // The tag alone brings up the special list; no parameter row is set for this character.
    child->AddTag(NameString("DeadChildCare"));
    gOstrakGlobalState.KV1_BriselFeed = 2;
    gOstrakGlobalState.KV1_BriselCure = 1;
    OstrakUICharacterInfoBox box(root, Hud);
    box.SetEntity(child);
    // With the feed counter at 2 and the cure counter at 1, the second line carries the note about
    // medicine. Unlike the ordinary list, this one does not end with a line break.
    EXPECT_EQ(StateList(), "Hungry she\nVery sick she (medicine soon)");
    gOstrakGlobalState.KV1_BriselCure = 2;
    // A refresh reads the counters again without a new SetEntity, and a cure counter of 2 drops
    // the note.
    box.RefreshParameters();
    EXPECT_EQ(StateList(), "Hungry she\nVery sick she");
    root->Release();
}

TEST_F(OstrakUICharacterSelectTest, TheBlinkAndTheNewBiographyIndicator)
{
    UIElement* root = UIElement::CreateFromRecipe("UI/Test/CharacterSelect", "DWELLER_ELEM");
    ASSERT_NE(root, nullptr);
    // A fixed seed makes the fifty drawn intervals the same in every run.
    gRandomSeed.Init(uint64_t(12345));
    PersonProbe* person = nullptr;
    OstrakItemEntity* ann = AddDweller(false, &person);
    OstrakUICharacterInfoBox box(root, Hud);
    // Each round checks an interval in the range from 7 up to but not including 9 seconds and then
    // runs it out. With a timer of 7.5, the first update takes 7.49 and leaves 0.01; the second
    // takes 0.02, passes zero and draws the interval that the next round checks.
    for (int i = 0; i < 50; ++i)
    {
        const float timer = box.GetBlinkTimer();
        EXPECT_GE(timer, 7.0f);
        EXPECT_LT(timer, 9.0f);
        box.UpdatePortrait(timer - 0.01f);
        EXPECT_NEAR(box.GetBlinkTimer(), 0.01f, 1e-4f);  // not yet
        box.UpdatePortrait(0.02f);
    }

    UIElement* details = root->FindElementByName("BUTTON_DETAILS");
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(details->IsVisibleFlag());
    gOstrakGlobalState.GameSetup.ActiveTimelineName = NameString("KV_Story1");
    box.SetEntity(ann);
    EXPECT_FALSE(box.IsNewBioShown());
    // A first character without unread entries does not trouble the HUD, not even to switch the
    // notice off.
    EXPECT_EQ(Hud->GetNewBioTextCallCount(), 0);

    person->UnreadBio = true;
    // The change from nothing unread to unread shows the indicator and the details button and
    // makes the first HUD call.
    box.RefreshParameters();
    EXPECT_TRUE(box.IsNewBioShown());
    EXPECT_TRUE(details->IsVisibleFlag());
    EXPECT_TRUE(Hud->IsNewBioTextShown());
    box.RefreshParameters();  // unchanged: nothing again
    EXPECT_EQ(Hud->GetNewBioTextCallCount(), 1);

    person->UnreadBio = false;
    box.RefreshParameters();
    EXPECT_FALSE(box.IsNewBioShown());
    EXPECT_FALSE(Hud->IsNewBioTextShown());
    box.RefreshParameters();
    // The second call came from the change back to nothing unread; the repeated refresh added
    // none. The HUD is told of changes and not of states.
    EXPECT_EQ(Hud->GetNewBioTextCallCount(), 2);

    // Outside the story the notice stays off when entries come.
    gOstrakGlobalState.GameSetup.ActiveTimelineName = NameString("Sandbox");
    person->UnreadBio = true;
    box.RefreshParameters();
    // The box shows its own indicator in any timeline, while the HUD notice depends on the story,
    // so the call count stays at 2.
    EXPECT_TRUE(box.IsNewBioShown());
    EXPECT_EQ(Hud->GetNewBioTextCallCount(), 2);
    root->Release();
}

TEST_F(OstrakUICharacterSelectTest, ABlinkClosesTheEyesFor70Milliseconds)
{
    UIElement* root = UIElement::CreateFromRecipe("UI/Test/CharacterSelect", "DWELLER_ELEM");
    ASSERT_NE(root, nullptr);
    UIScreen* screen = new UIScreen();
    // The tree now belongs to the screen, which is why the test ends by releasing the screen and
    // not the root.
    screen->AddChild(root);
    // Runs one screen frame at a chosen time, so the 70 ms can be tested without waiting.
    auto frame = [&](double seconds) {
        const Time t(static_cast<int64_t>(seconds * Timer::TicksPerSecond));
        screen->PostFrame(t, t, 640, 360);
    };
    UIElement* eyes = root->FindElementByName("PORTRAIT_PARENT");
    ASSERT_NE(eyes, nullptr);
    OstrakUICharacterInfoBox box(root, Hud);
    // Gives the screen its starting time before the blink begins.
    frame(10.0);
    // Runs 1 ms past the drawn interval, which starts the blink; the next frame, still at 10.0 s,
    // brings the closed look onto the element.
    box.UpdatePortrait(box.GetBlinkTimer() + 0.001f);
    frame(10.0);
    // The alpha tells the two looks apart: 128/255, about 0.502, with the eyes closed and 1 with
    // them open. The tolerance is smaller than one step of 1/255.
    EXPECT_NEAR(eyes->GetRenderColor().w, 128.0f / 255.0f, 1e-3f);  // "CLOSED"
    // 60 ms into the blink, still short of 70, so the eyes must remain closed.
    frame(10.06);
    EXPECT_NEAR(eyes->GetRenderColor().w, 128.0f / 255.0f, 1e-3f);
    // At 75 ms the time is up. The colour is checked after one more frame, which gives the change
    // back time to reach the rendered value.
    frame(10.075);
    frame(10.08);
    EXPECT_NEAR(eyes->GetRenderColor().w, 1.0f, 1e-3f);  // "PORTRAIT" again
    screen->Release();
}

TEST_F(OstrakUICharacterSelectTest, TheStripStandsRightAlignedWithTheSelectedOneOnTop)
{
    UIElement* root = UIElement::CreateFromRecipe("UI/Test/CharacterSelect", "CHARACTER_SELECT");
    ASSERT_NE(root, nullptr);
    std::vector<OstrakItemEntity*> dwellers;
    const char* const names[] = {"Ann", "Bob", "Cid", "Dan"};
    for (int i = 0; i < 4; ++i)
    {
        PersonProbe* person = nullptr;
        dwellers.push_back(AddDweller(i % 2 == 0, &person));
        // Renamed after it was added, which works because the probe reads its name when asked.
        person->Name = names[i];
    }
    dwellers[3]->MarkDeadAndStopAI();  // keeps its index, gets no element
    Selection().SetSelected(dwellers[1]);
    ASSERT_EQ(Selection().GetIndex(), 1);

    OstrakUICharacterSelect strip(root, Hud);
    // The constructor takes the sample element out of the tree and keeps it as the pattern for the
    // frames, so it must not show up as a child any more.
    EXPECT_EQ(root->FindElementByName("DWELLER_ELEM"), nullptr);
    EXPECT_FLOAT_EQ(strip.GetNormalWidth(), 100.0f);
    EXPECT_FLOAT_EQ(strip.GetBigWidth(), 160.0f);
    EXPECT_FLOAT_EQ(strip.GetTotalWidth(), 500.0f);
    // Update rebuilds a strip that was marked, so the mark has to come first.
    strip.Invalidate();
    strip.Update();
    ASSERT_EQ(strip.GetElementCount(), 3);
    // Two normal frames and a big one take 100 + 160 + 100 = 360 of the 500 units, so the row
    // starts at 140. The second frame follows at 240 and the third at 240 + 160 = 400, ending
    // exactly at 500.
    const float xs[] = {140.0f, 240.0f, 400.0f};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(strip.GetElement(k)->GetRenderPosition().x, xs[k]) << k;
        EXPECT_FLOAT_EQ(strip.GetElement(k)->GetRenderPosition().y, 20.0f) << k;
        // Each frame carries the address of its dweller. Position and dweller index agree here
        // because the dead one is the last of the four.
        EXPECT_EQ(strip.GetElement(k)->UserValue, reinterpret_cast<uint64_t>(dwellers[k]));
        // The selected dweller's button is disabled, as a press on it would change nothing.
        EXPECT_EQ(strip.GetElement(k)->FindElementByName("DWELLER_BUTTON")->IsEnabledFlag(), k != 1) << k;
    }
    // Added first, third, second.
    std::vector<UIElement*> order;
    // Later children are drawn over earlier ones, so the selected frame has to be the last child
    // although it stands in the middle.
    for (UIElement* c = root->GetFirstChild(); c; c = c->GetNextSibling())
        order.push_back(c);
    EXPECT_EQ(order, (std::vector<UIElement*>{strip.GetElement(0), strip.GetElement(2), strip.GetElement(1)}));
    ASSERT_NE(strip.GetInfoBox(), nullptr);
    EXPECT_EQ(strip.GetInfoBox()->GetEntity(), dwellers[1]);
    EXPECT_EQ(strip.GetInfoBox()->GetRoot(), strip.GetElement(1));
    // Every frame names its own dweller, not the selected one.
    auto shownNames = [&strip]() {
        std::vector<std::string> shown;
        for (int k = 0; k < strip.GetElementCount(); ++k)
        {
            UIElement* name = strip.GetElement(k)->FindElementByName("NAME");
            shown.push_back(name && name->IsUITextBase() ? Narrow(static_cast<UITextBase*>(name)->GetText()) : "-");
        }
        return shown;
    };
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));

    // A click on the first portrait selects her and marks the strip.
    UIElement* button = strip.GetElement(0)->FindElementByName("DWELLER_BUTTON");
    // Sent straight to the button's listeners, so this checks the strip's reaction and not the way
    // a touch reaches the button.
    UIEvent click;
    click.Type = UIEVENT_CLICK;
    click.Target = button;
    button->NotifyListeners(click, UIEVENT_CLICK);
    EXPECT_EQ(Selection().GetSelected(), dwellers[0]);
    EXPECT_TRUE(strip.IsDirty());
    strip.Update();
    EXPECT_EQ(strip.GetInfoBox()->GetEntity(), dwellers[0]);
    EXPECT_FLOAT_EQ(strip.GetElement(0)->GetRenderPosition().x, 140.0f);
    // The first frame is now the big one and still starts at 140, so the second moves to 140 + 160
    // = 300.
    EXPECT_FLOAT_EQ(strip.GetElement(1)->GetRenderPosition().x, 300.0f);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));

    // A dweller chosen elsewhere (tapped in the shelter) takes the box and
    // the big frame at the next update, with nothing marked; while nothing
    // changes, the elements stay.
    ASSERT_TRUE(Selection().Select(dwellers[2], 1, false));
    // A selection made elsewhere does not mark the strip, so Update has to compare the current
    // selection with the one it last showed.
    EXPECT_FALSE(strip.IsDirty());
    strip.Update();
    EXPECT_EQ(strip.GetInfoBox()->GetEntity(), dwellers[2]);
    EXPECT_EQ(strip.GetInfoBox()->GetRoot(), strip.GetElement(2));
    // Two normal frames now come first: 140 + 100 + 100 = 340.
    EXPECT_FLOAT_EQ(strip.GetElement(2)->GetRenderPosition().x, 340.0f);
    // The same pointer after another update shows that the strip was not rebuilt. A rebuild in
    // every frame would replace elements that a touch may still be holding.
    UIElement* kept = strip.GetElement(0);
    strip.Update();
    EXPECT_EQ(strip.GetElement(0), kept);
    root->Release();
}

TEST_F(OstrakUICharacterSelectTest, WithNoSelectionTheDeadChildInCareIsTheSelectedEntry)
{
    UIElement* root = UIElement::CreateFromRecipe("UI/Test/CharacterSelect", "CHARACTER_SELECT");
    UIElement* smallRoot = UIElement::CreateFromRecipe("UI/Test/CharacterSelectSmall", "CHARACTER_SELECT");
    ASSERT_TRUE(root && smallRoot);
    AddDweller(true);
    auto* child = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
    // This child is not entered into the scene's dwellers as AddDweller would do; the tag is what
    // gets her into both selects, after the living one.
    child->AddTag(NameString("DeadChildCare"));
    child->GetHost().AddComponent(new PersonProbe(false));

    OstrakUICharacterSelect strip(root, Hud);
    strip.Rebuild();
    ASSERT_EQ(strip.GetElementCount(), 2);
    ASSERT_NE(strip.GetInfoBox(), nullptr);
    EXPECT_EQ(strip.GetInfoBox()->GetEntity(), child);
    // As the selected entry she is the last child and so is drawn on top.
    EXPECT_EQ(root->GetLastChild(), strip.GetElement(1));

    OstrakUICharacterSelectSmall select(smallRoot, Hud);
    select.Rebuild();
    ASSERT_EQ(select.GetSlotCount(), 2);
    // Entry 0 of the listed characters belongs to the big frame and slot k shows entry k + 1, so
    // the child appears both here and in slot 1.
    EXPECT_EQ(select.GetListedCharacter(0), child);
    EXPECT_TRUE(select.GetSlot(1)->FindElementByName("FRAME_BUTTON")->IsSelectedFlag());
    EXPECT_FALSE(select.GetSlot(0)->FindElementByName("FRAME_BUTTON")->IsSelectedFlag());
    root->Release();
    smallRoot->Release();
}

TEST_F(OstrakUICharacterSelectTest, TheSmallSelectFoldsItsSlotsAndOpensDetailsOnTheSecondPress)
{
    UIElement* smallRoot = UIElement::CreateFromRecipe("UI/Test/CharacterSelectSmall", "CHARACTER_SELECT");
    ASSERT_NE(smallRoot, nullptr);
    OstrakItemEntity* ann = AddDweller(false);
    Selection().SetSelected(ann);
    OstrakUICharacterSelectSmall select(smallRoot, Hud);
    select.Invalidate();
    select.Update();
    ASSERT_EQ(select.GetSlotCount(), 1);
    // With one character there is nothing to unfold, so the button for it stays hidden.
    EXPECT_FALSE(select.GetActionButton()->IsVisibleFlag());
    EXPECT_TRUE(select.GetCharacterFrame()->IsVisibleFlag());
    // A lone character's frame takes "SINGLE" (grey), several "CLOSED" (white).
    const Vector white(1, 1, 1, 1);
    EXPECT_NE(select.GetCharacterFrame()->GetRenderColor(), white);
    EXPECT_EQ(select.GetListedCharacter(0), ann);

    // Six living: four slots, the rest gets none.
    std::vector<OstrakItemEntity*> dwellers{ann};
    // Five more make six living dwellers, two above the four slots.
    for (int i = 0; i < 5; ++i)
        dwellers.push_back(AddDweller(true));
    select.Invalidate();
    select.Update();
    ASSERT_EQ(select.GetSlotCount(), 4);
    EXPECT_TRUE(select.GetActionButton()->IsVisibleFlag());
    EXPECT_EQ(select.GetCharacterFrame()->GetRenderColor(), white);
    for (int k = 0; k < 4; ++k)
    {
        // The slots take the dwellers in scene order, so the fifth and sixth are the ones left
        // out.
        EXPECT_EQ(select.GetListedCharacter(k + 1), dwellers[k]);
        EXPECT_FALSE(select.GetSlot(k)->IsVisibleFlag());
        // The slots line up to the left in steps of 320, so slot 3 stands at -960. They are placed
        // even while folded and hidden.
        EXPECT_FLOAT_EQ(select.GetSlot(k)->GetRenderPosition().x, -320.0f * float(k));
    }

    // The panel the presses open.
    OstrakPanelScreen* panels = Game->GetOverlayScreen();
    ASSERT_NE(panels, nullptr);
    // The name given below is the one the select asks for on the second press. The pointer is kept
    // to look into the panel, which belongs to the panel screen after AddPanel.
    auto* details = new OstrakUIPanelCharacterDetails();
    panels->AddPanel(details, "CharacterDetails", "UI/Test/CharacterDetailsPanel", "CharacterDetails");

    // Unfold, then press the third slot: selected, not opened; again: opened.
    UIElement* action = select.GetActionButton();
    // Pressing the action button unfolds the select: the big frame goes and the slots appear.
    action->SetPress(true);
    EXPECT_FALSE(select.GetCharacterFrame()->IsVisibleFlag());
    EXPECT_TRUE(select.GetSlot(2)->IsVisibleFlag());
    UIElement* frame = select.GetSlot(2)->FindElementByName("FRAME_BUTTON");
    // Down and up must carry the same ids to count as one press; the second press uses the next
    // tap id to count as a new one.
    const uint64_t touch = 1, tap = 1;
    UIElement::ConsumeMouseDown(frame, touch, tap);
    UIElement::ConsumeMouseUp(frame, touch, tap);
    // The first press on a character who is not selected only selects. The check below makes sure
    // the details stay closed.
    EXPECT_EQ(Selection().GetSelected(), dwellers[2]);
    EXPECT_NE(panels->GetActivePanelName(), NameString("CharacterDetails"));
    // The same frame is pressed again before any Update, so the element from the lookup above is
    // still the one in the slot.
    UIElement::ConsumeMouseDown(frame, touch, tap + 1);
    UIElement::ConsumeMouseUp(frame, touch, tap + 1);
    EXPECT_EQ(panels->GetActivePanelName(), NameString("CharacterDetails"));
    EXPECT_EQ(details->GetCurrent(), dwellers[2]);
    EXPECT_NE(details->GetCharacters(), nullptr);  // the select's list

    select.Update();  // rebuilt: folded, the big frame shows the new one
    // Entry 0 follows the selection. The slots are fetched again below, because the rebuild may
    // have replaced their elements.
    EXPECT_EQ(select.GetListedCharacter(0), dwellers[2]);
    EXPECT_TRUE(select.GetCharacterFrame()->IsVisibleFlag());
    EXPECT_FALSE(select.GetSlot(2)->IsVisibleFlag());
    smallRoot->Release();
}
