// MPMethodCall: one replicated script method call as it travels between the
// engine and its worker: the proxy method id and up to eight arguments packed
// in argument order. 328 bytes, little-endian.
#pragma once

#include <cstdint>

#include "Core/Vector.h"

constexpr uint32_t MP_METHOD_CALL_MAX_ARGS = 8;

enum : uint8_t
{
    MPMETHODARG_NIL = 0,
    MPMETHODARG_BOOL = 1,
    MPMETHODARG_FLOAT = 2,
    MPMETHODARG_ENTITY = 3,
    MPMETHODARG_VECTOR = 4,
    MPMETHODARG_STRING = 5,
};

// Flags of a decorated script method: no log lines for its calls.
enum : uint32_t
{
    REPLICATEMETHOD_NOLOG = 1,
};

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

    // Each appends one argument; false (with an assertion, nothing written)
    // when eight are present or its data would not end before byte 255.
    bool AddNil();
    bool AddBool(bool value);
    bool AddFloat(float value);
    bool AddEntityId(uint16_t id);
    bool AddVector(const Vector& value);
    // A string of fewer than 255 bytes.
    bool AddString(const char* bytes, uint32_t length);

    // Argument i of a record that IsWithinBounds; defaults for a missing one.
    uint8_t GetArgType(uint32_t i) const;
    bool GetBool(uint32_t i) const;
    float GetFloat(uint32_t i) const;
    uint16_t GetEntityId(uint32_t i) const;
    Vector GetVector(uint32_t i) const;
    uint32_t GetStringLength(uint32_t i) const;
    const char* GetString(uint32_t i) const;  // not terminated

    // Whether a received record's counts, kinds, offsets and string lengths
    // fit its fixed sizes (what a receiver checks before reading it).
    bool IsWithinBounds() const;

private:
    bool Reserve(uint8_t type, uint32_t size, uint32_t& offset);
};
static_assert(sizeof(MPMethodCall) == 328, "MPMethodCall is 328 bytes on the wire");
