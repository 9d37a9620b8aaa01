/*
 * Streams a file through a cyclic buffer between a consumer and the loader thread. The constructor
 * and Release only post messages, which HandleRequest carries out on the loader up to the reader's
 * deletion. Read copies bytes out, advances the read cursor and posts a refill when enough space
 * is free; Refill advances the write cursor. While RefillsRequested differs from RefillsDone a
 * posted refill is under way, and Read posts no second one. BytesLeftToRead cuts the endless
 * stream of a looping reader into passes, which Rewind restarts.
 */
#include "Engine/Sound/StreamingFileReader.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/PlatformClock.h"
#include "Engine/Scene/ResourceManager.h"

namespace
{
// The open readers; loader thread only.
StreamingFileReader* gFirstOpenReader = nullptr;

void CopyName(char* destination, const char* source)
{
    std::snprintf(destination, StreamingFileReader::NAME_SIZE, "%s", source ? source : "");
}

void SleepStep() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

// Warnings go out on steps 0-127, 256-383, ... of a wait.
bool WarnOnStep(uint32_t step) { return (step & 0x80) == 0; }
}  // namespace

// The buffer is GAP bytes larger than asked: a request of 65536 makes 65792 bytes, of which at
// most 65536 hold unread data, and a threshold of 16384.
StreamingFileReader::StreamingFileReader(uint32_t requestedSize, const char* fileName, const char* secondName,
                                         const char* folder, bool loop)
    : CyclicBufferSize(requestedSize + GAP), RefillThreshold(requestedSize / 4), Loop(loop)
{
    CopyName(FileName, fileName);
    CopyName(SecondName, secondName);
    CopyName(Folder, folder);
    // Posted last, because the loader may open the file as soon as the message is out and needs
    // the names complete.
    PostRequest(REQUEST_OPEN);
}

StreamingFileReader::~StreamingFileReader() = default;

void StreamingFileReader::PostRequest(uint32_t kind)
{
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    if (gResourceManager.BeginFunctionCall(&StreamingFileReader::HandleRequest, kind, sizeof(address)))
        gResourceManager.WriteMessageData(&address, sizeof(address));
    gResourceManager.EndMessage();
}

void StreamingFileReader::Release() { PostRequest(REQUEST_CLOSE); }

// The size is added before the subtraction so the unsigned result cannot wrap below zero: with
// size 1000, write 100 and read 900 it gives 1100 - 900 = 200. Equal cursors mean empty.
uint32_t StreamingFileReader::Available() const
{
    const uint32_t w = _WriteCursor.load(std::memory_order_acquire);
    const uint32_t r = ReadCursor.load(std::memory_order_acquire);
    return (w + CyclicBufferSize - r) % CyclicBufferSize;
}

// Counts the gap as free, so a writer must subtract it. Equal cursors give the whole size, where
// the modulo alone would give 0.
uint32_t StreamingFileReader::FreeSpace() const
{
    const uint32_t w = _WriteCursor.load(std::memory_order_acquire);
    const uint32_t r = ReadCursor.load(std::memory_order_acquire);
    return r == w ? CyclicBufferSize : (r + CyclicBufferSize - w) % CyclicBufferSize;
}

// A failed open counts as ready too, so callers still have to ask IsOpen.
bool StreamingFileReader::IsReady() const
{
    // The loader never waits for itself; a wait that the loader does not
    // answer within ten seconds gives up as before.
    if (PlatformIsGameClockHeld() && Thread::GetCurrentThread() != &gResourceManager)
        for (uint32_t step = 0; State.load(std::memory_order_acquire) == STATE_OPENING && step < 2000; ++step)
            SleepStep();
    return State.load(std::memory_order_acquire) != STATE_OPENING;
}

void StreamingFileReader::WaitUntilReady(bool withFileName)
{
    for (uint32_t step = 0; !IsReady(); ++step)
    {
        if (WarnOnStep(step))
        {
            if (withFileName)
                GameConsole::PrintWarning(2, "Incorrect use of StreamingFileReader in file %s is causing a delay!!!",
                                          FileName);
            else
                GameConsole::PrintWarning(2, "Incorrect use of StreamingFileReader is causing a delay!!!");
        }
        SleepStep();
    }
}

