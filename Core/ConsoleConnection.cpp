#include "Core/ConsoleConnection.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Core/Memory.h"
#include "Core/Thread.h"

namespace
{
const int INVALID_SOCKET = -1;
const uint32_t SOCKET_THREAD_QUEUE_SIZE = 64 * 1024;
const uint32_t SOCKET_THREAD_STACK_SIZE = 4 << 20;
const uint32_t MESSAGE_SEND_PACKET = 8;

std::mutex SettingsLock;
RemoteConsoleSettings CurrentSettings = ConsoleBSDSocketConnection::DefaultSettings();

// Assertions that name the descriptors as the socket code always has.
void CheckSocket(bool ok, const char* condition)
{
    if (!ok && gAssertionsEnabled)
        AssertionFailed(condition, __FILE__, __LINE__, nullptr);
}

inline uint16_t LoadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
inline void StoreU16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

bool MakeAddress(const char* text, uint16_t port, sockaddr_in& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return inet_pton(AF_INET, text, &address.sin_addr) == 1;
}
}  // namespace

// Listens, accepts one tool at a time and reads its packets.
class ConsoleBSDSocketConnection::ReceivingThread : public Thread
{
public:
    explicit ReceivingThread(ConsoleBSDSocketConnection& owner)
        : Thread("Console BSD Reciving Thread", SOCKET_THREAD_QUEUE_SIZE, true, 0, SOCKET_THREAD_STACK_SIZE),
          Owner(owner)
    {
    }

protected:
    void OnThreadStart() override
    {
        Owner.State = Owner.Listen() ? STATE_LISTENING : STATE_NOT_LISTENING;
        Owner.Connected = false;
        Owner.Started.Signal();
    }

    void OnThreadExit() override
    {
        Owner.CloseSocket(Owner.ConnectionSocket);
        Owner.CloseSocket(Owner.ListeningSocket);
    }

