#include "Standin/Metal_Standin.h"

#include "Tests/Support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using namespace MetalAPI;

// Supplies a device, a queue and a pass that clears an 8 by 8 colour target and has no depth
// attachment. Tests may alter Pass before they encode with it.
class MetalStandinTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Passes still running from an earlier test could add violations after the reset, so the
        // GPU has to be idle first.
        MetalStandin::WaitUntilIdle();
        MetalStandin::ResetViolationCount();
        MetalStandin::SetKeepRecordedPasses(true);
        Dev = CreateSystemDefaultDevice();
        Queue = Dev->NewCommandQueue();
        TextureDescriptor d;
        d.Format = PixelFormatBGRA8Unorm_sRGB;
        d.Width = 8;
        d.Height = 8;
        d.Usage = TextureUsageRenderTarget;
        Target = Dev->NewTexture(d);
        Pass.Color.Target = Target;
        Pass.Color.Load = LoadActionClear;
    }

    void TearDown() override
    {
        // The release comes before the wait: a test that failed an ASSERT while holding the GPU
        // would otherwise leave WaitUntilIdle waiting for ever.
        MetalStandin::ReleaseGPUThread();
        MetalStandin::WaitUntilIdle();
        MetalStandin::SetKeepRecordedPasses(false);
        // An observer may hold references to a test's locals, so it must not stay installed for
        // passes of later tests.
        MetalStandin::SetPassExecutionObserver(nullptr);
        MetalStandin::SetMissingFunction("");
        MetalStandin::SetPresentsInStep(0);
    }

    // Builds a pipeline for the given attachment formats; PixelFormatInvalid stands for no depth
    // attachment. The error text is dropped, so a failure shows only as a null result.
    std::shared_ptr<RenderPipelineState> Pipeline(PixelFormat color, PixelFormat depth = PixelFormatInvalid)
    {
        auto library = Dev->NewDefaultLibrary();
        RenderPipelineDescriptor d;
        d.VertexFunction = library->NewFunctionWithName("vertex_common_uishader");
        d.FragmentFunction = library->NewFunctionWithName("fragment_common_uishader");
        d.ColorFormat = color;
        d.DepthFormat = depth;
        std::string error;
        return Dev->NewRenderPipelineState(d, error);
    }

    // Encodes one pass with body, commits it and waits for the GPU.
    void RunPass(const std::function<void(RenderCommandEncoder&)>& body)
    {
        // Each call uses a command buffer of its own, so it yields one recorded pass. The body
        // must not end the encoder, since that is done here. Because of the wait at the end,
        // violations found while encoding or while executing are both counted on return.
        auto commands = Queue->NewCommandBuffer();
        auto encoder = commands->RenderCommandEncoderWithDescriptor(Pass);
        body(*encoder);
        encoder->EndEncoding();
        commands->Commit();
        MetalStandin::WaitUntilIdle();
    }

    std::shared_ptr<Device> Dev;
    std::shared_ptr<CommandQueue> Queue;
    std::shared_ptr<Texture> Target;
    RenderPassDescriptor Pass;
};

