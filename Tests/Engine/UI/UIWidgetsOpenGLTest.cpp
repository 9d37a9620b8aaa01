// Widgets on Mesa through the renderer and the OpenGL ES device, read back
// as pixels: layouts place their children where the layout rules say, a
// template view draws the sample terminal inside its rectangle only, and an
// in-world UI entity draws its element where its drawing matrix puts it.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/InGameUIEntity.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITemplateView.h"
#include "Tests/Engine/UI/UIScreenOpenGLFixture.h"

namespace
{
class UIWidgetsOpenGLTest : public UIScreenOpenGLFixture
{
protected:
    void BeforeRigStop() override
    {
        if (!TemplatesStarted)
            return;
        testing::internal::CaptureStderr();
        gTemplateManager.Close();
        gBrenilRenderer.FlushTasks(true);
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
    }
    // The first row from the top at column x whose pixel is not black, from
    // `from` on; -1 when none.
    int FirstLitRow(uint32_t x, uint32_t from = 0) const
    {
        for (uint32_t y = from; y < FrameHeight; ++y)
        {
            const std::vector<int> p = At(x, y);
            if (p[0] || p[1] || p[2])
                return int(y);
        }
        return -1;
    }
    UIElement* Plain(UIElement* parent, float w, float h, float r, float g, float b)
    {
        UIElement* e = new UIElement();
        e->SetSizeXY(w, h);
        e->SetLinearColorRGBA(r, g, b, 1.0f);
        parent->AddChild(e);
        return e;
    }

    // A layout on the screen, drawn as a black box.
    UILayout* Layout(float x, float y, float w, float h)
    {
        UILayout* layout = new UILayout();
        layout->SetSizeXY(w, h);
        layout->SetPositionXYZ(x, y, 0);
        layout->SetLinearColorRGBA(0, 0, 0, 1);
        Screen->AddChild(layout);
        return layout;
    }
    // Red, green and blue children 10, 20 and 30 high, then the placement.
    void ThreeRows(UILayout* layout)
    {
        Plain(layout, 20, 10, 1, 0, 0);
        Plain(layout, 20, 20, 0, 1, 0);
        Plain(layout, 20, 30, 0, 0, 1);
        layout->RequestLayout();
    }

    bool TemplatesStarted = false;
};

const std::vector<int> kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255},
                       kCleared = {0, 0, 0, 0};
}  // namespace

