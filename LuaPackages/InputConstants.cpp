// The input-constant package: the keyboard key codes the engine's key state
// is indexed by (DirectInput scan codes, primary names only) and the gamepad
// button masks of its controller state, as numeric globals for scripts.
#include "LuaPackages/InputConstants.h"

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "LuaPackages/LuaBindings.h"

namespace
{
// Row order is registration order and must match EXPECTED_NAMES. A code cannot be worked out from
// its row: up to DIK_DECIMAL it is the row index plus one, but DIK_OEM_102 sits at index 83 with
// code 0x56, which is 86. Some keys are a counterpart's code plus 0x80: DIK_RETURN is 0x1C and
// DIK_NUMPADENTER 0x9C, DIK_LCONTROL is 0x1D and DIK_RCONTROL 0x9D. A new key therefore needs its
// real scan code, not the next free number.
constexpr InputConstant KEY_CODES[] = {
    {"DIK_ESCAPE", 0x01},       {"DIK_1", 0x02},           {"DIK_2", 0x03},           {"DIK_3", 0x04},
    {"DIK_4", 0x05},            {"DIK_5", 0x06},           {"DIK_6", 0x07},           {"DIK_7", 0x08},
    {"DIK_8", 0x09},            {"DIK_9", 0x0A},           {"DIK_0", 0x0B},           {"DIK_MINUS", 0x0C},
    {"DIK_EQUALS", 0x0D},       {"DIK_BACK", 0x0E},        {"DIK_TAB", 0x0F},         {"DIK_Q", 0x10},
    {"DIK_W", 0x11},            {"DIK_E", 0x12},           {"DIK_R", 0x13},           {"DIK_T", 0x14},
    {"DIK_Y", 0x15},            {"DIK_U", 0x16},           {"DIK_I", 0x17},           {"DIK_O", 0x18},
    {"DIK_P", 0x19},            {"DIK_LBRACKET", 0x1A},    {"DIK_RBRACKET", 0x1B},    {"DIK_RETURN", 0x1C},
    {"DIK_LCONTROL", 0x1D},     {"DIK_A", 0x1E},           {"DIK_S", 0x1F},           {"DIK_D", 0x20},
    {"DIK_F", 0x21},            {"DIK_G", 0x22},           {"DIK_H", 0x23},           {"DIK_J", 0x24},
    {"DIK_K", 0x25},            {"DIK_L", 0x26},           {"DIK_SEMICOLON", 0x27},   {"DIK_APOSTROPHE", 0x28},
    {"DIK_GRAVE", 0x29},        {"DIK_LSHIFT", 0x2A},      {"DIK_BACKSLASH", 0x2B},   {"DIK_Z", 0x2C},
    {"DIK_X", 0x2D},            {"DIK_C", 0x2E},           {"DIK_V", 0x2F},           {"DIK_B", 0x30},
    {"DIK_N", 0x31},            {"DIK_M", 0x32},           {"DIK_COMMA", 0x33},       {"DIK_PERIOD", 0x34},
    {"DIK_SLASH", 0x35},        {"DIK_RSHIFT", 0x36},      {"DIK_MULTIPLY", 0x37},    {"DIK_LMENU", 0x38},
    {"DIK_SPACE", 0x39},        {"DIK_CAPITAL", 0x3A},     {"DIK_F1", 0x3B},          {"DIK_F2", 0x3C},
    {"DIK_F3", 0x3D},           {"DIK_F4", 0x3E},          {"DIK_F5", 0x3F},          {"DIK_F6", 0x40},
    {"DIK_F7", 0x41},           {"DIK_F8", 0x42},          {"DIK_F9", 0x43},          {"DIK_F10", 0x44},
    {"DIK_NUMLOCK", 0x45},      {"DIK_SCROLL", 0x46},      {"DIK_NUMPAD7", 0x47},     {"DIK_NUMPAD8", 0x48},
    {"DIK_NUMPAD9", 0x49},      {"DIK_SUBTRACT", 0x4A},    {"DIK_NUMPAD4", 0x4B},     {"DIK_NUMPAD5", 0x4C},
    {"DIK_NUMPAD6", 0x4D},      {"DIK_ADD", 0x4E},         {"DIK_NUMPAD1", 0x4F},     {"DIK_NUMPAD2", 0x50},
    {"DIK_NUMPAD3", 0x51},      {"DIK_NUMPAD0", 0x52},     {"DIK_DECIMAL", 0x53},     {"DIK_OEM_102", 0x56},
    {"DIK_F11", 0x57},          {"DIK_F12", 0x58},         {"DIK_F13", 0x64},         {"DIK_F14", 0x65},
    {"DIK_F15", 0x66},          {"DIK_KANA", 0x70},        {"DIK_ABNT_C1", 0x73},     {"DIK_CONVERT", 0x79},
    {"DIK_NOCONVERT", 0x7B},    {"DIK_YEN", 0x7D},         {"DIK_ABNT_C2", 0x7E},     {"DIK_NUMPADEQUALS", 0x8D},
    {"DIK_PREVTRACK", 0x90},    {"DIK_AT", 0x91},          {"DIK_COLON", 0x92},       {"DIK_UNDERLINE", 0x93},
    {"DIK_KANJI", 0x94},        {"DIK_STOP", 0x95},        {"DIK_AX", 0x96},          {"DIK_UNLABELED", 0x97},
    {"DIK_NEXTTRACK", 0x99},    {"DIK_NUMPADENTER", 0x9C}, {"DIK_RCONTROL", 0x9D},    {"DIK_MUTE", 0xA0},
    {"DIK_CALCULATOR", 0xA1},   {"DIK_PLAYPAUSE", 0xA2},   {"DIK_MEDIASTOP", 0xA4},   {"DIK_VOLUMEDOWN", 0xAE},
    {"DIK_VOLUMEUP", 0xB0},     {"DIK_WEBHOME", 0xB2},     {"DIK_NUMPADCOMMA", 0xB3}, {"DIK_DIVIDE", 0xB5},
    {"DIK_SYSRQ", 0xB7},        {"DIK_RMENU", 0xB8},       {"DIK_PAUSE", 0xC5},       {"DIK_HOME", 0xC7},
    {"DIK_UP", 0xC8},           {"DIK_PRIOR", 0xC9},       {"DIK_LEFT", 0xCB},        {"DIK_RIGHT", 0xCD},
    {"DIK_END", 0xCF},          {"DIK_DOWN", 0xD0},        {"DIK_NEXT", 0xD1},        {"DIK_INSERT", 0xD2},
    {"DIK_DELETE", 0xD3},       {"DIK_LWIN", 0xDB},        {"DIK_RWIN", 0xDC},        {"DIK_APPS", 0xDD},
    {"DIK_POWER", 0xDE},        {"DIK_SLEEP", 0xDF},       {"DIK_WAKE", 0xE3},        {"DIK_WEBSEARCH", 0xE5},
    {"DIK_WEBFAVORITES", 0xE6}, {"DIK_WEBREFRESH", 0xE7},  {"DIK_WEBSTOP", 0xE8},     {"DIK_WEBFORWARD", 0xE9},
    {"DIK_WEBBACK", 0xEA},      {"DIK_MYCOMPUTER", 0xEB},  {"DIK_MAIL", 0xEC},        {"DIK_MEDIASELECT", 0xED},
};

// The first fourteen are the published XInput button bits; the triggers,
// read as buttons, take the two bits above the sixteen-bit button word.
constexpr InputConstant BUTTON_MASKS[] = {
    {"XINPUT_GAMEPAD_DPAD_UP", 0x0001},        {"XINPUT_GAMEPAD_DPAD_DOWN", 0x0002},
    {"XINPUT_GAMEPAD_DPAD_LEFT", 0x0004},      {"XINPUT_GAMEPAD_DPAD_RIGHT", 0x0008},
    {"XINPUT_GAMEPAD_START", 0x0010},          {"XINPUT_GAMEPAD_BACK", 0x0020},
    {"XINPUT_GAMEPAD_LEFT_THUMB", 0x0040},     {"XINPUT_GAMEPAD_RIGHT_THUMB", 0x0080},
    {"XINPUT_GAMEPAD_LEFT_SHOULDER", 0x0100},  {"XINPUT_GAMEPAD_RIGHT_SHOULDER", 0x0200},
    {"XINPUT_GAMEPAD_A", 0x1000},              {"XINPUT_GAMEPAD_B", 0x2000},
    {"XINPUT_GAMEPAD_X", 0x4000},              {"XINPUT_GAMEPAD_Y", 0x8000},
    {"XINPUT_GAMEPAD_LEFT_TRIGGER", 0x10000},  {"XINPUT_GAMEPAD_RIGHT_TRIGGER", 0x20000},
};

// The names scripts rely on, in registration order, kept apart from the
// table so that a row dropped, moved or misspelt there stops the build.
constexpr const char* EXPECTED_NAMES[] = {
    "DIK_ESCAPE", "DIK_1", "DIK_2", "DIK_3", "DIK_4", "DIK_5", "DIK_6", "DIK_7", "DIK_8", "DIK_9", "DIK_0",
    "DIK_MINUS", "DIK_EQUALS", "DIK_BACK", "DIK_TAB", "DIK_Q", "DIK_W", "DIK_E", "DIK_R", "DIK_T", "DIK_Y",
    "DIK_U", "DIK_I", "DIK_O", "DIK_P", "DIK_LBRACKET", "DIK_RBRACKET", "DIK_RETURN", "DIK_LCONTROL", "DIK_A",
    "DIK_S", "DIK_D", "DIK_F", "DIK_G", "DIK_H", "DIK_J", "DIK_K", "DIK_L", "DIK_SEMICOLON", "DIK_APOSTROPHE",
    "DIK_GRAVE", "DIK_LSHIFT", "DIK_BACKSLASH", "DIK_Z", "DIK_X", "DIK_C", "DIK_V", "DIK_B", "DIK_N", "DIK_M",
    "DIK_COMMA", "DIK_PERIOD", "DIK_SLASH", "DIK_RSHIFT", "DIK_MULTIPLY", "DIK_LMENU", "DIK_SPACE",
    "DIK_CAPITAL", "DIK_F1", "DIK_F2", "DIK_F3", "DIK_F4", "DIK_F5", "DIK_F6", "DIK_F7", "DIK_F8", "DIK_F9",
    "DIK_F10", "DIK_NUMLOCK", "DIK_SCROLL", "DIK_NUMPAD7", "DIK_NUMPAD8", "DIK_NUMPAD9", "DIK_SUBTRACT",
    "DIK_NUMPAD4", "DIK_NUMPAD5", "DIK_NUMPAD6", "DIK_ADD", "DIK_NUMPAD1", "DIK_NUMPAD2", "DIK_NUMPAD3",
    "DIK_NUMPAD0", "DIK_DECIMAL", "DIK_OEM_102", "DIK_F11", "DIK_F12", "DIK_F13", "DIK_F14", "DIK_F15",
    "DIK_KANA", "DIK_ABNT_C1", "DIK_CONVERT", "DIK_NOCONVERT", "DIK_YEN", "DIK_ABNT_C2", "DIK_NUMPADEQUALS",
    "DIK_PREVTRACK", "DIK_AT", "DIK_COLON", "DIK_UNDERLINE", "DIK_KANJI", "DIK_STOP", "DIK_AX", "DIK_UNLABELED",
    "DIK_NEXTTRACK", "DIK_NUMPADENTER", "DIK_RCONTROL", "DIK_MUTE", "DIK_CALCULATOR", "DIK_PLAYPAUSE",
    "DIK_MEDIASTOP", "DIK_VOLUMEDOWN", "DIK_VOLUMEUP", "DIK_WEBHOME", "DIK_NUMPADCOMMA", "DIK_DIVIDE",
    "DIK_SYSRQ", "DIK_RMENU", "DIK_PAUSE", "DIK_HOME", "DIK_UP", "DIK_PRIOR", "DIK_LEFT", "DIK_RIGHT", "DIK_END",
    "DIK_DOWN", "DIK_NEXT", "DIK_INSERT", "DIK_DELETE", "DIK_LWIN", "DIK_RWIN", "DIK_APPS", "DIK_POWER",
    "DIK_SLEEP", "DIK_WAKE", "DIK_WEBSEARCH", "DIK_WEBFAVORITES", "DIK_WEBREFRESH", "DIK_WEBSTOP",
    "DIK_WEBFORWARD", "DIK_WEBBACK", "DIK_MYCOMPUTER", "DIK_MAIL", "DIK_MEDIASELECT",
    "XINPUT_GAMEPAD_DPAD_UP", "XINPUT_GAMEPAD_DPAD_DOWN", "XINPUT_GAMEPAD_DPAD_LEFT", "XINPUT_GAMEPAD_DPAD_RIGHT",
    "XINPUT_GAMEPAD_START", "XINPUT_GAMEPAD_BACK", "XINPUT_GAMEPAD_LEFT_THUMB", "XINPUT_GAMEPAD_RIGHT_THUMB",
    "XINPUT_GAMEPAD_LEFT_SHOULDER", "XINPUT_GAMEPAD_RIGHT_SHOULDER", "XINPUT_GAMEPAD_A", "XINPUT_GAMEPAD_B",
    "XINPUT_GAMEPAD_X", "XINPUT_GAMEPAD_Y", "XINPUT_GAMEPAD_LEFT_TRIGGER", "XINPUT_GAMEPAD_RIGHT_TRIGGER",
};

// Taken from the arrays, so the loops and the getters follow a table that grows. The asserted
// counts and EXPECTED_NAMES then have to be changed with it.
constexpr uint32_t KEY_COUNT = sizeof(KEY_CODES) / sizeof(KEY_CODES[0]);
constexpr uint32_t BUTTON_COUNT = sizeof(BUTTON_MASKS) / sizeof(BUTTON_MASKS[0]);

// Compares two strings in a constant expression, where the standard strcmp cannot be relied on.
// Both arguments must be null-terminated.
constexpr bool SameText(const char* a, const char* b)
{
    // Stops at the first difference or at the end of the first string. If the second string is
    // shorter, its terminator differs from the other character, so neither is read past its end.
    while (*a && *a == *b)
        ++a, ++b;
    // Equal only if both stopped on their terminators. For "DIK_F1" and "DIK_F10" the loop ends
    // with a terminator against '0', so the result is false.
    return *a == *b;
}

// Checks names by position only; the numbers beside the key names are checked by
// KeyCodesAreDistinctAndInRange.
constexpr bool TableMatchesNames()
{
    for (uint32_t i = 0; i < KEY_COUNT; ++i)
        if (!SameText(KEY_CODES[i].Name, EXPECTED_NAMES[i]))
            return false;
    // Button names follow the key names in the expected list, hence the offset: with 144 keys,
    // button 0 is compared with entry 144 and button 15 with entry 159.
    for (uint32_t i = 0; i < BUTTON_COUNT; ++i)
        if (!SameText(BUTTON_MASKS[i].Name, EXPECTED_NAMES[KEY_COUNT + i]))
            return false;
    return true;
}

// Key codes index the 256 entries of the key state and never repeat.
constexpr bool KeyCodesAreDistinctAndInRange()
{
    for (uint32_t i = 0; i < KEY_COUNT; ++i)
    {
        // Zero is refused although it would fit the key state, which leaves 1 to 255 as accepted
        // codes. The highest in the table is 0xED, or 237.
        if (KEY_CODES[i].Value == 0 || KEY_CODES[i].Value >= 256)
            return false;
        // Looking only at earlier rows compares each pair once and never a row with itself. For
        // 144 keys that is at most 10296 comparisons, all made during the build.
        for (uint32_t j = 0; j < i; ++j)
            if (KEY_CODES[j].Value == KEY_CODES[i].Value)
                return false;
    }
    return true;
}

// Pins the size separately, because removing a key from both the table and the name list would
// still satisfy the name comparison.
static_assert(KEY_COUNT == 144, "144 key codes");
static_assert(BUTTON_COUNT == 16, "16 gamepad button masks");
// The name comparison runs only over the tables' rows, so a surplus name at the end of the list
// would go unnoticed without this check.
static_assert(sizeof(EXPECTED_NAMES) / sizeof(EXPECTED_NAMES[0]) == KEY_COUNT + BUTTON_COUNT, "one name a constant");
static_assert(TableMatchesNames(), "the constants' names or order differ from the list scripts rely on");
// Covers the key table only. The button masks are not tested for repeats, so a change to them
// needs checking by hand.
static_assert(KeyCodesAreDistinctAndInRange(), "a key code repeats or lies outside the key state");
}  // namespace

