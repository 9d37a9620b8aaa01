// The engine's mount-point file system and the owning handles of its streams.
//
// A full path begins with a mount name ("common/scripts/Main.lua"); a path
// beginning with "/" names a device file directly. Every operation runs under
// one recursive lock, so any thread may mount, open and test files; streams and
// handles themselves belong to one thread at a time.
#pragma once

#include "Core/InputStream.h"
#include "Core/MountPoint.h"

#include <cstdint>
#include <string>

// Open flags. Bit 0 picks the CRC-guarded kinds for device files.
enum : uint32_t
{
    FILESYSTEMFLAG_CRC = 1,
};

// Longest full path or mount name, with its terminating zero.
constexpr uint32_t FILESYSTEM_MAX_PATH = 4096;

class FileSystem
{
public:
    static bool MountDirectory(const char* mountName, const char* directory);
    // Mounts a packed container, or adds its files to the container already
    // mounted under that name.
    static bool MountContainer(const char* mountName, const char* dataFilePath, uint32_t containerId,
                               uint32_t hashMultiplier, uint32_t extraFileCount);
    static MountPoint* FindMount(const char* mountName);
    // Deletes the preheated stream and every mount point.
    static void UnmountAll();

    // Joins directory, path and extension into `buffer`; returns the length.
    // A result that does not fit leaves the buffer empty and returns 0.
    static uint32_t BuildPath(char* buffer, uint32_t bufferSize, const char* path, const char* extension,
                              const char* directory);
    static void GetMountName(char* buffer, uint32_t bufferSize, const char* path);
    static bool IsAbsolutePath(const char* path);

    // New streams owned by the caller, or null. Invalid streams are never returned.
    static InputStream* OpenInputStream(const char* path, const char* extension, const char* directory,
                                        uint32_t flags);
    static OutputStream* OpenOutputStream(const char* path, const char* extension, const char* directory,
                                          uint32_t flags);
    static bool GetPhysicalPath(const char* path, const char* extension, const char* directory, char* buffer,
                                uint32_t bufferSize);
    static bool FileExists(const char* path, const char* extension, const char* directory);
    // True when the directory was created (false also when it exists).
    static bool CreateDirectory(const char* path, const char* directory);

    // Announces the file that will be opened next, so that it can be opened ahead.
    static void SetPreheatRequest(const char* path, const char* extension, const char* directory, uint32_t flags);
    // Opens the announced file ahead of use; called by container streams once all
    // their data has been requested.
    static void PreheatInputStream();
};

// The largest file a reader of the engine takes whole into memory (scenes,
// fonts, configurations, XML, localisation tables); readers with a bound of
// their own (textures, saves) or that stream are not held to it.
constexpr uint32_t FILE_MAX_WHOLE_READ = 64u * 1024 * 1024;

// Owns one input stream or none; destroying the reader deletes the stream.
class FileReader
{
public:
    FileReader() {}
    FileReader(const char* path, const char* extension, const char* directory, uint32_t flags);
    virtual ~FileReader();

    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool Open(const char* path, const char* extension, const char* directory, uint32_t flags);
    void Close();
    bool IsOpen() const { return Stream != nullptr; }
    // True only when all `length` bytes were delivered; a null buffer skips them.
    bool Read(void* buffer, uint32_t length);
    uint32_t GetSize();
    // True when the open file holds at most `limit` bytes, the most its reader
    // can use. Otherwise prints "File %s: %u bytes, more than the %u bytes its
    // reader takes; refused" (naming the file) and the reader refuses it
    // before it allocates. False without a file.
    bool FitsReader(uint32_t limit);
    // The full path given to the last Open; empty before.
    const char* GetPath() const { return Path.c_str(); }
    uint64_t GetStreamValue();
    virtual FILE* DetachFile(bool release);
    InputStream* GetStream() { return Stream; }

private:
    InputStream* Stream = nullptr;
    std::string Path;
};

// Owns one output stream or none; destroying the writer deletes the stream.
class FileWriter
{
public:
    FileWriter() {}
    FileWriter(const char* path, const char* extension, const char* directory, uint32_t flags);
    virtual ~FileWriter();

    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool Open(const char* path, const char* extension, const char* directory, uint32_t flags);
    void Close();
    bool IsOpen() const { return Stream != nullptr; }
    // Nothing happens for length 0 or without a stream (false).
    bool Write(const void* data, uint32_t length);
    virtual FILE* GetFile();

private:
    OutputStream* Stream = nullptr;
};

// Walks the entries of a directory in a mount ("." and ".." may appear).
class FileIterator
{
public:
    FileIterator() {}
    FileIterator(const char* path, const char* pattern);
    ~FileIterator();

    FileIterator(const FileIterator&) = delete;
    FileIterator& operator=(const FileIterator&) = delete;

    bool Open(const char* path, const char* pattern);
    // Next name or null at the end; valid until the next call.
    const char* GetNextFileName();
    bool IsDirectory();

private:
    MountPointIterator* Iterator = nullptr;
};
