// The resource loader thread's side of the ResourceManager: one handler per
// message, run strictly in queue order. Payloads are read with their length
// checked; a short payload is reported and the message dropped.
#include <strings.h>

#include <atomic>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Sound/ResourceSound.h"
#include "Engine/Sound/StreamingFileReader.h"

namespace
{
// Set by any thread and called on the loader thread, hence atomic. While it is null, a preload
// list is opened but not read.
std::atomic<ResourceManager::ResourceListPreloader> gResourceListPreloader{nullptr};

// Turns a null name into an empty string, because every use here passes the result to a %s format.
const char* NameOf(const Resource* r) { return r->GetName() ? r->GetName() : ""; }

// Classes in index order, as the reload, dump and data passes visit them.
template <class F>
void ForEachClass(ResourceClassTable* const* classes, uint32_t classMask, F function)
{
    // Bit c of the mask selects class c, so mask 5 visits classes 0 and 2. Null tables, as before
    // Init or after Shutdown, are skipped. No lock is taken here: the callers hold Mutex for the
    // whole pass.
    for (uint32_t c = 0; c < RESOURCECLASS_MAX; ++c)
        if ((classMask & (1u << c)) && classes[c])
            function(c, *classes[c]);
}
}  // namespace

void ResourceManager::SetResourceListPreloader(ResourceListPreloader preloader)
{
    gResourceListPreloader.store(preloader, std::memory_order_release);
}