// Hands out the static table itself: the pointer stays valid for the whole run, and the caller
// must not free it. Whatever count held before is overwritten.
const InputConstant* InputConstants::GetKeyCodes(uint32_t& count)
{
    count = KEY_COUNT;
    return KEY_CODES;
}

// Works as GetKeyCodes does. Indexes start again at 0 here, although scripts see these constants
// registered after all the keys.
const InputConstant* InputConstants::GetButtonMasks(uint32_t& count)
{
    count = BUTTON_COUNT;
    return BUTTON_MASKS;
}

int LuaBindings::OpenInputConstants(lua_State* L)
{
    // Prepares tolua's bookkeeping in this Lua state, which the module calls below rely on.
    tolua_open(L);
    // A null name selects the global table, so scripts write DIK_SPACE directly and not as a field
    // of some package table.
    tolua_module(L, nullptr, 0);
    // Leaves the global table on top of the stack, and tolua_constant writes into the table it
    // finds there. Both loops must therefore stay between this call and tolua_endmodule.
    tolua_beginmodule(L, nullptr);
    for (const InputConstant& constant : KEY_CODES)
        tolua_constant(L, constant.Name, constant.Value);
    // Each mask is a single bit, so masks can be combined with OR. The trigger masks, 0x10000 and
    // 0x20000, do not fit in sixteen bits, so code that stores a mask needs a wider type. The
    // largest value, 131072, is held exactly by a Lua number.
    for (const InputConstant& constant : BUTTON_MASKS)
        tolua_constant(L, constant.Name, constant.Value);
    // Takes the global table off the stack again, balancing tolua_beginmodule.
    tolua_endmodule(L);
    // The result count in the form of a Lua C function; LuaBindings::OpenAll does not use it.
    return 1;
}
