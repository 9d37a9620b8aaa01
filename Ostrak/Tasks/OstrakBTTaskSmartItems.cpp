// Smart items and item actions.
#include "Ostrak/Tasks/OstrakBTTaskSmartItems.h"

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RandomSeed.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// Checked downcast: the template register has to confirm the item type before the static_cast,
// which does no check of its own. Null and entities of other types both give null, so callers test
// the result only once.
OstrakItemEntity* AsItem(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

// Works like AsItem, for behaviour tree entities. Callers pass it freshly created entities and the
// contents of weak pointers, so null is a normal input.
BehaviourTreeEntity* AsTreeEntity(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), ENTITY_BEHAVIOUR_TREE))
        return nullptr;
    return static_cast<BehaviourTreeEntity*>(entity);
}

// The first record named "RunningItem" in my memories, or null.
AIRememberedEnemy* RunningItemRecord(RememberedEnemyList& memories)
{
    // The result points into the list itself, so it is for use at once: look it up again after
    // records have been added or removed.
    const NameString name("RunningItem");
    for (int i = 0; i < memories.Size(); ++i)
        if (memories[i].Name == name)
            return &memories[i];
    return nullptr;
}

void RemoveRunningItemRecord(RememberedEnemyList& memories)
{
    const NameString name("RunningItem");
    for (int i = 0; i < memories.Size(); ++i)
        if (memories[i].Name == name)
        {
            // Leaves right after the removal, since the indices behind i are no longer the ones
            // the loop counted on. Without a matching record the list stays as it is.
            memories.Remove(i);
            return;
        }
}

// Points the record at the entity and notes where it stands now. The entity must not be null,
// because its position is read; the record's name is left for the caller to set.
void Hold(AIRememberedEnemy& record, Entity* entity)
{
    record.Target = SafePointer<Entity>(entity);
    record.Position = entity->GetGlobalPosition();
}

// Holds a plain pointer, so it is meant to live no longer than the one OnCheckCondition call that
// fills it.
struct WeightedItem
{
    Entity* Item;
    float Weight;
};

// The first entry at which the running sum of weights reaches total * r.
Entity* PickWeighted(const DynArray<WeightedItem>& items, float total, float r)
{
    // With weights 1, 3 and 4 the total is 8; r = 0.5 gives a goal of 4, the sums run 1, 4, and
    // the second item is taken. With r spread evenly over 0 to 1, an item's chance is its weight
    // divided by the total.
    const float goal = total * r;
    float sum = 0.0f;
    for (const WeightedItem& w : items)
    {
        sum += w.Weight;
        if (sum >= goal)
            return w.Item;
    }
    // Rounding can leave the sum just short of the goal when r is close to 1; the last entry is
    // taken then. Null comes back only for an empty list.
    return items.Size() > 0 ? items[items.Size() - 1].Item : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityFindAndRunSmartItem

BTTaskOstrakEntityFindAndRunSmartItem::RunState* BTTaskOstrakEntityFindAndRunSmartItem::GetRunState(
    BehaviourTreeContext* context, int offset) const
{
    // The RunState lies directly behind the OwnData in this node's block, so the memory reserved
    // for the node must cover both. The null test comes first because own + 1 on a null pointer
    // would no longer look null.
    OwnData* own = GetOwnData<OwnData>(context, offset);
    return own ? reinterpret_cast<RunState*>(own + 1) : nullptr;
}

void BTTaskOstrakEntityFindAndRunSmartItem::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    BTTaskOstrakFindItem::ResetOwnData(context, offset);
    if (RunState* run = GetRunState(context, offset))
    {
        // LastRun is cleared here and not in OnFinish: it has to outlast a run so that the next
        // search can avoid the same item.
        run->Runner = SafePointer<Entity>();
        run->LastRun = SafePointer<Entity>();
        run->PreviousGUID = SimpleGUID();
    }
}

