// ResourceManager: the owner of the six resource class tables, the one mutex
// of the resource system and the resource loader thread ("ResourceManager"),
// which loads, evicts and deletes resources in the order its messages arrive.
//
// Posting operations run on any thread; the message handlers run on the
// loader thread (Engine/ResourceLoaderThread.cpp).
#pragma once

#include <cstdint>

#include "Core/CriticalSection.h"
#include "Core/DynArray.h"
#include "Core/Thread.h"
#include "Engine/Scene/Resource.h"

class FileReader;

class ResourceManager : public Thread
{
public:
    // Messages of the loader thread.
    enum
    {
        MESSAGE_LOAD = 10,               // resource (the message owns a reference)
        MESSAGE_LOAD_BATCH = 11,         // u32 n, n resources (null allowed)
        MESSAGE_EVICT = 12,              // u32 class mask, u32 flag mask, u32 flag value, u8 0
        MESSAGE_READ_FILE = 13,          // u64 slot address, u64 size slot address (0: none), u32 n, n + 1 bytes of path
        MESSAGE_PRELOAD_LIST = 14,       // u32 n, n + 1 bytes of path
        MESSAGE_RELOAD = 15,             // u32 class mask
        MESSAGE_RELOAD_RESOURCE = 16,    // resource (the message owns a reference)
        MESSAGE_DUMP = 17,               // u32 class mask
        MESSAGE_UNLOAD_DATA = 18,        // u32 class mask, u8 keep
        MESSAGE_RELOAD_DATA = 19,        // u32 class mask
        MESSAGE_REMOVE = 20,             // resource or null
        MESSAGE_SHUTDOWN = 21,           // none
        MESSAGE_LOG_SOUND_POOL = 22,     // none
        MESSAGE_SET_LOAD_MASK = 23,      // u32 mask
        MESSAGE_ADD_NAME_SUFFIX = 24,    // u32 n, text and its zero (n = 0: nothing)
    };

    // Resources of a batch message; longer batches go as several messages,
    // which the loader handles in order.
    static constexpr uint32_t MAX_BATCH_PER_MESSAGE = 1024;
    // Names are normalised into a buffer of this size; longer names are refused.
    static constexpr uint32_t MAX_NAME = 4096;

    // Hands the renderer's current chunk of render tasks to the render thread,
    // waiting for its execution when asked. Installed by the renderer.
    typedef void (*RendererFlushFunction)(bool wait);
    // Preloads the resources of an open "ResList" file (loader thread).
    typedef void (*ResourceListPreloader)(FileReader& reader);

    ResourceManager();
    // Frees the name suffixes; reports "!Initialized".
    ~ResourceManager() override;

    // Creates the class tables once (binary-data mode is kept), then starts
    // the thread.
    void Init(bool binaryDataMode);
    // Evicts all but shaders, shuts down on the loader thread (tables
    // destroyed), waits, stops the thread. While any resource is still
    // referenced the tables are kept (an assertion and an error line name
    // the first one), so no holder is left with a freed resource; the
    // manager stays initialised and a later close finishes.
    void Close();
    void Stop() override { Close(); }

    // The resource of that class and name (backslashes count as slashes, case
    // ignored) with one reference for the caller; created unloaded when absent
    // and `create` is set. Null for a null or empty name or when the class
    // cannot make it. The flags are ORed into the resource's flags.
    Resource* GetResource(uint32_t resourceClass, const char* name, uint32_t parameter, bool create, uint32_t flags);
    void AddResourceFlags(Resource* resource, uint32_t flags);
    // Every listed resource of each class of the mask, classes in index order.
    void AddFlagsToClasses(uint32_t classMask, uint32_t flags);

    // Posting operations (messages 10 to 24).
    void RequestLoadBatch(Resource* const* resources, uint32_t count);
    void EvictResources(uint32_t classMask, uint8_t unused, uint32_t flagMask, uint32_t flagValue);
    // The loader reads the whole file into a new char[] and stores it in
    // *slot, and its size in *size when given; a missing or empty file leaves
    // both alone.
    void ReadFile(char** slot, const char* name, const char* extension, const char* directory,
                  uint32_t* size = nullptr);
    void PreloadResourceList(const char* name, const char* extension, const char* directory);
    void ReloadResources(uint32_t classMask, bool wait);
    void ReloadResource(Resource* resource);
    void DumpResources(uint32_t classMask, bool wait);
    void UnloadResourceData(uint32_t classMask, uint8_t keep);
    void ReloadUnloadedResourceData(uint32_t classMask);
    void RemoveResource(Resource* resource);
    void LogSoundMemoryPool();
    void SetLoadMask(uint32_t mask);
    void AddNameSuffix(const char* suffix);

    // The one resource whose file is opened ahead while the current one loads.
    void SetNextResourceToPreheat(Resource* resource);
    // Preheats the pending next resource unless loaded, then forgets it.
    void PreheatNextResource();

    // The load step: loads unless loaded (or waits for a load running on
    // another thread) and marks the resource loaded whatever the outcome.
    // Returns false when the resource was loaded already.
    bool LoadResource(Resource* resource);

    CriticalSection& GetMutex() { return Mutex; }
    bool IsInitialized() const { return Initialized.load(std::memory_order_acquire); }
    bool IsBinaryDataMode() const { return BinaryDataMode; }
    // The name with the first name suffix (in list order) for which that file
    // exists, else the name itself, into `out`; false when it does not fit.
    bool ResolveSuffixedName(const char* name, const char* extension, const char* directory, char* out,
                             uint32_t outSize);
    // Under the mutex.
    ResourceClassTable* GetClassTable(uint32_t resourceClass) const;
    uint32_t GetLoadMask() const { return LoadMask.load(std::memory_order_relaxed); }

    static const char* GetClassName(uint32_t resourceClass);
    static void SetRendererFlush(RendererFlushFunction function);
    static void FlushRendererTasks(bool wait);
    static void SetResourceListPreloader(ResourceListPreloader preloader);

protected:
    void OnMessage(uint32_t type) override;

private:
    friend class Resource;
    void PostResourceMessage(uint32_t type, Resource* resource);
    void PostMask(uint32_t type, uint32_t classMask);
    // The message: slotCount u64 caller addresses, then the built path.
    void PostPath(uint32_t type, const uint64_t* slots, uint32_t slotCount, const char* name, const char* extension,
                  const char* directory);

    // Loader thread.
    void HandleLoad();
    void HandleLoadBatch();
    void HandleReadFile();
    void HandlePreloadList();
    void Evict(uint32_t classMask, uint32_t flagMask, uint32_t flagValue);
    void Shutdown();
    bool ReadPathPayload(char* buffer, uint32_t bufferSize);

    CriticalSection Mutex;
    ResourceClassTable* Classes[RESOURCECLASS_MAX] = {};
    std::atomic<bool> Initialized{false};
    std::atomic<uint32_t> LoadMask{0xFFFFFFFFu};
    bool BinaryDataMode = false;
    Resource* _NextResourceToPreheat = nullptr;
    DynArray<char*> NameSuffixes;  // owned texts; under the mutex
};

extern ResourceManager gResourceManager;
