// Game side of UIElement: the tree, searches, flags, the focusable-element
// index, the memory guard, recipes and every operation that posts a UI
// command. The render side is in UIElementRenderingThread.cpp.
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UITextBase.h"

#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIRecipeTemplate.h"

namespace
{
// One entry of the sorted index. The id is kept beside the pointer so that the binary searches
// compare ids without reading the elements.
struct FocusableRecord
{
    UIElement* Element;
    int32_t Id;
};

// Raised before use, so the first element gets id 1 and 0 is never the id of the first elements.
// It is a plain integer, so elements must be constructed on one thread.
int32_t gIdCounter = 0;
std::atomic<int32_t> gConstructedCount{0};
DynArray<FocusableRecord> gFocusableIndex;  // ascending ids, no duplicates
// Null while the guard is off; otherwise the parent given to every newly constructed element.
UIElement* gMemoryGuardRoot = nullptr;
}  // namespace

// Counts of the render side (UIElementRenderingThread.cpp).
extern std::atomic<int32_t> gUIElementsDestroyed;

UIElement::UIElement()
{
    LuaClassName = "UIElement";
    Id = ++gIdCounter;
    // The guard root itself is constructed while the pointer is still null, so it does not become
    // its own child.
    if (gMemoryGuardRoot)
        gMemoryGuardRoot->AddChild(this);
    gConstructedCount.fetch_add(1, std::memory_order_relaxed);
}

int32_t UIElement::GetLastId() { return gIdCounter; }

