// Render side of UIElement: the base command handler (commands 0 to 29), the
// render-side setters, the action channels, the deletion hand-over and the
// child bounds. Everything here runs on the render thread (or on the only
// thread while no renderer runs) and touches only render-side fields, except
// the final destruction, which checks that the game side let go first.
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/ProducerConsumerSyncObject.h"
#include "Engine/UI/UIElement.h"

// Applies recorded commands to the render side of an element: ExecuteRenderCommand reads the
// arguments from the stream and passes them to a setter, a tree method or an action method. The
// setters keep derived fields, such as the local matrix, in step with their sources.
// PlayRenderActions advances the attached actions and deletes finished ones. An element marked for
// deletion is unlinked, waits in gPendingDeletion and reaches the game thread through a slot for
// one element, or all at once when frames have stopped, and is released there.
std::atomic<int32_t> gUIElementsDestroyed{0};

namespace
{
// Render thread: elements whose delete action ended, waiting for the hand-over.
DynArray<UIElement*> gPendingDeletion;
// Handed over all at once when no more frames come: written by the render
// thread, then read by the game thread after a flush of the tasks.
DynArray<UIElement*> gHandedOverAtOnce;
// The single hand-over slot and its counters, shared with the game thread.
std::atomic<UIElement*> gHandOverSlot{nullptr};
// Equal counts mean that the slot is empty. The producer stores the pointer before it counts, and
// the consumer takes the pointer out before it counts, so neither side reuses a slot the other
// still needs.
ProducerConsumerSyncObject gHandOverSync;

struct CommandVector
{
    float Values[4];
    Vector Get() const { return Vector(Values[0], Values[1], Values[2], Values[3]); }
};

Vector ReadVector(RenderTaskStream& stream)
{
    CommandVector v{};
    stream.Read(&v, 16);
    return v.Get();
}
}  // namespace

