// UI element recipes: the base recipe's properties, ownership and tree walks,
// building elements from recipe trees, presets, event reactions and sounds.
#include "Engine/UI/UIElementRecipe.h"

#include <cstdio>
#include <cstring>

#include <tinyxml.h>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RTTIPropertyPolyArrayXml.h"
#include "Core/RTTIXml.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIProperties.h"

namespace
{
void BindToRegistry(UIProperties* registry, UIElement* element, const char* propertyName)
{
    // The binding passes a plain C string, so it is wrapped in a NameString here before the
    // registry sees it.
    registry->BindElement(NameString(propertyName), element);
}
}  // namespace

// Property bindings reach the registry through this pointer and the function pointer below. Both
// are assigned in this file, and Bind takes the registry as an argument, so a caller can pass one
// other than GlobalRegistry.
UIProperties* UIRecipePropertyBinding::GlobalRegistry = &gUIProperties;
void (*UIRecipePropertyBinding::Bind)(UIProperties*, UIElement*, const char*) = &BindToRegistry;

namespace
{
// Enum properties take their name table as an untyped, non-const pointer. The cast only satisfies
// that signature; the tables are constant data and must not be written through it.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// Counts constructions, not live recipes: the constructor raises it and the destructor leaves it
// alone.
uint32_t gConstructedRecipes = 0;

uint32_t PlaySoundEntry(const char* name)
{
    return gSoundEntriesContainer.PlayEntry(name, nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
}

// The six values a preset or a recipe puts an element into.
struct UIStateValues
{
    // Only Hidden is copied. The other members are references into the preset or recipe, so a
    // UIStateValues must not outlive the object it was built from. Both users create it on the
    // stack just before calling ApplyState.
    bool Hidden;
    const Vector& Position;
    const Vector& Rotation;
    const Vector& Scale;
    const Vector& Size;
    const HDRColor& Color;
};

// Each bit is 1 shifted by the index of the same property in StateNames. ActiveMask relies on
// that, so a new state needs an entry at the matching place in both lists, a wider STATE_ALL and a
// higher loop limit in ActiveMask.
enum : uint32_t
{
    STATE_HIDDEN = 0x1,
    STATE_POSITION = 0x2,
    STATE_ROTATION = 0x4,
    STATE_SCALE = 0x8,
    STATE_SIZE = 0x10,
    STATE_COLOR = 0x20,
    STATE_ALL = 0x3f,
};

// The order must follow the STATE_ bits: "Scale" is at index 3 and 1 << 3 gives 0x8, which is
// STATE_SCALE.
const char* const StateNames[] = {"Hidden", "Position", "Rotation", "Scale", "Size", "Color"};

// Turns a list of property names into STATE_ bits. The comparison is exact and case sensitive.
// Unknown or null names add nothing, duplicates set the same bit again, and an empty list gives 0.
// For example "Position" and "Color" give 0x2 | 0x20 = 0x22.
uint32_t ActiveMask(const DynArray<NameString>& names)
{
    uint32_t mask = 0;
    for (const NameString& name : names)
        for (uint32_t i = 0; i < 6; ++i)
            if (name.GetText() && std::strcmp(name.GetText(), StateNames[i]) == 0)
                mask |= 1u << i;
    return mask;
}

// Shared end of UIElementPreset::Apply and UIElementRecipe::ApplyOwnState. The candidates mask
// says which values may be touched; the flags and the element's current state can only narrow it.
// Changes are then either set directly or queued as timed actions on the channel. The element must
// not be null, which both callers check first.
void ApplyState(const UIStateValues& values, uint32_t candidates, UIElement* element, uint32_t flags,
                uint32_t channel, bool removeFirst, float time)
{
    // A visibility change while one runs would re-enter SetVisible.
    if (element->InStateChange)
        candidates &= ~STATE_HIDDEN;
    // With this flag the element stays where it is while the other candidate values still change.
    if (flags & UIACTIONFLAG_KEEPPOSITION)
        candidates &= ~STATE_POSITION;
    // Old actions have to go before anything new is queued; clearing later would also remove the
    // actions added below.
    if (removeFirst)
        element->RemoveAllActions(static_cast<int32_t>(channel));
    // Zero, negative and very short times all take the direct path, so no action is queued with a
    // duration of practically nothing.
    const bool atOnce = time < 0.001f;
    if (candidates & STATE_HIDDEN)
    {
        // The change is skipped only when the visible flag and the hidden flag both already agree
        // with the wanted state. If either one disagrees, the show or hide is issued, which also
        // covers an element whose two flags are out of step.
        const bool hiddenNow = (element->GetFlags() & UIFLAG_HIDDEN) != 0;
        if (element->IsVisibleFlag() == values.Hidden || values.Hidden != hiddenNow)
        {
            // Blends get UIACTIONFLAG_DONOTWAIT so that they run alongside the moves and colour
            // changes queued further down instead of holding them back.
            if (atOnce)
                element->SetVisible(!values.Hidden, true, true);
            else if (values.Hidden)
                element->BlendOutAndHide(flags | UIACTIONFLAG_DONOTWAIT, channel, true, time);
            else
                element->ShowAndBlendIn(flags | UIACTIONFLAG_DONOTWAIT, channel, time);
        }
    }
    // The setter and the timed action both take linear colour, so the stored colour is converted
    // once for the two paths.
    const Vector color = values.Color.ToLinearVector();
    // The direct path returns before the closing Wait, so it leaves no delay on the channel.
    if (atOnce)
    {
        if (candidates & STATE_POSITION)
            element->SetPosition(values.Position);
        if (candidates & STATE_ROTATION)
            element->SetRotation(values.Rotation);
        if (candidates & STATE_SCALE)
            element->SetScale(values.Scale);
        if (candidates & STATE_SIZE)
            element->SetSize(values.Size);
        if (candidates & STATE_COLOR)
            element->SetLinearColor(color);
        return;
    }
    // Every change carries the do-not-wait flag and so they play in parallel. The final Wait
    // strips that flag and lasts as long as they do. With an empty candidate mask the Wait is
    // still queued, so a step that changes nothing keeps its length in a sequence.
    const uint32_t together = flags | UIACTIONFLAG_DONOTWAIT;
    if (candidates & STATE_POSITION)
        element->Move(values.Position, together, channel, time);
    if (candidates & STATE_ROTATION)
        element->Rotate(values.Rotation, together, channel, time);
    if (candidates & STATE_SCALE)
        element->Scale(values.Scale, together, channel, time);
    if (candidates & STATE_SIZE)
        element->ChangeSize(values.Size, together, channel, time);
    if (candidates & STATE_COLOR)
        element->ChangeLinearColor(color, together, channel, time);
    // Whatever is queued behind the preset waits until it has played.
    element->Wait(flags & ~UIACTIONFLAG_DONOTWAIT, channel, time);
}

// Copies `length` bytes of `text` into a bounded buffer.
void CopyPart(char* buffer, size_t size, size_t& used, const char* text, size_t length)
{
    // No room is left beyond the terminator. Written as an addition because size - 1 would wrap
    // around for a size of 0.
    if (used + 1 >= size)
        return;
    // Text that does not fit is cut, never overrun. With size 8, used 5 and length 4, only 8 - 1 -
    // 5 = 2 bytes are copied, used becomes 7 and the terminator goes into buffer[7].
    if (length > size - 1 - used)
        length = size - 1 - used;
    std::memcpy(buffer + used, text, length);
    used += length;
    buffer[used] = 0;
}
}  // namespace

// Event sounds go through this pointer, so playback can be replaced without touching the recipes.
// PlayEventSound calls it without a null check, so it must point to a function at all times.
uint32_t (*UIElementRecipe::EventSoundPlayer)(const char* name) = &PlaySoundEntry;

// ---------------------------------------------------------------------------
// UIApplyPreset, UIElementSoundReponse

RTTI_IMPLEMENT_CLASS(UIApplyPreset, RTTIPropertiesBase, "One step of an animation reaction")

void UIApplyPreset::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIApplyPreset C;
    m->AddNameStringProperty("Preset name", &C::PresetName, 0, nullptr, "Preset applied by this step");
    m->AddFloatProperty("Time", &C::Time, 0, nullptr, "Seconds the step takes");
}

