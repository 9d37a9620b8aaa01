// OstrakComfortConfig: what the shelter's comfort is worth. Loaded from
// "common/OstrakComfortConfig.bin". A table of comfort ranges says how much a
// dweller's depression falls at each comfort and the value below which
// comfort does not push it; a table of comfort classes caps what the items
// of one class give together; a night in a bed adds a fixed comfort; the
// sentences of the shelter description, one set for a shelter of one person
// and one for more. One global instance, read by the game thread.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakShelterTextDefinition.h"

// One comfort range (both bounds inclusive).
struct OstrakComfortEntry
{
    int32_t FromComfort = 0;
    int32_t ToComfort = 10;
    // How much "Depressed" falls each time comfort acts on a dweller.
    int32_t DepressionLoss = 2;
    // Comfort lowers "Depressed" no further than this, and not at all at or
    // below it.
    int32_t DepressionThreshold = 65;

    bool operator==(const OstrakComfortEntry& o) const
    {
        return FromComfort == o.FromComfort && ToComfort == o.ToComfort && DepressionLoss == o.DepressionLoss &&
               DepressionThreshold == o.DepressionThreshold;
    }

    RTTI_DECLARE_RECORD(OstrakComfortEntry)
};

// The most comfort that the items of one comfort class give together.
struct OstrakComfortClassEntry
{
    NameString ClassName;
    int32_t MaxComfort = 10;

    bool operator==(const OstrakComfortClassEntry& o) const
    {
        return ClassName == o.ClassName && MaxComfort == o.MaxComfort;
    }

    RTTI_DECLARE_RECORD(OstrakComfortClassEntry)
};

class OstrakComfortConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakComfortConfig)
public:
    OstrakComfortConfig() { ShelterDescriptionOne.Singular = true; }
    ~OstrakComfortConfig() override = default;
    OstrakComfortConfig(const OstrakComfortConfig&) = delete;
    OstrakComfortConfig& operator=(const OstrakComfortConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakComfortConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Comfort Config"; }
    // Empties both tables and both description sets; the bed bonus and the
    // sets' Singular marks stay.
    void Clear() override;

    // The first range, in list order, that holds the comfort; null when none
    // does (overlapping ranges: the earlier wins).
    const OstrakComfortEntry* GetEntryForComfort(int32_t comfort) const;
    // The first class of that name; null when none.
    const OstrakComfortClassEntry* FindComfortClass(const NameString& className) const;

    DynArray<OstrakComfortEntry> ComfortEntries;
    DynArray<OstrakComfortClassEntry> ComfortClasses;
    int32_t ComfortAddAfterSleepInBed = 5;
    OstrakShelterTextDefinition ShelterDescriptionOne;
    OstrakShelterTextDefinition ShelterDescriptionMany;
};

extern OstrakComfortConfig gOstrakComfortConfig;
