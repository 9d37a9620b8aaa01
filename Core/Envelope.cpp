/*
 * Turns key times, key values and loops into a value at a moment in time. The envelope holds the
 * definition, while each user's position lives in an EnvelopeState that the caller passes in.
 * Advance moves the time on, wraps it inside the current loop and keeps CurrentKey on the matching
 * interval. Evaluate then trusts that key, picks the segment, interpolates and applies the
 * constant value, so Advance or ResetState has to come before it. The static pointers at the end
 * register both concrete classes during static initialisation.
 */
#include "Core/Envelope.h"

#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

namespace
{
// Indexed by EnvelopeInterpolation, so the order must follow the enum values 0, 1, 2. No count is
// passed at registration; the nullptr marks the end of the list.
const char* const InterpolationNames[] = {"None", "Linear", "CubicBezier", nullptr};

// What a value type needs for evaluation: interpolation, Bezier blend and the
// two ways of combining with the constant value.
template <class T>
struct EnvelopeValueOps;

template <>
struct EnvelopeValueOps<Vector>
{
    static Vector DefaultConstant() { return Vector(0.0f, 0.0f, 0.0f, 0.0f); }
    static void Lerp(Vector& out, const Vector& a, const Vector& b, float u) { out.Lerp(a, b, u); }
    static void Bezier(Vector& out, const Vector& k0, const Vector& k1, const Vector& k2, const Vector& k3, float s)
    {
        out = EvaluateBezierVector(k0, k1, k2, k3, s);
    }
    static void Multiply(Vector& out, const Vector& c) { out.Mul(c); }
    static void Add(Vector& out, const Vector& c) { out.Add(c); }
};

template <>
struct EnvelopeValueOps<HDRColor>
{
    static HDRColor DefaultConstant() { return HDRColor::WHITE; }
    static void Lerp(HDRColor& out, const HDRColor& a, const HDRColor& b, float u) { out = HDRColor::Lerp(a, b, u); }
    // Byte arithmetic saturates at every step.
    static void Bezier(HDRColor& out, const HDRColor& k0, const HDRColor& k1, const HDRColor& k2, const HDRColor& k3,
                       float s)
    {
        // The four weights add up to 1: at s = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
        // SolveBezierParameter does not clamp s, so a value slightly outside 0..1 can make some
        // weights negative.
        const float r = 1.0f - s;
        HDRColor c = HDRColor::Scaled(k0, r * r * r);
        c.MulAdd(k1, 3.0f * s * r * r);
        c.MulAdd(k2, 3.0f * s * s * r);
        c.MulAdd(k3, s * s * s);
        out = c;
    }
    static void Multiply(HDRColor& out, const HDRColor& c) { out *= c; }
    static void Add(HDRColor& out, const HDRColor& c) { out += c; }
};

template <class T>
struct EnvelopeValueKind;
template <>
struct EnvelopeValueKind<Vector>
{
    // Property type of one element of Keys; TEnvelope::RegisterProperties wraps it in a dynamic
    // array property.
    typedef RTTIPropertyVector Kind;
    static void AddConstant(RTTIPropertyManager* m, uint32_t offset)
    {
        m->AddVectorProperty("Constant value", offset, 0, nullptr, "Value without keys, or combined with the keyed value");
    }
};
template <>
struct EnvelopeValueKind<HDRColor>
{
    typedef RTTIPropertyColor Kind;
    static void AddConstant(RTTIPropertyManager* m, uint32_t offset)
    {
        m->AddColorProperty("Constant value", offset, 0, nullptr, "Value without keys, or combined with the keyed value");
    }
};
}  // namespace

// 1.5 s gives 1536. Times less than one unit apart can collapse into the same key time: 0.5 s and
// 0.5005 s both give 512.
uint32_t EnvelopeTimeToKeyUnits(float seconds) { return FloatToUInt32Saturated(seconds * 1024.0f); }

// ---------------------------------------------------------------------------
// Registration, in the order EnvelopeLoop, Envelope, TEnvelopeVector, TEnvelopeHDRColor.

RTTI_IMPLEMENT_RECORD(EnvelopeLoop, "A named loop of an envelope")

