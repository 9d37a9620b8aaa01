// The analytics client and push registration against a loopback HTTP
// recorder (Tests/scripts/http_recorder.py), checked with a Python reference.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Tests/Support/TestFiles.h"
#include "Tests/Support/TestHelpers.h"
#include "iPhone/AppDelegate.h"
#include "iPhone/BrenilAnalytics.h"
#include "iPhone/PushNotifications.h"

using namespace TestSupport;

namespace
{
// Python's start and loopback traffic can take long on a loaded machine:
// waits of up to a minute, polling.
template <class F>
bool WaitLong(F condition)
{
    // 6000 rounds with a 10 ms sleep make up the minute; time spent inside the condition comes on
    // top. The condition runs before the first sleep, so something that already holds costs no
    // wait.
    for (int i = 0; i < 6000; ++i)
    {
        if (condition())
            return true;
        usleep(10000);
    }
    return false;
}

// Given both to the client through SetServer and to the reference script on its command line, so
// the two sides work from the same suffix.
const char* const SUFFIX = "test-suffix-0016";

// A recorder process of our own, stopped by its pid.
class Recorder
{
public:
    // The script gets the port file, the log file and the stall as its arguments; a stall of 0
    // makes it answer without delay.
    explicit Recorder(double stall = 0.0)
    {
        Dir = MakeTempDir("recorder");
        const std::string script = std::string(BRENIL_SOURCE_DIR) + "/Tests/scripts/http_recorder.py";
        // The trailing & leaves the recorder running in the background while the shell returns,
        // and its output is dropped so that it doesn't mix with the test's own.
        RunCommand("python3 '" + script + "' '" + Dir + "/port' '" + Dir + "/log' " + std::to_string(stall) +
                   " >/dev/null 2>&1 &");
        // The script picks its own port, so a port file with something in it is the sign that it
        // is up. If it never starts, the line read below is empty and both numbers come out as 0.
        WaitLong([&] { return !ReadFile(Dir + "/port").empty(); });
        const std::string line = ReadFile(Dir + "/port");
        // The line holds the port, a space and the pid: from "40123 777" atoi stops at the space
        // and gives 40123, and the text after the space gives 777.
        Port = std::atoi(line.c_str());
        Pid = std::atoi(line.substr(line.find(' ') + 1).c_str());
    }
    ~Recorder()
    {
        // A pid of 0 would make kill signal the test's own process group, so a recorder that never
        // started is left alone.
        if (Pid > 0)
            kill(Pid, SIGTERM);
        RemoveTree(Dir);
    }
    std::string Server() const { return "127.0.0.1:" + std::to_string(Port); }
    std::string LogPath() const { return Dir + "/log"; }
    // Reads the file anew on each call, which is what lets the tests poll it with WaitLong until a
    // request shows up.
    std::string Log() const { return ReadFile(LogPath()); }

    // Private to this recorder and holding both its port file and its log, so recorders don't see
    // each other's requests.
    std::string Dir;
    // Stays 0 when the recorder did not start; the tests assert on it before they use the server.
    int Port = 0;
    int Pid = 0;
};

// A loopback port that nothing listens on: bound once, then let go.
std::string ClosedServer()
{
    // The port in the zeroed address is 0, so bind lets the system choose a free one and
    // getsockname tells which it was. As listen is never called, a connection to it is refused
    // rather than left hanging.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // Used when the socket can't be made or bound, so that the caller still gets a well-formed
    // address.
    int port = 1;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0)
        close(s);
    return "127.0.0.1:" + std::to_string(port);
}
}  // namespace

