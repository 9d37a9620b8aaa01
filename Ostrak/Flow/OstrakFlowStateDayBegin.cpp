#include "Ostrak/Flow/OstrakFlowStateDayBegin.h"

#include <algorithm>
#include <cmath>

#include "Core/Memory.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/SceneParametersEntity.h"
#include "Engine/Sound/AmbientSoundEntity.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakTimelineDef.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelRadio.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryDaySummary.h"
#include "Ostrak/Visits/OstrakSpawnInShelterSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

namespace
{
bool IsEmpty(const NameString& name) { return name.GetTextSafe()[0] == 0; }

void ReportNullGroup(const NameString& eventId, const char* what)
{
    GameConsole::PrintError(0, "[ERROR] NULL GROUP FOR EVENT %s", eventId.GetTextSafe());
    if (gAssertionsEnabled)
        AssertionFailed(what, __FILE__, __LINE__, nullptr);
}

void SetRadioKVFrequency(float frequency)
{
    if (OstrakPanelScreen* overlay = gOstrakGameDelegate.GetGameOverlayScreen())
        if (auto* radio = dynamic_cast<OstrakUIPanelRadio*>(overlay->FindPanel(NameString("Radio_KV"))))
            radio->SetCurrentFrequency(frequency);
}

// The night's summary runs up to the day's end hour of the day before.
OstrakTime SummaryTime()
{
    OstrakTime time;
    time.Hours = std::min<uint32_t>(gOstrakMainParams.DayEndHour, 24u);
    time.Minutes = 0;
    return time;
}

bool FindEntityPoint(const char* name, Vector& point)
{
    Entity* entity = gEntityManager.FindEntityByName(name);
    if (!entity)
        return false;
    point = entity->GetGlobalPosition();
    return true;
}
}  // namespace

float OstrakFlowStateDayBegin::StepAsideSign = 1.0f;
bool (*OstrakFlowStateDayBegin::ShowDayNumber)(int32_t, float) = &OstrakFlowStateDayBegin::DefaultShowDayNumber;

bool OstrakFlowStateDayBegin::DefaultShowDayNumber(int32_t day, float elapsed)
{
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    return !hud || hud->ShowDayNumber(day, elapsed);
}

