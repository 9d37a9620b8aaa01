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
#include "Engine/UI/UIElement.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/Items/OstrakItemEntityRecords.h"

class OstrakHudScreen;
class QVOstrakItemAction;
struct OstrakItemElementConfig;
struct OstrakItemElementConfigParameterInfluence;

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
    // The tree template, one resource reference held. Not a weak reference:
    // the template manager unloads a template no entity uses (at a scene's
    // end, at shutdown), which clears the weak references to it while this
    // reference still keeps it, and it was then never released.
    EntityTemplate* ActionTreeTemplate = nullptr;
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

    // An entity that a script made and Lua owned is collected: destroyed
    // (its destruction operation) while the entity manager does not hold
    // it; one that the engine took over only leaves Lua.
    static void CollectLuaObject(OstrakItemEntity* entity);

    // ---- Lifecycle.
    void Init() override;
    // The game entity's update, then every action's (actions added during
    // the loop are updated in the same frame).
    void Update() override;
    void OnDayBegin() override;
    void OnAfterDayBegin() override;
    // The game entity's death, then everything equipped in every slot is
    // taken off (its effects on the parameters undone) and the menu redrawn.
    void Die(const NameString& cause, int32_t a = 0, int32_t b = 0, float c = 0.0f) override;
    // Leaving the game: a focused entity gives up the focus first, while its
    // components and buttons still listen.
    void Destroy() override;
    // The game entity's, then every action's Lua "OnSkipTime".
    void SkipTime(const OstrakSkipTimeInfo& info) override;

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
    // Steps the level one at a time towards the target through the parameter
    // rules (OSTRAK_EVENT_INCREASEPARAMETERLEVEL), then solves the
    // dependencies. A target at or above the rules' maximum level is not
    // reached. Stops (with a log line) when a step leaves the level as it was
    // or after |target - level| + 1 steps.
    void SetParameterLevel(const NameString& name, int32_t target);
    // Asks the parameter rules to step the level by the amount.
    void IncreaseParameterLevel(const NameString& name, uint32_t behaviour, float amount);
    // Marks a multi-step effect pending (its share grows by the amount) or
    // done (share 0).
    void SetFragmented(const NameString& name, bool on, float amount);
    // The parameters' natural ticking (locked ones skipped), then the owner's
    // state parameters are synchronised.
    void TickParameters(bool flag);
    void RewriteShelterParams(Entity* source);
    // Whether the character may run: always while scavenging or without a
    // "Tired" parameter; below the instant-sleep level of "Tired"; at or
    // above it only when back from scavenging.
    bool IsAllowedToRun() const;
    // Stamina and movement settings handed to the movement components: six
    // floats (the maximum stamina first), and four speed multipliers.
    void SetStaminaParams(float a, float b, float c, float d, float e, float f);
    void SetMovementSpeedMultipliers(float a, float b, float c, float d);
    // The current stamina; the fraction (current / maximum) when asked.
    float GetStamina(float* fraction = nullptr);
    // Health changed: broadcasts hp and maxHp, then "Wounded" := (1 - hp /
    // maxHp) x "WoundedMaxValue" (kept when maxHp is not positive).
    void SetHealth(float hp, float maxHp);

    // ---- Night jobs (at day start).
    // The dweller's night job state (OSTRAK_EVENT_GET_DWELLER_STATE_INFO):
    // 0 "Sleep", 1 "SleepInBed", 2 "Guard", 3 "WeaponGuard", 4 "Scavenge",
    // 5 "None" (also for no answer).
    int32_t GetNightJobState();
    // What the night's sleep or guard did to this dweller.
    void ApplyNightJob();
    // On "Home": what each guarding dweller did for the shelter, scaled by
    // the dweller's guard multiplier.
    void ApplyGuardJobsToHome();
    // Whether the character panels list the parameter.
    bool IsParameterListed(const NameString& parameter) const;
    // Status texts of a parameter appended to the text, each after a space
    // (ids without a string add nothing): the notes of delayed item effects
    // (unless recoveryOnly) and the recovery texts. True when any was added.
    bool DescribeParameterNotes(DynArray<char16_t>& text, const NameString& parameter, bool recoveryOnly);
    // The note of missing stimulants shown with "Morale" at levels 1 to 3.
    bool DescribeStimulantNote(DynArray<char16_t>& text, const NameString& parameter);
    // Its text id: empty when none is due.
    NameString ChooseStimulantNote(const NameString& parameter);

    // ---- Consumption.
    // Consumes one unit of the container's element through ActivateItem;
    // false (changing nothing) for a bad index, an unknown item or an
    // excluded one.
    bool ActivateItemFromContainer(OstrakInventoryContainer& container, int index);
    // Whether the entity may consume the item now: not while excluded, once
    // a day (by day and by night apart) for one-use items, and only while
    // its influences are within their ranges; refusals are spoken unless
    // quiet (quiet mode skips the ranges of a one-use item).
    bool CanConsumedItem(const NameString& name, bool quiet);
    void ConsumeStimulant(int32_t kind, int32_t value);
    // Hands this entity's contents to the receiver: a share of the stacks
    // to a container, or the dweller says there was nothing to find.
    void GiveAllEquipmentElementsTo(OstrakItemEntity* receiver);

    // ---- The shelter's shared stock and the entity's own container. The
    // usable stock is the entity's own container while scavenging and the
    // shelter-wide stock (the global state's GlobalInventory) otherwise.
    OstrakInventoryContainer& GetUsableStock();
    // The shared stock holds an element of the item that has a definition.
    static bool CheckGlobalItem(const NameString& name);
    // Units of the item in the shared stock (0 when absent).
    static int GetGlobalItemCount(const NameString& name);
    // As CheckGlobalItem on the usable stock.
    bool CheckItem(const NameString& name);
    // The usable stock holds the item and its definition carries the tag.
    bool CheckItemWithTag(const NameString& name, const NameString& tag);
    // Consumes one unit of the shared stock through ActivateItem; false,
    // changing nothing, when it is absent or excluded (flag is not used).
    bool ConsumeGlobalItem(const NameString& name, bool flag = false);

    // ---- Trading: the components of this entity (the trader) open a trade
    // with the partner and the partner's usable stock.
    void StartTrading(OstrakItemEntity* partner);
    void StartNPCRequestTrading(OstrakItemEntity* partner);

    // ---- Story data of story items.
    // Sets the story text id and the two story numbers; the entity takes
    // over the Lua registry reference of the callback (no reference: none)
    // and releases the one it held.
    void SetStoryString(const NameString& name, int32_t first = 0, int32_t second = 0, int callbackRef = -2);
    int32_t GetStoryFirstNumber() const { return StoryNumbers[0]; }
    int32_t GetStorySecondNumber() const { return StoryNumbers[1]; }
    // The Lua registry reference of the story callback (-2: none).
    int GetStoryCallbackRef() const { return StoryCallbackRef; }
    int GetStoryTreasureEntitiesCount() const { return StoryTreasureEntities.Size(); }
    const NameString& GetStoryTreasureEntity(int index) const;
    // Asked of the entity's components; -1 / empty / false without an answer.
    int32_t GetComponentStoryTreasureEntitiesCount(int32_t value);
    NameString GetComponentStoryTreasureEntity(int32_t componentId, int32_t index);
    bool IsAnimBlocked(int32_t value);

    // ---- Consumed items' effects.
    // Applies a consumed item's influences (at once, after delays, or in
    // steps within a day); false, changing nothing, while the item is
    // excluded by a pending one.
    bool ActivateItem(const OstrakItemElementConfig& definition);
    // activate with an index >= 0: one record, as just activated; otherwise
    // every record (activate false: a day has passed, delays count down).
    // Then pending stepped level influences that add up to a whole level
    // are given together.
    void ApplyActivatedItems(bool activate, int index);
    // Day begin: nothing locked or fragmented, and every pending stepped
    // influence starts its steps again.
    void ResetDailyFragments();
    // ---- Parameter modifiers of shelter items.
    // One step of dt real seconds: runs the entries of the item's modifiers
    // (active false: only cumulative ones). True when the modifiers became
    // fulfilled in this step; the workers then say why they stop.
    bool TickModifiers(float dt = 0.0f, bool active = true);
    // Game hours until the entry's modifier is fulfilled for the target.
    float GetTimeToFulfilModifier(OstrakItemEntity* target, const OstrakItemParameterModifierEntry& entry) const;
    // Real seconds until the running modifiers are fulfilled for the entity.
    float CountTimeToFullfillParamModifiers(OstrakItemEntity* entity) const;
    // Whether the need this item meets is met for the entity (then, with
    // speak, it says so).
    bool AreParamModifiersFullfilled(OstrakItemEntity* entity, bool speak = false);
    // ---- Work at the item.
    // Switches the item's running modifiers on or off.
    void TurnOn(bool on);
    // A character starts working here: the first one starts the work
    // modifiers and the instant effects; every one joins the workers.
    void BeginWork(OstrakItemEntity* worker);
    // A character stops: when the last one leaves, the work modifiers end,
    // recovery is handed over and completed work gives its effect once a
    // day; an item destroyed by use resets the worker.
    void EndWork(OstrakItemEntity* worker, bool interrupted = false);
    bool DuringWork() const { return Workers.Size() > 0; }
    int GetWorkerCount() const { return Workers.Size(); }
    // Recovery texts of this character (shown by the status texts).
    struct RecoveryInfo
    {
        NameString Name;
        NameString Text;
        bool Flag = false;
    };
    void AddRecoveryInfo(const NameString& name, const NameString& text, bool flag);
    void RemoveRecoveryInfo(const NameString& name, const NameString& text);
    const DynArray<RecoveryInfo>& GetRecoveryInfo() const { return Recovery; }

    // ---- Questions about the actions.
    QVOstrakItemAction* GetActionWithTag(const char* tag) const;
    // Some running action's user is not the entity.
    bool HasAnyRunningAction(const Entity* entity) const;
    bool HasRunningActionOfDweller() const;
    // Some action is reserved, first by another than the entity.
    bool HasAnyReservedAction(const Entity* entity) const;
    // Reservations by others than the entity stay below MaxReservations.
    bool CanBeReservedBy(const Entity* entity) const;
    int GetRunningActionCount() const;

    // The influence's value for this entity (scaled for kids).
    float GetEffectiveInfluence(const OstrakItemElementConfigParameterInfluence& influence) const;
    int32_t GetParameterWriteCount() const { return ParameterWriteCount; }

    // ---- Actions.
    // A new action run by the Lua class (also its name), appended and
    // initialised; its saved progress, if any, is handed back to it.
    QVOstrakItemAction* AddAction(const char* luaClassName, const Vector& localPosition = Vector(0, 0, 0, 0));
    // Removes every action of that name (ignoring case); running ones are
    // interrupted first.
    void RemoveAction(const NameString& name);
    int GetActionCount() const { return Actions.Size(); }
    QVOstrakItemAction* GetAction(int index) const { return Actions[index]; }
    // Stores an action's remaining time; 0 or less changes nothing.
    void RewriteTimeToItem(float seconds, const NameString& actionName);
    void RewriteTimeToItem(float seconds, const char* actionName) { RewriteTimeToItem(seconds, NameString(actionName)); }
    // Before the entity's state is stored: every action's Lua
    // "RewriteTimeToItem", through which it stores its remaining time here.
    void RewriteActionTimesToItem();
    void OnBeforeStateSave() override { RewriteActionTimesToItem(); }
    // Every item entity that ever had an action (weak; dead ones stay until
    // the menu refresh walks past them).
    static DynArray<SafePointer<OstrakItemEntity>>& GetRefreshList();
    Entity* GetItemActionTreeEntity() const { return ItemActionTreeEntity.Get(); }

    // ---- Context menu: the buttons of the shown actions above the object.
    // Recomputes which actions the focused dweller may see (a bit per
    // action, bit i mod 32) and, when something changed or with force,
    // rebuilds the menu through the HUD; unless keepAppearance the new menu
    // fades in after a short wait.
    void RefreshContextMenu(bool force, bool keepAppearance);
    // Whether the dweller (null: none) may see the actions from where it
    // stands: from both sides always, from neither never; from one side in
    // the shelter always, while scavenging only on that side of the item.
    bool AreActionsAccessibleTo(Entity* dweller, bool scavenge);
    // Blends the menu out and deletes it; the mask becomes -1.
    void HideContextMenu();
    UIElement* GetContextMenu() const { return ContextMenu.Get(); }
    // The index-th shown button of the menu's "ACTIVE" group, or null.
    UIElement* GetContextMenuButton(int index) const;
    // Appends every shown button whose action is enabled for the user.
    void CollectEnabledActionButtons(DynArray<UIElement*>& list, Entity* user);
    // Called by the scene each frame: up to 10 live entities of the refresh
    // list, from where the last call stopped, refresh their menus.
    static void RefreshSomeContextMenus();
    static constexpr int MENUS_REFRESHED_PER_CALL = 10;
    // The HUD that builds the menus: the running game state's (tests
    // replace it).
    static OstrakHudScreen* (*ContextMenuHud)();
    // A button was pressed: the focused dweller is sent to use the action.
    void UseAction(uint32_t index, bool forcedRun);
    void SetAccessibleFromLeft(bool accessible) { AccessibleFromLeft = accessible; }
    void SetAccessibleFromRight(bool accessible) { AccessibleFromRight = accessible; }
    void SetNearestActionIconMode(bool on = true) { NearestActionIconMode = on; }
    // A sensor began / stopped seeing the item (scavenging menus follow).
    void OnSeenBySensor(OstrakGameEntity* observer) override;
    void OnLostBySensor(OstrakGameEntity* observer) override;
    // Tag changes refresh the menu while the scene is ready.
    void AddTag(const NameString& tag) override;
    void RemoveTag(const NameString& tag) override;

    // ---- Crafting and upgrading (answered by the entity's crafting or
    // upgrade component; without one the defaults come back).
    // Begins or continues crafting / upgrading for the user with the
    // shelter's shared stock; true without a component.
    bool ContinueCrafting(Entity* user);
    bool ContinueUpgrading(Entity* user);
    // The progress of the crafting in progress; -1 when none.
    float GetCraftingProgress();
    bool IsCraftingProgressUndetermined();
    // True without a component (the user is not asked about).
    bool IsUsingCrafterEnabled(Entity* user);
    bool IsUpgradingEnabled(Entity* user);
    bool IsTakingCraftedItemsEnabled();
    void OnCraftingInterrupted();
    // Cancels the crafting; what it held goes back to the shared stock.
    void CancelCrafting();
    void TickCrafting();
    void TakeCraftedItems(Entity* user);
    bool CanTakeCraftedItems(Entity* user);
    float GetConsumeTimeOfFirstCraftedItem();
    NameString GetNameOfFirstCraftedItem();
    bool CanCraftAnything(Entity* user);
    bool CanCancelCrafting(Entity* user);
    // Icons of the crafting components: -1 / empty when none answers.
    int32_t GetComponentIconIndex(int32_t index);
    NameString GetComponentIconTextureName(int32_t index);
    // The first crafted item's "take" icon; -1 / empty without one.
    int32_t GetCraftedItemIconIndex();
    NameString GetCraftedItemIconTextureName();
    // This item's "use the crafter" icon from its definition; -1 / empty
    // without one.
    int32_t GetUseCrafterItemIconIndex() const;
    NameString GetUseCrafterItemIconTextureName() const;
    // The first crafter holding a unit of the item; null when none.
    static OstrakItemEntity* GetCrafterWithCrafterConsumable(const NameString& itemName);

    // ---- Equipment (the name lists are run-time state, never stored or
    // loaded). A non-dweller works on its own container; a dweller works on
    // it at night on a scavenging location (the equipment rule also while
    // the night's scavengers are chosen) and on the shelter's stock else.
    bool IsItemEquipped(const NameString& name) const;
    bool IsToolEquipped(const NameString& name) const;
    // The item is among the equipped items or tools.
    bool HasEquippedItemOrTool(const NameString& name) const { return IsItemEquipped(name) || IsToolEquipped(name); }
    // While scavenging an equipped item may be equipped again; otherwise the
    // working inventory must hold a unit of it.
    bool CanEquipItem(const NameString& name);
    // Applies the item's passive multipliers and additions, grows the own
    // container by its slots (not for a dweller in the shelter), replaces the
    // item of the same slot silently and tells the container's listeners.
    bool EquipItem(const NameString& name);
    // Removes one occurrence: its factors are undone and exactly the slots
    // that occurrence added leave the own container; unless silent the
    // container's listeners hear of it.
    void UnEquipItem(const NameString& name, bool silent);
    // A free (unmarked) unit of the item is at hand.
    bool CanEquipTool(const NameString& name);
    // Takes a free unit in hand (marks it) and applies the tool multipliers;
    // false when every unit is taken.
    bool EquipTool(const NameString& name);
    // Clears the tool's unit mark and undoes its multipliers.
    void UnEquipTool(const NameString& name);
    // The first equipped item whose definition uses the slot (0 to 5), else
    // the empty name.
    NameString GetEquippedItemInSlot(uint32_t slot) const;
    // Unequips (not silently) every equipped item whose definition uses the slot.
    void UnequipSlot(uint32_t slot);
    // The character carries the item in the slot (OSTRAK_EVENT_CARRYITEM);
    // the empty name stops carrying in the slot given.
    void CarryItem(const NameString& name, int32_t slot = 0);
    // An equipped item that wears by use was used once.
    void OnEquippedItemUsed(const NameString& name);
    // Wears the first unit taken in hand by the amount; a unit that breaks
    // leaves its broken remains, is spoken of and puts the tool away.
    void UseEquippedItem(const NameString& name, float amount);
    // The own container when it holds a unit of the item, else null.
    OstrakInventoryContainer* GetInventoryHoldingItem(const NameString& name);
    // The animations of using this shelter item; the empty name for none.
    NameString GetUseItemAnimationId();
    NameString GetRandomUseItemSpecialAnimationId();
    // The character takes no orders while blocked (OSTRAK_EVENT_BLOCKENTITY).
    void Block(bool block);
    const DynArray<NameString>& GetEquippedItemNames() const { return EquippedItemNames; }
    const DynArray<NameString>& GetEquippedToolNames() const { return EquippedToolNames; }

    // ---- Fuel of fuelled shelter items, in game hours.
    // Asks the components that keep their own fuel (OSTRAK_EVENT_ADDFUEL /
    // OSTRAK_EVENT_GETFUEL); the entity's own stock is not touched.
    bool AddFuel(float amount);
    float GetFuel();
    // Takes the refill's fuel units from the shelter's stock and sets the
    // stock to the amount (a negative or non-number amount: the item type's).
    bool RefillFuel(float amount);
    bool HasFuel() const { return Fuel > 0.0f; }
    // Spends fuel for the real seconds; the seconds the fuel covered.
    float UseFuel(float seconds);
    // An interrupted use empties the stock when the item type says so.
    void BreakFuelUse();
    float GetFuelProgress() const;
    bool NeedsFuel() const;

    // ---- Speech about items: this character speaks.
    // What the other entity's components offer to say about it.
    void SpeakAboutItem(OstrakItemEntity* other);
    // A comment from the other item's package of comments.
    void SpeakCommentTo(OstrakItemEntity* other);
    // Removes units of the item from the usable stock (the own container
    // while scavenging, else the shelter's; ownContainer takes the own one
    // always); how many went.
    int LooseItem(const NameString& name, int count, bool ownContainer);
    // The template's tree that runs the item's actions; empty without one.
    NameString GetItemActionBTreeName() const;
    NameString GetItemActionBTreeTemplate() const;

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
    int32_t StoryNumbers[2] = {0, 0};
    int StoryCallbackRef = -2;  // Lua registry reference; -2 is none

