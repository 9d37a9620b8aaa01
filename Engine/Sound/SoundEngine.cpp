#include "Engine/Sound/SoundEngine.h"

#include "Core/GameConsole.h"
#include "Core/Matrix.h"
#include "Core/Memory.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Scene/ResourceManager.h"

SoundEngine gSoundEngine;

SoundEngine::SoundEngine() : Thread("SoundEngine", 0x10000, true, 10, 0x400000) {}

SoundEngine::~SoundEngine() = default;

void SoundEngine::Start()
{
    // A second start would initialise the device twice.
    if (!BR_CHECK(!IsRunning()))
        return;
    Thread::Start();
    PostEmpty(COMMAND_INIT, false);
    // The player's volumes apply from the first sound on; the configuration
    // helper only posts changes while the thread runs.
    if (const EngineConfig* config = GetEngineConfig())
        ApplyVolumes(config->SFXVolume, config->MusicVolume, config->VoiceVolume);
    else
        ApplyVolumes(Volumes[0], Volumes[1], Volumes[2]);
}

void SoundEngine::Shutdown()
{
    if (!IsRunning())
        return;
    PostEmpty(COMMAND_SHUTDOWN, true);
    Thread::Stop();
}

void SoundEngine::Suspend() { PostEmpty(COMMAND_SUSPEND, true); }

void SoundEngine::Resume() { PostEmpty(COMMAND_RESUME, true); }

void SoundEngine::PostEmpty(uint32_t command, bool wait)
{
    BeginMessage(command, 0);
    EndMessage();
    if (wait)
        Flush();
}

void SoundEngine::FadeMasterVolume(uint32_t curve, float target, float time)
{
    BeginMessage(COMMAND_MASTER_VOLUME, 12);
    WriteMessageData(&target, 4);
    WriteMessageData(&time, 4);
    WriteMessageData(&curve, 4);
    EndMessage();
}

void SoundEngine::StopSound(uint32_t id, uint64_t owner, float time)
{
    BeginMessage(COMMAND_STOP, 16);
    WriteMessageData(&id, 4);
    WriteMessageData(&owner, 8);
    WriteMessageData(&time, 4);
    EndMessage();
}

void SoundEngine::SetChannelFrequencyRatio(int32_t channel, float ratio, float time, uint32_t curve)
{
    if (channel != -1 && (channel < 0 || channel >= static_cast<int32_t>(MIXER_CHANNELS)))
    {
        GameConsole::PrintError(6, "SetChannelVolume - channel %d out of range", channel);
        return;
    }
    const uint32_t channelWord = static_cast<uint32_t>(channel);
    BeginMessage(COMMAND_CHANNEL_FREQUENCY, 16);
    WriteMessageData(&channelWord, 4);
    WriteMessageData(&ratio, 4);
    WriteMessageData(&time, 4);
    WriteMessageData(&curve, 4);
    EndMessage();
}

void SoundEngine::SetListener(const Matrix& transform)
{
    BeginMessage(COMMAND_LISTENER, 64);
    WriteMessageData(&transform, 64);
    EndMessage();
}

void SoundEngine::ApplyVolumes(float sfx, float music, float voice)
{
    Volumes[0] = sfx;
    Volumes[1] = music;
    Volumes[2] = voice;
    BeginMessage(COMMAND_CLASS_VOLUMES, 12);
    WriteMessageData(Volumes, 12);
    EndMessage();
}

void SoundEngine::LogSoundMemoryPool() { gResourceManager.LogSoundMemoryPool(); }

void SoundEngine::EvictSoundMemoryPool() { gResourceManager.EvictResources(1u << RESOURCECLASS_SOUND, 0, 0, 0); }

uint32_t SoundEngine::GetCommandCount(uint32_t command) const
{
    return command < COMMAND_MAX ? CommandCounts[command].load(std::memory_order_acquire) : 0;
}

void SoundEngine::OnMessage(uint32_t type)
{
    // The audio device and the mixer take these over; until then a command
    // is consumed whole and counted.
    SkipReadData(GetReadDataRemaining());
    if (type < COMMAND_MAX)
        CommandCounts[type].fetch_add(1, std::memory_order_release);
}
