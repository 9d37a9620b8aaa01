// OstrakStoryEventConfig: the story event records behind diary entries.
// Loaded from "common/OstrakStoryEventConfig.bin". Every diary entry links to
// one event of the group named after its kind and takes from it the keys of
// its day-log line, its end-of-game log page (plain, child and protector
// variants), its pictures and its biography catalogues. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakTextureData.h"

class TiXmlElement;

// Genders of the pictures' Gender and of the pickers' argument.
enum : uint32_t
{
    OSTRAK_STORY_GENDER_MALE = 0,
    OSTRAK_STORY_GENDER_FEMALE = 1,
    OSTRAK_STORY_GENDER_ANY = 2,
};

// One end-log picture with the gender of the character it may be shown for.
struct OstrakStoryEventConfigEntryTexture
{
    OstrakTextureData TextureData;
    uint32_t Gender = OSTRAK_STORY_GENDER_ANY;

    RTTI_DECLARE_RECORD(OstrakStoryEventConfigEntryTexture)
};

// One story event. Class version 2: the child and protector variants and the
// forcing flags appeared in it.
class OstrakStoryEventConfigEntry : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakStoryEventConfigEntry)
public:
    OstrakStoryEventConfigEntry() = default;
    ~OstrakStoryEventConfigEntry() override = default;

    virtual const NameString& GetEventID() const { return EventID; }
    virtual uint32_t GetDayLogPriority() const { return DayLogPriority; }
    virtual const NameString& GetDayLogLocalizedTitle() const { return DayLogLocalizedTitle; }
    virtual const NameString& GetDayLogLocalizedText() const { return DayLogLocalizedText; }
    virtual const NameString& GetDayLogBigPictureTextureName() const { return DayLogBigPictureTextureName; }
    virtual const Vector& GetDayLogBigPictureTextureTileData() const { return DayLogBigPictureTextureTileData; }
    virtual const NameString& GetEndLogLocalizedTitle() const { return EndLogLocalizedTitle; }
    virtual const NameString& GetEndLogLocalizedText() const { return EndLogLocalizedText; }
    // A plain end-log picture for the gender that was not handed out since
    // the pictures of that gender were last all shown; null without pictures.
    virtual const OstrakTextureData* PickEndLogPicture(uint32_t gender);
    // A random child / protector picture fitting the gender; null without one.
    virtual const OstrakTextureData* PickEndLogChildPicture(uint32_t gender);
    virtual const OstrakTextureData* PickEndLogProtectorPicture(uint32_t gender);
    virtual const NameString& GetEndLogChildLocalizedTitle() const { return EndLogChildLocalizedTitle; }
    virtual const NameString& GetEndLogChildLocalizedText() const { return EndLogChildLocalizedText; }
    virtual const NameString& GetEndLogProtectorLocalizedTitle() const { return EndLogProtectorLocalizedTitle; }
    virtual const NameString& GetEndLogProtectorLocalizedText() const { return EndLogProtectorLocalizedText; }
    virtual const NameString& GetBioLogHeroTextCatalog() const { return BioLogHeroTextCatalog; }
    virtual const NameString& GetBioLogSpectatorTextCatalog() const { return BioLogSpectatorTextCatalog; }
    // Requests nothing: story events need no templates.
    virtual void PreloadTemplates() {}
    // Appends, each once and only when set, the big picture's texture and the
    // textures of the plain, protector and child end-log pictures.
    virtual void CollectReferencedNames(DynArray<NameString>& names) const;

    // Takes the pictures of the gender out of the shown-pictures list.
    void ForgetShownPictures(uint32_t gender);
    const DynArray<uint32_t>& GetShownPictures() const { return ShownPictures; }

    uint32_t BarColor = 27;  // editor only, never in the binary form
    NameString EventID;
    uint32_t DayLogPriority = 0;
    NameString DayLogLocalizedTitle;
    NameString DayLogLocalizedText;
    NameString DayLogBigPictureTextureName;
    Vector DayLogBigPictureTextureTileData{0.0f, 0.0f, 1.0f, 1.0f};
    NameString EndLogLocalizedTitle;
    NameString EndLogLocalizedText;
    DynArray<OstrakStoryEventConfigEntryTexture> EndLogPictures;
    NameString EndLogChildLocalizedTitle;                           // since version 2
    NameString EndLogChildLocalizedText;                            // since version 2
    DynArray<OstrakStoryEventConfigEntryTexture> EndLogChildPictures;      // since version 2
    NameString EndLogProtectorLocalizedTitle;                       // since version 2
    NameString EndLogProtectorLocalizedText;                        // since version 2
    DynArray<OstrakStoryEventConfigEntryTexture> EndLogProtectorPictures;  // since version 2
    bool ForceInEndLog = false;                                     // since version 2
    NameString BioLogHeroTextCatalog;
    NameString BioLogSpectatorTextCatalog;
    bool ForceInBioLog = false;                           // since version 2
    bool ForceInBioLogForChildProtectorRelation = false;  // since version 2

private:
    // Indices into EndLogPictures handed out by PickEndLogPicture; not saved,
    // lives as long as the configuration.
    DynArray<uint32_t> ShownPictures;
};

// The event record of the group "ItemsStolen": chosen for stolen values up to
// its threshold.
class OstrakStoryEventItemsStolenEntry : public OstrakStoryEventConfigEntry
{
    RTTI_DECLARE_CLASS(OstrakStoryEventItemsStolenEntry)
public:
    float ValueTreshold = 0.0f;
};

