/*
 * Builds and tears down the scene's entity tree and keeps the lookups into it: name and GUID
 * arrays held sorted for binary search, a linked list of live entities, and a table by multiplayer
 * id. Init prepares the layers and the grid and ends in NewScene, which puts in a fresh root;
 * Clear undoes this before exit. Creation by path or GUID resolves the template and ends in the
 * one CreateEntity that takes a template, with in-game initialisation as a further step. Entities
 * with multiplayer authority are destroyed through the Game's delayed operations, others at once.
 */
#include "Engine/Scene/EntityManager.h"

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/EntitySet.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/DelayedEntityOperation.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Scene/InGameEntitiyInitializer.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Behaviour/TileMap.h"

EntityManager gEntityManager;

namespace
{
// Orders names ignoring case, the order in which EntitiesByName is sorted; a search that compared
// with case would miss entries.
int CompareNames(const Entity* entity, const char* name)
{
    return strcasecmp(entity->GetNameText(), name);
}
// UpperBound passes the key first and LowerBound the element first, hence two comparers with the
// same order but swapped parameters.
bool GUIDLess(const SimpleGUID& guid, const Entity* entity)
{
    return guid.Compare(entity->GetGUID()) < 0;
}
bool EntityGUIDLess(const Entity* entity, const SimpleGUID& guid)
{
    return entity->GetGUID().Compare(guid) < 0;
}

// Gives an empty string for a missing template or name, so the result can go straight to a %s.
// CreateEntity needs this because it reports a bad parent before it has checked the template for
// null.
const char* TemplateNameOf(const EntityTemplate* entityTemplate)
{
    const char* name = entityTemplate ? entityTemplate->GetName() : nullptr;
    return name ? name : "";
}
}  // namespace

// Expects Clear to have run: the assertions check what Clear leaves null or empty. The temporary
// buffer is the exception, as Clear leaves it alone and it is freed here.
EntityManager::~EntityManager()
{
    BR_ASSERT(!LayerSystem);
    BR_ASSERT(!SceneFileName);
    BR_ASSERT(!Root);
    BR_ASSERT(!EntitiesByName.Size());
    // Interned names may be gone at exit: the count alone.
    if (LiveEntityCount != 0)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "LiveEntityCount: %u, First: %s", LiveEntityCount, "(at exit)");
        BR_ASSERT_INFO(LiveEntityCount==0, text);
    }
    BR_ASSERT(EntitySets.Size()==0);
    delete CurrentTileMap;
    CurrentTileMap = nullptr;
    delete[] TemporaryEntityBuffer;
    TemporaryEntityBuffer = nullptr;
}

// The cast is unchecked and relies on NewScene having stored a SceneEntity in Root. Null between
// DestroyRoot and the next NewScene.
SceneEntity* EntityManager::GetSceneRoot() const
{
    return static_cast<SceneEntity*>(Root);
}

// The layer system must exist before NewScene, which resets it. A second Init without Clear is
// reported and keeps the existing layer system.
void EntityManager::Init(const BoundingBox4& worldBox, float cellSize)
{
    BR_ASSERT(!LayerSystem);
    if (!LayerSystem)
        LayerSystem = new EntityLayerSystem();
    WorldBox = worldBox;
    // The replication box is the world box with its top capped at 200: a world reaching up to 500
    // gives 200, one reaching 150 keeps 150. The bottom and the sides are not capped.
    ReplicationBox = worldBox;
    if (ReplicationBox.Max.y > 200.0f)
        ReplicationBox.Max.y = 200.0f;
    CellSize = cellSize;
    BuildRenderGrid(worldBox, cellSize);
    NewScene();
}

// Meant to run after DestroyRoot, when a count above zero means that entities are still alive. The
// one named is the head of the live list, so the most recently linked of them.
void EntityManager::ReportLeaks()
{
    if (LiveEntityCount == 0)
        return;
    char text[4200];
    std::snprintf(text, sizeof(text), "LiveEntityCount: %u, First: %s", LiveEntityCount,
                  FirstLiveEntity ? FirstLiveEntity->GetNameText() : "");
    BR_ASSERT_INFO(LiveEntityCount==0, text);
}

void EntityManager::DestroyRoot()
{
    if (!Root)
        return;
    Entity* root = Root;
    // Cleared before the destruction starts, so code that runs during it already finds no root,
    // and a repeated call returns early.
    Root = nullptr;
    // Every entity hangs under the root, so this ends the whole scene.
    if (root->IsMultiplayerAuthority())
        gGame.ScheduleDelayedEntityOperation(root, DELAYEDENTITYOPERATION_DESTROY);
    else
        root->Destroy();
}

