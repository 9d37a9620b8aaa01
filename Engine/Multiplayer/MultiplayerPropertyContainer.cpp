/*
 * Groups the replicated properties of an entity in an array and addresses each by its index. The
 * Add methods build the list, and an index doubles as the bit number in the dirty, break and
 * ownership masks. The stream carries neither types nor widths, so both ends must add the same
 * properties in the same order with the same ranges. Setters and getters check index and type
 * before forwarding to the property. Collect feeds the authority's samples, Serialize and
 * Deserialize move values across the network, and Tick advances pending properties and then
 * informs the entity, its mesh and the game delegate.
 */
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Scene/Entity.h"

namespace
{
// This and the vector test below repeat the ones in MultiplayerProperty.cpp; a new type has to be
// added in both places, or the container and the property will disagree.
bool IsFloatType(int32_t type)
{
    return type == MPPROPTYPE_FLOAT || type == MPPROPTYPE_FLOAT_POSY || type == MPPROPTYPE_FLOAT_ANIM_PROGRESS;
}

bool IsVecType(int32_t type) { return type >= MPPROPTYPE_VEC_ANGLEY && type <= MPPROPTYPE_VEC_POSXZ; }

// GetVec returns a reference, so its fallback must outlive the call.
const Vector ZERO_VECTOR(0.0f, 0.0f, 0.0f, 0.0f);
}  // namespace

// Returns the new index, or -1 when the list is full. The limit matters because Collect and
// Serialize shift a 64-bit mask by the index.
int32_t MultiplayerPropertyContainer::AddProperty(uint8_t type, uint8_t flags)
{
    if (!BR_CHECK(uint32_t(Properties.Size()) < MAX_ENTITY_MULTIPLAYER_PROPS &&
                  "Properties.Size() < MAX_ENTITY_MULTIPLAYER_PROPS"))
        return -1;
    Properties.Add(MultiplayerProperty(type, flags));
    return Properties.Size() - 1;
}

int32_t MultiplayerPropertyContainer::AddFloat(uint8_t type, uint8_t flags, float value, float valMin, float valMax,
                                               float valStep)
{
    if (!BR_CHECK(IsFloatType(type) && "type == MPPROPTYPE_FLOAT || type == MPPROPTYPE_FLOAT_ANIM_PROGRESS || "
                                       "type == MPPROPTYPE_FLOAT_POSY"))
        return -1;
    const int32_t index = AddProperty(type, flags);
    if (index < 0)
        return index;
    MultiplayerProperty& property = Properties[index];
    // The other two kinds have fixed wire forms.
    if (type == MPPROPTYPE_FLOAT)
        property.SetFloatRange(valMin, valMax, valStep);
    property.SetFloat(value, false);
    property.SetCurrentFromServer();
    if (type == MPPROPTYPE_FLOAT_ANIM_PROGRESS)
    {
        // The animation must sit directly before its progress: Tick goes by index, and the
        // progress blend reads the AnimLooped and AnimChanged flags that the animation has just
        // set. An id of 0xFF means none yet, so a container takes one progress property.
        BR_ASSERT(index > 0 && Properties[index - 1].Type == MPPROPTYPE_ANIM &&
                  "ind>0 && Properties[ ind-1 ].GetType() == MPPROPTYPE_ANIM");
        BR_ASSERT(PropAnimProgressID == 0xFF && "PropAnimProgressID==0xFF");
        PropAnimProgressID = static_cast<uint8_t>(index);
    }
    return index;
}

int32_t MultiplayerPropertyContainer::AddBool(bool value, uint8_t type, uint8_t flags)
{
    if (!BR_CHECK(type == MPPROPTYPE_BOOL && "type == MPPROPTYPE_BOOL"))
        return -1;
    const int32_t index = AddProperty(type, flags);
    // The first set on a new property is applied immediately, so the getters return this value
    // without waiting for a Tick.
    if (index >= 0)
        Properties[index].SetBool(value, false);
    return index;
}

int32_t MultiplayerPropertyContainer::AddVec(const Vector& value, uint8_t type, uint8_t flags)
{
    if (!BR_CHECK(IsVecType(type) &&
                  "type == MPPROPTYPE_VEC_POS || type == MPPROPTYPE_VEC_SCALE || type == MPPROPTYPE_VEC_POSXZ || "
                  "type == MPPROPTYPE_VEC_ANGLEXY || type == MPPROPTYPE_VEC_ANGLEXYZ || type == MPPROPTYPE_VEC_ANGLEY"))
        return -1;
    const int32_t index = AddProperty(type, flags);
    if (index >= 0)
        Properties[index].SetVec(value, false);
    return index;
}

