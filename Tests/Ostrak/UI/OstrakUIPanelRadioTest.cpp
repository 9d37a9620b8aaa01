// The radio panel: opening turns the director's radio on at the dial, holds
// the panel's screen modally and stops its log's glide, the station under a
// dial that has rested half a second is heard once and logged once, and
// closing turns the radio off and lets the screen go; the step buttons sweep
// the dial, the knob turns it within the scale, the light follows the
// signal, and the sample's band switch moves the director between FM and
// AM; on a clock the test moves.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "Core/GameConsole.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Engine/Framework/Game.h"
#include "Engine/UI/UIButton.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelRadio.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/UI/RadioPanelSupport.h"

namespace
{
double gNow = 0.0;
double TestClock() { return gNow; }

using RadioPanelTest::Channel;
using RadioPanelTest::SilentOutput;

class OstrakUIPanelRadioTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedChannels = gOstrakRadioConfig.FmChannels;
        SavedEvents = gOstrakGlobalState.GameSetup.RadioChannelEvents;
        SavedDay = gOstrakGlobalState.CurrentDay;
        SavedCounter = gOstrakGlobalState.LogCounter;
        gOstrakRadioConfig.FmChannels.Reset();
        gOstrakRadioConfig.FmChannels.Add(Channel("News", 0.30f, 0.35f, 0.40f, 0.45f));
        gOstrakRadioConfig.FmChannels.Add(Channel("Voice", 0.46f, 0.48f, 0.52f, 0.54f));
        gOstrakGlobalState.GameSetup.RadioChannelEvents.Reset();
        for (const char* name : {"News", "Voice"})
        {
            OstrakRadioChannelEvents record;
            record.ChannelName = NameString(name);
            OstrakRadioEvent event;
            event.LocalizedText = NameString((std::string(name) + "Text").c_str());
            event.StartDay = 2;
            record.Events.Add(event);
            gOstrakGlobalState.GameSetup.RadioChannelEvents.Add(record);
        }
        gOstrakGlobalState.CurrentDay = 2;
        gOstrakGlobalState.LogCounter = 0;
        gOstrakGlobalState.InitRadioChannels();
        gNow = 100.0;
        gOstrakMusicDirector.Reset();
        gOstrakMusicDirector.SetClock(TestClock);
        gOstrakMusicDirector.SetOutput(&Output);
        OstrakUIPanelRadio::SetClock(TestClock);
        OstrakUIPanel::ClearCloseState();
        testing::internal::CaptureStderr();
        Panel.Init(nullptr, nullptr);
    }
    void TearDown() override
    {
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        OstrakUIPanel::ClearCloseState();
        OstrakUIPanelRadio::SetClock(nullptr);
        gOstrakMusicDirector.Reset();
        gOstrakMusicDirector.SetOutput(nullptr);
        gOstrakMusicDirector.SetClock(nullptr);
        gOstrakRadioConfig.FmChannels = SavedChannels;
        gOstrakGlobalState.GameSetup.RadioChannelEvents = SavedEvents;
        gOstrakGlobalState.CurrentDay = SavedDay;
        gOstrakGlobalState.LogCounter = SavedCounter;
        gOstrakGlobalState.FmChannels.Reset();
        gOstrakGlobalState.AmChannels.Reset();
    }
    static const OstrakRadioEventData& Heard(int channel) { return gOstrakGlobalState.FmChannels[channel].Events[0]; }

    SilentOutput Output;
    OstrakUIPanelRadio Panel;
    DynArray<OstrakRadioChannel> SavedChannels;
    DynArray<OstrakRadioChannelEvents> SavedEvents;
    uint32_t SavedDay = 0;
    int32_t SavedCounter = 0;
};
}  // namespace

