// OstrakUIControllerComponent: a UI element floating in the world beside its
// host (a room, an object, a character). At the end of the host's
// initialisation it builds a world-space UI entity from "UI/IngameUI" under
// the host (at the host's origin for a room, else at the centre of its
// bounding box) and shows the element given to it there; OSTRAK_EVENT_SHOWUI
// and OSTRAK_EVENT_HIDEUI show and hide the element, and the host's context
// menu asks it whether it is disabled. The element must be handed over
// (SetWorldUIElement) before the host's initialisation ends. Game thread only.
//
// A configuration naming a Lua class gives the component a script side: its
// "OnAddToHost" builds the element and hands it over, "OnInitializeUI" (once
// the world UI stands) and "OnAfterShowingUI" (after the element is shown
// bare again on joining the game) show the element's parts it needs, and
// "OnRemoveFromHost" ends with the host.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class Entity;
class UIElement;

class OstrakUIControllerConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakUIControllerConfig)
public:
    const char* GetClassName() const override { return "OstrakUIControllerConfig"; }
    OstrakComponent* CreateComponent() override;

    bool ContextMenuDisabled = false;
};

class OstrakUIControllerComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakUIControllerComponent)
public:
    explicit OstrakUIControllerComponent(OstrakUIControllerConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakUIControllerComponent"; }
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    // Whether the configuration names a Lua class.
    bool HasLuaHooks() const override;

    // The element shown in the world; taken before the host's initialisation
    // ends (not owned: the world UI entity takes it then).
    void SetWorldUIElement(UIElement* element) { WorldUIElement = SafePointer<UIElement>(element); }
    UIElement* GetWorldUIElement() const { return WorldUIElement.Get(); }
    Entity* GetWorldUIEntity() const { return WorldUIEntity.Get(); }
    bool IsShown() const { return Shown; }

    // Where the world UI entity stands for the host: a room keeps it at its
    // origin (false); any other host at the centre of its world bounding box.
    static bool PlaceAtBoxCentre(const Entity& host, Vector& centre);

private:
    void CreateWorldUI(Entity* host);
    // Shows the element and hides its direct children (the host's script
    // shows the parts it needs).
    void ShowBareElement();
    // The script side's method (none without a Lua class).
    void CallLua(const char* method);

    OstrakUIControllerConfig* ControllerConfig = nullptr;
    SafePointer<Entity> WorldUIEntity;
    SafePointer<UIElement> WorldUIElement;
    bool Shown = true;
};
