/*
 * Runs the engine and the game on a thread of their own and feeds it from the main thread through
 * a message queue. The posting calls pack plain bytes on the main thread; OnMessage unpacks them
 * on the game thread. InitPhase1 starts the thread and posts the screen size, InitPhase2 releases
 * the start scene and lets frames run, and Close shuts both down. ProcessMessages handles the
 * queue, then ticks and renders one frame unless the game is down, paused, covered by an overlay
 * or stopping. In lockstep a gate, guarded by GateLock, holds each pass until the main thread
 * releases it.
 */
#include "iPhone/GameThread.h"


#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Core/GameConsole.h"
#include "Core/PlatformClock.h"
#include "Core/Memory.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/GameProbe.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Graphics/EngineRendering.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UIScreenStack.h"
#include "iPhone/AutoReleasePool.h"
#include "iPhone/GameCenter.h"
#include "iPhone/GamepadDevice.h"
#include "iPhone/PlatformEnvironment.h"

GameThread::GameThread(const char* name, EngineConfig* config, GameDelegate* gameDelegate)
    : Thread(name, QUEUE_SIZE, false, -1, STACK_SIZE), Config(config), Delegate(gameDelegate)
{
    // Created at zero, so a wait on it blocks until InitPhase2 or Close signals.
    StartSemaphore.Create(0);
}

GameThread::~GameThread()
{
    // Either OnClose has run on the game thread or the game never came up.
    BR_ASSERT(!GameInitialized);
    StartSemaphore.Destroy();
}

// ---------------------------------------------------------------------------
// Posting operations (main thread)

namespace
{
// Stored with release and loaded with acquire: a thread that sees the pointer also sees what was
// written to the object before SetCurrent.
std::atomic<GameThread*> gCurrentGameThread{nullptr};
}

GameThread* GameThread::GetCurrent() { return gCurrentGameThread.load(std::memory_order_acquire); }
void GameThread::SetCurrent(GameThread* thread) { gCurrentGameThread.store(thread, std::memory_order_release); }

void GameThread::PostEmpty(uint32_t id)
{
    BeginMessage(id, 0);
    EndMessage();
    NotifyPosted(id, nullptr, 0);
}

// The payload may be null when the length is 0. NotifyPosted comes after EndMessage, when the
// message is complete.
void GameThread::PostRawMessage(uint32_t id, const void* payload, uint32_t length)
{
    BeginMessage(id, length);
    if (length)
        WriteMessageData(payload, length);
    EndMessage();
    NotifyPosted(id, payload, length);
}

void GameThread::InitPhase1(uint32_t drawableWidth, uint32_t drawableHeight, const char* osVersion)
{
    BR_ASSERT(!IsRunning() && !Initialized);
    int32_t version[2] = {0, 0};
    // "9.3.5" gives 9 and 3; "10" gives 10 and 0, because a part that is not there keeps its zero.
    if (osVersion)
        std::sscanf(osVersion, "%d.%d", &version[0], &version[1]);
    Start();
    SetPriority(10);
    // Width, height, OS major and OS minor, four bytes each in the host's byte order. OnMessage
    // reads them back as two halves of 8 bytes, so both sides must change together.
    uint8_t payload[16];
    const uint32_t size[2] = {drawableWidth, drawableHeight};
    std::memcpy(payload, size, 8);
    std::memcpy(payload + 8, version, 8);
    PostRawMessage(GAMETHREADMESSAGE_INIT, payload, sizeof(payload));
    // From here on sound messages may be posted. The other posting calls wait for Initialized,
    // which InitPhase2 sets.
    Started = true;
}

void GameThread::InitPhase2()
{
    // The semaphore keeps the count, so a signal given before the start scene reaches its wait is
    // not lost.
    StartSemaphore.Signal();
    BR_ASSERT(!Initialized);
    PostEmpty(GAMETHREADMESSAGE_INIT_PHASE2);
    Initialized = true;
}

void GameThread::Close()
{
    // A close before phase 2 must not leave the start scene waiting.
    StartSemaphore.Signal();
    if (!Initialized)
        return;
    PostEmpty(GAMETHREADMESSAGE_CLOSE);
    // The close message must be handled before the thread is stopped: OnClose shuts the game and
    // the engine down on their own thread and clears the flag that the destructor asserts on.
    FlushPastGate();
    Thread::Stop();
    Initialized = false;
}

// Usable from phase 1 on. Between the phases the message is posted without a wait; after phase 2
// the call flushes, so the sound engine has its suspend before the main thread goes on.
void GameThread::SuspendSound()
{
    if (!Started)
        return;
    PostEmpty(GAMETHREADMESSAGE_SOUND_SUSPEND);
    if (Initialized)
        FlushPastGate();
}

