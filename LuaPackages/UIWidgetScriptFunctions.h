// Script functions of the widget package that the widgets do not carry.
#pragma once

#include "Engine/UI/UIElement.h"
#include "Engine/UI/UITemplateView.h"

// Scripts' `delete`: the element is released as the engine releases it, so
// the render thread never draws freed memory.
inline void UIElement_ReleaseFromScript(UIElement* self)
{
    if (self)
        self->Release();
}

// Scripts give the duration first, then the targets, flags and channel.
inline void UITemplateView_LocalRotateWithOffset(UITemplateView* self, float duration, const Quaternion& rotation,
                                                 const Vector& offset, unsigned int flags, unsigned int channel)
{
    if (self)
        self->LocalRotateWithOffset(rotation, offset, flags, channel, duration);
}
