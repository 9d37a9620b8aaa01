// What the audio queue stand-in (AudioToolbox_Standin.cpp) offers beyond the
// platform's calls, for a host or test that renders a loopback device itself.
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
