// The dweller controller's class, lifecycle, event table and per-step
// update; the targets are in OstrakDwellerControllerTargets.cpp and the
// weapons and orders in OstrakDwellerControllerOrders.cpp.
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"

#include <climits>
#include <cmath>

#include "Core/ClassFactory.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakComfortConfig.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"

RTTIPropertyManager* OstrakDwellerControllerConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakDwellerControllerConfig, OstrakParamComponentConfig::BuildPropertyManager(),
                       "OstrakParamComponentConfig", "The player's control of a dweller",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "OstrakParamComponentConfig",
                            &RTTIRegistration::CreateForFactory<OstrakDwellerControllerConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakDwellerControllerConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakDwellerControllerConfig>))

void OstrakDwellerControllerConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDwellerControllerConfig C;
    m->AddFloatProperty("Guard mult.", &C::GuardMult, 0, nullptr, "Guard multiplier of this dweller");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("GuestBTTrees", &C::GuestBTTrees, 0, nullptr,
                                                                     "Behaviour trees active while a guest");
}

// The new component gets this configuration for both its base and its own ControllerConfig; the
// code below allows for a null one.
OstrakComponent* OstrakDwellerControllerConfig::CreateComponent() { return new OstrakDwellerControllerComponent(this); }

void OstrakDwellerControllerConfig::PrefetchDependencies()
{
    // The result is dropped, since the lookup itself is what is wanted here. Before the template
    // manager is initialised there is nothing to ask.
    if (gTemplateManager.IsInitialized())
        gTemplateManager.FindTemplateByName("LevelItems/SimpleContainer_KilledDweller", false);
}

RTTIPropertyManager* OstrakDwellerControllerComponent::GetPropertyManager() const { return BuildPropertyManager(); }
// No create function is registered, unlike for the configuration above: the component is made by
// the configuration's CreateComponent, which passes itself in.
RTTI_IMPLEMENT_BUILDER(OstrakDwellerControllerComponent, OstrakParamComponent::BuildPropertyManager(),
                       "RTTIPropertiesBase", "The player's control of a dweller", (void)0)

void OstrakDwellerControllerComponent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDwellerControllerComponent C;
    m->AddIntProperty("Dweller state", &C::DwellerState, 0, nullptr,
                      "Night job: 0 Sleep, 1 SleepInBed, 2 Guard, 3 WeaponGuard, 4 Scavenge, 5 None");
    m->AddIntProperty("ComfortState", &C::ComfortState, 0, nullptr, "0 shelter comfort, 1 after a bed, else none");
    m->AddIntProperty("DaysSinceJoin", &C::DaysSinceJoin, 0, nullptr, "Days since joining the shelter (-1: not)");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakApplyRecoveryInfo>>(
        "Recovery", &C::Recovery, 0, nullptr, "Parameter boosts applied at the next day begin");
}

namespace
{
// Goes into the level argument of SetParameterValue where the code below has just a new value to
// give; SolveParameterDependency is called after such changes.
const int32_t KEEP_LEVEL = INT_MAX;

// An empty name matches nothing, even an empty entry in the list. A tree without a name therefore
// counts as not listed: it is paused for a guest and restarted for a member.
bool InTreeList(const DynArray<NameString>& list, const NameString& name)
{
    if (name.IsEmpty())
        return false;
    for (const NameString& entry : list)
        if (entry == name)
            return true;
    return false;
}

OstrakHudScreen* Hud() { return gOstrakGameDelegate.GetGameHud(); }
}  // namespace

