// The host's event scripts, locale language codes and message-log lines;
// the window's visibility and the audio session's interruptions as the
// host's events reach the application delegate; the bound of a resize.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Standin/AppDelegate_Linux.h"
#include "Standin/AudioToolbox_Standin.h"
#include "Standin/EAGLView_Standin.h"
#include "Tests/Support/TestFiles.h"
#include "Tests/Support/TestHelpers.h"
#include "iPhone/AppDelegate.h"
#include "iPhone/GameThread.h"

using namespace TestSupport;

// Eight event lines make nine events, because a click becomes a press and a release; the comment
// and the blank line make none.
TEST(PlatformEventScriptTest, LinesBecomeTimedEvents)
{
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("# comment\n\n0.5 click 10 20 right\n1 drag 3 4\n1.5 touch-down 7 0.25 0.5\n"
                                         "2 key escape\n2 text ab\n3 resize 640 480\n4 focus-lost\n5 close\n",
                                         events, error))
        << error;
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].Type, PlatformEvent::MOUSE_DOWN);
    EXPECT_EQ(events[1].Type, PlatformEvent::MOUSE_UP);
    // For the mouse, Touch carries the button; for a finger, as in the touch-down line below, it
    // carries the finger's number from the script.
    EXPECT_EQ(events[1].Touch, uint64_t(LEMB_RIGHT));
    // The release has the time of its click line, the same as the press.
    EXPECT_DOUBLE_EQ(events[1].Time, 0.5);
    EXPECT_FLOAT_EQ(events[1].X, 10.0f);
    EXPECT_EQ(events[2].Type, PlatformEvent::MOUSE_MOVE);
    EXPECT_EQ(events[3].Type, PlatformEvent::FINGER_DOWN);
    EXPECT_EQ(events[3].Touch, 7u);
    EXPECT_EQ(events[4].Type, PlatformEvent::BACK);
    EXPECT_EQ(events[5].Text, "ab");
    EXPECT_EQ(events[6].Width, 640u);
    EXPECT_EQ(events[7].Type, PlatformEvent::FOCUS_LOST);
    EXPECT_EQ(events[8].Type, PlatformEvent::CLOSE);

    // Among these, a resize to a side of 0 or 1 pixel is refused, and so is a touch-up with a
    // single coordinate.
    for (const char* bad : {"x click 1 2", "1 click 1", "1 click 1 2 thumb", "1 key space", "1 resize 0 5",
                            "1 resize 640 1", "1 resize 1 1", "-1 close", "1 fly", "1 touch-up 3 0.5"})
    {
        // Emptied each time, so that no event of an earlier script is in the list when the next
        // one is parsed.
        events.clear();
        EXPECT_FALSE(ParsePlatformEventScript(bad, events, error)) << bad;
    }
    EXPECT_FALSE(ReadPlatformEventScript("/nonexistent/script", events, error));
    // A binary file's bytes are shown escaped, never raw on the terminal.
    EXPECT_FALSE(ParsePlatformEventScript(std::string("\x89PNG\r\x1b[2J\x00\xff", 11), events, error));
    // The length of 11 is passed because the text holds a NUL byte, where a plain C string would
    // end. The carriage return inside the line is escaped like the other control bytes, and the
    // printable "[2J" stays as it is.
    EXPECT_EQ(error, "line 1: unknown event: \\x89PNG\\x0D\\x1B[2J\\x00\\xFF");
}

// Without a frame count a stick line is one event and the stick stays where it is put. With a
// count it becomes three: set the stick, wait that many frames, centre it. The two lines here give
// 1 + 3 = 4 events. The time at the head of a line may be left out and is then 0.
TEST(PlatformEventScriptTest, StickLinesHoldTheLeftStickAndCentreIt)
{
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("stick 1 0.5\n2 stick -0.25 -1 40\n", events, error)) << error;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].Type, PlatformEvent::CONTROLLER_STICK);
    EXPECT_FLOAT_EQ(events[0].X, 1.0f);
    EXPECT_FLOAT_EQ(events[0].Y, 0.5f);
    EXPECT_EQ(events[1].Type, PlatformEvent::CONTROLLER_STICK);
    EXPECT_DOUBLE_EQ(events[1].Time, 2.0);
    EXPECT_FLOAT_EQ(events[1].X, -0.25f);
    EXPECT_EQ(events[2].Type, PlatformEvent::WAIT_FRAMES);
    EXPECT_EQ(events[2].Count, 40u);
    EXPECT_EQ(events[3].Type, PlatformEvent::CONTROLLER_STICK);
    EXPECT_FLOAT_EQ(events[3].X, 0.0f);
    EXPECT_FLOAT_EQ(events[3].Y, 0.0f);
    // Only the first event of the line carries its time of 2; the wait before this one already
    // sets when the stick is centred.
    EXPECT_DOUBLE_EQ(events[3].Time, 0.0);
    // Refused are a missing axis, a value beyond 1, a nan, a hold of zero frames, a count that is
    // no number, and extra words.
    for (const char* bad : {"stick 1\n", "stick 1.5 0\n", "stick 0 nan\n", "stick 0 0 0\n", "stick 0 0 x\n",
                            "stick 0 0 5 more\n"})
    {
        events.clear();
        EXPECT_FALSE(ParsePlatformEventScript(bad, events, error)) << bad;
    }
}

