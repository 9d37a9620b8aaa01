// Screens without a render thread (their commands run at once): projection
// and aspect factors, window alignment, candidate collection and hit tests,
// element events and states, touches through the screen stack and gamepad
// focus navigation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/ActiveTouchTable.h"
#include "Engine/UI/UIEventLuaAgent.h"
#include "Engine/UI/UIRendering.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UIScreenStack.h"
#include "Engine/UI/UIUniTextInput.h"
#include "Support/TestFiles.h"
#include "iPhone/PlatformEnvironment.h"

namespace
{
// Records the events an element's listeners hear.
class Recorder : public SafePointerRoot
{
public:
    // The cast holds only when the registered agent is a Recorder; listeners added with another
    // callback, such as the Pressers below, may pass a recorder merely as a live agent and ignore
    // it.
    static void Hear(SafePointerRoot* agent, const UIEvent& event)
    {
        Recorder* self = static_cast<Recorder*>(agent);
        self->Events.push_back(event.Type);
        self->Values.push_back(event.UserValue);
    }
    // Both lists grow by one entry per heard event, but tests clear just the one they compare, so
    // after a clear the indices of the two no longer match.
    std::vector<uint32_t> Events;
    std::vector<uint64_t> Values;
};

// The time the click clock reports, in timer ticks. It outlives a test, so a test that installs
// FakeClock sets it before its first click.
int64_t gFakeNow = 0;
int64_t FakeClock() { return gFakeNow; }
// Truncates towards zero, so 10.4 seconds may come out one tick short; the tests keep their times
// far enough apart for that not to matter.
int64_t Ticks(double seconds) { return static_cast<int64_t>(seconds * Timer::TicksPerSecond); }

// Gives each test one screen in a 1280 x 720 UI. Elements belong to the tree they are added to,
// and the live element count compared at the end shows that releasing the screens took every one
// of them along.
class UIScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedWidth = gProjectConfig.UIScreenWidth;
        SavedHeight = gProjectConfig.UIScreenHeight;
        gProjectConfig.UIScreenWidth = 1280.0f;
        gProjectConfig.UIScreenHeight = 720.0f;
        // Counted before the screen exists, since a screen is itself an element: one that outlived
        // its release would show up in the final comparison.
        Live = UIElement::GetLiveElementCount();
        Screen = new UIScreen();
    }
    void TearDown() override
    {
        // The stack is global and refers to the screens the test pushed, so it is emptied while
        // they still exist.
        gGame.ScreenStack.Clear(false);
        for (UIScreen* s : Extra)
            s->Release();
        Screen->Release();
        // From here on process-wide state is put back: touches, device type, click clock and UI
        // size would otherwise carry over into the next test.
        ActiveTouchTable::Clear();
        SetDeviceHardwareType(0);
        UIElement::SetClickClock(nullptr);
        gProjectConfig.UIScreenWidth = SavedWidth;
        gProjectConfig.UIScreenHeight = SavedHeight;
        GameConsole::Flush();
        // This comes after every release. A failure here means an element was created without a
        // parent, or something still holds one.
        EXPECT_EQ(UIElement::GetLiveElementCount(), Live);
    }
    // A focusable plain element of the size at the position under parent.
    UIElement* Box(UIElement* parent, float x, float y, float w, float h)
    {
        // The parent takes the element over through AddChild, so the returned pointer is good only
        // while that parent lives and must not be released by the test. The position is relative
        // to the parent.
        UIElement* e = new UIElement();
        e->SetSizeXY(w, h);
        e->SetPositionXYZ(x, y, 0.0f);
        e->RaiseFlag(UIFLAG_FOCUSABLEWITHMOUSE);
        parent->AddChild(e);
        return e;
    }
    // One frame of the screen at the view size, then the hand-over.
    void Frame(UIScreen* screen, float viewWidth, float viewHeight)
    {
        // Drawing collects the candidates and the sync hands them to the hit tests, so the order
        // matters. The synced point (-1, -1) lies outside the unit square, which keeps elements in
        // view from counting as pointed at.
        screen->RenderWithTimes(viewWidth, viewHeight, Time(0), Time(0), Vector(0.0f, 0.0f, 0.0f, 0.0f));
        screen->SyncSelectionCandidates(Vector(-1.0f, -1.0f, 0.0f, 0.0f));
    }
    const SelectionCandidate* Candidate(UIScreen* screen, const UIElement* e)
    {
        // The index is negative for an element that registered nothing. Otherwise the result
        // points into the screen's own list, so look the candidate up again after another Frame.
        const int index = screen->FindSelectionCandidate(e->GetId());
        return index < 0 ? nullptr : &screen->GetSelectionCandidate(index);
    }
    // A unit-square point (y down) from clip coordinates.
    static Vector Unit(float cx, float cy) { return Vector(cx * 0.5f + 0.5f, 0.5f - cy * 0.5f, 0.0f, 1.0f); }
    UIScreen* NewScreen()
    {
        // Recorded in Extra so that TearDown releases it even when an assertion ends the test
        // early.
        UIScreen* s = new UIScreen();
        Extra.push_back(s);
        return s;
    }

    UIScreen* Screen = nullptr;
    // Screens besides the main one, each released once by TearDown; a test must not release them
    // itself.
    std::vector<UIScreen*> Extra;
    int32_t Live = 0;
    float SavedWidth = 0.0f, SavedHeight = 0.0f;
};
}  // namespace

// ---------------------------------------------------------------------------
// Projection and alignment

