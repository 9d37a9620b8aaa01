// Helpers shared by the readers and writers of mesh data: bounded reads of
// names and the byte writer that mirrors the readers' newest layouts.
#pragma once

#include <cstdint>
#include <cstring>

#include "Core/DynArray.h"
#include "Core/NameString.h"

class TemplateBinaryReader;
class FileWriter;

// Longest stored name the mesh readers accept.
constexpr uint32_t MESH_DATA_MAX_NAME_LENGTH = 4094;

// u32 length, then that many characters without terminator. A length of 0
// gives the empty name. False (name unchanged) when the length passes `maxLength`
// or the bytes run out.
bool ReadMeshDataName(TemplateBinaryReader& reader, NameString& name, uint32_t maxLength = MESH_DATA_MAX_NAME_LENGTH);
bool ReadMeshDataU8(TemplateBinaryReader& reader, uint8_t& value);
bool ReadMeshDataU16(TemplateBinaryReader& reader, uint16_t& value);
bool ReadMeshDataU32(TemplateBinaryReader& reader, uint32_t& value);
bool ReadMeshDataFloats(TemplateBinaryReader& reader, float* values, uint32_t count);

// Collects little-endian bytes in memory; Flush hands them to a file writer.
class MeshDataWriter
{
public:
    void Bytes(const void* data, uint32_t length)
    {
        if (!length)
            return;
        // Geometric growth: writers emit many small fields.
        const int needed = Buffer.Size() + int(length);
        if (needed > Buffer.GetMaxSize())
            Buffer.SetMaxSize(needed > 2 * Buffer.GetMaxSize() ? needed : 2 * Buffer.GetMaxSize());
        Buffer.Append(static_cast<const uint8_t*>(data), int(length));
    }
    void U8(uint8_t value) { Bytes(&value, 1); }
    void U16(uint16_t value) { Bytes(&value, 2); }
    void U32(uint32_t value) { Bytes(&value, 4); }
    void I32(int32_t value) { Bytes(&value, 4); }
    void F32(float value) { Bytes(&value, 4); }
    void Floats(const float* values, uint32_t count) { Bytes(values, count * 4); }
    void Name(const NameString& name)
    {
        const uint32_t length = name.IsEmpty() ? 0u : uint32_t(std::strlen(name.GetText()));
        U32(length);
        Bytes(name.GetTextSafe(), length);
    }
    void Text(const char* text)
    {
        const uint32_t length = text ? uint32_t(std::strlen(text)) : 0u;
        U32(length);
        Bytes(text, length);
    }
    // Writes the collected bytes; true when all were written (or none were collected).
    bool Flush(FileWriter& writer);

    DynArray<uint8_t> Buffer;
};