// A break inside a case leaves only the switch, so a dropped message still reaches the refill at
// the end. A lock taken in a case block is released at the end of that block, before that refill.
void ResourceManager::OnMessage(uint32_t type)
{
    // Every handler reads its fixed payload first; one that is short is a
    // malformed post.
    auto read = [this](void* destination, uint32_t length) {
        // The string literal is always true, so it adds text to the checked expression without
        // changing the result.
        return BR_CHECK(ReadMessageData(destination, length) && "Short resource loader message");
    };
    switch (type)
    {
    case MESSAGE_LOAD:
        HandleLoad();
        break;
    case MESSAGE_LOAD_BATCH:
        HandleLoadBatch();
        break;
    case MESSAGE_EVICT:
    {
        // The fields are read in the order EvictResources writes them. That method also sends a
        // thirteenth byte, which has no use here and is left unread.
        uint32_t classMask = 0, flagMask = 0, flagValue = 0;
        if (read(&classMask, 4) && read(&flagMask, 4) && read(&flagValue, 4))
            Evict(classMask, flagMask, flagValue);
        break;
    }
    case MESSAGE_READ_FILE:
        HandleReadFile();
        break;
    case MESSAGE_PRELOAD_LIST:
        HandlePreloadList();
        break;
    case MESSAGE_RELOAD:
    {
        uint32_t classMask = 0;
        if (!read(&classMask, 4))
            break;
        // Held while every selected table is reloaded, so GetResource on other threads waits until
        // the pass ends.
        ScopedCriticalSection lock(Mutex);
        ForEachClass(Classes, classMask, [](uint32_t, ResourceClassTable& table) {
            int count = 0;
            // The loop goes by index and asks for Size() on each turn, so it keeps no pointer into
            // the array while Reload runs.
            for (int i = 0; i < table.ResourcesByName.Size(); ++i)
            {
                Resource* r = table.ResourcesByName[i];
                if (r->GetState() == RESOURCESTATE_LOADED)
                {
                    r->Reload();
                    ++count;
                }
            }
            GameConsole::Print(0, 3, "Reloaded %d resources", count);
        });
        break;
    }
    case MESSAGE_RELOAD_RESOURCE:
    {
        uint64_t address = 0;
        if (!read(&address, 8))
            break;
        // ReloadResource added a reference before posting, which keeps the resource alive while
        // the message is queued. The Release below gives that reference back.
        if (Resource* r = reinterpret_cast<Resource*>(static_cast<uintptr_t>(address)))
        {
            r->Reload();
            r->Release();
        }
        break;
    }
    case MESSAGE_DUMP:
    {
        uint32_t classMask = 0;
        if (!read(&classMask, 4))
            break;
        ScopedCriticalSection lock(Mutex);
        ForEachClass(Classes, classMask, [](uint32_t, ResourceClassTable& table) {
            uint32_t total = 0;
            for (Resource* r : table.ResourcesByName)
            {
                GameConsole::Print(0, 3, "%08d %s, state: %u", static_cast<int>(r->GetSize()), NameOf(r),
                                   r->GetState());
                total += r->GetSize();
            }
            GameConsole::Print(0, 3, "Total resNum:%d resSize:%d", table.ResourcesByName.Size(),
                               static_cast<int>(total));
        });
        break;
    }
    case MESSAGE_UNLOAD_DATA:
    {
        uint32_t classMask = 0;
        uint8_t keep = 0;
        if (!read(&classMask, 4) || !read(&keep, 1))
            break;
        ScopedCriticalSection lock(Mutex);
        ForEachClass(Classes, classMask, [keep](uint32_t, ResourceClassTable& table) {
            for (int i = 0; i < table.ResourcesByName.Size(); ++i)
            {
                Resource* r = table.ResourcesByName[i];
                // A nonzero keep spares resources flagged RESOURCEFLAG_KEEPDATA. With keep at 0
                // the flag is ignored and every loaded resource in the class is unloaded.
                if (r->GetState() != RESOURCESTATE_LOADED || (keep && (r->GetFlags() & RESOURCEFLAG_KEEPDATA)))
                    continue;
                GameConsole::Print(0, 3, "Unloading data for resource %s", NameOf(r));
                r->UnloadData();
                // Refilled after each resource as well as after the message, since a single pass
                // can cover whole classes.
                StreamingFileReader::RefillAll(false);
            }
        });
        break;
    }
    case MESSAGE_RELOAD_DATA:
    {
        uint32_t classMask = 0;
        if (!read(&classMask, 4))
            break;
        ScopedCriticalSection lock(Mutex);
        ForEachClass(Classes, classMask, [](uint32_t, ResourceClassTable& table) {
            for (int i = 0; i < table.ResourcesByName.Size(); ++i)
                if (table.ResourcesByName[i]->GetState() == RESOURCESTATE_LOADED)
                    table.ResourcesByName[i]->ReloadData();
        });
        break;
    }
    case MESSAGE_REMOVE:
    {
        uint64_t address = 0;
        if (!read(&address, 8))
            break;
        if (Resource* r = reinterpret_cast<Resource*>(static_cast<uintptr_t>(address)))
        {
            ScopedCriticalSection lock(Mutex);
            // The table is null for a class out of range or once Shutdown has deleted the tables,
            // and the request then does nothing.
            if (ResourceClassTable* table = GetClassTable(r->GetResourceClass()))
                table->Remove(r);
        }
        break;
    }
    case MESSAGE_SHUTDOWN:
        Shutdown();
        break;
    case MESSAGE_LOG_SOUND_POOL:
        ResourceSound::LogMemoryPool();
        break;
    case MESSAGE_SET_LOAD_MASK:
    {
        // The mask takes effect in queue order: loads queued before this message are handled under
        // the old mask, later ones under the new. Relaxed order is enough because no other data is
        // published with it.
        uint32_t mask = 0;
        if (read(&mask, 4))
            LoadMask.store(mask, std::memory_order_relaxed);
        break;
    }
    case MESSAGE_ADD_NAME_SUFFIX:
    {
        // AddNameSuffix sends a length of 0 for a null or empty suffix, which ends here without
        // adding anything.
        uint32_t length = 0;
        if (!read(&length, 4) || length == 0)
            break;
        // The upper limit is tested first so that length + 1 can't wrap. A length of 0xFFFFFFFF
        // would otherwise give 0 and pass the second test.
        if (!BR_CHECK(length < MAX_NAME && GetReadDataRemaining() >= length + 1))
            break;
        char* suffix = new char[length + 1];
        if (!read(suffix, length + 1))
        {
            delete[] suffix;
            break;
        }
        // Written again so that the string ends here whatever the last payload byte was.
        suffix[length] = 0;
        ScopedCriticalSection lock(Mutex);
        // The list takes ownership of the array, and the ResourceManager destructor deletes it.
        // The order of adding is the order in which ResolveSuffixedName tries the suffixes.
        NameSuffixes.Add(suffix);
        break;
    }
    default:
        BR_ASSERT(false);
        break;
    }
    // Streamed music, voices and video keep playing while the loader is busy.
    StreamingFileReader::RefillAll(false);
}

