// Timing and values: time limits, once-only branches, stoppers, integer
// values, value comparisons and the game day; their property tables follow
// the logic.
#include "Ostrak/Tasks/OstrakBTTaskTiming.h"

#include <algorithm>
#include <cstdio>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// Decides whether branches may start or go on, by time, by earlier runs and by stored values, and
// provides the tasks that change those values. Conditions turn a comparison into success or
// failure; a start or update that answers running lets the branch continue. Stoppers and integers
// live on the character's blackboard under a name, so the task that writes one and the decorator
// that tests it meet through that name alone. Run time and the once-only mark are kept in the
// node's own data in the context instead. Times are held as ticks of the gameplay clock and turned
// into seconds by Timer::TicksPerSecond.
BehaviourStatus Pass(bool condition) { return condition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE; }

// Ticks stay 64-bit integers, so end times can be stored and compared exactly; floating point
// comes in where a length in seconds is needed.
int64_t GameplayNow() { return gGame.GameplayTimer.GetGameTime().Ticks; }

// The character's stopper of that name (created when missing); null when the
// name holds another kind of value.
AIStopper* StopperOf(BehaviourTreeContext* context, const NameString& name)
{
    AIBlackboard* board = GetBlackboard(context);
    // Null also stands for a missing blackboard. The reset task takes null as nothing to do, and
    // the stopper check takes it as failure.
    return board ? board->GetStopper(name) : nullptr;
}

// The stopper runs, or (inverted) has run out; a stopped one does neither.
bool StopperTest(const AIStopper* stopper, bool ranOut)
{
    // This test comes before the inversion, which is why an inactive stopper fails both the normal
    // and the inverted question instead of counting as run out.
    if (!stopper || !stopper->Active)
        return false;
    // The end itself counts as run out. With EndTime 500, tick 499 is still running, while at tick
    // 500 the normal test is false and the inverted one true.
    const bool running = GameplayNow() < stopper->EndTime;
    return ranOut ? !running : running;
}
}  // namespace

// ---------------------------------------------------------------------------
// BTTaskOstrakEnsureMaxExecutionTimeDecorator

BehaviourStatus BTTaskOstrakEnsureMaxExecutionTimeDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    // Both fields are set on starting, so the limit applies to one run of the subtree and not to
    // the sum of several runs.
    own->Elapsed = 0.0f;
    own->LastTime = GameplayNow();
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEnsureMaxExecutionTimeDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    // A character's trees tick at its template's interval, not every logic
    // step: the limit counts the gameplay time between its ticks.
    const int64_t now = GameplayNow();
    // The subtraction is done on integers and the division in double, so a large clock value does
    // not cost precision; the small result is then narrowed to float.
    own->Elapsed += float(double(now - own->LastTime) / Timer::TicksPerSecond);
    own->LastTime = now;
    // The limit is tested at updates, so the subtree can overrun by up to one interval. With Time
    // 2 and updates 0.75 seconds apart, the sums are 0.75, 1.5 and 2.25, and the third update ends
    // it. Time is read again here, so a bound value can move the limit during the run.
    if (own->Elapsed < ReadBoundFloat(context, "Time", Time))
        return BEHAVIOUR_RUNNING;
    return ReadBoundBool(context, "SuccessOnTimeout", SuccessOnTimeout) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// BTTaskOstrakExecuteOnlyOnceDecorator

BehaviourStatus BTTaskOstrakExecuteOnlyOnceDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    const OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    // A first run passes. Later attempts fail here when ReturnFailure is set; otherwise they pass,
    // so that OnStart can answer success without running the branch.
    return Pass(!own->Executed || !ReturnFailure);
}

BehaviourStatus BTTaskOstrakExecuteOnlyOnceDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    // Answering success or failure instead of running is what keeps the subtree from being run a
    // second time.
    if (own->Executed)
        return ReturnFailure ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
    // The mark is set on entering, not on finishing, so a branch that is interrupted halfway also
    // counts as run.
    own->Executed = 1;
    return BEHAVIOUR_RUNNING;
}

