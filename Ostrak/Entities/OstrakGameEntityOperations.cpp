// OstrakGameEntity: the operations the rest of the game asks of a game
// entity - tags, focus and highlight, death, cover, spawn-point placement,
// the scene's lifecycle hooks and the questions forwarded to the components.
#include <cstdio>
#include <cstdlib>

#include "Core/GameConsole.h"
#include "Core/Vector.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Components/OstrakNonAttackableComponent.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/ConversationRequest.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Ostrak/Visits/OstrakDiary.h"

bool OstrakGameEntity::DefaultIsNightScavenge() { return gOstrakGameDelegate.IsScavenge(); }
// Die calls through this pointer without a null check, so a replacement must be a real function,
// and a test that swaps it has to put the default back for the code that runs afterwards.
bool (*OstrakGameEntity::IsNightScavenge)() = &OstrakGameEntity::DefaultIsNightScavenge;

// ---------------------------------------------------------------------------
// Tags and mesh children

NameString OstrakGameEntity::GetTag(int index) const
{
    return index >= 0 && index < Tags.Size() ? Tags[index] : NameString();
}

// Takes the first match in child order and ignores later meshes, so the order of the children
// decides which mesh carries the animation tags and the eye.
MeshEntity* OstrakGameEntity::GetCollidableChild() const
{
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Entity* child = GetChild(i);
        // The type test is what makes the static_cast valid. Children without the compound flag,
        // such as entities merely attached to this one, are passed over even when they are meshes.
        if (child && (child->GetFlags() & ENTITYFLAG_COMPOUNDCHILD) && types.IsA(child->GetTypeId(), ENTITY_MESH))
            return static_cast<MeshEntity*>(child);
    }
    return nullptr;
}

void OstrakGameEntity::AddAnimationTag(const NameString& tag)
{
    if (MeshEntity* mesh = GetCollidableChild())
        mesh->AddAnimationTag(tag);
    // Sent after the mesh has changed, so a component that asks HasAnimationTag while handling it
    // gets the new state. It goes out even without a mesh or when the tag was already there, so it
    // is no proof of a change.
    Host.SendEvent(OSTRAK_EVENT_ANIMATIONTAGSCHANGED, nullptr, true);
}

void OstrakGameEntity::RemoveAnimationTag(const NameString& tag)
{
    if (MeshEntity* mesh = GetCollidableChild())
        mesh->RemoveAnimationTag(tag);
    Host.SendEvent(OSTRAK_EVENT_ANIMATIONTAGSCHANGED, nullptr, true);
}

bool OstrakGameEntity::HasAnimationTag(const NameString& tag) const
{
    const MeshEntity* mesh = GetCollidableChild();
    return mesh && mesh->HasAnimationTag(tag);
}

bool OstrakGameEntity::GetEyePosition(Vector& position)
{
    MeshEntity* mesh = GetCollidableChild();
    if (!mesh)
        return false;
    // The bone is looked up by name on each call. A negative index means this mesh has no such
    // bone, and the centre of its box stands in, so the result is still true.
    const int32_t eye = mesh->GetHierarchySubobjectIndex("Oko");
    if (eye >= 0)
        position = mesh->GetGlobalHierarchyPositionVector(eye);
    else
        mesh->GetWorldBoundingBox().GetCenter(position);
    return true;
}

// Despite its name it yields a direction only; the position comes from GetEyePosition. Both pick
// the same mesh and the same bone, so the two results belong together.
bool OstrakGameEntity::GetEyeTransform(Vector& direction)
{
    MeshEntity* mesh = GetCollidableChild();
    if (!mesh)
        return false;
    const int32_t eye = mesh->GetHierarchySubobjectIndex("Oko");
    if (eye < 0)
    {
        direction = mesh->GetGlobalLocationMatrix().v[2];
        return true;
    }
    // The bone's axis points away from the view, hence the minus. An axis of (0, -2, 0) becomes
    // (0, 2, 0) and, once normalised, (0, 1, 0).
    direction = -mesh->GetGlobalHierarchyPosition(eye).v[1];
    // Cleared before normalising, so that the result is a pure direction and no fourth component
    // can take part in later vector sums.
    direction.w = 0.0f;
    direction.Normalize();
    return true;
}

