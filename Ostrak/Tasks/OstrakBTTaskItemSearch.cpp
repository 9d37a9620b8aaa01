// Item search and item state: whether the destination's item and action are
// still free, whether a character performs an item action, and waiting for
// one to end. The property tables are in OstrakBTTaskItems.cpp.
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/WalkingPathQuery.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;

namespace
{
// The entity's answer about its item action; zero without a listener.
OstrakRunningItemActionInfo AskItemAction(Entity* entity)
{
    // The group test has to come before the cast, because the cast itself checks nothing. A null
    // entity or one outside the group leaves the record at its defaults, and callers can't tell
    // that from an entity that gave no answer.
    OstrakRunningItemActionInfo info;
    if (entity && entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        static_cast<OstrakGameEntity*>(entity)->GetHost().SendEvent(OSTRAK_EVENT_ISRUNNINGITEMACTION, &info, true);
    return info;
}

// An empty tag list gives false, so an empty exclusion list excludes nothing. One matching tag is
// enough.
bool CarriesAny(const OstrakGameEntity* entity, const DynArray<NameString>& tags)
{
    for (const NameString& tag : tags)
        if (entity->HasTagName(tag))
            return true;
    return false;
}

// Returned by value, so the list outlives the local record. A null or non-game entity yields the
// record's default tags rather than an error.
DynArray<NameString> GroupTagsOf(Entity* entity)
{
    OstrakPersonalInfo info;
    if (entity && entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        static_cast<OstrakGameEntity*>(entity)->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &info, true);
    return info.GroupTags;
}

bool Listed(const DynArray<NameString>& names, const NameString& name)
{
    for (const NameString& n : names)
        if (n == name)
            return true;
    return false;
}

// Whether the pointer is a live entity of the scene's list; compares
// pointers only, so a record's stale pointer is never followed.
bool IsSceneEntity(const Entity* entity)
{
    if (!gOstrakScene)
        return false;
    for (int i = 0; i < gOstrakScene->GetEntityCount(); ++i)
        if (gOstrakScene->GetEntity(i) == entity)
            return true;
    return false;
}

// Inserts after every entry of equal value: equal values keep their
// discovery order.
void InsertSorted(DynArray<BTTaskOstrakFindItem::SearchResult>& results,
                  const BTTaskOstrakFindItem::SearchResult& entry)
{
    // Binary search for the first entry greater than the new value; it relies on results already
    // being in ascending order. Inserting 9 into 4, 9, 9: middle 1 holds 9, so low becomes 2;
    // middle 2 holds 9, so low becomes 3; the new entry goes in at 3, after its equals.
    int low = 0;
    int high = results.Size();
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (results[middle].Value <= entry.Value)
            low = middle + 1;
        else
            high = middle;
    }
    results.Insert(low, entry);
}
}  // namespace

// ---------------------------------------------------------------------------
// The item search.

// The effective values of one search, read through the bindings once.
struct BTTaskOstrakFindItem::Settings
{
    // Zero or more gathers items around the owner; a negative value takes the items of the whole
    // scene instead.
    float Range;
    // A negative value turns the lower limit off. It is compared squared, so the sign has to be
    // tested before squaring.
    float MinRange;
    bool GetClosest;
    // When empty, the reservation and running tests on the action are skipped as well, since they
    // apply only to the action this tag finds.
    NameString ActionTag;
    bool NotRunningAction;
    bool NotReservedAction;
    NameString ItemTag;
    DynArray<NameString> ExcludeItemTags;
    bool NotRunningItem;
    bool NotReservedItem;
    bool CheckPath;
    uint32_t IgnoreMask;
    DynArray<NameString> IgnoreWalkingNodeEntityTags;
    // Checked only when CheckPath is on; a negative value means no limit.
    float MaxPathDistance;
    bool GetClosestByPath;
    DynArray<NameString> ItemNames;
};

