/*
 * Creates and destroys the one game scene and keeps its lists of entities, dwellers and items. The
 * lists hold weak pointers: an entry reads null once its entity is gone, so lookups by index may
 * return null until a removal sweeps it out. Create publishes the scene through gOstrakScene and,
 * when Lua is open, as the script global gScene; Destroy withdraws both.
 */
#include "Ostrak/Shelter/OstrakScene.h"

#include "Core/Memory.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "LuaPackages/LuaBindings.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Flow/OstrakGlobalState.h"

OstrakScene* gOstrakScene = nullptr;

OstrakScene::OstrakScene() : Shelter(new Ostrak()) {}

OstrakScene::~OstrakScene()
{
    DeleteSoundEntries();
    // The global inventory outlives the scene: its comfort listener leaves.
    delete ComfortListener;
    ComfortListener = nullptr;
    delete Shelter;
    Shelter = nullptr;
    // The helpers are held weakly and destroyed through the entity manager; one that is already
    // gone reads null and is skipped.
    for (OstrakSceneRoom& room : Rooms)
        if (Entity* helper = room.Helper.Get())
            gEntityManager.DestroyEntity(helper);
}

void OstrakScene::AddEntity(OstrakGameEntity* entity)
{
    if (!entity)
        return;
    Entities.Add(SafePointer<OstrakGameEntity>(entity));
    // Init may destroy the entity; the weak pointer tells, and AfterInit is then skipped instead
    // of being called on freed memory.
    SafePointer<OstrakGameEntity> alive(entity);
    entity->Init();
    if (alive.Get())
        entity->AfterInit();
}

void OstrakScene::RemoveEntity(OstrakGameEntity* entity)
{
    gEntityManager.DestroyEntity(entity);
    // The entity's entry reads null only after the destruction above. Going backwards keeps a
    // removal from shifting entries not yet visited.
    for (int i = Entities.Size() - 1; i >= 0; --i)
        if (!Entities[i].Get())
            Entities.Remove(i);
}

OstrakScene* OstrakScene::Create(const NameString& setupName, const NameString& setupGroupName)
{
    if (!BR_CHECK(!gOstrakScene))
        return gOstrakScene;
    gOstrakScene = new OstrakScene();
    gOstrakScene->SetupName = setupName;
    gOstrakScene->SetupGroupName = setupGroupName;
    if (gLua.IsOpen())
        LuaBindings::PublishGameObject(gLua.GetState(), "gScene", gOstrakScene, "OstrakScene");
    return gOstrakScene;
}

void OstrakScene::Destroy()
{
    OstrakScene* scene = gOstrakScene;
    // Cleared before the delete, so code run by the destructor finds no current scene instead of a
    // half-destroyed one.
    gOstrakScene = nullptr;
    delete scene;
    if (scene && gLua.IsOpen())
        LuaBindings::PublishGameObject(gLua.GetState(), "gScene", nullptr, "OstrakScene");
}

OstrakGameEntity* OstrakScene::GetHomeEntity() const
{
    Entity* home = gEntityManager.FindEntityByName("Home");
    if (!home || !TemplateRegister::GetInstance().IsA(home->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(home);
}

OstrakGameEntity* OstrakScene::GetDweller(int index) const { return Dwellers[index].Get(); }

void OstrakScene::AddDweller(OstrakGameEntity* dweller)
{
    if (dweller)
        Dwellers.Add(SafePointer<OstrakGameEntity>(dweller));
}

OstrakGameEntity* OstrakScene::FindDwellerByPersonalName(const NameString& name) const
{
    for (const SafePointer<OstrakGameEntity>& entry : Dwellers)
    {
        OstrakGameEntity* dweller = entry.Get();
        if (!dweller)
            continue;
        // Fresh for each dweller, so one that doesn't fill it in can't be matched by the name of
        // the one before.
        OstrakPersonalInfo info;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
        if (info.Name == name)
            return dweller;
    }
    return nullptr;
}

OstrakGameEntity* OstrakScene::GetItemEntity(int index) const { return ItemEntities[index].Get(); }

OstrakGameEntity* OstrakScene::GetEntity(int index) const { return Entities[index].Get(); }

void OstrakScene::LooseItemEverywhere(const NameString& name, int count)
{
    // The cast gives null both for a destroyed entry and for an entity that is no item. The count
    // applies to each item: three items and a count of 2 can lose up to 6 units.
    for (int i = 0; i < ItemEntities.Size(); ++i)
        if (auto* item = dynamic_cast<OstrakItemEntity*>(ItemEntities[i].Get()))
            item->LooseItem(name, count, true);
}

void OstrakScene::AddItemEntity(OstrakGameEntity* item)
{
    if (item)
        ItemEntities.Add(SafePointer<OstrakGameEntity>(item));
}

// The comparison with the item serves a call made while the item is still alive and its entry not
// yet null.
void OstrakScene::RemoveItemEntity(OstrakGameEntity* item)
{
    // Called from the item's destructor, when its weak references already
    // read null: those entries go with it.
    for (int i = ItemEntities.Size() - 1; i >= 0; --i)
        if (!ItemEntities[i].Get() || ItemEntities[i].Get() == item)
            ItemEntities.Remove(i);
}


