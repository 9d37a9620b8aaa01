// Property tables of the memory and in-sight tasks (the sensor condition's
// is beside its logic in OstrakBTTaskSensorCondition.cpp).
#include "Ostrak/Tasks/OstrakBTTaskPerception.h"

#include <string>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/UI/OstrakHudScreen.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// The walking link the character is on (-1: none), as its movement answers.
int32_t LinkIndexOf(OstrakGameEntity* character)
{
    // The event carries a pointer to link and the answer is written through it, so when nothing
    // answers, the -1 set here is what the caller gets.
    int32_t link = -1;
    character->GetHost().SendEvent(OSTRAK_EVENT_GETCURRENTLINKINDEX, &link, true);
    return link;
}

// Where the entity's own movement will stop it; its position when it does
// not move along a path (or is no game entity).
Vector StopPositionOf(Entity* entity, int32_t linkIndex)
{
    // The query serves as both question and answer: Position is filled with the present position
    // first, and a handler overwrites it with the stopping point. Without an answer the present
    // position comes back unchanged.
    OstrakStopPositionQuery query;
    query.Position = entity->GetGlobalPosition();
    query.LinkIndex = linkIndex;
    // The group test guards the cast. An entity outside this group must not be treated as an
    // OstrakGameEntity, so it keeps the position set above.
    if (entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        static_cast<OstrakGameEntity*>(entity)->GetHost().SendEvent(OSTRAK_EVENT_GETPOTENTIALSTOPPOSITION, &query,
                                                                    true);
    return query.Position;
}

// A null entity is a valid argument and empties the target. A board that has no target under this
// name is left as it is, without an error.
void SetTarget(AIBlackboard& board, const char* name, Entity* entity)
{
    if (AITarget* target = board.GetTarget(NameString(name)))
        target->Target = SafePointer<Entity>(entity);
}

bool Listed(const DynArray<NameString>& names, const NameString& name)
{
    // An empty list gives false. Callers for which no names means any name must test the size
    // themselves before they call this.
    for (const NameString& n : names)
        if (n == name)
            return true;
    return false;
}

bool CarriesTag(Entity* entity, const NameString& tag)
{
    // The group test has to stay on the left: it short-circuits, so the cast and the tag lookup
    // run for game entities alone.
    return entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY) && static_cast<OstrakGameEntity*>(entity)->HasTagName(tag);
}

