// OstrakScene: the game scene object, present while a game scene runs
// (gOstrakScene, null otherwise). The game delegate creates it once the
// scene's entities are initialised and destroys it when the next switch
// begins. This form keeps the scene's game entities (it initialises each
// entity it is given and updates every live one once per logic step), the
// dwellers and the scene's global AI blackboard. InitLevel derives the
// level's geometry: occluder rectangles from the meshes, the shelter graph
// from the rooms, the floor levels and rooms of the cross-section (x along
// the shelter, z height) with their exits. Game thread only.
#pragma once

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Scene/Entity.h"
#include "Ostrak/Entities/AIBlackboard.h"

class Entity;
class Ostrak;
class OstrakGameEntity;
class OstrakRoomEntity;
class OstrakSoundEntry;

// A rectangle of the x-z plane that hides what lies behind it.
struct OstrakOccluder
{
    float Left = 0.0f;
    float Bottom = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    bool Enabled = true;
    bool Peep = false;
    float PeepTime = 0.0f;
};

// A walking node through which one leaves a room.
struct OstrakRoomExit
{
    Vector Position{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t Node = -1;
    // The room the node lies in; -1 when none.
    int32_t Room = -1;
};

// A room of the shelter's cross-section: between two walls of one level.
struct OstrakSceneRoom
{
    BoundingBox4 Box;
    int32_t Level = 0;
    bool Discovered = false;
    bool Lit = false;
    DynArray<OstrakRoomExit> Exits;
    DynArray<uint32_t> Nodes;
    SafePointer<Entity> Helper;
};

// The rooms of one floor level, by increasing x.
struct OstrakSceneLevel
{
    DynArray<int32_t> Rooms;
};

class OstrakScene
{
public:
    // Creates the empty shelter graph.
    OstrakScene();
    ~OstrakScene();
    OstrakScene(const OstrakScene&) = delete;
    OstrakScene& operator=(const OstrakScene&) = delete;

    // Creates the one game scene and sets gOstrakScene (asserted to be null;
    // an existing scene is kept and returned). The two names select a scene
    // setup; empty for the plain scene.
    static OstrakScene* Create(const NameString& setupName, const NameString& setupGroupName);
    // Destroys the game scene and clears gOstrakScene (nothing without one).
    static void Destroy();

    // Appends the entity to the entity list, then its Init and AfterInit.
    void AddEntity(OstrakGameEntity* entity);
    // One logic step: Update of every live entity of the list, in order
    // (entities added meanwhile are updated from the next step on), then
    // the sound entries' step with the step's game time.
    void Tick();
    // Destroys the entity and drops dead entries from the list.
    void RemoveEntity(OstrakGameEntity* entity);
    int GetEntityCount() const { return Entities.Size(); }
    // The paused step: nothing to do.
    void OnPauseTick() {}
    // Debug drawing of paths and cells: nothing yet.
    void DrawDebug() {}

    // The entity named "Home" when it is a game entity; null otherwise.
    OstrakGameEntity* GetHomeEntity() const;

    // Dwellers, in the order they joined; entries of destroyed dwellers are null.
    void AddDweller(OstrakGameEntity* dweller);
    int GetDwellerCount() const { return Dwellers.Size(); }
    OstrakGameEntity* GetDweller(int index) const;
    // The dweller whose personal record (OSTRAK_EVENT_GETPERSONALINFO_SIMPLE)
    // carries the name; null when none.
    OstrakGameEntity* FindDwellerByPersonalName(const NameString& name) const;

    // Item entities add themselves once per initialisation and leave at
    // their destruction; comfort sources likewise, by comfort class.
    void AddItemEntity(OstrakGameEntity* item);
    void RemoveItemEntity(OstrakGameEntity* item);
    int GetItemEntityCount() const { return ItemEntities.Size(); }
    OstrakGameEntity* GetItemEntity(int index) const;
    void AddComfortSource(OstrakGameEntity* item, const NameString& comfortClass);
    void RemoveComfortSource(OstrakGameEntity* item);
    int GetComfortSourceCount() const { return ComfortSources.Size(); }
    // Set once the scene has started.
    bool IsReady() const { return Ready; }
    void SetReady(bool ready) { Ready = ready; }

    // The blackboard shared by every character of the scene.
    AIBlackboard& GetGlobalBlackboard() { return GlobalBlackboard; }

