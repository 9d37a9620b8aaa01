// EntityManager: the one registry of live entities of the game thread. It
// creates entities from templates (the only way they come into being),
// destroys them, indexes them by name, GUID and multiplayer id, counts them,
// and owns the scene root, the scene's subdivision grid, the layer system,
// the entity sets and the scene's tile map; it also loads binary scenes.
// One global instance from its static initialiser to exit; game thread only.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/IdAllocator.h"
#include "Core/Matrix.h"
#include "Core/SimpleGUID.h"
#include "Engine/Scene/SimpleSubdivisionGrid.h"

class Entity;
class EntityLayerSystem;
class EntitySet;
class EntityTemplate;
class SafePointerRoot;
struct GatheringView;
struct LOSResult;
class SceneEntity;
class TileMap;
struct EntityListRecord;

// Load flags of LoadBinaryScene.
enum : uint32_t
{
    SCENELOADFLAG_KEEPTILEMAP = 1,
    SCENELOADFLAG_SEQUENCES = 2,
    SCENELOADFLAG_NONEWSCENE = 4,
};

// Variation that loads every entity of a scene.
const uint32_t SCENE_ALL_VARIATIONS = 255;

class EntityManager
{
public:
    static const uint32_t MAX_ENTITIES = 32768;
    static const int TEMPORARY_BUFFER_SIZE = 32768;
    static const uint32_t MAX_PATH_LENGTH = 4096;

    EntityManager() = default;
    // At program exit: Clear must have run; leaks are reported.
    ~EntityManager();
    EntityManager(const EntityManager&) = delete;
    EntityManager& operator=(const EntityManager&) = delete;

    // Once: the layer system, the world box (square in x and z) and the grid
    // cell size, then the first NewScene.
    void Init(const BoundingBox4& worldBox, float cellSize);
    bool IsInitialized() const { return LayerSystem != nullptr; }
    // Destroys the scene under the root (leaks are reported), then a fresh
    // root "SCENE ROOT", grid, layers and no sets.
    void NewScene();
    // Engine shutdown: the root and everything under it, sets, layers, grid.
    void Clear();

    // ---- Creation and destruction.
    // A new entity under the parent (the root when null), or null with a
    // console error (limits, missing template).
    Entity* CreateEntity(EntityTemplate* entityTemplate, Entity* parent, const Matrix& localMatrix,
                         uint32_t creationFlags, SafePointerRoot* owner = nullptr);
    Entity* CreateEntity(const char* templatePath, Entity* parent, const Matrix& localMatrix,
                         uint32_t creationFlags, SafePointerRoot* owner = nullptr);
    // Creation followed by the in-game initialisation (name, OnInit, script passes).
    Entity* CreateEntityInGame(EntityTemplate* entityTemplate, Entity* parent, const Matrix& localMatrix,
                               uint32_t creationFlags, SafePointerRoot* owner = nullptr);
    Entity* CreateEntityInGame(const SimpleGUID& templateGUID, Entity* parent, const Matrix& localMatrix,
                               uint32_t creationFlags, SafePointerRoot* owner = nullptr);
    Entity* CreateEntityInGame(const char* templatePath, Entity* parent, const Matrix& localMatrix,
                               uint32_t creationFlags, SafePointerRoot* owner = nullptr);
    void InitEntityInGame(Entity* entity);
    // A copy of the source's properties under the source's parent, with its
    // own GUID and random id; references among the cloned entities lead to
    // the clones.
    Entity* CloneEntity(Entity* source, bool recursive);
    // The entity and its subtree at once (null does nothing).
    void DestroyEntity(Entity* entity);

