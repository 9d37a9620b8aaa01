/*
 * Looks up, creates and reference-counts named resources for calling threads, and turns the slower
 * work into messages for a single loader thread. Mutex guards the class tables, the name suffixes
 * and the resource waiting to be preheated; Flags and State are atomic. Each posting method writes
 * its payload in the exact field order its handler reads, so the two must change together. A batch
 * request marks unloaded resources as queued, and LoadResource later marks them loaded. Init must
 * run before resources are requested, and Close evicts them, shuts the tables down and stops the
 * thread.
 */
#include "Engine/Scene/ResourceManager.h"

#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Timer.h"
#include "Engine/UI/Font.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Sound/ResourceSound.h"
#include "Engine/Scene/ResourceTemplate.h"
#include "Engine/Scene/ResourceTexture.h"

// Destroyed at program exit, where the destructor asserts that Close has succeeded by then.
ResourceManager gResourceManager;

namespace
{
std::atomic<ResourceManager::RendererFlushFunction> gRendererFlush{nullptr};

// Indexed by the RESOURCECLASS_ values, so the order of the names must follow theirs.
const char* const ClassNames[RESOURCECLASS_MAX] = {"texture", "shader", "animation", "font", "template", "sound"};

// A resource without a name counts as an empty string, which strcasecmp and %s can both take,
// unlike null.
const char* NameOf(const Resource* r) { return r->GetName() ? r->GetName() : ""; }
}  // namespace

ResourceManager::ResourceManager()
    : Thread("ResourceManager", 65536, true, -1, 4 * 1024 * 1024)
{
}

ResourceManager::~ResourceManager()
{
    // These are the arrays allocated by the MESSAGE_ADD_NAME_SUFFIX handler, handed over to this
    // list.
    for (char* suffix : NameSuffixes)
        delete[] suffix;
    NameSuffixes.Clear();
    BR_ASSERT(!Initialized);
}

// A second call leaves the tables and BinaryDataMode as they are, but starts the loader again if
// it isn't running.
void ResourceManager::Init(bool binaryDataMode)
{
    GameConsole::Print(0, 3, "ResourceManager::Init");
    if (!Initialized.load(std::memory_order_acquire))
    {
        ScopedCriticalSection lock(Mutex);
        BinaryDataMode = binaryDataMode;
        Classes[RESOURCECLASS_TEXTURE] = new SimpleResourceClassTable<ResourceTexture>();
        Classes[RESOURCECLASS_SHADER] = new SimpleResourceClassTable<ResourceShader>();
        Classes[RESOURCECLASS_TEMPLATE] = new ResourceTemplateClassTable();
        Classes[RESOURCECLASS_FONT] = new SimpleResourceClassTable<Font>();
        ResourceClassTable* sounds = new ResourceSoundClassTable();
        ResourceSound::InitMemoryPool();
        Classes[RESOURCECLASS_SOUND] = sounds;
        Classes[RESOURCECLASS_ANIMATION] = new SimpleResourceClassTable<ResourceAnimation>();
        // Stored last, with release order, so a thread that reads true also sees the filled table
        // pointers.
        Initialized.store(true, std::memory_order_release);
    }
    // Started only once the tables exist, because the message handlers walk them.
    if (!IsRunning())
        Start();
}

void ResourceManager::Close()
{
    GameConsole::Print(0, 3, "ResourceManager closing...");
    if (Initialized.load(std::memory_order_acquire))
    {
        if (IsRunning())
        {
            // The mask has every bit but bit 1 set, so class 1, "shader" in ClassNames, is left
            // out of this pass. The Evict call inside Shutdown then covers it.
            EvictResources(0xFFFFFFFDu, 0, 0, 0);
            BeginMessage(MESSAGE_SHUTDOWN, 0);
            EndMessage();
            // Waits for the loader to work through the eviction and the shutdown before the thread
            // is stopped.
            Flush();
        }
        else
        {
            // No loader to post to: the same work on this thread.
            Evict(0xFFFFFFFDu, 0, 0);
            Shutdown();
        }
    }
    Thread::Stop();
    // Still true if Shutdown found referenced resources. Close can then be called again; with the
    // loader stopped by now, that call does the work on its own thread.
    if (!Initialized.load(std::memory_order_acquire))
        GameConsole::Print(0, 3, "ResourceManager closed");
}

