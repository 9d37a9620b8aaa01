/*
 * Composite tasks that decide which child runs next, plus a leaf that only logs. CheckCondition
 * tells whether a node may start and, in the ordered and rotating selectors, leaves the child that
 * passed in FirstPassed. OnUpdate then runs children through RunChild and returns RUNNING with the
 * child's position as the state, so the next tick resumes there; state -1 means that no child is
 * running. If an interrupt is requested while a child runs, the tick goes to that child alone and
 * no sibling starts. What must outlast a tick sits in the context block, because the node objects
 * are shared.
 */
#include "Engine/Behaviour/BehaviourTreeComposites.h"

#include <cstring>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"

namespace
{
// The remainder of a negative value is negative or zero in C++, so n is added before the second
// division: Wrap(-1, 3) is (-1 + 3) % 3 = 2, and Wrap(3, 3) is 0. n must be above 0; the callers
// return early for a node without children.
int Wrap(int value, int n) { return ((value % n) + n) % n; }
}  // namespace

// ---------------------------------------------------------------------------
// BTTaskSequence

RTTI_IMPLEMENT_CLASS(BTTaskSequence, BehaviourNode, "Runs its children in order until one fails")

void BTTaskSequence::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskSequence C;
    // Both flags are read straight from the node, not from the context, so they hold for each
    // entity that runs the tree.
    m->AddBoolProperty("Full condition check", &C::FullConditionCheck, 0, nullptr, nullptr);
    m->AddBoolProperty("Force completion", &C::ForceCompletion, 0, nullptr, nullptr);
}

// A sequence that is already running reports SUCCESS without asking its children again. Otherwise
// child 0 decides, and a RUNNING answer from it is passed on and not treated as a rejection.
BehaviourStatus BTTaskSequence::CheckCondition(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return OnCheckCondition(context, offset);
    if (GetState(context, offset) != -1)
        return BEHAVIOUR_SUCCESS;
    BehaviourStatus r = GetChild(context, offset, 0)->CheckCondition(context, offset);
    if (r == BEHAVIOUR_FAILURE)
    {
        OnConditionRejected(context, offset);
        return BEHAVIOUR_FAILURE;
    }
    // With the full check, the later children must agree before the first one starts, and OnUpdate
    // then no longer asks between children. Those of weight 0 have no say. The value returned is
    // that of the last child asked.
    if (FullConditionCheck)
        for (int i = 1; i < n; ++i)
        {
            BehaviourNode* child = GetChild(context, offset, i);
            if (child->GetWeight(context) == 0)
                continue;
            r = child->CheckCondition(context, offset);
            if (r == BEHAVIOUR_FAILURE)
            {
                OnConditionRejected(context, offset);
                return BEHAVIOUR_FAILURE;
            }
        }
    return r;
}

