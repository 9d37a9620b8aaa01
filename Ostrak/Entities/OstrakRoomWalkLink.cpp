/*
 * Reflects three small record types, so that data files can fill them by property name, and gives
 * the walk link's connector type a text form of its own. In memory Type is an index into the main
 * parameters' connector table; as text it is that entry's name, found by searching the table on
 * reading. Stored text therefore follows a connector that moves to another place in the table.
 * Both directions read gOstrakMainParams at the moment of conversion, so the connector names must
 * be filled in before links are read or written as text.
 */
#include "Ostrak/Entities/OstrakRoomWalkLink.h"

#include <cstring>

#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakMainParams.h"

namespace
{
// The connector type of a walk link: its text is the connector name of the
// main parameters' entry; a text naming no connector keeps the index.
class WalkLinkTypeProperty : public RTTIPropertyUnsigned
{
public:
    WalkLinkTypeProperty(const char* name, uint32_t flags, const char* description)
        : RTTIPropertyUnsigned(name, flags, nullptr, description)
    {
    }

    // Writes at most size - 1 characters and a terminator. An entry without a name gives empty
    // text, as does an index outside the table, which also asserts when assertions are on.
    void ToString(const void* object, char* buffer, size_t size) const override
    {
        if (!buffer || size == 0)
            return;
        // Emptied before the index is checked, so the early return below still leaves the caller a
        // valid string.
        buffer[0] = '\0';
        const uint32_t type = *GetTypedAddress(object);
        if (type >= WALKLINK_CONNECTOR_COUNT)
        {
            if (gAssertionsEnabled)
                AssertionFailed("Type<_countof(gOstrakMainParams.WalkLinkConnectorParams)", __FILE__, __LINE__,
                                nullptr);
            return;
        }
        const char* name = gOstrakMainParams.WalkLinkConnectorParams[type].Name;
        // strncpy adds no terminator when the name fills the space: with size 8 and a
        // ten-character name it copies seven characters, and the next line ends the text at
        // buffer[7].
        std::strncpy(buffer, name ? name : "", size - 1);
        buffer[size - 1] = '\0';
    }

    // Searches the table from the start with an exact, case-sensitive comparison, so the first of
    // two equal names wins. Unnamed entries are skipped, since strcmp may not be given null. Null
    // or unknown text returns without touching the member.
    void FromString(void* object, const char* text) const override
    {
        if (!text)
            return;
        for (uint32_t i = 0; i < WALKLINK_CONNECTOR_COUNT; ++i)
        {
            const char* name = gOstrakMainParams.WalkLinkConnectorParams[i].Name;
            if (name && std::strcmp(name, text) == 0)
            {
                // The position in the table is the value stored: a match on the third entry sets
                // Type to 2.
                SetMember(object, &i);
                return;
            }
        }
    }
};
}  // namespace

// Made by the lists that hold them, not by name.
RTTI_IMPLEMENT_BUILDER(OstrakRoomWalkLink, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "A link of the walking graph in a room",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakRoomWalkLink>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakRoomWalkLink>))
RTTIPropertyManager* OstrakRoomWalkLink::GetPropertyManager() const { return BuildPropertyManager(); }

// The quoted texts are the names the properties are reflected under. They are separate from the
// C++ names, so renaming a member need not change its text.
void OstrakRoomWalkLink::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRoomWalkLink C;
    m->AddVectorProperty("LinkFrom", &C::LinkFrom, 0, nullptr, "Start point of the link, in the room's space");
    m->AddVectorProperty("LinkTo", &C::LinkTo, 0, nullptr, "End point of the link");
    m->AddEnumProperty("Mask", &C::Mask, 0x20000, nullptr, "Walking-graph link flags (1: only dwellers)");
    WalkLinkTypeProperty* type =
        new WalkLinkTypeProperty("Type", PROP_HASVALUENAMES, "Connector type: the name of a walk-link connector");
    // This property is built by hand, so it must be told where Type lies in the object before it
    // is added; the other calls work that out from the member pointer they are given.
    type->SetOffset(RTTIMemberOffset(&C::Type));
    m->AddProperty(type);
    m->AddNameStringProperty("ForwardEvaluationScript", &C::ForwardEvaluationScript, 0, nullptr,
                             "Script evaluating the link from LinkFrom to LinkTo");
    m->AddNameStringProperty("BackwardEvaluationScript", &C::BackwardEvaluationScript, 0, nullptr,
                             "Script evaluating the link the other way");
    m->AddBoolProperty("Mandatory", &C::Mandatory, 0, nullptr, "The link is always created");
}

RTTI_IMPLEMENT_BUILDER(OstrakRoomDisablePoint, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "A point of a room where walking-graph nodes are disabled",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakRoomDisablePoint>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakRoomDisablePoint>))
RTTIPropertyManager* OstrakRoomDisablePoint::GetPropertyManager() const { return BuildPropertyManager(); }

void OstrakRoomDisablePoint::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddVectorProperty("DisablePoint", &OstrakRoomDisablePoint::DisablePoint, 0, nullptr,
                         "Walking-graph nodes at this point are disabled");
}

RTTI_IMPLEMENT_BUILDER(OstrakApplyRecoveryInfo, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "A recovery modifier of a character parameter",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakApplyRecoveryInfo>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakApplyRecoveryInfo>))
RTTIPropertyManager* OstrakApplyRecoveryInfo::GetPropertyManager() const { return BuildPropertyManager(); }

// Modifier is reflected as a plain float with no range attached, so nothing here limits the values
// that data may give it.
void OstrakApplyRecoveryInfo::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("ParameterName", &OstrakApplyRecoveryInfo::ParameterName, 0, nullptr,
                             "The character parameter to recover");
    m->AddFloatProperty("Modifier", &OstrakApplyRecoveryInfo::Modifier, 0, nullptr, "Recovery modifier applied to it");
}