// Takes no lock, so a caller that goes on to use the table should hold Mutex, as the remove
// handler does.
ResourceClassTable* ResourceManager::GetClassTable(uint32_t resourceClass) const
{
    return resourceClass < RESOURCECLASS_MAX ? Classes[resourceClass] : nullptr;
}

const char* ResourceManager::GetClassName(uint32_t resourceClass)
{
    return resourceClass < RESOURCECLASS_MAX ? ClassNames[resourceClass] : "unknown";
}

// Returns the resource with one reference added, which the caller must release. The result is null
// for an empty or overlong name, an invalid class, an unknown name when create is false, or a
// class that makes nothing. For a name already listed, parameter has no effect.
Resource* ResourceManager::GetResource(uint32_t resourceClass, const char* name, uint32_t parameter, bool create,
                                       uint32_t flags)
{
    if (!name || !*name)
        return nullptr;
    if (!BR_CHECK(resourceClass<RESOURCECLASS_MAX))
        return nullptr;
    const size_t length = std::strlen(name);
    // MAX_NAME counts the terminator, so the longest accepted name has MAX_NAME - 1 characters.
    if (length >= MAX_NAME)
    {
        GameConsole::PrintError(3, "Resource name longer than %u characters: %.64s...", MAX_NAME - 1, name);
        return nullptr;
    }
    char buffer[MAX_NAME];
    // Makes "a\b" and "a/b" the same resource. The loop runs up to and including length, so the
    // terminator is copied too.
    for (size_t i = 0; i <= length; ++i)
        buffer[i] = name[i] == '\\' ? '/' : name[i];

    // Held from the lookup to the insertion; otherwise two threads could both miss a name and both
    // create it.
    ScopedCriticalSection lock(Mutex);
    ResourceClassTable* table = Classes[resourceClass];
    if (!BR_CHECK(table && "ResourceManager not initialised"))
        return nullptr;
    if (Resource* found = table->Find(buffer))
    {
        // Flags are only ever added here: those set by earlier callers stay.
        found->Flags.fetch_or(flags, std::memory_order_relaxed);
        ++found->ResourceReferenceCount;
        return found;
    }
    if (!create)
        return nullptr;
    Resource* resource = table->CreateResource(buffer, parameter);
    if (!resource)
        return nullptr;
    resource->Flags.fetch_or(flags, std::memory_order_relaxed);
    DynArray<Resource*>& list = table->ResourcesByName;
    // Finds the first entry that sorts after the name, ignoring case. An equal name can therefore
    // only sit just before it: with "Axe" and "Bow" listed, "bow" gives 2, and entry 1 is the
    // duplicate.
    const int ind = list.UpperBound(buffer, [](const char* key, const Resource* r) {
        return strcasecmp(key, NameOf(r)) < 0;
    });
    const bool ok = ind == 0 || strcasecmp(NameOf(list[ind - 1]), buffer) != 0;
    if (!BR_CHECK(ok))
    {
        // The class made a second resource of a listed name: keep the first.
        delete resource;
        resource = list[ind - 1];
    }
    else
    {
        // Inserting at ind keeps the list sorted for the next search. List, index and Owner are
        // set together here and undone together by Evict.
        list.Insert(ind, resource);
        table->Index.Add(resource);
        resource->Owner = table;
    }
    // Counted before the lock is released, so Evict can't find the new resource unreferenced and
    // delete it before the caller has it.
    ++resource->ResourceReferenceCount;
    return resource;
}

void ResourceManager::AddResourceFlags(Resource* resource, uint32_t flags)
{
    if (!resource)
        return;
    ScopedCriticalSection lock(Mutex);
    resource->Flags.fetch_or(flags, std::memory_order_relaxed);
}