// Uses up one reference: whoever posts MESSAGE_LOAD must have added it, so that the resource
// outlives its wait in the queue.
void ResourceManager::HandleLoad()
{
    uint64_t address = 0;
    if (!BR_CHECK(ReadMessageData(&address, 8) && "Short resource loader message"))
        return;
    Resource* resource = reinterpret_cast<Resource*>(static_cast<uintptr_t>(address));
    if (!BR_CHECK(resource))
        return;
    // False here means the resource was already loaded or another thread finished loading it. A
    // load that failed returns true and is reported by LoadResource itself.
    if (!LoadResource(resource))
        GameConsole::Print(0, 3, "Resource load request skipped. The resource have already been loaded in between (%s)",
                           NameOf(resource));
    resource->Release();
}

// Loads the entries of one slice in posting order. When an optimized template pack is open, entry
// i goes with the next record of the pack, so the order of entries must match the order of
// records.
void ResourceManager::HandleLoadBatch()
{
    uint32_t count = 0;
    if (!BR_CHECK(ReadMessageData(&count, 4) && "Short resource loader message"))
        return;
    // Divides the remaining bytes instead of multiplying count, which could overflow: 0x20000001 *
    // 8 is 8 in 32 bits and would pass with a single entry present.
    if (!BR_CHECK(GetReadDataRemaining() / 8 >= count && "Short resource loader message"))
        return;
    TemplateBinaryReader* pack = GOptimizedTemplateReader;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint64_t address = 0;
        // Can't run short, as the check above made sure that all count addresses are there.
        ReadMessageData(&address, 8);
        Resource* resource = reinterpret_cast<Resource*>(static_cast<uintptr_t>(address));
        // The record this entry stands for; whatever its template leaves
        // unread is skipped, so the pack position stays right.
        if (pack)
            pack->BeginRecord();
        // A null entry loads nothing but still opens and closes a record, so the entries after it
        // keep their own records.
        if (resource)
        {
            if (!LoadResource(resource))
                GameConsole::Print(0, 3,
                                   "Resource load request skipped. The resource have already been loaded in between (%s)",
                                   NameOf(resource));
            // Gives back the reference RequestLoadBatch added for this entry. A resource listed
            // twice was counted twice and is released twice.
            resource->Release();
        }
        if (pack)
            pack->EndRecord();
        StreamingFileReader::RefillAll(false);
    }
}

// Reads what PostPath wrote: a 4-byte length, the characters, then a terminator. For "a/b.txt"
// that is 7 followed by 8 bytes. The buffer holds a usable path only when the result is true.
bool ResourceManager::ReadPathPayload(char* buffer, uint32_t bufferSize)
{
    uint32_t length = 0;
    if (!BR_CHECK(ReadMessageData(&length, 4) && "Short resource loader message"))
        return false;
    // Requiring length to be below bufferSize leaves room for the terminator and, being tested
    // first, keeps length + 1 from wrapping.
    if (!BR_CHECK(length < bufferSize && GetReadDataRemaining() >= length + 1))
        return false;
    ReadMessageData(buffer, length + 1);
    buffer[length] = 0;
    return true;
}

