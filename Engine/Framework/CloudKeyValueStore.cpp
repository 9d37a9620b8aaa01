/*
 * Saves and loads byte blobs under a key in the cloud store, optionally packing them with zlib
 * behind an eight-byte header. Saving compresses into a temporary buffer and hands it to
 * StoreBlob; loading fetches the blob and passes it to Inflate, which checks the header before it
 * allocates. The compress choice must be the same on both sides, because a raw load returns header
 * and stream untouched.
 */
#include "Engine/Framework/CloudKeyValueStore.h"

#include <zlib.h>

#include "Core/ByteOrder.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/EngineConfig.h"
#include "iPhone/UbiquitousKeyValueStore.h"

namespace
{
const uint8_t kChannel = 2;
const uint32_t kHeaderSize = 8;
// zlib cannot pack more than about 1032 bytes into one; a header that claims
// more than that is lying.
const uint32_t kMaxInflateRatio = 1032;

void StoreBlob(const char* key, const void* blob, uint32_t length)
{
    UbiquitousKeyValueStore* store = UbiquitousKeyValueStore::DefaultStore();
    if (!store)
        return;
    GameConsole::Print(0, kChannel, "iCloud: Saving %d to key [%s]", static_cast<int>(length), key);
    store->RemoveObjectForKey(key);
    store->SetDataForKey(blob, length, key);
}

// The raw bytes of a compressed blob, or null.
void* Inflate(const char* key, const uint8_t* blob, uint32_t blobLength, uint32_t& length)
{
    length = 0;
    // Both header words are read below, so a shorter blob has to be turned away first.
    if (blobLength < kHeaderSize)
        return nullptr;
    if (LoadLittleU32(blob) != CloudKeyValueStore::COMPRESSED_BLOB_TAG)
    {
        GameConsole::PrintWarning(kChannel, "GetDataKey [%s] - invalid magic. Ignoring", key);
        return nullptr;
    }
    const uint32_t declared = LoadLittleU32(blob + 4);
    const uint32_t streamLength = blobLength - kHeaderSize;
    // The header is not trusted: a length the stream cannot hold is refused unread.
    if (declared > CloudKeyValueStore::MAX_RAW_LENGTH ||
        declared > static_cast<uint64_t>(streamLength) * kMaxInflateRatio + 64)
        return nullptr;
    // A valid blob of zero raw bytes still needs a non-null result, since null means failure to
    // the caller; hence at least one byte is allocated.
    void* data = CountedMalloc(declared ? declared : 1);
    if (!data)
        return nullptr;
    // Goes in as the buffer's capacity and comes back as the bytes written. A stream that ends
    // short of the declared length is refused as well, so the caller doesn't get a partly filled
    // buffer.
    uLongf produced = declared;
    if (uncompress(static_cast<Bytef*>(data), &produced, blob + kHeaderSize, streamLength) != Z_OK ||
        produced != declared)
    {
        MemoryFree(data);
        return nullptr;
    }
    GameConsole::Print(0, kChannel, "GetDataForKey [%s] - uncompressed %d into %d bytes", key,
                       static_cast<int>(blobLength), static_cast<int>(produced));
    length = declared;
    return data;
}
}  // namespace

bool CloudKeyValueStore::IsAvailable()
{
    const EngineConfig* config = GetEngineConfig();
    return UbiquitousKeyValueStore::IsClassPresent() && config && config->EnableCloud;
}

void CloudKeyValueStore::SetDataForKey(const char* key, const void* data, uint32_t length, bool compress)
{
    if (!BR_CHECK(key && (data || length == 0)))
        return;
    if (!compress)
    {
        StoreBlob(key, data, length);
        return;
    }
    // The worst-case size for this input, so compress2 does not run out of room even when the data
    // does not shrink.
    const uLong bound = compressBound(length);
    uint8_t* blob = static_cast<uint8_t*>(CountedMalloc(bound + kHeaderSize));
    if (!blob)
        return;
    // Stands in for null data of length 0, giving zlib a real address to read from.
    static const Bytef empty = 0;
    uLongf compressed = bound;
    if (compress2(blob + kHeaderSize, &compressed, data ? static_cast<const Bytef*>(data) : &empty, length,
                  Z_BEST_COMPRESSION) == Z_OK)
    {
        StoreLittleU32(blob, COMPRESSED_BLOB_TAG);
        StoreLittleU32(blob + 4, length);
        const uint32_t blobLength = static_cast<uint32_t>(compressed) + kHeaderSize;
        GameConsole::Print(0, kChannel, "SetDataForKey [%s] - compressed %d into %d bytes", key,
                           static_cast<int>(length), static_cast<int>(blobLength));
        StoreBlob(key, blob, blobLength);
    }
    MemoryFree(blob);
}

void* CloudKeyValueStore::GetDataForKey(const char* key, void*& data, uint32_t& length, bool compressed)
{
    data = nullptr;
    length = 0;
    UbiquitousKeyValueStore* store = UbiquitousKeyValueStore::DefaultStore();
    if (!BR_CHECK(key) || !store)
        return nullptr;
    uint32_t blobLength = 0;
    void* blob = store->DataForKey(key, blobLength);
    if (!blob)
        return nullptr;
    GameConsole::Print(0, kChannel, "iCloud: Loaded %d bytes from key [%s]", static_cast<int>(blobLength), key);
    if (!compressed)
    {
        data = blob;
        length = blobLength;
        return data;
    }
    // The packed blob is only an intermediate here and is freed whether or not Inflate succeeds;
    // in the raw case above, the same buffer goes to the caller instead.
    data = Inflate(key, static_cast<const uint8_t*>(blob), blobLength, length);
    MemoryFree(blob);
    return data;
}
