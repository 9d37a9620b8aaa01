// The platform's audio file and audio queue services, as far as the MP3
// music player uses them. On this host a stand-in implements them
// (Standin/AudioToolbox_Standin.cpp): the audio file parses an MP3 stream
// strictly forward through its read callback, one packet per MP3 frame
// (variable-packet, with descriptions). The audio queue decodes the frames
// it is given with libmpg123 into an OpenAL streaming source of its own
// (outside the engine's source pool) and calls its output callback from a
// helper thread, once each buffer has played; disposing waits for a callback
// in progress. Create and drive a queue on a thread that has the sound
// context bound; the helper binds the same context for itself.
//
// The audio session: the application's claim on the sound device. The
// platform calls the interruption listener given at its initialisation when
// something else takes the device away (an interruption begins) and when it
// gives it back (the interruption ends); on this host the stand-in's
// interruptions come from the host's events (AudioSessionStandin).
#pragma once

#include <cstdint>

typedef int32_t OSStatus;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef uint8_t Boolean;
typedef double Float64;
typedef float AudioQueueParameterValue;
typedef uint32_t AudioFileTypeID;
typedef uint32_t AudioFilePropertyID;
typedef uint32_t AudioQueuePropertyID;
typedef uint32_t AudioQueueParameterID;

enum : OSStatus
{
    noErr = 0,
    kAudioFileUnspecifiedError = 0x7768743f,  // 'wht?'
    kAudioFileEndOfFileError = -39,
    kAudio_ParamError = -50,
};

enum : uint32_t
{
    kAudioFileMP3Type = 0x4d504733,                      // 'MPG3'
    kAudioFormatMPEGLayer3 = 0x2e6d7033,                 // '.mp3'
    kAudioFilePropertyDataFormat = 0x64666d74,           // 'dfmt'
    kAudioFilePropertyPacketSizeUpperBound = 0x706b7562, // 'pkub'
    kAudioFilePropertyMagicCookieData = 0x6d676963,      // 'mgic'
    kAudioQueueProperty_MagicCookie = 0x61716d63,        // 'aqmc'
    kAudioQueueParam_Volume = 1,
};

struct AudioStreamBasicDescription
{
    Float64 mSampleRate;
    UInt32 mFormatID;
    UInt32 mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40, "the format is read as 40 bytes");

struct AudioStreamPacketDescription
{
    SInt64 mStartOffset;
    UInt32 mVariableFramesInPacket;
    UInt32 mDataByteSize;
};
static_assert(sizeof(AudioStreamPacketDescription) == 16, "packet descriptions are 16 bytes");

struct AudioQueueBuffer
{
    UInt32 mAudioDataBytesCapacity;  // fixed at allocation
    void* mAudioData;                // fixed at allocation
    UInt32 mAudioDataByteSize;
    void* mUserData;
};
typedef AudioQueueBuffer* AudioQueueBufferRef;

struct OpaqueAudioFileID;
typedef OpaqueAudioFileID* AudioFileID;
struct OpaqueAudioQueue;
typedef OpaqueAudioQueue* AudioQueueRef;

typedef OSStatus (*AudioFile_ReadProc)(void* clientData, SInt64 position, UInt32 requestCount, void* buffer,
                                       UInt32* actualCount);
typedef OSStatus (*AudioFile_WriteProc)(void* clientData, SInt64 position, UInt32 requestCount, const void* buffer,
                                        UInt32* actualCount);
typedef SInt64 (*AudioFile_GetSizeProc)(void* clientData);
typedef OSStatus (*AudioFile_SetSizeProc)(void* clientData, SInt64 size);
typedef void (*AudioQueueOutputCallback)(void* userData, AudioQueueRef queue, AudioQueueBufferRef buffer);
typedef void (*AudioSessionInterruptionListener)(void* clientData, UInt32 interruptionState);

// The interruption listener's states.
enum : UInt32
{
    kAudioSessionEndInterruption = 0,
    kAudioSessionBeginInterruption = 1,
};

OSStatus AudioFileOpenWithCallbacks(void* clientData, AudioFile_ReadProc readFunction,
                                    AudioFile_WriteProc writeFunction, AudioFile_GetSizeProc getSizeFunction,
                                    AudioFile_SetSizeProc setSizeFunction, AudioFileTypeID typeHint,
                                    AudioFileID* outFile);
OSStatus AudioFileGetPropertyInfo(AudioFileID file, AudioFilePropertyID property, UInt32* outDataSize,
                                  UInt32* isWritable);
OSStatus AudioFileGetProperty(AudioFileID file, AudioFilePropertyID property, UInt32* ioDataSize, void* outData);
// Packets from startingPacket on: the file reads forward only; packet 0
// starts again from the beginning of the data.
OSStatus AudioFileReadPackets(AudioFileID file, Boolean useCache, UInt32* outNumBytes,
                              AudioStreamPacketDescription* outPacketDescriptions, SInt64 startingPacket,
                              UInt32* ioNumPackets, void* outBuffer);
OSStatus AudioFileClose(AudioFileID file);

OSStatus AudioQueueNewOutput(const AudioStreamBasicDescription* format, AudioQueueOutputCallback callback,
                             void* userData, void* runLoop, void* runLoopMode, UInt32 flags, AudioQueueRef* outQueue);
OSStatus AudioQueueAllocateBuffer(AudioQueueRef queue, UInt32 capacity, AudioQueueBufferRef* outBuffer);
OSStatus AudioQueueFreeBuffer(AudioQueueRef queue, AudioQueueBufferRef buffer);
OSStatus AudioQueueEnqueueBuffer(AudioQueueRef queue, AudioQueueBufferRef buffer, UInt32 numPacketDescs,
                                 const AudioStreamPacketDescription* packetDescs);
OSStatus AudioQueueSetParameter(AudioQueueRef queue, AudioQueueParameterID parameter, AudioQueueParameterValue value);
OSStatus AudioQueueSetProperty(AudioQueueRef queue, AudioQueuePropertyID property, const void* data, UInt32 size);
OSStatus AudioQueueStart(AudioQueueRef queue, const void* startTime);
OSStatus AudioQueueStop(AudioQueueRef queue, Boolean immediate);
OSStatus AudioQueueDispose(AudioQueueRef queue, Boolean immediate);

// The session: its interruption listener (and the listener's client data),
// then its activation.
OSStatus AudioSessionInitialize(void* runLoop, void* runLoopMode, AudioSessionInterruptionListener listener,
                                void* clientData);
OSStatus AudioSessionSetActive(Boolean active);
