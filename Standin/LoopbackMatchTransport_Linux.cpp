/*
 * Carries a two-player match between processes on one machine over a UDP socket bound to the
 * loopback address. Commands arrive in OnCommand and become queued message bodies; Poll then reads
 * the socket, passes datagrams through the receive queue to HandlePacket, checks the peer for
 * silence, flushes what is queued and repeats what stays unacknowledged. Reliable messages travel
 * in numbered datagrams held in a fixed window until a cumulative acknowledgement covers them,
 * while unreliable ones are batched and sent once. A joiner must echo a cookie before it gets the
 * single place, and the game then accepts or refuses it. Results go back as posted events, and the
 * host keeps a cache of entity states to replay to whoever is accepted later.
 */
#include "Standin/LoopbackMatchTransport_Linux.h"

#include <arpa/inet.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "Core/GameConsole.h"
#include "Engine/Multiplayer/MPMethodCall.h"
#include "Core/Timer.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/NetworkClock.h"

namespace
{
// Starts at 1 and is advanced atomically, so peers built on different threads still get different
// ids. This id is written into receive records; events to the game use REMOTE_PEER instead.
std::atomic<uint32_t> gNextGameCenterPeerId{1};

// Datagram kinds after the 4-byte magic. Reliable and unreliable datagrams
// carry one or more messages, each a u16 length and its body.
enum : uint8_t
{
    WIRE_JOIN = 1,       // version u16, cookie u32, name bytes
    WIRE_ACCEPT = 2,     // name bytes
    WIRE_REFUSE = 3,
    WIRE_RELIABLE = 4,   // seq u32, messages
    WIRE_ACK = 5,        // the next sequence number expected, u32 (all before it arrived)
    WIRE_DATA = 6,       // messages
    WIRE_BYE = 7,        // reason u32
    WIRE_CHALLENGE = 8,  // cookie u32: join again with it
    WIRE_PING = 9,       // keepalive
};

// Body kinds of data packets.
enum : uint8_t
{
    BODY_CHAT = 1,    // flag u8, units u16, units
    BODY_METHOD = 2,  // time i64, MPMethodCall
    BODY_FRAME = 3,   // time i64
    BODY_READY = 4,
    BODY_ENTITY = 5,  // an entity record (see PutEntityRecord)
};

// 4 + 1 + 2 + 4 = 11 bytes. The joiner's name follows and may be empty, so a join of exactly 11
// bytes is long enough.
const uint32_t JOIN_HEADER = 11;  // magic, kind, version, cookie
// The 5 header bytes plus a 4-byte sequence number. SendData also uses it as the size limit for
// unreliable messages, so a body that fits one kind of datagram fits the other.
const uint32_t RELIABLE_HEADER = 9;
const uint32_t RECEIVE_ROUND = 64;  // datagrams read before the receive queue is drained
const uint32_t DROPS_LOGGED_PER_SECOND = 5;

const uint8_t MAGIC[4] = {'B', 'R', 'M', 'P'};
// Four magic bytes and the kind byte. Each datagram starts with these, so a body begins at offset
// 5.
const uint32_t HEADER = 5;
// One less than the 32 units of the name arrays used here, which leaves room for the terminator
// NameToUnits writes.
const uint32_t MAX_NAME = 31;
// Bytes halved into 16-bit units, less one for the terminator: a limit of 328 bytes gives 163
// units of text.
const uint32_t MAX_CHAT_UNITS = MP_CHAT_TEXT_BYTES / 2 - 1;
const uint32_t REMOTE_PEER = 1;  // the Player peer id of the one remote participant

// The calling thread in the round-robin real-time class at
// TRANSPORT_REALTIME_PRIORITY, or else its nice value raised to
// TRANSPORT_NICE, as far as the host permits; 2, 1 or 0 for how far.
int RaiseThreadPriority()
{
    // Tries the stronger setting first and falls back only when it is refused. The result picks
    // the message Poll prints, so the meanings of 2, 1 and 0 must stay in step with it.
    sched_param parameters{};
    parameters.sched_priority = LoopbackMatchTransport::TRANSPORT_REALTIME_PRIORITY;
    // A pid of 0 names the caller, so this has to run on the thread that is to be raised.
    if (sched_setscheduler(0, SCHED_RR, &parameters) == 0)
        return 2;
    // On Linux, setpriority with a thread id changes that one thread, so the kernel's own id is
    // needed here and not the process id.
    const pid_t thread = pid_t(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, id_t(thread), LoopbackMatchTransport::TRANSPORT_NICE) == 0 ? 1 : 0;
}

// The default clock behind Now. It does not jump when the wall clock is set, which matters because
// each timeout here is a difference between two readings.
int64_t MonotonicMicroseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Bytes built in place, without allocation. What would pass the capacity
// is not appended and marks the buffer overflowed (each is sized for the
// largest message built in it).
template <uint32_t N>
struct Bytes
{
    // Left uninitialised; only the first Size bytes hold anything.
    uint8_t Data[N];
    uint32_t Size = 0;
    bool Overflowed = false;

