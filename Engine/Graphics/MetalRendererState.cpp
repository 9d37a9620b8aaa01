/*
 * Hands out CPU-written buffer space to draws and recycles it once the GPU is done with it.
 * GetDynamicBuffer and AppendUserIndices append to the buffer a slot holds and mark its pool entry
 * in ActiveCommandBufferPoolMask; FinishEncoding turns that mask into schedule counts and commits,
 * and the completion handler later adds the matching execute counts. GetNextBuffer reuses an entry
 * only when both counts agree and the open pass has not marked it, and otherwise waits or splits
 * the pass. Command buffer ids grow by one per BeginEncoding and let SyncBuffer decide whether a
 * CPU write has to wait.
 */
#include "Engine/Graphics/MetalRendererState.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Graphics/MetalResources.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

MetalRendererState* gMetalRendererState = nullptr;

namespace
{
const char* const kOutOfBuffers =
    "Out of metal buffers! Serious performance hit will occur!!! Contact the nearest programmer immediatelly.";
constexpr uint32_t kPoolRetryMilliseconds = 10;
constexpr uint32_t kSyncRetryMilliseconds = 5;
constexpr uint32_t kShaderNameBufferSize = 4096;
constexpr uint32_t kVertexAlignment = 4;
constexpr uint32_t kFragmentAlignment = 256;

// Pool entries map one to one onto the 64 bits of the mask, so the pool cannot grow past 64 with
// this type. The cast comes first because shifting a plain int by 32 or more is undefined.
uint64_t EntryBit(uint32_t entry)
{
    return uint64_t(1) << entry;
}
}  // namespace

MetalRendererState::MetalRendererState(std::shared_ptr<MetalAPI::Device> device,
                                       std::shared_ptr<MetalAPI::CommandQueue> queue)
    : Device(std::move(device)), Queue(std::move(queue))
{
    Sleep = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    ShaderLibrary = Device->NewDefaultLibrary();
    for (MetalBufferPoolEntry& bf : BufferPool)
    {
        BR_ASSERT(!bf.Buffer);
        bf.Buffer = Device->NewBuffer(nullptr, METAL_BUFFER_SIZE, MetalAPI::ResourceOptionsWriteCombined);
    }
    // The pool must be filled by now, because taking an entry reads its buffer's Contents. With
    // nothing in use yet, slots 0 to 7 receive entries 0 to 7.
    for (uint32_t slot = 0; slot < METAL_DYNAMIC_BUFFER_COUNT; ++slot)
        GetNextBuffer(slot);
    // The index is the flag value itself: bit 0 clamps U, bit 1 clamps V, bits 2 and 3 pick the
    // filters. Flags 9 (8 + 1) give clamped U, repeated V and linear filtering, between mip levels
    // as well.
    for (uint32_t i = 0; i < METAL_SAMPLER_COUNT; ++i)
    {
        MetalAPI::SamplerDescriptor d;
        d.AddressU = (i & 1) ? MetalAPI::SamplerAddressModeClampToEdge : MetalAPI::SamplerAddressModeRepeat;
        d.AddressV = (i & 2) ? MetalAPI::SamplerAddressModeClampToEdge : MetalAPI::SamplerAddressModeRepeat;
        switch (i & 12)
        {
        case 0:
            d.MinFilter = d.MagFilter = MetalAPI::SamplerMinMagFilterNearest;
            d.MipFilter = MetalAPI::SamplerMipFilterNearest;
            break;
        case 4:
            d.MinFilter = d.MagFilter = MetalAPI::SamplerMinMagFilterLinear;
            d.MipFilter = MetalAPI::SamplerMipFilterNearest;
            break;
        case 8:
            d.MinFilter = d.MagFilter = MetalAPI::SamplerMinMagFilterLinear;
            d.MipFilter = MetalAPI::SamplerMipFilterLinear;
            break;
        default:  // Metal's defaults
            break;
        }
        SamplerStates[i] = Device->NewSamplerState(d);
    }
}

