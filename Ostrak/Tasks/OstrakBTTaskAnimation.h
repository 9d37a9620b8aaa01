// A character's body: playing an animation and shooting the weapon it holds.
// Property tables in OstrakBTTaskAnimation.cpp. Their run-time logic is the
// animation's and the combat's own; until it lands they keep the task
// layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Plays AnimationName (its "-enter", "-idle" and "-exit" parts where they
// exist) and runs while it plays. Class version 2: Force came with it.
class BTTaskOstrakEntityPlayAnimation : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityPlayAnimation)

public:
    enum : uint32_t
    {
        PIVOT_DISABLED = 0,
        PIVOT_SIGHT_DIR = 1,
        PIVOT_REVERSE_SIGHT_DIR = 2,
    };
    static const char* const PivotDriveDirNames[];

    NameString AnimationName;
    bool Looped = false;
    float LoopTime = 1.0f;
    uint32_t PivotDriveDir = PIVOT_DISABLED;
    bool WaitForCompletion = true;
    bool BreakAnimationOnNodeInterrupt = true;
    float BlendTime = 0.0f;
    bool WaitForTarget = false;
    bool Force = false;
    bool SpecialItemActionAnimation = false;
};

// Shoots the held weapon and runs until its shooting sequence has ended.
class BTTaskOstrakEntityShoot : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityShoot)

public:
    float HitProbabilityMultiplier = 1.0f;
};