OstrakDwellerControllerComponent::OstrakDwellerControllerComponent(OstrakDwellerControllerConfig* config)
    : OstrakParamComponent(config), ControllerConfig(config)
{
    // OSTRAK_EVENT_ONBEINGSHOT is listed twice and so heard twice per send.
    for (uint32_t id :
         {OSTRAK_EVENT_FOCUS, OSTRAK_EVENT_DWELLERSTOPSMOVE, OSTRAK_EVENT_USEITEM, OSTRAK_EVENT_GOTOCELL,
          OSTRAK_EVENT_FINISHITEMACTION, OSTRAK_EVENT_GETCONCLICTRESOLUTIONPRIORITY, OSTRAK_EVENT_UPDATE,
          OSTRAK_EVENT_TARGETINSIGHTRANGE, OSTRAK_EVENT_TARGETOUTOFSIGHTRANGE, OSTRAK_EVENT_BACKFROMSCAVENGE,
          OSTRAK_EVENT_ONDAYBEGINTICKPARAMETERS, OSTRAK_EVENT_DAYBEGIN, OSTRAK_EVENT_BEGINSHOOTINGSERIES,
          OSTRAK_EVENT_ENDSHOOTINGSERIES, OSTRAK_EVENT_BEGINITEMACTION, OSTRAK_EVENT_SHOTOCCURED,
          OSTRAK_EVENT_DWELLERSTARTSMOVE, OSTRAK_EVENT_ENTERCLOSECOMBATSTATE, OSTRAK_EVENT_LEAVECLOSECOMBATSTATE,
          OSTRAK_EVENT_BEGINCLOSECOMBATSCHEDULE, OSTRAK_EVENT_ENDCLOSECOMBATSCHEDULE, OSTRAK_EVENT_BEGINCOMBATCOOLDOWN,
          OSTRAK_EVENT_ENDCOMBATCOOLDOWN, OSTRAK_EVENT_ISINCOMBATMODE, OSTRAK_EVENT_SETCOMBATMODE,
          OSTRAK_EVENT_REQUEST_SLEEP, OSTRAK_EVENT_RESET_DWELLER_STATE, OSTRAK_EVENT_SETCROUCHMODE,
          OSTRAK_EVENT_ISINCROUCHMODE, OSTRAK_EVENT_DIE, OSTRAK_EVENT_GET_GUARD_MULTIPLIER,
          OSTRAK_EVENT_GET_DWELLER_STATE_INFO, OSTRAK_EVENT_SET_DWELLER_STATE, OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION,
          OSTRAK_EVENT_JOINSHELTER, OSTRAK_EVENT_TICK_ACTIVATED_ITEMS, OSTRAK_EVENT_ISATTACKINGFROMSHADOW,
          OSTRAK_EVENT_ORDERDWELLERTOGO, OSTRAK_EVENT_GETDWELLERWEAPONS, OSTRAK_EVENT_DWELLERTAKEWEAPON,
          OSTRAK_EVENT_ONENDDAYORNIGHT, OSTRAK_EVENT_ONBEINGSHOT, OSTRAK_EVENT_REDUCEHP,
          OSTRAK_EVENT_NOTIFY_WOUNDS_CHANGE, OSTRAK_EVENT_PROCESSPARAMTERCHANGES, OSTRAK_EVENT_SETCOMFORTSTATE,
          OSTRAK_EVENT_LEAVESHELTER, OSTRAK_EVENT_ONBEINGSHOT, OSTRAK_EVENT_HASATTACKEDFROMBACK,
          OSTRAK_EVENT_APPLYRECOVERY, OSTRAK_EVENT_ONSTARTAI, OSTRAK_EVENT_INJECTATTACK, OSTRAK_EVENT_ONSTOPAI})
        EventList.Add(id);
}

OstrakDwellerControllerComponent::~OstrakDwellerControllerComponent()
{
    // Covers a component destroyed while its music tag is still set. OnRemoveFromHost clears the
    // flag along with the tag, so after a regular removal nothing is taken off a second time here.
    if (DangerMusic)
        gOstrakMusicDirector.RemoveTag(NameString("danger"));
}

// Reads the character's "Attitude" blackboard variable and compares it with the given name. A null
// character, a missing variable or one of another type gives false.
bool OstrakDwellerControllerComponent::HasAttitude(OstrakGameEntity* character, const NameString& attitude)
{
    const AIBlackboard::Variable* value =
        character ? character->GetBlackboard().FindVariable(NameString("Attitude")) : nullptr;
    // The delete function serves as the type mark of the stored object: the cast to AINameValue is
    // valid just for objects that carry this one, so the tests must stay in front of the cast.
    return value && value->Kind == AIBlackboard::KIND_OBJECT &&
           value->Delete == &AIBlackboard::DeleteObject<AINameValue> && value->Value.Object &&
           *static_cast<const AINameValue*>(value->Value.Object) == attitude;
}

// Goes through the host, so it gives null while the component has none, and also when the owner is
// some other kind of entity. A non-null result implies that GetMyHost() is non-null too, which the
// callers rely on.
OstrakGameEntity* OstrakDwellerControllerComponent::GetDweller() const
{
    Entity* owner = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    return dynamic_cast<OstrakGameEntity*>(owner);
}

void OstrakDwellerControllerComponent::OnAfterDeserialize(uint32_t flags)
{
    OstrakParamComponent::OnAfterDeserialize(flags);
    AssertionCheck((flags & SERIALIZATIONFLAG_LOADINGTHREAD) == 0,
                   "(serializationFlags&SERIALIZATIONFLAG_LOADINGTHREAD)==0", __FILE__, __LINE__);
    // The blackboard holds a copy of the saved counter. Code that changes DaysSinceJoin has to
    // write it there again, as the join and the day begin do.
    if (OstrakGameEntity* dweller = GetDweller())
        dweller->GetBlackboard().SetInt(NameString("DaysSinceJoin"), DaysSinceJoin);
}

// ---------------------------------------------------------------------------
// Lifecycle

void OstrakDwellerControllerComponent::OnAddToHost(OstrakComponentHost* host)
{
    // The base goes first, as GetDweller below needs the host to be set.
    OstrakParamComponent::OnAddToHost(host);
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    // The character it controls is a dweller (a guest too): the mark that
    // the game's dweller tests read.
    dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
    Entity* selection = dweller->GetChildByName("~SELECTED");
    SelectionEffect = selection;
    if (selection)
        selection->Hide(false);
    // A guest is neither listed in the scene nor made a player character here; that waits for
    // OSTRAK_EVENT_JOINSHELTER, which runs the same JoinSetup.
    if (dweller->HasTag("Guest"))
        PauseOrRestartTrees(true);
    else
        JoinSetup();
    // Comes after JoinSetup, so a member's weapons and trees are set up before it crouches. The
    // crouch event is likewise obeyed during a scavenge alone.
    if (gOstrakGameDelegate.IsScavenge())
        EnterCrouchMode();
    dweller->GetBlackboard().SetInt(NameString("DaysSinceJoin"), DaysSinceJoin);
}

void OstrakDwellerControllerComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    // Takes back what the component gave to others: markers, focus, music tag and the scene's
    // dweller entry. Either target list may be missing.
    for (DwellerTargetingList* list : {GetCloseCombatTargets(), GetRangedTargets()})
    {
        if (!list)
            continue;
        // The markers are destroyed while the records that lead to them still exist;
        // FreeTargetingRecords comes after the loop for that reason.
        for (DwellerTargetingRecord& record : *list)
            record.DestroyMarker();
        FreeTargetingRecords(*list);
    }
    // Must run before the base's removal, because OnFocus does nothing once GetDweller gives null.
    if (Focused)
        OnFocus(false);
    // Fetched while the component is still attached: the clean-up after the base's removal needs
    // the pointer, and GetDweller depends on the host.
    OstrakGameEntity* dweller = GetDweller();
    if (DangerMusic)
    {
        // The flag is cleared together with the tag, otherwise the destructor would remove the tag
        // again.
        gOstrakMusicDirector.RemoveTag(NameString("danger"));
        DangerMusic = false;
    }
    OstrakParamComponent::OnRemoveFromHost(host);
    if (dweller)
    {
        if (gOstrakScene)
            gOstrakScene->RemoveDweller(dweller);
        dweller->SetPlayerCharacter(false);
    }
}

// Guests run only their listed trees; members run every tree but those.
void OstrakDwellerControllerComponent::PauseOrRestartTrees(bool guest)
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    // Without a configuration the list is empty: a guest then has all its living trees paused and
    // a member has them all restarted.
    const DynArray<NameString> empty;
    const DynArray<NameString>& listed = ControllerConfig ? ControllerConfig->GuestBTTrees : empty;
    for (const SafePointer<BehaviourTreeEntity>& pointer : dweller->GetBehaviourTrees())
    {
        BehaviourTreeEntity* tree = pointer.Get();
        if (!tree)
            continue;
        const bool isListed = InTreeList(listed, tree->GetTreeName());
        if (guest)
        {
            // A listed tree is left as it is for a guest, not restarted. With trees A and B and
            // the list {A}, a guest gets B paused and A untouched; a member gets A paused and B
            // restarted.
            if (!isListed)
                tree->Pause();
        }
        else if (isListed)
            tree->Pause();
        else
            tree->RestartTree();
    }
}

// Makes the dweller a full member. It runs when a non-guest is attached and again on
// OSTRAK_EVENT_JOINSHELTER, so its steps have to bear repetition.
void OstrakDwellerControllerComponent::JoinSetup()
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    // A dweller that joins again stays listed once.
    if (gOstrakScene && gOstrakScene->GetDwellerIndex(dweller) < 0)
        gOstrakScene->AddDweller(dweller);
    dweller->SetPlayerCharacter(true);
    dweller->AddTag(NameString("Dweller"));
    OstrakItemEntity* item = GetItemEntity();
    HasAmmo = item && item->GetUsableStock().GetItemCount(NameString("Ammo")) > 0;
    bool hasMelee = false;
    bool anyGun = false;
    // Just the count is kept; the two flags are there because the call takes them.
    UsableWeaponCount = CountUsableWeapons(hasMelee, anyGun);
    HideTargetMarkers();
    // The flag stops a second join from registering the same listener twice, which would make each
    // inventory change be handled twice.
    if (item && !InventoryListenerAdded)
    {
        item->EquipmentContainer.AddChangeListener<OstrakDwellerControllerComponent,
                                                   &OstrakDwellerControllerComponent::OnInventoryChanged>(this);
        InventoryListenerAdded = true;
    }
    UpdateWeaponAvailability();
    // Passes false outright instead of looking at the "Guest" tag, which a joining dweller still
    // carries at this point.
    PauseOrRestartTrees(false);
    CycleWeapon(1);
    // Sent last, so that whoever hears it finds the dweller listed, tagged and with its trees
    // restarted.
    GetMyHost()->SendEvent(OSTRAK_EVENT_ONJOINSHELTER, nullptr, true);
}

// Called by the equipment container after a change. Weapon availability is worked out before the
// HUD is given the dweller again, so the HUD is not refreshed from the old state.
void OstrakDwellerControllerComponent::OnInventoryChanged(int equipmentChanged)
{
    (void)equipmentChanged;
    UpdateWeaponAvailability();
    RefreshHudSelection();
}

void OstrakDwellerControllerComponent::RefreshHudSelection()
{
    if (OstrakHudScreen* hud = Hud())
        if (OstrakGameEntity* dweller = GetDweller())
            hud->SetSelectedEntity(dweller);
}

// ---------------------------------------------------------------------------
// Events

void OstrakDwellerControllerComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                                   void* result)
{
    // May be null, so the cases that use it test it first. What `data` points to depends on the
    // event, and the casts hold just if the sender passes that type. Answers are written back
    // through `data`, not `result`. A case that returns without calling the base keeps the event
    // from the base class.
    OstrakGameEntity* dweller = GetDweller();
    switch (eventId)
    {
    case OSTRAK_EVENT_UPDATE:
        Update();
        return;
    case OSTRAK_EVENT_DIE:
    {
        // The focus moves on to the next dweller before the death is written to the diary.
        gOstrakGameDelegate.GetFocusData()->SelectNext(1);
        NameString cause = data ? static_cast<OstrakDieRequest*>(data)->Cause : NameString();
        // A request without a cause is treated like no request at all: the diary gets
        // "KilledOnScavenge".
        if (cause.IsEmpty())
            cause = NameString("KilledOnScavenge");
        gOstrakDiary.LogDwellerDied(dweller, cause, 4);
        return;
    }
    case OSTRAK_EVENT_FINISHITEMACTION:
        // Looks at the stored action's tag, so CurrentAction may be cleared just after this test.
        if (QVOstrakItemAction* action = CurrentAction.Get())
            if (action->HasTag("CoverBoth"))
                InCoverBothSides = false;
        CurrentAction = nullptr;
        return;
    case OSTRAK_EVENT_BEGINITEMACTION:
    {
        // The event carries a weak reference to the action.
        QVOstrakItemAction* action = data ? static_cast<SafePointer<QVOstrakItemAction>*>(data)->Get() : nullptr;
        CurrentAction = action;
        if (action && action->HasTag("CoverBoth"))
            InCoverBothSides = true;
        return;
    }
    case OSTRAK_EVENT_USEITEM:
        if (data)
            UseItem(*static_cast<OstrakItemUseRequest*>(data));
        return;
    case OSTRAK_EVENT_REDUCEHP:
        if (data && static_cast<OstrakHitRecord*>(data)->HitType == 1)
            RunRequested = true;
        return;
    case OSTRAK_EVENT_DWELLERSTARTSMOVE:
        // A move that starts during a shooting series drops the forced target; outside a series
        // the target is kept. The record itself stays on the blackboard, with a null target.
        if (InShootingSeries && dweller)
            if (AIForcedTarget* forced = dweller->GetBlackboard().GetForcedTarget(NameString("ForcedTarget")))
                forced->Target = nullptr;
        return;
    case OSTRAK_EVENT_GETCONCLICTRESOLUTIONPRIORITY:
        // The stamp is the input frame at which the dweller last got the focus, so a later focus
        // gives a higher number: a dweller focused at frame 900 answers 900, one focused at frame
        // 500 answers 500.
        if (data)
            *static_cast<int32_t*>(data) = static_cast<int32_t>(FocusStamp);
        return;
    case OSTRAK_EVENT_SHOTOCCURED:
        RunRequested = true;
        if (data)
            RememberAttacker(*static_cast<Entity**>(data));
        return;
    case OSTRAK_EVENT_ONAFTERINIT:
        // The global modifiers are applied before the base handles the event, and just in an
        // initialised level outside a scavenge.
        if (gOstrakScene && gOstrakScene->IsLevelInitialised() && !gOstrakGameDelegate.IsScavenge() && dweller)
            gOstrakGlobalState.ApplyGlobalItemModifiers(dweller, false);
        OstrakParamComponent::HandleEvent(host, eventId, data, result);
        return;
    case OSTRAK_EVENT_FOCUS:
        if (data)
            OnFocus(*static_cast<uint8_t*>(data) != 0);
        return;
    case OSTRAK_EVENT_TARGETINSIGHTRANGE:
        if (data)
            AddTarget(*static_cast<Entity**>(data));
        return;
    case OSTRAK_EVENT_TARGETOUTOFSIGHTRANGE:
        if (data)
            RemoveTarget(*static_cast<Entity**>(data));
        return;
    case OSTRAK_EVENT_DAYBEGIN:
        OnDayBegin();
        return;
    case OSTRAK_EVENT_ONENDDAYORNIGHT:
        if (dweller)
            dweller->RemoveTag(NameString("Running"));
        return;
    case OSTRAK_EVENT_BEGINSHOOTINGSERIES:
        InShootingSeries = true;
        DisableTargetMarkers();
        return;
    case OSTRAK_EVENT_ENDSHOOTINGSERIES:
        InShootingSeries = false;
        EnableTargetMarkers();
        return;
    case OSTRAK_EVENT_TICKPARAMETERS:
        // The base handles the tick first, so ApplyComfort works on the parameter values it leaves
        // behind.
        OstrakParamComponent::HandleEvent(host, eventId, data, result);
        ApplyComfort();
        return;
    case OSTRAK_EVENT_ONDAYBEGINTICKPARAMETERS:
        ApplyRecovery();
        return;
    case OSTRAK_EVENT_ENTERCLOSECOMBATSTATE:
        // An event without data still enters the state, with a null opponent.
        EnterCloseCombatState(data ? *static_cast<Entity**>(data) : nullptr);
        return;
    case OSTRAK_EVENT_LEAVECLOSECOMBATSTATE:
        ShowTargetMarkers();
        RunRequested = true;
        return;
    case OSTRAK_EVENT_BEGINCLOSECOMBATSCHEDULE:
        HideTargetMarkers();
        return;
    case OSTRAK_EVENT_ENDCLOSECOMBATSCHEDULE:
        ShowTargetMarkers();
        return;
    case OSTRAK_EVENT_BEGINCOMBATCOOLDOWN:
        // Update watches this flag and enables the markers again once the cooldown is over.
        CombatCooldownPending = true;
        DisableTargetMarkers();
        return;
    // The end of the cooldown needs no work here: while CombatCooldownPending is set, Update asks
    // in each step whether the cooldown still runs.
    case OSTRAK_EVENT_ENDCOMBATCOOLDOWN:
    case OSTRAK_EVENT_NOTIFY_WOUNDS_CHANGE:
    case OSTRAK_EVENT_DWELLERSTOPSMOVE:
        return;
    case OSTRAK_EVENT_ISINCOMBATMODE:
        if (data)
            *static_cast<bool*>(data) = CombatMode;
        return;
    case OSTRAK_EVENT_SETCOMBATMODE:
        if (data)
            SetCombatMode(static_cast<OstrakCombatModeRequest*>(data)->Mode);
        return;
    case OSTRAK_EVENT_REQUEST_SLEEP:
    {
        // The sleeping place itself is chosen by the sleep request.
        int32_t index = -1;
        if (OstrakSleepRequest* request = static_cast<OstrakSleepRequest*>(data))
        {
            // The sender reads the answer from its own request. It is true for a dweller whose
            // night job is the bed, but not for a kid. Without a request the index stays -1 and
            // the sleep is still requested.
            request->Answer = DwellerState == STATE_SLEEP_IN_BED && !(dweller && dweller->HasTag("Kid"));
            index = request->Taken;
        }
        RequestedSleepIndex = index;
        ++SleepRequests;
        RequestSleep(index);
        return;
    }
    case OSTRAK_EVENT_RESET_DWELLER_STATE:
        DwellerState = STATE_NONE;
        return;
    case OSTRAK_EVENT_SETCROUCHMODE:
        // Outside a scavenge the request is ignored, and the dweller keeps its current posture.
        if (data && gOstrakGameDelegate.IsScavenge())
        {
            if (*static_cast<bool*>(data))
                EnterCrouchMode();
            else
                LeaveCrouchMode();
        }
        return;
    case OSTRAK_EVENT_ISINCROUCHMODE:
        if (data)
            *static_cast<bool*>(data) = CrouchMode;
        return;
    case OSTRAK_EVENT_GET_GUARD_MULTIPLIER:
        if (data)
            *static_cast<float*>(data) = ControllerConfig ? ControllerConfig->GuardMult : 1.0f;
        return;
    case OSTRAK_EVENT_JOINSHELTER:
        // Starts the count: OnDayBegin leaves a negative value alone, so a dweller that has not
        // joined does not age here.
        DaysSinceJoin = 0;
        if (dweller)
            dweller->GetBlackboard().SetInt(NameString("DaysSinceJoin"), DaysSinceJoin);
        JoinSetup();
        // Removed after JoinSetup, so listeners of OSTRAK_EVENT_ONJOINSHELTER can still tell that
        // a guest has joined.
        if (dweller)
            dweller->RemoveTag(NameString("Guest"));
        return;
    case OSTRAK_EVENT_GET_DWELLER_STATE_INFO:
        if (data)
            *static_cast<int32_t*>(data) = DwellerState;
        return;
    case OSTRAK_EVENT_SET_DWELLER_STATE:
        if (data)
            DwellerState = *static_cast<int32_t*>(data);
        return;
    case OSTRAK_EVENT_TICK_ACTIVATED_ITEMS:
        if (OstrakItemEntity* item = GetItemEntity())
            item->ApplyActivatedItems(false, -1);
        return;
    case OSTRAK_EVENT_PROCESSPARAMTERCHANGES:
        ProcessParameterChanges();
        return;
    case OSTRAK_EVENT_ISATTACKINGFROMSHADOW:
        if (data)
        {
            // The sender must pass an array of two bools: the first tells of an attack from the
            // shadow, the second of cover on both sides. A single bool would be written past its
            // end.
            bool* answers = static_cast<bool*>(data);
            answers[0] = AttackingFromShadow;
            answers[1] = InCoverBothSides;
        }
        return;
    case OSTRAK_EVENT_ORDERDWELLERTOGO:
        if (data)
        {
            const OstrakGoToOrder& order = *static_cast<OstrakGoToOrder*>(data);
            OrderGoTo(order.Position, order.Run);
        }
        return;
    case OSTRAK_EVENT_GETDWELLERWEAPONS:
        if (data)
            GetWeapons(*static_cast<OstrakDwellerWeapons*>(data));
        return;
    case OSTRAK_EVENT_DWELLERTAKEWEAPON:
        if (data)
            TakeWeapon(*static_cast<NameString*>(data));
        return;
    case OSTRAK_EVENT_ONBEINGSHOT:
        OnBeingShot();
        return;
    case OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION:
        ++PlaceRequests;
        PlaceInRandomPosition();
        return;
    case OSTRAK_EVENT_SETCOMFORTSTATE:
        if (data)
            ComfortState = *static_cast<int32_t*>(data);
        return;
    case OSTRAK_EVENT_LEAVESHELTER:
        LeaveShelter();
        return;
    case OSTRAK_EVENT_HASATTACKEDFROMBACK:
        if (data)
            *static_cast<bool*>(data) = AttackedFromBack;
        return;
    case OSTRAK_EVENT_APPLYRECOVERY:
        if (data)
        {
            const OstrakApplyRecovery& given = *static_cast<OstrakApplyRecovery*>(data);
            OstrakApplyRecoveryInfo info;
            info.ParameterName = given.Name;
            info.Modifier = given.Amount;
            // Just queued here. ApplyRecovery adds the boosts at
            // OSTRAK_EVENT_ONDAYBEGINTICKPARAMETERS, and the list is saved until then.
            Recovery.Add(info);
        }
        return;
    case OSTRAK_EVENT_ONSTARTAI:
        if (dweller)
        {
            // The trees are set by the tag as it is now, so a guest does not start the trees of a
            // member.
            PauseOrRestartTrees(dweller->HasTag("Guest"));
            dweller->GetBlackboard().SetInt(NameString("DaysSinceJoin"), DaysSinceJoin);
            GetMyHost()->SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, true);
        }
        return;
    case OSTRAK_EVENT_ONSTOPAI:
        // The tags to drop come from the main parameters, so a new temporary tag needs an entry
        // there and no change here.
        if (dweller)
            for (const NameString& tag : gOstrakMainParams.DwellerTagsToRemove)
                dweller->RemoveTag(tag);
        return;
    case OSTRAK_EVENT_INJECTATTACK:
        if (data)
            InjectAttack(*static_cast<Entity**>(data));
        return;
    default:
        OstrakParamComponent::HandleEvent(host, eventId, data, result);
        return;
    }
}

