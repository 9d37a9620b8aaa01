// Remembered values: storing and checking texts under names.
#include "Ostrak/Tasks/OstrakBTTaskMemory.h"

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// The entity of "AttackTarget" when it is a live game entity, else null.
OstrakGameEntity* TargetOf(OstrakGameEntity* character)
{
    AITarget* target = character->GetBlackboard().GetTarget(KeyAttackTarget());
    // The target record can exist while its entity is gone, so the record and the reference are
    // tested separately.
    Entity* entity = target ? target->Target.Get() : nullptr;
    // The group test is what justifies the static_cast below; an attack target that is not a game
    // entity counts as no target.
    if (!entity || !entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(entity);
}

// Writes the text under the name in the entity's blackboard and keeps or
// drops the entity's preserved copy of it. False when the name holds
// another kind.
bool StoreInEntity(OstrakGameEntity* entity, const NameString& name, const NameString& value, bool preserve)
{
    // The blackboard hands out the slot itself, so the assignment below changes the stored value.
    // On null the function leaves before the preserved copy is touched, and both stay as they
    // were.
    NameString* slot = entity->GetBlackboard().GetNameString(name);
    if (!slot)
        return false;
    *slot = value;
    // A write without preserving must also drop the old copy. If "a" was stored preserved and "b"
    // is then stored without it, a copy left behind would still say "a".
    if (preserve)
        entity->SetPreservedAIValue(name, value);
    else
        entity->RemovePreservedAIValue(name);
    return true;
}
}  // namespace

// Settles who writes, then the name, then where the value goes: the entity's blackboard or the
// scene's global one. It finishes in this call and never returns running.
BehaviourStatus BTTaskOstrakRememberValue::OnStart(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* writer = GetCharacter(context);
    if (writer && InTarget)
        writer = TargetOf(writer);
    // Comes before the choice of blackboard, so even a global write needs a character, and with
    // InTarget also a valid target.
    if (!writer)
        return BEHAVIOUR_FAILURE;
    // The property is called "Name" while its member is ValueName; the text here must match the
    // registered property name.
    const NameString name = ReadBoundName(this, context, "Name", ValueName);
    if (name.IsEmpty())
    {
        GameConsole::PrintError(0, "BTTaskOstrakRememberValue without value NAME!");
        return BEHAVIOUR_FAILURE;
    }
    const NameString value = ReadBoundName(this, context, "Value", Value);
    if (!GlobalValue)
        return StoreInEntity(writer, name, value, PreserveValue) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
    if (!gOstrakScene)
        return BEHAVIOUR_FAILURE;
    NameString* slot = gOstrakScene->GetGlobalBlackboard().GetNameString(name);
    if (!slot)
        return BEHAVIOUR_FAILURE;
    *slot = value;
    // Follows the same rule as StoreInEntity, with the scene keeping the preserved copy: a plain
    // write removes what an earlier preserving one left.
    if (PreserveValue)
        gOstrakScene->RememberValue(name, value);
    else
        gOstrakScene->ForgetValue(name);
    return BEHAVIOUR_SUCCESS;
}

// Fills two entries, the name first and the value second, so the caller's array must have room for
// both.
void BTTaskOstrakRememberValue::GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const
{
    if (!labelAndValue)
        return;
    // Without a context there is no blackboard to read, so the debug label stands in for the
    // value.
    if (!context)
    {
        labelAndValue[0] = ValueName;
        labelAndValue[1] = NameString(GetDebugInfoLabel());
        return;
    }
    AIBlackboard* board = GetBlackboard(context);
    const NameString* current = board ? board->GetNameString(ValueName) : nullptr;
    labelAndValue[0] = ValueName;
    // A missing blackboard and a name holding another kind both show as empty text, just like a
    // name whose value is empty.
    labelAndValue[1] = current ? *current : NameString();
}

// Writes the same value into each entity with the tag. Only an empty name makes it fail; with no
// scene, no tag or no matching entity it succeeds without writing anything.
BehaviourStatus BTTaskOstrakRememberRemoteValue::OnStart(BehaviourTreeContext* context, int)
{
    const NameString name = ReadBoundName(this, context, "Name", ValueName);
    if (name.IsEmpty())
    {
        GameConsole::PrintError(0, "BTTaskOstrakRememberRemoteValue without value NAME!");
        return BEHAVIOUR_FAILURE;
    }
    const NameString value = ReadBoundName(this, context, "Value", Value);
    const NameString tag = ReadBoundName(this, context, "TargetTag", TargetTag);
    if (!gOstrakScene || tag.IsEmpty())
        return BEHAVIOUR_SUCCESS;
    for (int i = 0; i < gOstrakScene->GetEntityCount(); ++i)
    {
        OstrakGameEntity* entity = gOstrakScene->GetEntity(i);
        // The result of the store is deliberately not used: an entity where the name holds another
        // kind is passed over, and the loop goes on to the rest.
        if (entity && entity->HasTagName(tag))
            StoreInEntity(entity, name, value, PreserveValue);
    }
    return BEHAVIOUR_SUCCESS;
}

