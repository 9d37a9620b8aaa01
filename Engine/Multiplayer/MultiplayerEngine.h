// MultiplayerEngine: the replication session. The game thread posts commands
// into the thread's own queue; the worker (a MultiplayerTransport) answers
// with events in EventQueue, which ProcessMessages drains once per frame into
// state changes and GameDelegate hooks. At most one engine exists, published
// through gMultiplayerEngine; without one every caller treats the local game
// as the authority.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/CriticalSection.h"
#include "Core/DynArray.h"
#include "Core/MessageQueue.h"
#include "Core/Thread.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "Core/SafePointer.h"
#include "Engine/Multiplayer/EntityUpdateRecord.h"
#include "Engine/Multiplayer/MPMethodCall.h"
#include "Engine/Multiplayer/Player.h"

class Entity;
class MultiplayerTransport;

// Commands (game thread -> worker).
enum : uint32_t
{
    MPCOMMAND_HOST = 10,
    MPCOMMAND_JOIN = 11,
    MPCOMMAND_DISCONNECT = 12,
    MPCOMMAND_JOIN_ANSWER = 13,
    MPCOMMAND_ENTITY_UPDATES = 14,
    MPCOMMAND_METHOD_CALL = 15,
    MPCOMMAND_CHAT = 16,
    MPCOMMAND_SYNCHRONIZE_PLAYER = 17,
    MPCOMMAND_FRAME_TIME = 18,
    MPCOMMAND_NETWORK_PARAMS = 19,
    MPCOMMAND_LOBBY_CREATE_PRIVATE = 20,
    MPCOMMAND_LOBBY_RESTORE = 21,
    MPCOMMAND_LOBBY_ACCEPT_JOIN_REQUEST = 22,
    MPCOMMAND_LOBBY_LEAVE = 24,
    MPCOMMAND_LOBBY_SET_READY = 25,
    MPCOMMAND_LOBBY_SET_OWNER = 26,
    MPCOMMAND_LOBBY_SET_SKILL = 27,
    MPCOMMAND_LOBBY_SET_RANKED_SKILL = 28,
    MPCOMMAND_LOBBY_SET_GRADE = 29,
    MPCOMMAND_LOBBY_INVITE_FRIEND = 30,
    MPCOMMAND_LOBBY_SWITCH_SIDES = 31,
    MPCOMMAND_LOBBY_AUTO_MATCH = 32,
    MPCOMMAND_LOBBY_STOP_AUTO_MATCH = 33,
    MPCOMMAND_LOBBY_SET_SELECTED_MAP = 34,
    MPCOMMAND_LOBBY_SET_SELECTED_MAP_VARIANT = 35,
};

// Events (worker -> game thread).
enum : uint32_t
{
    MPEVENT_GAME_HOSTED = 9,
    MPEVENT_GAME_JOINED = 10,
    MPEVENT_DISCONNECTED = 11,
    MPEVENT_JOIN_REQUEST = 12,
    MPEVENT_PLAYER_CONNECTED = 13,
    MPEVENT_PLAYER_READY = 14,
    MPEVENT_RELIABLE_ACK = 15,
    MPEVENT_PLAYER_DISCONNECTED = 16,
    MPEVENT_PLAYER_STALL = 17,
    MPEVENT_PLAYER_RESUME = 18,
    MPEVENT_METHOD_CALL = 19,
    MPEVENT_CHAT = 20,
    MPEVENT_ENTITY_UPDATE = 21,
    MPEVENT_RELEASE_ID = 22,
    MPEVENT_SERVER_FRAME_TIME = 23,
    MPEVENT_LOBBY_UPDATED = 24,
    MPEVENT_LOBBY_JOIN_REQUESTED = 25,
    MPEVENT_LOBBY_GAME_START_REQUEST = 26,
    MPEVENT_LOBBY_ERROR = 27,
};

