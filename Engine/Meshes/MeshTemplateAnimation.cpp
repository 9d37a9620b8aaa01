/*
 * Registers the fields of the animation records and classes under the names used in the data
 * files, and implements the choices made from that data at run time. ReadXMLEntry fills a
 * definition from either of two XML layouts. ChooseOverlay turns an entity's tags into an
 * animation name, while FindPresetForTag turns a preset tag into one of a definition's variants by
 * walking the preset tree of its parent template, so ParentMeshTemplate has to be set before that
 * call. Both fall back to a default when nothing matches. Presets share loaded animations by
 * reference count, and overlay lists own their overlays.
 */
#include "Engine/Meshes/MeshTemplateAnimation.h"

#include <tinyxml.h>

#include <cstring>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Meshes/MeshTemplateRecordProperty.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/ResourceAnimation.h"

DynArray<NameString> MeshTemplateAnimationNameChoices;

namespace
{
// The property calls take their extra argument as an untyped, writable pointer, so constness is
// cast away here. The text is a string literal and must not be written through that pointer.
void* Hint(const char* text) { return const_cast<void*>(static_cast<const void*>(text)); }
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }
}  // namespace

// ---------------------------------------------------------------------------
// Reflected descriptions

const char* const MeshTemplateAnimationFrameData::ItemActionNames[] = {"None", "Show", "Hide", "BreakLoop", nullptr};
// The position in the array is the stored value: 0 is None and 1 is USER_DATA_01. Only the pointer
// is passed on at registration, without a count, so the closing null has to stay last.
const char* const MeshTemplateAnimationPreset::UserDataNames[] = {"None", "USER_DATA_01", nullptr};

RTTI_IMPLEMENT_RECORD(MeshTemplateAnimationPresetNode, "One tag of the preset tree and the tag tried after it")

void MeshTemplateAnimationPresetNode::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshTemplateAnimationPresetNode C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Preset tag");
    m->AddNameStringProperty("Parent", &C::Parent, 0, nullptr, "More general tag tried next; empty ends the chain");
}

RTTI_IMPLEMENT_RECORD(MeshTemplateAnimationPresetTree, "Tag hierarchy for the choice of animation presets")

void MeshTemplateAnimationPresetTree::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshTemplateAnimationPresetTree C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<MeshTemplateAnimationPresetNode>>(
        "Preset nodes", &C::PresetNodes, 0, nullptr, "Searched in order, the first match wins");
}

RTTI_IMPLEMENT_RECORD(MeshTemplateAnimationPreset, "One animation file with its timing and frame events")

void MeshTemplateAnimationPreset::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshTemplateAnimationPreset C;
    // This field has two roles. In a definition's default preset it is the animation's name, which
    // the definition's GetName returns; in an entry of Presets it is the tag that FindPresetForTag
    // compares.
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Animation name, or the preset tag of a variant");
    m->AddNameStringProperty("File name", &C::FileName, 0x800, Hint("Animations"), "Animation resource");
    m->AddFloatProperty("Time", &C::Time, 0, nullptr, "Length in seconds");
    m->AddFloatProperty("Movement speed", &C::MovementSpeed, 0, nullptr, "Speed the animation shows");
    m->AddFloatProperty("Cooldown", &C::Cooldown, 0, nullptr, "Cooldown point as a fraction of the length");
    m->AddMemberProperty<RTTIPropertyUnsigned>("RemovedFrames", &C::RemovedFrames, 0x2, nullptr,
                                               "Frames cut from the end, at 30 per second");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<MeshTemplateAnimationFrameData>>(
        "Frames", &C::Frames, 0x2, nullptr, "Frame events");
    m->AddEnumProperty("UserData", &C::UserData, PROP_HASVALUENAMES, Names(UserDataNames),
                       "A free value for game code");
}

RTTI_IMPLEMENT_CLASS(MeshTemplateAnimationOverlay, RTTIPropertiesBase,
                     "An animation chosen for the entities carrying all of its tags")

