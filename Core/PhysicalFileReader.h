// The file reader thread that does every device read of packed containers, and
// the read cache through which one container entry is consumed.
#pragma once

#include "Core/Thread.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

// Container ids 0..CONTAINER_MAX-1 index the reader's file table; the id
// CONTAINER_LOOSE_FILE names a file opened by path for each request.
constexpr uint32_t CONTAINER_MAX = 12;
constexpr uint32_t CONTAINER_LOOSE_FILE = 12;
constexpr uint32_t MAX_CONTAINER_FILE_NUM = 4;

constexpr uint32_t PHYSICAL_FILE_BLOCK_SIZE = 32768;
constexpr uint32_t PHYSICAL_FILE_BLOCK_COUNT = 3;

// The one global reader thread, "PhysicalFileReader". Any thread may post;
// requests run in the order posted, so request n is done exactly when the
// completed count has reached n. While the thread is not running (before the
// engine starts it, after it stops), requests run at once on the caller's
// thread, so tools and tests read containers without it.
class PhysicalFileReader : public Thread
{
public:
    static PhysicalFileReader& Get();

    PhysicalFileReader();
    ~PhysicalFileReader() override;

    // Start and stop hold the posting lock, so that no request slips between
    // the inline and the queued path.
    void Start() override;
    // Runs every request posted before, then ends the thread.
    void Stop() override;

    // Opens the data file of a container slot (a different path replaces it).
    void RegisterContainerFile(uint32_t containerId, uint32_t slot, const char* path);
    // Closes the data files of a container's four slots.
    void CloseContainer(uint32_t containerId);
    // Reads up to `length` bytes at `offset` into `destination`; the count read
    // lands in *bytesRead before the request counts as completed. Returns the
    // request id. `path` is used for CONTAINER_LOOSE_FILE only.
    uint32_t RequestRead(uint32_t containerId, uint32_t slot, const char* path, uint32_t offset, void* destination,
                         uint32_t length, uint32_t* bytesRead);
    uint32_t GetCompletedCount() const { return Completed.load(std::memory_order_acquire); }
    uint32_t GetIssuedCount();

private:
    enum Command : uint32_t
    {
        COMMAND_OPEN = 0,
        COMMAND_CLOSE = 1,
        COMMAND_READ = 2,
    };

    // Reserves a member call to Dispatch carrying the command and this reader's
    // address; the command's arguments follow. Called under the posting lock.
    bool BeginCall(Command command, uint32_t payloadLength);
    // Runs on the reader thread.
    void Dispatch(uint32_t command);
    void DoOpen(uint32_t containerId, uint32_t slot, const char* path);
    void DoClose(uint32_t containerId);
    void ReadBlock(uint32_t containerId, uint32_t slot, const char* path, uint32_t offset, void* destination,
                   uint32_t length, uint32_t* bytesRead);
    void CloseAll();

    struct OpenFile
    {
        FILE* File = nullptr;
        std::string Path;
    };
    // Touched by the reader thread while it runs, else under the posting lock.
    OpenFile Files[CONTAINER_MAX][MAX_CONTAINER_FILE_NUM];
    uint32_t Issued = 0;  // advanced under the posting lock
    std::atomic<uint32_t> Completed{0};
};

// Read cache over one container entry's stored bytes: a ring of three 32 KiB
// blocks kept requested ahead of the consumer. Used by one thread at a time.
class PhysicalFile
{
public:
    PhysicalFile(uint32_t containerId, uint32_t slot, const char* dataFilePath, uint32_t baseOffset,
                 uint32_t fileSize);
    // Waits for reads still in flight, so that none lands in freed memory.
    ~PhysicalFile();

    PhysicalFile(const PhysicalFile&) = delete;
    PhysicalFile& operator=(const PhysicalFile&) = delete;

    // The unread bytes of the current block, waiting for its read when needed;
    // a count of 0 means the entry is used up (or a read came back short).
    void GetReadPtr(const uint8_t*& pointer, uint32_t& count);
    // Marks `count` bytes of the current block as consumed.
    void Consume(const uint8_t* pointer, uint32_t usedSize);

    // True once a block came back with fewer bytes than requested.
    bool HasShortRead() const { return ShortRead; }
    // True when every stored byte has been requested from the reader.
    bool AllRequested() const { return RequestedPosition >= FileSize; }
    uint32_t GetLogicalFilePosition() const { return LogicalFilePosition; }
    const char* GetPath() const { return Path.c_str(); }

private:
    struct CacheDefinition
    {
        uint32_t DataSize = 0;
        uint32_t ReadOffset = 0;
        uint32_t RequestedSize = 0;
        uint32_t PendingRequestId = 0;
        uint32_t BytesRead = 0;  // written by the reader before completion
    };

    void FillCache();
    static bool IsDone(uint32_t requestId, uint32_t completed) { return static_cast<int32_t>(completed - requestId) >= 0; }

    std::string Path;
    uint32_t BaseOffset;
    uint32_t RequestedPosition = 0;
    uint32_t LogicalFilePosition = 0;
    uint8_t Blocks[PHYSICAL_FILE_BLOCK_COUNT][PHYSICAL_FILE_BLOCK_SIZE];
    CacheDefinition CacheDef[PHYSICAL_FILE_BLOCK_COUNT];
    uint32_t WriteCachePtr = 0;
    uint32_t ReadCachePtr = 0;
    uint32_t ContainerId;
    uint32_t Slot;
    uint32_t FileSize;
    bool ShortRead = false;
};