MetalRendererState::~MetalRendererState()
{
    // An open pass is committed first, since WaitUntilCompleted looks only at committed ids.
    FinishEncoding();
    // Completion handlers still to come count into this object.
    WaitUntilCompleted();
    for (uint32_t slot = 0; slot <= METAL_USER_INDEX_SLOT; ++slot)
        SetDynamicBufferIndex(-1, slot);
}

// A slot's hold adds a schedule count that no completion matches, so a held entry never looks
// free. The mask test covers an entry that a slot has dropped while the open pass still refers to
// it: both counters may read 0 although its data has yet to be drawn.
bool MetalRendererState::IsFree(uint32_t entry) const
{
    return !(ActiveCommandBufferPoolMask & EntryBit(entry)) &&
           BufferPool[entry].ScheduleCounter.load() == BufferPool[entry].ExecuteCounter.load();
}

bool MetalRendererState::CanGPUFreeAnEntry() const
{
    for (uint32_t entry = 0; entry < METAL_BUFFER_POOL_SIZE; ++entry)
    {
        if (ActiveCommandBufferPoolMask & EntryBit(entry))
            continue;
        // The holder's count is discounted because no completion removes it. With Schedule 3 and
        // Execute 2, a held entry has no GPU work outstanding (1 > 1 fails), while one without a
        // holder still waits for a command buffer.
        uint32_t held = 0;
        for (const MetalDynamicBufferState& st : DynamicBuffers)
            if (st.BufferIndex == int32_t(entry))
                held = 1;
        if (BufferPool[entry].ScheduleCounter.load() - BufferPool[entry].ExecuteCounter.load() > held)
            return true;
    }
    return false;
}

int32_t MetalRendererState::GetNextBuffer(uint32_t slot)
{
    for (;;)
    {
        // Read before the scan: a completion that lands after this reading
        // leaves its entries to this scan or the next. Read after it, a
        // completion between the two would look like a pool no completion
        // can free, and split the pass for nothing.
        const bool completionCanFree = !ActiveCommandBuffer || CanGPUFreeAnEntry();
        for (uint32_t entry = 0; entry < METAL_BUFFER_POOL_SIZE; ++entry)
        {
            if (!IsFree(entry))
                continue;
            // Equal counters mean that the handlers counting into this entry have run, so both can
            // restart at zero without a late increment arriving. SetDynamicBufferIndex asserts
            // these zeros.
            BufferPool[entry].ScheduleCounter.store(0);
            BufferPool[entry].ExecuteCounter.store(0);
            SetDynamicBufferIndex(int32_t(entry), slot);
            return int32_t(entry);
        }
        // Every busy entry waits for the pass being recorded: no completion can
        // free one until that pass is committed.
        if (!completionCanFree)
        {
            // Committing clears the mask, after which completions can release the entries no slot
            // holds. The next round scans again before it sleeps.
            SplitActivePass();
            continue;
        }
        GameConsole::PrintError(5, "%s", kOutOfBuffers);
        Sleep(kPoolRetryMilliseconds);
    }
}

// Moves the slot's single schedule count from the old entry to the new one. Counts added by
// committed command buffers stay on the old entry, so it is not reused before they complete.
void MetalRendererState::SetDynamicBufferIndex(int32_t index, uint32_t slot)
{
    MetalDynamicBufferState& st = DynamicBuffers[slot];
    if (st.Buffer)
    {
        st.Buffer.reset();
        st.BufferPtr = nullptr;
        BR_ASSERT(st.BufferIndex >= 0 && BufferPool[st.BufferIndex].ScheduleCounter > 0);
        if (st.BufferIndex >= 0)
            BufferPool[st.BufferIndex].ScheduleCounter.fetch_sub(1);
    }
    st.BufferIndex = index;
    if (index >= 0)
    {
        BR_ASSERT(BufferPool[index].ScheduleCounter == 0 && BufferPool[index].ExecuteCounter == 0 &&
                  (ActiveCommandBufferPoolMask & (uint64_t(1) << index)) == 0);
        BufferPool[index].ScheduleCounter.fetch_add(1);
        st.Buffer = BufferPool[index].Buffer;
        st.BufferPtr = static_cast<uint8_t*>(st.Buffer->Contents());
    }
    st.DataUsed = 0;
}