// Copies in pieces and blocks while the buffer is empty and the file goes on. The result is
// shorter than asked at the end of the pass or when the file ends early.
uint32_t StreamingFileReader::Read(void* destination, uint32_t length)
{
    WaitUntilReady(true);
    if (!IsOpen())
    {
        GameConsole::PrintError(2, "Incorrect use of StreamingFileReader - trying to read from a closed file");
        return 0;
    }
    // A looping reader's buffer may already hold bytes of the next pass; this limit keeps them
    // back until Rewind.
    if (length > BytesLeftToRead)
        length = BytesLeftToRead;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < length)
    {
        // Loaded before the cursors: the loader sets the flag after its last write, so an empty
        // buffer seen after a true flag is really the end.
        const bool endOfFile = EndOfFile.load(std::memory_order_acquire);
        uint32_t available = Available();
        bool pending = RefillsRequested.load(std::memory_order_relaxed) != RefillsDone.load(std::memory_order_acquire);
        if (available == 0)
        {
            if (!pending && endOfFile)
                break;  // the file ended early (it shrank under a looping reader)
            if (!pending)
            {
                RefillsRequested.fetch_add(1, std::memory_order_relaxed);
                PostRequest(REQUEST_REFILL);
            }
            const uint32_t writeCursor = _WriteCursor.load(std::memory_order_acquire);
            // A refill that adds nothing also ends the wait; the outer loop then looks at
            // EndOfFile again.
            for (uint32_t step = 0; _WriteCursor.load(std::memory_order_acquire) == writeCursor &&
                                    RefillsRequested.load(std::memory_order_relaxed) !=
                                        RefillsDone.load(std::memory_order_acquire);
                 ++step)
            {
                if (WarnOnStep(step))
                    GameConsole::PrintWarning(2,
                                              "Incorrect use of StreamingFileReader in file %s is causing delay while "
                                              "waiting for the next data package",
                                              FileName);
                SleepStep();
            }
            continue;
        }
        const uint32_t r = ReadCursor.load(std::memory_order_relaxed);
        uint32_t n = length - done;
        if (n > available)
            n = available;
        // A copy stops at the buffer's end. With size 1000, cursor 900 and 300 bytes wanted, 100
        // are copied here and 200 from the start on the next turn.
        if (n > CyclicBufferSize - r)
            n = CyclicBufferSize - r;
        if (out)
            std::memcpy(out + done, _CyclicBuffer + r, n);
        done += n;
        // Stored after the copy with release order, so the loader cannot overwrite bytes still
        // being read.
        ReadCursor.store((r + n) % CyclicBufferSize, std::memory_order_release);
        pending = RefillsRequested.load(std::memory_order_relaxed) != RefillsDone.load(std::memory_order_acquire);
        // Asks for more once a quarter of the requested size is free, well before the buffer runs
        // dry.
        if (FreeSpace() >= RefillThreshold && !pending && !endOfFile)
        {
            RefillsRequested.fetch_add(1, std::memory_order_relaxed);
            PostRequest(REQUEST_REFILL);
        }
    }
    BytesLeftToRead -= done;
    return done;
}

// Nothing is sought in the file: the loader has streamed the next pass behind this one, so only
// the count starts again. A call in mid-pass changes nothing.
void StreamingFileReader::Rewind()
{
    WaitUntilReady(false);
    if (!IsOpen())
    {
        GameConsole::PrintError(2, "Incorrect use of StreamingFileReader - trying to read from a closed file");
        return;
    }
    if (BytesLeftToRead == 0)
        BytesLeftToRead = FileSize;
}

// ---------------------------------------------------------------------------
// Loader side

void StreamingFileReader::HandleRequest(Thread& thread, uint32_t kind)
{
    uint64_t address = 0;
    if (!thread.ReadMessageData(&address, sizeof(address)) || !address)
        return;
    StreamingFileReader* reader = reinterpret_cast<StreamingFileReader*>(static_cast<uintptr_t>(address));
    switch (kind)
    {
    case REQUEST_CLOSE:
        reader->Close();
        delete reader;
        break;
    case REQUEST_OPEN:
        reader->Open();
        break;
    case REQUEST_REFILL:
        reader->Refill(0);
        // Counted even when nothing was added, or Read would go on waiting for this request.
        reader->RefillsDone.fetch_add(1, std::memory_order_release);
        break;
    default:
        BR_ASSERT_INFO(false, "false");
        break;
    }
}

// Leaves RefillsDone alone, since that counter answers posted requests only.
void StreamingFileReader::RefillAll(bool complete)
{
    for (StreamingFileReader* reader = gFirstOpenReader; reader; reader = reader->_Next)
        reader->Refill(complete ? 0 : reader->RefillThreshold);
}

