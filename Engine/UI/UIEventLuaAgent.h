// UIEventLuaAgent: the one listener through which scripts hear UI events.
// Its handler runs "UIEventAgent:UITrigger(<user value>)" as a Lua chunk;
// scripts define the global table UIEventAgent with a UITrigger function.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Engine/UI/UIElement.h"

class UIEventLuaAgent : public SafePointerRoot
{
public:
    // Adds the global agent as a listener of the element's event.
    static void Register(UIElement* element, uint32_t eventId, uint64_t userValue, uint32_t flags);
    // The script form: the user value arrives as a number, narrowed to
    // single precision (whole values up to 2^24 exactly; negative values
    // and values beyond 64 bits give 0).
    static void RegisterFromScript(UIElement* element, uint32_t eventId, double userValue, uint32_t flags);
    static void Trigger(SafePointerRoot* agent, const UIEvent& event);
};

extern UIEventLuaAgent gUIEventLuaAgent;
