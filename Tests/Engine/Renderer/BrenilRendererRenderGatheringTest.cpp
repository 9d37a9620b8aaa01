// Render gathering over a recording device: the limits of the three lists and
// the light list, their overflow reports, the lists a registration lands in,
// the front-to-back bucket order of the opaque list, the order and states of
// the forward techniques, and immediate drawing outside a gathering window.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/HDRColor.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Graphics/InstancingManager.h"
#include "Engine/Renderer/MobileFakeShadow.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"
#include "Support/ExpectedAssertions.h"

using namespace RendererTestSupport;

namespace
{
// What a context saw when it was asked to draw.
struct GatherRecord
{
    int Id;
    uint32_t Flags;
    uint32_t Technique;
    // Reference value in force when the context was drawn, copied from gStencilReference.
    uint32_t StencilReference;
    DepthStencilStateDesc DepthStencil;
    bool HasDepthStencil;
};

// Filled in drawing order by FakeContext while the renderer works through its tasks. The tests
// read it after FlushTasks(true), when the queued drawing is done.
std::vector<GatherRecord> gGathered;
std::vector<std::pair<int, Matrix>> gFakeShadows;  // context id, matrix
uint32_t gStencilReference = 0;

// Keeps the stencil reference in a global, where FakeContext can pick it up while drawing. The
// override does not pass the call on to the recording base class.
class StencilRecordingDevice : public RecordingRenderingDevice
{
public:
    using RecordingRenderingDevice::RecordingRenderingDevice;
    void SetStencilReference(uint32_t value) override { gStencilReference = value; }
};

RenderingDeviceBase* MakeStencilDevice() { return new StencilRecordingDevice(&gLog); }

// A drawable that draws nothing and only notes how it was called. Its state is public so that a
// test can set draw flags, bounds, sort values and face-camera mode before registering it.
class FakeContext : public EntityRenderingContext
{
public:
    FakeContext(int id, const Vector& position, uint32_t technique = 1) : Id(id)
    {
        RenderFlags = CONTEXTRENDERFLAG_NOGRID;
        World.LoadTranslationXYZ(position.x, position.y, position.z);
        // A unit cube round the position, so the nearest depth is z - 0.5. The sort keys expected
        // further down rely on this: an object at z = 5 counts as 4.5 away.
        LocalBounds = BoundingBox4(Vector(-0.5f, -0.5f, -0.5f, 1.0f), Vector(0.5f, 0.5f, 0.5f, 1.0f));
        // This is the forward technique, such as 0, 1 or 5, that orders transparent objects. It is
        // not the technique code that GatherRenderTasks receives, such as 2, 8 or 0x40000001.
        RenderingPass = technique;
    }
    void GatherRenderTasks(const Matrix& world, const Vector&, uint32_t flags, uint32_t technique) override
    {
        GatheredWorld = world;
        RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
        // Device and state may both be null. The record then holds a default description with
        // HasDepthStencil false, so a test must check that flag before trusting the states.
        DeviceDepthStencilState* state = device ? device->GetCurrentDepthStencilState() : nullptr;
        GatherRecord record{Id, flags, technique, gStencilReference, state ? state->Desc : DepthStencilStateDesc(),
                            state != nullptr};
        gGathered.push_back(record);
    }
    uint32_t GetDrawFlags(uint32_t) const override { return DrawFlags; }
    void DrawFakeShadow(const Matrix& world) override { gFakeShadows.emplace_back(Id, world); }
    int Id;
    uint32_t DrawFlags = 0;
    Matrix GatheredWorld;
};

class BrenilRendererRenderGatheringTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // Choosing a lighting mode raises the process-wide colour-space switch.
        SavedLightingModeSet = SceneLightingModeSet;
        // Set after the base SetUp and before Start, so that the renderer starts up with the
        // stencil-recording device.
        BrenilRenderer::SetDeviceFactory(MakeStencilDevice);
        gGathered.clear();
        Start(640, 360);
        gBrenilRenderer.CreateDeviceStates();
        gBrenilRenderer.FlushTasks(true);
        // The camera at the origin looking down +z.
        Matrix projection;
        projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 1.0f, 1000.0f);
        // With an identity view, depth is simply world z, which lets the tests write distances
        // directly as z positions.
        gBrenilRenderer.SetCamera(Matrix::ONE, projection, Matrix::ONE);
    }
    void TearDown() override
    {
        // Queued tasks may still hold context pointers, so the queue is emptied and the base
        // fixture torn down before the contexts are deleted.
        gBrenilRenderer.FlushTasks(true);
        RendererFixture::TearDown();
        for (FakeContext* c : Contexts)
            delete c;
        Contexts.clear();
        SceneLightingModeSet = SavedLightingModeSet;
    }
    // The fixture owns the new context through Contexts and deletes it in TearDown, so the
    // returned pointer stays valid for the whole test body.
    FakeContext* Make(int id, const Vector& position, uint32_t technique = 1)
    {
        Contexts.push_back(new FakeContext(id, position, technique));
        return Contexts.back();
    }
    // Ids drawn with one technique code, in drawing order. A context registered several times
    // appears once for each draw.
    std::vector<int> GatheredIds(uint32_t technique) const
    {
        std::vector<int> ids;
        for (const GatherRecord& r : gGathered)
            if (r.Technique == technique)
                ids.push_back(r.Id);
        return ids;
    }
    std::vector<FakeContext*> Contexts;
    uint8_t SavedLightingModeSet = 0;
};