TEST_F(UIScreenTest, AspectFactorsAndPointConversionsFollowTheViewShape)
{
    UIScreen::Projection p;
    // The view has the shape of the UI, so neither axis is squeezed.
    Screen->ComputeProjection(1280.0f, 720.0f, p);
    EXPECT_FLOAT_EQ(p.AspectX, 1.0f);
    EXPECT_FLOAT_EQ(p.AspectY, 1.0f);
    Frame(Screen, 1280.0f, 720.0f);
    // The alignment shift is one minus the aspect factor, hence zero on both axes here.
    EXPECT_FLOAT_EQ(gUIFrameState.AlignmentX, 0.0f);
    EXPECT_FLOAT_EQ(gUIFrameState.AlignmentY, 0.0f);

    // 1280 x 720 units fit into 1024 x 768 at a scale of 0.8, the smaller of 0.8 and 1.067. They
    // cover 1024 x 576 pixels: the full width, and 576 / 768 = 0.75 of the height.
    Screen->ComputeProjection(1024.0f, 768.0f, p);
    EXPECT_FLOAT_EQ(p.AspectX, 1.0f);
    EXPECT_FLOAT_EQ(p.AspectY, 0.75f);
    Vector out;
    Screen->ScreenPointToUIPoint(Vector(0.5f, 0.5f, 0.0f, 1.0f), 1024.0f, 768.0f, out);
    EXPECT_FLOAT_EQ(out.x, 640.0f);
    EXPECT_FLOAT_EQ(out.y, 360.0f);
    // At that scale the view is 768 / 0.8 = 960 units high, 240 more than the UI. Half of that
    // lies above it, so the top edge of the view is at y = -120.
    Screen->ScreenPointToUIPoint(Vector(0.0f, 0.0f, 0.0f, 1.0f), 1024.0f, 768.0f, out);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
    EXPECT_FLOAT_EQ(out.y, -120.0f);
    Vector back;
    // The inverse conversion must lead back to the corner it started from.
    Screen->UIPointToScreenPoint(out, 1024.0f, 768.0f, back);
    EXPECT_NEAR(back.x, 0.0f, 1e-6f);
    EXPECT_NEAR(back.y, 0.0f, 1e-6f);

    // Without the flag the view shape plays no part.
    Screen->KeepsAspectRatio = false;
    Screen->ComputeProjection(1024.0f, 768.0f, p);
    EXPECT_FLOAT_EQ(p.AspectY, 1.0f);
    // A plain stretch gives 0.25 * 720 = 180. With the aspect ratio kept, the same point would be
    // 0.25 * 960 - 120 = 120.
    Screen->ScreenPointToUIPoint(Vector(0.5f, 0.25f, 0.0f, 1.0f), 1024.0f, 768.0f, out);
    EXPECT_FLOAT_EQ(out.y, 180.0f);
}

TEST_F(UIScreenTest, ElementsFillTheirRectangleInClipSpace)
{
    UIElement* e = Box(Screen, 320.0f, 180.0f, 640.0f, 360.0f);
    Frame(Screen, 1280.0f, 720.0f);
    const SelectionCandidate* c = Candidate(Screen, e);
    ASSERT_NE(c, nullptr);
    // Corner 0 is the top left and corner 2 the bottom right. x = 320 is a quarter of the width,
    // 0.25 * 2 - 1 = -0.5; y = 180 is a quarter of the height, and clip y points up, so 1 - 0.25 *
    // 2 = 0.5.
    EXPECT_NEAR(c->Corners[0].x, -0.5f, 1e-5f);
    EXPECT_NEAR(c->Corners[0].y, 0.5f, 1e-5f);
    EXPECT_NEAR(c->Corners[2].x, 0.5f, 1e-5f);
    EXPECT_NEAR(c->Corners[2].y, -0.5f, 1e-5f);
    EXPECT_EQ(Screen->GetElementAt(Vector(0.5f, 0.5f, 0.0f, 1.0f)), e->GetId());
    // x = 0.2 is -0.6 in clip space, just left of the element's edge at -0.5; a miss returns id 0.
    EXPECT_EQ(Screen->GetElementAt(Vector(0.2f, 0.5f, 0.0f, 1.0f)), 0);
}

TEST_F(UIScreenTest, EachAxisIsAlignedOncePerBranch)
{
    // A 1600 x 720 view squeezes the UI to rx = 0.8: left alignment moves
    // by 1 - rx = 0.2 in clip space.
    UIElement* reference = Box(Screen, 100.0f, 100.0f, 10.0f, 10.0f);
    // The parent is aligned on both axes and transparent, so it registers nothing itself while its
    // shift still reaches the child.
    UIElement* leftTop = new UIElement();
    leftTop->SetWindowAlignment(UIWINDOWALIGNMENT_LEFTTOP);
    leftTop->RaiseFlag(UIFLAG_TRANSPARENT);
    Screen->AddChild(leftTop);
    UIElement* left = Box(leftTop, 100.0f, 100.0f, 10.0f, 10.0f);
    left->SetWindowAlignment(UIWINDOWALIGNMENT_LEFT);
    Frame(Screen, 1600.0f, 720.0f);
    const SelectionCandidate* r = Candidate(Screen, reference);
    const SelectionCandidate* l = Candidate(Screen, left);
    ASSERT_TRUE(r && l);
    // Both boxes sit at (100, 100), so the difference is the alignment alone. The child asks for
    // left under a parent already aligned left: a second shift would give -0.4. The height fills
    // the view, so aligning to the top moves nothing.
    EXPECT_NEAR(l->Corners[0].x - r->Corners[0].x, -0.2f, 1e-5f);
    EXPECT_NEAR(l->Corners[0].y - r->Corners[0].y, 0.0f, 1e-5f);

    // A 1024 x 768 view gives ry = 0.75: a top element under a left one is
    // still shifted up by 1 - ry.
    UIScreen* second = NewScreen();
    UIElement* reference2 = Box(second, 100.0f, 100.0f, 10.0f, 10.0f);
    UIElement* leftParent = new UIElement();
    leftParent->SetWindowAlignment(UIWINDOWALIGNMENT_LEFT);
    second->AddChild(leftParent);
    leftParent->RaiseFlag(UIFLAG_TRANSPARENT);
    UIElement* top = Box(leftParent, 100.0f, 100.0f, 10.0f, 10.0f);
    top->SetWindowAlignment(UIWINDOWALIGNMENT_TOP);
    Frame(second, 1024.0f, 768.0f);
    const SelectionCandidate* r2 = Candidate(second, reference2);
    const SelectionCandidate* t = Candidate(second, top);
    ASSERT_TRUE(r2 && t);
    // The parent used up only the horizontal axis, so the child's top alignment still applies: 1 -
    // 0.75 = 0.25 upwards. The width has a factor of 1 and leaves no horizontal shift.
    EXPECT_NEAR(t->Corners[0].y - r2->Corners[0].y, 0.25f, 1e-5f);
    EXPECT_NEAR(t->Corners[0].x - r2->Corners[0].x, 0.0f, 1e-5f);
}

