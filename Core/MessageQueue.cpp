/*
 * Passes variable-length messages from one writer to one reader through a ring buffer without
 * locks. A record is a type, a payload length and the payload, padded to 4 bytes and never split
 * across the buffer's end. The writer calls BeginWrite, then Write, Skip or Align, then EndWrite;
 * the reader mirrors this with BeginRead and EndRead. Each side advances only its own position and
 * keeps a cached copy of the other's, reloading it when the cached one shows no room or no data.
 */
#include "Core/MessageQueue.h"

#include <cstdlib>
#include <cstring>

#include "Core/Memory.h"

namespace
{
inline void StoreU32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }
inline uint32_t LoadU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}
inline uint32_t RoundUp4(uint32_t value) { return (value + 3u) & ~3u; }
}  // namespace

MessageQueue::MessageQueue(uint32_t queueSize, uint32_t wrapType)
    : Buffer(nullptr), Size(queueSize & ~3u), WrapType(wrapType)
{
    BR_ASSERT(queueSize>=2*MIN_MESSAGE_DISTANCE);
    // The assertion only reports, so a size that is too small is also raised here.
    if (Size < 2 * MIN_MESSAGE_DISTANCE)
        Size = 2 * MIN_MESSAGE_DISTANCE;
    // malloc gives 16-byte alignment here, so writer and reader align their
    // cursors to the same offsets.
    Buffer = static_cast<uint8_t*>(CountedMalloc(Size));
    BR_ASSERT((reinterpret_cast<uintptr_t>(Buffer) & 15) == 0);
}

MessageQueue::~MessageQueue() { MemoryFree(Buffer); }

bool MessageQueue::BeginWrite(uint32_t type, uint32_t length)
{
    if (TryReserve(type, length, SeenReadPosition))
        return true;
    // A stale view of the reader can only make the queue look fuller.
    SeenReadPosition = ReadPosition.load(std::memory_order_acquire);
    return TryReserve(type, length, SeenReadPosition);
}

bool MessageQueue::TryReserve(uint32_t type, uint32_t length, uint32_t readPosition)
{
    const uint32_t writePosition = WritePosition.load(std::memory_order_relaxed);
    // Signed 64-bit arithmetic lets the difference go negative once the writer has wrapped: with
    // Size 1024, write 100 and read 900 it is -800, so 224 bytes are in use. An oversized length
    // likewise makes the limit below negative and is refused.
    int64_t used = static_cast<int64_t>(writePosition) - readPosition;
    if (used < 0)
        used += Size;
    if (used >= static_cast<int64_t>(Size) - length - MIN_MESSAGE_DISTANCE)
        return false;

    uint32_t start = writePosition;
    if (Size - writePosition < length + HEADER_SIZE)
    {
        if (Size - writePosition >= HEADER_SIZE)
        {
            // The marker's length covers the rest of the tail, so EndRead steps from it exactly to
            // Size and on to 0. BeginRead returns it like any other record; the caller recognises
            // WrapType and ends it.
            StoreU32(Buffer + writePosition, WrapType);
            StoreU32(Buffer + writePosition + 4, Size - writePosition - HEADER_SIZE);
        }
        WritePosition.store(0, std::memory_order_release);
        start = 0;
        // The marker stays published; the reader skips it and makes room.
        if (static_cast<int64_t>(length) + HEADER_SIZE + MIN_MESSAGE_DISTANCE >= readPosition)
            return false;
    }

    WriteRecord = Buffer + start;
    StoreU32(WriteRecord, type);
    WriteCursor = WriteRecord + HEADER_SIZE;
    WrittenBytes = 0;
    ReservedBytes = length;
    return true;
}

void MessageQueue::EndWrite()
{
    if (!BR_CHECK(WriteRecord && "EndWrite without BeginWrite"))
        return;
    // The length is what was written, not what was reserved, so an unused part of the reservation
    // goes back to the queue.
    StoreU32(WriteRecord + 4, WrittenBytes);
    uint32_t next = static_cast<uint32_t>(WriteRecord - Buffer) + RoundUp4(HEADER_SIZE + WrittenBytes);
    // A tail too short for a header is skipped. EndRead applies the same rule, which keeps both
    // positions on the same record starts.
    if (next + HEADER_SIZE > Size)
        next = 0;
    WriteRecord = nullptr;
    WriteCursor = nullptr;
    // This store publishes the record and must come last: its release pairs with the acquire in
    // BeginRead.
    WritePosition.store(next, std::memory_order_release);
}