    void ProcessMessages() override
    {
        Thread::ProcessMessages();
        if (StopSemaphore)
            return;
        switch (Owner.State.load())
        {
        case STATE_LISTENING:
            Accept();
            break;
        case STATE_CONNECTED:
            Receive();
            break;
        default:
            if (Owner.Ready && Owner.Listen())
                Owner.State = STATE_LISTENING;
            else
                GetWakeSemaphore().TimedWait(5.0f);  // a posted stop cuts the wait short
            break;
        }
    }

private:
    void Accept()
    {
        CheckSocket(Owner.ListeningSocket != INVALID_SOCKET, "_ListeningSocket != INVALID_SOCKET");
        CheckSocket(Owner.ConnectionSocket == INVALID_SOCKET, "_ConnectionSocket == INVALID_SOCKET");
        sockaddr_in peer;
        socklen_t peerLength = sizeof(peer);
        const int connection =
            accept4(Owner.ListeningSocket.load(), reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
        // Only one tool at a time: the server stops listening either way.
        Owner.CloseSocket(Owner.ListeningSocket);
        if (connection < 0)
        {
            Owner.Connected = false;
            Owner.State = STATE_NOT_LISTENING;
            return;
        }
        Owner.SocketLock.Wait();
        const bool closing = Owner.Closing;
        if (!closing)
            Owner.ConnectionSocket = connection;
        Owner.SocketLock.Signal();
        if (closing)
        {
            close(connection);
            Owner.State = STATE_NOT_LISTENING;
            return;
        }
        Packets.Reset();
        Owner.Connected = true;
        Owner.State = STATE_CONNECTED;
    }

    void Receive()
    {
        const ssize_t received = recv(Owner.ConnectionSocket.load(), Packets.GetFreeSpace(), Packets.GetFreeSize(), 0);
        if (received < 0 && errno == EINTR)
            return;
        if (received <= 0 || !Packets.Consume(static_cast<uint32_t>(received), &HandlePacket, &Owner))
            Owner.EndConnection();
    }

    static bool HandlePacket(void* owner, const uint8_t* packet, uint32_t size)
    {
        return static_cast<ConsoleBSDSocketConnection*>(owner)->HandlePacket(packet, size);
    }

    ConsoleBSDSocketConnection& Owner;
    ConsolePacketReader Packets;
};

// Writes the packets posted to it to the connected tool.
class ConsoleBSDSocketConnection::SendingThread : public Thread
{
public:
    explicit SendingThread(ConsoleBSDSocketConnection& owner)
        : Thread("Console BSD Sending Thread", SOCKET_THREAD_QUEUE_SIZE, true, -1, SOCKET_THREAD_STACK_SIZE),
          Owner(owner)
    {
    }

protected:
    void OnMessage(uint32_t type) override
    {
        if (type != MESSAGE_SEND_PACKET)
            return;
        const uint32_t size = GetReadDataRemaining();
        if (size < PACKET_HEADER_SIZE || size > MAX_PACKET_SIZE)
            return;
        uint8_t packet[MAX_PACKET_SIZE];
        ReadMessageData(packet, size);

        // A copy of the descriptor of our own, so that the receiving thread
        // may close the connection while a send is under way.
        Owner.SocketLock.Wait();
        const int connection = Owner.ConnectionSocket.load();
        const int descriptor = connection != INVALID_SOCKET ? fcntl(connection, F_DUPFD_CLOEXEC, 0) : INVALID_SOCKET;
        Owner.SocketLock.Signal();
        if (descriptor == INVALID_SOCKET)
            return;
        uint32_t sent = 0;
        while (sent < size)
        {
            const ssize_t result = send(descriptor, packet + sent, size - sent, MSG_NOSIGNAL);
            if (result < 0 && errno == EINTR)
                continue;
            if (result <= 0)
            {
                // The receiving thread sees the shut-down socket and ends the connection.
                Owner.Connected = false;
                shutdown(descriptor, SHUT_RDWR);
                break;
            }
            sent += static_cast<uint32_t>(result);
        }
        close(descriptor);
    }

private:
    ConsoleBSDSocketConnection& Owner;
};

// Tells tools on the network that a console is waiting for them.
class ConsoleBSDSocketConnection::AnnouncingThread : public Thread
{
public:
    explicit AnnouncingThread(ConsoleBSDSocketConnection& owner)
        : Thread("Console BSD Announcing Thread", SOCKET_THREAD_QUEUE_SIZE, true, 0, SOCKET_THREAD_STACK_SIZE),
          Owner(owner)
    {
    }

protected:
    void OnThreadStart() override
    {
        // The socket only sends: it is bound to the listening address (the
        // loopback one unless set otherwise), never to every address, so no
        // datagram from the network reaches its queue; a failed bind leaves
        // the announcements off.
        Socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local;
        Enabled = Socket >= 0 && MakeAddress(Owner.Settings.ListenAddress, 0, local) &&
                  bind(Socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0 &&
                  MakeAddress(Owner.Settings.AnnounceAddress, Owner.Settings.AnnouncePort, Destination);
    }

    void OnThreadExit() override
    {
        if (Socket >= 0)
            close(Socket);
        Socket = -1;
        Enabled = false;
    }

    void ProcessMessages() override
    {
        Thread::ProcessMessages();
        if (StopSemaphore)
            return;
        if (Enabled && Owner.State == STATE_LISTENING)
        {
            sendto(Socket, "IOS", 3, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&Destination),
                   sizeof(Destination));
            GetWakeSemaphore().TimedWait(2.0f);
        }
        else
        {
            GetWakeSemaphore().TimedWait(5.0f);
        }
    }

private:
    ConsoleBSDSocketConnection& Owner;
    int Socket = -1;
    sockaddr_in Destination;
    bool Enabled = false;
};

bool ConsolePacketReader::Consume(uint32_t received, PacketHandler handler, void* context)
{
    if (received > GetFreeSize())
        return false;
    Filled += received;
    uint32_t offset = 0;
    bool ok = true;
    for (;;)
    {
        if (DiscardRemaining)
        {
            const uint32_t skip = DiscardRemaining < Filled - offset ? DiscardRemaining : Filled - offset;
            offset += skip;
            DiscardRemaining -= skip;
            if (DiscardRemaining)
                break;
            continue;
        }
        if (Filled - offset < 2)
            break;
        const uint32_t size = LoadU16(Buffer + offset);
        if (size < ConsoleBSDSocketConnection::PACKET_HEADER_SIZE)
        {
            ok = false;  // shorter than its own header: the stream cannot be followed
            break;
        }
        if (size > MAX_PACKET_SIZE)
        {
            DiscardRemaining = size;  // too large for any buffer here: skipped whole
            continue;
        }
        if (Filled - offset < size)
            break;
        if (!handler(context, Buffer + offset, size))
        {
            ok = false;
            break;
        }
        offset += size;
    }
    std::memmove(Buffer, Buffer + offset, Filled - offset);
    Filled -= offset;
    return ok;
}

RemoteConsoleSettings ConsoleBSDSocketConnection::DefaultSettings()
{
    RemoteConsoleSettings settings;
    std::snprintf(settings.ListenAddress, sizeof(settings.ListenAddress), "127.0.0.1");
    settings.Port = CONSOLE_PORT;
    std::snprintf(settings.AnnounceAddress, sizeof(settings.AnnounceAddress), "127.0.0.1");
    settings.AnnouncePort = CONSOLE_PORT;
    return settings;
}

RemoteConsoleSettings ConsoleBSDSocketConnection::GetSettings()
{
    std::lock_guard<std::mutex> lock(SettingsLock);
    return CurrentSettings;
}

void ConsoleBSDSocketConnection::SetSettings(const RemoteConsoleSettings& settings)
{
    std::lock_guard<std::mutex> lock(SettingsLock);
    CurrentSettings = settings;
    CurrentSettings.ListenAddress[sizeof(CurrentSettings.ListenAddress) - 1] = 0;
    CurrentSettings.AnnounceAddress[sizeof(CurrentSettings.AnnounceAddress) - 1] = 0;
}

ConsoleBSDSocketConnection::ConsoleBSDSocketConnection(int mode, Semaphore* consoleWake)
    : ConsoleWake(consoleWake), Settings(GetSettings()), Incoming(INCOMING_QUEUE_SIZE, 0)
{
    (void)mode;
    Started.Create(0);
    SocketLock.Create(1);
    Receiver = new ReceivingThread(*this);
    Sender = new SendingThread(*this);
    Announcer = new AnnouncingThread(*this);
    Receiver->Start();
    Sender->Start();
    Announcer->Start();
    Started.Wait();
    Ready = true;
}

ConsoleBSDSocketConnection::~ConsoleBSDSocketConnection()
{
    SocketLock.Wait();
    Closing = true;
    Ready = false;
    Connected = false;
    SocketLock.Signal();
    State = STATE_NOT_LISTENING;
    // Threads blocked in accept or recv return once their socket is shut down.
    ShutdownSocket(ConnectionSocket);
    ShutdownSocket(ListeningSocket);
    Announcer->Stop();
    Sender->Stop();
    Receiver->Stop();
    delete Announcer;
    delete Sender;
    delete Receiver;
    CloseSocket(ConnectionSocket);
    CloseSocket(ListeningSocket);
    SocketLock.Destroy();
    Started.Destroy();
}

bool ConsoleBSDSocketConnection::Listen()
{
    const int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0)
        return false;
    const int on = 1;
    setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address;
    if (!MakeAddress(Settings.ListenAddress, Settings.Port, address) ||
        bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listening, 20) != 0)
    {
        close(listening);
        return false;
    }
    sockaddr_in bound;
    socklen_t boundLength = sizeof(bound);
    if (getsockname(listening, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0)
        ListeningPort = ntohs(bound.sin_port);

    SocketLock.Wait();
    const bool closing = Closing;
    if (!closing)
        ListeningSocket = listening;
    SocketLock.Signal();
    if (closing)
        close(listening);
    return !closing;
}

