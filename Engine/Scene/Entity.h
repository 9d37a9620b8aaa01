// Entity: the base class of every scene object. An entity is created from an
// EntityTemplate by the EntityManager (the only way entities come into
// being) and ended by Destroy. It carries a name, a GUID and a type id from
// its template, a parent and children, a local and a world transform with
// the bounds and grid cells that follow every move, flags, a layer, a
// reusable id, a multiplayer identity and an optional renderer-side
// rendering context. Entities are reflected (class "Entity"), so scenes store
// them through their properties, and scripts see them under the Lua class the
// entity names. Game thread only.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/SimpleSubdivisionGrid.h"

class EntityAudioStub;
class MultiplayerPropertyContainer;
struct MultiplayerPropertyData;
class Player;
struct ReplicatedAnim;
struct SoundParamWrapper;
class EntityRenderingContext;
class EntityTemplate;
class EntityTriggerHelper;
struct EntitySetHelper;
struct HDRColor;

// Entity flags (Flags).
enum : uint32_t
{
    ENTITYFLAG_SELECTED = 0x1,
    ENTITYFLAG_NOTGATHEREDFORSPECIALPASS = 0x2,  // skipped by gathering with render flag 0x10
    ENTITYFLAG_ANIMATED = 0x8,                   // Animate runs every frame
    ENTITYFLAG_HIDDEN = 0x10,
    ENTITYFLAG_GHOSTMODE = 0x20,
    ENTITYFLAG_POSTFSE = 0x40,
    ENTITYFLAG_PREFSEPOSTPASS = 0x80,
    ENTITYFLAG_PARENTNOSCALE = 0x10000,
    ENTITYFLAG_NORENDERINGCONTEXT = 0x40000,  // no context, not in the secondary grid lists
    ENTITYFLAG_NOTINPRIMARYGRID = 0x80000,
    ENTITYFLAG_DISABLE_LOS = 0x200000,
    ENTITYFLAG_DISABLE_UPDATE = 0x400000,     // out of the grid altogether
    ENTITYFLAG_NOINITIALIZATION = 0x800000,   // Game::InitEntities skips its OnInit
    ENTITYFLAG_ANIMATIONITEM = 0x1000000,     // spawned by an animation's frame event
    ENTITYFLAG_COMPOUNDCHILD = 0x40000000,
    ENTITYFLAG_CLICKABLE = 0x80000000,
};

// System flags (GetSystemFlags): bookkeeping of engine services.
enum : uint8_t
{
    ENTITYSYSTEMFLAG_INCHECKTRIGGERTABLE = 1,  // listed for the next trigger check
};

// Creation flags of EntityManager::CreateEntity and SetTemplate.
enum : uint32_t
{
    ENTITYCREATION_DONOTCREATERENDERINGCONTEXT = 1,
    ENTITYCREATION_NOGUIDGENERATION = 2,
    ENTITYCREATION_MULTIPLAYER_AUTHORITY = 16,
    ENTITYCREATION_MULTIPLAYER_PROXY = 32,
    ENTITYCREATION_MULTIPLAYER_STATIC = 64,
    ENTITYCREATION_FROMSCENE = 256,  // passed by the scene reader; the entity ignores it
};

enum : uint32_t
{
    ENTITYBLOCKRENDERINGMASK_COMBATVIEW = 1,
    ENTITYBLOCKRENDERINGMASK_TACTICALVIEW = 2,
    ENTITYBLOCKRENDERINGMASK_TACTICALVIEWEXTENDED = 4,
};

enum : uint8_t
{
    ENTITYOVERRIDETEMPLATEFLAG_TEMPLATEDEFAULT = 0,
    ENTITYOVERRIDETEMPLATEFLAG_TRUE = 1,
    ENTITYOVERRIDETEMPLATEFLAG_FALSE = 2,
};

enum : uint32_t
{
    ENTITYGROUP_NONE = 0,
    ENTITYREPLICATION_ONLY_OWNER_RELEVANT = 1,
};

// Render flag bits of EnforcedRenderingFlags the entity itself maintains.
enum : uint32_t
{
    ENTITYRENDERFLAG_SELECTED = 0x2,
    ENTITYRENDERFLAG_MIRRORED = 0x4,
    ENTITYRENDERFLAG_NOSETMARKERS = 0x800,
};

// StateFlags bits.
enum : uint32_t
{
    ENTITYSTATE_MOUNTEDTOBONE = 0x2,
};