// Errors the worker reports with events 9, 10 and 27.
enum : uint32_t
{
    NETERROR_OK = 0,
    NETERROR_INVALID_ADDRESS = 1,
    NETERROR_PORT_IN_USE = 2,
    NETERROR_TIMEOUT = 3,
    NETERROR_TIMEOUT_STEAM_ON = 4,
    NETERROR_TIMEOUT_STEAM_OFF = 5,
    NETERROR_REJECTED = 6,
    NETERROR_NOT_AUTHORIZED = 7,
    NETERROR_INPROGRESS = 8,
    NETERROR_INVALIDSTATE = 9,
    NETERROR_NOT_SUPPORTED = 10,
    NETERROR_UNRECOVERABLE = 11,
};

enum : uint32_t
{
    ECHATENTRYTYPE_HOST_MSG = 0,
    ECHATENTRYTYPE_PEER_MSG = 1,
    ECHATENTRYTYPE_PEER_JOINS = 2,
    ECHATENTRYTYPE_PEER_LEAVES = 3,
    ECHATENTRYTYPE_SWITCHED_SIDES = 4,
    ECHATENTRYTYPE_CHANGED_MAP = 5,
    ECHATENTRYTYPE_MAX = 6,
};

enum : uint32_t
{
    ELOBBYMEMBERID_SELF = 0,
    ELOBBYMEMBERID_PEER = 1,
    ELOBBYMEMBERID_MAX = 2,
    ELOBBYTEAM_SQUAD = 0,
    ELOBBYTEAM_TOWERS = 1,
    ELOBBYTEAM_ANY = 2,
    ELOBBYERROR_CREATEFAILED = 0,
    ELOBBYERROR_JOINFAILED = 1,
};

constexpr uint32_t MP_CHAT_LINE_UNITS = 256;     // a displayed line with its terminator
constexpr uint32_t MP_CHAT_NAME_BYTES = 64;      // a received sender name with its terminator
constexpr uint32_t MP_CHAT_TEXT_BYTES = 328;     // a received text with its terminator
constexpr uint32_t MP_HOST_NAME_BYTES = 128;

struct LobbyMember
{
    char16_t Name[32] = {};  // empty: the member is absent
    bool Ready = false;
    bool Friend = false;
    int32_t SquadSkill = 0;
    int32_t TowersSkill = 0;
    float RankedSquadSkill = 0.0f;
    float RankedTowersSkill = 0.0f;
    int32_t Grade = 0;
};

struct LobbyData
{
    bool IsOwner = false;
    uint32_t MyTeam = 0;
    LobbyMember Members[2];
    int32_t SelectedMap = 0;
    int32_t SelectedMapVariant = 0;
};

struct QueuedMethodCall
{
    MPMethodCall Call;
    int64_t Time = 0;
    int32_t PeerID = 0;
};

// A received method call may wait for its entity's activation; a peer must
// not grow the queue without bound, so past this many the oldest is dropped.
constexpr int32_t MAX_QUEUED_METHOD_CALLS = 1024;

// Applies received entity updates on the client (event 21): creates proxies
// from their templates, feeds them the replicated values and schedules their
// activation, deletion or tear-off at the record's time. Stateless.
class ClientEntitySynchronizationStrategy
{
public:
    // The record is used in place; one whose id or property stream is
    // malformed is dropped whole.
    void ProcessUpdate(EntityUpdateRecord& update);
    // False when no proxy could be made.
    bool CreateReplicatedEntity(const EntityUpdateRecord& update);
    // Refused records are logged a few a second; a game just joined starts
    // with a fresh allowance.
    static void ResetRefusalLog();
    void UpdateReplicatedEntity(EntityUpdateRecord& update);
    // Starts loading, without waiting, the memory a record's entity will be
    // read at. A step's records come in a burst, one per entity, each entity
    // in memory of its own: applied one after the other, every record waited
    // for its entity's memory in turn, so that the cost of one grew with the
    // number of entities once they no longer fitted in the cache. Loaded a
    // few records ahead, they come in while the records before are applied.
    // Each stage reads only what an earlier stage loaded: the entity, then
    // its property container, then the properties the record writes.
    static void PrefetchEntity(const EntityUpdateRecord& update);
    static void PrefetchContainer(const EntityUpdateRecord& update);
    static void PrefetchProperties(const EntityUpdateRecord& update);
};

