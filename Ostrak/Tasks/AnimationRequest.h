// AnimationRequest: the data of OSTRAK_EVENT_PLAYSIMPLEANIMATION, a body
// animation a script or a task asks a character to play. The name stands for
// the three parts "%s-enter", "%s-idle" and "%s-exit". Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"

struct AnimationRequest
{
    NameString Name;
    uint8_t Loop = 0;
    // 0 none, 1 forward, 2 backward: the character needs free room that way.
    int32_t PivotMode = 0;
    // Answer: the request was taken (started, or queued behind the current one).
    uint8_t Accepted = 0;
    // Seconds the "-idle" part loops when Loop is set.
    float LoopDuration = 0.0f;
    float BlendTime = 0.0f;
    uint8_t RootMotion = 0;
    // The character stays where the animation leaves it.
    uint8_t KeepPosition = 0;
    // Plays even while the character is busy or blocked.
    uint8_t Force = 0;

    void Reset() { *this = AnimationRequest(); }
};
