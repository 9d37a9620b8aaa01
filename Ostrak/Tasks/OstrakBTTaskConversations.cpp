// The conversation and item-tree tasks: their logic and property tables.
#include "Ostrak/Tasks/OstrakBTTaskConversations.h"

#include <cstdlib>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Tasks/ConversationRequest.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// Lets a character start, accept, detect and wait out dialogues, and run a behaviour tree attached
// to an item. The dialogue tasks do not track the dialogue themselves: they send events to the
// character's host and ask it whether the dialogue still runs. An incoming request is looked up on
// the character's blackboard, while an outgoing one is built locally and sent with its event. The
// item task creates a separate tree entity in OnStart, ticks it from OnUpdate and takes it down in
// OnFinish, which also undoes the change OnStart made to the remembered entities.
OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityStartConversation, BehaviourNode,
                      "Sends a request to start a dialogue to the target and runs until the dialogue ends (or while "
                      "it waits for it); never fails. Reads the target.", 0)

void BTTaskOstrakEntityStartConversation::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityStartConversation C;
    m->AddBoolProperty("WaitForCompletion", &C::WaitForCompletion, 0, nullptr, "wait for the end of the dialogue");
    m->AddNameStringProperty("MyRole", &C::MyRole, 0, nullptr, "name of this entity's role in the dialogue");
    m->AddMemberProperty<NameList>("TheirRoles", &C::TheirRoles, 0, nullptr,
                                   "roles of the other participants; only one other participant is supported");
    m->AddNameStringProperty("ConversationId", &C::ConversationId, 0, nullptr, "id of the dialogue");
    m->AddFloatProperty("Timeout", &C::Timeout, 0, nullptr, "how long to wait for the dialogue to start");
    m->AddBoolProperty(
        "InterruptConversationOnNodeInterruption", &C::InterruptConversationOnNodeInterruption, 0, nullptr,
        "interrupt the dialogue when this node is interrupted");
    m->AddBoolProperty("RotateToSpeaker", &C::RotateToSpeaker, 0, nullptr,
                       "turn towards the other speaker, interrupting the current action when necessary");
    m->AddMemberProperty<NameList>("ConversationAnimations", &C::ConversationAnimations, 0, nullptr,
                                   "one of these animations is started when the dialogue begins");
    m->AddBoolProperty("LoopedConversationAnimation", &C::LoopedConversationAnimation, 0, nullptr,
                       "loop the dialogue animation; it is then stopped when the dialogue ends");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityAcceptConversation, BehaviourNode,
                      "Accepts a dialogue request and runs until the dialogue ends. Without a request the node fails "
                      "at once, unless a timeout is set.", 2)

void BTTaskOstrakEntityAcceptConversation::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityAcceptConversation C;
    m->AddBoolProperty("WaitForCompletion", &C::WaitForCompletion, 0, nullptr, "wait for the end of the dialogue");
    m->AddBoolProperty(
        "InterruptConversationOnNodeInterruption", &C::InterruptConversationOnNodeInterruption, 0, nullptr,
        "interrupt the dialogue when this node is interrupted");
    m->AddBoolProperty("RotateToSpeaker", &C::RotateToSpeaker, 0, nullptr,
                       "turn towards the other speaker, interrupting the current action when necessary");
    m->AddMemberProperty<NameList>("ConversationAnimations", &C::ConversationAnimations, 0, nullptr,
                                   "one of these animations is started when the dialogue begins");
    m->AddBoolProperty("LoopedConversationAnimation", &C::LoopedConversationAnimation, 0, nullptr,
                       "loop the dialogue animation; it is then stopped when the dialogue ends");
    m->AddFloatProperty("Timeout", &C::Timeout, 0, nullptr,
                        "when greater than 0, how long the node waits for an incoming dialogue request; when none "
                        "comes within it, the node fails");
    // Applies to the property added last, so it has to stay directly behind Timeout; a property
    // added between the two would take the version in its place. The number matches the one this
    // task is registered with above.
    m->SetLastPropertyVersion(2);
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakIsDuringConversationDecorator, BehaviourNode,
                      "Checks whether the entity is in a dialogue.", 0)

void BTTaskOstrakIsDuringConversationDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakIsDuringConversationDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "check that the character is not in a dialogue");
    m->AddBoolProperty("BreakOnConditionChange", &C::BreakOnConditionChange, 0, nullptr,
                       "stop the subtree, with FAILURE, when the condition turns into its opposite");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitForConversationEnd, BehaviourNode,
                      "Waits until the entity ends its dialogue; always succeeds.", 0)

