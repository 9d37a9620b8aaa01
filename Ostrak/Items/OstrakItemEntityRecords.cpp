/*
 * Registers the records that item entities and their definitions hold in lists, and builds the
 * pending state of a consumed item. Every RegisterProperties ties text names to members by member
 * pointer, so the order of registration need not follow the order of declaration. Signed integers
 * go through AddIntProperty and unsigned ones through AddEnumProperty, with a name table where the
 * number is a choice. OstrakItemStateEntry is the one record with logic: its constructor looks an
 * item up in gOstrakItemConfig and takes over its influence lists.
 */
#include "Ostrak/Items/OstrakItemEntityRecords.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

namespace
{
// Entry i is the name of the TYPE_ constant with value i, from "Constant" at 0 to
// "InstantOnComplete" at 7. Inserting a name in the middle would shift the meaning of all later
// values; the null ends the table.
const char* const ParameterTypeNames[] = {"Constant", "Triggered", "Worked", "Local", "Triggered Cumulative",
                                          "Local Recovery", "Instant", "InstantOnComplete", nullptr};
// Three names for the values 0 to 2 of the LEVEL_CHANGE_ enum, in that order, then the null that
// ends the table.
const char* const LevelChangeBehaviourNames[] = {"None", "Floor", "Ceil", nullptr};
}  // namespace

// An entry left at its defaults is neutral, since its multiplier is 1.
RTTI_IMPLEMENT_RECORD(OstrakEquipmentPassiveMultiplierEntry, "A parameter multiplier of an equipped item")

void OstrakEquipmentPassiveMultiplierEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEquipmentPassiveMultiplierEntry C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "Parameter multiplied");
    m->AddFloatProperty("MultiplierValue", &C::MultiplierValue, 0, nullptr, "Multiplier");
}

// Here the neutral default is 0, because the value is added and not multiplied.
RTTI_IMPLEMENT_RECORD(OstrakEquipmentPassiveAddModifierEntry, "A parameter addition of an equipped item")

void OstrakEquipmentPassiveAddModifierEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEquipmentPassiveAddModifierEntry C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "Parameter changed");
    m->AddFloatProperty("ModifierValue", &C::ModifierValue, 0, nullptr, "Amount added");
}

// A record with a version number of its own; the same 2 is handed to SetLastPropertyVersion once
// the fields are registered.
OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakShelterItemParameterModifier, 2, "A parameter change of a shelter item")

void OstrakShelterItemParameterModifier::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterItemParameterModifier C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "Parameter changed");
    // ParameterType is a plain uint32_t in the record, so nothing but this table limits it to the
    // values of the enum.
    m->AddEnumProperty("ParameterType", &C::ParameterType, 128, const_cast<char**>(ParameterTypeNames),
                       "Kind of modifier");
    m->AddFloatProperty("Value", &C::Value, 0, nullptr, "Change per interval");
    // Value is counted per interval and not per hour: a Value of 10 with the default TimeInterval
    // of 5 amounts to 2 per game hour.
    m->AddFloatProperty("TimeInterval", &C::TimeInterval, 0, nullptr, "Game hours per application");
    // The lower target belongs to modifiers that decrease the parameter and the upper one to those
    // that increase it. Each has a separate switch, because the bound itself does not tell whether
    // it is in force.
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
    // Applies to the property registered just before it, so a property added between the two would
    // take the version instead of RecoveryStringParameter.
    m->SetLastPropertyVersion(2);
}

// Also the element type of both lists in OstrakItemStateEntry, so a field added here becomes part
// of every pending state as well.
RTTI_IMPLEMENT_RECORD(OstrakItemElementConfigParameterInfluence, "An influence of an item on a parameter")

