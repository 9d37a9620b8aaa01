// The dweller selection: cycling over the scene's dwellers past dead ones,
// what a new selection tells the dwellers, the sound entry and the active
// input controller, and the story's dead child in care.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Tests/Ostrak/UI/EntityWorldSupport.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"

namespace
{
// One log shared by the probes and the input controller, so a test can check the order across them
// and not just which calls came. It outlives a single test and has to be emptied between them.
std::vector<std::string> gHeard;

// Notes the item tracking and focus switches its entity is told.
class TrackingProbe : public OstrakComponent
{
public:
    explicit TrackingProbe(const char* name) : Name(name)
    {
        // HandleEvent treats whatever is not the focus event as item tracking, so a further event
        // added here would be logged as ".track" or ".untrack" unless it gets a branch of its own.
        EventList.Add(OSTRAK_EVENT_ENABLEITEMTRACKING);
        EventList.Add(OSTRAK_EVENT_FOCUS);
    }
    const char* GetClassName() const override { return "TrackingProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        // The event data is read as one byte, where nonzero means on: for the probe "A", a focus
        // event with 1 logs "A.focus" and with 0 "A.unfocus".
        const bool on = *static_cast<uint8_t*>(data) != 0;
        if (eventId == OSTRAK_EVENT_FOCUS)
            gHeard.push_back(Name + (on ? ".focus" : ".unfocus"));
        else
            gHeard.push_back(Name + (on ? ".track" : ".untrack"));
    }
    std::string Name;
};

class SelectionListener : public OstrakInputController
{
public:
    void OnDwellerSelected() override { gHeard.push_back("controller"); }
};

// Stands in for the delegate's default mode function during a test; TearDown puts the default
// back.
bool TestBinaryDataMode() { return true; }

class OstrakDwellerSelectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The entity world comes first, since the scene and the dwellers below are created in it.
        // It captures stderr itself, and gtest allows one capture at a time, so each capture has
        // to end before the next begins.
        PanelTest::OpenEntityWorld();
        testing::internal::CaptureStderr();
        OstrakScene::Create(NameString(), NameString());
        testing::internal::GetCapturedStderr();
        gHeard.clear();
        DwellerTemplate.SetName("Chars/Dweller");
        ChildTemplate.SetName("Items/DeadChild");
        // The probe names follow the list order: Dwellers[0] logs as A, Dwellers[1] as B and
        // Dwellers[2] as C.
        for (const char* name : {"A", "B", "C"})
        {
            OstrakItemEntity* dweller = Make(DwellerTemplate);
            dweller->GetHost().AddComponent(new TrackingProbe(name));
            gOstrakScene->AddDweller(dweller);
            Dwellers.push_back(dweller);
        }
        // The probe takes the place of a sound engine, so SelectSounds can count plays of the
        // entry registered below.
        gSoundEntriesContainer.SetSoundEngine(&Sounds);
        SoundEntryParams select;
        select.AddSound("Select.wav");
        select.Attenuate = true;  // a 2D entry
        gSoundEntriesContainer.AddSoundEntry("UI_SelectDweller", &select);

