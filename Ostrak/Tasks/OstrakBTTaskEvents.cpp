// Events, sounds, visits and shelter checks.
#include "Ostrak/Tasks/OstrakBTTaskEvents.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakBTTaskBuildingSearch.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// Turns a plain entity pointer into a character pointer, or null. The group test comes before the
// static_cast because that cast checks nothing at run time: an entity outside the group would
// otherwise be used as a type it isn't. A null input gives null, so callers can pass a lookup
// result straight in.
OstrakGameEntity* AsCharacter(Entity* entity)
{
    return entity && entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY) ? static_cast<OstrakGameEntity*>(entity) : nullptr;
}

// Gives the character stored under the condition's target key. A missing blackboard, a null target
// and a target that isn't a character all come back as null, so callers can't tell these cases
// apart and handle them together as having no target.
OstrakGameEntity* ConditionTarget(BehaviourTreeContext* context)
{
    AIBlackboard* board = GetBlackboard(context);
    return board ? AsCharacter(TargetIn(*board, "ConditionAttackTarget")) : nullptr;
}

// Whether the diary holds an entry of the kind (and, when given, the
// sub-identifier) dated from the day and hour on. An entry of a kind
// without sub-identifiers never matches a sub-identifier.
bool DiaryHolds(uint32_t day, uint32_t hour, const NameString& kind, const NameString& subId)
{
    // The search begins at this hour of the given day. With day 4 and hour 20, an entry from day 4
    // at hour 21 or from day 5 is wanted, and one from the morning of day 4 is not.
    OstrakTime since;
    since.Hours = hour;
    // The array only receives pointers to entries. Nothing here deletes them, and none is kept
    // after the function returns.
    DynArray<OstrakDiaryEntry*> entries;
    gOstrakDiary.CollectEntriesSince(day, since, entries, 0, true, true);
    const char* kindText = kind.GetTextSafe();
    for (const OstrakDiaryEntry* entry : entries)
    {
        // Kinds are compared by their text and must match exactly, including upper and lower case.
        if (std::strcmp(entry->GetKindName(), kindText) != 0)
            continue;
        // With no sub-identifier asked for, the first entry of the right kind settles the answer.
        // Otherwise the loop goes on, since a later entry of the same kind may carry the wanted
        // sub-identifier.
        if (subId.IsEmpty())
            return true;
        // The null test must stay ahead of strcmp, which may not be given a null pointer. The test
        // for empty text treats an entry with a blank sub-identifier like one that has none.
        const char* own = entry->GetSubId();
        if (own && own[0] && std::strcmp(own, subId.GetTextSafe()) == 0)
            return true;
    }
    return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// Diary events

// Last night began the evening before the current day, at the day's end
// hour; on the first day the whole first day from that hour counts.
BehaviourStatus BTTaskOstrakEntityCheckLastNightsEventDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                 int offset)
{
    (void)context, (void)offset;
    const uint32_t today = gOstrakCurrentDateTime.DayOfWar;
    // The day number is unsigned, so subtracting from day 0 would wrap round to a huge day instead
    // of giving -1. Day 5 gives 4, while days 1 and 0 both give 0.
    const uint32_t day = today > 0 ? today - 1 : 0;
    // The hour is capped at 24, so an end hour of 20 is used as it is and one of 30 becomes 24.
    const uint32_t hour = gOstrakMainParams.DayEndHour < 24 ? gOstrakMainParams.DayEndHour : 24;
    const bool found = DiaryHolds(day, hour, EventID, EventSubID);
    // Comparing the two flags with != flips the result only when InvertCondition is set: found and
    // not inverted succeeds, found and inverted fails, not found and inverted succeeds. The other
    // invertible decorators here end with the same comparison.
    return found != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// Uses the same diary search as the check for last night, but without a time limit, so an event
// counts however long ago it was recorded.
BehaviourStatus BTTaskOstrakEntityCheckEventDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // Day 0 and hour 0 are the lowest values these unsigned arguments can take, so no entry is too
    // old to be considered.
    const bool found = DiaryHolds(0, 0, EventID, EventSubID);
    return found != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// Sounds

BehaviourStatus BTTaskOstrakStartSoundFX::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // An empty name skips the entity lookup and leaves the mount null, which plays the sound
    // without a place in the scene.
    Entity* mount = MountToEntity.IsEmpty() ? nullptr : gEntityManager.FindEntityByName(MountToEntity.GetTextSafe());
    // SoundId is the one property of this task registered as BINDABLE, so it is read through
    // ReadBoundName rather than from the member. Reading the member directly would ignore a
    // binding made in the tree.
    const NameString sound = ReadBoundName(this, context, "SoundId", SoundId);
    // A tree whose bound sound name is empty plays nothing, quietly, and
    // keeps whatever sound it remembered under that name.
    if (sound.IsEmpty())
        return BEHAVIOUR_SUCCESS;
    // The returned id is the only handle to the playing sound. Unless it is stored below,
    // BTTaskOstrakStopSoundFX has nothing to stop it by.
    const uint32_t id =
        gSoundEntriesContainer.PlaySoundEntry(sound.GetTextSafe(), mount, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
    // Remembering comes after playing and is optional, so a missing blackboard or an empty name
    // doesn't keep the sound from starting. A new id replaces the one held under the same name,
    // and from then on a stop by that name reaches the newer sound only.
    AIBlackboard* board = GetBlackboard(context);
    if (board && !RememberSoundAs.IsEmpty())
        if (AISoundInstanceId* remembered = board->GetSoundInstanceId(RememberSoundAs))
            remembered->Value = int32_t(id);
    return BEHAVIOUR_SUCCESS;
}

// Counterpart of BTTaskOstrakStartSoundFX: the two meet only through the blackboard slot, so
// SoundName here must equal RememberSoundAs there, and both nodes must run on the same blackboard.
BehaviourStatus BTTaskOstrakStopSoundFX::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    if (!board || SoundName.IsEmpty())
        return BEHAVIOUR_SUCCESS;
    if (AISoundInstanceId* remembered = board->GetSoundInstanceId(SoundName))
    {
        // The slot stores the id as a signed number, so it is cast back to the unsigned type that
        // PlaySoundEntry returned. The round trip keeps the same bits.
        gSoundEngine.StopSound(uint32_t(remembered->Value), 0, 0.0f);
        // Clearing the slot keeps a later stop under this name from using the old id again.
        remembered->Value = 0;
    }
    return BEHAVIOUR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Visits, joining and combat mode

BehaviourStatus BTTaskOstrakEntityBeginVisit::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // The visits system does the work. Without a character nothing is started, yet the node still
    // succeeds, so a tree can't learn from the result whether a visit began.
    if (OstrakGameEntity* me = GetCharacter(context))
        gOstrakVisitsSystem.BeginVisit(me);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityJoinShelter::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Joining is requested by an event to the entity's own host, with no payload. The node reports
    // success without looking at any outcome, and also when there is no character.
    if (OstrakGameEntity* me = GetCharacter(context))
        me->GetHost().SendEvent(OSTRAK_EVENT_JOINSHELTER, nullptr, true);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityEnableCombatMode::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // Without a scene there are no dwellers to switch, and the node still succeeds.
    if (!gOstrakScene)
        return BEHAVIOUR_SUCCESS;
    // The list is walked by index and its length is read again on every pass, so the loop bound
    // follows the list if handling an event changes the number of dwellers.
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        // A slot in the dweller list may be null. It is skipped and the dwellers after it are
        // still told.
        if (!dweller)
            continue;
        // The request is built anew for each dweller, so whatever one receiver writes into it
        // can't reach the next. It lives on the stack and is gone at the end of the pass.
        OstrakCombatModeRequest request;
        request.Mode = Enable;
        request.Flag = true;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_SETCOMBATMODE, &request, true);
    }
    return BEHAVIOUR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Selection, intro, searches and groups

