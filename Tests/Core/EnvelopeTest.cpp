/*
 * Exercises envelopes, which are curves of vector or HDR colour keys whose values are scaled by,
 * added to or left apart from a constant. A caller resets an EnvelopeState, moves it with Advance,
 * which updates the play time, current key and loop, and then samples it with Evaluate. The
 * envelope holds the curve and the state holds the playback position, so a const envelope can be
 * played and one envelope can serve many states. Key and loop times are whole units of 1/1024 s
 * while play time is a float in seconds, and many of the expected numbers rest on that conversion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/Envelope.h"
#include "Core/MathTestSupport.h"
#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

using MathTest::VectorsNear;

namespace
{
// Key units of a time in seconds given in whole 1/1024 s.
float Units(uint32_t units) { return float(units) / 1024.0f; }

// Start and end are in key units, not seconds: 1024 is one second.
EnvelopeLoop Loop(uint32_t start, uint32_t end, const char* name)
{
    EnvelopeLoop loop;
    loop.Start = start;
    loop.End = end;
    loop.Name = NameString(name);
    return loop;
}

// A linear vector envelope with the values (i, 10 i, 0, 1) at the given times.
TEnvelopeVector MakeLinear(const std::vector<uint32_t>& times, uint8_t mode = ENVELOPE_CONSTANT_UNUSED)
{
    // The default mode keeps the constant out of the result, so a sample shows the bare curve. As
    // x equals the key index, an interpolated x reads as key index plus fraction: 1.25 is a
    // quarter of the way from key 1 to key 2. Times must strictly increase or AddKey refuses the
    // key.
    TEnvelopeVector e(mode);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_TRUE(e.AddKey(Vector(float(i), 10.0f * i, 0, 1), -1, Units(times[i])));
    return e;
}

// Samples at the time already in the state and does not advance it, so a caller may also set
// PlayTime by hand first.
Vector ValueAt(const TEnvelopeVector& e, EnvelopeState& state)
{
    Vector v;
    e.Evaluate(state, v);
    return v;
}
}  // namespace

TEST(Envelope, RegistersItsClassesAndPropertiesInOrder)
{
    const int vectorId = ClassFactory::GetClassId("TEnvelopeVector");
    const int colorId = ClassFactory::GetClassId("TEnvelopeHDRColor");
    ASSERT_GE(vectorId, 0);
    EXPECT_GT(colorId, vectorId);
    EXPECT_EQ(ClassFactory::GetClassId("Envelope"), -1);  // abstract

    struct Expected { const char* Name; uint32_t Kind; uint32_t Flags; };
    // Properties are compared by index, so their registration order matters as well as their
    // names. The count covers a class's own properties and not its parent's: TEnvelopeVector
    // reports 2 although Envelope has 5. A failing ASSERT leaves just this lambda, and the
    // remaining classes are still checked.
    auto check = [](const char* className, const char* parent, std::vector<Expected> properties) {
        const RTTIPropertyManager* m = RTTI::FindManager(className);
        ASSERT_NE(m, nullptr) << className;
        EXPECT_STREQ(m->GetClassName(), className);
        if (parent)
        {
            ASSERT_NE(m->GetParent(), nullptr);
            EXPECT_STREQ(m->GetParent()->GetClassName(), parent);
        }
        else
        {
            EXPECT_EQ(m->GetParent(), nullptr);
        }
        ASSERT_EQ(m->GetPropertyCount(), int(properties.size())) << className;
        for (size_t i = 0; i < properties.size(); ++i)
        {
            const RTTIProperty* p = m->GetProperty(int(i));
            EXPECT_STREQ(p->GetName(), properties[i].Name);
            EXPECT_EQ(p->GetType(), properties[i].Kind) << properties[i].Name;
            EXPECT_EQ(p->GetFlags(), properties[i].Flags) << properties[i].Name;
        }
    };
    check("EnvelopeLoop", nullptr,
          {{"Start", PROPERTY_UNSIGNED, 0}, {"End", PROPERTY_UNSIGNED, 0}, {"Name", PROPERTY_NAMESTRING, 0}});
    check("Envelope", nullptr,
          {{"KeyTimes", PROPERTY_DYNARRAY, 0},
           {"KeyFlags", PROPERTY_DYNARRAY, 0},
           {"Loops", PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS, 0},
           {"Interpolation type", PROPERTY_UNSIGNED, 0x80},
           {"Envelope enabled", PROPERTY_BOOL, 0}});
    check("TEnvelopeVector", "Envelope", {{"Constant value", PROPERTY_VECTOR, 0}, {"Keys", PROPERTY_DYNARRAY, 0}});
    check("TEnvelopeHDRColor", "Envelope", {{"Constant value", PROPERTY_COLOR, 0}, {"Keys", PROPERTY_DYNARRAY, 0}});

    // The extra data is an untyped pointer to an array of C strings, here the display names of the
    // interpolation types in index order.
    const char* const* names = static_cast<const char* const*>(
        RTTI::FindManager("Envelope")->FindProperty("Interpolation type")->GetExtraData());
    EXPECT_STREQ(names[0], "None");
    EXPECT_STREQ(names[1], "Linear");
    EXPECT_STREQ(names[2], "CubicBezier");
}

TEST(Envelope, DefaultsAndFactoryCreation)
{
    const TEnvelopeVector v;
    // The default constants differ by value type: zero for vectors, white for colours. Under the
    // default multiply mode a fresh vector envelope therefore yields zero, while a colour envelope
    // passes its keys through unchanged.
    EXPECT_EQ(v.ConstantValue, Vector(0, 0, 0, 0));
    EXPECT_EQ(v.InterpolationType, uint32_t(ENVELOPE_INTERPOLATION_LINEAR));
    EXPECT_TRUE(v.Enabled);
    EXPECT_EQ(v.ConstantValueMode, ENVELOPE_CONSTANT_MULTIPLY);
    const TEnvelopeHDRColor c(ENVELOPE_CONSTANT_ADD);
    EXPECT_EQ(c.ConstantValue, HDRColor::WHITE);
    EXPECT_EQ(c.ConstantValueMode, ENVELOPE_CONSTANT_ADD);

    std::unique_ptr<RTTIPropertiesBase> made(ClassFactory::CreateObject("TEnvelopeHDRColor"));
    auto* envelope = dynamic_cast<TEnvelopeHDRColor*>(made.get());
    ASSERT_NE(envelope, nullptr);
    // The factory passes no mode, so the object gets the constructor's default.
    EXPECT_EQ(envelope->ConstantValueMode, ENVELOPE_CONSTANT_MULTIPLY);
    EXPECT_STREQ(envelope->GetPropertyManager()->GetClassName(), "TEnvelopeHDRColor");
}

TEST(Envelope, WithoutKeysOrDisabledYieldsTheConstant)
{
    TEnvelopeVector e(ENVELOPE_CONSTANT_ADD);
    e.ConstantValue = Vector(1, 2, 3, 4);
    EnvelopeState state;
    EXPECT_EQ(ValueAt(e, state), Vector(1, 2, 3, 4));
    EXPECT_TRUE(e.Advance(state, 0.5f));  // no keys: finished at once
    ASSERT_TRUE(e.AddKey(Vector(5, 5, 5, 5), -1, 0.0f));
    e.Enabled = false;
    // An enabled envelope would hold its single key here and add the constant, giving (6, 7, 8,
    // 9). Disabling it must bypass the key completely.
    state.PlayTime = 7.0f;
    EXPECT_EQ(ValueAt(e, state), Vector(1, 2, 3, 4));
}

TEST(Envelope, MultiplyModeWithTheDefaultConstantGivesZero)
{
    TEnvelopeVector e;  // mode 1, constant (0, 0, 0, 0)
    ASSERT_TRUE(e.AddKey(Vector(3, 4, 5, 6), -1, 0.0f));
    EnvelopeState state;
    EXPECT_EQ(ValueAt(e, state), Vector(0, 0, 0, 0));
    e.ConstantValue = Vector(1, 2, 1, 0.5f);
    // The product is taken per component: (3*1, 4*2, 5*1, 6*0.5).
    EXPECT_EQ(ValueAt(e, state), Vector(3, 8, 5, 3));
}

TEST(Envelope, KeysAtTheEndsAndFinishing)
{
    const TEnvelopeVector e = MakeLinear({1024, 2048, 4096});
    EnvelopeState state;
    e.ResetState(state);
    EXPECT_EQ(ValueAt(e, state), Vector(0, 0, 0, 1));  // before the first key
    EXPECT_FALSE(e.Advance(state, Units(1024)));
    EXPECT_EQ(ValueAt(e, state), Vector(0, 0, 0, 1));  // exactly on the first
    EXPECT_FALSE(e.Advance(state, Units(512)));
    // Play time is now 1024 + 512 = 1536 units, halfway between the keys at 1024 and 2048, which
    // gives x = 0.5 and y = 5.
    EXPECT_TRUE(VectorsNear(ValueAt(e, state), Vector(0.5f, 5, 0, 1), 1e-6));
    EXPECT_FALSE(e.Advance(state, Units(4096 - 1536)));
    EXPECT_EQ(ValueAt(e, state), Vector(2, 20, 0, 1));  // exactly on the last: not finished yet
    // Advance reports the end once the time is strictly past the last key. Being exactly on it
    // still counts as playing, so one more unit is needed.
    EXPECT_TRUE(e.Advance(state, Units(1)));
    EXPECT_EQ(ValueAt(e, state), Vector(2, 20, 0, 1));
}

TEST(Envelope, InsertKeyKeepsStrictOrder)
{
    TEnvelopeVector e(ENVELOPE_CONSTANT_UNUSED);
    EXPECT_FALSE(e.AddKey(Vector::ONE, -1, -0.001f));
    // Ordered comparisons with NaN are false, so a check of the form "time < 0" alone would let it
    // through.
    EXPECT_FALSE(e.AddKey(Vector::ONE, -1, NAN));
    EXPECT_TRUE(e.AddKey(Vector(1, 0, 0, 0), -1, 1.0f));
    EXPECT_FALSE(e.AddKey(Vector(2, 0, 0, 0), -1, 1.0f));  // same time
    // An index past the end appends, just as -1 does, so the new time must be later than the last
    // key's. Here 0.5 s comes before 1.0 s and is refused.
    EXPECT_FALSE(e.AddKey(Vector(2, 0, 0, 0), 7, 0.5f));   // appending before the last
    EXPECT_TRUE(e.AddKey(Vector(3, 0, 0, 0), 7, 3.0f));
    EXPECT_TRUE(e.InsertKey(Vector(2, 0, 0, 0), 1, 2.0f));
    EXPECT_TRUE(e.InsertKey(Vector(0, 0, 0, 0), 0, 0.5f));
    // The keys are now at 512, 1024, 2048 and 3072 units. An insertion at index 1 must lie
    // strictly between 512 and 1024: 0.25 s is 256 and too early, 1.0 s is 1024 and equal to the
    // right neighbour. Below, 0.5004 s is about 512.4 units, which truncates to 512 and collides
    // with the left neighbour.
    EXPECT_FALSE(e.InsertKey(Vector(9, 0, 0, 0), 1, 0.25f));  // not after its left neighbour
    EXPECT_FALSE(e.InsertKey(Vector(9, 0, 0, 0), 1, 1.0f));   // not before its right neighbour
    EXPECT_FALSE(e.InsertKey(Vector(9, 0, 0, 0), 0, 0.5f));
    // Times are truncated to key units.
    EXPECT_FALSE(e.InsertKey(Vector(9, 0, 0, 0), 1, 0.5f + 0.0004f));

    ASSERT_EQ(e.Keys.Size(), 4);
    ASSERT_EQ(e.KeyFlags.Size(), 4);
    const uint32_t times[] = {512, 1024, 2048, 3072};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(e.KeyTimes[i], times[i]);
        EXPECT_EQ(e.Keys[i].x, float(i));
        EXPECT_EQ(e.KeyFlags[i], 0);
    }
    // A value that lives in the array itself.
    EXPECT_TRUE(e.AddKey(e.Keys[0], -1, 10.0f));
    // Appending may move the array's storage, so the value has to be read from the old element
    // before that element goes away.
    EXPECT_EQ(e.Keys[4], e.Keys[0]);
}

// FindKey brackets a time in an interval that is open on the left and closed on the right. A time
// equal to the first key counts as before it, and a time equal to the last key as after it. With
// keys at 10, 20 and 30, time 20 is inside with key 0 and next 1.
TEST(Envelope, FindKeyBisectsLikeALinearScan)
{
    MathTest::Random rnd(2467);
    for (int round = 0; round < 50; ++round)
    {
        TEnvelopeVector e(ENVELOPE_CONSTANT_UNUSED);
        uint32_t t = 0;
        const int count = rnd.Int(0, 12);
        for (int i = 0; i < count; ++i)
        {
            // A step of at least 1 keeps the times strictly increasing, as AddKey demands.
            t += uint32_t(rnd.Int(1, 300));
            ASSERT_TRUE(e.AddKey(Vector::ONE, -1, Units(t)));
        }
        // Steps of 7 up to t + 20 reach at least one sample at or beyond the last key.
        for (uint32_t tm = 0; tm < t + 20; tm += 7)
        {
            // 999 cannot be a real index with so few keys, so an output left unwritten shows up.
            // At the ends just one of the two indices is checked: next before the first key, key
            // after the last.
            uint32_t key = 999, next = 999;
            const uint32_t result = e.FindKey(tm, key, next);
            if (count == 0)
            {
                EXPECT_EQ(result, uint32_t(Envelope::FINDKEY_NO_KEYS));
                continue;
            }
            if (tm <= e.KeyTimes[0])
            {
                EXPECT_EQ(result, uint32_t(Envelope::FINDKEY_BEFORE_FIRST));
                EXPECT_EQ(next, 0u);
            }
            else if (tm >= e.KeyTimes[count - 1])
            {
                EXPECT_EQ(result, uint32_t(Envelope::FINDKEY_AFTER_LAST));
                EXPECT_EQ(key, uint32_t(count - 1));
            }
            else
            {
                // The scan stops because tm is below the last key time, and it ends at 1 or higher
                // because tm is above the first, so lowest - 1 is a valid index.
                int lowest = 0;
                while (e.KeyTimes[lowest] < tm)
                    ++lowest;
                EXPECT_EQ(result, uint32_t(Envelope::FINDKEY_INSIDE));
                EXPECT_EQ(next, uint32_t(lowest));
                EXPECT_EQ(key, uint32_t(lowest - 1));
            }
        }
    }
}

// Advance keeps CurrentKey on the interval of the time, and evaluation inside
// it is the straight line between the two keys.
TEST(Envelope, AdvanceTracksTheIntervalAndLinearEvaluation)
{
    MathTest::Random rnd(2468);
    for (int round = 0; round < 20; ++round)
    {
        std::vector<uint32_t> times;
        uint32_t t = uint32_t(rnd.Int(0, 100));
        for (int i = 0; i < 8; ++i)
        {
            times.push_back(t);
            t += uint32_t(rnd.Int(16, 400));
        }
        const TEnvelopeVector e = MakeLinear(times);
        EnvelopeState state;
        e.ResetState(state);
        while (!e.Advance(state, rnd.Uniform(0.0f, 0.1f)))
        {
            // Truncated the way the envelope converts play time to key units, so the interval
            // checks use the same integer time.
            const uint32_t tm = uint32_t(state.PlayTime * 1024.0f);
            const Vector v = ValueAt(e, state);
            if (tm <= times.front() || tm >= times.back())
                continue;
            const uint32_t k = state.CurrentKey;
            ASSERT_LT(k + 1, times.size());
            EXPECT_LT(times[k], tm);
            EXPECT_LE(tm, times[k + 1]);
            // Uses the unrounded play time: the interval is picked in whole units, but the blend
            // inside it is continuous. As key i has x = i, the expected x is simply k + u. For
            // keys at 100 and 300 units, a time of 200 units gives u = 0.5.
            const double u = (state.PlayTime - times[k] / 1024.0) / ((times[k + 1] - times[k]) / 1024.0);
            EXPECT_NEAR(v.x, k + u, 1e-4);
            EXPECT_NEAR(v.y, 10 * (k + u), 1e-3);
        }
        EXPECT_GT(uint32_t(state.PlayTime * 1024.0f), times.back());
    }
}

TEST(Envelope, LoopWrapsUntilExited)
{
    TEnvelopeVector e = MakeLinear({0, 1024, 2048, 4096});
    e.Loops.Add(Loop(1024, 2048, "Idle"));
    EnvelopeState state;
    e.ResetState(state);
    EXPECT_FALSE(e.Advance(state, Units(2000)));
    EXPECT_EQ(state.CurrentKey, 1u);
    EXPECT_FALSE(e.Advance(state, Units(100)));
    // 2000 + 100 = 2100 units runs past the loop end at 2048, so one loop length of 1024 is
    // subtracted and 1076 remains. The overshoot is kept, not cut back to the loop start.
    EXPECT_EQ(state.PlayTime, Units(1076));
    EXPECT_EQ(state.CurrentKey, 1u);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_FALSE(e.Advance(state, 0.37f));
        EXPECT_GE(state.PlayTime, 1.0f);
        EXPECT_LT(state.PlayTime, 2.0f);
    }

    // ExitedLoops is a bit mask with one bit per loop index, so leaving loop 0 sets it to 1.
    // CurrentLoop moves to the next loop not yet exited, here 1, which is past the only loop, so
    // playback can run on to the last key.
    e.ExitLoop(state, "Idle");
    EXPECT_EQ(state.ExitedLoops, 1u);
    EXPECT_EQ(state.CurrentLoop, 1u);
    bool finished = false;
    // The step limit keeps a loop that fails to exit from hanging the test. It allows 10 s of
    // play, and about 2 to 3 s are needed to pass the last key at 4 s.
    for (int i = 0; i < 100 && !finished; ++i)
        finished = e.Advance(state, 0.1f);
    EXPECT_TRUE(finished);
    EXPECT_GT(state.PlayTime, 4.0f);

    // A reset keeps the exited loops; restoring restarts from time 0.
    e.ResetState(state);
    EXPECT_EQ(state.CurrentLoop, 1u);
    e.RestoreLoop(state, "Idle");
    EXPECT_EQ(state.ExitedLoops, 0u);
    EXPECT_EQ(state.CurrentLoop, 0u);
    EXPECT_EQ(state.PlayTime, 0.0f);
    EXPECT_EQ(state.CurrentKey, 0u);
}

TEST(Envelope, LoopControlByName)
{
    TEnvelopeVector e = MakeLinear({0, 4096});
    e.Loops.Add(Loop(0, 1024, "A"));
    e.Loops.Add(Loop(1024, 2048, "B"));
    e.Loops.Add(Loop(2048, 3072, "C"));
    EnvelopeState state;
    e.ResetState(state);

    e.ExitLoop(state, "Nope");  // unknown: nothing changes
    EXPECT_EQ(state.ExitedLoops, 0u);
    EXPECT_EQ(state.CurrentLoop, 0u);
    e.ExitLoop(state, "B");     // not current: only marked
    // B has index 1, so its bit is 2.
    EXPECT_EQ(state.ExitedLoops, 2u);
    EXPECT_EQ(state.CurrentLoop, 0u);
    // Bits 0 and 1 are now both set, so the first loop still to play is C at index 2.
    e.ExitLoop(state, "A");     // current: skips the exited B too
    EXPECT_EQ(state.CurrentLoop, 2u);
    EXPECT_EQ(e.FindLoop("C"), 2);
    EXPECT_EQ(e.FindLoop("c"), -1);

    e.RestoreLoop(state, "A");
    // Restoring A clears bit 0 alone and makes A current again, while B stays exited.
    EXPECT_EQ(state.ExitedLoops, 2u);
    EXPECT_EQ(state.CurrentLoop, 0u);

    e.ExitLoop(state, nullptr);  // all
    EXPECT_EQ(state.ExitedLoops, 0xFFFFFFFFu);
    // 32 is one more than the highest bit index, meaning that no loop is left to play.
    EXPECT_EQ(state.CurrentLoop, 32u);
    EXPECT_FALSE(e.Advance(state, 3.9f));
    EXPECT_TRUE(e.Advance(state, 0.2f));  // runs to the end
    e.RestoreLoop(state, nullptr);
    EXPECT_EQ(state.ExitedLoops, 0u);
    EXPECT_EQ(state.PlayTime, 0.0f);
}

TEST(Envelope, LoopWithEndEqualToStartNeverWraps)
{
    TEnvelopeVector e = MakeLinear({0, 1024, 2048, 4096});
    e.Loops.Add(Loop(1024, 1024, "Hold"));
    EnvelopeState state;
    e.ResetState(state);
    float previous = 0.0f;
    for (int i = 0; i < 40; ++i)
    {
        // 0.3 s is 307.2 key units and 1/4096 s adds a quarter unit, so steps land between whole
        // units and the rounding becomes visible. Forty steps reach about 12 s, far past the last
        // key at 4 s, yet Advance keeps returning false because the loop has not been exited.
        EXPECT_FALSE(e.Advance(state, 0.3f + 1.0f / 4096.0f));
        EXPECT_GT(state.PlayTime, previous);
        // Rounded down to whole key units once past the loop's end.
        if (state.PlayTime >= 1.0f)
        {
            EXPECT_EQ(state.PlayTime * 1024.0f, std::floor(state.PlayTime * 1024.0f));
        }
        uint32_t key = 0, next = 0;
        const uint32_t found = e.FindKey(EnvelopeTimeToKeyUnits(state.PlayTime), key, next);
        if (found == Envelope::FINDKEY_INSIDE || found == Envelope::FINDKEY_AFTER_LAST)
        {
            // CurrentKey must follow the time even though the loop holds. Before the first key
            // FindKey gives no left key, so nothing is compared there.
            EXPECT_EQ(state.CurrentKey, key);
        }
        previous = state.PlayTime;
    }
}

TEST(Envelope, OnlyTheFirst32LoopsPlay)
{
    TEnvelopeVector e = MakeLinear({0, 100000});
    for (int i = 0; i < 34; ++i)
        e.Loops.Add(Loop(uint32_t(i) * 10, uint32_t(i) * 10 + 10, ("L" + std::to_string(i)).c_str()));
    EnvelopeState state;
    e.ResetState(state);
    // ExitedLoops is a 32-bit mask, so index 33 has no bit to set.
    e.ExitLoop(state, "L33");  // beyond the 32: ignored
    EXPECT_EQ(state.ExitedLoops, 0u);
    for (int i = 0; i < 32; ++i)
        e.ExitLoop(state, ("L" + std::to_string(i)).c_str());
    EXPECT_EQ(state.CurrentLoop, 32u);
    EXPECT_FALSE(e.Advance(state, 1.0f));
    // Loop 32 covers units 320 to 330. If it played, the time would be held below about 0.33 s.
    EXPECT_GT(state.PlayTime, 0.9f);  // no wrap: loops 32 and 33 do not play
}

TEST(Envelope, CubicBezierSegments)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"firstSegmentKey + 3 < Keys.Size()"};
    // Key times at thirds: the time curve is a straight line and the linear
    // guess is already the parameter.
    EXPECT_FLOAT_EQ(SolveBezierParameter(0.0f, 1.0f, 2.0f, 3.0f, 1.2f), 0.4f);
    // The parameter is the fraction of the time span: (2.0 - 1.0) / (2.5 - 1.0) = 2/3.
    EXPECT_FLOAT_EQ(SolveBezierParameter(1.0f, 1.5f, 2.0f, 2.5f, 2.0f), 2.0f / 3.0f);
    // A bent time curve: Newton gets within the tolerance.
    const float s = SolveBezierParameter(0.0f, 0.1f, 0.2f, 3.0f, 1.0f);
    // From the four times, C = 3 * 0.1, B = 3 * (0.2 - 0.1) - C and A = 3 - C - B. The linear
    // guess s = 1/3 gives h = 0.2, far from 1, so this case passes only if the iteration improves
    // on the guess.
    const float h = 0.3f * s + 2.7f * s * s * s;  // C = 0.3, B = 0, A = 2.7
    EXPECT_NEAR(h, 1.0f, 0.01f);

    TEnvelopeVector e(ENVELOPE_CONSTANT_UNUSED);
    e.InterpolationType = ENVELOPE_INTERPOLATION_CUBICBEZIER;
    // Segments share their end keys, so n segments take 3n + 1 keys: here 0 to 3 and 3 to 6. With
    // evenly spaced times, the curve parameter is the plain time fraction u used below.
    const Vector k[7] = {{0, 0, 0, 1}, {1, 3, 0, 1}, {2, -3, 0, 1}, {3, 0, 0, 1},
                         {4, 1, 0, 1}, {5, 1, 0, 1}, {6, 0, 0, 1}};
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(e.AddKey(k[i], -1, float(i)));
    for (int i = 1; i < 60; ++i)
    {
        EnvelopeState state;
        e.ResetState(state);
        e.Advance(state, i * 0.1f);
        if (state.PlayTime >= 6.0f)
            break;
        // Integer division rounds the current key down to the start of its segment, so keys 3, 4
        // and 5 give 3. At a join both segments yield the shared key, so either choice gives the
        // same value.
        const int f = state.CurrentKey / 3 * 3;
        const float u = (state.PlayTime - f) / 3.0f;
        const float r = 1 - u;
        const Vector expected = k[f] * (r * r * r) + k[f + 1] * (3 * u * r * r) + k[f + 2] * (3 * u * u * r) +
                                k[f + 3] * (u * u * u);
        EXPECT_TRUE(VectorsNear(ValueAt(e, state), expected, 1e-5)) << state.PlayTime;
    }

    // A wrong key count is reported, not read past.
    ASSERT_TRUE(e.AddKey(Vector::ONE, -1, 7.0f));
    testing::internal::CaptureStderr();
    Vector out = Vector(9, 9, 9, 9);
    // With eight keys, a segment starting at key 6 would need keys up to 9. The call must report
    // this and leave the output at its old value.
    e.EvaluateSegment(6, out, 6.5f);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("firstSegmentKey + 3 < Keys.Size()"), std::string::npos);
    EXPECT_EQ(out, Vector(9, 9, 9, 9));
}

TEST(Envelope, StepCurve)
{
    TEnvelopeVector e = MakeLinear({0, 1024, 2048});
    e.InterpolationType = ENVELOPE_INTERPOLATION_NONE;
    EnvelopeState state;
    e.ResetState(state);
    e.Advance(state, 1.9f);
    // 1.9 s lies between keys 1 and 2. Without interpolation the left key's value holds until the
    // next key, however near that is.
    EXPECT_EQ(ValueAt(e, state), Vector(1, 10, 0, 1));
}

TEST(Envelope, ColourEnvelopeUsesByteArithmetic)
{
    TEnvelopeHDRColor e;  // multiplied by the white constant: unchanged bytes
    const HDRColor a(0, 100, 255, 255, 1.0f), b(255, 0, 255, 0, 3.0f);
    ASSERT_TRUE(e.AddKey(a, -1, 0.0f));
    ASSERT_TRUE(e.AddKey(b, -1, 1.0f));
    EnvelopeState state;
    e.ResetState(state);
    e.Advance(state, 0.5f);
    HDRColor out;
    e.Evaluate(state, out);
    // The expected value comes from HDRColor's own Lerp, so its rounding has to match exactly.
    // Blending in floats and converting at the end could differ by one in a channel.
    EXPECT_EQ(out, HDRColor::Lerp(a, b, 0.5f));

    e.ConstantValueMode = ENVELOPE_CONSTANT_ADD;
    e.ConstantValue = HDRColor(200, 200, 0, 0, 0.5f);
    e.Evaluate(state, out);
    HDRColor expected = HDRColor::Lerp(a, b, 0.5f);
    expected += e.ConstantValue;
    EXPECT_EQ(out, expected);

    // Bezier colours saturate at every step.
    e.ConstantValueMode = ENVELOPE_CONSTANT_UNUSED;
    e.InterpolationType = ENVELOPE_INTERPOLATION_CUBICBEZIER;
    // The three arrays run in parallel, so they are emptied together. AddKey refuses to work when
    // their sizes differ.
    e.Keys.Reset();
    e.KeyTimes.Reset();
    e.KeyFlags.Reset();
    const HDRColor k[4] = {{255, 0, 0, 255, 1.0f}, {255, 255, 0, 255, 1.0f}, {255, 255, 0, 255, 1.0f},
                           {255, 0, 255, 255, 1.0f}};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(e.AddKey(k[i], -1, float(i)));
    e.ResetState(state);
    e.Advance(state, 1.5f);
    e.Evaluate(state, out);
    // At 1.5 s of 3 s the parameter is 0.5, which gives the weights 1/8, 3/8, 3/8 and 1/8. The
    // order of the steps matters, because each one works on bytes and the result depends on the
    // intermediate values.
    HDRColor manual = HDRColor::Scaled(k[0], 0.125f);
    manual.MulAdd(k[1], 0.375f);
    manual.MulAdd(k[2], 0.375f);
    manual.MulAdd(k[3], 0.125f);
    EXPECT_EQ(out, manual);
    EXPECT_EQ(out.r, 255);
}

TEST(Envelope, CopiesShareLoopNamesAndKeepTheirType)
{
    TEnvelopeVector e = MakeLinear({0, 100, 200}, ENVELOPE_CONSTANT_ADD);
    e.Loops.Add(Loop(10, 20, "Spin"));
    e.ConstantValue = Vector(1, 1, 1, 1);
    e.InterpolationType = ENVELOPE_INTERPOLATION_NONE;
    e.Enabled = false;

    std::unique_ptr<Envelope> clone(e.Clone());
    auto* copy = dynamic_cast<TEnvelopeVector*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(e.GetPropertyManager()->ObjectsEqual(&e, copy));
    // The mode is not in the registered property list, so it gets a check of its own beside the
    // property comparison.
    EXPECT_EQ(copy->ConstantValueMode, ENVELOPE_CONSTANT_ADD);
    EXPECT_EQ(copy->Loops[0].Name.GetText(), e.Loops[0].Name.GetText());  // the same interned text

    TEnvelopeVector assigned(ENVELOPE_CONSTANT_UNUSED);
    assigned.Assign(e);
    EXPECT_TRUE(e.GetPropertyManager()->ObjectsEqual(&e, &assigned));
    // The target was built with another mode, so this shows that Assign carries the mode over.
    EXPECT_EQ(assigned.ConstantValueMode, ENVELOPE_CONSTANT_ADD);

    // Across value types only the shared part is copied.
    TEnvelopeHDRColor colours;
    colours.Assign(e);
    EXPECT_EQ(colours.KeyTimes.Size(), 3);
    // Keys and ConstantValue belong to the typed class, so they keep the target's own contents
    // while the base class's key times are taken over.
    EXPECT_EQ(colours.Keys.Size(), 0);
    EXPECT_EQ(colours.ConstantValue, HDRColor::WHITE);
}

TEST(Envelope, ConstantValueThroughAnUntypedBuffer)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"size >= sizeof( ConstantValue )"};
    TEnvelopeVector e;
    const Vector in(1, 2, 3, 4);
    e.SetConstantValue(&in, sizeof(in));
    Vector out;
    e.GetConstantValue(&out, sizeof(out));
    EXPECT_EQ(out, in);

    testing::internal::CaptureStderr();
    float small[2] = {7, 7};
    // The buffer holds two floats, too few for a four-component vector. The size is checked before
    // anything is written, so even the part that would fit stays unchanged.
    e.GetConstantValue(small, sizeof(small));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("size >= sizeof( ConstantValue )"), std::string::npos);
    EXPECT_EQ(small[0], 7.0f);
}

TEST(Envelope, BinaryFormRoundTrips)
{
    TEnvelopeHDRColor e(ENVELOPE_CONSTANT_ADD);
    ASSERT_TRUE(e.AddKey(HDRColor(1, 2, 3, 4, 5.0f), -1, 0.25f));
    ASSERT_TRUE(e.AddKey(HDRColor(6, 7, 8, 9, 10.0f), -1, 0.5f));
    e.Loops.Add(Loop(3, 300, "Pulse"));
    e.InterpolationType = ENVELOPE_INTERPOLATION_CUBICBEZIER;
    e.ConstantValue = HDRColor(11, 12, 13, 14, 1.5f);

    // A null buffer writes nothing and returns the number of bytes needed. The second call fills a
    // buffer of that size and must return the same count.
    const uint32_t size = e.SolidSerialize(nullptr, 0);
    std::vector<char> bytes(size);
    ASSERT_EQ(e.SolidSerialize(bytes.data(), 0), size);
    TEnvelopeHDRColor back;
    EXPECT_EQ(back.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), SERIALIZATIONFLAG_LOADINGTHREAD), size);
    EXPECT_TRUE(e.GetPropertyManager()->ObjectsEqual(&e, &back));
    EXPECT_EQ(back.Loops[0].Name, NameString("Pulse"));

    // Cut short: the read fails cleanly.
    TEnvelopeHDRColor cut;
    testing::internal::CaptureStderr();
    // The end pointer bounds the read, so data three bytes short gives the failure code instead of
    // a byte count.
    EXPECT_EQ(cut.SolidDeserialize(bytes.data(), bytes.data() + bytes.size() - 3, SERIALIZATIONFLAG_LOADINGTHREAD),
              RTTI_READ_FAILED);
    // Ends the capture and drops the text. Google Test allows one stderr capture at a time, so it
    // has to be closed here.
    testing::internal::GetCapturedStderr();
}

TEST(Envelope, MismatchedDataDoesNotReadPastTheArrays)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"KeyTimes.Size()==Keys.Size()", "KeyTimes.Size()==sz"};
    TEnvelopeVector e = MakeLinear({0, 1024, 2048});
    e.KeyTimes.Resize(2);  // as if read from broken data
    EnvelopeState state;
    e.ResetState(state);
    testing::internal::CaptureStderr();
    e.Advance(state, 1.5f);
    const Vector v = ValueAt(e, state);
    EXPECT_FALSE(e.AddKey(Vector::ONE, -1, 5.0f));
    const std::string out = testing::internal::GetCapturedStderr();
    // Two times remain for three values. 1.5 s is past the second time, 1024 units, so key 1 is
    // held and the third value is never reached.
    EXPECT_EQ(v, Vector(1, 10, 0, 1));  // the last key that has a time
    EXPECT_NE(out.find("KeyTimes.Size()==sz"), std::string::npos);
}

TEST(Envelope, LinearFadePairAndNegativeTimes)
{
    TEnvelopeVector e(ENVELOPE_CONSTANT_UNUSED);
    ASSERT_TRUE(e.AddKey(Vector(0, 1, 0, 0), -1, 0.0f));
    ASSERT_TRUE(e.AddKey(Vector(1, 0, 0, 0), -1, 1.0f));
    EXPECT_EQ(EnvelopeGetKeyTime(e, 1), 1.0f);
    EnvelopeState state;
    e.ResetState(state);
    e.Advance(state, 0.25f);
    EXPECT_TRUE(VectorsNear(ValueAt(e, state), Vector(0.25f, 0.75f, 0, 0), 1e-6));
    // A negative time truncates to key time 0: the first key.
    e.ResetState(state);
    // Set directly in the state, so that Evaluate itself has to cope with a time below zero.
    state.PlayTime = -1.0f;
    EXPECT_EQ(ValueAt(e, state), Vector(0, 1, 0, 0));
    state.PlayTime = 0.0f;
    EXPECT_EQ(ValueAt(e, state), Vector(0, 1, 0, 0));
    // Negative key times are refused, and so is a repeated one, wherever asked.
    EXPECT_FALSE(e.AddKey(Vector::ONE, -1, -0.5f));
    EXPECT_FALSE(e.AddKey(Vector::ONE, 0, -0.5f));
    EXPECT_FALSE(e.AddKey(Vector::ONE, -1, 1.0f));
    // At index 1 the left neighbour is the key at time 0, so an equal time breaks the strict
    // order.
    EXPECT_FALSE(e.AddKey(Vector::ONE, 1, 0.0f));
    EXPECT_EQ(e.Keys.Size(), 2);
}

TEST(Envelope, EmptyOrDisabledIgnoresEveryCombineMode)
{
    const uint8_t modes[] = {ENVELOPE_CONSTANT_UNUSED, ENVELOPE_CONSTANT_MULTIPLY, ENVELOPE_CONSTANT_ADD};
    for (uint8_t mode : modes)
    {
        TEnvelopeVector e(mode);
        e.ConstantValue = Vector(2, 3, 4, 5);
        EnvelopeState state;
        state.PlayTime = 0.5f;
        EXPECT_EQ(ValueAt(e, state), Vector(2, 3, 4, 5)) << int(mode);
        ASSERT_TRUE(e.AddKey(Vector(1, 1, 1, 1), -1, 0.0f));
        ASSERT_TRUE(e.AddKey(Vector(7, 7, 7, 7), -1, 1.0f));
        e.Enabled = false;
        // If the keys counted, 0.5 s would give (4, 4, 4, 4), and the modes would yield that
        // value, (8, 12, 16, 20) or (6, 7, 8, 9). The plain constant is expected in each mode.
        EXPECT_EQ(ValueAt(e, state), Vector(2, 3, 4, 5)) << int(mode);
    }
}

TEST(Envelope, CubicBezierMatchesAnIndependentEvaluation)
{
    int status = 0;
    // The output starts with the number of keys, then has one key per row as a time in key units
    // and four components. The rest is samples: a time in seconds and the expected vector.
    const std::string out = TestSupport::RunTestScript("envelope_bezier_reference.py", "", &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    int keys = 0;
    ASSERT_TRUE(lines >> keys);
    TEnvelopeVector e(ENVELOPE_CONSTANT_UNUSED);
    e.InterpolationType = ENVELOPE_INTERPOLATION_CUBICBEZIER;
    for (int i = 0; i < keys; ++i)
    {
        uint32_t units = 0;
        Vector k;
        ASSERT_TRUE(lines >> units >> k.x >> k.y >> k.z >> k.w);
        ASSERT_TRUE(e.AddKey(k, -1, Units(units)));
    }
    int samples = 0;
    float t = 0;
    Vector expected;
    while (lines >> t >> expected.x >> expected.y >> expected.z >> expected.w)
    {
        EnvelopeState state;
        e.ResetState(state);
        // Times of zero or below go straight into the state, so Advance is called with positive
        // steps only.
        if (t > 0.0f)
            e.Advance(state, t);
        else
            state.PlayTime = t;
        EXPECT_TRUE(VectorsNear(ValueAt(e, state), expected, 1e-5)) << t;
        ++samples;
    }
    // The read loop also ends on malformed output, so without this check a short or empty sample
    // list would pass unnoticed.
    EXPECT_GT(samples, 60);
}

TEST(Envelope, EvaluationAllocatesNothing)
{
    TEnvelopeVector linear = MakeLinear({0, 512, 2048, 4096});
    TEnvelopeVector bezier = MakeLinear({0, 100, 300, 1024});
    bezier.InterpolationType = ENVELOPE_INTERPOLATION_CUBICBEZIER;
    // Placed after the envelopes are built, because adding keys allocates. The second reset closes
    // the counted span, and GetLastFrameAllocationCount then reports on it.
    ResetFrameAllocationCounters();
    Vector sum(0, 0, 0, 0);
    for (int i = 0; i < 200; ++i)
    {
        EnvelopeState state;
        linear.ResetState(state);
        // The largest times are 3.98 s here and 0.995 s for the Bezier curve, both just short of
        // the last key, so the samples exercise interpolation and not the held end value.
        linear.Advance(state, i * 0.02f);
        sum += ValueAt(linear, state);
        bezier.ResetState(state);
        bezier.Advance(state, i * 0.005f);
        sum += ValueAt(bezier, state);
    }
    ResetFrameAllocationCounters();
    uint32_t count = 0, bytes = 0;
    GetLastFrameAllocationCount(count, bytes);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(bytes, 0u);
    // Using the sum keeps the evaluations from being optimised away and shows that they produced
    // real values.
    EXPECT_GT(sum.x, 0.0f);
}