// ---------------------------------------------------------------------------
// Focus and highlight

void OstrakGameEntity::ChangeHighlight(bool on)
{
    // A counter rather than a flag lets several callers highlight at once: two calls with true
    // give 2, one with false gives 1 and the highlight stays, the second false gives 0 and ends
    // it. Each false must therefore answer an earlier true, or the assertion below fires.
    HighlightCounter += on ? 1 : -1;
    BR_ASSERT(HighlightCounter >= 0 && "HighlightCounter >= 0");
    const int32_t index = HighlightCounter != 0 ? 1 : 0;
    // The first argument stays true at a count of 0 as well; only the index tells the highlighted
    // state (1) from the normal one (0).
    SetMeshChildrenOutlines(true, &index);
}

// Each call moves the highlight counter, even when the focus does not change. Two calls with true
// need two with false before the highlight goes, and a false without a matching true trips the
// assertion in ChangeHighlight.
void OstrakGameEntity::SetFocus(bool focused)
{
    ChangeHighlight(focused);
    Focused = focused;
    // The list holds weak pointers, so a button destroyed elsewhere reads as null here and is
    // skipped; RemoveInstantActionButton clears such entries out.
    for (SafePointer<UIElement>& button : InstantActionButtons)
        if (UIElement* element = button.Get())
        {
            if (focused)
                element->Show();
            else
                element->Hide();
        }
    bool flag = focused;
    // Sent last, so components handling it find the highlight, the Focused flag and the buttons
    // already in the new state.
    Host.SendEvent(OSTRAK_EVENT_FOCUS, &flag, true);
}

void OstrakGameEntity::AddInstantActionButton(UIElement* button)
{
    if (!button)
        return;
    InstantActionButtons.Add(SafePointer<UIElement>(button));
    // A new button takes the current focus state at once, since SetFocus touches the buttons only
    // when it is called. Adding the same button twice stores two entries, and one call of
    // RemoveInstantActionButton removes both.
    if (Focused)
        button->Show();
    else
        button->Hide();
}

void OstrakGameEntity::RemoveInstantActionButton(UIElement* button)
{
    // Walks backwards because Remove shifts the later entries down; going forwards would skip the
    // entry after each removed one. Entries whose button is gone are dropped on the way, whichever
    // button was asked for.
    for (int i = InstantActionButtons.Size() - 1; i >= 0; --i)
        if (InstantActionButtons[i].Get() == button || !InstantActionButtons[i].Get())
            InstantActionButtons.Remove(i);
}

void OstrakGameEntity::Unfocus()
{
    OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
    // Without this test, an entity that was never selected could clear the selection of another
    // one.
    if (focus && focus->GetSelected() == this)
        focus->Reset();
}

void OstrakGameEntity::SetIconFocusing(bool focusing)
{
    // The controller hears only of a real change, and only from the selected entity. For the
    // others the value is just stored below, and no controller is told by this call.
    if (focusing != IconFocusing)
    {
        OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
        if (focus && focus->GetSelected() == this)
            if (OstrakInputController* controller = gOstrakGameDelegate.GetActiveInputController())
                controller->SetHighlightEnabled(focusing);
    }
    IconFocusing = focusing;
}

// ---------------------------------------------------------------------------
// Death

void OstrakGameEntity::Die(const NameString& cause, int32_t a, int32_t b, float c)
{
    // Makes death happen once. MarkDeadAndStopAI sets the flag before any event goes out, so a
    // component that calls Die again while handling the event returns here.
    if (Dead)
        return;
    MarkDeadAndStopAI();
    // Handlers of the events below may destroy this entity. The weak pointer shows whether it
    // still exists before members are touched again.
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
    // The template can demand destruction for any entity. Without that, a dweller is destroyed
    // except during a night scavenge, where the body stays, and an enemy stays in both cases. An
    // entity without a template is judged by the second half alone.
    const bool destroy = (t && t->DestroyOnDeath) || (!IsNightScavenge() && (GetGroup() & OSTRAK_GROUP_DWELLER));
    if (destroy && gOstrakScene)
        gOstrakScene->ScheduleKill(this);
    // The entity is still used after ScheduleKill, here and in the scene call below, so the kill
    // has to stay deferred and must not destroy it on the spot.
    Host.SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, true);
    if (self.Get() && gOstrakScene)
    {
        // The value is changed only when the scene's blackboard already has an entry of that name;
        // none is created. It is written before OnEntityDeath, so the scene's own handling can
        // already read it.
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
    // One record passes through all the components, so what counts is the state it has at the end.
    // The result can be true with a null cover when a component reports cover without naming the
    // item; callers have to check both.
    cover = info.InCover ? info.Cover : nullptr;
    return info.InCover;
}