BehaviourStatus BTTaskOstrakEntityIsSelectedDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // CheckTarget chooses whom to test: the target from the blackboard or the entity that runs the
    // tree.
    OstrakGameEntity* tested = CheckTarget ? ConditionTarget(context) : GetCharacter(context);
    if (!tested)
    {
        // Having nobody to test is a failure even with InvertCondition set, so the inverted node
        // doesn't pass just because the target is missing. The error is printed for a missing
        // target only.
        if (CheckTarget)
            GameConsole::PrintError(0, "No target set in BTTaskOstrakEntityIsSelectedDecorator!");
        return BEHAVIOUR_FAILURE;
    }
    const OstrakDwellerSelection* focus = gOstrakGameDelegate.GetFocusData();
    // When there is no focus data, nobody counts as selected: the plain check fails and the
    // inverted one succeeds.
    const bool selected = focus && focus->GetSelected() == tested;
    return selected != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// Reaches the game flow through the current game state, so the answer depends on which state is
// active.
BehaviourStatus BTTaskOstrakIsDuringIntroDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    OstrakGameStateBase* state = gOstrakGameDelegate.GetCurrentState();
    const OstrakGameFlow* flow = state ? state->GetFlow() : nullptr;
    // A state without a flow, or no state at all, fails the node before InvertCondition is
    // applied. The inverted check therefore succeeds only when a flow exists and says the intro is
    // not running.
    if (!flow)
        return BEHAVIOUR_FAILURE;
    return flow->IsDuringIntro() != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// The registry keeps one entry per join and drops a searcher's entries when
