/*
 * Implements decorators that steer one child. The first group runs its child at the decorator's
 * own context offset and alters when it may start, which status it reports or which speaker table
 * it sees. The root decorators instead run the root of another tree, whose nodes may be shared by
 * several links, so each link keeps its own LinkedOffset in the context and passes that on.
 * Binding sets the template and clears the cut flag, sizing finds cycles, and only then may
 * indices be assigned and blocks initialised, reset and executed. Speaker tables belong to the
 * context, from the reset to the release.
 */
#include "Engine/Behaviour/BehaviourTreeDecorators.h"

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RandomSeed.h"
#include "Engine/Behaviour/BehaviourTreeArrayProperty.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
// The property manager takes its extra argument as an untyped, non-const pointer, hence the two
// casts.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

const char TEMPLATE_FOLDER[] = "Templates";
}  // namespace

// ---------------------------------------------------------------------------
// BTTaskDummyDecorator

RTTI_IMPLEMENT_CLASS(BTTaskDummyDecorator, BehaviourNode, "Passes its child through")

void BTTaskDummyDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

// ---------------------------------------------------------------------------
// BTTaskRandomDecorator

RTTI_IMPLEMENT_CLASS(BTTaskRandomDecorator, BehaviourNode, "Lets its child start with a given probability")

void BTTaskRandomDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Probability", &BTTaskRandomDecorator::Probability, 0x80000, nullptr, nullptr);
}

BehaviourStatus BTTaskRandomDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // The draw is made before Probability is looked at, so each check advances the shared
    // generator, even at 0 or 100 percent.
    const float x = gRandomSeed.CongruentialRandom() * 100.0f;
    const float p = ReadBoundFloat(context, "Probability", Probability);
    // The comparison is strict: a draw of 0.5 gives x = 50, which fails against the default 50,
    // while 0.49 passes.
    return x < p ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// BTTaskChangeStateDecorator

const char* const BTTaskChangeStateDecorator::ReturnStateNames[] = {"Default", "Invert", "Success", "Failure", nullptr};

RTTI_IMPLEMENT_CLASS(BTTaskChangeStateDecorator, BehaviourNode, "Maps the statuses its child reports")

void BTTaskChangeStateDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskChangeStateDecorator C;
    m->AddEnumProperty("Condition return state", &C::ConditionReturnState, 0x80, Names(ReturnStateNames), nullptr);
    m->AddEnumProperty("Execution return state", &C::ExecutionReturnState, 0x80, Names(ReturnStateNames), nullptr);
}

// Invert turns every status other than SUCCESS into SUCCESS, RUNNING included, and the two fixed
// modes ignore the status altogether. A caller that must keep RUNNING has to hold it back, as
// Execute does. STATE_DEFAULT and unknown modes return the status unchanged.
BehaviourStatus BTTaskChangeStateDecorator::Map(uint32_t mode, BehaviourStatus status)
{
    switch (mode)
    {
    case STATE_INVERT:
        return status == BEHAVIOUR_SUCCESS ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
    case STATE_SUCCESS:
        return BEHAVIOUR_SUCCESS;
    case STATE_FAILURE:
        return BEHAVIOUR_FAILURE;
    default:
        return status;
    }
}

BehaviourStatus BTTaskChangeStateDecorator::Execute(BehaviourTreeContext* context, int offset)
{
    const BehaviourStatus r = BTTaskDecoratorBase::Execute(context, offset);
    // Only a finished status is mapped. With STATE_SUCCESS a RUNNING child would otherwise be
    // reported as done while it still has work to do.
    return r == BEHAVIOUR_RUNNING ? r : Map(ExecutionReturnState, r);
}

// Only the child's answer is mapped. A decorator without enabled children, or one whose own
// condition does not succeed, reports that as it is, so STATE_SUCCESS can't make an empty
// decorator ready.
BehaviourStatus BTTaskChangeStateDecorator::CheckCondition(BehaviourTreeContext* context, int offset)
{
    if (GetChildCount(context, offset) == 0)
        return BEHAVIOUR_FAILURE;
    const BehaviourStatus r = OnCheckCondition(context, offset);
    if (r != BEHAVIOUR_SUCCESS)
        return r;
    BehaviourNode* child = GetChild(context, offset, 0);
    // A null child counts as a FAILURE that is still mapped, so under Invert it becomes SUCCESS.
    return Map(ConditionReturnState, child ? child->CheckCondition(context, offset) : BEHAVIOUR_FAILURE);
}

