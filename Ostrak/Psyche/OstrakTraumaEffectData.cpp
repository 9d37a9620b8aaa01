/*
 * Describes the trauma effects and their chance tables to the property system, and computes how
 * likely an effect is for a character. The registered arrays supply the curves and morale entries
 * that GetProbability searches, while the scale and exponent come from
 * gOstrakEmotionalInfluenceConfig or from the caller. An exact curve is tried first, then a curve
 * for the psyche type alone, whose value gives way to a matching morale entry. The calculation
 * changes no state and draws no random number; it only returns the chance.
 */
#include "Ostrak/Psyche/OstrakTraumaEffectData.h"

#include <cmath>

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Psyche/OstrakEmotionalEventData.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"

// The position of a name is its effect id: 0 is "None", 3 is "Cry", 12 is "ChildLeft". A new name
// therefore has to stand at the index of its id, before the closing nullptr, which marks the end
// for code that gets only a pointer.
const char* const OstrakTraumaEffectIdNames[] = {
    "None",      "Suicide",     "Affray",          "Cry",        "LeftShelter",     "LeftAndRobbedShelter",
    "Chat",      "Fight",       "Insomnia",        "CigaretteTrauma", "DrunkTrauma", "ChildHelp",
    "ChildLeft", "ProtectorLeft", "Nightmares",    "PanicAttack", "FireStart",      "Anger",
    "AttentionDemand", "WetBed", "Reenactment",    "Catatonia",  "ImaginaryFriend", "Hiding",
    nullptr};

namespace
{
// Converts a name table to the untyped pointer that AddEnumProperty takes. The const is removed
// only for the call; the tables are constant, so nothing may write through the result.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// Appends the characters without a terminating zero, so successive calls build one continuous
// text. A null pointer counts as empty text and adds nothing.
void AppendText(DynArray<char>& out, const char* text)
{
    for (const char* p = text ? text : ""; *p; ++p)
        out.Add(*p);
}

void DescribeEffect(const void* object, DynArray<char>& out)
{
    // The cast is unchecked, so the object has to be an OstrakTraumaEffectData. An id outside the
    // name table adds no text, which keeps the lookup below within bounds.
    const uint32_t id = static_cast<const OstrakTraumaEffectData*>(object)->EffectId;
    if (id < OSTRAK_TRAUMA_COUNT)
        AppendText(out, OstrakTraumaEffectIdNames[id]);
}

void DescribePsycheCurve(const void* object, DynArray<char>& out)
{
    // Builds the type and sub-type separated by a space. The space is added even when the modifier
    // is empty, so a fallback curve's description ends with it.
    const OstrakTraumaEffectPsycheData& curve = *static_cast<const OstrakTraumaEffectPsycheData*>(object);
    AppendText(out, curve.PsycheTag.GetText());
    AppendText(out, " ");
    AppendText(out, curve.PsycheTagModifier.GetText());
}

// LSF * ((100 - D) * min)^PF + (max * (D - m))^PF), in single precision.
float Curve(float linearScaleFactor, float parabolicFactor, float minDepression, float minWeight, float maxWeight,
            float depressed)
{
    // The scale multiplies the sum of both terms. With scale 1, exponent 2, minimum 20, both
    // weights 0.1 and depression 60, each term is (40 * 0.1)^2 = 16 and the result is 32. The
    // first term fades to 0 at depression 100, the second at the minimum. Depression has to lie
    // between the two when the weights are positive, because powf gives NaN for a negative base
    // with a fractional exponent.
    return linearScaleFactor * (powf((100.0f - depressed) * minWeight, parabolicFactor) +
                                powf(maxWeight * (depressed - minDepression), parabolicFactor));
}
}  // namespace

// Registered in this order before main: the effect classes, then the records.
RTTIPropertyManager* OstrakTraumaEffectData::GetPropertyManager() const { return BuildPropertyManager(); }
// The parentheses make the comma-separated assignments a single macro argument. They run in order:
// the factory id is stored first, then the functions that create, destroy and describe an effect.
RTTI_IMPLEMENT_BUILDER(OstrakTraumaEffectData, (void)0, "RTTIPropertiesBase", "A trauma effect and its chances",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakTraumaEffectData>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakTraumaEffectData>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakTraumaEffectData>,
                        manager->DescribeFunction = &DescribeEffect))

