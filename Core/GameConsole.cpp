#include "Core/GameConsole.h"
#include "Core/GameConsoleErrors.h"

#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string.h>  // memccpy (POSIX)

#include "Core/ConsoleThread.h"
#include "Core/Memory.h"

namespace
{
// The log thread may be replaced only while nobody is posting to it: posters
// hold the lock for reading, Init and Shutdown swap the pointer for writing.
pthread_rwlock_t ConsoleLock = PTHREAD_RWLOCK_INITIALIZER;
ConsoleThread* gConsoleThread = nullptr;
// Whether a log thread may be running: without one a line goes to standard
// error without taking the lock (a line racing Init may still go there).
std::atomic<bool> gConsoleMayRun{false};
std::atomic<GameConsole::Callback> gCallback{nullptr};
std::atomic<GameConsole::FrameCounterProvider> gFrameCounterProvider{nullptr};
std::atomic<uint32_t> gErrorLineCount{0};
// A line logged while this thread is already posting one (an assertion in the
// middle of a post) goes straight to standard error.
thread_local int tPostDepth = 0;

// Writes all of [data, data + length) to standard error; a short write goes on.
void WriteAll(const char* data, size_t length)
{
    while (length > 0)
    {
        const ssize_t written = write(STDERR_FILENO, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<size_t>(written);
    }
}

// Writes every part, in order, to standard error; a short write goes on
// from where it stopped. The parts are used up.
void WriteAllParts(iovec* parts, int count)
{
    while (count > 0)
    {
        const ssize_t written = writev(STDERR_FILENO, parts, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        size_t done = static_cast<size_t>(written);
        while (count > 0 && done >= parts->iov_len)
        {
            done -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0)
        {
            parts->iov_base = static_cast<char*>(parts->iov_base) + done;
            parts->iov_len -= done;
        }
    }
}

// The text and a newline in one write of the unbuffered standard error, so
// that lines of several threads do not interleave. `room` says whether the
// text's buffer has a byte to spare behind it for the newline.
void WriteToStandardError(const char* text, size_t length, bool room = false)
{
    if (room)
    {
        char* line = const_cast<char*>(text);
        line[length] = '\n';
        WriteAll(line, length + 1);
        line[length] = 0;
        return;
    }
    char line[1024];
    if (length < sizeof(line))
    {
        std::memcpy(line, text, length);
        line[length] = '\n';
        WriteAll(line, length + 1);
        return;
    }
    char newline = '\n';
    iovec parts[2] = {{const_cast<char*>(text), length}, {&newline, 1}};
    const ssize_t written = writev(STDERR_FILENO, parts, 2);
    if (written >= 0 && static_cast<size_t>(written) < length + 1)
    {
        // Rare: finish what a short write left.
        const size_t done = static_cast<size_t>(written);
        if (done < length)
            WriteAll(text + done, length - done);
        WriteAll(&newline, 1);
    }
}

void WriteToStandardError(const char* text) { WriteToStandardError(text, std::strlen(text)); }

void CallCallback(uint8_t severity, uint8_t channel, const char* text)
{
    if (channel == 4)
        if (GameConsole::Callback callback = gCallback.load())
            callback(severity, channel, text);
}

// The lines a LineBatch gathers on this thread: records of u8 severity, u8
// channel, the text and 0, as the log thread's several-lines message holds
// them. Small enough for a message of the log thread's queue.
const uint32_t BATCH_SIZE = 16 * 1024;
// The records' storage stays with the thread from its first batch on: a
// reader opens a batch per saved buffer, and a fresh block of this size each
// time makes the allocator sweep its free lists.
struct LineBatchState
{
    char* Records = nullptr;
    uint32_t Length = 0;
    int Depth = 0;
    ~LineBatchState()
    {
        std::free(Records);
        Records = nullptr;
    }
};
thread_local LineBatchState tBatch;

// Hands the gathered lines on: to the log thread as one message, else to
// standard error in as few writes as fit.
void SendBatch()
{
    if (tBatch.Length == 0)
        return;
    const uint32_t length = tBatch.Length;
    tBatch.Length = 0;
    ++tPostDepth;
    pthread_rwlock_rdlock(&ConsoleLock);
    ConsoleThread* console = gConsoleThread;
    if (console && Thread::GetCurrentThread() != console)
    {
        console->PostLines(tBatch.Records, length);
    }
    else
    {
        // The records are not needed afterwards: each line's terminator
        // becomes its newline where it lies, and the lines go to standard
        // error from there, a few hundred to a write.
        iovec parts[256];
        int count = 0;
        for (char* p = tBatch.Records; p < tBatch.Records + length;)
        {
            char* text = p + 2;
            const size_t textLength = std::strlen(text);
            p = text + textLength + 1;
            if (console)
            {
                console->WriteLine(static_cast<uint8_t>(text[-2]), static_cast<uint8_t>(text[-1]), text,
                                   static_cast<uint32_t>(textLength));
                continue;
            }
            text[textLength] = '\n';
            parts[count++] = iovec{text, textLength + 1};
            if (count == static_cast<int>(sizeof(parts) / sizeof(parts[0])))
            {
                WriteAllParts(parts, count);
                count = 0;
            }
        }
        WriteAllParts(parts, count);
    }
    pthread_rwlock_unlock(&ConsoleLock);
    --tPostDepth;
}

// Takes the line into this thread's batch when one is open and the line may
// wait in it; else hands on what the batch holds first, so lines keep their
// order. True when the line was taken.
bool Gather(uint8_t severity, uint8_t channel, const char* text, size_t length)
{
    if (tBatch.Depth == 0 || tPostDepth > 0)
        return false;
    if (severity <= 3 && channel != 4 && channel != 7)
    {
        if (length == SIZE_MAX)
        {
            // Measured while copied: one pass over the text, which a reader
            // printing a line per element it reads repeats thousands of times.
            if (BATCH_SIZE - tBatch.Length < ConsoleThread::MAX_LINE_LENGTH + 4)
                SendBatch();
            char* out = tBatch.Records + tBatch.Length;
            const void* copied = ::memccpy(out + 2, text, 0, ConsoleThread::MAX_LINE_LENGTH + 1);
            if (copied)
            {
                out[0] = static_cast<char>(severity);
                out[1] = static_cast<char>(channel);
                tBatch.Length += static_cast<uint32_t>(static_cast<const char*>(copied) - out);
                return true;
            }
            length = ConsoleThread::MAX_LINE_LENGTH + 1;  // too long for the batch
        }
        if (length <= ConsoleThread::MAX_LINE_LENGTH)
        {
            const uint32_t record = static_cast<uint32_t>(length) + 3;
            if (tBatch.Length + record > BATCH_SIZE)
                SendBatch();
            char* out = tBatch.Records + tBatch.Length;
            out[0] = static_cast<char>(severity);
            out[1] = static_cast<char>(channel);
            std::memcpy(out + 2, text, length);
            out[2 + length] = 0;
            tBatch.Length += record;
            return true;
        }
    }
    SendBatch();
    return false;
}

// length: the text's length when the caller knows it (then its buffer has a
// byte to spare behind it), else SIZE_MAX.
void Emit(uint8_t severity, uint8_t channel, const char* text, bool wait, size_t length = SIZE_MAX)
{
    if (severity >= 4)
        gErrorLineCount.fetch_add(1, std::memory_order_relaxed);
    if (Gather(severity, channel, text, length))
        return;
    if (tPostDepth > 0 || !gConsoleMayRun.load(std::memory_order_acquire))
    {
        if (length != SIZE_MAX)
            WriteToStandardError(text, length, true);
        else
            WriteToStandardError(text, std::strlen(text));
        if (tPostDepth == 0)
            CallCallback(severity, channel, text);
        return;
    }
    ++tPostDepth;
    pthread_rwlock_rdlock(&ConsoleLock);
    ConsoleThread* console = gConsoleThread;
    if (!console)
    {
        WriteToStandardError(text);
    }
    else if (Thread::GetCurrentThread() == console)
    {
        // The log thread cannot wait for itself.
        console->WriteLine(severity, channel, text,
                           static_cast<uint32_t>(strnlen(text, ConsoleThread::MAX_LINE_LENGTH)));
    }
    else
    {
        console->PostLine(severity, channel, text);
        if (wait)
            console->Flush();
    }
    pthread_rwlock_unlock(&ConsoleLock);
    --tPostDepth;
    CallCallback(severity, channel, text);
}

void EmitV(uint8_t severity, uint8_t channel, bool wait, const char* format, va_list args)
{
    if (tBatch.Depth > 0 && tPostDepth == 0 && severity <= 3 && channel != 4 && channel != 7)
    {
        // Formatted straight into the batch; a line too long for the log
        // thread's message is formatted again below and goes on by itself.
        if (BATCH_SIZE - tBatch.Length < ConsoleThread::MAX_LINE_LENGTH + 4)
            SendBatch();
        char* out = tBatch.Records + tBatch.Length;
        va_list copy;
        va_copy(copy, args);
        const size_t length = GameConsole::FormatLine(out + 2, ConsoleThread::MAX_LINE_LENGTH + 2, format, copy);
        va_end(copy);
        if (length <= ConsoleThread::MAX_LINE_LENGTH)
        {
            out[0] = static_cast<char>(severity);
            out[1] = static_cast<char>(channel);
            tBatch.Length += static_cast<uint32_t>(length) + 3;
            return;
        }
    }
    // 8191 characters at most, and a byte behind the terminator for the
    // newline of standard error.
    char buffer[8192 + 1];
    const size_t length = GameConsole::FormatLine(buffer, sizeof(buffer) - 1, format, args);
    Emit(severity, channel, buffer, wait, length);
}

// ---- The line formatter's own conversions

enum : uint8_t
{
    FLAG_LEFT = 1,
    FLAG_ZERO = 2,
};

// Length modifiers, by the type va_arg reads.
enum LengthModifier : uint8_t
{
    LENGTH_INT,
    LENGTH_CHAR,   // hh
    LENGTH_SHORT,  // h
    LENGTH_LONG,   // l
    LENGTH_LONG_LONG,
    LENGTH_SIZE,   // z
    LENGTH_MAX,    // j
    LENGTH_PTRDIFF,  // t
};

// One conversion: flags, width, length and the conversion character; null
// when the format at `p` (just after '%') is not one the formatter does.
const char* ParseConversion(const char* p, uint8_t& flags, int& width, LengthModifier& length, char& conversion)
{
    flags = 0;
    for (;; ++p)
    {
        if (*p == '-')
            flags |= FLAG_LEFT;
        else if (*p == '0')
            flags |= FLAG_ZERO;
        else
            break;
    }
    width = 0;
    while (*p >= '0' && *p <= '9')
    {
        if (width > 100000)
            return nullptr;
        width = width * 10 + (*p++ - '0');
    }
    length = LENGTH_INT;
    switch (*p)
    {
    case 'h':
        length = p[1] == 'h' ? LENGTH_CHAR : LENGTH_SHORT;
        p += length == LENGTH_CHAR ? 2 : 1;
        break;
    case 'l':
        length = p[1] == 'l' ? LENGTH_LONG_LONG : LENGTH_LONG;
        p += length == LENGTH_LONG_LONG ? 2 : 1;
        break;
    case 'z':
        length = LENGTH_SIZE;
        ++p;
        break;
    case 'j':
        length = LENGTH_MAX;
        ++p;
        break;
    case 't':
        length = LENGTH_PTRDIFF;
        ++p;
        break;
    default:
        break;
    }
    conversion = *p;
    switch (conversion)
    {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
        return p + 1;
    case 'c':
    case 's':
        // Zero padding of these is undefined; wide forms are vsnprintf's.
        return (flags & FLAG_ZERO) || length != LENGTH_INT ? nullptr : p + 1;
    case '%':
        return flags == 0 && width == 0 && length == LENGTH_INT ? p + 1 : nullptr;
    default:
        return nullptr;
    }
}

// Bounded output: counts every byte, stores those that fit before the
// terminator.
struct LineOutput
{
    char* Out;
    size_t Size;
    size_t Count = 0;

    void Put(char c)
    {
        if (Count + 1 < Size)
            Out[Count] = c;
        ++Count;
    }
    void Put(const char* text, size_t length)
    {
        if (length == 0)
            return;
        if (Count + 1 < Size)
        {
            const size_t room = Size - 1 - Count;
            std::memcpy(Out + Count, text, length < room ? length : room);
        }
        Count += length;
    }
    void Pad(char c, int count)
    {
        for (int i = 0; i < count; ++i)
            Put(c);
    }
};

void PutPadded(LineOutput& out, const char* sign, size_t signLength, const char* body, size_t bodyLength,
               uint8_t flags, int width)
{
    const int padding = width - static_cast<int>(signLength + bodyLength);
    if (padding > 0 && !(flags & (FLAG_LEFT | FLAG_ZERO)))
        out.Pad(' ', padding);
    out.Put(sign, signLength);
    if (padding > 0 && (flags & FLAG_ZERO) && !(flags & FLAG_LEFT))
        out.Pad('0', padding);
    out.Put(body, bodyLength);
    if (padding > 0 && (flags & FLAG_LEFT))
        out.Pad(' ', padding);
}

// The formatting in one pass over the format; SIZE_MAX (with nothing read
// from the arguments that matters) when a conversion is not one of its own,
// which leaves the line to vsnprintf.
size_t FormatOwn(char* buffer, size_t size, const char* format, va_list args)
{
    LineOutput out{buffer, size};
    for (const char* p = format; *p;)
    {
        if (*p != '%')
        {
            const char* next = std::strchr(p, '%');
            const size_t run = next ? static_cast<size_t>(next - p) : std::strlen(p);
            out.Put(p, run);
            p += run;
            continue;
        }
        uint8_t flags;
        int width;
        LengthModifier length;
        char conversion;
        p = ParseConversion(p + 1, flags, width, length, conversion);
        if (!p)
            return SIZE_MAX;
        switch (conversion)
        {
        case '%':
            out.Put('%');
            break;
        case 'c':
        {
            const char c = static_cast<char>(va_arg(args, int));
            PutPadded(out, nullptr, 0, &c, 1, flags, width);
            break;
        }
        case 's':
        {
            const char* text = va_arg(args, const char*);
            if (!text)
                text = "(null)";
            PutPadded(out, nullptr, 0, text, std::strlen(text), flags, width);
            break;
        }
        default:
        {
            const bool isSigned = conversion == 'd' || conversion == 'i';
            unsigned long long magnitude = 0;
            bool negative = false;
            if (isSigned)
            {
                long long value = 0;
                switch (length)
                {
                case LENGTH_CHAR: value = static_cast<signed char>(va_arg(args, int)); break;
                case LENGTH_SHORT: value = static_cast<short>(va_arg(args, int)); break;
                case LENGTH_LONG: value = va_arg(args, long); break;
                case LENGTH_LONG_LONG: value = va_arg(args, long long); break;
                case LENGTH_SIZE: value = va_arg(args, ptrdiff_t); break;
                case LENGTH_MAX: value = va_arg(args, intmax_t); break;
                case LENGTH_PTRDIFF: value = va_arg(args, ptrdiff_t); break;
                default: value = va_arg(args, int); break;
                }
                negative = value < 0;
                magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
            }
            else
            {
                switch (length)
                {
                case LENGTH_CHAR: magnitude = static_cast<unsigned char>(va_arg(args, unsigned)); break;
                case LENGTH_SHORT: magnitude = static_cast<unsigned short>(va_arg(args, unsigned)); break;
                case LENGTH_LONG: magnitude = va_arg(args, unsigned long); break;
                case LENGTH_LONG_LONG: magnitude = va_arg(args, unsigned long long); break;
                case LENGTH_SIZE: magnitude = va_arg(args, size_t); break;
                case LENGTH_MAX: magnitude = va_arg(args, uintmax_t); break;
                case LENGTH_PTRDIFF: magnitude = static_cast<size_t>(va_arg(args, ptrdiff_t)); break;
                default: magnitude = va_arg(args, unsigned); break;
                }
            }
            char digits[24];
            char* end = digits + sizeof(digits);
            char* first = end;
            if (conversion == 'x' || conversion == 'X')
            {
                const char* symbols = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                do
                {
                    *--first = symbols[magnitude & 15];
                    magnitude >>= 4;
                } while (magnitude);
            }
            else
            {
                do
                {
                    *--first = static_cast<char>('0' + magnitude % 10);
                    magnitude /= 10;
                } while (magnitude);
            }
            PutPadded(out, "-", negative ? 1 : 0, first, static_cast<size_t>(end - first), flags, width);
            break;
        }
        }
    }
    const size_t written = out.Count < size ? out.Count : size - 1;
    buffer[written] = 0;
    return written;
}

// At program exit the log must have been shut down.
struct ExitCheck
{
    ~ExitCheck()
    {
        pthread_rwlock_rdlock(&ConsoleLock);
        const bool running = gConsoleThread != nullptr;
        pthread_rwlock_unlock(&ConsoleLock);
        if (running)
            std::fprintf(stderr, "Assertion failed! (!ConsoleThread) in %d:%s. Info: \n", __LINE__, __FILE__);
    }
} gExitCheck;
}  // namespace

void GameConsole::WriteStandardErrorLine(const char* text, size_t length)
{
    if (text)
        WriteToStandardError(text, length);
}

void GameConsole::WriteStandardErrorText(const char* text, size_t length)
{
    if (text)
        WriteAll(text, length);
}

GameConsole::LineBatch::LineBatch()
{
    if (tBatch.Depth++ == 0 && !tBatch.Records)
        tBatch.Records = static_cast<char*>(std::malloc(BATCH_SIZE));
    if (!tBatch.Records)
        tBatch.Depth = 0;  // no room: lines go on one by one
}

GameConsole::LineBatch::~LineBatch()
{
    if (tBatch.Depth == 0 || --tBatch.Depth > 0)
        return;
    SendBatch();
}

size_t GameConsole::FormatLine(char* out, size_t size, const char* format, va_list args)
{
    if (!out || size == 0)
        return 0;
    if (!format)
        format = "";
    va_list own;
    va_copy(own, args);
    const size_t written = FormatOwn(out, size, format, own);
    va_end(own);
    if (written != SIZE_MAX)
        return written;
    const int length = std::vsnprintf(out, size, format, args);
    if (length < 0)
    {
        out[0] = 0;
        return 0;
    }
    return static_cast<size_t>(length) < size ? static_cast<size_t>(length) : size - 1;
}

void GameConsole::Init(const char* logFileName)
{
    if (!gAssertionsEnabled)
        return;
    pthread_rwlock_rdlock(&ConsoleLock);
    const bool running = gConsoleThread != nullptr;
    pthread_rwlock_unlock(&ConsoleLock);
    if (running)
    {
        AssertionFailed("!ConsoleThread", __FILE__, __LINE__, nullptr);
        return;
    }
    ConsoleThread* console = new ConsoleThread(logFileName);
    console->Start();
    if (!console->IsRunning())
    {
        AssertionFailed("ThreadHandle", __FILE__, __LINE__, nullptr);
        delete console;
        return;
    }
    pthread_rwlock_wrlock(&ConsoleLock);
    gConsoleThread = console;
    gConsoleMayRun.store(true, std::memory_order_release);
    pthread_rwlock_unlock(&ConsoleLock);
}

void GameConsole::Shutdown()
{
    pthread_rwlock_wrlock(&ConsoleLock);
    ConsoleThread* console = gConsoleThread;
    gConsoleThread = nullptr;
    gConsoleMayRun.store(false, std::memory_order_release);
    pthread_rwlock_unlock(&ConsoleLock);
    if (!console)
        return;
    console->Flush();
    console->Stop();
    delete console;
}

void GameConsole::Flush()
{
    if (tPostDepth == 0)
        SendBatch();
    pthread_rwlock_rdlock(&ConsoleLock);
    if (gConsoleThread && Thread::GetCurrentThread() != gConsoleThread)
        gConsoleThread->Flush();
    pthread_rwlock_unlock(&ConsoleLock);
}

bool GameConsole::IsRunning()
{
    pthread_rwlock_rdlock(&ConsoleLock);
    const bool running = gConsoleThread != nullptr;
    pthread_rwlock_unlock(&ConsoleLock);
    return running;
}

ConsoleThread* GameConsole::GetConsoleThread()
{
    pthread_rwlock_rdlock(&ConsoleLock);
    ConsoleThread* console = gConsoleThread;
    pthread_rwlock_unlock(&ConsoleLock);
    return console;
}

void GameConsole::Print(uint8_t severity, uint8_t channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitV(severity, channel, false, format, args);
    va_end(args);
}

void GameConsole::PrintWarning(uint8_t channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitV(3, channel, false, format, args);
    va_end(args);
}

void GameConsole::PrintError(uint8_t channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitV(4, channel, true, format, args);
    va_end(args);
}

void GameConsole::PrintErrorChannel10(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitV(4, 10, true, format, args);
    va_end(args);
}

void GameConsole::PrintText(uint8_t severity, uint8_t channel, const char* text)
{
    if (text)
        Emit(severity, channel, text, false);
}

void GameConsole::PrintScript(const char* text) { PrintText(2, 4, text); }

void GameConsole::PrintScriptWarning(const char* text) { PrintText(3, 4, text); }

void GameConsole::PrintScriptError(const char* text)
{
    if (text)
        Emit(4, 4, text, true);
}

void GameConsole::SetCallback(Callback callback) { gCallback.store(callback); }

uint32_t GetGameConsoleErrorCount() { return gErrorLineCount.load(std::memory_order_relaxed); }

void GameConsole::SetFrameCounterProvider(FrameCounterProvider provider) { gFrameCounterProvider.store(provider); }

void GameConsole::GetFrameCounters(uint32_t& logicStepCounter, uint32_t& uiFrameCounter)
{
    logicStepCounter = 0;
    uiFrameCounter = 0;
    if (FrameCounterProvider provider = gFrameCounterProvider.load())
        provider(logicStepCounter, uiFrameCounter);
}
