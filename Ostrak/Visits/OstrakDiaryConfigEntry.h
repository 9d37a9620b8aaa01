// Records describing diary texts per entry kind: a plain title and text key,
// and per-level title and text keys of a leveled parameter. They are data
// types known to the reflection system (so data naming them can be read and
// written); the texts entries show come from their story events instead.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"

struct OstrakDiaryConfigEntryBase
{
    virtual ~OstrakDiaryConfigEntryBase() = default;
    // Empties the record's data.
    virtual void Clear() {}

    RTTI_DECLARE_RECORD(OstrakDiaryConfigEntryBase)
};

struct OstrakDiaryConfigEntry : OstrakDiaryConfigEntryBase
{
    NameString Title;
    NameString Text;

    RTTI_DECLARE_RECORD(OstrakDiaryConfigEntry)
};

struct OstrakDiaryEntryConfigParamLevel : OstrakDiaryConfigEntryBase
{
    int32_t Level = 0;
    NameString Title;
    NameString Text;

    RTTI_DECLARE_RECORD(OstrakDiaryEntryConfigParamLevel)
};

struct OstrakDiaryConfigLeveledParamEntry : OstrakDiaryConfigEntryBase
{
    void Clear() override { Levels.Clear(); }

    DynArray<OstrakDiaryEntryConfigParamLevel> Levels;

    RTTI_DECLARE_RECORD(OstrakDiaryConfigLeveledParamEntry)
};
