/*
 * Plays one shelter day as a sequence of steps: a log opens, the clock runs, the day's end is
 * decided, and after a pause the night takes over. Tick passes two elapsed times to Advance, which
 * acts on the current Step; NextStep moves on when the clock runs out, when the player ends the
 * day early or when the end is decided. The day's progress is kept in gOstrakCurrentDateTime, the
 * achievement candidates in the logged-in profile. Enter has to come first, since it sets Step and
 * prepares the HUD, the record and the dwellers.
 */
#include "Ostrak/Flow/OstrakFlowStateShelterDay.h"

#include "Core/GameConsole.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakUIInventoryCounters.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakSpawnInShelterSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

namespace
{
// Input modes in which a dweller always has the focus (the gamepad's and
// the console controller's).
constexpr uint32_t INPUTMODE_CONTROLLER = 5;
// The shelter's containers that count for emptying the shelter carry the
// entity flag 256 and not the flag 8.
constexpr uint32_t ENTITY_FLAG_HOLDS_SHELTER_ITEMS = 0x100;
constexpr uint32_t ENTITY_FLAG_EXCLUDED = 0x8;

// Tests the template type before the static cast, so null and entities of another type both come
// back as null and callers need a single check.
OstrakItemEntity* AsItem(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

// The event carries a pointer to the local struct, and the name is read right after the send, so
// the answer has to be written during the call. The dweller must not be null.
NameString PersonalName(OstrakGameEntity* dweller)
{
    OstrakPersonalInfo info;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    return info.Name;
}

// Null when nobody is logged in. The record belongs to the profile, so callers fetch it afresh
// instead of keeping the pointer.
OstrakAchievementProfileData* AchievementRecord()
{
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    return profile ? &profile->GetAchievementData() : nullptr;
}

// Keeps the list free of duplicates. TrackDwellerConditions calls this on each tick while a level
// stays high, so a plain Add would grow the list without end.
void AddOnce(DynArray<NameString>& list, const NameString& name)
{
    if (list.Find(name) < 0)
        list.Add(name);
}

bool IsControllerInputMode()
{
    const uint32_t mode = gConfigHelper.GetInputMode();
    return mode == INPUTMODE_GAMEPAD || mode == INPUTMODE_CONTROLLER;
}
}  // namespace

void OstrakFlowStateShelterDay::Enter()
{
    OstrakFlowState::Enter();
    BindHudButtons();
    if (gOstrakScene)
        gOstrakScene->OnAfterDayBegin();
    gOstrakSpawnInShelterSystem.OnDayBegin();

    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    const float duration = gOstrakMainParams.DayDurationInSeconds;
    // Share of the day that the warning takes: with 60 warning seconds in a day of 600 the ratio
    // is 0.1. A duration of zero gives 0 instead of a division by zero.
    WarningRatio = duration > 0.0f ? gOstrakMainParams.DaySecondsToWarning / duration : 0.0f;
    if (hud)
    {
        hud->SetTimerValue(WarningRatio);
        hud->UpdateClock();
    }
    // Advance acts on this value at the next tick, so the log opens after the rest of Enter has
    // run.
    Step = STEP_SHOW_LOG;

    if (gOstrakScene)
    {
        if (OstrakGameEntity* home = gOstrakScene->GetHomeEntity())
            home->GetHost().SendEvent(OSTRAK_EVENT_RESET_SHELTER_STATES_PARAMS, nullptr, true);
        OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
        // Fills an empty selection only; a dweller who already has the focus keeps it.
        if (IsControllerInputMode() && !focus->GetSelected())
            focus->SelectNext(1);
        gOstrakScene->ShowDwellers(true);
    }
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        profile->GetGameHistory().CheckRatePrompt(gOstrakGlobalState.CurrentDay);
    StartAchievementRecord();
    PrepareDwellers();
    if (hud)
        hud->ShowHudLayout(0.0f);
    gOstrakGameDelegate.ClearCutsceneFlag();
}

// Mixes three time spans: day 1 resets what is kept for the whole game, day 7 and winter are
// judged by the day number, and the lists at the end start empty on each day.
void OstrakFlowStateShelterDay::StartAchievementRecord()
{
    OstrakAchievementProfileData* record = AchievementRecord();
    const uint32_t day = gOstrakGlobalState.CurrentDay;
    if (record && day == 1)
    {
        record->InitDwellersNames.Reset();
        record->BrokenCandidates.Reset();
        record->IllCandidates.Reset();
        record->WoundedCandidates.Reset();
        if (gOstrakScene)
            for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
                if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
                    record->InitDwellersNames.Add(PersonalName(dweller));
        record->WinterStarted = false;
        record->FirstDayOfWinter = 0;
        record->VisitedLocationNames.Reset();
    }
    // Needs no profile record, since the diary is what gets searched for deaths. The test is for
    // day 7 exactly, so a death on a later day has no effect on it.
    if (day == 7)
    {
        DynArray<OstrakDiaryEntry*> deaths;
        gOstrakDiary.FindEntriesByClassName(deaths, "OstrakDiaryEntryDwellerDied");
        if (deaths.Size() == 0)
            gOstrakGameDelegate.UnlockAchievement("SURVIVED_7_DAYS_NO_CASUALITIES");
    }
    if (!record)
        return;
    if (gOstrakGlobalState.IsWinter || gOstrakWinterConfig.DebugWinter)
    {
        // Guards the first winter day against being overwritten later. If winter is first seen on
        // day 12, 12 is stored; on day 13 the check 12 + 1 == 13 holds and the achievement is
        // unlocked.
        if (!record->WinterStarted)
        {
            record->WinterStarted = true;
            record->FirstDayOfWinter = day;
        }
        if (record->FirstDayOfWinter + 1 == day)
            gOstrakGameDelegate.UnlockAchievement("SURVIVED_WINTER_DAY");
    }
    // These lists cover a single day, unlike the candidate lists above, which carry over until the
    // next day 1.
    record->DwellersWarmMeal.Reset();
    record->DwellersCoffeStimulants.Reset();
    record->DwellersCigaretteStimulants.Reset();
}

void OstrakFlowStateShelterDay::PrepareDwellers()
{
    if (!gOstrakScene)
        return;
    static const char* const sadTags[] = {"Sad", "Depressed", "Weaker", "Weak"};
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller)
            continue;
        // The dead are left out here but not in the tag test below, which does not look at whether
        // the dweller lives.
        if (OstrakItemEntity* item = AsItem(dweller))
            if (!dweller->IsDead())
                item->SolveParameterDependency(false);
        // The low-mood animation tags are taken off only a dweller who has this tag and needs no
        // care; the others keep theirs.
        if (!dweller->HasTag("KV_Story1_dweller") || OstrakGlobalState::NeedsCare(dweller))
        {
            GameConsole::Print(0, 0, "OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY: Oltan Zombie");
            continue;
        }
        GameConsole::Print(0, 0, "OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY: Oltan NOT Zombie");
        for (const char* tag : sadTags)
            dweller->RemoveAnimationTag(NameString(tag));
    }
}

