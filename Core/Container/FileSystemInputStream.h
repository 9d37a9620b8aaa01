// The stream that delivers one container entry, inflating it when it is stored
// compressed. Its bytes come through the read cache from the file reader thread.
#pragma once

#include "Core/Container/ContainerIndex.h"
#include "Core/Container/DecompressionContext.h"
#include "Core/InputStream.h"
#include "Core/PhysicalFileReader.h"

#include <cstdint>

class FileSystemInputStream : public InputStream
{
public:
    // `compressionKind` is the index's kind when the entry is flagged compressed, else 0.
    FileSystemInputStream(const ContainerIndexEntry& entry, uint8_t compressionKind, const char* dataFilePath,
                          uint32_t containerId, uint32_t slot);
    ~FileSystemInputStream() override;

    bool IsValid() const override { return true; }
    uint32_t GetSize() override { return Entry.Size; }
    uint64_t GetFileTime() override { return 0; }
    // Never delivers more than the entry's size; true only when all `length`
    // bytes were delivered. A short read from the data file or corrupt
    // compressed data fails this read and every later one.
    bool Read(void* buffer, uint32_t length) override;
    // Not supported by container entries.
    bool ReadByte(uint8_t& out) override;
    FILE* DetachFile(bool) override { return nullptr; }

private:
    uint32_t ReadCompressed(uint8_t* buffer, uint32_t length);
    uint32_t ReadPlain(uint8_t* buffer, uint32_t length);
    void PreheatNextFile();

    ContainerIndexEntry Entry;
    uint8_t CompressionKind;
    uint32_t Delivered = 0;
    bool Preheated = false;
    bool Failed = false;
    // Destroyed before the inflate state: the cache first waits for reads in flight.
    DecompressionContext Decompression;
    PhysicalFile Cache;
};