// The source of a heard element, or null.
Entity* SourceOf(const AIHeardTarget& element)
{
    // Two links can be broken here, the sound entry and its owner. Either one gives null, so
    // callers test the result before they use it.
    const OstrakSoundEntry* noise = element.Noise.Get();
    return noise ? noise->Owner.Get() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Remembering and recalling entities.

BehaviourStatus BTTaskOstrakEntityRememberedEnemy::OnStart(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* character = GetCharacter(context);
    if (!character)
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = character->GetBlackboard();
    // Target and list are tested together further down, so a missing one fails both tasks,
    // Remember and Forget, before anything is changed.
    Entity* target = TargetIn(board, "AttackTarget");
    const NameString name = ReadBoundName(this, context, "WithName", WithName);
    const int32_t link = LinkIndexOf(character);
    RememberedEnemyList* list = board.GetRememberedEnemies(KeyRememberedEnemies());
    if (!target || !list)
        return BEHAVIOUR_FAILURE;
    if (Task == TASK_FORGET)
    {
        // Walks from the end so that removing entry i leaves the lower indices, still to be
        // visited, valid. An empty name matches each memory of the target, whatever it was
        // remembered as. Finding nothing to forget is still a success.
        for (int i = list->Size() - 1; i >= 0; --i)
            if ((*list)[i].Target.Get() == target && (name.IsEmpty() || (*list)[i].Name == name))
                list->Remove(i);
        return BEHAVIOUR_SUCCESS;
    }
    // Refreshes an existing memory instead of adding a second one. With an empty name the first
    // memory of the target is taken and keeps its own name: if the target is known as "A",
    // remembering it anonymously just moves "A". Remembering it as "B" finds no match and adds a
    // second entry for the same entity.
    for (AIRememberedEnemy& memory : *list)
        if (memory.Target.Get() == target && (name.IsEmpty() || memory.Name == name))
        {
            memory.Position = StopPositionOf(target, link);
            return BEHAVIOUR_SUCCESS;
        }
    AIRememberedEnemy memory;
    memory.Target = SafePointer<Entity>(target);
    // Stores the place where the target will come to rest, not the point it is passing now, so a
    // later go-to leads to the end of its movement.
    memory.Position = StopPositionOf(target, link);
    memory.Name = name;
    list->Add(memory);
    GameConsole::Print(0, 0, "Remembering enemy with name: %s as: %s at: %f %f %f", target->GetNameText(),
                       name.GetTextSafe(), double(memory.Position.x), double(memory.Position.y),
                       double(memory.Position.z));
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakEntityRememberedEnemy::GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const
{
    // The argument is an array of two: the label at index 0 and the value at index 1. Both are
    // written here, so the caller must provide room for both.
    if (!labelAndValue)
        return;
    labelAndValue[0] = WithName;
    // The context may be null, and then there is no board and no list. The loop tests the list on
    // each pass, so the value simply comes out empty.
    AIBlackboard* board = context ? GetBlackboard(context) : nullptr;
    const RememberedEnemyList* list = board ? board->GetRememberedEnemies(KeyRememberedEnemies()) : nullptr;
    std::string names;
    // Entities that are gone are left out, so the text can show fewer names than the list has
    // entries. Each name is followed by a separator, the last one included.
    for (int i = 0; list && i < list->Size(); ++i)
        if (const Entity* entity = (*list)[i].Target.Get())
        {
            names += entity->GetNameText();
            names += ", ";
        }
    // The debugger's line holds 1023 characters.
    if (names.size() > 1023)
        names.resize(1023);
    labelAndValue[1] = NameString(names.c_str());
}

void BTTaskOstrakEntityRememberedEnemyDecorator::GetDebugInfo(BehaviourTreeContext* context,
                                                              NameString* labelAndValue) const
{
    if (!labelAndValue)
        return;
    labelAndValue[0] = NameString(GetDebugInfoLabel());
    // The value is emptied before the early returns, so no text from an earlier call is left when
    // there is no list or no match.
    labelAndValue[1] = NameString();
    AIBlackboard* board = context ? GetBlackboard(context) : nullptr;
    const RememberedEnemyList* list = board ? board->GetRememberedEnemies(KeyRememberedEnemies()) : nullptr;
    if (!list)
        return;
    for (const AIRememberedEnemy& memory : *list)
        if (OnlyRememberedWithNames.Size() == 0 || Listed(OnlyRememberedWithNames, memory.Name))
        {
            // The search ends at the first matching memory even when its entity is gone; the value
            // then stays empty instead of showing a later entry.
            if (const Entity* entity = memory.Target.Get())
                labelAndValue[1] = entity->GetName();
            return;
        }
}

// Returns a pointer into the list itself, so it must not be kept across anything that adds or
// removes memories. Null means no memory fits.
const AIRememberedEnemy* BTTaskOstrakEntityRememberedEnemyDecorator::Match(BehaviourTreeContext* context,
                                                                            RememberedEnemyList& list) const
{
    if (list.Size() == 0)
        return nullptr;
    const DynArray<NameString> names = ReadBoundNameList(this, context, "OnlyRememberedWithNames",
                                                         OnlyRememberedWithNames);
    // Without names the first entry is taken, whatever its name, and GetLast plays no part.
    if (names.Size() == 0)
        return &list[0];
    const AIRememberedEnemy* found = nullptr;
    // The order of the memories decides, not the order of the names. For memories A, B, A and the
    // single name A, the result is index 0, or index 2 with GetLast, since the loop then runs on
    // and keeps the latest hit.
    for (const AIRememberedEnemy& memory : list)
        if (Listed(names, memory.Name))
        {
            found = &memory;
            if (!GetLast)
                break;
        }
    return found;
}

BehaviourStatus BTTaskOstrakEntityRememberedEnemyDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                            int offset)
{
    OstrakGameEntity* character = GetCharacter(context);
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!character || !own)
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = character->GetBlackboard();
    const int32_t link = LinkIndexOf(character);
    RememberedEnemyList* list = board.GetRememberedEnemies(KeyRememberedEnemies());
    const AIRememberedEnemy* memory = list ? Match(context, *list) : nullptr;
    // Handles the outcomes that have no entity to offer. Inverted with no memory: Staged is 1 and
    // the check succeeds. Inverted with a memory, or not inverted without one: Staged is 0 and the
    // check succeeds only through SuccessOnFailure. The condition target and destination are not
    // written on this path.
    if (InvertCondition || !memory)
    {
        own->Staged = InvertCondition && !memory ? 1 : 0;
        return own->Staged || SuccessOnFailure ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
    }
    Entity* entity = memory->Target.Get();
    // The old target must be read before SetTarget replaces it, and the old destination copied
    // before PointAt changes it. OnConditionRejected puts these two copies back.
    own->SavedTarget = TargetIn(board, "ConditionAttackTarget");
    SetTarget(board, "ConditionAttackTarget", entity);
    AIDestination* destination = board.GetDestination(KeyConditionGoToDestination());
    if (destination)
        own->SavedDestination = *destination;
    // A memory whose entity is gone still holds the place it was last known.
    const Vector position = SaveActualPosition && entity ? StopPositionOf(entity, link) : memory->Position;
    PointAt(destination, position, false);
    // Marks a real match. OnStart needs this to tell it from a success that came from
    // SuccessOnFailure alone.
    own->Staged = 1;
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakEntityRememberedEnemyDecorator::OnConditionRejected(BehaviourTreeContext* context, int offset)
{
    AIBlackboard* board = GetBlackboard(context);
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!board || !own || !own->SavedTarget)
        return;
    // Target and destination are put back as a pair, so the board does not end up with the target
    // of one check and the position of another.
    SetTarget(*board, "ConditionAttackTarget", own->SavedTarget);
    if (AIDestination* destination = board->GetDestination(KeyConditionGoToDestination()))
        *destination = own->SavedDestination;
}