        // Set before the game state is created and entered.
        OstrakGameDelegate::BinaryDataMode = &TestBinaryDataMode;
        Game = new OstrakGameStateGame("Game");
        gOstrakGameDelegate.AddGameState(Game);
        testing::internal::CaptureStderr();
        gOstrakGameDelegate.MakeCurrentState(Game);
        testing::internal::GetCapturedStderr();
        Game->AddInputController(new SelectionListener());
        // Anything selected, played or logged while the state was set up is thrown away, so a test
        // begins with no selection and its counts cover its own calls.
        Selection().Reset();
        Sounds.Empty();
        gHeard.clear();
    }
    void TearDown() override
    {
        // The selection lets go of its dweller while the entities still exist; the scene and the
        // entity world are taken down after it.
        Selection().Reset();
        testing::internal::CaptureStderr();
        gOstrakGameDelegate.DestroyGameStates();
        Game = nullptr;
        OstrakScene::Destroy();
        testing::internal::GetCapturedStderr();
        PanelTest::CloseEntityWorld();
        // From here on, globals that outlive the fixture are put back. The sound engine pointer
        // matters most: it points at the member Sounds and would dangle once the fixture is gone.
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gSoundEntriesContainer.RemoveAllSoundEntries();
        gSoundEntriesContainer.SetSoundEngine(nullptr);
        gOstrakGlobalState.Clear();
        gOstrakDiary.Clear();
        gOstrakShelterCameraController.FocusOnEntity(nullptr);
        gGame.ScreenStack.Clear(false);
    }
    // The result is not the caller's to delete: the entity belongs to the manager, which clears it
    // when the world closes. The cast relies on the template being an item entity template.
    OstrakItemEntity* Make(OstrakItemEntityTemplate& t)
    {
        return static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&t, nullptr, Matrix::ONE, 0));
    }
    static OstrakDwellerSelection& Selection() { return *gOstrakGameDelegate.GetFocusData(); }
    // Sets the dead state and the "Dead" tag but does not destroy the entity, so Dwellers[index]
    // can still be passed to Select or compared afterwards.
    void Kill(int index)
    {
        Dwellers[index]->MarkDeadAndStopAI();
        Dwellers[index]->AddTag(NameString("Dead"));
    }
    // The sound entry's plays since the last call.
    int SelectSounds()
    {
        int plays = 0;
        SoundParamWrapper params;
        std::string name;
        // Reading takes the plays out of the probe, so other sounds are consumed as well, adding 0
        // to the count.
        while (Sounds.NextPlay(params, name))
            plays += name == "Select.wav";
        return plays;
    }
    std::vector<std::string> TakeHeard()
    {
        std::vector<std::string> heard;
        // The swap leaves the log empty, so the next call returns just what was heard in between.
        heard.swap(gHeard);
        return heard;
    }

    // The manager is given the addresses of these templates, so they are members, which live until
    // after TearDown.
    OstrakItemEntityTemplate DwellerTemplate, ChildTemplate;
    // Outlive the entities, which TearDown destroys.
    std::vector<std::unique_ptr<OstrakDwellerControllerConfig>> Configs;
    std::vector<OstrakItemEntity*> Dwellers;
    SoundTest::PlayProbe Sounds;
    OstrakGameStateGame* Game = nullptr;
};

typedef std::vector<std::string> Heard;
}  // namespace

TEST_F(OstrakDwellerSelectionTest, CyclingSkipsTheDeadAndWrapsAround)
{
    // All alive and none selected: -1 tries index 1 first.
    EXPECT_TRUE(Selection().SelectNext(-1));
    // With three dwellers, -1 from the empty index -1 gives -2, which wraps to 1.
    EXPECT_EQ(Selection().GetIndex(), 1);
    EXPECT_EQ(Selection().GetSelected(), Dwellers[1]);

    // With B dead, the steps go: from 0 forward, 1 is skipped and 2 taken; from 2 forward, 3 wraps
    // to 0; from 2 back, 1 is skipped and 0 taken; from 0 back, -1 wraps to 2.
    Kill(1);
    struct Step
    {
        int From;  // selected first (-1: none)
        int Offset;
        int Selected;
    } steps[] = {{0, 1, 2}, {2, 1, 0}, {2, -1, 0}, {0, -1, 2}};
    for (const Step& step : steps)
    {
        if (step.From >= 0)
            Selection().SetSelected(Dwellers[step.From]);
        EXPECT_TRUE(Selection().SelectNext(step.Offset)) << step.From << " " << step.Offset;
        EXPECT_EQ(Selection().GetSelected(), Dwellers[step.Selected]) << step.From << " " << step.Offset;
        EXPECT_EQ(Selection().GetIndex(), step.Selected);
    }
    // An offset of 0 leads to no other dweller, which is reported as false.
    EXPECT_FALSE(Selection().SelectNext(0));
}

TEST_F(OstrakDwellerSelectionTest, ANewSelectionTellsTheDwellersTheSoundAndTheController)
{
    EXPECT_TRUE(Selection().Select(Dwellers[0], 1, true));
    // The order is part of the check: tracking, then focus, then the controller, which hears of
    // the selection once the dweller has been told.
    EXPECT_EQ(TakeHeard(), (Heard{"A.track", "A.focus", "controller"}));
    EXPECT_TRUE(Dwellers[0]->HasTag("JustFocusedWithGamepad"));
    EXPECT_EQ(SelectSounds(), 1);

    EXPECT_TRUE(Selection().Select(Dwellers[2], 1, true));
    // The old dweller is switched off completely before the new one is switched on, and the
    // controller is called once for the whole change, not once per dweller.
    EXPECT_EQ(TakeHeard(), (Heard{"A.untrack", "A.unfocus", "C.track", "C.focus", "controller"}));
    EXPECT_EQ(Selection().GetPrevious(), Dwellers[0]);
    EXPECT_EQ(Selection().GetIndex(), 2);
    EXPECT_EQ(SelectSounds(), 1);

    // Again: true, and nothing else.
    EXPECT_TRUE(Selection().Select(Dwellers[2], 1, true));
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_EQ(SelectSounds(), 0);

    // The dead are refused; a dweller who dies is dropped.
    Kill(1);
    EXPECT_FALSE(Selection().Select(Dwellers[1], 1, true));
    EXPECT_FALSE(Selection().Select(nullptr, 1, true));
    // Neither refusal disturbs the current selection, so a caller may try a dweller without
    // checking first.
    EXPECT_EQ(Selection().GetSelected(), Dwellers[2]);
    // Empties the log so that the last comparison holds nothing from before the death.
    TakeHeard();
    Kill(2);
    Selection().DropIfGone();
    EXPECT_EQ(Selection().GetSelected(), nullptr);
    EXPECT_EQ(Selection().GetIndex(), -1);
    // Dropping sends the same off events as a change of dweller, and the controller is told even
    // though nobody is selected in its place.
    EXPECT_EQ(TakeHeard(), (Heard{"C.untrack", "C.unfocus", "controller"}));
}

