// The item tasks' property tables, and carrying and the cooldown waits.
#include "Ostrak/Tasks/OstrakBTTaskItems.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// Registers the node properties of the item tasks and runs the ones that carry an item or wait for
// a cooldown. The carrying tasks find the character through Holder and look names up in the item
// table, and the decorator also remembers in its own data whether it took something, so that its
// finish undoes only that. The waiting tasks keep no state: start and update ask the same helper,
// which answers running until the cooldown is over. Bindable values are read again through
// ReadBoundName in each call that needs them, so a check and the start after it can see different
// values.
const char* const BTTaskOstrakEntityCarryItemDecorator::SlotNames[] = {"None",  "Gun", "Meelee", "Torso",
                                                                       "Head", "Bag", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCarryItemDecorator, BehaviourNode,
                      "Holds the item in hand while the decorator runs.", 0)

void BTTaskOstrakEntityCarryItemDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCarryItemDecorator C;
    // The text "ItemName" is also the key that OnCheckCondition and OnStart pass to ReadBoundName,
    // so property and reads must be renamed together.
    m->AddNameStringProperty("ItemName", &C::ItemName, BINDABLE, nullptr,
                             "the item; empty: put away the one held");
    m->AddBoolProperty("FailureWhenNoItem", &C::FailureWhenNoItem, 0, nullptr, "fail without such an item");
    // The names stand in the order of the SLOT_ values, so the stored number is the index:
    // SLOT_TORSO is 3 and SlotNames[3] is "Torso". A new slot needs its name at the same position.
    m->AddEnumProperty("Slot", &C::Slot, ENUM_NAMES, Names(SlotNames), "without an item name: the slot's item");
    // Registered without BINDABLE, like the two flags around it, and the code accordingly reads
    // the member directly instead of through ReadBoundName.
    m->AddBoolProperty("CarryOnEnter", &C::CarryOnEnter, 0, nullptr, "take it out on entering");
    m->AddBoolProperty("UnCarryOnExit", &C::UnCarryOnExit, 0, nullptr, "put it away on leaving");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCarryItem, BehaviourNode, "Takes the item in hand.", 0)

void BTTaskOstrakEntityCarryItem::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("ItemName", &BTTaskOstrakEntityCarryItem::ItemName, BINDABLE, nullptr,
                             "the item; empty: put away the one held");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitForCarriedItemCooldown, BehaviourNode,
                      "Waits until the cooldown of the item in hand has passed; always succeeds.", 0)

void BTTaskOstrakEntityWaitForCarriedItemCooldown::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitForCombatCooldown, BehaviourNode,
                      "Waits until the combat cooldown has passed.", 0)

void BTTaskOstrakEntityWaitForCombatCooldown::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakFindItem, BehaviourNode,
                      "Searches the scene for items and passes the chosen one on as the position "
                      "(GoToDestination, with its action) or the target; fails when none qualifies. Writes the "
                      "found items (FoundItems).",
                      2)

