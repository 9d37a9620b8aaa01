/*
 * Collects timings, sums and last values from the game, render and other threads and turns them
 * into per-counter histories. Feeding calls change only the running value or tick count of a
 * counter; histories are written when a sample is taken. Game-thread counters are sampled in
 * Render and travel as a render task, while the others are sampled directly under ProfilerMutex.
 * The enabled set exists twice: the configuration's words, edited by the game thread, and an
 * atomic copy that follows through mask tasks. Every task passes through PostTask to the current
 * poster and comes back through ExecuteRenderTask into HandleTask.
 */
#include "Engine/Framework/Profiler.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Core/Memory.h"
#include "Core/Platform.h"
#include "Core/Timer.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/Font.h"
#include "Engine/Scene/ResourceManager.h"

Profiler gProfiler;

namespace
{
// The fixed part of a counter, copied into Counters by the constructor. The row index is the
// counter id, so a new id needs its row at the same position in the table.
struct CounterDefinition
{
    const char* Name;
    uint32_t Thread;
    uint32_t Mode;
    bool ShowMinAvgMax;
    // With ShowMinAvgMax the arguments are minimum, average, maximum; without it they are average,
    // maximum. The format may take fewer values than it is given, but never more.
    const char* Format;
    // Values that map to 0 and 1 in the graph. The two must differ, because TakeSample divides by
    // their distance.
    float GraphMin, GraphMax;
};

const char* const F3 = "%.2f/%.2f/%.2f";
const char* const F2 = "%.2f/%.2f";
const char* const I3 = "%.0f/%.0f/%.0f";
const char* const I2 = "%.0f/%.0f";

const uint32_t G = PROFILERTHREAD_GAME;
const uint32_t R = PROFILERTHREAD_RENDER;
const uint32_t O = PROFILERTHREAD_OTHER;
const uint32_t TIMER = PROFILERMODE_TIMER;
const uint32_t ACC = PROFILERMODE_ACCUMULATE;
const uint32_t REP = PROFILERMODE_REPLACE;

// One row per counter id, in id order.
const CounterDefinition kCounters[PROFILE_MAX] = {
    {"FPS", R, REP, true, F3, 10, 60},
    {"FrameTime", R, REP, true, F3, 10, 50},
    {"MainFrameTime", G, REP, true, F3, 10, 50},
    {"MainIdle", G, TIMER, true, F3, 10, 100},
    {"RenderIdle", R, REP, true, F3, 10, 100},
    {"RenderFrame", G, TIMER, true, F3, 0, 30},
    {"D3DPresent", R, TIMER, true, F3, 0, 30},
    {"RenderRound", R, REP, true, F3, 0, 30},
    {"GPUSync", R, TIMER, true, F3, 0, 60},
    {"Instancing", R, TIMER, true, F3, 0, 60},
    {"DrawCalls", R, REP, true, I3, 0, 3000},
    {"Triangles", R, REP, true, I3, 0, 500000},
    {"ParticleTime", R, TIMER, false, F2, 0, 30},
    {"ParticleRenderTime", R, TIMER, false, F2, 0, 30},
    {"ParticleMultiplier", R, ACC, true, F3, 0, 1},
    {"PartOnScr", R, ACC, false, F2, 0, 200000},
    {"SFXTime", R, TIMER, false, F2, 0, 30},
    {"VisibleEntities", G, ACC, false, I2, 0, 1000},
    {"DynamicGeometry", R, ACC, false, F2, 0, 1024},
    {"UIInst", R, REP, false, I2, 0, 50000},
    {"VideoDecode", R, TIMER, true, F3, 4, 30},
    {"Animation", G, TIMER, false, F2, 0, 30},
    {"Culling", G, TIMER, false, F2, 0, 30},
    {"RenderTestA", R, TIMER, false, F2, 0, 30},
    {"RenderTestB", R, TIMER, false, F2, 0, 30},
    {"TotalFrameTime", G, REP, true, F3, 0, 100},
    {"GameTickCount", G, REP, true, "%.0f/%.2f/%.0f", 0, 10},
    {"GameTick", G, TIMER, true, F3, 0, 30},
    {"BTTick", G, TIMER, true, F3, 0, 30},
    {"LOS", G, TIMER, false, F2, 0, 10},
    {"LOSTriangles", G, ACC, false, I2, 0, 30000},
    {"Pathfinding", G, TIMER, false, F2, 0, 10},
    {"CPUSkinning", G, TIMER, false, F2, 0, 10},
    {"LuaAllocTime", G, TIMER, false, F2, 0, 10},
    {"LuaAllocNum", G, ACC, false, F2, 0, 1024},
    {"LuaGCTime", G, TIMER, false, F2, 0, 10},
    {"LuaGCMem", G, ACC, false, F2, 0, 16384},
    {"LuaMem", G, REP, false, F2, 0, 16384},
    {"EntityInst", G, REP, false, F2, 0, 100000},
    {"PhysicsTime", G, TIMER, false, F2, 0, 10},
    {"OtherTick", O, TIMER, false, F2, 0, 30},
    {"MemoryFree", G, REP, true, F3, 0, 128},
    {"SoundInstances", O, REP, false, F2, 0, 50},
    {"ZombieSoundInstances", O, REP, false, F2, 0, 50},
    {"SoundRoundTime", O, REP, false, F2, 0, 100},
    {"SoundTick", O, REP, false, F2, 0, 30},
    {"SoundDecodeTime", O, TIMER, false, F2, 0, 30},
    {"SoundUploadTime", O, TIMER, false, F2, 0, 30},
    {"SoundBytesDecoded", O, REP, false, F2, 0, 65536},
    // These three show minimum and average: min/avg/max flag, two-value format.
    {"NetTick(Main)", G, TIMER, true, F2, 0, 15},
    {"NetTick(Other)", O, REP, true, F2, 0, 15},
    {"NetSentB", O, ACC, false, I2, 0, 1000},
    {"NetSentPackets", O, ACC, false, I2, 0, 10},
    {"NetSentEntity", O, ACC, false, I2, 0, 200},
    {"NetSentEntityB", O, ACC, false, I2, 0, 1000},
    {"NetSentPacketAck", O, ACC, false, I2, 0, 200},
    {"NetSentPacketAckB", O, ACC, false, I2, 0, 1000},
    {"NetSentMethod", O, ACC, false, I2, 0, 200},
    {"NetSentMethodB", O, ACC, false, I2, 0, 1000},
    {"NetChatEntry", O, ACC, false, I2, 0, 200},
    {"NetChatEntryB", O, ACC, false, I2, 0, 1000},
    {"NetSentTemplateID", O, ACC, false, I2, 0, 200},
    {"NetRecvB", O, ACC, false, I2, 0, 1000},
    {"NetRecvPackets", O, ACC, false, I2, 0, 10},
    {"NetLatency", O, REP, true, I2, 0, 500},
    {"NetPacketLoss", O, REP, false, I2, 0, 10},
    {"NetDynamicMID", G, REP, false, I2, 0, 2000},
    {"NetStaticMID", G, REP, false, I2, 0, 2000},
    {"MPPropsEntityTickNum", G, REP, false, I2, 0, 100},
    {"MPPropsEntityTickSrvNum", G, REP, false, I2, 0, 100},
    {"ResourceLoading", O, TIMER, false, F2, 0, 30},
    {"TestA", G, TIMER, false, F2, 0, 30},
    {"TestB", G, TIMER, false, F2, 0, 30},
    {"TestC", G, TIMER, false, F2, 0, 30},
    {"TestD", G, TIMER, false, F2, 0, 30},
    {"TestE", G, TIMER, false, F2, 0, 30},
    {"TestF", G, TIMER, false, F2, 0, 30},
    {"TestG", G, TIMER, false, F2, 0, 30},
    {"TestH", G, TIMER, false, F2, 0, 30},
    {"TestI", G, TIMER, false, F2, 0, 30},
    {"TestJ", G, TIMER, false, F2, 0, 30},
    {"TestK", G, TIMER, false, F2, 0, 30},
    {"TestL", G, REP, true, F3, 0, 10},
    {"TestM", R, TIMER, false, F2, 0, 30},
    {"Alloc.Count", R, REP, false, F2, 0, 100000},
    {"Alloc.Size", R, REP, false, F2, 0, 100000000},
    {"Alloc.Size.KB", R, REP, false, F2, 0, 100000},
    {"Alloc.Size.MB", R, REP, false, F2, 0, 10},
};

// Render tasks of the profiler begin with this header.
struct TaskHeader
{
    // The header is copied as raw bytes to the front of each payload, with the sub-command's data
    // following directly behind it.
    void (*Handler)(const void*, uint32_t);
    void* Null;
    uint32_t SubCommand;
    // Lets the static handler find its profiler. The object has to outlive every task that is
    // still queued with this pointer.
    Profiler* Owner;
};

// Default poster: runs the task inside the posting call and ignores the opcode, so mask changes
// and samples take effect before PostTask returns.
void ExecuteAtOnce(uint32_t, const void* payload, uint32_t length) { Profiler::ExecuteRenderTask(payload, length); }

Profiler::RenderTaskPoster gPoster = ExecuteAtOnce;
Profiler::ClockFunction gClock = PlatformGetAbsoluteTime;

// The division is done in double, since a large tick count would lose its low digits if it were
// narrowed to float first.
float TicksToMilliseconds(int64_t ticks) { return static_cast<float>(static_cast<double>(ticks) / Timer::TicksPerMillisecond); }

// Reads the next size bytes of a payload and moves the cursor past them. When too few bytes
// remain, neither the cursor nor the output is touched, so calls can be chained with && and stop
// at the first short read.
bool Take(const uint8_t*& data, const uint8_t* end, void* out, size_t size)
{
    if (static_cast<size_t>(end - data) < size)
        return false;
    // Copied bytewise because a field inside a payload need not be aligned for its type.
    std::memcpy(out, data, size);
    data += size;
    return true;
}
}  // namespace

