// The task stream between the game thread (the test) and the render thread:
// chunks, flushing, counters, the wire format of every task, the present cap,
// frame pacing and loading-screen frames. Runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/BoundingBox4.h"
#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Core/HDRColor.h"
#include "Core/Matrix.h"
#include "Core/Timer.h"
#include "Engine/Renderer/BrenilPresentRate.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererObject.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/UI/UIScreen.h"
#include "Support/RTTITestClasses.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// One task as the render thread reported it. The payload is a copy of the bytes, so a record can
// be compared after the buffer it came from is gone.
struct TracedTask
{
    uint32_t Opcode;
    std::vector<uint8_t> Payload;
};

// Written by the render thread, read by the test after a waiting flush.
std::vector<TracedTask> gTrace;

// Appends on the render thread without a lock. What orders it against the test is a waiting flush
// or a return from Init or Close, so a test must have one of these behind it before it reads or
// clears gTrace.
void RecordTask(uint32_t opcode, const uint8_t* payload, uint32_t length)
{
    gTrace.push_back(TracedTask{opcode, std::vector<uint8_t>(payload, payload + length)});
}

// A call handler that skips the payload its argument names.
void SkipHandler(BrenilRenderer*, uint32_t length, RenderTaskStream& stream) { stream.Skip(length); }

// Counts the calls of FlagHandler. The fixture does not reset it, so a test that checks it sets it
// to 0 first.
std::atomic<int> gFlagCalls{0};
void FlagHandler(BrenilRenderer*, uint32_t, RenderTaskStream&) { gFlagCalls.fetch_add(1); }

// Writes two lowercase digits per byte, high half first: 0x1f becomes "1f", and no bytes give an
// empty string. The encoding test compares these strings with the reference output, so case and
// digit order matter.
std::string Hex(const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i)
    {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Polls about once a millisecond. The predicate is tested before the deadline, so it runs at least
// once even with a timeout of 0; the result is false when the deadline passes while it still
// fails.
template <class Predicate>
bool WaitUntil(Predicate predicate, int milliseconds = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs each test against the one global renderer. Clock, trace, device factory, bone query and
// present rate are settings that outlast a run of the thread, so TearDown puts them back for the
// next test.
class BrenilRendererStreamTest : public ::testing::Test
{
protected:
    // Clears the trace but leaves gSleeps and gFlagCalls alone; tests that use those clear them
    // themselves.
    void SetUp() override
    {
        gTrace.clear();
        gBrenilRenderer.SetInitialScreenSize(640, 360, 12, 0);
    }
    void TearDown() override
    {
        // A test that leaves early through a failed ASSERT can have a loading screen set or
        // rendering disabled. Both are undone before Close, while the screen pointer is simply
        // replaced by null.
        if (gBrenilRenderer.IsThreadInterfaceInitialized())
        {
            gBrenilRenderer.SetLoadingScreen(nullptr, false, false);
            gBrenilRenderer.SetRenderingEnabled(true);
            gBrenilRenderer.Close();
        }
        gBrenilRenderer.SetClock(nullptr, nullptr);
        gBrenilRenderer.SetTaskTrace(nullptr);
        BrenilRenderer::SetDeviceFactory(nullptr);
        BrenilRenderer::SetBoneCountQuery(nullptr);
        // Besides switching the cap on, this returns the rate to the default, which also undoes a
        // BrenilPresentRate::Set made by a test.
        BrenilRenderer::SetPresentCapped(true);
    }
    // ASSERT_TRUE needs a void function, and on failure it returns from Start alone; the calling
    // test carries on with its next line.
    void Start() { ASSERT_TRUE(gBrenilRenderer.Init(7, true, false)); }
};

TEST_F(BrenilRendererStreamTest, InitRunsDeviceSetUpAndCloseTearsItDown)
{
    // Set before Start, since Init itself sends the first task and the trace has to catch it.
    gBrenilRenderer.SetTaskTrace(RecordTask);
    Start();
    ASSERT_FALSE(gTrace.empty());
    EXPECT_EQ(gTrace[0].Opcode, RENDERTASK_INIT_DEVICE);
    ASSERT_NE(gBrenilRenderer.GetDevice(), nullptr);
    // Equal counters with no flush in between show that Init returns after the render thread has
    // executed what Init wrote. The reads of gTrace just above rest on this.
    EXPECT_EQ(gBrenilRenderer.GetExecutedTaskCounter(), gBrenilRenderer.GetWrittenTaskCounter());
    gBrenilRenderer.Close();
    // Close: render task 5, a waiting flush, then a lone terminator.
    ASSERT_GE(gTrace.size(), 3u);
    EXPECT_EQ(gTrace[gTrace.size() - 3].Opcode, RENDERTASK_CLOSE_DEVICE);
    EXPECT_EQ(gTrace[gTrace.size() - 2].Opcode, RENDERTASK_END_OF_CHUNK_SYNC);
    EXPECT_EQ(gTrace.back().Opcode, RENDERTASK_END_OF_CHUNK);
    EXPECT_EQ(gBrenilRenderer.GetDevice(), nullptr);
    EXPECT_FALSE(gBrenilRenderer.IsRunning());

    // After Close nothing reaches the stream.
    const uint32_t written = gBrenilRenderer.GetWrittenTaskCounter();
    gBrenilRenderer.FlushTasks(true);
    gBrenilRenderer.InsertSyncPoint();
    EXPECT_EQ(gBrenilRenderer.GetWrittenTaskCounter(), written);
}

TEST_F(BrenilRendererStreamTest, InitFailsWhenTheDeviceDoesNotComeUp)
{
    // Takes everything from the null device but reports failure from Init, which makes the
    // renderer's own Init return false.
    struct FailingDevice : RenderingDeviceNull
    {
        bool Init() override { return false; }
    };
    BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new FailingDevice(); });
    EXPECT_FALSE(gBrenilRenderer.Init(0, false, false));
    // Close has to cope with an Init that failed, and must leave the thread stopped.
    gBrenilRenderer.Close();
    EXPECT_FALSE(gBrenilRenderer.IsRunning());
}

// The game thread always knows the delegate it gave last; the render thread
// gets it directly while stopped and through the stream while running.
TEST_F(BrenilRendererStreamTest, TheGameDelegateFollowsEveryChange)
{
    GameDelegate first;
    GameDelegate second;
    gBrenilRenderer.SetGameDelegate(&first);
    EXPECT_EQ(gBrenilRenderer.GetGameDelegate(), &first);
    Start();
    // No flush is needed here: the delegate was given while the thread was stopped, so it is in
    // the frame state before the run begins.
    EXPECT_EQ(gBrenilRenderer.GetFrameState().Delegate, &first);

    gBrenilRenderer.SetGameDelegate(&second);
    // The game thread's view changes at once. The render thread's copy is checked after the
    // waiting flush below, because until then the change may still be on its way through the
    // stream.
    EXPECT_EQ(gBrenilRenderer.GetGameDelegate(), &second);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gBrenilRenderer.GetFrameState().Delegate, &second);

    // A new run starts with the delegate given last.
    gBrenilRenderer.Close();
    Start();
    EXPECT_EQ(gBrenilRenderer.GetFrameState().Delegate, &second);
    gBrenilRenderer.Close();
    // first and second live on this test's stack while the renderer is global, so the pointer is
    // taken back before they go. The thread is stopped by now, and the null therefore arrives
    // directly, without a flush.
    gBrenilRenderer.SetGameDelegate(nullptr);
    EXPECT_EQ(gBrenilRenderer.GetGameDelegate(), nullptr);
    EXPECT_EQ(gBrenilRenderer.GetFrameState().Delegate, nullptr);
}

