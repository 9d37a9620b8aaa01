// The posting side of the sound engine: every operation writes one command
// into the sound thread's queue (any thread may post).
#include "Engine/Sound/SoundEngine.h"

#include <cstdlib>

#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Matrix.h"
#include "Core/Memory.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Scene/ResourceManager.h"

// Built before main with the sound object itself.
const SoundParamWrapper SoundParamWrapper::DEFAULT;
DynArray<NameString> ActiveSoundTags;
// Objects in one source file are built in the order they are defined, so DEFAULT and
// ActiveSoundTags exist before the engine and outlive it at exit. Keep this definition after them.
SoundEngine gSoundEngine;
// Wrapping does no harm as long as readers subtract unsigned totals: from 0xFFFFFFF0 to 0x10 still
// gives 32 bytes.
std::atomic<uint32_t> gSoundBytesDecoded{0};

// The constructor relies on this to fill the whole record, which then travels as raw bytes. A
// field added to the struct must be set here too, or indeterminate bytes would reach the play
// command.
void SoundParamWrapper::LoadDefaults()
{
    Flags = 0;
    Class = SOUNDCLASS_SFX;
    Volume = 1.0f;
    FrequencyRatio = 1.0f;
    Channel = 0;
    LoopCount = 1;
    FullVolumeRange = 3.0f;
    // Zero is a marker, not a distance: it stands for twice FullVolumeRange, so these defaults
    // reach silence at 6.0.
    ZeroVolumeRange = 0.0f;
    StereoSoundChannelDistance = 1.0f;
    DopplerFactor = 0.0f;
    StartDelay = 0.0f;
    StreamingBufferSize = 65536;
    PlayedSoundsLimit = 0;
    EmitterSoundsLimit = 0;
}

SoundEngine::SoundEngine() : Thread("SoundEngine", 0x10000, true, 10, 0x400000) {}

void SoundEngine::Start()
{
    // A second start would initialise the device twice.
    if (!BR_CHECK(!IsRunning()))
        return;
    // Seeded before the thread exists, so the sound thread can use RandomState without a lock and
    // std::rand is called on the starting thread.
    RandomState = static_cast<uint32_t>(std::rand());
    Thread::Start();
    // Posted ahead of the volumes below, so the device initialisation comes before them in the
    // queue. Start does not wait for it; threads that need the context wait in
    // BindContextToCurrentThread.
    PostEmpty(COMMAND_INIT, false);
    // The player's volumes apply from the first sound on; the configuration
    // helper only posts changes while the thread runs.
    if (GetEngineConfig())
        ApplyConfigVolumes();
    else
        ApplyVolumes(Volumes[0], Volumes[1], Volumes[2]);
}

void SoundEngine::Shutdown()
{
    if (!IsRunning())
        return;
    // The wait matters: the device is owned by the sound thread, so the thread must have carried
    // out this command before Thread::Stop ends it.
    PostEmpty(COMMAND_SHUTDOWN, true);
    Thread::Stop();
}

void SoundEngine::Suspend() { PostEmpty(COMMAND_SUSPEND, true); }

void SoundEngine::Resume() { PostEmpty(COMMAND_RESUME, true); }

// For commands without a payload. With `wait` the caller blocks in Flush after posting; otherwise
// it returns as soon as the record is queued.
void SoundEngine::PostEmpty(uint32_t command, bool wait)
{
    BeginMessage(command, 0);
    EndMessage();
    if (wait)
        Flush();
}

bool SoundEngine::CheckChannel(uint32_t channel) const
{
    // ALL_CHANNELS is 0xFFFFFFFF and would fail the range test, so it is accepted first. Channel
    // 15 passes, 16 is refused.
    if (channel == ALL_CHANNELS || channel < MIXER_CHANNELS)
        return true;
    GameConsole::PrintError(6, "SetChannelVolume - channel %d out of range", static_cast<int>(channel));
    return false;
}

// The payload order differs from the argument order: curve comes first here but last in the
// record, after target and time.
void SoundEngine::FadeMasterVolume(uint32_t curve, float target, float time)
{
    BeginMessage(COMMAND_MASTER_VOLUME, 12);
    WriteMessageData(&target, 4);
    WriteMessageData(&time, 4);
    WriteMessageData(&curve, 4);
    EndMessage();
}

void SoundEngine::SetChannelVolume(uint32_t channel, float volume, float time, uint32_t curve)
{
    if (!CheckChannel(channel))
        return;
    BeginMessage(COMMAND_CHANNEL_VOLUME, 16);
    WriteMessageData(&channel, 4);
    WriteMessageData(&volume, 4);
    WriteMessageData(&time, 4);
    WriteMessageData(&curve, 4);
    EndMessage();
}