// Takes one record through the whole path: gathered between Begin and End, sent, logged by the
// recorder, and then checked from that log by the Python script.
TEST(BrenilAnalyticsTest, ARecordArrivesAsTheReferenceJsonWithItsDigest)
{
    Recorder recorder;
    ASSERT_GT(recorder.Port, 0);
    BrenilAnalytics::SetServer(recorder.Server().c_str(), SUFFIX);
    BrenilAnalytics::Init();
    const std::string log = Stderr([] {
        BrenilAnalytics::Begin("t");
        BrenilAnalytics::AddInt("a", 1);
        BrenilAnalytics::AddString("s", "x");
        BrenilAnalytics::End(true);
        // Waiting inside the captured block matters: the completion message is written when the
        // transfer ends, and it would miss the captured text if the block returned earlier.
        EXPECT_TRUE(BrenilAnalytics::WaitUntilIdle(60000));
    });
    EXPECT_NE(log.find("Request complete: 1"), std::string::npos) << log;
    ASSERT_TRUE(WaitLong([&] { return !recorder.Log().empty(); }));
    // The script reads the recorder's log itself and prints ok on a match. A kind of value that
    // was never added is expected as null, here floatValues, not as an empty object.
    EXPECT_EQ(RunTestScript("online_reference.py",
                            "analytics '" + recorder.LogPath() + "' " + SUFFIX +
                                " '{\"tableName\":\"t\",\"intValues\":{\"a\":1},\"floatValues\":null,"
                                "\"stringValues\":{\"s\":\"x\"}}'"),
              "ok\n");

    // The same name twice keeps the later value; a long table name is cut.
    std::remove(recorder.LogPath().c_str());
    // The log was deleted just above because the wait below only looks for a log that isn't empty;
    // the first record would satisfy it before the second had arrived.
    Stderr([] {
        // 200 characters go in and the reference expects 127 of them.
        BrenilAnalytics::Begin(std::string(200, 'n').c_str());
        BrenilAnalytics::AddInt("a", 1);
        BrenilAnalytics::AddInt("a", 2);
        // 0.5 is exact in binary, so the expected JSON can hold it as a plain number.
        BrenilAnalytics::AddFloat("f", 0.5f);
        BrenilAnalytics::End(true);
        BrenilAnalytics::WaitUntilIdle(60000);
    });
    ASSERT_TRUE(WaitLong([&] { return !recorder.Log().empty(); }));
    EXPECT_EQ(RunTestScript("online_reference.py", "analytics '" + recorder.LogPath() + "' " + SUFFIX +
                                                       " '{\"tableName\":\"" + std::string(127, 'n') +
                                                       "\",\"intValues\":{\"a\":2},\"floatValues\":{\"f\":0.5},"
                                                       "\"stringValues\":null}'"),
              "ok\n");
    Stderr([] { BrenilAnalytics::Close(); });
    // The tests share one client within the process, so the server name is taken back before the
    // next test runs.
    BrenilAnalytics::SetServer(nullptr, nullptr);
}

TEST(BrenilAnalyticsTest, NineRecordsWhileTheServerStallsGrowTheSlotsAndCloseDoesNotWait)
{
    // A server that answers only after the test has long ended: Close can
    // only return here by giving the stalled sends up.
    Recorder recorder(3600.0);
    ASSERT_GT(recorder.Port, 0);
    BrenilAnalytics::SetServer(recorder.Server().c_str(), SUFFIX);
    BrenilAnalytics::Init();
    const std::string log = Stderr([] {
        // Records 0 to 7 occupy the eight slots, since no send can finish while the server stalls.
        // Record 8 finds none idle, and the list doubles to 16.
        for (int i = 0; i < 9; ++i)
        {
            BrenilAnalytics::Begin("stalled");
            BrenilAnalytics::AddInt("i", i);
            BrenilAnalytics::End(true);
        }
    });
    EXPECT_NE(log.find("BrenilAnalytics: no idle requests - resizing request list [8 -> 16]"), std::string::npos)
        << log;
    // The slot count must agree with the message: doubled, not grown by one.
    EXPECT_EQ(BrenilAnalytics::GetRequestSlotCount(), 16);
    // A send is under way (the server has the request and holds it): Close
    // ends it through the transfer's abort, not by its timeout.
    ASSERT_TRUE(WaitLong([&] { return !recorder.Log().empty(); }));
    // Close is captured separately, so the error found below must have been reported during Close
    // and not while the records were queued.
    const std::string closing = Stderr([] { BrenilAnalytics::Close(); });
    // curl's own words for its abort differ between versions; both say "abort".
    const size_t error = closing.find("Server Connection Error: ");
    // An ASSERT, because the next check cuts the text at this position and substr throws when it
    // is npos.
    ASSERT_NE(error, std::string::npos) << closing;
    // Only the rest of the error's own line is searched, so the word abort elsewhere in the output
    // can't satisfy the check.
    EXPECT_NE(closing.substr(error, closing.find('\n', error) - error).find("abort"), std::string::npos) << closing;
    EXPECT_EQ(closing.find("Timeout was reached"), std::string::npos) << closing;
    EXPECT_FALSE(BrenilAnalytics::IsInitialized());
    // Close gives up the grown list as well, leaving no slots rather than the eight it began with.
    EXPECT_EQ(BrenilAnalytics::GetRequestSlotCount(), 0);
    BrenilAnalytics::SetServer(nullptr, nullptr);
}

