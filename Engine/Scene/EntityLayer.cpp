/*
 * Keeps a scene's layers as a tree of owned groups and turns their flags into the bit masks that
 * the entity gathering tests. Two structures describe the layers: the tree under Root owns them
 * and serves name searches and recursive changes, while the static table LayersById finds them by
 * id. SetId and the layer's destructor keep the table in step, so an id has to change through
 * SetId. Hiding by name, group or pattern rewrites flags on the layers, and the result shows once
 * a later gathering asks for a mask.
 */
#include "Engine/Scene/EntityLayer.h"

#include <cstring>

#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"

// 255 means no variation is chosen, and GetShownLayersMask then ignores the layers' variation
// masks.
uint8_t gSceneVariation = 255;
// Slot id - 1 holds the layer with that id, since id 0 means no slot. The table does not own the
// layers; the groups delete them.
EntityLayer* EntityLayer::LayersById[MAX_ENTITY_LAYERS] = {};

namespace
{
const char* TextOf(const char* text) { return text ? text : ""; }

// A null name equals an empty one, so searching for null finds the first unnamed layer or group.
// The comparison is case-sensitive.
bool NamesMatch(const char* name, const char* search) { return std::strcmp(TextOf(name), TextOf(search)) == 0; }

// The caller owns the copy. Layer and group names are released through RTTIOwnedText::Free, so a
// string literal must not be stored in them directly.
char* CopyText(const char* text)
{
    char* copy = nullptr;
    RTTIOwnedText::Assign(copy, text);
    return copy;
}

// Uses the same layout as the gathering's LayerBitSet: id 33 is bit 1 of word 1.
void SetBit(uint32_t mask[LAYER_MASK_WORDS], uint32_t bit) { mask[bit / 32] |= 1u << (bit % 32); }

// Visits the group's own layers before descending. The argument is used just during the walk, so
// callers may pass the address of a local.
void ForEachLayer(const EntityLayerGroup& group, void (*function)(EntityLayer*, const void*), const void* argument)
{
    for (EntityLayer* layer : group.Layers)
        if (layer)
            function(layer, argument);
    for (EntityLayerGroup* child : group.Children)
        if (child)
            ForEachLayer(*child, function, argument);
}
}  // namespace

// Black gives true whatever its multiplier; another colour gives true if its multiplier is exactly
// zero.
bool IsProprietaryLayerColor(const HDRColor& color)
{
    if (color.r == 0 && color.g == 0 && color.b == 0)
        return true;
    return color.Multiplier == 0.0f;
}

// ---------------------------------------------------------------------------
// EntityLayer

RTTI_IMPLEMENT_CLASS(EntityLayer, RTTIPropertiesBase, "A named set of entities of a scene")

void EntityLayer::RegisterProperties(RTTIPropertyManager* m)
{
    typedef EntityLayer C;
    m->AddMemberProperty<RTTIPropertyString>("Name", &C::Name, 0, nullptr, "Layer name");
    m->AddGUIDProperty("GUID", &C::GUID, 0, nullptr, "Layer identity");
    m->AddBoolProperty("Visible", &C::Visible, 0, nullptr, "Shown in the editor view");
    m->AddBoolProperty("Frozen", &C::Frozen, 0, nullptr, "Entities cannot be picked or edited");
    m->AddBoolProperty("Visible in game", &C::VisibleInGame, 0, nullptr, "Shown in the game");
    m->AddBoolProperty("Persistent", &C::Persistent, 2, nullptr, "Kept when layers are cleaned up");
    m->AddBoolProperty("Proprietary color set", &C::ProprietaryColorSet, 2, nullptr,
                       "Keeps its own colour when its group's colour changes");
    m->AddBoolProperty("Selection editor selected", &C::SelectionEditorSelected, 2, nullptr,
                       "Selected in the selection editor");
    // OnPropertyChanged compares against this exact name, so renaming the property here alone
    // would stop the colour flag from being updated.
    m->AddColorProperty("Color", &C::Color, 8, nullptr, "Colour of the layer's entities in the editor");
    // Goes through SetId instead of writing the member, because a plain write would leave
    // LayersById pointing at the old slot.
    m->AddAccessorProperty<RTTIPropertyUnsignedChar, C>("Id", &C::GetIdValue, &C::SetId, 6, nullptr,
                                                        "Id stored by the layer's entities");
    m->AddFloatProperty("Optimization sector size", &C::OptimizationSectorSize, 0, nullptr,
                        "Sector size of the layer's optimisation");
    m->AddMemberProperty<RTTIPropertyUnsigned>("UserData", &C::UserData, 0, nullptr, "Free for the game");
    m->AddMemberProperty<RTTIPropertyUnsigned>("Scene variation mask", &C::SceneVariationMask, 2, nullptr,
                                               "Scene variations that show the layer");
    m->AddGroupProperty("Platforms", 1, 0, "Where the layer is used");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "Required distro tag", &C::RequiredDistroTag, 0, nullptr, "Distribution tags the layer needs");
}

