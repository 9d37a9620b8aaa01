/*
 * Keeps the table of item types, answers lookups in it and turns item pool lines into concrete
 * item lists. A load empties the table in OnBeforeDeserialize and completes it in
 * OnAfterDeserialize, which derives values the other code depends on. Lookups are linear scans in
 * table order, so the first of several equal entries wins. GenerateItems takes its candidates from
 * these lookups, draws from the shared gRandomSeed and merges results through AddItemToList; the
 * number and order of its draws affect every later user of that generator.
 */
#include "Ostrak/Data/OstrakItemConfig.h"

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RandomSeed.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

namespace
{
// A null name is printed as empty text, since passing null for %s is undefined.
void ReportMissing(const char* name)
{
    GameConsole::PrintError(0, "Equipment element with name: %s not found :<", name ? name : "");
}
}  // namespace

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakItemConfig, 2, "The table of item types")

void OstrakItemConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemConfig C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemElementConfig>>(
        "Entries", &C::Entries, 0, nullptr, "Every item type");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakInventoryClassConfig>>(
        "Classes", &C::Classes, 0, nullptr, "Inventory classes");
    // Although registered as a property, the value is recomputed by OnAfterDeserialize, so a
    // loaded number does not survive.
    m->AddFloatProperty("MaxCooldownTime", &C::MaxCooldownTime, 0, nullptr,
                        "Largest CooldownTime of all items, derived after loading");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("PrimaryCategories", &C::PrimaryCategories, 0,
                                                                       nullptr, "Ordered primary categories");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "SecondaryCategories", &C::SecondaryCategories, 0, nullptr, "Ordered secondary categories");
    m->AddIntProperty("MinPowerLevelToRunForCrafting", &C::MinPowerLevelToRunForCrafting, 0, nullptr,
                      "Least power level at which crafting runs");
    // Applies to MinPowerLevelToRunForCrafting alone, the property added last, and must stay
    // directly behind it.
    m->SetLastPropertyVersion(2);
}

RTTI_IMPLEMENT_RECORD(OstrakInventoryClassConfig, "An inventory class")

void OstrakInventoryClassConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakInventoryClassConfig C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Class name");
    m->AddBoolProperty("MultipleUseSameDay", &C::MultipleUseSameDay, 0, nullptr,
                       "Items of the class may be used more than once a day");
}

RTTI_IMPLEMENT_RECORD(OstrakItemPoolItemEntry, "One line of an item pool")

void OstrakItemPoolItemEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemPoolItemEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item given when Tags is empty");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Tags", &C::Tags, 0, nullptr,
                                                                       "Candidates carry every one of these");
    m->AddEnumProperty("MinQuantity", &C::MinQuantity, 0, nullptr, "Lower bound of the drawn quantity");
    m->AddEnumProperty("MaxQuantity", &C::MaxQuantity, 0, nullptr, "Upper bound of the drawn quantity");
    m->AddBoolProperty("UseValueInsteadOfQuantity", &C::UseValueInsteadOfQuantity, 0, nullptr,
                       "The quantity is a value budget");
}

OstrakItemConfig gOstrakItemConfig;

void OstrakItemConfig::Clear()
{
    Entries.Reset();
    Classes.Reset();
    PrimaryCategories.Reset();
    SecondaryCategories.Reset();
}

void OstrakItemConfig::PreloadTemplates()
{
    for (const OstrakItemElementConfig& entry : Entries)
    {
        // Names are passed on without a check for empty or repeated ones, so a template shared by
        // two items is requested twice.
        gTemplateManager.PrefetchTemplate(entry.Template.GetText());
        gTemplateManager.PrefetchTemplate(entry.SFXTemplate.GetText());
        gTemplateManager.PrefetchTemplate(entry.ShelterItemName.GetText());
        gTemplateManager.PrefetchTemplate(entry.IncompleteShelterItemName.GetText());
    }
}

void OstrakItemConfig::CollectResourceNames(DynArray<NameString>& names)
{
    // Compares with the whole list, including names gathered before this call, so items sharing an
    // icon add it once.
    auto addOnce = [&names](const NameString& name) {
        for (const NameString& present : names)
            if (present == name)
                return;
        names.Add(name);
    };
    for (const OstrakItemElementConfig& entry : Entries)
    {
        addOnce(entry.IconTextureName);
        addOnce(entry.TakeCraftedIconTextureName);
        addOnce(entry.FuelResourceIconTextureName);
        addOnce(entry.UseCrafterIconTextureName);
    }
}