class MultiplayerEngine : public Thread
{
public:
    // Each queue holds several network steps of a few hundred replicated
    // entities (a record is 736 bytes). Through a frame longer than that the
    // worker holds further events back in order (MultiplayerTransport) and
    // keeps receiving and acknowledging, rather than waiting for room and
    // leaving the peer resending.
    static const uint32_t COMMAND_QUEUE_SIZE = 1024 * 1024;
    static const uint32_t EVENT_QUEUE_SIZE = 1024 * 1024;
    // Events handled in one frame, at most: more than a full queue holds of
    // entity records, so that a frame never stops short of a step, while a
    // peer that keeps the worker posting as fast as the game drains cannot
    // keep the game thread from its frame; the rest wait for the next one.
    static const uint32_t MAX_EVENTS_PER_FRAME = 4096;

    // How long the idle worker sleeps (ms) before it polls the transport for
    // its timers (resends, keepalives, timeouts); commands, and input on the
    // transport's descriptor, wake it at once.
    static const int32_t IDLE_WAIT_MS = 5;

    // The transport (owned) runs on the worker once Start is called; null
    // leaves the commands in the queue (tests read them there). idleWait:
    // IDLE_WAIT_MS, or -1 for a worker that runs only when woken (tests).
    explicit MultiplayerEngine(MultiplayerTransport* transport, int32_t idleWait = IDLE_WAIT_MS);
    ~MultiplayerEngine() override;
    // Wakes the worker, which may be waiting for no timer, to take the stop.
    void Stop() override;

    // ---- State.
    bool IsMultiplayerGame() const { return Mode != 0; }
    bool IsServer() const { return Mode == 1; }
    bool IsClient() const { return Mode == 2; }
    bool IsAuthority() const { return Mode < 2; }
    bool IsConnected() const { return ConnectionState == 1; }
    bool IsIdle() const;
    // Set as the engine is destroyed: the worker stops waiting for room in
    // the event queue (nobody drains it any more) and drops what it would post.
    bool IsClosing() const { return Closing.load(std::memory_order_acquire); }
    // From any thread: the worker runs its next round now rather than at its
    // next timer. Takes no lock (the worker waits in poll on an event
    // descriptor, not on a semaphore a preempted poster could hold): a worker
    // woken by a poster never waits for that poster to be scheduled again.
    void WakeWorker();
    // Nothing is left for the game thread to handle (same as IsIdle).
    bool AreAllCommandsProcessed() const { return IsIdle(); }

    // ---- Commands.
    // Port 0: the configured port.
    void Host(uint32_t port = 0);
    void Join(const char* hostname, uint32_t port = 0, uint32_t extra = 0);
    void Disconnect(bool flag);
    void SetNetworkParams(float a, float b, float c, float d = -1.0f, float e = -1.0f, float f = -1.0f);
    void OnMainMenuShowForTheFirstTime() {}
    void PostJoinAnswer(uint32_t peerId, bool accept);
    void PostMethodCall(uint32_t peerId, const MPMethodCall& call, bool reliable);
    void PostChatMessage(const char16_t* text, uint32_t length, bool flag);
    void PostSynchronizePlayer(uint32_t peerId);
    // Posts the network clock's current time minus lag.
    void PostFrameTime(int64_t lag);

    // ---- Events (game thread).
    void ProcessMessages() override;
    void ProcessMessagesAndProfile();
    // Received method calls for the client; run when their time has come.
    void ProcessMethodCallQueue(bool all);

