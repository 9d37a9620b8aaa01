// The 32-bit MurmurHash2 that keys container entries.
#pragma once

#include <cstdint>

// MurmurHash2's standard multiplier; the engine mounts containers with it.
constexpr uint32_t MURMURHASH2_MULTIPLIER = 0x5BD1E995u;

// Hash of `length` bytes (little-endian blocks, shift 24) with the given seed
// and multiplier.
uint32_t MurmurHash2(const void* key, uint32_t length, uint32_t seed, uint32_t multiplier);