// Replaces the current scene with an empty one that has just a root, keeping the world box and
// cell size given earlier. Needs no Clear first, as it destroys the old root itself.
void EntityManager::NewScene()
{
    const auto start = std::chrono::steady_clock::now();
    SetTileMap(nullptr);
    SetSceneFileName(nullptr);
    DestroyRoot();
    ReportLeaks();

    // Emptied after the old root's destruction and not before it, because RemoveFromNameIndex and
    // RemoveFromGUIDIndex report an entity that they cannot find.
    EntitiesByName.Clear();
    EntitiesByGUID.Clear();
    VisibleEntities.Clear();
    PostPassEntities.Clear();
    CreationCounter = 0;

    // Made directly and not through CreateEntity, so the entity limit is not checked and
    // CreationCounter is not raised for the root.
    SceneEntity* root = new SceneEntity();
    Root = root;
    root->SetName("SCENE ROOT");

    Grid.Build(WorldBox, CellSize);
    if (LayerSystem)
        LayerSystem->Reset();
    DeleteAllEntitySets();
    gBrenilRenderer.CreateSceneSubdivisionGrid(WorldBox, CellSize);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    GameConsole::Print(1, 2, "NewScene in %f sec", seconds);
}

// Leaves no root and no layer system, so Init has to run again before the manager is used for
// another scene.
void EntityManager::Clear()
{
    DestroyRoot();
    ReportLeaks();
    CreationCounter = 0;
    SetSceneFileName(nullptr);
    SetTileMap(nullptr);
    DeleteAllEntitySets();
    delete LayerSystem;
    // Must be null afterwards: both Init and the destructor assert on it.
    LayerSystem = nullptr;
    EntitiesByName.Reset();
    EntitiesByGUID.Reset();
    VisibleEntities.Reset();
    PostPassEntities.Reset();
    ExtraRenderEntities.Reset();
    CullingBoxes.Reset();
    Grid.Reset();
}

// Stores a copy, so the caller's string need not outlive the call; null just drops the old name.
// The extra byte holds the terminator: "abc" takes 4.
void EntityManager::SetSceneFileName(const char* name)
{
    delete[] SceneFileName;
    SceneFileName = nullptr;
    if (name)
    {
        const size_t length = std::strlen(name);
        SceneFileName = new char[length + 1];
        std::memcpy(SceneFileName, name, length + 1);
    }
}

// Takes ownership of the new map and deletes the old one. Passing the current map again changes
// nothing, as the comparison keeps it from being deleted while still in use.
void EntityManager::SetTileMap(TileMap* tileMap)
{
    if (CurrentTileMap && CurrentTileMap != tileMap)
    {
        CurrentTileMap->Clear();
        delete CurrentTileMap;
    }
    CurrentTileMap = tileMap;
}

// Changes the vertical range without rebuilding the scene, and passes it to both the grid here and
// the renderer's so that they agree.
void EntityManager::SetHeightRange(float minimumY, float maximumY)
{
    WorldBox.Min.y = minimumY;
    WorldBox.Max.y = maximumY;
    Grid.SetHeightRange(minimumY, maximumY);
    gBrenilRenderer.SetSceneSubdivisionGridParameters(minimumY, maximumY);
    // Derived again from the whole world box, then capped as in Init: a range of 0 to 350 leaves
    // WorldBox at 350 and ReplicationBox at 200.
    ReplicationBox = WorldBox;
    if (ReplicationBox.Max.y > 200.0f)
        ReplicationBox.Max.y = 200.0f;
}

// ---------------------------------------------------------------------------
// Creation and destruction

