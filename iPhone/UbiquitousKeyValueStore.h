// The platform's cloud key-value store (NSUbiquitousKeyValueStore) as the
// engine reaches it. On this host, which has none, a stand-in
// (Standin/UbiquitousKeyValueStore_Standin.cpp) keeps one blob per key,
// either as files in a directory the host chooses or in memory (tests), and
// reports changes that did not come from this process through a handler, as
// the platform's "changed externally" notification does. It does not synchronise anything
// between machines.
//
// Until the host chooses a place the store class counts as absent, like a
// device without cloud storage. Any thread may use it.
#pragma once

#include <cstdint>

class UbiquitousKeyValueStore
{
public:
    // The platform's limits: keys of at most 64 bytes, values of at most 1 MiB.
    static constexpr uint32_t MAX_KEY_LENGTH = 64;
    static constexpr uint32_t MAX_VALUE_SIZE = 1u << 20;

    typedef void (*ExternalChangeHandler)(void* context);

    // Keeps the blobs as files in the directory (created when missing): one
    // file per key, the key escaped so that no key names a path outside it.
    // False, store absent, when the directory cannot be used.
    static bool UseDirectory(const char* directory);
    // Keeps the blobs in memory, starting empty.
    static void UseMemory();
    // The store class is absent again; blobs kept in memory are dropped.
    static void Remove();

    // Whether the store class exists (the platform's class lookup by name).
    static bool IsClassPresent();
    // The one store object, or null while the class is absent.
    static UbiquitousKeyValueStore* DefaultStore();

    void RemoveObjectForKey(const char* key);
    // False when the key or the value breaks the limits or cannot be stored.
    bool SetDataForKey(const void* data, uint32_t length, const char* key);
    // A copy of the key's blob (CountedMalloc; the caller frees it, never null
    // when found, even for 0 bytes), or null when the key holds none.
    void* DataForKey(const char* key, uint32_t& length);

    // Looks for blobs changed from outside since the last look (another
    // process writing the directory) and then calls the handler once.
    // True when there was such a change.
    bool Synchronize();
    // Called on the thread that notices the change; null stops the calls.
    void SetExternalChangeHandler(ExternalChangeHandler handler, void* context);
    // What a change arriving from another device does: the blob is stored
    // (0 bytes and null: the key is removed) and the handler is called.
    bool ApplyExternalChange(const char* key, const void* data, uint32_t length);

    // The file name a key is stored under: bytes other than letters, digits,
    // '_' and '-' become "%XX". False when the key is empty or too long.
    static bool EscapeKey(const char* key, char* out, uint32_t outSize);
    // The key of a file name; false for names that no key escapes to.
    static bool UnescapeKey(const char* name, char* out, uint32_t outSize);

private:
    UbiquitousKeyValueStore() = default;
};
