// OstrakDiaryEntry: one recorded game event (who, when, which kind, a few
// facts) and its derived kinds. An entry's kind name and sub id select a story
// event (gOstrakStoryEventConfig) whose keys give every text the entry shows;
// the entry turns them into finished UTF-16 texts with gendered variants and
// the character's name. Entries belong to the diary (gOstrakDiary), which
// saves them by class name. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class Entity;
class OstrakGameEntity;
class OstrakPersonalInfo;
class OstrakStoryEventConfigEntry;
struct OstrakTextureData;

class RTTIPropertyManager;

// Whether the object's class is the wanted class or derives from it.
bool OstrakDiaryIsOfClass(const RTTIPropertiesBase* object, const RTTIPropertyManager* wanted);

// Flag bits of an entry.
enum : uint32_t
{
    OSTRAK_DIARY_SHELTER_EVENT = 0x02,
    OSTRAK_DIARY_GRAVE_EVENT = 0x04,
    OSTRAK_DIARY_COVERED = 0x08,
    OSTRAK_DIARY_SCAVENGE_EVENT = 0x10,
    OSTRAK_DIARY_DISABLED = 0x20,
};

// Kind ids (the index into the kind-name table).
enum : int
{
    OSTRAK_DIARY_PLAINTEXT = 0,
    OSTRAK_DIARY_QUEST = 1,
    OSTRAK_DIARY_LOCATIONVISITED = 2,
    OSTRAK_DIARY_ITEMSSTOLEN = 3,
    OSTRAK_DIARY_DWELLERDIED = 4,
    OSTRAK_DIARY_CHARACTERKILLED = 5,
    OSTRAK_DIARY_CHARACTERJOINSHELTER = 6,
    OSTRAK_DIARY_CHARACTERENTERTRIGGER = 7,
    OSTRAK_DIARY_REQUESTFULFILLED = 8,
    OSTRAK_DIARY_SHELTERATTACKED = 9,
    OSTRAK_DIARY_LATEFROMSCAVENGE = 10,
    OSTRAK_DIARY_RETURNEDFROMSCAVENGE = 11,
    OSTRAK_DIARY_DWELLERATTACKED = 15,
    OSTRAK_DIARY_DWELLERAGGRESSION = 16,
    OSTRAK_DIARY_TRAUMA = 17,
    OSTRAK_DIARY_DWELLERHISTORY = 18,
    OSTRAK_DIARY_WARENDED = 22,
    OSTRAK_DIARY_FORCECHEERUP = 23,
    OSTRAK_DIARY_DWELLERANGRY = 34,
    OSTRAK_DIARY_DWELLERMORALE = 38,
    OSTRAK_DIARY_VICTORY = 35,
    OSTRAK_DIARY_PROTECTORDIED = 44,
    OSTRAK_DIARY_ESCAPED = 45,
    OSTRAK_DIARY_KV1_DWELLERDIED = 46,
    OSTRAK_DIARY_KIND_COUNT = 47,
};