// Reserves space by advancing DataUsed, so earlier draws keep their data in the same buffer. When
// a request does not fit, the rest of the buffer is abandoned and the slot moves to another entry.
// The user-index slot is refused here.
void* MetalRendererState::GetDynamicBuffer(uint32_t slot, uint32_t size, uint32_t bufferIndex, bool isVertex)
{
    if (!BR_CHECK(slot < METAL_DYNAMIC_BUFFER_COUNT && "bufferId<_countof(DynamicBuffers)") ||
        !BR_CHECK(size <= METAL_BUFFER_SIZE))
        return nullptr;
    MetalDynamicBufferState& st = DynamicBuffers[slot];
    if (!BR_CHECK(st.BufferPtr))
        return nullptr;
    uint32_t alignment = isVertex ? kVertexAlignment : kFragmentAlignment;
    // Rounding with a mask works because both alignments are powers of two. At DataUsed 65000 a
    // fragment request starts at 65024; 512 bytes then just fit in the 65536, while 600 would end
    // at 65624 and need another buffer.
    st.DataUsed = (st.DataUsed + alignment - 1) & ~(alignment - 1);
    if (uint64_t(st.DataUsed) + size > METAL_BUFFER_SIZE)
    {
        GetNextBuffer(slot);
        BR_ASSERT(st.DataUsed == 0);
    }
    // Marked only after GetNextBuffer, which may have changed BufferIndex or, through a split,
    // cleared the mask. An unmarked entry would gain no schedule count at commit and could be
    // reused while the GPU reads it.
    ActiveCommandBufferPoolMask |= EntryBit(uint32_t(st.BufferIndex));
    // Tested after GetNextBuffer too, since a split replaces the encoder. Without an encoder the
    // caller still gets memory, but nothing is bound or recorded.
    if (ActiveCommandEncoder)
    {
        if (isVertex)
            ActiveCommandEncoder->SetVertexBuffer(st.Buffer, st.DataUsed, bufferIndex);
        else
            ActiveCommandEncoder->SetFragmentBuffer(st.Buffer, st.DataUsed, bufferIndex);
        SlotBindings[slot] = {true, isVertex, bufferIndex, st.DataUsed};
    }
    void* at = st.BufferPtr + st.DataUsed;
    st.DataUsed += size;
    return at;
}

void MetalRendererState::BeginEncoding(const MetalAPI::RenderPassDescriptor& descriptor)
{
    // Skipping the call when nothing is open keeps mask bits that GetDynamicBuffer set between
    // passes; FinishEncoding would clear them, and the new command buffer would not protect those
    // entries.
    if (ActiveCommandEncoder || ActiveCommandBuffer)
        FinishEncoding();
    BR_ASSERT(!ActiveCommandEncoder && !ActiveCommandBuffer);
    ActiveCommandBuffer = Queue->NewCommandBuffer();
    ActiveCommandEncoder = ActiveCommandBuffer->RenderCommandEncoderWithDescriptor(descriptor);
    ActiveDescriptor = descriptor;
    // The first id is 1, which leaves 0 for buffers no pass has used.
    ++ActiveCommandBufferId;
    for (SlotBinding& binding : SlotBindings)
        binding = SlotBinding();
    for (StreamBinding& binding : StreamBindings)
        binding = StreamBinding();
}