// Each pad line makes three events: the button's bit, a wait, and a button word of 0 that releases
// it. Without a number the wait is 3 frames.
TEST(PlatformEventScriptTest, PadLinesHoldAButtonAFewFramesAndLetItGo)
{
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("pad a\n1 pad left 12\n", events, error)) << error;
    ASSERT_EQ(events.size(), 6u);
    // Count has two meanings here: the button bits in a CONTROLLER_BUTTONS event and the number of
    // frames in a WAIT_FRAMES event.
    const struct
    {
        PlatformEvent::Kind Type;
        uint32_t Count;
        double Time;
    } expected[] = {
        {PlatformEvent::CONTROLLER_BUTTONS, 0x1000u, 0.0}, {PlatformEvent::WAIT_FRAMES, 3u, 0.0},
        {PlatformEvent::CONTROLLER_BUTTONS, 0u, 0.0},      {PlatformEvent::CONTROLLER_BUTTONS, 0x4u, 1.0},
        {PlatformEvent::WAIT_FRAMES, 12u, 0.0},            {PlatformEvent::CONTROLLER_BUTTONS, 0u, 0.0},
    };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(events[i].Type, expected[i].Type) << i;
        EXPECT_EQ(events[i].Count, expected[i].Count) << i;
        EXPECT_DOUBLE_EQ(events[i].Time, expected[i].Time) << i;
    }
    // Button names are case sensitive, so "A" is refused where "a" is taken, and a hold of 0
    // frames is refused too.
    for (const char* bad : {"pad\n", "pad z\n", "pad A\n", "pad a 0\n", "pad a x\n", "pad a 3 more\n"})
    {
        events.clear();
        EXPECT_FALSE(ParsePlatformEventScript(bad, events, error)) << bad;
    }
}

// Count carries the kind, 0 for received and 2 for remote-completed, and Text the rest of the
// line. The two spaces before "Outlast" are dropped, while the spaces and angle brackets inside
// the message stay.
TEST(PlatformEventScriptTest, ChallengeLinesCarryTheKindAndTheMessage)
{
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("challenge received Survive three days\n"
                                         "challenge remote-completed  Outlast <the> winter\n",
                                         events, error))
        << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Type, PlatformEvent::CHALLENGE);
    EXPECT_EQ(events[0].Count, 0u);
    EXPECT_EQ(events[0].Text, "Survive three days");
    EXPECT_EQ(events[1].Count, 2u);
    EXPECT_EQ(events[1].Text, "Outlast <the> winter");
    for (const char* bad : {"challenge\n", "challenge received\n", "challenge sent hello\n"})
    {
        events.clear();
        EXPECT_FALSE(ParsePlatformEventScript(bad, events, error)) << bad;
    }
    events.clear();
    // The length of a message is bounded, and 257 characters are too many.
    EXPECT_FALSE(ParsePlatformEventScript("challenge received " + std::string(257, 'x') + "\n", events, error));
}

// Each hold line gives a press, a wait and a release. A length with "s" becomes WAIT_SECONDS with
// a Duration; a bare number, or one with "frames", becomes WAIT_FRAMES with a Count.
TEST(PlatformEventScriptTest, HoldLinesPressWaitAndReleaseWhereThePressWas)
{
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("1.5 hold @RADIO/UpRangeButton 2.5 s\nhold 10 20 40\nhold 3 4 0 frames\n",
                                         events, error))
        << error;
    ASSERT_EQ(events.size(), 9u);
    // The release repeats the name or position of its press, so it does not depend on where the
    // pointer went in between. The "@" of a named element is not part of Name.
    const struct
    {
        PlatformEvent::Kind Type;
        const char* Name;
        float X, Y;
        double Time;
    } expected[] = {
        {PlatformEvent::MOUSE_DOWN, "RADIO/UpRangeButton", 0, 0, 1.5}, {PlatformEvent::WAIT_SECONDS, "", 0, 0, 0},
        {PlatformEvent::MOUSE_UP, "RADIO/UpRangeButton", 0, 0, 0},     {PlatformEvent::MOUSE_DOWN, "", 10, 20, 0},
        {PlatformEvent::WAIT_FRAMES, "", 0, 0, 0},                     {PlatformEvent::MOUSE_UP, "", 10, 20, 0},
        {PlatformEvent::MOUSE_DOWN, "", 3, 4, 0},                      {PlatformEvent::WAIT_FRAMES, "", 0, 0, 0},
        {PlatformEvent::MOUSE_UP, "", 3, 4, 0},
    };
    for (size_t i = 0; i < events.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].Type, expected[i].Type);
        EXPECT_EQ(events[i].Name, expected[i].Name);
        EXPECT_FLOAT_EQ(events[i].X, expected[i].X);
        EXPECT_FLOAT_EQ(events[i].Y, expected[i].Y);
        EXPECT_DOUBLE_EQ(events[i].Time, expected[i].Time);
        // The waits between press and release have no button, so Touch is compared for the presses
        // and releases alone.
        if (events[i].Type == PlatformEvent::MOUSE_DOWN || events[i].Type == PlatformEvent::MOUSE_UP)
            EXPECT_EQ(events[i].Touch, LEMB_LEFT);
        EXPECT_EQ(events[i].Line, static_cast<int>(i / 3 + 1));
    }
    EXPECT_DOUBLE_EQ(events[1].Duration, 2.5);
    EXPECT_EQ(events[4].Count, 40u);
    // A hold of zero frames is accepted, unlike the zero frames of a pad or stick line.
    EXPECT_EQ(events[7].Count, 0u);

    // "1.5" without a unit would be a number of frames, which has to be whole. A lone "@" has no
    // name to look for.
    for (const char* bad : {"hold @UpRangeButton\n", "hold @UpRangeButton 2 hours\n", "hold @UpRangeButton -1 s\n",
                            "hold @UpRangeButton 1.5\n", "hold 1 2\n", "hold @ 2 s\n", "hold @A 2 s more\n",
                            "hold @A nan s\n"})
    {
        events.clear();
        EXPECT_FALSE(ParsePlatformEventScript(bad, events, error)) << bad;
        EXPECT_EQ(error.compare(0, 8, "line 1: "), 0) << error;
    }
}

