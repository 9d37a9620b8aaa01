#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

// Each entry class registers its own names for the shared text, event and
// event group fields, in the order of its stored form.

RTTI_IMPLEMENT_RECORD(OstrakSpeakableCommentEntryBase, "A comment line")

void OstrakSpeakableCommentEntryBase::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpeakableCommentEntryBase C;
    m->AddNameStringProperty("Text container", &C::Text, 0, nullptr, "Text id the dweller speaks");
    m->AddNameStringProperty("EventGroupName", &C::EventGroup, 0, nullptr, "Quest logged when the line fires");
    m->AddNameStringProperty("EventName", &C::Event, 0, nullptr, "Quest event logged with the group");
}

RTTI_IMPLEMENT_RECORD(OstrakTimeDependantSpeakableCommentEntry, "A comment line valid on a range of days")

void OstrakTimeDependantSpeakableCommentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTimeDependantSpeakableCommentEntry C;
    m->AddIntProperty("Valid from", &C::ValidFrom, 0, nullptr, "First day of the line (included)");
    m->AddIntProperty("Valid to", &C::ValidTo, 0, nullptr, "Last day of the line (included)");
    m->AddNameStringProperty("Text container", &C::Text, 0, nullptr, "Text id the dweller speaks");
    m->AddNameStringProperty("EventGroupName", &C::EventGroup, 0, nullptr, "Quest logged when the line fires");
    m->AddNameStringProperty("EventName", &C::Event, 0, nullptr, "Quest event logged with the group");
}

RTTI_IMPLEMENT_RECORD(OstrakStateDependantSpeakableCommentEntry, "A comment line tied to a state")

void OstrakStateDependantSpeakableCommentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStateDependantSpeakableCommentEntry C;
    m->AddNameStringProperty("State name", &C::StateName, 0, nullptr, "State of the line");
    m->AddNameStringProperty("Text container", &C::Text, 0, nullptr, "Text id the dweller speaks");
    m->AddNameStringProperty("EventName", &C::Event, 0, nullptr, "Quest event of the line");
}

RTTI_IMPLEMENT_RECORD(OstrakSpeakableCommentPackageEntry, "A numbered package of comment lines")

void OstrakSpeakableCommentPackageEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpeakableCommentPackageEntry C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTimeDependantSpeakableCommentEntry>>(
        "Time comments", &C::TimeComments, 0, nullptr, "Lines valid on a range of days");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakStateDependantSpeakableCommentEntry>>(
        "State comments", &C::StateComments, 0, nullptr, "Lines tied to a named state");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSpeakableCommentEntryBase>>(
        "General comments", &C::GeneralComments, 0, nullptr, "Lines valid always");
    m->AddIntProperty("Package Id", &C::PackageId, 0, nullptr, "Number by which items name the package");
}

RTTI_IMPLEMENT_RECORD(OstrakStoryItemCommentEntry, "The line of a story item's use")

void OstrakStoryItemCommentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStoryItemCommentEntry C;
    m->AddNameStringProperty("StoryItemName", &C::StoryItemName, 0, nullptr, "Name of the story item entity");
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, "Text id the dweller speaks");
}

RTTI_IMPLEMENT_RECORD(OstrakOnItemFindCommentEntry, "A one-shot line for holding an item")

void OstrakOnItemFindCommentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakOnItemFindCommentEntry C;
    m->AddNameStringProperty("ItemName", &C::ItemName, 0, nullptr, "Item held");
    m->AddNameStringProperty("Event group on item find (Optional)", &C::EventGroup, 0, nullptr,
                             "Quest logged when the line fires");
    m->AddNameStringProperty("Event on item find (Optional)", &C::Event, 0, nullptr,
                             "Quest event logged with the group");
    m->AddNameStringProperty("Text on item find", &C::Text, 0, nullptr, "Text id the dweller speaks");
    m->AddBoolProperty("Active", &C::Active, 2, nullptr, "The line has not fired yet");
}

