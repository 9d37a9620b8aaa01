// LoopbackMatchTransport: the multiplayer engine's worker on this host. It
// keeps the shape of a Game Center peer-to-peer match (two participants,
// messages sent reliable or unreliable, received through a GameCenterPeer
// into one receive queue) over one UDP socket on 127.0.0.1.
//
// Every datagram starts with the magic "BRMP" and a kind. A join carries the
// protocol version and a cookie: the host answers a join without the right
// cookie with a challenge and keeps no state for it, so only a joiner that
// passes the header, the version and the challenge takes the participant's
// place. Messages travel several to a datagram (as many as fit in
// MAX_DATAGRAM); reliable datagrams carry a sequence number, are delivered
// in order, acknowledged cumulatively and sent within a window of datagrams
// in flight; unacknowledged ones are resent after a timeout that doubles with
// each resend. A peer heard from by no datagram for PEER_TIMEOUT is dropped
// as if it had said goodbye (both sides send a keepalive while idle). Entity
// records travel without the unused part of their property data. Worker
// thread only, except construction and the test hooks before Start.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Core/CriticalSection.h"
#include "Core/MessageQueue.h"
#include "Engine/Multiplayer/EntityUpdateRecord.h"
#include "Engine/Multiplayer/MultiplayerTransport.h"

// One Game Center participant: a plain record with the platform object's
// fields. PeerId comes from a process-wide counter (the first peer gets 1).
class GameCenterPeer
{
public:
    static constexpr uint32_t RECEIVE_QUEUE_SIZE = 131072;
    static constexpr uint32_t RECEIVED_DATA = 1;  // message type in the receive queue

    // received: the receive queue its data goes to; lock: that queue's
    // writer lock, shared by every peer writing to it.
    GameCenterPeer(MessageQueue* received, CriticalSection* lock);

    // Hands received bytes to the worker as message {peer id, length, bytes};
    // false, with "Data buffer overflow. Packet ignored." on channel 7, when
    // the queue has no room.
    bool DidReceiveData(const void* data, uint32_t length);

    uint32_t PeerId;
    std::string GCPlayerId;
    std::string GCPlayerName;
    std::vector<std::string> GCPlayerIdAsArray;
    std::vector<uint8_t> GCAvatarData;
    uint32_t GCAvatarWidth = 0;
    uint32_t GCAvatarHeight = 0;
    bool LobbyOwner = false;
    bool LobbyReady = false;

private:
    MessageQueue* Received;
    CriticalSection* Lock;
};

class LoopbackMatchTransport : public MultiplayerTransport
{
public:
    typedef std::function<int64_t()> Clock;  // microseconds
    static constexpr int64_t RESEND_INTERVAL = 100000;  // the first resend; doubles up to MAX_RESEND_INTERVAL
    static constexpr int64_t MAX_RESEND_INTERVAL = 1600000;
    static constexpr int64_t JOIN_TIMEOUT = 5000000;
    static constexpr int64_t PEER_TIMEOUT = 5000000;  // silence after which a peer is dropped
    static constexpr int64_t STALL_AFTER = 1000000;   // silence after which a peer is reported stalled
    static constexpr int64_t KEEPALIVE_INTERVAL = 250000;
    static const uint32_t MAX_DATAGRAM = 1400;
    static const uint32_t SEND_WINDOW = 32;  // reliable datagrams in flight
    static const uint16_t PROTOCOL_VERSION = 2;

    // configuredPort: what LobbyAutoMatch joins or hosts; playerName: the
    // local member's lobby and chat name. Without a clock the monotonic one.
    LoopbackMatchTransport(uint32_t configuredPort, const char* playerName, Clock clock = Clock());
    ~LoopbackMatchTransport() override;

    void OnCommand(uint32_t type, const uint8_t* payload, uint32_t length) override;
    void Poll() override;
    void Shutdown() override;

    // The receiver's network time (microseconds) stamped on received entity
    // updates and method calls: when they fall due. Without one, the engine
    // timer plus the state update lag, as the game's network clock runs.
    Clock ReceiverNetworkTime;
    // Test hook: consulted before each datagram is sent (reliable ones
    // included); true drops it.
    std::function<bool(const uint8_t* datagram, uint32_t length)> DropFilter;
    uint16_t GetBoundPort() const { return BoundPort; }
    // Test hook: acts as if a peer had joined (this side hosting or not),
    // without a socket, so that packets can be fed to HandlePacket.
    void ConnectForTest(bool host);

    // Reads one received packet (the wire form); false for anything
    // malformed, which is dropped with a console error.
    bool HandlePacket(const uint8_t* packet, uint32_t length);

    // Counters for checks: datagrams sent (first sends and resends), reliable
    // datagrams resent, and datagrams the kernel dropped for want of room in
    // this socket's receive buffer.
    uint64_t GetDatagramsSent() const { return DatagramsSent.load(); }
    uint64_t GetResends() const { return Resends.load(); }
    uint32_t GetKernelDrops() const { return KernelDrops.load(); }
    // The host's session log: each network step as the server sends it and
    // as the client receives it (the server's frame time, the entity records
    // of the step, the monotonic time in microseconds, which both processes
    // on one machine share), and the counters as the session ends.
    bool LogSteps = false;

private:
    struct Pending
    {
        uint32_t Seq;
        int64_t SentAt;
        uint32_t Methods;  // reliable method calls it carries
        std::vector<uint8_t> Datagram;
    };
    struct Outgoing
    {
        bool CountsAsMethod;
        std::vector<uint8_t> Body;
    };

