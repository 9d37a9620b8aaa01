/*
 * Describes story events to the property system, loads them from XML, finds them by group and
 * event id, and picks end-log pictures for a character's gender. The configuration holds groups by
 * value, and each group owns its events through raw pointers; lookups and picks return pointers
 * into that storage, so they last only as long as the groups and their lists stay unchanged. XML
 * loading takes two passes: the base class reads the groups first, then each group's events are
 * created by class name. An entry also remembers which end-log pictures it has handed out, so
 * picking one changes the entry.
 */
#include "Ostrak/Data/OstrakStoryEventConfig.h"

#include <cstring>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/GameConsole.h"
#include "Core/RTTIXml.h"
#include "Core/RandomSeed.h"
#include "tinyxml.h"

namespace
{
// Value names handed to the Gender property below; the null pointer closes the list.
const char* const kGenderNames[] = {"Male", "Female", "Any", nullptr};

// Appends the name unless it is empty or already in the list. Names the caller put there earlier
// count too, so one list can be passed through many entries and still hold each added name once.
void AddOnce(DynArray<NameString>& names, const NameString& name)
{
    if (name.IsEmpty())
        return;
    for (const NameString& present : names)
        if (present == name)
            return;
    names.Add(name);
}

// The test is one-sided: a picture marked Any fits each gender, but a request for Any is met only
// by pictures marked Any, not by Male or Female ones.
bool Fits(uint32_t pictureGender, uint32_t gender)
{
    return pictureGender == OSTRAK_STORY_GENDER_ANY || pictureGender == gender;
}

bool Contains(const DynArray<uint32_t>& list, uint32_t index)
{
    for (uint32_t present : list)
        if (present == index)
            return true;
    return false;
}

// A random picture of the array fitting the gender, walking forward from a
// random start; with two or more pictures of which none fits, null.
const OstrakTextureData* PickRandom(const DynArray<OstrakStoryEventConfigEntryTexture>& pictures, uint32_t gender)
{
    const uint32_t n = static_cast<uint32_t>(pictures.Size());
    if (n == 0)
        return nullptr;
    // A lone picture is returned without looking at its gender; the gender test applies from two
    // pictures on.
    if (n == 1)
        return &pictures[0].TextureData;
    // The walk wraps round, so each picture is tried at most once: with n = 3 and start 2 the
    // order is 2, 0, 1.
    const uint32_t start = gRandomSeed.MultiplyCarryRandom() % n;
    for (uint32_t step = 0; step < n; ++step)
    {
        const uint32_t i = (start + step) % n;
        if (Fits(pictures[static_cast<int>(i)].Gender, gender))
            return &pictures[static_cast<int>(i)].TextureData;
    }
    return nullptr;
}
// Tells whether the object is a story event entry or derived from one, by following its property
// manager's parents up to the entry's own manager. Managers are compared by address, which relies
// on BuildPropertyManager returning the same manager for the class on each call. A null object
// gives false.
bool OstrakDiaryEventIsEntry(const RTTIPropertiesBase* object)
{
    const RTTIPropertyManager* wanted = OstrakStoryEventConfigEntry::BuildPropertyManager();
    for (const RTTIPropertyManager* m = object ? object->GetPropertyManager() : nullptr; m; m = m->GetParent())
        if (m == wanted)
            return true;
    return false;
}
}  // namespace

// ---- OstrakStoryEventConfigEntryTexture

RTTI_IMPLEMENT_RECORD(OstrakStoryEventConfigEntryTexture, "An end-log picture for a gender")

void OstrakStoryEventConfigEntryTexture::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStoryEventConfigEntryTexture C;
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakTextureData>>("TextureData", &C::TextureData, 0, nullptr,
                                                                       "The picture");
    m->AddEnumProperty("Gender", &C::Gender, PROP_HASVALUENAMES, const_cast<void*>(static_cast<const void*>(kGenderNames)),
                       "Gender of the characters it may be shown for");
}

