/*
 * Keeps a replicated value as a short history of timed samples and blends between them. On the
 * authority, a typed setter checks Type and passes the value to Set, which stores it in
 * ServerValue; SampleServer later copies that into the ring and Serialize packs it into bits. On a
 * receiver, Deserialize turns the bits into a sample for the same kind of ring. On either side
 * Tick picks the two samples around the given time, Evaluate blends them into CurrValue, and
 * UpdatePending then tells whether more ticks are needed. Serialize, Deserialize and GetWireBitNum
 * must agree on the layout of each type.
 */
#include "Engine/Multiplayer/MultiplayerProperty.h"

#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Matrix.h"
#include "Core/Memory.h"
#include "Core/Quaternion.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/MultiplayerPropertyData.h"
#include "Engine/Multiplayer/NetworkClock.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"

// Shared by all properties. While it is 0, Deserialize adds no hold sample for stamps of 0 or
// later.
int64_t MultiplayerProperty::PrevServerFrameTime = 0;

// fmod keeps the sign of its argument, so one pass is not enough: -90 stays -90, gains 360 and
// ends as 270, while 450 becomes 90, then 450, and the outer fmod brings it back to 90.
float MultiplayerWrapAngle(float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); }

float MultiplayerAngleLerp(float a, float b, float t)
{
    const float d = MultiplayerWrapAngle(a);
    float e = MultiplayerWrapAngle(b) - d;
    // Both angles are in [0, 360), so their difference is off by at most one turn and a single
    // correction is enough. From 350 to 10 the difference is -340, which becomes 20; at t = 0.5
    // the result is 360, wrapped to 0.
    if (e < -180.0f)
        e += 360.0f;
    if (e > 180.0f)
        e -= 360.0f;
    return MultiplayerWrapAngle(d + t * e);
}

