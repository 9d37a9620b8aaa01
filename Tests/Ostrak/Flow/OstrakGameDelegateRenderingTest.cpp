// The game delegate's rendering hooks on the game thread (the tactical-view
// entities taken out of the visible list and put back, the clear alpha) and
// their render-thread halves run directly: the mask-pass tasks around the
// renderer's colour multiplier and the composition's camera.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityGathering.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// An entity whose tactical-view membership is chosen at construction and which records the helper
// draws it receives. The tests can thus tell which entities the delegate picked out and whether it
// drew their helpers.
class MaskedEntity : public Entity
{
public:
    explicit MaskedEntity(bool tactical)
    {
        // The mask names the passes an entity is kept out of, so the bit is set for the entity
        // that should stay in the ordinary list and left clear for the tactical ones.
        if (!tactical)
            BlockRenderingMask |= ENTITYBLOCKRENDERINGMASK_TACTICALVIEW;
    }
    void DebugDraw(uint32_t renderFlags) override
    {
        ++HelperCalls;
        LastHelperFlags = renderFlags;
    }
    int HelperCalls = 0;
    uint32_t LastHelperFlags = 0;
};

// Runs against the global delegate, camera slot and overlay, and puts the last two back
// afterwards. The delegate outlives the entities made here, so a test that calls
// OnBeforeRenderEntities has to call OnAfterRenderEntities too, or the masking list would keep
// pointers to deleted entities.
class OstrakGameDelegateRenderingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedController = gGame.CameraController;
        SavedOverlay = gOstrakFieldOfVision;
        Camera = new GameCameraController(64, 64);
        // The alpha of 0.3 is neither of the values the clear-alpha test expects (0 and 1), so
        // both results prove that the delegate wrote it.
        Camera->SetBackgroundColor(Vector(0.25f, 0.5f, 0.75f, 0.3f));
        gGame.CameraController = Camera;
    }
    void TearDown() override
    {
        // The old controller goes back in before the delete, so gGame does not point at a freed
        // camera.
        gGame.CameraController = SavedController;
        delete Camera;
        gOstrakFieldOfVision = SavedOverlay;
        for (Entity* e : Made)
            delete e;
    }
    MaskedEntity* Make(bool tactical)
    {
        MaskedEntity* e = new MaskedEntity(tactical);
        Made.push_back(e);
        return e;
    }
    // Runs one mask-pass task at once on the calling thread, with the payload wrapped as the
    // stream the task reads. The default empty payload suits code 1, which is run without data.
    static void Run(uint32_t code, const std::vector<uint8_t>& payload = {})
    {
        RenderTaskStream stream(payload.data(), static_cast<uint32_t>(payload.size()));
        gOstrakGameDelegate.ExecuteMaskPassTask(code, stream);
    }

    GameCameraController* SavedController = nullptr;
    GameCameraController* Camera = nullptr;
    OstrakFieldOfVision SavedOverlay;
    std::vector<Entity*> Made;
};
}  // namespace