// Reads a whole file into a new block and stores its address through the caller's pointer. On any
// failure, and for an empty file, neither slot is written, so the caller must set them beforehand
// to tell the cases apart.
void ResourceManager::HandleReadFile()
{
    uint64_t slotAddresses[2] = {};
    char path[MAX_NAME];
    // The two slot addresses come before the path in the payload and must be read first.
    if (!BR_CHECK(ReadMessageData(slotAddresses, sizeof(slotAddresses)) && "Short resource loader message") ||
        !ReadPathPayload(path, sizeof(path)))
        return;
    char** slot = reinterpret_cast<char**>(static_cast<uintptr_t>(slotAddresses[0]));
    uint32_t* sizeSlot = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(slotAddresses[1]));
    FileReader reader;
    if (!slot || !reader.Open(path, nullptr, nullptr, 0))
        return;
    const uint32_t size = reader.GetSize();
    if (size == 0 || !reader.FitsReader(FILE_MAX_WHOLE_READ))
        return;
    // Passes to the owner of the slot, who frees it with delete[]. It holds exactly size bytes,
    // with no terminator added.
    char* block = new char[size];
    if (reader.Read(block, size))
    {
        *slot = block;
        if (sizeSlot)
            *sizeSlot = size;
    }
    else
    {
        GameConsole::PrintError(3, "Unable to read %u bytes of %s", size, path);
        delete[] block;
    }
}

void ResourceManager::HandlePreloadList()
{
    // Each list starts with no resource waiting to be preheated, a state the call at the end of
    // this method restores.
    BR_ASSERT(!_NextResourceToPreheat);
    char path[MAX_NAME];
    if (ReadPathPayload(path, sizeof(path)))
    {
        FileReader reader;
        // The reader lives on this stack frame, so the preloader must finish with it before
        // returning.
        if (!reader.Open(path, nullptr, nullptr, 0))
            GameConsole::PrintError(2, "Cannot preload resource list from %s", path);
        else if (ResourceListPreloader preload = gResourceListPreloader.load(std::memory_order_acquire))
            preload(reader);
    }
    // Runs on failure too. It drops the reference on a resource that the preloader named but
    // nobody has preheated yet.
    SetNextResourceToPreheat(nullptr);
}

// Deletes idle resources in rounds, since deleting one may release the last reference to another.
// If a template holds the only reference to a texture, round one deletes the template, round two
// the texture, and round three finds nothing and ends the loop. A class left out of classMask is
// not touched at all, not even its removed resources.
void ResourceManager::Evict(uint32_t classMask, uint32_t flagMask, uint32_t flagValue)
{
    GameConsole::Print(0, 2, "Evicting resources");
    // Resources are collected, and so deleted, in this class order within a round: templates go
    // before the textures and shaders they may use.
    static const uint32_t Order[] = {RESOURCECLASS_SOUND, RESOURCECLASS_TEMPLATE, RESOURCECLASS_FONT,
                                     RESOURCECLASS_ANIMATION, RESOURCECLASS_SHADER, RESOURCECLASS_TEXTURE};
    DynArray<Resource*> evicted;
    int total = 0;
    for (;;)
    {
        {
            ScopedCriticalSection lock(Mutex);
            for (uint32_t c : Order)
            {
                if (!(classMask & (1u << c)) || !Classes[c])
                    continue;
                DynArray<Resource*>& listed = Classes[c]->ResourcesByName;
                // Compacts the list in place. kept never passes i, and survivors keep their order,
                // which GetResource needs for its sorted search. From A, B, C with B evicted, C
                // moves to index 1 and the size becomes 2.
                int kept = 0;
                for (int i = 0; i < listed.Size(); ++i)
                {
                    Resource* r = listed[i];
                    // XOR marks the bits that differ from flagValue, and flagMask picks those that
                    // matter. With mask 4 and value 4, flags 6 match (6 ^ 4 = 2, & 4 = 0) and
                    // flags 2 don't (6 & 4 = 4). A mask of 0 matches everything.
                    if (r->ResourceReferenceCount == 0 && !r->Loading &&
                        ((r->GetFlags() ^ flagValue) & flagMask) == 0)
                    {
                        // Unlinked from owner, index and list under one lock, so GetResource can't
                        // hand out a resource that is about to be deleted.
                        r->Owner = nullptr;
                        Classes[c]->Index.Remove(r);
                        evicted.Add(r);
                    }
                    else
                        listed[kept++] = r;
                }
                listed.Resize(kept);
                DynArray<Resource*>& removed = Classes[c]->RemovedResources;
                kept = 0;
                // Removed resources are taken whatever their flags, as soon as they are
                // unreferenced and not loading.
                for (int i = 0; i < removed.Size(); ++i)
                {
                    Resource* r = removed[i];
                    if (r->ResourceReferenceCount == 0 && !r->Loading)
                        evicted.Add(r);
                    else
                        removed[kept++] = r;
                }
                removed.Resize(kept);
            }
        }
        if (evicted.IsEmpty())
            break;
        // Outside the mutex: a deleting destructor may release other resources.
        for (Resource* r : evicted)
        {
            delete r;
            StreamingFileReader::RefillAll(false);
        }
        total += evicted.Size();
        evicted.Clear();
    }
    GameConsole::Print(0, 2, "Evicted %d resources", total);
}

