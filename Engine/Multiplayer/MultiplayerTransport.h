// MultiplayerTransport: the worker side of a MultiplayerEngine. It runs on the
// engine's thread only: it receives each command the game thread posted and
// is polled between commands; it answers by writing events into the engine's
// event queue (the only writer of that queue).
#pragma once

#include <cstdint>

class MessageQueue;
class MultiplayerEngine;

class MultiplayerTransport
{
public:
    virtual ~MultiplayerTransport() = default;
    // Before the worker starts: the engine (for its lobby record) and the
    // queue the transport writes events into.
    void Attach(MultiplayerEngine* engine, MessageQueue* events)
    {
        Engine = engine;
        Events = events;
    }
    // One command (ids 10 to 35) with its whole payload.
    virtual void OnCommand(uint32_t type, const uint8_t* payload, uint32_t length) = 0;
    // Called after every round of commands and at least every few
    // milliseconds: receive, resend, time out.
    virtual void Poll() = 0;
    // On the worker, as it exits: close sockets.
    virtual void Shutdown() {}

protected:
    // Posts one event (waits while the event queue is full).
    void PostEvent(uint32_t type, const void* payload, uint32_t length);
    MultiplayerEngine* Engine = nullptr;
    MessageQueue* Events = nullptr;
};
