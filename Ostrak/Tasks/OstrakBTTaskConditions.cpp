// Condition decorators and small actions on tags, triggers, cooldowns,
// messages, sounds, compound elements, parameters, inventory and the
// character's state; their property tables follow the logic.
#include "Ostrak/Tasks/OstrakBTTaskConditions.h"

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Components/OstrakLocationComponent.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/UI/OstrakHudScreen.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// Turns a finished test into the answer OnCheckCondition gives. The OnUpdate methods of the
// decorators do not use it: there a condition that still holds has to answer BEHAVIOUR_RUNNING,
// since BEHAVIOUR_SUCCESS would end the node.
BehaviourStatus Pass(bool condition) { return condition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE; }

// Gameplay-clock ticks now; it stands still while gameplay is paused.
int64_t GameplayNow() { return gGame.GameplayTimer.GetGameTime().Ticks; }

// The movement answers of the character's components, one per listener.
DynArray<IsDuringMovementAnswer> MovementAnswers(OstrakGameEntity* character)
{
    DynArray<IsDuringMovementAnswer> answers;
    // A null character sends no event and leaves the list empty. Callers fold the answers with
    // "or" from false, so an empty list reads as standing still.
    if (character)
        character->GetHost().SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    return answers;
}

// Gives the entity as an item entity, or null when it is null or its template is of another kind.
// The template test has to come before the static_cast, which checks nothing itself; callers treat
// null as "has no parameters and no equipment".
OstrakItemEntity* AsItem(OstrakGameEntity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

// The container the inventory decorators count in: the shelter's stock, or
// the character's own equipment (none for a character that holds no items).
OstrakInventoryContainer* CountedContainer(BehaviourTreeContext* context, bool shelterItems)
{
    // The shelter's stock is global, so this path needs no character and does not look at the
    // context.
    if (shelterItems)
        return &gOstrakGlobalState.GlobalInventory;
    OstrakItemEntity* me = AsItem(GetCharacter(context));
    // The pointer is borrowed from the character's own member, so it is good only while that
    // entity lives. The decorators fetch it anew for each check and do not keep it.
    return me ? &me->EquipmentContainer : nullptr;
}

// Units of the item in the container; -1 when it has no element of it.
int UnitsOf(OstrakInventoryContainer* container, const NameString& name)
{
    // No container gives the same -1 as a container without the item, so WithinBounds judges both
    // alike.
    if (!container)
        return -1;
    const int index = container->FindElementIndex(name, false);
    // The -1 keeps "no element" apart from an element that holds 0 units; WithinBounds decides the
    // first case by the minimum alone.
    return index < 0 ? -1 : container->GetElement(index).GetCount();
}

// A count within the bounds; a negative bound is switched off, and an absent
// element passes unless at least one unit is asked for.
bool WithinBounds(int units, int32_t minimal, int32_t maximal)
{
    // An absent item is judged before the bounds, because -1 is no real count. With minimal 0 or
    // -1 it passes whatever maximal says; with minimal 1 it fails.
    if (units < 0)
        return minimal <= 0;
    // Both bounds are inclusive. With minimal 2 and maximal 5, counts 2 and 5 pass and 6 fails;
    // with minimal 2 and maximal -1, 6 passes as well.
    return (minimal < 0 || units >= minimal) && (maximal < 0 || units <= maximal);
}

// The level of a parameter (0 for an entity without it or without parameters).
int32_t LevelOf(OstrakGameEntity* entity, const NameString& parameter)
{
    // The 0 stands when the entity is no item entity, and the relation test then compares that 0
    // with the wanted level like a real reading.
    int32_t level = 0;
    if (OstrakItemEntity* item = AsItem(entity))
        item->GetParameterValue(parameter, &level);
    return level;
}

// Reads the entity's counter of parameter writes, which the parameter decorators compare with
// their last reading to skip work when nothing was set. An entity that is no item entity gives a
// constant 0, so for it no change is ever seen.
int32_t WriteCountOf(OstrakGameEntity* entity)
{
    OstrakItemEntity* item = AsItem(entity);
    return item ? item->GetParameterWriteCount() : 0;
}

// Facing: the x of the collidable child's normalised third row; 0 without one.
float FacingOf(OstrakGameEntity* character)
{
    const MeshEntity* body = character ? character->GetCollidableChild() : nullptr;
    if (!body)
        return 0.0f;
    // The row may carry scale, so it is divided by its length. A row of (3, 0, 4) has length 5 and
    // gives a facing of 0.6; the length test keeps a zero row from dividing by zero.
    const Vector& row = body->GetGlobalDirVector();
    const float length = row.Length();
    return length > 0.0f ? row.x / length : 0.0f;
}

// Tells whether the target lies on the side the character faces, judged along x alone. A missing
// character, a missing target or a character without a collidable child gives false.
bool IsTurnedTowards(OstrakGameEntity* me, Entity* target)
{
    if (!me || !target)
        return false;
    const float facing = FacingOf(me);
    // The product is positive when the offset to the target and the facing have the same sign.
    // With the character at x 10, the target at x 4 and facing -0.8, the result is (4 - 10) * -0.8
    // = 4.8, so it is turned towards it. Equal x gives 0 and counts as not turned.
    return facing != 0.0f && (GetPosition(target).x - GetPosition(me).x) * facing > 0.0f;
}

// The named trigger, when it is one.
TriggerEntity* FindTrigger(const NameString& name)
{
    // An empty name is answered with null without a search. A name that belongs to some other kind
    // of entity is refused by the template test below, which is what makes the cast valid.
    Entity* named = name.IsEmpty() ? nullptr : gEntityManager.FindEntityByName(name.GetTextSafe());
    if (!named || !TemplateRegister::GetInstance().IsA(named->GetTypeId(), ENTITY_TRIGGER))
        return nullptr;
    return static_cast<TriggerEntity*>(named);
}

// Scans the trigger's list of entities and compares pointers, so it finds exactly this entity and
// not, for example, a child of it. The trigger must not be null; both callers test that first.
bool IsInside(const TriggerEntity* trigger, const Entity* entity)
{
    for (int i = 0; i < trigger->GetEntitiesInsideCount(); ++i)
        if (trigger->GetEntityInside(i) == entity)
            return true;
    return false;
}

// In combat mode with something in its hands.
bool IsArmedInCombatMode(OstrakGameEntity* character)
{
    if (!character)
        return false;
    // The event writes its answer through the pointer. Starting from false means that a character
    // whose components give no answer counts as out of combat mode.
    bool combat = false;
    character->GetHost().SendEvent(OSTRAK_EVENT_ISINCOMBATMODE, &combat, true);
    const AICarriedItem* carried = character->GetBlackboard().GetCarriedItem(NameString("CarriedItem"));
    // Both parts must hold: combat mode with empty hands gives false, and so does an item carried
    // outside combat mode. The decorators with InvertCondition therefore also pass for a character
    // in combat mode that carries nothing.
    return combat && carried && carried->ItemConfig;
}
}  // namespace

