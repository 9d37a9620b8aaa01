// UIElement: a node of the retained-mode user interface and the base of every
// element kind (pictures, texts, buttons, lists, screens).
//
// Every element carries two sets of fields. The game-side fields (the tree,
// name, id, flags, state bits, recipe, listeners) are written only on the game
// thread. The render-side fields (a second copy of the tree, the transform
// inputs, colour, modes and the four action channels) are written only on the
// render thread. The game thread changes the render side only by posting UI
// commands (render task 40 records {handler, command, element, data}), which
// the render thread applies in posting order before the next frame; the render
// thread finally destroys the object (command 0). While the renderer is not
// running, a command is applied at once on the calling thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Graphics/RenderingDeviceBase.h"  // BLEND_ values
#include "Engine/Renderer/RenderTask.h"
#include "Engine/UI/UIAction.h"

class BrenilRenderer;
class DeviceTexture;
class EntityTemplate;
class UIElementRecipe;
class UIProperties;

// UIFLAG_ bits: the game-side word and its render-side copy carry the same bits.
enum : uint32_t
{
    UIFLAG_TRANSPARENT = 0x1,
    UIFLAG_HIDDEN = 0x2,
    UIFLAG_CLEARZATSTART = 0x4,
    UIFLAG_FOLLOWMOUSE = 0x8,
    UIFLAG_FOCUSABLEWITHMOUSE = 0x10,
    UIFLAG_PIXELPERFECTFONT = 0x60,
    UIFLAG_NOSPECIALTAGSUBSTITUTION = 0x100,
    UIFLAG_HIERARCHICALANCHOR = 0x200,
    UIFLAG_DRAWPENDINGUIELEMENTS = 0x800,
    UIFLAG_DRAWDEBUGBOX = 0x1000,
    UIFLAG_PERSISTENTTAP = 0x2000,
    UIFLAG_TEXTTAG = 0x4000,
    UIFLAG_APPENDSPACETOCOMPUTETEXTLENGTH = 0x8000,
    UIFLAG_FADEATPARENTBORDERUPDOWN = 0x10000,
    UIFLAG_FADEATPARENTBORDERLEFTRIGHT = 0x20000,
    UIFLAG_FREEZEALIGNMENTOFFSET = 0x40000,
    UIFLAG_DEPTHTEST = 0x80000,
    UIFLAG_DRAWPENDINGUIELEMENTSBEFORE = 0x200000,
    UIFLAG_FADECHILDREN = 0x400000,
    UIFLAG_DISABLEFADE = 0x800000,
    UIFLAG_DRAWZEROALPHA = 0x10000000,
    UIFLAG_BLOCKFOCUS = 0x20000000,
    UIFLAG_AUTOLAYOUT = 0x40000000,
};

enum : uint32_t
{
    UIWINDOWALIGNMENT_NONE = 0,
    UIWINDOWALIGNMENT_LEFT = 1,
    UIWINDOWALIGNMENT_RIGHT = 2,
    UIWINDOWALIGNMENT_TOP = 3,
    UIWINDOWALIGNMENT_BOTTOM = 4,
    UIWINDOWALIGNMENT_LEFTTOP = 5,
    UIWINDOWALIGNMENT_LEFTBOTTOM = 6,
    UIWINDOWALIGNMENT_RIGHTTOP = 7,
    UIWINDOWALIGNMENT_RIGHTBOTTOM = 8,
};

enum : uint32_t
{
    UIWINDOWASPECTSCALING_NONE = 0,
    UIWINDOWASPECTSCALING_HORIZONTAL = 1,
    UIWINDOWASPECTSCALING_VERTICAL = 2,
    UIWINDOWASPECTSCALING_BOTH = 3,
};

enum : uint32_t
{
    UICOLOR_STATIC = 0,
    UICOLOR_MULTIPLYBYPARENTALPHA = 1,
    UICOLOR_MULTIPLYBYPARENTCOLOR = 2,
};

// Game-side state bits.
enum : uint32_t
{
    UISTATE_VISIBLE = 0x1,
    UISTATE_MODAL2 = 0x2,
    UISTATE_MODAL1 = 0x4,
    UISTATE_ENABLED = 0x8,
    UISTATE_HIGHLIGHTED = 0x10,
    UISTATE_PRESSED = 0x20,
    UISTATE_SELECTED = 0x40,
    UISTATE_FOCUSED = 0x80,
    UISTATE_TRISTATE = 0x200,
};

// Render-side state word.
enum : uint32_t
{
    UIRENDERSTATE_TRACKINGHIDDEN = 0x1,
    UIRENDERSTATE_MARKEDFORDELETION = 0x2,
    UIRENDERSTATE_MODAL = 0x4,
};

enum : uint32_t
{
    UIEVENT_ACTION = 0,
    UIEVENT_KEY = 1,
    UIEVENT_MOUSEDOWN = 2,
    UIEVENT_MOUSEUP = 3,
    UIEVENT_CLICK = 4,
    UIEVENT_DOUBLECLICK = 5,
    UIEVENT_MOUSEOVERBEGIN = 6,
    UIEVENT_MOUSEOVEREND = 7,
    UIEVENT_DRAGBEGIN = 9,
    UIEVENT_DRAGEND = 10,
    UIEVENT_ONSHOW = 11,
    UIEVENT_ONHIDE = 12,
    UIEVENT_ONDISABLE = 13,
    UIEVENT_ONENABLE = 14,
    UIEVENT_ONPRESS = 15,
    UIEVENT_ONUNPRESS = 16,
    UIEVENT_ONHIGHLIGHT = 17,
    UIEVENT_ONUNHIGHLIGHT = 18,
    UIEVENT_ONSELECT = 19,
    UIEVENT_ONUNSELECT = 20,
    UIEVENT_ONSELECTIONCHANGED = 21,
    UIEVENT_ONFOCUS = 22,
    UIEVENT_ONUNFOCUS = 23,
};

