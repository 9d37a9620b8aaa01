/*
 * A finished item action arrives in HandleEvent, which lets through successful chops and passes
 * the acting character to Chop. Chop asks that character for its multiplier by event, creates the
 * debris where the object stands, fills it, and schedules the object's removal last. The skill
 * component answers by overwriting the float it is sent, so the two components share no pointers
 * and a character without the skill keeps the starting 1.0.
 */
#include "Ostrak/Components/OstrakChoppingComponent.h"

#include <cmath>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_RECORD(OstrakChoppingResourceDef, "A resource gained by chopping an object")

void OstrakChoppingResourceDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakChoppingResourceDef C;
    m->AddNameStringProperty("ItemName", &C::ItemName, 0, nullptr, "The item gained");
    m->AddIntProperty("MinQuantity", &C::MinQuantity, 0, nullptr, "Fewest units gained");
    m->AddIntProperty("MaxQuantity", &C::MaxQuantity, 0, nullptr, "Bound of the units gained (not reached)");
}

int32_t OstrakChoppingResourceDef::DrawQuantity() const
{
    // Equal or reversed bounds leave here, which also keeps the modulo below from dividing by a
    // zero span.
    if (MaxQuantity <= MinQuantity)
        return MinQuantity;
    // The subtraction is unsigned so that bounds far apart cannot overflow a signed int. With
    // bounds 5 and 10 the span is 5; a raw draw of 13 leaves 3 and gives 8 units, and the highest
    // possible result is 9.
    const uint32_t span = uint32_t(MaxQuantity) - uint32_t(MinQuantity);
    return MinQuantity + int32_t(gRandomSeed.MultiplyCarryRandom() % span);
}

RTTI_IMPLEMENT_CLASS(OstrakChoppingComponentConfig, OstrakComponentConfig, "An object that can be chopped up")

void OstrakChoppingComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakChoppingComponentConfig C;
    m->AddNameStringProperty("DebrisTemplateName", &C::DebrisTemplateName, 0, nullptr,
                             "Template of the entity that replaces the chopped object");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakChoppingResourceDef>>(
        "GainedResources", &C::GainedResources, 0x100000, nullptr, "Resources put into the debris");
}

OstrakChoppingComponentConfig::OstrakChoppingComponentConfig()
    : DebrisTemplateName(gOstrakGraphicsConfig.DefaultChoppingDebrisTemplateName)
{
    OstrakChoppingResourceDef wood;
    wood.ItemName = NameString("Wood");
    wood.MinQuantity = 5;
    wood.MaxQuantity = 10;
    GainedResources.Add(wood);
}

OstrakComponent* OstrakChoppingComponentConfig::CreateComponent() { return new OstrakChoppingComponent(this); }

void OstrakChoppingComponentConfig::PrefetchDependencies()
{
    if (!DebrisTemplateName.IsEmpty())
        gTemplateManager.PrefetchTemplate(DebrisTemplateName.GetText());
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakChoppingComponent, OstrakComponent, "Replaces a chopped object by its debris")

void OstrakChoppingComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakChoppingComponent::OstrakChoppingComponent(OstrakChoppingComponentConfig* config)
    : OstrakComponent(config), ChoppingConfig(config)
{
    // These are the two ids HandleEvent acts on; keep the list and its branches in step.
    EventList.Add(OSTRAK_EVENT_FINISHITEMACTION);
    EventList.Add(OSTRAK_EVENT_KILL_CHOPPING_ITEM);
}

void OstrakChoppingComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    OstrakComponent::HandleEvent(host, eventId, data, result);
    // Chop repeats this lookup with an unchecked static_cast, so it relies on this test having
    // passed first.
    auto* object = dynamic_cast<OstrakGameEntity*>(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr);
    if (!object)
        return;
    if (eventId == OSTRAK_EVENT_KILL_CHOPPING_ITEM)
    {
        if (gOstrakScene)
            gOstrakScene->ScheduleKill(object);
        return;
    }
    if (eventId != OSTRAK_EVENT_FINISHITEMACTION || !data)
        return;
    const auto* record = static_cast<const OstrakItemActionFinishRecord*>(data);
    // A result other than 0, or an action of another class, leaves the object standing.
    if (record->Result != 0 || record->ClassName != NameString("ChopAction"))
        return;
    // The action may already be gone. The chop then goes on without a user: the multiplier stays
    // 1.0 and the log says "nobody".
    QVOstrakItemAction* action = record->Action.Get();
    Chop(action ? action->GetUser() : nullptr);
}

