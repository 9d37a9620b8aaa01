/*
 * Ties the speech classes and animation presets to the property system and answers two lookups
 * over the loaded tables. The RegisterProperties functions bind property names to members, so a
 * load can fill Classes and AnimationPresets, which the lookups then read without changing them.
 * Both lookups scan from the front and stop at the first matching name. GetRandomAnimation also
 * advances the shared gRandomSeed, so a call affects later draws from it.
 */
#include "Ostrak/Psyche/OstrakSpeechesConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

RTTI_IMPLEMENT_RECORD(OstrakSpeechClassConfig, "A class of speech and its repeat interval")

void OstrakSpeechClassConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpeechClassConfig C;
    m->AddNameStringProperty("ClassName", &C::ClassName, 0, nullptr, "Class named by speech requests");
    m->AddFloatProperty("MinimalTimeInterval", &C::MinimalTimeInterval, 0, nullptr,
                        "Shortest time between two speeches of the class by one character (s)");
}

RTTI_IMPLEMENT_RECORD(OstrakSpeechAnimationPresetConfig, "A named list of speech animations")

void OstrakSpeechAnimationPresetConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpeechAnimationPresetConfig C;
    m->AddNameStringProperty("Name", &C::Name, 16, nullptr, "Preset name");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Animations", &C::Animations, 0, nullptr,
                                                                       "Animations to draw from");
}

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakSpeechAnimationsPresetsConfig, 0, "The speech animation presets")

void OstrakSpeechAnimationsPresetsConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpeechAnimationsPresetsConfig C;
    m->AddNameStringProperty("DefaultListenerPreset", &C::DefaultListenerPreset, 0, nullptr,
                             "Preset of a listener whose line names no animation");
    m->AddNameStringProperty("DefaultSpeakerPreset", &C::DefaultSpeakerPreset, 0, nullptr,
                             "Preset of a speaker whose line names no animation");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSpeechAnimationPresetConfig>>(
        "Pressets", &C::Pressets, 0x100000, nullptr, "The presets");
}

// Returns a reference to an element of Pressets or to NameString::Null, not a copy, so a caller
// that keeps the name across a reload has to copy it.
const NameString& OstrakSpeechAnimationsPresetsConfig::GetRandomAnimation(const NameString& presetName) const
{
    for (const OstrakSpeechAnimationPresetConfig& preset : Pressets)
    {
        if (preset.Name != presetName)
            continue;
        // Tested before the draw, because a modulo by zero is undefined. The search ends here, so
        // a later preset of the same name is not tried.
        if (preset.Animations.Size() == 0)
            return NameString::Null;
        const uint32_t r = gRandomSeed.MultiplyCarryRandom();
        // The remainder keeps the index inside the list: with 5 animations, a draw of 17 gives 17
        // % 5 = 2, the third one.
        return preset.Animations[int(r % uint32_t(preset.Animations.Size()))];
    }
    return NameString::Null;
}

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakSpeechesConfig, 2, "Speech classes and animation presets")

void OstrakSpeechesConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpeechesConfig C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSpeechClassConfig>>(
        "Classes", &C::Classes, 0x100000, nullptr, "The speech classes");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakSpeechAnimationsPresetsConfig>>(
        "AnimationPresets", &C::AnimationPresets, 0x500000, nullptr, "The animation presets");
    // Marks the property added last, AnimationPresets, so a property inserted between the two
    // calls would take the version instead.
    m->SetLastPropertyVersion(2);
}

OstrakSpeechesConfig gOstrakSpeechesConfig;

float OstrakSpeechesConfig::GetMinimalTimeInterval(const NameString& className) const
{
    for (const OstrakSpeechClassConfig& speechClass : Classes)
        if (speechClass.ClassName == className)
            return speechClass.MinimalTimeInterval;
    return -1.0f;
}