Profiler::Profiler()
{
    // Zeroing also sets the state the table does not cover: nesting counts, elapsed ticks, values
    // and the history position all start at 0.
    std::memset(static_cast<void*>(Counters), 0, sizeof(Counters));
    for (uint32_t i = 0; i < PROFILE_MAX; ++i)
    {
        ProfilerCounter& c = Counters[i];
        const CounterDefinition& d = kCounters[i];
        c.OwningThread = d.Thread;
        c.Mode = d.Mode;
        c.Name = d.Name;
        c.Format = d.Format;
        c.ShowMinAvgMax = d.ShowMinAvgMax;
        c.GraphMin = d.GraphMin;
        c.GraphMax = d.GraphMax;
    }
    // All counters start disabled here; bits appear only when a mask task is handled.
    for (auto& word : RenderEnabledMask)
        word.store(0, std::memory_order_relaxed);
}

Profiler::~Profiler() { BR_ASSERT(!Font); }

void Profiler::SetRenderTaskPoster(RenderTaskPoster poster) { gPoster = poster ? poster : ExecuteAtOnce; }

// The clock has to deliver the ticks that Timer::TicksPerMillisecond counts, as elapsed ticks are
// converted with that factor. Changing it while a timer runs would subtract a start taken from a
// different clock.
void Profiler::SetClock(ClockFunction clock) { gClock = clock ? clock : PlatformGetAbsoluteTime; }