struct Counts
{
    uint32_t Opaque, Transparent, Layer, Lights;
};

// Reads the list sizes through a queued task, so registrations queued earlier are counted too. It
// flushes but does not close the gathering window, so it can be called between registering and
// RenderGathered.
Counts ReadCounts()
{
    Counts counts{};
    gRenderThreadWork = [&](BrenilRenderer& r) {
        counts = Counts{r.GetOpaqueCount(), r.GetTransparentCount(), r.GetLayerCount(), r.GetVisibleLightCount()};
    };
    gBrenilRenderer.BeginCall(RunWork, 0, 0);
    gBrenilRenderer.FlushTasks(true);
    // The lambda refers to the local counts, so it must not stay installed after this function
    // returns.
    gRenderThreadWork = nullptr;
    return counts;
}
}  // namespace

// Each list gets one entry more than it holds: 8193 for 8192 opaque, 1025 for 1024 layered, 1281
// for 1280 transparent and 513 for 512 lights.
TEST_F(BrenilRendererRenderGatheringTest, ListLimitsAndOverflowReports)
{
    // One context is enough for the opaque list and one for the layer list, since repeated
    // registrations are not merged. The transparent list needs separate contexts to show which
    // entry was lost.
    FakeContext* opaque = Make(1, Vector(0, 0, 10, 1));
    FakeContext* layered = Make(2, Vector(0, 0, 10, 1));
    layered->DrawFlags = 0x4;
    FakeContext* transparent[1281];
    for (int i = 0; i < 1281; ++i)
        transparent[i] = Make(100 + i, Vector(0, 0, 10.0f + float(i), 1));
    // The layered object's draw flags 0x4 share a bit with mask 0x6, which lets its 0x200
    // registrations into the layer list.
    gBrenilRenderer.SetRenderLayerMask(0x6);
    gBrenilRenderer.BeginGathering();
    for (int i = 0; i < 8193; ++i)
        gBrenilRenderer.RegisterRenderObject(opaque, 0x40);
    for (int i = 0; i < 1025; ++i)
        gBrenilRenderer.RegisterRenderObject(layered, 0x200);
    for (int i = 0; i < 1281; ++i)
        gBrenilRenderer.RegisterRenderObject(transparent[i], 0x20);
    // Made-up, distinct, non-null addresses 16 bytes apart. They are only stored and counted here
    // and must never be dereferenced.
    for (uintptr_t i = 0; i < 513; ++i)
        gBrenilRenderer.AddVisibleLight(reinterpret_cast<RendererLight*>(0x1000 + i * 16));
    const Counts counts = ReadCounts();
    EXPECT_EQ(counts.Opaque, 8192u);
    EXPECT_EQ(counts.Layer, 1024u);
    EXPECT_EQ(counts.Transparent, 1280u);
    EXPECT_EQ(counts.Lights, 512u);

    // The 1281st transparent registration overwrote the oldest entry.
    gRenderThreadWork = [&](BrenilRenderer& r) {
        EXPECT_TRUE(r.HasTransparentOverflow());
        // The transparent list wraps round: registration number 1280, counted from zero, lands in
        // slot 1280 % 1280 = 0, while slot 1 keeps its first entry.
        EXPECT_EQ(r.GetTransparentList()[0].Context, transparent[1280]);
        EXPECT_EQ(r.GetTransparentList()[1].Context, transparent[1]);
        EXPECT_EQ(r.GetDistanceArray()[0].Index, 0u);
    };
    gBrenilRenderer.BeginCall(RunWork, 0, 0);
    gBrenilRenderer.FlushTasks(true);
    gRenderThreadWork = nullptr;

    // Fake lights must not be drawn: the non-deferred path has no light pass.
    gBrenilRenderer.SetSceneLightingMode(1);
    // The registrations were already flushed by ReadCounts, so the reports captured here come from
    // rendering the lists, not from filling them.
    testing::internal::CaptureStderr();
    gBrenilRenderer.RenderGathered(nullptr, 0);
    gBrenilRenderer.FlushTasks(true);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Too many deferred meshes visible at once. Please kick the nearest programmer's butt and ask "
                       "him to increase the buffer size or develop a better solution."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Too many outlined entities visible at once."), std::string::npos) << log;
    EXPECT_NE(log.find("Too many gathered render tasks. Certain objects will not display at all."), std::string::npos)
        << log;
    // The newest 1280 transparent objects are drawn, the first one is not.
    const std::vector<int> forward = GatheredIds(0x40000001);
    EXPECT_EQ(forward.size(), 1280u);
    // Ids start at 100, so 100 is the overwritten first object and 100 + 1280 = 1380 is the one
    // that took its place.
    EXPECT_EQ(std::count(forward.begin(), forward.end(), 100), 0);
    EXPECT_EQ(std::count(forward.begin(), forward.end(), 1380), 1);
    // In lighting mode 1 the opaque objects arrive with code 0x40000008. The 8193rd registration
    // is dropped rather than replacing an older one, as the full count of 8192 shows together with
    // the report.
    EXPECT_EQ(GatheredIds(0x40000008).size(), 8192u);
}