// What one run's tasks set on the render thread does not reach the next run.
TEST_F(BrenilRendererStreamTest, ANewRunStartsFromTheDefaultFrameState)
{
    // A global outside the frame state, so a new run does not reset it. It is saved here and put
    // back at the end of the test.
    const uint8_t savedLightingModeSet = SceneLightingModeSet;
    Start();
    // A reference to the renderer's own state, not a copy: after the second Start the same
    // variable shows the new run's values. The defaults are therefore copied out before any task
    // changes them.
    const BrenilRenderer::FrameState& state = gBrenilRenderer.GetFrameState();
    const uint32_t defaultMode = state.VisualizationMode;
    const float defaultFar = state.FarPlane;
    // One more than the default, so the value differs from it whatever the default is; otherwise a
    // state that was not reset would go unnoticed.
    gBrenilRenderer.SetSceneLightingMode(defaultMode + 1);
    gBrenilRenderer.EnableFrontToBackSorting(false);
    gBrenilRenderer.SetViewportParameters(0.5f, 50.0f, 90.0f, 1.0f);
    gBrenilRenderer.SetRenderLayerMask(0x5);
    gBrenilRenderer.FlushTasks(true);
    ASSERT_EQ(state.VisualizationMode, defaultMode + 1);
    ASSERT_EQ(state.FrontToBackSorting, 0);
    gBrenilRenderer.Close();

    Start();
    EXPECT_EQ(state.VisualizationMode, defaultMode);
    EXPECT_EQ(state.FrontToBackSorting, 1);
    EXPECT_FLOAT_EQ(state.FarPlane, defaultFar);
    EXPECT_EQ(state.RenderLayerMask, 0u);
    SceneLightingModeSet = savedLightingModeSet;
}

// A task that does not leave room for itself and a terminator starts a new
// chunk; the old one ends with opcode 0. Exactly enough room keeps it.
TEST_F(BrenilRendererStreamTest, ChunkBoundaries)
{
    Start();
    gBrenilRenderer.SetTaskTrace(RecordTask);
    ASSERT_EQ(gBrenilRenderer.GetOpenChunkSize(), 0u);

    struct Case
    {
        uint32_t callPayload;  // handler bytes after the 20-byte call header
        bool newChunk;
    };
    // After a 4-byte NOP, 4092 bytes are left: a payload of 4084 plus opcode
    // and terminator fits exactly, 4085 does not, 4088 fills the rest with no
    // room for the terminator.
    const Case cases[] = {{4084 - 20, false}, {4085 - 20, true}, {4088 - 20, true}};
    for (const Case& c : cases)
    {
        // Leaves the open chunk empty and the render thread with nothing to execute, so every case
        // starts at offset 0 and clearing the trace does not race with RecordTask.
        gBrenilRenderer.FlushTasks(true);
        gTrace.clear();
        const uint32_t chunks = gBrenilRenderer.GetChunkCounter();
        const uint32_t written = gBrenilRenderer.GetWrittenTaskCounter();
        gBrenilRenderer.BeginTask(RENDERTASK_NOP, 0);
        // The payload size is given twice: as the handler's argument, which tells SkipHandler how
        // much to consume, and as the room to reserve. Skip then moves the writer over that room
        // without filling it, since the content does not matter here.
        gBrenilRenderer.BeginCall(SkipHandler, c.callPayload, c.callPayload).Skip(c.callPayload);
        EXPECT_EQ(gBrenilRenderer.GetChunkCounter() - chunks, c.newChunk ? 1u : 0u) << c.callPayload;
        // The NOP and the call make two tasks. A change of chunk adds the terminator of the old
        // chunk, which is counted as a written task too, giving three.
        EXPECT_EQ(gBrenilRenderer.GetWrittenTaskCounter() - written, c.newChunk ? 3u : 2u);
        // With 4064 handler bytes the chunk stays: 4 for the NOP, 4 for the opcode, 20 for the
        // call header and 4064 make 4092, leaving 4 for the terminator. With 4065 the call sits
        // alone in a new chunk: 4 + 20 + 4065 = 4089.
        EXPECT_EQ(gBrenilRenderer.GetOpenChunkSize(), (c.newChunk ? 0u : 4u) + 4u + 20u + c.callPayload);
        gBrenilRenderer.FlushTasks(true);

        std::vector<uint32_t> opcodes;
        for (const TracedTask& t : gTrace)
            opcodes.push_back(t.Opcode);
        // 66 is the NOP, 0 the end of a full chunk, 40 the call and 1 the end written by the
        // waiting flush.
        const std::vector<uint32_t> expected =
            c.newChunk ? std::vector<uint32_t>{66, 0, 40, 1} : std::vector<uint32_t>{66, 40, 1};
        EXPECT_EQ(opcodes, expected) << c.callPayload;
        EXPECT_EQ(gBrenilRenderer.GetExecutedTaskCounter(), gBrenilRenderer.GetWrittenTaskCounter());
    }
}

TEST_F(BrenilRendererStreamTest, OversizedPayloadIsRefusedNotWaitedFor)
{
    // Names the two assertions this test sets off on purpose, one in BeginTask and one in
    // BeginCall, whose limit is lower by the call header.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "payloadSize <= RENDERTASK_MAX_PAYLOAD && \"Render task payload larger than a chunk\"",
        "payloadSize <= RENDERTASK_MAX_PAYLOAD - RENDERTASK_CALL_HEADER && \"Render task payload larger than a chunk\""};
    Start();
    testing::internal::CaptureStderr();
    // A payload above the limit fits no chunk, not even an empty one, so starting a new chunk
    // could not help. The sender gets null, or an invalid writer from BeginCall, and has to cope
    // with it.
    uint8_t* refused = gBrenilRenderer.BeginTask(RENDERTASK_CALL, RENDERTASK_MAX_PAYLOAD + 1);
    const RenderTaskWriter call = gBrenilRenderer.BeginCall(SkipHandler, 0, RENDERTASK_MAX_PAYLOAD);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, nullptr);
    EXPECT_FALSE(call.IsValid());
    EXPECT_NE(log.find("Render task payload larger than a chunk"), std::string::npos);
    // A refused task must leave nothing behind: even a lone opcode in the chunk would be read as
    // the start of a task.
    EXPECT_EQ(gBrenilRenderer.GetOpenChunkSize(), 0u);
    // The largest payload is accepted.
    gBrenilRenderer.BeginCall(SkipHandler, RENDERTASK_MAX_PAYLOAD - 20, RENDERTASK_MAX_PAYLOAD - 20).Skip(RENDERTASK_MAX_PAYLOAD - 20);
    // The call above comes to exactly the limit, 20 bytes of header plus the limit less 20. The
    // flush makes the render thread read it to the end, which the equal counters confirm.
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gBrenilRenderer.GetExecutedTaskCounter(), gBrenilRenderer.GetWrittenTaskCounter());
}