int32_t MultiplayerPropertyContainer::AddInt(int32_t value, uint8_t type, uint8_t flags, int32_t valMin,
                                             int32_t valMax)
{
    if (!BR_CHECK(type == MPPROPTYPE_INT && "type == MPPROPTYPE_INT"))
        return -1;
    const int32_t index = AddProperty(type, flags);
    if (index < 0)
        return index;
    Properties[index].SetIntRange(valMin, valMax);
    // Forced, so adding a property passes the read-only test in Writable.
    SetInt(uint32_t(index), value, true, false);
    return index;
}

int32_t MultiplayerPropertyContainer::AddEntity(uint8_t flags)
{
    const int32_t index = AddProperty(MPPROPTYPE_ENTITY, flags);
    // Null is recorded as a real value. Without it ServerValueValid would stay false, and Collect
    // would skip the property.
    if (index >= 0)
        Properties[index].SetEntity(nullptr);
    return index;
}

int32_t MultiplayerPropertyContainer::AddAnim(uint8_t flags)
{
    const int32_t index = AddProperty(MPPROPTYPE_ANIM, flags);
    if (index < 0)
        return index;
    // ResID 0xFF stands for no animation, the same answer GetAnim gives when it has nothing to
    // return.
    ReplicatedAnim none;
    none.Time = 0.0f;
    none.ResID = 0xFF;
    none.Looped = false;
    Properties[index].SetAnim(none);
    PropAnimID = static_cast<uint8_t>(index);
    return index;
}

// Returns true so that it can stand in the setters' condition chains, after the index and type
// tests. The assert is what reports a write made while Tick runs the delegate; force skips it.
bool MultiplayerPropertyContainer::Writable(bool force) const
{
    BR_ASSERT((force || !IsReadOnly()) && "force || !IsReadOnly()");
    return true;
}

MultiplayerProperty* MultiplayerPropertyContainer::Find(uint32_t index)
{
    // The index is unsigned, so a -1 from a failed Add becomes 4294967295 and is rejected by the
    // same comparison.
    if (!BR_CHECK(index < uint32_t(Properties.Size()) && "index < CurrentSize && index>=0"))
        return nullptr;
    return &Properties[int(index)];
}

const MultiplayerProperty* MultiplayerPropertyContainer::Find(uint32_t index) const
{
    if (!BR_CHECK(index < uint32_t(Properties.Size()) && "index < CurrentSize && index>=0"))
        return nullptr;
    return &Properties[int(index)];
}

bool MultiplayerPropertyContainer::SetFloat(uint32_t index, float value, bool breakLerp, bool force)
{
    MultiplayerProperty* p = Find(index);
    return p && IsFloatType(p->Type) && Writable(force) && p->SetFloat(value, breakLerp);
}

bool MultiplayerPropertyContainer::SetInt(uint32_t index, int32_t value, bool breakLerp, bool force)
{
    MultiplayerProperty* p = Find(index);
    return p && p->Type == MPPROPTYPE_INT && Writable(force) && p->SetInt(value, breakLerp);
}

bool MultiplayerPropertyContainer::SetBool(uint32_t index, bool value, bool breakLerp, bool force)
{
    MultiplayerProperty* p = Find(index);
    return p && p->Type == MPPROPTYPE_BOOL && Writable(force) && p->SetBool(value, breakLerp);
}

bool MultiplayerPropertyContainer::SetVec(uint32_t index, const Vector& value, bool breakLerp, bool force)
{
    MultiplayerProperty* p = Find(index);
    return p && IsVecType(p->Type) && Writable(force) && p->SetVec(value, breakLerp);
}

bool MultiplayerPropertyContainer::SetEntity(uint32_t index, Entity* entity, bool force)
{
    MultiplayerProperty* p = Find(index);
    return p && p->Type == MPPROPTYPE_ENTITY && Writable(force) && p->SetEntity(entity);
}

bool MultiplayerPropertyContainer::SetAnim(uint32_t index, const ReplicatedAnim& anim, bool force)
{
    MultiplayerProperty* p = Find(index);
    return p && p->Type == MPPROPTYPE_ANIM && Writable(force) && p->SetAnim(anim);
}

