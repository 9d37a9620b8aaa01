// LuaUIPointer: a script's weak hold on a UI element. It reads null once the
// element is released, so a script that keeps an element across frames never
// reaches a destroyed one.
#pragma once

#include "Core/SafePointer.h"
#include "Engine/UI/UIElement.h"

class LuaUIPointer
{
public:
    LuaUIPointer() = default;
    explicit LuaUIPointer(UIElement* element) : Element(element) {}

    // The element, or null when there is none or it is gone.
    UIElement* Get() const { return Element.Get(); }
    void Set(UIElement* element) { Element = element; }
    bool IsNull() const { return Element.Get() == nullptr; }
    void SetNull() { Element = nullptr; }

private:
    SafePointer<UIElement> Element;
};

// The Lua-owned holders of the package's Instance.
inline LuaUIPointer* LuaUIPointer_Instance() { return new LuaUIPointer(); }
inline LuaUIPointer* LuaUIPointer_Instance(UIElement* element) { return new LuaUIPointer(element); }