class OstrakDiaryEntry : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntry)
public:
    // Day and time from the game's clock, a fresh EventGUID; with an entity
    // its GUID and the Name of its personal record.
    explicit OstrakDiaryEntry(OstrakGameEntity* entity = nullptr, uint32_t flags = 0);
    ~OstrakDiaryEntry() override = default;

    virtual const char* GetClassName() const;
    virtual int GetKind() const { return OSTRAK_DIARY_PLAINTEXT; }
    // Text operations write the text and one zero unit, or nothing at all
    // when there is no key.
    virtual void GetDayLogTitle(DynArray<char16_t>& out) const;
    virtual void GetDayLogText(DynArray<char16_t>& out) const;
    virtual void GetBigPictureTitle(DynArray<char16_t>& out) const { GetDayLogTitle(out); }
    virtual void GetBigPictureText(DynArray<char16_t>& out) const { GetDayLogText(out); }
    virtual void GetEndLogTitle(DynArray<char16_t>& out) const;
    virtual void GetEndLogText(DynArray<char16_t>& out) const;
    virtual NameString GetBioLogHeroTextCatalog() const;
    virtual NameString GetBioLogSpectatorTextCatalog() const;
    virtual SimpleGUID GetDwellerGuid(const Entity* asking) const;
    virtual int GetDayLogPriority() const;
    // "hh:mmam" / "hh:mmpm".
    virtual void GetTimeText(DynArray<char16_t>& out) const;
    virtual bool IsAboutCharacter(const NameString& name) const { return name == DwellerName; }
    virtual bool IsDwellerKid() const;
    virtual bool IsDwellerParent() const;
    virtual const char* GetKindName() const;
    virtual const char* GetSubId() const { return ""; }
    virtual bool HasDayLogPicture() const { return !GetDayLogPictureTextureName().IsEmpty(); }
    virtual NameString GetDayLogPictureTextureName() const;
    virtual Vector GetDayLogPictureTileData() const;
    // The record is not the caller's; use it at once.
    virtual const OstrakTextureData* GetEndLogPicture() const;
    virtual void LocalizeText(const NameString& key, DynArray<char16_t>& out, bool protectorPerspective) const;

    // Whether the entry is about that character (its dweller, or a second
    // character or group member the kind names).
    bool ConcernsCharacter(const OstrakPersonalInfo& character) const;
    void AddFlags(uint32_t bits) { Flags |= bits; }
    bool IsDisabled() const { return (Flags & OSTRAK_DIARY_DISABLED) != 0; }
    // Links the story event of GetKindName / GetSubId (or none).
    void ResolveConfigEntry();
    // An entry read back links its story event at once, while it is still
    // in the cache: a saved diary holds thousands.
    void OnAfterDeserialize(uint32_t flags) override;
    const OstrakStoryEventConfigEntry* GetConfigLink() const { return ConfigLink; }

    bool IsCharacterKid(const NameString& name) const;
    bool IsCharacterParent(const NameString& name) const;
    bool IsCharacterParentByGuid(const SimpleGUID& guid) const;
    bool HasDayLogText() const;
    bool HasEndLogText() const;
    bool IsForcedInBioLog() const;
    bool IsForcedInBioLogForChildProtectorRelation() const;
    bool IsForcedInEndLog() const;
    float GetAverageDepressionModifier() const;

    // While one lives on a thread, the entries made there are to be read from
    // saved bytes, which hold their EventGUID: they draw no fresh one, and
    // log no stamp line each (the reader logs one for the lot).
    class SavedReadScope
    {
    public:
        SavedReadScope();
        ~SavedReadScope();
        SavedReadScope(const SavedReadScope&) = delete;
        SavedReadScope& operator=(const SavedReadScope&) = delete;
    };

    // The kind table's name of an id; "INVALID_TYPE" outside it.
    static const char* GetKindNameOf(uint32_t kind);
    // Name of a morale entity ("Unknown", "Soldier", ...), "" outside the table.
    static const char* GetMoraleName(uint32_t moraleEntity);
    // Morale name of the diary's record of that character; "" without one.
    static const char* GetMoraleSubId(const NameString& name);

    SimpleGUID EventGUID;
    uint32_t Flags = 0;
    uint32_t Day = 0;
    NameString DwellerName;
    SimpleGUID DwellerGuid;
    OstrakTime Time;

protected:
    // The diary's record of the dweller (by GUID) / of a name; null when none.
    const OstrakPersonalInfo* DwellerRecord() const;
    // Writes the key's text (LocalizeText) when the key is set.
    void LocalizeKey(const NameString& key, DynArray<char16_t>& out, bool protectorPerspective) const;
    // The child text for a kid, else the protector text for a parent; the
    // plain text when that wrote nothing.
    void LocalizeEndLogKey(const NameString& childKey, const NameString& protectorKey, const NameString& plainKey,
                           DynArray<char16_t>& out) const;
    // Gender of the dweller's record for the pictures: 0, 1, or 2 (any).
    uint32_t GetEndLogGender() const;
    // A child picture for a kid, else a protector picture for a parent;
    // null when neither gives one. Needs the link.
    const OstrakTextureData* PickFamilyEndLogPicture() const;

    const OstrakStoryEventConfigEntry* ConfigLink = nullptr;
};

// Declares a kind with no properties of its own.
#define OSTRAK_DIARY_DECLARE_KIND(Cls, Base, KindId, KindFlags)                              \
    class Cls : public Base                                                                   \
    {                                                                                         \
        RTTI_DECLARE_CLASS(Cls)                                                               \
    public:                                                                                   \
        explicit Cls(OstrakGameEntity* entity = nullptr, uint32_t flags = 0) : Base(entity, flags) \
        {                                                                                     \
            Flags |= (KindFlags);                                                             \
        }                                                                                     \
        int GetKind() const override { return (KindId); }                                     \
    };

