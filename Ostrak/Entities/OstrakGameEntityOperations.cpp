// OstrakGameEntity: the operations the rest of the game asks of a game
// entity - tags, focus and highlight, death, cover, spawn-point placement,
// the scene's lifecycle hooks and the questions forwarded to the components.
#include <cstdlib>

#include "Core/GameConsole.h"
#include "Core/Vector.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/MovementRequest.h"

bool OstrakGameEntity::DefaultIsNightScavenge() { return gOstrakGameDelegate.IsScavenge(); }
bool (*OstrakGameEntity::IsNightScavenge)() = &OstrakGameEntity::DefaultIsNightScavenge;

// ---------------------------------------------------------------------------
// Tags and mesh children

NameString OstrakGameEntity::GetTag(int index) const
{
    return index >= 0 && index < Tags.Size() ? Tags[index] : NameString();
}

MeshEntity* OstrakGameEntity::GetCollidableChild() const
{
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Entity* child = GetChild(i);
        if (child && (child->GetFlags() & ENTITYFLAG_COMPOUNDCHILD) && types.IsA(child->GetTypeId(), ENTITY_MESH))
            return static_cast<MeshEntity*>(child);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Focus and highlight

void OstrakGameEntity::ChangeHighlight(bool on)
{
    HighlightCounter += on ? 1 : -1;
    BR_ASSERT(HighlightCounter >= 0 && "HighlightCounter >= 0");
    const bool state = HighlightCounter != 0;
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Entity* child = GetChild(i);
        if (!child || !types.IsA(child->GetTypeId(), ENTITY_MESH))
            continue;
        MeshEntity* mesh = static_cast<MeshEntity*>(child);
        mesh->SetEntityOutlineState(state);
        mesh->SetEntityOutlineIndex(state ? 1 : 0);
    }
}

void OstrakGameEntity::SetFocus(bool focused)
{
    ChangeHighlight(focused);
    Focused = focused;
    for (SafePointer<UIElement>& button : InstantActionButtons)
        if (UIElement* element = button.Get())
        {
            if (focused)
                element->Show();
            else
                element->Hide();
        }
    bool flag = focused;
    Host.SendEvent(OSTRAK_EVENT_FOCUS, &flag, true);
}

void OstrakGameEntity::AddInstantActionButton(UIElement* button)
{
    if (!button)
        return;
    InstantActionButtons.Add(SafePointer<UIElement>(button));
    if (Focused)
        button->Show();
    else
        button->Hide();
}

void OstrakGameEntity::RemoveInstantActionButton(UIElement* button)
{
    for (int i = InstantActionButtons.Size() - 1; i >= 0; --i)
        if (InstantActionButtons[i].Get() == button || !InstantActionButtons[i].Get())
            InstantActionButtons.Remove(i);
}

void OstrakGameEntity::Unfocus()
{
    OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
    if (focus && focus->GetSelected() == this)
        focus->Reset();
}

// ---------------------------------------------------------------------------
// Death

void OstrakGameEntity::Die(const NameString& cause, int32_t a, int32_t b, float c)
{
    if (Dead)
        return;
    MarkDeadAndStopAI();
    SafePointer<OstrakGameEntity> self(this);
    OstrakDieRequest request;
    request.Cause = cause;
    request.A = a;
    request.B = b;
    request.C = c;
    Host.SendEvent(OSTRAK_EVENT_DIE, &request, true);
    if (!self.Get())
        return;
    AddTag(NameString("Dead"));
    const OstrakGameEntityTemplate* t = GetGameTemplate();
    const bool destroy = (t && t->DestroyOnDeath) || (!IsNightScavenge() && (GetGroup() & OSTRAK_GROUP_DWELLER));
    if (destroy && gOstrakScene)
        gOstrakScene->ScheduleKill(this);
    Host.SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, true);
    if (self.Get() && gOstrakScene)
    {
        if (NameString* someoneIsDead =
                gOstrakScene->GetGlobalBlackboard().GetObject<NameString>(NameString("SomeoneIsDead")))
            *someoneIsDead = NameString("true");
        gOstrakScene->OnEntityDeath(this, cause);
    }
}