BehaviourStatus BTTaskOstrakEntityRememberedEnemyDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OstrakGameEntity* character = GetCharacter(context);
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!character || !own)
        return BEHAVIOUR_FAILURE;
    // The check passed through SuccessOnFailure alone, so there is nothing to set as the target
    // and the task ends at once with success.
    if (!own->Staged && SuccessOnFailure)
        return BEHAVIOUR_SUCCESS;
    // An inverted condition that holds means no memory was found, so the branch runs with the
    // target and destinations as they are.
    if (InvertCondition)
        return BEHAVIOUR_RUNNING;
    AIBlackboard& board = character->GetBlackboard();
    RememberedEnemyList* list = board.GetRememberedEnemies(KeyRememberedEnemies());
    // Searches again instead of relying on a result kept from the check. If the list or the bound
    // names no longer give a match, the task fails here and writes nothing.
    const AIRememberedEnemy* memory = list ? Match(context, *list) : nullptr;
    if (!memory)
        return BEHAVIOUR_FAILURE;
    Entity* entity = memory->Target.Get();
    // For a memory whose entity is gone this empties both targets; the branch then has just the
    // remembered position to work with.
    SetTarget(board, "AttackTarget", entity);
    SetTarget(board, "ConditionAttackTarget", entity);
    const int32_t link = LinkIndexOf(character);
    // Starts from the remembered position and replaces it only when the entity still exists and
    // SaveActualPosition asks for it. This is the same choice the check made for the condition
    // destination.
    Vector position = memory->Position;
    if (entity)
    {
        const Vector stop = StopPositionOf(entity, link);
        if (SaveActualPosition)
            position = stop;
    }
    PointAt(board.GetDestination(KeyGoToDestination()), position, true);
    PointAt(board.GetDestination(KeyConditionGoToDestination()), position, false);
    return BEHAVIOUR_RUNNING;
}

