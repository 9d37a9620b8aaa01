/*
 * Keeps a catalogue of templates as stubs in a directory tree, with a second array of the same
 * stubs sorted by GUID, and turns a path or GUID into a shared, loaded template. Init fills both
 * from the catalogue file, or builds bare directories by scanning. Lookups then find a stub, which
 * creates its template through the resource manager on first use and holds one reference to it.
 * Scene packs add stubs to the GUID array alone. Close unloads, then deletes the stubs and the
 * tree. Stub changes happen under the manager's mutex, while waiting for loads is mostly kept
 * outside it.
 */
#include "Engine/Scene/TemplateManager.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/Timer.h"
#include "Engine/Scene/CompoundTemplate.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/ResourceManager.h"

TemplateManager gTemplateManager;

namespace
{
const char* TextOf(const char* text) { return text ? text : ""; }

bool DirectoryLess(const EntityTemplateDirectory* a, const EntityTemplateDirectory* b)
{
    return strcasecmp(TextOf(a->Name), TextOf(b->Name)) < 0;
}

bool StubNameLess(const EntityTemplateStub* a, const EntityTemplateStub* b)
{
    return strcasecmp(TextOf(a->FileName), TextOf(b->FileName)) < 0;
}

bool StubGUIDLess(const EntityTemplateStub* a, const EntityTemplateStub* b) { return a->GUID.Compare(b->GUID) < 0; }

// Appends text at `length` without passing the buffer; always terminated.
void Append(char* buffer, uint32_t bufferSize, uint32_t& length, const char* text)
{
    // One byte is kept back for the terminator: with bufferSize 4, "abcdef" becomes "abc" and
    // length stops at 3. Longer text is cut silently. bufferSize must be at least 1, which both
    // GetPath methods check first.
    for (; *text && length + 1 < bufferSize; ++text)
        buffer[length++] = *text;
    buffer[length] = 0;
}

float SecondsSince(const Time& start)
{
    Time now;
    now.LoadHardwareTime();
    return (now - start).ToSeconds();
}

// Sorts an array read from a file that should have been sorted already; the
// lookups binary-search it.
template <class T, class Less>
void EnsureSorted(DynArray<T>& array, Less less, const char* what)
{
    // Input that is already in order costs one linear pass. The sort is stable, so entries with
    // equal keys keep their file order, and the first one listed stays the one that lookups find.
    if (std::is_sorted(array.begin(), array.end(), less))
        return;
    GameConsole::PrintWarning(2, "Template directory lists %s out of order; sorted", what);
    std::stable_sort(array.begin(), array.end(), less);
}
}  // namespace

// ---------------------------------------------------------------------------
// EntityTemplateStub

RTTI_IMPLEMENT_RECORD(EntityTemplateStub, "Directory entry of one template")

void EntityTemplateStub::RegisterProperties(RTTIPropertyManager* m)
{
    typedef EntityTemplateStub C;
    m->AddMemberProperty<RTTIPropertyString>("File name", &C::FileName, 0, nullptr,
                                             "Template file name without extension");
    m->AddGUIDProperty("GUID", &C::GUID, PROP_TRANSIENT, nullptr, "The template's GUID");
    m->AddMemberProperty<RTTIPropertyUnsigned>("Type", &C::Type, 0, nullptr, "Entity type of the template");
}

EntityTemplateStub::~EntityTemplateStub()
{
    // The mutex is recursive, so this also works when a caller such as the directory destructor
    // already holds it, and RemoveStubFromGUIDIndex can take it once more.
    ScopedCriticalSection lock(gTemplateManager.GetMutex());
    if (EntityTemplate* held = Template)
    {
        // The member is cleared before the calls below, so nothing they reach can get the template
        // through this stub while it is being given up.
        Template = nullptr;
        // The back pointer is cleared only while it still names this stub; if it has been set to
        // another stub, that link is left alone.
        if (held->GetStub() == this)
            held->SetStub(nullptr);
        held->InvalidateSafePointers();
        held->ReleaseResourceReference();
    }
    // Does nothing unless STUBFLAG_INDEXED is set. Stubs read by ReadCatalogue never get that
    // flag, so whoever deletes them must empty or rewrite the GUID array first.
    gTemplateManager.RemoveStubFromGUIDIndex(this);
    RTTIOwnedText::Free(FileName);
}

