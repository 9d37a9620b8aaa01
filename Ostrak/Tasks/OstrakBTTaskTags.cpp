// Small tasks on tags and time: testing a tag, putting one on or taking it
// off, and waiting.
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// Runs the tag tasks and the plain wait of the behaviour trees, then lists their properties for
// the tree data. A tag task finds its entity through the character or a named blackboard target,
// reads its tag through the property binding, and hands adding or removing to one shared
// operation. The leaf tasks finish with success or failure, while the decorators answer running so
// that their branch goes on, and undo or change the tag when it ends. Conditions look at the
// condition target, whereas starting and finishing look at the attack target, so the start tests
// its entity again.
OstrakGameEntity* OstrakBTTask::GameEntityIn(BehaviourTreeContext* context, const char* record)
{
    AIBlackboard* board = GetBlackboard(context);
    Entity* entity = board ? TargetIn(*board, record) : nullptr;
    // The group test comes before the cast because static_cast checks nothing at run time: an
    // entity outside the game entity group gives null here, just as a missing blackboard or target
    // does.
    if (!entity || !entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(entity);
}

void OstrakBTTask::ApplyTagOperation(OstrakGameEntity* entity, uint32_t operation, const NameString& tag)
{
    // Null is accepted, so the decorator below can pass the result of GetCharacter straight in;
    // without a character nothing happens.
    if (!entity)
        return;
    if (operation == BTTaskOstrakEntityAddTagInTarget::TAG_ADD)
        entity->AddTag(tag);
    else if (operation == BTTaskOstrakEntityAddTagInTarget::TAG_REMOVE)
        entity->RemoveTag(tag);
}

namespace
{
// The tag tasks' debug pair: the tag and the character's name, or without a
// run the tag and the label.
void TagDebugInfo(const BehaviourNode* node, const NameString& tag, BehaviourTreeContext* context,
                  NameString* labelAndValue)
{
    // The caller provides room for two names, since both entries are written on either path below.
    if (!labelAndValue)
        return;
    OstrakGameEntity* owner = context ? GetCharacter(context) : nullptr;
    if (context)
    {
        labelAndValue[0] = tag;
        // A run without a character still fills the second entry, with an empty name, so no stale
        // text is left in the pair.
        labelAndValue[1] = owner ? owner->GetName() : NameString();
        return;
    }
    labelAndValue[0] = tag;
    labelAndValue[1] = NameString(node->GetDebugInfoLabel());
}
}  // namespace

// ---------------------------------------------------------------------------
// BTTaskOstrakWait

BehaviourStatus BTTaskOstrakWait::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    // The text is the name under which RegisterProperties lists the property, and the member is
    // passed along as the value set on the node. Renaming one without the other would part the
    // binding from its property.
    const float time = ReadBoundFloat(context, "WaitTime", WaitTime);
    const float spread = ReadBoundFloat(context, "WaitTimeVar", WaitTimeVar);
    // The own data is set afresh at the start, so a node that runs again does not carry over time
    // from its previous run.
    own->Elapsed = 0.0f;
    own->LastTime = gGame.GameplayTimer.GetGameTime();
    // The factor in brackets turns a draw between 0 and 1 into one between 1 and -1. With WaitTime
    // 1 and WaitTimeVar 0.25, a draw of 0 gives 1.25 seconds, 0.5 gives 1 second and a draw near 1
    // gives about 0.75. A spread larger than the time can make the duration negative, and the
    // first update then succeeds.
    own->Duration = time + spread * (1.0f - 2.0f * gRandomSeed.CongruentialRandom());
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakWait::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    // A character's trees tick at its template's interval, not every
    // logic step: the wait counts the gameplay time between its ticks.
    const Time now = gGame.GameplayTimer.GetGameTime();
    own->Elapsed += float((now - own->LastTime).ToSeconds());
    // Moving the mark forward keeps the next update from counting the same stretch twice. With a
    // duration of 1 second and updates 0.4 seconds apart, the sum goes 0.4, 0.8, 1.2 and the third
    // update succeeds.
    own->LastTime = now;
    return own->Elapsed >= own->Duration ? BEHAVIOUR_SUCCESS : BEHAVIOUR_RUNNING;
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityCheckTagDecorator

BehaviourStatus BTTaskOstrakEntityCheckTagDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* tested = CheckTargetInsteadOfMe ? GameEntityIn(context, "ConditionAttackTarget")
                                                      : GetCharacter(context);
    // Without an entity the check fails even when inverted: a missing entity does not count as one
    // that lacks the tag.
    if (!tested)
    {
        if (CheckTargetInsteadOfMe)
            GameConsole::PrintError(0, "BTTaskOstrakEntityCheckTagDecorator: No attack target set");
        return BEHAVIOUR_FAILURE;
    }
    const bool has = tested->HasTagName(ReadBoundName(this, context, "Tag", Tag));
    // Comparing the two flags as unequal covers both modes. Tag present and not inverted passes,
    // tag missing and inverted passes, and the two other pairs fail.
    return has != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityCheckTagDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_RUNNING;
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityAddTagInTarget

BehaviourStatus BTTaskOstrakEntityAddTagInTarget::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // With UseMeInsteadOfTarget the target is not looked up at all, so a missing one prints no
    // error; the character itself is tested in OnStart.
    if (UseMeInsteadOfTarget || GameEntityIn(context, "ConditionAttackTarget"))
        return BEHAVIOUR_SUCCESS;
    GameConsole::PrintError(0, "BTTaskOstrakEntityAddTagInTarget: No attack target set");
    return BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityAddTagInTarget::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* subject = UseMeInsteadOfTarget ? GetCharacter(context) : GameEntityIn(context, "AttackTarget");
    if (!subject)
        return BEHAVIOUR_FAILURE;
    // The "Do nothing" operation passes through here without effect and the task still succeeds.
    ApplyTagOperation(subject, Task, ReadBoundName(this, context, "Tag", Tag));
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakEntityAddTagInTarget::GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const
{
    TagDebugInfo(this, Tag, context, labelAndValue);
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityAddTagDecorator

BehaviourStatus BTTaskOstrakEntityAddTagDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // The result of the tag operation does not matter here: the branch runs whether or not the tag
    // was changed.
    ApplyTagOperation(GetCharacter(context), OnEnter, ReadBoundName(this, context, "Tag", Tag));
    return BEHAVIOUR_RUNNING;
}

void BTTaskOstrakEntityAddTagDecorator::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)offset;
    // An aborted branch uses OnInterrupt and one that ended by itself uses OnComplete. Both
    // default to removal, but choosing "Do nothing" for one of them leaves the tag on after that
    // kind of ending.
    ApplyTagOperation(GetCharacter(context), aborted ? OnInterrupt : OnComplete,
                      ReadBoundName(this, context, "Tag", Tag));
}

