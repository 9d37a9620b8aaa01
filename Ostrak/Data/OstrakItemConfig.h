// OstrakItemConfig: the global table of item types (gOstrakItemConfig),
// loaded from "common/OstrakItemConfig.bin" and read-only afterwards. Items
// are found by interned name, text, shelter-item template, tags or inventory
// class; item pools (OstrakItemPoolItemEntry) expand into item lists with
// quantities drawn from the shared multiply-with-carry generator.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"

struct OstrakSimpleItemListEntry;
class OstrakItemConfig;

struct OstrakInventoryClassConfig
{
    NameString Name;
    // Items of the class may be used more than once on the same day.
    bool MultipleUseSameDay = false;

    RTTI_DECLARE_RECORD(OstrakInventoryClassConfig)
};

// One line of an item pool: an item by Name, or with Tags every item that
// carries all of them, in a quantity drawn between the bounds (a number of
// units, or a value budget with UseValueInsteadOfQuantity).
struct OstrakItemPoolItemEntry
{
    NameString Name;
    DynArray<NameString> Tags;
    uint32_t MinQuantity = 0;
    uint32_t MaxQuantity = 0;
    bool UseValueInsteadOfQuantity = false;

    // Draws the quantity and adds the items to `out` (merging equal names).
    // Bounds the wrong way round give MinQuantity; a value budget spends
    // itself only on candidates worth more than 0 and stops when none is left
    // or the budget no longer shrinks.
    void GenerateItems(DynArray<OstrakSimpleItemListEntry>& out) const;
    void GenerateItems(DynArray<OstrakSimpleItemListEntry>& out, const OstrakItemConfig& config) const;

    RTTI_DECLARE_RECORD(OstrakItemPoolItemEntry)
};

class OstrakItemConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakItemConfig)
public:
    OstrakItemConfig() = default;
    ~OstrakItemConfig() override = default;
    OstrakItemConfig(const OstrakItemConfig&) = delete;
    OstrakItemConfig& operator=(const OstrakItemConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakItemConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Items Config"; }
    // Empties the entries, classes and categories; the two numbers stay.
    void Clear() override;
    void PreloadTemplates() override;
    void CollectResourceNames(DynArray<NameString>& names) override;
    virtual const char* GetClassName() const { return "OstrakItemConfig"; }
    // Every load starts from an empty table...
    void OnBeforeDeserialize(uint32_t flags) override;
    // ...and ends by deriving MaxCooldownTime, forbidding trade of equipped
    // units and naming every recipe's result after its item.
    void OnAfterDeserialize(uint32_t flags) override;

    // The first entry of that name; null and one console error when none.
    OstrakItemElementConfig* GetEntryByName(const NameString& name) const;
    // Its index in Entries; -1 and the same error when none.
    int32_t GetEntryIndexByName(const NameString& name) const;
    // By text, compared case-sensitively (null equals the empty name).
    OstrakItemElementConfig* GetEntryWithName(const char* name) const;
    // The first entry whose ShelterItemName is that name; null, silently.
    OstrakItemElementConfig* GetShelterItemConfigWithName(const NameString& name) const;
    // The same for a text, interned before the lookup.
    OstrakItemElementConfig* GetShelterItemConfigWithName(const char* name) const
    {
        return GetShelterItemConfigWithName(NameString(name));
    }
    // Append the indices / names of the entries carrying every tag, in order.
    void GetEntryIndicesWithTags(const DynArray<NameString>& tags, DynArray<int32_t>& out) const;
    void GetEntryNamesWithTags(const DynArray<NameString>& tags, DynArray<NameString>& out) const;
    // The name of an entry of that class drawn uniformly (one draw), or the
    // empty name without drawing when no entry has the class.
    const NameString& GetRandomEntryOfClass(const NameString& className) const;
    // Adds `count` units of `name` to the entry of that name, or appends one.
    void AddItemToList(DynArray<OstrakSimpleItemListEntry>& list, const NameString& name, int32_t count) const;
    // MaxCooldownTime = the largest CooldownTime of all entries, at least 0.1.
    void UpdateMaxCooldownTime();

    DynArray<OstrakItemElementConfig> Entries;
    DynArray<OstrakInventoryClassConfig> Classes;
    DynArray<NameString> PrimaryCategories;
    DynArray<NameString> SecondaryCategories;
    int32_t MinPowerLevelToRunForCrafting = 2;
    float MaxCooldownTime = 0.1f;
};

extern OstrakItemConfig gOstrakItemConfig;
