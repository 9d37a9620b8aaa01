// QVOstrakItemAction: one action an item entity offers (use, sleep, craft),
// run by a Lua class of the game's scripts. This form keeps what the item
// entity and the movement component call: its owner, its Lua class, its
// name, the Lua "OnInit", "OnUpdate" (while running and not paused),
// "OnBegin", "OnComplete" and "OnInterrupt", the running and paused flags,
// its user and the characters that reserved it, its tags and the settings
// the context menu and the movement read.
// Game thread only; the item entity owns its actions.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Matrix.h"
#include "Core/Vector.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Meshes/BaseAnimation.h"
#include "Engine/UI/UIElement.h"

class Entity;
class OstrakItemActionAnimationCallbackObject;
class OstrakItemEntity;

class QVOstrakItemAction : public SafePointerRoot
{
public:
    // The Lua class runs the action; its name is the action's name.
    QVOstrakItemAction(OstrakItemEntity* owner, const char* luaClassName, const Vector& localPosition);
    // Deletes the animation callback objects still listed.
    ~QVOstrakItemAction() override;
    QVOstrakItemAction(const QVOstrakItemAction&) = delete;
    QVOstrakItemAction& operator=(const QVOstrakItemAction&) = delete;

    // Lua "OnInit".
    void OnInit();
    // Lua "OnUpdate" while the action runs.
    void OnUpdate();
    // Stops a running action: Lua "OnInterrupt", result 4 and
    // OSTRAK_EVENT_FINISHITEMACTION to the user and the owner, not running,
    // the owner's menu rebuilt, the special animation dropped.
    void Interrupt();
    // Lua "IsEnabled" (nothing when false), OSTRAK_EVENT_CAN_USE_ITEM to the
    // owner (a refusal completes with result 3), then running, Lua "OnBegin",
    // the menu rebuilt and OSTRAK_EVENT_BEGINITEMACTION to the user.
    void Begin(Entity* user);
    // Lua "OnComplete", OSTRAK_EVENT_FINISHITEMACTION (not for result 3) to
    // the user and the owner, not running; a failure speech for results 1
    // and 3; without a following action the user drops its current action
    // (OSTRAK_EVENT_STOPCURRENTACTION).
    void Complete(uint32_t result, int32_t speechIndex = -1);
    // The Lua callbacks the movement component makes around the action.
    void OnBeforeFirstAnimation(Entity* user) { CallLuaWithEntity("OnBeforeFirstAnimation", user); }
    void OnBeforeLoopAnimation(Entity* user) { CallLuaWithEntity("OnBeforeLoopAnimation", user); }
    void OnAfterLastAnimation(Entity* user) { CallLuaWithEntity("OnAfterLastAnimation", user); }
    // Calls a Lua method of the action's class with the pushed arguments;
    // nothing while no script runs.
    void CallLua(const char* method, int argCount);

    // An instant action begins where the user stands, without walking to it
    // (scripts set it with SetIsInstant).
    bool IsInstant() const { return Instant; }
    void SetIsInstant(bool instant) { Instant = instant; }

    const NameString& GetName() const { return Name; }
    void SetName(const NameString& name) { Name = name; }
    // The script class (scripts get the action typed by it); the base class
    // name when none is set.
    const char* GetLuaClassName() const
    {
        return LuaClassName.IsEmpty() ? "QVOstrakItemAction" : LuaClassName.GetText();
    }
    OstrakItemEntity* GetOwner() const { return Owner.Get(); }
    const Vector& GetLocalPosition() const { return LocalPosition; }
    bool GetIsRunning() const { return Running; }
    void SetIsRunning(bool running) { Running = running; }
    // While paused OnUpdate does not reach Lua (set by the movement).
    bool GetIsPaused() const { return Paused; }
    void SetIsPaused(bool paused) { Paused = paused; }
    // The code of the last completion or interruption.
    uint32_t GetCompletionResult() const { return CompletionResult; }
    // Times OnUpdate reached the action (a statistic for tests and tools).
    int GetUpdateCount() const { return UpdateCount; }

    // Availability for the context menu: 0 available, 1 available and in
    // progress, 2 hidden, 3 shown disabled, 4 as 0, 5 not yet computed.
    enum : uint32_t
    {
        AVAILABILITY_HIDDEN = 2,
        AVAILABILITY_DISABLED = 3,
        AVAILABILITY_UNKNOWN = 5,
    };
    uint32_t GetAvailabilityState() const { return AvailabilityState; }
    void SetAvailabilityState(uint32_t state);
    bool NeedsButtonRefresh() const { return NeedsRefresh; }
    void RequireRefresh() { NeedsRefresh = true; }

