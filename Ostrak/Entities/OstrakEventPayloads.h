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
