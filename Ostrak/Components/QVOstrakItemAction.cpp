/*
 * Drives one action of an item from its begin to its finish, asking a Lua object at each stage and
 * telling the user and the owner by events. Begin checks the script and the owner's components,
 * then runs the script's OnBegin; from there Complete or Interrupt ends the run and clears
 * IsRunning. UpdateAvailability turns flags, game mode and the script's answer into
 * AvailabilityState, and RefreshButton draws that state on the elements BindButton has looked up.
 * Scripts and event listeners may destroy the action at many of these calls, so methods that go on
 * afterwards hold a safe pointer to themselves and test it before touching a member.
 */
#include "Ostrak/Components/QVOstrakItemAction.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

extern "C" {
#include <lua.h>
}

#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Components/OstrakCraftingComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"

// Never loaded from data: scripts add actions to items.
RTTI_IMPLEMENT_BUILDER(QVOstrakItemAction, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "An action an item offers, run by a Lua class",
                       (manager->CreateFunction = &RTTIRegistration::Create<QVOstrakItemAction>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<QVOstrakItemAction>))
RTTIPropertyManager* QVOstrakItemAction::GetPropertyManager() const { return BuildPropertyManager(); }

void QVOstrakItemAction::RegisterProperties(RTTIPropertyManager*) {}

namespace
{
// Action flags of the button's looks: the system clock, and repeating.
constexpr uint32_t kSystemTime = 32;
// 40 is 32 + 8, so a repeating look keeps the system clock bit too.
constexpr uint32_t kSystemTimeRepeat = 40;

// Handed out in construction order from 0, whatever item the action belongs to.
uint32_t gNextActionId = 0;

// Gives null both for no entity and for one whose type is not a game entity, so callers can pass
// User.Get() directly and need a single test for a user that is gone or of another kind.
OstrakGameEntity* AsGameEntity(Entity* entity)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY)
               ? static_cast<OstrakGameEntity*>(entity)
               : nullptr;
}

// Takes null, because a button's recipe may lack some of the parts BindButton searches for.
void SetVisible(UIElement* element, bool visible)
{
    if (element)
        element->SetVisible(visible);
}

// The downcast has no check: it holds because both registrations in this file pass a
// QVOstrakItemAction as the listener object. Register this callback with no other type.
void OnContainerChange(SafePointerRoot* object, int equipmentChanged)
{
    static_cast<QVOstrakItemAction*>(object)->OnInventoryChange(equipmentChanged);
}

// The owner's item definition, by its template's full name.
const OstrakItemElementConfig* ItemDefinitionOf(const OstrakItemEntity* owner)
{
    const char* path = owner && owner->GetTemplate() ? owner->GetTemplateFullName(false) : nullptr;
    return path ? gOstrakItemConfig.GetShelterItemConfigWithName(path) : nullptr;
}

// Left squared, since the caller just compares distances and the root would not change their
// order.
float Distance3Squared(const Vector& a, const Vector& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}
}  // namespace

QVOstrakItemAction::QVOstrakItemAction(OstrakItemEntity* owner, const char* luaClassName, const Vector& localPosition)
    : LuaClassName(luaClassName ? luaClassName : ""),
      Owner(owner),
      DefaultLocalPosition(localPosition),
      ActionId(gNextActionId++)
{
}

QVOstrakItemAction::~QVOstrakItemAction()
{
    // The objects delete themselves only when their animation ends.
    DynArray<OstrakItemActionAnimationCallbackObject*> objects = AnimationCallbacks;
    // The member list is emptied before the deletes, so nothing reached from one of them can find
    // a freed object in it.
    AnimationCallbacks.Reset();
    for (OstrakItemActionAnimationCallbackObject* object : objects)
        delete object;
    // With Lua closed there is no script object left to release. In a destructor a call reaches
    // this class's version of a method, and the qualified name says so openly.
    if (gLua.IsOpen())
        gLua.ReleaseObject(this, QVOstrakItemAction::GetLuaClassName());
}

// One delete covers both halves, as the destructor releases the Lua object. The action has to come
// from new, and no member may be touched after this call.
void QVOstrakItemAction::DeleteEntityAndLuaObject() { delete this; }

void QVOstrakItemAction::Notify(float value)
{
    if (!gLua.IsOpen())
        return;
    // CallLua tests for an open Lua as well, but an argument has to be pushed before that, hence
    // the earlier test here and in the other methods that push.
    gLua.PushFloat(value);
    CallLua("Notify", 1);
}

void QVOstrakItemAction::CallLua(const char* method, int argCount)
{
    if (!gLua.IsOpen())
        return;
    // The last argument asks for no results. The argCount values must already lie on the Lua stack
    // in the script's parameter order. The script may destroy the action during the call, so a
    // caller that continues needs its own safe pointer.
    gLua.CallEntityMethod(this, method, argCount, 0);
}