void BTTaskOstrakFindItem::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakFindItem C;
    // Both bounds default to -1, so a fresh node searches without a distance limit.
    m->AddFloatProperty("Range", &C::Range, BINDABLE, nullptr, "largest distance; negative: no bound");
    m->AddFloatProperty("MinRange", &C::MinRange, BINDABLE, nullptr, "smallest distance; negative: no bound");
    m->AddBoolProperty("GetClosest", &C::GetClosest, BINDABLE, nullptr, "the nearest; off: a random one");
    m->AddNameStringProperty("ActionTag", &C::ActionTag, BINDABLE, nullptr,
                             "only items with an action of this tag, which comes with the position");
    m->AddBoolProperty("NotRunningAction", &C::NotRunningAction, BINDABLE, nullptr,
                       "only when nobody performs that action");
    m->AddBoolProperty("NotReservedAction", &C::NotReservedAction, BINDABLE, nullptr,
                       "only when nobody reserved that action");
    m->AddNameStringProperty("ItemTag", &C::ItemTag, BINDABLE, nullptr, "only items with this tag");
    m->AddMemberProperty<NameList>("ExcludeItemTags", &C::ExcludeItemTags, BINDABLE, nullptr,
                                   "only items with none of these tags");
    m->AddBoolProperty("NotRunningItem", &C::NotRunningItem, BINDABLE, nullptr,
                       "only items on which no action is performed");
    m->AddBoolProperty("NotReservedItem", &C::NotReservedItem, BINDABLE, nullptr,
                       "only items with no action reserved");
    m->AddBoolProperty("CheckPath", &C::CheckPath, BINDABLE, nullptr, "only items the character can reach");
    // The only property here registered with BINDABLE_MASK instead of BINDABLE. Its default of 0
    // names no nodes to leave out.
    m->AddMemberProperty<RTTIPropertyUnsigned>("IgnoreMask", &C::IgnoreMask, BINDABLE_MASK, nullptr,
                                                "walking nodes the path test leaves out");
    // The default of -1 keeps the masked nodes excluded; 0 is already a valid cost setting and not
    // a way to turn this off.
    m->AddFloatProperty("MaskCostMultiplier", &C::MaskCostMultiplier, 0, nullptr,
                        "0 or more: those nodes cost this much more instead of being left out");
    m->AddMemberProperty<NameList>("IgnoreWalkingNodeEntityTags", &C::IgnoreWalkingNodeEntityTags, BINDABLE,
                                   nullptr, "nodes with an entity of these tags on them are left out");
    m->AddBoolProperty("SaveAsTarget", &C::SaveAsTarget, BINDABLE, nullptr, "save the item as the target");
    m->AddBoolProperty("IgnoreMyself", &C::IgnoreMyself, 0, nullptr, "leave the searcher out");
    m->AddFloatProperty("MaxPathDistance", &C::MaxPathDistance, BINDABLE, nullptr,
                        "with CheckPath, 0 or more: the longest path");
    // By its own conditions this needs two other changes to take effect, since GetClosest defaults
    // to true and CheckPath to false.
    m->AddBoolProperty("GetClosestByPath", &C::GetClosestByPath, BINDABLE, nullptr,
                       "with CheckPath and without GetClosest: the shortest path");
    m->AddMemberProperty<NameList>("ItemNames", &C::ItemNames, BINDABLE, nullptr,
                                   "only items of these names; empty: any");
    m->AddBoolProperty("SameGroupAsMine", &C::SameGroupAsMine, 0, nullptr,
                       "only items sharing a group tag with the searcher");
    m->AddBoolProperty("IgnoreMyProtector", &C::IgnoreMyProtector, 0, nullptr,
                       "a child leaves its protector out");
    // Applies to the property added just before it, IgnoreMyProtector, and matches the class
    // version 2 given in the registration above. A property inserted between the two lines would
    // take over the version mark.
    m->SetLastPropertyVersion(2);
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckDestinationItemStateDecorator, BehaviourNode,
                      "Runs its branch while the item and action that came with the position stay as asked.", 0)

void BTTaskOstrakEntityCheckDestinationItemStateDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckDestinationItemStateDecorator C;
    m->AddBoolProperty("NotRunningAction", &C::NotRunningAction, 0, nullptr, "nobody performs the action");
    m->AddBoolProperty("NotReservedAction", &C::NotReservedAction, 0, nullptr, "nobody reserved the action");
    m->AddBoolProperty("NotRunningItem", &C::NotRunningItem, 0, nullptr, "nobody performs any of its actions");
    m->AddBoolProperty("NotReservedItem", &C::NotReservedItem, 0, nullptr, "nobody reserved any of its actions");
    m->AddMemberProperty<NameList>("ExcludeItemTags", &C::ExcludeItemTags, 0, nullptr,
                                   "the item has none of these tags");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakWaitForActionCompletion, BehaviourNode,
                      "Waits until the character has finished its item action; always succeeds.", 0)

void BTTaskOstrakWaitForActionCompletion::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakWaitForActionCompletion C;
    m->AddFloatProperty("MaxWaitTime", &C::MaxWaitTime, 0, nullptr, "longest wait in seconds");
    m->AddBoolProperty("WaitForFinalActionEnd", &C::WaitForFinalActionEnd, 0, nullptr,
                       "wait for the action's very end, exit animations included");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsRunningItemActionDecorator, BehaviourNode,
                      "Runs its branch while the character (or its target) performs an item action; fails "
                      "otherwise.",
                      2)

