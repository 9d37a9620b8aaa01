// A vector envelope's evaluation (linear and cubic Bezier) beside a
// hand-written four-float lerp over the same keys and times.
#include <benchmark/benchmark.h>

#include <vector>

#include "Core/Envelope.h"

namespace
{
constexpr int Samples = 1024;

// Linear and Bezier hold the same seven key values. Every sample's state is worked out in the
// constructor, so the timed loops pay for evaluation only.
struct Curves
{
    TEnvelopeVector Linear{ENVELOPE_CONSTANT_UNUSED};
    TEnvelopeVector Bezier{ENVELOPE_CONSTANT_UNUSED};
    std::vector<EnvelopeState> LinearStates, BezierStates;

    Curves()
    {
        Bezier.InterpolationType = ENVELOPE_INTERPOLATION_CUBICBEZIER;
        for (int i = 0; i < 7; ++i)
        {
            const Vector key(float(i), float(i % 3), 1.0f - float(i) * 0.1f, 0.5f);
            Linear.AddKey(key, -1, float(i));
            // Bezier keys 1 and 4 come 0.2 late, giving times 0, 1.2, 2, 3, 4.2, 5, 6. Linear keys
            // stay on whole numbers, which the hand-written lerp relies on.
            Bezier.AddKey(key, -1, float(i) + (i % 3 == 1 ? 0.2f : 0.0f));
        }
        for (int i = 0; i < Samples; ++i)
        {
            // Times run from 0 to 6 * 1023 / 1024, about 5.994, so no sample reaches the last key
            // at 6.
            const float t = 6.0f * float(i) / float(Samples);
            EnvelopeState state;
            Linear.ResetState(state);
            Linear.Advance(state, t);
            LinearStates.push_back(state);
            Bezier.ResetState(state);
            Bezier.Advance(state, t);
            BezierStates.push_back(state);
        }
    }
};

const Curves& Shared()
{
    static const Curves curves;
    return curves;
}

void Evaluate(benchmark::State& state, const TEnvelopeVector& envelope, const std::vector<EnvelopeState>& states)
{
    Vector out;
    for (auto _ : state)
        for (const EnvelopeState& s : states)
        {
            envelope.Evaluate(s, out);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * Samples);
}

void BM_EnvelopeEvaluateLinear(benchmark::State& state) { Evaluate(state, Shared().Linear, Shared().LinearStates); }
BENCHMARK(BM_EnvelopeEvaluateLinear);

void BM_EnvelopeEvaluateCubicBezier(benchmark::State& state)
{
    Evaluate(state, Shared().Bezier, Shared().BezierStates);
}
BENCHMARK(BM_EnvelopeEvaluateCubicBezier);

// The same interval lookups done by hand: the keys' four floats blended.
void BM_HandInlinedFourFloatLerp(benchmark::State& state)
{
    const Curves& c = Shared();
    // Reads the keys as one flat float array, which needs Vector to be exactly four floats with x
    // first.
    const float* keys = &c.Linear.Keys[0].x;
    float out[4];
    for (auto _ : state)
        for (const EnvelopeState& s : c.LinearStates)
        {
            // The cap at 5 keeps b on key 6, the last one. With CurrentKey 2 and PlayTime 2.5, f
            // is 0.5 and keys 2 and 3 are blended; unit key spacing spares a division.
            const uint32_t k = s.CurrentKey < 5 ? s.CurrentKey : 5;
            const float f = s.PlayTime - float(k);
            const float* a = keys + 4 * k;
            const float* b = a + 4;
            for (int i = 0; i < 4; ++i)
                out[i] = a[i] + (b[i] - a[i]) * f;
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(BM_HandInlinedFourFloatLerp);
}  // namespace