void OstrakFlowStateDayBegin::Enter()
{
    CurrentMemoryHole = nullptr;
    MemoryHoleEventLogged = false;
    MorningDarkLogged = false;
    float progress = -1.0f;

    ApplyMemoryHoles(progress);
    ApplyLayerVisibility();
    ApplyDwellerCap();

    // The home as the morning finds it, then the profile's day (the day
    // just ended: a game enters the history at its first morning, day 0).
    if (gOstrakScene)
        gOstrakGlobalState.SaveHomeEntities();
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        profile->OnDayBegin(gOstrakGlobalState.CurrentDay);

    // The day clock of the new day.
    gOstrakCurrentDateTime.SetDay(gOstrakGlobalState.CurrentDay + 1);
    gOstrakCurrentDateTime.Day = true;
    gOstrakCurrentDateTime.LengthInSeconds = gOstrakMainParams.DayDurationInSeconds;
    progress = std::max(progress, 0.0f);
    gOstrakCurrentDateTime.SetProgress(progress);

    // The day number advances "CurrentDay".
    gOstrakGlobalState.ShowDayNumberMessage(-1);
    gOstrakTraumaSystem.OnDayBegin();
    if (gOstrakScene)
    {
        gOstrakScene->OnDayBegin();
        gOstrakGlobalState.ApplySceneSetupLayers(gOstrakGlobalState.HomeEntities, false);
    }

    SkipRequested = false;
    OstrakFlowState::Enter();
    // Without a running game (a shelter scene opened on its own) there is
    // no morning to play: the day's bookkeeping runs, the shelter shows at
    // once and the shelter day follows on the first tick.
    LookOnly = Flow && !Flow->IsGameRunning();
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    if (hud && !LookOnly)
        hud->FadeIn(0.0f);
    gUIProperties.SetText(NameString("GameFlowMessage_FlowStatus"), "");

    const uint32_t day = gOstrakGlobalState.CurrentDay;
    const uint32_t summaryDay = day > 0 ? day - 1 : 0;
    OstrakDiaryDaySummary::SummariseNightEvents(gOstrakDiary, summaryDay, SummaryTime());
    gOstrakShelterAttackSystem.ResolveNight();
    gOstrakVisitsSystem.OnDayBegin();

    SetupReturningScavenger();

    // The story's counters.
    if (day == 1)
    {
        gOstrakGlobalState.KV1_BriselCure = 4;
        gOstrakGlobalState.KV1_BriselFeed = 1;
    }
    else
    {
        ++gOstrakGlobalState.KV1_BriselFeed;
        if (gOstrakGlobalState.KV1_BriselCure <= 1)
            gOstrakGlobalState.KV1_BriselCure = 4;
    }

    if (day > 1)
    {
        if (gOstrakScene && gOstrakScene->GetDwellerCount() > 0)
            LogDayEvents();
    }
    else
        ApplyFirstDay();
    ApplyVariousOptions();

    // Music: the effect channels fall silent for the glide and the intro,
    // which the first day watches from its intro point.
    // A running game is seen through the shelter camera, whatever view the
    // scene was first shown with.
    if (!LookOnly)
        gOstrakShelterCameraController.MakeCurrent();
    MusicVolume = gConfigHelper.GetSFXVolume();
    if (!LookOnly && (BackFromScavenge || day <= 1))
    {
        FadeEffectChannels(0.0f, 0.0f);
        if (!BackFromScavenge)
        {
            Vector point(0.0f, 0.0f, 0.0f, 1.0f);
            FindEntityPoint("IntroCameraCenter", point);
            gOstrakShelterCameraController.FocusOnPoint(point, 0.0f);
            gOstrakShelterCameraController.Lock(true);
        }
    }
    gOstrakMusicDirector.PickShelterMusic();
    gOstrakMusicDirector.AddAmbience(NameString("Ambient_SHELTER"));
    gOstrakMusicDirector.AddAmbience(NameString("Ambient_SPECIAL"));

    // The entities take the night's changes, the diary sums up the new
    // day's conditions, and every entity begins its day.
    if (gOstrakScene)
    {
        for (int i = gOstrakScene->GetEntityCount() - 1; i >= 0; --i)
            if (OstrakGameEntity* entity = gOstrakScene->GetEntity(i))
                entity->GetHost().SendEvent(OSTRAK_EVENT_PROCESSPARAMTERCHANGES, nullptr, false);
    }
    OstrakDiaryDaySummary::SummariseDwellerConditions(gOstrakDiary, summaryDay, SummaryTime());
    if (gOstrakScene)
    {
        for (int i = gOstrakScene->GetEntityCount() - 1; i >= 0; --i)
            if (OstrakGameEntity* entity = gOstrakScene->GetEntity(i))
                entity->OnDayBegin();
    }
    gOstrakDiary.SortEntries();

    // The radio: the story's station calls, or the HUD tells of news.
    int32_t index = -1;
    bool due = false;
    if (gOstrakGlobalState.GameSetup.GetRadioEventForDay(NameString("Orvie"), int32_t(day), &index, false, &due))
        SetRadioKVFrequency(0.1f);
    else if (hud)
        hud->ShowNewRadioMessageText(false, 1.0f);

    // The story's fourth morning: the first dweller waits for the one gone.
    if (day == 4 && gOstrakScene && gOstrakScene->GetDwellerCount() > 0)
    {
        OstrakGameEntity* first = gOstrakScene->GetDweller(0);
        if (first && first->HasTag(NameString("KV_Story1_dweller")))
        {
            if (MeshEntity* mesh = first->GetCollidableChild())
                mesh->StartAnimation("root", "BriselGoneWait-idle", nullptr);
            first->PlaySimpleAnimation(NameString("BriselGoneWait-idle"), true);
        }
    }
    SendDwellersAside();
    GameConsole::Print(1, 4, "Day begin: morning of day %u%s%s", unsigned(day),
                       BackFromScavenge ? ", a scavenger comes back" : "",
                       LookOnly ? " (no running game: the shelter day starts at once)" : "");
}