// Changes the type alone. Stored values, samples and ranges stay and are read as the new type from
// then on, and the wire width changes too, so the other end has to switch as well.
void MultiplayerPropertyContainer::SetType(uint32_t index, uint8_t type)
{
    if (MultiplayerProperty* p = Find(index))
        p->Type = type;
}

// The type and validity tests come first because the property's own getter asserts both. A caller
// cannot tell the fallback 0 from a real 0.
float MultiplayerPropertyContainer::GetFloat(uint32_t index) const
{
    const MultiplayerProperty* p = Find(index);
    return p && IsFloatType(p->Type) && p->CurrValueValid ? p->GetFloat() : 0.0f;
}

int32_t MultiplayerPropertyContainer::GetInt(uint32_t index) const
{
    const MultiplayerProperty* p = Find(index);
    return p && p->Type == MPPROPTYPE_INT && p->CurrValueValid ? p->GetInt() : 0;
}

bool MultiplayerPropertyContainer::GetBool(uint32_t index) const
{
    const MultiplayerProperty* p = Find(index);
    return p && p->Type == MPPROPTYPE_BOOL && p->CurrValueValid ? p->GetBool() : false;
}

const Vector& MultiplayerPropertyContainer::GetVec(uint32_t index) const
{
    const MultiplayerProperty* p = Find(index);
    return p && IsVecType(p->Type) && p->CurrValueValid ? p->GetVec() : ZERO_VECTOR;
}

Entity* MultiplayerPropertyContainer::GetEntity(uint32_t index) const
{
    const MultiplayerProperty* p = Find(index);
    return p && p->Type == MPPROPTYPE_ENTITY && p->CurrValueValid ? p->GetEntity() : nullptr;
}

ReplicatedAnim MultiplayerPropertyContainer::GetAnim(uint32_t index) const
{
    // Tests the index without Find, so a bad index quietly gives the empty animation instead of
    // failing a check.
    const MultiplayerProperty* p = index < uint32_t(Properties.Size()) ? &Properties[int(index)] : nullptr;
    if (p && p->Type == MPPROPTYPE_ANIM && p->CurrValueValid)
        return p->GetAnim();
    ReplicatedAnim none;
    none.Time = 0.0f;
    none.ResID = 0xFF;
    none.Looped = false;
    return none;
}

// Puts the current ServerValue of each property selected by mask into its ring, stamped now; past
// is the time from which a quiet property starts to move.
void MultiplayerPropertyContainer::Collect(uint64_t mask, int64_t now, int64_t past)
{
    for (int32_t i = 0; i < Properties.Size() && i < int32_t(MAX_ENTITY_MULTIPLAYER_PROPS); ++i)
    {
        if (!(mask & (uint64_t(1) << i)) || !Properties[i].ServerValueValid)
            continue;
        Properties[i].SampleServer(now, past);
        // The sample has already copied the break, so clearing it here makes the jump happen once.
        // Serialize clears the same flag, so whichever of the two runs first takes it.
        Properties[i].ServerValue.BreakLerp = false;
    }
}