Entity* EntityManager::CreateEntity(EntityTemplate* entityTemplate, Entity* parent, const Matrix& localMatrix,
                                    uint32_t creationFlags, SafePointerRoot* owner)
{
    // Remembered instead of returned at once, so that a creation with a bad parent can also report
    // a used-up id range. The result is null either way.
    bool failed = false;
    if (parent && (creationFlags & ENTITYCREATION_MULTIPLAYER_AUTHORITY) && !parent->IsMultiplayerAuthority())
    {
        GameConsole::PrintError(
            2, "CreateEntity MULTIPLAYER_AUTHORITY - parent is not replicable while child is template:%s parent:%s",
            TemplateNameOf(entityTemplate), parent->GetNameText());
        failed = true;
    }
    // The limits are checked before anything is built, so a refusal leaves nothing to undo. The
    // static and the dynamic range have separate counts, and one can be full while the other still
    // has room.
    if ((creationFlags & ENTITYCREATION_MULTIPLAYER_STATIC) && StaticIdCount >= MAX_STATIC_MULTIPLAYER_ENTITIES)
    {
        GameConsole::PrintError(
            2, "CreateEntity MULTIPLAYER_AUTHORITY - too many static multiplayer entities! Current limit: %d",
            static_cast<int>(MAX_STATIC_MULTIPLAYER_ENTITIES));
        return nullptr;
    }
    if ((creationFlags & ENTITYCREATION_MULTIPLAYER_AUTHORITY) && DynamicIdCount >= MAX_DYNAMIC_MULTIPLAYER_ENTITIES)
    {
        GameConsole::PrintError(
            2, "CreateEntity MULTIPLAYER_AUTHORITY - too many dynamic multiplayer entities! Current limit: %d",
            static_cast<int>(MAX_DYNAMIC_MULTIPLAYER_ENTITIES));
        return nullptr;
    }
    if (failed)
        return nullptr;
    if (LiveEntityCount >= MAX_ENTITIES)
    {
        GameConsole::PrintError(2, "Too many entities! Current limit: %d", static_cast<int>(MAX_ENTITIES));
        return nullptr;
    }
    // A null template fails silently here; the overloads that take a path or a GUID print their
    // own error before they get this far.
    if (!entityTemplate)
        return nullptr;
    Entity* entity = entityTemplate->CreateEntity();
    if (!entity)
        return nullptr;
    // Counts successful creations since the last NewScene or Clear; the refusals above do not
    // raise it.
    ++CreationCounter;
    entity->SetTemplate(entityTemplate, creationFlags);
    entity->SetPlayerOwner(owner);
    entity->SetLocalLocationMatrix(localMatrix);
    entity->SetParent(parent, false, true);
    if (gMultiplayerEngine)
        gMultiplayerEngine->AssignEntityId(entity);
    if (creationFlags & ENTITYCREATION_MULTIPLAYER_AUTHORITY)
    {
        // Kept out of the world until its network initialisation has run.
        entity->RaiseFlags(ENTITYFLAG_DISABLE_UPDATE, true);
        gGame.ScheduleDelayedEntityOperation(entity, DELAYEDENTITYOPERATION_NETWORKINIT);
    }
    // Runs for replicated entities too, before their queued network initialisation. In-game
    // initialisation is not part of this method: CreateEntityInGame adds it.
    entity->OnCreated();
    return entity;
}

// A null path and an unknown one end the same way, with an error and null; the null is printed as
// an empty name.
Entity* EntityManager::CreateEntity(const char* templatePath, Entity* parent, const Matrix& localMatrix,
                                    uint32_t creationFlags, SafePointerRoot* owner)
{
    EntityTemplate* entityTemplate = templatePath ? gTemplateManager.FindTemplateByName(templatePath, true) : nullptr;
    if (!entityTemplate)
    {
        GameConsole::PrintError(2, "Unable to find template: %s", templatePath ? templatePath : "");
        return nullptr;
    }
    return CreateEntity(entityTemplate, parent, localMatrix, creationFlags, owner);
}

// Creates the entity and then starts it for play. A null template returns quietly, while a failed
// creation is also reported by the check, on top of any error CreateEntity has printed.
Entity* EntityManager::CreateEntityInGame(EntityTemplate* entityTemplate, Entity* parent, const Matrix& localMatrix,
                                          uint32_t creationFlags, SafePointerRoot* owner)
{
    if (!entityTemplate)
        return nullptr;
    Entity* ent = CreateEntity(entityTemplate, parent, localMatrix, creationFlags, owner);
    if (!BR_CHECK(ent))
        return nullptr;
    // Comes before InitEntityInGame so that the multiplayer properties have been set up by the
    // time OnInit and the script passes run.
    if (ent->IsMultiplayerEntity())
        InitMultiplayerProperties(ent);
    InitEntityInGame(ent);
    return ent;
}

Entity* EntityManager::CreateEntityInGame(const SimpleGUID& templateGUID, Entity* parent, const Matrix& localMatrix,
                                          uint32_t creationFlags, SafePointerRoot* owner)
{
    EntityTemplate* entityTemplate = gTemplateManager.FindTemplateByGUID(templateGUID, true);
    if (!entityTemplate)
    {
        GameConsole::PrintError(2, "Unable to find template by guid: %s", templateGUID.ToStringUnsafe());
        return nullptr;
    }
    return CreateEntityInGame(entityTemplate, parent, localMatrix, creationFlags, owner);
}