void GameThread::ResumeSound()
{
    if (!Started)
        return;
    PostEmpty(GAMETHREADMESSAGE_SOUND_RESUME);
    if (Initialized)
        FlushPastGate();
}

// Overlays are counted, a pause is a flag, and the two are independent. With two overlays open the
// first posts the message (count 1) and the second does not (count 2); on the way back the count
// of 1 posts nothing and 0 posts the end. Before phase 2 the count and the flag change but no
// message goes out.
void GameThread::PauseOrOverlayOn(bool overlay)
{
    if (overlay)
    {
        if (++OverlayCount == 1 && Initialized)
        {
            PostEmpty(GAMETHREADMESSAGE_OVERLAY_ON);
            FlushPastGate();
        }
        return;
    }
    if (MainSidePaused)
        return;
    MainSidePaused = true;
    // Rendering is switched off first; the flush below then holds the main thread until the game
    // thread has deactivated the game and released its render targets.
    gBrenilRenderer.SetRenderingEnabled(false);
    if (Initialized)
    {
        PostEmpty(GAMETHREADMESSAGE_PAUSE);
        FlushPastGate();
    }
}

// Unlike the way in, neither branch waits for the game thread. An overlay that began before phase
// 2 may post an end whose beginning was not posted; the handler ignores it because OverlayActive
// is false.
void GameThread::ResumeOrOverlayOff(bool overlay)
{
    if (overlay)
    {
        // An end without a beginning is refused, so the count does not drop below zero and swallow
        // the next overlay's first message.
        if (!BR_CHECK(OverlayCount>0))
            return;
        if (--OverlayCount == 0 && Initialized)
            PostEmpty(GAMETHREADMESSAGE_OVERLAY_OFF);
        return;
    }
    if (!MainSidePaused)
        return;
    if (Initialized)
        PostEmpty(GAMETHREADMESSAGE_RESUME);
    MainSidePaused = false;
    // Also done before phase 2, since the pause switched rendering off there too.
    gBrenilRenderer.SetRenderingEnabled(true);
}

void GameThread::PostMemoryWarning()
{
    if (Initialized)
        PostEmpty(GAMETHREADMESSAGE_MEMORY_WARNING);
}

void GameThread::PostCloudDataChanged()
{
    if (Initialized)
        PostEmpty(GAMETHREADMESSAGE_CLOUD_CHANGED);
}

void GameThread::PostGameCenterEvent()
{
    if (Initialized)
        PostEmpty(GAMETHREADMESSAGE_ACHIEVEMENTS);
}

void GameThread::PostLanguage(const char* code)
{
    if (!code || !Initialized)
        return;
    // A zero-filled field of fixed size. A longer code is cut, and one that fills the field
    // arrives without a terminator; HandleLanguage keeps a spare byte for it.
    char payload[LANGUAGE_CODE_LENGTH] = {};
    std::memcpy(payload, code, strnlen(code, LANGUAGE_CODE_LENGTH));
    PostRawMessage(GAMETHREADMESSAGE_LANGUAGE, payload, LANGUAGE_CODE_LENGTH);
}

// Payload: x at byte 0, y at 4, the touch's identifier at 8. The semaphore is signalled after the
// post, so whoever it wakes finds the message already queued.
void GameThread::PostTouch(uint32_t id, uint64_t touchId, float x, float y)
{
    uint8_t payload[16];
    std::memcpy(payload, &x, 4);
    std::memcpy(payload + 4, &y, 4);
    std::memcpy(payload + 8, &touchId, 8);
    PostRawMessage(id, payload, sizeof(payload));
    gGame.TouchSemaphore->Signal();
}

void GameThread::PostTouchBegan(uint64_t touchId, float x, float y)
{
    if (!Initialized)
        return;
    if (GameInput::IsInputBlocked())
    {
        GameConsole::Print(0, 2, "Ignoring click due to blocked input");
        return;
    }
    // The record holds the starting point for the threshold test. A touch that began while input
    // was blocked has none, so its moves are dropped later while its end is still posted.
    ActiveTouches.Add(TouchRecord{touchId, true, x, y, 0.0f, 0.0f});
    UIScreen::SetTouchPoint(touchId, x, y);
    PostTouch(GAMETHREADMESSAGE_TOUCH_BEGAN, touchId, x, y);
}