// Tests one candidate against the settings and stops at the first failure. pathLength stays 0
// unless CheckPath is on and a non-empty path was found; Search ranks by it under
// GetClosestByPath, so without CheckPath the candidates tie at 0 and keep their discovery order.
bool BTTaskOstrakFindItem::Passes(const Settings& s, OstrakGameEntity* owner,
                                  const DynArray<NameString>& ownerGroups, Entity* candidate,
                                  float& pathLength) const
{
    pathLength = 0.0f;
    if (IgnoreMyself && candidate == owner)
        return false;
    if (!candidate->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return false;
    OstrakGameEntity* c = static_cast<OstrakGameEntity*>(candidate);
    // The protector is asked for only when the owner is tagged "Kid" and the candidate is a
    // dweller, so other pairs send no event. The answer is only compared as a pointer.
    if (IgnoreMyProtector && owner->HasTag("Kid") && c->IsInGroups(OSTRAK_GROUP_DWELLER))
    {
        OstrakChildProtectorInfo protector;
        owner->GetHost().SendEvent(OSTRAK_EVENT_GETCHILDPROTECTOR, &protector, true);
        if (protector.Protector == candidate)
            return false;
    }
    // item stays null for a candidate outside the item group. Such a candidate fails as soon as an
    // action tag is set, but skips the two item state tests below.
    const bool isItem = c->IsInGroups(OSTRAK_GROUP_ITEM);
    const OstrakItemEntity* item = isItem ? static_cast<const OstrakItemEntity*>(c) : nullptr;
    if (!s.ActionTag.IsEmpty())
    {
        QVOstrakItemAction* action = item ? item->GetActionWithTag(s.ActionTag.GetTextSafe()) : nullptr;
        if (!action)
            return false;
        // Any reservation counts, the owner's own too (unlike the destination
        // state test, which lets the owner's pass).
        if (s.NotReservedAction && action->GetReservedUserCount() > 0)
            return false;
        if (s.NotRunningAction && action->GetIsRunning())
            return false;
    }
    if (!s.ItemTag.IsEmpty() && !c->HasTagName(s.ItemTag))
        return false;
    // Asked with nullptr, not with the owner, whereas the destination state test passes the
    // character itself. The two tests can therefore answer differently for an item the owner
    // holds.
    if (s.NotReservedItem && item && !item->CanBeReservedBy(nullptr))
        return false;
    if (s.NotRunningItem && item && item->HasAnyRunningAction(nullptr))
        return false;
    if (CarriesAny(c, s.ExcludeItemTags))
        return false;
    // Names are compared by their full text, case included, and one match is enough. An empty list
    // accepts every name.
    if (s.ItemNames.Size() > 0)
    {
        bool named = false;
        for (const NameString& name : s.ItemNames)
            named = named || std::strcmp(name.GetTextSafe(), c->GetNameText()) == 0;
        if (!named)
            return false;
    }
    // The path search comes after the cheaper tests, so a candidate already rejected never pays
    // for it. Without a scene or a shelter no path can be asked for, and the candidate is
    // rejected.
    if (s.CheckPath)
    {
        Ostrak* shelter = gOstrakScene ? gOstrakScene->GetShelter() : nullptr;
        if (!shelter)
            return false;
        WalkingPathQuery query;
        for (const NameString& tag : s.IgnoreWalkingNodeEntityTags)
            query.AddName(tag);
        query.Mover = SafePointer<Entity>(owner);
        query.CheckEvaluators = true;
        // Starts at 0 so that an unanswered event adds nothing. The owner's extra bits are joined
        // to the configured mask by OR, so they can widen the set of ignored things but not narrow
        // it.
        uint32_t additional = 0;
        owner->GetHost().SendEvent(OSTRAK_EVENT_GETADDITIONALIGNOREMASK, &additional, true);
        DynArray<OstrakPathPoint> path;
        if (!shelter->FindPath(owner->GetGlobalPosition(), c->GetGlobalPosition(), path, s.IgnoreMask | additional,
                               false, nullptr, MaskCostMultiplier, &query, -1, nullptr))
            return false;
        // FindPath can succeed with no points. The candidate then passes with length 0 and the
        // distance limit is not applied; the size test also guards path[0].
        if (path.Size() > 0)
        {
            // The first point's remaining distance stands for the whole route. With a limit of 10,
            // a route of 12 is rejected and one of exactly 10 passes.
            if (s.MaxPathDistance >= 0.0f && s.MaxPathDistance < path[0].RemainingDistance)
                return false;
            pathLength = path[0].RemainingDistance;
        }
    }
    // One tag shared with the owner is enough. If either side has no group tags, nothing can match
    // and the candidate is rejected.
    if (SameGroupAsMine)
    {
        bool shared = false;
        for (const NameString& tag : GroupTagsOf(c))
            shared = shared || Listed(ownerGroups, tag);
        if (!shared)
            return false;
    }
    return true;
}

void BTTaskOstrakFindItem::Search(BehaviourTreeContext* context, OstrakGameEntity* owner,
                                  DynArray<SearchResult>& results) const
{
    // Bindings are resolved once, before the loop, so the candidates are all judged by the same
    // values. IgnoreMyself, IgnoreMyProtector, SameGroupAsMine and MaskCostMultiplier are not part
    // of this and are read straight from the task.
    Settings s;
    s.Range = ReadBoundFloat(context, "Range", Range);
    s.MinRange = ReadBoundFloat(context, "MinRange", MinRange);
    s.GetClosest = ReadBoundBool(context, "GetClosest", GetClosest);
    s.ActionTag = ReadBoundName(this, context, "ActionTag", ActionTag);
    s.NotRunningAction = ReadBoundBool(context, "NotRunningAction", NotRunningAction);
    s.NotReservedAction = ReadBoundBool(context, "NotReservedAction", NotReservedAction);
    s.ItemTag = ReadBoundName(this, context, "ItemTag", ItemTag);
    s.ExcludeItemTags = ReadBoundNameList(this, context, "ExcludeItemTags", ExcludeItemTags);
    s.NotRunningItem = ReadBoundBool(context, "NotRunningItem", NotRunningItem);
    s.NotReservedItem = ReadBoundBool(context, "NotReservedItem", NotReservedItem);
    s.CheckPath = ReadBoundBool(context, "CheckPath", CheckPath);
    s.IgnoreMask = ReadBoundUnsigned(context, "IgnoreMask", IgnoreMask);
    s.IgnoreWalkingNodeEntityTags =
        ReadBoundNameList(this, context, "IgnoreWalkingNodeEntityTags", IgnoreWalkingNodeEntityTags);
    s.MaxPathDistance = ReadBoundFloat(context, "MaxPathDistance", MaxPathDistance);
    s.GetClosestByPath = ReadBoundBool(context, "GetClosestByPath", GetClosestByPath);
    s.ItemNames = ReadBoundNameList(this, context, "ItemNames", ItemNames);

    // Fetched once for the whole search, and only when the group test will use it; otherwise
    // Passes gets an empty list that it doesn't look at.
    const DynArray<NameString> ownerGroups = SameGroupAsMine ? GroupTagsOf(owner) : DynArray<NameString>();
    const Vector here = owner->GetGlobalPosition();
    // The candidates are copied out of the shared gatherer list before any
    // is tested: the path test may gather again.
    DynArray<SafePointer<Entity>> candidates;
    if (s.Range >= 0.0f)
    {
        NearEntitiesGatherer gatherer;
        gatherer.InitWithEntitiesWhoseBoxIsWithinRange2D(OSTRAK_GROUP_ITEM, here, s.Range);
        for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
            if (Entity* entity = NearEntitiesGatherer::GetEntity(i))
                candidates.Add(SafePointer<Entity>(entity));
    }
    else if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetEntityCount(); ++i)
        {
            OstrakGameEntity* entity = gOstrakScene->GetEntity(i);
            if (entity && entity->IsInGroups(OSTRAK_GROUP_ITEM))
                candidates.Add(SafePointer<Entity>(entity));
        }

    results.Clear();
    for (const SafePointer<Entity>& reference : candidates)
    {
        // The reference is resolved again at its turn, so an entity that went away while earlier
        // candidates were tested is skipped.
        Entity* candidate = reference.Get();
        float pathLength = 0.0f;
        if (!candidate || !Passes(s, owner, ownerGroups, candidate, pathLength))
            continue;
        const Vector there = candidate->GetGlobalPosition();
        const float dx = there.x - here.x, dy = there.y - here.y, dz = there.z - here.z;
        // Squared distance in three dimensions between the entity positions, while the gatherer
        // above goes by boxes in 2D. With MinRange 3, an item offset by (2, 1, 2) gives 9, which
        // is not below 9, so it stays.
        const float d = dx * dx + dy * dy + dz * dz;
        if (s.MinRange >= 0.0f && d < s.MinRange * s.MinRange)
            continue;
        // GetClosest wins when both flags are set. The stored Value depends on the branch: a
        // squared distance here and in the last case, a path length under GetClosestByPath. Code
        // that reads found items must not mix the two.
        if (s.GetClosest)
            InsertSorted(results, SearchResult{candidate, d});
        else if (s.GetClosestByPath)
            InsertSorted(results, SearchResult{candidate, pathLength});
        else
            results.Add(SearchResult{candidate, d});
    }
}