// The state takes one value beyond the child positions: n means that a ForceCompletion sequence
// has failed and will start over on the next tick. Code that uses the state as a child index must
// rule out n first.
BehaviourStatus BTTaskSequence::OnUpdate(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return BEHAVIOUR_SUCCESS;
    const int s = GetState(context, offset);
    const bool request = context->InterruptRequested;
    // While a restart is pending no child is running, so an interrupt request simply ends the
    // sequence.
    if (s == n && request)
        return BEHAVIOUR_FAILURE;
    // Under an interrupt the running child gets its tick and its result becomes the sequence's
    // own. Even SUCCESS does not lead on to the next child.
    if (s >= 0 && s < n && request)
    {
        const BehaviourStatus r = RunChild(context, offset, s);
        if (r == BEHAVIOUR_RUNNING)
            SetState(context, offset, s);
        return r;
    }
    int start = s;
    if (s == n)
    {
        // The loop below does not check the child it starts with, so a restart has to ask child 0
        // here. If child 0 is not ready, the retries end with a plain FAILURE.
        if (!IsChildReady(context, offset, 0))
            return BEHAVIOUR_FAILURE;
        start = 0;
    }
    else if (s == -1)
        start = 0;

    bool failed = false;
    for (int i = start; i < n; ++i)
    {
        // Each later child is asked only when its turn comes, so its condition can depend on what
        // the earlier ones did. The starting child is left out: it is either running already or
        // was asked before the start.
        if (i > start && !FullConditionCheck && !IsChildReady(context, offset, i))
        {
            failed = true;
            break;
        }
        const BehaviourStatus r = RunChild(context, offset, i);
        if (r == BEHAVIOUR_RUNNING)
        {
            SetState(context, offset, i);
            return BEHAVIOUR_RUNNING;
        }
        if (r == BEHAVIOUR_FAILURE)
        {
            failed = true;
            break;
        }
    }
    if (!failed)
        return BEHAVIOUR_SUCCESS;
    if (ForceCompletion)
    {
        // Returning RUNNING hides the failure from the parent. With 3 children and child 1
        // failing, the state becomes 3; the next tick sees s == n, asks child 0 and runs from
        // there again.
        SetState(context, offset, n);
        return BEHAVIOUR_RUNNING;
    }
    return BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// BTTaskRotateSequence

RTTI_IMPLEMENT_CLASS(BTTaskRotateSequence, BehaviourNode, "A sequence whose starting child moves on after failures")

void BTTaskRotateSequence::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskRotateSequence C;
    m->AddBoolProperty("Full condition check", &C::FullConditionCheck, 0, nullptr, nullptr);
    m->AddBoolProperty("SkipFailure", &C::SkipFailure, 0, nullptr, nullptr);
}

void BTTaskRotateSequence::InitContextData(BehaviourTreeContext* context, int offset)
{
    BTTaskBase::InitContextData(context, offset);
    // LastIndex is the position just before the starting child, so -1 makes the first run start at
    // Wrap(-1 + 1, n) = 0.
    if (BTTaskSelectorData* data = GetOwnData<BTTaskSelectorData>(context, offset))
    {
        data->LastIndex = -1;
        data->FirstPassed = 0;
    }
}

BehaviourStatus BTTaskRotateSequence::CheckCondition(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return OnCheckCondition(context, offset);
    if (GetState(context, offset) != -1)
        return BEHAVIOUR_SUCCESS;
    const BTTaskSelectorData* data = GetOwnData<BTTaskSelectorData>(context, offset);
    // The check has to begin at the same child as OnUpdate, which derives its start from LastIndex
    // in the same way.
    const int first = Wrap(data->LastIndex + 1, n);
    const int checks = FullConditionCheck ? n : 1;
    BehaviourStatus r = BEHAVIOUR_SUCCESS;
    for (int k = 0; k < checks; ++k)
    {
        r = GetChild(context, offset, (first + k) % n)->CheckCondition(context, offset);
        if (r == BEHAVIOUR_FAILURE)
        {
            OnConditionRejected(context, offset);
            return BEHAVIOUR_FAILURE;
        }
    }
    return r;
}

