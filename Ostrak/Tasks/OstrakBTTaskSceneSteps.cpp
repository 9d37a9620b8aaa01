// The scripted scene steps: their logic and property tables.
#include "Ostrak/Tasks/OstrakBTTaskSceneSteps.h"

#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/UI/OstrakHudScreen.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// Carries out scripted scene steps for a behaviour tree: each task is registered with a property
// table over its fields, and its OnUpdate passes those fields to a global system or to the tree's
// character. The one-shot steps do nothing in OnStart but hand on to OnUpdate, which acts and
// ends; the two that look up a named entity fail when it is absent. The fade differs: its OnStart
// begins the fade on the HUD and stamps the gameplay clock in per-character data, and its OnUpdate
// adds up time from that stamp until the fade's length has passed.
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
    // The registered name differs from the field it fills, FadeToDark; its Polish words mean
    // darkening for true and brightening for false. The field can be renamed without touching this
    // string.
    m->AddBoolProperty("Mode true - sciemnianie, false rozjasnianie", &C::FadeToDark, BINDABLE, nullptr,
                       "on: fade to dark; off: fade back to light");
    m->AddFloatProperty("Time", &C::Time, BINDABLE, nullptr, "seconds the fade takes");
}

// ---------------------------------------------------------------------------
// Behaviour. These tasks read their properties from the node itself: a
// binding would have no effect on them.

namespace
{
// The start only hands over to the update of the same tick.
BehaviourStatus Proceed() { return BEHAVIOUR_RUNNING; }
}  // namespace

BehaviourStatus BTTaskOstrakOpenMessageBox::OnStart(BehaviourTreeContext*, int) { return Proceed(); }
BehaviourStatus BTTaskOstrakOpenMessageBox::OnUpdate(BehaviourTreeContext*, int)
{
    gOstrakGameDelegate.ShowInfoBox(Message.GetTextSafe());
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakChangeScene::OnStart(BehaviourTreeContext*, int) { return Proceed(); }
BehaviourStatus BTTaskOstrakChangeScene::OnUpdate(BehaviourTreeContext*, int)
{
    // Set ahead of the request, so that whatever SwitchScene runs at once already finds the mark
    // in place.
    gOstrakGlobalState.ReturnToEvening = true;
    gGame.SwitchScene(LevelName.GetTextSafe(), 0, 255, nullptr);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakTeleport::OnStart(BehaviourTreeContext*, int) { return Proceed(); }
BehaviourStatus BTTaskOstrakTeleport::OnUpdate(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* character = GetCharacter(context);
    // An empty name skips the lookup and ends as a name that matches no entity does: the step
    // fails and the character stays where it is.
    Entity* spawnPoint = SpawnPointName.IsEmpty() ? nullptr : gEntityManager.FindEntityByName(SpawnPointName.GetTextSafe());
    if (!character || !spawnPoint)
        return BEHAVIOUR_FAILURE;
    // Both pointers were checked above, so position and rotation are either both applied or both
    // left alone.
    character->SetGlobalPosition(spawnPoint->GetGlobalPosition());
    // The cached rotation may be stale after the spawn point moved.
    spawnPoint->RefreshGlobalRotation();
    // Held in a local because the event takes a pointer to it; a receiver may read it during the
    // call but must not keep the pointer.
    Vector rotation = spawnPoint->GetGlobalRotation();
    character->GetHost().SendEvent(OSTRAK_EVENT_SET_ROTATION, &rotation, true);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakSetCameraPosition::OnStart(BehaviourTreeContext*, int) { return Proceed(); }
BehaviourStatus BTTaskOstrakSetCameraPosition::OnUpdate(BehaviourTreeContext* context, int)
{
    Entity* point = CameraPosName.IsEmpty() ? nullptr : gEntityManager.FindEntityByName(CameraPosName.GetTextSafe());
    // The move itself does not use the character, yet a tree without one fails here before the
    // camera is touched.
    if (!GetCharacter(context) || !point)
        return BEHAVIOUR_FAILURE;
    // Zero, negative and NaN times all become 0, as none of them is greater than 0: a LerpTime of
    // -2 is passed as 0, one of 1.5 as it stands.
    gOstrakShelterCameraController.FocusOnPoint(point->GetGlobalPosition(), LerpTime > 0.0f ? LerpTime : 0.0f);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakSetCameraZoom::OnStart(BehaviourTreeContext*, int) { return Proceed(); }
BehaviourStatus BTTaskOstrakSetCameraZoom::OnUpdate(BehaviourTreeContext*, int)
{
    // SetZoom takes the instant flag first and the zoom second, the reverse of the property
    // table's order.
    gOstrakShelterCameraController.SetZoom(Instant, Zoom);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEnableFieldOfVision::OnStart(BehaviourTreeContext*, int) { return Proceed(); }
BehaviourStatus BTTaskOstrakEnableFieldOfVision::OnUpdate(BehaviourTreeContext*, int)
{
    gOstrakFieldOfVision.SetEnabled(Enable, false);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakSetMovementSpeedMultipliers::OnStart(BehaviourTreeContext*, int) { return Proceed(); }
BehaviourStatus BTTaskOstrakSetMovementSpeedMultipliers::OnUpdate(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* character = GetCharacter(context);
    // The type is tested before the cast because the setter belongs to OstrakItemEntity. A missing
    // character or one of another type is left unchanged and the step still succeeds, so the scene
    // goes on.
    if (character && TemplateRegister::GetInstance().IsA(character->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        static_cast<OstrakItemEntity*>(character)->SetMovementSpeedMultipliers(RunSpeed, WalkSpeed, SlowWalkSpeed,
                                                                                1.0f);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakBlockCamera::OnStart(BehaviourTreeContext*, int) { return Proceed(); }
BehaviourStatus BTTaskOstrakBlockCamera::OnUpdate(BehaviourTreeContext*, int)
{
    gOstrakShelterCameraController.Lock(Block);
    return BEHAVIOUR_SUCCESS;
}

// Starts the HUD's fade and the node's own timer side by side. The HUD is never asked whether it
// has finished; the timer alone decides when the step ends.
BehaviourStatus BTTaskOstrakFadeInOut::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    own->Elapsed = 0.0f;
    // The first update measures from this stamp, so time that passed before the start is not
    // counted.
    own->LastTime = gGame.GameplayTimer.GetGameTime();
    // Without a HUD nothing is drawn, but the timer still runs, so the step lasts as long as it
    // would with one.
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
    {
        if (FadeToDark)
            hud->FadeOut(Time);
        else
            hud->FadeIn(Time);
    }
    return BEHAVIOUR_RUNNING;
}

// Adds the time since the last call and compares the sum with the fade's length. The type is
// written ::Time in the body because the float member Time hides it inside this class.
BehaviourStatus BTTaskOstrakFadeInOut::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    // The tree ticks at its template's interval: count the gameplay time
    // between ticks rather than one logic step per tick.
    const ::Time now = gGame.GameplayTimer.GetGameTime();
    // With Time at 1.0 and updates at 0.0, 0.4, 0.8 and 1.2 seconds after the start, the sum
    // passes 1.0 at the fourth, so the step may overrun by up to one tick interval.
    own->Elapsed += float((now - own->LastTime).ToSeconds());
    // Moved on with each update; otherwise the same stretch of time would be added again at the
    // next one.
    own->LastTime = now;
    // A Time of 0 or less succeeds at the first update, since an Elapsed of 0 is not below it.
    return own->Elapsed < Time ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}