void QVOstrakItemAction::CallLuaWithEntity(const char* method, Entity* user)
{
    if (!gLua.IsOpen())
        return;
    gLua.PushEntity(user);
    CallLua(method, 1);
}

void QVOstrakItemAction::OnInit()
{
    CallLua("OnInit", 0);
    // Cleared after the script call, so the action counts as not running once initialised,
    // whatever OnInit did to the flag.
    IsRunning = false;
}

void QVOstrakItemAction::OnUpdate()
{
    // Counts every update, including those where the action is paused or idle and the script is
    // not called.
    ++UpdateCount;
    // Called for its side effect: it drops reservations whose character no longer exists.
    GetReservedUserCount();
    if (IsRunning && !IsPaused)
        CallLua("OnUpdate", 0);
}

void QVOstrakItemAction::OnBeforeActionBegin(Entity* user, Entity* other)
{
    if (!gLua.IsOpen())
        return;
    gLua.PushEntity(user);
    gLua.PushEntity(other);
    CallLua("OnBeforeActionBegin", 2);
}

float QVOstrakItemAction::GetAnimRotation(Entity* user, bool* answered)
{
    // Tells a script that answered 0 from one that gave no number; the returned rotation is 0 in
    // both cases.
    if (answered)
        *answered = false;
    if (!gLua.IsOpen())
        return 0.0f;
    lua_State* L = gLua.GetState();
    const int top = lua_gettop(L);
    gLua.PushEntity(user);
    float rotation = 0.0f;
    // lua_isnumber also accepts a string that converts to a number, so "90" is taken as 90.
    if (gLua.CallEntityMethod(this, "GetAnimRotation", 1, 1) && lua_isnumber(L, -1))
    {
        rotation = static_cast<float>(lua_tonumber(L, -1));
        if (answered)
            *answered = true;
    }
    // Restoring the old top removes whatever the call left, whether it succeeded or not, so the
    // stack does not grow from call to call.
    lua_settop(L, top);
    return rotation;
}

void QVOstrakItemAction::OnSkipTime(float seconds, uint32_t hours, bool flag)
{
    // A paused action is still told about skipped time, unlike in OnUpdate, which leaves it out.
    if (!IsRunning || !gLua.IsOpen())
        return;
    gLua.PushFloat(seconds);
    gLua.PushUnsigned(hours);
    gLua.PushBool(flag);
    CallLua("OnSkipTime", 3);
}

void QVOstrakItemAction::OnInventoryChange(int equipmentChanged)
{
    (void)equipmentChanged;
    CallLua("OnInventoryChange", 0);
}

// ---------------------------------------------------------------------------
// Begin, completion and interruption

bool QVOstrakItemAction::SendFinish(uint32_t result)
{
    // The user hears of the finish before the owner does. A false return means the action was
    // destroyed by a listener, and the caller must then return without touching any member.
    OstrakItemActionFinishRecord record;
    record.ClassName = NameString(GetLuaClassName());
    record.Result = result;
    record.Action = SafePointer<QVOstrakItemAction>(this);
    // A listener may destroy the action.
    SafePointer<QVOstrakItemAction> self(this);
    if (OstrakGameEntity* user = AsGameEntity(User.Get()))
        user->Host.SendEvent(OSTRAK_EVENT_FINISHITEMACTION, &record, true);
    if (!self.Get())
        return false;
    if (OstrakItemEntity* owner = Owner.Get())
        owner->Host.SendEvent(OSTRAK_EVENT_FINISHITEMACTION, &record, true);
    return self.Get() != nullptr;
}

void QVOstrakItemAction::Interrupt()
{
    if (!IsRunning)
        return;
    // IsRunning stays true through the script call and the finish event and is cleared only after
    // both, so listeners still see the action as running.
    SafePointer<QVOstrakItemAction> self(this);
    CallLua("OnInterrupt", 0);
    if (!self.Get())
        return;
    // Set before the event, so that listeners reading the action already find the new result.
    CompletionResult = OSTRAK_ACTIONCOMPLETE_INTERRUPT;
    if (!SendFinish(OSTRAK_ACTIONCOMPLETE_INTERRUPT))
        return;
    IsPaused = false;
    IsRunning = false;
    if (OstrakItemEntity* owner = Owner.Get())
        owner->RefreshContextMenu(false, false);
    // Rebuilding the context menu may have destroyed the action, so it is tested once more before
    // this last write.
    if (self.Get())
        SpecialAnimation = NameString();
}