void OstrakItemConfig::OnBeforeDeserialize(uint32_t) { Clear(); }

void OstrakItemConfig::OnAfterDeserialize(uint32_t)
{
    UpdateMaxCooldownTime();
    for (OstrakItemElementConfig& entry : Entries)
    {
        // Overwrites whatever was loaded, so this flag cannot be switched off through the data.
        entry.DisableTradeWhenEquiped = true;
        // The result name is copied from the owning entry, which keeps recipes consistent with
        // their item whatever the data held.
        for (OstrakItemElementCraftingRecipe& recipe : entry.CraftingRecipes)
            recipe.ResultItemName = entry.Name;
    }
}

void OstrakItemConfig::UpdateMaxCooldownTime()
{
    // Starting from the floor instead of the old value lets the maximum fall after a reload.
    // Cooldowns of 0.05 and 3 give 3; an empty table gives 0.1.
    MaxCooldownTime = 0.1f;
    for (const OstrakItemElementConfig& entry : Entries)
        if (entry.CooldownTime > MaxCooldownTime)
            MaxCooldownTime = entry.CooldownTime;
}

OstrakItemElementConfig* OstrakItemConfig::GetEntryByName(const NameString& name) const
{
    // The index lookup already reports a missing name, so no second error is printed here.
    const int32_t index = GetEntryIndexByName(name);
    // The pointer refers to storage inside Entries and must not be kept across a Clear or a
    // reload. The cast lets a const table hand out a modifiable entry.
    return index < 0 ? nullptr : const_cast<OstrakItemElementConfig*>(&Entries[index]);
}

int32_t OstrakItemConfig::GetEntryIndexByName(const NameString& name) const
{
    for (int i = 0; i < Entries.Size(); ++i)
        if (Entries[i].Name == name)
            return i;
    ReportMissing(name.GetText());
    return -1;
}

OstrakItemElementConfig* OstrakItemConfig::GetEntryWithName(const char* name) const
{
    for (const OstrakItemElementConfig& entry : Entries)
        if (entry.Name == name)
            return const_cast<OstrakItemElementConfig*>(&entry);
    ReportMissing(name);
    return nullptr;
}

OstrakItemElementConfig* OstrakItemConfig::GetShelterItemConfigWithName(const NameString& name) const
{
    // An empty name matches the first entry that has no shelter item.
    for (const OstrakItemElementConfig& entry : Entries)
        if (entry.ShelterItemName == name)
            return const_cast<OstrakItemElementConfig*>(&entry);
    return nullptr;
}

void OstrakItemConfig::GetEntryIndicesWithTags(const DynArray<NameString>& tags, DynArray<int32_t>& out) const
{
    // Indices are appended to what the caller passes in, so the list must be empty beforehand if
    // only these matches are wanted.
    for (int i = 0; i < Entries.Size(); ++i)
        if (Entries[i].HasAllTags(tags))
            out.Add(i);
}

void OstrakItemConfig::GetEntryNamesWithTags(const DynArray<NameString>& tags, DynArray<NameString>& out) const
{
    for (const OstrakItemElementConfig& entry : Entries)
        if (entry.HasAllTags(tags))
            out.Add(entry.Name);
}

const NameString& OstrakItemConfig::GetRandomEntryOfClass(const NameString& className) const
{
    DynArray<int32_t> indices;
    for (int i = 0; i < Entries.Size(); ++i)
        if (Entries[i].Class == className)
            indices.Add(i);
    // Returning before the draw leaves the generator's sequence untouched when the class has no
    // items.
    if (indices.Size() == 0)
        return NameString::Null;
    const uint32_t r = gRandomSeed.MultiplyCarryRandom();
    return Entries[indices[static_cast<int>(r % static_cast<uint32_t>(indices.Size()))]].Name;
}

void OstrakItemConfig::AddItemToList(DynArray<OstrakSimpleItemListEntry>& list, const NameString& name,
                                     int32_t count) const
{
    for (OstrakSimpleItemListEntry& entry : list)
        if (entry.Name == name)
        {
            entry.Count += static_cast<uint32_t>(count);
            return;
        }
    OstrakSimpleItemListEntry added;
    added.Name = name;
    // An unknown name is still appended, with index -1 and one console error from the lookup.
    // Later additions of the same name merge above and skip the lookup.
    added.Index = GetEntryIndexByName(name);
    added.Count = static_cast<uint32_t>(count);
    list.Add(added);
}