const ProfilerCounter& Profiler::GetCounter(uint32_t profilerId) const
{
    // A bad id is reported and answered with counter 0, so the returned reference is valid in
    // either case.
    if (!BR_CHECK(profilerId < PROFILE_MAX))
        return Counters[0];
    return Counters[profilerId];
}

bool Profiler::IsRenderEnabled(uint32_t profilerId) const
{
    if (profilerId >= PROFILE_MAX)
        return false;
    // Counter 70, for example, is bit 6 of word 2. Relaxed order is enough because the bit only
    // switches measuring on or off and no other data is published through it.
    return (RenderEnabledMask[profilerId / 32].load(std::memory_order_relaxed) >> (profilerId % 32)) & 1u;
}

// The reference is taken to a valid counter even for a bad id; the id check
// comes first in every condition, and the operation stops after the report.
#define BR_PROFILER_COUNTER() ProfilerCounter& profiler = Counters[profilerId < PROFILE_MAX ? profilerId : 0]

void Profiler::Accumulate(uint32_t profilerId, uint32_t thread, float value)
{
    BR_PROFILER_COUNTER();
    BR_ASSERT(profilerId<PROFILE_MAX && profiler.OwningThread==thread && profiler.Mode==PROFILERMODE_ACCUMULATE);
    if (profilerId >= PROFILE_MAX)
        return;
    // Game and render counters are fed by their one owning thread, so they are updated without the
    // lock and whether or not they are enabled.
    if (profiler.OwningThread != PROFILERTHREAD_OTHER)
    {
        profiler.Value += value;
        return;
    }
    // Tested before the lock, so that a disabled counter costs the feeding threads no mutex.
    if (!IsRenderEnabled(profilerId))
        return;
    ScopedCriticalSection lock(ProfilerMutex);
    profiler.Value += value;
}

