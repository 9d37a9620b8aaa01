// MultiplayerEngine: entity replication and method-call routing. The server
// keeps one dirty record per multiplayer id and turns the queued ones into
// EntityUpdateRecords once per network step; the client applies received
// records through ClientSync. Game thread only.
#include <cstdint>
#include <cstring>
#include <utility>

#include "Core/AssertionObserver.h"
#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Multiplayer/NetworkClock.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
const uint32_t SENTINEL = MAX_MULTIPLAYER_ENTITIES;

// Refused records are logged at most a few a second, with the number left
// out: a server that goes on updating entities this side no longer holds
// (its scene changed) would otherwise log a line per entity and step.
const uint32_t REFUSALS_LOGGED_PER_SECOND = 5;
int64_t gRefusalWindowStart = INT64_MIN;
uint32_t gRefusalsLogged = 0;
uint32_t gRefusalsUnlogged = 0;

void Refuse(const char* format, unsigned a, unsigned b = 0) __attribute__((format(printf, 1, 0)));
void Refuse(const char* format, unsigned a, unsigned b)
{
    Time now;
    now.LoadHardwareTime();
    const int64_t at = now.ToMicroseconds();
    if (gRefusalWindowStart == INT64_MIN || at - gRefusalWindowStart >= 1000000 || at < gRefusalWindowStart)
    {
        if (gRefusalsUnlogged)
            GameConsole::PrintError(7, "%u more refused entity records not logged", gRefusalsUnlogged);
        gRefusalWindowStart = at;
        gRefusalsLogged = 0;
        gRefusalsUnlogged = 0;
    }
    if (gRefusalsLogged >= REFUSALS_LOGGED_PER_SECOND)
    {
        ++gRefusalsUnlogged;
        return;
    }
    ++gRefusalsLogged;
    GameConsole::PrintError(7, format, a, b);
}

}  // namespace

void ClientEntitySynchronizationStrategy::ResetRefusalLog()
{
    gRefusalWindowStart = INT64_MIN;
    gRefusalsLogged = 0;
    gRefusalsUnlogged = 0;
}

namespace
{
void FreeId(Entity* entity)
{
    const uint32_t mid = entity->GetMultiplayerId();
    entity->SetMultiplayerId(NULL_ENTITY_MULTIPLAYER_ID);
    if (mid < MAX_DYNAMIC_MULTIPLAYER_ENTITIES)
        gEntityManager.FreeDynamicMultiplayerId(mid);
}
}  // namespace

// ---------------------------------------------------------------------------
// Dirty records

void MultiplayerEngine::ResetDirtyRecords()
{
    for (uint32_t i = 0; i <= SENTINEL; ++i)
    {
        DirtyRecords[i].Flags = 0;
        DirtyRecords[i].Listed = false;
        DirtyRecords[i].Target.Reset();
    }
    DirtyRecords[SENTINEL].Prev = DirtyRecords[SENTINEL].Next = uint16_t(SENTINEL);
}

void MultiplayerEngine::LinkDirty(uint32_t mid)
{
    DirtyRecord& record = DirtyRecords[mid];
    if (record.Listed)
        return;
    DirtyRecord& sentinel = DirtyRecords[SENTINEL];
    record.Prev = sentinel.Prev;
    record.Next = uint16_t(SENTINEL);
    DirtyRecords[sentinel.Prev].Next = uint16_t(mid);
    sentinel.Prev = uint16_t(mid);
    record.Listed = true;
}

void MultiplayerEngine::UnlinkDirty(uint32_t mid)
{
    DirtyRecord& record = DirtyRecords[mid];
    if (!record.Listed)
        return;
    DirtyRecords[record.Prev].Next = record.Next;
    DirtyRecords[record.Next].Prev = record.Prev;
    record.Listed = false;
}

