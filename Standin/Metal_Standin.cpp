/*
 * Implements the MetalAPI interfaces in memory: encoders check each call against Metal's rules and
 * record it, and a single worker thread, the "GPU", executes committed command buffers in commit
 * order. A frame takes a drawable from the layer, fills a command buffer's passes through
 * encoders, adds the drawable to present and commits; from then on the buffer belongs to the GPU
 * thread. There its passes go to the observer and, with replay on, to MetalStandinReplay, and then
 * presents are counted and completion handlers run. Broken rules are logged and counted, not
 * thrown. Settings and counters are globals shared by the threads, either atomic or guarded by
 * gSettingsLock.
 */
#include "Standin/Metal_Standin.h"

#include "Core/GameConsole.h"
#include "Standin/EGLContext_Standin.h"
#include "Standin/Metal_StandinReplay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace MetalStandin
{
// Handed back by NewRenderPipelineState, so a caller can compare its error with this text.
const char* const MissingFunctionError = "Metal stand-in: the pipeline lacks a vertex or fragment function";
}

namespace
{
// Metal's limits on what an encoder binds.
constexpr uint32_t kMaxBufferIndex = 31;
constexpr uint32_t kMaxTextureIndex = 31;
constexpr uint32_t kMaxSamplerIndex = 16;
constexpr uint32_t kFragmentOffsetAlignment = 256;
constexpr uint32_t kVertexOffsetAlignment = 4;
constexpr uint32_t kDrawableCount = 3;

// The counters here are atomic because the GPU thread and the encoding threads touch them without
// a common lock.
std::atomic<uint32_t> gViolations{0};
std::atomic<uint32_t> gCommandBufferSerial{0};
std::atomic<uint32_t> gPresentedDrawables{0};
std::atomic<bool> gDrawablesAvailable{true};
// Presents in step: every Nth present committed since the setting (0: none)
// returns from its commit once executed.
std::atomic<uint32_t> gPresentsInStep{0};
// Advances only while gPresentsInStep is nonzero; SetPresentsInStep starts it again from zero.
std::atomic<uint32_t> gCommittedPresents{0};

// Guards the settings below that are not atomic. Callbacks are copied out under it and called
// after it is released, so a callback may itself call one of the setters.
std::mutex gSettingsLock;
std::string gMissingFunction;
bool gKeepPasses = false;
std::vector<MetalStandin::RecordedPass> gKeptPasses;
std::function<void(const MetalStandin::RecordedPass&)> gPassObserver;
std::atomic<bool> gReplay{false};
std::map<std::string, std::string> gFunctionSources;
std::function<void(MetalAPI::Texture*)> gPresentHook;
std::function<void()> gDrawableWaitObserver;

// Logs and counts a broken rule but stops nothing: the caller decides whether to drop the call or
// carry on. The format attribute lets the compiler check the arguments as it does for printf.
void Violation(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Violation(const char* format, ...)
{
    // vsnprintf cuts a longer message to 511 characters and a terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    gViolations.fetch_add(1, std::memory_order_relaxed);
    GameConsole::PrintError(5, "Metal stand-in: %s", text);
}

// CPU memory in place of a GPU buffer. A zero length allocates nothing, so Contents() is then
// null; otherwise the bytes start uninitialised until someone writes them.
class StandinBuffer final : public MetalAPI::Buffer
{
public:
    explicit StandinBuffer(size_t length) : Bytes(length ? new uint8_t[length] : nullptr), Size(length) {}
    void* Contents() override { return Bytes.get(); }
    size_t Length() const override { return Size; }

private:
    std::unique_ptr<uint8_t[]> Bytes;
    size_t Size;
};

// Counts a full mipmap chain down to one texel along the larger side. For 256x64 the size is
// halved eight times from 256 to 1, which gives 9 levels; without mipmaps the answer is 1.
uint32_t LevelCount(const MetalAPI::TextureDescriptor& d)
{
    if (!d.Mipmapped)
        return 1;
    uint32_t size = d.Width > d.Height ? d.Width : d.Height;
    uint32_t levels = 1;
    while (size > 1)
    {
        size >>= 1;
        ++levels;
    }
    return levels;
}

// A texture whose texels live in Storage, which the replay reaches through the StorageHolder
// interface. Uploads arrive through ReplaceRegion on the caller's thread, hence the lock inside
// Storage.
class StandinTexture final : public MetalAPI::Texture, public MetalStandinReplay::StorageHolder
{
public:
    explicit StandinTexture(const MetalAPI::TextureDescriptor& d) : Desc(d), Levels(LevelCount(d)), Storage(d, Levels)
    {
    }
    MetalStandinReplay::TextureStorage& GetStorage() override { return Storage; }
    MetalAPI::PixelFormat GetPixelFormat() const override { return Desc.Format; }
    uint32_t GetWidth() const override { return Desc.Width; }
    uint32_t GetHeight() const override { return Desc.Height; }
    uint32_t GetMipmapLevelCount() const override { return Levels; }
    bool IsCube() const override { return Desc.Cube; }
    // Replaces the region that starts at the first texel of one level and slice; there is no
    // origin parameter. A region that does not fit is reported and leaves the stored image as it
    // was.
    void ReplaceRegion(uint32_t width, uint32_t height, uint32_t level, uint32_t slice, const void* data,
                       uint32_t bytesPerRow) override
    {
        uint32_t slices = Desc.Cube ? 6 : 1;
        // The level is capped at 31 before shifting, because a shift by 32 or more is undefined
        // and the range check comes only afterwards. Sides stop at 1: level 7 of a 256x64 texture
        // is 2x1, since 64 >> 7 is 0.
        uint32_t levelWidth = std::max(1u, Desc.Width >> (level < 32 ? level : 31));
        uint32_t levelHeight = std::max(1u, Desc.Height >> (level < 32 ? level : 31));
        if (level >= Levels || slice >= slices || width > levelWidth || height > levelHeight || !data)
        {
            Violation("texture region %ux%u of level %u slice %u lies outside the "
                      "%ux%u texture of %u levels",
                      width, height, level, slice, Desc.Width, Desc.Height, Levels);
            return;
        }
        // Kept as whole levels with tight rows, as the replay uploads them.
        const uint32_t texel = MetalStandinReplay::BytesPerTexel(Desc.Format);
        // When BytesPerTexel gives 0, rows are kept just as passed, bytesPerRow long, and height
        // counts those rows. Otherwise, with 4-byte texels, a level 64 wide and a region 16 wide,
        // stored rows take 256 bytes, 64 are copied into each, and bytesPerRow must be at least
        // 64.
        const size_t rowBytes = texel ? size_t(levelWidth) * texel : size_t(bytesPerRow);
        const size_t copied = texel ? size_t(width) * texel : size_t(bytesPerRow);
        if (copied > bytesPerRow)
        {
            Violation("texture rows of %u bytes are shorter than %u texels of the format", bytesPerRow, width);
            return;
        }
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // The image and its Generation change under one lock, so a reader holding it sees them in
        // step.
        std::lock_guard<std::mutex> lock(Storage.Lock);
        // Images are ordered by level, then by slice: level 2, slice 4 of a cube is entry 2 * 6 +
        // 4 = 16.
        std::vector<uint8_t>& image = Storage.Images[size_t(level) * slices + slice];
        // The resize zero-fills a level on its first upload. With a known texel size the length
        // stays the same afterwards, so a smaller region leaves the rest of the level intact.
        image.resize(rowBytes * (texel ? levelHeight : height));
        for (uint32_t y = 0; y < height; ++y)
            memcpy(image.data() + rowBytes * y, bytes + size_t(bytesPerRow) * y, copied);
        // Goes up only for uploads that were accepted, since the rejections above return first.
        ++Storage.Generation;
    }

private:
    MetalAPI::TextureDescriptor Desc;
    // Must stay declared before Storage: members are initialised in declaration order, and
    // Storage's initialiser reads Levels.
    uint32_t Levels;
    MetalStandinReplay::TextureStorage Storage;
};

class StandinSampler final : public MetalAPI::SamplerState
{
public:
    explicit StandinSampler(const MetalAPI::SamplerDescriptor& d) : Desc(d) {}
    const MetalAPI::SamplerDescriptor& GetDescriptor() const override { return Desc; }

private:
    MetalAPI::SamplerDescriptor Desc;
};

class StandinFunction final : public MetalAPI::Function
{
public:
    explicit StandinFunction(const char* name) : Name(name) {}
    const std::string& GetName() const override { return Name; }

private:
    std::string Name;
};

// A text shorter than the prefix simply does not match, as strncmp stops at its terminator.
// Neither pointer may be null; NewFunctionWithName tests the name first.
bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Knows every function the game's shaders are compiled into: a vertex or
// fragment stage name, unless a test has taken it away.
class StandinLibrary final : public MetalAPI::Library
{
public:
    // A null result is the way a missing shader shows itself: a pipeline descriptor left without
    // one of its functions is then refused by NewRenderPipelineState.
    std::shared_ptr<MetalAPI::Function> NewFunctionWithName(const char* name) override
    {
        if (!name || (!StartsWith(name, "vertex_") && !StartsWith(name, "fragment_")))
            return nullptr;
        {
            std::lock_guard<std::mutex> lock(gSettingsLock);
            if (!gMissingFunction.empty() && gMissingFunction == name)
                return nullptr;
        }
        return std::make_shared<StandinFunction>(name);
    }
};

// Keeps the descriptor unchecked against any pass; formats are compared only when an encoder sets
// the pipeline.
class StandinPipeline final : public MetalAPI::RenderPipelineState
{
public:
    explicit StandinPipeline(const MetalAPI::RenderPipelineDescriptor& d) : Desc(d) {}
    const MetalAPI::RenderPipelineDescriptor& GetDescriptor() const override { return Desc; }

private:
    MetalAPI::RenderPipelineDescriptor Desc;
};

class StandinDepthStencil final : public MetalAPI::DepthStencilState
{
public:
    explicit StandinDepthStencil(const MetalAPI::DepthStencilDescriptor& d) : Desc(d) {}
    const MetalAPI::DepthStencilDescriptor& GetDescriptor() const override { return Desc; }

private:
    MetalAPI::DepthStencilDescriptor Desc;
};

// A layer's drawables in use: taken by NextDrawable and not yet released,
// which happens once the last holder lets go (the presenting command buffer,
// after the GPU thread has executed it). A layer has kDrawableCount of them;
// like a system layer's, its NextDrawable waits while all are in use, which
// keeps the presenter at most that many frames ahead of the GPU.
struct DrawablesInUse
{
    std::mutex Lock;
    std::condition_variable Freed;
    // Raised by NextDrawable and lowered by Release, both under Lock. It says how many drawables
    // are out, not which.
    uint32_t Taken = 0;

    // Runs on whichever thread drops the last reference to a drawable. The lock is released before
    // the notification, so that a woken NextDrawable need not wait for it again.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(Lock);
            --Taken;
        }
        Freed.notify_all();
    }
};

