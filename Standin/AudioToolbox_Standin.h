// What the audio stand-ins (AudioToolbox_Standin.cpp) offer beyond the
// platform's calls. The audio queue's, for a host or test that renders a
// loopback device itself:
// Each queue's helper thread looks for played buffers every few milliseconds
// of real time, so a device rendered faster than that, or in bursts on a busy
// machine, would see the queue refilled late or not at all.
#pragma once

class AudioQueueStandin
{
public:
    // After a render: every live queue's helper thread looks once more, calls
    // back for each buffer its source has played so far, and only then does
    // this return. Any thread but a queue's helper; not from an output
    // callback.
    static void CallBackPlayedBuffers();
};

// The audio session's: the host's events stand in for the platform's
// interruptions (another application or a call taking the sound device).
class AudioSessionStandin
{
public:
    // Calls the session's interruption listener with the beginning (true) or
    // the end of an interruption, on the calling thread, and returns once it
    // has; false (nothing called) when the session has none.
    static bool Interrupt(bool begin);
    // Whether the session is active (false until it is first activated).
    static bool IsActive();
    // Forgets the listener and the activation, as before initialisation.
    static void Reset();
};
