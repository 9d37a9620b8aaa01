// The UI pass on Mesa through the renderer and the OpenGL ES device: element
// rectangles, colour modes and border fades read back as pixels; the quad
// batches' draw counts; the scissor rectangle and stencil clip stacks read
// back from the GL state; the candidate hand-over across the render thread.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/ScissorRectStack.h"
#include "Engine/Renderer/UIRenderGathering.h"
#include "Engine/UI/UIScreen.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Tests/Engine/UI/UIScreenOpenGLFixture.h"

using gltest::OnRenderThread;

namespace
{
class UIRenderingOpenGLTest : public UIScreenOpenGLFixture
{
protected:
    UIElement* Plain(UIElement* parent, float x, float y, float w, float h, float r, float g, float b, float a)
    {
        UIElement* e = new UIElement();
        e->SetSizeXY(w, h);
        e->SetPositionXYZ(x, y, 0.0f);
        e->SetLinearColorRGBA(r, g, b, a);
        parent->AddChild(e);
        return e;
    }
    // Runs the job on the render thread inside the UI pass, whose viewport
    // the clip rectangles are scaled to. A render-thread job waits for every
    // task written before it: they are handed over first.
    template <typename Job>
    void InUIPass(Job job)
    {
        static const float kClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        gBrenilRenderer.BeginScene(nullptr, false);
        glframe::SendBeginPass(25, kClear);
        gBrenilRenderer.FlushTasks(true);
        OnRenderThread(job);
        glframe::SendEndPass(25);
        gBrenilRenderer.EndScene();
        gBrenilRenderer.FlushTasks(true);
    }
};

// GL's scissor box: x, y from the bottom, width, height.
std::vector<int> ScissorBox()
{
    GLint b[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, b);
    return {b[0], b[1], b[2], b[3]};
}

// The pass clears to transparent black.
const std::vector<int> kRed = {255, 0, 0, 255}, kBlack = {0, 0, 0, 0}, kOpaqueBlack = {0, 0, 0, 255};
}  // namespace

TEST_F(UIRenderingOpenGLTest, APlainElementFillsItsRectangle)
{
    Start(640, 480);
    Plain(Screen, 10.0f, 20.0f, 100.0f, 50.0f, 1, 0, 0, 1);
    Frame();
    // Inside, one pixel in from each edge; outside, one pixel out.
    EXPECT_EQ(At(11, 21), kRed);
    EXPECT_EQ(At(108, 68), kRed);
    EXPECT_EQ(At(60, 45), kRed);
    EXPECT_EQ(At(8, 45), kBlack);
    EXPECT_EQ(At(111, 45), kBlack);
    EXPECT_EQ(At(60, 18), kBlack);
    EXPECT_EQ(At(60, 71), kBlack);
    EXPECT_EQ(At(5, 5), kBlack);  // the screen itself draws nothing
}

TEST_F(UIRenderingOpenGLTest, ColourModesAndBorderFades)
{
    Start(640, 480);
    UIElement* green = Plain(Screen, 0.0f, 0.0f, 200.0f, 200.0f, 0, 1, 0, 1);
    UIElement* child = Plain(green, 50.0f, 50.0f, 50.0f, 50.0f, 1, 0, 0, 1);
    child->SetColorMode(UICOLOR_MULTIPLYBYPARENTCOLOR);
    // A black parent with a red child 5 units from its left edge, fading
    // over 10 units: half its alpha.
    UIElement* black = Plain(Screen, 300.0f, 0.0f, 200.0f, 200.0f, 0, 0, 0, 1);
    UIElement* faded = Plain(black, 5.0f, 50.0f, 50.0f, 50.0f, 1, 0, 0, 1);
    faded->SetColorMode(UICOLOR_STATIC);
    faded->SetExtraParamVector(Vector(10.0f, 0.0f, 0.0f, 0.0f));
    faded->RaiseFlag(UIFLAG_FADEATPARENTBORDERLEFTRIGHT);
    Frame();
    EXPECT_EQ(At(75, 75), kOpaqueBlack);  // red times green
    EXPECT_EQ(At(20, 20), (std::vector<int>{0, 255, 0, 255}));
    const std::vector<int> half = At(330, 75);
    EXPECT_NEAR(half[0], 128, 1);
    EXPECT_EQ(half[1], 0);
}