// The seven lines give 1 + 2 + 1 + 1 + 7 + 1 + 3 = 16 events, and the indices below follow from
// that sum.
TEST(PlatformEventScriptTest, PlayLinesNameElementsAndWait)
{
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("wait-for state ShelterDay 600\nclick @HUD.EndDay\n"
                                         "wait 30\n0.5 wait 2 s\nswipe 0 0 100 50 2\nwait-for element LIST/Done\r\n"
                                         "tap 5 6\n",
                                         events, error))
        << error;
    ASSERT_EQ(events.size(), 16u);
    EXPECT_EQ(events[0].Type, PlatformEvent::WAIT_STATE);
    EXPECT_EQ(events[0].Name, "ShelterDay");
    // The number after the state's name is the limit of the wait in frames.
    EXPECT_EQ(events[0].Count, 600u);
    EXPECT_EQ(events[1].Type, PlatformEvent::MOUSE_DOWN);
    EXPECT_EQ(events[2].Type, PlatformEvent::MOUSE_UP);
    EXPECT_EQ(events[2].Name, "HUD.EndDay");
    // Line is the line of the script the event came from, which a failure during play reports.
    EXPECT_EQ(events[2].Line, 2);
    EXPECT_EQ(events[3].Type, PlatformEvent::WAIT_FRAMES);
    EXPECT_EQ(events[3].Count, 30u);
    EXPECT_EQ(events[4].Type, PlatformEvent::WAIT_SECONDS);
    EXPECT_DOUBLE_EQ(events[4].Duration, 2.0);
    // A wait line may have a time of its own: 0.5 is when the event is due and 2 s is how long it
    // then waits.
    EXPECT_DOUBLE_EQ(events[4].Time, 0.5);
    // A swipe: press, a frame, a move halfway, a frame, a move to the end, a frame, release.
    EXPECT_EQ(events[5].Type, PlatformEvent::MOUSE_DOWN);
    EXPECT_EQ(events[6].Type, PlatformEvent::WAIT_FRAMES);
    EXPECT_EQ(events[7].Type, PlatformEvent::MOUSE_MOVE);
    // Two steps from 0 0 to 100 50 put the first move at 50 25 and the second, event 9, at 100 50.
    EXPECT_FLOAT_EQ(events[7].X, 50.0f);
    EXPECT_FLOAT_EQ(events[9].Y, 50.0f);
    EXPECT_EQ(events[11].Type, PlatformEvent::MOUSE_UP);
    EXPECT_EQ(events[12].Type, PlatformEvent::WAIT_ELEMENT);
    // The script ends this line with "\r\n", and the carriage return must not become part of the
    // name.
    EXPECT_EQ(events[12].Name, "LIST/Done");  // "Done" below "LIST"
    // The script gives no limit for this wait, so 3000 frames is the default.
    EXPECT_EQ(events[12].Count, 3000u);
    // A tap: down, three frames, up.
    EXPECT_EQ(events[13].Type, PlatformEvent::MOUSE_DOWN);
    EXPECT_EQ(events[14].Type, PlatformEvent::WAIT_FRAMES);
    EXPECT_EQ(events[14].Count, 3u);
    EXPECT_EQ(events[15].Type, PlatformEvent::MOUSE_UP);
    EXPECT_FLOAT_EQ(events[15].Y, 6.0f);

    const struct
    {
        const char* Text;
        const char* Error;
    } bad[] = {
        {"wait-for state\n", "line 1: bad wait-for"},
        {"# fine\nwait-for thing X\n", "line 2: bad wait-for"},
        {"wait-for element A*B\n", "line 1: bad wait-for"},
        {"wait 1.5\n", "line 1: bad wait"},
        {"wait 3 hours\n", "line 1: bad wait"},
        {"wait -1\n", "line 1: bad wait"},
        {"click @\n", "line 1: bad element name"},
        {"click 1 2 left extra\n", "line 1: more than the event takes"},
        {"swipe 0 0 1 1 0\n", "line 1: bad number of steps"},
        {"swipe 0 0 1 1 121\n", "line 1: bad number of steps"},
        {"1e400 close\n", "line 1: bad time"},
        {"click nan 1\n", "line 1: bad position"},
        {"close\nfly\n", "line 2: unknown event"},
    };
    for (const auto& c : bad)
    {
        events.clear();
        EXPECT_FALSE(ParsePlatformEventScript(c.Text, events, error)) << c.Text;
        EXPECT_EQ(error.compare(0, std::strlen(c.Error), c.Error), 0) << error;
    }
    // A bad line is quoted by its first 200 characters, however long it is.
    for (const std::string& line : {"fly " + std::string(200000, 'q'), "click @" + std::string(200000, 'q')})
    {
        events.clear();
        EXPECT_FALSE(ParsePlatformEventScript("close\n" + line + "\n", events, error));
        EXPECT_EQ(error.find("line 2: "), 0u) << error.substr(0, 80);
        EXPECT_NE(error.find(line.substr(0, 200)), std::string::npos);
        // The first 200 characters are in the message but the first 201 are not, which pins the
        // cut exactly.
        EXPECT_EQ(error.find(line.substr(0, 201)), std::string::npos);
    }
    // The event count stays bounded, swipes counted by what they make.
    std::string many;
    // A swipe of n steps makes 2n + 3 events, so 8 steps make 19, and 600 such lines make 11400.
    // The limit of 10000 is thus passed by events although the script has far fewer lines.
    for (int i = 0; i < 600; ++i)
        many += "swipe 0 0 9 9 8\n";
    events.clear();
    EXPECT_FALSE(ParsePlatformEventScript(many, events, error));
    EXPECT_NE(error.find("more than 10000 events"), std::string::npos) << error;
}