void BTTaskOstrakEntityWaitForConversationEnd::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityRunItemTree, BehaviourNode,
                      "Runs the tree attached to an item; the tree must have been assigned before by running, on "
                      "that item, the action that assigns it. The node's result is the tree's result; the node "
                      "runs as long as that tree and may be pre-empted or interrupted like any node.", 0)

void BTTaskOstrakEntityRunItemTree::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

// ---------------------------------------------------------------------------
// Conversations

namespace
{
// The speech component's answer, written into the byte sent; none is false.
bool InConversation(OstrakGameEntity* character)
{
    // The answer is read straight after the call, so the receiver has to write it during
    // SendEvent; the pointer leads to a local and must not be kept. A missing character counts as
    // not being in a dialogue.
    uint8_t during = 0;
    if (character)
        character->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGCONVERSATION, &during, true);
    return during != 0;
}

// Shared polling step of the waiting tasks. It has no FAILURE result: a dialogue that has ended,
// one that never began and a missing character all give SUCCESS.
BehaviourStatus WhileInConversation(BehaviourTreeContext* context)
{
    return InConversation(GetCharacter(context)) ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

// A waiting node that ends while the conversation still runs ends it for
// everybody in it.
void EndConversationWithNode(BehaviourTreeContext* context, bool interrupt)
{
    OstrakGameEntity* character = GetCharacter(context);
    // Asking first means that a node ending because its dialogue is over sends nothing. The
    // OnFinish methods of the start and accept tasks ignore their aborted flag and leave the
    // decision to this test.
    if (interrupt && InConversation(character))
        character->GetHost().SendEvent(OSTRAK_EVENT_FORCEFINISHCONVERSATION, nullptr, true);
}

NameString DrawAnimation(const DynArray<NameString>& animations)
{
    // The size test must come first, as a remainder by zero is undefined. With three animations
    // the remainder is 0, 1 or 2, so the index stays in range; an empty list gives an empty name.
    return animations.Size() > 0 ? animations[std::rand() % animations.Size()] : NameString();
}

// Gives null without a blackboard, without a request, or when the requester no longer resolves.
// Callers look the request up anew at each step instead of keeping the pointer, so a requester
// that disappears while the node waits is noticed.
AIConversationRequest* RequestOf(BehaviourTreeContext* context)
{
    AIBlackboard* board = GetBlackboard(context);
    AIConversationRequest* request = board ? board->GetConversationRequest(NameString("ConversationRequest")) : nullptr;
    return request && request->Requester.Get() ? request : nullptr;
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityStartConversation::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* character = GetCharacter(context);
    if (!character)
        return BEHAVIOUR_FAILURE;
    ConversationRequest request;
    request.MyRole = MyRole;
    request.ConversationId = ConversationId;
    request.Timeout = Timeout;
    request.RotateToSpeaker = RotateToSpeaker ? 1 : 0;
    // One partner, under the first role; roles after it are not used.
    if (TheirRoles.Size() > 0)
        if (Entity* target = TargetIn(character->GetBlackboard(), "AttackTarget"))
            request.AddParticipant(TheirRoles[0], target);
    // An empty list leaves the request's animation at its default; there is no draw in that case.
    if (ConversationAnimations.Size() > 0)
        request.Animation = DrawAnimation(ConversationAnimations);
    request.Looped = LoopedConversationAnimation ? 1 : 0;
    // The request is a local, so the pointer is good only during this call. The event is sent even
    // when no role or no target was found; the request then carries no participant.
    character->GetHost().SendEvent(OSTRAK_EVENT_BEGINCONVERSATION, &request, true);
    // When waiting, the node's end is left to OnUpdate, which asks for the dialogue state on its
    // next run.
    return WaitForCompletion ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityStartConversation::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return WhileInConversation(context);
}

void BTTaskOstrakEntityStartConversation::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)offset, (void)aborted;
    EndConversationWithNode(context, InterruptConversationOnNodeInterruption);
}

// Writes this node's choices into the pending request and sends that same request back as the
// acceptance. It looks the request up again itself and does nothing when the request or the
// character is missing; the callers get no result from it.
void BTTaskOstrakEntityAcceptConversation::Accept(BehaviourTreeContext* context) const
{
    AIConversationRequest* request = RequestOf(context);
    OstrakGameEntity* character = GetCharacter(context);
    if (!request || !character)
        return;
    request->TurnToSpeaker = RotateToSpeaker ? 1 : 0;
    request->AnimationName = DrawAnimation(ConversationAnimations);
    request->Looped = LoopedConversationAnimation ? 1 : 0;
    character->GetHost().SendEvent(OSTRAK_EVENT_ACCEPTCONVERSATION, request, true);
}