// EventId is used directly as an index into this table, so the order is fixed: id 7 is "OnPress".
// The first eighteen entries run in the same event order as UIElementRecipe::ReactionNames;
// "OnCustomEvent" exists only here. The closing nullptr marks the end of the list.
const char* const UIElementSoundReponse::EventNames[] = {
    "OnShow",          "OnHide",           "OnEnable",         "OnSelect",
    "OnUnselect",      "OnHighlight",      "OnSelectedHightlight", "OnPress",
    "OnUnpress",       "OnFocus",          "OnDisable",        "OnDisabledSelect",
    "OnDisabledUnselect", "OnDisabledHighlight", "OnDisabledSelectedHightlight", "OnDisabledPress",
    "OnDisabledUnpress", "OnDisabledFocus", "OnCustomEvent",    nullptr};

RTTI_IMPLEMENT_CLASS(UIElementSoundReponse, RTTIPropertiesBase, "A sound played on a UI event")

void UIElementSoundReponse::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIElementSoundReponse C;
    m->AddEnumProperty("Event id", &C::EventId, 0x80, Names(EventNames), "The event that plays the sound");
    m->AddNameStringProperty("Sound", &C::Sound, 0, nullptr, "Sound entry to play");
    // Describes an entry by its event name. The characters are appended one by one without a
    // terminating zero, and an id above UIRECIPE_CUSTOM_EVENT adds nothing, which keeps the table
    // lookup in range.
    m->DescribeFunction = [](const void* object, DynArray<char>& out) {
        const uint32_t id = static_cast<const UIElementSoundReponse*>(object)->EventId;
        if (id > UIRECIPE_CUSTOM_EVENT)
            return;
        for (const char* p = EventNames[id]; *p; ++p)
            out.Add(*p);
    };
}