void OstrakItemElementConfigParameterInfluence::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemElementConfigParameterInfluence C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Parameter influenced");
    m->AddFloatProperty("Value", &C::Value, 0, nullptr, "Strength of the influence");
    // An enum property without a name table: the field is an unsigned day count, and 0, its
    // default, means no delay.
    m->AddEnumProperty("Delay Time (Days)", &C::DelayTimeDays, 0, nullptr, "Days before the influence applies");
    m->AddNameStringProperty("Delayed State Note", &C::DelayedStateNote, 0, nullptr,
                             "Status text while the influence is delayed");
    // Counts steps and not days. With the default of 1 nothing remains pending after the first
    // step.
    m->AddEnumProperty("Full Influence (Times)", &C::FullInfluenceTimes, 0, nullptr,
                       "Steps in which the influence is given");
    m->AddBoolProperty("Stop Ticks", &C::StopTicks, 0, nullptr, "Suspend the parameter's own ticking meanwhile");
    m->AddEnumProperty("Level Change Behaviour", &C::LevelChangeBehaviour, 128,
                       const_cast<char**>(LevelChangeBehaviourNames), "Passed to the level step");
    m->AddBoolProperty("RangeMinEnabled", &C::RangeMinEnabled, 0, nullptr, "ActiveRangeMin in force");
    // A value equal to the bound is refused too. With 20 as the lower bound in force, 20 is
    // refused with TextOnOutOfRange and 20.5 is let through.
    m->AddFloatProperty("ActiveRangeMin", &C::ActiveRangeMin, 0, nullptr, "Refused at or below");
    m->AddBoolProperty("RangeMaxEnabled", &C::RangeMaxEnabled, 0, nullptr, "ActiveRangeMax in force");
    // Refusal at the upper end has its own text, TextOnOutOfRangeMax, so the player can be told
    // which bound was met.
    m->AddFloatProperty("ActiveRangeMax", &C::ActiveRangeMax, 0, nullptr, "Refused at or above");
    m->AddNameStringProperty("TextOnOutOfRange", &C::TextOnOutOfRange, 0, nullptr, "Speech when refused low");
    m->AddNameStringProperty("TextOnOutOfRangeMax", &C::TextOnOutOfRangeMax, 0, nullptr, "Speech when refused high");
}

RTTI_IMPLEMENT_RECORD(OstrakItemEntityEquipmentEntry, "Starting contents of an item entity")

void OstrakItemEntityEquipmentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemEntityEquipmentEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item name");
    // Class takes precedence over Name: once it is set, the item is drawn from the class.
    m->AddNameStringProperty("Class", &C::Class, 0, nullptr, "Item class; when set, an item of it drawn at random");
    m->AddIntProperty("Count", &C::Count, 0, nullptr, "Number of units");
}

// FragmentShare has no property here, in keeping with its note in the struct. Registering it would
// make the share part of the stored state.
RTTI_IMPLEMENT_RECORD(OstrakItemParameterEntry, "A named parameter of an entity")

void OstrakItemParameterEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemParameterEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Parameter name");
    m->AddFloatProperty("Value", &C::Value, 0, nullptr, "Current value");
    m->AddIntProperty("Level", &C::Level, 2, nullptr, "Current level");
    m->AddIntProperty("PreviousLevel", &C::PreviousLevel, 2, nullptr, "Level before the last change");
    // Despite its name this is a running count of level changes, not an identifier of one.
    m->AddIntProperty("LevelChangeId", &C::LevelChangeId, 2, nullptr, "Level changes so far");
    m->AddIntProperty("LevelChangeDay", &C::LevelChangeDay, 2, nullptr, "Day of the last level change");
    // Tells that a multi-step effect is still under way; the share gathered so far is in the
    // unregistered FragmentShare.
    m->AddBoolProperty("FragmentedState", &C::FragmentedState, 2, nullptr, "A multi-step effect is pending");
}

RTTI_IMPLEMENT_RECORD(OstrakItemEntityConsumptionMarker, "When an entity last used an item")

