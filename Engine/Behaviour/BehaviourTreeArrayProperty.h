// The owned polymorphic arrays of tree data (children, listeners, speakers):
// kind 9 with an XML form of its own (one Entry per element, naming the
// element's class in the attribute Class, with the element's Properties
// elements inside; an empty element is an Entry with Empty = "1"). Before the
// old elements are deleted by a read, child nodes are detached from their
// parent, so their destructors do not edit the array being emptied.
#pragma once

#include <tinyxml.h>

#include "Core/RTTIPropertyPolyArrayXml.h"
#include "Engine/Behaviour/BehaviourTree.h"

namespace BehaviourTreeArrays
{
inline void Detach(BehaviourNode* node)
{
    if (node)
        node->Parent = nullptr;
}
inline void Detach(void*) {}
}  // namespace BehaviourTreeArrays

template <class C>
class BehaviourTreeArrayProperty : public RTTIPropertyDynarrayOfPolyObjectPointersXml<C>
{
public:
    typedef RTTIPropertyDynarrayOfPolyObjectPointersXml<C> Base;
    using Base::Base;

    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        DetachAll(owner);
        return Base::ReadBinary(buffer, end, owner, flags);
    }

    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override
    {
        DetachAll(owner);
        Base::ReadXML(owner, element, flags);
    }

private:
    void DetachAll(void* owner) const
    {
        for (C* object : Base::Array(owner))
            BehaviourTreeArrays::Detach(object);
    }
};