// ---------------------------------------------------------------------------
// Tag, trigger, cooldown, message and sound tasks

BehaviourStatus BTTaskOstrakEntityCheckAnimationTagDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                               int offset)
{
    (void)offset;
    OstrakGameEntity* tested =
        CheckTargetInsteadOfMe ? GameEntityIn(context, "ConditionAttackTarget") : GetCharacter(context);
    // This return comes before the inversion, so a missing entity fails even with InvertCondition
    // set. The error is printed just for the target case, where the tree asked for a target that
    // is not there.
    if (!tested)
    {
        if (CheckTargetInsteadOfMe)
            GameConsole::PrintError(0, "BTTaskOstrakEntityCheckAnimationTagDecorator: No attack target set");
        return BEHAVIOUR_FAILURE;
    }
    // Without a collidable child there is no mesh, so no animation tag.
    const MeshEntity* body = tested->GetCollidableChild();
    // A missing body makes the tag absent rather than the check a failure, so with InvertCondition
    // an entity without a collidable child passes.
    const bool has = body && body->HasAnimationTag(ReadBoundName(this, context, "Tag", Tag));
    return Pass(has != InvertCondition);
}

BehaviourStatus BTTaskOstrakEntityCheckTriggerDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // The message name is itself the blackboard key, and a key without a value reads as 0. The
    // check leaves the value as it is, so it goes on passing for as long as the number there is
    // not 0.
    return Pass(board && board->GetInt(TriggerMessage, 0) != 0);
}

// Passes when no cooldown is running or when the running one has expired. It changes nothing
// itself: the clock is started by OnStart, so a check that passes without a start following it
// costs no cooldown.
BehaviourStatus BTTaskOstrakCooldownDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    // Active is 0 until the first OnStart and again after ResetOwnData, which is why the first
    // start is not held back.
    if (!own->Active)
        return BEHAVIOUR_SUCCESS;
    // The ticks are subtracted as 64-bit integers and only the difference becomes floating point.
    // Converting the two clock values to float first would lose short intervals once the clock has
    // run for long.
    const float elapsed = float(double(GameplayNow() - own->StartTime) / Timer::TicksPerSecond);
    // The comparison is strict: a start at exactly the cooldown time still fails.
    return Pass(elapsed > own->Cooldown);
}

// Starts the cooldown as the subtree starts, so the time the subtree itself takes counts towards
// it. A subtree of 4 seconds under a cooldown of 10 leaves 6 more to wait after it ends.
BehaviourStatus BTTaskOstrakCooldownDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    own->StartTime = GameplayNow();
    own->Active = 1;
    const float r = gRandomSeed.CongruentialRandom();
    // The length is drawn once per start and stored, so later checks compare with a fixed number
    // and a bound value that changes meanwhile has no effect until the next start. The factor 1 -
    // 2r maps r from 0 to 1 onto 1 down to -1: with time 10, variation 2 and r 0.25 the result is
    // 10 + 2 * 0.5 = 11 seconds.
    own->Cooldown = ReadBoundFloat(context, "CooldownTime", CooldownTime) +
                    ReadBoundFloat(context, "CooldownTimeVar", CooldownTimeVar) * (1.0f - 2.0f * r);
    // RUNNING keeps the decorator going, so that its subtree can run under it.
    return BEHAVIOUR_RUNNING;
}

// Clears a running cooldown along with the rest, so the check after a reset passes at once, as on
// first use.
void BTTaskOstrakCooldownDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        *own = OwnData{0, 0, 0.0f};
}

