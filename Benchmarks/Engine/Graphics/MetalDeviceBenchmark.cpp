// The Metal device on its stand-in with the replay off: a frame of 5000
// draws (per-object and per-draw uniforms, one quad each), beside memcpy of
// the same uniform and vertex bytes; and appends of 64-byte blocks to a
// dynamic slot, beside memcpy into one 64 KiB array.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Engine/Graphics/MetalRendererState.h"
#include "Engine/Graphics/RenderingDeviceMetaliOS.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Standin/Metal_Standin.h"

namespace
{
const int kDraws = 5000;
// A quad is four corners of three floats, 48 bytes.
const uint32_t kObjectBytes = 64, kDrawBytes = 64, kQuadBytes = 4 * 12;

// Holds a shader the device has already made, so that a pipeline description can point to it. It
// takes over the caller's reference and gives it back in the destructor.
class BenchShaderObject : public ShaderObject
{
public:
    explicit BenchShaderObject(DeviceShader* shader) : ShaderObject(nullptr) { Shader = shader; }
    ~BenchShaderObject() override
    {
        if (Shader)
            Shader->Release();
        Shader = nullptr;
    }
    // Nothing to build here, because the constructor receives the finished shader.
    void Create(char*& code, uint32_t codeSize) override { (void)code, (void)codeSize; }
};

// The device with its pass targets, on the benchmark's thread.
struct MetalBench
{
    // The Metal device, layer, drawable size and enable switch are process-wide settings, put in
    // place before CreateRenderingDevice is called. The destructor undoes them.
    MetalBench()
    {
        std::shared_ptr<MetalAPI::Device> device = MetalAPI::CreateSystemDefaultDevice();
        SetMetalDevice(device);
        SetMetalLayer(MetalAPI::CreateLayer(device, MetalAPI::PixelFormatBGRA8Unorm_sRGB, 64, 64));
        SetMetalDrawableSize(64, 64);
        SetMetalEnabled(1);
        // The cast is unchecked, so what CreateRenderingDevice returns here must be a
        // RenderingDeviceMetaliOS.
        Device.reset(static_cast<RenderingDeviceMetaliOS*>(CreateRenderingDevice()));
        Device->Init();
        DeviceSettings settings;
        // Every target has the 64 x 64 size given to the layer and the drawable above.
        settings.ScreenWidth = settings.SceneWidth = settings.EffectWidth = 64;
        settings.ScreenHeight = settings.SceneHeight = settings.EffectHeight = 64;
        Device->SetDeviceSettings(settings);
        Device->CreateRenderTargets();
        VertexDeclarationDesc desc;
        desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
        // One FLOAT3 position per vertex, 3 * 4 bytes, matching the quads below.
        desc.Strides[0] = 12;
        Declaration = Device->GetVertexDeclaration(desc);
        Vertex = std::make_unique<BenchShaderObject>(Device->CreateVertexShader("Bench/0.vsh", "", 0));
        Pixel = std::make_unique<BenchShaderObject>(Device->CreatePixelShader("Bench/0.psh", "", 0));
        PipelineStateDesc p;
        // The description takes plain pointers; Vertex and Pixel keep the ownership, and the
        // destructor lets go of the pipeline state before them.
        p.VertexShader = Vertex.get();
        p.PixelShader = Pixel.get();
        p.HasDepthStencil = 1;
        State = Device->CreatePipelineState(p, Declaration, NameString());
    }

    // Takes things down from user to used: the pipeline state before its shaders, the device's
    // objects before the device, and the global layer and Metal device last.
    ~MetalBench()
    {
        Device->EndFrame();
        State->Release();
        // The pipeline state is deleted here as well as released, while the declaration is only
        // released.
        delete State;
        Vertex.reset();
        Pixel.reset();
        Declaration->Release();
        Device->ReleaseRenderTargets();
        Device->Close();
        Device.reset();
        // Work already submitted finishes before the global layer and Metal device are cleared.
        MetalStandin::WaitUntilIdle();
        SetMetalEnabled(0);
        SetMetalLayer(nullptr);
        SetMetalDevice(nullptr);
    }

    std::unique_ptr<RenderingDeviceMetaliOS> Device;
    DeviceVertexDeclaration* Declaration = nullptr;
    std::unique_ptr<BenchShaderObject> Vertex, Pixel;
    DevicePipelineState* State = nullptr;
};

void BM_MetalDeviceDraws(benchmark::State& state)
{
    MetalBench bench;
    RenderingDeviceMetaliOS& device = *bench.Device;
    float object[kObjectBytes / 4] = {1.0f}, draw[kDrawBytes / 4] = {0.5f};
    const float quad[12] = {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};
    for (auto _ : state)
    {
        device.BeginFrame(nullptr);
        device.BeginPass(16, nullptr, 0);
        device.SetPipelineState(bench.State);
        for (int i = 0; i < kDraws; ++i)
        {
            // Changes the object block on each draw, so no two draws of a frame carry the same
            // per-object bytes. The per-draw block and the quad stay the same but are still set
            // again each time.
            object[1] = float(i);
            device.SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, object, kObjectBytes, nullptr, nullptr);
            device.SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, draw, kDrawBytes, nullptr, nullptr);
            // No size is passed: with the declaration's stride of 12, the four vertices of the
            // draw make 48 bytes.
            device.SetUserVertices(bench.Declaration, quad);
            device.DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
        }
        device.Present(0);
        device.EndFrame();
        // The stand-in's GPU thread keeps up, as a real GPU would.
        MetalStandin::WaitUntilIdle();
    }
    // Items are draws, here and in the memcpy benchmark, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_MetalDeviceDraws)->Unit(benchmark::kMillisecond);

