/*
 * Runs the night away from home as a chain of steps moved on by elapsed time. Enter gathers the
 * entrances and sets up the dweller, clock, HUD and sounds; Advance then acts on Step, from
 * RunNight through the timed outcome message to LeaveLocation, which saves the location and asks
 * for the town's scene. SceneCreated takes over once a scene is there and hands the flow to
 * another state. An exit from the location only raises ExitRequested, which the next RunNight
 * picks up, so timeout, exit and death all end the night through EndNight.
 */
#include "Ostrak/Flow/OstrakFlowStateScavenging.h"

#include <cfloat>

#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakUIInventoryCounters.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
constexpr uint32_t MOVE_MODE_RUN = 1;

// Checks the registered type before the static cast, so an entity of another type gives null
// instead of a wrongly typed pointer. Null is accepted too.
OstrakItemEntity* AsItem(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

// Null without a scene or without dwellers, so callers test the result.
OstrakGameEntity* FirstDweller()
{
    return gOstrakScene && gOstrakScene->GetDwellerCount() > 0 ? gOstrakScene->GetDweller(0) : nullptr;
}

NameString SceneName()
{
    // A missing scene file name becomes an empty name, which StartSounds tests for.
    const char* name = gEntityManager.GetSceneFileName();
    return NameString(name ? name : "");
}

// Called by the exit callback and again by Leave, so it can run twice in one night.
void StopMusicAndAmbience()
{
    gOstrakMusicDirector.StopMusic(-1, 1.0f);
    gOstrakMusicDirector.StopAmbience();
}
}  // namespace

void OstrakFlowStateScavenging::Enter()
{
    OstrakFlowState::Enter();
    OutcomeMessage = NameString();
    OutcomeShown = false;
    // In the shelter's scene (the flow's start) the state only waits for the
    // scene-created call that restores the shelter: nobody there scavenges.
    if (OstrakGameFlow::SceneHasHome())
    {
        // An empty list and a flag of -1 each make GoHome return at once.
        Entrances.Reset();
        EntrancesFlag = -1;
        SingleScavenger = false;
        return;
    }
    CollectEntrances();
    BindHudButtons();
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    SetUpScavenger();

    ExitRequested = false;
    if (hud)
    {
        hud->FadeOut(1.0f);
        hud->EnterNightMode();
    }
    const float scavengeTime = gOstrakGlobalState.ScavengeTime;
    // The share of the night that the warning covers: with 60 warning seconds in a night of 600
    // the mark is 0.1. A night of length zero gives 0 instead of a division by zero.
    TimerValue = scavengeTime != 0.0f ? gOstrakMainParams.NightSecondsToWarning / scavengeTime : 0.0f;
    if (hud)
        hud->SetTimerValue(TimerValue);
    // The shared clock is switched to a night of this length, starting at 0; RunNight moves it on
    // toward 1.
    gOstrakCurrentDateTime.LengthInSeconds = scavengeTime;
    gOstrakCurrentDateTime.Day = false;
    gOstrakCurrentDateTime.SetProgress(0.0f);
    if (hud)
        hud->UpdateClock();
    // Zero lets the first reminder come as soon as the remaining time falls within the warning
    // span.
    NextHurryUpTime = 0.0f;

    // Counting down keeps the indices still to visit valid if a handler takes its own item off the
    // list.
    if (gOstrakScene)
        for (int i = gOstrakScene->GetItemEntityCount() - 1; i >= 0; --i)
            if (OstrakGameEntity* item = gOstrakScene->GetItemEntity(i))
                item->GetHost().SendEvent(OSTRAK_EVENT_SCAVENGEBEGIN, nullptr, true);
    // SingleScavenger is set by SetUpScavenger, which must have run by now; it also means that
    // dweller 0 exists.
    if (SingleScavenger)
        gOstrakDiary.LogLocationVisited(FirstDweller(), SceneName(), 0);
    StartSounds();
}

