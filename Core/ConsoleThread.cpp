#include "Core/ConsoleThread.h"

#include <atomic>
#include <cstring>

#include "Core/ConsoleConnection.h"
#include "Core/CoreConfig.h"
#include "Core/CoreInit.h"
#include "Core/CriticalSection.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"

namespace
{
const char* const DEFAULT_LOG_FILE_NAME = "ConsoleOutput.html";

const char* const HTML_HEADER =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=Windows-1250\">\r\n"
    "<title>Console Log</title>\r\n"
    "<style type=\"text/css\">\r\n"
    "body { background-color: white; color: black; }\r\n"
    "h1 { font-family: Verdana, Arial, sans-serif; font-size: 16pt; color: black; font-weight: bold; "
    "text-align: center; }\r\n"
    ".header { font-family: Verdana, Arial, sans-serif; font-size: 9pt; color: black; }\r\n"
    "div#msgs { font-family: Consolas, 'Courier New', Courier, monospace; font-size: 9pt; }\r\n"
    "div#msgs p { margin-top: 0; margin-bottom: 0; }\r\n"
    "</style>\r\n</head>\r\n<body>\r\n<h1>Console Log</h1>\r\n";

const char* const HTML_FOOTER = "<h1>Console Log End</h1>\r\n</div>\r\n</body>\r\n";

const char* SeverityColour(uint32_t severity)
{
    switch (severity)
    {
    case 3:
        return "#808000";
    case 4:
        return "#FF0000";
    case 5:
        return "#FF8000";
    default:
        return nullptr;
    }
}

// Writes the value in decimal at `out`, then `after`; the end of the text.
char* AppendDecimal(char* out, unsigned value, char after)
{
    char digits[12];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (count)
        *out++ = digits[--count];
    *out++ = after;
    return out;
}

std::atomic<uint64_t> gMaxLogBytes{ConsoleThread::DEFAULT_MAX_LOG_BYTES};

// Writes text with the characters that would start markup or an entity
// replaced by their references; the bytes written.
size_t WriteEscaped(const char* text, uint32_t length, FILE* file)
{
    size_t written = 0;
    uint32_t run = 0;
    for (uint32_t i = 0; i < length; ++i)
    {
        const char* reference = nullptr;
        switch (text[i])
        {
        case '<': reference = "&lt;"; break;
        case '>': reference = "&gt;"; break;
        case '&': reference = "&amp;"; break;
        case '"': reference = "&quot;"; break;
        default: break;
        }
        if (!reference)
            continue;
        written += std::fwrite(text + run, 1, i - run, file);
        written += std::fwrite(reference, 1, std::strlen(reference), file);
        run = i + 1;
    }
    written += std::fwrite(text + run, 1, length - run, file);
    return written;
}

void Report(const char* condition, int line)
{
    if (gAssertionsEnabled)
        AssertionFailed(condition, __FILE__, line, nullptr);
}
}  // namespace

ConsoleThread::ConsoleThread(const char* logFileName)
    : Thread("GameConsole", 64 * 1024, true, -1, 4 << 20)
{
    InputLine[0] = 0;
    if (logFileName)
    {
        const size_t length = std::strlen(logFileName);
        LogFileName = static_cast<char*>(CountedMalloc(length + 1));
        std::memcpy(LogFileName, logFileName, length + 1);
    }
}

ConsoleThread::~ConsoleThread() { MemoryFree(LogFileName); }

void ConsoleThread::Start()
{
    const CoreConfig* config = GetCoreConfig();
    Connect = config && config->ConnectToExternalConsole;
    Thread::Start();
}

