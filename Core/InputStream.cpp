#include "Core/InputStream.h"

#include "Core/GameConsole.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The descriptor opened without blocking (a named pipe or a device would
// otherwise hold the caller in the open until someone writes to it), kept
// only when it names a regular file, then switched back to blocking reads.
FILE* OpenRegular(const char* path, int flags, const char* mode)
{
    if (!path)
        return nullptr;
    const int descriptor = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0)
    {
        // A pipe that nobody reads refuses a writer at once.
        if (errno == ENXIO)
            GameConsole::PrintWarning(2, "%s is not a regular file (a named pipe or a device); not opened", path);
        return nullptr;
    }
    struct stat info = {};
    const int status = fcntl(descriptor, F_GETFL);
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
        fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) != 0)
    {
        // Directories are probed as files by some lookups: only the kinds a
        // data set or a documents folder should never hold are said.
        if (!S_ISDIR(info.st_mode))
            GameConsole::PrintWarning(2, "%s is not a regular file (a named pipe or a device); not opened", path);
        close(descriptor);
        return nullptr;
    }
    FILE* file = fdopen(descriptor, mode);
    if (!file)
        close(descriptor);
    return file;
}
}  // namespace

FILE* OpenRegularFileForReading(const char* path)
{
    return OpenRegular(path, O_RDONLY, "rb");
}

FILE* OpenRegularFileForWriting(const char* path)
{
    // Truncated only once it is known to be a regular file.
    FILE* file = OpenRegular(path, O_WRONLY | O_CREAT, "wb");
    if (file && ftruncate(fileno(file), 0) != 0)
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
    File = OpenRegularFileForWriting(path);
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
