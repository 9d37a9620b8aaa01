// Entity: the replicated-property operations. Changes made on the authority
// are marked in the entity's masks, queued with the multiplayer engine and
// listed with the Game for collection (once per network step) and ticking
// (once per frame); without an engine the entity plays its own changes back
// with the same delay. Game thread only.
#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Multiplayer/Player.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"

namespace
{
// Needs static storage: MPPropGetVec returns a reference, so its fallback value must outlive the
// call.
const Vector ZERO_VECTOR(0.0f, 0.0f, 0.0f, 0.0f);

// The answer of GetReplicatedAnimState for an entity without a container: ResID 0xFF at time 0,
// not looped.
ReplicatedAnim NoAnimation()
{
    ReplicatedAnim none;
    none.Time = 0.0f;
    none.ResID = 0xFF;
    none.Looped = false;
    return none;
}
}  // namespace

// ---------------------------------------------------------------------------
// The Game's per-frame hooks.

bool EntityHasMultiplayerProperties(const Entity* entity)
{
    return entity && entity->GetMultiplayerProperties();
}

// A false result has three causes the caller cannot tell apart: a null entity, an entity without a
// container, or a container whose Tick returned false.
bool EntityApplyMultiplayerProperties(Entity* entity, int64_t realTime)
{
    return entity && entity->GetMultiplayerProperties() && entity->ApplyMultiplayerProperties(realTime);
}

void EntityCollectMultiplayerProperties(Entity* entity, int64_t time, int64_t previousTime)
{
    // The container is tested before the call because CollectMultiplayerProperties treats a
    // missing one as a failed check, and DestroyMultiplayerProperties does not itself take the
    // entity off the Game's lists.
    if (entity && entity->GetMultiplayerProperties())
        entity->CollectMultiplayerProperties(time, previousTime);
}

// ---------------------------------------------------------------------------
// Dirty marks and the owner

void Entity::MarkDirty()
{
    // After the first mark, further calls return here until ClearReplicationDirty, so the engine
    // is told once per round of changes. Without authority neither the flag nor the queue is
    // touched.
    if (ReplicationDirty || !IsMultiplayerAuthority())
        return;
    if (gMultiplayerEngine)
        gMultiplayerEngine->MarkEntityDirty(this);
    ReplicationDirty = true;
}

// The same change goes into two masks because they are emptied at different times: the first by
// ClearReplicationDirty, the second by CollectMultiplayerProperties. The bits are set even when
// MarkDirty returns early, so later changes of an entity that is already queued are still
// recorded. The bit number wraps at 64: index 3 sets mask 0x8, and index 67 would set the same
// bit.
void Entity::MarkMPPropertyChanged(uint32_t index)
{
    MarkDirty();
    const uint64_t bit = uint64_t(1) << (index % 64);
    DirtyPropertyMasks[0] |= bit;
    DirtyPropertyMasks[1] |= bit;
}

// Empties only the first mask. The second still holds changes waiting for collection, and clearing
// it here would lose them. Once the flag is down, the next MarkDirty queues the entity again.
void Entity::ClearReplicationDirty()
{
    ReplicationDirty = false;
    DirtyPropertyMasks[0] = 0;
}

// A new owner marks the entity dirty without setting a property bit, so an entity can be queued
// while its masks are zero. Setting the present owner again does nothing.
void Entity::SetPlayerOwner(SafePointerRoot* owner)
{
    if (PlayerOwner.Get() == owner)
        return;
    PlayerOwner = owner;
    MarkDirty();
}

// The cast is unchecked: SetPlayerOwner accepts any SafePointerRoot, but what it is given must be
// a Player or null.
Player* Entity::GetPlayerOwner() const { return static_cast<Player*>(PlayerOwner.Get()); }

bool Entity::IsOwnedByLocalPlayer() const
{
    const Player* owner = GetPlayerOwner();
    return owner && owner->IsLocal();
}

// ---------------------------------------------------------------------------
// The container