// Keeps a small wobble from turning a tap into a drag. With a threshold of 10 and a start at (100,
// 100), a move to (106, 100) is set back to the start and answers false. A move to (120, 100)
// leaves the circle: the offset becomes -10 and the result is (110, 100). Later positions take the
// same offset, even back inside the circle, where (105, 100) gives (95, 100). Without a record the
// position stays as it is and the answer is false.
bool GameThread::ApplyTapMoveThreshold(uint64_t touchId, float& x, float& y)
{
    TouchRecord* record = nullptr;
    for (int i = 0; i < ActiveTouches.Size() && !record; ++i)
        if (ActiveTouches[i].Touch == touchId)
            record = &ActiveTouches[i];
    if (!record)
        return false;
    if (record->WithinThreshold)
    {
        const float threshold = GameInput::GetTapMoveThreshold();
        const float dx = x - record->StartX, dy = y - record->StartY;
        const float distanceSquared = dx * dx + dy * dy;
        if (distanceSquared < threshold * threshold)
        {
            x = record->StartX;
            y = record->StartY;
            return false;
        }
        // From here on the touch is shifted back along the direction in which
        // it left the circle, so that dragged content does not jump.
        record->WithinThreshold = false;
        const float distance = std::sqrt(distanceSquared);
        // The test guards the division: with a threshold of 0, a touch that has not moved gets
        // here with a distance of 0.
        record->OffsetX = distance > 0.0f ? -threshold * dx / distance : 0.0f;
        record->OffsetY = distance > 0.0f ? -threshold * dy / distance : 0.0f;
    }
    x += record->OffsetX;
    y += record->OffsetY;
    return true;
}

void GameThread::RemoveTouchRecords(uint64_t touchId)
{
    // Runs from the end, so a record that fills the freed slot comes from an index already
    // checked. Duplicates of the identifier go too.
    for (int i = ActiveTouches.Size() - 1; i >= 0; --i)
        if (ActiveTouches[i].Touch == touchId)
            ActiveTouches.RemoveFast(i);
}

void GameThread::PostTouchesMoved(uint64_t touchId, float x, float y)
{
    if (!Initialized || GameInput::IsInputBlocked())
        return;
    if (!ApplyTapMoveThreshold(touchId, x, y))
        return;
    UIScreen::SetTouchPoint(touchId, x, y);
    PostTouch(GAMETHREADMESSAGE_TOUCH_MOVED, touchId, x, y);
}

// Not held back by blocked input, unlike the beginning and the moves, so a touch the game knows
// about gets its end. The threshold's answer is ignored: inside the circle the position has been
// set back to the start, and a tap ends exactly where it began.
void GameThread::PostTouchesEnded(uint64_t touchId, float x, float y)
{
    if (!Initialized)
        return;
    // A touch without a record (it began while input was blocked) ends
    // where it lifted.
    ApplyTapMoveThreshold(touchId, x, y);
    UIScreen::RemoveTouchPoint(touchId);
    PostTouch(GAMETHREADMESSAGE_TOUCH_ENDED, touchId, x, y);
    // Comes last because the threshold step above still needs the record.
    RemoveTouchRecords(touchId);
}

// The game thread cannot tell a cancelled touch from a lifted one; both arrive as the ended
// message.
void GameThread::PostTouchesCancelled(uint64_t touchId, float x, float y) { PostTouchesEnded(touchId, x, y); }

void GameThread::PostForceTouch(float force, float maximumForce)
{
    if (!Initialized)
        return;
    const float payload[2] = {force, maximumForce};
    PostRawMessage(GAMETHREADMESSAGE_FORCE_TOUCH, payload, sizeof(payload));
}

void GameThread::PostPointerPosition(float x, float y)
{
    if (!Initialized)
        return;
    const float payload[2] = {x, y};
    PostRawMessage(GAMETHREADMESSAGE_POINTER, payload, sizeof(payload));
}

// ---------------------------------------------------------------------------
// The game thread

bool GameThread::ReadPayload(void* destination, uint32_t length)
{
    // A message shorter than its kind's payload is refused whole.
    if (GetReadDataRemaining() < length)
        return false;
    return ReadMessageData(destination, length);
}