// Entity-tracking flags of tracked elements (command 25 and the screen).
enum : uint32_t
{
    UIENTITYTRACKING_STAYONSCREEN = 1,
    UIENTITYTRACKING_BORDERONLY = 2,
    UIENTITYTRACKING_ROTATETOWARDSTARGET = 4,
    UIENTITYTRACKING_PERSPECTIVESCALE = 8,
    UIENTITYTRACKING_HEALTHBARMODE = 16,
    UIENTITYTRACKING_SURVIVEENTITYDEATH = 32,
    UIENTITYTRACKING_HIDEWITHENTITY = 64,
    UIENTITYTRACKING_RELATIVETOPARENT = 128,
    UIENTITYTRACKING_ANCHORINCENTER = 256,
};

enum : uint32_t
{
    UIEVENTFLAG_ONENABLE = 1,
    UIEVENTFLAG_ONDISABLE = 2,
    UIEVENTFLAG_ONALL = 3,
    UIEVENTFLAG_NOCONSUME = 4,
};

// Base command numbers (0 to 29); element kinds use 30 to 99.
enum UICommand : uint32_t
{
    UICOMMAND_RELEASE = 0,
    UICOMMAND_ADDCHILD = 1,
    UICOMMAND_REMOVECHILD = 2,
    UICOMMAND_DELETECHILDREN = 3,
    UICOMMAND_RAISEFLAG = 4,
    UICOMMAND_CLEARFLAG = 5,
    UICOMMAND_RAISESTATE = 6,
    UICOMMAND_CLEARSTATE = 7,
    UICOMMAND_WINDOWALIGNMENT = 8,
    UICOMMAND_ASPECTSCALING = 9,
    UICOMMAND_POSITION = 10,
    UICOMMAND_POSITIONWITHMASK = 11,
    UICOMMAND_ANCHOR = 12,
    UICOMMAND_ROTATION = 13,
    UICOMMAND_SCALE = 14,
    UICOMMAND_SIZE = 15,
    UICOMMAND_EXTRAVECTOR = 16,
    UICOMMAND_COLOR = 17,
    UICOMMAND_BLENDMODE = 18,
    UICOMMAND_COLORMODE = 19,
    UICOMMAND_TAG = 20,
    UICOMMAND_EXTRAPARAM = 21,
    UICOMMAND_TRACKTOUCH = 22,
    UICOMMAND_REMOVEACTIONS = 23,
    UICOMMAND_ADDACTION = 24,
    UICOMMAND_TRACKINGUPDATE = 25,
    UICOMMAND_RAISEFLAG2 = 27,
    UICOMMAND_CLEARFLAG2 = 28,
    UICOMMAND_MORPHCONNECTION = 29,
};

// The render-side command handler of one element kind: the element, the
// command number and the reader positioned at the command's data.
typedef void (*UICommandHandler)(UIElement* element, uint32_t command, RenderTaskStream& stream);

// The handler entry of a kind, the function a UI command record names: reads
// the element address and calls the kind's handler with the rest.
template <UICommandHandler Handler>
void UICommandEntry(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream)
{
    (void)renderer;
    UIElement* element = stream.GetPointer<UIElement>();
    if (!stream.HasFailed())
        Handler(element, command, stream);
}

// Bytes of a UI command record before its data: handler (16), command (4), element (8).
enum : uint32_t
{
    UICOMMAND_HEADER_SIZE = 28,
    UICOMMAND_MAX_DATA = 4000,
};

// One UI event, built on the stack by its raiser and handed on by reference.
struct UIEvent
{
    UIElement* ModalRoot = nullptr;  // outermost modal element of the target's branch
    uint32_t Type = 0;
    uint32_t Param = 0;              // state events: the raiser's immediate switch
    uint32_t Flags = 0;              // UIEVENTRECORD_ bits
    UIElement* Target = nullptr;
    uint64_t UserValue = 0;          // the firing listener's value
    uint64_t TapId = 0xffff;
    uint64_t TouchId = 0xffff;
};

enum : uint32_t
{
    UIEVENTRECORD_STOPPED = 0x1,
    UIEVENTRECORD_BUBBLING = 0x2,
    UIEVENTRECORD_DELIVERSTOPPED = 0x4,
    UIEVENTRECORD_DIRECT = 0x10,
    UIEVENTRECORD_BUTTONDRAG = 0x20,
    UIEVENT_MOVE = 8,
};

// A listener's handler: called with its agent and the event.
typedef void (*UIEventHandler)(SafePointerRoot* agent, const UIEvent& event);

// Game-side listener record.
struct UIElementListener
{
    SafePointer<SafePointerRoot> Agent;
    UIEventHandler Handler = nullptr;
    uint32_t EventId = 0;
    uint32_t Flags = 0;
    uint64_t UserValue = 0;
};

