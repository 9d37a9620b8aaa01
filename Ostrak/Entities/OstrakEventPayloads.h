// The argument and answer records of game events whose records are shared
// by several components (Ostrak/Entities/OstrakEvents.h names the events).
// Senders fill the preset values given here before sending; answering
// components overwrite what they know.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SimpleGUID.h"

class Entity;
struct OstrakItemElementConfig;

// OSTRAK_EVENT_GETPSYCHEINFO: a character's psyche type and, while an adult
// is traumatised, its sub-type. Both empty before the call.
struct OstrakPsycheInfo
{
    NameString PsycheTag;
    NameString PsycheTagModifier;
};

// OSTRAK_EVENT_GETCHILDPROTECTOR: a child's answer about its protector. The
// sender presets no protector; a child without one leaves the record as sent.
struct OstrakChildProtectorInfo
{
    Entity* Protector = nullptr;                 // not owned; valid during the call
    DynArray<uint16_t> DisplayName;              // UTF-16, zero-terminated when filled
    NameString LocalizedProtectorName;
    int32_t Female = 0;                          // 1 when the protector is not male
    SimpleGUID ProtectorGUID;
};

// OSTRAK_EVENT_GETCARRIEDITEM: the item definition a character carries in
// each equipment slot (indexed by the definition's Slot, 0 to 5); all null
// before the call.
struct OstrakCarriedItems
{
    static constexpr int SLOT_COUNT = 6;
    NameString Name;
    const OstrakItemElementConfig* Slots[SLOT_COUNT] = {};
};

// OSTRAK_EVENT_PARAMETERVALUECHANGED: sent after every parameter write; Level
// is 2147483647 when the write kept the level.
struct OstrakParameterValueChanged
{
    NameString Name;
    float Value = 0.0f;
    int32_t Level = 0;
};

// OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY: the parameter component derives the
// dependent parameters (storing the levels first when StoreLevels is set).
struct OstrakSolveParameterDependency
{
    bool StoreLevels = false;
};