void QVOstrakItemAction::Begin(Entity* user)
{
    SafePointer<QVOstrakItemAction> self(this);
    // The order matters: IsEnabled runs a script, and self is tested after it, before any member
    // is read.
    if (!IsEnabled(user) || !self.Get())
        return;
    OstrakItemActionCanUseRecord canUse;
    if (OstrakItemEntity* owner = Owner.Get())
        owner->Host.SendEvent(OSTRAK_EVENT_CAN_USE_ITEM, &canUse, true);
    if (!self.Get())
        return;
    // Stored before the refusal test, because Complete finds the character that speaks and the one
    // to stop through User.
    User = SafePointer<Entity>(user);
    if (!canUse.Allowed)
    {
        // The script gets OnComplete here without having had OnBegin. The index -1 lets Complete
        // ask the owner's components which speech fits.
        Complete(OSTRAK_ACTIONCOMPLETE_REFUSED, -1);
        return;
    }
    // Set before OnBegin, so the script can already end the action from there: Interrupt does
    // nothing while IsRunning is false.
    IsPaused = false;
    IsRunning = true;
    // Held as a safe pointer, since the script and the events below may remove the character as
    // well as the action.
    SafePointer<OstrakGameEntity> character(AsGameEntity(user));
    if (OstrakGameEntity* c = character.Get())
        c->SetItemTreeToRun(NameString(), NameString(), nullptr);
    CallLuaWithEntity("OnBegin", user);
    if (!self.Get())
        return;
    if (OstrakItemEntity* owner = Owner.Get())
        owner->RefreshContextMenu(false, false);
    if (!self.Get())
        return;
    if (OstrakGameEntity* c = character.Get())
    {
        // The payload is the address of a safe pointer, not of the action, so a listener can
        // notice when an earlier one has destroyed it.
        SafePointer<QVOstrakItemAction> weak(this);
        c->Host.SendEvent(OSTRAK_EVENT_BEGINITEMACTION, &weak, true);
        // The event may have removed either side, so both are tested again. The focus is cleared
        // only if this very character is selected; another selection stays.
        if (self.Get() && UnFocusDwellerOnAction && character.Get())
        {
            OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
            if (focus->GetSelected() == character.Get())
                focus->Clear();
        }
    }
}

void QVOstrakItemAction::Complete(uint32_t result, int32_t speechIndex)
{
    SafePointer<QVOstrakItemAction> self(this);
    if (gLua.IsOpen())
    {
        // The script hears the result first, while IsRunning, Progress and CompletionResult still
        // hold their values from the run.
        gLua.PushUnsigned(result);
        CallLua("OnComplete", 1);
        if (!self.Get())
            return;
    }
    CompletionResult = result;
    // Begin refuses before sending its begin event, so a refusal sends no finish event either. The
    // result is stored in both cases.
    if (result != OSTRAK_ACTIONCOMPLETE_REFUSED && !SendFinish(result))
        return;
    IsPaused = false;
    IsRunning = false;
    // Complete resets the progress; Interrupt leaves it at its last value.
    Progress = 0.0f;
    // Any result but success blinks and sounds, an interruption passed in here included, while the
    // speech further down is kept to failure and refusal.
    if (result != OSTRAK_ACTIONCOMPLETE_SUCCESS)
        if (UIElement* button = Button.Get())
        {
            // The button blinks twice.
            for (const char* preset : {"CLOSED WARNING", "ENABLED", "CLOSED WARNING", "ENABLED"})
                button->ApplyRecipePreset(preset, true, kSystemTime, 0, false, false, 0.1f);
            gSoundEntriesContainer.PlaySoundEntry(
                SoundOnFailure.IsEmpty() ? "UI_DwellerActionFailure" : SoundOnFailure.GetText(), nullptr, 0,
                nullptr, 0, nullptr, 0.0f, 1.0f);
        }
    int32_t chosen = speechIndex;
    if (speechIndex < 0)
    {
        // The owner's components say which speech fits the failure.
        OstrakItemActionCanUseRecord canUse;
        if (OstrakItemEntity* owner = Owner.Get())
        {
            owner->Host.SendEvent(OSTRAK_EVENT_CAN_USE_ITEM, &canUse, true);
            if (!self.Get())
                return;
        }
        // Only the index is used; whether the components allow the action no longer matters at
        // this point. An index of 0 or more given by the caller skips the question.
        chosen = canUse.Index;
    }
    OstrakGameEntity* user = AsGameEntity(User.Get());
    // The index comes from outside, so it is checked against the list: with two speeches 0 and 1
    // are spoken, while 2 or -1 stays silent.
    if (user && chosen >= 0 && chosen < SpeechesOnFailure.Size() &&
        (result == OSTRAK_ACTIONCOMPLETE_FAILURE || result == OSTRAK_ACTIONCOMPLETE_REFUSED))
    {
        SpeechRequest speech;
        speech.Texts.Add(SpeechesOnFailure[chosen]);
        user->Host.SendEvent(OSTRAK_EVENT_SPEAK, &speech, true);
        if (!self.Get())
            return;
    }
    // With a following action tag the user gets no stop event. The user is looked up again because
    // the speech event may have removed it.
    if (FollowingActionTag.IsEmpty() && (user = AsGameEntity(User.Get())) != nullptr)
    {
        // A local copy, as the payload is handed over as a writable pointer; a listener that
        // changes it leaves LuaClassName alone.
        NameString name = LuaClassName;
        user->Host.SendEvent(OSTRAK_EVENT_STOPCURRENTACTION, &name, true);
    }
}

