// OstrakGameEntity: the game's interactive entity (dwellers, visitors,
// enemies, rooms, items, doors). A compound entity that also holds the
// components of its game logic (OstrakComponentHost), the memory of its AI
// (AIBlackboard), the behaviour trees it runs and its tags. The scene
// initialises it (Init, AfterInit), updates it once per logic step and
// destroys it; its template names what it starts with. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Engine/Scene/CompoundEntity.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"

class BehaviourTreeEntity;
class MeshEntity;
class OstrakGameEntity;
struct OstrakSkipTimeInfo;
class OstrakSoundEntry;
class UIElement;

// Entity group bits of the game (Entity::GetGroup).
enum : uint32_t
{
    OSTRAK_GROUP_ROOM = 1,
    OSTRAK_GROUP_DWELLER = 2,
    OSTRAK_GROUP_ENEMY = 4,
    OSTRAK_GROUP_DESTROYABLE = 8,
    OSTRAK_GROUP_ELECTRIC = 16,
    OSTRAK_GROUP_CLICKABLE = 32,
    OSTRAK_GROUP_INGOREVISIBILITY = 64,
    OSTRAK_GROUP_ITEM = 256,
    OSTRAK_GROUP_VISIBLETOSENSORS = 512,
    OSTRAK_GROUP_ATTACKABLE = 1024,
    OSTRAK_GROUP_GAMEENTITY = 2048,
    OSTRAK_GROUP_TAKEN = 4096,
};

// The record of OSTRAK_EVENT_CARRYITEM.
struct OstrakCarryItemRequest
{
    NameString ItemName;
    uint8_t Flag = 0;
};

// The record of OSTRAK_EVENT_GETPOTENTIALSTOPPOSITION: the entity's current
// position and link index in, the expected stop position out.
struct OstrakStopPositionQuery
{
    Vector Position;
    int32_t LinkIndex = -1;
};

// The record of OSTRAK_EVENT_DIE: the arguments of Die.
struct OstrakDieRequest
{
    NameString Cause;
    int32_t A = 0;
    int32_t B = 0;
    float C = 0.0f;
};

// The answer of OSTRAK_EVENT_ISINCOVER.
struct OstrakCoverInfo
{
    bool InCover = false;
    OstrakGameEntity* Cover = nullptr;
};

// The record of OSTRAK_EVENT_GETCOMPONENTID: the id answered, -1 when nobody does.
struct OstrakComponentIdQuery
{
    NameString ComponentName;
    int32_t* Id = nullptr;
};

// The record of OSTRAK_EVENT_GETSOUNDENTRYVOLUMEMULTIPLIER.
struct OstrakSoundVolumeQuery
{
    NameString SoundEntryName;
    float Multiplier = 1.0f;
};

// The record of OSTRAK_EVENT_TURNTOWARDSPOINT.
struct OstrakTurnRequest
{
    Vector Point;
    int32_t Mode = 0;
};

// The answer of OSTRAK_EVENT_ISRUNNINGITEMACTION: an item action runs, the
// character is outside the action states, an action is pending, and the
// current action (else the pending one).
struct OstrakRunningItemActionInfo
{
    uint8_t Running = 0;
    uint8_t OutsideActionStates = 0;
    uint8_t HasPending = 0;
    void* Action = nullptr;
};

// The record of OSTRAK_EVENT_GATHERSPAWNPOINTS: the spawner group and the
// character asked for; spawn points append themselves to Result, and a
// spawn point reserved for the character replaces it and sets Claimed.
struct OstrakSpawnPointQuery
{
    NameString GroupName;
    NameString EntityName;
    DynArray<SafePointer<Entity>>* Result = nullptr;
    bool Claimed = false;
};

// The gameplay delegate a game entity gives itself and its children.
class OstrakGameEntityDelegate : public EntityGameplayDelegate
{
public:
    explicit OstrakGameEntityDelegate(OstrakGameEntity* entity);
    // The entity's multiplier for the volume of its sounds.
    float GetSoundVolume() const;

