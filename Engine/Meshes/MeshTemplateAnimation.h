// The animation definitions of a mesh template: definitions with a default
// preset and named variants, the preset tree of tags, overlay lists whose
// animation is chosen by the entity's tags, animation items, and the
// targeting modes built from the "targeting-<mode>-<direction>" animations.
// The property names are the keys of the template data files.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Quaternion.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"

class MeshTemplate;
class ResourceAnimation;
class TiXmlElement;

// The animation names offered for an overlay's "Animation" (nothing fills it).
extern DynArray<NameString> MeshTemplateAnimationNameChoices;

struct MeshTemplateAnimationFrameData
{
    RTTI_DECLARE_RECORD(MeshTemplateAnimationFrameData)
    typedef void DynArrayClassElementTag;
    static const char* const ItemActionNames[];

    NameString Name;
    NameString SoundEvent;
    NameString ItemName;
    uint32_t ItemAction = 0;  // 0 None, 1 Show, 2 Hide, 3 BreakLoop
    float TimeStamp = 0.0f;
};

class MeshTemplateAnimationPreset
{
public:
    RTTI_DECLARE_RECORD(MeshTemplateAnimationPreset)
    typedef void DynArrayClassElementTag;
    static const char* const UserDataNames[];

    MeshTemplateAnimationPreset() = default;
    MeshTemplateAnimationPreset(const MeshTemplateAnimationPreset& other) { CopyFrom(other); }
    MeshTemplateAnimationPreset& operator=(const MeshTemplateAnimationPreset& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    // Releases the loaded animation.
    virtual ~MeshTemplateAnimationPreset();

    // Every stored field and a reference on the other's loaded animation
    // (ThreeCycle is not copied).
    void CopyFrom(const MeshTemplateAnimationPreset& other);
    // The time stamp of the first frame event of that name, else `fallback`.
    float FindEventTime(const NameString& eventName, float fallback) const;
    // Replaces the loaded animation (takes the caller's reference).
    void SetLoadedAnimation(ResourceAnimation* animation);
    ResourceAnimation* GetLoadedAnimation() const { return LoadedAnimation; }

    NameString Name;
    NameString FileName;
    float Time = 1.0f;
    float MovementSpeed = 0.0f;
    float Cooldown = 0.0f;
    uint32_t RemovedFrames = 0;
    DynArray<MeshTemplateAnimationFrameData> Frames;
    uint32_t UserData = 0;
    bool ThreeCycle = false;

private:
    ResourceAnimation* LoadedAnimation = nullptr;  // one reference
};

struct MeshTemplateAnimationPresetNode
{
    RTTI_DECLARE_RECORD(MeshTemplateAnimationPresetNode)
    typedef void DynArrayClassElementTag;

    NameString Name;
    NameString Parent;
};

struct MeshTemplateAnimationPresetTree
{
    RTTI_DECLARE_RECORD(MeshTemplateAnimationPresetTree)
    DynArray<MeshTemplateAnimationPresetNode> PresetNodes;
};

class MeshTemplateAnimationOverlay : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(MeshTemplateAnimationOverlay)
public:
    // Both recompute ThreeCycle.
    void OnPropertyChanged(const char* propertyName) override;
    void OnAfterDeserialize(uint32_t flags) override;
    // "Animation": the shared list of animation names.
    void GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices) override;

    // ThreeCycle: the animation text holds "3cycles" (case-sensitive).
    void UpdateThreeCycleFlag();
    // Stores the name and recomputes ThreeCycle.
    void SetAnimation(const NameString& animation)
    {
        Animation = animation;
        UpdateThreeCycleFlag();
    }
    // The property's setter: only stores (the hooks recompute the flag).
    void SetAnimationFrom(const NameString& animation) { Animation = animation; }
    const NameString& GetAnimation() const { return Animation; }
    bool GetSecondaryFlag() const { return SecondaryFlag; }

    DynArray<NameString> Tags;
    float TimeMultiplier = 0.0f;
    int32_t Priority = 0;
    bool ThreeCycle = false;

private:
    NameString Animation;
    bool SecondaryFlag = false;
};

struct MeshTemplateOverlayChoice
{
    NameString AnimationName;
    float TimeMultiplier = 0.0f;
    int32_t Priority = 0;
    const MeshTemplateAnimationOverlay* Overlay = nullptr;  // null when none matched
};

class MeshTemplateAnimationOverlayList : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(MeshTemplateAnimationOverlayList)
public:
    MeshTemplateAnimationOverlayList() = default;
    // Deletes the overlays.
    ~MeshTemplateAnimationOverlayList() override;
    // Own, then each overlay's.
    void InvalidateSafePointers() override;
    void CheckInvalidated() override;
    MeshTemplateAnimationOverlayList(const MeshTemplateAnimationOverlayList&) = delete;
    MeshTemplateAnimationOverlayList& operator=(const MeshTemplateAnimationOverlayList&) = delete;

    // The matching overlay of highest priority (the first on ties); none: the list's name.
    MeshTemplateOverlayChoice ChooseOverlay(const DynArray<NameString>& entityTags) const;

    NameString Name;
    DynArray<MeshTemplateAnimationOverlay*> Overlays;  // owned
};

class MeshTemplateAnimationDefinition
{
public:
    RTTI_DECLARE_RECORD(MeshTemplateAnimationDefinition)
    typedef void DynArrayClassElementTag;

    // One "Animations" entry of the XML form; older data stored a bare preset
    // (with its own "Name"), which becomes the default preset.
    void ReadXMLEntry(TiXmlElement* entry, uint32_t flags);
    // The preset a tag selects, through the template's preset tree; never null.
    const MeshTemplateAnimationPreset* FindPresetForTag(const NameString& tag) const;
    const NameString& GetName() const { return DefaultPreset.Name; }

    MeshTemplateAnimationPreset DefaultPreset;
    DynArray<MeshTemplateAnimationPreset> Presets;
    const MeshTemplate* ParentMeshTemplate = nullptr;
    int32_t DefaultAnimationIndex = -1;
};

class MeshTemplateAnimationItemDefinition : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(MeshTemplateAnimationItemDefinition)
public:
    // Offers nothing.
    void GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices) override;

    NameString Name;
    SimpleGUID TemplatePath;
    NameString Bone;
    Vector MountPosition = Vector(0, 0, 0, 0);
    Vector MountRotation = Vector(0, 0, 0, 0);
};

// Directions of targeting poses; the centre pose follows them.
enum : int32_t
{
    MESHANIMATIONTARGETING_UP = 0,
    MESHANIMATIONTARGETING_DOWN = 1,
    MESHANIMATIONTARGETING_LEFT = 2,
    MESHANIMATIONTARGETING_RIGHT = 3,
    MESHANIMATIONTARGETING_MAX = 4,
};

struct TargetingKey
{
    typedef void DynArrayClassElementTag;

    Quaternion Rotation;
    NameString Bone;
};

struct MeshTemplateTargetingMode
{
    typedef void DynArrayClassElementTag;

    struct Range
    {
        int32_t First = 0;
        int32_t End = 0;
    };
    NameString Name;
    Range KeyRanges[MESHANIMATIONTARGETING_MAX];
    DynArray<TargetingKey> Keys;
};
