// The behaviour-tree runtime: nodes, tree records, per-entity contexts and
// speaker values.
//
// Node objects are loaded once with their template and shared by every entity
// that runs the tree; nothing in them changes while trees run. Everything that
// belongs to one running instance lives in a BehaviourTreeContext: every
// run-time node operation takes the context and an offset, and the node's
// block starts at Data[ContextDataIndex + offset]. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"

class BehaviourNode;
class BehaviourTreeEntity;
class BehaviourTreeTemplate;

// Result of Execute and CheckCondition; for a condition, SUCCESS means the
// node may start now.
enum BehaviourStatus : int32_t
{
    BEHAVIOUR_SUCCESS = 0,
    BEHAVIOUR_FAILURE = 1,
    BEHAVIOUR_RUNNING = 2,
};

// Console channels of the tree runtime: plain output and errors.
enum : uint8_t
{
    BEHAVIOUR_CHANNEL_OUTPUT = 9,
    BEHAVIOUR_CHANNEL_ERRORS = 12,
};

// The 32-byte header of every node block; the class's own fields follow at
// byte 32. ChildOrder and EnabledChildCount are 16-bit, so composites may have
// more than 255 children.
struct BehaviourNodeData
{
    // -1: not running. A running task or decorator holds 1, a running
    // composite the position of its running child.
    int32_t State;
    // Owned (new[]): BehaviourChildren indices of the enabled children, in
    // order; null when every child is enabled.
    uint16_t* ChildOrder;
    uint16_t EnabledChildCount;
};
static_assert(sizeof(BehaviourNodeData) <= 32, "the node header holds 32 bytes");

constexpr int BEHAVIOUR_HEADER_SIZE = 32;

// The named text values that BTTaskChangePropertyDecorator supplies to the
// bound properties below it: entries sorted by name ignoring case (an empty
// name first). Two names that differ only in case stay two entries.
class BehaviourTreeSpeakerValues
{
public:
    struct Entry
    {
        NameString Name;
        NameString Value;
    };

    // Overwrites the value of an exactly equal name found just before the
    // sorted place, else inserts there.
    void Set(const NameString& name, const NameString& value);
    // The first entry equal to the name ignoring case, or -1.
    int Find(const char* name) const;
    bool Contains(const char* name) const { return Find(name) >= 0; }

    // The typed getters expect the variable to exist (callers test Contains).
    // An empty value logs "Speaker: "%s" has NULL value" on channel 12 and
    // reads as false or 0.
    bool GetBool(const char* name) const { return GetBoolAt(Find(name)); }
    int32_t GetInt(const char* name) const { return GetIntAt(Find(name)); }
    uint32_t GetUnsigned(const char* name) const { return static_cast<uint32_t>(GetIntAt(Find(name))); }
    float GetFloat(const char* name) const { return GetFloatAt(Find(name)); }
    const NameString& GetNameString(const char* name) const;
    // The value split at each ',' without trimming, as a new list of the
    // caller's own (any length).
    DynArray<NameString> GetNameStringList(const char* name) const;
    // Position of the first of the null-terminated names equal to the value; 0 when none is.
    uint32_t GetEnumIndex(const char* name, const char* const* names) const;

    // By index (from Find); -1 or out of range reads as false, 0 or empty.
    bool GetBoolAt(int index) const;
    int32_t GetIntAt(int index) const;
    float GetFloatAt(int index) const;

    // Removes every entry, keeping the storage.
    void RemoveAll() { Entries.Clear(); }
    // Removes every entry and frees the storage.
    void Clear() { Entries.Reset(); }

    int Size() const { return Entries.Size(); }
    const Entry& operator[](int index) const { return Entries[index]; }

private:
    // The value at index, or null (after the NULL-value message) when empty.
    const char* ValueForNumber(int index) const;

    DynArray<Entry> Entries;
};

// One running instance of one tree for one entity.
struct BehaviourTreeContext
{
    BehaviourTreeContext() = default;
    // Frees Data and a speaker table left installed at the top level.
    ~BehaviourTreeContext();
    BehaviourTreeContext(const BehaviourTreeContext&) = delete;
    BehaviourTreeContext& operator=(const BehaviourTreeContext&) = delete;

    DynArray<uint8_t> Data;  // every node block of the instance
    SafePointer<BehaviourTreeEntity> Owner;
    BehaviourTreeSpeakerValues* ActiveSpeakers = nullptr;  // not owned, null at the top
    bool InterruptRequested = false;
    BehaviourStatus LastStatus = BEHAVIOUR_FAILURE;
};

// Binds one property of its owner node to one speaker variable.
class BehaviourTreePropertyListener : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(BehaviourTreePropertyListener)

public:
    // For "Property": the owner's bindable properties (adjacent duplicates
    // removed), or "Error" without an owner.
    void GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices) override;

    BehaviourNode* Owner = nullptr;  // not owned
    NameString Property;             // name of the owner's property, as registered
    NameString Listener;             // speaker variable that supplies the value
};

