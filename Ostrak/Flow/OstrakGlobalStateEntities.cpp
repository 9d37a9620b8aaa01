// The global state's capture and restore of a scene's savable entities:
// each entity's own compact form and its state-keeping components' forms in
// one record, matched back by GUID and template after the scene is loaded
// fresh from its file; the scene-setup selection and the shelter's restore.
#include "Ostrak/Flow/OstrakGlobalState.h"

#include <algorithm>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Matrix.h"
#include "Core/Memory.h"
#include "Core/SafePointer.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakScenePreprocessor.h"

namespace
{
// Serialisation flag of entity and component states.
constexpr uint32_t STATE_FLAGS = 1;
// Component records an entity state can hand out (the used mask's size
// less one).
constexpr int MAX_COMPONENT_RECORDS = 1023;
// Entities created back from their templates.
constexpr uint32_t RESTORE_CREATION_FLAGS = 2;

bool IsGameEntity(const Entity* entity)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY);
}

// The object's compact form, measured then written, into the byte array.
void WriteStateData(RTTIPropertiesBase& object, DynArray<uint8_t>& data)
{
    data.Reset();
    // A null target makes the serialiser count bytes without writing. The object must not change
    // before the second call, which relies on this size for its buffer.
    const uint32_t size = object.SolidSerialize(nullptr, STATE_FLAGS);
    data.Resize(static_cast<int>(size));
    if (size > 0)
        object.SolidSerialize(reinterpret_cast<char*>(data.GetData()), STATE_FLAGS);
}

// Reads the stored form within its length. Bytes that do not read leave the
// object as it was (its form before the attempt is read back) and are
// reported under the label.
bool ReadStateData(RTTIPropertiesBase& object, const DynArray<uint8_t>& data, const char* label)
{
    const char* begin = reinterpret_cast<const char*>(data.GetData());
    const char* end = begin + data.Size();
    if (data.Size() == 0)
        begin = end = "";
    DynArray<uint8_t> before;
    // A read that fails halfway may already have overwritten some members, so the present form is
    // saved first.
    WriteStateData(object, before);
    const uint32_t used = object.SolidDeserialize(begin, end, STATE_FLAGS);
    if (used != RTTI_READ_FAILED)
        return true;
    const char* back = reinterpret_cast<const char*>(before.GetData());
    if (before.Size() > 0)
        object.SolidDeserialize(back, back + before.Size(), STATE_FLAGS);
    GameConsole::PrintWarning(0, "Stored state of %s could not be read (%d bytes) - kept as loaded", label,
                              data.Size());
    return false;
}

const char* EntityLabel(const Entity* entity)
{
    const char* name = entity ? entity->GetNameText() : nullptr;
    return name && name[0] ? name : "entity";
}

// Every layer of the group and of its descendants.
void CollectLayers(const EntityLayerGroup* group, DynArray<const EntityLayer*>& out)
{
    if (!group)
        return;
    for (const EntityLayer* layer : group->Layers)
        out.Add(layer);
    for (const EntityLayerGroup* child : group->Children)
        CollectLayers(child, out);
}

bool Contains(const DynArray<const EntityLayer*>& layers, const EntityLayer* layer)
{
    for (const EntityLayer* entry : layers)
        if (entry == layer)
            return true;
    return false;
}

const EntityLayer* LayerOf(const Entity* entity)
{
    // Layer ids start at 1 and the table at 0: id 3 is slot 2. Id 0 and ids above
    // MAX_ENTITY_LAYERS give null, which the caller takes as being on no layer.
    const uint8_t id = entity->GetLayer();
    return id > 0 && id <= MAX_ENTITY_LAYERS ? EntityLayer::LayersById[id - 1] : nullptr;
}