// Game thread: an element that is released by other means must not be
// released again from the hand-over slot.
void UIElementForgetHandOver(UIElement* element)
{
    // The exchange clears the slot only if it still holds this element, and then counts as a take
    // so that the render thread can hand over the next one. Any other element in the slot is left
    // alone.
    if (gHandOverSync.GetProduced() == gHandOverSync.GetConsumed())
        return;
    UIElement* expected = element;
    if (gHandOverSlot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
        gHandOverSync.Consumed();
}

// An element owns its render-side children and its actions, and both go with it. RenderDestroy has
// normally removed the actions already; the call here covers a direct delete.
UIElement::~UIElement()
{
    RemoveRenderActions(-1);
    // Tested after the actions are gone, so that a mark set by an end rule is still seen. A
    // pointer left in the list would later be handed over although the element no longer exists.
    if (_State & UIRENDERSTATE_MARKEDFORDELETION)
        gPendingDeletion.RemoveValue(this);
    RenderUnlinkFromParent();
    RenderDeleteChildren();
    BR_ASSERT(!_FirstChild && !_LastChild && !_Prev && !_Next && !_Parent && !FirstChild && !LastChild && !Prev &&
              !Next && !Parent);
    gUIElementsDestroyed.fetch_add(1, std::memory_order_relaxed);
    // Names are released through the name table's own lock; the listeners
    // were dropped by OnRemove on the game thread.
}

void UIElement::RenderDestroy()
{
    // The actions go first, while the element is still whole: their end
    // rules may call the kind's own render-side operations.
    RemoveRenderActions(-1);
    delete this;
}

// ---------------------------------------------------------------------------
// Commands

void UIElement::ExecuteRenderCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    if (!BR_CHECK(element))
        return;
    switch (command)
    {
    case UICOMMAND_RELEASE:
        // The element no longer exists after this call, so nothing after the switch may use it.
        element->RenderDestroy();
        break;
    case UICOMMAND_ADDCHILD:
        element->RenderAddChild(stream.GetPointer<UIElement>());
        break;
    case UICOMMAND_REMOVECHILD:
        element->RenderRemoveChild(stream.GetPointer<UIElement>());
        break;
    case UICOMMAND_DELETECHILDREN:
        element->RenderDeleteChildren();
        break;
    case UICOMMAND_RAISEFLAG:
    case UICOMMAND_CLEARFLAG:
    case UICOMMAND_RAISEFLAG2:
    case UICOMMAND_CLEARFLAG2:
    {
        // The two reads are separate statements because their order has to match the record: the
        // bits first, then one byte for the recursion.
        const uint32_t bits = stream.Get<uint32_t>();
        const bool recursive = stream.Get<uint8_t>() != 0;
        if (command == UICOMMAND_RAISEFLAG)
            element->RenderRaiseFlag(bits, recursive);
        else if (command == UICOMMAND_CLEARFLAG)
            element->RenderClearFlag(bits, recursive);
        else if (command == UICOMMAND_RAISEFLAG2)
            element->RenderRaiseFlag2(bits, recursive);
        else
            element->RenderClearFlag2(bits, recursive);
        break;
    }
    case UICOMMAND_RAISESTATE:
        element->_State |= stream.Get<uint32_t>();
        break;
    case UICOMMAND_CLEARSTATE:
        element->_State &= ~stream.Get<uint32_t>();
        break;
    case UICOMMAND_WINDOWALIGNMENT:
        element->_WindowAlignment = stream.Get<uint32_t>();
        break;
    case UICOMMAND_ASPECTSCALING:
        element->_AspectScaling = stream.Get<uint32_t>();
        break;
    case UICOMMAND_POSITION:
        element->SetRenderPosition(ReadVector(stream));
        break;
    case UICOMMAND_POSITIONWITHMASK:
    {
        const Vector value = ReadVector(stream);
        const Vector mask = ReadVector(stream);
        // The mask blends each component with the current render-side position, which actions may
        // have moved. Mask 1 takes the new value, 0 keeps the old one, and 0.25 between 100 and
        // 200 gives 0.25 * 200 + 0.75 * 100 = 125.
        Vector position = element->_Position;
        for (int i = 0; i < 4; ++i)
            position[i] = mask[i] * value[i] + (1.0f - mask[i]) * position[i];
        element->SetRenderPosition(position);
        break;
    }
    case UICOMMAND_ANCHOR:
    {
        const Vector anchor = ReadVector(stream);
        // Stored negated, as the offset from the pivot to the element's corner: an anchor of (30,
        // 10) puts the corner at (-30, -10). The local matrix does not contain it, so nothing is
        // recomputed here.
        element->_Anchor = Vector(-anchor.x, -anchor.y, -anchor.z, anchor.w);
        break;
    }
    case UICOMMAND_ROTATION:
        element->SetRenderRotation(ReadVector(stream));
        break;
    case UICOMMAND_SCALE:
        element->SetRenderScale(ReadVector(stream));
        break;
    case UICOMMAND_SIZE:
        element->RenderSetSize(ReadVector(stream));
        break;
    case UICOMMAND_EXTRAVECTOR:
        element->_ExtraVector = ReadVector(stream);
        break;
    case UICOMMAND_COLOR:
        element->_Color = ReadVector(stream);
        break;
    case UICOMMAND_BLENDMODE:
        element->_BlendMode = stream.Get<uint32_t>();
        break;
    case UICOMMAND_COLORMODE:
        element->_ColorMode = stream.Get<uint32_t>();
        break;
    case UICOMMAND_TAG:
    {
        const uint32_t length = stream.Get<uint32_t>();
        if (length == 0 || stream.HasFailed())
        {
            element->_Tag = NameString::Null;
            break;
        }
        // Bounded by the record: a length past its end fails the stream.
        const uint8_t* text = stream.Take(length);
        if (!text)
            break;
        // Text that ends in a zero byte is used in place. Otherwise it is copied into a string
        // first, because Set takes no length and would read past the record.
        if (text[length - 1] == 0)
            element->_Tag.Set(reinterpret_cast<const char*>(text));
        else
            element->_Tag.Set(std::string(reinterpret_cast<const char*>(text), length).c_str());
        break;
    }
    case UICOMMAND_EXTRAPARAM:
        element->_ExtraParam = ReadVector(stream);
        break;
    case UICOMMAND_TRACKTOUCH:
        // The follow-touch placement runs with the render-side update.
        element->_TrackedTouchId = stream.Get<uint32_t>();
        break;
    case UICOMMAND_REMOVEACTIONS:
    {
        const int32_t channel = stream.Get<int32_t>();
        if (channel == -1 || BR_CHECK(static_cast<uint32_t>(channel) < UIACTION_CHANNEL_COUNT &&
                                      "channel<_countof(_FirstAction)"))
            element->RemoveRenderActions(channel);
        break;
    }
    case UICOMMAND_ADDACTION:
        // The element takes over the action here, and AttachRenderAction deletes it if it is
        // refused.
        element->AttachRenderAction(stream.GetPointer<UIAction>());
        break;
    case UICOMMAND_TRACKINGUPDATE:
    {
        const Vector point = ReadVector(stream);
        const float scale = stream.Get<float>();
        const uint32_t flags = stream.Get<uint32_t>();
        // All three values are read before the test, so a record that is cut short moves nothing.
        if (!stream.HasFailed())
            element->PlaceAtProjectedPoint(point, scale, flags);
        break;
    }
    case UICOMMAND_MORPHCONNECTION:
    {
        UIElement* a = stream.GetPointer<UIElement>();
        UIElement* b = stream.GetPointer<UIElement>();
        if (!a || !b)
            break;
        // Stretches the element as a bar from a to b. With b - a = (30, 40) its length becomes 50
        // and its angle about 53.13 degrees, while its thickness size.y stays. The positions are
        // compared as they are, so a, b and the bar should share one coordinate space.
        const Vector d = b->_Position - a->_Position;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const Vector size = element->_Size;
        element->RenderSetSize(Vector(length, size.y, size.z, size.w));
        element->_Rotation = Vector(0.0f, 0.0f, std::atan2(d.y, d.x) * 57.29578f, 0.0f);
        element->RecomputeLocalMatrix();
        const float normalLength = std::sqrt(d.x * d.x + d.y * d.y);
        Vector position = a->_Position;
        // Moves the start sideways by half the thickness so that the bar's middle line runs
        // through both points: for (30, 40) and thickness 10 the shift is (4, -3). Two points at
        // the same place have no direction, and the shift is skipped to avoid dividing by zero.
        if (normalLength > 0.0f)
        {
            position.x += d.y / normalLength * (size.y * 0.5f);
            position.y += -d.x / normalLength * (size.y * 0.5f);
        }
        element->SetRenderPosition(position);
        break;
    }
    default:
        BR_CHECK(false);
        break;
    }
}