// ---- OstrakStoryEventConfigEntry

RTTIPropertyManager* OstrakStoryEventConfigEntry::GetPropertyManager() const { return BuildPropertyManager(); }
// Class version 2 goes with the properties marked with version 2 in RegisterProperties; a property
// added in a later version needs both numbers to move on.
RTTI_IMPLEMENT_BUILDER(OstrakStoryEventConfigEntry, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "A story event: the texts and pictures of a diary entry",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakStoryEventConfigEntry>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakStoryEventConfigEntry>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakStoryEventConfigEntry>,
                        manager->SetClassVersion(2)))

void OstrakStoryEventConfigEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStoryEventConfigEntry C;
    typedef RTTIPropertyDynarrayOfEmbeddedObjects<OstrakStoryEventConfigEntryTexture> Pictures;
    // The flag keeps this editor-only value out of the binary form.
    m->AddEnumProperty("Bar color", &C::BarColor, PROP_DONOTSERIALIZEBINARY, nullptr, "Editor colour index");
    m->AddNameStringProperty("EventID", &C::EventID, 0, nullptr, "Id of the event in its group");
    m->AddGroupProperty("Day Log", 6, 0, "Day log");
    m->AddEnumProperty("DayLogPriority", &C::DayLogPriority, 0, nullptr, "Higher comes first at the same minute");
    m->AddNameStringProperty("DayLogLocalizedTitle", &C::DayLogLocalizedTitle, 0, nullptr, "Day-log title key");
    m->AddNameStringProperty("DayLogLocalizedText", &C::DayLogLocalizedText, 0, nullptr, "Day-log text key");
    m->AddNameStringProperty("DayLogBigPictureTextureName", &C::DayLogBigPictureTextureName, 0, nullptr,
                             "Big picture of the day log");
    m->AddVectorProperty("DayLogBigPictureTextureTileData", &C::DayLogBigPictureTextureTileData, 0, nullptr,
                         "Tile of the big picture");
    m->AddGroupProperty("End Log", 11, 0, "End-of-game log");
    m->AddNameStringProperty("EndLogLocalizedTitle", &C::EndLogLocalizedTitle, 0, nullptr, "End-log title key");
    m->AddNameStringProperty("EndLogLocalizedText", &C::EndLogLocalizedText, 0, nullptr, "End-log text key");
    m->AddMemberProperty<Pictures>("EndLogPictures", &C::EndLogPictures, 0, nullptr, "End-log pictures");
    m->AddNameStringProperty("EndLogChildLocalizedTitle", &C::EndLogChildLocalizedTitle, 0, nullptr,
                             "End-log title for a child");
    // The version mark applies to the property added just before it, here
    // EndLogChildLocalizedTitle. It has to follow that Add call directly; a property inserted in
    // between would take the mark instead.
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("EndLogChildLocalizedText", &C::EndLogChildLocalizedText, 0, nullptr,
                             "End-log text for a child");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<Pictures>("EndLogChildPictures", &C::EndLogChildPictures, 0, nullptr,
                                   "End-log pictures for a child");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("EndLogProtectorLocalizedTitle", &C::EndLogProtectorLocalizedTitle, 0, nullptr,
                             "End-log title for a protector");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("EndLogProtectorLocalizedText", &C::EndLogProtectorLocalizedText, 0, nullptr,
                             "End-log text for a protector");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<Pictures>("EndLogProtectorPictures", &C::EndLogProtectorPictures, 0, nullptr,
                                   "End-log pictures for a protector");
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("ForceInEndLog", &C::ForceInEndLog, 0, nullptr, "Always in the end-of-game log");
    m->SetLastPropertyVersion(2);
    m->AddGroupProperty("Bio Log", 4, 0, "Biographies");
    m->AddNameStringProperty("BioLogHeroTextCatalog", &C::BioLogHeroTextCatalog, 0, nullptr,
                             "Biography catalogue of the entry's subject");
    m->AddNameStringProperty("BioLogSpectatorTextCatalog", &C::BioLogSpectatorTextCatalog, 0, nullptr,
                             "Biography catalogue of the witnesses");
    m->AddBoolProperty("ForceInBioLog", &C::ForceInBioLog, 0, nullptr, "Always in the biography");
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("ForceInBioLogForChildProtectorRelation", &C::ForceInBioLogForChildProtectorRelation, 0,
                       nullptr, "Always in the biography of a child and protector");
    m->SetLastPropertyVersion(2);
}

