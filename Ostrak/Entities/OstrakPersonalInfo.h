// OstrakPersonalInfo: one character as a person (names, biography texts,
// portrait, sex, morale category, identity and family links). Components that
// know a character fill a record the sender provides in answer to
// OSTRAK_EVENT_GETPERSONALINFO and OSTRAK_EVENT_GETPERSONALINFO_SIMPLE.
// Reflected with class version 2; the properties marked below appeared in
// version 2, so an older stored record leaves them at their defaults.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"

class OstrakComponentHost;
class StringReplacementContainer;

class OstrakPersonalInfo : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakPersonalInfo)
public:
    OstrakPersonalInfo();
    ~OstrakPersonalInfo() override = default;

    // Appends CustomName when it is set; otherwise replaces the output with
    // the localised text of LocalizedName (empty when there is none). Either
    // way a terminating 0 follows.
    void GetDisplayName(DynArray<char16_t>& out) const;
    // The eyes-closed portrait when set, else the portrait.
    const NameString& GetPortraitTextureName() const;
    const Vector& GetPortraitTileData() const { return PortraitTextureTileData; }

    // Asks the host's components for the character's record
    // (OSTRAK_EVENT_GETPERSONALINFO, children included) and adds its display
    // name under the tag to the container. False, adding nothing, when no
    // component answers.
    static bool AddDisplayNameToReplacements(OstrakComponentHost& host, const NameString& tag,
                                             StringReplacementContainer& container);

    NameString Name;
    DynArray<uint16_t> CustomName;  // UTF-16 code units, no terminator
    NameString LocalizedName;
    NameString LocalizedProtectorName;  // since version 2
    NameString SkillsTxt;
    NameString DeathNote;
    NameString Bio;
    NameString BioLogID;
    NameString PortraitTextureName;
    NameString PortraitEyesClosedTextureName;
    Vector PortraitTextureTileData;
    bool IsMale = true;
    uint32_t MoraleEntity = 0;
    SimpleGUID CharacterGUID;
    DynArray<NameString> GroupTags;
    DynArray<SimpleGUID> ProtectorsGUIDs;  // since version 2
    SimpleGUID ChildGUID;                  // since version 2
    bool IsKid = false;                    // since version 2
};
