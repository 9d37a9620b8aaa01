/*
 * Connects the game thread with a network worker thread through two message rings. The game thread
 * writes commands with BeginCommand and EndCommand, and the worker takes them in OnMessage and
 * passes them to the transport. The transport answers with PostEvent, and the game thread picks
 * those events up in ProcessMessages, where HandleEvent updates Mode, ConnectionState and the
 * players and calls the game delegate. ProcessMessages runs on both threads and chooses its role
 * by the calling thread. The lobby data is kept under its own lock and handed out as copies.
 */
#include "Engine/Multiplayer/MultiplayerEngine.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

#include "Core/AssertionObserver.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Multiplayer/MultiplayerProperty.h"
#include "Engine/Multiplayer/MultiplayerTransport.h"
#include "Engine/Multiplayer/NetworkClock.h"
#include "Engine/Scene/EntityManager.h"

MultiplayerEngine* gMultiplayerEngine = nullptr;

// Returns false with nothing written when the event ring refuses the message, so the caller can
// keep the event and try again.
bool MultiplayerTransport::TryPost(uint32_t type, const void* payload, uint32_t length)
{
    if (!Events->BeginWrite(type, length))
        return false;
    if (length)
        Events->Write(payload, length);
    Events->EndWrite();
    return true;
}

// Moves held events into the event ring in the order they were held. An entry is released only
// after it was posted, so a full ring leaves it at the front for the next attempt.
bool MultiplayerTransport::PostBacklog()
{
    while (BacklogCount.load(std::memory_order_relaxed) && Backlog.BeginRead())
    {
        const uint32_t length = Backlog.GetReadLength();
        // Such an entry was never counted, so it is skipped without lowering BacklogCount.
        if (Backlog.GetReadType() == 0 || length < 4)
        {
            Backlog.EndRead();  // the ring's wrap
            continue;
        }
        const uint8_t* event = Backlog.GetReadCursor();
        // Type 2 entries hold a compact form that ExpandHeld turns back into an event. Type 1
        // entries hold the event's type in four bytes, then its payload.
        if (Backlog.GetReadType() == 2)
        {
            uint8_t expanded[MAX_EXPANDED_EVENT];
            uint32_t type = 0, expandedLength = 0;
            // An entry that ExpandHeld rejects is not posted but still released below; otherwise
            // it would block everything behind it.
            if (ExpandHeld(event, length, type, expanded, expandedLength) &&
                !TryPost(type, expanded, expandedLength))
                return false;
        }
        else
        {
            uint32_t type;
            std::memcpy(&type, event, 4);
            if (!TryPost(type, event + 4, length - 4))
                return false;
        }
        Backlog.EndRead();
        // Lowered only after the event is in the ring, so an event on its way is always visible in
        // one of the two places.
        BacklogCount.fetch_sub(1, std::memory_order_release);
    }
    return true;
}

// Delivers an event without losing or reordering it while the engine runs: into the event ring if
// possible, otherwise into the backlog. The compact form, when given, is stored only in the
// backlog; a direct post uses the full payload.
void MultiplayerTransport::PostEvent(uint32_t type, const void* payload, uint32_t length, const void* compact,
                                     uint32_t compactLength)
{
    if (!Events)
        return;
    if (Engine && Engine->IsClosing())
    {
        // The game thread drains no more: the event is dropped.
        while (Backlog.BeginRead())
            Backlog.EndRead();
        BacklogCount.store(0, std::memory_order_release);
        return;
    }
    // The backlog has to be empty before a direct post, or the new event would overtake older
    // ones.
    if (PostBacklog() && TryPost(type, payload, length))
        return;
    // The backlog is full too, so the worker waits here, moving held events on every millisecond
    // until there is room. The plain form needs four more bytes for the type: an 8-byte event
    // takes 12.
    while (!(compact ? Backlog.BeginWrite(2, compactLength) : Backlog.BeginWrite(1, length + 4)))
    {
        // Checked in every round, since nobody empties the event ring during closing and the wait
        // would not end.
        if (Engine && Engine->IsClosing())
            return;
        usleep(1000);  // the game thread drains once a frame
        PostBacklog();
    }
    if (compact)
        Backlog.Write(compact, compactLength);
    else
    {
        Backlog.Write(&type, 4);
        if (length)
            Backlog.Write(payload, length);
    }
    Backlog.EndWrite();
    // Raised after EndWrite, so the count never promises an entry that cannot be read yet.
    BacklogCount.fetch_add(1, std::memory_order_release);
}