void OstrakTraumaEffectData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTraumaEffectData C;
    m->AddEnumProperty("EffectId", &C::EffectId, 0, Names(OstrakTraumaEffectIdNames), "Which effect this is");
    m->AddNameStringProperty("EventGroupId", &C::EventGroupId, 0, nullptr,
                             "Text group of the diary entry the effect writes");
    m->AddEnumProperty("ProcessingPass", &C::ProcessingPass, 0, nullptr,
                       "Pass of the daily check that draws the effect");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTraumaEffectPsycheData>>(
        "EffectPsycheProbabilites", &C::EffectPsycheProbabilites, 0x100000, nullptr, "Chance curves by psyche type");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakMoraleTraumaProbability>>(
        "EffectMoraleProbabilities", &C::EffectMoraleProbabilities, 0x100000, nullptr,
        "Fixed chances by morale level");
}

// The derived effect classes register only the members they add. The shared ones are registered by
// OstrakTraumaEffectData, which the macro names as the parent.
RTTI_IMPLEMENT_CLASS(OstrakTraumaEffectChattingData, OstrakTraumaEffectData, "A chat that may wake a sleeper")

void OstrakTraumaEffectChattingData::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("MaxTiredValue", &OstrakTraumaEffectChattingData::MaxTiredValue, 0, nullptr,
                        "Most \"Tired\" value of a sleeper woken for a chat");
}

RTTI_IMPLEMENT_CLASS(OstrakTraumaEffectChildHelpData, OstrakTraumaEffectData, "Help for a child, with items")

void OstrakTraumaEffectChildHelpData::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTraumaEffectChildHelpDataParamEntry>>(
        "Params", &OstrakTraumaEffectChildHelpData::Params, 0x100000, nullptr, "Parameters and helping items");
}

RTTI_IMPLEMENT_CLASS(OstrakTraumaEffectChildLeftData, OstrakTraumaEffectData, "A child leaving the shelter")

void OstrakTraumaEffectChildLeftData::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTraumaEffectChildLeftDataParamEntry>>(
        "Params", &OstrakTraumaEffectChildLeftData::Params, 0x100000, nullptr, "Parameter ranges");
}

// Sets up creation, destruction and a description, but unlike the effect class it stores no
// ClassFactoryId.
RTTI_IMPLEMENT_BUILDER(OstrakTraumaEffectPsycheData, (void)0, "RTTIPropertiesBase", "A chance curve of a psyche type",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakTraumaEffectPsycheData>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakTraumaEffectPsycheData>,
                        manager->DescribeFunction = &DescribePsycheCurve))

void OstrakTraumaEffectPsycheData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTraumaEffectPsycheData C;
    m->AddNameStringProperty("Psyche tag", &C::PsycheTag, 0, nullptr, "Psyche type");
    m->AddNameStringProperty("Psyche tag modifier", &C::PsycheTagModifier, 0, nullptr,
                             "Psyche sub-type; empty: fallback of the type");
    m->AddEnumProperty("MinDepressionToHappen", &C::MinDepressionToHappen, 0, nullptr,
                       "\"Depressed\" value below which the effect cannot happen");
    m->AddFloatProperty("MinDepressionProbability", &C::MinDepressionProbability, 0, nullptr,
                        "Weight of the falling term");
    m->AddFloatProperty("MaxDepressionProbability", &C::MaxDepressionProbability, 0, nullptr,
                        "Weight of the rising term");
}

RTTI_IMPLEMENT_RECORD(OstrakMoraleTraumaProbability, "A fixed chance at one morale level")

void OstrakMoraleTraumaProbability::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakMoraleTraumaProbability C;
    m->AddEnumProperty("Morale", &C::Morale, 0, Names(OstrakMoraleLevelNames), "Morale level");
    m->AddFloatProperty("Probability", &C::Probability, 0, nullptr, "Chance in percent");
}

RTTI_IMPLEMENT_RECORD(OstrakTraumaEffectChildHelpDataParamEntry, "A child parameter and the items that help")

