// Records of item definitions that the item entity reads: the passive
// multipliers and additions of equipped items, the parameter modifiers of
// shelter items and the parameter influences of consumed or used items.
// They are data here; the item entity that runs them grows around them.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"

// Multiplies a parameter of the carrier while the item is equipped.
struct OstrakEquipmentPassiveMultiplierEntry
{
    NameString ParameterName;
    float MultiplierValue = 1.0f;

    RTTI_DECLARE_RECORD(OstrakEquipmentPassiveMultiplierEntry)
};

// Adds to a parameter of the carrier while the item is equipped.
struct OstrakEquipmentPassiveAddModifierEntry
{
    NameString ParameterName;
    float ModifierValue = 0.0f;

    RTTI_DECLARE_RECORD(OstrakEquipmentPassiveAddModifierEntry)
};

// A change that a working shelter item applies to parameters over game time.
struct OstrakShelterItemParameterModifier
{
    enum
    {
        TYPE_CONSTANT = 0,
        TYPE_TRIGGERED = 1,
        TYPE_WORKED = 2,
        TYPE_LOCAL = 3,
        TYPE_TRIGGERED_CUMULATIVE = 4,
        TYPE_LOCAL_RECOVERY = 5,
        TYPE_INSTANT = 6,
        TYPE_INSTANT_ON_COMPLETE = 7,
    };
    NameString ParameterName;
    uint32_t ParameterType = TYPE_CONSTANT;
    float Value = 0.0f;
    float TimeInterval = 5.0f;
    bool ModifierRangeMinEnabled = false;
    float ModifierActiveRangeMin = -1.0f;
    bool ModifierRangeMaxEnabled = false;
    float ModifierActiveRangeMax = -1.0f;
    NameString ResignSpeech;
    NameString InterruptSpeech;
    int32_t MaxRecoveryHours = 8;
    NameString RecoveryString;
    NameString RecoveryStringParameter;

    RTTI_DECLARE_RECORD(OstrakShelterItemParameterModifier)
};

// One influence of an item on a named parameter when it is consumed or used.
struct OstrakItemElementConfigParameterInfluence
{
    enum
    {
        LEVEL_CHANGE_NONE = 0,
        LEVEL_CHANGE_FLOOR = 1,
        LEVEL_CHANGE_CEIL = 2,
    };
    NameString Name;
    NameString DelayedStateNote;
    uint32_t DelayTimeDays = 0;
    uint32_t FullInfluenceTimes = 1;
    bool StopTicks = false;
    uint32_t LevelChangeBehaviour = LEVEL_CHANGE_NONE;
    bool RangeMinEnabled = false;
    bool RangeMaxEnabled = false;
    float ActiveRangeMin = -1.0f;
    float ActiveRangeMax = -1.0f;
    NameString TextOnOutOfRange;
    NameString TextOnOutOfRangeMax;
    float Value = 0.0f;

    RTTI_DECLARE_RECORD(OstrakItemElementConfigParameterInfluence)
};