TEST_F(BrenilRendererRenderGatheringTest, WhereARegistrationLandsAndWhoDrawsIt)
{
    FakeContext* both = Make(1, Vector(0, 0, 5, 1));
    FakeContext* layered = Make(2, Vector(0, 0, 5, 1));
    layered->DrawFlags = 0x2;
    FakeContext* immediate = Make(3, Vector(0, 0, 5, 1));

    // Outside a window the object is drawn at once with code 16.
    gBrenilRenderer.RegisterRenderObject(immediate, 0x40);
    gBrenilRenderer.FlushTasks(true);
    ASSERT_EQ(gGathered.size(), 1u);
    EXPECT_EQ(gGathered[0].Id, 3);
    EXPECT_EQ(gGathered[0].Technique, 16u);
    // Cleared so that the size check after the gathered frame counts that frame alone.
    gGathered.clear();

    // Layer mask 0 keeps 0x200 out; 0xC0 lands once.
    gBrenilRenderer.SetSceneLightingMode(0);
    // No draw flags can share a bit with an empty mask, so the layered object is turned away
    // whatever its flags are.
    gBrenilRenderer.SetRenderLayerMask(0);
    gBrenilRenderer.BeginGathering();
    // 0xC0 combines the two opaque bits 0x80 and 0x40. The object must still take a single list
    // entry, or it would be drawn twice in each pass.
    gBrenilRenderer.RegisterRenderObject(both, 0xC0);
    gBrenilRenderer.RegisterRenderObject(layered, 0x200);
    Counts counts = ReadCounts();
    EXPECT_EQ(counts.Opaque, 1u);
    EXPECT_EQ(counts.Layer, 0u);
    gBrenilRenderer.RenderGathered(nullptr, 0);
    gBrenilRenderer.FlushTasks(true);
    // Deferred path: the G-buffer (2) and the deferred solid pass (8).
    EXPECT_EQ(GatheredIds(2), std::vector<int>{1});
    EXPECT_EQ(GatheredIds(8), std::vector<int>{1});
    // Two records in total: the object appears once per pass, and the rejected layered object is
    // not drawn at all.
    EXPECT_EQ(gGathered.size(), 2u);

    // With a layer mask the layer registration is kept.
    gBrenilRenderer.SetRenderLayerMask(0x2);
    gBrenilRenderer.BeginGathering();
    gBrenilRenderer.RegisterRenderObject(layered, 0x200);
    counts = ReadCounts();
    EXPECT_EQ(counts.Layer, 1u);
    // Closes the second window with the opaque passes skipped. TearDown flushes what is still
    // queued.
    gBrenilRenderer.RenderGathered(nullptr, 0x10000);
}