void ResourceManager::Shutdown()
{
    // Bits 0 to 7 cover every class, and a flag mask of 0 lets any flags match.
    Evict(255, 0, 0);
    {
        // A resource still referenced has a holder that would be left with a
        // freed resource: the tables stay, so that the holder can release it
        // and a later close finish the job.
        ScopedCriticalSection lock(Mutex);
        int referenced = 0;
        const Resource* first = nullptr;
        // Looks at removed resources as well as listed ones, since either kind may still have a
        // holder.
        for (uint32_t c = 0; c < RESOURCECLASS_MAX; ++c)
            if (Classes[c])
                for (const DynArray<Resource*>* list : {&Classes[c]->ResourcesByName, &Classes[c]->RemovedResources})
                    for (const Resource* r : *list)
                        if (r->ResourceReferenceCount > 0 || r->Loading)
                        {
                            if (!first)
                                first = r;
                            ++referenced;
                        }
        if (referenced)
        {
            GameConsole::PrintError(3, "ResourceManager not closed: %d resources still referenced (first: %s %s)",
                                    referenced, GetClassName(first->GetResourceClass()), NameOf(first));
            BR_ASSERT(referenced == 0 && "Resources still referenced when the resource manager closes");
            // Initialized stays true on this path, which is how Close knows that the shutdown did
            // not go through.
            return;
        }
        // A resource still listed here became unreferenced only after Evict had ended. It gets
        // OnShutdown before its table is deleted.
        for (uint32_t c = 0; c < RESOURCECLASS_MAX; ++c)
            if (Classes[c])
                for (int i = 0; i < Classes[c]->ResourcesByName.Size(); ++i)
                    Classes[c]->ResourcesByName[i]->OnShutdown();
    }
    ScopedCriticalSection lock(Mutex);
    // Makes a repeated shutdown harmless: once the flag is cleared, the tables are not deleted
    // again.
    if (Initialized.load(std::memory_order_acquire))
    {
        Initialized.store(false, std::memory_order_release);
        static const uint32_t Order[] = {RESOURCECLASS_SOUND, RESOURCECLASS_TEMPLATE, RESOURCECLASS_FONT,
                                         RESOURCECLASS_ANIMATION, RESOURCECLASS_SHADER, RESOURCECLASS_TEXTURE};
        for (uint32_t c : Order)
        {
            delete Classes[c];
            // Cleared so that later lookups and passes see no table instead of a deleted one.
            Classes[c] = nullptr;
        }
        BR_ASSERT(!_NextResourceToPreheat);
    }
}
