// What the game task tests share.
#pragma once

#include "Engine/Behaviour/BehaviourTreeTask.h"

namespace TaskTest
{
// A leaf that runs until told to finish.
class Hold : public BTTaskBase
{
public:
    BehaviourStatus OnStart(BehaviourTreeContext*, int) override { return BEHAVIOUR_RUNNING; }
    BehaviourStatus OnUpdate(BehaviourTreeContext*, int) override { return Result; }
    BehaviourStatus Result = BEHAVIOUR_RUNNING;
};
}  // namespace TaskTest