// Moves the start for the next run. With n = 3 and child 0 failing, SkipFailure stores 0, so the
// next run starts at child 1; without it Wrap(-1, 3) = 2 is stored, and the next run starts at
// Wrap(3, 3) = 0, the failed child again.
BehaviourStatus BTTaskRotateSequence::Fail(BTTaskSelectorData* data, int failed, int n) const
{
    data->LastIndex = SkipFailure ? failed : Wrap(failed - 1, n);
    return BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskRotateSequence::OnUpdate(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return BEHAVIOUR_SUCCESS;
    BTTaskSelectorData* data = GetOwnData<BTTaskSelectorData>(context, offset);
    // This is both the start and the end mark of the round. It stays the same from tick to tick
    // because LastIndex changes only where the run ends.
    const int first = Wrap(data->LastIndex + 1, n);
    const int s = GetState(context, offset);
    int i = first;
    BehaviourStatus r;
    if (s != -1)
    {
        // Read before the child runs, so a change to the flag during the child's tick does not
        // affect the decision below.
        const bool request = context->InterruptRequested;
        r = RunChild(context, offset, s);
        if (r == BEHAVIOUR_RUNNING)
            return BEHAVIOUR_RUNNING;
        if (r == BEHAVIOUR_FAILURE)
            return Fail(data, s, n);
        if (request)
        {
            // An interrupted run that got through child s counts as a success, and the next run
            // goes on with the child after it.
            data->LastIndex = s;
            return BEHAVIOUR_SUCCESS;
        }
        i = (s + 1) % n;
        if (i == first)
            return BEHAVIOUR_SUCCESS;
        r = RunChild(context, offset, i);
    }
    else
        r = RunChild(context, offset, i);

    for (;;)
    {
        if (r == BEHAVIOUR_RUNNING)
        {
            SetState(context, offset, i);
            return BEHAVIOUR_RUNNING;
        }
        if (r == BEHAVIOUR_FAILURE)
            return Fail(data, i, n);
        i = (i + 1) % n;
        // Back at the start means that every child has succeeded. LastIndex is left alone, so the
        // next run begins at the same child; only a failure or an interrupt moves it.
        if (i == first)
            return BEHAVIOUR_SUCCESS;
        // A child that is not ready counts as a failure at its own position, so Fail sets the next
        // start from it just as if it had run.
        if (!FullConditionCheck && !IsChildReady(context, offset, i))
            return Fail(data, i, n);
        r = RunChild(context, offset, i);
    }
}

// ---------------------------------------------------------------------------
// BTTaskSelector

RTTI_IMPLEMENT_CLASS(BTTaskSelector, BehaviourNode, "Runs its children in order until one succeeds")

void BTTaskSelector::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

// A selector needs one child that succeeds, so an empty one refuses to start. OnUpdate gives the
// same answer when there are no children.
BehaviourStatus BTTaskSelector::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_FAILURE;
}

void BTTaskSelector::InitContextData(BehaviourTreeContext* context, int offset)
{
    BTTaskBase::InitContextData(context, offset);
    if (BTTaskSelectorData* data = GetOwnData<BTTaskSelectorData>(context, offset))
    {
        data->LastIndex = -1;
        data->FirstPassed = 0;
    }
}

// Stops at the first child that answers SUCCESS, so the conditions of later children are not
// evaluated. A RUNNING answer does not select a child, but it is returned if the last child gives
// it.
BehaviourStatus BTTaskSelector::CheckCondition(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return OnCheckCondition(context, offset);
    if (GetState(context, offset) != -1)
        return BEHAVIOUR_SUCCESS;
    BehaviourStatus r = BEHAVIOUR_FAILURE;
    for (int i = 0; i < n; ++i)
    {
        r = GetChild(context, offset, i)->CheckCondition(context, offset);
        if (r == BEHAVIOUR_SUCCESS)
        {
            // OnUpdate starts with this child without asking it again, so the two must agree on
            // what the position means.
            GetOwnData<BTTaskSelectorData>(context, offset)->FirstPassed = i;
            return BEHAVIOUR_SUCCESS;
        }
    }
    if (r == BEHAVIOUR_FAILURE)
        OnConditionRejected(context, offset);
    return r;
}

