/*
 * Describes a character's record to the reflection system, gives it its defaults and turns it into
 * a name that can be shown. A sender creates an empty record, lets the host's components fill it
 * through an event and reads it afterwards; AddDisplayNameToReplacements runs that whole path. A
 * name typed by the player takes precedence over the localised one, and both end in a 0 that
 * belongs to the output.
 */
#include "Ostrak/Entities/OstrakPersonalInfo.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

// Not creatable by name: records are made by their senders.
RTTIPropertyManager* OstrakPersonalInfo::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakPersonalInfo, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "A character's personal record",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakPersonalInfo>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakPersonalInfo>,
                        manager->SetClassVersion(2)))

void OstrakPersonalInfo::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakPersonalInfo C;
    // Static storage keeps the address of this text valid after registration returns.
    static char textures[] = "Textures";
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "The character's identifier");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsignedShort>>("CustomName", &C::CustomName, 0, nullptr,
                                                                          "Name typed by the player (UTF-16)");
    m->AddNameStringProperty("LocalizedName", &C::LocalizedName, 0, nullptr, "String key of the display name");
    m->AddNameStringProperty("LocalizedProtectorName", &C::LocalizedProtectorName, 0, nullptr,
                             "String key of the name used as a protector");
    // Acts on the property added last, so it must stay directly behind it: here it marks
    // LocalizedProtectorName, not SkillsTxt.
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("SkillsTxt", &C::SkillsTxt, 0, nullptr, "String key of the skills text");
    m->AddNameStringProperty("DeathNote", &C::DeathNote, 0, nullptr, "String key of the death note");
    m->AddNameStringProperty("Bio", &C::Bio, 0, nullptr, "String key of the biography");
    m->AddNameStringProperty("BioLogID", &C::BioLogID, 0, nullptr, "Biography log identifier");
    m->AddNameStringProperty("PortraitTextureName", &C::PortraitTextureName, 2048, textures, "Portrait texture");
    m->AddNameStringProperty("PortraitEyesClosedTextureName", &C::PortraitEyesClosedTextureName, 0, nullptr,
                             "Eyes-closed portrait texture");
    m->AddVectorProperty("PortraitTextureTileData", &C::PortraitTextureTileData, 0, nullptr,
                         "The portrait's rectangle inside the texture");
    m->AddBoolProperty("IsMale", &C::IsMale, 0, nullptr, "Sex");
    m->AddEnumProperty("MoraleEntity", &C::MoraleEntity, 0, nullptr, "Morale category");
    m->AddGUIDProperty("Character GUID", &C::CharacterGUID, 2, nullptr, "Identity of the character");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("GroupTags", &C::GroupTags, 0, nullptr,
                                                                       "Group membership tags");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyGUID>>("ProtectorsGUIDs", &C::ProtectorsGUIDs, 0, nullptr,
                                                                 "The characters who protect this one");
    m->SetLastPropertyVersion(2);
    m->AddGUIDProperty("ChildGUID", &C::ChildGUID, 0, nullptr, "The child this character protects");
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("IsKid", &C::IsKid, 0, nullptr, "The character is a child");
    m->SetLastPropertyVersion(2);
}

// Name, SkillsTxt and Bio hold placeholder text in a record nobody has filled, so testing them for
// emptiness does not reveal that. CustomName and LocalizedName do start empty, which leaves such a
// record with a display name of just the terminator.
OstrakPersonalInfo::OstrakPersonalInfo() : Name("INVALID"), SkillsTxt("NONE"), Bio("BIO_PLACEHOLDER") {}

void OstrakPersonalInfo::GetDisplayName(DynArray<char16_t>& out) const
{
    if (!CustomName.IsEmpty())
    {
        // The cast below reads the stored uint16_t units as char16_t, which needs both types to
        // have the same size.
        static_assert(sizeof(char16_t) == sizeof(uint16_t), "UTF-16 code units");
        out.Append(reinterpret_cast<const char16_t*>(CustomName.GetData()), CustomName.Size());
    }
    else
    {
        out.Clear();
        // Without a string manager or a key there is no lookup and text is null; the name then
        // consists of the final 0 alone.
        const char16_t* text = gStringManager && !LocalizedName.IsEmpty()
                                   ? gStringManager->GetString(LocalizedName.GetText(), LANGUAGE_CURRENT, nullptr,
                                                               true, true)
                                   : nullptr;
        SimpleStringHelpers::AppendWide(out, text);
    }
    // The terminator counts as an element: a typed name of 3 units makes an empty output grow to
    // size 4. Calling again with the same array would put a second typed name behind that 0.
    out.Add(0);
}

const NameString& OstrakPersonalInfo::GetPortraitTextureName() const
{
    return PortraitEyesClosedTextureName.IsEmpty() ? PortraitTextureName : PortraitEyesClosedTextureName;
}

bool OstrakPersonalInfo::AddDisplayNameToReplacements(OstrakComponentHost& host, const NameString& tag,
                                                      StringReplacementContainer& container)
{
    OstrakPersonalInfo info;
    // A result of 0 means that no component took the event, and the record still holds its
    // defaults. Any other result counts as an answer, even if the name in it is empty.
    if (host.SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &info, true) == 0)
        return false;
    DynArray<char16_t> name;
    info.GetDisplayName(name);
    // The added 0 lets the data pass as terminated text. The pointer is valid only while the local
    // array lives.
    container.AddWideText(tag, name.GetData());
    return true;
}