void Profiler::SetValue(uint32_t profilerId, uint32_t thread, float value)
{
    BR_PROFILER_COUNTER();
    BR_ASSERT(profilerId<PROFILE_MAX && profiler.OwningThread==thread && profiler.Mode==PROFILERMODE_REPLACE);
    if (profilerId >= PROFILE_MAX)
        return;
    if (profiler.OwningThread != PROFILERTHREAD_OTHER)
    {
        profiler.Value = value;
        return;
    }
    if (!IsRenderEnabled(profilerId))
        return;
    ScopedCriticalSection lock(ProfilerMutex);
    profiler.Value = value;
}

// Counters of other threads may be fed by several threads at once (the
// resource loader and a synchronous load on the game thread both time
// "ResourceLoading"): their whole start and stop run under the mutex.
void Profiler::StartTimer(uint32_t profilerId, uint32_t thread)
{
    // The id is tested first because the array is indexed right after it; a bad id falls through
    // to the unlocked step, which reports it and returns.
    if (profilerId < PROFILE_MAX && Counters[profilerId].OwningThread == PROFILERTHREAD_OTHER)
    {
        ScopedCriticalSection lock(ProfilerMutex);
        StartTimerUnlocked(profilerId, thread);
        return;
    }
    StartTimerUnlocked(profilerId, thread);
}

void Profiler::StopTimer(uint32_t profilerId, uint32_t thread)
{
    if (profilerId < PROFILE_MAX && Counters[profilerId].OwningThread == PROFILERTHREAD_OTHER)
    {
        ScopedCriticalSection lock(ProfilerMutex);
        StopTimerUnlocked(profilerId, thread);
        return;
    }
    StopTimerUnlocked(profilerId, thread);
}

void Profiler::StartTimerUnlocked(uint32_t profilerId, uint32_t thread)
{
    BR_PROFILER_COUNTER();
    BR_ASSERT(profilerId<PROFILE_MAX && profiler.OwningThread==thread && profiler.Mode==PROFILERMODE_TIMER);
    if (profilerId >= PROFILE_MAX)
        return;
    // The nesting count goes up even when the counter is disabled, so that the matching stop finds
    // its balance. Only the outermost start looks at the mask: a counter enabled in the middle of
    // a nest begins measuring with the next outermost start.
    if (profiler.TimerEnabledCount++ != 0 || !IsRenderEnabled(profilerId))
        return;
    BR_ASSERT(!profiler.TimerEnabled);
    profiler.TimerEnabled = true;
    profiler.TimerStart = gClock();
}