private:
    // "Hungry" fell from a level of 0 or more to -1: the diary notes that
    // this character began to starve (stamp 32).
    void LogStarvationInDiary();
    // Appends the text of the id in this character's gender (prefixed by a
    // space unless bare); false when the id has no string.
    bool AppendStatusText(DynArray<char16_t>& text, const NameString& id, bool bare);
    // A night job's level influences, then its value influences times the
    // multiplier, each followed by a dependency solve; false when the
    // entity went away meanwhile.
    bool ApplyNightJobInfluences(const struct OstrakNightJobEntry& job, float multiplier);
    // The trade event with the partner and the partner's usable stock.
    void SendTradeRequest(uint32_t event, OstrakItemEntity* partner);
    // Says the text (unless quiet) and refuses.
    bool RefuseWith(const NameString& text, bool quiet);
    // "Destroy On Use": the item goes once its use has ended.
    void ScheduleDestructionAfterUse();
    // The first crafted item's definition (GetCraftedItems); null without one.
    const OstrakItemElementConfig* GetFirstCraftedItemDefinition();
    // An influence has been given: the parameter runs freely again and the
    // items its item excluded may be used.
    void ReleaseInfluence(const NameString& parameter, const OstrakItemElementConfig& definition);
    void ConsolidateSteppedLevelInfluences();
    // The modifier's scene targets: every dweller, then "Home".
    static void CollectSceneTargets(DynArray<OstrakItemEntity*>& targets);
    void CollectWorkers(DynArray<OstrakItemEntity*>& workers) const;
    // The work place's once-a-day effect on the worker (when not yet
    // received today).
    void GiveWorkEffect(OstrakItemEntity& worker, const OstrakShelterItemParameterModifier& modifier);
    void UpdateActions();
    void ResetGodModeParameters();
    // The inventory equipment works on (with the preparing-scavenge rule) and
    // the one a broken tool's remains go to (without it).
    OstrakInventoryContainer& GetEquipmentStock();
    OstrakInventoryContainer& GetToolStock();
    // Multiplies the parameters by the entries' values (divides to undo).
    void ApplyPassiveMultipliers(const DynArray<OstrakEquipmentPassiveMultiplierEntry>& entries, bool undo);
    void ApplyPassiveAdditions(const DynArray<OstrakEquipmentPassiveAddModifierEntry>& entries, bool undo);
    // UnEquipTool; a tool whose marked unit broke has no mark left to clear.
    void ReleaseTool(const NameString& name, bool clearMark);
    // Registers with / leaves the scene as a comfort source when the item's
    // definition has a comfort modifier.
    const struct OstrakItemElementConfig* GetShelterItemDefinition() const;

    DynArray<SafePointer<OstrakItemEntity>> Workers;
    DynArray<RecoveryInfo> Recovery;
    DynArray<QVOstrakItemAction*> Actions;  // owned; null slots are dropped by Update
    DynArray<NameString> EquippedItemNames;
    // Container slots each equipped occurrence really added, beside its name.
    DynArray<int32_t> EquippedItemAddedSlots;
    DynArray<NameString> EquippedToolNames;
    SafePointer<Entity> ItemActionTreeEntity;
    SafePointer<UIElement> ContextMenu;
    BoundingBox4 PlacementBounds;
    int32_t ParameterWriteCount = 0;
    bool PlacementBoundsSet = false;
    bool RegisteredForRefresh = false;
    bool FulfilParameterModifiers = false;
    bool CollidingWithConstruction = false;
    bool InScene = false;
    bool ComfortSource = false;
};