int32_t UIElement::GetLiveElementCount()
{
    // Destruction is counted by the render side, so an element that was released but not yet
    // destroyed there still counts as live. The two counters are read one after the other, which
    // makes the result a snapshot for statistics, not something to synchronise on.
    return gConstructedCount.load(std::memory_order_relaxed) - gUIElementsDestroyed.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Tree

void UIElement::UnlinkFromParent()
{
    // Changes the game-side links only; the render tree follows through the commands that the
    // callers post. An element without a parent is left as it is.
    if (!Parent)
        return;
    // The parent's ends are moved while Prev and Next still hold the old neighbours. Taking B out
    // of A, B, C leaves the ends alone and joins A to C.
    if (Parent->FirstChild == this)
        Parent->FirstChild = Next;
    if (Parent->LastChild == this)
        Parent->LastChild = Prev;
    if (Prev)
        Prev->Next = Next;
    if (Next)
        Next->Prev = Prev;
    Parent = Prev = Next = nullptr;
}

void UIElement::AddChild(UIElement* child)
{
    if (!child)
        return;
    // A child that is already here keeps its place among its siblings; it is not moved to the end.
    if (child->Parent != this)
    {
        // An element has one parent at a time, so the old one lets go before the new links are
        // written.
        child->UnlinkFromParent();
        child->Parent = this;
        // The child's whole subtree takes over this element's default action flags, replacing its
        // own.
        child->SetDefaultActionFlags(DefaultActionFlags, true);
        child->Prev = LastChild;
        if (LastChild)
            LastChild->Next = child;
        else
            FirstChild = child;
        LastChild = child;
    }
    // Posted also when the game-side links did not change. The payload is the pointer itself,
    // hence the address of the variable and 8 bytes.
    PostBaseCommand(UICOMMAND_ADDCHILD, &child, 8);
}

void UIElement::RemoveChild(UIElement* child)
{
    if (!child)
        return;
    // The links are touched only for a direct child, while the command is posted in either case.
    if (child->Parent == this)
        child->UnlinkFromParent();
    PostBaseCommand(UICOMMAND_REMOVECHILD, &child, 8);
}

void UIElement::DetachAllChildren()
{
    // A child whose delete action ended has left the render tree already, so
    // this element's destruction there does not reach it: it stays in the
    // hand-over (slot or list) and is released when it crosses back.
    while (UIElement* child = FirstChild)
    {
        // Unlinking moves FirstChild on to the next sibling, which is what lets the loop end. The
        // child is cleaned up before its own children are detached, and no command is posted here:
        // the caller posts the one that covers the subtree.
        child->UnlinkFromParent();
        child->OnRemove();
        child->DetachAllChildren();
    }
}

void UIElement::DeleteChildren()
{
    // The game side lets go of the subtree before the command is posted, so no game-side link
    // points at elements the render side may be destroying.
    DetachAllChildren();
    PostBaseCommand(UICOMMAND_DELETECHILDREN);
}

extern void UIElementForgetHandOver(UIElement* element);

void UIElement::Release()
{
    DetachAllChildren();
    UnlinkFromParent();
    // The element may still sit in the hand-over slot: it is released now,
    // so the slot must not release it again.
    UIElementForgetHandOver(this);
    // Game-side bookkeeping has to finish before the release command. Once that is posted the
    // render side may destroy the element at any time, or within the call when there is no render
    // thread, so nothing may use the element afterwards.
    OnRemove();
    PostBaseCommand(UICOMMAND_RELEASE);
}

void UIElement::OnRemove()
{
    // Drops what could still lead to this element from the game side: its index entry, its recipe
    // binding, its listeners, safe pointers and the script object. Release calls it for the
    // element, DetachAllChildren for each one below.
    if (IsFocusableWithMouse())
        RemoveFromFocusableIndex();
    BindRecipe(nullptr, nullptr);
    Listeners.Reset();
    InvalidateSafePointers();
    gLua.ReleaseObject(this);
}

UIElement* UIElement::GetTopParent()
{
    UIElement* element = this;
    while (element->Parent)
        element = element->Parent;
    return element;
}

// ---------------------------------------------------------------------------
// Searches

UIElement* UIElement::FindElementByName(const char* name)
{
    // An unknown text cannot name any element; interning it would only grow the table.
    const NameString interned(name);
    return FindElementByNameString(interned);
}

UIElement* UIElement::FindElementByNameString(const NameString& name)
{
    // Depth first, with the element itself before its children: a match deep under the first child
    // wins over a match that is the second child.
    if (Name == name)
        return this;
    for (UIElement* child = FirstChild; child; child = child->Next)
        if (UIElement* found = child->FindElementByNameString(name))
            return found;
    return nullptr;
}

UIElement* UIElement::FindChildByName(const NameString& name) const
{
    // Direct children only; neither this element nor deeper levels are looked at.
    for (UIElement* child = FirstChild; child; child = child->Next)
        if (child->Name == name)
            return child;
    return nullptr;
}

UIElement* UIElement::FindAncestorByName(const NameString& name)
{
    // The search starts with this element, so it can be its own result.
    for (UIElement* element = this; element; element = element->Parent)
        if (element->Name == name)
            return element;
    return nullptr;
}

void UIElement::CollectElementsByName(const NameString& name, DynArray<UIElement*>& out)
{
    // Matches are appended in the order of the depth-first search, and entries already in the list
    // stay. Unlike the single search it goes on below a match.
    if (Name == name)
        out.Add(this);
    for (UIElement* child = FirstChild; child; child = child->Next)
        child->CollectElementsByName(name, out);
}

UIElement* UIElement::FindElementById(int32_t id)
{
    if (Id == id)
        return this;
    for (UIElement* child = FirstChild; child; child = child->Next)
        if (UIElement* found = child->FindElementById(id))
            return found;
    return nullptr;
}

UIElement* UIElement::FindElementByFlag(uint32_t value, uint32_t mask)
{
    // All bits under the mask must agree, clear ones included: value 0x2 with mask 0x6 needs bit
    // 0x2 set and bit 0x4 clear. A value with bits outside the mask matches nothing.
    if ((Flags & mask) == value)
        return this;
    for (UIElement* child = FirstChild; child; child = child->Next)
        if (UIElement* found = child->FindElementByFlag(value, mask))
            return found;
    return nullptr;
}

bool UIElement::IsDescendantOf(const UIElement* ancestor) const
{
    if (!ancestor)
        return false;
    // An element counts as a descendant of itself.
    for (const UIElement* element = this; element; element = element->Parent)
        if (element == ancestor)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Flags

void UIElement::RaiseFlag(uint32_t bits, bool recursive)
{
    // Only this element's game-side flags change. The recursive switch travels with the command,
    // so the game-side flags of the children stay as they were.
    Flags |= bits;
    // Asked after the flags changed, since the answer is virtual and may depend on them. Adding an
    // element that is already in the index does nothing.
    if (IsFocusableWithMouse())
        AddToFocusableIndex();
    // Packed by hand to 5 bytes, four for the bits and one for the switch; a struct would be
    // padded to 8.
    uint8_t data[5];
    std::memcpy(data, &bits, 4);
    data[4] = recursive ? 1 : 0;
    PostBaseCommand(UICOMMAND_RAISEFLAG, data, 5);
}

void UIElement::ClearFlag(uint32_t bits, bool recursive)
{
    Flags &= ~bits;
    // The entry goes only when the element is no longer focusable after the change; removing a
    // missing entry does nothing.
    if (!IsFocusableWithMouse())
        RemoveFromFocusableIndex();
    uint8_t data[5];
    std::memcpy(data, &bits, 4);
    data[4] = recursive ? 1 : 0;
    PostBaseCommand(UICOMMAND_CLEARFLAG, data, 5);
}

void UIElement::RaiseRenderFlag(uint32_t bits, bool recursive)
{
    // Kept in a word of its own, so the game-side flag tests, which read Flags, do not see these
    // bits.
    RenderOnlyFlags |= bits;
    uint8_t data[5];
    std::memcpy(data, &bits, 4);
    data[4] = recursive ? 1 : 0;
    PostBaseCommand(UICOMMAND_RAISEFLAG2, data, 5);
}

void UIElement::SetDefaultActionFlags(uint32_t flags, bool recursive)
{
    // The flags are combined into actions when those are created, so actions already posted keep
    // what they had.
    DefaultActionFlags = flags;
    if (recursive)
        for (UIElement* child = FirstChild; child; child = child->Next)
            child->SetDefaultActionFlags(flags, true);
}

bool UIElement::IsHierarchyFocusable() const
{
    // One invisible or focus-blocking element anywhere up to the root is enough to refuse focus
    // for everything below it.
    for (const UIElement* element = this; element; element = element->Parent)
    {
        if (!element->IsVisibleFlag())
            return false;
        if (element->Flags & UIFLAG_BLOCKFOCUS)
            return false;
    }
    return true;
}

void UIElement::OnBuiltFromRecipe(uint32_t buildMode)
{
    (void)buildMode;
    if (IsFocusableWithMouse())
        AddToFocusableIndex();
}

// ---------------------------------------------------------------------------
// Focusable-element index

void UIElement::AddToFocusableIndex()
{
    // The upper bound lies just behind an equal id, so an existing entry is found one place before
    // it. With ids 3, 5, 9, adding 5 gives position 2 and finds itself at 1, while adding 7 gives
    // position 2 and is inserted there, which keeps the order.
    const int position =
        gFocusableIndex.UpperBound(Id, [](int32_t id, const FocusableRecord& record) { return id < record.Id; });
    if (position > 0 && gFocusableIndex[position - 1].Element == this)
        return;
    gFocusableIndex.Insert(position, FocusableRecord{this, Id});
}

void UIElement::RemoveFromFocusableIndex()
{
    // The lower bound is the first id not below this one; it may belong to another element or lie
    // past the end, so both are checked before removing.
    const int position =
        gFocusableIndex.LowerBound(Id, [](const FocusableRecord& record, int32_t id) { return record.Id < id; });
    if (position < gFocusableIndex.Size() && gFocusableIndex[position].Id == Id)
        gFocusableIndex.Remove(position);
}

UIElement* UIElement::FindFocusableElement(int32_t id)
{
    // A binary search by id. An id that is not in the index, even one of a living element, gives
    // null.
    const int position =
        gFocusableIndex.LowerBound(id, [](const FocusableRecord& record, int32_t key) { return record.Id < key; });
    if (position < gFocusableIndex.Size() && gFocusableIndex[position].Id == id)
        return gFocusableIndex[position].Element;
    return nullptr;
}

int UIElement::GetFocusableIndexSize() { return gFocusableIndex.Size(); }

// ---------------------------------------------------------------------------
// Recipes. Elements get recipes from the recipe builder; until an element has
// one, every recipe read answers "none".

void UIElement::BindRecipe(UIElementRecipe* recipe, EntityTemplate* recipeTemplate)
{
    Recipe = recipe;
    // The new template gains its reference before the old one loses its own. Binding the same
    // template again therefore cannot drop its count to zero in between. The recipe pointer itself
    // is not counted.
    if (recipeTemplate)
        recipeTemplate->AddRef();
    if (RecipeTemplate)
        RecipeTemplate->Release();
    RecipeTemplate = recipeTemplate;
}

const char* UIElement::GetRecipePrefab() const { return Recipe ? Recipe->Prefab.GetText() : nullptr; }

namespace
{
// The named property of the recipe or of its preset, when it has that kind.
const RTTIProperty* FindRecipeProperty(UIElementRecipe* recipe, const char* propName, const char* presetName,
                                       uint32_t kind, const RTTIPropertiesBase** source)
{
    if (!recipe || !propName)
        return nullptr;
    RTTIPropertyManager* manager = nullptr;
    *source = UIElementRecipe::ResolvePropertySource(recipe, presetName, &manager);
    // No manager means there is no source to read, which ends as "no property".
    const RTTIProperty* property = manager ? manager->FindPropertyInHierarchy(propName) : nullptr;
    // The callers cast the property's address to the type of the requested kind, so a property of
    // another kind must be answered with null.
    return property && property->GetType() == kind ? property : nullptr;
}
}  // namespace

bool UIElement::GetRecipeBoolProperty(const char* propName, const char* presetName) const
{
    BR_ASSERT(propName != NULL);
    const RTTIPropertiesBase* source = nullptr;
    const RTTIProperty* property = FindRecipeProperty(Recipe, propName, presetName, PROPERTY_BOOL, &source);
    // A missing property and one that is set to false give the same answer.
    return property && *static_cast<const bool*>(property->GetAddress(source));
}

void UIElement::LoadRecipeVectorProperty(Vector* out, const char* propName, const char* presetName) const
{
    BR_ASSERT(out != NULL && propName != NULL);
    const RTTIPropertiesBase* source = nullptr;
    // When the property is missing, out keeps its value, so callers can put their default there
    // beforehand.
    if (const RTTIProperty* property = FindRecipeProperty(Recipe, propName, presetName, PROPERTY_VECTOR, &source))
        if (out)
            *out = *static_cast<const Vector*>(property->GetAddress(source));
}

void UIElement::LoadRecipeLinearColorProperty(Vector* out, const char* propName, const char* presetName) const
{
    BR_ASSERT(out != NULL && propName != NULL);
    const RTTIPropertiesBase* source = nullptr;
    // The value is stored as an HDRColor and handed out converted to linear space; a missing
    // property leaves out unchanged.
    if (const RTTIProperty* property = FindRecipeProperty(Recipe, propName, presetName, PROPERTY_COLOR, &source))
        if (out)
            *out = static_cast<const HDRColor*>(property->GetAddress(source))->ToLinearVector();
}

bool UIElement::ApplyRecipePreset(const char* presetName, bool recursive, uint32_t actionFlags, uint32_t channel,
                                  bool switchA, bool switchB, float time)
{
    bool applied = false;
    // Applying a preset can get this element released, which clears safe pointers to it. The
    // children are therefore visited only if this pointer still answers.
    SafePointer<UIElement> alive(this);
    if (Recipe)
    {
        uint32_t flags = actionFlags;
        // The extra flag depends on this element's grandparent, so it goes into a local copy; each
        // child receives the original flags and decides for itself.
        if (Parent && Parent->Parent && (Parent->Parent->Flags & UIFLAG_AUTOLAYOUT))
            flags |= UIACTIONFLAG_KEEPPOSITION;
        applied = Recipe->ApplyPreset(presetName, this, flags, channel, switchA, switchB, time);
    }
    if (recursive && alive.Get())
    {
        for (UIElement* child = FirstChild; child; child = child->Next)
        {
            // Kinds that stop propagation, such as buttons, are skipped with all that lies below
            // them. The element the call started on is not tested, so a button can still apply a
            // preset to itself and its children.
            if (!(actionFlags & UIACTIONFLAG_ENTERSTOPPINGKINDS) && child->StopsPresetPropagation())
                continue;
            applied |= child->ApplyRecipePreset(presetName, true, actionFlags, channel, switchA, switchB, time);
        }
    }
    // True when at least one element in the visited part of the tree applied the preset.
    return applied;
}

UIElement* UIElement::CreateFromRecipe(const char* templateName, const char* subRecipeName, UIProperties* registry)
{
    EntityTemplate* recipeTemplate = templateName ? gTemplateManager.FindTemplateByName(templateName, true) : nullptr;
    if (!recipeTemplate)
    {
        GameConsole::PrintError(3, "Recipe [%s] not found!", templateName ? templateName : "");
        return nullptr;
    }
    // The type has to be checked before the static cast below, because a name can belong to any
    // kind of template.
    if (!TemplateRegister::GetInstance().IsA(recipeTemplate->GetType(), ENTITY_UIRECIPE))
    {
        GameConsole::PrintError(3, "Template [%s] is not a UI recipe!", templateName);
        return nullptr;
    }
    UIRecipeTemplate* recipes = static_cast<UIRecipeTemplate*>(recipeTemplate);
    // Any null result of the instantiation is reported as a missing subrecipe.
    if (UIElement* built = UIElementRecipe::Instantiate(recipes->GetRecipeRoot(), recipes, subRecipeName, registry))
        return built;
    GameConsole::PrintError(3, "Subrecipe [%s] not found", subRecipeName ? subRecipeName : "");
    return nullptr;
}

UIElement* UIElement::CreateElementFromSubRecipe(const char* name)
{
    // Searches from this element's own recipe and, unlike CreateFromRecipe, answers null without
    // an error message. The new element is not attached to this one here.
    if (!Recipe || !name)
        return nullptr;
    UIElementRecipe* found = UIElementRecipe::FindSubRecipe(Recipe, NameString(name));
    return found ? UIElementRecipe::CreateElement(found, RecipeTemplate, 0, UIRecipePropertyBinding::GlobalRegistry)
                 : nullptr;
}

// ---------------------------------------------------------------------------
// Memory guard and marks

void UIElement::EnableUIMemoryGuard()
{
    // A second call keeps the existing root. Elements constructed from now on are linked under it
    // until another parent takes them or they are reported.
    if (!gMemoryGuardRoot)
        gMemoryGuardRoot = new UIElement();
}

void UIElement::DisableUIMemoryGuard()
{
    UIElement* root = gMemoryGuardRoot;
    if (!root)
        return;
    // Cleared before the release, so that an element constructed meanwhile is not added to a root
    // that is going away. Elements still under the root are detached along with it.
    gMemoryGuardRoot = nullptr;
    root->Release();
}

void UIElement::UIMemoryGuardReportElement(UIElement* element)
{
    if (!gMemoryGuardRoot || !element)
        return;
    // An element that has moved to another parent keeps that link. The command to the guard's
    // render side is posted in both cases.
    if (element->Parent == gMemoryGuardRoot)
        element->UnlinkFromParent();
    gMemoryGuardRoot->PostBaseCommand(UICOMMAND_REMOVECHILD, &element, 8);
}

UIElement* UIElement::GetMemoryGuardRoot() { return gMemoryGuardRoot; }

void UIElement::PropagateMark(uint32_t mark)
{
    // Several elements may share a template; each passes its mark to it before visiting its
    // children.
    if (RecipeTemplate)
        RecipeTemplate->AddResourceFlags(mark);
    OnMark(mark);
    for (UIElement* child = FirstChild; child; child = child->Next)
        child->PropagateMark(mark);
}

// ---------------------------------------------------------------------------
// Posting

void UIElement::PostCommand(RenderTaskCallHandler entry, uint32_t command, UIElement* element, const void* data,
                            uint32_t length)
{
    // An oversized payload is dropped as a whole; nothing is posted.
    if (!BR_CHECK(length <= UICOMMAND_MAX_DATA))
        return;
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
    {
        // The record is the element pointer in 8 bytes followed by the payload, hence 8 + length.
        gBrenilRenderer.BeginCall(entry, command, 8 + length).PutPointer(element).PutBytes(data, length);
        return;
    }
    // No render thread: this thread is the only one, so apply it now.
    alignas(16) uint8_t record[8 + UICOMMAND_MAX_DATA];
    // Builds the same layout as the posted call, so the handler reads both alike. The pointer is
    // widened to 64 bits to fill its 8 bytes on every platform.
    const uint64_t elementWord = reinterpret_cast<uintptr_t>(element);
    std::memcpy(record, &elementWord, 8);
    // Commands without a payload may pass null data, which memcpy must not be given.
    if (length)
        std::memcpy(record + 8, data, length);
    RenderTaskStream stream(record, 8 + length);
    // The handler has run by the time this returns, so without a render thread commands take
    // effect at once.
    entry(nullptr, command, stream);
}

Vector UIElement::GammaToLinear(const Vector& color)
{
    // Alpha is coverage, not light, so its exponent is 1: gamma 0.5 becomes about 0.218 in red,
    // green and blue and stays 0.5 in alpha.
    const float exponents[4] = {2.2f, 2.2f, 2.2f, 1.0f};
    return Vector(powf(color.x, exponents[0]), powf(color.y, exponents[1]), powf(color.z, exponents[2]),
                  powf(color.w, exponents[3]));
}

namespace
{
// Four plain floats in x, y, z, w order, exactly 16 bytes, so the payload does not depend on how
// Vector stores its values.
struct PostedVector
{
    float Values[4];
    explicit PostedVector(const Vector& v) : Values{v.x, v.y, v.z, v.w} {}
};
}  // namespace

void UIElement::SetWindowAlignment(uint32_t value) { PostBaseCommand(UICOMMAND_WINDOWALIGNMENT, &value, 4); }
void UIElement::SetAspectScaling(uint32_t value) { PostBaseCommand(UICOMMAND_ASPECTSCALING, &value, 4); }

void UIElement::SetPosition(const Vector& position)
{
    const PostedVector v(position);
    PostBaseCommand(UICOMMAND_POSITION, &v, 16);
}
void UIElement::SetPositionXYZ(float x, float y, float z) { SetPosition(Vector(x, y, z, 1.0f)); }

void UIElement::SetPositionWithMask(bool maskX, bool maskY, bool maskZ, float x, float y, float z)
{
    // Two groups of four floats, the position and then the mask, with 1 for a chosen axis and 0
    // for the others.
    const float data[8] = {x, y, z, 1.0f, maskX ? 1.0f : 0.0f, maskY ? 1.0f : 0.0f, maskZ ? 1.0f : 0.0f, 0.0f};
    PostBaseCommand(UICOMMAND_POSITIONWITHMASK, data, 32);
}

void UIElement::SetAnchor(const Vector& anchor)
{
    const PostedVector v(anchor);
    PostBaseCommand(UICOMMAND_ANCHOR, &v, 16);
}
void UIElement::SetAnchorXYZ(float x, float y, float z) { SetAnchor(Vector(x, y, z, 1.0f)); }

void UIElement::SetRotation(const Vector& rotation)
{
    const PostedVector v(rotation);
    PostBaseCommand(UICOMMAND_ROTATION, &v, 16);
}
void UIElement::SetRotationZ(float angle) { SetRotation(Vector(0.0f, 0.0f, angle, 0.0f)); }
void UIElement::SetRotationXYZ(float x, float y, float z) { SetRotation(Vector(x, y, z, 0.0f)); }

void UIElement::SetScale(const Vector& scale)
{
    const PostedVector v(scale);
    PostBaseCommand(UICOMMAND_SCALE, &v, 16);
}
void UIElement::SetScaleUniform(float s) { SetScale(Vector(s, s, s, 0.0f)); }
void UIElement::SetScaleXYZ(float x, float y, float z) { SetScale(Vector(x, y, z, 0.0f)); }

void UIElement::SetSize(const Vector& size)
{
    // A copy stays on the game side, where it can be read without asking the render side.
    GameSize = size;
    const PostedVector v(size);
    PostBaseCommand(UICOMMAND_SIZE, &v, 16);
}

void UIElement::SetSizeXY(float width, float height)
{
    const PostedVector v(Vector(width, height, 0.0f, 0.0f));
    PostBaseCommand(UICOMMAND_SIZE, &v, 16);
}

void UIElement::SetRenderExtraVector(const Vector& vector)
{
    const PostedVector v(vector);
    PostBaseCommand(UICOMMAND_EXTRAVECTOR, &v, 16);
}

// Colours are posted in linear space only; the gamma form converts first and then takes the same
// way.
void UIElement::SetColor(const Vector& gammaColor) { SetLinearColor(GammaToLinear(gammaColor)); }
void UIElement::SetColorRGBA(float r, float g, float b, float a) { SetColor(Vector(r, g, b, a)); }

void UIElement::SetLinearColor(const Vector& color)
{
    const PostedVector v(color);
    PostBaseCommand(UICOMMAND_COLOR, &v, 16);
}
void UIElement::SetLinearColorRGBA(float r, float g, float b, float a) { SetLinearColor(Vector(r, g, b, a)); }

void UIElement::SetBlendMode(uint32_t value) { PostBaseCommand(UICOMMAND_BLENDMODE, &value, 4); }
void UIElement::SetColorMode(uint32_t value) { PostBaseCommand(UICOMMAND_COLORMODE, &value, 4); }

void UIElement::SetTag(const char* text)
{
    // The length counts the terminating zero; texts that do not fit one
    // command are cut.
    size_t length = text ? std::strlen(text) + 1 : 0;
    // The first 4 bytes hold the length. A text that is too long keeps UICOMMAND_MAX_DATA - 5
    // characters and its terminating zero.
    if (length > UICOMMAND_MAX_DATA - 4)
        length = UICOMMAND_MAX_DATA - 4;
    uint8_t data[UICOMMAND_MAX_DATA];
    const uint32_t length32 = static_cast<uint32_t>(length);
    std::memcpy(data, &length32, 4);
    // A null text posts length 0 and no characters, while an empty text posts length 1 and just
    // the zero.
    if (length)
    {
        // The zero is written separately because a cut text has none at that place.
        std::memcpy(data + 4, text, length - 1);
        data[4 + length - 1] = 0;
    }
    PostBaseCommand(UICOMMAND_TAG, data, 4 + length32);
}

void UIElement::SetExtraParamVector(const Vector& vector)
{
    const PostedVector v(vector);
    PostBaseCommand(UICOMMAND_EXTRAPARAM, &v, 16);
}

void UIElement::PostTrackingUpdate(const Vector& point, uint32_t trackingFlags, float scaleFactor)
{
    // The layout is the vector at 0, the scale at 16 and the flags at 20, an order that differs
    // from the parameters.
    uint8_t data[24];
    const PostedVector v(point);
    std::memcpy(data, &v, 16);
    std::memcpy(data + 16, &scaleFactor, 4);
    std::memcpy(data + 20, &trackingFlags, 4);
    PostBaseCommand(UICOMMAND_TRACKINGUPDATE, data, 24);
}

void UIElement::MorphIntoConnectionBetween(UIElement* a, UIElement* b)
{
    // Both ends are needed; with one missing nothing is posted.
    if (!a || !b)
        return;
    UIElement* data[2] = {a, b};
    PostBaseCommand(UICOMMAND_MORPHCONNECTION, data, 16);
}

void UIElement::RemoveAllActions(int32_t channel) { PostBaseCommand(UICOMMAND_REMOVEACTIONS, &channel, 4); }

void UIElement::RemoveActionsRecursive(int32_t channel)
{
    // Posts one command per element, following the game-side tree as it is now.
    RemoveAllActions(channel);
    for (UIElement* child = FirstChild; child; child = child->Next)
        child->RemoveActionsRecursive(channel);
}

void UIElement::AddAction(UIAction* action)
{
    // The pointer is handed to the render side, which destroys the action when it ends. The caller
    // must not use it after this call.
    if (action)
        PostBaseCommand(UICOMMAND_ADDACTION, &action, 8);
}

void UIElement::Wait(uint32_t flags, uint32_t channel, float duration)
{
    // The flags are joined bit by bit, easing included: a default easing of 1 with a requested 2
    // gives 3, the sine curve.
    AddAction(new UIAction(flags | DefaultActionFlags, channel, duration));
}

void UIElement::Move(const Vector& target, uint32_t flags, uint32_t channel, float duration)
{
    AddAction(new UIActionMove(target, flags | DefaultActionFlags, channel, duration));
}

void UIElement::Move2(uint32_t flags, uint32_t channel, float duration, float x, float y)
{
    // The target z is 0, so an element at another depth is also moved to depth 0.
    Move(Vector(x, y, 0.0f, 1.0f), flags, channel, duration);
}

void UIElement::Move3(uint32_t flags, uint32_t channel, float duration, float x, float y, float z)
{
    Move(Vector(x, y, z, 1.0f), flags, channel, duration);
}

void UIElement::ChangeSize(const Vector& target, uint32_t flags, uint32_t channel, float duration)
{
    AddAction(new UIActionChangeSize(target, flags | DefaultActionFlags, channel, duration));
}

void UIElement::Rotate(const Vector& target, uint32_t flags, uint32_t channel, float duration)
{
    AddAction(new UIActionRotate(target, flags | DefaultActionFlags, channel, duration));
}

void UIElement::RotateZ(uint32_t flags, uint32_t channel, float duration, float angle)
{
    Rotate(Vector(0.0f, 0.0f, angle, 0.0f), flags, channel, duration);
}

void UIElement::Rotate3(uint32_t flags, uint32_t channel, float duration, float x, float y, float z)
{
    Rotate(Vector(x, y, z, 0.0f), flags, channel, duration);
}

void UIElement::Scale(const Vector& target, uint32_t flags, uint32_t channel, float duration)
{
    AddAction(new UIActionScale(target, flags | DefaultActionFlags, channel, duration));
}

void UIElement::ScaleUniform(uint32_t flags, uint32_t channel, float duration, float s)
{
    Scale(Vector(s, s, s, 1.0f), flags, channel, duration);
}

void UIElement::Scale3(uint32_t flags, uint32_t channel, float duration, float x, float y, float z)
{
    Scale(Vector(x, y, z, 1.0f), flags, channel, duration);
}

void UIElement::ChangeColor(const Vector& gammaColor, uint32_t flags, uint32_t channel, float duration)
{
    // Converted once here, so the blend itself runs between linear colours.
    ChangeLinearColor(GammaToLinear(gammaColor), flags, channel, duration);
}

void UIElement::ChangeColorRGBA(uint32_t flags, uint32_t channel, float duration, float r, float g, float b, float a)
{
    ChangeColor(Vector(r, g, b, a), flags, channel, duration);
}

void UIElement::ChangeLinearColor(const Vector& color, uint32_t flags, uint32_t channel, float duration)
{
    AddAction(new UIActionChangeColor(color, flags | DefaultActionFlags, channel, duration));
}

void UIElement::ChangeLinearColorRGBA(uint32_t flags, uint32_t channel, float duration, float r, float g, float b,
                                      float a)
{
    ChangeLinearColor(Vector(r, g, b, a), flags, channel, duration);
}

void UIElement::BlendOutAndHide(uint32_t flags, uint32_t channel, bool hideNow, float duration)
{
    // Affects the game-side state only: the element counts as invisible at once, while the render
    // side hides it when the fade ends. Without hideNow the visible bit stays set here.
    if (hideNow)
        StateBits &= ~UISTATE_VISIBLE;
    AddAction(new UIActionBlend(false, flags | DefaultActionFlags, channel, duration));
}

void UIElement::ShowAndBlendIn(uint32_t flags, uint32_t channel, float duration)
{
    // The game side counts the element as visible from now on, before the fade has started.
    StateBits |= UISTATE_VISIBLE;
    AddAction(new UIActionBlend(true, flags | DefaultActionFlags | UIACTIONFLAG_REMOVEOTHERACTIONS, channel, duration));
}

// The default action flags are not added here, unlike for the timed changes.
void UIElement::Delete(uint32_t flags, uint32_t channel) { AddAction(new UIActionDelete(flags, channel)); }

UIElement* UIElement::SetTextOfNamedElements(const NameString& name, const NameString& text, uint32_t mode)
{
    // The targets are collected before any of them is changed. Bit 0 of the mode chooses all
    // matches; otherwise only the first one is taken.
    DynArray<UIElement*> targets;
    if (mode & 1)
        CollectElementsByName(name, targets);
    else if (UIElement* first = FindElementByNameString(name))
        targets.Add(first);
    UIElement* last = nullptr;
    for (UIElement* target : targets)
    {
        // A match that is not a text element is skipped. In first-match mode the search does not
        // go on to another one, so the result is then null.
        if (!target || !target->IsUITextBase())
            continue;
        if (!text.IsEmpty())
        {
            static_cast<UITextBase*>(target)->SetText(text.GetText());
            target->SetVisible(true, true, false);
        }
        else
        {
            // An empty text hides the element and leaves its old text in place.
            target->SetVisible(false, true, false);
        }
        // The result is the last text element handled, whether shown or hidden, or null when there
        // was none.
        last = target;
    }
    return last;
}