void ConsoleBSDSocketConnection::ShutdownSocket(std::atomic<int>& socket)
{
    SocketLock.Wait();
    if (socket != INVALID_SOCKET)
        shutdown(socket, SHUT_RDWR);
    SocketLock.Signal();
}

void ConsoleBSDSocketConnection::CloseSocket(std::atomic<int>& socket)
{
    SocketLock.Wait();
    if (socket != INVALID_SOCKET)
        close(socket);
    socket = INVALID_SOCKET;
    SocketLock.Signal();
}

void ConsoleBSDSocketConnection::EndConnection()
{
    Connected = false;
    State = STATE_NOT_LISTENING;
    CloseSocket(ConnectionSocket);
}

bool ConsoleBSDSocketConnection::HandlePacket(const uint8_t* packet, uint32_t size)
{
    const uint8_t* data = packet + PACKET_HEADER_SIZE;
    const uint32_t length = size - PACKET_HEADER_SIZE;
    switch (packet[2])
    {
    case PACKET_LINE:
    {
        uint8_t prefix[2];
        StoreU16(prefix, length);
        QueueRecord(prefix, 2, data, length);
        return true;
    }
    case PACKET_PROPERTY:
    {
        uint8_t prefix[8];
        StoreU16(prefix, 4 + 2 + length);
        std::memcpy(prefix + 2, "PROP", 4);
        StoreU16(prefix + 6, length);
        QueueRecord(prefix, 8, data, length);
        return true;
    }
    case PACKET_IGNORED:
        return true;
    default:  // the tool disconnects, or speaks a type we do not know
        return false;
    }
}

