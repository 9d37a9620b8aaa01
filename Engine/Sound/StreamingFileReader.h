// StreamingFileReader: reads a file ahead into a cyclic buffer so that its
// consumer (the sound thread, the video decoder) never waits for the disk.
// All file work runs on the resource loader thread; the consumer only copies
// bytes out and asks for refills. Each side writes its own fields only and
// reads the other's through acquire/release atomics; the 256-byte gap keeps
// "full" apart from "empty".
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/FileSystem.h"

class Thread;

class StreamingFileReader
{
public:
    enum : uint32_t
    {
        STATE_OPENING = 0,
        STATE_FAILED = 1,  // or closed
        STATE_OPEN = 2,
    };
    enum : uint32_t
    {
        REQUEST_CLOSE = 0,
        REQUEST_OPEN = 1,
        REQUEST_REFILL = 2,
    };
    static constexpr uint32_t GAP = 256;
    static constexpr uint32_t NAME_SIZE = 4096;

    // Posts the open to the loader. The reader lives until Release's close
    // has run on the loader, which deletes it: create it with new.
    StreamingFileReader(uint32_t requestedSize, const char* fileName, const char* secondName, const char* folder,
                        bool loop);
    StreamingFileReader(const StreamingFileReader&) = delete;
    StreamingFileReader& operator=(const StreamingFileReader&) = delete;

    // Consumer thread.
    // On a held game clock (a played run in lockstep) an open is waited for
    // here, so a consumer sees the file open in the frame it asked for it,
    // whatever the loader's pace.
    bool IsReady() const;
    bool IsOpen() const { return State.load(std::memory_order_acquire) == STATE_OPEN; }
    // Up to `length` bytes of this pass (null destination: skip them); 0
    // with an error when the file did not open.
    uint32_t Read(void* destination, uint32_t length);
    // Starts the next pass once the current one is read to its end.
    void Rewind();
    // Posts the close; the consumer must not touch the reader afterwards.
    void Release();

    // The file as named when the reader was made.
    const char* GetFileName() const { return FileName; }
    uint32_t GetBytesLeftToRead() const { return BytesLeftToRead; }
    uint32_t GetCyclicBufferSize() const { return CyclicBufferSize; }
    uint32_t GetRefillThreshold() const { return RefillThreshold; }
    // Loader-side fields, for tests once the reader is ready and quiet.
    uint32_t GetFileBytesLeft() const { return FileBytesLeft.load(std::memory_order_acquire); }
    uint32_t GetFileSize() const { return FileSize; }
    bool IsEndOfFile() const { return EndOfFile.load(std::memory_order_acquire); }
    uint32_t GetRefillsRequested() const { return RefillsRequested.load(std::memory_order_acquire); }
    uint32_t GetRefillsDone() const { return RefillsDone.load(std::memory_order_acquire); }

    // Loader thread: tops up every open reader, completely or only when
    // more than RefillThreshold bytes are free.
    static void RefillAll(bool complete);
    // Loader thread: what a posted request does.
    static void HandleRequest(Thread& thread, uint32_t kind);

private:
    ~StreamingFileReader();
    void PostRequest(uint32_t kind);
    void WaitUntilReady(bool withFileName);
    uint32_t Available() const;
    uint32_t FreeSpace() const;
    // Loader side.
    void Open();
    void Refill(uint32_t minimum);
    // At the file's end: a looping reader opens it again, another ends.
    void ReopenOrEnd();
    bool ReadFromFile(uint32_t length);
    void Close();

    std::atomic<uint32_t> ReadCursor{0};
    uint32_t BytesLeftToRead = 0;
    std::atomic<uint32_t> RefillsRequested{0};
    char FileName[NAME_SIZE];
    char SecondName[NAME_SIZE];
    char Folder[NAME_SIZE];
    std::atomic<uint32_t> State{STATE_OPENING};
    FileReader _Reader;
    std::atomic<uint32_t> FileBytesLeft{0};
    uint32_t FileSize = 0;
    uint32_t CyclicBufferSize;
    uint32_t RefillThreshold;
    uint8_t* _CyclicBuffer = nullptr;
    std::atomic<uint32_t> _WriteCursor{0};
    std::atomic<uint32_t> RefillsDone{0};
    bool Loop;
    std::atomic<bool> EndOfFile{false};
    StreamingFileReader* _Prev = nullptr;
    StreamingFileReader* _Next = nullptr;
};