    // Appends all n bytes or none. After a refused append a smaller one can still fit, so a
    // full-looking buffer may have a hole in its content: Overflowed, not Size, tells whether the
    // result is complete.
    void Append(const void* p, uint32_t n)
    {
        // Size never exceeds N, so the subtraction cannot wrap, whereas Size + n could for a huge
        // n.
        if (n > N - Size)
        {
            Overflowed = true;
            return;
        }
        // An empty append may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (n)
            std::memcpy(Data + Size, p, n);
        Size += n;
    }
    void push_back(uint8_t v) { Append(&v, 1); }
};

// The largest message the worker builds: an entity record with its whole
// property stream, or a chat event with name and text.
const uint32_t MAX_BODY = 1024;
typedef Bytes<MAX_BODY> Body;

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. GetU32
// is its inverse.
template <class Out>
void PutU32(Out& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Low word first. The conversion to unsigned keeps the shift well defined for negative values; -1
// becomes eight FF bytes and GetI64 turns them back into -1.
template <class Out>
void PutI64(Out& out, int64_t v)
{
    PutU32(out, uint32_t(uint64_t(v)));
    PutU32(out, uint32_t(uint64_t(v) >> 32));
}

// Assembles the value byte by byte, so p needs no alignment. There is no length check here: the
// caller must already know that four bytes are readable.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int64_t GetI64(const uint8_t* p) { return int64_t(uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32); }

// A name from the wire: printable ASCII only, at most 31 characters.
std::string NameFrom(const uint8_t* p, uint32_t length)
{
    std::string name;
    // An unprintable byte is replaced and not skipped, so positions are kept: the bytes 41 09 42
    // give "A?B". A zero byte does not end the name, since the length comes from the datagram.
    for (uint32_t i = 0; i < length && name.size() < MAX_NAME; ++i)
        name += (p[i] >= 32 && p[i] < 127) ? char(p[i]) : '?';
    return name;
}

// Truncates to units - 1 characters and terminates, so units must be at least 1. With 32 units, 31
// characters survive.
void NameToUnits(const std::string& name, char16_t* out, uint32_t units)
{
    uint32_t i = 0;
    // The step through uint8_t keeps a char above 127 from being sign-extended into a unit such as
    // 0xFFE9.
    for (; i + 1 < units && i < name.size(); ++i)
        out[i] = char16_t(uint8_t(name[i]));
    out[i] = 0;
}

// Both sides hold address and port in network byte order, so they compare equal without
// conversion. The port counts too: another socket on the same machine is a different peer.
bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Sequence numbers compared across their wrap.
bool SeqBefore(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

// Spreads each input bit over the whole word. Each step can be undone, so different inputs give
// different 64-bit results; CookieFor then keeps just the low 32 bits.
uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// An entity record on the wire: its fields without the padding, the
// template and parent only for a creation, and the packed property stream
// only as far as it holds bits:
//   mid u16, flags u8, owned by receiver u8, owner peer i32, dirty mask u64,
//   break-lerp mask u64, server-owned mask u64, stream bits u16,
//   [template 16 bytes, parent u16 when created], stream bytes.
const uint32_t ENTITY_WIRE_FIXED = 34;

template <class Out>
void PutU16(Out& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

template <class Out>
void PutU64(Out& out, uint64_t v)
{
    PutU32(out, uint32_t(v));
    PutU32(out, uint32_t(v >> 32));
}

uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint64_t GetU64(const uint8_t* p) { return uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32; }

// Expects the properties already packed into one stream, as SendToPeer leaves them: only the first
// bit count is written. The record's Time is not sent, because the receiver stamps its own.
void PutEntityRecord(Body& out, const EntityUpdateRecord& r)
{
    PutU16(out, r.EntityMultiplayerId);
    out.push_back(r.Flags);
    out.push_back(r.OwnedByReceiver);
    PutU32(out, uint32_t(r.OwnerPeerId));
    PutU64(out, r.DirtyPropertyMask);
    PutU64(out, r.BreakLerpMask);
    PutU64(out, r.ServerOwnedMask);
    const uint32_t bits = uint32_t(r.PropertyData.DataBitNum[0]);
    PutU16(out, uint16_t(bits));
    // GetEntityRecord makes the same test after restoring the fixed fields, flags included, and
    // that is how it knows whether these 18 extra bytes are present. A change to one side needs
    // the same change in the other.
    if (r.NeedsCreation())
    {
        out.Append(&r.TemplateGUID, sizeof(r.TemplateGUID));
        PutU16(out, r.ParentMultiplayerId);
    }
    // Rounds up to whole bytes: 13 bits take (13 + 7) / 8 = 2 bytes, and 0 bits take none.
    out.Append(r.PropertyData.Data, (bits + 7) / 8);
}

// The record back from its wire form; false for anything malformed.
bool GetEntityRecord(const uint8_t* p, uint32_t length, EntityUpdateRecord& r)
{
    // The fixed part is 2 + 1 + 1 + 4 + 8 + 8 + 8 + 2 = 34 bytes; with this check done, the reads
    // up to offset 33 stay inside the input.
    if (length < ENTITY_WIRE_FIXED)
        return false;
    // Fields the wire form leaves out, Time among them, must not hold stack leftovers, since the
    // whole record is later copied out as raw bytes.
    std::memset(static_cast<void*>(&r), 0, sizeof(r));
    r.EntityMultiplayerId = GetU16(p);
    r.Flags = p[2];
    r.OwnedByReceiver = p[3];
    r.OwnerPeerId = int32_t(GetU32(p + 4));
    r.DirtyPropertyMask = GetU64(p + 8);
    r.BreakLerpMask = GetU64(p + 16);
    r.ServerOwnedMask = GetU64(p + 24);
    const uint32_t bits = GetU16(p + 32);
    uint32_t at = ENTITY_WIRE_FIXED;
    // Stands for "no parent" in a record that creates nothing; the creation branch overwrites it.
    r.ParentMultiplayerId = MULTIPLAYER_PROPERTY_NO_ENTITY;
    if (r.NeedsCreation())
    {
        if (length < at + sizeof(r.TemplateGUID) + 2)
            return false;
        std::memcpy(static_cast<void*>(&r.TemplateGUID), p + at, sizeof(r.TemplateGUID));
        r.ParentMultiplayerId = GetU16(p + at + sizeof(r.TemplateGUID));
        at += sizeof(r.TemplateGUID) + 2;
    }
    const uint32_t bytes = (bits + 7) / 8;
    // The length must match exactly, so both a cut-off stream and trailing bytes are refused. A
    // record without creation and with 13 bits must be 34 + 2 = 36 bytes long. The bounds on bits
    // and bytes come before the copy into the fixed array.
    if (bits > MAX_ENTITY_MULTIPLAYER_PROPS_BIT_NUM || bytes > sizeof(r.PropertyData.Data) || length != at + bytes)
        return false;
    std::memcpy(r.PropertyData.Data, p + at, bytes);
    // Describes the stream as a single chunk, matching the one bit count that PutEntityRecord
    // sent.
    r.PropertyData.PropNum = 1;
    r.PropertyData.DataBitNum[0] = int32_t(bits);
    r.PropertyData.EntityIds[0] = MULTIPLAYER_PROPERTY_NO_ENTITY;
    r.PropertyData.WriteByteOffset = int32_t(bytes);
    return true;
}
}  // namespace

// ---- GameCenterPeer.

GameCenterPeer::GameCenterPeer(MessageQueue* received, CriticalSection* lock)
    : PeerId(gNextGameCenterPeerId.fetch_add(1)), Received(received), Lock(lock)
{
}

// Copies a datagram into the receive queue as peer id, length and bytes, to be handled later by
// DrainReceiveQueue. False means it was discarded; to the protocol that is the same as a loss on
// the way, so a reliable datagram comes again because it was never acknowledged.
bool GameCenterPeer::DidReceiveData(const void* data, uint32_t length)
{
    ScopedCriticalSection guard(*Lock);
    // The 8 bytes of id and length are taken from the limit, not added to the length, so a large
    // length cannot wrap past the check.
    if (length > Received->GetMaxPayload() - 8 || !Received->BeginWrite(RECEIVED_DATA, length + 8))
    {
        GameConsole::PrintError(7, "Data buffer overflow. Packet ignored.");
        return false;
    }
    Received->Write(&PeerId, 4);
    Received->Write(&length, 4);
    Received->Write(data, length);
    Received->EndWrite();
    return true;
}

// ---- Transport.

LoopbackMatchTransport::LoopbackMatchTransport(uint32_t configuredPort, const char* playerName, Clock clock)
    : ConfiguredPort(configuredPort),
      PlayerName(NameFrom(reinterpret_cast<const uint8_t*>(playerName ? playerName : ""),
                          uint32_t(playerName ? strlen(playerName) : 0))),
      Now(clock ? clock : Clock(&MonotonicMicroseconds)),
      DeferredLines(size_t(MAX_DEFERRED_LINES) * DEFERRED_LINE_BYTES),
      ReceiveQueue(GameCenterPeer::RECEIVE_QUEUE_SIZE, 0),
      Window(SEND_WINDOW),
      ReliableQueue(RELIABLE_QUEUE_BYTES, 0),
      CachePosition(4096, -1)
{
    // Drawn anew for each transport, so a cookie handed out by one is not expected to fit another.
    // It stays fixed for the transport's life, because CookieFor must give the same answer when
    // the joiner returns.
    std::random_device random;
    CookieSecret = uint64_t(random()) << 32 ^ random() ^ uint64_t(MonotonicMicroseconds());
}

// CloseSocket already deletes the peer and clears the pointer, so the delete after it acts on
// null. Nothing is sent here; saying goodbye is Shutdown's part.
LoopbackMatchTransport::~LoopbackMatchTransport()
{
    CloseSocket();
    delete Peer;
}

// Formats a line into a ring that PrintDeferredLog empties, so the caller never waits for the
// console. The ring takes one writing and one reading thread: each index is advanced by one side
// with a plain load and store, and a second writer could claim the same slot.
void LoopbackMatchTransport::LogLater(const char* format, ...)
{
    const uint32_t end = DeferredEnd.load(std::memory_order_relaxed);
    // The indexes run on without being reduced, so their unsigned difference is the number of
    // lines waiting. A full ring loses the new line and counts it; an unread one is not
    // overwritten.
    if (end - DeferredStart.load(std::memory_order_acquire) >= MAX_DEFERRED_LINES)
    {
        DeferredLinesLost.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    va_list args;
    va_start(args, format);
    vsnprintf(&DeferredLines[size_t(end % MAX_DEFERRED_LINES) * DEFERRED_LINE_BYTES], DEFERRED_LINE_BYTES, format,
              args);
    va_end(args);
    // Published after the text is complete. The release pairs with the reader's acquire, so a line
    // that becomes visible is whole.
    DeferredEnd.store(end + 1, std::memory_order_release);
}

void LoopbackMatchTransport::PrintDeferredLog()
{
    // Taken once, so lines added during printing wait for the next call and the loop is sure to
    // end.
    const uint32_t end = DeferredEnd.load(std::memory_order_acquire);
    for (uint32_t at = DeferredStart.load(std::memory_order_relaxed); at != end; ++at)
    {
        GameConsole::PrintText(0, 7, &DeferredLines[size_t(at % MAX_DEFERRED_LINES) * DEFERRED_LINE_BYTES]);
        // Each slot is given back only after its line has been printed; released earlier, it could
        // be overwritten while the console reads it.
        DeferredStart.store(at + 1, std::memory_order_release);
    }
    // Reads and clears in one step, so a loss counted at the same moment appears either in this
    // report or in the next.
    if (const uint32_t lost = DeferredLinesLost.exchange(0, std::memory_order_relaxed))
        GameConsole::PrintWarning(7, "Multiplayer: %u session log lines lost while the game did not print them", lost);
}

void LoopbackMatchTransport::Shutdown()
{
    // The worker's last lines, before the session's end.
    PrintDeferredLog();
    if (LogSteps)
        GameConsole::Print(0, 7, "Multiplayer: session ends; %llu datagrams sent, %llu resent, %u dropped by the kernel",
                           static_cast<unsigned long long>(DatagramsSent.load()),
                           static_cast<unsigned long long>(Resends.load()), KernelDrops.load());
    // Must come before CloseSocket, which clears HasPeer and the socket. The four zero bytes are
    // reason 0. The goodbye is sent once without acknowledgement; if it is lost, the peer notices
    // the silence through its own timeout.
    if (HasPeer)
        SendControl(WIRE_BYE, "\0\0\0\0", 4);
    CloseSocket();
}

void LoopbackMatchTransport::Post(uint32_t type, const void* payload, uint32_t length)
{
    PostEvent(type, payload, length);
}

// Opens a fresh socket after closing the old one. Since CloseSocket clears the roles, Host and
// Join must set IsHost or Joining after this call and not before. False leaves no socket open.
bool LoopbackMatchTransport::Bind(uint32_t port)
{
    CloseSocket();
    if (port > 65535)
        return false;
    // Non-blocking, because ReceiveDatagrams reads until nothing is left; a blocking socket would
    // hold the worker there and stop its timers.
    Socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Binding to the loopback address keeps the port reachable from this machine only.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (bind(Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        CloseSocket();
        return false;
    }
    // The kernel counts what it drops for want of room (read with each datagram).
    const int on = 1;
    // The result is not needed: without this option the count simply does not arrive and
    // KernelDrops stays as it was.
    setsockopt(Socket, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof(on));
    socklen_t size = sizeof(address);
    getsockname(Socket, reinterpret_cast<sockaddr*>(&address), &size);
    // Port 0 lets the kernel choose, as Join does, so the real number has to be read back from the
    // socket.
    BoundPort = ntohs(address.sin_port);
    return true;
}

// Returns the connection to its idle state, and can be called with no socket open. InLobby,
// AutoMatching and the entity cache are left alone on purpose of its callers' needs: a refused
// join still reads InLobby afterwards, and AutoMatching has to outlive the Bind inside Join.
void LoopbackMatchTransport::CloseSocket()
{
    if (Socket >= 0)
        close(Socket);
    Socket = -1;
    BoundPort = 0;
    HasPeer = false;
    IsHost = false;
    Joining = false;
    JoinedGame = false;
    JoinAsked = false;
    ResetChannel();
    delete Peer;
    Peer = nullptr;
}

// Starts the reliable stream afresh. Both ends must begin at sequence 0: the joiner gets there
// through Bind, the host when it accepts. It does not touch HasPeer or Peer, which the callers
// manage.
void LoopbackMatchTransport::ResetChannel()
{
    // Baselines for the figures DropPeer prints, which is why DropPeer logs before it resets.
    SentAtPeerStart = DatagramsSent.load();
    ResentAtPeerStart = Resends.load();
    WindowStart = 0;
    UnackedCount = 0;
    // Reads the queue empty without using the messages; anything left would go out to the next
    // peer as if it were part of its stream.
    while (ReliableQueue.BeginRead())
        ReliableQueue.EndRead();
    ReliableQueued = 0;
    UnreliableLength = 0;
    NextSendSeq = 0;
    ExpectedSeq = 0;
    AckDue = false;
    // -1 means nothing has been measured yet, so the first sample is taken whole instead of being
    // averaged in.
    SmoothedRoundTrip = -1;
    RoundTripVariation = 0;
    RecoverySince = -1;
    ResendTimeout.store(RESEND_INTERVAL);
    ResendInterval = RESEND_INTERVAL;
    Stalled = false;
    ChatAllowance = CHAT_BURST;
    ChatToppedUp = ChatRefusedSince = Now();
    ChatRefused = 0;
}

void LoopbackMatchTransport::Host(uint32_t port, bool lobby)
{
    if (!Bind(port))
    {
        GameConsole::PrintError(7, "Multiplayer: port %u is in use", port);
        // A lobby has its own error event, while a plain game reports failure and success through
        // the same MPEVENT_GAME_HOSTED with a different code.
        const uint32_t error = lobby ? uint32_t(ELOBBYERROR_CREATEFAILED) : uint32_t(NETERROR_PORT_IN_USE);
        Post(lobby ? MPEVENT_LOBBY_ERROR : MPEVENT_GAME_HOSTED, &error, 4);
        return;
    }
    // Set after Bind, which would have cleared it.
    IsHost = true;
    InLobby = lobby;
    if (lobby)
        PublishLobby(true, nullptr);
    else
    {
        PublishLobby(true, nullptr, false);
        const uint32_t ok = NETERROR_OK;
        Post(MPEVENT_GAME_HOSTED, &ok, 4);
    }
}

// Begins a join and returns at once. The outcome comes later, from an accept or refuse in
// HandlePacket or from the timeout in Poll.
void LoopbackMatchTransport::Join(const char* host, uint32_t port, bool lobby)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    // inet_pton takes dotted numbers and does no name lookup, so "localhost" is translated by hand
    // and other names fail as an invalid address.
    const bool named = strcmp(host, "localhost") == 0 ? inet_pton(AF_INET, "127.0.0.1", &address.sin_addr) == 1
                                                      : inet_pton(AF_INET, host, &address.sin_addr) == 1;
    // Bind comes last, so a bad address or port is refused before the present socket is closed.
    if (!named || port == 0 || port > 65535 || !Bind(0))
    {
        const uint32_t error = NETERROR_INVALID_ADDRESS;
        Post(lobby ? MPEVENT_LOBBY_ERROR : MPEVENT_GAME_JOINED, &error, 4);
        return;
    }
    PeerAddress = address;
    InLobby = lobby;
    Joining = true;
    // No cookie is known yet, so the first request normally draws a challenge carrying the right
    // one.
    JoinCookie = 0;
    // Bounds the whole attempt; JoinSentAt, set by each SendJoin, only spaces the repetitions.
    JoinStarted = Now();
    SendJoin();
}

// Used for the first request, its repeats and the answer to a challenge. The body is version,
// cookie and name, so the cookie lies at datagram offset 5 + 2 = 7, where HandleStranger reads it.
void LoopbackMatchTransport::SendJoin()
{
    JoinSentAt = Now();
    Bytes<2 + 4 + MAX_NAME> body;
    PutU16(body, PROTOCOL_VERSION);
    PutU32(body, JoinCookie);
    body.Append(PlayerName.data(), uint32_t(PlayerName.size()));
    SendControl(WIRE_JOIN, body.Data, body.Size);
}

// Each datagram leaves through here. The filter can discard one before it is counted, which looks
// to the rest of the code like a loss on the way.
void LoopbackMatchTransport::SendTo(const sockaddr_in& to, const uint8_t* datagram, uint32_t length)
{
    if (Socket < 0 || (DropFilter && DropFilter(datagram, length)))
        return;
    DatagramsSent.fetch_add(1);
    // The result is ignored because a failed send is treated like a lost datagram: reliable ones
    // are repeated, the others are expendable.
    sendto(Socket, datagram, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

void LoopbackMatchTransport::SendRaw(const uint8_t* datagram, uint32_t length)
{
    // Poll sends a ping once this grows old, so any datagram to the peer puts off the keepalive.
    // Answers to strangers go through SendTo and do not.
    LastSent = Now();
    SendTo(PeerAddress, datagram, length);
}

// Sends at once, ahead of anything queued, and without repetition. It asks for no established
// peer, because joins and refusals go to PeerAddress before there is one. A body that does not fit
// is not sent at all.
void LoopbackMatchTransport::SendControl(uint8_t kind, const void* body, uint32_t length)
{
    Bytes<MAX_DATAGRAM> datagram;
    datagram.Append(MAGIC, 4);
    datagram.push_back(kind);
    datagram.Append(body, length);
    if (!datagram.Overflowed)
        SendRaw(datagram.Data, datagram.Size);
}

// Queues a message for the next Flush. Empty or oversized bodies are left out quietly, as is
// everything while there is no peer. The reliable path can drop the peer, so a caller must not
// assume HasPeer still holds afterwards.
void LoopbackMatchTransport::SendData(bool reliable, bool countsAsMethod, const uint8_t* body, uint32_t length)
{
    if (!HasPeer || length == 0 || length + 2 > MAX_DATAGRAM - RELIABLE_HEADER)
        return;
    if (reliable)
    {
        // The queue's message type records whether it is a method call: 2 if so, 1 otherwise.
        // Flush counts the twos, and 0 is taken by the ring's own wrap marker.
        if (!ReliableQueue.BeginWrite(countsAsMethod ? 2 : 1, length))
        {
            // The peer has acknowledged nothing through megabytes of
            // messages: it cannot be caught up, and a reliable message is
            // never left out.
            GameConsole::PrintError(7, "Multiplayer: peer %u acknowledges too little (%u messages waiting), dropped",
                                    REMOTE_PEER, ReliableQueued);
            DropPeer(NETERROR_TIMEOUT);
            return;
        }
        ReliableQueue.Write(body, length);
        ReliableQueue.EndWrite();
        ++ReliableQueued;
        return;
    }
    // Makes room by sending the full batch now. This also sends any due acknowledgement and queued
    // reliable messages earlier than the next Poll would.
    if (UnreliableLength && UnreliableLength + 2 + length > MAX_DATAGRAM)
        Flush();
    if (!UnreliableLength)
    {
        std::memcpy(UnreliableBatch, MAGIC, 4);
        UnreliableBatch[4] = WIRE_DATA;
        // A batch starts after the 5 header bytes; a first message of 10 bytes brings it to 5 + 2
        // + 10 = 17. A length of 0 means that no batch is open.
        UnreliableLength = HEADER;
    }
    UnreliableBatch[UnreliableLength] = uint8_t(length);
    UnreliableBatch[UnreliableLength + 1] = uint8_t(length >> 8);
    std::memcpy(UnreliableBatch + UnreliableLength + 2, body, length);
    UnreliableLength += 2 + length;
}

// Forgets the oldest datagram in flight by moving the ring's start. UnackedCount must be above
// zero, or it would wrap.
void LoopbackMatchTransport::PopUnacked()
{
    WindowStart = (WindowStart + 1) % SEND_WINDOW;
    --UnackedCount;
}

void LoopbackMatchTransport::Flush()
{
    if (UnreliableLength)
    {
        if (HasPeer)
            SendRaw(UnreliableBatch, UnreliableLength);
        // Cleared even without a peer, so a batch meant for one that left does not reach the next.
        UnreliableLength = 0;
    }
    // One acknowledgement answers all the reliable datagrams read since the last flush, because it
    // names the next sequence number expected and so covers everything before it.
    if (AckDue && HasPeer)
    {
        uint8_t next[4];
        for (int i = 0; i < 4; ++i)
            next[i] = uint8_t(ExpectedSeq >> (8 * i));
        SendControl(WIRE_ACK, next, 4);
    }
    AckDue = false;
    // Reliable messages go out as full datagrams, no more than the window
    // holds in flight: the receiver's buffer never has to take more.
    while (HasPeer && ReliableQueued && UnackedCount < SEND_WINDOW)
    {
        // With nothing in flight, a doubled interval from an earlier loss no longer applies and
        // the wait starts again from the measured round trip.
        if (UnackedCount == 0)
            ResendInterval = ComputeResendTimeout();
        // The first free slot behind those in flight. It joins the window only when UnackedCount
        // is raised below, after the datagram is complete.
        Pending& pending = Unacked(UnackedCount);
        pending.Seq = NextSendSeq++;
        pending.SentAt = Now();
        // The acknowledgement handler adds these up to tell the game how many of its method calls
        // arrived.
        pending.Methods = 0;
        pending.Resent = false;
        std::memcpy(pending.Datagram, MAGIC, 4);
        pending.Datagram[4] = WIRE_RELIABLE;
        for (int i = 0; i < 4; ++i)
            pending.Datagram[5 + i] = uint8_t(pending.Seq >> (8 * i));
        pending.Length = RELIABLE_HEADER;
        while (ReliableQueued && ReliableQueue.BeginRead())
        {
            const uint32_t type = ReliableQueue.GetReadType();
            const uint32_t length = ReliableQueue.GetReadLength();
            if (type == 0)
            {
                ReliableQueue.EndRead();  // the ring's wrap
                continue;
            }
            // Leaving without EndRead keeps the message at the head of the queue. SendData limits
            // each message to what an empty datagram can hold, so the next datagram is sure to
            // take it and the outer loop advances.
            if (pending.Length + 2 + length > MAX_DATAGRAM)
                break;  // the next datagram's first
            pending.Datagram[pending.Length] = uint8_t(length);
            pending.Datagram[pending.Length + 1] = uint8_t(length >> 8);
            std::memcpy(pending.Datagram + pending.Length + 2, ReliableQueue.GetReadCursor(), length);
            pending.Length += 2 + length;
            pending.Methods += type == 2 ? 1 : 0;
            ReliableQueue.EndRead();
            --ReliableQueued;
        }
        ++UnackedCount;
        SendRaw(pending.Datagram, pending.Length);
    }
}

void LoopbackMatchTransport::Resend(int64_t now)
{
    // Only the oldest datagram's age matters, because acknowledgements are cumulative and nothing
    // behind it can be confirmed first.
    if (UnackedCount == 0 || now - Unacked(0).SentAt < ResendInterval)
        return;
    // Nothing acknowledged within the timeout: only the oldest datagram goes
    // again, since a peer that is merely slow to answer has the rest (the
    // acknowledgement then covers them all). If it shows the peer missing
    // more, they follow (see WIRE_ACK). The next timeout waits twice as long.
    Pending& oldest = Unacked(0);
    oldest.SentAt = now;
    // Excludes it from round-trip measurement: an acknowledgement could belong to either copy.
    oldest.Resent = true;
    Resends.fetch_add(1);
    SendRaw(oldest.Datagram, oldest.Length);
    // Tells the acknowledgement handler that a loss is being repaired and which datagrams were
    // sent before the timeout.
    RecoverySince = now;
    // Waits of T, 2T, 4T and so on up to the cap, until an acknowledgement makes progress and the
    // interval is computed anew.
    ResendInterval = ResendInterval * 2 < MAX_RESEND_INTERVAL ? ResendInterval * 2 : MAX_RESEND_INTERVAL;
}

// The average round trip plus four times its usual deviation, kept between the two limits. An
// average of 80,000 with a deviation of 10,000 microseconds gives 120,000 before the limits apply.
// Without a sample the lower limit is used.
int64_t LoopbackMatchTransport::ComputeResendTimeout() const
{
    if (SmoothedRoundTrip < 0)
        return RESEND_INTERVAL;
    const int64_t timeout = SmoothedRoundTrip + 4 * RoundTripVariation;
    return timeout < RESEND_INTERVAL ? RESEND_INTERVAL : timeout > MAX_RESEND_INTERVAL ? MAX_RESEND_INTERVAL : timeout;
}

// Example in microseconds: a first sample of 80,000 gives an average of 80,000 and a deviation of
// 40,000. A second of 120,000 is 40,000 away, so the deviation stays, and the average moves by
// 40,000 / 8 to 85,000.
void LoopbackMatchTransport::MeasureRoundTrip(int64_t sample)
{
    // The smoothed round trip and its mean deviation, weighted 1/8 and 1/4.
    if (SmoothedRoundTrip < 0)
    {
        SmoothedRoundTrip = sample;
        RoundTripVariation = sample / 2;
    }
    else
    {
        // Measured against the average before this sample moves it, so the variation must be
        // updated first.
        const int64_t deviation = sample > SmoothedRoundTrip ? sample - SmoothedRoundTrip : SmoothedRoundTrip - sample;
        RoundTripVariation += (deviation - RoundTripVariation) / 4;
        SmoothedRoundTrip += (sample - SmoothedRoundTrip) / 8;
    }
    ResendTimeout.store(ComputeResendTimeout());
}

// Computed from the secret, address and port, so the host recognises a returning joiner without
// having stored anything about it. The address is shifted by 16 bits so that it does not overlap
// the port.
uint32_t LoopbackMatchTransport::CookieFor(const sockaddr_in& address) const
{
    return uint32_t(Mix(CookieSecret ^ (uint64_t(address.sin_addr.s_addr) << 16) ^ address.sin_port));
}

// Limits log output to a few lines a second, so a flood of bad packets cannot flood the console.
// With 12 drops in one second, 5 are printed and 7 counted; the next drop after that second
// reports the 7 first. The format may use up to two unsigned values.
void LoopbackMatchTransport::LogDrop(const char* format, uint32_t a, uint32_t b)
{
    const int64_t now = Now();
    if (now - DropWindowStart >= 1000000)
    {
        if (DropsUnlogged)
            GameConsole::PrintError(7, "Multiplayer: %u more dropped packets not logged", DropsUnlogged);
        DropWindowStart = now;
        DropsLogged = 0;
        DropsUnlogged = 0;
    }
    if (DropsLogged < DROPS_LOGGED_PER_SECOND)
    {
        ++DropsLogged;
        GameConsole::PrintError(7, format, a, b);
    }
    else
        ++DropsUnlogged;
}

// Replaces the engine's lobby with a fresh one, so a null peerName also clears the name of a peer
// that left. A given peerName must be a whole name array, since all of it is copied. With announce
// false the data changes without an event, which is how plain games use it.
void LoopbackMatchTransport::PublishLobby(bool owner, const char16_t* peerName, bool announce)
{
    if (!Engine)
        return;
    LobbyData lobby;
    lobby.IsOwner = owner;
    lobby.MyTeam = owner ? ELOBBYTEAM_SQUAD : ELOBBYTEAM_TOWERS;
    NameToUnits(PlayerName, lobby.Members[ELOBBYMEMBERID_SELF].Name, 32);
    if (peerName)
        std::memcpy(lobby.Members[ELOBBYMEMBERID_PEER].Name, peerName, sizeof(lobby.Members[0].Name));
    Engine->SetLobby(lobby);
    if (announce)
        Post(MPEVENT_LOBBY_UPDATED);
}

// Ends the session on this side altogether, whichever role it had. DropPeer passes false for
// tellPeer, as there the peer is the one that left or fell silent.
void LoopbackMatchTransport::EndGame(uint32_t reason, bool tellPeer)
{
    // The goodbye needs the socket and HasPeer, both gone after CloseSocket.
    if (tellPeer && HasPeer)
    {
        Body r;
        PutU32(r, reason);
        SendControl(WIRE_BYE, r.Data, r.Size);
    }
    CloseSocket();
    InLobby = false;
    AutoMatching = false;
    EntityCache.clear();
    // The positions index into the cache, so the two must be emptied together.
    CachePosition.assign(4096, -1);
    Body v;
    PutU32(v, reason);
    Post(MPEVENT_DISCONNECTED, v.Data, v.Size);
}

// Sets up a connected state without a socket or handshake. SendTo returns early while the socket
// is closed, so nothing leaves. LastHeard is set so that CheckPeer does not see an old silence at
// once.
void LoopbackMatchTransport::ConnectForTest(bool host)
{
    CloseSocket();
    IsHost = host;
    HasPeer = true;
    JoinedGame = !host;
    Peer = new GameCenterPeer(&ReceiveQueue, &ReceiveLock);
    Peer->GCPlayerName = "Peer";
    PeerSince = LastHeard = Now();
}

// ---- Commands.

void LoopbackMatchTransport::OnCommand(uint32_t type, const uint8_t* p, uint32_t length)
{
    switch (type)
    {
    case MPCOMMAND_HOST:
        if (length >= 4)
            Host(GetU32(p), false);
        break;
    case MPCOMMAND_JOIN:
    {
        // port, extra, then a zero-terminated name within the payload.
        if (length < 9 || !memchr(p + 8, 0, length - 8))
        {
            GameConsole::PrintError(7, "Multiplayer: malformed join command");
            break;
        }
        Join(reinterpret_cast<const char*>(p + 8), GetU32(p), false);
        break;
    }
    case MPCOMMAND_DISCONNECT:
        EndGame(0, true);
        break;
    case MPCOMMAND_JOIN_ANSWER:
    {
        // An answer counts only while a join is waiting: Peer exists but HasPeer is not yet set. A
        // second answer, or one after the joiner was dropped, does nothing.
        if (length < 5 || !IsHost || !Peer || HasPeer)
            break;
        if (p[4] && GetU32(p) == REMOTE_PEER)
        {
            // From here on SendData accepts messages, which the cache replay below depends on. The
            // acceptance leaves at once while the replay waits for Flush; if the acceptance is
            // lost, the joiner ignores the reliable datagrams, and they are repeated because they
            // stay unacknowledged.
            HasPeer = true;
            ResetChannel();
            SendControl(WIRE_ACCEPT, PlayerName.data(), uint32_t(PlayerName.size()));
            // In a lobby the accepting command publishes the lobby itself, with an announcement.
            if (!InLobby)
            {
                char16_t name[32];
                NameToUnits(Peer->GCPlayerName, name, 32);
                PublishLobby(true, name, false);
            }
            Body v;
            PutU32(v, REMOTE_PEER);
            Post(MPEVENT_PLAYER_CONNECTED, v.Data, v.Size);
            SendEntityCache();
        }
        else
        {
            SendControl(WIRE_REFUSE);
            // Frees the single place, so that another joiner can ask.
            delete Peer;
            Peer = nullptr;
            JoinAsked = false;
        }
        break;
    }
    case MPCOMMAND_METHOD_CALL:
    {
        if (length < 4 + sizeof(MPMethodCall) + 1)
            break;
        Body body;
        body.push_back(BODY_METHOD);
        PutI64(body, LastFrameTime);  // the receiver stamps its own time
        body.Append(p + 4, sizeof(MPMethodCall));
        // The last payload byte chooses reliable or unreliable delivery. The first four bytes of
        // the payload are not used here.
        SendData(p[4 + sizeof(MPMethodCall)] != 0, true, body.Data, body.Size);
        break;
    }
    case MPCOMMAND_CHAT:
    {
        if (length < 5)
            break;
        uint32_t units = GetU32(p);
        // Divides the space instead of doubling the count, which could overflow. A payload of 15
        // bytes holds at most (15 - 5) / 2 = 5 units.
        if (units > (length - 5) / 2)
            break;
        // The flag follows the full text, so it has to be found with the original count, before
        // that is shortened below.
        const uint8_t flag = p[4 + 2 * units];
        if (units > MAX_CHAT_UNITS)
            units = MAX_CHAT_UNITS;  // the received text is at most 328 bytes with its terminator
        const uint8_t head[4] = {BODY_CHAT, flag, uint8_t(units & 0xFF), uint8_t(units >> 8)};
        Body body;
        body.Append(head, 4);
        body.Append(p + 4, 2 * units);
        SendData(true, false, body.Data, body.Size);
        break;
    }
    case MPCOMMAND_ENTITY_UPDATES:
    {
        if (length != sizeof(EntityUpdateRecord) || !IsHost)
            break;
        EntityUpdateRecord record;
        // Copied out because the payload need not be aligned for the record.
        std::memcpy(static_cast<void*>(&record), p, sizeof(record));
        SendEntityRecord(record);
        break;
    }
    case MPCOMMAND_FRAME_TIME:
        if (length >= 8)
        {
            LastFrameTime = GetI64(p);
            if (IsHost && HasPeer)
            {
                Body body;
                body.push_back(BODY_FRAME);
                PutI64(body, LastFrameTime);
                // Behind the frame's records in the same ordered stream.
                SendData(true, false, body.Data, body.Size);
                if (LogSteps)
                    LogLater("Multiplayer: step %lld sent with %u records at %lld",
                             static_cast<long long>(LastFrameTime), StepRecords, static_cast<long long>(Now()));
                StepRecords = 0;
            }
        }
        break;
    case MPCOMMAND_LOBBY_CREATE_PRIVATE:
        Host(ConfiguredPort, true);
        break;
    case MPCOMMAND_LOBBY_AUTO_MATCH:
        // Set before Join so that a timeout makes this side host the lobby instead of reporting
        // failure.
        AutoMatching = true;
        Join("127.0.0.1", ConfiguredPort, true);
        break;
    case MPCOMMAND_LOBBY_ACCEPT_JOIN_REQUEST:
        // Stands in for the game's answer: the id 1 in four bytes, low byte first, then a nonzero
        // flag for yes.
        OnCommand(MPCOMMAND_JOIN_ANSWER, reinterpret_cast<const uint8_t*>("\1\0\0\0\1"), 5);
        if (HasPeer && Peer)
        {
            char16_t name[32];
            NameToUnits(Peer->GCPlayerName, name, 32);
            PublishLobby(true, name);
        }
        break;
    case MPCOMMAND_LOBBY_LEAVE:
        // Without a socket there is no session to end, so no disconnect event is posted; the lobby
        // is cleared either way.
        if (Socket >= 0)
            EndGame(0, true);
        if (Engine)
            Engine->SetLobby(LobbyData());
        Post(MPEVENT_LOBBY_UPDATED);
        break;
    default:
        // Entity updates, player synchronisation, network parameters and the
        // other lobby settings have no counterpart on this transport.
        break;
    }
}

// ---- Receiving.

void LoopbackMatchTransport::Poll()
{
    // Done on the first poll and not at construction, since the priority applies to the calling
    // thread.
    if (!PriorityRaised)
    {
        PriorityRaised = true;
        const int raised = RaiseThreadPriority();
        if (raised == 1)
            GameConsole::Print(0, 7, "Multiplayer: the worker runs at nice %d (the real-time class is not permitted here)",
                               TRANSPORT_NICE);
        else if (raised == 0)
            GameConsole::Print(0, 7, "Multiplayer: the worker keeps the default priority (nice %d not permitted here)",
                               TRANSPORT_NICE);
    }
    // A few rounds of reading and handling, so that a flood of datagrams
    // neither fills the receive queue nor keeps the worker from its commands.
    // A closing engine reads nothing more: its stop waits for no peer.
    for (int round = 0; round < 8 && !(Engine && Engine->IsClosing()); ++round)
    {
        const uint32_t read = ReceiveDatagrams(RECEIVE_ROUND);
        DrainReceiveQueue();
        // Fewer than a full round means the socket had nothing more to give. At most 8 rounds of
        // 64, that is 512 datagrams, are read in one poll.
        if (read < RECEIVE_ROUND)
            break;
    }
    const int64_t now = Now();
    // The silence check comes after reading, so datagrams already waiting count as signs of life.
    // Flush follows with the acknowledgements now due. It stamps new datagrams no earlier than
    // this now, so Resend does not take them for overdue.
    CheckPeer(now);
    Flush();
    Resend(now);
    if (HasPeer && now - LastSent >= KEEPALIVE_INTERVAL)
        SendControl(WIRE_PING);
    if (Joining && now - JoinSentAt >= RESEND_INTERVAL && now - JoinStarted < JOIN_TIMEOUT)
        SendJoin();
    if (Joining)
    {
        if (now - JoinStarted >= JOIN_TIMEOUT)
        {
            Joining = false;
            CloseSocket();
            if (AutoMatching)
            {
                // Cleared before hosting, as the search for a lobby is over.
                AutoMatching = false;
                Host(ConfiguredPort, true);  // nobody answered: become the lobby's owner
            }
            else
            {
                Body v;
                PutU32(v, NETERROR_TIMEOUT);
                Post(MPEVENT_GAME_JOINED, v.Data, v.Size);
            }
        }
    }
    Polls.fetch_add(1);
}

void LoopbackMatchTransport::CheckPeer(int64_t now)
{
    // While joining, Poll's own timeout applies; without a peer there is nothing to watch.
    if (!Peer || Joining)
        return;
    if (!HasPeer)
    {
        // A join the game was asked about but that never completed.
        if (IsHost && now - PeerSince >= JOIN_TIMEOUT)
        {
            GameConsole::PrintWarning(7, "Multiplayer: a join that did not complete was dropped");
            delete Peer;
            Peer = nullptr;
            JoinAsked = false;
        }
        return;
    }
    const int64_t silence = now - LastHeard;
    // Tested before the stall, so a peer whose silence has passed both limits is dropped without a
    // stall event first.
    if (silence >= PEER_TIMEOUT)
    {
        GameConsole::PrintWarning(7, "Multiplayer: peer %u silent for %.1f s, dropped", REMOTE_PEER,
                                  double(silence) / 1e6);
        DropPeer(NETERROR_TIMEOUT);
        return;
    }
    // Posted once per silence. HandlePacket clears the flag and posts the matching resume when the
    // peer is heard again.
    if (silence >= STALL_AFTER && !Stalled)
    {
        Stalled = true;
        Body v;
        PutU32(v, REMOTE_PEER);
        Post(MPEVENT_PLAYER_STALL, v.Data, v.Size);
    }
}

// Removes the peer without sending it anything. A joiner's session ends with its host; a host
// keeps its socket and entity cache, so someone else can join the same game. Peer is gone on
// return and must not be used by the caller.
void LoopbackMatchTransport::DropPeer(uint32_t reason)
{
    GameConsole::Print(0, 7, "Multiplayer: peer %u gone (reason %u); %llu datagrams sent to it, %llu of them resent",
                       REMOTE_PEER, reason, static_cast<unsigned long long>(DatagramsSent.load() - SentAtPeerStart),
                       static_cast<unsigned long long>(Resends.load() - ResentAtPeerStart));
    if (!IsHost)
    {
        EndGame(reason, false);
        return;
    }
    HasPeer = false;
    ResetChannel();
    delete Peer;
    Peer = nullptr;
    JoinAsked = false;
    // The lobby's peer name is cleared in both cases, but the update event is posted only when
    // there is a lobby.
    PublishLobby(true, nullptr, InLobby);
    Body v;
    PutU32(v, REMOTE_PEER);
    PutU32(v, reason);
    Post(MPEVENT_PLAYER_DISCONNECTED, v.Data, v.Size);
}

// Reads up to limit datagrams and sorts them by sender: the peer's go into the receive queue,
// others to HandleStranger. The count returned tells Poll whether the socket may hold more.
uint32_t LoopbackMatchTransport::ReceiveDatagrams(uint32_t limit)
{
    // Larger than any UDP payload, so a datagram is not cut off.
    uint8_t buffer[65536];
    uint32_t count = 0;
    while (Socket >= 0 && count < limit)
    {
        sockaddr_in from{};
        iovec io{buffer, sizeof(buffer)};
        // The kernel writes control message headers here, so the bytes need that type's alignment.
        alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(uint32_t))];
        msghdr message{};
        message.msg_name = &from;
        // recvmsg overwrites the name and control lengths, so the whole header is rebuilt for each
        // datagram.
        message.msg_namelen = sizeof(from);
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        const ssize_t n = recvmsg(Socket, &message, 0);
        // Usually just an empty socket; other errors also end this round, and the next poll tries
        // again.
        if (n < 0)
            break;
        ++count;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL)
            {
                uint32_t dropped = 0;
                std::memcpy(&dropped, CMSG_DATA(c), sizeof(dropped));
                // The kernel reports a running total, so it is stored and not added.
                KernelDrops.store(dropped);
            }
        if (Peer && SameAddress(from, PeerAddress))
            Peer->DidReceiveData(buffer, uint32_t(n));
        else if (!IsHost && Joining && SameAddress(from, PeerAddress))
        {
            // The host answered for the first time, whatever the answer is. The joiner needs a
            // peer object to put the datagram into the queue; HasPeer waits for the acceptance.
            Peer = new GameCenterPeer(&ReceiveQueue, &ReceiveLock);
            PeerSince = Now();
            Peer->DidReceiveData(buffer, uint32_t(n));
        }
        else
            HandleStranger(buffer, uint32_t(n), from);
    }
    return count;
}

// Works on the raw datagram before the queue, so strangers take no room in it. The checks run in
// order: header, kind, length, version, cookie, free place. A joiner with the wrong version is
// refused before it is ever challenged.
void LoopbackMatchTransport::HandleStranger(const uint8_t* p, uint32_t length, const sockaddr_in& from)
{
    // Nothing from an address that is not the peer's changes any state but a
    // complete join to a host with a free place.
    if (!IsHost || length < HEADER || memcmp(p, MAGIC, 4) != 0)
    {
        LogDrop("Multiplayer: dropped a packet of %u bytes without a header", length);
        return;
    }
    if (p[4] != WIRE_JOIN)
    {
        LogDrop("Multiplayer: dropped a packet of kind %u from an address not in the game", p[4]);
        return;
    }
    if (length < JOIN_HEADER)
    {
        LogDrop("Multiplayer: dropped a join of %u bytes", length);
        return;
    }
    const uint16_t version = GetU16(p + 5);
    if (version != PROTOCOL_VERSION)
    {
        LogDrop("Multiplayer: refused a join of protocol version %u (this is %u)", version, PROTOCOL_VERSION);
        const uint8_t refuse[HEADER] = {MAGIC[0], MAGIC[1], MAGIC[2], MAGIC[3], WIRE_REFUSE};
        // Sent to the stranger's own address through SendTo, because SendRaw would address the
        // current peer.
        SendTo(from, refuse, HEADER);
        return;
    }
    const uint32_t cookie = CookieFor(from);
    // The first join fails here and gets the cookie back. The second, carrying it, passes, because
    // the same address yields the same value.
    if (GetU32(p + 7) != cookie)
    {
        // The joiner proves it receives at its address before it gets a place.
        Bytes<HEADER + 4> challenge;
        challenge.Append(MAGIC, 4);
        challenge.push_back(WIRE_CHALLENGE);
        PutU32(challenge, cookie);
        SendTo(from, challenge.Data, challenge.Size);
        return;
    }
    // A taken place is revealed only after the cookie test, so this refusal goes just to joiners
    // that have echoed it.
    if (Peer)
    {
        const uint8_t refuse[HEADER] = {MAGIC[0], MAGIC[1], MAGIC[2], MAGIC[3], WIRE_REFUSE};
        SendTo(from, refuse, HEADER);
        return;
    }
    PeerAddress = from;
    Peer = new GameCenterPeer(&ReceiveQueue, &ReceiveLock);
    PeerSince = LastHeard = Now();
    // The join itself goes through the queue too, and HandlePacket then asks the game. If the
    // queue has no room, the joiner's repeat finds Peer already set and takes the ordinary path.
    Peer->DidReceiveData(p, length);
}

// Handles the queued datagrams in order. The bytes are used in place, so EndRead must follow
// HandlePacket and not precede it. Records of another type are passed over.
void LoopbackMatchTransport::DrainReceiveQueue()
{
    while (ReceiveQueue.BeginRead())
    {
        const uint32_t type = ReceiveQueue.GetReadType();
        const uint32_t length = ReceiveQueue.GetReadLength();
        const uint8_t* p = ReceiveQueue.GetReadCursor();
        if (type == GameCenterPeer::RECEIVED_DATA)
        {
            // The stored length must agree with the record's size: a datagram of 20 bytes makes a
            // record of 28.
            if (length >= 8 && GetU32(p + 4) == length - 8)
                HandlePacket(p + 8, length - 8);
            else
                GameConsole::PrintError(7, "Multiplayer: malformed receive record of %u bytes", length);
        }
        ReceiveQueue.EndRead();
    }
}

// Handles one datagram from the peer's address. Cases that return true are done, including repeats
// that are ignored quietly; those that break reach the log line at the end and return false.
bool LoopbackMatchTransport::HandlePacket(const uint8_t* p, uint32_t length)
{
    if (length < HEADER || memcmp(p, MAGIC, 4) != 0)
    {
        GameConsole::PrintError(7, "Multiplayer: dropped a packet of %u bytes without a header", length);
        return false;
    }
    const uint8_t kind = p[4];
    const uint8_t* body = p + HEADER;
    const uint32_t size = length - HEADER;
    if (Peer)
    {
        // Any datagram with a proper header counts as a sign of life, even one refused further
        // down.
        LastHeard = Now();
        if (Stalled)
        {
            Stalled = false;
            Body v;
            PutU32(v, REMOTE_PEER);
            Post(MPEVENT_PLAYER_RESUME, v.Data, v.Size);
        }
    }
    switch (kind)
    {
    case WIRE_JOIN:
    {
        // Checked again here, since datagrams from the peer's address come straight to the queue
        // without passing HandleStranger.
        if (size < JOIN_HEADER - HEADER || GetU16(body) != PROTOCOL_VERSION)
            break;
        if (!IsHost || !Peer)
            return true;
        if (HasPeer)
        {
            // The acceptance was lost: the joiner still asks.
            SendControl(WIRE_ACCEPT, PlayerName.data(), uint32_t(PlayerName.size()));
            return true;
        }
        if (JoinAsked)
            return true;  // a repeated request while the game decides
        JoinAsked = true;
        // The name starts after the 2 bytes of version and the 4 of cookie.
        Peer->GCPlayerName = NameFrom(body + 6, size - 6);
        Body v;
        if (InLobby)
            Post(MPEVENT_LOBBY_JOIN_REQUESTED, v.Data, v.Size);
        else
        {
            PutU32(v, REMOTE_PEER);
            Post(MPEVENT_JOIN_REQUEST, v.Data, v.Size);
        }
        return true;
    }
    case WIRE_ACCEPT:
    {
        // A repeated acceptance after the first must not announce the player again.
        if (IsHost || !Joining)
            return true;
        Joining = false;
        HasPeer = true;
        JoinedGame = true;
        if (Peer)
            Peer->GCPlayerName = NameFrom(body, size);
        if (InLobby)
        {
            char16_t name[32];
            NameToUnits(Peer ? Peer->GCPlayerName : std::string(), name, 32);
            PublishLobby(false, name);
            AutoMatching = false;
            return true;
        }
        char16_t hostName[32];
        NameToUnits(Peer ? Peer->GCPlayerName : std::string(), hostName, 32);
        PublishLobby(false, hostName, false);
        Body v;
        PutU32(v, NETERROR_OK);
        Post(MPEVENT_GAME_JOINED, v.Data, v.Size);
        Body w;
        PutU32(w, REMOTE_PEER);
        Post(MPEVENT_PLAYER_CONNECTED, w.Data, w.Size);
        // Sent reliably, so the host learns that this side is in the game even if a datagram is
        // lost. A lobby join returns earlier and sends no ready message.
        const uint8_t ready = BODY_READY;
        SendData(true, false, &ready, 1);
        return true;
    }
    case WIRE_REFUSE:
    {
        if (IsHost || !Joining)
            return true;
        CloseSocket();
        Body v;
        PutU32(v, NETERROR_REJECTED);
        // InLobby is still valid, because CloseSocket does not clear it.
        Post(InLobby ? MPEVENT_LOBBY_ERROR : MPEVENT_GAME_JOINED, v.Data, v.Size);
        return true;
    }
    case WIRE_CHALLENGE:
        if (size < 4 || IsHost || !Joining)
            break;
        JoinCookie = GetU32(body);
        // Answers at once instead of waiting for the next repetition in Poll.
        SendJoin();
        return true;
    case WIRE_PING:
        return true;
    case WIRE_RELIABLE:
    {
        if (size < 4 || !HasPeer)
            break;
        const uint32_t seq = GetU32(body);
        // Every reliable datagram is answered with the next one expected: a
        // repeat, or one ahead of a lost datagram, asks for what is missing.
        AckDue = true;
        // Datagrams out of order are not kept, which preserves the order without a buffer: if 5 is
        // lost and 6 arrives, 6 is discarded and the sender must repeat both.
        if (seq != ExpectedSeq)
            return true;
        // Advanced before the messages are handled. Handling can drop the peer and reset the
        // channel, and an increment afterwards would spoil the new start at 0. A malformed packet
        // is counted as received as well, or it would be sent again without end.
        ++ExpectedSeq;
        if (!HandleData(body + 4, size - 4))
            LogDrop("Multiplayer: dropped a malformed reliable packet of %u bytes", length);
        return true;
    }
    case WIRE_ACK:
    {
        if (size < 4)
            break;
        const uint32_t next = GetU32(body);
        const int64_t now = Now();
        uint32_t methods = 0;
        bool progress = false;
        int64_t roundTrip = -1;
        // Releases all that the acknowledgement covers. With 5, 6 and 7 in flight, a next of 7
        // removes 5 and 6; an old or repeated acknowledgement removes nothing.
        while (UnackedCount && SeqBefore(Unacked(0).Seq, next) && SeqBefore(Unacked(0).Seq, NextSendSeq))
        {
            // Sent once: the acknowledgement's delay is a round trip (the
            // oldest one it covers, the longest the peer took to answer).
            if (!Unacked(0).Resent && roundTrip < 0)
                roundTrip = now - Unacked(0).SentAt;
            methods += Unacked(0).Methods;
            PopUnacked();
            progress = true;
        }
        if (roundTrip >= 0)
            MeasureRoundTrip(roundTrip);
        if (progress)
        {
            // Progress ends the doubling, so the next loss is again noticed after one normal
            // timeout.
            ResendInterval = ComputeResendTimeout();
            // After a timeout the peer acknowledged the resent datagram but
            // not those sent before the timeout: it dropped them behind the
            // lost one, and they go again now, in order.
            if (RecoverySince >= 0)
            {
                for (uint32_t i = 0; i < UnackedCount; ++i)
                {
                    Pending& pending = Unacked(i);
                    // Send times rise along the window, so the first datagram sent since the
                    // timeout ends the search. Example: 5, 6 and 7 are out and 5 is repeated; an
                    // answer of 6 shows that 6 and 7 were discarded and they go again, while an
                    // answer of 8 leaves nothing to repeat.
                    if (pending.SentAt >= RecoverySince)
                        break;
                    pending.SentAt = now;
                    pending.Resent = true;
                    Resends.fetch_add(1);
                    SendRaw(pending.Datagram, pending.Length);
                }
                RecoverySince = -1;
            }
        }
        // Reports how many method calls are now confirmed, and is left out when the acknowledged
        // datagrams held other messages only.
        if (methods)
        {
            Body v;
            PutU32(v, REMOTE_PEER);
            PutU32(v, methods);
            Post(MPEVENT_RELIABLE_ACK, v.Data, v.Size);
        }
        return true;
    }
    case WIRE_DATA:
        if (!HasPeer)
            return true;
        if (!HandleData(body, size))
            break;
        return true;
    case WIRE_BYE:
    {
        // A goodbye carries its reason in four bytes and matters only from an accepted peer.
        if (size < 4 || !HasPeer)
            break;
        DropPeer(GetU32(body));
        return true;
    }
    default:
        break;
    }
    LogDrop("Multiplayer: dropped a packet of kind %u and %u bytes", kind, length);
    return false;
}

// Splits a datagram into its messages. The bytes 02 00 AA BB 01 00 CC are two messages, with the
// position going 0, 4, 7. False means that none of them was handled.
bool LoopbackMatchTransport::HandleData(const uint8_t* p, uint32_t length)
{
    // Checked whole before any message is handled.
    uint32_t at = 0;
    while (at < length)
    {
        // The order matters: two bytes must remain before the length is read. A zero length is
        // refused, since each message needs at least its kind byte.
        if (length - at < 2 || GetU16(p + at) == 0 || GetU16(p + at) > length - at - 2)
            return false;
        at += 2 + GetU16(p + at);
    }
    // Handling a message can drop the peer, for instance over a chat flood; the remaining messages
    // are then left unhandled.
    for (at = 0; at < length && (HasPeer || Peer); at += 2 + GetU16(p + at))
        HandleMessage(p + at + 2, GetU16(p + at));
    return true;
}

void LoopbackMatchTransport::HandleMessage(const uint8_t* p, uint32_t length)
{
    if (length < 1)
        return;
    switch (p[0])
    {
    case BODY_CHAT:
    {
        if (length < 4)
            break;
        const uint32_t units = uint32_t(p[2]) | uint32_t(p[3]) << 8;
        // The length must fit the unit count exactly: 3 units make a message of 4 + 6 = 10 bytes.
        // The limit keeps the event within the game's text size.
        if (units > MAX_CHAT_UNITS || length != 4 + 2 * units)
            break;
        // Returns without the log line below, because the refusal has been logged or the peer
        // dropped already.
        if (!AdmitChatLine())
            return;
        char16_t name[MP_CHAT_NAME_BYTES / 2];
        NameToUnits(Peer ? Peer->GCPlayerName : std::string(), name, MP_CHAT_NAME_BYTES / 2);
        uint32_t nameUnits = 0;
        while (name[nameUnits])
            ++nameUnits;
        Body v;
        PutU32(v, ECHATENTRYTYPE_PEER_MSG);
        // Both sizes are in bytes and include the terminator: the name "Host" gives 2 * (4 + 1) =
        // 10.
        PutU32(v, 2 * (nameUnits + 1));
        PutU32(v, 2 * (units + 1));
        for (uint32_t i = 0; i <= nameUnits; ++i)
            v.push_back(uint8_t(name[i] & 0xFF)), v.push_back(uint8_t(name[i] >> 8));
        v.Append(p + 4, 2 * units);
        // The text travels without a terminator, so it is added here to match the size given
        // above.
        v.push_back(0), v.push_back(0);
        v.push_back(p[1]);
        Post(MPEVENT_CHAT, v.Data, v.Size);
        return;
    }
    case BODY_METHOD:
    {
        if (length != 1 + 8 + sizeof(MPMethodCall))
            break;
        Body v;
        PutU32(v, REMOTE_PEER);
        // The sender's time, bytes 1 to 8 of the message, is passed over: the game gets the
        // arrival time in this side's clock.
        PutI64(v, LocalNetworkTime());
        v.Append(p + 9, length - 9);
        Post(MPEVENT_METHOD_CALL, v.Data, v.Size);
        return;
    }
    case BODY_ENTITY:
        if (!IsHost)
        {
            ReceiveEntityRecord(p + 1, length - 1);
            return;
        }
        break;
    case BODY_FRAME:
    {
        if (length != 9)
            break;
        // The server's frames in this side's network clock: the time the
        // frame arrived, as its records were stamped.
        if (LogSteps)
            LogLater("Multiplayer: step %lld arrived with %u records at %lld", static_cast<long long>(GetI64(p + 1)),
                     StepRecords, static_cast<long long>(Now()));
        // Starts the count for the next frame, as the frame message follows its records in the
        // stream.
        StepRecords = 0;
        Body v;
        // The event carries the previous frame's time and then the new one, so the old value must
        // be written before it is replaced.
        PutI64(v, LastServerFrameTime);
        LastServerFrameTime = LocalNetworkTime();
        PutI64(v, LastServerFrameTime);
        Post(MPEVENT_SERVER_FRAME_TIME, v.Data, v.Size);
        return;
    }
    case BODY_READY:
        if (length == 1 && IsHost)
        {
            Body v;
            PutU32(v, REMOTE_PEER);
            Post(MPEVENT_PLAYER_READY, v.Data, v.Size);
        }
        return;
    default:
        break;
    }
    LogDrop("Multiplayer: dropped a data message of kind %u and %u bytes", p[0], length);
}

// A token bucket: the allowance refills with time, is capped at CHAT_BURST, and each line costs 1.
// A peer that goes on sending far beyond it is dropped, so the caller must expect the peer to be
// gone after false.
bool LoopbackMatchTransport::AdmitChatLine()
{
    const int64_t now = Now();
    // Elapsed microseconds become seconds, then lines: half a second adds half of
    // CHAT_LINES_PER_SECOND. Fractions are kept, so frequent calls lose nothing.
    ChatAllowance += double(now - ChatToppedUp) * 1e-6 * CHAT_LINES_PER_SECOND;
    ChatAllowance = ChatAllowance < CHAT_BURST ? ChatAllowance : CHAT_BURST;
    ChatToppedUp = now;
    if (ChatAllowance >= 1.0)
    {
        ChatAllowance -= 1.0;
        return true;
    }
    // Refusals are counted per window of a second, so occasional excess lines do not add up to a
    // flood.
    if (now - ChatRefusedSince >= 1000000)
    {
        ChatRefusedSince = now;
        ChatRefused = 0;
    }
    if (++ChatRefused < CHAT_FLOOD_LINES)
    {
        LogDrop("Multiplayer: dropped a chat line of peer %u beyond %u lines a second", REMOTE_PEER,
                uint32_t(CHAT_LINES_PER_SECOND));
        return false;
    }
    GameConsole::PrintWarning(7, "Multiplayer: peer %u floods the chat (%u lines dropped within a second), dropped",
                              REMOTE_PEER, ChatRefused);
    Body reason;
    PutU32(reason, NETERROR_REJECTED);
    // Told first, because DropPeer sends nothing and clears the connection.
    SendControl(WIRE_BYE, reason.Data, reason.Size);
    DropPeer(NETERROR_REJECTED);
    return false;
}

// ---- Entity replication.

int64_t LoopbackMatchTransport::LocalNetworkTime()
{
    // A supplied clock takes precedence; otherwise the hardware time is moved ahead by the network
    // clock's lead.
    if (ReceiverNetworkTime)
        return ReceiverNetworkTime();
    Time now;
    now.LoadHardwareTime();
    return now.ToMicroseconds() + NetworkClock::LEAD;
}

// Updates the host's cache and then forwards the record to the peer, if there is one. The cache is
// kept without a peer too, so that a later joiner can be given the whole state.
void LoopbackMatchTransport::SendEntityRecord(const EntityUpdateRecord& record)
{
    const uint16_t mid = record.EntityMultiplayerId;
    // CachePosition has 4096 places, so the id must be checked before it is used as an index.
    if (mid >= 4096 || record.PropertyData.PropNum < 0 ||
        record.PropertyData.PropNum > int32_t(MAX_ENTITY_MULTIPLAYER_PROPS))
        return;
    // Positions and not pointers are stored, since the vector moves its elements as it grows; -1
    // means not cached.
    auto cached = CachePosition[mid] >= 0 ? EntityCache.begin() + CachePosition[mid] : EntityCache.end();
    if (record.NeedsDestruction())
    {
        if (cached != EntityCache.end())
        {
            // The entities after it move up one place.
            const size_t from = size_t(cached - EntityCache.begin());
            // Erasing keeps the creation order that the replay follows. With entities 7, 9 and 12
            // cached, destroying 9 moves 12 from place 2 to 1, and its position must follow.
            EntityCache.erase(cached);
            CachePosition[mid] = -1;
            for (size_t i = from; i < EntityCache.size(); ++i)
                CachePosition[EntityCache[i].EntityMultiplayerId] = int32_t(i);
        }
    }
    else if (record.NeedsCreation() || cached != EntityCache.end())
    {
        if (cached == EntityCache.end())
        {
            EntityCache.push_back(record);
            cached = EntityCache.end() - 1;
            CachePosition[mid] = int32_t(EntityCache.size() - 1);
        }
        // The sent record holds every property: it is the whole state.
        const uint8_t flags = cached->Flags;
        const SimpleGUID guid = cached->TemplateGUID;
        const uint16_t parent = cached->ParentMultiplayerId;
        *cached = record;
        // A cached record must read as a creation with properties, whatever the latest update was,
        // since a new peer has none of these entities.
        cached->Flags = uint8_t(flags | record.Flags | ENTITY_STATE_CREATE | ENTITY_STATE_UPDATE);
        cached->TemplateGUID = guid;
        cached->ParentMultiplayerId = parent;
        cached->BreakLerpMask = 0;
    }
    if (HasPeer && Peer)
        SendToPeer(record, record.DirtyPropertyMask);
    // Destroyed on both sides (or never seen by a peer): the id may be reused.
    if (record.NeedsDestruction() && mid < 3072)
    {
        Body v;
        PutU32(v, mid);
        Post(MPEVENT_RELEASE_ID, v.Data, v.Size);
    }
}

// Adapts a record to the receiver and queues it. The dirty mask is passed separately: an update
// sends its own bits, while the replay asks for all of them.
void LoopbackMatchTransport::SendToPeer(const EntityUpdateRecord& record, uint64_t dirty)
{
    // Worked on as a copy, because the caller's record may be the cached one.
    EntityUpdateRecord wire = record;
    wire.OwnedByReceiver = record.OwnerPeerId == int32_t(REMOTE_PEER) ? 1 : 0;
    if ((record.Flags & ENTITY_STATE_ONLY_OWNER_RELEVANT) && !wire.OwnedByReceiver)
        return;
    const int32_t count = record.PropertyData.PropNum;
    // One bit for each property present: a count of 3 gives binary 111. A shift by 64 would be
    // undefined, hence the separate case.
    const uint64_t present = count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    wire.DirtyPropertyMask = record.NeedsUpdate() ? dirty & present : 0;
    wire.BreakLerpMask &= wire.DirtyPropertyMask;
    if (!record.PropertyData.PackChunks(wire.DirtyPropertyMask, wire.PropertyData))
    {
        GameConsole::PrintError(7, "Multiplayer: entity record of mid:%u not sent: malformed properties",
                                unsigned(record.EntityMultiplayerId));
        return;
    }
    wire.Time = 0;
    // Counted for the step log lines and cleared when the frame time is sent.
    ++StepRecords;
    static_assert(1 + ENTITY_WIRE_FIXED + sizeof(wire.TemplateGUID) + 2 + sizeof(wire.PropertyData.Data) <= MAX_BODY,
                  "an entity record's body fits in a Body");
    Body body;
    body.push_back(BODY_ENTITY);
    PutEntityRecord(body, wire);
    // Reliable and in order, so the creation of an entity reaches the peer before its updates.
    SendData(true, false, body.Data, body.Size);
}

void LoopbackMatchTransport::SendEntityCache()
{
    // Goes through the cache in creation order and relies on SendToPeer to leave out what the peer
    // may not see.
    for (const EntityUpdateRecord& record : EntityCache)
        SendToPeer(record, ~uint64_t(0));
}

// The joiner's side of SendToPeer. Nothing is posted unless the layout, the id range and the
// packed properties all hold.
void LoopbackMatchTransport::ReceiveEntityRecord(const uint8_t* body, uint32_t length)
{
    EntityUpdateRecord record;
    if (!GetEntityRecord(body, length, record) || record.EntityMultiplayerId >= 4096 ||
        !record.PropertyData.IsValidPacked())
    {
        LogDrop("Multiplayer: dropped a malformed entity record of %u bytes", length);
        return;
    }
    record.Time = LocalNetworkTime();
    ++StepRecords;
    // A short form of the same event: the arrival time in 8 bytes, then the wire bytes. ExpandHeld
    // can rebuild the full record from it.
    Bytes<8 + MAX_DATAGRAM> compact;
    PutI64(compact, record.Time);
    compact.Append(body, length);
    PostEvent(MPEVENT_ENTITY_UPDATE, &record, sizeof(record), compact.Data, compact.Size);
}

// Rebuilds an entity event from the short form that ReceiveEntityRecord made. The buffer at out
// must hold MAX_EXPANDED_EVENT bytes. The time comes from the short form, so the record keeps its
// moment of arrival and not that of expansion.
bool LoopbackMatchTransport::ExpandHeld(const uint8_t* compact, uint32_t length, uint32_t& type, uint8_t* out,
                                        uint32_t& outLength)
{
    static_assert(sizeof(EntityUpdateRecord) <= MAX_EXPANDED_EVENT, "an entity record expands in place");
    EntityUpdateRecord record;
    if (length < 8 || !GetEntityRecord(compact + 8, length - 8, record))
        return false;  // checked as it arrived
    record.Time = GetI64(compact);
    type = MPEVENT_ENTITY_UPDATE;
    std::memcpy(out, static_cast<const void*>(&record), sizeof(record));
    outLength = sizeof(record);
    return true;
}

// ---- The host's session.

bool ParseMultiplayerHostOption(const char* text, MultiplayerHostOption& out)
{
    // Accepts "host", "host:PORT", "join:ADDRESS" and "join:ADDRESS:PORT". On false, out may
    // already be partly filled and should not be used.
    if (!text)
        return false;
    std::string rest(text);
    out = MultiplayerHostOption();
    if (rest.compare(0, 4, "host") == 0)
        rest.erase(0, 4);
    else if (rest.compare(0, 5, "join:") == 0)
    {
        out.Join = true;
        rest.erase(0, 5);
        // For "localhost:7000" the colon is at 9, so the host is "localhost" and the rest ":7000".
        // Without a colon the whole text is the host and the rest is empty.
        const size_t colon = rest.find(':');
        out.Host = rest.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : rest.substr(colon);
        if (out.Host.empty() || out.Host.size() > 127)
            return false;
    }
    else
        return false;
    // No port given: out keeps its default, and StartMultiplayerSession falls back to the
    // configured port when that is 0.
    if (rest.empty())
        return true;
    // A colon and one to five digits. This also refuses trailing text after the keyword: "hosting"
    // leaves "ing", which has no colon.
    if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6)
        return false;
    uint32_t port = 0;
    for (size_t i = 1; i < rest.size(); ++i)
    {
        if (rest[i] < '0' || rest[i] > '9')
            return false;
        // Five digits reach at most 99999, so the sum cannot overflow before the range check
        // below.
        port = port * 10 + uint32_t(rest[i] - '0');
    }
    if (port == 0 || port > 65535)
        return false;
    out.Port = port;
    return true;
}

// Builds the transport and engine, starts the engine and only then gives it the host or join
// request. The pointer returned is to be handed to StopMultiplayerSession, which deletes it.
MultiplayerEngine* StartMultiplayerSession(const MultiplayerHostOption& option, uint32_t configuredPort)
{
    const uint32_t port = option.Port ? option.Port : configuredPort;
    LoopbackMatchTransport* transport = new LoopbackMatchTransport(port, option.Join ? "Guest" : "Host");
    transport->LogSteps = true;
    MultiplayerEngine* engine =
        new MultiplayerEngine(transport);
    engine->InitRemotePlayers(1);
    engine->Start();
    gMultiplayerEngine = engine;
    if (option.Join)
        engine->Join(option.Host.c_str(), port);
    else
        engine->Host(port);
    return engine;
}

void StopMultiplayerSession(MultiplayerEngine* engine)
{
    // The global is cleared before the delete, so it does not point at an engine being destroyed,
    // and only if it still names this one.
    if (gMultiplayerEngine == engine)
        gMultiplayerEngine = nullptr;
    delete engine;
}