// Child and protector pictures are drawn without any memory of earlier picks, so the same one may
// come up twice running. Null comes back when the list is empty or when none of several pictures
// fits.
const OstrakTextureData* OstrakStoryEventConfigEntry::PickEndLogChildPicture(uint32_t gender)
{
    return PickRandom(EndLogChildPictures, gender);
}

const OstrakTextureData* OstrakStoryEventConfigEntry::PickEndLogProtectorPicture(uint32_t gender)
{
    return PickRandom(EndLogProtectorPictures, gender);
}

// Makes the pictures of exactly this gender available again. Shown pictures marked Any stay marked
// as shown unless Any itself is passed.
void OstrakStoryEventConfigEntry::ForgetShownPictures(uint32_t gender)
{
    // Walks backwards because Remove shifts the later elements down; going forwards would skip the
    // element after each removed one.
    for (int i = ShownPictures.Size() - 1; i >= 0; --i)
    {
        const uint32_t index = ShownPictures[i];
        // The bounds test comes first so that an index beyond the current picture list is never
        // used to read it; such an index simply stays in ShownPictures.
        if (index < static_cast<uint32_t>(EndLogPictures.Size()) &&
            EndLogPictures[static_cast<int>(index)].Gender == gender)
            ShownPictures.Remove(i);
    }
}

// Picks a random end-log picture that fits the gender and has not been shown yet, starting a new
// round when the fitting ones are used up. The memory is ShownPictures, a list of indices into
// EndLogPictures that is not among the properties registered above. Reordering EndLogPictures
// without clearing that list would make the indices mean other pictures.
const OstrakTextureData* OstrakStoryEventConfigEntry::PickEndLogPicture(uint32_t gender)
{
    const uint32_t n = static_cast<uint32_t>(EndLogPictures.Size());
    if (n == 0)
        return nullptr;
    // A lone picture is handed out each time, whatever its gender, and is not recorded as shown.
    if (n == 1)
        return &EndLogPictures[0].TextureData;
    // The picking loop adds an index only when it is absent, so n entries mean that each picture
    // has been shown and a new round can begin. A request for Any also starts afresh, which means
    // it can repeat its last picture.
    if (static_cast<uint32_t>(ShownPictures.Size()) >= n)
        ShownPictures.Clear();
    else if (gender == OSTRAK_STORY_GENDER_ANY)
        ShownPictures.Clear();
    else
    {
        // Only pictures of exactly this gender decide whether the round is over. Take Male, Male,
        // Any as pictures 0, 1, 2 and a request for Male. With 0 and 2 shown, 1 is still unseen,
        // nothing is forgotten, and 1 is the only candidate. With 0 and 1 shown, both are
        // forgotten and all three are candidates again, though 2 was not shown. If no picture has
        // the gender, allShown stays true and there is nothing to forget.
        bool allShown = true;
        for (uint32_t i = 0; i < n && allShown; ++i)
            if (EndLogPictures[static_cast<int>(i)].Gender == gender && !Contains(ShownPictures, i))
                allShown = false;
        if (allShown)
            ForgetShownPictures(gender);
    }
    // Drawn after the resets above, so the walk already sees the new round's candidates.
    const uint32_t start = gRandomSeed.MultiplyCarryRandom() % n;
    for (uint32_t step = 0; step < n; ++step)
    {
        const uint32_t i = (start + step) % n;
        if (!Contains(ShownPictures, i) && Fits(EndLogPictures[static_cast<int>(i)].Gender, gender))
        {
            // Recorded before returning, so that the next call passes over this picture.
            ShownPictures.Add(i);
            return &EndLogPictures[static_cast<int>(i)].TextureData;
        }
    }
    // Every fitting picture is shown and none is of the gender itself (only
    // "Any" pictures remain in the list): nothing to hand out.
    return nullptr;
}

