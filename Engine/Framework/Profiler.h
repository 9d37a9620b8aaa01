// The engine's fixed set of performance counters. Any thread feeds them by id;
// once per rendered frame each counter contributes one sample to its history.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/CriticalSection.h"

enum ProfilerId : uint32_t
{
    PROFILE_FPS = 0,
    PROFILE_FRAMETIME,
    PROFILE_MAINFRAMETIME,
    PROFILE_MAINIDLE,
    PROFILE_RENDERIDLE,
    PROFILE_RENDERFRAME,
    PROFILE_D3DPRESENT,
    PROFILE_RENDERROUND,
    PROFILE_GPUSYNC,
    PROFILE_INSTANCING,
    PROFILE_DRAWCALLS,  // 10
    PROFILE_TRIANGLES,
    PROFILE_PARTICLETIME,
    PROFILE_PARTICLERENDERTIME,
    PROFILE_PARTICLEMULTIPLIER,
    PROFILE_PARTONSCR,
    PROFILE_SFXTIME,
    PROFILE_VISIBLEENTITIES,
    PROFILE_DYNAMICGEOMETRY,
    PROFILE_UIINST,
    PROFILE_VIDEODECODE,  // 20
    PROFILE_ANIMATION,
    PROFILE_CULLING,
    PROFILE_RENDERTESTA,
    PROFILE_RENDERTESTB,
    PROFILE_TOTALFRAMETIME,
    PROFILE_GAMETICKCOUNT,
    PROFILE_GAMETICK,
    PROFILE_BTTICK,
    PROFILE_LOS,
    PROFILE_LOSTRIANGLES,  // 30
    PROFILE_PATHFINDING,
    PROFILE_CPUSKINNING,
    PROFILE_LUAALLOCTIME,
    PROFILE_LUAALLOCNUM,
    PROFILE_LUAGCTIME,
    PROFILE_LUAGCMEM,
    PROFILE_LUAMEM,
    PROFILE_ENTITYINST,
    PROFILE_PHYSICSTIME,
    PROFILE_OTHERTICK,  // 40
    PROFILE_MEMORYFREE,
    PROFILE_SOUNDINSTANCES,
    PROFILE_ZOMBIESOUNDINSTANCES,
    PROFILE_SOUNDROUNDTIME,
    PROFILE_SOUNDTICK,
    PROFILE_SOUNDDECODETIME,
    PROFILE_SOUNDUPLOADTIME,
    PROFILE_SOUNDBYTESDECODED,
    PROFILE_NETTICKMAIN,
    PROFILE_NETTICKOTHER,  // 50
    PROFILE_NETSENTB,
    PROFILE_NETSENTPACKETS,
    PROFILE_NETSENTENTITY,
    PROFILE_NETSENTENTITYB,
    PROFILE_NETSENTPACKETACK,
    PROFILE_NETSENTPACKETACKB,
    PROFILE_NETSENTMETHOD,
    PROFILE_NETSENTMETHODB,
    PROFILE_NETCHATENTRY,
    PROFILE_NETCHATENTRYB,  // 60
    PROFILE_NETSENTTEMPLATEID,
    PROFILE_NETRECVB,
    PROFILE_NETRECVPACKETS,
    PROFILE_NETLATENCY,
    PROFILE_NETPACKETLOSS,
    PROFILE_NETDYNAMICMID,
    PROFILE_NETSTATICMID,
    PROFILE_MPPROPSENTITYTICKNUM,
    PROFILE_MPPROPSENTITYTICKSRVNUM,
    PROFILE_RESOURCELOADING,  // 70
    PROFILE_TESTA,
    PROFILE_TESTB,
    PROFILE_TESTC,
    PROFILE_TESTD,
    PROFILE_TESTE,
    PROFILE_TESTF,
    PROFILE_TESTG,
    PROFILE_TESTH,
    PROFILE_TESTI,
    PROFILE_TESTJ,  // 80
    PROFILE_TESTK,
    PROFILE_TESTL,
    PROFILE_TESTM,
    PROFILE_ALLOCCOUNT,
    PROFILE_ALLOCSIZE,
    PROFILE_ALLOCSIZEKB,
    PROFILE_ALLOCSIZEMB,
    PROFILE_MAX  // 88
};

// Which thread feeds a counter.
enum : uint32_t
{
    PROFILERTHREAD_GAME = 0,
    PROFILERTHREAD_RENDER = 1,
    PROFILERTHREAD_OTHER = 2,  // sound, resource loader, network
};

enum : uint32_t
{
    PROFILERMODE_TIMER = 0,
    PROFILERMODE_ACCUMULATE = 1,
    PROFILERMODE_REPLACE = 2,
};

// Render-task opcode of the profiler and its sub-commands.
enum : uint32_t
{
    PROFILER_RENDERTASK_OPCODE = 40,
    PROFILER_TASK_MASK = 0,     // three mask words, u32 operation
    PROFILER_TASK_DRAW = 1,     // u32 screen width, u32 screen height
    PROFILER_TASK_SAMPLES = 2,  // u32 count, count x {u32 id, float value}
    PROFILER_TASK_CLEAR = 3,
};

// Operations of PROFILER_TASK_MASK on the render thread's copy of the set.
enum : uint32_t
{
    PROFILER_MASK_OR = 0,
    PROFILER_MASK_ANDNOT = 1,
    PROFILER_MASK_SET = 2,
    PROFILER_MASK_XOR = 3,
};

class DevicePipelineState;
class DeviceVertexBuffer;
class DeviceVertexDeclaration;
class Font;
struct Matrix;