// ---------------------------------------------------------------------------
// Cover

bool OstrakGameEntity::GetCover(OstrakGameEntity*& cover)
{
    cover = nullptr;
    OstrakCoverInfo info;
    Host.SendEvent(OSTRAK_EVENT_ISINCOVER, &info, true);
    cover = info.InCover ? info.Cover : nullptr;
    return info.InCover;
}

namespace
{
bool IsDoubleSided(OstrakGameEntity* cover)
{
    return cover && TemplateRegister::GetInstance().IsA(cover->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY) &&
           static_cast<OstrakItemEntity*>(cover)->GetActionWithTag("CoverBoth") != nullptr;
}

bool LiesBetween(const OstrakGameEntity* entity, const OstrakGameEntity* cover, const Vector& point)
{
    const float coverX = cover->GetGlobalPosition().x;
    return (coverX - entity->GetGlobalPosition().x) * (coverX - point.x) < 0.0f;
}
}  // namespace

bool OstrakGameEntity::IsInDoubleSidedCover()
{
    OstrakGameEntity* cover = nullptr;
    return GetCover(cover) && IsDoubleSided(cover);
}

bool OstrakGameEntity::IsCoveredFrom(const Vector& point)
{
    OstrakGameEntity* cover = nullptr;
    if (!GetCover(cover) || !cover)
        return false;
    return IsDoubleSided(cover) || LiesBetween(this, cover, point);
}

OstrakGameEntity* OstrakGameEntity::GetCoverBetween(const Vector& point)
{
    OstrakGameEntity* cover = nullptr;
    if (!GetCover(cover) || !cover || IsDoubleSided(cover))
        return nullptr;
    return LiesBetween(this, cover, point) ? cover : nullptr;
}

// ---------------------------------------------------------------------------
// Placement and occluders

void OstrakGameEntity::EnableDynamicOccluder(bool enabled)
{
    DynamicOccluderEnabled = enabled;
    if (!gOstrakScene || OccluderFirst < 0 || OccluderEnd <= OccluderFirst)
        return;
    DynArray<OstrakOccluder>& occluders = gOstrakScene->GetDynamicOccluders();
    for (int i = OccluderFirst; i < OccluderEnd && i < occluders.Size(); ++i)
        occluders[i].Enabled = enabled;
}

bool OstrakGameEntity::PlaceAtSpawnPoint()
{
    DynArray<SafePointer<Entity>> result;
    OstrakSpawnPointQuery query;
    const OstrakCharacterSpawnEntry* spawn = nullptr;
    const NameString scene(gEntityManager.GetSceneFileName());
    if (OstrakLocationStateInfo* state = gOstrakGlobalState.FindLocationStateInfo(scene))
        spawn = state->FindCharacterSpawn(GetName());
    query.GroupName = spawn ? spawn->SpawnerGroupName : NameString();
    query.EntityName = spawn ? spawn->CharacterEntityName : GetName();
    query.Result = &result;
    if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetSpawnPointCount(); ++i)
            if (OstrakGameEntity* point = gOstrakScene->GetSpawnPoint(i))
                point->Host.SendEvent(OSTRAK_EVENT_GATHERSPAWNPOINTS, &query, true);
    for (int i = result.Size() - 1; i >= 0; --i)
        if (!result[i].Get())
            result.Remove(i);
    if (result.Size() == 0)
    {
        GameConsole::PrintWarning(0, "Entity has no associated spawn points");
        return false;
    }
    Entity* point = result[std::rand() % result.Size()].Get();
    const Vector rotation = point->GetGlobalRotation();
    SetGlobalPosition(point->GetGlobalPosition());
    SetGlobalRotation(rotation);
    return true;
}

