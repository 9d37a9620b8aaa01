// The conversation half of OstrakSpeechComponent: invitations, answers, the
// choice of a dialogue variant and its lines, and the end of a conversation.
#include <cstdlib>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Components/OstrakSpeechComponenet.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/ConversationRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTaskGeometry.h"
#include "Ostrak/Visits/OstrakDialogueSystem.h"

namespace
{
// Top priority: a conversation line replaces any bubble.
const int32_t LINE_PRIORITY = 100000;
// A line can be clicked away only after it was on screen this long, so that
// the click that started the conversation does not skip its first line.
const float SKIP_GUARD_SECONDS = 0.75f;
const uint32_t GAMEPAD_CONFIRM = 4096;
const uint32_t MOUSE_BUTTON_LEFT = 0x10000;
const uint32_t MOUSE_BUTTON_RIGHT = 0x10001;

// A null entity gives null here, so callers pass the result of SafePointer::Get() straight in and
// test just the returned character.
OstrakGameEntity* AsCharacter(Entity* entity) { return dynamic_cast<OstrakGameEntity*>(entity); }

// The invitation record on the character's blackboard, or null when there is no character. The
// name is built once and reused on later calls.
AIConversationRequest* OwnRequest(OstrakGameEntity* character)
{
    static const NameString name("ConversationRequest");
    return character ? character->GetBlackboard().GetConversationRequest(name) : nullptr;
}

// A null pointer counts as gone, which covers entities deleted since they were stored. An entity
// that is not an OstrakGameEntity has no death to test, so it is gone only once its pointer is
// null.
bool IsGone(Entity* entity)
{
    OstrakGameEntity* character = AsCharacter(entity);
    return !entity || (character && character->IsDead());
}
}  // namespace

RTTI_IMPLEMENT_CLASS(OstrakLastUsedDialogueEntry, RTTIPropertiesBase, "Dialogue variants a character used")

void OstrakLastUsedDialogueEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLastUsedDialogueEntry C;
    typedef RTTIPropertyDynarray<RTTIPropertyNameString> Names;
    m->AddMemberProperty<Names>("Variants", &C::Variants, 0, nullptr, "Variants used so far");
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "The dialogue");
}

// The test on own keeps a component without a host from counting as leader when ConversationLeader
// is null too.
bool OstrakSpeechComponent::IsLeader() const
{
    Entity* own = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    return own && ConversationLeader.Get() == own;
}

// The playing flag is cleared first and set again only after a request was sent. With an empty
// name or no host it stays false, and a later StopConversationAnimation sends nothing.
void OstrakSpeechComponent::PlayConversationAnimation(const NameString& name, bool loop)
{
    ConversationAnimationPlaying = false;
    if (name.IsEmpty() || !GetMyHost())
        return;
    SimpleAnimationRequest play;
    play.Name = name;
    play.Loop = loop ? 1 : 0;
    GetMyHost()->SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &play, false);
    ConversationAnimationPlaying = true;
}

// Sends a request left at its default values, and only if PlayConversationAnimation sent one
// before; other animations of the character are not interrupted by a conversation that had none.
// The flag falls before the send, so a nested call returns at once.
void OstrakSpeechComponent::StopConversationAnimation()
{
    if (!ConversationAnimationPlaying)
        return;
    ConversationAnimationPlaying = false;
    if (!GetMyHost())
        return;
    SimpleAnimationRequest stop;
    GetMyHost()->SendEvent(OSTRAK_EVENT_PLAYSIMPLEANIMATION, &stop, false);
}

// Resets the local state without telling anyone. Other participants, the running animation and the
// blackboard request are left to the callers, which must read the leader and the participants
// before calling this.
void OstrakSpeechComponent::DropConversation()
{
    ConversationState = 0;
    CurrentVariant = nullptr;
    Participants.Reset();
    LineIndex = 0;
    ConversationLeader = nullptr;
}