TEST_F(UIScreenTest, TrackingRelativeToTheParentLandsInTheParentsPlane)
{
    // Tracked children of a moved, a scaled and a flattened parent, placed over
    // the clip-space point where the UI camera shows UI point (300, 200).
    UIElement* plainParent = Box(Screen, 0.0f, 0.0f, 10.0f, 10.0f);
    UIElement* moved = Box(Screen, 100.0f, 50.0f, 10.0f, 10.0f);
    UIElement* scaled = Box(Screen, 100.0f, 50.0f, 10.0f, 10.0f);
    scaled->SetScaleXYZ(2.0f, 4.0f, 1.0f);
    // Squashed to a line: no point of its plane lands there; the screen
    // placement stays.
    UIElement* edgeOn = Box(Screen, 100.0f, 50.0f, 10.0f, 10.0f);
    edgeOn->SetScaleXYZ(1.0f, 0.0f, 1.0f);
    UIElement* parents[4] = {plainParent, moved, scaled, edgeOn};
    UIElement* children[4];
    for (int i = 0; i < 4; ++i)
        children[i] = Box(parents[i], 0.0f, 0.0f, 5.0f, 5.0f);
    // The frame has to come first: it sets the UI camera read below and the parents' transforms
    // that the tracking inverts.
    Frame(Screen, 1280.0f, 720.0f);
    const Vector clip = gBrenilRenderer.GetCameraState().ViewProjection.RowTimes(Vector(300.0f, 200.0f, 0.0f, 1.0f));
    // UI point (300, 200) in each parent's units: unchanged for the plain one; minus (100, 50) for
    // the moved one, giving (200, 150); that divided by the scale (2, 4) for the scaled one,
    // giving (100, 37.5). The flattened parent cannot be inverted and keeps the screen position.
    const struct
    {
        float X, Y;
    } expected[4] = {{300.0f, 200.0f}, {200.0f, 150.0f}, {100.0f, 37.5f}, {300.0f, 200.0f}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        children[i]->PostTrackingUpdate(clip, UIENTITYTRACKING_RELATIVETOPARENT, 1.0f);
        EXPECT_NEAR(children[i]->GetRenderPosition().x, expected[i].X, 1e-2f);
        EXPECT_NEAR(children[i]->GetRenderPosition().y, expected[i].Y, 1e-2f);
        EXPECT_FLOAT_EQ(children[i]->GetRenderPosition().w, 1.0f);
    }
    // Without the flag the point is placed in screen units whatever the parent.
    children[1]->PostTrackingUpdate(clip, 0, 1.0f);
    // This parent sits at (100, 50), yet that offset is not subtracted: the result is (300, 200)
    // and no longer (200, 150).
    EXPECT_NEAR(children[1]->GetRenderPosition().x, 300.0f, 1e-2f);
    EXPECT_NEAR(children[1]->GetRenderPosition().y, 200.0f, 1e-2f);
}

TEST_F(UIScreenTest, TrackedPointsAreProjectedWithTheScenesCamera)
{
    // The scene's camera as the game thread set it before the UI; the
    // element follows a point (an entity gone, kept by its last position
    // plus the offset) at (2, 1, 10).
    Matrix view, projection;
    view.LoadLookAtLH(Vector(0.0f, 2.0f, -5.0f, 1.0f), Vector(0.0f, 0.0f, 10.0f, 1.0f), Vector(0.0f, 1.0f, 0.0f, 0.0f));
    projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 0.5f, 100.0f);
    // The renderer is global, so its camera is kept here and put back at the end of the test.
    const GameCameraState before = gBrenilRenderer.GetGameCamera();
    gBrenilRenderer.SetCamera(view, projection, Matrix::ONE);
    UIElement* marker = Box(Screen, 0.0f, 0.0f, 10.0f, 10.0f);
    Screen->EnableEntityTracking(marker, nullptr, UIENTITYTRACKING_SURVIVEENTITYDEATH, Vector(2.0f, 1.0f, 10.0f, 0.0f),
                                 0, 1.0f);
    UIScreen* second = NewScreen();
    Frame(second, 1280.0f, 720.0f);  // an earlier screen's camera stays its own
    Frame(Screen, 1280.0f, 720.0f);
    Matrix viewProjection;
    // Projection times view, in the order the renderer combines them; the byte comparison below
    // depends on it.
    viewProjection.Mul(projection, view);
    const Vector clip = viewProjection.RowTimes(Vector(2.0f, 1.0f, 10.0f, 1.0f));
    // The perspective divide gives -1 to 1, which is scaled by half the UI size and moved to its
    // middle. Clip y points up and UI y down, hence the minus sign in the next check.
    EXPECT_NEAR(marker->GetRenderPosition().x, (clip.x / clip.w) * 0.5f * 1280.0f + 640.0f, 0.05f);
    EXPECT_NEAR(marker->GetRenderPosition().y, (-clip.y / clip.w) * 0.5f * 720.0f + 360.0f, 0.05f);
    // The game thread's camera is still the scene's after the UI.
    EXPECT_EQ(std::memcmp(&gBrenilRenderer.GetGameCamera().ViewProjection, &viewProjection, sizeof(Matrix)), 0);
    Screen->DisableEntityTracking(marker);
    gBrenilRenderer.RestoreGameCamera(before);
}