// Stands for one count in DrawablesInUse: NextDrawable raises the count before making it, and the
// destructor gives it back. It shares ownership of the counter, so it may outlive its layer.
class StandinDrawable final : public MetalAPI::Drawable
{
public:
    StandinDrawable(std::shared_ptr<MetalAPI::Texture> texture, std::shared_ptr<DrawablesInUse> inUse)
        : Target(std::move(texture)), InUse(std::move(inUse))
    {
    }
    ~StandinDrawable() override { InUse->Release(); }
    // A copy would give back a count it never took, so copying is ruled out.
    StandinDrawable(const StandinDrawable&) = delete;
    StandinDrawable& operator=(const StandinDrawable&) = delete;
    std::shared_ptr<MetalAPI::Texture> GetTexture() override { return Target; }

private:
    std::shared_ptr<MetalAPI::Texture> Target;
    std::shared_ptr<DrawablesInUse> InUse;
};

class StandinCommandBuffer;

// The "GPU": executes committed command buffers in commit order on a thread of
// its own and runs their completion handlers there.
class GPUThread
{
public:
    // Lets the queue drain before joining. Held has to be cleared too: Run leaves as soon as it
    // wakes to stop while held, and the queued buffers would then never execute.
    ~GPUThread()
    {
        {
            std::lock_guard<std::mutex> lock(Lock);
            Stopping = true;
            Held = false;
        }
        Wake.notify_all();
        if (Worker.joinable())
            Worker.join();
    }