// Tries the children from the given position to the end and skips those not ready. It does not
// wrap around, and a start at or past n gives FAILURE, which covers a call made after the last
// child has failed.
BehaviourStatus BTTaskSelector::RunReadyFrom(BehaviourTreeContext* context, int offset, int from)
{
    const int n = GetChildCount(context, offset);
    for (int i = from; i < n; ++i)
    {
        if (!IsChildReady(context, offset, i))
            continue;
        const BehaviourStatus r = RunChild(context, offset, i);
        if (r == BEHAVIOUR_SUCCESS)
            return BEHAVIOUR_SUCCESS;
        if (r == BEHAVIOUR_RUNNING)
        {
            SetState(context, offset, i);
            return BEHAVIOUR_RUNNING;
        }
    }
    return BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskSelector::OnUpdate(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return BEHAVIOUR_FAILURE;
    const int s = GetState(context, offset);
    int i;
    if (s != -1)
    {
        const BehaviourStatus r = RunChild(context, offset, s);
        if (r == BEHAVIOUR_RUNNING)
        {
            SetState(context, offset, s);
            return BEHAVIOUR_RUNNING;
        }
        // Only a failure without an interrupt moves on to another child. With 4 children and child
        // 1 failing, 2 and 3 are tried in this same tick, but child 0 is not looked at again.
        if (r != BEHAVIOUR_FAILURE || context->InterruptRequested)
            return r;
        i = s;
    }
    else
    {
        const int firstPassed = GetOwnData<BTTaskSelectorData>(context, offset)->FirstPassed;
        // A stored position outside the present child count falls back to child 0, which keeps
        // GetChild within its range.
        i = firstPassed >= 0 && firstPassed < n ? firstPassed : 0;
        const BehaviourStatus r = RunChild(context, offset, i);
        if (r == BEHAVIOUR_SUCCESS)
            return BEHAVIOUR_SUCCESS;
        if (r == BEHAVIOUR_RUNNING)
        {
            SetState(context, offset, i);
            return BEHAVIOUR_RUNNING;
        }
    }
    return RunReadyFrom(context, offset, i + 1);
}

// ---------------------------------------------------------------------------
// BTTaskPrioritySelector

RTTI_IMPLEMENT_CLASS(BTTaskPrioritySelector, BehaviourNode,
                     "A selector that interrupts its running child for the first earlier child that is ready")

void BTTaskPrioritySelector::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

// Each tick asks the children before the running one again, in order, so an earlier position means
// a higher priority. Starting from rest is left to the plain selector, which uses the FirstPassed
// left by the check.
BehaviourStatus BTTaskPrioritySelector::OnUpdate(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return BEHAVIOUR_FAILURE;
    int s = GetState(context, offset);
    if (s == -1)
        return BTTaskSelector::OnUpdate(context, offset);
    // When the interrupt comes from above, no child may take over; the running child just gets its
    // tick. It also means that the flag is false on the way into the loop, so clearing it after
    // the takeover restores its old value.
    if (context->InterruptRequested)
        return RunChild(context, offset, s);

    for (int i = 0; i < n; ++i)
    {
        BehaviourStatus r;
        if (s != -1 && i < s)
        {
            if (!IsChildReady(context, offset, i))
                continue;
            // The higher child takes over: the running one gets one interrupted tick.
            context->InterruptRequested = true;
            const BehaviourStatus r2 = RunChild(context, offset, s);
            context->InterruptRequested = false;
            // The running child may need more time to stop. It then keeps its place, child i is
            // not started, and the next tick goes through the same check again.
            if (r2 == BEHAVIOUR_RUNNING)
            {
                SetState(context, offset, s);
                return BEHAVIOUR_RUNNING;
            }
            // The old child has ended and its result is dropped. With s at -1, if child i fails,
            // the remaining children, the old one included, must be ready before they are run. For
            // example, with child 2 interrupted for child 0 and child 0 failing, child 1 is asked
            // next and then child 2.
            s = -1;
            r = RunChild(context, offset, i);
        }
        else if (i == s)
            r = RunChild(context, offset, i);
        else
        {
            if (!IsChildReady(context, offset, i))
                continue;
            r = RunChild(context, offset, i);
        }
        if (r == BEHAVIOUR_SUCCESS)
            return BEHAVIOUR_SUCCESS;
        if (r == BEHAVIOUR_RUNNING)
        {
            SetState(context, offset, i);
            return BEHAVIOUR_RUNNING;
        }
    }
    return BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// BTTaskRotateSelector

RTTI_IMPLEMENT_CLASS(BTTaskRotateSelector, BehaviourNode, "A selector that starts after the child that succeeded last")

void BTTaskRotateSelector::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

// Looks through all the children once, beginning after the last one that ended the run. With n = 4
// and LastIndex = 2 the order is 3, 0, 1, 2.
BehaviourStatus BTTaskRotateSelector::CheckCondition(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return OnCheckCondition(context, offset);
    if (GetState(context, offset) != -1)
        return BEHAVIOUR_SUCCESS;
    BTTaskSelectorData* data = GetOwnData<BTTaskSelectorData>(context, offset);
    const int first = Wrap(data->LastIndex + 1, n);
    BehaviourStatus r = BEHAVIOUR_FAILURE;
    for (int k = 0; k < n; ++k)
    {
        const int i = (first + k) % n;
        r = GetChild(context, offset, i)->CheckCondition(context, offset);
        if (r == BEHAVIOUR_SUCCESS)
        {
            data->FirstPassed = i;
            return BEHAVIOUR_SUCCESS;
        }
    }
    if (r == BEHAVIOUR_FAILURE)
        OnConditionRejected(context, offset);
    return BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskRotateSelector::OnUpdate(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return BEHAVIOUR_FAILURE;
    BTTaskSelectorData* data = GetOwnData<BTTaskSelectorData>(context, offset);
    const int s = GetState(context, offset);
    if (s != -1 && context->InterruptRequested)
    {
        const BehaviourStatus r = RunChild(context, offset, s);
        // Once the interrupted child has ended, with success or failure, the next search begins
        // after it.
        if (r != BEHAVIOUR_RUNNING)
            data->LastIndex = s;
        return r;
    }
    int i = s != -1 ? s : (data->FirstPassed >= 0 && data->FirstPassed < n ? data->FirstPassed : 0);
    BehaviourStatus r = RunChild(context, offset, i);
    // The round ends where the check began, not at the child that runs first. With n = 4 and
    // LastIndex = 1 the check begins at 2; if it passed child 3 and that fails, 0 and 1 are tried,
    // then i reaches 2 and the result is FAILURE.
    const int end = Wrap(data->LastIndex + 1, n);
    for (;;)
    {
        if (r == BEHAVIOUR_SUCCESS)
        {
            // Only a success moves the start here. After a round of failures LastIndex is
            // unchanged, and the next round begins at the same child.
            data->LastIndex = i;
            return BEHAVIOUR_SUCCESS;
        }
        if (r == BEHAVIOUR_RUNNING)
        {
            SetState(context, offset, i);
            return BEHAVIOUR_RUNNING;
        }
        do
        {
            // The end test comes before the readiness test, so the loop stops after one round even
            // when no child is ready. With a single child, i returns to end at once.
            i = (i + 1) % n;
            if (i == end)
                return BEHAVIOUR_FAILURE;
        } while (!IsChildReady(context, offset, i));
        r = RunChild(context, offset, i);
    }
}

// ---------------------------------------------------------------------------
// BTTaskRandomSelector

RTTI_IMPLEMENT_CLASS(BTTaskRandomSelector, BehaviourNode, "Picks children at random by their Weight")

void BTTaskRandomSelector::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskRandomSelector C;
    m->AddBoolProperty("Single check in tick", &C::SingleCheckInTick, 0, nullptr, nullptr);
    m->AddBoolProperty("Pick only one", &C::PickOnlyOne, 0, nullptr, nullptr);
    m->AddBoolProperty("Avoid Previous Result", &C::AvoidPreviousResult, 0, nullptr,
                       "Prefer a child other than the one chosen last time, when another is ready");
}

BehaviourStatus BTTaskRandomSelector::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_FAILURE;
}

void BTTaskRandomSelector::InitContextData(BehaviourTreeContext* context, int offset)
{
    BTTaskBase::InitContextData(context, offset);
    if (BTTaskRandomSelectorData* data = GetOwnData<BTTaskRandomSelectorData>(context, offset))
    {
        data->NewRound = 1;
        // The tried marks, one byte per child, lie inside this node's own block, so its data size
        // must cover TRIED_OFFSET plus the number of children.
        data->Tried = reinterpret_cast<uint8_t*>(data) + TRIED_OFFSET;
        data->PreviousChoice = -1;
        // Clears a mark for every raw child, which is enough for whichever of them are enabled.
        std::memset(data->Tried, 0, static_cast<size_t>(Children.Size()));
    }
}

// Forgets the last choice so that the next pick excludes nobody; -1 matches no child position. The
// round in progress is left as it is.
void BTTaskRandomSelector::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (BTTaskRandomSelectorData* data = GetOwnData<BTTaskRandomSelectorData>(context, offset))
        data->PreviousChoice = -1;
}