namespace
{
// Accepts null and returns false for it. The type test must come before the cast, since the cover
// is handed over as a plain game entity and may not be an item.
bool IsDoubleSided(OstrakGameEntity* cover)
{
    return cover && TemplateRegister::GetInstance().IsA(cover->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY) &&
           static_cast<OstrakItemEntity*>(cover)->GetActionWithTag("CoverBoth") != nullptr;
}

bool LiesBetween(const OstrakGameEntity* entity, const OstrakGameEntity* cover, const Vector& point)
{
    const float coverX = cover->GetGlobalPosition().x;
    // The product is negative only when the cover has the entity on one side and the point on the
    // other. Entity at 2, cover at 5, point at 9: 3 * -4 = -12, so it lies between. With the point
    // at 4: 3 * 1 = 3, not between. A cover at exactly the x of either one gives 0 and does not
    // count.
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
    // The side matters only for one-sided cover; for a double-sided one the position of the point
    // is never looked at.
    return IsDoubleSided(cover) || LiesBetween(this, cover, point);
}

OstrakGameEntity* OstrakGameEntity::GetCoverBetween(const Vector& point)
{
    OstrakGameEntity* cover = nullptr;
    // Null has several meanings here: no cover, cover without a known item, double-sided cover, or
    // cover on the wrong side. IsCoveredFrom is the one to ask whether the entity is protected.
    if (!GetCover(cover) || !cover || IsDoubleSided(cover))
        return nullptr;
    return LiesBetween(this, cover, point) ? cover : nullptr;
}

// ---------------------------------------------------------------------------
// Placement and occluders

void OstrakGameEntity::EnableDynamicOccluder(bool enabled)
{
    // Stored before the early return, so the wish is kept even when there is no scene or no
    // occluder range yet.
    DynamicOccluderEnabled = enabled;
    if (!gOstrakScene || OccluderFirst < 0 || OccluderEnd <= OccluderFirst)
        return;
    DynArray<OstrakOccluder>& occluders = gOstrakScene->GetDynamicOccluders();
    // The entity's occluders are the half-open range from OccluderFirst up to but not including
    // OccluderEnd: 3 and 5 mean entries 3 and 4. The initial -1 means none. The size check guards
    // against a range that reaches past the scene's list.
    for (int i = OccluderFirst; i < OccluderEnd && i < occluders.Size(); ++i)
        occluders[i].Enabled = enabled;
}

void OstrakGameEntity::EnablePeep(OstrakGameEntity* observer, float amount)
{
    if (!gOstrakScene || OccluderFirst < 0 || OccluderEnd <= OccluderFirst)
        return;
    // Only the sign of the amount matters, and 0 opens.
    const bool open = amount >= 0.0f;
    const bool changed = gOstrakScene->SetDynamicOccludersPeep(OccluderFirst, OccluderEnd, open);
    // Rooms are uncovered only when a dweller's peep really changes something. Closing, or opening
    // what is already open, stops here and saves the room search.
    if (!open || !changed || !observer || !(observer->GetGroup() & OSTRAK_GROUP_DWELLER))
        return;
    Vector centre;
    GetWorldBoundingBox().GetCenter(centre);
    DynArray<OstrakSceneRoom>& rooms = gOstrakScene->GetRooms();
    bool uncovered = false;
    // Probes one unit to each side of the entity's centre along x: a door centred at x = 10 tests
    // 9 and 11. A side outside every room gives a negative index and is skipped.
    for (float side : {-1.0f, 1.0f})
    {
        Vector point = centre;
        point.x += side;
        const int room = gOstrakScene->FindRoomIndexAt(point);
        if (room >= 0 && !rooms[room].Discovered)
        {
            rooms[room].Discovered = true;
            uncovered = true;
        }
    }
    // The quads are submitted once after both sides are done, and not at all when both rooms were
    // known already.
    if (uncovered)
        gOstrakFieldOfVision.SubmitRoomQuads();
}

bool OstrakGameEntity::PlaceAtSpawnPoint()
{
    DynArray<SafePointer<Entity>> result;
    OstrakSpawnPointQuery query;
    const OstrakCharacterSpawnEntry* spawn = nullptr;
    const NameString scene(gEntityManager.GetSceneFileName());
    // An entry in the stored state of this scene's location can give the entity another spawner
    // group and another character name; without one, the group is empty and the entity's own name
    // is used.
    if (OstrakLocationStateInfo* state = gOstrakGlobalState.FindLocationStateInfo(scene))
        spawn = state->FindCharacterSpawn(GetName());
    query.GroupName = spawn ? spawn->SpawnerGroupName : NameString();
    query.EntityName = spawn ? spawn->CharacterEntityName : GetName();
    query.Result = &result;
    if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetSpawnPointCount(); ++i)
            if (OstrakGameEntity* point = gOstrakScene->GetSpawnPoint(i))
                point->Host.SendEvent(OSTRAK_EVENT_GATHERSPAWNPOINTS, &query, true);
    // Weak pointers that have gone null are removed before the pick, so the size used for the
    // modulo below counts real points only.
    for (int i = result.Size() - 1; i >= 0; --i)
        if (!result[i].Get())
            result.Remove(i);
    if (result.Size() == 0)
    {
        GameConsole::PrintWarning(0, "Entity has no associated spawn points");
        return false;
    }
    // The emptiness check above also protects the modulo from a zero divisor. With 3 points,
    // rand() returning 7 picks index 1.
    Entity* point = result[std::rand() % result.Size()].Get();
    // Read before this entity moves, so that the move cannot alter the rotation taken over if the
    // point depends on this entity's placement.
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
    // Without the override, the template's permission is not enough: there must also be a running
    // scene that has a home entity.
    return t && t->SavableInShelter && gOstrakScene && gOstrakScene->GetHomeEntity();
}

