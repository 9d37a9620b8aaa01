// TemplateManager: the catalogue of entity templates. Every template of the
// data set is known by a stub (file name, GUID, entity type) in a directory
// tree, and by GUID through a sorted index; the manager creates, loads,
// shares and unloads the templates themselves on demand. On the device the
// catalogue is "Templates/TemplateInfo.Bin"; per scene an optimised template
// pack adds templates that live in the index only.
//
// The manager's own recursive mutex guards the tree, the stubs and the index;
// it is taken before the resource mutex, never after it.
#pragma once

#include <cstdint>

#include "Core/CriticalSection.h"
#include "Core/DynArray.h"
#include "Core/NoCaseHashIndex.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"

class EntityTemplate;
class EntityTemplateDirectory;
class TemplateBinaryReader;

// StubFlags bits.
enum : uint8_t
{
    STUBFLAG_OPTIMIZED = 1,  // from an optimised pack
    STUBFLAG_INDEXED = 2,    // listed in TemplateStubsByGUID (and removed by its destructor)
};

class EntityTemplateStub
{
public:
    RTTI_DECLARE_RECORD(EntityTemplateStub)

    EntityTemplateStub() = default;
    // Gives up its template and leaves the index (when indexed).
    ~EntityTemplateStub();
    EntityTemplateStub(const EntityTemplateStub&) = delete;
    EntityTemplateStub& operator=(const EntityTemplateStub&) = delete;

    // The directory path (or "/" without directory) and the file name.
    void GetPath(char* buffer, uint32_t bufferSize, bool includeRoot) const;
    // Creates the template (the stub's resource reference) and requests its
    // load without waiting.
    void Prefetch();
    // The template; with `load` it is created and waited for when needed.
    EntityTemplate* GetTemplate(bool load);
    // Under the manager mutex: the template with one resource reference for
    // the caller; `created` says it was made here (and still needs its load).
    EntityTemplate* Acquire(bool& created);
    // Gives the template up unless entities use it; true when it holds none.
    bool Unload();
    void UpdateFromTemplate();
    // Makes the pack template "#optimizedtemplate%03d" of the record (no load).
    void CreateOptimizedTemplate(uint32_t recordIndex, uint32_t entityType);

    EntityTemplateDirectory* Directory = nullptr;
    char* FileName = nullptr;  // owned
    SimpleGUID GUID;
    uint32_t Type = 0;
    uint8_t StubFlags = 0;
    EntityTemplate* Template = nullptr;

private:
    // Under the mutex: creates the template and its stub reference.
    void CreateTemplate();
};

class EntityTemplateDirectory
{
public:
    EntityTemplateDirectory() = default;
    // Under the manager mutex: deletes the subdirectories and the stubs.
    ~EntityTemplateDirectory();
    EntityTemplateDirectory(const EntityTemplateDirectory&) = delete;
    EntityTemplateDirectory& operator=(const EntityTemplateDirectory&) = delete;

    // The stub of a relative path ('/' or '\\' between components, any case);
    // null on any miss or empty component.
    EntityTemplateStub* FindStubByPath(const char* path) const;
    // The directory chain from the top down, each name followed by '/'.
    void GetPath(char* buffer, uint32_t bufferSize, bool includeRoot) const;
    // Sorted inserts (the directory takes ownership).
    void AddSubdirectory(EntityTemplateDirectory* directory);
    void AddStub(EntityTemplateStub* stub);
    // Unloads every stub (and those below when asked); true when all did.
    bool UnloadTemplates(bool recursive);

    // Rebuilds the hash indexes from the arrays (after they were filled
    // directly, as the catalogue reader does).
    void IndexEntries();

    char* Name = nullptr;  // owned
    EntityTemplateDirectory* Parent = nullptr;
    DynArray<EntityTemplateDirectory*> Subdirectories;  // owned, by Name ignoring case
    DynArray<EntityTemplateStub*> EntityTemplateStubs;  // owned, by FileName ignoring case

    // Hash indexes beside the arrays, one entry per name. A lookup uses an
    // index only while it covers its whole array; otherwise (entries added
    // to the array directly, a name listed twice) it searches the array.
    struct NameOfDirectory
    {
        static const char* Get(const EntityTemplateDirectory* d) { return d->Name ? d->Name : ""; }
    };
    struct NameOfStub
    {
        static const char* Get(const EntityTemplateStub* s) { return s->FileName ? s->FileName : ""; }
    };
    NoCaseHashIndex<EntityTemplateDirectory, NameOfDirectory> SubdirectoryIndex;
    NoCaseHashIndex<EntityTemplateStub, NameOfStub> StubIndex;
};

class TemplateManager
{
public:
    // Name of the optimised template pack extension and the version it needs.
    static constexpr uint32_t MIN_OPT_VERSION = 61;
    // Deepest directory nesting a catalogue may describe.
    static constexpr uint32_t MAX_DIRECTORY_DEPTH = 256;

    TemplateManager() = default;
    // Reports "!Initialized".
    ~TemplateManager();
    TemplateManager(const TemplateManager&) = delete;
    TemplateManager& operator=(const TemplateManager&) = delete;

    // Reads "Templates/TemplateInfo.Bin" in binary-data mode, else scans the
    // "templates" directory. Without a catalogue every lookup answers null.
    void Init(bool binaryDataMode);
    void Close();
    bool IsInitialized() const { return Initialized; }

    // Lookups by path relative to the root (without the root's name) or GUID.
    EntityTemplate* FindTemplateByName(const char* path, bool load);
    EntityTemplate* FindTemplateByGUID(const SimpleGUID& guid, bool load);
    // One resource reference for the caller, or null; the template is loaded
    // here (onLoaderThread false) or by the loader thread.
    EntityTemplate* AcquireTemplate(const char* path, bool onLoaderThread);
    EntityTemplate* AcquireTemplateByGUID(const SimpleGUID& guid, bool onLoaderThread);
    bool PrefetchTemplate(const char* path);
    EntityTemplateStub* FindStubByGUID(const SimpleGUID& guid) const;

    // Loads the scene's optimised template pack (variation 255: every record).
    void LoadOptimizedTemplates(const char* sceneName, const char* directory, uint32_t variation);
    void UnloadUnusedTemplates();
    void DeleteUnusedOptimizedStubs();
    // Makes every loaded compound template release its element templates;
    // true when there was one.
    bool ReleaseCompoundElementTemplates();

    bool AddStubToGUIDIndex(EntityTemplateStub* stub);
    void RemoveStubFromGUIDIndex(EntityTemplateStub* stub);

    CriticalSection& GetMutex() { return Mutex; }
    EntityTemplateDirectory* GetRoot() const { return Root; }
    const DynArray<EntityTemplateStub*>& GetStubsByGUID() const { return TemplateStubsByGUID; }

private:
    bool ReadCatalogue(TemplateBinaryReader& reader, const char* fileName);
    bool ReadDirectoryNode(TemplateBinaryReader& reader, EntityTemplateDirectory* directory, uint32_t depth);
    void ScanDirectory(EntityTemplateDirectory* directory, const char* path);
    // Deletes the stubs that no directory owns and empties the index.
    void DeleteUnownedStubs();
    void DestroyCatalogue();
    int FindStubIndex(const SimpleGUID& guid) const;

    CriticalSection Mutex;
    bool Initialized = false;
    EntityTemplateDirectory* Root = nullptr;
    DynArray<EntityTemplateStub*> TemplateStubsByGUID;  // by SimpleGUID::Compare
};

extern TemplateManager gTemplateManager;