    // ---- Lookups.
    // Ignoring case; the first of equal names.
    Entity* FindEntityByName(const char* name) const;
    // Entities whose name equals the text exactly (not merely containing it).
    void FindEntitiesContainingName(const char* text, DynArray<Entity*>& out) const;
    Entity* FindEntityByGUID(const SimpleGUID& guid) const;
    Entity* GetEntityByMID(uint32_t id) const;
    int GetNamedEntityCount() const { return EntitiesByName.Size(); }
    Entity* GetNamedEntityByIndex(int index) const;
    Entity* GetRootEntity() const { return Root; }
    SceneEntity* GetSceneRoot() const;
    Entity* GetActiveSceneParamsEntity() const;
    const char* GetSceneFileName() const { return SceneFileName; }
    void SetSceneFileName(const char* name);
    EntityLayerSystem* GetLayerSystem() const { return LayerSystem; }
    SimpleSubdivisionGrid& GetGrid() { return Grid; }
    // The world box of an entity in the gathering's grid lists, kept by
    // reusable id in one dense array that the gathering tests before it reads
    // the entity: a scene of thousands spreads its entities over more memory
    // than the caches hold, and most of them are out of view.
    void SetCullingBox(uint32_t reusableId, const BoundingBox4& worldBox);
    const BoundingBox4& GetWorldBox() const { return WorldBox; }
    const BoundingBox4& GetReplicationBox() const { return ReplicationBox; }
    float GetCellSize() const { return CellSize; }
    uint32_t GetCreationCounter() const { return CreationCounter; }

    // ---- Tile map (owned; the previous one is deleted).
    void SetTileMap(TileMap* tileMap);
    TileMap* GetTileMap() const { return CurrentTileMap; }

    // The world's y range: the world box, the grid and the replication box.
    void SetHeightRange(float minimumY, float maximumY);
    float GetMinimumHeight() const { return WorldBox.Min.y; }
    float GetMaximumHeight() const { return WorldBox.Max.y; }

    // ---- Binary scenes (see BinaryScene.cpp). Both answer 0.
    int LoadBinarySceneFile(const char* sceneName, const char* directory, uint32_t loadFlags,
                            uint32_t serializationFlags, uint32_t variation);
    int LoadBinaryScene(const char* buffer, uint32_t size, uint32_t loadFlags, uint32_t serializationFlags,
                        uint32_t variation);
    // While a scene loads, entities join the grid only at the end.
    bool AreGridUpdatesSuspended() const { return GridUpdatesSuspended; }
    // False when the last LoadBinaryScene refused its data.
    bool GetLastLoadSucceeded() const { return LastLoadSucceeded; }

    // ---- Index maintenance used by Entity.
    void AddToNameIndex(Entity* entity);
    void RemoveFromNameIndex(Entity* entity);
    void AddToGUIDIndex(Entity* entity);
    void RemoveFromGUIDIndex(Entity* entity);
    void RegisterMultiplayerId(Entity* entity);
    void UnregisterMultiplayerId(Entity* entity);
    void IncreaseLiveCount() { ++LiveEntityCount; }
    void DecreaseLiveCount();
    uint32_t GetLiveEntityCount() const { return LiveEntityCount; }
    // The live list, newest first.
    Entity* GetFirstLiveEntity() const { return FirstLiveEntity; }
    // Appends every live entity in entity index order (GetReusableId).
    void CollectLiveEntitiesByIndex(DynArray<Entity*>& out) const;
    void LinkLiveEntity(Entity* entity);
    void UnlinkLiveEntity(Entity* entity);
    uint32_t AllocateReusableId();
    void FreeReusableId(uint32_t id);
    // One user at a time; null (after an assertion) when already reserved.
    EntityListRecord* ReserveTemporaryEntityBuffer();
    void ReleaseTemporaryEntityBuffer();

    // ---- Multiplayer ids.
    uint32_t AllocateDynamicMultiplayerId();
    uint32_t AllocateStaticMultiplayerId();
    void FreeDynamicMultiplayerId(uint32_t id);
    void ClearMultiplayerIds();
    uint32_t GetDynamicIdCount() const { return DynamicIdCount; }
    uint32_t GetStaticIdCount() const { return StaticIdCount; }
    void InitMultiplayerProperties(Entity* entity);
    void NetInitEntity(Entity* entity);
    // Depth first: every entity with a role gets "OnNetDestroy" and role 0.
    void NetDestroyEntity(Entity* entity);
    void NetDestroyScene();
    void OnEntityTornOff(Entity* entity);
    void MarkEntityDirty(Entity* entity);
    void LogMPEntities() {}