void BTTaskOstrakEntityIsRunningItemActionDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsRunningItemActionDecorator C;
    m->AddNameStringProperty("ActionTag", &C::ActionTag, 0, nullptr, "only an action with this tag counts");
    m->AddNameStringProperty("ItemTag", &C::ItemTag, 0, nullptr, "only an action on an item with this tag");
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr, "check the target");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "admit when no such action runs");
    m->AddBoolProperty("BreakOnConditionChange", &C::BreakOnConditionChange, 0, nullptr,
                       "break off the branch when the condition stops holding");
    // Marks BreakOnConditionChange, the property added last so far, as belonging to version 2. It
    // has to stay ahead of ExcludeItemTags, or the mark would move to that list.
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<NameList>("ExcludeItemTags", &C::ExcludeItemTags, 0, nullptr,
                                   "an action on an item with any of these tags does not count");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityTakeCoverAgainstAttacker, BehaviourNode,
                      "Chooses among the found covers (FoundItems) one that shields the character from the "
                      "target and keeps it in sight, and sets it as the position with its cover action.",
                      0)

void BTTaskOstrakEntityTakeCoverAgainstAttacker::RegisterProperties(RTTIPropertyManager* m)
{
    // The default of -1 leaves the sight range in force; 0 already counts as a replacement.
    m->AddFloatProperty("OverrideRange", &BTTaskOstrakEntityTakeCoverAgainstAttacker::OverrideRange, 0, nullptr,
                        "0 or more: replaces the sight range in the choice");
}

// ---------------------------------------------------------------------------
// Carrying and the cooldown waits

namespace
{
// The character as an item entity (the one with equipment), or null.
OstrakItemEntity* Holder(BehaviourTreeContext* context)
{
    OstrakGameEntity* character = GetCharacter(context);
    // The type test has to come before the cast below, because a static_cast checks nothing at run
    // time and a character of another kind would be used as an item entity.
    if (!character || !TemplateRegister::GetInstance().IsA(character->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(character);
}

// The item's definition, when the character has it among its equipped
// items or tools; a missing definition is logged by the item table.
const OstrakItemElementConfig* EquippedDefinition(OstrakItemEntity* holder, const NameString& name)
{
    // An empty name is a legal setting, so it is turned away before the table lookup, which would
    // log it as a missing definition.
    if (name.IsEmpty())
        return nullptr;
    const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name);
    // A null holder is accepted and gives null, so callers can pass the result of Holder directly.
    // In return, a non-null result proves that the holder exists, which the decorator's OnStart
    // relies on.
    if (!definition || !holder || !holder->HasEquippedItemOrTool(name))
        return nullptr;
    return definition;
}
}  // namespace

// Decides without changing anything in hand. It refuses only when an item is to be taken on
// entering, its absence counts as failure and a name is given that the character has not equipped.
BehaviourStatus BTTaskOstrakEntityCarryItemDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    const NameString name = ReadBoundName(this, context, "ItemName", ItemName);
    if (!CarryOnEnter || !FailureWhenNoItem || name.IsEmpty())
        return BEHAVIOUR_SUCCESS;
    return EquippedDefinition(Holder(context), name) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// Looks the item up afresh instead of relying on the earlier check, then takes it in hand and
// records that in the own data for OnFinish.
BehaviourStatus BTTaskOstrakEntityCarryItemDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    if (!CarryOnEnter)
        return BEHAVIOUR_RUNNING;
    // Cleared before the lookup, so that a start which finds no item leaves 0 behind, even if an
    // earlier run left 1, and OnFinish then puts nothing away.
    own->Carried = 0;
    OstrakItemEntity* holder = Holder(context);
    const NameString name = ReadBoundName(this, context, "ItemName", ItemName);
    const OstrakItemElementConfig* definition = EquippedDefinition(holder, name);
    // With FailureWhenNoItem off the branch runs all the same, and whatever the character holds
    // stays as it is.
    if (!definition)
        return FailureWhenNoItem ? BEHAVIOUR_FAILURE : BEHAVIOUR_RUNNING;
    // No null test is needed for the holder, since EquippedDefinition returns a definition only
    // for an existing one.
    holder->CarryItem(definition->Name, int32_t(Slot));
    own->Carried = 1;
    return BEHAVIOUR_RUNNING;
}