uint8_t MultiplayerEngine::TakeDirty(uint32_t mid)
{
    if (mid >= SENTINEL || !DirtyRecords[mid].Listed)
        return 0;
    const uint8_t flags = DirtyRecords[mid].Flags;
    DirtyRecords[mid].Flags = 0;
    DirtyRecords[mid].Target.Reset();
    UnlinkDirty(mid);
    return flags;
}

// ---------------------------------------------------------------------------
// Server side

void MultiplayerEngine::AssignEntityId(Entity* entity)
{
    if (!BR_CHECK(entity) ||
        !BR_CHECK(entity->GetMultiplayerId() == NULL_ENTITY_MULTIPLAYER_ID &&
                  "entity->GetMultiplayerId() == NULL_ENTITY_MULTIPLAYER_ID"))
        return;
    if (!entity->IsMultiplayerEntity())
        return;
    if (entity->IsMultiplayerStatic())
        entity->SetMultiplayerId(gEntityManager.AllocateStaticMultiplayerId());
    else if (IsAuthority() && entity->IsMultiplayerAuthority())
        entity->SetMultiplayerId(gEntityManager.AllocateDynamicMultiplayerId());
    if (IsServer() && IsConnected() && entity->IsMultiplayerAuthority())
    {
        const uint32_t mid = entity->GetMultiplayerId();
        if (!BR_CHECK(mid != NULL_ENTITY_MULTIPLAYER_ID && "mid != NULL_ENTITY_MULTIPLAYER_ID"))
            return;
        DirtyRecords[mid].Flags = ENTITY_STATE_CREATE | ENTITY_STATE_UPDATE;
        DirtyRecords[mid].Target = entity;
        LinkDirty(mid);
    }
}

void MultiplayerEngine::MarkEntityDirty(Entity* entity)
{
    if (!entity || !IsServer() || !IsConnected() || !entity->IsMultiplayerAuthority())
        return;
    const uint32_t mid = entity->GetMultiplayerId();
    if (!BR_CHECK(mid != NULL_ENTITY_MULTIPLAYER_ID && "mid != NULL_ENTITY_MULTIPLAYER_ID"))
        return;
    DirtyRecords[mid].Flags |= ENTITY_STATE_UPDATE;
    DirtyRecords[mid].Target = entity;
    LinkDirty(mid);
}

void MultiplayerEngine::OnEntityDestroyed(Entity* entity)
{
    if (!entity || IsClient())
        return;
    if (!entity->IsMultiplayerAuthority())
        return;
    const uint32_t mid = entity->GetMultiplayerId();
    if (IsServer() && IsConnected() && mid != NULL_ENTITY_MULTIPLAYER_ID)
    {
        entity->SetNetDestroyPending();
        const uint8_t queued = TakeDirty(mid);
        if (queued & ENTITY_STATE_CREATE)
        {
            GameConsole::PrintError(7,
                                    "Created and destroyed authoritative entity mid:%d in same frame before flushing "
                                    "update. Entity won't be replicated.",
                                    static_cast<int>(mid));
            FreeId(entity);
            return;
        }
        SendEntityUpdate(entity, ENTITY_STATE_DESTROY);
        // The worker frees the id (event 22) once the destruction is sent;
        // nothing may still hold it then.
        entity->SetMultiplayerId(NULL_ENTITY_MULTIPLAYER_ID);
        return;
    }
    FreeId(entity);
}

void MultiplayerEngine::TearOffEntity(Entity* entity)
{
    if (!entity || IsClient() || !entity->IsMultiplayerAuthority())
        return;
    const uint32_t mid = entity->GetMultiplayerId();
    if (IsServer() && IsConnected() && mid != NULL_ENTITY_MULTIPLAYER_ID)
    {
        const uint8_t flags = ENTITY_STATE_UPDATE | ENTITY_STATE_DESTROY | ENTITY_STATE_TORNOFF | TakeDirty(mid);
        SendEntityUpdate(entity, flags);
        return;
    }
    FreeId(entity);
}

