// OstrakNPCSpeechComponent: a short timed conversation between a character
// at the shelter (the owner) and the dweller who talks to it (the user),
// driven as an item action ("NPCSpeechAction") through the item-action
// events. While it runs the game is in cutscene mode; a tap skips to the
// next line. The same class plays, unattached, the conversations of the NPC
// speech quest (OstrakNPCSpeechQuest), the visitor's request with its window.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"

class Entity;
class OstrakGameEntity;
class OstrakInventoryContainer;
struct OstrakSimpleItemListEntry;

// One line: who speaks it, its text path, how long it shows and the gestures.
class OstrakSpeechDataEntry : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakSpeechDataEntry)
public:
    enum : uint32_t
    {
        PIVOT_DISABLED = 0,
        PIVOT_SIGHTDIR = 1,
        PIVOT_REVERSESIGHTDIR = 2,
    };

    OstrakSpeechDataEntry() = default;
    OstrakSpeechDataEntry(const OstrakSpeechDataEntry& other) { *this = other; }
    OstrakSpeechDataEntry& operator=(const OstrakSpeechDataEntry& other);
    ~OstrakSpeechDataEntry() override = default;

    bool IsOwner = true;
    bool IsUsed = false;
    bool OwnerGesturePlayed = false;
    bool UserGesturePlayed = false;
    // Negative: computed from the text's length on the first duration request.
    float DuractionSeconds = -1.0f;
    float TimeToExecute = 0.0f;
    NameString SpeechText;  // empty: a silent pause
    NameString SpeakerAnimName;
    NameString ListenerAnimName;
    uint32_t ListenerPivotDriveDir = PIVOT_DISABLED;
    uint32_t SpeakerPivotDriveDir = PIVOT_DISABLED;
};

class OstrakNPCSpeechComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakNPCSpeechComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakNPCSpeechComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // Shared by every component of this config: the computed durations,
    // start times and used flags are written here.
    DynArray<OstrakSpeechDataEntry> Dialogue;
    NameString EventGroupAfterDialogue;
    NameString EventAfterDialogue = NameString("default");
    NameString IconTextureName;
    int32_t IconIndex = -1;
    DynArray<NameString> StoryTreasureEntities;
    NameString ReqTagOwner;
    NameString ReqTagUser;
    DynArray<NameString> OwnerAddTagAfterDialogue;
    DynArray<NameString> UserAddTagAfterDialogue;
    DynArray<NameString> NPCToDissable;
    bool OwnerDoNotOverrideAnims = false;
    // Set when a component is added to a host: some line gestures for them.
    bool UserHasGestures = false;
    bool OwnerHasGestures = false;
};

class OstrakNPCSpeechComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakNPCSpeechComponent)
public:
    // A tap (or the confirming gamepad button) this close to a line's start
    // does not skip it.
    static constexpr float SKIP_GUARD_SECONDS = 0.75f;

    explicit OstrakNPCSpeechComponent(OstrakNPCSpeechComponentConfig* config = nullptr);
    ~OstrakNPCSpeechComponent() override;

    const char* GetClassName() const override { return "OstrakNPCSpeechComponent"; }
    // Adds "NPCSpeechAction" ("VisitActionBriselDrugs" on a "KV1_Trader") to
    // the owner and finds which party has gestures.
    void OnAddToHost(OstrakComponentHost* host) override;
    // A conversation still running ends (cutscene off, tags back).
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    int32_t GetComponentId() const { return ComponentId; }
    bool IsFinished() const { return Finished; }
    bool IsRunning() const { return Running; }
    float GetTotalDuration() const { return TotalDuration; }
    float GetClockOffset() const { return ClockOffset; }
    OstrakGameEntity* GetUser() const { return User.Get(); }

private:
    float ComputeTimings();
    void Begin(OstrakGameEntity* user);
    void Update(float runningTime);
    void Complete();
    void End();
    bool SkipRequested(float clock) const;
    void SendGestures(int index);

    OstrakNPCSpeechComponentConfig* SpeechConfig = nullptr;
    float TotalDuration = 0.0f;
    float ClockOffset = 0.0f;
    float LineStart = 0.0f;
    bool Finished = false;
    bool Running = false;
    bool HadUser = false;
    SafePointer<OstrakGameEntity> User;
    SafePointer<OstrakGameEntity> Owner;
    int32_t ComponentId = -1;
    bool HasId = false;
    DynArray<NameString> RemovedAnimationTags;
};