// With null the request is cleared whoever made it. With an entity it is cleared only if that
// entity made it, so the end of one conversation does not wipe an invitation from another leader.
void OstrakSpeechComponent::ClearOwnRequest(Entity* onlyFrom)
{
    AIConversationRequest* request = OwnRequest(GetSpeaker());
    if (!request || (onlyFrom && request->Requester.Get() != onlyFrom))
        return;
    request->Requester = nullptr;
    request->TurnToSpeaker = 0;
}

// Makes the owner the leader. ConversationState goes from 0 to 1 while answers are awaited and to
// 2 once the dialogue runs; without invitees StartDialogue is called at once and state 1 is
// skipped.
void OstrakSpeechComponent::BeginConversation(const ConversationRequest& info)
{
    if (ConversationState != 0)
        FinishConversation();
    Entity* own = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    Participants.Reset();
    FaceEachOther = info.RotateToSpeaker != 0;
    AnswerTimeout = info.Timeout;
    AnswerWaited = 0.0f;
    DialogueName = info.ConversationId;
    ConversationTags = info.ConversationTags;
    ConversationLeader = own;
    ConversationAnimation = info.Animation;
    ConversationAnimationLoop = info.Looped != 0;
    // The leader goes in first, already accepted. FaceConversationPartner relies on this order: it
    // takes index 1 as the first invitee.
    Participant self;
    self.Character = own;
    self.Accepted = true;
    self.Role = info.MyRole;
    Participants.Add(self);
    if (info.Participants.IsEmpty())
    {
        StartDialogue();
        return;
    }
    // The state and the full list of participants are in place before the first invitation goes
    // out. If invitees were added one by one between the sends, an early acceptance could find
    // everyone accepted and start the dialogue without the rest.
    ConversationState = 1;
    for (const ConversationParticipant& invitee : info.Participants)
    {
        Participant entry;
        entry.Character = invitee.Participant.Get();
        entry.Role = invitee.Role;
        Participants.Add(entry);
    }
    // The sends below walk this copy, so they do not depend on info while handlers run, and an
    // invitee deleted in the meantime reads as null and is passed over.
    DynArray<SafePointer<Entity>> invited;
    for (const ConversationParticipant& invitee : info.Participants)
        invited.Add(SafePointer<Entity>(invitee.Participant.Get()));
    for (const SafePointer<Entity>& invitee : invited)
        if (OstrakGameEntity* character = AsCharacter(invitee.Get()))
        {
            SafePointer<Entity> leader(own);
            character->GetHost().SendEvent(OSTRAK_EVENT_REQUESTCONVERSATION, &leader, false);
        }
}

// Only notes the leader on the blackboard; ConversationState is untouched until
// AcceptConversation. A second invitation replaces the first one's requester.
void OstrakSpeechComponent::OnRequestConversation(Entity* leader)
{
    if (AIConversationRequest* request = OwnRequest(GetSpeaker()))
        request->Requester = leader;
}

// The invitee's side of joining. Leader and state are set before the answer is sent, so that an
// event the leader sends back during that send already finds this character in the conversation.
void OstrakSpeechComponent::AcceptConversation(const AIConversationRequest& request)
{
    ConversationLeader = request.Requester.Get();
    ConversationState = 2;
    if (OstrakGameEntity* leader = AsCharacter(request.Requester.Get()))
    {
        ConversationResponse response;
        response.Accepted = true;
        response.Responder = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
        leader->GetHost().SendEvent(OSTRAK_EVENT_RESPONSETOCONVERSATION, &response, false);
    }
    // TurnToSpeaker has to be read before ClearOwnRequest, which zeroes it: request may be the
    // very record on this character's blackboard.
    FaceEachOther = request.TurnToSpeaker != 0;
    const NameString animation = request.AnimationName;
    const bool loop = request.Looped != 0;
    ClearOwnRequest(nullptr);
    ConversationAnimation = animation;
    PlayConversationAnimation(animation, loop);
}

