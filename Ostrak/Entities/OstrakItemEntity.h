// OstrakItemEntity: the interactive object of the game; every character,
// room and usable object in the shelter is one. Over the game entity it
// keeps named parameters with levels, an embedded inventory
// (EquipmentContainer), its equipment, the actions it offers to the player
// and the records of later item systems (modifiers, fuel, consumption,
// story data). OstrakItemEntityTemplate (entity type 771, a kind of the game
// entity type 769) names its starting contents, its slots and the
// behaviour tree that runs its item actions. Game thread only.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/Items/OstrakItemEntityRecords.h"

class QVOstrakItemAction;

enum : uint32_t
{
    OSTRAK_ENTITY_ITEMENTITY = 771,
};

class OstrakItemEntityTemplate : public OstrakGameEntityTemplate
{
    RTTI_DECLARE_CLASS(OstrakItemEntityTemplate)
public:
    // Entity type 771.
    OstrakItemEntityTemplate();
    // Releases the reference taken on the item-action tree template.
    ~OstrakItemEntityTemplate() override;

    // The game entity template's load, then one reference on the template
    // named by ItemActionBTreeTemplate (loaded here unless on the loading
    // thread, flag 4).
    void OnAfterDeserialize(uint32_t flags) override;
    const char* GetClassName() const override { return "OstrakItemEntityTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "OstrakItemEntity"; }

    bool Climbable = false;
    DynArray<OstrakItemEntityEquipmentEntry> Equipment;
    Vector SoundPositionOffset = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    bool CollidesWithConstruction = false;
    bool EnableRelocation = false;
    // Slots of the entity's container; -1 is unlimited.
    int32_t InventorySlots = -1;
    float LootFractureOnScavenge = 0.5f;
    NameString ItemActionBTreeTemplate;
    NameString ItemActionBTreeName;
    bool ReservableItemActionBTree = true;
    DynArray<OstrakItemEntityForcedParameterValueEntry> ForcedParameters;
    DynArray<OstrakItemWorkerModifierMultiplierEntry> WorkerMultipliers;

private:
    // One resource reference held; weak, as the template manager may free
    // the tree template first at shutdown.
    SafePointer<EntityTemplate> ActionTreeTemplate;
};

class OstrakItemEntity : public OstrakGameEntity
{
    RTTI_DECLARE_CLASS(OstrakItemEntity)
public:
    // A level argument that keeps the parameter's level.
    static constexpr int32_t KEEP_LEVEL = 2147483647;

    // Group bit OSTRAK_GROUP_ITEM; the container's owner is this entity.
    OstrakItemEntity();
    // Destroys the actions; leaves the scene's item and comfort lists.
    ~OstrakItemEntity() override;

    // ---- Lifecycle.
    void Init() override;
    // The game entity's update, then every action's (actions added during
    // the loop are updated in the same frame).
    void Update() override;
    void OnDayBegin() override;
    void OnAfterDayBegin() override;

    OstrakItemEntityTemplate* GetItemTemplate() const;
    // The template's InventorySlots (-1 without a template).
    int32_t GetInventorySlots() const;
    // Empties EquipmentContainer, then adds the entity's own Equipment and
    // the template's.
    void FillContainerFromEquipment();
    // Adds every entry; a Class entry adds an item of the class drawn at random.
    void AddEquipmentEntries(const DynArray<OstrakItemEntityEquipmentEntry>& entries);
    void AddItemsToContainer(const NameString& item, int count);
    int GetEquipmentCount() const { return EquipmentContainer.GetElementCount(); }
    // The box of the child "~PlacementHelper" in this entity's space.
    void UpdatePlacementBounds();
    const BoundingBox4& GetPlacementBounds() const { return PlacementBounds; }
    bool HasPlacementBounds() const { return PlacementBoundsSet; }

    // ---- Parameters.
    // Index of the record of that name; with `create` a new record is appended.
    int FindParameterIndex(const NameString& name, bool create);
    bool IsParameterSet(const NameString& name) const;
    // The value (0 without a record); the outputs may be null.
    float GetParameterValue(const NameString& name, int32_t* level = nullptr, int32_t* previousLevel = nullptr,
                            int32_t* levelChangeId = nullptr, int32_t* levelChangeDay = nullptr) const;
    int32_t GetParameterLevel(const char* name) const;
    int32_t GetParameterLevelByNameString(const NameString& name) const;
    // A missing parameter is created with 1.0 first.
    float GetParameterValueAsMultiplier(const NameString& name);
    // From ParametersOnDayBegin; the last record of the name wins.
    float GetParameterValueOnDayBegin(const NameString& name, int32_t* level = nullptr,
                                      int32_t* previousLevel = nullptr, int32_t* levelChangeId = nullptr,
                                      int32_t* levelChangeDay = nullptr) const;
    float GetFragmentShare(const NameString& name);
    // Writes the value, and the level unless it is KEEP_LEVEL; counts the
    // write and sends OSTRAK_EVENT_PARAMETERVALUECHANGED.
    void SetParameterValue(const NameString& name, int32_t level, float value);
    void SolveParameterDependency(bool storeLevels);
    void StoreParametersOnDayBegin();
    int32_t GetParameterWriteCount() const { return ParameterWriteCount; }

