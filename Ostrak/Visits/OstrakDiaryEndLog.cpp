// The end-of-game log's choice of diary entries and the dwellers' fates.
#include <algorithm>
#include <cstring>

#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryConfig.h"

namespace
{
const int KIND_KV1_DWELLERDIED = 46;

// Keeps an entry with its average depression modifier so that it is computed once. BuildEndLog
// counts a weight below zero as good news and the rest as bad.
struct Weighted
{
    OstrakDiaryEntry* Entry;
    float Weight;
};

bool IsDeath(const OstrakDiaryEntry& e)
{
    return e.GetKind() == OSTRAK_DIARY_DWELLERDIED || e.GetKind() == KIND_KV1_DWELLERDIED;
}

// BuildEndLog leaves the protector's departure out of its forced entries, while BuildEndLogFates
// asks for it with the flag.
bool IsTraumaDeparture(const OstrakDiaryEntry& e, bool withProtector)
{
    if (e.GetKind() != OSTRAK_DIARY_TRAUMA)
        return false;
    const char* id = e.GetSubId();
    for (const char* fate : {"Suicide", "LeftShelter", "LeftAndRobbedShelter", "ChildLeft"})
        if (std::strcmp(id, fate) == 0)
            return true;
    return withProtector && std::strcmp(id, "ProtectorLeft") == 0;
}

bool RanAway(const OstrakDiaryEntry& e)
{
    const auto* angry = dynamic_cast<const OstrakDiaryEntryDwellerAngry*>(&e);
    return angry && angry->RunAway;
}

// An entry without a story event link is not a child event.
bool IsChildEvent(const OstrakDiaryEntry& e)
{
    const OstrakStoryEventConfigEntry* link = e.GetConfigLink();
    return link && (!link->GetEndLogChildLocalizedText().IsEmpty() || !link->GetEndLogProtectorLocalizedText().IsEmpty());
}

// Same type and sub-id, and the same kid (parent) side where the placed
// entry's story event tells child (protector) texts apart.
bool Equivalent(const OstrakDiaryEntry& placed, const OstrakDiaryEntry& other)
{
    if (std::strcmp(placed.GetKindName(), other.GetKindName()) != 0 ||
        std::strcmp(placed.GetSubId(), other.GetSubId()) != 0)
        return false;
    // If the event has a child text, a kid's entry and an adult's entry of the same type both
    // stay; without such a text the second counts as a repeat.
    const OstrakStoryEventConfigEntry* link = placed.GetConfigLink();
    if (link && !link->GetEndLogChildLocalizedText().IsEmpty() && placed.IsDwellerKid() != other.IsDwellerKid())
        return false;
    if (link && !link->GetEndLogProtectorLocalizedText().IsEmpty() &&
        placed.IsDwellerParent() != other.IsDwellerParent())
        return false;
    return true;
}

// Get turns a list item into an entry pointer, so plain lists and the weighted pool share this
// search. BuildEndLog passes the new candidate as placed, so the candidate's story event decides
// whether the sides matter.
template <class List, class Get>
bool AnyEquivalent(const OstrakDiaryEntry& placed, const List& list, Get get)
{
    for (const auto& item : list)
        if (Equivalent(placed, *get(item)))
            return true;
    return false;
}

// With both starting at 0, weights -5, 2 and 8 leave best at 8 and worst at -5, so best is the
// most depressing value. Zero moves neither.
void Track(float weight, float& best, float& worst)
{
    if (weight > 0.0f && weight > best)
        best = weight;
    if (weight <= 0.0f && weight < worst)
        worst = weight;
}

// Takes `count` entries at random from `from` into out.
void Draw(DynArray<OstrakDiaryEntry*>& from, int count, DynArray<OstrakDiaryEntry*>& out)
{
    // Draws without repeats and stops early when the source runs out, which also keeps the modulo
    // from dividing by zero. A count of zero or less takes nothing.
    for (int i = 0; i < count && from.Size() > 0; ++i)
    {
        const int index = int(gRandomSeed.MultiplyCarryRandom() % uint32_t(from.Size()));
        out.Add(from[index]);
        from.RemoveFast(index);
    }
}
}  // namespace

