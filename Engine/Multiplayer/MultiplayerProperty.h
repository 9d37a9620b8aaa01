// MultiplayerProperty: one typed replicated value of an entity. The authority
// sets ServerValue; samples stamped with network time are kept newest first,
// and Tick slides CurrValue (the value shown) along them, so every side shows
// a value a fraction of a second after it was set. Game thread only.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Multiplayer/ReplicatedEnc.h"

class Entity;
struct MultiplayerPropertyData;

enum : uint8_t
{
    MPPROPTYPE_UNKNOWN = 0,
    MPPROPTYPE_INT = 1,
    MPPROPTYPE_FLOAT = 2,
    MPPROPTYPE_FLOAT_POSY = 3,
    MPPROPTYPE_FLOAT_ANIM_PROGRESS = 4,
    MPPROPTYPE_VEC_ANGLEY = 5,
    MPPROPTYPE_VEC_ANGLEXY = 6,
    MPPROPTYPE_VEC_ANGLEXYZ = 7,
    MPPROPTYPE_VEC_SCALE = 8,
    MPPROPTYPE_VEC_POS = 9,
    MPPROPTYPE_VEC_POSXZ = 10,
    MPPROPTYPE_BOOL = 11,
    MPPROPTYPE_ANIM = 12,
    MPPROPTYPE_ENTITY = 13,
};

// How a property replicates: a callback on change, no interpolation, or the
// owning client (not the authority) writes it.
enum : uint8_t
{
    MPPROPFLAG_NULL = 0,
    MPPROPFLAG_CALLBACK = 1,
    MPPROPFLAG_DISABLELERP = 2,
    MPPROPFLAG_CBNOLERP = 3,
    MPPROPFLAG_OWNEDBYCLIENT = 4,
};

// One value with the network time at which it holds.
struct MultiplayerPropertyValue
{
    // A Vector for vector types; an int32, float or bool in the first bytes
    // for scalars; the ReplicatedAnim in the first 8 bytes; for entity
    // references the multiplayer id (uint16, 4095 none) in the first 2.
    alignas(16) uint8_t Value[16] = {};
    SafePointer<Entity> EntityRef;
    int64_t Time = 0;
    bool BreakLerp = false;

    float& F() { return *reinterpret_cast<float*>(Value); }
    float F() const { return *reinterpret_cast<const float*>(Value); }
    int32_t& I() { return *reinterpret_cast<int32_t*>(Value); }
    int32_t I() const { return *reinterpret_cast<const int32_t*>(Value); }
    bool B() const { return Value[0] != 0; }
    Vector& V() { return *reinterpret_cast<Vector*>(Value); }
    const Vector& V() const { return *reinterpret_cast<const Vector*>(Value); }
    ReplicatedAnim& A() { return *reinterpret_cast<ReplicatedAnim*>(Value); }
    const ReplicatedAnim& A() const { return *reinterpret_cast<const ReplicatedAnim*>(Value); }
    uint16_t MID() const { return uint16_t(Value[0] | (Value[1] << 8)); }
    void SetMID(uint16_t id)
    {
        Value[0] = uint8_t(id & 0xFF);
        Value[1] = uint8_t(id >> 8);
    }
};

class MultiplayerProperty
{
public:
    static const int32_t MAX_SAMPLES = 4;  // a power of two
    static_assert((MAX_SAMPLES & (MAX_SAMPLES - 1)) == 0, "the samples are a ring");
    // Network time of the server frame before the latest one (event 23): the
    // hold a received sample is measured against.
    static int64_t PrevServerFrameTime;

    MultiplayerProperty() = default;
    MultiplayerProperty(uint8_t type, uint8_t flags) : Type(type), Flags(flags) {}

    // Authority setters; each returns whether the property changed. "now" is
    // the network clock's current time unless given.
    bool SetFloat(float value, bool breakLerp);
    bool SetInt(int32_t value, bool breakLerp);
    bool SetBool(bool value, bool breakLerp);
    bool SetVec(const Vector& value, bool breakLerp);
    bool SetEntity(Entity* entity);
    bool SetAnim(const ReplicatedAnim& anim);
    void SetIntRange(int32_t valMin, int32_t valMax);
    void SetFloatRange(float valMin, float valMax, float valStep);

    // Getters of CurrValue (asserting the type and CurrValueValid).
    float GetFloat() const;
    int32_t GetInt() const;
    bool GetBool() const;
    const Vector& GetVec() const;
    Entity* GetEntity() const;
    const ReplicatedAnim& GetAnim() const;

    void SetCurrentFromServer();
    void SampleServer(int64_t now, int64_t past);
    // Writes ServerValue's wire form as one chunk; returns its BreakLerp.
    bool Serialize(MultiplayerPropertyData& data) const;
    // Reads one value; false (nothing added) when the stream is short.
    bool Deserialize(MultiplayerProperty* propAnim, MultiplayerPropertyData& data, bool breakLerp, int64_t time,
                     bool create);
    void Tick(MultiplayerProperty* propAnim, bool ownedLocally, int64_t now);
    void UpdatePending(int64_t now);
    // Bits of the wire form (ValBitNum for ranged types, 0 for an unknown type).
    int32_t GetWireBitNum() const;

    // The members a received sample touches come first, on one cache line
    // (a client applies thousands of samples a step, one per entity).
    int32_t Type = MPPROPTYPE_UNKNOWN;
    uint8_t Flags = 0;
    int32_t ValueNum = 0;
    // The received samples, newest first from Values[NewestSample] on, round
    // the ring: a new sample takes one slot, the others stay where they are.
    int32_t NewestSample = 0;
    bool CurrValueValid = false;
    bool ServerValueValid = false;
    bool Changed = false;
    bool Pending = false;
    bool Applied = false;
    bool AnimLooped = false;
    bool AnimChanged = false;
    int64_t ServerApplyTime = INT64_MAX;
    int32_t MinValInt = 0;
    int32_t MaxValInt = 255;
    float MinValFlt = 0.0f;
    float MaxValFlt = 1.0f;
    float ValStep = 0.01f;
    int32_t ValBitNum = 8;
    MultiplayerPropertyValue Values[MAX_SAMPLES];
    // The i-th newest sample (0: the newest), i < ValueNum.
    MultiplayerPropertyValue& Sample(int32_t i) { return Values[(NewestSample + i) & (MAX_SAMPLES - 1)]; }
    const MultiplayerPropertyValue& Sample(int32_t i) const
    {
        return Values[(NewestSample + i) & (MAX_SAMPLES - 1)];
    }
    MultiplayerPropertyValue CurrValue;
    MultiplayerPropertyValue ServerValue;

private:
    bool Set(const MultiplayerPropertyValue& value, bool breakLerp, int64_t now);
    void PushSample(const MultiplayerPropertyValue& value);
    bool Differs(const MultiplayerPropertyValue& a, const MultiplayerPropertyValue& b) const;
    void Evaluate(MultiplayerProperty* propAnim, const MultiplayerPropertyValue& from,
                  const MultiplayerPropertyValue& to, float t);
};

// ((a mod 360) + 360) mod 360.
float MultiplayerWrapAngle(float a);
// The shorter way from a to b about the circle, at t.
float MultiplayerAngleLerp(float a, float b, float t);