    // The character that last began the action (never cleared).
    Entity* GetUser() const { return User.Get(); }
    void SetUser(Entity* user) { User = user; }
    // Appends a reservation (adjacent repeats fold into one) / removes every
    // reservation of the character.
    void AddReservation(Entity* character);
    void RemoveReservation(Entity* character);
    // Live reserving characters, in order (dead ones are dropped first).
    int GetReservedUserCount();
    Entity* GetReservedUser(int index) const { return ReservedUsers[index].Get(); }

    void AddTag(const char* tag);
    void AddTagName(const NameString& tag);
    void RemoveTag(const char* tag);
    // Case-sensitive; a null tag equals an empty text.
    bool HasTag(const char* tag) const;
    // Identity of the interned names.
    bool HasTagName(const NameString& tag) const;

    // Completion result codes (code 3, without a constant, is a begin that
    // a component refused).
    enum : uint32_t
    {
        OSTRAK_ACTIONCOMPLETE_SUCCESS = 0,
        OSTRAK_ACTIONCOMPLETE_FAILURE = 1,
        OSTRAK_ACTIONCOMPLETE_EMOFAILURE = 2,
        OSTRAK_ACTIONCOMPLETE_REFUSED = 3,
        OSTRAK_ACTIONCOMPLETE_INTERRUPT = 4,
        OSTRAK_ACTIONCOMPLETE_WRONGUSER = 5,
    };

    // ---- What the movement component reads.
    bool IsCover() const { return Cover; }
    void SetIsCover(bool cover) { Cover = cover; }
    bool CanShoot() const { return Shoot; }
    void SetCanShoot(bool canShoot) { Shoot = canShoot; }
    const NameString& GetAnimID() const { return AnimID; }
    void SetAnimID(const NameString& id) { AnimID = id; }
    uint32_t GetAnimFlagsIdle() const { return AnimFlagsIdle; }
    void SetAnimFlagsIdle(uint32_t flags) { AnimFlagsIdle = flags; }
    float GetAnimAutoFinishTimeIdle() const { return AnimAutoFinishTimeIdle; }
    void SetAnimAutoFinishTimeIdle(float time) { AnimAutoFinishTimeIdle = time; }
    // The one-shot animation: taking it clears it.
    void SetSpecialAnimation(const NameString& name) { SpecialAnimation = name; }
    NameString TakeSpecialAnimation()
    {
        NameString name = SpecialAnimation;
        SpecialAnimation = NameString();
        return name;
    }
    const NameString& GetFollowingActionTag() const { return FollowingActionTag; }
    void SetFollowingActionTag(const NameString& tag) { FollowingActionTag = tag; }
    const NameString& GetSpecialMarker() const { return SpecialMarker; }
    void SetSpecialMarker(const NameString& marker) { SpecialMarker = marker; }
    float GetActionMinRange() const { return ActionMinRange; }
    void SetActionMinRange(float range) { ActionMinRange = range; }
    float GetActionMaxRange() const { return ActionMaxRange; }
    void SetActionMaxRange(float range) { ActionMaxRange = range; }
    void AddSpeechOnFailure(const NameString& speech) { SpeechesOnFailure.Add(speech); }
    void SetSoundOnFailure(const NameString& entry) { SoundOnFailure = entry; }
    void SetUnFocusDwellerOnAction(bool unfocus) { UnFocusDwellerOnAction = unfocus; }
    float GetProgress() const { return Progress; }

    bool IsDwellerForcedToRun() const { return DwellerForcedToRun; }
    void SetIsDwellerForcedToRun(bool forced) { DwellerForcedToRun = forced; }
    int32_t GetActionType() const { return ActionType; }
    void SetActionType(int32_t type) { ActionType = type; }
    bool IsVisibleInRangeOnly() const { return VisibleInRangeOnly; }
    void SetVisibleInRangeOnly(bool inRangeOnly) { VisibleInRangeOnly = inRangeOnly; }
    bool IsIconForceHidden() const { return ForceHideIconFlag; }
    // Hides the icon, except on a shelter's special door.
    void ForceHideIcon();