void OstrakTraumaEffectChildHelpDataParamEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTraumaEffectChildHelpDataParamEntry C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "The child's parameter");
    m->AddIntProperty("MinParameterLevel", &C::MinParameterLevel, 0, nullptr, "Least level that applies");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemsToConsume", &C::ItemsToConsume, 0,
                                                                       nullptr, "Helping items, first held wins");
}

RTTI_IMPLEMENT_RECORD(OstrakTraumaEffectChildLeftDataParamEntry, "A child parameter range")

void OstrakTraumaEffectChildLeftDataParamEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTraumaEffectChildLeftDataParamEntry C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "The child's parameter");
    m->AddIntProperty("FromParameterLevel", &C::FromParameterLevel, 0, nullptr, "Lowest level of the range");
    m->AddIntProperty("ToParameterLevel", &C::ToParameterLevel, 0, nullptr, "Highest level of the range");
}

// ---------------------------------------------------------------------------
// Chance

float OstrakTraumaEffectData::GetProbability(const NameString& psycheTag, const NameString& psycheTagModifier,
                                             int32_t moraleLevel, float depressed) const
{
    // Reads both factors from the global configuration at the time of the call, so changed values
    // apply from the next call on. The other overload does the work and lets a caller supply its
    // own factors.
    return GetProbability(psycheTag, psycheTagModifier, moraleLevel, depressed,
                          gOstrakEmotionalInfluenceConfig.LinearScaleFactor,
                          gOstrakEmotionalInfluenceConfig.ParabolicFactor);
}

float OstrakTraumaEffectData::GetProbability(const NameString& psycheTag, const NameString& psycheTagModifier,
                                             int32_t moraleLevel, float depressed, float linearScaleFactor,
                                             float parabolicFactor) const
{
    // An exact match settles the result, and morale entries are not consulted. A character with an
    // empty modifier matches the type's fallback curve already here, so morale has no say for that
    // character either.
    for (const OstrakTraumaEffectPsycheData& curve : EffectPsycheProbabilites)
        if (curve.PsycheTag == psycheTag && curve.PsycheTagModifier == psycheTagModifier)
        {
            const float minDepression = float(curve.MinDepressionToHappen);
            // The minimum itself is allowed: with a minimum of 30, a depression of 29.9 gives 0,
            // while 30 goes on to the curve. This also keeps the base of the rising term from
            // going negative.
            if (minDepression > depressed)
                return 0.0f;
            return Curve(linearScaleFactor, parabolicFactor, minDepression, curve.MinDepressionProbability,
                         curve.MaxDepressionProbability, depressed);
        }

    // These values remain when the type has no fallback curve. Both weights are 0, so the curve at
    // the end yields 0 for a positive exponent, and only a morale entry can give a chance.
    float minDepression = 100.0f;
    float minWeight = 0.0f;
    float maxWeight = 0.0f;
    for (const OstrakTraumaEffectPsycheData& curve : EffectPsycheProbabilites)
        if (curve.PsycheTag == psycheTag && curve.PsycheTagModifier.IsEmpty())
        {
            minDepression = float(curve.MinDepressionToHappen);
            // Returns before the morale entries are searched, so a depression below the fallback
            // curve's minimum rules the effect out at every morale level.
            if (minDepression > depressed)
                return 0.0f;
            minWeight = curve.MinDepressionProbability;
            maxWeight = curve.MaxDepressionProbability;
            // Stops at the first fallback curve; later duplicates for the same type have no
            // effect.
            break;
        }

    // A matching entry replaces the fallback curve's value rather than adding to it, and the first
    // match wins. Widening both sides to 64 bits compares them by value, so a level of -1 cannot
    // equal an unsigned 4294967295.
    for (const OstrakMoraleTraumaProbability& entry : EffectMoraleProbabilities)
        if (int64_t(entry.Morale) == int64_t(moraleLevel))
            return entry.Probability;

    // Reached when no entry has this morale level. It uses the fallback curve's numbers, or the
    // zero weights set above.
    return Curve(linearScaleFactor, parabolicFactor, minDepression, minWeight, maxWeight, depressed);
}