// Device type 26 replaces the usual 1 - 0.8 = 0.2 with 0.19 times the aspect factor, 0.19 * 0.8 =
// 0.152.
TEST_F(UIScreenTest, FixedAlignmentDevicesUseTheirOwnHorizontalFactor)
{
    SetDeviceHardwareType(26);
    Frame(Screen, 1600.0f, 720.0f);
    EXPECT_NEAR(gUIFrameState.AlignmentX, 0.19f * 0.8f, 1e-6f);
    // The type is read anew for each frame: the same screen and view give the usual shift as soon
    // as it is reset.
    SetDeviceHardwareType(0);
    Frame(Screen, 1600.0f, 720.0f);
    EXPECT_NEAR(gUIFrameState.AlignmentX, 0.2f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Hit tests

TEST_F(UIScreenTest, HitTestsOverTheCandidates)
{
    // Starts as true so that the check below proves a miss writes the result and does not just
    // leave it alone.
    bool persistent = true;
    float distance = 0.0f;
    EXPECT_EQ(Screen->GetElementAt(Vector(0.5f, 0.5f, 0.0f, 1.0f), &persistent, &distance), 0);
    EXPECT_FALSE(persistent);
    // A miss reports the largest float as its distance, so that it loses any comparison with a
    // real hit.
    EXPECT_EQ(distance, 3.4028235e38f);

    // Builds a candidate straight from clip-space edges, clockwise on screen from the top left
    // corner. Swapping corners 1 and 3 keeps the same area but turns the winding round.
    auto quad = [](float l, float t, float r, float b, int32_t id, uint32_t flags, bool reversed) {
        SelectionCandidate c;
        c.Corners[0] = Vector(l, t, 0.0f, 1.0f);
        c.Corners[1] = Vector(r, t, 0.0f, 1.0f);
        c.Corners[2] = Vector(r, b, 0.0f, 1.0f);
        c.Corners[3] = Vector(l, b, 0.0f, 1.0f);
        if (reversed)
            std::swap(c.Corners[1], c.Corners[3]);
        c.ElementId = id;
        c.Flags = flags;
        return c;
    };
    // In clip space 11 and 12 overlap from -0.5 to 0.5 on both axes, and 13 covers the whole view
    // with reversed winding.
    const SelectionCandidate list[3] = {quad(-1, 1, 0.5f, -0.5f, 11, 0, false),
                                        quad(-0.5f, 0.5f, 1, -1, 12, UIFLAG_PERSISTENTTAP, false),
                                        quad(-1, 1, 1, -1, 13, 0, true)};
    Screen->SetSelectionCandidates(list, 3);
    // Both first quads hold the centre: the later one wins; the reversed
    // third never hits.
    EXPECT_EQ(Screen->GetElementAt(Vector(0.5f, 0.5f, 0.0f, 1.0f), &persistent, &distance), 12);
    EXPECT_TRUE(persistent);
    // All the quads lie at depth 0, so 11 is just as near: the place in the list decides, not the
    // distance.
    EXPECT_EQ(distance, 0.0f);
    EXPECT_EQ(Screen->GetElementAt(Unit(-0.8f, 0.8f)), 11);
    // x = 0.9 is past the right edge of 11 and y = 0.9 above the top edge of 12. Only the reversed
    // quad covers this point, and it does not count.
    EXPECT_EQ(Screen->GetElementAt(Unit(0.9f, 0.9f)), 0);
    // This call takes a position in the list, counted from 0, whereas the centre lookup below
    // takes an element id.
    EXPECT_TRUE(Screen->IsPointInSelectionCandidate(0, Unit(-0.8f, 0.8f)));
    EXPECT_FALSE(Screen->IsPointInSelectionCandidate(2, Unit(0.0f, 0.0f)));
    Vector centre;
    ASSERT_TRUE(Screen->GetSelectionCandidateCenter(12, centre));
    // Quad 12 spans -0.5 to 1 across, with its middle at 0.25, and 0.5 to -1 down, with its middle
    // at -0.25. In unit coordinates with y down both become 0.625.
    EXPECT_NEAR(centre.x, 0.625f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.625f, 1e-6f);
    EXPECT_FALSE(Screen->GetSelectionCandidateCenter(99, centre));
}

TEST_F(UIScreenTest, HitTestsAgreeWithAnIndependentBarycentricTest)
{
    // Random quads (both windings) and points; the expected ids come from a
    // numpy script that reads the same numbers.
    std::mt19937 random(1234);
    // Covers the whole clip range. The seed is fixed, so a failure can be repeated on the same
    // build.
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<SelectionCandidate> list(40);
    std::string text;
    char line[256];
    for (size_t i = 0; i < list.size(); ++i)
    {
        SelectionCandidate& c = list[i];
        // The order in which the two arguments are drawn is up to the compiler. It does not matter
        // here, because the text for the script is written from the stored corners.
        for (Vector& corner : c.Corners)
            corner = Vector(coordinate(random), coordinate(random), 0.0f, 1.0f);
        // Ids start at 1, since 0 is what GetElementAt returns for a miss.
        c.ElementId = static_cast<int32_t>(i + 1);
        c.Flags = 0;
        // Nine significant digits are enough to bring a float back exactly, so the script works on
        // the same values as the screen.
        std::snprintf(line, sizeof(line), "Q %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", c.Corners[0].x, c.Corners[0].y,
                      c.Corners[1].x, c.Corners[1].y, c.Corners[2].x, c.Corners[2].y, c.Corners[3].x, c.Corners[3].y);
        text += line;
    }
    Screen->SetSelectionCandidates(list.data(), static_cast<uint32_t>(list.size()));
    std::vector<Vector> points(1000);
    for (Vector& p : points)
    {
        // Points are given in the unit square, quads in clip space; the script has to convert as
        // GetElementAt does, with y flipped.
        p = Vector(coordinate(random) * 0.5f + 0.5f, coordinate(random) * 0.5f + 0.5f, 0.0f, 1.0f);
        std::snprintf(line, sizeof(line), "P %.9g %.9g\n", p.x, p.y);
        text += line;
    }
    const std::string dir = TestSupport::MakeTempDir("brenil_hittest_");
    TestSupport::WriteFile(dir + "/input.txt", text);
    int status = 0;
    // The system interpreter carries the Debian numpy package.
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    // The paths are quoted so that a directory with spaces in its name stays one argument.
    const std::string output = TestSupport::RunCommand(std::string(python) + " '" + BRENIL_TEST_SCRIPTS_DIR +
                                                           "/ui_hit_reference.py' '" + dir + "/input.txt'",
                                                       &status);
    ASSERT_EQ(status, 0) << output;
    std::vector<int> expected;
    size_t pos = 0;
    // One integer per line, in the order of the points. Empty lines are skipped, and a last line
    // without a line break still counts.
    while (pos < output.size())
    {
        size_t end = output.find('\n', pos);
        if (end == std::string::npos)
            end = output.size();
        if (end > pos)
            expected.push_back(std::stoi(output.substr(pos, end - pos)));
        pos = end + 1;
    }
    // The ids are matched to the points by position, so a missing line would shift every later
    // comparison.
    ASSERT_EQ(expected.size(), points.size());
    int compared = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (expected[i] == -2)
            continue;  // within 1e-4 of an edge
        EXPECT_EQ(Screen->GetElementAt(points[i]), expected[i]) << i;
        ++compared;
    }
    // Skipped points must stay rare: with more than 99 of the 1000 left out, the agreement would
    // say too little.
    EXPECT_GT(compared, 900);
    TestSupport::RunCommand("rm -rf '" + dir + "'", &status);
}

TEST_F(UIScreenTest, CandidatesStopAt256WithAnError)
{
    // One element more than the list holds, all of them in view.
    for (int i = 0; i < 257; ++i)
        Box(Screen, static_cast<float>(i), 0.0f, 1.0f, 1.0f);
    testing::internal::CaptureStderr();
    Frame(Screen, 1280.0f, 720.0f);
    // The console must write out its pending messages before the capture ends, or the error would
    // be missing from the log.
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Too many UI selection candidates. Certain clicks might be ignored!"), std::string::npos)
        << log;
    // The list stays full at its limit: the element too many is left out, and the earlier ones are
    // kept.
    EXPECT_EQ(Screen->GetSelectionCandidateCount(), 256u);
}

TEST_F(UIScreenTest, HiddenTransparentAndBlockedElementsRegisterNothing)
{
    UIElement* hidden = Box(Screen, 0, 0, 10, 10);
    hidden->RaiseFlag(UIFLAG_HIDDEN);
    // Transparency concerns only the element itself, so its child still registers. The blocking
    // element further down shuts out its whole subtree.
    UIElement* transparentParent = new UIElement();
    transparentParent->RaiseFlag(UIFLAG_TRANSPARENT);
    Screen->AddChild(transparentParent);
    UIElement* insideTransparent = Box(transparentParent, 20, 0, 10, 10);
    UIElement* blocking = new UIElement();
    blocking->RaiseFlag(UIFLAG_BLOCKFOCUS);
    Screen->AddChild(blocking);
    UIElement* blocked = Box(blocking, 40, 0, 10, 10);
    // These three are drawn in the order they are added, which decides what the modal one in the
    // middle drops.
    UIElement* modalBefore = Box(Screen, 60, 0, 10, 10);
    UIElement* modal = Box(Screen, 80, 0, 10, 10);
    UIElement* after = Box(Screen, 100, 0, 10, 10);
    Frame(Screen, 1280.0f, 720.0f);
    EXPECT_EQ(Candidate(Screen, hidden), nullptr);
    EXPECT_NE(Candidate(Screen, insideTransparent), nullptr);
    EXPECT_EQ(Candidate(Screen, blocked), nullptr);
    EXPECT_NE(Candidate(Screen, modalBefore), nullptr);
    // A modal element keeps only its own candidates and those drawn after it.
    modal->SetModal(1);
    // Candidates are collected while drawing, so the modal state shows only after another frame.
    Frame(Screen, 1280.0f, 720.0f);
    EXPECT_EQ(Candidate(Screen, insideTransparent), nullptr);
    EXPECT_EQ(Candidate(Screen, modalBefore), nullptr);
    EXPECT_NE(Candidate(Screen, modal), nullptr);
    EXPECT_NE(Candidate(Screen, after), nullptr);
}

// ---------------------------------------------------------------------------
// Events and states

TEST_F(UIScreenTest, ClicksAndDoubleClicksFollowTheClickClock)
{
    UIElement::SetClickClock(FakeClock);
    Recorder recorder;
    UIElement* e = Box(Screen, 0, 0, 10, 10);
    e->AddEventListener(&recorder, Recorder::Hear, UIEVENT_CLICK, 0, UIEVENTFLAG_ONALL);
    e->AddEventListener(&recorder, Recorder::Hear, UIEVENT_DOUBLECLICK, 0, UIEVENTFLAG_ONALL);
    auto click = [&](double at) {
        // The press has to be set before the mouse-up, because the click is raised only on a
        // pressed element. It is taken back afterwards, so that each call is a complete click.
        gFakeNow = Ticks(at);
        e->SetPress(true);
        UIElement::ConsumeMouseUp(e, 0xffff, 0xffff);
        e->SetPress(false);
    };
    click(10.0);
    click(10.4);
    click(10.6);
    // The click at 10.4 follows the first by 0.4 s and completes a double click, raised after its
    // own click event. The one at 10.6 is only 0.2 s later, but the pair is used up, so it counts
    // as a first click again.
    const std::vector<uint32_t> expected = {UIEVENT_CLICK, UIEVENT_CLICK, UIEVENT_DOUBLECLICK, UIEVENT_CLICK};
    EXPECT_EQ(recorder.Events, expected);
    // A mouse-up without the pressed state is no click.
    recorder.Events.clear();
    UIElement::ConsumeMouseUp(e, 0xffff, 0xffff);
    EXPECT_TRUE(recorder.Events.empty());
}

TEST_F(UIScreenTest, ListenersFollowEnablingMutingAndTheirFlags)
{
    Recorder recorder;
    UIElement* parent = new UIElement();
    Screen->AddChild(parent);
    UIElement* child = new UIElement();
    parent->AddChild(child);
    child->AddEventListener(&recorder, Recorder::Hear, UIEVENT_MOUSEDOWN, 7, UIEVENTFLAG_ONENABLE);
    child->AddEventListener(&recorder, Recorder::Hear, UIEVENT_MOUSEDOWN, 7, UIEVENTFLAG_ONENABLE);  // no duplicate
    EXPECT_EQ(child->Listeners.Size(), 1);
    child->AddEventListener(&recorder, Recorder::Hear, UIEVENT_ONENABLE, 8, UIEVENTFLAG_ONALL);

    EXPECT_TRUE(UIElement::ConsumeMouseDown(child, 1, 1));
    EXPECT_EQ(recorder.Values, std::vector<uint64_t>{7});

    // Disabling the parent leaves the child's own flag alone; IsEnabled also looks at the
    // ancestors, IsEnabledFlag does not.
    parent->SetEnable(false);
    recorder.Values.clear();
    EXPECT_FALSE(UIElement::ConsumeMouseDown(child, 1, 1));  // ONENABLE only: silent under a disabled parent
    // Enabling the child again under the disabled parent raises nothing.
    child->SetEnable(false);
    child->SetEnable(true);
    EXPECT_TRUE(child->IsEnabledFlag());
    EXPECT_FALSE(child->IsEnabled());
    EXPECT_TRUE(recorder.Values.empty());
    parent->SetEnable(true);
    EXPECT_TRUE(recorder.Values.empty());  // the parent's enable replays looks, not the child's listeners
    // Now that the parent is enabled, the same two calls make the child really enabled, and the
    // listener with value 8 hears it.
    child->SetEnable(false);
    child->SetEnable(true);
    EXPECT_EQ(recorder.Values, std::vector<uint64_t>{8});

    // Muted listeners take every event without being called.
    recorder.Values.clear();
    child->ListenersMuted = 1;
    // No listener waits for this event, yet it counts as consumed: muting answers for the element
    // before its listeners are looked at.
    EXPECT_TRUE(UIElement::ConsumeMouseOverBegin(child));
    EXPECT_TRUE(recorder.Values.empty());
    child->ListenersMuted = 0;

    // A dead agent's record goes at the next notification.
    {
        Recorder shortLived;
        child->AddEventListener(&shortLived, Recorder::Hear, UIEVENT_MOUSEUP, 0, UIEVENTFLAG_ONALL);
    }
    // Mouse-down, enable and mouse-up: the agent is already destroyed, but its record still counts
    // until a notification walks the list.
    EXPECT_EQ(child->Listeners.Size(), 3);
    UIElement::ConsumeMouseUp(child, 1, 1);
    EXPECT_EQ(child->Listeners.Size(), 2);

    // Selection needs the tri-state bit.
    recorder.Events.clear();
    child->AddEventListener(&recorder, Recorder::Hear, UIEVENT_ONSELECT, 0, UIEVENTFLAG_ONALL);
    child->SetSelect(true);
    // Without the tri-state bit the request is dropped whole: neither the flag nor the event
    // appears.
    EXPECT_FALSE(child->IsSelectedFlag());
    EXPECT_TRUE(recorder.Events.empty());
    child->SetTriState(true);
    child->SetSelect(true);
    EXPECT_TRUE(child->IsSelectedFlag());
    EXPECT_EQ(recorder.Events, std::vector<uint32_t>{UIEVENT_ONSELECT});
}

TEST_F(UIScreenTest, VisibilityRaisesTheHiddenFlagAndItsEvents)
{
    Recorder recorder;
    UIElement* e = new UIElement();
    Screen->AddChild(e);
    e->AddEventListener(&recorder, Recorder::Hear, UIEVENT_ONHIDE, 0, UIEVENTFLAG_ONALL);
    e->AddEventListener(&recorder, Recorder::Hear, UIEVENT_ONSHOW, 0, UIEVENTFLAG_ONALL);
    e->SetVisible(false);
    EXPECT_FALSE(e->IsVisible());
    EXPECT_TRUE(e->GetFlags() & UIFLAG_HIDDEN);
    // The flags used for drawing are a separate copy and must follow the element's own.
    EXPECT_TRUE(e->GetRenderFlags() & UIFLAG_HIDDEN);
    e->SetVisible(false);  // already hidden: nothing
    e->SetVisible(true);
    EXPECT_FALSE(e->GetRenderFlags() & UIFLAG_HIDDEN);
    EXPECT_EQ(recorder.Events, (std::vector<uint32_t>{UIEVENT_ONHIDE, UIEVENT_ONSHOW}));
    Screen->SetVisible(false);
    // Visibility includes the ancestors: hiding the screen hides the element although its own flag
    // was not touched.
    EXPECT_FALSE(e->IsVisible());
    Screen->SetVisible(true);
}

TEST_F(UIScreenTest, TheLuaAgentRunsTheTriggerWithTheWholeUserValue)
{
    // The capture keeps the start-up output of Lua out of the test log; the text is thrown away.
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    // The steps share global variables and depend on their order. 2^40 = 1099511627776 does not
    // fit 32 bits, so the comparison fails if the value is cut on its way, while a Lua number
    // still holds it exactly. The last step releases the element, which has no parent to do so.
    const char* const steps[] = {
        "UIEventAgent = {} function UIEventAgent:UITrigger(v) UIEventAgent.Last = v end",
        "LuaAgentElement = UIElement:new()",
        "UIEventLuaAgent:Register(LuaAgentElement, UIEVENT_MOUSEDOWN, 2^40, UIEVENTFLAG_ONALL)",
        "assert(LuaAgentElement:ConsumeMouseDown())",
        "assert(UIEventAgent.Last == 1099511627776, tostring(UIEventAgent.Last))",
        "LuaAgentElement:Release()",
    };
    // Each step runs by itself with its own log, so a failure names the line that caused it.
    for (const char* step : steps)
    {
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(step);
        GameConsole::Flush();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 1) << step << "\n" << log;
    }
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}