TEST_F(BrenilRendererStreamTest, FlushWithAndWithoutWaiting)
{
    Start();
    gBrenilRenderer.SetTaskTrace(RecordTask);

    // Without waiting, an empty chunk is not handed over at all.
    uint32_t chunks = gBrenilRenderer.GetChunkCounter();
    uint32_t written = gBrenilRenderer.GetWrittenTaskCounter();
    gBrenilRenderer.FlushTasks(false);
    EXPECT_EQ(gBrenilRenderer.GetChunkCounter(), chunks);
    EXPECT_EQ(gBrenilRenderer.GetWrittenTaskCounter(), written);

    // Waiting on an empty chunk still writes opcode 1 and drains the creation
    // queue before it returns.
    struct CountingJob : BrenilRendererStreamingInterface
    {
        // Execute reports completion through its return value: the first two calls return false
        // and the third true, so the job is done after three steps.
        CountingJob() : BrenilRendererStreamingInterface(false, false, false) {}
        // The render thread may still be using the job, so the destructor waits before the object
        // goes.
        ~CountingJob() override { Wait(); }
        bool Execute() override { return ++Steps == 3; }
        std::atomic<int> Steps{0};
    } job;
    // This job takes no task in the stream. The counters checked below rise by one chunk and one
    // task, and that task is the terminator of the flush.
    job.Submit(false);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_TRUE(job.IsDone());
    EXPECT_EQ(job.Steps.load(), 3);
    EXPECT_EQ(gBrenilRenderer.GetChunkCounter(), chunks + 1);
    EXPECT_EQ(gBrenilRenderer.GetWrittenTaskCounter(), written + 1);
    ASSERT_FALSE(gTrace.empty());
    EXPECT_EQ(gTrace.back().Opcode, RENDERTASK_END_OF_CHUNK_SYNC);

    // Without waiting the executed counter catches up on its own.
    for (int i = 0; i < 2000; ++i)
        gBrenilRenderer.BeginCall(FlagHandler, 0, 0);
    gBrenilRenderer.FlushTasks(false);
    // Read after the flush, because the flush writes a terminator that counts as well. Nothing is
    // written afterwards, so the target stays put while the render thread catches up.
    const uint32_t target = gBrenilRenderer.GetWrittenTaskCounter();
    EXPECT_TRUE(WaitUntil([&] { return gBrenilRenderer.GetExecutedTaskCounter() == target; }));
}

TEST_F(BrenilRendererStreamTest, UnknownOpcodeNamesThePreviousOneAlsoAcrossChunks)
{
    // Names the assertion that the dispatcher raises for each unknown opcode.
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ BrenilRendererTaskDispatcher.cpp"};
    Start();
    gFlagCalls = 0;
    gBrenilRenderer.InsertSyncPoint();
    gBrenilRenderer.FlushTasks(true);  // this chunk ends with opcode 1

    // The capture spans the waiting flush, so the messages the render thread prints while it
    // executes this chunk are all in the log.
    testing::internal::CaptureStderr();
    // Neither opcode has a payload, so after 4 bytes the dispatcher stands at the next opcode and
    // can go on. The first report names 1, the terminator of the chunk before; the second names
    // 45, so an unknown opcode is remembered as the previous one too.
    gBrenilRenderer.BeginTask(45, 0);
    gBrenilRenderer.BeginTask(200, 0);
    gBrenilRenderer.BeginCall(FlagHandler, 0, 0);  // the stream goes on behind them
    const uint32_t written = gBrenilRenderer.GetWrittenTaskCounter();
    gBrenilRenderer.FlushTasks(true);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_NE(log.find("Unknown BR task: 45, previous: 1"), std::string::npos) << log;
    EXPECT_NE(log.find("Unknown BR task: 200, previous: 45"), std::string::npos) << log;
    EXPECT_NE(log.find("Assertion failed! (false)"), std::string::npos);
    EXPECT_EQ(gFlagCalls.load(), 1);
    // Unknown tasks count as executed like others; the one added is the terminator of the flush.
    // If they were left out, a thread waiting for the counters to meet would wait for good.
    EXPECT_EQ(gBrenilRenderer.GetExecutedTaskCounter(), written + 1);
}

TEST_F(BrenilRendererStreamTest, ChunkWithATruncatedTaskIsDropped)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ BrenilRendererTaskDispatcher.cpp"};
    Start();
    gFlagCalls = 0;
    // A call whose handler reads more than its task holds cannot be framed:
    // the rest of the chunk is dropped, later chunks run.
    gBrenilRenderer.BeginCall(SkipHandler, 100000, 0);
    // Shares the chunk with the broken call, so it is lost with it, and the count of 0 below shows
    // that.
    gBrenilRenderer.BeginCall(FlagHandler, 0, 0);
    testing::internal::CaptureStderr();
    gBrenilRenderer.FlushTasks(true);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("does not fit its chunk"), std::string::npos);
    EXPECT_EQ(gFlagCalls.load(), 0);
    // Goes into a fresh chunk. Since every chunk starts at a known offset, the damage ends with
    // the chunk that was dropped.
    gBrenilRenderer.BeginCall(FlagHandler, 0, 0);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gFlagCalls.load(), 1);
}

// ---------------------------------------------------------------------------
// Wire format: every opcode's payload, as written by its sender, against an
// independent writer, and consumed to the byte by the render thread.

struct TestRendererObject : BrenilRendererObject
{
    // Stores the thread that runs the destructor. The test compares it with the renderer, which is
    // itself the Thread object that must do the deleting.
    ~TestRendererObject() override { DeletedOn.store(Thread::GetCurrentThread()); }
    static std::atomic<Thread*> DeletedOn;
};
std::atomic<Thread*> TestRendererObject::DeletedOn{nullptr};

// Adds no work of its own; it exists to be submitted through the stream. As with any job that
// lives on the stack, the destructor waits until the render thread is through with it.
struct NopJob : BrenilRendererStreamingInterface
{
    NopJob() : BrenilRendererStreamingInterface(true, true, false) {}
    ~NopJob() override { Wait(); }
};

