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
class UITextBox;
class RenderTaskStream;
class OstrakGameEntity;
struct ConversationRequest;
struct AIConversationRequest;
struct OstrakDialogueVariant;

// The dialogue variants a character already used, per dialogue; kept with the
// character's stored state so that conversations vary over the game.
class OstrakLastUsedDialogueEntry : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakLastUsedDialogueEntry)
public:
    OstrakLastUsedDialogueEntry() = default;
    OstrakLastUsedDialogueEntry(const OstrakLastUsedDialogueEntry& other) { *this = other; }
    OstrakLastUsedDialogueEntry& operator=(const OstrakLastUsedDialogueEntry& other)
    {
        Variants = other.Variants;
        Name = other.Name;
        return *this;
    }
    ~OstrakLastUsedDialogueEntry() override = default;

    DynArray<NameString> Variants;
    NameString Name;
};

// The answer of an invited character (OSTRAK_EVENT_RESPONSETOCONVERSATION).
struct ConversationResponse
{
    bool Accepted = false;
    Entity* Responder = nullptr;
};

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

    // Conversations: the leader begins, invitees accept through their
    // behaviour trees, the leader walks through the lines of a variant.
    void BeginConversation(const ConversationRequest& info);
    void OnRequestConversation(Entity* leader);
    void AcceptConversation(const AIConversationRequest& request);
    void OnResponseToConversation(const ConversationResponse& response);
    void OnFinishConversation(Entity* sender);
    void ForceFinishConversation();
    void FinishConversation();
    int32_t GetConversationState() const { return ConversationState; }
    int32_t GetLineIndex() const { return LineIndex; }
    const OstrakDialogueVariant* GetCurrentVariant() const { return CurrentVariant; }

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
    // The vertical scale factor of a bubble's frame for a text of that many
    // laid-out lines.
    static float FrameHeightFactor(int lineCount);
    // Render thread: fits the frame to the text once the text is laid out.
    static void ExecuteFrameFitting(UIElement* bubble, uint32_t command, RenderTaskStream& stream);

    NameString CurrentSpeechVariant;
    DynArray<NameString> DialogueTags;
    DynArray<OstrakLastUsedDialogueEntry> LastUsedDialogues;

private:
    struct SpeechClassUse
    {
        NameString Name;
        Time LastUse;
    };

    struct Participant
    {
        SafePointer<Entity> Character;
        bool Accepted = false;
        NameString Role;
    };

    OstrakGameEntity* GetSpeaker() const;
    bool IsLeader() const;
    void StartDialogue();
    void NextDialogueLine();
    void StopConversationAnimation();
    void PlayConversationAnimation(const NameString& name, bool loop);
    void DropConversation();
    void ClearOwnRequest(Entity* onlyFrom);
    // False when the conversation ended (the step's other timers wait).
    bool UpdateConversation(float dt);
    // A click, tap or confirm press that moves the conversation on.
    bool SkipLineRequested() const;
    // Takes down the bubbles of the current line's speakers.
    void HushLineSpeakers();
    void FaceConversationPartner();
    void ApplyRepetitionFilter(DynArray<NameString>& candidates) const;
    // Queues the fitting behind the text's own commands, so that it sees the
    // text laid out.
    static void PostFrameFitting(UIElement* bubble, UITextBox* text, UIElement* frame);
    float ShowBubble(const SpeechRequest& request, const NameString& chosen, bool speakerIsMale,
                     bool receiverIsMale, const DynArray<char16_t>& characterName);

    OstrakSpeechComponentConfig* SpeechConfig = nullptr;
    NameString RecentTexts[RECENT_TEXTS];
    int RecentIndex = 0;
    SafePointer<UIElement> Bubble;
    // The last bubble taken down, while it fades out (null once deleted).
    SafePointer<UIElement> FadingBubble;
    int32_t BubblePriority = 0;
    DynArray<NameString> SpeechTags;
    DynArray<SpeechClassUse> SpeechClassUses;
    DynArray<SpeechRequest> DelayedSpeeches;
    float BlockingTimeLeft = 0.0f;
    float TimeSinceLastSpeech = 0.0f;
    float DuringSpeechTimeLeft = 0.0f;

    int32_t ConversationState = 0;
    SafePointer<Entity> ConversationLeader;
    DynArray<Participant> Participants;
    const OstrakDialogueVariant* CurrentVariant = nullptr;
    NameString DialogueName;
    DynArray<NameString> ConversationTags;
    NameString ConversationAnimation;
    bool ConversationAnimationLoop = false;
    bool ConversationAnimationPlaying = false;
    bool FaceEachOther = false;
    int32_t LineIndex = 0;
    float LineTimeLeft = 0.0f;
    float LineElapsed = 0.0f;
    float AnswerTimeout = -1.0f;
    float AnswerWaited = 0.0f;
};
