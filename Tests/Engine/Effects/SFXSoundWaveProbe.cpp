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
// SOUNDS_DIR holds "SoundTable.bin" and the entry's sound. Prints the seconds
// since the device opened of the first update and of the first update past
// the envelope's end, and exits 0 once the engine has shut down.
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
        bool down = false;
        for (;;)
        {
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (t > 2.5)
                break;
            if (previous == 0.0)
                std::printf("first update %.3f at %.3f s\n", t, since());
            if (!down && t >= 1.0)
            {
                down = true;
                std::printf("envelope down %.3f at %.3f s\n", t, since());
            }
            context->UpdateOnRenderThread(0, t, 0, 0, float(t - previous), 0);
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
