/*
 * Drives MetalRendererState through the MetalStandin API and checks name and format conversion,
 * sampler choice, and how slots take, fill and give up entries of the shared buffer pool. Most
 * pool tests open a pass, request blocks from a slot, finish the pass and then look at the state's
 * own counters and indices. Tests that need a busy GPU hold its thread and replace the state's
 * Sleep callback, which releases the thread after a set number of waits, so no test depends on
 * real time. The violation count and recorded passes live outside the fixture, so they are reset
 * or drained around tests.
 */
#include "Engine/Graphics/MetalRendererState.h"

#include "Engine/Graphics/MetalResources.h"
#include "Standin/Metal_Standin.h"
#include "Tests/Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using TestSupport::CountOccurrences;
using TestSupport::Stderr;

const char* const kOutOfBuffers = "Out of metal buffers! Serious performance hit will occur!!! Contact the nearest "
                                  "programmer immediatelly.";

class MetalRendererStateTest : public testing::Test
{
protected:
    // Idles before resetting the count, so that work left over from an earlier test cannot add
    // violations to this one.
    void SetUp() override
    {
        MetalStandin::WaitUntilIdle();
        MetalStandin::ResetViolationCount();
        Device = MetalAPI::CreateSystemDefaultDevice();
        State = std::make_unique<MetalRendererState>(Device, Device->NewCommandQueue());
        MetalAPI::TextureDescriptor d;
        d.Format = MetalAPI::PixelFormatBGRA8Unorm_sRGB;
        d.Width = d.Height = 4;
        Pass.Color.Target = Device->NewTexture(d);
        // Clear is chosen so that the split test can tell the first part of a pass from its
        // continuation, which must load instead.
        Pass.Color.Load = MetalAPI::LoadActionClear;
    }

    // The GPU thread is released first because a failed assertion may have ended a test while it
    // was held. The state is destroyed before the count is read, so violations during its
    // destruction are caught too.
    void TearDown() override
    {
        MetalStandin::ReleaseGPUThread();
        State.reset();
        MetalStandin::WaitUntilIdle();
        MetalStandin::SetKeepRecordedPasses(false);
        EXPECT_EQ(MetalStandin::GetViolationCount(), 0u);
    }

    // Fills every byte of the slot's current entry and commits it in a pass of its own.
    void CommitFullEntry(uint32_t slot)
    {
        // A request for the full entry size fits only in an unused entry. The first call fills the
        // slot's starting entry, and each later call finds it full and moves the slot to another
        // one.
        State->BeginEncoding(Pass);
        State->GetDynamicBuffer(slot, METAL_BUFFER_SIZE, 2, false);
        State->FinishEncoding();
    }

    std::shared_ptr<MetalAPI::Device> Device;
    std::unique_ptr<MetalRendererState> State;
    MetalAPI::RenderPassDescriptor Pass;
};