namespace
{
// Little-endian field readers over a checked payload.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// Assembled as unsigned and converted at the end, because shifting into the sign bit of a signed
// value is best avoided.
int64_t I64(const uint8_t* p) { return int64_t(uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32); }

GameDelegate* Delegate() { return gGame.GetDelegate(); }

uint32_t ConfiguredPort()
{
    const EngineConfig* config = gBrenilEngine.GetConfig();
    return config ? config->Port : EngineConfig().Port;
}

// Appends text (up to its terminator or count units) to line while room
// remains before the terminator.
void Append(char16_t* line, uint32_t& used, const char16_t* text, uint32_t count = 0xFFFFFFFFu)
{
    for (uint32_t i = 0; text && i < count && text[i] && used + 1 < MP_CHAT_LINE_UNITS; ++i)
        line[used++] = text[i];
    line[used] = 0;
}

void AppendAscii(char16_t* line, uint32_t& used, const char* text)
{
    // The cast to uint8_t prevents sign extension: byte 0xE9 becomes unit 0x00E9 and not 0xFFE9.
    for (; *text && used + 1 < MP_CHAT_LINE_UNITS; ++text)
        line[used++] = char16_t(uint8_t(*text));
    line[used] = 0;
}

// Null without a string manager; Append takes null as nothing to add.
const char16_t* Localised(const char* key)
{
    return gStringManager ? gStringManager->GetString(key, 14, nullptr, true, false) : nullptr;
}

// A received UTF-16 string field of byteLength bytes: usable only when it
// holds a terminator within its bytes and its fixed limit.
bool TerminatedUtf16(const uint8_t* bytes, uint32_t byteLength, uint32_t limit, char16_t* out)
{
    // The limit is the size of the caller's buffer in bytes, so out cannot overflow. Six bytes
    // holding A, B and a zero unit fill three units and pass; four bytes holding only A and B have
    // no terminator and fail.
    if (byteLength > limit || byteLength % 2 != 0)
        return false;
    for (uint32_t i = 0; i + 1 < byteLength; i += 2)
    {
        out[i / 2] = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (out[i / 2] == 0)
            return true;
    }
    return false;
}
}  // namespace

MultiplayerEngine::MultiplayerEngine(MultiplayerTransport* transport, int32_t idleWait)
    : Thread("MultiplayerEngine", COMMAND_QUEUE_SIZE, false, 0, 0),
      Transport(transport),
      IdleWait(idleWait),
      WakeDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      EventQueue(EVENT_QUEUE_SIZE, MESSAGE_NONE)
{
    // The worker waits in WaitForWork and the posters wake it through the
    // descriptor; without one it waits on its semaphore as other threads do.
    if (WakeDescriptor >= 0)
        AutoWake = false;
    else
        WaitTime = CurrentWaitTime = idleWait;
    // The local player carries PEER_NULL_ID. HandleMethodCallEvent uses that id to recognise calls
    // made on this machine, and the remote player events refuse it.
    LocalPlayer = new Player(true, 0, PEER_NULL_ID);
    ResetDirtyRecords();
    // Gives the transport the ring it posts to; until then PostEvent does nothing.
    if (Transport)
        Transport->Attach(this, &EventQueue);
}

MultiplayerEngine::~MultiplayerEngine()
{
    // Set before Stop, because a worker waiting in PostEvent for room gives up only when the
    // engine is closing.
    Closing.store(true, std::memory_order_release);
    Stop();
    // The global is cleared only when it still points here, so an engine that has since taken its
    // place stays registered.
    if (gMultiplayerEngine == this)
        gMultiplayerEngine = nullptr;
    // Deleted after Stop, since the worker's loop uses the transport.
    delete Transport;
    for (uint32_t i = 0; i < MAX_REMOTE_PLAYER_NUM; ++i)
        delete RemotePlayers[i];
    delete LocalPlayer;
    if (WakeDescriptor >= 0)
        close(WakeDescriptor);
}

// The flag is set before the wake, so the worker finds it when it next works out its timeout in
// WaitForWork.
void MultiplayerEngine::Stop()
{
    Stopping.store(true, std::memory_order_seq_cst);
    WakeWorker();
    Thread::Stop();
}

void MultiplayerEngine::WakeWorker()
{
    if (WakeDescriptor < 0)
    {
        GetWakeSemaphore().SignalOnce();
        return;
    }
    // Many posts in a row cost one write to the descriptor: the first sets the flag, and the
    // others return here until WaitForWork clears it.
    if (WakePending.exchange(true, std::memory_order_seq_cst))
        return;  // the worker has not taken the previous wake yet
    const uint64_t one = 1;
    if (write(WakeDescriptor, &one, sizeof(one)) != ssize_t(sizeof(one)))
        WakePending.store(false, std::memory_order_relaxed);  // the counter is full: a wake is there
}

// Sleeps until a command is posted, a datagram arrives or the timeout passes. Without a descriptor
// it returns at once, because the thread then waits on its semaphore.
void MultiplayerEngine::WaitForWork()
{
    if (WakeDescriptor < 0 || StopSemaphore)
        return;
    pollfd descriptors[2] = {{WakeDescriptor, POLLIN, 0}, {-1, POLLIN, 0}};
    // A closing engine reads no more datagrams: their arrival wakes nobody.
    if (Transport && !IsClosing())
        descriptors[1].fd = Transport->GetWakeDescriptor();
    // While stopping, the stop message may be posted after the last wake.
    const int timeout = Stopping.load(std::memory_order_acquire) && (IdleWait < 0 || IdleWait > 1) ? 1 : IdleWait;
    // An IdleWait of -1 blocks without limit in normal running but becomes 1 ms while stopping; 0
    // and 1 stay as they are. Only a wake through the first descriptor is drained here, as
    // datagrams are left to the transport's Poll.
    if (poll(descriptors, descriptors[1].fd >= 0 ? 2 : 1, timeout) > 0 && (descriptors[0].revents & POLLIN))
    {
        // Reading an eventfd returns its counter and sets it to zero, so one read takes all wakes
        // gathered so far.
        uint64_t count = 0;
        if (read(WakeDescriptor, &count, sizeof(count)) < 0)
            count = 0;  // taken already: nothing to drain
        // Cleared before the commands are read: a post after this point
        // writes the descriptor again.
        WakePending.store(false, std::memory_order_seq_cst);
    }
}

