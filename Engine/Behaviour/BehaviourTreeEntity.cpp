/*
 * Registers the behaviour-tree template type at start-up and implements the template that owns the
 * trees and the entity that runs one of them. The entity looks a tree up by name in its template,
 * has the template bind its nodes, then builds a context through which later ticks, condition
 * checks and interrupt questions go. Tree and context belong together: a context has to be
 * released through the tree that built it, so each change of tree releases first and builds
 * afterwards.
 */
#include "Engine/Behaviour/BehaviourTreeEntity.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
// Entity type 14 is the behaviour-tree template; the entry must still be free.
bool RegisterTemplateType()
{
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(ENTITY_BEHAVIOUR_TREE) == nullptr &&
              "entry.className==NULL");
    TemplateRegister::GetInstance().Register(ENTITY_BEHAVIOUR_TREE, ENTITY_NULL, "BehaviourTreeTemplate");
    return true;
}
// The flag exists for its initialiser, which makes the registration run during static
// initialisation.
[[maybe_unused]] const bool BehaviourTreeTemplateTypeRegistered = RegisterTemplateType();
}  // namespace

// ---------------------------------------------------------------------------
// BehaviourTreeTemplate

RTTI_IMPLEMENT_CLASS(BehaviourTreeTemplate, EntityTemplate, "Template holding named behaviour trees")

void BehaviourTreeTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<BehaviourTree>>(
        "Trees", &BehaviourTreeTemplate::Trees, 0, nullptr, "The template's trees");
}

BehaviourTreeTemplate::BehaviourTreeTemplate() { Type = ENTITY_BEHAVIOUR_TREE; }

BehaviourTreeTemplate::~BehaviourTreeTemplate()
{
    for (BehaviourTree* tree : Trees)
        delete tree;
    Trees.Reset();
}

// Trees without a name are passed over, so no lookup returns them. With duplicate names the
// earlier entry in Trees wins.
BehaviourTree* BehaviourTreeTemplate::FindTree(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    for (BehaviourTree* tree : Trees)
        if (tree && !tree->TreeName.IsEmpty() && std::strcmp(tree->TreeName.GetText(), name) == 0)
            return tree;
    return nullptr;
}

void BehaviourTreeTemplate::BindTrees()
{
    // A nested call returns at once; the outer loop still reaches the remaining trees.
    if (Binding)
        return;
    Binding = true;
    for (BehaviourTree* tree : Trees)
        if (tree && tree->Root)
            tree->Root->BindTemplate(this);
    Binding = false;
}

Entity* BehaviourTreeTemplate::CreateEntity() { return new BehaviourTreeEntity(); }

void BehaviourTreeTemplate::LoadDependencies()
{
    for (BehaviourTree* tree : Trees)
        if (tree)
            tree->PrefetchLinkedTemplates();
}

namespace
{
// Counts node itself, then recurses into its children. node must not be null, which is why callers
// test it first. Classes are told apart by the address of their property manager: a root with two
// children of one other class gives 3 nodes and 2 classes.
void CountBelow(const BehaviourNode* node, int& nodes, DynArray<const RTTIPropertyManager*>& classes)
{
    ++nodes;
    const RTTIPropertyManager* manager = node->GetPropertyManager();
    if (classes.Find(manager) < 0)
        classes.Add(manager);
    for (const BehaviourNode* child : node->Children)
        if (child)
            CountBelow(child, nodes, classes);
}
}  // namespace

void BehaviourTreeTemplate::CountNodes(int& nodes, int& classes) const
{
    nodes = 0;
    DynArray<const RTTIPropertyManager*> seen;
    for (const BehaviourTree* tree : Trees)
        if (tree && tree->Root)
            CountBelow(tree->Root, nodes, seen);
    classes = seen.Size();
}

// The base class reads first, because the counts are taken from the loaded Trees. A failed read is
// passed on without a log line.
bool BehaviourTreeTemplate::LoadBinary()
{
    if (!EntityTemplate::LoadBinary())
        return false;
    int nodes = 0;
    int classes = 0;
    CountNodes(nodes, classes);
    GameConsole::Print(1, 3, "Behaviour tree template %s: %d tree(s), %d node(s) of %d class(es)", GetName(),
                       Trees.Size(), nodes, classes);
    return true;
}

