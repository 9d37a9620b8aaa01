/*
 * Measures how much of a location's watched goods a scavenger has taken, by comparing each
 * container's contents at opening and at closing. Opening fills Snapshot, and closing reduces it
 * to what is missing, moves that into Takings and works out StolenValue anew. The share stolen is
 * that value against InitialItemsValue, which a pass over the live entities can fill. The same
 * item and container filters apply in every step, so they have to be set before the first one
 * runs. CheckAndLogThefts ends the round with a diary entry where one is due and empties Takings.
 */
#include "Ostrak/Data/OstrakQuestModule.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

OSTRAK_IMPLEMENT_FACTORY_CLASS(OstrakQuestModule, "Quest logic attached to a location")

void OstrakQuestModule::RegisterProperties(RTTIPropertyManager*) {}

RTTI_IMPLEMENT_CLASS(OstrakQuestModuleThief, OstrakQuestModule, "Watches what a scavenger takes")

void OstrakQuestModuleThief::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakQuestModuleThief C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemNames", &C::ItemNames, 0, nullptr,
                                                                        "Item names it watches");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemTags", &C::ItemTags, 0, nullptr,
                                                                        "Item tags it watches");
    m->AddFloatProperty("InitialItemsValue", &C::InitialItemsValue, 0, nullptr, "Value of the watched items at start");
    m->AddBoolProperty("OnlyPrivateContainers", &C::OnlyPrivateContainers, 0, nullptr,
                       "Watch only containers tagged Private");
    m->AddFloatProperty("TheftPercentageThreshold", &C::TheftPercentageThreshold, 0, nullptr,
                        "Stolen share above which the theft counts");
}

// The match is exact and case-sensitive. Any other name, the base class's own included, gives
// null, so the caller has to check the result; a created module belongs to the caller.
OstrakQuestModule* OstrakQuestModule::CreateByName(const char* className)
{
    if (className && std::strcmp(className, "OstrakQuestModuleThief") == 0)
        return new OstrakQuestModuleThief();
    return nullptr;
}

OstrakQuestModule* OstrakQuestModule::Clone() const
{
    OstrakQuestModule* copy = new OstrakQuestModule(*this);
    copy->SetOwner(nullptr);
    return copy;
}

// Overridden so that a thief module is copied whole; the base version would build a plain
// OstrakQuestModule. The copy starts without an owner, which has to be set afterwards.
OstrakQuestModule* OstrakQuestModuleThief::Clone() const
{
    OstrakQuestModuleThief* copy = new OstrakQuestModuleThief(*this);
    copy->SetOwner(nullptr);
    return copy;
}

namespace
{
// The words a formatted "%s" scan loop reads while the character after each
// word is a blank: white space before a word is skipped, and any other
// character after a word (a tab, a line break, the end) ends the list.
void AppendWords(DynArray<NameString>& list, const char* text)
{
    // Words are added to what the list already holds. "a b" gives two names, while in "a b", a tab
    // and "c" the tab ends the list and "c" is never read.
    if (!text)
        return;
    const char* p = text;
    for (;;)
    {
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        // Reached with an empty text or after trailing blanks; without this exit an empty name
        // would be added.
        if (p == start)
            return;
        list.Add(NameString(std::string(start, static_cast<size_t>(p - start)).c_str()));
        if (*p != ' ')
            return;
        ++p;
    }
}

// Value is per piece, so 4 pieces at 2.5 count as 10. An element without a definition is worth 0.
float ValueOf(const OstrakInventoryElement& element)
{
    const OstrakItemElementConfig* item = element.GetDefinition();
    return item ? item->Value * float(element.GetCount()) : 0.0f;
}
}  // namespace

void OstrakQuestModuleThief::RegisterItemNamesList(const char* names) { AppendWords(ItemNames, names); }

void OstrakQuestModuleThief::RegisterItemTagsList(const char* tags) { AppendWords(ItemTags, tags); }

// The result is a fraction, not a number out of 100: 30 stolen of 120 gives 0.25. An initial value
// of 0 answers 0 and avoids the division.
float OstrakQuestModuleThief::GetStolenItemsValuePercentage() const
{
    return InitialItemsValue != 0.0f ? StolenValue / InitialItemsValue : 0.0f;
}

bool OstrakQuestModuleThief::IsWatchedItem(const OstrakItemElementConfig& item) const
{
    if (ItemNames.Size() > 0 && ItemNames.Contains(item.Name))
        return true;
    // With both lists empty every item is watched. Once either has entries, an item needs a
    // matching name or at least one matching tag.
    if (ItemNames.Size() == 0 && ItemTags.Size() == 0)
        return true;
    for (const NameString& tag : ItemTags)
        if (item.Tags.Contains(tag))
            return true;
    return false;
}