    // ---- Entity replication (MultiplayerEngineReplication.cpp). Called by the
    // entity manager and entities; records reach the worker as command 14.
    // A new entity's multiplayer id; on a connected server its creation is queued.
    void AssignEntityId(Entity* entity);
    void MarkEntityDirty(Entity* entity);
    // Sends the destruction of an authority entity, or frees its id.
    void OnEntityDestroyed(Entity* entity);
    // Sends a torn-off record of an authority entity, or frees its id.
    void TearOffEntity(Entity* entity);
    // Takes a torn-off entity off replication (TearOffEntity).
    void UnregisterEntity(Entity* entity) { TearOffEntity(entity); }
    void FlushDirtyEntities();
    void SendEntityUpdate(Entity* entity, uint8_t flags);
    // On hosting: every live authority entity is announced as created.
    void RegisterAuthorityEntities();
    // Whether the entity's id has a record waiting to be sent.
    bool IsEntityQueued(uint32_t mid) const { return mid < MAX_MULTIPLAYER_ENTITIES && DirtyRecords[mid].Listed; }
    uint8_t GetQueuedFlags(uint32_t mid) const { return mid < MAX_MULTIPLAYER_ENTITIES ? DirtyRecords[mid].Flags : 0; }
    void PostEntityUpdate(const EntityUpdateRecord& record);

    // ---- Method calls (MultiplayerEngineReplication.cpp).
    // Runs a local call on the authority at the next queue pass, or posts it.
    void SendMethodCall(Player* player, const MPMethodCall& call, bool reliable);

    // ---- Players.
    void InitRemotePlayers(uint32_t count);
    Player* GetRemotePlayer(uint32_t index) const;
    Player* GetLocalPlayer() const { return LocalPlayer; }
    void SynchronizePlayer(Player* player);
    Player* FindRemotePlayer(uint32_t peerId) const;

    // ---- Chat.
    void SendChatMessageUnicharPtr(bool flag, const char16_t* text);
    // The displayed line of a received chat entry; name and text may be null.
    static LuaUnicodeString ComposeChatLine(uint32_t kind, const char16_t* name, const char16_t* text);

    // ---- Lobby.
    void LobbyCreatePrivate();
    void LobbyRestore();
    void LobbyAcceptJoinRequest();
    void LobbyLeave();
    void LobbyInviteFriend();
    void LobbySwitchSides();
    void LobbyStopAutoMatch();
    void LobbySetReady(bool ready);
    void LobbySetOwner(uint32_t member);
    void LobbySetSkill(float squad, float towers);
    void LobbySetRankedSkill(float squad, float towers);
    void LobbySetGrade(uint32_t grade);
    void LobbySetSelectedMap(uint32_t map);
    void LobbySetSelectedMapVariant(uint32_t variant);
    void LobbyAutoMatch(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g,
                        uint32_t low, uint32_t high, bool flag);
    bool LobbyIsOwner() const;
    uint32_t LobbyTeamToMemberID(uint32_t team) const;
    LuaUnicodeString LobbyGetMemberNameLuaUnichar(uint32_t member) const;
    bool LobbyGetMemberPresent(uint32_t member) const;
    uint32_t LobbyGetMemberAvatar(uint32_t member) const { return member; }
    int32_t LobbyGetMemberSquadSkill(uint32_t member) const;
    int32_t LobbyGetMemberTowersSkill(uint32_t member) const;
    float LobbyGetMemberRankedSquadSkill(uint32_t member) const;
    float LobbyGetMemberRankedTowersSkill(uint32_t member) const;
    int32_t LobbyGetMemberGrade(uint32_t member) const;
    bool LobbyGetMemberReady(uint32_t member) const;
    bool LobbyGetMemberFriend(uint32_t member) const;
    uint32_t LobbyGetMemberTeamFilter(uint32_t member) const { return (void)member, ELOBBYTEAM_ANY; }
    uint32_t LobbyGetMemberMapMask(uint32_t member) const { return (void)member, 0u; }
    int32_t LobbyGetSelectedMap() const;
    int32_t LobbyGetSelectedMapVariant() const;
    uint32_t LobbyGetAutomatchId() const { return 0; }
    // The worker publishes a whole lobby change under the lock.
    void SetLobby(const LobbyData& lobby);
    LobbyData GetLobby() const;

    // Applies received entity records (event 21) in order, as their events
    // would one by one, loading each record's entity a few records ahead;
    // the rest are dropped once the session no longer receives them (a
    // record's scripts may end it). ProcessMessages gathers each run of such
    // events and applies it here.
    void ApplyEntityUpdates(EntityUpdateRecord* records, int32_t count);

