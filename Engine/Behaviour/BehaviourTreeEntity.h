// Behaviour trees as templates and entities: a BehaviourTreeTemplate (entity
// type 14) holds named trees; a BehaviourTreeEntity made from it runs one of
// them over a context of its own and ticks it on request. Game thread only.
#pragma once

#include "Engine/Behaviour/BehaviourTree.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

class BehaviourTreeTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(BehaviourTreeTemplate)

public:
    BehaviourTreeTemplate();
    // Deletes every tree.
    ~BehaviourTreeTemplate() override;

    // The first tree whose name is exactly this one; null for an empty name.
    BehaviourTree* FindTree(const char* name) const;
    // Hands this template to every tree's nodes (guarded against re-entry).
    void BindTrees();

    const char* GetClassName() const override { return "BehaviourTreeTemplate"; }
    const char* GetEntityClassName() const override { return "BehaviourTreeEntity"; }
    Entity* CreateEntity() override;
    // Root links load the templates they name.
    void LoadDependencies() override;
    // After the data is read, logs the template's trees, nodes and node
    // classes (one line per loaded template).
    bool LoadBinary() override;
    // Nodes of every tree, and the classes among them.
    void CountNodes(int& nodes, int& classes) const;
    void InvalidateSafePointers() override;
    void CheckInvalidated() override;

    DynArray<BehaviourTree*> Trees;  // owned; entries may be empty
    bool Binding = false;
};

class BehaviourTreeEntity : public Entity
{
    RTTI_DECLARE_CLASS(BehaviourTreeEntity)

public:
    BehaviourTreeEntity() = default;
    // Releases the context.
    ~BehaviourTreeEntity() override;

    // Releases the current instance and starts the named tree of the
    // entity's template (none when the template has no such tree). Paused is
    // kept.
    void SetTree(const char* name);
    void ClearTree();
    void Pause();
    void Resume();
    // Aborts the running instance and starts the same tree from scratch.
    void RestartTree();
    // FAILURE without a tree or while paused.
    BehaviourStatus Tick();
    BehaviourStatus CheckTreeCondition();
    bool IsTreeInterruptible();
    void SetDebug(bool debug) { DebugMode = debug; }

    const NameString& GetTreeName() const { return TreeName; }
    BehaviourTree* GetTree() const { return Tree.Get(); }
    BehaviourTreeContext* GetContext() const { return Context; }
    bool IsPaused() const { return Paused; }
    bool IsDebug() const { return DebugMode; }
    bool HasTree() const { return Tree.Get() != nullptr; }

private:
    BehaviourTreeTemplate* GetTreeTemplate() const;
    void ReleaseContext();
    void BuildContext();

    NameString TreeName;
    SafePointer<BehaviourTree> Tree;
    BehaviourTreeContext* Context = nullptr;  // owned
    bool DebugMode = false;
    bool Paused = false;
};