BehaviourStatus BTTaskOstrakEntityDisplayMessage::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Without a HUD the message is dropped and the task still succeeds, so a sequence in the tree
    // does not stall on it.
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        hud->ShowStandaloneMessage(ReadBoundName(this, context, "Message", Message).GetTextSafe(),
                                   GetCharacter(context), true, ReadBoundFloat(context, "Duration", Duration));
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityMakeSound::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    // Needs a scene to play in and a character to supply the position and the owner. If either is
    // missing no sound starts, and the task succeeds all the same.
    if (gOstrakScene && me)
        gOstrakScene->StartSound(GetPosition(me), me, ReadBoundName(this, context, "SoundId", SoundId), NameString());
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityPlaySoundFromTable::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    // The animation tags come from the collidable child and are handed to the sound table along
    // with the id; without such a child, null goes in their place.
    const MeshEntity* body = me ? me->GetCollidableChild() : nullptr;
    gSoundEntriesContainer.PlaySoundEntry(ReadBoundName(this, context, "SoundId", SoundId).GetTextSafe(), me, 0,
                                          body ? &body->GetAnimationTags() : nullptr, 0, nullptr, 0.0f, 1.0f);
    return BEHAVIOUR_SUCCESS;
}

// Does its work in one update and ends there. Setting an element to the state it already has also
// succeeds, since the current state is not examined.
BehaviourStatus BTTaskOstrakHideCompoundElement::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    Entity* element = me && !ChildName.IsEmpty() ? me->GetChildByName(ChildName.GetTextSafe()) : nullptr;
    // Covers a missing character, an empty ChildName and a name that no child carries. Unlike the
    // message and sound tasks, this one reports the failure to the tree.
    if (!element)
        return BEHAVIOUR_FAILURE;
    if (Hide)
        element->Hide(true);
    else
        element->Show(true);
    return BEHAVIOUR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Parameter and inventory checks

BehaviourStatus BTTaskOstrakEntityCheckParameterLevelDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                 int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* entity =
        CheckTargetInsteadOfMe ? GameEntityIn(context, "ConditionAttackTarget") : GetCharacter(context);
    if (!own || !entity)
        return BEHAVIOUR_FAILURE;
    // Stores the counter this reading belongs to. OnUpdate compares with it, so the first update
    // re-reads the level only if a parameter was written after this check.
    own->LastChangeCount = WriteCountOf(entity);
    return Pass(StandInRelation(LevelOf(entity, Parameter), Level, Relation));
}

// Watches the parameter while the subtree runs. The write counter serves as a cheap filter: the
// level is looked up again only when the counter has moved, and the subtree ends when the new
// level breaks the relation.
BehaviourStatus BTTaskOstrakEntityCheckParameterLevelDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    // The checks in this code read the target under ConditionAttackTarget and the updates read it
    // under AttackTarget. These are two separate keys, so keep to the one that fits the phase when
    // adding a decorator. Losing the target during the subtree ends it with failure.
    OstrakGameEntity* entity = CheckTargetInsteadOfMe ? GameEntityIn(context, "AttackTarget") : GetCharacter(context);
    if (!own || !entity)
        return BEHAVIOUR_FAILURE;
    // Nothing was set since the last reading: the relation still holds.
    const int32_t count = WriteCountOf(entity);
    if (count == own->LastChangeCount)
        return BEHAVIOUR_RUNNING;
    // The counter covers writes to the entity's parameters in general, so a write need not concern
    // this one. Storing the new count first means that such a write costs one extra comparison and
    // not one in each later update.
    own->LastChangeCount = count;
    return StandInRelation(LevelOf(entity, Parameter), Level, Relation) ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

void BTTaskOstrakEntityCheckParameterLevelDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    // The counter of an entity without parameters reads 0, so -1 marks "nothing read yet" apart
    // from it. OnCheckCondition overwrites the mark before OnUpdate makes use of it.
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->LastChangeCount = -1;
}


// Passes once for a level change that fits the filters. The check itself uses up the change by
// storing its id, whether it passes or not, so evaluating this method twice for one change gives
// success at most the first time.
BehaviourStatus BTTaskOstrakEntityCheckParameterLevelChangeDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                       int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    if (!own || !me)
        return BEHAVIOUR_FAILURE;
    const int32_t count = WriteCountOf(me);
    // The shortcut needs both parts. After a check that passed, LastResult is 1 and the code goes
    // on to the id test even without a new write; that test then answers failure and clears
    // LastResult, and from there on the shortcut applies.
    if (count == own->LastChangeCount && !own->LastResult)
        return BEHAVIOUR_FAILURE;
    own->LastChangeCount = count;
    int32_t level = 0, previous = 0, changeId = 0;
    // The item reports the present level, the level before the change and an id of the change. All
    // three stay 0 for a character that is no item entity.
    if (OstrakItemEntity* item = AsItem(me))
        item->GetParameterValue(Parameter, &level, &previous, &changeId);
    // Each level change lets the branch start once at most.
    if (changeId == own->LastChangeId)
    {
        own->LastResult = 0;
        return BEHAVIOUR_FAILURE;
    }
    // The parts are joined with "and", and each one that is switched off lets any value through.
    // For a change from 2 to 3, Direction 1 passes (2 < 3) and Direction 2 fails; with UseFrom set
    // and From 1 it fails whatever the direction.
    const bool pass = (!UseFrom || previous == From) && (!UseTo || level == To) &&
                      (Direction == 0 || (Direction == 1 && previous < level) || (Direction == 2 && level < previous));
    own->LastResult = pass ? 1 : 0;
    // Stored for a rejected change too, so a change that did not fit is not tested again later.
    own->LastChangeId = changeId;
    return Pass(pass);
}

void BTTaskOstrakEntityCheckParameterLevelChangeDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        *own = OwnData{-1, 0, 0};
}

