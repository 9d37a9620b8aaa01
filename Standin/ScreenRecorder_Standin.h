// Stand-in for the platform's shared screen recorder: records the frames the
// view presents, and the mixed sound handed to it, into an Ogg Theora file
// (with a Vorbis sound stream) that the engine's video engine plays back.
//
// The encoding runs in the record encoder program (BrenilRecordEncoder,
// beside the running program unless set): the recorder streams each
// presented frame and each block of sound to it and, at the stop, waits for
// it to finish the file. The recorder is available when that program is
// there. Without a sound source attached, the file's sound stream is silence
// of the video's length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ScreenRecorderStandin
{
public:
    // Main thread. The record encoder program to run; empty for the one
    // beside the running program.
    static void SetEncoderPath(const std::string& path);
    static std::string GetEncoderPath();
    // Whether the record encoder program is there (and executable).
    static bool IsAvailable();

    // Main thread: starts recording into the file (complete only once the
    // stop has finished it), at the given frames a second. False, with the
    // reason, when a recording runs already, the recorder is unavailable or
    // the encoder cannot start.
    static bool StartRecording(const std::string& path, uint32_t framesPerSecond, std::string& error);
    // Main thread: ends the recording; `done` runs on a thread of the
    // recorder's once the encoder has finished (or failed, when nothing of
    // the file is left), with the file's path, the frames it holds, or the
    // reason of the failure. False (and `done` never runs) when no recording
    // runs.
    typedef std::function<void(bool ok, const std::string& path, uint32_t frames, const std::string& error)>
        StopHandler;
    static bool StopRecording(StopHandler done);
    static bool IsRecording();
    // Waits (bounded) until no stop is finishing a file; false on timeout.
    static bool WaitUntilIdle(uint32_t milliseconds);

    // Render thread, at every present: whether frames are wanted, and one
    // presented frame (RGBA, 8 bits a channel; rows bottom first as GL reads
    // them, or top first).
    static bool IsCapturingFrames();
    static void SubmitFrame(const uint8_t* rgba, uint32_t width, uint32_t height, bool bottomUp);

    // The sound output's seam. A sound output that hands its mixed sound
    // over attaches itself with the format of its samples (takes effect at
    // the next start; a rate of 0 detaches it), then hands over blocks of
    // interleaved signed 16-bit samples from any one thread as it mixes
    // them. Without a source the recording's sound is silence.
    static void SetMixedSoundSource(uint32_t rate, uint32_t channels);
    static void SubmitMixedSound(const int16_t* samples, uint32_t frames);
};