BehaviourStatus BTTaskRandomSelector::CheckCondition(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return OnCheckCondition(context, offset);
    // With PickOnlyOne the child is drawn only in OnUpdate, so there is nothing to ask yet. The
    // node can therefore start and still fail when the drawn child turns out not to be ready.
    if (PickOnlyOne || GetState(context, offset) != -1)
        return BEHAVIOUR_SUCCESS;
    BehaviourStatus r = BEHAVIOUR_FAILURE;
    for (int i = 0; i < n; ++i)
    {
        BehaviourNode* child = GetChild(context, offset, i);
        // Weight 0 takes a child out of the draw, so it must not make the node look startable. If
        // all the weights are 0, r keeps its initial FAILURE.
        if (child->GetWeight(context) == 0)
            continue;
        r = child->CheckCondition(context, offset);
        if (r == BEHAVIOUR_SUCCESS)
            return BEHAVIOUR_SUCCESS;
    }
    if (r == BEHAVIOUR_FAILURE)
        OnConditionRejected(context, offset);
    return r;
}

// Asks all the weighted children before drawing, whereas the normal path draws first and then asks
// the chosen one. The previous choice is set aside and serves only when no other child is ready.
BehaviourStatus BTTaskRandomSelector::AvoidPrevious(BehaviourTreeContext* context, int offset,
                                                    BTTaskRandomSelectorData* data, int n)
{
    struct Candidate
    {
        int Index;
        uint32_t Weight;
    };
    // Ready weighted children other than the previous choice; on the stack
    // for the usual few children, on the heap beyond.
    Candidate local[32];
    std::vector<Candidate> heap;
    Candidate* candidates = local;
    // There is at most one candidate per child, so n entries are enough, and 32 children still fit
    // on the stack.
    if (n > 32)
    {
        heap.resize(static_cast<size_t>(n));
        candidates = heap.data();
    }
    int count = 0;
    uint32_t sum = 0;
    bool previousReady = false;
    uint32_t previousWeight = 0;
    for (int i = 0; i < n; ++i)
    {
        const uint32_t w = GetChild(context, offset, i)->GetWeight(context);
        if (w == 0 || !IsChildReady(context, offset, i))
            continue;
        if (i == data->PreviousChoice)
        {
            previousReady = true;
            previousWeight = w;
        }
        else
        {
            candidates[count++] = {i, w};
            sum += w;
        }
    }
    // No other child is ready: repeat the previous choice if it is ready, else fail. After this
    // block sum is above 0, which the modulo below needs.
    if (sum == 0)
    {
        if (!previousReady)
            return BEHAVIOUR_FAILURE;
        count = 0;
        candidates[count++] = {data->PreviousChoice, previousWeight};
        sum = previousWeight;
    }
    // k lies in 0 to sum - 1 and is reduced by each weight that it passes. With weights 3, 2 and 5
    // the sum is 10; k = 4 passes the first (4 - 3 = 1) and lands on the second, because 1 < 2.
    uint32_t k = gRandomSeed.MultiplyCarryRandom() % sum;
    for (int c = 0; c < count; ++c)
    {
        if (k >= candidates[c].Weight)
        {
            k -= candidates[c].Weight;
            continue;
        }
        const int i = candidates[c].Index;
        // Stored before the child runs, so a choice that then fails is also avoided next time.
        data->PreviousChoice = i;
        data->NewRound = 1;
        const BehaviourStatus r = RunChild(context, offset, i);
        if (r == BEHAVIOUR_SUCCESS)
            return BEHAVIOUR_SUCCESS;
        if (r == BEHAVIOUR_RUNNING)
        {
            SetState(context, offset, i);
            return BEHAVIOUR_RUNNING;
        }
        if (PickOnlyOne)
            return BEHAVIOUR_FAILURE;
    }
    return BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskRandomSelector::OnUpdate(BehaviourTreeContext* context, int offset)
{
    const int n = GetChildCount(context, offset);
    if (n == 0)
        return BEHAVIOUR_FAILURE;
    BTTaskRandomSelectorData* data = GetOwnData<BTTaskRandomSelectorData>(context, offset);
    // NewRound at 0 means that the last tick ended between two picks, with no child running. There
    // is nothing to wind down, so the request ends the node, and the flag makes the next update
    // clear the marks.
    if (context->InterruptRequested && !data->NewRound)
    {
        data->NewRound = 1;
        return BEHAVIOUR_FAILURE;
    }
    uint8_t* tried = reinterpret_cast<uint8_t*>(data) + TRIED_OFFSET;
    // The marks survive only while a round is spread over several ticks; otherwise each update
    // starts with all children untried.
    if (data->NewRound)
        std::memset(tried, 0, static_cast<size_t>(n));
    const int s = GetState(context, offset);
    // The running child's result is final: if it fails, no other child is drawn in this tick.
    if (s != -1)
        return RunChild(context, offset, s);
    // This path keeps no tried marks and does not look at SingleCheckInTick.
    if (AvoidPreviousResult)
        return AvoidPrevious(context, offset, data, n);

    // Each pass that does not return marks at least one child as tried, so n passes are enough to
    // use up all the children.
    for (int pass = 0; pass < n; ++pass)
    {
        uint32_t sum = 0;
        for (int i = 0; i < n; ++i)
            if (!tried[i])
                sum += GetChild(context, offset, i)->GetWeight(context);
        if (sum == 0)
            return BEHAVIOUR_FAILURE;
        // Same weighted draw, over the untried children only. With weights 1, 0 and 3 the sum is
        // 4; k = 2 passes child 0 (2 - 1 = 1), child 1 is skipped, and child 2 is taken because 1
        // < 3.
        uint32_t k = gRandomSeed.MultiplyCarryRandom() % sum;
        for (int i = 0; i < n; ++i)
        {
            if (tried[i])
                continue;
            const uint32_t w = GetChild(context, offset, i)->GetWeight(context);
            if (w == 0)
                continue;
            if (k >= w)
            {
                k -= w;
                continue;
            }
            if (IsChildReady(context, offset, i))
            {
                // Set before the child runs, so that the next update which gets to a draw starts a
                // fresh round.
                data->NewRound = 1;
                const BehaviourStatus r = RunChild(context, offset, i);
                if (r == BEHAVIOUR_SUCCESS)
                    return BEHAVIOUR_SUCCESS;
                if (r == BEHAVIOUR_RUNNING)
                {
                    SetState(context, offset, i);
                    return BEHAVIOUR_RUNNING;
                }
            }
            // Reached when the drawn child was not ready or has failed. With PickOnlyOne there is
            // no second draw.
            if (PickOnlyOne)
                return BEHAVIOUR_FAILURE;
            tried[i] = 1;
            if (SingleCheckInTick)
            {
                bool untried = false;
                for (int j = 0; j < n && !untried; ++j)
                    untried = !tried[j];
                if (untried)
                {
                    // The next tick picks again among the untried children.
                    data->NewRound = 0;
                    // State -1 lets the next tick get past the running-child branch to the draw,
                    // while RUNNING tells the caller that the search is not over.
                    SetState(context, offset, -1);
                    return BEHAVIOUR_RUNNING;
                }
            }
        }
    }
    return BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// BTTaskAction

RTTI_IMPLEMENT_CLASS(BTTaskAction, BehaviourNode, "A leaf that logs its start, tick and end")

void BTTaskAction::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

// Returns RUNNING, not SUCCESS: the action's own success comes from OnUpdate.
BehaviourStatus BTTaskAction::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    GameConsole::Print(1, BEHAVIOUR_CHANNEL_OUTPUT, "Start Action %s -> Action", Name.GetTextSafe());
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskAction::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    GameConsole::Print(1, BEHAVIOUR_CHANNEL_OUTPUT, "Execute Behaviour Tree: %s -> Action", Name.GetTextSafe());
    // The action holds no data of its own and succeeds on its first update, so it does not stretch
    // over several ticks.
    return BEHAVIOUR_SUCCESS;
}

// Logs the same line whether the action ended by itself or was aborted.
void BTTaskAction::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)context, (void)offset, (void)aborted;
    GameConsole::Print(1, BEHAVIOUR_CHANNEL_OUTPUT, "Finish Action %s -> Action", Name.GetTextSafe());
}
