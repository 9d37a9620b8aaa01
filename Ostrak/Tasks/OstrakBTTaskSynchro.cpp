// Synchronised animations (a handshake through the partner's blackboard)
// and waits for animations and speech.
#include "Ostrak/Tasks/OstrakBTTaskSynchro.h"

#include <cstring>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// Lets two characters play matching animations together, and holds the nodes that wait for
// animations and speech. The initiator writes itself as requester into the partner's blackboard;
// the partner's accept node answers with a flag there, after which the initiator moves both into
// place, starts both animations and clears the requester, which ends the partner's node. Either
// side can break off by putting the tag returned here on the other, who notices it at its next
// update. Both nodes take the tag off themselves when they start. The waiting nodes keep no state
// and ask the character anew at each update.
const NameString& BreakTag()
{
    static const NameString tag("BreakSynchroAnimation");
    return tag;
}

// The group test is what makes the static cast valid; do not cast without it. Null and entities
// outside the group both give null, so callers need only one check.
OstrakGameEntity* AsCharacter(Entity* entity)
{
    return entity && entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY) ? static_cast<OstrakGameEntity*>(entity) : nullptr;
}

// The record lives in the blackboard of the character that is asked to join, never in the
// initiator's. May be null, also for a null character.
AISynchroAnimationRequest* RequestOf(OstrakGameEntity* character)
{
    return character ? character->GetBlackboard().GetAnimationRequest(NameString("AnimationRequest")) : nullptr;
}

// Plays the named simple animation once, driven by its root motion, leaving
// the character where it ends; an empty name stops the simple animation.
void PlayOnce(OstrakGameEntity* character, const NameString& name)
{
    AnimationRequest request;
    request.Reset();
    request.Name = name;
    // For an empty name the flags stay as Reset left them, since there is nothing to play.
    if (!name.IsEmpty())
    {
        request.RootMotion = 1;
        request.KeepPosition = 1;
        request.Loop = 0;
    }
    character->GetHost().SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &request, true);
}

// Emptying the requester is the signal the accept node waits for: its next update finds nobody and
// ends. DontMoveMe may stay as it is, because the next initiator zeroes it in OnStart.
void ClearRequest(OstrakGameEntity* partner)
{
    if (AISynchroAnimationRequest* request = RequestOf(partner))
    {
        request->Accepted = 0;
        request->Requester = SafePointer<Entity>();
    }
}

bool ByteAnswer(OstrakGameEntity* character, uint32_t eventId)
{
    // Starts at 0, so an event that nobody answers reads as no.
    uint8_t answer = 0;
    if (character)
        character->GetHost().SendEvent(eventId, &answer, true);
    return answer != 0;
}

// Without a character or an answer the result is 0, which the callers read as having spoken just
// now.
float TimeSinceLastSpeech(OstrakGameEntity* character)
{
    float seconds = 0.0f;
    if (character)
        character->GetHost().SendEvent(OSTRAK_EVENT_GETTIMESINCELASTSPEECHORDIALOGUE, &seconds, true);
    return seconds;
}
}  // namespace

// ---------------------------------------------------------------------------
// The initiator

void BTTaskOstrakEntityStartSynchroAnimation::InitContextData(BehaviourTreeContext* context, int offset)
{
    BTTaskBase::InitContextData(context, offset);
    // Gives Stage, Timer and Partner defined values before the first start. The plain memset
    // requires that OwnData holds nothing but simple data; a member with a constructor of its own
    // would need another way.
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        std::memset(static_cast<void*>(own), 0, sizeof(OwnData));
}

BehaviourStatus BTTaskOstrakEntityStartSynchroAnimation::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // Reads the target under the name used for conditions, while OnStart reads "AttackTarget".
    // Only the presence of a target is tested here; one that is not a character makes OnStart
    // fail.
    return board && TargetIn(*board, "ConditionAttackTarget") ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityStartSynchroAnimation::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    AIBlackboard* board = GetBlackboard(context);
    OstrakGameEntity* partner = board ? AsCharacter(TargetIn(*board, "AttackTarget")) : nullptr;
    if (!own || !me || !partner)
        return BEHAVIOUR_FAILURE;
    // Kept as a GUID and looked up again at each update, so a partner destroyed in the meantime is
    // found as null instead of leaving a dangling pointer.
    own->Partner = partner->GetGUID();
    // A tag left from an earlier break would end the new run at its first update.
    me->RemoveTag(BreakTag());
    if (AISynchroAnimationRequest* request = RequestOf(partner))
    {
        // An old acceptance has to go before the requester is set, or the first update would take
        // it for the answer to this request. A partner without a record cannot answer, and the
        // node then runs into its timeout.
        request->Accepted = 0;
        request->DontMoveMe = 0;
        request->Requester = SafePointer<Entity>(me);
    }
    // Stages: 0 waits for the acceptance, 1 waits until both stand in place, 2 waits for the end
    // of the initiator's animation.
    own->Stage = 0;
    own->Timer = 0.0f;
    return BEHAVIOUR_RUNNING;
}