void OstrakFlowStateDayBegin::ApplyMemoryHoles(float& progress)
{
    gOstrakGlobalState.FirstDayAfterMemoryHole = false;
    const DynArray<OstrakTimelineMemoryHoleDef>& holes = gOstrakGlobalState.GameSetup.MemoryHoles;
    const int64_t newDay = int64_t(gOstrakGlobalState.CurrentDay) + 1;
    for (int i = 0; i < holes.Size(); ++i)
    {
        const OstrakTimelineMemoryHoleDef& hole = holes[i];
        if (hole.DayFrom != newDay)
            continue;
        // The first matching hole is the one this morning ends.
        if (!CurrentMemoryHole)
            CurrentMemoryHole = &hole;
        gOstrakGlobalState.FirstDayAfterMemoryHole = true;
        if (!IsEmpty(hole.LayerToHide))
            gOstrakGlobalState.AddLayerVisibility(hole.LayerToHide, false);
        if (!IsEmpty(hole.LayerToShow))
            gOstrakGlobalState.AddLayerVisibility(hole.LayerToShow, true);
        if (!IsEmpty(hole.ParameterChangeSchemeName) && gOstrakScene)
            gOstrakScene->ApplyParameterChangeScheme(hole.ParameterChangeSchemeName, hole.DwellerTag);
        if (hole.CustomStartHour >= 0)
        {
            const float begin = float(gOstrakMainParams.DayBeginHour);
            const float length = float(gOstrakMainParams.DayEndHour) - begin;
            if (length > 0.0f)
                progress = (float(hole.CustomStartHour) - begin) / length;
        }
        if (hole.RadioFrequency >= 0.0f)
            SetRadioKVFrequency(hole.RadioFrequency);
        if (!IsEmpty(hole.SpawnPoint) && gOstrakScene && gOstrakScene->GetDwellerCount() > 0)
        {
            Entity* spawn = gEntityManager.FindEntityByName(hole.SpawnPoint.GetTextSafe());
            OstrakGameEntity* first = gOstrakScene->GetDweller(0);
            if (spawn && first)
            {
                first->SetGlobalLocationMatrix(spawn->GetGlobalLocationMatrix());
                first->AddTag(NameString("AlreadyRepositioned"));
                gOstrakShelterCameraController.FocusOnEntity(first);
            }
        }
        if (!IsEmpty(hole.VanishItem))
        {
            gOstrakGlobalState.GlobalInventory.RemoveItems(hole.VanishItem, 999, false);
            if (gOstrakScene)
                gOstrakScene->LooseItemEverywhere(hole.VanishItem, 999);
        }
    }
}

void OstrakFlowStateDayBegin::ApplyLayerVisibility()
{
    EntityLayerSystem* layers = gEntityManager.GetLayerSystem();
    if (!layers)
        return;
    for (const OstrakLayerVisibilityData& entry : gOstrakGlobalState.LayerVisibilityData)
    {
        const char* name = entry.LayerName.GetTextSafe();
        if (!name[0])
            continue;
        const bool hide = !entry.Visibility;
        layers->HideLayerGroupInGame(name, hide);
        layers->HideLayersInGameByPattern(name, hide);
        SetLayerGroupAmbientSounds(name, hide);
    }
}

void OstrakFlowStateDayBegin::SetLayerGroupAmbientSounds(const char* groupName, bool hidden)
{
    EntityLayerSystem* layers = gEntityManager.GetLayerSystem();
    EntityLayerGroup* group = layers ? layers->Root.FindGroupByName(groupName) : nullptr;
    if (!group)
        return;
    for (uint32_t id = 0; id < 4096; ++id)
    {
        AmbientSoundEntity* sound = AmbientSoundEntity::From(gEntityManager.GetEntityByMID(id));
        if (!sound)
            continue;
        bool onGroup = false;
        for (const EntityLayer* layer : group->Layers)
            if (layer && layer->GetId() != 0 && layer->GetId() == sound->GetLayer())
                onGroup = true;
        if (!onGroup)
            continue;
        if (hidden)
            sound->Stop();
        else
            sound->Start();
    }
}

void OstrakFlowStateDayBegin::ApplyDwellerCap()
{
    if (!gOstrakScene)
        return;
    const int32_t cap = gOstrakMainParams.DwellerCap;
    if (cap < 0)
    {
        GameConsole::PrintWarning(0, "Dweller cap %d is negative: no dweller is removed", int(cap));
        return;
    }
    while (gOstrakScene->GetDwellerCount() > cap)
    {
        const int before = gOstrakScene->GetDwellerCount();
        gOstrakScene->RemoveEntity(gOstrakScene->GetDweller(cap));
        // A removal that changes nothing would loop for ever.
        if (gOstrakScene->GetDwellerCount() >= before)
            break;
    }
}

