// The engine's log: any thread formats a line with a severity and a channel;
// the log writer thread (ConsoleThread) writes it to the HTML log, standard
// error and a connected remote console.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class ConsoleThread;

// Severities: 0, 1 information (1 notable events); 2 script output; 3 warning;
// 4 error. Channels: 0 general, 2 core, 3 resources, 4 game and scripts,
// 5 rendering, 6 sound and video, 7 entities and network, 8 server requests,
// 9 user interface, 10 container index errors.
//
// Lines are formatted on the caller's thread (at most 8191 characters) and
// cut to 1024 for the log. Before Init and after Shutdown lines go straight to
// standard error. On the log thread itself every line is written at once.
class GameConsole
{
public:
    typedef void (*Callback)(uint8_t severity, uint8_t channel, const char* text);
    // Supplies the Game's logic step and UI frame counters for frame tags.
    typedef void (*FrameCounterProvider)(uint32_t& logicStepCounter, uint32_t& uiFrameCounter);

    // Starts the log thread; null log file name: "ConsoleOutput.html".
    static void Init(const char* logFileName);
    // Writes everything posted, stops and deletes the log thread.
    static void Shutdown();
    // Returns when every line posted so far is written (not on the log thread).
    static void Flush();
    static bool IsRunning();
    // The log thread, or null; valid until Shutdown (tools and tests).
    static ConsoleThread* GetConsoleThread();

    static void Print(uint8_t severity, uint8_t channel, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static void PrintWarning(uint8_t channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Severity 4; returns only after the line is written.
    static void PrintError(uint8_t channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void PrintErrorChannel10(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The text as it is, without formatting; no wait.
    static void PrintText(uint8_t severity, uint8_t channel, const char* text);

    // Script functions of the Lua class "GameConsole".
    static void PrintScript(const char* text);
    static void PrintScriptWarning(const char* text);
    static void PrintScriptError(const char* text);
    static void Toggle() {}
    static void Show() {}
    static void Hide() {}
    static void Cls() {}

    // Called on the logging thread after every line on channel 4.
    static void SetCallback(Callback callback);
    static void SetFrameCounterProvider(FrameCounterProvider provider);
    // The provider's counters, or 0 and 0 without one.
    static void GetFrameCounters(uint32_t& logicStepCounter, uint32_t& uiFrameCounter);

    // Writes the text and a newline to standard error in one write, so that
    // lines of several threads do not interleave.
    static void WriteStandardErrorLine(const char* text, size_t length);
    // Writes the bytes as they are (whole lines with their newlines).
    static void WriteStandardErrorText(const char* text, size_t length);

    // While one lives on a thread, that thread's information and warning
    // lines (severities 0 to 3) of channels other than 4 and 7 are gathered
    // and handed on as one message (to standard error as one write without
    // a log thread) when the gathered text nears 32 KiB, when the thread
    // logs any other line, flushes, or when the outermost batch ends. For
    // readers that print a line per element they read: lines keep their
    // order and text, and a run of thousands costs one post instead of one
    // each. Nested batches join the outermost.
    class LineBatch
    {
    public:
        LineBatch();
        ~LineBatch();
        LineBatch(const LineBatch&) = delete;
        LineBatch& operator=(const LineBatch&) = delete;
    };

    // The formatting of every line: the same bytes as vsnprintf into out
    // (size > 0), returning the length written (at most size - 1). The plain
    // integer, character and text conversions are done here, anything else
    // by vsnprintf.
    static size_t FormatLine(char* out, size_t size, const char* format, va_list args);
};
