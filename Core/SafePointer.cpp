#include "Core/SafePointer.h"

#include "Core/CriticalSection.h"
#include "Core/Memory.h"
#include "Core/PoolAllocator.h"

namespace
{
struct SafePointerNodePool
{
    CriticalSection Lock;
    PoolAllocator Pool{16};
    int32_t LiveNodes = 0;
};
static_assert(sizeof(SafePointerNode) <= 16, "nodes are pooled as 16-byte objects");

// Built on first use and never destroyed: weak references held by static
// objects may still be released while the process exits.
SafePointerNodePool& NodePool()
{
    static SafePointerNodePool* pool = new SafePointerNodePool;
    return *pool;
}
}  // namespace

// ---------------------------------------------------------------------------
// SafePointerNode

SafePointerNode* SafePointerNode::Create(SafePointerRoot* object)
{
    SafePointerNodePool& pool = NodePool();
    void* memory;
    {
        ScopedCriticalSection scope(pool.Lock);
        memory = pool.Pool.Allocate();
        ++pool.LiveNodes;
    }
    SafePointerNode* node = static_cast<SafePointerNode*>(memory);
    node->Object = object;
    node->ReferenceCount = 1;
    return node;
}

void SafePointerNode::Release()
{
    --ReferenceCount;
    if (!BR_CHECK(ReferenceCount >= 0 && "Reference count cannot be less than zero."))
        return;  // already back in the pool; returning it twice would corrupt the free list
    if (ReferenceCount > 0)
        return;
    SafePointerNodePool& pool = NodePool();
    ScopedCriticalSection scope(pool.Lock);
    pool.Pool.Free(this);
    --pool.LiveNodes;
}

int32_t SafePointerNode::GetLiveNodeCount()
{
    SafePointerNodePool& pool = NodePool();
    ScopedCriticalSection scope(pool.Lock);
    return pool.LiveNodes;
}

// ---------------------------------------------------------------------------
// SafePointerRoot

void SafePointerRoot::Retire()
{
    BR_ASSERT(ReferenceCount == 0 && "Deleting a shared object while there are still existing references!");
    // The object is already reduced to its root here.
    SafePointerRoot::InvalidateSafePointers();
}

void SafePointerRoot::InvalidateSafePointers()
{
    if (!Node)
        return;
    SafePointerNode* node = Node;
    Node = nullptr;
    node->Object = nullptr;
    node->Release();
}

void SafePointerRoot::CheckInvalidated()
{
    BR_ASSERT(Node == nullptr && "SafePointerRoot has not been invalidated.");
}

SafePointerNode* SafePointerRoot::GetNode()
{
    if (!Node)
        Node = SafePointerNode::Create(this);
    return Node;
}
