/*
 * Resolves paths and opens files, either straight from the device or through named mounts. A path
 * is first joined and normalised; an absolute one goes to the device, while the first component of
 * a relative one selects a mount that receives the rest. The mount table and a single stream
 * opened ahead of time sit in one shared state behind one lock. FileReader, FileWriter and
 * FileIterator are thin owners that delete whatever they obtained here.
 */
#include "Core/FileSystem.h"

#include "Core/Container/ContainerMountPoint.h"
#include "Core/CrcFile.h"
#include "Core/CriticalSection.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/PhysicalFileReader.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Paths are expected to use '/' by the time they are split or tested; the asserts below look for
// this character.
const char DIR_SEP_ERR = '\\';

bool IsSeparator(char c)
{
    // The dot counts as a separator, so BuildPath also trims things like "./" in front and "." at
    // the end.
    return c == '.' || c == '/' || c == '\\';
}

// Global state: created on first use, before main, and torn down at exit.
struct FileSystemState
{
    CriticalSection Lock;
    std::vector<MountPoint*> Mounts;  // sorted by name, ignoring case
    std::string PreheatRequestPath;
    uint32_t PreheatRequestFlags = 0;
    bool PreheatRequested = false;
    // Owned here until OpenInputStream hands it to a caller whose path matches PreheatedPath.
    InputStream* PreheatedStream = nullptr;
    std::string PreheatedPath;

    // Container streams and mounts talk to the reader when they are deleted, so
    // the reader is built first and therefore outlives this state at exit.
    FileSystemState() { PhysicalFileReader::Get(); }
    ~FileSystemState() { Clear(); }

    void Clear()
    {
        // The stream goes first because it may have come from one of the mounts deleted below. A
        // pending preheat request is not touched and survives.
        delete PreheatedStream;
        PreheatedStream = nullptr;
        PreheatedPath.clear();
        for (MountPoint* mount : Mounts)
            delete mount;
        Mounts.clear();
    }
};

FileSystemState& State()
{
    static FileSystemState state;
    return state;
}

