// The sensor condition decorator: what the character hears and sees, filtered,
// counted, staged and remembered.
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/GameConsole.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// The names and lists point at the node's own fields, or at the values a
// binding supplied, kept in the Bound* members; not copied or moved.
struct BTTaskOstrakEntitySensorConditionDecorator::Settings
{
    // Has to be spelled out, because declaring the copy constructor below removes the implicit
    // default one. It leaves the plain fields unset, so ReadSettings must run before any of them
    // is read.
    Settings() = default;
    // A copy's pointers would still aim at the Bound* members of the source and dangle once that
    // object is gone.
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    int32_t AtLeastVisible;
    float MaxDistVisible;
    int32_t AtLeastHeard;
    float MaxDistHeard;
    bool SaveHeard;
    bool SaveSighted;
    bool OnlyActive;
    bool IgnoreCovers;
    // The pointers are valid only while both the node and this object live, which holds for a
    // Settings local to one call.
    const NameString* TargetTag;
    const NameString* SoundTag;
    bool Break;
    bool FirstTime;
    const DynArray<NameString>* AdditionalTags;
    const DynArray<NameString>* ExcludeTags;
    const NameString* MemoryName;
    bool FirstTimePerTarget;
    // A target must carry a tag (TargetTag or one of AdditionalTags).
    bool NeedsTag;

    // Filled only when the node has bindings; otherwise they stay empty and the pointers above
    // lead to the node's fields.
    NameString BoundTargetTag, BoundSoundTag, BoundMemoryName;
    DynArray<NameString> BoundAdditionalTags, BoundExcludeTags;
};

namespace
{
// The group test guards the cast: only a game entity has tags to ask for. The entity must not be
// null.
bool CarriesTag(Entity* entity, const NameString& tag)
{
    return entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY) && static_cast<OstrakGameEntity*>(entity)->HasTagName(tag);
}

DynArray<NameString> GroupTagsOf(Entity* entity)
{
    // The receiver fills this local through the event. For null, or an entity that is no game
    // entity, no event is sent and the list is that of a newly built info.
    OstrakPersonalInfo info;
    if (entity && entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        static_cast<OstrakGameEntity*>(entity)->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &info, true);
    return info.GroupTags;
}

// Two empty lists share nothing, so with SameGroupAsMine a character without group tags accepts no
// target.
bool ShareATag(const DynArray<NameString>& a, const DynArray<NameString>& b)
{
    for (const NameString& x : a)
        for (const NameString& y : b)
            if (x == y)
                return true;
    return false;
}

bool Within(const Vector& from, const Vector& to, float range)
{
    // Compares squares, which spares a square root, and ignores height. With a range of 5, a
    // target 3 away in x, 4 in z and 10 in height gives 9 + 16 = 25, which is not above 25 and
    // passes. A range of 0 admits only the same spot; a negative one admits any distance.
    return range < 0.0f || DistanceSquaredXZ(from, to) <= range * range;
}

// Remembers the entity under the name at its current position: an existing
// memory of the pair moves, a new one is added and logged.
void Remember(AIBlackboard& board, Entity* entity, const NameString& name)
{
    RememberedEnemyList* list = board.GetRememberedEnemies(KeyRememberedEnemies());
    if (!list || !entity)
        return;
    const Vector position = entity->GetGlobalPosition();
    // Both entity and name must match, so one entity remembered under two names holds two separate
    // memories. The loop goes by reference because it changes the stored element.
    for (AIRememberedEnemy& memory : *list)
        if (memory.Target.Get() == entity && memory.Name == name)
        {
            memory.Position = position;
            return;
        }
    AIRememberedEnemy memory;
    memory.Target = SafePointer<Entity>(entity);
    memory.Position = position;
    memory.Name = name;
    list->Add(memory);
    GameConsole::Print(0, 0, "Remembering enemy with name: %s as: %s at: %f %f %f", entity->GetNameText(),
                       name.GetTextSafe(), double(position.x), double(position.y), double(position.z));
}
}  // namespace