// The base of every node of a tree. Owns its children and its listeners.
class BehaviourNode : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(BehaviourNode)

public:
    static const char* const BreakpointNames[];

    // Defaults and a newly generated GUID.
    BehaviourNode();
    // Leaves the parent's list, deletes the children (last first) and the listeners.
    ~BehaviourNode() override;
    BehaviourNode(const BehaviourNode&) = delete;
    BehaviourNode& operator=(const BehaviourNode&) = delete;

    void InvalidateSafePointers() override;
    void CheckInvalidated() override;

    // The node's operations, in their fixed order; the task layer appends its
    // hooks after them.
    virtual const char* GetClassName() const;
    virtual void BindListeners();
    virtual void CollectLinkedTemplates(DynArray<BehaviourTreeTemplate*>& templates);
    virtual BehaviourNode* GetRawChild(int index) const;
    virtual int GetRawChildCount() const { return Children.Size(); }
    virtual BehaviourNode* GetChild(BehaviourTreeContext* context, int offset, int index) const;
    virtual int GetChildCount(BehaviourTreeContext* context, int offset) const;
    // Refuse a null child, this node, or a node already below this one; a
    // child with another parent leaves that parent's list first.
    virtual bool InsertChild(BehaviourNode* child);
    virtual bool AddChild(BehaviourNode* child);
    virtual void AssignContextDataIndex(BehaviourTreeContext* context, int& counter);
    virtual int InitContextDataRecursive(BehaviourTreeContext* context, int offset, int nextFreeOffset);
    virtual void ResetContextDataRecursive(BehaviourTreeContext* context, int offset);
    virtual void ResetContextData(BehaviourTreeContext* context, int offset);
    virtual void InitContextData(BehaviourTreeContext* context, int offset);
    virtual void ReservedNodeHook() {}
    virtual void GatherSpeakerVariables(DynArray<NameString>& names) const;
    virtual void GatherChildSpeakerVariables(DynArray<NameString>& names) const;
    virtual void GetBindableProperties(DynArray<NameString>& names) const;
    virtual bool IsLeaf() const { return GetRawChildCount() == 0; }
    virtual bool IsInterruptible(BehaviourTreeContext* context) const;
    virtual bool IsBranchInterruptible(BehaviourTreeContext* context, int offset) const;
    virtual void BindTemplate(BehaviourTreeTemplate* behaviourTemplate);
    virtual int GetTreeDataSize() const;
    virtual int GetTotalDataSize() const;
    virtual int GetAlignedDataSize() const { return (DpGetDataSize() + 15) & ~15; }
    virtual int DpGetDataSize() const { return 0; }
    virtual BehaviourStatus Execute(BehaviourTreeContext* context, int offset);
    virtual BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset);
    virtual void ReleaseContextData(BehaviourTreeContext* context, int offset);
    virtual void ResetOwnData(BehaviourTreeContext* context, int offset) { (void)context, (void)offset; }
    virtual void OnContextRelease(BehaviourTreeContext* context, int offset) { (void)context, (void)offset; }
    virtual void Abort(BehaviourTreeContext* context, int offset) { (void)context, (void)offset; }
    virtual void FreeChildOrder(BehaviourTreeContext* context, int offset) { (void)context, (void)offset; }
    virtual bool ValidateRootLinks(DynArray<BehaviourNode*>& visited);
    virtual void OnTreeRemoved(int treeIndex);
    virtual uint32_t GetWeight(BehaviourTreeContext* context) const;
    virtual void PrefetchLinkedTemplates();
    virtual bool HasDebugInfo() const { return false; }
    virtual const char* GetDebugInfoName() const { return Name.GetTextSafe(); }
    virtual const char* GetDebugInfoLabel() const { return "Value"; }
    virtual void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const
    {
        (void)context, (void)labelAndValue;
    }
    virtual int GetExpandedDepth() const;
    virtual int GetCollapsedDepth() const;
    virtual void CollapseToDepth(int depth);
    virtual void ExpandToDepth(int depth);

    // Index of the first listener whose Property is exactly the name, or -1.
    int FindListenerIndex(const char* propertyName) const;
    // True when the node is this one or lies below it.
    bool IsAncestorOf(const BehaviourNode* node) const;
    bool IsDisabled(BehaviourTreeContext* context) const;
    bool ReadInterruptedProperty(BehaviourTreeContext* context) const;
    // The names of the properties with the bindable flag, the class's own first.
    void ListBindableProperties(DynArray<NameString>& names) const;

    // The speaker table and entry that a bound property reads, or null when
    // the node's own field applies.
    const BehaviourTreeSpeakerValues* FindBoundValue(BehaviourTreeContext* context, const char* propertyName,
                                                     int& entry) const;
    bool ReadBoundBool(BehaviourTreeContext* context, const char* propertyName, bool own) const;
    uint32_t ReadBoundUnsigned(BehaviourTreeContext* context, const char* propertyName, uint32_t own) const;
    int32_t ReadBoundInt(BehaviourTreeContext* context, const char* propertyName, int32_t own) const;
    float ReadBoundFloat(BehaviourTreeContext* context, const char* propertyName, float own) const;

    // The node's block in the context (null without a block), checking that
    // the context holds it. Inline for the sizes recorded when the context
    // was numbered; anything else takes the full check.
    uint8_t* GetContextData(BehaviourTreeContext* context, int offset) const
    {
        if (ContextDataIndex >= 0 && ContextDataSize >= 0 && context && offset >= 0 &&
            context->Data.Size() >= ContextDataIndex + ContextDataSize + offset)
            return context->Data.GetData() + ContextDataIndex + offset;
        return CheckContextData(context, offset);
    }
    BehaviourNodeData* GetNodeData(BehaviourTreeContext* context, int offset) const
    {
        return reinterpret_cast<BehaviourNodeData*>(GetContextData(context, offset));
    }
    // The class's own fields, 32 bytes into the block.
    template <class T>
    T* GetOwnData(BehaviourTreeContext* context, int offset) const
    {
        uint8_t* block = GetContextData(context, offset);
        return block ? reinterpret_cast<T*>(block + BEHAVIOUR_HEADER_SIZE) : nullptr;
    }

    // Parent links from the BehaviourChildren, recursively (after loading).
    void LinkParents();

    SimpleGUID GUID;
    BehaviourNode* Parent = nullptr;  // not owned
    NameString Name;
    NameString DevComments;
    DynArray<BehaviourNode*> Children;  // owned, BehaviourChildren
    int32_t ContextDataIndex = -1;
    // DpGetDataSize when ContextDataIndex was assigned; -1 before.
    int32_t ContextDataSize = -1;
    bool Interrupted = true;
    bool Disabled = false;
    bool Collapsed = false;
    uint32_t Weight = 1;
    uint32_t Breakpoint = 0;
    DynArray<BehaviourTreePropertyListener*> Listeners;  // owned

