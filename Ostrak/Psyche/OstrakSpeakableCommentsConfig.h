// OstrakSpeakableCommentsConfig: the dwellers' comments on items, story items and peeping. Loaded from "common/OstrakCommentsConfig.bin".
// It holds the numbered comment packages from which an item entity draws a
// line when a script asks a dweller to comment on it (the picker lives in
// the item entity), and one comment timeline per scenario timeline. The
// timelines are loaded; the handlers that speak their lines do not react yet.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class Entity;
class OstrakDiaryEntry;
class OstrakGameEntity;

// A line of a comment package (also the general comments' element). Every
// comment entry begins with the text, the quest event (constructed as
// "default") and the quest event group.
struct OstrakSpeakableCommentEntryBase
{
    NameString Text;
    NameString Event = NameString("default");
    NameString EventGroup;

    RTTI_DECLARE_RECORD(OstrakSpeakableCommentEntryBase)
};

// A line valid from one day to another, both included.
struct OstrakTimeDependantSpeakableCommentEntry : OstrakSpeakableCommentEntryBase
{
    int32_t ValidFrom = 0;
    int32_t ValidTo = 0;

    RTTI_DECLARE_RECORD(OstrakTimeDependantSpeakableCommentEntry)
};

// A line tied to a named state.
struct OstrakStateDependantSpeakableCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString StateName;

    RTTI_DECLARE_RECORD(OstrakStateDependantSpeakableCommentEntry)
};

// One numbered pool of lines; items name it by their "Speak package Id".
struct OstrakSpeakableCommentPackageEntry
{
    DynArray<OstrakTimeDependantSpeakableCommentEntry> TimeComments;
    DynArray<OstrakStateDependantSpeakableCommentEntry> StateComments;
    DynArray<OstrakSpeakableCommentEntryBase> GeneralComments;
    int32_t PackageId = 0;

    RTTI_DECLARE_RECORD(OstrakSpeakableCommentPackageEntry)
};

// The line said when a story item is used.
struct OstrakStoryItemCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString StoryItemName;

    RTTI_DECLARE_RECORD(OstrakStoryItemCommentEntry)
};

// A one-shot line for holding an item, with an optional quest event.
struct OstrakOnItemFindCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString ItemName;
    bool Active = true;

    RTTI_DECLARE_RECORD(OstrakOnItemFindCommentEntry)
};

// A one-shot line for using, opening or peeping at an entity.
struct OstrakOnItemUseCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString ItemName;
    bool Active = true;

    RTTI_DECLARE_RECORD(OstrakOnItemUseCommentEntry)
};

// A named dweller's line for a kind of diary entry.
struct OstrakOnEventCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString EventName;  // the diary entry kind
    NameString DwellerName;

    RTTI_DECLARE_RECORD(OstrakOnEventCommentEntry)
};

// A one-shot line for a dweller entering a named trigger.
struct OstrakOnTriggerCommentEntry : OstrakSpeakableCommentEntryBase
{
    NameString Tag;
    NameString TriggerName;
    NameString DwellerName;  // personal name; empty: any dweller
    bool Active = true;

    RTTI_DECLARE_RECORD(OstrakOnTriggerCommentEntry)
};

// The lines of one scenario timeline (class version 2: the peep lines).
struct OstrakCommentTimeline
{
    NameString Timeline;
    DynArray<OstrakStoryItemCommentEntry> StoryItemComments;
    DynArray<OstrakOnItemFindCommentEntry> OnItemFindComments;
    DynArray<OstrakOnItemUseCommentEntry> OnItemUseComments;
    DynArray<OstrakOnItemUseCommentEntry> OnPeepActionComments;
    DynArray<OstrakOnEventCommentEntry> OnEventComments;
    DynArray<OstrakOnTriggerCommentEntry> OnTriggerComments;

    RTTI_DECLARE_RECORD(OstrakCommentTimeline)
};

class OstrakSpeakableCommentsConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSpeakableCommentsConfig)
public:
    OstrakSpeakableCommentsConfig() = default;
    ~OstrakSpeakableCommentsConfig() override = default;
    OstrakSpeakableCommentsConfig(const OstrakSpeakableCommentsConfig&) = delete;
    OstrakSpeakableCommentsConfig& operator=(const OstrakSpeakableCommentsConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakCommentsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Comments Config"; }
    // Releases the packages and the timelines.
    void Clear() override;

    // The first package of that id; null when none has it.
    const OstrakSpeakableCommentPackageEntry* FindPackage(int32_t packageId) const;

    // Level start: the timeline of the running game becomes current; a
    // waiting story-item comment is dropped.
    void ResetForLevel();
    // Every dweller is told of every diary entry: the named dweller's lines
    // for that kind of entry (repeatable).
    void OnEvent(OstrakGameEntity* dweller, OstrakDiaryEntry* entry);
    // A story item's line waits until a message box begins to close (the
    // last matching entry wins).
    void OnStoryItemUse(OstrakGameEntity* dweller, Entity* storyItem);
    // One-shot lines for peeping at an entity (by its topmost ancestor's
    // name) and for using an action item.
    void OnPeepAction(OstrakGameEntity* dweller, Entity* entity);
    void OnItemUse(OstrakGameEntity* dweller, Entity* item);
    // The inventory of a searched entity was left: the first active line on
    // an item the dweller now holds (with its quest event), then the lines
    // on the searched entity itself.
    void OnItemFind(OstrakGameEntity* dweller, Entity* searched);
    // A message box begins to close: the waiting story-item line is spoken
    // when its dweller still exists; it is dropped either way.
    void SpeakPendingComment();
    // A dweller (by personal name) entered a named trigger: one-shot lines.
    void OnTrigger(const NameString& characterName, const NameString& triggerName);
    const OstrakCommentTimeline* GetCurrentCommentTimeline() const { return CurrentCommentTimeline; }

    DynArray<OstrakSpeakableCommentPackageEntry> Comments;
    DynArray<OstrakCommentTimeline> Timelines;

private:
    void ClearPending();

    // A weak reference: a dweller removed before the message box closes
    // drops its comment.
    SafePointer<OstrakGameEntity> PendingStoryItemSpeaker;
    SafePointer<Entity> PendingStoryItem;
    const OstrakStoryItemCommentEntry* PendingStoryItemComment = nullptr;
    OstrakCommentTimeline* CurrentCommentTimeline = nullptr;
};

extern OstrakSpeakableCommentsConfig gOstrakSpeakableCommentsConfig;