// Reaction entry points (the looks of state changes).
enum UIReaction : uint32_t
{
    UIREACTION_SHOW = 0,
    UIREACTION_HIDE = 1,
    UIREACTION_ENABLE = 2,
    UIREACTION_SELECT = 3,
    UIREACTION_UNSELECT = 4,
    UIREACTION_HIGHLIGHT = 5,
    UIREACTION_SHIGHLIGHT = 6,
    UIREACTION_PRESS = 7,
    UIREACTION_UNPRESS = 8,
    UIREACTION_FOCUS = 9,
    UIREACTION_DISABLE = 10,
    UIREACTION_DSELECT = 11,
    UIREACTION_DUNSELECT = 12,
    UIREACTION_DHIGHLIGHT = 13,
    UIREACTION_DSHIGHLIGHT = 14,
    UIREACTION_DPRESS = 15,
    UIREACTION_DUNPRESS = 16,
    UIREACTION_DFOCUS = 17,
    UIREACTION_SOUNDONLY = 18,
    UIREACTION_COUNT = 19,
};

class UIElement : public SafePointerRoot
{
public:
    // A plain element with the defaults of both sides; the id is the next
    // value of the global counter. With the memory guard on, the element
    // becomes the guard root's last child.
    UIElement();
    // Render thread (or the only thread while no renderer runs): destroys the
    // actions of every channel and the render children.
    ~UIElement() override;

    UIElement(const UIElement&) = delete;
    UIElement& operator=(const UIElement&) = delete;

    // A new element that belongs to the engine (scripts' `new`): it ends
    // with Release or a Delete action, never by a plain delete.
    static UIElement* Construct() { return new UIElement(); }

    // --- Game side: tree ----------------------------------------------------

    // Tears the element and its descendants down on the game side and posts
    // command 0; the element must not be used afterwards.
    virtual void Release();
    // Lua's collector and a script's delete of an element that a script owns
    // (new_local): it goes as Release sends it, out of its tree and to the
    // render thread, which may still draw it and destroys it afterwards.
    static void CollectLuaObject(UIElement* element)
    {
        if (element)
            element->Release();
    }
    virtual const char* GetLuaClassName() const { return LuaClassName.GetTextSafe(); }

    // Kind tests; each kind answers true to its own and its bases' tests.
    virtual bool IsUIPicture() const { return false; }
    virtual bool IsUITextBase() const { return false; }
    virtual bool IsUIText() const { return false; }
    virtual bool IsUIUniTextInput() const { return false; }
    virtual bool IsUITextBox() const { return false; }
    virtual bool IsUIList() const { return false; }
    virtual bool IsUIRoundList() const { return false; }
    virtual bool IsUIButton() const { return false; }
    virtual bool IsUITemplateView() const { return false; }
    virtual bool IsUIScreen() const { return false; }
    virtual bool IsUIScreenWithPanels() const { return false; }
    virtual bool IsUIPanel() const { return false; }
    virtual bool IsUIRadioContainer() const { return false; }
    virtual bool IsUIPage() const { return false; }
    virtual bool IsUIScrollPane() const { return false; }
    virtual bool IsUILayout() const { return false; }

    // Property binding (UIProperties): the values a bound element receives
    // and the kinds it accepts; a plain element accepts none.
    virtual void ReceivePropertyText(const char16_t* text) { (void)text; }
    virtual void ReceivePropertyFloat(double value) { (void)value; }
    virtual void ReceivePropertyInt(int32_t value) { (void)value; }
    virtual bool AcceptsPropertyText() const { return false; }
    virtual bool AcceptsPropertyFloat() const { return false; }
    virtual bool AcceptsPropertyInt() const { return false; }

    virtual bool AcceptsRecipeChildren(uint32_t buildMode) const { (void)buildMode; return true; }
    virtual bool StopsPresetPropagation() const { return false; }
    virtual bool IsFocusableWithMouse() const { return (Flags & UIFLAG_FOCUSABLEWITHMOUSE) != 0; }
    // After the element and its children were built from a recipe: enters a
    // focusable element into the focusable-element index.
    virtual void OnBuiltFromRecipe(uint32_t buildMode);
    virtual void OnMark(uint32_t mark) { (void)mark; }
    // Game-side teardown; kinds that own resources extend it.
    virtual void OnRemove();

    // Appends child as the last child (or keeps it where it is when it is
    // already here) and posts command 1. A moved child's subtree takes this
    // element's default action flags.
    void AddChild(UIElement* child);
    // Unlinks child when it is this element's child; posts command 2 for any
    // non-null child.
    void RemoveChild(UIElement* child);
    // Tears every descendant down on the game side and posts command 3.
    void DeleteChildren();
    // The recursive game-side teardown of Release and DeleteChildren.
    void DetachAllChildren();

    UIElement* GetParent() const { return Parent; }
    UIElement* GetFirstChild() const { return FirstChild; }
    UIElement* GetLastChild() const { return LastChild; }
    UIElement* GetNextSibling() const { return Next; }
    UIElement* GetPrevSibling() const { return Prev; }
    UIElement* GetTopParent();
    int32_t GetId() const { return Id; }
    const NameString& GetName() const { return Name; }
    void SetName(const char* name) { Name.Set(name); }
    void SetLuaClass(const char* name) { LuaClassName.Set(name); }

    // --- Game side: searches (pre-order, the element itself first) ----------

    UIElement* FindElementByName(const char* name);
    UIElement* FindElementByNameString(const NameString& name);
    UIElement* FindChildByName(const NameString& name) const;
    // The element itself when it has the name, else the nearest ancestor with it.
    UIElement* FindAncestorByName(const NameString& name);
    void CollectElementsByName(const NameString& name, DynArray<UIElement*>& out);
    UIElement* FindElementById(int32_t id);
    // The first element whose UI flags ANDed with mask equal value.
    UIElement* FindElementByFlag(uint32_t value, uint32_t mask);
    bool HasElementWithId(int32_t id) { return FindElementById(id) != nullptr; }
    // True when ancestor is the element itself or one of its parents.
    bool IsDescendantOf(const UIElement* ancestor) const;