// Puts a dweller under fire into combat mode. Asking first matters because the event arrives twice
// per shot: once the mode is on, the second pass sends no further request.
void OstrakDwellerControllerComponent::OnBeingShot()
{
    // Starts as false, so that a question nobody answers leads to the request for combat mode.
    bool inCombat = false;
    GetMyHost()->SendEvent(OSTRAK_EVENT_ISINCOMBATMODE, &inCombat, true);
    if (!inCombat)
    {
        OstrakCombatModeRequest request;
        request.Mode = true;
        GetMyHost()->SendEvent(OSTRAK_EVENT_SETCOMBATMODE, &request, true);
    }
}

void OstrakDwellerControllerComponent::OnFocus(bool focused)
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    dweller->ChangeHighlight(focused);
    if (OstrakHudScreen* hud = Hud())
        hud->ShowCharacterInfo(dweller, focused);
    if (focused)
    {
        // Kept after the focus is lost, as it ranks the dwellers by their last focus. Without an
        // input object the stamp is 0.
        FocusStamp = gGame.Input ? gGame.Input->GetInputFrameCounter() : 0;
        if (Entity* selection = SelectionEffect.Get())
            selection->Show(false);
        if (WeaponIndex >= 0 && WeaponIndex < gOstrakMainParams.DwellerWeapons.Size())
            gOstrakItemConfig.GetEntryByName(gOstrakMainParams.DwellerWeapons[WeaponIndex]);
        // Remembered so that OnRemoveFromHost knows whether a focus has to be given back.
        Focused = true;
        RefreshHudSelection();
    }
    else
    {
        if (Entity* selection = SelectionEffect.Get())
            selection->Hide(false);
        Focused = false;
    }
}

