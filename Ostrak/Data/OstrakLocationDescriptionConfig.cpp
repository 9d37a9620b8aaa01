/*
 * Registers the vocabulary of location descriptions as properties and builds description lines
 * from it. A category line goes from the item tag to the category, from the count to a quantity
 * tag, from that tag to a text key and from the key to localised text, into which the category's
 * name is put. The trader and threat lines go straight from a key to its text. The builders append
 * to the caller's array without a terminator, so the caller joins the lines and ends the text.
 */
#include "Ostrak/Data/OstrakLocationDescriptionConfig.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"

namespace
{
// The key's text in the current language, with the string table's
// fallbacks; null (after the table's report) when the key is unknown.
const char16_t* Localized(const NameString& key)
{
    // Without a string manager each key yields null, which AppendWide and AppendCategoryLine both
    // accept as "no text".
    if (!gStringManager)
        return nullptr;
    return gStringManager->GetString(key.GetTextSafe(), LANGUAGE_CURRENT, nullptr, true, true);
}

// A null value appends nothing, so a Localized result can be passed on unchecked. The terminating
// zero is not copied, which leaves the array open for more text.
void AppendWide(DynArray<char16_t>& text, const char16_t* value)
{
    if (value)
        for (const char16_t* c = value; *c; ++c)
            text.Add(*c);
}
}  // namespace

RTTI_IMPLEMENT_RECORD(OstrakLocationDescriptionQuantityConfig, "A quantity threshold of a loot category")

void OstrakLocationDescriptionQuantityConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationDescriptionQuantityConfig C;
    m->AddIntProperty("Quantity", &C::Quantity, 0, nullptr, "Least count at which this threshold applies");
    m->AddNameStringProperty("QuantityTag", &C::QuantityTag, 0, nullptr, "Quantity tag of that count");
}

RTTI_IMPLEMENT_RECORD(OstrakLocationDescriptionItemCategoryDef, "A loot category of location descriptions")

void OstrakLocationDescriptionItemCategoryDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationDescriptionItemCategoryDef C;
    m->AddNameStringProperty("CategoryTag", &C::CategoryTag, 0, nullptr, "Item tag that puts an item in the category");
    m->AddNameStringProperty("CategoryLocalizedName", &C::CategoryLocalizedName, 0, nullptr,
                             "Key of the category's name, put into the quantity text");
    // AppendCategoryLine stops at the first threshold above the count, so an entry out of order
    // would hide those after it.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLocationDescriptionQuantityConfig>>(
        "QuantityTresholds", &C::QuantityTresholds, 0x100000, nullptr, "Quantity thresholds, in ascending Quantity");
}

RTTI_IMPLEMENT_RECORD(OstrakLocationDescriptionConfig, "Vocabulary of scavenge location descriptions")

void OstrakLocationDescriptionConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationDescriptionConfig C;
    m->AddNameStringProperty("TraderPresentLocalizedText", &C::TraderPresentLocalizedText, 0, nullptr,
                             "Key of the line saying a trader is at the location");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "CharacterThreatLocalizedNames", &C::CharacterThreatLocalizedNames, 0x100000, nullptr,
        "Keys of the threat lines; element k-1 for threat level k");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakKeyValueNameString>>(
        "QuantityTags", &C::QuantityTags, 0x100000, nullptr, "Quantity tag to the key of its text");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLocationDescriptionItemCategoryDef>>(
        "Categories", &C::Categories, 0x100000, nullptr, "Loot categories, in the order of the lines");
}

// The result points into Categories and is valid only until that list changes.
const OstrakLocationDescriptionItemCategoryDef* OstrakLocationDescriptionConfig::FindCategory(
    const NameString& tag) const
{
    for (const OstrakLocationDescriptionItemCategoryDef& category : Categories)
        if (category.CategoryTag == tag)
            return &category;
    return nullptr;
}

NameString OstrakLocationDescriptionConfig::FindQuantityText(const NameString& quantityTag) const
{
    for (const OstrakKeyValueNameString& entry : QuantityTags)
        if (entry.Key == quantityTag)
            return entry.Value;
    return NameString();
}

void OstrakLocationDescriptionConfig::AppendCategoryLine(DynArray<char16_t>& text, const NameString& tag,
                                                         int32_t count) const
{
    const OstrakLocationDescriptionItemCategoryDef* category = FindCategory(tag);
    if (!category)
        return;
    NameString quantityTag;
    // The last threshold not above the count wins. With thresholds 1, 5 and 10, a count of 7 takes
    // the tag of 1, then that of 5, and stops at 10; a count of 0 takes none, so no line is
    // written.
    for (const OstrakLocationDescriptionQuantityConfig& threshold : category->QuantityTresholds)
    {
        if (threshold.Quantity > count)
            break;
        quantityTag = threshold.QuantityTag;
    }
    if (quantityTag.IsEmpty())
        return;

    const NameString textKey = FindQuantityText(quantityTag);
    const char16_t* quantityText = textKey.IsEmpty() ? nullptr : Localized(textKey);
    if (quantityText)
    {
        StringReplacementContainer replacements;
        replacements.AddWideText(NameString("ItemName"), Localized(category->CategoryLocalizedName));
        SimpleStringHelpers::SubstituteParams(text, quantityText, replacements.GetEntries());
    }
    // Added even when no quantity text was found: a category that reaches a tagged threshold ends
    // with this break, and the caller takes the last one off again.
    text.Add(u'\n');
}

void OstrakLocationDescriptionConfig::AppendTraderLine(DynArray<char16_t>& text) const
{
    AppendWide(text, Localized(TraderPresentLocalizedText));
}

void OstrakLocationDescriptionConfig::AppendThreatLine(DynArray<char16_t>& text, int32_t level) const
{
    // Level 0 has no line and the list starts at level 1: with two names, level 1 reads element 0,
    // level 2 reads element 1 and level 3 appends nothing.
    if (level < 1 || level > CharacterThreatLocalizedNames.Size())
        return;
    AppendWide(text, Localized(CharacterThreatLocalizedNames[level - 1]));
}

void OstrakLocationDescriptionConfig::Clear()
{
    TraderPresentLocalizedText = NameString();
    CharacterThreatLocalizedNames.Reset();
    QuantityTags.Reset();
    Categories.Reset();
}