void OstrakItemPoolItemEntry::GenerateItems(DynArray<OstrakSimpleItemListEntry>& out) const
{
    GenerateItems(out, gOstrakItemConfig);
}

void OstrakItemPoolItemEntry::GenerateItems(DynArray<OstrakSimpleItemListEntry>& out,
                                            const OstrakItemConfig& config) const
{
    // Drawn before the bounds are looked at, so a call uses up this number even when the quantity
    // is fixed, zero or has no candidates.
    const uint32_t r = gRandomSeed.MultiplyCarryRandom();
    uint32_t quantity = MinQuantity;
    if (MaxQuantity >= MinQuantity)
    {
        // The whole 32-bit range has 2^32 values: the span wraps to 0.
        const uint32_t span = MaxQuantity - MinQuantity + 1u;
        // With bounds 2 and 5 the span is 4, and a draw of 10 gives 2 + 10 % 4 = 4. Both bounds
        // can be reached.
        quantity = MinQuantity + (span == 0 ? r : r % span);
    }
    if (quantity == 0)
        return;

    DynArray<int32_t> candidates;
    // Tags take precedence: once there is at least one, Name is ignored.
    if (Tags.Size() > 0)
        config.GetEntryIndicesWithTags(Tags, candidates);
    else
    {
        const int32_t index = config.GetEntryIndexByName(Name);
        if (index != -1)
            candidates.Add(index);
    }
    if (candidates.Size() == 0)
        return;

    if (UseValueInsteadOfQuantity)
    {
        // Items worth nothing would never spend the budget: they are left out.
        DynArray<int32_t> priced;
        for (int32_t index : candidates)
            if (config.Entries[index].Value > 0.0f)
                priced.Add(index);
        float budget = static_cast<float>(quantity);
        DynArray<int32_t> affordable;
        while (budget > 0.0f && priced.Size() > 0)
        {
            // Rebuilt each round, because the shrinking budget rules out more items.
            affordable.Clear();
            // Also acts as a ceiling: an item worth more than 1000 can be picked only while the
            // budget covers it, never through the fallback below.
            float cheapest = 1000.0f;
            for (int32_t index : priced)
            {
                const float value = config.Entries[index].Value;
                if (value <= budget)
                    affordable.Add(index);
                if (value < cheapest)
                    cheapest = value;
            }
            // When nothing fits the remaining budget, the cheapest items are offered anyway, so
            // the last pick may overspend. With items worth 4 and 7 and a budget of 10, picking 7
            // leaves 3; then 4 is given, leaving -1, and the loop ends. Exact float comparison
            // works because cheapest was copied from one of these values.
            if (affordable.Size() == 0)
                for (int32_t index : priced)
                    if (config.Entries[index].Value == cheapest)
                        affordable.Add(index);
            if (affordable.Size() == 0)
                return;  // every candidate costs more than 1000
            const uint32_t pick = gRandomSeed.MultiplyCarryRandom() % static_cast<uint32_t>(affordable.Size());
            const OstrakItemElementConfig& item = config.Entries[affordable[static_cast<int>(pick)]];
            config.AddItemToList(out, item.Name, 1);
            const float left = budget - item.Value;
            if (!(left < budget))
                return;  // a value too small to change the budget would never end the loop
            budget = left;
        }
        return;
    }
    // A single candidate takes the whole quantity in one step, without further draws. The cast to
    // int32_t is reversed in AddItemToList, so large quantities keep their value.
    if (candidates.Size() == 1)
    {
        config.AddItemToList(out, config.Entries[candidates[0]].Name, static_cast<int32_t>(quantity));
        return;
    }
    // Each unit is drawn separately, so a quantity of 3 may become two of one item and one of
    // another. This costs one draw per unit.
    for (uint32_t i = 0; i < quantity; ++i)
    {
        const uint32_t pick = gRandomSeed.MultiplyCarryRandom() % static_cast<uint32_t>(candidates.Size());
        config.AddItemToList(out, config.Entries[candidates[static_cast<int>(pick)]].Name, 1);
    }
}
