// The speech task: the character says one of its texts, drawn at random or in
// sequence, to an addressee taken from its memory or its target. Property
// tables in OstrakBTTaskSpeech.cpp; until their logic lands the tasks keep the
// task layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Makes the entity say a text; always succeeds. Reads the remembered entities
// and the target (for the addressee of the speech).
class BTTaskOstrakEntitySpeak : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySpeak)

public:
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
};
