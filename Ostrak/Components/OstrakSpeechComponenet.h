// OstrakSpeechComponent: turns OSTRAK_EVENT_SPEAK requests into one line of
// text in a speech bubble that follows the character. It expands the text ids
// into localised string ids, filters them by the character's speech tags and
// variant, avoids what was said lately (by the character and by anyone),
// honours priorities, delays and the per-class minimal intervals, and times
// the bubble by the length of its text. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"

class UIElement;
class OstrakGameEntity;

class OstrakSpeechComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakSpeechComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakSpeechComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    DynArray<NameString> SpeechTags;
    DynArray<NameString> DialogueTags;
    NameString SpeechVariant;
};

class OstrakSpeechComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakSpeechComponent)
public:
    static constexpr int RECENT_TEXTS = 4;
    // Fade in and out of a bubble, seconds.
    static constexpr float BUBBLE_FADE_SECONDS = 0.5f;

    explicit OstrakSpeechComponent(OstrakSpeechComponentConfig* config = nullptr);
    // A shown bubble goes at once, without fading.
    ~OstrakSpeechComponent() override;

    uint32_t HasSaveState() const override { return 1; }
    void OnAddToHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // Chooses and shows one line; result (may be null) gets the seconds the
    // sender should wait: the bubble's time, 1 when refused or when there is
    // no place for a bubble, 0 when queued or when nothing was said.
    void OnSpeak(const SpeechRequest& request, float* result);
    void ShutUp();
    void Update(float dt);

    // The candidates a request expands to, before the repetition filter.
    void CollectCandidates(const SpeechRequest& request, DynArray<NameString>& out) const;

    UIElement* GetBubble() const { return Bubble.Get(); }
    int32_t GetBubblePriority() const { return BubblePriority; }
    const NameString& GetLastSpoken() const;
    const DynArray<NameString>& GetSpeechTags() const { return SpeechTags; }
    int GetDelayedSpeechCount() const { return DelayedSpeeches.Size(); }
    float GetBlockingTimeLeft() const { return BlockingTimeLeft; }
    float GetTimeSinceLastSpeech() const { return TimeSinceLastSpeech; }

    // Where bubbles go: the HUD's "ContentContainer" while it is shown, else
    // null (no place for a bubble). Tests replace it.
    static UIElement* (*FindBubbleParent)();
    static UIElement* DefaultBubbleParent();

    // The last four ids anyone spoke; cleared with the scene's texts.
    static void ClearSceneRecentTexts();
    // Seconds a bubble stays: `Time per character` times the text's length,
    // or the minimal visible time when that is longer.
    static float BubbleDuration(int length, float minVisibleTime);

    NameString CurrentSpeechVariant;
    DynArray<NameString> DialogueTags;

private:
    struct SpeechClassUse
    {
        NameString Name;
        Time LastUse;
    };

    OstrakGameEntity* GetSpeaker() const;
    void ApplyRepetitionFilter(DynArray<NameString>& candidates) const;
    float ShowBubble(const SpeechRequest& request, const NameString& chosen, bool speakerIsMale,
                     bool receiverIsMale, const DynArray<char16_t>& characterName);

    OstrakSpeechComponentConfig* SpeechConfig = nullptr;
    NameString RecentTexts[RECENT_TEXTS];
    int RecentIndex = 0;
    SafePointer<UIElement> Bubble;
    int32_t BubblePriority = 0;
    DynArray<NameString> SpeechTags;
    DynArray<SpeechClassUse> SpeechClassUses;
    DynArray<SpeechRequest> DelayedSpeeches;
    float BlockingTimeLeft = 0.0f;
    float TimeSinceLastSpeech = 0.0f;
    float DuringSpeechTimeLeft = 0.0f;
};