void Profiler::StopTimerUnlocked(uint32_t profilerId, uint32_t thread)
{
    BR_PROFILER_COUNTER();
    BR_ASSERT(profilerId<PROFILE_MAX && profiler.OwningThread==thread && profiler.Mode==PROFILERMODE_TIMER && profiler.TimerEnabledCount>0);
    if (profilerId >= PROFILE_MAX)
        return;
    // The count is lowered first, so inner stops end here. TimerEnabled is false when the
    // outermost start found the counter disabled, and then there is no start time to subtract.
    if (--profiler.TimerEnabledCount != 0 || !profiler.TimerEnabled)
        return;
    profiler.TimerEnabled = false;
    // Added up, since a timer may run several times between two samples. With starts at 100 and
    // 120 and stops at 150 and 180, the nested pair is ignored and 80 ticks are added.
    profiler.ElapsedTime += gClock() - profiler.TimerStart;
}

#undef BR_PROFILER_COUNTER

void Profiler::Init(uint32_t* enabledSet)
{
    LoadFont();
    SetEnabledSet(enabledSet);
}

// The overlay font "vuzev$l.ttf", loaded and waited for; without the
// resource system there is none and the overlay draws nothing.
void Profiler::LoadFont()
{
    // Returns early if the font is already there, so repeated calls take just one reference, which
    // Close gives back.
    if (Font.load(std::memory_order_acquire) || !gResourceManager.IsInitialized())
        return;
    ::Font* font =
        static_cast<::Font*>(gResourceManager.GetResource(RESOURCECLASS_FONT, "vuzev$l.ttf", 0, true, 0));
    if (!font)
        return;
    font->EnsureLoaded(true);
    // Published only after EnsureLoaded: the release store pairs with the acquire load in GetFont,
    // so a thread that sees the pointer also sees the loading work done before it.
    Font.store(font, std::memory_order_release);
}

void Profiler::Close()
{
    ::Font* font = Font.load(std::memory_order_acquire);
    if (!font)
        return;
    // Overlay draws already asked for finish with the font before it goes.
    gBrenilRenderer.FlushTasks(true);
    // The pointer is cleared before the reference is dropped, so GetFont cannot hand out a font
    // that this profiler no longer holds.
    Font.store(nullptr, std::memory_order_release);
    font->Release();
}

// Adopts the caller's words as the live set. They are kept by pointer and must stay valid until
// another set, or null, replaces them; null posts nothing and leaves the render thread's mask as
// it was.
void Profiler::SetEnabledSet(uint32_t* enabledSet)
{
    EnabledSet = enabledSet;
    if (!enabledSet)
        return;
    PostMask(enabledSet, PROFILER_MASK_SET);
    // Posted after the mask, so histories and graphs are emptied once the new set is in force.
    PostTask(PROFILER_TASK_CLEAR, nullptr, 0);
}

// Changes the configuration's words in place and posts the same change for the render thread's
// copy. Without an enabled set there is nothing to change and the call does nothing.
void Profiler::EnableProfiler(const char* name, bool enable)
{
    if (!EnabledSet)
        return;
    // Tries again for a font that Init could not get, for instance because the resource system was
    // not yet initialized.
    if (!Font)
        LoadFont();

    uint32_t mask[MASK_WORDS] = {0, 0, 0};
    if (!name)
    {
        for (auto& word : mask)
            word = 0xFFFFFFFFu;
    }
    else
    {
        // The search text is lowered like the counter names, which makes the match
        // case-insensitive. Text beyond 255 characters is cut off.
        char wanted[256];
        size_t length = 0;
        for (; name[length] && length < sizeof(wanted) - 1; ++length)
            wanted[length] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[length])));
        wanted[length] = 0;
        for (uint32_t i = 0; i < PROFILE_MAX; ++i)
        {
            char lowered[64];
            size_t n = 0;
            for (const char* p = Counters[i].Name; *p && n < sizeof(lowered) - 1; ++p)
                lowered[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
            lowered[n] = 0;
            // A substring can select several counters: "sound" also matches
            // "ZombieSoundInstances". "loading" matches only "ResourceLoading", id 70, and gives
            // the mask {0, 0, 64}.
            if (std::strstr(lowered, wanted))
                mask[i / 32] |= 1u << (i % 32);
        }
    }

    // Only the selected bits change. The delta is posted, not the resulting set, and HandleTask
    // applies the same operation to its own copy.
    for (uint32_t w = 0; w < MASK_WORDS; ++w)
        EnabledSet[w] = enable ? (EnabledSet[w] | mask[w]) : (EnabledSet[w] & ~mask[w]);
    PostMask(mask, enable ? PROFILER_MASK_OR : PROFILER_MASK_ANDNOT);
}

