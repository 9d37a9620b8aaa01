/*
 * Bridges UI scripts and the UI classes in three ways. Most functions reorder a script's arguments
 * into the engine's order or fill in arguments that scripts do not give. Two raw Lua functions,
 * installed as globals by UILuaHelpers_Register, read the Lua stack themselves because they return
 * several values or walk tables. The atlas function also reads a table, but from the stack of the
 * global Lua host. Null handling differs: many wrappers ignore a null self, while the UIElement
 * animation wrappers call through it untested.
 */
#include "LuaPackages/UIScriptFunctions.h"

#include "Engine/UI/StringReplacementContainer.h"

#include <climits>
#include <cmath>
#include <cstdio>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Core/GameConsole.h"
#include "Core/Vector.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIEventLuaAgent.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Engine/UI/UIUniTextInput.h"

// Scripts give the duration first, whereas the engine takes it after the flags and the channel.
// Flags and channel have the same type, so swapping them in this family of wrappers would still
// compile.
void UIElement_Wait(UIElement* self, float duration, uint32_t flags, uint32_t channel)
{
    self->Wait(flags, channel, duration);
}
// Forms with a Vector pass the target first and the duration last; forms with separate numbers,
// such as Move2, pass flags, channel and duration first and the numbers last.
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
// The engine takes hideNow before the duration. A bool and a float convert into each other
// silently, so a wrong order here would compile without an error.
void UIElement_BlendOutAndHide(UIElement* self, float duration, uint32_t flags, uint32_t channel, bool hideNow)
{
    self->BlendOutAndHide(flags, channel, hideNow, duration);
}
void UIElement_ShowAndBlendIn(UIElement* self, float duration, uint32_t flags, uint32_t channel)
{
    self->ShowAndBlendIn(flags, channel, duration);
}
// The masks go before the coordinates in the engine's call, the reverse of the script's order.
void UIElement_SetPositionWithMask(UIElement* self, float x, float y, float z, bool maskX, bool maskY, bool maskZ)
{
    self->SetPositionWithMask(maskX, maskY, maskZ, x, y, z);
}
void UIElement_SetExtraParamVectorXYZW(UIElement* self, float x, float y, float z, float w)
{
    self->SetExtraParamVector(Vector(x, y, z, w));
}

// The time moves from third place to last; the two switches keep their order behind the channel.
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
    // Accepts exactly one argument, a UIElement: tolua_isnoobj fails if anything stands at index
    // 2. On failure the "#f" at the start of the message makes tolua add the argument's position
    // with its actual and expected types.
    if (!tolua_isusertype(L, 1, "UIElement", 0, &error) || !tolua_isnoobj(L, 2, &error))
    {
        tolua_error(L, "#ferror in function 'uielement_getprefab'.", &error);
        return 0;
    }
    UIElement* element = static_cast<UIElement*>(tolua_tousertype(L, 1, nullptr));
    // The tests run from left to right, so the prefab text is only indexed once its pointer is
    // known to be set. Returning no values makes both of the script's results nil.
    if (!element || !element->GetRecipe() || !element->GetRecipePrefab() || !element->GetRecipePrefab()[0])
        return 0;
    char path[4096], name[4096];
    UIElementRecipe::GetPrefabTemplatePath(element->GetRecipe(), path, sizeof(path));
    UIElementRecipe::GetPrefabElementName(element->GetRecipe(), name, sizeof(name));
    lua_pushstring(L, path);
    lua_pushstring(L, name);
    // The number of values pushed: a script receives the template path first and the element name
    // second.
    return 2;
}
// The text of uitext_printtable: one buffer, cut at its last byte.
class TablePrinter
{
public:
    void Write(const char* text)
    {
        // One byte is held back for the terminator, so at most 8191 characters are kept. Text
        // beyond that is dropped without an error, and later writes add nothing.
        while (*text && Used < sizeof(Buffer) - 1)
            Buffer[Used++] = *text++;
        Buffer[Used] = 0;
    }
    // Reads the value without converting it in place (keys stay iterable).
    void WriteValue(lua_State* L, int index)
    {
        char text[64];
        // The switch uses the actual type, because lua_isstring would also accept numbers and
        // lua_tostring would then turn a number into a string in its stack slot.
        switch (lua_type(L, index))
        {
        case LUA_TBOOLEAN:
            Write(lua_toboolean(L, index) ? "true" : "false");
            break;
        case LUA_TSTRING:
            Write("\"");
            Write(lua_tostring(L, index));
            Write("\"");
            break;
        case LUA_TNUMBER:
        {
            const double x = lua_tonumber(L, index);
            // A value less than 0.001 above a whole number counts as whole: 3.0004 prints as 3,
            // while 3.25 prints as 3.250000. NaN and the infinities fail the comparison and take
            // the other branch.
            if (std::fabs(std::floor(x) - x) < 0.001)
            {
                // Whole numbers print as integers, held to the 64-bit range.
                const double limit = 9223372036854775807.0;
                // The limit rounds up to 2 to the power of 63 as a double, and converting a double
                // that large to long long is undefined, so the ends are picked by comparison
                // before the cast.
                const long long whole = x >= limit ? LLONG_MAX : (x <= -limit ? LLONG_MIN : static_cast<long long>(x));
                std::snprintf(text, sizeof(text), "%lld", whole);
            }
            else
            {
                // Finite values that get here have a fractional part, which a double can only hold
                // at moderate size, so the 64 bytes are enough.
                std::snprintf(text, sizeof(text), "%.6f", x);
            }
            Write(text);
            break;
        }
        default:
            // Other values show only their type name, such as "table" or "nil"; nested tables are
            // not walked, so a table that contains itself cannot cause endless recursion.
            Write(lua_typename(L, lua_type(L, index)));
            break;
        }
    }
    const char* GetText() const { return Buffer; }

private:
    char Buffer[8192] = {};
    size_t Used = 0;
};

