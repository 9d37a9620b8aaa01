// OstrakScenePreprocessor: turns a freshly loaded, designer-made scene into
// the scene of this game at level load - generated loot placed, loot markers
// poured into containers, containers trimmed to what the location still
// holds, the location's characters spawned at spawn points, design-only
// entities removed, winter's choppings applied - and then tells every game
// entity that the scene is ready. It also removes the after-winter items,
// gives the day's price multiplier of an item, and keeps the list of scene
// configurations the delegate writes as scene files. One global instance
// (gOstrakScenePreprocessor); game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Data/OstrakLocationConfig.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class FileReader;
class FileWriter;
struct OstrakCharacterSpawnEntry;

class OstrakScenePreprocessor
{
public:
    OstrakScenePreprocessor() = default;
    ~OstrakScenePreprocessor() = default;
    OstrakScenePreprocessor(const OstrakScenePreprocessor&) = delete;
    OstrakScenePreprocessor& operator=(const OstrakScenePreprocessor&) = delete;

    // The whole preparation of the loaded level; firstVisit when the level
    // had no stored state.
    void Process(bool firstVisit);
    // Winter's end: crafted items, shelter stacks and container stacks of the
    // items carrying the winter configuration's after-winter tag go.
    void RemoveItemsAfterWinter();
    // The first running price rule of the day naming the item, else 1.0.
    float GetItemPriceMultiplier(const NameString& itemName) const;

    // Scene configurations for the delegate's scene files: a scene with an
    // XML file in "scenes" gets its configuration loaded and listed.
    void AddSceneFile(const NameString& sceneName);
    int GetSceneCount() const { return SceneConfigs.Size(); }
    NameString GetSceneName(int index) const;
    // The record in compact reflected form; false when writing failed.
    bool WriteSceneConfig(int index, FileWriter& writer);
    // Reads the record back from its compact form; false when it could not be read.
    bool ReadSceneConfig(int index, FileReader& reader);
    // Forgets every listed scene.
    void ClearSceneFiles() { SceneConfigs.Reset(); }

    // ---- The steps of Process.
    void AssignScavengableItems();
    void PlaceEntitiesAtSpawnPoints();
    void ApplyLocationState();
    // Removes random units (multiply-with-carry picks) until the item stores
    // of the scene's non-character item entities hold no more of each pool
    // item than the pool says.
    void TrimLootToPool(const DynArray<OstrakSimpleItemListEntry>& pool);
    void SpawnCharacter(OstrakCharacterSpawnEntry& spawn);
    void ApplyWinterChopping();
    void DestroyScavengableItemMarkers();

private:
    DynArray<OstrakLocationConfig> SceneConfigs;
};

extern OstrakScenePreprocessor gOstrakScenePreprocessor;
