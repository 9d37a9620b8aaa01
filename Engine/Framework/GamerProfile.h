// GamerProfile: the engine's base of a player profile. It keeps named records
// of player data in the profile's folder of the writable "project" mount, each
// in two stamped copies ("<file>" and "<file>.alt"): a save overwrites one copy
// and a load takes the other, so a save that is cut short never destroys the
// last good copy.
//
// Saves are compressed and written on the resource loader thread; the game
// thread only hands the buffer over. Loads and the destructor wait until every
// queued save is written.
//
// Record file (little-endian): u32 id, u32 version, u32 stamp, u32 raw size,
// zlib stream of the data, u32 CRC-32 of the bytes from the raw size to the end
// of the stream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class Thread;

class GamerProfile : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(GamerProfile)

public:
    enum
    {
        PROFILE_RPCTASK_SAVE = 0,
    };
    // Longest profile, subfolder or file name a save accepts.
    static constexpr uint32_t MAX_NAME_LENGTH = 1024;
    // Largest record a load inflates.
    static constexpr uint32_t MAX_RAW_SIZE = 64u << 20;

    GamerProfile();
    // Hands queued render tasks on, then waits until every queued save of any
    // profile has been written.
    ~GamerProfile() override;

    // Waits for queued saves, forgets the profile's Lua object and deletes it.
    // The way to destroy a profile: a queued save calls the virtual operations
    // of the whole object, so no part of it may go before the saves are done.
    virtual void Release();
    virtual const char* GetLuaClassName() const { return "GamerProfile"; }
    // Once: marks the profile initialised, takes the name (the empty name is
    // allowed), resets the records. The extra argument is unused.
    virtual bool Init(const NameString& profileName, uint32_t extra = 0);
    // True while a save of any profile is queued or being written.
    virtual bool IsSaving() const;

    // The loader thread's half of Save; reads the save from the message.
    virtual void SaveTask(uint32_t taskId, Thread& thread);
    virtual void ResetData() = 0;
    virtual void LoadData() = 0;

    // One copy of a record. The base stores nothing; LocalGamerProfile keeps
    // the copies as files. WriteFile answers whether the copy was written;
    // ReadFile hands a CountedMalloc payload (raw size field and stream) to
    // the caller and sets the stamp as soon as it is read.
    virtual bool WriteFile(const char* profileName, const char* fileName, uint32_t id, uint32_t version,
                           uint32_t stamp, const void* payload, uint32_t payloadSize, const char* subfolder);
    virtual bool ReadFile(const char* profileName, const char* fileName, uint32_t id, uint32_t version,
                          void*& payload, uint32_t& payloadSize, uint32_t& stamp, const char* subfolder);

    virtual void OnBeforeSave(const char* profileName) { (void)profileName; }
    virtual void OnAfterSave(bool written) { (void)written; }
    virtual void OnBeforeLoad(const char* profileName) { (void)profileName; }
    virtual void OnAfterLoad() {}

    // Game thread. Queues a save of `size` bytes and takes the buffer, which
    // must come from CountedMalloc. Raises `stamp` by one and writes with that
    // stamp over the older copy, or over the newer one with `overwriteNewest`;
    // a copy the last load of the record found unreadable is written first,
    // whatever its stamp. Size 0 writes nothing and leaves the stamp alone.
    // `writtenLine` (lines apart by "\n", at most MAX_WRITTEN_LINE characters,
    // cut beyond) is printed once the copy is in its place, and not at all
    // when the write fails.
    void Save(const char* fileName, uint32_t id, uint32_t version, void* data, uint32_t size, uint32_t& stamp,
              const char* subfolder, bool overwriteNewest, const char* writtenLine = nullptr);
    static constexpr uint32_t MAX_WRITTEN_LINE = 511;
    // Game thread. Waits for queued saves, then reads the newer readable copy
    // (the older one with `preferOlder`). True with a CountedMalloc buffer
    // the caller frees, its size and the copy's stamp; false with null.
    bool Load(const char* fileName, uint32_t id, uint32_t version, void*& data, uint32_t& size, uint32_t& stamp,
              const char* subfolder, bool preferOlder);
    // Whether a record's inflated bytes read whole; called on the game thread.
    using RecordCheck = std::function<bool(const void* data, uint32_t size)>;
    // As Load, but a copy whose bytes `readsWhole` refuses counts as
    // unreadable like one that fails its checksum: the other copy is taken,
    // and the refused one is what the next save of the record replaces. The
    // stamp then covers the refused copy too (it is set even when no copy
    // reads), so the next save is newer than every copy on the device.
    bool Load(const char* fileName, uint32_t id, uint32_t version, void*& data, uint32_t& size, uint32_t& stamp,
              const char* subfolder, bool preferOlder, const RecordCheck& readsWhole);

    bool IsInitialized() const { return Initialized; }
    const NameString& GetProfileName() const { return ProfileName; }

    // The thread that writes saves; null (the default) is the resource loader.
    // A thread that is not running gets its saves written at once instead.
    static void SetSaveThread(Thread* thread);
    // Blocks until every queued save has been written.
    static void WaitForPendingSaves();