void Profiler::Render(uint32_t screenWidth, uint32_t screenHeight)
{
    // Posted before the draw task, so that the overlay of this frame already finds this frame's
    // game-thread samples.
    SendGameThreadValues();
    // Screen pixels, y growing downwards.
    Matrix view, projection;
    view.LoadIdentity();
    projection.LoadOrthoOffCenterLH(0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight), 0.0f,
                                    0.0f, 1.0f);
    // The overlay's camera goes to the renderer only: the game thread keeps
    // the scene's, which the next logic step's world picks project with.
    const GameCameraState sceneCamera = gBrenilRenderer.GetGameCamera();
    // SetCamera replaces the game thread's camera state as well, hence the copy taken before it
    // and the restore after it.
    gBrenilRenderer.SetCamera(view, projection, Matrix::ONE);
    gBrenilRenderer.RestoreGameCamera(sceneCamera);
    const uint32_t size[2] = {screenWidth, screenHeight};
    PostTask(PROFILER_TASK_DRAW, size, sizeof(size));
}

// Closes the sampling period of all game-thread counters and sends the enabled ones as one task.
// Their histories are written only when that task is handled, so the game thread does not touch
// them here.
void Profiler::SendGameThreadValues()
{
    struct Pair
    {
        uint32_t Id;
        float Value;
    };
    // Sent as raw bytes and cut off after the last used pair. All fields are four bytes wide, so
    // there is no padding, and HandleTask can read count, id, value in sequence.
    struct
    {
        uint32_t Count;
        Pair Pairs[PROFILE_MAX];
    } samples;
    samples.Count = 0;

    for (uint32_t i = 0; i < PROFILE_MAX; ++i)
    {
        ProfilerCounter& c = Counters[i];
        if (c.OwningThread != PROFILERTHREAD_GAME)
            continue;
        if (c.Mode == PROFILERMODE_TIMER)
        {
            // The milliseconds stay in Value for readers of GetCounter. A timer still running adds
            // its ticks only at its stop, so a span crossing this point lands whole in a later
            // sample.
            c.Value = TicksToMilliseconds(c.ElapsedTime);
            c.ElapsedTime = 0;
        }
        // Disabled counters are left out of the task but have their period closed all the same, so
        // enabling one later does not deliver a backlog.
        if (EnabledSet && ((EnabledSet[i / 32] >> (i % 32)) & 1u))
            samples.Pairs[samples.Count++] = {i, c.Value};
    }
    // Three enabled counters, for example, make 4 + 3 * 8 = 28 bytes.
    PostTask(PROFILER_TASK_SAMPLES, &samples, 4 + samples.Count * sizeof(Pair));
    // The sums are already copied into the samples. Replace values are kept, so they are sampled
    // again each frame until a new one is set.
    for (ProfilerCounter& c : Counters)
        if (c.OwningThread == PROFILERTHREAD_GAME && c.Mode == PROFILERMODE_ACCUMULATE)
            c.Value = 0;
}

void Profiler::PostMask(const uint32_t* mask, uint32_t operation)
{
    uint32_t data[MASK_WORDS + 1];
    std::memcpy(data, mask, MASK_WORDS * 4);
    data[MASK_WORDS] = operation;
    PostTask(PROFILER_TASK_MASK, data, sizeof(data));
}