BehaviourStatus BTTaskOstrakEntityCheckInventoryDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakInventoryContainer* container = CountedContainer(context, CheckShelterItems);
    const int units = UnitsOf(container, ReadBoundName(this, context, "InventoryItemName", InventoryItemName));
    // UnitsOf and WithinBounds split the work: the first reduces the container to one number, the
    // second applies the bounds, which are read anew for each check and so follow their bindings.
    return Pass(WithinBounds(units, ReadBoundInt(context, "MinimalCount", MinimalCount),
                             ReadBoundInt(context, "MaximalCount", MaximalCount)));
}

BehaviourStatus BTTaskOstrakEntityCheckMultipleInventoryDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                    int offset)
{
    (void)offset;
    OstrakInventoryContainer* container = CountedContainer(context, CheckShelterItems);
    const int32_t minimal = ReadBoundInt(context, "MinimalCount", MinimalCount);
    const int32_t maximal = ReadBoundInt(context, "MaximalCount", MaximalCount);
    // The bounds apply to each item alone and one fitting item is enough; counts are not added up.
    // With a minimum of 3, two units of one item and two of another fail. An empty list fails as
    // well.
    for (const NameString& name : InventoryItemNames)
        if (WithinBounds(UnitsOf(container, name), minimal, maximal))
            return BEHAVIOUR_SUCCESS;
    return BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// Character state tests

BehaviourStatus BTTaskOstrakEntityIsDuringMovementDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                              int offset)
{
    (void)offset;
    bool moving = false;
    // One moving component is enough to make the character count as moving. With no answers at all
    // the result stays false, so the inverted check passes.
    for (const IsDuringMovementAnswer& answer : MovementAnswers(GetCharacter(context)))
        moving = moving || answer.Moving;
    return Pass(moving != InvertCondition);
}

BehaviourStatus BTTaskOstrakEntityIsDuringSpecialMovementDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                     int offset)
{
    (void)offset;
    bool special = false;
    for (const IsDuringMovementAnswer& answer : MovementAnswers(GetCharacter(context)))
        special = special || (answer.Moving && ((CheckLadder && answer.ClimbingUp) || (CheckStairs && answer.OnStairs)));
    return Pass(special != InvertCondition);
}

BehaviourStatus BTTaskOstrakIsWinterDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // With no scene loaded it counts as not winter, so the plain check fails and the inverted one
    // passes.
    const bool winter = gOstrakScene && gOstrakScene->IsWinterEffects();
    return Pass(winter != InvertCondition);
}

BehaviourStatus BTTaskOstrakEntityIsScavengeModeDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // Depends on the game's mode alone and not on the character, so entities checked at the same
    // moment with the same setting get the same answer.
    return Pass(gOstrakGameDelegate.IsScavenge() != InvertCondition);
}

BehaviourStatus BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                  int offset)
{
    (void)offset;
    return Pass(IsTurnedTowards(GetCharacter(context), GameEntityIn(context, "ConditionAttackTarget")));
}

BehaviourStatus BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Without the flag the facing matters on entry only, and the character may turn away freely
    // while the subtree runs.
    if (!BreakOnConditionChange)
        return BEHAVIOUR_RUNNING;
    // IsTurnedTowards gives false for a lost target too, so losing the target ends the subtree
    // just as turning away does.
    return IsTurnedTowards(GetCharacter(context), GameEntityIn(context, "AttackTarget")) ? BEHAVIOUR_RUNNING
                                                                                         : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityIsInTriggerDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    Entity* subject = CheckTargetInsteadOfMe ? GameEntityIn(context, "ConditionAttackTarget") : GetCharacter(context);
    TriggerEntity* trigger = FindTrigger(ReadBoundName(this, context, "TriggerName", TriggerName));
    // A missing subject or trigger fails before the inversion is applied. "Not in the trigger"
    // therefore needs a trigger that exists; a name that matches none does not pass as being
    // outside.
    if (!subject || !trigger)
        return BEHAVIOUR_FAILURE;
    return Pass(IsInside(trigger, subject) != InvertCondition);
}

BehaviourStatus BTTaskOstrakEntityIsInTriggerDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // With neither flag set the condition counts on entry only, and the trigger is not looked up
    // during the subtree.
    if (!BreakOnConditionBreakWithSuccess && !BreakOnConditionBreakWithFailure)
        return BEHAVIOUR_RUNNING;
    Entity* subject = CheckTargetInsteadOfMe ? GameEntityIn(context, "AttackTarget") : GetCharacter(context);
    TriggerEntity* trigger = FindTrigger(ReadBoundName(this, context, "TriggerName", TriggerName));
    // A subject or trigger that has gone counts as a broken condition, also when InvertCondition
    // is set, in line with the check on entry.
    if (subject && trigger && IsInside(trigger, subject) != InvertCondition)
        return BEHAVIOUR_RUNNING;
    // Success wins when both flags are set, since the failure flag is not consulted here; its part
    // is to switch the watching on in the test above.
    return BreakOnConditionBreakWithSuccess ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakCheckLocationTagDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    const OstrakLocationComponentConfig* location = gOstrakScene ? gOstrakScene->GetLocationConfig() : nullptr;
    // Having no scene or no location config fails like a location without the tag.
    return Pass(location && location->LocationTags.Contains(ReadBoundName(this, context, "Tag", Tag)));
}