Entity* EntityManager::CreateEntityInGame(const char* templatePath, Entity* parent, const Matrix& localMatrix,
                                          uint32_t creationFlags, SafePointerRoot* owner)
{
    EntityTemplate* entityTemplate = templatePath ? gTemplateManager.FindTemplateByName(templatePath, true) : nullptr;
    if (!entityTemplate)
    {
        GameConsole::PrintError(2, "Unable to find template: %s", templatePath ? templatePath : "");
        return nullptr;
    }
    return CreateEntityInGame(entityTemplate, parent, localMatrix, creationFlags, owner);
}

void EntityManager::InitEntityInGame(Entity* ent)
{
    if (!BR_CHECK(ent))
        return;
    // True just for the outermost call. If A's OnInit creates B in game, B's call gets false and
    // leaves the passes alone; A's call runs them at the end, when both entities have gone through
    // OnInit.
    const bool outermost = InGameEntitiyInitializer::Begin();
    ent->MakeInGameName();
    ent->OnInit();
    // The game delegate's hook queues the entity's script passes.
    if (GameDelegate* gameDelegate = gGame.GetDelegate())
        gameDelegate->OnEntityCreatedInGame(ent);
    if (outermost)
        InGameEntitiyInitializer::RunPasses();
}

// The native properties are created first, so the script function finds them in place.
void EntityManager::InitMultiplayerProperties(Entity* entity)
{
    if (!BR_CHECK(entity))
        return;
    entity->CreateMultiplayerProperties();
    entity->ExecuteScript("InitMPProperties");
}

// Copies an entity by writing its properties to a buffer and reading them back into a new entity
// of the same template and parent. Creation flags are 0 and there is no owner, so the clone does
// not request multiplayer authority. Returns the top clone, or null if it could not be created; a
// child that fails to clone is skipped without affecting that result.
Entity* EntityManager::CloneEntity(Entity* source, bool recursive)
{
    if (!source)
        return nullptr;
    // One replacement table serves the whole recursion. The call that opened it is the one that
    // closes it, after the children are cloned, so references between copied entities can be
    // matched to clones made later.
    const bool opened = EngineRTTIExtensions::BeginGUIDDeserialization();
    Entity* clone = CreateEntity(source->GetTemplate(), source->GetParent(), Matrix::ONE, 0, nullptr);
    if (clone)
    {
        clone->AssignCurrentLayer();
        EngineRTTIExtensions::AddGUIDReplacement(source->GetGUID(), clone->GetGUID(), true);
        // Flag 1 leaves out "GUID" and "Random id": the clone keeps its own.
        const uint32_t size = source->SolidSerialize(nullptr, SERIALIZATIONFLAG_SKIPTRANSIENT);
        // The first SolidSerialize, without a buffer, gives the size. The shared buffer only grows
        // here: sizes of 300, 120 and 500 resize it to 300, leave it, then resize it to 500.
        // Recursive calls can reuse it because the parent has finished reading by then.
        if (static_cast<uint32_t>(CloneBuffer.Size()) < size)
            CloneBuffer.Resize(static_cast<int>(size));
        source->SolidSerialize(CloneBuffer.GetData(), SERIALIZATIONFLAG_SKIPTRANSIENT);
        // The end comes from size and not from the buffer's length, since a longer buffer still
        // holds bytes of an earlier clone past that point.
        clone->SolidDeserialize(CloneBuffer.GetData(), CloneBuffer.GetData() + size, SERIALIZATIONFLAG_SKIPTRANSIENT);
        clone->CopyRenderingState(source);
        if (recursive)
        {
            // The clones of the children hang under the source until the
            // references are resolved, so only the original children count.
            DynArray<Entity*> children;
            for (int i = 0; i < source->GetChildrenCount(); ++i)
                children.Add(source->GetChild(i));
            for (Entity* child : children)
                CloneEntity(child, true);
        }
    }
    if (opened)
        EngineRTTIExtensions::EndGUIDDeserialization();
    return clone;
}

void EntityManager::DestroyEntity(Entity* entity)
{
    if (!entity)
        return;
    // A replicated entity stays until the Game runs its delayed operations.
    if (entity->IsMultiplayerAuthority())
    {
        // The multiplayer engine hears of it at once, while the entity itself is still there until
        // the delayed operation runs.
        if (gMultiplayerEngine)
            gMultiplayerEngine->OnEntityDestroyed(entity);
        gGame.ScheduleDelayedEntityOperation(entity, DELAYEDENTITYOPERATION_DESTROY);
    }
    else
        entity->Destroy();
}