// Adds the names of the textures the entry can show, from the day log and the three end-log lists,
// to a list that is not cleared first. Localisation keys are not collected. A derived entry with
// further textures has to extend this, as the shelter attack entry does.
void OstrakStoryEventConfigEntry::CollectReferencedNames(DynArray<NameString>& names) const
{
    AddOnce(names, DayLogBigPictureTextureName);
    for (const OstrakStoryEventConfigEntryTexture& picture : EndLogPictures)
        AddOnce(names, picture.TextureData.TextureName);
    for (const OstrakStoryEventConfigEntryTexture& picture : EndLogProtectorPictures)
        AddOnce(names, picture.TextureData.TextureName);
    for (const OstrakStoryEventConfigEntryTexture& picture : EndLogChildPictures)
        AddOnce(names, picture.TextureData.TextureName);
}

// ---- OstrakStoryEventItemsStolenEntry

RTTI_IMPLEMENT_CLASS(OstrakStoryEventItemsStolenEntry, OstrakStoryEventConfigEntry, "A story event of stolen goods")

void OstrakStoryEventItemsStolenEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStoryEventItemsStolenEntry C;
    m->AddFloatProperty("ValueTreshold", &C::ValueTreshold, 0, nullptr, "Highest stolen value of this event");
}

// ---- Shelter attack records

RTTI_IMPLEMENT_RECORD(OstrakStoryEventShelterAttackValueDescriptorEntry, "A value text of an attack report piece")

void OstrakStoryEventShelterAttackValueDescriptorEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStoryEventShelterAttackValueDescriptorEntry C;
    m->AddNameStringProperty("Text container", &C::TextContainer, 0, nullptr, "Text key or group");
    m->AddIntProperty("Min Value", &C::MinValue, 0, nullptr, "Lowest value, inclusive");
    m->AddIntProperty("Max Value", &C::MaxValue, 0, nullptr, "Highest value, inclusive");
}

RTTI_IMPLEMENT_RECORD(OstrakStoryEventShelterAttackConjunctionDescriptorEntry,
                      "A joining text of an attack report piece")

void OstrakStoryEventShelterAttackConjunctionDescriptorEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStoryEventShelterAttackConjunctionDescriptorEntry C;
    m->AddNameStringProperty("Conjunction text", &C::ConjunctionText, 0, nullptr, "Text group");
    m->AddIntProperty("Connect from", &C::ConnectFrom, 0, nullptr, "Choice of the piece before (-1 none)");
    m->AddIntProperty("Connect To", &C::ConnectTo, 0, nullptr, "Choice of the piece after (-1 none)");
}

RTTI_IMPLEMENT_RECORD(OstrakStoryEventShelterAttackModuleDescriptorEntry, "A piece of the attack report")

void OstrakStoryEventShelterAttackModuleDescriptorEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStoryEventShelterAttackModuleDescriptorEntry C;
    m->AddNameStringProperty("Module name", &C::ModuleName, 0, nullptr, "Label for the author");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakStoryEventShelterAttackValueDescriptorEntry>>(
        "Value Descriptors", &C::ValueDescriptors, 0, nullptr, "Texts by value range");
    m->AddMemberProperty<
        RTTIPropertyDynarrayOfEmbeddedObjects<OstrakStoryEventShelterAttackConjunctionDescriptorEntry>>(
        "Conjunction Descriptors", &C::ConjunctionDescriptors, 0, nullptr, "Joining texts");
}

