// Script forms of UIElement operations whose argument order differs from the
// engine's: the timed actions take the duration first and their flags and
// channel last, and a few setters take masks after the values.
#pragma once

#include <cstdint>

struct lua_State;
struct Vector;
class Entity;
class UIElement;
class UITextBase;
class UITextBox;
class UIPictureAtlas;
class UIScreen;
class UIText;
class UIPicture;
class UIUniTextInput;
class StringReplacementContainer;

void UIElement_Wait(UIElement* self, float duration, uint32_t flags, uint32_t channel);
void UIElement_Move(UIElement* self, float duration, const Vector& target, uint32_t flags, uint32_t channel);
void UIElement_Move2(UIElement* self, float duration, float x, float y, uint32_t flags, uint32_t channel);
void UIElement_Move3(UIElement* self, float duration, float x, float y, float z, uint32_t flags, uint32_t channel);
void UIElement_Rotate(UIElement* self, float duration, const Vector& target, uint32_t flags, uint32_t channel);
void UIElement_RotateZ(UIElement* self, float duration, float angle, uint32_t flags, uint32_t channel);
void UIElement_Rotate3(UIElement* self, float duration, float x, float y, float z, uint32_t flags, uint32_t channel);
void UIElement_Scale(UIElement* self, float duration, const Vector& target, uint32_t flags, uint32_t channel);
void UIElement_ScaleUniform(UIElement* self, float duration, float s, uint32_t flags, uint32_t channel);
void UIElement_Scale3(UIElement* self, float duration, float x, float y, float z, uint32_t flags, uint32_t channel);
void UIElement_ChangeSize(UIElement* self, float duration, const Vector& target, uint32_t flags, uint32_t channel);
void UIElement_ChangeColor(UIElement* self, float duration, const Vector& color, uint32_t flags, uint32_t channel);
void UIElement_ChangeColorRGBA(UIElement* self, float duration, float r, float g, float b, float a, uint32_t flags,
                               uint32_t channel);
void UIElement_ChangeLinearColor(UIElement* self, float duration, const Vector& color, uint32_t flags,
                                 uint32_t channel);
void UIElement_ChangeLinearColorRGBA(UIElement* self, float duration, float r, float g, float b, float a,
                                     uint32_t flags, uint32_t channel);
void UIElement_BlendOutAndHide(UIElement* self, float duration, uint32_t flags, uint32_t channel, bool hideNow);
void UIElement_ShowAndBlendIn(UIElement* self, float duration, uint32_t flags, uint32_t channel);
void UIElement_SetPositionWithMask(UIElement* self, float x, float y, float z, bool maskX, bool maskY, bool maskZ);
void UIElement_SetExtraParamVectorXYZW(UIElement* self, float x, float y, float z, float w);
bool UIElement_ApplyRecipePreset(UIElement* self, const char* name, bool recursive, float time, uint32_t actionFlags,
                                 uint32_t channel, bool switchA, bool switchB);
// The name, or null for an element without one (nil in scripts).
const char* UIElement_GetName(UIElement* self);
// The atlas data from a Lua table of numbers (at most 4096 are read).
void UIPictureAtlas_SetAtlasData(UIPictureAtlas* self, uint32_t type, int offset, int fillCount, int tableIndex);
// Lua's argument order for the smooth text changes (duration first).
void UITextBase_SetTextSmooth(UITextBase* self, float duration, const char* text, uint32_t flags, uint32_t channel);
void UITextBase_SetLocalizedTextSmooth(UITextBase* self, float duration, const char* key, uint32_t flags,
                                       uint32_t channel);
// A 16-bit text that scripts hold as a light userdata (null shows nothing).
void UITextBase_SetTextUnicharPtr(UITextBase* self, void* text);
// Text measures in the element's font: into out (nothing without one), or
// the width or height alone. Zero without a font.
void UIText_GetTextSize(UIText* self, const char* text, Vector* out);
void UIText_GetLocalizedTextSize(UIText* self, const char* key, Vector* out);
float UIText_GetTextWidth(UIText* self, const char* text);
float UIText_GetTextHeight(UIText* self, const char* text);
float UIText_GetLocalizedTextWidth(UIText* self, const char* key);
float UIText_GetLocalizedTextHeight(UIText* self, const char* key);
// The text box's current number of laid-out lines.
int UITextBox_HackGetLinesCount(UITextBox* self);
// A platform avatar texture: there is none on this platform, nothing shows.
void UIPicture_SetSteamTexture(UIPicture* self, double id, double size);
// The typed text as a light userdata (null, nil in scripts, without an input buffer).
void* UIUniTextInput_GetInputStringUnicharPtr(UIUniTextInput* self);
// Lua's argument order for the per-character reveal of a text box.
void UITextBox_BlendInTextPerChar(UITextBox* self, float duration, uint32_t flags, uint32_t channel, float rampFactor,
                                  UIElement* cursorElement);
// Registers the global functions of the UI package ("uielement_getprefab",
// "uitext_printtable").
void UILuaHelpers_Register(lua_State* L);

// State setters and mouse events with the no-touch identifiers.
void UIElement_SetHighlight(UIElement* self, bool on, bool immediate);
void UIElement_SetPress(UIElement* self, bool on, bool immediate);
void UIElement_SetSelect(UIElement* self, bool on, bool immediate);
bool UIElement_ConsumeMouseDown(UIElement* self);
bool UIElement_ConsumeMouseUp(UIElement* self);
bool UIElement_ConsumeMouseOverBegin(UIElement* self);
bool UIElement_ConsumeMouseOverEnd(UIElement* self);

// Screen: the element id under a unit-square point with its persistent-tap
// flag and hit distance; entity tracking with the script defaults.
// A new empty container for a script, which owns it.
StringReplacementContainer* StringReplacementContainer_Instance();
int32_t UIScreen_GetElementAt(UIScreen* self, const Vector& point, bool& persistentTap, float& distance);
void UIScreen_EnableEntityTracking(UIScreen* self, UIElement* element, Entity* entity, uint32_t flags);
void UIScreen_EnableEntityTrackingWithOffset(UIScreen* self, UIElement* element, Entity* entity, uint32_t flags,
                                             const Vector& offset, int32_t extra);