void GameThread::ProcessMessages()
{
    // Decided once, before the messages, because handling them can change each of these
    // conditions. The same answer decides at the end whether the pass is counted. The pass that
    // handles phase 2 is not gated, as GameInitialized is still false here.
    const bool gated = Lockstep.load(std::memory_order_acquire) && GameInitialized && !StopSemaphore;
    if (gated)
        WaitAtGate();
    // Where a touch posted for this pass lands: on the frame the player saw.
    GameProbe::AnswerPendingPoint();
    Thread::ProcessMessages();
    // The messages just handled may have set these flags. A gated pass without a frame is still
    // counted, or the main thread would wait for it in WaitForPass until its time ran out.
    if (!GameInitialized || OverlayActive || GamePaused || StopSemaphore)
    {
        if (gated)
            EndGatedPass();
        return;
    }
    TickGame();
    RenderGame();
    // In lockstep the frame ends with its loads, render tasks and sound done, so the next one does
    // not depend on how fast the other threads are.
    if (Lockstep.load(std::memory_order_acquire))
        SettlePostedWork();
    // The pool is renewed for each frame, so objects autoreleased in the tick and the render do
    // not pile up. OnInit creates the first one.
    AutoReleasePool::Drain(0);
    AutoReleasePool::Create(0);
    FrameCount.fetch_add(1, std::memory_order_acq_rel);
    // A played script's question sees the frame that was just drawn.
    GameProbe::AnswerPending();
    GameProbe::AnswerPendingPoint();
    GameProbe::AuditShownTexts();
    if (gated)
        EndGatedPass();
}

void GameThread::SetLockstep(bool lockstep)
{
    {
        // Changed under the lock so that a pass about to wait cannot test the old value and then
        // miss the notification. Switching lockstep off lets a waiting pass through.
        std::lock_guard<std::mutex> lock(GateLock);
        Lockstep.store(lockstep, std::memory_order_release);
    }
    GateChanged.notify_all();
}

// True once the game thread stands at the gate with the released passes run, false when the time
// is up. After a release the counts are, say, 5 released and 4 run; the answer is true again when
// the pass has made it 5 and come back to the gate.
bool GameThread::WaitForPass(float seconds)
{
    std::unique_lock<std::mutex> lock(GateLock);
    return GateChanged.wait_for(lock, std::chrono::duration<float>(seconds),
                                [this]() { return AtGate && PassesRun == PassesReleased; });
}

// Releases add up: with 3 released and 1 run, two passes go through without stopping.
void GameThread::ReleasePass()
{
    {
        std::lock_guard<std::mutex> lock(GateLock);
        ++PassesReleased;
    }
    GateChanged.notify_all();
}

// Compares the counts without asking for AtGate, so it can be true while the game thread is still
// on its way back to the gate.
bool GameThread::IsBetweenPasses()
{
    std::lock_guard<std::mutex> lock(GateLock);
    return PassesRun == PassesReleased;
}

void GameThread::FlushPastGate()
{
    // The main thread's flush waits for a pass that only the main thread
    // could let go: in lockstep the passes go past the gate meanwhile.
    {
        std::lock_guard<std::mutex> lock(GateLock);
        // A count rather than a flag, so overlapping flushes do not close the gate on each other.
        ++GateBypasses;
    }
    GateChanged.notify_all();
    Flush();
    std::lock_guard<std::mutex> lock(GateLock);
    // Needs no notification: a lower count can only keep the gate shut, not open it.
    --GateBypasses;
}

void GameThread::WaitAtGate()
{
    std::unique_lock<std::mutex> lock(GateLock);
    AtGate = true;
    GateChanged.notify_all();
    // Three ways out: a released pass, the end of lockstep, or a flush on the main thread. The
    // wait gives up the lock meanwhile, so the other side can change the counts.
    GateChanged.wait(lock, [this]() {
        return PassesReleased != PassesRun || !Lockstep.load(std::memory_order_acquire) || GateBypasses > 0;
    });
    AtGate = false;
}

void GameThread::EndGatedPass()
{
    {
        std::lock_guard<std::mutex> lock(GateLock);
        // A pass that went by on a bypass has no release to use up. With 4 released and 4 run it
        // must leave the counts alone: a run count of 5 would differ from 4, and the gate would
        // stand open without a release.
        if (PassesRun != PassesReleased)
            ++PassesRun;
    }
    GateChanged.notify_all();
}

void GameThread::SettlePostedWork()
{
    // The loads first (they may queue creation jobs), then the render tasks
    // with the jobs they queued (a job still queued, waiting for tasks or
    // data, takes another round), among them the video's decoding; then the
    // sound: every command posted before, the render thread's too, is
    // carried out and the frame's sound is rendered. The reads that the
    // video decoder and the sound thread ask of the loader are done before
    // the frame ends too, so the next frame finds them done whenever it
    // looks.
    for (int round = 0; round < 1000; ++round)
    {
        gResourceManager.Flush();
        gBrenilRenderer.FlushTasks(true);
        gResourceManager.Flush();
        // Equal counters mean that no job is left. Otherwise the loop sleeps briefly and tries
        // again; after 1000 rounds the frame goes on with what is done.
        if (gBrenilRenderer.GetQueuedJobCounter() == gBrenilRenderer.GetExecutedJobCounter())
            break;
        Game::Sleep(1);
    }
    gSoundEngine.SettleFrame();
    gResourceManager.Flush();
}