// Moves on by at most one stage per update. From acceptance to the end of the animation it
// therefore takes at least three updates, even when nobody has to move.
BehaviourStatus BTTaskOstrakEntityStartSynchroAnimation::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* me = GetCharacter(context);
    // Missing own data also gives a null partner, so the check below covers both and own may be
    // used freely after it.
    OstrakGameEntity* partner = own ? AsCharacter(gEntityManager.FindEntityByGUID(own->Partner)) : nullptr;
    if (!me || !partner)
        return BEHAVIOUR_FAILURE;
    AISynchroAnimationRequest* request = RequestOf(partner);
    if (own->Stage == 0)
    {
        if (request && request->Accepted)
        {
            // Both sides' wishes not to move are passed on: this node's setting and the one the
            // partner wrote when it accepted. Without a scene nobody is moved and the animations
            // start where the two stand.
            if (gOstrakScene)
                gOstrakScene->TryToReposition(me, partner, DistanceBetweenEntities, true, DontMoveMe,
                                              request->DontMoveMe != 0, false, false);
            own->Stage = 1;
        }
        else
        {
            // Only the wait for the acceptance is timed. With a Timeout of 5 and updates 0.5
            // apart, the tenth unanswered update fails the node.
            own->Timer += gGame.GameplayTimer.GetElapsedGameTime();
            if (own->Timer >= Timeout)
                return BEHAVIOUR_FAILURE;
        }
    }
    else if (own->Stage == 1)
    {
        // Waits for both, since an animation started while one of them still moves would not line
        // up with the other.
        if (!me->IsRepositioning() && !partner->IsRepositioning())
        {
            // Both are started in the same update, which is what keeps them in step; nothing
            // synchronises them later. The partner's own node starts no animation.
            PlayOnce(me, AnimationName);
            PlayOnce(partner, TargetAnimationName);
            own->Stage = 2;
        }
    }
    else if (own->Stage == 2)
    {
        // The pair ends with the initiator's own part, however long the
        // partner's is.
        if (!me->IsPlayingSimpleAnimation())
        {
            ClearRequest(partner);
            return BEHAVIOUR_SUCCESS;
        }
    }
    // Checked after the stages, so a break works in each of them, also when the animations were
    // started a moment ago in this same update. The node then succeeds, as after a normal end.
    if (me->HasTag(BreakTag()))
    {
        PlayOnce(me, NameString());
        ClearRequest(partner);
        return BEHAVIOUR_SUCCESS;
    }
    return BEHAVIOUR_RUNNING;
}

// Runs for a normal end as well as an abort and must leave the partner without a request in both
// cases; otherwise its accept node would keep running, or would answer a request that has already
// timed out.
void BTTaskOstrakEntityStartSynchroAnimation::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!own)
        return;
    OstrakGameEntity* me = GetCharacter(context);
    OstrakGameEntity* partner = AsCharacter(gEntityManager.FindEntityByGUID(own->Partner));
    // With the option off, an abort stops neither animation. With it on, the partner is only
    // tagged here and stops itself in its own update.
    if (aborted && BreakTargetAnimationOnMyBreak && partner)
    {
        partner->AddTag(BreakTag());
        if (me)
            PlayOnce(me, NameString());
    }
    // Tag and cleared request reach the partner together: its next update sees the empty
    // requester, finds the tag and stops its animation. A clearing without the tag would let that
    // animation play on.
    if (partner)
        ClearRequest(partner);
    // Forgets the partner, so a later finish cannot touch a character this node no longer deals
    // with.
    own->Partner = SimpleGUID();
}

// ---------------------------------------------------------------------------
// The partner