void EntityTemplateStub::GetPath(char* buffer, uint32_t bufferSize, bool includeRoot) const
{
    // Two bytes are the minimum because the branch without a directory writes "/" and its
    // terminator.
    if (!BR_CHECK(buffer && bufferSize>1))
        return;
    if (Directory)
        Directory->GetPath(buffer, bufferSize, includeRoot);
    else
    {
        buffer[0] = '/';
        buffer[1] = 0;
    }
    // The directory part is either empty or already ends in '/', so the file name follows
    // directly. Stub "crate" in "props" under the root "templates" gives "templates/props/crate"
    // with includeRoot and "props/crate" without it.
    uint32_t length = static_cast<uint32_t>(std::strlen(buffer));
    Append(buffer, bufferSize, length, TextOf(FileName));
}

// Callers hold the mutex and have seen that Template is null. On failure Template simply stays
// null, so they test the member afterwards. No load is requested here.
void EntityTemplateStub::CreateTemplate()
{
    // Pack stubs are named by their record and have no path of their own.
    if (!FileName || !Directory)
        return;
    char name[ResourceManager::MAX_NAME];
    // The resource name includes the root, unlike the paths that FindStubByPath accepts.
    GetPath(name, sizeof(name), true);
    Resource* resource = gResourceManager.GetResource(RESOURCECLASS_TEMPLATE, name, Type, true, 0);
    if (!resource)
        return;
    Template = static_cast<EntityTemplate*>(resource);
    Template->SetStub(this);
}

void EntityTemplateStub::Prefetch()
{
    // Flushed before this method takes the mutex, so it does not itself keep the manager locked
    // while the flush lasts.
    ResourceManager::FlushRendererTasks(false);
    ScopedCriticalSection lock(gTemplateManager.GetMutex());
    // An existing template is left as it is, whatever its load state; a load is requested just for
    // one created here.
    if (Template)
        return;
    CreateTemplate();
    if (Template)
        Template->RequestLoad();
}

// Returns a borrowed pointer: no reference is added for the caller, so the template lasts no
// longer than the references others hold. Acquire is the variant that adds one.
EntityTemplate* EntityTemplateStub::GetTemplate(bool load)
{
    EntityTemplate* held = nullptr;
    {
        ScopedCriticalSection lock(gTemplateManager.GetMutex());
        held = Template;
    }
    if (!held)
    {
        if (!load)
            return nullptr;
        // Prefetch takes the mutex itself and may create nothing, or another thread may have
        // created the template meanwhile, so the member is read again afterwards.
        Prefetch();
        ScopedCriticalSection lock(gTemplateManager.GetMutex());
        held = Template;
        if (!held)
            return nullptr;
    }
    // Waiting happens after the lock is released, so other threads can use the catalogue during
    // the load. A queued template is waited for even when load is false; that flag just decides
    // whether a missing one is created.
    if (held->GetState() == RESOURCESTATE_QUEUED)
        held->WaitUntilLoaded(true);
    return held;
}

EntityTemplate* EntityTemplateStub::Acquire(bool& created)
{
    created = false;
    if (!Template)
    {
        CreateTemplate();
        if (!Template)
            return nullptr;
        created = true;
    }
    // This reference belongs to the caller and comes on top of the stub's own, so a later Unload
    // of the stub does not take the template away from the caller.
    Template->AddResourceReference();
    return Template;
}

// Returning true for a stub without a template lets callers read the result as "nothing held any
// more", which DeleteUnusedOptimizedStubs relies on before deleting the stub.
bool EntityTemplateStub::Unload()
{
    ScopedCriticalSection lock(gTemplateManager.GetMutex());
    if (!Template)
        return true;
    // The entity count decides, not the resource references: a template that is merely referenced
    // elsewhere is still let go by the stub and lives on through those other references.
    if (Template->GetEntityReferenceCount() > 0)
        return false;
    EntityTemplate* held = Template;
    Template = nullptr;
    if (held->GetStub() == this)
        held->SetStub(nullptr);
    held->InvalidateSafePointers();
    held->ReleaseResourceReference();
    return true;
}

// A pack stub learns its GUID from the loaded template. The GUID is the sort key of the index, so
// this has to run before the stub is inserted; changing it later would break the binary search.
void EntityTemplateStub::UpdateFromTemplate()
{
    if (!BR_CHECK(Template))
        return;
    GUID = Template->GUID;
    Type = Template->Type;
}

// Leaves the template without a back pointer to this stub; LoadOptimizedTemplates sets it once it
// knows that creation succeeded.
void EntityTemplateStub::CreateOptimizedTemplate(uint32_t recordIndex, uint32_t entityType)
{
    if (!BR_CHECK(!Template))
        return;
    StubFlags |= STUBFLAG_OPTIMIZED;
    char name[1024];
    // The number is padded to at least three digits: record 7 becomes "#optimizedtemplate007",
    // record 1234 becomes "#optimizedtemplate1234".
    std::snprintf(name, sizeof(name), "#optimizedtemplate%03d", static_cast<int>(recordIndex));
    Resource* resource = gResourceManager.GetResource(RESOURCECLASS_TEMPLATE, name, entityType, true, 10);
    Template = resource ? static_cast<EntityTemplate*>(resource) : nullptr;
}