namespace
{
// The running game as a played script sees it: an element that shows from
// a given frame, a state reached at another; answers come after a frame.
struct FakeProbe : PlatformEventPlayer::Probe
{
    // The test's own loop advances this as the frame of the game; the answers below depend on it
    // and on no clock.
    uint32_t Frame = 0;
    uint32_t ElementFrom = 0, StateFrom = 0;
    // Names no screen holds and the game does not know.
    std::string Unknown = "Typo";
    // One counter numbers both sorts of question, so a new question of either sort makes an older
    // element or state question unanswerable.
    uint32_t Serial = 0, AskedAt = 0, Kind = 0;
    std::string Name;
    int Questions = 0;
    // Holds a single question: asking again overwrites the name, the kind and the frame of the
    // last one.
    uint32_t Ask(uint32_t kind, const std::string& name) override
    {
        ++Questions;
        Kind = kind;
        Name = name;
        AskedAt = Frame;
        return ++Serial;
    }
    bool GetAnswer(uint32_t serial, bool& found, bool& known, float& x, float& y) override
    {
        // Only the latest question is answered, and not before the frame after it was asked. A
        // player that counted on an answer within the same Poll would fail here.
        if (serial != Serial || Frame <= AskedAt)
            return false;
        // Kind 1 asks for an element and any other kind for a state. Just an element can be
        // unknown, and a known one may still be not found, which lets the tests tell "not yet
        // shown" from "no such name".
        known = Kind != 1 || Name != Unknown;
        found = Kind == 1 ? Name == "Button" && Frame >= ElementFrom : Name == "ShelterDay" && Frame >= StateFrom;
        // The place is given as a share of the view, not in pixels: in a view of 800 by 600 it is
        // the pixel 200 300.
        x = 0.25f;
        y = 0.5f;
        return true;
    }
    // A button "Next" over the right half of the view.
    uint32_t PointSerial = 0, PointAskedAt = 0, PointQuestions = 0;
    float PointX = 0.0f;
    // The height is ignored because the button covers the right half from top to bottom.
    uint32_t AskPoint(float x, float y) override
    {
        (void)y;
        ++PointQuestions;
        PointX = x;
        PointAskedAt = Frame;
        return PointSerial = ++Serial;
    }
    bool GetPointAnswer(uint32_t serial, bool& onButton, std::string& name) override
    {
        if (serial != PointSerial || Frame <= PointAskedAt)
            return false;
        // For a view 800 wide, x = 410 is 0.5125 and on the button, while x = 100 is 0.125 and
        // beside it.
        onButton = PointX >= 0.5f;
        name = onButton ? "Next" : "";
        return true;
    }
};
}  // namespace