bool OstrakGameEntity::IsSavable() const
{
    if (SavableFlag)
        return true;
    const OstrakGameEntityTemplate* t = GetGameTemplate();
    return t && t->SavableInShelter && gOstrakScene && gOstrakScene->GetHomeEntity();
}

// ---------------------------------------------------------------------------
// Lifecycle hooks

void OstrakGameEntity::OnEndDayOrNight(bool stopAI)
{
    bool flag = stopAI;
    SafePointer<OstrakGameEntity> self(this);
    Host.SendEvent(OSTRAK_EVENT_ONENDDAYORNIGHT, &flag, true);
    if (stopAI && self.Get())
        StopAI();
}

void OstrakGameEntity::BroadcastHP(float hp, float maxHP)
{
    float values[2] = {hp, maxHP};
    Host.SendEvent(OSTRAK_EVENT_HPBROADCAST, values, true);
}

float OstrakGameEntity::GetSoundEntryVolumeMultiplier(const NameString& soundEntryName)
{
    OstrakSoundVolumeQuery query;
    query.SoundEntryName = soundEntryName;
    Host.SendEvent(OSTRAK_EVENT_GETSOUNDENTRYVOLUMEMULTIPLIER, &query, true);
    return query.Multiplier;
}

// ---------------------------------------------------------------------------
// Questions and orders forwarded to the components

namespace
{
bool AnyIntAnswer(OstrakComponentHost& host, uint32_t eventId, void* data)
{
    DynArray<int32_t> answers;
    host.SendEventWithResults(eventId, data, &answers, true);
    for (int32_t answer : answers)
        if (answer)
            return true;
    return false;
}
}  // namespace

bool OstrakGameEntity::IsDuringMovement()
{
    DynArray<OstrakMovementStatus> answers;
    Host.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    for (const OstrakMovementStatus& status : answers)
        if (status.IsMoving)
            return true;
    return false;
}

void OstrakGameEntity::GoTo(const Vector& destination)
{
    MovementRequest request;
    request.Destination = Matrix::ONE;
    request.Destination.v[3] = Vector(destination.x, destination.y + gOstrakMainParams.MoveInputOffset, destination.z, 1.0f);
    Host.SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
}

bool OstrakGameEntity::IsRunning()
{
    DynArray<OstrakMovementStatus> answers;
    Host.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    for (const OstrakMovementStatus& status : answers)
        if (status.IsMoving && status.MoveMode == 1)
            return true;
    return false;
}

bool OstrakGameEntity::IsDuringConversation() { return AnyIntAnswer(Host, OSTRAK_EVENT_ISDURINGCONVERSATION, nullptr); }
bool OstrakGameEntity::IsRepositioning() { return AnyIntAnswer(Host, OSTRAK_EVENT_ISDURINGREPOSITION, nullptr); }
void OstrakGameEntity::GetOutOfLevel() { Host.SendEvent(OSTRAK_EVENT_GETOUTOFLEVEL, nullptr, true); }

void OstrakGameEntity::StopMovementWithGrace()
{
    OstrakStopRecord record;
    record.Instant = 0;
    Host.SendEvent(OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE, &record, true);
}

bool OstrakGameEntity::ShouldCloseDoor()
{
    DynArray<int32_t> answers;
    Host.SendEventWithResults(OSTRAK_EVENT_GET_DOOR_MODE, nullptr, &answers, true);
    int32_t mode = 0;
    for (int32_t answer : answers)
        mode |= answer;
    return (mode & 0x38) != 0;
}

bool OstrakGameEntity::IsDrinker()
{
    OstrakStimulantsInfo info;
    Host.SendEvent(OSTRAK_EVENT_GET_STIMULANTS_INFO, &info, true);
    return info.SmokeNeed >= 0;
}

bool OstrakGameEntity::IsEntityOnPath(Entity* entity) { return AnyIntAnswer(Host, OSTRAK_EVENT_ISENTITYONPATH, entity); }

Vector OstrakGameEntity::GetMovementDestination()
{
    Vector destination(0.0f, 0.0f, 0.0f, 1.0f);
    Host.SendEvent(OSTRAK_EVENT_GETMOVEMENTDESTINATION, &destination, true);
    return destination;
}

