/*
 * Drives the entity side of a running game: script calls on several clocks, delayed entity
 * operations, lists of entities to tick, animate and replicate, and the mapping between screen,
 * world and UI points. On the authority, a network step collects replicated properties and stamps
 * the waiting operations with the network time; ProcessDelayedEntities runs them once the real
 * time reaches that stamp. The entity lists hold weak references whose entries are emptied in
 * place and closed up by RemoveEmpty after a pass, because scripts called from it may destroy,
 * register or unregister entities.
 */
#include "Engine/Framework/Game.h"

#include <cmath>
#include <utility>

#include "Core/Memory.h"
#include "Core/Semaphore.h"
#include "Engine/Framework/BaseCamera.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityScriptCalls.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Scene/InGameEntitiyInitializer.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Multiplayer/NetworkClock.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Framework/ScriptScheduler.h"
#include "Engine/UI/UIScreen.h"

Game gGame;

namespace
{
typedef DynArray<SafePointer<Entity>> EntityList;

// Inserts after every entry with the same or an earlier due time.
void InsertByDueTime(DynArray<DelayedEntityOperation>& list, const DelayedEntityOperation& op)
{
    // With due times 5, 5, 9 a new 5 goes to index 2, so operations due together run in the order
    // they were inserted.
    const int position = list.UpperBound(
        op.DueTime, [](int64_t due, const DelayedEntityOperation& o) { return due < o.DueTime; });
    list.Insert(position, op);
}
}  // namespace

Game::Game()
{
    Input = new GameInput();
    TouchSemaphore = new Semaphore();
    TouchSemaphore->Create(0);
}

Game::~Game()
{
    // Both queues have to be drained before the game goes away; ProcessDelayedEntities(true) on
    // the local authority moves the first into the second and runs entries without regard to their
    // due time.
    BR_ASSERT(ServerDelayedEntities.Size() == 0);
    BR_ASSERT(DelayedEntities.Size() == 0);
    BR_ASSERT(!ConsoleScreen);
    ReleaseScriptSchedulers();
    delete CameraController;
    CameraController = nullptr;
    MemoryFree(ConsoleCommandToExecute);
    MemoryFree(PendingSceneName);
    FlushConsoleLines();
    delete Input;
    Input = nullptr;
    TouchSemaphore->Destroy();
    delete TouchSemaphore;
}

void Game::CreateScriptSchedulers()
{
    // Existing schedulers are kept together with the calls they hold, so a repeated call does no
    // harm.
    if (!ScriptCallScheduler)
        ScriptCallScheduler = new ScriptScheduler();
    if (!GameplayScriptCallScheduler)
        GameplayScriptCallScheduler = new ScriptScheduler();
}

void Game::ReleaseScriptSchedulers()
{
    delete ScriptCallScheduler;
    ScriptCallScheduler = nullptr;
    delete GameplayScriptCallScheduler;
    GameplayScriptCallScheduler = nullptr;
}

void Game::ScheduleScriptCall(const char* text, uint32_t flags, float delay)
{
    // Two bits of the flags choose the clock that the delay is measured on. Neither bit, or both,
    // falls through to game time. When the chosen scheduler does not exist, the call is dropped
    // without a report.
    switch (flags & 12)
    {
    case SCRIPTCALL_GAMEPLAYTIME:
        if (GameplayScriptCallScheduler)
            GameplayScriptCallScheduler->ScheduleScript(nullptr, text, GameplayTimer.GetGameTime(), flags, delay);
        break;
    case SCRIPTCALL_SYSTEMTIME:
        if (ScriptScheduler* engine = gBrenilEngine.GetScriptCallScheduler())
            engine->ScheduleScript(nullptr, text, gEngineTimer.GetSystemTime(), flags, delay);
        break;
    default:
        if (ScriptCallScheduler)
            ScriptCallScheduler->ScheduleScript(nullptr, text, GameTimer.GetGameTime(), flags, delay);
        break;
    }
}

void Game::DeleteScriptCalls(const char* text)
{
    if (ScriptScheduler* engine = gBrenilEngine.GetScriptCallScheduler())
        engine->CancelScripts(nullptr, text);
    if (ScriptCallScheduler)
        ScriptCallScheduler->CancelScripts(nullptr, text);
}