TEST_F(MetalStandinTest, EncoderBreachesAreLoggedAndCounted)
{
    struct Case
    {
        const char* Name;
        std::function<void(RenderCommandEncoder&, const std::shared_ptr<Buffer>&,
                           const std::shared_ptr<RenderPipelineState>&)>
            Encode;
        uint32_t Violations;
    };
    // Every case works on the same buffer of 65536 bytes and, apart from the first, breaks one
    // rule only, so that a count of 1 can be put down to that rule.
    const Case cases[] = {
        {"aligned bindings and a draw after a pipeline",
         [](RenderCommandEncoder& e, const std::shared_ptr<Buffer>& b, const std::shared_ptr<RenderPipelineState>& p)
         {
             e.SetRenderPipelineState(p);
             e.SetVertexBuffer(b, 8, 2);
             // 65280 is 255 * 256, the last aligned offset that still leaves bytes in the buffer.
             e.SetFragmentBuffer(b, 65280, 2);
             e.DrawPrimitives(PrimitiveTypeTriangle, 0, 3);
         },
         0},
        {"fragment offset not a multiple of 256",
         [](RenderCommandEncoder& e, const std::shared_ptr<Buffer>& b, const std::shared_ptr<RenderPipelineState>&)
         { e.SetFragmentBuffer(b, 20, 2); },
         1},
        {"vertex offset not a multiple of 4",
         [](RenderCommandEncoder& e, const std::shared_ptr<Buffer>& b, const std::shared_ptr<RenderPipelineState>&)
         { e.SetVertexBuffer(b, 6, 2); },
         1},
        {"binding past the end of the buffer",
         [](RenderCommandEncoder& e, const std::shared_ptr<Buffer>& b, const std::shared_ptr<RenderPipelineState>&)
         { e.SetVertexBuffer(b, 65536, 0); },
         1},
        {"draw without a pipeline",
         [](RenderCommandEncoder& e, const std::shared_ptr<Buffer>&, const std::shared_ptr<RenderPipelineState>&)
         { e.DrawPrimitives(PrimitiveTypeTriangle, 0, 3); },
         1},
        {"indices overrunning the index buffer",
         [](RenderCommandEncoder& e, const std::shared_ptr<Buffer>& b, const std::shared_ptr<RenderPipelineState>& p)
         {
             // The pipeline is set so that the indices are the only breach: six of 2 bytes from
             // offset 65534 would end at 65546, and just one of them fits.
             e.SetRenderPipelineState(p);
             e.DrawIndexedPrimitives(PrimitiveTypeTriangle, 6, IndexTypeUInt16, b, 65534);
         },
         1},
    };
    auto buffer = Dev->NewBuffer(nullptr, 65536, ResourceOptionsWriteCombined);
    auto pipeline = Pipeline(PixelFormatBGRA8Unorm_sRGB);
    ASSERT_TRUE(pipeline);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        MetalStandin::ResetViolationCount();
        // RunPass waits for the GPU inside the capture, so messages written on the GPU thread land
        // in err too. Each violation must print exactly one line with the prefix, which is why the
        // count and the text are compared with the same number.
        std::string err =
            TestSupport::Stderr([&] { RunPass([&](RenderCommandEncoder& e) { c.Encode(e, buffer, pipeline); }); });
        EXPECT_EQ(MetalStandin::GetViolationCount(), c.Violations);
        EXPECT_EQ(TestSupport::CountOccurrences(err, "Metal stand-in: "), int(c.Violations)) << err;
    }
}

TEST_F(MetalStandinTest, PipelineFormatsMustMatchThePassAttachments)
{
    // The matching pipeline runs outside the capture, as it should print nothing.
    RunPass([&](RenderCommandEncoder& e) { e.SetRenderPipelineState(Pipeline(PixelFormatBGRA8Unorm_sRGB)); });
    EXPECT_EQ(MetalStandin::GetViolationCount(), 0u);
    TestSupport::Stderr(
        [&]
        {
            RunPass([&](RenderCommandEncoder& e) { e.SetRenderPipelineState(Pipeline(PixelFormatRGBA8Unorm)); });
            RunPass([&](RenderCommandEncoder& e)
                    { e.SetRenderPipelineState(Pipeline(PixelFormatBGRA8Unorm_sRGB, PixelFormatDepth32Float)); });
        });
    // The count is not reset in between: one violation for the colour format that differs from the
    // target's, and one for a depth format in a pass without depth.
    EXPECT_EQ(MetalStandin::GetViolationCount(), 2u);
}