// The item is not tested again while the branch runs, so losing it on the way does not end the
// decorator from here.
BehaviourStatus BTTaskOstrakEntityCarryItemDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_RUNNING;
}

// Treats an aborted run like a completed one, so the item is put away in both cases. It does
// nothing when this run took no item or UnCarryOnExit is off.
void BTTaskOstrakEntityCarryItemDecorator::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)aborted;
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own || !own->Carried || !UnCarryOnExit)
        return;
    // Cleared before the item is put away, so a second finish without a new start stops at the
    // test above and cannot take away an item that something else put in hand since.
    own->Carried = 0;
    // The holder is looked up again rather than kept from the start, and may be null by now. An
    // empty name with slot 0 is the request to put away what is held.
    if (OstrakItemEntity* holder = Holder(context))
        holder->CarryItem(NameString(), 0);
}

// Putting away needs no equipment, so an empty name passes. A given name must have a definition
// and be equipped; a character that is no item entity fails here.
BehaviourStatus BTTaskOstrakEntityCarryItem::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    const NameString name = ReadBoundName(this, context, "ItemName", ItemName);
    if (name.IsEmpty())
        return BEHAVIOUR_SUCCESS;
    return EquippedDefinition(Holder(context), name) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// Completes within this one call and never returns running. It asks less than the check before it:
// the name needs an entry in the item table, but the equipment is not looked at again.
BehaviourStatus BTTaskOstrakEntityCarryItem::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakItemEntity* holder = Holder(context);
    const NameString name = ReadBoundName(this, context, "ItemName", ItemName);
    if (!name.IsEmpty() && !gOstrakItemConfig.GetEntryByName(name))
        return BEHAVIOUR_FAILURE;
    // Without an item entity there is nothing to hold or put away, and the task still succeeds.
    if (holder)
        holder->CarryItem(name, 0);
    return BEHAVIOUR_SUCCESS;
}

namespace
{
// Without a blackboard or a carried item record there is nothing to wait for, so both cases count
// as a cooldown that has passed.
BehaviourStatus CarriedItemCooldown(BehaviourTreeContext* context)
{
    AIBlackboard* board = GetBlackboard(context);
    const AICarriedItem* carried = board ? board->GetCarriedItem(NameString("CarriedItem")) : nullptr;
    // CooldownEnd is a point in game time and not a remaining duration. With an end at tick 1000,
    // tick 999 still waits and tick 1000 succeeds.
    if (carried && gGame.GameplayTimer.GetGameTime().Ticks < carried->CooldownEnd)
        return BEHAVIOUR_RUNNING;
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus CombatCooldown(BehaviourTreeContext* context)
{
    OstrakGameEntity* character = GetCharacter(context);
    // Starts as false so that the wait ends when there is no character or nobody answers the
    // event. The answer is written through the pointer and read right after SendEvent returns, so
    // a handler has to fill it in during the call.
    bool cooling = false;
    if (character)
        character->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN, &cooling, true);
    return cooling ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}
}  // namespace

// Asking already at the start lets the task succeed at once, without a running tick, when the
// cooldown is over.
BehaviourStatus BTTaskOstrakEntityWaitForCarriedItemCooldown::OnStart(BehaviourTreeContext* context, int)
{
    return CarriedItemCooldown(context);
}

BehaviourStatus BTTaskOstrakEntityWaitForCarriedItemCooldown::OnUpdate(BehaviourTreeContext* context, int)
{
    return CarriedItemCooldown(context);
}

BehaviourStatus BTTaskOstrakEntityWaitForCombatCooldown::OnStart(BehaviourTreeContext* context, int)
{
    return CombatCooldown(context);
}

// Sends the question anew on each update, so the wait follows the character's current state and
// also covers a cooldown that was prolonged meanwhile.
BehaviourStatus BTTaskOstrakEntityWaitForCombatCooldown::OnUpdate(BehaviourTreeContext* context, int)
{
    return CombatCooldown(context);
}