// ---------------------------------------------------------------------------
// Name index

void EntityManager::AddToNameIndex(Entity* entity)
{
    char name[MAX_PATH_LENGTH];
    std::snprintf(name, sizeof(name), "%s", entity->GetNameText());
    auto less = [](const char* key, const Entity* e) { return strcasecmp(key, e->GetNameText()) < 0; };
    // UpperBound puts the entity after those with an equal name. With "Box" indexed first and
    // "box" second, FindEntityByName returns "Box" for either spelling.
    const int ind = EntitiesByName.UpperBound(static_cast<const char*>(name), less);
    EntitiesByName.Insert(ind, entity);
}

// Searches by the entity's present name, so it must be called before a rename, with AddToNameIndex
// after it; otherwise the search looks in the wrong place.
void EntityManager::RemoveFromNameIndex(Entity* entity)
{
    const char* name = entity->GetNameText();
    auto less = [](const Entity* e, const char* key) { return strcasecmp(e->GetNameText(), key) < 0; };
    auto cmp = [&](const Entity* e) { return CompareNames(e, name); };
    int ind = EntitiesByName.LowerBound(name, less);
    // Checks that the neighbour before the run sorts strictly lower, which fails when the array
    // has lost its order, for instance through a name changed while indexed.
    BR_ASSERT(ind<=0 || cmp(EntitiesByName[ind-1])<0);
    // Names need not be unique, so the run of equal names is walked until the pointer itself
    // matches.
    for (; ind < EntitiesByName.Size() && cmp(EntitiesByName[ind]) == 0; ++ind)
        if (EntitiesByName[ind] == entity)
        {
            EntitiesByName.Remove(ind);
            return;
        }
    BR_ASSERT_INFO(false && "Entity is not in the name index", name);
}

// Ignores case and returns the first of several equal names, in the order they were indexed. Null
// for a null or unknown name.
Entity* EntityManager::FindEntityByName(const char* name) const
{
    if (!name)
        return nullptr;
    BR_ASSERT_INFO(strlen(name) < MAX_PATH_LENGTH, "EntityManager:FindEntityByName: name is too long");
    auto less = [](const Entity* e, const char* key) { return strcasecmp(e->GetNameText(), key) < 0; };
    const int ind = EntitiesByName.LowerBound(name, less);
    if (ind < EntitiesByName.Size() && CompareNames(EntitiesByName[ind], name) == 0)
        return EntitiesByName[ind];
    return nullptr;
}

// Appends to out the entities whose whole name equals the text, case included, and keeps what out
// already held. With "door", "Door" and "Door2" indexed, "Door" gives one entity.
void EntityManager::FindEntitiesContainingName(const char* text, DynArray<Entity*>& out) const
{
    if (!text)
        return;
    BR_ASSERT_INFO(strlen(text) < MAX_PATH_LENGTH, "EntityManager:FindEntitiesContainingName: name is too long");
    // Equal names are equal ignoring case too: only that run can match.
    auto less = [](const Entity* e, const char* key) { return strcasecmp(e->GetNameText(), key) < 0; };
    for (int ind = EntitiesByName.LowerBound(text, less);
         ind < EntitiesByName.Size() && CompareNames(EntitiesByName[ind], text) == 0; ++ind)
        if (std::strcmp(EntitiesByName[ind]->GetNameText(), text) == 0)
            out.Add(EntitiesByName[ind]);
}

// The index is a position in name order, so it shifts when entities are added, removed or renamed
// and should not be kept.
Entity* EntityManager::GetNamedEntityByIndex(int index) const
{
    if (!BR_CHECK(index >= 0 && index < EntitiesByName.Size()))
        return nullptr;
    return EntitiesByName[index];
}

// ---------------------------------------------------------------------------
// GUID index

void EntityManager::AddToGUIDIndex(Entity* entity)
{
    const SimpleGUID& guid = entity->GetGUID();
    // Entities sharing a GUID stay in the order they were indexed, so FindEntityByGUID returns the
    // earliest. As in the name index, the GUID must not change while the entity is indexed.
    const int ind = EntitiesByGUID.UpperBound(guid, GUIDLess);
    auto cmp = [&](const Entity* other) { return guid.Compare(other->GetGUID()); };
    // A duplicate GUID is reported and still indexed.
    BR_ASSERT(ind<=0 || cmp(EntitiesByGUID[ind-1])>0);
    EntitiesByGUID.Insert(ind, entity);
}