// Fills every field of the settings in either branch. The callers run it anew on each call, so a
// bound value may change between the check, the start and an update.
void BTTaskOstrakEntitySensorConditionDecorator::ReadSettings(BehaviourTreeContext* context, Settings& s) const
{
    // The speaker lookup is taken only when there are bindings and a context with active speakers;
    // otherwise the names and lists are pointed at, not copied.
    if (Listeners.Size() == 0 || !context || !context->ActiveSpeakers)
    {
        // Nothing is bound: the node's own values, as they stand.
        s.AtLeastVisible = AtLeastVisibleEnemies;
        s.MaxDistVisible = MaxDistToVisibleEnemies;
        s.AtLeastHeard = AtLeastHeardEnemies;
        s.MaxDistHeard = MaxDistToHeardEnemies;
        s.SaveHeard = SaveLastHeardPos;
        s.SaveSighted = SaveLastSightedPos;
        s.OnlyActive = OnlyActiveTargets;
        s.IgnoreCovers = IgnoreCovers;
        s.TargetTag = &TargetTag;
        s.SoundTag = &SoundTag;
        s.Break = BreakOnTargetOutOfRange;
        s.FirstTime = FirstTime;
        s.AdditionalTags = &AdditionalTargetTags;
        s.ExcludeTags = &ExcludeTargetTags;
        s.MemoryName = &SaveAsRememberedEntityName;
        s.FirstTimePerTarget = FirstTimePerTarget;
    }
    else
    {
        // The strings repeat the names given in RegisterProperties; a property renamed there must
        // be renamed here as well. The node's own value goes along with each read.
        s.AtLeastVisible = ReadBoundInt(context, "AtLeastVisibleEnemies", AtLeastVisibleEnemies);
        s.MaxDistVisible = ReadBoundFloat(context, "MaxDistToVisibleEnemies", MaxDistToVisibleEnemies);
        s.AtLeastHeard = ReadBoundInt(context, "AtLeastHeardEnemies", AtLeastHeardEnemies);
        s.MaxDistHeard = ReadBoundFloat(context, "MaxDistToHeardEnemies", MaxDistToHeardEnemies);
        s.SaveHeard = ReadBoundBool(context, "SaveLastHeardPos", SaveLastHeardPos);
        s.SaveSighted = ReadBoundBool(context, "SaveLastSightedPos", SaveLastSightedPos);
        s.OnlyActive = ReadBoundBool(context, "OnlyActiveTargets", OnlyActiveTargets);
        s.IgnoreCovers = ReadBoundBool(context, "IgnoreCovers", IgnoreCovers);
        // The result is stored in the settings first and pointed at afterwards; a pointer to the
        // returned temporary would dangle after this statement.
        s.BoundTargetTag = ReadBoundName(this, context, "TargetTag", TargetTag);
        s.TargetTag = &s.BoundTargetTag;
        s.BoundSoundTag = ReadBoundName(this, context, "SoundTag", SoundTag);
        s.SoundTag = &s.BoundSoundTag;
        s.Break = ReadBoundBool(context, "BreakOnTargetOutOfRange", BreakOnTargetOutOfRange);
        s.FirstTime = ReadBoundBool(context, "FirstTime", FirstTime);
        s.BoundAdditionalTags = ReadBoundNameList(this, context, "AdditionalTargetTags", AdditionalTargetTags);
        s.AdditionalTags = &s.BoundAdditionalTags;
        s.BoundExcludeTags = ReadBoundNameList(this, context, "ExcludeTargetTags", ExcludeTargetTags);
        s.ExcludeTags = &s.BoundExcludeTags;
        s.BoundMemoryName = ReadBoundName(this, context, "SaveAsRememberedEntityName", SaveAsRememberedEntityName);
        s.MemoryName = &s.BoundMemoryName;
        s.FirstTimePerTarget = ReadBoundBool(context, "FirstTimePerTarget", FirstTimePerTarget);
    }
    // Worked out last, as it reads through pointers that both branches have only now set.
    s.NeedsTag = !s.TargetTag->IsEmpty() || s.AdditionalTags->Size() > 0;
}