void OstrakFlowStateShelterDay::Tick()
{
    Advance(gGame.GameTimer.GetElapsedGameTime(), gGame.GameplayTimer.GetElapsedGameTime());
}

// One step is handled per call, so a step reached through NextStep starts its work on the
// following tick. The day clock uses gameplayTime; gameTime goes to AddTime alone.
void OstrakFlowStateShelterDay::Advance(float gameTime, float gameplayTime)
{
    AddTime(gameTime, gameplayTime);
    OstrakUIInventoryCounters::Update();
    switch (Step)
    {
    case STEP_SHOW_LOG:
        // Asks for the day before, up to the hour at which a day begins: on day 5 the log is that
        // of day 4.
        OpenDayLog(int(gOstrakGlobalState.CurrentDay) - 1, int(gOstrakMainParams.DayBeginHour), 0, false);
        if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
            hud->EnterDayMode();
        NextStep();
        break;
    case STEP_DAY:
        // Conditions are read before the clock moves, because AdvanceClock can end the day or
        // switch the flow to the defeat.
        TrackDwellerConditions();
        AdvanceClock(gameplayTime);
        ProcessGamepadShortcuts();
        break;
    case STEP_DAY_OVER:
        DecideDayOver();
        break;
    case STEP_NIGHT_FALLS:
        if (StepTime > 1.0f)
            HandOverToNight();
        break;
    default:
        break;
    }
}

