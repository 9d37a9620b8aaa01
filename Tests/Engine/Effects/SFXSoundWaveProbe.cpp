// An effect's sound element as a player hears it: the sound engine plays
// through whatever device OpenAL Soft opens (the check that runs this sets
// up OpenAL Soft's wave-file writer), and an effect whose sound element
// plays the looping entry "Hum" while its start envelope is 1 (from 0 to
// 1 s) is updated every 20 ms for 2.5 s. The check reads the written samples
// and finds the tone from the first update and silence once the element's
// 0.3 s fade after the envelope's drop is over.
//
//   SFXSoundWaveProbe SOUNDS_DIR
//
// SOUNDS_DIR holds "SoundTable.bin" and the entry's sound. Prints, of the
// first update, the first update past the envelope's end and the first
// after the fade that follows, the seconds
// since the device opened and the device clock's seconds of sound mixed
// before the update and once the sound thread has handled it; exits 0 once
// the engine has shut down.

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
// wave writer's file stands, however late its mixing thread runs on a busy
// machine; 0 while the sound thread has not opened the device yet.
double MixedSeconds()
{
    const double mixed = gSoundEngine.GetDeviceClockSeconds();
    return mixed < 0.0 ? 0.0 : mixed;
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
        // A moment of the device's own silence before the effect starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        context->Start();
        const auto started = std::chrono::steady_clock::now();
        double previous = 0.0;
        double downAt = -1.0;
        bool first = true;
        bool faded = false;
        for (;;)
        {
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (t > 2.5)
                break;
            // The first update, the first past the envelope's end and the
            // first after the fade's 0.3 s are placed in the written file by
            // the device clock: read before the update and once the sound
            // thread has handled what it asked, they bound where the file
            // can show its change.
            const bool drop = downAt < 0.0 && t >= 1.0;
            const bool fadeOver = downAt >= 0.0 && !faded && t >= downAt + 0.35;
            const char* what = first ? "first update" : drop ? "envelope down" : fadeOver ? "fade over" : nullptr;
            const double mixedBefore = what ? MixedSeconds() : 0.0;
            context->UpdateOnRenderThread(0, t, 0, 0, float(t - previous), 0);
            if (what)
            {
                gSoundEngine.Flush();
                std::printf("%s %.3f at %.3f s, mixed %.4f to %.4f s\n", what, t, since(), mixedBefore,
                            MixedSeconds());
            }
            first = false;
            if (drop)
                downAt = t;
            faded = faded || fadeOver;
            const auto* element = static_cast<const SFXSoundElementContext*>(context->GetElementContext(0));
            if (element && element->SoundId)
                result = 0;
            previous = t;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
    FileSystem::UnmountAll();
    return result;
}