namespace
{
// The entity against the settings' tag rule: one of the wanted tags (when
// any is set) and none of the excluded ones. game: the entity as a game
// entity, or null (such an entity carries no tags).
template <class S>
inline bool PassesTagRule(const S& s, Entity* entity, OstrakGameEntity* game)
{
    // With no wanted tag set, an entity that is no game entity gets past this block; with one set,
    // it is turned away. A template on S lets this free function take the decorator's nested
    // Settings without naming it.
    if (s.NeedsTag)
    {
        if (!game)
            return false;
        // One wanted tag is enough. An empty TargetTag is passed over, so the additional tags
        // alone decide then; the loop below stops at the first hit.
        bool carries = !s.TargetTag->IsEmpty() && game->HasTagName(*s.TargetTag);
        for (int i = 0; !carries && i < s.AdditionalTags->Size(); ++i)
            carries = game->HasTagName((*s.AdditionalTags)[i]);
        if (!carries)
            return false;
    }
    // Exclusion outranks the wanted tags: with TargetTag A, additional tag B and excluded tag C,
    // an entity carrying B passes, but one carrying B and C does not.
    for (const NameString& tag : *s.ExcludeTags)
        if (CarriesTag(entity, tag))
            return false;
    return true;
}

// For callers that have not yet looked at the entity's groups. The sight loops pass the cast
// pointer themselves and so avoid testing the group twice.
template <class S>
inline bool PassesTagRule(const S& s, Entity* entity)
{
    const bool game = entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY);
    return PassesTagRule(s, entity, game ? static_cast<OstrakGameEntity*>(entity) : nullptr);
}
}  // namespace

// Puts the choice into the blackboard's condition slots, which are separate from the slots OnStart
// writes, after keeping their former content in the node's own data for OnConditionRejected.
void BTTaskOstrakEntitySensorConditionDecorator::Stage(AIBlackboard& board, OwnData& own, const Settings& settings,
                                                       const Vector& position, Entity* entity) const
{
    AIDestination* destination = board.GetDestination(KeyConditionGoToDestination());
    AITarget* target = board.GetTarget(KeyConditionAttackTarget());
    if (destination)
        own.SavedConditionDestination = *destination;
    own.SavedConditionTarget = target ? target->Target.Get() : nullptr;
    // With a memory name the condition slots stay as they are: the choice then lives only in the
    // own data, from which OnStart makes the memory.
    if (!settings.MemoryName->IsEmpty())
        return;
    PointAt(destination, position, false);
    if (target)
        target->Target = SafePointer<Entity>(entity);
}

