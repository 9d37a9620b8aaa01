/*
 * Registers the running timeline and its rule records with the property system, and fills the
 * timeline from a definition. SetFromDefinition empties the lists, copies the definition's records
 * one by one into the run-time ones, sorts the major events and replaces the winter curve's name
 * with the curve's points. The result holds no pointer to the definition, and data kept only
 * there, such as the memory holes, does not reach the timeline.
 */
#include "Ostrak/Data/OstrakTimeline.h"

#include <utility>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakTimelineDef.h"

RTTI_IMPLEMENT_RECORD(OstrakTimeline, "The running game's timeline")

void OstrakTimeline::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTimeline C;
    m->AddEnumProperty("WarDurationInDays", &C::WarDurationInDays, 0, nullptr, "Length of the war in days");
    // SortMajorEvents runs only from SetFromDefinition, so code that adds an event elsewhere must
    // itself keep the latest day first.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakMajorEvent>>(
        "MajorEvents", &C::MajorEvents, 0x100000, nullptr, "Major events, latest first");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakVanishItemRule>>(
        "VanishItemRules", &C::VanishItemRules, 0x100000, nullptr, "Vanishing items");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemPriceChangeRule>>(
        "ItemPriceChangeRules", &C::ItemPriceChangeRules, 0x100000, nullptr, "Price multipliers");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakBlockingLocationsRule>>(
        "BlockingLocationsRules", &C::BlockingLocationsRules, 0x100000, nullptr, "Blocked location days");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTemperatureSettings>>(
        "TemperatureSet", &C::TemperatureSet, 0x500000, nullptr, "Outside temperature points");
}

RTTI_IMPLEMENT_RECORD(OstrakMajorEvent, "A major event of the running war")

void OstrakMajorEvent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakMajorEvent C;
    m->AddEnumProperty("Day", &C::Day, 0, nullptr, "Day of the war on which the event begins");
    // The definition records use the same name table, so both sides spell an id alike. The cast
    // only fits the parameter type: the array is const and must not be written through it.
    m->AddEnumProperty("MajorEventID", &C::MajorEventID, 128, const_cast<char**>(OstrakMajorEventNames),
                       "Which event");
}

RTTI_IMPLEMENT_RECORD(OstrakVanishItemRule, "Items vanishing during a range of days")

void OstrakVanishItemRule::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVanishItemRule C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemTags", &C::ItemTags, 0x100000, nullptr,
                                                                       "Tags selecting the items");
    m->AddIntProperty("Value", &C::Value, 0, nullptr, "Total value of vanished items");
    m->AddIntProperty("From", &C::From, 0, nullptr, "From which day rule is valid, inclusive");
    m->AddIntProperty("To", &C::To, 0, nullptr, "To which day rule is valid, inclusive");
}

RTTI_IMPLEMENT_RECORD(OstrakItemPriceChangeRule, "A price multiplier during a range of days")

void OstrakItemPriceChangeRule::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemPriceChangeRule C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemNames", &C::ItemNames, 0x100000,
                                                                       nullptr, "Item type names");
    m->AddFloatProperty("PriceMult", &C::PriceMult, 0, nullptr, "Price multiplier");
    m->AddIntProperty("From", &C::From, 0, nullptr, "From which day rule is valid, inclusive");
    m->AddIntProperty("To", &C::To, 0, nullptr, "To which day rule is valid, inclusive");
}

RTTI_IMPLEMENT_RECORD(OstrakBlockingLocationsRule, "Days on which blockable locations are closed")

void OstrakBlockingLocationsRule::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakBlockingLocationsRule C;
    m->AddIntProperty("From", &C::From, 0, nullptr, "From which day rule is valid, inclusive");
    m->AddIntProperty("To", &C::To, 0, nullptr, "To which day rule is valid, inclusive");
}

void OstrakTimeline::Clear()
{
    MajorEvents.Reset();
    VanishItemRules.Reset();
    ItemPriceChangeRules.Reset();
    BlockingLocationsRules.Reset();
    TemperatureSet.Reset();
}

void OstrakTimeline::SetFromDefinition(const OstrakTimelineDef* definition)
{
    SetFromDefinition(definition, gOstrakWinterConfig);
}

void OstrakTimeline::SetFromDefinition(const OstrakTimelineDef* definition, const OstrakWinterConfig& winter)
{
    // The loops below append, so without this a second call would add the new rules to the old
    // ones. It stands before the null test so that a null definition still drops the previous
    // rules.
    Clear();
    if (!definition)
        return;
    WarDurationInDays = definition->WarDurationInDays;

    for (const OstrakMajorEventConfig& config : definition->MajorEventConfig)
    {
        OstrakMajorEvent event;
        event.Day = config.Day;
        event.MajorEventID = config.MajorEventID;
        MajorEvents.Add(event);
    }
    if (MajorEvents.Size() >= 2)
        SortMajorEvents(0, MajorEvents.Size() - 1);

    for (const OstrakItemPriceDefinition& price : definition->ItemPriceDefs)
    {
        // Definition and rule are separate types, hence the copy field by field; a field added to
        // both needs a line here too, or the rule keeps its default.
        OstrakItemPriceChangeRule rule;
        rule.ItemNames = price.ItemNames;
        rule.PriceMult = price.PriceMult;
        rule.From = price.From;
        rule.To = price.To;
        ItemPriceChangeRules.Add(rule);
    }
    for (const OstrakVanishItemDefinition& vanish : definition->VanishItems)
    {
        OstrakVanishItemRule rule;
        rule.ItemTags = vanish.ItemTags;
        rule.Value = vanish.Value;
        rule.From = vanish.From;
        rule.To = vanish.To;
        // Zero keeps the definition's absolute Value; a share above 0 would have a new game
        // replace it.
        rule.VanishShare = 0.0f;
        VanishItemRules.Add(rule);
    }
    for (const OstrakBlockingLocations& blocked : definition->BlockedLocations)
    {
        OstrakBlockingLocationsRule rule;
        rule.From = blocked.From;
        rule.To = blocked.To;
        BlockingLocationsRules.Add(rule);
    }

    // An unknown curve name gives a null entry and leaves the set empty, since Clear has already
    // removed the former points.
    if (const OstrakWinterConfigEntry* entry = winter.FindEntry(definition->WinterConfigEntryName))
        for (const OstrakTemperatureSettings& point : entry->TemperatureSet)
            TemperatureSet.Add(point);
}

// Latest Day first; events of one day end in the order this quicksort leaves
// them, which decides the one presented.
void OstrakTimeline::SortMajorEvents(int lo, int hi)
{
    while (lo < hi)
    {
        // The pivot is copied out because its slot is at once overwritten with the last element,
        // which frees the place at hi. Days 3, 10, 7 give pivot 10 and become 10, 7, 3 after the
        // first pass.
        const int m = (lo + hi) / 2;
        const OstrakMajorEvent pivot = MajorEvents[m];
        MajorEvents[m] = MajorEvents[hi];
        int i = lo;
        // Everything before i has a day not earlier than the pivot's. Equal days move left too, so
        // the sort is not stable: two events A, B of the same day come out as B, A.
        for (int j = lo; j < hi; ++j)
            if (MajorEvents[j].Day >= pivot.Day)
            {
                std::swap(MajorEvents[j], MajorEvents[i]);
                ++i;
            }
        MajorEvents[hi] = MajorEvents[i];
        MajorEvents[i] = pivot;
        // The pivot at i is final. The left part is sorted by recursion and the right part by the
        // next turn of the loop; an empty part has lo above hi and ends at once.
        SortMajorEvents(lo, i - 1);
        lo = i + 1;
    }
}
