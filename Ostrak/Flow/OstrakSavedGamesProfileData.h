// The saved-games record of the player profile: the custom dwellers and the
// saved games (owned records, an entry may be empty) with the name of the
// timeline of the last save. Plain data read and written by reflection.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakTextureData.h"
#include "Ostrak/Flow/OstrakSavedGameData.h"

class OstrakCustomDwellerData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakCustomDwellerData)
public:
    OstrakCustomDwellerData() = default;
    ~OstrakCustomDwellerData() override = default;

    int32_t ID = 0;
    NameString PatternName;          // a custom-dweller pattern's ID
    DynArray<uint16_t> DwellerName;  // UTF-16 code units, kept as typed
    OstrakTextureData PortraitTextureData;
    OstrakTextureData PortraitEyesClosedTextureData;
};

class OstrakCustomDwellersProfileDataWrapper : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakCustomDwellersProfileDataWrapper)
public:
    OstrakCustomDwellersProfileDataWrapper() = default;
    ~OstrakCustomDwellersProfileDataWrapper() override = default;
    OstrakCustomDwellersProfileDataWrapper(const OstrakCustomDwellersProfileDataWrapper&) = delete;
    OstrakCustomDwellersProfileDataWrapper& operator=(const OstrakCustomDwellersProfileDataWrapper&) = delete;

    DynArray<OstrakCustomDwellerData> Dwellers;
};

class OstrakSavedGamesProfileDataWrapper : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakSavedGamesProfileDataWrapper)
public:
    OstrakSavedGamesProfileDataWrapper() = default;
    ~OstrakSavedGamesProfileDataWrapper() override { DeleteSaves(); }
    OstrakSavedGamesProfileDataWrapper(const OstrakSavedGamesProfileDataWrapper&) = delete;
    OstrakSavedGamesProfileDataWrapper& operator=(const OstrakSavedGamesProfileDataWrapper&) = delete;

    void DeleteSaves();

    DynArray<OstrakSavedGameData*> Saves;
    NameString LastTimelineName;  // since version 2
};

class OstrakSavedGamesProfileData : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakSavedGamesProfileData)
public:
    OstrakSavedGamesProfileData() = default;
    ~OstrakSavedGamesProfileData() override = default;
    OstrakSavedGamesProfileData(const OstrakSavedGamesProfileData&) = delete;
    OstrakSavedGamesProfileData& operator=(const OstrakSavedGamesProfileData&) = delete;

    // The first saved game, or null (also when entry 0 is empty).
    OstrakSavedGameData* GetFirstSave() const { return Save.Saves.IsEmpty() ? nullptr : Save.Saves[0]; }

    OstrakCustomDwellersProfileDataWrapper CustomDwellers;
    OstrakSavedGamesProfileDataWrapper Save;
};