    // Returns the buffer's place in the commit order (1 for the first).
    uint64_t Submit(std::shared_ptr<StandinCommandBuffer> buffer)
    {
        uint64_t ticket = 0;
        {
            std::lock_guard<std::mutex> lock(Lock);
            // The worker starts with the first commit, so a program that commits nothing has no
            // GPU thread. Its Run waits for Lock, which this call still holds, and so finds the
            // buffer queued.
            if (!Worker.joinable())
                Worker = std::thread([this] { Run(); });
            Queue.push_back(std::move(buffer));
            ++Pending;
            // One worker takes buffers first in, first out, so a ticket can be compared with
            // Completed: once Completed is 3, the buffers with tickets 1, 2 and 3 have executed.
            ticket = ++Submitted;
        }
        Wake.notify_all();
        return ticket;
    }

    // Keeps the worker from taking another buffer; one already executing still runs to its end.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(Lock);
        Held = true;
    }

    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(Lock);
            Held = false;
        }
        Wake.notify_all();
    }

    // Returns at once if the GPU is held when called, even with buffers queued. Do not call it
    // from a completion handler or other work on the GPU thread: the buffer being executed still
    // counts in Pending, so it would wait for itself.
    void WaitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(Lock);
        Idle.wait(lock, [this] { return Pending == 0 || Held; });
    }

    // Returns once the buffer of this ticket has executed (or the GPU thread
    // is held or stopping).
    void WaitFor(uint64_t ticket)
    {
        std::unique_lock<std::mutex> lock(Lock);
        // Counted so that GetCommitsWaitingInStep can show that a commit is really blocked here.
        ++Waiting;
        Idle.wait(lock, [this, ticket] { return Completed >= ticket || Held || Stopping; });
        --Waiting;
    }

    uint32_t GetWaiting()
    {
        std::lock_guard<std::mutex> lock(Lock);
        return Waiting;
    }

    uint32_t GetPending()
    {
        std::lock_guard<std::mutex> lock(Lock);
        return Pending;
    }

    // Whether committed command buffers are waiting or running and will
    // complete without anyone's help (not held, not stopping).
    bool IsWorking()
    {
        // NextDrawable calls this while it holds its layer's InUse->Lock, so nothing may take that
        // lock while holding this one.
        std::lock_guard<std::mutex> lock(Lock);
        return Pending > 0 && !Held && !Stopping;
    }

private:
    void Run();

    std::mutex Lock;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::deque<std::shared_ptr<StandinCommandBuffer>> Queue;
    // Covers the queued buffers and the one being executed, since it is lowered only after Execute
    // has returned.
    uint32_t Pending = 0;
    uint32_t Waiting = 0;  // callers in WaitFor
    uint64_t Submitted = 0;
    uint64_t Completed = 0;
    bool Held = false;
    bool Stopping = false;
    std::thread Worker;
};

// Built on first use, which C++ makes safe between threads, and destroyed at program exit, where
// the destructor finishes queued work.
GPUThread& TheGPU()
{
    static GPUThread gpu;
    return gpu;
}