// Runs on the leader. With two invitees, the first acceptance returns at the other's unset flag
// and the second one starts the dialogue. A responder who is null or not in the list matches
// nobody and changes nothing.
void OstrakSpeechComponent::OnResponseToConversation(const ConversationResponse& response)
{
    for (Participant& participant : Participants)
    {
        if (participant.Character.Get() != response.Responder || !response.Responder)
            continue;
        if (!response.Accepted)
        {
            ConversationState = 0;
            ConversationLeader = nullptr;
            // This empties the array the loop is walking, so the return has to follow directly.
            Participants.Reset();
            return;
        }
        participant.Accepted = true;
        for (const Participant& other : Participants)
            if (!other.Accepted)
                return;
        StartDialogue();
        return;
    }
}

// Picks a random variant among those this character has not used yet. With variants A, B and C and
// a history of A and C, fresh holds just index 1 and B is chosen. Once all are used, the history
// is emptied and the full set is open again.
void OstrakSpeechComponent::StartDialogue()
{
    // Set before anything can fail: a conversation without invitees arrives here in state 0, and
    // FinishConversation does nothing in that state.
    ConversationState = 2;
    // A copy, so that the tags of this conversation do not stay in the character's own
    // DialogueTags.
    DynArray<NameString> tags = DialogueTags;
    for (const NameString& tag : ConversationTags)
        tags.Add(tag);
    DynArray<const OstrakDialogueVariant*> variants;
    gOstrakDialogueSystem.FindVariants(DialogueName, tags, variants);
    if (variants.IsEmpty())
    {
        FinishConversation();
        return;
    }
    OstrakLastUsedDialogueEntry* used = nullptr;
    for (OstrakLastUsedDialogueEntry& entry : LastUsedDialogues)
        if (entry.Name == DialogueName)
        {
            used = &entry;
            break;
        }
    DynArray<int> fresh;
    for (int i = 0; i < variants.Size(); ++i)
    {
        bool said = false;
        if (used)
            for (const NameString& name : used->Variants)
                said = said || name == variants[i]->VariantName;
        if (!said)
            fresh.Add(i);
    }
    // Here used cannot be null: variants is not empty, and without a history entry each of them
    // would have been fresh.
    if (fresh.IsEmpty())
    {
        used->Variants.Reset();
        for (int i = 0; i < variants.Size(); ++i)
            fresh.Add(i);
    }
    CurrentVariant = variants[fresh[std::rand() % fresh.Size()]];
    if (!used)
    {
        OstrakLastUsedDialogueEntry entry;
        entry.Name = DialogueName;
        LastUsedDialogues.Add(entry);
        // The pointer must lead to the element inside the array, since entry is a local copy and
        // the variant name added below would be lost with it.
        used = &LastUsedDialogues[LastUsedDialogues.Size() - 1];
    }
    used->Variants.Add(CurrentVariant->VariantName);
    LineIndex = -1;
    PlayConversationAnimation(ConversationAnimation, ConversationAnimationLoop);
    NextDialogueLine();
}

// Moves to the next line and lets the participants with its role say it; past the last line, or
// without a variant, the conversation ends. If nobody holds the role, LineTimeLeft is not renewed,
// and after a line that ran out the next update goes on to the following one.
void OstrakSpeechComponent::NextDialogueLine()
{
    ++LineIndex;
    if (!CurrentVariant || LineIndex >= CurrentVariant->Lines.Size())
    {
        FinishConversation();
        return;
    }
    const OstrakDialogueVariantLine line = CurrentVariant->Lines[LineIndex];
    // Speaking may end the conversation (a speaker's own handlers): walk a copy.
    const DynArray<Participant> participants = Participants;
    for (const Participant& speaker : participants)
    {
        OstrakGameEntity* character = AsCharacter(speaker.Character.Get());
        if (speaker.Role != line.Role || !character)
            continue;
        SpeechRequest request;
        request.Texts.Add(line.Line);
        request.Priority = LINE_PRIORITY;
        request.ExactTextIds = true;
        request.Localized = true;
        // The last other participant in the list becomes the target. With the list A, B, C, both A
        // and B speak to C, and C speaks to B.
        for (const Participant& other : participants)
            if (other.Character.Get() && other.Character.Get() != character)
                request.Target = other.Character.Get();
        // Who says which line, for the game's log.
        GameConsole::Print(0, 0, "Conversation %s: %s says %s as %s", DialogueName.GetTextSafe(),
                           character->GetNameText(), line.Line.GetTextSafe(),
                           line.Role.GetTextSafe());
        DynArray<float> results;
        character->GetHost().SendEventWithFloatResults(OSTRAK_EVENT_SPEAK, &request, &results, false);
        // The line lasts as long as the longest answer plus one second: answers of 2.5 and 0 give
        // 3.5. Even a lone 0, when nothing was said, holds the line for a second, while no answers
        // at all leave 0 and the next update moves on.
        LineTimeLeft = 0.0f;
        for (float result : results)
            if (result + 1.0f > LineTimeLeft)
                LineTimeLeft = result + 1.0f;
        LineElapsed = 0.0f;
    }
}