// The same bytes per draw copied into 64 KiB arrays, as the dynamic slots
// hold them.
void BM_MetalDrawsMemcpySameBytes(benchmark::State& state)
{
    std::vector<uint8_t> vertexArray(65536), fragmentArray(65536), userArray(65536);
    float object[kObjectBytes / 4] = {1.0f}, draw[kDrawBytes / 4] = {0.5f};
    const float quad[12] = {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};
    for (auto _ : state)
    {
        // One write offset per array: vertex uniforms, fragment uniforms and user vertices each
        // wrap on their own.
        size_t v = 0, f = 0, u = 0;
        for (int i = 0; i < kDraws; ++i)
        {
            object[1] = float(i);
            // Tested before the copy, so a block never runs past the end. 1024 blocks fill the
            // array exactly, and 5000 draws wrap four times.
            if (v + kObjectBytes > vertexArray.size())
                v = 0;
            std::memcpy(vertexArray.data() + v, object, kObjectBytes);
            v += kObjectBytes;
            // Only 64 bytes are copied but the offset moves by 256, so this array holds 256 blocks
            // and wraps 19 times in 5000 draws.
            if (f + 256 > fragmentArray.size())
                f = 0;
            std::memcpy(fragmentArray.data() + f, draw, kDrawBytes);
            f += 256;
            // 48 does not divide 65536: 1365 quads take 65520 bytes, and the last 16 stay unused
            // before the wrap.
            if (u + kQuadBytes > userArray.size())
                u = 0;
            std::memcpy(userArray.data() + u, quad, kQuadBytes);
            u += kQuadBytes;
        }
        benchmark::DoNotOptimize(vertexArray.data());
        benchmark::DoNotOptimize(fragmentArray.data());
        benchmark::DoNotOptimize(userArray.data());
        // Makes the compiler treat the arrays as read, so the copies cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_MetalDrawsMemcpySameBytes);

// Measures the cost of obtaining a place for each block plus the copy into it;
// BM_MemcpyInto64KiBArray64 has the copy alone. The periodic commit and wait are inside the timed
// loop too.
void BM_MetalDynamicBufferAppend64(benchmark::State& state)
{
    std::shared_ptr<MetalAPI::Device> device = MetalAPI::CreateSystemDefaultDevice();
    MetalRendererState renderer(device, device->NewCommandQueue());
    MetalAPI::TextureDescriptor d;
    d.Format = MetalAPI::PixelFormatBGRA8Unorm_sRGB;
    d.Width = d.Height = 4;
    MetalAPI::RenderPassDescriptor pass;
    pass.Color.Target = device->NewTexture(d);
    uint8_t block[64] = {1};
    renderer.BeginEncoding(pass);
    int64_t appended = 0;
    for (auto _ : state)
    {
        // Every 1024 blocks (one full buffer) the pass is committed, as frames are.
        if ((++appended & 1023) == 0)
        {
            // The counter is raised before the test, so this first runs ahead of the 1024th
            // append: the first pass holds 1023 blocks, later full ones 1024.
            renderer.BeginEncoding(pass);
            MetalStandin::WaitUntilIdle();
        }
        std::memcpy(renderer.GetDynamicBuffer(2, sizeof(block), 2, true), block, sizeof(block));
    }
    // Ends the last, usually partly filled pass, and the wait lets it finish before the renderer
    // and the target texture go out of scope.
    renderer.FinishEncoding();
    MetalStandin::WaitUntilIdle();
    state.SetBytesProcessed(state.iterations() * int64_t(sizeof(block)));
}
BENCHMARK(BM_MetalDynamicBufferAppend64);

void BM_MemcpyInto64KiBArray64(benchmark::State& state)
{
    std::vector<uint8_t> array(65536);
    uint8_t block[64] = {1};
    size_t used = 0;
    for (auto _ : state)
    {
        // 64 divides 65536, so the wrap comes after exactly 1024 blocks with nothing left over.
        if (used + sizeof(block) > array.size())
            used = 0;
        std::memcpy(array.data() + used, block, sizeof(block));
        used += sizeof(block);
        benchmark::DoNotOptimize(array.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(sizeof(block)));
}
BENCHMARK(BM_MemcpyInto64KiBArray64);
}  // namespace