void EntityManager::RemoveFromGUIDIndex(Entity* entity)
{
    const SimpleGUID& guid = entity->GetGUID();
    // Among entities sharing the GUID, remove this one.
    for (int ind = EntitiesByGUID.LowerBound(guid, EntityGUIDLess);
         ind < EntitiesByGUID.Size() && EntitiesByGUID[ind]->GetGUID() == guid; ++ind)
        if (EntitiesByGUID[ind] == entity)
        {
            EntitiesByGUID.Remove(ind);
            return;
        }
    BR_ASSERT_INFO(false && "EntitiesByGUID[ind]==ent", entity->GetNameText());
}

Entity* EntityManager::FindEntityByGUID(const SimpleGUID& guid) const
{
    const int ind = EntitiesByGUID.LowerBound(guid, EntityGUIDLess);
    if (ind < EntitiesByGUID.Size() && EntitiesByGUID[ind]->GetGUID() == guid)
        return EntitiesByGUID[ind];
    return nullptr;
}

Entity* EntityManager::GetActiveSceneParamsEntity() const
{
    const SceneEntity* root = GetSceneRoot();
    if (!root || root->ActiveSceneParamBox.IsZero())
        return nullptr;
    Entity* entity = FindEntityByGUID(root->ActiveSceneParamBox);
    // The root stores just a GUID, which may belong to an entity that is gone or of another type;
    // both cases give null.
    return entity && entity->GetTypeId() == ENTITY_SCENEPARAMBOX ? entity : nullptr;
}

// ---------------------------------------------------------------------------
// Live list, reusable ids and the temporary buffer

void EntityManager::DecreaseLiveCount()
{
    // Guards the count against dropping below zero, where an unsigned value would wrap and make
    // CreateEntity refuse new entities.
    if (BR_CHECK(LiveEntityCount>0))
        --LiveEntityCount;
}

// Puts the entity at the head, which takes constant time and makes FirstLiveEntity the newest one.
void EntityManager::LinkLiveEntity(Entity* entity)
{
    entity->NextLive = FirstLiveEntity;
    entity->PreviousLive = nullptr;
    if (FirstLiveEntity)
        FirstLiveEntity->PreviousLive = entity;
    FirstLiveEntity = entity;
    IncreaseLiveCount();
}

void EntityManager::UnlinkLiveEntity(Entity* entity)
{
    // Without a predecessor the entity is the head, and the head moves on. With C, B, A in the
    // list, removing B links C to A in both directions.
    if (entity->PreviousLive)
        entity->PreviousLive->NextLive = entity->NextLive;
    else if (FirstLiveEntity == entity)
        FirstLiveEntity = entity->NextLive;
    if (entity->NextLive)
        entity->NextLive->PreviousLive = entity->PreviousLive;
    entity->NextLive = entity->PreviousLive = nullptr;
    DecreaseLiveCount();
}

void EntityManager::CollectLiveEntitiesByIndex(DynArray<Entity*>& out) const
{
    // Entries already in out stay in front and unsorted; the range to order starts behind them.
    // The pointers are taken after the additions because growing the array may move its storage.
    const int first = out.Size();
    for (Entity* e = FirstLiveEntity; e; e = e->GetNextLive())
        out.Add(e);
    Entity** begin = out.GetData() + first;
    Entity** end = out.GetData() + out.Size();
    auto byIndex = [](const Entity* a, const Entity* b) { return a->GetReusableId() < b->GetReusableId(); };
    // New entities go to the front of the live list, so a scene created in
    // one go lists them by falling index: reversing is then enough.
    if (std::is_sorted(begin, end, [&](const Entity* a, const Entity* b) { return byIndex(b, a); }))
        std::reverse(begin, end);
    else
        std::sort(begin, end, byIndex);
}

uint32_t EntityManager::AllocateReusableId()
{
    return static_cast<uint32_t>(ReusableIds.Allocate());
}

void EntityManager::FreeReusableId(uint32_t id)
{
    ReusableIds.Free(static_cast<int32_t>(id));
}