void MeshTemplateAnimationOverlay::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshTemplateAnimationOverlay C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Tags", &C::Tags, 0x10000, nullptr,
                                                                       "Animation tags the entity must all carry");
    // Animation is private and goes through accessors. The setter given here only stores the name,
    // so ThreeCycle is stale until OnPropertyChanged or OnAfterDeserialize has run.
    m->AddAccessorProperty<RTTIPropertyNameString, C>("Animation", &C::GetAnimation, &C::SetAnimationFrom, 0x80,
                                                      nullptr, "Definition to play; empty: the list's name");
    m->AddFloatProperty("Time multiplier", &C::TimeMultiplier, 0, nullptr,
                        "Multiplies the time and divides the movement speed");
    m->AddIntProperty("Priority", &C::Priority, 0, nullptr, "The highest matching overlay wins");
}

RTTI_IMPLEMENT_CLASS(MeshTemplateAnimationOverlayList, RTTIPropertiesBase,
                     "An animation name whose animation the entity's tags choose")

void MeshTemplateAnimationOverlayList::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshTemplateAnimationOverlayList C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Animation name the list stands for");
    // The elements are pointers to separate objects that the list's destructor deletes, so an
    // overlay may belong to one list only.
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<MeshTemplateAnimationOverlay>>(
        "Overlays", &C::Overlays, 0x910000, nullptr, "Candidate overlays in order");
}

RTTI_IMPLEMENT_RECORD(MeshTemplateAnimationDefinition, "An animation with its default preset and variants")

void MeshTemplateAnimationDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshTemplateAnimationDefinition C;
    // This property kind reads and writes the preset's own Properties elements inside the
    // property's Prop element, which gives the embedded record its XML form.
    m->AddMemberProperty<MeshTemplateRecordProperty<MeshTemplateAnimationPreset>>(
        "Default preset", &C::DefaultPreset, 0, nullptr, "Played when no preset tag selects a variant");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<MeshTemplateAnimationPreset>>(
        "Presets", &C::Presets, 0, nullptr, "Variants selected by their names");
}

RTTI_IMPLEMENT_CLASS(MeshTemplateAnimationItemDefinition, RTTIPropertiesBase,
                     "An entity that frame events show on a bone or hide")

void MeshTemplateAnimationItemDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshTemplateAnimationItemDefinition C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item name used by frame events");
    m->AddGUIDProperty("Template path", &C::TemplatePath, 0x200000, Hint("Templates"), "Template of the item");
    m->AddNameStringProperty("Bone", &C::Bone, 0x8080, nullptr, "Bone the item is mounted to");
    m->AddVectorProperty("Mount position", &C::MountPosition, 0x40, nullptr, "Mount offset");
    m->AddVectorProperty("Mount rotation", &C::MountRotation, 0x40, nullptr, "Mount rotation");
}

RTTI_IMPLEMENT_RECORD(MeshTemplateAnimationFrameData, "An event at a point of an animation")

void MeshTemplateAnimationFrameData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MeshTemplateAnimationFrameData C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Event name");
    m->AddNameStringProperty("SoundEvent", &C::SoundEvent, 0, nullptr, "Sound played at the event");
    m->AddNameStringProperty("Item name", &C::ItemName, 0, nullptr, "Item definition of the template");
    m->AddEnumProperty("Item action", &C::ItemAction, PROP_HASVALUENAMES,
                       Names(ItemActionNames), "What happens to the item");
    m->AddFloatProperty("TimeStamp", &C::TimeStamp, 0, nullptr, "Time of the event");
}

// ---------------------------------------------------------------------------
// Behaviour

MeshTemplateAnimationPreset::~MeshTemplateAnimationPreset() { SetLoadedAnimation(nullptr); }