// Multiplayer identity.
enum : uint32_t
{
    MAX_MULTIPLAYER_ENTITIES = 4096,
    NULL_ENTITY_MULTIPLAYER_ID = 4095,
    MAX_DYNAMIC_MULTIPLAYER_ENTITIES = 3072,
    MAX_STATIC_MULTIPLAYER_ENTITIES = 1023,
};

enum : uint8_t
{
    ENTITYROLE_NONE = 0,
    ENTITYROLE_AUTHORITY = 1,
    ENTITYROLE_PROXY = 2,
};

// Game-side object attached to an entity; keeps a back-pointer to it.
// Reflected as "EntityGameplayDelegate" (no properties); game classes
// derive from it and override the hooks.
class EntityGameplayDelegate : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(EntityGameplayDelegate)

public:
    ~EntityGameplayDelegate() override = default;
    virtual void OnProcTargetingAnimRotStart() {}
    virtual void OnProcTargetingAnimRotStop() {}
    virtual void OnScheduledCallback(int callbackId) { (void)callbackId; }
    // A trigger that carries this delegate reports to it instead of calling
    // its script's "OnEnter", "OnExit" and "OnCleared".
    virtual void OnTriggerEntered(class Entity* entity) { (void)entity; }
    virtual void OnTriggerExited(class Entity* entity) { (void)entity; }
    virtual void OnTriggerCleared() {}
    // Playing a sound entry at the entity: may replace the entry's volume
    // multiplier (the base leaves it).
    virtual void GetSoundEntryVolumeMultiplier(const char* entryName, float& multiplier)
    {
        (void)entryName;
        (void)multiplier;
    }

    class Entity* Owner = nullptr;
};

// "Mount to bone" data, created on first use.
struct EntityMountToBone
{
    Matrix Location = Matrix::ONE;
    Vector Rotation = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    Vector Scale = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    NameString BoneName;
    bool RotationValid = true;
    bool ScaleValid = true;
};

// A record of the EntityManager's temporary entity buffer and of
// ListMeAndChildren.
struct EntityListRecord
{
    class Entity* Ent;
    int32_t Value;
};

