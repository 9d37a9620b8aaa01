// The thread side of the sound engine: the OpenAL device and context, the
// command dispatcher, the mixer (master fade, class volumes, 16 channels)
// and the listener. Everything here runs on the sound thread, except the
// context binding and the decode-buffer entry points that other OpenAL
// threads call after the initialisation has published them.
#include <AL/alext.h>

#include <strings.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "Core/FixedSizeBlockMemoryPool.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/PlatformClock.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Sound/ResourceSound.h"
#include "Engine/Sound/EntityAudioStub.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundInstance.h"
#include "Engine/Sound/SoundInstanceMP3iPhone.h"
#include "Engine/Sound/SoundSourcePool.h"

namespace
{
// The extension entry points, looked up once: OpenAL Soft exports them, but
// another implementation may not.
typedef ALCboolean(ALC_APIENTRY* SetThreadContextFunction)(ALCcontext*);
typedef void(ALC_APIENTRY* DevicePauseFunction)(ALCdevice*);

SetThreadContextFunction GetSetThreadContext()
{
    static const SetThreadContextFunction function =
        reinterpret_cast<SetThreadContextFunction>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    return function;
}

void BindThreadContext(ALCcontext* context)
{
    if (SetThreadContextFunction function = GetSetThreadContext())
        function(context);
}

ALCdevice* OpenDefaultDevice(const ALCint** contextAttributes)
{
    *contextAttributes = nullptr;
    return alcOpenDevice(nullptr);
}

// Prints a long extension list unformatted, in lines the console takes,
// broken between names.
void PrintLongText(const char* text)
{
    char line[512];
    size_t length = std::strlen(text);
    while (length)
    {
        size_t n = length < sizeof(line) - 1 ? length : sizeof(line) - 1;
        if (n < length)
        {
            size_t space = n;
            while (space > 0 && text[space] != ' ')
                --space;
            if (space > 0)
                n = space;
        }
        std::memcpy(line, text, n);
        line[n] = 0;
        GameConsole::PrintText(1, 6, line);
        text += n;
        length -= n;
        while (length && *text == ' ')
        {
            ++text;
            --length;
        }
    }
}
}  // namespace

SoundEngine::~SoundEngine()
{
    // A thread still running at exit owns the device; nothing to free here.
    if (!IsRunning())
        _Shutdown();
}

Time SoundEngine::Now() const
{
    if (Clock)
        return Time(Clock());
    Time t;
    t.LoadHardwareTime();
    return t;
}

