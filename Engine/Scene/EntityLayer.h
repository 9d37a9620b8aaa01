// Entity layers: named sets of entities with visibility switches for the
// editor view and the game, a frozen switch, a colour and a mask of scene
// variations, in a tree of layer groups whose root is "LAYERS". Entities keep
// only their layer's one-byte id; the table EntityLayer::LayersById turns ids
// into layers. Part of the scene data, owned by the entity manager. Game
// thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/HDRColor.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"

// Layer ids 1 to 255; 0 means no layer.
constexpr uint32_t MAX_ENTITY_LAYERS = 255;
// 256-bit layer masks: bit n (word n / 32) stands for layer id n, bit 0 for
// entities without a layer.
constexpr uint32_t LAYER_MASK_WORDS = 8;

// The scene variation being shown; 255 is none.
extern uint8_t gSceneVariation;

class EntityLayer : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(EntityLayer)

public:
    // Slot n - 1 holds the layer whose Id is n.
    static EntityLayer* LayersById[MAX_ENTITY_LAYERS];

    EntityLayer() = default;
    // Clears its table slot when it has an id.
    ~EntityLayer() override;
    EntityLayer(const EntityLayer&) = delete;
    EntityLayer& operator=(const EntityLayer&) = delete;

    void OnPropertyChanged(const char* propertyName) override;

    // Moves the layer to the slot of the new id (replacing what was there).
    void SetId(uint8_t id);
    uint8_t GetId() const { return Id; }
    const uint8_t& GetIdValue() { return Id; }

    char* Name = nullptr;  // owned
    SimpleGUID GUID;
    bool Visible = true;
    bool Frozen = false;
    bool VisibleInGame = true;
    bool Persistent = false;
    bool ProprietaryColorSet = false;
    bool SelectionEditorSelected = true;
    HDRColor Color = HDRColor(0, 0, 0, 255, 1.0f);
    float OptimizationSectorSize = 100.0f;
    uint32_t UserData = 0;
    uint32_t SceneVariationMask = 0xFFFFFFFFu;
    DynArray<NameString> RequiredDistroTag;

private:
    uint8_t Id = 0;
};

class EntityLayerGroup : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(EntityLayerGroup)

public:
    EntityLayerGroup() = default;
    // Deletes the child groups and the layers.
    ~EntityLayerGroup() override;
    EntityLayerGroup(const EntityLayerGroup&) = delete;
    EntityLayerGroup& operator=(const EntityLayerGroup&) = delete;

    // A new colour goes to every child group and layer that has no colour of
    // its own.
    void OnPropertyChanged(const char* propertyName) override;

    // Searches compare names with strcmp; a null name matches a null or empty one.
    // This group's layers in order, then each child group depth first.
    EntityLayer* FindLayerByName(const char* name) const;
    // The direct children first, then each child's descendants (not itself).
    EntityLayerGroup* FindGroupByName(const char* name) const;
    // This group or a descendant whose Layers holds that very layer.
    EntityLayerGroup* FindGroupContainingLayer(const EntityLayer* layer);
    int IndexOfLayer(const EntityLayer* layer) const;
    int FindLayerIndexByName(const char* name) const;
    int IndexOfChildGroupByName(const char* name) const;
    // Takes ownership; returns the index.
    int AddLayer(EntityLayer* layer);
    // Deletes the layer and removes it (reported when it is not here).
    void RemoveLayer(EntityLayer* layer);
    void SetVisibleRecursive(bool value);
    void SetVisibleInGameRecursive(bool value);
    // Deletes the children and the layers and frees the name.
    void Clear();

    HDRColor Color = HDRColor(0, 0, 0, 255, 1.0f);
    char* Name = nullptr;  // owned
    bool Expanded = false;
    bool ProprietaryColorSet = false;
    DynArray<EntityLayerGroup*> Children;  // owned
    DynArray<EntityLayer*> Layers;         // owned

private:
    void PropagateColor(const HDRColor& color);
};

class EntityLayerSystem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(EntityLayerSystem)

public:
    // An empty root, then Reset.
    EntityLayerSystem();
    EntityLayerSystem(const EntityLayerSystem&) = delete;
    EntityLayerSystem& operator=(const EntityLayerSystem&) = delete;

    // The root holds only the layer "Default" (id 1), which becomes active.
    void Reset();

    // Layers by name anywhere in the tree; null when absent.
    EntityLayer* HideLayerInGame(const char* name, bool hide);
    void HideLayerGroupInGame(const char* name, bool hide);
    // Every named layer whose name contains the text.
    void HideLayersInGameByPattern(const char* text, bool hide);

    void GetShownLayersMask(uint32_t mask[LAYER_MASK_WORDS]) const;
    void GetInGameLayersMask(uint32_t mask[LAYER_MASK_WORDS]) const;
    void GetFrozenLayersMask(uint32_t mask[LAYER_MASK_WORDS]) const;

    EntityLayerGroup Root;
    uint8_t ActiveLayerId = 0;
};

// Whether a colour counts as one set by hand: black does, and any other
// colour only with a zero multiplier.
bool IsProprietaryLayerColor(const HDRColor& color);