MultiplayerPropertyContainer* Entity::CreateMultiplayerProperties()
{
    // One container per entity: a second call trips the check and gets the existing container back
    // unchanged. The text after && is always true and only gives the check its message.
    if (!BR_CHECK(!MultiplayerProperties && "!MultiplayerProperties"))
        return MultiplayerProperties;
    MultiplayerProperties = new MultiplayerPropertyContainer();
    // These three must be added first and in this order, because the MPPROPCOMMON_ indices address
    // them by position. Properties of an entity kind are added after this method has returned.
    MultiplayerProperties->AddVec(Vector(0.0f, 0.0f, 0.0f, 1.0f), MPPROPTYPE_VEC_POSXZ, MPPROPFLAG_NULL);
    MultiplayerProperties->AddFloat(MPPROPTYPE_FLOAT_POSY, MPPROPFLAG_NULL, 0.0f, 0.0f, 1.0f, 0.01f);
    MultiplayerProperties->AddVec(Vector(0.0f, 0.0f, 0.0f, 1.0f), MPPROPTYPE_VEC_ANGLEY, MPPROPFLAG_NULL);
    BR_ASSERT(MultiplayerProperties->GetPropertyNum() == int32_t(MPPROPCOMMON_MAX) &&
              "MultiplayerProperties->GetPropertyNum() == MPPROPCOMMON_MAX");
    // Fills the fresh container from the entity's present transform, so that reading the
    // replicated position does not give the defaults added above.
    MPPropSetPosition(GetLocalPosition(), false);
    const Vector& angles = GetLocalRotation();  // refreshes the cached angles when out of date
    if (MultiplayerProperties->SetVec(MPPROPCOMMON_ROT, angles, false, false))
    {
        MarkMPPropertyChanged(MPPROPCOMMON_ROT);
        gGame.RegisterMPPropsEntity(this, true);
    }
    // Registers whatever the setters reported. An entity whose transform equals the defaults
    // yields no change, and this call is then the one that lists it.
    gGame.RegisterMPPropsEntity(this, true);
    return MultiplayerProperties;
}

// Can be called repeatedly, since deleting null does nothing. The pointer must become null: the
// setters and getters test it to fall back to doing nothing or to a default value.
void Entity::DestroyMultiplayerProperties()
{
    delete MultiplayerProperties;
    MultiplayerProperties = nullptr;
    AvatarMesh.Reset();
}

// Like the other MPPropAdd methods, it needs CreateMultiplayerProperties first and gives -1
// without it. Test the result before using it as an index: the setters and getters take uint32_t,
// where -1 becomes 4294967295.
int32_t Entity::MPPropAddFloat(uint8_t type, uint8_t flags, float value, float valMin, float valMax, float valStep)
{
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return -1;
    return MultiplayerProperties->AddFloat(type, flags, value, valMin, valMax, valStep);
}

int32_t Entity::MPPropAddBool(bool value, uint8_t type, uint8_t flags)
{
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return -1;
    return MultiplayerProperties->AddBool(value, type, flags);
}

int32_t Entity::MPPropAddVec(const Vector& value, uint8_t type, uint8_t flags)
{
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return -1;
    return MultiplayerProperties->AddVec(value, type, flags);
}

int32_t Entity::MPPropAddInt(int32_t value, uint8_t type, uint8_t flags, int32_t valMin, int32_t valMax)
{
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return -1;
    return MultiplayerProperties->AddInt(value, type, flags, valMin, valMax);
}

// Takes no start value; the reference is filled in later through MPPropSetEntity.
int32_t Entity::MPPropAddEntity(uint8_t flags)
{
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return -1;
    return MultiplayerProperties->AddEntity(flags);
}

int32_t Entity::MPPropAddAnim(uint8_t flags)
{
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return -1;
    return MultiplayerProperties->AddAnim(flags);
}

// ---------------------------------------------------------------------------
// Setters: each marks its own change.

namespace
{
// The common end of the value setters. The container reports whether the stored value really
// changed; if not, the entity is neither marked nor listed, so setting the same value each frame
// causes no replication work.
void Changed(Entity* entity, uint32_t index, bool changed)
{
    if (!changed)
        return;
    entity->MarkMPPropertyChanged(index);
    gGame.RegisterMPPropsEntity(entity, true);
}
}  // namespace

