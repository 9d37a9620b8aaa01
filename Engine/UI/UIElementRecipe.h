// UIElementRecipe: the reflected description of one UI element (name,
// transform, colour, flags, child recipes, named presets, reactions to the 18
// UI events and event sounds), and the records it owns: UIElementPreset, the
// event reactions (UIEventRecipe and its preset and animation kinds),
// UIApplyPreset steps and UIElementSoundReponse records.
//
// Recipe trees are owned by the UIRecipeTemplate that read them; elements
// built from a recipe only point to it and keep consulting it for presets,
// reactions and sounds. Trees may be read on the resource loader thread;
// afterwards everything here runs on the game thread and nothing is locked.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/HDRColor.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"
#include "Engine/UI/UIRendering.h"

class EntityTemplate;
class UIElement;
class UIProperties;

// The 18 event reactions of a recipe, in the order of its properties; index
// 18 (the custom event) has sounds only.
constexpr uint32_t UIRECIPE_REACTION_COUNT = 18;
constexpr uint32_t UIRECIPE_CUSTOM_EVENT = 18;

// Action flag bits read by preset application.
enum : uint32_t
{
    UIACTIONFLAG_ENTERSTOPPINGKINDS = 0x200,  // recursion enters buttons, lists, screens
    UIACTIONFLAG_KEEPPOSITION = 0x40000000,   // the element sits in an auto layout
};

// Element flag bits that recipes set and no script constant names.
enum : uint32_t
{
    UIFLAG_FOCUSABLEWITHGAMEPAD = 0x400,
    UIFLAG_ORTHOPROJECTION = 0x8000000,
};

// Where the recipe builder finds the auto-property registry: gUIProperties
// and its binding call (a test may swap them; without them texts with an
// "Auto property" are built unbound).
struct UIRecipePropertyBinding
{
    static UIProperties* GlobalRegistry;
    static void (*Bind)(UIProperties* registry, UIElement* element, const char* propertyName);
};

class UIElementRecipe;

// One step of an animation reaction.
class UIApplyPreset : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(UIApplyPreset)

public:
    NameString PresetName;
    float Time = 0.0f;
};

// One sound of a recipe: the sound entry played when event EventId reaches
// the element (0 to 17 the reactions' events, 18 the custom event).
class UIElementSoundReponse : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(UIElementSoundReponse)

public:
    static const char* const EventNames[];
    uint32_t EventId = 0;
    NameString Sound;
};

// A named state of an element: visibility, position, size, scale, rotation
// and colour; "ActiveProperties" lists which of them the preset sets.
class UIElementPreset : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(UIElementPreset)

public:
    UIElementPreset() = default;
    ~UIElementPreset() override = default;

    virtual const char* GetClassName() const { return "UIElementPreset"; }
    // Puts the element into this preset's state (at once below 1 ms, else as
    // actions on the channel lasting `time`, followed by a delay of `time`).
    virtual void Apply(UIElement* element, uint32_t actionFlags, uint32_t channel, bool removeFirst,
                       bool allProperties, float time);
    // Forwards to the recipe's own state; this preset's values are unused.
    virtual void ApplyRecipeState(UIElementRecipe* recipe, UIElement* element, uint32_t actionFlags, uint32_t channel,
                                  bool removeFirst, bool allProperties, float time);
    // Whether "ActiveProperties" names the property (exact match).
    bool IsActive(const char* propertyName) const;

    NameString Id;
    bool Hidden = false;
    Vector Position = Vector(0, 0, 0, 1);
    Vector Size = Vector(64, 64, 0, 0);
    Vector Scale = Vector(1, 1, 1, 0);
    Vector Rotation = Vector(0, 0, 0, 0);
    HDRColor Color = HDRColor(255, 255, 255, 255, 1.0f);
    DynArray<NameString> ActiveProperties;
};

