// ConversationRequest: the data of OSTRAK_EVENT_BEGINCONVERSATION, a
// conversation a character leads: its own role, the other participants with
// their roles, the dialogue, how long the invitations wait, whether the
// participants turn to the speaker, and the animations played meanwhile.
// Copies are deep. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"

class Entity;

struct ConversationParticipant
{
    NameString Role;
    SafePointer<Entity> Participant;
};

struct ConversationRequest
{
    NameString MyRole;
    DynArray<ConversationParticipant> Participants;
    NameString ConversationId;
    float Timeout = -1.0f;  // seconds the invitations wait; below 0: no limit
    uint8_t RotateToSpeaker = 0;
    NameString Animation;
    uint8_t Looped = 1;
    DynArray<NameString> Animations;
    DynArray<NameString> ConversationTags;  // choose the dialogue's variants

    void AddParticipant(const NameString& role, Entity* participant)
    {
        ConversationParticipant entry;
        entry.Role = role;
        entry.Participant = participant;
        Participants.Add(entry);
    }
};