// Lets the node in either with a request at hand or with a Timeout above 0, which allows it to
// start and wait. With Timeout 0 and no request it fails here and OnStart is not needed.
BehaviourStatus BTTaskOstrakEntityAcceptConversation::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    if (RequestOf(context))
        return BEHAVIOUR_SUCCESS;
    if (Timeout <= 0.0f)
        return BEHAVIOUR_FAILURE;
    // The waiting time is zeroed here and not in OnStart, so this check has to run before a start
    // that waits.
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->Waited = 0.0f;
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityAcceptConversation::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    if (RequestOf(context))
    {
        Accept(context);
        if (!WaitForCompletion)
            return BEHAVIOUR_SUCCESS;
        // The flag selects the phase in OnUpdate: true waits for a request, false follows the
        // accepted dialogue to its end. It is set on both running paths because the block may
        // still hold the value of an earlier run.
        own->WaitingForRequest = false;
        return BEHAVIOUR_RUNNING;
    }
    own->WaitingForRequest = true;
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityAcceptConversation::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return BEHAVIOUR_FAILURE;
    if (!own->WaitingForRequest)
        return WhileInConversation(context);
    // Looked at before the time is added, so a request that arrives on the very step in which the
    // time would run out is still accepted.
    if (RequestOf(context))
    {
        Accept(context);
        if (!WaitForCompletion)
            return BEHAVIOUR_SUCCESS;
        own->WaitingForRequest = false;
        return BEHAVIOUR_RUNNING;
    }
    // The gameplay clock's step: a paused game waits no time.
    own->Waited += gGame.GameplayTimer.GetElapsedGameTime();
    // With Timeout 2 and steps of 0.5, Waited reaches 0.5, 1 and 1.5 while the node runs on, then
    // 2 on the fourth update, which fails since reaching the limit is enough.
    return own->Waited >= Timeout ? BEHAVIOUR_FAILURE : BEHAVIOUR_RUNNING;
}

void BTTaskOstrakEntityAcceptConversation::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)offset, (void)aborted;
    EndConversationWithNode(context, InterruptConversationOnNodeInterruption);
}

BehaviourStatus BTTaskOstrakIsDuringConversationDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Equal values mean the condition is not met. In a dialogue with InvertCondition false the two
    // differ and the check passes; with InvertCondition true they are equal and it fails.
    return InConversation(GetCharacter(context)) == InvertCondition ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakIsDuringConversationDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    if (!BreakOnConditionChange)
        return BEHAVIOUR_RUNNING;
    // The same test as in OnCheckCondition, but a condition that still holds gives RUNNING so that
    // the subtree goes on.
    return InConversation(GetCharacter(context)) == InvertCondition ? BEHAVIOUR_FAILURE : BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityWaitForConversationEnd::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Asked already at the start, so a character that is in no dialogue finishes here without
    // waiting for an update.
    return WhileInConversation(context);
}

BehaviourStatus BTTaskOstrakEntityWaitForConversationEnd::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return WhileInConversation(context);
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityRunItemTree

namespace
{
const NameString& RunningItemName()
{
    // Built on the first call and kept from then on, so the returned reference stays valid and the
    // name does not depend on the order in which globals are set up.
    static const NameString name("RunningItem");
    return name;
}

// Returns the first entry with the running item's name, or null for a missing list or no match.
// The pointer leads into the list's own storage, so it must not be used after entries are added or
// removed.
AIRememberedEnemy* FindRunningItem(RememberedEnemyList* list)
{
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Size(); ++i)
        if ((*list)[i].Name == RunningItemName())
            return &(*list)[i];
    return nullptr;
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityRunItemTree::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* character = GetCharacter(context);
    if (!own || !character)
        return BEHAVIOUR_FAILURE;
    AIBlackboard& board = character->GetBlackboard();
    const AIItemTree* record = board.GetItemTree(NameString("ItemTree"));
    // A character without an item tree record has nothing to run, which counts as success and not
    // as failure.
    if (!record)
        return BEHAVIOUR_SUCCESS;
    Entity* made = gEntityManager.CreateEntityInGame(record->TreeName.GetTextSafe(), character, Matrix::ONE, 0);
    if (!made)
        return BEHAVIOUR_SUCCESS;
    BehaviourTreeEntity* runner = dynamic_cast<BehaviourTreeEntity*>(made);
    if (!runner)
    {
        // Not a tree runner: nothing to run, and nothing left behind.
        gEntityManager.DestroyEntity(made);
        return BEHAVIOUR_SUCCESS;
    }
    // Only an entity that passed the cast above is stored here. OnUpdate, OnFinish and
    // IsBranchInterruptible rely on that when they use static_cast on this handle.
    own->TreeEntity = SafePointer<Entity>(runner);
    runner->SetTree(record->SecondName.GetTextSafe());
    runner->SetDebug(character->DebugBTTree);