OstrakInventoryContainer* OstrakQuestModuleThief::WatchedInventory(Entity* container) const
{
    // The type test has to come before the static_cast, which checks nothing itself. Null means
    // that the container is not watched, and callers then skip it.
    if (!container || !TemplateRegister::GetInstance().IsA(container->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    auto* item = static_cast<OstrakItemEntity*>(container);
    if (OnlyPrivateContainers && !item->HasTag(NameString("Private")))
        return nullptr;
    return &item->EquipmentContainer;
}

void OstrakQuestModuleThief::OnContainerOpened(Entity* container)
{
    const OstrakInventoryContainer* inventory = WatchedInventory(container);
    if (!inventory)
        return;
    // There is one snapshot for the whole module, so a container has to be closed before the next
    // watched one is opened; a second opening replaces the first one's counts.
    Snapshot = OstrakInventoryContainer();
    for (int i = 0; i < inventory->GetElementCount(); ++i)
    {
        const OstrakInventoryElement& element = inventory->GetElement(i);
        if (element.GetDefinition() && IsWatchedItem(*element.GetDefinition()))
            Snapshot.AddItems(element.GetDefinition()->Name, element.GetCount());
    }
}

void OstrakQuestModuleThief::OnContainerClosed(Entity* container, bool& itemsStolen)
{
    const OstrakInventoryContainer* inventory = WatchedInventory(container);
    if (!inventory)
        return;
    for (int i = 0; i < inventory->GetElementCount(); ++i)
    {
        const OstrakInventoryElement& element = inventory->GetElement(i);
        if (!element.GetDefinition() || !IsWatchedItem(*element.GetDefinition()))
            continue;
        const NameString& name = element.GetDefinition()->Name;
        // The count is read again for each element because earlier ones may have used up part of
        // it: with 5 in the snapshot, stacks of 3 and 2 bring it to 2 and then to 0.
        const int before = Snapshot.GetItemCount(name);
        const int now = element.GetCount();
        const int kept = before < now ? before : now;
        if (kept > 0)
            Snapshot.RemoveItems(name, kept, false);
        // Goods put back lower the takings, but never by more than is held. If 2 were taken
        // earlier and the container goes from 3 to 4, returned is 1 and 1 stays in Takings; a
        // scavenger's own extra goods earn no credit.
        if (now > before)
        {
            const int held = Takings.GetItemCount(name);
            const int returned = now - before < held ? now - before : held;
            if (returned > 0)
                Takings.RemoveItems(name, returned, false);
        }
    }
    // What remains is what went missing: 5 at opening and 3 at closing leave 2. An item that is
    // gone entirely was not met in the loop above and keeps its full count. The flag is only ever
    // raised here, so the caller has to set its starting value.
    for (int i = 0; i < Snapshot.GetElementCount(); ++i)
        if (Snapshot.GetElement(i).GetCount() > 0)
            itemsStolen = true;
    Takings.TransferItemsFrom(Snapshot, NameString(), -1);
    Snapshot = OstrakInventoryContainer();

    // Summed afresh from all takings instead of added to, so that returned goods bring the value
    // down again.
    StolenValue = 0.0f;
    for (int i = 0; i < Takings.GetElementCount(); ++i)
        StolenValue += ValueOf(Takings.GetElement(i));
    GameConsole::Print(1, 4, "Thief: %s closed; %d watched item(s) taken in all, stolen value %.2f of %.2f (%s the "
                       "threshold)", container->GetName().GetTextSafe(), Takings.GetTotalItemCount(),
                       double(StolenValue), double(InitialItemsValue), IsTheftThresholdCrossed() ? "over" : "within");

    const NameString kind("KV_Story1_Hospital_events");
    const NameString hoodieEvent("KV_Story1_StoleBriselHoodie");
    // The hoodie enters Takings only as a watched item, so name or tag filters that leave it out
    // also keep this event from being logged.
    if (gOstrakDiary.GetDaysFromEvent(kind, hoodieEvent) < 0 && Takings.GetItemCount(NameString("BriselHoodie")) > 0)
    {
        GameConsole::Print(0, 0, "BriselHoodie is stolen");
        gOstrakDiary.LogQuestEvent(kind, hoodieEvent, true, 0);
    }
}

void OstrakQuestModuleThief::CalculateInitialItemsValue()
{
    float value = 0.0f;
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    for (Entity* entity : entities)
    {
        // An entity with any of the three lowest flag bits set is left out of the total.
        if (entity->GetFlags() & 0x7u)
            continue;
        const OstrakInventoryContainer* inventory = WatchedInventory(entity);
        if (!inventory)
            continue;
        for (int i = 0; i < inventory->GetElementCount(); ++i)
        {
            const OstrakInventoryElement& element = inventory->GetElement(i);
            if (element.GetDefinition() && IsWatchedItem(*element.GetDefinition()))
                value += ValueOf(element);
        }
    }
    InitialItemsValue = value;
}

void OstrakQuestModuleThief::CheckAndLogThefts()
{
    // The scene is tested before its dwellers are counted. The theft is put down to dweller 0, so
    // exactly one must be present; with two, no entry is made.
    if (StolenValue > 0.0f && gOstrakGameDelegate.IsScavenge() && gOstrakScene &&
        gOstrakScene->GetDwellerCount() == 1)
    {
        auto* entry = new OstrakDiaryEntryItemsStolen(gOstrakScene->GetDweller(0), 16);
        entry->Value = StolenValue;
        gOstrakDiary.AddEntry(entry);
    }
    // Takings are emptied whether or not an entry was written.
    Takings = OstrakInventoryContainer();
}