TEST_F(OstrakUIPanelRadioTest, OpeningTurnsTheRadioOnAtTheDialAndClosingTurnsItOff)
{
    EXPECT_FLOAT_EQ(Panel.GetCurrentFrequency(), 0.5f);
    EXPECT_TRUE(Panel.IsFmSelected());
    // Opened without the radio's record (not by the radio), it stays off.
    Panel.Open(nullptr);
    EXPECT_EQ(gOstrakMusicDirector.GetRadioState(), uint32_t(OSTRAK_RADIO_OFF));
    Panel.BeginClose(nullptr);
    EXPECT_EQ(gOstrakMusicDirector.GetRadioState(), uint32_t(OSTRAK_RADIO_OFF));

    OstrakUIPanelRadioParams params;
    Panel.Open(&params);
    EXPECT_EQ(gOstrakMusicDirector.GetRadioState(), uint32_t(OSTRAK_RADIO_FADING_IN));
    const DynArray<OstrakMusicDirector::RadioStation>& stations = gOstrakMusicDirector.GetFmStations();
    ASSERT_EQ(stations.Size(), 2);
    EXPECT_EQ(stations[0].Level, 0.0f);  // the news lies below the dial
    EXPECT_EQ(stations[1].Level, 1.0f);  // the dial is on the voice's band
    EXPECT_EQ(stations[1].Voice, 7);

    gNow += 0.2;
    Panel.BeginClose(nullptr);
    EXPECT_EQ(gOstrakMusicDirector.GetRadioState(),
              uint32_t(OSTRAK_RADIO_FADING_OUT | OSTRAK_RADIO_WAIT_FOR_CLOSE_DELAY));
}

TEST_F(OstrakUIPanelRadioTest, TheStationAtARestingDialIsHeardOnce)
{
    OstrakUIPanelRadioParams params;
    Panel.Open(&params);
    EXPECT_TRUE(Panel.IsTuningChanged());
    gNow += 0.4;
    Panel.Update();
    EXPECT_EQ(Heard(1).Day, 0) << "heard before the dial rested half a second";
    gNow += 0.2;
    Panel.Update();
    EXPECT_FALSE(Panel.IsTuningChanged());
    EXPECT_EQ(Heard(1).Day, 2);
    EXPECT_EQ(Heard(1).Log, 1);
    EXPECT_EQ(Heard(0).Day, 0);
    gNow += 1.0;
    Panel.Update();
    EXPECT_EQ(gOstrakGlobalState.LogCounter, 1);

    // Between the stations nothing is heard; on the news its broadcast is.
    for (const float dial : {0.455f, 0.38f})
    {
        Panel.BeginClose(nullptr);
        OstrakUIPanel::ClearCloseState();
        Panel.SetCurrentFrequency(dial);
        Panel.Open(&params);
        gNow += 0.6;
        Panel.Update();
    }
    EXPECT_EQ(Heard(0).Log, 2);
    EXPECT_EQ(gOstrakGlobalState.LogCounter, 2);
}

// The highlight names the heard station and day and reads its broadcast,
// whether or not the station keeps a log.
TEST_F(OstrakUIPanelRadioTest, TheHighlightShowsTheHeardStationDayAndBroadcast)
{
    for (const bool logged : {true, false})
    {
        SCOPED_TRACE(logged ? "logged" : "not logged");
        gOstrakRadioConfig.FmChannels[1].SaveEventsToLog = logged;
        UIElement* root = new UIElement();
        UIText* entry = new UIText();
        entry->SetName("HighlightEntry");
        UIText* station = new UIText();
        station->SetName("HighlightChannelName");
        UIText* header = new UIText();
        header->SetName("HighlightHeader");
        root->AddChild(entry);
        root->AddChild(station);
        root->AddChild(header);
        OstrakUIPanelRadio panel;
        panel.Init(nullptr, root);
        OstrakUIPanelRadioParams params;
        panel.Open(&params);
        // Until the dial has rested: no station (the keys stand where the
        // sample strings are not loaded).
        EXPECT_EQ(std::u16string(entry->GetText()), u"Radio/NoChannel");
        EXPECT_EQ(std::u16string(station->GetText()), u"");
        gNow += 0.6;
        panel.Update();
        EXPECT_EQ(std::u16string(entry->GetText()), u"VoiceText");
        EXPECT_EQ(std::u16string(station->GetText()), u"Radio/Voice");
        EXPECT_EQ(std::u16string(header->GetText()), u"UI/Day 2 ") << "the day it is heard";
        panel.BeginClose(nullptr);
        root->Release();
        UIElement::ReleasePendingDeletion();
    }
}