// Running clocks are left alone. The leading :: is needed because inside Game the plain name
// GameTimer means the member, not the class.
void Game::ResetPausedClocks()
{
    ::GameTimer* clocks[] = {&GameTimer, &GameplayTimer, &SmoothGameTimer, &SmoothGameplayTimer};
    for (::GameTimer* clock : clocks)
        if (clock->IsPaused())
            clock->Reset();
}

void Game::Pause(bool pause)
{
    // The smooth clock is paused together with its plain partner so the two do not drift apart;
    // the gameplay pair has a pause of its own.
    GameTimer.Pause(pause);
    SmoothGameTimer.Pause(pause);
}

void Game::PauseGameplay(bool pause)
{
    GameplayTimer.Pause(pause);
    SmoothGameplayTimer.Pause(pause);
}

void Game::DisablePause(bool disable)
{
    GameTimer.DisablePause(disable);
    GameplayTimer.DisablePause(disable);
    SmoothGameTimer.DisablePause(disable);
    SmoothGameplayTimer.DisablePause(disable);
}

// ---------------------------------------------------------------------------
// Delayed entity operations

void Game::ScheduleDelayedEntityOperation(Entity* entity, uint32_t kind)
{
    BR_ASSERT(!gMultiplayerEngine || gMultiplayerEngine->IsAuthority());
    if (!BR_CHECK(entity))
        return;
    // The multiplayer id is given up at scheduling time, not when the operation runs, so from here
    // on the entity no longer carries it.
    if (kind == DELAYEDENTITYOPERATION_DESTROY || kind == DELAYEDENTITYOPERATION_TEAROFF)
        entity->SetMultiplayerId(NULL_ENTITY_MULTIPLAYER_ID);
    DelayedEntityOperation op;
    // A placeholder: MoveServerDelayedEntities writes the real due time when it takes over the
    // list.
    op.DueTime = 0;
    op.Kind = kind;
    op.Target = entity;
    ServerDelayedEntities.Add(op);
}

void Game::MoveServerDelayedEntities(int64_t time)
{
    // All waiting operations get the same time, and InsertByDueTime places equals behind each
    // other, so they keep the order in which they were scheduled.
    for (DelayedEntityOperation& op : ServerDelayedEntities)
    {
        op.DueTime = time;
        InsertByDueTime(DelayedEntities, op);
    }
    ServerDelayedEntities.Clear();
}

void Game::ScheduleDelayedEntityOperationAt(Entity* entity, uint32_t kind, int64_t time)
{
    if (!BR_CHECK(entity))
        return;
    if (kind == DELAYEDENTITYOPERATION_DESTROY)
        entity->SetMultiplayerId(NULL_ENTITY_MULTIPLAYER_ID);
    DelayedEntityOperation op;
    op.DueTime = time;
    op.Kind = kind;
    op.Target = entity;
    InsertByDueTime(DelayedEntities, op);
}

bool Game::HasDelayedEntityOperation(const Entity* entity) const
{
    // Looks at both queues, so an operation counts from the moment it is scheduled, even before a
    // network step has given it a time.
    for (const DelayedEntityOperation& op : ServerDelayedEntities)
        if (op.Target.Get() == entity)
            return true;
    for (const DelayedEntityOperation& op : DelayedEntities)
        if (op.Target.Get() == entity)
            return true;
    return false;
}