// Collects passes, presents and handlers on the encoding thread until Commit, then is only read
// and executed on the GPU thread. It must be owned by a shared_ptr, since Commit and the encoder
// factory call shared_from_this.
class StandinCommandBuffer final : public MetalAPI::CommandBuffer,
                                   public std::enable_shared_from_this<StandinCommandBuffer>
{
public:
    // fetch_add returns the old value, so the first buffer gets serial 1.
    StandinCommandBuffer() : Serial(gCommandBufferSerial.fetch_add(1) + 1) {}

    std::shared_ptr<MetalAPI::RenderCommandEncoder>
    RenderCommandEncoderWithDescriptor(const MetalAPI::RenderPassDescriptor& d) override;

    void SetEncoding(bool encoding) { Encoding = encoding; }
    bool IsCommitted() const { return Committed; }

    // Only notes the drawable; Execute presents it. The reference kept here holds the drawable in
    // use until the command buffer is destroyed.
    void PresentDrawable(const std::shared_ptr<MetalAPI::Drawable>& drawable) override
    {
        if (!Open("presentDrawable"))
            return;
        if (!drawable)
            Violation("presentDrawable with no drawable");
        else
            Presented.push_back(drawable);
    }

    // Handlers run on the GPU thread in the order added, so they must not wait there for later
    // command buffers.
    void AddCompletedHandler(std::function<void()> handler) override
    {
        if (Open("addCompletedHandler"))
            Handlers.push_back(std::move(handler));
    }

    void Commit() override
    {
        if (!Open("commit"))
            return;
        // Reported, yet the buffer is still committed with what has been recorded so far.
        if (Encoding)
            Violation("commit while an encoder is still encoding");
        // Set before Submit, so further calls on this buffer are refused: the GPU thread goes
        // through Passes, Presented and Handlers without a lock.
        Committed = true;
        // A present in step holds its presenter until the GPU thread has
        // drawn it and handed it to the present hook, as reading a frame back
        // from the screen holds the thread that presents it.
        bool inStep = false;
        // Every present is counted, even once inStep is true, because the increment stands left of
        // the "or". With every = 2, a buffer whose two presents are numbers 2 and 3 waits on
        // account of the first, and the next present is number 4.
        if (const uint32_t every = gPresentsInStep.load())
            for (size_t i = 0; i < Presented.size(); ++i)
                inStep = (gCommittedPresents.fetch_add(1) + 1) % every == 0 || inStep;
        const uint64_t ticket = TheGPU().Submit(shared_from_this());
        if (inStep)
            TheGPU().WaitFor(ticket);
    }

    // Work run on the GPU thread in place of passes (RunOnGPUThread).
    std::function<void()> Work;

    // GPU thread.
    void Execute()
    {
        // Copied once per buffer, so a setter called meanwhile takes effect from the next buffer.
        // Calling them under gSettingsLock would deadlock a callback that uses a setter, as the
        // mutex is not recursive.
        std::function<void(const MetalStandin::RecordedPass&)> observer;
        std::function<void(MetalAPI::Texture*)> presentHook;
        {
            std::lock_guard<std::mutex> lock(gSettingsLock);
            observer = gPassObserver;
            presentHook = gPresentHook;
        }
        // Decided once for the whole buffer, so switching replay cannot split it. The context is
        // tried only when replay is on; if it cannot be had, nothing is drawn, but observers,
        // counts and handlers go on as usual.
        const bool replay = gReplay.load() && TakeContext();
        if (replay)
            MetalStandinReplay::DeleteOrphans();
        for (const MetalStandin::RecordedPass& pass : Passes)
        {
            // Sees each pass before it is drawn, and also when replay is off.
            if (observer)
                observer(pass);
            if (replay)
                MetalStandinReplay::ExecutePass(pass);
        }
        // Runs after the passes, with the OpenGL ES context current if replay took it.
        if (Work)
            Work();
        // Comes after all passes are drawn and before the context is let go, so the hook can read
        // the finished picture. Without replay there is none, and the hook is not called.
        if (replay && presentHook)
            for (const std::shared_ptr<MetalAPI::Drawable>& drawable : Presented)
                presentHook(drawable->GetTexture().get());
        if (replay)
            EGLContextStandin::ClearCurrentContext();
        // Raised before the handlers run, so a handler that reads the count finds its own buffer's
        // presents in it. It counts presents whether or not they were drawn.
        gPresentedDrawables.fetch_add(uint32_t(Presented.size()));
        {
            std::lock_guard<std::mutex> lock(gSettingsLock);
            if (gKeepPasses)
                gKeptPasses.insert(gKeptPasses.end(), Passes.begin(), Passes.end());
        }
        // Still part of Execute, so WaitFor on this buffer's ticket normally returns only after
        // these have run.
        for (std::function<void()>& handler : Handlers)
            handler();
    }

private:
    static bool TakeContext()
    {
        // Limits the message to one per process: exchange returns true from the second failure on.
        static std::atomic<bool> reported{false};
        if (EGLContextStandin::SetCurrentContext())
            return true;
        if (!reported.exchange(true))
            GameConsole::PrintError(5, "Metal stand-in replay: the OpenGL ES context is not free; passes are not drawn");
        return false;
    }

    // Says whether the buffer may still be changed, and reports the named call if not. Each public
    // call that alters the buffer asks here first.
    bool Open(const char* call)
    {
        if (Committed)
            Violation("%s on a committed command buffer", call);
        return !Committed;
    }

    uint32_t Serial;
    bool Committed = false;
    std::deque<MetalStandin::RecordedPass> Passes;
    std::vector<std::shared_ptr<MetalAPI::Drawable>> Presented;
    std::vector<std::function<void()>> Handlers;
    bool Encoding = false;
};

// Turns encoder calls into Commands at the end of one pass. Mismatched pipeline formats, unknown
// cull modes and odd viewports are reported but still recorded; bad indices, offsets and draws are
// reported and dropped. Once the encoder has ended or its buffer is committed, nothing more is
// recorded.
class StandinEncoder final : public MetalAPI::RenderCommandEncoder
{
public:
    StandinEncoder(std::shared_ptr<StandinCommandBuffer> owner, MetalStandin::RecordedPass& pass,
                   const MetalAPI::RenderPassDescriptor& d)
        : Owner(std::move(owner)), Pass(pass),
          DepthFormat(d.Depth.Target ? d.Depth.Target->GetPixelFormat() : MetalAPI::PixelFormatInvalid),
          StencilFormat(d.Stencil.Target ? d.Stencil.Target->GetPixelFormat() : MetalAPI::PixelFormatInvalid)
    {
    }