TEST_F(BrenilRendererRenderGatheringTest, OpaqueObjectsAddTheirFakeShadowsWhenTheLayoutHasThem)
{
    // The names match the bits used in frame(): 0x80 for solid, 0x40 for deferred and 0x20 for
    // glass. The first two are opaque, so glass must never be asked for a fake shadow.
    FakeContext* solid = Make(1, Vector(0, 0, 5, 1));
    FakeContext* deferred = Make(2, Vector(1, 0, 6, 1));
    FakeContext* glass = Make(3, Vector(0, 0, 7, 1), 1);
    gBrenilRenderer.SetSceneLightingMode(0);
    auto frame = [&] {
        gFakeShadows.clear();
        gBrenilRenderer.BeginGathering();
        gBrenilRenderer.RegisterRenderObject(solid, 0x80);
        gBrenilRenderer.RegisterRenderObject(deferred, 0x40);
        gBrenilRenderer.RegisterRenderObject(glass, 0x20);
        gBrenilRenderer.RenderGathered(nullptr, 0);
        gBrenilRenderer.FlushTasks(true);
    };
    // Without fake shadows in the layout (no buffers) nobody is asked.
    frame();
    EXPECT_TRUE(gFakeShadows.empty());
    // With them, every opaque object once, placed by its world matrix.
    gRenderThreadWork = [](BrenilRenderer&) { gMobileFakeShadow.Capacity = 1; };
    gBrenilRenderer.BeginCall(RunWork, 0, 0);
    frame();
    // BeginCall only queues the work, so the earlier lambda must have run before it is replaced.
    // The flush at the end of frame() sees to that. Capacity then goes back to 0 for later tests.
    gRenderThreadWork = [](BrenilRenderer&) { gMobileFakeShadow.Capacity = 0; };
    gBrenilRenderer.BeginCall(RunWork, 0, 0);
    gBrenilRenderer.FlushTasks(true);
    gRenderThreadWork = nullptr;
    ASSERT_EQ(gFakeShadows.size(), 2u);
    EXPECT_EQ(gFakeShadows[0].first, 1);
    EXPECT_EQ(gFakeShadows[1].first, 2);
    // The translation is in the fourth row of the matrix, so z = 6 shows that the object was
    // handed its own world matrix.
    EXPECT_EQ(gFakeShadows[1].second.v[3].z, 6.0f);
}

namespace
{
std::vector<std::pair<GameDelegate*, uint32_t>> gStages;
void RecordStage(GameDelegate* gameDelegate, uint32_t stage) { gStages.emplace_back(gameDelegate, stage); }
}  // namespace

TEST_F(BrenilRendererRenderGatheringTest, TheGameDelegateIsToldOfEveryStage)
{
    // The hooks are shared by the whole process, so the old set is kept and put back at the end.
    const BrenilRendererHooks saved = BrenilRenderer::GetHooks();
    BrenilRendererHooks hooks = saved;
    hooks.GatheringStage = &RecordStage;
    BrenilRenderer::SetHooks(hooks);
    GameDelegate gameDelegate;
    FakeContext* solid = Make(1, Vector(0, 0, 5, 1));
    // Draws one frame and returns the stages reported during it, checking on the way that each
    // came with this test's delegate.
    auto frame = [&](uint32_t mode, uint32_t flags) {
        gStages.clear();
        gBrenilRenderer.SetSceneLightingMode(mode);
        gBrenilRenderer.BeginGathering();
        gBrenilRenderer.RegisterRenderObject(solid, 0xC0);
        gBrenilRenderer.RenderGathered(nullptr, flags);
        gBrenilRenderer.FlushTasks(true);
        std::vector<uint32_t> stages;
        for (const auto& s : gStages)
        {
            EXPECT_EQ(s.first, &gameDelegate);
            stages.push_back(s.second);
        }
        return stages;
    };
    // Without a delegate nobody is told.
    EXPECT_TRUE(frame(0, 0).empty());
    // The hook was already installed for the empty frame above, so the missing delegate alone kept
    // it silent.
    gBrenilRenderer.SetGameDelegate(&gameDelegate);
    // Deferred: begin, G-buffer, compose, opaque done, forward, end.
    EXPECT_EQ(frame(0, 0), std::vector<uint32_t>({GATHERINGSTAGE_BEGIN, GATHERINGSTAGE_AFTER_GBUFFER,
                                                  GATHERINGSTAGE_AFTER_COMPOSE, GATHERINGSTAGE_AFTER_OPAQUE,
                                                  GATHERINGSTAGE_BEFORE_FORWARD, GATHERINGSTAGE_END}));
    // Non-deferred has no G-buffer and no compose; skipping the opaque
    // objects skips nothing else.
    EXPECT_EQ(frame(1, 0), std::vector<uint32_t>({GATHERINGSTAGE_BEGIN, GATHERINGSTAGE_AFTER_OPAQUE,
                                                  GATHERINGSTAGE_BEFORE_FORWARD, GATHERINGSTAGE_END}));
    // In deferred mode flag 0x10000 also takes away the G-buffer and compose stages, which leaves
    // the same four as in mode 1.
    EXPECT_EQ(frame(0, 0x10000), std::vector<uint32_t>({GATHERINGSTAGE_BEGIN, GATHERINGSTAGE_AFTER_OPAQUE,
                                                        GATHERINGSTAGE_BEFORE_FORWARD, GATHERINGSTAGE_END}));
    // The delegate is a local object. It is detached and the queue flushed before it goes out of
    // scope, so no task is left that could still use it.
    gBrenilRenderer.SetGameDelegate(nullptr);
    gBrenilRenderer.FlushTasks(true);
    BrenilRenderer::SetHooks(saved);
}