// ---------------------------------------------------------------------------
// Touches and the stack

TEST_F(UIScreenTest, TouchesPressTheNearestTakingAncestorAndClickOnRelease)
{
    UIElement::SetClickClock(FakeClock);
    gFakeNow = Ticks(100.0);
    Recorder recorder;
    UIElement* taker = Box(Screen, 0, 0, 640, 360);
    UIElement* refuser = Box(taker, 0, 0, 100, 100);  // listens to nothing
    // The taker presses itself on mouse-down, as a button does.
    struct Presser
    {
        static void Down(SafePointerRoot* agent, const UIEvent& event)
        {
            (void)agent;
            event.Target->SetPress(true);
        }
    };
    // The callback ignores its agent; the recorder is passed only because a listener needs one
    // that stays alive.
    taker->AddEventListener(&recorder, Presser::Down, UIEVENT_MOUSEDOWN, 0, UIEVENTFLAG_ONALL);
    taker->AddEventListener(&recorder, Recorder::Hear, UIEVENT_CLICK, 0, UIEVENTFLAG_ONALL);
    gGame.ScreenStack.PushScreen(Screen);
    Frame(Screen, 1280.0f, 720.0f);

    // Becomes (0.025, 0.025) in the unit square, which is UI point (32, 18): inside both boxes,
    // with the refuser on top.
    const Vector onRefuser = Unit(-0.95f, 0.95f);
    ActiveTouchTable::SetTouchPosition(5, onRefuser.x, onRefuser.y);
    EXPECT_TRUE(gGame.ScreenStack.OnTouchBegin(1, 5, onRefuser.x, onRefuser.y));
    // The hit finds the refuser, which has no listener for the press, so the press climbs to its
    // parent.
    EXPECT_EQ(Screen->GetPressedElement(), taker);
    (void)refuser;
    // A second finger lifted elsewhere keeps the press.
    EXPECT_FALSE(gGame.ScreenStack.OnTouchEnd(2, 6, 0.9f, 0.9f));
    EXPECT_EQ(Screen->GetPressedElement(), taker);
    ActiveTouchTable::RemoveTouch(5);
    // The same finger is lifted over the pressed element: mouse-up, then the click, then the press
    // is forgotten.
    EXPECT_TRUE(gGame.ScreenStack.OnTouchEnd(1, 5, onRefuser.x, onRefuser.y));
    EXPECT_EQ(recorder.Events, std::vector<uint32_t>{UIEVENT_CLICK});
    EXPECT_EQ(Screen->GetPressedElement(), nullptr);

    // A cancel ends a press without mouse-up or click.
    taker->SetPress(false);
    recorder.Events.clear();
    EXPECT_TRUE(gGame.ScreenStack.OnTouchBegin(3, 7, onRefuser.x, onRefuser.y));
    // The press is dropped without a mouse-up, so the listener for clicks hears nothing even
    // though the finger never left the element.
    gGame.ScreenStack.OnTouchCancel(true);
    EXPECT_EQ(Screen->GetPressedElement(), nullptr);
    EXPECT_TRUE(recorder.Events.empty());
}