// Starts a command of the given payload length; the caller then writes the payload and calls
// EndCommand.
bool MultiplayerEngine::BeginCommand(uint32_t type, uint32_t length)
{
    if (TryBeginMessage(type, length))
        return true;
    // Full: the worker drains while the poster waits for room.
    WakeWorker();
    return BeginMessage(type, length);
}

void MultiplayerEngine::EndCommand()
{
    EndMessage();
    // With a descriptor AutoWake is off, so the wake has to be sent here, after the message is
    // complete.
    if (WakeDescriptor >= 0)
        WakeWorker();
}

// True only without a session, with the event ring read to its end and nothing held by the
// transport. The backlog counts because its events have yet to reach the game thread.
bool MultiplayerEngine::IsIdle() const
{
    if (Mode != 0)
        return false;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return EventQueue.GetReadPosition() == EventQueue.GetWritePosition() && !(Transport && Transport->HasBacklog());
}

// ---- Worker side.

void MultiplayerEngine::OnMessage(uint32_t type)
{
    // Commands are small (the largest, an entity update, is under 1 KiB);
    // anything beyond the buffer is a fault of the poster and is dropped.
    uint8_t payload[2048];
    // The length is checked before copying, since the message goes into a fixed buffer on the
    // stack.
    const uint32_t length = GetReadDataRemaining();
    if (!BR_CHECK(length <= sizeof(payload)))
        return;
    ReadMessageData(payload, length);
    if (Transport)
        Transport->OnCommand(type, payload, length);
}

void MultiplayerEngine::OnThreadExit()
{
    if (Transport)
        Transport->Shutdown();
}

// ---- Posting.

void MultiplayerEngine::PostEmpty(uint32_t type)
{
    BeginCommand(type, 0);
    EndCommand();
}

void MultiplayerEngine::PostU32(uint32_t type, uint32_t value)
{
    BeginCommand(type, 4);
    WriteMessageData(&value, 4);
    EndCommand();
}

// Port 0 stands for the configured port, here and in Join.
void MultiplayerEngine::Host(uint32_t port) { PostU32(MPCOMMAND_HOST, port ? port : ConfiguredPort()); }

void MultiplayerEngine::Join(const char* hostname, uint32_t port, uint32_t extra)
{
    if (!BR_CHECK(hostname))
        return;
    // A longer name is cut at this limit and then has no terminator of its own, so one is written
    // separately. The payload is 4 + 4 + n + 1 bytes: a 9-character name gives 18.
    const uint32_t n = uint32_t(strnlen(hostname, MP_HOST_NAME_BYTES));
    const uint32_t resolved = port ? port : ConfiguredPort();
    const uint8_t zero = 0;
    BeginCommand(MPCOMMAND_JOIN, n + 9);
    WriteMessageData(&resolved, 4);
    WriteMessageData(&extra, 4);
    WriteMessageData(hostname, n);
    WriteMessageData(&zero, 1);
    EndCommand();
}

void MultiplayerEngine::Disconnect(bool flag)
{
    // Changed at once rather than when the worker answers. Join requests and method calls still
    // waiting in the ring need state 1 and are ignored from now on; MPEVENT_DISCONNECTED later
    // sets 0.
    ConnectionState = 2;
    const uint8_t b = flag ? 1 : 0;
    BeginCommand(MPCOMMAND_DISCONNECT, 1);
    WriteMessageData(&b, 1);
    EndCommand();
}

void MultiplayerEngine::SetNetworkParams(float a, float b, float c, float d, float e, float f)
{
    const float values[6] = {a, b, c, d, e, f};
    BeginCommand(MPCOMMAND_NETWORK_PARAMS, sizeof(values));
    WriteMessageData(values, sizeof(values));
    EndCommand();
}

void MultiplayerEngine::PostJoinAnswer(uint32_t peerId, bool accept)
{
    const uint8_t b = accept ? 1 : 0;
    BeginCommand(MPCOMMAND_JOIN_ANSWER, 5);
    WriteMessageData(&peerId, 4);
    WriteMessageData(&b, 1);
    EndCommand();
}

void MultiplayerEngine::PostMethodCall(uint32_t peerId, const MPMethodCall& call, bool reliable)
{
    const uint8_t b = reliable ? 1 : 0;
    // The peer id, the whole 328-byte record and the reliable flag: 333 bytes whatever the number
    // of arguments.
    BeginCommand(MPCOMMAND_METHOD_CALL, 4 + sizeof(MPMethodCall) + 1);
    WriteMessageData(&peerId, 4);
    WriteMessageData(&call, sizeof(MPMethodCall));
    WriteMessageData(&b, 1);
    EndCommand();
}