TEST_F(BrenilRendererRenderGatheringTest, OpaqueListIsBucketSortedFrontToBack)
{
    // Keys spread unevenly, ties, an invalid box and a sort bias.
    const float depths[] = {50.0f, 3.0f, 3.2f, 900.0f, 7.0f, 3.1f, 120.0f, 3.0f, 60.0f, 2.0f};
    std::vector<FakeContext*> contexts;
    for (int i = 0; i < 10; ++i)
        contexts.push_back(Make(i, Vector(0.0f, 0.0f, depths[i], 1.0f)));
    // A minimum above the maximum makes the box invalid. Its key is then a bare 10000, whatever
    // its depth of 7, and that is the lowest key here.
    contexts[4]->LocalBounds = BoundingBox4(Vector(1, 1, 1, 1), Vector(0, 0, 0, 1));  // invalid
    // Pulls the object at depth 120 forward: 119.5 - 100 + 10000 = 10019.5, ahead of the one at
    // depth 50.
    contexts[6]->SortOffset = -100.0f;
    std::vector<float> keys;
    for (FakeContext* c : contexts)
        keys.push_back(c->LocalBounds.IsValid() ? c->SortOffset + (c->World.v[3].z - 0.5f) + 10000.0f : 10000.0f);
    const float low = *std::min_element(keys.begin(), keys.end());
    const float high = *std::max_element(keys.begin(), keys.end());
    std::vector<int> expected(10);
    for (int i = 0; i < 10; ++i)
        expected[size_t(i)] = i;
    // Spreads the keys over 128 buckets between the lowest, 10000, and the highest, 10899.5. Depth
    // 50 has key 10049.5 and gives 49.5 * 127 / 899.5 = 6.99, cut to bucket 6; the clamp keeps
    // rounding inside 0 to 127.
    auto bucket = [&](int i) {
        const int b = int((keys[size_t(i)] - low) * 127.0f / (high - low));
        return std::min(127, std::max(0, b));
    };
    // The sort must be stable, because objects in one bucket keep their registration order.
    // Objects 1, 2, 4, 5, 7 and 9 share bucket 0, so the result is 1, 2, 4, 5, 7, 9, 6, 0, 8, 3
    // although 9 is nearer than 1.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return bucket(a) < bucket(b); });

    gBrenilRenderer.SetSceneLightingMode(0);
    gBrenilRenderer.BeginGathering();
    for (FakeContext* c : contexts)
        gBrenilRenderer.RegisterRenderObject(c, 0x40);
    gBrenilRenderer.RenderGathered(nullptr, 0);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(GatheredIds(2), expected);

    // Without front-to-back sorting the registration order stays.
    gGathered.clear();
    gBrenilRenderer.EnableFrontToBackSorting(false);
    gBrenilRenderer.BeginGathering();
    for (FakeContext* c : contexts)
        gBrenilRenderer.RegisterRenderObject(c, 0x40);
    gBrenilRenderer.RenderGathered(nullptr, 0);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(GatheredIds(2), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(BrenilRendererRenderGatheringTest, ForwardTechniquesOrderAndStates)
{
    // Technique 1: far to near; technique 5: registration order; technique 0
    // with the alpha stencil; technique 3 disabled by render task 21.
    Make(10, Vector(0, 0, 5, 1), 1);
    Make(11, Vector(0, 0, 50, 1), 1);
    Make(12, Vector(0, 0, 20, 1), 1);
    Make(20, Vector(0, 0, 5, 1), 5);
    Make(21, Vector(0, 0, 50, 1), 5);
    Make(30, Vector(0, 0, 9, 1), 0);
    Make(40, Vector(0, 0, 9, 1), 3);
    gBrenilRenderer.SetSceneLightingMode(1);
    // The size 5 is the payload in bytes, four for the technique number and one for the flag, and
    // has to match what is written. The task is queued ahead of RenderGathered, so it applies to
    // this frame.
    gBrenilRenderer.BeginTaskWriter(RENDERTASK_SET_TECHNIQUE_ENABLED, 5).Put<uint32_t>(3).PutBool(false);
    gBrenilRenderer.BeginGathering();
    for (FakeContext* c : Contexts)
        gBrenilRenderer.RegisterRenderObject(c, 0x20);
    gBrenilRenderer.RenderGathered(nullptr, 0);
    gBrenilRenderer.FlushTasks(true);

    std::vector<int> order;
    for (const GatherRecord& r : gGathered)
        order.push_back(r.Id);
    // Technique 0 comes first although it was registered late, then technique 1 by depth 50, 20,
    // 5, then technique 5 as registered. Id 40 is missing because its technique is off.
    EXPECT_EQ(order, (std::vector<int>{30, 11, 12, 10, 20, 21}));
    for (const GatherRecord& r : gGathered)
    {
        SCOPED_TRACE(r.Id);
        EXPECT_EQ(r.Technique, 0x40000001u);
        if (r.Id == 30)
        {
            // The registration flag 0x20 with 0x800000 added, which the other techniques do not
            // get.
            EXPECT_EQ(r.Flags, 0x800020u);
            // Reference 16 is 0x10, the same single bit as the write mask checked below.
            EXPECT_EQ(r.StencilReference, 16u);
            ASSERT_TRUE(r.HasDepthStencil);
            EXPECT_EQ(r.DepthStencil.StencilFunc, DEPTHFUNC_NOTEQUAL);
            EXPECT_EQ(r.DepthStencil.StencilWriteMask, 0x10);
        }
        else
        {
            EXPECT_EQ(r.Flags, 0x20u);
        }
    }
    // Transparent keys: sort scale x (distance + 10000) + sort bias.
    gRenderThreadWork = [&](BrenilRenderer& r) {
        Contexts[0]->SortDistanceMultiplier = 2.0f;
        Contexts[0]->SortOffset = 3.0f;
        // With z = 5 the near face is 4.5 away, so the key is 2 * 10004.5 + 3 = 20012. The
        // multiplier scales the 10000 as well, but not the bias.
        EXPECT_FLOAT_EQ(r.ComputeTransparentSortKey(Contexts[0]), 2.0f * (4.5f + 10000.0f) + 3.0f);
    };
    gBrenilRenderer.BeginCall(RunWork, 0, 0);
    gBrenilRenderer.FlushTasks(true);
    gRenderThreadWork = nullptr;
}

TEST_F(BrenilRendererRenderGatheringTest, FaceCameraContextsGatherTurnedTowardsTheRenderCamera)
{
    // The camera at (3, 2, -6) looking at the origin; a scaled, yawed object.
    Matrix view;
    view.LoadLookAtLH(Vector(3.0f, 2.0f, -6.0f, 1.0f), Vector(0.0f, 0.0f, 0.0f, 1.0f), Vector(0.0f, 1.0f, 0.0f, 0.0f));
    Matrix projection;
    projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 1.0f, 1000.0f);
    // Replaces the identity camera from SetUp, under which the turned matrices would be a less
    // telling check.
    gBrenilRenderer.SetCamera(view, projection, Matrix::ONE);
    FakeContext* context = Make(1, Vector(1.0f, 0.5f, 2.0f, 1.0f));
    context->World.LoadComplexTransformation(Vector(1.0f, 0.5f, 2.0f, 1.0f), Vector(0.0f, 30.0f, 0.0f, 0.0f),
                                             Vector(2.0f, 3.0f, 1.0f, 0.0f));
    Matrix cameraToWorld;
    // BuildFaceCamera takes the camera's placement in the world, which is the inverse of the view
    // matrix.
    cameraToWorld.InverseFrom(view);
    for (uint32_t mode : {uint32_t(FACECAMERA_NONE), uint32_t(FACECAMERA_SCREEN_FULL), uint32_t(FACECAMERA_FIX_Y),
                          uint32_t(FACECAMERA_CAMERA_OFFSET)})
    {
        SCOPED_TRACE(mode);
        context->FaceCameraMode = mode;
        context->FaceCameraOffset = 0.75f;
        // No gathering window is open, so the object is drawn at once and the flush is enough to
        // fill GatheredWorld.
        gBrenilRenderer.RegisterRenderObject(context, 0x40);
        gBrenilRenderer.FlushTasks(true);
        Matrix expected;
        // The expected matrix comes from the engine's own function. The comparison therefore shows
        // that the renderer passes on the right mode, camera and offset, not that the turning
        // itself is correct.
        Matrix::BuildFaceCamera(expected, context->World, mode, cameraToWorld, 0.75f);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(context->GatheredWorld.v[r][c], expected.v[r][c], 1e-4f) << r << "," << c;
        // Without a mode the matrix must arrive bit for bit unchanged, which is stricter than the
        // tolerance above.
        if (mode == FACECAMERA_NONE)
            EXPECT_EQ(std::memcmp(&context->GatheredWorld, &context->World, sizeof(Matrix)), 0);
        else
        {
            // Sum of all element differences. It guards against a face-camera mode that changes
            // nothing, where expected and gathered matrices would agree without proving anything.
            float moved = 0.0f;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    moved += std::fabs(context->GatheredWorld.v[r][c] - context->World.v[r][c]);
            EXPECT_GT(moved, 1e-2f);
        }
    }
}

TEST_F(BrenilRendererRenderGatheringTest, ForwardPassBindsTheSharedSlotOnStageEight)
{
    gBrenilRenderer.SetSceneLightingMode(1);
    for (bool transparent : {false, true})
    {
        SCOPED_TRACE(transparent);
        gLog.Clear();
        gBrenilRenderer.BeginGathering();
        if (transparent)
            gBrenilRenderer.RegisterRenderObject(Make(1, Vector(0, 0, 5, 1)), 0x20);
        gBrenilRenderer.RenderGathered(nullptr, 0);
        gBrenilRenderer.FlushTasks(true);
        // Comparing the whole list demands exactly one matching call per frame, with a transparent
        // object or without.
        EXPECT_EQ(gLog.Matching("SetTexture 8"), std::vector<std::string>{"SetTexture 8 none 4"});
    }
}

namespace
{
int gSSAOCalls = 0;
float gSSAOIntensity = 0.0f;
// Stands in for the ambient occlusion pass. It writes a marker into the device log, so its place
// among the recorded device calls can be checked.
void CountSSAO(const SceneParametersWrapper& params)
{
    ++gSSAOCalls;
    gSSAOIntensity = params.Postprocess.SSAOIntensity;
    gLog.Calls.push_back("RenderSSAO");
}
}  // namespace

TEST_F(BrenilRendererRenderGatheringTest, AmbientOcclusionFollowsTheLightBufferOnlyWhenAllowed)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"Device && !Device->IsMobileDevice()"};
    BrenilRendererHooks hooks;
    hooks.RenderSSAO = CountSSAO;
    BrenilRenderer::SetHooks(hooks);
    gSceneParameters.Init();
    SceneParametersWrapper set;
    gSceneParameters.SetParams(&set, 0, 0.0f);
    gBrenilRenderer.SetSceneLightingMode(0);
    gBrenilRenderer.FlushTasks(true);
    // Every row after the first changes a single setting of the allowed case, so each condition is
    // shown to block the pass alone. 0x90000 is the request bit 0x80000 plus the opaque skip bit
    // 0x10000.
    const struct
    {
        uint32_t Flags;
        float Intensity;
        uint32_t Paths;
        bool Mobile;
        uint32_t Mode;
        int Calls;
    } cases[] = {
        {0x80000, 0.5f, 1, false, 0, 1},     // allowed
        {0, 0.5f, 1, false, 0, 0},           // not asked for
        {0x80000, 0.0005f, 1, false, 0, 0},  // too weak
        {0x80000, 0.5f, 2, false, 0, 0},     // mobile chain only
        {0x80000, 0.5f, 1, true, 0, 0},      // mobile device
        {0x80000, 0.5f, 1, false, 1, 0},     // non-deferred path: no lighting technique
        {0x90000, 0.5f, 1, false, 0, 0},     // opaque techniques skipped
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Flags);
        SCOPED_TRACE(c.Intensity);
        // Device and active parameters are changed on the render thread, where the frame reads
        // them. GetActiveParams returns a const pointer, hence the cast.
        OnRenderThread([&](BrenilRenderer& r) {
            RecordingRenderingDevice* device = static_cast<RecordingRenderingDevice*>(r.GetDevice());
            device->SupportedPostprocessPaths = c.Paths;
            device->Mobile = c.Mobile;
            const_cast<SceneParametersWrapper*>(gSceneParameters.GetActiveParams())->Postprocess.SSAOIntensity =
                c.Intensity;
        });
        gBrenilRenderer.SetSceneLightingMode(c.Mode);
        gSSAOCalls = 0;
        gLog.Clear();
        gBrenilRenderer.BeginGathering();
        gBrenilRenderer.RenderGathered(nullptr, c.Flags);
        gBrenilRenderer.FlushTasks(true);
        EXPECT_EQ(gSSAOCalls, c.Calls);
        if (c.Calls)
        {
            EXPECT_FLOAT_EQ(gSSAOIntensity, c.Intensity);
            // After the light buffer, before the composition.
            const auto& calls = gLog.Calls;
            // A search that finds nothing yields end(). A missing light pass or marker then fails
            // the order checks, but a missing composition would still compare as later than the
            // marker, so it gets its own check.
            const auto at = std::find(calls.begin(), calls.end(), "RenderSSAO");
            const auto lit = std::find(calls.begin(), calls.end(), "EndPass 18");
            // rfind with start position 0 can match only at the beginning, so this is a prefix
            // test.
            const auto composed = std::find_if(calls.begin(), calls.end(),
                                               [](const std::string& call) { return call.rfind("BeginPass 0 ", 0) == 0; });
            EXPECT_LT(lit, at);
            EXPECT_LT(at, composed);
            EXPECT_NE(composed, calls.end());
        }
    }
    OnRenderThread([](BrenilRenderer& r) {
        RecordingRenderingDevice* device = static_cast<RecordingRenderingDevice*>(r.GetDevice());
        device->SupportedPostprocessPaths = 0;
        device->Mobile = false;
    });
    // The parameter set is a local object, so it is taken out of use before the function ends.
    gSceneParameters.SetParams(nullptr, 0, 0.0f);
    gSceneParameters.Close();
    gBrenilRenderer.FlushTasks(true);
}