    // Texts by name: the first text element with the name in the subtree, or
    // all of them with bit 0 of mode, show the text (clearing their key); an
    // empty text hides them. The last text handled, or null.
    UIElement* SetTextOfNamedElements(const NameString& name, const NameString& text, uint32_t mode);

    // --- Game side: flags ---------------------------------------------------

    uint32_t GetFlags() const { return Flags; }
    void RaiseFlag(uint32_t bits, bool recursive = false);
    void ClearFlag(uint32_t bits, bool recursive = false);
    void BlockFocus() { RaiseFlag(UIFLAG_BLOCKFOCUS, false); }
    void UnblockFocus() { ClearFlag(UIFLAG_BLOCKFOCUS, false); }
    uint32_t GetRenderOnlyFlags() const { return RenderOnlyFlags; }
    void RaiseRenderFlag(uint32_t bits, bool recursive = false);
    uint32_t GetDefaultActionFlags() const { return DefaultActionFlags; }
    void SetDefaultActionFlags(uint32_t flags, bool recursive = true);
    uint32_t GetStateBits() const { return StateBits; }
    // A word the game keeps on the element for its own marks (game thread).
    uint32_t GetIntTag() const { return IntTag; }
    void SetIntTag(uint32_t tag) { IntTag = tag; }
    // True when all given bits of the state word are set.
    bool IsFlag(uint32_t bits) const { return (StateBits & bits) == bits; }
    bool IsVisibleFlag() const { return (StateBits & UISTATE_VISIBLE) != 0; }
    // False when the element or a parent is invisible or blocks focus.
    bool IsHierarchyFocusable() const;
    const Vector& GetGameSideSize() const { return GameSize; }

    // --- Game side: recipes ---------------------------------------------------

    void BindRecipe(UIElementRecipe* recipe, EntityTemplate* recipeTemplate);
    UIElementRecipe* GetRecipe() const { return Recipe; }
    EntityTemplate* GetRecipeTemplate() const { return RecipeTemplate; }
    const char* GetRecipePrefab() const;
    bool GetRecipeBoolProperty(const char* propName, const char* presetName) const;
    void LoadRecipeVectorProperty(Vector* out, const char* propName, const char* presetName) const;
    void LoadRecipeLinearColorProperty(Vector* out, const char* propName, const char* presetName) const;
    bool ApplyRecipePreset(const char* presetName, bool recursive, uint32_t actionFlags, uint32_t channel,
                           bool switchA, bool switchB, float time);
    // Builds an element tree from a UI recipe template; null (with an error on
    // console channel 3) when the template or sub-recipe is missing.
    // Texts with an "Auto property" are bound to the registry (none: unbound).
    static UIElement* CreateFromRecipe(const char* templateName, const char* subRecipeName,
                                       UIProperties* registry = nullptr);
    UIElement* CreateElementFromSubRecipe(const char* name);

    // --- Game side: memory guard and marks ----------------------------------

    static void EnableUIMemoryGuard();
    // Releases the guard root with every element still attached to it.
    static void DisableUIMemoryGuard();
    static void UIMemoryGuardReportElement(UIElement* element);
    static UIElement* GetMemoryGuardRoot();
    void PropagateMark(uint32_t mark);
    void MarkAsTemporaryLoadingScreenUI() { PropagateMark(0x300); }

    // --- Game side: focusable-element index, counters -----------------------

    // The focusable element with the id, or null (binary search).
    static UIElement* FindFocusableElement(int32_t id);
    static int GetFocusableIndexSize();
    static int32_t GetLastId();
    // Elements constructed minus elements destroyed.
    static int32_t GetLiveElementCount();

    // --- Game side: commands and actions -------------------------------------

    void SetWindowAlignment(uint32_t value);
    void SetAspectScaling(uint32_t value);
    void SetPosition(const Vector& position);
    void SetPositionXYZ(float x, float y, float z);
    void SetPositionWithMask(bool maskX, bool maskY, bool maskZ, float x, float y, float z);
    void SetAnchor(const Vector& anchor);
    void SetAnchorXYZ(float x, float y, float z);
    void SetRotation(const Vector& rotation);
    void SetRotationZ(float angle);
    void SetRotationXYZ(float x, float y, float z);
    void SetScale(const Vector& scale);
    void SetScaleUniform(float s);
    void SetScaleXYZ(float x, float y, float z);
    void SetSize(const Vector& size);
    void SetSizeXY(float width, float height);
    void SetRenderExtraVector(const Vector& vector);
    void SetColor(const Vector& gammaColor);
    void SetColorRGBA(float r, float g, float b, float a);
    void SetLinearColor(const Vector& color);
    void SetLinearColorRGBA(float r, float g, float b, float a);
    void SetBlendMode(uint32_t value);
    void SetColorMode(uint32_t value);
    void SetTag(const char* text);
    void SetExtraParamVector(const Vector& vector);
    void PostTrackingUpdate(const Vector& point, uint32_t trackingFlags, float scaleFactor);
    void MorphIntoConnectionBetween(UIElement* a, UIElement* b);