// The drawing tasks name real objects, since their handlers use them: mesh
// data with three bones and no preset to draw, and a context that draws
// nothing.
const void* gThreeBoneMesh = nullptr;
// Answers 3 for the test's mesh and 0 for any other pointer. It compares addresses and does not
// read the mesh.
uint32_t ThreeBones(const void* data) { return data == gThreeBoneMesh ? 3u : 0u; }

// Does the same as SkipHandler, but this function's address is passed to the reference script and
// is part of the expected bytes of the "call" row, so that row must use this one.
void CallPayloadHandler(BrenilRenderer*, uint32_t length, RenderTaskStream& stream) { stream.Skip(length); }

TEST_F(BrenilRendererStreamTest, EveryOpcodeEncodesAndDecodesItsPayload)
{
    gBrenilRenderer.SetTaskTrace(RecordTask);
    BrenilRenderer::SetBoneCountQuery(ThreeBones);
    Start();
    BrenilRenderer& r = gBrenilRenderer;

    // Not deleted by the test: the "delete_object" row schedules the deletion and the render
    // thread carries it out. That row can therefore run once only.
    TestRendererObject* object = new TestRendererObject();
    object->HandOverToRenderThread();
    NopJob job;
    MeshTemplateRenderingData mesh;
    mesh.BoneCount = 3;
    gThreeBoneMesh = &mesh;
    EntityRenderingContext context(0, nullptr, nullptr, CONTEXTRENDERFLAG_NOGRID);
    char arguments[512];
    // Pointers travel in the payloads as numbers and change from run to run, so the script is told
    // the real addresses and can write the same bytes.
    std::snprintf(arguments, sizeof(arguments), "handler=%llx obj=%llx job=%llx mesh=%llx ctx=%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&CallPayloadHandler)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&job)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&mesh)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&context)));
    std::map<std::string, std::pair<uint32_t, std::string>> reference;
    {
        std::istringstream lines(RunTestScript("render_task_payloads.py", arguments));
        std::string label, hex;
        uint32_t opcode;
        // Each line holds a label, an opcode and the payload as hex, where the payload may be
        // empty.
        while (lines >> label >> opcode)
        {
            hex.clear();
            if (lines.peek() == ' ')
                lines.get();
            // Without this check a line with no payload would go wrong: the extraction skips white
            // space, newline included, and would take the next line's label as this task's bytes.
            if (lines.peek() != '\n')
                lines >> hex;
            reference[label] = {opcode, hex};
        }
    }
    // Opcodes 0 to 66 are 67; less the four left out that makes 63, and the second form of 37
    // brings it to 64. A new opcode needs a line in the script, a row below and a new number here.
    ASSERT_EQ(reference.size(), 64u) << "every opcode but 0, 1, 5 and 45, and 37 twice";

    Matrix m1, m2, m3;
    // The matrices hold 1 to 16, 17 to 32 and 33 to 48, and the planes below go on from 49 to 72.
    // The camera task thus carries 72 consecutive values, and a swapped or shifted part shows up
    // in the comparison.
    for (int i = 0; i < 16; ++i)
    {
        m1.v[i / 4][i % 4] = static_cast<float>(1 + i);
        m2.v[i / 4][i % 4] = static_cast<float>(17 + i);
        m3.v[i / 4][i % 4] = static_cast<float>(33 + i);
    }
    const Vector v(1, 2, 3, 4);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    BoundingBox4 box;
    box.Min = Vector(-1, -2, -3, 1);
    box.Max = Vector(4, 5, 6, 1);
    uint8_t block32[32], bytes104[104], outline[40], bytes32[32], bytes16[16], bytes12[12];
    for (int i = 0; i < 104; ++i)
        bytes104[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 40; ++i)
        outline[i] = static_cast<uint8_t>(100 + i);
    std::memcpy(block32, bytes104, 32);
    std::memcpy(bytes32, bytes104, 32);
    std::memcpy(bytes16, bytes104, 16);
    std::memcpy(bytes12, bytes104, 12);
    Vector planes[6];
    for (int p = 0; p < 6; ++p)
        planes[p] = Vector(49.0f + 4 * p, 50.0f + 4 * p, 51.0f + 4 * p, 52.0f + 4 * p);
    // Three bones of 12 floats, 48 bytes each, which is the count x 48 in the size check further
    // down.
    float bones[36];
    for (int i = 0; i < 36; ++i)
        bones[i] = static_cast<float>(100 + i);
    const uint32_t layers[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Turns a plain number into a pointer, for tasks where just the value has to arrive. No object
    // lives there, so a row may use it only where nothing reads through the pointer for the rest
    // of the test.
    auto P = [](uintptr_t address) { return reinterpret_cast<void*>(address); };

    struct Row
    {
        // The key into the reference; a row whose label the script does not print fails the test.
        const char* label;
        std::function<void()> send;
    };
    // The rows run in order against one running renderer, and what a task sets stays set for the
    // rows after it and for the state checks at the end. Tasks are sent through the renderer's
    // method or written field by field with BeginTaskWriter, whose second argument must equal the
    // bytes put: for "layout", 4 + 104 = 108.
    const std::vector<Row> rows = {
        {"create_states", [&] { r.CreateDeviceStates(); }},
        {"release_states", [&] { r.ReleaseDeviceStates(); }},
        {"layout", [&] { r.BeginTaskWriter(6, 108).Put<uint32_t>(3).PutBytes(bytes104, 104); }},
        {"grid", [&] { r.CreateSceneSubdivisionGrid(box, 12.5f); }},
        {"grid_params", [&] { r.SetSceneSubdivisionGridParameters(-5.0f, 250.0f); }},
        {"sync_point", [&] { r.InsertSyncPoint(); }},
        {"delegate", [&] { r.SetGameDelegate(static_cast<GameDelegate*>(P(0x1000))); }},
        {"release_targets", [&] { r.ReleaseRenderTargets(); }},
        {"recreate_targets", [&] { r.RecreateRenderTargets(); }},
        {"loading_screen", [&] { r.SetLoadingScreen(nullptr, true, false); }},
        {"option14", [&] { r.BeginTaskWriter(14, 4).Put<uint32_t>(1); }},
        {"front_to_back", [&] { r.EnableFrontToBackSorting(false); }},
        {"reset_shader_state", [&] { r.ResetShaderState(); }},
        {"frame_parameters", [&] { r.SetFrameParameters(layers, 0x80); }},
        {"begin_scene", [&] { r.BeginScene(P(0x2000), true); }},
        {"end_scene", [&] { r.EndScene(); }},
        {"layer_mask", [&] { r.SetRenderLayerMask(0xFF); }},
        {"technique", [&] { r.BeginTaskWriter(21, 5).Put<uint32_t>(3).PutBool(false); }},
        {"outline", [&] { r.SetOutlineParameters(outline); }},
        {"postprocess", [&] { r.RunPostprocess(5); }},
        {"shadow_map", [&] { r.RenderShadowMap(0x40, true); }},
        {"cascaded", [&] { r.RenderCascadedShadowMaps(0x40, 4, 0.75f, false); }},
        {"brightness", [&] { r.SetBrightness(1.25f); }},
        {"camera", [&] { r.SetCamera(m1, m2, m3, planes); }},
        {"viewport", [&] { r.SetViewportParameters(0.5f, 500.0f, 45.0f, 1.5f); }},
        {"camera_scale", [&] { r.SetCameraScale(2.0f); }},
        {"visualization", [&] { r.SetSceneLightingMode(1); }},
        {"option31", [&] { r.BeginTaskWriter(31, 1).Put<uint8_t>(7); }},
        {"present", [&] { r.Present(0x1122334455667788ull); }},
        {"sleep", [&] { r.BeginTaskWriter(33, 4).Put<uint32_t>(1); }},
        {"schedule", [&] { r.ScheduleFrame(1000000000, 0.1f, 2000000000, 0.2f, 3000000000ll, -0.3f, 1); }},
        {"reserved35", [&] { r.BeginTaskWriter(35, 12).PutBytes(bytes12, 12); }},
        {"reserved36", [&] { r.BeginTaskWriter(36, 32).PutBytes(bytes32, 32); }},
        {"reserved37_long", [&] { r.BeginTaskWriter(37, 21).Put<uint32_t>(1).PutBytes(bytes16, 16).Put<uint8_t>(9); }},
        {"reserved37_short", [&] { r.BeginTaskWriter(37, 5).Put<uint32_t>(0).Put<uint8_t>(9); }},
        {"draw_text",
         [&] {
             // The fixed part is 8 bytes of pointer, 64 of matrix, 16 of colour, two numbers of 4
             // and a bool of 1, together 97. The second number is the length of the text, which
             // follows without a terminating zero.
             r.BeginTaskWriter(38, 97 + 5).PutPointer(P(0x3000)).Put(m1).PutBytes(color, 16).Put<uint32_t>(2).Put<uint32_t>(5).PutBool(true).PutBytes("hello", 5);
         }},
        {"light", [&] { r.AddVisibleLight(static_cast<RendererLight*>(P(0x4000))); }},
        {"call", [&] { r.BeginCall(CallPayloadHandler, 3, 3).PutBytes("abc", 3); }},
        {"begin_gathering", [&] { r.BeginGathering(); }},
        {"render_gathered", [&] { r.RenderGathered(&v, 6); }},
        {"delete_object", [&] { object->ScheduleDeletion(true, false); }},
        {"run_job", [&] { job.Submit(false); }},
        {"effects_end", [&] { r.BeginTask(46, 0); }},
        {"reserved47", [&] { r.BeginTaskWriter(47, 4).Put<uint32_t>(9); }},
        {"debug_box", [&] { r.DrawDebugBox(box, m1, color); }},
        {"debug_box_ex", [&] { r.DrawDebugBoxEx(box, m1, color, true, false); }},
        {"debug_sphere", [&] { r.DrawDebugSphere(m1, color); }},
        {"debug_solid_sphere", [&] { r.BeginTaskWriter(51, 81).Put(m1).PutBytes(color, 16).PutBool(true); }},
        {"debug_point_light", [&] { r.DrawDebugPointLight(m1, color, 1.5f, 2.5f); }},
        {"debug_spot_light", [&] { r.DrawDebugSpotLight(m1, color, 1.5f, 2.5f, 30.0f); }},
        {"debug_tube_light", [&] { r.DrawDebugTubeLight(m1, color, 1.5f, 2.5f, 0.75f); }},
        {"debug_light_marker", [&] { r.DrawDebugLightMarker(m1, color); }},
        {"debug_axes", [&] { r.DrawDebugAxes(m1, true); }},
        {"debug_grid", [&] { r.BeginTaskWriter(57, 80).Put(m1).PutBytes(color, 16); }},
        {"debug_flag", [&] { r.DrawDebugFlag(m1, color, false); }},
        {"mesh_instance", [&] { r.RenderMeshInstance(&mesh, m1, m2, block32, v, 7, 8, 9, nullptr, 0); }},
        {"mesh_instance_skinned", [&] { r.RenderMeshInstance(&mesh, m1, m2, block32, v, 7, 8, 9, bones, 3); }},
        {"mesh_template", [&] { r.RenderMeshTemplate(&mesh, m1, color, nullptr, 0); }},
        {"mesh_template_skinned", [&] { r.RenderMeshTemplate(&mesh, m1, color, bones, 3); }},
        // No context: the particle draw task draws the one it names.
        {"particles", [&] { r.RenderParticleSystem(nullptr, m1, block32, v); }},
        {"register", [&] { r.RegisterRenderObject(&context, 0x21); }},
        {"reserved65", [&] { r.BeginTaskWriter(65, 1).Put<uint8_t>(5); }},
        {"nop", [&] { r.BeginTask(66, 0); }},
    };

    // The init task was traced by Init itself.
    ASSERT_FALSE(gTrace.empty());
    // Init is no row, since it has already run; its bytes are the first entry of the trace. This
    // must be checked before the loop clears the trace.
    EXPECT_EQ(gTrace[0].Opcode, reference["init"].first);
    EXPECT_EQ(Hex(gTrace[0].Payload.data(), gTrace[0].Payload.size()), reference["init"].second);

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(reference.count(row.label));
        const uint32_t opcode = reference[row.label].first;
        const std::string& expected = reference[row.label].second;
        // Empties the open chunk, so that the row's task starts at offset 0 and is the first entry
        // of the cleared trace.
        r.FlushTasks(true);
        gTrace.clear();
        const uint32_t written = r.GetWrittenTaskCounter();
        row.send();
        // Senders that flush themselves (present, loading screen, immediate
        // jobs) hand the chunk over; the trace holds their bytes then.
        const bool flushed = r.GetOpenChunkSize() == 0;
        // The bytes are checked twice where possible: here as the sender left them in the chunk,
        // and below as the render thread took them out. A task that took too few or too many bytes
        // would differ in the second check.
        if (!flushed)
        {
            uint32_t writtenOpcode = 0;
            std::memcpy(&writtenOpcode, r.GetOpenChunk(), 4);
            EXPECT_EQ(writtenOpcode, opcode);
            // Everything after the 4-byte opcode must be this payload, so the check also fails if
            // the sender wrote a second task.
            EXPECT_EQ(Hex(r.GetOpenChunk() + 4, r.GetOpenChunkSize() - 4), expected);
        }
        r.FlushTasks(true);
        ASSERT_GE(gTrace.size(), 2u);
        EXPECT_EQ(gTrace[0].Opcode, opcode);
        EXPECT_EQ(Hex(gTrace[0].Payload.data(), gTrace[0].Payload.size()), expected);
        // A negative size marks an opcode whose payload length varies, as with text or bones;
        // there the comparison with the reference has to do.
        const int32_t size = GetRenderTaskPayloadSize(opcode);
        if (size >= 0)
        {
            EXPECT_EQ(gTrace[0].Payload.size(), static_cast<size_t>(size));
        }
        EXPECT_EQ(r.GetExecutedTaskCounter(), r.GetWrittenTaskCounter());
        // At least the row's task and the terminator of the waiting flush. Senders that flush
        // themselves write a further terminator, hence no exact number.
        EXPECT_GE(r.GetWrittenTaskCounter() - written, 2u);
    }

    // The skinned tasks carry count x 48 + 209 and 104 bytes whatever the padding.
    EXPECT_EQ(reference["mesh_instance_skinned"].second.size() / 2, 3u * 48u + 209u);
    EXPECT_EQ(reference["mesh_template_skinned"].second.size() / 2, 3u * 48u + 104u);

    // Decoded values that the render thread keeps.
    const BrenilRenderer::FrameState& state = r.GetFrameState();
    EXPECT_EQ(state.LayerMask[7], 8u);
    EXPECT_EQ(state.RenderFlags, 0x80u);
    EXPECT_EQ(state.RenderLayerMask, 0xEu);
    // The "technique" row sent number 3 with false, which clears bit 3 and leaves the other bits
    // set.
    EXPECT_EQ(state.EnabledTechniques, ~(1u << 3));
    EXPECT_EQ(state.FrontToBackSorting, 0);
    EXPECT_EQ(state.Option14, 1);
    EXPECT_EQ(state.Option31, 7);
    EXPECT_FLOAT_EQ(state.Brightness, 1.25f);
    EXPECT_FLOAT_EQ(state.FarPlane, 500.0f);
    EXPECT_FLOAT_EQ(state.AspectRatio, 1.5f);
    EXPECT_FLOAT_EQ(state.CameraScale, 2.0f);
    EXPECT_EQ(state.VisualizationMode, 1u);
    EXPECT_EQ(state.FrameTimes[2], 3000000000ll);
    EXPECT_FLOAT_EQ(state.FrameStep, 0.1f);
    EXPECT_EQ(state.ScheduleFlags, 1u);
    EXPECT_EQ(state.Delegate, P(0x1000));
    EXPECT_EQ(TestRendererObject::DeletedOn.load(), &gBrenilRenderer);
    EXPECT_TRUE(job.Wait());  // the render thread has signalled it
    EXPECT_TRUE(job.IsDone());
    // The delegate given last is carried into the next run, so the made-up address 0x1000 must not
    // stay in the renderer.
    r.SetGameDelegate(nullptr);
}

// ---------------------------------------------------------------------------
// Frame pacing

std::atomic<int64_t> gFakeNow{0};
std::vector<uint32_t> gSleeps;  // render thread writes, test reads after a waiting flush

int64_t FakeClock() { return gFakeNow.load(); }
// Records the request and moves the fake clock on by exactly that much instead of sleeping. The
// pacing code sees a perfect sleep, so the expected values hold to the millisecond on any machine.
void FakeSleep(uint32_t milliseconds)
{
    gSleeps.push_back(milliseconds);
    gFakeNow.fetch_add(static_cast<int64_t>(milliseconds * Timer::TicksPerMillisecond));
}

// Each case: a frame of frameMs after the last present, then a present; the
// render thread sleeps sleepMs before it (-1: not at all).
struct PresentSleepCase
{
    double frameMs;
    // 0 and -1 are different outcomes: 0 means that the sleep function was called with 0 because
    // less than a millisecond was left, -1 that it was not called.
    int sleepMs;
};

void ExpectPresentSleeps(std::initializer_list<PresentSleepCase> cases)
{
    for (const PresentSleepCase& c : cases)
    {
        gSleeps.clear();
        // Time moves before the present is sent, while the render thread is idle. This is the
        // frame's own length; the sleep of the present adds to it.
        gFakeNow.fetch_add(static_cast<int64_t>(c.frameMs * Timer::TicksPerMillisecond));
        EXPECT_TRUE(gBrenilRenderer.Present(0));
        gBrenilRenderer.FlushTasks(true);
        const std::vector<uint32_t> expected =
            c.sleepMs < 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{static_cast<uint32_t>(c.sleepMs)};
        EXPECT_EQ(gSleeps, expected) << c.frameMs;
    }
}

// The postprocess task's flags follow the setting "Enable full screen
// effects": switched off, only the first flag reaches the render thread.
TEST_F(BrenilRendererStreamTest, PostprocessFlagsFollowTheFullScreenEffectsSetting)
{
    EngineConfig config;
    // The configuration is global and is replaced by one on this test's stack, so the old pointer
    // is kept and put back at the end.
    CoreConfig* previous = GetCoreConfig();
    SetCoreConfig(&config);
    gBrenilRenderer.SetTaskTrace(RecordTask);
    Start();
    struct Case
    {
        bool enabled;
        uint32_t sent;
        uint32_t carried;
    };
    // 0x15 has bits 0, 2 and 4 set: it arrives whole when the effects are on and as 0x1 when they
    // are off. 0x14 lacks bit 0, so nothing of it is left; the flag is kept, not added.
    for (const Case& c : {Case{true, 0x15, 0x15}, Case{false, 0x15, 0x1}, Case{false, 0x14, 0x0}})
    {
        SCOPED_TRACE(c.sent);
        config.RendererConfig.EnableFullScreenEffects = c.enabled;
        gBrenilRenderer.FlushTasks(true);
        gTrace.clear();
        gBrenilRenderer.RunPostprocess(c.sent);
        gBrenilRenderer.FlushTasks(true);
        ASSERT_FALSE(gTrace.empty());
        ASSERT_EQ(gTrace[0].Opcode, RENDERTASK_RUN_POSTPROCESS);
        // A value that no case expects, so a failed copy cannot pass for a result.
        uint32_t carried = 0xFFFFFFFFu;
        ASSERT_EQ(gTrace[0].Payload.size(), 4u);
        std::memcpy(&carried, gTrace[0].Payload.data(), 4);
        EXPECT_EQ(carried, c.carried);
    }
    // The thread is stopped before the configuration is swapped back, so it cannot be running
    // while the object it may read goes out of scope.
    gBrenilRenderer.Close();
    SetCoreConfig(previous);
}

// A bone palette of no bones sends the unskinned mesh tasks.
TEST_F(BrenilRendererStreamTest, AnEmptyBonePaletteSendsTheUnskinnedMeshTask)
{
    gBrenilRenderer.SetTaskTrace(RecordTask);
    Start();
    // The pointer is valid and the count is 0, so it is the count that must decide. A choice made
    // on the pointer alone would send the skinned task.
    const float bones[12] = {};
    const float color[4] = {1, 1, 1, 1};
    struct Case
    {
        const char* label;
        uint32_t count;
        bool instance;
        uint32_t opcode;
    };
    for (const Case& c : {Case{"instance, no bones", 0, true, RENDERTASK_RENDER_MESH_INSTANCE},
                          Case{"template, no bones", 0, false, RENDERTASK_RENDER_MESH_TEMPLATE}})
    {
        SCOPED_TRACE(c.label);
        gBrenilRenderer.FlushTasks(true);
        gTrace.clear();
        if (c.instance)
            gBrenilRenderer.RenderMeshInstance(nullptr, Matrix::ONE, Matrix::ONE, nullptr, Vector(1, 1, 1, 1), 0, 0, 0,
                                               bones, c.count);
        else
            gBrenilRenderer.RenderMeshTemplate(nullptr, Matrix::ONE, color, bones, c.count);
        gBrenilRenderer.FlushTasks(true);
        ASSERT_FALSE(gTrace.empty());
        EXPECT_EQ(gTrace[0].Opcode, c.opcode);
    }
}

// A UI frame (frame-schedule flag bit 0) runs neither the particles nor the
// effects: a registered effect's time stands still until a scene frame.
TEST_F(BrenilRendererStreamTest, AUIFrameLeavesTheEffectsWhereTheyWere)
{
    Start();
    SFXDefinition definition;
    auto* element = new SFXSoundElementDefinition();
    element->Scale.AddKey(Vector(1, 1, 1, 0), -1, 0.0f);
    element->Scale.AddKey(Vector(2, 2, 2, 0), -1, 4.0f);
    definition.ElementDefinitions.Add(element);
    definition.OnAfterDeserialize(0);
    auto* context = new SFXContext(nullptr, nullptr, 1);  // the game clock
    context->Init(&definition, Matrix::ONE, false, 0);
    context->Start();
    // Starting the effect takes effect on the render thread, so its registration can be checked
    // only after this flush.
    gBrenilRenderer.FlushTasks(true);
    ASSERT_TRUE(context->IsRegistered());
    // Reads state that the render thread advances, so it may be called only after a waiting flush.
    auto playTime = [&] { return context->GetElementContext(0)->GetState(2 * sizeof(EnvelopeState)).PlayTime; };
    const float before = playTime();

    struct Case
    {
        uint32_t flags;
        float advance;
    };
    float expected = before;
    // The scene frame in the middle proves that the effect does run; the UI frame after it proves
    // that it stops again, and that the time missed is not made up.
    for (const Case& c : {Case{1, 0.0f}, Case{0, 0.25f}, Case{1, 0.0f}})
    {
        SCOPED_TRACE(c.flags);
        // The two steps differ on purpose: the effect moves by 0.25 and not by 0.1, which shows
        // that the second one drives it.
        gBrenilRenderer.ScheduleFrame(0, 0.1f, 0, 0.25f, 0, 0.0f, c.flags);
        gBrenilRenderer.FlushTasks(true);
        expected += c.advance;
        EXPECT_FLOAT_EQ(playTime(), expected);
    }
    // The context refers to the definition on this stack. The flush makes the render thread finish
    // with the release before the definition is destroyed.
    context->Release();
    gBrenilRenderer.FlushTasks(true);
}

TEST_F(BrenilRendererStreamTest, PresentCapSleepsUntilEachPresentIsDue)
{
    // Far enough from zero that the first present, measured from time zero, is long overdue.
    gFakeNow = static_cast<int64_t>(10000 * Timer::TicksPerMillisecond);
    gBrenilRenderer.SetClock(FakeClock, FakeSleep);
    Start();
    gBrenilRenderer.FlushTasks(true);
    gSleeps.clear();
    // The first present measures from time zero and does not sleep.
    gBrenilRenderer.Present(0);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_TRUE(gSleeps.empty());

    // Presents are due 28.571 ms apart: each sleep is the whole milliseconds
    // to the next due time, so the fraction one drops is waited for by the
    // next (28, not 27, after the frame of 1 ms). A present late by less
    // than an interval leaves the next less to wait (8 after a frame of
    // 20 ms); one more than an interval late starts the due times again
    // from itself.
    ExpectPresentSleeps({{10.4, 18}, {0.0, 28}, {1.0, 28}, {28.0, 0}, {30.0, -1}, {20.0, 8}, {60.0, -1}, {1.0, 27}});
    // The first present and the eight cases, slept for or not.
    EXPECT_EQ(gBrenilRenderer.GetExecutedFrameCounter(), 9u);
}

TEST_F(BrenilRendererStreamTest, UncappedPresentsNeverSleep)
{
    gFakeNow = static_cast<int64_t>(10000 * Timer::TicksPerMillisecond);
    gBrenilRenderer.SetClock(FakeClock, FakeSleep);
    BrenilRenderer::SetPresentCapped(false);
    Start();
    gSleeps.clear();
    // Each of these frames is shorter than the capped interval of 28.571 ms, so with the cap on
    // they would call the sleep function.
    for (double frameMs : {0.0, 1.0, 10.4, 28.0})
    {
        gFakeNow.fetch_add(static_cast<int64_t>(frameMs * Timer::TicksPerMillisecond));
        EXPECT_TRUE(gBrenilRenderer.Present(0));
        gBrenilRenderer.FlushTasks(true);
    }
    EXPECT_TRUE(gSleeps.empty());
    // Capped again, the next quick frame sleeps.
    BrenilRenderer::SetPresentCapped(true);
    gFakeNow.fetch_add(static_cast<int64_t>(1.0 * Timer::TicksPerMillisecond));
    EXPECT_TRUE(gBrenilRenderer.Present(0));
    gBrenilRenderer.FlushTasks(true);
    // Measured from the last uncapped present: 28.571 - 1 leaves 27.571, cut to 27.
    EXPECT_EQ(gSleeps, std::vector<uint32_t>{27});
}

// The interval is now 66.667 ms. After 10.4 ms 56.27 are left, so 56 are slept, and the 0.27 goes
// to the next wait: 66.93 gives 66. The frame of 67 ms comes 0.07 late and keeps the schedule; the
// one of 140 ms is 73.4 late, more than an interval, so the due times start again and the last
// case has 65.67 left.
TEST_F(BrenilRendererStreamTest, ALowerPresentRatePacesToItsInterval)
{
    gFakeNow = static_cast<int64_t>(10000 * Timer::TicksPerMillisecond);
    gBrenilRenderer.SetClock(FakeClock, FakeSleep);
    BrenilPresentRate::Set(15);
    EXPECT_TRUE(BrenilRenderer::IsPresentCapped());
    Start();
    gBrenilRenderer.Present(0);
    gBrenilRenderer.FlushTasks(true);
    // 15 a second: presents due 66.67 ms apart.
    ExpectPresentSleeps({{10.4, 56}, {0.0, 66}, {40.0, 27}, {66.0, 1}, {67.0, -1}, {140.0, -1}, {1.0, 65}});
    // The on/off switch goes back to 35 a second, and 0 is no cap.
    BrenilRenderer::SetPresentCapped(true);
    EXPECT_EQ(BrenilPresentRate::Get(), BrenilPresentRate::DEFAULT);
    BrenilPresentRate::Set(0);
    EXPECT_FALSE(BrenilRenderer::IsPresentCapped());
    gSleeps.clear();
    // The fake clock has not moved since the last present, so under any cap this one would have to
    // sleep.
    EXPECT_TRUE(gBrenilRenderer.Present(0));
    gBrenilRenderer.FlushTasks(true);
    EXPECT_TRUE(gSleeps.empty());
}

// Uses the real clock and real sleeps, unlike the tests before it, to show that the two work
// together.
TEST_F(BrenilRendererStreamTest, PresentsAreCappedAt35FramesASecond)
{
    Start();
    // Starts the due times and is waited for, so that it stays out of the measurement.
    gBrenilRenderer.Present(0);
    gBrenilRenderer.WaitForFrameSlot(0);
    const int kFrames = 8;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
    {
        gBrenilRenderer.WaitForFrameSlot(0);
        gBrenilRenderer.Present(0);
    }
    // Waits for the last present too; otherwise the measured time could lack a frame.
    gBrenilRenderer.WaitForFrameSlot(0);
    const double elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Each frame lasts at least 28.57 ms less the dropped fraction of a millisecond.
    EXPECT_GE(elapsedMs, kFrames * 27.5);
    EXPECT_EQ(gBrenilRenderer.GetExecutedFrameCounter(), static_cast<uint32_t>(kFrames + 1));
}

// A device whose present waits at a gate the test opens.
Semaphore* gPresentGate = nullptr;
// Holds the render thread inside the present for as long as the test wants, so a test can look at
// the state between two frames.
struct GatedDevice : RenderingDeviceNull
{
    bool Present(uint32_t) override
    {
        // With no gate set the present goes through at once, so presents outside the gated part do
        // not hang.
        if (gPresentGate)
            gPresentGate->Wait();
        return true;
    }
};

TEST_F(BrenilRendererStreamTest, WaitForFrameSlotBlocksUntilTheRenderThreadCatchesUp)
{
    Semaphore gate;
    // Starts at 0, so the very first present blocks until the test signals; each signal lets one
    // present through.
    gate.Create(0);
    gPresentGate = &gate;
    BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new GatedDevice(); });
    Start();

    gBrenilRenderer.Present(0);
    gBrenilRenderer.Present(0);
    std::atomic<bool> returned{false};
    // WaitForFrameSlot blocks its caller, and the test has to stay free to open the gate, so a
    // second thread plays the game thread.
    std::thread game([&] {
        gBrenilRenderer.WaitForFrameSlot(0);
        returned = true;
    });
    // Gives a call that returns too early the time to do so. A slow machine cannot make the check
    // fail, since the gate stays shut meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(gBrenilRenderer.GetExecutedFrameCounter(), 0u);
    gate.Signal();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(returned.load()) << "one of two frames presented";
    gate.Signal();
    game.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(gBrenilRenderer.GetExecutedFrameCounter(), 2u);

    // Both presents are finished, so the render thread does not need the gate now. It is unhooked
    // first, then a flush drains the stream, and only after that is the semaphore destroyed.
    gPresentGate = nullptr;
    gBrenilRenderer.FlushTasks(true);
    gate.Destroy();
}