// Counts the day, forgets yesterday's attackers and gets a kid out of bed.
void OstrakDwellerControllerComponent::OnDayBegin()
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    // The entity's own day begin sends this event, and the entity keeps its
    // per-day parameter record itself (after the day begin).
    if (DaysSinceJoin >= 0)
        ++DaysSinceJoin;
    dweller->GetBlackboard().SetInt(NameString("DaysSinceJoin"), DaysSinceJoin);
    RecentAttackers.Reset();
    if (dweller->HasTag("Kid") && DwellerState == STATE_SLEEP_IN_BED)
    {
        // The night job is cleared first, then the current action is stopped, and the kid is moved
        // after that, so it is not placed elsewhere while still busy with the bed.
        DwellerState = STATE_NONE;
        GetMyHost()->SendEvent(OSTRAK_EVENT_STOPCURRENTACTION, nullptr, true);
        GetMyHost()->SendEvent(OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION, nullptr, true);
    }
}

void OstrakDwellerControllerComponent::ApplyRecovery()
{
    OstrakItemEntity* item = GetItemEntity();
    // Returns before the list is emptied, so boosts that found no item entity stay queued for the
    // next time.
    if (!item)
        return;
    // Each entry reads the value left by the one before, so boosts of the same parameter add up:
    // from 50, entries of 5 and 10 ask for 55 and then 65.
    for (const OstrakApplyRecoveryInfo& entry : Recovery)
        item->SetParameterValue(entry.ParameterName, KEEP_LEVEL,
                                item->GetParameterValue(entry.ParameterName) + entry.Modifier);
    // Dependencies are solved once after the whole list, and not at all when nothing was changed.
    if (Recovery.Size() > 0)
        item->SolveParameterDependency(false);
    // Emptied so that a boost counts for one day begin and not for each later one.
    Recovery.Reset();
}

