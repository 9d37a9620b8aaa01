// Solid files: one object's compact binary form behind its u32 size, with the
// class's layout signature and a CRC-32 of the data under
// SERIALIZATIONFLAG_LAYOUTCHECK. Also the sized objects that the template and
// shader definition loaders read one after another from a stream.
//
// Readers trust nothing in the file: the size must fit what the file holds,
// every read must deliver all its bytes, and the object must consume exactly
// the stored size.
#include <climits>

#include "Core/Crc.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"

namespace
{
// Stored sizes are read in steps of this much, so a size that lies about the
// stream fails at its end instead of allocating what it claims up front.
const uint32_t ReadStep = 1u << 20;

// Reads `size` bytes into the work buffer, growing it step by step.
bool ReadSized(FileReader& reader, DynArray<char>& buffer, uint32_t size)
{
    if (size > static_cast<uint32_t>(INT_MAX))
        return false;
    uint32_t done = 0;
    while (done < size)
    {
        const uint32_t step = size - done < ReadStep ? size - done : ReadStep;
        // Grow by doubling (capped at the stored size), not step by step.
        const uint64_t wanted = static_cast<uint64_t>(buffer.GetMaxSize()) * 2;
        if (done + step > static_cast<uint32_t>(buffer.GetMaxSize()))
            buffer.SetMaxSize(static_cast<int>(wanted < done + step ? done + step : wanted > size ? size : wanted));
        buffer.Resize(static_cast<int>(done + step));
        if (!reader.Read(buffer.GetData() + done, step))
            return false;
        done += step;
    }
    return true;
}

class ScopedBuffer
{
public:
    explicit ScopedBuffer(uint32_t size) : Data(static_cast<char*>(CountedMalloc(size ? size : 1))) {}
    ~ScopedBuffer() { MemoryFree(Data); }
    ScopedBuffer(const ScopedBuffer&) = delete;
    ScopedBuffer& operator=(const ScopedBuffer&) = delete;
    char* Data;
};
}  // namespace

bool RTTIPropertiesBase::SolidSerializeToFileWriter(FileWriter& writer, uint32_t flags)
{
    // Measuring pass first: no hooks run.
    const uint32_t size = SolidSerialize(nullptr, flags);
    if (!writer.Write(&size, 4))
        return false;
    if (size == 0)
        return true;

    ScopedBuffer data(size);
    const uint32_t written = SolidSerialize(data.Data, flags);
    if (!BR_CHECK(written == size && "OnBeforeSerialize must not change the size of the binary form"))
        return false;
    if (flags & SERIALIZATIONFLAG_LAYOUTCHECK)
    {
        const RTTIPropertyManager* manager = GetPropertyManager();
        const uint32_t header[2] = {manager ? manager->GetLayoutSignature(this) : 0,
                                    Crc32(GetDefaultCrcTable(), data.Data, size)};
        if (!writer.Write(header, sizeof(header)))
            return false;
    }
    return writer.Write(data.Data, size);
}

bool RTTIPropertiesBase::SolidDeserializeFromFileReader(FileReader& reader, uint32_t flags)
{
    uint32_t size = 0;
    if (!reader.Read(&size, 4))
    {
        GameConsole::PrintError(2, "SolidDeserializeFromFileReader - file too short for its size field!!!");
        return false;
    }
    if (size == 0)
        return true;  // nothing stored: the object stays as it is

    const bool layoutCheck = (flags & SERIALIZATIONFLAG_LAYOUTCHECK) != 0;
    if (!reader.FitsReader(FILE_MAX_WHOLE_READ))
        return false;
    const uint32_t fileSize = reader.GetSize();
    const uint32_t headerSize = layoutCheck ? 12 : 4;
    if (fileSize < headerSize || size > fileSize - headerSize)
    {
        GameConsole::PrintError(2, "SolidDeserializeFromFileReader - stored size %u does not fit the file (%u bytes)!!!",
                                size, fileSize);
        return false;
    }

    uint32_t header[2] = {0, 0};
    ScopedBuffer data(size);
    if (!data.Data || (layoutCheck && !reader.Read(header, sizeof(header))) || !reader.Read(data.Data, size))
    {
        GameConsole::PrintError(2, "SolidDeserializeFromFileReader - file ends before its %u data bytes!!!", size);
        return false;
    }
    if (layoutCheck)
    {
        const RTTIPropertyManager* manager = GetPropertyManager();
        if (!manager || header[0] != manager->GetLayoutSignature(this))
        {
            GameConsole::PrintError(2, "SolidDeserializeFromFileReader - magic check error!!!");
            return false;
        }
        if (header[1] != Crc32(GetDefaultCrcTable(), data.Data, size))
        {
            GameConsole::PrintError(2, "SolidDeserializeFromFileReader - CRC check error!!!");
            return false;
        }
    }

    const uint32_t used = SolidDeserialize(data.Data, data.Data + size, flags);
    if (used == RTTI_READ_FAILED)
        return false;  // the reader has said where
    if (used != size)
    {
        GameConsole::PrintError(2, "SolidDeserializeFromFileReader - %u of %u stored bytes were read!!!", used, size);
        return false;
    }
    return true;
}

bool RTTIPropertiesBase::LoadFromSolidFile(const char* path, const char* extension, const char* directory,
                                           uint32_t flags)
{
    FileReader reader(path, extension, directory, 0);
    if (!reader.IsOpen())
        return false;
    char joined[FILESYSTEM_MAX_PATH];
    FileSystem::BuildPath(joined, sizeof(joined), path, extension, directory);
    RTTIReadSource reading(joined);
    return SolidDeserializeFromFileReader(reader, flags);
}

bool RTTIPropertiesBase::SaveToSolidFile(const char* path, const char* extension, const char* directory,
                                         uint32_t flags)
{
    FileWriter writer(path, extension, directory, 0);
    if (!writer.IsOpen())
        return false;
    if (!SolidSerializeToFileWriter(writer, flags))
    {
        char joined[FILESYSTEM_MAX_PATH];
        FileSystem::BuildPath(joined, sizeof(joined), path, extension, directory);
        GameConsole::PrintError(2, "Cannot write file: %s", joined);
        return false;
    }
    return true;
}

bool RTTIPropertyManager::ReadBinaryFromStream(FileReader& reader, DynArray<char>& tempBuffer, void* object,
                                               uint32_t flags) const
{
    BR_ASSERT(tempBuffer.Size()==0);
    uint32_t size = 0;
    if (!reader.Read(&size, 4))
    {
        GameConsole::PrintError(2, "ReadBinaryFromStream - stream ends before the size of a %s", ClassName);
        return false;
    }
    if (size == 0)
        return true;
    bool ok = ReadSized(reader, tempBuffer, size);
    if (!ok)
        GameConsole::PrintError(2, "ReadBinaryFromStream - stream ends inside a %s of %u bytes", ClassName, size);
    else
    {
        const char* data = tempBuffer.GetData();
        const uint32_t used = ReadBinary(data, data + size, object, flags);
        ok = used == size;
        if (used != size && used != RTTI_READ_FAILED)
            GameConsole::PrintError(2, "ReadBinaryFromStream - %u of %u stored bytes of a %s were read", used, size,
                                    ClassName);
    }
    // Keep the capacity for the next object.
    tempBuffer.Resize(0);
    return ok;
}