void Profiler::PostTask(uint32_t subCommand, const void* data, uint32_t length)
{
    // Sized for the largest payload, a samples task with every counter: a count and PROFILE_MAX
    // pairs of 8 bytes. A larger sub-command would be reported and dropped by the check below.
    uint8_t payload[sizeof(TaskHeader) + 4 + PROFILE_MAX * 8];
    if (!BR_CHECK(length <= sizeof(payload) - sizeof(TaskHeader)))
        return;
    TaskHeader header;
    // Gives the padding bytes and the Null field a defined zero before the header is copied out as
    // bytes.
    std::memset(static_cast<void*>(&header), 0, sizeof(header));
    header.Handler = &Profiler::ExecuteRenderTask;
    header.SubCommand = subCommand;
    header.Owner = this;
    std::memcpy(payload, &header, sizeof(header));
    if (length)
        std::memcpy(payload + sizeof(header), data, length);
    // The payload lives on this stack frame, so a poster that runs the task later has to copy the
    // bytes before it returns.
    gPoster(PROFILER_RENDERTASK_OPCODE, payload, static_cast<uint32_t>(sizeof(header) + length));
}

void Profiler::ExecuteRenderTask(const void* payload, uint32_t length)
{
    const uint8_t* data = static_cast<const uint8_t*>(payload);
    const uint8_t* end = data + length;
    TaskHeader header;
    if (!BR_CHECK(payload && Take(data, end, &header, sizeof(header)) && header.Owner))
        return;
    // Take has moved the cursor past the header, so the handler sees the sub-command's data only.
    header.Owner->HandleTask(header.SubCommand, data, end);
}

// Runs one sub-command against the profiler's state. Each read is bounded by the payload's end,
// and a payload that is too short is reported and abandoned.
void Profiler::HandleTask(uint32_t subCommand, const uint8_t* data, const uint8_t* end)
{
    switch (subCommand)
    {
    case PROFILER_TASK_MASK:
    {
        uint32_t mask[MASK_WORDS];
        uint32_t operation = 0;
        if (!BR_CHECK(Take(data, end, mask, sizeof(mask)) && Take(data, end, &operation, 4)))
            return;
        for (uint32_t w = 0; w < MASK_WORDS; ++w)
        {
            // A separate load and store is enough, without an atomic read-modify-write, as long as
            // one thread alone executes these tasks.
            const uint32_t old = RenderEnabledMask[w].load(std::memory_order_relaxed);
            uint32_t word = old;
            switch (operation)
            {
            case PROFILER_MASK_OR: word = old | mask[w]; break;
            case PROFILER_MASK_ANDNOT: word = old & ~mask[w]; break;
            case PROFILER_MASK_SET: word = mask[w]; break;
            case PROFILER_MASK_XOR: word = old ^ mask[w]; break;
            // An unknown operation is reported and the word is stored back unchanged.
            default: BR_ASSERT(false && "Unknown profiler mask operation"); break;
            }
            RenderEnabledMask[w].store(word, std::memory_order_relaxed);
        }
        break;
    }
    case PROFILER_TASK_DRAW:
    {
        uint32_t size[2];
        if (!BR_CHECK(Take(data, end, size, sizeof(size))))
            return;
        _Render(size[0], size[1]);
        break;
    }
    case PROFILER_TASK_SAMPLES:
    {
        uint32_t count = 0;
        if (!BR_CHECK(Take(data, end, &count, 4)))
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t id = 0;
            float value = 0;
            if (!BR_CHECK(Take(data, end, &id, 4) && Take(data, end, &value, 4)))
                return;
            // The pair has already been consumed, so a bad id is skipped and the remaining samples
            // are still taken.
            if (BR_CHECK(id < PROFILE_MAX))
                TakeSample(id, value);
        }
        break;
    }
    case PROFILER_TASK_CLEAR:
        for (ProfilerCounter& c : Counters)
        {
            std::memset(c.History, 0, sizeof(c.History));
            std::memset(c.GraphValues, 0, sizeof(c.GraphValues));
        }
        break;
    default:
        BR_ASSERT(false && "Unknown profiler render task");
        break;
    }
}

// Takes one sample of every counter not owned by the game thread, enabled or not. Since it writes
// histories directly, it belongs on the thread that also handles the samples tasks.
void Profiler::SampleRenderAndOtherCounters()
{
    // Held for the whole pass, so that no other thread can add to a counter between reading its
    // value and clearing it.
    ScopedCriticalSection lock(ProfilerMutex);
    for (uint32_t i = 0; i < PROFILE_MAX; ++i)
    {
        ProfilerCounter& c = Counters[i];
        if (c.OwningThread == PROFILERTHREAD_GAME)
            continue;
        float value = c.Value;
        if (c.Mode == PROFILERMODE_TIMER)
        {
            value = TicksToMilliseconds(c.ElapsedTime);
            c.ElapsedTime = 0;
        }
        else if (c.Mode == PROFILERMODE_ACCUMULATE)
            c.Value = 0;
        TakeSample(i, value);
    }
}

