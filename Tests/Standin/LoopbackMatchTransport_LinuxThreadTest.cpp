#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Multiplayer/NetworkClock.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Multiplayer/MultiplayerTestSupport.h"
#include "Standin/LoopbackMatchTransport_Linux.h"
#include "Tests/Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

using namespace MultiplayerTest;

// The sanitizers' allocation hooks, where the build has them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace
{
// Allocations made on either of two engines' workers while counting.
std::atomic<const Thread*> gCountedWorkers[2];
std::atomic<uint32_t> gWorkerAllocations{0};

void CountWorkerAllocation(const volatile void*, size_t)
{
    const Thread* current = Thread::GetCurrentThread();
    if (current && (current == gCountedWorkers[0].load(std::memory_order_relaxed) ||
                    current == gCountedWorkers[1].load(std::memory_order_relaxed)))
        gWorkerAllocations.fetch_add(1, std::memory_order_relaxed);
}

void IgnoreFree(const volatile void*) {}

// The hooks stay installed (they cannot be removed); they count only while
// gCountedWorkers names a worker.
bool InstallAllocationCounter()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&CountWorkerAllocation, &IgnoreFree) != 0;
    return installed;
}

// A UDP port on 127.0.0.1 that was free a moment ago.
uint32_t FreePort()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t size = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    close(s);
    return ntohs(a.sin_port);
}

// One side of a match: an engine with its worker over loopback and a fake
// clock the test advances.
struct Side
{
    explicit Side(const char* name, uint32_t configuredPort = 0,
                  int32_t idleWait = MultiplayerEngine::IDLE_WAIT_MS)
    {
        Transport = new LoopbackMatchTransport(configuredPort, name, [this] { return Clock.load(); });
        Transport->DropFilter = [this](const uint8_t* d, uint32_t n) {
            // Drops the first reliable datagram that opens with a method call
            // (kind 4; the first message's length, then its body kind 2) once.
            if (DropNextMethod.load() && n > 11 && d[4] == 4 && d[11] == 2)
            {
                DropNextMethod = false;
                return true;
            }
            if (n > 9 && d[4] == 4)
            {
                std::lock_guard<std::mutex> guard(SeqLock);
                ReliableSeqs.insert(uint32_t(d[5]) | uint32_t(d[6]) << 8 | uint32_t(d[7]) << 16 |
                                    uint32_t(d[8]) << 24);
            }
            return DropAcks.load() && n == 9 && d[4] == 5;
        };
        Engine = new MultiplayerEngine(Transport, idleWait);
        Engine->InitRemotePlayers(1);
        Engine->Start();
    }
    ~Side() { delete Engine; }
    void Pump()
    {
        gGame.Delegate = &Delegate;
        Engine->ProcessMessages();
        gGame.Delegate = nullptr;
    }

    std::atomic<int64_t> Clock{1000000};
    std::atomic<bool> DropNextMethod{false};
    std::atomic<bool> DropAcks{false};  // every acknowledgement this side sends is lost
    std::mutex SeqLock;
    std::set<uint32_t> ReliableSeqs;  // of the reliable datagrams this side sent
    LoopbackMatchTransport* Transport;
    MultiplayerEngine* Engine;
    RecordingDelegate Delegate;
};

// Pumps both sides until done() holds; false after about 10 s.
bool Until(Side& a, Side& b, const std::function<bool()>& done)
{
    for (int i = 0; i < 2000; ++i)
    {
        a.Pump();
        b.Pump();
        if (done())
            return true;
        usleep(5000);
    }
    return false;
}

// Returns once the side's worker has run a whole pass begun after the call,
// at the clocks of that moment, reading every datagram that had reached its
// socket by then (false after about five seconds).
bool WholeWorkerPass(Side& side)
{
    const uint64_t start = side.Transport->GetPolls();
    return TestSupport::Eventually([&] { return side.Transport->GetPolls() >= start + 2; });
}

// An entity's state update with no property data, as the server's game
// posts it.
EntityUpdateRecord BlankUpdateRecord()
{
    EntityUpdateRecord r;
    std::memset(static_cast<void*>(&r), 0, sizeof(r));
    r.Flags = ENTITY_STATE_UPDATE;
    r.ParentMultiplayerId = NULL_ENTITY_MULTIPLAYER_ID;
    r.OwnerPeerId = -1;
    r.PropertyData.Clear();
    r.PropertyData.PropNum = 1;
    return r;
}