// Without a container the value setters drop the value silently, unlike the MPPropAdd methods,
// which trip a check. Callers may therefore set values on entities that are not replicated.
void Entity::MPPropSetFloat(uint32_t index, float value, bool breakLerp)
{
    if (MultiplayerProperties)
        Changed(this, index, MultiplayerProperties->SetFloat(index, value, breakLerp, false));
}

void Entity::MPPropSetInt(uint32_t index, int32_t value, bool breakLerp)
{
    if (MultiplayerProperties)
        Changed(this, index, MultiplayerProperties->SetInt(index, value, breakLerp, false));
}

void Entity::MPPropSetBool(uint32_t index, bool value, bool breakLerp)
{
    if (MultiplayerProperties)
        Changed(this, index, MultiplayerProperties->SetBool(index, value, breakLerp, false));
}

void Entity::MPPropSetVec(uint32_t index, const Vector& value, bool breakLerp)
{
    if (MultiplayerProperties)
        Changed(this, index, MultiplayerProperties->SetVec(index, value, breakLerp, false));
}

// w is stored as 0; a property that needs another w has to go through MPPropSetVec.
void Entity::MPPropSetVec3(uint32_t index, const Vector3& value, bool breakLerp)
{
    MPPropSetVec(index, Vector(value.x, value.y, value.z, 0.0f), breakLerp);
}

void Entity::MPPropSetAnim(uint32_t index, const ReplicatedAnim& anim)
{
    if (MultiplayerProperties)
        Changed(this, index, MultiplayerProperties->SetAnim(index, anim, false));
}

void Entity::MPPropSetEntity(uint32_t index, Entity* entity)
{
    if (MultiplayerProperties)
        Changed(this, index, MultiplayerProperties->SetEntity(index, entity, false));
}

// Splits the low 24 bits into three bytes, lowest first, for DecodeAnim: 0x00030201 gives 01, 02,
// 03, and the top byte is ignored. One encoded value feeds two properties, and each is marked only
// if its own value changed.
void Entity::MPPropSetEncAnimData(uint32_t animIndex, uint32_t progressIndex, int32_t encoded)
{
    const uint32_t bits = uint32_t(encoded);
    const uint8_t bytes[3] = {uint8_t(bits & 0xFF), uint8_t((bits >> 8) & 0xFF), uint8_t((bits >> 16) & 0xFF)};
    float progress = 0.0f;
    const ReplicatedAnim anim = ReplicatedEnc::DecodeAnim(bytes, progress);
    MPPropSetAnim(animIndex, anim);
    MPPropSetFloat(progressIndex, progress, false);
}

// Position lives in two properties. The vector is passed on whole, but its y is not what counts on
// reading: GetReplicatedPosition takes y from the float property, so both must be set together.
void Entity::MPPropSetPosition(const Vector& position, bool breakLerp)
{
    MPPropSetVec(MPPROPCOMMON_POSXZ, position, breakLerp);
    MPPropSetFloat(MPPROPCOMMON_POSY, position.y, breakLerp);
}

void Entity::MPPropSetRotation(const Vector& angles) { MPPropSetVec(MPPROPCOMMON_ROT, angles, false); }

// Only the position can break interpolation; the rotation is set with false whatever the caller
// asked for. The scale from the decomposition is dropped, as no common property holds it.
void Entity::MPPropSetLocation(const Matrix& transform, bool breakLerp)
{
    Vector translation, angles, scale;
    transform.Decompose(translation, angles, scale);
    MPPropSetPosition(translation, breakLerp);
    MPPropSetVec(MPPROPCOMMON_ROT, angles, false);
}

// Unlike a value, a new type sets no mark and does not list the entity, so this call alone
// triggers no replication.
void Entity::MPPropSetType(uint32_t index, uint8_t type)
{
    if (MultiplayerProperties)
        MultiplayerProperties->SetType(index, type);
}

// ---------------------------------------------------------------------------
// Getters

float Entity::MPPropGetFloat(uint32_t index) const
{
    return MultiplayerProperties ? MultiplayerProperties->GetFloat(index) : 0.0f;
}

int32_t Entity::MPPropGetInt(uint32_t index) const
{
    return MultiplayerProperties ? MultiplayerProperties->GetInt(index) : 0;
}

bool Entity::MPPropGetBool(uint32_t index) const
{
    return MultiplayerProperties ? MultiplayerProperties->GetBool(index) : false;
}

