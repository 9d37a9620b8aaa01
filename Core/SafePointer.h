// Weak references: a SafePointer reads null as soon as its target is destroyed.
#pragma once

#include <cstdint>
#include <type_traits>

class SafePointerRoot;

// The shared cell between an object and its weak references. Nodes come from
// one global pool guarded by one lock, so objects may be created and destroyed
// on any thread. AddRef and the decrement of Release are plain updates: one
// node's references are taken and dropped on one thread at a time.
struct SafePointerNode
{
    SafePointerRoot* Object;  // null once the target is gone
    int32_t ReferenceCount;   // one for the living target, one per SafePointer

    void AddRef() { ++ReferenceCount; }
    // At 0 the node goes back to the pool.
    void Release();

    // A node from the pool for `object`, holding the object's reference.
    static SafePointerNode* Create(SafePointerRoot* object);
    // Nodes taken from the pool and not yet returned (a statistic).
    static int32_t GetLiveNodeCount();
};

// Base of every object that may be referred to weakly.
class SafePointerRoot
{
public:
    SafePointerRoot() = default;
    // A copy is a new object: no node, no owners.
    SafePointerRoot(const SafePointerRoot&) {}
    SafePointerRoot& operator=(const SafePointerRoot&) { return *this; }
    // Reports when owners still share the object, then invalidates its weak
    // references whatever the outcome. An object never shared nor referred
    // to (most of them) goes without a call.
    virtual ~SafePointerRoot()
    {
        if (Node || ReferenceCount != 0)
            Retire();
    }

    // Every weak reference to the object reads null from now on.
    virtual void InvalidateSafePointers();
    // Reports "SafePointerRoot has not been invalidated." while a node is held.
    virtual void CheckInvalidated();

    // The object's node, created on first use.
    SafePointerNode* GetNode();
    bool HasSafePointerNode() const { return Node != nullptr; }

    // Number of owners sharing the object; it must not be destroyed while
    // this is above 0. Owners count it up and down themselves.
    int32_t ReferenceCount = 0;

private:
    // The destructor's report and invalidation.
    void Retire();

    SafePointerNode* Node = nullptr;
};

// Weak reference to a T (derived from SafePointerRoot); one pointer wide.
// Reading costs two loads and no lock.
template <typename T>
class SafePointer
{
public:
    SafePointer() = default;
    SafePointer(T* target) { Attach(target); }
    SafePointer(const SafePointer& other) : Node(other.Node)
    {
        if (Node)
            Node->AddRef();
    }
    template <typename U, typename = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
    SafePointer(const SafePointer<U>& other) : Node(other.GetNode())
    {
        if (Node)
            Node->AddRef();
    }
    SafePointer(SafePointer&& other) noexcept : Node(other.Node) { other.Node = nullptr; }
    ~SafePointer()
    {
        if (Node)
            Node->Release();
    }

    SafePointer& operator=(T* target)
    {
        SafePointerNode* old = Node;
        Node = nullptr;
        Attach(target);
        if (old)
            old->Release();
        return *this;
    }
    SafePointer& operator=(const SafePointer& other)
    {
        // Take the new reference first: both may share the last reference.
        if (other.Node)
            other.Node->AddRef();
        if (Node)
            Node->Release();
        Node = other.Node;
        return *this;
    }
    SafePointer& operator=(SafePointer&& other) noexcept
    {
        if (this != &other)
        {
            if (Node)
                Node->Release();
            Node = other.Node;
            other.Node = nullptr;
        }
        return *this;
    }

    // The target, or null when none was set or it was destroyed.
    T* Get() const { return (Node && Node->Object) ? static_cast<T*>(Node->Object) : nullptr; }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

    // Points at the target (nothing for null): the reference held is
    // dropped, the target's node taken and referenced.
    void AssignObject(T* target) { *this = target; }

    // Drops the reference; reads null afterwards.
    void Reset()
    {
        if (Node)
            Node->Release();
        Node = nullptr;
    }

    SafePointerNode* GetNode() const { return Node; }

private:
    void Attach(T* target)
    {
        if (!target)
            return;
        Node = static_cast<SafePointerRoot*>(target)->GetNode();
        Node->AddRef();
    }

    SafePointerNode* Node = nullptr;
};