// it leaves, so "joined" here means joined and not yet left.
BehaviourStatus BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator::OnCheckCondition(
    BehaviourTreeContext* context, int offset)
{
    (void)offset;
    Entity* target = ConditionTarget(context);
    LevelSearchRecordPool* pool = GetLevelSearchRecordPool();
    // With no target or no search registry there is no search to join, so the node fails.
    if (!target || !pool)
        return BEHAVIOUR_FAILURE;
    for (const LevelSearchRecord& search : *pool)
    {
        // Find gives a negative index when the entity isn't in the list, so searches without the
        // target are passed over.
        if (search.Searchers.Find(target) < 0)
            continue;
        // The first search that lists the target decides. If its searchers are the target and a
        // third character, the node succeeds; if this entity is among them too, it fails.
        return search.Searchers.Find(GetCharacter(context)) >= 0 ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
    }
    return BEHAVIOUR_FAILURE;
}

// Asks both characters for their personal info by event and compares the group tags. Neither
// side's tags are cached, so each check sees the current ones.
BehaviourStatus BTTaskOstrakEntityTargetHasTheSameGroupDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                  int offset)
{
    (void)offset;
    OstrakGameEntity* target = ConditionTarget(context);
    OstrakGameEntity* me = GetCharacter(context);
    if (!target || !me)
    {
        GameConsole::PrintError(0, "No target set in BTTaskOstrakEntityTargetHasTheSameGroupDecorator!");
        return BEHAVIOUR_FAILURE;
    }
    // Both structures start out default-built and are filled by the receivers of the events below,
    // so they must be declared before the events are sent and read only afterwards.
    OstrakPersonalInfo mine;
    OstrakPersonalInfo theirs;
    me->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &mine, true);
    target->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &theirs, true);
    bool shared = false;
    // One common tag is enough: tags A and B against B and C count as shared. If either side has
    // no tags, nothing is shared, so the plain check fails and the inverted one succeeds.
    for (const NameString& tag : mine.GroupTags)
        if (theirs.GroupTags.Find(tag) >= 0)
            shared = true;
    return shared != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// Near entities and noises

// Only characters (the dweller and enemy group bits) count; an entity
// without the value reads it as empty.
BehaviourStatus BTTaskOstrakEntityCheckNearEntitiesDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                              int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    // Without a character there is no position to search from. This counts as nothing found, so
    // the inverted check succeeds, just as it does at the end of the method.
    if (!me)
        return InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
    bool found = false;
    {
        // The results are read through static functions, so they are state shared by the class and
        // not held in this object. The block keeps the reading within the gatherer's lifetime.
        NearEntitiesGatherer gatherer;
        gatherer.InitWithEntitiesWhoseBoxIsWithinRange2D(OSTRAK_GROUP_ITEM, me->GetGlobalPosition(), Range);
        // The loop ends at the first match, since the answer is yes or no and further entities
        // can't change it.
        for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber() && !found; ++i)
        {
            OstrakGameEntity* other = AsCharacter(NearEntitiesGatherer::GetEntity(i));
            // The entity itself is left out, otherwise its own variable could satisfy the check.
            // Dead characters don't count either.
            if (!other || other == me || other->IsDead() || !other->IsInGroups(OSTRAK_GROUP_DWELLER | OSTRAK_GROUP_ENEMY))
                continue;
            const NameString* value = other->GetBlackboard().GetNameString(ValueName);
            // A null value is no match, and an empty AcceptedValues list matches nobody, so the
            // plain check then fails and the inverted one succeeds.
            if (value && AcceptedValues.Find(*value) >= 0)
                found = true;
        }
    }
    return found != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// First step of a check, claim and release cycle shared through the scene: this test looks for a