    Entity* item = record->Target.Get();
    RememberedEnemyList* list = board.GetRememberedEnemies(NameString("RememberedEnemies"));
    if (AIRememberedEnemy* running = FindRunningItem(list))
    {
        // The old target must be saved before it is overwritten. If the entry points to item A and
        // this node runs item B, A is kept here, the entry shows B during the run, and OnFinish
        // puts A back.
        own->PreviousRunningItem = running->Target;
        running->Target = SafePointer<Entity>(item);
    }
    else if (list)
    {
        // An empty handle tells OnFinish that there was no earlier running item, so the entry
        // added below is to be removed and not restored.
        own->PreviousRunningItem = SafePointer<Entity>();
        AIRememberedEnemy entry;
        entry.Target = SafePointer<Entity>(item);
        // The record's item may be gone by now; the entry is then added with an empty target and a
        // zero position.
        entry.Position = item ? item->GetGlobalPosition() : Vector(0.0f, 0.0f, 0.0f, 0.0f);
        entry.Name = RunningItemName();
        list->Add(entry);
    }
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityRunItemTree::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    Entity* runner = own ? own->TreeEntity.Get() : nullptr;
    // The tree entity may disappear while the node runs; the handle then gives null and the node
    // ends with success.
    if (!runner)
        return BEHAVIOUR_SUCCESS;
    // A failed item tree also ends the node well: the item's part is over.
    return static_cast<BehaviourTreeEntity*>(runner)->Tick() == BEHAVIOUR_RUNNING ? BEHAVIOUR_RUNNING
                                                                                  : BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakEntityRunItemTree::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)aborted;
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return;
    if (Entity* runner = own->TreeEntity.Get())
    {
        // The tree is cleared at once, while the entity itself lives on until the delayed
        // operation.
        static_cast<BehaviourTreeEntity*>(runner)->ClearTree();
        // Destroyed later, outside any tree's tick: this node may be ending
        // inside its owner's.
        gGame.ScheduleDelayedEntityOperation(runner, DELAYEDENTITYOPERATION_DESTROY);
    }
    // From here on the node counts as having no runner, although the entity may still exist until
    // its delayed destruction.
    own->TreeEntity = SafePointer<Entity>();
    AIBlackboard* board = GetBlackboard(context);
    RememberedEnemyList* list = board ? board->GetRememberedEnemies(NameString("RememberedEnemies")) : nullptr;
    if (AIRememberedEnemy* running = FindRunningItem(list))
    {
        // The handle is tested at this moment, so an earlier item that has been destroyed during
        // the run also leads to removal of the entry, not to a restored dead target.
        if (own->PreviousRunningItem.Get())
            running->Target = own->PreviousRunningItem;
        else
            list->Remove(int(running - list->GetData()));
    }
    own->PreviousRunningItem = SafePointer<Entity>();
}

// Only lets go of the two handles in the node's block; clearing the tree, destroying its entity
// and tidying the remembered entities are done in OnFinish.
void BTTaskOstrakEntityRunItemTree::OnContextRelease(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
    {
        own->TreeEntity = SafePointer<Entity>();
        own->PreviousRunningItem = SafePointer<Entity>();
    }
}

bool BTTaskOstrakEntityRunItemTree::IsBranchInterruptible(BehaviourTreeContext* context, int offset) const
{
    // The running branch of the item tree decides, not the node's own flag.
    OwnData* own = GetOwnData<OwnData>(context, offset);
    Entity* runner = own ? own->TreeEntity.Get() : nullptr;
    // Without a runner, before the start or after the finish, nothing stands against an
    // interruption, so the answer is true.
    return runner ? static_cast<BehaviourTreeEntity*>(runner)->IsTreeInterruptible() : true;
}