TEST(BrenilAnalyticsTest, WithoutAServerTheRecordFailsAndCloseReturnsAtOnce)
{
    // The refused connection makes the send fail quickly, without waiting for a timeout.
    BrenilAnalytics::SetServer(ClosedServer().c_str(), SUFFIX);
    BrenilAnalytics::Init();
    const std::string log = Stderr([] {
        BrenilAnalytics::Begin("lost");
        BrenilAnalytics::AddInt("a", 1);
        BrenilAnalytics::End(true);
        // A failed record must free its slot too; otherwise the client would never become idle and
        // this would run into the minute's limit.
        EXPECT_TRUE(BrenilAnalytics::WaitUntilIdle(60000));
    });
    // The number after the colon tells success from failure: 1 in the tests where the recorder
    // answers, 0 here.
    EXPECT_NE(log.find("Request complete: 0"), std::string::npos) << log;
    Stderr([] { BrenilAnalytics::Close(); });
    EXPECT_FALSE(BrenilAnalytics::IsInitialized());
    BrenilAnalytics::SetServer(nullptr, nullptr);

    // Without Init only Begin and End log; nothing is gathered.
    const std::string idle = Stderr([] {
        BrenilAnalytics::Begin("off");
        BrenilAnalytics::AddInt("a", 1);
        BrenilAnalytics::End(true);
    });
    EXPECT_NE(idle.find("BrenilAnalytics: Begin [off]"), std::string::npos);
    // Begin was logged, yet no table is open: the message alone doesn't show that a record is
    // being gathered.
    EXPECT_STREQ(BrenilAnalytics::GetGatheringTable(), "");
}

// Checks the path twice, first as BuildRequestPath returns it and then as the recorder received
// it, both against the same line from the Python reference.
TEST(PushNotificationsTest, TheRegistrationGetMatchesThePythonReference)
{
    Recorder recorder;
    ASSERT_GT(recorder.Port, 0);
    const char* key = "0123456789abcdef";
    // The last two arguments are the suffixes for registering and for removing; the flag passed to
    // BuildRequestPath chooses between them.
    PushNotifications::SetServer(recorder.Server().c_str(), key, "suffix-09", "suffix-0012!");
    std::string token;
    // Builds 64 hexadecimal digits, two per round, without a simple repeat: round 0 gives 3 and 0,
    // round 1 gives A and 5, so the token starts with 30A5.
    for (int i = 0; i < 32; ++i)
        token += "0123456789ABCDEF"[(i * 7 + 3) % 16], token += "0123456789ABCDEF"[(i * 5) % 16];
    ASSERT_EQ(token.size(), 64u);
    const std::string expected =
        RunTestScript("online_reference.py", "push " + token + " " + key + " suffix-09 VLMK");
    // With false the reference is given suffix-09. The script ends its output with a newline,
    // which is added to the path for the comparison.
    EXPECT_EQ(PushNotifications::BuildRequestPath("VLMK", token.c_str(), false) + "\n", expected);
    // With true the other suffix must be used. The quoted empty argument keeps the missing product
    // code in its place on the command line.
    EXPECT_EQ(PushNotifications::BuildRequestPath("", token.c_str(), true) + "\n",
              RunTestScript("online_reference.py", "push " + token + " " + key + " suffix-0012! ''"));

    Stderr([&] {
        PushNotifications::SendPushDeviceToken("VLMK", token.c_str(), false);
        EXPECT_TRUE(PushNotifications::WaitForRequests(60000));
    });
    // The request runs apart from the call that starts it, so the log is polled and not read just
    // once.
    ASSERT_TRUE(WaitLong([&] { return !recorder.Log().empty(); }));
    const std::string log = recorder.Log();
    EXPECT_NE(log.find("\"method\": \"GET\""), std::string::npos) << log;
    // The newline at the end of the script's output is cut off, and the closing quote in the
    // search makes sure that nothing follows the expected path.
    EXPECT_NE(log.find("\"path\": \"" + expected.substr(0, expected.size() - 1) + "\""), std::string::npos) << log;
    PushNotifications::SetServer(nullptr, nullptr, nullptr, nullptr);
}