// Fills Action, Transform and TargetEntity, and leaves AnimationOverride to the caller. With an
// action, the transform is where this owner stops to use it; without one, it is just the entity's
// position. The action is looked up anew on each call, so it follows the current value of the
// ActionTag binding.
void BTTaskOstrakFindItem::PointAtChosen(BehaviourTreeContext* context, OstrakGameEntity* owner, Entity* chosen,
                                         AIDestination& destination) const
{
    const NameString tag = ReadBoundName(this, context, "ActionTag", ActionTag);
    QVOstrakItemAction* action = nullptr;
    if (!tag.IsEmpty() && chosen->IsInGroups(OSTRAK_GROUP_ITEM))
        action = static_cast<OstrakItemEntity*>(chosen)->GetActionWithTag(tag.GetTextSafe());
    destination.Action = action;
    if (action)
        destination.Transform = action->GetUserStopTransform(owner);
    else
        destination.Transform.LoadTranslation(chosen->GetGlobalPosition());
    destination.TargetEntity = chosen;
}

void BTTaskOstrakFindItem::GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const
{
    AttackTargetDebugInfo(context, labelAndValue);
}

// Runs the search and keeps the choice in the task's own data, where OnStart picks it up without
// searching again. Only the "Condition" blackboard entries are written here, so a check that is
// not followed by a start leaves the live destination alone.
BehaviourStatus BTTaskOstrakFindItem::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    OstrakGameEntity* owner = GetCharacter(context);
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!owner || !own)
        return BEHAVIOUR_FAILURE;
    DynArray<SearchResult> results;
    Search(context, owner, results);
    if (results.Size() == 0)
        return BEHAVIOUR_FAILURE;
    const int kept = results.Size() < int(AIFoundItems::MAX_ITEMS) ? results.Size() : int(AIFoundItems::MAX_ITEMS);
    // Reset first, so slots past the new count don't keep entries of an earlier, longer result.
    own->Found = AIFoundItems();
    for (int i = 0; i < kept; ++i)
    {
        own->Found.Items[i].Item = results[i].Item;
        own->Found.Items[i].Value = results[i].Value;
    }
    own->Found.Count = kept;
    // Sorted results put the best candidate at index 0. With neither sort flag the pick is random
    // over the full result list, not only the part copied into Found: a draw of 7 among 3 results
    // picks index 1. The empty list was turned away above, so the modulo never divides by zero.
    int pick = 0;
    if (!ReadBoundBool(context, "GetClosest", GetClosest) &&
        !ReadBoundBool(context, "GetClosestByPath", GetClosestByPath))
        pick = int(gRandomSeed.MultiplyCarryRandom() % uint32_t(results.Size()));
    Entity* chosen = results[pick].Item;
    own->Chosen = chosen;
    own->ChosenGUID = chosen->GetGUID();
    AIBlackboard& board = owner->GetBlackboard();
    if (AIDestination* destination = board.GetDestination(KeyConditionGoToDestination()))
        PointAtChosen(context, owner, chosen, *destination);
    if (AIFoundItems* found = board.GetFoundItems(NameString("ConditionFoundItems")))
        *found = own->Found;
    return BEHAVIOUR_SUCCESS;
}

