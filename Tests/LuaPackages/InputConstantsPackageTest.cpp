// The input-constant package as scripts see it: every key code and button
// mask against the values Debian's MinGW headers define, read by Python.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "LuaPackages/InputConstants.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Tests/Support/TestFiles.h"

namespace
{
// Checks the constant tables at both ends: the C++ arrays supply the names, a Python script
// supplies the reference values, and Lua supplies what a script would read. The first test joins
// the three by name; the second makes sure that no further names with the two prefixes reach the
// Lua globals. The base class opens a fresh Lua host for each test and provides MustRun, Number
// and Type.
class InputConstantsPackageTest : public LuaPackageTest
{
};

// The script answers with pairs of name and value separated by white space. A name without a value
// must still get a word ("missing"), or the later pairs would slip out of step.
std::map<std::string, std::string> ReferenceValues(const std::string& names)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(TestSupport::RunTestScript("input_constants_reference.py", names));
    std::string name, value;
    while (lines >> name >> value)
        values[name] = value;
    return values;
}
}  // namespace

TEST_F(InputConstantsPackageTest, EveryConstantHasTheHeadersValue)
{
    uint32_t keyCount = 0, buttonCount = 0;
    const InputConstant* keys = InputConstants::GetKeyCodes(keyCount);
    const InputConstant* buttons = InputConstants::GetButtonMasks(buttonCount);
    ASSERT_EQ(keyCount, 144u);
    ASSERT_EQ(buttonCount, 16u);
    std::string names;
    for (uint32_t i = 0; i < keyCount; ++i)
        names += std::string(" ") + keys[i].Name;
    for (uint32_t i = 0; i < buttonCount; ++i)
        names += std::string(" ") + buttons[i].Name;
    const std::map<std::string, std::string> reference = ReferenceValues(names);
    // A map keeps one entry per name, so 144 + 16 = 160 entries also prove that no name occurs
    // twice.
    ASSERT_EQ(reference.size(), 160u) << "the header reader answered: " << reference.size();

    // The scripts' view, one Lua loop over the names.
    MustRun("InputConstantNames = {}");
    for (uint32_t i = 0; i < keyCount; ++i)
        MustRun(std::string("table.insert(InputConstantNames, '") + keys[i].Name + "')");
    for (uint32_t i = 0; i < buttonCount; ++i)
        MustRun(std::string("table.insert(InputConstantNames, '") + buttons[i].Name + "')");
    // A name that is not registered leaves a nil at its index, which the type check below reports
    // under that name.
    MustRun("InputConstantValues = {} for i, name in ipairs(InputConstantNames) do "
            "InputConstantValues[i] = _G[name] end");
    for (uint32_t i = 0; i < keyCount + buttonCount; ++i)
    {
        // Buttons follow the keys in one run of indices: with 144 keys, i = 144 is buttons[0]. Lua
        // counts from 1, hence i + 1 for the table index.
        const std::string name = i < keyCount ? keys[i].Name : buttons[i - keyCount].Name;
        const std::string index = std::to_string(i + 1);
        ASSERT_EQ(Type("InputConstantValues[" + index + "]"), "number") << name;
        const double value = Number("InputConstantValues[" + index + "]");
        if (name == "XINPUT_GAMEPAD_LEFT_TRIGGER" || name == "XINPUT_GAMEPAD_RIGHT_TRIGGER")
        {
            // The engine's own trigger bits: no header has them.
            EXPECT_EQ(reference.at(name), "missing");
            // These are bits 16 and 17: 65536 is 2^16 and 131072 is 2^17.
            EXPECT_EQ(value, name == "XINPUT_GAMEPAD_LEFT_TRIGGER" ? 65536 : 131072);
            continue;
        }
        // The cast to long drops the decimals, so 28 is compared as "28" and not as "28.000000".
        EXPECT_EQ(std::to_string(static_cast<long>(value)), reference.at(name)) << name;
    }
}

TEST_F(InputConstantsPackageTest, OnlyThePrimaryNamesAreRegistered)
{
    // Return and the numpad's Enter are separate keys with separate codes, 28 and 156.
    EXPECT_EQ(Number("DIK_RETURN"), 28);
    EXPECT_EQ(Number("DIK_NUMPADENTER"), 156);
    EXPECT_EQ(Number("DIK_BACK"), 14);
    // The headers' aliases stay unnamed for scripts.
    for (const char* alias : {"DIK_BACKSPACE", "DIK_NUMPADSTAR", "DIK_LALT", "DIK_CAPSLOCK", "DIK_NUMPADMINUS",
                              "DIK_NUMPADPLUS", "DIK_NUMPADPERIOD", "DIK_NUMPADSLASH", "DIK_RALT", "DIK_UPARROW",
                              "DIK_PGUP", "DIK_LEFTARROW", "DIK_RIGHTARROW", "DIK_DOWNARROW", "DIK_PGDN",
                              "DIK_CIRCUMFLEX"})
        EXPECT_EQ(Type(alias), "nil") << alias;
    // Exactly the 160 names, nothing else under the two prefixes.
    EXPECT_EQ(Number("(function() local n = 0 for name, value in pairs(_G) do "
                     "if type(name) == 'string' and (name:find('^DIK_') or name:find('^XINPUT_GAMEPAD_')) "
                     "then n = n + 1 end end return n end)()"),
              160);
    // The trigger bits lie above the sixteen-bit button word.
    EXPECT_EQ(Number("XINPUT_GAMEPAD_LEFT_TRIGGER % 65536"), 0);
    // A remainder of 0 means that none of the low sixteen bits is set; 131072 is 2 * 65536.
    EXPECT_EQ(Number("XINPUT_GAMEPAD_RIGHT_TRIGGER % 65536"), 0);
}
