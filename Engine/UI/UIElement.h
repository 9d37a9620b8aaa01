// UIElement: a node of the retained-mode user interface and the base of every
// element kind (pictures, texts, buttons, lists, screens). This form keeps
// what the framework's text tools need: the Lua class name, the default
// action flags and the actions running on the element's four channels.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"

class UIAction;

class UIElement : public SafePointerRoot
{
public:
    UIElement() = default;
    // Deletes the actions still running.
    ~UIElement() override;

    UIElement(const UIElement&) = delete;
    UIElement& operator=(const UIElement&) = delete;

    const char* GetLuaClassName() const { return LuaClassName; }

    // The element owns the action from here on. A channel above 3 is
    // reported and the action dropped.
    void PostAction(UIAction* action);
    // Removes the running actions of the channels in the mask (bit n =
    // channel n; -1 = all channels).
    void RemoveAllActions(uint32_t channelMask);
    const DynArray<UIAction*>& GetActions() const { return Actions; }

    // UIACTIONFLAG_ bits ORed into most actions started on the element.
    uint32_t GetDefaultActionFlags() const { return DefaultActionFlags; }
    void SetDefaultActionFlags(uint32_t flags) { DefaultActionFlags = flags; }

protected:
    const char* LuaClassName = "UIElement";

private:
    uint32_t DefaultActionFlags = 0;
    DynArray<UIAction*> Actions;  // owned, in posting order
};
