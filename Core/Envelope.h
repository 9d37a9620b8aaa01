// Keyed curves over time: key times in 1/1024 s with one value per key, an
// interpolation type, named loops that playback wraps inside until they are
// exited, and a constant value that stands in when there are no keys or the
// envelope is off, and otherwise scales or offsets the keyed value.
//
// A definition is read-only during playback and may be shared by any number
// of users and threads; each user keeps its own EnvelopeState.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/HDRColor.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"

enum EnvelopeInterpolation : uint32_t
{
    ENVELOPE_INTERPOLATION_NONE = 0,  // step: the value of the interval's first key
    ENVELOPE_INTERPOLATION_LINEAR = 1,
    ENVELOPE_INTERPOLATION_CUBICBEZIER = 2,  // segments of four keys sharing their ends
};

// How the constant value combines with a keyed value.
enum EnvelopeConstantValueMode : uint8_t
{
    ENVELOPE_CONSTANT_UNUSED = 0,
    ENVELOPE_CONSTANT_MULTIPLY = 1,
    ENVELOPE_CONSTANT_ADD = 2,
};

// Loops beyond this index never take part in playback.
constexpr uint32_t ENVELOPE_MAX_LOOPS = 32;

// Seconds to key units (truncating; negative and NaN give 0) and back.
uint32_t EnvelopeTimeToKeyUnits(float seconds);
inline float EnvelopeKeyUnitsToSeconds(uint32_t units) { return float(units) * 0.0009765625f; }

// A named loop [Start, End) in key units.
struct EnvelopeLoop
{
    uint32_t Start = 0;
    uint32_t End = 0;
    NameString Name;

    RTTI_DECLARE_RECORD(EnvelopeLoop)
};

// One user's playback of an envelope.
struct EnvelopeState
{
    float PlayTime = 0.0f;     // seconds since the start
    uint32_t ExitedLoops = 0;  // bit i: loop i has been exited and is passed through
    uint32_t CurrentLoop = 0;  // first loop not exited, 0..32 (32: none)
    uint32_t CurrentKey = 0;   // key that starts the current interval
};

static_assert(sizeof(EnvelopeState) == 16, "EnvelopeState is four 32-bit fields");

class Envelope : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(Envelope)

public:
    explicit Envelope(uint8_t constantValueMode = ENVELOPE_CONSTANT_MULTIPLY);
    Envelope(const Envelope& other);
    Envelope& operator=(const Envelope& other);
    ~Envelope() override = default;

    // The constant value through an untyped buffer of at least its size.
    virtual void GetConstantValue(void* out, uint32_t size) const = 0;
    virtual void SetConstantValue(const void* in, uint32_t size) = 0;
    // A new copy of the same concrete type; the caller owns it.
    virtual Envelope* Clone() const = 0;
    // Copies the keys, loops (names shared), settings and, for the same
    // concrete type, the constant value and the values.
    virtual void Assign(const Envelope& other);

    // Loop control; a null or empty name means every loop.
    void ResetState(EnvelopeState& state) const;
    void ExitLoop(EnvelopeState& state, const char* name) const;
    void RestoreLoop(EnvelopeState& state, const char* name) const;
    // Moves the state on by dt seconds, wrapping inside the current loop.
    // True once the time is past the last key (at once without keys).
    bool Advance(EnvelopeState& state, float dt) const;

    enum FindKeyResult
    {
        FINDKEY_NO_KEYS = 0,
        FINDKEY_AFTER_LAST = 1,   // tm >= the last key time; outKey = last index
        FINDKEY_BEFORE_FIRST = 2, // tm <= the first key time; outNext = 0
        FINDKEY_INSIDE = 3,       // KeyTimes[outKey] < tm <= KeyTimes[outNext]
    };
    // The key interval of a time in key units.
    uint32_t FindKey(uint32_t tm, uint32_t& outKey, uint32_t& outNext) const;
    // Index of the first loop named so, or -1.
    int FindLoop(const char* name) const;
    float GetKeyTime(int index) const { return EnvelopeKeyUnitsToSeconds(KeyTimes[index]); }
    int GetKeyCount() const { return KeyTimes.Size(); }

    DynArray<uint32_t> KeyTimes;  // strictly increasing, key units
    DynArray<uint8_t> KeyFlags;   // one per key, kept in step; not read by evaluation
    DynArray<EnvelopeLoop> Loops;
    uint32_t InterpolationType = ENVELOPE_INTERPOLATION_LINEAR;
    uint8_t ConstantValueMode;
    bool Enabled = true;

protected:
    // Where a new key at time t goes: its index, or -1 when it would break the
    // strict order (or t is negative). position at or past the key count
    // (also -1) appends.
    int FindInsertPosition(int valueCount, int position, float t, uint32_t& outTime) const;
    // The first loop at or after `from` whose bit is clear, at most 32.
    static uint32_t FirstLoopNotExited(uint32_t exited, uint32_t from);
};

// The time of key `index` in seconds.
inline float EnvelopeGetKeyTime(const Envelope& envelope, int index) { return envelope.GetKeyTime(index); }

// Newton's method on the time Bezier t0..t3 for the parameter that reaches x,
// from the linear guess: at most four steps, tolerance 0.01; not clamped.
float SolveBezierParameter(float t0, float t1, float t2, float t3, float x);
// The cubic Bezier of four control vectors at s.
Vector EvaluateBezierVector(const Vector& k0, const Vector& k1, const Vector& k2, const Vector& k3, float s);
inline Vector EvaluateCubicBezierVector(const Vector& k0, const Vector& k1, const Vector& k2, const Vector& k3, float s)
{
    return EvaluateBezierVector(k0, k1, k2, k3, s);
}

// An envelope of Vector or HDRColor values. The class names are
// "TEnvelopeVector" and "TEnvelopeHDRColor" (base "Envelope").
template <class TValue>
class TEnvelope : public Envelope
{
    RTTI_DECLARE_CLASS(TEnvelope)

public:
    explicit TEnvelope(uint8_t constantValueMode = ENVELOPE_CONSTANT_MULTIPLY);
    TEnvelope(const TEnvelope& other) = default;
    TEnvelope& operator=(const TEnvelope& other) = default;

    void GetConstantValue(void* out, uint32_t size) const override;
    void SetConstantValue(const void* in, uint32_t size) override;
    Envelope* Clone() const override { return new TEnvelope(*this); }
    void Assign(const Envelope& other) override;

    // Adds a key at time t (seconds) at position, or appends when position is
    // at or past the key count (-1 too). False, nothing added, when t is
    // negative or the key would not lie strictly between its neighbours.
    bool InsertKey(const TValue& value, int position, float t);
    bool AddKey(const TValue& value, int position, float t) { return InsertKey(value, position, t); }

    // The value at the state's time. The state's CurrentKey must be kept up to
    // date by Advance (or ResetState).
    void Evaluate(const EnvelopeState& state, TValue& out) const;
    // The value inside the interval of key k at time t (seconds).
    void EvaluateSegment(uint32_t k, TValue& out, float t) const;

    TValue ConstantValue;
    DynArray<TValue> Keys;
};

typedef TEnvelope<Vector> TEnvelopeVector;
typedef TEnvelope<HDRColor> TEnvelopeHDRColor;

extern template class TEnvelope<Vector>;
extern template class TEnvelope<HDRColor>;

// Evaluation of a vector envelope under its other name.
inline void EnvelopeEvaluateFloat(const TEnvelopeVector& envelope, const EnvelopeState& state, Vector& out)
{
    envelope.Evaluate(state, out);
}
