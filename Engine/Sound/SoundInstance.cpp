/*
 * Carries one playing sound from its start to its end on an OpenAL source, called a voice here.
 * The base class holds position, fades, gain, pitch and culling; the decoder-backed classes add a
 * queue of buffers, fed from loaded resources in one and from a streamed file in the other. Update
 * drives everything: it waits for the data, takes a voice, fills the queue before playback, then
 * refills it on later calls, and returns false when the instance is finished. An endless sound
 * that gets too far away is replaced by a placeholder without a voice, which creates the real
 * sound again once it is near enough. Clock, listener, source pool and decode memory are shared
 * through the engine.
 */
#include "Engine/Sound/SoundInstance.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/PlatformClock.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Sound/EntityAudioStub.h"
#include "Engine/Sound/ResourceSound.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundSourcePool.h"
#include "Engine/Sound/StreamingFileReader.h"

namespace
{
// The number of bytes asked for per buffer. A decode block is split into two halves at this
// offset, so it must hold at least twice as much.
constexpr uint32_t DECODE_REQUEST = ResourceSound::DECODE_REQUEST;
}

// ---------------------------------------------------------------------------
// Base

SoundInstance::SoundInstance(SoundEngine& engine, EntityAudioStub* owner, const char* name, uint32_t id,
                             const SoundParamWrapper& params, const char* entryName)
    : Engine(engine), Id(id), FileName(name ? name : ""), LastGain(std::numeric_limits<float>::max()),
      Params(params), Transform(Matrix::ONE), Owner(owner), EntryName(entryName ? entryName : "")
{
    // A fade of zero length sets the starting value, so later code can treat volume and frequency
    // as fades in every case.
    VolumeFade.Start(Engine.MixerNow, Params.Volume, FLOATTRANSITION_LINEAR, 0.0f);
    FrequencyFade.Start(Engine.MixerNow, Params.FrequencyRatio, FLOATTRANSITION_LINEAR, 0.0f);
    // The channel is used for gain and pitch lookups on each update, so a bad one is reported and
    // replaced by 0 here, once, instead of being checked there.
    if (Params.Channel >= SoundEngine::MIXER_CHANNELS)
    {
        GameConsole::PrintError(6, "Audio channel out of range - %d (%s)", static_cast<int>(Params.Channel), "Unknown");
        Params.Channel = 0;
    }
    if (Params.Class >= SOUNDCLASS_MAX)
        Params.Class = SOUNDCLASS_SFX;
    // Without an owner there is nothing to follow, so such a sound is not positional even if its
    // flags ask for attenuation.
    if (Owner && !(Params.Flags & SOUNDSTARTFLAG_NOATTENUATION))
        StateFlags |= STATE_POSITIONAL;
    if (Params.Flags & SOUNDSTARTFLAG_IMPORTANT)
        StateFlags |= STATE_IMPORTANT;
    // Converts seconds to a point on the engine's clock. A StartTime of 0 means no delay, as
    // BeforeStartTime checks.
    if (Params.StartDelay > 0.0f)
        StartTime = Engine.Now().Ticks + static_cast<int64_t>(Params.StartDelay * Timer::TicksPerSecond);
    CopyOwnerTransform();
    Engine.LinkInstance(this);
}

SoundInstance::~SoundInstance()
{
    // The voice goes back to the pool first. The owner and the engine are then told with the same
    // Params, entry name and Id, so those must still describe this sound when it ends.
    ReleaseVoice();
    Engine.UnlinkInstance(this);
    if (Owner)
        Owner->RemovePlayingInstance(EntryName.GetTextSafe(), Params, Id);
    Engine.RemovePlayingInstance(Params, EntryName.IsEmpty() ? nullptr : EntryName.GetTextSafe(), Id);
}

void SoundInstance::ReleaseVoice()
{
    if (Voice != SOUND_DEFAULT_VOICE_VALUE)
    {
        if (Engine.Sources)
            Engine.Sources->Release(Voice);
        // Resetting the handle makes a second call harmless. That happens regularly, because
        // FreeDecoding and the base destructor both release the voice.
        Voice = SOUND_DEFAULT_VOICE_VALUE;
    }
}

bool SoundInstance::BeforeStartTime() const { return StartTime != 0 && Engine.Now().Ticks < StartTime; }

void SoundInstance::CopyOwnerTransform()
{
    if (Owner && IsPositional())
    {
        // Position is rebuilt from the owner's transform each time, so the changes
        // UpdatePositional makes to it for True3D sounds do not add up from update to update.
        Transform = Owner->GetTransform();
        Position[0] = Transform.v[3].x;
        Position[1] = Transform.v[3].y;
        Position[2] = Transform.v[3].z;
    }
}

