// QVOstrakItemAction: one action an item entity offers (sleep in a bed,
// cook on a stove, open a door), run by a Lua class of the game's scripts.
// The native side keeps what the game reads without calling Lua (running
// flag, user, tags, reservations, animation and placement data, visibility
// rules), draws the action's button in the item's context menu and calls the
// Lua class at fixed points of the action's life ("IsEnabled", "OnBegin",
// "OnComplete", "OnInterrupt", "OnUpdate", ...). Every Lua call leaves the
// Lua stack as it found it.
// Game thread only; the item entity owns its actions.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Meshes/BaseAnimation.h"
#include "Engine/Scene/Entity.h"
#include "Engine/UI/UIElement.h"

class Entity;
class OstrakItemActionAnimationCallbackObject;
class OstrakItemEntity;

class QVOstrakItemAction : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(QVOstrakItemAction)
public:
    // An action without owner or class (the reflection's factory).
    QVOstrakItemAction() = default;
    // The Lua class runs the action; its name is the action's name.
    QVOstrakItemAction(OstrakItemEntity* owner, const char* luaClassName, const Vector& localPosition);
    // Deletes the animation callback objects still listed and forgets the
    // action's Lua object (scripts holding it read it as null).
    ~QVOstrakItemAction() override;
    QVOstrakItemAction(const QVOstrakItemAction&) = delete;
    QVOstrakItemAction& operator=(const QVOstrakItemAction&) = delete;

    // Deletes the action together with its Lua object.
    virtual void DeleteEntityAndLuaObject();
    // The script class (scripts get the action typed by it); the base class
    // name when none is set.
    virtual const char* GetLuaClassName() const
    {
        return LuaClassName.IsEmpty() ? "QVOstrakItemAction" : LuaClassName.GetText();
    }
    // Lua "Notify"(value).
    virtual void Notify(float value);

    // Lua "OnInit"; the action is idle afterwards.
    void OnInit();
    // Drops reservations of characters that are gone, then Lua "OnUpdate"
    // while the action runs and is not paused.
    void OnUpdate();
    // Stops a running action: Lua "OnInterrupt", result 4 and
    // OSTRAK_EVENT_FINISHITEMACTION to the user and the owner, not running,
    // the owner's menu rebuilt, the special animation dropped. Nothing (and
    // no Lua) while idle.
    void Interrupt();
    // Lua "IsEnabled" (nothing when false), OSTRAK_EVENT_CAN_USE_ITEM to the
    // owner (a refusal completes with result 3), then running, Lua "OnBegin",
    // the menu rebuilt and OSTRAK_EVENT_BEGINITEMACTION to the user.
    void Begin(Entity* user);
    // Lua "OnComplete", OSTRAK_EVENT_FINISHITEMACTION (not for result 3) to
    // the user and the owner, not running; for a failure the button blinks
    // and the failure sound plays, and for results 1 and 3 the user says a
    // failure speech; without a following action the user drops its current
    // action (OSTRAK_EVENT_STOPCURRENTACTION). Does not test IsRunning.
    void Complete(uint32_t result, int32_t speechIndex = -1);
    // The Lua callbacks the movement component and the item make.
    void OnBeforeFirstAnimation(Entity* user) { CallLuaWithEntity("OnBeforeFirstAnimation", user); }
    void OnBeforeLoopAnimation(Entity* user) { CallLuaWithEntity("OnBeforeLoopAnimation", user); }
    void OnAfterLastAnimation(Entity* user) { CallLuaWithEntity("OnAfterLastAnimation", user); }
    void OnBeforeActionBegin(Entity* user, Entity* other);
    // Lua "GetAnimRotation"(user); 0 when the script answers no number
    // (then `answered`, when given, is false).
    float GetAnimRotation(Entity* user, bool* answered = nullptr);
    void OnDayBegin() { CallLua("OnDayBegin", 0); }
    void OnAfterDayBegin() { CallLua("OnAfterDayBegin", 0); }
    void RewriteTimeToItem() { CallLua("RewriteTimeToItem", 0); }
    void OnSkipTime(float seconds, uint32_t hours, bool flag);
    // Lua "OnInventoryChange" (the argument of the container's listeners is
    // not passed on).
    void OnInventoryChange(int equipmentChanged);
    // Calls a Lua method of the action's class with the pushed arguments
    // (popped in every case); nothing while no script runs.
    void CallLua(const char* method, int argCount);

    // An instant action begins where the user stands, without walking to it
    // (scripts set it with SetIsInstant).
    bool IsInstant() const { return Instant; }
    void SetIsInstant(bool instant) { Instant = instant; }

    const NameString& GetName() const { return LuaClassName; }
    OstrakItemEntity* GetOwner() const { return Owner.Get(); }
    const Vector& GetLocalPosition() const { return DefaultLocalPosition; }
    const Vector& GetDefaultLocalPosition() const { return DefaultLocalPosition; }
    bool GetIsRunning() const { return IsRunning; }
    void SetIsRunning(bool running) { IsRunning = running; }
    // While paused OnUpdate does not reach Lua (set by the movement).
    bool GetIsPaused() const { return IsPaused; }
    void SetIsPaused(bool paused) { IsPaused = paused; }
    // The code of the last completion or interruption.
    uint32_t GetCompletionResult() const { return CompletionResult; }
    // Times OnUpdate reached the action (a statistic for tests and tools).
    int GetUpdateCount() const { return UpdateCount; }
    // The serial number of the action (a process-wide counter from 0).
    uint32_t GetActionId() const { return ActionId; }

    // Availability for the context menu: 0 available, 1 available and in
    // progress, 2 hidden, 3 shown disabled, 4 as 0, 5 not yet computed.
    enum : uint32_t
    {
        AVAILABILITY_AVAILABLE = 0,
        AVAILABILITY_IN_PROGRESS = 1,
        AVAILABILITY_HIDDEN = 2,
        AVAILABILITY_DISABLED = 3,
        AVAILABILITY_UNKNOWN = 5,
    };
    uint32_t GetAvailabilityState() const { return AvailabilityState; }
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
    bool GetIsCover() const { return IsCoverFlag; }
    bool IsCover() const { return IsCoverFlag; }
    void SetIsCover(bool cover) { IsCoverFlag = cover; }
    bool CanShoot() const { return CanShootFlag; }
    void SetCanShoot(bool canShoot) { CanShootFlag = canShoot; }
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
    // Appends (duplicates kept).
    void AddSpeechOnFailure(const NameString& speech) { SpeechesOnFailure.Add(speech); }
    // Empty: "UI_DwellerActionFailure".
    void SetSoundOnFailure(const NameString& entry) { SoundOnFailure = entry; }
    void SetUnFocusDwellerOnAction(bool unfocus) { UnFocusDwellerOnAction = unfocus; }
    float GetProgress() const { return Progress; }

    bool IsDwellerForcedToRun() const { return IsDwellerForcedToRunFlag; }
    void SetIsDwellerForcedToRun(bool forced) { IsDwellerForcedToRunFlag = forced; }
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
    // Lua "IsEnabled" (user, may be null); true while no script runs, false
    // when the script answers no true value.
    bool IsEnabled(Entity* user);
    // The availability for the user (the focused dweller): hidden while
    // forced off outside scavenging, unchanged without a user, otherwise by
    // the visibility rules and Lua "IsEnabled"; a change marks the button
    // for a refresh; ForceHideIcon hides it in every case.
    void UpdateAvailability(Entity* user, bool forceDisabled = false);
    // Takes the button of the menu (weakly) with its parts ("PROGRESS",
    // "COUNT", "SubIcon", "SubIconCount", "PICK_CRAFT", and "BG" beside the
    // button) and draws it.
    void BindButton(UIElement* button);
    UIElement* GetButton() const { return Button.Get(); }
    // Draws the bound button for the availability state; clears the refresh
    // mark. Nothing without a live button or before a state is computed.
    void RefreshButton();
    // Where the user stands to perform the action: the owner's stop point
    // nearest to the user (children containing the point name, else
    // "~DwellerStop" or the Oltan stops the tags choose), else the owner's
    // own transform; kept within the action's range band on the user's side
    // and moved by Lua "GetLocalPosition"(user).
    Matrix GetUserStopTransform(Entity* user, const char* pointName = nullptr);
    // What the action's script "GetLocalPosition"(user) moves the user by
    // (w 0); zero without a script answer.
    Vector GetScriptLocalPosition(Entity* user);

    // ---- Settings and looks that the scripts give the action.
    bool GetProgressPersistent() const { return ProgressPersistent; }
    void SetProgressPersistent(bool persistent) { ProgressPersistent = persistent; }
    bool IsProgressUndetermined() const { return ProgressUndetermined; }
    void SetProgressUndetermined(bool undetermined) { ProgressUndetermined = undetermined; }
    // The button's progress animation on or off, then the button redrawn;
    // nothing when it is already so and force is false.
    void ShowProgressAnimation(bool force);
    void HideProgressAnimation(bool force);
    void ShowProgressUndetermined(bool force) { HideProgressAnimation(force); }
    bool IsProgressAnimationShown() const { return ShowProgress; }
    // The pick-up look of the button.
    void ShowPickupIcon();
    bool IsPickupIconShown() const { return ShowPickupIconFlag; }
    // The fuel sub-icon of the button.
    void ShowSubIconAsFuelResource();
    void HideSubIcon();
    bool IsFuelSubIconShown() const { return ShowSubIconAsFuel; }
    // The icon (and count) as the owner's fuel resource / as count used
    // resources, from the owner's item definition; nothing without one.
    void SetIconAsFuelResource();
    void SetIconAsUsedResource(int32_t count);
    // Stores the progress; the progress element (when bound) shows it as its
    // alpha.
    void UpdateProgress(float progress);
    // The count on the button, shown with show when the total is 0 or shown.
    void SetCount(int32_t count, bool show = true);
    // The total after a slash; a total of 0 or 1 shows no count.
    void SetCountTotal(int32_t total);
    int32_t GetCount() const { return static_cast<int32_t>(Count); }
    bool IsCountShown() const { return CountVisible; }
    // The count text as the button shows it ("3", "3/5").
    const char* GetCountText() const { return CountText; }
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
    // container (nothing for a null item), or of the shelter's inventory;
    // the containers hold the action weakly.
    void RegisterAsListenerOnInventoryChange(OstrakItemEntity* item);
    void RegisterAsListenerOnGlobalInventoryChange();
    // The enabled state of the action's button (both values to the button).
    void SetEnable(bool enable, bool second);
    // The animation callback objects of this action (owned).
    void AddCallbackObject(OstrakItemActionAnimationCallbackObject* object) { AnimationCallbacks.Add(object); }
    void RemoveCallbackObject(OstrakItemActionAnimationCallbackObject* object);
    int GetCallbackObjectCount() const { return AnimationCallbacks.Size(); }