void BTTaskOstrakEntityAddTagDecorator::GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const
{
    TagDebugInfo(this, Tag, context, labelAndValue);
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityAddTagInTargetDecorator

BehaviourStatus BTTaskOstrakEntityAddTagInTargetDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* target = GameEntityIn(context, "AttackTarget");
    if (!target)
    {
        GameConsole::PrintError(0, "BTTaskOstrakEntityAddTagInTargetDecorator: No attack target set");
        return BEHAVIOUR_FAILURE;
    }
    // The tag is put on after the target test, so a failed start has changed nothing.
    target->AddTag(ReadBoundName(this, context, "Tag", Tag));
    return BEHAVIOUR_RUNNING;
}

void BTTaskOstrakEntityAddTagInTargetDecorator::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)offset, (void)aborted;
    // The target the branch ends with, which need not be the one tagged.
    OstrakGameEntity* target = GameEntityIn(context, "AttackTarget");
    if (!target)
    {
        GameConsole::PrintError(0, "BTTaskOstrakEntityAddTagInTargetDecorator: No attack target set");
        return;
    }
    target->RemoveTag(ReadBoundName(this, context, "Tag", Tag));
}

void BTTaskOstrakEntityAddTagInTargetDecorator::GetDebugInfo(BehaviourTreeContext* context,
                                                             NameString* labelAndValue) const
{
    TagDebugInfo(this, Tag, context, labelAndValue);
}

