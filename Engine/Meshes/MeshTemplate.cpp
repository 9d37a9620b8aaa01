/*
 * Holds what all mesh entities of one template share: rendering data and a hierarchy per detail
 * level, the animation definitions and overlay lists, and the targeting modes derived from them.
 * Loading reads the levels, requests the animation resources and then builds the targeting modes,
 * which need both. SelectLevel points the active rendering data and hierarchy at the best level
 * present, and preset lookups and head bones follow it. Animations are addressed by one integer
 * index over sorted definitions, their presets and the overlay lists. BuildAnimationIndexSpace
 * must run after every change to those arrays, because the name searches and index lookups rely on
 * its order and numbering.
 */
#include "Engine/Meshes/MeshTemplate.h"

#include <strings.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Meshes/MeshTemplateRecordProperty.h"
#include "Core/RTTIXml.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Meshes/MeshDataStream.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"

NameString DefaultShaderPresetName;
// Picks the hierarchy whose names ListBoneNames reports, and decides whether ReadBinaryData
// resolves the head bones itself.
int32_t MeshDetailLevel = 0;

// The closing null marks the end, since the property registration receives the bare pointer
// without a count.
const char* const MeshTemplate::CollisionTypeNames[] = {"None", "Box", "Face", nullptr};
const char* const MeshTemplate::PhysXSceneLoadingBehaviorNames[] = {"Load as static body", "Load as dynamic body",
                                                                    "Don't load with scene", nullptr};

namespace
{
// The comma expression turns the registration into an initialiser, so it runs during static
// initialisation without an explicit call.
[[maybe_unused]] const bool MeshTemplateTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_MESH, ENTITY_NULL, "MeshTemplate"), true);

void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// "Animations": the array of definitions, whose XML entries may still hold a
// bare preset per animation (the form of older data).
class AnimationDefinitionsProperty : public RTTIPropertyDynarrayOfEmbeddedObjects<MeshTemplateAnimationDefinition>
{
public:
    using RTTIPropertyDynarrayOfEmbeddedObjects<MeshTemplateAnimationDefinition>::RTTIPropertyDynarrayOfEmbeddedObjects;

    // Replaces the whole array: it is emptied first, so an element without entries leaves no
    // definitions. The array gets its full size before any entry is read, and the index test keeps
    // the loop inside that size.
    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override
    {
        ValueType& array = Array(owner);
        array.Reset();
        const int count = RTTIXml::CountEntries(element);
        if (count == 0)
            return;
        array.Resize(count);
        int index = 0;
        for (TiXmlElement* entry = RTTIXml::FirstEntry(element); entry && index < count;
             entry = RTTIXml::NextEntry(entry), ++index)
            array[index].ReadXMLEntry(entry, RTTIObjectIO::NestedFlags(flags));
    }
};
}  // namespace

RTTI_IMPLEMENT_CLASS(MeshTemplate, EntityTemplate, "Template of mesh entities")

void MeshTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshTemplate C;
    m->AddMemberProperty<RTTIPropertyString>("Imported from file", &C::ImportedFromFile, 0x1, nullptr,
                                             "Source file the mesh was imported from");
    m->AddBoolProperty("Optimizable mesh", &C::OptimizableMesh, 0, nullptr, "Entities of the mesh may be optimised");
    // The count of 15 matches the properties registered from here to the Animation group, and the
    // 13 there matches the ones after it. Adding or removing a property in a group means changing
    // its count too.
    m->AddGroupProperty("Physics", 15, 0, "Collision, line of sight and physics");
    m->AddEnumProperty("Player collision type", &C::PlayerCollisionType, PROP_HASVALUENAMES,
                       Names(CollisionTypeNames), "How the player collides with the mesh");
    m->AddBoolProperty("Dynamic player collision", &C::DynamicPlayerCollision, 0, nullptr,
                       "The entities register with the tile map's dynamic collision");
    m->AddMemberProperty<RTTIPropertyBoundingBox>("Collision bounding box", &C::CollisionBoundingBox, 0x2, nullptr,
                                                  "Collision box; widens the entity bounds");
    m->AddMemberProperty<RTTIPropertyBoundingBox>("Collision bounding box non source",
                                                  &C::CollisionBoundingBoxNonSource, 0x2, nullptr,
                                                  "Box of the box collision test and the entity bounds");
    m->AddEnumProperty("Rough LOS collision type", &C::RoughLOSCollisionType, PROP_HASVALUENAMES,
                       Names(CollisionTypeNames), "Coarse line-of-sight shape");
    m->AddEnumProperty("Exact LOS collision type", &C::ExactLOSCollisionType, PROP_HASVALUENAMES,
                       Names(CollisionTypeNames), "Exact line-of-sight shape");
    m->AddMemberProperty<RTTIPropertyUnsigned>("LOS mask", &C::LOSMask, 0x200, nullptr,
                                               "Compared with the mask of a line-of-sight query");
    m->AddBoolProperty("Expands walkable area", &C::ExpandsWalkableArea, 0, nullptr, "The mesh widens walkable ground");
    m->AddEnumProperty("PhysX scene loading behavior", &C::PhysXSceneLoadingBehavior, PROP_HASVALUENAMES,
                       Names(PhysXSceneLoadingBehaviorNames), "How a scene load creates the physics body");
    m->AddFloatProperty("PhysX density (kg/m3)", &C::PhysXDensity, 0, nullptr, "Body density");
    m->AddFloatProperty("PhysX restitution", &C::PhysXRestitution, 0, nullptr, "Bounciness");
    m->AddFloatProperty("PhysX angular damping", &C::PhysXAngularDamping, 0, nullptr, "Angular damping");
    m->AddFloatProperty("PhysX linear damping", &C::PhysXLinearDamping, 0, nullptr, "Linear damping");
    m->AddFloatProperty("PhysX static friction", &C::PhysXStaticFriction, 0, nullptr, "Static friction");
    m->AddFloatProperty("PhysX dynamic friction", &C::PhysXDynamicFriction, 0, nullptr, "Dynamic friction");
    m->AddGroupProperty("Animation", 13, 0, "Bones, animations and the fake shadow");
    m->AddMemberProperty<RTTIPropertyString>("Animation tree definition", &C::AnimationTreeDefinitionText, 0x100,
                                             nullptr, "Animation tree of the hierarchies");
    m->AddNameStringProperty("Animation driving bone", &C::AnimationDrivingBone, 0, nullptr,
                             "Bone that drives root motion");
    m->AddNameStringProperty("Animation source template", &C::AnimationSourceTemplate, 0, nullptr,
                             "Mesh template whose animations this one uses");
    m->AddMemberProperty<MeshTemplateRecordProperty<MeshTemplateAnimationPresetTree>>(
        "Preset tree", &C::PresetTree, 0, nullptr, "Tag hierarchy for the choice of presets");
    // This property is created by hand because it needs the derived class above for its XML form,
    // so its offset within the template has to be set explicitly before it is added.
    auto* animations = new AnimationDefinitionsProperty("Animations", 0, nullptr, "Animation definitions, by name");
    animations->SetOffset(RTTIMemberOffset(&C::Animations));
    m->AddProperty(animations);
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<MeshTemplateAnimationOverlayList>>(
        "OverlaysList", &C::OverlaysList, 0, nullptr, "Overlay lists, by name");
    m->AddFloatProperty("XSI animation scale", &C::XSIAnimationScale, 0x2, nullptr,
                        "Scale of the animation data of root nodes");
    m->AddFloatProperty("XSI Animation Hierarchy Translation Scale", &C::XSIAnimationHierarchyTranslationScale, 0x2,
                        nullptr, "Scale of the translations of the other nodes");
    m->AddMemberProperty<MeshTemplateRecordProperty<MeshFakeShadowDefinition>>("FakeShadow", &C::FakeShadow, 0,
                                                                               nullptr, "Fake-shadow parameters");
    // The head bones go through setters instead of plain members, so that a changed name is
    // resolved at once. GetChoicesForProperty compares these two property names as text and must
    // be kept in step with them.
    m->AddAccessorProperty<RTTIPropertyNameString, C>("HeadA bone", &C::GetHeadABone, &C::SetHeadABone, 0x8080,
                                                      nullptr, "Bone carrying the fake shadow's first head");
    m->AddAccessorProperty<RTTIPropertyNameString, C>("HeadB bone", &C::GetHeadBBone, &C::SetHeadBBone, 0x8080,
                                                      nullptr, "Bone carrying the fake shadow's second head");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "Base animations tags", &C::BaseAnimationsTags, 0, nullptr, "Animation tags of every new entity");
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<MeshTemplateAnimationItemDefinition>>(
        "Animations Items", &C::AnimationsItems, 0x2, nullptr, "Items animations show on bones");
}

MeshTemplate::MeshTemplate() { Type = ENTITY_MESH; }

// The template owns the two texts, the levels, and the overlay lists and items that its arrays
// hold by pointer. Null entries need no test, since deleting null does nothing.
MeshTemplate::~MeshTemplate()
{
    RTTIOwnedText::Free(ImportedFromFile);
    RTTIOwnedText::Free(AnimationTreeDefinitionText);
    FreeLevels();
    for (MeshTemplateAnimationOverlayList* list : OverlaysList)
        delete list;
    for (MeshTemplateAnimationItemDefinition* item : AnimationsItems)
        delete item;
}

void MeshTemplate::OnPropertyChanged(const char* propertyName)
{
    EntityTemplate::OnPropertyChanged(propertyName);
    bool anyHierarchy = false;
    for (MeshHierarchy* hierarchy : Hierarchies)
        anyHierarchy = anyHierarchy || hierarchy;
    // Targeting modes are expressed in the nodes of a hierarchy, so without one there is nothing
    // to rebuild or show. The blocking build is used so that the source template's poses are there
    // when the entities are refreshed.
    if (anyHierarchy)
    {
        BuildTargetingModes(true);
        RefreshEntities();
    }
    BuildAnimationIndexSpace();
}

void MeshTemplate::OnAfterDeserialize(uint32_t flags)
{
    EntityTemplate::OnAfterDeserialize(flags);
    BuildAnimationIndexSpace();
    // The index space is built on either thread, but the checks of the lists and items are left
    // out on the loading thread.
    if (flags & SERIALIZATIONFLAG_LOADINGTHREAD)
        return;
    for (MeshTemplateAnimationOverlayList* list : OverlaysList)
        if (list)
            list->CheckInvalidated();
    for (MeshTemplateAnimationItemDefinition* item : AnimationsItems)
        if (item)
            item->CheckInvalidated();
}

