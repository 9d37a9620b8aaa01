/*
 * Carries out file opens, closes and block reads on a reader thread and feeds a container entry's
 * bytes to its consumer from a small ring of blocks. Callers post commands under PostingLock;
 * Dispatch unpacks them and calls the same DoOpen, DoClose or ReadBlock that a caller runs itself
 * while the thread is not running. PhysicalFile requests blocks through RequestRead and compares
 * request ids with the completed count to learn which have landed. A container's data file has to
 * be registered before its entries are read, and the consumer alternates GetReadPtr and Consume.
 */
#include "Core/PhysicalFileReader.h"

#include "Core/CriticalSection.h"
#include "Core/GameConsole.h"
#include "Core/InputStream.h"
#include "Core/Memory.h"

#include <sched.h>

#include <cstring>

namespace
{
const uint32_t READER_QUEUE_SIZE = 64 * 1024;
const uint32_t READER_STACK_SIZE = 4 * 1024 * 1024;
// Longest path a command carries, with its terminating zero.
const uint32_t READER_MAX_PATH = 4096;
}  // namespace

PhysicalFileReader& PhysicalFileReader::Get()
{
    static PhysicalFileReader reader;
    return reader;
}

PhysicalFileReader::PhysicalFileReader()
    : Thread("PhysicalFileReader", READER_QUEUE_SIZE, true, -1, READER_STACK_SIZE)
{
}

PhysicalFileReader::~PhysicalFileReader()
{
    // The thread has to end first: commands still queued use the file table that CloseAll empties.
    Stop();
    CloseAll();
}

void PhysicalFileReader::Start()
{
    ScopedCriticalSection lock(*PostingLock);
    Thread::Start();
}

void PhysicalFileReader::Stop()
{
    // Posters wait here until the reader has ended, then find IsRunning false and work inline. The
    // command handlers must not take PostingLock themselves, or the queue could not drain while
    // Stop holds it.
    ScopedCriticalSection lock(*PostingLock);
    Thread::Stop();
}

uint32_t PhysicalFileReader::GetIssuedCount()
{
    ScopedCriticalSection lock(*PostingLock);
    return Issued;
}

bool PhysicalFileReader::BeginCall(Command command, uint32_t payloadLength)
{
    // The extra 8 bytes carry the reader's address, which Dispatch reads before any argument.
    if (!BeginMemberCall(&PhysicalFileReader::Dispatch, command, 8 + payloadLength))
        return false;
    const uint64_t self = reinterpret_cast<uintptr_t>(this);
    WriteMessageData(&self, sizeof(self));
    return true;
}

void PhysicalFileReader::RegisterContainerFile(uint32_t containerId, uint32_t slot, const char* path)
{
    if (!path)
        return;
    const uint32_t length = static_cast<uint32_t>(std::strlen(path));
    if (!BR_CHECK(length < READER_MAX_PATH))
        return;
    ScopedCriticalSection lock(*PostingLock);
    if (!IsRunning())
    {
        DoOpen(containerId, slot, path);
        return;
    }
    // Three 4-byte fields, then the path with its zero: a path of 5 characters gives 12 + 5 + 1 =
    // 18 bytes. Size and field order must match what Dispatch reads.
    if (BeginCall(COMMAND_OPEN, 12 + length + 1))
    {
        WriteMessageData(&containerId, 4);
        WriteMessageData(&slot, 4);
        WriteMessageData(&length, 4);
        WriteMessageData(path, length + 1);
    }
    EndMessage();
}

void PhysicalFileReader::CloseContainer(uint32_t containerId)
{
    ScopedCriticalSection lock(*PostingLock);
    if (!IsRunning())
    {
        DoClose(containerId);
        return;
    }
    if (BeginCall(COMMAND_CLOSE, 4))
        WriteMessageData(&containerId, 4);
    EndMessage();
}