class OstrakDiaryEntryStamp : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryStamp)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return static_cast<int>(Type); }
    uint32_t Type = OSTRAK_DIARY_KIND_COUNT;
};

OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryDwellerHistory, OstrakDiaryEntry, 18, 0)

class OstrakDiaryEntryWarEnded : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryWarEnded)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return 22; }
    NameString Ending;
};

OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryDwellerForceCheerUp, OstrakDiaryEntry, 23, 0)

class OstrakDiaryEntryPlainText : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryPlainText)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    void GetDayLogTitle(DynArray<char16_t>& out) const override;
    void GetDayLogText(DynArray<char16_t>& out) const override;
    const char* GetKindName() const override { return Title.GetTextSafe(); }
    const char* GetSubId() const override { return Description.GetTextSafe(); }
    NameString Title;
    NameString Description;
    bool ShowTexts = true;  // not saved
};

OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryQuest, OstrakDiaryEntryPlainText, 1, OSTRAK_DIARY_SCAVENGE_EVENT)

class OstrakDiaryEntryPlainTextWithItems : public OstrakDiaryEntryPlainText
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryPlainTextWithItems)
public:
    using OstrakDiaryEntryPlainText::OstrakDiaryEntryPlainText;
    int GetKind() const override { return 21; }
    DynArray<OstrakSimpleItemListEntry> Items;
};

class OstrakDiaryEntryTraumaEffect : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryTraumaEffect)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return OSTRAK_DIARY_TRAUMA; }
    const char* GetKindName() const override { return EventId.GetTextSafe(); }
    const char* GetSubId() const override { return Description.GetTextSafe(); }
    bool IsAboutCharacter(const NameString& name) const override;
    bool IsDwellerKid() const override;
    bool IsDwellerParent() const override;
    SimpleGUID GetDwellerGuid(const Entity* asking) const override;
    void LocalizeText(const NameString& key, DynArray<char16_t>& out, bool protectorPerspective) const override;
    NameString EventId;
    NameString Description;
    uint32_t TraumaEffectId = 0;
    NameString OtherDwellerName;
};

// Entries about a second character (X): they concern both, and take the
// child or protector texts when either is a kid or a parent.
#define OSTRAK_DIARY_SECOND_CHARACTER(Member)                                                   \
    bool IsAboutCharacter(const NameString& name) const override                               \
    {                                                                                          \
        return name == DwellerName || name == Member;                                          \
    }                                                                                          \
    bool IsDwellerKid() const override { return OstrakDiaryEntry::IsDwellerKid() || IsCharacterKid(Member); } \
    bool IsDwellerParent() const override                                                      \
    {                                                                                          \
        return IsCharacterParentByGuid(DwellerGuid) || IsCharacterParent(Member);              \
    }

class OstrakDiaryEntryCharacterKilled : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryCharacterKilled)
public:
    explicit OstrakDiaryEntryCharacterKilled(OstrakGameEntity* entity = nullptr, uint32_t flags = 0)
        : OstrakDiaryEntry(entity, flags | OSTRAK_DIARY_SCAVENGE_EVENT)
    {
    }
    int GetKind() const override { return OSTRAK_DIARY_CHARACTERKILLED; }
    const char* GetSubId() const override { return GetMoraleSubId(CharacterName); }
    OSTRAK_DIARY_SECOND_CHARACTER(CharacterName)
    NameString CharacterName;
};

class OstrakDiaryEntryCharacterJoinShelter : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryCharacterJoinShelter)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return 6; }
    const char* GetSubId() const override { return Accepted ? "Accepted" : "Rejected"; }
    bool Accepted = false;
};

class OstrakDiaryEntryCharacterEnterTrigger : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryCharacterEnterTrigger)
public:
    explicit OstrakDiaryEntryCharacterEnterTrigger(OstrakGameEntity* entity = nullptr, uint32_t flags = 0)
        : OstrakDiaryEntry(entity, flags | OSTRAK_DIARY_SCAVENGE_EVENT)
    {
    }
    int GetKind() const override { return OSTRAK_DIARY_CHARACTERENTERTRIGGER; }
    OSTRAK_DIARY_SECOND_CHARACTER(CharacterName)
    NameString CharacterName;
    NameString TriggerName;
    bool IsDweller = false;
};