// Measures between two points chosen by the properties. The position mode is tried first, then a
// remembered entity against the target, and otherwise the character against the target. The
// character and the blackboard are required in all three modes.
BehaviourStatus BTTaskOstrakEntityCheckDistanceToTargetDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                   int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    AIBlackboard* board = GetBlackboard(context);
    if (!me || !board)
        return BEHAVIOUR_FAILURE;
    const float limit = ReadBoundFloat(context, "Distance", Distance);
    const uint32_t relation = ReadBoundEnum(this, context, "Relation", RelationNames, Relation);
    const auto within = [&](const Vector& a, const Vector& b) {
        // Both sides are squared, which saves a square root and keeps the order for distances of 0
        // or more. A Distance of 5 is compared as 25. The measured value is the left operand of
        // the relation.
        return StandInRelation(DistanceSquaredXZ(a, b), limit * limit, relation);
    };
    if (PositionInsteadOfTarget)
    {
        // This branch returns before the target is looked up, so position mode works without a
        // target and prints no error. A missing destination fails.
        const AIDestination* destination = board->GetDestination(KeyConditionGoToDestination());
        return Pass(destination && within(GetPosition(me), destination->Transform.v[3]));
    }
    Entity* target = TargetIn(*board, "ConditionAttackTarget");
    if (!target)
    {
        GameConsole::PrintError(0, "Not specified target for BTTaskOstrakEntityCheckDistanceToTargetDecorator");
        return BEHAVIOUR_FAILURE;
    }
    const NameString memory = ReadBoundName(this, context, "RememberedInsteadOfMeName", RememberedInsteadOfMeName);
    // The usual case: no remembered name is given, so the distance runs from the character to the
    // target.
    if (memory.IsEmpty())
        return Pass(within(GetPosition(target), GetPosition(me)));
    const DynArray<AIRememberedEnemy>* memories = board->GetRememberedEnemies(NameString("RememberedEnemies"));
    // With no list of memories the loop is skipped and the check ends in the failure below.
    if (memories)
        for (const AIRememberedEnemy& remembered : *memories)
        {
            Entity* entity = remembered.Target.Get();
            // The remembered entity may be gone while its entry is still in the list, so the
            // pointer is tested before its position is read. Several entries can share a name, and
            // the first one that meets the relation settles the check.
            if (remembered.Name == memory && entity && within(GetPosition(target), GetPosition(entity)))
                return BEHAVIOUR_SUCCESS;
        }
    return BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakDwellerAnyShootTargetsDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                              int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    const auto* targets = board ? board->GetShootTargets(NameString("ShootTargets")) : nullptr;
    // A missing list and an empty one both fail, so the targets need not be registered beforehand.
    return Pass(targets && !targets->IsEmpty());
}

BehaviourStatus BTTaskOstrakCheckGoToDestinationDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Kept for old tree data: it only makes sure the staged destination exists.
    if (AIBlackboard* board = GetBlackboard(context))
        board->GetDestination(KeyConditionGoToDestination());
    return BEHAVIOUR_FAILURE;
}

namespace
{
// Shared by the check and the update of the decorator below, so both judge the state alike. The
// inverted form is not the plain opposite: it demands state 0, where the normal form demands state
// 1. With no stored state, or with any other number, both forms give false.
bool NPCRequestConditionHolds(BehaviourTreeContext* context, bool invert)
{
    AIBlackboard* board = GetBlackboard(context);
    const AINPCRequestState* state = board ? board->GetNPCRequestState(NameString("LastNPCRequestState")) : nullptr;
    const bool during = state && state->State == 1;
    const bool idle = state && state->State == 0;
    return invert ? idle : during;
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityIsDuringNPCRequestDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                int offset)
{
    (void)offset;
    return Pass(NPCRequestConditionHolds(context, InvertCondition));
}

// Ends the subtree as soon as the state leaves the wanted one, including when the stored state is
// missing. ReturnSuccessOnBreak chooses only how that ending is reported.
BehaviourStatus BTTaskOstrakEntityIsDuringNPCRequestDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    if (NPCRequestConditionHolds(context, InvertCondition))
        return BEHAVIOUR_RUNNING;
    return ReturnSuccessOnBreak ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}


BehaviourStatus BTTaskOstrakEntityCheckLastNPCRequestResultDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                       int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // The flag stands guard over the stored result: unless it is set, the result is not looked at,
    // and even a check for the failure result does not pass.
    if (!board || !board->GetBool(NameString("WasNPCRequest"), false))
        return BEHAVIOUR_FAILURE;
    const AINPCRequestResult* result = board->GetNPCRequestResult(NameString("LastNPCRequestResult"));
    return Pass(result && result->Value == CheckSuccess);
}

BehaviourStatus BTTaskOstrakEntityCheckLastNPCRequestResultDecorator::OnUpdate(BehaviourTreeContext* context,
                                                                               int offset)
{
    (void)context, (void)offset;
    // The result is judged on entry alone; a newer result that arrives during the subtree does not
    // break it off.
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityCheckIfIsInCombatModeDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                   int offset)
{
    (void)offset;
    // The inequality acts as an exclusive or: armed with InvertCondition off passes, and so does
    // unarmed with it on.
    return Pass(IsArmedInCombatMode(GetCharacter(context)) != InvertCondition);
}

BehaviourStatus BTTaskOstrakEntityCheckIfIsInCombatModeDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    if (CheckOnlyOnEnter)
        return BEHAVIOUR_RUNNING;
    // The state is asked for again at each update, so putting the weapon away or leaving combat
    // mode ends a subtree that was started under the plain condition.
    return IsArmedInCombatMode(GetCharacter(context)) != InvertCondition ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator::OnCheckCondition(
    BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* target = GameEntityIn(context, "ConditionAttackTarget");
    // Has to be tested separately: IsArmedInCombatMode answers false for null, which with
    // InvertCondition would turn a missing target into a pass.
    if (!target)
        return BEHAVIOUR_FAILURE;
    return Pass(IsArmedInCombatMode(target) != InvertCondition);
}