// ---------------------------------------------------------------------------
// EntityTemplateDirectory

EntityTemplateDirectory::~EntityTemplateDirectory()
{
    // Held through the whole recursive teardown; destructors of children and stubs lock it again,
    // which the recursive mutex allows.
    ScopedCriticalSection lock(gTemplateManager.GetMutex());
    for (EntityTemplateDirectory* child : Subdirectories)
        delete child;
    Subdirectories.Clear();
    SubdirectoryIndex.Clear();
    for (EntityTemplateStub* stub : EntityTemplateStubs)
        delete stub;
    EntityTemplateStubs.Clear();
    StubIndex.Clear();
    delete[] Name;
    Name = nullptr;
}

// Walks one component per round: every component but the last selects a subdirectory, the last one
// a stub. For "props/crate" the first round copies "props" and moves path on by 6, the second
// finds "crate" in that directory's stubs.
EntityTemplateStub* EntityTemplateDirectory::FindStubByPath(const char* path) const
{
    if (!path)
        return nullptr;
    const EntityTemplateDirectory* directory = this;
    char component[ResourceManager::MAX_NAME];
    for (;;)
    {
        size_t length = std::strcspn(path, "/\\");
        // A zero length covers an empty path as well as a leading, doubled or trailing separator.
        // A component that does not fit the buffer is refused rather than cut, since a cut name
        // could match a different entry.
        if (length == 0 || length >= sizeof(component))
            return nullptr;
        std::memcpy(component, path, length);
        component[length] = 0;
        if (path[length] == 0)
        {
            const DynArray<EntityTemplateStub*>& stubs = directory->EntityTemplateStubs;
            if (directory->StubIndex.GetCount() == static_cast<uint32_t>(stubs.Size()))
                return directory->StubIndex.Find(component);
            // The fallback binary search needs the array in strcasecmp order, which AddStub and
            // EnsureSorted maintain.
            const int ind = stubs.LowerBound(component, [](const EntityTemplateStub* s, const char* key) {
                return strcasecmp(TextOf(s->FileName), key) < 0;
            });
            if (ind < stubs.Size() && strcasecmp(TextOf(stubs[ind]->FileName), component) == 0)
                return stubs[ind];
            return nullptr;
        }
        const DynArray<EntityTemplateDirectory*>& children = directory->Subdirectories;
        if (directory->SubdirectoryIndex.GetCount() == static_cast<uint32_t>(children.Size()))
            directory = directory->SubdirectoryIndex.Find(component);
        else
        {
            const int ind = children.LowerBound(component, [](const EntityTemplateDirectory* d, const char* key) {
                return strcasecmp(TextOf(d->Name), key) < 0;
            });
            // LowerBound gives the first entry not less than the key, so equality must still be
            // tested: among "barrel" and "crate", the key "box" lands on "crate" and has to count
            // as a miss.
            directory = ind < children.Size() && strcasecmp(TextOf(children[ind]->Name), component) == 0
                            ? children[ind]
                            : nullptr;
        }
        if (!directory)
            return nullptr;
        path += length + 1;
    }
}

void EntityTemplateDirectory::GetPath(char* buffer, uint32_t bufferSize, bool includeRoot) const
{
    if (!BR_CHECK(buffer && bufferSize>0))
        return;
    buffer[0] = 0;
    // Room for the root and MAX_DIRECTORY_DEPTH levels below it, which is the deepest tree
    // ReadDirectoryNode accepts. In a deeper chain the topmost directories would be left out.
    const EntityTemplateDirectory* chain[TemplateManager::MAX_DIRECTORY_DEPTH + 1];
    uint32_t depth = 0;
    for (const EntityTemplateDirectory* d = this; d && depth < TemplateManager::MAX_DIRECTORY_DEPTH + 1; d = d->Parent)
        chain[depth++] = d;
    uint32_t length = 0;
    // The chain was collected from this directory upwards, so it is read backwards to print the
    // root first.
    while (depth--)
    {
        const EntityTemplateDirectory* d = chain[depth];
        // A nameless directory adds no component (a "/" would make a device path).
        if ((!d->Parent && !includeRoot) || !d->Name || !*d->Name)
            continue;
        Append(buffer, bufferSize, length, d->Name);
        Append(buffer, bufferSize, length, "/");
    }
}