// Commits what OnCheckCondition chose, so that call has to come first. If the chosen entity has
// gone since, the start fails instead of searching for a substitute.
BehaviourStatus BTTaskOstrakFindItem::OnStart(BehaviourTreeContext* context, int offset)
{
    OstrakGameEntity* owner = GetCharacter(context);
    OwnData* own = GetOwnData<OwnData>(context, offset);
    Entity* chosen = own ? own->Chosen.Get() : nullptr;
    if (!owner || !chosen)
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = owner->GetBlackboard();
    if (AIDestination* destination = board.GetDestination(KeyGoToDestination()))
    {
        PointAtChosen(context, owner, chosen, *destination);
        // PointAtChosen doesn't touch this field, so an override set for an earlier destination
        // would otherwise carry over to this one.
        destination->AnimationOverride = nullptr;
    }
    if (AIFoundItems* found = board.GetFoundItems(NameString("FoundItems")))
        *found = own->Found;
    // The condition entries are written again, so that condition checks reading them see the same
    // choice as the live ones.
    if (AIDestination* destination = board.GetDestination(KeyConditionGoToDestination()))
        PointAtChosen(context, owner, chosen, *destination);
    if (AIFoundItems* found = board.GetFoundItems(NameString("ConditionFoundItems")))
        *found = own->Found;
    // Both target entries are set, so condition checks and running tasks see the same entity.
    if (ReadBoundBool(context, "SaveAsTarget", SaveAsTarget))
        for (const char* name : {"ConditionAttackTarget", "AttackTarget"})
            if (AITarget* target = board.GetTarget(NameString(name)))
                target->Target = SafePointer<Entity>(chosen);
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakFindItem::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
    {
        // With no chosen entity, OnStart fails until OnCheckCondition has succeeded again.
        own->Chosen = nullptr;
        for (uint64_t& word : own->SmartItemState)
            word = 0;
    }
}