TEST_F(MetalStandinTest, RecordsCommandsOfEachPassInOrder)
{
    auto buffer = Dev->NewBuffer(nullptr, 1024, ResourceOptionsWriteCombined);
    auto pipeline = Pipeline(PixelFormatBGRA8Unorm_sRGB);
    // Drops whatever passes were kept so far, so that the pass run below is the only one taken
    // afterwards.
    MetalStandin::TakeRecordedPasses();
    Pass.ClearColor[1] = 0.5f;
    RunPass(
        [&](RenderCommandEncoder& e)
        {
            e.SetRenderPipelineState(pipeline);
            e.SetVertexBuffer(buffer, 12, 0);
            e.DrawPrimitives(PrimitiveTypeTriangleStrip, 2, 4);
        });
    std::vector<MetalStandin::RecordedPass> passes = MetalStandin::TakeRecordedPasses();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].ColorTarget, Target.get());
    EXPECT_EQ(passes[0].ColorFormat, PixelFormatBGRA8Unorm_sRGB);
    // 0.5 has an exact binary form, so the float can be compared for equality.
    EXPECT_EQ(passes[0].ClearColor[1], 0.5f);
    ASSERT_EQ(passes[0].Commands.size(), 3u);
    EXPECT_EQ(passes[0].Commands[0].Kind, MetalStandin::CommandSetPipelineState);
    EXPECT_EQ(passes[0].Commands[1].Kind, MetalStandin::CommandSetVertexBuffer);
    EXPECT_EQ(passes[0].Commands[1].Offset, 12u);
    EXPECT_EQ(passes[0].Commands[1].Object.get(), static_cast<void*>(buffer.get()));
    EXPECT_EQ(passes[0].Commands[2].Kind, MetalStandin::CommandDrawPrimitives);
    // For a draw command the Index field carries the primitive type, while Start and Count carry
    // the two numbers given to DrawPrimitives.
    EXPECT_EQ(passes[0].Commands[2].Index, uint32_t(PrimitiveTypeTriangleStrip));
    EXPECT_EQ(passes[0].Commands[2].Start, 2u);
    EXPECT_EQ(passes[0].Commands[2].Count, 4u);
}