void EntityTemplateDirectory::AddSubdirectory(EntityTemplateDirectory* directory)
{
    if (!BR_CHECK(directory))
        return;
    ScopedCriticalSection lock(gTemplateManager.GetMutex());
    // The name must be set before this call, as both the array position and the hash entry depend
    // on it. UpperBound places a newcomer after equal names, so an equal one would be the direct
    // left neighbour, which is all the assertion has to look at.
    const int ind = Subdirectories.UpperBound(directory, DirectoryLess);
    auto cmp = [&](const EntityTemplateDirectory* other) { return strcasecmp(TextOf(directory->Name), TextOf(other->Name)); };
    BR_ASSERT(ind==0 || cmp(Subdirectories[ind-1])!=0);
    directory->Parent = this;
    Subdirectories.Insert(ind, directory);
    // A repeated name is not indexed. The index then counts fewer entries than the array, which is
    // what sends lookups to the binary search.
    if (!SubdirectoryIndex.Find(NameOfDirectory::Get(directory)))
        SubdirectoryIndex.Add(directory);
}

// Works like AddSubdirectory, with FileName as the key. The GUID index is not touched; that takes
// a separate AddStubToGUIDIndex.
void EntityTemplateDirectory::AddStub(EntityTemplateStub* stub)
{
    if (!BR_CHECK(stub))
        return;
    ScopedCriticalSection lock(gTemplateManager.GetMutex());
    const int ind = EntityTemplateStubs.UpperBound(stub, StubNameLess);
    auto cmp = [&](const EntityTemplateStub* other) { return strcasecmp(TextOf(stub->FileName), TextOf(other->FileName)); };
    BR_ASSERT(ind==0 || cmp(EntityTemplateStubs[ind-1])!=0);
    stub->Directory = this;
    EntityTemplateStubs.Insert(ind, stub);
    if (!StubIndex.Find(NameOfStub::Get(stub)))
        StubIndex.Add(stub);
}

void EntityTemplateDirectory::IndexEntries()
{
    // In array order: of two equal names the first, as the sorted search finds.
    SubdirectoryIndex.Clear();
    for (EntityTemplateDirectory* child : Subdirectories)
        if (!SubdirectoryIndex.Find(NameOfDirectory::Get(child)))
            SubdirectoryIndex.Add(child);
    StubIndex.Clear();
    for (EntityTemplateStub* stub : EntityTemplateStubs)
        if (!StubIndex.Find(NameOfStub::Get(stub)))
            StubIndex.Add(stub);
}

bool EntityTemplateDirectory::UnloadTemplates(bool recursive)
{
    ScopedCriticalSection lock(gTemplateManager.GetMutex());
    bool all = true;
    // Unload stands before "&& all" on purpose: the other way round, the first stub still in use
    // would stop the rest from being unloaded. The recursion below follows the same order.
    for (EntityTemplateStub* stub : EntityTemplateStubs)
        all = stub->Unload() && all;
    if (recursive)
        for (EntityTemplateDirectory* child : Subdirectories)
            all = child->UnloadTemplates(true) && all;
    return all;
}

// ---------------------------------------------------------------------------
// TemplateManager

TemplateManager::~TemplateManager() { BR_ASSERT(!Initialized); }

void TemplateManager::Init(bool binaryDataMode)
{
    GameConsole::Print(0, 2, "TemplateManager::Init");
    if (Initialized)
        return;
    if (binaryDataMode)
    {
        static const char* const CatalogueName = "Templates/TemplateInfo.Bin";
        FileReader file;
        // If the file cannot be opened, Root stays null and the manager still becomes initialized,
        // so path lookups answer null and Close still runs.
        if (file.Open(CatalogueName, nullptr, nullptr, 0))
        {
            TemplateBinaryReader reader(file, file.GetSize());
            ScopedCriticalSection lock(Mutex);
            // A catalogue that fails halfway is dropped whole, including the stubs and directories
            // already read.
            if (!ReadCatalogue(reader, CatalogueName))
                DestroyCatalogue();
        }
    }
    else
    {
        ScopedCriticalSection lock(Mutex);
        Root = new EntityTemplateDirectory();
        // Allocated with new[] because the directory destructor frees Name with delete[]. The
        // sizeof counts the terminator, so 10 bytes are copied.
        Root->Name = new char[sizeof("templates")];
        std::memcpy(Root->Name, "templates", sizeof("templates"));
        ScanDirectory(Root, "templates");
    }
    Initialized = true;
    DefaultShaderPresetName = "Default";
}