void Game::ProcessDelayedEntities(bool flush)
{
    // A flush must also reach operations that no network step has stamped yet. Time 0 sorts them
    // ahead of entries with a positive due time.
    if (flush && IsLocalAuthority())
        MoveServerDelayedEntities(0);

    const int64_t realTime = gNetworkClock.GetRealTime();
    const int64_t networkTime = gNetworkClock.GetTime();
    int executed = 0;
    // By index: an operation may drop later tear-off entries of the list.
    for (int i = 0; i < DelayedEntities.Size(); ++i)
    {
        // The list is sorted, so the first entry in the future ends the pass. At real time 100
        // with due times 90, 100 and 120, the first two run, executed becomes 2 and entries 0 to 1
        // are removed below.
        if (!flush && DelayedEntities[i].DueTime > realTime)
            break;
        // Counted before the target is looked up, so entries whose entity has died are removed as
        // well.
        executed = i + 1;
        Entity* entity = DelayedEntities[i].Target.Get();
        if (!entity)
            continue;
        // Brings the replicated properties up to the current real time before the operation acts
        // on the entity. The authority has to collect first, since applying works on what was
        // collected.
        if (entity->IsMultiplayerEntity())
        {
            if (IsLocalAuthority())
                EntityCollectMultiplayerProperties(entity, networkTime, networkTime - NetworkClock::LEAD);
            EntityApplyMultiplayerProperties(entity, realTime);
        }
        switch (DelayedEntities[i].Kind)
        {
        case DELAYEDENTITYOPERATION_NETWORKINIT:
            entity->ClearFlags(ENTITYFLAG_DISABLE_UPDATE, false);
            gEntityManager.NetInitEntity(entity);
            break;
        case DELAYEDENTITYOPERATION_DESTROY:
            entity->Destroy();
            break;
        case DELAYEDENTITYOPERATION_TEAROFF:
            // The index tells TearOffEntity to remove entries behind the current one only, which
            // keeps i and the executed count valid.
            TearOffEntity(entity, i);
            break;
        default:
            BR_ASSERT(false && "Unknown delayed entity operation");
            break;
        }
    }
    // Finished entries go in one piece after the loop; removing them one by one would shift the
    // list under the index.
    if (executed > 0)
        DelayedEntities.RemoveRange(0, executed - 1);
}

void Game::TearOffEntity(Entity* entity, int index)
{
    // Tearing off the children calls the delegate, which may destroy this entity; the weak
    // reference shows whether it is still there afterwards.
    SafePointer<Entity> self(entity);
    // The children list may change under the scripts: walk a copy of weak references.
    EntityList children;
    for (int c = 0; c < entity->GetChildrenCount(); ++c)
        if (entity->GetChild(c)->IsMultiplayerEntity())
            children.Add(SafePointer<Entity>(entity->GetChild(c)));
    // Children are torn off before their parent, through the same function, so the whole
    // multiplayer subtree is covered from the bottom up.
    for (SafePointer<Entity>& child : children)
        if (Entity* c = child.Get())
            TearOffEntity(c, index);
    if (!self.Get())
        return;
    // Drops later tear-off entries of the same entity so that it is not torn off twice. Walking
    // backwards keeps the indices still to be visited unaffected by a removal.
    for (int j = DelayedEntities.Size() - 1; j > index; --j)
        if (DelayedEntities[j].Kind == DELAYEDENTITYOPERATION_TEAROFF && DelayedEntities[j].Target.Get() == entity)
            DelayedEntities.Remove(j);
    // The role is cleared before the delegate hears of it, so its handler already sees an entity
    // without a multiplayer role.
    entity->SetMultiplayerRole(ENTITYROLE_NONE);
    if (Delegate)
        Delegate->OnTornOff(entity);
}

// ---------------------------------------------------------------------------
// Entity lists

int32_t* GameEntityList::ContainerPosition(const Entity* entity) const
{
    // A list without a slot, or an entity without a property container, yields null, and the
    // callers then fall back to the Positions map. The returned pointer leads into the container,
    // not the list, so adding to the list does not invalidate it.
    if (ContainerSlot < 0)
        return nullptr;
    MultiplayerPropertyContainer* container = entity->GetMultiplayerProperties();
    return container ? &container->ListPositions[ContainerSlot] : nullptr;
}

int GameEntityList::FindInMap(const Entity* entity) const
{
    const auto found = Positions.find(entity);
    // A position is trusted only while its entry still holds the entity: an
    // entry emptied by a destruction, or a list emptied as a whole, leaves
    // positions behind that name nothing.
    if (found == Positions.end() || found->second >= Size() || (*this)[found->second].Get() != entity)
        return -1;
    return found->second;
}