// ---------------------------------------------------------------------------
// UIElementPreset

RTTI_IMPLEMENT_CLASS(UIElementPreset, RTTIPropertiesBase, "A named state of a UI element")

void UIElementPreset::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIElementPreset C;
    m->AddNameStringProperty("Id", &C::Id, 0, nullptr, "Name under which the preset is applied");
    m->AddBoolProperty("Hidden", &C::Hidden, 0, nullptr, nullptr);
    m->AddVectorProperty("Position", &C::Position, 0x40, nullptr, nullptr);
    m->AddVectorProperty("Size", &C::Size, 0x40, nullptr, nullptr);
    m->AddVectorProperty("Scale", &C::Scale, 0x40, nullptr, nullptr);
    m->AddVectorProperty("Rotation", &C::Rotation, 0x40, nullptr, nullptr);
    m->AddColorProperty("Color", &C::Color, 0, nullptr, nullptr);
    // Entries count only if they exactly match one of the StateNames; ActiveMask passes over
    // anything else.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ActiveProperties", &C::ActiveProperties, 2,
                                                                       nullptr, "Properties the preset sets");
}

// Exact, case-sensitive lookup in ActiveProperties. A null argument or an empty list gives false.
bool UIElementPreset::IsActive(const char* propertyName) const
{
    for (const NameString& name : ActiveProperties)
        if (name.GetText() && propertyName && std::strcmp(name.GetText(), propertyName) == 0)
            return true;
    return false;
}

// Applies the values stored in this preset to the element. Normally only the properties listed in
// ActiveProperties change; allProperties ignores that list and uses all six. A null element is
// ignored.
void UIElementPreset::Apply(UIElement* element, uint32_t actionFlags, uint32_t channel, bool removeFirst,
                            bool allProperties, float time)
{
    if (!element)
        return;
    const UIStateValues values{Hidden, Position, Rotation, Scale, Size, Color};
    ApplyState(values, allProperties ? STATE_ALL : ActiveMask(ActiveProperties), element, actionFlags, channel,
               removeFirst, time);
}

// Puts the element back into the recipe's own state instead of a preset's. What allProperties
// leaves out is decided by the recipe from its presets, see UIElementRecipe::ApplyOwnState.
void UIElementPreset::ApplyRecipeState(UIElementRecipe* recipe, UIElement* element, uint32_t actionFlags,
                                       uint32_t channel, bool removeFirst, bool allProperties, float time)
{
    if (recipe)
        recipe->ApplyOwnState(element, actionFlags, channel, removeFirst, allProperties, time);
}

// ---------------------------------------------------------------------------
// Event reactions

RTTI_IMPLEMENT_CLASS(UIEventRecipe, RTTIPropertiesBase, "Reaction of a UI element to an event: nothing")

void UIEventRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Action", &UIEventRecipe::Action, 0x4001, nullptr, "What the reaction does");
}

// Derived reactions set Action again in their own constructors. The base constructor runs first,
// so their text replaces this one.
UIEventRecipe::UIEventRecipe() { Action.Set("Do nothing"); }

// The result tells whether the reaction applied anything; the base reaction never does.
bool UIEventRecipe::Execute(UIElement* element)
{
    (void)element;
    return false;
}

RTTI_IMPLEMENT_CLASS(UIEventRecipePreset, UIEventRecipe, "Reaction applying one preset")

void UIEventRecipePreset::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIEventRecipePreset C;
    m->AddNameStringProperty("Preset name", &C::PresetName, 0, nullptr, nullptr);
    m->AddFloatProperty("Time", &C::Time, 0, nullptr, "Seconds the preset takes");
}

UIEventRecipePreset::UIEventRecipePreset() { Action.Set("Apply preset with customable time"); }

// Applies one preset on channel 0, using system time. Unlike the first step of an animation it
// does not ask for running actions to be removed, so it joins what is already on the channel.
// Without an element or a preset name it reports false.
bool UIEventRecipePreset::Execute(UIElement* element)
{
    if (!element || PresetName.IsEmpty())
        return false;
    return element->ApplyRecipePreset(PresetName.GetText(), true, UIACTIONFLAG_SYSTEMTIME, 0, false, false, Time);
}

RTTI_IMPLEMENT_CLASS(UIEventRecipeAnimation, UIEventRecipe, "Reaction playing presets one after the other")

void UIEventRecipeAnimation::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIEventRecipeAnimation C;
    m->AddBoolProperty("Loop", &C::Loop, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<UIApplyPreset>>("Presets", &C::Presets, 0x110000,
                                                                              nullptr, "Steps in order");
}

UIEventRecipeAnimation::UIEventRecipeAnimation() { Action.Set("Apply animation"); }