TEST_F(UIWidgetsOpenGLTest, LayoutsPlaceTheirChildrenOnScreen)
{
    Start(320, 240);
    // A vertical flow of three children 10, 20 and 30 high: 5 above the
    // first and 2 below each; a second layout wraps at 40 and one centres.
    UILayout* column = Layout(20, 0, 40, 200);
    column->SetOrientation(UILAYOUT_VERTICAL);
    column->SetSpacing(0, 0, 5, 2);
    ThreeRows(column);

    UILayout* wrapped = Layout(100, 0, 100, 40);
    wrapped->SetOrientation(UILAYOUT_VERTICAL);
    wrapped->SetSpacing(0, 0, 5, 2);
    wrapped->SetWrap(true);
    ThreeRows(wrapped);

    UILayout* centred = Layout(200, 100, 100, 100);
    centred->SetAlignment(UIALIGN_CENTER, 0);
    Plain(centred, 20, 20, 1, 0, 0);
    centred->RequestLayout();
    Frame();

    // The column: red from y 5, green from 17, blue from 39 to 68.
    EXPECT_EQ(FirstLitRow(30), 5);
    EXPECT_EQ(At(30, 5), kRed);
    EXPECT_EQ(At(30, 14), kRed);
    EXPECT_EQ(At(30, 15), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(At(30, 17), kGreen);
    EXPECT_EQ(At(30, 39), kBlue);
    EXPECT_EQ(At(30, 68), kBlue);
    EXPECT_EQ(At(30, 69), (std::vector<int>{0, 0, 0, 255}));
    // Wrapped at 40: the blue child opens a second column at y 5, beside
    // the first.
    int blueColumn = -1;
    for (uint32_t x = 100; x < 200 && blueColumn < 0; ++x)
        if (At(x, 10) == kBlue)
            blueColumn = int(x);
    EXPECT_GE(blueColumn, 120);
    EXPECT_EQ(FirstLitRow(uint32_t(blueColumn)), 5);
    // Centred in a 100 x 100 box: the 20 x 20 child covers 240..259, 140..159.
    EXPECT_EQ(At(240, 140), kRed);
    EXPECT_EQ(At(259, 159), kRed);
    EXPECT_EQ(At(239, 150), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(At(250, 160), (std::vector<int>{0, 0, 0, 255}));
}

#ifdef BRENIL_SAMPLE_DATA_DIR
TEST_F(UIWidgetsOpenGLTest, ATemplateViewDrawsTheSampleTerminalInsideItsRectangle)
{
    Start(320, 240);
    FileSystem::UnmountAll();
    const std::string data = std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/";
    for (const char* folder : {"common", "templates", "scenes", "textures", "animations"})
        ASSERT_TRUE(FileSystem::MountDirectory(folder, (data + folder).c_str())) << folder;
    ASSERT_TRUE(FileSystem::MountDirectory(
        "locals", (std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/Shaders/Sources").c_str()));
    testing::internal::CaptureStderr();
    gTemplateManager.Init(true);
    TemplatesStarted = true;
    UITemplateView* view = new UITemplateView("Props/Terminal");
    gBrenilRenderer.FlushTasks(false);
    gResourceManager.Flush();
    gBrenilRenderer.FlushTasks(true);
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(view->GetTemplate(), nullptr) << log;
    EXPECT_NE(view->GetRenderMeshData(), nullptr);
    EXPECT_EQ(view->GetRenderValue(0), 0u);  // command 68 with the default preset

    // The view covers (100, 60) to (220, 180); the model, turned upright in
    // the UI's downward y and scaled to fit, sits in its middle, in front of
    // the near plane.
    view->SetSizeXY(120, 120);
    view->SetPositionXYZ(100, 60, 0);
    view->RaiseFlag(UIFLAG_ORTHOPROJECTION);
    Matrix local;
    local.LoadComplexTransformation(Vector(60, 110, 40, 1), Vector(0, 200, 180, 0), Vector(70, 70, 70, 1));
    view->SetLocalMatrix(local);
    // A grey backdrop: whatever the model draws differs from it.
    Plain(Screen, float(Width), float(Height), 0.25f, 0.25f, 0.25f);
    Screen->AddChild(view);
    Frame();

    // The model shows its own colours: the green of the terminal's screen
    // texture under the default light probes, neither black (an unlit
    // lightmap stage) nor saturated white.
    int lit = 0, litOutside = 0, green = 0, black = 0, white = 0;
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x)
        {
            const std::vector<int> p = At(x, y);
            if (p == At(2, 2))  // the backdrop
                continue;
            if (!(x >= 95 && x < 225 && y >= 55 && y < 185))
            {
                ++litOutside;
                continue;
            }
            ++lit;
            green += p[1] >= 100 && p[1] > 2 * p[0] && p[1] > p[2] + 40;
            black += std::max(p[0], std::max(p[1], p[2])) < 16;
            white += std::min(p[0], std::min(p[1], p[2])) > 240;
        }
    EXPECT_GT(lit, 500);
    EXPECT_EQ(litOutside, 0);
    EXPECT_GT(green, lit / 5);
    EXPECT_EQ(black, 0);
    EXPECT_EQ(white, 0);

    // Without a template nothing is drawn.
    const std::vector<int> backdrop = At(2, 2);
    view->SetTemplate(nullptr);
    Frame();
    EXPECT_EQ(At(160, 120), backdrop);
}

// An effect template in a view draws its quad: the sample's door alarm, a red
// glow of 0.9 units turned to the camera, scaled by 80 around the view's
// middle, at the start of its flash (full colour).
TEST_F(UIWidgetsOpenGLTest, ATemplateViewDrawsTheSampleDoorAlarmsGlow)
{
    Start(320, 240);
    FileSystem::UnmountAll();
    const std::string data = std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/";
    for (const char* folder : {"common", "templates", "textures"})
        ASSERT_TRUE(FileSystem::MountDirectory(folder, (data + folder).c_str())) << folder;
    ASSERT_TRUE(FileSystem::MountDirectory(
        "locals", (std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/Shaders/Sources").c_str()));
    testing::internal::CaptureStderr();
    gTemplateManager.Init(true);
    TemplatesStarted = true;
    UITemplateView* view = new UITemplateView("Effects/DoorAlarm");
    view->Restart();
    gBrenilRenderer.FlushTasks(false);
    gResourceManager.Flush();
    gBrenilRenderer.FlushTasks(true);
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(view->GetEffectContext(), nullptr) << log;

    view->SetSizeXY(120, 120);
    view->SetPositionXYZ(100, 60, 0);
    view->RaiseFlag(UIFLAG_ORTHOPROJECTION);
    Matrix local;
    local.LoadComplexTransformation(Vector(60, 60, 40, 1), Vector(0, 0, 0, 0), Vector(80, 80, 80, 1));
    view->SetLocalMatrix(local);
    Plain(Screen, float(Width), float(Height), 0.25f, 0.25f, 0.25f);
    Screen->AddChild(view);
    Frame();

    // Red where the glow is, all of it inside the view, around its middle.
    int red = 0, outside = 0;
    uint32_t minX = Width, maxX = 0;
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x)
        {
            const std::vector<int> p = At(x, y);
            if (!(p[0] > p[1] + 40 && p[0] > p[2] + 40))
                continue;
            if (!(x >= 95 && x < 225 && y >= 55 && y < 185))
                ++outside;
            ++red;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
        }
    EXPECT_GT(red, 300) << log;
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(float(minX + maxX) * 0.5f, 160.0f, 6.0f) << "centred in the view";
}
#endif

TEST_F(UIWidgetsOpenGLTest, AnInWorldElementDrawsWhereItsMatrixPutsIt)
{
    Start(200, 200);
    // Seen from above: the element of 100 x 50 pixels maps onto the
    // entity's x-z plane, x from -1 to 1, z from 1 down to 0, at y = 1, and
    // reads the right way round (its left edge at x = -1 on the left).
    UIElement* label = new UIElement();
    label->SetSizeXY(100, 50);
    label->SetLinearColorRGBA(1, 0, 0, 1);
    Plain(label, 10, 10, 0, 1, 0);  // the top-left corner
    InGameUIEntity* entity = new InGameUIEntity();
    entity->SetUIElement(label, 100, 50);
    InGameUIRenderingContext* context = static_cast<InGameUIRenderingContext*>(entity->GetRenderingContext());
    ASSERT_NE(context, nullptr);

    Matrix view, projection;
    view.LoadLookAtLH(Vector(0, 5, 0.5f, 1), Vector(0, 1, 0.5f, 1), Vector(0, 0, 1, 0));
    projection.LoadOrthoOffCenterLH(-2, 2, -2, 2, 0.5f, 10.0f);
    gBrenilRenderer.SetCamera(view, projection, Matrix::ONE);
    EAGLViewStandin::SetFrameCaptureEnabled(true);
    // Registered outside a gathering window, the context draws at once; the
    // pass clears to transparent black.
    static const float kClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gBrenilRenderer.BeginScene(nullptr, false);
    glframe::SendBeginPass(25, kClear);
    gBrenilRenderer.RegisterRenderObject(context, entity->GetEnforcedRenderingFlags());
    glframe::SendEndPass(25);
    gBrenilRenderer.EndScene();
    gBrenilRenderer.Present(0);
    gBrenilRenderer.FlushTasks(true);
    ASSERT_TRUE(EAGLViewStandin::CopyLastFrame(Pixels, FrameWidth, FrameHeight));
    int red = 0;
    for (size_t i = 0; i < Pixels.size(); i += 4)
        red += Pixels[i] == 255 ? 1 : 0;
    EXPECT_EQ(red, 100 * 50 - 10 * 10);  // 0.02 world units a pixel, 50 screen pixels a world unit

    // World x spans the columns, world z the rows (z up on the screen).
    Matrix viewProjection;
    viewProjection.Mul(projection, view);
    auto project = [&](float x, float z, int& px, int& py) {
        const Vector clip = viewProjection.RowTimes(Vector(x, 1.0f, z, 1.0f));
        px = int((clip.x / clip.w + 1.0f) * 0.5f * 200.0f);
        py = int((1.0f - clip.y / clip.w) * 0.5f * 200.0f);
    };
    int cx, cy, ox, oy;
    project(0.0f, 0.5f, cx, cy);
    project(0.0f, -0.5f, ox, oy);
    EXPECT_EQ(At(uint32_t(cx), uint32_t(cy)), kRed);
    EXPECT_EQ(At(uint32_t(ox), uint32_t(oy)), kCleared);
    project(-0.95f, 0.95f, cx, cy);
    EXPECT_EQ(At(uint32_t(cx), uint32_t(cy)), kGreen);
    project(0.95f, 0.95f, cx, cy);
    EXPECT_EQ(At(uint32_t(cx), uint32_t(cy)), kRed);
    project(1.05f, 0.5f, ox, oy);
    EXPECT_EQ(At(uint32_t(ox), uint32_t(oy)), kCleared);

    delete entity;
    gBrenilRenderer.FlushTasks(true);
}