void EnvelopeLoop::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyUnsigned>("Start", &EnvelopeLoop::Start, 0, nullptr, "Loop start in 1/1024 s");
    m->AddMemberProperty<RTTIPropertyUnsigned>("End", &EnvelopeLoop::End, 0, nullptr, "Loop end in 1/1024 s");
    m->AddNameStringProperty("Name", &EnvelopeLoop::Name, 0, nullptr, "Name by which the loop is exited and restored");
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(Envelope, RTTIPropertiesBase, "Keyed curve over time")

void Envelope::RegisterProperties(RTTIPropertyManager* m)
{
    // Times and flags are registered here and the values by the derived class, as separate arrays.
    // Nothing in the registration ties their lengths together, which is why evaluation takes the
    // smaller count.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsigned>>("KeyTimes", &Envelope::KeyTimes, 0, nullptr,
                                                                      "Key times in 1/1024 s, strictly increasing");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsignedChar>>("KeyFlags", &Envelope::KeyFlags, 0, nullptr,
                                                                          "One byte per key");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<EnvelopeLoop>>("Loops", &Envelope::Loops, 0, nullptr,
                                                                               "Named loops; the first 32 play");
    // The cast only fits the parameter type. The table is const and must not be written through
    // this pointer.
    m->AddEnumProperty("Interpolation type", &Envelope::InterpolationType, 0, const_cast<char**>(InterpolationNames),
                       "How values between keys are formed");
    m->AddBoolProperty("Envelope enabled", &Envelope::Enabled, 0, nullptr, "When off, the constant value is used");
}

template <class TValue>
RTTIPropertyManager* TEnvelope<TValue>::GetPropertyManager() const
{
    return BuildPropertyManager();
}

template <class TValue>
RTTIPropertyManager* TEnvelope<TValue>::BuildPropertyManager(const char* name)
{
    // One manager for each instantiation. The name given on the first call sticks and later names
    // are ignored, so the first call has to be the one that passes the real class name.
    static RTTIPropertyManager* manager = nullptr;
    if (manager)
        return manager;
    // The base manager is built first because the new one names "Envelope" as its parent.
    Envelope::BuildPropertyManager();
    // Stored before RegisterProperties runs, so a nested request for the manager gets this one
    // instead of building a second.
    manager = RTTIRegistration::NewManager(name ? name : "TEnvelope<TValue>", "Envelope", "Keyed curve of values");
    manager->ClassFactoryId = ClassFactory::RegisterClass(manager->ClassName, "Envelope",
                                                          &RTTIRegistration::CreateForFactory<TEnvelope>);
    manager->CreateFunction = &RTTIRegistration::Create<TEnvelope>;
    manager->DestroyFunction = &RTTIRegistration::Destroy<TEnvelope>;
    RegisterProperties(manager);
    return manager;
}

template <class TValue>
void TEnvelope<TValue>::RegisterProperties(RTTIPropertyManager* m)
{
    EnvelopeValueKind<TValue>::AddConstant(m, RTTIMemberOffset(&TEnvelope::ConstantValue));
    m->AddMemberProperty<RTTIPropertyDynarray<typename EnvelopeValueKind<TValue>::Kind>>(
        "Keys", &TEnvelope::Keys, 0, nullptr, "One value per key time");
}


// ---------------------------------------------------------------------------
// Envelope

Envelope::Envelope(uint8_t constantValueMode) : ConstantValueMode(constantValueMode) {}

Envelope::Envelope(const Envelope& other) : RTTIPropertiesBase(other), ConstantValueMode(other.ConstantValueMode)
{
    // Copies the shared part only. The defaulted copy constructor of TEnvelope copies
    // ConstantValue and Keys itself.
    Envelope::Assign(other);
}

Envelope& Envelope::operator=(const Envelope& other)
{
    // The qualified call avoids virtual dispatch into TEnvelope::Assign; the defaulted operator=
    // of TEnvelope copies the values afterwards. Assigning through a plain Envelope reference
    // therefore moves only the shared part, whereas Assign also brings the values.
    Envelope::Assign(other);
    return *this;
}