// The manager is built without a device and needs no renderer fixture.
TEST(InstancingManagerTest, OverflowMessageBufferRotationAndNoDraw)
{
    InstancingManager manager(nullptr);
    const uint32_t first = manager.GetCurrentBuffer();
    manager.BeginFrame();
    manager.BeginFrame();
    manager.BeginFrame();
    EXPECT_EQ(manager.GetCurrentBuffer(), first);

    Matrix world;
    world.LoadTranslationXYZ(1.0f, 2.0f, 3.0f);
    // The second round shows that Reset clears the error state along with the count, since the
    // message must be logged again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        manager.BeginFrame();
        testing::internal::CaptureStderr();
        // Two instances more than the 4096 that fit, so that a message repeated per rejected
        // instance would be noticed.
        for (uint32_t i = 0; i < 4098; ++i)
            manager.AddInstance(i, world, Vector(1, 1, 1, 1), uint16_t(i), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string message =
            "InstancingManager::MaxInstanceCount=4096 and that seems to be to low to handle what you're throwing at it. "
            "Kick the nearest programmer if you need a solution";
        const size_t at = log.find(message);
        EXPECT_NE(at, std::string::npos) << log;
        // Searches again just past the first hit. If there was none, npos + 1 wraps to 0 and the
        // whole log is searched, which does no harm.
        EXPECT_EQ(log.find(message, at + 1), std::string::npos) << "logged once";
        EXPECT_EQ(manager.GetInstanceCount(), 4096u);
        EXPECT_EQ(manager.GetInstances()[7].Transform[3], 1.0f);  // the translation is the fourth column
        // No instance buffer on this platform: nothing is sorted or drawn.
        const uint64_t keyBefore = manager.GetInstances()[0].Key;
        manager.Render();
        EXPECT_EQ(manager.GetRenderedBatchCount(), 0u);
        EXPECT_EQ(manager.GetInstances()[0].Key, keyBefore);
        manager.Reset();
        EXPECT_EQ(manager.GetInstanceCount(), 0u);
        EXPECT_FALSE(manager.HasError());
    }
}