protected:
    bool Initialized = false;
    NameString ProfileName;

private:
    // Copies the last load found whole on the device but unreadable (they do
    // not inflate, or their record does not read); game thread only.
    std::vector<std::string> UnreadableCopies;

private:
    struct SaveRequest;
    static void RunSaveTask(Thread& thread, uint32_t taskId);
    void ExecuteSave(SaveRequest& request);
    // "<subfolder>/<file>" or "<file>": the key of a copy in UnreadableCopies.
    static std::string CopyKey(const char* subfolder, const char* fileName);
    bool TakeUnreadableMark(const std::string& key);
    // Inflates a payload read by ReadFile (its size header, then a zlib
    // stream); a header that disagrees with the stream's own end is said in a
    // line naming the copy `name` and the stream is read as it ends. Null,
    // with a line, when the stream is broken or inflates past MAX_RAW_SIZE.
    static void* InflatePayload(const void* payload, uint32_t payloadSize, uint32_t& rawSize, const char* name);
};

// The profile that keeps its copies as files in "project":
// "<profile>/<file>" or "<profile>/<subfolder>/<file>".
class LocalGamerProfile : public GamerProfile
{
    RTTI_DECLARE_CLASS(LocalGamerProfile)

public:
    // Waits for queued saves while the file operations still exist.
    ~LocalGamerProfile() override;

    // Written beside the target and renamed over it, so a crash mid-write
    // leaves the previous file whole.
    bool WriteFile(const char* profileName, const char* fileName, uint32_t id, uint32_t version, uint32_t stamp,
                   const void* payload, uint32_t payloadSize, const char* subfolder) override;
    bool ReadFile(const char* profileName, const char* fileName, uint32_t id, uint32_t version, void*& payload,
                  uint32_t& payloadSize, uint32_t& stamp, const char* subfolder) override;
};

// Writes a file of the "project" mount as a whole or not at all: bytes go to
// "<path>.tmp", Commit flushes them to the device and renames the file over
// the target. Dropped without Commit, the temporary file is removed.
class ProjectFileWriter
{
public:
    explicit ProjectFileWriter(const char* path);
    ~ProjectFileWriter();

    ProjectFileWriter(const ProjectFileWriter&) = delete;
    ProjectFileWriter& operator=(const ProjectFileWriter&) = delete;

    bool IsOpen() const;
    // False once any write failed; later writes are skipped.
    bool Write(const void* data, uint32_t length);
    bool Commit();
    // Removes the temporary file a writer of that path left behind when the
    // process died before its rename (none: nothing happens).
    static void RemoveStaleTemporary(const char* path);

private:
    void Discard();

    char Path[FILESYSTEM_MAX_PATH];
    char TempPath[FILESYSTEM_MAX_PATH];
    FileWriter Writer;
    bool Failed = false;
};