void OstrakGameEntity::TurnTowardPoint(const Vector& point, int32_t mode)
{
    OstrakTurnRequest request;
    request.Point = point;
    request.Mode = mode;
    Host.SendEvent(OSTRAK_EVENT_TURNTOWARDSPOINT, &request, true);
}

void OstrakGameEntity::StopCurrentAction() { Host.SendEvent(OSTRAK_EVENT_STOPCURRENTACTION, nullptr, true); }
void OstrakGameEntity::NotifyInteraction() { Host.SendEvent(OSTRAK_EVENT_NOTIFYINTERACTION, nullptr, true); }
void OstrakGameEntity::JoinShelter() { Host.SendEvent(OSTRAK_EVENT_JOINSHELTER, nullptr, true); }

void OstrakGameEntity::Push()
{
    bool push = true;
    Host.SendEvent(OSTRAK_EVENT_PUSHAFTERCLOSECOMBAT, &push, true);
}

void OstrakGameEntity::SetCloseCombat(bool on)
{
    if (!on)
    {
        Host.SendEvent(OSTRAK_EVENT_LEAVECLOSECOMBATSTATE, nullptr, true);
        return;
    }
    struct
    {
        Vector Position;
        float Factor;
    } request{GetGlobalPosition(), 1.0f};
    Host.SendEvent(OSTRAK_EVENT_ENTERCLOSECOMBATSTATE, &request, true);
}

int32_t OstrakGameEntity::GetComponentId(const NameString& componentName)
{
    int32_t id = -1;
    OstrakComponentIdQuery query;
    query.ComponentName = componentName;
    query.Id = &id;
    Host.SendEvent(OSTRAK_EVENT_GETCOMPONENTID, &query, true);
    return id;
}

Vector OstrakGameEntity::GetSoundPosition()
{
    Vector position = GetGlobalPosition();
    Host.SendEvent(OSTRAK_EVENT_GETSOUNDPOSITION, &position, true);
    return position;
}

bool OstrakGameEntity::IsPlayingSimpleAnimation()
{
    return AnyIntAnswer(Host, OSTRAK_EVENT_CHECKIFSIMPLEANIMATIONSTILLPLAYING, nullptr);
}

bool OstrakGameEntity::IsWaitingForExitAnimation()
{
    int32_t state = 0;
    Host.SendEvent(OSTRAK_EVENT_GETMOVEMENTSTATE, &state, true);
    return state == 32;
}

void OstrakGameEntity::FinishSuffer() { Host.SendEvent(OSTRAK_EVENT_FORCEENDOFSUFFER, nullptr, true); }

bool OstrakGameEntity::IsRunningItemAction()
{
    OstrakRunningItemActionInfo info;
    Host.SendEvent(OSTRAK_EVENT_ISRUNNINGITEMACTION, &info, true);
    return info.Running || info.HasPending;
}

void* OstrakGameEntity::GetPendingAction()
{
    void* action = nullptr;
    Host.SendEvent(OSTRAK_EVENT_GETPENDINGITEMACTION, &action, true);
    return action;
}

float OstrakGameEntity::GetActionDuration(void* action)
{
    DynArray<float> answers;
    Host.SendEventWithFloatResults(OSTRAK_EVENT_UPDATEACTIONDURATION, action, &answers, true);
    return answers.Size() > 0 ? answers[0] : 0.0f;
}

void OstrakGameEntity::UpdateAction(void* action) { Host.SendEvent(OSTRAK_EVENT_UPDATEITEMACTION, action, true); }
void OstrakGameEntity::OnActionComplete(void* action) { Host.SendEvent(OSTRAK_EVENT_ITEMACTION_COMPLETE, action, true); }
void OstrakGameEntity::OnActionInterupted(void* action)
{
    Host.SendEvent(OSTRAK_EVENT_ITEMACTION_INTERUPTED, action, true);
}
