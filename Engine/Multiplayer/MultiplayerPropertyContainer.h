// MultiplayerPropertyContainer: the ordered replicated values of one entity
// (its MultiplayerProperties). A property is known everywhere by its index:
// bit i of every mask and stream of the entity is property i, so both sides
// add the same properties in the same order. The first three carry the
// entity's transform; scripts add theirs from index 3 in "InitMPProperties".
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/Multiplayer/MultiplayerProperty.h"
#include "Engine/Multiplayer/MultiplayerPropertyData.h"

class Entity;

// The common properties every container starts with.
enum : uint32_t
{
    MPPROPCOMMON_POSXZ = 0,
    MPPROPCOMMON_POSY = 1,
    MPPROPCOMMON_ROT = 2,
    MPPROPCOMMON_MAX = 3,
};

class MultiplayerPropertyContainer
{
public:
    // Appends a property; -1 (with an assertion) once the container holds 64.
    int32_t AddProperty(uint8_t type, uint8_t flags);
    // Float-family property; only MPPROPTYPE_FLOAT uses the range. The value
    // shows at once.
    int32_t AddFloat(uint8_t type, uint8_t flags, float value, float valMin = 0.0f, float valMax = 1.0f,
                     float valStep = 0.01f);
    int32_t AddBool(bool value, uint8_t type, uint8_t flags);
    int32_t AddVec(const Vector& value, uint8_t type, uint8_t flags);
    // An int's first value carries the break flag.
    int32_t AddInt(int32_t value, uint8_t type, uint8_t flags, int32_t valMin, int32_t valMax);
    int32_t AddEntity(uint8_t flags);
    // An animation property (no animation) that becomes the entity's one.
    int32_t AddAnim(uint8_t flags);

    // Setters: whether the value changed. False for an index without a
    // property of a fitting type. Unless forced, a set during the script
    // callback is reported (and still carried out).
    bool SetFloat(uint32_t index, float value, bool breakLerp = false, bool force = false);
    bool SetInt(uint32_t index, int32_t value, bool breakLerp = false, bool force = false);
    bool SetBool(uint32_t index, bool value, bool breakLerp = false, bool force = false);
    bool SetVec(uint32_t index, const Vector& value, bool breakLerp = false, bool force = false);
    bool SetEntity(uint32_t index, Entity* entity, bool force = false);
    bool SetAnim(uint32_t index, const ReplicatedAnim& anim, bool force = false);
    void SetType(uint32_t index, uint8_t type);

    // The property at index, or null.
    MultiplayerProperty* Find(uint32_t index);
    const MultiplayerProperty* Find(uint32_t index) const;
    // Shown values; 0, false, the zero vector, none or no animation for an
    // index without a property of that family or without a shown value.
    float GetFloat(uint32_t index) const;
    int32_t GetInt(uint32_t index) const;
    bool GetBool(uint32_t index) const;
    const Vector& GetVec(uint32_t index) const;
    Entity* GetEntity(uint32_t index) const;
    ReplicatedAnim GetAnim(uint32_t index) const;
    int32_t GetPropertyNum() const { return Properties.Size(); }
    int32_t GetPropertyCount() const { return Properties.Size(); }
    bool IsReadOnly() const { return ReadOnly; }

    // Authority: samples each property whose bit is set in mask.
    void Collect(uint64_t mask, int64_t now, int64_t past);
    // Moves the shown values along their samples; places the entity, drives
    // the avatar mesh and calls the script callback. True while a property
    // is still pending.
    bool Tick(Entity* entity, Entity* avatarMesh, int64_t now);

    // Writes every property's server value as one chunk, in order. Bits of
    // serverOwned are cleared for client-owned properties when the owner is
    // not local; bits of breakLerp set where a value jumps.
    void Serialize(MultiplayerPropertyData& data, uint64_t& serverOwned, uint64_t& breakLerp, bool ownerIsLocal);
    // Reads, from a packed stream, the properties whose bits are set in dirty.
    // All or nothing: the stream is first checked to hold exactly those
    // properties, so a short or overlong stream changes no property.
    bool Deserialize(MultiplayerPropertyData& data, uint64_t dirty, uint64_t breakLerp, int64_t time, bool create);

    DynArray<MultiplayerProperty> Properties;
    uint8_t PropAnimID = 0xFF;
    uint8_t PropAnimProgressID = 0xFF;
    bool ReadOnly = false;
    // The entity's places in the game's two per-step lists of entities with
    // replicated properties (see GameEntityList): hints, -1 for none. The
    // container lives as long as its entity, so a place kept here is never
    // another entity's.
    int32_t ListPositions[2] = {-1, -1};

private:
    bool Writable(bool force) const;
};
