// Byte sources and sinks of the file system, and their device-file kinds.
#pragma once

#include <cstdint>
#include <cstdio>

// Abstract byte source. Used by one thread at a time.
class InputStream
{
public:
    virtual ~InputStream() {}
    virtual bool IsValid() const = 0;
    // Bytes a reader receives in total.
    virtual uint32_t GetSize() = 0;
    // 0 for every stream kind of the engine.
    virtual uint64_t GetFileTime() = 0;
    // True only when all `length` bytes were delivered; a null buffer skips them.
    virtual bool Read(void* buffer, uint32_t length) = 0;
    virtual bool ReadByte(uint8_t& out) = 0;
    // The C file behind the stream or null; with `release` the caller takes it
    // over and the stream no longer closes it.
    virtual FILE* DetachFile(bool release) = 0;
};

// Abstract byte sink. Used by one thread at a time.
class OutputStream
{
public:
    virtual ~OutputStream() {}
    virtual bool IsValid() const = 0;
    // True when every byte was written.
    virtual bool Write(const void* data, uint32_t length) = 0;
    virtual FILE* GetFile() = 0;
};

// A device file opened "rb". Only regular files open.
class PhysicalFileInputStream : public InputStream
{
public:
    explicit PhysicalFileInputStream(const char* path);
    ~PhysicalFileInputStream() override;

    bool IsValid() const override { return File != nullptr; }
    uint32_t GetSize() override;
    uint64_t GetFileTime() override { return FileTime; }
    bool Read(void* buffer, uint32_t length) override;
    bool ReadByte(uint8_t& out) override;
    FILE* DetachFile(bool release) override;

private:
    FILE* File = nullptr;
    uint32_t Size = 0;
    bool SizeKnown = false;
    uint64_t FileTime = 0;
};

// A device file opened "wb"; only regular files open.
class PhysicalFileOutputStream : public OutputStream
{
public:
    explicit PhysicalFileOutputStream(const char* path);
    ~PhysicalFileOutputStream() override;

    bool IsValid() const override { return File != nullptr; }
    bool Write(const void* data, uint32_t length) override;
    FILE* GetFile() override { return File; }

private:
    FILE* File = nullptr;
};

// Opens `path` "rb" only when it names a regular file (a directory opens on
// some systems and then fails every read). Never waits in the open: a named
// pipe or a device in the file's place is refused at once.
FILE* OpenRegularFileForReading(const char* path);
// Opens `path` "wb" (created when missing, emptied) only when it is or becomes
// a regular file; as above, never waits in the open.
FILE* OpenRegularFileForWriting(const char* path);