// ---------------------------------------------------------------------------
// Reservations and tags

void QVOstrakItemAction::AddReservation(Entity* character)
{
    ReservedUsers.Add(SafePointer<Entity>(character));
    // Compares neighbours, so reserving twice in a row leaves one entry: A, B plus another B stays
    // A, B.
    for (int i = ReservedUsers.Size() - 1; i > 0; --i)
        if (ReservedUsers[i].Get() == ReservedUsers[i - 1].Get())
            ReservedUsers.Remove(i);
}

void QVOstrakItemAction::RemoveReservation(Entity* character)
{
    // Runs backwards so that a removal does not shift entries still to be visited. It goes through
    // the whole list and takes out each entry of this character.
    for (int i = ReservedUsers.Size() - 1; i >= 0; --i)
        if (ReservedUsers[i].Get() == character)
            ReservedUsers.Remove(i);
}

// Not a plain getter: entries of destroyed characters are removed before the count is taken.
int QVOstrakItemAction::GetReservedUserCount()
{
    for (int i = ReservedUsers.Size() - 1; i >= 0; --i)
        if (!ReservedUsers[i].Get())
            ReservedUsers.Remove(i);
    return ReservedUsers.Size();
}

void QVOstrakItemAction::AddTagName(const NameString& tag)
{
    // Keeps the list free of duplicates, so adding a tag again changes nothing.
    if (!HasTagName(tag))
        Tags.Add(tag);
}

void QVOstrakItemAction::AddTag(const char* tag) { AddTagName(NameString(tag ? tag : "")); }

void QVOstrakItemAction::RemoveTag(const char* tag)
{
    // Compares by text, and null stands for the empty tag, as in AddTag and HasTag.
    for (int i = Tags.Size() - 1; i >= 0; --i)
        if (std::strcmp(Tags[i].GetTextSafe(), tag ? tag : "") == 0)
            Tags.Remove(i);
}

bool QVOstrakItemAction::HasTag(const char* tag) const
{
    for (const NameString& existing : Tags)
        if (std::strcmp(existing.GetTextSafe(), tag ? tag : "") == 0)
            return true;
    return false;
}

bool QVOstrakItemAction::HasTagName(const NameString& tag) const
{
    for (const NameString& existing : Tags)
        if (existing == tag)
            return true;
    return false;
}

void QVOstrakItemAction::ForceHideIcon()
{
    const OstrakItemEntity* owner = Owner.Get();
    // An item with ShelterSpecialDoor set keeps its icon. For the others the flag overrides every
    // other rule in UpdateAvailability.
    if (!owner || !owner->ShelterSpecialDoor)
        ForceHideIconFlag = true;
}

// ---------------------------------------------------------------------------
// Availability and the button in the owner's context menu

bool QVOstrakItemAction::IsEnabled(Entity* user)
{
    // Without Lua nobody can object, so the action counts as enabled. With Lua open, a failed call
    // counts as disabled.
    if (!gLua.IsOpen())
        return true;
    lua_State* L = gLua.GetState();
    const int top = lua_gettop(L);
    gLua.PushEntity(user);
    // Follows Lua's truth rule: only nil and false disable the action, and a returned 0 enables
    // it.
    const bool enabled = gLua.CallEntityMethod(this, "IsEnabled", 1, 1) && lua_toboolean(L, -1) != 0;
    lua_settop(L, top);
    return enabled;
}