// A recovery counts only after a bad spell. Level 4 or more puts the name on a candidate list;
// level 1 or less unlocks the achievement if the name is there; 2 and 3 change nothing. Wounded
// going 4, 3, 2, 1 unlocks at 1, while 3, 2, 1 does nothing. Names stay listed, so the unlock is
// requested again on later ticks.
void OstrakFlowStateShelterDay::TrackDwellerConditions()
{
    OstrakAchievementProfileData* record = AchievementRecord();
    if (!record || !gOstrakScene)
        return;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        OstrakItemEntity* item = AsItem(dweller);
        if (!item || dweller->IsDead())
            continue;
        const NameString name = PersonalName(dweller);
        const int32_t wounded = item->GetParameterLevel("Wounded");
        const int32_t sick = item->GetParameterLevel("Sick");
        const int32_t morale = item->GetParameterLevel("Morale");
        if (wounded >= 4)
            AddOnce(record->WoundedCandidates, name);
        else if (wounded <= 1 && record->WoundedCandidates.Find(name) >= 0)
            gOstrakGameDelegate.UnlockAchievement("SAVE_WOUNDED_DWELLER");
        if (sick >= 4)
            AddOnce(record->IllCandidates, name);
        else if (sick <= 1 && record->IllCandidates.Find(name) >= 0)
            gOstrakGameDelegate.UnlockAchievement("CURE_ILL_DWELLER");
        // Morale has a narrower middle band than wounds and sickness: only 3 is neutral, so going
        // from 4 to 2 already counts as recovered.
        if (morale >= 4)
            AddOnce(record->BrokenCandidates, name);
        else if (morale != 3 && record->BrokenCandidates.Find(name) >= 0)
            gOstrakGameDelegate.UnlockAchievement(dweller->HasTag("Kid") ? "NO_MORE_TEARS"
                                                                          : "CURE_DWELLER_BROKEN_STATUS");
    }
}

// Works on a local progress value and stores it near the end, after the late return and the defeat
// have been looked at.
bool OstrakFlowStateShelterDay::AdvanceClock(float gameplayTime)
{
    const float duration = gOstrakMainParams.DayDurationInSeconds;
    // A step of 0.5 in a day of 600 adds about 0.00083. Cutscenes and a duration of zero or less
    // add nothing, so the clock stands still.
    const float increment =
        gOstrakGlobalState.CutsceneMode || duration <= 0.0f ? 0.0f : gameplayTime / duration;
    float progress = gOstrakCurrentDateTime.Progress + increment;
    bool over = false;
    // The day ends when progress goes past 1, not when it equals 1. A sum of 1.0006 is cut back to
    // 1, so the clock does not show a time after the day's end.
    if (!IsCutsceneMode && progress > 1.0f)
    {
        NextStep();
        progress = 1.0f;
        over = true;
    }
    else if (!(gOstrakGameDelegate.GetActivePanelName() == NameString("DayLog")) &&
             gOstrakScavengeReturnSystem.OnDayBegin(false, true, progress))
    {
        // A late scavenger came home: the log shows what happened from a
        // minute before now.
        OstrakTime time = gOstrakCurrentDateTime.Time;
        // Steps back one minute with a borrow: 14:05 becomes 14:04, 14:00 becomes 13:59 and 0:00
        // becomes 23:59.
        if (time.Minutes > 0)
            --time.Minutes;
        else
        {
            time.Hours = time.Hours > 0 ? time.Hours - 1 : 23;
            time.Minutes = 59;
        }
        OpenDayLog(int(gOstrakGlobalState.CurrentDay), int(time.Hours), int(time.Minutes), true);
    }

    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    // Returns before SetProgress, so the stored clock stays at the previous step's time once no
    // dweller is alive.
    if (gOstrakScene && !gOstrakScene->IsAnyDwellerAlive())
    {
        if (hud)
            hud->FadeIn(1.0f);
        if (Flow)
            Flow->SwitchTo(OstrakGameFlow::STATE_ENDING_DEFEAT);
        return over;
    }
    gOstrakCurrentDateTime.SetProgress(progress);
    if (hud)
        hud->UpdateClock();
    gOstrakVisitsSystem.UpdateVisitNotification();
    if (ShelterItemsEmptied())
        gOstrakGameDelegate.UnlockAchievement("GET_ALL_SHELTER_ITEMS");
    return over;
}

// Searches for one counting container that still holds something. Without a scene the answer is
// false, so nothing is unlocked then.
bool OstrakFlowStateShelterDay::ShelterItemsEmptied()
{
    if (!gOstrakScene)
        return false;
    for (int i = 0; i < gOstrakScene->GetItemEntityCount(); ++i)
    {
        const OstrakItemEntity* item = AsItem(gOstrakScene->GetItemEntity(i));
        if (item && item->CheckFlag(ENTITY_FLAG_HOLDS_SHELTER_ITEMS) && !item->CheckFlag(ENTITY_FLAG_EXCLUDED) &&
            item->GetEquipmentCount() > 0)
            return false;
    }
    return true;
}

