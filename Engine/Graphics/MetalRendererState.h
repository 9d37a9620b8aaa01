// The Metal objects of the Metal device: the pool of 64 KiB buffers through
// which every per-draw datum reaches the GPU, the eight dynamic-buffer slots
// appending into them, the command buffer and encoder of the pass being
// recorded, sampler states, the shader library and the render targets.
//
// Render thread only, except the completion handler of each committed command
// buffer, which runs on the GPU's thread: it only counts finished work for the
// pool (ExecuteCounter, LastExecutedCommandBufferId).
#pragma once

#include "Engine/Graphics/MetalAPI.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class VertexBufferMetaliOS;
class IndexBufferMetaliOS;
class TextureMetaliOS;

constexpr uint32_t METAL_BUFFER_SIZE = 65536;
constexpr uint32_t METAL_BUFFER_POOL_SIZE = 64;
constexpr uint32_t METAL_DYNAMIC_BUFFER_COUNT = 8;
// A ninth slot, bound to no shader buffer: the indices of draws from user
// indices, appended like user vertices so that draws in flight keep theirs.
// It takes its first pool entry when first used.
constexpr uint32_t METAL_USER_INDEX_SLOT = METAL_DYNAMIC_BUFFER_COUNT;
constexpr uint32_t METAL_SAMPLER_COUNT = 16;

struct MetalBufferPoolEntry
{
    std::shared_ptr<MetalAPI::Buffer> Buffer;
    // One for a slot holding the entry, plus one per committed command buffer
    // that wrote into it.
    std::atomic<uint32_t> ScheduleCounter{0};
    // Completed command buffers that wrote into it.
    std::atomic<uint32_t> ExecuteCounter{0};
};

struct MetalDynamicBufferState
{
    std::shared_ptr<MetalAPI::Buffer> Buffer;
    int32_t BufferIndex = -1;
    uint8_t* BufferPtr = nullptr;
    uint32_t DataUsed = 0;
};

class MetalRendererState
{
public:
    // init: the pool, a pool entry for each slot, the 16 sampler states and
    // the device's default library.
    MetalRendererState(std::shared_ptr<MetalAPI::Device> device, std::shared_ptr<MetalAPI::CommandQueue> queue);
    // dealloc. Waits for committed command buffers: their handlers count into this state.
    ~MetalRendererState();
    MetalRendererState(const MetalRendererState&) = delete;
    MetalRendererState& operator=(const MetalRendererState&) = delete;

    // A free pool entry for the slot, waiting for the GPU when there is none.
    int32_t GetNextBuffer(uint32_t slot);
    // Gives the slot the pool entry (-1: none), dropping the one it held.
    void SetDynamicBufferIndex(int32_t index, uint32_t slot);
    // size bytes in the slot's buffer, bound at the buffer index of the vertex
    // or fragment stage; the caller writes exactly size bytes there.
    void* GetDynamicBuffer(uint32_t slot, uint32_t size, uint32_t bufferIndex, bool isVertex);

    // Commits the pass being recorded, if any, and begins one for descriptor.
    void BeginEncoding(const MetalAPI::RenderPassDescriptor& descriptor);
    void FinishEncoding();

    void BindVertexBuffer(VertexBufferMetaliOS* buffer, uint32_t index, uint32_t offset);
    void DrawPrimitives(MetalAPI::PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount);
    void DrawIndexedPrimitives(MetalAPI::PrimitiveType type, uint32_t indexCount, MetalAPI::IndexType indexType,
                               IndexBufferMetaliOS* indexBuffer, uint32_t indexBufferOffset);
    // The same from a dynamic slot's buffer.
    void DrawIndexedPrimitives(MetalAPI::PrimitiveType type, uint32_t indexCount, MetalAPI::IndexType indexType,
                               const std::shared_ptr<MetalAPI::Buffer>& indexBuffer, uint32_t indexBufferOffset);
    // size bytes of the user-index slot for the pass being recorded (4-byte
    // aligned): the CPU address to write them to, and the buffer and offset
    // to draw from. Null without a pass or when size exceeds a pool buffer.
    void* AppendUserIndices(uint32_t size, std::shared_ptr<MetalAPI::Buffer>& buffer, uint32_t& offset);
    // Returns once every committed command buffer has completed.
    void WaitUntilCompleted();

