// One frame of 1000 running entity blenders (sine in-out curve, colour times
// multiplier times value into each entity's rendering context) through
// UpdateColorAnimators, beside a plain loop over an array doing the same
// arithmetic on the same contexts without the list or the weak references.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/HDRColor.h"
#include "Core/Timer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityBlender.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Framework/Game.h"

namespace
{
const int COUNT = 1000;

class DrawnEntity : public Entity
{
public:
    DrawnEntity() { RenderingContext = new EntityRenderingContext(); }
    EntityRenderingContext* Context() const { return RenderingContext; }
};

void BM_UpdateColorAnimators(benchmark::State& state)
{
    std::vector<DrawnEntity*> entities;
    std::vector<std::unique_ptr<EntityBlender>> blenders;
    gGame.SmoothGameTimer.Reset();
    for (int i = 0; i < COUNT; ++i)
    {
        entities.push_back(new DrawnEntity());
        blenders.emplace_back(new EntityBlender(entities.back()));
        blenders.back()->SetColorMultiplier(Vector(1.0f, 0.5f, 0.5f, 1.0f));
        blenders.back()->Blend(FLOATTRANSITION_SINE_EASEINOUT, 0.0f, 1.0e6f);  // never ends here
    }
    for (auto _ : state)
    {
        gGame.SmoothGameTimer.Tick(0.03f);
        UpdateColorAnimators();
    }
    benchmark::DoNotOptimize(entities[0]->Context()->Color);
    state.SetItemsProcessed(state.iterations() * COUNT);
    blenders.clear();
    for (DrawnEntity* e : entities)
        e->Destroy();
    gGame.SmoothGameTimer.Reset();
}
BENCHMARK(BM_UpdateColorAnimators);

// Reference: the same blend and colour arithmetic over a flat array.
void BM_PlainColorLoop(benchmark::State& state)
{
    struct Blend
    {
        EntityRenderingContext* Context;
        Vector Multiplier;
        float Start, Target, Duration;
        int64_t StartTicks;
    };
    std::vector<std::unique_ptr<EntityRenderingContext>> contexts;
    std::vector<Blend> blends;
    for (int i = 0; i < COUNT; ++i)
    {
        contexts.emplace_back(new EntityRenderingContext());
        blends.push_back(Blend{contexts.back().get(), Vector(1.0f, 0.5f, 0.5f, 1.0f), 1.0f, 0.0f, 1.0e6f, 0});
    }
    const HDRColor white = HDRColor::WHITE;
    int64_t now = 0;
    const double ticksPerSecond = 1.0e9;
    for (auto _ : state)
    {
        now += static_cast<int64_t>(0.03 * ticksPerSecond);
        for (Blend& b : blends)
        {
            const float t = static_cast<float>((now - b.StartTicks) / ticksPerSecond) / b.Duration;
            const float e = static_cast<float>((std::sin((t - 0.5) * 3.14159265358979323846) + 1.0) * 0.5);
            const float value = b.Start * (1.0f - e) + b.Target * e;
            Vector color = white.ToLinearVector();
            color.Mul(b.Multiplier);
            color.Mul(value);
            b.Context->SetColor(color.x, color.y, color.z, color.w);
        }
    }
    benchmark::DoNotOptimize(contexts[0]->Color);
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_PlainColorLoop);
}  // namespace