BehaviourStatus BTTaskOstrakEntityAcceptSynchroAnimation::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    const AISynchroAnimationRequest* request = RequestOf(GetCharacter(context));
    // The requester is a safe pointer, so a request whose initiator has been destroyed counts as
    // none.
    return request && request->Requester.Get() ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityAcceptSynchroAnimation::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    AISynchroAnimationRequest* request = RequestOf(me);
    // Tested again because the requester may have gone since the condition was checked. A request
    // that was found also proves that me is not null.
    if (!request || !request->Requester.Get())
        return BEHAVIOUR_FAILURE;
    me->RemoveTag(BreakTag());
    // This flag lets the initiator leave stage 0. Both fields are written within one call, so the
    // initiator never sees the acceptance without the matching DontMoveMe.
    request->Accepted = 1;
    request->DontMoveMe = DontMoveMe ? 1 : 0;
    return BEHAVIOUR_RUNNING;
}

// Does not look at its own animation: the node lasts as long as the initiator keeps its request.
// It therefore ends with the initiator's part, even if this character's animation is longer, and
// also when the initiator is destroyed.
BehaviourStatus BTTaskOstrakEntityAcceptSynchroAnimation::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    const AISynchroAnimationRequest* request = RequestOf(me);
    if (request && request->Requester.Get())
        return BEHAVIOUR_RUNNING;
    // Only a break stops the animation; after a normal end it may play out.
    if (me && me->HasTag(BreakTag()))
        PlayOnce(me, NameString());
    return BEHAVIOUR_SUCCESS;
}

// The opposite direction of a break: the requester gets the tag, stops its own animation at its
// next update and clears the request from there. After a normal end the requester is already empty
// and there is nobody to tell.
void BTTaskOstrakEntityAcceptSynchroAnimation::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)offset;
    if (!aborted || !BreakTargetAnimationOnMyBreak)
        return;
    const AISynchroAnimationRequest* request = RequestOf(GetCharacter(context));
    if (OstrakGameEntity* requester = request ? AsCharacter(request->Requester.Get()) : nullptr)
        requester->AddTag(BreakTag());
}

// ---------------------------------------------------------------------------
// Animation tags and waits

BehaviourStatus BTTaskOstrakEntityAddAnimationTag::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    // Without a collidable child there is nothing to tag, and the node succeeds without a change.
    if (!me || !me->GetCollidableChild())
        return BEHAVIOUR_SUCCESS;
    const NameString tag = ReadBoundName(this, context, "Tag", Tag);
    // The constants come from the task that tags a target; any other value changes nothing.
    if (Task == BTTaskOstrakEntityAddTagInTarget::TAG_ADD)
        me->AddAnimationTag(tag);
    else if (Task == BTTaskOstrakEntityAddTagInTarget::TAG_REMOVE)
        me->RemoveAnimationTag(tag);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityWaitForAnimation::OnStart(BehaviourTreeContext* context, int offset)
{
    // Asks at once, so the node succeeds at its start when nothing is playing instead of costing
    // an update.
    return OnUpdate(context, offset);
}

BehaviourStatus BTTaskOstrakEntityWaitForAnimation::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    return me && me->IsPlayingSimpleAnimation() ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityWaitForSpeak::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return ByteAnswer(GetCharacter(context), OSTRAK_EVENT_ISDURINGSPEECH) ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

// The same question as in OnUpdate with the results turned round: being in a blocking speech lets
// the node start here and keeps it running there.
BehaviourStatus BTTaskOstrakEntityWaitWhileBlockingSpeech::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return ByteAnswer(GetCharacter(context), OSTRAK_EVENT_ISDURINGBLOCKINGSPEECH) ? BEHAVIOUR_SUCCESS
                                                                                   : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityWaitWhileBlockingSpeech::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return ByteAnswer(GetCharacter(context), OSTRAK_EVENT_ISDURINGBLOCKINGSPEECH) ? BEHAVIOUR_RUNNING
                                                                                   : BEHAVIOUR_SUCCESS;
}

// Example with TimeToWait 3: 1 s after a speech the condition succeeds and the updates run until 3
// s are reached; 4 s after it the condition fails, as there is nothing left to wait for.
BehaviourStatus BTTaskOstrakEntityWaitAfterSpeech::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return TimeSinceLastSpeech(GetCharacter(context)) >= TimeToWait ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityWaitAfterSpeech::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // The time is asked anew at each update, so a speech that begins during the wait makes it
    // start over.
    return TimeSinceLastSpeech(GetCharacter(context)) >= TimeToWait ? BEHAVIOUR_SUCCESS : BEHAVIOUR_RUNNING;
}

