// The input-constant package's table (LuaBindings::OpenInputConstants):
// 144 keyboard key codes, then 16 gamepad button masks, in registration order.
#pragma once

#include <cstdint>

struct InputConstant
{
    const char* Name;
    uint32_t Value;
};

namespace InputConstants
{
const InputConstant* GetKeyCodes(uint32_t& count);
const InputConstant* GetButtonMasks(uint32_t& count);
}  // namespace InputConstants