void BTTaskOstrakEntityRememberedEnemyDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    // OnConditionRejected returns early without a SavedTarget, so clearing this one field is
    // enough to keep it from restoring anything.
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->SavedTarget = nullptr;
}

// ---------------------------------------------------------------------------
// Sight decorators and aiming.

BehaviourStatus BTTaskOstrakSightDecoratorBase::Stage(BehaviourTreeContext* context, int offset, Entity* match,
                                                      const Vector& position) const
{
    // Neither pointer is tested here: both OnCheckCondition methods that call this have already
    // returned failure without a board or own data. A new caller must do the same.
    AIBlackboard* board = GetBlackboard(context);
    SightOwnData* own = GetOwnData<SightOwnData>(context, offset);
    // Hands the match over to OnStart, which takes it from here and does not search the sensor
    // lists again.
    own->SeenEntity = match;
    AIDestination* destination = board->GetDestination(KeyConditionGoToDestination());
    // The copy has to be made before PointAt below, and the same holds for the target and
    // SetTarget; swapped, the saved values would be the new ones and a rejection would restore
    // nothing.
    if (destination)
        own->SavedDestination = *destination;
    PointAt(destination, position, false);
    own->SavedTarget = TargetIn(*board, "ConditionAttackTarget");
    SetTarget(*board, "ConditionAttackTarget", match);
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakSightDecoratorBase::Publish(BehaviourTreeContext* context, Entity* target,
                                             const Vector& position) const
{
    // Callers make sure that there is a board. The condition pair is written along with the
    // working pair, so after a start both name the same target and position.
    AIBlackboard* board = GetBlackboard(context);
    PointAt(board->GetDestination(KeyGoToDestination()), position, true);
    PointAt(board->GetDestination(KeyConditionGoToDestination()), position, false);
    SetTarget(*board, "AttackTarget", target);
    SetTarget(*board, "ConditionAttackTarget", target);
}

void BTTaskOstrakSightDecoratorBase::OnFinish(BehaviourTreeContext* context, int offset, bool)
{
    // Drops just the task's own reference. The target and destinations that Publish wrote to the
    // blackboard stay there after the branch ends.
    if (SightOwnData* own = GetOwnData<SightOwnData>(context, offset))
        own->Target = nullptr;
}

void BTTaskOstrakSightDecoratorBase::OnConditionRejected(BehaviourTreeContext* context, int offset)
{
    AIBlackboard* board = GetBlackboard(context);
    SightOwnData* own = GetOwnData<SightOwnData>(context, offset);
    if (!board || !own || !own->SavedTarget)
        return;
    if (AIDestination* destination = board->GetDestination(KeyConditionGoToDestination()))
        *destination = own->SavedDestination;
    SetTarget(*board, "ConditionAttackTarget", own->SavedTarget);
}

void BTTaskOstrakSightDecoratorBase::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (SightOwnData* own = GetOwnData<SightOwnData>(context, offset))
        own->SavedTarget = nullptr;
}