TEST_F(OstrakGameDelegateRenderingTest, TacticalViewEntitiesLeaveTheListForTheirPassAndComeBack)
{
    MaskedEntity* a = Make(true);
    MaskedEntity* hidden = Make(false);
    MaskedEntity* b = Make(true);
    MaskedEntity* c = Make(true);
    DynArray<Entity*> visible;
    for (Entity* e : {static_cast<Entity*>(a), static_cast<Entity*>(hidden), static_cast<Entity*>(b),
                      static_cast<Entity*>(c)})
        visible.Add(e);

    // The expected order is that of a removal which fills the gap with the last element: [a,
    // hidden, b, c] gives a and leaves [c, hidden, b], then c and leaves [b, hidden], then b and
    // leaves [hidden].
    gOstrakGameDelegate.OnBeforeRenderEntities(visible, RENDERFLAG_EDITORHELPERS);
    ASSERT_EQ(visible.Size(), 1);
    EXPECT_EQ(visible[0], hidden);
    // Taken out first, then the former last, then the middle one; entities
    // without a rendering context move too.
    const DynArray<Entity*>& masking = gOstrakGameDelegate.GetPostprocessMaskingEntities();
    ASSERT_EQ(masking.Size(), 3);
    EXPECT_EQ(masking[0], a);
    EXPECT_EQ(masking[1], c);
    EXPECT_EQ(masking[2], b);
    EXPECT_EQ(a->HelperCalls, 1);
    EXPECT_EQ(a->LastHelperFlags, uint32_t(RENDERFLAG_EDITORHELPERS));
    EXPECT_EQ(hidden->HelperCalls, 0);

    // The entities are appended in masking order, so the list comes back complete but not in its
    // first order: a, hidden, b, c has become hidden, a, c, b.
    gOstrakGameDelegate.OnAfterRenderEntities(visible, 0);
    ASSERT_EQ(visible.Size(), 4);
    EXPECT_EQ(visible[0], hidden);
    EXPECT_EQ(visible[1], a);
    EXPECT_EQ(visible[2], c);
    EXPECT_EQ(visible[3], b);
    EXPECT_EQ(gOstrakGameDelegate.GetPostprocessMaskingEntities().Size(), 0);

    // Without the helper bit no helpers; an all-hidden list stays as it is.
    DynArray<Entity*> hiddenOnly;
    hiddenOnly.Add(hidden);
    gOstrakGameDelegate.OnBeforeRenderEntities(visible, 0);
    // Still 1 from the first pass: this pass took the entity out again but had no helper flag.
    EXPECT_EQ(a->HelperCalls, 1);
    gOstrakGameDelegate.OnAfterRenderEntities(visible, 0);
    gOstrakGameDelegate.OnBeforeRenderEntities(hiddenOnly, 0);
    EXPECT_EQ(hiddenOnly.Size(), 1);
    EXPECT_EQ(gOstrakGameDelegate.GetPostprocessMaskingEntities().Size(), 0);
    gOstrakGameDelegate.OnAfterRenderEntities(hiddenOnly, 0);
}