    void SetRenderPipelineState(const std::shared_ptr<MetalAPI::RenderPipelineState>& state) override
    {
        if (!Usable("setRenderPipelineState"))
            return;
        if (!state)
        {
            Violation("setRenderPipelineState with no pipeline state");
            return;
        }
        const MetalAPI::RenderPipelineDescriptor& d = state->GetDescriptor();
        // A missing attachment has PixelFormatInvalid, so a pipeline with a depth format set in a
        // pass without depth is a mismatch too.
        if (d.ColorFormat != Pass.ColorFormat || d.DepthFormat != DepthFormat || d.StencilFormat != StencilFormat)
            Violation("pipeline formats (colour %u, depth %u, stencil %u) do not "
                      "match the pass attachments "
                      "(colour %u, depth %u, stencil %u)",
                      unsigned(d.ColorFormat), unsigned(d.DepthFormat), unsigned(d.StencilFormat),
                      unsigned(Pass.ColorFormat), unsigned(DepthFormat), unsigned(StencilFormat));
        HasPipeline = true;
        Record(MetalStandin::CommandSetPipelineState, 0, 0, 0, 0, state);
    }

    void SetDepthStencilState(const std::shared_ptr<MetalAPI::DepthStencilState>& state) override
    {
        if (Usable("setDepthStencilState"))
            Record(MetalStandin::CommandSetDepthStencilState, 0, 0, 0, 0, state);
    }

    void SetStencilReferenceValue(uint32_t value) override
    {
        if (Usable("setStencilReferenceValue"))
            Record(MetalStandin::CommandSetStencilReference, 0, 0, 0, value, nullptr);
    }

    void SetCullMode(MetalAPI::CullMode mode) override
    {
        if (!Usable("setCullMode"))
            return;
        if (mode > MetalAPI::CullModeBack)
            Violation("cull mode %u is not a Metal cull mode", unsigned(mode));
        Record(MetalStandin::CommandSetCullMode, 0, 0, 0, mode, nullptr);
    }

    void SetViewport(const MetalAPI::Viewport& v) override
    {
        if (!Usable("setViewport"))
            return;
        if (v.Width <= 0 || v.Height <= 0 || v.ZNear < 0 || v.ZNear > 1 || v.ZFar < 0 || v.ZFar > 1)
            Violation("viewport %gx%g with depth %g..%g", v.Width, v.Height, v.ZNear, v.ZFar);
        // Object carries the whole viewport; Start and Count hold just X and Width, cut to whole
        // numbers.
        Record(MetalStandin::CommandSetViewport, 0, 0, uint32_t(v.X), uint32_t(v.Width),
               std::make_shared<MetalAPI::Viewport>(v));
    }

    // A null buffer is accepted and recorded. Otherwise the offset must be a multiple of 4 and lie
    // before the buffer's end.
    void SetVertexBuffer(const std::shared_ptr<MetalAPI::Buffer>& buffer, size_t offset, uint32_t index) override
    {
        if (BindingValid("vertex", buffer.get(), offset, index, kVertexOffsetAlignment))
            Record(MetalStandin::CommandSetVertexBuffer, index, offset, 0, 0, buffer);
    }

    void SetFragmentBuffer(const std::shared_ptr<MetalAPI::Buffer>& buffer, size_t offset, uint32_t index) override
    {
        if (BindingValid("fragment", buffer.get(), offset, index, kFragmentOffsetAlignment))
            Record(MetalStandin::CommandSetFragmentBuffer, index, offset, 0, 0, buffer);
    }

    void SetFragmentTexture(const std::shared_ptr<MetalAPI::Texture>& texture, uint32_t index) override
    {
        if (!Usable("setFragmentTexture"))
            return;
        // The limit is a count, so 30 is the last index accepted.
        if (index >= kMaxTextureIndex)
        {
            Violation("fragment texture index %u is out of range", index);
            return;
        }
        Record(MetalStandin::CommandSetFragmentTexture, index, 0, 0, 0, texture);
    }

    void SetFragmentSamplerState(const std::shared_ptr<MetalAPI::SamplerState>& sampler, uint32_t index) override
    {
        if (!Usable("setFragmentSamplerState"))
            return;
        if (index >= kMaxSamplerIndex)
        {
            Violation("fragment sampler index %u is out of range", index);
            return;
        }
        Record(MetalStandin::CommandSetFragmentSampler, index, 0, 0, 0, sampler);
    }

    // The primitive type travels in the command's Index field, and the vertex range in Start and
    // Count.
    void DrawPrimitives(MetalAPI::PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount) override
    {
        if (DrawValid("drawPrimitives", type))
            Record(MetalStandin::CommandDrawPrimitives, type, 0, vertexStart, vertexCount, nullptr);
    }

    void DrawIndexedPrimitives(MetalAPI::PrimitiveType type, uint32_t indexCount, MetalAPI::IndexType indexType,
                               const std::shared_ptr<MetalAPI::Buffer>& indexBuffer, size_t offset) override
    {
        if (!DrawValid("drawIndexedPrimitives", type))
            return;
        // Any type other than UInt16 counts as 4 bytes.
        size_t indexSize = indexType == MetalAPI::IndexTypeUInt16 ? 2 : 4;
        if (!indexBuffer)
        {
            Violation("drawIndexedPrimitives without an index buffer");
            return;
        }
        if (offset % indexSize)
        {
            Violation("index buffer offset %zu is not a multiple of %zu", offset, indexSize);
            return;
        }
        // Six 16-bit indices at offset 4 end at byte 4 + 6 * 2 = 16, so a 16-byte buffer is just
        // long enough. The product is computed as size_t so that a large count does not wrap at 32
        // bits.
        if (offset + size_t(indexCount) * indexSize > indexBuffer->Length())
        {
            Violation("%u indices at offset %zu overrun the %zu-byte index buffer", indexCount, offset,
                      indexBuffer->Length());
            return;
        }
        Record(MetalStandin::CommandDrawIndexedPrimitives, type, offset, 0, indexCount, indexBuffer);
    }