void Envelope::Assign(const Envelope& other)
{
    if (&other == this)
        return;
    InterpolationType = other.InterpolationType;
    ConstantValueMode = other.ConstantValueMode;
    Enabled = other.Enabled;
    KeyTimes = other.KeyTimes;
    KeyFlags = other.KeyFlags;
    Loops = other.Loops;
}

uint32_t Envelope::FirstLoopNotExited(uint32_t exited, uint32_t from)
{
    uint32_t loop = from;
    // The bound is tested before the shift, since shifting a 32-bit value by 32 is undefined. With
    // exited = 0b0101, a search from 0 gives 1 and a search from 2 gives 3. The result may lie
    // beyond the loops that exist; Advance checks for that.
    while (loop < ENVELOPE_MAX_LOOPS && (exited & (1u << loop)))
        ++loop;
    return loop;
}

void Envelope::ResetState(EnvelopeState& state) const
{
    state.PlayTime = 0.0f;
    state.CurrentKey = 0;
    // ExitedLoops is kept, so loops that were exited stay exited after a reset. RestoreLoop is the
    // way to bring them back.
    state.CurrentLoop = FirstLoopNotExited(state.ExitedLoops, 0);
}

int Envelope::FindLoop(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < Loops.Size(); ++i)
    {
        // The comparison is case-sensitive and the first of several equal names wins. Indices of
        // 32 and above can be returned too, so callers check the range before they shift by the
        // result.
        if (std::strcmp(Loops[i].Name.GetTextSafe(), name) == 0)
            return i;
    }
    return -1;
}

void Envelope::ExitLoop(EnvelopeState& state, const char* name) const
{
    if (!name || !*name)
    {
        // Sets the bits of loops that do not exist as well, which does no harm because Advance
        // also compares with the loop count.
        state.ExitedLoops = 0xFFFFFFFFu;
        state.CurrentLoop = ENVELOPE_MAX_LOOPS;
        return;
    }
    const int loop = FindLoop(name);
    if (loop < 0 || loop >= int(ENVELOPE_MAX_LOOPS))
        return;
    state.ExitedLoops |= 1u << loop;
    // Searches from the current loop and not from 0, so playback never falls back to an earlier
    // loop. With loop 0 current, exiting loop 1 leaves loop 0 current; exiting loop 0 afterwards
    // skips both and gives 2.
    state.CurrentLoop = FirstLoopNotExited(state.ExitedLoops, state.CurrentLoop);
}

void Envelope::RestoreLoop(EnvelopeState& state, const char* name) const
{
    if (!name || !*name)
        state.ExitedLoops = 0;
    else
    {
        const int loop = FindLoop(name);
        if (loop >= 0 && loop < int(ENVELOPE_MAX_LOOPS))
            state.ExitedLoops &= ~(1u << loop);
    }
    // Playback restarts even when the name matches no loop. Starting again from 0 lets a restored
    // loop that lies before the old position become current.
    state.PlayTime = 0.0f;
    state.CurrentKey = 0;
    state.CurrentLoop = FirstLoopNotExited(state.ExitedLoops, 0);
}

