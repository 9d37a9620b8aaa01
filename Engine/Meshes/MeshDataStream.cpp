/*
 * Reads length-prefixed names and fixed-size values through a template reader, and passes the
 * bytes gathered by a MeshDataWriter to a file, reporting failure as false.
 */
#include "Engine/Meshes/MeshDataStream.h"

#include "Core/FileSystem.h"
#include "Engine/Scene/EntityTemplate.h"

bool ReadMeshDataName(TemplateBinaryReader& reader, NameString& name, uint32_t maxLength)
{
    uint32_t length = 0;
    if (!reader.ReadU32(length) || length > maxLength || length > reader.GetRemaining())
        return false;
    if (length == 0)
    {
        name = NameString();
        return true;
    }
    char buffer[MESH_DATA_MAX_NAME_LENGTH + 2];
    // The stack buffer has 4096 bytes, so up to 4095 characters plus the terminator fit; the heap
    // is used only when a caller passes a larger `maxLength`.
    char* text = length < sizeof(buffer) ? buffer : new char[length + 1];
    const bool ok = reader.Read(text, length);
    if (ok)
    {
        text[length] = 0;
        name.Set(text);
    }
    if (text != buffer)
        delete[] text;
    return ok;
}

bool ReadMeshDataU8(TemplateBinaryReader& reader, uint8_t& value) { return reader.Read(&value, 1); }
bool ReadMeshDataU16(TemplateBinaryReader& reader, uint16_t& value) { return reader.Read(&value, 2); }
bool ReadMeshDataU32(TemplateBinaryReader& reader, uint32_t& value) { return reader.Read(&value, 4); }
bool ReadMeshDataFloats(TemplateBinaryReader& reader, float* values, uint32_t count)
{
    return reader.Read(values, count * 4);
}

bool MeshDataWriter::Flush(FileWriter& writer)
{
    if (Buffer.Size() == 0)
        return true;
    const bool ok = writer.Write(Buffer.GetData(), uint32_t(Buffer.Size()));
    // The buffer is emptied whether or not the write succeeded, so a second Flush does not repeat
    // these bytes.
    Buffer.Clear();
    return ok;
}