    // Has to come before Commit or a new encoder, both of which report a violation while Encoding
    // is set. A second call is itself a violation.
    void EndEncoding() override
    {
        if (!Usable("endEncoding"))
            return;
        Ended = true;
        Owner->SetEncoding(false);
    }

private:
    // Reports at most one violation per call; an ended encoder takes precedence over a committed
    // buffer.
    bool Usable(const char* call)
    {
        if (Ended)
            Violation("%s on an encoder that has ended", call);
        else if (Owner->IsCommitted())
            Violation("%s after its command buffer was committed", call);
        return !Ended && !Owner->IsCommitted();
    }

    // Goes on after a failed test, so one call may report several faults: index 31 at offset 100
    // of a 64-byte fragment buffer breaks all three rules. The length test is skipped for a null
    // buffer.
    bool BindingValid(const char* stage, const MetalAPI::Buffer* buffer, size_t offset, uint32_t index,
                      uint32_t alignment)
    {
        if (!Usable(stage))
            return false;
        bool ok = true;
        if (index >= kMaxBufferIndex)
        {
            Violation("%s buffer index %u is out of range", stage, index);
            ok = false;
        }
        if (offset % alignment)
        {
            Violation("%s buffer %u offset %zu is not a multiple of %u", stage, index, offset, alignment);
            ok = false;
        }
        if (buffer && offset >= buffer->Length())
        {
            Violation("%s buffer %u offset %zu lies outside its %zu-byte buffer", stage, index, offset,
                      buffer->Length());
            ok = false;
        }
        return ok;
    }

    bool DrawValid(const char* call, MetalAPI::PrimitiveType type)
    {
        if (!Usable(call))
            return false;
        if (!HasPipeline)
        {
            Violation("%s without a render pipeline state", call);
            return false;
        }
        if (type > MetalAPI::PrimitiveTypeTriangleStrip)
        {
            Violation("%s with primitive type %u", call, unsigned(type));
            return false;
        }
        return true;
    }

    // What Index, Offset, Start and Count mean depends on the kind; see each caller. Object shares
    // ownership of the resource, so a buffer or texture the application has dropped lives on until
    // the recorded command is gone.
    void Record(MetalStandin::CommandKind kind, uint32_t index, uint64_t offset, uint32_t start, uint32_t count,
                std::shared_ptr<void> object)
    {
        MetalStandin::Command c;
        c.Kind = kind;
        c.Index = index;
        c.Offset = offset;
        c.Start = start;
        c.Count = count;
        c.Object = std::move(object);
        Pass.Commands.push_back(std::move(c));
    }

    // The command buffer stays alive while its encoder does: Pass lives in it.
    std::shared_ptr<StandinCommandBuffer> Owner;
    MetalStandin::RecordedPass& Pass;
    MetalAPI::PixelFormat DepthFormat;
    MetalAPI::PixelFormat StencilFormat;
    bool HasPipeline = false;
    bool Ended = false;
};

// Returns null once the buffer is committed, so callers must be ready for that. Starting a second
// encoder while one is encoding is reported, but the new encoder is still made.
std::shared_ptr<MetalAPI::RenderCommandEncoder>
StandinCommandBuffer::RenderCommandEncoderWithDescriptor(const MetalAPI::RenderPassDescriptor& d)
{
    if (!Open("renderCommandEncoderWithDescriptor"))
        return nullptr;
    if (Encoding)
        Violation("a new encoder while the previous one is still encoding");
    // A deque keeps earlier passes in place while encoders refer to them.
    Passes.emplace_back();
    MetalStandin::RecordedPass& pass = Passes.back();
    // The pass takes its targets, load actions and clear values now; the descriptor is not looked
    // at again when the pass executes.
    pass.CommandBufferSerial = Serial;
    pass.ColorFormat = d.Color.Target ? d.Color.Target->GetPixelFormat() : MetalAPI::PixelFormatInvalid;
    pass.ColorTarget = d.Color.Target.get();
    pass.ColorLoad = d.Color.Load;
    memcpy(pass.ClearColor, d.ClearColor, sizeof(pass.ClearColor));
    pass.Color = d.Color.Target;
    pass.Depth = d.Depth.Target;
    pass.Stencil = d.Stencil.Target;
    pass.DepthLoad = d.Depth.Load;
    pass.StencilLoad = d.Stencil.Load;
    pass.ClearDepth = d.ClearDepth;
    pass.ClearStencil = d.ClearStencil;
    Encoding = true;
    return std::make_shared<StandinEncoder>(shared_from_this(), pass, d);
}

void GPUThread::Run()
{
    for (;;)
    {
        std::shared_ptr<StandinCommandBuffer> next;
        {
            std::unique_lock<std::mutex> lock(Lock);
            // Stopping wakes the worker even when it is held or has nothing to do.
            Wake.wait(lock, [this] { return Stopping || (!Held && !Queue.empty()); });
            // Without Stopping, the wait ends only with a buffer queued and the GPU not held, so
            // reaching this means stopping. With two buffers left at shutdown, both are executed
            // before the loop comes back here and returns.
            if (Queue.empty() || Held)
                return;  // stopping
            next = std::move(Queue.front());
            Queue.pop_front();
        }
        // Called without Lock, so other threads can go on submitting, and handlers can commit new
        // buffers.
        next->Execute();
        // Drops the worker's reference before completion is announced, so drawables held only by
        // this buffer are already free when a waiter wakes. It must stay outside Lock: freeing a
        // drawable takes InUse->Lock, which NextDrawable holds while IsWorking takes Lock, and the
        // two orders together could deadlock.
        next.reset();
        {
            std::lock_guard<std::mutex> lock(Lock);
            --Pending;
            ++Completed;
        }
        // Wakes every waiter, as each may be waiting for a different ticket or for the queue to
        // empty.
        Idle.notify_all();
    }
}