// The scripts' road: gConfigHelper's functions through the real bindings.
TEST(BrenilAnalyticsTest, AScriptsRecordArrivesThroughTheBindings)
{
    Recorder recorder;
    ASSERT_GT(recorder.Port, 0);
    BrenilAnalytics::SetServer(recorder.Server().c_str(), SUFFIX);
    BrenilAnalytics::Init();
    const std::string log = Stderr([] {
        // The bindings are called from Lua, so the interpreter has to be up before the script
        // below runs.
        gLua.Init();
        // Execute gives 1 for a script that ran through, so a misspelt or unbound function fails
        // here and not only as a missing record.
        EXPECT_EQ(gLua.Execute("gConfigHelper:EnableBrenilAnalytics(true) gConfigHelper:AnalyticsBegin('T') "
                               "gConfigHelper:AnalyticsAddInt('a', 1) gConfigHelper:AnalyticsAddFloat('f', 0.1) "
                               "gConfigHelper:AnalyticsAddString('s', 'x') gConfigHelper:AnalyticsEnd()"),
                  1);
        EXPECT_TRUE(BrenilAnalytics::WaitUntilIdle(60000));
    });
    EXPECT_NE(log.find("Request complete: 1"), std::string::npos) << log;
    ASSERT_TRUE(WaitLong([&] { return !recorder.Log().empty(); }));
    // Unlike 0.5, 0.1 has no exact float value, so the reference gets it marked as f32:0.1 instead
    // of as a plain JSON number.
    EXPECT_EQ(RunTestScript("online_reference.py",
                            "analytics '" + recorder.LogPath() + "' " + SUFFIX +
                                " '{\"tableName\":\"T\",\"intValues\":{\"a\":1},\"floatValues\":{\"f\":\"f32:0.1\"},"
                                "\"stringValues\":{\"s\":\"x\"}}'"),
              "ok\n");

    // Switched off, the script's record goes nowhere; a long name is cut.
    std::remove(recorder.LogPath().c_str());
    // Taken before the two scripts below, since the count already includes the record sent above.
    const uint32_t sent = BrenilAnalytics::GetSentRecordCount();
    Stderr([] {
        gLua.Execute("gConfigHelper:EnableBrenilAnalytics(false) gConfigHelper:AnalyticsBegin('off') "
                     "gConfigHelper:AnalyticsAddInt('a', 1) gConfigHelper:AnalyticsEnd()");
        // Nothing is added between begin and end, and the record is still sent, with all three
        // kinds of value null.
        gLua.Execute("gConfigHelper:EnableBrenilAnalytics(true) gConfigHelper:AnalyticsBegin(string.rep('n', 200)) "
                     "gConfigHelper:AnalyticsEnd() gConfigHelper:EnableBrenilAnalytics()");
        BrenilAnalytics::WaitUntilIdle(60000);
    });
    // Two records were begun but the count rises by one: the one made while switched off was not
    // sent.
    EXPECT_EQ(BrenilAnalytics::GetSentRecordCount(), sent + 1);
    ASSERT_TRUE(WaitLong([&] { return !recorder.Log().empty(); }));
    EXPECT_EQ(RunTestScript("online_reference.py", "analytics '" + recorder.LogPath() + "' " + SUFFIX +
                                                       " '{\"tableName\":\"" + std::string(127, 'n') +
                                                       "\",\"intValues\":null,\"floatValues\":null,"
                                                       "\"stringValues\":null}'"),
              "ok\n");
    Stderr([] {
        gLua.Close();
        BrenilAnalytics::Close();
    });
    BrenilAnalytics::SetServer(nullptr, nullptr);
}

