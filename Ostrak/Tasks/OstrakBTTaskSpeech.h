// The speech task: the character says one of its texts, drawn at random or in
// sequence, to an addressee taken from its memory or its target; the speech
// component shows it and answers how long. Logic and property tables in
// OstrakBTTaskSpeech.cpp. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Timer.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Makes the entity say a text and (optionally) waits while it is shown.
// Reads the remembered entities and the target (for the addressee).
class BTTaskOstrakEntitySpeak : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySpeak)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    // A press within this time of the start does not cut the speech short.
    static constexpr float SKIP_GUARD_SECONDS = 0.75f;

    DynArray<NameString> Texts;
    DynArray<NameString> Animations;
    bool WaitForCompletion = true;
    bool CanSkip = false;
    int32_t Priority = 0;
    bool Localized = true;
    NameString SpeechClass;
    bool EventText = false;
    uint32_t EventTextsToFetch = 1u;
    NameString RememberedTargetName;
    bool TakeTargetAsSpeechTarget = false;
    bool EnableSequencedSpeak = false;
    bool SequencedSpeakWithLoop = false;
    float Delay = 0.0f;
    bool ProtectorRelated = false;
    bool TargetBlockingSpeak = false;
    float MinVisibleTime = 0.0f;

private:
    struct OwnData
    {
        Time EndTime;
        // Starts since the last reset: the request's sequence index.
        int32_t SequenceCounter;
        // Kept per character, so that one character's start does not
        // postpone another's skip on the same node.
        Time EarliestSkipTime;
    };
    // The player asked to cut the speech short (a click, a new touch, or the
    // gamepad's accept button, which is then taken for this frame).
    static bool SkipPressed();
};
