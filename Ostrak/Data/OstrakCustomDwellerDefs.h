// The building blocks of custom dwellers, the characters a player composes
// for custom scenarios: entity templates a custom dweller may be made from,
// portraits (open and closed eyes) and patterns, a pattern being a named set
// of component configurations such a dweller gets. The player's own custom
// dwellers (the profile's OstrakCustomDwellerData) name a pattern. Plain
// reflected records, read-only after loading.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakTextureData.h"

class OstrakComponentConfig;

// The gender a template or portrait stands for ("Male", "Female", "Any").
enum OstrakCustomDwellerGender : uint32_t
{
    OSTRAK_CUSTOM_DWELLER_MALE = 0,
    OSTRAK_CUSTOM_DWELLER_FEMALE = 1,
    OSTRAK_CUSTOM_DWELLER_ANY = 2,
};

struct OstrakCustomDwellerTemplateDef
{
    NameString TemplateName;
    uint32_t Gender = OSTRAK_CUSTOM_DWELLER_ANY;

    RTTI_DECLARE_RECORD(OstrakCustomDwellerTemplateDef)
};

struct OstrakCustomDwellerPortraitDef
{
    OstrakTextureData EyesOpen;
    OstrakTextureData EyesClosed;
    uint32_t Gender = OSTRAK_CUSTOM_DWELLER_ANY;

    RTTI_DECLARE_RECORD(OstrakCustomDwellerPortraitDef)
};

// Owns its component configurations. A pattern made in code holds, in this
// order, a personality configuration tagged "Dweller" and default emotional,
// dweller controller, combat and stimulant configurations (a class not
// registered in this build is left out); reading a stored Components list
// replaces them with exactly the stored ones.
struct OstrakCustomDwellerPatternDef
{
    // The class names of the default configurations, in order.
    static const char* const DefaultComponentClasses[5];

    OstrakCustomDwellerPatternDef();
    ~OstrakCustomDwellerPatternDef();
    OstrakCustomDwellerPatternDef(const OstrakCustomDwellerPatternDef&) = delete;
    OstrakCustomDwellerPatternDef& operator=(const OstrakCustomDwellerPatternDef&) = delete;
    // Moves take the configurations over (the source keeps the target's).
    OstrakCustomDwellerPatternDef(OstrakCustomDwellerPatternDef&& other) noexcept;
    OstrakCustomDwellerPatternDef& operator=(OstrakCustomDwellerPatternDef&& other) noexcept;

    void DeleteComponents();

    NameString ID;
    NameString LocalizedID;
    DynArray<OstrakComponentConfig*> Components;

    RTTI_DECLARE_RECORD(OstrakCustomDwellerPatternDef)
};