BehaviourStatus BTTaskOstrakEntityIsRememberedEnemyInSightDecorator::OnCheckCondition(
    BehaviourTreeContext* context, int offset)
{
    AIBlackboard* board = GetBlackboard(context);
    SightOwnData* own = GetOwnData<SightOwnData>(context, offset);
    if (!board || !own)
        return BEHAVIOUR_FAILURE;
    RememberedEnemyList* memories = board->GetRememberedEnemies(KeyRememberedEnemies());
    // With nothing remembered no sensed entity can qualify, so the names are not even read.
    if (!memories || memories->Size() == 0)
        return BEHAVIOUR_FAILURE;
    const DynArray<NameString> names =
        ReadBoundNameList(this, context, "OnlyRememberedWithNames", OnlyRememberedWithNames);
    // Gives the first memory of this entity under an allowed name; no names means any name will
    // do. The argument must not be null: a memory whose entity is gone also holds null and would
    // match it. Both loops below skip null entities for that reason.
    auto recall = [&](Entity* sensed) -> const AIRememberedEnemy* {
        for (const AIRememberedEnemy& memory : *memories)
            if ((names.Size() == 0 || Listed(names, memory.Name)) && memory.Target.Get() == sensed)
                return &memory;
        return nullptr;
    };
    // Sight comes before hearing: a seen match returns at once and the heard list is not looked
    // at. Within a list the first element that matches is taken, in list order.
    if (InSight)
        if (AISightTargetList* seen = board->GetSightTargets(KeySightTargets()))
            for (const AISightTarget& element : *seen)
            {
                Entity* entity = element.Target.Get();
                // An element with a nonzero Lost is no longer perceived; it is passed over only
                // when OnlyActiveTargets is set.
                if (!entity || (OnlyActiveTargets && element.Lost != 0))
                    continue;
                if (const AIRememberedEnemy* memory = recall(entity))
                {
                    // The position is the remembered one, not where the entity is seen now. It is
                    // kept in the own data because the memory may be changed or removed before
                    // OnStart uses it.
                    own->MemoryPosition = memory->Position;
                    return Stage(context, offset, entity, own->MemoryPosition);
                }
            }
    if (Heard)
        if (AIHeardTargetList* heard = board->GetHearingTargets(KeyHearingTargets()))
            for (const AIHeardTarget& element : *heard)
            {
                // The heard element refers to a sound, so the entity to look up is the sound's
                // owner, which may already be gone.
                Entity* source = SourceOf(element);
                if (!source)
                    continue;
                if (const AIRememberedEnemy* memory = recall(source))
                {
                    own->MemoryPosition = memory->Position;
                    return Stage(context, offset, source, own->MemoryPosition);
                }
            }
    return BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityIsRememberedEnemyInSightDecorator::OnStart(BehaviourTreeContext* context,
                                                                            int offset)
{
    SightOwnData* own = GetOwnData<SightOwnData>(context, offset);
    if (!own || !GetBlackboard(context))
        return BEHAVIOUR_FAILURE;
    // Takes over what the check chose. The position comes from the memory, so it does not depend
    // on asking the entity where it is.
    own->Target = own->SeenEntity;
    own->DestinationPosition = own->MemoryPosition;
    Publish(context, own->Target, own->DestinationPosition);
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityIsTaggedEntityInSightDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                  int offset)
{
    AIBlackboard* board = GetBlackboard(context);
    if (!board || !GetOwnData<SightOwnData>(context, offset))
        return BEHAVIOUR_FAILURE;
    RememberedEnemyList* memories = board->GetRememberedEnemies(KeyRememberedEnemies());
    // An empty memory list fails the check before any tag is read.
    if (!memories || memories->Size() == 0)
        return BEHAVIOUR_FAILURE;
    const DynArray<NameString> tags = ReadBoundNameList(this, context, "OnlyRememberedWithTags", OnlyRememberedWithTags);
    // One matching tag is enough. An empty tag list matches nothing, unlike an empty list of
    // names, which lets every name through.
    auto tagged = [&](Entity* entity) {
        for (const NameString& tag : tags)
            if (CarriesTag(entity, tag))
                return true;
        return false;
    };
    if (InSight)
        if (AISightTargetList* seen = board->GetSightTargets(KeySightTargets()))
            for (const AISightTarget& element : *seen)
            {
                Entity* entity = element.Target.Get();
                // The null test must come first, because tagged uses the entity. The position
                // staged is the entity's present one, not a remembered one.
                if (entity && !(OnlyActiveTargets && element.Lost != 0) && tagged(entity))
                    return Stage(context, offset, entity, entity->GetGlobalPosition());
            }
    if (Heard)
        if (AIHeardTargetList* heard = board->GetHearingTargets(KeyHearingTargets()))
            for (const AIHeardTarget& element : *heard)
            {
                Entity* source = SourceOf(element);
                if (source && tagged(source))
                    return Stage(context, offset, source, source->GetGlobalPosition());
            }
    return BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityIsTaggedEntityInSightDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    SightOwnData* own = GetOwnData<SightOwnData>(context, offset);
    if (!own || !GetBlackboard(context))
        return BEHAVIOUR_FAILURE;
    // The check chose it in this same tick; a target destroyed since fails.
    own->Target = own->SeenEntity;
    // Unlike the remembered variant, this one needs a live entity: the position published next is
    // read from it.
    if (!own->Target)
        return BEHAVIOUR_FAILURE;
    // Asks for the position again, so the branch starts from where the entity is now and not from
    // the value staged by the check.
    Publish(context, own->Target, own->Target->GetGlobalPosition());
    return BEHAVIOUR_RUNNING;
}

// Works out the aim afresh on each update and sends it, so a target that changes or drops out of
// sight is followed. Each path returns running: the decorator does not end its branch by itself,
// even without a character.
BehaviourStatus BTTaskOstrakTargetingDecorator::OnUpdate(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* character = GetCharacter(context);
    if (!character)
        return BEHAVIOUR_RUNNING;
    AIBlackboard& board = character->GetBlackboard();
    const NameString memoryName = ReadBoundName(this, context, "RememberedInsteadOfTargetName",
                                                RememberedInsteadOfTargetName);
    Entity* aim = nullptr;
    // A name switches the source completely. If no memory under it qualifies, the aim stays null;
    // AttackTarget is not used as a substitute.
    if (!memoryName.IsEmpty())
    {
        if (RememberedEnemyList* memories = board.GetRememberedEnemies(KeyRememberedEnemies()))
            for (const AIRememberedEnemy& memory : *memories)
            {
                if (!(memory.Name == memoryName))
                    continue;
                // A new query for each memory keeps the answer for one entity from carrying over
                // to the next.
                OstrakIsInRangeQuery query;
                query.Target = memory.Target.Get();
                character->GetHost().SendEvent(OSTRAK_EVENT_ISINRANGE, &query, true);
                // With OnlyTargetsInSight unset the first memory under the name is taken whatever
                // the answer is. With it set, the search goes on until one is in range or reported
                // as remembered: if the first is neither and the second is in range, the second is
                // aimed at.
                if (query.InRange || query.Remembered || !OnlyTargetsInSight)
                {
                    aim = memory.Target.Get();
                    break;
                }
            }
    }
    else if (Entity* target = TargetIn(board, "AttackTarget"))
    {
        // A room is accepted without being looked up among the sight targets. Any other target
        // must be on that list when OnlyTargetsInSight is set; otherwise the aim stays null.
        if (target->IsInGroups(OSTRAK_GROUP_ROOM) || !OnlyTargetsInSight)
            aim = target;
        else if (AISightTargetList* seen = board.GetSightTargets(KeySightTargets()))
            for (const AISightTarget& element : *seen)
                if (element.Target.Get() == target)
                    aim = target;
    }
    // Sent even when aim is null, so that losing the target is passed on too and the previous aim
    // does not simply stand.
    OstrakTargetingRequest request;
    request.Target = aim;
    character->GetHost().SendEvent(OSTRAK_EVENT_BEGINTARGETING, &request, true);
    return BEHAVIOUR_RUNNING;
}

void BTTaskOstrakTargetingDecorator::OnFinish(BehaviourTreeContext* context, int, bool)
{
    if (OstrakGameEntity* character = GetCharacter(context))
    {
        // The same event that OnUpdate sends, here with no target filled in, since the branch that
        // wanted the aim has ended. It is sent for a normal end and an abort alike.
        OstrakTargetingRequest request;
        character->GetHost().SendEvent(OSTRAK_EVENT_BEGINTARGETING, &request, true);
    }
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityStateIconDecorator, BehaviourNode, nullptr, 0)

void BTTaskOstrakEntityStateIconDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("IconName", &BTTaskOstrakEntityStateIconDecorator::IconName, 0, nullptr,
                             "deprecated");
}

