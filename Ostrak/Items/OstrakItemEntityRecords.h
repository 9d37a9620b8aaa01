// The small records of item entities and of the item definitions they read:
// the entity's and template's lists (starting equipment, parameters,
// consumption markers, modifier states, action progress, forced parameters,
// worker multipliers, activated items) and the definitions' passive
// multipliers and additions of equipped items, parameter modifiers of
// shelter items and parameter influences of consumed or used items. Plain
// records held by value in DynArrays.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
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

// An item (or, with Class, an item drawn from a class) and a count given to
// an entity's inventory when it is first filled.
struct OstrakItemEntityEquipmentEntry
{
    NameString Name;
    NameString Class;
    int32_t Count = 1;

    RTTI_DECLARE_RECORD(OstrakItemEntityEquipmentEntry)
};

// One named parameter of an entity and its level bookkeeping.
struct OstrakItemParameterEntry
{
    NameString Name;
    float Value = 0.0f;
    int32_t Level = 0;
    int32_t PreviousLevel = 0;
    int32_t LevelChangeDay = 0;
    int32_t LevelChangeId = 0;
    bool FragmentedState = false;
    // Accumulated share of a pending multi-step effect; copied, not stored.
    float FragmentShare = 0.0f;

    RTTI_DECLARE_RECORD(OstrakItemParameterEntry)
};

// The game day on which an entity last used an item, in the shelter by day
// and on a scavenging night.
struct OstrakItemEntityConsumptionMarker
{
    NameString ItemName;
    uint32_t Day = 0;
    uint32_t Night = 0;

    RTTI_DECLARE_RECORD(OstrakItemEntityConsumptionMarker)
};

// The run-time state of one parameter modifier of the entity's definition.
struct OstrakItemParameterModifierEntry
{
    int32_t ModifierIndex = 0;
    float Timer = 0.0f;
    bool TurnedOn = true;
    float CumulatedValue = 0.0f;

    RTTI_DECLARE_RECORD(OstrakItemParameterModifierEntry)
};

// The saved progress time of one item action.
struct OstrakActionProgressEntry
{
    NameString ActionName;
    float Progress = 0.0f;

    RTTI_DECLARE_RECORD(OstrakActionProgressEntry)
};

// A parameter value a template forces on its fresh entities.
struct OstrakItemEntityForcedParameterValueEntry
{
    NameString ParameterName;
    float ParameterValue = 0.0f;

    RTTI_DECLARE_RECORD(OstrakItemEntityForcedParameterValueEntry)
};

// A per-parameter multiplier of the effect of work on this kind of item.
struct OstrakItemWorkerModifierMultiplierEntry
{
    NameString ParameterName;
    float Multiplier = 1.0f;

    RTTI_DECLARE_RECORD(OstrakItemWorkerModifierMultiplierEntry)
};

// The pending influences of one consumed item on an entity.
struct OstrakItemStateEntry
{
    NameString ItemName;
    DynArray<OstrakItemElementConfigParameterInfluence> Influences;
    DynArray<OstrakItemElementConfigParameterInfluence> LevelInfluences;

    OstrakItemStateEntry() = default;
    // Copies both influence lists of the item's definition.
    explicit OstrakItemStateEntry(const NameString& itemName);

    RTTI_DECLARE_RECORD(OstrakItemStateEntry)
};