// ---------------------------------------------------------------------------
// Lifecycle hooks

void OstrakGameEntity::OnEndDayOrNight(bool stopAI)
{
    bool flag = stopAI;
    SafePointer<OstrakGameEntity> self(this);
    Host.SendEvent(OSTRAK_EVENT_ONENDDAYORNIGHT, &flag, true);
    // The components are told first, while the AI still exists. Their handlers may destroy the
    // entity, so StopAI needs the check.
    if (stopAI && self.Get())
        StopAI();
}

void OstrakGameEntity::BroadcastHP(float hp, float maxHP)
{
    // The receivers get a bare pointer to two floats, so the order, current value first and
    // maximum second, is part of the contract.
    float values[2] = {hp, maxHP};
    Host.SendEvent(OSTRAK_EVENT_HPBROADCAST, values, true);
}

float OstrakGameEntity::GetSoundEntryVolumeMultiplier(const NameString& soundEntryName)
{
    OstrakSoundVolumeQuery query;
    query.SoundEntryName = soundEntryName;
    Host.SendEvent(OSTRAK_EVENT_GETSOUNDENTRYVOLUMEMULTIPLIER, &query, true);
    // Stays 1 when no component answers. The components share one record, so each sees the value
    // left by those before it.
    return query.Multiplier;
}

void OstrakGameEntity::OnEnterTrigger(Entity* trigger)
{
    const uint32_t group = GetGroup();
    const bool dweller = (group & OSTRAK_GROUP_DWELLER) != 0;
    // Entities that are neither dwellers nor enemies leave no diary entry. One with both bits set
    // is logged as a dweller.
    if (!trigger || (!dweller && !(group & OSTRAK_GROUP_ENEMY)))
        return;
    OstrakPersonalInfo info;
    Host.SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &info, true);
    gOstrakDiary.LogCharacterEnterTrigger(info.Name, trigger->GetName(), dweller, 0);
}