// The two sides end differently. A participant only notifies the leader and keeps its state until
// the leader's own finish event reaches OnFinishConversation. The leader notifies those who
// accepted and then drops its state. As OnFinishConversation on a participant sends nothing back,
// the events do not circle.
void OstrakSpeechComponent::FinishConversation()
{
    if (ConversationState == 0)
        return;
    Entity* own = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    if (!IsLeader())
    {
        if (OstrakGameEntity* leader = AsCharacter(ConversationLeader.Get()))
            leader->GetHost().SendEvent(OSTRAK_EVENT_FINISHCONVERSATION, own, false);
    }
    else
    {
        // Handlers of the finish event may come back to this component and empty Participants, so
        // the loop walks a copy.
        const DynArray<Participant> participants = Participants;
        for (const Participant& participant : participants)
        {
            OstrakGameEntity* character = AsCharacter(participant.Character.Get());
            if (character && character != own && participant.Accepted)
                character->GetHost().SendEvent(OSTRAK_EVENT_FINISHCONVERSATION, own, false);
        }
        DropConversation();
        StopConversationAnimation();
    }
    ClearOwnRequest(nullptr);
}

// Ends the local part when the other side has finished. On the leader this passes through
// FinishConversation, which informs the remaining participants too.
void OstrakSpeechComponent::OnFinishConversation(Entity* sender)
{
    if (ConversationState != 0)
    {
        StopConversationAnimation();
        if (IsLeader())
            FinishConversation();
        else
            DropConversation();
    }
    // Done in state 0 as well: an invitation that was noted but not yet accepted is withdrawn when
    // its leader finishes.
    if (sender)
        ClearOwnRequest(sender);
}

// A participant cannot end the conversation alone. It asks the leader, whose finish event then
// clears this character's state.
void OstrakSpeechComponent::ForceFinishConversation()
{
    if (ConversationState == 0)
        return;
    if (IsLeader())
    {
        FinishConversation();
        return;
    }
    if (OstrakGameEntity* leader = AsCharacter(ConversationLeader.Get()))
    {
        Entity* own = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
        leader->GetHost().SendEvent(OSTRAK_EVENT_FINISHCONVERSATION, own, false);
    }
}

// Despite being const this has a side effect: a confirm press is taken from other readers even
// when the answer is false, as during the guard time or on the last line.
bool OstrakSpeechComponent::SkipLineRequested() const
{
    GameInput* input = gGame.Input;
    if (!input)
        return false;
    bool confirm = false;
    if (gConfigHelper.GetInputMode() == INPUTMODE_GAMEPAD &&
        input->IsXControllerKeyPressedForTheFirstTime(GAMEPAD_CONFIRM, CONTROLLERINDEX_ANY))
    {
        confirm = true;
        // The press belongs to the conversation, not to whatever else reads
        // the confirm button in this input frame.
        if (!input->IsKeyIgnored(GAMEPAD_CONFIRM, CONTROLLERINDEX_ANY))
            input->IgnoreKey(GAMEPAD_CONFIRM, CONTROLLERINDEX_ANY);
    }
    // A touch still in its began phase, whether or not the UI took it.
    bool tap = false;
    for (const Tap& down : input->GetTaps())
        tap = tap || down.Phase == TAPPHASE_NEW || down.Phase == TAPPHASE_TAKEN;
    const bool pressed = confirm || input->IsMouseButtonPressedForTheFirstTime(MOUSE_BUTTON_LEFT) ||
                         input->IsMouseButtonPressedForTheFirstTime(MOUSE_BUTTON_RIGHT) || tap;
    // With three lines, index 2 is the last one (2 + 1 >= 3). It cannot be clicked away and runs
    // out by its own time.
    const bool lastLine = !CurrentVariant || LineIndex + 1 >= CurrentVariant->Lines.Size();
    return pressed && LineElapsed >= SKIP_GUARD_SECONDS && !lastLine;
}