class OstrakNPCSpeechWindowData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakNPCSpeechWindowData)
public:
    enum : int32_t
    {
        ANSWER_PAID = 0,
        ANSWER_POSTPONED = 1,
        ANSWER_NONE = 2,
    };

    // The first demand set the paying inventory holds in unequipped units;
    // -1 when none (also without sets).
    int FindPayableDemandSet() const;
    bool CanPayDemand() const { return FindPayableDemandSet() >= 0; }
    // The payable set's items, or the first set's when none is payable.
    void GetDemandItems(DynArray<OstrakSimpleItemListEntry>& out) const;
    // Takes the payable set's items (unequipped units) and marks the demand
    // paid; without a payable set nothing changes and the answer is false.
    bool PayDemand();
    void SetAnswerPostponed() { AnswerState = ANSWER_POSTPONED; }

    // The requester's own items during a scavenge, else the shelter's.
    OstrakInventoryContainer* GetPayingInventory() const;

    SafePointer<Entity> Requester;
    NameString Title;
    NameString Description;
    NameString PortraitTextureName;
    Vector PortraitTextureTileData = Vector(0.0f, 0.0f, 1.0f, 1.0f);
    DynArray<OstrakVisitItemSetEntry> Demands;
    int32_t AnswerState = ANSWER_NONE;
};

class OstrakNPCSpeechQuestConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakNPCSpeechQuestConfig)
public:
    OstrakNPCSpeechQuestConfig() = default;
    // Deletes the four inner conversations and their configs.
    ~OstrakNPCSpeechQuestConfig() override;
    OstrakNPCSpeechQuestConfig(const OstrakNPCSpeechQuestConfig&) = delete;
    OstrakNPCSpeechQuestConfig& operator=(const OstrakNPCSpeechQuestConfig&) = delete;

    const char* GetClassName() const override { return "OstrakNPCSpeechQuestConfig"; }
    // Makes the inner conversations (the next-visit one only with lines),
    // then the quest; a config serves one quest.
    OstrakComponent* CreateComponent() override;
    static void CopyDialogueEntries(DynArray<OstrakSpeechDataEntry>& to, const DynArray<OstrakSpeechDataEntry>& from);

    OstrakNPCSpeechWindowData Data;
    DynArray<OstrakSpeechDataEntry> OnIntroDialogue;
    DynArray<OstrakSpeechDataEntry> OnNextVisiIntroDialogue;
    DynArray<OstrakSpeechDataEntry> OnYesDialogue;
    DynArray<OstrakSpeechDataEntry> OnPostponeDialogue;
    NameString IntroEventGroup;
    NameString IntroEvent = NameString("default");
    NameString YesEventGroup;
    NameString YesEvent = NameString("default");
    NameString ReqTagOwner;
    NameString ReqTagUser;
    DynArray<NameString> OwnerAddTagAfterDialogue;
    DynArray<NameString> UserAddTagAfterDialogue;
    bool OwnerDoNotOverrideAnims = false;

    OstrakNPCSpeechComponent* OnYesDialogueComponent = nullptr;
    OstrakNPCSpeechComponent* OnPostponeDialogueComponent = nullptr;
    OstrakNPCSpeechComponent* OnIntroDialogueComponent = nullptr;
    OstrakNPCSpeechComponent* OnNextVisitIntroDialogueComponent = nullptr;
    OstrakNPCSpeechComponentConfig* OnYesDialogueConfig = nullptr;
    OstrakNPCSpeechComponentConfig* OnPostponeDialogueConfig = nullptr;
    OstrakNPCSpeechComponentConfig* OnIntroDialogueConfig = nullptr;
    OstrakNPCSpeechComponentConfig* OnNextVisitIntroDialogueConfig = nullptr;

private:
    void DeleteInner();
};

// The visitor's request: routes the "NPCSpeechWindowAction" requests to the
// conversation that fits the last answer, and answers the window's request
// for its data.
class OstrakNPCSpeechQuest : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakNPCSpeechQuest)
public:
    explicit OstrakNPCSpeechQuest(OstrakNPCSpeechQuestConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakNPCSpeechQuest"; }
    void OnAddToHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    // The conversation the owner plays now; null for an unknown answer state.
    OstrakNPCSpeechComponent* GetCurrentConversation(const OstrakGameEntity* owner) const;

private:
    OstrakNPCSpeechQuestConfig* QuestConfig = nullptr;
};