class OstrakDiaryEntryDwellerDied : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryDwellerDied)
public:
    explicit OstrakDiaryEntryDwellerDied(OstrakGameEntity* entity = nullptr, uint32_t flags = 0)
        : OstrakDiaryEntry(entity, flags | OSTRAK_DIARY_GRAVE_EVENT)
    {
    }
    int GetKind() const override { return OSTRAK_DIARY_DWELLERDIED; }
    const char* GetSubId() const override { return DeathCause.GetTextSafe(); }
    NameString GetDayLogPictureTextureName() const override;
    Vector GetDayLogPictureTileData() const override;
    const OstrakTextureData* GetEndLogPicture() const override;
    NameString DeathCause;
};

class OstrakDiaryEntryStimulantShortage : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryStimulantShortage)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return 25; }
    const char* GetSubId() const override;
    uint32_t StimulantID = 0;
};

class OstrakDiaryEntryLocationVisited : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryLocationVisited)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return OSTRAK_DIARY_LOCATIONVISITED; }
    NameString LocationName;
};

class OstrakDiaryEntryItemsStolen : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryItemsStolen)
public:
    explicit OstrakDiaryEntryItemsStolen(OstrakGameEntity* entity = nullptr, uint32_t flags = 0)
        : OstrakDiaryEntry(entity, flags | OSTRAK_DIARY_SCAVENGE_EVENT)
    {
    }
    int GetKind() const override { return OSTRAK_DIARY_ITEMSSTOLEN; }
    // The first items-stolen event whose threshold reaches Value, else the
    // last; "" without the group.
    const char* GetSubId() const override;
    float Value = 0.0f;
};

class OstrakDiaryEntryRequestFulfilled : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryRequestFulfilled)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return OSTRAK_DIARY_REQUESTFULFILLED; }
    OSTRAK_DIARY_SECOND_CHARACTER(CharacterName)
    NameString CharacterName;
};

OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryLateFromScavenge, OstrakDiaryEntry, 10, 0)

class OstrakDiaryEntryReturnedFromScavenge : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryReturnedFromScavenge)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return OSTRAK_DIARY_RETURNEDFROMSCAVENGE; }
    const char* GetSubId() const override { return Items.IsEmpty() ? "NoItems" : "WithItems"; }
    DynArray<OstrakSimpleItemListEntry> Items;
};

class OstrakDiaryEntryTraumaDwellerLeftShelter : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryTraumaDwellerLeftShelter)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return OSTRAK_DIARY_TRAUMA; }
    const char* GetSubId() const override { return Items.IsEmpty() ? "LeftShelter" : "LeftAndRobbedShelter"; }
    DynArray<OstrakSimpleItemListEntry> Items;
};

class OstrakDiaryEntryDwellerAngry : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryDwellerAngry)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return 34; }
    const char* GetSubId() const override { return RunAway ? "RunAway" : "Angry"; }
    DynArray<OstrakSimpleItemListEntry> Items;
    bool RunAway = false;
};

class OstrakDiaryLeveledParamEntry : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryLeveledParamEntry)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    // Level in decimal, in a buffer shared by all entries (valid until the
    // next call).
    const char* GetSubId() const override;
    uint32_t Level = 0;
};

OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryDwellerSickness, OstrakDiaryLeveledParamEntry, 12, 0)
OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryDwellerHungry, OstrakDiaryLeveledParamEntry, 20, 0)
OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryDwellerWounded, OstrakDiaryLeveledParamEntry, 13, 0)
OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryShelterHeatLevel, OstrakDiaryLeveledParamEntry, 14, 0)
OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryDwellerMorale, OstrakDiaryLeveledParamEntry, 38, 0)
OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryDwellerSicknessNoEffect, OstrakDiaryEntry, 33, 0)

class OstrakDiaryEntryCombat : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryCombat)
public:
    explicit OstrakDiaryEntryCombat(OstrakGameEntity* entity = nullptr, uint32_t flags = 0)
        : OstrakDiaryEntry(entity, flags | OSTRAK_DIARY_SCAVENGE_EVENT)
    {
    }
    int GetKind() const override { return DwellerInitiated ? OSTRAK_DIARY_DWELLERAGGRESSION : OSTRAK_DIARY_DWELLERATTACKED; }
    const char* GetSubId() const override { return GetMoraleSubId(OpponentName); }
    OSTRAK_DIARY_SECOND_CHARACTER(OpponentName)
    NameString OpponentName;
    bool DwellerInitiated = false;
    bool CloseCombat = false;
};