void MultiplayerEngine::FlushDirtyEntities()
{
    if (!IsServer() || !IsConnected())
        return;
    // The records do not wake the worker one by one (see PostEntityUpdate):
    // one wake once they are all posted.
    const bool any = DirtyRecords[SENTINEL].Next != SENTINEL;
    while (DirtyRecords[SENTINEL].Next != SENTINEL)
    {
        const uint32_t mid = DirtyRecords[SENTINEL].Next;
        DirtyRecord& record = DirtyRecords[mid];
        Entity* entity = record.Target.Get();
        const uint8_t flags = record.Flags;
        BR_ASSERT(flags && "dirty.flags");
        if (entity)
        {
            BR_ASSERT((flags & ENTITY_STATE_UPDATE) && "dirty.flags & ENTITY_STATE_UPDATE");
            BR_ASSERT(!(flags & ENTITY_STATE_DESTROY) && "!(dirty.flags & ENTITY_STATE_DESTROY)");
            BR_ASSERT(entity->IsMultiplayerAuthority() && "dirty.entity->IsMultiplayerAuthority()");
            SendEntityUpdate(entity, flags);
            entity->ClearReplicationDirty();
        }
        record.Flags = 0;
        record.Target.Reset();
        UnlinkDirty(mid);
    }
    if (any)
        WakeWorker();
}

void MultiplayerEngine::SendEntityUpdate(Entity* entity, uint8_t flags)
{
    if (!BR_CHECK(entity) || !BR_CHECK(IsServer() && "IsServer()") || !BR_CHECK(IsConnected() && "IsConnected()"))
        return;
    if (entity->IsMultiplayerStatic())
        flags &= uint8_t(ENTITY_STATE_UPDATE | 0xF0);
    EntityUpdateRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.EntityMultiplayerId = uint16_t(entity->GetMultiplayerId());
    record.Flags = flags;
    record.ParentMultiplayerId = NULL_ENTITY_MULTIPLAYER_ID;
    record.OwnerPeerId = int32_t(PEER_NULL_ID);
    record.DirtyPropertyMask = entity->GetMPSendMask();
    record.ServerOwnedMask = ~uint64_t(0);
    record.PropertyData.Clear();
    BR_ASSERT(!(record.NeedsCreation() && record.NeedsDestruction() && !record.NeedsUpdate()) &&
              "!(update.NeedsCreation() && update.NeedsDestruction() && !update.NeedsUpdate())");
    if (record.NeedsCreation())
    {
        if (EntityTemplate* entityTemplate = entity->GetTemplate())
            record.TemplateGUID = entityTemplate->GetGUID();
        Entity* parent = entity->GetParent();
        if (parent && parent != gEntityManager.GetRootEntity())
        {
            BR_ASSERT(parent->IsMultiplayerAuthority() && "!parent || parent->IsMultiplayerAuthority()");
            record.ParentMultiplayerId = uint16_t(parent->GetMultiplayerId());
        }
    }
    if (record.NeedsUpdate())
    {
        if (Player* owner = entity->GetPlayerOwner())
            record.OwnerPeerId = owner->IsLocal() ? 0 : int32_t(owner->PeerID);
        entity->SerializeMultiplayerProperties(record.PropertyData, record.ServerOwnedMask, record.BreakLerpMask);
    }
    if (entity->GetReplicationFlags() & ENTITYREPLICATION_ONLY_OWNER_RELEVANT)
        record.Flags |= ENTITY_STATE_ONLY_OWNER_RELEVANT;
    PostEntityUpdate(record);
    if (record.NeedsDestruction())
        for (int i = 0; i < entity->GetChildrenCount(); ++i)
        {
            Entity* child = entity->GetChild(i);
            if (child->IsMultiplayerAuthority() && !child->IsTornOff() && !child->IsNetDestroyPending())
            {
                BR_ASSERT(child->GetMultiplayerId() != NULL_ENTITY_MULTIPLAYER_ID &&
                          "child->GetMultiplayerId() != NULL_ENTITY_MULTIPLAYER_ID");
                OnEntityDestroyed(child);
            }
        }
}