TEST_F(UIRenderingOpenGLTest, BatchesFlushAtSixtyFourQuadsAndOnStateChanges)
{
    Start(320, 200);
    OnRenderThread([] {
        RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
        UIRenderGathering& batch = gUIRenderGatheringChannels[1];
        batch.Reset();
        const Vector white(1, 1, 1, 1), unit(1, 1, 1, 1);
        batch.SetState(BLEND_ALPHA, UIPIPELINESTATE_NOTEXSHADER, nullptr, 0, nullptr, 0);
        uint32_t draws = device->FrameDrawCallCount;
        for (int i = 0; i < 63; ++i)
            batch.AddQuad(Matrix::ONE, white, false, unit, Vector::ZERO4);
        EXPECT_EQ(device->FrameDrawCallCount, draws);
        EXPECT_EQ(batch.GetQuadCount(), 63u);
        batch.AddQuad(Matrix::ONE, white, false, unit, Vector::ZERO4);  // the 64th flushes
        EXPECT_EQ(device->FrameDrawCallCount, draws + 1);
        EXPECT_EQ(batch.GetQuadCount(), 0u);

        draws = device->FrameDrawCallCount;
        batch.AddQuad(Matrix::ONE, white, false, unit, Vector::ZERO4);
        batch.SetState(BLEND_ALPHA, UIPIPELINESTATE_NOTEXSHADER, nullptr, 0, nullptr, 0);  // equal: holds
        EXPECT_EQ(batch.GetQuadCount(), 1u);
        batch.SetState(BLEND_ALPHA, UIPIPELINESTATE_NOTEXSHADER, nullptr, 1, nullptr, 0);  // sampler flags: flushes
        EXPECT_EQ(batch.GetQuadCount(), 0u);
        EXPECT_EQ(device->FrameDrawCallCount, draws + 1);

        draws = device->FrameDrawCallCount;
        for (int i = 0; i < 63; ++i)
            batch.AddQuad(Matrix::ONE, white, false, unit, Vector::ZERO4);
        UIVertex eight[8];
        UIRenderGathering::BuildQuad(eight, Matrix::ONE, white, false, unit, Vector::ZERO4);
        UIRenderGathering::BuildQuad(eight + 4, Matrix::ONE, white, true, unit, Vector::ZERO4);
        batch.AddVertices(Matrix::ONE, eight, 8);
        EXPECT_EQ(device->FrameDrawCallCount, draws + 1);
        EXPECT_EQ(batch.GetQuadCount(), 2u);
        // The reversed quad starts at the corner (0, 1).
        EXPECT_EQ(batch.GetVertices()[4].Position[1], 1.0f);
        EXPECT_EQ(batch.GetVertices()[4].UV[1], 1.0f);
        batch.Reset();
    });
}

TEST_F(UIRenderingOpenGLTest, ScissorRectanglesIntersectAndPopBack)
{
    Start(320, 200);
    gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);
    InUIPass([] {
        Matrix m;
        m.LoadTranslationXYZ(-0.5f, -0.5f, 0.0f);
        gScissorRectStack.PushClipRect(m, Vector(1.0f, 1.0f, 0.0f, 0.0f));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(ScissorBox(), (std::vector<int>{80, 50, 160, 100}));
        Matrix away;
        away.LoadTranslationXYZ(0.6f, 0.6f, 0.0f);
        gScissorRectStack.PushClipRect(away, Vector(0.2f, 0.2f, 0.0f, 0.0f));
        ScissorRect top;
        ASSERT_TRUE(gScissorRectStack.CopyRect(top));
        EXPECT_EQ(top.Right - top.Left, 0.0f);  // disjoint: an empty rectangle
        gScissorRectStack.PopClipRect();
        EXPECT_EQ(ScissorBox(), (std::vector<int>{80, 50, 160, 100}));
        gScissorRectStack.PopClipRect();
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_FALSE(gScissorRectStack.CopyRect(top));
    });
}