void MeshTemplate::GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices)
{
    if (!propertyName || (std::strcmp(propertyName, "HeadA bone") != 0 && std::strcmp(propertyName, "HeadB bone") != 0))
        return;
    // ListBoneNames empties the array first, so the empty name has to be added after it. It lets
    // the user choose no bone, and passing false offers every node and not just those with a bone.
    ListBoneNames(choices, false);
    choices.Add(NameString());
}

void MeshTemplate::InvalidateSafePointers()
{
    EntityTemplate::InvalidateSafePointers();
    for (MeshTemplateAnimationItemDefinition* item : AnimationsItems)
        if (item)
            item->InvalidateSafePointers();
    for (MeshTemplateAnimationOverlayList* list : OverlaysList)
        if (list)
            list->InvalidateSafePointers();
}

void MeshTemplate::CheckInvalidated()
{
    EntityTemplate::CheckInvalidated();
    for (MeshTemplateAnimationOverlayList* list : OverlaysList)
        if (list)
            list->CheckInvalidated();
    for (MeshTemplateAnimationItemDefinition* item : AnimationsItems)
        if (item)
            item->CheckInvalidated();
}

void MeshTemplate::LoadDependencies()
{
    if (!gTemplateManager.IsInitialized())
        return;
    if (!AnimationSourceTemplate.IsEmpty())
        gTemplateManager.PrefetchTemplate(AnimationSourceTemplate.GetText());
    // The returned template is not used: the call is made for its effect on the template manager.
    // Items without a GUID are passed over.
    for (MeshTemplateAnimationItemDefinition* item : AnimationsItems)
        if (item && !item->TemplatePath.IsZero())
            gTemplateManager.FindTemplateByGUID(item->TemplatePath, true);
}

void MeshTemplate::AddResourceFlags(uint32_t flags)
{
    EntityTemplate::AddResourceFlags(flags);
    for (MeshTemplateRenderingData* data : RenderingDataArray)
        if (data)
            data->AddResourceFlags(flags);
}

// Walks all live entities and picks those whose template pointer is this one, so the cost grows
// with the whole scene and not with the number of users. The type is tested again after the
// assertion because the cast depends on it.
void MeshTemplate::RefreshEntities()
{
    for (Entity* ent = gEntityManager.GetFirstLiveEntity(); ent; ent = ent->GetNextLive())
    {
        if (ent->GetTemplate() != this)
            continue;
        BR_ASSERT(ent->IsMesh());
        if (ent->IsMesh())
            static_cast<MeshEntity*>(ent)->ReapplyTemplate();
    }
}

// Serves both the destructor and a failed load, so any slot may be null. Rendering data under the
// control of the BR thread is handed over for deletion, as that thread may still be using it; the
// rest is deleted here. The active pointers only borrow from the slots and must be cleared with
// them.
void MeshTemplate::FreeLevels()
{
    for (int32_t i = 0; i < LEVEL_COUNT; ++i)
    {
        MeshTemplateRenderingData* data = RenderingDataArray[i];
        RenderingDataArray[i] = nullptr;
        if (data && data->ControlledByBRThread)
            data->ScheduleDeletion(false, false);
        else
            delete data;
        delete Hierarchies[i];
        Hierarchies[i] = nullptr;
    }
    ActiveRenderingData = nullptr;
    ActiveHierarchy = nullptr;
}

MeshTemplateRenderingData* MeshTemplate::GetRenderingData(int32_t level) const
{
    return level >= 0 && level < LEVEL_COUNT ? RenderingDataArray[level] : nullptr;
}

MeshHierarchy* MeshTemplate::GetHierarchy(int32_t level) const
{
    return level >= 0 && level < LEVEL_COUNT ? Hierarchies[level] : nullptr;
}

// Takes ownership of both objects; FreeLevels deletes them later. The slot has to be empty, since
// the old pointers are overwritten. The selection is forced because the level asked for earlier
// may only now have data. Level 0 should be filled first, as SelectLevel does nothing without it.
void MeshTemplate::SetLevel(int32_t level, MeshTemplateRenderingData* data, MeshHierarchy* hierarchy)
{
    if (!BR_CHECK(level >= 0 && level < LEVEL_COUNT))
        return;
    BR_ASSERT(!RenderingDataArray[level] && !Hierarchies[level]);
    RenderingDataArray[level] = data;
    Hierarchies[level] = hierarchy;
    SelectLevel(RequestedLevel, true);
}

