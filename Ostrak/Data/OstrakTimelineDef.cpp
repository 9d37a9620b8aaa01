/*
 * Describes the timeline definition, its nested records and the presentation of major events to
 * the property system, giving each member a name, flags and a description. OstrakTimelineDef sits
 * at the top and holds lists of the smaller records. Lists go through two small helpers, and
 * SetLastPropertyVersion marks the property registered just before it, so the order of the calls
 * matters. From a filled definition, OstrakTimeline::SetFromDefinition takes the war length, the
 * major events, the day-range rules for items, prices and locations, and the winter curve's name.
 */
#include "Ostrak/Data/OstrakTimelineDef.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

// A MajorEventID is a plain number and the table carries no ids, so position alone links the two:
// 0 is "Winter Start" and 4 is "Summer". A name inserted in the middle would shift the meaning of
// the numbers after it. No count is passed along with the table, so the closing nullptr is what
// marks its end.
const char* const OstrakMajorEventNames[] = {"Winter Start", "Winter End", "Bandits Attack Start",
                                             "Bandits Attack End", "Summer", nullptr};

namespace
{
// The pointer-to-member type ties the list's element type to Record, so naming the wrong record in
// a call fails to compile. Each call adds exactly one property, which lets a
// SetLastPropertyVersion right after it mark the whole list.
template <class Record, class C>
void AddList(RTTIPropertyManager* m, const char* name, DynArray<Record> C::*member, const char* description)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<Record>>(name, member, 0x100000, nullptr,
                                                                        description);
}
// Flags are a parameter here, unlike in AddList, because the callers differ: the item tags and
// item names pass 0x100000, the excluded event groups of the day-begin record pass 0.
template <class C>
void AddNames(RTTIPropertyManager* m, const char* name, DynArray<NameString> C::*member, uint32_t flags,
              const char* description)
{
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(name, member, flags, nullptr, description);
}
}  // namespace

// Major events ---------------------------------------------------------------

RTTI_IMPLEMENT_RECORD(OstrakMajorEventConfig, "The day a major event begins")

void OstrakMajorEventConfig::RegisterProperties(RTTIPropertyManager* m)
{
    // The entries may stand in any order of days, because SetFromDefinition sorts its copies.
    // Among entries of the same day the order still has an effect, as that sort is not stable.
    typedef OstrakMajorEventConfig C;
    m->AddEnumProperty("Day", &C::Day, 0, nullptr, "Day of the war on which the event begins");
    m->AddEnumProperty("MajorEventID", &C::MajorEventID, 128, const_cast<char**>(OstrakMajorEventNames),
                       "Which event");
}

RTTI_IMPLEMENT_RECORD(OstrakMajorEventDefinition, "How a major event is presented")

void OstrakMajorEventDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    // There is an id but no day here, so a presentation belongs to the kind of event and not to
    // one occurrence of it.
    typedef OstrakMajorEventDefinition C;
    m->AddEnumProperty("MajorEventID", &C::MajorEventID, 128, const_cast<char**>(OstrakMajorEventNames),
                       "The event presented");
    m->AddNameStringProperty("Title", &C::Title, 0, nullptr, "Text key of the title");
    m->AddNameStringProperty("Description", &C::Description, 0, nullptr, "Text key of a description");
    m->AddNameStringProperty("Picture", &C::Picture, 0, nullptr, "Texture of the picture");
    // By this description the vector holds a tile position and tile counts, a different layout
    // from the x, y, width and height in texture units of OstrakTextureData, so values cannot be
    // moved between the two unchanged.
    m->AddVectorProperty("TileData", &C::TileData, 0, nullptr, "x = tileX, y = tileY, z = maxTilesX, w = maxTilesY");
}

// Story rules ----------------------------------------------------------------

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakTimelineMemoryHoleDef, 2, "A jump of the story over days")

void OstrakTimelineMemoryHoleDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTimelineMemoryHoleDef C;
    m->AddNameStringProperty("LayerToShow", &C::LayerToShow, 0, nullptr, "Layer group shown");
    m->AddNameStringProperty("LayerToHide", &C::LayerToHide, 0, nullptr, "Layer group hidden");
    m->AddNameStringProperty("EventGroupID", &C::EventGroupID, 0, nullptr, "Group of the quest event");
    // Marks EventGroupID alone as new in version 2. The mark does not carry over to EventID below,
    // so a property inserted between the two lines above would take it over from the group.
    m->SetLastPropertyVersion(2);
    // Empty means no event here, whereas OstrakStoryEventConfig::FindEvent takes an empty id for
    // "default"; emptiness therefore has to be tested before an id is passed there.
    m->AddNameStringProperty("EventID", &C::EventID, 0, nullptr, "Quest event; empty for none");
    m->AddNameStringProperty("ParameterChangeSchemeName", &C::ParameterChangeSchemeName, 0, nullptr,
                             "Scheme applied to the tagged dwellers");
    m->AddNameStringProperty("DwellerTag", &C::DwellerTag, 0, nullptr, "Tag of those dwellers");
    m->AddNameStringProperty("VanishItem", &C::VanishItem, 0, nullptr, "Item taken away");
    m->AddNameStringProperty("SpawnPoint", &C::SpawnPoint, 0, nullptr, "Entity the first dweller moves to");
    // Only a negative value means "leave alone", here and for CustomStartHour: 0 is a real
    // frequency and a real hour, so a zeroed record would not be neutral.
    m->AddFloatProperty("RadioFrequency", &C::RadioFrequency, 0, nullptr, "Radio frequency set when at least 0");
    // With DayFrom 10 and DayTo 13, the beginning of day 10 turns the current day into 13. These
    // are the two ends of a jump, not a range in which a rule holds.
    m->AddIntProperty("DayFrom", &C::DayFrom, 0, nullptr, "Day at whose beginning the hole happens");
    m->AddIntProperty("DayTo", &C::DayTo, 0, nullptr, "Day the current day jumps to");
    m->AddIntProperty("CustomStartHour", &C::CustomStartHour, 0, nullptr, "Start hour of that day when at least 0");
}

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakTimelineInitialParametersDef, 2, "First-day settings")

void OstrakTimelineInitialParametersDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTimelineInitialParametersDef C;
    m->AddNameStringProperty("ParameterChangeSchemeName", &C::ParameterChangeSchemeName, 0, nullptr,
                             "Scheme applied on the first day");
    m->AddNameStringProperty("DwellerTag", &C::DwellerTag, 0, nullptr, "Tag of the dwellers");
    // Group and event id form one reference, as in the memory hole, and here too only the group is
    // marked as version 2.
    m->AddNameStringProperty("EventGroupID", &C::EventGroupID, 0, nullptr, "Group of the first-day quest event");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("EventID", &C::EventID, 0, nullptr, "First-day quest event; empty for none");
}

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakEventOnDayBeginDef, 2, "A quest event logged at day begin")

void OstrakEventOnDayBeginDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEventOnDayBeginDef C;
    m->AddNameStringProperty("EventGroupId", &C::EventGroupId, 0, nullptr, "Group of the quest event");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("EventId", &C::EventId, 0, nullptr, "Quest event; empty skips the entry");
    // The bracketed names are what the manager gets, not the member names. Renaming a member
    // leaves the registered name as it is, while editing the string changes it.
    m->AddNameStringProperty("[Req] ItemId", &C::ReqItemId, 0, nullptr, "Item required in the shelter");
    // A negative value drops the day condition; 0 still counts as a required day.
    m->AddIntProperty("[Req] Day", &C::ReqDay, 0, nullptr, "Only day on which it may fire, when at least 0");
    AddNames<C>(m, "[Req] Not EventName", &C::ReqNotEventName, 0, "Event groups that must not have happened");
    m->AddBoolProperty("IsUsed", &C::IsUsed, 2, nullptr, "Not consulted");
    // A second mark is needed because IsUsed is also new in version 2 and the first mark covered
    // only EventGroupId.
    m->SetLastPropertyVersion(2);
}

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakUnlockLocationOnEventDef, 2, "A location unlocked by a quest event")

void OstrakUnlockLocationOnEventDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakUnlockLocationOnEventDef C;
    m->AddNameStringProperty("EventGroupId", &C::EventGroupId, 0, nullptr, "Group of the awaited event");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("EventId", &C::EventId, 0, nullptr, "Awaited event");
    m->AddNameStringProperty("LocationName", &C::LocationName, 0, nullptr, "Location unlocked");
    // This is state among configured fields: by its description it changes once the rule has
    // fired, so whoever shares the record also shares that change.
    m->AddBoolProperty("IsUsed", &C::IsUsed, 2, nullptr, "Set when the rule has fired");
    m->SetLastPropertyVersion(2);
}

// The record has no version of its own; what is marked as version 2 is the list of these records
// in OstrakTimelineDef.
RTTI_IMPLEMENT_RECORD(OstrakUnlockLocationOnStoryItemUseDef, "A location unlocked by using a story item")