    // Channel 0 to 3, or -1 for all four.
    void RemoveAllActions(int32_t channel = -1);
    void RemoveActionsRecursive(int32_t channel);
    // Posts a ready action (command 24); the render thread owns it from here.
    void AddAction(UIAction* action);
    void Wait(uint32_t flags, uint32_t channel, float duration);
    void Move(const Vector& target, uint32_t flags, uint32_t channel, float duration);
    void Move2(uint32_t flags, uint32_t channel, float duration, float x, float y);
    void Move3(uint32_t flags, uint32_t channel, float duration, float x, float y, float z);
    void ChangeSize(const Vector& target, uint32_t flags, uint32_t channel, float duration);
    void Rotate(const Vector& target, uint32_t flags, uint32_t channel, float duration);
    void RotateZ(uint32_t flags, uint32_t channel, float duration, float angle);
    void Rotate3(uint32_t flags, uint32_t channel, float duration, float x, float y, float z);
    void Scale(const Vector& target, uint32_t flags, uint32_t channel, float duration);
    void ScaleUniform(uint32_t flags, uint32_t channel, float duration, float s);
    void Scale3(uint32_t flags, uint32_t channel, float duration, float x, float y, float z);
    void ChangeColor(const Vector& gammaColor, uint32_t flags, uint32_t channel, float duration);
    void ChangeColorRGBA(uint32_t flags, uint32_t channel, float duration, float r, float g, float b, float a);
    void ChangeLinearColor(const Vector& color, uint32_t flags, uint32_t channel, float duration);
    void ChangeLinearColorRGBA(uint32_t flags, uint32_t channel, float duration, float r, float g, float b, float a);
    void BlendOutAndHide(uint32_t flags, uint32_t channel, bool hideNow, float duration);
    void ShowAndBlendIn(uint32_t flags, uint32_t channel, float duration);
    void Delete(uint32_t flags, uint32_t channel);

    // Gamma-space colour to linear: (r^2.2, g^2.2, b^2.2, a).
    static Vector GammaToLinear(const Vector& color);

    // Writes one UI command record {handler entry, command, element, data}
    // into the renderer's queue, or applies it at once while no renderer runs.
    static void PostCommand(RenderTaskCallHandler entry, uint32_t command, UIElement* element, const void* data,
                            uint32_t length);
    void PostBaseCommand(uint32_t command, const void* data = nullptr, uint32_t length = 0)
    {
        PostCommand(&UICommandEntry<&UIElement::ExecuteRenderCommand>, command, this, data, length);
    }

    // --- Frame hooks ---------------------------------------------------------

    // Game thread, once per frame before the frame is scheduled: releases at
    // most one element that the render thread handed back, and says whether
    // it did.
    static bool ReleasePendingDeletion();
    // Render thread, once per frame at the end of the frame schedule: hands
    // the last element whose delete action ended to the game thread when the
    // previous one was taken.
    static void HandOverDeletedElement();
    // Elements marked for deletion and not yet handed over (render thread).
    static int GetPendingDeletionCount();
    // Once the render thread has stopped: releases every element still
    // waiting to cross back (in the list or the slot), which no frame will
    // hand over any more.
    static void ReleaseAllPendingDeletion();
    // Render thread, when no more frames come: hands every element waiting
    // in the list to the game thread at once.
    static void HandOverAllDeletedElements();
    // Game thread, after the render thread has handed them all over and is
    // idle: releases them and the one in the slot. Returns how many.
    static int ReleaseHandedOverElements();

    // --- Render side -----------------------------------------------------------