    // ---- Visible entities and grid queries (EntityGathering.cpp).
    // Fills the visible list from the grid cells of the renderer's current view.
    void GatherVisibleEntities(bool editorLayers, uint32_t renderFlags, uint32_t viewBlockMask);
    void GatherVisibleEntities(const GatheringView& view, bool editorLayers, uint32_t renderFlags,
                               uint32_t viewBlockMask);
    void HandleMouseClicks();
    void AnimateVisibleEntities(uint32_t renderFlags, uint32_t viewBlockMask);
    // Opens the renderer's gathering window for the visible entities' draw
    // (unless the flags ask for no gathering); true when it was opened.
    bool BeginVisibleGathering(uint32_t renderFlags, uint32_t viewBlockMask);
    // gatheringOpen: BeginVisibleGathering has already opened the window.
    void RenderVisibleEntities(uint32_t renderFlags, uint32_t viewBlockMask, const Vector* renderParameter,
                               bool gatheringOpen = false);
    void RenderPostPass(uint32_t renderFlags, uint32_t unused, uint32_t flagMask, uint32_t flagValue);
    void ClearVisibleEntities();
    const DynArray<Entity*>& GetVisibleEntities() const { return VisibleEntities; }
    // The list the render hooks may rearrange between gathering and drawing.
    DynArray<Entity*>& GetVisibleEntitiesForRendering() { return VisibleEntities; }
    const DynArray<Entity*>& GetPostPassEntities() const { return PostPassEntities; }
    // The nearest flag entity around a point, or null.
    Entity* GetNearestFlag(const Vector& position, float radius, Entity* excluded);
    Entity* GetNearestFlag(const Vector& position, Entity* excluded, const Vector& direction, float radius,
                           float minimumDot);
    // Line of sight from one point to another through the grid's primary
    // lists: true when free; otherwise the result names the entity hit
    // nearest (with LOSFLAG_BINARY the first hit found in distance order).
    bool LOS(const Vector& from, const Vector& to, uint32_t flags, LOSResult& result, uint32_t ignoreMask,
             Entity* ignored1, Entity* ignored2);

    // ---- Entity sets (owned).
    void AddEntitySet(EntitySet* set);
    EntitySet* CreateEntitySet();
    EntitySet* FindEntitySet(const char* name) const;
    void PruneEntitySets();
    void DeleteAllEntitySets();
    int GetEntitySetCount() const { return EntitySets.Size(); }
    EntitySet* GetEntitySet(int index) const;

private:
    // Cache prefetches of the entity fields that the gathering's tests and
    // the render walk read, issued PrefetchDistance entities ahead.
    static const int PrefetchDistance = 8;
    // The gathering does little per entity, so its fetches are issued
    // further ahead: a scene of tens of thousands outgrows the caches.
    static const int GatherPrefetchDistance = 24;
    static void PrefetchForCulling(const Entity* e);
    static void PrefetchForRendering(const Entity* e);

    DynArray<BoundingBox4> CullingBoxes;  // MAX_ENTITIES once the first is set
    DynArray<Entity*> ExtraRenderEntities;  // the render walk's list, kept for its storage

    void DestroyRoot();
    void ReportLeaks();

    char* SceneFileName = nullptr;  // owned
    Entity* Root = nullptr;
    DynArray<Entity*> EntitiesByName;  // by strcasecmp; equals in insertion order
    DynArray<Entity*> EntitiesByGUID;  // by SimpleGUID::Compare
    Entity* EntitiesByMID[4096] = {};
    uint32_t DynamicIdsInUse[3072 / 32] = {};
    uint32_t DynamicIdCount = 0;
    uint32_t StaticIdCount = 0;
    DynArray<Entity*> VisibleEntities;
    DynArray<Entity*> PostPassEntities;
    uint32_t LiveEntityCount = 0;
    Entity* FirstLiveEntity = nullptr;
    IdAllocator ReusableIds;
    BoundingBox4 WorldBox;
    BoundingBox4 ReplicationBox;
    float CellSize = 0.0f;
    SimpleSubdivisionGrid Grid;
    EntityLayerSystem* LayerSystem = nullptr;  // owned
    TileMap* CurrentTileMap = nullptr;         // owned
    DynArray<EntitySet*> EntitySets;           // owned
    EntityListRecord* TemporaryEntityBuffer = nullptr;  // owned, TEMPORARY_BUFFER_SIZE records
    uint32_t CreationCounter = 0;
    bool TemporaryEntityBufferReserved = false;
    bool LastLoadSucceeded = true;
    bool GridUpdatesSuspended = false;
    DynArray<char> CloneBuffer;  // grow-only scratch of CloneEntity
};

// The one entity manager, from its static initialiser to exit; game thread only.
extern EntityManager gEntityManager;