uint32_t PhysicalFileReader::RequestRead(uint32_t containerId, uint32_t slot, const char* path, uint32_t offset,
                                         void* destination, uint32_t length, uint32_t* bytesRead)
{
    uint32_t pathLength = path ? static_cast<uint32_t>(std::strlen(path)) : 0;
    if (!BR_CHECK(pathLength < READER_MAX_PATH))
    {
        // Still issued and completed in order, reading nothing.
        path = nullptr;
        pathLength = 0;
    }
    ScopedCriticalSection lock(*PostingLock);
    // The id is taken under the same lock as the posting, so ids follow queue order. The first id
    // is 1, which leaves 0 free to mean "no read pending" in a cache block.
    const uint32_t id = ++Issued;
    if (!IsRunning())
    {
        ReadBlock(containerId, slot, path, offset, destination, length, bytesRead);
        return id;
    }
    const uint64_t destinationAddress = reinterpret_cast<uintptr_t>(destination);
    const uint64_t resultAddress = reinterpret_cast<uintptr_t>(bytesRead);
    // The fixed fields take 16 + 8 + 4 + 8 = 36 bytes; with a 10-character path the payload is 47.
    // Addresses travel as 64-bit values whatever the pointer size.
    if (BeginCall(COMMAND_READ, 4 * 4 + 8 + 4 + 8 + pathLength + 1))
    {
        WriteMessageData(&containerId, 4);
        WriteMessageData(&slot, 4);
        WriteMessageData(&pathLength, 4);
        WriteMessageData(&offset, 4);
        WriteMessageData(&destinationAddress, 8);
        WriteMessageData(&length, 4);
        WriteMessageData(&resultAddress, 8);
        WriteMessageData(path ? path : "", pathLength + 1);
    }
    EndMessage();
    return id;
}

void PhysicalFileReader::Dispatch(uint32_t command)
{
    uint64_t self = 0;
    ReadMessageData(&self, sizeof(self));
    BR_ASSERT(self == reinterpret_cast<uintptr_t>(this));
    char path[READER_MAX_PATH];
    switch (command)
    {
    case COMMAND_OPEN:
    {
        uint32_t containerId = 0, slot = 0, length = 0;
        ReadMessageData(&containerId, 4);
        ReadMessageData(&slot, 4);
        ReadMessageData(&length, 4);
        // The length is checked before the copy because path is a fixed buffer: at most 4095
        // characters plus the zero fill it exactly.
        if (BR_CHECK(length < READER_MAX_PATH) && ReadMessageData(path, length + 1))
        {
            path[length] = 0;
            DoOpen(containerId, slot, path);
        }
        break;
    }
    case COMMAND_CLOSE:
    {
        uint32_t containerId = 0;
        ReadMessageData(&containerId, 4);
        DoClose(containerId);
        break;
    }
    case COMMAND_READ:
    {
        uint32_t containerId = 0, slot = 0, pathLength = 0, offset = 0, length = 0;
        uint64_t destination = 0, result = 0;
        ReadMessageData(&containerId, 4);
        ReadMessageData(&slot, 4);
        ReadMessageData(&pathLength, 4);
        ReadMessageData(&offset, 4);
        ReadMessageData(&destination, 8);
        ReadMessageData(&length, 4);
        ReadMessageData(&result, 8);
        const bool havePath = pathLength < READER_MAX_PATH && ReadMessageData(path, pathLength + 1);
        if (havePath)
            path[pathLength] = 0;
        // Every read completes, so that its waiter never hangs.
        ReadBlock(containerId, slot, havePath && pathLength ? path : nullptr, offset,
                  reinterpret_cast<void*>(static_cast<uintptr_t>(destination)), length,
                  reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(result)));
        break;
    }
    default:
        BR_ASSERT(false && "Unknown file reader command");
        break;
    }
}