// claim near the position, OnStart places this entity's claim, and OnFinish takes it away.
BehaviourStatus BTTaskOstrakEntityCheckNoiseDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    const AIDestination* place = board ? board->GetDestination(KeyConditionGoToDestination()) : nullptr;
    // Without a scene or a position there is no claim to compare with, so the branch is let
    // through.
    if (!gOstrakScene || !place)
        return BEHAVIOUR_SUCCESS;
    // The fourth row of the transform is used as the position. Finding a claim is the failing
    // case, the reverse of the other checks here. The search isn't told who is asking, so it can't
    // leave out this entity's own claim.
    return gOstrakScene->FindNoiseNear(place->Transform.v[3], Range) ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityCheckNoiseDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // The claim is placed at the position under the go-to key, while the check above reads the
    // condition's key. The two positions agree only if both keys hold the same place.
    const AIDestination* place = board ? board->GetDestination(KeyGoToDestination()) : nullptr;
    OstrakGameEntity* me = GetCharacter(context);
    if (gOstrakScene && place && me)
        gOstrakScene->AddNoise(me, place->Transform.v[3]);
    // The node reports running even when no claim could be placed, so a missing scene, position or
    // character doesn't end the branch.
    return BEHAVIOUR_RUNNING;
}

// The claim goes however the branch ends, so a stale claim never blocks
// the others.
void BTTaskOstrakEntityCheckNoiseDecorator::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)offset, (void)aborted;
    if (gOstrakScene)
        gOstrakScene->RemoveNoise(GetCharacter(context));
}

// ---------------------------------------------------------------------------
// Property tables

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckLastNightsEventDecorator, BehaviourNode,
                      "Checks whether the given event happened last night.", 0)

void BTTaskOstrakEntityCheckLastNightsEventDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    // The short alias only keeps the member pointers readable. Each entry ties a property name to
    // the field that OnCheckCondition reads.
    typedef BTTaskOstrakEntityCheckLastNightsEventDecorator C;
    m->AddNameStringProperty("EventID", &C::EventID, 0, nullptr, "name of the event");
    m->AddNameStringProperty("EventSubID", &C::EventSubID, 0, nullptr,
                             "sub-name of the event; when empty, no filtering by sub-name");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "check that the event did not happen last night");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckEventDecorator, BehaviourNode,
                      "Checks whether the given event has happened.", 0)

void BTTaskOstrakEntityCheckEventDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckEventDecorator C;
    m->AddNameStringProperty("EventID", &C::EventID, 0, nullptr, "name of the event");
    m->AddNameStringProperty("EventSubID", &C::EventSubID, 0, nullptr,
                             "sub-name of the event; when empty, no filtering by sub-name");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "check that the event has not happened");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakStartSoundFX, BehaviourNode,
                      "Starts a sound from the sound table; always succeeds. Writes the remembered sound (optional).", 0)

void BTTaskOstrakStartSoundFX::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakStartSoundFX C;
    // Only SoundId may be bound. MountToEntity and RememberSoundAs are read straight from their
    // members in OnStart, so marking them BINDABLE here would need a change there as well.
    m->AddNameStringProperty("SoundId", &C::SoundId, BINDABLE, nullptr, "id of the sound in the sound table");
    m->AddNameStringProperty("MountToEntity", &C::MountToEntity, 0, nullptr,
                             "name of the entity to which the sound is mounted; when empty, the sound plays without "
                             "a place in the scene");
    m->AddNameStringProperty("RememberSoundAs", &C::RememberSoundAs, 0, nullptr,
                             "name under which the sound is remembered; needed only when a tree is to stop the sound "
                             "later");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakStopSoundFX, BehaviourNode,
                      "Stops a sound started earlier by BTTaskOstrakStartSoundFX; always succeeds. Reads the "
                      "remembered sounds.", 0)