// Returns whether some property still has samples to work through; the caller must keep ticking
// the entity while it does. Properties that are not pending are skipped.
bool MultiplayerPropertyContainer::Tick(Entity* entity, Entity* avatarMesh, int64_t now)
{
    if (Properties.Size() == 0 || !BR_CHECK(entity))
        return false;
    const bool ownedLocally = entity->IsOwnedByLocalPlayer();
    MultiplayerProperty* propAnim = PropAnimID < uint32_t(Properties.Size()) ? &Properties[PropAnimID] : nullptr;
    bool keepTicking = false;
    bool changed = false;
    bool callback = false;
    for (int32_t i = 0; i < Properties.Size(); ++i)
    {
        MultiplayerProperty& p = Properties[i];
        if (!p.Pending)
            continue;
        if (p.CurrValueValid)
            p.Tick(propAnim, ownedLocally, now);
        if (p.Changed)
        {
            changed = true;
            if (p.Flags & MPPROPFLAG_CALLBACK)
                callback = true;
        }
        // Has to follow the property's Tick, since it may end the pending state and the value for
        // now must have been shown by then.
        p.UpdatePending(now);
        keepTicking = keepTicking || p.Pending;
    }
    if (!changed)
        return keepTicking;

    // The transform is rebuilt before the mesh and the delegate are called, so they find the
    // entity at its new place. Scale is fixed at 1 here.
    if (entity->MPPropHasChangedPosition() || entity->MPPropHasChangedRotation())
    {
        Matrix local;
        local.LoadComplexTransformation(entity->GetReplicatedPosition(), entity->GetReplicatedRotation(),
                                        Vector(1.0f, 1.0f, 1.0f, 1.0f));
        entity->SetLocalLocationMatrix(local);
    }
    if (avatarMesh)
    {
        if (PropAnimID != 0xFF && PropAnimID < Properties.Size() && Properties[PropAnimID].Changed)
            avatarMesh->OnReplicatedAnim(entity, PropAnimID);
        if (PropAnimProgressID != 0xFF && PropAnimProgressID < Properties.Size() &&
            Properties[PropAnimProgressID].Changed)
            avatarMesh->OnReplicatedAnimProgress(entity, PropAnimProgressID);
    }
    // ReadOnly covers the delegate call, so an unforced set from inside it trips the assert in
    // Writable. With updates disabled the call is skipped, not postponed, because the change flags
    // are cleared below either way.
    if (callback && !entity->CheckFlag(ENTITYFLAG_DISABLE_UPDATE))
    {
        ReadOnly = true;
        gProfiler.StartTimer(PROFILE_TESTK, PROFILERTHREAD_GAME);
        if (GameDelegate* delegate = gGame.GetDelegate())
            delegate->OnPropertiesReplicated(entity);
        gProfiler.StopTimer(PROFILE_TESTK, PROFILERTHREAD_GAME);
        ReadOnly = false;
    }
    // Cleared last: the mesh tests above read these flags, and they are still set while the
    // delegate runs.
    for (MultiplayerProperty& p : Properties)
        p.Changed = false;
    return keepTicking;
}

// Writes all properties, not just changed ones, and fills two masks by index. serverOwned starts
// with every bit set and loses those the remote owner writes: if that is property 2 alone, the low
// four bits are 1011.
void MultiplayerPropertyContainer::Serialize(MultiplayerPropertyData& data, uint64_t& serverOwned,
                                             uint64_t& breakLerp, bool ownerIsLocal)
{
    serverOwned = ~uint64_t(0);
    breakLerp = 0;
    data.Clear();
    for (int32_t i = 0; i < Properties.Size() && i < int32_t(MAX_ENTITY_MULTIPLAYER_PROPS); ++i)
    {
        MultiplayerProperty& property = Properties[i];
        const bool jumps = property.Serialize(data);
        // Cleared after the property has returned it, so a jump is sent once.
        property.ServerValue.BreakLerp = false;
        if (!ownerIsLocal && (property.Flags & MPPROPFLAG_OWNEDBYCLIENT))
            serverOwned &= ~(uint64_t(1) << i);
        if (jumps)
            breakLerp |= uint64_t(1) << i;
    }
}

bool MultiplayerPropertyContainer::Deserialize(MultiplayerPropertyData& data, uint64_t dirty, uint64_t breakLerp,
                                               int64_t time, bool create)
{
    // Check the whole stream against the dirty properties before touching any.
    if (!data.IsValidPacked())
        return false;
    const int32_t count = Properties.Size();
    // Rejects dirty bits beyond the list: with 3 properties, binary 1001 leaves 1 after the shift.
    // At 64 properties there are no such bits, and shifting by 64 would be undefined.
    if (count < 64 && (dirty >> count) != 0)
        return false;
    int32_t bits = 0;
    for (int32_t i = 0; i < count && i < 64; ++i)
        if (dirty & (uint64_t(1) << i))
        {
            const int32_t n = Properties[i].GetWireBitNum();
            if (n <= 0)
                return false;
            bits += n;
        }
    // The total must match exactly, since a differing list or range would make every later value
    // be read from the wrong bits. An int with the default 8 bits plus a position of 48 must give
    // 56.
    if (bits != data.DataBitNum[0])
        return false;

    data.ResetRead();
    MultiplayerProperty* propAnim = PropAnimID < uint32_t(count) ? &Properties[PropAnimID] : nullptr;
    for (int32_t i = 0; i < count && i < 64; ++i)
    {
        if (!(dirty & (uint64_t(1) << i)))
            continue;
        // Stopping here does not undo anything: properties read earlier in the loop keep their new
        // samples.
        if (!Properties[i].Deserialize(propAnim, data, (breakLerp >> i) & 1, time, create))
            return false;
    }
    return data.FinishRead();
}
