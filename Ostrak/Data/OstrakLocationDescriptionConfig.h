// OstrakLocationDescriptionConfig: the vocabulary of a scavenge location's
// description - the loot categories with their quantity thresholds, the
// texts of the quantity words, the trader line and the threat names - and
// the builder of those lines in localised UTF-16 text. It is embedded in the
// scavenge locations configuration and loaded with it.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

// A least count and the quantity tag said from it on.
struct OstrakLocationDescriptionQuantityConfig
{
    int32_t Quantity = 0;
    NameString QuantityTag;

    RTTI_DECLARE_RECORD(OstrakLocationDescriptionQuantityConfig)
};

// A loot category: the item tag that puts an item into it, its localised
// name and its thresholds in ascending Quantity.
struct OstrakLocationDescriptionItemCategoryDef
{
    NameString CategoryTag;
    NameString CategoryLocalizedName;
    DynArray<OstrakLocationDescriptionQuantityConfig> QuantityTresholds;

    RTTI_DECLARE_RECORD(OstrakLocationDescriptionItemCategoryDef)
};

struct OstrakLocationDescriptionConfig
{
    OstrakLocationDescriptionConfig() { Clear(); }

    // The first category with that tag (interned-name identity), or null.
    const OstrakLocationDescriptionItemCategoryDef* FindCategory(const NameString& tag) const;
    // The text key of the first quantity tag with that key; empty when none.
    NameString FindQuantityText(const NameString& quantityTag) const;
    // Appends the category's quantity line for the count and a line break,
    // or nothing for an unknown category or a count below its thresholds.
    void AppendCategoryLine(DynArray<char16_t>& text, const NameString& tag, int32_t count) const;
    // Appends the localised trader line (no line break).
    void AppendTraderLine(DynArray<char16_t>& text) const;
    // Appends the localised name of threat level 1..count (no line break);
    // nothing for any other level.
    void AppendThreatLine(DynArray<char16_t>& text, int32_t level) const;
    // Empties the trader text and the three lists.
    void Clear();

    NameString TraderPresentLocalizedText;
    DynArray<NameString> CharacterThreatLocalizedNames;
    DynArray<OstrakKeyValueNameString> QuantityTags;
    DynArray<OstrakLocationDescriptionItemCategoryDef> Categories;

    RTTI_DECLARE_RECORD(OstrakLocationDescriptionConfig)
};