TEST(MetalRendererStateNames, ShaderResourceNamesBecomeLibraryFunctionNames)
{
    struct Case
    {
        const char* Resource;
        bool Vertex;
        const char* Function;
    };
    // The cases show the rules: a stage prefix, lower case, the last extension cut off and slashes
    // turned into underscores. Only the first two slashes are turned, so A/B/C.D gives a_b/c, and
    // only the last dot counts, so mesh.opaque keeps its own.
    const Case cases[] = {
        {"Common/UIShader.vsh", true, "vertex_common_uishader"},
        {"Shaders/Mesh.Opaque.psh", false, "fragment_shaders_mesh.opaque"},
        {"UI/02000000000000000000000000000000.psh", false, "fragment_ui_02000000000000000000000000000000"},
        {"A/B/C.D", true, "vertex_a_b/c"},
        {"NoExtension", false, "fragment_noextension"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetalRendererState::GetFunctionName(c.Resource, c.Vertex), c.Function) << c.Resource;
    // A name that does not fit the name buffer finds nothing rather than a cut name.
    // "vertex_" and 4088 characters fill the 4096 bytes with their terminator.
    EXPECT_TRUE(MetalRendererState::GetFunctionName(std::string(4089, 'a').c_str(), true).empty());
    EXPECT_EQ(MetalRendererState::GetFunctionName(std::string(4088, 'a').c_str(), true).size(), 4095u);
}

TEST(MetalRendererStateFormats, EngineFormatsMapToMetalPixelFormats)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ MetalRendererState.cpp"};
    struct Case
    {
        uint32_t Format;
        MetalAPI::PixelFormat Linear, SRGB;
    };
    // Where both columns are equal, the format has no sRGB counterpart in the mapping and the sRGB
    // request returns the linear one.
    const Case cases[] = {
        {21, MetalAPI::PixelFormatBGRA8Unorm, MetalAPI::PixelFormatBGRA8Unorm_sRGB},
        {23, MetalAPI::PixelFormatB5G6R5Unorm, MetalAPI::PixelFormatB5G6R5Unorm},
        {26, MetalAPI::PixelFormatABGR4Unorm, MetalAPI::PixelFormatABGR4Unorm},
        {28, MetalAPI::PixelFormatA8Unorm, MetalAPI::PixelFormatA8Unorm},
        {35, MetalAPI::PixelFormatRGB10A2Unorm, MetalAPI::PixelFormatRGB10A2Unorm},
        {50, MetalAPI::PixelFormatR8Unorm, MetalAPI::PixelFormatR8Unorm_sRGB},
        {51, MetalAPI::PixelFormatRG8Unorm, MetalAPI::PixelFormatRG8Unorm_sRGB},
        {512, MetalAPI::PixelFormatPVRTC_RGB_2BPP, MetalAPI::PixelFormatPVRTC_RGB_2BPP_sRGB},
        {513, MetalAPI::PixelFormatPVRTC_RGBA_4BPP, MetalAPI::PixelFormatPVRTC_RGBA_4BPP_sRGB},
        {514, MetalAPI::PixelFormatPVRTC_RGB_4BPP, MetalAPI::PixelFormatPVRTC_RGB_4BPP_sRGB},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MetalRendererState::ConvertPixelFormat(c.Format, false), c.Linear) << c.Format;
        EXPECT_EQ(MetalRendererState::ConvertPixelFormat(c.Format, true), c.SRGB) << c.Format;
    }
    // Starts as a valid format, so the Invalid seen below must come from the call.
    MetalAPI::PixelFormat format = MetalAPI::PixelFormatRGBA8Unorm;
    std::string err = Stderr([&] { format = MetalRendererState::ConvertPixelFormat(99, false); });
    EXPECT_EQ(format, MetalAPI::PixelFormatInvalid);
    EXPECT_NE(err.find("Assertion failed! (false)"), std::string::npos) << err;
}

TEST_F(MetalRendererStateTest, SamplerStatesFollowAddressAndFilterBits)
{
    // Covers all values of the low four bits. Bit 0 clamps U, bit 1 clamps V, and bits 2 and 3
    // together pick the filters. For i = 9 that means U clamps, V repeats, and filter index 2
    // gives linear min, mag and mip filtering.
    for (uint32_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        const MetalAPI::SamplerDescriptor& d = State->GetSamplerStateForFlags(i | 0x30)->GetDescriptor();
        EXPECT_EQ(d.AddressU, (i & 1) ? MetalAPI::SamplerAddressModeClampToEdge : MetalAPI::SamplerAddressModeRepeat);
        EXPECT_EQ(d.AddressV, (i & 2) ? MetalAPI::SamplerAddressModeClampToEdge : MetalAPI::SamplerAddressModeRepeat);
        // Index 3 returns to nearest filtering and differs from index 0 only in being not
        // mipmapped.
        const MetalAPI::SamplerMinMagFilter minMag[4] = {
            MetalAPI::SamplerMinMagFilterNearest, MetalAPI::SamplerMinMagFilterLinear,
            MetalAPI::SamplerMinMagFilterLinear, MetalAPI::SamplerMinMagFilterNearest};
        const MetalAPI::SamplerMipFilter mip[4] = {MetalAPI::SamplerMipFilterNearest, MetalAPI::SamplerMipFilterNearest,
                                                   MetalAPI::SamplerMipFilterLinear,
                                                   MetalAPI::SamplerMipFilterNotMipmapped};
        EXPECT_EQ(d.MinFilter, minMag[i >> 2]);
        EXPECT_EQ(d.MagFilter, minMag[i >> 2]);
        EXPECT_EQ(d.MipFilter, mip[i >> 2]);
    }
}

TEST_F(MetalRendererStateTest, InitGivesEachSlotItsOwnEntry)
{
    // Slot n starts on pool entry n with a schedule count of 1, which marks the entry as taken.
    // Later tests rely on this when they expect slot 5 to be on entry 5.
    for (uint32_t slot = 0; slot < METAL_DYNAMIC_BUFFER_COUNT; ++slot)
    {
        EXPECT_EQ(State->DynamicBuffers[slot].BufferIndex, int32_t(slot));
        EXPECT_EQ(State->BufferPool[slot].ScheduleCounter.load(), 1u);
        EXPECT_EQ(State->DynamicBuffers[slot].DataUsed, 0u);
    }
    // An entry beyond those of the slots starts with a count of 0, free for any slot to take.
    EXPECT_EQ(State->BufferPool[8].ScheduleCounter.load(), 0u);
}