void OstrakGameEntity::OnSeenByDweller()
{
    // Recorded before the early returns, so the sighting time is kept for entities that have no
    // comment to offer as well.
    LastSeenTime = GameplayNow();
    OstrakComponent* found = Host.FindComponentByClassName(NameString("OstrakNonAttackableComponent"), true);
    if (!found)
        return;
    // The cast is valid because the component was looked up by exactly this class name; the two
    // have to be changed together.
    OstrakNonAttackableComponent* component = static_cast<OstrakNonAttackableComponent*>(found);
    if (component->IsEverUsed)
        return;
    const NameString text = component->GetFirstTimeText();
    OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
    OstrakGameEntity* selected = focus ? focus->GetSelected() : nullptr;
    // The selected dweller speaks, who need not be the one who saw the entity. With nobody
    // selected nothing is said.
    if (!text.IsEmpty() && selected)
        selected->Speak(text, nullptr);
}

// ---------------------------------------------------------------------------
// Questions and orders forwarded to the components

namespace
{
// True when at least one component answers with a nonzero value, negative ones included; no answer
// at all counts as false.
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
    DynArray<IsDuringMovementAnswer> answers;
    Host.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    for (const IsDuringMovementAnswer& status : answers)
        if (status.Moving)
            return true;
    return false;
}

void OstrakGameEntity::GoTo(const Vector& destination)
{
    MovementRequest request;
    request.Destination = Matrix::ONE;
    // The fourth row of the matrix is the position, the rest keeps the rotation neutral. With an
    // offset of 0.5, a destination of (4, 2, 0) is requested as (4, 2.5, 0).
    request.Destination.v[3] = Vector(destination.x, destination.y + gOstrakMainParams.MoveInputOffset, destination.z, 1.0f);
    Host.SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
}

bool OstrakGameEntity::IsRunning()
{
    DynArray<IsDuringMovementAnswer> answers;
    Host.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    // Both conditions must hold in the same answer; a component that moves and another that merely
    // has mode 1 do not add up to running.
    for (const IsDuringMovementAnswer& status : answers)
        if (status.Moving && status.MoveMode == 1)
            return true;
    return false;
}

namespace
{
template <class Test>
bool AnyMovingAnswer(OstrakComponentHost& host, Test test)
{
    DynArray<IsDuringMovementAnswer> answers;
    host.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    for (const IsDuringMovementAnswer& status : answers)
        if (status.Moving && test(status))
            return true;
    return false;
}
}  // namespace

bool OstrakGameEntity::IsMovingOnStairs(bool notWaitingForLink)
{
    return AnyMovingAnswer(Host, [notWaitingForLink](const IsDuringMovementAnswer& status) {
        // When notWaitingForLink is false the waiting flag is ignored. When it is true, an answer
        // that waits for a link is rejected even though it is on stairs.
        return status.OnStairs && !(notWaitingForLink && status.WaitingForLink);
    });
}

bool OstrakGameEntity::IsMovingClimbingUp(bool notWaitingForLink)
{
    return AnyMovingAnswer(Host, [notWaitingForLink](const IsDuringMovementAnswer& status) {
        return status.ClimbingUp && !(notWaitingForLink && status.WaitingForLink);
    });
}

bool OstrakGameEntity::IsDuringSpecialMovement(bool notWaitingForLink)
{
    return AnyMovingAnswer(Host, [notWaitingForLink](const IsDuringMovementAnswer& status) {
        // This flag is stored the other way round, so a clear one means special movement.
        return !status.NotSpecialMovement && !(notWaitingForLink && status.WaitingForLink);
    });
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
    // The bits of all answers are merged before the test, so one component with a bit of the mask
    // is enough. Answers 1 and 16 give 17, and 17 & 0x38 is 16: true. Answers 1, 2 and 4 give 7,
    // and 7 & 0x38 is 0: false.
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
    // The preset origin comes back when no component answers, which looks the same as a real
    // destination at the origin. Ask IsDuringMovement when the difference matters.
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
    // The receivers see only an untyped pointer, so the layout, position first and factor after
    // it, must match what they read.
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
    // Starts as the entity's own position, which is the result unless a component puts another one
    // in its place.
    return position;
}