// The reader joins the list before its file is opened, so a failed one is in it as well; Refill
// skips it by its state and Close takes it out.
void StreamingFileReader::Open()
{
    BR_ASSERT_INFO(!_Prev && !_Next, "!_Prev && !_Next");
    BR_ASSERT_INFO(!_Reader.IsOpen() && !_CyclicBuffer && !_WriteCursor.load(), "!_Reader.IsOpen() && !_CyclicBuffer && !_WriteCursor");
    _Next = gFirstOpenReader;
    if (_Next)
        _Next->_Prev = this;
    gFirstOpenReader = this;
    if (!_Reader.Open(FileName, SecondName[0] ? SecondName : nullptr, Folder[0] ? Folder : nullptr, 0) ||
        _Reader.GetSize() == 0)
    {
        State.store(STATE_FAILED, std::memory_order_release);
        return;
    }
    FileSize = _Reader.GetSize();
    BytesLeftToRead = FileSize;
    FileBytesLeft.store(FileSize, std::memory_order_relaxed);
    _CyclicBuffer = static_cast<uint8_t*>(CountedMalloc(CyclicBufferSize));
    // A file no larger than the requested size is wholly in memory before the reader counts as
    // open.
    const uint32_t first = CyclicBufferSize - GAP < FileSize ? CyclicBufferSize - GAP : FileSize;
    if (!_CyclicBuffer || !_Reader.Read(_CyclicBuffer, first))
    {
        State.store(STATE_FAILED, std::memory_order_release);
        return;
    }
    _WriteCursor.store(first, std::memory_order_relaxed);
    FileBytesLeft.store(FileSize - first, std::memory_order_relaxed);
    // Published last: a consumer that sees STATE_OPEN also sees the size, the buffer and the
    // cursor written above.
    State.store(STATE_OPEN, std::memory_order_release);
}

// The caller keeps `length` within the free space less the gap. With size 1000 and the cursor at
// 900, 300 bytes go as 100 at the end and 200 at the start. The cursor moves once, after both
// parts, and stays put on a failure.
bool StreamingFileReader::ReadFromFile(uint32_t length)
{
    const uint32_t w = _WriteCursor.load(std::memory_order_relaxed);
    const uint32_t first = length < CyclicBufferSize - w ? length : CyclicBufferSize - w;
    if (!_Reader.Read(_CyclicBuffer + w, first))
        return false;
    if (length > first && !_Reader.Read(_CyclicBuffer, length - first))
        return false;
    _WriteCursor.store((w + length) % CyclicBufferSize, std::memory_order_release);
    return true;
}

void StreamingFileReader::Refill(uint32_t minimum)
{
    if (State.load(std::memory_order_relaxed) != STATE_OPEN)
        return;
    const uint32_t freeSpace = FreeSpace();
    uint32_t usable = freeSpace > GAP ? freeSpace - GAP : 0;
    // A looping reader reopens its file at the end and streams the next pass
    // behind the last one in the same refill.
    while (usable > minimum && !EndOfFile.load(std::memory_order_relaxed))
    {
        uint32_t left = FileBytesLeft.load(std::memory_order_relaxed);
        if (left > 0)
        {
            const uint32_t n = usable < left ? usable : left;
            if (!ReadFromFile(n))
            {
                // A file that shrank or failed under us ends the stream.
                EndOfFile.store(true, std::memory_order_release);
                return;
            }
            usable -= n;
            left -= n;
            FileBytesLeft.store(left, std::memory_order_release);
        }
        if (left == 0)
            ReopenOrEnd();
    }
    // Settles the end when the loop above had no room to run, as after a first fill that took the
    // whole file and filled the buffer.
    if (FileBytesLeft.load(std::memory_order_relaxed) == 0 && !EndOfFile.load(std::memory_order_relaxed))
        ReopenOrEnd();
}

// A file that is gone or empty on reopening ends the stream, which also keeps Refill from circling
// without any bytes to read.
void StreamingFileReader::ReopenOrEnd()
{
    if (Loop && _Reader.Open(FileName, SecondName[0] ? SecondName : nullptr, Folder[0] ? Folder : nullptr, 0) &&
        _Reader.GetSize() != 0)
        FileBytesLeft.store(_Reader.GetSize(), std::memory_order_release);
    else
        EndOfFile.store(true, std::memory_order_release);
}

void StreamingFileReader::Close()
{
    MemoryFree(_CyclicBuffer);
    _CyclicBuffer = nullptr;
    // The test for the head keeps a reader that was never linked from changing the list.
    if (_Prev)
        _Prev->_Next = _Next;
    else if (gFirstOpenReader == this)
        gFirstOpenReader = _Next;
    if (_Next)
        _Next->_Prev = _Prev;
    _Prev = _Next = nullptr;
    _Reader.Close();
    State.store(STATE_FAILED, std::memory_order_release);
}