RTTI_IMPLEMENT_CLASS(OstrakStoryEventShelterAttackedConfigEntry, OstrakStoryEventConfigEntry,
                     "A story event of a night attack on the shelter")

OstrakStoryEventShelterAttackedConfigEntry::OstrakStoryEventShelterAttackedConfigEntry()
{
    // FindEvent looks for "default" when it is given an empty event id, so an attack event whose
    // data sets no other id is found by its group alone.
    EventID = NameString("default");
}

void OstrakStoryEventShelterAttackedConfigEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStoryEventShelterAttackedConfigEntry C;
    m->AddNameStringProperty("TextItemsStolen", &C::TextItemsStolen, 0, nullptr, "Day-log text, items taken");
    m->AddNameStringProperty("TextNoItemsStolen", &C::TextNoItemsStolen, 0, nullptr, "Day-log text, nothing taken");
    m->AddNameStringProperty("TextUsedAmmo", &C::TextUsedAmmo, 0, nullptr, "Line about the used ammunition");
    m->AddNameStringProperty("TextNoOneInShelter", &C::TextNoOneInShelter, 0, nullptr, "Report of an empty shelter");
    m->AddNameStringProperty("TextNoOneInShelterBigPictureDescription", &C::TextNoOneInShelterBigPictureDescription,
                             0, nullptr, "Big picture text, empty shelter");
    m->AddNameStringProperty("TextBigPictureDescription", &C::TextBigPictureDescription, 0, nullptr,
                             "Big picture text");
    m->AddBoolProperty("EnableDayLogBigPicture", &C::EnableDayLogBigPicture, 0, nullptr, "May show the big picture");
    m->AddFloatProperty("DayLogBigPictureMinWoundsTotal", &C::DayLogBigPictureMinWoundsTotal, 0, nullptr,
                        "Least wounds for the big picture");
    m->AddFloatProperty("DayLogBigPictureMinStolenItemsValue", &C::DayLogBigPictureMinStolenItemsValue, 0, nullptr,
                        "Least stolen value for the big picture");
    m->AddEnumProperty("DayLogBigPictureMinAttackPower", &C::DayLogBigPictureMinAttackPower, 0, nullptr,
                       "Least attack power for the big picture");
    m->AddNameStringProperty("DayLogBigPictureNoOneInShelterTextureName",
                             &C::DayLogBigPictureNoOneInShelterTextureName, 0, nullptr,
                             "Big picture of an empty shelter");
    m->AddVectorProperty("DayLogBigPictureNoOneInShelterTextureTileData",
                         &C::DayLogBigPictureNoOneInShelterTextureTileData, 0, nullptr, "Its tile");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakStoryEventShelterAttackModuleDescriptorEntry>>(
        "Module Descriptors", &C::ModuleDescriptors, 0, nullptr, "Pieces of the attack report");
}

// Calling the base version keeps the ordinary pictures in the list; without it only the
// empty-shelter picture would be collected. AddOnce drops that one if both names are the same.
void OstrakStoryEventShelterAttackedConfigEntry::CollectReferencedNames(DynArray<NameString>& names) const
{
    OstrakStoryEventConfigEntry::CollectReferencedNames(names);
    AddOnce(names, DayLogBigPictureNoOneInShelterTextureName);
}

// ---- OstrakStoryEventGroupConfigEntry

RTTI_IMPLEMENT_RECORD(OstrakStoryEventGroupConfigEntry, "The story events of one diary entry kind")

void OstrakStoryEventGroupConfigEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStoryEventGroupConfigEntry C;
    m->AddNameStringProperty("GroupID", &C::GroupID, 0, nullptr, "Kind name of the diary entries served");
    // Events are held by pointer because a group mixes entry classes, such as stolen goods and
    // shelter attacks, which a list of embedded values would cut down to the base class.
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakStoryEventConfigEntry>>(
        "Events", &C::Events, 0, nullptr, "The group's events");
}

