// OstrakLocationStateInfo: what a running game knows of one scavenge
// location, kept by value in the global game state's LocationStates and
// saved with the game: the picked scene versions, whether the scene was
// prepared, the location group, the location's configuration, its loot pool,
// the characters rolled for it, what the player is told of them, the quest
// modules scripts attached (owned), and the generated loot description.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Ostrak/Data/OstrakLocationConfig.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class Entity;
class OstrakQuestModule;
struct OstrakLootGeneratorConfig;

// A character rolled to appear at a location, placed by a spawner group.
struct OstrakCharacterSpawnEntry
{
    NameString SpawnerGroupName;
    NameString CharacterEntityName;
    // Zero until the character was spawned; then the spawned entity's.
    SimpleGUID EntityGUID;

    RTTI_DECLARE_RECORD(OstrakCharacterSpawnEntry)
};

// What the player is told of one character at the location.
struct OstrakLocationCharacterInfo
{
    NameString Name;
    bool Trader = false;
    uint32_t ThreatLevel = OSTRAK_THREAT_HARMLESS;

    OstrakLocationCharacterInfo() = default;
    explicit OstrakLocationCharacterInfo(const OstrakLocationCharacterInfoDef& def)
        : Name(def.EntityName), Trader(def.Trader), ThreatLevel(def.ThreatLevel)
    {
    }

    RTTI_DECLARE_RECORD(OstrakLocationCharacterInfo)
};

class OstrakLocationStateInfo : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakLocationStateInfo)
public:
    // Which of the two picked versions an operation sets.
    enum Which
    {
        VERSION_NORMAL = 0,
        VERSION_ALTERNATE = 1,
    };

    // Group 255 (no location group): states made without a planned
    // location place every item.
    OstrakLocationStateInfo() = default;
    // Config loaded for the scene; a non-empty version name is set as the
    // normal version.
    OstrakLocationStateInfo(const NameString& sceneName, const NameString& versionName);
    // Deletes every quest module.
    ~OstrakLocationStateInfo() override;
    // Copies deep-copy the quest modules (the copy owns and owns its copies).
    OstrakLocationStateInfo(const OstrakLocationStateInfo& other);
    OstrakLocationStateInfo& operator=(const OstrakLocationStateInfo& other);

    // Read quest modules get this state as their owner.
    void OnAfterDeserialize(uint32_t flags) override;

    // ---- Versions.
    // Empty name: a random version; otherwise the last version of that name
    // (a warning when none).
    void SetVersionByName(const NameString& name, Which which);
    void PickRandomVersion(Which which);
    const OstrakLocationVersionDef* GetNormalVersion() const { return Config.GetVersion(LocationVersionIndex); }
    // The version whose description texts show (the story pack's alternate
    // one while its memory-hole event has not happened).
    const OstrakLocationVersionDef* GetActiveVersion() const;

    // ---- Texts and names (version's, else the configuration's where noted).
    NameString GetActiveVersionText() const;
    NameString GetActiveVersionBigText() const;
    NameString GetAmbientEntryName() const;
    NameString GetSpokenComment() const;
    // Null without a version.
    const DynArray<NameString>* GetMusicList() const;
    NameString GetLocationVersionName() const;
    NameString GetInitialSetupName() const;
    // The normal version's loot generator definition, or null.
    const OstrakLootGeneratorConfig* GetLootGenerator() const;

    // ---- Filling and reporting.
    // GenerateLoot, RollCharacterSpawns, BuildCharacterInfo, UpdateLootDescription.
    void Refresh();
    void GenerateLoot();
    void RollCharacterSpawns();
    void BuildCharacterInfo();
    // Rebuilds the character information against the prepared scene.
    void RefreshCharacterInfo();
    void UpdateLootDescription();
    // The pool becomes what the scene's item entities hold.
    void CollectLootFromScene();
    // When the player leaves the location.
    void SaveScavengeState();
    void AddLoot(const NameString& itemName, uint32_t count);
    OstrakCharacterSpawnEntry* FindCharacterSpawn(const NameString& entityName);
    // The loot description (zero-terminated UTF-16) and the value it counted.
    const char16_t* GetLootDescription() const;
    float GetCurrentTotalValue() const { return CurrentTotalValue; }

    // ---- Items and value (the timeline's vanishing rules).
    bool HasAnyItemOf(const DynArray<int32_t>& itemIndices) const;
    float GetValueOfItemsWithTags(const DynArray<NameString>& tags) const;
    // Removes random units of the listed items until the whole part of the
    // removed value reaches the budget (budget 0: none); returns that whole
    // part. Entries left without units go.
    uint32_t RemoveVanishingItems(const DynArray<int32_t>& itemIndices, uint32_t valueBudget);

    // ---- Quest modules (owned).
    // The new module's index, or -1 (with a warning) for an unknown class.
    int32_t AddQuestModule(const char* className);
    int32_t GetQuestModuleCount() const { return QuestModules.Size(); }
    // Null outside 0..count-1.
    OstrakQuestModule* GetQuestModuleByIndex(int32_t index) const;
    void OnContainerOpened(Entity* container);
    void OnContainerClosed(Entity* container, bool& itemsStolen);

    // ---- Stored.
    bool Visited = false;
    int32_t LocationVersionIndex = -1;
    int32_t KV1_AlternateLocationVersionIndex = -1;  // since version 2
    uint8_t Group = 255;
    float InitialTotalValue = -1.0f;
    OstrakLocationConfig Config;
    DynArray<OstrakSimpleItemListEntry> LootItemPool;
    DynArray<OstrakCharacterSpawnEntry> CharacterSpawns;
    DynArray<OstrakLocationCharacterInfo> CharacterAdditionalInfo;
    DynArray<OstrakQuestModule*> QuestModules;  // owned

private:
    void CopyQuestModulesFrom(const OstrakLocationStateInfo& other);
    void DeleteQuestModules();
    // Step 2 of the character information: the rolled characters' infos.
    void AppendSpawnedCharacterInfo(const OstrakLocationCharacterSetDef& set);

    DynArray<char16_t> LootDescription;
    float CurrentTotalValue = 0.0f;
};