// A text of a value piece of the attack report, for values in [Min, Max].
struct OstrakStoryEventShelterAttackValueDescriptorEntry
{
    NameString TextContainer;
    int32_t MinValue = 0;
    int32_t MaxValue = 0;

    RTTI_DECLARE_RECORD(OstrakStoryEventShelterAttackValueDescriptorEntry)
};

// A text of a joining piece, for the choices of the pieces on either side
// (-1: that piece chose nothing).
struct OstrakStoryEventShelterAttackConjunctionDescriptorEntry
{
    NameString ConjunctionText;
    int32_t ConnectFrom = 0;
    int32_t ConnectTo = 0;

    RTTI_DECLARE_RECORD(OstrakStoryEventShelterAttackConjunctionDescriptorEntry)
};

// One piece of the attack report: value texts, or (when it has none) the
// joining texts.
struct OstrakStoryEventShelterAttackModuleDescriptorEntry
{
    NameString ModuleName;
    DynArray<OstrakStoryEventShelterAttackValueDescriptorEntry> ValueDescriptors;
    DynArray<OstrakStoryEventShelterAttackConjunctionDescriptorEntry> ConjunctionDescriptors;

    RTTI_DECLARE_RECORD(OstrakStoryEventShelterAttackModuleDescriptorEntry)
};

// The event record of the group "ShelterAttacked": the texts and pieces of the
// report of a night attack, and the thresholds of its big picture.
class OstrakStoryEventShelterAttackedConfigEntry : public OstrakStoryEventConfigEntry
{
    RTTI_DECLARE_CLASS(OstrakStoryEventShelterAttackedConfigEntry)
public:
    // EventID "default".
    OstrakStoryEventShelterAttackedConfigEntry();

    void CollectReferencedNames(DynArray<NameString>& names) const override;
    virtual const NameString& GetNoOneInShelterTextureName() const { return DayLogBigPictureNoOneInShelterTextureName; }
    virtual const Vector& GetNoOneInShelterTextureTileData() const
    {
        return DayLogBigPictureNoOneInShelterTextureTileData;
    }

    NameString TextItemsStolen;
    NameString TextNoItemsStolen;
    NameString TextUsedAmmo;
    NameString TextNoOneInShelter;
    NameString TextNoOneInShelterBigPictureDescription;
    NameString TextBigPictureDescription;
    bool EnableDayLogBigPicture = false;
    float DayLogBigPictureMinWoundsTotal = 0.0f;
    float DayLogBigPictureMinStolenItemsValue = 0.0f;
    uint32_t DayLogBigPictureMinAttackPower = 0;
    NameString DayLogBigPictureNoOneInShelterTextureName;
    Vector DayLogBigPictureNoOneInShelterTextureTileData{0.0f, 0.0f, 1.0f, 1.0f};
    DynArray<OstrakStoryEventShelterAttackModuleDescriptorEntry> ModuleDescriptors;
};

// The events serving one kind of diary entry. Owns its events.
struct OstrakStoryEventGroupConfigEntry
{
    OstrakStoryEventGroupConfigEntry() = default;
    ~OstrakStoryEventGroupConfigEntry();
    OstrakStoryEventGroupConfigEntry(const OstrakStoryEventGroupConfigEntry&) = delete;
    OstrakStoryEventGroupConfigEntry& operator=(const OstrakStoryEventGroupConfigEntry&) = delete;
    // Takes the other's events (destroying its own).
    OstrakStoryEventGroupConfigEntry& operator=(OstrakStoryEventGroupConfigEntry&& other);

    // Forward to every event.
    void PreloadTemplates();
    void CollectReferencedNames(DynArray<NameString>& names) const;

    NameString GroupID;
    DynArray<OstrakStoryEventConfigEntry*> Events;

    RTTI_DECLARE_RECORD(OstrakStoryEventGroupConfigEntry)
};

class OstrakStoryEventConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakStoryEventConfig)
public:
    OstrakStoryEventConfig() = default;
    ~OstrakStoryEventConfig() override = default;
    OstrakStoryEventConfig(const OstrakStoryEventConfig&) = delete;
    OstrakStoryEventConfig& operator=(const OstrakStoryEventConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakStoryEventConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Events Config"; }
    // Destroys every group with its events.
    void Clear() override { EventGroups.Clear(); }
    void PreloadTemplates() override;
    void CollectResourceNames(DynArray<NameString>& names) override;
    // The XML form: the groups, and in each group's "Events" one <Entry
    // Class="..."> per event holding the event's own properties.
    void ReadXML(TiXmlElement* element, uint32_t flags) override;

    // The first event with the event id (an empty id means "default") among
    // the groups of that GroupID, searched in order; a group lacking it does
    // not end the search. Null when none has it.
    OstrakStoryEventConfigEntry* FindEvent(const NameString& groupId, const NameString& eventId) const;
    // The first group of that GroupID, or null.
    OstrakStoryEventGroupConfigEntry* FindGroup(const NameString& groupId) const;

    DynArray<OstrakStoryEventGroupConfigEntry> EventGroups;

private:
    static void ReadGroupEvents(OstrakStoryEventGroupConfigEntry& group, TiXmlElement* groupEntry);
};

extern OstrakStoryEventConfig gOstrakStoryEventConfig;