// Picks the item and leaves it in own->Chosen for OnStart. While it asks the candidates, it
// borrows the "RunningItem" memory and the parent of each item's tree, and it puts both back
// before it returns.
BehaviourStatus BTTaskOstrakEntityFindAndRunSmartItem::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    RunState* run = GetRunState(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    if (!own || !run || !me)
        return BEHAVIOUR_FAILURE;

    // An intro item chosen by a component runs without a draw or a search.
    Entity* intro = nullptr;
    // The answer comes back through the pointer; if no component writes to it, intro stays null
    // and the normal search follows.
    me->GetHost().SendEvent(OSTRAK_EVENT_GETINTROSMARTITEM, &intro, true);
    if (intro)
    {
        own->Chosen = SafePointer<Entity>(intro);
        return BEHAVIOUR_SUCCESS;
    }
    float probability = 1.0f;
    me->GetHost().SendEvent(OSTRAK_EVENT_GETSMARTITEMSPROBABILITY, &probability, true);
    // The event may lower the chance from its default of 1. With a probability of 0.25, a draw of
    // 0.4 fails the node before any search is made, while a draw of 0.2 lets it go on.
    if (gRandomSeed.CongruentialRandom() > probability)
        return BEHAVIOUR_FAILURE;

    RememberedEnemyList* memories = me->GetBlackboard().GetRememberedEnemies(NameString("RememberedEnemies"));
    if (!memories)
        return BEHAVIOUR_FAILURE;
    // The loop below writes each candidate into this record, so one has to exist before it starts.
    // A record added here has no target and is taken out again after the loop.
    if (!RunningItemRecord(*memories))
    {
        AIRememberedEnemy temporary;
        temporary.Name = NameString("RunningItem");
        memories->Add(temporary);
    }
    // Kept so that the real running item can be put back after the loop has overwritten the
    // record.
    Entity* previous = RunningItemRecord(*memories)->Target.Get();

    DynArray<SearchResult> candidates;
    Search(context, me, candidates);
    // Decides how the winner is picked below: the first item that passed, or a draw by weight.
    const bool closest = ReadBoundBool(context, "GetClosest", GetClosest);
    const NameString running("RunningSmart");
    DynArray<WeightedItem> weighted;
    float total = 0.0f;
    // Takes the item of the last run when it is to be avoided, so that it can still be used if
    // nothing else passes.
    WeightedItem fallback = {nullptr, 0.0f};
    for (const SearchResult& candidate : candidates)
    {
        OstrakItemEntity* item = AsItem(candidate.Item);
        if (!item)
            continue;
        // The components of this character fill in the query: they can ignore or disallow the
        // item, or set its weight. A weight of zero rules the item out even in closest mode, where
        // weights otherwise play no part.
        OstrakSmartItemQuery query;
        query.Item = item;
        me->GetHost().SendEvent(OSTRAK_EVENT_ISSMARTITEMIGNORED, &query, true);
        // The tag is set in OnStart and removed in OnFinish, so an item that is already being run
        // through this node is passed over, whichever character runs it.
        if (query.Ignored || !query.Allowed || query.Weight == 0.0f || item->HasTagName(running))
            continue;
        // Items without an action tree are never offered.
        BehaviourTreeEntity* tree = AsTreeEntity(item->GetItemActionTreeEntity());
        if (!tree)
            continue;
        // The item's tree is asked as if it ran for me: under me, with the
        // item as my running item.
        tree->SetParent(me, true, false);
        // The record is looked up anew for each candidate instead of being kept as a pointer, as
        // the tree conditions run in between and may touch the memories.
        Hold(*RunningItemRecord(*memories), item);
        if (tree->CheckTreeCondition() == BEHAVIOUR_SUCCESS)
        {
            // In closest mode the last item is not held back, since the order of the search alone
            // decides there.
            if (AvoidPreviousItem && !closest && item == run->LastRun.Get())
                fallback = {item, query.Weight};
            else
            {
                weighted.Add({item, query.Weight});
                total += query.Weight;
            }
        }
        // Reached whether the condition held or not, because each continue above comes before the
        // parent is changed. An early exit added between the two SetParent calls would leave the
        // item's tree under this character.
        tree->SetParent(item, true, false);
    }
    // The fallback's weight was not added to the total before. It is added now, so that the draw
    // over this single entry works with its real weight.
    if (weighted.Size() == 0 && fallback.Item)
    {
        weighted.Add(fallback);
        total += fallback.Weight;
    }
    // Comes before the failure return below, so a search without a result also leaves the memories
    // in order. If there was no live previous target, the record goes away altogether.
    if (previous)
        Hold(*RunningItemRecord(*memories), previous);
    else
        RemoveRunningItemRecord(*memories);

    if (weighted.Size() == 0)
        return BEHAVIOUR_FAILURE;
    // Closest mode trusts the order in which Search delivers its results and takes the first that
    // passed. Otherwise, items weighing 1 and 3 are drawn about once and three times in four.
    Entity* chosen = closest ? weighted[0].Item : PickWeighted(weighted, total, gRandomSeed.CongruentialRandom());
    own->Chosen = SafePointer<Entity>(chosen);
    return BEHAVIOUR_SUCCESS;
}