BehaviourStatus BTTaskOstrakEntityStateIconDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    IconData* own = GetOwnData<IconData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    // Cleared before any of the early returns, so that OnFinish after a failed start finds no icon
    // and does not release one from an earlier run.
    own->Icon = nullptr;
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    // The element found under IconName serves as a model: its recipe is used to build a separate
    // icon, so several entities can show the same icon at once.
    UIElement* model = hud ? hud->FindElementByNameString(IconName) : nullptr;
    if (!model || !model->GetRecipe())
    {
        GameConsole::PrintError(0, "Icon recipe: %s not found", IconName.GetTextSafe());
        return BEHAVIOUR_FAILURE;
    }
    UIElement* icon = UIElementRecipe::CreateElement(model->GetRecipe(), hud->GetRecipeTemplate(), 0,
                                                     UIRecipePropertyBinding::GlobalRegistry);
    // A recipe that builds nothing shows nothing; the child still runs.
    if (!icon)
        return BEHAVIOUR_RUNNING;
    // Kept in the own data because OnFinish needs it to release the icon.
    own->Icon = icon;
    icon->SetPosition(Vector(0.0f, 0.0f, 0.0f, 1.0f));
    icon->SetVisible(true, true, true);
    hud->AddChild(icon);
    OstrakGameEntity* character = GetCharacter(context);
    // Tracks the character's collidable child when there is one, and otherwise the character
    // itself.
    Entity* body = character ? static_cast<Entity*>(character->GetCollidableChild()) : nullptr;
    hud->EnableEntityTracking(icon, body ? body : character, 0, Vector(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityStateIconDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // Nothing to do per update: the tracking enabled in OnStart belongs to the HUD, and running
    // keeps the branch alive.
    return BEHAVIOUR_RUNNING;
}

void BTTaskOstrakEntityStateIconDecorator::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)aborted;
    IconData* own = GetOwnData<IconData>(context, offset);
    // Covers both a failed start and a recipe that built nothing; neither left an icon to release.
    if (!own || !own->Icon)
        return;
    // The icon was added as a child of the HUD. When there is no HUD any more the icon is not
    // touched, and just the pointer is dropped.
    if (gOstrakGameDelegate.GetGameHud())
        own->Icon->Release();
    // With the pointer cleared, a second finish returns early instead of releasing the same icon
    // twice.
    own->Icon = nullptr;
}

void BTTaskOstrakEntityStateIconDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    // Forgets the pointer without releasing the icon; releasing is done in OnFinish.
    if (IconData* own = GetOwnData<IconData>(context, offset))
        own->Icon = nullptr;
}

void BTTaskOstrakEntityStateIconDecorator::OnContextRelease(BehaviourTreeContext* context, int offset)
{
    ResetOwnData(context, offset);
}

// The names are matched to the values of Task by position, so a new task must be added at the same
// place in both. The null entry ends the table.
const char* const BTTaskOstrakEntityRememberedEnemy::TaskNames[] = {"Remember", "Forget", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityRememberedEnemy, BehaviourNode,
                      "Remembers the target (AttackTarget) with its position, anonymously or under a name, or "
                      "forgets it. Fails without a target. Writes the remembered entities (RememberedEnemies).",
                      0)

void BTTaskOstrakEntityRememberedEnemy::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityRememberedEnemy C;
    m->AddEnumProperty("Task", &C::Task, ENUM_NAMES, Names(TaskNames), "remember or forget");
    // OnStart reads this through ReadBoundName with the same string, "WithName", so renaming the
    // property here means renaming it there as well. The same goes for the other bindable
    // properties below.
    m->AddNameStringProperty("WithName", &C::WithName, BINDABLE, nullptr, "the name it is remembered under");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityRememberedEnemyDecorator, BehaviourNode,
                      "Sets the first entity remembered under the names (or anonymously) as the target; fails "
                      "when there is none. Reads the remembered entities; writes the target and the position.",
                      0)

