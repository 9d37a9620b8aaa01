#include "Core/GameConsole.h"

#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Core/ConsoleThread.h"
#include "Core/Memory.h"

namespace
{
// The log thread may be replaced only while nobody is posting to it: posters
// hold the lock for reading, Init and Shutdown swap the pointer for writing.
pthread_rwlock_t ConsoleLock = PTHREAD_RWLOCK_INITIALIZER;
ConsoleThread* gConsoleThread = nullptr;
std::atomic<GameConsole::Callback> gCallback{nullptr};
std::atomic<GameConsole::FrameCounterProvider> gFrameCounterProvider{nullptr};
// A line logged while this thread is already posting one (an assertion in the
// middle of a post) goes straight to standard error.
thread_local int tPostDepth = 0;

void WriteToStandardError(const char* text) { std::fprintf(stderr, "%s\n", text); }

void Emit(uint8_t severity, uint8_t channel, const char* text, bool wait)
{
    if (tPostDepth > 0)
    {
        WriteToStandardError(text);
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

    if (channel == 4)
        if (GameConsole::Callback callback = gCallback.load())
            callback(severity, channel, text);
}

void EmitV(uint8_t severity, uint8_t channel, bool wait, const char* format, va_list args)
{
    char buffer[8192];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    Emit(severity, channel, buffer, wait);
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
    pthread_rwlock_unlock(&ConsoleLock);
}

void GameConsole::Shutdown()
{
    pthread_rwlock_wrlock(&ConsoleLock);
    ConsoleThread* console = gConsoleThread;
    gConsoleThread = nullptr;
    pthread_rwlock_unlock(&ConsoleLock);
    if (!console)
        return;
    console->Flush();
    console->Stop();
    delete console;
}

void GameConsole::Flush()
{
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

void GameConsole::SetFrameCounterProvider(FrameCounterProvider provider) { gFrameCounterProvider.store(provider); }

void GameConsole::GetFrameCounters(uint32_t& logicStepCounter, uint32_t& uiFrameCounter)
{
    logicStepCounter = 0;
    uiFrameCounter = 0;
    if (FrameCounterProvider provider = gFrameCounterProvider.load())
        provider(logicStepCounter, uiFrameCounter);
}