// ---------------------------------------------------------------------------
// Render-side setters

void UIElement::RecomputeLocalMatrix()
{
    // Has to run after each change of position, rotation or scale, since the walk reads only the
    // matrix and _Mirrored.
    _LocalMatrix.LoadComplexTransformation(_Position, _Rotation, _Scale);
    // An odd number of negative factors mirrors: (-1, 1, 1) does, while (-1, -1, 1) is only a half
    // turn. The walk combines this with the parent's parity.
    _Mirrored = _Scale.x * _Scale.y * _Scale.z < 0.0f;
}

void UIElement::SetRenderPosition(const Vector& position)
{
    _Position = position;
    RecomputeLocalMatrix();
}

void UIElement::SetRenderRotation(const Vector& rotation)
{
    _Rotation = rotation;
    RecomputeLocalMatrix();
}

void UIElement::SetRenderScale(const Vector& scale)
{
    _Scale = scale;
    RecomputeLocalMatrix();
}

void UIElement::RenderSetSize(const Vector& size)
{
    _Size = size;
    // The cull test reads the box, so it has to follow the size. The matrix does not depend on the
    // size and stays as it is.
    _BoxMax = Vector(size.x, size.y, size.z, 1.0f);
}

// The recursive form changes the descendants present now; a child added later does not take over
// the bits.
void UIElement::RenderRaiseFlag(uint32_t bits, bool recursive)
{
    _Flags |= bits;
    if (recursive)
        for (UIElement* child = _FirstChild; child; child = child->_Next)
            child->RenderRaiseFlag(bits, true);
}

