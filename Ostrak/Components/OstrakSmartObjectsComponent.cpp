/*
 * Lets a character's own rules decide which smart items it may use, how often and in what order
 * the intro items come. The config holds rules per item template and can be matched to the
 * templates of a loaded scene. The component reads them when asked by event and writes its answer
 * through the event's data pointer, falling back to the global config for probability and period.
 * Intro items are sorted into a queue when the component joins its host and are used up one at a
 * time.
 */
#include "Ostrak/Components/OstrakSmartObjectsComponent.h"

#include <cstring>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakSmartObjectsConfig.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Tasks/OstrakBTTaskSmartItems.h"

RTTI_IMPLEMENT_RECORD(OstrakSmartObjectEntityEntry, "One item of a smart-object template")

void OstrakSmartObjectEntityEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSmartObjectEntityEntry C;
    m->AddNameStringProperty("EntityName", &C::EntityName, 0, nullptr, "The item entity's name");
    m->AddFloatProperty("Probability", &C::Probability, 0, nullptr, "Weight of the item");
    m->AddIntProperty("IntroIndex", &C::IntroIndex, 0, nullptr, "0 or more: an intro item, in this order");
}

RTTI_IMPLEMENT_RECORD(OstrakSmartObjectEntry, "A character's rules for the items of one template")

void OstrakSmartObjectEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSmartObjectEntry C;
    m->AddNameStringProperty("TemplateName", &C::TemplateName, 0, nullptr, "The items' template");
    m->AddBoolProperty("Exclude", &C::Exclude, 0, nullptr, "No item of the template is used");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSmartObjectEntityEntry>>(
        "Entities", &C::Entities, 0, nullptr, "The items admitted, with their weights");
}

RTTI_IMPLEMENT_CLASS(OstrakSmartObjectsComponentConfig, OstrakComponentConfig,
                     "A character's own rules for smart objects")

void OstrakSmartObjectsComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSmartObjectsComponentConfig C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSmartObjectEntry>>(
        "SmartObjectTemplates", &C::SmartObjectTemplates, 0, nullptr, "Per-template rules");
    m->AddFloatProperty("Probability", &C::Probability, 0, nullptr, "Negative: the global value");
    m->AddFloatProperty("TimePeriod", &C::TimePeriod, 0, nullptr, "Negative: the global value");
}

OstrakComponent* OstrakSmartObjectsComponentConfig::CreateComponent() { return new OstrakSmartObjectsComponent(this); }

// Held in a replaceable pointer, so UpdateFromLoadedScene does not depend directly on the game
// delegate.
void (*OstrakSmartObjectsComponentConfig::LoadConfigs)() = [] { gOstrakGameDelegate.LoadConfigs(); };

// Brings the rule list in line with the live entities while keeping the rules already set. With
// rules for B and C and a scene that uses A and B, C is removed, B keeps its weights and A is
// appended with a fresh entry.
void OstrakSmartObjectsComponentConfig::UpdateFromLoadedScene()
{
    // The loop below checks templates against the global config, so the configs are loaded first.
    LoadConfigs();
    DynArray<NameString> found;
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (Entity* entity = gEntityManager.GetFirstLiveEntity(); entity; entity = entity->GetNextLive())
    {
        // The type test makes the static_cast in the next step valid; the group test alone says
        // nothing about the class.
        if (!entity->IsInGroups(OSTRAK_GROUP_ITEM) || !types.IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
            continue;
        if (static_cast<OstrakItemEntity*>(entity)->GetItemActionBTreeName().IsEmpty())
            continue;
        const NameString name(entity->GetTemplateFullName(false));
        // Only templates the global config knows are collected, each once however many items of it
        // the scene holds.
        if (gOstrakSmartObjectsConfig.SmartObjectTemplates.Contains(name) && !found.Contains(name))
            found.Add(name);
    }
    // Backwards, so that a removal does not shift entries still to be checked.
    for (int i = SmartObjectTemplates.Size() - 1; i >= 0; --i)
        if (!found.Contains(SmartObjectTemplates[i].TemplateName))
            SmartObjectTemplates.Remove(i);
    for (const NameString& name : found)
    {
        bool listed = false;
        for (const OstrakSmartObjectEntry& entry : SmartObjectTemplates)
            listed = listed || entry.TemplateName == name;
        if (listed)
            continue;
        // Only the name is filled in. With no Entities, and as long as Exclude is not set,
        // AnswerIgnored admits every item of the template at weight 1.
        OstrakSmartObjectEntry entry;
        entry.TemplateName = name;
        SmartObjectTemplates.Add(entry);
    }
}

// Nothing of the component is reflected: IntroQueue is built from the config in OnAddToHost and is
// no part of the stored form.
RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakSmartObjectsComponent, OstrakComponent, "Answers the smart-item questions")

void OstrakSmartObjectsComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakSmartObjectsComponent::OstrakSmartObjectsComponent(OstrakSmartObjectsComponentConfig* config)
    : OstrakComponent(config), SmartConfig(config)
{
    for (uint32_t id : {OSTRAK_EVENT_GETSMARTITEMSPROBABILITY, OSTRAK_EVENT_ISSMARTITEMIGNORED,
                        OSTRAK_EVENT_GETSMARTITEMSTIMEPERIOD, OSTRAK_EVENT_GETINTROSMARTITEM})
        EventList.Add(id);
}

void OstrakSmartObjectsComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (!SmartConfig)
        return;
    // The intro items of all templates go into one queue, so IntroIndex orders them across
    // templates and not just within one.
    for (const OstrakSmartObjectEntry& entry : SmartConfig->SmartObjectTemplates)
        for (const OstrakSmartObjectEntityEntry& item : entry.Entities)
        {
            if (item.IntroIndex < 0)
                continue;
            // After every element whose index is not greater.
            int lo = 0;
            int hi = IntroQueue.Size();
            // Binary search for the insertion point. With indices 0, 1, 1, 3 queued and a new 1,
            // mid 2 moves lo to 3, then mid 3 moves hi to 3: the item lands behind both 1s. Equal
            // indices thus keep the config's order.
            while (lo < hi)
            {
                const int mid = (lo + hi) / 2;
                if (IntroQueue[mid].IntroIndex <= item.IntroIndex)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            IntroItem intro;
            intro.EntityName = item.EntityName;
            intro.IntroIndex = item.IntroIndex;
            IntroQueue.Insert(lo, intro);
        }
}

float OstrakSmartObjectsComponent::GetProbability() const
{
    // Zero is a valid value of the character's own; only a negative one, or a missing config,
    // gives way to the global setting.
    return SmartConfig && SmartConfig->Probability >= 0.0f ? SmartConfig->Probability
                                                           : gOstrakSmartObjectsConfig.Probability;
}

float OstrakSmartObjectsComponent::GetTimePeriod() const
{
    return SmartConfig && SmartConfig->TimePeriod >= 0.0f ? SmartConfig->TimePeriod
                                                          : gOstrakSmartObjectsConfig.TimePeriod;
}

Entity* OstrakSmartObjectsComponent::TakeIntroItem()
{
    while (IntroQueue.Size() > 0)
    {
        // Copied before the removal, because the name is still needed for the search once its
        // queue element is gone.
        const NameString name = IntroQueue[0].EntityName;
        IntroQueue.Remove(0);
        // The name has already left the queue, so an item that is not found is skipped for good
        // and the next one is tried. Each queue entry is handed out at most once; null means the
        // queue has run dry.
        if (Entity* found = gEntityManager.FindEntityByName(name.GetTextSafe()))
            return found;
    }
    return nullptr;
}

void OstrakSmartObjectsComponent::AnswerIgnored(OstrakSmartItemQuery& query) const
{
    // Allowed tells whether the character has a rule for the item's template at all. On the early
    // returns before a rule is found Ignored is not written and keeps the caller's value.
    query.Allowed = false;
    query.Weight = 1.0f;
    if (!SmartConfig || !query.Item)
        return;
    const char* templateName = query.Item->GetTemplateFullName(false);
    const OstrakSmartObjectEntry* entry = nullptr;
    // The first entry with the template's name decides; later ones of the same name are not looked
    // at. An item without a template name matches none.
    for (const OstrakSmartObjectEntry& candidate : SmartConfig->SmartObjectTemplates)
        if (templateName && std::strcmp(candidate.TemplateName.GetTextSafe(), templateName) == 0)
        {
            entry = &candidate;
            break;
        }
    if (!entry)
        return;
    query.Allowed = true;
    query.Ignored = entry->Exclude;
    // An excluded template is answered as Allowed and Ignored together. A rule without Entities
    // admits every item of its template at the default weight of 1.
    if (entry->Exclude || entry->Entities.Size() == 0)
        return;
    const NameString& itemName = query.Item->GetName();
    bool matched = false;
    bool plainEntries = false;
    bool introItem = false;
    // With A listed plainly at weight 2 and B as intro item, A is admitted at 2, while B and an
    // unlisted C are ignored. With B alone in the list there are no plain entries, so C is
    // admitted at weight 1 and only B is ignored. An item listed both ways counts as matched and
    // is admitted.
    for (const OstrakSmartObjectEntityEntry& e : entry->Entities)
    {
        if (e.IntroIndex >= 0)
            introItem = introItem || e.EntityName == itemName;
        else
        {
            plainEntries = true;
            if (e.EntityName == itemName)
            {
                // If an item is listed plainly more than once, the last entry's weight stands.
                query.Weight = e.Probability;
                matched = true;
            }
        }
    }
    // Plain entries admit only the items they list; intro items come only
    // through the intro queue.
    if (!matched && (plainEntries || introItem))
        query.Ignored = true;
}

void OstrakSmartObjectsComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    // What data points to depends on the event: a float for probability and period, an
    // OstrakSmartItemQuery for the ignore question, an Entity pointer for the intro item. The
    // result argument is not used for these four.
    switch (eventId)
    {
        case OSTRAK_EVENT_GETSMARTITEMSPROBABILITY:
            if (data)
                *static_cast<float*>(data) = GetProbability();
            break;
        case OSTRAK_EVENT_ISSMARTITEMIGNORED:
            if (data)
                AnswerIgnored(*static_cast<OstrakSmartItemQuery*>(data));
            break;
        case OSTRAK_EVENT_GETSMARTITEMSTIMEPERIOD:
            if (data)
                *static_cast<float*>(data) = GetTimePeriod();
            break;
        case OSTRAK_EVENT_GETINTROSMARTITEM:
            // This question changes state, since TakeIntroItem uses up the queue. With null data
            // it is not called, so no intro item is lost.
            if (data)
                *static_cast<Entity**>(data) = TakeIntroItem();
            break;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}