void SoundEngine::SetChannelFrequencyRatio(uint32_t channel, float ratio, float time, uint32_t curve)
{
    if (!CheckChannel(channel))
        return;
    BeginMessage(COMMAND_CHANNEL_FREQUENCY, 16);
    WriteMessageData(&channel, 4);
    WriteMessageData(&ratio, 4);
    WriteMessageData(&time, 4);
    WriteMessageData(&curve, 4);
    EndMessage();
}

uint32_t SoundEngine::PostPlay(const char* name, const SoundParamWrapper& params, const char* entryName)
{
    // A null entry name and an empty one both give length 0, so the record looks the same for
    // either.
    const size_t entryLength = entryName ? std::strlen(entryName) : 0;
    const size_t nameLength = std::strlen(name);
    // A record the queue can never hold is refused by BeginMessage itself;
    // lengths past 32 bits are refused here.
    if (entryLength > 0xFFFF0000u || nameLength > 0xFFFF0000u - entryLength)
        return 0;
    const uint32_t n = static_cast<uint32_t>(entryLength);
    const uint32_t m = static_cast<uint32_t>(nameLength);
    // Taken only after the length check, so a refused length uses up no id. The counter is atomic,
    // so plays posted from several threads at once get different ids.
    const uint32_t id = TakeNextInstanceId();
    // 69 is the fixed part: id 4, parameters 56, two lengths 8 and the name's terminator 1. A name
    // of 5 characters without an entry name makes 74 bytes.
    if (BeginMessage(COMMAND_PLAY, n + m + 69))
    {
        WriteMessageData(&id, 4);
        WriteMessageData(&params, sizeof(SoundParamWrapper));
        WriteMessageData(&n, 4);
        WriteMessageData(&m, 4);
        if (n)
            WriteMessageData(entryName, n);
        // The name is sent with its terminator although `m` does not count it; the entry name
        // before it has none, so its end is known only from `n`.
        WriteMessageData(name, m + 1);
    }
    EndMessage();
    return id;
}

uint32_t SoundEngine::PlaySound(const char* name, const SoundParamWrapper* params, const char* entryName)
{
    // PostPlay measures the name with strlen, so null has to be stopped here.
    if (!name)
        return 0;
    return PostPlay(name, params ? *params : SoundParamWrapper::DEFAULT, entryName);
}

uint32_t SoundEngine::PlayLocalizedVoice(const char* name, SoundParamWrapper* params)
{
    // Indexed by the configuration's VoiceLanguage, so the order is fixed: 2 with the name "intro"
    // gives "Voices/German/intro.ogg". Add new folders at the end.
    static const char* const Languages[] = {"Polish",   "English", "German",    "French",     "Italian",
                                            "Spanish",  "Japanese", "Chinese",  "Russian",    "Portuguese",
                                            "Korean",   "Ancient", "Brazilian", "Turkish"};
    if (!name)
        return 0;
    const EngineConfig* config = GetEngineConfig();
    // Without a configuration the voice language falls back to index 1, "English".
    const uint32_t language = config ? config->VoiceLanguage : 1;
    const char* folder = language < sizeof(Languages) / sizeof(Languages[0]) ? Languages[language] : nullptr;
    // The string literal is always true; only a null folder, from an index of 14 or more, fails
    // the check.
    if (!BR_CHECK(folder && "langString"))
        return 0;
    char path[VOICE_PATH_SIZE];
    const int length = std::snprintf(path, sizeof(path), "Voices/%s/%s.ogg", folder, name);
    // snprintf returns the length the full text needs without its terminator, so a result equal to
    // the buffer size already means a cut path.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(path))
    {
        GameConsole::PrintError(6, "PlayLocalizedVoice - voice name too long: %.64s", name);
        return 0;
    }
    SoundParamWrapper local;
    // DEFAULT stays what it is, whoever hands it in.
    SoundParamWrapper& used = params && params != &SoundParamWrapper::DEFAULT ? *params : local;
    // Assigned, not combined: flags the caller had set are dropped, while volume, channel, ranges
    // and the other fields stay as given.
    used.Flags = SOUNDSTARTFLAG_STREAMED | SOUNDSTARTFLAG_ABSOULUTEPATH;
    used.Class = SOUNDCLASS_VOICE;
    return PostPlay(path, used, nullptr);
}