void MultiplayerEngine::PostChatMessage(const char16_t* text, uint32_t length, bool flag)
{
    const uint8_t b = flag ? 1 : 0;
    BeginCommand(MPCOMMAND_CHAT, 2 * length + 13);
    WriteMessageData(&length, 4);
    WriteMessageData(text, 2 * length);
    WriteMessageData(&b, 1);
    EndCommand();
}

void MultiplayerEngine::PostSynchronizePlayer(uint32_t peerId) { PostU32(MPCOMMAND_SYNCHRONIZE_PLAYER, peerId); }

void MultiplayerEngine::PostFrameTime(int64_t lag)
{
    // Flushed first, so that whatever it posts is ahead of the frame time in the queue.
    FlushDirtyEntities();
    const int64_t time = gNetworkClock.GetTime() - lag;
    BeginCommand(MPCOMMAND_FRAME_TIME, 8);
    WriteMessageData(&time, 8);
    EndCommand();
}

// ---- Events.

void MultiplayerEngine::ProcessMessages()
{
    // The same method serves both threads. This branch is one round of the worker: commands, then
    // held events, then the network, and last the wait. Held events are retried each round, as no
    // new event may come to push them on.
    if (Thread::GetCurrentThread() == this)
    {
        // The worker's loop: commands first, then the transport's own work.
        Thread::ProcessMessages();
        if (Transport)
        {
            Transport->PostBacklog();
            Transport->Poll();
        }
        WaitForWork();
        return;
    }
    if (Transport)
        Transport->PrintDeferredLog();
    // A run of entity records is gathered and applied together (each
    // record's entity is loaded while the ones before are applied); any
    // other event waits until the records before it are applied.
    for (uint32_t handled = 0; handled < MAX_EVENTS_PER_FRAME && EventQueue.BeginRead(); ++handled)
    {
        const uint32_t type = EventQueue.GetReadType();
        const uint32_t length = EventQueue.GetReadLength();
        if (type != MPEVENT_ENTITY_UPDATE)
            ApplyReceivedUpdates();
        // The handler reads the payload inside the ring, so EndRead comes after it. Released
        // earlier, the space could be overwritten by the worker during the call.
        HandleEvent(type, EventQueue.GetReadCursor(), length);
        EventQueue.EndRead();
    }
    // A run of records at the end of the loop has no later event to trigger its application.
    ApplyReceivedUpdates();
}

void MultiplayerEngine::ProcessMessagesAndProfile()
{
    ProcessMessages();
    gProfiler.SetValue(PROFILE_NETDYNAMICMID, PROFILERTHREAD_GAME, float(gEntityManager.GetDynamicIdCount()));
    gProfiler.SetValue(PROFILE_NETSTATICMID, PROFILERTHREAD_GAME, float(gEntityManager.GetStaticIdCount()));
}