// ---------------------------------------------------------------------------
// BTTaskAlwaysTrueActionDecorator

RTTI_IMPLEMENT_CLASS(BTTaskAlwaysTrueActionDecorator, BehaviourNode, "Reports success where its child failed")

void BTTaskAlwaysTrueActionDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

// Only the execution result is changed: RUNNING passes through, and the condition check is left to
// the base class, so a child that isn't ready is not turned into a success here.
BehaviourStatus BTTaskAlwaysTrueActionDecorator::Execute(BehaviourTreeContext* context, int offset)
{
    const BehaviourStatus r = BTTaskDecoratorBase::Execute(context, offset);
    return r == BEHAVIOUR_FAILURE ? BEHAVIOUR_SUCCESS : r;
}

// ---------------------------------------------------------------------------
// BehaviourTreePropertySpeaker

RTTI_IMPLEMENT_CLASS(BehaviourTreePropertySpeaker, RTTIPropertiesBase, "A speaker variable and its value")

void BehaviourTreePropertySpeaker::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BehaviourTreePropertySpeaker C;
    m->AddNameStringProperty("Listener", &C::Listener, 0x80, nullptr, "Speaker variable");
    m->AddNameStringProperty("Value", &C::Value, 0x100, nullptr, "Its value, as text");
}

// Needs Owner, which BindListeners of the owning decorator sets; before that the only choice
// offered is "Error".
void BehaviourTreePropertySpeaker::GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices)
{
    if (RTTICompareNoCase(propertyName, "Listener") != 0)
        return RTTIPropertiesBase::GetChoicesForProperty(propertyName, choices);
    if (!Owner)
    {
        choices.Add(NameString("Error"));
        return;
    }
    // The array may already hold entries, so "nothing found" is judged by its growth and not by
    // its being empty.
    const int before = choices.Size();
    Owner->GatherChildSpeakerVariables(choices);
    if (choices.Size() == before)
        choices.Add(NameString("Empty"));
}

// ---------------------------------------------------------------------------
// BTTaskChangePropertyDecorator

RTTI_IMPLEMENT_CLASS(BTTaskChangePropertyDecorator, BehaviourNode, "Gives the subtree below it its own speaker values")

void BTTaskChangePropertyDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<BehaviourTreeArrayProperty<BehaviourTreePropertySpeaker>>(
        "Speakers", &BTTaskChangePropertyDecorator::Speakers, 0x110000, nullptr, nullptr);
}

// The decorator owns its speaker records. Null entries are harmless to delete, though the other
// loops have to skip them.
BTTaskChangePropertyDecorator::~BTTaskChangePropertyDecorator()
{
    for (BehaviourTreePropertySpeaker* speaker : Speakers)
        delete speaker;
    Speakers.Reset();
}

void BTTaskChangePropertyDecorator::InvalidateSafePointers()
{
    BTTaskDecoratorBase::InvalidateSafePointers();
    for (BehaviourTreePropertySpeaker* speaker : Speakers)
        if (speaker)
            speaker->InvalidateSafePointers();
}

// Besides the base binding, gives each speaker its way back to this decorator, through which it
// lists the variables used in the subtree.
void BTTaskChangePropertyDecorator::BindListeners()
{
    BTTaskDecoratorBase::BindListeners();
    for (BehaviourTreePropertySpeaker* speaker : Speakers)
        if (speaker)
            speaker->Owner = this;
}

// Stops at this decorator and does not descend: the subtree sees only the inner table, so the
// outer variables needed from here up are just those its listeners read.
void BTTaskChangePropertyDecorator::GatherSpeakerVariables(DynArray<NameString>& names) const
{
    for (const BehaviourTreePropertyListener* listener : Listeners)
        if (listener && !listener->Listener.IsEmpty() && !names.Contains(listener->Listener))
            names.Add(listener->Listener);
}

// A listener's Property names a variable of the inner table here, so the bindable names are the
// speaker variables used below, not properties of the decorator.
void BTTaskChangePropertyDecorator::GetBindableProperties(DynArray<NameString>& names) const
{
    GatherChildSpeakerVariables(names);
}

// ResetOwnData deletes whatever Table points to, so it must be null before the first reset.
void BTTaskChangePropertyDecorator::InitContextData(BehaviourTreeContext* context, int offset)
{
    BTTaskDecoratorBase::InitContextData(context, offset);
    if (BTTaskChangePropertyData* data = GetOwnData<BTTaskChangePropertyData>(context, offset))
    {
        data->Table = nullptr;
        data->Saved = nullptr;
    }
}