void BTTaskOstrakExecuteOnlyOnceDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    // Clearing the mark lets the branch run again, so this belongs to a full reset of the node's
    // data and not to the end of a run.
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->Executed = 0;
}

// ---------------------------------------------------------------------------
// Stoppers

BehaviourStatus BTTaskOstrakResetStopper::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIStopper* stopper = StopperOf(context, ReadBoundName(this, context, "StopperName", StopperName));
    // Without a usable stopper the task still succeeds, so a sequence that contains it goes on.
    if (!stopper)
        return BEHAVIOUR_SUCCESS;
    float seconds = ReadBoundFloat(context, "Time", Time);
    if (IsSmartItemTimer)
    {
        // The event receives the address of this variable to fill in. Setting it to 0 first
        // discards Time, and gives a defined value when there is no character to send the event
        // through.
        seconds = 0.0f;
        if (OstrakGameEntity* me = GetCharacter(context))
            me->GetHost().SendEvent(OSTRAK_EVENT_GETSMARTITEMSTIMEPERIOD, &seconds, true);
    }
    // The end is an absolute point on the gameplay clock. A time of 2.5 seconds adds two and a
    // half times TicksPerSecond to the present tick, and nothing has to count down afterwards.
    stopper->EndTime = GameplayNow() + int64_t(double(seconds) * Timer::TicksPerSecond);
    // Zero and negative differ. Zero leaves the stopper active but already at its end, so the
    // inverted check passes at once; a negative time makes it inactive, so both checks fail.
    stopper->Active = seconds >= 0.0f ? 1 : 0;
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakCheckStopperDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return Pass(StopperTest(StopperOf(context, ReadBoundName(this, context, "StopperName", StopperName)),
                            InvertCondition));
}

BehaviourStatus BTTaskOstrakCheckStopperDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Running is the answer that lets the subtree go on, so here the stopper is not looked at
    // again after the entry check.
    if (CheckOnlyOnEnter)
        return BEHAVIOUR_RUNNING;
    // The entry question is asked again with the same inversion. Normally the branch fails once
    // the stopper runs out; inverted, it fails when the stopper is reset with a positive time
    // meanwhile.
    return StopperTest(StopperOf(context, ReadBoundName(this, context, "StopperName", StopperName)), InvertCondition)
               ? BEHAVIOUR_RUNNING
               : BEHAVIOUR_FAILURE;
}

void BTTaskOstrakCheckStopperDecorator::GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const
{
    if (!labelAndValue)
        return;
    // Without a run there is no blackboard or bound value to read, so the pair shows the name set
    // on the node and the label.
    if (!context)
    {
        labelAndValue[0] = StopperName;
        labelAndValue[1] = NameString(GetDebugInfoLabel());
        return;
    }
    const NameString name = ReadBoundName(this, context, "StopperName", StopperName);
    AIBlackboard* board = GetBlackboard(context);
    const AIStopper* stopper = board ? board->GetStopper(name) : nullptr;
    // A stopper past its end shows 0 instead of a negative time. The explicit type argument is
    // needed because the literal 0 is an int and std::max takes two values of one type.
    const int64_t left = stopper ? std::max<int64_t>(0, stopper->EndTime - GameplayNow()) : 0;
    char text[64];
    std::snprintf(text, sizeof(text), "%.5f", double(left) / Timer::TicksPerSecond);
    labelAndValue[0] = name;
    labelAndValue[1] = NameString(text);
}

// ---------------------------------------------------------------------------
// Int values, comparisons and the game day