// ---------------------------------------------------------------------------
// Property tables

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakWait, BehaviourNode,
                     "Waits WaitTime seconds, give or take up to WaitTimeVar, then succeeds.", 0)

void BTTaskOstrakWait::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakWait C;
    m->AddFloatProperty("WaitTime", &C::WaitTime, BINDABLE, nullptr, "seconds to wait");
    m->AddFloatProperty("WaitTimeVar", &C::WaitTimeVar, BINDABLE, nullptr,
                        "the wait is drawn this many seconds either side of WaitTime");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckTagDecorator, BehaviourNode,
                     "Runs its branch when this entity (or the condition target) carries the tag, or, inverted, "
                     "when it does not.", 0)

void BTTaskOstrakEntityCheckTagDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckTagDecorator C;
    m->AddNameStringProperty("Tag", &C::Tag, BINDABLE, nullptr, "the tag tested");
    // This flag is registered without BINDABLE and the logic reads the member directly, while Tag
    // is BINDABLE and goes through ReadBoundName. Making a property bindable needs both sides
    // changed.
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr,
                       "test the condition target instead of this entity");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "run the branch when the tag is missing");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityAddTagDecorator, BehaviourNode,
                      "Puts the given tag on the entity for as long as the decorator runs and takes it off "
                      "afterwards, as chosen by the properties.", 0)

void BTTaskOstrakEntityAddTagDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityAddTagDecorator C;
    // The three choices share the names of the target task, so their order has to fit the TAG_
    // constants used as defaults.
    const char* const* TaskNames = BTTaskOstrakEntityAddTagInTarget::TaskNames;
    m->AddNameStringProperty("Tag", &C::Tag, BINDABLE, nullptr, "the tag");
    m->AddEnumProperty("OnEnter", &C::OnEnter, ENUM_NAMES, Names(TaskNames), "what to do on entering");
    m->AddEnumProperty("OnComplete", &C::OnComplete, ENUM_NAMES, Names(TaskNames),
                       "what to do when the subtree has ended by itself");
    m->AddEnumProperty("OnInterrupt", &C::OnInterrupt, ENUM_NAMES, Names(TaskNames),
                       "what to do when the subtree is interrupted or taken over");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityAddTagInTargetDecorator, BehaviourNode,
                      "Puts the given tag on the target for as long as the decorator runs and takes it off "
                      "afterwards; fails without a target. Reads the target.", 0)

void BTTaskOstrakEntityAddTagInTargetDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Tag", &BTTaskOstrakEntityAddTagInTargetDecorator::Tag, BINDABLE, nullptr, "the tag");
}

// The position of a name is its value: "Add" is 0, "Remove" is 1 and "Do nothing" is 2, matching
// the TAG_ constants. Reordering the list would change what existing values mean.
const char* const BTTaskOstrakEntityAddTagInTarget::TaskNames[] = {"Add", "Remove", "Do nothing", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityAddTagInTarget, BehaviourNode,
                     "Puts the tag on the target or takes it off. Fails without a target, otherwise always "
                     "succeeds. Reads the target.", 0)

void BTTaskOstrakEntityAddTagInTarget::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityAddTagInTarget C;
    m->AddNameStringProperty("Tag", &C::Tag, BINDABLE, nullptr, "the tag");
    m->AddEnumProperty("Task", &C::Task, 0x80, Names(TaskNames), "put on or take off");
    m->AddBoolProperty("UseMeInsteadOfTarget", &C::UseMeInsteadOfTarget, 0, nullptr,
                       "act on this entity instead of the target");
}