TEST_F(OstrakDwellerSelectionTest, TheHudShowsTheInformationOfTheSelectedDwellerOnly)
{
    // Dwellers with their controllers, as the archetype builds them: the
    // focus reaches the HUD's information box through the controller.
    OstrakItemEntity* pair[2];
    for (OstrakItemEntity*& dweller : pair)
    {
        // These two are not added to the scene's dweller list; Select takes them by pointer all
        // the same.
        dweller = Make(DwellerTemplate);
        // The configuration is stored in the fixture because it has to outlive the component
        // created from it.
        Configs.emplace_back(new OstrakDwellerControllerConfig());
        dweller->GetHost().AddComponent(Configs.back()->CreateComponent());
    }
    OstrakHudScreen* hud = Game->GetHudScreen();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetCharacterInfoEntity(), nullptr);

    struct Step
    {
        OstrakItemEntity* Chosen;  // null: the selection cleared
        // The steps cover a first choice, a change, the same dweller again, a cleared selection
        // and a new choice after clearing. The repeat must not empty the box, and the clearing
        // must.
        OstrakItemEntity* Shown;
    } steps[] = {{pair[0], pair[0]}, {pair[1], pair[1]}, {pair[1], pair[1]}, {nullptr, nullptr}, {pair[0], pair[0]}};
    int at = 0;
    for (const Step& step : steps)
    {
        if (step.Chosen)
            Selection().Select(step.Chosen, 1, false);
        else
            Selection().Clear();
        EXPECT_EQ(hud->GetCharacterInfoEntity(), step.Shown) << "step " << at;
        // The weapon menu follows the focused dweller.
        if (step.Chosen)
            EXPECT_EQ(hud->GetSelectedEntity(), step.Chosen) << "step " << at;
        ++at;
    }
    Selection().Clear();
}

TEST_F(OstrakDwellerSelectionTest, WithOneLivingDwellerTheDeadChildInCareTakesItsTurn)
{
    // The story's timeline is set before the child is created and the selection moves; TearDown
    // clears the global state again.
    gOstrakGlobalState.GameSetup.Info.TimelineName = NameString("KV_Story1");
    Kill(1);
    Kill(2);
    OstrakItemEntity* child = Make(ChildTemplate);
    // The child is not in the scene's dweller list; this tag is what marks it as the one in care.
    child->AddTag(NameString("DeadChildCare"));
    Selection().Select(Dwellers[0], 1, false);
    TakeHeard();
    // The count so far is kept because earlier selections may already have refreshed the display;
    // the check below is for one more.
    const int refreshes = Game->GetHudScreen()->GetCharacterSelectRefreshCount();

    // False does not mean that nothing happened here: the selection still moves to the child, so
    // callers must not take the result as "unchanged".
    EXPECT_FALSE(Selection().SelectNext(1));
    EXPECT_EQ(Selection().GetSelected(), child);
    // The index is 1 although Dwellers[1] is the dead B, so while the child is selected it must
    // not be used to look up a dweller in that list.
    EXPECT_EQ(Selection().GetIndex(), 1);
    EXPECT_EQ(gOstrakShelterCameraController.GetFocusEntity(), child);
    EXPECT_EQ(Game->GetHudScreen()->GetCharacterSelectRefreshCount(), refreshes + 1);
    // The sounds were not drained after the Select above, so this single play covers both that
    // call and the step to the child.
    EXPECT_EQ(SelectSounds(), 1);

    // The next step leads from the child back to A, the one dweller still alive, and this time
    // reports true.
    EXPECT_TRUE(Selection().SelectNext(1));
    EXPECT_EQ(Selection().GetSelected(), Dwellers[0]);
    EXPECT_EQ(Selection().GetIndex(), 0);
}