// A clip rectangle in UI units becomes the pixels its element's own quad
// covers, those whose centres lie inside it: the game's 1280 x 720 UI on a
// 640 x 360 view, under the UI screen's camera. An edge on a pixel boundary
// stays on it whichever side the projection's rounding puts it, and an edge
// inside a pixel goes to the nearer boundary.
TEST_F(UIRenderingOpenGLTest, ClipRectanglesCoverThePixelsOfTheirElements)
{
    Start(640, 360);
    gProjectConfig.UIScreenWidth = 1280.0f;
    gProjectConfig.UIScreenHeight = 720.0f;
    UIScreen::Projection projection;
    Screen->ComputeProjection(640.0f, 360.0f, projection);
    gBrenilRenderer.SetCamera(projection.View, projection.Perspective, Matrix::ONE);
    InUIPass([] {
        struct Row
        {
            float X, Y, W, H;
            std::vector<int> Box;
        };
        const Row rows[] = {
            {24.0f, 150.0f, 240.0f, 500.0f, {12, 35, 120, 250}},     // the stock panel's list
            {1016.0f, 150.0f, 240.0f, 500.0f, {508, 35, 120, 250}},  // the searched list
            {0.0f, 0.0f, 1280.0f, 720.0f, {0, 0, 640, 360}},         // the whole screen
            {24.5f, 150.5f, 240.0f, 500.0f, {12, 35, 120, 250}},     // a quarter pixel in
            {25.5f, 151.5f, 240.0f, 500.0f, {13, 34, 120, 250}},     // three quarters in
            {-40.0f, -20.0f, 100.0f, 60.0f, {0, 340, 30, 20}},       // past the top left corner
        };
        for (const Row& row : rows)
        {
            Matrix m;
            m.LoadTranslationXYZ(row.X, row.Y, 0.0f);
            gScissorRectStack.PushClipRect(m, Vector(row.W, row.H, 0.0f, 0.0f));
            EXPECT_EQ(ScissorBox(), row.Box)
                << "element at " << row.X << ", " << row.Y << " sized " << row.W << " x " << row.H;
            gScissorRectStack.PopClipRect();
        }
    });
}

// An element that clips its children is drawn under its own clip (its quad is
// flushed after its children): it keeps every pixel it covers unclipped, and
// a child wider than it stops at the same columns.
TEST_F(UIRenderingOpenGLTest, AClippingPanelKeepsItsEdgeColumns)
{
    Start(640, 360);
    gProjectConfig.UIScreenWidth = 1280.0f;
    gProjectConfig.UIScreenHeight = 720.0f;
    UIElement* panel = Plain(Screen, 24.0f, 150.0f, 240.0f, 500.0f, 1, 0, 0, 1);
    panel->RaiseFlag(UIFLAG_CLIPCHILDREN);
    Plain(panel, -40.0f, 100.0f, 320.0f, 40.0f, 0, 1, 0, 1);
    Frame();
    const std::vector<int> green = {0, 255, 0, 255};
    EXPECT_EQ(At(12, 100), kRed);
    EXPECT_EQ(At(131, 100), kRed);
    EXPECT_EQ(At(11, 100), kBlack);
    EXPECT_EQ(At(132, 100), kBlack);
    EXPECT_EQ(At(72, 75), kRed);
    EXPECT_EQ(At(72, 324), kRed);
    EXPECT_EQ(At(72, 74), kBlack);
    EXPECT_EQ(At(72, 325), kBlack);
    EXPECT_EQ(At(12, 135), green);
    EXPECT_EQ(At(131, 135), green);
    EXPECT_EQ(At(11, 135), kBlack);
    EXPECT_EQ(At(132, 135), kBlack);
}