// Turns the shelter's comfort, the last sleeping place and the stimulants into one number, looks
// up its entry in the comfort table and lowers "Depressed" by what the entry allows.
void OstrakDwellerControllerComponent::ApplyComfort()
{
    OstrakItemEntity* item = GetItemEntity();
    if (!item)
        return;
    const int32_t shelter = gOstrakScene ? static_cast<int32_t>(gOstrakScene->GetShelterComfort()) : 0;
    // Stays 0 for a ComfortState other than 0 and 1, whatever the shelter offers. The table is
    // still asked with that 0.
    int32_t comfort = 0;
    if (ComfortState == 1)
        comfort = shelter + gOstrakComfortConfig.ComfortAddAfterSleepInBed;
    else if (ComfortState == 0)
        comfort = shelter;
    OstrakStimulantsInfo info;
    GetMyHost()->SendEvent(OSTRAK_EVENT_GET_STIMULANTS_INFO, &info, true);
    // At Morale level 4 a missing coffee or cigarette makes no difference.
    if (item->GetParameterLevelByNameString(NameString("Morale")) != 4)
    {
        // Both multipliers can apply, one after the other, and each result is cut to a whole
        // number: 15 with two multipliers of 0.5 becomes 7 and then 3.
        if (!info.HadCoffee)
            comfort = static_cast<int32_t>(gOstrakStimulantsConfig.ComfortMultiplierDidntDrinkCoffee * comfort);
        if (!info.HadCigarette)
            comfort = static_cast<int32_t>(gOstrakStimulantsConfig.ComfortMultiplierDidntSmoke * comfort);
    }
    // Stored before the table lookup, so it holds the current comfort even when no entry fits.
    LastComfort = comfort;
    const OstrakComfortEntry* entry = gOstrakComfortConfig.GetEntryForComfort(comfort);
    if (!entry)
        return;
    const NameString depressed("Depressed");
    const float value = item->GetParameterValue(depressed);
    const float floor = static_cast<float>(entry->DepressionThreshold);
    // The threshold is a lower limit for the relief. With threshold 20 and loss 15, a value of 50
    // drops to 35, one of 30 stops at 20 instead of 15, and one of 18 is left alone rather than
    // raised to 20.
    if (value > floor)
    {
        const float lowered = value - static_cast<float>(entry->DepressionLoss);
        item->SetParameterValue(depressed, KEEP_LEVEL, lowered > floor ? lowered : floor);
        item->SolveParameterDependency(false);
    }
}

// Compares the level of each parameter with the one at the day's begin, prints both to the console
// and writes a diary entry for wounds, sickness or hunger that got worse.
void OstrakDwellerControllerComponent::ProcessParameterChanges()
{
    OstrakItemEntity* item = GetItemEntity();
    if (!item)
        return;
    OstrakPersonalInfo personal;
    GetMyHost()->SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &personal, true);
    GameConsole::PrintWarning(0, "[Params] Parameters of %s:", item->GetName().GetTextSafe());
    for (int i = 0; i < item->Parameters.Size(); ++i)
    {
        const NameString name = item->Parameters[i].Name;
        const int32_t level = item->Parameters[i].Level;
        // Set to 0 beforehand, so a lookup that writes nothing leaves 0 as the level to compare
        // with.
        int32_t previous = 0;
        item->GetParameterValueOnDayBegin(name, &previous);
        GameConsole::PrintWarning(0, "\t Param %s Lvl = [%d] PrevLvl = [%d]", name.GetTextSafe(), level,
                            previous);
        // Just a rise is worth an entry: from level 1 to 2 the diary gets 2, while an equal or
        // lower level is passed over.
        if (level <= previous)
            continue;
        const uint32_t unsignedLevel = static_cast<uint32_t>(level);
        if (name == NameString("Wounded"))
            gOstrakDiary.LogDwellerWounded(item, unsignedLevel);
        else if (name == NameString("Sick"))
            gOstrakDiary.LogDwellerSickness(item, unsignedLevel);
        else if (name == NameString("Hungry"))
            gOstrakDiary.LogDwellerHungry(item, unsignedLevel);
    }
}

// Takes the dweller out of the shelter's list and replaces its behaviour trees with a single one
// that walks it through leaving.
void OstrakDwellerControllerComponent::LeaveShelter()
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    if (gOstrakScene)
        gOstrakScene->RemoveDweller(dweller);
    dweller->RemoveTag(NameString("Dweller"));
    // The old trees are cleared before the list drops its references, as they could not be reached
    // through it afterwards.
    for (const SafePointer<BehaviourTreeEntity>& pointer : dweller->GetBehaviourTrees())
        if (BehaviourTreeEntity* tree = pointer.Get())
            tree->ClearTree();
    dweller->BehaviourTrees.Reset();
    // This child supplies the template for the new tree. Without it the dweller is left with an
    // empty tree list.
    Entity* treeChild = dweller->GetChildByName("~BTree");
    if (!treeChild)
        return;
    Entity* created = gEntityManager.CreateEntityInGame(treeChild->GetTemplate(), dweller, Matrix::ONE, 0);
    BehaviourTreeEntity* tree = dynamic_cast<BehaviourTreeEntity*>(created);
    // An entity of another type is destroyed at once, since nothing would refer to it and it would
    // stay in the game unused.
    if (!tree)
    {
        if (created)
            gEntityManager.DestroyEntity(created);
        return;
    }
    tree->SetTree("LeaveShelter");
    // Added to the list so that later calls that pause, restart or clear the dweller's trees reach
    // this one too.
    dweller->BehaviourTrees.Add(SafePointer<BehaviourTreeEntity>(tree));
}

