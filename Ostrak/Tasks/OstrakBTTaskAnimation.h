// A character's body: playing an animation and shooting the weapon it holds.
// Logic and property tables in OstrakBTTaskAnimation.cpp; the animation
// itself is the movement component's, the shot sequence the combat
// component's. Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/Timer.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class Entity;
class OstrakGameEntity;
struct OstrakItemElementConfig;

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

    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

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

private:
    struct OwnData
    {
        uint8_t WaitingForTarget;
    };
    // Sends the request made of the properties: RUNNING while it plays (when
    // waited for), else SUCCESS, also when nobody started it (logged).
    BehaviourStatus StartAnimation(BehaviourTreeContext* context);
};

// Shoots the held weapon and runs until its shooting sequence has ended.
class BTTaskOstrakEntityShoot : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityShoot)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    float HitProbabilityMultiplier = 1.0f;

private:
    struct OwnData
    {
        // The combat component's shot sequence state (OSTRAK_EVENT_SINGLESHOT
        // answers in it): 0 fired, 2 or 3 being prepared, 4 to be asked.
        int32_t ShotState;
        Entity* Target;
        uint8_t CooldownChecked;
        int32_t ShotsFired;
        // Seconds until the next bullet of a burst.
        float Delay;
        // The gameplay clock at the last start or update: the tree ticks at
        // its template's interval, so the delay counts the time between.
        Time LastTime;
        // Asked once per use, for its first bullet.
        OstrakDistantCombatQuery Combat;
    };
    // One bullet that occurred: records, hit test, damage, ammunition.
    void ResolveBullet(OstrakGameEntity* shooter, OstrakGameEntity* target, const OstrakItemElementConfig& weapon,
                       OwnData& own);
};