// Checks an event's type and size first, then applies it to the engine's state and tells the
// delegate. The cases can read their fixed fields without further length checks because of this.
void MultiplayerEngine::HandleEvent(uint32_t type, const uint8_t* p, uint32_t length)
{
    if (type <= 8)
        return;
    // The fixed part of each event's payload; variable events check the rest.
    static const uint32_t FIXED[28] = {0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       4, 4, 4, 4, 4, 4, 8, 8, 4, 4, 12 + uint32_t(sizeof(MPMethodCall)),
                                       13, 736, 4, 16, 0, 0, 10, 4};
    // Tested before the table is indexed, which has entries for 0 to 27 only.
    if (type > 27)
    {
        // Sent by a peer: outside data, said in the line (no assertion).
        GameConsole::PrintError(7, "MultiplayerEngine::ProcessMessages - unknown message id:%u", type);
        return;
    }
    // Chat is the one event of variable size, so 13 bytes is its minimum: three 4-byte fields and
    // a flag. All others must match exactly, for example 340 for a method call: 4 for the peer, 8
    // for the time and 328 for the record.
    if (length < FIXED[type] || (type != MPEVENT_CHAT && length != FIXED[type]))
    {
        GameConsole::PrintError(7, "MultiplayerEngine::ProcessMessages - message %u has %u bytes, expected %u", type,
                                length, FIXED[type]);
        return;
    }
    GameDelegate* delegate = Delegate();
    switch (type)
    {
    case MPEVENT_GAME_HOSTED:
    {
        const uint32_t error = U32(p);
        // Mode becomes 1 for a host and 2 for a joined client, and 0 means no session. State is
        // set before the delegate is called, so game code already sees the new session. On an
        // error the state stays and only the delegate hears of it.
        if (error == 0)
        {
            Mode = 1;
            ConnectionState = 1;
            RegisterAuthorityEntities();
        }
        if (delegate)
            delegate->OnGameHosted(int(error));
        break;
    }
    case MPEVENT_GAME_JOINED:
    {
        const uint32_t error = U32(p);
        if (error == 0)
        {
            Mode = 2;
            ConnectionState = 1;
            ClientEntitySynchronizationStrategy::ResetRefusalLog();
        }
        if (delegate)
            delegate->OnGameJoined(int(error));
        break;
    }
    case MPEVENT_DISCONNECTED:
    {
        // Handled while Mode still describes the old session, and before ResetGame empties the
        // queue.
        ProcessMethodCallQueue(true);
        const int32_t oldMode = Mode;
        Mode = 0;
        ConnectionState = 0;
        // Without a session there is nothing to report, so a disconnect that follows a failed join
        // stays silent.
        if (oldMode != 0 && delegate)
            delegate->OnGameDisconnected(int(U32(p)));
        // Comes after the delegate, which can still look at the players and entity ids of the
        // session that ended.
        ResetGame();
        break;
    }
    case MPEVENT_JOIN_REQUEST:
    {
        if (ConnectionState != 1)
            break;
        const uint32_t peerId = U32(p);
        Player* player = FindRemotePlayer(peerId);
        // Refusal is the default: an unknown or already connected peer, a client, or a missing
        // delegate all give false. The answer is posted in each of these cases.
        bool accept = false;
        if (IsServer() && player && !player->IsConnected())
            accept = delegate ? delegate->OnPlayerConnecting(peerId) : false;
        PostJoinAnswer(peerId, accept);
        break;
    }
    case MPEVENT_PLAYER_CONNECTED:
    {
        const uint32_t peerId = U32(p);
        Player* player = peerId == PEER_NULL_ID ? nullptr : FindRemotePlayer(peerId);
        if (!player || player->IsConnected())
        {
            GameConsole::PrintError(7, "Assertion failed! (player && !player->IsConnected()) peer id %u", peerId);
            NotifyAssertionObserver("player && !player->IsConnected()", __FILE__, __LINE__);
            break;
        }
        // The player is marked even while this side is disconnecting; only the delegate call
        // depends on state 1.
        player->Connected = true;
        if (ConnectionState == 1 && delegate)
            delegate->OnPlayerConnected(player);
        break;
    }
    case MPEVENT_PLAYER_READY:
    case MPEVENT_RELIABLE_ACK:
    case MPEVENT_PLAYER_DISCONNECTED:
    case MPEVENT_PLAYER_STALL:
    case MPEVENT_PLAYER_RESUME:
    {
        // These five events share the lookup of the player, then differ below. An acknowledgement
        // carries an increment, not an id: with ReliableMethodAckID at 10 and a value of 3 it
        // becomes 13.
        const uint32_t peerId = U32(p);
        Player* player = peerId == PEER_NULL_ID ? nullptr : FindRemotePlayer(peerId);
        if (!player)
        {
            GameConsole::PrintError(7, "Assertion failed! (player && peerId != PEER_NULL_ID) peer id %u", peerId);
            NotifyAssertionObserver("player && peerId != PEER_NULL_ID", __FILE__, __LINE__);
            break;
        }
        if (type == MPEVENT_PLAYER_READY && ConnectionState == 1 && delegate)
            delegate->OnPlayerReady(player);
        else if (type == MPEVENT_RELIABLE_ACK)
            player->ReliableMethodAckID += U32(p + 4);
        else if (type == MPEVENT_PLAYER_DISCONNECTED)
        {
            // Cleared before the delegate runs, so game code sees the player as gone, and a later
            // connect event for the same peer is accepted.
            player->Connected = false;
            if (delegate)
                delegate->OnPlayerDisconnected(player, U32(p + 4));
        }
        else if (type == MPEVENT_PLAYER_STALL && delegate)
            delegate->OnPlayerConnectionStall(player);
        else if (type == MPEVENT_PLAYER_RESUME && delegate)
            delegate->OnPlayerConnectionResume(player);
        break;
    }
    case MPEVENT_METHOD_CALL:
        HandleMethodCallEvent(p, length);
        break;
    case MPEVENT_CHAT:
        HandleChatEvent(p, length);
        break;
    case MPEVENT_ENTITY_UPDATE:
        GatherEntityUpdateEvent(p, length);
        break;
    case MPEVENT_RELEASE_ID:
    {
        const uint32_t id = U32(p);
        // Dynamic ids run from 0 to 3071. Other values are reported and never reach the entity
        // manager.
        if (id >= 3072)
        {
            GameConsole::PrintError(7, "MultiplayerEngine::ProcessMessages - id %u is not a dynamic id", id);
            break;
        }
        gEntityManager.FreeDynamicMultiplayerId(id);
        break;
    }
    case MPEVENT_SERVER_FRAME_TIME:
        MultiplayerProperty::PrevServerFrameTime = I64(p);
        break;
    case MPEVENT_LOBBY_UPDATED:
        if (delegate)
            delegate->OnLobbyUpdated();
        break;
    case MPEVENT_LOBBY_JOIN_REQUESTED:
        if (delegate)
            delegate->OnLobbyJoinRequested();
        break;
    case MPEVENT_LOBBY_GAME_START_REQUEST:
        // The 10 bytes are two 32-bit values followed by two flags of one byte each.
        if (delegate)
            delegate->OnLobbyGameStartRequest(U32(p), int32_t(U32(p + 4)), p[8] != 0, p[9] != 0);
        break;
    case MPEVENT_LOBBY_ERROR:
        if (delegate)
            delegate->OnLobbyError(int(U32(p)));
        break;
    default:
        break;
    }
}

