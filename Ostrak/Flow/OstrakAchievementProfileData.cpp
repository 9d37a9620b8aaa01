/*
 * Describes the profile's achievement record to the reflection system, restores its defaults, and
 * hands its storage to the shared record helper. The property list drives what is stored, while
 * Reset names the same members by hand, so a new member has to be added in both places. Collecting
 * graffiti is the one piece of game logic here: it grows a list in the record and calls the
 * achievement tracker when the list is as long as the configured set.
 */
#include "Ostrak/Flow/OstrakAchievementProfileData.h"

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakDLCConfig.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakProfileRecordIO.h"

RTTIPropertyManager* OstrakAchievementProfileData::GetPropertyManager() const { return BuildPropertyManager(); }
// Registered with the class factory under its class name, besides the usual create and destroy
// functions. The class version must not be lower than the highest version given to a property
// below.
RTTI_IMPLEMENT_BUILDER(OstrakAchievementProfileData, (void)0, "RTTIPropertiesBase",
                       "Achievement progress of a player profile",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakAchievementProfileData>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakAchievementProfileData>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakAchievementProfileData>,
                        manager->SetClassVersion(2)))

namespace
{
// Shortens the registration of a name list: the property type is an array kind wrapped around the
// name-string kind, and the member pointer tells it which list of the record to use.
template <class C>
void AddNames(RTTIPropertyManager* m, const char* name, DynArray<NameString> C::*member, const char* description)
{
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(name, member, 0, nullptr, description);
}
}  // namespace

void OstrakAchievementProfileData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakAchievementProfileData C;
    m->AddBoolProperty("WinterStarted", &C::WinterStarted, 0, nullptr, "Winter has begun in the running game");
    m->AddMemberProperty<RTTIPropertyUnsigned>("FirstDayOfWinter", &C::FirstDayOfWinter, 0, nullptr,
                                               "Day on which winter began");
    m->AddMemberProperty<RTTIPropertyUnsigned>("RadioUsageCounter", &C::RadioUsageCounter, 0, nullptr,
                                               "Times the radio was used");
    AddNames<C>(m, "StoryItems", &C::StoryItems, "Locations where story items were found");
    AddNames<C>(m, "BrokenCandidates", &C::BrokenCandidates, "Dwellers in the broken state");
    AddNames<C>(m, "WoundedCandidates", &C::WoundedCandidates, "Wounded dwellers");
    AddNames<C>(m, "IllCandidates", &C::IllCandidates, "Ill dwellers");
    AddNames<C>(m, "DwellersWarmMeal", &C::DwellersWarmMeal, "Dwellers who had a warm meal");
    AddNames<C>(m, "InitDwellersNames", &C::InitDwellersNames, "Dwellers the game started with");
    AddNames<C>(m, "DwellersCoffeStimulants", &C::DwellersCoffeStimulants, "Dwellers who had coffee");
    AddNames<C>(m, "DwellersCigaretteStimulants", &C::DwellersCigaretteStimulants, "Dwellers who had cigarettes");
    AddNames<C>(m, "VisitedLocationNames", &C::VisitedLocationNames, "Locations the dwellers were sent to");
    m->AddBoolProperty("NewHelvinGraffiti", &C::NewHelvinGraffiti, 0, nullptr,
                       "A graffiti joined the collection since the player last looked");
    // The version goes to the property added last, so this call must directly follow its property;
    // one registered in between would take the version instead. That is why it is repeated after
    // the graffiti list.
    m->SetLastPropertyVersion(2);
    AddNames<C>(m, "UnlockedHelvinGraffiti", &C::UnlockedHelvinGraffiti, "Charity graffiti collected so far");
    m->SetLastPropertyVersion(2);
}

// The values must stay equal to the member initialisers in the class, because a fresh record and a
// reset one are meant to be the same.
void OstrakAchievementProfileData::Reset()
{
    WinterStarted = false;
    FirstDayOfWinter = 0;
    RadioUsageCounter = 0;
    // Holds pointers, so the loop empties the record's own lists and not copies. A list left out
    // here would carry its names over into the reset record.
    DynArray<NameString>* lists[] = {&StoryItems,        &BrokenCandidates,        &WoundedCandidates,
                                     &IllCandidates,     &DwellersWarmMeal,        &InitDwellersNames,
                                     &DwellersCoffeStimulants, &DwellersCigaretteStimulants,
                                     &VisitedLocationNames, &UnlockedHelvinGraffiti};
    for (DynArray<NameString>* list : lists)
        list->Reset();
    NewHelvinGraffiti = true;
}

char* OstrakAchievementProfileData::Serialize(uint32_t& size) { return OstrakProfileRecordIO::Serialize(*this, size); }

bool OstrakAchievementProfileData::Deserialize(const char* data, uint32_t size)
{
    // Reset is passed as a callback, which leaves it to the helper when the record falls back to
    // its defaults.
    return OstrakProfileRecordIO::Deserialize(*this, data, size, [this] { Reset(); });
}

namespace
{
// Both paths of AddHelvinGraffiti end here. The warning is printed on every call, while the
// tracker reports the achievement only if it is still locked in this run.
void UnlockGraffitiCollection()
{
    GameConsole::PrintWarning(0, "ACHIEVEMENTS:: Achievement DLC_HELVIN_GRAFFITI_COMPLETED unlocked");
    gOstrakAchievementTracker.UnlockAchievement("DLC_HELVIN_GRAFFITI_COMPLETED");
}
}  // namespace

// Completion is judged by count. With five graffiti configured and four collected, a new name
// makes five, unlocks the achievement and returns true; meeting any of the five again returns
// false.
bool OstrakAchievementProfileData::AddHelvinGraffiti(const NameString& name)
{
    const int total = gOstrakDLCConfig.HelvinGraffitiData.Size();
    if (UnlockedHelvinGraffiti.Contains(name))
    {
        // The collection lives in the profile, but the tracker starts each run with everything
        // locked. A known graffiti met in a later run therefore unlocks the achievement again for
        // that run.
        if (UnlockedHelvinGraffiti.Size() == total)
            UnlockGraffitiCollection();
        return false;
    }
    UnlockedHelvinGraffiti.Add(name);
    // Unlocking is idempotent, so the graffiti completing the collection
    // unlocks it at once rather than at the next meeting.
    if (UnlockedHelvinGraffiti.Size() == total)
        UnlockGraffitiCollection();
    return true;
}