TEST_F(MetalRendererStateTest, BlocksAreAlignedByStage)
{
    State->BeginEncoding(Pass);
    uint8_t* base = State->DynamicBuffers[5].BufferPtr;
    // The last argument chooses the stage. After a 20-byte fragment block the next one starts at
    // 256, while after a 6-byte vertex block the next one starts at 8.
    EXPECT_EQ(State->GetDynamicBuffer(5, 20, 2, false), base);
    EXPECT_EQ(State->GetDynamicBuffer(5, 20, 2, false), base + 256);
    uint8_t* vertexBase = State->DynamicBuffers[2].BufferPtr;
    EXPECT_EQ(State->GetDynamicBuffer(2, 6, 2, true), vertexBase);
    EXPECT_EQ(State->GetDynamicBuffer(2, 6, 2, true), vertexBase + 8);
    // The mask has one bit per pool entry used by the open command buffer. No slot has changed its
    // entry yet, so the bits equal the slot numbers 5 and 2.
    EXPECT_EQ(State->ActiveCommandBufferPoolMask, (uint64_t(1) << 5) | (uint64_t(1) << 2));
    State->FinishEncoding();
    EXPECT_EQ(State->ActiveCommandBufferPoolMask, 0u);
    // Init left the count at 1, and committing the command buffer that used the entry adds one.
    EXPECT_EQ(State->BufferPool[5].ScheduleCounter.load(), 2u);
}

TEST_F(MetalRendererStateTest, ExactlyTheRestFitsAndOneByteMoreTakesANewEntry)
{
    State->BeginEncoding(Pass);
    // A reference, so the checks below see the slot's current values after each request.
    MetalDynamicBufferState& st = State->DynamicBuffers[2];
    // 1000 is a multiple of 8, so no padding is added and the second request ends exactly at the
    // end of the entry. The slot stays on entry 2 with nothing left.
    State->GetDynamicBuffer(2, 1000, 2, true);
    uint8_t* rest = State->GetDynamicBuffer(2, METAL_BUFFER_SIZE - 1000, 2, true) ? st.BufferPtr + 1000 : nullptr;
    EXPECT_EQ(rest, st.BufferPtr + 1000);
    EXPECT_EQ(st.BufferIndex, 2);
    EXPECT_EQ(st.DataUsed, METAL_BUFFER_SIZE);

    State->FinishEncoding();
    MetalStandin::WaitUntilIdle();
    State->BeginEncoding(Pass);
    State->GetDynamicBuffer(3, 1000, 3, true);
    // 1000 + (METAL_BUFFER_SIZE - 999) is one byte too many, so slot 3 moves to another entry. The
    // block begins at the new entry's start, and DataUsed counts only this block, not the 1000
    // bytes before it.
    void* next = State->GetDynamicBuffer(3, METAL_BUFFER_SIZE - 1000 + 1, 3, true);
    EXPECT_NE(st.BufferIndex, 3);
    EXPECT_EQ(next, State->DynamicBuffers[3].BufferPtr);
    EXPECT_NE(State->DynamicBuffers[3].BufferIndex, 3);
    EXPECT_EQ(State->DynamicBuffers[3].DataUsed, METAL_BUFFER_SIZE - 1000 + 1);
}

TEST_F(MetalRendererStateTest, FullPoolWaitsUntilACompletionHandlerBalancesAnEntry)
{
    // While the thread is held, committed command buffers do not complete, so their entries cannot
    // become free again. The loop runs once for slot 5's own entry and once for each entry no slot
    // owned at the start.
    MetalStandin::HoldGPUThread();
    // Slot 5 walks through every free entry; each full one is committed and
    // stays busy while the GPU is held.
    for (uint32_t i = 0; i < METAL_BUFFER_POOL_SIZE - METAL_DYNAMIC_BUFFER_COUNT + 1; ++i)
        CommitFullEntry(5);
    int sleeps = 0;
    // Stands in for the real delay between retries. The third call lets the GPU run, so an entry
    // is freed after exactly three waits.
    State->Sleep = [&](uint32_t ms)
    {
        EXPECT_EQ(ms, 10u);
        if (++sleeps == 3)
            MetalStandin::ReleaseGPUThread();
        MetalStandin::WaitUntilIdle();
    };
    int32_t entry = -1;
    std::string err = Stderr([&] { entry = State->GetNextBuffer(5); });
    EXPECT_EQ(sleeps, 3);
    // The warning is printed on every wait, unlike the stall message of the vertex buffer lock,
    // which appears once however long the wait lasts.
    EXPECT_EQ(CountOccurrences(err, kOutOfBuffers), 3) << err;
    ASSERT_GE(entry, 0);
    // GetNextBuffer also switches the slot to the entry it returns.
    EXPECT_EQ(State->DynamicBuffers[5].BufferIndex, entry);
}