void QVOstrakItemAction::UpdateAvailability(Entity* user, bool forceDisabled)
{
    const bool scavenge = gOstrakGameDelegate.IsScavenge();
    uint32_t state = AvailabilityState;
    // Forced disabling does not apply while scavenging; the user branch decides there. With
    // neither forcing nor a user, the previous state is kept.
    if (!scavenge && (ForceDisabled || forceDisabled))
        state = AVAILABILITY_HIDDEN;
    else if (user)
    {
        // Stays false if the user is no game entity or no listener answers, which means no weapon
        // is carried.
        bool armed = false;
        if (OstrakGameEntity* character = AsGameEntity(user))
            character->Host.SendEvent(OSTRAK_EVENT_ISINCOMBATMODE, &armed, true);
        SafePointer<QVOstrakItemAction> self(this);
        const bool enabled = IsEnabled(user);
        if (!self.Get())
            return;
        // Each condition can only take visibility away. An action the script disables stays
        // visible with VisibleWhenDisabled and is then drawn as disabled; without it, it is
        // hidden.
        bool visible = !NPCOnly && VisibleInContextMenu && (!IsRunning || VisibleWhenRunning) &&
                       (enabled || VisibleWhenDisabled) && !gOstrakGameDelegate.IsInCutsceneMode();
        if (gOstrakScene && gOstrakScene->IsSlowdownActive())
            visible = visible && VisibleDuringCombatSlowdown;
        visible = visible && (AvailableInHomeShelter || scavenge);
        const OstrakItemEntity* owner = Owner.Get();
        if (owner && owner->HasTag("ActionHiddenInSummer"))
            visible = visible && (gOstrakGlobalState.IsWinter || gOstrakWinterConfig.DebugWinter);
        // VisibleWithCarriedWeaponOnly alone is enough to show the action to an armed user, and it
        // hides the action from an unarmed one.
        if (armed)
            visible = visible && (VisibleWithCarriedWeapon || VisibleWithCarriedWeaponOnly);
        else
            visible = visible && !VisibleWithCarriedWeaponOnly;
        // The first match wins: hidden beats disabled, and disabled beats progress, so a disabled
        // action shows no progress even with ShowProgress set.
        state = !visible ? uint32_t(AVAILABILITY_HIDDEN)
                : !enabled ? uint32_t(AVAILABILITY_DISABLED)
                : ShowProgress ? uint32_t(AVAILABILITY_IN_PROGRESS)
                           : uint32_t(AVAILABILITY_AVAILABLE);
        if (state != AvailabilityState)
            NeedsRefresh = true;
    }
    if (ForceHideIconFlag)
        state = AVAILABILITY_HIDDEN;
    AvailabilityState = state;
}

void QVOstrakItemAction::BindButton(UIElement* button)
{
    Button = SafePointer<UIElement>(button);
    // All parts are dropped first, so none of the previous button's elements is kept when the new
    // one lacks that part. A null button simply unbinds.
    ProgressElement.Reset();
    CountElement.Reset();
    SubIconElement.Reset();
    SubIconCountElement.Reset();
    PickCraftElement.Reset();
    BackgroundElement.Reset();
    if (button)
    {
        ProgressElement = SafePointer<UIElement>(button->FindElementByName("PROGRESS"));
        // The background is searched from the parent, as it lies beside the button and not below
        // it.
        if (UIElement* parent = button->GetParent())
            BackgroundElement = SafePointer<UIElement>(parent->FindElementByName("BG"));
        UIElement* count = button->FindElementByName("COUNT");
        // The type is tested here because WriteCountText later casts CountElement to UITextBase
        // without asking again; the sub icon parts below follow the same rule.
        if (count && count->IsUITextBase())
        {
            CountElement = SafePointer<UIElement>(count);
            count->SetVisible(false);
        }
        UIElement* subIcon = button->FindElementByName("SubIcon");
        if (subIcon && subIcon->IsUIPicture())
        {
            SubIconElement = SafePointer<UIElement>(subIcon);
            subIcon->SetVisible(false);
        }
        UIElement* subIconCount = button->FindElementByName("SubIconCount");
        if (subIconCount && subIconCount->IsUITextBase())
            SubIconCountElement = SafePointer<UIElement>(subIconCount);
        PickCraftElement = SafePointer<UIElement>(button->FindElementByName("PICK_CRAFT"));
    }
    // Draws the current state at once, even if it has not changed, since the new button has not
    // shown it yet.
    RefreshButton();
}

void QVOstrakItemAction::RefreshButton()
{
    UIElement* button = Button.Get();
    if (!button || AvailabilityState > 4)
    {
        // Nothing to draw: the state is taken as shown, so that an action
        // without a button (hidden, or refused by a script class that is
        // missing) does not rebuild its owner's menu at every refresh. A
        // button bound later is drawn as it is bound.
        NeedsRefresh = false;
        return;
    }
    const OstrakItemEntity* owner = Owner.Get();
    const bool ownerIsDweller = owner && owner->IsInGroups(OSTRAK_GROUP_DWELLER);
    switch (AvailabilityState)
    {
    case AVAILABILITY_IN_PROGRESS:
        WriteCountText();
        SetVisible(PickCraftElement.Get(), false);
        // May be false in this state: HideProgressAnimation clears it and redraws at once, while
        // the state itself changes only in UpdateAvailability.
        if (ShowProgress)
        {
            // An undetermined progress leaves the button enabled and skips the USE looks;
            // ShowProgressPart gives it the rotating look instead.
            if (!ProgressUndetermined)
            {
                button->SetEnable(false);
                button->RemoveAllActions();
                button->ApplyRecipePreset("USE", true, kSystemTimeRepeat, 0, false, false, 0.3f);
                button->ApplyRecipePreset("USEBLINK", true, kSystemTimeRepeat, 0, false, false, 0.3f);
            }
            ShowProgressPart(true);
        }
        if (ownerIsDweller || (owner && owner->HasTag("DeadChildCare")))
            SetVisible(BackgroundElement.Get(), false);
        break;
    case AVAILABILITY_HIDDEN:
        button->SetVisible(false);
        break;
    case AVAILABILITY_DISABLED:
        button->ApplyRecipePreset("NOPROGRESS", true, 0, 0, false, false, 0.0f);
        WriteCountText();
        SetVisible(PickCraftElement.Get(), false);
        if (CountVisible)
            SetVisible(CountElement.Get(), true);
        button->SetEnable(false);
        break;
    default:  // 0 and 4: available
        button->SetEnable(true);
        button->RemoveAllActions();
        // An available button normally drops its progress look here; ProgressPersistent keeps it.
        ShowProgressPart(ProgressPersistent);
        WriteCountText();
        UpdateSubIcon();
        if (ShowPickupIconFlag)
            SetVisible(PickCraftElement.Get(), true);
        if (ownerIsDweller)
            SetVisible(BackgroundElement.Get(), true);
        break;
    }
    NeedsRefresh = false;
}

