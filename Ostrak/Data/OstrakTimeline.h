// OstrakTimeline: the running game's timeline, held by the game setup and
// saved with it: the war's length, its major events (latest first) and the
// day-ranged rules for vanishing items, prices, blocked locations and the
// outside temperature. Rebuilt from a timeline definition whenever the game
// setup applies its scenario.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakWinterConfig.h"

struct OstrakTimelineDef;

struct OstrakMajorEvent
{
    uint32_t Day = 0;
    uint32_t MajorEventID = 0;

    RTTI_DECLARE_RECORD(OstrakMajorEvent)
};

struct OstrakVanishItemRule
{
    DynArray<NameString> ItemTags;
    int32_t Value = 0;
    int32_t From = 0;
    int32_t To = 0;
    // Not stored: when above 0, a new game recomputes Value from the value of
    // the matching loot (rules of custom games only).
    float VanishShare = 0.0f;

    RTTI_DECLARE_RECORD(OstrakVanishItemRule)
};

struct OstrakItemPriceChangeRule
{
    DynArray<NameString> ItemNames;
    float PriceMult = 0.0f;
    int32_t From = 0;
    int32_t To = 0;

    RTTI_DECLARE_RECORD(OstrakItemPriceChangeRule)
};

struct OstrakBlockingLocationsRule
{
    int32_t From = 0;
    int32_t To = 0;

    bool HoldsDay(int32_t day) const { return From <= day && day <= To; }

    RTTI_DECLARE_RECORD(OstrakBlockingLocationsRule)
};

struct OstrakTimeline
{
    uint32_t WarDurationInDays = 25;
    DynArray<OstrakMajorEvent> MajorEvents;
    DynArray<OstrakVanishItemRule> VanishItemRules;
    DynArray<OstrakItemPriceChangeRule> ItemPriceChangeRules;
    DynArray<OstrakBlockingLocationsRule> BlockingLocationsRules;
    DynArray<OstrakTemperatureSettings> TemperatureSet;

    // Empties the five lists; WarDurationInDays stays.
    void Clear();
    // Clears, then (for a definition) copies its war length, major events
    // sorted latest first, price, vanish and blocking rules, and the points
    // of the winter curve its WinterConfigEntryName names (none when no
    // curve has that name). A null definition leaves only the war length.
    void SetFromDefinition(const OstrakTimelineDef* definition);
    void SetFromDefinition(const OstrakTimelineDef* definition, const OstrakWinterConfig& winter);

    RTTI_DECLARE_RECORD(OstrakTimeline)

private:
    void SortMajorEvents(int lo, int hi);
};