EntityLayer::~EntityLayer()
{
    // Empties the slot so that the mask functions, which walk the whole table, do not read a
    // deleted layer.
    if (Id != 0)
        LayersById[Id - 1] = nullptr;
    RTTIOwnedText::Free(Name);
}

void EntityLayer::SetId(uint8_t id)
{
    if (id == Id)
        return;
    // The old slot is found from the old Id, so it is emptied before Id is overwritten. Going from
    // 3 to 5 clears index 2 and fills index 4; going to 0 just leaves the table.
    if (Id != 0)
        LayersById[Id - 1] = nullptr;
    Id = id;
    if (id != 0)
        LayersById[id - 1] = this;
}

void EntityLayer::OnPropertyChanged(const char* propertyName)
{
    if (propertyName && std::strcmp(propertyName, "Color") == 0)
        ProprietaryColorSet = IsProprietaryLayerColor(Color);
}

// ---------------------------------------------------------------------------
// EntityLayerGroup

RTTI_IMPLEMENT_CLASS(EntityLayerGroup, RTTIPropertiesBase, "A group of layers and layer groups")

void EntityLayerGroup::RegisterProperties(RTTIPropertyManager* m)
{
    typedef EntityLayerGroup C;
    m->AddMemberProperty<RTTIPropertyString>("Name", &C::Name, 0, nullptr, "Group name");
    m->AddColorProperty("Color", &C::Color, 8, nullptr, "Colour given to members without their own");
    m->AddBoolProperty("Proprietary color set", &C::ProprietaryColorSet, 2, nullptr,
                       "Keeps its own colour when its parent's colour changes");
    m->AddBoolProperty("Expanded", &C::Expanded, 2, nullptr, "Open in the editor's layer tree");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<EntityLayerGroup>>("Children", &C::Children, 0,
                                                                                         nullptr, "Child groups");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<EntityLayer>>("Layers", &C::Layers, 0, nullptr,
                                                                                    "Layers of the group");
}

EntityLayerGroup::~EntityLayerGroup() { Clear(); }

// Deleting a child runs its destructor, which clears that subtree in turn. The group itself stays
// usable, and its colour and Expanded flag keep their values.
void EntityLayerGroup::Clear()
{
    for (EntityLayerGroup* child : Children)
        delete child;
    Children.Clear();
    for (EntityLayer* layer : Layers)
        delete layer;
    Layers.Clear();
    RTTIOwnedText::Free(Name);
}

void EntityLayerGroup::OnPropertyChanged(const char* propertyName)
{
    if (!propertyName || std::strcmp(propertyName, "Color") != 0)
        return;
    ProprietaryColorSet = IsProprietaryLayerColor(Color);
    // Runs whatever the group's own flag has just become; the flag matters when a parent's colour
    // comes down.
    PropagateColor(Color);
}

void EntityLayerGroup::PropagateColor(const HDRColor& color)
{
    for (EntityLayer* layer : Layers)
        if (layer && !layer->ProprietaryColorSet)
            layer->Color = color;
    for (EntityLayerGroup* child : Children)
    {
        if (!child)
            continue;
        if (!child->ProprietaryColorSet)
            child->Color = color;
        // Descends even below a child that kept its own colour, so the members there without their
        // own still receive the colour passed in.
        child->PropagateColor(color);
    }
}

