/*
 * Runs the evening in which the player decides who scavenges, and where, and then sends that
 * dweller out or lets the night pass. Advance waits a second, opens the choice and then leaves it
 * to the button handlers, which fill NightTasks and move the step on. The next Advance acts on the
 * selection in DecideNight. If somebody goes out, the scene is switched and SceneCreated later
 * hands over to the scavenge night; otherwise LetNightPass switches the flow directly. NightTasks
 * carries the selection through all of this, so it is reset on entering, not on leaving.
 */
#include "Ostrak/Flow/OstrakFlowStateAskForScavenge.h"

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakUIInventoryCounters.h"

namespace
{
const char* const PANEL_ASK = "AskForScavenge";
const char* const PANEL_INVENTORY = "Inventory";
const char* const STORY_TIMELINE = "KV_Story1";
const char* const STORY_BLOCKADE = "UI/Scavenge/KV_Story1_ScavengeBlockade";
// The story pack keeps its dwellers home on its first days.
constexpr uint32_t STORY_BLOCKADE_LAST_DAY = 3;
// The stored state of a dweller who is out scavenging.
constexpr uint32_t ENTITY_STATE_AWAY = 1;
// Mixer channels of the shelter's sounds.
constexpr uint32_t SHELTER_CHANNEL_COUNT = 4;
// Inventory panel modes.
constexpr int INVENTORY_MODE_SHELTER = 1;
constexpr int INVENTORY_MODE_EQUIP = 2;

// The overlay screen of the "Game" state, whether or not it is current (the
// flow is built while the state initialises); else the current state's.
OstrakPanelScreen* GamePanelScreen()
{
    OstrakGameStateBase* game = gOstrakGameDelegate.FindGameState(NameString("Game"));
    if (OstrakPanelScreen* screen = game ? game->GetOverlayScreen() : nullptr)
        return screen;
    return gOstrakGameDelegate.GetGameOverlayScreen();
}

OstrakItemEntity* AsItem(Entity* entity)
{
    // The type is checked before the cast because the selected entity arrives as a plain Entity;
    // null or another kind of entity gives null, which callers treat as no scavenger.
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

void StopMusicAndAmbience()
{
    gOstrakMusicDirector.StopMusic(-1, 1.0f);
    gOstrakMusicDirector.StopAmbience();
}

void ForEachDweller(void (OstrakGameEntity::*operation)())
{
    if (!gOstrakScene)
        return;
    // The count is read again on each pass and empty entries are skipped.
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
            (dweller->*operation)();
}
}  // namespace

void OstrakFlowStateAskForScavenge::BindButtons(const char* panel, const char* first, const char* second, bool bind)
{
    OstrakPanelScreen* screen = GamePanelScreen();
    if (!screen)
        return;
    const char* buttons[] = {first, second};
    UIEventHandler handlers[2];
    // Compares the pointers, not the texts, so callers must pass the PANEL_ASK constant itself;
    // any other pointer selects the inventory handlers. In both cases handlers[i] belongs to
    // buttons[i], so first and second must be given in this order.
    if (panel == PANEL_ASK)
    {
        handlers[0] = &OstrakFlowStateAskForScavenge::NoScavengeClicked;
        handlers[1] = &OstrakFlowStateAskForScavenge::DoneClicked;
    }
    else
    {
        handlers[0] = &OstrakFlowStateAskForScavenge::BackClicked;
        handlers[1] = &OstrakFlowStateAskForScavenge::GoScavengeClicked;
    }
    for (int i = 0; i < 2; ++i)
    {
        // Unbinding first keeps one binding however often the flow is built.
        screen->UnbindPanelButtonHandler(panel, buttons[i], this, handlers[i]);
        if (bind)
            screen->BindPanelButtonHandler(panel, buttons[i], this, handlers[i], UIEVENT_CLICK, 0);
    }
}

void OstrakFlowStateAskForScavenge::Init()
{
    BindButtons(PANEL_ASK, "NoScavengeButton", "DoneButton", true);
}

void OstrakFlowStateAskForScavenge::Enter()
{
    OstrakFlowState::Enter();
    // The choice's buttons stay bound from Init; binding them again (once)
    // covers a screen built after the flow.
    BindButtons(PANEL_ASK, "NoScavengeButton", "DoneButton", true);
    // Unlike the choice's buttons, these are bound just for the stay: Leave unbinds them, so the
    // inventory panel no longer calls this state afterwards.
    BindButtons(PANEL_INVENTORY, "BUTTON_BACK", "BUTTON_GOSCAVENGE", true);
    NextFlowIndex = 0;
    Busy = false;
    gOstrakMusicDirector.StopAmbience();
    if (gSoundEngine.IsRunning())
        for (uint32_t channel = 0; channel < SHELTER_CHANNEL_COUNT; ++channel)
            gSoundEngine.StopChannel(channel, 0.1f);
    NightTasks.Reset();
    // BeginChoice computes the priorities again before the panel receives NightTasks.
    NightTasks.DwellersPriorities.Reset();
}

void OstrakFlowStateAskForScavenge::Tick()
{
    // Replaces the base Tick without calling it: Advance adds the times and updates the counters
    // itself, and doing both would count every frame twice.
    Advance(gGame.GameTimer.GetElapsedGameTime(), gGame.GameplayTimer.GetElapsedGameTime());
}

void OstrakFlowStateAskForScavenge::Advance(float gameTime, float gameplayTime)
{
    AddTime(gameTime, gameplayTime);
    OstrakUIInventoryCounters::Update();
    switch (Step)
    {
    case STEP_EVENING:
        // BeginChoice moves the step on, so it runs once per evening, on the first tick after more
        // than one second.
        if (StepTime > 1.0f)
            BeginChoice();
        break;
    case STEP_CHOSEN:
        // Must leave this step, by a flow switch or by NextStep, or the decision would be taken
        // again on the next tick.
        DecideNight();
        break;
    default:
        break;
    }
}

bool OstrakFlowStateAskForScavenge::StoryBlocksScavenging(uint32_t lastBlockedDay)
{
    // The last blocked day is included: with 3, days 1 to 3 are blocked and day 4 is free. Another
    // timeline or the phone layout lifts the block whatever the day.
    return gOstrakGlobalState.GameSetup.ActiveTimelineName == NameString(STORY_TIMELINE) &&
           gOstrakGlobalState.CurrentDay <= lastBlockedDay && !gOstrakGameDelegate.IsPhoneLayout();
}

void OstrakFlowStateAskForScavenge::OpenBlockadeMessage()
{
    // Starting from a default object keeps fields of an earlier message out of this one. The
    // parameters are a member, so the pointer given to the panel stays valid after this method
    // returns.
    BlockadeParams = OstrakMessageBoxParams();
    BlockadeParams.Kind = OstrakMessageBoxParams::KIND_CONFIRM;
    BlockadeParams.Message = NameString(STORY_BLOCKADE);
    gOstrakGameDelegate.OpenUIPanel("MessageBox", &BlockadeParams, false);
}

void OstrakFlowStateAskForScavenge::BeginChoice()
{
    // The dwellers stand still during the choice; LetNightPass starts their AI again if the night
    // is spent at home.
    ForEachDweller(&OstrakGameEntity::StopAI);
    gOstrakGlobalState.CaptureShelterRoomVisibility();
    NextStep();
    NightTasks.ComputeDwellersPriorities();
    AskParams = OstrakAskForScavengeParams();
    AskParams.NightTasks = &NightTasks;
    gOstrakGameDelegate.OpenUIPanel(PANEL_ASK, &AskParams, true);
    // Opened after the choice panel, as a notice on the first day; on the later blocked days the
    // message waits for the Done button.
    if (gOstrakGlobalState.CurrentDay == 1 && StoryBlocksScavenging(1))
        OpenBlockadeMessage();
}

OstrakItemEntity* OstrakFlowStateAskForScavenge::Scavenger() const
{
    return AsItem(NightTasks.GetSelectedDweller());
}

void OstrakFlowStateAskForScavenge::DecideNight()
{
    // Tested ahead of the branch, so two guards count whether or not somebody goes out.
    if (NightTasks.GuardCount == 2)
        gOstrakGameDelegate.UnlockAchievement("DOUBLE_GUARD_AT_NIGHT");
    // Location 0 is a valid index, so a negative one means that no location is chosen. Both a
    // place and a dweller are needed to leave.
    if (NightTasks.SelectedLocation >= 0 && !NightTasks.SelectedDwellerGUID.IsZero())
    {
        SendScavenger();
        return;
    }
    LetNightPass(NextFlowIndex);
}

void OstrakFlowStateAskForScavenge::LetNightPass(int nextIndex)
{
    // Cleared before the AI restarts, so the dwellers do not act on entries left from before the
    // choice.
    if (gOstrakScene)
        gOstrakScene->GetGlobalBlackboard().Clear();
    ForEachDweller(&OstrakGameEntity::StartAI);
    if (Flow)
        Flow->SwitchTo(nextIndex);
}

void OstrakFlowStateAskForScavenge::SendScavenger()
{
    OstrakGlobalState& global = gOstrakGlobalState;
    const OstrakScavengeLocationEntry* location =
        global.GameSetup.GetLocationNameAt(uint32_t(NightTasks.SelectedLocation));
    if (!location || location->Name.IsEmpty())
    {
        // Without a scene to go to nobody leaves: the night passes at home.
        GameConsole::PrintError(0, "Scavenge location %d has no name; nobody goes out tonight",
                                int(NightTasks.SelectedLocation));
        LetNightPass(OstrakGameFlow::STATE_DAY_BEGIN);
        return;
    }
    gOstrakGameDelegate.OpenUIPanel("", nullptr, true);
    NextFlowIndex = OstrakGameFlow::STATE_SCAVENGE_NIGHT;
    global.ApplyGlobalItemModifiers(NightTasks.GetSelectedDweller(), true);
    // The modifiers are applied before the save and the record is looked up after it, so the away
    // flag is set on the saved state. The flag is added with OR, which keeps the record's other
    // flags.
    global.SaveHomeEntities();
    OstrakGameStateEntityState* st = global.GetEntityState(global.HomeEntities, NightTasks.SelectedDwellerGUID);
    if (BR_CHECK(st))
        st->Flags |= ENTITY_STATE_AWAY;

    const NameString name = location->Name;
    if (OstrakGameEntity* scavenger = NightTasks.GetSelectedDweller())
        GameConsole::Print(1, 4, "Dweller %s goes scavenging at %s", scavenger->GetName().GetTextSafe(),
                           name.GetTextSafe());
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
    {
        DynArray<NameString>& visited = profile->GetAchievementData().VisitedLocationNames;
        // Each name is entered once and at departure, so a second trip to the same place does not
        // lengthen the list.
        if (visited.Find(name) < 0)
            visited.Add(name);
        if (visited.Size() == global.GameSetup.GetLocationCount())
            gOstrakGameDelegate.UnlockAchievement("VISIT_ALL_LOCATIONS_FROM_TIMELINE");
    }
    gGame.SwitchScene(name.GetTextSafe(), 0, 255, nullptr);
    // Leaves STEP_CHOSEN so that DecideNight does not send the scavenger again while the scene
    // changes; from here on SceneCreated carries the flow.
    NextStep();
}

void OstrakFlowStateAskForScavenge::SceneCreated()
{
    OstrakGlobalState& global = gOstrakGlobalState;
    const NameString sceneName(gEntityManager.GetSceneFileName() ? gEntityManager.GetSceneFileName() : "");
    // At home the method returns before the switch at its end, so this state stays current.
    if (OstrakGameFlow::SceneHasHome())
    {
        // Back in the shelter for the evening's choice again (the night was
        // called off): the shelter takes back its entities and the choice
        // starts over.
        global.RestoreHomeState();
        return;
    }
    // A zero GUID means that no scavenger was picked in this stay, so the level is set up below
    // with empty identifiers and RESUMED_SCAVENGE_TIME.
    if (!NightTasks.SelectedDwellerGUID.IsZero())
    {
        const OstrakScavengeLocationEntry* location =
            NightTasks.SelectedLocation >= 0 ? global.GameSetup.GetLocationNameAt(uint32_t(NightTasks.SelectedLocation))
                                             : nullptr;
        OstrakLocationStateInfo* info = location ? global.FindLocationStateInfo(location->Name) : nullptr;
        if (location && info)
        {
            // The scavenger comes in at the location's "Entrance", made from
            // its template and its home record; the location's own time
            // limits the night.
            global.InitLevel(sceneName, NightTasks.SelectedDwellerGUID, NightTasks.SelectedDwellerTemplateGUID,
                             info->Config.ScavengeTime);
            const OstrakScavengeLocationState* state = global.FindScavengeLocationState(sceneName);
            const NameString comment = info->GetSpokenComment();
            OstrakGameEntity* first =
                gOstrakScene && gOstrakScene->GetDwellerCount() > 0 ? gOstrakScene->GetDweller(0) : nullptr;
            // A visit count of 1 limits the comment to the first visit. Without a level state, a
            // comment text or a dweller to speak it, nothing is said.
            if (state && state->VisitCount == 1 && !comment.IsEmpty() && first)
            {
                SpeechRequest request;
                request.Texts.Add(comment);
                request.Mode = 1;
                request.Delay = gOstrakMainParams.FirstEnterCommentDelay;
                first->GetHost().SendEvent(OSTRAK_EVENT_SPEAK, &request, true);
            }
        }
    }
    else
        global.InitLevel(sceneName, SimpleGUID(), SimpleGUID(), RESUMED_SCAVENGE_TIME);
    // Either way the location's scene exists: its night begins.
    NextFlowIndex = OstrakGameFlow::STATE_SCAVENGE_NIGHT;
    if (Flow)
        Flow->SwitchTo(NextFlowIndex);
}

bool OstrakFlowStateAskForScavenge::IsAtLocation() const
{
    if (Flow && Flow->HasAtLocationOverride())
        return true;
    // A selection alone is not enough: while the player is still choosing, the dwellers are at
    // home, even with a place and a dweller marked.
    return Step >= STEP_CHOSEN && NightTasks.SelectedLocation >= 0 && !NightTasks.SelectedDwellerGUID.IsZero();
}

void OstrakFlowStateAskForScavenge::OnInventoryButton()
{
    if (Step != STEP_CHOOSE)
        return;
    InventoryParams = OstrakInventoryPanelParams();
    InventoryParams.ReceiverStock = &gOstrakGlobalState.GlobalInventory;
    InventoryParams.Mode = INVENTORY_MODE_SHELTER;
    gOstrakGameDelegate.OpenUIPanel(PANEL_INVENTORY, &InventoryParams, true);
}

void OstrakFlowStateAskForScavenge::Leave()
{
    OstrakFlowState::Leave();
    BindButtons(PANEL_INVENTORY, "BUTTON_BACK", "BUTTON_GOSCAVENGE", false);
    // Has to happen on leaving, because the next Enter resets NightTasks.
    NightTasks.RememberSelection();
    gOstrakGameDelegate.OpenUIPanel("", nullptr, true);
}

void OstrakFlowStateAskForScavenge::OnNoScavengeButton()
{
    StopMusicAndAmbience();
    if (Step != STEP_CHOOSE)
        return;
    // Drops a half-made selection, so that DecideNight takes the branch that lets the night pass
    // and uses the index set here.
    NightTasks.Reset();
    NextFlowIndex = OstrakGameFlow::STATE_DAY_BEGIN;
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        hud->ShowSaveIndicator();
    NextStep();
}

void OstrakFlowStateAskForScavenge::OnDoneButton()
{
    // Comes before the other checks, so on a blocked day the message appears even when nothing is
    // selected yet.
    if (StoryBlocksScavenging(STORY_BLOCKADE_LAST_DAY))
    {
        OpenBlockadeMessage();
        return;
    }
    OstrakItemEntity* scavenger = Scavenger();
    if (Step != STEP_CHOOSE || NightTasks.SelectedLocation < 0 || NightTasks.SelectedDwellerGUID.IsZero() ||
        !scavenger)
        return;
    InventoryParams = OstrakInventoryPanelParams();
    InventoryParams.Receiver = scavenger;
    // The scavenger's equipment receives and the shelter's store gives. OnInventoryButton uses the
    // same parameter member for the store alone, so it is set back to defaults before each use.
    InventoryParams.ReceiverStock = &scavenger->EquipmentContainer;
    InventoryParams.GiverContainer = &gOstrakGlobalState.GlobalInventory;
    InventoryParams.InShelter = false;
    InventoryParams.Mode = INVENTORY_MODE_EQUIP;
    gOstrakGameDelegate.OpenUIPanel(PANEL_INVENTORY, &InventoryParams, true);
}

void OstrakFlowStateAskForScavenge::OnBackButton()
{
    // Returns packed items to the shelter's store, since another dweller may be chosen next.
    if (OstrakItemEntity* scavenger = Scavenger())
        gOstrakGlobalState.GlobalInventory.TransferItemsFrom(scavenger->EquipmentContainer, NameString(), -1);
    // Set directly, so the step timer runs on; Advance does no timed work in this step.
    Step = STEP_CHOOSE;
}

void OstrakFlowStateAskForScavenge::OnGoScavengeButton()
{
    StopMusicAndAmbience();
    // Only moves the step: the scene change follows from the next Advance, not from inside the
    // click handler.
    NextStep();
}

void OstrakFlowStateAskForScavenge::NoScavengeClicked(SafePointerRoot* agent, const UIEvent&)
{
    // The cast relies on BindButtons passing this state as the agent; the three handlers below
    // depend on the same.
    static_cast<OstrakFlowStateAskForScavenge*>(agent)->OnNoScavengeButton();
}

void OstrakFlowStateAskForScavenge::DoneClicked(SafePointerRoot* agent, const UIEvent&)
{
    static_cast<OstrakFlowStateAskForScavenge*>(agent)->OnDoneButton();
}

void OstrakFlowStateAskForScavenge::BackClicked(SafePointerRoot* agent, const UIEvent&)
{
    static_cast<OstrakFlowStateAskForScavenge*>(agent)->OnBackButton();
}

void OstrakFlowStateAskForScavenge::GoScavengeClicked(SafePointerRoot* agent, const UIEvent&)
{
    static_cast<OstrakFlowStateAskForScavenge*>(agent)->OnGoScavengeButton();
}