protected:
    // ChildOrder and EnabledChildCount of a composite (every child) or a
    // decorator (its first child only), read with the context's speakers.
    void BuildChildOrder(BehaviourTreeContext* context, int offset, bool firstChildOnly) const;
    void DeleteChildOrder(BehaviourTreeContext* context, int offset) const;
    BehaviourNode* GetOrderedChild(BehaviourTreeContext* context, int offset, int index) const
    {
        const BehaviourNodeData* data = GetNodeData(context, offset);
        if (data && index >= 0 && index < data->EnabledChildCount)
            return GetRawChild(data->ChildOrder ? data->ChildOrder[index] : index);
        return data ? RefuseChildIndex() : nullptr;
    }
    int GetOrderedChildCount(BehaviourTreeContext* context, int offset) const
    {
        const BehaviourNodeData* data = GetNodeData(context, offset);
        return data ? data->EnabledChildCount : 0;
    }
    // Puts the child first or last after the shared checks.
    bool PlaceChild(BehaviourNode* child, bool first);

private:
    // The full checks of GetContextData and GetOrderedChild, reported.
    uint8_t* CheckContextData(BehaviourTreeContext* context, int offset) const;
    BehaviourNode* RefuseChildIndex() const;
};

// One named tree of a template: its root node (owned, may be empty).
class BehaviourTree : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(BehaviourTree)

public:
    BehaviourTree() = default;
    ~BehaviourTree() override;
    BehaviourTree(const BehaviourTree&) = delete;
    BehaviourTree& operator=(const BehaviourTree&) = delete;

    void InvalidateSafePointers() override;
    void CheckInvalidated() override;
    // Links every node's Parent from the loaded children.
    void OnAfterDeserialize(uint32_t flags) override;

    // Root's CheckCondition while the last tick did not run, then Execute;
    // FAILURE without a Root (the context is not touched).
    BehaviourStatus Tick(BehaviourTreeContext* context);
    BehaviourStatus CheckCondition(BehaviourTreeContext* context);
    bool IsInterruptible(BehaviourTreeContext* context);
    void SizeContextData(BehaviourTreeContext* context);
    void AssignContextDataIndices(BehaviourTreeContext* context);
    void InitContext(BehaviourTreeContext* context);
    void ReleaseContext(BehaviourTreeContext* context);
    void PrefetchLinkedTemplates();

    // Sizes, numbers and initialises a context for this tree; its last
    // status and interrupt request start as in a new context.
    void BuildContext(BehaviourTreeContext* context);

    // The roots of the linked trees being walked by sizing (game thread):
    // a link to a root already on it would close a cycle.
    static DynArray<const BehaviourNode*>& GetLinkWalk();

    NameString TreeName;
    BehaviourNode* Root = nullptr;  // owned
};
