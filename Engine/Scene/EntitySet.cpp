/*
 * Keeps the two-way link between sets and their members, and walks the entities it connects. A set
 * holds its members weakly, while each member's EntitySetHelper holds plain pointers back, so a
 * set must leave every helper before it is destroyed. Helpers are sorted by set GUID, which is why
 * a load takes the set out of them first and puts it back once the new GUID is read.
 * EntitySetIterator copies the references at Init and skips those that have died by the time it
 * reaches them.
 */
#include "Engine/Scene/EntitySet.h"

#include <cstdlib>
#include <cstring>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"

RTTI_IMPLEMENT_CLASS(EntitySet, RTTIPropertiesBase, "A named group of entities")

void EntitySet::RegisterProperties(RTTIPropertyManager* m)
{
    typedef EntitySet C;
    m->AddAccessorProperty<RTTIPropertyString, C>("Name", &C::GetNameAddress, &C::SetNameFrom, 0, nullptr,
                                                  "Name of the set, matched without regard to case");
    m->AddColorProperty("Color", &C::Color, 8, nullptr, "Marker colour");
    m->AddGUIDProperty("GUID", &C::GUID, 4, nullptr, "Identity of the set");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyEntitySafePointer>>("Entities", &C::Entities, 0, nullptr,
                                                                            "Members");
}

EntitySet::~EntitySet()
{
    // Must run while the member list is intact, because it is the only way to find the helpers
    // that still point at this set.
    ClearEntities();
    RTTIOwnedText::Free(Name);
}

// Call this before the set has members: helpers are sorted by GUID, and a new one would leave the
// set at the wrong place in them.
void EntitySet::GenerateIdentity()
{
    GUID.Generate();
    const float scale = 1.0f / 2147483648.0f;
    const float x = static_cast<float>(std::rand()) * scale;
    const float y = static_cast<float>(std::rand()) * scale;
    const float z = static_cast<float>(std::rand()) * scale;
    Color = HDRColor::FromVector(Vector(x, y, z, 1.0f));
}

void EntitySet::PurgeDeadEntities()
{
    // Runs from the end so that removing an entry does not shift one that is still to be tested.
    for (int i = Entities.Size() - 1; i >= 0; --i)
        if (!Entities[i].Get())
            Entities.Remove(i);
}

void EntitySet::AddEntity(Entity* entity)
{
    // Comes before the null test, so even AddEntity(nullptr) drops dead references.
    PurgeDeadEntities();
    if (!entity)
        return;
    for (const SafePointer<Entity>& member : Entities)
        if (member.Get() == entity)
            return;
    Entities.Add(SafePointer<Entity>(entity));
    entity->GetOrCreateSetMembership()->AddSet(this);
}

void EntitySet::RemoveEntity(Entity* entity)
{
    for (int i = 0; i < Entities.Size(); ++i)
        if (entity && Entities[i].Get() == entity)
        {
            Entities.RemoveFast(i);
            EntitySetHelper* helper = entity->GetSetMembership();
            if (BR_CHECK(helper))
                helper->RemoveSet(this);
            // AddEntity admits an entity once, so there is no second match to look for.
            break;
        }
    PurgeDeadEntities();
}

void EntitySet::ClearEntities()
{
    // Dead members are passed over, as they have no helper left to update; the list itself is
    // emptied only after the walk.
    for (const SafePointer<Entity>& member : Entities)
        if (Entity* e = member.Get())
        {
            EntitySetHelper* helper = e->GetSetMembership();
            if (BR_CHECK(helper))
                helper->RemoveSet(this);
        }
    Entities.Reset();
}

void EntitySet::OnBeforeDeserialize(uint32_t flags)
{
    (void)flags;
    // The load may replace the member list, after which the old members could no longer be reached
    // to remove this set from their helpers.
    for (const SafePointer<Entity>& member : Entities)
        if (Entity* e = member.Get())
            e->GetOrCreateSetMembership()->RemoveSet(this);
}

void EntitySet::OnAfterDeserialize(uint32_t flags)
{
    (void)flags;
    // Members read as GUIDs are resolved when the load's GUID phase ends;
    // those known now join at once, the others when they resolve.
    for (const SafePointer<Entity>& member : Entities)
        if (Entity* e = member.Get())
            e->GetOrCreateSetMembership()->AddSet(this);
}