// Plays a script against the fake game frame by frame and notes the frame each event comes out in.
// The waits hold the player back but are not handed out, so of the five parsed events three
// arrive: press, release and key.
TEST(PlatformEventScriptTest, PlayerHoldsAtWaitsAndTapsElementsWhereTheyShow)
{
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("wait-for state ShelterDay 100\nclick @Button\nwait 3\nkey escape\n", events,
                                         error));
    FakeProbe probe;
    probe.StateFrom = 5;
    probe.ElementFrom = 8;
    PlatformEventPlayer player(events, &probe, 800, 600);
    std::vector<PlatformEvent> out;
    std::vector<uint32_t> framesOut;
    for (probe.Frame = 0; probe.Frame < 40 && !player.IsDone(); ++probe.Frame)
    {
        const size_t before = out.size();
        ASSERT_TRUE(player.Poll(0.0, probe.Frame, out)) << player.GetFailure();
        // Keeps framesOut in step with out, one frame number for each event, even when a Poll
        // hands out two.
        for (size_t i = before; i < out.size(); ++i)
            framesOut.push_back(probe.Frame);
    }
    ASSERT_TRUE(player.IsDone());
    ASSERT_EQ(out.size(), 3u);
    // The click goes where the element is, in pixels, once it shows.
    EXPECT_EQ(out[0].Type, PlatformEvent::MOUSE_DOWN);
    EXPECT_FLOAT_EQ(out[0].X, 200.0f);
    EXPECT_FLOAT_EQ(out[1].Y, 300.0f);
    EXPECT_GE(framesOut[0], 8u);
    // A click's press and release come out in the same frame; a tap, by contrast, has frames
    // between them.
    EXPECT_EQ(framesOut[1], framesOut[0]);
    // Three frames later, the key.
    EXPECT_EQ(out[2].Type, PlatformEvent::BACK);
    EXPECT_EQ(framesOut[2], framesOut[0] + 3);
    // One question a frame at most.
    EXPECT_LE(probe.Questions, static_cast<int>(framesOut[0]) + 1);

    // A wait that runs out fails with its line; so does an element that never shows.
    for (const char* script : {"close\nwait-for state Night 10\n", "wait 1\nclick @Missing\n"})
    {
        events.clear();
        ASSERT_TRUE(ParsePlatformEventScript(script, events, error));
        FakeProbe never;
        PlatformEventPlayer failing(events, &never, 800, 600);
        bool ok = true;
        // 4000 frames are enough for the limits of both scripts to run out; a player that waited
        // on for ever would leave ok true and fail the check below.
        for (never.Frame = 0; never.Frame < 4000 && ok && !failing.IsDone(); ++never.Frame)
            ok = failing.Poll(0.0, never.Frame, out);
        EXPECT_FALSE(ok) << script;
        EXPECT_EQ(failing.GetFailure().compare(0, 7, "line 2:"), 0) << failing.GetFailure();
    }
}

// After a resize the view is the new size: an element's centre is taken in
// its pixels, not in those of the size the script began with.
TEST(PlatformEventScriptTest, ElementsAfterAResizeAreTappedInTheNewSize)
{
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("click @Button\nresize 1024 768\nclick @Button\n", events, error));
    FakeProbe probe;
    // The player is built with 800 by 600, and the script's own resize event is what has to change
    // that size.
    PlatformEventPlayer player(events, &probe, 800, 600);
    std::vector<PlatformEvent> out;
    for (probe.Frame = 0; probe.Frame < 40 && !player.IsDone(); ++probe.Frame)
        ASSERT_TRUE(player.Poll(0.0, probe.Frame, out)) << player.GetFailure();
    ASSERT_EQ(out.size(), 5u);
    EXPECT_FLOAT_EQ(out[0].X, 200.0f);
    EXPECT_EQ(out[2].Type, PlatformEvent::RESIZED);
    // The element's share of 0.25 gave 200 pixels of 800 and now gives 256 of 1024; half the new
    // height of 768 is 384.
    EXPECT_FLOAT_EQ(out[3].X, 256.0f);
    EXPECT_FLOAT_EQ(out[4].Y, 384.0f);
}

TEST(PlatformEventScriptTest, AnElementNoScreenCanShowFailsWithinAFewFrames)
{
    // Waited for, or tapped: either fails once the game has not known the
    // name for the grace frames, long before the wait's own limit.
    for (const char* script : {"wait-for element Typo 3000\n", "tap @Typo\n"})
    {
        std::vector<PlatformEvent> events;
        std::string error;
        ASSERT_TRUE(ParsePlatformEventScript(script, events, error));
        FakeProbe probe;
        PlatformEventPlayer player(events, &probe, 800, 600);
        std::vector<PlatformEvent> out;
        bool ok = true;
        for (probe.Frame = 0; probe.Frame < 3000 && ok; ++probe.Frame)
            ok = player.Poll(0.0, probe.Frame, out);
        EXPECT_FALSE(ok) << script;
        // Frame is one past the failing poll when the loop ends, and answers come a frame late, so
        // the bound leaves a few frames over the grace.
        EXPECT_LE(probe.Frame, PlatformEventPlayer::UNKNOWN_FRAMES + 4) << script;
        EXPECT_EQ(player.GetFailure(), "line 1: the element Typo is on no screen, and the game has nothing of that name");
    }
    // A name the game comes to know in time is waited for as before.
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("wait-for element Button 3000\n", events, error));
    FakeProbe probe;
    // The awaited button itself is unknown at first and becomes known at frame 20. The grace has
    // to outlast those frames, or the script would fail before the name is known.
    probe.Unknown = "Button";
    // Long after the name became known the element is still not shown, so the wait has to go on
    // under its own limit until frame 200.
    probe.ElementFrom = 200;
    PlatformEventPlayer player(events, &probe, 800, 600);
    std::vector<PlatformEvent> out;
    for (probe.Frame = 0; probe.Frame < 300 && !player.IsDone(); ++probe.Frame)
    {
        if (probe.Frame == 20)
            probe.Unknown.clear();  // its screen was made
        ASSERT_TRUE(player.Poll(0.0, probe.Frame, out)) << player.GetFailure();
    }
    EXPECT_TRUE(player.IsDone());
}

