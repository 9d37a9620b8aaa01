// MultiplayerTransport: the worker side of a MultiplayerEngine. It runs on the
// engine's thread only: it receives each command the game thread posted and
// is polled between commands; it answers by writing events into the engine's
// event queue (the only writer of that queue).
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/MessageQueue.h"

class MultiplayerEngine;

class MultiplayerTransport
{
public:
    // Events held back while the event queue is full, at most this many
    // bytes: about twenty network steps of a few hundred entity records.
    static const uint32_t BACKLOG_LIMIT = 16 * 1024 * 1024;

    MultiplayerTransport() : Backlog(BACKLOG_LIMIT, 0) {}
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
    // On the game thread, once a frame: prints what the worker logged for
    // later rather than wait for the console itself.
    virtual void PrintDeferredLog() {}
    // On the worker: a descriptor whose input should wake it (its socket),
    // or -1.
    virtual int GetWakeDescriptor() const { return -1; }

    // On the worker: moves held-back events into the event queue as far as
    // it has room, in order; true when none are left.
    bool PostBacklog();
    // From any thread: whether events are held back.
    bool HasBacklog() const { return BacklogCount.load(std::memory_order_acquire) != 0; }

protected:
    // Posts one event. While the event queue is full (the game thread drains
    // it once a frame, and a frame may be long) the event waits behind the
    // ones held back before it, so the transport goes on receiving and
    // acknowledging; only a backlog of BACKLOG_LIMIT bytes makes the worker
    // wait for the game thread. A closing engine's events are dropped.
    // compact: the transport's own smaller form of the event, which waits in
    // its place (ExpandHeld makes the event again), or null.
    void PostEvent(uint32_t type, const void* payload, uint32_t length, const void* compact = nullptr,
                   uint32_t compactLength = 0);
    // A held compact form back into its event: the type, and the payload in
    // out (room for MAX_EXPANDED_EVENT bytes); false drops it.
    static const uint32_t MAX_EXPANDED_EVENT = 2048;
    virtual bool ExpandHeld(const uint8_t* compact, uint32_t length, uint32_t& type, uint8_t* out,
                            uint32_t& outLength)
    {
        (void)compact, (void)length, (void)type, (void)out, (void)outLength;
        return false;
    }
    MultiplayerEngine* Engine = nullptr;
    MessageQueue* Events = nullptr;

private:
    bool TryPost(uint32_t type, const void* payload, uint32_t length);

    // Each held-back event as a record of type 1 (its type, 4 bytes, and
    // payload) or 2 (a compact form for ExpandHeld); type 0 marks the ring's
    // wrap. Allocated once: holding events back allocates nothing. Worker
    // only.
    MessageQueue Backlog;
    std::atomic<uint32_t> BacklogCount{0};
};