    // ---- Level initialisation (once per level, after its entities exist).
    void InitLevel();
    // Occluders of a mesh with box collision: the pairs of hierarchy nodes
    // "Occlusion01"/"Occlusion02", "Occlusion03"/"Occlusion04"... (to the
    // first incomplete pair), else the mesh's box.
    void ExtractHierarchyOccluders(Entity* mesh);
    void AddFallOccluder(Entity* mesh);
    // Joins touching rectangles of equal height or width (within 0.1) until
    // nothing joins; logs the counts before and after.
    void MergeStaticOccluders();
    void MergeFallOccluders();
    // Floors (wider than high) give the levels, 4 units apart; walls split
    // each level's walking-node range into rooms; then the rooms' nodes,
    // helpers and exits.
    void BuildLevelsAndRooms();
    void MarkLitRooms();
    // Every item tagged "Door" within sqrt(0.1) of a walking node becomes
    // that node's door.
    void RegisterDoors();
    // Every dweller not tagged "NOREPOSITION" to its nearest enabled node.
    void RepositionDwellers();
    // The entity "CameraCenter", else the centre of the shelter's bounds.
    Vector GetCameraCenter() const;
    // The index of the first room whose box holds the point (x, 0, z); -1.
    int FindRoomIndexAt(float x, float z) const;
    // The merging of both lists; the message (initial and final count)
    // goes to the log unless null.
    static void MergeOccluders(DynArray<OstrakOccluder>& occluders, const char* message);

    Ostrak* GetShelter() const { return Shelter; }
    DynArray<OstrakOccluder>& GetStaticOccluders() { return StaticOccluders; }
    DynArray<OstrakOccluder>& GetDynamicOccluders() { return DynamicOccluders; }
    DynArray<OstrakOccluder>& GetFallOccluders() { return FallOccluders; }
    const DynArray<OstrakSceneRoom>& GetRooms() const { return Rooms; }
    const OstrakSceneLevel* GetLevel(int index) const
    {
        return index >= 0 && index < Levels.Size() ? &Levels[index] : nullptr;
    }
    uint32_t GetLevelCount() const { return LevelCount; }
    float GetMinLevel() const { return MinLevel; }
    float GetMaxLevel() const { return MaxLevel; }
    int GetRoomEntityCount() const { return RoomEntities.Size(); }
    OstrakRoomEntity* GetRoomEntity(int index) const;
    const BoundingBox4& GetSceneBox() const { return SceneBox; }
    const Vector& GetSceneCenter() const { return SceneCenter; }
    bool IsLevelInitialised() const { return LevelInitialised; }
    Entity* GetSceneParamBox() const { return SceneParamBox.Get(); }

    // ---- Sound entries (OstrakSceneSound.cpp).
    // A new noise of the sound parameters' record of that name, owned by the
    // scene, at the position (with an owner whose position has w 0: at the
    // owner's sound position), playing soundName or the record's sound;
    // null when no record has the name.
    OstrakSoundEntry* StartSound(const Vector& position, OstrakGameEntity* owner, const NameString& paramsName,
                                 const NameString& soundName);
    // Stops the entry's sound and takes it off the owner's and the scene's
    // lists; the scene's own entries are deleted, a script's stay Lua's.
    // Nothing for null.
    void FinishSound(OstrakSoundEntry* entry);
    // The scene tick's step of the sound entries: each ticks once; an
    // expired one leaves its owner's list and is deleted (its sound plays
    // on), the last entry taking its slot.
    void TickSoundEntries(float dt);
    int GetSoundEntryCount() const { return SoundEntries.Size(); }
    OstrakSoundEntry* GetSoundEntry(int index) const { return SoundEntries[index]; }

private:
    // Deletes every sound entry left (the destructor).
    void DeleteSoundEntries();

    // Level-start steps of systems that join the game later: the dwellers'
    // and Home's global item modifiers (not on scavenges), the comfort of
    // the global inventory, the level's speakable comments and the trigger
    // timeline. Each does nothing until its system exists.
    void ApplyGlobalItemModifiers() {}
    void RecountInventoryComfort() {}
    void ResetSpeakableCommentsAndTimeline() {}

    DynArray<SafePointer<OstrakGameEntity>> Entities;
    DynArray<SafePointer<OstrakGameEntity>> Dwellers;
    DynArray<SafePointer<OstrakGameEntity>> ItemEntities;
    struct ComfortSource
    {
        SafePointer<OstrakGameEntity> Item;
        NameString ComfortClass;
    };
    DynArray<ComfortSource> ComfortSources;
    bool Ready = false;
    NameString SetupName;
    NameString SetupGroupName;
    AIBlackboard GlobalBlackboard;

    Ostrak* Shelter = nullptr;  // owned
    DynArray<OstrakOccluder> StaticOccluders;
    DynArray<OstrakOccluder> DynamicOccluders;
    DynArray<OstrakOccluder> FallOccluders;
    DynArray<OstrakSceneRoom> Rooms;
    DynArray<OstrakSceneLevel> Levels;
    uint32_t LevelCount = 0;
    float MinLevel = 0.0f;
    float MaxLevel = 0.0f;
    DynArray<SafePointer<OstrakRoomEntity>> RoomEntities;
    bool LevelInitialised = false;
    BoundingBox4 SceneBox{Vector(-1.0f, -1.0f, -1.0f, 1.0f), Vector(1.0f, 1.0f, 1.0f, 1.0f)};
    Vector SceneCenter{0.0f, 0.0f, 0.0f, 0.0f};
    SafePointer<Entity> SceneParamBox;
    DynArray<OstrakSoundEntry*> SoundEntries;  // owned
};

// The running game scene, or null outside a game scene.
extern OstrakScene* gOstrakScene;
