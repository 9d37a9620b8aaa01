// Datagrams from a remote participant and events from the multiplayer worker:
// the transport's packet reader and the engine's event reader must refuse
// anything malformed without reading past their buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Standin/LoopbackMatchTransport_Linux.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (gAssertionsEnabled = 0, true);
    (void)quiet;
    static GameDelegate delegate;
    gGame.Delegate = &delegate;
    LoopbackMatchTransport* transport = new LoopbackMatchTransport(0, "Fuzz");
    MultiplayerEngine engine(transport);  // not started: the test thread plays the worker
    engine.InitRemotePlayers(1);
    if (size < 2)
        return 0;
    // Byte 0: who speaks and in which state; then records of {length, bytes}.
    const uint8_t mode = data[0];
    transport->ConnectForTest(mode & 1);
    engine.Mode = (mode & 2) ? 1 : 2;
    engine.ConnectionState = (mode & 4) ? 1 : 2;
    size_t offset = 1;
    while (offset + 2 <= size)
    {
        const uint8_t kind = data[offset];
        size_t length = data[offset + 1] * 4u;
        offset += 2;
        if (length > size - offset)
            length = size - offset;
        // A copy of exactly the record, so that a read past it is caught.
        std::vector<uint8_t> record(data + offset, data + offset + length);
        if (kind & 1)
            transport->HandlePacket(record.data(), uint32_t(record.size()));
        else
        {
            MessageQueue& events = engine.GetEventQueue();
            if (events.BeginWrite(kind >> 1, uint32_t(record.size())))
            {
                if (!record.empty())
                    events.Write(record.data(), uint32_t(record.size()));
                events.EndWrite();
            }
        }
        engine.ProcessMessages();
        offset += length;
    }
    gGame.Delegate = nullptr;
    return 0;
}