// The order matters: the renderer gets the screen size and the delegate before the engine starts,
// the resolution change needs the running engine, and the game comes after both. Frames do not run
// yet, because GameInitialized stays false until phase 2.
void GameThread::OnInit(uint32_t width, uint32_t height, int32_t osMajor, int32_t osMinor)
{
    SleepMilliseconds(1000);
    BR_ASSERT(!GameInitialized);
    AutoReleasePool::Create(0);
    SetInitialScreen(width, height, osMajor, osMinor);
    // An engine that did not come up has closed itself again: the game
    // stays down and the loop never runs.
    if (!InitEngine())
    {
        GameConsole::PrintError(2, "The engine did not start; the game stays down");
        // Exactly one of EngineFailed and EngineStarted is set here, so another thread can tell a
        // failed start from one still under way.
        EngineFailed.store(true, std::memory_order_release);
        return;
    }
    EngineStarted.store(true, std::memory_order_release);
    ChangeScreenResolution(width, height);
    InitGame(width, height);
    GameProbe::SetScreenStack(&gGame.ScreenStack);
    SwitchToStartScene();
    // One tick by hand, since the loop does not tick before phase 2.
    TickGame();
    DisableProfiler();
}

void GameThread::OnInitPhase2()
{
    SetThreadPriorities(95, 90, 80);
    // Takes the engine's result, so after a failed start the loop stays down although phase 2
    // arrives. Relaxed order is enough: the flag was written on this same thread.
    GameInitialized = EngineStarted.load(std::memory_order_relaxed);
}

// Goes back through OnInit in reverse: the probe lets go of the screen stack before the game that
// owns it closes, and the game closes before the engine. After a failed start there is nothing to
// close.
void GameThread::OnClose()
{
    if (!EngineStarted.load(std::memory_order_relaxed))
        return;
    BR_ASSERT(GameInitialized);
    GameProbe::SetScreenStack(nullptr);
    CloseGame();
    CloseEngine();
    AutoReleasePool::Drain(0);
    GameInitialized = false;
}

void GameThread::SleepMilliseconds(uint32_t milliseconds)
{
    // On a held game clock (a played run on the host's own clock) time moves
    // only from frame to frame: the start's pause is no time there, and the
    // run does not wait for it.
    if (PlatformIsGameClockHeld())
        return;
    Game::Sleep(milliseconds);
}

void GameThread::SetInitialScreen(uint32_t width, uint32_t height, int32_t osMajor, int32_t osMinor)
{
    gBrenilRenderer.SetInitialScreenSize(width, height, static_cast<uint32_t>(osMajor), static_cast<uint32_t>(osMinor));
    gBrenilRenderer.SetGameDelegate(Delegate);
}

bool GameThread::InitEngine() { return gBrenilEngine.Init(nullptr, GetName(), Config, true, 0); }

void GameThread::ChangeScreenResolution(uint32_t width, uint32_t height)
{
    gBrenilRenderer.ChangeScreenResolution(0, width, height, true, true);
}

void GameThread::InitGame(uint32_t width, uint32_t height) { gGame.Init(nullptr, width, height, Delegate, 0, 0); }

void GameThread::SwitchToStartScene()
{
    gGame.SwitchScene(gProjectConfig.DefaultScene, NEWSCENEREQUEST_NORESOURCEEVICTION, 255, &StartSemaphore);
}

void GameThread::TickGame() { gGame.Tick(); }

void GameThread::RenderGame() { gGame.Render(false); }

void GameThread::DisableProfiler() { gProfiler.DisableProfiler(nullptr); }

void GameThread::SetThreadPriorities(int renderThread, int soundThread, int gameThread)
{
    gBrenilRenderer.SetPriority(renderThread);
    gSoundEngine.SetPriority(soundThread);
    SetPriority(gameThread);
}

void GameThread::CloseGame() { gGame.Close(); }

void GameThread::CloseEngine() { gBrenilEngine.Close(); }

// A null or empty name selects the project's default scene; a name longer than the buffer is cut.
// It must be set before OnInit runs, which is when SwitchToStartScene reads it.
void OstrakGameThread::SetStartScene(const char* name)
{
    std::snprintf(StartScene, sizeof(StartScene), "%s", name ? name : "");
}