bool SoundEngine::BindContextToCurrentThread(uint32_t waitMs)
{
    for (uint32_t waited = 0; !InitDone.load(std::memory_order_acquire); waited += 2)
    {
        if (waited >= waitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ALCcontext* context = PublishedContext.load(std::memory_order_acquire);
    if (!context)
        return false;
    BindThreadContext(context);
    return true;
}

void SoundEngine::UnbindContextFromCurrentThread() { BindThreadContext(nullptr); }

SoundEngine::BufferDataStaticFunction SoundEngine::GetBufferDataStatic() const
{
    return InitDone.load(std::memory_order_acquire) ? BufferDataStatic.load(std::memory_order_acquire) : nullptr;
}

void* SoundEngine::AllocateDecodeBlock() { return DecodeBlocks ? DecodeBlocks->Allocate() : nullptr; }

void SoundEngine::FreeDecodeBlock(void* block)
{
    if (DecodeBlocks && block)
        DecodeBlocks->Free(block);
}

void SoundEngine::_Init()
{
    GameConsole::Print(1, 6, "SoundEngine::_Init");
    BufferDataStaticFunction bufferDataStatic = BufferDataStaticOverride;
    if (!bufferDataStatic)
        bufferDataStatic = reinterpret_cast<BufferDataStaticFunction>(alcGetProcAddress(nullptr, "alBufferDataStatic"));
    if (bufferDataStatic)
        DecodeBlocks = new FixedSizeBlockMemoryPool(DECODE_BLOCK_SIZE, gProjectConfig.GetSoundDecoders());
    else
    {
        GameConsole::PrintWarning(6, "No alBufferDataStatic extension. Sound performance degradation possible!!!!");
        DecodeBuffer = static_cast<uint8_t*>(CountedMalloc(DECODE_BUFFER_SIZE));
    }
    BufferDataStatic.store(bufferDataStatic, std::memory_order_release);

    BR_ASSERT_INFO(!_ALDevice && !_ALContext, "!_ALDevice && !_ALContext");
    const ALCint* attributes = nullptr;
    _ALDevice = (Opener ? Opener : OpenDefaultDevice)(&attributes);
    if (_ALDevice)
    {
        const char* deviceName = alcGetString(_ALDevice, ALC_DEVICE_SPECIFIER);
        GameConsole::Print(1, 6, "OpenAL sound device name: %s\n", deviceName ? deviceName : "nullptr");
        _ALContext = alcCreateContext(_ALDevice, attributes);
        if (_ALContext)
        {
            alcMakeContextCurrent(_ALContext);
            // The resource loader and this thread bind the context for
            // themselves, so a global switch (suspend) cuts nobody off.
            BindThreadContext(_ALContext);
        }
    }
    if (_ALContext)
    {
        if (const char* extensions = alGetString(AL_EXTENSIONS))
        {
            GameConsole::Print(1, 6, "OpenAL extensions:");
            PrintLongText(extensions);
        }
    }
    if (_ALDevice)
    {
        if (const char* extensions = alcGetString(_ALDevice, ALC_EXTENSIONS))
        {
            GameConsole::Print(1, 6, "OpenAL ALC extensions:");
            PrintLongText(extensions);
        }
    }
    if (_ALContext)
    {
        alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
        Sources = new SoundSourcePool(SOURCE_COUNT);
    }
    if (_ALDevice && alcIsExtensionPresent(_ALDevice, "ALC_SOFT_device_clock"))
        ClockDevice.store(_ALDevice, std::memory_order_release);
    PublishedContext.store(_ALContext, std::memory_order_release);
    InitDone.store(true, std::memory_order_release);
}

double SoundEngine::GetDeviceClockSeconds() const
{
    ALCdevice* device = ClockDevice.load(std::memory_order_acquire);
    if (!device)
        return -1.0;
    static const LPALCGETINTEGER64VSOFT getInteger64 =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(nullptr, "alcGetInteger64vSOFT"));
    if (!getInteger64)
        return -1.0;
    ALCint64SOFT nanoseconds = -1;
    getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return nanoseconds < 0 ? -1.0 : double(nanoseconds) * 1e-9;
}

void SoundEngine::_Shutdown()
{
    DeleteAllInstances();
    UpdatePendingLoads(true);
    if (Sources)
    {
        // Instances have given their sources back; deleting the pool must
        // leave none behind in the context.
        DynArray<ALuint> ids;
        for (uint32_t i = 0; i < Sources->GetCount(); ++i)
            ids.Add(Sources->GetSource(i));
        delete Sources;
        Sources = nullptr;
        SourcesLeftAtShutdown = 0;
        for (int i = 0; i < ids.Size(); ++i)
            SourcesLeftAtShutdown += alIsSource(ids[i]) ? 1 : 0;
    }
    PublishedContext.store(nullptr, std::memory_order_release);
    ClockDevice.store(nullptr, std::memory_order_release);
    if (_ALContext)
    {
        BindThreadContext(nullptr);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(_ALContext);
        _ALContext = nullptr;
    }
    if (_ALDevice)
    {
        alcCloseDevice(_ALDevice);
        _ALDevice = nullptr;
    }
    delete DecodeBlocks;
    DecodeBlocks = nullptr;
    MemoryFree(DecodeBuffer);
    DecodeBuffer = nullptr;
    BufferDataStatic.store(nullptr, std::memory_order_release);
    Suspended = false;
    // A later start initialises again.
    InitDone.store(false, std::memory_order_release);
}

void SoundEngine::SetListenerOnDevice(const float* m)
{
    std::memcpy(ListenerMatrix, m, sizeof(ListenerMatrix));
    const float orientation[6] = {-m[8], -m[9], -m[10], m[4], m[5], m[6]};
    ListenerPosition[0] = m[12];
    ListenerPosition[1] = m[13];
    ListenerPosition[2] = m[14];
    ListenerPosition[3] = m[15];
    if (gProjectConfig.ScaleSoundsPositionByAspectRatio && gGame.ScreenHeight)
        ListenerPosition[2] *= static_cast<float>(gGame.ScreenWidth) / static_cast<float>(gGame.ScreenHeight);
    if (_ALContext)
    {
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerfv(AL_POSITION, ListenerPosition);
    }
}

void SoundEngine::StartChannelFade(bool frequency)
{
    uint32_t channel = 0;
    float target = 0.0f, time = 0.0f;
    uint32_t curve = 0;
    ReadMessageData(&channel, 4);
    ReadMessageData(&target, 4);
    ReadMessageData(&time, 4);
    ReadMessageData(&curve, 4);
    if (!BR_CHECK((channel < MIXER_CHANNELS || channel == ALL_CHANNELS) &&
                  "channel<_countof(_AudioChannels) || channel==0xFFFFFFFF"))
        return;
    const uint32_t first = channel == ALL_CHANNELS ? 0 : channel;
    const uint32_t last = channel == ALL_CHANNELS ? MIXER_CHANNELS : channel + 1;
    for (uint32_t c = first; c < last; ++c)
    {
        AudioChannel& audio = _AudioChannels[c];
        FloatTransition& fade = frequency ? audio.FrequencyFade : audio.VolumeFade;
        fade.Start(MixerNow, target, curve, time);
        (frequency ? audio.FrequencyRatio : audio.Volume) = fade.Current;
    }
}

void SoundEngine::SuspendContext()
{
    if (Suspended)
        return;
    Suspended = true;
    alGetError();
    alcMakeContextCurrent(nullptr);
    if (_ALContext)
        alcSuspendContext(_ALContext);
    // OpenAL Soft only defers updates on a suspended context; the device
    // itself stops mixing when paused.
    if (_ALDevice)
    {
        static const DevicePauseFunction pause =
            reinterpret_cast<DevicePauseFunction>(alcGetProcAddress(nullptr, "alcDevicePauseSOFT"));
        if (pause)
            pause(_ALDevice);
    }
    ++DevicePauses;
}

void SoundEngine::ResumeContext()
{
    if (!Suspended)
        return;
    Suspended = false;
    alGetError();
    if (_ALContext)
    {
        alcMakeContextCurrent(_ALContext);
        // The mixer's clock stood still while suspended: the fades started
        // before (the master fade-out of a deactivation) run on to now, and
        // the sources take those gains before the device mixes again, so a
        // fade started next (the master fade-in) starts now and from there.
        UpdateMixer(true);
        alcProcessContext(_ALContext);
    }
    if (_ALDevice)
    {
        static const DevicePauseFunction resume =
            reinterpret_cast<DevicePauseFunction>(alcGetProcAddress(nullptr, "alcDeviceResumeSOFT"));
        if (resume)
            resume(_ALDevice);
    }
    ++DeviceResumes;
    for (SoundInstance* instance = FirstInstance; instance; instance = instance->GetNext())
        instance->OnContextResumed();
}

void SoundEngine::OnMessage(uint32_t type)
{
    ProcessCommand(type);
    if (type < COMMAND_MAX)
        CommandCounts[type].fetch_add(1, std::memory_order_release);
}

void SoundEngine::ProcessCommand(uint32_t type)
{
    switch (type)
    {
    case COMMAND_INIT:
        _Init();
        break;
    case COMMAND_SHUTDOWN:
        _Shutdown();
        break;
    case COMMAND_LISTENER:
    {
        float matrix[16];
        if (ReadMessageData(matrix, sizeof(matrix)))
            SetListenerOnDevice(matrix);
        break;
    }
    case COMMAND_SCENE_ZOOM:
        ReadMessageData(&SceneZoomCorrection, 4);
        break;
    case COMMAND_CLASS_VOLUMES:
        ReadMessageData(_Volumes, sizeof(_Volumes));
        break;
    case COMMAND_CHANNEL_VOLUME:
        StartChannelFade(false);
        break;
    case COMMAND_CHANNEL_FREQUENCY:
        StartChannelFade(true);
        break;
    case COMMAND_MASTER_VOLUME:
    {
        float target = 0.0f, time = 0.0f;
        uint32_t curve = 0;
        ReadMessageData(&target, 4);
        ReadMessageData(&time, 4);
        ReadMessageData(&curve, 4);
        MasterFade.Start(MixerNow, target, curve, time);
        MasterVolume = MasterFade.Current;
        break;
    }
    case COMMAND_PLAY:
        ReadPlay();
        break;
    case COMMAND_STOP:
    case COMMAND_EXIT_LOOP:
    case COMMAND_PAUSE:
    case COMMAND_RESUME_SOUND:
    case COMMAND_VOLUME:
    case COMMAND_FREQUENCY:
    case COMMAND_LOOP_FILE:
    case COMMAND_STOP_CHANNEL:
        ApplyInstanceCommand(type);
        break;
    case COMMAND_LOG_INSTANCES:
        LogInstances();
        break;
    case COMMAND_SUSPEND:
        SuspendContext();
        break;
    case COMMAND_RESUME:
        ResumeContext();
        break;
    default:
        BR_ASSERT_INFO(false, "false");
        break;
    }
    SkipReadData(GetReadDataRemaining());
}

void SoundEngine::ReadPlay()
{
    uint32_t id = 0, entryLength = 0, nameLength = 0;
    SoundParamWrapper params;
    if (!ReadMessageData(&id, 4) || !ReadMessageData(&params, sizeof(params)) || !ReadMessageData(&entryLength, 4) ||
        !ReadMessageData(&nameLength, 4))
        return;
    char* entryName = nullptr;
    if (entryLength)
    {
        if (GetReadDataRemaining() < entryLength)
            return;
        entryName = static_cast<char*>(CountedMalloc(entryLength + 1));
        ReadMessageData(entryName, entryLength);
        entryName[entryLength] = 0;
    }
    // The name is read in place, with its terminator.
    if (const char* name = PeekStubMessageText(nameLength))
        CreateSoundInstance(id, name, params, entryName);
    MemoryFree(entryName);
}

void SoundEngine::UpdatePendingLoads(bool releaseAll)
{
    for (int i = PendingLoads.Size() - 1; i >= 0; --i)
    {
        Resource* resource = PendingLoads[i];
        if (!releaseAll && resource->GetState() != RESOURCESTATE_LOADED)
            continue;
        if (!releaseAll)
            GameConsole::Print(0, 6, "Sound %s loaded (format %u)", resource->GetName(),
                               static_cast<ResourceSound*>(resource)->GetFormat());
        resource->Release();
        PendingLoads.RemoveFast(i);
    }
}

void SoundEngine::UpdateMixer(bool always)
{
    const Time t = Now();
    const float elapsed = (t - MixerNow).ToMilliseconds();
    if (!always && elapsed < static_cast<float>(WaitTime))
        return;
    gProfiler.SetValue(PROFILE_SOUNDROUNDTIME, PROFILERTHREAD_OTHER, elapsed);
    MixerNow = t;
    MasterFade.Update(MixerNow);
    MasterVolume = MasterFade.Current;
    for (AudioChannel& channel : _AudioChannels)
    {
        channel.VolumeFade.Update(MixerNow);
        channel.FrequencyFade.Update(MixerNow);
        channel.Volume = channel.VolumeFade.Current;
        channel.FrequencyRatio = channel.FrequencyFade.Current;
    }
    UpdatePendingLoads(false);
    UpdateInstances();
    const uint32_t decoded = gSoundBytesDecoded.load(std::memory_order_relaxed);
    gProfiler.SetValue(PROFILE_SOUNDBYTESDECODED, PROFILERTHREAD_OTHER, static_cast<float>(decoded - LastDecodedTotal));
    LastDecodedTotal = decoded;
    gProfiler.SetValue(PROFILE_SOUNDTICK, PROFILERTHREAD_OTHER, (Now() - t).ToMilliseconds());
}

void SoundEngine::ProcessMessages()
{
    Thread::ProcessMessages();
    // On a held game clock the mixer moves only at the frames' ends.
    if (!PlatformIsGameClockHeld())
        UpdateMixer(false);
}

void SoundEngine::SettleFrame()
{
    if (!IsRunning())
        return;
    BeginMemberCall(&SoundEngine::StepFrame, 0, 0);
    EndMessage();
    Flush();
}

void SoundEngine::StepFrame(uint32_t argument)
{
    (void)argument;
    UpdateMixer(true);
    if (Renderer && _ALDevice && !Suspended)
        Renderer(_ALDevice);
}

uint32_t SoundEngine::DrawRandom()
{
    RandomState = RandomState * 1103515245u + 12345u;
    return (RandomState >> 16) & 0x7FFFu;
}

float SoundEngine::GetMixerGain(uint32_t channel, uint32_t soundClass, bool true3D) const
{
    if (!BR_CHECK(channel < MIXER_CHANNELS && "index<_countof(_AudioChannels)") ||
        !BR_CHECK(soundClass < SOUNDCLASS_MAX && "soundClass<_countof(_Volumes)"))
        return 0.0f;
    return _AudioChannels[channel].Volume * _Volumes[soundClass] * MasterVolume * (true3D ? SceneZoomCorrection : 1.0f);
}

float SoundEngine::GetMixerPitch(uint32_t channel) const
{
    return channel < MIXER_CHANNELS ? _AudioChannels[channel].FrequencyRatio : 1.0f;
}

void SoundEngine::SnapshotMixer(uint32_t argument)
{
    (void)argument;
    uint64_t address = 0;
    if (!ReadMessageData(&address, sizeof(address)))
        return;
    MixerState& state = *reinterpret_cast<MixerState*>(static_cast<uintptr_t>(address));
    // A snapshot always brings the mixer and the instances up to the clock,
    // so a test that moves the clock sees every step.
    UpdateMixer(true);
    state.MasterVolume = MasterVolume;
    std::memcpy(state.ClassVolumes, _Volumes, sizeof(_Volumes));
    for (uint32_t c = 0; c < MIXER_CHANNELS; ++c)
    {
        state.ChannelVolume[c] = _AudioChannels[c].Volume;
        state.ChannelFrequencyRatio[c] = _AudioChannels[c].FrequencyRatio;
    }
    state.SceneZoomCorrection = SceneZoomCorrection;
    state.ListenerPosition[0] = state.ListenerPosition[1] = state.ListenerPosition[2] = 0.0f;
    if (_ALContext)
        alGetListenerfv(AL_POSITION, state.ListenerPosition);
    state.HasDevice = _ALDevice != nullptr;
    state.HasContext = _ALContext != nullptr;
    state.Suspended = Suspended;
    state.HasDecodeBlockPool = DecodeBlocks != nullptr;
    state.DevicePauses = DevicePauses;
    state.DeviceResumes = DeviceResumes;
    state.LiveSources = Sources ? Sources->CountLiveSources() : 0;
    state.FreeSources = Sources ? Sources->GetFreeCount() : 0;
    state.Instances = 0;
    state.ZombieInstances = 0;
    for (SoundInstance* instance = FirstInstance; instance; instance = instance->GetNext())
        ++(instance->IsPlaceholder() ? state.ZombieInstances : state.Instances);
}

void SoundEngine::ReadMixerState(MixerState& state)
{
    std::memset(&state, 0, sizeof(state));
    if (!BR_CHECK(IsRunning()))
        return;
    const uint64_t address = reinterpret_cast<uintptr_t>(&state);
    if (BeginMemberCall(&SoundEngine::SnapshotMixer, 0, sizeof(address)))
        WriteMessageData(&address, sizeof(address));
    EndMessage();
    Flush();
}

// ---------------------------------------------------------------------------
// Sound instances

const char* SoundEngine::PeekStubMessageText(uint32_t length)
{
    const char* text = reinterpret_cast<const char*>(Queue.GetReadCursor());
    if (length == 0xFFFFFFFFu || GetReadDataRemaining() < length + 1 || text[length] != 0)
        return nullptr;
    SkipReadData(length + 1);
    // Skipping moves the cursor only; the bytes stay until the message ends.
    return text;
}

void SoundEngine::RunStubMessage(uint32_t argument)
{
    (void)argument;
    EntityAudioStub::MessageFunction function = nullptr;
    uint64_t context = 0;
    uint32_t operation = 0;
    if (!ReadMessageData(&function, 8) || !ReadMessageData(&context, 8) || !ReadMessageData(&operation, 4) ||
        !function)
        return;
    function(reinterpret_cast<void*>(static_cast<uintptr_t>(context)), *this, operation);
}

void SoundEngine::LinkInstance(SoundInstance* instance)
{
    instance->Prev = LastInstance;
    instance->Next = nullptr;
    if (LastInstance)
        LastInstance->Next = instance;
    else
        FirstInstance = instance;
    LastInstance = instance;
}

void SoundEngine::UnlinkInstance(SoundInstance* instance)
{
    if (instance->Prev)
        instance->Prev->Next = instance->Next;
    else if (FirstInstance == instance)
        FirstInstance = instance->Next;
    if (instance->Next)
        instance->Next->Prev = instance->Prev;
    else if (LastInstance == instance)
        LastInstance = instance->Prev;
    instance->Prev = instance->Next = nullptr;
}

void SoundEngine::CreateSoundInstance(uint32_t id, const char* name, const SoundParamWrapper& params,
                                      const char* entryName)
{
    if (params.Flags & SOUNDSTARTFLAG_IPHONEMP3)
    {
        // One MP3 sound at a time: the one playing goes at once.
        for (SoundInstance* instance = FirstInstance; instance;)
        {
            SoundInstance* next = instance->GetNext();
            if (instance->GetParams().Flags & SOUNDSTARTFLAG_IPHONEMP3)
                delete instance;
            instance = next;
        }
        new SoundInstanceMP3iPhone(*this, nullptr, name, id, params, entryName);
        return;
    }
    if (params.Flags & SOUNDSTARTFLAG_STREAMED)
        new SoundInstanceStreamed(*this, nullptr, name, id, params, entryName);
    else
        new SoundInstanceDecoded(*this, nullptr, name, id, params, entryName);
}

void SoundEngine::UpdateInstances()
{
    uint32_t live = 0, zombies = 0;
    for (SoundInstance* instance = FirstInstance; instance;)
    {
        SoundInstance* next = instance->GetNext();
        const bool placeholder = instance->IsPlaceholder();
        const bool keep = instance->Update();
        if (!keep || (instance->IsStopping() && !instance->IsVolumeFadeActive()))
        {
            // A placeholder made by this update sits after the instance.
            next = instance->GetNext();
            delete instance;
        }
        else
            ++(placeholder ? zombies : live);
        instance = next;
    }
    InstanceCount = live;
    ZombieCount = zombies;
    gProfiler.SetValue(PROFILE_SOUNDINSTANCES, PROFILERTHREAD_OTHER, static_cast<float>(live));
    gProfiler.SetValue(PROFILE_ZOMBIESOUNDINSTANCES, PROFILERTHREAD_OTHER, static_cast<float>(zombies));
}

void SoundEngine::DeleteAllInstances()
{
    while (FirstInstance)
        delete FirstInstance;
}

void SoundEngine::ReleaseOwnerInstances(EntityAudioStub* owner, float time)
{
    for (SoundInstance* instance = FirstInstance; instance;)
    {
        SoundInstance* next = instance->GetNext();
        if (instance->GetOwner() == owner)
        {
            if (time > 0.0f)
            {
                instance->DropOwner();
                if (!(instance->GetParams().Flags & SOUNDSTARTFLAG_KEEPAFTEROWNER))
                {
                    if (instance->IsPlaceholder())
                        delete instance;
                    else
                        instance->StartStopping(time);
                }
            }
            else
                delete instance;
        }
        instance = next;
    }
}

void SoundEngine::ApplyInstanceCommand(uint32_t type)
{
    uint32_t id = ALL_IDS;
    uint64_t owner = 0;
    uint32_t channel = ALL_CHANNELS;
    float time = 0.0f, target = 0.0f;
    uint32_t curve = 0;
    int32_t channelFilter = -1;
    char* text = nullptr;
    switch (type)
    {
    case COMMAND_STOP_CHANNEL:
        ReadMessageData(&channel, 4);
        ReadMessageData(&time, 4);
        break;
    case COMMAND_LOOP_FILE:
    {
        uint32_t length = 0;
        ReadMessageData(&id, 4);
        ReadMessageData(&length, 4);
        if (length && length <= GetReadDataRemaining())
        {
            text = static_cast<char*>(CountedMalloc(length));
            ReadMessageData(text, length);
            text[length - 1] = 0;
        }
        break;
    }
    default:
        ReadMessageData(&id, 4);
        ReadMessageData(&owner, 8);
        if (type == COMMAND_STOP)
            ReadMessageData(&time, 4);
        else if (type == COMMAND_PAUSE || type == COMMAND_RESUME_SOUND)
        {
            ReadMessageData(&time, 4);
            ReadMessageData(&channelFilter, 4);
        }
        else if (type == COMMAND_VOLUME || type == COMMAND_FREQUENCY)
        {
            ReadMessageData(&target, 4);
            ReadMessageData(&time, 4);
            ReadMessageData(&curve, 4);
        }
        break;
    }
    for (SoundInstance* instance = FirstInstance; instance;)
    {
        SoundInstance* next = instance->GetNext();
        const bool idMatches = id == ALL_IDS || id == instance->GetId();
        const bool ownerMatches = owner == 0 || owner == OwnerWord(instance->GetOwner());
        if (type == COMMAND_STOP_CHANNEL)
        {
            if (instance->GetParams().Channel == channel)
            {
                if (time > 0.0f && !instance->IsPlaceholder())
                    instance->StartStopping(time);
                else
                    delete instance;
            }
        }
        else if (type == COMMAND_LOOP_FILE)
        {
            if (idMatches)
                instance->SetLoopFile(text);
        }
        else if (idMatches && ownerMatches)
        {
            switch (type)
            {
            case COMMAND_STOP:
                if (time > 0.0f && !instance->IsPlaceholder())
                    instance->StartStopping(time);
                else
                    delete instance;
                break;
            case COMMAND_EXIT_LOOP:
                if (instance->IsPlaceholder())
                    delete instance;
                else
                    instance->ExitLoop();
                break;
            case COMMAND_PAUSE:
            case COMMAND_RESUME_SOUND:
                if (channelFilter < 0 || static_cast<uint32_t>(channelFilter) == instance->GetParams().Channel)
                    (type == COMMAND_PAUSE) ? instance->Pause() : instance->Resume();
                break;
            case COMMAND_VOLUME:
                instance->FadeVolume(curve, target, time);
                break;
            case COMMAND_FREQUENCY:
                instance->FadeFrequency(curve, target, time);
                break;
            default:
                break;
            }
        }
        instance = next;
    }
    MemoryFree(text);
}

void SoundEngine::LogInstances()
{
    GameConsole::Print(0, 6, "Active sound instances:");
    int index = 0;
    for (SoundInstance* instance = FirstInstance; instance; instance = instance->GetNext())
        GameConsole::Print(0, 6, "%03d l:%d %s", index++, instance->GetParams().LoopCount == 0 ? 1 : 0,
                           instance->GetName());
}

int SoundEngine::FindPlayingEntry(const char* entryName, bool& found) const
{
    int low = 0, high = PlayingByEntry.Size();
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (strcasecmp(entryName, PlayingByEntry[middle].EntryName.GetTextSafe()) > 0)
            low = middle + 1;
        else
            high = middle;
    }
    found = low < PlayingByEntry.Size() && strcasecmp(entryName, PlayingByEntry[low].EntryName.GetTextSafe()) == 0;
    return low;
}