int GameEntityList::Find(const Entity* entity) const
{
    if (!entity)
        return -1;
    if (const int32_t* kept = ContainerPosition(entity))
    {
        // The kept position is only a hint: it counts when it lies inside the list and that entry
        // still holds this entity.
        const int32_t position = *kept;
        if (position >= 0 && position < Size() && (*this)[position].Get() == entity)
            return position;
        // Listed before it had a container, it stands where the map says.
        return Positions.empty() ? -1 : FindInMap(entity);
    }
    return FindInMap(entity);
}

// Positions outlive the entries they were written for: a list emptied and
// filled again each step (the replicated entities' list) finds its entities'
// places already in the map and allocates nothing. The map is rebuilt only
// once it holds more than twice what the list's storage can.
namespace
{
bool Outgrown(size_t positions, int size, int capacity)
{
    // With 10 entries and storage for 100 the limit is 100 * 2 + 64 = 264, so a map of 265
    // positions is rebuilt. The constant 64 keeps small lists from being reindexed again and
    // again.
    return positions > size_t(size > capacity ? size : capacity) * 2 + 64;
}
}  // namespace

void GameEntityList::AddUnique(Entity* entity)
{
    if (!BR_CHECK(entity))
        return;
    if (int32_t* kept = ContainerPosition(entity))
    {
        const int found = Find(entity);
        if (found < 0)
        {
            Add(SafePointer<Entity>(entity));
            *kept = Size() - 1;
        }
        else
            *kept = found;
        return;
    }
    // Has to come before the look-up below: Reindex clears the map, which would leave the
    // reference to the position dangling.
    if (Outgrown(Positions.size(), Size(), GetMaxSize()))
        Reindex();
    // One look-up: the entity's position, found or made.
    int& position = Positions.try_emplace(entity, -1).first->second;
    // A newly made -1 and a stale position both fail this test, and the entity is then appended
    // and its position overwritten.
    if (position >= 0 && position < Size() && (*this)[position].Get() == entity)
        return;
    Add(SafePointer<Entity>(entity));
    position = Size() - 1;
}

void GameEntityList::ReplaceByEmpty(const Entity* entity)
{
    const int index = Find(entity);
    // The entry is emptied, not removed, so the other entities keep their indices and a loop
    // running over the list is not disturbed. The gap stays until RemoveEmpty.
    if (index >= 0)
        (*this)[index].Reset();
}

void GameEntityList::RemoveEmpty()
{
    int kept = 0;
    // Closes the gaps in one pass and keeps the order: A, empty, B, empty, C becomes A, B, C with
    // kept = 3, and entries 3 to 4 are cut off.
    for (int i = 0; i < Size(); ++i)
    {
        Entity* entity = (*this)[i].Get();
        if (!entity)
            continue;
        if (kept != i)
        {
            (*this)[kept] = (*this)[i];
            // The recorded position must follow the moved entry, otherwise Find would miss the
            // entity and AddUnique would list it a second time.
            if (int32_t* position = ContainerPosition(entity))
                *position = kept;
            else
                Positions[entity] = kept;
        }
        ++kept;
    }
    if (kept < Size())
    {
        RemoveRange(kept, Size() - 1);
        if (Outgrown(Positions.size(), Size(), GetMaxSize()))
            Reindex();
    }
}

void GameEntityList::Reindex()
{
    // Starting from an empty map sheds the positions of entities no longer listed. Entities whose
    // position lives in their container need no entry here.
    Positions.clear();
    for (int i = 0; i < Size(); ++i)
        if (const Entity* entity = (*this)[i].Get())
            if (!ContainerPosition(entity))
                Positions[entity] = i;
}

// ---------------------------------------------------------------------------
// Tick lists

void Game::RegisterTickEntity(Entity* entity) { TickEntities.AddUnique(entity); }
void Game::UnregisterTickEntity(Entity* entity) { TickEntities.ReplaceByEmpty(entity); }

void Game::CallEntitiesOnTick()
{
    // Entities registered meanwhile wait for the next pass.
    const int count = TickEntities.Size();
    // The second bound matters when a script causes the list to shrink during the pass; count
    // alone would then read past its end.
    for (int i = 0; i < count && i < TickEntities.Size(); ++i)
        if (Entity* entity = TickEntities[i].Get())
            EntityScriptCalls::CallOnTick(entity);
    // Compacting waits until the loop is over, since moving entries earlier would make the index
    // skip entities.
    TickEntities.RemoveEmpty();
}