bool Envelope::Advance(EnvelopeState& state, float dt) const
{
    // Time runs on even without keys.
    state.PlayTime += dt;
    const int count = KeyTimes.Size();
    if (count == 0)
        return true;
    uint32_t tm = EnvelopeTimeToKeyUnits(state.PlayTime);
    const uint32_t last = KeyTimes[count - 1];

    bool finished;
    if (state.CurrentLoop < ENVELOPE_MAX_LOOPS && int(state.CurrentLoop) < Loops.Size())
    {
        const EnvelopeLoop& loop = Loops[int(state.CurrentLoop)];
        // End is exclusive, so reaching it already wraps. With Start 1024, End 3072 and a time of
        // 3500, the new time is 1024 + 2476 % 2048 = 1452, about 1.418 s. An empty loop skips the
        // modulo, which would divide by zero.
        if (tm >= loop.End)
        {
            // Unsigned arithmetic: a loop with Start above End gives wrong
            // times but no fault.
            if (loop.End != loop.Start)
                tm = loop.Start + (tm - loop.Start) % (loop.End - loop.Start);
            // Written back so that the next step continues from the wrapped time; the fraction
            // below one key unit is dropped.
            state.PlayTime = EnvelopeKeyUnitsToSeconds(tm);
            uint32_t key = 0, next = 0;
            const uint32_t found = FindKey(tm, key, next);
            // A wrap moves time backwards, which the forward walk below cannot follow, so the key
            // is searched afresh. At or before the first key time the interval is 0.
            state.CurrentKey = found == FINDKEY_AFTER_LAST || found == FINDKEY_INSIDE ? key : 0;
            return false;
        }
        // A loop that has not been exited keeps playback unfinished, even when the time is already
        // past the last key.
        finished = false;
    }
    else
        finished = last < tm;

    // Strict comparison, to agree with FindKey: with keys at 0, 1024 and 2048, time 1024 still
    // belongs to key 0 and 1025 to key 1. The walk only goes forward, so it relies on time not
    // decreasing except through the wrap above.
    while (int(state.CurrentKey) + 1 < count && KeyTimes[int(state.CurrentKey) + 1] < tm)
        ++state.CurrentKey;
    return finished;
}

uint32_t Envelope::FindKey(uint32_t tm, uint32_t& outKey, uint32_t& outNext) const
{
    // Only the outputs that belong to the result are written; the others keep the caller's values,
    // which is why Advance sets both to 0 first.
    const int count = KeyTimes.Size();
    if (count == 0)
        return FINDKEY_NO_KEYS;
    if (tm <= KeyTimes[0])
    {
        outNext = 0;
        return FINDKEY_BEFORE_FIRST;
    }
    if (tm >= KeyTimes[count - 1])
    {
        outKey = uint32_t(count - 1);
        return FINDKEY_AFTER_LAST;
    }
    // A single key cannot get here, because each time is either <= or >= that key's time.
    BR_ASSERT(KeyTimes.Size() >=2);
    // Lowest index whose time is >= tm; index 0 is below tm, the last above.
    int low = 1, high = count - 1;
    while (low < high)
    {
        // With keys at 0, 1024, 2048 and 3072 and time 1500, low and high go from 1, 3 to 1, 2 to
        // 2, 2, which gives key 1 and next 2.
        const int middle = (low + high) / 2;
        if (KeyTimes[middle] >= tm)
            high = middle;
        else
            low = middle + 1;
    }
    BR_ASSERT(KeyTimes[low] >= tm);
    outKey = uint32_t(low - 1);
    outNext = uint32_t(low);
    return FINDKEY_INSIDE;
}

int Envelope::FindInsertPosition(int valueCount, int position, float t, uint32_t& outTime) const
{
    // Written as a negated comparison so that NaN is refused along with negative times.
    if (!(t >= 0.0f))
        return -1;
    const uint32_t tm = EnvelopeTimeToKeyUnits(t);
    const int sz = valueCount;
    // Values, times and flags are parallel arrays. If their lengths already differ, an insertion
    // at one index would not line up, so the key is refused.
    if (!BR_CHECK(KeyTimes.Size()==sz) || !BR_CHECK(KeyFlags.Size()==sz))
        return -1;
    outTime = tm;
    // The cast turns -1 into 4294967295, so negative positions fall through to appending.
    if (uint32_t(position) < uint32_t(sz))
    {
        if (position > 0 && !(tm > KeyTimes[position - 1]))
            return -1;
        // With times 0, 1024 and 2048 and position 1, 0.5 s gives 512 and is accepted, while 1.0 s
        // gives 1024 and is refused as a duplicate.
        if (!(tm < KeyTimes[position]))
            return -1;
        return position;
    }
    if (sz > 0 && KeyTimes[sz - 1] >= tm)
        return -1;
    return sz;
}

// ---------------------------------------------------------------------------
// Bezier helpers

