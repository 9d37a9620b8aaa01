// Resource: a piece of loadable data that several owners share (texture,
// shader, animation, font, entity template, sound). One object per name and
// class, reference counted, listed by name in its class's table, loaded by the
// resource loader thread or on demand by the thread that needs it.
//
// Every table, reference count, State and Flags write is guarded by the one
// recursive mutex of the ResourceManager. Pollers read State without it.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NoCaseHashIndex.h"

class FileReader;
class ResourceClassTable;

enum : uint32_t
{
    RESOURCECLASS_TEXTURE = 0,
    RESOURCECLASS_SHADER = 1,
    RESOURCECLASS_ANIMATION = 2,
    RESOURCECLASS_FONT = 3,
    RESOURCECLASS_TEMPLATE = 4,
    RESOURCECLASS_SOUND = 5,
    RESOURCECLASS_MAX = 6,
};

// States only move forward; a failed load also ends loaded.
enum : uint32_t
{
    RESOURCESTATE_UNLOADED = 0,
    RESOURCESTATE_QUEUED = 1,
    RESOURCESTATE_LOADED = 2,
};

// Resource flag bits with a meaning to the resource system; classes use others.
enum : uint32_t
{
    RESOURCEFLAG_STARTUP = 0x1,              // existed when engine start-up finished
    RESOURCEFLAG_KEEPDATA = 0x20,            // keeps its data when data is unloaded on deactivation
    RESOURCEFLAG_LIGHTMAP = 0x80,            // lightmap texture (and its folder is "scenes")
    RESOURCEFLAG_LOADINGSCREEN = 0x100,      // temporary loading-screen resource
    RESOURCEFLAG_UNLOADWITHLASTENTITY = 0x200,  // template unloads when its last entity lets go
};

class Resource
{
public:
    // The name is copied (null for a null or empty name).
    explicit Resource(const char* name = nullptr);
    // Logs "Removing unused resource: %s" and leaves the owner's table.
    virtual ~Resource();

    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual uint32_t GetResourceClass() const = 0;
    // A template answers its entity type.
    virtual uint32_t GetParameter() const { return 0; }
    // Called for every resource when the loader shuts down.
    virtual void OnShutdown() {}
    // Asks the file system to open this resource's file ahead of its load.
    virtual void Preheat() {}
    // Loads the data on the calling thread; true on success.
    virtual bool Load() = 0;
    virtual void Reload() {}
    // Frees data that ReloadData can restore.
    virtual void UnloadData() {}
    virtual void ReloadData() {}

    // One reference up or down under the manager mutex; nothing is deleted here.
    void AddRef();
    void Release();
    // Drops one reference of each non-null entry under one lock.
    static void ReleaseArray(Resource* const* resources, int count);

    // Unloaded: takes a reference for the load message, marks the resource
    // queued and posts it to the loader thread. Other states: nothing.
    void RequestLoad();
    // onLoaderThread: requests the load and polls until the loader thread has
    // done it. Otherwise loads on the calling thread unless loaded already.
    void EnsureLoaded(bool onLoaderThread);
    // Polls while queued (not for an unloaded resource).
    void WaitUntilLoaded(bool flush);

    const char* GetName() const { return Name; }
    // Templates get their name after construction; once only.
    void SetName(const char* name);
    uint32_t GetState() const { return State.load(std::memory_order_acquire); }
    bool __IsLoaded() const { return GetState() == RESOURCESTATE_LOADED; }
    uint32_t GetFlags() const { return Flags.load(std::memory_order_relaxed); }
    // Under the manager mutex.
    int32_t GetReferenceCount() const { return ResourceReferenceCount; }
    ResourceClassTable* GetOwner() const { return Owner; }
    uint32_t GetSize() const { return Size.load(std::memory_order_relaxed); }

protected:
    void SetSize(uint32_t size) { Size.store(size, std::memory_order_relaxed); }
    // The rest of an open file in a new CountedMalloc block (null when empty
    // or short); size receives its length.
    static uint8_t* ReadWholeFile(FileReader& reader, uint32_t& size);

private:
    friend class ResourceManager;
    friend class ResourceClassTable;

    char* Name = nullptr;
    std::atomic<uint32_t> Size{0};
    std::atomic<uint32_t> State{RESOURCESTATE_UNLOADED};
    int32_t ResourceReferenceCount = 0;
    ResourceClassTable* Owner = nullptr;
    std::atomic<uint32_t> Flags{0};
    // A load step is running for this resource (under the mutex), so that a
    // second thread waits for it instead of loading the data twice.
    bool Loading = false;
};

// The resources of one class, sorted by name ignoring case, one per name.
class ResourceClassTable
{
public:
    ResourceClassTable() = default;
    // Deletes every resource of both arrays, referenced or not.
    virtual ~ResourceClassTable();
    ResourceClassTable(const ResourceClassTable&) = delete;
    ResourceClassTable& operator=(const ResourceClassTable&) = delete;

    // A new resource of the class, or null.
    virtual Resource* CreateResource(const char* name, uint32_t parameter) = 0;

    // Under the manager mutex: takes the resource out of ResourcesByName;
    // deleted at once when unreferenced, else kept in RemovedResources until
    // an eviction finds it unreferenced.
    void Remove(Resource* resource);
    // Lower bound of the name (strcasecmp order).
    int LowerBound(const char* name) const;
    // The listed resource of that name (any case), or null.
    Resource* Find(const char* name) const;

    DynArray<Resource*> ResourcesByName;
    DynArray<Resource*> RemovedResources;

    // The hash index beside ResourcesByName: every listed resource, by name.
    // Whoever adds to or takes from the list updates it.
    struct NameOfResource
    {
        static const char* Get(const Resource* r) { return r->GetName() ? r->GetName() : ""; }
    };
    NoCaseHashIndex<Resource, NameOfResource> Index;

protected:
    // Deletes every resource of both arrays (their Owner cleared first).
    void DeleteAllResources();
};

// A class table whose resources are made from their name alone.
template <class R>
class SimpleResourceClassTable : public ResourceClassTable
{
public:
    Resource* CreateResource(const char* name, uint32_t) override { return new R(name); }
};