// The reaction of a recipe to one event. The base does nothing ("Do nothing"),
// which still keeps the element's own handling of the event from running.
class UIEventRecipe : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(UIEventRecipe)

public:
    UIEventRecipe();
    ~UIEventRecipe() override = default;

    virtual const char* GetClassName() const { return "UIEventRecipe"; }
    // Whether a preset was applied.
    virtual bool Execute(UIElement* element);
    // Seconds the reaction takes.
    virtual float GetDuration() const { return 0.0f; }

    NameString Action;  // a label for tools; never in the binary form
};

// Applies one preset, recursively, over "Time".
class UIEventRecipePreset : public UIEventRecipe
{
    RTTI_DECLARE_CLASS(UIEventRecipePreset)

public:
    UIEventRecipePreset();
    const char* GetClassName() const override { return "UIEventRecipePreset"; }
    bool Execute(UIElement* element) override;
    float GetDuration() const override { return Time; }

    NameString PresetName;
    float Time = 0.0f;
};

// Plays a list of presets one after the other on channel 0, optionally looped.
class UIEventRecipeAnimation : public UIEventRecipe
{
    RTTI_DECLARE_CLASS(UIEventRecipeAnimation)

public:
    UIEventRecipeAnimation();
    const char* GetClassName() const override { return "UIEventRecipeAnimation"; }
    bool Execute(UIElement* element) override;
    // The sum of every step's time, named or not.
    float GetDuration() const override;

    bool Loop = false;
    DynArray<UIApplyPreset> Presets;
};

class UIElementRecipe : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(UIElementRecipe)

