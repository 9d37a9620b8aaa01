#include "Core/InputStream.h"

#include <sys/stat.h>

FILE* OpenRegularFileForReading(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
    {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

PhysicalFileInputStream::PhysicalFileInputStream(const char* path)
{
    File = OpenRegularFileForReading(path);
}

PhysicalFileInputStream::~PhysicalFileInputStream()
{
    if (File)
        std::fclose(File);
}

uint32_t PhysicalFileInputStream::GetSize()
{
    if (!File)
        return 0;
    if (!SizeKnown)
    {
        const long position = std::ftell(File);
        std::fseek(File, 0, SEEK_END);
        const long end = std::ftell(File);
        std::fseek(File, position, SEEK_SET);
        // Sizes beyond 4 GiB do not fit the stream's u32 size.
        Size = (end < 0 || end > 0xFFFFFFFFL) ? 0 : static_cast<uint32_t>(end);
        SizeKnown = true;
    }
    return Size;
}

bool PhysicalFileInputStream::Read(void* buffer, uint32_t length)
{
    if (!length || !File)
        return false;
    if (!buffer)
    {
        // Skipping past the end is a short read too.
        const long position = std::ftell(File);
        if (position < 0 || static_cast<uint64_t>(position) + length > GetSize())
        {
            std::fseek(File, 0, SEEK_END);
            return false;
        }
        return std::fseek(File, static_cast<long>(length), SEEK_CUR) == 0;
    }
    return std::fread(buffer, 1, length, File) == length;
}

bool PhysicalFileInputStream::ReadByte(uint8_t& out)
{
    if (!File)
        return false;
    const int c = std::fgetc(File);
    if (c == EOF)
        return false;
    out = static_cast<uint8_t>(c);
    return true;
}

FILE* PhysicalFileInputStream::DetachFile(bool release)
{
    FILE* file = File;
    if (release)
        File = nullptr;
    return file;
}

PhysicalFileOutputStream::PhysicalFileOutputStream(const char* path)
{
    File = std::fopen(path, "wb");
}

PhysicalFileOutputStream::~PhysicalFileOutputStream()
{
    if (File)
        std::fclose(File);
}

bool PhysicalFileOutputStream::Write(const void* data, uint32_t length)
{
    if (!length || !File || !data)
        return false;
    return std::fwrite(data, 1, length, File) == length;
}