// Reads the layouts of all data versions, each test adding what that version introduced. On
// failure every level read so far is freed, so the template is left with no levels and not with
// half of them.
bool MeshTemplate::ReadBinaryData(TemplateBinaryReader& reader, uint32_t dataVersion)
{
    if (!EntityTemplate::ReadBinaryData(reader, dataVersion))
        return false;
    const uint32_t v = dataVersion;
    // Data before version 54 holds a single level, and the other slots stay empty. SelectLevel
    // falls back to level 0 for them.
    const int32_t levels = v < 54 ? 1 : LEVEL_COUNT;
    bool ok = true;
    bool reported = false;  // the level readers log their own failures
    for (int32_t i = 0; ok && i < levels; ++i)
    {
        // Before version 2 there is no presence byte and the rendering data is simply there, hence
        // the default of 1. Hierarchies begin with version 8, so their default is 0.
        uint8_t hasData = 1;
        if (v >= 2)
            ok = ReadMeshDataU8(reader, hasData);
        if (ok && hasData)
        {
            if (!BR_CHECK(!RenderingDataArray[i]))
                break;
            // Owned by the level from the start, so a failure frees it with the others.
            RenderingDataArray[i] = new MeshTemplateRenderingData();
            ok = RenderingDataArray[i]->ReadBinary(reader, v, GetName());
            reported = !ok;
        }
        uint8_t hasHierarchy = 0;
        if (ok && v >= 8)
            ok = ReadMeshDataU8(reader, hasHierarchy);
        if (ok && hasHierarchy)
        {
            if (!BR_CHECK(!Hierarchies[i]))
                break;
            Hierarchies[i] = new MeshHierarchy();
            ok = Hierarchies[i]->Load(reader, v);
            reported = !ok;
        }
    }
    // The words are kept as read and written back unchanged. The first two came with version 42
    // and the other two with version 47.
    if (ok && v >= 42)
        ok = reader.ReadU32(TrailingWords[0]) && reader.ReadU32(TrailingWords[1]);
    if (ok && v >= 47)
        ok = reader.ReadU32(TrailingWords[2]) && reader.ReadU32(TrailingWords[3]);
    if (!ok)
    {
        // A level reader that failed has already printed its error, so this line covers the
        // remaining cases, such as a file that ends at a presence byte.
        if (!reported)
            GameConsole::PrintError(2, "Broken mesh data in %s", GetName() ? GetName() : "");
        FreeLevels();
        return false;
    }
    // Level 0 becomes current; the head bones resolve against it.
    ActiveRenderingData = RenderingDataArray[0];
    // The level is set directly and not through SelectLevel, which would return early if level 0
    // had no rendering data and leave the hierarchy unselected.
    ActiveHierarchy = Hierarchies[0];
    RequestedLevel = 0;
    ActualLevel = 0;
    if (MeshDetailLevel == 0)
        ResolveHeadBones();
    return true;
}

// Writes one layout whatever version was read: both presence bytes for every level, then the
// trailing words. The order must mirror ReadBinaryData, and only data read back as version 54 or
// later takes in all levels. Everything is gathered in a MeshDataWriter and flushed to the file
// once at the end.
void MeshTemplate::WriteBinaryData(FileWriter& writer)
{
    EntityTemplate::WriteBinaryData(writer);
    MeshDataWriter out;
    for (int32_t i = 0; i < LEVEL_COUNT; ++i)
    {
        out.U8(RenderingDataArray[i] ? 1 : 0);
        if (RenderingDataArray[i])
            RenderingDataArray[i]->WriteBinary(out);
        out.U8(Hierarchies[i] ? 1 : 0);
        if (Hierarchies[i])
            Hierarchies[i]->Save(out);
    }
    for (uint32_t word : TrailingWords)
        out.U32(word);
    out.Flush(writer);
}

// The animation resources are requested first, because BuildTargetingModes reads its poses from
// the presets' loaded animations. After a load whose levels were freed, the build finds no
// hierarchy and just clears the modes.
bool MeshTemplate::LoadBinary()
{
    const bool ok = EntityTemplate::LoadBinary();
    if (ok)
        LoadAnimationResources(false);
    BuildTargetingModes(false);
    return ok;
}

// Clamps the request to a valid level and falls back to the nearest lower one with rendering data.
// If level 1 is asked for and only level 0 has data, RequestedLevel is 1 and ActualLevel 0. The
// wish is kept, so that SetLevel can honour it when level 1 arrives.
void MeshTemplate::SelectLevel(int32_t level, bool force)
{
    // Level 0 ends the fallback loop below, so without its data there is no level to select and
    // the request is not recorded either.
    if (!RenderingDataArray[0])
        return;
    if (level < 0)
        level = 0;
    if (level >= LEVEL_COUNT)
        level = LEVEL_COUNT - 1;
    if (RequestedLevel == level && !force)
        return;
    RequestedLevel = level;
    int32_t actualLevel = level;
    while (actualLevel > 0 && !RenderingDataArray[actualLevel])
        --actualLevel;
    BR_ASSERT(RenderingDataArray[actualLevel]);
    if (!force && actualLevel == ActualLevel && ActiveRenderingData)
        return;
    ActualLevel = actualLevel;
    ActiveRenderingData = RenderingDataArray[actualLevel];
    // The hierarchy comes from the level whose rendering data was found and may be null, so users
    // of ActiveHierarchy have to test it.
    ActiveHierarchy = Hierarchies[actualLevel];
    ResolveHeadBones();
}

