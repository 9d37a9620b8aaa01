// The owned polymorphic arrays of tree data (children, listeners, speakers):
// kind 9 with an XML form of its own (one Entry per element, naming the
// element's class in the attribute Class, with the element's Properties
// elements inside; an empty element is an Entry with Empty = "1"). Before the
// old elements are deleted by a read, child nodes are detached from their
// parent, so their destructors do not edit the array being emptied.
#pragma once

#include <tinyxml.h>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIXml.h"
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
class BehaviourTreeArrayProperty : public RTTIPropertyDynarrayOfPolyObjectPointers<C>
{
public:
    typedef RTTIPropertyDynarrayOfPolyObjectPointers<C> Base;
    typedef typename Base::ValueType ValueType;
    using Base::Base;

    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        DetachAll(owner);
        return Base::ReadBinary(buffer, end, owner, flags);
    }

    void WriteXML(const void* owner, TiXmlElement* element, uint32_t flags) const override
    {
        const ValueType& array = Base::Array(owner);
        for (int i = 0; i < array.Size(); ++i)
        {
            C* object = array.GetData()[i];
            const char* className = RTTIObjectIO::ClassNameOf(object);
            TiXmlElement* entry = RTTIXml::NewEntry();
            if (object && className)
                object->WriteXML(entry, RTTIObjectIO::NestedFlags(flags));
            RTTIXml::FinishElement(entry, element, !(object && className), object ? className : nullptr);
        }
    }

    // An element whose class is unknown or not a C is reported and stays null.
    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override
    {
        DetachAll(owner);
        ValueType& array = Base::Array(owner);
        for (C* object : array)
            delete object;
        array.Clear();
        array.Resize(RTTIXml::CountEntries(element));
        for (int i = 0; i < array.Size(); ++i)
            array.GetData()[i] = nullptr;
        int ind = 0;
        for (TiXmlElement* entry = RTTIXml::FirstEntry(element); entry && ind < array.Size();
             entry = RTTIXml::NextEntry(entry), ++ind)
        {
            const char* className = RTTIXml::GetClass(entry);
            if (RTTIXml::IsEmpty(entry) || !className)
                continue;
            uint32_t failure = RTTI_READ_FAILED;
            C* object = RTTIObjectIO::CreateByName<C>(className, failure);
            if (!object)
                continue;
            array.GetData()[ind] = object;
            object->ReadXML(entry, RTTIObjectIO::NestedFlags(flags));
        }
    }

private:
    void DetachAll(void* owner) const
    {
        for (C* object : Base::Array(owner))
            BehaviourTreeArrays::Detach(object);
    }
};
