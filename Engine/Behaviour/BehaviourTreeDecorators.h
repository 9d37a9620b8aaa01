// The engine's single-child decorators: gate a subtree by chance, change the
// statuses it reports, give it speaker values of its own, or pull in a whole
// other tree (root decorators), and the speaker record.
#pragma once

#include "Engine/Behaviour/BehaviourTreeTask.h"

class BTTaskChangePropertyDecorator;

// Passes its child through.
class BTTaskDummyDecorator : public BTTaskDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskDummyDecorator)
};

// Lets its child start with the given probability, drawn from the shared
// linear congruential generator on every condition check.
class BTTaskRandomDecorator : public BTTaskDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskRandomDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    float Probability = 50.0f;  // percent, bindable
};

// Maps the statuses that the child's condition and execution report.
class BTTaskChangeStateDecorator : public BTTaskDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskChangeStateDecorator)

public:
    enum : uint32_t
    {
        STATE_DEFAULT = 0,
        STATE_INVERT = 1,
        STATE_SUCCESS = 2,
        STATE_FAILURE = 3,
    };
    static const char* const ReturnStateNames[];
    static BehaviourStatus Map(uint32_t mode, BehaviourStatus status);

    BehaviourStatus Execute(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset) override;

    uint32_t ConditionReturnState = STATE_DEFAULT;
    uint32_t ExecutionReturnState = STATE_DEFAULT;
};

// Reports SUCCESS where its child's execution failed.
class BTTaskAlwaysTrueActionDecorator : public BTTaskDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskAlwaysTrueActionDecorator)

public:
    BehaviourStatus Execute(BehaviourTreeContext* context, int offset) override;
};

// One speaker variable that a change-property decorator sets.
class BehaviourTreePropertySpeaker : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(BehaviourTreePropertySpeaker)

public:
    // For "Listener": the speaker variables used below the owner ("Empty"
    // when none, "Error" without an owner).
    void GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices) override;

    BTTaskChangePropertyDecorator* Owner = nullptr;  // not owned
    NameString Listener;
    NameString Value;
};

// Own fields of BTTaskChangePropertyDecorator.
struct BTTaskChangePropertyData
{
    BehaviourTreeSpeakerValues* Table;  // owned, from the reset to the release
    BehaviourTreeSpeakerValues* Saved;  // the table active before
};

// Gives the subtree below it its own speaker values: while the subtree runs
// only this decorator's table is visible; the decorator's listeners forward
// outer variables into it (Property names the inner variable, Listener the
// outer one).
class BTTaskChangePropertyDecorator : public BTTaskDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskChangePropertyDecorator)

public:
    ~BTTaskChangePropertyDecorator() override;

    // Appended after the task hooks: installs the decorator's table.
    virtual void ApplySpeakers(BehaviourTreeContext* context, int offset);
    void RestoreSpeakers(BehaviourTreeContext* context, int offset);

    void InvalidateSafePointers() override;
    void BindListeners() override;
    void GatherSpeakerVariables(DynArray<NameString>& names) const override;
    void GetBindableProperties(DynArray<NameString>& names) const override;
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    void ResetContextDataRecursive(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    void OnContextRelease(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(BTTaskChangePropertyData)); }

    DynArray<BehaviourTreePropertySpeaker*> Speakers;  // owned

protected:
    BehaviourStatus ExecuteChild(BehaviourTreeContext* context, int offset, BehaviourNode* child) override;
    // The value a speaker supplies to the subtree: its own Value here; a
    // derived decorator may take it from elsewhere.
    virtual NameString SpeakerValue(BehaviourTreeContext* context, const BehaviourTreePropertySpeaker& speaker) const
    {
        (void)context;
        return speaker.Value;
    }
};

// Own field of the root decorators: where the linked tree's blocks start.
struct BTTaskRootDecoratorData
{
    int32_t LinkedOffset;
};

// What the two root decorators share: they run the root of a linked tree at
// an area of the context of its own, in their place; their own children and
// hooks are never used. A link that would close a cycle is cut when the
// context is sized (an error on channel 12) and leaves the decorator empty.
class BTTaskRootDecoratorBase : public BTTaskBase
{
public:
    // The tree the decorator links to, or null.
    virtual BehaviourTree* GetLinkedTree() const = 0;
    // The linked tree's root, or null (also for a cut link).
    BehaviourNode* GetLinkedRoot() const;

    BehaviourNode* GetRawChild(int index) const override;
    int GetRawChildCount() const override { return GetLinkedRoot() ? 1 : 0; }
    BehaviourNode* GetChild(BehaviourTreeContext* context, int offset, int index) const override;
    int GetChildCount(BehaviourTreeContext* context, int offset) const override;
    bool InsertChild(BehaviourNode* child) override;
    bool AddChild(BehaviourNode* child) override;
    void AssignContextDataIndex(BehaviourTreeContext* context, int& counter) override;
    int InitContextDataRecursive(BehaviourTreeContext* context, int offset, int nextFreeOffset) override;
    void ResetContextDataRecursive(BehaviourTreeContext* context, int offset) override;
    void ResetContextData(BehaviourTreeContext* context, int offset) override { (void)context, (void)offset; }
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    void GatherSpeakerVariables(DynArray<NameString>& names) const override;
    bool IsLeaf() const override { return !GetLinkedRoot(); }
    bool IsBranchInterruptible(BehaviourTreeContext* context, int offset) const override;
    int GetTreeDataSize() const override { return GetAlignedDataSize(); }
    int GetTotalDataSize() const override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(BTTaskRootDecoratorData)); }
    BehaviourStatus Execute(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset) override;
    void ReleaseContextData(BehaviourTreeContext* context, int offset) override;
    void FreeChildOrder(BehaviourTreeContext* context, int offset) override { (void)context, (void)offset; }
    void Abort(BehaviourTreeContext* context, int offset) override { (void)context, (void)offset; }

    SafePointer<BehaviourTreeTemplate> Template;

protected:
    int GetLinkedOffset(BehaviourTreeContext* context, int offset) const;

    // Set by sizing when the link closes a cycle; cleared by the next binding.
    mutable bool LinkCut = false;
};

// Runs tree "TreeIndex" of the same template.
class BTTaskRootDecorator : public BTTaskRootDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskRootDecorator)

public:
    BehaviourTree* GetLinkedTree() const override;
    void BindTemplate(BehaviourTreeTemplate* behaviourTemplate) override;
    bool ValidateRootLinks(DynArray<BehaviourNode*>& visited) override;
    void OnTreeRemoved(int treeIndex) override;

    int32_t TreeIndex = -1;
};

// Runs the tree "Tree name" of the template "Template path" (of its own
// template when the GUID is null).
class BTTaskRootLinkDecorator : public BTTaskRootDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskRootLinkDecorator)

public:
    BehaviourTree* GetLinkedTree() const override;
    void BindTemplate(BehaviourTreeTemplate* behaviourTemplate) override;
    void CollectLinkedTemplates(DynArray<BehaviourTreeTemplate*>& templates) override;
    void PrefetchLinkedTemplates() override;
    bool ValidateRootLinks(DynArray<BehaviourNode*>& visited) override;

    SimpleGUID TemplatePath;
    NameString LinkedTreeName;

private:
    BehaviourTreeTemplate* FindLinkedTemplate() const;
};
