/*
 * Builds the category groups of an inventory wholly inside the constructor, after which the object
 * is only read. A first pass creates the configured groups and "Other", a second appends each
 * element's address to its group, and a last one sorts every group with ElementBefore. Sorting
 * comes last because it needs complete groups.
 */
#include "Ostrak/Items/OstrakInventoryGroups.h"

#include "Core/MiddlePivotQuickSort.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/Items/OstrakInventoryElement.h"

namespace
{
int IndexOf(const DynArray<NameString>& names, const NameString& name)
{
    // The first match wins. A name that is not in the list gives -1, which CompareElements sorts
    // ahead of index 0.
    for (int i = 0; i < names.Size(); ++i)
        if (names[i] == name)
            return i;
    return -1;
}

// Primary category index, secondary category index (absent: -1), then the
// item's name.
int CompareElements(const OstrakInventoryElement* a, const OstrakInventoryElement* b)
{
    // Elements without a definition compare as if their categories and name were empty, so the
    // order stays total.
    const OstrakItemElementConfig* x = a->GetDefinition();
    const OstrakItemElementConfig* y = b->GetDefinition();
    const NameString none;
    const int px = IndexOf(gOstrakItemConfig.PrimaryCategories, x ? x->PrimaryCategory : none);
    const int py = IndexOf(gOstrakItemConfig.PrimaryCategories, y ? y->PrimaryCategory : none);
    if (px != py)
        return px < py ? -1 : 1;
    const int sx = IndexOf(gOstrakItemConfig.SecondaryCategories, x ? x->SecondaryCategory : none);
    const int sy = IndexOf(gOstrakItemConfig.SecondaryCategories, y ? y->SecondaryCategory : none);
    if (sx != sy)
        return sx < sy ? -1 : 1;
    return (x ? x->Name : none).Compare(y ? y->Name : none);
}

// An element goes before the pivot when it does not compare greater.
bool ElementBefore(const OstrakInventoryElement* element, const OstrakInventoryElement* pivot)
{
    // The relation also holds between an element and itself, so it is not the strict order that
    // std::sort demands.
    return CompareElements(element, pivot) <= 0;
}
}  // namespace

OstrakInventoryGroups::OstrakInventoryGroups(const OstrakInventoryContainer& inventory)
{
    for (const NameString& category : gOstrakItemConfig.PrimaryCategories)
    {
        Groups.Add(OstrakInventoryGroup());
        Groups[Groups.Size() - 1].Category = category;
    }
    const NameString other("Other");
    Groups.Add(OstrakInventoryGroup());
    Groups[Groups.Size() - 1].Category = other;
    for (int e = 0; e < inventory.GetElementCount(); ++e)
    {
        const OstrakInventoryElement& element = inventory.GetElement(e);
        const OstrakItemElementConfig* definition = element.GetDefinition();
        // A missing definition and an empty category text both lead to "Other".
        const NameString category =
            definition && definition->PrimaryCategory.GetTextSafe()[0] ? definition->PrimaryCategory : other;
        int g = 0;
        while (g < Groups.Size() && !(Groups[g].Category == category))
            ++g;
        // With three configured categories "Other" has index 3, so the first unknown category is
        // appended as index 4, which equals g.
        if (g == Groups.Size())
        {
            Groups.Add(OstrakInventoryGroup());
            Groups[g].Category = category;
        }
        Groups[g].Elements.Add(&element);
    }
    // Groups of fewer than two elements are skipped; an empty one would pass -1 as its last index.
    for (OstrakInventoryGroup& group : Groups)
        if (group.Elements.Size() > 1)
            MiddlePivotQuickSort(group.Elements, 0, group.Elements.Size() - 1, ElementBefore);
}

const OstrakInventoryGroup* OstrakInventoryGroups::FindGroup(const NameString& category) const
{
    for (const OstrakInventoryGroup& group : Groups)
        if (group.Category == category)
            return &group;
    return nullptr;
}