    bool Bind(uint32_t port);
    void CloseSocket();
    void Host(uint32_t port, bool lobby);
    void Join(const char* host, uint32_t port, bool lobby);
    void SendRaw(const std::vector<uint8_t>& datagram);
    void SendTo(const sockaddr_in& to, const std::vector<uint8_t>& datagram);
    void SendControl(uint8_t kind, const void* body = nullptr, uint32_t length = 0);
    void SendJoin();
    // Queues one message; Flush packs the queued messages into datagrams.
    void SendData(bool reliable, bool countsAsMethod, std::vector<uint8_t> body);
    void Flush();
    void ResetChannel();
    void Resend(int64_t now);
    void CheckPeer(int64_t now);
    // The peer is gone without a goodbye (silence), or said goodbye: the
    // host frees the participant's place, a guest's game ends.
    void DropPeer(uint32_t reason);
    // How many datagrams were read (at most `limit`).
    uint32_t ReceiveDatagrams(uint32_t limit);
    void HandleStranger(const uint8_t* datagram, uint32_t length, const sockaddr_in& from);
    uint32_t CookieFor(const sockaddr_in& address) const;
    // Console errors for dropped packets, at most a few a second (a flood
    // costs no more than that), with the number left out.
    void LogDrop(const char* format, uint32_t a, uint32_t b = 0);
    void DrainReceiveQueue();
    // The messages of a data datagram, in order; false when malformed.
    bool HandleData(const uint8_t* messages, uint32_t length);
    void HandleMessage(const uint8_t* body, uint32_t length);
    void EndGame(uint32_t reason, bool tellPeer);
    // Lobby games announce each change (event 24); plain games only keep the
    // names current for the chat.
    void PublishLobby(bool owner, const char16_t* peerName, bool announce = true);
    void Post(uint32_t type, const std::vector<uint8_t>& payload);
    // Server: keeps the entity's latest whole state for late joiners, sends
    // the record to the peer (packed to the dirty properties) and reports a
    // destroyed dynamic id as free again.
    void SendEntityRecord(const EntityUpdateRecord& record);
    void SendToPeer(const EntityUpdateRecord& record, uint64_t dirty);
    // Server: a joining peer gets every live entity as just created.
    void SendEntityCache();
    void ReceiveEntityRecord(const uint8_t* body, uint32_t length);
    int64_t LocalNetworkTime();

    uint32_t ConfiguredPort;
    std::string PlayerName;
    Clock Now;
    int Socket = -1;
    uint16_t BoundPort = 0;
    sockaddr_in PeerAddress{};
    bool HasPeer = false;
    bool IsHost = false;
    bool InLobby = false;
    bool Joining = false;
    bool JoinedGame = false;
    bool AutoMatching = false;
    int64_t JoinStarted = 0;
    int64_t JoinSentAt = 0;
    bool JoinAsked = false;  // the game has been asked about the peer's join
    uint32_t JoinCookie = 0;  // joiner: the host's challenge
    GameCenterPeer* Peer = nullptr;  // owned; the one remote participant
    MessageQueue ReceiveQueue;
    CriticalSection ReceiveLock;
    uint32_t NextSendSeq = 0;
    uint32_t ExpectedSeq = 0;
    bool AckDue = false;
    std::deque<Pending> Unacked;
    std::deque<Outgoing> ReliableQueue;
    std::vector<uint8_t> UnreliableBatch;  // messages of the datagram being filled
    int64_t ResendInterval = RESEND_INTERVAL;
    int64_t PeerSince = 0;  // when the peer record was made
    int64_t LastHeard = 0;  // the latest datagram from the peer
    int64_t LastSent = 0;   // the latest datagram to the peer
    bool Stalled = false;
    uint64_t CookieSecret = 0;
    int64_t DropWindowStart = 0;
    uint32_t DropsLogged = 0;
    uint32_t DropsUnlogged = 0;
    std::atomic<uint64_t> DatagramsSent{0};
    std::atomic<uint64_t> Resends{0};
    std::atomic<uint32_t> KernelDrops{0};
    uint64_t SentAtPeerStart = 0;
    uint64_t ResentAtPeerStart = 0;
    int64_t LastFrameTime = 0;        // the latest frame time this side posted
    int64_t LastServerFrameTime = 0;  // when the latest server frame arrived (this side's network time)
    uint32_t StepRecords = 0;         // entity records sent or received since the latest server frame
    // Server: the latest whole record of every live replicated entity, in
    // creation order (parents before their children).
    std::vector<EntityUpdateRecord> EntityCache;
    std::vector<int32_t> CachePosition;  // by id: the index in EntityCache, or -1
};

// The host program's --multiplayer option: "host", "host:PORT", "join:HOST"
// or "join:HOST:PORT" (port 0 or none: the configured port).
struct MultiplayerHostOption
{
    bool Join = false;
    std::string Host;
    uint32_t Port = 0;
};
// False for anything else (a host name is at most 127 characters, a port
// 1 to 65535).
bool ParseMultiplayerHostOption(const char* text, MultiplayerHostOption& out);
// Creates the engine with this transport, its local and remote player, starts
// its worker, publishes it as gMultiplayerEngine and hosts or joins. The
// member name is "Host" or "Guest".
MultiplayerEngine* StartMultiplayerSession(const MultiplayerHostOption& option, uint32_t configuredPort);
// Ends the session: the worker says goodbye and stops; gMultiplayerEngine is null.
void StopMultiplayerSession(MultiplayerEngine* engine);
