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
// in flight. The resend timeout follows the measured round trip (a loaded
// machine answers late without losing anything): at a timeout only the
// oldest unacknowledged datagram goes again and the timeout doubles; the
// ones sent before it follow when its acknowledgement shows the peer still
// misses them. A peer heard from by no datagram for PEER_TIMEOUT is dropped
// as if it had said goodbye (both sides send a keepalive while idle). Entity
// records travel without the unused part of their property data. Worker
// thread only, except construction and the test hooks before Start.
//
// The worker does not wait for its timer to read: it sleeps in poll on the
// socket and the engine's wake descriptor, so a datagram is read, handled
// and acknowledged within one scheduling of the worker. The worker runs in
// the real-time class (round robin at TRANSPORT_REALTIME_PRIORITY), or at
// nice TRANSPORT_NICE, as far as the host permits: it takes little time, and
// while it waits for a processor behind the game's own threads the peer
// waits for its acknowledgements and resends. A nice value alone is not
// enough where the kernel groups processes by session: it orders threads
// only within the session's group, and a loaded machine kept a woken worker
// from running for up to a second.
//
// Nothing on the worker's steady path allocates or takes a lock another
// thread holds for more than a copy: datagrams are built in fixed buffers,
// reliable messages wait in a preallocated ring and reliable datagrams in
// flight in fixed slots, events the full event queue has no room for wait in
// a preallocated ring (MultiplayerTransport), and the session's log lines go
// to the game thread through a ring of fixed lines. A thread of the game's
// priority that is preempted, or that allocates at length, so never holds
// up receiving and acknowledging.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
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
    // The resend timeout: the measured round trip plus four times its
    // variation, at least RESEND_INTERVAL; each timeout in a row doubles it
    // up to MAX_RESEND_INTERVAL.
    static constexpr int64_t RESEND_INTERVAL = 100000;
    static constexpr int64_t MAX_RESEND_INTERVAL = 1600000;
    static constexpr int64_t JOIN_TIMEOUT = 5000000;
    static constexpr int64_t PEER_TIMEOUT = 5000000;  // silence after which a peer is dropped
    static constexpr int64_t STALL_AFTER = 1000000;   // silence after which a peer is reported stalled
    static constexpr int64_t KEEPALIVE_INTERVAL = 250000;
    static const uint32_t MAX_DATAGRAM = 1400;
    static const uint32_t SEND_WINDOW = 32;  // reliable datagrams in flight
    // Reliable messages waiting for room in the window; a peer that leaves
    // this much unacknowledged is dropped (a silent one goes at PEER_TIMEOUT
    // long before).
    static const uint32_t RELIABLE_QUEUE_BYTES = 4 * 1024 * 1024;
    static const uint16_t PROTOCOL_VERSION = 2;
    // A peer's chat: lines reach the game at CHAT_LINES_PER_SECOND, a burst
    // of CHAT_BURST at once; beyond that they are dropped, and a peer that
    // sends CHAT_FLOOD_LINES lines too many within a second floods and is
    // dropped itself (its chat would otherwise cost the game and its log
    // without end).
    static constexpr double CHAT_LINES_PER_SECOND = 4.0;
    static constexpr double CHAT_BURST = 8.0;
    static const uint32_t CHAT_FLOOD_LINES = 40;
    static constexpr int TRANSPORT_NICE = -10;
    static constexpr int TRANSPORT_REALTIME_PRIORITY = 1;  // the lowest real-time priority

    // configuredPort: what LobbyAutoMatch joins or hosts; playerName: the
    // local member's lobby and chat name. Without a clock the monotonic one.
    LoopbackMatchTransport(uint32_t configuredPort, const char* playerName, Clock clock = Clock());
    ~LoopbackMatchTransport() override;

    void OnCommand(uint32_t type, const uint8_t* payload, uint32_t length) override;
    void Poll() override;
    void Shutdown() override;
    void PrintDeferredLog() override;
    int GetWakeDescriptor() const override { return Socket; }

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
    // The resend timeout (microseconds) before any timeout in a row, as of
    // the latest acknowledgement.
    int64_t GetResendTimeout() const { return ResendTimeout.load(); }
    uint64_t GetResends() const { return Resends.load(); }
    uint32_t GetKernelDrops() const { return KernelDrops.load(); }
    // Worker passes (Poll) completed: once it has grown by two, the worker
    // has run a whole pass begun after the first reading, at the clock of
    // that moment.
    uint64_t GetPolls() const { return Polls.load(); }
    // The host's session log: each network step as the server sends it and
    // as the client receives it (the server's frame time, the entity records
    // of the step, the monotonic time in microseconds, which both processes
    // on one machine share), and the counters as the session ends. The step
    // lines are printed by the game thread (PrintDeferredLog): the worker
    // never waits for the console, whose posters run at the game's priority.
    bool LogSteps = false;

