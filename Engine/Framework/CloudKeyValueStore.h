// CloudKeyValueStore: byte blobs in the platform's cloud key-value store, one
// blob per key. A blob is either the raw bytes or, compressed, a header and a
// zlib stream (little-endian):
//   u32 tag 0xF4E21EBB, u32 raw length, zlib stream (level 9) of the raw bytes.
// Nothing in the store says which kind a key holds: the caller says so on
// every call. Game thread only.
#pragma once

#include <cstdint>

class CloudKeyValueStore
{
public:
    static constexpr uint32_t COMPRESSED_BLOB_TAG = 0xF4E21EBB;
    // Largest raw length a compressed blob may claim.
    static constexpr uint32_t MAX_RAW_LENGTH = 64u << 20;

    // The platform has the store and the player allows cloud storage
    // (the engine configuration's "EnableCloud").
    static bool IsAvailable();
    // Replaces the key's blob; nothing when the store is missing or the data
    // cannot be compressed. Does not ask IsAvailable.
    static void SetDataForKey(const char* key, const void* data, uint32_t length, bool compress);
    // The key's blob, inflated when `compressed`: a CountedMalloc buffer the
    // caller frees (non-null even for 0 bytes), also returned; null and 0 when
    // there is none or it cannot be read.
    static void* GetDataForKey(const char* key, void*& data, uint32_t& length, bool compressed);
};
