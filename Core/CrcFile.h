// CRC-guarded files: "FWSF", u32 data length, u32 CRC-32 of the data, data
// (little-endian). Chosen by open flag 1 for device files.
#pragma once

#include "Core/DynArray.h"
#include "Core/InputStream.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Reads and checks the whole file at construction; valid only when the magic,
// a nonzero length and the CRC all hold.
class CrcFileInputStream : public InputStream
{
public:
    explicit CrcFileInputStream(const char* path);
    ~CrcFileInputStream() override;

    bool IsValid() const override { return Loaded; }
    uint32_t GetSize() override { return Length; }
    uint64_t GetFileTime() override { return 0; }
    // Delivers nothing and fails when fewer than `length` bytes are left.
    bool Read(void* buffer, uint32_t length) override;
    bool ReadByte(uint8_t& out) override;
    FILE* DetachFile(bool) override { return nullptr; }

private:
    uint8_t* Data = nullptr;
    uint32_t Length = 0;
    uint32_t Position = 0;
    bool Loaded = false;
};

// Collects the data and writes the guarded file when destroyed.
class CrcFileOutputStream : public OutputStream
{
public:
    explicit CrcFileOutputStream(const char* path);
    ~CrcFileOutputStream() override;

    bool IsValid() const override { return File != nullptr; }
    bool Write(const void* data, uint32_t length) override;
    FILE* GetFile() override { return nullptr; }

private:
    FILE* File = nullptr;
    DynArray<uint8_t> Buffer;
};