// Reaches only resources listed at this moment. Those created later or already removed from the
// list don't get the flags.
void ResourceManager::AddFlagsToClasses(uint32_t classMask, uint32_t flags)
{
    ScopedCriticalSection lock(Mutex);
    for (uint32_t c = 0; c < RESOURCECLASS_MAX; ++c)
        if ((classMask & (1u << c)) && Classes[c])
            for (Resource* r : Classes[c]->ResourcesByName)
                r->Flags.fetch_or(flags, std::memory_order_relaxed);
}

// Writes the first suffixed name whose file exists, in the order the suffixes were added. For
// "rock" and suffix "_hd" it tries "rock_hd". If none exists, it writes the plain name without
// looking for a file, so true doesn't prove that one is there.
bool ResourceManager::ResolveSuffixedName(const char* name, const char* extension, const char* directory, char* out,
                                          uint32_t outSize)
{
    if (!BR_CHECK(name && out && outSize > 0))
        return false;
    ScopedCriticalSection lock(Mutex);
    for (const char* suffix : NameSuffixes)
    {
        const int n = std::snprintf(out, outSize, "%s%s", name, suffix);
        // snprintf returns the length it needed, so a value of outSize or more means the name was
        // cut off. Such a candidate is passed over.
        if (n > 0 && static_cast<uint32_t>(n) < outSize && FileSystem::FileExists(out, extension, directory))
            return true;
    }
    // Written afresh because out may still hold the last candidate that failed.
    const int n = std::snprintf(out, outSize, "%s", name);
    return n >= 0 && static_cast<uint32_t>(n) < outSize;
}

// ---------------------------------------------------------------------------
// Posting

void ResourceManager::PostResourceMessage(uint32_t type, Resource* resource)
{
    // Widened to 64 bits whatever the pointer size, because the handlers read 8 bytes.
    const uint64_t address = reinterpret_cast<uintptr_t>(resource);
    BeginMessage(type, sizeof(address));
    WriteMessageData(&address, sizeof(address));
    EndMessage();
}

void ResourceManager::PostMask(uint32_t type, uint32_t classMask)
{
    BeginMessage(type, 4);
    WriteMessageData(&classMask, 4);
    EndMessage();
}

void ResourceManager::PostPath(uint32_t type, const uint64_t* slots, uint32_t slotCount, const char* name,
                               const char* extension, const char* directory)
{
    char path[MAX_NAME];
    const uint32_t length = FileSystem::BuildPath(path, sizeof(path), name, extension, directory);
    // No path could be built, so nothing is posted and the caller isn't told. For ReadFile this
    // means that the slots stay unwritten.
    if (length == 0)
        return;
    // Slots, a 4-byte length, the characters and a terminator. ReadFile with a path of 10
    // characters sends 16 + 4 + 10 + 1 = 31 bytes.
    BeginMessage(type, slotCount * 8 + 4 + length + 1);
    if (slotCount)
        WriteMessageData(slots, slotCount * 8);
    WriteMessageData(&length, 4);
    WriteMessageData(path, length + 1);
    EndMessage();
}

// Takes a reference on every resource before the first message goes out, so none can be evicted
// while it waits. Null entries are allowed and are sent as well, since each entry stands for one
// record of the template pack.
void ResourceManager::RequestLoadBatch(Resource* const* resources, uint32_t count)
{
    {
        ScopedCriticalSection lock(Mutex);
        for (uint32_t i = 0; i < count; ++i)
            if (Resource* r = resources[i])
            {
                ++r->ResourceReferenceCount;
                // A loaded resource stays loaded: the batch skips it.
                if (r->State.load(std::memory_order_relaxed) == RESOURCESTATE_UNLOADED)
                    r->State.store(RESOURCESTATE_QUEUED, std::memory_order_release);
            }
    }
    // One message per slice, so that any batch fits the queue; the loader
    // handles the slices in order, record after record.
    for (uint32_t first = 0; first < count; first += MAX_BATCH_PER_MESSAGE)
    {
        // With one entry more than MAX_BATCH_PER_MESSAGE, the first message is full and the second
        // carries n = 1 in 4 + 8 = 12 bytes. A count of 0 posts nothing.
        const uint32_t n = count - first < MAX_BATCH_PER_MESSAGE ? count - first : MAX_BATCH_PER_MESSAGE;
        BeginMessage(MESSAGE_LOAD_BATCH, 4 + n * 8);
        WriteMessageData(&n, 4);
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint64_t address = reinterpret_cast<uintptr_t>(resources[first + i]);
            WriteMessageData(&address, 8);
        }
        EndMessage();
    }
}

