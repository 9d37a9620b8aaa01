/*
 * Drives a private Profiler through its public calls and checks counters, histories, statistics
 * and render tasks. Values enter through SetValue, Accumulate or a timer pair, Render turns them
 * into samples, and the tests read the result from GetCounter or FormatStatistics. A fake clock
 * makes timer results exact. With no poster set, the effects of Render can be read as soon as it
 * returns; the capturing poster keeps that property by running each task at once. Clock and poster
 * are static to Profiler, so each test must leave them reset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/Timer.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// The time in ticks that the profiler sees. It moves when a test assigns it, so elapsed times are
// plain differences of the assigned values.
int64_t gFakeNow = 0;
int64_t FakeClock() { return gFakeNow; }

// Holds a copy of the payload, because the poster is handed a bare pointer and the tests read the
// bytes after the call has returned.
struct PostedTask
{
    uint32_t Opcode;
    std::vector<uint8_t> Payload;
};
// Global because the poster is a plain function without a context. It keeps its content between
// tests, so a test clears it before capturing.
std::vector<PostedTask> gPosted;
void CapturePoster(uint32_t opcode, const void* payload, uint32_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(payload);
    gPosted.push_back({opcode, std::vector<uint8_t>(bytes, bytes + length)});
    // Running the task here, on the calling thread, lets the counters advance as they do without a
    // poster.
    Profiler::ExecuteRenderTask(payload, length);
}

// The enabled set belongs to the fixture and the profiler writes its bits straight into it, which
// is why the tests can check Set itself after EnableProfiler.
class ProfilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gFakeNow = 0;
        Profiler::SetClock(FakeClock);
        profiler.reset(new Profiler());
        profiler->Init(Set);
    }
    void TearDown() override
    {
        // The profiler is closed and destroyed while the fake clock and any poster are still
        // installed; the static hooks are reset after that.
        profiler->Close();
        profiler.reset();
        Profiler::SetClock(nullptr);
        Profiler::SetRenderTaskPoster(nullptr);
    }

    std::vector<uint32_t> EnabledIds() const
    {
        std::vector<uint32_t> ids;
        // Walks all 96 bits, not just the ids of real counters. Id 42, for example, is bit 10 of
        // word 1.
        for (uint32_t i = 0; i < 96; ++i)
            if ((Set[i / 32] >> (i % 32)) & 1u)
                ids.push_back(i);
        return ids;
    }

    std::string Statistics(uint32_t id) const
    {
        char text[256];
        profiler->FormatStatistics(id, text, sizeof(text));
        return text;
    }

    // Both ends are included: Range(42, 48) holds seven ids.
    static std::vector<uint32_t> Range(uint32_t first, uint32_t last)
    {
        std::vector<uint32_t> ids;
        for (uint32_t i = first; i <= last; ++i)
            ids.push_back(i);
        return ids;
    }

    uint32_t Set[3] = {0, 0, 0};
    std::unique_ptr<Profiler> profiler;
};
}  // namespace

TEST_F(ProfilerTest, EnablingByGroupNameMatchesLowerCasedCounterNames)
{
    profiler->EnableProfiler("sound");
    EXPECT_EQ(EnabledIds(), Range(42, 48));
    // Checks the render side as well as the set: the mask must have arrived there without a Render
    // call in between.
    for (uint32_t id = 0; id < PROFILE_MAX; ++id)
        EXPECT_EQ(profiler->IsRenderEnabled(id), id >= 42 && id <= 48) << id;

    profiler->DisableProfiler("SOUND");
    EXPECT_TRUE(EnabledIds().empty());
    profiler->EnableProfiler("NET");
    EXPECT_EQ(EnabledIds(), Range(49, 67));
    profiler->EnableProfiler("lua", true);
    // A false second argument disables the group, so of the net and lua groups just the lua ids
    // remain.
    profiler->EnableProfiler("net", false);
    EXPECT_EQ(EnabledIds(), Range(33, 37));

    // No name: every one of the 96 bits.
    profiler->EnableProfiler(nullptr);
    EXPECT_EQ(EnabledIds(), Range(0, 95));
    profiler->DisableProfiler();
    EXPECT_TRUE(EnabledIds().empty());
    EXPECT_FALSE(profiler->IsRenderEnabled(0));
}

TEST_F(ProfilerTest, EnablingWithoutAnEnabledSetDoesNothing)
{
    profiler->SetEnabledSet(nullptr);
    profiler->EnableProfiler("sound");
    EXPECT_TRUE(EnabledIds().empty());
    EXPECT_FALSE(profiler->IsRenderEnabled(42));
}

// The inner pair runs from 1500 to 2000 and must add nothing. The outer pair gives 4000 - 1000 =
// 3000; counting both would give 3500.
TEST_F(ProfilerTest, NestedTimersMeasureOnlyTheOutermostPair)
{
    profiler->EnableProfiler("GameTick");
    gFakeNow = 1000;
    profiler->StartTimer(PROFILE_GAMETICK, PROFILERTHREAD_GAME);
    gFakeNow = 1500;
    profiler->StartTimer(PROFILE_GAMETICK, PROFILERTHREAD_GAME);
    gFakeNow = 2000;
    profiler->StopTimer(PROFILE_GAMETICK, PROFILERTHREAD_GAME);
    gFakeNow = 4000;
    profiler->StopTimer(PROFILE_GAMETICK, PROFILERTHREAD_GAME);
    EXPECT_EQ(profiler->GetCounter(PROFILE_GAMETICK).ElapsedTime, 3000);

    // A sample turns the ticks into milliseconds and clears them.
    profiler->Render(640, 480);
    const ProfilerCounter& counter = profiler->GetCounter(PROFILE_GAMETICK);
    EXPECT_EQ(counter.ElapsedTime, 0);
    EXPECT_FLOAT_EQ(counter.Value, static_cast<float>(3000 / Timer::TicksPerMillisecond));
    EXPECT_EQ(counter.SampleCount, 1u);
    EXPECT_FLOAT_EQ(counter.History[0], counter.Value);
}

TEST_F(ProfilerTest, TimerStartedWhileDisabledAddsNothing)
{
    gFakeNow = 100;
    profiler->StartTimer(PROFILE_BTTICK, PROFILERTHREAD_GAME);
    profiler->EnableProfiler("bttick");
    gFakeNow = 900;
    profiler->StopTimer(PROFILE_BTTICK, PROFILERTHREAD_GAME);
    // The 800 ticks between start and stop are dropped, because the counter was disabled at the
    // start. The stop still balances the nesting count, so the next start is again an outermost
    // one.
    EXPECT_EQ(profiler->GetCounter(PROFILE_BTTICK).ElapsedTime, 0);

    // The next pair, now enabled, measures.
    profiler->StartTimer(PROFILE_BTTICK, PROFILERTHREAD_GAME);
    gFakeNow = 950;
    profiler->StopTimer(PROFILE_BTTICK, PROFILERTHREAD_GAME);
    // Measured from the second start at 900: 950 - 900 = 50.
    EXPECT_EQ(profiler->GetCounter(PROFILE_BTTICK).ElapsedTime, 50);
}

TEST_F(ProfilerTest, WrongSlotModeOrStopAreReported)
{
    // Registers the assertion texts that this test and no other cause should raise; each of the
    // four calls below trips a different one.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "profilerId<PROFILE_MAX && profiler.OwningThread==thread && profiler.Mode==PROFILERMODE_ACCUMULATE",
        "profilerId<PROFILE_MAX && profiler.OwningThread==thread && profiler.Mode==PROFILERMODE_REPLACE",
        "profilerId<PROFILE_MAX && profiler.OwningThread==thread && profiler.Mode==PROFILERMODE_TIMER",
        "profilerId<PROFILE_MAX && profiler.OwningThread==thread && profiler.Mode==PROFILERMODE_TIMER && profiler.TimerEnabledCount>0"};
    testing::internal::CaptureStderr();
    // In order: a timer call on a replaced value, a stop without a start, a render-thread counter
    // set from the game thread, and an id just past the last counter.
    profiler->StartTimer(PROFILE_LUAMEM, PROFILERTHREAD_GAME);
    profiler->StopTimer(PROFILE_GAMETICK, PROFILERTHREAD_GAME);
    profiler->SetValue(PROFILE_FPS, PROFILERTHREAD_GAME, 1.0f);
    profiler->Accumulate(PROFILE_MAX, PROFILERTHREAD_GAME, 1.0f);
    const std::string log = testing::internal::GetCapturedStderr();
    // The closing parenthesis matters. The stop's message contains the same text but goes on with
    // the count, so without it the stop alone would satisfy this search.
    EXPECT_NE(log.find("(profilerId<PROFILE_MAX && profiler.OwningThread==thread && "
                       "profiler.Mode==PROFILERMODE_TIMER)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("profiler.Mode==PROFILERMODE_TIMER && profiler.TimerEnabledCount>0)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("profiler.Mode==PROFILERMODE_REPLACE)"), std::string::npos) << log;
    EXPECT_NE(log.find("profiler.Mode==PROFILERMODE_ACCUMULATE)"), std::string::npos) << log;
    // The stop without a start still counts down; the next start measures nothing.
    EXPECT_EQ(profiler->GetCounter(PROFILE_GAMETICK).TimerEnabledCount, -1);
    // The value of a wrong slot is still set.
    EXPECT_EQ(profiler->GetCounter(PROFILE_FPS).Value, 1.0f);
}

TEST_F(ProfilerTest, AccumulateCountersSumAndClearAtEachSample)
{
    profiler->EnableProfiler("LuaAllocNum");
    for (int i = 0; i < 3; ++i)
        profiler->Accumulate(PROFILE_LUAALLOCNUM, PROFILERTHREAD_GAME, 2.0f);
    EXPECT_EQ(profiler->GetCounter(PROFILE_LUAALLOCNUM).Value, 6.0f);
    profiler->Render(640, 480);
    profiler->Accumulate(PROFILE_LUAALLOCNUM, PROFILERTHREAD_GAME, 1.0f);
    profiler->Render(640, 480);
    const ProfilerCounter& counter = profiler->GetCounter(PROFILE_LUAALLOCNUM);
    EXPECT_EQ(counter.SampleCount, 2u);
    EXPECT_EQ(counter.History[0], 6.0f);
    // Without the clear after the first sample this would be 7, the old sum of 6 plus 1.
    EXPECT_EQ(counter.History[1], 1.0f);
    EXPECT_EQ(counter.Value, 0.0f);

    // A disabled game-thread counter keeps no history but is still cleared.
    profiler->Accumulate(PROFILE_VISIBLEENTITIES, PROFILERTHREAD_GAME, 5.0f);
    profiler->Render(640, 480);
    EXPECT_EQ(profiler->GetCounter(PROFILE_VISIBLEENTITIES).SampleCount, 0u);
    EXPECT_EQ(profiler->GetCounter(PROFILE_VISIBLEENTITIES).Value, 0.0f);
}

TEST_F(ProfilerTest, ReplaceCountersKeepTheirValueAcrossSamples)
{
    profiler->EnableProfiler("LuaMem");
    profiler->SetValue(PROFILE_LUAMEM, PROFILERTHREAD_GAME, 5.0f);
    profiler->Render(640, 480);
    // Nothing is set between the first two frames, so the second sample repeats 5. The value is
    // left standing after a sample, unlike an accumulated one.
    profiler->Render(640, 480);
    profiler->SetValue(PROFILE_LUAMEM, PROFILERTHREAD_GAME, 8.0f);
    profiler->Render(640, 480);
    const ProfilerCounter& counter = profiler->GetCounter(PROFILE_LUAMEM);
    ASSERT_EQ(counter.SampleCount, 3u);
    EXPECT_EQ(counter.History[0], 5.0f);
    EXPECT_EQ(counter.History[1], 5.0f);
    EXPECT_EQ(counter.History[2], 8.0f);
    EXPECT_EQ(counter.Value, 8.0f);
}

// Updates made while disabled are dropped at the call itself. Game-thread counters differ: they
// take the value and are filtered when the frame is sampled.
TEST_F(ProfilerTest, OtherThreadCountersChangeOnlyWhileEnabled)
{
    profiler->SetValue(PROFILE_SOUNDINSTANCES, PROFILERTHREAD_OTHER, 4.0f);
    profiler->Accumulate(PROFILE_NETSENTB, PROFILERTHREAD_OTHER, 10.0f);
    EXPECT_EQ(profiler->GetCounter(PROFILE_SOUNDINSTANCES).Value, 0.0f);
    EXPECT_EQ(profiler->GetCounter(PROFILE_NETSENTB).Value, 0.0f);
    profiler->EnableProfiler("SoundInstances");
    profiler->EnableProfiler("NetSentB");
    profiler->SetValue(PROFILE_SOUNDINSTANCES, PROFILERTHREAD_OTHER, 4.0f);
    profiler->Accumulate(PROFILE_NETSENTB, PROFILERTHREAD_OTHER, 10.0f);
    EXPECT_EQ(profiler->GetCounter(PROFILE_SOUNDINSTANCES).Value, 4.0f);
    EXPECT_EQ(profiler->GetCounter(PROFILE_NETSENTB).Value, 10.0f);

    // Render-thread and other-thread counters are sampled every frame,
    // enabled or not.
    profiler->Render(640, 480);
    EXPECT_EQ(profiler->GetCounter(PROFILE_SOUNDINSTANCES).History[0], 4.0f);
    EXPECT_EQ(profiler->GetCounter(PROFILE_NETSENTB).History[0], 10.0f);
    EXPECT_EQ(profiler->GetCounter(PROFILE_NETSENTB).Value, 0.0f);
    // DrawCalls was never enabled or set, yet it gains a sample, because render-thread counters
    // are sampled regardless.
    EXPECT_EQ(profiler->GetCounter(PROFILE_DRAWCALLS).SampleCount, 1u);
}

TEST_F(ProfilerTest, FpsStatisticsShowRatesOfTheFrameTimes)
{
    profiler->SetValue(PROFILE_FPS, PROFILERTHREAD_RENDER, 16.0f);
    profiler->Render(640, 480);
    profiler->SetValue(PROFILE_FPS, PROFILERTHREAD_RENDER, 40.0f);
    profiler->Render(640, 480);
    // The samples are milliseconds per frame and the text shows 1000 / ms. The lowest rate comes
    // from the longest frame, 1000 / 40 = 25. The middle figure is the rate of the mean time, 1000
    // / 28 = 35.71, not the mean of the two rates, which would be 43.75.
    EXPECT_EQ(Statistics(PROFILE_FPS), "25.00/35.71/62.50");
    // 1000 / 16 = 62.5 frames per second lies above the graph's top of 60.
    EXPECT_EQ(profiler->GetCounter(PROFILE_FPS).GraphValues[0], 1.0f);
    // The graph runs from 10 to 60 frames per second, so 25 lands at 0.3.
    EXPECT_FLOAT_EQ(profiler->GetCounter(PROFILE_FPS).GraphValues[1], (25.0f - 10.0f) / 50.0f);
}

TEST_F(ProfilerTest, StatisticsFormats)
{
    // Thread must be the one that owns the counter, or SetValue raises its assertion.
    struct Case
    {
        uint32_t Id;
        uint32_t Thread;
        std::vector<float> Samples;
        const char* Expected;
    };
    const Case cases[] = {
        {PROFILE_DRAWCALLS, PROFILERTHREAD_RENDER, {100, 300, 200}, "100/200/300"},   // min/avg/max, integers
        {PROFILE_UIINST, PROFILERTHREAD_RENDER, {10, 30}, "20/30"},                  // avg/max
        {PROFILE_ALLOCSIZEMB, PROFILERTHREAD_RENDER, {1.5f, 2.25f}, "1.88/2.25"},     // avg/max, decimals
        {PROFILE_GAMETICKCOUNT, PROFILERTHREAD_GAME, {1, 2, 2, 3}, "1/2.00/3"},       // its own format
        {PROFILE_NETTICKOTHER, PROFILERTHREAD_OTHER, {2, 4}, "2.00/3.00"},            // min and avg
        {PROFILE_RENDERROUND, PROFILERTHREAD_RENDER, {}, ""},                         // no samples
    };
    for (const Case& c : cases)
    {
        // Every frame samples every render-thread counter: one profiler per case.
        profiler->Close();
        profiler.reset(new Profiler());
        profiler->Init(Set);
        // Game-thread counters are sampled, and other-thread counters accept values, just while
        // enabled, so everything is switched on for the mixed cases.
        profiler->EnableProfiler(nullptr);
        for (float sample : c.Samples)
        {
            profiler->SetValue(c.Id, c.Thread, sample);
            profiler->Render(640, 480);
        }
        // The decimal average is (1.5 + 2.25) / 2 = 1.875, printed as 1.88. The case without
        // samples never renders and must give an empty text.
        EXPECT_EQ(Statistics(c.Id), c.Expected) << profiler->GetCounter(c.Id).Name;
    }
}

TEST_F(ProfilerTest, HistoryKeepsTheLast159SamplesAndClearsToZeros)
{
    for (int i = 1; i <= 200; ++i)
    {
        profiler->SetValue(PROFILE_DRAWCALLS, PROFILERTHREAD_RENDER, static_cast<float>(i));
        profiler->Render(640, 480);
    }
    const ProfilerCounter& counter = profiler->GetCounter(PROFILE_DRAWCALLS);
    EXPECT_EQ(counter.SampleCount, 200u);
    // The ring has 159 slots and the position is the next one to write: 200 samples wrap once and
    // leave it at 41.
    EXPECT_EQ(counter.HistoryPosition, 200u - 159u);
    // The samples 42 to 200 survive, which are 159 values with a mean of (42 + 200) / 2 = 121.
    EXPECT_EQ(Statistics(PROFILE_DRAWCALLS), "42/121/200");

    // A history clear keeps position and count: the zeros count until refilled.
    profiler->SetEnabledSet(Set);
    profiler->SetValue(PROFILE_DRAWCALLS, PROFILERTHREAD_RENDER, 159.0f);
    profiler->Render(640, 480);
    // One sample of 159 among 158 zeros: the average is 159 / 159 = 1 and the minimum is 0.
    EXPECT_EQ(Statistics(PROFILE_DRAWCALLS), "0/1/159");
}

TEST_F(ProfilerTest, GraphValuesAreClampedToTheGraphRange)
{
    // The graph of this counter spans 0 to 3000, so 1500 gives 0.5. The first two samples lie
    // outside the range and the last two sit exactly on its ends.
    const float samples[] = {-5.0f, 5000.0f, 1500.0f, 0.0f, 3000.0f};
    const float expected[] = {0.0f, 1.0f, 0.5f, 0.0f, 1.0f};
    for (float sample : samples)
    {
        profiler->SetValue(PROFILE_DRAWCALLS, PROFILERTHREAD_RENDER, sample);
        profiler->Render(640, 480);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(profiler->GetCounter(PROFILE_DRAWCALLS).GraphValues[i], expected[i]) << i;
}

TEST_F(ProfilerTest, GameThreadSendsOnlyEnabledCountersToTheRenderThread)
{
    // The poster is installed after SetUp has run Init, so the list starts with the mask sent by
    // EnableProfiler.
    Profiler::SetRenderTaskPoster(CapturePoster);
    gPosted.clear();
    profiler->EnableProfiler("LuaMem");
    profiler->SetValue(PROFILE_LUAMEM, PROFILERTHREAD_GAME, 12.0f);
    profiler->SetValue(PROFILE_ENTITYINST, PROFILERTHREAD_GAME, 99.0f);
    profiler->Render(800, 600);

    ASSERT_EQ(gPosted.size(), 3u);  // mask, samples, draw
    // A task starts with two pointers, eight bytes that begin with the sub-command, and one more
    // pointer. The body follows.
    const size_t header = 2 * sizeof(void*) + sizeof(uint64_t) + sizeof(void*);
    for (const PostedTask& task : gPosted)
    {
        // All three tasks share one opcode; the sub-command in the header tells them apart.
        EXPECT_EQ(task.Opcode, 40u);
        ASSERT_GE(task.Payload.size(), header);
        void* handler = nullptr;
        // The fields are copied out with memcpy because a byte vector holds no typed objects to
        // point at.
        std::memcpy(&handler, task.Payload.data(), sizeof(handler));
        EXPECT_NE(handler, nullptr);
    }
    const std::vector<uint8_t>& samples = gPosted[1].Payload;
    uint32_t subCommand = 0, count = 0, id = 0;
    float value = 0;
    std::memcpy(&subCommand, samples.data() + 2 * sizeof(void*), 4);
    std::memcpy(&count, samples.data() + header, 4);
    ASSERT_EQ(subCommand, 2u);
    // LuaMem alone is sent. EntityInst was given a value too, but it is not enabled.
    ASSERT_EQ(count, 1u);
    // The body is a four-byte count and then eight bytes for each sample, the id followed by the
    // value.
    ASSERT_EQ(samples.size(), header + 4 + 8);
    std::memcpy(&id, samples.data() + header + 4, 4);
    std::memcpy(&value, samples.data() + header + 8, 4);
    EXPECT_EQ(id, static_cast<uint32_t>(PROFILE_LUAMEM));
    EXPECT_EQ(value, 12.0f);
}

TEST_F(ProfilerTest, RenderTasksAreReadWithinTheirLength)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "Take(data, end, &count, 4)",
        "Take(data, end, &id, 4) && Take(data, end, &value, 4)",
        "Take(data, end, mask, sizeof(mask)) && Take(data, end, &operation, 4)",
        "Take(data, end, size, sizeof(size))",
        "payload && Take(data, end, &header, sizeof(header)) && header.Owner"};
    Profiler::SetRenderTaskPoster(CapturePoster);
    gPosted.clear();
    profiler->EnableProfiler("LuaMem");
    profiler->SetValue(PROFILE_LUAMEM, PROFILERTHREAD_GAME, 1.0f);
    profiler->Render(800, 600);
    ASSERT_EQ(gPosted.size(), 3u);
    const uint32_t samplesBefore = profiler->GetCounter(PROFILE_LUAMEM).SampleCount;

    // Every truncation of every task is refused without reading past its end.
    testing::internal::CaptureStderr();
    for (const PostedTask& task : gPosted)
        for (size_t length = 0; length < task.Payload.size(); ++length)
        {
            // The copy is exactly as long as the cut, so a read past the length would leave the
            // buffer and could be caught by a memory checker. Length 0 is included, where the data
            // pointer may be null.
            std::vector<uint8_t> cut(task.Payload.begin(), task.Payload.begin() + length);
            Profiler::ExecuteRenderTask(cut.data(), static_cast<uint32_t>(cut.size()));
        }
    // A sample count beyond the payload stops at the end.
    std::vector<uint8_t> lying = gPosted[1].Payload;
    const uint32_t huge = 1000000;
    // The count sits 12 bytes before the end, ahead of a single eight-byte sample. The claim is
    // now a million samples with one present.
    std::memcpy(lying.data() + lying.size() - 12, &huge, 4);
    Profiler::ExecuteRenderTask(lying.data(), static_cast<uint32_t>(lying.size()));
    testing::internal::GetCapturedStderr();
    // The one complete sample in the altered task is still taken, and none of the truncated tasks
    // may add another, so the count rises by exactly one.
    EXPECT_EQ(profiler->GetCounter(PROFILE_LUAMEM).SampleCount, samplesBefore + 1);
}

TEST_F(ProfilerTest, TheOverlayLeavesTheGameThreadTheScenesCamera)
{
    Matrix view, projection;
    view.LoadLookAtLH(Vector(1.0f, 6.0f, -9.0f, 1.0f), Vector(0.0f, 0.0f, 0.0f, 1.0f), Vector(0.0f, 1.0f, 0.0f, 0.0f));
    projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 0.5f, 100.0f);
    // The renderer is global, so its camera is saved here and put back at the end. The checks in
    // between do not abort the test, so the restore is reached even when one fails.
    const GameCameraState before = gBrenilRenderer.GetGameCamera();
    gBrenilRenderer.SetCamera(view, projection, Matrix::ONE);
    const GameCameraState scene = gBrenilRenderer.GetGameCamera();
    profiler->Render(640, 480);
    // World picks after the frame still unproject through the scene's camera.
    EXPECT_EQ(std::memcmp(&gBrenilRenderer.GetGameCamera().InverseViewProjection, &scene.InverseViewProjection,
                          sizeof(Matrix)),
              0);
    EXPECT_EQ(gBrenilRenderer.GetGameCamera().CameraToWorld.v[3], scene.CameraToWorld.v[3]);
    gBrenilRenderer.RestoreGameCamera(before);
}