void QVOstrakItemAction::ShowProgressPart(bool show)
{
    UIElement* button = Button.Get();
    if (!button)
        return;
    if (!show)
    {
        button->ApplyRecipePreset("NOPROGRESS", true, kSystemTime, 0, false, false, 0.0f);
        return;
    }
    if (ProgressUndetermined)
    {
        button->ApplyRecipePreset("PROGRESS_ROTATION", true, kSystemTime, 0, false, false, 0.0f);
        if (UIElement* spinner = button->FindElementByName("PROGRESS_ROTATION"))
        {
            button->RemoveAllActions();
            spinner->RotateZ(kSystemTimeRepeat, 0, 3.0f, 360.0f);
            spinner->RotateZ(kSystemTimeRepeat, 0, 0.0f, 0.0f);
        }
        return;
    }
    button->ApplyRecipePreset("PROGRESS", true, kSystemTime, 0, false, false, 0.0f);
    // The progress travels in the alpha of a white colour, so 0.25 gives alpha 0.25.
    // UpdateProgress writes the same value without redrawing the button.
    if (UIElement* progress = ProgressElement.Get())
        progress->SetLinearColorRGBA(1.0f, 1.0f, 1.0f, Progress);
}

void QVOstrakItemAction::WriteCountText()
{
    // A cancelled craft gave one item back: the first count refresh of the
    // action that hands out crafted items shows it.
    if (OstrakCraftingComponent::CancelledCountPending && strcasecmp(GetLuaClassName(), "TakeCraftedItems") == 0)
    {
        // The flag is shared by all actions, so the first match uses it up, even when the count is
        // too low to change: 3 becomes 2, but 1 stays 1.
        OstrakCraftingComponent::CancelledCountPending = false;
        if (Count >= 2)
            --Count;
    }
    // With Count 2 and CountTotal 5 the text is "2/5"; without a total it is "2". CountText is
    // filled even when no count element is bound.
    if (HasCountTotal)
        std::snprintf(CountText, sizeof(CountText), "%u/%u", Count, CountTotal);
    else
        std::snprintf(CountText, sizeof(CountText), "%u", Count);
    if (UIElement* count = CountElement.Get())
    {
        static_cast<UITextBase*>(count)->SetText(CountText);
        count->SetVisible(CountVisible);
    }
}

void QVOstrakItemAction::UpdateSubIcon()
{
    UIElement* subIcon = SubIconElement.Get();
    UIElement* subIconCount = SubIconCountElement.Get();
    // The icon and its number belong together, so a button that lacks either part is left alone.
    if (!subIcon || !subIconCount)
        return;
    const OstrakItemEntity* owner = Owner.Get();
    const OstrakItemElementConfig* item = ItemDefinitionOf(owner);
    if (!ShowSubIconAsFuel || !item)
    {
        subIcon->SetVisible(false);
        return;
    }
    static_cast<UIPicture*>(subIcon)->SetTexture(item->FuelResourceIconTextureName.GetTextSafe());
    static_cast<UIPicture*>(subIcon)->SetTextureTile(static_cast<uint32_t>(item->FuelResourceIconIndex));
    subIcon->SetVisible(true);
    char text[256];
    std::snprintf(text, sizeof(text), "%d", item->FuelResourceCount);
    static_cast<UITextBase*>(subIconCount)->SetText(text);
}