// ---------------------------------------------------------------------------
// Taking cover against the attacker.

bool BTTaskOstrakEntityTakeCoverAgainstAttacker::Choose(OstrakGameEntity* owner, const char* targetName,
                                                        const char* foundName, AIDestination& destination) const
{
    // Walks the found items in their stored order and takes the first one that is on the target's
    // level, has the cover action for the right side, and gets a yes to the range question. The
    // destination is written only at that point, so a failed choice leaves it as the caller passed
    // it.
    AIBlackboard& board = owner->GetBlackboard();
    Entity* target = TargetIn(board, targetName);
    if (!target)
    {
        GameConsole::PrintError(0, "BTTaskOstrakEntityTakeCoverAgainstAttacker - there is no attacker! Error in "
                                   "entity with name: %s",
                                owner->GetNameText());
        return false;
    }
    const float tx = target->GetGlobalPosition().x;
    const OstrakSceneRoom* targetRoom = nullptr;
    // If the target has no eye position or no room is found there, targetRoom stays null and the
    // level test below is skipped rather than failed.
    Vector eye = target->GetGlobalPosition();
    if (gOstrakScene && target->IsInGroups(OSTRAK_GROUP_GAMEENTITY) &&
        static_cast<OstrakGameEntity*>(target)->GetEyePosition(eye))
    {
        eye.y = 0.0f;
        targetRoom = gOstrakScene->FindRoomAt(eye);
    }
    const AIFoundItems* found = board.GetFoundItems(NameString(foundName));
    if (!found)
        return false;
    // Bounded by the array size as well as by Count, so a wrong Count on the blackboard can't run
    // past the slots.
    for (int i = 0; i < found->Count && i < int(AIFoundItems::MAX_ITEMS); ++i)
    {
        // The slots hold plain pointers: only items still in the scene count.
        Entity* entry = found->Items[i].Item;
        // IsSceneEntity must come before IsInGroups, which follows the pointer. It also returns
        // false without a scene, so gOstrakScene can be used further down without another test.
        if (!entry || !IsSceneEntity(entry) || !entry->IsInGroups(OSTRAK_GROUP_ITEM))
            continue;
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(entry);
        const Entity* body = item->GetCollidableChild();
        if (!body)
            body = item;
        // Starts from the invalid box so that only the body's own box, placed by its world matrix,
        // decides the centre.
        BoundingBox4 box = BoundingBox4::INVALID;
        box.Expand3D(body->GetLocalBoundingBox(), body->GetGlobalLocationMatrix());
        Vector centre;
        box.GetCenter(centre);
        Vector raised = centre;
        // The room lookup uses a point half a unit above the box centre, not the centre itself.
        raised.z += 0.5f;
        const OstrakSceneRoom* itemRoom = gOstrakScene->FindRoomAt(raised);
        if (targetRoom && itemRoom && targetRoom->Level != itemRoom->Level)
            continue;
        // The side depends on where the item lies relative to the target along x. An item centred
        // at 3 with the target at 8 needs "CoverLeft", one at 12 needs "CoverRight"; equal
        // positions count as left.
        QVOstrakItemAction* action = item->GetActionWithTag(centre.x <= tx ? "CoverLeft" : "CoverRight");
        if (!action)
            continue;
        OstrakCanBeInRangeRecord query;
        query.Target = target;
        const Vector moved = action->GetScriptLocalPosition(owner);
        const Vector at = item->GetGlobalPosition();
        // The question is asked from the action's place, not from where the owner stands now: item
        // position plus the action's offset, raised by 1. An item at z 2 with an offset of 0.5
        // gives 3.5.
        query.Position = Vector(at.x + moved.x, at.y + moved.y, at.z + moved.z + 1.0f, at.w + moved.w);
        query.Range = OverrideRange;
        owner->GetHost().SendEvent(OSTRAK_EVENT_CANBEINRANGE, &query, true);
        if (!query.Answer)
            continue;
        destination.Action = action;
        destination.Transform = action->GetUserStopTransform(owner);
        destination.TargetEntity = item;
        return true;
    }
    return false;
}

