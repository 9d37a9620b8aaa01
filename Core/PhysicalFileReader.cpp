#include "Core/PhysicalFileReader.h"

#include "Core/GameConsole.h"
#include "Core/InputStream.h"
#include "Core/Memory.h"

#include <sched.h>

#include <cstring>

PhysicalFileReader& PhysicalFileReader::Get()
{
    static PhysicalFileReader reader;
    return reader;
}

PhysicalFileReader::PhysicalFileReader() {}

PhysicalFileReader::~PhysicalFileReader()
{
    CloseAll();
}

void PhysicalFileReader::Start()
{
    Running.store(true, std::memory_order_release);
}

void PhysicalFileReader::Stop()
{
    Running.store(false, std::memory_order_release);
}

bool PhysicalFileReader::IsRunning() const
{
    return Running.load(std::memory_order_acquire);
}

void PhysicalFileReader::RegisterContainerFile(uint32_t containerId, uint32_t slot, const char* path)
{
    ScopedCriticalSection lock(PostLock);
    DoOpen(containerId, slot, path);
}

void PhysicalFileReader::CloseContainer(uint32_t containerId)
{
    ScopedCriticalSection lock(PostLock);
    DoClose(containerId);
}

uint32_t PhysicalFileReader::RequestRead(uint32_t containerId, uint32_t slot, const char* path, uint32_t offset,
                                         void* destination, uint32_t length, uint32_t* bytesRead)
{
    ScopedCriticalSection lock(PostLock);
    const uint32_t id = ++Issued;
    ReadBlock(containerId, slot, path, offset, destination, length, bytesRead);
    return id;
}

void PhysicalFileReader::Flush() {}

void PhysicalFileReader::DoOpen(uint32_t containerId, uint32_t slot, const char* path)
{
    if (!BR_CHECK(containerId<CONTAINER_MAX) || !BR_CHECK(slot<MAX_CONTAINER_FILE_NUM) || !path)
        return;
    OpenFile& cell = Files[containerId][slot];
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
        cell.File = nullptr;
        cell.Path.clear();
    }
}

void PhysicalFileReader::CloseAll()
{
    for (uint32_t i = 0; i < CONTAINER_MAX; ++i)
        DoClose(i);
}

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
    FillCache();
}

PhysicalFile::~PhysicalFile()
{
    PhysicalFileReader& reader = PhysicalFileReader::Get();
    for (const CacheDefinition& block : CacheDef)
    {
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
    while (WriteCachePtr - ReadCachePtr < PHYSICAL_FILE_BLOCK_COUNT && RequestedPosition < FileSize)
    {
        const uint32_t wp = WriteCachePtr % PHYSICAL_FILE_BLOCK_COUNT;
        if (!BR_CHECK(!CacheDef[wp].DataSize && !CacheDef[wp].PendingRequestId))
            return;
        uint32_t n = FileSize - RequestedPosition;
        if (n > PHYSICAL_FILE_BLOCK_SIZE)
            n = PHYSICAL_FILE_BLOCK_SIZE;
        CacheDefinition& block = CacheDef[wp];
        block.RequestedSize = n;
        block.BytesRead = 0;
        block.PendingRequestId = reader.RequestRead(ContainerId, Slot, Path.c_str(), BaseOffset + RequestedPosition,
                                                    Blocks[wp], n, &block.BytesRead);
        RequestedPosition += n;
        ++WriteCachePtr;
    }
}

void PhysicalFile::GetReadPtr(const uint8_t*& pointer, uint32_t& count)
{
    pointer = nullptr;
    count = 0;
    PhysicalFileReader& reader = PhysicalFileReader::Get();
    for (;;)
    {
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
            while (!IsDone(block.PendingRequestId, reader.GetCompletedCount()))
                sched_yield();
            // A short block ends the entry: bytes behind it would be stale.
            if (block.BytesRead < block.RequestedSize)
                ShortRead = true;
            block.DataSize = block.BytesRead < block.RequestedSize ? block.BytesRead : block.RequestedSize;
            block.ReadOffset = 0;
            block.RequestedSize = 0;
            block.PendingRequestId = 0;
            if (ShortRead)
                break;
            continue;
        }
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
    if (!BR_CHECK(usedSize<=CacheDef[rp].DataSize))
        return;
    LogicalFilePosition += usedSize;
    BR_ASSERT(LogicalFilePosition <= FileSize);
    CacheDef[rp].DataSize -= usedSize;
    CacheDef[rp].ReadOffset += usedSize;
}