// Depth first: this group's layers win over those in child groups, and with duplicate names the
// first one met is returned.
EntityLayer* EntityLayerGroup::FindLayerByName(const char* name) const
{
    for (EntityLayer* layer : Layers)
        if (layer && NamesMatch(layer->Name, name))
            return layer;
    for (EntityLayerGroup* child : Children)
        if (child)
            if (EntityLayer* found = child->FindLayerByName(name))
                return found;
    return nullptr;
}

// Checks the direct children before going deeper, and does not test the group it is called on.
// Searching from Root for "LAYERS" therefore finds a descendant of that name, not Root itself.
EntityLayerGroup* EntityLayerGroup::FindGroupByName(const char* name) const
{
    for (EntityLayerGroup* child : Children)
        if (child && NamesMatch(child->Name, name))
            return child;
    for (EntityLayerGroup* child : Children)
        if (child)
            if (EntityLayerGroup* found = child->FindGroupByName(name))
                return found;
    return nullptr;
}

// Returns the direct owner, the group on which RemoveLayer can be called for this layer.
EntityLayerGroup* EntityLayerGroup::FindGroupContainingLayer(const EntityLayer* layer)
{
    if (IndexOfLayer(layer) >= 0)
        return this;
    for (EntityLayerGroup* child : Children)
        if (child)
            if (EntityLayerGroup* found = child->FindGroupContainingLayer(layer))
                return found;
    return nullptr;
}

int EntityLayerGroup::IndexOfLayer(const EntityLayer* layer) const
{
    for (int i = 0; i < Layers.Size(); ++i)
        if (Layers[i] == layer)
            return i;
    return -1;
}

// Looks at direct layers alone, unlike FindLayerByName, because the index is meaningful just
// within this group's array.
int EntityLayerGroup::FindLayerIndexByName(const char* name) const
{
    for (int i = 0; i < Layers.Size(); ++i)
        if (Layers[i] && NamesMatch(Layers[i]->Name, name))
            return i;
    return -1;
}

int EntityLayerGroup::IndexOfChildGroupByName(const char* name) const
{
    for (int i = 0; i < Children.Size(); ++i)
        if (Children[i] && NamesMatch(Children[i]->Name, name))
            return i;
    return -1;
}

// The group takes ownership: Clear and RemoveLayer delete the layer. No id is assigned here, and
// until SetId gives it one the layer's flags do not reach the masks.
int EntityLayerGroup::AddLayer(EntityLayer* layer)
{
    Layers.Add(layer);
    return Layers.Size() - 1;
}

// Accepts a direct layer of this group, not one in a child group. Deletion also frees the layer's
// id, and entities still carrying that id then count as shown, because the masks treat an empty
// slot as visible.
void EntityLayerGroup::RemoveLayer(EntityLayer* layer)
{
    const int ind = IndexOfLayer(layer);
    if (!BR_CHECK(ind >= 0 && "Layer to delete not found"))
        return;
    delete layer;
    Layers.Remove(ind);
}

// The value is written to the layers and not remembered by the group, so a layer added afterwards
// keeps its own setting.
void EntityLayerGroup::SetVisibleRecursive(bool value)
{
    ForEachLayer(*this, [](EntityLayer* layer, const void* v) { layer->Visible = *static_cast<const bool*>(v); },
                 &value);
}

void EntityLayerGroup::SetVisibleInGameRecursive(bool value)
{
    ForEachLayer(*this,
                 [](EntityLayer* layer, const void* v) { layer->VisibleInGame = *static_cast<const bool*>(v); },
                 &value);
}

// ---------------------------------------------------------------------------
// EntityLayerSystem

RTTI_IMPLEMENT_CLASS(EntityLayerSystem, RTTIPropertiesBase, "The layers of a scene")

void EntityLayerSystem::RegisterProperties(RTTIPropertyManager* m)
{
    typedef EntityLayerSystem C;
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<EntityLayerGroup>>("Root", &C::Root, 0, nullptr,
                                                                       "Root of the layer tree");
    m->AddMemberProperty<RTTIPropertyUnsignedChar>("ActiveLayerId", &C::ActiveLayerId, 0, nullptr,
                                                   "Layer that new entities join");
}

EntityLayerSystem::EntityLayerSystem() { Reset(); }

