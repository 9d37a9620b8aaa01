// OstrakScene: the game scene object, present while a game scene runs
// (gOstrakScene, null otherwise). The game delegate creates it once the
// scene's entities are initialised and destroys it when the next switch
// begins. This form keeps the scene's game entities (it initialises each
// entity it is given and updates every live one once per logic step), the
// dwellers and the scene's global AI blackboard. The shelter (rooms, cells,
// occluders) grows here later. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/Entities/AIBlackboard.h"

class OstrakGameEntity;

class OstrakScene
{
public:
    OstrakScene() = default;
    ~OstrakScene() = default;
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
    // (entities added meanwhile are updated from the next step on).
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

private:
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
};

// The running game scene, or null outside a game scene.
extern OstrakScene* gOstrakScene;