float SolveBezierParameter(float t0, float t1, float t2, float t3, float x)
{
    // The curve rewritten as t0 + c*s + b*s^2 + a*s^3. For evenly spaced times such as 0, 1, 2, 3,
    // a and b are 0 and the first guess is exact: x = 1.5 gives s = 0.5. The guess divides by t3 -
    // t0, so the end times must differ.
    const float a = 3.0f * t1 - 3.0f * t2 + t3 - t0;
    const float b = 3.0f * t0 + 3.0f * t2 - 6.0f * t1;
    const float c = 3.0f * t1 - 3.0f * t0;
    float s = (x - t0) / (t3 - t0);
    for (int step = 0; step < 4; ++step)
    {
        const float h = t0 + c * s + b * s * s + a * s * s * s;
        if (std::fabs(h - x) <= 0.01f)
            break;
        const float slope = c + 2.0f * b * s + 3.0f * a * s * s;
        // A nearly flat curve would make the next step huge or divide by zero, so the current
        // estimate is kept.
        if (std::fabs(slope) <= 0.01f)
            break;
        s -= (h - x) / slope;
    }
    return s;
}

Vector EvaluateBezierVector(const Vector& k0, const Vector& k1, const Vector& k2, const Vector& k3, float s)
{
    const float r = 1.0f - s;
    Vector out = k0 * (r * r * r);
    out.MulAdd(k1, 3.0f * s * r * r);
    out.MulAdd(k2, 3.0f * s * s * r);
    out.MulAdd(k3, s * s * s);
    return out;
}

// ---------------------------------------------------------------------------
// TEnvelope

template <class TValue>
TEnvelope<TValue>::TEnvelope(uint8_t constantValueMode)
    : Envelope(constantValueMode), ConstantValue(EnvelopeValueOps<TValue>::DefaultConstant())
{
}

template <class TValue>
void TEnvelope<TValue>::GetConstantValue(void* out, uint32_t size) const
{
    // Copies raw bytes, exactly the size of the value even when the buffer is larger. With a
    // buffer that is too small, nothing is written.
    if (BR_CHECK(size >= sizeof( ConstantValue )))
        std::memcpy(out, &ConstantValue, sizeof(ConstantValue));
}

template <class TValue>
void TEnvelope<TValue>::SetConstantValue(const void* in, uint32_t size)
{
    if (BR_CHECK(size >= sizeof( ConstantValue )))
        std::memcpy(static_cast<void*>(&ConstantValue), in, sizeof(ConstantValue));
}

template <class TValue>
void TEnvelope<TValue>::Assign(const Envelope& other)
{
    Envelope::Assign(other);
    // From an envelope of another value type only the shared part arrives. Keys and ConstantValue
    // stay as they were, so the number of values may then differ from the number of times.
    if (const TEnvelope* same = dynamic_cast<const TEnvelope*>(&other))
    {
        if (same == this)
            return;
        ConstantValue = same->ConstantValue;
        Keys = same->Keys;
    }
}

template <class TValue>
bool TEnvelope<TValue>::InsertKey(const TValue& value, int position, float t)
{
    uint32_t tm = 0;
    const int at = FindInsertPosition(Keys.Size(), position, t, tm);
    if (at < 0)
        return false;
    const TValue copy = value;  // value may live in Keys
    // All three arrays take the same index, which keeps value, time and flag of a key aligned. The
    // position was checked beforehand, so a refused key changes none of them.
    Keys.Insert(at, copy);
    KeyTimes.Insert(at, tm);
    KeyFlags.Insert(at, 0);
    return true;
}