struct ProfilerCounter
{
    static constexpr uint32_t HISTORY_SIZE = 159;

    uint32_t OwningThread;
    int TimerEnabledCount;
    uint32_t Mode;
    bool TimerEnabled;
    int64_t TimerStart;   // absolute-clock ticks at the outermost start
    int64_t ElapsedTime;  // ticks measured since the last sample
    float Value;          // accumulate/replace value; a game-thread timer's last sample in ms
    const char* Name;
    const char* Format;
    bool ShowMinAvgMax;
    float GraphMin, GraphMax;
    float History[HISTORY_SIZE];
    float GraphValues[HISTORY_SIZE];  // History normalised to 0..1
    uint32_t HistoryPosition;         // slot of the next sample
    uint32_t SampleCount;             // samples since the last clear
};

class Profiler
{
public:
    // Where render tasks go: the renderer's queue. Until a renderer takes them,
    // tasks are executed at once on the posting thread.
    typedef void (*RenderTaskPoster)(uint32_t opcode, const void* payload, uint32_t length);
    // Absolute-clock source of the timers, in ticks.
    typedef int64_t (*ClockFunction)();

    static constexpr uint32_t MASK_WORDS = 3;

    Profiler();
    // Reports "!Font" when Close was not called.
    ~Profiler();

    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    // Every counter operation checks id, thread slot and mode by assertion;
    // a wrong slot or mode still proceeds, an id out of range does nothing.
    void Accumulate(uint32_t profilerId, uint32_t thread, float value);
    void SetValue(uint32_t profilerId, uint32_t thread, float value);
    // Nested pairs measure only from the outermost start to its stop; a start
    // while the counter is disabled measures nothing.
    void StartTimer(uint32_t profilerId, uint32_t thread);
    void StopTimer(uint32_t profilerId, uint32_t thread);

    // enabledSet: the configuration's three words (bit n of word n/32 =
    // counter n); the profiler keeps the pointer and writes through it.
    void Init(uint32_t* enabledSet);
    void SetEnabledSet(uint32_t* enabledSet);
    // name: lower-cased substring of counter names; null selects every bit.
    void EnableProfiler(const char* name, bool enable = true);
    void DisableProfiler(const char* name = nullptr) { EnableProfiler(name, false); }
    // Game thread, once per rendered frame: samples the game-thread counters,
    // gives the renderer a camera in screen pixels (origin top left) and asks
    // the render thread to draw.
    void Render(uint32_t screenWidth, uint32_t screenHeight);
    void Close();

    // Render thread. The overlay: one box per enabled counter with its name,
    // statistics and graph, filling columns from the top-right corner, and a
    // status line; nothing without the overlay font or without a box.
    void _Render(uint32_t width, uint32_t height);
    // The overlay's device resources, made when the renderer sets its device
    // up and released when it shuts it down.
    void InitRenderingThread();
    void CloseRenderingThread();

    // How the overlay prints and measures its texts (render thread); by
    // default through FontDisplay. Null restores the default.
    typedef void (*OverlayTextPrinter)(::Font* font, const char* text, const Matrix& transform);
    typedef float (*OverlayTextMeasurer)(::Font* font, const char* text);
    static void SetOverlayTextHooks(OverlayTextPrinter printer, OverlayTextMeasurer measurer);
    ::Font* GetFont() const { return Font.load(std::memory_order_acquire); }

    // "min/avg/max" or "avg/max" text of a counter's history; empty without
    // samples. At most 255 characters.
    void FormatStatistics(uint32_t profilerId, char* buffer, uint32_t bufferSize) const;

    // The render thread's handler of the profiler's render tasks; reads the
    // payload bounded by its length.
    static void ExecuteRenderTask(const void* payload, uint32_t length);
    static void SetRenderTaskPoster(RenderTaskPoster poster);
    static void SetClock(ClockFunction clock);

    const ProfilerCounter& GetCounter(uint32_t profilerId) const;
    const uint32_t* GetEnabledSet() const { return EnabledSet; }
    bool IsRenderEnabled(uint32_t profilerId) const;

private:
    void SendGameThreadValues();
    void PostTask(uint32_t subCommand, const void* data, uint32_t length);
    void PostMask(const uint32_t* mask, uint32_t operation);
    void HandleTask(uint32_t subCommand, const uint8_t* data, const uint8_t* end);
    void TakeSample(uint32_t profilerId, float value);
    void SampleRenderAndOtherCounters();
    void LoadFont();
    // The timer steps; for other-thread counters the caller holds ProfilerMutex.
    void StartTimerUnlocked(uint32_t profilerId, uint32_t thread);
    void StopTimerUnlocked(uint32_t profilerId, uint32_t thread);

    ProfilerCounter Counters[PROFILE_MAX];
    uint32_t* EnabledSet = nullptr;
    std::atomic<uint32_t> RenderEnabledMask[MASK_WORDS];  // written by the render thread only
    // One reference while loaded; the render thread reads it for the overlay.
    std::atomic<::Font*> Font{nullptr};
    // Render thread: the overlay's box outline and background, the bar
    // vertices of one graph drawn from memory, and its two pipelines.
    DeviceVertexBuffer* _ProfilerFrameVertexBuffer = nullptr;
    DeviceVertexDeclaration* OverlayDeclaration = nullptr;
    DevicePipelineState* OverlayBlendedPipeline = nullptr;
    DevicePipelineState* OverlayOpaquePipeline = nullptr;
    float BarVertices[ProfilerCounter::HISTORY_SIZE * 2 * 3] = {};
    CriticalSection ProfilerMutex;  // guards counters of PROFILERTHREAD_OTHER
};

extern Profiler gProfiler;