public:
    static const char* const ColorModeNames[];
    static const char* const BlendModeNames[];
    static const char* const AnchorByNames[];
    static const char* const AspectAwarenessNames[];
    static const char* const AspectScalingNames[];
    static const char* const DisabledNames[];
    static const char* const ModalNames[];
    static const char* const OutlineNames[];
    static const char* const ReactionNames[];

    UIElementRecipe();
    // Destroys the children, the presets, the reactions and the sounds.
    ~UIElementRecipe() override;
    UIElementRecipe(const UIElementRecipe&) = delete;
    UIElementRecipe& operator=(const UIElementRecipe&) = delete;

    void InvalidateSafePointers() override;
    void CheckInvalidated() override;

    // --- Operations of the kinds --------------------------------------------

    virtual const char* GetClassName() const { return "UIElementRecipe"; }
    // Picture kinds load their textures here (on the calling thread).
    virtual void EnsureResourcesLoaded() {}
    virtual void ReleaseResources() {}
    // Asks the template manager for the prefab's template, without waiting.
    virtual void PrefetchPrefab();
    virtual void AddResourceFlags(uint32_t flags);
    virtual void ReservedRecipeHook() {}
    virtual const char* GetElementClassName() const { return "UIElement"; }
    // Sets the element from the recipe's properties; kinds run the base first.
    virtual void ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags);
    // A new element of the kind, or null for kinds that build nothing.
    virtual UIElement* CreateElementObject();
    // "Disabled" steps No → Yes → In game → No.
    virtual void CycleDisabled();
    virtual bool ApplyPreset(const char* id, UIElement* element, uint32_t actionFlags, uint32_t channel,
                             bool removeFirst, bool allProperties, float time);
    virtual void ApplyDefaults(UIElement* element, uint32_t actionFlags, uint32_t channel, bool removeFirst, float time);
    virtual UIElementRecipe* CreateNew() const { return new UIElementRecipe(); }
    virtual UIElementPreset* CreatePreset() const { return new UIElementPreset(); }

    // --- Tree -------------------------------------------------------------------

    // Depth-first pre-order, the recipe itself first; names compare by identity.
    static UIElementRecipe* FindSubRecipe(UIElementRecipe* root, const NameString& name);
    // Both split "Prefab" (prefix P, value A/B/C: path P/A/B, element C);
    // false and an empty buffer when "Prefab" is empty.
    static bool GetPrefabTemplatePath(const UIElementRecipe* recipe, char* buffer, size_t size);
    static bool GetPrefabElementName(const UIElementRecipe* recipe, char* buffer, size_t size);
    // The first preset whose "Id" is `presetId`, else the recipe itself, with
    // the property manager to read through.
    static RTTIPropertiesBase* ResolvePropertySource(UIElementRecipe* recipe, const char* presetId,
                                                     RTTIPropertyManager** manager);
    void EnsureResourcesLoadedInTree();
    void ReleaseResourcesInTree();
    void PrefetchPrefabsInTree();
    void AddResourceFlagsInTree(uint32_t flags);

    // --- Building elements --------------------------------------------------------

    // The named element (the root may match) or, without a name, a plain
    // transparent container holding the root's children.
    static UIElement* Instantiate(UIElementRecipe* root, EntityTemplate* recipeTemplate, const char* name,
                                  UIProperties* registry);
    // The element of this recipe and its subtree; null when disabled or the
    // kind builds nothing.
    static UIElement* CreateElement(UIElementRecipe* recipe, EntityTemplate* recipeTemplate, uint32_t buildFlags,
                                    UIProperties* registry);
    static void CreateChildren(UIElementRecipe* recipe, UIElement* parent, EntityTemplate* recipeTemplate,
                               uint32_t buildFlags, UIProperties* registry);

    // --- Presets, reactions and sounds ------------------------------------------

    // Puts the element back to the recipe's own six values; without
    // allProperties only those any preset lists.
    void ApplyOwnState(UIElement* element, uint32_t actionFlags, uint32_t channel, bool removeFirst,
                       bool allProperties, float time);
    // Plays every "Event sounds" entry of the event through the sound entries.
    void PlayEventSound(uint32_t eventIndex) const;
    UIEventRecipe* GetReaction(uint32_t index) const { return index < UIRECIPE_REACTION_COUNT ? Reactions[index] : nullptr; }

    // Plays one sound entry by name: the global sound entries, not tied to an
    // entity, volume scale 1 (tests record the calls instead).
    static uint32_t (*EventSoundPlayer)(const char* name);

    // Constructed recipes so far (process-wide); the first recipe gets 1.
    static uint32_t GetConstructedCount();

    // --- Properties, in the order of the serialised forms ------------------------
    NameString Name;
    Vector Position = Vector(0, 0, 0, 1);
    Vector Rotation = Vector(0, 0, 0, 0);
    Vector Size = Vector(64, 64, 0, 0);
    Vector Scale = Vector(1, 1, 1, 0);
    HDRColor Color = HDRColor(255, 255, 255, 255, 1.0f);
    uint32_t ColorMode = 1;
    uint32_t BlendMode = 1;
    Vector Anchor = Vector(0, 0, 0, 0);
    uint32_t AnchorBy = 1;
    uint32_t AspectAwareness = 0;
    uint32_t AspectScaling = 0;
    DynArray<UIElementPreset*> Presets;      // owned
    DynArray<UIElementRecipe*> Children;     // owned
    uint32_t Disabled = 0;
    bool Hidden = false;
    bool FreezedLayout = false;
    uint32_t Modal = 0;
    Vector SelectionFrame = Vector(0, 0, 0, 0);
    uint32_t Outline = 0;
    NameString Prefab;
    NameString Tooltip;
    bool TooltipLocalized = false;
    bool Transparent = false;
    bool HierarchicalAnchor = true;
    bool FocusableWithMouse = false;
    bool FocusableWithGamepad = false;
    bool ClickableWithGamepad = false;
    bool ClipChildren = false;
    bool ClipChildrenStencil = false;
    bool AutoLayout = false;
    UIEventRecipe* Reactions[UIRECIPE_REACTION_COUNT] = {};  // owned
    DynArray<UIElementSoundReponse> EventSounds;

    uint32_t Serial = 0;  // never serialised, never read
};