TEST_F(MetalRendererStateTest, APassNeedingMoreThanThePoolGoesOnInANewCommandBuffer)
{
    MetalStandin::SetKeepRecordedPasses(true);
    // Throws away passes recorded earlier, so the count of two below covers this test only.
    MetalStandin::TakeRecordedPasses();
    int splits = 0;
    State->PassSplitHandler = [&] { ++splits; };
    State->BeginEncoding(Pass);
    // Slot 2 is used once and not requested again, so a binding of it in the second pass can only
    // come from the split.
    State->GetDynamicBuffer(2, 64, 2, true);
    std::string err = Stderr(
        [&]
        {
            // Each block takes a whole entry, and entries used by the open command buffer cannot
            // be freed before it is committed. Waiting alone would never help, so the state has to
            // commit and continue in a new command buffer.
            for (uint32_t i = 0; i < 70; ++i)
            {
                uint8_t* block = static_cast<uint8_t*>(State->GetDynamicBuffer(5, METAL_BUFFER_SIZE, 2, false));
                ASSERT_TRUE(block);
                // Writing to the block checks that the pointer stays usable after the split as
                // well.
                block[0] = uint8_t(i);
            }
        });
    State->FinishEncoding();
    MetalStandin::WaitUntilIdle();
    EXPECT_EQ(splits, 1);
    EXPECT_GE(CountOccurrences(err, kOutOfBuffers), 1);
    std::vector<MetalStandin::RecordedPass> passes = MetalStandin::TakeRecordedPasses();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].ColorLoad, MetalAPI::LoadActionClear);
    // The continuation must load the target, since a second clear would wipe what the first part
    // drew.
    EXPECT_EQ(passes[1].ColorLoad, MetalAPI::LoadActionLoad);
    EXPECT_EQ(passes[1].ColorTarget, passes[0].ColorTarget);
    int fragmentBindings = 0;
    bool vertexSlotRebound = false;
    for (const MetalStandin::RecordedPass& pass : passes)
        for (const MetalStandin::Command& c : pass.Commands)
        {
            // Counts fragment bindings over both parts, while the address comparison in the next
            // statement limits the vertex check to the second part.
            fragmentBindings += c.Kind == MetalStandin::CommandSetFragmentBuffer;
            vertexSlotRebound |= &pass == &passes[1] && c.Kind == MetalStandin::CommandSetVertexBuffer && c.Index == 2;
        }
    // The 70 blocks, plus the one re-bound in the second part.
    EXPECT_EQ(fragmentBindings, 71);
    EXPECT_TRUE(vertexSlotRebound);
}

TEST_F(MetalRendererStateTest, LockWaitsOnlyForACommittedUnfinishedCommandBuffer)
{
    VertexBufferMetaliOS vertices;
    vertices.Buffer = Device->NewBuffer(nullptr, 256, MetalAPI::ResourceOptionsWriteCombined);
    int sleeps = 0;
    State->Sleep = [&](uint32_t ms)
    {
        EXPECT_EQ(ms, 5u);
        if (++sleeps == 2)
            MetalStandin::ReleaseGPUThread();
        MetalStandin::WaitUntilIdle();
    };
    MetalStandin::HoldGPUThread();
    // The buffer is used by a command buffer that is still open. Waiting for it here would never
    // end, since nothing commits it meanwhile, so the sync must return without sleeping.
    State->BeginEncoding(Pass);
    State->BindVertexBuffer(&vertices, 0, 0);
    std::string err = Stderr([&] { State->SyncVertexBuffer(&vertices); });
    EXPECT_EQ(sleeps, 0);
    EXPECT_EQ(err.find("stall"), std::string::npos) << err;

    // Once committed, the same use must be waited for. The sync sleeps in steps of 5 ms until the
    // second call releases the GPU.
    State->FinishEncoding();
    err = Stderr([&] { State->SyncVertexBuffer(&vertices); });
    EXPECT_EQ(sleeps, 2);
    EXPECT_EQ(CountOccurrences(err, "Metal vertex buffer locking causes stall waiting for GPU"), 1) << err;
    // The last executed id has reached the id stored at the buffer's last use, which is the
    // condition for writing to it again.
    EXPECT_EQ(State->LastExecutedCommandBufferId.load(), vertices.LastUseId);
    // The vertex buffer object lives on the stack, so its Metal buffer and reference count are
    // cleared by hand instead of through a release.
    vertices.Buffer.reset();
    vertices.ReferenceCount = 0;
}
}  // namespace