void ConsoleThread::PostLine(uint8_t severity, uint8_t channel, const char* text)
{
    if (!text)
        return;
    // Under the posting lock, so that a frame line and its line stay together
    // and the remembered pair belongs to one poster at a time.
    PostingLock->Enter(true);
    char tag[64];
    uint32_t tagLength = 0;
    const CoreConfig* config = GetCoreConfig();
    const uint8_t frameInfo = config ? config->LogFrameInfo : 0;
    if ((channel == 4 || channel == 7) && frameInfo != CoreConfig::LOG_FRAME_INFO_DISABLED)
    {
        uint32_t logicStep = 0;
        uint32_t uiFrame = 0;
        GameConsole::GetFrameCounters(logicStep, uiFrame);
        if (frameInfo == CoreConfig::LOG_FRAME_INFO_WHEN_CHANGED)
        {
            if (logicStep != LastFrame[0] || uiFrame != LastFrame[1])
            {
                LastFrame[0] = logicStep;
                LastFrame[1] = uiFrame;
                char frameLine[64];
                const int length = std::snprintf(frameLine, sizeof(frameLine), "[frame: %d/%d]",
                                                 static_cast<int>(logicStep), static_cast<int>(uiFrame));
                BeginMessage(MESSAGE_LINE, 2 + static_cast<uint32_t>(length) + 1);
                WriteMessageData(&severity, 1);
                WriteMessageData(&channel, 1);
                WriteMessageData(frameLine, static_cast<uint32_t>(length) + 1);
                EndMessage();
            }
        }
        else if (frameInfo == CoreConfig::LOG_FRAME_INFO_EVERY_LINE)
        {
            LastFrame[0] = logicStep;
            LastFrame[1] = uiFrame;
            tagLength = static_cast<uint32_t>(std::snprintf(tag, sizeof(tag), " [frame: %d/%d]",
                                                            static_cast<int>(logicStep), static_cast<int>(uiFrame)));
        }
    }

    uint32_t textLength = static_cast<uint32_t>(strnlen(text, MAX_LINE_LENGTH));
    if (textLength + tagLength > MAX_LINE_LENGTH)
        textLength = MAX_LINE_LENGTH - tagLength;
    const uint8_t terminator = 0;
    BeginMessage(MESSAGE_LINE, 2 + textLength + tagLength + 1);
    WriteMessageData(&severity, 1);
    WriteMessageData(&channel, 1);
    WriteMessageData(text, textLength);
    WriteMessageData(tag, tagLength);
    WriteMessageData(&terminator, 1);
    EndMessage();
    PostingLock->Leave();
}

void ConsoleThread::PostLines(const char* records, uint32_t length)
{
    if (!records || length == 0)
        return;
    BeginMessage(MESSAGE_LINES, length);
    WriteMessageData(records, length);
    EndMessage();
}

void ConsoleThread::SetMaxLogBytes(uint64_t bytes) { gMaxLogBytes.store(bytes); }

void ConsoleThread::WriteLine(uint8_t severity, uint8_t channel, const char* text, uint32_t length)
{
    if (OutputFile && LogBytes + length * 6 + 64 > MaxLogBytes)
    {
        // The file is full: a last line says so, and the log goes on only on
        // standard error and to the remote console.
        static const char LAST[] = "<!-- 4 2 --><FONT COLOR=#FF0000>The log reached its size limit and stops here"
                                   "</FONT><br>\r\n";
        std::fputs(LAST, OutputFile);
        std::fputs(HTML_FOOTER, OutputFile);
        std::fclose(OutputFile);
        OutputFile = nullptr;
    }
    if (OutputFile)
    {
        // Pieces put together by hand: a line costs the log thread no
        // format parsing.
        if (severity != LastSeverity || channel != LastChannel)
        {
            char marker[32];
            const size_t markerLength = static_cast<size_t>(
                AppendDecimal(AppendDecimal(std::strcpy(marker, "<!-- ") + 5, severity, ' '), channel, ' ') - marker);
            std::memcpy(marker + markerLength, "-->", 3);
            LogBytes += std::fwrite(marker, 1, markerLength + 3, OutputFile);
            LastSeverity = severity;
            LastChannel = channel;
        }
        if (const char* colour = SeverityColour(severity))
        {
            std::fputs("<FONT COLOR=", OutputFile);
            std::fputs(colour, OutputFile);
            std::fputc('>', OutputFile);
            LogBytes += WriteEscaped(text, length, OutputFile);
            std::fputs("</FONT>", OutputFile);
            LogBytes += 28;
        }
        else
        {
            LogBytes += WriteEscaped(text, length, OutputFile);
        }
        std::fputs("<br>\r\n", OutputFile);
        LogBytes += 6;
    }
    if (Connection)
        Connection->SendLine(severity, channel, text, length);
    if (length + 1 > STANDARD_ERROR_BUFFER_SIZE - StandardErrorLength)
        WriteOut();
    if (length + 1 > STANDARD_ERROR_BUFFER_SIZE)
    {
        GameConsole::WriteStandardErrorLine(text, length);
        return;
    }
    std::memcpy(StandardErrorText + StandardErrorLength, text, length);
    StandardErrorText[StandardErrorLength + length] = '\n';
    StandardErrorLength += length + 1;
    // An error is out at once, whoever waits for it.
    if (severity >= 4)
        WriteOut();
}