Matrix QVOstrakItemAction::GetUserStopTransform(Entity* user, const char* pointName)
{
    const OstrakItemEntity* owner = Owner.Get();
    // Without an owner there is no place to stand at, and the identity matrix is returned.
    if (!owner)
        return Matrix::ONE;
    Matrix result = owner->GetGlobalLocationMatrix();
    DynArray<Entity*> stops;
    const bool named = pointName && *pointName;
    if (named)
        owner->CollectChildrenContainingName(pointName, stops);
    // The default stops are used when no point is named or the named one is not found. "Base" is
    // the exception: if no child has that name, the owner's own transform is used. The tag
    // IgnoreDwellerStop turns the defaults off altogether.
    if (!HasTag("IgnoreDwellerStop") &&
        (!named || (stops.Size() == 0 && std::strcmp(pointName, "Base") != 0)))
    {
        // With several of these tags set, the first one tested wins.
        const char* stopName = HasTag("UseOltanStop")    ? "~OltanStop"
                               : HasTag("UseOltanStop2") ? "~OltanStop2"
                               : HasTag("UseOltanStop3") ? "~OltanStop3"
                                                         : "~DwellerStop";
        owner->CollectChildrenContainingName(stopName, stops);
    }
    const Entity* nearest = nullptr;
    float best = 0.0f;
    // Without a user, distances are measured from the owner, so the stop nearest to the owner is
    // chosen.
    const Vector userPosition = user ? user->GetGlobalLocationMatrix().v[3] : result.v[3];
    for (const Entity* stop : stops)
    {
        const float distance = Distance3Squared(stop->GetGlobalLocationMatrix().v[3], userPosition);
        // The strict comparison keeps the earlier stop when two are equally near.
        if (!nearest || distance < best)
        {
            nearest = stop;
            best = distance;
        }
    }
    if (nearest)
        result = nearest->GetGlobalLocationMatrix();
    if (HasTag("IgnoreZ"))
        result.v[3].z = owner->GetGlobalLocationMatrix().v[3].z;
    // Both ranges must reach 0.1, otherwise the band is ignored and the user goes to the stop
    // itself.
    if (user && ActionMinRange >= 0.1f && ActionMaxRange >= 0.1f)
    {
        // Keep the user on its own side of the stop point, within the band.
        const float stopX = result.v[3].x;
        // With the stop at x 10 and a band of 1 to 3, a user at 10.4 goes to 11, one at 15 goes to
        // 13, and one at 12 stays at 12. A user exactly on the stop counts as being on the
        // positive side and goes to 11.
        const float d = userPosition.x - stopX;
        const float side = d < 0.0f ? -1.0f : 1.0f;
        if (std::fabs(d) < ActionMinRange)
            result.v[3].x = stopX + side * ActionMinRange;
        else if (std::fabs(d) > ActionMaxRange)
            result.v[3].x = stopX + side * ActionMaxRange;
        else
            result.v[3].x = userPosition.x;
    }
    // Added last and along the world axes, so the script's offset can move the point out of the
    // band and away from the owner's z.
    const Vector moved = GetScriptLocalPosition(user);
    result.v[3].x += moved.x;
    result.v[3].y += moved.y;
    result.v[3].z += moved.z;
    return result;
}

Vector QVOstrakItemAction::GetScriptLocalPosition(Entity* user)
{
    Vector moved(0.0f, 0.0f, 0.0f, 0.0f);
    if (!gLua.IsOpen())
        return moved;
    lua_State* L = gLua.GetState();
    const int top = lua_gettop(L);
    gLua.PushEntity(user);
    if (gLua.CallEntityMethod(this, "GetLocalPosition", 1, 3))
    {
        // A value that is no number moves nothing on its axis.
        float* axes[3] = {&moved.x, &moved.y, &moved.z};
        // The three results lie on top of the stack with x deepest: x at -3, y at -2 and z at -1.
        for (int i = 0; i < 3; ++i)
            if (lua_isnumber(L, -3 + i))
                *axes[i] = static_cast<float>(lua_tonumber(L, -3 + i));
    }
    lua_settop(L, top);
    return moved;
}

// ---------------------------------------------------------------------------
// Settings and looks from the scripts

void QVOstrakItemAction::SetIcon(uint32_t index, const char* textureName, bool apply)
{
    // The icon is stored even when it is not applied or no button is bound; the picture is touched
    // only with apply set and a button that is a UIPicture.
    IconIndex = index;
    IconTextureName = NameString(textureName ? textureName : "");
    UIElement* button = Button.Get();
    if (apply && button && button->IsUIPicture())
    {
        UIPicture* picture = static_cast<UIPicture*>(button);
        picture->SetTexture(IconTextureName.IsEmpty() ? nullptr : IconTextureName.GetText());
        picture->SetTextureTile(IconIndex);
    }
}

void QVOstrakItemAction::ShowProgressAnimation(bool force)
{
    // An unchanged flag causes no redraw unless force asks for one.
    if (ShowProgress && !force)
        return;
    ShowProgress = true;
    RefreshButton();
}

void QVOstrakItemAction::HideProgressAnimation(bool force)
{
    if (!ShowProgress && !force)
        return;
    ShowProgress = false;
    RefreshButton();
}

void QVOstrakItemAction::ShowPickupIcon()
{
    ShowPickupIconFlag = true;
    RefreshButton();
}

void QVOstrakItemAction::ShowSubIconAsFuelResource()
{
    ShowSubIconAsFuel = true;
    RefreshButton();
}