int uitext_printtable(lua_State* L)
{
    tolua_Error error;
    // The third argument is optional. Without it the whole table is printed in lua_next's
    // unspecified order; with it, only the listed keys are printed, in the order of the list.
    if (!tolua_isusertype(L, 1, "UITextBox", 0, &error) || !tolua_istable(L, 2, 0, &error) ||
        !(lua_isnoneornil(L, 3) || tolua_istable(L, 3, 0, &error)))
    {
        tolua_error(L, "#ferror in function 'uitext_printtable'.", &error);
        return 0;
    }
    UITextBox* box = static_cast<UITextBox*>(tolua_tousertype(L, 1, nullptr));
    TablePrinter printer;
    if (lua_istable(L, 3))
    {
        // The key list is read from index 1 up to its first nil, so keys after a gap are not
        // printed.
        for (int i = 1;; ++i)
        {
            lua_rawgeti(L, 3, i);
            if (lua_isnil(L, -1))
            {
                lua_pop(L, 1);
                break;
            }
            // The key must be printed before lua_gettable, which replaces it on the stack with its
            // value. That leaves one slot to pop per round. A key missing from the table prints as
            // "nil".
            printer.WriteValue(L, -1);
            printer.Write(" = ");
            lua_gettable(L, 2);
            printer.WriteValue(L, -1);
            lua_pop(L, 1);
            printer.Write(",\n");
        }
    }
    else
    {
        // A nil key asks lua_next for the first entry.
        lua_pushnil(L);
        while (lua_next(L, 2))
        {
            // String keys print bare here, though quoted by the list branch above. Only real
            // strings reach lua_tostring: converting a number key in place would confuse the next
            // lua_next.
            if (lua_type(L, -2) == LUA_TSTRING)
                printer.Write(lua_tostring(L, -2));
            else
                printer.WriteValue(L, -2);
            printer.Write(" = ");
            printer.WriteValue(L, -1);
            printer.Write(",\n");
            // Pops the value only; the key has to stay on top for lua_next to find the following
            // entry.
            lua_pop(L, 1);
        }
    }
    if (box)
        box->SetText(printer.GetText());
    return 0;
}
}  // namespace

void UILuaHelpers_Register(lua_State* L)
{
    // Each function is pushed and then taken off by lua_setglobal, so the stack ends as it began.
    // An existing global of the same name is replaced.
    lua_pushcfunction(L, uielement_getprefab);
    lua_setglobal(L, "uielement_getprefab");
    lua_pushcfunction(L, uitext_printtable);
    lua_setglobal(L, "uitext_printtable");
}

void UIPictureAtlas_SetAtlasData(UIPictureAtlas* self, uint32_t type, int offset, int fillCount, int tableIndex)
{
    // The table index refers to the stack of the global host's state, so the table must lie there
    // when this is called.
    lua_State* L = gLua.GetState();
    if (!self || !L || !lua_istable(L, tableIndex))
        return;
    // For a table with gaps, Lua's length may be any border, so scripts should pass a gapless list
    // of numbers.
    const size_t count = lua_objlen(L, tableIndex);
    if (count > 4096)
    {
        GameConsole::PrintError(2, "SetAtlasData: %u numbers are more than one call takes", static_cast<unsigned>(count));
        return;
    }
    DynArray<float> numbers;
    for (size_t i = 1; i <= count; ++i)
    {
        lua_rawgeti(L, tableIndex, static_cast<int>(i));
        // An entry that is neither a number nor a numeric string becomes 0 and keeps its place, so
        // later numbers do not shift.
        numbers.Add(static_cast<float>(lua_tonumber(L, -1)));
        // Popping in each round keeps the stack level, so a tableIndex counted from the top stays
        // right too.
        lua_pop(L, 1);
    }
    self->SetAtlasData(type, offset, fillCount, numbers.GetData(), static_cast<uint32_t>(numbers.Size()));
}

void UITextBase_SetTextSmooth(UITextBase* self, float duration, const char* text, uint32_t flags, uint32_t channel)
{
    if (self)
        self->SetTextSmooth(text, flags, channel, duration);
}