// Replaces the table with an empty one. The old table must not be the context's active one at this
// point, or ActiveSpeakers would be left pointing at freed memory.
void BTTaskChangePropertyDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (BTTaskChangePropertyData* data = GetOwnData<BTTaskChangePropertyData>(context, offset))
    {
        delete data->Table;
        data->Table = new BehaviourTreeSpeakerValues();
    }
}

// Rebuilds the inner table and makes it the active one. Each call must be paired with
// RestoreSpeakers before the next: a second call in between would store the inner table itself in
// Saved and lose the outer one.
void BTTaskChangePropertyDecorator::ApplySpeakers(BehaviourTreeContext* context, int offset)
{
    BTTaskChangePropertyData* data = GetOwnData<BTTaskChangePropertyData>(context, offset);
    if (!data || !data->Table)
        return;
    BehaviourTreeSpeakerValues* saved = context->ActiveSpeakers;
    data->Saved = saved;
    BehaviourTreeSpeakerValues& table = *data->Table;
    table.RemoveAll();
    for (const BehaviourTreePropertySpeaker* speaker : Speakers)
        if (speaker)
            table.Set(speaker->Listener, SpeakerValue(context, *speaker));
    // Forwarded values are set after the speakers' own. With Property "Speed" and Listener
    // "OuterSpeed", an outer OuterSpeed of 5 is set as Speed = 5; if the outer table has no such
    // entry, a speaker's value for Speed stays. Without an outer table nothing is forwarded.
    if (saved)
        for (const BehaviourTreePropertyListener* listener : Listeners)
        {
            if (!listener)
                continue;
            const int entry = saved->Find(listener->Listener.GetTextSafe());
            if (entry >= 0)
                table.Set(listener->Property, (*saved)[entry].Value);
        }
    // Switched last, so that SpeakerValue, which a derived class may override, still runs with the
    // outer table active.
    context->ActiveSpeakers = data->Table;
}

void BTTaskChangePropertyDecorator::RestoreSpeakers(BehaviourTreeContext* context, int offset)
{
    BTTaskChangePropertyData* data = GetOwnData<BTTaskChangePropertyData>(context, offset);
    // The same test as in ApplySpeakers keeps the pair balanced: where no table was installed,
    // Saved holds nothing to restore and ActiveSpeakers must stay untouched.
    if (!data || !data->Table)
        return;
    context->ActiveSpeakers = data->Saved;
    data->Saved = nullptr;
}

// The order matters: ApplySpeakers does nothing without a table, so the table is created first,
// and the children are reset while it is active so that they see the subtree's values.
void BTTaskChangePropertyDecorator::ResetContextDataRecursive(BehaviourTreeContext* context, int offset)
{
    ResetOwnData(context, offset);
    ApplySpeakers(context, offset);
    ResetContextData(context, offset);
    for (BehaviourNode* child : Children)
        child->ResetContextDataRecursive(context, offset);
    RestoreSpeakers(context, offset);
}

void BTTaskChangePropertyDecorator::OnContextRelease(BehaviourTreeContext* context, int offset)
{
    if (BTTaskChangePropertyData* data = GetOwnData<BTTaskChangePropertyData>(context, offset))
    {
        // If the release comes while this table is installed, the outer one is put back before the
        // delete, so the context never keeps a freed table. Clearing the pointers afterwards makes
        // a repeated release harmless.
        if (context->ActiveSpeakers == data->Table)
            context->ActiveSpeakers = data->Saved;
        delete data->Table;
        data->Table = nullptr;
        data->Saved = nullptr;
    }
}

// The inner table is active only for the length of this call, not between ticks of a RUNNING
// child. As it is rebuilt each time, changed outer values reach the running subtree on its next
// tick.
BehaviourStatus BTTaskChangePropertyDecorator::ExecuteChild(BehaviourTreeContext* context, int offset,
                                                            BehaviourNode* child)
{
    ApplySpeakers(context, offset);
    const BehaviourStatus c = child->Execute(context, offset);
    RestoreSpeakers(context, offset);
    return c;
}