void PhysicalFileReader::DoOpen(uint32_t containerId, uint32_t slot, const char* path)
{
    if (!BR_CHECK(containerId<CONTAINER_MAX) || !BR_CHECK(slot<MAX_CONTAINER_FILE_NUM) || !path)
        return;
    OpenFile& cell = Files[containerId][slot];
    // Registering the same path again keeps the open handle. A failed open leaves the cell empty,
    // so a later registration of that path tries once more.
    if (cell.File && cell.Path == path)
        return;
    if (cell.File)
        std::fclose(cell.File);
    cell.File = OpenRegularFileForReading(path);
    cell.Path = cell.File ? path : "";
}

void PhysicalFileReader::DoClose(uint32_t containerId)
{
    if (!BR_CHECK(containerId<CONTAINER_MAX))
        return;
    for (OpenFile& cell : Files[containerId])
    {
        if (cell.File)
            std::fclose(cell.File);
        // Cleared so that closing the container again, or reopening the slot, does not close the
        // same handle twice.
        cell.File = nullptr;
        cell.Path.clear();
    }
}

void PhysicalFileReader::CloseAll()
{
    for (uint32_t i = 0; i < CONTAINER_MAX; ++i)
        DoClose(i);
}

// Reads one block and counts the request as completed whatever happens: an unknown container, an
// empty slot, a failed open or a failed seek gives a count of 0. A loose file is opened and closed
// within the request, while a container slot keeps its handle. That handle is shared by the reads
// of the slot, so the position is set before each read.
void PhysicalFileReader::ReadBlock(uint32_t containerId, uint32_t slot, const char* path, uint32_t offset,
                                   void* destination, uint32_t length, uint32_t* bytesRead)
{
    size_t count = 0;
    if (containerId == CONTAINER_LOOSE_FILE)
    {
        if (FILE* file = path ? OpenRegularFileForReading(path) : nullptr)
        {
            if (std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0)
                count = std::fread(destination, 1, length, file);
            std::fclose(file);
        }
    }
    else if (containerId < CONTAINER_MAX && slot < MAX_CONTAINER_FILE_NUM)
    {
        if (FILE* file = Files[containerId][slot].File)
        {
            if (std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0)
                count = std::fread(destination, 1, length, file);
        }
    }
    if (bytesRead)
        *bytesRead = static_cast<uint32_t>(count);
    // Publishes the bytes and the count before the request counts as done.
    Completed.fetch_add(1, std::memory_order_release);
}

// ---------------------------------------------------------------------------

PhysicalFile::PhysicalFile(uint32_t containerId, uint32_t slot, const char* dataFilePath, uint32_t baseOffset,
                           uint32_t fileSize)
    : Path(dataFilePath ? dataFilePath : ""), BaseOffset(baseOffset), ContainerId(containerId), Slot(slot),
      FileSize(fileSize)
{
    // Reading ahead starts at construction, so the first blocks may have arrived by the first
    // GetReadPtr.
    FillCache();
}

PhysicalFile::~PhysicalFile()
{
    PhysicalFileReader& reader = PhysicalFileReader::Get();
    for (const CacheDefinition& block : CacheDef)
    {
        // A block keeps its request id until GetReadPtr collects it, so a nonzero id alone does
        // not mean that the read is still running.
        if (block.PendingRequestId && !IsDone(block.PendingRequestId, reader.GetCompletedCount()))
        {
            reader.Flush();
            GameConsole::PrintWarning(2, "Incorrect usage of container file reader is causing delay. File: %s",
                                      Path.c_str());
        }
    }
}