void OstrakItemEntityConsumptionMarker::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemEntityConsumptionMarker C;
    m->AddNameStringProperty("ItemName", &C::ItemName, 0, nullptr, "Item name");
    // Both fields hold a day number. Night is the day of the last use on a scavenging night, not a
    // count of nights.
    m->AddEnumProperty("Day", &C::Day, 0, nullptr, "Day of the last use in the shelter");
    m->AddEnumProperty("Night", &C::Night, 0, nullptr, "Day of the last use on a scavenging night");
}

RTTI_IMPLEMENT_RECORD(OstrakItemParameterModifierEntry, "Run-time state of a parameter modifier")

void OstrakItemParameterModifierEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemParameterModifierEntry C;
    // Refers to the modifier by position, so reordering the definition's ParamModifiers makes
    // existing entries point at other modifiers.
    m->AddIntProperty("ModifierIndex", &C::ModifierIndex, 0, nullptr, "Index into the definition's ParamModifiers");
    // Timer gathers hours while CumulatedValue gathers amounts, so the two must not be mixed or
    // reset for one another.
    m->AddFloatProperty("Timer", &C::Timer, 0, nullptr, "Accumulated game hours");
    m->AddBoolProperty("TurnedOn", &C::TurnedOn, 0, nullptr, "The modifier is active");
    m->AddFloatProperty("CumulatedValue", &C::CumulatedValue, 0, nullptr, "Accumulated, not yet handed out");
}

RTTI_IMPLEMENT_RECORD(OstrakActionProgressEntry, "Saved progress of an item action")

void OstrakActionProgressEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakActionProgressEntry C;
    m->AddNameStringProperty("ActionName", &C::ActionName, 0, nullptr, "Item action name");
    // Progress is a time and not a fraction between 0 and 1.
    m->AddFloatProperty("Progress", &C::Progress, 0, nullptr, "Progress time handed back to the action");
}

RTTI_IMPLEMENT_RECORD(OstrakItemEntityForcedParameterValueEntry, "A parameter value forced by a template")

void OstrakItemEntityForcedParameterValueEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemEntityForcedParameterValueEntry C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "Parameter name");
    // Meant for fresh entities only, so changing a template's value leaves entities that already
    // exist as they are.
    m->AddFloatProperty("ParameterValue", &C::ParameterValue, 0, nullptr, "Value set on fresh entities");
}

RTTI_IMPLEMENT_RECORD(OstrakItemWorkerModifierMultiplierEntry, "A multiplier of work effects")

void OstrakItemWorkerModifierMultiplierEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemWorkerModifierMultiplierEntry C;
    m->AddNameStringProperty("ParameterName", &C::ParameterName, 0, nullptr, "Parameter name");
    // The default of 1 leaves the effect of work unchanged.
    m->AddFloatProperty("Multiplier", &C::Multiplier, 0, nullptr, "Multiplier");
}

RTTI_IMPLEMENT_RECORD(OstrakItemStateEntry, "Pending influences of a consumed item")

void OstrakItemStateEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemStateEntry C;
    // The influences are stored as embedded objects, not as references to the definition, so a
    // pending state carries its own numbers.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemElementConfigParameterInfluence>>(
        "Influences", &C::Influences, 2, nullptr, "Copy of the item's influences");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemElementConfigParameterInfluence>>(
        "LevelInfluences", &C::LevelInfluences, 2, nullptr, "Copy of the item's level influences");
    m->AddNameStringProperty("ItemName", &C::ItemName, 2, nullptr, "Item whose influences these are");
}

// ItemName is set even when the lookup fails. An unknown item therefore gives an entry with a name
// and two empty lists, which has nothing to apply.
OstrakItemStateEntry::OstrakItemStateEntry(const NameString& itemName) : ItemName(itemName)
{
    // The name must have a text; an unnamed state could not be traced back to its item.
    BR_ASSERT(itemName.GetText());
    if (const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(itemName))
    {
        // Both lists are copied, so working off the pending influences does not alter the shared
        // definition.
        Influences = definition->Influences;
        LevelInfluences = definition->LevelInfluences;
    }
}