// Holds no state: buffers from any queue go to the one GPU thread and execute in the order of
// their commits, not of their creation.
class StandinQueue final : public MetalAPI::CommandQueue
{
public:
    std::shared_ptr<MetalAPI::CommandBuffer> NewCommandBuffer() override
    {
        return std::make_shared<StandinCommandBuffer>();
    }
};

class StandinDevice final : public MetalAPI::Device
{
public:
    std::string GetName() const override { return "Metal stand-in on Mesa"; }
    // The replay keeps OpenGL's row order in textures drawn into, which the
    // library's shaders (OpenGL's own) sample in; only drawables are stored
    // top row first.
    bool StoresTargetsBottomRowFirst() const override { return true; }
    std::shared_ptr<MetalAPI::CommandQueue> NewCommandQueue() override { return std::make_shared<StandinQueue>(); }

    std::shared_ptr<MetalAPI::Buffer> NewBuffer(const void* data, size_t length, uint32_t) override
    {
        auto buffer = std::make_shared<StandinBuffer>(length);
        // Without data the contents stay uninitialised. The options argument is ignored.
        if (data && length)
            memcpy(buffer->Contents(), data, length);
        return buffer;
    }

    std::shared_ptr<MetalAPI::Texture> NewTexture(const MetalAPI::TextureDescriptor& d) override
    {
        if (d.Format == MetalAPI::PixelFormatInvalid || !d.Width || (!d.Cube && !d.Height))
        {
            Violation("texture %ux%u of pixel format %u cannot be created", d.Width, d.Height, unsigned(d.Format));
            return nullptr;
        }
        // A cube needs only its width, and the height is made to match: a mipmapped cube of width
        // 64 and height 0 becomes 64x64 with 7 levels.
        MetalAPI::TextureDescriptor desc = d;
        if (desc.Cube)
            desc.Height = desc.Width;
        return std::make_shared<StandinTexture>(desc);
    }

    std::shared_ptr<MetalAPI::SamplerState> NewSamplerState(const MetalAPI::SamplerDescriptor& d) override
    {
        return std::make_shared<StandinSampler>(d);
    }

    std::shared_ptr<MetalAPI::Library> NewDefaultLibrary() override { return std::make_shared<StandinLibrary>(); }

    std::shared_ptr<MetalAPI::RenderPipelineState> NewRenderPipelineState(const MetalAPI::RenderPipelineDescriptor& d,
                                                                          std::string& error) override
    {
        // The one check made here; error is written only on this failure.
        if (!d.VertexFunction || !d.FragmentFunction)
        {
            error = MetalStandin::MissingFunctionError;
            return nullptr;
        }
        return std::make_shared<StandinPipeline>(d);
    }

    std::shared_ptr<MetalAPI::DepthStencilState>
    NewDepthStencilState(const MetalAPI::DepthStencilDescriptor& d) override
    {
        return std::make_shared<StandinDepthStencil>(d);
    }
};

// Hands out its textures in rotation, as a system layer does its drawables, and limits how many
// are out at once.
class StandinLayer final : public MetalAPI::Layer
{
public:
    StandinLayer(MetalAPI::Device& device, MetalAPI::PixelFormat format, uint32_t width, uint32_t height)
        : Width(width), Height(height)
    {
        MetalAPI::TextureDescriptor d;
        d.Format = format;
        d.Width = width;
        d.Height = height;
        d.Usage = MetalAPI::TextureUsageRenderTarget;
        // With a zero width or height there are no textures, and NextDrawable then returns null at
        // once.
        if (width && height)
            for (uint32_t i = 0; i < kDrawableCount; ++i)
                Textures.push_back(device.NewTexture(d));
    }

    // Waits while every drawable is in use: as long as the GPU thread has
    // command buffers to execute, which release them as they present; a
    // second more once it has none (or is held), then none.
    std::shared_ptr<MetalAPI::Drawable> NextDrawable() override
    {
        if (Textures.empty() || !gDrawablesAvailable.load())
            return nullptr;
        {
            std::unique_lock<std::mutex> lock(InUse->Lock);
            auto free = [this] { return InUse->Taken < Textures.size(); };
            // The observer hears once per call that finds nothing free, not once per waiting
            // slice. It runs with InUse->Lock held, so it must not ask this layer for a drawable
            // or drop the last reference to one: both take that lock.
            if (!free())
            {
                std::function<void()> observer;
                {
                    std::lock_guard<std::mutex> settings(gSettingsLock);
                    observer = gDrawableWaitObserver;
                }
                if (observer)
                    observer();
            }
            auto waited = std::chrono::milliseconds(0);
            const auto slice = std::chrono::milliseconds(50);
            // wait_for gives up the lock while it sleeps, which lets Release through. Slices of 50
            // ms in which the GPU is not working add up, so the twentieth reaches one second and
            // ends the wait with null; slices in which it is working add nothing.
            while (!InUse->Freed.wait_for(lock, slice, free))
            {
                // Count only the time in which the GPU could not free one.
                if (!TheGPU().IsWorking())
                    waited += slice;
                if (waited >= std::chrono::seconds(1))
                    return nullptr;
            }
            // Raised under the same lock as the test, so two callers cannot both take the last
            // free drawable.
            ++InUse->Taken;
        }
        // The rotation relies on drawables coming back in the order they were taken. Next is used
        // outside the lock, so one thread at a time may call this for a layer.
        std::shared_ptr<MetalAPI::Texture> texture = Textures[Next];
        Next = (Next + 1) % Textures.size();
        return std::make_shared<StandinDrawable>(std::move(texture), InUse);
    }

