// The steps of scripted scenes: a story message, a scene change, a
// teleport, the camera's position, zoom and blocking, the field of vision,
// the movement speeds and a fade. Each does its one call in its first
// update (the start answers RUNNING, so that is the same tick); the fade
// runs for its time. Logic and property tables in
// OstrakBTTaskSceneSteps.cpp. Game thread only.
#pragma once

#include "Core/NameString.h"
#include "Core/Timer.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class BTTaskOstrakOpenMessageBox : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakOpenMessageBox)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    NameString Message;
};

class BTTaskOstrakChangeScene : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakChangeScene)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    // Marks the switch as scripted, so that the night flow leads back to the
    // evening's choice rather than into the next day, then asks for the scene.
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    NameString LevelName;
};

class BTTaskOstrakTeleport : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakTeleport)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    NameString SpawnPointName;
};

class BTTaskOstrakSetCameraPosition : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakSetCameraPosition)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    NameString CameraPosName;
    float LerpTime = 0.0f;
};

class BTTaskOstrakSetCameraZoom : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakSetCameraZoom)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    float Zoom = 1.0f;
    bool Instant = false;
};

class BTTaskOstrakEnableFieldOfVision : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEnableFieldOfVision)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool Enable = false;
};

class BTTaskOstrakSetMovementSpeedMultipliers : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakSetMovementSpeedMultipliers)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    float RunSpeed = 1.0f;
    float SlowWalkSpeed = 1.0f;
    float WalkSpeed = 1.0f;
};

// Tree data always sets Block; a new node starts unblocked.
class BTTaskOstrakBlockCamera : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakBlockCamera)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool Block = false;
};

// Tree data always sets both; a new node fades back to light at once.
class BTTaskOstrakFadeInOut : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakFadeInOut)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    // True: fade to dark; false: fade back to light.
    bool FadeToDark = false;
    float Time = 0.0f;

private:
    // Each character running the node keeps its own time.
    struct OwnData
    {
        float Elapsed;
        ::Time LastTime;  // the gameplay clock at the last start or update
    };
};