// Hearing and sight are tested in turn and both must reach their least count. The chosen entries
// go into the own data, where OnStart and OnUpdate find them; the Settings object ends with this
// call.
BehaviourStatus BTTaskOstrakEntitySensorConditionDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                             int offset)
{
    OstrakGameEntity* character = GetCharacter(context);
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!character || !own)
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = character->GetBlackboard();
    Settings s;
    ReadSettings(context, s);
    const Vector here = character->GetGlobalPosition();
    // Fetched once before the loops, since GroupTagsOf sends an event. The list stays empty and
    // unread when SameGroupAsMine is off.
    DynArray<NameString> myGroups;
    if (SameGroupAsMine)
        myGroups = GroupTagsOf(character);

    // Hearing; nothing to count when no noise is asked for.
    const bool hearing = s.AtLeastHeard != 0;
    AIHeardTargetList* heard = hearing ? board.GetHearingTargets(KeyHearingTargets()) : nullptr;
    int lastHeard = -1;
    int heardCount = 0;
    for (int i = 0; heard && i < heard->Size(); ++i)
    {
        const AIHeardTarget& element = (*heard)[i];
        const OstrakSoundEntry* noise = element.Noise.Get();
        // The entry refers to its noise through a handle that may have become empty, so it is
        // tested before use.
        if (!noise)
            continue;
        // The tag, group and sound tag tests apply only to a noise that has an owner; one without
        // goes straight to the tests of time, state and distance.
        if (Entity* source = noise->Owner.Get())
        {
            if (!PassesTagRule(s, source) || (SameGroupAsMine && !ShareATag(GroupTagsOf(source), myGroups)))
                continue;
            if (!s.SoundTag->IsEmpty() && !(noise->Tag == *s.SoundTag))
                continue;
        }
        // FirstTime wants an update count of 0. Reported is the mark OnStart leaves on a chosen
        // entry. The distance is taken to where the noise was made, not to where its owner is now.
        if ((s.FirstTime && element.UpdatesSinceHeard != 0) || (s.OnlyActive && element.Lost != 0) ||
            (s.FirstTimePerTarget && element.Reported) || !Within(here, noise->Position, s.MaxDistHeard))
            continue;
        // Overwritten by each entry that passes, so the choice is the last one in list order, not
        // the nearest. If entries 0, 2 and 5 pass, this ends at 5 and the count at 3.
        lastHeard = i;
        ++heardCount;
    }
    if (heardCount < s.AtLeastHeard)
        return BEHAVIOUR_FAILURE;
    // A choice of an earlier evaluation is not watched by this run.
    own->HeardChosen = 0;
    own->HeardNoise = nullptr;
    own->HeardSource = nullptr;
    // A passed count does not prove there is an entry, as a negative minimum passes with none; the
    // index test keeps -1 from reaching the list.
    if (s.SaveHeard && s.AtLeastHeard != 0 && lastHeard >= 0)
    {
        OstrakSoundEntry* noise = (*heard)[lastHeard].Noise.Get();
        // May be null. The sound then still gives a position, but no target to attack, remember or
        // watch.
        Entity* source = noise->Owner.Get();
        Stage(board, *own, s, noise->Position, source);
        own->HeardNoise = noise;
        // Position and owner are kept apart from the noise, so that OnStart can use them without
        // reading the noise again.
        own->HeardPosition = noise->Position;
        own->HeardSource = source;
        own->HeardIndex = lastHeard;
        own->HeardChosen = 1;
    }

    // Sight. The settings the loop tests are held in locals: the calls in
    // the loop would make the compiler load them again for every target.
    AISightTargetList* seen = board.GetSightTargets(KeySightTargets());
    int lastSeen = -1;
    int seenCount = 0;
    const bool firstTime = s.FirstTime;
    const bool onlyActive = s.OnlyActive;
    // The common rule, one wanted tag and nothing excluded, tested directly.
    const NameString* onlyTag = s.NeedsTag && !s.TargetTag->IsEmpty() && s.AdditionalTags->Size() == 0 &&
                                        s.ExcludeTags->Size() == 0
                                    ? s.TargetTag
                                    : nullptr;
    for (int i = 0; seen && i < seen->Size(); ++i)
    {
        const AISightTarget& sight = (*seen)[i];
        Entity* entity = sight.Target.Get();
        // The cheapest tests stand first and read only the sight entry; the entity is not asked
        // for anything until they pass.
        if (!entity || (firstTime && sight.UpdatesSinceSeen != 0) || (onlyActive && sight.Lost != 0))
            continue;
        const bool game = entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY);
        OstrakGameEntity* other = game ? static_cast<OstrakGameEntity*>(entity) : nullptr;
        // The tags first: they turn most of what is seen away.
        if (onlyTag ? !other || !other->HasTagName(*onlyTag) : !PassesTagRule(s, entity, other))
            continue;
        // An entity that is no game entity has no state of death to ask about and is never dropped
        // here.
        if (FilterOutDeadBodies && other && other->IsDead())
            continue;
        // Unless covers are ignored, a target needs at least one observer. An entity that is no
        // game entity has no such list, so it counts only with IgnoreCovers on.
        if (!s.IgnoreCovers && (!other || other->GetObservers().Size() == 0))
            continue;
        // Placed late because GroupTagsOf sends an event and builds a list for each target that
        // gets this far.
        if (SameGroupAsMine && !ShareATag(GroupTagsOf(entity), myGroups))
            continue;
        if ((s.FirstTimePerTarget && sight.Reported) || !Within(here, entity->GetGlobalPosition(), s.MaxDistVisible))
            continue;
        // As with sounds, the last passing entry in list order is the one chosen.
        lastSeen = i;
        ++seenCount;
    }
    // A minimum of 0 passes whatever is seen, and the block below then stages no target either.
    if (seenCount < s.AtLeastVisible)
        return BEHAVIOUR_FAILURE;
    own->SeenEntity = nullptr;
    if (s.SaveSighted && s.AtLeastVisible != 0 && lastSeen >= 0)
    {
        Entity* entity = (*seen)[lastSeen].Target.Get();
        // Staged after the sound, so when both are saved and no memory name is given, the
        // condition slots end up with the seen target and its position.
        Stage(board, *own, s, entity->GetGlobalPosition(), entity);
        own->SeenEntity = entity;
        own->SeenIndex = lastSeen;
    }
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakEntitySensorConditionDecorator::OnConditionRejected(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    // A null saved target stands for nothing to put back, in which case neither slot is touched.
    if (!own || !board || !own->SavedConditionTarget)
        return;
    if (AIDestination* destination = board->GetDestination(KeyConditionGoToDestination()))
        *destination = own->SavedConditionDestination;
    if (AITarget* target = board->GetTarget(KeyConditionAttackTarget()))
        target->Target = SafePointer<Entity>(own->SavedConditionTarget);
    // Cleared so that a second rejection without a new check in between does not restore the same
    // values again.
    own->SavedConditionTarget = nullptr;
}