BehaviourStatus BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator::OnUpdate(BehaviourTreeContext* context,
                                                                                 int offset)
{
    (void)offset;
    if (CheckOnlyOnEnter)
        return BEHAVIOUR_RUNNING;
    OstrakGameEntity* target = GameEntityIn(context, "AttackTarget");
    // The comparison binds tighter than "and", so this reads as target && (armed !=
    // InvertCondition). A target lost during the subtree thus fails in the inverted form as well.
    return target && IsArmedInCombatMode(target) != InvertCondition ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// Property tables

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckAnimationTagDecorator, BehaviourNode,
                      "Checks whether the entity carries the given animation tag; if so it runs its subtree, else it "
                      "fails. Reads the target when CheckTargetInsteadOfMe asks for it.", 0)

void BTTaskOstrakEntityCheckAnimationTagDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckAnimationTagDecorator C;
    // The bindable properties are read through ReadBoundName and its siblings under this same
    // string. Rename it in one place and the other must follow, or the binding is no longer found
    // under the name the logic asks for.
    m->AddNameStringProperty("Tag", &C::Tag, BINDABLE, nullptr, "the animation tag checked");
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr,
                       "check the tag on the target instead of this entity");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "invert: run the subtree when the tag is absent, fail when it is present");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckTriggerDecorator, BehaviourNode,
                      "Checks whether the entity has received a message of the given name from a game trigger "
                      "(OstrakTriggerEntity); if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityCheckTriggerDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    // The logic uses this value directly as a blackboard key, so it has to match the key exactly.
    m->AddNameStringProperty("TriggerMessage", &BTTaskOstrakEntityCheckTriggerDecorator::TriggerMessage, 0, nullptr,
                             "name of the trigger's message");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCooldownDecorator, BehaviourNode,
                      "Lets its subtree start only once per set time, counted from the start of the subtree; the "
                      "first time it always lets the subtree run. A start attempted before the time has passed "
                      "fails.", 0)

void BTTaskOstrakCooldownDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakCooldownDecorator C;
    m->AddFloatProperty("CooldownTime", &C::CooldownTime, BINDABLE, nullptr,
                        "least time between starts of the subtree, in seconds");
    // A variation larger than CooldownTime can draw a time below 0, for example 1 + 2 * (1 - 1.8)
    // = -0.6 for r 0.9. The next check then passes at once.
    m->AddFloatProperty("CooldownTimeVar", &C::CooldownTimeVar, BINDABLE, nullptr,
                        "variation of that time, both ways");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityDisplayMessage, BehaviourNode,
                      "Marked deprecated; it shows a message for a time.", 0)

void BTTaskOstrakEntityDisplayMessage::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityDisplayMessage C;
    m->AddNameStringProperty("Message", &C::Message, BINDABLE, nullptr, "the message");
    m->AddFloatProperty("Duration", &C::Duration, BINDABLE, nullptr, "how long it is shown, in seconds");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityMakeSound, BehaviourNode,
                      "Starts the gameplay sound with the given id and attaches it to the entity; always succeeds.", 0)

void BTTaskOstrakEntityMakeSound::RegisterProperties(RTTIPropertyManager* m)
{
    // This id goes to the scene's StartSound together with the character's position, whereas the
    // id of the next task is looked up in the sound entries; the two are separate sets of names.
    m->AddNameStringProperty("SoundId", &BTTaskOstrakEntityMakeSound::SoundId, BINDABLE, nullptr,
                             "id of the gameplay sound");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityPlaySoundFromTable, BehaviourNode,
                      "Starts an audio sound from the sound table and attaches it to the entity.", 0)

void BTTaskOstrakEntityPlaySoundFromTable::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("SoundId", &BTTaskOstrakEntityPlaySoundFromTable::SoundId, BINDABLE, nullptr,
                             "id of the sound in the sound table");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakHideCompoundElement, BehaviourNode,
                      "Hides or shows a named element of the entity's compound.", 0)

void BTTaskOstrakHideCompoundElement::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakHideCompoundElement C;
    m->AddNameStringProperty("ChildName", &C::ChildName, BINDABLE, nullptr, "name of the element");
    m->AddBoolProperty("Hide", &C::Hide, BINDABLE, nullptr, "hide (true) or show (false) it");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckParameterLevelDecorator, BehaviourNode,
                      "Checks the level of one of the entity's parameters; when it stands in the given relation to "
                      "the given level it runs its subtree, else it fails. When the level changes during the "
                      "subtree so that the relation no longer holds, the subtree is broken off with FAILURE.", 0)

void BTTaskOstrakEntityCheckParameterLevelDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckParameterLevelDecorator C;
    m->AddNameStringProperty("Parameter", &C::Parameter, 0, nullptr, "name of the watched parameter");
    m->AddIntProperty("Level", &C::Level, 0, nullptr, "the level compared with");
    // The parameter's current level stands on the left and Level on the right, which matters for
    // the relations that are not symmetric.
    m->AddEnumProperty("Relation", &C::Relation, ENUM_NAMES, Names(RelationNames),
                       "relation between the parameter's current level and Level that lets the subtree run");
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr,
                       "check the target's parameter; without a target the decorator fails at once");
}

