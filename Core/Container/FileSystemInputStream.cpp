/*
 * Delivers one container entry as a sequential stream. Read limits each request to what is left of
 * the entry and passes it to ReadPlain or ReadCompressed, which both pull stored bytes from the
 * cache and report back how much they consumed. A null buffer skips bytes instead of copying them.
 * Delivered counts the output handed out so far, and Failed, once set, makes every further read
 * return false.
 */
#include "Core/Container/FileSystemInputStream.h"

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"

#include <cstring>

namespace
{
// Gives the number of bytes the cache covers. A plain entry with 100 stored bytes and a size of 60
// needs only 60; a compressed one needs all 100, since its size counts inflated bytes.
uint32_t CachedBytes(const ContainerIndexEntry& entry, uint8_t compressionKind)
{
    // A plain entry never hands out more than its size.
    if (compressionKind == 0 && entry.Size < entry.StoredSize)
        return entry.Size;
    return entry.StoredSize;
}
}  // namespace

FileSystemInputStream::FileSystemInputStream(const ContainerIndexEntry& entry, uint8_t compressionKind,
                                             const char* dataFilePath, uint32_t containerId, uint32_t slot)
    : Entry(entry),
      CompressionKind(compressionKind),
      Decompression(compressionKind),
      Cache(containerId, slot, dataFilePath, entry.Offset, CachedBytes(entry, compressionKind))
{
}

FileSystemInputStream::~FileSystemInputStream() {}

bool FileSystemInputStream::ReadByte(uint8_t&)
{
    BR_ASSERT(false);
    return false;
}

void FileSystemInputStream::PreheatNextFile()
{
    // Runs once per stream, as soon as the cache has requested its last bytes, so the next file
    // can be started while this one is still being consumed.
    if (!Preheated && Cache.AllRequested())
    {
        Preheated = true;
        FileSystem::PreheatInputStream();
    }
}

bool FileSystemInputStream::Read(void* buffer, uint32_t length)
{
    if (!length || Failed)
        return false;
    uint32_t wanted = length;
    // Cannot wrap, because Delivered never exceeds Entry.Size.
    const uint32_t left = Entry.Size - Delivered;
    // A read across the end still delivers the remainder but returns false. With size 100 and 90
    // delivered, a request for 20 yields 10 bytes and false.
    const bool pastEnd = wanted > left;
    if (pastEnd)
        wanted = left;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    const uint32_t done = CompressionKind ? ReadCompressed(out, wanted) : ReadPlain(out, wanted);
    Delivered += done;
    BR_ASSERT(Delivered <= Entry.Size);

    if (done < wanted)
    {
        // The short read is tested first because ReadCompressed stops on one before inflating, so
        // the data itself is not to blame.
        if (Cache.HasShortRead())
        {
            GameConsole::PrintError(2, "Short read from container file %s (entry at offset %u, %u bytes)",
                                    Cache.GetPath(), Entry.Offset, Entry.StoredSize);
            Failed = true;
        }
        else if (Decompression.HasFailed())
        {
            // A kind without a decoder has already failed in the decompressor's constructor. The
            // loop in ReadCompressed then never ran, and there is no zlib code to print.
            if (CompressionKind != 1)
                GameConsole::PrintError(2, "Container file %s: the entry at offset %u is stored in compression "
                                           "kind %u, which has no decoder",
                                        Cache.GetPath(), Entry.Offset, CompressionKind);
            else
                GameConsole::PrintError(2, "Container file %s: the entry at offset %u (%u bytes) does not inflate "
                                           "(zlib %d after %u bytes)",
                                        Cache.GetPath(), Entry.Offset, Entry.StoredSize, Decompression.GetFailure(),
                                        Delivered);
            Failed = true;
        }
    }
    return !pastEnd && done == wanted;
}

uint32_t FileSystemInputStream::ReadCompressed(uint8_t* buffer, uint32_t length)
{
    uint32_t done = 0;
    // Each round offers the inflater whatever the cache has. An empty input is offered too, since
    // zlib can still hold output from bytes it took earlier.
    while (done < length && !Decompression.HasFailed())
    {
        const uint8_t* input = nullptr;
        uint32_t available = 0;
        Cache.GetReadPtr(input, available);
        if (Cache.HasShortRead())
            break;
        PreheatNextFile();

        uint32_t used = 0;
        uint32_t produced = 0;
        if (buffer)
        {
            // Both values work in two directions: they go in as the bytes available and the room
            // left, and come back as the bytes taken and produced.
            used = available;
            produced = length - done;
            Decompression.Decompress(input, used, buffer + done, produced);
        }
        else
        {
            // Skipping inflates through a small scratch area instead of allocating.
            uint8_t scratch[1024];
            // Skipping has to inflate everything in between, as a deflate stream cannot be entered
            // in the middle. A skip of 2500 bytes with enough input takes rounds of 1024, 1024 and
            // 452.
            for (;;)
            {
                uint32_t room = length - done - produced;
                if (!room)
                    break;
                if (room > sizeof(scratch))
                    room = sizeof(scratch);
                uint32_t in = available - used;
                Decompression.Decompress(input ? input + used : nullptr, in, scratch, room);
                used += in;
                produced += room;
                // `room` now holds the bytes produced. Stop when nothing came out, or when the
                // input is used up and the outer loop has to fetch more.
                if (!room || used == available)
                    break;
            }
        }
        const uint32_t outputBufferOffset = done + produced;
        const uint32_t size = length;
        BR_ASSERT(outputBufferOffset <= size);
        // Comes after inflating, because `input` points at the cache's bytes. Only what the
        // inflater took is reported.
        Cache.Consume(input, used);
        done += produced;
        // No progress in either direction means the stream has ended or has run out of input;
        // without this exit the loop would never finish.
        if (!used && !produced)
            break;
    }
    return done;
}

uint32_t FileSystemInputStream::ReadPlain(uint8_t* buffer, uint32_t length)
{
    uint32_t done = 0;
    while (done < length)
    {
        const uint8_t* input = nullptr;
        uint32_t available = 0;
        Cache.GetReadPtr(input, available);
        PreheatNextFile();
        if (!available)
            break;
        // Copies at most what the cache offers at once: a request for 100 with 64 available takes
        // 64, then 36 in the next round.
        uint32_t n = length - done;
        if (n > available)
            n = available;
        if (buffer)
            std::memcpy(buffer + done, input, n);
        Cache.Consume(input, n);
        done += n;
    }
    return done;
}
