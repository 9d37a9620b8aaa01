/*
 * Keeps blobs by key, in a map in memory or as one file per key in a directory, or counts as
 * absent. The state sits in a single locked object shared by the methods. It starts absent, so a
 * mode has to be chosen before DefaultStore returns anything but null. In directory mode a table
 * of fingerprints remembers what the store last wrote, removed or saw; Synchronize compares it
 * with a fresh scan and calls the handler when they differ, so the store's own changes are not
 * reported as external ones.
 */
#include "iPhone/UbiquitousKeyValueStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "Core/Crc.h"
#include "Core/Memory.h"

namespace
{
enum class Mode
{
    Absent,
    Memory,
    Directory,
};

// Size and checksum stand in for a blob's content, so changes can be noticed without keeping the
// old bytes in memory.
struct Fingerprint
{
    uint32_t Size;
    uint32_t Crc;
    bool operator!=(const Fingerprint& other) const { return Size != other.Size || Crc != other.Crc; }
};

// Longest escaped key with its terminator.
const uint32_t kMaxFileName = UbiquitousKeyValueStore::MAX_KEY_LENGTH * 3 + 1;
// Files being written carry this prefix, which no escaped key begins with.
const char kTempPrefix[] = ".tmp-";

struct StoreState
{
    std::mutex Lock;
    Mode CurrentMode = Mode::Absent;
    std::string Directory;
    std::map<std::string, std::string> MemoryBlobs;
    // What the directory held after our own last change or look.
    std::map<std::string, Fingerprint> Known;
    UbiquitousKeyValueStore::ExternalChangeHandler Handler = nullptr;
    void* HandlerContext = nullptr;
};

// Allocated and not destroyed, so calls made while other static objects are being torn down still
// find a valid mutex and maps.
StoreState& State()
{
    static StoreState* state = new StoreState();  // lives to the end of the process
    return *state;
}

// Spelled out as ranges rather than with isalnum, whose answer depends on the locale; the file
// names must not.
bool IsPlain(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Lower-case digits are refused because EscapeKey writes upper case: accepting "%2f" beside "%2F"
// would let two files stand for one key.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length is counted in bytes, so a key in UTF-8 may hold fewer characters than the limit.
bool ValidKey(const char* key) { return key && *key && std::strlen(key) <= UbiquitousKeyValueStore::MAX_KEY_LENGTH; }

std::string FilePath(const StoreState& state, const char* name) { return state.Directory + "/" + name; }

// Reads a whole blob file of at most MAX_VALUE_SIZE bytes.
bool ReadBlobFile(const std::string& path, std::string& out)
{
    // Without blocking: a named pipe in the blob's place is refused by the type check.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<uint64_t>(info.st_size) <= UbiquitousKeyValueStore::MAX_VALUE_SIZE;
    if (ok)
    {
        out.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        // Reads up to the size found by fstat. A file that shrinks meanwhile gives an early end
        // and counts as a failure; bytes appended later are not read. On failure the output may
        // hold partial data.
        while (ok && done < out.size())
        {
            const ssize_t n = read(fd, &out[done], out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                done += static_cast<size_t>(n);
        }
    }
    close(fd);
    return ok;
}

bool WriteAll(int fd, const void* data, uint32_t length)
{
    const char* bytes = static_cast<const char*>(data);
    uint32_t done = 0;
    while (done < length)
    {
        const ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

// Written beside the target and renamed over it: a reader sees the old blob or
// the new one, never part of one.
bool WriteBlobFile(const StoreState& state, const char* name, const void* data, uint32_t length)
{
    const std::string path = FilePath(state, name);
    const std::string temp = FilePath(state, (std::string(kTempPrefix) + name).c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The data is flushed before the rename; otherwise a system crash could leave the final name
    // on a file whose content never reached the disk.
    const bool ok = WriteAll(fd, data, length) && fsync(fd) == 0;
    close(fd);
    if (!ok || rename(temp.c_str(), path.c_str()) != 0)
    {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

Fingerprint FingerprintOf(const std::string& bytes)
{
    return {static_cast<uint32_t>(bytes.size()), Crc32(GetDefaultCrcTable(), bytes.data(), bytes.size())};
}

// Every blob file of the directory by key.
std::map<std::string, Fingerprint> ScanDirectory(const StoreState& state)
{
    std::map<std::string, Fingerprint> found;
    DIR* directory = opendir(state.Directory.c_str());
    // A directory that cannot be opened looks the same as an empty one.
    if (!directory)
        return found;
    char key[UbiquitousKeyValueStore::MAX_KEY_LENGTH + 1];
    std::string bytes;
    while (const dirent* entry = readdir(directory))
    {
        // Names that are not exact escaped keys are skipped. That covers ".", ".." and the
        // temporary files, since a dot is not a plain character.
        if (!UbiquitousKeyValueStore::UnescapeKey(entry->d_name, key, sizeof(key)))
            continue;
        if (ReadBlobFile(FilePath(state, entry->d_name), bytes))
            found[key] = FingerprintOf(bytes);
    }
    closedir(directory);
    return found;
}

// Expects the lock held and returns with it released. The handler is copied first and called
// unlocked, because the mutex is not recursive and a handler that reads the store would otherwise
// deadlock.
void Notify(StoreState& state, std::unique_lock<std::mutex>& lock)
{
    const UbiquitousKeyValueStore::ExternalChangeHandler handler = state.Handler;
    void* context = state.HandlerContext;
    lock.unlock();
    if (handler)
        handler(context);
}
}  // namespace

// Plain characters stay and other bytes become a percent sign and two hex digits: "a/b c" gives
// "a%2Fb%20c". A slash can therefore never reach the path, and distinct keys get distinct names.
bool UbiquitousKeyValueStore::EscapeKey(const char* key, char* out, uint32_t outSize)
{
    if (!ValidKey(key) || !out || outSize == 0)
        return false;
    static const char digits[] = "0123456789ABCDEF";
    uint32_t n = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(key); *c; ++c)
    {
        const uint32_t need = IsPlain(*c) ? 1 : 3;
        // Using >= keeps a byte for the terminator: a one-letter key needs outSize of at least 2.
        // On failure the output is left unterminated.
        if (n + need >= outSize)
            return false;
        if (need == 1)
            out[n++] = static_cast<char>(*c);
        else
        {
            out[n++] = '%';
            out[n++] = digits[*c >> 4];
            out[n++] = digits[*c & 15];
        }
    }
    out[n] = 0;
    return true;
}

// Accepts exactly what EscapeKey can produce, so key and file name map one to one. "%2F" gives 2 *
// 16 + 15 = 47, the slash, while "%41" is refused because "A" would have been written plainly.
bool UbiquitousKeyValueStore::UnescapeKey(const char* name, char* out, uint32_t outSize)
{
    if (!name || !*name || !out || outSize == 0)
        return false;
    uint32_t n = 0;
    for (const char* c = name; *c;)
    {
        unsigned char value;
        if (*c == '%')
        {
            const int high = HexValue(c[1]);
            // The second digit is read only if the first was valid, so a name ending in a percent
            // sign is not read past its terminator.
            const int low = high >= 0 ? HexValue(c[2]) : -1;
            value = static_cast<unsigned char>(high * 16 + low);
            // Only the one spelling EscapeKey gives, and never a NUL.
            if (low < 0 || value == 0 || IsPlain(value))
                return false;
            c += 3;
        }
        else if (IsPlain(static_cast<unsigned char>(*c)))
            value = static_cast<unsigned char>(*c++);
        else
            return false;
        if (n + 1 >= outSize || n >= MAX_KEY_LENGTH)
            return false;
        out[n++] = static_cast<char>(value);
    }
    out[n] = 0;
    return true;
}

bool UbiquitousKeyValueStore::UseDirectory(const char* directory)
{
    StoreState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    // Set before the checks, so a failed call leaves the store absent and not in its former mode.
    state.CurrentMode = Mode::Absent;
    state.MemoryBlobs.clear();
    state.Known.clear();
    if (!directory || !*directory)
        return false;
    // Creates the last path component only; missing parents make the call fail.
    if (mkdir(directory, 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    if (stat(directory, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    state.Directory = directory;
    // "/data/kv//" becomes "/data/kv", while the root "/" keeps its slash.
    while (state.Directory.size() > 1 && state.Directory.back() == '/')
        state.Directory.pop_back();
    // Files already present count as known, so the next Synchronize does not report them as
    // changes.
    state.Known = ScanDirectory(state);
    state.CurrentMode = Mode::Directory;
    return true;
}

void UbiquitousKeyValueStore::UseMemory()
{
    StoreState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    state.MemoryBlobs.clear();
    state.Known.clear();
    state.CurrentMode = Mode::Memory;
}

void UbiquitousKeyValueStore::Remove()
{
    StoreState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    state.MemoryBlobs.clear();
    state.Known.clear();
    state.CurrentMode = Mode::Absent;
}

bool UbiquitousKeyValueStore::IsClassPresent()
{
    StoreState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    return state.CurrentMode != Mode::Absent;
}

UbiquitousKeyValueStore* UbiquitousKeyValueStore::DefaultStore()
{
    static UbiquitousKeyValueStore store;
    return IsClassPresent() ? &store : nullptr;
}

void UbiquitousKeyValueStore::RemoveObjectForKey(const char* key)
{
    // The buffer fits the longest key with every byte escaped, so EscapeKey fails here for an
    // invalid key and not for lack of room.
    char name[kMaxFileName];
    if (!EscapeKey(key, name, sizeof(name)))
        return;
    StoreState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    if (state.CurrentMode == Mode::Memory)
        state.MemoryBlobs.erase(key);
    else if (state.CurrentMode == Mode::Directory)
    {
        unlink(FilePath(state, name).c_str());
        // Forgotten here as well, or the next Synchronize would take the store's own removal for
        // an outside change.
        state.Known.erase(key);
    }
}

bool UbiquitousKeyValueStore::SetDataForKey(const void* data, uint32_t length, const char* key)
{
    char name[kMaxFileName];
    // A null pointer is accepted with length 0 and stores an empty blob, which is different from
    // having no blob.
    if (!EscapeKey(key, name, sizeof(name)) || length > MAX_VALUE_SIZE || (length && !data))
        return false;
    StoreState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    const std::string bytes = data ? std::string(static_cast<const char*>(data), length) : std::string();
    if (state.CurrentMode == Mode::Memory)
    {
        state.MemoryBlobs[key] = bytes;
        return true;
    }
    if (state.CurrentMode != Mode::Directory || !WriteBlobFile(state, name, bytes.data(), length))
        return false;
    // Recorded only after the file is in place, so a failed write leaves the table describing the
    // old blob.
    state.Known[key] = FingerprintOf(bytes);
    return true;
}

// Returns a copy from CountedMalloc that the caller owns, or null with length 0 when the key is
// invalid, missing or unreadable.
void* UbiquitousKeyValueStore::DataForKey(const char* key, uint32_t& length)
{
    length = 0;
    char name[kMaxFileName];
    if (!EscapeKey(key, name, sizeof(name)))
        return nullptr;
    StoreState& state = State();
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(state.Lock);
        if (state.CurrentMode == Mode::Memory)
        {
            const auto found = state.MemoryBlobs.find(key);
            if (found == state.MemoryBlobs.end())
                return nullptr;
            bytes = found->second;
        }
        else if (state.CurrentMode != Mode::Directory || !ReadBlobFile(FilePath(state, name), bytes))
            return nullptr;
    }
    // An empty blob still gets one byte, so its pointer differs from the null of a missing key;
    // length tells the caller it is empty.
    void* copy = CountedMalloc(bytes.empty() ? 1 : bytes.size());
    if (!copy)
        return nullptr;
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    length = static_cast<uint32_t>(bytes.size());
    return copy;
}

bool UbiquitousKeyValueStore::Synchronize()
{
    StoreState& state = State();
    std::unique_lock<std::mutex> lock(state.Lock);
    if (state.CurrentMode != Mode::Directory)
        return false;
    std::map<std::string, Fingerprint> found = ScanDirectory(state);
    // The sizes are compared first, so the loop can walk both sorted maps in step without running
    // off the shorter one. It stops at the first key or fingerprint that differs.
    bool changed = found.size() != state.Known.size();
    for (auto a = found.begin(), b = state.Known.begin(); !changed && a != found.end(); ++a, ++b)
        changed = a->first != b->first || a->second != b->second;
    if (!changed)
        return false;
    // The new picture is stored before the handler runs, so one change is reported once and a
    // Synchronize inside the handler starts from it.
    state.Known.swap(found);
    Notify(state, lock);
    return true;
}

void UbiquitousKeyValueStore::SetExternalChangeHandler(ExternalChangeHandler handler, void* context)
{
    StoreState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    state.Handler = handler;
    state.HandlerContext = context;
}

bool UbiquitousKeyValueStore::ApplyExternalChange(const char* key, const void* data, uint32_t length)
{
    if (!ValidKey(key))
        return false;
    // Null data with length 0 means removal here, whereas SetDataForKey would store an empty blob.
    if (!data && length == 0)
        RemoveObjectForKey(key);
    else if (!SetDataForKey(data, length, key))
        return false;
    StoreState& state = State();
    // Locked only now because the calls above take the same mutex themselves. They also updated
    // the fingerprints, so a later Synchronize does not announce this change a second time.
    std::unique_lock<std::mutex> lock(state.Lock);
    if (state.CurrentMode == Mode::Absent)
        return false;
    Notify(state, lock);
    return true;
}