// The order is part of the logic: OnCheckCondition tests Direction against 0, 1 and 2, so "Up"
// must stay second and "Down" third. The closing nullptr marks the end of the names.
const char* const BTTaskOstrakEntityCheckParameterLevelChangeDecorator::DirectionNames[] = {"Any", "Up", "Down", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckParameterLevelChangeDecorator, BehaviourNode,
                      "Runs its subtree when the level of the chosen parameter has changed in the given way, else "
                      "fails.", 0)

void BTTaskOstrakEntityCheckParameterLevelChangeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckParameterLevelChangeDecorator C;
    m->AddNameStringProperty("Parameter", &C::Parameter, 0, nullptr, "name of the parameter");
    // From counts only with UseFrom set, and To only with UseTo. With From 2, To 5 and both
    // switches on, a change from 2 to 5 passes and one from 3 to 5 does not. The switches are
    // separate because any number, 0 included, may be a level to look for.
    m->AddIntProperty("From", &C::From, 0, nullptr, "level from which the change happened");
    m->AddBoolProperty("UseFrom", &C::UseFrom, 0, nullptr, "check From");
    m->AddIntProperty("To", &C::To, 0, nullptr, "level to which the change happened");
    m->AddBoolProperty("UseTo", &C::UseTo, 0, nullptr, "check To");
    m->AddEnumProperty(
        "Direction", &C::Direction, ENUM_NAMES, Names(BTTaskOstrakEntityCheckParameterLevelChangeDecorator::DirectionNames),
        "direction of the change");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckInventoryDecorator, BehaviourNode,
                      "Checks whether the entity has a number of the given item in its inventory within the given "
                      "bounds; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityCheckInventoryDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckInventoryDecorator C;
    m->AddNameStringProperty("InventoryItemName", &C::InventoryItemName, BINDABLE, nullptr, "the item");
    m->AddIntProperty("MinimalCount", &C::MinimalCount, BINDABLE, nullptr, "least number; negative: not checked");
    // To ask for "none of this item", set the maximum to 0 and leave the minimum at 0 or below: an
    // absent item and an element with 0 units both pass, and 1 unit fails.
    m->AddIntProperty("MaximalCount", &C::MaximalCount, BINDABLE, nullptr, "greatest number; negative: not checked");
    m->AddBoolProperty("CheckShelterItems", &C::CheckShelterItems, BINDABLE, nullptr,
                       "check the shelter's inventory instead of the character's");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckMultipleInventoryDecorator, BehaviourNode,
                      "Checks whether the entity has a number of any of the given items in its inventory within the "
                      "given bounds; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityCheckMultipleInventoryDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckMultipleInventoryDecorator C;
    // The list is used as written in the tree, without a binding, while the two bounds below may
    // be bound.
    m->AddMemberProperty<NameList>("InventoryItemNames", &C::InventoryItemNames, 0, nullptr, "the items");
    m->AddIntProperty("MinimalCount", &C::MinimalCount, BINDABLE, nullptr, "least number; negative: not checked");
    m->AddIntProperty("MaximalCount", &C::MaximalCount, BINDABLE, nullptr, "greatest number; negative: not checked");
    m->AddBoolProperty("CheckShelterItems", &C::CheckShelterItems, BINDABLE, nullptr,
                       "check the shelter's inventory instead of the character's");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsDuringMovementDecorator, BehaviourNode,
                      "Checks whether the entity is moving; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityIsDuringMovementDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("InvertCondition", &BTTaskOstrakEntityIsDuringMovementDecorator::InvertCondition, 0, nullptr,
                       "invert: check that the entity stands still");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsDuringSpecialMovementDecorator, BehaviourNode,
                      "Checks whether the entity is in one of the special movements chosen by the properties "
                      "(stairs, ladder); if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityIsDuringSpecialMovementDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsDuringSpecialMovementDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "invert: check that the entity is in no special movement");
    // With both kinds switched off no movement counts as special, so the plain check always fails
    // and the inverted one always passes.
    m->AddBoolProperty("CheckStairs", &C::CheckStairs, 0, nullptr, "stairs count");
    m->AddBoolProperty("CheckLadder", &C::CheckLadder, 0, nullptr, "a ladder counts");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakIsWinterDecorator, BehaviourNode,
                      "Checks whether it is winter; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakIsWinterDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("InvertCondition", &BTTaskOstrakIsWinterDecorator::InvertCondition, 0, nullptr,
                       "invert the condition");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsScavengeModeDecorator, BehaviourNode,
                      "Checks whether the entity is on a scavenging map; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityIsScavengeModeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("InvertCondition", &BTTaskOstrakEntityIsScavengeModeDecorator::InvertCondition, 0, nullptr,
                       "invert: check that the entity is not on a scavenging map");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator, BehaviourNode,
                      "Checks whether the entity faces the target; if so it runs its subtree, else it fails; it also "
                      "fails without a target. Reads the target.", 0)

void BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    // Breaking off means failure here; this decorator has no way to end with success on a break.
    m->AddBoolProperty(
        "BreakOnConditionChange", &BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator::BreakOnConditionChange, 0, nullptr,
        "when the condition turns while the subtree runs, break the decorator off");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsInTriggerDecorator, BehaviourNode,
                      "Checks whether this entity is inside the trigger of the given name; hierarchical triggers are "
                      "supported. When no trigger of that name exists, or the target is to be tested and no "
                      "target is set, the node fails at once. Reads the target (optional).", 0)

void BTTaskOstrakEntityIsInTriggerDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsInTriggerDecorator C;
    // The name is resolved to a trigger at each check, and at each update too when one of the
    // break flags is set, so a new bound value takes effect while the subtree runs.
    m->AddNameStringProperty("TriggerName", &C::TriggerName, BINDABLE, nullptr, "name of the trigger");
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr,
                       "test the target instead of this entity");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "check that the entity is not in the trigger");
    m->AddBoolProperty("BreakOnConditionBreakWithSuccess", &C::BreakOnConditionBreakWithSuccess, 0, nullptr,
                       "when the condition stops holding while the subtree runs, stop the subtree with SUCCESS");
    m->AddBoolProperty("BreakOnConditionBreakWithFailure", &C::BreakOnConditionBreakWithFailure, 0, nullptr,
                       "when the condition stops holding while the subtree runs, stop the subtree with FAILURE");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckLocationTagDecorator, BehaviourNode,
                      "Checks whether the location carries a given tag.", 0)

void BTTaskOstrakCheckLocationTagDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Tag", &BTTaskOstrakCheckLocationTagDecorator::Tag, BINDABLE, nullptr, "tag to check");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckDistanceToTargetDecorator, BehaviourNode,
                      "Checks the distance from this entity (or from a remembered entity, or from the position "
                      "itself, as the properties choose) to the target. Reads the target, the remembered "
                      "entities (optional) and the position (optional).", 0)

void BTTaskOstrakEntityCheckDistanceToTargetDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckDistanceToTargetDecorator C;
    m->AddFloatProperty("Distance", &C::Distance, BINDABLE, nullptr, "limit distance of the test");
    m->AddEnumProperty("Relation", &C::Relation, BINDABLE_ENUM, Names(RelationNames),
                       "relation between the measured distance and Distance that satisfies the decorator");
    // Left empty, it selects the character itself. It has no effect while PositionInsteadOfTarget
    // is set, because that mode returns before the name is read.
    m->AddNameStringProperty("RememberedInsteadOfMeName", &C::RememberedInsteadOfMeName, BINDABLE, nullptr,
                             "when given, the entity remembered under this name is compared with the target instead "
                             "of this entity; when several entities are remembered under the name, one of them "
                             "meeting the condition is enough");
    m->AddBoolProperty("PositionInsteadOfTarget", &C::PositionInsteadOfTarget, 0, nullptr,
                       "measure the distance to the position instead of to the target or the remembered entity");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakDwellerAnyShootTargetsDecorator, BehaviourNode,
                      "Checks whether the dweller has any targets it could shoot at.", 0)

void BTTaskOstrakDwellerAnyShootTargetsDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckGoToDestinationDecorator, BehaviourNode,
                      "Deprecated. Checks whether the position carries any of the given tags. Reads the position.", 0)

void BTTaskOstrakCheckGoToDestinationDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<NameList>("Tags", &BTTaskOstrakCheckGoToDestinationDecorator::Tags, 0, nullptr,
                                   "tags to check");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsDuringNPCRequestDecorator, BehaviourNode,
                      "Checks whether the entity is trading (an NPC request). When the entity ends the trade while "
                      "the subtree runs, the decorator interrupts the subtree and fails.", 0)

void BTTaskOstrakEntityIsDuringNPCRequestDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsDuringNPCRequestDecorator C;
    // Inverted, the decorator asks for a request state of 0, so an entity with no stored request
    // state does not pass.
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "check that the entity is not trading");
    m->AddBoolProperty("ReturnSuccessOnBreak", &C::ReturnSuccessOnBreak, 0, nullptr,
                       "succeed when the subtree is interrupted this way");
}

// As with DirectionNames, the place in the list gives the number, from 0 for "Failure" to 5 for
// "Postpone". CheckSuccess is compared directly with the stored result's Value, so reordering or
// inserting names changes which result a choice stands for.
const char* const BTTaskOstrakEntityCheckLastNPCRequestResultDecorator::CheckSuccessNames[] = {"Failure", "Success", "Wait", "Cant make it", "Important Success", "Postpone", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckLastNPCRequestResultDecorator, BehaviourNode,
                      "Checks the result of the last trade; while there has been none, the node always fails.", 0)

void BTTaskOstrakEntityCheckLastNPCRequestResultDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty(
        "CheckSuccess", &BTTaskOstrakEntityCheckLastNPCRequestResultDecorator::CheckSuccess, ENUM_NAMES, Names(BTTaskOstrakEntityCheckLastNPCRequestResultDecorator::CheckSuccessNames),
        "the result of the last request that satisfies the decorator");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckIfIsInCombatModeDecorator, BehaviourNode,
                      "Checks whether this entity is in combat mode; only dwellers have a combat mode.", 0)

void BTTaskOstrakEntityCheckIfIsInCombatModeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckIfIsInCombatModeDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "check that the entity is not in combat mode");
    // With this off, the condition is tested again at each update and a change ends the subtree
    // with failure.
    m->AddBoolProperty("CheckOnlyOnEnter", &C::CheckOnlyOnEnter, 0, nullptr,
                       "check only once, on entering the decorator");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator, BehaviourNode,
                      "Checks whether the target is in combat mode; only dwellers have a combat mode. Without a "
                      "target the node fails. Reads the target.", 0)

void BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "check that the target is not in combat mode");
    m->AddBoolProperty("CheckOnlyOnEnter", &C::CheckOnlyOnEnter, 0, nullptr,
                       "check only once, on entering the decorator");
}