// Clearing recursively also removes bits that a descendant had received on its own.
void UIElement::RenderClearFlag(uint32_t bits, bool recursive)
{
    _Flags &= ~bits;
    if (recursive)
        for (UIElement* child = _FirstChild; child; child = child->_Next)
            child->RenderClearFlag(bits, true);
}

void UIElement::RenderRaiseFlag2(uint32_t bits, bool recursive)
{
    _Flags2 |= bits;
    if (recursive)
        for (UIElement* child = _FirstChild; child; child = child->_Next)
            child->RenderRaiseFlag2(bits, true);
}

void UIElement::RenderClearFlag2(uint32_t bits, bool recursive)
{
    _Flags2 &= ~bits;
    if (recursive)
        for (UIElement* child = _FirstChild; child; child = child->_Next)
            child->RenderClearFlag2(bits, true);
}

// ---------------------------------------------------------------------------
// Render-side tree

void UIElement::RenderUnlinkFromParent()
{
    if (!_Parent)
        return;
    // The parent's ends and the neighbours are patched while _Prev and _Next are still valid, and
    // only then are the element's own links cleared. The early return above relies on an element
    // without a parent having no neighbours.
    if (_Parent->_FirstChild == this)
        _Parent->_FirstChild = _Next;
    if (_Parent->_LastChild == this)
        _Parent->_LastChild = _Prev;
    if (_Prev)
        _Prev->_Next = _Next;
    if (_Next)
        _Next->_Prev = _Prev;
    _Parent = _Prev = _Next = nullptr;
}

void UIElement::RenderAddChild(UIElement* child)
{
    // A child that is already here keeps its place in the order. A child from another parent is
    // moved and goes to the end, where it is walked last. The child must not be an ancestor of
    // this element, because only the element itself is tested.
    if (!child || child->_Parent == this || child == this)
        return;
    child->RenderUnlinkFromParent();
    child->_Parent = this;
    child->_Prev = _LastChild;
    if (_LastChild)
        _LastChild->_Next = child;
    else
        _FirstChild = child;
    _LastChild = child;
}

void UIElement::RenderRemoveChild(UIElement* child)
{
    if (child && child->_Parent == this)
        child->RenderUnlinkFromParent();
}

void UIElement::RenderDeleteChildren()
{
    // The first child is read anew on each pass, since destroying one child may change the list.
    // It is unlinked first, so each pass shortens the list even if the destruction were to leave
    // the links alone.
    while (UIElement* child = _FirstChild)
    {
        child->RenderUnlinkFromParent();
        child->RenderDestroy();
    }
}

// ---------------------------------------------------------------------------
// Actions

int UIElement::CountRenderActions(uint32_t channel) const
{
    int count = 0;
    for (UIAction* action = GetFirstRenderAction(channel); action; action = action->Next)
        ++count;
    return count;
}

void UIElement::RemoveRenderActions(int32_t channel)
{
    if (channel == -1)
    {
        for (int32_t c = 0; c < static_cast<int32_t>(UIACTION_CHANNEL_COUNT); ++c)
            RemoveRenderActions(c);
        return;
    }
    if (!BR_CHECK(static_cast<uint32_t>(channel) < UIACTION_CHANNEL_COUNT))
        return;
    while (UIAction* action = _FirstAction[channel])
        delete action;  // the destructor unlinks it and runs its end rule
}