void OstrakGameThread::SwitchToStartScene()
{
    if (!StartScene[0])
    {
        GameThread::SwitchToStartScene();
        return;
    }
    // Hands over the same semaphore as the default scene, so InitPhase2 and Close release either
    // one.
    gGame.SwitchScene(StartScene, NEWSCENEREQUEST_NORESOURCEEVICTION, 255, GetStartSemaphore());
}

void OstrakGameThread::OnInitPhase2()
{
    GameThread::OnInitPhase2();
    ApplyGraphicsSettings();
}

void OstrakGameThread::ApplyGraphicsSettings() { gConfigHelper.ApplySeriousGFXSettings(); }

namespace
{
// The system language code of each language slot.
const char* const SystemLanguageCodes[LANGUAGE_COUNT] = {"pl", "en",  "de", "fr",  "it",    "es", "ja",
                                                         "zh-Hans", "ru", "prt", "ko", "anc", "pt-BR", "tr"};

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}
}  // namespace

uint32_t GameThread::GetLanguageMask() { return gProjectConfig.LanguageMask; }
uint32_t GameThread::GetConfiguredLanguage() { return gConfigHelper.GetLanguage(); }
void GameThread::SetConfiguredLanguage(uint32_t slot) { gConfigHelper.SetLanguage(slot); }

int32_t GameThread::GetSystemLanguage()
{
    // English stands in as long as there is no string manager.
    return static_cast<int32_t>(gStringManager ? gStringManager->GetDetectedLanguage() : uint32_t(LANGUAGE_ENGLISH));
}

void GameThread::SetSystemLanguage(uint32_t slot)
{
    if (gStringManager)
        gStringManager->SetSystemLanguage(slot);
}

void GameThread::NotifyLanguageChanged()
{
    if (GameDelegate* d = gGame.GetDelegate())
        d->OnLanguageChanged();
}

// Chooses a text slot for a system language code. "fr-CA" matches "fr" by its first two letters,
// "pt-AO" goes straight to the Brazilian slot without a look at the mask, and "zh-Hans-CN" is
// matched as "zh". "zh-Hant", and also a bare "zh", take the English branch. The other matches
// count only if the project's mask has the slot.
void GameThread::HandleLanguage()
{
    // One byte more than the payload, so a code that fills the field is still terminated.
    char code[LANGUAGE_CODE_LENGTH + 1] = {};
    if (!ReadPayload(code, LANGUAGE_CODE_LENGTH))
        return;
    if (!code[0])
        return;
    // Stored before the matching, so the code is kept even when no slot fits it.
    SetSystemLanguageCode(code);
    const size_t length = std::strlen(code);
    bool changed = false;
    if (StartsWithNoCase(code, "zh") && !StartsWithNoCase(code, "zh-Hans"))
    {
        // Traditional Chinese has no texts of its own: English, whatever the
        // player configured.
        SetConfiguredLanguage(LANGUAGE_ENGLISH);
        SetSystemLanguage(LANGUAGE_ENGLISH);
        changed = true;
    }
    else
    {
        int slot = -1;
        // Every Portuguese but that of Portugal reads the Brazilian texts;
        // "pt" and "pt-PT" only through the two-letter match below.
        if (StartsWithNoCase(code, "pt") && strncasecmp(code, "pt-PT", length) != 0)
        {
            slot = LANGUAGE_BRAZILIAN;
        }
        else
        {
            const uint32_t mask = GetLanguageMask();
            for (uint32_t n = 0; n < LANGUAGE_COUNT && slot < 0; ++n)
                if ((mask & (1u << n)) && length >= 2 && strncasecmp(code, SystemLanguageCodes[n], 2) == 0)
                    slot = static_cast<int>(n);
        }
        // A code without a slot, such as "sv", leaves both languages as they were and is only
        // logged.
        if (slot >= 0)
        {
            SetSystemLanguage(static_cast<uint32_t>(slot));
            // A language the player chose is kept; only the default setting is replaced.
            if (GetConfiguredLanguage() == LANGUAGE_DEFAULT)
                SetConfiguredLanguage(static_cast<uint32_t>(slot));
            changed = true;
        }
    }
    if (changed)
        NotifyLanguageChanged();
    GameConsole::Print(0, 2, "System language (%d) [%s]", static_cast<int>(GetSystemLanguage()), code);
}