// Starts the chosen item's tree on an entity of its own, created from the item's template. The
// tree entity that OnCheckCondition questioned stays with the item and is not the one that runs.
BehaviourStatus BTTaskOstrakEntityFindAndRunSmartItem::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    RunState* run = GetRunState(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    // The item may have vanished since the condition was checked; the weak pointer then gives null
    // and the node fails.
    OstrakItemEntity* item = own ? AsItem(own->Chosen.Get()) : nullptr;
    if (!run || !me || !item)
        return BEHAVIOUR_FAILURE;
    // OnFinish finds the item again by this GUID to take its tag off, even if Chosen has changed
    // by then.
    own->ChosenGUID = item->GetGUID();
    const NameString templatePath = item->GetItemActionBTreeTemplate();
    const NameString treeName = item->GetItemActionBTreeName();
    BehaviourTreeEntity* runner =
        AsTreeEntity(gEntityManager.CreateEntityInGame(templatePath.GetTextSafe(), me, Matrix::ONE, 0));
    // Without a runner there is nothing to tick, so the node ends at once, before the tag or the
    // memory has been touched.
    if (!runner)
        return BEHAVIOUR_SUCCESS;
    run->Runner = SafePointer<Entity>(runner);
    runner->SetTree(treeName.GetTextSafe());
    runner->SetDebug(me->DebugBTTree);

    RememberedEnemyList* memories = me->GetBlackboard().GetRememberedEnemies(NameString("RememberedEnemies"));
    // Cleared first, so that a zero GUID tells OnFinish that no item was held before this run.
    run->PreviousGUID = SimpleGUID();
    if (memories)
    {
        if (AIRememberedEnemy* record = RunningItemRecord(*memories))
        {
            // Runs can nest: if the record holds item A when B starts, A's GUID is kept here and
            // the record points to B until OnFinish hands it back to A.
            if (Entity* held = record->Target.Get())
                run->PreviousGUID = held->GetGUID();
            record->Target = SafePointer<Entity>(item);
        }
        else
        {
            AIRememberedEnemy added;
            added.Name = NameString("RunningItem");
            Hold(added, item);
            memories->Add(added);
        }
    }
    if (DebugLog)
        GameConsole::PrintWarning(
            0, "BTTaskOstrakEntityFindAndRunSmartItem LOG: Running item with template name: %s with tree %s from treetemplate %s",
            item->GetTemplate() && item->GetTemplate()->GetName() ? item->GetTemplate()->GetName() : "", treeName.GetTextSafe(), templatePath.GetTextSafe());
    // From here on other searches skip the item, until OnFinish removes the tag.
    item->AddTag(NameString("RunningSmart"));
    run->LastRun = SafePointer<Entity>(item);
    return BEHAVIOUR_RUNNING;
}

// A failing item tree still ends the run with SUCCESS: the item was used.
BehaviourStatus BTTaskOstrakEntityFindAndRunSmartItem::OnUpdate(BehaviourTreeContext* context, int offset)
{
    RunState* run = GetRunState(context, offset);
    BehaviourTreeEntity* runner = run ? AsTreeEntity(run->Runner.Get()) : nullptr;
    // A runner that was destroyed from elsewhere ends the node normally instead of leaving it
    // running for good.
    if (!runner)
        return BEHAVIOUR_SUCCESS;
    return runner->Tick() == BEHAVIOUR_RUNNING ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

// While an item runs, its own tree decides whether it may be interrupted, so an item can protect a
// part of its action. Without a runner the base class answers.
bool BTTaskOstrakEntityFindAndRunSmartItem::IsBranchInterruptible(BehaviourTreeContext* context, int offset) const
{
    RunState* run = GetRunState(context, offset);
    BehaviourTreeEntity* runner = run ? AsTreeEntity(run->Runner.Get()) : nullptr;
    if (runner)
        return runner->IsTreeInterruptible();
    return BTTaskOstrakFindItem::IsBranchInterruptible(context, offset);
}

// The runner is destroyed with the run, so no tree entity is left behind
// however often items are used.
void BTTaskOstrakEntityFindAndRunSmartItem::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)aborted;
    OwnData* own = GetOwnData<OwnData>(context, offset);
    RunState* run = GetRunState(context, offset);
    if (!own || !run)
        return;
    // The item may be gone by now; the lookup then yields null and there is no tag to remove.
    if (OstrakItemEntity* item = AsItem(gEntityManager.FindEntityByGUID(own->ChosenGUID)))
        item->RemoveTag(NameString("RunningSmart"));
    if (BehaviourTreeEntity* runner = AsTreeEntity(run->Runner.Get()))
    {
        // The tree is cleared right away although the entity lives on until the delayed
        // destruction.
        runner->ClearTree();
        // Destroyed later, outside any tree's tick: this node may be ending
        // inside its owner's.
        gGame.ScheduleDelayedEntityOperation(runner, DELAYEDENTITYOPERATION_DESTROY);
    }
    // Dropped now, so that OnUpdate and IsBranchInterruptible can't reach the runner while it
    // waits to be destroyed.
    run->Runner = SafePointer<Entity>();
    OstrakGameEntity* me = GetCharacter(context);
    RememberedEnemyList* memories =
        me ? me->GetBlackboard().GetRememberedEnemies(NameString("RememberedEnemies")) : nullptr;
    if (!memories)
        return;
    Entity* previous = run->PreviousGUID.IsZero() ? nullptr : gEntityManager.FindEntityByGUID(run->PreviousGUID);
    AIRememberedEnemy* record = RunningItemRecord(*memories);
    // Undoes what OnStart did to the memory. An earlier item that still exists becomes the running
    // item again; if there was none, or it is gone, the record is removed. If the earlier item
    // exists but the record has disappeared, nothing is added.
    if (previous && record)
        record->Target = SafePointer<Entity>(previous);
    else if (!previous)
        RemoveRunningItemRecord(*memories);
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityCheckLastItemActionResult

namespace
{
bool RunsItemAction(OstrakGameEntity* me)
{
    // An action counts as running only if a component enters it in the info; an unanswered event
    // means that none is running.
    OstrakRunningItemActionInfo info;
    if (me)
        me->GetHost().SendEvent(OSTRAK_EVENT_ISRUNNINGITEMACTION, &info, true);
    return info.Action != nullptr;
}

// Whether my last item action ended with the result; false without one.
bool LastResultIs(OstrakGameEntity* me, uint32_t result)
{
    // Stays null when no component knows of an earlier action, and then no result matches, not
    // even a failure.
    QVOstrakItemAction* previous = nullptr;
    if (me)
        me->GetHost().SendEvent(OSTRAK_EVENT_GETPREVIOUSITEMACTION, &previous, true);
    return previous && previous->GetCompletionResult() == result;
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityCheckLastItemActionResult::OnCheckCondition(BehaviourTreeContext* context,
                                                                             int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    // A running action has no final result yet, so the node is let in and the verdict is left to
    // OnUpdate.
    if (RunsItemAction(me))
        return BEHAVIOUR_SUCCESS;
    return LastResultIs(me, ResultToCheck) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityCheckLastItemActionResult::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // With no action running, OnStart does not look at the result again: it relies on
    // OnCheckCondition having just compared it.
    return RunsItemAction(GetCharacter(context)) ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityCheckLastItemActionResult::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    if (RunsItemAction(me))
        return BEHAVIOUR_RUNNING;
    // Reached on the first update after the action has ended, when its result can be compared.
    return LastResultIs(me, ResultToCheck) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityRunActionDecorator

BehaviourStatus BTTaskOstrakEntityRunActionDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_RUNNING;
    // Cleared before the early returns, so that OnFinish finds no action from an earlier run and
    // removes nothing that this run did not add.
    own->Action = nullptr;
    own->User = SimpleGUID();
    OstrakItemEntity* me = AsItem(GetCharacter(context));
    // Actions can be added only to item entities. On other entities, or with an empty name, the
    // decorator keeps running without an action, so its subtree is not held up.
    if (!me || ActionName.IsEmpty())
        return BEHAVIOUR_RUNNING;
    own->Action = me->AddAction(ActionName.GetTextSafe());
    if (own->Action)
    {
        // The user is read once, at the start; a later change of target does not reach the action.
        // Without a target the action still begins, with a null user and a zero GUID.
        AIBlackboard* board = GetBlackboard(context);
        Entity* user = board ? TargetIn(*board, "AttackTarget") : nullptr;
        own->Action->Begin(user);
        own->User = user ? user->GetGUID() : SimpleGUID();
    }
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityRunActionDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    // The action is driven from here, one update for each tick of the decorator, and its outcome
    // does not affect the status.
    if (own && own->Action)
        own->Action->OnUpdate();
    return BEHAVIOUR_RUNNING;
}

void BTTaskOstrakEntityRunActionDecorator::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)aborted;
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own || !own->Action)
        return;
    // The name is copied while the action is still there, since RemoveAction needs it. The pointer
    // is dropped before the removal, so own never refers to an action that the item has already
    // given up.
    const NameString name = own->Action->GetName();
    own->Action = nullptr;
    if (OstrakItemEntity* me = AsItem(GetCharacter(context)))
        me->RemoveAction(name);
}