// Turns the two head bone names into a bone index and a rest position for the fake shadow. It
// depends on the names, the active hierarchy and the two animation scales, so it runs again when a
// name or the level changes. With the shadow disabled, the old results are left as they are.
void MeshTemplate::ResolveHeadBones()
{
    if (!FakeShadow.Enabled)
        return;
    const NameString* names[2] = {&HeadABone, &HeadBBone};
    Vector* positions[2] = {&FakeShadow.WorkA, &FakeShadow.WorkB};
    for (int i = 0; i < 2; ++i)
    {
        // Both results are reset before any test, so a missing hierarchy, an empty name or an
        // unknown node yields index -1 and the origin instead of the previous bone.
        FakeShadow.WorkIndices[i] = -1;
        *positions[i] = Vector(0, 0, 0, 0);
        if (!ActiveHierarchy || names[i]->IsEmpty())
            continue;
        const int32_t node = ActiveHierarchy->FindNode(*names[i]);
        if (node < 0)
            continue;
        // The rest transform in model space, with the template's animation scales
        // applied to the translations as the tree evaluation does.
        Matrix model;
        model.LoadIdentity();
        // Climbs from the node to its root, putting each ancestor's transform in front of what has
        // been gathered. The range test also ends the climb at a parent index the hierarchy does
        // not have.
        for (int32_t n = node; n >= 0 && n < int32_t(ActiveHierarchy->GetNodeCount());)
        {
            Matrix local = ActiveHierarchy->GetNodeMatrix(uint32_t(n));
            const uint8_t parent = ActiveHierarchy->GetNode(uint32_t(n)).Parent;
            // Root nodes have their own scale: a root translation of 100 with XSIAnimationScale
            // 0.01 counts as 1, while the nodes below use the hierarchy translation scale.
            // Rotations are left alone.
            const float scale = parent == 255 ? XSIAnimationScale : XSIAnimationHierarchyTranslationScale;
            local.v[3].x *= scale;
            local.v[3].y *= scale;
            local.v[3].z *= scale;
            model.Mul(local, model);
            n = parent == 255 ? -1 : int32_t(parent);
        }
        *positions[i] = model.v[3];
        const uint8_t bone = ActiveHierarchy->GetNode(uint32_t(node)).BoneIndex;
        // 255 marks a node without a bone. Such a node still gives a position, but its index is
        // -1.
        FakeShadow.WorkIndices[i] = bone == 255 ? -1 : int32_t(bone);
    }
}

void MeshTemplate::SetHeadABone(const NameString& name)
{
    HeadABone = name;
    ResolveHeadBones();
}

void MeshTemplate::SetHeadBBone(const NameString& name)
{
    HeadBBone = name;
    ResolveHeadBones();
}

// Ignores case and returns the first match. The result indexes the presets of the active level, so
// it has to be looked up again after SelectLevel has switched to another one.
int32_t MeshTemplate::FindShaderPreset(const char* name) const
{
    if (!name || !ActiveRenderingData)
        return -1;
    const DynArray<ShaderPresetDefinition>& presets = ActiveRenderingData->ShaderPresetDefinitions;
    for (int32_t i = 0; i < presets.Size(); ++i)
        if (strcasecmp(presets[i].Name.GetTextSafe(), name) == 0)
            return i;
    return -1;
}

int32_t MeshTemplate::FindShaderPresetByNameString(const NameString& name) const
{
    if (name.IsEmpty() || !ActiveRenderingData)
        return -1;
    const DynArray<ShaderPresetDefinition>& presets = ActiveRenderingData->ShaderPresetDefinitions;
    for (int32_t i = 0; i < presets.Size(); ++i)
        if (presets[i].Name == name)
            return i;
    return -1;
}

int32_t MeshTemplate::FindSkinningPreset(const NameString& name) const
{
    if (name.IsEmpty() || !ActiveRenderingData)
        return -1;
    const DynArray<SkinningPresetDefinition>& presets = ActiveRenderingData->SkinningPresetDefinitions;
    for (int32_t i = 0; i < presets.Size(); ++i)
        if (presets[i].Name == name)
            return i;
    return -1;
}

// Uses the hierarchy of MeshDetailLevel and not the active one. The list is emptied even when that
// level has no hierarchy, so the caller sees no stale names.
void MeshTemplate::ListBoneNames(DynArray<NameString>& names, bool bonesOnly) const
{
    names.Clear();
    if (MeshHierarchy* hierarchy = GetHierarchy(MeshDetailLevel))
        hierarchy->CollectNodeNames(names, bonesOnly);
}

// ---------------------------------------------------------------------------
// Animation lookup and setup