RTTI_IMPLEMENT_RECORD(OstrakOnItemUseCommentEntry, "A one-shot line for using or peeping at an entity")

void OstrakOnItemUseCommentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakOnItemUseCommentEntry C;
    m->AddNameStringProperty("ItemName", &C::ItemName, 0, nullptr, "Name of the entity");
    m->AddNameStringProperty("Text on item find", &C::Text, 0, nullptr, "Text id the dweller speaks");
    m->AddBoolProperty("Active", &C::Active, 2, nullptr, "The line has not fired yet");
}

RTTI_IMPLEMENT_RECORD(OstrakOnEventCommentEntry, "A dweller's line for a kind of diary entry")

void OstrakOnEventCommentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakOnEventCommentEntry C;
    m->AddNameStringProperty("EventName", &C::EventName, 0, nullptr, "Kind of diary entry");
    m->AddNameStringProperty("DwellerName", &C::DwellerName, 0, nullptr, "Entity name of the speaking dweller");
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, "Text id the dweller speaks");
}

RTTI_IMPLEMENT_RECORD(OstrakOnTriggerCommentEntry, "A one-shot line for entering a trigger")

void OstrakOnTriggerCommentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakOnTriggerCommentEntry C;
    m->AddNameStringProperty("TriggerName", &C::TriggerName, 0, nullptr, "Name of the trigger entity");
    m->AddNameStringProperty("DwellerName", &C::DwellerName, 0, nullptr, "Personal name of the dweller; empty: any");
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, "Text id the dweller speaks");
    m->AddNameStringProperty("Tag on item find (Optional)", &C::Tag, 0, nullptr, "Tag given to the dweller");
    m->AddBoolProperty("Active", &C::Active, 2, nullptr, "The line has not fired yet");
}

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakCommentTimeline, 2, "The comment lines of one scenario timeline")

void OstrakCommentTimeline::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCommentTimeline C;
    m->AddNameStringProperty("Timeline", &C::Timeline, 0, nullptr, "Timeline of the running game");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakStoryItemCommentEntry>>(
        "StoryItemComments", &C::StoryItemComments, 0, nullptr, "Lines for using a story item");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakOnItemFindCommentEntry>>(
        "OnItemFindComments", &C::OnItemFindComments, 0, nullptr, "Lines for holding an item");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakOnItemUseCommentEntry>>(
        "OnItemUseComments", &C::OnItemUseComments, 0, nullptr, "Lines for using an item entity");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakOnItemUseCommentEntry>>(
        "OnPeepActionComments", &C::OnPeepActionComments, 0, nullptr, "Lines for peeping at an entity");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakOnEventCommentEntry>>(
        "OnEventComments", &C::OnEventComments, 0, nullptr, "Lines of a dweller for a kind of diary entry");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakOnTriggerCommentEntry>>(
        "OnTriggerComments", &C::OnTriggerComments, 0, nullptr, "Lines for entering a trigger");
}

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakSpeakableCommentsConfig, 2, "Ostrak Comments Config")

void OstrakSpeakableCommentsConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpeakableCommentsConfig C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSpeakableCommentPackageEntry>>(
        "Comments", &C::Comments, 0, nullptr, "The comment packages");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCommentTimeline>>(
        "Timelines", &C::Timelines, 0, nullptr, "The comment timelines");
    m->SetLastPropertyVersion(2);
}

OstrakSpeakableCommentsConfig gOstrakSpeakableCommentsConfig;

void OstrakSpeakableCommentsConfig::Clear()
{
    Comments.Reset();
    Timelines.Reset();
}

const OstrakSpeakableCommentPackageEntry* OstrakSpeakableCommentsConfig::FindPackage(int32_t packageId) const
{
    for (const OstrakSpeakableCommentPackageEntry& package : Comments)
        if (package.PackageId == packageId)
            return &package;
    return nullptr;
}