    // ---- Actions.
    // A new action run by the Lua class (also its name), appended and
    // initialised; its saved progress, if any, is handed back to it.
    QVOstrakItemAction* AddAction(const char* luaClassName, const Vector& localPosition = Vector(0, 0, 0, 1));
    // Removes every action of that name (ignoring case); running ones are
    // interrupted first.
    void RemoveAction(const NameString& name);
    int GetActionCount() const { return Actions.Size(); }
    QVOstrakItemAction* GetAction(int index) const { return Actions[index]; }
    // Stores an action's remaining time; 0 or less changes nothing.
    void RewriteTimeToItem(float seconds, const NameString& actionName);
    // Every item entity that ever had an action (weak; dead ones stay until
    // the menu refresh walks past them).
    static DynArray<SafePointer<OstrakItemEntity>>& GetRefreshList();
    Entity* GetItemActionTreeEntity() const { return ItemActionTreeEntity.Get(); }

    // ---- Equipment (the name lists are run-time state).
    bool IsItemEquipped(const NameString& name) const;
    bool IsToolEquipped(const NameString& name) const;
    // Adds the name to the equipped-item / equipped-tool list (the unit of a
    // tool is marked in the container).
    void EquipItem(const NameString& name);
    bool EquipTool(const NameString& name);
    // Removes one occurrence; unless silent the container's listeners hear
    // of the equipment change.
    void UnEquipItem(const NameString& name, bool silent);
    // Clears the mark of the tool's unit and removes it from the tool list.
    void UnEquipTool(const NameString& name);
    const DynArray<NameString>& GetEquippedItemNames() const { return EquippedItemNames; }
    const DynArray<NameString>& GetEquippedToolNames() const { return EquippedToolNames; }

    // ---- Small script-facing values.
    int32_t GetMaxUseCount() const { return MaxUseCount; }
    int32_t GetUseCount() const { return UseCount; }
    void IncreaseUseCount() { ++UseCount; }
    const NameString& GetReqTag() const { return ReqTag; }
    bool IsTagReq() const { return !ReqTag.IsEmpty(); }
    const NameString& GetTagAfterUsage() const { return AddTagAfterUse; }
    bool HasTagToAddAfterUsage() const { return !AddTagAfterUse.IsEmpty(); }
    const NameString& GetStoryString() const { return StoryString; }
    const NameString& GetStoryImage() const { return StoryImage; }
    bool UseAlternateStoryItemIcon() const { return AlternateStoryItemIcon; }
    void SetCollidingWithConstruction(bool colliding) { CollidingWithConstruction = colliding; }
    bool IsCollidingWithConstruction() const { return CollidingWithConstruction; }
    bool HasToFulfilParameterModifiers() const { return FulfilParameterModifiers; }

    // ---- Reflected members (stored with scenes and saves).
    DynArray<OstrakItemEntityEquipmentEntry> Equipment;
    OstrakInventoryContainer EquipmentContainer;
    DynArray<OstrakItemParameterEntry> Parameters;
    DynArray<OstrakItemParameterEntry> ParametersOnDayBegin;
    NameString StoryString;
    NameString StoryImage;
    bool AlternateStoryItemIcon = false;
    int32_t MaxUseCount = -1;
    NameString ReqTag;
    NameString AddTagAfterUse;
    int32_t UseCount = 0;
    DynArray<NameString> StoryTreasureEntities;
    DynArray<OstrakItemEntityConsumptionMarker> ConsumptionMarkers;
    float Fuel = 0.0f;
    float MaxFuel = 1.0f;
    int32_t MaxReservations = 1;
    DynArray<OstrakItemStateEntry> ActivatedItems;
    DynArray<NameString> LockedStates;
    DynArray<NameString> ExcludedItems;
    DynArray<OstrakItemParameterModifierEntry> ParameterModifiers;
    bool TurnedOn = false;
    bool ShelterSpecialDoor = false;
    bool NearestActionIconMode = false;
    DynArray<NameString> EquippedItems;  // stored key only; never read back
    DynArray<NameString> EquippedTools;  // stored key only; never read back
    DynArray<OstrakActionProgressEntry> ActionsProgressArray;
    DynArray<uint16_t> StoryStringRaw;  // UTF-16 units, no terminator

    // ---- Run-time state.
    int32_t SeenBySensorCount = 0;
    int32_t ShownActionsMask = -1;
    bool AccessibleFromLeft = true;
    bool AccessibleFromRight = true;
    // Work places whose once-a-day work effect this character received today.
    DynArray<SafePointer<OstrakItemEntity>> ReceivedWorkEffects;

private:
    void UpdateActions();
    void ResetGodModeParameters();
    // Registers with / leaves the scene as a comfort source when the item's
    // definition has a comfort modifier.
    const struct OstrakItemElementConfig* GetShelterItemDefinition() const;

    DynArray<QVOstrakItemAction*> Actions;  // owned; null slots are dropped by Update
    DynArray<NameString> EquippedItemNames;
    DynArray<NameString> EquippedToolNames;
    SafePointer<Entity> ItemActionTreeEntity;
    BoundingBox4 PlacementBounds;
    int32_t ParameterWriteCount = 0;
    bool PlacementBoundsSet = false;
    bool RegisteredForRefresh = false;
    bool FulfilParameterModifiers = false;
    bool CollidingWithConstruction = false;
    bool InScene = false;
    bool ComfortSource = false;
};