TEST(OstrakUIPanelRadioDial, AStepButtonSweepsTheScaleInTenSecondsAndStopsAtItsEnds)
{
    float dial = 0.5f;
    for (int i = 0; i < 50; ++i)
        dial = OstrakUIPanelRadio::StepDial(dial, 0.1, true);
    EXPECT_NEAR(dial, 1.0f, 1e-5f);
    EXPECT_EQ(OstrakUIPanelRadio::StepDial(1.0f, 0.1, true), 1.0f);
    EXPECT_EQ(OstrakUIPanelRadio::StepDial(0.05f, 1.0, false), 0.0f);
    EXPECT_NEAR(OstrakUIPanelRadio::StepDial(0.5f, 2.5, false), 0.25f, 1e-6f);
}

TEST(OstrakUIPanelRadioDial, TheKnobTurnsTheDialOnlyByThePartOfTheTurnTheScaleAllows)
{
    // {dial, angle, speed} -> {dial, used angle}; a positive angle turns down.
    const struct
    {
        float dial, angle, speed, expectedDial, expectedUsed;
    } cases[] = {
        {0.5f, -36.0f, 1.0f, 0.6f, -36.0f},   // a tenth of a turn up
        {0.5f, 36.0f, 2.0f, 0.3f, 36.0f},     // twice as fast
        {0.9f, -72.0f, 1.0f, 1.0f, -36.0f},   // 0.2 asked, 0.1 used
        {0.1f, 108.0f, 1.0f, 0.0f, 36.0f},    // down past the start
        {1.0f, -10.0f, 1.0f, 1.0f, 0.0f},     // at the end nothing turns
    };
    for (const auto& c : cases)
    {
        float dial = c.dial;
        float knob = 100.0f;
        const float used = OstrakUIPanelRadio::TurnKnob(dial, knob, c.angle, c.speed);
        EXPECT_NEAR(dial, c.expectedDial, 1e-5f) << c.dial << " by " << c.angle;
        EXPECT_NEAR(used, c.expectedUsed, 1e-3f) << c.dial << " by " << c.angle;
        EXPECT_NEAR(knob, 100.0f - c.expectedUsed, 1e-3f);
        EXPECT_TRUE(dial >= 0.0f && dial <= 1.0f);
    }
    float dial = 0.9f, knob = 0.0f;
    OstrakUIPanelRadio::TurnKnob(dial, knob, -72.0f, 1.0f);
    EXPECT_EQ(dial, 1.0f) << "exactly the scale's end";
}