void PhysicalFile::FillCache()
{
    BR_ASSERT(WriteCachePtr>=ReadCachePtr);
    PhysicalFileReader& reader = PhysicalFileReader::Get();
    // Both counters only grow; their difference is the number of blocks in use and the remainder
    // by 3 picks the cell. For an entry of 100000 bytes the first call requests three blocks of
    // 32768, and the last 1696 bytes are requested once a block has been used up.
    while (WriteCachePtr - ReadCachePtr < PHYSICAL_FILE_BLOCK_COUNT && RequestedPosition < FileSize)
    {
        const uint32_t wp = WriteCachePtr % PHYSICAL_FILE_BLOCK_COUNT;
        // The cell must be drained and have no read pending, otherwise the new read would
        // overwrite bytes the consumer still holds.
        if (!BR_CHECK(!CacheDef[wp].DataSize && !CacheDef[wp].PendingRequestId))
            return;
        uint32_t n = FileSize - RequestedPosition;
        if (n > PHYSICAL_FILE_BLOCK_SIZE)
            n = PHYSICAL_FILE_BLOCK_SIZE;
        CacheDefinition& block = CacheDef[wp];
        block.RequestedSize = n;
        // Reset before the request is issued: from then until completion the count belongs to the
        // reader.
        block.BytesRead = 0;
        block.PendingRequestId = reader.RequestRead(ContainerId, Slot, Path.c_str(), BaseOffset + RequestedPosition,
                                                    Blocks[wp], n, &block.BytesRead);
        RequestedPosition += n;
        ++WriteCachePtr;
    }
}

// Looks at the current block until it can answer: unread bytes are returned, a pending read is
// waited for, and a used-up block is stepped over. The pointer stays good until the block is fully
// consumed and GetReadPtr is called again, since that call may request new data into the same
// cell.
void PhysicalFile::GetReadPtr(const uint8_t*& pointer, uint32_t& count)
{
    pointer = nullptr;
    count = 0;
    PhysicalFileReader& reader = PhysicalFileReader::Get();
    for (;;)
    {
        // FillCache keeps the ring full while bytes remain to be requested, so an empty ring means
        // the end of the entry.
        if (ShortRead || ReadCachePtr == WriteCachePtr)
            break;
        const uint32_t rp = ReadCachePtr % PHYSICAL_FILE_BLOCK_COUNT;
        CacheDefinition& block = CacheDef[rp];
        if (block.DataSize)
        {
            pointer = Blocks[rp] + block.ReadOffset;
            count = block.DataSize;
            break;
        }
        if (block.PendingRequestId)
        {
            // The acquire load of the completed count pairs with the release in ReadBlock, so
            // BytesRead and the block's bytes are visible once this loop ends. IsDone takes a
            // signed difference, which holds when the counts wrap: request 0xFFFFFFFF with 2
            // completed gives 3, so it is done.
            while (!IsDone(block.PendingRequestId, reader.GetCompletedCount()))
                sched_yield();
            // A short block ends the entry: bytes behind it would be stale.
            if (block.BytesRead < block.RequestedSize)
                ShortRead = true;
            block.DataSize = block.BytesRead < block.RequestedSize ? block.BytesRead : block.RequestedSize;
            block.ReadOffset = 0;
            block.RequestedSize = 0;
            block.PendingRequestId = 0;
            // The partial bytes are not handed out: the count stays 0, now and in later calls.
            if (ShortRead)
                break;
            continue;
        }
        // No data and no pending read: Consume has emptied this block, and stepping on frees its
        // cell for FillCache below.
        ++ReadCachePtr;
    }
    if (!ShortRead)
        FillCache();
}

void PhysicalFile::Consume(const uint8_t* pointer, uint32_t usedSize)
{
    (void)pointer;
    if (!usedSize)
        return;
    const uint32_t rp = ReadCachePtr % PHYSICAL_FILE_BLOCK_COUNT;
    // DataSize is 0 until GetReadPtr has collected the block, so consuming before that is refused
    // too.
    if (!BR_CHECK(usedSize<=CacheDef[rp].DataSize))
        return;
    LogicalFilePosition += usedSize;
    BR_ASSERT(LogicalFilePosition <= FileSize);
    // A block can be used in parts: after 1000 of 32768 bytes, the next GetReadPtr returns the
    // same block at offset 1000 with 31768 left.
    CacheDef[rp].DataSize -= usedSize;
    CacheDef[rp].ReadOffset += usedSize;
}