void ConsoleBSDSocketConnection::QueueRecord(const uint8_t* prefix, uint32_t prefixLength, const uint8_t* data,
                                             uint32_t length)
{
    // Nobody may read the records for a long time: a full queue drops new ones.
    if (!Incoming.BeginWrite(INCOMING_RECORD, prefixLength + length))
        return;
    Incoming.Write(prefix, prefixLength);
    if (length)
        Incoming.Write(data, length);
    Incoming.EndWrite();
    if (ConsoleWake)
        ConsoleWake->Signal();
}

bool ConsoleBSDSocketConnection::ReceiveLine(char* destination, uint32_t destinationSize)
{
    while (Incoming.BeginRead())
    {
        if (Incoming.GetReadType() != INCOMING_RECORD)
        {
            Incoming.EndRead();  // wrap marker
            continue;
        }
        const uint32_t recordLength = Incoming.GetReadLength();
        if (destination && destinationSize >= 3 && recordLength >= 2)
        {
            uint32_t length = recordLength - 2;
            if (length > destinationSize - 3)
                length = destinationSize - 3;
            StoreU16(reinterpret_cast<uint8_t*>(destination), length);
            std::memcpy(destination + 2, Incoming.GetReadCursor() + 2, length);
            destination[2 + length] = 0;
        }
        else if (destination && destinationSize)
        {
            destination[0] = 0;
        }
        Incoming.EndRead();
        return true;
    }
    return false;
}

void ConsoleBSDSocketConnection::PostPacket(const uint8_t* packet, uint32_t size)
{
    if (!Connected)
        return;
    // A tool that stops reading must not hold up the log: a full queue drops.
    if (!Sender->TryBeginMessage(MESSAGE_SEND_PACKET, size))
        return;
    Sender->WriteMessageData(packet, size);
    Sender->EndMessage();
}

void ConsoleBSDSocketConnection::SendLine(uint8_t severity, uint8_t channel, const char* text, uint32_t length)
{
    if (!text)
        length = 0;
    if (length > MAX_PACKET_SIZE - 6)
        length = MAX_PACKET_SIZE - 6;
    uint8_t packet[MAX_PACKET_SIZE];
    const uint32_t size = length + 6;
    StoreU16(packet, size);
    packet[2] = PACKET_LINE;
    packet[3] = severity;
    packet[4] = channel;
    if (length)
        std::memcpy(packet + 5, text, length);
    packet[5 + length] = 0;
    PostPacket(packet, size);
}

void ConsoleBSDSocketConnection::SendByte(uint8_t value)
{
    uint8_t packet[3];
    StoreU16(packet, 3);
    packet[2] = value;
    PostPacket(packet, 3);
}

void ConsoleBSDSocketConnection::SendProperty(const void* data, uint32_t length)
{
    if (!BR_CHECK(length <= MAX_PACKET_SIZE - PACKET_HEADER_SIZE && "Property data too large for one packet"))
        return;
    uint8_t packet[MAX_PACKET_SIZE];
    StoreU16(packet, length + PACKET_HEADER_SIZE);
    packet[2] = PACKET_PROPERTY;
    if (length)
        std::memcpy(packet + PACKET_HEADER_SIZE, data, length);
    PostPacket(packet, length + PACKET_HEADER_SIZE);
}