// Returns a pointer into the blackboard and not a copy, so it is meant for immediate comparison.
// Null means that the value cannot be read at all, which callers keep apart from an empty text.
NameString* BTTaskOstrakCheckValueDecorator::ReadValue(BehaviourTreeContext* context) const
{
    OstrakGameEntity* reader = GetCharacter(context);
    if (reader && InTarget)
        reader = TargetOf(reader);
    // The reader is required even when GlobalValue is set, so with InTarget and no valid target a
    // global value is not read either.
    if (!reader)
        return nullptr;
    AIBlackboard* board = &reader->GetBlackboard();
    if (GlobalValue)
    {
        if (!gOstrakScene)
            return nullptr;
        board = &gOstrakScene->GetGlobalBlackboard();
    }
    return board->GetNameString(ReadBoundName(this, context, "Name", ValueName));
}

// An empty name or an unreadable value fails whatever the flags say; SuccessOnFailure only turns a
// mismatch around. With "a" expected, a stored "a" succeeds, and a stored "b" succeeds only with
// that flag.
BehaviourStatus BTTaskOstrakCheckValueDecorator::OnCheckCondition(BehaviourTreeContext* context, int)
{
    if (ReadBoundName(this, context, "Name", ValueName).IsEmpty())
        return BEHAVIOUR_FAILURE;
    const NameString* value = ReadValue(context);
    if (!value)
        return BEHAVIOUR_FAILURE;
    if (*value == ReadBoundName(this, context, "Value", Value))
        return BEHAVIOUR_SUCCESS;
    return SuccessOnFailure ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakCheckValueDecorator::OnStart(BehaviourTreeContext* context, int)
{
    const NameString* value = ReadValue(context);
    if (!value)
        return BEHAVIOUR_FAILURE;
    // With SuccessOnFailure the check also lets a mismatch through. The comparison is repeated
    // here so that such a run succeeds at once instead of running the branch; without the flag no
    // comparison is made.
    if (SuccessOnFailure && !(*value == ReadBoundName(this, context, "Value", Value)))
        return BEHAVIOUR_SUCCESS;
    return BEHAVIOUR_RUNNING;
}

// Unless BreakOnConditionChange is set, the value is not read again and the branch runs on,
// whatever happens to it.
BehaviourStatus BTTaskOstrakCheckValueDecorator::OnUpdate(BehaviourTreeContext* context, int)
{
    if (!BreakOnConditionChange)
        return BEHAVIOUR_RUNNING;
    const NameString* value = ReadValue(context);
    // A value that can no longer be read, for example because the target is gone, counts as
    // changed. Unlike in OnStart, SuccessOnFailure then turns this case into success too.
    if (value && *value == ReadBoundName(this, context, "Value", Value))
        return BEHAVIOUR_RUNNING;
    return SuccessOnFailure ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

void BTTaskOstrakCheckValueDecorator::GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const
{
    // With a context the array is left untouched, so whatever the caller put there stays.
    if (!labelAndValue || context)
        return;
    labelAndValue[0] = ValueName;
    labelAndValue[1] = NameString(GetDebugInfoLabel());
}

// Gives two answers: the return value says whether the value could be read, and `matches` whether
// it equals one of the accepted texts. `matches` is written only when the return value is true.
bool BTTaskOstrakCheckMutipleValuesDecorator::Matches(BehaviourTreeContext* context, bool& matches) const
{
    AIBlackboard* board = GlobalValue ? (gOstrakScene ? &gOstrakScene->GetGlobalBlackboard() : nullptr)
                                      : GetBlackboard(context);
    if (!board)
        return false;
    const NameString* value = board->GetNameString(ReadBoundName(this, context, "Name", ValueName));
    if (!value)
        return false;
    matches = false;
    // An empty list matches nothing. For a stored "b" and the list "a", "b", "c" the second entry
    // sets the result, and the comparison with "c" is then skipped.
    for (const NameString& accepted : ReadBoundNameList(this, context, "Values", Values))
        matches = matches || *value == accepted;
    return true;
}

BehaviourStatus BTTaskOstrakCheckMutipleValuesDecorator::OnCheckCondition(BehaviourTreeContext* context, int)
{
    bool matches = false;
    if (!Matches(context, matches))
        return BEHAVIOUR_FAILURE;
    // The condition groups as (matches || SuccessOnFailure), so the flag rescues a mismatch but
    // not an unreadable value, which has already failed above.
    return matches || SuccessOnFailure ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// Compares again only with SuccessOnFailure, where the check may have admitted a mismatch; that
// case ends in success without running the branch.
BehaviourStatus BTTaskOstrakCheckMutipleValuesDecorator::OnStart(BehaviourTreeContext* context, int)
{
    if (!SuccessOnFailure)
        return BEHAVIOUR_RUNNING;
    bool matches = false;
    if (!Matches(context, matches))
        return BEHAVIOUR_FAILURE;
    return matches ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakRememberValue, BehaviourNode,
                      "Remembers a value under a name; a name holds one value, and a new one always replaces the "
                      "old. Fails only when no name is given. Reads the target when InTarget asks for it.", 0)

void BTTaskOstrakRememberValue::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakRememberValue C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "name under which the value is remembered");
    m->AddNameStringProperty("Value", &C::Value, BINDABLE, nullptr, "the value to remember");
    m->AddBoolProperty("PreserveValue", &C::PreserveValue, 0, nullptr, "keep the entry between runs of the scene");
    m->AddBoolProperty("GlobalValue", &C::GlobalValue, 0, nullptr,
                       "use the global blackboard instead of the entity's");
    m->AddBoolProperty("InTarget", &C::InTarget, 0, nullptr,
                       "write the value into the target instead of this entity; fails when no target is set");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakRememberRemoteValue, BehaviourNode,
                      "Remembers the value under the name in the memory of every entity of the scene that carries "
                      "the given tag. Fails only when no name is given.", 0)

void BTTaskOstrakRememberRemoteValue::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakRememberRemoteValue C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "name under which the value is remembered");
    m->AddNameStringProperty("Value", &C::Value, BINDABLE, nullptr, "the value to remember");
    // An entity can receive the value only through this tag; left empty, the task writes nothing
    // and still succeeds.
    m->AddNameStringProperty("TargetTag", &C::TargetTag, BINDABLE, nullptr,
                             "the entities with this tag receive the value");
    m->AddBoolProperty("PreserveValue", &C::PreserveValue, 0, nullptr, "keep the entry between runs of the scene");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckValueDecorator, BehaviourNode,
                      "Checks whether the given value is remembered under the given name; if so it runs its subtree, "
                      "else it fails. A name under which nothing was remembered holds the empty text.", 2)

void BTTaskOstrakCheckValueDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakCheckValueDecorator C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "the name checked");
    m->AddNameStringProperty("Value", &C::Value, BINDABLE, nullptr, "the value expected under that name");
    m->AddBoolProperty("SuccessOnFailure", &C::SuccessOnFailure, 0, nullptr,
                       "succeed whenever the decorator would fail");
    m->AddBoolProperty("BreakOnConditionChange", &C::BreakOnConditionChange, 0, nullptr,
                       "when the condition changes while the subtree runs, break the subtree off");
    m->AddBoolProperty("GlobalValue", &C::GlobalValue, 0, nullptr,
                       "read the global blackboard instead of the entity's");
    m->AddBoolProperty("InTarget", &C::InTarget, 0, nullptr,
                       "read the value from the target instead of this entity; fails when no target is set");
    // Belongs to InTarget, the property added just before, and matches the version 2 in the
    // registration; new properties go after this line or need their own mark.
    m->SetLastPropertyVersion(2);
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckMutipleValuesDecorator, BehaviourNode,
                      "Checks whether any of the given values is remembered under the given name; if so it runs its "
                      "subtree, else it fails. A name under which nothing was remembered holds the empty text.", 0)

void BTTaskOstrakCheckMutipleValuesDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakCheckMutipleValuesDecorator C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "the name checked");
    // Registered as a name list and read back through ReadBoundNameList under the same key
    // "Values", unlike the single "Value" of the other check.
    m->AddMemberProperty<NameList>("Values", &C::Values, BINDABLE, nullptr, "the values accepted under that name");
    m->AddBoolProperty("SuccessOnFailure", &C::SuccessOnFailure, 0, nullptr,
                       "succeed whenever the decorator would fail");
    m->AddBoolProperty("GlobalValue", &C::GlobalValue, 0, nullptr,
                       "read the global blackboard instead of the entity's");
}
