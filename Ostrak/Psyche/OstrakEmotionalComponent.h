// OstrakEmotionalComponent: a dweller's psyche. It weighs the diary's entries
// into the dweller's "Depressed" parameter and trauma, derives the "Morale"
// level, remembers which entries it took into account (saved with the
// dweller), picks biography texts of remembered events, steps the dweller's
// history over the war, keeps fading anger points and answers the psyche
// queries of the other components, among them the speech candidates of
// recent events. Game thread only.
//
// Re-entrancy: adding a diary entry from inside the handling makes the diary
// send OSTRAK_EVENT_ONSTORYEVENT to every dweller, this one included, before
// the call returns; so no reference into EventsMemory or the diary is held
// across such a call.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakDiaryEntry;
class OstrakEmotionalEventData;
class OstrakGameEntity;
class OstrakItemEntity;
class OstrakPersonalInfo;
struct OstrakBioLogSettingsEntry;
struct OstrakPsycheValue;
struct OstrakStoryEventSpeechesInfo;

// The depression bound of one "Morale" level.
struct OstrakMoraleConfig
{
    uint32_t MoraleLevel = 0;
    float DepressedValue = 0.0f;  // the highest depression of this level

    RTTI_DECLARE_RECORD(OstrakMoraleConfig)
};

// One diary entry the dweller took into account. Class version 2 (the force
// flags came with it; older records read them as false).
struct OstrakEmotionalMemoryData
{
    SimpleGUID EventGUID;
    float DepressionModifier = 0.0f;
    bool ReadInBioLog = false;  // the biography view's
    int32_t TextID = -1;
    NameString UsedTextID;
    bool ForceInBioLog = false;                        // since version 2
    bool ForceInBioLogChildProtectorRelation = false;  // since version 2

    RTTI_DECLARE_RECORD(OstrakEmotionalMemoryData)
};

class OstrakEmotionalComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakEmotionalComponentConfig)
public:
    // Morale levels 0..4 at depressions 0, 20, 40, 60, 80.
    OstrakEmotionalComponentConfig();
    ~OstrakEmotionalComponentConfig() override = default;

    const char* GetClassName() const override { return "OstrakEmotionalComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    NameString PsycheTag;
    NameString PsycheTagModifier;  // applies while an adult is traumatised
    float TraumaTreshold = 100.0f;
    DynArray<OstrakMoraleConfig> MoraleConfig;
};

class OstrakEmotionalComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakEmotionalComponent)
public:
    explicit OstrakEmotionalComponent(OstrakEmotionalComponentConfig* config = nullptr);
    ~OstrakEmotionalComponent() override = default;

    const char* GetClassName() const override { return "OstrakEmotionalComponent"; }
    uint32_t HasSaveState() const override { return 1; }
    // The configuration's Lua class, when it names one, hears of the adding
    // and the removal; the psyche itself calls no Lua.
    bool HasLuaHooks() const override { return GetConfig() && !GetConfig()->LuaClassName.IsEmpty(); }
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // ---- The operations behind the events (public for the biography view
    // and the tests).
    void InitHistorySchedule();
    void ProcessDiaryEvents(bool scavenge);
    void ProcessEmotionalEvent(OstrakDiaryEntry* entry);
    float GetDepressionModifier(const OstrakDiaryEntry* entry) const;
    void UpdateMorale(bool logRise, float delta);
    void UpdateHistory();
    void AddAngryPoints(uint32_t points);
    void FadeAngryPoints();
    bool IsEventInMemory(const OstrakDiaryEntry* entry) const;
    // Appends the non-empty UsedTextID of every memory record, in order.
    void CollectUsedBioLogTexts(DynArray<NameString>& out) const;
    // The speech candidates of the last 24 game hours, then the trim to ToFetch.
    void CollectStoryEventSpeeches(OstrakStoryEventSpeechesInfo& info);
    static void TrimStoryEventSpeeches(OstrakStoryEventSpeechesInfo& info);
    bool ChooseSpeechText(bool forOthers, const OstrakDiaryEntry* entry, NameString& textOut) const;

    const OstrakEmotionalComponentConfig* GetEmotionalConfig() const;
    // The dweller: the host's entity when it is a game entity (null otherwise).
    OstrakGameEntity* GetDweller() const;
    OstrakItemEntity* GetItemDweller() const;
    // The first settings entry whose DwellerID is the dweller's BioLogID; -1.
    int FindBioLogSettingsIndex() const;

    // ---- Saved properties.
    float TraumaValue = 0.0f;
    bool Traumatised = false;
    DynArray<OstrakEmotionalMemoryData> EventsMemory;
    bool NewInfoInBio = false;
    int32_t RemainingDaysToUpdateHistory = -1;
    int32_t UpdateHistoryDaysInterval = -1;
    int32_t HistoryTier = 0;
    uint32_t AngryPoints = 0;
    int32_t PastMoraleLevel = 0;  // since version 2

    // ---- Not saved.
    struct AngryPointsPair
    {
        int32_t DaysLeft = 0;
        int32_t Points = 0;
    };
    DynArray<AngryPointsPair> AngryPointList;  // oldest first
    bool CheerUp = false;                      // only during one batch

private:
    bool IsKid() const;
    // The psyche modifier that applies now: empty unless a traumatised adult.
    NameString CurrentPsycheModifier() const;
    void GetPersonalInfo(OstrakPersonalInfo& record, bool simple) const;
    SimpleGUID GetDwellerGuid() const;
    // The matching event data's psyche values and default; null without one.
    const DynArray<OstrakPsycheValue>* FindDepressionModifiers(const OstrakDiaryEntry* entry, bool forOthers,
                                                               float& defaultOut) const;
    void ChooseBioLogText(bool isHistory, OstrakDiaryEntry* entry, OstrakEmotionalMemoryData& record);
    bool QualifiesForBioLog(const OstrakDiaryEntry* entry) const;
    int32_t GetMoraleLevel() const;
    // The GUID of the memory record appended last (zero when none).
    SimpleGUID NewestEventGUID;
};

// The multiply-with-carry draw of the shared random state.
uint32_t OstrakPsycheRandom();