void OstrakFlowStateShelterDay::UnlockLocationsOnEvents()
{
    // Taken by reference, because IsUsed has to be written back into the game setup to keep the
    // entry from unlocking its location again.
    for (OstrakUnlockLocationOnEventDef& entry : gOstrakGlobalState.GameSetup.UnlockLocationsOnEvent)
    {
        if (entry.IsUsed || entry.EventId.IsEmpty() || entry.LocationName.IsEmpty())
            continue;
        if (entry.EventGroupId.IsEmpty())
        {
            GameConsole::PrintError(0, "[ERROR] NULL GROUP FOR EVENT %s", entry.EventId.GetTextSafe());
            continue;
        }
        // A result of zero or more is taken to mean that the diary holds the event; zero counts
        // too, so an event of the same day unlocks its location this evening.
        if (gOstrakDiary.GetDaysFromEvent(entry.EventGroupId, entry.EventId) >= 0)
        {
            entry.IsUsed = true;
            gOstrakGlobalState.UnlockLocation(entry.LocationName, 1);
        }
    }
}

void OstrakFlowStateShelterDay::DecideDayOver()
{
    UnlockLocationsOnEvents();
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
    {
        hud->PlayTimerSound();
        hud->FadeIn(1.0f);
    }
    // With a war duration of 30, the end of day 30 brings the victory and no night follows it.
    if (gOstrakGlobalState.CurrentDay >= gOstrakGlobalState.GameSetup.GetWarDuration())
    {
        gOstrakGameDelegate.UnlockAchievement("SURVIVED_THE_WAR");
        bool allInitialDwellers = true;
        if (OstrakAchievementProfileData* record = AchievementRecord())
            for (const NameString& name : record->InitDwellersNames)
                if (!gOstrakScene || !gOstrakScene->FindDwellerByPersonalName(name))
                {
                    allInitialDwellers = false;
                    break;
                }
        if (allInitialDwellers)
            gOstrakGameDelegate.UnlockAchievement("SURVIVE_WAR_ALL_INIT_DWELLERS");
        // Independent of the test above: one living kid is enough, whether or not the initial
        // dwellers are still there.
        if (gOstrakScene && gOstrakScene->GetFirstLivingKid())
            gOstrakGameDelegate.UnlockAchievement("OUR_FUTURE");
        if (Flow)
            Flow->SwitchTo(OstrakGameFlow::STATE_ENDING_VICTORY);
        return;
    }
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        hud->ShowFlowStatusMessage("GameFlow/NightIsComing", 0.5f);
    NextStep();
}

void OstrakFlowStateShelterDay::HandOverToNight()
{
    gOstrakGlobalState.OnDayEnd();
    if (gOstrakScene)
        gOstrakScene->SendEndDayOrNightToAll(false);
    gOstrakGameDelegate.GetFocusData()->Clear();
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        hud->FadeOutCommonContent(0.5f);
    // Comes last, since it passes control to another state; whatever belongs to the day has to be
    // finished before it.
    if (Flow)
        Flow->SwitchTo(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE);
}

void OstrakFlowStateShelterDay::Leave()
{
    OstrakFlowState::Leave();
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        hud->HideForTransition();
    // The dead stay in the scene until here, which is why the loops over the dwellers during the
    // day test IsDead themselves.
    if (gOstrakScene)
        gOstrakScene->RemoveDeadDwellers();
    gOstrakGlobalState.UpdateShelterOverallState();
    gOstrakVisitsSystem.ProcessActiveVisits();
}

void OstrakFlowStateShelterDay::EndDayNow()
{
    if (Step != STEP_DAY)
        return;
    // Read before SetProgress overwrites the clock, since the skipped hours and seconds are
    // computed from it.
    const float rest = 1.0f - gOstrakCurrentDateTime.Progress;
    gOstrakCurrentDateTime.SetProgress(1.0f);
    gOstrakScavengeReturnSystem.OnNightEnd();
    if (gOstrakScene)
    {
        OstrakSkipTimeInfo info;
        info.Flag = true;
        const float hours = float(gOstrakMainParams.DayEndHour) - float(gOstrakMainParams.DayBeginHour);
        // With a day from 8 to 20 and 0.3 of it left, 3.6 hours are cut to 3, while Seconds keeps
        // its fraction. A negative product is turned into 0 first, because converting a negative
        // float to an unsigned type is undefined.
        info.Hours = rest * hours > 0.0f ? uint32_t(rest * hours) : 0u;
        info.Seconds = rest * gOstrakMainParams.DayDurationInSeconds;
        gOstrakScene->SkipTimeForAllEntities(info);
    }
    // Leads to the same step as a clock that ran out, so victory or night is decided in one place.
    NextStep();
}

