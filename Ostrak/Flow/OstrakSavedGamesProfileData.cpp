/*
 * Describes the profile's saved games and custom dwellers to the reflection system, and frees the
 * saves. Each RegisterProperties ties a stored property name to a member, and the profile record
 * nests the two wrappers, which in turn hold the arrays. The custom dwellers are held by value,
 * while the saves are held by pointer and owned by their wrapper, so DeleteSaves has to release
 * them.
 */
#include "Ostrak/Flow/OstrakSavedGamesProfileData.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakCustomDwellerData, 0, "A dweller the player made")

void OstrakCustomDwellerData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomDwellerData C;
    m->AddIntProperty("ID", &C::ID, 0, nullptr, "Identifier");
    m->AddNameStringProperty("PatternName", &C::PatternName, 0, nullptr, "Custom-dweller pattern");
    // The element kind has to match the member's uint16_t units, because the name is stored as an
    // array of numbers and not as a string.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsignedShort>>("DwellerName", &C::DwellerName, 0,
                                                                          nullptr, "The name the player typed");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakTextureData>>(
        "PortraitTextureData", &C::PortraitTextureData, 0, nullptr, "Portrait with open eyes");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakTextureData>>(
        "PortraitEyesClosedTextureData", &C::PortraitEyesClosedTextureData, 0, nullptr, "Portrait with closed eyes");
}

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakCustomDwellersProfileDataWrapper, 0, "The player's custom dwellers")

void OstrakCustomDwellersProfileDataWrapper::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCustomDwellerData>>(
        "Dwellers", &OstrakCustomDwellersProfileDataWrapper::Dwellers, 0, nullptr, "Custom dwellers");
}

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakSavedGamesProfileDataWrapper, 2, "The player's saved games")

void OstrakSavedGamesProfileDataWrapper::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSavedGamesProfileDataWrapper C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<OstrakSavedGameData>>(
        "Saves", &C::Saves, 0, nullptr, "Saved games");
    m->AddNameStringProperty("LastTimelineName", &C::LastTimelineName, 0, nullptr, "Timeline of the last save");
    // Applies to the property registered last, so it must stay directly after LastTimelineName;
    // put after another line, it would mark the wrong property.
    m->SetLastPropertyVersion(2);
}

void OstrakSavedGamesProfileDataWrapper::DeleteSaves()
{
    // Empty entries need no check, since deleting null does nothing.
    for (OstrakSavedGameData* save : Saves)
        delete save;
    // Drops the freed pointers, so a second call, such as the destructor's, finds nothing to
    // delete. A pointer taken earlier from GetFirstSave is dead from here on.
    Saves.Reset();
}

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakSavedGamesProfileData, 0, "Saved games and custom dwellers of a profile")

void OstrakSavedGamesProfileData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSavedGamesProfileData C;
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakCustomDwellersProfileDataWrapper>>(
        "CustomDwellers", &C::CustomDwellers, 0, nullptr, "Custom dwellers");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakSavedGamesProfileDataWrapper>>("Save", &C::Save, 0,
                                                                                         nullptr, "Saved games");
}
