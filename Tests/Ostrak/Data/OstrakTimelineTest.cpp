/*
 * Checks how a timeline is filled from a definition and a set of winter curves, and how it
 * survives being written and read back. Small builders make the inputs: a definition with unsorted
 * events and one rule of each kind, and curves that differ by name and first temperature.
 * SetFromDefinition joins the two, using the winter name in the definition to find the curve. The
 * resulting event order is condensed into a string of letters, which both tests compare. The round
 * trip starts from the same inputs and reads into a fresh timeline.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakTimeline.h"
#include "Ostrak/Data/OstrakTimelineDef.h"
#include "Ostrak/Data/OstrakWinterConfig.h"

namespace
{
// The day comes first, then the id. Both are plain integers, so swapped arguments would still
// compile.
OstrakMajorEventConfig Event(uint32_t day, uint32_t id)
{
    OstrakMajorEventConfig event;
    event.Day = day;
    event.MajorEventID = id;
    return event;
}

// Turns ids into letters, 0 into A and 3 into D, so a whole order fits in one comparison. Ids have
// to stay below 26 to give letters.
std::string Order(const OstrakTimeline& timeline)
{
    std::string out;
    for (const OstrakMajorEvent& event : timeline.MajorEvents)
        out += static_cast<char>('A' + event.MajorEventID);
    return out;
}

OstrakTimelineDef MakeDefinition()
{
    OstrakTimelineDef definition;
    definition.WarDurationInDays = 40;
    definition.WinterConfigEntryName = NameString("Cold");
    // A (day 5), B (12), C (1), D (12): the ids 0..3 name them.
    definition.MajorEventConfig.Add(Event(5, 0));
    // B and D share day 12 on purpose, to pin down how the sort treats a tie.
    definition.MajorEventConfig.Add(Event(12, 1));
    definition.MajorEventConfig.Add(Event(1, 2));
    definition.MajorEventConfig.Add(Event(12, 3));
    OstrakVanishItemDefinition vanish;
    vanish.ItemTags.Add(NameString("Food"));
    vanish.Value = 10;
    vanish.From = 2;
    vanish.To = 6;
    definition.VanishItems.Add(vanish);
    OstrakItemPriceDefinition price;
    price.ItemNames.Add(NameString("Knife"));
    price.PriceMult = 1.5f;
    // Equal ends make a rule that covers the single day 3.
    price.From = price.To = 3;
    definition.ItemPriceDefs.Add(price);
    OstrakBlockingLocations blocked;
    blocked.From = 3;
    blocked.To = 5;
    definition.BlockedLocations.Add(blocked);
    return definition;
}

// Every curve has points on days 0 and 10 and ends at -10, so the first temperature is what tells
// two curves of the same name apart.
void AddCurve(OstrakWinterConfig& winter, const char* name, float first)
{
    OstrakWinterConfigEntry entry;
    entry.Name = NameString(name);
    for (uint32_t day : {0u, 10u})
    {
        OstrakTemperatureSettings point;
        point.Day = day;
        point.Temperature = day == 0 ? first : -10.0f;
        entry.TemperatureSet.Add(point);
    }
    winter.Entries.Add(entry);
}
}  // namespace

TEST(OstrakTimelineTest, SetFromDefinitionCopiesSortsAndTakesTheWinterCurve)
{
    OstrakWinterConfig winter;
    AddCurve(winter, "Mild", 20.0f);
    AddCurve(winter, "Cold", 10.0f);
    AddCurve(winter, "Cold", 30.0f);
    const OstrakTimelineDef definition = MakeDefinition();

    OstrakTimeline timeline;
    EXPECT_EQ(timeline.WarDurationInDays, 25u);
    // The second pass fills the same timeline again, which would double the lists if they were
    // appended to instead of replaced.
    for (int pass = 0; pass < 2; ++pass)
    {
        timeline.SetFromDefinition(&definition, winter);
        EXPECT_EQ(timeline.WarDurationInDays, 40u);
        // The latest day comes first: D and B (12), A (5), C (1). On the tie, D precedes B
        // although the definition lists B first, so a stable descending sort would give "BDAC" and
        // fail here.
        EXPECT_EQ(Order(timeline), "DBAC");  // no duplicates on the second pass
        ASSERT_EQ(timeline.VanishItemRules.Size(), 1);
        EXPECT_EQ(timeline.VanishItemRules[0].Value, 10);
        EXPECT_EQ(timeline.VanishItemRules[0].VanishShare, 0.0f);
        ASSERT_EQ(timeline.ItemPriceChangeRules.Size(), 1);
        EXPECT_EQ(timeline.ItemPriceChangeRules[0].PriceMult, 1.5f);
        ASSERT_EQ(timeline.BlockingLocationsRules.Size(), 1);
        // The last day belongs to the range: with From 3 and To 5, day 5 is blocked and day 6 is
        // not.
        EXPECT_TRUE(timeline.BlockingLocationsRules[0].HoldsDay(5));
        EXPECT_FALSE(timeline.BlockingLocationsRules[0].HoldsDay(6));
        ASSERT_EQ(timeline.TemperatureSet.Size(), 2);  // the first "Cold" curve
        EXPECT_EQ(timeline.TemperatureSet[0].Temperature, 10.0f);
        EXPECT_EQ(timeline.TemperatureSet[1].Day, 10u);
    }

    // A winter name with no match empties the temperatures instead of leaving the earlier "Cold"
    // curve, and the events are still copied.
    OstrakTimelineDef unknownWinter = definition;
    unknownWinter.WinterConfigEntryName = NameString("Nope");
    timeline.SetFromDefinition(&unknownWinter, winter);
    EXPECT_EQ(timeline.TemperatureSet.Size(), 0);
    EXPECT_EQ(timeline.MajorEvents.Size(), 4);

    // A null definition empties the lists and keeps the war length.
    timeline.SetFromDefinition(nullptr, winter);
    EXPECT_EQ(timeline.WarDurationInDays, 40u);
    EXPECT_EQ(timeline.MajorEvents.Size(), 0);
    EXPECT_EQ(timeline.VanishItemRules.Size(), 0);
    EXPECT_EQ(timeline.ItemPriceChangeRules.Size(), 0);
    EXPECT_EQ(timeline.BlockingLocationsRules.Size(), 0);

    // One event needs no sort; none stays none.
    OstrakTimelineDef single;
    single.MajorEventConfig.Add(Event(3, 4));
    timeline.SetFromDefinition(&single, winter);
    EXPECT_EQ(Order(timeline), "E");
    // This definition never sets a war length, so its default of 25 replaces the 40 kept through
    // the null definition.
    EXPECT_EQ(timeline.WarDurationInDays, 25u);
}

TEST(OstrakTimelineTest, TheTimelineRoundTripsThroughItsBinaryForm)
{
    OstrakWinterConfig winter;
    AddCurve(winter, "Cold", 10.0f);
    const OstrakTimelineDef definition = MakeDefinition();
    OstrakTimeline timeline;
    timeline.SetFromDefinition(&definition, winter);
    // Set to something other than zero so that the zero read back at the end shows the share was
    // left out of the data.
    timeline.VanishItemRules[0].VanishShare = 0.5f;

    const RTTIPropertyManager* manager = OstrakTimeline::BuildPropertyManager();
    // The first call, with a null buffer, returns the size needed; the next one fills the string.
    std::string bytes(manager->WriteBinary(nullptr, &timeline, 0), '\0');
    manager->WriteBinary(&bytes[0], &timeline, 0);
    OstrakTimeline back;
    // ReadBinary returns the bytes it consumed, so a match with the full size means nothing was
    // left over.
    ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &back, 0), bytes.size());
    // The objects count as equal although their VanishShare differs, 0.5 against 0: the comparison
    // leaves that field out as well.
    EXPECT_TRUE(manager->ObjectsEqual(&timeline, &back));
    EXPECT_EQ(Order(back), "DBAC");
    EXPECT_EQ(back.VanishItemRules[0].VanishShare, 0.0f);  // not stored
}