float SoundInstance::GetCullRange() const
{
    // The larger of the zero-volume range and twice the full-volume range. With a full range of
    // 100 and a zero range of 0 the result is 200, so a missing zero range does not cull the sound
    // at the listener.
    const float twice = 2.0f * Params.FullVolumeRange;
    return Params.ZeroVolumeRange > twice ? Params.ZeroVolumeRange : twice;
}

float SoundInstance::GetDistanceToListener() const
{
    // The listener's position is the fourth row of the matrix, which starts at element 12.
    const float* listener = Engine.ListenerMatrix + 12;
    const float dx = Transform.v[3].x - listener[0];
    const float dy = Transform.v[3].y - listener[1];
    const float dz = Transform.v[3].z - listener[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

SoundInstance::CullResult SoundInstance::CheckDistance(bool decoded)
{
    if (!IsCullable())
        return CULL_KEEP;
    // Judged where the owner is now, not where the last update left it.
    CopyOwnerTransform();
    const float d = GetDistanceToListener();
    const float range = GetCullRange();
    // Sounds that will end by themselves are not worth a placeholder: decoded ones are dropped
    // beyond 1.8 times the cull range, streamed ones are kept. With a cull range of 200 the drop
    // comes past 360.
    if (Params.LoopCount != 0)
        return decoded && d > 1.8f * range ? CULL_DROP : CULL_KEEP;
    // Endless sounds (LoopCount 0) become placeholders beyond 1.2 times the range, 240 for a range
    // of 200. The placeholder returns at 1.1 times, or 220, and the gap keeps a sound near the
    // border from switching back and forth. A sound already fading out is left to finish.
    if (!IsStopping() && d > 1.2f * range)
        return CULL_ZOMBIE;
    return CULL_KEEP;
}

void SoundInstance::CopyStateFrom(const SoundInstance& other)
{
    // Used when a placeholder and a real sound replace each other. The constructor has just begun
    // new fades and a new start delay from Params, and this puts the running ones back, so the
    // volume does not jump and the delay is not served twice.
    StateFlags = other.StateFlags;
    VolumeFade = other.VolumeFade;
    FrequencyFade = other.FrequencyFade;
    PitchScale = other.PitchScale;
    StartTime = other.StartTime;
}

// The new object is not lost: the base constructor links it to the engine. The caller then returns
// false to end itself.
void SoundInstance::BecomeZombie(uint32_t kind) { new SoundInstanceZombie(*this, kind); }

void SoundInstance::SetupSourceDistance()
{
    if (Voice == SOUND_DEFAULT_VOICE_VALUE)
        return;
    if (IsPositional())
    {
        // Mirrors the fallback in GetCullRange: without a zero-volume range, twice the full-volume
        // range is used as the maximum distance.
        const float maxDistance = Params.ZeroVolumeRange != 0.0f ? Params.ZeroVolumeRange : 2.0f * Params.FullVolumeRange;
        alSourcei(Voice, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(Voice, AL_MAX_DISTANCE, maxDistance);
        alSourcef(Voice, AL_REFERENCE_DISTANCE, Params.FullVolumeRange);
        alSourcef(Voice, AL_ROLLOFF_FACTOR, 1.0f);
    }
    else
    {
        static const float origin[3] = {0.0f, 0.0f, 0.0f};
        // A relative source at the origin sits on the listener and moves with it, so distance has
        // no effect on the sound.
        alSourcei(Voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcefv(Voice, AL_POSITION, origin);
    }
}

void SoundInstance::UpdatePositional()
{
    if (!BR_CHECK(Voice != SOUND_DEFAULT_VOICE_VALUE))
        return;
    if (Owner && IsPositional())
    {
        CopyOwnerTransform();
        if (Params.Flags & SOUNDSTARTFLAG_TRUE3D)
        {
            // A True3D sound is placed without height, and its depth is stretched by the aspect
            // ratio of the screen: at 1920 by 1080 a depth of 9 becomes 16. Only Position is
            // altered, so distance checks, which use Transform, are not affected. The height test
            // avoids a division by zero.
            Position[1] = 0.0f;
            if (gGame.ScreenHeight)
                Position[2] *= static_cast<float>(gGame.ScreenWidth) / static_cast<float>(gGame.ScreenHeight);
        }
        alSourcefv(Voice, AL_POSITION, Position);
        alSourcefv(Voice, AL_DIRECTION, &Transform.v[2].x);
        alSourcefv(Voice, AL_VELOCITY, Owner->GetVelocity());
    }
    UpdateGainAndPitch();
}

void SoundInstance::UpdateGainAndPitch()
{
    VolumeFade.Update(Engine.MixerNow);
    FrequencyFade.Update(Engine.MixerNow);
    const bool true3D = (Params.Flags & SOUNDSTARTFLAG_TRUE3D) != 0;
    const float gain = Engine.GetMixerGain(Params.Channel, Params.Class, true3D) * VolumeFade.Current;
    // OpenAL is called only when the value changes. LastGain is stored only if SetGain reached a
    // voice, so a gain computed before there is one is sent later. Its initial value is the
    // largest float, which makes the first real gain count as a change.
    if (gain != LastGain && SetGain(gain))
        LastGain = gain;
    // Three factors are multiplied: the fade, the instance's own scale and the pitch of the mixer
    // channel. As with the gain, LastPitch is updated only when a voice received the value.
    const float pitch = FrequencyFade.Current * PitchScale * Engine.GetMixerPitch(Params.Channel);
    if (pitch != LastPitch && Voice != SOUND_DEFAULT_VOICE_VALUE)
    {
        alSourcef(Voice, AL_PITCH, pitch);
        LastPitch = pitch;
    }
}

bool SoundInstance::SetGain(float gain)
{
    if (Voice == SOUND_DEFAULT_VOICE_VALUE)
        return false;
    const float zoom = (Params.Flags & SOUNDSTARTFLAG_TRUE3D) ? Engine.SceneZoomCorrection : 1.0f;
    // OpenAL rejects a negative gain, so it is raised to 0 before the zoom factor is applied.
    alSourcef(Voice, AL_GAIN, (gain > 0.0f ? gain : 0.0f) * zoom);
    return true;
}

static float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

void SoundInstance::FadeVolume(uint32_t curve, float target, float time)
{
    // The target is limited to the range 0 to 1, so 1.5 fades to 1. The update that follows
    // applies the first step without waiting for the next frame.
    VolumeFade.Start(Engine.MixerNow, Clamp01(target), curve, time);
    UpdateGainAndPitch();
}

void SoundInstance::FadeFrequency(uint32_t curve, float target, float time)
{
    FrequencyFade.Start(Engine.MixerNow, Clamp01(target), curve, time);
    UpdateGainAndPitch();
}

void SoundInstance::StartStopping(float time)
{
    // The flag also keeps CheckDistance from turning the sound into a placeholder while it fades
    // out.
    StateFlags |= STATE_STOPPING;
    VolumeFade.Start(Engine.MixerNow, 0.0f, FLOATTRANSITION_LINEAR, time);
    UpdateGainAndPitch();
}

void SoundInstance::Pause()
{
    if (!(StateFlags & STATE_PAUSED) && Voice != SOUND_DEFAULT_VOICE_VALUE)
        alSourceStop(Voice);
    // Set even without a voice. UpdateStream reads it so as not to restart the source that was
    // stopped here on purpose.
    StateFlags |= STATE_PAUSED;
}

void SoundInstance::Resume()
{
    const bool wasPaused = (StateFlags & STATE_PAUSED) != 0;
    StateFlags &= ~STATE_PAUSED;
    // Only a sound that was really paused is started, since alSourcePlay on a playing source would
    // begin its queue again.
    if (wasPaused && Voice != SOUND_DEFAULT_VOICE_VALUE)
        alSourcePlay(Voice);
}

// ---------------------------------------------------------------------------
// Decoder-backed kinds

SoundInstanceDecoderBacked::~SoundInstanceDecoderBacked() { FreeDecoding(); }

void SoundInstanceDecoderBacked::FreeDecoding()
{
    // The voice is given up before the buffers are deleted, because OpenAL refuses to delete a
    // buffer that is still attached to a source. At the end all handles are cleared, so the call
    // can be repeated: derived destructors make it first, and the one of this class makes it
    // again.
    ReleaseVoice();
    if (BufferCount)
        alDeleteBuffers(static_cast<ALsizei>(BufferCount), Buffers);
    for (ALuint& buffer : Buffers)
        buffer = 0;
    BufferCount = 0;
    CurrentBuffer = 0;
    delete Decoder;
    Decoder = nullptr;
    if (DecodeBlock)
        Engine.FreeDecodeBlock(DecodeBlock);
    DecodeBlock = nullptr;
    // Without a DecodeBlock these point into the engine's shared buffer, so they are cleared and
    // not freed.
    CompressedAudioDecodeBufferA = CompressedAudioDecodeBufferB = nullptr;
}

void SoundInstanceDecoderBacked::ExitLoop()
{
    // The current pass becomes the last. With a decoder, ReadAudioStream sets StreamEnded when
    // that source runs out; without one, ending the stream now keeps further raw buffers from
    // being queued, and those already queued still play.
    Params.LoopCount = 1;
    if (!Decoder)
        StreamEnded = true;
}

bool SoundInstanceDecoderBacked::StartVoice()
{
    // Has to start from a clean state. After a failure it may leave a voice or a block behind,
    // which FreeDecoding returns when the instance is destroyed.
    BR_ASSERT_INFO(!CompressedAudioDecodeBufferA && !CompressedAudioDecodeBufferB &&
                       Voice == SOUND_DEFAULT_VOICE_VALUE,
                   "!CompressedAudioDecodeBufferA && !CompressedAudioDecodeBufferB && Voice == SOUND_DEFAULT_VOICE_VALUE");
    Voice = Engine.Sources ? Engine.Sources->Acquire() : 0;
    if (Voice == SOUND_DEFAULT_VOICE_VALUE)
        return false;
    SetupSourceDistance();
    // With a pool of blocks each sound gets its own two halves. Without one all sounds decode into
    // the same engine buffer, so both pointers are equal.
    if (Engine.DecodeBlocks)
    {
        DecodeBlock = Engine.AllocateDecodeBlock();
        if (!DecodeBlock)
        {
            GameConsole::PrintError(
                6, "Unable to allocate decode buffer. The reason for this is you've allocated too many of them :) sorry...");
            return false;
        }
        CompressedAudioDecodeBufferA = static_cast<uint8_t*>(DecodeBlock);
        CompressedAudioDecodeBufferB = CompressedAudioDecodeBufferA + DECODE_REQUEST;
    }
    else
        CompressedAudioDecodeBufferA = CompressedAudioDecodeBufferB = Engine.DecodeBuffer;
    if (!CompressedAudioDecodeBufferA)
        return false;
    BR_ASSERT_INFO(!BufferCount, "!BufferA && !BufferB");
    // The static upload may go on reading the memory it is given, so there is just one buffer for
    // each half of the block. The normal upload copies the data, so more buffers can take turns
    // with the same memory.
    BufferCount = Engine.GetThreadBufferDataStatic() ? 2 : STREAM_BUFFERS;
    alGenBuffers(static_cast<ALsizei>(BufferCount), Buffers);
    CurrentBuffer = 0;
    // Position, gain and pitch are set before the source starts, so the first samples are not
    // heard at a wrong place or volume.
    UpdatePositional();
    // The whole queue is filled before the source starts.
    uint32_t queued = 0;
    while (queued < BufferCount && ReadAudioStream())
        ++queued;
    alSourcePlay(Voice);
    return true;
}

bool SoundInstanceDecoderBacked::ReadAudioStream()
{
    if (StreamEnded || !Decoder || Voice == SOUND_DEFAULT_VOICE_VALUE)
        return false;
    // Even buffer numbers use half A and odd ones half B, so with two buffers each has memory of
    // its own.
    uint8_t* buffer = (CurrentBuffer & 1) ? CompressedAudioDecodeBufferB : CompressedAudioDecodeBufferA;
    uint32_t filled = Decoder->Decode(buffer, DECODE_REQUEST);
    // Fewer bytes than requested mean that the source has ended. A LoopCount of 3 goes to 2 at the
    // first end and to 1 at the second, and the third end stops the stream, so the sound is heard
    // three times. A count of 0 matches neither branch and goes on for ever.
    if (filled < DECODE_REQUEST)
    {
        bool carryOn = true;
        if (Params.LoopCount >= 2)
            --Params.LoopCount;
        else if (Params.LoopCount == 1)
        {
            StreamEnded = true;
            carryOn = false;
        }
        // The rest of the buffer is filled from the next source, so there is no gap between two
        // passes. A source that opens but gives no bytes ends the stream, since otherwise this
        // loop would never finish.
        while (carryOn && filled < DECODE_REQUEST)
        {
            uint32_t got = 0;
            if (OpenNextSource(false))
                got = Decoder->Decode(buffer + filled, DECODE_REQUEST - filled);
            if (got == 0)
            {
                GameConsole::PrintError(6, "Cannot read audio stream of %s", GetName());
                StreamEnded = true;
                break;
            }
            filled += got;
        }
    }
    gSoundBytesDecoded.fetch_add(filled, std::memory_order_relaxed);
    // Happens when the last source ended exactly at a buffer boundary: nothing is left to queue,
    // although StreamEnded is only now set.
    if (filled == 0)
        return false;
    const SoundFormat& format = Decoder->GetFormat();
    const ALuint alBuffer = Buffers[CurrentBuffer];
    const ALenum alFormat = SoundFormatToALFormat(format);
    // OpenAL accepts whole sample frames only, so the size is rounded down to a multiple of
    // BlockAlign. With 4 bytes per frame, 4098 becomes 4096. A BlockAlign of 0 is treated as 1 to
    // avoid dividing by zero.
    const ALsizei size = static_cast<ALsizei>(filled - filled % (format.BlockAlign ? format.BlockAlign : 1));
    if (SoundEngine::BufferDataStaticFunction bufferStatic = Engine.GetThreadBufferDataStatic())
        bufferStatic(alBuffer, alFormat, buffer, size, static_cast<ALsizei>(format.SampleRate));
    else
        alBufferData(alBuffer, alFormat, buffer, size, static_cast<ALsizei>(format.SampleRate));
    alSourceQueueBuffers(Voice, 1, &alBuffer);
    // Buffers leave the queue in the order they entered it, so the one after
    // this is the longest played of those not queued.
    CurrentBuffer = (CurrentBuffer + 1) % BufferCount;
    return true;
}

bool SoundInstanceDecoderBacked::UpdateStream()
{
    if (Voice == SOUND_DEFAULT_VOICE_VALUE)
        return false;
    ALint processed = 0;
    alGetSourcei(Voice, AL_BUFFERS_PROCESSED, &processed);
    // Played buffers have to leave the queue before they can be filled again. They are taken off
    // in groups of up to four, the size of the local array.
    while (processed > 0)
    {
        ALuint done[4];
        const ALsizei n = processed > 4 ? 4 : processed;
        alSourceUnqueueBuffers(Voice, n, done);
        processed -= n;
    }
    ALint queued = 0;
    alGetSourcei(Voice, AL_BUFFERS_QUEUED, &queued);
    BR_ASSERT_INFO(queued >= 0, "queued>=0");
    // Whatever is still queued keeps the sound alive, even after StreamEnded, so the tail is
    // played to its end. Only an empty queue that cannot be refilled gives false.
    bool alive = queued > 0;
    if (Decoder)
    {
        // Every buffer that has played is refilled at once: a voice whose
        // queue drained between two updates would stop and glitch.
        while (queued < static_cast<ALint>(BufferCount) && ReadAudioStream())
        {
            ++queued;
            alive = true;
        }
    }
    else if (queued <= 1 && QueueNextRawBuffer(false))
    {
        ++queued;
        alive = true;
    }
    if (queued >= 1 && !(StateFlags & STATE_PAUSED))
    {
        ALint state = AL_INITIAL;
        alGetSourcei(Voice, AL_SOURCE_STATE, &state);
        // A source that ran dry stops by itself and does not go on when new buffers are queued, so
        // it has to be started again.
        if (state != AL_INITIAL && state != AL_PLAYING)
        {
            alSourcePlay(Voice);
            GameConsole::PrintWarning(6, "Glitch on sound source: %s", GetName());
        }
    }
    if (alive)
        UpdatePositional();
    return alive;
}

// ---------------------------------------------------------------------------
// Decoded

SoundInstanceDecoded::SoundInstanceDecoded(SoundEngine& engine, EntityAudioStub* owner, const char* name,
                                           uint32_t id, const SoundParamWrapper& params, const char* entryName)
    : SoundInstanceDecoderBacked(engine, owner, name, id, params, entryName)
{
    // Splits the name at semicolons, so "a;b" gives two resources to choose from. Empty pieces are
    // skipped. Pieces that cannot be found are left out, and the sound plays with the rest.
    const char* start = name ? name : "";
    bool missing = false;
    while (*start)
    {
        const char* end = std::strchr(start, ';');
        const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
        // A piece that does not fit the name buffer counts as missing.
        char piece[MAX_PIECE + 1];
        if (length > 0 && length <= MAX_PIECE && gResourceManager.IsInitialized())
        {
            std::memcpy(piece, start, length);
            piece[length] = 0;
            if (Resource* resource = gResourceManager.GetResource(RESOURCECLASS_SOUND, piece, 0, true, 0))
            {
                Resources.Add(resource);
                resource->RequestLoad();
            }
            else
                missing = true;
        }
        else if (length > 0)
            missing = true;
        if (!end)
            break;
        start = end + 1;
    }
    (void)missing;
    // State 0 means that there is nothing to play, 1 that the resources are awaited and 2 that a
    // voice is playing. Update depends on 1 implying at least one resource.
    State = Resources.Size() > 0 ? 1 : 0;
}

SoundInstanceDecoded::~SoundInstanceDecoded()
{
    // Comes before the resources are released, because a PCM voice may still have their buffers
    // queued and the decoder reads their data. The base destructor would be too late.
    FreeDecoding();
    for (int i = 0; i < Resources.Size(); ++i)
        Resources[i]->Release();
    Resources.Reset();
}

const char* SoundInstanceDecoded::GetName() const
{
    return Resources.Size() > 0 ? Resources[0]->GetName() : "Unknown";
}

uint32_t SoundInstanceDecoded::PickIndex(bool first) const
{
    const uint32_t count = static_cast<uint32_t>(Resources.Size());
    if (count <= 1)
        return 0;
    // The first sound serves as an intro: it is chosen once and then left out. With four sounds
    // the first pick is 0 and later ones are 1 plus a draw from 0 to 2, so 1 to 3. With a single
    // sound the count test above has already returned, which avoids a remainder by zero.
    if (Params.Flags & SOUNDSTARTFLAG_INTROFIRST)
        return first ? 0 : 1 + gSoundEngine.DrawRandom() % (count - 1);
    return gSoundEngine.DrawRandom() % count;
}

bool SoundInstanceDecoded::OpenNextSource(bool first)
{
    if (!Decoder || Resources.Size() == 0)
        return false;
    // FirstPickDone makes the intro come first even if the first call did not pass true, and only
    // once.
    const bool firstPick = first || !FirstPickDone;
    FirstPickDone = true;
    const ResourceSound* sound = static_cast<const ResourceSound*>(Resources[static_cast<int>(PickIndex(firstPick))]);
    // The data is appended before Open, so that the decoder finds the new source's header when it
    // starts reading.
    Memory.AppendChunk(sound->GetData(), sound->GetDataSize());
    return Decoder->Open();
}

bool SoundInstanceDecoded::QueueNextRawBuffer(bool first)
{
    if (Resources.Size() == 0 || StreamEnded || Voice == SOUND_DEFAULT_VOICE_VALUE)
        return false;
    // Counts like ReadAudioStream, but when a buffer is queued and not when it ends. A count of 3
    // queues one buffer at 3, one at 2 and the last at 1, where StreamEnded is set. A count of 0
    // never ends.
    const uint32_t loops = Params.LoopCount;
    if (loops > 1)
        --Params.LoopCount;
    const bool firstPick = first || !FirstPickDone;
    FirstPickDone = true;
    const ResourceSound* sound = static_cast<const ResourceSound*>(Resources[static_cast<int>(PickIndex(firstPick))]);
    ALuint buffer = sound->GetALBuffer();
    if (!BR_CHECK(buffer && "bufferId"))
        return false;
    if (loops == 1)
        StreamEnded = true;
    alSourceQueueBuffers(Voice, 1, &buffer);
    return true;
}

bool SoundInstanceDecoded::AllocDecodingBufferAndStartTheVoice()
{
    const ResourceSound* first = static_cast<const ResourceSound*>(Resources[0]);
    switch (Format)
    {
    case ResourceSound::FORMAT_PCM:
        // PCM needs no decoder. The voice plays the resource's own buffer, and as BufferCount
        // stays 0, FreeDecoding does not delete it.
        Voice = Engine.Sources ? Engine.Sources->Acquire() : 0;
        if (Voice == SOUND_DEFAULT_VOICE_VALUE)
            return false;
        SetupSourceDistance();
        UpdatePositional();
        if (!QueueNextRawBuffer(true))
            return false;
        alSourcePlay(Voice);
        return true;
    case ResourceSound::FORMAT_OGG:
        Decoder = new OggVorbisDecoder(&Memory);
        // The decoder is opened before StartVoice, because that fills the queue from it at once.
        if (!OpenNextSource(true))
            return false;
        return StartVoice();
    case ResourceSound::FORMAT_ADPCM:
    {
        const SoundFormat wave = first->GetSoundFormat();
        // Only mono and stereo are accepted. The decoder is built from the format of the first
        // resource.
        if (wave.Channels != 1 && wave.Channels != 2)
            return false;
        Decoder = new AdpcmDecoder(wave, &Memory);
        if (!OpenNextSource(true))
        {
            GameConsole::Print(0, 0, "Could not initialize ADPCM decoder.");
            return false;
        }
        if (!StartVoice())
        {
            GameConsole::Print(0, 0, "AllocDecodingBufferAndStartTheVoice() error");
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}

bool SoundInstanceDecoded::Update()
{
    // Checked before the state, so a distant sound can turn into a placeholder while it is still
    // loading and never take a voice.
    const CullResult cull = CheckDistance(true);
    if (cull == CULL_DROP)
        return false;
    if (cull == CULL_ZOMBIE)
    {
        BecomeZombie(SoundInstanceZombie::KIND_DECODED);
        return false;
    }
    if (State == 0)
        return false;
    if (State == 2)
        return UpdateStream();
    for (int i = 0; i < Resources.Size(); ++i)
    {
        // On a held game clock the loader's pace decides nothing: a load
        // asked for (by this frame's play, or by a placeholder come back
        // within earshot) is done before the sound looks again, so it starts
        // in the frame that played it. The loader never waits for this thread.
        if (Resources[i]->GetState() == RESOURCESTATE_QUEUED && PlatformIsGameClockHeld() &&
            gResourceManager.IsRunning() && Thread::GetCurrentThread() != &gResourceManager)
            gResourceManager.Flush();
        // All resources must be loaded, not just the first, because the next pick can be any of
        // them. Until then the sound stays alive without a voice.
        if (Resources[i]->GetState() != RESOURCESTATE_LOADED)
            return true;
    }
    Format = static_cast<const ResourceSound*>(Resources[0])->GetFormat();
    // The way of playing is chosen once, from the first resource, and is then used for each later
    // pick, so a mixture of formats is refused.
    for (int i = 1; i < Resources.Size(); ++i)
        if (static_cast<const ResourceSound*>(Resources[i])->GetFormat() != Format)
        {
            GameConsole::PrintError(6, "Cannot loop files of different format (%s vs %s)", Resources[0]->GetName(),
                                    Resources[i]->GetName());
            return false;
        }
    // A preload has done its work once everything is loaded. It ends here, before a voice is
    // taken.
    if (Params.Flags & SOUNDSTARTFLAG_JUSTLOAD)
        return false;
    if (BeforeStartTime())
        return true;
    if (!AllocDecodingBufferAndStartTheVoice())
    {
        GameConsole::PrintError(6, "Unable to start playback of %s", GetName());
        return false;
    }
    UpdatePositional();
    State = 2;
    return true;
}

// ---------------------------------------------------------------------------
// Streamed

SoundInstanceStreamed::SoundInstanceStreamed(SoundEngine& engine, EntityAudioStub* owner, const char* name,
                                             uint32_t id, const SoundParamWrapper& params, const char* entryName)
    : SoundInstanceDecoderBacked(engine, owner, name, id, params, entryName)
{
    uint32_t& counter = Engine.StreamCounts[(Params.Flags & SOUNDSTARTFLAG_MUSIC) ? 1 : 0];
    const uint32_t limit = (Params.Flags & SOUNDSTARTFLAG_MUSIC) ? MUSIC_STREAM_LIMIT : STREAM_LIMIT;
    // The stream is counted even if it is refused below, and the destructor takes it off again in
    // both cases. Both choose the counter by the music flag, so that flag must not change during
    // the sound's life.
    Counted = true;
    if (counter++ >= limit)
    {
        GameConsole::PrintError(6, "Too many streamed sound sources [%s]", name ? name : "");
        // Here State 2 means refused, while in the decoded class it means playing. Update returns
        // false for it, and no reader is ever created.
        State = 2;
        return;
    }
    const char* file = name ? name : "";
    if (Params.Flags & SOUNDSTARTFLAG_PLAYLIST)
    {
        SetLoopFile(file);
        if (PlaylistEntries.Size() > 0)
        {
            file = PlaylistEntries[0];
            // The index names the file to play after the current one. With a single entry it stays
            // 0, so that file comes again.
            PlaylistIndex = PlaylistEntries.Size() > 1 ? 1 : 0;
        }
    }
    // A single file that repeats is looped by the reader. A playlist must see the end of each file
    // to move on, so its readers do not loop.
    Reader = MakeReader(file, Params.LoopCount != 1 && PlaylistEntries.Size() == 0);
    ReaderInput.SetReader(Reader);
    State = 0;
}

SoundInstanceStreamed::~SoundInstanceStreamed()
{
    FreeDecoding();
    if (Reader)
        Reader->Release();
    Reader = nullptr;
    if (Counted)
        --Engine.StreamCounts[(Params.Flags & SOUNDSTARTFLAG_MUSIC) ? 1 : 0];
    MemoryFree(Playlist);
}

StreamingFileReader* SoundInstanceStreamed::MakeReader(const char* file, bool loop) const
{
    // The buffer has at least 1024 bytes: a setting of 1000 becomes 1024, while 1025 and above are
    // used as given.
    const uint32_t size = Params.StreamingBufferSize < 1025 ? 1024 : Params.StreamingBufferSize;
    const char* folder = (Params.Flags & SOUNDSTARTFLAG_ABSOULUTEPATH) ? nullptr : "sounds";
    return new StreamingFileReader(size, file, nullptr, folder, loop);
}

// A playlist names the file now streaming, not the whole list.
const char* SoundInstanceStreamed::GetName() const { return Reader ? Reader->GetFileName() : "Unknown"; }

void SoundInstanceStreamed::SetLoopFile(const char* text)
{
    MemoryFree(Playlist);
    Playlist = nullptr;
    PlaylistEntries.Reset();
    PlaylistIndex = 0;
    if (!text || !*text)
        return;
    const size_t length = std::strlen(text);
    // The entries of the list are pointers into this copy, which is cut at the semicolons in
    // place. It must live as long as PlaylistEntries, so both are reset together above.
    Playlist = static_cast<char*>(CountedMalloc(length + 1));
    std::memcpy(Playlist, text, length + 1);
    char* piece = Playlist;
    while (piece)
    {
        char* end = std::strchr(piece, ';');
        if (end)
            *end = 0;
        if (*piece)
            PlaylistEntries.Add(piece);
        piece = end ? end + 1 : nullptr;
    }
}

bool SoundInstanceStreamed::OpenNextSource(bool first)
{
    if (!Decoder)
        return false;
    // The first file was already opened by the constructor and only needs to be read from its
    // start. The same goes for every repeat of a sound without a playlist.
    if (PlaylistEntries.Size() == 0 || first)
    {
        if (!Reader)
            return false;
        Reader->Rewind();
    }
    else
    {
        if (Reader)
            Reader->Release();
        Reader = MakeReader(PlaylistEntries[PlaylistIndex], false);
        ReaderInput.SetReader(Reader);
        // Wraps around at the end. For "a;b;c" the constructor opens a and sets the index to 1;
        // the following calls open b, c and then a again.
        PlaylistIndex = (PlaylistIndex + 1) % PlaylistEntries.Size();
    }
    return Decoder->Open();
}

bool SoundInstanceStreamed::Update()
{
    // Only endless streams are tested for distance. One that will end by itself runs on even out
    // of earshot.
    if (Params.LoopCount == 0)
    {
        if (CheckDistance(false) == CULL_ZOMBIE)
        {
            BecomeZombie(SoundInstanceZombie::KIND_STREAMED);
            return false;
        }
    }
    if (State == 2)
        return false;
    if (State == 1)
        return UpdateStream();
    // State 0 waits here until the reader is ready and the start delay has passed. No voice is
    // held during that time.
    if (!Reader || !Reader->IsReady() || BeforeStartTime())
        return true;
    // Ready does not mean successful: a file that could not be opened is noticed only here, and
    // ends the sound.
    if (!Reader->IsOpen())
    {
        GameConsole::PrintError(6, "Unable to open sound file for streaming: [%s]", Reader->GetFileName());
        return false;
    }
    BR_ASSERT_INFO(!Decoder, "!Decoder");
    Decoder = new OggVorbisDecoder(&ReaderInput);
    if (!OpenNextSource(true) || !StartVoice())
        return false;
    State = 1;
    Format = ResourceSound::FORMAT_OGG;
    UpdatePositional();
    return true;
}

// ---------------------------------------------------------------------------
// Placeholder

SoundInstanceZombie::SoundInstanceZombie(const SoundInstance& replaced, uint32_t kind)
    : SoundInstance(replaced.Engine, replaced.Owner, replaced.FileName.GetTextSafe(), replaced.Id, replaced.Params,
                    replaced.EntryName.IsEmpty() ? nullptr : replaced.EntryName.GetTextSafe()),
      Kind(kind)
{
    // Comes after the base constructor, which restarted the fades and the delay from Params. The
    // same Id is kept, so the sound can still be addressed by the number its player was given.
    CopyStateFrom(replaced);
    Transform = replaced.Transform;
}

bool SoundInstanceZombie::Update()
{
    if (Owner && IsPositional())
        CopyOwnerTransform();
    // Uses 1.1 times the cull range against the 1.2 at which the sound was replaced. With a range
    // of 200 it left beyond 240 and returns at 220 or nearer.
    const bool outOfRange = IsCullable() && GetDistanceToListener() > 1.1f * GetCullRange();
    if (IsStopping() || outOfRange)
        return true;
    // Without an owner the placeholder ends and no sound is created in its place.
    if (!Owner)
        return false;
    const char* entry = EntryName.IsEmpty() ? nullptr : EntryName.GetTextSafe();
    SoundInstance* revived;
    // Starts the sound anew with the same file, Params and Id, so it has to load or open its data
    // again and plays from the beginning. A streamed one also has to find a free place under the
    // stream limit again.
    if (Kind == KIND_STREAMED)
        revived = new SoundInstanceStreamed(Engine, Owner, FileName.GetTextSafe(), Id, Params, entry);
    else
        revived = new SoundInstanceDecoded(Engine, Owner, FileName.GetTextSafe(), Id, Params, entry);
    // Hands over the fades, flags and start time, so a volume change made while the sound was away
    // is in effect when it returns.
    revived->CopyStateFrom(*this);
    return false;
}