void MultiplayerEngine::PostEntityUpdate(const EntityUpdateRecord& record)
{
    // A step's records come in a burst and are followed by a post that
    // wakes the worker (the step's frame time, or the end of the dirty
    // list's flush): woken for each, the worker would handle them a few at
    // a time and send them a few to a datagram. Its timer picks up any other.
    const bool autoWake = AutoWake;
    AutoWake = false;
    BeginCommand(MPCOMMAND_ENTITY_UPDATES, sizeof(record));
    WriteMessageData(&record, sizeof(record));
    EndMessage();
    AutoWake = autoWake;
}

void MultiplayerEngine::RegisterAuthorityEntities()
{
    // Parents first: the client needs a parent before its children.
    DynArray<Entity*> chain;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
    {
        if (!e->IsMultiplayerAuthority())
            continue;
        chain.Clear();
        for (Entity* a = e; a && a->IsMultiplayerAuthority(); a = a->GetParent())
            chain.Add(a);
        for (int i = chain.Size() - 1; i >= 0; --i)
        {
            const uint32_t mid = chain[i]->GetMultiplayerId();
            if (mid == NULL_ENTITY_MULTIPLAYER_ID || DirtyRecords[mid].Listed)
                continue;
            DirtyRecords[mid].Flags = ENTITY_STATE_CREATE | ENTITY_STATE_UPDATE;
            DirtyRecords[mid].Target = chain[i];
            LinkDirty(mid);
        }
    }
    FlushDirtyEntities();
}

// ---------------------------------------------------------------------------
// Client side

void MultiplayerEngine::GatherEntityUpdateEvent(const uint8_t* payload, uint32_t length)
{
    if (!ReceivesEntityUpdates() || length != sizeof(EntityUpdateRecord))
        return;
    if (ReceivedUpdates.Size() >= RECEIVED_UPDATE_BATCH)
        ApplyReceivedUpdates();
    if (ReceivedUpdates.GetMaxSize() < RECEIVED_UPDATE_BATCH)
        ReceivedUpdates.SetMaxSize(RECEIVED_UPDATE_BATCH);
    // Copied out of the queue: the record is read in place and its payload
    // may sit at any address.
    ReceivedUpdates.Resize(ReceivedUpdates.Size() + 1);
    std::memcpy(static_cast<void*>(&ReceivedUpdates.Last()), payload, sizeof(EntityUpdateRecord));
}

void MultiplayerEngine::ApplyReceivedUpdates()
{
    if (ReceivedUpdates.IsEmpty())
        return;
    // Moved out while applied: a record's scripts may process messages again.
    DynArray<EntityUpdateRecord> batch(std::move(ReceivedUpdates));
    ApplyEntityUpdates(batch.GetData(), batch.Size());
    batch.Clear();
    if (ReceivedUpdates.IsEmpty())
        ReceivedUpdates = std::move(batch);  // its storage serves the next run
}

namespace
{
// How many records ahead each stage loads (a record takes some 120 ns to
// apply): far enough that a load from memory is in before its record is
// applied, on a machine busy with other work too; near enough that what it
// loaded stays in the cache meanwhile.
const int32_t RECORD_AHEAD = 16;
const int32_t ENTITY_AHEAD = 12;
const int32_t CONTAINER_AHEAD = 8;
const int32_t PROPERTIES_AHEAD = 4;

inline void Prefetch(const void* address) { __builtin_prefetch(address, 1, 3); }

// The record's entity when it has one now (a record may name any id).
Entity* RecordEntity(const EntityUpdateRecord& update)
{
    return update.EntityMultiplayerId < MAX_MULTIPLAYER_ENTITIES
               ? gEntityManager.GetEntityByMID(update.EntityMultiplayerId)
               : nullptr;
}

// The lines of the record that applying it reads: its head, the start of
// the property stream and the stream's sizes.
void PrefetchRecord(const EntityUpdateRecord& update)
{
    Prefetch(&update);
    Prefetch(update.PropertyData.Data);
    Prefetch(&update.PropertyData.DataBitNum[0]);
    Prefetch(&update.PropertyData.PropNum);
}
}  // namespace