bool OstrakGameEntity::PlaySimpleAnimation(const NameString& name, bool flag)
{
    AnimationRequest request;
    request.Name = name;
    request.Loop = flag ? 1 : 0;
    Host.SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &request, true);
    // A refused request leaves the former name in place, so GetLastAnimationName never names an
    // animation that was not taken up.
    if (request.Accepted)
        LastAnimationName = name;
    return request.Accepted != 0;
}

bool OstrakGameEntity::IsPlayingSimpleAnimation()
{
    return AnyIntAnswer(Host, OSTRAK_EVENT_CHECKIFSIMPLEANIMATIONSTILLPLAYING, nullptr);
}

bool OstrakGameEntity::IsWaitingForExitAnimation()
{
    int32_t state = 0;
    Host.SendEvent(OSTRAK_EVENT_GETMOVEMENTSTATE, &state, true);
    // An exact comparison and not a bit test: the state must be 32 itself. Without an answer it
    // stays 0 and the result is false.
    return state == 32;
}

bool OstrakGameEntity::Suffer(const NameString& name)
{
    OstrakSufferRequest request;
    request.Stem = name;
    Host.SendEvent(OSTRAK_EVENT_SUFFER, &request, true);
    return request.Accepted;
}

void OstrakGameEntity::FinishSuffer() { Host.SendEvent(OSTRAK_EVENT_FORCEENDOFSUFFER, nullptr, true); }

bool OstrakGameEntity::IsRunningItemAction()
{
    OstrakRunningItemActionInfo info;
    Host.SendEvent(OSTRAK_EVENT_ISRUNNINGITEMACTION, &info, true);
    // A pending action counts as running, so the result can be true before the action has begun.
    return info.Running || info.HasPending;
}

void* OstrakGameEntity::GetPendingAction()
{
    void* action = nullptr;
    Host.SendEvent(OSTRAK_EVENT_GETPENDINGITEMACTION, &action, true);
    return action;
}

namespace
{
// First is an untyped pointer whose meaning depends on the event: a float for a duration or
// elapsed seconds, a bool for a yes or no, null for plain reports. The caller's variable must have
// the type the receiver expects and must outlive the send. The user travels as an integer in
// Second.
ItemActionRequest ActionRequest(int32_t componentId, void* first, Entity* user)
{
    ItemActionRequest request;
    request.First = first;
    request.Second = reinterpret_cast<intptr_t>(user);
    request.ComponentId = componentId;
    return request;
}
}  // namespace

float OstrakGameEntity::GetActionDuration(int32_t componentId)
{
    float duration = 0.0f;
    ItemActionRequest request = ActionRequest(componentId, &duration, nullptr);
    Host.SendEvent(OSTRAK_EVENT_UPDATEACTIONDURATION, &request, true);
    return duration;
}

int32_t OstrakGameEntity::CanRunAction(int32_t componentId, Entity* user)
{
    // The receiver writes through a pointer to bool, so this local must stay a bool although the
    // method returns an int32_t.
    bool answer = false;
    ItemActionRequest request = ActionRequest(componentId, &answer, user);
    Host.SendEvent(OSTRAK_EVENT_CAN_RUN_ACTION, &request, true);
    return answer ? 1 : 0;
}

int32_t OstrakGameEntity::IsDialogueFinished(int32_t componentId)
{
    bool answer = false;
    ItemActionRequest request = ActionRequest(componentId, &answer, nullptr);
    Host.SendEvent(OSTRAK_EVENT_ISDIALOGUE_FINISHED, &request, true);
    return answer ? 1 : 0;
}

void OstrakGameEntity::RaportActionUser(int32_t componentId, Entity* user)
{
    ItemActionRequest request = ActionRequest(componentId, nullptr, user);
    Host.SendEvent(OSTRAK_EVENT_SETACTIONENTITY, &request, true);
}

void OstrakGameEntity::UpdateAction(int32_t componentId, float seconds)
{
    // Here First carries input: the address of this method's own copy of the seconds, so a
    // receiver that writes to it does not change the caller's value.
    ItemActionRequest request = ActionRequest(componentId, &seconds, nullptr);
    Host.SendEvent(OSTRAK_EVENT_UPDATEITEMACTION, &request, true);
}