void MessageQueue::Write(const void* data, uint32_t length)
{
    // WrittenBytes never exceeds ReservedBytes, so the subtraction cannot wrap. A refused write
    // leaves the message open and unchanged.
    if (!BR_CHECK(WriteRecord && length <= ReservedBytes - WrittenBytes && "Message data exceeds its reservation"))
        return;
    std::memcpy(WriteCursor, data, length);
    WriteCursor += length;
    WrittenBytes += length;
}

void MessageQueue::Skip(uint32_t length)
{
    if (!BR_CHECK(WriteRecord && length <= ReservedBytes - WrittenBytes && "Message data exceeds its reservation"))
        return;
    WriteCursor += length;
    WrittenBytes += length;
}

uint32_t MessageQueue::Align()
{
    if (!WriteRecord)
        return 0;
    // A cursor address ending in 4 needs 12 bytes of padding. They count against the reservation,
    // and the reader must call AlignRead at the same point in the payload.
    const uint32_t pad = static_cast<uint32_t>((16 - (reinterpret_cast<uintptr_t>(WriteCursor) & 15)) & 15);
    Skip(pad);
    return pad;
}

bool MessageQueue::BeginRead()
{
    const uint32_t readPosition = ReadPosition.load(std::memory_order_relaxed);
    if (SeenWritePosition == readPosition)
    {
        SeenWritePosition = WritePosition.load(std::memory_order_acquire);
        if (SeenWritePosition == readPosition)
            return false;
    }
    // The shared position does not move here, so a second BeginRead without EndRead starts the
    // same record again.
    ReadRecord = Buffer + readPosition;
    ReadCursor = ReadRecord + HEADER_SIZE;
    ReadRemaining = LoadU32(ReadRecord + 4);
    return true;
}

void MessageQueue::EndRead()
{
    if (!BR_CHECK(ReadRecord && "EndRead without BeginRead"))
        return;
    // The step uses the stored length, not the cursor, so a payload may be left partly unread.
    uint32_t next = static_cast<uint32_t>(ReadRecord - Buffer) + RoundUp4(HEADER_SIZE + LoadU32(ReadRecord + 4));
    if (next >= Size)
        next -= Size;
    if (next + HEADER_SIZE > Size)
        next = 0;
    ReadRecord = nullptr;
    ReadCursor = nullptr;
    ReadRemaining = 0;
    // From here on the writer may overwrite the record, so nothing may still point into it.
    ReadPosition.store(next, std::memory_order_release);
}

uint32_t MessageQueue::GetReadType() const { return ReadRecord ? LoadU32(ReadRecord) : 0; }

uint32_t MessageQueue::GetReadLength() const { return ReadRecord ? LoadU32(ReadRecord + 4) : 0; }

bool MessageQueue::Read(void* destination, uint32_t length)
{
    if (!BR_CHECK(ReadRecord && length <= ReadRemaining && "Message read past its end"))
        return false;
    std::memcpy(destination, ReadCursor, length);
    ReadCursor += length;
    ReadRemaining -= length;
    return true;
}

bool MessageQueue::SkipRead(uint32_t length)
{
    if (!BR_CHECK(ReadRecord && length <= ReadRemaining && "Message read past its end"))
        return false;
    ReadCursor += length;
    ReadRemaining -= length;
    return true;
}

uint32_t MessageQueue::AlignRead()
{
    if (!ReadRecord)
        return 0;
    const uint32_t pad = static_cast<uint32_t>((16 - (reinterpret_cast<uintptr_t>(ReadCursor) & 15)) & 15);
    return SkipRead(pad) ? pad : 0;
}

void MessageQueue::VisitUnread(Visitor visit, void* context)
{
    // The end is sampled once, so later messages are not visited. Nothing is consumed, and wrap
    // markers reach the visitor too. The reader must not finish records during the walk, or the
    // writer could reuse them.
    const uint32_t end = WritePosition.load(std::memory_order_acquire);
    // Steps as EndRead does, so wrap markers and tail gaps are crossed alike.
    for (uint32_t at = ReadPosition.load(std::memory_order_acquire); at != end;)
    {
        const uint32_t length = LoadU32(Buffer + at + 4);
        visit(context, LoadU32(Buffer + at), Buffer + at + HEADER_SIZE, length);
        at += RoundUp4(HEADER_SIZE + length);
        if (at >= Size)
            at -= Size;
        if (at + HEADER_SIZE > Size)
            at = 0;
    }
}

bool MessageQueue::IsEmpty() const
{
    // A message still being written does not count, but an unread wrap marker does.
    return WritePosition.load(std::memory_order_acquire) == ReadPosition.load(std::memory_order_acquire);
}
