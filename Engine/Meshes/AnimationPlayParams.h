// AnimationPlayParams: how a mesh entity plays one animation (blend times,
// start time, speed factors, markers, flags and target entities).
#pragma once

#include <cstdint>

#include "Core/DynArray.h"

class Entity;

enum : uint32_t
{
    ANIMFLAG_LOOP = 1,
    ANIMFLAG_SYSTEMTIME = 32,
    ANIMFLAG_SOUNDS = 16384,
};

struct AnimationPlayParams
{
    uint32_t Flags = ANIMFLAG_SOUNDS;
    float BlendInTime = 0.3f;
    float BlendOutTime = 0.3f;
    float StartTime = -1.0f;
    float SpeedFactor = 1.0f;
    float WeightFactor = 1.0f;
    int32_t StartMarker = -1;
    int32_t EndMarker = -1;
    DynArray<Entity*> Targets;
};
