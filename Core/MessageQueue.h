// Ring buffer of message records for one writer and one reader thread.
// Record: u32 type, u32 payload length, payload padded to 4 bytes. A record
// never wraps around the end: a wrap-marker record fills the rest of the
// buffer, or, when fewer than 8 bytes are left, both sides wrap without one.
#pragma once

#include <atomic>
#include <cstdint>

class MessageQueue
{
public:
    // Space that always stays free, so the writer never catches up with the reader.
    static const uint32_t MIN_MESSAGE_DISTANCE = 512;
    static const uint32_t HEADER_SIZE = 8;

    MessageQueue(uint32_t queueSize, uint32_t wrapType);
    ~MessageQueue();

    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    uint32_t GetSize() const { return Size; }
    // Largest payload that can ever be posted.
    uint32_t GetMaxPayload() const { return Size > MIN_MESSAGE_DISTANCE ? Size - MIN_MESSAGE_DISTANCE - 1 : 0; }

    // Writer side. BeginWrite reserves a record of up to `length` payload bytes
    // and fails without waiting while there is no room; EndWrite publishes it.
    bool BeginWrite(uint32_t type, uint32_t length);
    void EndWrite();
    // Cursor of the record being written; each stays inside the reservation.
    void Write(const void* data, uint32_t length);
    void Skip(uint32_t length);
    // Advances to the next 16-byte address; returns the bytes skipped.
    uint32_t Align();

    // Reader side. BeginRead points at the oldest record when there is one;
    // EndRead removes it, whatever was read of it.
    bool BeginRead();
    void EndRead();
    uint32_t GetReadType() const;
    uint32_t GetReadLength() const;
    uint32_t GetReadRemaining() const { return ReadRemaining; }
    const uint8_t* GetReadCursor() const { return ReadCursor; }
    // Copies or skips the next bytes of the record; false (and nothing moves)
    // when fewer remain.
    bool Read(void* destination, uint32_t length);
    bool SkipRead(uint32_t length);
    uint32_t AlignRead();

    // Calls visit on each record not read yet, oldest first (wrap markers
    // included), with its type, payload and payload length; the visitor may
    // rewrite payload bytes in place. Only while no reader runs.
    typedef void (*Visitor)(void* context, uint32_t type, uint8_t* payload, uint32_t length);
    void VisitUnread(Visitor visit, void* context);

    // Read position equals write position (either thread).
    bool IsEmpty() const;
    // Offsets, for tests and statistics.
    uint32_t GetWritePosition() const { return WritePosition.load(std::memory_order_acquire); }
    uint32_t GetReadPosition() const { return ReadPosition.load(std::memory_order_acquire); }

private:
    bool TryReserve(uint32_t type, uint32_t length, uint32_t readPosition);

    // Writer's fields.
    uint8_t* Buffer;
    uint32_t Size;
    uint32_t WrapType;
    std::atomic<uint32_t> WritePosition{0};
    uint8_t* WriteRecord = nullptr;
    uint8_t* WriteCursor = nullptr;
    uint32_t WrittenBytes = 0;
    uint32_t ReservedBytes = 0;
    // The reader's position as last seen; reloaded only when it looks full,
    // so that the writer does not touch the reader's cache line per record.
    uint32_t SeenReadPosition = 0;

    // Reader's fields, on their own cache line.
    alignas(128) std::atomic<uint32_t> ReadPosition{0};
    uint8_t* ReadRecord = nullptr;
    uint8_t* ReadCursor = nullptr;
    uint32_t ReadRemaining = 0;
    uint32_t SeenWritePosition = 0;  // as above, for the reader
};