namespace
{
// Names ignoring case; an empty (or null) name sorts first.
int CompareNames(const char* key, const NameString& name)
{
    const char* text = name.GetTextSafe();
    return strcasecmp(key ? key : "", text);
}

// Lower bound by name over a list sorted by name; -1 when the name is absent.
template <class List, class NameOf>
int32_t FindByName(const List& list, int32_t count, const char* key, NameOf nameOf)
{
    int32_t lo = 0, hi = count;
    while (lo < hi)
    {
        const int32_t mid = (lo + hi) / 2;
        if (CompareNames(key, nameOf(list[mid])) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < count && CompareNames(key, nameOf(list[lo])) == 0 ? lo : -1;
}

const NameString& DefinitionName(const MeshTemplateAnimationDefinition& d) { return d.GetName(); }
const NameString& ListName(const MeshTemplateAnimationOverlayList* l) { return l->Name; }
}  // namespace

// Sorts definitions and overlay lists by name, then numbers them: each definition takes one index
// for its default preset and one per named preset, and the lists follow. Definitions with two
// presets and none get defaults 0 and 3, so AnimationCount is 4; with two lists OverlayIndexEnd is
// 6. Indices kept elsewhere are stale once a definition, preset or list is added or removed.
void MeshTemplate::BuildAnimationIndexSpace()
{
    // The lookups search by name: data that arrives out of order is sorted
    // (stable, so equal names keep their stored order).
    const auto byName = [](const NameString& a, const NameString& b) {
        return strcasecmp(a.GetTextSafe(), b.GetTextSafe()) < 0;
    };
    // Insertion sort costs one comparison per element on data already in order. It swaps only on
    // strictly less, which is what keeps equal names in their stored order.
    for (int32_t i = 1; i < Animations.Size(); ++i)
        for (int32_t j = i; j > 0 && byName(Animations[j].GetName(), Animations[j - 1].GetName()); --j)
            std::swap(Animations[j], Animations[j - 1]);
    // A list stored as null stands for nothing.
    for (int32_t i = OverlaysList.Size() - 1; i >= 0; --i)
        if (!OverlaysList[i])
            OverlaysList.Remove(i);
    for (int32_t i = 1; i < OverlaysList.Size(); ++i)
        for (int32_t j = i; j > 0 && byName(OverlaysList[j]->Name, OverlaysList[j - 1]->Name); --j)
            std::swap(OverlaysList[j], OverlaysList[j - 1]);

    int32_t total = 0;
    for (MeshTemplateAnimationDefinition& definition : Animations)
    {
        // Set again on each build, after the sort has moved the definitions about.
        definition.ParentMeshTemplate = this;
        definition.DefaultAnimationIndex = total;
        total += definition.Presets.Size() + 1;
    }
    AnimationCount = total;
    OverlayIndexEnd = total + OverlaysList.Size();
}

// Returns an index in the shared numbering, or -1 with an error when the name is unknown. Overlay
// lists are searched first, so a list hides a definition of the same name and the preset tag is
// then ignored.
int32_t MeshTemplate::FindAnimation(const char* name, const char* presetTag) const
{
    const int32_t list = FindByName(OverlaysList, OverlaysList.Size(), name, ListName);
    if (list >= 0)
        return AnimationCount + list;
    const int32_t d = FindByName(Animations, Animations.Size(), name, DefinitionName);
    if (d < 0)
    {
        GameConsole::PrintError(0, "Couldn`t find animation %s!", name ? name : "");
        return -1;
    }
    const MeshTemplateAnimationDefinition& definition = Animations[d];
    if (definition.DefaultAnimationIndex == -1)
    {
        GameConsole::PrintError(0, "Animation %s of the mesh template has no default animation", name ? name : "");
        return -1;
    }
    const char* tag = presetTag ? presetTag : "";
    // Unlike the names, tags are compared with case. A tag that matches no preset is no error: the
    // definition's default is returned.
    for (int32_t i = 0; i < definition.Presets.Size(); ++i)
        if (std::strcmp(definition.Presets[i].Name.GetTextSafe(), tag) == 0)
            return definition.DefaultAnimationIndex + 1 + i;
    return definition.DefaultAnimationIndex;
}

// Searches for the first definition whose last index is not below the one asked for. With defaults
// at 0 and 3 and two presets in the first, index 2 lands in the first definition and gives
// Presets[1], while index 3 is the second one's default. Negative indices and those past the end
// give null. The pointer leads into the template's arrays and lasts only until they change.
const MeshTemplateAnimationPreset* MeshTemplate::GetPresetByAnimationIndex(int32_t index) const
{
    const int32_t count = Animations.Size();
    int32_t lo = 0, hi = count;
    while (lo < hi)
    {
        const int32_t mid = (lo + hi) / 2;
        if (index > Animations[mid].DefaultAnimationIndex + Animations[mid].Presets.Size())
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == count)
        return nullptr;
    const MeshTemplateAnimationDefinition& d = Animations[lo];
    if (index < d.DefaultAnimationIndex || index > d.DefaultAnimationIndex + d.Presets.Size())
        return nullptr;
    if (index == d.DefaultAnimationIndex)
        return &d.DefaultPreset;
    return &d.Presets[index - d.DefaultAnimationIndex - 1];
}

const MeshTemplateAnimationPreset* MeshTemplate::FindPreset(const char* definitionName, const char* tag) const
{
    const int32_t d = FindByName(Animations, Animations.Size(), definitionName, DefinitionName);
    if (d < 0)
        return nullptr;
    return Animations[d].FindPresetForTag(NameString(tag));
}

const MeshTemplateAnimationPreset* MeshTemplate::GetAnimationByIndex(int32_t index) const
{
    if (index >= 0 && index < AnimationCount)
        return GetPresetByAnimationIndex(index);
    if (index >= AnimationCount && index < OverlayIndexEnd)
    {
        // An overlay list has no preset of its own, so the definition sharing its name stands in,
        // and null is returned if there is none. The choice by entity tags is made only in
        // BuildAnimationSetup.
        const int32_t d = FindByName(Animations, Animations.Size(), OverlaysList[index - AnimationCount]->Name.GetText(),
                                     DefinitionName);
        return d >= 0 ? &Animations[d].DefaultPreset : nullptr;
    }
    return nullptr;
}

// Returns a copy that the caller may alter without touching the template. An index below
// AnimationCount gives its preset as stored; an overlay index lets the list choose by the entity's
// tags. An unknown index, an empty choice or a missing definition gives a setup with its default
// values.
MeshTemplateAnimationPreset MeshTemplate::BuildAnimationSetup(int32_t index, const DynArray<NameString>& entityTags) const
{
    MeshTemplateAnimationPreset setup;
    if (index < AnimationCount || index >= OverlayIndexEnd)
    {
        if (const MeshTemplateAnimationPreset* preset = GetPresetByAnimationIndex(index))
            setup.CopyFrom(*preset);
        return setup;
    }
    const MeshTemplateOverlayChoice choice = OverlaysList[index - AnimationCount]->ChooseOverlay(entityTags);
    if (choice.AnimationName.IsEmpty())
        return setup;
    const MeshTemplateAnimationPreset* preset = FindPreset(choice.AnimationName.GetText(), nullptr);
    if (!preset)
        return setup;
    setup.CopyFrom(*preset);
    // The chosen overlay's own mark travels with the setup.
    setup.ThreeCycle = choice.Overlay && choice.Overlay->ThreeCycle;
    // Time and speed change in opposite directions, so the distance covered stays the same: time
    // 1.5 at speed 4 with multiplier 2 becomes time 3 at speed 2, 6 units both ways. The threshold
    // keeps a zero or tiny multiplier out of the division and leaves the setup unscaled.
    if (choice.TimeMultiplier > 0.001f)
    {
        setup.Time *= choice.TimeMultiplier;
        setup.MovementSpeed /= choice.TimeMultiplier;
    }
    return setup;
}

ResourceAnimation* MeshTemplate::GetAnimationResource(int32_t index, const DynArray<NameString>& entityTags) const
{
    const MeshTemplateAnimationPreset setup = BuildAnimationSetup(index, entityTags);
    // The template's preset keeps its reference; the setup's goes with it.
    return setup.GetLoadedAnimation();
}

// Connects each preset with the animation resource of its file. With block set, each resource is
// loaded before the next is looked up; otherwise loading is only requested, and a preset may hold
// an animation whose data has not arrived yet.
void MeshTemplate::LoadAnimationResources(bool block)
{
    if (Animations.Size() == 0 || !gResourceManager.IsInitialized())
        return;
    auto load = [block](MeshTemplateAnimationPreset& preset) {
        // The old animation is dropped first, so a preset whose file name is now empty, or whose
        // resource is not found, does not keep playing the previous one.
        preset.SetLoadedAnimation(nullptr);
        if (preset.FileName.IsEmpty())
            return;
        Resource* resource =
            gResourceManager.GetResource(RESOURCECLASS_ANIMATION, preset.FileName.GetText(), 0, true, 0);
        if (!resource)
            return;
        if (block)
            resource->EnsureLoaded(false);
        else
            resource->RequestLoad();
        preset.SetLoadedAnimation(static_cast<ResourceAnimation*>(resource));
    };
    for (MeshTemplateAnimationDefinition& definition : Animations)
    {
        load(definition.DefaultPreset);
        for (MeshTemplateAnimationPreset& preset : definition.Presets)
            load(preset);
    }
}

// ---------------------------------------------------------------------------
// Targeting modes

namespace
{
// The order is fixed: a name's position is its pose block in PoseTable and its key range in the
// mode. It agrees with AnimationTargetingSelection, where 0 is up, 1 down, 2 left and 3 right. The
// centre comes last, at MESHANIMATIONTARGETING_MAX, and is the pose the others are measured from.
const char* const TargetingDirections[] = {"up", "down", "left", "right", "center"};

// Gathers the poses of one mode while the definitions are scanned. The rotation of node n in
// direction d sits at d * nodeCount + n.
struct PoseTable
{
    typedef void DynArrayClassElementTag;
    NameString Name;
    DynArray<Quaternion> Rotations;
};

// Maps a signed 16-bit value onto the range from minimum to maximum. The two divisors make -32768
// and 32767 hit the ends exactly; 0 falls in the middle, so bounds of -1 and 1 give 0.
float DecodeTargetingComponent(int16_t value, float minimum, float maximum)
{
    const float d = value >= 0 ? float(value) / 32767.0f : float(value) / 32768.0f;
    const float u = d * 0.5f + 0.5f;
    return minimum + u * (maximum - minimum);
}
}  // namespace

// Collects the definitions named "targeting-<mode>-<direction>" into one pose table per mode, then
// stores for each direction the rotations that lead from the centre pose to it. The animations may
// come from another template, but the nodes are those of this template's level 0 hierarchy.
// Without that hierarchy the modes are left empty.
void MeshTemplate::BuildTargetingModes(bool block)
{
    TargetingModes.Clear();
    MeshHierarchy* hierarchy = Hierarchies[0];
    if (!hierarchy)
        return;
    const int32_t nodeCount = int32_t(hierarchy->GetNodeCount());

    MeshTemplate* source = nullptr;
    if (!AnimationSourceTemplate.IsEmpty() && gTemplateManager.IsInitialized())
    {
        // When not blocking, the source may not be available yet, and this template's own
        // animations are used in its place. The acquired reference is given back at the end, or at
        // once if the template is no mesh; code added in between must not return early.
        EntityTemplate* t = gTemplateManager.AcquireTemplate(AnimationSourceTemplate.GetText(), !block);
        if (t && t->IsMeshTemplate())
            source = static_cast<MeshTemplate*>(t);
        else if (t)
            t->ReleaseResourceReference();
    }
    const DynArray<MeshTemplateAnimationDefinition>& animations = source ? source->Animations : Animations;

    DynArray<PoseTable> tables;
    for (const MeshTemplateAnimationDefinition& definition : animations)
    {
        const char* name = definition.GetName().GetText();
        if (!name || strncasecmp(name, "targeting-", 10) != 0)
            continue;
        const size_t length = std::strlen(name);
        for (int d = 0; d < MESHANIMATIONTARGETING_MAX + 1; ++d)
        {
            const size_t s = std::strlen(TargetingDirections[d]);
            // The direction has to be the last part of the name, after a dash.
            // "targeting-rifle-up" has length 18 and s = 2, so the dash is at 15 and the mode name
            // is the 5 characters from position 10, "rifle".
            if (s >= length || name[length - s - 1] != '-' || strcasecmp(name + length - s, TargetingDirections[d]) != 0)
                continue;
            // A direction right after "targeting-" names no mode.
            if (length - s - 1 <= 10)
                break;
            const NameString modeName(std::string(name + 10, length - s - 11).c_str());
            int table = 0;
            while (table < tables.Size() && tables[table].Name != modeName)
                ++table;
            if (table == tables.Size())
            {
                tables.Resize(table + 1);
                tables[table].Name = modeName;
            }
            DynArray<Quaternion>& rotations = tables[table].Rotations;
            if (rotations.Size() == 0 && nodeCount > 0)
            {
                // Growing a plain array leaves its memory as it was: a pose the
                // data does not give, or a bone it does not move, is the identity.
                rotations.Resize(nodeCount * (MESHANIMATIONTARGETING_MAX + 1));
                for (Quaternion& q : rotations)
                    q = Quaternion();
            }
            ResourceAnimation* resource = definition.DefaultPreset.GetLoadedAnimation();
            if (resource && nodeCount > 0)
            {
                // The poses are needed now, whatever the other animations do.
                resource->EnsureLoaded(false);
                const XSIFileAnimation& animation = resource->GetAnimation();
                const AnimationBounds& box = animation.RotationBounds;
                for (uint32_t c = 0; c < animation.CurveCount; ++c)
                {
                    const AnimationCurveRecord& curve = animation.CurveBuffer[c];
                    // Curves are matched by name, because the animation may come from a template
                    // whose nodes are ordered differently. Curves for nodes unknown here, or
                    // without usable keys, leave the identity in place. Only a curve's first key
                    // is read, so a pose is a single frame.
                    const int32_t node = hierarchy->FindNode(curve.Name);
                    const uint32_t keys = uint32_t(curve.RotationKeyCount) + curve.PositionKeyCount + curve.ScaleKeyCount;
                    if (node < 0 || keys == 0 || curve.FirstKey >= animation.KeyCount)
                        continue;
                    const AnimationKey& key = animation.KeyBuffer[curve.FirstKey];
                    Quaternion q;
                    q.x = DecodeTargetingComponent(key.x, box.Min.x, box.Max.x);
                    q.y = DecodeTargetingComponent(key.y, box.Min.y, box.Max.y);
                    q.z = DecodeTargetingComponent(key.z, box.Min.z, box.Max.z);
                    // The key stores three components, and w follows from unit length: x = 0.6
                    // with y and z zero gives w = 0.8. Rounding can push the rest slightly below
                    // zero, which the test catches before the root. As w is not negative, poses
                    // can be compared component by component further down.
                    const float ww = 1.0f - q.x * q.x - q.y * q.y - q.z * q.z;
                    q.w = std::sqrt(ww > 0.0f ? ww : 0.0f);
                    rotations[d * nodeCount + node] = q;
                }
            }
            break;
        }
    }

    for (PoseTable& table : tables)
    {
        TargetingModes.Resize(TargetingModes.Size() + 1);
        MeshTemplateTargetingMode& mode = TargetingModes.Last();
        mode.Name = table.Name;
        // The table comes from the template's file: a short one is dropped with a line.
        if (table.Rotations.Size() != nodeCount * (MESHANIMATIONTARGETING_MAX + 1))
        {
            GameConsole::PrintError(0, "Targeting mode %s holds %d rotations, not %d; dropped", mode.Name.GetTextSafe(),
                                    table.Rotations.Size(), nodeCount * (MESHANIMATIONTARGETING_MAX + 1));
            continue;
        }
        for (int d = 0; d < MESHANIMATIONTARGETING_MAX; ++d)
        {
            // The keys of all directions share one array, and each direction owns the half-open
            // range from First to End. A direction in which nothing moves gets an empty range.
            mode.KeyRanges[d].First = mode.Keys.Size();
            for (int32_t n = 0; n < nodeCount; ++n)
            {
                const Quaternion& c = table.Rotations[MESHANIMATIONTARGETING_MAX * nodeCount + n];
                const Quaternion& p = table.Rotations[d * nodeCount + n];
                // A bone that matches the centre pose within 0.001, summed over the four
                // components, needs no key, which keeps the ranges short.
                if (std::fabs(c.x - p.x) + std::fabs(c.y - p.y) + std::fabs(c.z - p.z) + std::fabs(c.w - p.w) <= 0.001f)
                    continue;
                TargetingKey key;
                // The conjugate of the centre times the pose is the turn from the centre to that
                // pose. Being relative, it can be applied on top of another animation.
                key.Rotation = c;
                key.Rotation.Conjugate();
                key.Rotation.MulInPlace(p);
                // The bone is kept by name and not by index, so the key does not depend on the
                // node order of this hierarchy.
                key.Bone = hierarchy->GetNode(uint32_t(n)).Name;
                mode.Keys.Add(key);
            }
            mode.KeyRanges[d].End = mode.Keys.Size();
        }
    }
    // Only now may the source go, since the animations read above can belong to it.
    if (source)
        source->ReleaseResourceReference();
}

// Only creates the object: the new entity is returned without having been given this template.
Entity* MeshTemplate::CreateEntity() { return new MeshEntity(); }