void BTTaskOstrakStopSoundFX::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("SoundName", &BTTaskOstrakStopSoundFX::SoundName, 0, nullptr,
                             "name under which the sound was remembered");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityBeginVisit, BehaviourNode,
                      "Starts a neighbourly visit by this entity; always succeeds.", 0)

void BTTaskOstrakEntityBeginVisit::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityJoinShelter, BehaviourNode,
                      "Makes the dweller join the shelter; always succeeds.", 0)

void BTTaskOstrakEntityJoinShelter::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityEnableCombatMode, BehaviourNode,
                      "Switches combat mode on or off for all dwellers; always succeeds.", 0)

void BTTaskOstrakEntityEnableCombatMode::RegisterProperties(RTTIPropertyManager* m)
{
    // The value is copied into every request that OnStart sends, so one node switches all dwellers
    // the same way.
    m->AddBoolProperty("Enable", &BTTaskOstrakEntityEnableCombatMode::Enable, 0, nullptr,
                       "switch combat mode on (true) or off (false)");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsSelectedDecorator, BehaviourNode,
                      "Checks whether the entity is selected by the player. Reads the target (optional).", 0)

void BTTaskOstrakEntityIsSelectedDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsSelectedDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "inverts the condition");
    m->AddBoolProperty("CheckTarget", &C::CheckTarget, 0, nullptr,
                       "check the target instead of this entity; with no target set the node fails");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakIsDuringIntroDecorator, BehaviourNode,
                      "Checks whether the intro (the camera's approach at the start of the game) is running. The "
                      "condition is checked only on entering the decorator; the decorator does not interrupt "
                      "its subtree when the intro ends.", 0)

void BTTaskOstrakIsDuringIntroDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    // Inversion doesn't apply when there is no game flow; the node fails either way.
    m->AddBoolProperty("InvertCondition", &BTTaskOstrakIsDuringIntroDecorator::InvertCondition, 0, nullptr,
                       "inverts the condition");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator, BehaviourNode,
                      "Checks whether the target is in a search in which this entity has not taken part yet; without "
                      "a target the node fails. Reads the target.", 0)

void BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityTargetHasTheSameGroupDecorator, BehaviourNode,
                      "Checks whether this entity and the target share a group tag. Reads the target.", 0)

void BTTaskOstrakEntityTargetHasTheSameGroupDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "InvertCondition", &BTTaskOstrakEntityTargetHasTheSameGroupDecorator::InvertCondition, 0, nullptr,
        "inverts the condition");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckNearEntitiesDecorator, BehaviourNode,
                      "Checks whether entities whose variables hold given values are nearby.", 0)

void BTTaskOstrakEntityCheckNearEntitiesDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckNearEntitiesDecorator C;
    m->AddFloatProperty("Range", &C::Range, 0, nullptr, "range within which entities are sought");
    m->AddNameStringProperty("ValueName", &C::ValueName, 0, nullptr, "name of the variable tested in the entities");
    // A list has no dedicated call like the single values around it, so its kind is given as the
    // template argument NameList.
    m->AddMemberProperty<NameList>("AcceptedValues", &C::AcceptedValues, 0, nullptr,
                                   "an entity counts when its variable named ValueName holds one of these values");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "inverts the condition");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckNoiseDecorator, BehaviourNode,
                      "Makes sure that only one entity investigates a sound within a given range: when one entity "
                      "already runs the subtree below such a node for a position within the radius, the "
                      "decorator fails for the next entity. Reads the position.", 0)

void BTTaskOstrakEntityCheckNoiseDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    // The radius belongs to the node that checks, not to the claim. With a claim 4 units away, a
    // node with Range 5 is refused while one with Range 3 may start.
    m->AddFloatProperty("Range", &BTTaskOstrakEntityCheckNoiseDecorator::Range, 0, nullptr,
                        "radius within which an investigation already under way is looked for");
}