private:
    // A reliable datagram in flight, in its fixed slot.
    struct Pending
    {
        uint32_t Seq;
        int64_t SentAt;
        uint32_t Methods;  // reliable method calls it carries
        bool Resent;       // its acknowledgement measures no round trip
        uint32_t Length;
        uint8_t Datagram[MAX_DATAGRAM];
    };
    // The slots in flight, oldest first.
    Pending& Unacked(uint32_t i) { return Window[(WindowStart + i) % SEND_WINDOW]; }
    void PopUnacked();

    bool Bind(uint32_t port);
    void CloseSocket();
    void Host(uint32_t port, bool lobby);
    void Join(const char* host, uint32_t port, bool lobby);
    void SendRaw(const uint8_t* datagram, uint32_t length);
    void SendTo(const sockaddr_in& to, const uint8_t* datagram, uint32_t length);
    void SendControl(uint8_t kind, const void* body = nullptr, uint32_t length = 0);
    void SendJoin();
    // Queues one message; Flush packs the queued messages into datagrams.
    void SendData(bool reliable, bool countsAsMethod, const uint8_t* body, uint32_t length);
    void Flush();
    void ResetChannel();
    void Resend(int64_t now);
    void MeasureRoundTrip(int64_t sample);
    int64_t ComputeResendTimeout() const;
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
    // A line for PrintDeferredLog (at most MAX_DEFERRED_LINES wait).
    void LogLater(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void DrainReceiveQueue();
    // The messages of a data datagram, in order; false when malformed.
    bool HandleData(const uint8_t* messages, uint32_t length);
    void HandleMessage(const uint8_t* body, uint32_t length);
    // Whether a chat line of the peer may reach the game now; drops the peer
    // once it floods.
    bool AdmitChatLine();
    void EndGame(uint32_t reason, bool tellPeer);
    // Lobby games announce each change (event 24); plain games only keep the
    // names current for the chat.
    void PublishLobby(bool owner, const char16_t* peerName, bool announce = true);
    void Post(uint32_t type, const void* payload = nullptr, uint32_t length = 0);
    // Server: keeps the entity's latest whole state for late joiners, sends
    // the record to the peer (packed to the dirty properties) and reports a
    // destroyed dynamic id as free again.
    void SendEntityRecord(const EntityUpdateRecord& record);
    void SendToPeer(const EntityUpdateRecord& record, uint64_t dirty);
    // Server: a joining peer gets every live entity as just created.
    void SendEntityCache();
    void ReceiveEntityRecord(const uint8_t* body, uint32_t length);
    // A held entity record: its network time (8 bytes) and its wire form,
    // a tenth of the event's size, so that a long frame of the game's
    // holds ten times as many steps before the worker waits for it.
    bool ExpandHeld(const uint8_t* compact, uint32_t length, uint32_t& type, uint8_t* out,
                    uint32_t& outLength) override;
    int64_t LocalNetworkTime();

    uint32_t ConfiguredPort;
    std::string PlayerName;
    Clock Now;
    int Socket = -1;
    bool PriorityRaised = false;  // the worker's, at its first poll
    // The session's log lines on their way to the game thread: the worker
    // writes a line at DeferredEnd, the game thread prints from
    // DeferredStart; neither waits for the other (a full ring loses lines,
    // counted).
    static const uint32_t MAX_DEFERRED_LINES = 4096;
    static const uint32_t DEFERRED_LINE_BYTES = 128;
    std::vector<char> DeferredLines;  // MAX_DEFERRED_LINES lines, allocated once
    std::atomic<uint32_t> DeferredStart{0};
    std::atomic<uint32_t> DeferredEnd{0};
    std::atomic<uint32_t> DeferredLinesLost{0};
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
    std::vector<Pending> Window;  // SEND_WINDOW slots, allocated once
    uint32_t WindowStart = 0;
    uint32_t UnackedCount = 0;
    // Reliable messages not yet in a datagram: record type 1 for a message,
    // 2 for one that counts as a method call (0 marks the ring's wrap).
    MessageQueue ReliableQueue;
    uint32_t ReliableQueued = 0;
    uint8_t UnreliableBatch[MAX_DATAGRAM];  // messages of the datagram being filled
    uint32_t UnreliableLength = 0;
    int64_t ResendInterval = RESEND_INTERVAL;
    int64_t SmoothedRoundTrip = -1;  // -1 before the first measurement
    int64_t RoundTripVariation = 0;
    // The latest timeout, while what was sent before it waits to be
    // acknowledged or sent again; -1 when none.
    int64_t RecoverySince = -1;
    std::atomic<int64_t> ResendTimeout{RESEND_INTERVAL};  // for checks
    int64_t PeerSince = 0;  // when the peer record was made
    int64_t LastHeard = 0;  // the latest datagram from the peer
    int64_t LastSent = 0;   // the latest datagram to the peer
    bool Stalled = false;
    // The peer's chat allowance (lines), when it was last topped up, and the
    // lines dropped within the current second.
    double ChatAllowance = CHAT_BURST;
    int64_t ChatToppedUp = 0;
    int64_t ChatRefusedSince = 0;
    uint32_t ChatRefused = 0;
    uint64_t CookieSecret = 0;
    int64_t DropWindowStart = 0;
    uint32_t DropsLogged = 0;
    uint32_t DropsUnlogged = 0;
    std::atomic<uint64_t> DatagramsSent{0};
    std::atomic<uint64_t> Resends{0};
    std::atomic<uint32_t> KernelDrops{0};
    std::atomic<uint64_t> Polls{0};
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