// Appends one value to the counter's ring of 159 slots, in raw form for the statistics and scaled
// to 0..1 for the graph.
void Profiler::TakeSample(uint32_t profilerId, float value)
{
    ProfilerCounter& c = Counters[profilerId];
    // The position is checked before use, so an index outside the ring falls back to slot 0.
    const uint32_t slot = c.HistoryPosition < ProfilerCounter::HISTORY_SIZE ? c.HistoryPosition : 0;
    c.History[slot] = value;
    // The FPS counter holds a frame time in milliseconds and is drawn as a rate.
    float y = value;
    // A frame of 20 ms is drawn as 50 FPS, which on the range 10 to 60 gives a height of 0.8. A
    // frame time of zero has no rate and is drawn at the top of the graph.
    if (profilerId == PROFILE_FPS)
        y = value > 0 ? 1000.0f / value : c.GraphMax;
    float g = (y - c.GraphMin) / (c.GraphMax - c.GraphMin);
    // Written as a negation so that a NaN, for which every comparison is false, also becomes 0.
    if (!(g > 0))
        g = 0;
    else if (g > 1)
        g = 1;
    c.GraphValues[slot] = g;
    ++c.SampleCount;
    c.HistoryPosition = slot + 1 < ProfilerCounter::HISTORY_SIZE ? slot + 1 : 0;
}

// Derives minimum, average and maximum from the raw history. The order of the samples does not
// matter for these, so the ring is read from slot 0 regardless of where the next sample goes.
void Profiler::FormatStatistics(uint32_t profilerId, char* buffer, uint32_t bufferSize) const
{
    if (!BR_CHECK(buffer && bufferSize > 0))
        return;
    // Ended at once, so every early return below leaves an empty string and not old buffer
    // contents.
    buffer[0] = 0;
    if (!BR_CHECK(profilerId < PROFILE_MAX))
        return;
    const ProfilerCounter& c = Counters[profilerId];
    if (c.SampleCount == 0)
        return;
    // Until the ring has wrapped, only the first SampleCount slots have been written; afterwards
    // all 159 count.
    const uint32_t n = c.SampleCount < ProfilerCounter::HISTORY_SIZE ? c.SampleCount : ProfilerCounter::HISTORY_SIZE;
    float minimum = c.History[0], maximum = c.History[0], sum = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float v = c.History[i];
        minimum = v < minimum ? v : minimum;
        maximum = v > maximum ? v : maximum;
        sum += v;
    }
    float mean = sum / static_cast<float>(n);
    if (profilerId == PROFILE_FPS)
    {
        // A rate is the inverse of a frame time, so the longest frame gives the lowest rate and
        // minimum and maximum swap. Frames of 10, 20 and 40 ms show 25 as minimum, 100 as maximum
        // and about 42.86 as the mean, which is the rate of the mean frame time, not the mean of
        // the rates.
        const float shownMin = maximum > 0 ? 1000.0f / maximum : 0;
        const float shownMean = mean > 0 ? 1000.0f / mean : 0;
        const float shownMax = minimum > 0 ? 1000.0f / minimum : 0;
        minimum = shownMin;
        mean = shownMean;
        maximum = shownMax;
    }
    const uint32_t size = bufferSize < 256 ? bufferSize : 256;
    // Samples 2, 4 and 9 print as "2.00/5.00/9.00" with the flag and F3, and as "5.00/9.00"
    // without the flag and with F2. With the flag and a two-value format, printf ignores the
    // surplus maximum.
    if (c.ShowMinAvgMax)
        std::snprintf(buffer, size, c.Format, minimum, mean, maximum);
    else
        std::snprintf(buffer, size, c.Format, mean, maximum);
}
