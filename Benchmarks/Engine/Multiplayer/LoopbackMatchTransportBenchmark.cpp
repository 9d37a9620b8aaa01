// One round trip over loopback: a reliable method call (the largest record
// the transport carries, 328 bytes plus framing) from the server until its
// acknowledgement reaches the server's game side (event 15), beside a bare
// UDP echo of the same size between two sockets of this program, the echo
// side on its own thread.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Standin/LoopbackMatchTransport_Linux.h"

namespace
{
// The method call plus 18 bytes. It is a constant expression because it sizes the echo's stack
// array, and it follows the struct if that grows.
const size_t RECORD = 4 + 5 + sizeof(MPMethodCall) + 8 + 1;

// Binding to port 0 makes the kernel choose an unused port, which getsockname then reads back. The
// socket is closed again so that the server itself can bind the number, returned in host byte
// order.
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

// The game side of the server: lets the guest in.
class Accepting : public GameDelegate
{
public:
    bool OnPlayerConnecting(uint32_t) override { return true; }
};

void BM_ReliableMethodCallRoundTrip(benchmark::State& state)
{
    // The global keeps a pointer to this local object, so it is reset before the function returns.
    Accepting delegate;
    gGame.Delegate = &delegate;
    MultiplayerEngine server(new LoopbackMatchTransport(0, "Host"));
    MultiplayerEngine client(new LoopbackMatchTransport(0, "Guest"));
    server.InitRemotePlayers(1);
    client.InitRemotePlayers(1);
    server.Start();
    client.Start();
    const uint32_t port = FreePort();
    server.Host(port);
    while (!server.IsServer())
        server.ProcessMessages(), usleep(1000);
    client.Join("127.0.0.1", port);
    // Both engines run on this one thread, so each turn has to pump both sides for the join to
    // complete.
    while (!client.IsClient())
    {
        server.ProcessMessages();
        client.ProcessMessages();
        usleep(1000);
    }
    MPMethodCall call;
    for (auto _ : state)
    {
        // Read before the post: with a single call in flight, any change of the id is this call's
        // acknowledgement.
        const uint32_t before = server.GetRemotePlayer(0)->ReliableMethodAckID;
        server.PostMethodCall(1, call, true);
        // No sleep here, unlike the connection loops: a 1 ms pause would swamp the time being
        // measured.
        while (server.GetRemotePlayer(0)->ReliableMethodAckID == before)
        {
            server.ProcessMessages();
            client.ProcessMessages();
            // Received calls are dropped unexecuted, so the queue does not fill up over the
            // iterations.
            client.MethodCallQueue.Reset();
        }
    }
    state.SetLabel("poll interval of the workers included");
    gGame.Delegate = nullptr;
}
BENCHMARK(BM_ReliableMethodCallRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BareUdpEcho(benchmark::State& state)
{
    const int a = socket(AF_INET, SOCK_DGRAM, 0), b = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address stays 0 because bind does not write to it, so both sockets can share
    // the structure and still get different ports.
    bind(a, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    bind(b, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    sockaddr_in to{};
    socklen_t size = sizeof(to);
    getsockname(b, reinterpret_cast<sockaddr*>(&to), &size);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        uint8_t buffer[2048];
        // Wakes the thread every 100 ms to look at the stop flag; otherwise it would stay blocked
        // in recvfrom and the join would never return.
        timeval tv{0, 100000};
        setsockopt(b, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        while (!stop)
        {
            sockaddr_in from{};
            socklen_t fromSize = sizeof(from);
            const ssize_t n = recvfrom(b, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (n > 0)
                sendto(b, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
        }
    });
    uint8_t record[RECORD] = {};
    uint8_t back[2048];
    for (auto _ : state)
    {
        sendto(a, record, sizeof(record), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        recv(a, back, sizeof(back), 0);
    }
    // The sockets are closed only after the join, as the echo thread uses one of them until it
    // ends.
    stop = true;
    echo.join();
    close(a);
    close(b);
}
BENCHMARK(BM_BareUdpEcho)->UseRealTime()->Unit(benchmark::kMicrosecond);
}  // namespace