void EntitySet::SetName(const char* name)
{
    RTTIOwnedText::Assign(Name, name);
}

// ---------------------------------------------------------------------------
// EntitySetHelper

void EntitySetHelper::AddSet(EntitySet* set)
{
    if (!set)
        return;
    // After every set whose GUID is not greater.
    int low = 0, high = Sets.Size();
    // Finds the first set with a greater GUID. With GUIDs 10, 20, 40 and a new 30: mid 1 moves low
    // to 2, mid 2 moves high to 2, and the set goes in at 2.
    while (low < high)
    {
        const int mid = (low + high) / 2;
        if (Sets[mid]->GUID.Compare(set->GUID) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    const int ind = low;
    // An equal GUID would end up directly before the insertion point, so one comparison finds any
    // duplicate. Adding the same set twice is refused here too.
    if (!BR_CHECK(ind == 0 || Sets[ind - 1]->GUID.Compare(set->GUID) != 0))
        return;
    Sets.Insert(ind, set);
}

void EntitySetHelper::RemoveSet(EntitySet* set)
{
    // Compares pointers rather than searching by GUID, so it works even if the set's GUID has
    // changed since it was added.
    for (int i = Sets.Size() - 1; i >= 0; --i)
        if (Sets[i] == set)
            Sets.Remove(i);
}

void EntitySetHelper::DrawMarkers(const Vector& position, int index) const
{
    const float s = gProjectConfig.EditorHelperScale;
    const BoundingBox4 box(Vector(-1.2f * s, -1.2f * s, -1.2f * s, 1.0f), Vector(1.2f * s, 1.2f * s, 1.2f * s, 1.0f));
    for (int i = 0; i < Sets.Size(); ++i)
    {
        if (index >= 0 && i != index)
            continue;
        Matrix world;
        // Boxes stack upwards, the first centred 2.4 above the position and the second 4.8. A set
        // picked by index keeps its place in the stack.
        world.LoadTranslationXYZ(position.x, position.y + 2.4f + 2.4f * static_cast<float>(i), position.z);
        const Vector c = Sets[i]->Color.ToVector();
        const float rgba[4] = {c.x, c.y, c.z, c.w};
        gBrenilRenderer.DrawDebugBox(box, world, rgba);
    }
}

// ---------------------------------------------------------------------------
// EntitySetIterator

void EntitySetIterator::Reset()
{
    Index = 0;
    Entities.Reset();
}

void EntitySetIterator::Init(const char* setName)
{
    Reset();
    // An unknown name leaves the iterator empty, and GetNext then returns null at once.
    if (EntitySet* set = gEntityManager.FindEntitySet(setName))
        for (const SafePointer<Entity>& member : set->Entities)
            if (member.Get())
                Entities.Add(member);
}

void EntitySetIterator::Init(Entity* entity)
{
    Reset();
    if (!entity)
        return;
    // Entity indices are below 32768: one bit each.
    static const uint32_t WORDS = EntityManager::MAX_ENTITIES / 32;
    DynArray<uint32_t> visited(static_cast<int>(WORDS));
    visited.Resize(static_cast<int>(WORDS));
    std::memset(visited.GetData(), 0, WORDS * sizeof(uint32_t));
    // Sets the entity's bit and tells whether it was set before. Index 70 is bit 6 of word 2.
    auto mark = [&visited](const Entity* e) {
        const uint32_t index = e->GetReusableId() % EntityManager::MAX_ENTITIES;
        uint32_t& word = visited[static_cast<int>(index / 32)];
        const uint32_t bit = 1u << (index % 32);
        const bool seen = (word & bit) != 0;
        word |= bit;
        return seen;
    };
    // Marking the start entity first keeps it out of the results, though it is a member of each
    // set visited below.
    mark(entity);
    if (EntitySetHelper* helper = entity->GetSetMembership())
        for (EntitySet* set : helper->Sets)
            for (const SafePointer<Entity>& member : set->Entities)
                if (Entity* e = member.Get())
                    if (!mark(e))
                        Entities.Add(member);
}

Entity* EntitySetIterator::GetNext()
{
    while (Index < Entities.Size())
    {
        // Index advances before the test, so a dead entry is passed over and not read again.
        Entity* e = Entities[Index++].Get();
        if (e)
            return e;
    }
    return nullptr;
}
