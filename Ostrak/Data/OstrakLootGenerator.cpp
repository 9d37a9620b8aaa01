/*
 * Turns a loot definition into a list of item names with counts, and hands the units of such a
 * list to the containers of the running scene. Generate runs the fixed pool first and the random
 * draws second, both adding through AddToList so that equal names merge. Distribute is a separate
 * step on a list from the caller: it collects the containers, scores them for a unit and records
 * the placed value in Fill, which steers the next choice. Item values and tags come from
 * gOstrakItemConfig.
 */
#include "Ostrak/Data/OstrakLootGenerator.h"

#include <cfloat>

#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"

namespace
{
// Generate owns the flag and hands it to both passes, so only the first worthless candidate of a
// call is named.
void ReportWorthless(bool& reported, const NameString& item)
{
    if (reported)
        return;
    reported = true;
    GameConsole::PrintError(4, "LootGenerator: Item [%s] is worth nothing and is left out of value draws",
                            item.GetText() ? item.GetText() : "");
}

// A missing timeline name counts as not being in the story.
bool IsStoryTimeline()
{
    const char* name = gOstrakGameDelegate.GetTimelineName();
    return name && NameString(name) == NameString("KV_Story1");
}
}  // namespace

// Merging by name lets callers add one unit at a time: three single picks of the same item end as
// one entry with 3 more units.
void OstrakLootGenerator::AddToList(DynArray<OstrakSimpleItemListEntry>& list, const NameString& name, uint32_t count)
{
    for (OstrakSimpleItemListEntry& entry : list)
        if (entry.Name == name)
        {
            entry.Count += count;
            return;
        }
    list.Add(OstrakSimpleItemListEntry(name, count));
}

void OstrakLootGenerator::FilterByGroup(DynArray<int32_t>& candidates) const
{
    // Walking down from the last index stays valid after a removal, since only entries already
    // checked can take the freed place.
    for (int i = candidates.Size() - 1; i >= 0; --i)
        if (gOstrakItemConfig.Entries[candidates[i]].MinLootLocationGroup > GroupLimit)
            candidates.RemoveFast(i);
}

void OstrakLootGenerator::Generate(DynArray<OstrakSimpleItemListEntry>& list) const
{
    if (!Definition)
        return;
    bool reportedWorthless = false;
    GenerateFixedPool(list, reportedWorthless);
    GenerateRandomDraws(list, reportedWorthless);
}