TEST_F(UIScreenTest, ASlideOffAHoverHighlightedButtonDoesNotClick)
{
    Recorder recorder;
    UIElement* button = Box(Screen, 0, 0, 320, 180);
    struct Presser
    {
        static void Down(SafePointerRoot*, const UIEvent& event) { event.Target->SetPress(true); }
    };
    button->AddEventListener(&recorder, Presser::Down, UIEVENT_MOUSEDOWN, 0, UIEVENTFLAG_ONALL);
    button->AddEventListener(&recorder, Recorder::Hear, UIEVENT_CLICK, 0, UIEVENTFLAG_ONALL);
    // Hover highlights it, as a button does.
    struct Highlighter
    {
        static void Begin(SafePointerRoot*, const UIEvent& event) { event.Target->SetHighlight(true); }
    };
    button->AddEventListener(&recorder, Highlighter::Begin, UIEVENT_MOUSEOVERBEGIN, 0, UIEVENTFLAG_ONALL);
    gGame.ScreenStack.PushScreen(Screen);
    Frame(Screen, 1280.0f, 720.0f);
    // In UI units these are (64, 36), inside the 320 x 180 button, and (960, 540), well outside
    // it.
    const Vector on = Unit(-0.9f, 0.9f), off = Unit(0.5f, -0.5f);
    // The hover has to come before the touch: the button must already be highlighted when it is
    // pressed for the slide to take the highlight away.
    gGame.ScreenStack.UpdatePointerHover(on);
    EXPECT_TRUE(button->IsHighlightedFlag());
    // Mouse-over end unhighlights the hovered button, and thereby unpresses it.
    struct Unhighlighter
    {
        static void End(SafePointerRoot*, const UIEvent& event) { event.Target->SetHighlight(false); }
    };
    button->AddEventListener(&recorder, Unhighlighter::End, UIEVENT_MOUSEOVEREND, 0, UIEVENTFLAG_ONALL | UIEVENTFLAG_NOCONSUME);
    ASSERT_TRUE(gGame.ScreenStack.OnTouchBegin(1, 5, on.x, on.y));
    EXPECT_TRUE(button->IsPressedFlag());
    // Leaving the button raises mouse-over end, whose listener removes the highlight and with it
    // the press. The release that follows finds nothing pressed and so makes no click.
    gGame.ScreenStack.OnTouchMove(1, 5, off.x, off.y);
    EXPECT_FALSE(button->IsPressedFlag());
    gGame.ScreenStack.OnTouchEnd(1, 5, off.x, off.y);
    EXPECT_TRUE(recorder.Events.empty());
}