void BTTaskOstrakEntityRememberedEnemyDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityRememberedEnemyDecorator C;
    // Not bindable: the code reads the member directly, so the value set on the node applies to
    // each entity that runs it.
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "fail when such an entity is remembered; run the branch without a target when none is");
    m->AddMemberProperty<NameList>("OnlyRememberedWithNames", &C::OnlyRememberedWithNames, BINDABLE, nullptr,
                                   "take only entities remembered under these names");
    m->AddBoolProperty("SaveActualPosition", &C::SaveActualPosition, 0, nullptr,
                       "save where the entity is now, not where it was remembered");
    m->AddBoolProperty("SuccessOnFailure", &C::SuccessOnFailure, 0, nullptr, "succeed whenever it would fail");
    // Has an effect only when OnlyRememberedWithNames holds at least one name; without names the
    // first memory is taken.
    m->AddBoolProperty("GetLast", &C::GetLast, 0, nullptr, "take the last entity under a name, not the first");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsRememberedEnemyInSightDecorator, BehaviourNode,
                      "Sets a random entity remembered under the names that the sensors perceive as the target; "
                      "fails when none is. Writes the target and its remembered position.",
                      0)

void BTTaskOstrakEntityIsRememberedEnemyInSightDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsRememberedEnemyInSightDecorator C;
    // At least one of InSight and Heard must be set. With both off no list is searched and the
    // check fails.
    m->AddBoolProperty("InSight", &C::InSight, 0, nullptr, "check sight");
    m->AddBoolProperty("Heard", &C::Heard, 0, nullptr, "check hearing");
    // Applies to the sight list; heard elements are matched without this test.
    m->AddBoolProperty("OnlyActiveTargets", &C::OnlyActiveTargets, 0, nullptr, "only what is perceived now");
    m->AddMemberProperty<NameList>("OnlyRememberedWithNames", &C::OnlyRememberedWithNames, BINDABLE, nullptr,
                                   "the names whose entities are looked for");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTaggedEntityInSightDecorator, BehaviourNode,
                      "Sets a random perceived entity with one of the tags as the target; fails when none is. "
                      "Writes the target and the position.",
                      0)

void BTTaskOstrakEntityIsTaggedEntityInSightDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsTaggedEntityInSightDecorator C;
    m->AddBoolProperty("InSight", &C::InSight, 0, nullptr, "check sight");
    m->AddBoolProperty("Heard", &C::Heard, 0, nullptr, "check hearing");
    m->AddBoolProperty("OnlyActiveTargets", &C::OnlyActiveTargets, 0, nullptr, "only what is perceived now");
    // Must not be left empty if the task is to find anything, since without tags no entity
    // matches.
    m->AddMemberProperty<NameList>("OnlyRememberedWithTags", &C::OnlyRememberedWithTags, BINDABLE, nullptr,
                                   "entities with any of these tags are looked for");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakTargetingDecorator, BehaviourNode,
                      "Aims at the target, or at an entity remembered under a name, while its branch runs.", 0)

void BTTaskOstrakTargetingDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakTargetingDecorator C;
    // Left empty, the decorator aims at AttackTarget.
    m->AddNameStringProperty("RememberedInsteadOfTargetName", &C::RememberedInsteadOfTargetName, BINDABLE, nullptr,
                             "aim at the entity remembered under this name instead");
    // What counts as in sight depends on the source: AttackTarget must be among the sight targets
    // unless it is a room, while a remembered entity is judged by the answer to the range query.
    m->AddBoolProperty("OnlyTargetsInSight", &C::OnlyTargetsInSight, 0, nullptr, "aim only while it is in sight");
}
