// OstrakTimelineDef: a timeline of the scenarios configuration (how a war
// unfolds: its length, winter, visits, raids, major events and the day- and
// event-driven rules), with its records: major events and their
// presentation, the story rules (memory holes, first-day settings, events
// and unlocks on day begin, events or story items, per-day options) and the
// day-range rules (forced visits, vanishing items, prices, blocked
// locations). Plain data, read-only once loaded; game setup copies it.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"

// The records below keep these ids as plain uint32_t, so the compiler does not hold a stored value
// to the range 0 to 4. Renumbering an entry changes what every number already stored means.
enum OstrakMajorEventID : uint32_t
{
    OSTRAK_MAJOR_EVENT_WINTER_START = 0,
    OSTRAK_MAJOR_EVENT_WINTER_END = 1,
    OSTRAK_MAJOR_EVENT_BANDITS_ATTACK_START = 2,
    OSTRAK_MAJOR_EVENT_BANDITS_ATTACK_END = 3,
    OSTRAK_MAJOR_EVENT_SUMMER = 4,
};

// Value names of a major event id property.
extern const char* const OstrakMajorEventNames[];

// When a major event begins in a timeline.
struct OstrakMajorEventConfig
{
    uint32_t Day = 0;
    // There is no id for "none": an entry left at its defaults reads as a winter start on day 0.
    uint32_t MajorEventID = OSTRAK_MAJOR_EVENT_WINTER_START;

    RTTI_DECLARE_RECORD(OstrakMajorEventConfig)
};

// How a major event is presented.
struct OstrakMajorEventDefinition
{
    uint32_t MajorEventID = OSTRAK_MAJOR_EVENT_WINTER_START;
    NameString Title;
    NameString Description;
    NameString Picture;
    Vector TileData = Vector(0.0f, 0.0f, 1.0f, 1.0f);

    RTTI_DECLARE_RECORD(OstrakMajorEventDefinition)
};

struct OstrakTimelineMemoryHoleDef
{
    NameString LayerToShow;
    NameString LayerToHide;
    NameString EventGroupID;
    // Starts as "default" while the group starts empty, so an entry that names only its group
    // already carries an event id.
    NameString EventID = NameString("default");
    NameString ParameterChangeSchemeName;
    NameString DwellerTag;
    NameString VanishItem;
    NameString SpawnPoint;
    float RadioFrequency = -1.0f;
    int32_t DayFrom = 0;
    int32_t DayTo = 0;
    // -1 is not an hour of the day, so an unset hour cannot be mistaken for 0, which is midnight.
    int32_t CustomStartHour = -1;

    RTTI_DECLARE_RECORD(OstrakTimelineMemoryHoleDef)
};

// Carries no day field, unlike the memory hole record, which has DayFrom and DayTo.
struct OstrakTimelineInitialParametersDef
{
    NameString ParameterChangeSchemeName;
    NameString DwellerTag;
    NameString EventGroupID;
    NameString EventID = NameString("default");

    RTTI_DECLARE_RECORD(OstrakTimelineInitialParametersDef)
};

struct OstrakEventOnDayBeginDef
{
    NameString EventGroupId;
    NameString EventId = NameString("default");
    NameString ReqItemId;
    // -1 lies below any day counted from 0, so an unset day stays distinct from day 0.
    int32_t ReqDay = -1;
    DynArray<NameString> ReqNotEventName;
    // Part of the record, so a copy of the record takes over its current value along with the
    // rule.
    bool IsUsed = false;

    RTTI_DECLARE_RECORD(OstrakEventOnDayBeginDef)
};

struct OstrakUnlockLocationOnEventDef
{
    NameString EventGroupId;
    // Starts empty here, not as "default" as in the day-begin record; an entry that names only its
    // group has no event id.
    NameString EventId;
    NameString LocationName;
    bool IsUsed = false;

    RTTI_DECLARE_RECORD(OstrakUnlockLocationOnEventDef)
};

struct OstrakUnlockLocationOnStoryItemUseDef
{
    NameString StoryItemName;
    NameString LocationName;
    bool IsUsed = false;

