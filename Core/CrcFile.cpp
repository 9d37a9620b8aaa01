/*
 * Keeps a block of data behind a 12-byte header of magic, length and CRC. The reading side does
 * all its file work in the constructor, then serves Read and ReadByte from memory, both advancing
 * the same Position. The writing side only gathers bytes in Buffer; header and data go to the file
 * when the stream is destroyed.
 */
#include "Core/CrcFile.h"

#include "Core/ByteOrder.h"
#include "Core/Crc.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"

#include <cstring>

namespace
{
const uint8_t CRC_FILE_MAGIC[4] = {'F', 'W', 'S', 'F'};
const uint32_t CRC_FILE_HEADER_SIZE = 12;

uint32_t FileCrc(const void* data, size_t length)
{
    CrcTable table;
    // A fresh table holds polynomial 0, so this fills it on each call; its entries serve runs
    // under 64 bytes, longer ones use the shared slices.
    table.Init(CrcDefaultPolynomial);
    return Crc32(table, data, length);
}
}  // namespace

CrcFileInputStream::CrcFileInputStream(const char* path)
{
    FILE* file = path ? OpenRegularFileForReading(path) : nullptr;
    if (!file)
        return;
    uint8_t header[CRC_FILE_HEADER_SIZE];
    if (std::fread(header, 1, sizeof(header), file) == sizeof(header) &&
        std::memcmp(header, CRC_FILE_MAGIC, sizeof(CRC_FILE_MAGIC)) == 0 && LoadLittleU32(header + 4) != 0)
    {
        const uint32_t length = LoadLittleU32(header + 4);
        const uint32_t storedCrc = LoadLittleU32(header + 8);
        // The length is checked against the file before anything is allocated;
        // a file cut short fails like any other CRC mismatch.
        long fileSize = -1;
        if (std::fseek(file, 0, SEEK_END) == 0)
            fileSize = std::ftell(file);
        // The sum is taken in 64 bits: in 32, a length of 0xFFFFFFFF plus 12 would wrap to 11 and
        // pass. Bytes after the data are tolerated.
        const bool complete = fileSize >= 0 && static_cast<uint64_t>(fileSize) >= CRC_FILE_HEADER_SIZE + uint64_t(length) &&
                              std::fseek(file, CRC_FILE_HEADER_SIZE, SEEK_SET) == 0;
        uint8_t* data = complete ? static_cast<uint8_t*>(CountedMalloc(length)) : nullptr;
        if (data && std::fread(data, 1, length, file) == length && FileCrc(data, length) == storedCrc)
        {
            // The stream owns the block from here on; the destructor frees it.
            Data = data;
            Length = length;
            Loaded = true;
        }
        else
        {
            GameConsole::PrintWarning(2, "Crc check failed for %s", path);
            MemoryFree(data);
        }
    }
    std::fclose(file);
}

CrcFileInputStream::~CrcFileInputStream()
{
    MemoryFree(Data);
}

bool CrcFileInputStream::Read(void* buffer, uint32_t length)
{
    if (!Loaded || static_cast<uint64_t>(Position) + length > Length)
        return false;
    // A null buffer skips: nothing is copied, but Position still advances.
    if (buffer && length)
        std::memcpy(buffer, Data + Position, length);
    Position += length;
    return true;
}

bool CrcFileInputStream::ReadByte(uint8_t& out)
{
    if (!Loaded || Position >= Length)
        return false;
    out = Data[Position++];
    return true;
}

CrcFileOutputStream::CrcFileOutputStream(const char* path)
{
    File = path ? OpenRegularFileForWriting(path) : nullptr;
}

CrcFileOutputStream::~CrcFileOutputStream()
{
    if (File)
    {
        // Length and CRC are known only now, after the last Write.
        const uint32_t length = static_cast<uint32_t>(Buffer.Size());
        uint8_t header[CRC_FILE_HEADER_SIZE];
        std::memcpy(header, CRC_FILE_MAGIC, sizeof(CRC_FILE_MAGIC));
        StoreLittleU32(header + 4, length);
        StoreLittleU32(header + 8, FileCrc(Buffer.GetData(), length));
        std::fwrite(header, 1, sizeof(header), File);
        if (length)
            std::fwrite(Buffer.GetData(), 1, length, File);
        std::fclose(File);
    }
}

bool CrcFileOutputStream::Write(const void* data, uint32_t length)
{
    if (!File || !data || !length)
        return false;
    // The length field is 32 bits wide.
    if (static_cast<uint64_t>(Buffer.Size()) + length > 0x7FFFFFFFu)
        return false;
    // The limit above keeps the total within DynArray's int sizes.
    Buffer.Append(static_cast<const uint8_t*>(data), static_cast<int>(length));
    return true;
}
