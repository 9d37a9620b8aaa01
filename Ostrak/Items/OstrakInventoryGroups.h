// OstrakInventoryGroups: an inventory's elements grouped by their items'
// primary category for the item screens: one group per category of the
// item configuration, in its order, then "Other" (items without a
// category), then one group per unknown category as met. Each group is
// sorted by primary category, secondary category and item name. The groups
// point into the inventory, which must outlive them and stay unchanged.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"

class OstrakInventoryContainer;
class OstrakInventoryElement;

struct OstrakInventoryGroup
{
    NameString Category;
    DynArray<const OstrakInventoryElement*> Elements;  // not owned
};

class OstrakInventoryGroups
{
public:
    explicit OstrakInventoryGroups(const OstrakInventoryContainer& inventory);

    int GetGroupCount() const { return Groups.Size(); }
    const OstrakInventoryGroup& GetGroup(int index) const { return Groups[index]; }
    // The group of that category, or null.
    const OstrakInventoryGroup* FindGroup(const NameString& category) const;

private:
    DynArray<OstrakInventoryGroup> Groups;
};