// Lends one shared buffer to one user at a time; a second request before the release is reported
// and gets null. The buffer is allocated on first use and kept until the destructor.
EntityListRecord* EntityManager::ReserveTemporaryEntityBuffer()
{
    if (!BR_CHECK(!TemporaryEntityBufferReserved))
        return nullptr;
    if (!TemporaryEntityBuffer)
        TemporaryEntityBuffer = new EntityListRecord[TEMPORARY_BUFFER_SIZE];
    TemporaryEntityBufferReserved = true;
    return TemporaryEntityBuffer;
}

void EntityManager::ReleaseTemporaryEntityBuffer()
{
    BR_ASSERT(TemporaryEntityBufferReserved);
    // The records are neither freed nor cleared, so the next user may find old contents.
    TemporaryEntityBufferReserved = false;
}

// ---------------------------------------------------------------------------
// Multiplayer ids

void EntityManager::RegisterMultiplayerId(Entity* entity)
{
    const uint32_t mid = entity->GetMultiplayerId();
    if (!BR_CHECK(mid < NULL_ENTITY_MULTIPLAYER_ID))
        return;
    if (Entity* old = EntitiesByMID[mid])
    {
        GameConsole::Print(4, 7, "Entity already in lookup mid:%d newEntName:%s oldEntName:%s", static_cast<int>(mid),
                           entity->GetNameText(), old->GetNameText());
        BR_ASSERT(false && "Entity already in lookup");
    }
    EntitiesByMID[mid] = entity;
}

void EntityManager::UnregisterMultiplayerId(Entity* entity)
{
    const uint32_t mid = entity->GetMultiplayerId();
    if (!BR_CHECK(mid < NULL_ENTITY_MULTIPLAYER_ID && EntitiesByMID[mid]))
        return;
    if (EntitiesByMID[mid] != entity)
    {
        GameConsole::Print(4, 7, "Removing wrong entity from lookup mid:%d newEntName:%s oldEntName:%s",
                           static_cast<int>(mid), entity->GetNameText(), EntitiesByMID[mid]->GetNameText());
        BR_ASSERT(false && "Removing wrong entity from lookup");
    }
    EntitiesByMID[mid] = nullptr;
}

Entity* EntityManager::GetEntityByMID(uint32_t id) const
{
    const bool validMID = id < MAX_MULTIPLAYER_ENTITIES;
    if (!BR_CHECK(validMID))
        return nullptr;
    return EntitiesByMID[id];
}

uint32_t EntityManager::AllocateDynamicMultiplayerId()
{
    // The limit doubles as "none found", since valid dynamic ids lie below it.
    uint32_t freeID = MAX_DYNAMIC_MULTIPLAYER_ENTITIES;
    for (uint32_t word = 0; word < MAX_DYNAMIC_MULTIPLAYER_ENTITIES / 32; ++word)
        if (DynamicIdsInUse[word] != 0xFFFFFFFFu)
        {
            uint32_t bit = 0;
            // Finds the lowest clear bit. With word 0 full and word 1 ending in binary 1011, bit 2
            // is the first free one and the id is 1 * 32 + 2 = 34. A freed low id is therefore
            // handed out again soon.
            while (DynamicIdsInUse[word] & (1u << bit))
                ++bit;
            freeID = word * 32 + bit;
            break;
        }
    if (!BR_CHECK(freeID < MAX_DYNAMIC_MULTIPLAYER_ENTITIES))
    {
        BR_ASSERT(freeID != NULL_ENTITY_MULTIPLAYER_ID);
        return NULL_ENTITY_MULTIPLAYER_ID;
    }
    DynamicIdsInUse[freeID / 32] |= 1u << (freeID % 32);
    // The count must follow the bits, as CreateEntity reads it to refuse a creation. The id is
    // just reserved here; RegisterMultiplayerId fills the lookup table.
    ++DynamicIdCount;
    return freeID;
}

uint32_t EntityManager::AllocateStaticMultiplayerId()
{
    // Static ids start right after the dynamic range and rise by one: with three in use the next
    // is MAX_DYNAMIC_MULTIPLAYER_ENTITIES + 3. They are not given back singly; ClearMultiplayerIds
    // restarts the numbering.
    if (StaticIdCount < MAX_STATIC_MULTIPLAYER_ENTITIES)
        return MAX_DYNAMIC_MULTIPLAYER_ENTITIES + StaticIdCount++;
    const uint32_t freeID = NULL_ENTITY_MULTIPLAYER_ID;
    BR_ASSERT(freeID != NULL_ENTITY_MULTIPLAYER_ID);
    return freeID;
}