// Queues the whole sequence in one call; the timing comes from the actions themselves, not from
// this loop. Steps without a preset name are skipped. Returns true if at least one step was
// applied, even when others were not.
bool UIEventRecipeAnimation::Execute(UIElement* element)
{
    if (!element)
        return false;
    // Loop puts the repeat flag on each step, so the complete sequence repeats and not just its
    // last part.
    const uint32_t flags = UIACTIONFLAG_SYSTEMTIME | (Loop ? static_cast<uint32_t>(UIACTIONFLAG_REPEAT) : 0u);
    bool applied = false;
    // Applying a step runs element code that could destroy the element. The safe pointer is tested
    // before each step, so the loop ends instead of using a dead element.
    SafePointer<UIElement> alive(element);
    for (int i = 0; i < Presets.Size() && alive.Get(); ++i)
    {
        const UIApplyPreset& step = Presets[i];
        if (step.PresetName.IsEmpty())
            continue;
        // Each step queues behind the delay ending the one before; only the
        // first clears what ran on the channel.
        applied |= element->ApplyRecipePreset(step.PresetName.GetText(), true, flags, 0, i == 0, false, step.Time);
    }
    return applied;
}

// Length of one pass: steps of 0.5 and 0.25 seconds give 0.75. Loop is not taken into account, and
// an empty list gives 0.
float UIEventRecipeAnimation::GetDuration() const
{
    float total = 0.0f;
    for (const UIApplyPreset& step : Presets)
        total += step.Time;
    return total;
}

// ---------------------------------------------------------------------------
// UIElementRecipe: properties and ownership

const char* const UIElementRecipe::ColorModeNames[] = {"Static", "Multiply alpha", "Multiply color", nullptr};
// As with the other name tables here, a value stored in the recipe is the index of its name, so
// reordering entries changes what existing values mean. The nullptr ends the list.
const char* const UIElementRecipe::BlendModeNames[] = {"None",    "Alpha",        "Add", "Add+Alpha", "Inv alpha",
                                                       "Subtract", "Modulate", "Modulate inv", "Min", "Max", nullptr};
// ApplyToElement tests for index 1, "Anchor"; any other value uses the centre.
const char* const UIElementRecipe::AnchorByNames[] = {"Center", "Anchor", nullptr};
const char* const UIElementRecipe::AspectAwarenessNames[] = {"None",     "Left",        "Right",
                                                             "Top",      "Bottom",      "Left top",
                                                             "Left bottom", "Right top", "Right bottom", nullptr};
const char* const UIElementRecipe::AspectScalingNames[] = {"None",
                                                           "Horizontal",
                                                           "Vertical",
                                                           "Both",
                                                           "Horizontal - keep element aspect",
                                                           "Vertical - keep element aspect",
                                                           nullptr};
// CreateElement switches on these indices: 0 builds the element, 1 never does, and 2 builds it
// only when bit 0 of the build flags is set.
const char* const UIElementRecipe::DisabledNames[] = {"No", "Yes", "In game", nullptr};
const char* const UIElementRecipe::ModalNames[] = {"No", "Semi modal", "Modal", nullptr};
const char* const UIElementRecipe::OutlineNames[] = {"None", "Alied", "Hostile", "Neutral", "Hero", nullptr};
// One name per slot of the Reactions array, in slot order. RegisterProperties reads
// UIRECIPE_REACTION_COUNT entries from here, so the table and that count must grow together.
const char* const UIElementRecipe::ReactionNames[] = {
    "OnShow",  "OnHide",    "OnEnable",   "OnSelect",    "OnUnselect",   "OnHighlight",
    "OnSHighlight", "OnPress", "OnUnPress", "OnFocus",   "OnDisable",    "OnDSelect",
    "OnDUnselect", "OnDHighlight", "OnDSHighlight", "OnDPress", "OnDUnPress", "OnDFocus", nullptr};

RTTI_IMPLEMENT_CLASS(UIElementRecipe, RTTIPropertiesBase, "Description of a UI element")

void UIElementRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIElementRecipe C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, nullptr);
    m->AddVectorProperty("Position", &C::Position, 0x40, nullptr, nullptr);
    m->AddVectorProperty("Rotation", &C::Rotation, 0x40, nullptr, nullptr);
    m->AddVectorProperty("Size", &C::Size, 0x40, nullptr, nullptr);
    m->AddVectorProperty("Scale", &C::Scale, 0x40, nullptr, nullptr);
    m->AddColorProperty("Color", &C::Color, 0, nullptr, nullptr);
    m->AddEnumProperty("Color mode", &C::ColorMode, 0x80, Names(ColorModeNames), nullptr);
    m->AddEnumProperty("Blend mode", &C::BlendMode, 0x80, Names(BlendModeNames), nullptr);
    m->AddVectorProperty("Anchor", &C::Anchor, 0x40, nullptr, nullptr);
    m->AddEnumProperty("Anchor by", &C::AnchorBy, 0x80, Names(AnchorByNames), nullptr);
    m->AddEnumProperty("Aspect awareness", &C::AspectAwareness, 0x80, Names(AspectAwarenessNames), nullptr);
    m->AddEnumProperty("Aspect scaling", &C::AspectScaling, 0x80, Names(AspectScalingNames), nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointersXml<UIElementPreset>>("Presets", &C::Presets, 2, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointersXml<UIElementRecipe>>("Children", &C::Children, 2, nullptr, nullptr);
    m->AddGroupProperty("Secondary", 1, 0, nullptr);
    m->AddEnumProperty("Disabled", &C::Disabled, 0x80, Names(DisabledNames), nullptr);
    m->AddBoolProperty("Hidden", &C::Hidden, 0, nullptr, nullptr);
    m->AddBoolProperty("FreezedLayout", &C::FreezedLayout, 0, nullptr, nullptr);
    m->AddEnumProperty("Modal", &C::Modal, 0x80, Names(ModalNames), nullptr);
    m->AddVectorProperty("Selection frame", &C::SelectionFrame, 0x40, nullptr, nullptr);
    m->AddEnumProperty("Outline", &C::Outline, 0x80, Names(OutlineNames), nullptr);
    m->AddNameStringProperty("Prefab", &C::Prefab, 0, nullptr, "Folder path of a template, '/', element name");
    m->AddNameStringProperty("Tooltip", &C::Tooltip, 0, nullptr, nullptr);
    m->AddBoolProperty("Tooltip localized", &C::TooltipLocalized, 0, nullptr, nullptr);
    m->AddGroupProperty("Flags", 0, 0, nullptr);
    m->AddBoolProperty("Transparent", &C::Transparent, 0, nullptr, nullptr);
    m->AddBoolProperty("Hierarchical anchor", &C::HierarchicalAnchor, 0, nullptr, nullptr);
    m->AddBoolProperty("Focusable with mouse", &C::FocusableWithMouse, 0, nullptr, nullptr);
    m->AddBoolProperty("Focusable with gamepad", &C::FocusableWithGamepad, 0, nullptr, nullptr);
    m->AddBoolProperty("Clickable with gamepad", &C::ClickableWithGamepad, 0, nullptr, nullptr);
    m->AddBoolProperty("Clip children", &C::ClipChildren, 0, nullptr, nullptr);
    m->AddBoolProperty("Clip children (Stencil)", &C::ClipChildrenStencil, 0, nullptr, nullptr);
    m->AddBoolProperty("Auto layout", &C::AutoLayout, 2, nullptr, nullptr);
    m->AddGroupProperty("Behaviours", 1, 0, nullptr);
    // Reactions is a plain array of pointers, so each slot is registered as a property of its own.
    // The offset is the array's start plus the slot index times the pointer size: with 8-byte
    // pointers slot 7, "OnPress", lies 56 bytes into the array.
    const uint32_t reactions = RTTIMemberOffset(&C::Reactions);
    for (uint32_t i = 0; i < UIRECIPE_REACTION_COUNT; ++i)
    {
        auto* property = new RTTIPropertyObjectPointer<UIEventRecipe>(ReactionNames[i], 0x100000, nullptr, nullptr);
        property->SetOffset(reactions + i * static_cast<uint32_t>(sizeof(UIEventRecipe*)));
        m->AddProperty(property);
    }
    m->AddGroupProperty("Sound effects", 1, 0, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<UIElementSoundReponse>>("Event sounds", &C::EventSounds,
                                                                                      0, nullptr, nullptr);
}

// The counter is raised before it is read, so the first recipe gets serial 1. Serials are not
// handed out again when recipes are destroyed.
UIElementRecipe::UIElementRecipe() { Serial = ++gConstructedRecipes; }

uint32_t UIElementRecipe::GetConstructedCount() { return gConstructedRecipes; }

// A recipe owns its children, presets and reactions. Deleting a child runs this destructor for its
// subtree too, so a recipe must not sit in two parents or be deleted separately while still listed
// in Children. Null entries are harmless to delete.
UIElementRecipe::~UIElementRecipe()
{
    for (UIElementRecipe* child : Children)
        delete child;
    // Emptying the arrays keeps the deleted pointers from being reached while the members and the
    // base class are still being torn down.
    Children.Reset();
    for (UIElementPreset* preset : Presets)
        delete preset;
    Presets.Reset();
    for (UIEventRecipe*& reaction : Reactions)
    {
        delete reaction;
        reaction = nullptr;
    }
}

// Handles this object first, then carries the call down through the children and presets it owns,
// so safe pointers into any of those are covered by one call on the root. Null entries are
// skipped.
void UIElementRecipe::InvalidateSafePointers()
{
    RTTIPropertiesBase::InvalidateSafePointers();
    for (UIElementRecipe* child : Children)
        if (child)
            child->InvalidateSafePointers();
    for (UIElementPreset* preset : Presets)
        if (preset)
            preset->InvalidateSafePointers();
}

// Walks the same objects in the same order as InvalidateSafePointers; keep the two in step when
// owned objects are added.
void UIElementRecipe::CheckInvalidated()
{
    RTTIPropertiesBase::CheckInvalidated();
    for (UIElementRecipe* child : Children)
        if (child)
            child->CheckInvalidated();
    for (UIElementPreset* preset : Presets)
        if (preset)
            preset->CheckInvalidated();
}

// Steps through No, Yes, In game and back to No: 0, 1, 2, 0. A value above 2 also returns to 0,
// which brings an out-of-range setting back to one CreateElement accepts.
void UIElementRecipe::CycleDisabled() { Disabled = Disabled >= 2 ? 0 : Disabled + 1; }

// ---------------------------------------------------------------------------
// Tree

UIElementRecipe* UIElementRecipe::FindSubRecipe(UIElementRecipe* root, const NameString& name)
{
    // This also covers null entries in Children, since the recursion passes them on unchecked.
    if (!root)
        return nullptr;
    // The root itself can match. The search is depth first with parents before children, so of
    // several recipes with the same name the first one in that order wins.
    if (root->Name == name)
        return root;
    for (UIElementRecipe* child : root->Children)
        if (UIElementRecipe* found = FindSubRecipe(child, name))
            return found;
    return nullptr;
}

// Builds the template path: configured prefix, a slash if the prefix lacks one, then everything in
// Prefab before its last slash. With prefix "UI" and Prefab "Menu/Main/Button" the result is
// "UI/Menu/Main". A Prefab without a slash is used whole.
bool UIElementRecipe::GetPrefabTemplatePath(const UIElementRecipe* recipe, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return false;
    // Cleared before the recipe is looked at, so a caller that ignores the result, such as
    // PrefetchPrefab, still reads a valid empty string.
    buffer[0] = 0;
    if (!recipe || recipe->Prefab.IsEmpty())
        return false;
    size_t used = 0;
    const char* prefix = gProjectConfig.UIPrefabPathPrefix;
    if (prefix && *prefix)
    {
        const size_t length = std::strlen(prefix);
        CopyPart(buffer, size, used, prefix, length);
        // The prefix is known to be non-empty here, so length - 1 cannot wrap.
        if (prefix[length - 1] != '/')
            CopyPart(buffer, size, used, "/", 1);
    }
    const char* value = recipe->Prefab.GetText();
    const char* slash = std::strrchr(value, '/');
    CopyPart(buffer, size, used, value, slash ? static_cast<size_t>(slash - value) : std::strlen(value));
    // True means that a prefab is set. It does not tell whether the path was cut to fit the
    // buffer.
    return true;
}

// Counterpart of GetPrefabTemplatePath: returns what follows the last slash, so "Menu/Main/Button"
// gives "Button". Without a slash the whole value is the element name, and a trailing slash gives
// an empty name with a true result.
bool UIElementRecipe::GetPrefabElementName(const UIElementRecipe* recipe, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return false;
    buffer[0] = 0;
    if (!recipe || recipe->Prefab.IsEmpty())
        return false;
    const char* value = recipe->Prefab.GetText();
    const char* slash = std::strrchr(value, '/');
    const char* name = slash ? slash + 1 : value;
    size_t used = 0;
    CopyPart(buffer, size, used, name, std::strlen(name));
    return true;
}

// Picks the object whose properties are meant: the first preset whose id equals presetId, or the
// recipe itself if no id is given or none matches. A caller that must know whether the preset was
// found has to compare the result with the recipe.
RTTIPropertiesBase* UIElementRecipe::ResolvePropertySource(UIElementRecipe* recipe, const char* presetId,
                                                           RTTIPropertyManager** manager)
{
    RTTIPropertiesBase* source = recipe;
    if (recipe && presetId)
        for (UIElementPreset* preset : recipe->Presets)
            if (preset && !preset->Id.IsEmpty() && std::strcmp(preset->Id.GetText(), presetId) == 0)
            {
                source = preset;
                break;
            }
    // The manager belongs to the object actually chosen, so the two can be used together. It is
    // set to null when there is no recipe.
    if (manager)
        *manager = source ? source->GetPropertyManager() : nullptr;
    return source;
}

void UIElementRecipe::PrefetchPrefab()
{
    char path[4096];
    GetPrefabTemplatePath(this, path, sizeof(path));
    // An empty path matches no template; asking costs nothing.
    gTemplateManager.PrefetchTemplate(path);
}

void UIElementRecipe::AddResourceFlags(uint32_t flags)
{
    (void)flags;
    char path[4096];
    GetPrefabTemplatePath(this, path, sizeof(path));
}

// The tree walks below share one pattern: the recipe handles itself, then its children in order,
// skipping null entries. Disabled recipes are included, because Disabled is only looked at when
// elements are built.
void UIElementRecipe::EnsureResourcesLoadedInTree()
{
    EnsureResourcesLoaded();
    for (UIElementRecipe* child : Children)
        if (child)
            child->EnsureResourcesLoadedInTree();
}

void UIElementRecipe::ReleaseResourcesInTree()
{
    ReleaseResources();
    for (UIElementRecipe* child : Children)
        if (child)
            child->ReleaseResourcesInTree();
}

void UIElementRecipe::PrefetchPrefabsInTree()
{
    PrefetchPrefab();
    for (UIElementRecipe* child : Children)
        if (child)
            child->PrefetchPrefabsInTree();
}

void UIElementRecipe::AddResourceFlagsInTree(uint32_t flags)
{
    AddResourceFlags(flags);
    for (UIElementRecipe* child : Children)
        if (child)
            child->AddResourceFlagsInTree(flags);
}

// ---------------------------------------------------------------------------
// Building elements

UIElement* UIElementRecipe::CreateElementObject() { return new UIElement(); }

// Entry point for building. With a name, only the matching sub-recipe and its children are built,
// with that recipe's own values applied; an unknown name gives null. Without one, the root's
// children are placed in a plain container. Both ways pass build flags of 0, so recipes set to "In
// game" are left out.
UIElement* UIElementRecipe::Instantiate(UIElementRecipe* root, EntityTemplate* recipeTemplate, const char* name,
                                        UIProperties* registry)
{
    if (!root)
        return nullptr;
    if (name)
    {
        UIElementRecipe* found = FindSubRecipe(root, NameString(name));
        return found ? CreateElement(found, recipeTemplate, 0, registry) : nullptr;
    }
    // The plain container stands in for the root; the root's own values are
    // not applied.
    UIElement* element = new UIElement();
    element->RaiseFlag(UIFLAG_TRANSPARENT | UIFLAG_DRAWPENDINGUIELEMENTS, false);
    if (element->AcceptsRecipeChildren(0))
        CreateChildren(root, element, recipeTemplate, 0, registry);
    element->OnBuiltFromRecipe(0);
    return element;
}

// Builds one element and, through CreateChildren, everything below it. The order matters: bind the
// recipe, apply its values, add the children, and only then call OnBuiltFromRecipe, when the
// subtree is complete. Null means that nothing was built.
UIElement* UIElementRecipe::CreateElement(UIElementRecipe* recipe, EntityTemplate* recipeTemplate,
                                          uint32_t buildFlags, UIProperties* registry)
{
    if (!recipe)
        return nullptr;
    // Decided before anything is allocated. Returning null here drops the whole subtree, since
    // children are only built after their parent.
    switch (recipe->Disabled)
    {
    case 0:
        break;
    case 1:
        return nullptr;
    case 2:
        // Bit 0 of the build flags lets "In game" recipes through. CreateChildren hands the same
        // flags down, so the choice holds for the whole tree.
        if (!(buildFlags & 1))
            return nullptr;
        break;
    default:
        BR_ASSERT(false);
        return nullptr;
    }
    UIElement* element = recipe->CreateElementObject();
    if (!element)
        return nullptr;
    element->BindRecipe(recipe, recipeTemplate);
    recipe->ApplyToElement(element, registry, buildFlags);
    if (!element->IsUIPicture())
        element->RaiseFlag(UIFLAG_DRAWPENDINGUIELEMENTSBEFORE, false);
    // The element can refuse recipe children; the recipe's Children are then not built at all.
    if (element->AcceptsRecipeChildren(buildFlags))
        CreateChildren(recipe, element, recipeTemplate, buildFlags, registry);
    element->OnBuiltFromRecipe(buildFlags);
    return element;
}

// Recurses through CreateElement. Null entries and disabled recipes both come back as null and are
// skipped, while the remaining elements keep the recipe's order.
void UIElementRecipe::CreateChildren(UIElementRecipe* recipe, UIElement* parent, EntityTemplate* recipeTemplate,
                                     uint32_t buildFlags, UIProperties* registry)
{
    if (!recipe || !parent)
        return;
    for (UIElementRecipe* child : recipe->Children)
        if (UIElement* built = CreateElement(child, recipeTemplate, buildFlags, registry))
            parent->AddChild(built);
}

// Copies the recipe's values onto a freshly built element. The element must not be null. This
// version uses neither the registry nor the build flags.
void UIElementRecipe::ApplyToElement(UIElement* element, UIProperties* registry, uint32_t buildFlags)
{
    (void)registry;
    (void)buildFlags;
    element->SetName(Name.GetText());
    element->SetPosition(Position);
    element->SetRotation(Rotation);
    element->SetSize(Size);
    element->SetRenderExtraVector(SelectionFrame);
    element->SetScale(Scale);
    // Modal 0 makes no call, leaving the element with whatever it started with.
    if (Modal != 0)
        element->SetModal(Modal);
    // Immediate: the element's own handling runs, the recipe's reactions and
    // sounds do not.
    element->SetVisible(!Hidden, true, true);
    // Pairs each recipe switch with its element flag. A new switch of this kind needs only a new
    // row.
    const struct
    {
        bool On;
        uint32_t Bit;
    } flagTable[] = {
        {Transparent, UIFLAG_TRANSPARENT},
        {Hidden, UIFLAG_HIDDEN},
        {FocusableWithMouse, UIFLAG_FOCUSABLEWITHMOUSE},
        {HierarchicalAnchor, UIFLAG_HIERARCHICALANCHOR},
        {FocusableWithGamepad, UIFLAG_FOCUSABLEWITHGAMEPAD},
        {ClipChildren, UIFLAG_CLIPCHILDREN},
        {AutoLayout, UIFLAG_AUTOLAYOUT},
        {ClipChildrenStencil, UIFLAG_SCISSORCHILDREN},
    };
    // Each row goes into exactly one of the two masks, so every listed flag is explicitly raised
    // or cleared and the element's initial flags do not show through. With Transparent on and
    // ClipChildren off, raise gets UIFLAG_TRANSPARENT and clear gets UIFLAG_CLIPCHILDREN.
    uint32_t raise = 0, clear = 0;
    for (const auto& entry : flagTable)
        (entry.On ? raise : clear) |= entry.Bit;
    element->RaiseFlag(raise, false);
    element->ClearFlag(clear, false);
    element->SetColorMode(ColorMode);
    element->SetLinearColor(Color.ToLinearVector());
    element->SetBlendMode(BlendMode);
    element->SetWindowAlignment(AspectAwareness);
    element->SetAspectScaling(AspectScaling);
    element->ClickableWithGamepad = ClickableWithGamepad ? 1 : 0;
    // Only mode 1 uses the stored Anchor. Otherwise the anchor is the middle of the element: a
    // size of 200 by 100 puts it at 100, 50.
    if (AnchorBy == 1)
        element->SetAnchor(Anchor);
    else
        element->SetAnchor(Vector(Size.x * 0.5f, Size.y * 0.5f, Size.z * 0.5f, Size.w * 0.5f));
}

// ---------------------------------------------------------------------------
// Presets, reactions and sounds

bool UIElementRecipe::ApplyPreset(const char* id, UIElement* element, uint32_t actionFlags, uint32_t channel,
                                  bool removeFirst, bool allProperties, float time)
{
    // A null id matches no preset and goes straight to the fallback below.
    if (id)
    {
        for (UIElementPreset* preset : Presets)
        {
            if (!preset)
                continue;
            const char* n = preset->Id.GetText();
            // A preset without an id cannot be asked for by name; it is passed over so that strcmp
            // never receives a null pointer.
            if (!BR_CHECK(n))
                continue;
            // With duplicate ids the first preset in the array is applied and the search stops.
            if (std::strcmp(n, id) == 0)
            {
                preset->Apply(element, actionFlags, channel, removeFirst, allProperties, time);
                return true;
            }
        }
    }
    // With no matching preset, the element can return to the recipe's own state. That happens if
    // the caller sets the reset flag, or under OldUIBehaviour if the recipe has presets at all.
    // The result is then true as well, so true does not prove that the preset exists.
    if ((actionFlags & UIACTIONFLAG_RESETIFNOPRESET) || (gProjectConfig.OldUIBehaviour && Presets.Size() > 0))
    {
        ApplyDefaults(element, actionFlags, channel, removeFirst, time);
        return true;
    }
    return false;
}

void UIElementRecipe::ApplyDefaults(UIElement* element, uint32_t actionFlags, uint32_t channel, bool removeFirst,
                                    float time)
{
    ApplyOwnState(element, actionFlags, channel, removeFirst, true, time);
}

// Brings the element to the values stored in the recipe itself. With allProperties all six are
// used; otherwise only those that at least one preset can change.
void UIElementRecipe::ApplyOwnState(UIElement* element, uint32_t actionFlags, uint32_t channel, bool removeFirst,
                                    bool allProperties, float time)
{
    if (!element)
        return;
    uint32_t candidates = STATE_ALL;
    if (!allProperties)
    {
        // Collects the active properties of all presets. If one lists Position and another Size
        // and Color, the mask is 0x2 | 0x30 = 0x32, and Hidden, Rotation and Scale stay as they
        // are. Without presets the mask is 0 and no value changes.
        candidates = 0;
        for (const UIElementPreset* preset : Presets)
            if (preset)
                candidates |= ActiveMask(preset->ActiveProperties);
    }
    const UIStateValues values{Hidden, Position, Rotation, Scale, Size, Color};
    ApplyState(values, candidates, element, actionFlags, channel, removeFirst, time);
}

// Plays every entry registered for the event, not just the first, so two entries with the same id
// both sound. Entries without a sound name are skipped.
void UIElementRecipe::PlayEventSound(uint32_t eventIndex) const
{
    for (const UIElementSoundReponse& response : EventSounds)
        if (response.EventId == eventIndex && !response.Sound.IsEmpty())
            EventSoundPlayer(response.Sound.GetText());
}
