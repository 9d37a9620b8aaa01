// Property tables of the SmartItems tasks.
#include "Ostrak/Tasks/OstrakBTTaskSmartItems.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityFindAndRunSmartItem, BTTaskOstrakFindItem,
                      "Searches for smart items within the ranges of the item search, taking only those this "
                      "character can start, and runs the tree of the one it finds; fails when it finds none.",
                      0)

void BTTaskOstrakEntityFindAndRunSmartItem::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityFindAndRunSmartItem C;
    m->AddBoolProperty("DebugLog", &C::DebugLog, 0, nullptr, "log the search");
    m->AddBoolProperty("AvoidPreviousItem", &C::AvoidPreviousItem, 0, nullptr,
                       "where possible, leave the item drawn last out of the choice");
}

const char* const BTTaskOstrakEntityCheckLastItemActionResult::ResultToCheckNames[] = {"Success", "Failure", "EmoFailure", "Interrupt", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckLastItemActionResult, BehaviourNode,
                      "Checks the result of the item action performed last and succeeds or fails accordingly; while "
                      "an action runs, the node keeps running until that action ends.", 0)

void BTTaskOstrakEntityCheckLastItemActionResult::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty(
        "ResultToCheck", &BTTaskOstrakEntityCheckLastItemActionResult::ResultToCheck, ENUM_NAMES, Names(BTTaskOstrakEntityCheckLastItemActionResult::ResultToCheckNames),
        "the result of the previous action that makes the node succeed");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityRunActionDecorator, BehaviourNode,
                      "Runs an action on the entity for as long as the decorator runs, with the current target as "
                      "the action's user; never fails. Reads the target.", 0)

void BTTaskOstrakEntityRunActionDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("ActionName", &BTTaskOstrakEntityRunActionDecorator::ActionName, 0, nullptr,
                             "name of the action");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityMakeTargetConsumeItem, BehaviourNode,
                      "Makes the target consume the given item, such as medicine, bandages or food; always succeeds. "
                      "Reads the target.", 0)

void BTTaskOstrakEntityMakeTargetConsumeItem::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("ItemName", &BTTaskOstrakEntityMakeTargetConsumeItem::ItemName, 0, nullptr,
                             "name of the item");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityBlockTarget, BehaviourNode,
                      "Blocks or unblocks the character set as the target; always succeeds. Reads the target.", 0)

void BTTaskOstrakEntityBlockTarget::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityBlockTarget C;
    m->AddBoolProperty("Block", &C::Block, 0, nullptr, "block (true) or unblock (false)");
    m->AddBoolProperty("StopMovement", &C::StopMovement, 0, nullptr, "stop the target when it is moving");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCanListenToGuitarPlayDecorator, BehaviourNode,
                      "Checks whether the target plays the guitar and whether this entity can listen to it, taking "
                      "the playing skill into account. When the guitar playing ends while the subtree runs, "
                      "the subtree is interrupted with FAILURE. Reads the target.", 0)

void BTTaskOstrakEntityCanListenToGuitarPlayDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
