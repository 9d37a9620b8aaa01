// Widgets: a layout request (command 99) over 1000 children beside a plain
// loop placing 1000 points one below the other; UIProperties::SetInt to 100
// bound texts beside snprintf and 100 SetText calls; a scroll-pane content
// move (one glide frame) over 500 children beside a loop adding one vector
// to 500 positions. No renderer runs: commands are applied at once through
// the same stream reader the render thread uses.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"

namespace
{
// Times three widget operations, each followed by a hand-written baseline that handles the same
// number of items. Every function prepares its data before the timing loop, and elements are
// released after it, so setup and teardown stay out of the measured time. Both halves of a pair
// share one of these counts and pass it to SetItemsProcessed, which makes their items-per-second
// figures directly comparable.
const int LAYOUT_CHILDREN = 1000;
const int BOUND_TEXTS = 100;
const int PANE_CHILDREN = 500;

void BM_UILayoutCompute1000(benchmark::State& state)
{
    UILayout* layout = new UILayout();
    layout->SetSizeXY(400, 100000);
    layout->SetOrientation(UILAYOUT_VERTICAL);
    layout->SetSpacing(4, 4, 5, 2);
    layout->SetAlignment(UIALIGN_CENTER, UIALIGN_NONE);
    for (int i = 0; i < LAYOUT_CHILDREN; ++i)
    {
        UIElement* child = new UIElement();
        // Sizes vary but repeat from run to run: child 8 is 51 wide and 13 high. The plain loop
        // builds its sizes with the same two formulas, so change both together.
        child->SetSizeXY(static_cast<float>(50 + i % 7), static_cast<float>(10 + i % 5));
        layout->AddChild(child);
    }
    for (auto _ : state)
    {
        layout->RequestLayout();
        benchmark::DoNotOptimize(layout->GetRenderContentHeight());
    }
    layout->Release();
    state.SetItemsProcessed(state.iterations() * LAYOUT_CHILDREN);
}
BENCHMARK(BM_UILayoutCompute1000)->Unit(benchmark::kMicrosecond);

void BM_PlainPlacingLoop1000(benchmark::State& state)
{
    std::vector<Vector> sizes, points(LAYOUT_CHILDREN);
    for (int i = 0; i < LAYOUT_CHILDREN; ++i)
        sizes.push_back(Vector(static_cast<float>(50 + i % 7), static_cast<float>(10 + i % 5), 0, 0));
    for (auto _ : state)
    {
        float y = 5.0f;
        for (int i = 0; i < LAYOUT_CHILDREN; ++i)
        {
            points[i] = Vector(4.0f, y, 0.0f, 1.0f);
            // Each point depends on the heights before it. With heights 10, 11 and 12 the first
            // three points get y = 5, 17 and 30.
            y += sizes[i].y + 2.0f;
        }
        benchmark::DoNotOptimize(points.data());
        // Together with the pointer escape above, this makes the compiler treat the stored points
        // as read, so it cannot drop the loop.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * LAYOUT_CHILDREN);
}
BENCHMARK(BM_PlainPlacingLoop1000)->Unit(benchmark::kMicrosecond);

void BM_UIPropertiesSetInt100(benchmark::State& state)
{
    UIProperties properties;
    std::vector<UIText*> texts;
    const NameString name("Day");
    for (int i = 0; i < BOUND_TEXTS; ++i)
    {
        texts.push_back(new UIText());
        properties.BindElement(name, texts.back());
    }
    int value = 0;
    for (auto _ : state)
        properties.SetInt("Day", ++value);
    for (UIText* text : texts)
        text->Release();
    state.SetItemsProcessed(state.iterations() * BOUND_TEXTS);
}
BENCHMARK(BM_UIPropertiesSetInt100)->Unit(benchmark::kMicrosecond);

void BM_SnprintfSetText100(benchmark::State& state)
{
    std::vector<UIText*> texts;
    for (int i = 0; i < BOUND_TEXTS; ++i)
        texts.push_back(new UIText());
    int value = 0;
    for (auto _ : state)
    {
        // The longest int, with its sign, takes 11 characters and a terminator, so 16 bytes
        // suffice. Formatting happens once per pass and only SetText runs 100 times.
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%d", ++value);
        for (UIText* text : texts)
            text->SetText(digits);
    }
    for (UIText* text : texts)
        text->Release();
    state.SetItemsProcessed(state.iterations() * BOUND_TEXTS);
}
BENCHMARK(BM_SnprintfSetText100)->Unit(benchmark::kMicrosecond);

void BM_UIScrollPaneGlideFrame500(benchmark::State& state)
{
    UIScrollPane* pane = new UIScrollPane();
    pane->SetSizeXY(100, 100);
    for (int i = 0; i < PANE_CHILDREN; ++i)
    {
        UIElement* child = new UIElement();
        child->SetSizeXY(100, 20);
        // Children stack without gaps: the last starts at 9980 and ends at 10000, far beyond the
        // pane's height of 100.
        child->SetPositionXYZ(0, static_cast<float>(20 * i), 0);
        pane->AddChild(child);
    }
    pane->UpdateTotalSize();
    float step = -1.0f;
    for (auto _ : state)
    {
        pane->ScrollContentBy(Vector(0.0f, step, 0.0f, 0.0f));
        // Flipping the sign makes each pair of passes cancel out, so the content does not drift
        // however many iterations run.
        step = -step;
        benchmark::DoNotOptimize(pane->GetRenderOffset());
    }
    pane->Release();
    state.SetItemsProcessed(state.iterations() * PANE_CHILDREN);
}
BENCHMARK(BM_UIScrollPaneGlideFrame500)->Unit(benchmark::kMicrosecond);

void BM_VectorAddLoop500(benchmark::State& state)
{
    std::vector<Vector> positions(PANE_CHILDREN);
    float step = -1.0f;
    for (auto _ : state)
    {
        const Vector d(0.0f, step, 0.0f, 0.0f);
        for (Vector& p : positions)
            p = p + d;
        // Same alternation as in the pane benchmark: y switches between 0 and -1 and the values
        // stay small.
        step = -step;
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PANE_CHILDREN);
}
BENCHMARK(BM_VectorAddLoop500)->Unit(benchmark::kMicrosecond);
}  // namespace
