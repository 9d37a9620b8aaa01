#include "Engine/Graphics/MetalRendererState.h"

#include "Engine/Graphics/MetalResources.h"
#include "Standin/Metal_Standin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Frames against the stand-in's GPU thread, sometimes held: the GPU must read
// every block as the frame that wrote it left it, so no pool entry may be
// handed out again before the command buffers using it completed.
TEST(MetalRendererStateThreadTest, ThousandFramesKeepEveryBlockUntilTheGPUHasReadIt)
{
    MetalStandin::WaitUntilIdle();
    MetalStandin::ResetViolationCount();
    auto device = MetalAPI::CreateSystemDefaultDevice();
    auto state = std::make_unique<MetalRendererState>(device, device->NewCommandQueue());
    MetalAPI::TextureDescriptor d;
    d.Format = MetalAPI::PixelFormatBGRA8Unorm_sRGB;
    d.Width = d.Height = 4;
    MetalAPI::RenderPassDescriptor pass;
    pass.Color.Target = device->NewTexture(d);

    std::mutex lock;
    std::vector<uint32_t> seen;  // per pass: the value all its blocks held, or 0 when they differed
    std::thread::id gpu;
    MetalStandin::SetPassExecutionObserver(
        [&](const MetalStandin::RecordedPass& p)
        {
            uint32_t value = 0;
            bool same = true;
            for (const MetalStandin::Command& c : p.Commands)
            {
                if (c.Kind != MetalStandin::CommandSetFragmentBuffer && c.Kind != MetalStandin::CommandSetVertexBuffer)
                    continue;
                uint32_t v;
                memcpy(&v, static_cast<uint8_t*>(static_cast<MetalAPI::Buffer*>(c.Object.get())->Contents()) + c.Offset,
                       sizeof(v));
                same &= value == 0 || v == value;
                value = v;
            }
            std::lock_guard<std::mutex> hold(lock);
            seen.push_back(same ? value : 0);
            gpu = std::this_thread::get_id();
        });

    const uint32_t frames = 1000;
    const uint32_t sizes[] = {20000, 64, 45000, 256, 30000};
    for (uint32_t frame = 1; frame <= frames; ++frame)
    {
        if (frame % 7 == 0)
        {
            // Held with a backlog, the GPU could leave no entry for the frames
            // recorded meanwhile; the wait would then never end.
            MetalStandin::WaitUntilIdle();
            MetalStandin::HoldGPUThread();
        }
        if (frame % 7 == 3)
            MetalStandin::ReleaseGPUThread();
        state->BeginEncoding(pass);
        for (uint32_t i = 0; i < 5; ++i)
        {
            bool vertex = i % 2 == 1;
            void* block = state->GetDynamicBuffer(vertex ? 2 : 5, sizes[i], 2, vertex);
            ASSERT_TRUE(block);
            memset(block, 0xEE, sizes[i]);
            memcpy(block, &frame, sizeof(frame));
        }
        state->FinishEncoding();
    }
    MetalStandin::ReleaseGPUThread();
    MetalStandin::WaitUntilIdle();
    MetalStandin::SetPassExecutionObserver(nullptr);

    EXPECT_EQ(state->LastSubmitedCommandBufferId.load(), frames);
    EXPECT_EQ(state->LastExecutedCommandBufferId.load(), frames);
    for (uint32_t entry = 0; entry < METAL_BUFFER_POOL_SIZE; ++entry)
    {
        bool held = false;
        for (const MetalDynamicBufferState& st : state->DynamicBuffers)
            held |= st.BufferIndex == int32_t(entry);
        EXPECT_EQ(state->BufferPool[entry].ScheduleCounter.load() - state->BufferPool[entry].ExecuteCounter.load(),
                  held ? 1u : 0u)
            << entry;
    }
    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(seen.size(), frames);
    for (uint32_t frame = 1; frame <= frames; ++frame)
        ASSERT_EQ(seen[frame - 1], frame);
    EXPECT_NE(gpu, std::this_thread::get_id());
    state.reset();
    EXPECT_EQ(MetalStandin::GetViolationCount(), 0u);
}
}  // namespace