void ClientEntitySynchronizationStrategy::PrefetchEntity(const EntityUpdateRecord& update)
{
    // The whole entity: its role, its container and its weak-reference node
    // are read, each on a line of its own.
    if (const Entity* entity = RecordEntity(update))
        for (size_t offset = 0; offset < sizeof(Entity); offset += 64)
            Prefetch(reinterpret_cast<const char*>(entity) + offset);
}

void ClientEntitySynchronizationStrategy::PrefetchContainer(const EntityUpdateRecord& update)
{
    const Entity* entity = RecordEntity(update);
    if (const MultiplayerPropertyContainer* container = entity ? entity->GetMultiplayerProperties() : nullptr)
    {
        Prefetch(container);
        Prefetch(reinterpret_cast<const char*>(container + 1) - 1);
    }
}

void ClientEntitySynchronizationStrategy::PrefetchProperties(const EntityUpdateRecord& update)
{
    Entity* entity = RecordEntity(update);
    if (!entity)
        return;
    if (entity->HasSafePointerNode())
        Prefetch(entity->GetNode());  // the per-step list takes a reference
    const MultiplayerPropertyContainer* container = entity->GetMultiplayerProperties();
    if (!container)
        return;
    const MultiplayerProperty* properties = container->Properties.GetData();
    const int32_t count = container->Properties.Size();
    // Of each property written, its head and its samples.
    for (uint64_t dirty = update.DirtyPropertyMask; dirty; dirty &= dirty - 1)
    {
        const int32_t i = __builtin_ctzll(dirty);
        if (i >= count)
            break;
        const char* at = reinterpret_cast<const char*>(&properties[i]);
        const char* end = reinterpret_cast<const char*>(&properties[i].CurrValue);
        for (; at < end; at += 64)
            Prefetch(at);
        Prefetch(end - 1);
    }
}

void MultiplayerEngine::ApplyEntityUpdates(EntityUpdateRecord* records, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (!ReceivesEntityUpdates())
            return;
        if (i + RECORD_AHEAD < count)
            PrefetchRecord(records[i + RECORD_AHEAD]);
        if (i + ENTITY_AHEAD < count)
            ClientSync.PrefetchEntity(records[i + ENTITY_AHEAD]);
        if (i + CONTAINER_AHEAD < count)
            ClientSync.PrefetchContainer(records[i + CONTAINER_AHEAD]);
        if (i + PROPERTIES_AHEAD < count)
            ClientSync.PrefetchProperties(records[i + PROPERTIES_AHEAD]);
        ClientSync.ProcessUpdate(records[i]);
    }
}

