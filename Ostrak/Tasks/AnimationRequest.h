// SimpleAnimationRequest: the data of OSTRAK_EVENT_PLAYSIMPLEANIMATION, a
// body animation a script or a task asks a character to play. The name
// stands for the three parts "%s-enter", "%s-idle" and "%s-exit". Game
// thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"

struct SimpleAnimationRequest
{
    SimpleAnimationRequest() { Reset(); }

    // Every field to its initial value.
    void Reset()
    {
        Name = NameString();
        Loop = 0;
        PivotMode = 0;
        Accepted = 0;
        LoopDuration = -1.0f;
        BlendTime = 0.0f;
        RootMotion = 0;
        KeepPosition = 0;
        Force = 0;
    }

    NameString Name;
    uint8_t Loop;
    // 0 none, 1 forward (sight direction), 2 backward: the character needs
    // free room that way.
    uint32_t PivotMode;
    // Answer: the request was taken (started, or queued behind the current one).
    uint8_t Accepted;
    // Seconds the "-idle" part loops when Loop is set; 0 or less: no limit.
    float LoopDuration;
    float BlendTime;
    uint8_t RootMotion;
    // The character stays where the animation leaves it.
    uint8_t KeepPosition;
    // Plays even while the character is busy or blocked.
    uint8_t Force;
};

// The name the movement component and the scripts know it by.
typedef SimpleAnimationRequest AnimationRequest;