// Expects the template count, then for each template a size and that many bytes, then the
// directory tree. On failure it leaves the partial result in the members for the caller to
// destroy.
bool TemplateManager::ReadCatalogue(TemplateBinaryReader& reader, const char* fileName)
{
    BR_ASSERT(!Root && TemplateStubsByGUID.Size()==0);
    uint32_t count = 0;
    // Each record has at least its 4-byte size, so 100 remaining bytes can describe 25 templates
    // at most. A larger count is rejected before memory is reserved for it.
    if (!reader.ReadU32(count) || count > reader.GetRemaining() / 4)
    {
        GameConsole::PrintError(2, "Unable to read template directory %s: %u templates cannot fit", fileName, count);
        return false;
    }
    TemplateStubsByGUID.SetMaxSize(TemplateStubsByGUID.Size() + static_cast<int>(count));
    const RTTIPropertyManager* manager = EntityTemplateStub::BuildPropertyManager();
    DynArray<char> record;
    for (uint32_t i = 0; i < count; ++i)
    {
        EntityTemplateStub* stub = new EntityTemplateStub();
        // Added before its record is read, so that a failure further down leaves the stub where
        // DestroyCatalogue finds and deletes it.
        TemplateStubsByGUID.Add(stub);
        uint32_t size = 0;
        if (!reader.ReadU32(size) || size > reader.GetRemaining())
        {
            GameConsole::PrintError(2, "Unable to read template directory %s: record %u runs past the file", fileName, i);
            return false;
        }
        // An empty record leaves the stub as made, as solid data of size 0 does.
        if (size == 0)
            continue;
        record.Resize(static_cast<int>(size));
        if (!reader.Read(record.GetData(), size))
        {
            GameConsole::PrintError(2, "Unable to read template directory %s: record %u is short", fileName, i);
            return false;
        }
        // The property reader must consume exactly the stored size; a shorter or longer result
        // means the record does not match the properties registered for the stub.
        const uint32_t used =
            manager->ReadBinary(record.GetData(), record.GetData() + size, stub, SERIALIZATIONFLAG_LOADINGTHREAD);
        if (used != size)
        {
            GameConsole::PrintError(2, "Unable to read template directory %s: record %u is malformed", fileName, i);
            return false;
        }
    }
    // Must come before the tree is read, because ReadDirectoryNode finds its stubs by binary
    // search on the GUID.
    EnsureSorted(TemplateStubsByGUID, StubGUIDLess, "templates by GUID");
    Root = new EntityTemplateDirectory();
    if (!ReadDirectoryNode(reader, Root, 0))
    {
        GameConsole::PrintError(2, "Unable to read template directory %s: the directory tree is malformed", fileName);
        return false;
    }
    return true;
}

bool TemplateManager::ReadDirectoryNode(TemplateBinaryReader& reader, EntityTemplateDirectory* directory,
                                        uint32_t depth)
{
    // The root is depth 0, so up to 256 levels may lie below it. The limit also bounds the
    // recursion on malformed data.
    if (depth > MAX_DIRECTORY_DEPTH)
        return false;
    BR_ASSERT(!directory->Name && directory->Subdirectories.Size()==0 && directory->EntityTemplateStubs.Size()==0);
    uint32_t nameLength = 0;
    if (!reader.ReadU32(nameLength) || nameLength > reader.GetRemaining())
        return false;
    // The stored length includes the terminator, so "props" takes 6 bytes and the last must be 0.
    // A length of 0 leaves the directory nameless.
    if (nameLength)
    {
        char* name = new char[nameLength];
        if (!reader.Read(name, nameLength) || name[nameLength - 1] != 0)
        {
            delete[] name;
            return false;
        }
        directory->Name = name;
    }
    uint32_t stubCount = 0;
    // Stubs are listed as 16-byte GUIDs, so the count cannot exceed a sixteenth of what is left.
    if (!reader.ReadU32(stubCount) || stubCount > reader.GetRemaining() / 16)
        return false;
    for (uint32_t i = 0; i < stubCount; ++i)
    {
        SimpleGUID guid;
        if (!reader.Read(guid.Bytes, 16))
            return false;
        EntityTemplateStub* stub = FindStubByGUID(guid);
        // A GUID without a record in the catalogue is skipped and reading goes on.
        if (!stub)
            continue;
        // A stub belongs to one directory, which deletes it.
        if (stub->Directory)
        {
            GameConsole::PrintWarning(2, "Template %s is listed in two directories; the second is ignored",
                                      TextOf(stub->FileName));
            continue;
        }
        stub->Directory = directory;
        directory->EntityTemplateStubs.Add(stub);
    }
    uint32_t childCount = 0;
    // The smallest child is three 4-byte numbers: name length, stub count and child count. With 24
    // bytes left, at most 2 children fit.
    if (!reader.ReadU32(childCount) || childCount > reader.GetRemaining() / 12)
        return false;
    for (uint32_t i = 0; i < childCount; ++i)
    {
        EntityTemplateDirectory* child = new EntityTemplateDirectory();
        child->Parent = directory;
        // Linked before it is read, so that deleting Root also frees a child whose reading failed.
        directory->Subdirectories.Add(child);
        if (!ReadDirectoryNode(reader, child, depth + 1))
            return false;
    }
    // Entries were appended in file order without AddStub or AddSubdirectory. Children get their
    // names while being read, so sorting has to wait until here, and the hash indexes come last
    // because they favour the first of equal names.
    EnsureSorted(directory->EntityTemplateStubs, StubNameLess, "templates by name");
    EnsureSorted(directory->Subdirectories, DirectoryLess, "directories by name");
    directory->IndexEntries();
    return true;
}

