// An effect's sound element as a player hears it: the sound engine plays
// through whatever device OpenAL Soft opens (the check that runs this sets
// up OpenAL Soft's wave-file writer), and an effect whose sound element
// plays the looping entry "Hum" while its start envelope is 1 (from 0 to
// 1 s) is updated every 20 ms for 2.5 s. The check reads the written samples
// and finds the tone from the first update and silence once the element's
// 0.3 s fade after the envelope's drop is over.
//
// Everything runs on the device's clock, the seconds of sound it has mixed:
// the effect's times and the sound engine's mixer clock (its fades) are
// that clock, so a writer's mixing thread that runs late on a busy machine,
// then mixes what it missed at once, moves the probe and the engine with
// it. Where the probe reports a moment, the sound thread has been brought
// up to the clock first (the first update's sound holds its source, the
// fade's end has been reached), so the file shows the change no later than
// the clock read after it.
//
//   SFXSoundWaveProbe SOUNDS_DIR
//
// SOUNDS_DIR holds "SoundTable.bin" and the entry's sound. Prints, of the
// first update, the first update past the envelope's end and the first
// once 0.35 s more have been mixed, the seconds since the device opened and
// the device clock's seconds of sound mixed before the update and once the
// sound thread has handled it; exits 0 once the engine has shut down.

#include <chrono>
#include <cstdio>
#include <thread>

#include "Core/FileSystem.h"
#include "Core/Timer.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/SysMemPool.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"

namespace
{
// The seconds of sound the device has mixed so far (its clock): where the
// wave writer's file stands; 0 while the sound thread has not opened the
// device yet.
double MixedSeconds()
{
    const double mixed = gSoundEngine.GetDeviceClockSeconds();
    return mixed < 0.0 ? 0.0 : mixed;
}

// The sound engine's mixer clock (sound thread): the device's, in ticks. It
// never goes back, though the device clock reads 0 again once closed.
int64_t DeviceTicks()
{
    static int64_t last = 0;
    const int64_t now = static_cast<int64_t>(MixedSeconds() * Timer::TicksPerSecond);
    last = now > last ? now : last;
    return last;
}

// Waits until the device has mixed `seconds`; false when its clock stood
// still for ten seconds (a device that stopped mixing).
bool AwaitMixed(double seconds)
{
    double seen = MixedSeconds();
    auto moved = std::chrono::steady_clock::now();
    while (seen < seconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double now = MixedSeconds();
        if (now != seen)
            moved = std::chrono::steady_clock::now();
        else if (std::chrono::steady_clock::now() - moved > std::chrono::seconds(10))
            return false;
        seen = now;
    }
    return true;
}

// Brings the sound thread's mixer and instances up to the clock (posts and
// waits); returns the sources its sounds hold.
uint32_t SettleMixer()
{
    SoundEngine::MixerState state;
    gSoundEngine.ReadMixerState(state);
    return SoundEngine::SOURCE_COUNT - state.FreeSources;
}

// Settles the mixer until a sound holds a source: its data loaded and its
// voice started. False after ten seconds without.
bool AwaitSource()
{
    const auto begin = std::chrono::steady_clock::now();
    while (SettleMixer() == 0)
    {
        if (std::chrono::steady_clock::now() - begin > std::chrono::seconds(10))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: SFXSoundWaveProbe SOUNDS_DIR\n");
        return 2;
    }
    Timer::Init();
    gProjectConfig.SoundPoolMB = 8;
    if (!FileSystem::MountDirectory("Sounds", argv[1]))
    {
        std::fprintf(stderr, "cannot mount %s\n", argv[1]);
        return 1;
    }
    const auto opened = std::chrono::steady_clock::now();
    gSoundEngine.SetClock(DeviceTicks);
    gSoundEngine.Start();
    gSoundEngine.ApplyVolumes(1.0f, 1.0f, 1.0f);
    gResourceManager.Init(true);
    gSoundMemoryPool.Start(8);
    auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(); };
    if (!gSoundEntriesContainer.LoadSoundTable())
    {
        std::fprintf(stderr, "no sound table\n");
        return 1;
    }

    int result = 1;
    {
        SFXDefinition definition;
        auto* sound = new SFXSoundElementDefinition();
        sound->SoundEntryName.Set("Hum");
        sound->SoundStartEnvelope.InterpolationType = ENVELOPE_INTERPOLATION_NONE;
        sound->SoundStartEnvelope.AddKey(Vector(1, 0, 0, 0), -1, 0.0f);
        sound->SoundStartEnvelope.AddKey(Vector(0, 0, 0, 0), -1, 1.0f);
        definition.ElementDefinitions.Add(sound);
        definition.OnAfterDeserialize(0);
        auto* context = new SFXContext(nullptr, nullptr, 0);
        context->Init(&definition, Matrix::ONE, false, 0);
        // Half a second of the device's own silence before the effect starts.
        const char* fault = AwaitMixed(0.5) ? nullptr : "the device stopped mixing";
        context->Start();
        const double started = MixedSeconds();
        double previous = 0.0;
        double downHandled = -1.0;
        bool first = true;
        bool faded = false;
        while (!fault)
        {
            const double t = MixedSeconds() - started;
            if (t > 2.5)
                break;
            // The first update, the first past the envelope's end and the
            // first once the drop's fade is over are placed in the written
            // file by the device clock: read before the update and once the
            // sound thread has handled it, they bound where the file can
            // show its change.
            const bool drop = downHandled < 0.0 && t >= 1.0;
            const bool fadeOver = downHandled >= 0.0 && !faded && t >= downHandled + 0.35;
            const char* what = first ? "first update" : drop ? "envelope down" : fadeOver ? "fade over" : nullptr;
            const double mixedBefore = what ? MixedSeconds() : 0.0;
            // The fade starts at the mixer's time: brought up to the clock
            // just read, it cannot start before it.
            if (drop)
                SettleMixer();
            context->UpdateOnRenderThread(0, t, 0, 0, float(t - previous), 0);
            if (what)
            {
                // Handled: its commands carried out and the mixer brought up
                // to the clock.
                if (!first)
                    SettleMixer();
                else if (!AwaitSource())
                    fault = "the sound never started";
                const double mixedAfter = MixedSeconds();
                std::printf("%s %.3f at %.3f s, mixed %.4f to %.4f s\n", what, t, since(), mixedBefore, mixedAfter);
                if (drop)
                    downHandled = mixedAfter - started;
            }
            first = false;
            faded = faded || fadeOver;
            const auto* element = static_cast<const SFXSoundElementContext*>(context->GetElementContext(0));
            if (element && element->SoundId)
                result = 0;
            previous = t;
            if (!fault && !AwaitMixed(started + t + 0.02))
                fault = "the device stopped mixing";
        }
        if (fault)
        {
            std::printf("%s\n", fault);
            result = 1;
        }
        std::printf("stop at %.3f s\n", since());
        std::fflush(stdout);
        context->Release();
        definition.ForEachElementDefinition(true);
    }

    gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
    gSoundEngine.Flush();
    gSoundEntriesContainer.RemoveAllSoundEntries();
    gResourceManager.Close();
    gSoundEngine.Shutdown();
    gSoundEngine.SetClock(nullptr);
    FileSystem::UnmountAll();
    return result;
}