void OstrakUnlockLocationOnStoryItemUseDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakUnlockLocationOnStoryItemUseDef C;
    m->AddNameStringProperty("StoryItemName", &C::StoryItemName, 0, nullptr, "Story item");
    m->AddNameStringProperty("LocationName", &C::LocationName, 0, nullptr, "Location unlocked");
    m->AddBoolProperty("IsUsed", &C::IsUsed, 2, nullptr, "Set when the rule has fired");
}

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakEventOnStoryItemUseDef, 2, "A quest event logged by using a story item")

void OstrakEventOnStoryItemUseDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEventOnStoryItemUseDef C;
    m->AddNameStringProperty("StoryItemName", &C::StoryItemName, 0, nullptr, "Story item");
    // The same kind of reference is registered under different spellings: EventGroupName and
    // EventName here, EventGroupId and EventId for day-begin events, EventGroupID and EventID for
    // memory holes. Unifying them would change the names the properties are known by.
    m->AddNameStringProperty("EventGroupName", &C::EventGroupName, 0, nullptr, "Group of the quest event");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("EventName", &C::EventName, 0, nullptr, "Quest event");
    m->AddBoolProperty("IsUsed", &C::IsUsed, 2, nullptr, "Set when the rule has fired");
}

RTTI_IMPLEMENT_RECORD(OstrakParameterChangeSchemeDef, "A scheme applied to tagged dwellers")

void OstrakParameterChangeSchemeDef::RegisterProperties(RTTIPropertyManager* m)
{
    // One record pairs one scheme with one tag, so treating two groups of dwellers differently on
    // the same day takes two entries in ParameterChangeSchemes.
    typedef OstrakParameterChangeSchemeDef C;
    m->AddNameStringProperty("ParameterChangeSchemeName", &C::ParameterChangeSchemeName, 0, nullptr, "Scheme");
    m->AddNameStringProperty("DwellerTag", &C::DwellerTag, 0, nullptr, "Dwellers to apply it to");
}

RTTI_IMPLEMENT_RECORD(OstrakVariousOptionsDef, "Options of a single day")

void OstrakVariousOptionsDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVariousOptionsDef C;
    // This names one day and not a range, so the same options on days 4 and 5 need two entries.
    m->AddIntProperty("[Req] Day", &C::ReqDay, 0, nullptr, "The day");
    AddList<OstrakParameterChangeSchemeDef, C>(m, "ParameterChangeSchemes", &C::ParameterChangeSchemes,
                                               "Schemes applied at the beginning of that day");
    // The four switches say what is taken away, so false leaves the action as it is and an entry
    // may serve for its schemes alone.
    m->AddBoolProperty("DisableScavengeButton", &C::DisableScavengeButton, 0, nullptr, "No scavenging that night");
    m->AddBoolProperty("DisableSleepInBedButton", &C::DisableSleepInBedButton, 0, nullptr, "No sleep in bed");
    m->AddBoolProperty("DisableSleepButton", &C::DisableSleepButton, 0, nullptr, "No sleep");
    m->AddBoolProperty("DisableWeaponGuardButton", &C::DisableWeaponGuardButton, 0, nullptr, "No guard");
}

// Day-range rules ------------------------------------------------------------

RTTI_IMPLEMENT_RECORD(OstrakTimelineVisitDef, "A visit forced into the schedule")

void OstrakTimelineVisitDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTimelineVisitDef C;
    m->AddNameStringProperty("VisitName", &C::VisitName, 0, nullptr, "Visit of the timeline's group");
    // The two days bound where the visit may be placed: 4 to 6 offers three candidate days, unlike
    // the rules below, which hold on each day of their range.
    m->AddIntProperty("DayFrom", &C::DayFrom, 0, nullptr, "First possible day");
    m->AddIntProperty("DayTo", &C::DayTo, 0, nullptr, "Last possible day");
}

RTTI_IMPLEMENT_RECORD(OstrakVanishItemDefinition, "Items vanishing during a range of days")

void OstrakVanishItemDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVanishItemDefinition C;
    AddNames<C>(m, "ItemTags", &C::ItemTags, 0x100000, "Tags selecting the items");
    // The run-time rule's VanishShare has no counterpart here; SetFromDefinition sets it to 0, so
    // this value counts as written.
    m->AddIntProperty("Value", &C::Value, 0, nullptr, "Total value of vanished items");
    m->AddIntProperty("From", &C::From, 0, nullptr, "From which day rule is valid, inclusive");
    m->AddIntProperty("To", &C::To, 0, nullptr, "To which day rule is valid, inclusive");
}

RTTI_IMPLEMENT_RECORD(OstrakItemPriceDefinition, "A price multiplier during a range of days")

void OstrakItemPriceDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemPriceDefinition C;
    AddNames<C>(m, "ItemNames", &C::ItemNames, 0x100000, "Items whose price changes");
    // A factor of 1.5 turns a price of 10 into 15, and 1 changes nothing. The run-time rule starts
    // at 0, so it depends on this value being copied.
    m->AddFloatProperty("PriceMult", &C::PriceMult, 0, nullptr, "Price multiplier");
    m->AddIntProperty("From", &C::From, 0, nullptr, "From which day rule is valid, inclusive");
    m->AddIntProperty("To", &C::To, 0, nullptr, "To which day rule is valid, inclusive");
}

RTTI_IMPLEMENT_RECORD(OstrakBlockingLocations, "Blockable locations closed during a range of days")

void OstrakBlockingLocations::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakBlockingLocations C;
    // Both ends count, as OstrakBlockingLocationsRule::HoldsDay tests them: 5 to 7 covers three
    // days, 5 to 5 covers one, and 7 to 5 covers none.
    m->AddIntProperty("From", &C::From, 0, nullptr, "From which day rule is valid, inclusive");
    m->AddIntProperty("To", &C::To, 0, nullptr, "To which day rule is valid, inclusive");
}

// The timeline ---------------------------------------------------------------

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakTimelineDef, 2, "A timeline of the war")

void OstrakTimelineDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTimelineDef C;
    m->AddEnumProperty("WarDurationInDays", &C::WarDurationInDays, 0, nullptr, "Length of the war in days");
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Key of the timeline");
    // Of the four names registered here, this is the one SetFromDefinition resolves; the running
    // timeline gets the curve's temperature points and not the name. A name without a matching
    // entry yields no points.
    m->AddNameStringProperty("WinterConfigEntryName", &C::WinterConfigEntryName, 0, nullptr,
                             "Winter configuration entry of its temperatures");
    m->AddNameStringProperty("VisitsGroupName", &C::VisitsGroupName, 0, nullptr, "Visit group of the schedule");
    m->AddNameStringProperty("ShelterAttackRuleSetName", &C::ShelterAttackRuleSetName, 0, nullptr,
                             "Rule set of the night raids");
    AddList<OstrakMajorEventConfig, C>(m, "MajorEventConfig", &C::MajorEventConfig, "Major events by day");
    AddList<OstrakTimelineVisitDef, C>(m, "DebugVisits", &C::DebugVisits, "Forced visits");
    AddList<OstrakTimelineMemoryHoleDef, C>(m, "MemoryHoles", &C::MemoryHoles, "Jumps of the story");
    // The seven lists from MemoryHoles to VariousOptions are new in version 2 and are marked one
    // at a time. Each mark must stay directly behind its list, since a property put between them
    // would receive the mark instead.
    m->SetLastPropertyVersion(2);
    AddList<OstrakTimelineInitialParametersDef, C>(m, "InitialParameters", &C::InitialParameters,
                                                   "First-day settings");
    m->SetLastPropertyVersion(2);
    AddList<OstrakEventOnDayBeginDef, C>(m, "EventsOnDayBegin", &C::EventsOnDayBegin, "Events at day begin");
    m->SetLastPropertyVersion(2);
    AddList<OstrakUnlockLocationOnEventDef, C>(m, "UnlockLocationsOnEvent", &C::UnlockLocationsOnEvent,
                                               "Locations unlocked by events");
    m->SetLastPropertyVersion(2);
    AddList<OstrakUnlockLocationOnStoryItemUseDef, C>(m, "UnlockLocationsOnStoryItemUse",
                                                      &C::UnlockLocationsOnStoryItemUse,
                                                      "Locations unlocked by story items");
    m->SetLastPropertyVersion(2);
    AddList<OstrakEventOnStoryItemUseDef, C>(m, "EventsOnStoryItemUse", &C::EventsOnStoryItemUse,
                                             "Events logged by story items");
    m->SetLastPropertyVersion(2);
    AddList<OstrakVariousOptionsDef, C>(m, "VariousOptions", &C::VariousOptions, "Options of single days");
    m->SetLastPropertyVersion(2);
    // These three lists carry no version mark, and SetFromDefinition copies them under other
    // names: VanishItems to VanishItemRules, ItemPriceDefs to ItemPriceChangeRules and
    // BlockedLocations to BlockingLocationsRules. A list added here reaches the running game's
    // timeline only if a copying loop is added there as well.
    AddList<OstrakVanishItemDefinition, C>(m, "VanishItems", &C::VanishItems, "Vanishing items");
    AddList<OstrakItemPriceDefinition, C>(m, "ItemPriceDefs", &C::ItemPriceDefs, "Price multipliers");
    AddList<OstrakBlockingLocations, C>(m, "BlockedLocations", &C::BlockedLocations, "Blocked locations");
}