// A played press at pixels lands where its line says: a button, or with
// "scene" none; one that misses fails the script a frame later, with its
// line, and the script is not through before the last press is answered.
TEST(PlatformEventScriptTest, PlayedPressesAtPixelsLandWhereTheirLinesSay)
{
    // Positions are pixels in a view of 800 by 600, so the fake button starts at x = 400. Cases
    // with a failure expect the start of the message, with the line that made the press.
    const struct
    {
        const char* Script;
        const char* Failure;  // empty: plays through
    } cases[] = {
        {"tap 600 300\n", ""},
        {"tap 100 300 scene\n", ""},
        {"click 700 10 right\nhold 650 20 5 frames\npress 410 9\n", ""},
        {"wait 2\ntap 100 300\n",
         "line 2: the press at 100 300 lands on no button of the screens shown (a press meant for the scene ends its "
         "line with \"scene\")"},
        {"tap 600 300 scene\n",
         "line 1: the press at 600 300, meant for the scene, lands on the button Next (a button is tapped by its name: "
         "@Next)"},
        {"click 100 5 left scene\nclick 90 5\n", "line 2: the press at 90 5 lands on no button"},
        {"hold 10 20 3 s\n", "line 1: the press at 10 20 lands on no button"},
    };
    for (const auto& c : cases)
    {
        std::vector<PlatformEvent> events;
        std::string error;
        ASSERT_TRUE(ParsePlatformEventScript(c.Script, events, error)) << c.Script << error;
        FakeProbe probe;
        PlatformEventPlayer player(events, &probe, 800, 600);
        // The landing check is off unless it is asked for; the player further down, made without
        // this call, shows that.
        player.SetPressesChecked(true);
        std::vector<PlatformEvent> out;
        bool ok = true;
        // The clock runs at 35 frames a second, so 400 frames are over 11 seconds and the hold of
        // 3 seconds can end within the loop.
        for (probe.Frame = 0; probe.Frame < 400 && ok && !player.IsDone(); ++probe.Frame)
            ok = player.Poll(probe.Frame / 35.0, probe.Frame, out);
        if (!*c.Failure)
        {
            EXPECT_TRUE(ok && player.IsDone()) << c.Script << player.GetFailure();
            continue;
        }
        EXPECT_FALSE(ok) << c.Script;
        EXPECT_EQ(player.GetFailure().compare(0, std::strlen(c.Failure), c.Failure), 0) << player.GetFailure();
    }

    // Not checked in a script of platform events, nor named presses; a
    // named element takes no "scene".
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("tap 100 300\ntap @Button\n", events, error)) << error;
    FakeProbe probe;
    probe.ElementFrom = 0;
    PlatformEventPlayer unchecked(events, &probe, 800, 600);
    std::vector<PlatformEvent> out;
    for (probe.Frame = 0; probe.Frame < 40 && !unchecked.IsDone(); ++probe.Frame)
        ASSERT_TRUE(unchecked.Poll(0.0, probe.Frame, out)) << unchecked.GetFailure();
    EXPECT_TRUE(unchecked.IsDone());
    // Without the check the player does not even ask where a press lands, so the tap at 100 300
    // passes although no button is there.
    EXPECT_EQ(probe.PointQuestions, 0u);
    // The parser notes where a press should land whether or not the player checks it. A tap makes
    // three events, so event 3 is the press of the second line, and as a named press it may land
    // anywhere.
    EXPECT_EQ(events[0].Lands, PlatformEvent::BUTTON);
    EXPECT_EQ(events[3].Lands, PlatformEvent::ANYWHERE);
    EXPECT_FALSE(ParsePlatformEventScript("tap @Next scene\n", events, error));
    EXPECT_EQ(error.compare(0, 33, "line 1: \"scene\" is for a press at"), 0) << error;
    // A swipe takes no "scene" either; the word stands where the number of steps would.
    EXPECT_FALSE(ParsePlatformEventScript("swipe 1 2 3 4 scene\n", events, error));
}

// The underscore becomes a hyphen, and what follows a "." or "@" is dropped: "de_DE@euro" gives
// "de-DE". The C and POSIX locales and a null name fall back to English.
TEST(PlatformEventScriptTest, LocaleNamesGiveLanguageCodes)
{
    const struct
    {
        const char* Locale;
        const char* Code;
    } cases[] = {{"pt_BR.UTF-8", "pt-BR"}, {"de_DE@euro", "de-DE"}, {"zh_TW.UTF-8", "zh-TW"}, {"fr", "fr"},
                 {"C", "en"},           {"POSIX", "en"},        {"", "en"},                {nullptr, "en"}};
    // The message swaps a null name for a text, because a null char pointer must not be streamed
    // as a string.
    for (const auto& c : cases)
        EXPECT_EQ(LanguageCodeFromLocale(c.Locale), c.Code) << (c.Locale ? c.Locale : "(null)");
}

