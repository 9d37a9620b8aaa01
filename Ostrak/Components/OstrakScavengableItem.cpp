/*
 * Defines the loot marker's template and placed entity and makes their type known to the engine.
 * The type id is registered during static initialisation, the template's constructor stamps the
 * same id into Type, and a placed marker later uses that id to recognise its own template before
 * casting to it.
 */
#include "Ostrak/Components/OstrakScavengableItem.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
bool RegisterTemplateType()
{
    // Has to come before Register, which gives the id a class name.
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(OSTRAK_ENTITY_SCAVENGABLEITEM) == nullptr &&
              "entry.className==NULL");
    TemplateRegister::GetInstance().Register(OSTRAK_ENTITY_SCAVENGABLEITEM, ENTITY_COMPOUND,
                                             "OstrakScavengableItemTemplate");
    return true;
}
[[maybe_unused]] const bool ScavengableItemTemplateTypeRegistered = RegisterTemplateType();
}  // namespace

RTTI_IMPLEMENT_CLASS(OstrakScavengableItemTemplate, CompoundTemplate, "Marker of loot poured into a container")

void OstrakScavengableItemTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemEntityEquipmentEntry>>(
        "Equipment", &OstrakScavengableItemTemplate::Equipment, 0, nullptr, "The loot the marker stands for");
}

// Must match the registered id, since GetScavengableTemplate tests the template's type against it.
OstrakScavengableItemTemplate::OstrakScavengableItemTemplate() { Type = OSTRAK_ENTITY_SCAVENGABLEITEM; }

Entity* OstrakScavengableItemTemplate::CreateEntity() { return new OstrakScavengableItemEntity(); }

// Made by its template, not by name.
RTTI_IMPLEMENT_BUILDER(OstrakScavengableItemEntity, CompoundEntity::BuildPropertyManager(), "CompoundEntity",
                       "A placed loot marker",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakScavengableItemEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakScavengableItemEntity>))
RTTIPropertyManager* OstrakScavengableItemEntity::GetPropertyManager() const { return BuildPropertyManager(); }

void OstrakScavengableItemEntity::RegisterProperties(RTTIPropertyManager*) {}

// Null when the entity has no template or one of another type, so callers must check the result
// before reading Equipment.
OstrakScavengableItemTemplate* OstrakScavengableItemEntity::GetScavengableTemplate() const
{
    EntityTemplate* t = GetTemplate();
    return t && TemplateRegister::GetInstance().IsA(t->GetType(), OSTRAK_ENTITY_SCAVENGABLEITEM)
               ? static_cast<OstrakScavengableItemTemplate*>(t)
               : nullptr;
}