// Turns the choice of the preceding check into the real destination and target, or into a memory.
// It works from the own data, not from the condition slots, which hold no choice when a memory
// name is set.
BehaviourStatus BTTaskOstrakEntitySensorConditionDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    if (!own || !board)
        return BEHAVIOUR_FAILURE;
    Settings s;
    ReadSettings(context, s);
    // Repeats the terms under which the check saved a sound; HeardChosen tells whether one was
    // picked in fact, also when it has no owner.
    if (s.SaveHeard && s.AtLeastHeard != 0 && own->HeardChosen)
    {
        AIHeardTargetList* heard = board->GetHearingTargets(KeyHearingTargets());
        // The mark makes later checks with FirstTimePerTarget pass this entry over. The size is
        // tested because the index was taken during the check and the list may be shorter by now.
        if (s.FirstTimePerTarget && heard && own->HeardIndex < heard->Size())
            (*heard)[own->HeardIndex].Reported = 1;
        if (s.MemoryName->IsEmpty())
        {
            // A sound leads to the spot where it was made, even if its source has moved since.
            PointAt(board->GetDestination(KeyGoToDestination()), own->HeardPosition, true);
            if (AITarget* target = board->GetTarget(KeyAttackTarget()))
                target->Target = SafePointer<Entity>(own->HeardSource);
        }
        else if (own->HeardSource)
            Remember(*board, own->HeardSource, *s.MemoryName);
    }
    // Comes after the sound, so where both were chosen and no memory name is given, the seen
    // target overwrites the heard one in the destination and the target.
    if (s.SaveSighted && s.AtLeastVisible != 0 && own->SeenEntity)
    {
        AISightTargetList* seen = board->GetSightTargets(KeySightTargets());
        if (s.FirstTimePerTarget && seen && own->SeenIndex < seen->Size())
            (*seen)[own->SeenIndex].Reported = 1;
        if (!s.MemoryName->IsEmpty())
            Remember(*board, own->SeenEntity, *s.MemoryName);
        else
        {
            // Reads the entity's position anew, so the destination is where the target stands at
            // the start, not where it stood at the check.
            PointAt(board->GetDestination(KeyGoToDestination()), own->SeenEntity->GetGlobalPosition(), true);
            if (AITarget* target = board->GetTarget(KeyAttackTarget()))
                target->Target = SafePointer<Entity>(own->SeenEntity);
        }
    }
    return BEHAVIOUR_RUNNING;
}