// The old reference is released before the new pointer is stored, and no reference is added here.
// Passing the animation already held therefore needs an extra reference from the caller; passing
// null just lets go.
void MeshTemplateAnimationPreset::SetLoadedAnimation(ResourceAnimation* animation)
{
    if (LoadedAnimation)
        LoadedAnimation->Release();
    LoadedAnimation = animation;
}

void MeshTemplateAnimationPreset::CopyFrom(const MeshTemplateAnimationPreset& other)
{
    Name = other.Name;
    FileName = other.FileName;
    Time = other.Time;
    MovementSpeed = other.MovementSpeed;
    Cooldown = other.Cooldown;
    RemovedFrames = other.RemovedFrames;
    UserData = other.UserData;
    Frames = other.Frames;
    // SetLoadedAnimation takes over a reference, so one must be added for it first. Without it two
    // presets would hold one reference between them and each would release it.
    if (other.LoadedAnimation)
        other.LoadedAnimation->AddRef();
    SetLoadedAnimation(other.LoadedAnimation);
}

// The first match in array order wins, not the earliest time: with "step" stored at 0.4 and then
// at 0.1, the result is 0.4.
float MeshTemplateAnimationPreset::FindEventTime(const NameString& eventName, float fallback) const
{
    for (const MeshTemplateAnimationFrameData& frame : Frames)
        if (frame.Name == eventName)
            return frame.TimeStamp;
    return fallback;
}

void MeshTemplateAnimationOverlay::UpdateThreeCycleFlag()
{
    // The empty name is ruled out first, so strstr only sees the text of a name that has one.
    ThreeCycle = !Animation.IsEmpty() && std::strstr(Animation.GetText(), "3cycles") != nullptr;
}

// The property name is ignored, so a change to any property refreshes the flag. The Animation
// setter depends on this.
void MeshTemplateAnimationOverlay::OnPropertyChanged(const char* propertyName)
{
    (void)propertyName;
    UpdateThreeCycleFlag();
}

void MeshTemplateAnimationOverlay::OnAfterDeserialize(uint32_t flags)
{
    (void)flags;
    UpdateThreeCycleFlag();
}

void MeshTemplateAnimationOverlay::GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices)
{
    // For "Animation" the caller's list is replaced, not extended; for another name, or null, it
    // is left as it was.
    if (propertyName && std::strcmp(propertyName, "Animation") == 0)
        choices = MeshTemplateAnimationNameChoices;
}

MeshTemplateAnimationOverlayList::~MeshTemplateAnimationOverlayList()
{
    for (MeshTemplateAnimationOverlay* overlay : Overlays)
        delete overlay;
}

void MeshTemplateAnimationOverlayList::InvalidateSafePointers()
{
    RTTIPropertiesBase::InvalidateSafePointers();
    // Entries may be null, so each one is tested before the call. The destructor needs no such
    // test because deleting null does nothing.
    for (MeshTemplateAnimationOverlay* overlay : Overlays)
        if (overlay)
            overlay->InvalidateSafePointers();
}

void MeshTemplateAnimationOverlayList::CheckInvalidated()
{
    RTTIPropertiesBase::CheckInvalidated();
    for (MeshTemplateAnimationOverlay* overlay : Overlays)
        if (overlay)
            overlay->CheckInvalidated();
}

// Leaves the caller's list untouched instead of clearing it.
void MeshTemplateAnimationItemDefinition::GetChoicesForProperty(const char* propertyName,
                                                                DynArray<NameString>& choices)
{
    (void)propertyName;
    (void)choices;
}