// Number of mount names that compare less than or equal to `name`.
size_t InsertPosition(const std::vector<MountPoint*>& mounts, const char* name)
{
    // Binary search for the upper bound. With "art", "maps" and "sound" mounted, both "MAPS" and
    // "music" give 2: an existing mount is found at position - 1, and a new one inserted at the
    // position keeps the order.
    size_t low = 0;
    size_t high = mounts.size();
    while (low < high)
    {
        const size_t mid = (low + high) / 2;
        if (strcasecmp(mounts[mid]->GetName(), name) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

MountPoint* FindMountLocked(const char* name)
{
    // The caller must hold the lock, as the table may change otherwise.
    const std::vector<MountPoint*>& mounts = State().Mounts;
    const size_t position = InsertPosition(mounts, name);
    if (position > 0 && strcasecmp(mounts[position - 1]->GetName(), name) == 0)
        return mounts[position - 1];
    return nullptr;
}

// Builds the full path and refuses paths that would leave their mount: a ".."
// component, or a relative path that the leading-dot rule would turn into a
// device path ("../x" alone becomes "/x").
bool BuildFullPath(char* buffer, const char* path, const char* extension, const char* directory)
{
    // The buffer must hold FILESYSTEM_MAX_PATH characters. A length of 0 covers both an empty and
    // an overlong path, and both are refused.
    const uint32_t length = FileSystem::BuildPath(buffer, FILESYSTEM_MAX_PATH, path, extension, directory);
    if (!length)
        return false;
    if (buffer[0] == '/')
    {
        const bool fromDirectory = directory && *directory;
        // The first non-empty part decides whether an absolute result was asked for. A path "\x"
        // without a directory is normalised to "/x" but refused here, since it did not start with
        // '/'.
        const char* origin = fromDirectory ? directory : path;
        return origin && origin[0] == '/';
    }
    return !PathHasParentComponent(buffer);
}

// Splits a relative full path into its mount name and the rest behind it.
const char* SplitMount(const char* fullPath, char* mountName)
{
    // "data/maps/a.bin" gives the mount "data" and the rest "/maps/a.bin", with its leading slash.
    // Without a slash the rest is an empty string.
    FileSystem::GetMountName(mountName, FILESYSTEM_MAX_PATH, fullPath);
    return fullPath + std::strlen(mountName);
}

InputStream* DiscardInvalid(InputStream* stream)
{
    // Takes ownership: a stream that failed to open is deleted and becomes null, so callers have
    // just one failure to test for.
    if (stream && !stream->IsValid())
    {
        delete stream;
        return nullptr;
    }
    return stream;
}

OutputStream* DiscardInvalid(OutputStream* stream)
{
    if (stream && !stream->IsValid())
    {
        delete stream;
        return nullptr;
    }
    return stream;
}

InputStream* OpenDeviceInputStream(const char* path, uint32_t flags)
{
    // Chosen here for device paths only; a mount receives the flags and deals with them itself.
    if (flags & FILESYSTEMFLAG_CRC)
        return new CrcFileInputStream(path);
    return new PhysicalFileInputStream(path);
}

OutputStream* OpenDeviceOutputStream(const char* path, uint32_t flags)
{
    if (flags & FILESYSTEMFLAG_CRC)
        return new CrcFileOutputStream(path);
    return new PhysicalFileOutputStream(path);
}
}  // namespace

bool FileSystem::MountDirectory(const char* mountName, const char* directory)
{
    if (!mountName || !directory)
        return false;
    FileSystemState& state = State();
    // Held from the search to the insertion, so the position found stays correct.
    ScopedCriticalSection lock(state.Lock);
    const size_t position = InsertPosition(state.Mounts, mountName);
    if (position > 0 && strcasecmp(state.Mounts[position - 1]->GetName(), mountName) == 0)
    {
        GameConsole::PrintWarning(2, "Mount point %s already mounted", mountName);
        return false;
    }
    GameConsole::Print(0, 2, "Mounting directory %s to %s", directory, mountName);
    DirectoryMountPoint* mount = new DirectoryMountPoint(mountName, directory);
    // Checked before insertion, so a mount that failed to open never enters the table.
    if (!mount->IsValid())
    {
        GameConsole::PrintWarning(2, "Unable to mount directory: %s", directory);
        delete mount;
        return false;
    }
    state.Mounts.insert(state.Mounts.begin() + static_cast<std::ptrdiff_t>(position), mount);
    return true;
}

bool FileSystem::MountContainer(const char* mountName, const char* dataFilePath, uint32_t containerId,
                                uint32_t hashMultiplier, uint32_t extraFileCount)
{
    if (!mountName || !dataFilePath)
        return false;
    FileSystemState& state = State();
    ScopedCriticalSection lock(state.Lock);
    const size_t position = InsertPosition(state.Mounts, mountName);
    if (position > 0 && strcasecmp(state.Mounts[position - 1]->GetName(), mountName) == 0)
    {
        MountPoint* existing = state.Mounts[position - 1];
        GameConsole::Print(0, 2, "Adding extra files to mounted container %s at %s", dataFilePath, mountName);
        // A name that is already in use does not fail at once as it does in MountDirectory: the
        // existing mount is first offered the container as extra files, and its answer decides the
        // result.
        if (!existing->AddExtraFiles(dataFilePath, containerId, hashMultiplier, extraFileCount))
        {
            GameConsole::PrintWarning(2, "Mount point %s already mounted", mountName);
            return false;
        }
        return true;
    }
    GameConsole::Print(0, 2, "Mounting container %s at %s", dataFilePath, mountName);
    ContainerMountPoint* mount =
        new ContainerMountPoint(mountName, dataFilePath, containerId, hashMultiplier, extraFileCount);
    if (!mount->IsValid())
    {
        GameConsole::PrintWarning(2, "Unable to mount container: %s", dataFilePath);
        delete mount;
        return false;
    }
    GameConsole::Print(1, 2, "Container mounted successfully: %s", dataFilePath);
    state.Mounts.insert(state.Mounts.begin() + static_cast<std::ptrdiff_t>(position), mount);
    return true;
}

MountPoint* FileSystem::FindMount(const char* mountName)
{
    if (!mountName)
        return nullptr;
    FileSystemState& state = State();
    // The lock covers only the lookup. The mount still belongs to the table, so the returned
    // pointer is good only until UnmountAll.
    ScopedCriticalSection lock(state.Lock);
    return FindMountLocked(mountName);
}

void FileSystem::UnmountAll()
{
    FileSystemState& state = State();
    ScopedCriticalSection lock(state.Lock);
    // Drops the preheated stream as well, and leaves pointers obtained from FindMount dangling.
    state.Clear();
}

uint32_t FileSystem::BuildPath(char* buffer, uint32_t bufferSize, const char* path, const char* extension,
                               const char* directory)
{
    if (!BR_CHECK(bufferSize>0) || !buffer)
        return 0;
    std::string result;
    auto stripTrailing = [&result]() {
        while (!result.empty() && IsSeparator(result.back()))
            result.pop_back();
    };
    // Directory "data/", path "./maps/a" and extension "bin" give "data/maps/a.bin" and the length
    // 15.
    if (directory)
    {
        result = directory;
        stripTrailing();
    }
    if (path)
    {
        const bool empty = result.empty();
        const char* p = path;
        // Without a directory only dots are skipped, so a leading '/' survives and the path stays
        // absolute. Behind a directory slashes are skipped too, because the join adds its own.
        while (*p && (empty ? *p == '.' : IsSeparator(*p)))
            ++p;
        if (*p)
        {
            if (!empty)
                result += '/';
            result += p;
        }
        stripTrailing();
    }
    if (extension)
    {
        const char* e = extension;
        while (*e && IsSeparator(*e))
            ++e;
        if (*e)
        {
            result += '.';
            result += extension;
        }
    }
    // The equal case is refused too, as the terminator needs one more byte. A path that does not
    // fit is never cut short: the buffer becomes an empty string and the result is 0.
    if (result.size() >= bufferSize)
    {
        buffer[0] = 0;
        return 0;
    }
    // Done last, on the joined result, so backslashes from any of the parts are converted.
    for (char& c : result)
        if (c == '\\')
            c = '/';
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return static_cast<uint32_t>(result.size());
}

void FileSystem::GetMountName(char* buffer, uint32_t bufferSize, const char* path)
{
    if (!buffer || !bufferSize)
        return;
    uint32_t len = 0;
    if (path)
    {
        // Leaves room for the terminator, so a name that is too long is cut to bufferSize - 1
        // characters. An absolute or null path gives an empty name.
        while (path[len] && path[len] != '/' && len + 1 < bufferSize)
        {
            BR_ASSERT(path[len]!=DIR_SEP_ERR);
            buffer[len] = path[len];
            ++len;
        }
    }
    buffer[len] = 0;
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    if (!path)
        return false;
    BR_ASSERT(!strchr(path,DIR_SEP_ERR));
    return path[0] == '/';
}

InputStream* FileSystem::OpenInputStream(const char* path, const char* extension, const char* directory,
                                         uint32_t flags)
{
    FileSystemState& state = State();
    // Held for the whole open, so no mount can be removed meanwhile and the preheated stream goes
    // to one caller only.
    ScopedCriticalSection lock(state.Lock);
    char fullPath[FILESYSTEM_MAX_PATH];
    if (!BuildFullPath(fullPath, path, extension, directory))
        return nullptr;

    if (state.PreheatedStream)
    {
        // On a match the caller becomes the owner, and the flags of this call play no part since
        // the stream is already open. On a mismatch there is just a warning; the stream stays for
        // a later request and this one opens normally.
        if (strcasecmp(state.PreheatedPath.c_str(), fullPath) == 0)
        {
            InputStream* stream = state.PreheatedStream;
            state.PreheatedStream = nullptr;
            state.PreheatedPath.clear();
            return stream;
        }
        GameConsole::PrintWarning(
            2, "Preheated stream conflict. Serious performance degradation occured! Expected: %s, got: %s",
            state.PreheatedPath.c_str(), fullPath);
    }

    // Device paths skip the mounts altogether, including the "sequenced" one below.
    if (IsAbsolutePath(fullPath))
        return DiscardInvalid(OpenDeviceInputStream(fullPath, flags));

    char mountName[FILESYSTEM_MAX_PATH];
    const char* rest = SplitMount(fullPath, mountName);
    InputStream* stream = nullptr;
    // This mount is asked first for each relative path, whichever mount the path names. It gets
    // the rest without the mount name. If it has no valid stream to offer, the named mount is
    // used.
    if (MountPoint* sequenced = FindMountLocked("sequenced"))
        stream = DiscardInvalid(sequenced->OpenInputStream(rest, flags));
    if (!stream)
    {
        MountPoint* mount = FindMountLocked(mountName);
        if (!mount)
            return nullptr;
        stream = DiscardInvalid(mount->OpenInputStream(rest, flags));
    }
    return stream;
}

OutputStream* FileSystem::OpenOutputStream(const char* path, const char* extension, const char* directory,
                                           uint32_t flags)
{
    FileSystemState& state = State();
    ScopedCriticalSection lock(state.Lock);
    char fullPath[FILESYSTEM_MAX_PATH];
    if (!BuildFullPath(fullPath, path, extension, directory))
        return nullptr;
    if (IsAbsolutePath(fullPath))
        return DiscardInvalid(OpenDeviceOutputStream(fullPath, flags));
    char mountName[FILESYSTEM_MAX_PATH];
    const char* rest = SplitMount(fullPath, mountName);
    // Writing goes to the named mount alone; "sequenced" takes part only in reading.
    MountPoint* mount = FindMountLocked(mountName);
    if (!mount)
        return nullptr;
    return DiscardInvalid(mount->OpenOutputStream(rest, flags));
}

bool FileSystem::GetPhysicalPath(const char* path, const char* extension, const char* directory, char* buffer,
                                 uint32_t bufferSize)
{
    if (!BR_CHECK(bufferSize>0) || !buffer)
        return false;
    FileSystemState& state = State();
    ScopedCriticalSection lock(state.Lock);
    char fullPath[FILESYSTEM_MAX_PATH];
    if (!BuildFullPath(fullPath, path, extension, directory))
        return false;
    if (IsAbsolutePath(fullPath))
    {
        std::snprintf(buffer, bufferSize, "%s", fullPath);
        return true;
    }
    char mountName[FILESYSTEM_MAX_PATH];
    const char* rest = SplitMount(fullPath, mountName);
    MountPoint* mount = FindMountLocked(mountName);
    // The named mount decides whether the rest has a physical path; an unknown mount gives false.
    return mount && mount->GetPhysicalPath(rest, buffer, bufferSize);
}

bool FileSystem::FileExists(const char* path, const char* extension, const char* directory)
{
    FileSystemState& state = State();
    ScopedCriticalSection lock(state.Lock);
    char fullPath[FILESYSTEM_MAX_PATH];
    if (!BuildFullPath(fullPath, path, extension, directory))
        return false;
    if (IsAbsolutePath(fullPath))
    {
        // For device paths, existing means that the file can be opened for reading; the handle is
        // closed again at once.
        FILE* file = OpenRegularFileForReading(fullPath);
        if (!file)
            return false;
        std::fclose(file);
        return true;
    }
    char mountName[FILESYSTEM_MAX_PATH];
    const char* rest = SplitMount(fullPath, mountName);
    MountPoint* mount = FindMountLocked(mountName);
    // Asks only the named mount and not "sequenced", which OpenInputStream would try first.
    return mount && mount->FileExists(rest);
}

bool FileSystem::CreateDirectory(const char* path, const char* directory)
{
    char physical[FILESYSTEM_MAX_PATH];
    // Works only where the path maps to a physical one, so a mount that cannot supply it makes
    // this fail.
    if (!GetPhysicalPath(path, nullptr, directory, physical, sizeof(physical)))
        return false;
    for (char* c = physical; *c; ++c)
        if (*c == '\\')
            *c = '/';
    // Creates one level: the parent must exist, and a directory that is already there counts as
    // failure. The process umask still reduces the mode.
    return mkdir(physical, 0777) == 0;
}

void FileSystem::SetPreheatRequest(const char* path, const char* extension, const char* directory, uint32_t flags)
{
    FileSystemState& state = State();
    ScopedCriticalSection lock(state.Lock);
    char fullPath[FILESYSTEM_MAX_PATH];
    // Only joins the path; whether it is acceptable is decided when PreheatInputStream opens it.
    // An empty or overlong path leaves an empty string, which cancels the request below. A new
    // request replaces one that is still pending.
    BuildPath(fullPath, sizeof(fullPath), path, extension, directory);
    state.PreheatRequestPath = fullPath;
    state.PreheatRequestFlags = flags;
    state.PreheatRequested = fullPath[0] != 0;
}

void FileSystem::PreheatInputStream()
{
    FileSystemState& state = State();
    ScopedCriticalSection lock(state.Lock);
    if (!state.PreheatRequested)
        return;
    // Must happen before the open below, which would otherwise find the old stream and return it
    // or warn about a conflict.
    if (state.PreheatedStream)
    {
        GameConsole::PrintWarning(2, "Previous preheated stream not consumed. Serious performance degradation occured!");
        delete state.PreheatedStream;
        state.PreheatedStream = nullptr;
        state.PreheatedPath.clear();
    }
    const std::string path = state.PreheatRequestPath;
    const uint32_t flags = state.PreheatRequestFlags;
    // Cleared before the attempt, so each request is tried once and a failure is not repeated on
    // the next call. The path was copied above because the original is emptied here.
    state.PreheatRequested = false;
    state.PreheatRequestPath.clear();
    // OpenInputStream takes the same lock again on this thread, so the lock has to allow nested
    // entry. The path is already complete, hence no extension or directory.
    InputStream* stream = OpenInputStream(path.c_str(), nullptr, nullptr, flags);
    if (stream)
    {
        state.PreheatedStream = stream;
        state.PreheatedPath = path;
    }
    else
    {
        GameConsole::PrintWarning(2, "Cannot preheat input stream: %s. Serious performance degradation occured!",
                                  path.c_str());
    }
}

// ---------------------------------------------------------------------------

FileReader::FileReader(const char* path, const char* extension, const char* directory, uint32_t flags)
{
    // A null path leaves the reader closed, ready for a later Open.
    if (path)
        Open(path, extension, directory, flags);
}

FileReader::~FileReader()
{
    Close();
}

bool FileReader::Open(const char* path, const char* extension, const char* directory, uint32_t flags)
{
    // Releases the previous stream first, so a reader can be reused without leaking it.
    Close();
    char fullPath[FILESYSTEM_MAX_PATH];
    // Kept even if the open fails; FitsReader uses it to name the file in its message.
    Path = FileSystem::BuildPath(fullPath, sizeof(fullPath), path, extension, directory) ? fullPath : "";
    Stream = FileSystem::OpenInputStream(path, extension, directory, flags);
    return Stream != nullptr;
}

void FileReader::Close()
{
    delete Stream;
    // Reset so that Close can be called again, as the destructor does after an explicit Close.
    Stream = nullptr;
}

bool FileReader::Read(void* buffer, uint32_t length)
{
    return Stream && Stream->Read(buffer, length);
}

uint32_t FileReader::GetSize()
{
    return Stream ? Stream->GetSize() : 0;
}

bool FileReader::FitsReader(uint32_t limit)
{
    if (!Stream)
        return false;
    // The limit itself is allowed: with a limit of 65536, a file of 65536 bytes passes and one of
    // 65537 is refused with an error. A closed reader also gives false, but without a message.
    const uint32_t size = Stream->GetSize();
    if (size <= limit)
        return true;
    GameConsole::PrintError(2, "File %s: %u bytes, more than the %u bytes its reader takes; refused", Path.c_str(),
                            size, limit);
    return false;
}

uint64_t FileReader::GetStreamValue()
{
    // The value is the stream's file time, or 0 when nothing is open.
    return Stream ? Stream->GetFileTime() : 0;
}

FILE* FileReader::DetachFile(bool release)
{
    // The stream object remains with the reader and is still deleted by Close.
    return Stream ? Stream->DetachFile(release) : nullptr;
}

FileWriter::FileWriter(const char* path, const char* extension, const char* directory, uint32_t flags)
{
    if (path)
        Open(path, extension, directory, flags);
}

FileWriter::~FileWriter()
{
    Close();
}

bool FileWriter::Open(const char* path, const char* extension, const char* directory, uint32_t flags)
{
    Close();
    Stream = FileSystem::OpenOutputStream(path, extension, directory, flags);
    return Stream != nullptr;
}

void FileWriter::Close()
{
    delete Stream;
    Stream = nullptr;
}

bool FileWriter::Write(const void* data, uint32_t length)
{
    // Writing zero bytes reports false, just as writing to a closed writer does, so callers with
    // optional data should test the length themselves.
    if (!length || !Stream)
        return false;
    return Stream->Write(data, length);
}

FILE* FileWriter::GetFile()
{
    return Stream ? Stream->GetFile() : nullptr;
}

FileIterator::FileIterator(const char* path, const char* pattern)
{
    Open(path, pattern);
}

FileIterator::~FileIterator()
{
    delete Iterator;
}

bool FileIterator::Open(const char* path, const char* pattern)
{
    // Open expects an iterator that holds nothing yet; one that is still there is deleted before
    // the new lookup.
    BR_ASSERT(!Iterator);
    delete Iterator;
    Iterator = nullptr;
    FileSystemState& state = State();
    ScopedCriticalSection lock(state.Lock);
    char fullPath[FILESYSTEM_MAX_PATH];
    // Only mounted directories can be listed; an absolute path gives false.
    if (!BuildFullPath(fullPath, path, nullptr, nullptr) || FileSystem::IsAbsolutePath(fullPath))
        return false;
    char mountName[FILESYSTEM_MAX_PATH];
    const char* rest = SplitMount(fullPath, mountName);
    MountPoint* mount = FindMountLocked(mountName);
    if (!mount)
        return false;
    Iterator = mount->CreateFileIterator(rest, pattern);
    // An invalid iterator is dropped here, so the methods below need to test only the pointer.
    if (Iterator && !Iterator->IsValid())
    {
        delete Iterator;
        Iterator = nullptr;
    }
    return Iterator != nullptr;
}

const char* FileIterator::GetNextFileName()
{
    // Without an open iterator this gives null, so a loop that runs until null ends at once.
    return Iterator ? Iterator->GetNextFileName() : nullptr;
}

bool FileIterator::IsDirectory()
{
    return Iterator && Iterator->IsDirectory();
}
