// The remote console: a TCP server to which a desktop console tool connects.
// Log lines go out to the tool; command lines and property data come back.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/MessageQueue.h"
#include "Core/Semaphore.h"

// What the log thread needs of a remote console.
class ConsoleConnection
{
public:
    virtual ~ConsoleConnection() = default;

    // Each Send builds one packet; packets built while no tool is connected
    // are dropped.
    virtual void SendLine(uint8_t severity, uint8_t channel, const char* text, uint32_t length) = 0;
    virtual void SendByte(uint8_t value) = 0;
    virtual void SendProperty(const void* data, uint32_t length) = 0;
    // Copies the oldest received record (u16 length, its bytes, a terminating
    // 0) into destination, cut to fit its size; false when nothing arrived.
    virtual bool ReceiveLine(char* destination, uint32_t destinationSize) = 0;
};

// Cuts the byte stream from a console tool into packets by their u16 size
// field (3 to 4096 bytes). Larger packets are skipped whole; a size below the
// header leaves the stream unreadable.
class ConsolePacketReader
{
public:
    static const uint32_t MAX_PACKET_SIZE = 4096;
    typedef bool (*PacketHandler)(void* context, const uint8_t* packet, uint32_t size);

    // Where the next received bytes go, and how many fit.
    uint8_t* GetFreeSpace() { return Buffer + Filled; }
    uint32_t GetFreeSize() const { return MAX_PACKET_SIZE - Filled; }
    // Takes `received` bytes written to the free space and hands over every
    // whole packet. False when the stream is broken or the handler refused a
    // packet; the reader must then be reset.
    bool Consume(uint32_t received, PacketHandler handler, void* context);
    void Reset()
    {
        Filled = 0;
        DiscardRemaining = 0;
    }

private:
    uint8_t Buffer[MAX_PACKET_SIZE];
    uint32_t Filled = 0;
    uint32_t DiscardRemaining = 0;
};

// Where the server listens and where it announces itself. Loopback by
// default; set before the log starts.
struct RemoteConsoleSettings
{
    char ListenAddress[64];
    uint16_t Port;  // 0 picks a free port (see GetListeningPort)
    char AnnounceAddress[64];
    uint16_t AnnouncePort;
};

class ConsoleBSDSocketConnection : public ConsoleConnection
{
public:
    static const uint16_t CONSOLE_PORT = 45755;
    // Packets in either direction: u16 total size (little-endian, itself
    // included), u8 type, then the type's data.
    static const uint32_t PACKET_HEADER_SIZE = 3;
    static const uint32_t MAX_PACKET_SIZE = 4096;
    static const uint32_t INCOMING_QUEUE_SIZE = 1 << 20;
    static const uint32_t INCOMING_RECORD = 8;

    enum
    {
        PACKET_LINE = 1,        // device: u8 severity, u8 channel, text, 0; tool: command text
        PACKET_DISCONNECT = 2,  // tool leaves
        PACKET_IGNORED = 13,
        PACKET_PROPERTY = 15,   // property data, both ways
    };
    enum
    {
        STATE_NOT_LISTENING = 0,
        STATE_LISTENING = 1,
        STATE_CONNECTED = 2,
    };

    static RemoteConsoleSettings GetSettings();
    static void SetSettings(const RemoteConsoleSettings& settings);
    static RemoteConsoleSettings DefaultSettings();

    // Starts the three socket threads and returns once the server has tried
    // to listen. consoleWake is signalled whenever a received record is queued.
    // The mode is accepted for the log thread's sake; nothing reads it.
    ConsoleBSDSocketConnection(int mode, Semaphore* consoleWake);
    ~ConsoleBSDSocketConnection() override;

    void SendLine(uint8_t severity, uint8_t channel, const char* text, uint32_t length) override;
    void SendByte(uint8_t value) override;
    void SendProperty(const void* data, uint32_t length) override;
    bool ReceiveLine(char* destination, uint32_t destinationSize) override;

    uint32_t GetState() const { return State.load(); }
    bool IsConnected() const { return Connected.load(); }
    // The TCP port of the last successful listen.
    uint16_t GetListeningPort() const { return ListeningPort.load(); }

private:
    class ReceivingThread;
    class SendingThread;
    class AnnouncingThread;
    friend class ReceivingThread;
    friend class SendingThread;
    friend class AnnouncingThread;

    bool Listen();
    void PostPacket(const uint8_t* packet, uint32_t size);
    // Wakes a thread blocked on the descriptor; the receiving thread closes it.
    void ShutdownSocket(std::atomic<int>& socket);
    void CloseSocket(std::atomic<int>& socket);
    void EndConnection();
    // The receiving side: one whole packet. False ends the connection.
    bool HandlePacket(const uint8_t* packet, uint32_t size);
    void QueueRecord(const uint8_t* prefix, uint32_t prefixLength, const uint8_t* data, uint32_t length);

    std::atomic<bool> Ready{false};
    Semaphore Started;
    Semaphore* ConsoleWake;
    Semaphore SocketLock;
    std::atomic<int> ListeningSocket{-1};
    std::atomic<int> ConnectionSocket{-1};
    RemoteConsoleSettings Settings;
    std::atomic<bool> Connected{false};
    MessageQueue Incoming;
    std::atomic<uint32_t> State{STATE_NOT_LISTENING};
    std::atomic<bool> Closing{false};  // set under the socket lock by the destructor
    std::atomic<uint16_t> ListeningPort{0};
    ReceivingThread* Receiver;
    SendingThread* Sender;
    AnnouncingThread* Announcer;
};