TEST_F(BrenilRendererStreamTest, FailedPresentIsReportedUntilTheDeviceIsSetUpAgain)
{
    struct RefusingDevice : RenderingDeviceNull
    {
        bool Present(uint32_t) override { return false; }
    };
    BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new RefusingDevice(); });
    Start();
    gBrenilRenderer.Present(0);
    // The failure becomes known when the render thread executes the present, so the flag is read
    // after this wait.
    gBrenilRenderer.WaitForFrameSlot(0);
    EXPECT_TRUE(gBrenilRenderer.HasPresentFailed());
    // Reports the earlier failure but still sends the frame: the counter reaches 2. Refused
    // presents count as executed, which keeps WaitForFrameSlot from waiting on them without end.
    EXPECT_FALSE(gBrenilRenderer.Present(0));
    gBrenilRenderer.WaitForFrameSlot(0);
    EXPECT_EQ(gBrenilRenderer.GetExecutedFrameCounter(), 2u);
}

TEST_F(BrenilRendererStreamTest, LoadingScreenFramesWhileNoTasksArrive)
{
    Start();
    UIScreen screen;
    UIScreen* loading = &screen;
    const auto start = std::chrono::steady_clock::now();
    gBrenilRenderer.SetLoadingScreen(loading, true, false);
    EXPECT_TRUE(gBrenilRenderer.IsLoadingScreenRequested());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    gBrenilRenderer.SetRenderingEnabled(false);
    // Taken after rendering is disabled, so it covers every frame counted below. For 0.4 s the
    // upper limit is 6 + 2 = 8 frames; the lower limit of 3 allows for a busy machine.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint32_t frames = gBrenilRenderer.GetLoadingScreenFrameCounter();
    // About one frame every 0.06 s: never faster, and not starved while idle.
    EXPECT_GE(frames, 3u);
    EXPECT_LE(frames, static_cast<uint32_t>(elapsed / 0.059) + 2u);

    // Disabled rendering draws none.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(gBrenilRenderer.GetLoadingScreenFrameCounter(), frames);

    gBrenilRenderer.SetRenderingEnabled(true);
    gBrenilRenderer.SetLoadingScreen(nullptr, false, false);
    EXPECT_FALSE(gBrenilRenderer.IsLoadingScreenRequested());
    gBrenilRenderer.FlushTasks(true);
    // Counted anew, because frames may have been drawn between enabling rendering and removing the
    // screen. The waiting flush makes sure that the removal has been executed.
    const uint32_t after = gBrenilRenderer.GetLoadingScreenFrameCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(gBrenilRenderer.GetLoadingScreenFrameCounter(), after);
}

TEST_F(BrenilRendererStreamTest, ProfilerTasksTravelThroughTheStream)
{
    Start();
    gBrenilRenderer.SetTaskTrace(RecordTask);
    uint32_t enabledSet[3] = {0, 0, 0};
    // The profiler keeps using this array of the test, which is why the last line of the test
    // takes it away again.
    gProfiler.Init(enabledSet);
    gProfiler.EnableProfiler("renderround");
    // Certain rather than a matter of timing: the task still lies in the open chunk, which is not
    // handed over before the flush.
    EXPECT_FALSE(gProfiler.IsRenderEnabled(PROFILE_RENDERROUND)) << "not before the render thread ran the task";
    gBrenilRenderer.FlushTasks(true);
    EXPECT_TRUE(gProfiler.IsRenderEnabled(PROFILE_RENDERROUND));
    ASSERT_FALSE(gTrace.empty());
    EXPECT_EQ(gTrace[0].Opcode, RENDERTASK_CALL);
    gProfiler.DisableProfiler();
    // The disabling has to be executed on the render thread before the set is withdrawn, hence the
    // waiting flush between the two.
    gBrenilRenderer.FlushTasks(true);
    gProfiler.SetEnabledSet(nullptr);
}
}  // namespace
