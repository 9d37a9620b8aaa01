// The field of vision's visibility build: the boundary cut by 50, 200 and
// 1000 wall lines around the eye and its triangle fan (one frame of the
// overlay, in ms), beside a plain cast of 2048 rays against the same lines
// and the range square. The frame budget at 35 frames a second is 28.6 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "Core/DynArray.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"

namespace
{
const float Range = 6.0f;

DynArray<OstrakFieldOfVision::Segment> Walls(int count)
{
    // Standing and lying walls scattered over the range square.
    std::mt19937 random(1215u);
    std::uniform_real_distribution<float> place(-3.0f * Range, 3.0f * Range);
    std::uniform_real_distribution<float> length(0.5f, 4.0f);
    DynArray<OstrakFieldOfVision::Segment> lines;
    for (int i = 0; i < count; ++i)
    {
        const float x = place(random), z = place(random), l = length(random);
        if (i % 2)
            lines.Add(OstrakFieldOfVision::Segment{x, z, x + l, z});
        else
            lines.Add(OstrakFieldOfVision::Segment{x, z, x, z + l});
    }
    return lines;
}

void VisibilityBuild(benchmark::State& state)
{
    const DynArray<OstrakFieldOfVision::Segment> lines = Walls(static_cast<int>(state.range(0)));
    OstrakFieldOfVision overlay;
    DynArray<float> vertices;
    DynArray<uint16_t> indices;
    const Vector eye(0.3f, 0.0f, 0.2f, 1.0f);
    for (auto _ : state)
    {
        overlay.BuildVisibility(eye, Range, lines);
        overlay.BuildFan(eye, vertices, indices);
        benchmark::DoNotOptimize(indices.GetData());
    }
    state.counters["segments"] = overlay.GetSegments().Size();
}
BENCHMARK(VisibilityBuild)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void PlainRayCast(benchmark::State& state)
{
    DynArray<OstrakFieldOfVision::Segment> lines = Walls(static_cast<int>(state.range(0)));
    const float a = 3.0f * Range;
    const float ex = 0.3f, ez = 0.2f;
    lines.Add(OstrakFieldOfVision::Segment{ex - a, ez - a, ex + a, ez - a});
    lines.Add(OstrakFieldOfVision::Segment{ex + a, ez - a, ex + a, ez + a});
    lines.Add(OstrakFieldOfVision::Segment{ex + a, ez + a, ex - a, ez + a});
    lines.Add(OstrakFieldOfVision::Segment{ex - a, ez + a, ex - a, ez - a});
    const int Rays = 2048;
    for (auto _ : state)
    {
        float total = 0.0f;
        for (int r = 0; r < Rays; ++r)
        {
            const float angle = 6.2831853f * r / Rays;
            const float dx = std::cos(angle), dz = std::sin(angle);
            float nearest = 1e30f;
            for (const OstrakFieldOfVision::Segment& s : lines)
            {
                const float sx = s.X2 - s.X1, sz = s.Z2 - s.Z1;
                const float d = dx * sz - dz * sx;
                if (std::fabs(d) < 1e-12f)
                    continue;
                const float t = ((s.X1 - ex) * sz - (s.Z1 - ez) * sx) / d;
                const float u = ((s.X1 - ex) * dz - (s.Z1 - ez) * dx) / d;
                if (t > 0.0f && u >= 0.0f && u <= 1.0f && t < nearest)
                    nearest = t;
            }
            total += nearest;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(PlainRayCast)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
}  // namespace