TEST(PlatformEventScriptTest, MessageLogLinesDecodeThePayloads)
{
    char* text = nullptr;
    size_t size = 0;
    // The stream writes into a buffer it allocates and grows itself. Text and size are settled
    // once the stream is closed, so they are read after fclose, and the buffer is then freed by
    // the caller.
    FILE* out = open_memstream(&text, &size);
    ASSERT_TRUE(out);
    uint8_t touch[16];
    const float position[2] = {0.25f, 0.5f};
    const uint64_t id = LEMB_LEFT;
    // The touch payload is two floats and an 8 byte id, 16 bytes in all. It is packed with memcpy
    // because a byte array has no alignment that would allow storing a float or a uint64_t
    // directly.
    std::memcpy(touch, position, 8);
    std::memcpy(touch + 8, &id, 8);
    WriteMessageLogLine(GAMETHREADMESSAGE_TOUCH_BEGAN, touch, 16, out);
    const int8_t character = 'a';
    WriteMessageLogLine(GAMETHREADMESSAGE_KEY_CHAR, &character, 1, out);
    // The 8 bytes passed are exactly the letters, without the terminating zero, so the line has to
    // be written by size.
    WriteMessageLogLine(GAMETHREADMESSAGE_LANGUAGE, "zh-Hant-", 8, out);
    // A message without a payload is logged as its number alone, the "13" in the expected text.
    WriteMessageLogLine(GAMETHREADMESSAGE_OVERLAY_ON, nullptr, 0, out);
    uint8_t pad[12];
    const float stick[2] = {-0.5f, 0.0f};
    const uint32_t buttons = 0x1000;
    std::memcpy(pad, stick, 8);
    std::memcpy(pad + 8, &buttons, 4);
    WriteMessageLogLine(GAMETHREADMESSAGE_CONTROLLER_STICK, pad, 12, out);
    std::fclose(out);
    // Each line starts with the message's number. Positions have four decimals, the touch id and
    // the character are decimal (65536 for the left button, 97 for 'a'), and the controller's
    // buttons are hexadecimal.
    EXPECT_EQ(std::string(text, size), "17 0.2500 0.5000 65536\n20 97\n28 zh-Hant-\n13\n42 -0.5000 0.0000 0x1000\n");
    std::free(text);
}

// The seed line may stand anywhere in the script, but once at most. The value has to fit 32 bits:
// 4294967295 is the largest taken and 4294967296 is refused. A seed of 0 counts as given and does
// not turn into the fallback of 1.
TEST(PlatformEventScriptTest, SeedLineGivesTheRunsSeedOnce)
{
    struct Case
    {
        const char* text;
        bool ok;
        uint32_t seed;  // the run's seed when the script parses (fallback 1)
    };
    const Case cases[] = {
        {"wait 3\n", true, 1},
        {"seed 7\nwait 3\n", true, 7},
        {"wait 3\nseed 4294967295\n", true, 4294967295u},
        {"seed 0\n", true, 0},
        {"seed -1\n", false, 0},
        {"seed 1.5\n", false, 0},
        {"seed\n", false, 0},
        {"seed 4294967296\n", false, 0},
        {"seed 2\nseed 3\n", false, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<PlatformEvent> events;
        std::string error;
        EXPECT_EQ(ParsePlatformEventScript(c.text, events, error), c.ok) << c.text << error;
        // A script that was refused has no seed to ask for, so its last column is not compared.
        if (c.ok)
            EXPECT_EQ(GetPlatformEventScriptSeed(events, 1), c.seed) << c.text;
    }
}

// A resize asks the device no more than --size may: one past the largest
// side the device draws is refused with a line, the view keeps its size;
// one within it is taken.
TEST(AppDelegateLinuxResizeTest, AResizePastTheDevicesLargestSideIsRefused)
{
    GameThread game("AppDelegateLinuxTest", nullptr, nullptr);
    AppDelegateLinux host(&game, nullptr);
    host.SetViewSize(320, 180);
    EAGLViewStandin::SetDrawableSize(320, 180);
    host.SetLargestViewSide(4096);
    PlatformEvent resize;
    resize.Type = PlatformEvent::RESIZED;
    resize.Width = 8192;
    resize.Height = 600;
    const std::string log = TestSupport::Stderr([&] {
        host.HandleEvent(resize);
        // The console's lines have to be written out before the capture ends, or the refusal would
        // be missing from the log.
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("Ostrak: a resize to 8192x600 refused: the device draws at most 4096x4096"), std::string::npos)
        << log;
    uint32_t width = 0, height = 0;
    EAGLViewStandin::GetDrawableSize(width, height);
    // One side too large refuses the whole resize: the height of 600 would fit, but neither side
    // changes.
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 180u);
    // The same event is sent again with the width exactly at the limit, which is taken, so the
    // bound is inclusive.
    resize.Width = 4096;
    host.HandleEvent(resize);
    EAGLViewStandin::GetDrawableSize(width, height);
    EXPECT_EQ(width, 4096u);
    EXPECT_EQ(height, 600u);
}

// Both lines give the same type of event, and Count tells them apart: 1 begins an interruption, 0
// ends it.
TEST(PlatformEventScriptTest, AudioLinesBeginAndEndAnInterruption)
{
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("audio interruption begin\n2 audio interruption end\n", events, error))
        << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Type, PlatformEvent::AUDIO_INTERRUPTION);
    EXPECT_EQ(events[0].Count, 1u);
    EXPECT_EQ(events[1].Type, PlatformEvent::AUDIO_INTERRUPTION);
    EXPECT_EQ(events[1].Count, 0u);
    EXPECT_DOUBLE_EQ(events[1].Time, 2.0);
    for (const char* bad : {"audio\n", "audio interruption\n", "audio interruption start\n",
                            "audio pause begin\n", "audio interruption begin now\n"})
    {
        events.clear();
        EXPECT_FALSE(ParsePlatformEventScript(bad, events, error)) << bad;
    }
}