    // The base handler of commands 0 to 29; an unknown number asserts and
    // reads nothing.
    static void ExecuteRenderCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);

    void SetRenderPosition(const Vector& position);
    void SetRenderRotation(const Vector& rotation);
    void SetRenderScale(const Vector& scale);
    void RenderRaiseFlag(uint32_t bits, bool recursive);
    void RenderClearFlag(uint32_t bits, bool recursive);
    void RenderRaiseFlag2(uint32_t bits, bool recursive);
    void RenderClearFlag2(uint32_t bits, bool recursive);
    virtual void RenderSetSize(const Vector& size);
    void SetRenderColor(const Vector& color) { _Color = color; }
    // Text kinds: whether the shown text is empty, and the text setter the
    // smooth text change uses. A plain element has no text.
    virtual bool RenderIsTextEmpty() const { return true; }
    virtual void RenderSetText(const char16_t* text) { (void)text; }

    void RenderAddChild(UIElement* child);
    void RenderRemoveChild(UIElement* child);
    void RenderDeleteChildren();
    // Destroys every action of channel 0 to 3, or of all four for -1.
    void RemoveRenderActions(int32_t channel);
    // Attaches an action (command 24; the loading-screen fade).
    void AttachRenderAction(UIAction* action);
    // One frame of every channel, channels 3 to 0.
    void PlayRenderActions();
    // Plays the actions of the element and of its render subtree, passing
    // over hidden subtrees.
    void PlayRenderActionsRecursive();
    // Start of a delete action: hides and unlinks the element and lists it
    // for the hand-over to the game thread.
    void MarkForDeletion();
    // The 2D bounds of all render descendants in the element's own space.
    void ComputeChildrenBounds(Vector& minOut, Vector& maxOut, uint32_t excludeMask) const;

    // --- Game side: events, listeners and states (UIElementEvents.cpp) -------

    // Delivers an event: the ancestors' pass, the bubbling pre-dispatch, the
    // element's listeners, then the descendants' pass. True when taken.
    static bool DispatchEvent(UIElement* element, UIEvent& event);
    static bool ConsumeMouseDown(UIElement* element, uint64_t touchId, uint64_t tapId);
    static bool ConsumeMouseUp(UIElement* element, uint64_t touchId, uint64_t tapId);
    static bool ConsumeMouseOverBegin(UIElement* element);
    static bool ConsumeMouseOverEnd(UIElement* element);
    static bool TriggerSoundOnlyEvent(UIElement* element, bool immediate);
    // Appends a listener unless an equal record exists.
    void AddEventListener(SafePointerRoot* agent, UIEventHandler handler, uint32_t eventId, uint64_t userValue,
                          uint32_t flags);
    // Removes the first record of that agent and event.
    void RemoveEventListener(SafePointerRoot* agent, uint32_t eventId);
    // The named button below this element (null when none or not a button)
    // gets the listener, after losing all of its listeners when clearFirst.
    UIElement* BindButtonHandler(const char* name, SafePointerRoot* agent, UIEventHandler handler, uint32_t eventId,
                                 uint64_t userValue, bool clearFirst);
    // The same for a given element, without the search and kind test.
    UIElement* BindElementHandler(UIElement* element, SafePointerRoot* agent, UIEventHandler handler,
                                  uint32_t eventId, uint64_t userValue, bool clearFirst);
    // Removes the agent's listeners with that handler from the named button.
    UIElement* UnbindButtonHandler(const char* name, SafePointerRoot* agent, UIEventHandler handler);
    // Calls the listeners of the type; true when one that consumes fired (or
    // the listeners are muted).
    bool NotifyListeners(const UIEvent& event, uint32_t type);
    // The absolute clock that clicks are timed with (tests replace it).
    static void SetClickClock(int64_t (*clock)());

    virtual void OnFrameUpdate();
    virtual bool OnInputHook() { return false; }
    virtual bool HandlesDrag() const { return false; }
    virtual bool IsVisible() const;
    virtual uint32_t IsModal() const;
    virtual bool IsEnabled() const;
    virtual bool IsHighlighted() const;
    virtual bool IsPressed() const;
    virtual bool IsSelected() const;
    virtual bool IsFocused() const { return (StateBits & UISTATE_FOCUSED) != 0; }
    virtual bool IsTriState() const;
    uint32_t IsModalFlag() const;
    bool IsEnabledFlag() const { return (StateBits & UISTATE_ENABLED) != 0; }
    bool IsHighlightedFlag() const { return (StateBits & UISTATE_HIGHLIGHTED) != 0; }
    bool IsPressedFlag() const { return (StateBits & UISTATE_PRESSED) != 0; }
    bool IsSelectedFlag() const { return (StateBits & (UISTATE_SELECTED | UISTATE_TRISTATE)) == (UISTATE_SELECTED | UISTATE_TRISTATE); }
    bool IsFocusedFlag() const { return (StateBits & UISTATE_FOCUSED) != 0; }
    bool IsTriStateFlag() const { return (StateBits & UISTATE_TRISTATE) != 0; }

    // Reaction entry k (UIReaction): calls the look's own entry below, so
    // that a kind overriding one entry or handler is reached from every
    // state change. Kinds may act before it.
    virtual bool PlayReaction(uint32_t reaction, bool immediate);
    // The kind's handler of reaction k by number, for kinds that treat the
    // looks as a table; enable and disable apply the recipe presets
    // "ENABLED" and "DISABLED", show and hide answer true.
    virtual bool HandleReaction(uint32_t reaction, bool immediate);
    // The reaction entries, one per look: the recipe's sound and event
    // reaction when it has one and the change is not immediate, else the
    // look's handler (the sound-only look plays its sound even when
    // immediate).
    virtual bool OnShowReaction(bool immediate) { return PlayLook(UIREACTION_SHOW, immediate); }
    virtual bool OnHideReaction(bool immediate) { return PlayLook(UIREACTION_HIDE, immediate); }
    virtual bool OnEnableReaction(bool immediate) { return PlayLook(UIREACTION_ENABLE, immediate); }
    virtual bool OnSelectReaction(bool immediate) { return PlayLook(UIREACTION_SELECT, immediate); }
    virtual bool OnUnselectReaction(bool immediate) { return PlayLook(UIREACTION_UNSELECT, immediate); }
    virtual bool OnHighlightReaction(bool immediate) { return PlayLook(UIREACTION_HIGHLIGHT, immediate); }
    virtual bool OnSHighlightReaction(bool immediate) { return PlayLook(UIREACTION_SHIGHLIGHT, immediate); }
    virtual bool OnPressReaction(bool immediate) { return PlayLook(UIREACTION_PRESS, immediate); }
    virtual bool OnUnPressReaction(bool immediate) { return PlayLook(UIREACTION_UNPRESS, immediate); }
    virtual bool OnFocusReaction(bool immediate) { return PlayLook(UIREACTION_FOCUS, immediate); }
    virtual bool OnDisableReaction(bool immediate) { return PlayLook(UIREACTION_DISABLE, immediate); }
    virtual bool OnDSelectReaction(bool immediate) { return PlayLook(UIREACTION_DSELECT, immediate); }
    virtual bool OnDUnselectReaction(bool immediate) { return PlayLook(UIREACTION_DUNSELECT, immediate); }
    virtual bool OnDHighlightReaction(bool immediate) { return PlayLook(UIREACTION_DHIGHLIGHT, immediate); }
    virtual bool OnDSHighlightReaction(bool immediate) { return PlayLook(UIREACTION_DSHIGHLIGHT, immediate); }
    virtual bool OnDPressReaction(bool immediate) { return PlayLook(UIREACTION_DPRESS, immediate); }
    virtual bool OnDUnPressReaction(bool immediate) { return PlayLook(UIREACTION_DUNPRESS, immediate); }
    virtual bool OnDFocusReaction(bool immediate) { return PlayLook(UIREACTION_DFOCUS, immediate); }
    virtual bool PlayEventSound18(bool immediate) { return PlayLook(UIREACTION_SOUNDONLY, immediate); }
    // The handlers, one per look: by default the kind's HandleReaction.
    virtual bool HandleShow(bool immediate) { return HandleReaction(UIREACTION_SHOW, immediate); }
    virtual bool HandleHide(bool immediate) { return HandleReaction(UIREACTION_HIDE, immediate); }
    virtual bool HandleEnable(bool immediate) { return HandleReaction(UIREACTION_ENABLE, immediate); }
    virtual bool HandleSelect(bool immediate) { return HandleReaction(UIREACTION_SELECT, immediate); }
    virtual bool HandleUnselect(bool immediate) { return HandleReaction(UIREACTION_UNSELECT, immediate); }
    virtual bool HandleHighlight(bool immediate) { return HandleReaction(UIREACTION_HIGHLIGHT, immediate); }
    virtual bool HandleSHighlight(bool immediate) { return HandleReaction(UIREACTION_SHIGHLIGHT, immediate); }
    virtual bool HandlePress(bool immediate) { return HandleReaction(UIREACTION_PRESS, immediate); }
    virtual bool HandleUnPress(bool immediate) { return HandleReaction(UIREACTION_UNPRESS, immediate); }
    virtual bool HandleFocus(bool immediate) { return HandleReaction(UIREACTION_FOCUS, immediate); }
    virtual bool HandleDisable(bool immediate) { return HandleReaction(UIREACTION_DISABLE, immediate); }
    virtual bool HandleDHighlight(bool immediate) { return HandleReaction(UIREACTION_DHIGHLIGHT, immediate); }
    virtual bool HandleDSelect(bool immediate) { return HandleReaction(UIREACTION_DSELECT, immediate); }
    virtual bool HandleDUnselect(bool immediate) { return HandleReaction(UIREACTION_DUNSELECT, immediate); }
    virtual bool HandleDSHighlight(bool immediate) { return HandleReaction(UIREACTION_DSHIGHLIGHT, immediate); }
    virtual bool HandleDPress(bool immediate) { return HandleReaction(UIREACTION_DPRESS, immediate); }
    virtual bool HandleDUnPress(bool immediate) { return HandleReaction(UIREACTION_DUNPRESS, immediate); }
    virtual bool HandleDFocus(bool immediate) { return HandleReaction(UIREACTION_DFOCUS, immediate); }
    virtual bool HandleSoundOnlyEvent(bool immediate) { return HandleReaction(UIREACTION_SOUNDONLY, immediate); }
    // Entry k's behaviour: the recipe's look, else handler k.
    bool PlayLook(uint32_t reaction, bool immediate);
    // Handler k through its named virtual.
    bool CallLookHandler(uint32_t reaction, bool immediate);
    virtual void OnBeforeChildEvent(UIEvent& event);
    virtual void OnAfterChildEvent(UIEvent& event) { (void)event; }
    virtual bool OnParentEvent(UIEvent& event);
    virtual void OnAfterParentEvent(UIEvent& event) { (void)event; }
    virtual bool PreDispatchEvent(UIEvent& event);
    virtual bool DispatchToListeners(UIEvent& event);
    virtual void OnShown();
    virtual void OnHidden(bool immediate);

    void SetVisible(bool visible, bool immediate = true, bool force = false);
    void Show() { SetVisible(true, true, true); }
    void Hide() { SetVisible(false, true, true); }
    void SetModal(uint32_t kind);
    void SetEnable(bool enable, bool immediate = true);
    void SetHighlight(bool on, bool immediate = true, uint64_t touchId = 0xffff, uint64_t tapId = 0xffff);
    void SetPress(bool on, bool immediate = true, uint64_t touchId = 0xffff, uint64_t tapId = 0xffff);
    void SetSelect(bool on, bool immediate = true, uint64_t touchId = 0xffff, uint64_t tapId = 0xffff);
    void SetFocus(bool on, bool immediate = true);
    void SetTriState(bool on);
    int64_t LastClickTime = 0;
    int64_t LastMouseDownTime = 0;

    // --- Render side: the UI pass (UIElementRendering.cpp) -------------------

    // One visit of the walk: actions, placement, colour, culling, drawing,
    // candidate registration, clipping, then the children.
    void RenderUpdateAndDraw(const Matrix& parentMatrix, const Vector& parentColor, bool parity, uint32_t alignState);
    // The kind's draw: the base element adds one quad of its size in the
    // colour to channel 0 with its blend mode and shader selector.
    virtual void RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity);
    // One quad drawn at once (not batched), with an optional texture on unit
    // 0; extent and origin default to 1 and 0. `pixelUniforms` (or null) is
    // the shader's per-draw pixel block, `pixelBytes` long.
    void RenderDrawImmediate(const Matrix& drawMatrix, const Vector& color, bool parity, DeviceTexture* texture,
                             uint32_t samplerFlags, const Vector* extent, const Vector* origin,
                             float* pixelUniforms = nullptr, uint32_t pixelBytes = 0);
    // The four corners of the element's local quad (z 0, w 1).
    virtual void GetLocalQuad(Vector out[4]) const;
    // Appends the element's quad in clip space to the current screen's
    // candidates while it collects.
    void RegisterSelectionCandidate(const Matrix& drawMatrix);
    // Command 25: places the element over a clip-space point.
    void PlaceAtProjectedPoint(const Vector& point, float scale, uint32_t trackingFlags);
    // The point of the parent's z = 0 plane that the parent chain and the UI
    // camera show at `screenPoint` (clip space, y down); false when the plane
    // is seen edge-on.
    bool ProjectIntoParentPlane(const Vector& screenPoint, Vector& position) const;
    // Follows the tracked touch through the active-touch table.
    void PlaceAtTrackedTouch();
    uint32_t GetRenderShaderSelector() const { return _ShaderSelector; }

    // Render-side reads (render thread, or after a waiting flush).
    uint32_t GetRenderFlags() const { return _Flags; }
    uint32_t GetRenderState() const { return _State; }
    uint32_t GetRenderFlags2() const { return _Flags2; }
    uint32_t GetRenderWindowAlignment() const { return _WindowAlignment; }
    uint32_t GetRenderAspectScaling() const { return _AspectScaling; }
    uint32_t GetRenderColorMode() const { return _ColorMode; }
    uint32_t GetRenderBlendMode() const { return _BlendMode; }
    const Matrix& GetRenderLocalMatrix() const { return _LocalMatrix; }
    const Vector& GetRenderPosition() const { return _Position; }
    const Vector& GetRenderAnchor() const { return _Anchor; }
    // The anchor in its stored form (the negated offset command 12 keeps).
    void SetRenderStoredAnchor(const Vector& anchor) { _Anchor = anchor; }
    const Vector& GetRenderRotation() const { return _Rotation; }
    const Vector& GetRenderScale() const { return _Scale; }
    const Vector& GetRenderSize() const { return _Size; }
    const Vector& GetRenderExtraVector() const { return _ExtraVector; }
    const Vector& GetRenderColor() const { return _Color; }
    const Vector& GetRenderExtraParam() const { return _ExtraParam; }
    const Vector& GetRenderBoxMax() const { return _BoxMax; }
    const NameString& GetRenderTag() const { return _Tag; }
    uint32_t GetTrackedTouchId() const { return _TrackedTouchId; }
    bool IsRenderMirrored() const { return _Mirrored; }
    UIElement* GetRenderParent() const { return _Parent; }
    UIElement* GetRenderFirstChild() const { return _FirstChild; }
    UIElement* GetRenderNextSibling() const { return _Next; }
    UIAction* GetFirstRenderAction(uint32_t channel) const { return channel < UIACTION_CHANNEL_COUNT ? _FirstAction[channel] : nullptr; }
    int CountRenderActions(uint32_t channel) const;

    // Game-side fields that later parts read.
    uint64_t UserValue = 0;        // uninterpreted value of the owner
    uint8_t ListenersMuted = 0;    // listeners are not called while set
    uint8_t InStateChange = 0;
    uint8_t EventByte = 0;
    uint8_t ClickableWithGamepad = 0;
    uint8_t RegisteredWithScreen = 0;
    DynArray<UIElementListener> Listeners;

