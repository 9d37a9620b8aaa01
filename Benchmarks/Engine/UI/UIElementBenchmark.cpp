// UI commands and action playback. SetPosition posts built and applied at
// once (no renderer runs: the command record goes through the same stream
// reader the render thread uses), beside a memcpy of the same 44-byte records
// into a 4096-byte ring; PlayRenderActions over 10^4 elements with two
// running actions each, beside a plain loop of the same lerps.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIScreen.h"

namespace
{
// Loop count shared by the two post benchmarks, so their items per second compare directly. Whole
// numbers up to 999999 convert exactly to float, so x differs on each pass.
const int POSTS = 1000000;
const int ELEMENTS = 10000;

void BM_UISetPositionPosts(benchmark::State& state)
{
    UIElement* element = new UIElement();
    for (auto _ : state)
    {
        for (int i = 0; i < POSTS; ++i)
            element->SetPositionXYZ(static_cast<float>(i), 1.0f, 2.0f);
        benchmark::DoNotOptimize(element->GetRenderPosition());
    }
    element->Release();
    state.SetItemsProcessed(state.iterations() * POSTS);
}
BENCHMARK(BM_UISetPositionPosts)->Unit(benchmark::kMillisecond);

void BM_UISetPositionMemcpyRing(benchmark::State& state)
{
    alignas(16) static uint8_t ring[4096];
    uint8_t record[44] = {};
    uint32_t at = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < POSTS; ++i)
        {
            const float x = static_cast<float>(i);
            // Only the four bytes of x at offset 28 change between records, the other 40 stay
            // zero.
            std::memcpy(record + 28, &x, 4);
            // A record is never split over the end of the ring: 93 records fill 4092 bytes, and
            // for the next one 4092 + 44 = 4136 exceeds 4096, so it goes to offset 0 and the last
            // 4 bytes stay unused.
            if (at + sizeof(record) > sizeof(ring))
                at = 0;
            std::memcpy(ring + at, record, sizeof(record));
            at += sizeof(record);
        }
        benchmark::DoNotOptimize(ring);
    }
    state.SetItemsProcessed(state.iterations() * POSTS);
}
BENCHMARK(BM_UISetPositionMemcpyRing)->Unit(benchmark::kMillisecond);

void BM_UIPlayRenderActions(benchmark::State& state)
{
    UIScreen* screen = new UIScreen();
    for (int i = 0; i < ELEMENTS; ++i)
    {
        UIElement* element = new UIElement();
        screen->AddChild(element);
        element->Move3(0, 0, 1e6f, 100, 0, 0);
        element->ChangeLinearColorRGBA(0, 1, 1e6f, 0, 0, 0, 0);
    }
    screen->PostFrame(Time(0), Time(0), 640, 360);  // starts them
    int64_t ticks = 0;
    for (auto _ : state)
    {
        ticks += Timer::TicksPerSecondInteger / 30;
        // PlayRenderActions takes no time argument, so the shared clock has to move before the
        // walk for an iteration to play a new moment, a thirtieth of a second later.
        gUIActionClocks.UITime = Time(ticks);
        for (UIElement* e = screen->GetRenderFirstChild(); e; e = e->GetRenderNextSibling())
            e->PlayRenderActions();
    }
    // Reads a result while the elements still exist, so it has to come before Release.
    benchmark::DoNotOptimize(screen->GetRenderFirstChild()->GetRenderPosition());
    screen->Release();
    // Two actions per element: 10000 elements count as 20000 items per iteration, as in the plain
    // loop.
    state.SetItemsProcessed(state.iterations() * ELEMENTS * 2);
}
BENCHMARK(BM_UIPlayRenderActions)->Unit(benchmark::kMicrosecond);

void BM_UIPlainLerpLoop(benchmark::State& state)
{
    struct Item
    {
        Vector Position, PositionStart, PositionTarget;
        Vector Color, ColorStart, ColorTarget;
    };
    std::vector<Item> items(ELEMENTS);
    for (Item& item : items)
    {
        item.PositionTarget = Vector(100, 0, 0, 1);
        item.ColorStart = Vector(1, 1, 1, 1);
    }
    int64_t ticks = 0;
    for (auto _ : state)
    {
        ticks += Timer::TicksPerSecondInteger / 30;
        // The fraction of a run of 1e6 seconds. An iteration adds about 1 / (30 * 1e6), so t needs
        // some 30 million iterations to reach 1.
        const float t = static_cast<float>(static_cast<double>(ticks) / Timer::TicksPerSecond / 1e6);
        for (Item& item : items)
        {
            item.Position = item.PositionStart * (1.0f - t) + item.PositionTarget * t;
            item.Color = item.ColorStart * (1.0f - t) + item.ColorTarget * t;
        }
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * ELEMENTS * 2);
}
BENCHMARK(BM_UIPlainLerpLoop)->Unit(benchmark::kMicrosecond);
}  // namespace
