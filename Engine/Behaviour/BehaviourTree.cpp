/*
 * Runs behaviour trees whose nodes are shared by many contexts: the nodes hold structure and
 * authored properties, while per-run state lives in a byte buffer owned by the context.
 * BuildContext sizes and zeroes that buffer, gives each node its position in it and runs the init
 * and reset passes; after that Tick drives the root through CheckCondition and Execute, and
 * ReleaseContext gives the run state back. A listener can tie a node property to a speaker
 * variable, so reads such as IsDisabled look in the context's active speakers first and fall back
 * to the node's own field. Most tree-wide work is a depth-first recursion through Children.
 */
#include "Engine/Behaviour/BehaviourTree.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Behaviour/BehaviourTreeArrayProperty.h"
#include "Engine/Framework/Profiler.h"

namespace
{
// AddEnumProperty is handed its name table as an untyped pointer, so the const has to be cast away
// to pass one.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// Properties registered with this bit are the ones ListBindableProperties offers to a listener.
const uint32_t BINDABLE = 0x80000;

// Case-insensitive order of speaker names; the empty name sorts first.
int CompareNames(const char* a, const char* b) { return RTTICompareNoCase(a ? a : "", b ? b : ""); }
}  // namespace

// ---------------------------------------------------------------------------
// BehaviourTreeSpeakerValues