void MetalRendererState::FinishEncoding()
{
    if (ActiveCommandEncoder)
    {
        ActiveCommandEncoder->EndEncoding();
        ActiveCommandEncoder.reset();
    }
    if (ActiveCommandBuffer)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        uint64_t mask = ActiveCommandBufferPoolMask;
        // Counted before Commit: the handler may run on another thread soon after it, and
        // ExecuteCounter must not get ahead of ScheduleCounter.
        for (uint32_t entry = 0; entry < METAL_BUFFER_POOL_SIZE; ++entry)
            if (mask & EntryBit(entry))
                BufferPool[entry].ScheduleCounter.fetch_add(1);
        uint32_t id = ActiveCommandBufferId;
        LastSubmitedCommandBufferId.store(id);
        // The mask and id are captured by value because the members move on to the next pass.
        // Metal wants the handler registered before Commit.
        ActiveCommandBuffer->AddCompletedHandler(
            [this, mask, id]
            {
                std::atomic_thread_fence(std::memory_order_seq_cst);
                for (uint32_t entry = 0; entry < METAL_BUFFER_POOL_SIZE; ++entry)
                    if (mask & EntryBit(entry))
                        BufferPool[entry].ExecuteCounter.fetch_add(1);
                // Stored last, because WaitUntilCompleted returns on this value and the destructor
                // may then free the counters the loop above touches.
                LastExecutedCommandBufferId.store(id);
            });
        ActiveCommandBuffer->Commit();
        ActiveCommandBuffer.reset();
    }
    ActiveCommandBufferPoolMask = 0;
}

// Runs inside GetNextBuffer, so the slot that ran out still holds its full buffer and is re-bound
// like the others; its caller then uses the new entry.
void MetalRendererState::SplitActivePass()
{
    if (!SplitReported)
    {
        GameConsole::PrintError(5, "%s", kOutOfBuffers);
        SplitReported = true;
    }
    MetalAPI::RenderPassDescriptor descriptor = ActiveDescriptor;
    // The continued pass draws on top of the earlier part, so a clear in the original descriptor
    // must not run again.
    descriptor.Color.Load = MetalAPI::LoadActionLoad;
    descriptor.Depth.Load = MetalAPI::LoadActionLoad;
    descriptor.Stencil.Load = MetalAPI::LoadActionLoad;
    descriptor.Depth.Store = MetalAPI::StoreActionStore;
    descriptor.Stencil.Store = MetalAPI::StoreActionStore;
    SlotBinding slots[METAL_DYNAMIC_BUFFER_COUNT];
    StreamBinding streams[2];
    // BeginEncoding empties both records, so they are copied first.
    std::copy(std::begin(SlotBindings), std::end(SlotBindings), slots);
    std::copy(std::begin(StreamBindings), std::end(StreamBindings), streams);
    // The split part must keep the attachments it drew for the rest to load.
    ActiveDescriptor.Depth.Store = MetalAPI::StoreActionStore;
    ActiveDescriptor.Stencil.Store = MetalAPI::StoreActionStore;
    BeginEncoding(descriptor);
    // The draw being prepared may already have bound data of other slots:
    // they stay valid in their pool entries, now held by this command buffer too.
    for (uint32_t slot = 0; slot < METAL_DYNAMIC_BUFFER_COUNT; ++slot)
    {
        const SlotBinding& b = slots[slot];
        const MetalDynamicBufferState& st = DynamicBuffers[slot];
        if (!b.Bound || st.BufferIndex < 0)
            continue;
        ActiveCommandBufferPoolMask |= EntryBit(uint32_t(st.BufferIndex));
        if (b.Vertex)
            ActiveCommandEncoder->SetVertexBuffer(st.Buffer, b.Offset, b.Index);
        else
            ActiveCommandEncoder->SetFragmentBuffer(st.Buffer, b.Offset, b.Index);
        SlotBindings[slot] = b;
    }
    for (uint32_t index = 0; index < 2; ++index)
        if (streams[index].Buffer)
        {
            ActiveCommandEncoder->SetVertexBuffer(streams[index].Buffer, streams[index].Offset, index);
            StreamBindings[index] = streams[index];
        }
    if (PassSplitHandler)
        PassSplitHandler();
}

