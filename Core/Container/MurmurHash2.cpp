/*
 * Hashes a key in four-byte blocks, then the tail, then a final mix.
 */
#include "Core/Container/MurmurHash2.h"

uint32_t MurmurHash2(const void* key, uint32_t length, uint32_t seed, uint32_t multiplier)
{
    const uint32_t m = multiplier;
    const uint8_t* data = static_cast<const uint8_t*>(key);
    // The length is part of the start value, so keys that differ only in trailing zero bytes start
    // out differently.
    uint32_t h = seed ^ length;
    uint32_t remaining = length;
    while (remaining >= 4)
    {
        // Blocks are little-endian whatever the host, so the index files match.
        uint32_t k = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                     (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
        k *= m;
        k ^= k >> 24;
        k *= m;
        h = (h * m) ^ k;
        data += 4;
        remaining -= 4;
    }
    // Cases fall through to gather the tail: a 7-byte key has one block, then all three cases run.
    // Without a tail the extra multiply is skipped.
    switch (remaining)
    {
    case 3:
        h ^= static_cast<uint32_t>(data[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= static_cast<uint32_t>(data[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= data[0];
        h *= m;
        break;
    default:
        break;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}