    // ---- Tests and the transport.
    MessageQueue& GetEventQueue() { return EventQueue; }
    MessageQueue& GetCommandQueue() { return Queue; }

    int32_t Mode = 0;
    int32_t ConnectionState = 0;
    Player* LocalPlayer = nullptr;  // owned
    Player* RemotePlayers[MAX_REMOTE_PLAYER_NUM] = {};  // owned
    uint32_t RemotePlayerNum = 0;
    DynArray<QueuedMethodCall> MethodCallQueue;
    ClientEntitySynchronizationStrategy ClientSync;

protected:
    void OnThreadExit() override;
    void OnMessage(uint32_t type) override;

private:
    // Every command is posted through these: a full queue wakes the worker
    // before the poster waits for room, and each command wakes it once posted.
    bool BeginCommand(uint32_t type, uint32_t length);
    void EndCommand();
    // The worker's idle wait: until woken, until the transport's descriptor
    // is readable, or for its idle time.
    void WaitForWork();
    void PostEmpty(uint32_t type);
    void PostU32(uint32_t type, uint32_t value);
    void HandleEvent(uint32_t type, const uint8_t* payload, uint32_t length);
    void HandleChatEvent(const uint8_t* payload, uint32_t length);
    void HandleMethodCallEvent(const uint8_t* payload, uint32_t length);
    void ResetGame();
    // Whether entity records are applied now (a connected client).
    bool ReceivesEntityUpdates() const { return ConnectionState == 1 && IsClient(); }
    // The run of entity records (event 21) read from the event queue and
    // not yet applied; applied when it is full, before any other event and
    // once the queue is empty. Its storage stays from frame to frame.
    static const int32_t RECEIVED_UPDATE_BATCH = 256;
    void GatherEntityUpdateEvent(const uint8_t* payload, uint32_t length);
    void ApplyReceivedUpdates();
    DynArray<EntityUpdateRecord> ReceivedUpdates;
    // Adds a received call, dropping the oldest when the queue is full.
    void QueueMethodCall(const QueuedMethodCall& queued);

    // The dirty records: one per multiplayer id, linked into a list (the
    // sentinel is index MAX_MULTIPLAYER_ENTITIES) in the order they were queued.
    struct DirtyRecord
    {
        uint8_t Flags = 0;
        bool Listed = false;
        uint16_t Prev = 0;
        uint16_t Next = 0;
        SafePointer<Entity> Target;
    };
    void LinkDirty(uint32_t mid);
    void UnlinkDirty(uint32_t mid);
    void ResetDirtyRecords();
    // The record's flags, after emptying and unlinking it (0 when not listed).
    uint8_t TakeDirty(uint32_t mid);
    DirtyRecord DirtyRecords[MAX_MULTIPLAYER_ENTITIES + 1];

    MultiplayerTransport* Transport;  // owned; used on the worker only (HasBacklog and PrintDeferredLog aside)
    std::atomic<bool> Closing{false};
    int32_t IdleWait;
    int WakeDescriptor = -1;  // an eventfd; -1 where none could be made (the semaphore then)
    std::atomic<bool> WakePending{false};  // written to WakeDescriptor and not yet taken
    std::atomic<bool> Stopping{false};  // the worker no longer waits without a time limit
    MessageQueue EventQueue;
    mutable CriticalSection LobbyLock;
    LobbyData Lobby;
};

extern MultiplayerEngine* gMultiplayerEngine;

// No session, or the session is the authority.
inline bool IsLocalAuthority() { return !gMultiplayerEngine || gMultiplayerEngine->IsAuthority(); }

// Whether the entity has replicated properties (a property container).
bool EntityHasMultiplayerProperties(const Entity* entity);
// Applies received replicated values at the real time; true while values
// remain to be applied.
bool EntityApplyMultiplayerProperties(Entity* entity, int64_t realTime);
// Writes the entity's current values into its replicated properties.
void EntityCollectMultiplayerProperties(Entity* entity, int64_t time, int64_t previousTime);