    // ---- The action's button in the owner's context menu.
    uint32_t GetIconIndex() const { return IconIndex; }
    const NameString& GetIconTextureName() const { return IconTextureName; }
    // Sets the icon; with apply and a bound button its picture shows it.
    void SetIcon(uint32_t index, const char* textureName, bool apply = false);
    // The value the menu gives the button (its user value).
    int32_t GetButtonIndex() const { return ButtonIndex; }
    void SetButtonIndex(int32_t index) { ButtonIndex = index; }
    void SetVisibleInContextMenu(bool visible) { VisibleInContextMenu = visible; }
    bool IsVisibleInContextMenu() const { return VisibleInContextMenu; }
    void SetVisibleWhenRunning(bool visible) { VisibleWhenRunning = visible; }
    void SetVisibleWhenDisabled(bool visible) { VisibleWhenDisabled = visible; }
    void SetNPCOnly(bool npcOnly) { NPCOnly = npcOnly; }
    void SetAvailableInHomeShelter(bool available) { AvailableInHomeShelter = available; }
    void SetForceDisabled(bool disabled) { ForceDisabled = disabled; }
    // Lua "IsEnabled" (user); true while no script runs.
    bool IsEnabled(Entity* user);
    // The availability for the user (the focused dweller): hidden while
    // forced off at home, unchanged without a user, otherwise by the
    // visibility rules and Lua "IsEnabled"; a change marks the button for
    // a refresh.
    void UpdateAvailability(Entity* user, bool forceDisabled = false);
    // Takes the button of the menu (weakly) and draws it.
    void BindButton(UIElement* button);
    UIElement* GetButton() const { return Button.Get(); }
    // Draws the bound button for the availability state; clears the refresh
    // mark.
    void RefreshButton();
    // Where the user stands to perform the action: the owner's stop point
    // nearest to the user ("~DwellerStop" children, or those containing the
    // point name), else the owner's own transform.
    Matrix GetUserStopTransform(Entity* user, const char* pointName = nullptr) const;

    // ---- Settings and looks that the scripts give the action.
    bool GetProgressPersistent() const { return ProgressPersistent; }
    void SetProgressPersistent(bool persistent) { ProgressPersistent = persistent; }
    bool IsProgressUndetermined() const { return ProgressUndetermined; }
    void SetProgressUndetermined(bool undetermined) { ProgressUndetermined = undetermined; }
    // The button's progress animation: shown, or cleared (the button then
    // shows by the progress-undetermined setting); nothing when the state is
    // already so and force is false.
    void ShowProgressAnimation(bool force);
    void HideProgressAnimation(bool force);
    void ShowProgressUndetermined(bool force) { HideProgressAnimation(force); }
    bool IsProgressAnimationShown() const { return ProgressAnimation; }
    // The pick-up look of the button.
    void ShowPickupIcon();
    bool IsPickupIconShown() const { return PickupIcon; }
    // The fuel sub-icon of the button.
    void ShowSubIconAsFuelResource();
    void HideSubIcon();
    bool IsFuelSubIconShown() const { return FuelSubIcon; }
    // The icon as the owner's fuel resource / as count used resources, from
    // the owner's item type; nothing without one.
    void SetIconAsFuelResource();
    void SetIconAsUsedResource(int32_t count);
    // Stores the progress; the progress element (when there is one) shows it
    // as its alpha.
    void UpdateProgress(float progress);
    // The count shown on the button: with show, when the total is 0 or more
    // than 1.
    void SetCount(int32_t count, bool show = true);
    void SetCountTotal(int32_t total) { CountTotal = total; }
    int32_t GetCount() const { return Count; }
    bool IsCountShown() const { return CountShown && (CountTotal == 0 || CountTotal > 1); }
    // The user plays its animation of that id for this action; nothing
    // without a user.
    void ChangeAnimIDForUser(const NameString& animId);
    bool IsVisibleDuringCombatSlowdown() const { return VisibleDuringCombatSlowdown; }
    void SetIsVisibleDuringCombatSlowdown(bool visible) { VisibleDuringCombatSlowdown = visible; }
    bool IsVisibleWithCarriedWeaponOnly() const { return VisibleWithCarriedWeaponOnly; }
    void SetIsVisibleWithCarriedWeaponOnly(bool visible) { VisibleWithCarriedWeaponOnly = visible; }
    bool IsVisibleWithCarriedWeapon() const { return VisibleWithCarriedWeapon; }
    void SetIsVisibleWithCarriedWeapon(bool visible) { VisibleWithCarriedWeapon = visible; }
    bool IsNPCOnly() const { return NPCOnly; }
    bool IsVisibleWhenRunning() const { return VisibleWhenRunning; }
    bool IsVisibleWhenDisabled() const { return VisibleWhenDisabled; }
    bool IsUnFocusDwellerOnAction() const { return UnFocusDwellerOnAction; }
    // Lua "OnInventoryChange" after every change of the item's equipment
    // container, or of the shelter's inventory; listening is not wired yet,
    // so nothing is registered.
    void RegisterAsListenerOnInventoryChange(OstrakItemEntity* item);
    void RegisterAsListenerOnGlobalInventoryChange();
    // The enabled state of the action's button (both values to the button).
    void SetEnable(bool enable, bool second);
    // The animation callback objects of this action (owned).
    void AddCallbackObject(OstrakItemActionAnimationCallbackObject* object) { CallbackObjects.Add(object); }
    void RemoveCallbackObject(OstrakItemActionAnimationCallbackObject* object);
    int GetCallbackObjectCount() const { return CallbackObjects.Size(); }

private:
    // Lua method(user).
    void CallLuaWithEntity(const char* method, Entity* user);
    // Sends OSTRAK_EVENT_FINISHITEMACTION with the result to the user (when
    // set), then to the owner.
    void SendFinish(uint32_t result);

