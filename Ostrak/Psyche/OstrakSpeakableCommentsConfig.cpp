/*
 * Registers the stored fields of the comment lines and lets dwellers speak those lines when
 * something happens in the game. ResetForLevel picks the one timeline that matches the running
 * game, and the On... handlers search only that timeline, so they do nothing until it has found
 * one. Most handlers speak at once through SpeakLine, while a story item's line is first
 * remembered by OnStoryItemUse and spoken later by SpeakPendingComment. One-shot lines carry an
 * Active flag that the handlers clear in the loaded data itself. The current timeline and the
 * pending line are pointers into Timelines, so that list must not change while they are set.
 */
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/SceneEntity.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Core/Memory.h"
#include "Core/GameConsole.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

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

// Registers no event group, unlike the plain and the day-bound lines, so its event name stands
// without a quest to log it under.
RTTI_IMPLEMENT_RECORD(OstrakStateDependantSpeakableCommentEntry, "A comment line tied to a state")

void OstrakStateDependantSpeakableCommentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStateDependantSpeakableCommentEntry C;
    m->AddNameStringProperty("State name", &C::StateName, 0, nullptr, "State of the line");
    m->AddNameStringProperty("Text container", &C::Text, 0, nullptr, "Text id the dweller speaks");
    m->AddNameStringProperty("EventName", &C::Event, 0, nullptr, "Quest event of the line");
}

// Groups three kinds of lines under one number. FindPackage looks the number up, and nothing here
// enforces that it is unique.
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

// Serves two lists of a timeline, OnItemUseComments and OnPeepActionComments, so a field added
// here appears in both. FireUseLines handles the two alike.
RTTI_IMPLEMENT_RECORD(OstrakOnItemUseCommentEntry, "A one-shot line for using or peeping at an entity")

void OstrakOnItemUseCommentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakOnItemUseCommentEntry C;
    m->AddNameStringProperty("ItemName", &C::ItemName, 0, nullptr, "Name of the entity");
    m->AddNameStringProperty("Text on item find", &C::Text, 0, nullptr, "Text id the dweller speaks");
    m->AddBoolProperty("Active", &C::Active, 2, nullptr, "The line has not fired yet");
}

// Has no Active flag, so a line of this type repeats every time its dweller meets that kind of
// entry.
RTTI_IMPLEMENT_RECORD(OstrakOnEventCommentEntry, "A dweller's line for a kind of diary entry")

void OstrakOnEventCommentEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakOnEventCommentEntry C;
    m->AddNameStringProperty("EventName", &C::EventName, 0, nullptr, "Kind of diary entry");
    m->AddNameStringProperty("DwellerName", &C::DwellerName, 0, nullptr, "Entity name of the speaking dweller");
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, "Text id the dweller speaks");
}

// DwellerName is compared with the character name passed to OnTrigger, which is a personal name,
// whereas the diary entry lines above hold an entity name. The two must not be mixed up when
// filling in data.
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

// Drops the pending line and the current timeline before emptying the lists, because both point at
// elements of Timelines and would dangle afterwards. After this the handlers stay silent until
// ResetForLevel finds a timeline again.
void OstrakSpeakableCommentsConfig::Clear()
{
    ClearPending();
    CurrentCommentTimeline = nullptr;
    Comments.Reset();
    Timelines.Reset();
}