// The group owns its events. A null pointer in the list does no harm, since deleting null has no
// effect.
OstrakStoryEventGroupConfigEntry::~OstrakStoryEventGroupConfigEntry()
{
    for (OstrakStoryEventConfigEntry* event : Events)
        delete event;
}

// Takes over the other group's events after deleting its own. Pointers to this group's former
// events are invalid afterwards, while pointers to the moved events stay good because the objects
// themselves do not move.
OstrakStoryEventGroupConfigEntry& OstrakStoryEventGroupConfigEntry::operator=(OstrakStoryEventGroupConfigEntry&& other)
{
    // Without this test a self-assignment would delete the events and then empty the list.
    if (this == &other)
        return *this;
    for (OstrakStoryEventConfigEntry* event : Events)
        delete event;
    Events.Clear();
    GroupID = other.GroupID;
    for (OstrakStoryEventConfigEntry* event : other.Events)
        Events.Add(event);
    // The other group must let go of the pointers, or its destructor would delete events that now
    // belong to this group. Its GroupID is copied and stays as it was.
    other.Events.Clear();
    return *this;
}

void OstrakStoryEventGroupConfigEntry::PreloadTemplates()
{
    for (OstrakStoryEventConfigEntry* event : Events)
        if (event)
            event->PreloadTemplates();
}

void OstrakStoryEventGroupConfigEntry::CollectReferencedNames(DynArray<NameString>& names) const
{
    for (const OstrakStoryEventConfigEntry* event : Events)
        if (event)
            event->CollectReferencedNames(names);
}

// ---- OstrakStoryEventConfig

RTTIPropertyManager* OstrakStoryEventConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// Unlike the entry's builder, this one passes (void)0 where a parent's builder would run, so the
// parent class is given by name only.
RTTI_IMPLEMENT_BUILDER(OstrakStoryEventConfig, (void)0, "RTTIPropertiesBase", "Ostrak Events Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakStoryEventConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakStoryEventConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakStoryEventConfig>))

void OstrakStoryEventConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStoryEventConfig C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakStoryEventGroupConfigEntry>>(
        "EventGroups", &C::EventGroups, 0, nullptr, "The groups of story events");
}

void OstrakStoryEventConfig::PreloadTemplates()
{
    for (OstrakStoryEventGroupConfigEntry& group : EventGroups)
        group.PreloadTemplates();
}

// One list runs through all the groups, so a texture shared by events of different groups is added
// once.
void OstrakStoryEventConfig::CollectResourceNames(DynArray<NameString>& names)
{
    for (const OstrakStoryEventGroupConfigEntry& group : EventGroups)
        group.CollectReferencedNames(names);
}

// Reads the configuration in two passes. The base class call has to come first, because the second
// pass fills groups that must already be in EventGroups and creates none itself.
void OstrakStoryEventConfig::ReadXML(TiXmlElement* element, uint32_t flags)
{
    OstrakConfigBase::ReadXML(element, flags);
    if (!element)
        return;
    // The engine's XML form has no lists of objects of any class: the events
    // of each group are read here, group by group in file order.
    for (TiXmlElement* level = element->FirstChildElement("Properties"); level;
         level = level->NextSiblingElement("Properties"))
        for (TiXmlElement* prop = level->FirstChildElement("Prop"); prop; prop = prop->NextSiblingElement("Prop"))
        {
            const char* name = prop->Attribute("Name");
            if (!name || std::strcmp(name, "EventGroups") != 0)
                continue;
            // Groups and XML entries are matched by position alone, not by GroupID: the third
            // entry fills EventGroups[2]. The size test stops the walk if the file lists more
            // entries than there are groups.
            int index = 0;
            for (TiXmlElement* groupEntry = RTTIXml::FirstEntry(prop); groupEntry && index < EventGroups.Size();
                 groupEntry = RTTIXml::NextEntry(groupEntry), ++index)
                ReadGroupEvents(EventGroups[index], groupEntry);
        }
}

