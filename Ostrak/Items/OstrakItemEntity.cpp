/*
 * Describes four item records to the RTTI property system: equipment multipliers, equipment
 * additions, shelter modifiers and parameter influences. Each RegisterProperties passes a text
 * name, a member pointer and a description per field, while the defaults come from the member
 * initialisers of the structs. The two name tables serve the enum properties and must match the
 * enums declared in those structs.
 */
#include "Ostrak/Items/OstrakItemEntity.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

namespace
{
// The position in the table is the stored number, so the order must follow the TYPE_ constants:
// "Triggered Cumulative" stands at index 4, as TYPE_TRIGGERED_CUMULATIVE does. No count is passed
// along with the table, which leaves the closing null as its only end mark.
const char* const ParameterTypeNames[] = {"Constant", "Triggered", "Worked", "Local", "Triggered Cumulative",
                                          "Local Recovery", "Instant", "InstantOnComplete", nullptr};
// Indexed by the LEVEL_CHANGE_ constants, so "Ceil" at index 2 belongs to LEVEL_CHANGE_CEIL. A new
// constant needs its name before the null.
const char* const LevelChangeBehaviourNames[] = {"None", "Floor", "Ceil", nullptr};
}  // namespace

RTTI_IMPLEMENT_RECORD(OstrakEquipmentPassiveMultiplierEntry, "A parameter multiplier of an equipped item")

void OstrakEquipmentPassiveMultiplierEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEquipmentPassiveMultiplierEntry C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "Parameter multiplied");
    m->AddFloatProperty("MultiplierValue", &C::MultiplierValue, 0, nullptr, "Multiplier");
}

RTTI_IMPLEMENT_RECORD(OstrakEquipmentPassiveAddModifierEntry, "A parameter addition of an equipped item")

void OstrakEquipmentPassiveAddModifierEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEquipmentPassiveAddModifierEntry C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "Parameter changed");
    m->AddFloatProperty("ModifierValue", &C::ModifierValue, 0, nullptr, "Amount added");
}

// The version given here is the number passed to SetLastPropertyVersion at the end of the
// registration; keep the two in view together when fields are added.
OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakShelterItemParameterModifier, 2, "A parameter change of a shelter item")

void OstrakShelterItemParameterModifier::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterItemParameterModifier C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "Parameter changed");
    // The cast only fits the table to the char** parameter. The table itself is const, so nothing
    // may write through it.
    m->AddEnumProperty("ParameterType", &C::ParameterType, 128, const_cast<char**>(ParameterTypeNames),
                       "Kind of modifier");
    m->AddFloatProperty("Value", &C::Value, 0, nullptr, "Change per interval");
    m->AddFloatProperty("TimeInterval", &C::TimeInterval, 0, nullptr, "Game hours per application");
    // Each bound has its own switch. The bounds default to -1 and the switches to false, so a
    // fresh record has neither target in force.
    m->AddBoolProperty("ModifierRangeMinEnabled", &C::ModifierRangeMinEnabled, 0, nullptr, "Lower target in force");
    m->AddFloatProperty("ModifierActiveRangeMin", &C::ModifierActiveRangeMin, 0, nullptr,
                        "Target of a decreasing modifier");
    m->AddBoolProperty("ModifierRangeMaxEnabled", &C::ModifierRangeMaxEnabled, 0, nullptr, "Upper target in force");
    m->AddFloatProperty("ModifierActiveRangeMax", &C::ModifierActiveRangeMax, 0, nullptr,
                        "Target of an increasing modifier");
    m->AddNameStringProperty("ResignSpeech", &C::ResignSpeech, 0, nullptr, "Spoken when a use is refused");
    m->AddNameStringProperty("InterruptSpeech", &C::InterruptSpeech, 0, nullptr, "Spoken when the need is met");
    m->AddIntProperty("MaxRecoveryHours", &C::MaxRecoveryHours, 0, nullptr, "Cap of a recovery timer, game hours");
    m->AddNameStringProperty("RecoveryString", &C::RecoveryString, 0, nullptr, "Recovery text");
    m->AddNameStringProperty("RecoveryStringParameter", &C::RecoveryStringParameter, 0, nullptr,
                             "Parameter named in the recovery text");
    // The call names no property, so its place directly after RecoveryStringParameter matters.
    m->SetLastPropertyVersion(2);
}

RTTI_IMPLEMENT_RECORD(OstrakItemElementConfigParameterInfluence, "An influence of an item on a parameter")

void OstrakItemElementConfigParameterInfluence::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemElementConfigParameterInfluence C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Parameter influenced");
    m->AddFloatProperty("Value", &C::Value, 0, nullptr, "Strength of the influence");
    // The registered text, with its spaces and brackets, is independent of the member name;
    // renaming the member does not require changing it. No name table is given, so the value is a
    // plain number of days.
    m->AddEnumProperty("Delay Time (Days)", &C::DelayTimeDays, 0, nullptr, "Days before the influence applies");
    m->AddNameStringProperty("Delayed State Note", &C::DelayedStateNote, 0, nullptr,
                             "Status text while the influence is delayed");
    // The default of 1 gives the whole influence in one step.
    m->AddEnumProperty("Full Influence (Times)", &C::FullInfluenceTimes, 0, nullptr,
                       "Steps in which the influence is given");
    m->AddBoolProperty("Stop Ticks", &C::StopTicks, 0, nullptr, "Suspend the parameter's own ticking meanwhile");
    m->AddEnumProperty("Level Change Behaviour", &C::LevelChangeBehaviour, 128,
                       const_cast<char**>(LevelChangeBehaviourNames), "Passed to the level step");
    m->AddBoolProperty("RangeMinEnabled", &C::RangeMinEnabled, 0, nullptr, "ActiveRangeMin in force");
    // Both bounds are exclusive: with a minimum of 10 and a maximum of 50 in force, 10 and 50 are
    // refused while 10.5 and 49.5 pass.
    m->AddFloatProperty("ActiveRangeMin", &C::ActiveRangeMin, 0, nullptr, "Refused at or below");
    m->AddBoolProperty("RangeMaxEnabled", &C::RangeMaxEnabled, 0, nullptr, "ActiveRangeMax in force");
    m->AddFloatProperty("ActiveRangeMax", &C::ActiveRangeMax, 0, nullptr, "Refused at or above");
    m->AddNameStringProperty("TextOnOutOfRange", &C::TextOnOutOfRange, 0, nullptr, "Speech when refused low");
    m->AddNameStringProperty("TextOnOutOfRangeMax", &C::TextOnOutOfRangeMax, 0, nullptr, "Speech when refused high");
}