// Sorts the diary into forced entries, child events and a weighted pool, then spends what is left
// of the budget on a mix of good and bad news. The choice is appended to result in CompareEntries
// order; an empty diary leaves result as it was.
void OstrakDiary::BuildEndLog(DynArray<OstrakDiaryEntry*>& result) const
{
    if (Entries.Size() == 0 || !Entries.Last())
        return;
    const OstrakDiaryConfig& config = gOstrakDiaryConfig;
    int32_t budget = 0;
    int32_t childQuota = 0;
    config.GetEndLogSize(int32_t(Entries.Last()->Day), budget, childQuota);

    DynArray<OstrakDiaryEntry*> out;
    DynArray<Weighted> pool;
    DynArray<OstrakDiaryEntry*> childPool;
    const OstrakDiaryEntry* final = nullptr;
    float best = 0.0f;
    float worst = 0.0f;
    auto entryOf = [](const auto& item) -> const OstrakDiaryEntry* { return item; };
    auto weightedEntry = [](const Weighted& item) -> const OstrakDiaryEntry* { return item.Entry; };
    for (OstrakDiaryEntry* entry : Entries)
    {
        if (!entry)
            continue;
        const int kind = entry->GetKind();
        // The ending is held back from the budget and the repeat check; if there are several, the
        // last one found is kept.
        if (kind == OSTRAK_DIARY_VICTORY || kind == OSTRAK_DIARY_ESCAPED)
        {
            final = entry;
            continue;
        }
        // Fates are taken before the disabled and repeat checks, so a hidden death still appears.
        // Each costs one entry: a budget of 10 with three fates leaves 7.
        if (IsDeath(*entry) || IsTraumaDeparture(*entry, false) || (kind == OSTRAK_DIARY_DWELLERANGRY && RanAway(*entry)))
        {
            out.Add(entry);
            --budget;
            continue;
        }
        if ((entry->Flags & OSTRAK_DIARY_DISABLED) || !entry->HasEndLogText())
            continue;
        // The first of several equivalent entries in diary order wins, wherever it was put.
        if (AnyEquivalent(*entry, pool, weightedEntry) || AnyEquivalent(*entry, out, entryOf) ||
            AnyEquivalent(*entry, childPool, entryOf))
            continue;
        const OstrakStoryEventConfigEntry* link = entry->GetConfigLink();
        // Forced entries don't reduce the budget, but a forced child event uses up one place of
        // the child quota.
        if (link && link->ForceInEndLog)
        {
            out.Add(entry);
            if (IsChildEvent(*entry))
                --childQuota;
            continue;
        }
        if (IsChildEvent(*entry))
        {
            childPool.Add(entry);
            continue;
        }
        const float weight = entry->GetAverageDepressionModifier();
        pool.Add(Weighted{entry, weight});
        Track(weight, best, worst);
    }

    // Each turn takes the first and moves the last into its place.
    for (int i = 0; i < childQuota && childPool.Size() > 0; ++i)
    {
        // With A, B, C, D and a quota of 2 this takes A, then D, which has moved to the front.
        out.Add(childPool[0]);
        childPool.RemoveFast(0);
    }
    // Child events beyond the quota compete with the ordinary entries by weight.
    for (OstrakDiaryEntry* entry : childPool)
    {
        const float weight = entry->GetAverageDepressionModifier();
        pool.Add(Weighted{entry, weight});
        Track(weight, best, worst);
    }

    if (budget >= 1)
    {
        DynArray<OstrakDiaryEntry*> good;
        DynArray<OstrakDiaryEntry*> bad;
        for (int i = 0; i < pool.Size();)
        {
            const float w = pool[i].Weight;
            // Takes the entries near the extremes, with strict bounds. For a worst of -8 and a
            // span of 3, -6 is good news but -5 stays in the pool; for a best of 10 and a span of
            // 4, 7 is bad news but 6 stays.
            if (w < 0.0f && w < worst + config.PositiveEventsSpan)
                good.Add(pool[i].Entry);
            else if (w > 0.0f && w > best - config.NegativeEventsSpan)
                bad.Add(pool[i].Entry);
            else
            {
                ++i;
                continue;
            }
            // The index stays put, because another entry now sits at this position.
            pool.RemoveFast(i);
        }
        float share = 0.0f;
        int goodTarget = 0;
        if (bad.Size() > 0 || good.Size() > 0)
        {
            // Without bad news the ratio below would divide by zero, so the upper limit is used
            // directly.
            if (bad.Size() == 0)
                share = config.MaxPositiveEntriesPercentage;
            else
            {
                // With a weight of 1.5, 2 good and 5 bad entries give 0.6, inside the limits 0.3
                // and 0.7; a budget of 8 then gives 4.8, rounded to 5 good, and leaves 3 for the
                // bad.
                share = config.PositiveEntriesCountWeight * float(good.Size()) / float(bad.Size());
                if (share < config.MinPositiveEntriesPercentage)
                    share = config.MinPositiveEntriesPercentage;
                if (share > config.MaxPositiveEntriesPercentage)
                    share = config.MaxPositiveEntriesPercentage;
            }
            goodTarget = int(share * float(budget) + 0.5f);
        }
        // Tops up the good list with the lowest negative weights left; on a tie the earlier one in
        // the pool is taken.
        while (pool.Size() > 0 && good.Size() < goodTarget)
        {
            int pick = -1;
            for (int i = 0; i < pool.Size(); ++i)
                if (pool[i].Weight < 0.0f && (pick < 0 || pool[i].Weight < pool[pick].Weight))
                    pick = i;
            if (pick < 0)
                break;
            good.Add(pool[pick].Entry);
            pool.RemoveFast(pick);
        }
        // Tops up the bad list from the highest weight down. Zero counts as bad here, and on a tie
        // the later one is taken.
        while (pool.Size() > 0 && bad.Size() < budget - goodTarget)
        {
            int pick = -1;
            for (int i = 0; i < pool.Size(); ++i)
                if (pool[i].Weight >= 0.0f && (pick < 0 || pool[i].Weight >= pool[pick].Weight))
                    pick = i;
            if (pick < 0)
                break;
            bad.Add(pool[pick].Entry);
            pool.RemoveFast(pick);
        }
        // A list longer than its share is thinned at random; one that is still too short is used
        // up whole.
        Draw(good, goodTarget, out);
        Draw(bad, budget - goodTarget, out);
        if (final)
            out.Add(const_cast<OstrakDiaryEntry*>(final));
    }
    if (out.Size() >= 2)
        std::stable_sort(out.begin(), out.end(), [](const OstrakDiaryEntry* a, const OstrakDiaryEntry* b) {
            // Asking in both directions keeps two entries from each sorting before the other,
            // which the sort can't handle. Entries that compare equal keep the order in which they
            // were taken.
            return CompareEntries(a, b) < 0 && CompareEntries(b, a) > 0;
        });
    for (OstrakDiaryEntry* entry : out)
        result.Add(entry);
}

void OstrakDiary::BuildEndLogFates(DynArray<OstrakDiaryEntry*>& out) const
{
    // Two walks put the war's end ahead of the personal fates, and each part keeps diary order.
    // Disabled entries are included.
    for (OstrakDiaryEntry* entry : Entries)
        if (entry && entry->GetKind() == OSTRAK_DIARY_WARENDED)
            out.Add(entry);
    for (OstrakDiaryEntry* entry : Entries)
        if (entry && (IsDeath(*entry) || IsTraumaDeparture(*entry, true) ||
                      (entry->GetKind() == OSTRAK_DIARY_DWELLERANGRY && RanAway(*entry))))
            out.Add(entry);
}