TEST(OstrakUIPanelRadioDial, TheKnobsBlinkIsOpaqueHalfWayThroughATurn)
{
    const struct
    {
        float angle, alpha;
    } cases[] = {{0.0f, 0.0f}, {90.0f, 0.5f}, {180.0f, 1.0f}, {270.0f, 0.5f}, {540.0f, 1.0f}, {-90.0f, 0.5f},
                 {-180.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(OstrakUIPanelRadio::BlinkAlpha(c.angle), c.alpha, 1e-5f) << c.angle;
}

namespace
{
// A receiver of hand-made elements: the step buttons, the needle, the light.
struct Receiver
{
    Receiver()
    {
        root = new UIElement();
        for (const char* name : {"UpRangeButton", "DownRangeButton"})
        {
            UIButton* button = new UIButton();
            button->SetName(name);
            root->AddChild(button);
        }
        for (const char* name : {"RangeValue", "LIGHT", "RotateButtonBlink"})
        {
            UIElement* element = new UIElement();
            element->SetName(name);
            root->AddChild(element);
        }
    }
    ~Receiver()
    {
        root->Release();
        UIElement::ReleasePendingDeletion();
    }
    UIElement* Find(const char* name) const { return root->FindElementByName(name); }
    UIElement* root = nullptr;
};
}  // namespace

TEST_F(OstrakUIPanelRadioTest, HoldingUpSweepsToTheEndAndTheStationIsLookedUpHalfASecondAfterRelease)
{
    Receiver receiver;
    OstrakUIPanelRadio panel;
    panel.Init(nullptr, receiver.root);
    OstrakUIPanelRadioParams params;
    panel.Open(&params);
    UIElement* up = receiver.Find("UpRangeButton");
    up->SetPress(true);
    for (int i = 0; i < 60; ++i)
    {
        gNow += 0.1;
        panel.Update();
        if (i == 49)
            EXPECT_NEAR(panel.GetCurrentFrequency(), 1.0f, 1e-4f) << "after 5 s";
    }
    EXPECT_EQ(panel.GetCurrentFrequency(), 1.0f);
    EXPECT_EQ(Heard(1).Day, 0) << "nothing is heard while the dial moves";
    up->SetPress(false);
    EXPECT_TRUE(panel.IsTuningChanged());
    gNow += 0.4;
    panel.Update();
    EXPECT_TRUE(panel.IsTuningChanged());
    gNow += 0.2;
    panel.Update();
    EXPECT_FALSE(panel.IsTuningChanged());
    panel.BeginClose(nullptr);
}

TEST_F(OstrakUIPanelRadioTest, TheKnobMovesTheNeedleAndTheLightFollowsTheSignal)
{
    Receiver receiver;
    OstrakUIPanelRadio panel;
    panel.Init(nullptr, receiver.root);
    OstrakUIPanelRadioParams params;
    panel.Open(&params);
    EXPECT_EQ(panel.GetLightState(), 2) << "the voice's full band";
    EXPECT_FLOAT_EQ(panel.GetKnobAngle(), 360.0f);
    // To 0.47, the voice's fade-in slope: blinking.
    panel.RotateKnob(10.8f);
    EXPECT_NEAR(panel.GetCurrentFrequency(), 0.47f, 1e-5f);
    EXPECT_NEAR(receiver.Find("RangeValue")->GetRenderPosition().x, 0.47f * 570.0f, 0.01f);
    EXPECT_EQ(panel.GetLightState(), 1);
    // Between the news and the voice: off.
    panel.RotateKnob(5.4f);
    EXPECT_NEAR(panel.GetCurrentFrequency(), 0.455f, 1e-5f);
    EXPECT_EQ(panel.GetLightState(), 0);
    EXPECT_TRUE(panel.IsTuningChanged());
    panel.BeginClose(nullptr);
}

TEST_F(OstrakUIPanelRadioTest, HearingTheSameBroadcastTwiceLogsItOnce)
{
    OstrakUIPanelRadioParams params;
    for (int i = 0; i < 2; ++i)
    {
        Panel.Open(&params);
        gNow += 0.6;
        Panel.Update();
        Panel.BeginClose(nullptr);
        OstrakUIPanel::ClearCloseState();
    }
    EXPECT_EQ(gOstrakGlobalState.LogCounter, 1);
    EXPECT_EQ(Panel.GetLogElementCount(), 4) << "one record: header, day, station, entry";
}

// The knob follows the finger round its centre: the turn is the change of
// the finger's angle (the screen's width stretched by its aspect), wrapped
// to the shorter way round, and weighted down within 0.1 of the centre.
TEST(OstrakUIPanelRadioKnob, ADragTurnsByTheFingersAngleAroundTheCentre)
{
    const struct
    {
        float FromX, FromY, ToX, ToY, Turn;
    } cases[] = {
        {0.60f, 0.50f, 0.50f, 0.40f, 90.0f},    // a quarter turn up (y grows downwards)
        {0.50f, 0.40f, 0.60f, 0.50f, -90.0f},   // and back
        {0.60f, 0.50f, 0.525f, 0.50f, 0.0f},    // straight in: no turn
        {0.50f, 0.40f, 0.525f, 0.50f, -45.0f},  // 0.05 from the centre: half of the quarter turn
        {0.40f, 0.49f, 0.40f, 0.51f, 5.725f},  // across the left: the short way over 180 degrees
    };
    for (const auto& c : cases)
    {
        OstrakUIPanelRadio panel;
        panel.SetAspect(2.0f);
        panel.SetKnobCentre(0.5f, 0.5f);
        panel.GrabKnob(1, c.FromX, c.FromY);
        EXPECT_TRUE(panel.IsDraggingKnob());
        EXPECT_NEAR(panel.DragKnob(c.ToX, c.ToY), c.Turn, 0.01f) << c.FromX << "," << c.FromY << " to " << c.ToX;
    }
}

TEST_F(OstrakUIPanelRadioTest, TheStickTurnsTheKnobNinetyDegreesASecondAndTheCloseSpeaksTheCommentOnce)
{
    const float savedSpeed = gOstrakRadioConfig.RotationSpeed;
    gOstrakRadioConfig.RotationSpeed = 1.0f;
    OstrakUIPanelRadioParams params;
    Panel.Open(&params);
    // Full tilt right for half a second: 45 degrees, the dial up by an eighth.
    Panel.ApplyStick(Vector(1.0f, 0.0f, 0.0f, 0.0f), 0.5f);
    EXPECT_NEAR(Panel.GetCurrentFrequency(), 0.625f, 1e-5f);
    // A stick at rest turns nothing.
    Panel.ApplyStick(Vector(0.05f, 0.0f, 0.0f, 0.0f), 0.5f);
    EXPECT_NEAR(Panel.GetCurrentFrequency(), 0.625f, 1e-5f);
    gOstrakRadioConfig.RotationSpeed = savedSpeed;

    // The comment a broadcast left is spoken at the close and not again.
    gOstrakGlobalState.GameSetup.PendingRadioComment = NameString("Radio/Comment");
    Panel.BeginClose(nullptr);
    EXPECT_TRUE(gOstrakGlobalState.GameSetup.PendingRadioComment.IsEmpty());
}

namespace
{
// A press and three drags of 10 units up, a frame of 0.1 s apart, then the
// release: the pane glides on (Tests/Engine/UI/UIScrollPaneTest.cpp).
void Throw(UIScrollPane* pane)
{
    UIEvent down;
    down.Type = UIEVENT_MOUSEDOWN;
    down.Target = pane;
    down.TouchId = 5;
    pane->DispatchToListeners(down);
    float y = 0.5f;
    pane->OnDrag(Vector(0.5f, y, 0, 0), 5);
    for (int frame = 0; frame < 3; ++frame)
    {
        pane->OnDrag(Vector(0.5f, y -= 0.1f, 0, 0), 5);
        pane->RenderUpdateMotion(0.1f);
    }
    UIEvent up = down;
    up.Type = UIEVENT_MOUSEUP;
    pane->DispatchToListeners(up);
}

struct Presses : public SafePointerRoot
{
    int Count = 0;
    static void Hear(SafePointerRoot* agent, const UIEvent&) { ++static_cast<Presses*>(agent)->Count; }
};
}  // namespace

// The open receiver is its screen's modal element of kind 2, whatever of it
// hides meanwhile: a press on another element of the screen goes nowhere
// until the close lets go. Its two scroll panes stop gliding when it opens.
TEST_F(OstrakUIPanelRadioTest, TheOpenReceiverHoldsItsScreenAndItsLogStopsGliding)
{
    OstrakPanelScreen* screen = new OstrakPanelScreen();
    UIElement* root = new UIElement();
    screen->AddChild(root);
    UIButton* other = new UIButton();
    screen->AddChild(other);
    Presses presses;
    other->AddEventListener(&presses, &Presses::Hear, UIEVENT_MOUSEDOWN, 0, UIEVENTFLAG_ONENABLE);
    UIScrollPane* panes[2] = {};
    const char* const names[2] = {"LogPanel", "RADIO_SCROLL"};
    for (int i = 0; i < 2; ++i)
    {
        panes[i] = new UIScrollPane();
        panes[i]->SetName(names[i]);
        panes[i]->SetSizeXY(100, 100);
        panes[i]->SetRenderScreenSize(100, 100);
        UIElement* content = new UIElement();
        content->SetSizeXY(300, 300);
        panes[i]->AddChild(content);
        panes[i]->UpdateTotalSize();
        root->AddChild(panes[i]);
    }
    OstrakUIPanelRadio panel;
    panel.Init(screen, root);
    for (UIScrollPane* pane : panes)
    {
        Throw(pane);
        ASSERT_EQ(pane->GetRenderMotion(), 2) << pane->GetName().GetText() << " glides";
    }

    OstrakUIPanelRadioParams params;
    panel.Open(&params);
    EXPECT_EQ(root->IsModalFlag(), 2u);
    EXPECT_EQ(screen->GetModalElement(), root);
    for (UIScrollPane* pane : panes)
    {
        SCOPED_TRACE(pane->GetName().GetText());
        EXPECT_EQ(pane->GetRenderMotion(), 4) << "stopping";
        const Vector at = pane->GetRenderOffset();
        pane->RenderUpdateMotion(0.1f);
        EXPECT_EQ(pane->GetRenderMotion(), 0);
        EXPECT_EQ(pane->GetRenderOffset().y, at.y) << "no glide after the open";
    }
    // A part of the receiver hidden (as the band switch hides the other
    // band's scale) leaves it holding the screen.
    panes[1]->SetVisible(false);
    EXPECT_EQ(screen->GetModalElement(), root) << "after a part of the receiver hid";
    UIElement::ConsumeMouseDown(other, 0, 0);
    EXPECT_EQ(presses.Count, 0) << "a press beside the open receiver";

    panel.BeginClose(nullptr);
    EXPECT_EQ(root->IsModalFlag(), 0u);
    EXPECT_EQ(screen->GetModalElement(), nullptr);
    UIElement::ConsumeMouseDown(other, 0, 0);
    EXPECT_EQ(presses.Count, 1);
    screen->Release();
    UIElement::ReleasePendingDeletion();
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample receiver's light: it blinks while the dial is on a fade slope,
// and the blink stops once the dial is on a band (steadily lit) or off every
// band (dark), however the light came there.
TEST_F(OstrakUIPanelRadioTest, TheSampleLightStopsBlinkingOnABandAndOffIt)
{
    // The fixture's capture of the console ends here: the sample's managers
    // take their own, and the test takes one again for the fixture's end.
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    testing::internal::CaptureStderr();
    UIElement* recipe = UIElement::CreateFromRecipe("UI/RadioUI", nullptr);
    ASSERT_NE(recipe, nullptr);
    UIScreen* screen = new UIScreen();
    screen->AddChild(recipe);
    UIElement* root = recipe->FindElementByName("ROOT");
    UIElement* light = root ? root->FindElementByName("LIGHT") : nullptr;
    ASSERT_TRUE(root && light);
    Vector lit, dark;
    light->LoadRecipeLinearColorProperty(&lit, "Color", "LIGHT_ON");
    light->LoadRecipeLinearColorProperty(&dark, "Color", "LIGHT_OFF");
    double frame = 1.0;
    const auto draw = [&]() {
        frame += 0.05;
        const Time at(static_cast<int64_t>(frame * Timer::TicksPerSecond));
        screen->PostFrame(at, at, 1280, 720);
    };
    {
        OstrakUIPanelRadio panel;
        panel.Init(nullptr, root);
        OstrakUIPanelRadioParams params;
        panel.Open(&params);
        const struct
        {
            float Turn;  // degrees the knob turns (down the dial)
            float Dial;  // the dial it gives
            int Signal;  // the light's state
        } steps[] = {
            {10.8f, 0.47f, 1},   // the voice's fade-in slope: blinking
            {-10.8f, 0.50f, 2},  // its full band: lit
            {10.8f, 0.47f, 1},
            {5.4f, 0.455f, 0},  // between the news and the voice: dark
        };
        for (const auto& step : steps)
        {
            panel.RotateKnob(step.Turn);
            ASSERT_NEAR(panel.GetCurrentFrequency(), step.Dial, 1e-5f);
            ASSERT_EQ(panel.GetLightState(), step.Signal);
            draw();
            draw();
            if (step.Signal == 1)
            {
                EXPECT_GT(light->CountRenderActions(0), 0) << step.Dial;
                continue;
            }
            EXPECT_EQ(light->CountRenderActions(0), 0) << step.Dial << ": the blink goes on";
            const Vector& shown = light->GetRenderColor();
            const Vector& wanted = step.Signal == 2 ? lit : dark;
            EXPECT_NEAR(shown.x, wanted.x, 1e-4f) << step.Dial;
            EXPECT_NEAR(shown.y, wanted.y, 1e-4f) << step.Dial;
        }
        panel.BeginClose(nullptr);
    }
    screen->Release();
    UIElement::ReleasePendingDeletion();
    GameConsole::Flush();
    testing::internal::GetCapturedStderr();
    TestSupport::StopSampleManagers();
    testing::internal::CaptureStderr();
}

namespace
{
bool SampleBinaryDataMode() { return true; }
}  // namespace

// The sample in-game state's receiver ("UI/RadioUI"): its band switch starts
// on FM, the click that puts it there reaching no listener yet, and opens the
// director on the band it shows; a tap on AM tunes the director to channel
// 1 and shows the AM scale, a tap on FM back to 0, and a tap on the selected
// position keeps it. The close lets the screen go and hides the HUD's notice
// of a new radio message; going back over the open receiver lets the screen go
// too.
TEST_F(OstrakUIPanelRadioTest, TheSampleSwitchStartsOnFmAndTapsMoveTheDirectorBetweenTheBands)
{
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    OstrakGameDelegate::BinaryDataMode = &SampleBinaryDataMode;
    // On AM before the state is built: a listener of the switch would bring
    // the director to FM with Init's click.
    gOstrakMusicDirector.SetRadioChannel(1);
    auto* game = new OstrakGameStateGame("Game");
    gOstrakGameDelegate.AddGameState(game);
    TestSupport::Stderr([&] { gOstrakGameDelegate.MakeCurrentState(game); });
    OstrakPanelScreen* screen = game->GetOverlayScreen();
    ASSERT_NE(screen, nullptr);
    auto* radio = static_cast<OstrakUIPanelRadio*>(screen->FindPanel(NameString("Radio")));
    ASSERT_NE(radio, nullptr);
    UIElement* root = radio->GetRoot();
    UIElement* fm = root->FindElementByName("ModulationButton");
    UIElement* am = root->FindElementByName("ModulationButtonAM");
    UIElement* fmScale = root->FindElementByName("ScaleFM");
    UIElement* amScale = root->FindElementByName("ScaleAM");
    ASSERT_TRUE(fm && am && fmScale && amScale);
    const auto expectBand = [&](bool onFm, uint32_t channel) {
        EXPECT_EQ(fm->IsSelected(), onFm);
        EXPECT_EQ(am->IsSelected(), !onFm);
        EXPECT_EQ(fmScale->IsVisibleFlag(), onFm);
        EXPECT_EQ(amScale->IsVisibleFlag(), !onFm);
        EXPECT_EQ(gOstrakMusicDirector.GetRadioChannel(), channel);
    };
    expectBand(true, 1u);

    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    ASSERT_NE(hud, nullptr);
    UIElement* notice = hud->GetContentRoot()->FindElementByName("NewRadioMessageText");
    ASSERT_NE(notice, nullptr);
    hud->ShowNewRadioMessageText(true, 0.0f);
    ASSERT_TRUE(notice->IsVisibleFlag());

    OstrakUIPanelRadioParams params;
    TestSupport::Stderr([&] { gOstrakGameDelegate.OpenUIPanel("Radio", &params, true); });
    ASSERT_EQ(screen->GetActiveUIPanel(), radio);
    EXPECT_EQ(root->IsModalFlag(), 2u);
    EXPECT_EQ(screen->GetModalElement(), root);
    expectBand(true, 0u);
    const struct
    {
        UIElement* Tapped;
        bool OnFm;
        uint32_t Channel;
    } taps[] = {{am, false, 1u}, {fm, true, 0u}, {fm, true, 0u}, {am, false, 1u}, {am, false, 1u}, {fm, true, 0u}};
    int tap = 0;
    for (const auto& t : taps)
    {
        SCOPED_TRACE(testing::Message() << "tap " << tap++);
        TestSupport::Stderr([&] { screen->SimulateClick(t.Tapped); });
        expectBand(t.OnFm, t.Channel);
        EXPECT_EQ(radio->IsFmSelected(), t.OnFm);
        EXPECT_TRUE(radio->IsTuningChanged());
    }

    TestSupport::Stderr([&] { radio->BeginClose(nullptr); });
    EXPECT_EQ(root->IsModalFlag(), 0u);
    EXPECT_EQ(screen->GetModalElement(), nullptr);
    EXPECT_FALSE(notice->IsVisibleFlag()) << "the HUD still shows its new radio message";
    TestSupport::Stderr([&] { screen->UpdateActivePanel(); });
    ASSERT_EQ(screen->GetActiveUIPanel(), nullptr) << "the close completes";

    // Put away without its close (a script going back over it), the
    // receiver lets its screen go too.
    TestSupport::Stderr([&] { gOstrakGameDelegate.OpenUIPanel("Radio", &params, true); });
    EXPECT_EQ(screen->GetModalElement(), root);
    TestSupport::Stderr([&] { screen->GoBack(); });
    EXPECT_EQ(root->IsModalFlag(), 0u);
    EXPECT_EQ(screen->GetModalElement(), nullptr);

    TestSupport::Stderr([&] {
        OstrakUIPanel::ClearCloseState();
        gOstrakGameDelegate.DestroyGameStates();
        gGame.ScreenStack.Clear(false);
        UIElement::ReleasePendingDeletion();
    });
    OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
    gOstrakGlobalState.Clear();
    TestSupport::StopSampleManagers();
    testing::internal::CaptureStderr();
}
#endif

// The step buttons' sweep, the knob's turn and blink, and the receiver's
// needle and light over a grid of cases, against an independent model of the
// same rules (radio_dial_model.py) for this fixture's two stations.
TEST_F(OstrakUIPanelRadioTest, TheDialKnobNeedleAndLightAgreeWithAnIndependentModel)
{
    const float savedSpeed = gOstrakRadioConfig.RotationSpeed;
    gOstrakRadioConfig.RotationSpeed = 1.5f;
    std::ostringstream args;
    args.precision(9);
    args << gOstrakRadioConfig.RotationSpeed;
    for (const OstrakRadioChannel& c : gOstrakRadioConfig.FmChannels)
        args << ' ' << c.FadeInBeginFrequency << ' ' << c.FadeInEndFrequency << ' ' << c.FadeOutBeginFrequency << ' '
             << c.FadeOutEndFrequency;
    int status = -1;
    const std::string model = TestSupport::RunTestScript("radio_dial_model.py", args.str(), &status);
    ASSERT_EQ(status, 0) << model;

    Receiver receiver;
    std::map<std::string, int> seen;
    int lights[3] = {0, 0, 0};
    std::istringstream lines(model);
    std::string line;
    while (std::getline(lines, line))
    {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        ++seen[kind];
        if (kind == "step")
        {
            float dial = 0.0f, expected = 0.0f;
            double seconds = 0.0;
            int frames = 0, up = 0;
            fields >> dial >> seconds >> frames >> up >> expected;
            for (int i = 0; i < frames; ++i)
                dial = OstrakUIPanelRadio::StepDial(dial, seconds, up != 0);
            EXPECT_NEAR(dial, expected, 1e-5f);
            EXPECT_TRUE(dial >= 0.0f && dial <= 1.0f);
        }
        else if (kind == "turn")
        {
            float dial = 0.0f, knob = 0.0f, angle = 0.0f, speed = 0.0f;
            float dialAfter = 0.0f, knobAfter = 0.0f, used = 0.0f, alpha = 0.0f;
            fields >> dial >> knob >> angle >> speed >> dialAfter >> knobAfter >> used >> alpha;
            EXPECT_NEAR(OstrakUIPanelRadio::TurnKnob(dial, knob, angle, speed), used, 1e-3f);
            EXPECT_NEAR(dial, dialAfter, 1e-5f);
            EXPECT_TRUE(dial >= 0.0f && dial <= 1.0f);
            EXPECT_NEAR(knob, knobAfter, 1e-3f);
            EXPECT_NEAR(OstrakUIPanelRadio::BlinkAlpha(knob), alpha, 1e-4f);
        }
        else if (kind == "panel")
        {
            float dial = 0.0f, angle = 0.0f, dialAfter = 0.0f, needle = 0.0f, alpha = 0.0f;
            int light = -1;
            fields >> dial >> angle >> dialAfter >> needle >> alpha >> light;
            OstrakUIPanelRadio panel;
            panel.Init(nullptr, receiver.root);
            panel.SetCurrentFrequency(dial);
            OstrakUIPanelRadioParams params;
            panel.Open(&params);
            panel.RotateKnob(angle);
            EXPECT_NEAR(panel.GetCurrentFrequency(), dialAfter, 1e-5f);
            EXPECT_NEAR(receiver.Find("RangeValue")->GetRenderPosition().x, needle, 0.01f);
            EXPECT_NEAR(receiver.Find("RotateButtonBlink")->GetRenderColor().w, alpha, 1e-3f);
            EXPECT_EQ(panel.GetLightState(), light);
            if (light >= 0 && light <= 2)
                ++lights[light];
            panel.BeginClose(nullptr);
            OstrakUIPanel::ClearCloseState();
        }
        else
            ADD_FAILURE() << "unknown case";
    }
    gOstrakRadioConfig.RotationSpeed = savedSpeed;
    EXPECT_GT(seen["step"], 0);
    EXPECT_GT(seen["turn"], 0);
    for (int light : lights)
        EXPECT_GT(light, 0) << "the grid reaches every light state";
}