// ---------------------------------------------------------------------------
// Acting on the target

BehaviourStatus BTTaskOstrakEntityMakeTargetConsumeItem::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // The target itself must pass as an item entity, because ActivateItem belongs to that type;
    // other targets are skipped without failing the node.
    OstrakItemEntity* target = board ? AsItem(TargetIn(*board, "AttackTarget")) : nullptr;
    if (!target)
        return BEHAVIOUR_SUCCESS;
    // A name without an entry in the item configuration has no effect, and the node still
    // succeeds.
    if (const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(ItemName))
        target->ActivateItem(*definition);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityBlockTarget::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    Entity* target = board ? TargetIn(*board, "AttackTarget") : nullptr;
    // The group test guards the static_cast below, which would otherwise treat an unrelated entity
    // as a game entity.
    if (!target || !target->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return BEHAVIOUR_SUCCESS;
    OstrakBlockEntityRecord record;
    // Both switches travel in one record, so StopMovement is passed on when unblocking too; what
    // to do with it is up to the components of the target.
    record.Block = Block ? 1 : 0;
    record.Stop = StopMovement ? 1 : 0;
    static_cast<OstrakGameEntity*>(target)->GetHost().SendEvent(OSTRAK_EVENT_BLOCKENTITY, &record, true);
    return BEHAVIOUR_SUCCESS;
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityCanListenToGuitarPlayDecorator

namespace
{
bool CanListenTo(Entity* player)
{
    if (!player || !player->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return false;
    // Starts as "no", so a player whose components do not answer the event can't be listened to.
    uint8_t answer = 0;
    static_cast<OstrakGameEntity*>(player)->GetHost().SendEvent(OSTRAK_EVENT_CANLISTENTOGUITARPLAY, &answer, true);
    return answer != 0;
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityCanListenToGuitarPlayDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                  int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // The condition looks under "ConditionAttackTarget", while OnStart looks under "AttackTarget".
    // Both names need a target for the subtree to get going.
    return board && CanListenTo(TargetIn(*board, "ConditionAttackTarget")) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityCanListenToGuitarPlayDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    // This node's own data is just the one weak pointer. It fixes the player at the start, so a
    // new target set by the subtree does not change who is being listened to.
    SafePointer<Entity>* listened = GetOwnData<SafePointer<Entity>>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    Entity* target = board ? TargetIn(*board, "AttackTarget") : nullptr;
    if (!listened || !target)
        return BEHAVIOUR_FAILURE;
    *listened = SafePointer<Entity>(target);
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityCanListenToGuitarPlayDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    SafePointer<Entity>* listened = GetOwnData<SafePointer<Entity>>(context, offset);
    // Asked again on each update. A player who stops, or who no longer exists and so comes back as
    // null, ends the subtree with FAILURE.
    return listened && CanListenTo(listened->Get()) ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

void BTTaskOstrakEntityCanListenToGuitarPlayDecorator::OnFinish(BehaviourTreeContext* context, int offset,
                                                               bool aborted)
{
    (void)aborted;
    if (SafePointer<Entity>* listened = GetOwnData<SafePointer<Entity>>(context, offset))
        *listened = SafePointer<Entity>();
}

void BTTaskOstrakEntityCanListenToGuitarPlayDecorator::OnContextRelease(BehaviourTreeContext* context, int offset)
{
    // Does the same as OnFinish, so the pointer is also let go when the context is released.
    if (SafePointer<Entity>* listened = GetOwnData<SafePointer<Entity>>(context, offset))
        *listened = SafePointer<Entity>();
}

// ---------------------------------------------------------------------------
// Property tables

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityFindAndRunSmartItem, BTTaskOstrakFindItem,
                      "Searches for smart items within the ranges of the item search, taking only those this "
                      "character can start, and runs the tree of the one it finds; fails when it finds none.",
                      0)

void BTTaskOstrakEntityFindAndRunSmartItem::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityFindAndRunSmartItem C;
    // The switch controls the one message that OnStart prints once an item's tree has been set up;
    // searches without a result print nothing.
    m->AddBoolProperty("DebugLog", &C::DebugLog, 0, nullptr, "log the search");
    // Has no effect together with GetClosest, and the last item is still taken when it is the only
    // one that passes.
    m->AddBoolProperty("AvoidPreviousItem", &C::AvoidPreviousItem, 0, nullptr,
                       "where possible, leave the item drawn last out of the choice");
}

// The null entry ends the list. ResultToCheck is compared directly with GetCompletionResult, so
// the order of the names has to follow the values of the action results.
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
    // If left empty, the decorator runs its subtree without any action.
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