void OstrakFlowStateDayBegin::LogDayEvents()
{
    const NameString defaultGroup("default");
    for (const OstrakEventOnDayBeginDef& event : gOstrakGlobalState.GameSetup.EventsOnDayBegin)
    {
        if (IsEmpty(event.EventId))
            continue;
        if (IsEmpty(event.EventGroupId))
            ReportNullGroup(event.EventId, "eventsOnDayBegin[i].EventGroupId");
        if (gOstrakDiary.GetDaysFromEvent(event.EventGroupId, event.EventId) >= 0)
            continue;
        bool ok = true;
        if (!IsEmpty(event.ReqItemId))
            ok = OstrakItemEntity::CheckGlobalItem(event.ReqItemId);
        if (event.ReqDay >= 0)
            ok = ok && event.ReqDay == int64_t(gOstrakGlobalState.CurrentDay);
        for (const NameString& name : event.ReqNotEventName)
            if (!IsEmpty(name))
                ok = ok && gOstrakDiary.GetDaysFromEvent(defaultGroup, name) < 0;
        if (ok)
            gOstrakDiary.LogQuestEvent(event.EventGroupId, event.EventId, true);
    }
}

void OstrakFlowStateDayBegin::ApplyFirstDay()
{
    // The game's dwellers arrive (the spawn system that places them is made
    // for the purpose and discarded).
    {
        OstrakSpawnInShelterSystem initial;
        initial.SpawnInitialDwellers();
    }
    for (const OstrakTimelineInitialParametersDef& initial : gOstrakGlobalState.GameSetup.InitialParameters)
    {
        if (!IsEmpty(initial.ParameterChangeSchemeName) && gOstrakScene)
            gOstrakScene->ApplyParameterChangeScheme(initial.ParameterChangeSchemeName, initial.DwellerTag);
        if (IsEmpty(initial.EventID))
            continue;
        if (IsEmpty(initial.EventGroupID))
            ReportNullGroup(initial.EventID, "initialParameters[i].EventGroupID");
        else
            gOstrakDiary.LogQuestEvent(initial.EventGroupID, initial.EventID, true);
    }
    gOstrakTraumaSystem.OnDayBegin();
    gOstrakVisitsSystem.RemoveObsoleteVisits();
    if (gOstrakScene)
        gOstrakScene->SpreadHistoryUpdates();
}

void OstrakFlowStateDayBegin::ApplyVariousOptions()
{
    if (!gOstrakScene)
        return;
    for (const OstrakVariousOptionsDef& options : gOstrakGlobalState.GameSetup.VariousOptions)
    {
        if (options.ReqDay != int64_t(gOstrakGlobalState.CurrentDay))
            continue;
        for (const OstrakParameterChangeSchemeDef& scheme : options.ParameterChangeSchemes)
            gOstrakScene->ApplyParameterChangeScheme(scheme.ParameterChangeSchemeName, scheme.DwellerTag);
        break;
    }
}

void OstrakFlowStateDayBegin::SendDwellersAside()
{
    if (!gOstrakScene)
        return;
    const NameString back("BackFromScavenge");
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller || dweller->IsDead() || dweller->HasTag(back) || dweller->IsRunningItemAction() ||
            dweller->IsRepositioning())
            continue;
        StepAsideSign = -StepAsideSign;
        Vector destination = dweller->GetGlobalPosition();
        destination.x += 0.5f * StepAsideSign;
        dweller->GoTo(destination);
    }
}

