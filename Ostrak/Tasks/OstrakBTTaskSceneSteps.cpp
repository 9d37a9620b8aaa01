// Property tables of the scripted scene steps.
#include "Ostrak/Tasks/OstrakBTTaskSceneSteps.h"

#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakOpenMessageBox, BehaviourNode, "Shows a story message.", 0)

void BTTaskOstrakOpenMessageBox::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Message", &BTTaskOstrakOpenMessageBox::Message, BINDABLE, nullptr, "the message");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakChangeScene, BehaviourNode, "Loads a map.", 0)

void BTTaskOstrakChangeScene::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("LevelName", &BTTaskOstrakChangeScene::LevelName, BINDABLE, nullptr,
                             "the scene to load");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakTeleport, BehaviourNode, "Teleports the entity to a spawn point.", 0)

void BTTaskOstrakTeleport::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("SpawnPointName", &BTTaskOstrakTeleport::SpawnPointName, BINDABLE, nullptr,
                             "the spawn point");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakSetCameraPosition, BehaviourNode, "Moves the camera to a named position.", 0)

void BTTaskOstrakSetCameraPosition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakSetCameraPosition C;
    m->AddNameStringProperty("CameraPosName", &C::CameraPosName, BINDABLE, nullptr, "the camera position");
    m->AddFloatProperty("LerpTime", &C::LerpTime, BINDABLE, nullptr, "seconds the move takes");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakSetCameraZoom, BehaviourNode, "Sets the camera's zoom.", 0)

void BTTaskOstrakSetCameraZoom::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakSetCameraZoom C;
    m->AddFloatProperty("Zoom", &C::Zoom, BINDABLE, nullptr, "the zoom");
    m->AddBoolProperty("Instant", &C::Instant, BINDABLE, nullptr, "apply it at once");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEnableFieldOfVision, BehaviourNode, "Switches the field of vision on or off.",
                      0)

void BTTaskOstrakEnableFieldOfVision::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Enable", &BTTaskOstrakEnableFieldOfVision::Enable, BINDABLE, nullptr, "on or off");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakSetMovementSpeedMultipliers, BehaviourNode,
                      "Sets the multipliers of the character's movement speeds.", 0)

void BTTaskOstrakSetMovementSpeedMultipliers::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakSetMovementSpeedMultipliers C;
    m->AddFloatProperty("RunSpeed", &C::RunSpeed, BINDABLE, nullptr, "multiplier of the running speed");
    m->AddFloatProperty("SlowWalkSpeed", &C::SlowWalkSpeed, BINDABLE, nullptr,
                        "multiplier of the slow-walking speed");
    m->AddFloatProperty("WalkSpeed", &C::WalkSpeed, BINDABLE, nullptr, "multiplier of the walking speed");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakBlockCamera, BehaviourNode, "Blocks or releases the camera.", 0)

void BTTaskOstrakBlockCamera::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Block", &BTTaskOstrakBlockCamera::Block, BINDABLE, nullptr, "block (on) or release (off)");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakFadeInOut, BehaviourNode, "Fades the screen to dark or back to light.", 0)

void BTTaskOstrakFadeInOut::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakFadeInOut C;
    m->AddBoolProperty("Mode true - sciemnianie, false rozjasnianie", &C::FadeToDark, BINDABLE, nullptr,
                       "on: fade to dark; off: fade back to light");
    m->AddFloatProperty("Time", &C::Time, BINDABLE, nullptr, "seconds the fade takes");
}