// Only posts the request, so the resources may still exist when it returns. The unused argument is
// ignored, and a zero byte is sent in its place at the end, giving 3 * 4 + 1 = 13 bytes.
void ResourceManager::EvictResources(uint32_t classMask, uint8_t unused, uint32_t flagMask, uint32_t flagValue)
{
    (void)unused;
    const uint8_t zero = 0;
    BeginMessage(MESSAGE_EVICT, 13);
    WriteMessageData(&classMask, 4);
    WriteMessageData(&flagMask, 4);
    WriteMessageData(&flagValue, 4);
    WriteMessageData(&zero, 1);
    EndMessage();
}

// Returns before the file is read. Both addresses must stay valid until the loader has handled the
// message; size may be null if it isn't wanted.
void ResourceManager::ReadFile(char** slot, const char* name, const char* extension, const char* directory,
                               uint32_t* size)
{
    const uint64_t addresses[2] = {reinterpret_cast<uintptr_t>(slot), reinterpret_cast<uintptr_t>(size)};
    PostPath(MESSAGE_READ_FILE, addresses, 2, name, extension, directory);
}

void ResourceManager::PreloadResourceList(const char* name, const char* extension, const char* directory)
{
    PostPath(MESSAGE_PRELOAD_LIST, nullptr, 0, name, extension, directory);
}

void ResourceManager::ReloadResources(uint32_t classMask, bool wait)
{
    // The renderer hook is called before the post, so the loader can't begin this pass ahead of
    // it.
    FlushRendererTasks(true);
    PostMask(MESSAGE_RELOAD, classMask);
    if (wait)
        Flush();
}

void ResourceManager::ReloadResource(Resource* resource)
{
    if (!resource)
        return;
    // Keeps the resource alive until the loader has reloaded it and released this reference.
    resource->AddRef();
    PostResourceMessage(MESSAGE_RELOAD_RESOURCE, resource);
}

void ResourceManager::DumpResources(uint32_t classMask, bool wait)
{
    FlushRendererTasks(true);
    PostMask(MESSAGE_DUMP, classMask);
    if (wait)
        Flush();
}

void ResourceManager::UnloadResourceData(uint32_t classMask, uint8_t keep)
{
    FlushRendererTasks(true);
    BeginMessage(MESSAGE_UNLOAD_DATA, 5);
    WriteMessageData(&classMask, 4);
    WriteMessageData(&keep, 1);
    EndMessage();
}

void ResourceManager::ReloadUnloadedResourceData(uint32_t classMask)
{
    FlushRendererTasks(true);
    PostMask(MESSAGE_RELOAD_DATA, classMask);
    Flush();
    // Called a second time after Flush, so that it follows everything the loader did during the
    // pass.
    FlushRendererTasks(true);
}

void ResourceManager::RemoveResource(Resource* resource) { PostResourceMessage(MESSAGE_REMOVE, resource); }

void ResourceManager::LogSoundMemoryPool()
{
    BeginMessage(MESSAGE_LOG_SOUND_POOL, 0);
    EndMessage();
}

void ResourceManager::SetLoadMask(uint32_t mask) { PostMask(MESSAGE_SET_LOAD_MASK, mask); }

// The text is copied into the message, so the caller's string needn't outlive this call. Names
// resolved before the loader handles the message don't see the suffix yet.
void ResourceManager::AddNameSuffix(const char* suffix)
{
    const uint32_t length = suffix ? static_cast<uint32_t>(std::strlen(suffix)) : 0;
    BeginMessage(MESSAGE_ADD_NAME_SUFFIX, length ? 4 + length + 1 : 4);
    WriteMessageData(&length, 4);
    if (length)
        WriteMessageData(suffix, length + 1);
    EndMessage();
}

// ---------------------------------------------------------------------------
// Preheating and the load step