TEST_F(UIScreenTest, NoConsumeListenersLetThePressGoOnToLowerScreens)
{
    Recorder lower, upper;
    UIScreen* top = NewScreen();
    UIElement* below = Box(Screen, 0, 0, 1280, 720);
    below->AddEventListener(&lower, Recorder::Hear, UIEVENT_MOUSEDOWN, 0, UIEVENTFLAG_ONALL);
    UIElement* above = Box(top, 0, 0, 1280, 720);
    // This listener hears the press without consuming it, so the stack goes on to the screen
    // underneath, whose listener does consume it.
    above->AddEventListener(&upper, Recorder::Hear, UIEVENT_MOUSEDOWN, 0, UIEVENTFLAG_ONALL | UIEVENTFLAG_NOCONSUME);
    gGame.ScreenStack.PushScreen(Screen);
    gGame.ScreenStack.PushScreen(top);
    Frame(Screen, 1280.0f, 720.0f);
    Frame(top, 1280.0f, 720.0f);
    // True comes from the lower screen; each of the two listeners hears the press exactly once.
    EXPECT_TRUE(gGame.ScreenStack.OnTouchBegin(1, 5, 0.5f, 0.5f));
    EXPECT_EQ(upper.Events.size(), 1u);
    EXPECT_EQ(lower.Events.size(), 1u);
}

TEST_F(UIScreenTest, BlockingScreensSwallowOnlyWhenTheyProcessInput)
{
    Recorder lower;
    UIScreen* overlay = NewScreen();
    UIElement* below = Box(Screen, 0, 0, 1280, 720);
    below->AddEventListener(&lower, Recorder::Hear, UIEVENT_MOUSEDOWN, 0, UIEVENTFLAG_ONALL);
    gGame.ScreenStack.PushScreen(Screen);
    gGame.ScreenStack.PushScreen(overlay);
    Frame(Screen, 1280.0f, 720.0f);
    overlay->BlocksInputBelow = true;
    // The overlay has no elements. Not processing input, it lets the press through to the lower
    // screen although BlocksInputBelow is set.
    overlay->SetProcessesInput(false);
    EXPECT_TRUE(gGame.ScreenStack.OnTouchBegin(1, 5, 0.5f, 0.5f));
    EXPECT_EQ(lower.Events.size(), 1u);
    // Ends the first touch, so that the next one starts without a press left over.
    gGame.ScreenStack.OnTouchCancel(false);
    overlay->SetProcessesInput(true);
    EXPECT_TRUE(gGame.ScreenStack.OnTouchBegin(2, 6, 0.5f, 0.5f));  // swallowed
    // The touch was reported as taken, but the count has not moved: the overlay kept it from the
    // lower screen.
    EXPECT_EQ(lower.Events.size(), 1u);
    // Key 13 goes to the first input screen, which takes it.
    EXPECT_TRUE(gGame.ScreenStack.ProcessKeyEvent(13));
    EXPECT_FALSE(gGame.ScreenStack.ProcessKeyEvent(65));

    // Scene blocking follows visibility unless kept when hidden.
    overlay->SetBlocksSceneRendering(true);
    EXPECT_TRUE(gGame.ScreenStack.IsSceneRenderingBlocked());
    overlay->SetVisible(false);
    // The request to block is still set; it just does not count while the overlay is hidden.
    EXPECT_FALSE(gGame.ScreenStack.IsSceneRenderingBlocked());
    overlay->KeepsSceneBlockedWhenHidden = true;
    EXPECT_TRUE(gGame.ScreenStack.IsSceneRenderingBlocked());
    overlay->SetVisible(true);
    overlay->PausesGameplay = true;
    EXPECT_TRUE(gGame.ScreenStack.IsGameplayPausedByScreen());
    // A released screen reads as absent.
    gGame.ScreenStack.RemoveScreen(overlay);
    EXPECT_EQ(gGame.ScreenStack.GetScreenCount(), 1);
    // The overlay was the only screen that paused the game, so removing it lets the game go on.
    EXPECT_FALSE(gGame.ScreenStack.IsGameplayPausedByScreen());
}

// ---------------------------------------------------------------------------
// Gamepad