template <class TValue>
void TEnvelope<TValue>::Evaluate(const EnvelopeState& state, TValue& out) const
{
    // Data with fewer times than values plays only the keys that have a time.
    const int count = Keys.Size() < KeyTimes.Size() ? Keys.Size() : KeyTimes.Size();
    if (count == 0 || !Enabled)
    {
        // The constant is returned as it is; ConstantValueMode applies only to keyed values.
        out = ConstantValue;
        return;
    }
    BR_ASSERT(KeyTimes.Size()==Keys.Size());
    const uint32_t tm = EnvelopeTimeToKeyUnits(state.PlayTime);
    // Times outside the keys hold the end values. These two tests also cover an envelope with a
    // single key, so the segment branch has at least two keys and count - 2 below cannot be
    // negative.
    if (tm <= KeyTimes[0])
        out = Keys[0];
    else if (tm >= KeyTimes[count - 1])
        out = Keys[count - 1];
    else
    {
        // Taken from the state instead of being searched again; a key with no successor is
        // replaced by the last interval.
        uint32_t key = state.CurrentKey;
        if (!BR_CHECK(key + 1 < uint32_t(count)))
            key = uint32_t(count - 2);
        EvaluateSegment(key, out, state.PlayTime);
    }
    switch (ConstantValueMode)
    {
    // The end values go through this as well as interpolated ones. Unused and unknown modes leave
    // the keyed value unchanged.
    case ENVELOPE_CONSTANT_MULTIPLY:
        EnvelopeValueOps<TValue>::Multiply(out, ConstantValue);
        break;
    case ENVELOPE_CONSTANT_ADD:
        EnvelopeValueOps<TValue>::Add(out, ConstantValue);
        break;
    default:
        break;
    }
}

template <class TValue>
void TEnvelope<TValue>::EvaluateSegment(uint32_t k, TValue& out, float t) const
{
    // When a check below fails or the type is unknown, out is not written and keeps what the
    // caller had in it.
    const int count = Keys.Size() < KeyTimes.Size() ? Keys.Size() : KeyTimes.Size();
    switch (InterpolationType)
    {
    case ENVELOPE_INTERPOLATION_NONE:
        if (BR_CHECK(k < uint32_t(count)))
            out = Keys[int(k)];
        break;
    case ENVELOPE_INTERPOLATION_LINEAR:
    {
        if (!BR_CHECK(k + 1 < uint32_t(count)))
            break;
        const float t0 = GetKeyTime(int(k)), t1 = GetKeyTime(int(k) + 1);
        // Between keys at 1 s and 3 s, t = 1.5 s gives 0.25. Strictly increasing times keep the
        // divisor above zero. The factor is not clamped and can slightly exceed 1, because t keeps
        // the fraction that the key lookup truncates.
        EnvelopeValueOps<TValue>::Lerp(out, Keys[int(k)], Keys[int(k) + 1], (t - t0) / (t1 - t0));
        break;
    }
    case ENVELOPE_INTERPOLATION_CUBICBEZIER:
    {
        // Segments are keys 0..3, 3..6 and so on, so k = 4 uses keys 3..6. The inner two keys are
        // control points. Trailing keys that do not complete a segment produce no value.
        const int firstSegmentKey = int(k / 3) * 3;
        if (!BR_CHECK(firstSegmentKey + 3 < Keys.Size()) || !BR_CHECK(firstSegmentKey + 3 < count))
            break;
        const int f = firstSegmentKey;
        const float t0 = GetKeyTime(f), t1 = GetKeyTime(f + 1), t2 = GetKeyTime(f + 2), t3 = GetKeyTime(f + 3);
        // The solver works best from a guess inside the segment, so the time is limited to its
        // ends first.
        const float x = t < t0 ? t0 : (t > t3 ? t3 : t);
        const float s = SolveBezierParameter(t0, t1, t2, t3, x);
        EnvelopeValueOps<TValue>::Bezier(out, Keys[f], Keys[f + 1], Keys[f + 2], Keys[f + 3], s);
        break;
    }
    default:
        break;
    }
}

// Defined after every member so that the instantiations are complete; the two
// classes register under their own names, after Envelope.
template class TEnvelope<Vector>;
template class TEnvelope<HDRColor>;

// The pointers themselves are not read; the effect is the registration they trigger. Passing the
// names here settles them before any later call without a name.
[[maybe_unused]] static RTTIPropertyManager* const RTTIManagerOfTEnvelopeVectorBeforeMain =
    TEnvelopeVector::BuildPropertyManager("TEnvelopeVector");
[[maybe_unused]] static RTTIPropertyManager* const RTTIManagerOfTEnvelopeHDRColorBeforeMain =
    TEnvelopeHDRColor::BuildPropertyManager("TEnvelopeHDRColor");