void UIElement::AttachRenderAction(UIAction* action)
{
    if (!action)
        return;
    // The other actions go before CanAttach is asked, so the channel is emptied even if the new
    // action is then refused. The range test keeps a bad channel from reaching
    // RemoveRenderActions.
    if ((action->Flags & UIACTIONFLAG_REMOVEOTHERACTIONS) && action->Channel < UIACTION_CHANNEL_COUNT)
        RemoveRenderActions(static_cast<int32_t>(action->Channel));
    if (!action->CanAttach(this))
    {
        delete action;
        return;
    }
    if (action->Channel >= UIACTION_CHANNEL_COUNT)
    {
        GameConsole::PrintError(2, "Action channel out of range [%d/%d]", static_cast<int>(action->Channel),
                                static_cast<int>(UIACTION_CHANNEL_COUNT));
        delete action;
        return;
    }
    action->AttachToElement(this);
}

void UIElement::PlayRenderActions()
{
    // A channel works as a queue: an unfinished action holds back those behind it unless it has
    // UIACTIONFLAG_DONOTWAIT, and when one finishes, the next advances in the same frame. Channels
    // do not wait for each other and run from the highest index down.
    for (int channel = UIACTION_CHANNEL_COUNT - 1; channel >= 0; --channel)
    {
        UIAction* action = _FirstAction[channel];
        // Actions appended again by a repeat are not reached a second time
        // within the same frame.
        UIAction* const lastBefore = _LastAction[channel];
        while (action)
        {
            // Both values are taken before Advance, because the action may be deleted or moved to
            // the end below.
            UIAction* const next = action->Next;
            const bool wasLast = action == lastBefore;
            action->Advance();
            if (action->IsFinished())
            {
                if (action->Flags & UIACTIONFLAG_REPEAT)
                {
                    // For a repeating A followed by B the list becomes B, A. The pass still ends
                    // after B, because B was the last one at the start, so A runs again in the
                    // next frame.
                    action->Unlink();
                    action->State = UIAction::STATE_WAITING;
                    action->AttachToElement(this);
                }
                else
                {
                    delete action;
                }
            }
            else if (!(action->Flags & UIACTIONFLAG_DONOTWAIT))
            {
                break;
            }
            if (wasLast)
                break;
            action = next;
        }
    }
}

void UIElement::PlayRenderActionsRecursive()
{
    // Advances actions without drawing. Unlike in the walk, a hidden root does not play its own
    // actions here. The test is not repeated after playing, so children still advance in the frame
    // in which an action hides their parent.
    if (_Flags & UIFLAG_HIDDEN || _State & UIRENDERSTATE_TRACKINGHIDDEN)
        return;
    PlayRenderActions();
    // The actions may hide or delete children; remember the next one first.
    for (UIElement* child = _FirstChild; child;)
    {
        UIElement* const next = child->_Next;
        child->PlayRenderActionsRecursive();
        child = next;
    }
}

// ---------------------------------------------------------------------------
// Deletion hand-over

void UIElement::MarkForDeletion()
{
    // If this element or an ancestor is already marked, it will be destroyed with that subtree,
    // and a second entry would release it twice. A descendant marked earlier has been unlinked by
    // then, so it is no longer part of the subtree and keeps its own entry.
    for (const UIElement* element = this; element; element = element->_Parent)
        if (element->_State & UIRENDERSTATE_MARKEDFORDELETION)
            return;
    _Flags |= UIFLAG_HIDDEN;
    _State |= UIRENDERSTATE_MARKEDFORDELETION;
    RenderUnlinkFromParent();
    gPendingDeletion.Add(this);
}

void UIElement::HandOverDeletedElement()
{
    // At most one element is under way at a time; the others wait until the game thread has taken
    // it. The pointer is stored before Produced, so a reader that sees the new count also finds
    // the element.
    if (gPendingDeletion.IsEmpty() || !gHandOverSync.AllConsumed())
        return;
    UIElement* const element = gPendingDeletion.Last();
    gPendingDeletion.Remove(gPendingDeletion.Size() - 1);
    gHandOverSlot.store(element, std::memory_order_release);
    gHandOverSync.Produced();
}