// The server hosts and the client joins; the client's worker counts in
// `stamped` each event it hands over, and its game leaves the records
// unapplied.
bool HostAndJoinCountingEvents(Side& server, Side& client, std::atomic<int>& stamped)
{
    client.Transport->ReceiverNetworkTime = [&stamped] {
        ++stamped;
        return int64_t(1);
    };
    const uint32_t port = FreePort();
    server.Engine->Host(port);
    if (!Until(server, client, [&] { return server.Delegate.Has("OnGameHosted 0"); }))
        return false;
    client.Engine->Join("127.0.0.1", port);
    if (!Until(server, client, [&] {
            return server.Delegate.Has("OnPlayerReady 1") && client.Delegate.Has("OnGameJoined 0");
        }))
        return false;
    client.Engine->ConnectionState = 2;
    return true;
}

// The server's game posts `steps` steps of `entities` records, each step
// closed by its frame time.
void PostSteps(Side& server, EntityUpdateRecord& r, int entities, int steps)
{
    for (int step = 0; step < steps; ++step)
    {
        for (int e = 0; e < entities; ++e)
        {
            r.EntityMultiplayerId = uint16_t(e);
            server.Engine->PostEntityUpdate(r);
        }
        server.Engine->PostFrameTime(0);
    }
}

// Only the server's game thread runs until the client's worker has handed
// over `expected` events (about 10 s at the most).
void PumpServerUntilStamped(Side& server, const std::atomic<int>& stamped, int expected)
{
    for (int i = 0; i < 2000 && stamped.load() < expected; ++i)
    {
        server.Pump();
        usleep(5000);
    }
}

// Like Until, but every round also moves both clocks on by step, once each
// worker has run a whole pass at the clocks of the round (a sends, b
// answers): what falls due at one clock is done before the next.
bool Advancing(Side& a, Side& b, int64_t step, const std::function<bool()>& done)
{
    for (int i = 0; i < 500; ++i)
    {
        a.Pump();
        b.Pump();
        if (done())
            return true;
        if (!WholeWorkerPass(a) || (&a != &b && !WholeWorkerPass(b)))
            return false;
        a.Clock += step;
        if (&a != &b)
            b.Clock += step;
    }
    return false;
}

MPMethodCall Call(uint8_t id)
{
    MPMethodCall call;
    call.MethodID = id;
    return call;
}

