/*
 * Builds and drives a world-space UI entity for a host, steered wholly by the events the
 * constructor subscribes to. After the host's initialisation CreateWorldUI makes the entity and
 * hands it the element set beforehand; native listeners and the Lua class are told next, so both
 * find the entity in place. Later events show or hide that element, bare it again, or answer the
 * context menu query. The component holds entity and element through SafePointers and tests them
 * at each use, so either may be missing.
 */
#include "Ostrak/UI/OstrakUIControllerComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/InGameUIEntity.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

namespace
{
// The engine flag the world UI entity carries (as the game's tools set it).
constexpr uint32_t WORLD_UI_ENTITY_FLAG = 0x40;
}  // namespace

RTTI_IMPLEMENT_CLASS(OstrakUIControllerConfig, OstrakComponentConfig, "A UI element floating in the world by its host")

void OstrakUIControllerConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("ContextMenuDisabled", &OstrakUIControllerConfig::ContextMenuDisabled, 0, nullptr,
                       "The host offers no context menu");
}

OstrakComponent* OstrakUIControllerConfig::CreateComponent() { return new OstrakUIControllerComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakUIControllerComponent, OstrakComponent, "Shows a UI element in the world")

void OstrakUIControllerComponent::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Shown", &OstrakUIControllerComponent::Shown, 0, nullptr, "The element is shown");
}

OstrakUIControllerComponent::OstrakUIControllerComponent(OstrakUIControllerConfig* config)
    : OstrakComponent(config), ControllerConfig(config)
{
    // HandleEvent has a case for each id listed here; an id handled there but left out of this
    // list would not be subscribed by this class.
    for (uint32_t id : {OSTRAK_EVENT_ONAFTERINIT, OSTRAK_EVENT_SHOWUI, OSTRAK_EVENT_HIDEUI, OSTRAK_EVENT_ONADDTOOSTRAK,
                        OSTRAK_EVENT_ONREMOVEFROMOSTRAK, OSTRAK_EVENT_ISCONTEXTMENUDISABLED})
        EventList.Add(id);
}

bool OstrakUIControllerComponent::PlaceAtBoxCentre(const Entity& host, Vector& centre)
{
    // On false, centre is left unwritten, so the caller may use it only after a true result.
    if (host.GetGroup() & OSTRAK_GROUP_ROOM)
        return false;
    host.GetWorldBoundingBox().GetCenter(centre);
    centre.w = 1.0f;
    return true;
}

bool OstrakUIControllerComponent::HasLuaHooks() const
{
    return ControllerConfig && !ControllerConfig->LuaClassName.IsEmpty();
}

void OstrakUIControllerComponent::CallLua(const char* method)
{
    // The configuration may be null, as the constructor's default allows, and HasLuaHooks covers
    // that before the class name is asked for.
    if (HasLuaHooks() && gLua.IsOpen())
        gLua.CallClassMethod(0, 0, this, GetLuaClassName(), method);
}

void OstrakUIControllerComponent::ShowBareElement()
{
    UIElement* element = WorldUIElement.Get();
    if (!element)
        return;
    element->SetVisible(true, true, true);
    // Only direct children are walked; the element itself stays visible, so a script need only
    // show the children it wants.
    for (UIElement* child = element->GetFirstChild(); child; child = child->GetNextSibling())
        child->SetVisible(false, true, true);
}

void OstrakUIControllerComponent::CreateWorldUI(Entity* host)
{
    Entity* entity = gEntityManager.CreateEntityInGame("UI/IngameUI", host, Matrix::ONE, 0);
    // Stored before the null test, so a failed creation also replaces an earlier entity with an
    // empty pointer.
    WorldUIEntity = SafePointer<Entity>(entity);
    if (!entity)
        return;
    entity->RaiseFlags(WORLD_UI_ENTITY_FLAG, false);
    ShowBareElement();
    Vector centre;
    if (host && PlaceAtBoxCentre(*host, centre))
        entity->SetGlobalPosition(centre);
    UIElement* element = WorldUIElement.Get();
    // The type id is compared before the casts below, for the entity here and for its template
    // separately, since neither static_cast checks anything itself.
    if (element && entity->GetTypeId() == ENTITY_INGAMEUI)
    {
        const EntityTemplate* entityTemplate = entity->GetTemplate();
        if (entityTemplate && entityTemplate->GetType() == ENTITY_INGAMEUI)
        {
            const Vector& size = static_cast<const InGameUITemplate*>(entityTemplate)->Size;
            // Half the template's size puts the element at the middle of the UI area: a size of
            // 200 by 100 gives position 100, 50.
            element->SetPosition(Vector(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f, size.w * 0.5f));
        }
        static_cast<InGameUIEntity*>(entity)->SetUIElement(element, 0.0f, 0.0f);
    }
}

void OstrakUIControllerComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
        case OSTRAK_EVENT_ONAFTERINIT:
            CreateWorldUI(host ? host->GetOwnerEntity() : nullptr);
            // Runs after CreateWorldUI because that hides the element's children; listeners and
            // the Lua method can then show parts without having them hidden again.
            if (host)
                host->SendEvent(OSTRAK_EVENT_INITIALIZEUI, this, true);
            CallLua("OnInitializeUI");
            return;
        case OSTRAK_EVENT_SHOWUI:
        case OSTRAK_EVENT_HIDEUI:
            Shown = eventId == OSTRAK_EVENT_SHOWUI;
            if (UIElement* element = WorldUIElement.Get())
                element->SetVisible(Shown, true, true);
            return;
        case OSTRAK_EVENT_ONADDTOOSTRAK:
            // Acts only when a flag is passed and it is false; a missing flag counts as true here.
            if (!data || *static_cast<const bool*>(data))
                return;
            // This reference is given back by the removal event below under the same false flag,
            // so the two events must come in pairs with equal flags.
            AddRef();
            if (UIElement* element = WorldUIElement.Get())
                element->ApplyRecipePreset(nullptr, true, 0, 0, false, false, 0.0f);
            ShowBareElement();
            if (host)
                host->SendEvent(OSTRAK_EVENT_ONAFTERSHOWINGUI, nullptr, true);
            CallLua("OnAfterShowingUI");
            return;
        case OSTRAK_EVENT_ONREMOVEFROMOSTRAK:
            // Release may drop the last reference, so nothing of the component is touched after
            // it.
            if (data && !*static_cast<const bool*>(data))
                Release();
            return;
        case OSTRAK_EVENT_ISCONTEXTMENUDISABLED:
            // The answer goes into the caller's bool; a null configuration answers false.
            if (result)
                *static_cast<bool*>(result) = ControllerConfig && ControllerConfig->ContextMenuDisabled;
            return;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            return;
    }
}
