/*
 * Gives shelter rooms their template type, their properties and their construction queries. The
 * template creates room entities and holds the settings its rooms share; rooms read them through
 * GetRoomTemplate, which can yield null, so its callers need a fallback. The searches for an
 * occupant and for neighbours gather entities around the room by group, then check the type before
 * casting. The occupant is a stored result, as fresh as the last UpdateConstructionOccupant.
 */
#include "Ostrak/Shelter/OstrakRoomEntity.h"

#include <cstring>

#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
// The index is the stored value, so the order must match OstrakOcclusionType.
const char* const OcclusionTypeNames[] = {"None", "Box", "Face", nullptr};
const char* const ConstructionOverrideNames[] = {"Template default", "True", "False", nullptr};

// The occlusion type as text: its name; a text naming no type keeps the value.
class OcclusionTypeProperty : public RTTIPropertyUnsigned
{
public:
    OcclusionTypeProperty(const char* name, const char* description)
        : RTTIPropertyUnsigned(name, PROP_HASVALUENAMES, const_cast<char**>(OcclusionTypeNames), description)
    {
    }

    void ToString(const void* object, char* buffer, size_t size) const override
    {
        // With a size of 0, size - 1 below would wrap round to a huge count.
        if (!buffer || size == 0)
            return;
        buffer[0] = '\0';
        const uint32_t type = *GetTypedAddress(object);
        if (!BR_CHECK(type<3 && "OcclusionType<_countof(gOstrakOcclusionType)"))
            return;
        // strncpy writes no terminator when the name fills the space it is given, so the last byte
        // is set by hand: with size 4, "None" becomes "Non".
        std::strncpy(buffer, OcclusionTypeNames[type], size - 1);
        buffer[size - 1] = '\0';
    }

    void FromString(void* object, const char* text) const override
    {
        if (!text)
            return;
        // Stops at 3, before the null entry, which strcmp must not be given. The match is exact
        // and case-sensitive: "Face" stores 2, "face" changes nothing.
        for (uint32_t i = 0; i < 3; ++i)
            if (std::strcmp(OcclusionTypeNames[i], text) == 0)
            {
                SetMember(object, &i);
                return;
            }
    }
};

bool RegisterTemplateType()
{
    TemplateRegister::GetInstance().Register(OSTRAK_ENTITY_ROOMENTITY, OSTRAK_ENTITY_ITEMENTITY,
                                             "OstrakRoomEntityTemplate");
    return true;
}
// Its initialiser is what runs the registration, once, during static initialisation; the value
// itself is not read.
[[maybe_unused]] const bool OstrakRoomEntityTemplateTypeRegistered = RegisterTemplateType();

BoundingBox4 PlacedBox(const Entity* entity)
{
    // Starts from the invalid box so that the result covers the entity's placed box alone; a zero
    // box would pull the world origin in.
    BoundingBox4 box = BoundingBox4::INVALID;
    box.Expand3D(entity->GetLocalBoundingBox(), entity->GetGlobalLocationMatrix());
    return box;
}
}  // namespace

// ---------------------------------------------------------------------------
// Template

RTTI_IMPLEMENT_CLASS(OstrakRoomEntityTemplate, OstrakItemEntityTemplate, nullptr)

void OstrakRoomEntityTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRoomEntityTemplate C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRoomWalkLink>>(
        "RoomWalkLinks", &C::RoomWalkLinks, 0, nullptr, "Walkable links of the room");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRoomDisablePoint>>(
        "RoomDisablePoints", &C::RoomDisablePoints, 0, nullptr, "Points whose walking node is disabled");
    OcclusionTypeProperty* occlusion = new OcclusionTypeProperty("Occlusion type", "Occlusion of the room");
    // The other properties get the member pointer as they are added; this one is built by hand and
    // needs its offset before GetTypedAddress can find the field.
    occlusion->SetOffset(RTTIMemberOffset(&C::OcclusionType));
    m->AddProperty(occlusion);
    m->AddBoolProperty("EnableConstruction", &C::EnableConstruction, 0, nullptr,
                       "Construction is possible in rooms of this template");
    m->AddVectorProperty("ConstructionOffset", &C::ConstructionOffset, 0, nullptr,
                         "Construction position offset shared by all rooms of the template");
}

// GetRoomTemplate tests this type before its cast, so a room template needs it to be recognised by
// its own rooms.
OstrakRoomEntityTemplate::OstrakRoomEntityTemplate() { Type = OSTRAK_ENTITY_ROOMENTITY; }

Entity* OstrakRoomEntityTemplate::CreateEntity() { return new OstrakRoomEntity(); }

// ---------------------------------------------------------------------------
// Entity

RTTI_IMPLEMENT_CLASS(OstrakRoomEntity, OstrakItemEntity, nullptr)

void OstrakRoomEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRoomEntity C;
    m->AddByteEnumProperty("EnableConstruction", &C::EnableConstruction, 0,
                           const_cast<char**>(ConstructionOverrideNames), "Override of the template's setting");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ConstructionTags", &C::ConstructionTags, 0,
                                                                        nullptr, "Tags construction may require");
    m->AddVectorProperty("LocalConstructionOffset", &C::LocalConstructionOffset, 0, nullptr,
                         "Construction offset of this room, added to the template's");
}

OstrakRoomEntity::OstrakRoomEntity()
{
    GroupMask |= OSTRAK_GROUP_ROOM;
    GroupMask &= ~static_cast<uint32_t>(OSTRAK_GROUP_VISIBLETOSENSORS);
}

void OstrakRoomEntity::Init()
{
    if (gLua.IsOpen())
    {
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        gLua.RegisterClass("OstrakItemEntity", "OstrakGameEntity");
        gLua.RegisterClass("OstrakRoomEntity", "OstrakItemEntity");
    }
    OstrakItemEntity::Init();
}

