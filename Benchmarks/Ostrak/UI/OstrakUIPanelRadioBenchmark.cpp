// The radio panel's per-frame update while the player drags its knob round:
// the touch's angle about the knob (atan2), the knob's turn within the
// scale, the needle, the knob's blink and the signal light over two
// stations, beside the bare arithmetic of the drag (atan2, the wrapped angle
// difference, the dial within 0..1) in a plain loop. Reported: time per
// frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Core/GameConsole.h"
#include "Engine/UI/ActiveTouchTable.h"
#include "Engine/UI/UIButton.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Flow/OstrakSoundGroupsParams.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/UI/OstrakUIPanelRadio.h"
#include "Tests/Ostrak/UI/RadioPanelSupport.h"

namespace
{
const uint64_t kTouch = 77;
// The touch walks a circle of radius 0.2 round the knob in 90 frames.
const int kStepsPerTurn = 90;
const float kRadius = 0.2f;
const float kPi = 3.14159265358979f;

double gNow = 0.0;
double BenchClock() { return gNow; }

using RadioPanelTest::Channel;
using RadioPanelTest::SilentOutput;

// Two stations, a radio panel on a root with the elements a drag moves, the
// director's radio on with the game's "RADIO" sound group and the clock
// standing still (so no station is heard while the knob turns).
struct RadioWorld
{
    SilentOutput Output;
    OstrakSoundGroupsParams Groups;
    DynArray<OstrakRadioChannel> SavedChannels;
    UIElement* Root = nullptr;
    OstrakUIPanelRadio Panel;

    RadioWorld()
    {
        SavedChannels = gOstrakRadioConfig.FmChannels;
        gOstrakRadioConfig.FmChannels.Reset();
        gOstrakRadioConfig.FmChannels.Add(Channel("News", 0.30f, 0.35f, 0.40f, 0.45f));
        gOstrakRadioConfig.FmChannels.Add(Channel("Voice", 0.46f, 0.48f, 0.52f, 0.54f));
        gOstrakGlobalState.InitRadioChannels();
        gNow = 100.0;
        gOstrakMusicDirector.Reset();
        gOstrakMusicDirector.SetClock(BenchClock);
        gOstrakMusicDirector.SetOutput(&Output);
        auto* radio = new OstrakSoundGroupsParamsEntry();
        radio->Name = NameString("RADIO");
        Groups.Groups.Add(radio);
        gOstrakMusicDirector.SetSoundGroups(&Groups);
        OstrakUIPanelRadio::SetClock(BenchClock);
        Root = new UIElement();
        for (const char* name : {"UpRangeButton", "DownRangeButton"})
        {
            UIButton* button = new UIButton();
            button->SetName(name);
            Root->AddChild(button);
        }
        for (const char* name : {"RangeValue", "LIGHT", "RotateButtonBlink", "RotateButton"})
        {
            UIElement* element = new UIElement();
            element->SetName(name);
            Root->AddChild(element);
        }
        Panel.Init(nullptr, Root);
        OstrakUIPanelRadioParams params;
        Panel.Open(&params);
        Panel.SetAspect(16.0f / 9.0f);
        Panel.SetKnobCentre(0.5f, 0.5f);
        ActiveTouchTable::SetTouchPosition(kTouch, 0.5f + kRadius, 0.5f);
        Panel.GrabKnob(kTouch, 0.5f + kRadius, 0.5f);
    }
    ~RadioWorld()
    {
        ActiveTouchTable::RemoveTouch(kTouch);
        Panel.BeginClose(nullptr);
        OstrakUIPanel::ClearCloseState();
        Root->Release();
        UIElement::ReleasePendingDeletion();
        OstrakUIPanelRadio::SetClock(nullptr);
        gOstrakMusicDirector.Reset();
        gOstrakMusicDirector.SetOutput(nullptr);
        gOstrakMusicDirector.SetClock(nullptr);
        gOstrakMusicDirector.SetSoundGroups(nullptr);
        gOstrakRadioConfig.FmChannels = SavedChannels;
        gOstrakGlobalState.FmChannels.Reset();
        gOstrakGlobalState.AmChannels.Reset();
        GameConsole::Flush();
    }
};

// The touch's point on the circle at a step; the direction swaps every turn
// so the dial sweeps to and fro instead of resting at a scale end.
void TouchAt(int step, float& x, float& y)
{
    const int turn = step / kStepsPerTurn;
    float angle = 2.0f * kPi * float(step % kStepsPerTurn) / float(kStepsPerTurn);
    if (turn % 2)
        angle = -angle;
    x = 0.5f + kRadius * std::cos(angle) * 9.0f / 16.0f;
    y = 0.5f + kRadius * std::sin(angle);
}

void BM_RadioUpdateKnobDragged(benchmark::State& state)
{
    RadioWorld world;
    int step = 0;
    for (auto _ : state)
    {
        float x, y;
        TouchAt(++step, x, y);
        ActiveTouchTable::SetTouchPosition(kTouch, x, y);
        world.Panel.Update();
        benchmark::DoNotOptimize(world.Panel.GetCurrentFrequency());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RadioUpdateKnobDragged)->Unit(benchmark::kNanosecond);

// The reference: the drag's arithmetic alone on the same touch path.
void BM_RadioKnobArithmeticPlainLoop(benchmark::State& state)
{
    const float aspect = 16.0f / 9.0f, degrees = 180.0f / kPi;
    float last = 0.0f, dial = 0.5f, knob = 0.0f;
    int step = 0;
    for (auto _ : state)
    {
        float x, y;
        TouchAt(++step, x, y);
        const float dx = (x - 0.5f) * aspect, dy = y - 0.5f;
        const float angle = std::atan2(dy, dx) * degrees;
        float delta = last - angle;
        if (delta > 180.0f)
            delta -= 360.0f;
        else if (delta < -180.0f)
            delta += 360.0f;
        last = angle;
        dial = std::fmin(1.0f, std::fmax(0.0f, dial - delta / 360.0f));
        knob -= delta;
        benchmark::DoNotOptimize(dial);
        benchmark::DoNotOptimize(knob);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RadioKnobArithmeticPlainLoop)->Unit(benchmark::kNanosecond);
}  // namespace
