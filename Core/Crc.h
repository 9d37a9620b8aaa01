// The engine's one CRC-32: polynomial 0x04C11DB7, most significant bit first,
// initial value 0, no final inversion. Used for layout signatures, solid
// files, profile files and CRC-guarded files.
#pragma once

#include <cstddef>
#include <cstdint>

const uint32_t CrcDefaultPolynomial = 0x04C11DB7;

struct CrcTable
{
    // Builds the table unless it already holds that polynomial (set Polynomial
    // to 0 first to force a build). A fresh table holds polynomial 0.
    void Init(uint32_t polynomial);

    uint32_t Polynomial = 0;
    uint32_t Entries[256] = {};
};

// The shared table with the default polynomial; built on first use, safe from
// any thread and from static initialisers.
const CrcTable& GetDefaultCrcTable();

// CRC of the bytes, starting from 0.
uint32_t Crc32(const CrcTable& table, const void* data, size_t length);
// Continues a CRC over more bytes: Crc32Update(t, crc = Crc32(t, a), b) is the CRC of a then b.
// Tables of the default polynomial take sixteen bytes a step.
void Crc32Update(const CrcTable& table, uint32_t& crc, const void* data, size_t length);
// The same, one byte a step through the table's own entries.
void Crc32UpdatePlain(const CrcTable& table, uint32_t& crc, const void* data, size_t length);
// Whether Crc32 of the bytes equals the expected value.
bool Crc32Check(const CrcTable& table, const void* data, size_t length, uint32_t expected);