class Entity : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(Entity)
public:
    // No template, identity transforms, layer 1; joins the live list.
    Entity();
    // Only after Destroy (or for an entity that never had a manager's parent).
    ~Entity() override;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // RTTIPropertiesBase hooks.
    void OnPropertyChanged(const char* propertyName) override;
    void GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices) override;
    void OnAfterDeserialize(uint32_t flags) override;

    // ---- Virtual operations of the entity kinds, in order.
    // The only way to end an entity: network destroy, triggers, weak
    // references, then delete.
    virtual void Destroy();
    // The template's "Lua class", else its entity class name; "Entity" without one.
    virtual const char* GetLuaClassName() const;
    // Binds the template once (asserts "!Template").
    virtual void SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags);
    virtual void OnCreated() {}
    // Only to a template of the same class.
    virtual void ChangeTemplate(EntityTemplate* entityTemplate);
    virtual const HDRColor& GetLocalColor() const;
    virtual void ApplyTemplateOverrides();
    virtual void OnSceneLoaded() {}
    virtual void ReservedHook1() {}
    virtual void ReleaseRenderingContextIf(uint32_t reason);
    virtual void RestoreRenderingContextIf(uint32_t reason);
    virtual bool ShouldRefreshRenderingContext(uint32_t reason) { (void)reason; return false; }
    // Stores the layer and passes it to the rendering context.
    virtual void SetLayer(const uint8_t* layer);
    virtual const BoundingBox4& GetHelperBox() const { return LocalBoundingBox; }
    virtual void ReservedHook2() {}
    // Registers with the trigger support when the template activates triggers.
    virtual void OnInit();
    virtual void ReservedHook3() {}
    // Id 0 destroys the entity; others go to the gameplay delegate.
    virtual void OnScheduledCallback(int callbackId);
    // True = not hit.
    virtual bool TestLineOfSight(const Vector& from, const Vector& to, uint32_t flags, Vector* hit, float* distance)
    {
        (void)from; (void)to; (void)flags; (void)hit; (void)distance;
        return true;
    }
    virtual void DebugDraw(uint32_t renderFlags);
    virtual void ReservedHook4() {}
    // One marker: centre of the world box in x, z and w, its top in y.
    virtual int GetMarkerPositions(Vector* positions, int maxPositionCount) const;
    // The replicated animation (and its progress) of `source`'s property
    // reaches this entity; a mesh entity starts (or advances) it.
    virtual void OnReplicatedAnim(Entity* source, uint32_t property) { (void)source, (void)property; }
    virtual void OnReplicatedAnimProgress(Entity* source, uint32_t property) { (void)source, (void)property; }
    virtual void SetRootAnimProgress(float value) { (void)value; }
    // Joins the layer system's active layer.
    virtual void AssignCurrentLayer();
    virtual void CopyRenderingState(const Entity* other);
    virtual void RefreshRenderingData() {}
    virtual void ReservedHook5() {}
    virtual void ReservedHook6() {}
    virtual void ReservedHook7() {}
    virtual bool ReservedQuery() const { return true; }
    virtual void ReservedHook8() {}
    virtual void NotifyParentFirst(uint32_t value, Entity* origin);
    virtual void NotifyParentSecond(uint32_t value, Entity* origin);
    virtual void Animate(uint32_t flags) { (void)flags; }
    virtual bool RenderWithoutContext(uint32_t renderFlags) { (void)renderFlags; return false; }
    virtual bool RenderExtra(uint32_t renderFlags) { (void)renderFlags; return true; }
    virtual void DrawDebug(const BoundingBox4& box, const Vector& color) { (void)box; (void)color; }
    virtual void ReservedHook9() {}
    virtual void AddChild(Entity* child) { Children.Add(child); }
    // Removes every occurrence, keeping the order of the rest.
    virtual void RemoveChild(Entity* child);
    // Kinds that draw create their context here.
    virtual EntityRenderingContext* CreateRenderingContext() { return nullptr; }
    // Mirrored bit, rendering context, world box, grid, triggers, audio.
    virtual void OnGlobalTransformChanged();
    virtual void ExtendWorldBox(BoundingBox4& box, const Matrix& world) { (void)box; (void)world; }
    virtual void OnGhostModeOn() {}
    virtual void OnGhostModeOff() {}
    // Starts the entity's effects again (compounds: those of their children).
    virtual void RestartEffects() {}

    // ---- Identity (names, GUIDs, template).
    void SetName(const char* name);
    const NameString& GetName() const { return Name; }
    const char* GetNameText() const { return Name.GetTextSafe(); }
    void SetGUID(const SimpleGUID& guid);
    const SimpleGUID& GetGUID() const { return GUID; }
    // A GUID no live entity has, indexed.
    void GenerateGUID();
    EntityTemplate* GetTemplate() const { return Template; }
    const char* GetTemplateName() const;
    SimpleGUID GetTemplateGUID() const;
    // Directory path and name of the template in one shared buffer that the
    // next call overwrites.
    const char* GetTemplateFullName(bool includeRoot) const;
    // Template name, "_" and the lowest free "%03d" number.
    void MakeUniqueName();
    // Template name, "*" and the manager's creation counter.
    void MakeInGameName();
    uint32_t GetTypeId() const { return TypeId; }
    uint32_t GetType() const { return TypeId; }
    // Only for entities made without a template (tests and stand-alone kinds).
    void SetTypeId(uint32_t typeId) { TypeId = typeId; }
    uint32_t GetReusableId() const { return ReusableId; }
    uint32_t GetRandomId() const { return RandomId; }
    void SetRandomId(uint32_t id) { RandomId = id; }
    // The template's "Initialization pass count"; 0 without a template.
    virtual uint32_t GetInitializationPassCount() const;

    // ---- Hierarchy.
    // Re-parents keeping the local matrix (null = the scene root).
    void SetParent(Entity* newParent) { SetParent(newParent, false, false); }
    // Re-parents keeping the world transform.
    void SetParentInPlace(Entity* newParent) { SetParent(newParent, true, false); }
    void SetParent(Entity* newParent, bool keepWorldTransform, bool isInitialization);
    Entity* GetParent() const { return Parent; }
    int GetChildrenCount() const { return Children.Size(); }
    Entity* GetChild(int index) const;
    // Direct child with exactly this name (case-sensitive), or null.
    Entity* GetChildByName(const char* name) const;
    // Appends every direct child whose name contains the text.
    void CollectChildrenContainingName(const char* text, DynArray<Entity*>& out) const;
    // The last ancestor below the scene root (the entity itself at the top).
    Entity* GetTopLevelAncestor();
    void DeleteMe();
    void DeleteChildren();
    // Breadth first: the entity, then its children, theirs...; returns the
    // count, at most maximum (with a console error when it is reached).
    int ListMeAndChildren(EntityListRecord* buffer, int maxEntities);

    // ---- Flags.
    void RaiseFlags(uint32_t mask, bool recursive);
    void ClearFlags(uint32_t mask, bool recursive);
    uint32_t CheckFlag(uint32_t mask) const { return Flags & mask; }
    uint32_t GetFlags() const { return Flags; }
    void Hide(bool recursive);
    void Show(bool recursive);
    bool IsHidden() const { return (Flags & ENTITYFLAG_HIDDEN) != 0; }
    void GhostModeOn() { RaiseFlags(ENTITYFLAG_GHOSTMODE, false); }
    void GhostModeOff() { ClearFlags(ENTITYFLAG_GHOSTMODE, false); }
    bool IsGhostMode() const { return (Flags & ENTITYFLAG_GHOSTMODE) != 0; }
    bool IsPartOfCompoundEntity() const { return (Flags & ENTITYFLAG_COMPOUNDCHILD) != 0; }
    void RaiseReplicationFlag(uint8_t mask, bool recursive);
    void ClearReplicationFlag(uint8_t mask, bool recursive);
    uint8_t CheckReplicationFlag(uint8_t mask) const { return ReplicationFlags & mask; }
    uint32_t GetStateFlags() const { return StateFlags; }
    uint32_t GetGroup() const { return GroupMask; }
    void SetGroup(uint32_t mask) { GroupMask = mask; }
    bool IsInGroups(uint32_t mask) const { return (GroupMask & mask) != 0; }
    void IncreaseDeleteGuardCounter() { ++DeleteGuardCounter; }
    void DecreaseDeleteGuardCounter();
    uint32_t GetDeleteGuardCounter() const { return DeleteGuardCounter; }

    // ---- Multiplayer identity.
    void SetMultiplayerId(uint32_t id);
    uint32_t GetMultiplayerId() const { return MultiplayerId; }
    bool IsMultiplayerAuthority() const { return MultiplayerRole == ENTITYROLE_AUTHORITY; }
    bool IsMultiplayerProxy() const { return MultiplayerRole == ENTITYROLE_PROXY; }
    bool IsMultiplayerEntity() const { return MultiplayerRole != ENTITYROLE_NONE; }
    uint8_t GetMultiplayerRole() const { return MultiplayerRole; }
    void SetMultiplayerRole(uint8_t role) { MultiplayerRole = role; }
    bool IsMultiplayerStatic() const { return MultiplayerStatic; }
    void SetTornOff();
    bool IsTornOff() const { return TornOff; }
    void SetMPAvatarMesh(Entity* mesh) { AvatarMesh = mesh; }
    Entity* GetMPAvatarMesh() const { return AvatarMesh.Get(); }
    bool IsNetDestroyPending() const { return NetDestroyPending; }
    void SetNetDestroyPending() { NetDestroyPending = true; }
    uint8_t GetReplicationFlags() const { return ReplicationFlags; }
    // Queues an authority entity with the multiplayer engine once per update
    // (IsDirty until the update is sent).
    void MarkDirty();
    void MarkReplicationDirty() { MarkDirty(); }
    // MarkDirty, then bit index (mod 64) in the send and the collect mask.
    void MarkMPPropertyChanged(uint32_t index);
    void MarkPropertyDirty(uint32_t index) { MarkMPPropertyChanged(index); }
    // The update was sent: IsDirty and the send mask are cleared; the
    // collect mask stays for the network step's collection.
    void ClearReplicationDirty();
    bool IsDirty() const { return ReplicationDirty; }
    bool IsReplicationDirty() const { return ReplicationDirty; }
    uint64_t GetMPSendMask() const { return DirtyPropertyMasks[0]; }
    uint64_t GetMPCollectMask() const { return DirtyPropertyMasks[1]; }
    // A different owner (a Player, or none) queues the entity so that its
    // next update carries the owner; the same owner again does nothing.
    void SetPlayerOwner(SafePointerRoot* owner);
    Player* GetPlayerOwner() const;
    bool IsOwnedByLocalPlayer() const;

    // ---- Replicated properties (EntityReplication.cpp). The container
    // exists only for entities with a multiplayer role; the entity owns it.
    MultiplayerPropertyContainer* GetMultiplayerProperties() const { return MultiplayerProperties; }
    // Makes the container with the three common properties (position xz,
    // height, heading) set from the local transform.
    MultiplayerPropertyContainer* CreateMultiplayerProperties();
    void DestroyMultiplayerProperties();
    // Adders: the new property's index, -1 without a container or when the
    // container is full.
    int32_t MPPropAddFloat(uint8_t type, uint8_t flags, float value, float valMin, float valMax, float valStep);
    int32_t MPPropAddBool(bool value, uint8_t type, uint8_t flags);
    int32_t MPPropAddVec(const Vector& value, uint8_t type, uint8_t flags);
    int32_t MPPropAddInt(int32_t value, uint8_t type, uint8_t flags, int32_t valMin, int32_t valMax);
    int32_t MPPropAddEntity(uint8_t flags);
    int32_t MPPropAddAnim(uint8_t flags);
    // Setters: nothing without a container; a change marks the property and
    // lists the entity for collection and ticking.
    void MPPropSetFloat(uint32_t index, float value, bool breakLerp = false);
    void MPPropSetInt(uint32_t index, int32_t value, bool breakLerp = false);
    void MPPropSetBool(uint32_t index, bool value, bool breakLerp = false);
    void MPPropSetVec(uint32_t index, const Vector& value, bool breakLerp = false);
    void MPPropSetVec3(uint32_t index, const Vector3& value, bool breakLerp = false);
    void MPPropSetAnim(uint32_t index, const ReplicatedAnim& anim);
    void MPPropSetEntity(uint32_t index, Entity* entity);
    // The low three bytes of encoded: id, time and progress bytes.
    void MPPropSetEncAnimData(uint32_t animIndex, uint32_t progressIndex, int32_t encoded);
    void MPPropSetPosition(const Vector& position, bool breakLerp = false);
    void MPPropSetRotation(const Vector& angles);
    void MPPropSetLocation(const Matrix& transform, bool breakLerp = false);
    void MPPropSetType(uint32_t index, uint8_t type);
    // Getters of the shown values; defaults without a container or property.
    float MPPropGetFloat(uint32_t index) const;
    int32_t MPPropGetInt(uint32_t index) const;
    bool MPPropGetBool(uint32_t index) const;
    const Vector& MPPropGetVec(uint32_t index) const;
    Entity* MPPropGetEntity(uint32_t index) const;
    uint8_t MPPropGetType(uint32_t index) const;
    ReplicatedAnim GetReplicatedAnimState(uint32_t index = 255) const;
    Vector GetReplicatedPosition() const;
    Vector GetReplicatedRotation() const;
    // True only while the tick that moved the value runs its callbacks.
    bool MPPropHasChanged(uint32_t index) const;
    bool MPPropHasChangedPosition() const;
    bool MPPropHasChangedRotation() const;
    void MPPropRaiseFlag(uint32_t index, uint8_t flags);
    void MPPropClearFlag(uint32_t index, uint8_t flags);
    void MPPropRaisePositionFlag(uint8_t flags);
    void MPPropClearPositionFlag(uint8_t flags);
    void MPPropRaiseRotationFlag(uint8_t flags);
    void MPPropClearRotationFlag(uint8_t flags);
    // Mesh entities only: the root animation goes to holder's properties.
    void ReplicateAnimEnable(Entity* holder, uint32_t animIndex, uint32_t progressIndex);
    void ReplicateAnimDisable();
    // The authority samples the changed properties (the collect mask).
    void CollectMultiplayerProperties(int64_t now, int64_t past);
    // Plays the samples back; true while some remain.
    bool ApplyMultiplayerProperties(int64_t now);
    void SerializeMultiplayerProperties(MultiplayerPropertyData& data, uint64_t& serverOwned, uint64_t& breakLerp);
    // False when the stream does not hold exactly the dirty properties.
    bool DeserializeMultiplayerProperties(MultiplayerPropertyData& data, uint64_t dirty, uint64_t breakLerp,
                                          int64_t time, bool create);
    void ApplyReplicatedTransform();

    // ---- Gameplay delegate.
    void SetGameplayDelegate(EntityGameplayDelegate* gameplayDelegate, bool owned);
    EntityGameplayDelegate* GetGameplayDelegate() const { return GameplayDelegate.Get(); }
    void OnProcTargetingAnimRotStart();
    void OnProcTargetingAnimRotStop();

    // ---- Visibility and rendering.
    void SetVisibleInCombatView(uint8_t value);
    void SetVisibleInTacticalView(uint8_t value);
    bool IsVisibleInCombatView() const { return (BlockRenderingMask & ENTITYBLOCKRENDERINGMASK_COMBATVIEW) == 0; }
    bool IsVisibleInTacticalView() const { return (BlockRenderingMask & ENTITYBLOCKRENDERINGMASK_TACTICALVIEW) == 0; }
    bool IsVisibleInGame() const;
    uint32_t GetBlockRenderingMask() const { return BlockRenderingMask; }
    uint8_t GetMinimumQualityLevel() const { return MinimumQualityLevel; }
    uint8_t GetLayer() const { return Layer; }
    void SetLayer(uint8_t layer) { SetLayer(&layer); }
    EntityRenderingContext* GetRenderingContext() const { return RenderingContext; }
    void DeleteRenderingContext();
    void RecreateRenderingContext(bool feedTransform);
    uint32_t GetEnforcedRenderingFlags() const { return EnforcedRenderingFlags; }
    uint8_t GetRenderingPass() const { return RenderingPass; }
    float GetSortOffset() const { return SortOffset; }
    bool GetSortOffsetFromTemplate() const { return SortOffsetFromTemplate; }
    float GetCameraDistanceSortOffsetMultiplier() const { return CameraDistanceSortOffsetMultiplier; }
    // This frame's render request (EntityGathering.cpp): the rendering
    // context is registered with the renderer, else RenderWithoutContext.
    bool Render(uint32_t renderFlags);
    // The context's own bounds become the local box; false when it has none.
    bool RefreshBoundsFromRenderingContext();

    // ---- Scripts.
    void ExecuteScript(const char* methodName);
    // The Game's tick list: "OnTick" each logic step, "OnSmoothTick" each frame.
    void EnableTickCallback();
    void DisableTickCallback();
    // The entity's Lua method "OnTick" / "OnSmoothTick", without arguments.
    void CallOnTick();
    void CallOnSmoothTick();
    // Script texts and numbered callbacks on the clock chosen by flags AND 0xC
    // (SCRIPTCALL_GAMETIME, _GAMEPLAYTIME, _SYSTEMTIME).
    void ScheduleScriptCall(const char* text, uint32_t flags, float delay);
    // Every text for null; in every scheduler that exists.
    void DeleteScriptCalls(const char* text);
    void DeleteCallbacks(int callbackNumber);
    // Seconds until the callback is due; -1 when it is not scheduled.
    float GetCallbackRemainingTime(int callbackNumber, uint32_t flags);
    bool IsMesh() const;
    bool IsFlag() const;
    bool IsGraph() const;
    bool IsTrigger() const;
    bool IsCompound() const;
    bool IsSFX() const;
    bool IsInGameUI() const;
    bool IsGraphNode() const;
    void AddUnitToPhysXDynamicWorld() {}
    void AddTowerToPhysXDynamicWorld() {}
    const char* GetTemplatePropertyValueAsString(const char* name) const;
    bool SetTemplatePropertyFromString(const char* name, const char* text);

    // ---- Transforms (world = local x parent world; row vectors).
    void SetLocalPosition(const Vector& position);
    void SetLocalPosition3(float x, float y, float z) { SetLocalPosition(Vector(x, y, z, 1.0f)); }
    void SetLocalRotation(const Vector& degrees);
    void SetLocalRotation3(float x, float y, float z) { SetLocalRotation(Vector(x, y, z, 1.0f)); }
    void SetLocalScale(const Vector& scale);
    void SetLocalScale3(float x, float y, float z) { SetLocalScale(Vector(x, y, z, 1.0f)); }
    void SetLocalUScale(float s) { SetLocalScale(Vector(s, s, s, 1.0f)); }
    void SetLocalLocationMatrix(const Matrix& matrix);
    void SetGlobalLocationMatrix(const Matrix& matrix);
    void SetGlobalPosition(const Vector& position);
    void SetGlobalPosition3(float x, float y, float z) { SetGlobalPosition(Vector(x, y, z, 1.0f)); }
    void SetGlobalRotation(const Vector& degrees);
    void SetGlobalRotation3(float x, float y, float z) { SetGlobalRotation(Vector(x, y, z, 1.0f)); }
    void SetGlobalScale(const Vector& scale);
    void SetGlobalScale3(float x, float y, float z) { SetGlobalScale(Vector(x, y, z, 1.0f)); }
    void SetGlobalUScale(float s) { SetGlobalScale(Vector(s, s, s, 1.0f)); }
    void CopyLocalLocation(const Entity* other);
    void CopyGlobalLocation(const Entity* other);
    const Vector& GetLocalPosition() const { return LocalLocationMatrix.v[3]; }
    const Matrix& GetLocalLocationMatrix() const { return LocalLocationMatrix; }
    const Vector& GetGlobalPosition() const { return GlobalLocationMatrix.v[3]; }
    const Matrix& GetGlobalLocationMatrix() const { return GlobalLocationMatrix; }
    const Vector& GetGlobalDirVector() const { return GlobalLocationMatrix.v[2]; }
    const Vector& GetGlobalSideVector() const { return GlobalLocationMatrix.v[0]; }
    const Vector& GetGlobalUpVector() const { return GlobalLocationMatrix.v[1]; }
    const Vector& GetGlobalTargetingPoint() const { return GlobalLocationMatrix.v[3]; }
    const Vector& GetLocalRotation();
    const Vector& GetLocalScale();
    const Vector& GetGlobalRotation();
    const Vector& GetGlobalScale();
    void RefreshLocalRotation();
    void RefreshLocalScale();
    void RefreshGlobalRotation();
    void RefreshGlobalScale();
    const Matrix& GetInversedGlobalLocationMatrix();
    const BoundingBox4& GetLocalBoundingBox() const { return LocalBoundingBox; }
    // Replaces the local box and refreshes the world box and the grid.
    void SetLocalBoundingBox(const BoundingBox4& box);
    const BoundingBox4& GetWorldBoundingBox() const { return WorldBoundingBox; }
    float GetDistanceToBoundingBox(const Vector& point);
    // World box, context bounds and grid without a move (steps 2 to 4 of
    // OnGlobalTransformChanged).
    void RefreshBoundsAndGrid();
    // World = local x parent world (axis rows normalised under
    // ENTITYFLAG_PARENTNOSCALE), then OnGlobalTransformChanged.
    void UpdateWorldTransform();
    void UpdateGridRegistration(const BoundingBox4& worldBox);
    void RemoveFromGrid();
    const GridCellRange& GetPrimaryCells() const { return PrimaryCells; }
    const GridCellRange& GetSecondaryCells() const { return SecondaryCells; }

    // ---- Mount to bone.
    const NameString& GetMountBone() const;
    void SetMountBone(const NameString& bone);
    const Matrix& GetMountLocation() const;
    void SetMountLocation(const Matrix& location);
    const Vector& GetMountPosition() const;
    void SetMountPosition(const Vector& position);
    const Vector& GetMountRotation();
    void SetMountRotation(const Vector& rotation);
    const Vector& GetMountScale();
    void SetMountScale(const Vector& scale);
    void Remount();
    // Kept by the mesh entity that holds this one on a bone.
    void SetMountedToBone(bool mounted);
    bool IsMountedToBone() const { return (StateFlags & ENTITYSTATE_MOUNTEDTOBONE) != 0; }
    const EntityMountToBone* GetMountToBone() const { return MountToBone; }

    // ---- Entity sets.
    // The sets the entity belongs to (kept by the entity-set code).
    EntitySetHelper* GetSetMembership() const { return SetMembership; }
    EntitySetHelper* GetOrCreateSetMembership();
    // Joins the set of that name (ignoring case); a missing set is created,
    // after a purge of the scene's sets, when `create` is set.
    void AddToSet(const char* setName, bool create = true);
    void RemoveFromSet(const char* setName);
    int GetSetsCount();
    // The name of the index-th set in GUID order; null out of range.
    const char* GetSetName(int index);

    // ---- Audio.
    void ReleaseAudioStub();
    void UpdateAudioStubTransform();
    // The stub, created from the world transform on first use.
    EntityAudioStub* GetAudioStub();
    bool HasAudioStub() const { return AudioStub != nullptr; }
    uint32_t PlaySound(const char* name, const SoundParamWrapper* params);
    // These post nothing on an entity that never had a stub.
    void StopSound(uint32_t id, float time);
    void StopAllSounds(float time) { StopSound(0xFFFFFFFFu, time); }
    void ExitLoop(uint32_t id);
    void PauseSound(uint32_t id, int channel, float time);
    void ResumeSound(uint32_t id, int channel, float time);
    void SetVolume(uint32_t curve, uint32_t id, float volume, float time);
    void SetVelocityForDopplerEffect(const Vector& velocity);
    void SetSoundAltitudeOverride(float altitude);
    // Script argument orders.
    void ScriptPauseSound(uint32_t id, float time, int channel) { PauseSound(id, channel, time); }
    void ScriptResumeSound(uint32_t id, float time, int channel) { ResumeSound(id, channel, time); }
    void ScriptSetVolume(float volume, float time, uint32_t curve, uint32_t id) { SetVolume(curve, id, volume, time); }

    // ---- Live list (every constructed entity, newest first).
    Entity* GetNextLive() const { return NextLive; }
    uint32_t GetLastRenderedFrame() const { return LastRenderedFrame; }
    void SetLastRenderedFrame(uint32_t frame) { LastRenderedFrame = frame; }

    // The triggers the entity is in; only for entities whose template
    // activates triggers (owned, made by EntityTriggerSupport).
    EntityTriggerHelper* GetTriggerHelper() const { return TriggerHelper; }
    uint8_t CheckSystemFlag(uint8_t mask) const { return SystemFlags & mask; }
    void RaiseSystemFlag(uint8_t mask) { SystemFlags |= mask; }
    void ClearSystemFlag(uint8_t mask) { SystemFlags &= static_cast<uint8_t>(~mask); }