void BehaviourTreeTemplate::InvalidateSafePointers()
{
    EntityTemplate::InvalidateSafePointers();
    for (BehaviourTree* tree : Trees)
        if (tree)
            tree->InvalidateSafePointers();
}

void BehaviourTreeTemplate::CheckInvalidated()
{
    EntityTemplate::CheckInvalidated();
    for (BehaviourTree* tree : Trees)
        if (tree)
            tree->CheckInvalidated();
}

// ---------------------------------------------------------------------------
// BehaviourTreeEntity

RTTI_IMPLEMENT_BUILDER(BehaviourTreeEntity, Entity::BuildPropertyManager(), "Entity", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<BehaviourTreeEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<BehaviourTreeEntity>))
RTTIPropertyManager* BehaviourTreeEntity::GetPropertyManager() const { return BuildPropertyManager(); }

void BehaviourTreeEntity::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

BehaviourTreeEntity::~BehaviourTreeEntity() { ReleaseContext(); }

// Null when the entity has no template or one of another class; callers have to test for it.
BehaviourTreeTemplate* BehaviourTreeEntity::GetTreeTemplate() const
{
    return dynamic_cast<BehaviourTreeTemplate*>(GetTemplate());
}

// Does nothing without a context, so it can be called repeatedly. The tree works on the context
// and therefore gets it before the delete.
void BehaviourTreeEntity::ReleaseContext()
{
    if (!Context)
        return;
    // Without its tree the nodes are not told; the memory goes all the same.
    if (BehaviourTree* tree = Tree.Get())
        tree->ReleaseContext(Context);
    delete Context;
    Context = nullptr;
}

// Expects Context to be null, since the pointer is overwritten without a delete. Without a tree it
// stays null, and Tick then answers FAILURE.
void BehaviourTreeEntity::BuildContext()
{
    BehaviourTree* tree = Tree.Get();
    BehaviourTreeTemplate* treeTemplate = GetTreeTemplate();
    if (!tree)
        return;
    if (treeTemplate)
        treeTemplate->BindTrees();
    Context = new BehaviourTreeContext();
    // Owner is set before the tree sees the context, so it is already there while the tree builds
    // its data.
    Context->Owner = this;
    tree->BuildContext(Context);
}

void BehaviourTreeEntity::SetTree(const char* name)
{
    BehaviourTreeTemplate* treeTemplate = GetTreeTemplate();
    if (!BR_CHECK(treeTemplate && "Template"))
        return;
    // Must come before Tree changes, or the old context would be handed to the new tree. Without a
    // template the method has already returned and the old tree keeps running.
    ReleaseContext();
    TreeName = NameString(name);
    Tree = treeTemplate->FindTree(name);
    BuildContext();
}

void BehaviourTreeEntity::ClearTree()
{
    if (Context)
    {
        ReleaseContext();
        Tree.Reset();
    }
    Paused = false;
}

void BehaviourTreeEntity::Pause()
{
    if (HasTree())
        Paused = true;
}

void BehaviourTreeEntity::Resume()
{
    if (HasTree())
        Paused = false;
}

void BehaviourTreeEntity::RestartTree()
{
    if (!HasTree())
        return;
    ReleaseContext();
    BuildContext();
    Paused = false;
}

BehaviourStatus BehaviourTreeEntity::Tick()
{
    BehaviourTree* tree = Tree.Get();
    if (!tree || !Context || Paused)
        return BEHAVIOUR_FAILURE;
    return tree->Tick(Context);
}

// Unlike Tick, this ignores Paused: a paused tree still answers for its condition.
BehaviourStatus BehaviourTreeEntity::CheckTreeCondition()
{
    BehaviourTree* tree = Tree.Get();
    if (!tree || !Context)
        return BEHAVIOUR_FAILURE;
    return tree->CheckCondition(Context);
}

bool BehaviourTreeEntity::IsTreeInterruptible()
{
    BehaviourTree* tree = Tree.Get();
    // With nothing running there is nothing to protect, so the answer is yes.
    if (!tree || !Context)
        return true;
    return tree->IsInterruptible(Context);
}