// Fields are packed without padding, so the 8-byte owner starts at offset 4 of the payload.
void SoundEngine::PostIdOwner(uint32_t command, uint32_t id, uint64_t owner)
{
    BeginMessage(command, 12);
    WriteMessageData(&id, 4);
    WriteMessageData(&owner, 8);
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

void SoundEngine::StopChannel(uint32_t channel, float time)
{
    BeginMessage(COMMAND_STOP_CHANNEL, 8);
    WriteMessageData(&channel, 4);
    WriteMessageData(&time, 4);
    EndMessage();
}

void SoundEngine::ExitLoop(uint32_t id, uint64_t owner) { PostIdOwner(COMMAND_EXIT_LOOP, id, owner); }

// In the record the owner comes before the time, unlike in the argument list. A channel of -1 is
// sent as it is and means no channel filter.
void SoundEngine::PauseSound(uint32_t id, float time, uint64_t owner, int32_t channel)
{
    const int32_t anyChannel = channel;
    BeginMessage(COMMAND_PAUSE, 20);
    WriteMessageData(&id, 4);
    WriteMessageData(&owner, 8);
    WriteMessageData(&time, 4);
    WriteMessageData(&anyChannel, 4);
    EndMessage();
}

void SoundEngine::ResumeSound(uint32_t id, float time, uint64_t owner, int32_t channel)
{
    const int32_t anyChannel = channel;
    BeginMessage(COMMAND_RESUME_SOUND, 20);
    WriteMessageData(&id, 4);
    WriteMessageData(&owner, 8);
    WriteMessageData(&time, 4);
    WriteMessageData(&anyChannel, 4);
    EndMessage();
}

// Volume and frequency changes share this 24-byte layout and differ only in the command id. The
// owner, last in the public calls, is second in the record.
void SoundEngine::PostIdOwnerFade(uint32_t command, uint32_t id, uint64_t owner, float target, float time,
                                  uint32_t curve)
{
    BeginMessage(command, 24);
    WriteMessageData(&id, 4);
    WriteMessageData(&owner, 8);
    WriteMessageData(&target, 4);
    WriteMessageData(&time, 4);
    WriteMessageData(&curve, 4);
    EndMessage();
}

void SoundEngine::SetVolume(uint32_t id, float volume, float time, uint32_t curve, uint64_t owner)
{
    PostIdOwnerFade(COMMAND_VOLUME, id, owner, volume, time, curve);
}

void SoundEngine::SetFrequencyRatio(uint32_t id, float ratio, float time, uint32_t curve, uint64_t owner)
{
    PostIdOwnerFade(COMMAND_FREQUENCY, id, owner, ratio, time, curve);
}

void SoundEngine::SetLoopFile(uint32_t id, const char* text)
{
    // A loop file is one file: a list would be split by the instance.
    if (text && !BR_CHECK(std::strchr(text, ';') == nullptr && "strchr(loopFile, ';') == nullptr"))
        return;
    // Counts the terminator, so "a.ogg" gives 6 and a record of 14 bytes, an empty string gives 1,
    // and only null gives 0.
    const size_t length = text ? std::strlen(text) + 1 : 0;
    // Leaves room for the 8 bytes added below, so the 32-bit record size cannot wrap.
    if (length > 0xFFFF0000u)
        return;
    const uint32_t l = static_cast<uint32_t>(length);
    if (BeginMessage(COMMAND_LOOP_FILE, 8 + l))
    {
        WriteMessageData(&id, 4);
        WriteMessageData(&l, 4);
        if (l)
            WriteMessageData(text, l);
    }
    EndMessage();
}

void SoundEngine::SetSceneZoomCorrection(float factor)
{
    BeginMessage(COMMAND_SCENE_ZOOM, 4);
    WriteMessageData(&factor, 4);
    EndMessage();
}

void SoundEngine::LogActiveSoundInstances() { PostEmpty(COMMAND_LOG_INSTANCES, false); }

void SoundEngine::SetListener(const Matrix& transform)
{
    // The matrix is copied raw as 64 bytes, so a change to Matrix's size or layout has to be
    // matched by the thread's reader.
    BeginMessage(COMMAND_LISTENER, 64);
    WriteMessageData(&transform, 64);
    EndMessage();
}

void SoundEngine::ApplyVolumes(float sfx, float music, float voice)
{
    // Kept on the posting side as well, for GetVolumes and for a later Start without a
    // configuration. The three floats lie in the order of the sound classes, so the array is sent
    // in one write.
    Volumes[0] = sfx;
    Volumes[1] = music;
    Volumes[2] = voice;
    BeginMessage(COMMAND_CLASS_VOLUMES, 12);
    WriteMessageData(Volumes, 12);
    EndMessage();
}

void SoundEngine::ApplyConfigVolumes()
{
    // Without a configuration nothing is posted and the volumes last applied stay in force.
    if (const EngineConfig* config = GetEngineConfig())
        ApplyVolumes(config->SFXVolume, config->MusicVolume, config->VoiceVolume);
}

void SoundEngine::LogSoundMemoryPool() { gResourceManager.LogSoundMemoryPool(); }

// The first argument is a mask with one bit per resource class, so only sound resources are
// selected: class 5 gives 32.
void SoundEngine::EvictSoundMemoryPool() { gResourceManager.EvictResources(1u << RESOURCECLASS_SOUND, 0, 0, 0); }

uint32_t SoundEngine::GetCommandCount(uint32_t command) const
{
    // Ids are checked against the array size first; 31 and above return 0 instead of reading past
    // the counters.
    return command < COMMAND_MAX ? CommandCounts[command].load(std::memory_order_acquire) : 0;
}