void OstrakFlowStateDayBegin::SetupReturningScavenger()
{
    ReturningScavenger = nullptr;
    BackFromScavenge = false;
    if (!gOstrakScene)
        return;
    if (OstrakGameEntity* back = gOstrakScavengeReturnSystem.OnDayBegin(true, false, 0.0f))
    {
        ReturningScavenger = back;
        BackFromScavenge = true;
    }
    else if (OstrakGameEntity* tumrel = gOstrakScene->FindDwellerByPersonalName(NameString("Tumrel")))
    {
        ReturningScavenger = tumrel;
        BackFromScavenge = true;
        if (Entity* entrance = gEntityManager.FindEntityByName("Entrance"))
            tumrel->SetGlobalLocationMatrix(entrance->GetGlobalLocationMatrix());
    }
    else if (!gOstrakScene->IsAnyDwellerAlive() && gOstrakScavengeReturnSystem.GetCount() > 0)
    {
        // Nobody at home waits for the day: it begins when the first one is due.
        const float delay = gOstrakScavengeReturnSystem.GetEarliestReturnDelay();
        gOstrakCurrentDateTime.SetProgress(delay);
        if (OstrakGameEntity* back = gOstrakScavengeReturnSystem.OnDayBegin(true, false, delay))
        {
            ReturningScavenger = back;
            BackFromScavenge = true;
        }
        OstrakSkipTimeInfo skip;
        skip.Flag = true;
        const float hours = float(gOstrakMainParams.DayEndHour) - float(gOstrakMainParams.DayBeginHour);
        skip.Hours = uint32_t(std::max(0.0f, std::trunc(delay * hours)));
        skip.Seconds = delay * gOstrakMainParams.DayDurationInSeconds;
        gOstrakScene->SkipTimeForAllEntities(skip);
    }

    if (!ReturningScavenger.Get() && gOstrakScavengeReturnSystem.GetCount() == 0)
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
            if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
                dweller->GetHost().SendEvent(OSTRAK_EVENT_BACKFROMSCAVENGE, nullptr, true);

    // Children left without an adult, with nobody out or visiting, leave.
    if (gOstrakScene->GetLivingAdultDwellerCount() == 0 && gOstrakScavengeReturnSystem.GetCount() == 0 &&
        gOstrakVisitsSystem.CountVisitsHoldingCharacters() == 0)
    {
        const NameString kid("Kid");
        DynArray<OstrakGameEntity*> leaving;
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        {
            OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
            if (dweller && dweller->HasTag(kid))
                leaving.Add(dweller);
        }
        const DynArray<OstrakSimpleItemListEntry> noItems;
        for (OstrakGameEntity* child : leaving)
        {
            gOstrakDiary.LogTraumaDwellerLeftShelter(child, noItems, 4);
            gOstrakDiary.Locked = true;
            child->Die(NameString("LeftShelter"));
            gOstrakScene->RemoveEntity(child);
            gOstrakDiary.Locked = false;
        }
    }
}

bool OstrakFlowStateDayBegin::IsMoodLowForMusic()
{
    return gOstrakGlobalState.GetAverageDepressionChange() >=
           gOstrakEmotionalInfluenceConfig.AvgDepressionChangeForCheerfulMusic;
}

void OstrakFlowStateDayBegin::FadeEffectChannels(float target, float time)
{
    for (uint32_t channel = 0; channel < 4; ++channel)
        gOstrakMusicDirector.SetChannelFade(channel, target, time);
}

void OstrakFlowStateDayBegin::BeginScavengerCameraGlide()
{
    GlideTime = 0.0f;
    FindEntityPoint("Entrance", EntrancePoint);
    FindEntityPoint("BackFromScavenge_CameraMarker", CameraMarkerPoint);
    EntrancePoint.y += MARKER_RAISE;
    CameraMarkerPoint.y += MARKER_RAISE;
    gOstrakShelterCameraController.SetPosition(EntrancePoint);
    gOstrakShelterCameraController.SetZoom(true, 0.0f);
    if (IsMoodLowForMusic())
        FadeEffectChannels(MusicVolume, 2.0f * GlideDuration);
}

void OstrakFlowStateDayBegin::UpdateScavengerCameraGlide(float elapsed)
{
    if (GlideTime + 0.01f > GlideDuration)
        return;
    float speed = 1.0f;
    if (GlideTime + 0.5f > GlideDuration)
    {
        // The last half second slows down to a stop.
        const float left = GlideDuration - GlideTime;
        speed = left > 0.0f ? std::sin(float(M_PI) / 2.0f * 2.0f * left) : 0.0f;
    }
    const float step = speed * elapsed;
    GlideTime += step;
    const float share = step / GlideDuration;
    Vector position = gOstrakShelterCameraController.GetPosition();
    position.x += (CameraMarkerPoint.x - EntrancePoint.x) * share;
    position.w += (CameraMarkerPoint.w - EntrancePoint.w) * share;
    gOstrakShelterCameraController.SetPosition(position);
    gOstrakShelterCameraController.SetZoom(true, std::min(GlideTime / GlideDuration * 0.8f + 0.05f, 1.0f));
}