bool HasSetupName(const DynArray<NameString>& names, const char* groupName)
{
    for (const NameString& name : names)
        if (std::strcmp(name.GetTextSafe(), groupName ? groupName : "") == 0)
            return true;
    return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// Capture

bool OstrakGlobalState::IsSavableEntity(Entity* entity)
{
    if (!IsGameEntity(entity))
        return false;
    const OstrakGameEntity* game = static_cast<const OstrakGameEntity*>(entity);
    const OstrakGameEntityTemplate* t = game->GetGameTemplate();
    return (t && t->Savable) || game->IsSavable();
}

uint32_t OstrakGlobalState::GetComponentSaveStateCount(const OstrakComponent* component)
{
    // Capture writes one record for a component with any value but zero; RestoreComponentStates
    // adds the values up to learn how many records it should expect.
    return component ? component->HasSaveState() : 0u;
}

void OstrakGlobalState::CaptureEntityState(OstrakGameStateEntityState& record, OstrakGameEntity* entity)
{
    record.GUID = entity->GetGUID();
    const EntityTemplate* t = entity->GetTemplate();
    record.TemplateGUID = t ? t->GetGUID() : SimpleGUID();
    // Called before the entity and its components are written, so whatever the hook changes is in
    // the record.
    entity->OnBeforeStateSave();
    WriteStateData(*entity, record.StateData);
    record.ComponentData.Reset();
    // No component name or id is written; a record's place in the list is the link back.
    // RestoreComponentStates therefore depends on the components standing in the same order after
    // a load.
    for (OstrakComponent* component : entity->GetHost().GetComponents())
        if (GetComponentSaveStateCount(component) != 0)
        {
            record.ComponentData.Add(OstrakGameStateCompomenetState());
            WriteStateData(*component, record.ComponentData[record.ComponentData.Size() - 1].StateData);
        }
}

void OstrakGlobalState::SaveEntityStates(OstrakGameStateEntityContainer& container)
{
    // Removes the records of the last capture, otherwise entities would be listed twice; those
    // flagged FLAG_SCAVENGING belong to entities that are away and are kept.
    DropSceneRecords(container, true);
    // Oldest first, not by id: a scene and the entities its restore makes
    // come in the same order whichever ids earlier scenes freed, so a game
    // loaded and saved again lists its records as the save did.
    DynArray<Entity*> live;
    for (Entity* entity = gEntityManager.GetFirstLiveEntity(); entity; entity = entity->GetNextLive())
        live.Add(entity);
    std::reverse(live.GetData(), live.GetData() + live.Size());
    for (Entity* entity : live)
    {
        if (!IsSavableEntity(entity))
            continue;
        // A GUID may occur once per container. The kept away records count too, so an entity that
        // is back in the scene must no longer have a flagged record when this runs.
        BR_ASSERT_INFO(!GetEntityState(container, entity->GetGUID()), "!GetEntityState(ke->GetGUID())");
        container.Entitites.Add(OstrakGameStateEntityState());
        CaptureEntityState(container.Entitites[container.Entitites.Size() - 1],
                           static_cast<OstrakGameEntity*>(entity));
    }
    // Set even when nothing was captured: an empty list then means that the scene has no savable
    // entities, and a restore deletes the ones the scene file brought.
    container.Empty = false;
}

void OstrakGlobalState::UpdateEntityState(OstrakGameStateEntityContainer& container, OstrakGameEntity* entity,
                                          bool components)
{
    if (!entity)
        return;
    OstrakGameStateEntityState* record = GetEntityState(container, entity->GetGUID());
    // An unrecorded entity is not added. For a recorded one GUID, template and flags stay; with
    // components false the older component records stay too.
    if (!record)
        return;
    WriteStateData(*entity, record->StateData);
    if (!components)
        return;
    record->ComponentData.Reset();
    for (OstrakComponent* component : entity->GetHost().GetComponents())
        if (GetComponentSaveStateCount(component) != 0)
        {
            record->ComponentData.Add(OstrakGameStateCompomenetState());
            WriteStateData(*component, record->ComponentData[record->ComponentData.Size() - 1].StateData);
        }
}

OstrakGameStateEntityState* OstrakGlobalState::GetEntityState(OstrakGameStateEntityContainer& container,
                                                              const SimpleGUID& guid)
{
    return container.Find(guid);
}

void OstrakGlobalState::RemoveEntityStates(OstrakGameStateEntityContainer& container, const SimpleGUID& guid)
{
    // Backwards, so that removing an element does not shift the ones still to be visited. Away
    // records are removed as well, since flags are not looked at.
    for (int i = container.Entitites.Size() - 1; i >= 0; --i)
        if (container.Entitites[i].GUID == guid)
            container.Entitites.Remove(i);
}

// Leaves Empty and DisabledEntities alone, so a container emptied here still counts as captured.
void OstrakGlobalState::DropSceneRecords(OstrakGameStateEntityContainer& container, bool keepFlagged)
{
    if (!keepFlagged)
    {
        container.Entitites.Reset();
        return;
    }
    for (int i = container.Entitites.Size() - 1; i >= 0; --i)
        if (!(container.Entitites[i].Flags & OstrakGameStateEntityState::FLAG_SCAVENGING))
            container.Entitites.Remove(i);
}

// ---------------------------------------------------------------------------
// Restore

void OstrakGlobalState::RestoreEntities(OstrakGameStateEntityContainer& container)
{
    if (container.Empty)
        return;
    DynArray<Entity*> live;
    gEntityManager.CollectLiveEntitiesByIndex(live);
    // Deleting one entity may take others with it, so the candidates are held by safe pointers and
    // checked before each use.
    DynArray<SafePointer<Entity>> collected;
    for (Entity* entity : live)
        if (IsSavableEntity(entity))
            collected.Add(SafePointer<Entity>(entity));
    // Entities set aside by an earlier setup selection take part again, so that
    // ApplySceneSetupLayers can decide anew which of them go.
    for (const OstrakGameStateEntityState& disabled : container.DisabledEntities)
        container.Entitites.Add(disabled);
    container.DisabledEntities.Reset();

    for (int r = 0; r < container.Entitites.Size(); ++r)
    {
        const OstrakGameStateEntityState& record = container.Entitites[r];
        // Its entity is away from this scene. A savable copy that the scene file brought stays in
        // collected and is deleted at the end.
        if (record.Flags & OstrakGameStateEntityState::FLAG_SCAVENGING)
            continue;
        Entity* used = nullptr;
        for (int i = 0; i < collected.Size(); ++i)
        {
            Entity* entity = collected[i].Get();
            if (!entity || !(entity->GetGUID() == record.GUID))
                continue;
            const EntityTemplate* t = entity->GetTemplate();
            // Taken off the list on any GUID match. With a differing template the scene's entity
            // is deleted and a new one is made from the recorded template.
            collected.Remove(i);
            if (t && t->GetGUID() == record.TemplateGUID)
                used = entity;
            else
                entity->DeleteMe();
            break;
        }
        if (!used)
        {
            // An entity that was not collected, or was just deleted, may still hold the GUID; it
            // is removed so that the GUID is free for the new one.
            if (!record.GUID.IsZero())
                gEntityManager.DestroyEntity(gEntityManager.FindEntityByGUID(record.GUID));
            used = gEntityManager.CreateEntityInGame(record.TemplateGUID, nullptr, Matrix::ONE,
                                                     RESTORE_CREATION_FLAGS);
            if (!used)
                continue;
        }
        SafePointer<Entity> alive(used);
        ReadStateData(*used, record.StateData, EntityLabel(used));
        // A newly made entity needs the recorded GUID, because RestoreContainerComponentStates
        // finds it by that later. The check covers an entity that was destroyed while its state
        // was read.
        if (alive.Get())
            used->SetGUID(record.GUID);
    }

    // Scenes holding an entity named Home are left out; RestoreHomeState applies a setup itself
    // for a new game.
    if (!gEntityManager.FindEntityByName("Home"))
        ApplySceneSetupLayers(container, false);
    // What is left was matched by no record: it was already gone or away when the scene was
    // captured, so the copy from the scene file goes too.
    for (const SafePointer<Entity>& entry : collected)
        if (Entity* entity = entry.Get())
            entity->DeleteMe();
}

void OstrakGlobalState::RestoreComponentStates(const OstrakGameStateEntityState& record, OstrakGameEntity* entity)
{
    if (!entity || record.ComponentData.Size() == 0)
        return;
    int n = record.ComponentData.Size();
    if (n > MAX_COMPONENT_RECORDS)
    {
        GameConsole::PrintWarning(0, "%s: %d component states stored, the first %d are used", EntityLabel(entity), n,
                                  MAX_COMPONENT_RECORDS);
        n = MAX_COMPONENT_RECORDS;
    }
    uint32_t s = 0;
    const DynArray<OstrakComponent*>& components = entity->GetHost().GetComponents();
    for (const OstrakComponent* component : components)
        s += GetComponentSaveStateCount(component);
    // One bit per record, 1024 bits in 32 words; record 37 is bit 5 of word 1.
    uint32_t used[(MAX_COMPONENT_RECORDS + 1) / 32] = {};
    int next = 0;
    // The list may change while a component reads its state: walk a copy
    // and skip components that have left the entity.
    SafePointer<OstrakGameEntity> alive(entity);
    const DynArray<OstrakComponent*> list(components);
    for (OstrakComponent* component : list)
    {
        if (!alive.Get() || !entity->GetHost().GetComponents().Contains(component))
            continue;
        const char* className = component->GetClassName();
        // Records match components by order alone, so a count that fits neither s nor 2 * s means
        // the component set differs. With 4 records for 5 state-keeping components, one of them
        // OstrakChildComponent, that one is passed over and the other 4 line up again.
        if (uint32_t(n) != s && uint32_t(n) != 2 * s &&
            (std::strcmp(className, "OstrakChildProtectorComponent") == 0 ||
             std::strcmp(className, "OstrakChildComponent") == 0 ||
             std::strcmp(className, "OstrakChildPlayComponent") == 0))
        {
            GameConsole::Print(0, 0, "! ignore %s", className);
            continue;
        }
        if (GetComponentSaveStateCount(component) == 0)
            continue;
        while (next < n && (used[next / 32] & (1u << (next % 32))))
            ++next;
        if (next >= n)
            continue;
        // Marked before reading, so a record that fails to read is still used up and later
        // components keep their own records.
        used[next / 32] |= 1u << (next % 32);
        ReadStateData(*component, record.ComponentData[next].StateData, className);
    }
}

void OstrakGlobalState::RestoreContainerComponentStates(OstrakGameStateEntityContainer& container)
{
    if (container.Empty)
        return;
    for (int r = 0; r < container.Entitites.Size(); ++r)
    {
        const OstrakGameStateEntityState& record = container.Entitites[r];
        if ((record.Flags & OstrakGameStateEntityState::FLAG_SCAVENGING) || record.ComponentData.Size() == 0)
            continue;
        // Relies on RestoreEntities having given each entity its recorded GUID; a record whose
        // entity could not be made finds nothing and is skipped.
        Entity* entity = gEntityManager.FindEntityByGUID(record.GUID);
        if (IsGameEntity(entity))
            RestoreComponentStates(record, static_cast<OstrakGameEntity*>(entity));
    }
}

void OstrakGlobalState::ApplySceneSetupLayers(OstrakGameStateEntityContainer& container, bool enable)
{
    OstrakScene* scene = gOstrakScene;
    if (!scene)
        return;
    GameConsole::PrintWarning(0, "SETUP SYSTEM:: applying layers:");
    const DynArray<NameString>& names = scene->GetSetupLayerGroupNames();
    for (const NameString& name : names)
        GameConsole::PrintWarning(0, "\tSETUP SYSTEM:: %s", name.GetTextSafe());
    EntityLayerSystem* layers = gEntityManager.GetLayerSystem();
    const NameString& parentName = scene->GetSetupParentGroupName();
    EntityLayerGroup* parent = layers ? layers->Root.FindGroupByName(parentName.GetTextSafe()) : nullptr;
    if (!parent)
    {
        GameConsole::PrintWarning(4, "WARNING! Scene Setups parent group [%s] not found - scene setups disabled",
                                  parentName.GetTextSafe());
        return;
    }
    DynArray<const EntityLayer*> setupLayers;
    CollectLayers(parent, setupLayers);
    DynArray<const EntityLayer*> selectedLayers;
    // Setups are the direct children of the parent; the layers nested below a named one count as
    // selected with it.
    for (EntityLayerGroup* group : parent->Children)
    {
        if (!HasSetupName(names, group->Name))
            continue;
        CollectLayers(group, selectedLayers);
        if (enable)
            for (EntityLayer* layer : group->Layers)
            {
                layer->Visible = true;
                layer->VisibleInGame = true;
            }
    }
    DynArray<Entity*> live;
    gEntityManager.CollectLiveEntitiesByIndex(live);
    DynArray<SafePointer<Entity>> doomed;
    for (Entity* entity : live)
    {
        const EntityLayer* layer = LayerOf(entity);
        // An entity stays untouched when it has no layer, lies outside the setup parent, or is in
        // a selected setup. What passes belongs to a setup that was not chosen.
        if (!layer || !Contains(setupLayers, layer) || Contains(selectedLayers, layer))
            continue;
        if (enable)
        {
            // The id is in range, since LayerOf found a layer for it; the second lookup gets a
            // pointer that may be written through. Hiding goes by entities, so an unselected layer
            // without any keeps its flags.
            EntityLayer* hidden = EntityLayer::LayersById[entity->GetLayer() - 1];
            hidden->Visible = false;
            hidden->VisibleInGame = false;
            continue;
        }
        for (int i = 0; i < container.Entitites.Size(); ++i)
        {
            const OstrakGameStateEntityState& record = container.Entitites[i];
            if (record.GUID == entity->GetGUID() && !(record.Flags & OstrakGameStateEntityState::FLAG_SCAVENGING))
            {
                // Copied before the removal, because record refers to the very element that Remove
                // takes out. A GUID occurs once, so the search ends here.
                container.DisabledEntities.Add(record);
                container.Entitites.Remove(i);
                break;
            }
        }
        // Deleted after the walk, as live holds plain pointers that a deletion could leave
        // dangling.
        doomed.Add(SafePointer<Entity>(entity));
    }
    for (const SafePointer<Entity>& entry : doomed)
        if (Entity* entity = entry.Get())
            entity->DeleteMe();
}

// ---------------------------------------------------------------------------
// The shelter

void OstrakGlobalState::RestoreHomeState()
{
    // Noted first, because SaveEntityStates below sets Empty to false.
    const bool newGame = HomeEntities.Empty;
    RestoreEntities(HomeEntities);
    if (newGame)
    {
        const OstrakInitialShelterSetup& setup = GameSetup.GetShelterSetup();
        if (gOstrakScene && setup.Name.GetTextSafe()[0])
        {
            gOstrakScene->SetLootGenerator(gOstrakLootGeneratorListConfig.GetGeneratorByName(setup.LootGeneratorName));
            // ApplySceneSetupLayers takes its parent group from the scene, so the shelter's parent
            // is swapped in for this call and the scene's own name put back after it.
            const NameString remembered = gOstrakScene->GetSetupParentGroupName();
            gOstrakScene->SetSceneSetupParentGroupName(gOstrakScenariosConfig.ShelterInitialSetupLayerParent);
            gOstrakScene->AddSetupLayerGroupName(setup.SceneSetupName);
            ApplySceneSetupLayers(HomeEntities, false);
            if (gOstrakScene)
                gOstrakScene->SetSceneSetupParentGroupName(remembered);
        }
    }
    if (gOstrakScene)
        gOstrakScene->InitLevel();
    // After InitLevel, so that stored component values are laid over the initialised level; the
    // other order would let InitLevel work over them.
    RestoreContainerComponentStates(HomeEntities);
    // These records last for the length of Process. Afterwards the live entities are the state
    // again and just the away records remain.
    SaveEntityStates(HomeEntities);
    gOstrakScenePreprocessor.Process(newGame);
    DropSceneRecords(HomeEntities, true);
    if (!newGame)
        RestoreShelterRoomVisibility();
}

void OstrakGlobalState::OnDwellerDied(OstrakGameEntity* dweller)
{
    if (!dweller)
        return;
    OstrakPersonalInfo::AddDisplayNameToReplacements(dweller->GetHost(), NameString("RecentlyDiedDweller"),
                                                     gDefaultReplacementContainer);
    gOstrakScavengeReturnSystem.RemoveScavenger(dweller);
    // Without this the next restore would make the dweller again from the record. It also catches
    // a record flagged as away.
    RemoveEntityStates(HomeEntities, dweller->GetGUID());
}

void OstrakGlobalState::CaptureShelterRoomVisibility()
{
    if (!gOstrakScene)
        return;
    const DynArray<OstrakSceneRoom>& rooms = gOstrakScene->GetRooms();
    BitVector& bits = ShelterLocationState.RoomVisibilityFlags;
    // One bit per room by index, so the stored flags depend on the scene keeping its room order.
    bits.Resize(static_cast<uint32_t>(rooms.Size()));
    for (int i = 0; i < rooms.Size(); ++i)
        bits.Set(static_cast<uint32_t>(i), rooms[i].Discovered);
}

void OstrakGlobalState::RestoreShelterRoomVisibility()
{
    if (!gOstrakScene)
        return;
    DynArray<OstrakSceneRoom>& rooms = gOstrakScene->GetRooms();
    const BitVector& bits = ShelterLocationState.RoomVisibilityFlags;
    // With 12 bits stored and 13 rooms in the scene there is no telling which bit belongs to which
    // room, so all rooms keep their loaded values.
    if (bits.GetBitCount() != static_cast<uint32_t>(rooms.Size()))
        return;
    for (int i = 0; i < rooms.Size(); ++i)
        rooms[i].Discovered = bits.Get(static_cast<uint32_t>(i));
    gOstrakFieldOfVision.SubmitRoomQuads();
}
