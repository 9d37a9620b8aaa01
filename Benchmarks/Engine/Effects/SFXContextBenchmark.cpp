// Running effects: one frame's update of 200 effects of four keyed elements
// each (what the render thread does per frame), beside a plain loop that
// advances and evaluates the same envelopes; and 1000 element-colour
// commands (encoded and, with no render thread, applied at once), beside a
// memcpy of the same payload bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"

namespace
{
const int kEffects = 200;
const int kElements = 4;

SFXDefinition* MakeDefinition()
{
    auto* definition = new SFXDefinition();
    for (int i = 0; i < kElements; ++i)
    {
        auto* element = new SFXSoundElementDefinition();
        element->Scale.AddKey(Vector(1, 1, 1, 0), -1, 0.0f);
        element->Scale.AddKey(Vector(2, 2, 2, 0), -1, 1000.0f);
        element->Position.InterpolationType = ENVELOPE_INTERPOLATION_LINEAR;
        element->Position.AddKey(Vector(0, 0, 0, 1), -1, 0.0f);
        element->Position.AddKey(Vector(0, 1, 0, 1), -1, 1000.0f);
        element->SetPropertyFromString("Description", i == 0 ? "Ring" : "Other");
        definition->ElementDefinitions.Add(element);
    }
    definition->OnAfterDeserialize(0);
    return definition;
}

void BM_UpdateRunningEffects(benchmark::State& state)
{
    SFXDefinition* definition = MakeDefinition();
    std::vector<SFXContext*> contexts;
    for (int i = 0; i < kEffects; ++i)
    {
        auto* context = new SFXContext(nullptr, nullptr, 1);
        context->Init(definition, Matrix::ONE, false, 0);
        context->Start();
        contexts.push_back(context);
    }
    for (auto _ : state)
        SFXContext::UpdateAll(0.0, 0.0, 0.0, 0.0f, 0.016f, 0.0f);
    state.SetItemsProcessed(state.iterations() * kEffects * kElements);
    for (SFXContext* context : contexts)
        context->Release();
    delete definition;
}
BENCHMARK(BM_UpdateRunningEffects);

// The floor: the same envelopes advanced and evaluated in a plain loop, with
// one state array and no effect or element bookkeeping.
void BM_UpdateEnvelopesPlainLoop(benchmark::State& state)
{
    SFXDefinition* definition = MakeDefinition();
    const int perElement = definition->ElementDefinitions[0]->GetEnvelopeTable().Size();
    std::vector<EnvelopeState> states(size_t(kEffects * kElements * perElement));
    for (auto _ : state)
    {
        EnvelopeState* s = states.data();
        for (int e = 0; e < kEffects; ++e)
            for (const SFXElementDefinition* element : definition->ElementDefinitions)
                for (const SFXEnvelopeSlot& slot : element->GetEnvelopeTable())
                {
                    const Envelope* envelope = element->GetEnvelope(slot);
                    envelope->Advance(*s, 0.016f);
                    if (slot.EnvelopeOffset != uint32_t(reinterpret_cast<const char*>(&element->Color) -
                                                        reinterpret_cast<const char*>(element)))
                    {
                        Vector v;
                        static_cast<const TEnvelopeVector*>(envelope)->Evaluate(*s, v);
                        benchmark::DoNotOptimize(v);
                    }
                    ++s;
                }
    }
    state.SetItemsProcessed(state.iterations() * kEffects * kElements);
    delete definition;
}
BENCHMARK(BM_UpdateEnvelopesPlainLoop);

void BM_ElementColorCommands(benchmark::State& state)
{
    SFXDefinition* definition = MakeDefinition();
    auto* context = new SFXContext(nullptr, nullptr, 1);
    context->Init(definition, Matrix::ONE, false, 0);
    const Vector color(1.0f, 0.5f, 0.25f, 1.0f);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            context->SetElementLocalColor("Ring", color);
    state.SetItemsProcessed(state.iterations() * 1000);
    context->Release();
    delete definition;
}
BENCHMARK(BM_ElementColorCommands);

// The floor: copying the 1000 commands' bytes (opcode, address, colour,
// length, "Ring" and its terminator: 37 bytes each).
void BM_ElementColorPayloadMemcpy(benchmark::State& state)
{
    uint8_t payload[37] = {6};
    std::vector<uint8_t> buffer(37 * 1000);
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
            std::memcpy(buffer.data() + 37 * i, payload, sizeof(payload));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ElementColorPayloadMemcpy);
}  // namespace