void Game::CallEntitiesOnSmoothTick()
{
    const int count = TickEntities.Size();
    for (int i = 0; i < count && i < TickEntities.Size(); ++i)
        if (Entity* entity = TickEntities[i].Get())
            EntityScriptCalls::CallOnSmoothTick(entity);
    TickEntities.RemoveEmpty();
}

// ---------------------------------------------------------------------------
// Replicated properties. The marks of membership are the lists themselves:
// an entity is listed at most once in each.

void Game::RegisterMPPropsEntity(Entity* entity, bool authority)
{
    if (!BR_CHECK(entity))
        return;
    MPPropsEntities.AddUnique(entity);
    // Being asked for is not enough: the authority list takes the entity only when this machine is
    // the local authority.
    if (authority && IsLocalAuthority())
        MPPropsServerEntities.AddUnique(entity);
}

void Game::TickMPPropsEntities()
{
    const int64_t realTime = gNetworkClock.GetRealTime();
    // Reads the size anew on each round, so entities registered while properties are applied are
    // handled in the same pass. An entity whose apply call returns false leaves the list.
    for (int i = 0; i < MPPropsEntities.Size(); ++i)
        if (Entity* entity = MPPropsEntities[i].Get())
            if (!EntityApplyMultiplayerProperties(entity, realTime))
                MPPropsEntities[i].Reset();
    MPPropsEntities.RemoveEmpty();
    gProfiler.SetValue(PROFILE_MPPROPSENTITYTICKNUM, PROFILERTHREAD_GAME, static_cast<float>(MPPropsEntities.Size()));
}

void Game::CollectMPPropsServerEntities(int64_t networkTime, int64_t previousNetworkTime)
{
    // The list is emptied before the entities register again, so that one
    // registering itself for the authority list meanwhile is not lost.
    EntityList collected(std::move(MPPropsServerEntities));
    // The move took the entries but not the Positions map. Its old positions do no harm, because a
    // position is checked against the entry it names before it is used.
    for (SafePointer<Entity>& e : collected)
    {
        Entity* entity = e.Get();
        if (!entity || !EntityHasMultiplayerProperties(entity))
            continue;
        EntityCollectMultiplayerProperties(entity, networkTime, previousNetworkTime);
        // Passing false puts the entity on the list of properties to apply but not back on the
        // authority list; it returns there when it is registered again with authority.
        RegisterMPPropsEntity(entity, false);
    }
    // Counts the entries taken over, including dead entities and those without properties.
    gProfiler.SetValue(PROFILE_MPPROPSENTITYTICKSRVNUM, PROFILERTHREAD_GAME, static_cast<float>(collected.Size()));
}

// ---------------------------------------------------------------------------
// Mesh animation

void Game::RegisterAnimatedMesh(Entity* entity) { AnimatedMeshEntities.AddUnique(entity); }
void Game::UnregisterAnimatedMesh(Entity* entity) { AnimatedMeshEntities.ReplaceByEmpty(entity); }
void Game::RegisterAnimationReplication(Entity* entity) { AnimationReplicationEntities.AddUnique(entity); }
void Game::UnregisterAnimationReplication(Entity* entity) { AnimationReplicationEntities.ReplaceByEmpty(entity); }

void Game::SetMeshAnimationFunctions(MeshAnimationFunction animate, MeshAnimationFunction replicate)
{
    AnimateMesh = animate;
    ReplicateMeshAnimation = replicate;
}

void Game::AnimateMeshes()
{
    // Meshes registered by an animation callback wait for the next pass. With no function
    // installed, the pass merely removes empty entries.
    const int count = AnimatedMeshEntities.Size();
    for (int i = 0; i < count && i < AnimatedMeshEntities.Size(); ++i)
        if (Entity* entity = AnimatedMeshEntities[i].Get())
            if (AnimateMesh)
                AnimateMesh(entity);
    AnimatedMeshEntities.RemoveEmpty();
}