BehaviourStatus BTTaskChangePropertyDecorator::CheckCondition(BehaviourTreeContext* context, int offset)
{
    if (GetChildCount(context, offset) == 0)
        return BEHAVIOUR_FAILURE;
    BehaviourNode* child = GetChild(context, offset, 0);
    if (!child)
        return BEHAVIOUR_FAILURE;
    // All early returns lie above this line, so every installed table is restored. The rejection
    // hook also runs before the restore and sees the inner values.
    ApplySpeakers(context, offset);
    const BehaviourStatus c = child->CheckCondition(context, offset);
    if (c == BEHAVIOUR_FAILURE)
        OnConditionRejected(context, offset);
    RestoreSpeakers(context, offset);
    return c;
}

// ---------------------------------------------------------------------------
// BTTaskRootDecoratorBase

BehaviourNode* BTTaskRootDecoratorBase::GetLinkedRoot() const
{
    // The other methods reach the linked tree through here, so this one flag is enough to make the
    // decorator behave as empty.
    if (LinkCut)
        return nullptr;
    const BehaviourTree* tree = GetLinkedTree();
    return tree ? tree->Root : nullptr;
}

// Ignores whether the root is disabled, unlike GetChild.
BehaviourNode* BTTaskRootDecoratorBase::GetRawChild(int index) const
{
    (void)index;
    return GetLinkedRoot();
}

int BTTaskRootDecoratorBase::GetChildCount(BehaviourTreeContext* context, int offset) const
{
    (void)offset;
    const BehaviourNode* root = GetLinkedRoot();
    return root && !root->IsDisabled(context) ? 1 : 0;
}

BehaviourNode* BTTaskRootDecoratorBase::GetChild(BehaviourTreeContext* context, int offset, int index) const
{
    (void)index;
    // Also requires a bound Template, so an unbound decorator hands out no child to run.
    return Template.Get() && GetChildCount(context, offset) == 1 ? GetLinkedRoot() : nullptr;
}

// Takes ownership even though it refuses: the child is deleted, and the caller must not use it
// after the false result. AddChild does the same.
bool BTTaskRootDecoratorBase::InsertChild(BehaviourNode* child)
{
    delete child;
    return false;
}

bool BTTaskRootDecoratorBase::AddChild(BehaviourNode* child)
{
    delete child;
    return false;
}

// Returns the decorator's own block plus everything the linked tree needs, links inside it
// included. A tree linked twice is counted twice, since each link gets its own area. Must run
// before indices are assigned or blocks initialised, because those steps follow links without
// looking for cycles.
int BTTaskRootDecoratorBase::GetTotalDataSize() const
{
    const int own = GetAlignedDataSize();
    const BehaviourNode* root = GetLinkedRoot();
    if (!root)
        return own;
    DynArray<const BehaviourNode*>& walk = BehaviourTree::GetLinkWalk();
    // The walk holds only the roots on the current path. Two links side by side to one tree are
    // therefore fine; only a root met again below itself closes a cycle.
    if (walk.Contains(root))
    {
        LinkCut = true;
        GameConsole::PrintError(BEHAVIOUR_CHANNEL_ERRORS, "Behaviour tree link \"%s\" closes a cycle; the link is cut",
                                Name.GetTextSafe());
        return own;
    }
    walk.Add(root);
    const int size = own + root->GetTotalDataSize();
    // Nested calls leave the list as they found it, so the last entry is the root added above.
    walk.Remove(walk.Size() - 1);
    return size;
}

// The linked tree is numbered from 0 and does not advance the caller's counter. Its nodes can be
// shared by several links, so their indices must be relative, and each link's offset tells the
// copies of their data apart.
void BTTaskRootDecoratorBase::AssignContextDataIndex(BehaviourTreeContext* context, int& counter)
{
    ContextDataIndex = counter;
    ContextDataSize = DpGetDataSize();
    counter += GetAlignedDataSize();
    if (BehaviourNode* root = GetLinkedRoot())
    {
        int linkedCounter = 0;
        root->AssignContextDataIndex(context, linkedCounter);
    }
}

void BTTaskRootDecoratorBase::InitContextData(BehaviourTreeContext* context, int offset)
{
    BTTaskBase::InitContextData(context, offset);
    if (BTTaskRootDecoratorData* data = GetOwnData<BTTaskRootDecoratorData>(context, offset))
        data->LinkedOffset = 0;
}