void OstrakFlowStateScavenging::CollectEntrances()
{
    EntrancesFlag = -1;
    Entrances.Reset();
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (Entity* entity = gEntityManager.GetFirstLiveEntity(); entity; entity = entity->GetNextLive())
    {
        // An entrance leads out through the first of its actions.
        OstrakItemEntity* item = AsItem(entity);
        // The action count matters because GoHome later takes action 0 of the chosen entrance
        // without asking again.
        if (item && item->HasTag("Entrance") && item->GetActionCount() > 0)
        {
            Entrances.Add(SafePointer<OstrakItemEntity>(item));
            // Leaves -1 once at least one entrance is known; GoHome refuses a negative flag.
            EntrancesFlag = 0;
        }
        if (types.IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
            static_cast<OstrakGameEntity*>(entity)->GetHost().SendEvent(OSTRAK_EVENT_NEWSCENEPLAY, nullptr, true);
    }
}

void OstrakFlowStateScavenging::SetUpScavenger()
{
    // Selecting the scavenger and filling the "Scavenger" text need exactly one dweller.
    // Registering for the return does not: the loop at the end covers each dweller, however many
    // came.
    SingleScavenger = false;
    if (!gOstrakScene)
        return;
    const int count = gOstrakScene->GetDwellerCount();
    if (count == 1)
    {
        if (OstrakGameEntity* scavenger = gOstrakScene->GetDweller(0))
        {
            SingleScavenger = true;
            gOstrakGameDelegate.GetFocusData()->Select(scavenger, 0, false);
            OstrakPersonalInfo info;
            scavenger->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
            DynArray<char16_t> name;
            info.GetDisplayName(name);
            // The text is handed on as a bare pointer, so it must end in a zero. The size is
            // tested first because an empty name has no last character; it becomes a lone zero.
            if (name.Size() == 0 || name.Last() != 0)
                name.Add(0);
            gDefaultReplacementContainer.AddWideText(NameString("Scavenger"), name.GetData());
        }
    }
    for (int i = 0; i < count; ++i)
        if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
            gOstrakScavengeReturnSystem.RegisterScavenger(dweller);
}

bool OstrakFlowStateScavenging::IsRainSceneParams(const Entity* sceneParams)
{
    return sceneParams && sceneParams->GetName().CompareNoCase(NameString("rain")) == 0;
}

void OstrakFlowStateScavenging::StartSounds()
{
    // Without a scene name no tag, music or ambience is set.
    const NameString sceneName = SceneName();
    if (sceneName.IsEmpty())
        return;
    const NameString winter("winter");
    if (gOstrakGlobalState.IsWinterEffects || gOstrakWinterConfig.DebugWinter)
        gOstrakMusicDirector.AddTag(winter);
    else
        gOstrakMusicDirector.RemoveTag(winter);
    // Unlike winter, rain has no branch that removes it here; the tag goes with ClearTags in
    // Leave.
    if (IsRainSceneParams(gEntityManager.GetActiveSceneParamsEntity()))
        gOstrakMusicDirector.AddTag(NameString("rain"));
    // Null for a scene without stored location state: the music is then picked without a list and
    // the default ambience plays. A known location that names no ambience gets the default as
    // well.
    OstrakLocationStateInfo* location = gOstrakGlobalState.FindLocationStateInfo(sceneName);
    gOstrakMusicDirector.PickScavengeMusic(location ? location->GetMusicList() : nullptr);
    const NameString defaultAmbience("Ambient_SCAVENGE");
    if (OstrakLocationStateInfo* info = location)
    {
        const NameString ambience = info->GetAmbientEntryName();
        gOstrakMusicDirector.AddAmbience(ambience.IsEmpty() ? defaultAmbience : ambience);
        info->Refresh();
        info->UpdateLootDescription();
    }
    else
        gOstrakMusicDirector.AddAmbience(defaultAmbience);
    gOstrakMusicDirector.AddAmbience(NameString("Ambient_SPECIAL"));
}

void OstrakFlowStateScavenging::Tick()
{
    Advance(gGame.GameTimer.GetElapsedGameTime(), gGame.GameplayTimer.GetElapsedGameTime());
}

// Step is read once per call, so a step begun by NextStep is first run by the next call.
// STEP_LOADING has no case because it waits for SceneCreated, not for time.
void OstrakFlowStateScavenging::Advance(float gameTime, float gameplayTime)
{
    AddTime(gameTime, gameplayTime);
    OstrakUIInventoryCounters::Update();
    switch (Step)
    {
    case STEP_NIGHT:
        RunNight();
        break;
    case STEP_OUTCOME:
        if (StepTime > gOstrakMainParams.EndScavengeMessageTime)
        {
            NextStep();
            if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
                hud->FadeOutCommonContent(1.0f);
        }
        break;
    case STEP_LEAVE:
        if (StepTime > LEAVE_PAUSE)
            LeaveLocation();
        break;
    default:
        break;
    }
}

void OstrakFlowStateScavenging::RunNight()
{
    const float scavengeTime = gOstrakGlobalState.ScavengeTime;
    const float elapsed = StateGameplayTime;
    float progress = gOstrakCurrentDateTime.Progress;
    // In cutscene mode the clock keeps its last progress. Otherwise 150 seconds of a 600 second
    // night give 0.25, and a night of length zero gives FLT_MAX, which counts as over at once.
    if (!gOstrakGlobalState.CutsceneMode)
        progress = scavengeTime > 0.0f ? elapsed / scavengeTime : FLT_MAX;
    // Exactly 1 is not yet a timeout. A timed-out night is held at 1 so the clock does not run
    // past its end.
    const bool timedOut = !IsCutsceneMode && progress > 1.0f;
    gOstrakCurrentDateTime.SetProgress(timedOut ? 1.0f : progress);
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    if (hud)
        hud->UpdateClock();

    const float remaining = scavengeTime - elapsed > 0.0f ? scavengeTime - elapsed : 0.0f;
    // Both sides of the reminder test use elapsed night seconds. With a night of 600, a warning
    // span of 60 and a reminder gap of 20, the first call comes just as 540 is reached and the
    // next after 560.
    if (remaining <= gOstrakMainParams.NightSecondsToWarning && !gOstrakGlobalState.CutsceneMode &&
        elapsed > NextHurryUpTime)
    {
        if (gOstrakScene && gOstrakScene->GetDwellerCount() > 0)
        {
            // The remainder needs a count above zero, which the test above ensures.
            const uint32_t pick = gRandomSeed.MultiplyCarryRandom() % uint32_t(gOstrakScene->GetDwellerCount());
            if (OstrakGameEntity* speaker = gOstrakScene->GetDweller(int(pick)))
                speaker->Speak(NameString("SpecialSpeeches/ScavengeHurryUp"), nullptr);
        }
        // Moves on even if nobody could speak, so the pick is not retried each tick.
        NextHurryUpTime = elapsed + gOstrakMainParams.NightWarningRemindTimeout;
    }

    // A missing scene counts as nobody alive and ends the night too.
    const bool nobodyAlive = !gOstrakScene || !gOstrakScene->IsAnyDwellerAlive();
    if (timedOut || ExitRequested || nobodyAlive)
        EndNight(timedOut);
    ProcessCharacterDetailsShortcut();
}

// Runs once per night, since NextStep takes the state out of STEP_NIGHT. The dwellers hear of the
// end, the return system is told and the achievements are judged while the location's scene is
// still loaded; LeaveLocation replaces it two steps later.
void OstrakFlowStateScavenging::EndNight(bool timedOut)
{
    if (gOstrakScene)
        gOstrakScene->SendEndDayOrNightToAll(true);
    gOstrakScavengeReturnSystem.OnLeaveLocation(timedOut);
    UnlockStoryAchievements();
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
    {
        hud->FadeIn(1.0f);
        hud->PlayTimerSound();
    }
    ShowOutcome(timedOut);
    NextStep();
}

void OstrakFlowStateScavenging::UnlockStoryAchievements()
{
    const NameString scene = SceneName();
    if (scene == NameString("!CURRENT/KARVESS_1/002_toystore"))
    {
        // All three names must be in the diary; two of them unlock nothing.
        if (gOstrakDiary.HasKilledCharacter(NameString("KV_Soldier1")) &&
            gOstrakDiary.HasKilledCharacter(NameString("KV_Soldier2")) &&
            gOstrakDiary.HasKilledCharacter(NameString("KV_Soldier3")))
            gOstrakGameDelegate.UnlockAchievement("NARREL_THE_DOCTOR");
    }
    else if (scene == NameString("!CURRENT/KARVESS_1/001C_hospital"))
    {
        OstrakGameEntity* first = FirstDweller();
        OstrakItemEntity* item = AsItem(first);
        // Needs the tag on the first dweller and the hoodie no longer found on them. The item test
        // comes before CheckItem because AsItem may give null.
        if (first && first->HasTag("OltanFoundBriselSweater") && item && !item->CheckItem(NameString("BriselHoodie")))
            gOstrakGameDelegate.UnlockAchievement("NARREL_COMPASSION");
    }
}

void OstrakFlowStateScavenging::ShowOutcome(bool timedOut)
{
    // Death outranks the timeout, and the timeout outranks a normal return: if the time runs out
    // with nobody alive, the death message is chosen.
    const bool anyAlive = gOstrakScene && gOstrakScene->IsAnyDwellerAlive();
    const char* message = !anyAlive ? "GameFlow/ScavengerDied"
                          : timedOut ? "GameFlow/ScavengeTimeout"
                                     : "GameFlow/BackFromScavenge";
    OutcomeMessage = NameString(message);
    OutcomeShown = false;
    // The HUD takes the text in the scavenger's gender form.
    OstrakGameEntity* first = FirstDweller();
    // Stays 2 when there is no dweller to ask.
    OutcomeGender = 2;
    if (first)
    {
        OstrakPersonalInfo info;
        first->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
        OutcomeGender = info.IsMale ? 0 : 1;
    }
    // With this tag the message is recorded but not shown; STEP_OUTCOME still lasts its full time.
    if (first && first->HasTag("KV1_ENDGAME_CHOOSE_2"))
        return;
    // Set even without a HUD, so it tells that the message was due, not that a screen drew it.
    OutcomeShown = true;
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        hud->ShowFlowStatusMessage(message, 0.5f, OutcomeGender);
}

void OstrakFlowStateScavenging::LeaveLocation()
{
    // The name is read and the location saved before SwitchScene, while the current scene is still
    // the location. The closing NextStep keeps the next tick from leaving a second time.
    const NameString sceneName = SceneName();
    gOstrakGlobalState.OnSaveScavengeState(sceneName);
    UnlockNextLocationGroup(sceneName);
    gGame.SwitchScene(gOstrakGlobalState.TownName.GetTextSafe(), 0, 255, nullptr);
    NextStep();
}

void OstrakFlowStateScavenging::UnlockNextLocationGroup(const NameString& sceneName)
{
    OstrakGlobalState& global = gOstrakGlobalState;
    // A scene that is not in the game's setup unlocks nothing.
    if (!global.GameSetup.FindLocationEntry(sceneName))
        return;
    // At most one group opens per call: after group 2 only group 3 is tried, and it opens if it
    // requires 4 locations and at least 4 visits count. The range test keeps the cast to uint8_t
    // from wrapping 256 to 0.
    const int32_t next = global.LastUnlockedLocationGroup + 1;
    if (next < 0 || next > 255)
        return;
    const OstrakScavengeLocationGroup* group = global.GameSetup.FindLocationGroup(uint8_t(next));
    if (group && int(group->RequiredUnlockedLocations) <= global.CountCountedVisits())
        global.UnlockLocationGroup(uint32_t(next));
}

void OstrakFlowStateScavenging::SceneCreated()
{
    // Moves past the night's steps first, so no later tick of this state can run or leave the
    // night again.
    Step = STEP_LOADING;
    OstrakGlobalState& global = gOstrakGlobalState;
    // The evening state is passed the scene-created call by hand, since the flow gave it to this
    // state. The request is cleared afterwards so it serves one return, and the home state is not
    // restored on this path.
    if (global.ReturnToEvening)
    {
        if (Flow)
        {
            Flow->SwitchTo(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE);
            if (OstrakFlowState* evening = Flow->GetState(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE))
                evening->SceneCreated();
        }
        global.ReturnToEvening = false;
        return;
    }
    // The home must be restored before the switch, because the morning works on its dwellers and
    // entities.
    global.RestoreHomeState();
    if (Flow)
        Flow->SwitchTo(OstrakGameFlow::STATE_DAY_BEGIN);
}

void OstrakFlowStateScavenging::OnExitLocationAtNight()
{
    // The sound stops at once, while the night itself ends at the next RunNight.
    StopMusicAndAmbience();
    ExitRequested = true;
}

void OstrakFlowStateScavenging::GoHome()
{
    OstrakGameEntity* dweller = gOstrakGameDelegate.GetFocusData()->GetSelected();
    if (Step != STEP_NIGHT || !dweller || Entrances.Size() == 0 || EntrancesFlag < 0)
        return;
    OstrakItemEntity* nearest = nullptr;
    float best = FLT_MAX;
    for (const SafePointer<OstrakItemEntity>& entry : Entrances)
    {
        // The list holds safe pointers, so an entrance that has gone since Enter reads as null and
        // is skipped.
        OstrakItemEntity* entrance = entry.Get();
        if (!entrance)
            continue;
        const Vector& position = entrance->GetGlobalPosition();
        OstrakDistanceRecord record;
        record.X = position.x;
        record.Y = position.y;
        record.Z = position.z;
        // The dweller's handler fills in Distance, which is read right after the call. The strict
        // comparison keeps the first of two equally near entrances.
        dweller->GetHost().SendEvent(OSTRAK_EVENT_CALCULATEDISTANCETO, &record, true);
        if (record.Distance < best)
        {
            best = record.Distance;
            nearest = entrance;
        }
    }
    if (!nearest)
        return;
    MovementRequest request;
    request.Destination = nearest->GetGlobalLocationMatrix();
    // Action 0 exists because CollectEntrances took in only entrances with an action. Passing it
    // along makes the dweller go to use the entrance, not just to stand at it.
    request.TargetAction = nearest->GetAction(0);
    request.MoveMode = MOVE_MODE_RUN;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
}

void OstrakFlowStateScavenging::BindHudButtons()
{
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    if (!hud)
        return;
    // The state passes itself as the agent, which the static click handlers cast back to this
    // class; binding them with another kind of object would break that cast.
    InventoryButton = hud->BindHudButton("InventoryButton", this, &OnInventoryClick, GAMEPAD_ACTION_INVENTORY);
    GoHomeButton = hud->BindHudButton("EndDayButton", this, &OnGoHomeClick, GAMEPAD_ACTION_GO_HOME);
    hud->ShowWeaponMenu();
    hud->BindHudButton("MenuButton", this, &OnMenuClick, GAMEPAD_ACTION_MENU);
}

void OstrakFlowStateScavenging::OnInventoryClick(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakFlowStateScavenging*>(agent)->OnInventoryButton();
}

void OstrakFlowStateScavenging::OnGoHomeClick(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakFlowStateScavenging*>(agent)->GoHome();
}

void OstrakFlowStateScavenging::OnMenuClick(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakFlowStateScavenging*>(agent)->OnMenuButton();
}

void OstrakFlowStateScavenging::OnInventoryButton()
{
    OstrakItemEntity* dweller = AsItem(gOstrakGameDelegate.GetFocusData()->GetSelected());
    if (Step != STEP_NIGHT || !dweller)
        return;
    // Starts from fresh parameters so nothing stays from an earlier opening. They live in a member
    // because the panel is given their address, which a local would lose on return.
    InventoryParams = OstrakInventoryPanelParams();
    InventoryParams.Receiver = dweller;
    InventoryParams.ReceiverStock = &dweller->EquipmentContainer;
    InventoryParams.InShelter = false;
    InventoryParams.Mode = 0;
    gOstrakGameDelegate.OpenUIPanel("Inventory", &InventoryParams, true);
}

void OstrakFlowStateScavenging::OnMenuButton()
{
    if (Step == STEP_NIGHT)
        gOstrakGameDelegate.OpenUIPanel("InGameMenu", nullptr, true);
}

void OstrakFlowStateScavenging::OnAppDeactivated()
{
    // Keeps the menu from being opened again over gameplay that is already paused.
    if (!gGame.IsGameplayPaused())
        gOstrakGameDelegate.OpenUIPanel("InGameMenu", nullptr, true);
}

void OstrakFlowStateScavenging::Leave()
{
    StopMusicAndAmbience();
    // Drops the winter and rain tags set by StartSounds, so they do not carry over into the next
    // state's music.
    gOstrakMusicDirector.ClearTags();
    OstrakFlowState::Leave();
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
    {
        hud->HideWeaponMenu();
        hud->HideForTransitionB();
    }
}