void OstrakChoppingComponent::Chop(Entity* user)
{
    auto* object = static_cast<OstrakGameEntity*>(GetMyHost()->GetOwnerEntity());
    const TemplateRegister& types = TemplateRegister::GetInstance();

    float multiplier = 1.0f;
    if (user && types.IsA(user->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        static_cast<OstrakGameEntity*>(user)->Host.SendEvent(OSTRAK_EVENT_GETCHOPPINGSKILLMUL, &multiplier, true);

    // The debris gets no parent, so it does not hang from the object that is about to be removed.
    Entity* made = nullptr;
    if (ChoppingConfig && !ChoppingConfig->DebrisTemplateName.IsEmpty())
        made = gEntityManager.CreateEntityInGame(ChoppingConfig->DebrisTemplateName.GetText(), nullptr,
                                                 object->GetGlobalLocationMatrix(), 0);
    if (made && !types.IsA(made->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
    {
        // Debris must hold the contents; anything else is not debris.
        made->DeleteMe();
        made = nullptr;
    }
    // Null when there is no template or it did not yield an item; the whole filling step is then
    // skipped. A debris entity also implies a config record, so ChoppingConfig needs no further
    // test inside.
    if (auto* debris = static_cast<OstrakItemEntity*>(made))
    {
        if (gOstrakScene)
            gOstrakScene->AddEntity(debris);
        // An object that is not an item has no container to empty, and its debris holds just the
        // gained resources.
        if (types.IsA(object->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
            debris->EquipmentContainer.TransferItemsFrom(static_cast<OstrakItemEntity*>(object)->EquipmentContainer,
                                                         NameString(), -1);
        for (const OstrakChoppingResourceDef& resource : ChoppingConfig->GainedResources)
        {
            const int32_t quantity = resource.DrawQuantity();
            // Fractions round up: 7 units drawn at a multiplier of 1.25 make 8.75, so 9 are added.
            const int gained = int(std::ceil(multiplier * float(quantity)));
            debris->EquipmentContainer.AddItems(resource.ItemName, gained);
            GameConsole::Print(1, 4, "Chopping: %s chops %s: %d %s (%d drawn, skill x%.2f) into %s",
                               user ? user->GetName().GetTextSafe() : "nobody", object->GetName().GetTextSafe(),
                               gained, resource.ItemName.GetTextSafe(), int(quantity), double(multiplier),
                               ChoppingConfig->DebrisTemplateName.GetTextSafe());
        }
        // The tag is copied while the object still exists, so the debris stays marked like the
        // object it replaces.
        if (object->HasTag(NameString("Private")))
            debris->AddTag(NameString("Private"));
    }
    // Reached with or without debris, and last, because the steps above still read the object.
    if (gOstrakScene)
        gOstrakScene->ScheduleKill(object);
}

RTTI_IMPLEMENT_CLASS(OstrakChoppingSkillComponentConfig, OstrakComponentConfig, "A character's skill at chopping")

void OstrakChoppingSkillComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("ChoppingMultiplier", &OstrakChoppingSkillComponentConfig::ChoppingMultiplier, 0, nullptr,
                        "Multiplies the resources the character gains by chopping");
}

OstrakComponent* OstrakChoppingSkillComponentConfig::CreateComponent()
{
    return new OstrakChoppingSkillComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakChoppingSkillComponent, OstrakComponent, "Reports a character's chopping skill")

void OstrakChoppingSkillComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakChoppingSkillComponent::OstrakChoppingSkillComponent(OstrakChoppingSkillComponentConfig* config)
    : OstrakComponent(config), SkillConfig(config)
{
    EventList.Add(OSTRAK_EVENT_GETCHOPPINGSKILLMUL);
}

void OstrakChoppingSkillComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    OstrakComponent::HandleEvent(host, eventId, data, result);
    // Overwrites the float instead of multiplying it, so a second answer would replace the first.
    if (eventId == OSTRAK_EVENT_GETCHOPPINGSKILLMUL && data && SkillConfig)
        *static_cast<float*>(data) = SkillConfig->ChoppingMultiplier;
}