void ClientEntitySynchronizationStrategy::ProcessUpdate(EntityUpdateRecord& update)
{
    // The id comes from the host's record: outside data, said in a line.
    if (update.EntityMultiplayerId >= MAX_MULTIPLAYER_ENTITIES)
    {
        GameConsole::PrintError(7, "Entity update for mid:%u dropped: beyond the %u entity ids",
                                unsigned(update.EntityMultiplayerId), unsigned(MAX_MULTIPLAYER_ENTITIES));
        return;
    }
    if (update.NeedsUpdate() && !update.PropertyData.IsValidPacked())
    {
        GameConsole::PrintError(7, "Entity update for mid:%u dropped: malformed property data",
                                unsigned(update.EntityMultiplayerId));
        return;
    }
    const bool tornOff = update.IsTornOff();
    if (update.NeedsCreation() && update.NeedsDestruction() && !tornOff)
        return;
    // A record may only touch what the server replicates to this side: a
    // proxy (or a static entity both sides made); a local entity that holds
    // the id is of the wrong kind. An id whose entity was destroyed names
    // nothing (its id went with the destruction).
    if (!update.NeedsCreation())
        if (Entity* entity = gEntityManager.GetEntityByMID(update.EntityMultiplayerId))
        {
            if (!entity->IsMultiplayerProxy() && !entity->IsMultiplayerStatic())
            {
                Refuse("Entity record for mid:%u refused: the entity with that id is not replicated from the server",
                       unsigned(update.EntityMultiplayerId));
                return;
            }
        }
    if (update.NeedsDestruction() && !tornOff)
    {
        if (Entity* entity = gEntityManager.GetEntityByMID(update.EntityMultiplayerId))
            gGame.ScheduleDelayedEntityOperationAt(entity, DELAYEDENTITYOPERATION_DESTROY, update.Time);
        return;
    }
    if (update.NeedsCreation() && !CreateReplicatedEntity(update))
        return;
    UpdateReplicatedEntity(update);
}

bool ClientEntitySynchronizationStrategy::CreateReplicatedEntity(const EntityUpdateRecord& update)
{
    const uint32_t mid = update.EntityMultiplayerId;
    if (!BR_CHECK(mid != NULL_ENTITY_MULTIPLAYER_ID && update.NeedsCreation()))
        return false;
    if (gEntityManager.GetEntityByMID(mid))
    {
        Refuse("Entity creation for mid:%u refused: an entity with that id exists", mid);
        return false;
    }
    // The parent must be a replicated entity that is still there.
    Entity* parent = update.ParentMultiplayerId == NULL_ENTITY_MULTIPLAYER_ID
                         ? gEntityManager.GetRootEntity()
                         : (update.ParentMultiplayerId < MAX_MULTIPLAYER_ENTITIES
                                ? gEntityManager.GetEntityByMID(update.ParentMultiplayerId)
                                : nullptr);
    if (parent && parent != gEntityManager.GetRootEntity() &&
        !parent->IsMultiplayerProxy() && !parent->IsMultiplayerStatic())
    {
        Refuse("Entity creation for mid:%u refused: its parent mid:%u is not a replicated entity", mid,
               unsigned(update.ParentMultiplayerId));
        return false;
    }
    EntityTemplate* entityTemplate = gTemplateManager.FindTemplateByGUID(update.TemplateGUID, true);
    if (!entityTemplate)
    {
        GameConsole::PrintError(7,
                                "Couldn't create replicated entity with id %u. Entity template with GUID %s doesn't "
                                "exist.",
                                mid, update.TemplateGUID.ToStringUnsafe());
        return false;
    }
    Entity* entity =
        gEntityManager.CreateEntity(entityTemplate, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY, nullptr);
    if (!entity)
    {
        GameConsole::PrintError(7, "Couldn't create replicated entity with id %u. CreateEntity failed!", mid);
        return false;
    }
    entity->SetMultiplayerId(mid);
    entity->RaiseFlags(ENTITYFLAG_DISABLE_UPDATE, true);
    gGame.ScheduleDelayedEntityOperationAt(entity, DELAYEDENTITYOPERATION_NETWORKINIT, update.Time);
    if (!parent && update.IsTornOff())
        return true;
    // A host's record that is neither torn off nor under a parent: the
    // entity stays where it was made (the host's data, not our fault).
    if (!parent)
        GameConsole::PrintError(7, "Replicated entity mid:%u is neither torn off nor under a parent", mid);
    if (parent && parent != entity->GetParent())
        entity->SetParent(parent, false, true);
    if (update.OwnedByReceiver && gMultiplayerEngine)
        entity->SetPlayerOwner(gMultiplayerEngine->GetLocalPlayer());
    return true;
}