void QVOstrakItemAction::HideSubIcon()
{
    ShowSubIconAsFuel = false;
    RefreshButton();
}

bool QVOstrakItemAction::TakeIconFromItemDefinition(bool fuelCount, int32_t count)
{
    const OstrakItemEntity* owner = Owner.Get();
    const OstrakItemElementConfig* item = ItemDefinitionOf(owner);
    // Fails before anything is written, so the old icon and count stay when the owner has no item
    // definition.
    if (!item)
        return false;
    IconTextureName = item->FuelResourceIconTextureName;
    IconIndex = static_cast<uint32_t>(item->FuelResourceIconIndex);
    Count = static_cast<uint32_t>(fuelCount ? item->FuelResourceCount : count);
    CountVisible = true;
    // A total set earlier is switched off, so the text is the plain number and not "3/5".
    HasCountTotal = false;
    RefreshButton();
    return true;
}

void QVOstrakItemAction::SetIconAsFuelResource() { TakeIconFromItemDefinition(true, 0); }

void QVOstrakItemAction::SetIconAsUsedResource(int32_t count) { TakeIconFromItemDefinition(false, count); }

void QVOstrakItemAction::UpdateProgress(float progress)
{
    Progress = progress;
    if (UIElement* element = ProgressElement.Get())
        element->SetLinearColorRGBA(1.0f, 1.0f, 1.0f, progress);
}

void QVOstrakItemAction::SetCount(int32_t count, bool show)
{
    Count = static_cast<uint32_t>(count);
    // After SetCountTotal(1) HasCountTotal is false but CountTotal is 1, so the count stays hidden
    // even with show set. A total of 0 allows the plain count, and one of 5 allows "2/5".
    const bool visible = show && (HasCountTotal || CountTotal == 0);
    const bool changed = visible != CountVisible;
    CountVisible = visible;
    if (changed)
        RefreshButton();
    // Needed besides the redraw: the number may have changed while its visibility did not.
    WriteCountText();
}

void QVOstrakItemAction::SetCountTotal(int32_t total)
{
    CountTotal = static_cast<uint32_t>(total);
    // A total of 1 or less is not worth showing and also hides the count: 5 shows it, 1 hides it.
    const bool shown = total > 1;
    const bool changed = shown != CountVisible;
    HasCountTotal = shown;
    CountVisible = shown;
    if (changed)
        RefreshButton();
    WriteCountText();
}

void QVOstrakItemAction::ChangeAnimIDForUser(const NameString& animId)
{
    if (OstrakGameEntity* user = AsGameEntity(User.Get()))
    {
        // Copied because the payload is a writable pointer, while the caller's name is const.
        NameString name = animId;
        user->Host.SendEvent(OSTRAK_EVENT_CHANGEACTIONANIMATION, &name, true);
    }
}

void QVOstrakItemAction::RegisterAsListenerOnInventoryChange(OstrakItemEntity* item)
{
    if (item)
        item->EquipmentContainer.AddChangeListener(this, &OnContainerChange);
}

void QVOstrakItemAction::RegisterAsListenerOnGlobalInventoryChange()
{
    gOstrakGlobalState.GlobalInventory.AddChangeListener(this, &OnContainerChange);
}

void QVOstrakItemAction::SetEnable(bool enable, bool second)
{
    // Acts on the button alone and leaves AvailabilityState as it is, so the next RefreshButton
    // that draws an available or disabled state overrides it.
    if (UIElement* button = Button.Get())
        button->SetEnable(enable, second);
}

void QVOstrakItemAction::RemoveCallbackObject(OstrakItemActionAnimationCallbackObject* object)
{
    // Takes the object off the list without deleting it; the object deletes itself once its
    // animation has ended.
    for (int i = AnimationCallbacks.Size() - 1; i >= 0; --i)
        if (AnimationCallbacks[i] == object)
            AnimationCallbacks.Remove(i);
}

OstrakItemActionAnimationCallbackObject* OstrakItemActionAnimationCallbackObject::Instance(QVOstrakItemAction* action)
{
    if (!action)
        return nullptr;
    OstrakItemActionAnimationCallbackObject* object = new OstrakItemActionAnimationCallbackObject(action);
    // From here the object has two possible ends, its own OnAnimationFinishing or the action's
    // destructor. The caller must not delete it.
    action->AddCallbackObject(object);
    return object;
}

void OstrakItemActionAnimationCallbackObject::OnAnimationFinishing(int32_t id, bool reachedEnd)
{
    (void)id, (void)reachedEnd;
    // Out of the list first: the script may remove the action, which
    // deletes the objects it still lists.
    if (QVOstrakItemAction* action = Action.Get())
    {
        action->RemoveCallbackObject(this);
        action->CallLua("OnAnimationFinishing", 0);
    }
    // Being off the list, the object is not deleted by the action's destructor, even if the script
    // has just removed the action, so it is freed once. This must stay the last statement.
    delete this;
}
