// What a new game starts from: a named shelter setup (its loot generator,
// scene setup and the dwellers' starting parameter levels) and a named set
// of dwellers. Both are list elements of the scenarios configuration.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"

// A dweller parameter and its starting level.
struct OstrakInitialCharacterParameterEntry
{
    NameString ParameterName;
    int32_t ParameterLevel = 0;

    RTTI_DECLARE_RECORD(OstrakInitialCharacterParameterEntry)
};

struct OstrakInitialShelterSetup
{
    OstrakInitialShelterSetup() { Clear(); }
    // Empty names and no parameters.
    void Clear();

    NameString Name;
    NameString LootGeneratorName;
    NameString SceneSetupName;
    DynArray<OstrakInitialCharacterParameterEntry> InitialParameters;

    RTTI_DECLARE_RECORD(OstrakInitialShelterSetup)
};

struct OstrakInitialDwellerSet
{
    OstrakInitialDwellerSet() { Clear(); }
    // Empty names and no templates.
    void Clear();

    NameString Name;
    NameString IntroLocalizedText;
    DynArray<NameString> DwellerTemplates;

    RTTI_DECLARE_RECORD(OstrakInitialDwellerSet)
};