const Vector& Entity::MPPropGetVec(uint32_t index) const
{
    // Returned by reference, so do not keep the result across DestroyMultiplayerProperties; copy
    // it when it is needed longer.
    return MultiplayerProperties ? MultiplayerProperties->GetVec(index) : ZERO_VECTOR;
}

Entity* Entity::MPPropGetEntity(uint32_t index) const
{
    return MultiplayerProperties ? MultiplayerProperties->GetEntity(index) : nullptr;
}

// Gives MPPROPTYPE_UNKNOWN both without a container and for an index that Find does not know.
uint8_t Entity::MPPropGetType(uint32_t index) const
{
    if (!MultiplayerProperties)
        return MPPROPTYPE_UNKNOWN;
    const MultiplayerProperty* p = MultiplayerProperties->Find(index);
    return p ? static_cast<uint8_t>(p->Type) : MPPROPTYPE_UNKNOWN;
}

ReplicatedAnim Entity::GetReplicatedAnimState(uint32_t index) const
{
    return MultiplayerProperties ? MultiplayerProperties->GetAnim(index) : NoAnimation();
}

Vector Entity::GetReplicatedPosition() const
{
    // The common properties are read only when all of them exist. The zero vector returned
    // otherwise looks the same as a real position at the origin, so callers that care must test
    // for the container.
    if (!MultiplayerProperties || MultiplayerProperties->GetPropertyNum() < int32_t(MPPROPCOMMON_MAX))
        return ZERO_VECTOR;
    Vector position = MultiplayerProperties->GetVec(MPPROPCOMMON_POSXZ);
    // Rejoins the two halves: after MPPropSetPosition with (3, 5, 7), x and z come from the vector
    // property and the 5 from the float.
    position.y = MultiplayerProperties->GetFloat(MPPROPCOMMON_POSY);
    return position;
}

Vector Entity::GetReplicatedRotation() const
{
    if (!MultiplayerProperties || MultiplayerProperties->GetPropertyNum() < int32_t(MPPROPCOMMON_MAX))
        return ZERO_VECTOR;
    return MultiplayerProperties->GetVec(MPPROPCOMMON_ROT);
}

// ---------------------------------------------------------------------------
// Change tests and flags

bool Entity::MPPropHasChanged(uint32_t index) const
{
    // Reads the Changed flag kept in the property itself, not the entity's dirty masks, so
    // ClearReplicationDirty does not affect the answer.
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return false;
    const MultiplayerProperty* p = MultiplayerProperties->Find(index);
    return p && p->Changed;
}

bool Entity::MPPropHasChangedPosition() const
{
    // Either half counts as a move, since height is stored apart from x and z.
    return MPPropHasChanged(MPPROPCOMMON_POSXZ) || MPPropHasChanged(MPPROPCOMMON_POSY);
}

bool Entity::MPPropHasChangedRotation() const { return MPPropHasChanged(MPPROPCOMMON_ROT); }

// Adds to the flags already there: 0x5 raised with 0x2 gives 0x7. An unknown index is ignored, and
// a flag change does not mark the entity for replication.
void Entity::MPPropRaiseFlag(uint32_t index, uint8_t flags)
{
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return;
    if (MultiplayerProperty* p = MultiplayerProperties->Find(index))
        p->Flags = static_cast<uint8_t>(p->Flags | flags);
}

void Entity::MPPropClearFlag(uint32_t index, uint8_t flags)
{
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return;
    // The complement is computed as an int, hence the cast back to eight bits: 0x7 cleared of 0x2
    // leaves 0x5.
    if (MultiplayerProperty* p = MultiplayerProperties->Find(index))
        p->Flags = static_cast<uint8_t>(p->Flags & ~flags);
}

// Both halves get the same flags; raising them on one index alone would treat height differently
// from x and z.
void Entity::MPPropRaisePositionFlag(uint8_t flags)
{
    MPPropRaiseFlag(MPPROPCOMMON_POSXZ, flags);
    MPPropRaiseFlag(MPPROPCOMMON_POSY, flags);
}

void Entity::MPPropClearPositionFlag(uint8_t flags)
{
    MPPropClearFlag(MPPROPCOMMON_POSXZ, flags);
    MPPropClearFlag(MPPROPCOMMON_POSY, flags);
}