// ---------------------------------------------------------------------------
// Property tables

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityStartSynchroAnimation, BehaviourNode,
                      "Takes the target and tries to start a synchronised animation together with it. It works like "
                      "a dialogue: it waits until the target reaches a "
                      "BTTaskOstrakEntityAcceptSynchroAnimation node and only then starts the synchronised "
                      "animations on both entities. Reads the target.", 0)

void BTTaskOstrakEntityStartSynchroAnimation::RegisterProperties(RTTIPropertyManager* m)
{
    // Timeout is compared with summed game time, so it stands still whenever that timer does.
    typedef BTTaskOstrakEntityStartSynchroAnimation C;
    m->AddNameStringProperty("AnimationName", &C::AnimationName, 0, nullptr, "name of this entity's animation");
    m->AddNameStringProperty("TargetAnimationName", &C::TargetAnimationName, 0, nullptr,
                             "name of the target's animation");
    m->AddFloatProperty("Timeout", &C::Timeout, 0, nullptr, "longest wait for the target; after it the node fails");
    m->AddBoolProperty("BreakTargetAnimationOnMyBreak", &C::BreakTargetAnimationOnMyBreak, 0, nullptr,
                       "stop the target's animation when this node is interrupted, for instance pre-empted");
    m->AddFloatProperty("DistanceBetweenEntities", &C::DistanceBetweenEntities, 0, nullptr,
                        "distance to which the two characters come up to each other");
    m->AddBoolProperty("DontMoveMe", &C::DontMoveMe, 0, nullptr,
                       "this character does not move; the other one adjusts its position");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityAcceptSynchroAnimation, BehaviourNode,
                      "Checks whether another entity asked this entity to play a synchronised animation; if so, "
                      "plays it and runs until the animation ends; if not, fails at once. Reads the target.", 0)

void BTTaskOstrakEntityAcceptSynchroAnimation::RegisterProperties(RTTIPropertyManager* m)
{
    // Each of the two nodes has its own DontMoveMe and break option. The break option here covers
    // only an interruption of the partner; one of the initiator is governed by the initiator's
    // node.
    typedef BTTaskOstrakEntityAcceptSynchroAnimation C;
    m->AddBoolProperty("BreakTargetAnimationOnMyBreak", &C::BreakTargetAnimationOnMyBreak, 0, nullptr,
                       "stop the other entity's animation when this node is interrupted, for instance pre-empted");
    m->AddBoolProperty("DontMoveMe", &C::DontMoveMe, 0, nullptr,
                       "this character does not move; the other one adjusts its position");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityAddAnimationTag, BehaviourNode,
                      "Puts the given animation tag on or takes it off; always succeeds.", 0)

void BTTaskOstrakEntityAddAnimationTag::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityAddAnimationTag C;
    m->AddNameStringProperty("Tag", &C::Tag, BINDABLE, nullptr, "the animation tag");
    // The names must stay in the order of the TAG_ constants that OnStart compares with, as the
    // table is shared with the target-tagging task.
    m->AddEnumProperty("Task", &C::Task, ENUM_NAMES, Names(BTTaskOstrakEntityAddTagInTarget::TaskNames),
                       "put on or take off");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitForAnimation, BehaviourNode,
                      "Waits until the entity finishes an animation started, for instance, by the play-animation "
                      "task (not an item action); always succeeds.", 0)

void BTTaskOstrakEntityWaitForAnimation::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitForSpeak, BehaviourNode,
                      "Waits until the speech bubble above this entity disappears; always succeeds.", 0)

void BTTaskOstrakEntityWaitForSpeak::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

// The failure described here comes from OnCheckCondition alone; once running, the node can only
// succeed.
OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitWhileBlockingSpeech, BehaviourNode,
                      "Waits until the end of the speech block (the blocking option of a speech), then succeeds; "
                      "when the entity is not in a speech block when the node starts, the node fails.", 0)

void BTTaskOstrakEntityWaitWhileBlockingSpeech::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitAfterSpeech, BehaviourNode,
                      "Waits a given time after any speech or dialogue, then succeeds; when the entity is not within "
                      "that period when the node starts, the node fails.", 0)

void BTTaskOstrakEntityWaitAfterSpeech::RegisterProperties(RTTIPropertyManager* m)
{
    // The same limit serves the condition and the updates; with 0 the condition fails as soon as
    // any time of 0 or more is answered, so the node never waits.
    m->AddFloatProperty("TimeToWait", &BTTaskOstrakEntityWaitAfterSpeech::TimeToWait, 0, nullptr,
                        "seconds to wait after any speech or dialogue");
}