// Places the linked tree's blocks at the next free offset and returns the first offset after all
// that was used. With nextFreeOffset 200 and a linked tree of 120 bytes, LinkedOffset becomes 200
// and 320 is passed on as free for links inside that tree. An empty decorator reserves nothing.
int BTTaskRootDecoratorBase::InitContextDataRecursive(BehaviourTreeContext* context, int offset, int nextFreeOffset)
{
    InitContextData(context, offset);
    BTTaskRootDecoratorData* data = GetOwnData<BTTaskRootDecoratorData>(context, offset);
    if (!data)
        return nextFreeOffset;
    // The two must differ: an area starting at this decorator's own block would let the linked
    // nodes overwrite LinkedOffset.
    BR_ASSERT(!(ContextDataIndex+offset == nextFreeOffset ));
    data->LinkedOffset = nextFreeOffset;
    BehaviourNode* root = GetLinkedRoot();
    if (!root)
        return nextFreeOffset;
    return root->InitContextDataRecursive(context, nextFreeOffset, nextFreeOffset + root->GetTreeDataSize());
}

// Calls into the linked tree must use this offset and not the decorator's own, as the linked
// indices start at 0.
int BTTaskRootDecoratorBase::GetLinkedOffset(BehaviourTreeContext* context, int offset) const
{
    const BTTaskRootDecoratorData* data = GetOwnData<BTTaskRootDecoratorData>(context, offset);
    return data ? data->LinkedOffset : 0;
}

void BTTaskRootDecoratorBase::ResetContextDataRecursive(BehaviourTreeContext* context, int offset)
{
    if (BehaviourNode* root = GetLinkedRoot())
        root->ResetContextDataRecursive(context, GetLinkedOffset(context, offset));
    ResetOwnData(context, offset);
}

void BTTaskRootDecoratorBase::ReleaseContextData(BehaviourTreeContext* context, int offset)
{
    if (BehaviourNode* root = GetLinkedRoot())
        root->ReleaseContextData(context, GetLinkedOffset(context, offset));
    OnContextRelease(context, offset);
}

// Goes on into the linked tree, unlike the change-property decorator, because that tree runs with
// the same active speaker table.
void BTTaskRootDecoratorBase::GatherSpeakerVariables(DynArray<NameString>& names) const
{
    for (const BehaviourTreePropertyListener* listener : Listeners)
        if (listener && !listener->Listener.IsEmpty() && !names.Contains(listener->Listener))
            names.Add(listener->Listener);
    if (const BehaviourNode* root = GetLinkedRoot())
        root->GatherSpeakerVariables(names);
}

// The decorator can veto an interruption by itself; otherwise the linked tree decides, and an
// empty or disabled link never blocks one.
bool BTTaskRootDecoratorBase::IsBranchInterruptible(BehaviourTreeContext* context, int offset) const
{
    if (!IsInterruptible(context))
        return false;
    if (GetChildCount(context, offset) == 0)
        return true;
    const BehaviourNode* root = GetChild(context, offset, 0);
    return root ? root->IsBranchInterruptible(context, GetLinkedOffset(context, offset)) : true;
}

BehaviourStatus BTTaskRootDecoratorBase::Execute(BehaviourTreeContext* context, int offset)
{
    // Filtered before the linked root runs, so that the root meets the request only after this
    // decorator has dealt with it.
    FilterInterruptRequest(context);
    BehaviourNode* root = GetChildCount(context, offset) ? GetChild(context, offset, 0) : nullptr;
    if (!root)
        return BEHAVIOUR_FAILURE;
    return root->Execute(context, GetLinkedOffset(context, offset));
}

// Any result of the decorator's own condition other than SUCCESS becomes FAILURE; the linked root
// is asked only after it passes.
BehaviourStatus BTTaskRootDecoratorBase::CheckCondition(BehaviourTreeContext* context, int offset)
{
    BehaviourNode* root = GetChildCount(context, offset) ? GetChild(context, offset, 0) : nullptr;
    if (!root || OnCheckCondition(context, offset) != BEHAVIOUR_SUCCESS)
        return BEHAVIOUR_FAILURE;
    return root->CheckCondition(context, GetLinkedOffset(context, offset));
}

// ---------------------------------------------------------------------------
// BTTaskRootDecorator

RTTI_IMPLEMENT_CLASS(BTTaskRootDecorator, BehaviourNode, "Runs another tree of the same template in its place")

void BTTaskRootDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("TreeIndex", &BTTaskRootDecorator::TreeIndex, 0, nullptr, nullptr);
}