void MeshTemplateAnimationDefinition::ReadXMLEntry(TiXmlElement* entry, uint32_t flags)
{
    if (!entry)
        return;
    TiXmlElement* properties = entry->FirstChildElement("Properties");
    bool barePreset = false;
    // A definition registers only "Default preset" and "Presets", so a direct Prop called "Name"
    // shows that the entry is a bare preset. An entry without a Properties element skips the loop
    // and is read as a definition.
    for (TiXmlElement* prop = properties ? properties->FirstChildElement("Prop") : nullptr; prop && !barePreset;
         prop = prop->NextSiblingElement("Prop"))
    {
        const char* name = prop->Attribute("Name");
        barePreset = name && std::strcmp(name, "Name") == 0;
    }
    if (barePreset)
    {
        // The element cannot be null here, since barePreset is only set from one of its children.
        // The class name is rewritten in the caller's XML tree, so the entry stays changed after
        // the read.
        properties->SetAttribute("ClassName", "MeshTemplateAnimationPreset");
        MeshTemplateAnimationPreset::BuildPropertyManager()->ReadPropertiesFromXML(&DefaultPreset, entry, flags);
    }
    else
        BuildPropertyManager()->ReadPropertiesFromXML(this, entry, flags);
}

MeshTemplateOverlayChoice MeshTemplateAnimationOverlayList::ChooseOverlay(const DynArray<NameString>& entityTags) const
{
    MeshTemplateOverlayChoice choice;
    choice.AnimationName = Name;
    // An entity without tags gets the list's own name at once, even if some overlay has an empty
    // tag list and would match any tagged entity.
    if (entityTags.Size() == 0)
        return choice;
    for (const MeshTemplateAnimationOverlay* overlay : Overlays)
    {
        if (!overlay || overlay->Tags.Size() > entityTags.Size())
            continue;
        // Testing choice.Overlay first lets a negative priority win when nothing has been chosen
        // yet, as the starting Priority of 0 is no real candidate. Example: the entity has tags a,
        // b, c and the overlays are {a} at 1, {a, d} at 5, {b} at 5 and {c} at 5. The first is
        // taken, the second fails on d, the third replaces the first, and the fourth is skipped
        // because 5 >= 5.
        if (choice.Overlay && choice.Priority >= overlay->Priority)
            continue;
        bool all = true;
        for (const NameString& tag : overlay->Tags)
            if (!entityTags.Contains(tag))
            {
                all = false;
                break;
            }
        if (!all)
            continue;
        choice.Priority = overlay->Priority;
        // An overlay that names no animation keeps the list's name but still supplies its time
        // multiplier and priority.
        choice.AnimationName = overlay->GetAnimation().IsEmpty() ? Name : overlay->GetAnimation();
        choice.TimeMultiplier = overlay->TimeMultiplier;
        choice.Overlay = overlay;
    }
    return choice;
}

const MeshTemplateAnimationPreset* MeshTemplateAnimationDefinition::FindPresetForTag(const NameString& tag) const
{
    if (tag.IsEmpty())
        return &DefaultPreset;
    // Without a parent template there is no tree to walk, so only a variant named exactly like the
    // tag can be found.
    if (!BR_CHECK(ParentMeshTemplate))
    {
        for (const MeshTemplateAnimationPreset& preset : Presets)
            if (preset.Name == tag)
                return &preset;
        return &DefaultPreset;
    }
    const DynArray<MeshTemplateAnimationPresetNode>& nodes = ParentMeshTemplate->PresetTree.PresetNodes;
    NameString current = tag;
    // Each step follows one node, so a walk longer than the tree has met a cycle.
    for (int step = 0; step <= nodes.Size(); ++step)
    {
        // Variants are tried before the tree moves on, so the most specific name wins. Example:
        // with nodes rifle -> gun and gun -> empty, and a single variant "gun", the tag "rifle"
        // finds no variant in step 0, moves to its parent, and returns "gun" in step 1.
        for (const MeshTemplateAnimationPreset& preset : Presets)
            if (preset.Name == current)
                return &preset;
        const MeshTemplateAnimationPresetNode* found = nullptr;
        for (const MeshTemplateAnimationPresetNode& node : nodes)
            if (node.Name == current)
            {
                found = &node;
                break;
            }
        // A name without a node is the end of the chain.
        if (!found)
            break;
        current = found->Parent;
    }
    return &DefaultPreset;
}