// Keeps the node running while what was chosen still passes. With both a heard and a seen choice,
// both must hold: the heard part can only fail or fall through to the seen part.
BehaviourStatus BTTaskOstrakEntitySensorConditionDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    Settings s;
    ReadSettings(context, s);
    // Without Break the node never ends from here, whatever becomes of the target.
    if (!s.Break)
        return BEHAVIOUR_RUNNING;
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* character = GetCharacter(context);
    if (!own || !character)
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = character->GetBlackboard();
    // A sound without an owner leaves this null and is not watched.
    if (own->HeardSource)
    {
        bool found = false;
        const AIHeardTargetList* heard = board.GetHearingTargets(KeyHearingTargets());
        for (int i = 0; heard && !found && i < heard->Size(); ++i)
        {
            const AIHeardTarget& element = (*heard)[i];
            const OstrakSoundEntry* noise = element.Noise.Get();
            Entity* source = noise ? noise->Owner.Get() : nullptr;
            // Looks for any noise of the same source, so a newer sound can take the place of the
            // chosen one. Reported is left out on purpose of the rule: OnStart may have just set
            // it, and testing it would end the run at once. A source implies a noise, so reading
            // its tag is covered by the first test.
            found = source && source == own->HeardSource && PassesTagRule(s, source) &&
                    (s.SoundTag->IsEmpty() || noise->Tag == *s.SoundTag) && !(s.OnlyActive && element.Lost != 0);
        }
        if (!found)
            return BEHAVIOUR_FAILURE;
    }
    if (own->SeenEntity)
    {
        const AISightTargetList* seen = board.GetSightTargets(KeySightTargets());
        // Finds the target by identity, not by the index kept at the check, as entries may have
        // moved since then.
        for (int i = 0; seen && i < seen->Size(); ++i)
        {
            const AISightTarget& sight = (*seen)[i];
            Entity* entity = sight.Target.Get();
            if (!entity || entity != own->SeenEntity)
                continue;
            OstrakGameEntity* other =
                entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY) ? static_cast<OstrakGameEntity*>(entity) : nullptr;
            // An entry that no longer passes is skipped rather than failed at once; the node fails
            // only when the whole list holds no passing entry for the target.
            if ((FilterOutDeadBodies && other && other->IsDead()) || !PassesTagRule(s, entity, other) ||
                (s.OnlyActive && sight.Lost != 0) || (!s.IgnoreCovers && (!other || other->GetObservers().Size() == 0)))
                continue;
            return BEHAVIOUR_RUNNING;
        }
        return BEHAVIOUR_FAILURE;
    }
    // Reached when no seen target was chosen; a heard one, if there was any, has just been
    // confirmed.
    return BEHAVIOUR_RUNNING;
}

void BTTaskOstrakEntitySensorConditionDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    // Only the flag and the pointers need clearing. The indices and positions are read only behind
    // HeardChosen or SeenEntity, and the saved destination only behind SavedConditionTarget.
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
    {
        own->HeardChosen = 0;
        own->HeardNoise = nullptr;
        own->HeardSource = nullptr;
        own->SeenEntity = nullptr;
        own->SavedConditionTarget = nullptr;
    }
}

