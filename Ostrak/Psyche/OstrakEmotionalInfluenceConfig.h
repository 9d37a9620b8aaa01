// OstrakEmotionalInfluenceConfig: the tuning of the dwellers' psyche, loaded
// from "common/OstrakEmotionalInfluenceConfig.bin". It holds the trauma curve
// factors and effects, the emotional weight of every kind of event, the
// biography settings, anger and leaving, the help and cheer-up interactions
// with their animations, guitar tracks, parameter change schemes, robbery
// limits and child interactions, and answers lookups over them. Lookups that
// find nothing answer none, the empty name, 0 or -1. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Psyche/OstrakBioLogSettingsEntry.h"
#include "Ostrak/Psyche/OstrakEmotionalEventData.h"
#include "Ostrak/Psyche/OstrakTraumaEffectData.h"

class OstrakGameEntity;

// The speech and animations of helping another dweller with one item.
struct OstrakHelpDwellerConfig
{
    NameString ItemName;
    NameString SpeakPath;
    NameString ActionAnimationName;
    NameString VictimAnimationName;

    RTTI_DECLARE_RECORD(OstrakHelpDwellerConfig)
};

// A track a guitar player may play when its tags meet the player's.
struct OstrakGuitarTrackConfig
{
    NameString SoundTableEntryName;
    DynArray<NameString> GuitarTags;

    RTTI_DECLARE_RECORD(OstrakGuitarTrackConfig)
};

struct OstrakPsycheLeaveProbability
{
    uint32_t AngryPoints = 0;
    float Probability = 0.0f;

    RTTI_DECLARE_RECORD(OstrakPsycheLeaveProbability)
};

// Per psyche type, the chance that an angry dweller leaves, by thresholds of
// angry points in rising order.
struct OstrakShelterLeaveProbability
{
    NameString Psyche;
    DynArray<OstrakPsycheLeaveProbability> Probabilities;

    RTTI_DECLARE_RECORD(OstrakShelterLeaveProbability)
};

// The animations of one way of cheering somebody up. Registered in the order
// action, victim, action phase two, victim phase two.
struct OstrakCheerAnimationSet
{
    NameString CheerDwellerActionAnimationName;
    NameString CheerDwellerActionAnimationNamePhaseTwo;
    NameString CheerDwellerVictimAnimationName;
    NameString CheerDwellerVictimAnimationNamePhaseTwo;
    bool KidRelation = false;        // since class version 2
    float AnimationDistance = 1.0f;  // since class version 2

    RTTI_DECLARE_RECORD(OstrakCheerAnimationSet)
};

struct OstrakCheerDepressionChange
{
    NameString PsycheTag;
    float DepressionChangeOnCheer = 0.0f;

    RTTI_DECLARE_RECORD(OstrakCheerDepressionChange)
};

// What a dweller who leaves and robs the shelter may take. Embedded by value.
class OstrakRobberyData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakRobberyData)
public:
    OstrakRobberyData() = default;
    ~OstrakRobberyData() override = default;

    // Back to {-1, -1.0, no excluded items}.
    void Reset();

    int32_t MaxLoad = -1;
    float MaxValue = -1.0f;
    DynArray<NameString> ExcludedItems;
};

struct OstrakChildInteractionData
{
    NameString InteractionName;
    float InteractionPoints = 0.0f;

    RTTI_DECLARE_RECORD(OstrakChildInteractionData)
};

struct OstrakParameterChangeData
{
    NameString ParameterName;
    float ChangeValue = 0.0f;

    RTTI_DECLARE_RECORD(OstrakParameterChangeData)
};

// A named set of parameter changes.
struct OstrakParametersChangeSchemeData
{
    NameString SchemeName;
    DynArray<OstrakParameterChangeData> Parameters;

    RTTI_DECLARE_RECORD(OstrakParametersChangeSchemeData)
};

class OstrakEmotionalInfluenceConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakEmotionalInfluenceConfig)
public:
    OstrakEmotionalInfluenceConfig() = default;
    // Deletes the owned event data and trauma effects.
    ~OstrakEmotionalInfluenceConfig() override;
    OstrakEmotionalInfluenceConfig(const OstrakEmotionalInfluenceConfig&) = delete;
    OstrakEmotionalInfluenceConfig& operator=(const OstrakEmotionalInfluenceConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakEmotionalInfluenceConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Emotion Config"; }
    // Deletes the event data and trauma effects, empties the record lists,
    // the texts and roles and the robbery limits, and resets the protector
    // multipliers and the days to a new protector. Keeps the impact levels,
    // the leave probabilities, the kid conversation and the other numbers.
    void Clear() override;
    // The class name, for the script binding.
    virtual const char* GetClassName() const { return "OstrakEmotionalInfluenceConfig"; }

    // ---- Lookups (names compared by identity unless stated).
    // The Probability of the highest threshold the angry points reached in
    // the record whose Psyche equals the tag ignoring case; 0 without one.
    float GetLeaveProbability(const NameString& psycheTag, uint32_t angryPoints) const;
    // The first event data of that group and event id; null when none (null
    // elements are skipped).
    OstrakEmotionalEventData* FindEventData(const NameString& groupId, const NameString& eventId) const;
    // Appends every event data of the group, in list order.
    void CollectEventDataOfGroup(const NameString& groupId, DynArray<OstrakEmotionalEventData*>& out) const;
    // The first trauma effect with that id; null when none.
    OstrakTraumaEffectData* FindTraumaEffect(int32_t effectId) const;
    // 1 + the largest processing pass of the trauma effects; 1 without any.
    int32_t GetTraumaPassCount() const;
    // Index of the first impact bound greater than the change; the number of
    // bounds when none is.
    int32_t GetImpactLevel(float depressionChange) const;
    // The cheerer's psyche type's cheer change, multiplied when the cheered
    // character is a kid whose protector is the cheerer. Asks the cheerer
    // OSTRAK_EVENT_GETPSYCHEINFO and the kid OSTRAK_EVENT_GETCHILDPROTECTOR.
    float GetDepressionChangeOnCheer(OstrakGameEntity* cheerer, OstrakGameEntity* cheered) const;
    // A set whose KidRelation tells whether a kid takes part, drawn with the
    // shared multiply-with-carry generator (any set when none fits); -1 and
    // no draw without sets.
    int32_t GetRandomCheerAnimationSetIndex(OstrakGameEntity* first, OstrakGameEntity* second) const;
    // SpeakPath / ActionAnimationName / VictimAnimationName of the first help
    // record of the item; the empty name when none.
    const NameString& GetHelpDwellerSpeak(const NameString& itemName) const;
    const NameString& GetHelpDwellerAnimationName(const NameString& itemName) const;
    const NameString& GetHelpDwellerVictimAnimationName(const NameString& itemName) const;

    // ---- Script operations: what the Lua functions of the same names
    // without "Script" return. Names come back as texts, "" when empty; a
    // set index outside the sets gives "" or 0 without touching the list.
    const char* GetHelpDwellerSpeakScript(const char* itemName) const;
    const char* GetHelpDwellerAnimationNameScript(const char* itemName) const;
    const char* GetHelpDwellerVictimAnimationNameScript(const char* itemName) const;
    const char* GetCheerDwellerAnimationNameScript(int32_t setIndex) const;
    const char* GetCheerDwellerVictimAnimationNameScript(int32_t setIndex) const;
    const char* GetCheerDwellerAnimationNamePhaseTwoScript(int32_t setIndex) const;
    const char* GetCheerDwellerVictimAnimationNamePhaseTwoScript(int32_t setIndex) const;
    float GetCheerDwellerAnimationDistanceScript(int32_t setIndex) const;
    int32_t GetCheerDwellerAnimationSetCountScript() const { return CheerDwellerAnimationSets.Size(); }
    // Truncated toward zero.
    float GetDepressionChangeOnCheerScript(OstrakGameEntity* cheerer, OstrakGameEntity* cheered) const;
    int32_t GetRandomCheerAnimationSetIndexScript(OstrakGameEntity* first, OstrakGameEntity* second) const
    {
        return GetRandomCheerAnimationSetIndex(first, second);
    }

    // ---- Trauma
    float LinearScaleFactor = 0.1f;
    float ParabolicFactor = 1.2f;
    DynArray<OstrakTraumaEffectData*> TraumaEffects;  // owned; null elements allowed
    // ---- Events emotional influence
    float ChildSpectatorProtectorHeroEmoInfluenceMultiplier = 1.2f;  // since 2
    DynArray<float> ImpactLevelMaxDepressionValues;
    DynArray<OstrakEmotionalEventData*> EventsData;  // owned; null elements allowed
    // ---- Bio log
    DynArray<OstrakBioLogSettingsEntry> BioLogSettings;
    float BioLogAbsDepressionValue = 0.0f;
    NameString BioLogAbstinentText;
    NameString BioLogSmokerText;
    NameString BioLogCoffeeDrinkerText;
    // ---- Anger
    uint32_t FadeAngryPointAfter = 0;
    uint32_t AngryPointLimit = 0;
    NameString FoodTag;
    NameString MedicineTag;
    NameString BandagesTag;
    DynArray<OstrakShelterLeaveProbability> ShelterLeaveProbabilities;
    // ---- Other
    DynArray<OstrakHelpDwellerConfig> HelpDwellerSettings;
    NameString CheerDwellerConversationID;
    NameString CheerKidConversationID;  // since 2
    NameString CheerDwellerGiverRole;
    NameString CheerDwellerTakerRole;
    DynArray<OstrakCheerAnimationSet> CheerDwellerAnimationSets;
    DynArray<OstrakCheerDepressionChange> DepressionChangeOnCheer;
    DynArray<OstrakGuitarTrackConfig> GuitarTracks;
    float AvgDepressionChangeForCheerfulMusic = -20.0f;
    float FadeOutAmbient = 0.35f;
    NameString CheerDwellerCardText;
    float CheerKidByProtectorMultiplier = 2.0f;  // since 2
    // ---- Parameter change schemes
    DynArray<OstrakParametersChangeSchemeData> Schemes;  // since 2
    // ---- Robbery settings
    OstrakRobberyData LeftAndRobbedTraumaData;
    OstrakRobberyData AngryRobberyData;
    // ---- Children
    DynArray<OstrakChildInteractionData> Interactions;  // since 2
    int32_t DaysToNewProtector = 0;                      // since 2

private:
    const OstrakHelpDwellerConfig* FindHelpDwellerConfig(const NameString& itemName) const;
    const OstrakCheerAnimationSet* GetCheerAnimationSet(int32_t setIndex) const;
};

extern OstrakEmotionalInfluenceConfig gOstrakEmotionalInfluenceConfig;