    SafePointer<OstrakItemEntity> Owner;
    NameString LuaClassName;
    NameString Name;
    bool Instant = false;
    Vector LocalPosition;
    SafePointer<Entity> User;
    DynArray<SafePointer<Entity>> ReservedUsers;
    DynArray<NameString> Tags;
    bool Running = false;
    bool Paused = false;
    uint32_t CompletionResult = 0;
    bool Cover = false;
    bool Shoot = false;
    NameString AnimID{"None"};
    uint32_t AnimFlagsIdle = 0;
    float AnimAutoFinishTimeIdle = 0.0f;
    NameString SpecialAnimation;
    NameString FollowingActionTag;
    NameString SpecialMarker;
    float ActionMinRange = 0.0f;
    float ActionMaxRange = 0.0f;
    DynArray<NameString> SpeechesOnFailure;
    NameString SoundOnFailure;
    float Progress = 0.0f;
    bool UnFocusDwellerOnAction = false;
    int UpdateCount = 0;
    uint32_t AvailabilityState = AVAILABILITY_UNKNOWN;
    int32_t ActionType = 0;
    bool NeedsRefresh = false;
    bool DwellerForcedToRun = false;
    bool VisibleInRangeOnly = false;
    bool ForceHideIconFlag = false;
    SafePointer<UIElement> Button;
    NameString IconTextureName;
    uint32_t IconIndex = 0;
    int32_t ButtonIndex = 0;
    bool VisibleInContextMenu = false;
    bool VisibleWhenRunning = false;
    bool VisibleWhenDisabled = false;
    bool NPCOnly = false;
    bool AvailableInHomeShelter = true;
    bool ForceDisabled = false;
    bool ProgressPersistent = false;
    bool ProgressUndetermined = false;
    bool ProgressAnimation = false;
    bool PickupIcon = false;
    bool FuelSubIcon = false;
    int32_t Count = 0;
    int32_t CountTotal = 0;
    bool CountShown = false;
    bool VisibleDuringCombatSlowdown = false;
    bool VisibleWithCarriedWeaponOnly = false;
    bool VisibleWithCarriedWeapon = false;
    DynArray<OstrakItemActionAnimationCallbackObject*> CallbackObjects;
};

// Reports the end of an animation back to the item action that played it:
// Lua "OnAnimationFinishing" of the action while it exists, then the object
// leaves the action's list and deletes itself. The action deletes the
// objects still listed when it goes.
class OstrakItemActionAnimationCallbackObject : public AnimationCallbackObject
{
public:
    // A new object bound to the action and listed in it (null: none).
    static OstrakItemActionAnimationCallbackObject* Instance(QVOstrakItemAction* action);
    explicit OstrakItemActionAnimationCallbackObject(QVOstrakItemAction* action) : Action(action) {}
    void OnAnimationFinishing(int32_t id, bool reachedEnd) override;
    QVOstrakItemAction* GetAction() const { return Action.Get(); }

private:
    SafePointer<QVOstrakItemAction> Action;
};

// OSTRAK_EVENT_FINISHITEMACTION: the action's class name, the result code
// and the action (weakly).
struct OstrakItemActionFinishRecord
{
    NameString ClassName;
    uint32_t Result = 0;
    SafePointer<QVOstrakItemAction> Action;
};

// OSTRAK_EVENT_CAN_USE_ITEM: listeners clear Allowed to refuse a begin and,
// asked after a completion, write the index of the failure speech.
struct OstrakItemActionCanUseRecord
{
    bool Allowed = true;
    int32_t Index = 0;
};