// A participant of our own on a plain socket, speaking the wire form.
struct RawPeer
{
    RawPeer()
    {
        Socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Socket, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    ~RawPeer() { close(Socket); }
    void Send(uint32_t port, const std::vector<uint8_t>& d)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        sendto(Socket, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    static std::vector<uint8_t> Join(uint16_t version, uint32_t cookie)
    {
        std::vector<uint8_t> d{'B', 'R', 'M', 'P', 1, uint8_t(version), uint8_t(version >> 8)};
        for (int i = 0; i < 4; ++i)
            d.push_back(uint8_t(cookie >> (8 * i)));
        d.push_back('R');
        return d;
    }
    // Every datagram waiting, by kind.
    std::vector<std::vector<uint8_t>> Receive()
    {
        std::vector<std::vector<uint8_t>> all;
        uint8_t buffer[2048];
        ssize_t n;
        while ((n = recv(Socket, buffer, sizeof(buffer), 0)) >= 0)
            all.emplace_back(buffer, buffer + n);
        return all;
    }
    int Socket;
};
}  // namespace

TEST(LoopbackMatchTransportThreadTest, HostJoinChatAndReliableCallsOverLoopback)
{
    Side server("Host"), client("Joiner");
    const uint32_t port = FreePort();
    server.Engine->Host(port);
    ASSERT_TRUE(Until(server, client, [&] { return server.Delegate.Has("OnGameHosted 0"); }));
    client.Engine->Join("127.0.0.1", port);
    ASSERT_TRUE(Until(server, client, [&] {
        return server.Delegate.Has("OnPlayerReady 1") && client.Delegate.Has("OnGameJoined 0");
    }));
    EXPECT_EQ(server.Delegate.Calls, (std::vector<std::string>{"OnGameHosted 0", "OnPlayerConnecting 1",
                                                               "OnPlayerConnected 1", "OnPlayerReady 1"}));
    EXPECT_TRUE(server.Engine->IsServer());
    EXPECT_TRUE(client.Engine->IsClient());
    EXPECT_TRUE(client.Engine->GetRemotePlayer(0)->IsConnected());

    // A chat line longer than a received text: cut to 163 units on the wire.
    const std::u16string text(300, u'w');
    client.Engine->SendChatMessageUnicharPtr(false, text.c_str());
    ASSERT_TRUE(Until(server, client, [&] { return server.Delegate.Has("OnChatMessage 0 1 "); }));
    EXPECT_EQ(server.Delegate.Line.GetLength(), 8 + 163);  // "Joiner: " and the text
    EXPECT_EQ(server.Delegate.Line.Units[0], u'J');

    // Two reliable calls; the first is lost once. Both arrive once, in order,
    // after the resends, and both count in the acknowledgements.
    server.DropNextMethod = true;
    server.Engine->PostMethodCall(1, Call(1), true);
    server.Engine->PostMethodCall(1, Call(2), true);
    // Each round lets the workers run, then moves their clocks on by one
    // resend interval, until both calls are in and acknowledged.
    ASSERT_TRUE(Advancing(server, client, LoopbackMatchTransport::RESEND_INTERVAL, [&] {
        return server.Engine->GetRemotePlayer(0)->ReliableMethodAckID == 2 && client.Engine->MethodCallQueue.Size() == 2;
    }));
    EXPECT_FALSE(server.DropNextMethod.load());  // the first send was lost
    EXPECT_EQ(client.Engine->MethodCallQueue[0].Call.MethodID, 1);
    EXPECT_EQ(client.Engine->MethodCallQueue[1].Call.MethodID, 2);
    EXPECT_EQ(client.Engine->MethodCallQueue[0].PeerID, 1);
    // Resends the server made before the acknowledgement reached it are in
    // the client's socket by now: its worker reads them in its next pass.
    ASSERT_TRUE(WholeWorkerPass(client));
    Until(server, client, [] { return true; });
    EXPECT_EQ(client.Engine->MethodCallQueue.Size(), 2);  // no duplicate from the resends

    // The client leaves: the server hears of it, the client's game ends.
    client.Engine->Disconnect(false);
    ASSERT_TRUE(Until(server, client, [&] {
        return server.Delegate.Has("OnPlayerDisconnected 1 0") && client.Delegate.Has("OnGameDisconnected 0");
    }));
    EXPECT_EQ(client.Engine->Mode, 0);
}

// Workers that run only when woken, never on a timer: each datagram wakes
// its receiver's worker, which reads, handles and answers it at once, so a
// join, a chat line and a reliable call with its acknowledgement go through
// on those wakes alone.
TEST(LoopbackMatchTransportThreadTest, DatagramsWakeTheWorkerWithoutItsTimer)
{
    Side server("Host", 0, -1), client("Joiner", 0, -1);
    const uint32_t port = FreePort();
    server.Engine->Host(port);
    ASSERT_TRUE(Until(server, client, [&] { return server.Delegate.Has("OnGameHosted 0"); }));
    client.Engine->Join("127.0.0.1", port);
    ASSERT_TRUE(Until(server, client, [&] {
        return server.Delegate.Has("OnPlayerReady 1") && client.Delegate.Has("OnGameJoined 0");
    }));
    client.Engine->SendChatMessageUnicharPtr(false, u"hello");
    ASSERT_TRUE(Until(server, client, [&] { return server.Delegate.Has("OnChatMessage 0 1 Joiner: hello"); }));
    server.Engine->PostMethodCall(1, Call(5), true);
    ASSERT_TRUE(Until(server, client, [&] {
        return server.Engine->GetRemotePlayer(0)->ReliableMethodAckID == 1 && client.Engine->MethodCallQueue.Size() == 1;
    }));
    EXPECT_EQ(server.Transport->GetResends(), 0u);
}

TEST(LoopbackMatchTransportThreadTest, TakenPortsAndUnansweredJoinsFail)
{
    Side first("A"), second("B");
    const uint32_t port = FreePort();
    first.Engine->Host(port);
    ASSERT_TRUE(Until(first, second, [&] { return first.Delegate.Has("OnGameHosted 0"); }));
    second.Engine->Host(port);
    ASSERT_TRUE(Until(first, second, [&] { return second.Delegate.Has("OnGameHosted 2"); }));
    EXPECT_EQ(second.Engine->Mode, 0);

    Side lonely("C");
    lonely.Engine->Join("127.0.0.1", FreePort());
    ASSERT_TRUE(Advancing(lonely, lonely, LoopbackMatchTransport::JOIN_TIMEOUT,
                          [&] { return lonely.Delegate.Has("OnGameJoined 3"); }));
    EXPECT_EQ(lonely.Engine->Mode, 0);
}

TEST(LoopbackMatchTransportThreadTest, LobbiesAreCreatedJoinedAndLeft)
{
    const uint32_t port = FreePort();
    Side owner("Owner", port), guest("Guest", port);
    // Nobody hosts yet: the automatic match gives up and becomes the owner.
    guest.Engine->LobbyAutoMatch(0, 0, 0, 0, 0, 0, 0, 0, 0, false);
    ASSERT_TRUE(Advancing(guest, guest, LoopbackMatchTransport::JOIN_TIMEOUT,
                          [&] { return guest.Delegate.Has("OnLobbyUpdated"); }));
    EXPECT_TRUE(guest.Engine->LobbyIsOwner());
    guest.Engine->LobbyLeave();
    ASSERT_TRUE(Until(guest, guest, [&] { return guest.Delegate.Calls.size() >= 2; }));
    EXPECT_FALSE(guest.Engine->LobbyGetMemberPresent(ELOBBYMEMBERID_SELF));
    guest.Delegate.Calls.clear();

    owner.Engine->LobbyCreatePrivate();
    ASSERT_TRUE(Until(owner, guest, [&] { return owner.Delegate.Has("OnLobbyUpdated"); }));
    EXPECT_TRUE(owner.Engine->LobbyIsOwner());
    EXPECT_EQ(Ascii(owner.Engine->LobbyGetMemberNameLuaUnichar(ELOBBYMEMBERID_SELF)), "Owner");
    EXPECT_FALSE(owner.Engine->LobbyGetMemberPresent(ELOBBYMEMBERID_PEER));

    guest.Engine->LobbyAutoMatch(0, 0, 0, 0, 0, 0, 0, 0, 0, false);
    ASSERT_TRUE(Until(owner, guest, [&] { return owner.Delegate.Has("OnLobbyJoinRequested"); }));
    owner.Engine->LobbyAcceptJoinRequest();
    ASSERT_TRUE(Until(owner, guest, [&] {
        return owner.Engine->LobbyGetMemberPresent(ELOBBYMEMBERID_PEER) && guest.Delegate.Has("OnLobbyUpdated");
    }));
    EXPECT_EQ(Ascii(owner.Engine->LobbyGetMemberNameLuaUnichar(ELOBBYMEMBERID_PEER)), "Guest");
    EXPECT_FALSE(guest.Engine->LobbyIsOwner());
    EXPECT_EQ(Ascii(guest.Engine->LobbyGetMemberNameLuaUnichar(ELOBBYMEMBERID_PEER)), "Owner");
    EXPECT_EQ(guest.Engine->LobbyTeamToMemberID(ELOBBYTEAM_TOWERS), ELOBBYMEMBERID_SELF);
}

TEST(LoopbackMatchTransportThreadTest, AFullReceiveQueueDropsThePacket)
{
    MessageQueue queue(GameCenterPeer::RECEIVE_QUEUE_SIZE, 0);
    CriticalSection lock;
    GameCenterPeer first(&queue, &lock), second(&queue, &lock);
    EXPECT_EQ(second.PeerId, first.PeerId + 1);
    std::vector<uint8_t> big(GameCenterPeer::RECEIVE_QUEUE_SIZE);
    ConsoleRecorder console;
    EXPECT_FALSE(first.DidReceiveData(big.data(), uint32_t(big.size())));
    EXPECT_TRUE(first.DidReceiveData(big.data(), 100));
    EXPECT_EQ(console.Count("Data buffer overflow. Packet ignored."), 1);
    ASSERT_TRUE(queue.BeginRead());
    EXPECT_EQ(queue.GetReadType(), GameCenterPeer::RECEIVED_DATA);
    EXPECT_EQ(queue.GetReadLength(), 108u);
}

TEST(LoopbackMatchTransportThreadTest, MalformedPacketsAreDroppedWithTheirError)
{
    LoopbackMatchTransport transport(0, "X");
    ConsoleRecorder console;
    const uint8_t noMagic[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(transport.HandlePacket(noMagic, sizeof(noMagic)));
    const uint8_t shortAck[] = {'B', 'R', 'M', 'P', 5, 1};
    EXPECT_FALSE(transport.HandlePacket(shortAck, sizeof(shortAck)));
    const uint8_t unknown[] = {'B', 'R', 'M', 'P', 99};
    EXPECT_FALSE(transport.HandlePacket(unknown, sizeof(unknown)));
    EXPECT_FALSE(transport.HandlePacket(noMagic, 0));
    EXPECT_EQ(console.Count("Multiplayer: dropped a packet"), 4);
}

// Entity records over loopback: the worker sends only the dirty properties,
// packed, stamped with the receiver's network time; a peer that joins late
// gets every live entity as created; a destroyed dynamic id comes back free.
TEST(LoopbackMatchTransportThreadTest, EntityRecordsTravelPackedAndLateJoinersGetTheLiveEntities)
{
    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 100.0f);
    gEntityManager.ClearMultiplayerIds();
    testing::internal::GetCapturedStderr();
    Side server("Host"), client("Joiner");
    client.Transport->ReceiverNetworkTime = [] { return int64_t(777000); };
    const uint32_t port = FreePort();
    server.Engine->Host(port);
    ASSERT_TRUE(Until(server, client, [&] { return server.Delegate.Has("OnGameHosted 0"); }));

    // Three common properties written as chunks, as the server's entities do.
    MultiplayerPropertyContainer props;
    props.AddVec(Vector(0, 0, 0, 1), MPPROPTYPE_VEC_POSXZ, 0);
    props.AddFloat(MPPROPTYPE_FLOAT_POSY, 0, 0.0f);
    props.AddVec(Vector(0, 0, 0, 1), MPPROPTYPE_VEC_ANGLEY, 0);
    props.SetVec(0, Vector(10, 0, -5, 1));
    auto record = [&](uint16_t mid, uint8_t flags, uint64_t dirty) {
        EntityUpdateRecord r;
        std::memset(static_cast<void*>(&r), 0, sizeof(r));
        r.EntityMultiplayerId = mid;
        r.Flags = flags;
        r.ParentMultiplayerId = NULL_ENTITY_MULTIPLAYER_ID;
        r.OwnerPeerId = -1;
        r.DirtyPropertyMask = dirty;
        props.Serialize(r.PropertyData, r.ServerOwnedMask, r.BreakLerpMask, true);
        return r;
    };
    // Made before the client joins (its template exists on no side).
    server.Engine->PostEntityUpdate(record(9, ENTITY_STATE_CREATE | ENTITY_STATE_UPDATE, 0));

    // The client's proxy of entity 20.
    EntityTemplate plain;
    Entity* proxy = gEntityManager.CreateEntity(&plain, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY);
    proxy->CreateMultiplayerProperties();
    proxy->SetMultiplayerId(20);

    ConsoleRecorder console;
    client.Engine->Join("127.0.0.1", port);
    ASSERT_TRUE(Until(server, client, [&] { return client.Delegate.Has("OnGameJoined 0"); }));
    server.Engine->PostEntityUpdate(record(20, ENTITY_STATE_UPDATE, 0x1));
    MultiplayerProperty& xz = proxy->GetMultiplayerProperties()->Properties[0];
    ASSERT_TRUE(Until(server, client, [&] { return xz.ValueNum == 2; }));
    EXPECT_EQ(xz.Sample(0).Time, 777000);
    EXPECT_NEAR(xz.Sample(0).V().x, 10.0f, 128.0f / 65535.0f);
    EXPECT_NEAR(xz.Sample(0).V().z, -5.0f, 128.0f / 65535.0f);
    EXPECT_EQ(proxy->GetMultiplayerProperties()->Properties[1].ValueNum, 1);  // not sent

    // A destroyed dynamic id is free again on the server.
    const uint32_t mid = gEntityManager.AllocateDynamicMultiplayerId();
    ASSERT_EQ(gEntityManager.GetDynamicIdCount(), 1u);
    server.Engine->PostEntityUpdate(record(uint16_t(mid), ENTITY_STATE_DESTROY, 0));
    ASSERT_TRUE(Until(server, client, [&] { return gEntityManager.GetDynamicIdCount() == 0; }));
    // The entity made before the join reached the client as created.
    EXPECT_EQ(console.Count("Couldn't create replicated entity with id 9."), 1);

    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    testing::internal::GetCapturedStderr();
}

// Strays take no place: a datagram without the magic, a join cut short and
// one of another version change nothing, and a join is taken only after the
// challenge. The peer then falls silent: the host resends its reliable
// datagrams with a growing interval, reports the stall, drops the peer after
// its timeout and lets the next one in.
TEST(LoopbackMatchTransportThreadTest, StraysTakeNoPlaceAndSilentPeersAreDropped)
{
    Side server("Host");
    const uint32_t port = FreePort();
    server.Engine->Host(port);
    ASSERT_TRUE(Until(server, server, [&] { return server.Delegate.Has("OnGameHosted 0"); }));
    ConsoleRecorder console;
    RawPeer raw;
    raw.Send(port, {0, 0, 0, 0, 1});
    raw.Send(port, {'B', 'R', 'M', 'P', 1, 2});
    raw.Send(port, RawPeer::Join(LoopbackMatchTransport::PROTOCOL_VERSION + 1, 0));
    std::vector<std::vector<uint8_t>> got;
    ASSERT_TRUE(Until(server, server, [&] {
        for (auto& d : raw.Receive())
            got.push_back(d);
        return !got.empty();
    }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][4], 3);  // refused: another version
    EXPECT_EQ(console.Count("Multiplayer: dropped a packet of 5 bytes without a header"), 1);
    EXPECT_EQ(console.Count("Multiplayer: dropped a join of 6 bytes"), 1);
    EXPECT_FALSE(server.Delegate.Has("OnPlayerConnecting"));

    // A join without the cookie is challenged; with it, the game is asked.
    raw.Send(port, RawPeer::Join(LoopbackMatchTransport::PROTOCOL_VERSION, 0));
    uint32_t cookie = 0;
    ASSERT_TRUE(Until(server, server, [&] {
        for (auto& d : raw.Receive())
            if (d.size() == 9 && d[4] == 8)
                cookie = uint32_t(d[5]) | uint32_t(d[6]) << 8 | uint32_t(d[7]) << 16 | uint32_t(d[8]) << 24;
        return cookie != 0;
    }));
    EXPECT_FALSE(server.Delegate.Has("OnPlayerConnecting"));
    raw.Send(port, RawPeer::Join(LoopbackMatchTransport::PROTOCOL_VERSION, cookie));
    ASSERT_TRUE(Until(server, server, [&] { return server.Delegate.Has("OnPlayerConnected 1"); }));

    // A reliable call the peer never acknowledges, over the transport's clock.
    raw.Receive();
    ConsoleRecorder silence;
    server.Engine->PostMethodCall(1, Call(7), true);
    uint32_t datagrams = 0;
    ASSERT_TRUE(Advancing(server, server, 50000, [&] {
        datagrams += uint32_t(raw.Receive().size());
        return server.Delegate.Has("OnPlayerDisconnected 1");
    }));
    EXPECT_TRUE(server.Delegate.Has("OnPlayerDisconnected 1 3"));  // timed out
    EXPECT_TRUE(server.Delegate.Has("OnPlayerConnectionStall 1"));
    EXPECT_EQ(silence.Count("silent for"), 1);
    // Sent once, resent after 0.1, 0.3, 0.7, 1.5, 3.1 and 4.7 s, beside
    // about twenty keepalives (one every quarter second); resending every
    // 100 ms would alone be fifty.
    EXPECT_LE(datagrams, 40u);
    EXPECT_LE(server.Transport->GetResends(), 6u);
    EXPECT_EQ(server.Engine->GetRemotePlayer(0)->ReliableMethodAckID, 0u);

    // The place is free again: a real joiner gets in.
    Side client("Joiner");
    client.Engine->Join("127.0.0.1", port);
    ASSERT_TRUE(Until(server, client, [&] { return client.Delegate.Has("OnGameJoined 0"); }));
}

// Many entity records in one network step go out several to a datagram,
// paced by the window: every step's records arrive whole, the receiver's
// socket drops nothing and nothing needs resending. (How long a step takes
// to arrive in real time is the machine's, not bounded here: a loaded
// machine starves the two sides' threads.)
TEST(LoopbackMatchTransportThreadTest, ManyEntityRecordsArriveWholeWithoutDropsOrResends)
{
    Side server("Host"), client("Joiner");
    std::atomic<int> stamped{0};
    client.Transport->ReceiverNetworkTime = [&] {
        ++stamped;
        return int64_t(1);
    };
    const uint32_t port = FreePort();
    server.Engine->Host(port);
    ASSERT_TRUE(Until(server, client, [&] { return server.Delegate.Has("OnGameHosted 0"); }));
    client.Engine->Join("127.0.0.1", port);
    ASSERT_TRUE(Until(server, client, [&] { return client.Delegate.Has("OnGameJoined 0"); }));
    // The client's game leaves the records unapplied: only their arrival counts.
    client.Engine->ConnectionState = 2;

    MultiplayerPropertyContainer props;
    props.AddVec(Vector(0, 0, 0, 1), MPPROPTYPE_VEC_POSXZ, 0);
    props.AddFloat(MPPROPTYPE_FLOAT_POSY, 0, 0.0f);
    props.AddVec(Vector(0, 0, 0, 1), MPPROPTYPE_VEC_ANGLEY, 0);
    EntityUpdateRecord r;
    std::memset(static_cast<void*>(&r), 0, sizeof(r));
    r.Flags = ENTITY_STATE_UPDATE;
    r.ParentMultiplayerId = NULL_ENTITY_MULTIPLAYER_ID;
    r.OwnerPeerId = -1;
    r.DirtyPropertyMask = 0x7;
    props.Serialize(r.PropertyData, r.ServerOwnedMask, r.BreakLerpMask, true);
    const int ENTITIES = 256;
    const int STEPS = 10;
    const int64_t stepTime = NetworkClock::STEP;
    for (int step = 0; step < STEPS; ++step)
    {
        const auto start = std::chrono::steady_clock::now();
        const int expected = (step + 1) * (ENTITIES + 1);  // the records and the step's frame
        for (int e = 0; e < ENTITIES; ++e)
        {
            r.EntityMultiplayerId = uint16_t(e);
            server.Engine->PostEntityUpdate(r);
        }
        server.Engine->PostFrameTime(0);
        while (stamped.load() < expected && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        {
            server.Pump();
            client.Pump();
            usleep(1000);
        }
        EXPECT_EQ(stamped.load(), expected) << "step " << step;
        std::this_thread::sleep_until(start + std::chrono::microseconds(stepTime));
    }
    EXPECT_EQ(client.Transport->GetKernelDrops(), 0u);
    EXPECT_EQ(server.Transport->GetKernelDrops(), 0u);
    EXPECT_EQ(server.Transport->GetResends(), 0u);
    // Several records to a datagram: far fewer datagrams than records.
    EXPECT_LT(server.Transport->GetDatagramsSent(), uint64_t(STEPS * ENTITIES / 8));
}

// Once a session runs, neither worker allocates while the server sends steps
// of a few hundred entity records and the client receives, acknowledges and
// posts them (the session's step lines included), nor while the client's
// game thread leaves its events undrained and the worker holds them back:
// a game thread that allocates at length, or is preempted inside the
// allocator, cannot hold up either worker.
TEST(LoopbackMatchTransportThreadTest, TheWorkersAllocateNothingOnceTheSessionRuns)
{
    if (!__sanitizer_install_malloc_and_free_hooks)
        GTEST_SKIP() << "counting allocations needs the sanitizers' hooks";
    Side server("Host"), client("Joiner");
    server.Transport->LogSteps = client.Transport->LogSteps = true;
    // Before any socket: the sides' filters record what they send.
    server.Transport->DropFilter = client.Transport->DropFilter = nullptr;
    std::atomic<int> stamped{0};
    ASSERT_TRUE(HostAndJoinCountingEvents(server, client, stamped));

    EntityUpdateRecord r = BlankUpdateRecord();
    const int ENTITIES = 256;
    // The workers' threads, as the engines' loops see them.
    gCountedWorkers[0] = server.Engine;
    gCountedWorkers[1] = client.Engine;
    ASSERT_TRUE(InstallAllocationCounter());
    gWorkerAllocations = 0;
    // More steps than the client's event queue holds while its game thread
    // drains nothing, then everything drained.
    const int STEPS = 2 * int(MultiplayerEngine::EVENT_QUEUE_SIZE / (ENTITIES * 744)) + 2;
    PostSteps(server, r, ENTITIES, STEPS);
    const int expected = STEPS * (ENTITIES + 1);  // the records and each step's frame
    PumpServerUntilStamped(server, stamped, expected);
    ASSERT_EQ(stamped.load(), expected);
    EXPECT_TRUE(client.Transport->HasBacklog());
    ASSERT_TRUE(Until(server, client, [&] { return !client.Transport->HasBacklog(); }));
    gCountedWorkers[0] = gCountedWorkers[1] = nullptr;
    const uint32_t allocations = gWorkerAllocations.load();
    EXPECT_EQ(allocations, 0u) << "allocations on the workers through " << expected << " records";
    EXPECT_EQ(client.Transport->GetKernelDrops(), 0u);
    EXPECT_EQ(server.Transport->GetResends(), 0u);
}

// The client's game thread drains no events for a while (a long frame): its
// worker goes on receiving and acknowledging every step, holding the events
// the full event queue has no room for, and hands them all over in order
// once the game thread drains again.
TEST(LoopbackMatchTransportThreadTest, ALongClientFrameDoesNotHoldUpReceiving)
{
    Side server("Host"), client("Joiner");
    std::atomic<int> stamped{0};
    ASSERT_TRUE(HostAndJoinCountingEvents(server, client, stamped));

    EntityUpdateRecord r = BlankUpdateRecord();
    // More steps than the event queue and the backlog would hold as events
    // (a record's event is 744 bytes): the backlog holds records in their
    // wire form.
    const int ENTITIES = 256;
    const int STEPS =
        int((MultiplayerEngine::EVENT_QUEUE_SIZE + MultiplayerTransport::BACKLOG_LIMIT) / (ENTITIES * 744)) + 2;
    const int expected = STEPS * (ENTITIES + 1);
    PostSteps(server, r, ENTITIES, STEPS);
    PumpServerUntilStamped(server, stamped, expected);
    ASSERT_EQ(stamped.load(), expected);
    EXPECT_TRUE(client.Transport->HasBacklog());
    ASSERT_TRUE(Until(server, client, [&] { return !client.Transport->HasBacklog(); }));
    EXPECT_EQ(client.Transport->GetKernelDrops(), 0u);
    EXPECT_EQ(server.Transport->GetResends(), 0u);
}

// The resend timeout follows the round trip the acknowledgements show; at a
// timeout a peer that is only slow to answer costs one datagram, and one
// that lost a datagram gets it and then the ones it dropped behind it.
TEST(LoopbackMatchTransportThreadTest, ResendsFollowTheRoundTripAndSendOnlyWhatIsMissing)
{
    Side server("Host"), client("Joiner");
    const uint32_t port = FreePort();
    server.Engine->Host(port);
    ASSERT_TRUE(Until(server, client, [&] { return server.Delegate.Has("OnGameHosted 0"); }));
    client.Engine->Join("127.0.0.1", port);
    ASSERT_TRUE(Until(server, client, [&] {
        return server.Delegate.Has("OnPlayerReady 1") && client.Delegate.Has("OnGameJoined 0");
    }));
    EXPECT_EQ(server.Transport->GetResendTimeout(), LoopbackMatchTransport::RESEND_INTERVAL);
    Player* peer = server.Engine->GetRemotePlayer(0);
    auto calls = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            server.Engine->PostMethodCall(1, Call(uint8_t(i)), true);
    };

    // The first call is answered 90 ms (of the server's clock) late: the
    // round trip is 90 ms, varying by 45, and the timeout 270 ms.
    client.DropAcks = true;
    calls(1, 1);
    ASSERT_TRUE(Until(server, client, [&] { return client.Engine->MethodCallQueue.Size() == 1; }));
    server.Clock += 90000;
    client.DropAcks = false;
    calls(2, 1);
    ASSERT_TRUE(Until(server, client, [&] { return peer->ReliableMethodAckID == 2; }));
    EXPECT_EQ(server.Transport->GetResendTimeout(), 270000);

    // Eight calls in two datagrams, unanswered: nothing goes again within
    // the timeout, then only the oldest datagram; its answer covers both.
    client.DropAcks = true;
    calls(3, 8);
    ASSERT_TRUE(Until(server, client, [&] { return client.Engine->MethodCallQueue.Size() == 10; }));
    server.Clock += 200000;
    ASSERT_TRUE(WholeWorkerPass(server));
    EXPECT_EQ(server.Transport->GetResends(), 0u);
    client.DropAcks = false;
    server.Clock += 100000;
    ASSERT_TRUE(Until(server, client, [&] { return peer->ReliableMethodAckID == 10; }));
    EXPECT_EQ(server.Transport->GetResends(), 1u);

    // The first datagram is lost: the client drops the ones behind it; the
    // timeout sends the first, its answer shows the rest missing, and they
    // follow at once.
    {
        std::lock_guard<std::mutex> guard(server.SeqLock);
        server.ReliableSeqs.clear();
    }
    server.DropNextMethod = true;
    calls(11, 8);
    ASSERT_TRUE(Advancing(server, client, LoopbackMatchTransport::RESEND_INTERVAL,
                          [&] { return peer->ReliableMethodAckID == 18; }));
    // The worker may have sent the calls in more than two datagrams: each
    // went again once, none twice.
    std::lock_guard<std::mutex> guard(server.SeqLock);
    EXPECT_EQ(server.Transport->GetResends(), 1u + server.ReliableSeqs.size());
    ASSERT_EQ(client.Engine->MethodCallQueue.Size(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(client.Engine->MethodCallQueue[i].Call.MethodID, i + 1);
}

// The transport's thread (the engine's worker, which also waits on the
// socket) runs in the real-time class where the host permits it (here as
// root), so that no session's load keeps a woken worker waiting.
TEST(LoopbackMatchTransportThreadTest, TheTransportThreadsRunAtARaisedPriority)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "raising a thread's priority needs root here";
    Side server("Host");
    server.Engine->Host(FreePort());
    ASSERT_TRUE(Until(server, server, [&] { return server.Delegate.Has("OnGameHosted 0"); }));
    // The threads of this process whose name starts with "Multiplayer", by
    // thread id (the name is the stat line's second field, in parentheses).
    auto transportThreads = [] {
        std::vector<pid_t> found;
        DIR* tasks = opendir("/proc/self/task");
        while (dirent* task = tasks ? readdir(tasks) : nullptr)
        {
            std::ifstream stat(std::string("/proc/self/task/") + task->d_name + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t open = line.find('(');
            if (open != std::string::npos && line.compare(open + 1, 11, "Multiplayer") == 0)
                found.push_back(pid_t(std::stoi(task->d_name)));
        }
        if (tasks)
            closedir(tasks);
        return found;
    };
    // The worker raises its own at its first poll; it is the transport's
    // only thread.
    std::vector<pid_t> found;
    for (int i = 0; i < 500; ++i)
    {
        found = transportThreads();
        if (found.size() == 1 && sched_getscheduler(found[0]) == SCHED_RR)
            break;
        usleep(10000);
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(sched_getscheduler(found[0]), SCHED_RR);
    sched_param parameters{};
    ASSERT_EQ(sched_getparam(found[0], &parameters), 0);
    EXPECT_EQ(parameters.sched_priority, LoopbackMatchTransport::TRANSPORT_REALTIME_PRIORITY);
}
