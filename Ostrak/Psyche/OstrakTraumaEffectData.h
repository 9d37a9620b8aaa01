// Trauma effect records: one per effect in the "Trauma Effects" list of the
// emotion influence configuration, with the pass of the daily trauma check
// that draws it and the tables its chance is computed from (curves by psyche
// type, fixed chances by morale level). Three effects carry extra data in
// subclasses.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

// The trauma effects, in the order of their names in data and in the diary.
enum OstrakTraumaEffectId : uint32_t
{
    OSTRAK_TRAUMA_NONE = 0,
    OSTRAK_TRAUMA_SUICIDE,
    OSTRAK_TRAUMA_AFFRAY,
    OSTRAK_TRAUMA_CRY,
    OSTRAK_TRAUMA_LEFTSHELTER,
    OSTRAK_TRAUMA_LEFTANDROBBEDSHELTER,
    OSTRAK_TRAUMA_CHAT,
    OSTRAK_TRAUMA_FIGHT,
    OSTRAK_TRAUMA_INSOMNIA,
    OSTRAK_TRAUMA_CIGARETTETRAUMA,
    OSTRAK_TRAUMA_DRUNKTRAUMA,
    OSTRAK_TRAUMA_CHILDHELP,
    OSTRAK_TRAUMA_CHILDLEFT,
    OSTRAK_TRAUMA_PROTECTORLEFT,
    OSTRAK_TRAUMA_NIGHTMARES,
    OSTRAK_TRAUMA_PANICATTACK,
    OSTRAK_TRAUMA_FIRESTART,
    OSTRAK_TRAUMA_ANGER,
    OSTRAK_TRAUMA_ATTENTIONDEMAND,
    OSTRAK_TRAUMA_WETBED,
    OSTRAK_TRAUMA_REENACTMENT,
    OSTRAK_TRAUMA_CATATONIA,
    OSTRAK_TRAUMA_IMAGINARYFRIEND,
    OSTRAK_TRAUMA_HIDING,
    OSTRAK_TRAUMA_COUNT,  // past the last name: the default of a new record
};

// "None" ... "Hiding", null-terminated.
extern const char* const OstrakTraumaEffectIdNames[];

// One probability curve of an effect for a psyche type; an empty modifier
// makes it the fallback for every sub-type of the type.
struct OstrakTraumaEffectPsycheData
{
    NameString PsycheTag;
    NameString PsycheTagModifier;
    uint32_t MinDepressionToHappen = 50;
    float MinDepressionProbability = 0.0f;
    float MaxDepressionProbability = 0.0f;

    RTTI_DECLARE_RECORD(OstrakTraumaEffectPsycheData)
};

// A fixed chance (percent) of an effect at one morale level.
struct OstrakMoraleTraumaProbability
{
    uint32_t Morale = 0;
    float Probability = 0.0f;

    RTTI_DECLARE_RECORD(OstrakMoraleTraumaProbability)
};

struct OstrakTraumaEffectChildHelpDataParamEntry
{
    NameString ParameterName;
    int32_t MinParameterLevel = 3;
    DynArray<NameString> ItemsToConsume;

    RTTI_DECLARE_RECORD(OstrakTraumaEffectChildHelpDataParamEntry)
};

struct OstrakTraumaEffectChildLeftDataParamEntry
{
    NameString ParameterName;
    int32_t FromParameterLevel = 3;
    int32_t ToParameterLevel = 6;

    RTTI_DECLARE_RECORD(OstrakTraumaEffectChildLeftDataParamEntry)
};

class OstrakTraumaEffectData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakTraumaEffectData)
public:
    OstrakTraumaEffectData() = default;
    ~OstrakTraumaEffectData() override = default;

    // The chance (percent) of the effect for a dweller of psyche type T and
    // sub-type M at morale level L and depression D, with the curve factors
    // of the emotion influence configuration. No side effects.
    float GetProbability(const NameString& psycheTag, const NameString& psycheTagModifier, int32_t moraleLevel,
                         float depressed) const;
    // The same with given factors (LinearScaleFactor, ParabolicFactor).
    float GetProbability(const NameString& psycheTag, const NameString& psycheTagModifier, int32_t moraleLevel,
                         float depressed, float linearScaleFactor, float parabolicFactor) const;

    uint32_t EffectId = OSTRAK_TRAUMA_COUNT;
    NameString EventGroupId = NameString("Trauma");
    uint32_t ProcessingPass = 0;
    DynArray<OstrakTraumaEffectPsycheData> EffectPsycheProbabilites;
    DynArray<OstrakMoraleTraumaProbability> EffectMoraleProbabilities;
};

class OstrakTraumaEffectChattingData : public OstrakTraumaEffectData
{
    RTTI_DECLARE_CLASS(OstrakTraumaEffectChattingData)
public:
    OstrakTraumaEffectChattingData() { EffectId = OSTRAK_TRAUMA_CHAT; }

    // A sleeping dweller at most this tired may be woken for a chat.
    float MaxTiredValue = 80.0f;
};

class OstrakTraumaEffectChildHelpData : public OstrakTraumaEffectData
{
    RTTI_DECLARE_CLASS(OstrakTraumaEffectChildHelpData)
public:
    OstrakTraumaEffectChildHelpData() { EffectId = OSTRAK_TRAUMA_CHILDHELP; }

    DynArray<OstrakTraumaEffectChildHelpDataParamEntry> Params;
};

class OstrakTraumaEffectChildLeftData : public OstrakTraumaEffectData
{
    RTTI_DECLARE_CLASS(OstrakTraumaEffectChildLeftData)
public:
    OstrakTraumaEffectChildLeftData() { EffectId = OSTRAK_TRAUMA_CHILDLEFT; }

    DynArray<OstrakTraumaEffectChildLeftDataParamEntry> Params;
};
