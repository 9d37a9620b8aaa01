/*
 * Checks the console while its log thread runs: the exact HTML it writes, the copy on standard
 * error, the callback, the remote connection, and the order of lines posted from several threads.
 * The fixture points the console at a temporary directory and a Config of its own, and TearDown
 * puts the process-wide settings back. A usual test starts the thread with Init, captures standard
 * error, prints, and calls Shutdown before reading the file, because the footer is written at the
 * end. Tests of what must be on disk earlier read the file while the thread is still running.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/ConsoleConnection.h"
#include "Core/ConsoleThread.h"
#include "Core/CoreConfig.h"
#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

namespace
{
using TestSupport::ReadFile;
using TestSupport::RunCommand;

uint32_t gLogicStep = 0;
uint32_t gUIFrame = 0;
// The provider is a plain function without a context argument, so the counters it reports are
// globals that the tests set before printing.
void ProvideFrame(uint32_t& logicStep, uint32_t& uiFrame)
{
    logicStep = gLogicStep;
    uiFrame = gUIFrame;
}

struct CallbackLine
{
    uint8_t severity;
    uint8_t channel;
    std::string text;
};
std::vector<CallbackLine> gCallbackLines;
// Copies the text into a string, so the checks made after Shutdown do not depend on how long the
// console keeps the pointer valid.
void RecordCallback(uint8_t severity, uint8_t channel, const char* text)
{
    gCallbackLines.push_back({severity, channel, text});
}

// The log is compared byte for byte, CRLF line ends included. A change to the page header has to
// be repeated here, and its styles also in the parser test below.
const char* const EXPECTED_HEADER =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
    "<html>\r\n<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=Windows-1250\">\r\n"
    "<title>Console Log</title>\r\n"
    "<style type=\"text/css\">\r\n"
    "body { background-color: white; color: black; }\r\n"
    "h1 { font-family: Verdana, Arial, sans-serif; font-size: 16pt; color: black; font-weight: bold; text-align: "
    "center; }\r\n"
    ".header { font-family: Verdana, Arial, sans-serif; font-size: 9pt; color: black; }\r\n"
    "div#msgs { font-family: Consolas, 'Courier New', Courier, monospace; font-size: 9pt; }\r\n"
    "div#msgs p { margin-top: 0; margin-bottom: 0; }\r\n"
    "</style>\r\n</head>\r\n<body>\r\n<h1>Console Log</h1>\r\n";
const char* const EXPECTED_FOOTER = "<h1>Console Log End</h1>\r\n</div>\r\n</body>\r\n";

class GameConsoleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Directory = TestSupport::MakeTempDir("brenil-console-");
        ASSERT_FALSE(Directory.empty());
        SetBundlePath(Directory.c_str());
        // The console gets the address of Config, so a test can still change its fields up to its
        // own Init call.
        SetCoreConfig(&Config);
        gCallbackLines.clear();
    }
    void TearDown() override
    {
        // The log thread has to end first, before the callback, the configuration and the
        // directory it may be using are taken away. Many tests have already shut the console down
        // and one never starts it, so Shutdown must accept being called with nothing running.
        GameConsole::Shutdown();
        GameConsole::SetCallback(nullptr);
        GameConsole::SetFrameCounterProvider(nullptr);
        SetCoreConfig(nullptr);
        SetBundlePath(nullptr);
        ConsoleBSDSocketConnection::SetSettings(ConsoleBSDSocketConnection::DefaultSettings());
        TestSupport::RemoveTree(Directory);
    }
    std::string LogPath(const char* name = "ConsoleOutput.html") const { return Directory + "/" + name; }
    // Returns what follows the page header, footer included, or an empty string if the file holds
    // no more than the header. The header check is an EXPECT, because an ASSERT cannot be used in
    // a function that returns a value.
    std::string Body()
    {
        const std::string text = ReadFile(LogPath());
        const std::string header = EXPECTED_HEADER;
        EXPECT_EQ(text.compare(0, header.size(), header), 0) << text;
        return text.size() > header.size() ? text.substr(header.size()) : std::string();
    }

    std::string Directory;
    CoreConfig Config;
};
}  // namespace

TEST_F(GameConsoleTest, HtmlLogHasHeaderMarkersColoursAndEnd)
{
    testing::internal::CaptureStderr();
    GameConsole::Init(nullptr);
    GameConsole::Print(1, 2, "Mounted %s", "locals");
    GameConsole::PrintWarning(2, "first %d", 1);
    GameConsole::PrintWarning(2, "second %d", 2);
    GameConsole::PrintError(2, "broken");
    GameConsole::Print(5, 2, "highest");
    GameConsole::Print(0, 3, "plain <b>kept</b> & \"quoted\"");
    GameConsole::Shutdown();
    const std::string err = testing::internal::GetCapturedStderr();

    // A marker with severity and channel is written when either differs from the previous line, so
    // the second warning has none. Severities 3, 4 and 5 are coloured, 0 and 1 are not, and markup
    // characters in the text are escaped.
    const std::string expected = std::string(EXPECTED_HEADER) +
                                 "<!-- 1 2 -->Mounted locals<br>\r\n"
                                 "<!-- 3 2 --><FONT COLOR=#808000>first 1</FONT><br>\r\n"
                                 "<FONT COLOR=#808000>second 2</FONT><br>\r\n"
                                 "<!-- 4 2 --><FONT COLOR=#FF0000>broken</FONT><br>\r\n"
                                 "<!-- 5 2 --><FONT COLOR=#FF8000>highest</FONT><br>\r\n"
                                 "<!-- 0 3 -->plain &lt;b&gt;kept&lt;/b&gt; &amp; &quot;quoted&quot;<br>\r\n" +
                                 EXPECTED_FOOTER;
    EXPECT_EQ(ReadFile(LogPath()), expected);
    // Standard error gets the bare text, without markers, colours or escaping.
    EXPECT_NE(err.find("Mounted locals\nfirst 1\nsecond 2\nbroken\nhighest\n"), std::string::npos) << err;
}

TEST_F(GameConsoleTest, StandardHtmlParserReadsTheLog)
{
    GameConsole::Init("Parsed.html");
    testing::internal::CaptureStderr();
    GameConsole::Print(0, 0, "info");
    GameConsole::PrintWarning(4, "careful");
    GameConsole::PrintError(10, "index");
    GameConsole::Print(1, 10, "after");
    // Text with markup of its own has to come back from the parser as one plain line. Had it been
    // written unescaped, the parser would see elements instead.
    GameConsole::Print(2, 4, "Chat: <img src=x onerror=alert(1)>: <script>alert(1)</script>");
    GameConsole::Shutdown();
    testing::internal::GetCapturedStderr();

    // The script reads the file with an HTML parser and prints one line for each item it finds, so
    // this checks the meaning of the page where the test above checks its bytes.
    const std::string output =
        RunCommand("python3 '" + std::string(BRENIL_TEST_SCRIPTS_DIR) + "/console_html_check.py' '" + LogPath("Parsed.html") + "'");
    const std::string expected =
        "doctype: DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\"\n"
        "meta: Content-Type text/html;charset=Windows-1250\n"
        "title: Console Log\n"
        "rule: body { background-color: white; color: black; }\n"
        "rule: h1 { font-family: Verdana, Arial, sans-serif; font-size: 16pt; color: black; font-weight: bold; "
        "text-align: center; }\n"
        "rule: .header { font-family: Verdana, Arial, sans-serif; font-size: 9pt; color: black; }\n"
        "rule: div#msgs { font-family: Consolas, 'Courier New', Courier, monospace; font-size: 9pt; }\n"
        "rule: div#msgs p { margin-top: 0; margin-bottom: 0; }\n"
        "h1: Console Log\n"
        "line: 0 0 - info\n"
        "line: 3 4 #808000 careful\n"
        "line: 4 10 #FF0000 index\n"
        "line: 1 10 - after\n"
        "line: 2 4 - Chat: <img src=x onerror=alert(1)>: <script>alert(1)</script>\n"
        "h1: Console Log End\n";
    EXPECT_EQ(output, expected);
}

TEST_F(GameConsoleTest, ErrorIsOnDiskWhenPrintErrorReturns)
{
    GameConsole::Init(nullptr);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 50; ++i)
        GameConsole::Print(0, 0, "filler %d", i);
    GameConsole::PrintError(3, "Cannot open %s", "x.dat");
    // The file is read before Shutdown, which would write everything out anyway and hide an error
    // that was still waiting. The fillers queued ahead of the error must be in the file as well.
    const std::string text = ReadFile(LogPath());
    GameConsole::Shutdown();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("filler 49<br>\r\n<!-- 4 3 --><FONT COLOR=#FF0000>Cannot open x.dat</FONT><br>\r\n"),
              std::string::npos);
}

TEST_F(GameConsoleTest, LongLinesAreCutToTheirTagAndLimit)
{
    struct Case
    {
        uint8_t frameInfo;
        uint8_t channel;
        std::string tag;
    };
    // The frame tag goes on lines of channel 4 but not on those of channel 2, even when every line
    // is to be tagged.
    const Case cases[] = {
        {CoreConfig::LOG_FRAME_INFO_DISABLED, 4, ""},
        {CoreConfig::LOG_FRAME_INFO_EVERY_LINE, 4, " [frame: 12/345]"},
        {CoreConfig::LOG_FRAME_INFO_EVERY_LINE, 2, ""},
    };
    gLogicStep = 12;
    gUIFrame = 345;
    GameConsole::SetFrameCounterProvider(&ProvideFrame);
    const std::string longText(2000, 'x');
    for (const Case& c : cases)
    {
        Config.LogFrameInfo = c.frameInfo;
        // Each case starts and ends the console anew. Init begins an empty log, so Body holds the
        // one line of the current case.
        GameConsole::Init(nullptr);
        testing::internal::CaptureStderr();
        GameConsole::PrintText(0, c.channel, longText.c_str());
        GameConsole::Shutdown();
        testing::internal::GetCapturedStderr();
        // The limit of 1024 characters includes the tag, and the text gives way to it: the tag for
        // 12/345 takes 16, which leaves 1008 for the text.
        const std::string line = std::string(1024 - c.tag.size(), 'x') + c.tag;
        const std::string marker = "<!-- 0 " + std::to_string(c.channel) + " -->";
        EXPECT_EQ(Body(), marker + line + "<br>\r\n" + EXPECTED_FOOTER) << int(c.frameInfo);
    }
}

TEST_F(GameConsoleTest, FrameLineOnlyWhenTheFrameChanges)
{
    Config.LogFrameInfo = CoreConfig::LOG_FRAME_INFO_WHEN_CHANGED;
    GameConsole::SetFrameCounterProvider(&ProvideFrame);
    gLogicStep = 7;
    gUIFrame = 9;
    GameConsole::Init(nullptr);
    testing::internal::CaptureStderr();
    GameConsole::Print(0, 4, "a");
    GameConsole::Print(0, 4, "b");
    GameConsole::Print(0, 2, "core");
    GameConsole::Print(3, 7, "network");
    gUIFrame = 10;
    GameConsole::Print(0, 2, "core again");
    GameConsole::Print(0, 7, "c");
    GameConsole::Shutdown();
    testing::internal::GetCapturedStderr();
    // Channels 4 and 7 announce the frame on a line of its own, channel 2 does not. They share the
    // last frame announced, so the network line at 7/9 brings no new one. After the change to 10
    // the core line stays bare and the next line on channel 7 carries the announcement. The marker
    // comes before the frame line and covers both lines.
    EXPECT_EQ(Body(),
              "<!-- 0 4 -->[frame: 7/9]<br>\r\n"
              "a<br>\r\n"
              "b<br>\r\n"
              "<!-- 0 2 -->core<br>\r\n"
              "<!-- 3 7 --><FONT COLOR=#808000>network</FONT><br>\r\n"
              "<!-- 0 2 -->core again<br>\r\n"
              "<!-- 0 7 -->[frame: 7/10]<br>\r\n"
              "c<br>\r\n" +
                  std::string(EXPECTED_FOOTER));
}

TEST_F(GameConsoleTest, CallbackGetsEveryLineOfTheGameChannel)
{
    GameConsole::SetCallback(&RecordCallback);
    GameConsole::Init(nullptr);
    testing::internal::CaptureStderr();
    GameConsole::Print(0, 4, "p%d", 1);
    GameConsole::Print(0, 2, "not this");
    GameConsole::PrintWarning(4, "w");
    GameConsole::PrintError(4, "e");
    GameConsole::PrintText(1, 4, "t");
    GameConsole::PrintScript("s");
    GameConsole::PrintScriptWarning("sw");
    // Script text is not a format: the %d has to reach the callback as it stands, with no argument
    // read for it.
    GameConsole::PrintScriptError("se %d");
    // Once Shutdown has returned no more lines are delivered, so the vector can be read without a
    // lock.
    GameConsole::Shutdown();
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> texts = {"p1", "w", "e", "t", "s", "sw", "se %d"};
    // The script functions print on channel 4 with severities 2, 3 and 4. The line on channel 2 is
    // missing from both lists because the callback does not get it.
    const std::vector<int> severities = {0, 3, 4, 1, 2, 3, 4};
    ASSERT_EQ(gCallbackLines.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ(gCallbackLines[i].text, texts[i]);
        EXPECT_EQ(gCallbackLines[i].severity, severities[i]);
        EXPECT_EQ(gCallbackLines[i].channel, 4);
    }
}

TEST_F(GameConsoleTest, WithoutTheLogThreadLinesGoToStandardError)
{
    testing::internal::CaptureStderr();
    GameConsole::PrintError(2, "early %d", 1);
    GameConsole::Print(0, 0, "early info");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "early 1\nearly info\n");
    // Printing before Init must not create the log file either.
    EXPECT_NE(access(LogPath().c_str(), F_OK), 0);
}

TEST_F(GameConsoleTest, SecondInitIsReported)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"!ConsoleThread"};
    GameConsole::Init(nullptr);
    testing::internal::CaptureStderr();
    GameConsole::Init(nullptr);
    // Flush still working shows that the refused second Init left the first thread running, and it
    // lets the report come out before the capture ends.
    GameConsole::Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Assertion failed! (!ConsoleThread)"), std::string::npos) << err;
}

TEST_F(GameConsoleTest, LinesOfManyThreadsStayWholeAndInOrder)
{
    GameConsole::Init(nullptr);
    testing::internal::CaptureStderr();
    const int threads = 4;
    const int lines = 300;
    // Atomic because the workers may all write it. They record a failure here and leave the check
    // to the main thread after the join.
    std::atomic<bool> errorsOnDisk{true};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < lines; ++i)
            {
                if (i % 100 == 99)
                {
                    GameConsole::PrintError(0, "thread %d error %d", t, i);
                    const std::string text = ReadFile(LogPath());
                    // The closing bracket belongs to the tag after the text, so a match means that
                    // the number was written to its end.
                    const std::string wanted = "thread " + std::to_string(t) + " error " + std::to_string(i) + "<";
                    if (text.find(wanted) == std::string::npos)
                        errorsOnDisk = false;
                }
                else
                {
                    GameConsole::Print(0, 0, "thread %d line %d", t, i);
                }
            }
        });
    for (std::thread& w : workers)
        w.join();
    GameConsole::Shutdown();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(errorsOnDisk.load());

    const std::string body = Body();
    int next[threads] = {};
    size_t position = 0;
    int total = 0;
    while (true)
    {
        const size_t start = body.find("thread ", position);
        if (start == std::string::npos)
            break;
        int t = -1, i = -1;
        char kind[8] = {};
        ASSERT_EQ(std::sscanf(body.c_str() + start, "thread %d %7s %d", &t, kind, &i), 3);
        ASSERT_TRUE(t >= 0 && t < threads);
        // Threads may interleave freely, but each one's lines must appear in the order it printed
        // them. next holds the number expected from each thread, so a lost, doubled or swapped
        // line shows up here.
        EXPECT_EQ(i, next[t]) << "thread " << t;
        next[t] = i + 1;
        ++total;
        // One step past the match is enough, since the next search cannot find the same place
        // again.
        position = start + 1;
    }
    EXPECT_EQ(total, threads * lines);
}

TEST_F(GameConsoleTest, ErrorOnTheLogThreadIsWrittenAtOnce)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "length <= MAX_PACKET_SIZE - PACKET_HEADER_SIZE && \"Property data too large for one packet\""};
    // An oversized property for the remote console fails an assertion on the
    // log thread itself; its report must not wait for that thread.
    Config.ConnectToExternalConsole = true;
    RemoteConsoleSettings settings = ConsoleBSDSocketConnection::DefaultSettings();
    // Port 0 lets the system pick a free port, so tests running at the same time do not collide.
    settings.Port = 0;
    settings.AnnouncePort = 9;  // discard
    ConsoleBSDSocketConnection::SetSettings(settings);
    GameConsole::Init(nullptr);
    ConsoleThread* console = GameConsole::GetConsoleThread();
    ASSERT_NE(console, nullptr);
    testing::internal::CaptureStderr();
    const uint32_t length = 5000;
    std::vector<uint8_t> data(length, 0x42);
    // The size announced here has to equal what the following writes add up to: 4 bytes of length
    // and 5000 of data.
    console->BeginMessage(ConsoleThread::MESSAGE_PROPERTY, 4 + length);
    console->WriteMessageData(&length, 4);
    console->WriteMessageData(data.data(), length);
    console->EndMessage();
    // Waits until the log thread has handled the message. If the assertion's report waited for
    // that same thread, this call would not come back.
    GameConsole::Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Property data too large for one packet"), std::string::npos) << err;
    EXPECT_NE(ReadFile(LogPath()).find("Property data too large for one packet"), std::string::npos);
}

TEST_F(GameConsoleTest, RemoteToolReceivesLinesAndSendsACommand)
{
    Config.ConnectToExternalConsole = true;
    RemoteConsoleSettings settings = ConsoleBSDSocketConnection::DefaultSettings();
    settings.Port = 0;
    settings.AnnouncePort = 9;
    ConsoleBSDSocketConnection::SetSettings(settings);
    GameConsole::Init(nullptr);
    ConsoleThread* console = GameConsole::GetConsoleThread();
    ASSERT_NE(console, nullptr);
    // The connection is created by the log thread, so asking for it straight after Init could
    // still give null.
    GameConsole::Flush();  // the connection exists once the start message was handled
    auto* connection = static_cast<ConsoleBSDSocketConnection*>(console->GetConnection());
    ASSERT_NE(connection, nullptr);
    const uint16_t port = connection->GetListeningPort();
    ASSERT_NE(port, 0);

    FILE* client = popen(("python3 '" + std::string(BRENIL_TEST_SCRIPTS_DIR) + "/remote_console_client.py' " + std::to_string(port) +
                          " 'hello tool' 'spawn crate'")
                             .c_str(),
                         "r");
    ASSERT_NE(client, nullptr);
    // Waits up to about five seconds for the client process to connect. A line printed before that
    // would not reach it and the client's output would lack it.
    for (int i = 0; i < 5000 && !connection->IsConnected(); ++i)
        usleep(1000);
    ASSERT_TRUE(connection->IsConnected());
    testing::internal::CaptureStderr();
    GameConsole::Print(1, 4, "hello tool");
    std::string output;
    char buffer[1024];
    size_t n;
    // Reads until the client closes its output, so pclose finds it finishing and can return its
    // exit status.
    while ((n = fread(buffer, 1, sizeof(buffer), client)) > 0)
        output.append(buffer, n);
    EXPECT_EQ(pclose(client), 0) << output;
    testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("line 1 4 hello tool size 16"), std::string::npos) << output;

    // The command arrived and the log thread took it as its input line.
    bool taken = false;
    // The client has ended, but its command may still be on its way through the socket. Each round
    // flushes so that the log thread gets to run, then looks again, for up to about five seconds.
    for (int i = 0; i < 5000 && !taken; ++i)
    {
        GameConsole::Flush();
        taken = console->HasInputLine();
        if (!taken)
            usleep(1000);
    }
    ASSERT_TRUE(taken);
    const char* line = console->GetInputLine();
    // An input line starts with its length as two little-endian bytes, 11 for spawn crate, and the
    // text follows from offset 2. The casts keep a byte above 127 from being extended as a
    // negative number.
    EXPECT_EQ(static_cast<uint8_t>(line[0]) | (static_cast<uint8_t>(line[1]) << 8), 11);
    EXPECT_STREQ(line + 2, "spawn crate");
}

TEST_F(GameConsoleTest, BatchedLinesKeepTheirOrderAroundLinesThatCannotWait)
{
    // Thousands of lines (several of the batch's posts), broken by lines that
    // go on by themselves: a game-channel line, a line longer than the log
    // thread's limit and an error, which must be on disk when it returns,
    // after every batched line before it.
    gUIFrame = 0;
    GameConsole::Init(nullptr);
    testing::internal::CaptureStderr();
    const std::string longText(2000, 'L');
    std::vector<std::string> expected;
    bool errorAfterItsLines = false;
    {
        GameConsole::LineBatch batch;
        for (int i = 0; i < 3000; ++i)
        {
            if (i % 3 == 0)
                GameConsole::PrintText(0, 0, "OstrakDiaryEntryPlainText");
            else
                GameConsole::PrintWarning(2, "Storing Entry date [%d] - %d:%d", i, 6, 15);
            expected.push_back(i % 3 == 0 ? "OstrakDiaryEntryPlainText"
                                          : "<FONT COLOR=#808000>Storing Entry date [" + std::to_string(i) +
                                                "] - 6:15</FONT>");
            if (i == 1000)
            {
                GameConsole::Print(2, 4, "script line");
                expected.push_back("script line");
            }
            // At 1500 the batched line is the plain text, and the long one must follow it directly
            // although it cannot wait in the batch. It arrives cut to the thread's limit.
            if (i == 1500)
            {
                GameConsole::Print(0, 0, "%s", longText.c_str());
                expected.push_back(longText.substr(0, ConsoleThread::MAX_LINE_LENGTH));
            }
            if (i == 2000)
            {
                GameConsole::PrintError(2, "error in the middle");
                expected.push_back("<FONT COLOR=#FF0000>error in the middle</FONT>");
                // Read while the batch is still open: PrintError must first have sent the lines
                // held back. Round 2000 printed a warning, since 2000 divided by 3 leaves 2, and
                // that warning must stand right before the error.
                const std::string text = ReadFile(LogPath());
                errorAfterItsLines = text.find("Storing Entry date [2000] - 6:15</FONT><br>\r\n<!-- 4 2 -->"
                                               "<FONT COLOR=#FF0000>error in the middle") != std::string::npos;
            }
        }
    }
    GameConsole::Shutdown();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(errorAfterItsLines);

    // The body without its severity markers, line by line.
    std::string body = Body();
    std::vector<std::string> lines;
    // Each line ends in a break tag and CRLF, six characters in all, which are stepped over. The
    // footer has no break tag, so it ends the loop and stays out of the list.
    for (size_t start = 0, end; (end = body.find("<br>\r\n", start)) != std::string::npos; start = end + 6)
    {
        std::string line = body.substr(start, end - start);
        // Markers depend on the line before, so they are cut off here and the list compares text
        // and colour alone.
        while (line.compare(0, 5, "<!-- ") == 0)
            line = line.substr(line.find("-->") + 3);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, expected);
    // Standard error holds the same lines in the same order.
    size_t position = 0;
    for (const std::string& line : {std::string("Storing Entry date [2] - 6:15\nOstrakDiaryEntryPlainText\n"),
                                    std::string("script line\n"), longText.substr(0, 1024) + "\n",
                                    std::string("error in the middle\n"),
                                    std::string("Storing Entry date [2999] - 6:15\n")})
    {
        // Each search starts where the last one matched, so a piece that came out too early is not
        // found.
        position = err.find(line, position);
        ASSERT_NE(position, std::string::npos) << line;
    }
}

TEST_F(GameConsoleTest, BatchesOfSeveralThreadsStayWhole)
{
    GameConsole::Init(nullptr);
    testing::internal::CaptureStderr();
    const int threads = 3;
    const int lines = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            // The batch lives inside the worker, so its remaining lines are handed over before the
            // thread ends and the join returns.
            GameConsole::LineBatch batch;
            for (int i = 0; i < lines; ++i)
                GameConsole::Print(0, 2, "batch %d line %d", t, i);
        });
    for (std::thread& w : workers)
        w.join();
    GameConsole::Shutdown();
    testing::internal::GetCapturedStderr();
    const std::string body = Body();
    int next[threads] = {};
    for (size_t position = body.find("batch "); position != std::string::npos;
         position = body.find("batch ", position + 1))
    {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(body.c_str() + position, "batch %d line %d<br>", &t, &i), 2);
        ASSERT_TRUE(t >= 0 && t < threads);
        EXPECT_EQ(i, next[t]);
        next[t] = i + 1;
    }
    // The loop above would also pass if the last lines of a thread were missing; this catches
    // that.
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(next[t], lines);
}

TEST_F(GameConsoleTest, ARunOfLinesIsReadNoFurtherThanItsMessage)
{
    // Two whole records, then one whose text has no terminator inside the
    // message: the two are written, the cut one is not.
    GameConsole::Init(nullptr);
    ConsoleThread* console = GameConsole::GetConsoleThread();
    ASSERT_NE(console, nullptr);
    testing::internal::CaptureStderr();
    // A record is a severity byte, a channel byte and a terminated text. The literal is split
    // because a hex escape takes in every hex digit that follows, so the f of first and the c of
    // cut would be swallowed.
    const char records[] = "\x00\x00" "first\x00" "\x03\x02" "second\x00" "\x00\x00" "cut";
    // Leaving off the literal's own terminator makes the message 22 bytes: 8 for first, 9 for
    // second and 5 for the cut record, whose text then runs to the very end.
    console->PostLines(records, sizeof(records) - 1);
    GameConsole::Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "first\nsecond\n");
    GameConsole::Shutdown();
    // The footer follows second directly, so nothing of the cut record was written.
    EXPECT_NE(Body().find("<!-- 0 0 -->first<br>\r\n<!-- 3 2 --><FONT COLOR=#808000>second</FONT><br>\r\n<h1>"),
              std::string::npos);
}

// The log goes where the host puts it (its documents folder) and stops with
// a last line at its size limit; standard error keeps every line.
TEST_F(GameConsoleTest, LogIsWrittenToTheLogDirectoryAndStopsAtItsLimit)
{
    const std::string documents = Directory + "/documents";
    ASSERT_EQ(mkdir(documents.c_str(), 0755), 0);
    SetLogDirectory(documents.c_str());
    // The 200 lines alone come to 4890 bytes in the file, so the limit is reached whatever the
    // size of the page header.
    ConsoleThread::SetMaxLogBytes(4096);
    testing::internal::CaptureStderr();
    GameConsole::Init(nullptr);
    for (int i = 0; i < 200; ++i)
        GameConsole::Print(0, 0, "line %d of the log", i);
    GameConsole::Shutdown();
    const std::string err = testing::internal::GetCapturedStderr();
    // Directory and limit belong to the process and TearDown does not reset them, so they are
    // restored here, ahead of the checks.
    SetLogDirectory(nullptr);
    ConsoleThread::SetMaxLogBytes(ConsoleThread::DEFAULT_MAX_LOG_BYTES);

    EXPECT_NE(access(LogPath().c_str(), F_OK), 0);  // nothing in the bundle
    const std::string text = ReadFile(documents + "/ConsoleOutput.html");
    // The limit stops the ordinary lines; the closing notice and the footer still follow, and the
    // 256 bytes leave room for them.
    EXPECT_LE(text.size(), 4096u + 256u);
    EXPECT_NE(text.find("line 0 of the log"), std::string::npos);
    EXPECT_EQ(text.find("line 199 of the log"), std::string::npos);
    EXPECT_NE(text.find("The log reached its size limit and stops here</FONT><br>\r\n" + std::string(EXPECTED_FOOTER)),
              std::string::npos);
    EXPECT_NE(err.find("line 199 of the log\n"), std::string::npos);
}