// Init without a server is allowed: the same calls as in the other tests run through, and the
// client still reports idle.
TEST(BrenilAnalyticsTest, WithoutAServerNamedNothingIsSentOrReported)
{
    BrenilAnalytics::SetServer(nullptr, nullptr);
    BrenilAnalytics::Init();
    const std::string log = Stderr([] {
        BrenilAnalytics::Begin("nowhere");
        BrenilAnalytics::AddInt("a", 1);
        BrenilAnalytics::End(true);
        EXPECT_TRUE(BrenilAnalytics::WaitUntilIdle(60000));
        // Closed inside the captured block, so that anything Close might report is covered by the
        // checks below.
        BrenilAnalytics::Close();
    });
    EXPECT_EQ(log.find("Request"), std::string::npos) << log;
    EXPECT_EQ(log.find("Server Connection Error"), std::string::npos) << log;
}

TEST(PushNotificationsTest, TheProductCodePartAndTheLoggedRequest)
{
    const char* key = "fedcba9876543210";
    // A path can be built without a server; only the key and the suffixes are needed for it.
    PushNotifications::SetServer(nullptr, key, "suffix-09", "suffix-0012!");
    const std::string token(64, 'A');
    // Without a product code the query ends with x, whose value is 1.
    const std::string bare = PushNotifications::BuildRequestPath("", token.c_str(), false);
    // Compares the last four characters, so the parameter must be there and nothing may come after
    // it.
    EXPECT_EQ(bare.substr(bare.size() - 4), "&x=1") << bare;
    EXPECT_EQ(bare + "\n", RunTestScript("online_reference.py", "push " + token + " " + key + " suffix-09 ''"));
    // A product code cannot add a parameter.
    const std::string odd = PushNotifications::BuildRequestPath("V&x=2#", token.c_str(), false);
    // Percent-encoding turns & into %26, = into %3D and # into %23. Comparing through to the end
    // of the path also shows that gtag is the last parameter.
    EXPECT_EQ(odd.substr(odd.find("&gtag=")), "&gtag=V%26x%3D2%23") << odd;

    // The log names the server but keeps the query, which with the logged
    // token would give the key away, to itself.
    Recorder recorder;
    ASSERT_GT(recorder.Port, 0);
    // Sets the same key and suffixes again, this time with the recorder as the server, so that a
    // request is really sent and logged.
    PushNotifications::SetServer(recorder.Server().c_str(), key, "suffix-09", "suffix-0012!");
    const std::string log = Stderr([&] {
        PushNotifications::SendPushDeviceToken("VLMK", token.c_str(), false);
        EXPECT_TRUE(PushNotifications::WaitForRequests(60000));
    });
    EXPECT_NE(log.find("[Push] Token: " + token), std::string::npos) << log;
    EXPECT_NE(log.find("[Push] Request http://" + recorder.Server() + "/ovrik/DeviceHandlerServlet"),
              std::string::npos)
        << log;
    // token1 is a name from the query, so finding it would mean that the query had been logged.
    EXPECT_EQ(log.find("token1="), std::string::npos) << log;
    EXPECT_EQ(log.find(key), std::string::npos) << log;
    PushNotifications::SetServer(nullptr, nullptr, nullptr, nullptr);

    // Without a server the token is logged and nothing is sent.
    const std::string quiet = Stderr([&] { PushNotifications::SendPushDeviceToken("VLMK", token.c_str(), false); });
    // The token and the product code are the same as above; only the server is gone, and with it
    // the request.
    EXPECT_EQ(quiet.find("[Push] Request"), std::string::npos) << quiet;
}

