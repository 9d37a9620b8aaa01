/*
 * Runs ConsoleBSDSocketConnection against real loopback sockets and checks both directions of the
 * console protocol. The fixture starts a connection on a port chosen by the kernel and catches its
 * announcements on a UDP socket; Tool plays the remote end with plain socket calls. Data from a
 * tool comes back through ReceiveLine as records, while SendLine, SendByte and SendProperty are
 * checked byte for byte at the tool's end. The connection changes state on its own time, so the
 * tests poll with Eventually instead of expecting a result at once.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Core/ConsoleConnection.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Eventually;

// Same wire layout as the device expects: size low byte, size high byte, type, data. The default
// size is data plus 3; a sizeField of 0 or more is sent as it is, whatever the data's real length.
std::vector<uint8_t> Packet(uint8_t type, const std::string& data, int sizeField = -1)
{
    const uint32_t size = sizeField >= 0 ? static_cast<uint32_t>(sizeField) : static_cast<uint32_t>(data.size() + 3);
    std::vector<uint8_t> packet = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), type};
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

// A console tool on loopback, written against the socket API directly.
class Tool
{
public:
    // Must be called once per Tool: the destructor closes only the descriptor held last.
    bool Connect(uint16_t port)
    {
        Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connect(Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~Tool()
    {
        if (Socket >= 0)
            close(Socket);
    }
    void Send(const std::vector<uint8_t>& bytes)
    {
        // MSG_NOSIGNAL turns a send to a closed peer into an error return; without it SIGPIPE
        // would end the whole test process.
        ASSERT_EQ(send(Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Reads exactly count bytes, or fewer when the device closes or is silent for 5 s.
    std::vector<uint8_t> Receive(size_t count)
    {
        std::vector<uint8_t> bytes;
        while (bytes.size() < count)
        {
            pollfd ready = {Socket, POLLIN, 0};
            if (poll(&ready, 1, 5000) <= 0)
                break;
            uint8_t buffer[4096];
            // The request is capped at the bytes still missing, so nothing beyond count is taken
            // from the socket and a later Receive starts at the right byte.
            const ssize_t n = recv(Socket, buffer, std::min(sizeof(buffer), count - bytes.size()), 0);
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }
    int Socket = -1;
};

// Owns the announcement socket, the semaphore and the connection under test. The settings are
// static state of ConsoleBSDSocketConnection, so they are set before the connection is constructed
// and put back afterwards for the next test.
class ConsoleConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The announcements come to a UDP socket of ours.
        Announcements = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(Announcements, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        socklen_t length = sizeof(address);
        // bind was given port 0, so the kernel picked one; getsockname writes it into address,
        // from where it becomes the AnnouncePort below.
        getsockname(Announcements, reinterpret_cast<sockaddr*>(&address), &length);

        RemoteConsoleSettings settings = ConsoleBSDSocketConnection::DefaultSettings();
        // Port 0 lets the listener take a free port as well, which is why ConnectTool asks
        // GetListeningPort instead of using a constant.
        settings.Port = 0;
        settings.AnnouncePort = ntohs(address.sin_port);
        ConsoleBSDSocketConnection::SetSettings(settings);
        Wake.Create(0);
        Connection = new ConsoleBSDSocketConnection(1, &Wake);
    }
    void TearDown() override
    {
        // The connection holds a pointer to Wake, so it has to go before the semaphore is
        // destroyed.
        delete Connection;
        Wake.Destroy();
        close(Announcements);
        ConsoleBSDSocketConnection::SetSettings(ConsoleBSDSocketConnection::DefaultSettings());
    }
    void ConnectTool(Tool& tool)
    {
        // The port is read only after the listening state is reached. A successful connect may
        // merely mean that the kernel queued the tool, so IsConnected is awaited too before a test
        // sends anything.
        ASSERT_TRUE(Eventually([&] { return Connection->GetState() == ConsoleBSDSocketConnection::STATE_LISTENING; }));
        ASSERT_TRUE(tool.Connect(Connection->GetListeningPort()));
        ASSERT_TRUE(Eventually([&] { return Connection->IsConnected(); }));
    }
    std::string NextRecord()
    {
        char line[2048];
        if (!Eventually([&] { return Connection->ReceiveLine(line, sizeof(line)); }))
            return "<none>";
        // A record starts with its length as two little-endian bytes, followed by that many data
        // bytes. It is returned as "length:data", so 05 00 "first" reads "5:first" and one
        // comparison checks both parts.
        const uint32_t length = static_cast<uint8_t>(line[0]) | (static_cast<uint8_t>(line[1]) << 8);
        return std::to_string(length) + ":" + std::string(line + 2, length);
    }

    int Announcements = -1;
    Semaphore Wake;
    ConsoleBSDSocketConnection* Connection = nullptr;
};
}  // namespace

TEST_F(ConsoleConnectionTest, ListeningServerAnnouncesItself)
{
    // The announcer looks at the listener every 5 s until it listens, then
    // announces every 2 s.
    pollfd ready = {Announcements, POLLIN, 0};
    // 15 s covers one 5 s look at the listener and the 2 s announcement period with time to spare.
    ASSERT_EQ(poll(&ready, 1, 15000), 1);
    char datagram[16];
    sockaddr_in from = {};
    socklen_t fromLength = sizeof(from);
    const ssize_t n =
        recvfrom(Announcements, datagram, sizeof(datagram), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    EXPECT_EQ(std::string(datagram, n), "IOS");
    EXPECT_EQ(Connection->GetState(), ConsoleBSDSocketConnection::STATE_LISTENING);
    // The announcing socket is bound to the loopback address, not to every
    // address: the kernel's table lists it as 127.0.0.1 (0100007F).
    char local[32];
    std::snprintf(local, sizeof(local), "%08X:%04X", static_cast<unsigned>(from.sin_addr.s_addr),
                  static_cast<unsigned>(ntohs(from.sin_port)));
    std::FILE* table = std::fopen("/proc/self/net/udp", "r");
    ASSERT_TRUE(table);
    char line[512];
    int found = 0;
    while (std::fgets(line, sizeof(line), table))
        if (std::strstr(line, (std::string(" ") + local + " ").c_str()))
            ++found;
    std::fclose(table);
    EXPECT_EQ(std::string(local, 8), "0100007F");
    EXPECT_EQ(found, 1) << local;
}

TEST_F(ConsoleConnectionTest, LogLineOfTenCharactersIsASixteenBytePacket)
{
    // This line must not be kept for later: the expected bytes below begin with the line sent
    // after the connect.
    Connection->SendLine(3, 2, "dropped!!!", 10);  // nobody connected yet
    Tool tool;
    ConnectTool(tool);
    Connection->SendLine(3, 2, "0123456789", 10);
    Connection->SendByte(42);
    const uint8_t property[4] = {9, 8, 7, 6};
    Connection->SendProperty(property, 4);
    const std::vector<uint8_t> bytes = tool.Receive(16 + 3 + 7);
    // The line's size 16 is 3 header bytes, the two bytes 3 and 2 passed to SendLine, 10
    // characters and a closing zero. SendByte gives 3 bytes without a type, SendProperty 3 + 4 = 7
    // with type 15.
    const std::vector<uint8_t> expected = {16, 0, 1, 3, 2, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0,
                                           3,  0, 42,
                                           7,  0, 15, 9, 8, 7, 6};
    EXPECT_EQ(bytes, expected);
}

TEST_F(ConsoleConnectionTest, CommandsAndPropertiesAreQueuedForTheConsole)
{
    Tool tool;
    ConnectTool(tool);
    tool.Send(Packet(1, "spawn crate"));
    tool.Send(Packet(15, std::string("\x01\x02\x03", 3)));
    EXPECT_EQ(NextRecord(), "11:spawn crate");
    // A property record is "PROP", the data size as two bytes and the data: 4 + 2 + 3 = 9. The
    // explicit 11 counts "9:" as well and is needed because the literal contains a zero byte.
    EXPECT_EQ(NextRecord(), std::string("9:PROP\x03\x00\x01\x02\x03", 11));
    // A timeout of zero does not wait, so the semaphore must have been signalled by now.
    EXPECT_TRUE(Wake.TimedWait(0.0f)) << "the console thread is woken";
}

TEST_F(ConsoleConnectionTest, PacketsSplitOrJoinedOnTheStreamAreReassembled)
{
    Tool tool;
    ConnectTool(tool);
    std::vector<uint8_t> stream = Packet(1, "first");
    const std::vector<uint8_t> second = Packet(1, "second");
    stream.insert(stream.end(), second.begin(), second.end());
    for (uint8_t byte : stream)  // one byte per send
    {
        tool.Send({byte});
        // The pause gives the device time to read between sends, so that it meets partial headers
        // and partial data rather than one joined block.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(NextRecord(), "5:first");
    EXPECT_EQ(NextRecord(), "6:second");
}

TEST_F(ConsoleConnectionTest, IgnoredPacketKeepsTheConnectionUnknownOneEndsIt)
{
    Tool tool;
    ConnectTool(tool);
    // Type 13 produces no record, so the next one read is already "still here".
    tool.Send(Packet(13, "whatever"));
    tool.Send(Packet(1, "still here"));
    EXPECT_EQ(NextRecord(), "10:still here");
    EXPECT_TRUE(Connection->IsConnected());

    tool.Send(Packet(7, ""));
    EXPECT_TRUE(Eventually([&] { return !Connection->IsConnected(); }));
    EXPECT_TRUE(tool.Receive(1).empty()) << "the device closed its end";
    // The server listens again and takes the next tool.
    Tool next;
    // ConnectTool waits for the listening state first, which proves that the same connection
    // object went back to accepting.
    ConnectTool(next);
    next.Send(Packet(1, "again"));
    EXPECT_EQ(NextRecord(), "5:again");
}

TEST_F(ConsoleConnectionTest, DisconnectPacketEndsTheConnection)
{
    Tool tool;
    ConnectTool(tool);
    tool.Send(Packet(2, ""));
    EXPECT_TRUE(Eventually([&] { return !Connection->IsConnected(); }));
}

TEST_F(ConsoleConnectionTest, OversizedPacketIsSkippedWhole)
{
    Tool tool;
    ConnectTool(tool);
    // 5000 bytes announced and sent: larger than any packet the device takes.
    std::vector<uint8_t> big = Packet(1, std::string(4997, 'A'));
    tool.Send(big);
    tool.Send(Packet(1, "after big"));
    EXPECT_EQ(NextRecord(), "9:after big");
    EXPECT_TRUE(Connection->IsConnected());
}

TEST_F(ConsoleConnectionTest, SizeFieldSmallerThanTheHeaderEndsTheConnection)
{
    Tool tool;
    ConnectTool(tool);
    // A size of 2 cannot even cover the 3 header bytes, so there is no position at which the next
    // packet could start.
    tool.Send(Packet(1, "xx", 2));
    EXPECT_TRUE(Eventually([&] { return !Connection->IsConnected(); }));
    char line[64];
    EXPECT_FALSE(Connection->ReceiveLine(line, sizeof(line)));
}

TEST_F(ConsoleConnectionTest, SizeFieldLargerThanTheDataWaitsThenDropsOnClose)
{
    {
        Tool tool;
        ConnectTool(tool);
        // Announces 4000 bytes but sends 8. The device has to keep waiting, and the end of this
        // scope then closes the socket in the middle of the packet.
        tool.Send(Packet(1, "short", 4000));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(Connection->IsConnected());
    }
    EXPECT_TRUE(Eventually([&] { return !Connection->IsConnected(); }));
    char line[64];
    // The incomplete packet must not come out as a shortened command.
    EXPECT_FALSE(Connection->ReceiveLine(line, sizeof(line)));
}

TEST_F(ConsoleConnectionTest, LongCommandIsCutToTheConsoleBuffer)
{
    Tool tool;
    ConnectTool(tool);
    tool.Send(Packet(1, std::string(4000, 'c')));
    char line[2048];
    ASSERT_TRUE(Eventually([&] { return Connection->ReceiveLine(line, sizeof(line)); }));
    const uint32_t length = static_cast<uint8_t>(line[0]) | (static_cast<uint8_t>(line[1]) << 8);
    // The 2048-byte buffer holds 2 length bytes, 2045 characters and a closing zero. The last
    // character is therefore at index 2046 and the zero at 2047.
    EXPECT_EQ(length, 2045u);
    EXPECT_EQ(line[2 + 2044], 'c');
    EXPECT_EQ(line[2047], 0);
}