void TemplateManager::ScanDirectory(EntityTemplateDirectory* directory, const char* path)
{
    FileIterator iterator;
    if (!iterator.Open(path, "*"))
        return;
    while (const char* entry = iterator.GetNextFileName())
    {
        // Following "." or ".." would make the recursion enter the same directories again.
        if (!strcasecmp(entry, ".") || !strcasecmp(entry, "..") || !strcasecmp(entry, ".svn"))
            continue;
        char child[ResourceManager::MAX_NAME];
        const int n = std::snprintf(child, sizeof(child), "%s/%s", path, entry);
        // snprintf returns the length it needed; a path that did not fit is skipped, because the
        // cut text could name something else.
        if (n < 0 || static_cast<size_t>(n) >= sizeof(child))
            continue;
        if (iterator.IsDirectory())
        {
            EntityTemplateDirectory* sub = new EntityTemplateDirectory();
            const size_t length = std::strlen(entry);
            sub->Name = new char[length + 1];
            std::memcpy(sub->Name, entry, length + 1);
            directory->AddSubdirectory(sub);
            ScanDirectory(sub, child);
            continue;
        }
        const char* dot = std::strrchr(entry, '.');
        if (dot && strcasecmp(dot, ".template") == 0)
            // The editor form's header is not read on this platform; the data
            // set uses the compiled catalogue.
            GameConsole::PrintError(2, "Unable to load template entity from file: %s/%s", path, entry);
    }
}

void TemplateManager::DeleteUnownedStubs()
{
    DynArray<EntityTemplateStub*> unowned;
    for (EntityTemplateStub* stub : TemplateStubsByGUID)
    {
        // Without the flag the destructor leaves the array alone, which is emptied below before
        // the first delete.
        stub->StubFlags &= static_cast<uint8_t>(~STUBFLAG_INDEXED);
        if (!stub->Directory)
            unowned.Add(stub);
    }
    TemplateStubsByGUID.Clear();
    for (EntityTemplateStub* stub : unowned)
        delete stub;
}

void TemplateManager::DestroyCatalogue()
{
    ScopedCriticalSection lock(Mutex);
    // Must precede the deletion of the tree: it reads Directory from every stub in the array, and
    // deleting Root frees the stubs that directories own.
    DeleteUnownedStubs();
    delete Root;
    Root = nullptr;
    TemplateStubsByGUID.Reset();
}

void TemplateManager::Close()
{
    if (!Initialized)
        return;
    DefaultShaderPresetName = NameString::Null;
    DeleteUnusedOptimizedStubs();
    // Compound templates that contain each other (a cycle the entities refuse
    // to expand) hold references to each other that no eviction frees: they
    // let go of their elements first, so that all of them are unused.
    ReleaseCompoundElementTemplates();
    UnloadUnusedTemplates();
    DestroyCatalogue();
    Initialized = false;
}

bool TemplateManager::ReleaseCompoundElementTemplates()
{
    DynArray<CompoundTemplate*> compounds;
    {
        ScopedCriticalSection lock(Mutex);
        // dynamic_cast on a null Template yields null, so stubs holding nothing are passed over.
        for (EntityTemplateStub* stub : TemplateStubsByGUID)
            if (auto* compound = dynamic_cast<CompoundTemplate*>(stub->Template))
            {
                // Keeps the compound alive after the lock is dropped: releasing one compound's
                // elements may give up the last other reference to a compound later in the list.
                compound->AddResourceReference();
                compounds.Add(compound);
            }
    }
    for (CompoundTemplate* compound : compounds)
    {
        compound->ReleaseElementTemplates();
        compound->ReleaseResourceReference();
    }
    return compounds.Size() > 0;
}

// Returns the first position holding this GUID, or -1; the caller needs the array sorted by GUID.
int TemplateManager::FindStubIndex(const SimpleGUID& guid) const
{
    const int ind = TemplateStubsByGUID.LowerBound(guid, [](const EntityTemplateStub* s, const SimpleGUID& key) {
        return s->GUID.Compare(key) < 0;
    });
    return ind < TemplateStubsByGUID.Size() && TemplateStubsByGUID[ind]->GUID == guid ? ind : -1;
}