TEST_F(MetalStandinTest, HeldGPUExecutesCommittedBuffersInOrderOnItsOwnThreadOnceReleased)
{
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    MetalStandin::HoldGPUThread();
    for (int i = 0; i < 3; ++i)
    {
        auto commands = Queue->NewCommandBuffer();
        // i is captured by value, since the loop has moved on by the time the handler runs. The
        // rest is shared with the GPU thread and guarded by lock.
        commands->AddCompletedHandler(
            [&, i]
            {
                std::lock_guard<std::mutex> hold(lock);
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        commands->Commit();
    }
    EXPECT_EQ(MetalStandin::GetPendingCommandBufferCount(), 3u);
    {
        // The guard ends with this block, before the GPU is released. Were it still held, the
        // handlers would block on it and WaitUntilIdle would never return.
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_TRUE(order.empty());
    }
    MetalStandin::ReleaseGPUThread();
    MetalStandin::WaitUntilIdle();
    EXPECT_EQ(MetalStandin::GetPendingCommandBufferCount(), 0u);
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(threads.size(), 3u);
    // Handlers must not run on the committing thread, and the buffers must share one GPU thread.
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[1], threads[0]);
}

TEST_F(MetalStandinTest, BuffersAreReadWhenTheGPUExecutesNotWhenRecorded)
{
    auto buffer = Dev->NewBuffer(nullptr, 256, ResourceOptionsWriteCombined);
    uint32_t seen = 0;
    // The recorded command refers to the buffer object, so reading Contents() here shows its bytes
    // at the time of execution.
    MetalStandin::SetPassExecutionObserver(
        [&](const MetalStandin::RecordedPass& pass)
        {
            for (const MetalStandin::Command& c : pass.Commands)
                if (c.Kind == MetalStandin::CommandSetFragmentBuffer)
                    memcpy(&seen, static_cast<Buffer*>(c.Object.get())->Contents(), sizeof(seen));
        });
    uint32_t value = 1;
    memcpy(buffer->Contents(), &value, sizeof(value));
    MetalStandin::HoldGPUThread();
    auto commands = Queue->NewCommandBuffer();
    auto encoder = commands->RenderCommandEncoderWithDescriptor(Pass);
    encoder->SetFragmentBuffer(buffer, 0, 2);
    encoder->EndEncoding();
    commands->Commit();
    value = 2;  // overwritten before the GPU ran: the GPU sees the new bytes
    memcpy(buffer->Contents(), &value, sizeof(value));
    MetalStandin::ReleaseGPUThread();
    MetalStandin::WaitUntilIdle();
    // A copy made while recording would give 1, and an observer that was never called would leave
    // 0.
    EXPECT_EQ(seen, 2u);
}

TEST_F(MetalStandinTest, MissingFunctionFailsThePipelineWithTheStandinsText)
{
    MetalStandin::SetMissingFunction("fragment_shaders_mesh.opaque");
    auto library = Dev->NewDefaultLibrary();
    EXPECT_TRUE(library->NewFunctionWithName("vertex_shaders_mesh.opaque"));
    EXPECT_FALSE(library->NewFunctionWithName("fragment_shaders_mesh.opaque"));
    // A name with neither the vertex_ nor the fragment_ prefix finds nothing either, even though
    // it was not declared missing.
    EXPECT_FALSE(library->NewFunctionWithName("mesh"));
    RenderPipelineDescriptor d;
    d.VertexFunction = library->NewFunctionWithName("vertex_shaders_mesh.opaque");
    std::string error;
    // The descriptor has no fragment function, which is what a caller is left with after the
    // failed lookup above.
    EXPECT_FALSE(Dev->NewRenderPipelineState(d, error));
    EXPECT_EQ(error, MetalStandin::MissingFunctionError);
}

TEST_F(MetalStandinTest, LayerHandsOutNoDrawableWhileTheyAreUnavailable)
{
    auto layer = CreateLayer(Dev, PixelFormatBGRA8Unorm_sRGB, 16, 8);
    ASSERT_TRUE(layer);
    auto drawable = layer->NextDrawable();
    ASSERT_TRUE(drawable);
    EXPECT_EQ(drawable->GetTexture()->GetWidth(), 16u);
    MetalStandin::SetDrawablesAvailable(false);
    EXPECT_FALSE(layer->NextDrawable());
    // TearDown does not restore this switch, so the test does it here; the checks before it are
    // EXPECTs and cannot return early.
    MetalStandin::SetDrawablesAvailable(true);
    // The count runs on across tests, so only its growth by one is checked.
    uint32_t presented = MetalStandin::GetPresentedDrawableCount();
    auto commands = Queue->NewCommandBuffer();
    commands->PresentDrawable(drawable);
    commands->Commit();
    MetalStandin::WaitUntilIdle();
    EXPECT_EQ(MetalStandin::GetPresentedDrawableCount(), presented + 1);
}

TEST_F(MetalStandinTest, LayerWaitsForADrawableWhileAllAreInFlight)
{
    auto layer = CreateLayer(Dev, PixelFormatBGRA8Unorm_sRGB, 16, 8);
    ASSERT_TRUE(layer);
    // Three drawables presented by command buffers the held GPU has not run:
    // every drawable is in use, and the next one comes only once the GPU
    // has executed the first present.
    MetalStandin::HoldGPUThread();
    for (int i = 0; i < 3; ++i)
    {
        auto commands = Queue->NewCommandBuffer();
        auto drawable = layer->NextDrawable();
        ASSERT_TRUE(drawable);
        commands->PresentDrawable(drawable);
        commands->Commit();
    }
    // The presenter tells when it finds every drawable in use and begins to
    // wait (or, were it not to wait, that it took one); the held GPU frees
    // none meanwhile. It notes how many presents the GPU had executed when
    // it got its drawable: one more than before, once released.
    std::mutex lock;
    std::condition_variable changed;
    bool waiting = false, taken = false;
    const uint32_t presentedBefore = MetalStandin::GetPresentedDrawableCount();
    uint32_t presentedWhenTaken = presentedBefore;
    std::shared_ptr<Drawable> next;
    MetalStandin::SetDrawableWaitObserver(
        [&]
        {
            std::lock_guard<std::mutex> guard(lock);
            waiting = true;
            changed.notify_all();
        });
    // NextDrawable is expected to block, so it is called on a second thread while this one stays
    // free to release the GPU.
    std::thread presenter(
        [&]
        {
            // The lock is taken only after the call returns. The wait observer takes the same
            // mutex while the call is waiting, so holding it across the call would deadlock.
            next = layer->NextDrawable();
            std::lock_guard<std::mutex> guard(lock);
            presentedWhenTaken = MetalStandin::GetPresentedDrawableCount();
            taken = true;
            changed.notify_all();
        });
    {
        std::unique_lock<std::mutex> guard(lock);
        // Waking on taken as well means a layer that does not wait fails the checks below and does
        // not hang the test.
        changed.wait(guard, [&] { return waiting || taken; });
        EXPECT_TRUE(waiting);
        EXPECT_FALSE(taken);
    }
    // The observer refers to locals of this test, and its work is done once the wait has been
    // seen.
    MetalStandin::SetDrawableWaitObserver(nullptr);
    MetalStandin::ReleaseGPUThread();
    presenter.join();
    EXPECT_TRUE(next);
    EXPECT_GT(presentedWhenTaken, presentedBefore);
    // Once the presents have run and a drawable is let go unpresented, all
    // three are free again.
    next.reset();
    MetalStandin::WaitUntilIdle();
    // The drawables are kept, not dropped at once; otherwise a single free one could be handed out
    // three times and the check would prove nothing.
    std::vector<std::shared_ptr<Drawable>> held;
    for (int i = 0; i < 3; ++i)
    {
        held.push_back(layer->NextDrawable());
        EXPECT_TRUE(held.back());
    }
}

TEST_F(MetalStandinTest, APresentInStepReturnsFromItsCommitOnceExecuted)
{
    auto layer = CreateLayer(Dev, PixelFormatBGRA8Unorm_sRGB, 16, 8);
    ASSERT_TRUE(layer);
    // Every second present from here on is in step. The first one's handler
    // keeps the GPU thread until the gate opens, which happens once the
    // second present's commit waits (or, should it not wait, once it has
    // returned).
    MetalStandin::SetPresentsInStep(2);
    // Atomics, because the GPU thread, the opener thread and the test thread all touch these
    // flags.
    std::atomic<bool> gate{false}, firstDone{false}, secondDone{false}, committed{false};
    auto first = Queue->NewCommandBuffer();
    first->PresentDrawable(layer->NextDrawable());
    first->AddCompletedHandler(
        [&]
        {
            while (!gate.load())
                std::this_thread::yield();
            firstDone.store(true);
        });
    first->Commit();
    // The handler cannot pass the gate yet, so this also shows that the first present's commit
    // returned without waiting for its execution.
    EXPECT_FALSE(firstDone.load());

    // A buffer without a present does not count.
    auto plain = Queue->NewCommandBuffer();
    // If this buffer counted, it would be the second and the present below the third, whose commit
    // would not wait.
    plain->Commit();

    auto second = Queue->NewCommandBuffer();
    second->PresentDrawable(layer->NextDrawable());
    second->AddCompletedHandler([&] { secondDone.store(true); });
    // The test thread will be stuck in the second commit, so another thread has to open the gate.
    // Watching committed too lets the opener finish even if that commit never waits.
    std::thread opener(
        [&]
        {
            while (MetalStandin::GetCommitsWaitingInStep() == 0 && !committed.load())
                std::this_thread::yield();
            gate.store(true);
        });
    second->Commit();
    // Checked directly after Commit, with no WaitUntilIdle: both handlers can be done here only
    // because the commit itself waited. Had it returned early, the gate would still be shut and
    // firstDone false.
    EXPECT_TRUE(firstDone.load());
    EXPECT_TRUE(secondDone.load());
    committed.store(true);
    opener.join();
}

TEST_F(MetalStandinTest, CubeAndMipmappedTexturesHaveTheirShapes)
{
    TextureDescriptor d;
    d.Format = PixelFormatRGBA8Unorm;
    d.Width = 64;
    d.Cube = true;
    auto cube = Dev->NewTexture(d);
    ASSERT_TRUE(cube);
    EXPECT_TRUE(cube->IsCube());
    // Only the width was set; a cube's faces are square, so the height follows it.
    EXPECT_EQ(cube->GetHeight(), 64u);
    EXPECT_EQ(cube->GetMipmapLevelCount(), 1u);
    d.Cube = false;
    d.Height = 16;
    d.Mipmapped = true;
    auto chain = Dev->NewTexture(d);
    // The longer side sets the chain: 64, 32, 16, 8, 4, 2, 1 makes 7 levels, with the shorter side
    // staying at 1 once it gets there.
    EXPECT_EQ(chain->GetMipmapLevelCount(), 7u);
    std::vector<uint8_t> texels(64 * 16 * 4);
    chain->ReplaceRegion(64, 16, 0, 0, texels.data(), 256);
    EXPECT_EQ(MetalStandin::GetViolationCount(), 0u);
    // Level 1 measures 32 by 8, so a region of 64 by 16, which fitted level 0 with its rows of 64
    // * 4 = 256 bytes, now overruns it and counts as one violation.
    TestSupport::Stderr([&] { chain->ReplaceRegion(64, 16, 1, 0, texels.data(), 256); });
    EXPECT_EQ(MetalStandin::GetViolationCount(), 1u);
}
}  // namespace
