// OstrakSpeechesConfig: speech classes (the shortest time between two
// speeches of a class by one character) and speech animation presets (named
// lists of animations drawn at random for dialogue lines), loaded from
// "common/OstrakSpeechesConfig.bin". Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

struct OstrakSpeechClassConfig
{
    NameString ClassName;
    float MinimalTimeInterval = 1.0f;  // seconds

    RTTI_DECLARE_RECORD(OstrakSpeechClassConfig)
};

struct OstrakSpeechAnimationPresetConfig
{
    NameString Name;
    DynArray<NameString> Animations;

    RTTI_DECLARE_RECORD(OstrakSpeechAnimationPresetConfig)
};

// The preset table, embedded by value in the speeches configuration.
class OstrakSpeechAnimationsPresetsConfig : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakSpeechAnimationsPresetsConfig)
public:
    OstrakSpeechAnimationsPresetsConfig() = default;
    ~OstrakSpeechAnimationsPresetsConfig() override = default;

    // One animation of the first preset of that name, drawn with the shared
    // multiply-with-carry generator; the empty name, without a draw, when no
    // preset has the name or the preset lists no animation.
    const NameString& GetRandomAnimation(const NameString& presetName) const;

    NameString DefaultListenerPreset;
    NameString DefaultSpeakerPreset;
    DynArray<OstrakSpeechAnimationPresetConfig> Pressets;
};

class OstrakSpeechesConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSpeechesConfig)
public:
    OstrakSpeechesConfig() = default;
    ~OstrakSpeechesConfig() override = default;
    OstrakSpeechesConfig(const OstrakSpeechesConfig&) = delete;
    OstrakSpeechesConfig& operator=(const OstrakSpeechesConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakSpeechesConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Speeches Config"; }
    // Releases the classes; the presets are replaced by the next load.
    void Clear() override { Classes.Reset(); }

    // MinimalTimeInterval of the first class of that name; -1 (not limited)
    // when none.
    float GetMinimalTimeInterval(const NameString& className) const;

    DynArray<OstrakSpeechClassConfig> Classes;
    OstrakSpeechAnimationsPresetsConfig AnimationPresets;  // since class version 2
};

extern OstrakSpeechesConfig gOstrakSpeechesConfig;