void BehaviourTreeSpeakerValues::Set(const NameString& name, const NameString& value)
{
    // First entry that sorts after the name.
    int low = 0;
    // Entries stays sorted by CompareNames, which Find depends on. With "a" and "c" stored,
    // setting "b" tries "c" and then "a", ends with low at 1, sees that entry 0 is not "b" and
    // inserts at 1.
    int high = Entries.Size();
    while (low < high)
    {
        const int mid = (low + high) / 2;
        if (CompareNames(Entries[mid].Name.GetText(), name.GetText()) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    // An existing entry of the same name sorts just before the insertion point, so this one
    // neighbour is checked and its value overwritten in place.
    if (low > 0 && Entries[low - 1].Name == name)
    {
        Entries[low - 1].Value = value;
        return;
    }
    Entries.Insert(low, Entry{name, value});
}

// Binary search for the first entry that does not sort before the name, ignoring case. Gives -1
// when there is none; a null name is looked up as the empty name. The index holds only until Set
// inserts another entry.
int BehaviourTreeSpeakerValues::Find(const char* name) const
{
    int low = 0;
    int high = Entries.Size();
    while (low < high)
    {
        const int mid = (low + high) / 2;
        if (CompareNames(Entries[mid].Name.GetText(), name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < Entries.Size() && CompareNames(Entries[low].Name.GetText(), name) == 0)
        return low;
    return -1;
}

// An index out of range, including the -1 from Find, gives null silently, while an entry with an
// empty value is reported as an error. The typed getters below turn either null into false or
// zero.
const char* BehaviourTreeSpeakerValues::ValueForNumber(int index) const
{
    if (index < 0 || index >= Entries.Size())
        return nullptr;
    const Entry& entry = Entries[index];
    if (entry.Value.IsEmpty() || !*entry.Value.GetText())
    {
        GameConsole::PrintError(BEHAVIOUR_CHANNEL_ERRORS, "Speaker: \"%s\" has NULL value", entry.Name.GetTextSafe());
        return nullptr;
    }
    return entry.Value.GetText();
}

bool BehaviourTreeSpeakerValues::GetBoolAt(int index) const
{
    const char* value = ValueForNumber(index);
    // The match is exact and case-sensitive, so "True", "yes" and "2" all read as false.
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

int32_t BehaviourTreeSpeakerValues::GetIntAt(int index) const
{
    const char* value = ValueForNumber(index);
    // atoi stops at the first character that is not part of a number: "12abc" reads as 12 and
    // "abc" as 0, with no error raised.
    return value ? std::atoi(value) : 0;
}

float BehaviourTreeSpeakerValues::GetFloatAt(int index) const
{
    const char* value = ValueForNumber(index);
    return value ? static_cast<float>(std::strtod(value, nullptr)) : 0.0f;
}

const NameString& BehaviourTreeSpeakerValues::GetNameString(const char* name) const
{
    // Being static, the fallback can be returned by reference. A reference to a stored value, by
    // contrast, should not be kept across a later Set, which may shift the entries.
    static const NameString empty;
    const int index = Find(name);
    return index >= 0 ? Entries[index].Value : empty;
}

DynArray<NameString> BehaviourTreeSpeakerValues::GetNameStringList(const char* name) const
{
    // Splits at commas without trimming, so the result has one element more than there are commas:
    // "a,,b" gives "a", an empty name and "b". A missing variable therefore gives a list with one
    // empty name, not an empty list.
    DynArray<NameString> list;
    const char* value = GetNameString(name).GetTextSafe();
    for (;;)
    {
        const char* comma = std::strchr(value, ',');
        const int32_t length = comma ? static_cast<int32_t>(comma - value) : static_cast<int32_t>(std::strlen(value));
        list.Add(NameString(std::string(value, static_cast<size_t>(length)).c_str()));
        if (!comma)
            break;
        value = comma + 1;
    }
    return list;
}

// Walks a name table that must end with a null pointer. An unknown value returns 0, the same as a
// match on the first name, so callers cannot tell the two apart.
uint32_t BehaviourTreeSpeakerValues::GetEnumIndex(const char* name, const char* const* names) const
{
    const char* value = GetNameString(name).GetTextSafe();
    for (uint32_t i = 0; names && names[i]; ++i)
        if (std::strcmp(names[i], value) == 0)
            return i;
    return 0;
}

// ---------------------------------------------------------------------------
// BehaviourTreeContext

BehaviourTreeContext::~BehaviourTreeContext()
{
    // The context owns its active speakers, so the object assigned here must come from new and
    // must not be deleted elsewhere.
    if (ActiveSpeakers)
    {
        ActiveSpeakers->Clear();
        delete ActiveSpeakers;
    }
}

// ---------------------------------------------------------------------------
// BehaviourTreePropertyListener

RTTI_IMPLEMENT_CLASS(BehaviourTreePropertyListener, RTTIPropertiesBase, "Binds a node property to a speaker variable")

void BehaviourTreePropertyListener::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BehaviourTreePropertyListener C;
    m->AddNameStringProperty("Property", &C::Property, 0x80, nullptr, "Property of the node");
    m->AddNameStringProperty("Listener", &C::Listener, 0x100, nullptr, "Speaker variable that supplies the value");
}

void BehaviourTreePropertyListener::GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices)
{
    if (RTTICompareNoCase(propertyName, "Property") != 0)
        return RTTIPropertiesBase::GetChoicesForProperty(propertyName, choices);
    // Owner is filled in by BehaviourNode::BindListeners; until that has run there is no node to
    // ask, and "Error" is the only choice offered.
    if (!Owner)
    {
        choices.Add(NameString("Error"));
        return;
    }
    DynArray<NameString> names;
    Owner->GetBindableProperties(names);
    // Only neighbouring duplicates are dropped: "A", "A", "B" becomes "A", "B", but "A", "B", "A"
    // stays as it is.
    for (int i = 0; i < names.Size(); ++i)
        if (i == 0 || names[i] != names[i - 1])
            choices.Add(names[i]);
}

// ---------------------------------------------------------------------------
// BehaviourNode

const char* const BehaviourNode::BreakpointNames[] = {"None", "Enter", "Exit", "Both", nullptr};

RTTI_IMPLEMENT_CLASS(BehaviourNode, RTTIPropertiesBase, nullptr)

void BehaviourNode::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BehaviourNode C;
    m->AddGUIDProperty("GUID", &C::GUID, 0x2, nullptr, nullptr);
    m->AddNameStringProperty("Name", &C::Name, 0x100, nullptr, nullptr);
    // The name strings double as lookup keys: ReadBoundBool and its siblings pass "Interrupted",
    // "Disabled" and "Weight" to match a listener's Property. Renaming one here without changing
    // the read would cut the binding silently.
    m->AddBoolProperty("Interrupted", &C::Interrupted, BINDABLE, nullptr, nullptr);
    m->AddBoolProperty("Disabled", &C::Disabled, BINDABLE, nullptr, nullptr);
    m->AddBoolProperty("Collapsed", &C::Collapsed, 0x6002, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyUnsigned>("Weight", &C::Weight, BINDABLE, nullptr, nullptr);
    m->AddNameStringProperty("Dev comments", &C::DevComments, 0x4100, nullptr, nullptr);
    m->AddEnumProperty("Breakpoint", &C::Breakpoint, 0x6080, Names(BreakpointNames), nullptr);
    m->AddMemberProperty<BehaviourTreeArrayProperty<BehaviourTreePropertyListener>>("Listeners", &C::Listeners,
                                                                                     0x110000, nullptr, nullptr);
    m->AddMemberProperty<BehaviourTreeArrayProperty<BehaviourNode>>("BehaviourChildren", &C::Children, 0, nullptr,
                                                                    nullptr);
}

BehaviourNode::BehaviourNode() { GUID.Generate(); }

BehaviourNode::~BehaviourNode()
{
    // Leaving the parent's list first keeps the parent from later deleting this node a second
    // time.
    if (Parent)
    {
        BehaviourNode* parent = Parent;
        Parent = nullptr;
        parent->Children.RemoveValue(this);
    }
    // Each child is taken off the list and loses its Parent before it is deleted. Otherwise its
    // destructor would reach back into this node's Children while the loop is emptying it.
    while (Children.Size() > 0)
    {
        BehaviourNode* child = Children.Last();
        Children.Remove(Children.Size() - 1);
        if (child)
        {
            child->Parent = nullptr;
            delete child;
        }
    }
    for (BehaviourTreePropertyListener* listener : Listeners)
        delete listener;
    Listeners.Reset();
}

void BehaviourNode::InvalidateSafePointers()
{
    RTTIPropertiesBase::InvalidateSafePointers();
    for (BehaviourNode* child : Children)
        if (child)
            child->InvalidateSafePointers();
    for (BehaviourTreePropertyListener* listener : Listeners)
        if (listener)
            listener->InvalidateSafePointers();
}

void BehaviourNode::CheckInvalidated()
{
    RTTIPropertiesBase::CheckInvalidated();
    for (BehaviourNode* child : Children)
        if (child)
            child->CheckInvalidated();
    for (BehaviourTreePropertyListener* listener : Listeners)
        if (listener)
            listener->CheckInvalidated();
}

const char* BehaviourNode::GetClassName() const
{
    const RTTIPropertyManager* manager = GetPropertyManager();
    return manager ? manager->ClassName : "BehaviourNode";
}

// Has to run again after listeners are added, since a new listener does not learn its owner by
// itself.
void BehaviourNode::BindListeners()
{
    for (BehaviourTreePropertyListener* listener : Listeners)
        if (listener)
            listener->Owner = this;
}

void BehaviourNode::CollectLinkedTemplates(DynArray<BehaviourTreeTemplate*>& templates)
{
    for (BehaviourNode* child : Children)
        child->CollectLinkedTemplates(templates);
}

BehaviourNode* BehaviourNode::GetRawChild(int index) const
{
    if (!BR_CHECK(index >= 0 && index < Children.Size()))
        return nullptr;
    BehaviourNode* child = Children[index];
    BR_ASSERT(child && "Children[i]");
    return child;
}

// The index counts every child, disabled ones included; this version does not consult the order
// made by BuildChildOrder.
BehaviourNode* BehaviourNode::GetChild(BehaviourTreeContext* context, int offset, int index) const
{
    (void)context, (void)offset;
    return GetRawChild(index);
}

int BehaviourNode::GetChildCount(BehaviourTreeContext* context, int offset) const
{
    (void)context, (void)offset;
    return GetRawChildCount();
}

bool BehaviourNode::PlaceChild(BehaviourNode* child, bool first)
{
    if (!child || child == this || IsAncestorOf(child))
        return false;
    // A node that moves leaves its old parent's list, so it is owned once.
    if (child->Parent)
    {
        child->Parent->Children.RemoveValue(child);
    }
    child->Parent = this;
    if (first)
        Children.Insert(0, child);
    else
        Children.Add(child);
    return true;
}

bool BehaviourNode::InsertChild(BehaviourNode* child) { return PlaceChild(child, true); }
bool BehaviourNode::AddChild(BehaviourNode* child) { return PlaceChild(child, false); }

// Lays the nodes out parent first, then each child's subtree in list order. If a root takes 16
// aligned bytes and its two leaves 8 each, they get indices 0, 16 and 24 and the counter ends at
// 32. The index is stored on the node, not in the context, so every context of the tree must use
// the same layout.
void BehaviourNode::AssignContextDataIndex(BehaviourTreeContext* context, int& counter)
{
    ContextDataIndex = counter;
    ContextDataSize = DpGetDataSize();
    counter += GetAlignedDataSize();
    for (BehaviourNode* child : Children)
        child->AssignContextDataIndex(context, counter);
}

// Parents are initialised before their children. The free offset is handed from one child to the
// next and returned, so a node that claims space beyond the tree can move it on for those after
// it; this version claims none.
int BehaviourNode::InitContextDataRecursive(BehaviourTreeContext* context, int offset, int nextFreeOffset)
{
    InitContextData(context, offset);
    for (BehaviourNode* child : Children)
        nextFreeOffset = child->InitContextDataRecursive(context, offset, nextFreeOffset);
    return nextFreeOffset;
}

// A node is visited twice: ResetContextData runs before its children are reset and ResetOwnData
// after them, so work that needs the children already reset belongs in the latter.
void BehaviourNode::ResetContextDataRecursive(BehaviourTreeContext* context, int offset)
{
    ResetContextData(context, offset);
    for (BehaviourNode* child : Children)
        child->ResetContextDataRecursive(context, offset);
    ResetOwnData(context, offset);
}

void BehaviourNode::ResetContextData(BehaviourTreeContext* context, int offset) { (void)context, (void)offset; }
void BehaviourNode::InitContextData(BehaviourTreeContext* context, int offset) { (void)context, (void)offset; }

namespace
{
void AddUnique(DynArray<NameString>& names, const NameString& name)
{
    if (!name.IsEmpty() && !names.Contains(name))
        names.Add(name);
}
}  // namespace

// Appends to the caller's list, the node's own listeners first and then the children's, with each
// variable listed once and unset listeners left out.
void BehaviourNode::GatherSpeakerVariables(DynArray<NameString>& names) const
{
    for (const BehaviourTreePropertyListener* listener : Listeners)
        if (listener)
            AddUnique(names, listener->Listener);
    for (const BehaviourNode* child : Children)
        child->GatherSpeakerVariables(names);
}

// Leaves out this node's own listeners and reports only what lies below it.
void BehaviourNode::GatherChildSpeakerVariables(DynArray<NameString>& names) const
{
    for (const BehaviourNode* child : Children)
        child->GatherSpeakerVariables(names);
}

void BehaviourNode::ListBindableProperties(DynArray<NameString>& names) const
{
    // The caller's list may already hold names, so the "Empty" placeholder depends on whether this
    // call added something, not on the list being empty.
    const int before = names.Size();
    for (const RTTIPropertyManager* manager = GetPropertyManager(); manager; manager = manager->Parent)
    {
        for (const RTTIProperty* property : manager->Properties)
            if (property->GetFlags() & BINDABLE)
                names.Add(NameString(property->GetName()));
        // Managers are walked from the most derived class towards the base; stopping here keeps
        // properties of classes above BehaviourNode out of the list.
        if (manager == BehaviourNode::BuildPropertyManager())
            break;
    }
    if (names.Size() == before)
        names.Add(NameString("Empty"));
}

void BehaviourNode::GetBindableProperties(DynArray<NameString>& names) const { ListBindableProperties(names); }

bool BehaviourNode::IsInterruptible(BehaviourTreeContext* context) const
{
    return ReadInterruptedProperty(context);
}

bool BehaviourNode::IsBranchInterruptible(BehaviourTreeContext* context, int offset) const
{
    (void)offset;
    return IsInterruptible(context);
}

void BehaviourNode::BindTemplate(BehaviourTreeTemplate* behaviourTemplate)
{
    for (BehaviourNode* child : Children)
        child->BindTemplate(behaviourTemplate);
}

int BehaviourNode::GetTreeDataSize() const
{
    int size = GetAlignedDataSize();
    for (const BehaviourNode* child : Children)
        size += child->GetTreeDataSize();
    return size;
}

int BehaviourNode::GetTotalDataSize() const
{
    int size = GetAlignedDataSize();
    for (const BehaviourNode* child : Children)
        size += child->GetTotalDataSize();
    return size;
}

// A plain node passes its condition but fails when executed, so a node type does nothing useful
// until it supplies its own Execute.
BehaviourStatus BehaviourNode::Execute(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_FAILURE;
}

BehaviourStatus BehaviourNode::CheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_SUCCESS;
}

// Children are released before their parent, so the parent's block is still intact while they
// clean up. FreeChildOrder comes last, after Abort and OnContextRelease have had their turn.
void BehaviourNode::ReleaseContextData(BehaviourTreeContext* context, int offset)
{
    for (BehaviourNode* child : Children)
        child->ReleaseContextData(context, offset);
    Abort(context, offset);
    OnContextRelease(context, offset);
    FreeChildOrder(context, offset);
}

// Meeting a node that is already in the visited list fails the check, and the first failing branch
// ends the walk.
bool BehaviourNode::ValidateRootLinks(DynArray<BehaviourNode*>& visited)
{
    if (visited.Contains(this))
        return false;
    for (BehaviourNode* child : Children)
        if (!child->ValidateRootLinks(visited))
            return false;
    return true;
}

void BehaviourNode::OnTreeRemoved(int treeIndex)
{
    for (BehaviourNode* child : Children)
        child->OnTreeRemoved(treeIndex);
}

uint32_t BehaviourNode::GetWeight(BehaviourTreeContext* context) const
{
    return ReadBoundUnsigned(context, "Weight", Weight);
}

void BehaviourNode::PrefetchLinkedTemplates()
{
    for (BehaviourNode* child : Children)
        child->PrefetchLinkedTemplates();
}

// Counts the open levels that branch. A leaf, or a node whose single child is a leaf, gives 0; a
// node with two leaves gives 1, and a parent above that node gives 2. A collapsed node counts as
// 0, whatever lies under it.
int BehaviourNode::GetExpandedDepth() const
{
    if (Collapsed)
        return 0;
    int largest = 0;
    for (int i = 0; i < GetRawChildCount(); ++i)
        if (const BehaviourNode* child = GetRawChild(i))
        {
            const int depth = child->GetExpandedDepth();
            largest = depth > largest ? depth : largest;
        }
    if (largest == 0)
        return GetRawChildCount() > 1 ? 1 : 0;
    return largest + 1;
}

// Finds how near the closest collapsed node is, counting this node as 1; 0 means there is none,
// which is why zero results are left out of the minimum. For a collapsed grandchild the values are
// 1, then 2 for its parent and 3 here.
int BehaviourNode::GetCollapsedDepth() const
{
    if (Collapsed)
        return 1;
    int smallest = 0;
    for (int i = 0; i < GetRawChildCount(); ++i)
        if (const BehaviourNode* child = GetRawChild(i))
        {
            const int depth = child->GetCollapsedDepth();
            if (depth && (!smallest || depth < smallest))
                smallest = depth;
        }
    return smallest ? smallest + 1 : 0;
}

// Descends the given number of levels and collapses the nodes found there, but only those with
// more than one child. For a root whose only child has two leaves, passing 1 leaves the root open
// and collapses the child. An already collapsed node ends the descent.
void BehaviourNode::CollapseToDepth(int depth)
{
    if (depth <= 0 || Collapsed)
    {
        if (GetRawChildCount() > 1)
            Collapsed = true;
        return;
    }
    for (int i = 0; i < GetRawChildCount(); ++i)
        if (BehaviourNode* child = GetRawChild(i))
            child->CollapseToDepth(depth - 1);
}

// Opens nodes at exactly the given level and stops at a collapsed node above it. A collapsed
// grandchild, which GetCollapsedDepth reports as 3 from the root, is opened by passing 2.
void BehaviourNode::ExpandToDepth(int depth)
{
    if (depth <= 0)
    {
        Collapsed = false;
        return;
    }
    if (Collapsed)
        return;
    for (int i = 0; i < GetRawChildCount(); ++i)
        if (BehaviourNode* child = GetRawChild(i))
            child->ExpandToDepth(depth - 1);
}

// The first matching listener wins when several name the same property. Unlike the speaker lookup,
// this comparison is case-sensitive.
int BehaviourNode::FindListenerIndex(const char* propertyName) const
{
    for (int i = 0; i < Listeners.Size(); ++i)
        if (Listeners[i] && std::strcmp(Listeners[i]->Property.GetTextSafe(), propertyName ? propertyName : "") == 0)
            return i;
    return -1;
}

// The walk starts at the node itself, so a node counts as its own ancestor; null gives false.
bool BehaviourNode::IsAncestorOf(const BehaviourNode* node) const
{
    for (; node; node = node->Parent)
        if (node == this)
            return true;
    return false;
}

// Returns the speaker values only when a listener names the property and the active speakers hold
// its variable; entry is then a valid index. On null the caller must use the node's own field and
// ignore entry, which may have been set to -1.
const BehaviourTreeSpeakerValues* BehaviourNode::FindBoundValue(BehaviourTreeContext* context,
                                                                const char* propertyName, int& entry) const
{
    if (Listeners.Size() == 0 || !context || !context->ActiveSpeakers)
        return nullptr;
    const int index = FindListenerIndex(propertyName);
    if (index < 0)
        return nullptr;
    entry = context->ActiveSpeakers->Find(Listeners[index]->Listener.GetTextSafe());
    return entry >= 0 ? context->ActiveSpeakers : nullptr;
}

bool BehaviourNode::ReadBoundBool(BehaviourTreeContext* context, const char* propertyName, bool own) const
{
    int entry = -1;
    const BehaviourTreeSpeakerValues* values = FindBoundValue(context, propertyName, entry);
    // Once the variable exists it replaces the node's field, even if its value is empty or
    // unreadable: the result is then false, not the field. The numeric reads below likewise give
    // zero.
    return values ? values->GetBoolAt(entry) : own;
}

uint32_t BehaviourNode::ReadBoundUnsigned(BehaviourTreeContext* context, const char* propertyName, uint32_t own) const
{
    int entry = -1;
    const BehaviourTreeSpeakerValues* values = FindBoundValue(context, propertyName, entry);
    // A negative value wraps around, so "-1" reads as 4294967295.
    return values ? static_cast<uint32_t>(values->GetIntAt(entry)) : own;
}

int32_t BehaviourNode::ReadBoundInt(BehaviourTreeContext* context, const char* propertyName, int32_t own) const
{
    int entry = -1;
    const BehaviourTreeSpeakerValues* values = FindBoundValue(context, propertyName, entry);
    return values ? values->GetIntAt(entry) : own;
}

float BehaviourNode::ReadBoundFloat(BehaviourTreeContext* context, const char* propertyName, float own) const
{
    int entry = -1;
    const BehaviourTreeSpeakerValues* values = FindBoundValue(context, propertyName, entry);
    return values ? values->GetFloatAt(entry) : own;
}

// Evaluated anew at each call, so the answer can change when the active speakers change.
bool BehaviourNode::IsDisabled(BehaviourTreeContext* context) const
{
    return ReadBoundBool(context, "Disabled", Disabled);
}

bool BehaviourNode::ReadInterruptedProperty(BehaviourTreeContext* context) const
{
    return ReadBoundBool(context, "Interrupted", Interrupted);
}

// Finds this node's block in the context, with offset moving the whole tree's layout. With index
// 24, offset 100 and a data size of 12, Data must hold at least 136 bytes and the block starts at
// byte 124. A negative index means no position was assigned and gives null, so callers must test
// the result. Do not keep the pointer across SizeContextData, which may move the buffer.
uint8_t* BehaviourNode::CheckContextData(BehaviourTreeContext* context, int offset) const
{
    if (ContextDataIndex < 0 || !context)
        return nullptr;
    // A block the context does not hold is never handed out.
    if (!BR_CHECK(ContextDataIndex<0 || context->Data.Size()>=ContextDataIndex+(int)DpGetDataSize()+(int)offset))
        return nullptr;
    return context->Data.GetData() + ContextDataIndex + offset;
}

// Records which children are enabled at this moment; later changes to a bound "Disabled" do not
// show until it is built again. With four children and the second disabled, EnabledChildCount
// becomes 3 and ChildOrder holds 0, 2, 3. Indices and count are 16-bit, which limits a node to
// 65535 children.
void BehaviourNode::BuildChildOrder(BehaviourTreeContext* context, int offset, bool firstChildOnly) const
{
    BehaviourNodeData* data = GetNodeData(context, offset);
    if (!data)
        return;
    // The array from an earlier build must go first, or the new pointer would overwrite it and
    // leak the memory.
    DeleteChildOrder(context, offset);
    if (firstChildOnly)
    {
        const int count = GetRawChildCount();
        const BehaviourNode* first = count ? GetRawChild(0) : nullptr;
        // In this mode the first child decides for all: if it is enabled the full count is stored,
        // otherwise 0, and the state of the others is not looked at. No order array is made.
        data->EnabledChildCount = static_cast<uint16_t>(first && !first->IsDisabled(context) ? count : 0);
        return;
    }
    const int count = Children.Size();
    int enabled = 0;
    for (const BehaviourNode* child : Children)
        if (!child->IsDisabled(context))
            ++enabled;
    data->EnabledChildCount = static_cast<uint16_t>(enabled);
    // With nothing disabled the list order already serves, so ChildOrder stays null; a reader has
    // to take null as "index equals position".
    if (enabled == count)
        return;
    // At least one element is allocated, so a node with all children disabled has a non-null
    // ChildOrder beside a count of 0.
    data->ChildOrder = new uint16_t[enabled > 0 ? enabled : 1];
    int at = 0;
    // IsDisabled must answer here as it did in the counting loop, since the array has room for
    // exactly that many indices.
    for (int i = 0; i < count; ++i)
        if (!Children[i]->IsDisabled(context))
            data->ChildOrder[at++] = static_cast<uint16_t>(i);
}

void BehaviourNode::DeleteChildOrder(BehaviourTreeContext* context, int offset) const
{
    BehaviourNodeData* data = GetNodeData(context, offset);
    if (data && data->ChildOrder)
    {
        delete[] data->ChildOrder;
        // Clearing the pointer makes a repeated call harmless. EnabledChildCount keeps its old
        // value.
        data->ChildOrder = nullptr;
    }
}

// Common exit for a child index outside the enabled range: the check always fails, with the broken
// condition as its text, and the caller gets null.
BehaviourNode* BehaviourNode::RefuseChildIndex() const
{
    BR_CHECK(false && "index >= 0 && index < data->EnabledChildCount");
    return nullptr;
}

// Parent is not among the registered properties, so loading does not restore it; this rebuilds the
// links from the Children lists.
void BehaviourNode::LinkParents()
{
    for (BehaviourNode* child : Children)
        if (child)
        {
            child->Parent = this;
            child->LinkParents();
        }
}

// ---------------------------------------------------------------------------
// BehaviourTree

RTTI_IMPLEMENT_BUILDER(BehaviourTree, (void)0, "RTTIPropertiesBase", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<BehaviourTree>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<BehaviourTree>))
RTTIPropertyManager* BehaviourTree::GetPropertyManager() const { return BuildPropertyManager(); }

void BehaviourTree::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BehaviourTree C;
    m->AddNameStringProperty("Tree Name", &C::TreeName, 0x100, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyObjectPointer<BehaviourNode>>("Root", &C::Root, 0, nullptr, nullptr);
}

BehaviourTree::~BehaviourTree()
{
    // The tree owns its root, and deleting that takes every node and listener below with it.
    delete Root;
    Root = nullptr;
}

void BehaviourTree::InvalidateSafePointers()
{
    RTTIPropertiesBase::InvalidateSafePointers();
    if (Root)
        Root->InvalidateSafePointers();
}

void BehaviourTree::CheckInvalidated()
{
    RTTIPropertiesBase::CheckInvalidated();
    if (Root)
        Root->CheckInvalidated();
}

void BehaviourTree::OnAfterDeserialize(uint32_t flags)
{
    RTTIPropertiesBase::OnAfterDeserialize(flags);
    if (Root)
    {
        // The root must have no parent, as its destructor would otherwise try to leave that
        // parent's list.
        Root->Parent = nullptr;
        Root->LinkParents();
    }
}

BehaviourStatus BehaviourTree::Tick(BehaviourTreeContext* context)
{
    // Returns before the timer starts, so each StartTimer keeps its matching StopTimer, and
    // LastStatus is left as it was.
    if (!Root || !context)
        return BEHAVIOUR_FAILURE;
    gProfiler.StartTimer(PROFILE_BTTICK, PROFILERTHREAD_GAME);
    BehaviourStatus status;
    // A run in progress goes straight on with Execute; the condition guards only the start of a
    // new run.
    if (context->LastStatus == BEHAVIOUR_RUNNING)
        status = Root->Execute(context, 0);
    else
    {
        // Any result other than success becomes the status of the tick, and the root is not
        // executed.
        status = Root->CheckCondition(context, 0);
        if (status == BEHAVIOUR_SUCCESS)
            status = Root->Execute(context, 0);
    }
    context->LastStatus = status;
    gProfiler.StopTimer(PROFILE_BTTICK, PROFILERTHREAD_GAME);
    return status;
}

BehaviourStatus BehaviourTree::CheckCondition(BehaviourTreeContext* context)
{
    return Root ? Root->CheckCondition(context, 0) : BEHAVIOUR_FAILURE;
}

bool BehaviourTree::IsInterruptible(BehaviourTreeContext* context)
{
    // A tree without a root reports itself interruptible, though its Tick and CheckCondition fail.
    return Root ? Root->IsBranchInterruptible(context, 0) : true;
}

// One list shared by all trees, holding the roots whose size is being worked out. Every push needs
// its matching pop, and two threads must not size trees at the same time.
DynArray<const BehaviourNode*>& BehaviourTree::GetLinkWalk()
{
    static DynArray<const BehaviourNode*> walk;
    return walk;
}

// Makes the buffer fit GetTotalDataSize and clears it. Zeroing also wipes any ChildOrder pointers
// still in the buffer, so a context that was in use has to go through ReleaseContext first or
// those arrays leak.
void BehaviourTree::SizeContextData(BehaviourTreeContext* context)
{
    int size = 0;
    if (Root)
    {
        DynArray<const BehaviourNode*>& walk = GetLinkWalk();
        walk.Add(Root);
        size = Root->GetTotalDataSize();
        walk.Remove(walk.Size() - 1);
    }
    if (size > context->Data.GetMaxSize())
        context->Data.SetMaxSize(size);
    context->Data.Resize(size);
    if (size)
        std::memset(context->Data.GetData(), 0, static_cast<size_t>(size));
}

void BehaviourTree::AssignContextDataIndices(BehaviourTreeContext* context)
{
    int counter = 0;
    if (Root)
        Root->AssignContextDataIndex(context, counter);
}

void BehaviourTree::InitContext(BehaviourTreeContext* context)
{
    if (!Root)
        return;
    // Space past the tree's own blocks starts at GetTreeDataSize, while the buffer was sized by
    // GetTotalDataSize, so whatever a node claims there must be included in that total. The whole
    // tree is initialised before the first node is reset.
    Root->InitContextDataRecursive(context, 0, Root->GetTreeDataSize());
    Root->ResetContextDataRecursive(context, 0);
}

void BehaviourTree::ReleaseContext(BehaviourTreeContext* context)
{
    if (Root)
        Root->ReleaseContextData(context, 0);
}

void BehaviourTree::PrefetchLinkedTemplates()
{
    if (Root)
        Root->PrefetchLinkedTemplates();
}

void BehaviourTree::BuildContext(BehaviourTreeContext* context)
{
    // A context built again after a release starts over like a new one: the
    // first tick asks the root's condition.
    context->LastStatus = BEHAVIOUR_FAILURE;
    context->InterruptRequested = false;
    // InitContext must come last: CheckContextData refuses a node's block until the buffer is
    // large enough and the node has its index.
    SizeContextData(context);
    AssignContextDataIndices(context);
    InitContext(context);
}
