// The log writer thread "GameConsole": appends lines to the HTML log in the
// log directory (GetLogDirectory), writes them to standard error and
// forwards them to a connected remote console. The log's text is escaped, so
// that a line never makes an element of the page; the file stops with a last
// line at its size limit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Core/ProducerConsumerSyncObject.h"
#include "Core/Thread.h"

class ConsoleConnection;

class ConsoleThread : public Thread
{
public:
    enum
    {
        MESSAGE_LINE = 6,      // u8 severity, u8 channel, text, 0
        MESSAGE_BYTE = 7,      // u8 value for the remote console
        MESSAGE_LINES = 8,     // one or more of: u8 severity, u8 channel, text, 0
        MESSAGE_PROPERTY = 10, // u32 length, bytes for the remote console
    };
    static const uint32_t MAX_LINE_LENGTH = 1024;
    static const uint32_t INPUT_LINE_SIZE = 2048;
    static const uint64_t DEFAULT_MAX_LOG_BYTES = 64ull << 20;

    // The size at which the HTML log stops (for the threads started after the call).
    static void SetMaxLogBytes(uint64_t bytes);

    // Null log file name: "ConsoleOutput.html".
    explicit ConsoleThread(const char* logFileName);
    ~ConsoleThread() override;

    // Reads "Connect to external console" from the core configuration, then starts.
    void Start() override;

    // Any thread: tags the line with the frame numbers when configured, cuts
    // it to 1024 characters and posts it.
    void PostLine(uint8_t severity, uint8_t channel, const char* text);
    // Any thread: posts a run of lines gathered by one thread (each record
    // u8 severity, u8 channel, text of at most 1024 characters, 0) as one
    // message. Lines of channels 4 and 7 do not come this way, so they need
    // no frame tag.
    void PostLines(const char* records, uint32_t length);
    // The console thread only: writes a line. The log file and standard
    // error get it when the thread has handled the messages at hand, before
    // a flush is answered and when the thread stops.
    void WriteLine(uint8_t severity, uint8_t channel, const char* text, uint32_t length);

    // The remote connection (console thread, or while it is held in a handler).
    ConsoleConnection* GetConnection() const { return Connection; }
    // The one received input line, when one was taken (console thread).
    bool HasInputLine() const { return !InputSync.AllConsumed(); }
    const char* GetInputLine() const { return InputLine; }

protected:
    void OnThreadStart() override;
    void OnThreadExit() override;
    void OnMessage(uint32_t type) override;
    void ProcessMessages() override;
    void OnFlushRequest() override;

private:
    // Writes what WriteLine has gathered: the log file flushed, the standard
    // error text in one write.
    void WriteOut();

    static const uint32_t STANDARD_ERROR_BUFFER_SIZE = 16 * 1024;
    uint32_t LastFrame[2] = {0, 0};
    uint32_t LastSeverity = 0xFFFFFFFFu;  // never a real value: the first line gets its marker
    uint32_t LastChannel = 0xFFFFFFFFu;
    ProducerConsumerSyncObject InputSync;
    char InputLine[INPUT_LINE_SIZE + 8];
    FILE* OutputFile = nullptr;
    uint64_t LogBytes = 0;
    uint64_t MaxLogBytes = DEFAULT_MAX_LOG_BYTES;
    bool Connect = false;
    ConsoleConnection* Connection = nullptr;
    char* LogFileName = nullptr;
    // Lines for standard error, each with its newline, not yet written.
    char StandardErrorText[STANDARD_ERROR_BUFFER_SIZE];
    uint32_t StandardErrorLength = 0;
};