void Game::ReplicateAnimations()
{
    const int count = AnimationReplicationEntities.Size();
    for (int i = 0; i < count && i < AnimationReplicationEntities.Size(); ++i)
        if (Entity* entity = AnimationReplicationEntities[i].Get())
            if (ReplicateMeshAnimation)
                ReplicateMeshAnimation(entity);
    AnimationReplicationEntities.RemoveEmpty();
}

// ---------------------------------------------------------------------------
// Network step

void Game::RunNetworkStep(uint32_t fixedSteps)
{
    const int64_t now = gNetworkClock.GetTime();
    // If the network clock was set back, the last step time follows it, so the elapsed time
    // computed below cannot be negative.
    if (LastNetworkTime > now)
        LastNetworkTime = now;
    int64_t periods = 0;
    if (fixedSteps > 0)
    {
        // Only whole steps are taken, and the remainder stays for later. With 2.5 steps elapsed
        // and fixedSteps = 3, periods is 2 and LastNetworkTime ends half a step behind now.
        periods = (now - LastNetworkTime) / NetworkClock::STEP;
        if (periods > fixedSteps)
            periods = fixedSteps;
        LastNetworkTime += periods * NetworkClock::STEP;
        // A backlog this long is jumped over rather than worked off.
        const int64_t backlog = now - LastNetworkTime;
        // Time left over by the fixedSteps limit is normally caught up in later calls. Once it
        // reaches LEAD, its whole steps are consumed here, which leaves less than one step.
        if (backlog >= NetworkClock::LEAD)
        {
            const int64_t extra = backlog / NetworkClock::STEP;
            periods += extra;
            LastNetworkTime += extra * NetworkClock::STEP;
        }
    }
    // However many periods were counted, the work below is done once per call; the number only
    // decides whether it is done at all.
    if (periods > 0)
    {
        if (gMultiplayerEngine)
        {
            gProfiler.StartTimer(PROFILE_NETTICKMAIN, PROFILERTHREAD_GAME);
            gMultiplayerEngine->PostFrameTime(0);
            gProfiler.StopTimer(PROFILE_NETTICKMAIN, PROFILERTHREAD_GAME);
        }
        if (IsLocalAuthority())
        {
            // Collection spans the time since the previous one up to now, and the waiting
            // operations are stamped with that same now, so both belong to one point of network
            // time.
            CollectMPPropsServerEntities(now, LastMPPropsTime);
            MoveServerDelayedEntities(now);
        }
        // Separate from LastNetworkTime, which moves in whole steps and may lag behind; the next
        // collection has to begin exactly where this one ended.
        LastMPPropsTime = now;
    }
    // Messages are processed on every call, even when no period has elapsed or fixedSteps is 0.
    if (gMultiplayerEngine)
        gMultiplayerEngine->ProcessMessagesAndProfile();
}

// ---------------------------------------------------------------------------
// Entity initialisation

void Game::InitEntities(uint32_t requestFlags)
{
    if (requestFlags & NEWSCENEREQUEST_MULTIPLAYER_CLIENT)
    {
        // Gathered first and destroyed afterwards, because destroying an entity during the walk
        // would pull the live list from under GetNextLive.
        EntityList serverOnly;
        for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
            if (e->GetTemplate() && !e->GetTemplate()->IsLoadedClientSide())
                serverOnly.Add(SafePointer<Entity>(e));
        // A parent deleted first takes its listed children with it.
        for (int i = serverOnly.Size() - 1; i >= 0; --i)
            if (Entity* e = serverOnly[i].Get())
                e->Destroy();
    }

    // A snapshot of weak references, since OnInit and the delegate may create or destroy entities.
    // Those created meanwhile are not visited by this loop.
    EntityList all;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        all.Add(SafePointer<Entity>(e));
    // Initialisations can nest; only the outermost one runs the passes, after its loop has
    // initialised the entities.
    const bool outermost = InGameEntitiyInitializer::Begin();
    for (SafePointer<Entity>& ref : all)
    {
        Entity* entity = ref.Get();
        if (!entity)
            continue;
        if (!entity->CheckFlag(ENTITYFLAG_NOINITIALIZATION | ENTITYFLAG_COMPOUNDCHILD))
            entity->OnInit();
        // OnInit may have destroyed the entity, so the weak reference is asked again before the
        // raw pointer is used. Entities that skipped OnInit because of their flags are still
        // reported to the delegate.
        if (ref.Get() && Delegate)
            Delegate->OnEntityCreatedInGame(entity);
    }
    if (outermost)
        InGameEntitiyInitializer::RunPasses();
}