BehaviourStatus BTTaskOstrakEntityChangeIntValue::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    if (!board)
        return BEHAVIOUR_SUCCESS;
    // The property is registered as "Name" although the member is ValueName; the lookup has to use
    // the registered name.
    const NameString name = ReadBoundName(this, context, "Name", ValueName);
    const int32_t operand = ReadBoundInt(context, "Value", Value);
    // A value that is not there yet counts as 0, so adding 5 to it stores 5 and subtracting 3
    // stores -3.
    const int32_t current = board->GetInt(name, 0);
    // The cases follow the positions in OperationNames: 1 adds and 2 subtracts. Set, which is 0,
    // shares the default with unknown numbers, so those overwrite the value.
    switch (ReadBoundEnum(this, context, "Operation", OperationNames, Operation))
    {
    case 1: board->SetInt(name, current + operand); break;
    case 2: board->SetInt(name, current - operand); break;
    default: board->SetInt(name, operand); break;
    }
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityCheckIntDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // Without a blackboard the comparison still takes place with 0, so "Equal" to 0 passes in that
    // case.
    const int32_t value = board ? board->GetInt(ReadBoundName(this, context, "Name", ValueName), 0) : 0;
    // The stored value stands on the left. A stored 3 against Value 5 passes "Less" (0), since 3 <
    // 5, and fails "Greater" (3).
    return Pass(StandInRelation(value, ReadBoundInt(context, "Value", Value), Relation));
}

BehaviourStatus BTTaskOstrakValueComparatorDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    const bool equal =
        ReadBoundName(this, context, "Value1", Value1) == ReadBoundName(this, context, "Value2", Value2);
    // With SuccessOnFailure the check passes for differing values too, because the success they
    // are to give is returned by OnStart; failing here would turn it into a failure.
    return Pass(equal || SuccessOnFailure);
}

BehaviourStatus BTTaskOstrakValueComparatorDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Differing values finish the node with success before the subtree runs. Equal values, or a
    // node without SuccessOnFailure, which gets here through the equality check, go on to run it.
    if (SuccessOnFailure &&
        ReadBoundName(this, context, "Value1", Value1) != ReadBoundName(this, context, "Value2", Value2))
        return BEHAVIOUR_SUCCESS;
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakCheckGameDayDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // StandInRelation takes one type for both sides, so the day and the value read must have the
    // same type; a signed read here would not compile beside an unsigned day. On day 4 with Value
    // 3, "Greater" passes.
    return Pass(StandInRelation(gOstrakGlobalState.CurrentDay, ReadBoundUnsigned(context, "Value", Value), Relation));
}

NameString BTTaskOstrakEntityGetAIConstantsDecorator::SpeakerValue(BehaviourTreeContext* context,
                                                                   const BehaviourTreePropertySpeaker& speaker) const
{
    OstrakGameEntity* me = GetCharacter(context);
    // The speaker's Listener serves as the name of the constant to look up.
    const NameString constant = me ? me->GetAIConstant(speaker.Listener) : NameString();
    // A missing character and an empty constant end alike: the value written on the speaker is
    // used, so it works as the default.
    return constant.IsEmpty() ? speaker.Value : constant;
}

// ---------------------------------------------------------------------------
// Property tables

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEnsureMaxExecutionTimeDecorator, BehaviourNode,
                      "Makes sure that its subtree does not run longer than a given time.", 0)

void BTTaskOstrakEnsureMaxExecutionTimeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEnsureMaxExecutionTimeDecorator C;
    m->AddFloatProperty("Time", &C::Time, BINDABLE, nullptr, "longest run time of the subtree");
    // Both properties are bindable and are read at the moment they are needed, so the outcome on a
    // timeout is settled when it happens and not when the subtree starts.
    m->AddBoolProperty("SuccessOnTimeout", &C::SuccessOnTimeout, BINDABLE, nullptr,
                       "succeed (true) or fail (false) when the time is exceeded");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakExecuteOnlyOnceDecorator, BehaviourNode,
                      "Makes sure that its subtree runs only once in the entity's life.", 0)

void BTTaskOstrakExecuteOnlyOnceDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("ReturnFailure", &BTTaskOstrakExecuteOnlyOnceDecorator::ReturnFailure, 0, nullptr,
                       "fail on a later attempt to run it");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakResetStopper, BehaviourNode,
                      "Resets the stopper of the given name with the given time: from the reset on the stopper is "
                      "active for that time and then becomes inactive. Always succeeds.", 0)

