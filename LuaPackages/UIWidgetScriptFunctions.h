// Script functions of the widget package that the widgets do not carry.
#pragma once

#include "Engine/UI/UIElement.h"

// Scripts' `delete`: the element is released as the engine releases it, so
// the render thread never draws freed memory.
inline void UIElement_ReleaseFromScript(UIElement* self)
{
    if (self)
        self->Release();
}
