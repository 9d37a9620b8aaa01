// 16-byte identifier by which data files refer to entities and templates.
#pragma once

#include <cstddef>
#include <cstdint>

// As a number a GUID is a 128-bit little-endian value: Bytes[15] is the most
// significant byte. Its text form (36 characters) puts that byte first:
// "12000000-0000-0000-0000-0000000000EF" is byte 15 = 0x12, byte 0 = 0xEF.
struct SimpleGUID
{
    uint8_t Bytes[16];

    // The all-zero GUID, meaning "no GUID".
    static const SimpleGUID ZERO;

    SimpleGUID() { Clear(); }

    void Clear()
    {
        for (uint8_t& byte : Bytes)
            byte = 0;
    }
    bool IsZero() const;

    // Negative, 0 or positive in the order of the 128-bit numbers (byte 15
    // first); the value is this byte minus the other's at the first difference.
    int Compare(const SimpleGUID& other) const;

    // Writes the text form, truncated to size - 1 characters and terminated
    // (a buffer of 37 bytes holds it whole).
    void ToString(char* buffer, size_t size) const;

    // The text form in a 64-byte buffer of the calling thread, overwritten by
    // that thread's next call; for logging and scripts only.
    const char* ToStringUnsafe() const;

    // Parses the text form (each field one or two hexadecimal digits, either
    // case). True when all 16 bytes were read; otherwise the GUID is unchanged.
    bool FromString(const char* text);

    // A new random GUID carrying the version-4 and variant bits: in the text
    // form the third group starts with 4 and the fourth with 8, 9, A or B.
    void Generate();

    bool operator==(const SimpleGUID& other) const;
    bool operator!=(const SimpleGUID& other) const { return !(*this == other); }
};