void BTTaskOstrakResetStopper::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakResetStopper C;
    m->AddNameStringProperty("StopperName", &C::StopperName, BINDABLE, nullptr, "name of the stopper");
    m->AddFloatProperty("Time", &C::Time, BINDABLE, nullptr,
                        "how long the stopper stays active, in seconds; a negative time deactivates the stopper "
                        "completely");
    m->AddBoolProperty("IsSmartItemTimer", &C::IsSmartItemTimer, 0, nullptr,
                       "take the time from the entity's OstrakSmartObjectsComponent instead of from Time");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckStopperDecorator, BehaviourNode,
                      "Checks whether the stopper of the given name is active. When the stopper becomes inactive "
                      "while the subtree runs, the subtree is interrupted and the node fails (the default, "
                      "which a property changes). A stopper reset with a negative time makes this decorator "
                      "fail always.", 0)

void BTTaskOstrakCheckStopperDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakCheckStopperDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "check that the stopper is inactive");
    m->AddNameStringProperty("StopperName", &C::StopperName, BINDABLE, nullptr, "name of the stopper");
    m->AddBoolProperty("CheckOnlyOnEnter", &C::CheckOnlyOnEnter, 0, nullptr,
                       "check the stopper only once, on entering the decorator");
}

// The positions are the numbers that the switch in OnStart tests, so a new operation goes before
// the closing nullptr and needs its own case; without one it would act as "Set".
const char* const BTTaskOstrakEntityChangeIntValue::OperationNames[] = {"Set", "Add", "Sub", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityChangeIntValue, BehaviourNode,
                      "Changes the number stored under the given name; always succeeds.", 0)

void BTTaskOstrakEntityChangeIntValue::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityChangeIntValue C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "name of the number variable");
    m->AddEnumProperty(
        "Operation", &C::Operation, BINDABLE_ENUM, Names(BTTaskOstrakEntityChangeIntValue::OperationNames),
        "operation between the variable named Name and Value");
    m->AddIntProperty("Value", &C::Value, BINDABLE, nullptr, "the number used");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckIntDecorator, BehaviourNode,
                      "Checks a number variable against a condition.", 0)

void BTTaskOstrakEntityCheckIntDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckIntDecorator C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "name of the number variable");
    m->AddIntProperty("Value", &C::Value, BINDABLE, nullptr, "number to compare with");
    // The position in RelationNames is the number passed to StandInRelation, so the two have to
    // keep the same order. The relation is read straight from the member, unlike Name and Value.
    m->AddEnumProperty("Relation", &C::Relation, ENUM_NAMES, Names(RelationNames),
                       "relation between the variable's value and Value that satisfies the decorator");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakValueComparatorDecorator, BehaviourNode,
                      "Checks whether Value1 equals Value2; the values are meant to be set through listeners and "
                      "speakers.", 0)

void BTTaskOstrakValueComparatorDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakValueComparatorDecorator C;
    m->AddNameStringProperty("Value1", &C::Value1, BINDABLE, nullptr, "first value");
    m->AddNameStringProperty("Value2", &C::Value2, BINDABLE, nullptr, "second value");
    m->AddBoolProperty("SuccessOnFailure", &C::SuccessOnFailure, 0, nullptr,
                       "when the values differ, succeed instead of failing; the subtree does not run either way");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckGameDayDecorator, BehaviourNode,
                      "Checks the number of the current day against a condition.", 0)

void BTTaskOstrakCheckGameDayDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakCheckGameDayDecorator C;
    m->AddMemberProperty<RTTIPropertyUnsigned>("Value", &C::Value, BINDABLE, nullptr, "day number to compare with");
    m->AddEnumProperty("Relation", &C::Relation, ENUM_NAMES, Names(RelationNames),
                       "relation between the day number and Value that satisfies the decorator");
}

// The parent here is BTTaskChangePropertyDecorator instead of BehaviourNode. This class changes
// how a speaker's value is found and registers no properties of its own.
OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityGetAIConstantsDecorator, BTTaskChangePropertyDecorator,
                      "Takes the AI constants of the entity and plugs them into the speakers.", 0)

void BTTaskOstrakEntityGetAIConstantsDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