TEST_F(UIScreenTest, StickSectorsAndFocusNavigation)
{
    // Eight sectors of 45 degrees, counted from the right with positive y at 90 degrees: (0.5,
    // 0.5) is at 45 degrees, sector 1; (-1, 0) at 180, sector 4; (0, -1) at 270, sector 6. (0.3,
    // 0.3) is only 0.42 long, too short to count, and gives -1.
    const struct
    {
        float X, Y;
        int32_t Sector;
    } cases[] = {{0.5f, 0.5f, 1}, {0.3f, 0.3f, -1}, {-1.0f, 0.0f, 4}, {0.0f, -1.0f, 6}, {1.0f, 0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(UIScreenStack::ComputeSector(Vector(c.X, c.Y, 0.0f, 0.0f)), c.Sector) << c.X << "," << c.Y;

    UIElement* nearCentre = Box(Screen, 600, 340, 40, 40);
    UIElement* right = Box(Screen, 1000, 340, 40, 40);
    UIElement* notForGamepad = Box(Screen, 900, 340, 40, 40);
    // The third box does not get this flag. It lies between the other two, at x = 900, so a move
    // to the right that reached it would show the flag being ignored.
    nearCentre->RaiseFlag(0x400);
    right->RaiseFlag(0x400);
    (void)notForGamepad;
    gGame.ScreenStack.PushScreen(Screen);
    Frame(Screen, 1280.0f, 720.0f);
    UIScreenStack& stack = gGame.ScreenStack;
    // Without focus the first push focuses the element nearest the middle.
    stack.ProcessGamepadNavigation(Vector(0.0f, -1.0f, 0.0f, 0.0f));
    // The middle of the view is (640, 360) and this box is centred on (620, 360). The stick points
    // down, but without a focus its direction does not choose the target.
    EXPECT_EQ(stack.GetFocusedElement(), nearCentre);
    EXPECT_TRUE(nearCentre->IsHighlightedFlag());
    // A held stick moves once; a new sector moves again.
    stack.ProcessGamepadNavigation(Vector(1.0f, 0.0f, 0.0f, 0.0f));
    // The stick went from sector 6 straight to sector 0 without returning to the centre, and that
    // alone allows a new move. The focus passes over the nearer box at 900.
    EXPECT_EQ(stack.GetFocusedElement(), right);
    EXPECT_FALSE(nearCentre->IsHighlightedFlag());
    stack.ProcessGamepadNavigation(Vector(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(stack.GetFocusedElement(), right);
    stack.ProcessGamepadNavigation(Vector(-1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(stack.GetFocusedElement(), nearCentre);

    // A: clicks only an element clickable with the gamepad, and is withheld
    // from the game for the rest of the frame even when blocked.
    Recorder recorder;
    nearCentre->AddEventListener(&recorder, Recorder::Hear, UIEVENT_MOUSEDOWN, 0, UIEVENTFLAG_ONALL);
    gProjectConfig.EnableController = true;
    GamepadState pad;
    pad.Connected = true;
    pad.Buttons = 0x1000;
    // The platform state takes effect only with the Update that follows.
    gGame.Input->GetGamepadDevice().SetPlatformState(0, pad);
    gGame.Input->GetGamepadDevice().Update();
    ASSERT_TRUE(gGame.Input->IsXControllerKeyPressedForTheFirstTime(0x1000));
    stack.ProcessGamepadNavigation(Vector(0.0f, 0.0f, 0.0f, 0.0f));
    // The element is focused but not clickable with the gamepad, so it hears nothing and the
    // button press stays available to the game.
    EXPECT_TRUE(recorder.Events.empty());
    EXPECT_TRUE(gGame.Input->IsXControllerKeyPressedForTheFirstTime(0x1000));
    nearCentre->ClickableWithGamepad = 1;
    UIScreen* blocker = NewScreen();
    blocker->BlocksInputBelow = true;
    // The blocking screen lies above the focused element. It stops the click, but the press is
    // taken from the game all the same.
    stack.PushScreen(blocker);
    stack.ProcessGamepadNavigation(Vector(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(recorder.Events.empty());
    EXPECT_FALSE(gGame.Input->IsXControllerKeyPressedForTheFirstTime(0x1000));
    // The gamepad device is shared by all tests, so the button is released again, and ending the
    // input frame lifts the withholding of the press.
    gGame.Input->GetGamepadDevice().SetPlatformState(0, GamepadState());
    gGame.Input->GetGamepadDevice().Update();
    gGame.Input->GetGamepadDevice().Update();
    gGame.Input->EndInputFrame();
    gProjectConfig.EnableController = false;
    // The stack is global too: the focus must not outlast the elements released in TearDown.
    stack.SetFocusedElement(nullptr);
}

TEST_F(UIScreenTest, ATappedTextInputShowsItsCursorUntilTheNextTouchOrReturn)
{
    UIUniTextInput* input = new UIUniTextInput(nullptr, 10, true, 32);
    input->SetSizeXY(640, 360);
    input->RaiseFlag(UIFLAG_FOCUSABLEWITHMOUSE);
    Screen->AddChild(input);
    UIElement* cursor = new UIElement();
    // Nothing here releases the cursor, so the live element count at the end relies on the input
    // taking it over.
    input->SetCursorElement(cursor);
    cursor->Hide();
    Recorder recorder;
    input->AddEventListener(&recorder, Recorder::Hear, UIEVENT_MOUSEDOWN, 0, UIEVENTFLAG_ONALL);
    input->AddEventListener(&recorder, Recorder::Hear, UIEVENT_MOUSEUP, 0, UIEVENTFLAG_ONALL);
    gGame.ScreenStack.PushScreen(Screen);
    Frame(Screen, 1280.0f, 720.0f);

    // In UI units these are (320, 180), inside the 640 x 360 input, and (960, 540), where the
    // screen has no element.
    const Vector onInput = Unit(-0.5f, 0.5f);
    const Vector elsewhere = Unit(0.5f, -0.5f);
    // Uses one number for both ids, so each tap needs a number of its own.
    auto tap = [&](uint32_t tapId, const Vector& p) {
        gGame.ScreenStack.OnTouchBegin(tapId, tapId, p.x, p.y);
        gGame.ScreenStack.OnTouchEnd(tapId, tapId, p.x, p.y);
    };
    // Return ends the editing; so does the next touch anywhere.
    tap(1, onInput);
    EXPECT_EQ(Screen->GetTextInputElement(), input);
    EXPECT_TRUE(cursor->IsVisibleFlag());
    // The screen reports the key as taken because it ended an edit with it; the text input and its
    // cursor are let go together.
    EXPECT_TRUE(Screen->OnKeyEvent(13));
    EXPECT_EQ(Screen->GetTextInputElement(), nullptr);
    EXPECT_FALSE(cursor->IsVisibleFlag());
    tap(2, onInput);
    EXPECT_TRUE(cursor->IsVisibleFlag());
    // The beginning of the touch is enough, with no release and no element under it.
    gGame.ScreenStack.OnTouchBegin(3, 3, elsewhere.x, elsewhere.y);
    EXPECT_FALSE(cursor->IsVisibleFlag());
    EXPECT_EQ(Screen->GetTextInputElement(), nullptr);
}