namespace
{
// A launched delegate that starts no game and does not sleep.
class QuietDelegate : public AppDelegate
{
public:
    // Sets the mode and does nothing more, so the delegate counts as active without a running
    // game.
    void startGameActiveMode() override { Mode = MODE_ACTIVE; }
    // Filled by SleepMilliseconds with the lengths asked for, in order, so a test can check the
    // pauses without spending the time.
    std::vector<uint32_t> Waits;

protected:
    void SleepMilliseconds(uint32_t milliseconds) override { Waits.push_back(milliseconds); }
};

// Host passes events to a delegate that has been launched but runs no game. A test feeds it kinds
// of events through Handle and reads what the delegate logged about them.
class AppDelegateLinuxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Delegate.applicationDidFinishLaunchingWithOptions(&Game, 0.0));
        // The log of the launch is thrown away, so that Handle returns nothing but the lines of
        // its own events.
        testing::internal::GetCapturedStderr();
        // This size appears as the frame in the window lines the tests expect.
        Host.SetViewSize(640, 360);
    }
    // The audio session's state is reached through static calls and would otherwise carry over
    // into the next test.
    void TearDown() override { AudioSessionStandin::Reset(); }
    // The delegate's log of the events, in order.
    std::string Handle(std::initializer_list<PlatformEvent::Kind> kinds)
    {
        testing::internal::CaptureStderr();
        for (PlatformEvent::Kind kind : kinds)
        {
            PlatformEvent event;
            event.Type = kind;
            // Only an audio event needs a Count, 1 to begin and 0 to end; the test sets it through
            // NextInterruption before it calls Handle.
            event.Count = kind == PlatformEvent::AUDIO_INTERRUPTION ? NextInterruption : 0u;
            Host.HandleEvent(event);
        }
        return testing::internal::GetCapturedStderr();
    }
    static std::vector<std::string> WindowLines(const std::string& log)
    {
        std::vector<std::string> lines;
        // Takes each line from "Window just " up to its newline. If the last line has no newline,
        // the length comes out larger than the rest of the log, and substr stops at the end.
        for (size_t at = log.find("Window just "); at != std::string::npos; at = log.find("Window just ", at + 1))
            lines.push_back(log.substr(at, log.find('\n', at) - at));
        return lines;
    }

    // Host is given pointers to the two members above it, so it is declared last of the three: it
    // is made after them and destroyed before them.
    GameThread Game{"AppDelegateLinuxTest", nullptr, nullptr};
    QuietDelegate Delegate;
    AppDelegateLinux Host{&Game, &Delegate};
    uint32_t NextInterruption = 1;
};
}  // namespace

TEST_F(AppDelegateLinuxTest, TheWindowGoingOutOfSightAndBackIsTheDelegatesNotificationOnceEach)
{
    const std::string hidden = "Window just hidden: <MyWindow: frame = (0 0; 640 360)>";
    const std::string shown = "Window just shown: <MyWindow: frame = (0 0; 640 360)>";
    // The steps share one delegate, and each starts in the state the one before it left, so their
    // order matters. Hiding and minimising together still give one line, and so do showing,
    // exposing and restoring. The framebuffer follows minimise and restore, not the window's
    // visibility: an exposed window that is still minimised logs "shown" but has no framebuffer
    // until RESTORED.
    const struct
    {
        std::initializer_list<PlatformEvent::Kind> Events;
        std::vector<std::string> Lines;
        bool Framebuffer;  // the view's framebuffer afterwards: in the background it is gone
    } steps[] = {
        {{PlatformEvent::WINDOW_EXPOSED}, {}, true},  // in sight since the launch
        {{PlatformEvent::WINDOW_HIDDEN, PlatformEvent::MINIMISED}, {hidden}, false},
        {{PlatformEvent::WINDOW_SHOWN, PlatformEvent::WINDOW_EXPOSED, PlatformEvent::RESTORED}, {shown}, true},
        {{PlatformEvent::MINIMISED}, {hidden}, false},
        {{PlatformEvent::WINDOW_EXPOSED}, {shown}, false},  // drawn again, still in the background
        {{PlatformEvent::RESTORED}, {}, true},
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
    {
        EXPECT_EQ(WindowLines(Handle(steps[i].Events)), steps[i].Lines) << "step " << i;
        EXPECT_EQ(Delegate.IsFramebufferCreated(), steps[i].Framebuffer) << "step " << i;
    }
}

TEST_F(AppDelegateLinuxTest, AnAudioEventInterruptsTheSessionThroughTheDelegatesListener)
{
    NextInterruption = 1;
    const std::string begins = Handle({PlatformEvent::AUDIO_INTERRUPTION});
    EXPECT_FALSE(AudioSessionStandin::IsActive());
    NextInterruption = 0;
    const std::string ends = Handle({PlatformEvent::AUDIO_INTERRUPTION});
    EXPECT_TRUE(AudioSessionStandin::IsActive());
    // Two waits of 250 milliseconds over the two events, recorded by QuietDelegate instead of
    // slept.
    EXPECT_EQ(Delegate.Waits, (std::vector<uint32_t>{250, 250}));
    // The order check below would pass if this text were missing, because find then gives npos,
    // which is greater than any position. Its presence is therefore checked separately, as it is
    // for the activation.
    EXPECT_NE(begins.find("Audio session deactivated"), std::string::npos) << begins;
    EXPECT_LT(begins.find("Audio session interruption begins"), begins.find("Audio session deactivated")) << begins;
    EXPECT_LT(ends.find("Audio session interruption ends"), ends.find("Audio session activated")) << ends;
    EXPECT_NE(ends.find("Audio session activated"), std::string::npos) << ends;
}