void GameThread::OnMessage(uint32_t type)
{
    MessagesTaken.fetch_add(1, std::memory_order_acq_rel);
    switch (type)
    {
    case GAMETHREADMESSAGE_INIT:
    {
        uint32_t size[2] = {0, 0};
        int32_t version[2] = {0, 0};
        if (ReadPayload(size, 8) && ReadPayload(version, 8))
            OnInit(size[0], size[1], version[0], version[1]);
        break;
    }
    case GAMETHREADMESSAGE_INIT_PHASE2:
        // The main thread let rendering go on before it posted this: said
        // here, after the first phase's lines, in every run's order.
        GameConsole::Print(1, 2, "Start phase 2: rendering enabled");
        OnInitPhase2();
        // A wait of 0 goes with running frames; the overlay and pause cases below set -1 while
        // none are drawn.
        SetIdleWait(0);
        break;
    case GAMETHREADMESSAGE_CLOSE:
        OnClose();
        break;
    case GAMETHREADMESSAGE_RESOLUTION:
    {
        uint32_t size[2] = {0, 0};
        if (!ReadPayload(size, 8))
            break;
        GameConsole::Print(0, 2, "Changing screen resolution to %ux%u", size[0], size[1]);
        // Queued render tasks may still use the old resources, so they are finished before the
        // release. The resources come back only after the size has changed, and the game hears of
        // it last.
        gBrenilRenderer.FlushTasks(true);
        EngineRendering::ReleaseRenderingResources();
        gBrenilRenderer.ChangeScreenResolution(0, size[0], size[1], true, true);
        EngineRendering::RestoreRenderingResources();
        gGame.OnScreenResolutionChanged(1, size[0], size[1], false);
        gBrenilRenderer.InsertSyncPoint();
        break;
    }
    case GAMETHREADMESSAGE_OVERLAY_ON:
        // A repeated message is ignored, so the game's deactivation and activation stay paired.
        if (OverlayActive)
            break;
        GameConsole::Print(0, 2, "Overlay on");
        gGame.OnDeactivate(true);
        gBrenilRenderer.FlushTasks(true);
        SetIdleWait(-1);
        OverlayActive = true;
        break;
    case GAMETHREADMESSAGE_OVERLAY_OFF:
        if (!OverlayActive)
            break;
        GameConsole::Print(0, 2, "Overlay off");
        gGame.OnActivate(true);
        gBrenilRenderer.FlushTasks(true);
        gSoundEngine.Flush();
        OverlayActive = false;
        // Pause and overlay can overlap. If the pause is still on, the wait stays at -1 and the
        // resume case sets it to 0; whichever ends last starts the frames again.
        if (!GamePaused)
            SetIdleWait(0);
        break;
    case GAMETHREADMESSAGE_PAUSE:
        if (GamePaused)
            break;
        gGame.OnDeactivate(false);
        gBrenilRenderer.ReleaseRenderTargets();
        // Carries out the release before this message is done, and so before the main thread's
        // flush returns.
        gBrenilRenderer.FlushTasks(true);
        SetIdleWait(-1);
        GamePaused = true;
        break;
    case GAMETHREADMESSAGE_RESUME:
        if (!GamePaused)
            break;
        // The render targets must exist again before the game is activated and may draw.
        gBrenilRenderer.RecreateRenderTargets();
        gBrenilRenderer.FlushTasks(false);
        gGame.OnActivate(false);
        GamePaused = false;
        if (!OverlayActive)
            SetIdleWait(0);
        break;
    case GAMETHREADMESSAGE_TOUCH_BEGAN:
    case GAMETHREADMESSAGE_TOUCH_ENDED:
    case GAMETHREADMESSAGE_TOUCH_MOVED:
    {
        float position[2] = {0.0f, 0.0f};
        uint64_t touchId = 0;
        // The payload is read before GameInitialized is tested, so its bytes are taken even when
        // the touch is dropped. The other input cases keep the same order.
        if (!ReadPayload(position, 8) || !ReadPayload(&touchId, 8) || !GameInitialized)
            break;
        if (type == GAMETHREADMESSAGE_TOUCH_BEGAN)
        {
            gGame.Input->OnTapBegan(touchId, position[0], position[1]);
            gGame.RequestFrameRate(60.0f, 2.0f);
        }
        else if (type == GAMETHREADMESSAGE_TOUCH_ENDED)
        {
            gGame.Input->OnTapEnded(touchId, position[0], position[1]);
        }
        else
        {
            gGame.Input->OnTapMoved(touchId, position[0], position[1]);
        }
        break;
    }
    case GAMETHREADMESSAGE_KEY_CHAR:
    {
        int8_t character = 0;
        // Goes through the unsigned byte so that characters above 127 do not get their sign
        // extended: 0xE9 gives 233, not 4294967273.
        if (ReadPayload(&character, 1) && GameInitialized)
            gGame.OnKeyChar(static_cast<uint32_t>(static_cast<uint8_t>(character)));
        break;
    }
    case GAMETHREADMESSAGE_TOUCH_CANCEL:
    {
        uint8_t flag = 0;
        if (ReadPayload(&flag, 1) && GameInitialized)
            gGame.ScreenStack.OnTouchCancel(flag != 0);
        break;
    }
    case GAMETHREADMESSAGE_RENDERER_FLUSH:
        gBrenilRenderer.FlushTasks(true);
        break;
    case GAMETHREADMESSAGE_SOUND_SUSPEND:
        gSoundEngine.Suspend();
        break;
    case GAMETHREADMESSAGE_SOUND_RESUME:
        gSoundEngine.Resume();
        break;
    case GAMETHREADMESSAGE_CLOUD_CHANGED:
        if (GameDelegate* d = gGame.GetDelegate())
            d->OnCloudKeyValueChanged();
        break;
    case GAMETHREADMESSAGE_BACK:
        if (GameInitialized)
            gGame.OnBackPressed();
        break;
    case GAMETHREADMESSAGE_MEMORY_WARNING:
        gGame.OnMemoryWarning();
        break;
    case GAMETHREADMESSAGE_LANGUAGE:
        HandleLanguage();
        break;
    case GAMETHREADMESSAGE_RESERVED30:
        // The payload is passed over unread; the length must match what the poster writes.
        SkipReadData(1);
        break;
    case GAMETHREADMESSAGE_ACCELEROMETER:
    {
        float values[4] = {};
        if (ReadPayload(values, 16) && GameInitialized)
            gGame.Input->SetAccelerometer(values[0], values[1], values[2], values[3]);
        break;
    }
    case GAMETHREADMESSAGE_RESERVED32:
        SkipReadData(5);
        break;
    case GAMETHREADMESSAGE_RESERVED33:
        SkipReadData(32);
        break;
    case GAMETHREADMESSAGE_CANCEL_GAME:
        if (!GameInitialized)
            break;
        if (GameDelegate* d = gGame.GetDelegate())
            d->OnCancelCurrentGame();
        // Ticks here and now, also while a pause or an overlay keeps ProcessMessages from ticking.
        gGame.Tick();
        break;
    case GAMETHREADMESSAGE_MATCHING_DONE:
    {
        uint8_t value = 0;
        if (!ReadPayload(&value, 1))
            break;
        if (GameDelegate* d = gGame.GetDelegate())
            d->OnGameCenterMatchingCompleted(value != 0);
        break;
    }
    case GAMETHREADMESSAGE_ACHIEVEMENTS:
        // The new list is taken first, so the delegate finds it when it is told.
        GameCenter::TakeRetrievedAchievements();
        if (GameDelegate* d = gGame.GetDelegate())
            d->OnGameCenterAchievementsRetrieved();
        break;
    case GAMETHREADMESSAGE_FORCE_TOUCH:
    {
        float values[2] = {-1.0f, -1.0f};
        if (ReadPayload(values, 8) && GameInitialized)
        {
            gGame.ForceTouch[0] = values[0];
            gGame.ForceTouch[1] = values[1];
        }
        break;
    }
    case GAMETHREADMESSAGE_RESERVED40:
        SkipReadData(5);
        break;
    case GAMETHREADMESSAGE_POINTER:
    {
        float values[2] = {};
        if (ReadPayload(values, 8) && GameInitialized)
            gGame.Input->SetCursorPosition(Vector(values[0], values[1], 0.0f, 0.0f));
        break;
    }
    case GAMETHREADMESSAGE_CONTROLLER_STICK:
    {
        // A host without the platform's controllers (a played script) feeds
        // controller 0, its stick and the buttons it holds; the next input
        // update reads it.
        float values[2] = {};
        uint32_t buttons = 0;
        // The buttons are optional: a message of 8 bytes carries the stick alone and leaves them
        // at 0, one of 12 bytes carries both.
        const bool read = ReadPayload(values, 8) && (GetReadDataRemaining() < 4 || ReadPayload(&buttons, 4));
        // A stick value that is infinite or not a number drops the whole message; finite ones are
        // clamped below, so 1.5 becomes 1.
        if (read && GameInitialized && std::isfinite(values[0]) && std::isfinite(values[1]))
        {
            GamepadState state;
            state.Connected = true;
            state.StickX = std::fmax(-1.0f, std::fmin(1.0f, values[0]));
            state.StickY = std::fmax(-1.0f, std::fmin(1.0f, values[1]));
            state.Buttons = buttons;
            gGame.Input->GetGamepadDevice().SetPlatformState(0, state);
        }
        break;
    }
    default:
        BR_ASSERT(false);
        break;
    }
}