void MultiplayerEngine::HandleMethodCallEvent(const uint8_t* p, uint32_t length)
{
    (void)length;
    // Calls that arrive before the session is up or after Disconnect are dropped.
    if (ConnectionState != 1)
        return;
    QueuedMethodCall queued;
    queued.PeerID = int32_t(U32(p));
    queued.Time = I64(p + 4);
    std::memcpy(&queued.Call, p + 12, sizeof(MPMethodCall));
    // The record is checked before anything reads an argument, because its offsets and lengths
    // came over the network. It was copied out of the event first, so the check and the later use
    // see the same bytes.
    if (!queued.Call.IsWithinBounds())
    {
        GameConsole::PrintError(7, "MultiplayerEngine::ProcessMessages - method call with %u arguments, %u data bytes",
                                queued.Call.ArgumentNum, queued.Call.NextArgDataOffset);
        return;
    }
    if (IsClient())
    {
        // A client queues the call together with its time and sender instead of running it here; a
        // server runs it at once through the delegate.
        QueueMethodCall(queued);
        return;
    }
    const uint32_t peerId = uint32_t(queued.PeerID);
    Player* sender = peerId == PEER_NULL_ID ? LocalPlayer : FindRemotePlayer(peerId);
    if (!sender)
    {
        GameConsole::PrintError(7, "Assertion failed! (player) peer id %u", peerId);
        NotifyAssertionObserver("player", __FILE__, __LINE__);
        return;
    }
    if (GameDelegate* delegate = Delegate())
        delegate->CallReplicatedMethod(sender, &queued.Call);
}

void MultiplayerEngine::HandleChatEvent(const uint8_t* p, uint32_t length)
{
    const uint32_t kind = U32(p);
    const uint32_t nameBytes = U32(p + 4);
    const uint32_t textBytes = U32(p + 8);
    char16_t name[MP_CHAT_NAME_BYTES / 2] = {};
    char16_t text[MP_CHAT_TEXT_BYTES / 2] = {};
    // Both sizes are limited before they are added, so the sum cannot wrap. A name of 6 bytes and
    // a text of 10 need a length of exactly 12 + 6 + 10 + 1 = 29.
    const bool sized = nameBytes <= MP_CHAT_NAME_BYTES && textBytes <= MP_CHAT_TEXT_BYTES &&
                       length == 12 + nameBytes + textBytes + 1;
    // An empty field is allowed and passed on as null. A field that has bytes must contain its
    // terminator.
    if (!sized || (nameBytes && !TerminatedUtf16(p + 12, nameBytes, MP_CHAT_NAME_BYTES, name)) ||
        (textBytes && !TerminatedUtf16(p + 12 + nameBytes, textBytes, MP_CHAT_TEXT_BYTES, text)))
    {
        GameConsole::PrintError(7, "MultiplayerEngine::ProcessMessages - chat entry with name %u and text %u bytes",
                                nameBytes, textBytes);
        return;
    }
    const bool flag = p[12 + nameBytes + textBytes] != 0;
    const LuaUnicodeString line = ComposeChatLine(kind, nameBytes ? name : nullptr, textBytes ? text : nullptr);
    if (GameDelegate* delegate = Delegate())
        delegate->OnChatMessage(flag, int(kind), line);
}

// Drops what belongs to the session: entity ids, dirty records, delayed entities and queued calls.
// The remote players are reset, not deleted, so pointers to them stay valid.
void MultiplayerEngine::ResetGame()
{
    gEntityManager.ClearMultiplayerIds();
    ResetDirtyRecords();
    gGame.DelayedEntities.Reset();
    gGame.ServerDelayedEntities.Reset();
    MethodCallQueue.Reset();
    for (uint32_t i = 0; i < RemotePlayerNum && i < MAX_REMOTE_PLAYER_NUM; ++i)
        if (RemotePlayers[i])
            RemotePlayers[i]->Reset();
}

// ---- Players.

void MultiplayerEngine::InitRemotePlayers(uint32_t count)
{
    // Replaces all remote players, so pointers from FindRemotePlayer or GetRemotePlayer must not
    // be kept across this call.
    BR_ASSERT(count <= MAX_REMOTE_PLAYER_NUM && "remotePlayerNum <= MAX_REMOTE_PLAYER_NUM");
    for (uint32_t i = 0; i < MAX_REMOTE_PLAYER_NUM; ++i)
    {
        delete RemotePlayers[i];
        RemotePlayers[i] = nullptr;
    }
    RemotePlayerNum = count < MAX_REMOTE_PLAYER_NUM ? count : MAX_REMOTE_PLAYER_NUM;
    // Peer ids start at 1: slot 0 holds peer 1, slot 1 holds peer 2.
    for (uint32_t i = 0; i < RemotePlayerNum; ++i)
        RemotePlayers[i] = new Player(false, 256, i + 1);
}

Player* MultiplayerEngine::GetRemotePlayer(uint32_t index) const
{
    return index == 0 && RemotePlayerNum > 0 ? RemotePlayers[0] : nullptr;
}