// Follows a token from its text form through the delegate to the request: 64 digits become 32
// bytes, and the request carries them as upper-case digits.
TEST(PushNotificationsTest, TheConfiguredTokenGoesThroughTheDelegatesRegistrationAnswer)
{
    Recorder recorder;
    ASSERT_GT(recorder.Port, 0);
    const char* key = "0123456789abcdef";
    PushNotifications::SetServer(recorder.Server().c_str(), key, "suffix-09", "suffix-0012!");
    PushNotifications::SetProductCode("VLMK");
    // 32 bytes of token as the setting holds them, mixed case.
    std::string hex;
    // The first digit of each pair comes from the lower-case table and the second from the
    // upper-case one: the text starts with 30a51A, which has to reach the server as 30A51A.
    for (int i = 0; i < 32; ++i)
        hex += "0123456789abcdef"[(i * 7 + 3) % 16], hex += "0123456789ABCDEF"[(i * 5) % 16];
    std::string upper = hex;
    // toupper is only defined for unsigned char values and EOF, hence the inner cast.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    AppDelegate delegate;
    const std::string log = Stderr([&] {
        PushNotificationSystemHelper::Get()->registerForPushNotifications(&delegate, hex);
        EXPECT_TRUE(PushNotifications::WaitForRequests(60000));
    });
    // Each search starts where the last one matched, so the three lines must come in this order.
    // After a miss, at is npos and the later searches fail as well.
    size_t at = 0;
    for (const std::string& line :
         {std::string("[Push] Registering..."), std::string("[Push] Device token received (32)."),
          "[Push] Token: " + upper})
    {
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    ASSERT_TRUE(WaitLong([&] { return !recorder.Log().empty(); }));
    // The reference is given the upper-case token, so a request that kept the setting's mixed case
    // would not match.
    const std::string expected =
        RunTestScript("online_reference.py", "push " + upper + " " + key + " suffix-09 VLMK");
    EXPECT_NE(recorder.Log().find("\"path\": \"" + expected.substr(0, expected.size() - 1) + "\""),
              std::string::npos)
        << recorder.Log();
    // Without a token the registration is only asked for.
    const std::string quiet =
        Stderr([&] { PushNotificationSystemHelper::Get()->registerForPushNotifications(&delegate, ""); });
    EXPECT_NE(quiet.find("[Push] Registering..."), std::string::npos);
    EXPECT_EQ(quiet.find("[Push] Device token received"), std::string::npos) << quiet;
    PushNotifications::SetServer(nullptr, nullptr, nullptr, nullptr);
    // The product code is set by its own call, so clearing the server settings is not relied on to
    // reset it.
    PushNotifications::SetProductCode("");
}

TEST(PushNotificationsTest, ThePlatformsOtherAnswersAreOnlyLogged)
{
    // Lives outside the block so that the delegate's answer can be checked after the capture has
    // ended.
    uint32_t options = 0;
    const std::string log = Stderr([&] {
        AppDelegate delegate;
        PushNotificationSystemHelper::Get()->unregisterForPushNotifications();
        delegate.applicationDidFailToRegisterForRemoteNotificationsWithError(3010, "no entitlement");
        delegate.applicationDidReceiveRemoteNotification();
        options = delegate.userNotificationCenterWillPresentNotification("{aps}");
        delegate.userNotificationCenterDidReceiveNotificationResponse("{tap}");
    });
    // A notification in the foreground shows with badge, sound and alert.
    EXPECT_EQ(options, 7u);
    // Each line is searched for from the start, so their order is not checked here.
    for (const char* line : {"[Push] Unregistering...",
                             "[Push] Failed to register for push notifications. Error: 3010 (no entitlement)",
                             "[Push] Notification received.", "User Info : {aps}", "User Info : {tap}"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}