protected:
    friend class EntityManager;

    // Propagates a transform change to the entity and its subtree (from the
    // first or the second listed record).
    void PropagateTransform(int firstIndex);
    void UpdateSubtreeRecursively();
    void ResolveVisibility();

    // What every frame's gathering and render walk read of each entity, kept
    // together at the front: a scene of thousands outgrows the caches, and
    // each entity then costs the walks the lines these fields lie on. The
    // render walk reads only the first line (with the table of virtual
    // functions), up to the layer.
    EntityRenderingContext* RenderingContext = nullptr;
    uint32_t Flags = 0;
    uint32_t BlockRenderingMask = 0;
    uint32_t EnforcedRenderingFlags = 0;
    uint32_t RequestedFrameRate = 0;
    uint32_t LastRenderedFrame = 0;
    uint8_t MinimumQualityLevel = 0;
    uint8_t Layer = 1;
    Matrix GlobalLocationMatrix = Matrix::ONE;
    BoundingBox4 LocalBoundingBox = BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));

    SimpleGUID GUID;
    EntityTemplate* Template = nullptr;
    uint32_t TypeId = 0;
    uint32_t GroupMask = ENTITYGROUP_NONE;
    Entity* Parent = nullptr;
    NameString Name;
    uint32_t ReusableId = 0;
    uint32_t RandomId = 0;
    bool ReplicationDirty = true;
    uint64_t DirtyPropertyMasks[2] = {0, 0};
    uint32_t StateFlags = 0;
    uint8_t SystemFlags = 0;
    DynArray<Entity*> Children;
    SafePointer<EntityGameplayDelegate> GameplayDelegate;
    bool OwnsGameplayDelegate = true;
    EntitySetHelper* SetMembership = nullptr;
    EntityMountToBone* MountToBone = nullptr;
    EntityAudioStub* AudioStub = nullptr;
    uint32_t DeleteGuardCounter = 0;
    float SortOffset = 0.0f;
    bool SortOffsetFromTemplate = true;
    float CameraDistanceSortOffsetMultiplier = 1.0f;
    SafePointer<Entity> AvatarMesh;
    MultiplayerPropertyContainer* MultiplayerProperties = nullptr;  // owned
    uint32_t MultiplayerId = NULL_ENTITY_MULTIPLAYER_ID;
    SafePointer<SafePointerRoot> PlayerOwner;  // a Player
    uint8_t ReplicationFlags = 0;
    uint8_t MultiplayerRole = ENTITYROLE_NONE;
    bool TornOff = false;
    bool NetDestroyPending = false;
    bool MultiplayerStatic = false;

    Matrix LocalLocationMatrix = Matrix::ONE;
    BoundingBox4 WorldBoundingBox;
    Matrix InverseGlobalMatrix = Matrix::ONE;
    Vector LocalRotationCache;
    Vector LocalScaleCache = Vector(1, 1, 1, 1);
    Vector GlobalRotationCache;
    Vector GlobalScaleCache = Vector(1, 1, 1, 1);
    bool LocalRotationValid = false;
    bool LocalScaleValid = false;
    bool GlobalRotationValid = false;
    bool GlobalScaleValid = false;
    bool InverseValid = false;
    GridCellRange PrimaryCells;
    GridCellRange SecondaryCells;

    uint8_t RenderingPass = 0;
    uint8_t VisibleInCombatView = ENTITYOVERRIDETEMPLATEFLAG_TEMPLATEDEFAULT;
    uint8_t VisibleInTacticalView = ENTITYOVERRIDETEMPLATEFLAG_TEMPLATEDEFAULT;

    Entity* NextLive = nullptr;
    Entity* PreviousLive = nullptr;

public:
    // Declared after the fields the frame's walks read, which come first.
    EntityTriggerHelper* TriggerHelper = nullptr;
    uint32_t MarkerMask = 0;

protected:

private:
    // Accessors of the reflected properties.
    Entity* const& GetParentRef() const { return Parent; }
    void SetParentFrom(Entity* const* parent) { SetParent(*parent); }
    const uint8_t& GetLayerRef() const { return Layer; }
    void SetLayerFrom(const uint8_t* layer) { SetLayer(layer); }
    const Vector& GetLocalPositionRef() const { return LocalLocationMatrix.v[3]; }
    void SetNameFrom(const NameString& name) { SetName(name.GetText()); }
    void SetMountBoneFrom(const NameString& bone) { SetMountBone(bone); }
    EntityMountToBone* GetOrCreateMountToBone();
    void UnmountFromParent();
};