private:
    // Lua method(user).
    void CallLuaWithEntity(const char* method, Entity* user);
    // Sends OSTRAK_EVENT_FINISHITEMACTION with the result to the user (when
    // set), then to the owner; false when a listener destroyed the action.
    bool SendFinish(uint32_t result);
    // The "COUNT" text (and its visibility) from Count and CountTotal.
    void WriteCountText();
    // The sub-icon parts for ShowSubIconAsFuel.
    void UpdateSubIcon();
    // The progress part shown or hidden.
    void ShowProgressPart(bool show);
    // The icon fields and count from the owner's item definition.
    bool TakeIconFromItemDefinition(bool fuelCount, int32_t count);

    // Fields in the order the game's other code knows them.
    NameString LuaClassName;
    uint32_t IconIndex = 0;
    NameString IconTextureName;
    SafePointer<Entity> User;
    SafePointer<OstrakItemEntity> Owner;
    bool IsPaused = false;
    bool IsRunning = false;
    bool IsDwellerForcedToRunFlag = false;
    bool AvailableInHomeShelter = true;
    Vector DefaultLocalPosition;
    int32_t ActionType = 0;
    NameString SpecialAnimation;
    DynArray<NameString> Tags;
    DynArray<SafePointer<Entity>> ReservedUsers;
    SafePointer<UIElement> Button;
    SafePointer<UIElement> ProgressElement;
    SafePointer<UIElement> CountElement;
    SafePointer<UIElement> SubIconElement;
    SafePointer<UIElement> SubIconCountElement;
    SafePointer<UIElement> PickCraftElement;
    SafePointer<UIElement> BackgroundElement;
    bool VisibleInRangeOnly = false;
    float Progress = 0.0f;
    DynArray<NameString> SpeechesOnFailure;
    uint32_t Count = 0;
    uint32_t CountTotal = 0;
    uint32_t AvailabilityState = AVAILABILITY_UNKNOWN;
    bool ShowProgress = false;
    bool ProgressPersistent = false;
    bool ProgressUndetermined = false;
    bool CountVisible = false;
    bool HasCountTotal = false;
    NameString SoundOnFailure;
    NameString AnimID{"None"};
    uint32_t AnimFlagsIdle = 0;
    float AnimAutoFinishTimeIdle = 0.0f;
    bool IsCoverFlag = false;
    bool CanShootFlag = false;
    bool Instant = false;
    bool ShowSubIconAsFuel = false;
    bool UnFocusDwellerOnAction = false;
    bool VisibleDuringCombatSlowdown = false;
    bool VisibleWithCarriedWeaponOnly = false;
    bool VisibleWithCarriedWeapon = false;
    bool ShowPickupIconFlag = false;
    bool NeedsRefresh = false;
    bool VisibleInContextMenu = false;
    bool VisibleWhenRunning = false;
    bool VisibleWhenDisabled = false;
    bool NPCOnly = false;
    NameString FollowingActionTag;
    uint32_t CompletionResult = 0;
    NameString SpecialMarker;
    bool ForceDisabled = false;
    bool ForceHideIconFlag = false;
    float ActionMinRange = 0.0f;
    float ActionMaxRange = 0.0f;
    DynArray<OstrakItemActionAnimationCallbackObject*> AnimationCallbacks;
    uint32_t ActionId = 0;
    // Not shared with the rest of the game.
    int32_t ButtonIndex = 0;
    int UpdateCount = 0;
    char CountText[64] = {};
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