namespace
{
bool IsFloatType(int32_t type)
{
    return type == MPPROPTYPE_FLOAT || type == MPPROPTYPE_FLOAT_POSY || type == MPPROPTYPE_FLOAT_ANIM_PROGRESS;
}
// Relies on the vector types having consecutive enum values; a type inserted between these two
// bounds would be treated as a vector everywhere.
bool IsVecType(int32_t type) { return type >= MPPROPTYPE_VEC_ANGLEY && type <= MPPROPTYPE_VEC_POSXZ; }

float DistSq(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Bits to write n in base two, 1 for n < 2, at most 24.
int32_t BitsFor(uint64_t n)
{
    if (n < 2)
        return 1;
    int32_t bits = 0;
    while (n)
    {
        ++bits;
        n >>= 1;
    }
    // 24 bits is also the limit up to which a float holds every whole number, which the float
    // codes in Serialize and Deserialize depend on.
    if (!BR_CHECK(bits >= 1 && bits <= 24 && "ValBitNum >= 1 && ValBitNum <= 24"))
        bits = 24;
    return bits;
}

// Rounds to the nearest of 255 steps: 90 gives 64, which ByteAngle turns back into about 90.35.
// Angles just under 360 give 255, which decodes as 360, the same direction as code 0.
uint8_t AngleByte(float a) { return uint8_t(int32_t(MultiplayerWrapAngle(a) * 255.0f / 360.0f + 0.5f)); }
float ByteAngle(uint8_t b) { return float(b) * 360.0f / 255.0f; }

// Unsigned truncation of a float already inside [0, 2^24].
uint32_t TruncU(float f) { return f > 0.0f ? uint32_t(f) : 0u; }
}  // namespace

// ---- Setting (authority side).

bool MultiplayerProperty::Set(const MultiplayerPropertyValue& value, bool breakLerp, int64_t now)
{
    // An equal value is dropped unless it brings a break that is not yet recorded, so a teleport
    // to the same place still reaches the flag.
    if (ServerValueValid && !Differs(ServerValue, value))
    {
        if (!breakLerp || ServerValue.BreakLerp)
            return false;
    }
    const bool keepsNoBreak = Type == MPPROPTYPE_ENTITY || Type == MPPROPTYPE_ANIM;
    const bool previousBreak = ServerValue.BreakLerp;
    ServerValue = value;
    ServerValue.Time = now;
    // A break that has not been consumed survives later sets without one; otherwise a jump
    // followed by a small move before the next send would be smoothed. The container clears the
    // flag in Collect and Serialize. Entity and animation values carry no break.
    ServerValue.BreakLerp = keepsNoBreak ? false : (breakLerp || (ServerValueValid && previousBreak));
    ServerValueValid = true;
    Pending = true;
    // ServerApplyTime starts at INT64_MAX, so the first value goes straight to CurrValue and the
    // getters work at once. It then drops to that value's time, and sets made later change just
    // ServerValue until SampleServer puts it in the ring.
    if (ServerValue.Time <= ServerApplyTime)
    {
        SetCurrentFromServer();
        ServerApplyTime = ServerValue.Time;
    }
    return true;
}

bool MultiplayerProperty::SetFloat(float value, bool breakLerp)
{
    if (!BR_CHECK(IsFloatType(Type) && "Type == MPPROPTYPE_FLOAT"))
        return false;
    MultiplayerPropertyValue v;
    v.F() = value;
    return Set(v, breakLerp, gNetworkClock.GetTime());
}

bool MultiplayerProperty::SetInt(int32_t value, bool breakLerp)
{
    if (!BR_CHECK(Type == MPPROPTYPE_INT))
        return false;
    MultiplayerPropertyValue v;
    v.I() = value;
    return Set(v, breakLerp, gNetworkClock.GetTime());
}

bool MultiplayerProperty::SetBool(bool value, bool breakLerp)
{
    if (!BR_CHECK(Type == MPPROPTYPE_BOOL))
        return false;
    MultiplayerPropertyValue v;
    v.Value[0] = value ? 1 : 0;
    return Set(v, breakLerp, gNetworkClock.GetTime());
}

bool MultiplayerProperty::SetVec(const Vector& value, bool breakLerp)
{
    if (!BR_CHECK(IsVecType(Type) && "Type == MPPROPTYPE_VEC"))
        return false;
    // The Y and XY types do not store z, so a half turn about z has to be folded into the angles
    // that are kept. For XY, (180, 30, 180) is stored as (360, 150, 0). Such results may leave [0,
    // 360); the interpolation and the encoding wrap them again.
    const bool flip = std::fabs(value.z - 180.0f) < 0.1f;
    Vector stored(value.x, value.y, value.z, 1.0f);
    if (Type == MPPROPTYPE_VEC_ANGLEY)
    {
        const float y = MultiplayerWrapAngle(value.y);
        stored = Vector(0.0f, flip ? 180.0f - y : y, 0.0f, 1.0f);
    }
    else if (Type == MPPROPTYPE_VEC_ANGLEXY)
    {
        const float x = MultiplayerWrapAngle(value.x), y = MultiplayerWrapAngle(value.y);
        stored = flip ? Vector(x + 180.0f, 180.0f - y, 0.0f, 1.0f) : Vector(x, y, 0.0f, 1.0f);
    }
    else if (Type == MPPROPTYPE_VEC_ANGLEXYZ)
        stored = Vector(MultiplayerWrapAngle(value.x), MultiplayerWrapAngle(value.y), MultiplayerWrapAngle(value.z),
                        1.0f);
    MultiplayerPropertyValue v;
    v.V() = stored;
    return Set(v, breakLerp, gNetworkClock.GetTime());
}

bool MultiplayerProperty::SetEntity(Entity* entity)
{
    if (!BR_CHECK(Type == MPPROPTYPE_ENTITY))
        return false;
    MultiplayerPropertyValue v;
    v.EntityRef = entity;
    // The id is stored beside the reference because Differs compares both. Null is a valid value
    // here and gets the no-entity id.
    v.SetMID(entity ? uint16_t(entity->GetMultiplayerId()) : MULTIPLAYER_PROPERTY_NO_ENTITY);
    return Set(v, false, gNetworkClock.GetTime());
}

bool MultiplayerProperty::SetAnim(const ReplicatedAnim& anim)
{
    if (!BR_CHECK(Type == MPPROPTYPE_ANIM))
        return false;
    MultiplayerPropertyValue v;
    v.A() = anim;
    return Set(v, false, gNetworkClock.GetTime());
}

// Widens the upper bound to what the chosen bits can express, so any received code is in range.
// For 0 to 100 there are 101 values, which need 7 bits, and MaxValInt becomes 127. The sums use 64
// bits because the span of two int32 values can overflow 32. Both ends must set the same range,
// since Deserialize uses its own copy.
void MultiplayerProperty::SetIntRange(int32_t valMin, int32_t valMax)
{
    if (!BR_CHECK(Type == MPPROPTYPE_INT && valMin < valMax))
        return;
    MinValInt = valMin;
    ValBitNum = BitsFor(uint64_t(int64_t(valMax) - int64_t(valMin) + 1));
    MaxValInt = int32_t(int64_t(MinValInt) + (int64_t(1) << ValBitNum) - 1);
}

void MultiplayerProperty::SetFloatRange(float valMin, float valMax, float valStep)
{
    if (!BR_CHECK(Type == MPPROPTYPE_FLOAT && valMin < valMax && valStep >= 0.001f))
        return;
    MinValFlt = valMin;
    MaxValFlt = valMax;
    const double count = std::floor(double(valMax - valMin) / double(valStep)) + 1.0;
    ValBitNum = count >= 2.0 && count < 1e18 ? BitsFor(uint64_t(count)) : 1;
    // The requested step just picks the bit count; the real step is then stretched or shrunk so
    // that the highest code lands on valMax. For 0 to 1 in steps of 0.01, 101 values take 7 bits
    // and the step becomes 1/127, about 0.0079.
    ValStep = (valMax - valMin) / float((uint32_t(1) << ValBitNum) - 1);
}

// ---- Getters.

float MultiplayerProperty::GetFloat() const
{
    BR_ASSERT(IsFloatType(Type) && CurrValueValid);
    return CurrValue.F();
}

int32_t MultiplayerProperty::GetInt() const
{
    BR_ASSERT(Type == MPPROPTYPE_INT && CurrValueValid);
    return CurrValue.I();
}

bool MultiplayerProperty::GetBool() const
{
    BR_ASSERT(Type == MPPROPTYPE_BOOL && CurrValueValid);
    return CurrValue.B();
}

// The reference points into CurrValue, which the next Tick may overwrite; copy it to keep the
// value.
const Vector& MultiplayerProperty::GetVec() const
{
    BR_ASSERT(IsVecType(Type) && CurrValueValid);
    return CurrValue.V();
}

Entity* MultiplayerProperty::GetEntity() const
{
    BR_ASSERT(Type == MPPROPTYPE_ENTITY && CurrValueValid);
    return CurrValue.EntityRef.Get();
}

const ReplicatedAnim& MultiplayerProperty::GetAnim() const
{
    BR_ASSERT(Type == MPPROPTYPE_ANIM && CurrValueValid);
    return CurrValue.A();
}

// ---- Samples.

void MultiplayerProperty::SetCurrentFromServer()
{
    if (!BR_CHECK(ServerValueValid))
        return;
    CurrValue = ServerValue;
    CurrValueValid = true;
    Applied = true;
    NewestSample = 0;
    Values[0] = ServerValue;
    ValueNum = 1;
}

void MultiplayerProperty::PushSample(const MultiplayerPropertyValue& value)
{
    // The count stops at the ring size, and from then on each push overwrites the oldest sample.
    // The start index moves backwards, 0 to 3 to 2, so that a growing i in Sample(i) walks towards
    // older samples.
    ValueNum = ValueNum + 1 < MAX_SAMPLES ? ValueNum + 1 : MAX_SAMPLES;
    // The oldest slot (or a free one) becomes the newest.
    NewestSample = (NewestSample + MAX_SAMPLES - 1) & (MAX_SAMPLES - 1);
    Values[NewestSample] = value;
    Pending = true;
}

void MultiplayerProperty::SampleServer(int64_t now, int64_t past)
{
    if (!BR_CHECK(ServerValueValid))
        return;
    ServerValue.Time = now;
    // After a quiet spell the newest sample is old, and blending from it would spread the change
    // over the whole gap. With a sample at 1000, past 5000 and now 5033, a copy stamped 5000 makes
    // the slide run from 5000 to 5033 instead of from 1000.
    if (ValueNum > 0 && Sample(0).Time < past)
    {
        MultiplayerPropertyValue hold = Sample(0);
        hold.Time = past;
        PushSample(hold);
    }
    PushSample(ServerValue);
}

bool MultiplayerProperty::Differs(const MultiplayerPropertyValue& a, const MultiplayerPropertyValue& b) const
{
    switch (Type)
    {
    case MPPROPTYPE_INT:
        return a.I() != b.I();
    case MPPROPTYPE_FLOAT:
    case MPPROPTYPE_FLOAT_POSY:
    case MPPROPTYPE_FLOAT_ANIM_PROGRESS:
        // Written as a negated "less than" so that NaN counts as different; the vector case does
        // the same.
        return !(std::fabs(a.F() - b.F()) < 0.001f);
    case MPPROPTYPE_BOOL:
        return a.B() != b.B();
    case MPPROPTYPE_ANIM:
        // Time is left out, so restarting the same animation with the same looping does not count
        // as a change.
        return a.A().ResID != b.A().ResID || a.A().Looped != b.A().Looped;
    case MPPROPTYPE_ENTITY:
        return a.EntityRef.Get() != b.EntityRef.Get() || a.MID() != b.MID();
    default:
        // The limit applies to the squared distance, so vectors closer than about 0.032 count as
        // equal, and w is ignored. An unknown type never differs.
        return IsVecType(Type) ? !(DistSq(a.V(), b.V()) < 0.001f) : false;
    }
}

// Keeps the property active while a sample at or after now differs from the one before it. Once
// now is past the newest sample, the Tick just before this call has already settled on it, and the
// property can rest.
void MultiplayerProperty::UpdatePending(int64_t now)
{
    Pending = false;
    for (int32_t i = 0; i < ValueNum - 1 && Sample(i).Time >= now; ++i)
        if (Differs(Sample(i), Sample(i + 1)))
        {
            Pending = true;
            return;
        }
}

void MultiplayerProperty::Tick(MultiplayerProperty* propAnim, bool ownedLocally, int64_t now)
{
    if (!BR_CHECK(CurrValueValid) || ValueNum == 0)
        return;
    // Samples run from new to old, so the last match is the oldest one not yet passed. With times
    // 300, 200, 100 and now 150, c is 1: to is 200, from is 100 and t is 0.5. At 350 nothing
    // matches and both become the newest sample; at 50 both become the oldest.
    int32_t c = -1;
    for (int32_t i = 0; i < ValueNum; ++i)
        if (Sample(i).Time >= now)
            c = i;
    const MultiplayerPropertyValue* to = &Sample(c > 0 ? c : 0);
    const MultiplayerPropertyValue* from = &Sample(c + 1 < ValueNum - 1 ? c + 1 : ValueNum - 1);
    float t = 0.0f;
    // Equal times would divide by zero, so t stays 0 and from is shown as it is.
    if (to->Time - from->Time >= 1)
    {
        t = float(double(now - from->Time) / double(to->Time - from->Time));
        BR_ASSERT(t >= 0.0f);
        // On reaching the target, from moves onto it. Types that do not blend, and samples with a
        // break, show from, so this is where they switch to the new value.
        if (t >= 1.0f)
        {
            from = to;
            t = 0.0f;
        }
    }
    Evaluate(propAnim, *from, *to, t);
    if (Applied)
    {
        Changed = true;
        Applied = false;
    }
    // The owning client wrote this value itself, so its return is not reported as a change.
    // CurrValue has been updated all the same.
    if (ownedLocally && (Flags & MPPROPFLAG_OWNEDBYCLIENT))
        Changed = false;
}

void MultiplayerProperty::Evaluate(MultiplayerProperty* propAnim, const MultiplayerPropertyValue& from,
                                   const MultiplayerPropertyValue& to, float t)
{
    // The flag of the later sample decides: the old value is held for the whole interval and then
    // jumps.
    const bool lerp = !(Flags & MPPROPFLAG_DISABLELERP) && !to.BreakLerp;
    MultiplayerPropertyValue next = from;
    switch (Type)
    {
    case MPPROPTYPE_INT:
        if (lerp)
            next.I() = int32_t(float(from.I()) + t * float(to.I() - from.I()) + 0.5f);
        break;
    case MPPROPTYPE_FLOAT:
    case MPPROPTYPE_FLOAT_POSY:
        if (lerp)
            next.F() = from.F() + t * (to.F() - from.F());
        break;
    case MPPROPTYPE_FLOAT_ANIM_PROGRESS:
    {
        if (!BR_CHECK(propAnim && "propAnim") || !BR_CHECK(propAnim->Type == MPPROPTYPE_ANIM))
            propAnim = nullptr;
        // These flags come from the animation property's own Evaluate, so it has to be ticked
        // before this one. Progress of two different animations is not blended. For a looped one,
        // 1.0 counts as a full turn: from 0.9 to 0.1 at t = 0.5 gives 0.0, passing through the end
        // instead of running backwards.
        const bool animChanged = propAnim && propAnim->AnimChanged;
        const bool looped = propAnim && propAnim->AnimLooped;
        if (lerp && !animChanged)
            next.F() = looped ? MultiplayerAngleLerp(from.F() * 360.0f, to.F() * 360.0f, t) / 360.0f
                              : from.F() + t * (to.F() - from.F());
        break;
    }
    case MPPROPTYPE_VEC_ANGLEY:
        if (lerp)
            next.V().y = MultiplayerAngleLerp(from.V().y, to.V().y, t);
        break;
    case MPPROPTYPE_VEC_ANGLEXY:
        if (lerp)
        {
            next.V().x = MultiplayerAngleLerp(from.V().x, to.V().x, t);
            next.V().y = MultiplayerAngleLerp(from.V().y, to.V().y, t);
        }
        break;
    case MPPROPTYPE_VEC_ANGLEXYZ:
        if (lerp)
        {
            // Blending three Euler angles separately would not follow one steady rotation, so the
            // path goes through quaternions and a matrix. The angles that come back may be another
            // triple for the same orientation.
            Quaternion q;
            q.Slerp(Quaternion::FromEulerDegrees(from.V()), Quaternion::FromEulerDegrees(to.V()), t);
            Matrix m;
            m.LoadQuaternionTranslationScale(q, Vector(0.0f, 0.0f, 0.0f, 1.0f), Vector(1.0f, 1.0f, 1.0f, 1.0f));
            Vector translation, angles, scale;
            m.Decompose(translation, angles, scale);
            next.V() = Vector(angles.x, angles.y, angles.z, 1.0f);
        }
        break;
    case MPPROPTYPE_VEC_SCALE:
    case MPPROPTYPE_VEC_POS:
    case MPPROPTYPE_VEC_POSXZ:
        if (lerp)
        {
            const Vector& a = from.V();
            const Vector& b = to.V();
            next.V() = Vector(a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t,
                              a.w * (1.0f - t) + b.w * t);
        }
        break;
    case MPPROPTYPE_ANIM:
        AnimLooped = from.A().Looped;
        AnimChanged = from.A().ResID != to.A().ResID;
        break;
    case MPPROPTYPE_ENTITY:
    {
        // The id is read again from the entity, so a reference that has become null, or an entity
        // with a new id, shows up as a change.
        Entity* e = from.EntityRef.Get();
        next.SetMID(e ? uint16_t(e->GetMultiplayerId()) : MULTIPLAYER_PROPERTY_NO_ENTITY);
        break;
    }
    default:
        break;
    }
    // Compare before CurrValue is overwritten, or no change would ever be found. CurrValue keeps
    // its own Time, not that of the sample.
    Changed = Differs(CurrValue, next);
    const int64_t time = CurrValue.Time;
    CurrValue = next;
    CurrValue.Time = time;
}

// ---- Wire form.

int32_t MultiplayerProperty::GetWireBitNum() const
{
    switch (Type)
    {
    case MPPROPTYPE_INT:
    case MPPROPTYPE_FLOAT:
        return ValBitNum;
    case MPPROPTYPE_FLOAT_POSY:
        return 16;
    case MPPROPTYPE_FLOAT_ANIM_PROGRESS:
        return 8;
    case MPPROPTYPE_VEC_ANGLEY:
        return 10;
    case MPPROPTYPE_VEC_ANGLEXY:
        return 16;
    case MPPROPTYPE_VEC_ANGLEXYZ:
        return 24;
    case MPPROPTYPE_VEC_SCALE:
    case MPPROPTYPE_VEC_POS:
        return 48;
    case MPPROPTYPE_VEC_POSXZ:
        return 32;
    case MPPROPTYPE_BOOL:
        return 1;
    case MPPROPTYPE_ANIM:
        return 16;
    case MPPROPTYPE_ENTITY:
        // 12 bits hold 0 to 4095, and 4095 means no entity, so usable ids end at 4094.
        return 12;
    default:
        return 0;
    }
}

bool MultiplayerProperty::Serialize(MultiplayerPropertyData& data) const
{
    if (!BR_CHECK(ServerValueValid))
        return false;
    const MultiplayerPropertyValue& v = ServerValue;
    uint8_t bytes[8] = {};
    uint16_t entityId = MULTIPLAYER_PROPERTY_NO_ENTITY;
    // Bytes are written low first by shifting, so the wire form does not depend on the byte order
    // of the machine.
    auto put32 = [&](uint32_t u) {
        for (int i = 0; i < 4; ++i)
            bytes[i] = uint8_t(u >> (8 * i));
    };
    auto put16 = [&](int at, uint16_t u) {
        bytes[at] = uint8_t(u & 0xFF);
        bytes[at + 1] = uint8_t(u >> 8);
    };
    switch (Type)
    {
    case MPPROPTYPE_INT:
    {
        // Clamping affects the wire form alone; ServerValue keeps what was set.
        const int32_t c = v.I() < MinValInt ? MinValInt : (v.I() > MaxValInt ? MaxValInt : v.I());
        put32(uint32_t(int64_t(c) - int64_t(MinValInt)));
        break;
    }
    case MPPROPTYPE_FLOAT:
    {
        const float c = v.F() < MinValFlt ? MinValFlt : (v.F() > MaxValFlt ? MaxValFlt : v.F());
        // Rounds to the nearest step. With range 0 to 1 and 7 bits, 0.25 gives 31.75, plus 0.5 is
        // cut to 32, and the receiver gets 32/127, about 0.252.
        put32(TruncU((c - MinValFlt) / ValStep + 0.5f));
        break;
    }
    case MPPROPTYPE_FLOAT_POSY:
        put16(0, ReplicatedEnc::EncodePosY(v.F()).y);
        break;
    case MPPROPTYPE_FLOAT_ANIM_PROGRESS:
        bytes[0] = uint8_t(int32_t(v.F() * 255.0f + 0.5f) & 0xFF);
        break;
    case MPPROPTYPE_VEC_ANGLEY:
    {
        const float y = MultiplayerWrapAngle(v.V().y);
        BR_ASSERT(y >= 0.0f && y <= 360.0f);
        // Spreads the turn over codes 0 to 1023: 90 gives 256, read back as about 90.09.
        put16(0, uint16_t(int32_t(y * 1023.0f / 360.0f + 0.5f)));
        break;
    }
    case MPPROPTYPE_VEC_ANGLEXYZ:
        // Adds z as a third byte, then shares the x and y bytes with the XY type.
        bytes[2] = AngleByte(v.V().z);
        [[fallthrough]];
    case MPPROPTYPE_VEC_ANGLEXY:
        bytes[0] = AngleByte(v.V().x);
        bytes[1] = AngleByte(v.V().y);
        break;
    case MPPROPTYPE_VEC_SCALE:
    {
        const ReplicatedScale s = ReplicatedEnc::EncodeScale(v.V());
        put16(0, s.x), put16(2, s.y), put16(4, s.z);
        break;
    }
    case MPPROPTYPE_VEC_POS:
    {
        const ReplicatedPosXYZ p = ReplicatedEnc::EncodePosXYZ(v.V());
        // The order on the wire is x, z, y, and Deserialize reads it the same way.
        put16(0, p.x), put16(2, p.z), put16(4, p.y);
        break;
    }
    case MPPROPTYPE_VEC_POSXZ:
    {
        const ReplicatedPosXZ p = ReplicatedEnc::EncodePosXZ(v.V());
        put16(0, p.x), put16(2, p.z);
        break;
    }
    case MPPROPTYPE_BOOL:
        bytes[0] = v.B() ? 1 : 0;
        break;
    case MPPROPTYPE_ANIM:
        ReplicatedEnc::EncodeAnimState(v.A(), bytes);
        break;
    case MPPROPTYPE_ENTITY:
    {
        Entity* e = v.EntityRef.Get();
        // Takes the entity's present id, not the one stored by SetEntity. The id also goes to
        // AddProperty separately; other types pass the no-entity value there.
        entityId = e ? uint16_t(e->GetMultiplayerId()) : MULTIPLAYER_PROPERTY_NO_ENTITY;
        put16(0, entityId);
        break;
    }
    default:
        BR_ASSERT(Type >= MPPROPTYPE_INT && Type <= MPPROPTYPE_ENTITY);
        return false;
    }
    data.AddProperty(bytes, GetWireBitNum(), entityId);
    return v.BreakLerp;
}

bool MultiplayerProperty::Deserialize(MultiplayerProperty* propAnim, MultiplayerPropertyData& data, bool breakLerp,
                                      int64_t time, bool create)
{
    (void)propAnim;
    const int32_t bits = GetWireBitNum();
    if (!BR_CHECK(bits > 0 && "Type >= MPPROPTYPE_INT && Type <= MPPROPTYPE_ENTITY"))
        return false;
    uint8_t b[8] = {};
    // A short stream leaves before any member is touched.
    if (!data.ReadBits(b, bits))
        return false;
    const uint32_t u32 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    auto u16 = [&](int at) { return uint16_t(b[at] | (b[at + 1] << 8)); };
    MultiplayerPropertyValue sample;
    sample.Time = time;
    sample.BreakLerp = breakLerp;
    switch (Type)
    {
    case MPPROPTYPE_INT:
        sample.I() = int32_t(int64_t(u32) + MinValInt);
        BR_ASSERT(sample.I() >= MinValInt && sample.I() <= MaxValInt);
        break;
    case MPPROPTYPE_FLOAT:
        sample.F() = std::fma(float(u32), ValStep, MinValFlt);
        break;
    case MPPROPTYPE_FLOAT_POSY:
    {
        ReplicatedPosY p;
        p.y = u16(0);
        sample.F() = ReplicatedEnc::DecodePosY(p);
        break;
    }
    case MPPROPTYPE_FLOAT_ANIM_PROGRESS:
        sample.F() = float(b[0]) / 255.0f;
        break;
    case MPPROPTYPE_VEC_ANGLEY:
        sample.V() = Vector(0.0f, float(u16(0)) * 360.0f / 1023.0f, 0.0f, 1.0f);
        break;
    case MPPROPTYPE_VEC_ANGLEXY:
        sample.V() = Vector(ByteAngle(b[0]), ByteAngle(b[1]), 0.0f, 1.0f);
        break;
    case MPPROPTYPE_VEC_ANGLEXYZ:
        sample.V() = Vector(ByteAngle(b[0]), ByteAngle(b[1]), ByteAngle(b[2]), 1.0f);
        break;
    case MPPROPTYPE_VEC_SCALE:
    {
        ReplicatedScale s;
        s.x = u16(0), s.y = u16(2), s.z = u16(4);
        sample.V() = ReplicatedEnc::DecodeScale(s);
        break;
    }
    case MPPROPTYPE_VEC_POS:
    {
        ReplicatedPosXYZ p;
        p.x = u16(0), p.z = u16(2), p.y = u16(4);
        sample.V() = ReplicatedEnc::DecodePosXYZ(p);
        break;
    }
    case MPPROPTYPE_VEC_POSXZ:
    {
        ReplicatedPosXZ p;
        p.x = u16(0), p.z = u16(2);
        sample.V() = ReplicatedEnc::DecodePosXZ(p);
        break;
    }
    case MPPROPTYPE_BOOL:
        sample.Value[0] = b[0] ? 1 : 0;
        break;
    case MPPROPTYPE_ANIM:
        sample.A() = ReplicatedEnc::DecodeAnimState(b);
        sample.BreakLerp = breakLerp;
        break;
    case MPPROPTYPE_ENTITY:
    {
        BR_ASSERT(gMultiplayerEngine);
        const uint16_t id = uint16_t(u16(0) & 0x0FFF);
        sample.SetMID(id);
        if (id != MULTIPLAYER_PROPERTY_NO_ENTITY)
        {
            // An id with no local entity is not an error for the stream: the sample becomes a null
            // reference with the no-entity id, and reading goes on.
            Entity* e = gEntityManager.GetEntityByMID(id);
            if (!e)
            {
                GameConsole::Print(1, 7, "Deserialize: can't find entity mid:%d", int(id));
                sample.SetMID(MULTIPLAYER_PROPERTY_NO_ENTITY);
            }
            sample.EntityRef = e;
        }
        break;
    }
    default:
        return false;
    }
    // A new entity has no history to blend from, so its first value is shown at once and becomes
    // the start of the ring. Later values go into the ring alone and leave ServerValue as it was.
    if (create)
    {
        ServerValue = sample;
        ServerValueValid = true;
        ServerApplyTime = time;
        SetCurrentFromServer();
        return true;
    }
    // Same hold as in SampleServer, measured against the previous server frame, because unchanged
    // properties get no samples in between.
    if (ValueNum > 0 && Sample(0).Time < PrevServerFrameTime)
    {
        MultiplayerPropertyValue hold = Sample(0);
        hold.Time = PrevServerFrameTime;
        PushSample(hold);
    }
    PushSample(sample);
    return true;
}