void UITextBase_SetLocalizedTextSmooth(UITextBase* self, float duration, const char* key, uint32_t flags,
                                       uint32_t channel)
{
    if (self)
        self->SetLocalizedTextSmooth(key, flags, channel, duration);
}

void UITextBase_SetTextUnicharPtr(UITextBase* self, void* text)
{
    // The cast is unchecked: the pointer must really lead to char16_t text, such as the one
    // UIUniTextInput_GetInputStringUnicharPtr returns.
    if (self)
        self->SetTextUnicharPtr(static_cast<const char16_t*>(text));
}

void UIText_GetTextSize(UIText* self, const char* text, Vector* out)
{
    // With a null self or out nothing is written, so the script's vector keeps its earlier value.
    if (self && out)
        *out = self->GetTextSize(text);
}

void UIText_GetLocalizedTextSize(UIText* self, const char* key, Vector* out)
{
    if (self && out)
        *out = self->GetLocalizedTextSize(key);
}

// Width and height each measure the text anew, so a caller that needs both does less work with
// UIText_GetTextSize.
float UIText_GetTextWidth(UIText* self, const char* text) { return self ? self->GetTextSize(text).x : 0.0f; }
float UIText_GetTextHeight(UIText* self, const char* text) { return self ? self->GetTextSize(text).y : 0.0f; }
float UIText_GetLocalizedTextWidth(UIText* self, const char* key)
{
    return self ? self->GetLocalizedTextSize(key).x : 0.0f;
}
float UIText_GetLocalizedTextHeight(UIText* self, const char* key)
{
    return self ? self->GetLocalizedTextSize(key).y : 0.0f;
}

int UITextBox_HackGetLinesCount(UITextBox* self) { return self ? self->GetRenderLineCount() : 0; }

void UIPicture_SetSteamTexture(UIPicture* self, double id, double size)
{
    // Script numbers beyond 32 bits (or not numbers) read as 0.
    auto toInt = [](double v) { return v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<int32_t>(v) : 0; };
    // Fractions are cut towards zero, so 7.9 is passed as 7; 4294967295 exceeds the signed range
    // and is passed as 0.
    if (self)
        self->SetSteamTexture(toInt(id), toInt(size));
}

void* UIUniTextInput_GetInputStringUnicharPtr(UIUniTextInput* self)
{
    // The const is cast away only to fit the void pointer handed to scripts; the text is not
    // copied here.
    return self ? const_cast<char16_t*>(self->GetInputStringUnicharPtr()) : nullptr;
}

void UITextBox_BlendInTextPerChar(UITextBox* self, float duration, uint32_t flags, uint32_t channel, float rampFactor,
                                  UIElement* cursorElement)
{
    if (self)
        self->BlendInTextPerChar(flags, channel, cursorElement, duration, rampFactor);
}

void UIElement_SetHighlight(UIElement* self, bool on, bool immediate)
{
    // Scripts choose only the state and whether it is immediate; the last two arguments are fixed
    // at 0xffff, as they are for press and select.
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

// These four call static functions of UIElement with self as an argument, and do not test it for
// null first.
bool UIElement_ConsumeMouseDown(UIElement* self) { return UIElement::ConsumeMouseDown(self, 0xffff, 0xffff); }
bool UIElement_ConsumeMouseUp(UIElement* self) { return UIElement::ConsumeMouseUp(self, 0xffff, 0xffff); }
bool UIElement_ConsumeMouseOverBegin(UIElement* self) { return UIElement::ConsumeMouseOverBegin(self); }
bool UIElement_ConsumeMouseOverEnd(UIElement* self) { return UIElement::ConsumeMouseOverEnd(self); }

// Every call allocates a new container, which the caller has to release.
StringReplacementContainer* StringReplacementContainer_Instance() { return new StringReplacementContainer(); }

int32_t UIScreen_GetElementAt(UIScreen* self, const Vector& point, bool& persistentTap, float& distance)
{
    bool persistent = false;
    // The largest finite float is the starting distance, and a null screen reports it together
    // with id 0.
    float hit = 3.4028235e38f;
    const int32_t id = self ? self->GetElementAt(point, &persistent, &hit) : 0;
    // The script's flag stays as it gave it when nothing is hit.
    if (id != 0)
        persistentTap = persistent;
    // Unlike the flag, the distance is written on every call, so a script must look at the
    // returned id before using it.
    distance = hit;
    return id;
}

void UIScreen_EnableEntityTracking(UIScreen* self, UIElement* element, Entity* entity, uint32_t flags)
{
    // Supplies a zero offset, 0 and a factor of 1.0; the variant below lets scripts set the first
    // two but keeps the 1.0.
    if (self)
        self->EnableEntityTracking(element, entity, flags, Vector(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
}

void UIScreen_EnableEntityTrackingWithOffset(UIScreen* self, UIElement* element, Entity* entity, uint32_t flags,
                                             const Vector& offset, int32_t extra)
{
    if (self)
        self->EnableEntityTracking(element, entity, flags, offset, extra, 1.0f);
}