void OstrakLootGenerator::GenerateFixedPool(DynArray<OstrakSimpleItemListEntry>& list, bool& reportedWorthless) const
{
    const DynArray<OstrakItemElementConfig>& items = gOstrakItemConfig.Entries;
    for (const OstrakItemPoolItemEntry& entry : Definition->FixedPool)
    {
        // Both bounds are included: 2 to 4 gives 2 + r % 3, so 2, 3 or 4. A maximum of 0, or one
        // below the minimum, leaves the quantity at 0; the check also keeps the subtraction from
        // wrapping around.
        uint32_t quantity = 0;
        if (entry.MaxQuantity != 0 && entry.MaxQuantity >= entry.MinQuantity)
            quantity = entry.MinQuantity +
                       gRandomSeed.MultiplyCarryRandom() % (entry.MaxQuantity - entry.MinQuantity + 1u);

        DynArray<int32_t> candidates;
        if (entry.Tags.Size() == 0)
        {
            const int32_t index = gOstrakItemConfig.GetEntryIndexByName(entry.Name);
            if (index >= 0)
                candidates.Add(index);
        }
        else
        {
            // The definition is const, so the extra tag goes into a copy. It limits tagged fixed
            // entries to scavengable items; an item given by name needs no such tag.
            DynArray<NameString> tags(entry.Tags);
            tags.Add(NameString("Scavengable"));
            gOstrakItemConfig.GetEntryIndicesWithTags(tags, candidates);
        }
        // The limit also applies to an item given by name, so a fixed entry can yield nothing.
        FilterByGroup(candidates);
        if (candidates.Size() == 0)
            continue;

        if (!entry.UseValueInsteadOfQuantity)
        {
            // A lone candidate takes the whole quantity in one step without a random number, and
            // with a quantity of 0 it still goes through AddToList. Several candidates are drawn
            // anew for each unit, so 5 units can spread over different items.
            if (candidates.Size() == 1)
                AddToList(list, items[candidates[0]].Name, quantity);
            else
                for (uint32_t unit = 0; unit < quantity; ++unit)
                {
                    const uint32_t pick = gRandomSeed.MultiplyCarryRandom() % uint32_t(candidates.Size());
                    AddToList(list, items[candidates[int(pick)]].Name, 1);
                }
            continue;
        }

        // A value budget spends itself on candidates that are worth something.
        for (int i = candidates.Size() - 1; i >= 0; --i)
            if (!(items[candidates[i]].Value > 0.0f))
            {
                ReportWorthless(reportedWorthless, items[candidates[i]].Name);
                candidates.Remove(i);
            }
        // The quantity is now an amount of value, spent at the plain Value of the items, without
        // ValueMul. A candidate worth 0 would never use it up, which is why those were removed
        // first.
        float budget = float(quantity);
        DynArray<int32_t> choice;
        while (budget > 0.0f && candidates.Size() > 0)
        {
            choice.Clear();
            float cheapest = 1000.0f;
            for (int32_t c : candidates)
            {
                if (items[c].Value <= budget)
                    choice.Add(c);
                if (items[c].Value < cheapest)
                    cheapest = items[c].Value;
            }
            // When nothing fits the rest of the budget, one of the cheapest is taken, so the last
            // pick may overshoot: with 5 left and candidates worth 8 and 12, the 8 is added and
            // the budget ends at -3.
            if (choice.Size() == 0)
                for (int32_t c : candidates)
                    if (items[c].Value == cheapest)
                        choice.Add(c);
            if (choice.Size() == 0)
                break;  // every candidate costs more than the cap: nothing is cheapest
            const uint32_t pick = gRandomSeed.MultiplyCarryRandom() % uint32_t(choice.Size());
            const OstrakItemElementConfig& item = items[choice[int(pick)]];
            AddToList(list, item.Name, 1);
            budget -= item.Value;
        }
    }
}

void OstrakLootGenerator::GenerateRandomDraws(DynArray<OstrakSimpleItemListEntry>& list, bool& reportedWorthless) const
{
    const uint32_t minItems = Definition->MinRandomItems;
    const uint32_t maxItems = Definition->MaxRandomItems;
    if (maxItems == 0 || maxItems < minItems)
        return;
    uint32_t bound = minItems;
    // Equal bounds skip the draw, since a remainder by 0 is undefined. Otherwise the maximum
    // itself is not reached: 3 and 6 give 3, 4 or 5.
    if (maxItems - minItems >= 1)
        bound = minItems + gRandomSeed.MultiplyCarryRandom() % (maxItems - minItems);

    const DynArray<OstrakItemElementConfig>& items = gOstrakItemConfig.Entries;
    DynArray<int32_t> candidates;
    if (Definition->RandomPool.Size() > 0)
    {
        // An item matched by two pool entries is listed twice and so carries twice the weight.
        // Unlike in the fixed pool, tagged entries here are not limited to scavengable items.
        for (const OstrakRandomItemPoolItemEntry& entry : Definition->RandomPool)
        {
            DynArray<int32_t> found;
            if (entry.Tags.Size() == 0)
            {
                const int32_t index = gOstrakItemConfig.GetEntryIndexByName(entry.Name);
                if (index >= 0)
                    found.Add(index);
            }
            else
                gOstrakItemConfig.GetEntryIndicesWithTags(entry.Tags, found);
            for (int32_t index : found)
                if (items[index].MinLootLocationGroup <= GroupLimit)
                    candidates.Add(index);
        }
    }
    else
    {
        DynArray<NameString> scavengable;
        scavengable.Add(NameString("Scavengable"));
        DynArray<int32_t> found;
        gOstrakItemConfig.GetEntryIndicesWithTags(scavengable, found);
        for (int32_t index : found)
            if (items[index].MinLootLocationGroup <= GroupLimit)
                candidates.Add(index);
    }

    // Draw values; the worthless take no part.
    DynArray<float> values;
    float total = 0.0f;
    for (int32_t index : candidates)
    {
        // The values run parallel to the candidates, so a worthless item still gets its slot. The
        // draw weight is the reciprocal of the multiplied value: items worth 2 and 4 weigh 0.5 and
        // 0.25, so the cheaper one is favoured two to one.
        const float v = Definition->GetValueMul(items[index].Name) * items[index].Value;
        values.Add(v);
        if (v > 0.0f)
            total += 1.0f / v;
        else
            ReportWorthless(reportedWorthless, items[index].Name);
    }

    // The bound counts draws, or value when UseValueInRandomPoolBounds is set; in that case the
    // last item may take the budget below 0.
    float budget = float(bound);
    while (budget > 0.0f)
    {
        // The point t is located by adding up the weights: with 0.5 and 0.25, a t of 0.6 passes
        // the first sum of 0.5 and stops at the second, 0.75.
        const float t = total * gRandomSeed.CongruentialRandom();
        float sum = 0.0f;
        int chosen = -1;
        for (int i = 0; i < candidates.Size(); ++i)
        {
            // These items were left out of the total, so the walk must skip them too; this also
            // avoids dividing by 0.
            if (!(values[i] > 0.0f))
                continue;
            sum += 1.0f / values[i];
            if (t <= sum)
            {
                chosen = i;
                break;
            }
        }
        if (chosen < 0)
        {
            // Nothing reached (no candidate worth anything, or rounding at
            // the end of the walk): the draw still spends one unit.
            budget -= 1.0f;
            continue;
        }
        AddToList(list, items[candidates[chosen]].Name, 1);
        budget -= Definition->UseValueInRandomPoolBounds ? values[chosen] : 1.0f;
    }
}