// Linear search in which the first package with the number wins: with ids 3, 7, 7 a search for 7
// gives the second element and a search for 9 gives null. The result points into Comments, so it
// must not be kept across Clear or a change of that list.
const OstrakSpeakableCommentPackageEntry* OstrakSpeakableCommentsConfig::FindPackage(int32_t packageId) const
{
    for (const OstrakSpeakableCommentPackageEntry& package : Comments)
        if (package.PackageId == packageId)
            return &package;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Handlers

namespace
{
// Comments are spoken like any other request, a little above ordinary speech
// and marking the dweller while the bubble lasts.
const int32_t COMMENT_PRIORITY = 1000;

// The one way from the handlers to the dweller's speech, so that all comments share the same
// priority. The dweller must not be null; callers check that first.
void SpeakLine(OstrakGameEntity* dweller, const NameString& text)
{
    dweller->SpeakComment(text, COMMENT_PRIORITY, 1, 0);
}

// The one-shot use lines of a name: every active match fires once.
void FireUseLines(DynArray<OstrakOnItemUseCommentEntry>& lines, OstrakGameEntity* dweller, const NameString& name)
{
    // Taken by reference, not by copy, since clearing Active has to reach the stored line. There
    // is no early exit: two active lines for the same name are both spoken in list order, and a
    // second call with that name speaks neither.
    for (OstrakOnItemUseCommentEntry& line : lines)
        if (line.Active && line.ItemName == name)
        {
            // Cleared before speaking, so a call that came back here during the speech would not
            // fire the same line again.
            line.Active = false;
            SpeakLine(dweller, line.Text);
        }
}
}  // namespace

// Resets the three pending fields together, since they describe one use: who speaks, which item
// was used and which line was chosen.
void OstrakSpeakableCommentsConfig::ClearPending()
{
    PendingStoryItemSpeaker = nullptr;
    PendingStoryItem = nullptr;
    PendingStoryItemComment = nullptr;
}

// Must run after the timelines are loaded and before any handler is expected to react, as this is
// the only place that sets a current timeline. The first timeline with the running name wins. When
// none matches, the pointer stays null and the handlers return at once.
void OstrakSpeakableCommentsConfig::ResetForLevel()
{
    // A pending line belongs to the timeline being left, so it goes before another one is chosen.
    ClearPending();
    CurrentCommentTimeline = nullptr;
    const NameString& running = gOstrakGlobalState.GameSetup.Info.TimelineName;
    for (OstrakCommentTimeline& timeline : Timelines)
        if (timeline.Timeline == running)
        {
            CurrentCommentTimeline = &timeline;
            break;
        }
}

// Only remembers the line; nothing is heard until SpeakPendingComment runs.
void OstrakSpeakableCommentsConfig::OnStoryItemUse(OstrakGameEntity* dweller, Entity* storyItem)
{
    if (!dweller || !storyItem || !CurrentCommentTimeline)
        return;
    const NameString& name = storyItem->GetName();
    for (const OstrakStoryItemCommentEntry& line : CurrentCommentTimeline->StoryItemComments)
        if (line.StoryItemName == name)
        {
            // The loop goes on after a match, so of two lines for the same item the later one is
            // kept. Without a match an earlier pending line stays as it was.
            PendingStoryItemSpeaker = dweller;
            PendingStoryItem = storyItem;
            PendingStoryItemComment = &line;
        }
}

// Speaks the remembered line at most once: a second call finds nothing pending and does nothing.
void OstrakSpeakableCommentsConfig::SpeakPendingComment()
{
    // Copied to locals because ClearPending wipes the fields before the speech. The line is thus
    // used up even when the speaker is gone and Get() gives null.
    OstrakGameEntity* speaker = PendingStoryItemSpeaker.Get();
    const OstrakStoryItemCommentEntry* line = PendingStoryItemComment;
    ClearPending();
    if (speaker && line)
        SpeakLine(speaker, line->Text);
}

void OstrakSpeakableCommentsConfig::OnPeepAction(OstrakGameEntity* dweller, Entity* entity)
{
    if (!dweller || !entity || !CurrentCommentTimeline)
        return;
    // The peeped part belongs to the object placed in the scene: the topmost
    // ancestor below the scene root.
    const Entity* root = gEntityManager.GetSceneRoot();
    // With root > house > door > lock, peeping at the lock climbs to the door and then to the
    // house, whose parent is the root, so lines are matched against the house's name. An entity
    // without a parent is used as it is, which also ends the climb when the scene has no root.
    Entity* top = entity;
    while (top->GetParent() && top->GetParent() != root)
        top = top->GetParent();
    FireUseLines(CurrentCommentTimeline->OnPeepActionComments, dweller, top->GetName());
}

void OstrakSpeakableCommentsConfig::OnItemUse(OstrakGameEntity* dweller, Entity* item)
{
    if (!dweller || !item || !CurrentCommentTimeline)
        return;
    FireUseLines(CurrentCommentTimeline->OnItemUseComments, dweller, item->GetName());
}

// Fires at most one find line per call, then the use lines for the searched entity. If the dweller
// holds two items with active lines, the first line in the list fires now and the second on a
// later call.
void OstrakSpeakableCommentsConfig::OnItemFind(OstrakGameEntity* dweller, Entity* searched)
{
    if (!dweller || !CurrentCommentTimeline)
        return;
    OstrakCommentTimeline* timeline = CurrentCommentTimeline;
    // CheckItem needs the item-holding type. For a dweller of another type the cast gives null and
    // every find line is skipped, yet the use lines below still run.
    auto* holder = dynamic_cast<OstrakItemEntity*>(dweller);
    for (OstrakOnItemFindCommentEntry& line : timeline->OnItemFindComments)
    {
        if (!line.Active || !holder || !holder->CheckItem(line.ItemName))
            continue;
        line.Active = false;
        if (!line.Text.IsEmpty())
            SpeakLine(dweller, line.Text);
        // The event is optional: a line with only a text is finished here. The break leaves the
        // loop, not the function.
        if (line.Event.IsEmpty())
            break;
        if (!line.EventGroup.IsEmpty())
            gOstrakDiary.LogQuestEvent(line.EventGroup, line.Event, true);
        else
        {
            // By now the text has been spoken and the line used up, so an event without a group
            // loses only its diary record.
            GameConsole::PrintError(0, "[ERROR] NULL GROUP FOR EVENT %s", line.Event.GetTextSafe());
            AssertionCheck(false, "CurrentCommentTimeline->OnItemFindComments[i].EventGroupName", __FILE__, __LINE__);
        }
        break;
    }
    // The searched entity may be null, for instance when an item was not found in a container;
    // only the find lines apply then.
    if (searched)
        FireUseLines(timeline->OnItemUseComments, dweller, searched->GetName());
}

void OstrakSpeakableCommentsConfig::OnEvent(OstrakGameEntity* dweller, OstrakDiaryEntry* entry)
{
    // Falls back to an empty text so that the trace below can print before the null checks.
    const char* kind = entry ? entry->GetKindName() : "";
    GameConsole::Print(0, 0, "OstrakSpeakableCommentsConfig::OnEvent(%s, %s)",
                       dweller ? dweller->GetName().GetTextSafe() : "", kind);
    if (!dweller || !entry || !CurrentCommentTimeline)
        return;
    const NameString kindName(kind);
    const NameString& name = dweller->GetName();
    // An empty DwellerName matches nobody here, while in OnTrigger it matches everybody. All
    // matching lines are spoken, in list order.
    for (const OstrakOnEventCommentEntry& line : CurrentCommentTimeline->OnEventComments)
        if (!line.DwellerName.IsEmpty() && line.DwellerName == name && line.EventName == kindName)
            SpeakLine(dweller, line.Text);
}

void OstrakSpeakableCommentsConfig::OnTrigger(const NameString& characterName, const NameString& triggerName)
{
    if (!CurrentCommentTimeline || characterName.IsEmpty() || triggerName.IsEmpty())
        return;
    GameConsole::Print(0, 0, "OstrakSpeakableCommentsConfig::OnTrigger(%s, %s)", characterName.GetTextSafe(),
                       triggerName.GetTextSafe());
    for (OstrakOnTriggerCommentEntry& line : CurrentCommentTimeline->OnTriggerComments)
    {
        BR_ASSERT(!line.TriggerName.IsEmpty());
        // A line with an empty DwellerName passes for any character; otherwise the name must be
        // equal. A line for one dweller therefore stays active when somebody else enters the
        // trigger first.
        if (!line.DwellerName.IsEmpty() && line.DwellerName != characterName)
            continue;
        if (line.TriggerName != triggerName || !line.Active)
            continue;
        // The lookup comes before the line is marked as used, so without a scene or a matching
        // dweller the line stays active for a later entry.
        OstrakGameEntity* dweller = gOstrakScene ? gOstrakScene->FindDwellerByPersonalName(characterName) : nullptr;
        if (!dweller)
            continue;
        if (!line.Text.IsEmpty())
            SpeakLine(dweller, line.Text);
        // Text and tag are independent: a line without text still gives its tag and is used up.
        // The loop then continues, so one entry can fire several lines.
        line.Active = false;
        if (!line.Tag.IsEmpty())
            dweller->AddTag(line.Tag);
    }
}