class OstrakDiaryEntryVisitor : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryVisitor)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return 19; }
    // "VisitSucceeded", "VisitFailed", "VisitCantMakeIt", "VisitIgnored";
    // "INVALID_TYPE" for another result.
    const char* GetKindName() const override;
    const char* GetSubId() const override { return VisitName.IsEmpty() ? "default" : VisitName.GetText(); }
    uint32_t Result = 0;
    NameString VisitName;
};

class OstrakDiaryEntryReturnFromVisit : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryReturnFromVisit)
public:
    explicit OstrakDiaryEntryReturnFromVisit(OstrakGameEntity* entity = nullptr, uint32_t flags = 0)
        : OstrakDiaryEntry(entity, flags | OSTRAK_DIARY_SHELTER_EVENT)
    {
    }
    int GetKind() const override { return 24; }
    const char* GetSubId() const override { return VisitName.IsEmpty() ? "default" : VisitName.GetText(); }
    NameString VisitName;
    DynArray<OstrakSimpleItemListEntry> Items;
};

// Entries about a group of characters: DwellerName and every CharacterNames.
class OstrakDiaryGroupLeveledParamEntry : public OstrakDiaryLeveledParamEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryGroupLeveledParamEntry)
public:
    using OstrakDiaryLeveledParamEntry::OstrakDiaryLeveledParamEntry;
    bool IsAboutCharacter(const NameString& name) const override;
    bool IsDwellerKid() const override;
    bool IsDwellerParent() const override;
    DynArray<NameString> CharacterNames;
};

OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryGroupWounded, OstrakDiaryGroupLeveledParamEntry, 29, 0)
OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryGroupSick, OstrakDiaryGroupLeveledParamEntry, 30, 0)
OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryGroupHungry, OstrakDiaryGroupLeveledParamEntry, 31, 0)

class OstrakDiaryEntryBeatAndItemsStolen : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryBeatAndItemsStolen)
public:
    explicit OstrakDiaryEntryBeatAndItemsStolen(OstrakGameEntity* entity = nullptr, uint32_t flags = 0)
        : OstrakDiaryEntry(entity, flags | OSTRAK_DIARY_SCAVENGE_EVENT)
    {
    }
    int GetKind() const override { return 26; }
    OSTRAK_DIARY_SECOND_CHARACTER(CharacterName)
    NameString CharacterName;
    float Value = 0.0f;
};

class OstrakDiaryEntryGroupCharacterKilled : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryGroupCharacterKilled)
public:
    explicit OstrakDiaryEntryGroupCharacterKilled(OstrakGameEntity* entity = nullptr, uint32_t flags = 0)
        : OstrakDiaryEntry(entity, flags | OSTRAK_DIARY_SCAVENGE_EVENT)
    {
    }
    int GetKind() const override { return CharacterNames.Size() <= 2 ? 27 : 28; }
    const char* GetSubId() const override { return GetMoraleName(MoraleEntity); }
    bool IsAboutCharacter(const NameString& name) const override;
    bool IsDwellerKid() const override;
    bool IsDwellerParent() const override;
    uint32_t MoraleEntity = 0;
    DynArray<NameString> CharacterNames;
};

OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryChildNewHome, OstrakDiaryEntry, 36, 0)

class OstrakDiaryEntryEndOfMourning : public OstrakDiaryEntry
{
    RTTI_DECLARE_CLASS(OstrakDiaryEntryEndOfMourning)
public:
    using OstrakDiaryEntry::OstrakDiaryEntry;
    int GetKind() const override { return 39; }
    OSTRAK_DIARY_SECOND_CHARACTER(MournedName)
    NameString MournedName;  // not saved
};

OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryShelterAttackedWithChildAlone, OstrakDiaryEntry, 40, 0)
OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryChildLeftAlone, OstrakDiaryEntry, 41, 0)
OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryChildLonely, OstrakDiaryEntry, 42, 0)
OSTRAK_DIARY_DECLARE_KIND(OstrakDiaryEntryChildWorkHard, OstrakDiaryEntry, 43, 0)
