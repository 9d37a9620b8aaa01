// The steps of scripted scenes: a story message, a scene change, a
// teleport, the camera's position, zoom and blocking, the field of vision,
// the movement speeds and a fade. Property tables in
// OstrakBTTaskSceneSteps.cpp. Their run-time logic is the scenes' own; until
// it lands they keep the task layer's hooks. Game thread only.
#pragma once

#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class BTTaskOstrakOpenMessageBox : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakOpenMessageBox)

public:
    NameString Message;
};

class BTTaskOstrakChangeScene : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakChangeScene)

public:
    NameString LevelName;
};

class BTTaskOstrakTeleport : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakTeleport)

public:
    NameString SpawnPointName;
};

class BTTaskOstrakSetCameraPosition : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakSetCameraPosition)

public:
    NameString CameraPosName;
    float LerpTime = 0.0f;
};

class BTTaskOstrakSetCameraZoom : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakSetCameraZoom)

public:
    float Zoom = 1.0f;
    bool Instant = false;
};

class BTTaskOstrakEnableFieldOfVision : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEnableFieldOfVision)

public:
    bool Enable = false;
};

class BTTaskOstrakSetMovementSpeedMultipliers : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakSetMovementSpeedMultipliers)

public:
    float RunSpeed = 1.0f;
    float SlowWalkSpeed = 1.0f;
    float WalkSpeed = 1.0f;
};

// Tree data always sets Block; a new node starts unblocked.
class BTTaskOstrakBlockCamera : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakBlockCamera)

public:
    bool Block = false;
};

// Tree data always sets both; a new node fades back to light at once.
class BTTaskOstrakFadeInOut : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakFadeInOut)

public:
    // True: fade to dark; false: fade back to light.
    bool FadeToDark = false;
    float Time = 0.0f;
};