    SafePointer<OstrakGameEntity> GameEntity;
};

class OstrakGameEntity : public CompoundEntity
{
    RTTI_DECLARE_CLASS(OstrakGameEntity)
public:
    // Gameplay-clock time used by the AI tick interval and the sensors;
    // tests replace it.
    static Time (*GameplayNow)();
    static Time DefaultGameplayNow();

    // Group bits OSTRAK_GROUP_GAMEENTITY and OSTRAK_GROUP_VISIBLETOSENSORS.
    OstrakGameEntity();
    ~OstrakGameEntity() override;

    // ---- Entity hooks.
    void OnBeforeDeserialize(uint32_t flags) override;
    // Children hidden by ChildrenInvisibilityFlags, AI constants synchronised.
    void OnAfterDeserialize(uint32_t flags) override;
    // ChildrenInvisibilityFlags from the first 32 children.
    void OnBeforeSerialize(uint32_t flags) override;
    // The de-initialisation, then the entity base's destroy.
    void Destroy() override;
    void SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags) override;
    void ChangeTemplate(EntityTemplate* entityTemplate) override;
    // Game-entity children join / leave the child hosts of the component host.
    void AddChild(Entity* child) override;
    void RemoveChild(Entity* child) override;

    // ---- Lifecycle (called by the scene).
    virtual void Init();
    virtual void AfterInit();
    virtual void Update();
    // Day hooks: Lua "OnDayBegin" (from day 2 on the tag "NewItem" goes) and
    // Lua "OnAfterDayBegin".
    virtual void OnDayBegin();
    virtual void OnAfterDayBegin();
    // A skipped span of game time: OSTRAK_EVENT_SKIPTIME with the record,
    // then Lua "OnSkipTime" (seconds, hours, flag).
    virtual void SkipTime(const OstrakSkipTimeInfo& info);
    // Tags.
    virtual void AddTag(const NameString& tag);
    virtual void RemoveTag(const NameString& tag);
    bool HasTag(const NameString& tag) const;
    // OSTRAK_EVENT_ONAFTERSCENEINIT.
    virtual void OnAfterSceneInit();
    // Just before the entity's state is captured for the game state.
    virtual void OnBeforeStateSave() {}
    virtual float GetSoundVolume() const { return 1.0f; }
    // The scene's noises this entity made (not owned: the scene adds and
    // removes them).
    void AddSoundEntry(OstrakSoundEntry* entry) { SoundEntries.Add(entry); }
    void RemoveSoundEntry(OstrakSoundEntry* entry)
    {
        for (int i = SoundEntries.Size() - 1; i >= 0; --i)
            if (SoundEntries[i] == entry)
                SoundEntries.Remove(i);
    }
    const DynArray<OstrakSoundEntry*>& GetSoundEntries() const { return SoundEntries; }

    // ---- AI.
    void StartAI();
    void StopAI();
    void PauseAI();
    void ResumeAI();
    // The entity's non-empty value, else the template's; empty when the
    // entity has no entry of that name.
    NameString GetAIConstant(const NameString& name) const;
    void SyncAIConstants();
    void SetPreservedAIValue(const NameString& name, const NameString& value);
    void RemovePreservedAIValue(const NameString& name);
    void SetAIBlackboardValue(const NameString& name, const NameString& value);
    NameString GetAIBlackboardValue(const NameString& name);
    void SetItemTreeToRun(const NameString& treeName, const NameString& secondName, Entity* entity);
    void RememberEntityInBlackboard(Entity* entity, const NameString& alias);
    void AddObserver(OstrakGameEntity* observer);
    void RemoveObserver(OstrakGameEntity* observer);
    // Records the shooter (age 0) and sends OSTRAK_EVENT_ONBEINGSHOT.
    void OnBeingShot(Entity* shooter);
    // One update's ageing of "Shooters".
    void AgeShooters();
    // The entity says one of the texts (OSTRAK_EVENT_SPEAK to its
    // components and its children's).
    void SpeakTextList(const DynArray<NameString>& texts);
    // Marks the entity dead with its trees cleared at the next update.
    void MarkDeadAndStopAI();

    // ---- Operations (OstrakGameEntityOperations.cpp). Most ask the
    // components with one event to the own host and its child hosts.
    // Whether the night-scavenge rules hold (the game delegate's test; tests
    // replace it).
    static bool (*IsNightScavenge)();
    static bool DefaultIsNightScavenge();
    bool HasTag(const char* text) const { return HasTag(NameString(text)); }
    bool HasTagName(const NameString& tag) const { return HasTag(tag); }
    int GetTagCount() const { return Tags.Size(); }
    // The empty name outside the list.
    NameString GetTag(int index) const;
    // The first compound child that is a mesh entity, or null.
    MeshEntity* GetCollidableChild() const;
    // Animation tags of the collidable child's mesh (when there is one);
    // adding and removing always send OSTRAK_EVENT_ANIMATIONTAGSCHANGED.
    void AddAnimationTag(const NameString& tag);
    void RemoveAnimationTag(const NameString& tag);
    bool HasAnimationTag(const NameString& tag) const;
    // The eye: the collidable child's bone "Oko" in the world, else the
    // centre of the child's world box. False, writing nothing, without a
    // mesh child.
    bool GetEyePosition(Vector& position);
    // Where the eye looks: the bone "Oko"'s second world axis negated and
    // normalised, else the child's world forward axis. False without a mesh child.
    bool GetEyeTransform(Vector& direction);
    // HighlightCounter up (true) or down (false), then every mesh child's
    // outline follows whether it is above 0.
    void ChangeHighlight(bool on);
    // Highlight, focus flag, instant action buttons shown or hidden,
    // OSTRAK_EVENT_FOCUS.
    virtual void SetFocus(bool focused);
    void AddInstantActionButton(UIElement* button);
    void RemoveInstantActionButton(UIElement* button);
    // Clears the dweller selection when it is this entity.
    void Unfocus();
    // A change of the selected dweller's flag reaches the active input
    // controller.
    void SetIconFocusing(bool focusing);
    bool GetIconFocusing() const { return IconFocusing; }
    // Once: dead, the AI stopped at the next update, OSTRAK_EVENT_DIE, the
    // tag "Dead", destruction scheduled (DestroyOnDeath, or a dweller not on
    // a night scavenge), OSTRAK_EVENT_SHUTUP, the scene told.
    virtual void Die(const NameString& cause, int32_t a = 0, int32_t b = 0, float c = 0.0f);
    // OSTRAK_EVENT_ISINCOVER: true with the cover item when any answer says so.
    bool GetCover(OstrakGameEntity*& cover);
    bool IsInDoubleSidedCover();
    // In cover against the point: a double-sided cover always, a one-sided
    // one when it lies between the entity and the point along x.
    bool IsCoveredFrom(const Vector& point);
    // The one-sided cover lying between the entity and the point, or null.
    OstrakGameEntity* GetCoverBetween(const Vector& point);
    void EnableDynamicOccluder(bool enabled);
    // Opens (amount >= 0) or closes the peep view of the entity's occluders;
    // a dweller opening it also uncovers the rooms on both sides.
    void EnablePeep(OstrakGameEntity* observer, float amount);
    // Moves the entity to one of its spawn points (rand() picks); false with
    // "Entity has no associated spawn points" when none answers.
    bool PlaceAtSpawnPoint();
    bool IsSavable() const;
    // The savable override: the entity is stored whatever its template says.
    void SetSavable(bool savable) { SavableFlag = savable; }
    // The last animation the entity was asked to play and took; empty before.
    const NameString& GetLastAnimationName() const { return LastAnimationName; }
    // Lifecycle hooks of the scene.
    void OnEndDayOrNight(bool stopAI);
    void BroadcastHP(float hp, float maxHP);
    float GetSoundEntryVolumeMultiplier(const NameString& soundEntryName);
    // The character entered a trigger: a dweller's or an enemy's entry goes
    // to the diary.
    virtual void OnEnterTrigger(Entity* trigger);
    // A sensor of the player's dwellers spots the entity: the sighting time,
    // and once the selected dweller's first-time comment on it.
    virtual void OnSeenByDweller();
    // A sensor with item tracking on starts / stops seeing the entity.
    // Nothing for game entities.
    virtual void OnSeenBySensor(OstrakGameEntity* observer) { (void)observer; }
    virtual void OnLostBySensor(OstrakGameEntity* observer) { (void)observer; }
    // Whether the player may see the entity now (an enemy hidden by the
    // field of vision may not).
    virtual bool IsVisibleToPlayer() const { return true; }
    // Event-forwarding questions and orders.
    bool IsDuringMovement();
    // A walk order: OSTRAK_EVENT_GOTOCELL with a reset request to the
    // destination raised by the main parameter "MoveInputOffset" in y.
    void GoTo(const Vector& destination);
    bool IsRunning();
    // Moving answers with flags of the movement state record: on stairs
    // (third flag), climbing up (second) and special movement (first flag
    // clear); with notWaitingForLink the fourth flag must be clear.
    bool IsMovingOnStairs(bool notWaitingForLink);
    bool IsMovingClimbingUp(bool notWaitingForLink);
    bool IsDuringSpecialMovement(bool notWaitingForLink);
    bool IsDuringConversation();
    bool IsRepositioning();
    void GetOutOfLevel();
    // OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE with a stop that is not instant.
    void StopMovementWithGrace();
    bool ShouldCloseDoor();
    bool IsDrinker();
    bool IsEntityOnPath(Entity* entity);
    Vector GetMovementDestination();
    void TurnTowardPoint(const Vector& point, int32_t mode);
    void StopCurrentAction();
    void NotifyInteraction();
    void JoinShelter();
    void Push();
    void SetCloseCombat(bool on);
    int32_t GetComponentId(const NameString& componentName);
    Vector GetSoundPosition();
    // OSTRAK_EVENT_PLAYSIMPLEANIMATION with a fresh request of that name and
    // the flag as its loop flag; whether the movement took it.
    bool PlaySimpleAnimation(const NameString& name, bool flag);
    bool IsPlayingSimpleAnimation();
    bool IsWaitingForExitAnimation();
    // OSTRAK_EVENT_SUFFER with the stem; whether some listener took it.
    bool Suffer(const NameString& name);
    void FinishSuffer();
    bool IsRunningItemAction();
    // The pending item action, or null.
    void* GetPendingAction();
    // The item action questions and reports to the component of that id
    // (an ItemActionRequest; the answers preset to 0).
    float GetActionDuration(int32_t componentId);
    int32_t CanRunAction(int32_t componentId, Entity* user);
    int32_t IsDialogueFinished(int32_t componentId);
    void RaportActionUser(int32_t componentId, Entity* user);
    void UpdateAction(int32_t componentId, float seconds);
    void OnActionComplete(int32_t componentId);
    void OnActionInterupted(int32_t componentId);
    // Speech (OSTRAK_EVENT_SPEAK; SpeakTextList gives several ids): one id
    // to a listener; a comment (priority, "DuringSpeech" mark, repetition
    // filter skipped); the same with a least display time.
    void Speak(const NameString& speechId, OstrakGameEntity* listener);
    void SpeakComment(const NameString& speechId, int32_t priority, int32_t markDuringSpeech,
                      int32_t skipRepetitionFilter);
    void SpeakTimed(const NameString& speechId, int32_t priority, int32_t markDuringSpeech,
                    int32_t skipRepetitionFilter, float minVisibleTime);
    // The cheer-up conversation with the other character (the emotional
    // influence configuration names it and the roles).
    void StartCheerConversation(OstrakGameEntity* other);

    // ---- Archetypes.
    void ApplyArchetype();
    void AddArchetypeComponents(const NameString& name);
    void AddArchetypeTags(const NameString& name);
    void StartArchetypeAI();
    void AddArchetypeBehaviourTrees(const NameString& name);

    // ---- Access.
    OstrakGameEntityTemplate* GetGameTemplate() const;
    OstrakComponentHost& GetHost() { return Host; }
    AIBlackboard& GetBlackboard() { return Blackboard; }
    const DynArray<SafePointer<BehaviourTreeEntity>>& GetBehaviourTrees() const { return BehaviourTrees; }
    const DynArray<NameString>& GetTags() const { return Tags; }
    const DynArray<SafePointer<Entity>>& GetTrackedEntities() const { return TrackedEntities; }
    const DynArray<SafePointer<OstrakGameEntity>>& GetObservers() const { return Observers; }
    bool IsDead() const { return Dead; }
    // Set for the player's characters (the dweller controller sets it).
    bool IsPlayerCharacter() const { return PlayerCharacter; }
    void SetPlayerCharacter(bool player) { PlayerCharacter = player; }

    // ---- Members (the reflected ones are stored with scenes and saves).
    OstrakComponentHost Host;
    void* OccupiedCell = nullptr;
    int32_t OccluderFirst = -1;
    int32_t OccluderEnd = -1;
    int32_t HighlightCounter = 0;
    DynArray<SafePointer<BehaviourTreeEntity>> BehaviourTrees;
    AIBlackboard Blackboard;
    DynArray<NameString> Tags;
    DynArray<OstrakTagEntry> AdditionalTags;
    uint32_t ChildrenInvisibilityFlags = 0;
    bool Focused = false;
    bool SavableFlag = false;
    bool PlayerCharacter = false;
    bool DynamicOccluderEnabled = true;
    bool InitializedInThePast = false;
    bool DebugBTTree = false;
    bool WatchBTTree = false;
    bool DrawWalkPath = false;
    bool DebugTags = false;
    bool Dead = false;
    bool UseSpawnPoints = false;
    // Set by behaviour-tree tasks: the scene's overlap resolution moves this
    // character off a node it shares with another.
    bool ResolvePositionConflicts = false;
    int32_t OutlineState = -1;
    Time LastSeenTime;
    DynArray<OstrakComponentConfig*> AdditionalComponents;  // owned
    DynArray<SafePointer<Entity>> TrackedEntities;
    DynArray<OstrakAIConstantEntry> AIConstants;
    DynArray<OstrakPreservedAIValueEntry> PreservedAIValues;
    DynArray<SafePointer<OstrakGameEntity>> Observers;
    Time LastAITickTime;
    bool AITicked = false;  // no tick yet: the first update ticks
    bool IconFocusing = true;
    bool PendingAIStop = false;
    DynArray<OstrakSoundEntry*> SoundEntries;  // not owned
    DynArray<SafePointer<UIElement>> InstantActionButtons;
    NameString LastAnimationName;

private:
    void Deinitialize();
    // Every mesh child's outline on (unless outlines are switched off
    // globally) or off, and its outline index when one is given.
    void SetMeshChildrenOutlines(bool on, const int32_t* index);
    // Step 7 of the update: trees cleared, the carried item dropped.
    void RunPendingAIStop();
    // Depth-first walk of the archetypes named `name` and their ancestors;
    // `path` holds the names being expanded (a name met again is a loop).
    template <class Step>
    void WalkArchetypes(const NameString& name, DynArray<NameString>& path, Step step);
    void AddArchetypeComponentsOf(const NameString& name, DynArray<NameString>& path);
    void AddArchetypeTagsOf(const NameString& name, DynArray<NameString>& path);
    void AddArchetypeTreesOf(const NameString& name, DynArray<NameString>& path);
    // A new tree entity from the "~BTree" child's template running the tree.
    bool AddTreeInstance(Entity* treeChild, const NameString& treeName);
    bool HasComponentLike(const OstrakComponentConfig* config) const;
};