TEST_F(UIRenderingOpenGLTest, NestedStencilClipsDrawOnlyTheirIntersection)
{
    Start(320, 200);
    // Two overlapping clips in clip space: x -1..0.5 and x -0.5..1 (full
    // height); a full-view quad drawn inside both covers x -0.5..0.5.
    gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);
    static const float kClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    EAGLViewStandin::SetFrameCaptureEnabled(true);
    gBrenilRenderer.BeginScene(nullptr, false);
    glframe::SendBeginPass(25, kClear);
    gBrenilRenderer.FlushTasks(true);
    OnRenderThread([] {
        gBrenilRenderer.GetDevice()->SetNoStencilDepthStencilState(0, 0);
        Matrix a, b;
        a.LoadTranslationXYZ(-1.0f, -1.0f, 0.0f);
        b.LoadTranslationXYZ(-0.5f, -1.0f, 0.0f);
        gScissorRectStack.Push(a, Vector(1.5f, 2.0f, 1.0f, 0.0f));
        gScissorRectStack.Push(b, Vector(1.5f, 2.0f, 1.0f, 0.0f));
        UIRenderGathering& batch = gUIRenderGatheringChannels[0];
        batch.SetState(BLEND_NONE, UIPIPELINESTATE_NOTEXSHADER, nullptr, 0, nullptr, 0);
        Matrix whole;
        whole.LoadTranslationXYZ(-1.0f, -1.0f, 0.0f);
        Matrix scale;
        scale.LoadScale3(2.0f, 2.0f, 1.0f);
        whole.Mul(whole, scale);
        // Both windings, so culling plays no part.
        batch.AddQuad(whole, Vector(1, 0, 0, 1), false, Vector(1, 1, 1, 1), Vector::ZERO4);
        batch.AddQuad(whole, Vector(1, 0, 0, 1), true, Vector(1, 1, 1, 1), Vector::ZERO4);
        batch.Flush();
        gScissorRectStack.Pop();
        gScissorRectStack.Pop();
        EXPECT_EQ(gScissorRectStack.GetStencilDepth(), 0);
    });
    glframe::SendEndPass(25);
    gBrenilRenderer.EndScene();
    gBrenilRenderer.Present(0);
    gBrenilRenderer.FlushTasks(true);
    ASSERT_TRUE(EAGLViewStandin::CopyLastFrame(Pixels, FrameWidth, FrameHeight));
    EXPECT_EQ(At(160, 100), kRed);
    EXPECT_EQ(At(20, 100), kBlack);   // only in the first clip
    EXPECT_EQ(At(300, 100), kBlack);  // only in the second
}

TEST_F(UIRenderingOpenGLTest, AFirstDrawnScreenIsHittableFromTheNextFrame)
{
    Start(640, 480);
    UIElement* e = Plain(Screen, 0.0f, 0.0f, 320.0f, 240.0f, 1, 0, 0, 1);
    e->RaiseFlag(UIFLAG_FOCUSABLEWITHMOUSE);
    const Vector point(0.25f, 0.25f, 0.0f, 1.0f);
    Screen->RenderWithTimes(640.0f, 480.0f, Time(0), Time(0), point);
    Screen->SyncSelectionCandidates(point);  // the pass has not run yet
    EXPECT_EQ(Screen->GetSelectionCandidateCount(), 0u);
    EXPECT_EQ(Screen->GetPointedElementId(), 0);
    gBrenilRenderer.FlushTasks(true);
    Screen->RenderWithTimes(640.0f, 480.0f, Time(0), Time(0), point);
    Screen->SyncSelectionCandidates(point);
    EXPECT_EQ(Screen->GetSelectionCandidateCount(), 1u);
    EXPECT_EQ(Screen->GetPointedElementId(), e->GetId());
    gBrenilRenderer.FlushTasks(true);
}