// Only indices 0 and 1 are remembered for a split, matching the two layout strides of a vertex
// declaration. Without an open pass the call does nothing.
void MetalRendererState::BindVertexBuffer(VertexBufferMetaliOS* buffer, uint32_t index, uint32_t offset)
{
    if (!ActiveCommandEncoder)
        return;
    if (!buffer)
    {
        ActiveCommandEncoder->SetVertexBuffer(nullptr, 0, index);
        if (index < 2)
            StreamBindings[index] = StreamBinding();
        return;
    }
    buffer->LastUseId = ActiveCommandBufferId;
    ActiveCommandEncoder->SetVertexBuffer(buffer->Buffer, offset, index);
    if (index < 2)
        StreamBindings[index] = {buffer->Buffer, offset};
}

void MetalRendererState::DrawPrimitives(MetalAPI::PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount)
{
    if (ActiveCommandEncoder)
        ActiveCommandEncoder->DrawPrimitives(type, vertexStart, vertexCount);
}

void MetalRendererState::DrawIndexedPrimitives(MetalAPI::PrimitiveType type, uint32_t indexCount,
                                               MetalAPI::IndexType indexType, IndexBufferMetaliOS* indexBuffer,
                                               uint32_t indexBufferOffset)
{
    if (!indexBuffer || !ActiveCommandEncoder)
        return;
    indexBuffer->LastUseId = ActiveCommandBufferId;
    ActiveCommandEncoder->DrawIndexedPrimitives(type, indexCount, indexType, indexBuffer->Buffer, indexBufferOffset);
}

void MetalRendererState::DrawIndexedPrimitives(MetalAPI::PrimitiveType type, uint32_t indexCount,
                                               MetalAPI::IndexType indexType,
                                               const std::shared_ptr<MetalAPI::Buffer>& indexBuffer,
                                               uint32_t indexBufferOffset)
{
    // There is no LastUseId to stamp: AppendUserIndices has marked the pool entry in the mask, so
    // the pool's counters keep it from reuse.
    if (indexBuffer && ActiveCommandEncoder)
        ActiveCommandEncoder->DrawIndexedPrimitives(type, indexCount, indexType, indexBuffer, indexBufferOffset);
}

void* MetalRendererState::AppendUserIndices(uint32_t size, std::shared_ptr<MetalAPI::Buffer>& buffer, uint32_t& offset)
{
    if (!ActiveCommandEncoder || !BR_CHECK(size <= METAL_BUFFER_SIZE))
        return nullptr;
    MetalDynamicBufferState& st = DynamicBuffers[METAL_USER_INDEX_SLOT];
    st.DataUsed = (st.DataUsed + kVertexAlignment - 1) & ~(kVertexAlignment - 1);
    // BufferPtr is null until the slot's first use, so this branch also fetches its first entry.
    // GetNextBuffer resets DataUsed to 0, which is why buffer and offset are read after it.
    if (!st.BufferPtr || uint64_t(st.DataUsed) + size > METAL_BUFFER_SIZE)
        GetNextBuffer(METAL_USER_INDEX_SLOT);
    ActiveCommandBufferPoolMask |= EntryBit(uint32_t(st.BufferIndex));
    buffer = st.Buffer;
    offset = st.DataUsed;
    void* at = st.BufferPtr + st.DataUsed;
    st.DataUsed += size;
    return at;
}