void OstrakGameEntity::OnActionComplete(int32_t componentId)
{
    ItemActionRequest request = ActionRequest(componentId, nullptr, nullptr);
    Host.SendEvent(OSTRAK_EVENT_ITEMACTION_COMPLETE, &request, true);
}

void OstrakGameEntity::OnActionInterupted(int32_t componentId)
{
    ItemActionRequest request = ActionRequest(componentId, nullptr, nullptr);
    Host.SendEvent(OSTRAK_EVENT_ITEMACTION_INTERUPTED, &request, true);
}

// ---------------------------------------------------------------------------
// Speech and conversations

namespace
{
void SendSpeech(OstrakComponentHost& host, SpeechRequest& request)
{
    host.SendEvent(OSTRAK_EVENT_SPEAK, &request, true);
}
}  // namespace

void OstrakGameEntity::Speak(const NameString& speechId, OstrakGameEntity* listener)
{
    SpeechRequest request;
    request.Texts.Add(speechId);
    request.Target = listener;
    SendSpeech(Host, request);
}

// No target is set, so unlike Speak this is not addressed to a listener. The two int32_t flags
// count as set for any nonzero value.
void OstrakGameEntity::SpeakComment(const NameString& speechId, int32_t priority, int32_t markDuringSpeech,
                                    int32_t skipRepetitionFilter)
{
    SpeechRequest request;
    request.Texts.Add(speechId);
    request.Priority = priority;
    request.MarkDuringSpeech = markDuringSpeech != 0;
    request.SkipRepetitionFilter = skipRepetitionFilter != 0;
    SendSpeech(Host, request);
}

void OstrakGameEntity::SpeakTimed(const NameString& speechId, int32_t priority, int32_t markDuringSpeech,
                                  int32_t skipRepetitionFilter, float minVisibleTime)
{
    SpeechRequest request;
    request.Texts.Add(speechId);
    request.Priority = priority;
    request.MarkDuringSpeech = markDuringSpeech != 0;
    request.SkipRepetitionFilter = skipRepetitionFilter != 0;
    request.MinVisibleTime = minVisibleTime;
    SendSpeech(Host, request);
}

void OstrakGameEntity::StartCheerConversation(OstrakGameEntity* other)
{
    if (!other)
        return;
    OstrakPsycheInfo psyche;
    Host.SendEvent(OSTRAK_EVENT_GETPSYCHEINFO, &psyche, true);
    const OstrakEmotionalInfluenceConfig& config = gOstrakEmotionalInfluenceConfig;
    ConversationRequest request;
    request.MyRole = config.CheerDwellerGiverRole;
    // The other character alone decides the conversation, by the tag "Kid"; this entity takes the
    // giver's role either way.
    request.ConversationId =
        other->HasTag(NameString("Kid")) ? config.CheerKidConversationID : config.CheerDwellerConversationID;
    const char* base = psyche.PsycheTag.GetTextSafe();
    for (unsigned i = 0; i < 10; ++i)
    {
        char name[160];
        // Builds ten names from the psyche tag with a two-digit number: a tag "Calm" gives
        // "Calm_00" to "Calm_09". A name too long for the buffer is cut, not overrun. The names
        // are not checked here for matching animations.
        std::snprintf(name, sizeof(name), "%s_%02u", base, i);
        request.Animations.Add(NameString(name));
    }
    request.AddParticipant(config.CheerDwellerTakerRole, other);
    SafePointer<OstrakGameEntity> self(this);
    SafePointer<OstrakGameEntity> otherAlive(other);
    Host.SendEvent(OSTRAK_EVENT_BEGINCONVERSATION, &request, true);
    // Starting the conversation runs handlers that may destroy either character, and both are
    // needed below: this one as the requester, the other as the receiver.
    if (!self.Get() || !otherAlive.Get())
        return;
    AIConversationRequest acceptance;
    acceptance.Requester = this;
    // Goes to the other character's host, and only after this side has begun. The acceptance names
    // this entity, so the other side knows whose conversation it joins.
    other->Host.SendEvent(OSTRAK_EVENT_ACCEPTCONVERSATION, &acceptance, true);
}