BehaviourTree* BTTaskRootDecorator::GetLinkedTree() const
{
    const BehaviourTreeTemplate* bound = Template.Get();
    // An index of -1 means no link; any other index outside the template's trees is treated alike.
    if (!bound || TreeIndex < 0 || TreeIndex >= bound->Trees.Size())
        return nullptr;
    return bound->Trees[TreeIndex];
}

void BTTaskRootDecorator::BindTemplate(BehaviourTreeTemplate* behaviourTemplate)
{
    // A new binding may lead elsewhere, so an earlier cut is dropped and the next sizing decides
    // again.
    LinkCut = false;
    Template = behaviourTemplate;
}

// Follows the links and, on coming back to a decorator already on the path, clears its TreeIndex.
// That lasts, whereas LinkCut ends with the next binding. For a decorator in tree 0 with TreeIndex
// 0, the first call adds it and walks the root; on reaching it again the index becomes -1. This
// method itself always returns true.
bool BTTaskRootDecorator::ValidateRootLinks(DynArray<BehaviourNode*>& visited)
{
    if (visited.Contains(this))
    {
        TreeIndex = -1;
        return true;
    }
    visited.Add(this);
    BehaviourNode* root = GetLinkedRoot();
    if (root && !root->ValidateRootLinks(visited))
        TreeIndex = -1;
    // Removed on the way out, so the list holds the current path only and the decorator may be
    // reached again by another route.
    visited.RemoveValue(this);
    return true;
}

// Keeps the link on the same tree when the list closes up. With TreeIndex 3, removing tree 1 gives
// 2, removing tree 3 gives -1 and removing tree 5 changes nothing.
void BTTaskRootDecorator::OnTreeRemoved(int treeIndex)
{
    if (TreeIndex == treeIndex)
        TreeIndex = -1;
    else if (TreeIndex > treeIndex)
        --TreeIndex;
}

// ---------------------------------------------------------------------------
// BTTaskRootLinkDecorator

RTTI_IMPLEMENT_CLASS(BTTaskRootLinkDecorator, BehaviourNode, "Runs a named tree of any template in its place")

void BTTaskRootLinkDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskRootLinkDecorator C;
    m->AddGUIDProperty("Template path", &C::TemplatePath, 0x200000,
                       const_cast<void*>(static_cast<const void*>(TEMPLATE_FOLDER)), nullptr);
    m->AddNameStringProperty("Tree name", &C::LinkedTreeName, 0, nullptr, nullptr);
}

// Returns null for the null GUID, which BindTemplate takes to mean the decorator's own template,
// and also when the template found is not a behaviour tree template.
BehaviourTreeTemplate* BTTaskRootLinkDecorator::FindLinkedTemplate() const
{
    if (TemplatePath == SimpleGUID::ZERO)
        return nullptr;
    return dynamic_cast<BehaviourTreeTemplate*>(gTemplateManager.FindTemplateByGUID(TemplatePath, true));
}

// The tree is looked up by name on each call and not cached, so no tree pointer can go stale here.
BehaviourTree* BTTaskRootLinkDecorator::GetLinkedTree() const
{
    const BehaviourTreeTemplate* bound = Template.Get();
    return bound ? bound->FindTree(LinkedTreeName.GetText()) : nullptr;
}

void BTTaskRootLinkDecorator::BindTemplate(BehaviourTreeTemplate* behaviourTemplate)
{
    LinkCut = false;
    if (TemplatePath == SimpleGUID::ZERO)
    {
        Template = behaviourTemplate;
        return;
    }
    BehaviourTreeTemplate* linked = FindLinkedTemplate();
    Template = linked;
    // The linked template's trees need binding too, since root decorators inside them hand out no
    // child until their own Template is set. The null GUID case returns earlier and binds no
    // further trees.
    if (linked)
        linked->BindTrees();
}

// Adds one entry per link, which is null when the GUID is null or no fitting template is found.
void BTTaskRootLinkDecorator::CollectLinkedTemplates(DynArray<BehaviourTreeTemplate*>& templates)
{
    templates.Add(FindLinkedTemplate());
}

// The lookup is made for its effect on the template manager; the result is not needed.
void BTTaskRootLinkDecorator::PrefetchLinkedTemplates() { FindLinkedTemplate(); }

// Does not follow the link, so a cycle through named links is left for GetTotalDataSize to cut.
bool BTTaskRootLinkDecorator::ValidateRootLinks(DynArray<BehaviourNode*>& visited)
{
    (void)visited;
    return true;
}