// The panel gets the address of a member, so the values outlive this call; the next log overwrites
// them in place.
void OstrakFlowStateShelterDay::OpenDayLog(int day, int hour, int minute, bool fromNow)
{
    DayLogParams.Day = day;
    DayLogParams.Hour = hour;
    DayLogParams.Minute = minute;
    DayLogParams.FromNow = fromNow;
    gOstrakGameDelegate.OpenUIPanel("DayLog", &DayLogParams, true);
}

void OstrakFlowStateShelterDay::ConfirmEndDay()
{
    ConfirmParams = OstrakMessageBoxParams();
    ConfirmParams.Kind = OstrakMessageBoxParams::KIND_YES_NO;
    ConfirmParams.Message = NameString("UI/EndDayConfirm");
    ConfirmParams.Callback = &OstrakFlowStateShelterDay::OnConfirmAnswered;
    ConfirmParams.CallbackTarget = SafePointer<SafePointerRoot>(this);
    gOstrakGameDelegate.OpenUIPanel("MessageBox", &ConfirmParams, false);
}

void OstrakFlowStateShelterDay::OnConfirmAnswered(SafePointerRoot* agent, const UIEvent& event)
{
    // The target is held by a safe pointer and can be null by the time the player answers. An
    // answer that comes after the day has ended does nothing, because EndDayNow checks the step.
    auto* state = static_cast<OstrakFlowStateShelterDay*>(agent);
    if (state && event.UserValue == 1)
        state->OnExitLocationByDay();
}

void OstrakFlowStateShelterDay::BindHudButtons()
{
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    if (!hud)
        return;
    InventoryButton = hud->BindHudButton("InventoryButton", this, &OnInventoryClick, GAMEPAD_ACTION_INVENTORY);
    EndDayButton = hud->BindHudButton("EndDayButton", this, &OnEndDayClick, GAMEPAD_ACTION_END_DAY);
    hud->BindHudButton("MenuButton", this, &OnMenuClick, GAMEPAD_ACTION_MENU);
}

// A static function, because the HUD takes a plain function pointer; agent is the state that
// BindHudButtons passed along.
void OstrakFlowStateShelterDay::OnInventoryClick(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakFlowStateShelterDay*>(agent)->OnInventoryButton();
}

void OstrakFlowStateShelterDay::OnEndDayClick(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakFlowStateShelterDay*>(agent)->ConfirmEndDay();
}

void OstrakFlowStateShelterDay::OnMenuClick(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakFlowStateShelterDay*>(agent)->OnMenuButton();
}

void OstrakFlowStateShelterDay::ProcessGamepadShortcuts()
{
    ProcessCharacterDetailsShortcut();
    if (TakeGamepadShortcut(GAMEPAD_ACTION_INGAME_MENU))
        gOstrakGameDelegate.OpenUIPanel("InGameMenu", nullptr, true);
}

void OstrakFlowStateShelterDay::OnMenuButton()
{
    // The HUD button stays bound through the whole state, so the step has to be tested here.
    if (Step == STEP_DAY)
        gOstrakGameDelegate.OpenUIPanel("InGameMenu", nullptr, true);
}

void OstrakFlowStateShelterDay::OnInventoryButton()
{
    if (Step != STEP_DAY)
        return;
    InventoryParams = OstrakInventoryPanelParams();
    // Null when nobody is selected; the panel is opened all the same, with the shelter's stock
    // set.
    InventoryParams.Receiver = AsItem(gOstrakGameDelegate.GetFocusData()->GetSelected());
    InventoryParams.ReceiverStock = &gOstrakGlobalState.GlobalInventory;
    InventoryParams.InShelter = true;
    InventoryParams.Mode = 1;  // the shelter's stock, with the shelter's description
    gOstrakGameDelegate.OpenUIPanel("Inventory", &InventoryParams, true);
}

void OstrakFlowStateShelterDay::OnAppDeactivated()
{
    // Gameplay that is already paused gets no further menu on top.
    if (Step == STEP_DAY && !gGame.IsGameplayPaused())
        gOstrakGameDelegate.OpenUIPanel("InGameMenu", nullptr, true);
}