protected:
    void UnlinkFromParent();
    // The render-side tree and action links are the UIAction's to edit.
    friend class UIAction;

    // --- Render-side fields (render thread only after construction) ---------
    uint32_t _Flags = 0;
    uint32_t _State = 0;
    uint32_t _Flags2 = 0;
    uint32_t _WindowAlignment = UIWINDOWALIGNMENT_NONE;
    uint32_t _AspectScaling = UIWINDOWASPECTSCALING_NONE;
    uint32_t _ColorMode = UICOLOR_MULTIPLYBYPARENTALPHA;
    uint32_t _BlendMode = BLEND_ALPHA;
    uint32_t _ShaderSelector = 0;
    Matrix _LocalMatrix = Matrix::ONE;
    Vector _BoxMin = Vector(0, 0, 0, 1);
    Vector _BoxMax = Vector(64, 64, 0, 1);
    Vector _Position;
    Vector _Anchor;
    Vector _Rotation;
    Vector _Scale = Vector(1, 1, 1, 0);
    Vector _Size = Vector(64, 64, 0, 0);
    Vector _ExtraVector;
    Vector _Color = Vector(1, 1, 1, 1);
    Vector _ExtraParam;
    NameString _Tag;
    uint32_t _TrackedTouchId = 0;
    UIElement* _FirstChild = nullptr;
    UIElement* _LastChild = nullptr;
    UIElement* _Parent = nullptr;
    UIElement* _Prev = nullptr;
    UIElement* _Next = nullptr;
    UIAction* _FirstAction[UIACTION_CHANNEL_COUNT] = {};
    UIAction* _LastAction[UIACTION_CHANNEL_COUNT] = {};
    bool _Mirrored = false;

    // --- Game-side fields ------------------------------------------------------
    NameString LuaClassName;
    Vector GameSize;
    NameString Name;
    uint32_t Flags = 0;
    uint32_t RenderOnlyFlags = 0;
    int32_t Id;
    UIElementRecipe* Recipe = nullptr;
    EntityTemplate* RecipeTemplate = nullptr;
    uint32_t DefaultActionFlags = 0;
    UIElement* FirstChild = nullptr;
    UIElement* LastChild = nullptr;
    UIElement* Parent = nullptr;
    UIElement* Prev = nullptr;
    UIElement* Next = nullptr;
    uint32_t StateBits = UISTATE_VISIBLE | UISTATE_ENABLED;
    uint32_t IntTag = 0;

private:
    // Window alignment of one visit: may change the world matrix (world
    // trees) or request a clip-space offset; updates the alignment state.
    bool ApplyWindowAlignment(Matrix& world, uint32_t& alignState, Vector& offset) const;
    void RecomputeLocalMatrix();
    void RenderUnlinkFromParent();
    void RenderDestroy();
    void AddToFocusableIndex();
    void RemoveFromFocusableIndex();
    static void BoundsWalk(const UIElement* element, const Matrix& parent, uint32_t excludeMask, Vector& mn, Vector& mx);
};