bool SoundEngine::IsBelowPlayedSoundsLimit(const SoundParamWrapper& params, const char* entryName) const
{
    if (!entryName || !params.PlayedSoundsLimit)
        return true;
    bool found = false;
    const int at = FindPlayingEntry(entryName, found);
    return !found || static_cast<uint32_t>(PlayingByEntry[at].Ids.Size()) < params.PlayedSoundsLimit;
}

void SoundEngine::AddPlayingInstance(const SoundParamWrapper& params, const char* entryName, uint32_t id)
{
    if (!entryName || !params.PlayedSoundsLimit)
        return;
    bool found = false;
    const int at = FindPlayingEntry(entryName, found);
    if (!found)
    {
        PlayingEntry record;
        record.EntryName = entryName;
        PlayingByEntry.Insert(at, record);
    }
    if (!PlayingByEntry[at].Ids.Contains(id))
        PlayingByEntry[at].Ids.Add(id);
}

void SoundEngine::RemovePlayingInstance(const SoundParamWrapper& params, const char* entryName, uint32_t id)
{
    if (!entryName || !params.PlayedSoundsLimit)
        return;
    bool found = false;
    const int at = FindPlayingEntry(entryName, found);
    if (!found)
        return;
    const int index = PlayingByEntry[at].Ids.Find(id);
    if (index >= 0)
        PlayingByEntry[at].Ids.Remove(index);
}

uint32_t SoundEngine::CountPlayingByEntry(const char* entryName) const
{
    bool found = false;
    const int at = FindPlayingEntry(entryName, found);
    return found ? static_cast<uint32_t>(PlayingByEntry[at].Ids.Size()) : 0;
}