// Null when no player has this id; callers check for it, as ids arrive from the network.
Player* MultiplayerEngine::FindRemotePlayer(uint32_t peerId) const
{
    for (uint32_t i = 0; i < RemotePlayerNum && i < MAX_REMOTE_PLAYER_NUM; ++i)
        if (RemotePlayers[i] && RemotePlayers[i]->PeerID == peerId)
            return RemotePlayers[i];
    return nullptr;
}

void MultiplayerEngine::SynchronizePlayer(Player* player)
{
    if (!BR_CHECK(player && !player->IsLocal() && "!player.IsLocal()"))
        return;
    // Only a host with an open session sends this; otherwise the call does nothing.
    if (IsServer() && ConnectionState == 1)
        PostSynchronizePlayer(player->PeerID);
}

// ---- Chat.

void MultiplayerEngine::SendChatMessageUnicharPtr(bool flag, const char16_t* text)
{
    if (!text || !text[0])
        return;
    uint32_t n = 0;
    while (text[n] && n < 4096)
        ++n;
    PostChatMessage(text, n, flag);
    GameDelegate* delegate = Delegate();
    if (!delegate)
        return;
    char16_t line[MP_CHAT_LINE_UNITS] = {};
    uint32_t used = 0;
    const LobbyData lobby = GetLobby();
    // The sender's own line is composed here and given straight to the delegate, without waiting
    // for an event from the worker. The name comes from the lobby copy and is read for at most 31
    // units.
    Append(line, used, lobby.Members[ELOBBYMEMBERID_SELF].Name, 31);
    AppendAscii(line, used, ": ");
    Append(line, used, text);
    delegate->OnChatMessage(flag, int(ECHATENTRYTYPE_HOST_MSG), LuaUnicodeString(line));
}

// Builds the visible line for one kind of entry. Name "Ann" with text "hi" gives "Ann: hi", while
// a join gives "Ann " and the localised phrase. Null parts are left out, and text that is too long
// is cut.
LuaUnicodeString MultiplayerEngine::ComposeChatLine(uint32_t kind, const char16_t* name, const char16_t* text)
{
    char16_t line[MP_CHAT_LINE_UNITS] = {};
    uint32_t used = 0;
    if (kind <= ECHATENTRYTYPE_PEER_LEAVES && name)
        Append(line, used, name);
    switch (kind)
    {
    case ECHATENTRYTYPE_HOST_MSG:
    case ECHATENTRYTYPE_PEER_MSG:
        AppendAscii(line, used, ": ");
        Append(line, used, text);
        break;
    case ECHATENTRYTYPE_PEER_JOINS:
        AppendAscii(line, used, " ");
        Append(line, used, Localised("A2/System/UI/Menu/Multiplayer/PlayerJoins"));
        break;
    case ECHATENTRYTYPE_PEER_LEAVES:
        AppendAscii(line, used, " ");
        Append(line, used, Localised("A2/System/UI/Menu/Multiplayer/PlayerLeaves"));
        break;
    case ECHATENTRYTYPE_SWITCHED_SIDES:
        Append(line, used, Localised("A2/System/UI/Menu/Multiplayer/TeamsSwitched"));
        break;
    case ECHATENTRYTYPE_CHANGED_MAP:
        Append(line, used, Localised("A2/System/UI/Menu/Multiplayer/MapChanged"));
        break;
    default:
        // Clears a name that may already have been written above, so an unknown kind gives an
        // empty line.
        line[0] = 0;
        break;
    }
    return LuaUnicodeString(line);
}

// ---- Lobby.

void MultiplayerEngine::LobbyCreatePrivate() { PostEmpty(MPCOMMAND_LOBBY_CREATE_PRIVATE); }
void MultiplayerEngine::LobbyRestore() { PostEmpty(MPCOMMAND_LOBBY_RESTORE); }
void MultiplayerEngine::LobbyAcceptJoinRequest() { PostEmpty(MPCOMMAND_LOBBY_ACCEPT_JOIN_REQUEST); }
void MultiplayerEngine::LobbyLeave() { PostEmpty(MPCOMMAND_LOBBY_LEAVE); }
void MultiplayerEngine::LobbyInviteFriend() { PostEmpty(MPCOMMAND_LOBBY_INVITE_FRIEND); }
void MultiplayerEngine::LobbySwitchSides() { PostEmpty(MPCOMMAND_LOBBY_SWITCH_SIDES); }
void MultiplayerEngine::LobbyStopAutoMatch() { PostEmpty(MPCOMMAND_LOBBY_STOP_AUTO_MATCH); }

void MultiplayerEngine::LobbySetReady(bool ready)
{
    const uint8_t b = ready ? 1 : 0;
    BeginCommand(MPCOMMAND_LOBBY_SET_READY, 1);
    WriteMessageData(&b, 1);
    EndCommand();
}

void MultiplayerEngine::LobbySetOwner(uint32_t member)
{
    // Ignored without a message unless this player owns the lobby according to the current copy.
    if (LobbyIsOwner())
        PostU32(MPCOMMAND_LOBBY_SET_OWNER, member);
}

void MultiplayerEngine::LobbySetSkill(float squad, float towers)
{
    const float v[2] = {squad, towers};
    BeginCommand(MPCOMMAND_LOBBY_SET_SKILL, 8);
    WriteMessageData(v, 8);
    EndCommand();
}