void EntityManager::FreeDynamicMultiplayerId(uint32_t mid)
{
    // The null id is accepted and ignored, so an entity that got no id can be passed through here.
    // A static id is reported and refused.
    if (!BR_CHECK(mid == NULL_ENTITY_MULTIPLAYER_ID || mid < MAX_DYNAMIC_MULTIPLAYER_ENTITIES))
        return;
    if (mid == NULL_ENTITY_MULTIPLAYER_ID)
        return;
    // The entity must have left the lookup table before its id is freed, or the next owner of the
    // id would meet it there.
    BR_ASSERT(!EntitiesByMID[ mid ]);
    const uint32_t bit = 1u << (mid % 32);
    // Testing the bit first keeps a repeated free from lowering the count twice. Id 70 is bit 6 of
    // word 2.
    if (DynamicIdsInUse[mid / 32] & bit)
    {
        DynamicIdsInUse[mid / 32] &= ~bit;
        --DynamicIdCount;
    }
}

void EntityManager::ClearMultiplayerIds()
{
    for (uint32_t mid = 0; mid < MAX_MULTIPLAYER_ENTITIES; ++mid)
        if (Entity* entity = EntitiesByMID[mid])
            entity->SetMultiplayerId(NULL_ENTITY_MULTIPLAYER_ID);
    std::memset(DynamicIdsInUse, 0, sizeof(DynamicIdsInUse));
    DynamicIdCount = StaticIdCount = 0;
}

void EntityManager::NetInitEntity(Entity* ent)
{
    if (BR_CHECK(ent))
        InGameEntitiyInitializer::OnNetInit(ent);
}

// Goes through the children before the entity itself, and also through entities that are not
// multiplayer ones, since replicated ones may hang below them.
void EntityManager::NetDestroyEntity(Entity* ent)
{
    if (!BR_CHECK(ent))
        return;
    for (int i = 0; i < ent->GetChildrenCount(); ++i)
        NetDestroyEntity(ent->GetChild(i));
    if (ent->IsMultiplayerEntity())
    {
        InGameEntitiyInitializer::OnNetDestroy(ent);
        // Reset after OnNetDestroy, so the role is still set when that call starts.
        ent->SetMultiplayerRole(ENTITYROLE_NONE);
    }
}

void EntityManager::NetDestroyScene()
{
    if (Root)
        NetDestroyEntity(Root);
}

// The multiplayer engine is told in either case, but the delayed tear-off is queued just for an
// entity with authority.
void EntityManager::OnEntityTornOff(Entity* ent)
{
    if (!BR_CHECK(ent))
        return;
    if (gMultiplayerEngine)
        gMultiplayerEngine->TearOffEntity(ent);
    if (ent->IsMultiplayerAuthority())
        gGame.ScheduleDelayedEntityOperation(ent, DELAYEDENTITYOPERATION_TEAROFF);
}

void EntityManager::MarkEntityDirty(Entity* entity)
{
    if (gMultiplayerEngine)
        gMultiplayerEngine->MarkEntityDirty(entity);
}

// ---------------------------------------------------------------------------
// Entity sets

void EntityManager::AddEntitySet(EntitySet* set)
{
    if (BR_CHECK(set))
        EntitySets.Add(set);
}

EntitySet* EntityManager::CreateEntitySet()
{
    EntitySet* set = new EntitySet();
    set->InitNew();
    EntitySets.Add(set);
    return set;
}

// Returns the first set whose name matches ignoring case; sets without a name are passed over.
EntitySet* EntityManager::FindEntitySet(const char* name) const
{
    if (!name)
        return nullptr;
    for (EntitySet* set : EntitySets)
        if (set->GetName() && strcasecmp(set->GetName(), name) == 0)
            return set;
    return nullptr;
}

void EntityManager::PruneEntitySets()
{
    // The index advances only when a set is kept. After a removal the same position is looked at
    // again, as another set may now be there. Pointers to emptied sets and indices from before the
    // call are no longer valid.
    for (int i = 0; i < EntitySets.Size();)
    {
        EntitySet* set = EntitySets[i];
        set->PruneMembers();
        if (set->Entities.Size() == 0)
        {
            delete set;
            EntitySets.RemoveFast(i);
        }
        else
            ++i;
    }
}

void EntityManager::DeleteAllEntitySets()
{
    for (EntitySet* set : EntitySets)
        delete set;
    EntitySets.Clear();
}

EntitySet* EntityManager::GetEntitySet(int index) const
{
    if (!BR_CHECK(index >= 0 && index < EntitySets.Size()))
        return nullptr;
    return EntitySets[index];
}