void BTTaskOstrakEntitySensorConditionDecorator::GetDebugInfo(BehaviourTreeContext* context,
                                                               NameString* labelAndValue) const
{
    AttackTargetDebugInfo(context, labelAndValue);
}

// ---------------------------------------------------------------------------
// Property table

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySensorConditionDecorator, BehaviourNode,
                     "Tests what the sight and hearing sensors perceive. Reads the sensor data; writes the position "
                     "and the target, or a remembered entity when SaveAsRememberedEntityName is given.", 0)

void BTTaskOstrakEntitySensorConditionDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntitySensorConditionDecorator C;
    m->AddIntProperty("AtLeastVisibleEnemies", &C::AtLeastVisibleEnemies, BINDABLE, nullptr,
                      "least number of seen targets that meets the condition");
    m->AddFloatProperty("MaxDistToVisibleEnemies", &C::MaxDistToVisibleEnemies, BINDABLE, nullptr,
                        "sight range in which targets count; negative: any distance");
    // The default of the tree data matters for cost too: at 0 the hearing list is not even
    // fetched.
    m->AddIntProperty("AtLeastHeardEnemies", &C::AtLeastHeardEnemies, BINDABLE, nullptr,
                      "least number of heard targets that meets the condition");
    m->AddFloatProperty("MaxDistToHeardEnemies", &C::MaxDistToHeardEnemies, BINDABLE, nullptr,
                        "hearing range in which targets count; negative: any distance");
    m->AddBoolProperty("SaveLastHeardPos", &C::SaveLastHeardPos, BINDABLE, nullptr,
                       "save position and target of the last heard sound that passed");
    m->AddBoolProperty("SaveLastSightedPos", &C::SaveLastSightedPos, BINDABLE, nullptr,
                       "save position and target of the last seen target that passed");
    m->AddBoolProperty("OnlyActiveTargets", &C::OnlyActiveTargets, BINDABLE, nullptr,
                       "only targets seen or heard now; off: remembered ones count too");
    m->AddBoolProperty("IgnoreCovers", &C::IgnoreCovers, BINDABLE, nullptr, "count targets hidden in covers as seen");
    // Empty asks for no tag; with additional tags set, any one of them will do.
    m->AddNameStringProperty("TargetTag", &C::TargetTag, BINDABLE, nullptr, "tag a target must have to count");
    m->AddNameStringProperty("SoundTag", &C::SoundTag, BINDABLE, nullptr, "tag a sound must have to count");
    m->AddBoolProperty("BreakOnTargetOutOfRange", &C::BreakOnTargetOutOfRange, BINDABLE, nullptr,
                       "fail when the chosen target no longer passes");
    m->AddBoolProperty("FirstTime", &C::FirstTime, BINDABLE, nullptr,
                       "count only targets that appeared in the latest sensor update");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "AdditionalTargetTags", &C::AdditionalTargetTags, BINDABLE, nullptr, "further tags a target may have");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "ExcludeTargetTags", &C::ExcludeTargetTags, BINDABLE, nullptr, "a target with any of these does not count");
    // Registered without BINDABLE, like SameGroupAsMine: neither is part of Settings, and the code
    // reads both straight from the node.
    m->AddBoolProperty("FilterOutDeadBodies", &C::FilterOutDeadBodies, 0, nullptr, "dead targets do not count");
    m->AddNameStringProperty("SaveAsRememberedEntityName", &C::SaveAsRememberedEntityName, BINDABLE, nullptr,
                             "remember the target under this name instead of making it the target");
    m->AddBoolProperty("SameGroupAsMine", &C::SameGroupAsMine, 0, nullptr,
                       "count only targets sharing a group tag with this entity");
    // Works through the Reported mark on the sensor's own entry, so another node that reads the
    // same list with this setting passes the marked target over too.
    m->AddBoolProperty("FirstTimePerTarget", &C::FirstTimePerTarget, BINDABLE, nullptr,
                       "catch a target only once until the sensor perceives it anew");
}