void ConsoleThread::WriteOut()
{
    // Flushed once for all the lines at hand rather than after every line: a
    // line costs the thread no write of its own when many come at once.
    if (OutputFile)
        std::fflush(OutputFile);
    if (StandardErrorLength)
    {
        GameConsole::WriteStandardErrorText(StandardErrorText, StandardErrorLength);
        StandardErrorLength = 0;
    }
}

void ConsoleThread::OnFlushRequest() { WriteOut(); }

void ConsoleThread::OnThreadStart()
{
    char path[4096 + 256];
    std::snprintf(path, sizeof(path), "%s/%s", GetLogDirectory(), LogFileName ? LogFileName : DEFAULT_LOG_FILE_NAME);
    MaxLogBytes = gMaxLogBytes.load();
    LogBytes = 0;
    if (gAssertionsEnabled)
    {
        if (OutputFile)
            Report("!OutputFile", __LINE__);
        OutputFile = std::fopen(path, "wt");
    }
    if (OutputFile)
    {
        std::fputs(HTML_HEADER, OutputFile);
        LogBytes = std::strlen(HTML_HEADER);
        std::fflush(OutputFile);
    }
    if (Connection)
        Report("!ConsoleConnection", __LINE__);
    if (Connect && !Connection)
        Connection = new ConsoleBSDSocketConnection(1, &GetWakeSemaphore());
}

void ConsoleThread::OnThreadExit()
{
    WriteOut();
    delete Connection;
    Connection = nullptr;
    if (OutputFile)
    {
        std::fputs(HTML_FOOTER, OutputFile);
        std::fclose(OutputFile);
        OutputFile = nullptr;
    }
}

void ConsoleThread::OnMessage(uint32_t type)
{
    switch (type)
    {
    case MESSAGE_LINE:
    {
        const uint32_t length = GetReadDataRemaining();
        if (length < 3)
            return;
        uint8_t header[2];
        ReadMessageData(header, 2);
        WriteLine(header[0], header[1], reinterpret_cast<const char*>(Queue.GetReadCursor()), length - 3);
        break;
    }
    case MESSAGE_LINES:
    {
        // Records of severity, channel, text and 0, read no further than the
        // message: a record without its terminator ends the run.
        uint32_t remaining = GetReadDataRemaining();
        const char* p = reinterpret_cast<const char*>(Queue.GetReadCursor());
        while (remaining >= 3)
        {
            const void* zero = std::memchr(p + 2, 0, remaining - 2);
            if (!zero)
                break;
            const uint32_t textLength = static_cast<uint32_t>(static_cast<const char*>(zero) - (p + 2));
            WriteLine(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]), p + 2, textLength);
            p += textLength + 3;
            remaining -= textLength + 3;
        }
        break;
    }
    case MESSAGE_BYTE:
    {
        uint8_t value = 0;
        if (ReadMessageData(&value, 1) && Connection)
            Connection->SendByte(value);
        break;
    }
    case MESSAGE_PROPERTY:
    {
        uint32_t length = 0;
        if (ReadMessageData(&length, 4) && length <= GetReadDataRemaining() && Connection)
            Connection->SendProperty(Queue.GetReadCursor(), length);
        break;
    }
    default:
        break;
    }
}

void ConsoleThread::ProcessMessages()
{
    Thread::ProcessMessages();
    WriteOut();
    // Nothing in the engine consumes input lines yet: one is taken and kept.
    if (InputSync.AllConsumed() && Connection && Connection->ReceiveLine(InputLine, INPUT_LINE_SIZE))
        InputSync.Produced();
}