// The leader turns to the first invitee, everyone else to the leader. Nothing is done while the
// character moves, so a turn does not cut into its walk.
void OstrakSpeechComponent::FaceConversationPartner()
{
    OstrakGameEntity* self = GetSpeaker();
    if (!FaceEachOther || !self || IsGone(ConversationLeader.Get()) || self->IsDuringMovement())
        return;
    Entity* partner = ConversationLeader.Get();
    if (IsLeader())
        partner = Participants.Size() > 1 ? Participants[1].Character.Get() : nullptr;
    if (!partner)
        return;
    const Vector there = partner->GetGlobalPosition();
    // Only the x positions are compared. The request goes out just while the character faces away,
    // not on each update.
    if (IsFacingAwayFrom(*self, self->GetGlobalPosition().x, there.x))
    {
        OstrakTurnRequest request;
        request.Point = there;
        request.Mode = 0;
        GetMyHost()->SendEvent(OSTRAK_EVENT_TURNTOWARDSPOINT, &request, false);
    }
}

void OstrakSpeechComponent::HushLineSpeakers()
{
    // A line cut short takes its bubbles down: the next line's bubble comes
    // as they fade, never over them.
    if (!CurrentVariant || LineIndex < 0 || LineIndex >= CurrentVariant->Lines.Size())
        return;
    // Role and participants are copied before the events go out, because a handler may end the
    // conversation and clear both sources.
    const NameString role = CurrentVariant->Lines[LineIndex].Role;
    const DynArray<Participant> participants = Participants;
    for (const Participant& speaker : participants)
        if (speaker.Role == role)
            if (OstrakGameEntity* character = AsCharacter(speaker.Character.Get()))
                character->GetHost().SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, false);
}

// Only the leader runs the clock and the lines; the others just keep facing it. False is returned
// when the leader or a participant is gone. An answer timeout or the end of the last line returns
// true.
bool OstrakSpeechComponent::UpdateConversation(float dt)
{
    if (IsLeader() && ConversationState != 0)
    {
        bool ended = IsGone(ConversationLeader.Get());
        for (const Participant& participant : Participants)
            ended = ended || IsGone(participant.Character.Get());
        if (ended)
        {
            FinishConversation();
            return false;
        }
        if (ConversationState == 1)
        {
            // A timeout below one second, such as the default -1, means waiting for the answers
            // without limit.
            if (AnswerTimeout >= 1.0f)
            {
                AnswerWaited += dt;
                if (AnswerWaited >= AnswerTimeout)
                    FinishConversation();
            }
        }
        else
        {
            LineElapsed += dt;
            LineTimeLeft -= dt;
            if (SkipLineRequested())
            {
                LineTimeLeft = 0.0f;
                // Must come before NextDialogueLine, which advances LineIndex: the speakers to
                // silence are found by the role of the current line. The zeroed time makes the
                // test below move on in this same update.
                HushLineSpeakers();
            }
            if (LineTimeLeft <= 0.0f)
                NextDialogueLine();
        }
    }
    // A conversation that ended above has cleared the leader, so no turn is requested for it.
    if (ConversationLeader.Get())
        FaceConversationPartner();
    return true;
}