void Entity::MPPropRaiseRotationFlag(uint8_t flags) { MPPropRaiseFlag(MPPROPCOMMON_ROT, flags); }
void Entity::MPPropClearRotationFlag(uint8_t flags) { MPPropClearFlag(MPPROPCOMMON_ROT, flags); }

// ---------------------------------------------------------------------------
// Animation replication of a mesh

void Entity::ReplicateAnimEnable(Entity* holder, uint32_t animIndex, uint32_t progressIndex)
{
    // Guards the static_cast below, which is valid only for a mesh. Other entities are ignored
    // without a message.
    if (!IsMesh())
        return;
    // The progress property must directly follow its animation, for example 5 and 6. Both indices
    // are then narrowed to eight bits, so they have to stay below 256.
    BR_ASSERT(animIndex + 1 == progressIndex && "propAnim + 1 == propAnimProgress");
    static_cast<MeshEntity*>(this)->SetAnimationSource(holder, static_cast<uint8_t>(animIndex),
                                                       static_cast<uint8_t>(progressIndex));
    // Listed only after the source is set, so the Game does not meet a mesh whose holder and
    // indices are still missing.
    gGame.RegisterAnimationReplication(this);
}

void Entity::ReplicateAnimDisable()
{
    // Only takes the mesh off the Game's list; the holder and indices given to SetAnimationSource
    // stay as they were.
    if (IsMesh())
        gGame.UnregisterAnimationReplication(this);
}

// ---------------------------------------------------------------------------
// Replication steps

void Entity::CollectMultiplayerProperties(int64_t now, int64_t past)
{
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return;
    BR_ASSERT(IsLocalAuthority() && "!gMultiplayerEngine || gMultiplayerEngine->IsAuthority()");
    // The second mask names the properties changed since the previous collection. It is cleared
    // only after Collect has read it, so that each change is collected in one step and not again
    // in the next.
    MultiplayerProperties->Collect(DirtyPropertyMasks[1], now, past);
    DirtyPropertyMasks[1] = 0;
}

// The avatar mesh is held weakly, so Tick may receive null for it. Tick's result goes back to the
// Game unchanged.
bool Entity::ApplyMultiplayerProperties(int64_t now)
{
    if (!BR_CHECK(MultiplayerProperties && "MultiplayerProperties"))
        return false;
    return MultiplayerProperties->Tick(this, AvatarMesh.Get(), now);
}

void Entity::SerializeMultiplayerProperties(MultiplayerPropertyData& data, uint64_t& serverOwned,
                                            uint64_t& breakLerp)
{
    // The outputs get defined values before the container is consulted: without one the caller
    // receives empty data, every bit of serverOwned set and no interpolation breaks. Clearing data
    // also keeps a reused buffer from carrying over another entity's values.
    serverOwned = ~uint64_t(0);
    breakLerp = 0;
    data.Clear();
    if (MultiplayerProperties)
        MultiplayerProperties->Serialize(data, serverOwned, breakLerp, IsOwnedByLocalPlayer());
}

bool Entity::DeserializeMultiplayerProperties(MultiplayerPropertyData& data, uint64_t dirty, uint64_t breakLerp,
                                              int64_t time, bool create)
{
    // Not an error: an entity without a container ignores the data and reports success. False is
    // kept for data the container could not read.
    if (!MultiplayerProperties)
        return true;
    if (!MultiplayerProperties->Deserialize(data, dirty, breakLerp, time, create))
    {
        GameConsole::PrintError(7, "Deserialize: malformed properties of entity mid:%d dropped",
                                static_cast<int>(MultiplayerId));
        return false;
    }
    // Listed only when something arrived; with dirty at 0 there is no new value to play back.
    // Malformed data has already returned above and lists nothing.
    if (dirty)
        gGame.RegisterMPPropsEntity(this, true);
    return true;
}

// Copies the stored values straight to the local transform, bypassing the playback done by Tick.
void Entity::ApplyReplicatedTransform()
{
    if (!MultiplayerProperties)
        return;
    SetLocalPosition(GetReplicatedPosition());
    SetLocalRotation(GetReplicatedRotation());
}