// ---------------------------------------------------------------------------
// Per-step update

void OstrakDwellerControllerComponent::Update()
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    AIBlackboard& board = dweller->GetBlackboard();
    // Weapon switching: the carried item is not ready yet.
    const AICarriedItem* carried = board.GetCarriedItem(NameString("CarriedItem"));
    if (carried && carried->ItemConfig)
    {
        // CooldownEnd is a point in gameplay time, not a duration. The switch is over at the very
        // tick it names, as the test is a strict less-than.
        const bool switching = OstrakGameEntity::GameplayNow().Ticks < carried->CooldownEnd;
        // The markers are touched when the state changes, not in each step; otherwise this would
        // keep overruling the other code that enables and disables them.
        if (switching != WeaponSwitching)
        {
            WeaponSwitching = switching;
            if (switching)
                DisableTargetMarkers();
            else
                EnableTargetMarkers();
        }
    }
    else if (WeaponSwitching)
    {
        WeaponSwitching = false;
        EnableTargetMarkers();
    }
    if (CombatCooldownPending)
    {
        // Starts as false: if no component answers, the cooldown counts as over and the markers do
        // not stay disabled for good.
        bool cooling = false;
        GetMyHost()->SendEvent(OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN, &cooling, true);
        if (!cooling)
        {
            EnableTargetMarkers();
            CombatCooldownPending = false;
        }
    }
    // The step just run: its own length, which the frame's last step may
    // shorten.
    const float dt = gGame.GameTimer.GetElapsedGameTime();
    UpdateTargets(dt);
    // A walk that is still pending is not carried on while a gamepad is in use.
    if (gConfigHelper.GetInputMode() != INPUTMODE_GAMEPAD)
        UpdatePendingWalk();
    UpdateTimers(dt);
    UpdateDangerMusic();
    AgeAttackers(dt);
    // Runs after the targets and the attackers are brought up to date, so that it can work with
    // this step's state.
    UpdateTargetPriorities();
    // Removed at the end of the step, so the calls above can still see the tag once after it was
    // set.
    dweller->RemoveTag(NameString("JustFocusedWithGamepad"));
}

// Runs two separate countdowns, for the attack from the shadow and for the "Running" tag. Each
// adds the step while its flag is set and resets flag and timer together, so the next use starts
// from 0.
void OstrakDwellerControllerComponent::UpdateTimers(float dt)
{
    if (AttackingFromShadow)
    {
        AttackFromShadowTimer += dt;
        // Reaching the limit exactly is enough: with a duration of 1 and steps of 0.25 the fourth
        // step ends the attack. Any excess is dropped.
        if (AttackFromShadowTimer >= gOstrakMainParams.CloseCombatAttackFromShadowDuration)
        {
            AttackingFromShadow = false;
            AttackFromShadowTimer = 0.0f;
        }
    }
    if (RunningTag)
    {
        RunningTagTimer += dt;
        if (RunningTagTimer >= gOstrakMainParams.DwellerRunningTagDuration)
        {
            // The timer and the flag are reset even without a dweller, so the countdown cannot
            // hang.
            if (OstrakGameEntity* dweller = GetDweller())
                dweller->RemoveTag(NameString("Running"));
            RunningTagTimer = 0.0f;
            RunningTag = false;
        }
    }
}

// Keeps the "danger" music tag set while an enemy is in sight. DangerMusic records whether this
// component has added the tag, so each add is matched by one removal.
void OstrakDwellerControllerComponent::UpdateDangerMusic()
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    bool danger = false;
    const NameString bad("Bad");
    // A missing list of sight targets counts as no danger, so it also ends the music.
    if (const DynArray<AISightTarget>* seen = dweller->GetBlackboard().GetSightTargets(NameString("SightTargets")))
        for (const AISightTarget& target : *seen)
        {
            // A target that is gone or is not a game entity gives null here and is skipped.
            auto* enemy = dynamic_cast<OstrakGameEntity*>(target.Target.Get());
            if (enemy && HasAttitude(enemy, bad))
            {
                danger = true;
                // One hostile character is enough; the rest of the list would not change the
                // result.
                break;
            }
        }
    // Acts on a change alone: the tag is added in the first step with an enemy in sight and
    // removed in the first step without one.
    if (danger && !DangerMusic)
    {
        gOstrakMusicDirector.AddTag(NameString("danger"));
        DangerMusic = true;
    }
    else if (!danger && DangerMusic)
    {
        gOstrakMusicDirector.RemoveTag(NameString("danger"));
        DangerMusic = false;
    }
}