    RTTI_DECLARE_RECORD(OstrakUnlockLocationOnStoryItemUseDef)
};

struct OstrakEventOnStoryItemUseDef
{
    NameString StoryItemName;
    NameString EventGroupName;
    NameString EventName = NameString("default");
    bool IsUsed = false;

    RTTI_DECLARE_RECORD(OstrakEventOnStoryItemUseDef)
};

// A scheme paired with a dweller tag. It is the element type of ParameterChangeSchemes below, so
// one day entry can hold several pairs.
struct OstrakParameterChangeSchemeDef
{
    NameString ParameterChangeSchemeName;
    NameString DwellerTag;

    RTTI_DECLARE_RECORD(OstrakParameterChangeSchemeDef)
};

// At its defaults an entry disables no button and lists no scheme; the four flags are independent
// of each other.
struct OstrakVariousOptionsDef
{
    int32_t ReqDay = -1;
    DynArray<OstrakParameterChangeSchemeDef> ParameterChangeSchemes;
    bool DisableScavengeButton = false;
    bool DisableSleepInBedButton = false;
    bool DisableSleepButton = false;
    bool DisableWeaponGuardButton = false;

    RTTI_DECLARE_RECORD(OstrakVariousOptionsDef)
};

struct OstrakTimelineVisitDef
{
    NameString VisitName;
    int32_t DayFrom = 0;
    int32_t DayTo = 0;

    RTTI_DECLARE_RECORD(OstrakTimelineVisitDef)
};

// One Value and one From/To range serve the whole tag list. A tag that needs another value or
// other days takes an entry of its own.
struct OstrakVanishItemDefinition
{
    DynArray<NameString> ItemTags;
    int32_t Value = 0;
    int32_t From = 0;
    int32_t To = 0;

    RTTI_DECLARE_RECORD(OstrakVanishItemDefinition)
};

struct OstrakItemPriceDefinition
{
    DynArray<NameString> ItemNames;
    // Starts at 0, not at the neutral factor 1: unless it is set, a price of 8 multiplied by it
    // gives 0.
    float PriceMult = 0.0f;
    int32_t From = 0;
    int32_t To = 0;

    RTTI_DECLARE_RECORD(OstrakItemPriceDefinition)
};

// Holds a day range and no location name, so an entry by itself cannot single out one location.
struct OstrakBlockingLocations
{
    int32_t From = 0;
    int32_t To = 0;

    RTTI_DECLARE_RECORD(OstrakBlockingLocations)
};

struct OstrakTimelineDef
{
    // Unsigned, while the rules' day fields are int32_t. In a direct comparison a ReqDay of -1
    // converts to 4294967295 and counts as later than day 25, so test for -1 or cast first.
    uint32_t WarDurationInDays = 25;
    NameString Name;
    // Key of a temperature curve in the winter configuration; OstrakWinterConfig::FindEntry
    // returns null when no curve has the name.
    NameString WinterConfigEntryName;
    NameString VisitsGroupName;
    NameString ShelterAttackRuleSetName;
    DynArray<OstrakMajorEventConfig> MajorEventConfig;
    DynArray<OstrakTimelineVisitDef> DebugVisits;
    DynArray<OstrakTimelineMemoryHoleDef> MemoryHoles;
    DynArray<OstrakTimelineInitialParametersDef> InitialParameters;
    DynArray<OstrakEventOnDayBeginDef> EventsOnDayBegin;
    DynArray<OstrakUnlockLocationOnEventDef> UnlockLocationsOnEvent;
    DynArray<OstrakUnlockLocationOnStoryItemUseDef> UnlockLocationsOnStoryItemUse;
    DynArray<OstrakEventOnStoryItemUseDef> EventsOnStoryItemUse;
    DynArray<OstrakVariousOptionsDef> VariousOptions;
    DynArray<OstrakVanishItemDefinition> VanishItems;
    DynArray<OstrakItemPriceDefinition> ItemPriceDefs;
    DynArray<OstrakBlockingLocations> BlockedLocations;

    RTTI_DECLARE_RECORD(OstrakTimelineDef)
};
