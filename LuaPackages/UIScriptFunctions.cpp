#include "LuaPackages/UIScriptFunctions.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIEventLuaAgent.h"
#include "Engine/UI/UIScreen.h"

void UIElement_Wait(UIElement* self, float duration, uint32_t flags, uint32_t channel)
{
    self->Wait(flags, channel, duration);
}
void UIElement_Move(UIElement* self, float duration, const Vector& target, uint32_t flags, uint32_t channel)
{
    self->Move(target, flags, channel, duration);
}
void UIElement_Move2(UIElement* self, float duration, float x, float y, uint32_t flags, uint32_t channel)
{
    self->Move2(flags, channel, duration, x, y);
}
void UIElement_Move3(UIElement* self, float duration, float x, float y, float z, uint32_t flags, uint32_t channel)
{
    self->Move3(flags, channel, duration, x, y, z);
}
void UIElement_Rotate(UIElement* self, float duration, const Vector& target, uint32_t flags, uint32_t channel)
{
    self->Rotate(target, flags, channel, duration);
}
void UIElement_RotateZ(UIElement* self, float duration, float angle, uint32_t flags, uint32_t channel)
{
    self->RotateZ(flags, channel, duration, angle);
}
void UIElement_Rotate3(UIElement* self, float duration, float x, float y, float z, uint32_t flags, uint32_t channel)
{
    self->Rotate3(flags, channel, duration, x, y, z);
}
void UIElement_Scale(UIElement* self, float duration, const Vector& target, uint32_t flags, uint32_t channel)
{
    self->Scale(target, flags, channel, duration);
}
void UIElement_ScaleUniform(UIElement* self, float duration, float s, uint32_t flags, uint32_t channel)
{
    self->ScaleUniform(flags, channel, duration, s);
}
void UIElement_Scale3(UIElement* self, float duration, float x, float y, float z, uint32_t flags, uint32_t channel)
{
    self->Scale3(flags, channel, duration, x, y, z);
}
void UIElement_ChangeSize(UIElement* self, float duration, const Vector& target, uint32_t flags, uint32_t channel)
{
    self->ChangeSize(target, flags, channel, duration);
}
void UIElement_ChangeColor(UIElement* self, float duration, const Vector& color, uint32_t flags, uint32_t channel)
{
    self->ChangeColor(color, flags, channel, duration);
}
void UIElement_ChangeColorRGBA(UIElement* self, float duration, float r, float g, float b, float a, uint32_t flags,
                               uint32_t channel)
{
    self->ChangeColorRGBA(flags, channel, duration, r, g, b, a);
}
void UIElement_ChangeLinearColor(UIElement* self, float duration, const Vector& color, uint32_t flags,
                                 uint32_t channel)
{
    self->ChangeLinearColor(color, flags, channel, duration);
}
void UIElement_ChangeLinearColorRGBA(UIElement* self, float duration, float r, float g, float b, float a,
                                     uint32_t flags, uint32_t channel)
{
    self->ChangeLinearColorRGBA(flags, channel, duration, r, g, b, a);
}
void UIElement_BlendOutAndHide(UIElement* self, float duration, uint32_t flags, uint32_t channel, bool hideNow)
{
    self->BlendOutAndHide(flags, channel, hideNow, duration);
}
void UIElement_ShowAndBlendIn(UIElement* self, float duration, uint32_t flags, uint32_t channel)
{
    self->ShowAndBlendIn(flags, channel, duration);
}
void UIElement_SetPositionWithMask(UIElement* self, float x, float y, float z, bool maskX, bool maskY, bool maskZ)
{
    self->SetPositionWithMask(maskX, maskY, maskZ, x, y, z);
}
void UIElement_SetExtraParamVectorXYZW(UIElement* self, float x, float y, float z, float w)
{
    self->SetExtraParamVector(Vector(x, y, z, w));
}

bool UIElement_ApplyRecipePreset(UIElement* self, const char* name, bool recursive, float time, uint32_t actionFlags,
                                 uint32_t channel, bool switchA, bool switchB)
{
    return self->ApplyRecipePreset(name, recursive, actionFlags, channel, switchA, switchB, time);
}

const char* UIElement_GetName(UIElement* self) { return self->GetName().GetText(); }

namespace
{
int uielement_getprefab(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "UIElement", 0, &error) || !tolua_isnoobj(L, 2, &error))
    {
        tolua_error(L, "#ferror in function 'uielement_getprefab'.", &error);
        return 0;
    }
    UIElement* element = static_cast<UIElement*>(tolua_tousertype(L, 1, nullptr));
    // Prefabs come with element recipes; without one there is nothing to return.
    if (!element || !element->GetRecipe() || !element->GetRecipePrefab() || !element->GetRecipePrefab()[0])
        return 0;
    return 0;
}
}  // namespace

void UILuaHelpers_Register(lua_State* L)
{
    lua_pushcfunction(L, uielement_getprefab);
    lua_setglobal(L, "uielement_getprefab");
}

void UIElement_SetHighlight(UIElement* self, bool on, bool immediate)
{
    if (self)
        self->SetHighlight(on, immediate, 0xffff, 0xffff);
}

void UIElement_SetPress(UIElement* self, bool on, bool immediate)
{
    if (self)
        self->SetPress(on, immediate, 0xffff, 0xffff);
}

void UIElement_SetSelect(UIElement* self, bool on, bool immediate)
{
    if (self)
        self->SetSelect(on, immediate, 0xffff, 0xffff);
}

bool UIElement_ConsumeMouseDown(UIElement* self) { return UIElement::ConsumeMouseDown(self, 0xffff, 0xffff); }
bool UIElement_ConsumeMouseUp(UIElement* self) { return UIElement::ConsumeMouseUp(self, 0xffff, 0xffff); }
bool UIElement_ConsumeMouseOverBegin(UIElement* self) { return UIElement::ConsumeMouseOverBegin(self); }
bool UIElement_ConsumeMouseOverEnd(UIElement* self) { return UIElement::ConsumeMouseOverEnd(self); }

int32_t UIScreen_GetElementAt(UIScreen* self, const Vector& point, bool& persistentTap, float& distance)
{
    bool persistent = false;
    float hit = 3.4028235e38f;
    const int32_t id = self ? self->GetElementAt(point, &persistent, &hit) : 0;
    persistentTap = persistent;
    distance = hit;
    return id;
}

void UIScreen_EnableEntityTracking(UIScreen* self, UIElement* element, Entity* entity, uint32_t flags)
{
    if (self)
        self->EnableEntityTracking(element, entity, flags, Vector(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
}

void UIScreen_EnableEntityTrackingWithOffset(UIScreen* self, UIElement* element, Entity* entity, uint32_t flags,
                                             const Vector& offset, int32_t extra)
{
    if (self)
        self->EnableEntityTracking(element, entity, flags, offset, extra, 1.0f);
}