bool UIElement::ReleasePendingDeletion()
{
    if (gHandOverSync.GetProduced() == gHandOverSync.GetConsumed())
        return false;
    // The slot is emptied and counted as taken before Release runs. If the release leads to
    // UIElementForgetHandOver, that finds equal counts and returns.
    UIElement* const element = gHandOverSlot.exchange(nullptr, std::memory_order_acq_rel);
    gHandOverSync.Consumed();
    if (element)
        element->Release();
    return element != nullptr;
}

void UIElement::HandOverAllDeletedElements()
{
    while (!gPendingDeletion.IsEmpty())
    {
        gHandedOverAtOnce.Add(gPendingDeletion.Last());
        gPendingDeletion.Remove(gPendingDeletion.Size() - 1);
    }
}

int UIElement::ReleaseHandedOverElements()
{
    const int released = (ReleasePendingDeletion() ? 1 : 0) + gHandedOverAtOnce.Size();
    // Elements marked during these releases go to gPendingDeletion and not into this array, so the
    // loop does not change what it iterates over.
    for (UIElement* element : gHandedOverAtOnce)
        element->Release();
    gHandedOverAtOnce.Reset();
    return released;
}

void UIElement::ReleaseAllPendingDeletion()
{
    // With no render thread a release destroys the element at once, which
    // may end another's delete action: again until nothing is left.
    do
        HandOverAllDeletedElements();
    while (ReleaseHandedOverElements() > 0);
}

// Leaves out the element in the slot and those in gHandedOverAtOnce.
int UIElement::GetPendingDeletionCount() { return gPendingDeletion.Size(); }

// ---------------------------------------------------------------------------
// Bounds

void UIElement::BoundsWalk(const UIElement* element, const Matrix& parent, uint32_t excludeMask, Vector& mn,
                           Vector& mx)
{
    for (const UIElement* child = element->_FirstChild; child; child = child->_Next)
    {
        Matrix m;
        m.Mul(child->_LocalMatrix, parent);
        // The mask leaves out only the child's own rectangle; its descendants are still visited
        // and may widen the bounds.
        if (!(child->_Flags & excludeMask))
        {
            const float w = child->_Size.x, h = child->_Size.y;
            const Vector corners[4] = {Vector(0, 0, 0, 1), Vector(w, 0, 0, 1), Vector(w, h, 0, 1), Vector(0, h, 0, 1)};
            for (const Vector& corner : corners)
            {
                Vector p;
                p.SetTransformed(m, child->_Anchor + corner);
                mn.x = std::fmin(mn.x, p.x);
                mn.y = std::fmin(mn.y, p.y);
                mx.x = std::fmax(mx.x, p.x);
                mx.y = std::fmax(mx.y, p.y);
            }
        }
        BoundsWalk(child, m, excludeMask, mn, mx);
    }
}

void UIElement::ComputeChildrenBounds(Vector& minOut, Vector& maxOut, uint32_t excludeMask) const
{
    // The limits start inverted, so the first corner replaces them. This element's own rectangle
    // is not counted, only those below it.
    Vector mn(FLT_MAX, FLT_MAX, 0.0f, 1.0f);
    Vector mx(-FLT_MAX, -FLT_MAX, 0.0f, 1.0f);
    BoundsWalk(this, Matrix::ONE, excludeMask, mn, mx);
    // About half of FLT_MAX. If no rectangle was counted, the starting values of FLT_MAX are still
    // there, exceed this limit and turn the result into zeros instead of an inverted, huge box.
    const float limit = 1.7014117e38f;
    if (std::fabs(mn.x) > limit || std::fabs(mn.y) > limit || std::fabs(mx.x) > limit || std::fabs(mx.y) > limit)
        mn.x = mn.y = mx.x = mx.y = 0.0f;
    minOut = Vector(mn.x, mn.y, 0.0f, 1.0f);
    maxOut = Vector(mx.x, mx.y, 0.0f, 1.0f);
}
