// MPMethodCall: one replicated script method call as it travels between the
// engine and its worker: the proxy method id and up to eight packed
// arguments. 328 bytes, little-endian.
#pragma once

#include <cstdint>

constexpr uint32_t MP_METHOD_CALL_MAX_ARGS = 8;

struct MPMethodCall
{
    struct Argument
    {
        uint8_t Type;
        uint8_t Padding[3];
        uint32_t DataOffset;
    };

    uint8_t MethodID = 0xFF;
    uint8_t Data[256] = {};
    uint8_t ArgumentNum = 0;
    uint8_t Padding[2] = {};
    uint32_t NextArgDataOffset = 0;
    Argument Arguments[MP_METHOD_CALL_MAX_ARGS] = {};

    // Whether a received record's counts and offsets fit its fixed sizes.
    bool IsWithinBounds() const
    {
        if (ArgumentNum > MP_METHOD_CALL_MAX_ARGS || NextArgDataOffset > sizeof(Data))
            return false;
        for (uint32_t i = 0; i < ArgumentNum; ++i)
            if (Arguments[i].DataOffset > sizeof(Data))
                return false;
        return true;
    }
};
static_assert(sizeof(MPMethodCall) == 328, "MPMethodCall is 328 bytes on the wire");