BehaviourStatus BTTaskOstrakEntityTakeCoverAgainstAttacker::OnCheckCondition(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* owner = GetCharacter(context);
    AIDestination* staged =
        owner ? owner->GetBlackboard().GetDestination(KeyConditionGoToDestination()) : nullptr;
    if (!staged)
        return BEHAVIOUR_FAILURE;
    // Works on a copy of the staged destination, so fields that Choose doesn't set, such as
    // AnimationOverride, keep their values when the copy is written back.
    AIDestination choice = *staged;
    if (!Choose(owner, "ConditionAttackTarget", "ConditionFoundItems", choice))
        return BEHAVIOUR_FAILURE;
    *staged = choice;
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityTakeCoverAgainstAttacker::OnStart(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* owner = GetCharacter(context);
    if (!owner)
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = owner->GetBlackboard();
    AIDestination choice;
    // Chooses again from the live entries instead of reusing the condition's result. The two can
    // differ if the target or the found items changed in between.
    if (!Choose(owner, "AttackTarget", "FoundItems", choice))
        return BEHAVIOUR_FAILURE;
    if (AIDestination* destination = board.GetDestination(KeyGoToDestination()))
    {
        *destination = choice;
        destination->AnimationOverride = nullptr;
    }
    if (AIDestination* destination = board.GetDestination(KeyConditionGoToDestination()))
    {
        // Only the three fields that Choose sets are copied, so the staged destination keeps its
        // own AnimationOverride.
        destination->Action = choice.Action;
        destination->Transform = choice.Transform;
        destination->TargetEntity = choice.TargetEntity;
    }
    return BEHAVIOUR_SUCCESS;
}

// ---------------------------------------------------------------------------
// The destination's item and action.

bool BTTaskOstrakEntityCheckDestinationItemStateDecorator::Passes(BehaviourTreeContext* context,
                                                                  const char* destinationName) const
{
    OstrakGameEntity* me = GetCharacter(context);
    if (!me)
        return false;
    const AIDestination* destination = me->GetBlackboard().GetDestination(NameString(destinationName));
    if (!destination)
        return false;
    if (QVOstrakItemAction* action = destination->Action)
    {
        // Only the first reserved user is compared. If that is the character itself, the action
        // passes even when others have reserved it too.
        if (NotReservedAction && action->GetReservedUserCount() > 0 && action->GetReservedUser(0) != me)
            return false;
        if (NotRunningAction && action->GetIsRunning() && action->GetUser() != me)
            return false;
    }
    Entity* entity = destination->TargetEntity;
    // A destination without a game entity, such as a bare position, has no item state to fail on,
    // so it passes once the action tests are done.
    if (!entity || !entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return true;
    if (entity->IsInGroups(OSTRAK_GROUP_ITEM))
    {
        const OstrakItemEntity* item = static_cast<const OstrakItemEntity*>(entity);
        if (NotReservedItem && !item->CanBeReservedBy(me))
            return false;
        if (NotRunningItem && item->HasAnyRunningAction(me))
            return false;
    }
    // Reached for game entities that aren't items too, so the excluded tags apply to them as well.
    return !CarriesAny(static_cast<OstrakGameEntity*>(entity), ExcludeItemTags);
}

BehaviourStatus BTTaskOstrakEntityCheckDestinationItemStateDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                      int)
{
    return Passes(context, "ConditionGoToDestination") ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityCheckDestinationItemStateDecorator::OnUpdate(BehaviourTreeContext* context, int)
{
    // While running, the live destination is tested, not the staged one that OnCheckCondition
    // reads. RUNNING keeps the branch going, and the first failed test ends it.
    return Passes(context, "GoToDestination") ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// Waiting for the character's item action.

BehaviourStatus BTTaskOstrakWaitForActionCompletion::OnStart(BehaviourTreeContext* context, int offset)
{
    if (float* elapsed = GetOwnData<float>(context, offset))
        *elapsed = 0.0f;
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakWaitForActionCompletion::OnUpdate(BehaviourTreeContext* context, int offset)
{
    float* elapsed = GetOwnData<float>(context, offset);
    // Without own data the time can't be counted, so the wait ends at once instead of possibly
    // never.
    if (!elapsed)
        return BEHAVIOUR_SUCCESS;
    const OstrakRunningItemActionInfo info = AskItemAction(GetCharacter(context));
    *elapsed += gGame.GameplayTimer.GetElapsedGameTime();
    // With WaitForFinalActionEnd, an action that has stopped running is not enough: the character
    // must also report that it is outside the action states. Without the flag, Running being false
    // is sufficient.
    const bool ended = !info.Running && (!WaitForFinalActionEnd || info.OutsideActionStates);
    // Running out of time also reports success, so the tree can't tell a timeout from a finished
    // action. With MaxWaitTime 0 the first update already ends the wait.
    return ended || *elapsed >= MaxWaitTime ? BEHAVIOUR_SUCCESS : BEHAVIOUR_RUNNING;
}

// ---------------------------------------------------------------------------
// Whether a character performs an item action.

bool BTTaskOstrakEntityIsRunningItemActionDecorator::Holds(BehaviourTreeContext* context, Entity* subject) const
{
    (void)context;
    const OstrakRunningItemActionInfo info = AskItemAction(subject);
    const QVOstrakItemAction* action = static_cast<const QVOstrakItemAction*>(info.Action);
    const OstrakItemEntity* item = action ? action->GetOwner() : nullptr;
    bool holds = false;
    // An excluded item counts as no action at all. Empty tags match anything, but a tag that is
    // set needs a known action or item to match against.
    if (!(item && CarriesAny(item, ExcludeItemTags)) && info.Running)
        holds = (ActionTag.IsEmpty() || (action && action->HasTagName(ActionTag))) &&
                (ItemTag.IsEmpty() || (item && item->HasTagName(ItemTag)));
    // The inversion covers the whole result. With InvertCondition set, a subject that runs
    // nothing, or uses an excluded item, satisfies the condition.
    return holds != InvertCondition;
}

BehaviourStatus BTTaskOstrakEntityIsRunningItemActionDecorator::OnCheckCondition(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* me = GetCharacter(context);
    if (!me)
        return BEHAVIOUR_FAILURE;
    Entity* subject = CheckTargetInsteadOfMe ? TargetIn(me->GetBlackboard(), "ConditionAttackTarget") : me;
    // A missing subject fails before Holds is asked, so InvertCondition can't turn the absence of
    // a target into success.
    if (!subject)
        return BEHAVIOUR_FAILURE;
    return Holds(context, subject) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityIsRunningItemActionDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OstrakGameEntity* me = GetCharacter(context);
    OwnData* own = GetOwnData<OwnData>(context, offset);
    // The target is remembered at the start, so later updates keep watching the same entity even
    // if the blackboard's target changes.
    if (me && own && CheckTargetInsteadOfMe)
        own->Subject = TargetIn(me->GetBlackboard(), "ConditionAttackTarget");
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityIsRunningItemActionDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    if (!BreakOnConditionChange)
        return BEHAVIOUR_RUNNING;
    OwnData* own = GetOwnData<OwnData>(context, offset);
    // The remembered target may have gone by now; the decorator then fails, with or without
    // inversion. The character itself is fetched fresh on each update.
    Entity* subject = CheckTargetInsteadOfMe ? (own ? own->Subject.Get() : nullptr) : GetCharacter(context);
    if (!subject)
        return BEHAVIOUR_FAILURE;
    return Holds(context, subject) ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

void BTTaskOstrakEntityIsRunningItemActionDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->Subject = nullptr;
}