void OstrakLootGenerator::CollectContainers(DynArray<LootContainerInfo>& containers)
{
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (Entity* entity : entities)
    {
        // The type check must come before the cast, because the collected entities are not limited
        // to items.
        if (!types.IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
            continue;
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(entity);
        if (!item->Host.HasListener(OSTRAK_EVENT_GETLOOTINFO, true))
            continue;
        // The event fills the record in place. The reference is taken after Add, which may move
        // the storage, and is not used past the next Add.
        containers.Add(LootContainerInfo());
        LootContainerInfo& info = containers[containers.Size() - 1];
        info.Container = item;
        item->Host.SendEvent(OSTRAK_EVENT_GETLOOTINFO, &info.Info, true);
    }
}

// With a capacity of 10 and a fill of 8, a unit worth 3 does not fit; a matching name entry is
// then ignored, and of two matching tags weighing 2 and 5 the result is 5.
float OstrakLootGenerator::GetContainerWeight(const LootContainerInfo& container, const NameString& item, float value,
                                              const DynArray<NameString>& itemTags)
{
    const OstrakLootInfo& info = container.Info;
    const bool fits = container.Fill + value <= info.MaxTotalValue;
    float weight = -1.0f;
    for (int i = 0; i < info.Names.Size(); ++i)
    {
        const bool isTag = i < info.TagFlags.Size() && info.TagFlags[i];
        const bool match = isTag ? itemTags.Contains(info.Names[i]) : info.Names[i] == item;
        if (!match)
            continue;
        const float w = i < info.Weights.Size() ? info.Weights[i] : 0.0f;
        // While the unit fits, the first match decides even if a later one weighs more, so the
        // order of the accepted entries matters.
        if (fits)
            return w;
        if (isTag && w > weight)
            weight = w;
    }
    return weight;
}

int OstrakLootGenerator::ChooseContainer(const DynArray<LootContainerInfo>& containers, const NameString& item,
                                         float value, const DynArray<NameString>& itemTags) const
{
    // The weights are gathered in a pass of their own because the scores below need the best of
    // them.
    DynArray<float> weights;
    float best = 0.0f;
    for (const LootContainerInfo& container : containers)
    {
        const float weight = GetContainerWeight(container, item, value, itemTags);
        weights.Add(weight);
        if (weight > best)
            best = weight;
    }

    const float distortion = Definition ? Definition->MaxContainerWeightDistortion : 0.0f;
    int choice = -1;
    int fallback = -1;
    float choiceScore = 0.0f;
    float fallbackScore = 0.0f;
    for (int i = 0; i < containers.Size(); ++i)
    {
        const float w = weights[i];
        if (!(w > 0.0f))
            continue;
        const float capacity = containers[i].Info.MaxTotalValue;
        const float free = capacity > 0.0f ? 1.0f - containers[i].Fill / capacity : 0.0f;
        // Without distortion no random number is drawn. A distortion above 1 acts as 1.
        float k = 1.0f;
        if (distortion > 0.0f)
            k = 1.0f - (distortion < 1.0f ? distortion : 1.0f) * gRandomSeed.CongruentialRandom();
        // The free share is scaled by the best weight, so an empty container can beat a better
        // match. With weights 4 and 3, the first half full and the second empty, the undistorted
        // scores are 4 + 2 = 6 and 3 + 4 = 7. An overfilled container has a negative share, and a
        // score at or below 0 is not chosen.
        const float score = w * k + best * free;
        if (score > choiceScore)
        {
            choiceScore = score;
            choice = i;
        }
        // The undistorted score serves when distortion leaves no container with a score above 0.
        // The strict comparison keeps the earlier container on a tie.
        const float plain = w + best * free;
        if (plain > fallbackScore)
        {
            fallbackScore = plain;
            fallback = i;
        }
    }
    return choice >= 0 ? choice : fallback;
}

void OstrakLootGenerator::Distribute(DynArray<OstrakSimpleItemListEntry>& list) const
{
    for (const OstrakSimpleItemListEntry& entry : list)
        GameConsole::PrintWarning(2, "[%s]\t[%u]", entry.Name.GetText() ? entry.Name.GetText() : "", entry.Count);
    DynArray<LootContainerInfo> containers;
    CollectContainers(containers);

    const bool story = IsStoryTimeline();
    const NameString brokenToy("BrokenToy");
    // The loop header does not advance, because removing an entry brings the next one to the same
    // index; each path either removes or steps on.
    for (int e = 0; e < list.Size();)
    {
        OstrakSimpleItemListEntry& entry = list[e];
        // Both passes skip this item in the story timeline, so the caller still finds it in the
        // list afterwards.
        if (story && entry.Name == brokenToy)
        {
            ++e;
            continue;
        }
        const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryWithName(entry.Name.GetText());
        // Without item data there is no value or tag to match, so the entry waits for the random
        // pass, which needs only the name.
        if (!item)
        {
            GameConsole::PrintError(4, "LootGenerator: Item [%s] not found!", entry.Name.GetText() ? entry.Name.GetText() : "");
            ++e;
            continue;
        }
        const float value = (Definition ? Definition->GetValueMul(item->Name) : 1.0f) * item->Value;
        while (entry.Count != 0)
        {
            // The choice is made again for each unit, since the last one changed the container's
            // free share and may have filled it. Units that find no container stay in the count
            // for the second pass.
            const int chosen = ChooseContainer(containers, item->Name, value, item->Tags);
            if (chosen < 0)
                break;
            if (OstrakItemEntity* container = containers[chosen].Container.Get())
                container->AddItemsToContainer(item->Name, 1);
            containers[chosen].Fill += value;
            --entry.Count;
        }
        if (entry.Count == 0)
            list.Remove(e);
        else
            ++e;
    }

    // The random pick takes a remainder by the container count, so it must not run with none.
    if (containers.Size() == 0)
        return;
    for (int e = 0; e < list.Size();)
    {
        OstrakSimpleItemListEntry& entry = list[e];
        if (story && entry.Name == brokenToy)
        {
            ++e;
            continue;
        }
        GameConsole::PrintWarning(4, "LootGenerator: Item [%s] of quantity [%d] has no designated container and is placed randomly",
                                  entry.Name.GetText() ? entry.Name.GetText() : "", int(entry.Count));
        // Capacity, weights and Fill play no part in this pass.
        for (uint32_t unit = 0; unit < entry.Count; ++unit)
        {
            const uint32_t pick = gRandomSeed.MultiplyCarryRandom() % uint32_t(containers.Size());
            if (OstrakItemEntity* container = containers[int(pick)].Container.Get())
                container->AddItemsToContainer(entry.Name, 1);
        }
        list.Remove(e);
    }
}