void MultiplayerEngine::LobbySetRankedSkill(float squad, float towers)
{
    const float v[2] = {squad, towers};
    BeginCommand(MPCOMMAND_LOBBY_SET_RANKED_SKILL, 8);
    WriteMessageData(v, 8);
    EndCommand();
}

void MultiplayerEngine::LobbySetGrade(uint32_t grade) { PostU32(MPCOMMAND_LOBBY_SET_GRADE, grade); }

void MultiplayerEngine::LobbySetSelectedMap(uint32_t map)
{
    // Maps 0 to 4 are accepted; a higher number raises an assertion and nothing is posted.
    if (BR_CHECK(map <= 4))
        PostU32(MPCOMMAND_LOBBY_SET_SELECTED_MAP, map);
}

void MultiplayerEngine::LobbySetSelectedMapVariant(uint32_t variant)
{
    PostU32(MPCOMMAND_LOBBY_SET_SELECTED_MAP_VARIANT, variant);
}

void MultiplayerEngine::LobbyAutoMatch(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f,
                                       uint32_t g, uint32_t low, uint32_t high, bool flag)
{
    // The record has fixed offsets: seven values in bytes 0 to 27, the wide value at 28 and the
    // flag at 36. Starting from zero gives the last three bytes a defined content.
    uint8_t record[40] = {};
    const uint32_t values[7] = {a, b, c, d, e, f, g};
    std::memcpy(record, values, sizeof(values));
    // Two halves form one 64-bit value: high 1 and low 5 give 4294967301.
    const uint64_t wide = uint64_t(high) << 32 | low;
    std::memcpy(record + 28, &wide, 8);
    record[36] = flag ? 1 : 0;
    BeginCommand(MPCOMMAND_LOBBY_AUTO_MATCH, sizeof(record));
    WriteMessageData(record, sizeof(record));
    EndCommand();
}

// Replaces the whole lobby under the lock, so a reader never sees a mixture of old and new fields.
void MultiplayerEngine::SetLobby(const LobbyData& lobby)
{
    ScopedCriticalSection lock(LobbyLock);
    Lobby = lobby;
}

// Returns a copy, so callers work without the lock. Two calls may see different lobbies; code that
// needs matching fields should take them from one copy.
LobbyData MultiplayerEngine::GetLobby() const
{
    ScopedCriticalSection lock(LobbyLock);
    return Lobby;
}

bool MultiplayerEngine::LobbyIsOwner() const { return GetLobby().IsOwner; }

uint32_t MultiplayerEngine::LobbyTeamToMemberID(uint32_t team) const
{
    const uint32_t mine = GetLobby().MyTeam;
    GameConsole::Print(0, 0, "MyTeam = %u, team = %u", mine, team);
    // The player's own team maps to itself and any other value to the peer, with no range check.
    return mine == team ? ELOBBYMEMBERID_SELF : ELOBBYMEMBERID_PEER;
}

namespace
{
LobbyMember MemberOf(const LobbyData& lobby, uint32_t member)
{
    // There are two members; a larger index gives a default member, so the getters below need no
    // check of their own.
    return member < 2 ? lobby.Members[member] : LobbyMember();
}
}  // namespace

LuaUnicodeString MultiplayerEngine::LobbyGetMemberNameLuaUnichar(uint32_t member) const
{
    LobbyMember m = MemberOf(GetLobby(), member);
    // Ends the name in the copy even when it fills the whole array, because the string constructor
    // receives no length.
    m.Name[31] = 0;
    return LuaUnicodeString(m.Name);
}

// A member counts as present when its name is not empty.
bool MultiplayerEngine::LobbyGetMemberPresent(uint32_t member) const { return MemberOf(GetLobby(), member).Name[0] != 0; }
int32_t MultiplayerEngine::LobbyGetMemberSquadSkill(uint32_t member) const { return MemberOf(GetLobby(), member).SquadSkill; }
int32_t MultiplayerEngine::LobbyGetMemberTowersSkill(uint32_t member) const { return MemberOf(GetLobby(), member).TowersSkill; }
float MultiplayerEngine::LobbyGetMemberRankedSquadSkill(uint32_t member) const
{
    return MemberOf(GetLobby(), member).RankedSquadSkill;
}
float MultiplayerEngine::LobbyGetMemberRankedTowersSkill(uint32_t member) const
{
    return MemberOf(GetLobby(), member).RankedTowersSkill;
}
int32_t MultiplayerEngine::LobbyGetMemberGrade(uint32_t member) const { return MemberOf(GetLobby(), member).Grade; }
bool MultiplayerEngine::LobbyGetMemberReady(uint32_t member) const { return MemberOf(GetLobby(), member).Ready; }
bool MultiplayerEngine::LobbyGetMemberFriend(uint32_t member) const { return MemberOf(GetLobby(), member).Friend; }
int32_t MultiplayerEngine::LobbyGetSelectedMap() const { return GetLobby().SelectedMap; }
int32_t MultiplayerEngine::LobbyGetSelectedMapVariant() const { return GetLobby().SelectedMapVariant; }