// Replaces the group's events with those listed in its XML entry, in file order. The old ones are
// deleted even if the entry lists none, so event pointers obtained earlier from FindEvent must not
// be used after a reload.
void OstrakStoryEventConfig::ReadGroupEvents(OstrakStoryEventGroupConfigEntry& group, TiXmlElement* groupEntry)
{
    for (OstrakStoryEventConfigEntry* event : group.Events)
        delete event;
    group.Events.Clear();
    for (TiXmlElement* level = groupEntry->FirstChildElement("Properties"); level;
         level = level->NextSiblingElement("Properties"))
        for (TiXmlElement* prop = level->FirstChildElement("Prop"); prop; prop = prop->NextSiblingElement("Prop"))
        {
            const char* name = prop->Attribute("Name");
            if (!name || std::strcmp(name, "Events") != 0)
                continue;
            for (TiXmlElement* entry = RTTIXml::FirstEntry(prop); entry; entry = RTTIXml::NextEntry(entry))
            {
                const char* className = entry->Attribute("Class");
                // An entry without a Class attribute leaves the object null, which fails the check
                // below and is reported as "(none)".
                RTTIPropertiesBase* object = className ? ClassFactory::CreateObject(className) : nullptr;
                // This check is what makes the static_cast below valid: the factory creates
                // objects of any registered class, and one that is not a story event must not get
                // into the list.
                if (!OstrakDiaryEventIsEntry(object))
                {
                    GameConsole::PrintError(2, "Story event group %s: no story event of class %s",
                                            group.GroupID.GetTextSafe(), className ? className : "(none)");
                    // The object has no other owner yet, so it is deleted here; for null this does
                    // nothing. Loading goes on with the next entry, so one bad class name costs
                    // only that event.
                    delete object;
                    continue;
                }
                // Called through the base pointer on an object of the class named in the file, and
                // done before the event joins the group.
                object->ReadXML(entry, 0);
                // From here on the group owns the event and deletes it in its destructor, on move
                // assignment or on the next read.
                group.Events.Add(static_cast<OstrakStoryEventConfigEntry*>(object));
            }
        }
}

// Finds an event by both ids, with an empty event id standing for "default". Returns null if no
// group or no event matches; a named event that is missing does not fall back to the default one.
// The event still belongs to its group, so the caller must not delete it.
OstrakStoryEventConfigEntry* OstrakStoryEventConfig::FindEvent(const NameString& groupId,
                                                               const NameString& eventId) const
{
    static const NameString kDefault("default");
    const NameString& wanted = eventId.IsEmpty() ? kDefault : eventId;
    for (const OstrakStoryEventGroupConfigEntry& group : EventGroups)
    {
        // The search does not stop at the first group with the id: if two groups share it and only
        // the second has the event, that event is found.
        if (!(group.GroupID == groupId))
            continue;
        for (OstrakStoryEventConfigEntry* event : group.Events)
            if (event && event->EventID == wanted)
                return event;
    }
    return nullptr;
}

// Returns the first group with the id, or null. Where several groups share an id, FindEvent can
// therefore return an event that is not in this group.
OstrakStoryEventGroupConfigEntry* OstrakStoryEventConfig::FindGroup(const NameString& groupId) const
{
    // The const_cast gives callers a group they can change even through a const configuration. The
    // pointer refers to an element inside EventGroups, so it must not be kept across a reload or
    // any other change to that list.
    for (const OstrakStoryEventGroupConfigEntry& group : EventGroups)
        if (group.GroupID == groupId)
            return const_cast<OstrakStoryEventGroupConfigEntry*>(&group);
    return nullptr;
}

// The one instance; when it is destroyed at program end, its groups delete their events.
OstrakStoryEventConfig gOstrakStoryEventConfig;