EntityTemplateStub* TemplateManager::FindStubByGUID(const SimpleGUID& guid) const
{
    const int ind = FindStubIndex(guid);
    return ind >= 0 ? TemplateStubsByGUID[ind] : nullptr;
}

EntityTemplate* TemplateManager::FindTemplateByName(const char* path, bool load)
{
    if (!path || !Root)
        return nullptr;
    EntityTemplateStub* stub = Root->FindStubByPath(path);
    return stub ? stub->GetTemplate(load) : nullptr;
}

EntityTemplate* TemplateManager::FindTemplateByGUID(const SimpleGUID& guid, bool load)
{
    EntityTemplateStub* stub = FindStubByGUID(guid);
    return stub ? stub->GetTemplate(load) : nullptr;
}

EntityTemplate* TemplateManager::AcquireTemplate(const char* path, bool onLoaderThread)
{
    EntityTemplate* acquired = nullptr;
    {
        ScopedCriticalSection lock(Mutex);
        EntityTemplateStub* stub = path && Root ? Root->FindStubByPath(path) : nullptr;
        bool created = false;
        acquired = stub ? stub->Acquire(created) : nullptr;
    }
    // Loaded outside the mutex, so a load that needs the catalogue can run.
    if (acquired)
        acquired->EnsureLoaded(onLoaderThread);
    return acquired;
}

EntityTemplate* TemplateManager::AcquireTemplateByGUID(const SimpleGUID& guid, bool onLoaderThread)
{
    EntityTemplate* acquired = nullptr;
    bool created = false;
    {
        ScopedCriticalSection lock(Mutex);
        EntityTemplateStub* stub = FindStubByGUID(guid);
        acquired = stub ? stub->Acquire(created) : nullptr;
    }
    // An existing template is returned in its present load state, whereas AcquireTemplate calls
    // EnsureLoaded in both cases.
    if (acquired && created)
        acquired->EnsureLoaded(onLoaderThread);
    return acquired;
}

// True means that the path names a stub, not that its template was created or has finished
// loading.
bool TemplateManager::PrefetchTemplate(const char* path)
{
    if (!path || !*path || !Root)
        return false;
    EntityTemplateStub* stub = Root->FindStubByPath(path);
    if (!stub)
        return false;
    stub->Prefetch();
    return true;
}

// On false, ownership stays with the caller, who has to dispose of the stub. On true, its GUID
// must not change while it is listed.
bool TemplateManager::AddStubToGUIDIndex(EntityTemplateStub* stub)
{
    ScopedCriticalSection lock(Mutex);
    if (!stub || (stub->StubFlags & STUBFLAG_INDEXED) || FindStubIndex(stub->GUID) >= 0)
        return false;
    const int ind = TemplateStubsByGUID.UpperBound(stub, StubGUIDLess);
    TemplateStubsByGUID.Insert(ind, stub);
    stub->StubFlags |= STUBFLAG_INDEXED;
    return true;
}

void TemplateManager::RemoveStubFromGUIDIndex(EntityTemplateStub* stub)
{
    ScopedCriticalSection lock(Mutex);
    if (!stub || !(stub->StubFlags & STUBFLAG_INDEXED))
        return;
    int ind = TemplateStubsByGUID.LowerBound(stub->GUID, [](const EntityTemplateStub* s, const SimpleGUID& key) {
        return s->GUID.Compare(key) < 0;
    });
    // LowerBound stops at the first of several equal GUIDs, so the loop steps through that run
    // until it meets this very stub.
    while (ind < TemplateStubsByGUID.Size() && TemplateStubsByGUID[ind]->GUID == stub->GUID &&
           TemplateStubsByGUID[ind] != stub)
        ++ind;
    auto cmp = [&](const EntityTemplateStub* other) { return other->GUID.Compare(stub->GUID); };
    if (BR_CHECK(ind < TemplateStubsByGUID.Size() && cmp(TemplateStubsByGUID[ind])==0))
        TemplateStubsByGUID.Remove(ind);
    stub->StubFlags &= static_cast<uint8_t>(~STUBFLAG_INDEXED);
}