void OstrakFlowStateDayBegin::EndScavengerCameraGlide(bool skipped)
{
    Entity* marker = gEntityManager.FindEntityByName("BackFromScavenge_CameraMarker");
    if (marker && skipped)
    {
        gOstrakShelterCameraController.SetZoom(true, 1.0f);
        if (OstrakGameEntity* scavenger = ReturningScavenger.Get())
        {
            Matrix local = scavenger->GetLocalLocationMatrix();
            local.v[3].x = marker->GetGlobalPosition().x;
            scavenger->SetLocalLocationMatrix(local);
        }
        gOstrakShelterCameraController.SetPosition(CameraMarkerPoint);
    }
    if (IsMoodLowForMusic())
        FadeEffectChannels(MusicVolume, 0.0f);
}

void OstrakFlowStateDayBegin::Tick()
{
    OstrakFlowState::Tick();
    if (Step >= 6)
        SkipRequested = SkipRequested || IsSkipRequested();
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    OstrakShelterCameraController& camera = gOstrakShelterCameraController;
    OstrakGameEntity* scavenger = ReturningScavenger.Get();
    const NameString backTag("BackFromScavenge");
    const uint32_t day = gOstrakGlobalState.CurrentDay;
    const float t = GetStepTime();
    if (LookOnly)
    {
        Step = 8;
        if (Flow)
            Flow->SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY);
        return;
    }
    switch (Step)
    {
    case 0:
        if (!MorningDarkLogged && t > 0.0f)
        {
            MorningDarkLogged = true;
            GameConsole::Print(1, 4, "Day begin: the morning's dark of day %u begins", unsigned(day));
        }
        if (t > MORNING_SECONDS)
        {
            NextStep();
            if (hud)
                hud->PlayDayIntro(1.0f);
        }
        break;
    case 1:
    {
        const OstrakTimelineMemoryHoleDef* hole = CurrentMemoryHole;
        if (!hole)
        {
            NextStep();
            break;
        }
        // The hole's story event, once however long the day count runs.
        if (!MemoryHoleEventLogged)
        {
            MemoryHoleEventLogged = true;
            if (!IsEmpty(hole->EventID))
            {
                if (IsEmpty(hole->EventGroupID))
                    ReportNullGroup(hole->EventID, "MemoryHoleDef->EventGroupID");
                else
                    gOstrakDiary.LogQuestEvent(hole->EventGroupID, hole->EventID, true);
            }
        }
        if (hole->DayTo == int64_t(day) || ShowDayNumber(hole->DayTo, t))
            NextStep();
        break;
    }
    case 2:
        if (t > DAY_INTRO_SECONDS || IsSkipRequested())
        {
            NextStep();
            if (hud)
                hud->FlashDayFrame(1.0f);
            if (BackFromScavenge && scavenger)
                camera.FocusOnEntity(scavenger);
        }
        break;
    case 3:
        if (t > DAY_FRAME_SECONDS || IsSkipRequested())
        {
            NextStep();
            // A returning scavenger's glide takes longest; the first days
            // fade in as the main parameters say.
            const float fade = BackFromScavenge       ? 9.0f
                               : day == 0 || day == 1 ? gOstrakMainParams.FirstDayBeginFadeInTime
                                                      : 2.0f;
            // A later morning without a homecoming fades in on the whole
            // shelter as the day shows it: the camera is there before the
            // first light, however the last evening left it.
            if (!BackFromScavenge && day > 1 && gOstrakScene)
            {
                camera.Reset();
                camera.FocusOnPoint(gOstrakScene->GetCameraCenter(), 0.0f);
            }
            if (hud)
                hud->FadeOut(fade);
        }
        break;
    case 4:
        if (BackFromScavenge)
        {
            BeginScavengerCameraGlide();
            if (hud)
                hud->ShowContentContainer();
            if (scavenger)
                scavenger->AddTag(backTag);
        }
        else if (gOstrakScene)
            camera.FocusOnPoint(gOstrakScene->GetCameraCenter(), 0.3f);
        NextStep();
        break;
    case 5:
        // The scavenger's own behaviour takes the homecoming tag off once it
        // is in; the wait is bounded by the glide (plus a few seconds), so a
        // dweller whose tree never does cannot hold the day back.
        if (BackFromScavenge && scavenger && scavenger->HasTag(backTag) &&
            t > GlideDuration + HOMECOMING_SLACK_SECONDS)
        {
            GameConsole::Print(1, 4, "Day begin: %s still comes in after %.1f s; the day goes on",
                               scavenger->GetNameText(), double(t));
            scavenger->RemoveTag(backTag);
        }
        if (!BackFromScavenge || !scavenger || !scavenger->HasTag(backTag))
        {
            NextStep();
            if (BackFromScavenge && scavenger)
                GameConsole::Print(1, 4, "Day begin: %s is back home from scavenging", scavenger->GetNameText());
            if (scavenger)
                EndScavengerCameraGlide(SkipRequested);
            if (SkipRequested && scavenger)
                scavenger->AddTag(NameString("BackFromScavenge_Break"));
        }
        else if (!SkipRequested)
            UpdateScavengerCameraGlide(gGame.GameTimer.GetElapsedGameTime());
        break;
    case 6:
        if (BackFromScavenge || day != 1)
        {
            if (t > 0.5f || SkipRequested)
            {
                // The day opens on the whole shelter, however close the
                // homecoming or the player's last zoom left the camera; the
                // next step waits for the move.
                if (gOstrakScene)
                {
                    // After a homecoming the close view of the glide eases
                    // out to the day's zoom rather than snapping to it.
                    const bool ease = BackFromScavenge && !SkipRequested;
                    if (ease)
                        camera.SetZoom(false, camera.GetDefaultZoomFactor());
                    else
                        camera.Reset();
                    camera.FocusOnPoint(gOstrakScene->GetCameraCenter(), SkipRequested ? 0.0f : 0.3f);
                }
                NextStep();
            }
            break;
        }
        {
            // The first day's intro: the intro look, then the scene's own
            // over the camera's move to the shelter.
            const float moveTime = gOstrakMainParams.IntroCameraMoveTime;
            Entity* intro = gEntityManager.FindEntityByName("IntroFSE");
            Entity* active = gEntityManager.GetActiveSceneParamsEntity();
            if (intro && intro->GetTypeId() == ENTITY_SCENEPARAMBOX && active)
            {
                static_cast<SceneParametersEntity*>(intro)->Activate(0, 0.0f);
                static_cast<SceneParametersEntity*>(active)->Activate(0, moveTime);
            }
            camera.Lock(false);
            if (gOstrakScene)
                camera.FocusOnPoint(gOstrakScene->GetCameraCenter(), moveTime);
            FadeEffectChannels(MusicVolume, 1.5f * moveTime);
            NextStep();
        }
        break;
    case 7:
    {
        // The wait is bounded by the longest move the morning starts (plus
        // a second), so a camera whose move is not driven (a scene whose
        // game camera went away) cannot hold the day back.
        const float longestMove = std::max(gOstrakMainParams.IntroCameraMoveTime, 0.3f) + 1.0f;
        if (camera.GetIsFocusAnimating() && !SkipRequested && t <= longestMove)
            break;
        if (!BackFromScavenge || SkipRequested)
        {
            if (camera.GetIsFocusAnimating() && gOstrakScene)
                camera.FocusOnPoint(gOstrakScene->GetCameraCenter(), 0.3f);
            if (Entity* active = gEntityManager.GetActiveSceneParamsEntity())
                static_cast<SceneParametersEntity*>(active)->Activate(0, 0.5f);
        }
        FadeEffectChannels(MusicVolume, 2.0f * GlideDuration);
        OstrakFocusData* selection = gOstrakGameDelegate.GetFocusData();
        selection->Clear();
        if (!selection->Select(scavenger, 1, false))
            selection->SelectNext(1);
        camera.RestoreZoomLerpSpeed();
        NextStep();
        GameConsole::Print(1, 4, "Day begin: day %u starts in the shelter%s", unsigned(day),
                           SkipRequested ? " (intro skipped)" : "");
        if (Flow)
            Flow->SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY);
        break;
    }
    default:
        break;
    }
}