    // Before the CPU writes the buffer: waits while a committed command buffer
    // that used it has not completed.
    void SyncVertexBuffer(VertexBufferMetaliOS* buffer);
    void SyncIndexBuffer(IndexBufferMetaliOS* buffer);

    // Engine texture format to Metal pixel format; invalid for formats outside the table.
    static MetalAPI::PixelFormat ConvertPixelFormat(uint32_t format, bool srgb);
    const std::shared_ptr<MetalAPI::SamplerState>& GetSamplerStateForFlags(uint32_t flags) const
    {
        return SamplerStates[flags & 15];
    }
    // The library function of the shader's name, or none.
    std::shared_ptr<MetalAPI::Function> GetShader(const char* name, bool isVertex);
    // The function name a shader resource name is looked up as; empty when it
    // does not fit the name buffer.
    static std::string GetFunctionName(const char* name, bool isVertex);
    uint32_t GetActiveCommandBufferId() const { return ActiveCommandBufferId; }

    // A pass needing more pool entries than exist is split: the recorded part is
    // committed and the pass goes on in a new command buffer that loads its
    // attachments. The state re-binds the buffers the pass had bound; this hook
    // lets the device re-apply its pipeline, depth-stencil state, cull mode,
    // viewport and textures.
    std::function<void()> PassSplitHandler;
    // The pause while waiting for the GPU; tests replace it.
    std::function<void(uint32_t milliseconds)> Sleep;

    MetalBufferPoolEntry BufferPool[METAL_BUFFER_POOL_SIZE];
    MetalDynamicBufferState DynamicBuffers[METAL_DYNAMIC_BUFFER_COUNT + 1];
    std::shared_ptr<MetalAPI::SamplerState> SamplerStates[METAL_SAMPLER_COUNT];
    uint64_t ActiveCommandBufferPoolMask = 0;
    uint32_t ActiveCommandBufferId = 0;
    std::atomic<uint32_t> LastSubmitedCommandBufferId{0};
    std::atomic<uint32_t> LastExecutedCommandBufferId{0};
    std::shared_ptr<MetalAPI::CommandBuffer> ActiveCommandBuffer;
    std::shared_ptr<MetalAPI::RenderCommandEncoder> ActiveCommandEncoder;
    std::shared_ptr<MetalAPI::Drawable> ActiveDrawable;
    std::shared_ptr<MetalAPI::Library> ShaderLibrary;
    // Plain pointers: the device holds the references.
    TextureMetaliOS* PreFSETexture = nullptr;
    TextureMetaliOS* PostFSETexture = nullptr;
    TextureMetaliOS* DepthTexture = nullptr;
    TextureMetaliOS* StencilTexture = nullptr;
    TextureMetaliOS* BlurTexture = nullptr;
    TextureMetaliOS* BlurTexture2 = nullptr;
    TextureMetaliOS* GlowTexture = nullptr;
    TextureMetaliOS* GlowTexture2 = nullptr;
    std::shared_ptr<MetalAPI::Texture> DepthFinalTexture;
    std::shared_ptr<MetalAPI::Texture> StencilFinalTexture;

private:
    bool IsFree(uint32_t entry) const;
    // Whether some busy entry will be freed by the GPU alone.
    bool CanGPUFreeAnEntry() const;
    void SplitActivePass();
    void SyncBuffer(uint32_t lastUseId, bool& reported, const char* stallMessage);

    struct SlotBinding
    {
        bool Bound = false;
        bool Vertex = false;
        uint32_t Index = 0;
        uint32_t Offset = 0;
    };
    struct StreamBinding
    {
        std::shared_ptr<MetalAPI::Buffer> Buffer;
        uint32_t Offset = 0;
    };

    std::shared_ptr<MetalAPI::Device> Device;
    std::shared_ptr<MetalAPI::CommandQueue> Queue;
    MetalAPI::RenderPassDescriptor ActiveDescriptor;
    // What the active encoder has bound, for a split pass to bind again.
    SlotBinding SlotBindings[METAL_DYNAMIC_BUFFER_COUNT];
    StreamBinding StreamBindings[2];
    bool SplitReported = false;
};

// The one state of the Metal device, created by its Init.
extern MetalRendererState* gMetalRendererState;