    uint32_t GetDrawableWidth() const override { return Width; }
    uint32_t GetDrawableHeight() const override { return Height; }

private:
    uint32_t Width;
    uint32_t Height;
    std::vector<std::shared_ptr<MetalAPI::Texture>> Textures;
    size_t Next = 0;
    // Shared with each drawable handed out, which still has to give back its count if the layer is
    // gone.
    std::shared_ptr<DrawablesInUse> InUse = std::make_shared<DrawablesInUse>();
};
}  // namespace

namespace MetalAPI
{
std::shared_ptr<Device> CreateSystemDefaultDevice()
{
    return std::make_shared<StandinDevice>();
}

// The device is used only to create the textures; the layer keeps no reference to it.
std::shared_ptr<Layer> CreateLayer(const std::shared_ptr<Device>& device, PixelFormat format, uint32_t width,
                                   uint32_t height)
{
    if (!device)
        return nullptr;
    return std::make_shared<StandinLayer>(*device, format, width, height);
}
}  // namespace MetalAPI

namespace MetalStandin
{
uint32_t GetViolationCount()
{
    return gViolations.load();
}
void ResetViolationCount()
{
    gViolations.store(0);
}

// Turning it off also discards the passes kept so far.
void SetKeepRecordedPasses(bool keep)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gKeepPasses = keep;
    if (!keep)
        gKeptPasses.clear();
}

// Swapping empties the store under the lock, so each kept pass is returned once; keeping continues
// if it was on.
std::vector<RecordedPass> TakeRecordedPasses()
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    std::vector<RecordedPass> passes;
    passes.swap(gKeptPasses);
    return passes;
}

// The observer is called on the GPU thread; an empty function removes it.
void SetPassExecutionObserver(std::function<void(const RecordedPass&)> observer)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gPassObserver = std::move(observer);
}

uint32_t GetPresentedDrawableCount()
{
    return gPresentedDrawables.load();
}

void HoldGPUThread()
{
    TheGPU().Hold();
}
void ReleaseGPUThread()
{
    TheGPU().Release();
}
void WaitUntilIdle()
{
    TheGPU().WaitUntilIdle();
}
uint32_t GetPendingCommandBufferCount()
{
    return TheGPU().GetPending();
}

// While false, new NextDrawable calls return null without waiting; a call already waiting is not
// cut short.
void SetDrawablesAvailable(bool available)
{
    gDrawablesAvailable.store(available);
}

void SetPresentsInStep(uint32_t every)
{
    // Reset before the new interval is set, so that counting under it begins at zero: with 3, the
    // third, sixth and ninth presents wait. Zero turns waiting off.
    gCommittedPresents.store(0);
    gPresentsInStep.store(every);
}

uint32_t GetPresentsInStep() { return gPresentsInStep.load(); }

uint32_t GetCommitsWaitingInStep() { return TheGPU().GetWaiting(); }

// Affects later lookups only; functions already handed out stay valid. An empty name takes none
// away.
void SetMissingFunction(const std::string& name)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gMissingFunction = name;
}

// Stores text for GetFunctionSourceOverride to find; an empty source removes the entry.
void SetFunctionSource(const std::string& function, const std::string& source)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    if (source.empty())
        gFunctionSources.erase(function);
    else
        gFunctionSources[function] = source;
}

void SetReplayEnabled(bool enabled)
{
    gReplay.store(enabled);
}

bool IsReplayEnabled()
{
    return gReplay.load();
}

// Called on the GPU thread, once for each presented drawable, and only when the buffer was
// replayed.
void SetPresentHook(std::function<void(MetalAPI::Texture*)> hook)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gPresentHook = std::move(hook);
}

// Called on the thread that asks for the drawable, not on the GPU thread.
void SetDrawableWaitObserver(std::function<void()> observer)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gDrawableWaitObserver = std::move(observer);
}

// With replay off this returns false and leaves the outputs untouched.
bool ReadTexturePixels(MetalAPI::Texture* texture, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height)
{
    return gReplay.load() && MetalStandinReplay::ReadPixels(texture, rgba, width, height);
}

// Runs work in commit order behind everything already submitted, by way of a command buffer
// without passes, and returns when it is done. It blocks as long as the GPU thread is held, and
// calling it on that thread would wait for itself.
void RunOnGPUThread(std::function<void()> work)
{
    auto buffer = std::make_shared<StandinCommandBuffer>();
    std::promise<void> done;
    // Capturing by reference works because this function does not return, and so keeps work and
    // done alive, until the GPU thread has called set_value.
    buffer->Work = [&] {
        work();
        done.set_value();
    };
    buffer->Commit();
    done.get_future().wait();
}
}  // namespace MetalStandin

namespace MetalStandinReplay
{
// Copies the text out under the lock, so a later SetFunctionSource cannot change it for the
// caller. When there is no override, source is left as it was.
bool GetFunctionSourceOverride(const std::string& function, std::string& source)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    auto found = gFunctionSources.find(function);
    if (found == gFunctionSources.end())
        return false;
    source = found->second;
    return true;
}
}  // namespace MetalStandinReplay
