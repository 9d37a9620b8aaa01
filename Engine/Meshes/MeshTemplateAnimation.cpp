#include "Engine/Meshes/MeshTemplateAnimation.h"

#include <cstring>

#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/ResourceAnimation.h"

MeshTemplateAnimationPreset::~MeshTemplateAnimationPreset() { SetLoadedAnimation(nullptr); }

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
    if (other.LoadedAnimation)
        other.LoadedAnimation->AddRef();
    SetLoadedAnimation(other.LoadedAnimation);
}

float MeshTemplateAnimationPreset::FindEventTime(const NameString& eventName, float fallback) const
{
    for (const MeshTemplateAnimationFrameData& frame : Frames)
        if (frame.Name == eventName)
            return frame.TimeStamp;
    return fallback;
}

void MeshTemplateAnimationOverlay::UpdateThreeCycleFlag()
{
    ThreeCycle = !Animation.IsEmpty() && std::strstr(Animation.GetText(), "3cycles") != nullptr;
}

MeshTemplateAnimationOverlayList::~MeshTemplateAnimationOverlayList()
{
    for (MeshTemplateAnimationOverlay* overlay : Overlays)
        delete overlay;
}

MeshTemplateOverlayChoice MeshTemplateAnimationOverlayList::ChooseOverlay(const DynArray<NameString>& entityTags) const
{
    MeshTemplateOverlayChoice choice;
    choice.AnimationName = Name;
    if (entityTags.Size() == 0)
        return choice;
    for (const MeshTemplateAnimationOverlay* overlay : Overlays)
    {
        if (!overlay || overlay->Tags.Size() > entityTags.Size())
            continue;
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
        if (!found)
            break;
        current = found->Parent;
    }
    return &DefaultPreset;
}