void TemplateManager::LoadOptimizedTemplates(const char* sceneName, const char* directory, uint32_t variation)
{
    Time start;
    start.LoadHardwareTime();
    FileReader file;
    if (!sceneName || !file.Open(sceneName, "opt", directory, 0))
        return;
    const uint32_t size = file.GetSize();
    // Version and count take 4 bytes each, so nothing shorter can hold a header.
    if (size < 8)
        return;
    TemplateBinaryReader reader(file, size);
    uint32_t version = 0, count = 0;
    reader.ReadU32(version);
    if (version < MIN_OPT_VERSION)
    {
        GameConsole::PrintError(9, "Wrong opt file version %s", sceneName);
        return;
    }
    reader.ReadU32(count);
    // Every record needs at least its mask and its length.
    if (count > reader.GetRemaining() / 8)
    {
        GameConsole::PrintError(9, "Optimized template pack %s lists %u records in %u bytes", sceneName, count, size);
        return;
    }
    if (!BR_CHECK(gResourceManager.IsRunning() && "Optimized templates load on the resource loader thread"))
        return;
    DynArray<uint32_t> masks;
    masks.Resize(static_cast<int>(count));
    if (count && !reader.Read(masks.GetData(), count * 4))
        return;

    // The reader is a local of this function, so the global pointer to it is valid only until it
    // is reset below, after the batch has been flushed.
    GOptimizedTemplateReader = &reader;
    DynArray<Resource*> batch;
    batch.Resize(static_cast<int>(count));
    DynArray<EntityTemplateStub*> newStubs;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Skipped records keep a null slot, so a position in the batch is still the record's index
        // in the pack.
        batch[i] = nullptr;
        // Each mask bit stands for one variation modulo 32: mask 0x0A has bits 1 and 3 set, so
        // variations 3 and 35 take the record and variation 2 does not.
        if (variation != 255 && !(masks[i] & (1u << (variation % 32))))
            continue;
        EntityTemplateStub* stub = new EntityTemplateStub();
        stub->CreateOptimizedTemplate(i, ENTITY_MESH);
        if (!stub->Template)
        {
            delete stub;
            continue;
        }
        stub->Template->SetStub(stub);
        batch[i] = stub->Template;
        newStubs.Add(stub);
    }
    gResourceManager.RequestLoadBatch(batch.GetData(), count);
    // The templates must be loaded before the next block, which copies each GUID out of its
    // template.
    gResourceManager.Flush();
    for (uint32_t i = 0; i < count; ++i)
        if (batch[i])
            BR_ASSERT(batch[i]->__IsLoaded());

    {
        ScopedCriticalSection lock(Mutex);
        for (EntityTemplateStub* stub : newStubs)
        {
            stub->UpdateFromTemplate();
            // A pack stub lives in the index only: one the index refuses (a
            // GUID listed already, or none) would be lost, so it goes now.
            if (stub->GUID.IsZero() || !AddStubToGUIDIndex(stub))
                delete stub;
        }
    }
    GOptimizedTemplateReader = nullptr;
    file.Close();
    GameConsole::Print(0, 2, "LoadOptimizedTemplates in %f sec", static_cast<double>(SecondsSince(start)));
}

void TemplateManager::UnloadUnusedTemplates()
{
    Time start;
    start.LoadHardwareTime();
    {
        ScopedCriticalSection lock(Mutex);
        // The result is ignored: templates still used by entities stay with their stubs, and the
        // rest lose the stub's reference.
        if (Root)
            Root->UnloadTemplates(true);
    }
    // Pack stubs belong to no directory, so the walk from Root does not reach them. Eviction
    // follows both steps, once the stubs have given up their references.
    DeleteUnusedOptimizedStubs();
    gResourceManager.EvictResources(0xFFFFFFFDu, 0, 0, 0);
    ResourceManager::FlushRendererTasks(false);
    gResourceManager.Flush();
    GameConsole::Print(0, 2, "Unused templates unloaded in %f sec", static_cast<double>(SecondsSince(start)));
}

void TemplateManager::DeleteUnusedOptimizedStubs()
{
    ResourceManager::FlushRendererTasks(false);
    ScopedCriticalSection lock(Mutex);
    int kept = 0;
    for (int i = 0; i < TemplateStubsByGUID.Size(); ++i)
    {
        EntityTemplateStub* stub = TemplateStubsByGUID[i];
        // Unload is tried on pack stubs alone, since the flag test comes first; a catalogue stub
        // is kept here even when its template is unused.
        if ((stub->StubFlags & STUBFLAG_OPTIMIZED) && stub->Unload())
        {
            // Cleared so that the destructor does not remove an entry from the array this loop is
            // compacting.
            stub->StubFlags &= static_cast<uint8_t>(~STUBFLAG_INDEXED);
            delete stub;
        }
        else
            TemplateStubsByGUID[kept++] = stub;
    }
    // Survivors were moved down in order, so the array stays sorted: with an unused pack stub P,
    // [A, P, B] becomes [A, B, B] and is cut to 2 entries.
    TemplateStubsByGUID.Resize(kept);
}