void MetalRendererState::WaitUntilCompleted()
{
    while (LastExecutedCommandBufferId.load() != LastSubmitedCommandBufferId.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void MetalRendererState::SyncBuffer(uint32_t lastUseId, bool& reported, const char* stallMessage)
{
    // With 7 submitted and 5 completed, a buffer last used by 6 waits, while one last used by 5 or
    // never used (0) does not. One used by the open pass 8 returns at once too, since that pass
    // cannot complete before this thread commits it.
    while (lastUseId > LastExecutedCommandBufferId.load() && lastUseId <= LastSubmitedCommandBufferId.load())
    {
        // Once per buffer: a buffer rewritten every frame would say it every frame.
        if (!reported)
        {
            GameConsole::PrintError(5, "%s", stallMessage);
            reported = true;
        }
        Sleep(kSyncRetryMilliseconds);
    }
}

void MetalRendererState::SyncVertexBuffer(VertexBufferMetaliOS* buffer)
{
    if (buffer)
        SyncBuffer(buffer->LastUseId, buffer->StallReported, "Metal vertex buffer locking causes stall waiting for GPU");
}

void MetalRendererState::SyncIndexBuffer(IndexBufferMetaliOS* buffer)
{
    if (buffer)
        SyncBuffer(buffer->LastUseId, buffer->StallReported, "Metal index buffer locking causes stall waiting for GPU");
}

// The srgb flag matters for 21, 50, 51 and 512 to 514; formats 23, 26, 28 and 35 ignore it.
MetalAPI::PixelFormat MetalRendererState::ConvertPixelFormat(uint32_t format, bool srgb)
{
    switch (format)
    {
    case 21:
        // The engine's 32-bit texels lie in memory blue first (the OpenGL ES
        // device uploads them as BGRA too): read as RGBA they would swap red
        // and blue.
        return srgb ? MetalAPI::PixelFormatBGRA8Unorm_sRGB : MetalAPI::PixelFormatBGRA8Unorm;
    case 23:
        return MetalAPI::PixelFormatB5G6R5Unorm;
    case 26:
        return MetalAPI::PixelFormatABGR4Unorm;
    case 28:
        return MetalAPI::PixelFormatA8Unorm;
    case 35:
        return MetalAPI::PixelFormatRGB10A2Unorm;
    case 50:
        return srgb ? MetalAPI::PixelFormatR8Unorm_sRGB : MetalAPI::PixelFormatR8Unorm;
    case 51:
        return srgb ? MetalAPI::PixelFormatRG8Unorm_sRGB : MetalAPI::PixelFormatRG8Unorm;
    case 512:
        return srgb ? MetalAPI::PixelFormatPVRTC_RGB_2BPP_sRGB : MetalAPI::PixelFormatPVRTC_RGB_2BPP;
    case 513:
        return srgb ? MetalAPI::PixelFormatPVRTC_RGBA_4BPP_sRGB : MetalAPI::PixelFormatPVRTC_RGBA_4BPP;
    case 514:
        return srgb ? MetalAPI::PixelFormatPVRTC_RGB_4BPP_sRGB : MetalAPI::PixelFormatPVRTC_RGB_4BPP;
    default:
        BR_ASSERT(false);
        return MetalAPI::PixelFormatInvalid;
    }
}

// For the vertex stage "Shaders/Water.fx" becomes "vertex_shaders_water": stage prefix, slash to
// underscore, extension cut, lower case. A null name leaves just the prefix.
std::string MetalRendererState::GetFunctionName(const char* name, bool isVertex)
{
    char text[kShaderNameBufferSize];
    int written = snprintf(text, sizeof(text), "%s_%s", isVertex ? "vertex" : "fragment", name ? name : "");
    // A cut name would find another shader's function.
    if (written < 0 || uint32_t(written) >= sizeof(text))
        return std::string();
    if (char* slash = strchr(text, '/'))
        *slash = '_';
    if (char* dot = strrchr(text, '.'))
        *dot = 0;
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char* c = text; *c; ++c)
        *c = char(tolower(static_cast<unsigned char>(*c)));
    return text;
}

std::shared_ptr<MetalAPI::Function> MetalRendererState::GetShader(const char* name, bool isVertex)
{
    std::string function = GetFunctionName(name, isVertex);
    if (function.empty() || !ShaderLibrary)
        return nullptr;
    return ShaderLibrary->NewFunctionWithName(function.c_str());
}