OstrakRoomEntityTemplate* OstrakRoomEntity::GetRoomTemplate() const
{
    // The static_cast below checks nothing at run time, so the type test has to come first; a
    // template of another type counts as none.
    if (!Template || !TemplateRegister::GetInstance().IsA(Template->Type, OSTRAK_ENTITY_ROOMENTITY))
        return nullptr;
    return static_cast<OstrakRoomEntityTemplate*>(Template);
}

Entity* OstrakRoomEntity::GetBaseEntity()
{
    Entity* base = GetChildByName("~Base");
    return base ? base : this;
}

BoundingBox4 OstrakRoomEntity::GetBaseWorldBox() { return PlacedBox(GetBaseEntity()); }

bool OstrakRoomEntity::IsConstructionEnabled() const
{
    // The room's own setting wins, and the template is then not even looked up. Any value other
    // than 1 or 2 falls through to the template.
    if (EnableConstruction == CONSTRUCTION_TRUE)
        return true;
    if (EnableConstruction == CONSTRUCTION_FALSE)
        return false;
    const OstrakRoomEntityTemplate* roomTemplate = GetRoomTemplate();
    return roomTemplate && roomTemplate->EnableConstruction;
}

Vector OstrakRoomEntity::GetConstructionOffset() const
{
    // A copy, so the room's own offset stays as set. A local (1, 0, 0, 0) and a template (0.5, 0,
    // 2, 0) give (1.5, 0, 2, 0).
    Vector offset = LocalConstructionOffset;
    if (const OstrakRoomEntityTemplate* roomTemplate = GetRoomTemplate())
    {
        offset.x += roomTemplate->ConstructionOffset.x;
        offset.y += roomTemplate->ConstructionOffset.y;
        offset.z += roomTemplate->ConstructionOffset.z;
        offset.w += roomTemplate->ConstructionOffset.w;
    }
    return offset;
}

bool OstrakRoomEntity::HasConstructionTag(const NameString& tag) const
{
    for (const NameString& own : ConstructionTags)
        if (own == tag)
            return true;
    return false;
}

void OstrakRoomEntity::UpdateConstructionOccupant()
{
    // Cleared first, so a search that finds nothing leaves the spot free instead of keeping the
    // last occupant.
    ConstructionOccupant = nullptr;
    Vector extents;
    GetLocalBoundingBox().GetSize(extents);
    NearEntitiesGatherer gatherer;
    gatherer.InitWithEntitiesWhoseBoxIsWithinExtents(OSTRAK_GROUP_ITEM, GetGlobalPosition(), extents);
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
    {
        Entity* entity = NearEntitiesGatherer::GetEntity(i);
        if (!entity || !types.IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
            continue;
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(entity);
        if (!item->IsInGroups(OSTRAK_GROUP_ITEM) || !item->IsCollidingWithConstruction() ||
            item->IsInGroups(OSTRAK_GROUP_DWELLER))
            continue;
        Entity* collider = item->GetChildByName("~OccupationCollider");
        if (!collider)
            collider = item;
        // Each local box goes with its own world matrix. The first hit ends the search, so with
        // several overlapping items the gathering order decides.
        if (collider->GetLocalBoundingBox().CollidesWithOtherBox3D(collider->GetGlobalLocationMatrix(),
                                                                   GetLocalBoundingBox(),
                                                                   GetGlobalLocationMatrix()))
        {
            ConstructionOccupant = item;
            break;
        }
    }
}

OstrakRoomEntity* OstrakRoomEntity::FindConstructionNeighbourLeft(const NameString& tag)
{
    return FindConstructionNeighbour(tag, true);
}

OstrakRoomEntity* OstrakRoomEntity::FindConstructionNeighbourRight(const NameString& tag)
{
    return FindConstructionNeighbour(tag, false);
}

OstrakRoomEntity* OstrakRoomEntity::FindConstructionNeighbour(const NameString& tag, bool left)
{
    const BoundingBox4& local = GetLocalBoundingBox();
    const float width = local.Max.x - local.Min.x;
    const Vector& own = GetGlobalPosition();
    float best = width * width * width;
    OstrakRoomEntity* result = nullptr;
    NearEntitiesGatherer gatherer;
    // As wide as the room in x but only 0.1 in y and z, which aims the search along x.
    gatherer.InitWithEntitiesWhoseBoxIsWithinExtents(OSTRAK_GROUP_ROOM, own, Vector(width, 0.1f, 0.1f, 0.0f));
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
    {
        Entity* entity = NearEntitiesGatherer::GetEntity(i);
        if (!entity || entity == this || !types.IsA(entity->GetTypeId(), OSTRAK_ENTITY_ROOMENTITY))
            continue;
        OstrakRoomEntity* room = static_cast<OstrakRoomEntity*>(entity);
        if (!room->IsConstructionEnabled())
            continue;
        const Vector& other = room->GetGlobalPosition();
        // A room at the same x passes on both sides. With own.x 10 and left true, a room at 6
        // stays and one at 12 is skipped.
        if (left ? other.x > own.x : other.x < own.x)
            continue;
        // An empty tag asks for no tag: any enabled room on that side will do.
        if (!tag.IsEmpty() && !room->HasConstructionTag(tag))
            continue;
        const float dx = other.x - own.x;
        const float dz = other.z - own.z;
        // Squared, in x and z only; height plays no part. A dx of -4 and a dz of 3 give 25.
        const float distance = dx * dx + dz * dz;
        // Strictly less, so of two rooms equally near the first gathered is kept.
        if (distance < best)
        {
            best = distance;
            result = room;
        }
    }
    return result;
}