void ResourceManager::SetNextResourceToPreheat(Resource* resource)
{
    ScopedCriticalSection lock(Mutex);
    // The pending slot owns one reference to its resource. Replacing or clearing it gives that
    // reference up.
    if (_NextResourceToPreheat)
        _NextResourceToPreheat->Release();
    _NextResourceToPreheat = resource;
    if (resource)
        resource->AddRef();
}

void ResourceManager::PreheatNextResource()
{
    Resource* next = nullptr;
    {
        ScopedCriticalSection lock(Mutex);
        // Takes the pointer and its reference out of the slot in one locked step, so two threads
        // can't both preheat it. Preheat then runs outside the lock, and the Release at the end
        // returns the reference.
        next = _NextResourceToPreheat;
        _NextResourceToPreheat = nullptr;
    }
    if (!next)
        return;
    if (next->GetState() != RESOURCESTATE_LOADED)
        next->Preheat();
    next->Release();
}

// Returns true when this call carried out the load step, even if loading failed or was masked out.
// It returns false when the resource was already loaded or another thread was loading it.
bool ResourceManager::LoadResource(Resource* resource)
{
    if (!BR_CHECK(resource))
        return false;
    bool loadingElsewhere = false;
    {
        ScopedCriticalSection lock(Mutex);
        if (resource->State.load(std::memory_order_relaxed) == RESOURCESTATE_LOADED)
            return false;
        // Read and set under one lock, so exactly one thread finds it false and does the load. The
        // others find it true, and setting it again changes nothing.
        loadingElsewhere = resource->Loading;
        resource->Loading = true;
    }
    // Polls every 10 ms. The wait ends because the loading thread sets LOADED on every outcome.
    if (loadingElsewhere)
    {
        // Two loads of one resource never run at once: wait for the other.
        while (resource->GetState() != RESOURCESTATE_LOADED)
            usleep(10000);
        return false;
    }

    // Started after the early returns, so each start is matched by the stop at the end.
    gProfiler.StartTimer(PROFILE_RESOURCELOADING, PROFILERTHREAD_OTHER);
    Time start;
    start.LoadHardwareTime();
    const uint32_t resourceClass = resource->GetResourceClass();
    GameConsole::Print(0, 3, "Loading %s resource: %s", GetClassName(resourceClass), NameOf(resource));
    // Classes of 32 and above are ruled out first, because shifting a 32-bit value that far is
    // undefined. With a mask of 1, only class 0 is loaded.
    if (resourceClass >= 32 || !(LoadMask.load(std::memory_order_relaxed) & (1u << resourceClass)))
        GameConsole::Print(0, 3, "Resource loading skipped (%s)", NameOf(resource));
    else if (resource->Load())
    {
        Time now;
        now.LoadHardwareTime();
        const float seconds = (now - start).ToSeconds();
        GameConsole::Print(0, 3, "Resource loaded successfully (%s) in %f seconds", NameOf(resource),
                           static_cast<double>(seconds));
    }
    else
        GameConsole::PrintError(3, "Resource loading failed (%s)", NameOf(resource));

    // The release store publishes the loaded data to pollers that read State
    // without the lock.
    {
        // Reached after skipped and failed loads too, so LOADED means that the attempt is over,
        // not that data is present. Loading and State change under one lock, so another thread
        // never sees the load ended without the new state.
        ScopedCriticalSection lock(Mutex);
        resource->Loading = false;
        resource->State.store(RESOURCESTATE_LOADED, std::memory_order_release);
    }
    gProfiler.StopTimer(PROFILE_RESOURCELOADING, PROFILERTHREAD_OTHER);
    return true;
}

// ---------------------------------------------------------------------------
// Hooks

void ResourceManager::SetRendererFlush(RendererFlushFunction function)
{
    gRendererFlush.store(function, std::memory_order_release);
}

void ResourceManager::FlushRendererTasks(bool wait)
{
    // Read once into a local, so another thread clearing the hook can't turn it null between the
    // test and the call. Without a hook this does nothing.
    if (RendererFlushFunction flush = gRendererFlush.load(std::memory_order_acquire))
        flush(wait);
}