void EntityLayerSystem::Reset()
{
    ActiveLayerId = 0;
    // Must come before the new layer takes id 1: the destructor of an old layer with that id
    // empties the slot, and would otherwise wipe out the new entry.
    Root.Clear();
    Root.Expanded = true;
    Root.Name = CopyText("LAYERS");
    EntityLayer* layer = new EntityLayer();
    layer->Name = CopyText("Default");
    layer->GUID.Generate();
    layer->SetId(1);
    layer->Persistent = true;
    Root.AddLayer(layer);
    ActiveLayerId = 1;
}

// Changes the first match alone and returns it, or null if no layer has the name.
EntityLayer* EntityLayerSystem::HideLayerInGame(const char* name, bool hide)
{
    EntityLayer* layer = Root.FindLayerByName(name);
    if (layer)
        layer->VisibleInGame = !hide;
    return layer;
}

void EntityLayerSystem::HideLayerGroupInGame(const char* name, bool hide)
{
    if (EntityLayerGroup* group = Root.FindGroupByName(name))
        group->SetVisibleInGameRecursive(!hide);
}

// The text is a plain, case-sensitive substring without wildcards: "Door" matches "IndoorDoors"
// but not "doorway". Unnamed layers are left as they are, and an empty text matches each named
// layer.
void EntityLayerSystem::HideLayersInGameByPattern(const char* text, bool hide)
{
    if (!text)
        return;
    // ForEachLayer takes a plain function pointer, which a capturing lambda cannot become, so both
    // values travel through this struct.
    struct Arguments
    {
        const char* text;
        bool visible;
    } arguments{text, !hide};
    ForEachLayer(Root,
                 [](EntityLayer* layer, const void* a) {
                     const Arguments* args = static_cast<const Arguments*>(a);
                     if (layer->Name && std::strstr(layer->Name, args->text))
                         layer->VisibleInGame = args->visible;
                 },
                 &arguments);
}

void EntityLayerSystem::GetShownLayersMask(uint32_t mask[LAYER_MASK_WORDS]) const
{
    // The size is spelled out because an array parameter is really a pointer, and sizeof(mask)
    // would give the pointer's size.
    std::memset(mask, 0, LAYER_MASK_WORDS * sizeof(uint32_t));
    // Bit 0 stands for entities without a layer, which stay shown.
    SetBit(mask, 0);
    for (uint32_t id = 1; id <= MAX_ENTITY_LAYERS; ++id)
    {
        const EntityLayer* layer = EntityLayer::LayersById[id - 1];
        // An id without a layer counts as shown. With SceneVariationMask 0x5, variation 2 shows a
        // visible layer and variation 3 hides it; variation 34 wraps round to bit 2.
        if (!layer || (layer->Visible && (gSceneVariation == 255 ||
                                          (layer->SceneVariationMask & (1u << (gSceneVariation % 32))))))
            SetBit(mask, id);
    }
}

// The counterpart for the game view: it reads VisibleInGame and takes no account of Visible or the
// scene variation.
void EntityLayerSystem::GetInGameLayersMask(uint32_t mask[LAYER_MASK_WORDS]) const
{
    std::memset(mask, 0, LAYER_MASK_WORDS * sizeof(uint32_t));
    SetBit(mask, 0);
    for (uint32_t id = 1; id <= MAX_ENTITY_LAYERS; ++id)
    {
        const EntityLayer* layer = EntityLayer::LayersById[id - 1];
        if (!layer || layer->VisibleInGame)
            SetBit(mask, id);
    }
}

// Here a set bit excludes: the gathering removes these bits from its layer mask in the special
// pass. Bit 0 and ids without a layer therefore stay clear, which keeps their entities in.
void EntityLayerSystem::GetFrozenLayersMask(uint32_t mask[LAYER_MASK_WORDS]) const
{
    std::memset(mask, 0, LAYER_MASK_WORDS * sizeof(uint32_t));
    for (uint32_t id = 1; id <= MAX_ENTITY_LAYERS; ++id)
    {
        const EntityLayer* layer = EntityLayer::LayersById[id - 1];
        if (layer && layer->Frozen)
            SetBit(mask, id);
    }
}
