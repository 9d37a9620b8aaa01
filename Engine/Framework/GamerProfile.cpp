/*
 * Stores game records as compressed, checksummed files, each in two copies, the named file and its
 * ".alt", which normally take turns so that the previous save survives a failed write. Save hands
 * the caller's buffer to a save thread as a message, and ExecuteSave there packs it, reads the
 * stamps of both copies and replaces one of them. Load waits for queued saves, reads both copies
 * and returns the preferred one that inflates and passes the record check. Two counters shared by
 * all profiles tell whether saves are outstanding, and destruction waits on them.
 * ProjectFileWriter puts each file under a temporary name first and renames it once its bytes have
 * been flushed.
 */
#include "Engine/Framework/GamerProfile.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "Core/Crc.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Thread.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/ResourceManager.h"

namespace
{
const uint8_t kChannel = 2;
const uint32_t kHeaderSize = 16;  // id, version, stamp, raw size
// zlib cannot pack more than about 1032 bytes into one; a header that claims
// more than that is lying.
const uint32_t kMaxInflateRatio = 1032;

// Shared by every profile; the poster raises the first, the writer the second.
std::atomic<uint32_t> gPendingSaves{0};
std::atomic<uint32_t> gCompletedSaves{0};
std::atomic<Thread*> gSaveThread{nullptr};

// A function-local static, so a caller finds the table filled whatever the order of static
// initialisation. It is only read afterwards, which lets the save thread and a loading thread
// share it without a lock.
const CrcTable& ProfileCrcTable()
{
    static const CrcTable table = [] {
        CrcTable t;
        t.Init(CrcDefaultPolynomial);
        return t;
    }();
    return table;
}
// Built before main, with the class description.
[[maybe_unused]] const CrcTable& gProfileCrcTableBeforeMain = ProfileCrcTable();

// Least significant byte first, whatever the processor's own order: 0x01020304 is stored as 04 03
// 02 01. GetU32 must mirror this, or existing files stop reading.
void PutU32(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t GetU32(const uint8_t* in)
{
    // The casts come before the shifts because a uint8_t would promote to a signed int, and a top
    // byte of 0x80 or more shifted by 24 does not fit in one.
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
           (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

uint32_t TextLength(const char* text) { return text ? static_cast<uint32_t>(std::strlen(text)) : 0; }

// "<profile>/<file>" or "<profile>/<subfolder>/<file>"; false when it does not fit.
bool RecordPath(char* buffer, size_t size, const char* profileName, const char* subfolder, const char* fileName)
{
    const int n = (subfolder && *subfolder) ? std::snprintf(buffer, size, "%s/%s/%s", profileName, subfolder, fileName)
                                            : std::snprintf(buffer, size, "%s/%s", profileName, fileName);
    // snprintf returns the length the whole path needs, without its terminator. A result equal to
    // size has therefore already been cut, and a cut path could name a different file.
    return n > 0 && static_cast<size_t>(n) < size;
}

// Waits for the saves of all profiles, not just one. Only equality is tested, so the counters may
// wrap around. A save hook must not call this: its own save is counted as completed only after the
// hooks return, so the wait would never end.
void WaitUntilSavesWritten()
{
    while (gCompletedSaves.load(std::memory_order_acquire) != gPendingSaves.load(std::memory_order_acquire))
        usleep(5000);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Without a thread set through SetSaveThread, saves go to the resource manager's thread.
Thread& SaveThread()
{
    Thread* thread = gSaveThread.load(std::memory_order_acquire);
    return thread ? *thread : gResourceManager;
}
}  // namespace

// All that one save needs, copied out of the caller's arguments so that the names may go away
// while the save is queued. The text arrays start zeroed and have one byte more than the longest
// text, so copying a text without its terminator still leaves it terminated.
struct GamerProfile::SaveRequest
{
    uint32_t Id = 0;
    uint32_t Version = 0;
    uint32_t Stamp = 0;
    void* Data = nullptr;  // CountedMalloc, owned by the request
    uint32_t Size = 0;
    bool OverwriteNewest = false;
    // Copies found unreadable by the last load: bit 0 the base, bit 1 ".alt".
    uint8_t Unreadable = 0;
    char ProfileName[MAX_NAME_LENGTH + 1] = {};
    char Subfolder[MAX_NAME_LENGTH + 1] = {};  // empty: none
    char FileName[MAX_NAME_LENGTH + 1] = {};
    char WrittenLine[MAX_WRITTEN_LINE + 1] = {};  // empty: none
};

RTTI_IMPLEMENT_ABSTRACT_CLASS(GamerProfile, RTTIPropertiesBase, "A player profile")

void GamerProfile::RegisterProperties(RTTIPropertyManager*) {}

GamerProfile::GamerProfile() = default;

GamerProfile::~GamerProfile()
{
    gBrenilRenderer.FlushTasks(false);
    WaitUntilSavesWritten();
}

// The way to destroy a profile: the object is still whole while its queued saves finish, and the
// Lua side lets go of it before the memory is freed.
void GamerProfile::Release()
{
    // Queued saves call this object's virtual operations: they must be done
    // before any derived part is destroyed.
    gBrenilRenderer.FlushTasks(false);
    WaitUntilSavesWritten();
    gLua.ReleaseObject(this);
    delete this;
}

// Works once per object: a second call returns false and leaves the name and the data as they are.
// Load refuses to run before it.
bool GamerProfile::Init(const NameString& profileName, uint32_t)
{
    if (Initialized)
        return false;
    Initialized = true;
    ProfileName = profileName;
    ResetData();
    return true;
}

bool GamerProfile::IsSaving() const
{
    return gPendingSaves.load(std::memory_order_acquire) != gCompletedSaves.load(std::memory_order_acquire);
}

// Affects later saves only; a message already posted stays with the thread it was posted to. Null
// brings back the resource manager's thread.
void GamerProfile::SetSaveThread(Thread* thread) { gSaveThread.store(thread, std::memory_order_release); }

void GamerProfile::WaitForPendingSaves() { WaitUntilSavesWritten(); }

// The base class has no storage: this and ReadFile report failure, and a derived class supplies
// the real pair. ReadFile hands its payload to the caller, who frees it with MemoryFree.
bool GamerProfile::WriteFile(const char*, const char*, uint32_t, uint32_t, uint32_t, const void*, uint32_t,
                             const char*)
{
    return false;
}

bool GamerProfile::ReadFile(const char*, const char*, uint32_t, uint32_t, void*& payload, uint32_t& payloadSize,
                            uint32_t&, const char*)
{
    payload = nullptr;
    payloadSize = 0;
    return false;
}

// Takes ownership of data on every path, refused saves included, so the caller must not use or
// free it afterwards. An empty or refused save leaves stamp alone; otherwise the caller's stamp
// goes up by one before the result of the write is known. A gap in the stamps does no harm, since
// copies are only compared for order.
void GamerProfile::Save(const char* fileName, uint32_t id, uint32_t version, void* data, uint32_t size,
                        uint32_t& stamp, const char* subfolder, bool overwriteNewest, const char* writtenLine)
{
    BR_ASSERT(Initialized);
    if (size == 0)
    {
        MemoryFree(data);
        return;
    }
    // A record needs a profile folder and a file name that fit the message,
    // and no more data than a load will inflate.
    const uint32_t profileLength = TextLength(ProfileName.GetText());
    const uint32_t subfolderLength = TextLength(subfolder);
    const uint32_t fileLength = TextLength(fileName);
    // The line to print is cut to its limit, whereas a name that is too long refuses the whole
    // save: a shortened name would address another record.
    const uint32_t lineLength = std::min(TextLength(writtenLine), MAX_WRITTEN_LINE);
    if (!BR_CHECK(Initialized && data && size <= MAX_RAW_SIZE && profileLength > 0 &&
                  profileLength <= MAX_NAME_LENGTH && fileLength > 0 && fileLength <= MAX_NAME_LENGTH &&
                  subfolderLength <= MAX_NAME_LENGTH))
    {
        MemoryFree(data);
        return;
    }

    ++stamp;
    // Counted before the save is handed over, so that a wait starting now already covers it. An
    // early return added below this point needs its own increment of gCompletedSaves, or later
    // waits never end.
    gPendingSaves.fetch_add(1, std::memory_order_acq_rel);

    uint8_t unreadable = 0;
    {
        // The marks are taken here, on the calling thread, and travel as two bits, so the save
        // thread need not touch the list. Taking them also means that one load steers only the
        // next save of the record.
        const std::string base = CopyKey(subfolder, fileName);
        if (TakeUnreadableMark(base))
            unreadable |= 1;
        if (TakeUnreadableMark(base + ".alt"))
            unreadable |= 2;
    }

    Thread& thread = SaveThread();
    if (!thread.IsRunning())
    {
        // Nobody would ever handle the message: write now.
        SaveRequest request;
        request.Id = id;
        request.Version = version;
        request.Stamp = stamp;
        request.Data = data;
        request.Size = size;
        request.OverwriteNewest = overwriteNewest;
        request.Unreadable = unreadable;
        std::memcpy(request.ProfileName, ProfileName.GetText(), profileLength);
        if (subfolderLength)
            std::memcpy(request.Subfolder, subfolder, subfolderLength);
        std::memcpy(request.FileName, fileName, fileLength);
        if (lineLength)
            std::memcpy(request.WrittenLine, writtenLine, lineLength);
        ExecuteSave(request);
        return;
    }

    const uint64_t profile = reinterpret_cast<uintptr_t>(this);
    const uint64_t buffer = reinterpret_cast<uintptr_t>(data);
    const uint8_t flag = overwriteNewest ? 1 : 0;
    // Counts the bytes written below: 32 for the fixed fields up to the size, then a 4-byte length
    // with each text, and two single bytes. A two-letter profile, no subfolder, a four-letter file
    // and no line give 32 + 6 + 4 + 8 + 2 + 4 = 56. A field added to the message must be added
    // here and in SaveTask too.
    const uint32_t payloadLength = 8 + 4 * 3 + 8 + 4 + (4 + profileLength) + (4 + subfolderLength) +
                                   (4 + fileLength) + 1 + 1 + (4 + lineLength);
    if (!thread.BeginFunctionCall(&GamerProfile::RunSaveTask, PROFILE_RPCTASK_SAVE, payloadLength))
    {
        // No task will run for this save, so the buffer is freed and the save counted as completed
        // here.
        thread.EndMessage();
        MemoryFree(data);
        gCompletedSaves.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    thread.WriteMessageData(&profile, 8);
    thread.WriteMessageData(&id, 4);
    thread.WriteMessageData(&version, 4);
    thread.WriteMessageData(&stamp, 4);
    thread.WriteMessageData(&buffer, 8);
    thread.WriteMessageData(&size, 4);
    thread.WriteMessageData(&profileLength, 4);
    thread.WriteMessageData(ProfileName.GetText(), profileLength);
    thread.WriteMessageData(&subfolderLength, 4);
    if (subfolderLength)
        thread.WriteMessageData(subfolder, subfolderLength);
    thread.WriteMessageData(&fileLength, 4);
    thread.WriteMessageData(fileName, fileLength);
    thread.WriteMessageData(&flag, 1);
    thread.WriteMessageData(&unreadable, 1);
    thread.WriteMessageData(&lineLength, 4);
    if (lineLength)
        thread.WriteMessageData(writtenLine, lineLength);
    thread.EndMessage();
}

// The profile's address leads the message and is taken off here, so SaveTask starts reading at the
// id. The object must still exist when the message is handled, which is why Release and the
// destructors wait.
void GamerProfile::RunSaveTask(Thread& thread, uint32_t taskId)
{
    uint64_t profile = 0;
    if (BR_CHECK(thread.ReadMessageData(&profile, 8) && profile))
        reinterpret_cast<GamerProfile*>(static_cast<uintptr_t>(profile))->SaveTask(taskId, thread);
}

void GamerProfile::SaveTask(uint32_t taskId, Thread& thread)
{
    if (taskId != PROFILE_RPCTASK_SAVE)
    {
        BR_ASSERT(false);
        return;
    }
    GameConsole::Print(1, kChannel, "GamerProfile - PROFILE_RPCTASK_SAVE");

    SaveRequest request;
    uint64_t buffer = 0;
    uint8_t flag = 0;
    // The length is checked before anything is stored; the arrays hold one byte more than the
    // longest text, which leaves room for the terminator. An empty text has no bytes after its
    // length, just as Save wrote it.
    auto readText = [&thread](char* out, uint32_t longest) {
        uint32_t length = 0;
        if (!thread.ReadMessageData(&length, 4) || length > longest)
            return false;
        out[length] = 0;
        return length == 0 || thread.ReadMessageData(out, length);
    };
    auto readName = [&readText](char* out) { return readText(out, MAX_NAME_LENGTH); };
    // The order and widths must match the writes in Save exactly, since the message carries no
    // field names. The chain stops at the first field that fails.
    const bool complete = thread.ReadMessageData(&request.Id, 4) && thread.ReadMessageData(&request.Version, 4) &&
                          thread.ReadMessageData(&request.Stamp, 4) && thread.ReadMessageData(&buffer, 8) &&
                          thread.ReadMessageData(&request.Size, 4) && readName(request.ProfileName) &&
                          readName(request.Subfolder) && readName(request.FileName) &&
                          thread.ReadMessageData(&flag, 1) && thread.ReadMessageData(&request.Unreadable, 1) &&
                          readText(request.WrittenLine, MAX_WRITTEN_LINE);
    // Set before the check, so that a message that breaks off after the address still has its
    // buffer freed.
    request.Data = reinterpret_cast<void*>(static_cast<uintptr_t>(buffer));
    request.OverwriteNewest = flag != 0;
    if (!BR_CHECK(complete && "Short profile save message"))
    {
        MemoryFree(request.Data);
        gCompletedSaves.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    ExecuteSave(request);
}

// Runs on the save thread, or directly inside Save when that thread is not running. It frees the
// raw data as soon as it is packed, and counts the save as completed on both the failing and the
// normal path.
void GamerProfile::ExecuteSave(SaveRequest& request)
{
    const uint32_t dataSize = request.Size;
    BR_ASSERT(dataSize>0);

    // compressBound gives zlib's worst case, so compress cannot run out of room even on data that
    // does not shrink. The 4 extra bytes in front take the raw size, which InflatePayload reads
    // back.
    const uLong bound = compressBound(dataSize);
    uint8_t* payload = static_cast<uint8_t*>(CountedMalloc(bound + 4));
    uLongf compressedSize = bound;
    const bool compressed = payload && compress(payload + 4, &compressedSize,
                                                static_cast<const Bytef*>(request.Data), dataSize) == Z_OK;
    MemoryFree(request.Data);
    request.Data = nullptr;
    if (!compressed)
    {
        BR_ASSERT(false);
        MemoryFree(payload);
        gCompletedSaves.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    PutU32(payload, dataSize);
    const uint32_t payloadSize = static_cast<uint32_t>(compressedSize) + 4;

    const char* subfolder = request.Subfolder[0] ? request.Subfolder : nullptr;
    char altName[MAX_NAME_LENGTH + 8];
    std::snprintf(altName, sizeof(altName), "%s.alt", request.FileName);

    OnBeforeSave(request.ProfileName);
    uint32_t stamps[2] = {0, 0};
    const char* names[2] = {request.FileName, altName};
    // Only the stamps are wanted, but each copy is read in full, so that one with a bad checksum
    // counts as stamp 0. With a damaged base and an ".alt" at 6, the base is the older one and
    // gets replaced, and the good copy stays.
    for (int i = 0; i < 2; ++i)
    {
        void* copy = nullptr;
        uint32_t copySize = 0;
        if (!ReadFile(request.ProfileName, names[i], request.Id, request.Version, copy, copySize, stamps[i],
                      subfolder))
            stamps[i] = 0;
        MemoryFree(copy);
    }

    // A copy that reads on the device but not as its record goes first: it
    // would otherwise stay "newest" and outlive the good one. Otherwise the
    // older copy is overwritten, or the newer one when asked.
    bool writeBase = request.OverwriteNewest ? stamps[1] < stamps[0] : stamps[1] >= stamps[0];
    // Exactly one bad copy decides the target. When both are marked (3) neither is worth keeping,
    // and the choice by stamp stands.
    if (request.Unreadable == 1 || request.Unreadable == 2)
        writeBase = request.Unreadable == 1;
    const char* target = writeBase ? request.FileName : altName;
    GameConsole::Print(0, kChannel, "Storing data to %s (%d vs %d) - new stamp: %d", target,
                       static_cast<int>(stamps[0]), static_cast<int>(stamps[1]), static_cast<int>(request.Stamp));
    const bool written = WriteFile(request.ProfileName, target, request.Id, request.Version, request.Stamp, payload,
                                   payloadSize, subfolder);
    // Said only now: the copy has reached its place under its own name.
    for (const char* line = request.WrittenLine; written && *line;)
    {
        const char* end = std::strchr(line, '\n');
        const int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        GameConsole::Print(1, kChannel, "%.*s", length, line);
        line = end ? end + 1 : line + length;
    }
    OnAfterSave(written);

    MemoryFree(payload);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Comes last, after the hooks and the final use of the object: once the counts match, a thread
    // waiting in Release goes on to delete the profile.
    gCompletedSaves.fetch_add(1, std::memory_order_acq_rel);
}

namespace
{
// The bytes a whole zlib stream inflates to, through a small scratch area;
// false when it does not end within MAX_RAW_SIZE bytes or is broken.
bool MeasureInflated(const uint8_t* stream, uint32_t streamSize, uint32_t& inflated)
{
    z_stream z;
    // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own, and
    // the input fields.
    std::memset(&z, 0, sizeof(z));
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(stream);
    z.avail_in = streamSize;
    uint8_t scratch[16384];
    int result = Z_OK;
    while (result == Z_OK && z.total_out <= GamerProfile::MAX_RAW_SIZE)
    {
        z.next_out = scratch;
        z.avail_out = sizeof(scratch);
        result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_BUF_ERROR && z.avail_out)
            break;  // the input ended before the stream did
    }
    inflated = static_cast<uint32_t>(z.total_out);
    inflateEnd(&z);
    return result == Z_STREAM_END && z.total_out <= GamerProfile::MAX_RAW_SIZE;
}
}  // namespace

// Returns a new block that the caller frees with MemoryFree, or null with rawSize 0. The first
// pass tries the declared size; if that fails, the stream is measured and the second pass uses the
// measured size. A record declared as 500 bytes that really holds 800 fails the first pass,
// measures 800 and is returned with rawSize 800.
void* GamerProfile::InflatePayload(const void* payload, uint32_t payloadSize, uint32_t& rawSize, const char* name)
{
    rawSize = 0;
    if (!payload || payloadSize <= 4)
        return nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(payload);
    const uint32_t declared = GetU32(bytes);
    const uint32_t streamSize = payloadSize - 4;
    // The header is not trusted: a size beyond what the stream can hold is
    // not allocated, and a stream that does not end at the declared size is
    // measured first.
    const uint64_t plausible = static_cast<uint64_t>(streamSize) * kMaxInflateRatio + 64;
    uint32_t size = declared;
    for (int pass = 0; pass < 2; ++pass)
    {
        if (size <= MAX_RAW_SIZE && size <= plausible)
        {
            // At least one byte is requested, so that a null result means only that memory ran
            // out.
            void* data = CountedMalloc(size ? size : 1);
            if (!data)
                return nullptr;
            uLongf produced = size;
            // A stream shorter than declared also inflates without error, so the produced length
            // has to be compared as well.
            if (uncompress(static_cast<Bytef*>(data), &produced, bytes + 4, streamSize) == Z_OK && produced == size)
            {
                rawSize = size;
                return data;
            }
            MemoryFree(data);
        }
        uint32_t inflated = 0;
        if (pass > 0 || !MeasureInflated(bytes + 4, streamSize, inflated))
            break;
        // The checksum held, so the stream is as written: its own end says
        // how long the record is, whatever the header claims.
        GameConsole::PrintWarning(kChannel, "%s declares %u bytes, its data inflates to %u; read as its data says",
                                  name, declared, inflated);
        size = inflated;
    }
    GameConsole::PrintWarning(kChannel, "%s does not read (its data does not inflate whole); the copy is ignored",
                              name);
    return nullptr;
}

bool GamerProfile::Load(const char* fileName, uint32_t id, uint32_t version, void*& data, uint32_t& size,
                        uint32_t& stamp, const char* subfolder, bool preferOlder)
{
    // An empty check accepts any record that inflates.
    return Load(fileName, id, version, data, size, stamp, subfolder, preferOlder, RecordCheck());
}

// Null and empty subfolders give the same key. Save appends ".alt" to the base key while Load
// builds it from the alternative name; both must come out alike, as in "slots/a.alt", or a mark is
// never found again.
std::string GamerProfile::CopyKey(const char* subfolder, const char* fileName)
{
    std::string key = subfolder && *subfolder ? std::string(subfolder) + "/" : std::string();
    return key + (fileName ? fileName : "");
}

bool GamerProfile::TakeUnreadableMark(const std::string& key)
{
    for (size_t i = 0; i < UnreadableCopies.size(); ++i)
        if (UnreadableCopies[i] == key)
        {
            UnreadableCopies.erase(UnreadableCopies.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

// On success the caller owns data and frees it with MemoryFree; on failure data is null and size
// 0. When readsWhole turns a record down, that copy is treated like one that does not inflate.
bool GamerProfile::Load(const char* fileName, uint32_t id, uint32_t version, void*& data, uint32_t& size,
                        uint32_t& stamp, const char* subfolder, bool preferOlder, const RecordCheck& readsWhole)
{
    BR_ASSERT(Initialized);
    data = nullptr;
    size = 0;
    const char* profileName = ProfileName.GetText();
    if (!Initialized || !profileName || !fileName || !*fileName || std::strlen(fileName) > MAX_NAME_LENGTH)
        return false;

    // Both copies are read on the calling thread, so queued saves must be finished first;
    // otherwise the load could miss the newest one.
    gBrenilRenderer.FlushTasks(false);
    WaitUntilSavesWritten();

    char altName[MAX_NAME_LENGTH + 8];
    std::snprintf(altName, sizeof(altName), "%s.alt", fileName);
    const char* names[2] = {fileName, altName};
    void* payloads[2] = {nullptr, nullptr};
    uint32_t payloadSizes[2] = {0, 0};
    uint32_t stamps[2] = {0, 0};
    const std::string keys[2] = {CopyKey(subfolder, fileName), CopyKey(subfolder, altName)};
    // Marks of an earlier load are dropped, so the list holds only what this load finds, and a key
    // at most once.
    TakeUnreadableMark(keys[0]);
    TakeUnreadableMark(keys[1]);
    // The highest stamp of a copy refused after it passed its checksum.
    uint32_t refusedStamp = 0;
    bool refused = false;

    OnBeforeLoad(profileName);
    // ReadFile may fill in the stamp before it refuses a copy, hence the reset: from here on,
    // stamp 0 stands for no usable copy.
    for (int i = 0; i < 2; ++i)
        if (!ReadFile(profileName, names[i], id, version, payloads[i], payloadSizes[i], stamps[i], subfolder))
        {
            MemoryFree(payloads[i]);
            payloads[i] = nullptr;
            stamps[i] = 0;
        }
    OnAfterLoad();

    void* result = nullptr;
    uint32_t resultSize = 0;
    for (int attempt = 0; attempt < 2 && !result; ++attempt)
    {
        // When the newest is wanted, stamps 7 and 6 choose the base. If it is refused its stamp
        // drops to 0, and the second attempt compares 0 with 6 and takes the ".alt".
        const int chosen = preferOlder ? (stamps[0] <= stamps[1] ? 0 : 1) : (stamps[0] > stamps[1] ? 0 : 1);
        // A tie chooses the ".alt" when the newest is wanted, so a record with no copy at all (0
        // and 0) ends here.
        if (chosen == 1 && stamps[1] == 0)
            break;
        GameConsole::Print(0, kChannel, "Loaded from %s (%d vs %d)", names[chosen], static_cast<int>(stamps[0]),
                           static_cast<int>(stamps[1]));
        stamp = stamps[chosen];
        result = InflatePayload(payloads[chosen], payloadSizes[chosen], resultSize, names[chosen]);
        if (result && readsWhole && !readsWhole(result, resultSize))
        {
            GameConsole::PrintWarning(kChannel, "%s does not read as its record; the copy is ignored", names[chosen]);
            MemoryFree(result);
            result = nullptr;
        }
        // A payload is present only if the copy passed ReadFile, so missing files and bad
        // checksums are not marked; Save already sees those as stamp 0.
        if (!result && payloads[chosen])
        {
            // A copy that does not inflate to its declared size, or whose
            // record does not read, counts as unreadable.
            UnreadableCopies.push_back(keys[chosen]);
            refused = true;
            refusedStamp = std::max(refusedStamp, stamps[chosen]);
        }
        if (!result)
        {
            MemoryFree(payloads[chosen]);
            // Nulled so that the clean-up after the loop does not free it twice.
            payloads[chosen] = nullptr;
            stamps[chosen] = 0;
        }
    }
    MemoryFree(payloads[0]);
    MemoryFree(payloads[1]);
    // The refused copy still lies on the device with its stamp. If it had 9 and the copy at 8 was
    // loaded, the caller gets 9 and the next save writes 10, which outranks both. This also holds
    // when the load as a whole fails.
    if (refused)
        stamp = std::max(result ? stamp : 0u, refusedStamp);
    if (!result)
        return false;
    data = result;
    size = resultSize;
    return true;
}

// ---------------------------------------------------------------------------
// LocalGamerProfile

RTTI_IMPLEMENT_ABSTRACT_CLASS(LocalGamerProfile, GamerProfile, "A player profile kept in local files")

void LocalGamerProfile::RegisterProperties(RTTIPropertyManager*) {}

// Once this body has run, virtual calls on the object reach the base class's WriteFile, which
// stores nothing, so queued saves must finish here and not in the base destructor.
LocalGamerProfile::~LocalGamerProfile() { WaitUntilSavesWritten(); }

// Lays the file out as id, version and stamp (12 bytes), the payload, then the payload's checksum
// (4 bytes). Returns true only once the file stands under its final name.
bool LocalGamerProfile::WriteFile(const char* profileName, const char* fileName, uint32_t id, uint32_t version,
                                  uint32_t stamp, const void* payload, uint32_t payloadSize, const char* subfolder)
{
    char path[FILESYSTEM_MAX_PATH];
    if (!profileName || !*profileName || !fileName || !*fileName ||
        !RecordPath(path, sizeof(path), profileName, subfolder, fileName))
    {
        GameConsole::PrintWarning(kChannel, "Unable to open %s for writing", fileName ? fileName : "(null)");
        return false;
    }
    const uint32_t crc = Crc32(ProfileCrcTable(), payload, payloadSize);

    // The profile's folder comes first because the subfolder is created inside it.
    FileSystem::CreateDirectory(profileName, "project");
    if (subfolder && *subfolder)
    {
        char directory[FILESYSTEM_MAX_PATH];
        std::snprintf(directory, sizeof(directory), "project/%s/", profileName);
        FileSystem::CreateDirectory(subfolder, directory);
    }

    ProjectFileWriter writer(path);
    if (!writer.IsOpen())
    {
        GameConsole::PrintWarning(kChannel, "Unable to open %s for writing", fileName);
        return false;
    }
    GameConsole::Print(0, kChannel, "Writing %s", fileName);
    uint8_t header[12];
    PutU32(header, id);
    PutU32(header + 4, version);
    PutU32(header + 8, stamp);
    uint8_t trailer[4];
    PutU32(trailer, crc);
    // The results need no check here: the writer remembers a failed write, and Commit then
    // refuses.
    writer.Write(header, sizeof(header));
    writer.Write(payload, payloadSize);
    writer.Write(trailer, sizeof(trailer));
    if (!writer.Commit())
    {
        GameConsole::PrintWarning(kChannel, "Unable to write %s", fileName);
        return false;
    }
    return true;
}

// Hands out a payload only on success, and the caller frees it. A missing file fails silently,
// while one that exists but is refused is logged with its reason.
bool LocalGamerProfile::ReadFile(const char* profileName, const char* fileName, uint32_t id, uint32_t version,
                                 void*& payload, uint32_t& payloadSize, uint32_t& stamp, const char* subfolder)
{
    payload = nullptr;
    payloadSize = 0;
    char path[FILESYSTEM_MAX_PATH];
    if (!profileName || !*profileName || !fileName || !*fileName ||
        !RecordPath(path, sizeof(path), profileName, subfolder, fileName))
        return false;
    // Saves and loads read both copies first: a write that died before its
    // rename is cleaned up here, whichever copy it was for.
    ProjectFileWriter::RemoveStaleTemporary(path);
    FileReader reader(path, nullptr, "project", 0);
    if (!reader.IsOpen())
        return false;
    GameConsole::Print(0, kChannel, "Reading data from %s ", fileName);

    uint8_t header[12];
    if (!reader.Read(header, sizeof(header)))
    {
        GameConsole::PrintWarning(kChannel, "%s does not read (too short); the copy is ignored", fileName);
        return false;
    }
    stamp = GetU32(header + 8);
    if (GetU32(header) != id || GetU32(header + 4) != version)
    {
        GameConsole::PrintWarning(kChannel, "%s does not read (another record or version); the copy is ignored",
                                  fileName);
        return false;
    }
    // Checked before the subtraction below, which would wrap around for a file shorter than the
    // fixed parts. The upper bound keeps a damaged or foreign file from causing a huge allocation.
    const uint32_t fileSize = reader.GetSize();
    // Room for the largest stream a record may hold.
    const uint64_t largest = compressBound(MAX_RAW_SIZE) + 4 + kHeaderSize;
    if (fileSize <= kHeaderSize || fileSize > largest)
    {
        GameConsole::PrintWarning(kChannel, "%s does not read (bad size); the copy is ignored", fileName);
        return false;
    }

    // The 16 bytes taken off are the 12 read as header and the 4 of the trailing checksum; the raw
    // size counts as payload. A file of 116 bytes thus has a payload of 100: 4 of raw size and 96
    // of stream.
    const uint32_t size = fileSize - kHeaderSize;
    uint8_t* bytes = static_cast<uint8_t*>(CountedMalloc(size));
    uint8_t trailer[4];
    if (!bytes || !reader.Read(bytes, size) || !reader.Read(trailer, sizeof(trailer)) ||
        !Crc32Check(ProfileCrcTable(), bytes, size, GetU32(trailer)))
    {
        MemoryFree(bytes);
        GameConsole::PrintWarning(kChannel, "%s does not read (bad checksum); the copy is ignored", fileName);
        return false;
    }
    payload = bytes;
    payloadSize = size;
    return true;
}

// ---------------------------------------------------------------------------
// ProjectFileWriter

ProjectFileWriter::ProjectFileWriter(const char* path)
{
    // Writing goes to the path with ".tmp" added, and the file under the real name stays untouched
    // until Commit. An empty path, or one that does not fit with its ending, opens nothing, and
    // the caller sees that through IsOpen.
    Path[0] = TempPath[0] = 0;
    const int n = std::snprintf(Path, sizeof(Path), "%s", path ? path : "");
    const int t = std::snprintf(TempPath, sizeof(TempPath), "%s.tmp", Path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof(Path) || t <= 0 || static_cast<size_t>(t) >= sizeof(TempPath))
        return;
    Writer.Open(TempPath, nullptr, "project", 0);
}

// A writer dropped without a Commit takes its temporary file with it.
ProjectFileWriter::~ProjectFileWriter()
{
    if (Writer.IsOpen())
        Discard();
}

bool ProjectFileWriter::IsOpen() const { return Writer.IsOpen(); }

// A failure sticks: later writes are refused, so a file with a hole in it is never committed. A
// length of 0 succeeds without writing.
bool ProjectFileWriter::Write(const void* data, uint32_t length)
{
    if (Failed || !Writer.IsOpen())
        return false;
    if (length && !Writer.Write(data, length))
        Failed = true;
    return !Failed;
}

// The order matters: fflush empties the stdio buffer, fsync pushes the data to the device, and
// only then does the rename replace the old file. Renaming earlier could leave the real name on
// incomplete data after a power loss.
bool ProjectFileWriter::Commit()
{
    if (!Writer.IsOpen())
        return false;
    if (!Failed)
    {
        FILE* file = Writer.GetFile();
        if (file && (std::fflush(file) != 0 || fsync(fileno(file)) != 0))
            Failed = true;
    }
    if (Failed)
    {
        Discard();
        return false;
    }
    Writer.Close();

    char from[FILESYSTEM_MAX_PATH] = {};
    char to[FILESYSTEM_MAX_PATH] = {};
    if (!FileSystem::GetPhysicalPath(TempPath, nullptr, "project", from, sizeof(from)) ||
        !FileSystem::GetPhysicalPath(Path, nullptr, "project", to, sizeof(to)) || std::rename(from, to) != 0)
    {
        if (from[0])
            std::remove(from);
        return false;
    }
    // The rename itself reaches the device with its directory.
    if (char* slash = std::strrchr(to, '/'))
    {
        *slash = 0;
        // For a file directly under the root, cutting at the slash leaves an empty string, so "/"
        // is opened instead. A failure here does not change the result, as the new file is already
        // in place.
        const int directory = open(slash == to ? "/" : to, O_RDONLY | O_DIRECTORY);
        if (directory >= 0)
        {
            fsync(directory);
            close(directory);
        }
    }
    return true;
}

// Must not run while a writer for the same path is open, because it would delete that writer's own
// file. Load waits for the saves first, and ExecuteSave reads both copies before it writes.
void ProjectFileWriter::RemoveStaleTemporary(const char* path)
{
    char temporary[FILESYSTEM_MAX_PATH];
    const int n = std::snprintf(temporary, sizeof(temporary), "%s.tmp", path ? path : "");
    if (!path || !*path || n <= 0 || static_cast<size_t>(n) >= sizeof(temporary) ||
        !FileSystem::FileExists(temporary, nullptr, "project"))
        return;
    char physical[FILESYSTEM_MAX_PATH];
    if (FileSystem::GetPhysicalPath(temporary, nullptr, "project", physical, sizeof(physical)) &&
        std::remove(physical) == 0)
        GameConsole::Print(0, kChannel, "Removed the stale temporary file %s", temporary);
}

// Removes only the temporary file; whatever stood under the real name remains.
void ProjectFileWriter::Discard()
{
    Writer.Close();
    char physical[FILESYSTEM_MAX_PATH];
    if (FileSystem::GetPhysicalPath(TempPath, nullptr, "project", physical, sizeof(physical)))
        std::remove(physical);
}