void ClientEntitySynchronizationStrategy::UpdateReplicatedEntity(EntityUpdateRecord& update)
{
    BR_ASSERT(update.NeedsUpdate() && "update.NeedsUpdate()");
    Entity* entity = gEntityManager.GetEntityByMID(update.EntityMultiplayerId);
    if (!entity)
    {
        if (!update.IsTornOff())
            Refuse("Entity update for mid:%u refused: no entity has that id", unsigned(update.EntityMultiplayerId));
        return;
    }
    const bool create = update.NeedsCreation();
    if (create)
        gEntityManager.InitMultiplayerProperties(entity);
    if (!entity->DeserializeMultiplayerProperties(update.PropertyData, update.DirtyPropertyMask, update.BreakLerpMask,
                                                  update.Time, create))
    {
        // Dropped whole: a proxy made for this record goes again.
        if (create)
            entity->Destroy();
        return;
    }
    if (create)
    {
        entity->ApplyReplicatedTransform();
        gEntityManager.InitEntityInGame(entity);
    }
    if (update.IsTornOff())
        gGame.ScheduleDelayedEntityOperationAt(entity, DELAYEDENTITYOPERATION_TEAROFF, update.Time);
}

// ---------------------------------------------------------------------------
// Method calls

void MultiplayerEngine::SendMethodCall(Player* player, const MPMethodCall& call, bool reliable)
{
    if (!BR_CHECK(player))
        return;
    if (IsAuthority() && player->IsLocal())
    {
        QueuedMethodCall queued;
        queued.Call = call;
        queued.Time = gNetworkClock.GetTime();
        queued.PeerID = int32_t(player->PeerID);
        QueueMethodCall(queued);
        return;
    }
    if (ConnectionState != 1)
        return;
    PostMethodCall(player->IsLocal() ? 0 : player->PeerID, call, reliable);
    if (!reliable)
        return;
    Player* counted = player->IsLocal() ? GetRemotePlayer(0) : player;
    if (counted)
        ++counted->ReliableMethodSendID;
}

void MultiplayerEngine::QueueMethodCall(const QueuedMethodCall& queued)
{
    if (MethodCallQueue.Size() >= MAX_QUEUED_METHOD_CALLS)
    {
        GameConsole::PrintError(7, "Method call queue full: dropped the oldest call of method %u",
                                unsigned(MethodCallQueue[0].Call.MethodID));
        MethodCallQueue.Remove(0);
    }
    MethodCallQueue.Add(queued);
}

void MultiplayerEngine::ProcessMethodCallQueue(bool flush)
{
    const int64_t now = gNetworkClock.GetTime();
    int32_t i = 0;
    while (i < MethodCallQueue.Size())
    {
        const QueuedMethodCall& entry = MethodCallQueue[i];
        bool waits = !flush && now < entry.Time;
        if (entry.Call.ArgumentNum > 0 && entry.Call.GetArgType(0) == MPMETHODARG_ENTITY)
        {
            const uint16_t id = entry.Call.GetEntityId(0);
            Entity* target = id < MAX_MULTIPLAYER_ENTITIES ? gEntityManager.GetEntityByMID(id) : nullptr;
            if (target && gGame.HasDelayedEntityOperation(target))
                waits = true;
        }
        if (waits)
        {
            ++i;
            continue;
        }
        // Copied out: the delegate's script may queue further calls.
        MPMethodCall call = entry.Call;
        const uint32_t peer = uint32_t(entry.PeerID);
        MethodCallQueue[i] = MethodCallQueue.Last();
        MethodCallQueue.Remove(MethodCallQueue.Size() - 1);
        GameDelegate* delegate = gGame.GetDelegate();
        if (!delegate)
            continue;
        Player* player = peer == PEER_NULL_ID || IsClient() ? LocalPlayer : FindRemotePlayer(peer);
        if (!player)
        {
            GameConsole::PrintError(7, "Assertion failed! (player) peer id %u", peer);
            NotifyAssertionObserver("player", __FILE__, __LINE__);
            continue;
        }
        delegate->CallReplicatedMethod(player, &call);
    }
}