// ---------------------------------------------------------------------------
// Coordinates

const BaseCamera* Game::GetCamera() const { return CameraController; }

void Game::ScreenPointToWorld(const Vector& point, Vector& origin, Vector& direction) const
{
    const BaseCamera* camera = GetCamera();
    if (!camera)
    {
        // Without a camera the ray starts at the world origin and points along +z, so callers
        // still receive a unit direction.
        origin = Vector(0.0f, 0.0f, 0.0f, 1.0f);
        direction = Vector(0.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    origin = camera->GetInvViewMatrix().v[3];
    // Screen points run from 0 to 1 with y downwards, clip space from -1 to 1 with y upwards:
    // (0.75, 0.25) becomes (0.5, 0.5), and the screen centre becomes (0, 0).
    Vector p(2.0f * (point.x - 0.5f), -2.0f * (point.y - 0.5f), 0.0f, 1.0f);
    p.Transform(camera->GetInvViewProjectionMatrix());
    // Back from homogeneous coordinates: the near-plane point in the world.
    if (p.w != 0.0f)
        p.Mul(1.0f / p.w);
    // The ray runs from the camera position through the unprojected point. A zero length is left
    // as it is to avoid a division by zero.
    direction.Sub(p, origin);
    const float length = direction.Length();
    if (length > 0.0f)
        direction.Mul(1.0f / length);
}

bool Game::LoadScreenPointProjectedOnWorldPlane(const Vector& point, const Vector& plane, Vector& position) const
{
    Vector origin, direction;
    ScreenPointToWorld(point, origin, direction);
    float distance = 0.0f;
    // The result tells whether the projection succeeded; the distance along the ray is required by
    // the call but not passed on.
    return position.ProjectForwardOntoPlane(plane, origin, direction, distance);
}

void Game::WorldPositionToScreenPoint(const Vector& position, Vector& point) const
{
    const BaseCamera* camera = GetCamera();
    if (!camera)
    {
        point = Vector(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    Matrix viewProjection;
    viewProjection.Mul(camera->GetProjectionMatrix(), camera->GetViewMatrix());  // view first
    Vector p(position.x, position.y, position.z, 1.0f);
    p.Transform(viewProjection);
    if (p.w != 0.0f)
        p.Mul(1.0f / p.w);
    // Undoes the mapping of ScreenPointToWorld: clip (0.5, 0.5) gives the screen point (0.75,
    // 0.25). Depth is discarded, z is set to 0.
    point = Vector(0.5f * p.x + 0.5f, -0.5f * p.y + 0.5f, 0.0f, 1.0f);
}

bool Game::UIPointToScreenPoint(const Vector& point, Vector& out) const
{
    // The top screen of the stack defines the UI space. With no screen the call returns false and
    // leaves out untouched, so callers must check the result.
    const UIScreen* screen = ScreenStack.GetTopScreen();
    if (!screen)
        return false;
    screen->UIPointToScreenPoint(point, float(ScreenWidth), float(ScreenHeight), out);
    return true;
}

bool Game::ScreenPointToUIPoint(const Vector& point, Vector& out) const
{
    const UIScreen* screen = ScreenStack.GetTopScreen();
    if (!screen)
        return false;
    screen->ScreenPointToUIPoint(point, float(ScreenWidth), float(ScreenHeight), out);
    return true;
}

bool Game::WorldPositionToUIPoint(const Vector& position, Vector& out) const
{
    const UIScreen* screen = ScreenStack.GetTopScreen();
    const BaseCamera* camera = GetCamera();
    // Needs both the top screen and a camera; if either is missing, out keeps its old value.
    if (!screen || !camera)
        return false;
    return screen->WorldPositionToUIPoint(position, float(ScreenWidth), float(ScreenHeight),
                                          camera->GetViewMatrix(), camera->GetProjectionMatrix(), out);
}
