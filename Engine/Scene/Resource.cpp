/*
 * Carries resources through reference counting, loading and removal. A load request moves State
 * from unloaded to queued under the manager's mutex; then the loader thread or the calling thread
 * performs the load, while waiting threads poll State. Dropping a reference deletes nothing:
 * ResourceClassTable::Remove deletes an unreferenced resource and parks a referenced one in
 * RemovedResources. Owner tells the destructor whether the resource is still listed, so code that
 * unlists one itself clears Owner before deleting it.
 */
#include "Engine/Scene/Resource.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Scene/ResourceManager.h"

namespace
{
char* CopyName(const char* name)
{
    if (!name || !*name)
        return nullptr;
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

// True when the calling thread is the loader thread, which must never wait for
// its own queue.
bool OnLoaderThread() { return Thread::GetCurrentThread() == &gResourceManager; }

void PollWhileQueued(const Resource* resource)
{
    for (uint32_t polls = 0; resource->GetState() == RESOURCESTATE_QUEUED; ++polls)
    {
        // Polls are 10 ms apart, so the warning comes at polls 0, 100, 200 and so on, about once a
        // second and the first time before any sleep.
        if (polls % 100 == 0)
            GameConsole::PrintWarning(3, "Loading of %s is causing delay!",
                                      resource->GetName() ? resource->GetName() : "");
        usleep(10000);
    }
}
}  // namespace

Resource::Resource(const char* name) : Name(CopyName(name)) {}

Resource::~Resource()
{
    GameConsole::Print(0, 3, "Removing unused resource: %s", Name ? Name : "");
    if (Owner)
    {
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        DynArray<Resource*>& list = Owner->ResourcesByName;
        const int ind = Name ? Owner->LowerBound(Name) : -1;
        // The lower bound may land on another entry, so the slot must hold this very object before
        // anything is removed.
        if (BR_CHECK(ind >= 0 && ind < list.Size() && list[ind] == this))
        {
            list.Remove(ind);
            Owner->Index.Remove(this);
        }
        Owner = nullptr;
    }
    BR_ASSERT(ResourceReferenceCount==0);
    // Freed last, because the search above compares by Name.
    delete[] Name;
}

uint8_t* Resource::ReadWholeFile(FileReader& reader, uint32_t& size)
{
    size = reader.GetSize();
    if (size == 0 || !reader.FitsReader(FILE_MAX_WHOLE_READ))
    {
        // Every failure sets size to 0 along with the null result, so the two agree for the
        // caller.
        size = 0;
        return nullptr;
    }
    uint8_t* data = static_cast<uint8_t*>(CountedMalloc(size));
    if (!reader.Read(data, size))
    {
        MemoryFree(data);
        size = 0;
        return nullptr;
    }
    return data;
}

void Resource::SetName(const char* name)
{
    if (!BR_CHECK(!Name))
        return;
    Name = CopyName(name);
}

void Resource::AddRef()
{
    ScopedCriticalSection lock(gResourceManager.GetMutex());
    ++ResourceReferenceCount;
}

void Resource::Release()
{
    ScopedCriticalSection lock(gResourceManager.GetMutex());
    if (BR_CHECK(ResourceReferenceCount>0))
        --ResourceReferenceCount;
}

void Resource::ReleaseArray(Resource* const* resTable, int count)
{
    ScopedCriticalSection lock(gResourceManager.GetMutex());
    for (int i = 0; i < count; ++i)
        if (resTable[i] && BR_CHECK(resTable[i]->ResourceReferenceCount>0))
            --resTable[i]->ResourceReferenceCount;
}

void Resource::RequestLoad()
{
    bool post = false;
    {
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        if (State.load(std::memory_order_relaxed) == RESOURCESTATE_UNLOADED)
        {
            // The reference keeps the resource counted as in use while its message waits. State
            // changes under the same lock, so of two threads asking at once only one finds it
            // unloaded and posts.
            ++ResourceReferenceCount;
            State.store(RESOURCESTATE_QUEUED, std::memory_order_release);
            post = true;
        }
    }
    // Posted after the block above has ended, so this method's own lock is not held during the
    // call.
    if (post)
        gResourceManager.PostResourceMessage(ResourceManager::MESSAGE_LOAD, this);
}

void Resource::EnsureLoaded(bool onLoaderThread)
{
    // The loader thread, or a caller while no loader runs, would wait for
    // ever: they load here instead.
    if (onLoaderThread && (OnLoaderThread() || !gResourceManager.IsRunning()))
        onLoaderThread = false;
    if (onLoaderThread)
    {
        ResourceManager::FlushRendererTasks(false);
        RequestLoad();
        // RequestLoad leaves the resource queued or already loaded; in the second case the polling
        // below ends at once.
        BR_ASSERT(GetState()!=RESOURCESTATE_UNLOADED);
        ResourceManager::FlushRendererTasks(false);
        PollWhileQueued(this);
        return;
    }
    if (GetState() == RESOURCESTATE_LOADED)
        return;
    {
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        // Marking it queued stops a RequestLoad on another thread from posting a message for a
        // load that is about to run here.
        if (State.load(std::memory_order_relaxed) == RESOURCESTATE_UNLOADED)
            State.store(RESOURCESTATE_QUEUED, std::memory_order_release);
    }
    gResourceManager.LoadResource(this);
}

void Resource::WaitUntilLoaded(bool flush)
{
    BR_ASSERT(GetState()!=RESOURCESTATE_UNLOADED);
    if (OnLoaderThread() || !gResourceManager.IsRunning())
    {
        // The loader thread cannot wait for work that it would have to do itself, so it loads in
        // place.
        if (GetState() == RESOURCESTATE_QUEUED)
            gResourceManager.LoadResource(this);
        return;
    }
    if (flush)
        ResourceManager::FlushRendererTasks(false);
    PollWhileQueued(this);
}

// ---------------------------------------------------------------------------

ResourceClassTable::~ResourceClassTable() { DeleteAllResources(); }

void ResourceClassTable::DeleteAllResources()
{
    for (DynArray<Resource*>* list : {&ResourcesByName, &RemovedResources})
    {
        // With Owner null, the destructor skips its own removal, which would otherwise shift the
        // list under the deleting loop below.
        for (int i = 0; i < list->Size(); ++i)
            (*list)[i]->Owner = nullptr;
        Index.Clear();
        // A deleting destructor may release resources of other classes; this
        // table's arrays no longer change.
        for (int i = 0; i < list->Size(); ++i)
            delete (*list)[i];
        list->Clear();
    }
}

// Returns an insertion position, not a match: among "Apple", "cat" and "Dog", both "CAT" and
// "bird" give 1. Callers must compare the entry found there.
int ResourceClassTable::LowerBound(const char* name) const
{
    return ResourcesByName.LowerBound(name, [](const Resource* r, const char* key) {
        return strcasecmp(r->GetName() ? r->GetName() : "", key) < 0;
    });
}

Resource* ResourceClassTable::Find(const char* name) const { return Index.Find(name); }

void ResourceClassTable::Remove(Resource* res)
{
    if (!BR_CHECK(res && res->Owner == this))
        return;
    // A nameless resource gets the list size, which fails the check below and leaves the table as
    // it was.
    const int ind = res->GetName() ? LowerBound(res->GetName()) : ResourcesByName.Size();
    if (!BR_CHECK(ind < ResourcesByName.Size() && ResourcesByName[ind]==res))
        return;
    // Cleared before the delete below, since the destructor would otherwise search for the
    // resource in a list it has already left.
    res->Owner = nullptr;
    ResourcesByName.Remove(ind);
    Index.Remove(res);
    if (res->ResourceReferenceCount == 0)
        delete res;
    else
        RemovedResources.Add(res);
}