TEST_F(OstrakGameDelegateRenderingTest, TheSceneClearsWithAlphaZeroUnderTheOverlay)
{
    DynArray<Entity*> visible;
    gOstrakFieldOfVision.SetEnabled(true, true);
    // An empty list is enough, since the clear alpha does not depend on there being entities to
    // draw.
    gOstrakGameDelegate.OnBeforeRenderEntities(visible, 0);
    gOstrakGameDelegate.OnAfterRenderEntities(visible, 0);
    EXPECT_EQ(Camera->GetBackgroundColor(), Vector(0.25f, 0.5f, 0.75f, 0.0f));
    gOstrakFieldOfVision.SetEnabled(false, true);
    gOstrakGameDelegate.OnBeforeRenderEntities(visible, 0);
    gOstrakGameDelegate.OnAfterRenderEntities(visible, 0);
    // With the overlay off the alpha becomes 1, not the 0.3 the camera started with; the colour
    // channels stay as they were in both cases.
    EXPECT_EQ(Camera->GetBackgroundColor(), Vector(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST_F(OstrakGameDelegateRenderingTest, TheMaskPassSetsTheColourMultiplierAsideAndBack)
{
    // Announces the assertion that the unknown code 7 raises further down. It is declared first so
    // that it is in force when that task runs.
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ OstrakGameDelegateRendering.cpp"};
    const Vector saved = gBrenilRenderer.GetGlobalColorMultiplier();
    // Four values that differ from plain white, so both the reset to ones and the later restore
    // can be seen.
    gBrenilRenderer.SetGlobalColorMultiplier(Vector(0.5f, 0.25f, 2.0f, 1.0f));
    std::vector<uint8_t> color(16);
    const Vector dark(0.1f, 0.2f, 0.3f, 1.0f);
    std::memcpy(color.data(), &dark, 16);
    // Code 0 sets the multiplier aside and puts ones in its place. The dark colour in the payload
    // does not become the multiplier.
    Run(0, color);
    EXPECT_EQ(gBrenilRenderer.GetGlobalColorMultiplier(), Vector(1.0f, 1.0f, 1.0f, 1.0f));
    Run(1);
    EXPECT_EQ(gBrenilRenderer.GetGlobalColorMultiplier(), Vector(0.5f, 0.25f, 2.0f, 1.0f));
    // An unknown code is reported and changes nothing.
    testing::internal::CaptureStderr();
    Run(7, color);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("false"), std::string::npos) << err;
    EXPECT_EQ(gBrenilRenderer.GetGlobalColorMultiplier(), Vector(0.5f, 0.25f, 2.0f, 1.0f));
    // With no effect mask the render-target hooks do nothing.
    gOstrakGameDelegate.OnRenderTargetsReleased();
    gOstrakGameDelegate.OnRenderTargetsReleased();
    gBrenilRenderer.SetGlobalColorMultiplier(saved);
}

TEST_F(OstrakGameDelegateRenderingTest, TheCompositionDrawsWithTheGatheredCameraAndRestoresTheCurrentOne)
{
    // A copy, not a reference, because the SetCameraMatrices calls below change the renderer's own
    // state.
    const RenderCameraState before = gBrenilRenderer.GetCameraState();
    Matrix gathered[3], current[3];
    for (int i = 0; i < 3; ++i)
    {
        // All six matrices differ (translations by 1, 2, 3 along x against scales of 2, 3, 4), so
        // a mixed-up slot or a missed restore shows.
        gathered[i].LoadTranslationXYZ(float(i + 1), 2.0f, 3.0f);
        current[i].LoadScale3(float(i + 2), 1.0f, 0.5f);
    }
    gBrenilRenderer.SetCameraMatrices(gathered[0], gathered[1], gathered[2], false);
    // This is the moment the gathered camera is remembered, so it has to fall between the two
    // SetCameraMatrices calls.
    gOstrakGameDelegate.OnBeginRenderGathered();
    gBrenilRenderer.SetCameraMatrices(current[0], current[1], current[2], false);
    // Both the overlay's draw and its composition.
    for (void (OstrakGameDelegate::*hook)() : {&OstrakGameDelegate::OnRenderFieldOfVision,
                                               &OstrakGameDelegate::OnComposeFieldOfVision})
    {
        (gOstrakGameDelegate.*hook)();
        const RenderCameraState& after = gBrenilRenderer.GetCameraState();
        // Compared byte for byte: the hook must put back the very matrices, not recomputed ones.
        EXPECT_EQ(std::memcmp(&after.View, &current[0], sizeof(Matrix)), 0);
        EXPECT_EQ(std::memcmp(&after.Projection, &current[1], sizeof(Matrix)), 0);
        EXPECT_EQ(std::memcmp(&after.Third, &current[2], sizeof(Matrix)), 0);
    }
    // The remembered matrices survive both hooks, so the second one could still draw with them.
    EXPECT_EQ(std::memcmp(&gOstrakGameDelegate.GetGatheredCameraMatrices()[0], &gathered[0], sizeof(Matrix)), 0);
    gBrenilRenderer.SetCameraMatrices(before.View, before.Projection, before.Third, false);
}

// Under the overlay the tonemap's fourth custom pixel vector carries the
// dark colour of the mask pass (full strength); without it the scene's own
// value stays.
TEST_F(OstrakGameDelegateRenderingTest, TheTonemapGetsTheDarkColourOnlyUnderTheOverlay)
{
    std::vector<uint8_t> color(16);
    // The alpha of 0.6 differs from the 1.0 expected in the tonemap vector, which shows that the
    // strength is set to full and not copied.
    const Vector dark(0.1f, 0.2f, 0.3f, 0.6f);
    std::memcpy(color.data(), &dark, 16);
    // The colour arrives with code 0 and is still known after code 1 has ended the pass; the
    // tonemap reads it later.
    Run(0, color);
    Run(1);
    for (const bool enabled : {false, true})
    {
        // The first byte is the overlay's switch. The off case runs first, with the dark colour
        // already stored, so the colour's presence alone is shown not to be enough.
        const std::vector<uint8_t> payload = {uint8_t(enabled ? 1 : 0), 0};
        RenderTaskStream stream(payload.data(), static_cast<uint32_t>(payload.size()));
        gOstrakFieldOfVision.ExecuteRenderCommand(OstrakFieldOfVision::COMMAND_SET_POSTPROCESS, stream);
        Vector vertex[4], pixel[4];
        // Nines serve as a marker: a vector that still holds them was not written.
        for (int i = 0; i < 4; ++i)
            vertex[i] = pixel[i] = Vector(9.0f, 9.0f, 9.0f, 9.0f);
        gOstrakGameDelegate.AdjustPostprocessParams(vertex, pixel);
        EXPECT_EQ(pixel[3], enabled ? Vector(0.1f, 0.2f, 0.3f, 1.0f) : Vector(9.0f, 9.0f, 9.0f, 9.0f)) << enabled;
        EXPECT_EQ(pixel[0], Vector(9.0f, 9.0f, 9.0f, 9.0f));
        EXPECT_EQ(vertex[3], Vector(9.0f, 9.0f, 9.0f, 9.0f));
    }
    // The global delegate keeps the last dark colour, so it is set back to zeros, and code 1 again
    // closes what code 0 opened.
    Run(0, std::vector<uint8_t>(16, 0));
    Run(1);
}
