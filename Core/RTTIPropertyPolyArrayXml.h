// Owned polymorphic arrays of tree data (children, presets, listeners): kind 9
// with an XML form of its own (one Entry per element naming its class in the
// attribute Class, with the element's Properties inside; an empty element is
// an Entry with Empty = "1"). Entries of unknown classes, or of classes that
// are not a C, are reported and stay empty.
#pragma once

#include <tinyxml.h>

#include "Core/ClassFactory.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIXml.h"

template <class C>
class RTTIPropertyDynarrayOfPolyObjectPointersXml : public RTTIPropertyDynarrayOfPolyObjectPointers<C>
{
public:
    typedef RTTIPropertyDynarrayOfPolyObjectPointers<C> Base;
    typedef typename Base::ValueType ValueType;
    using Base::Base;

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

    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override
    {
        ValueType& array = Base::Array(owner);
        for (C* object : array)
            delete object;
        array.Clear();
        array.Resize(RTTIXml::CountEntries(element));
        for (int i = 0; i < array.Size(); ++i)
            array.GetData()[i] = nullptr;
        int index = 0;
        for (TiXmlElement* entry = RTTIXml::FirstEntry(element); entry && index < array.Size();
             entry = RTTIXml::NextEntry(entry), ++index)
        {
            const char* className = RTTIXml::GetClass(entry);
            if (RTTIXml::IsEmpty(entry) || !className)
                continue;
            uint32_t failure = RTTI_READ_FAILED;
            C* object = RTTIObjectIO::CreateByName<C>(className, failure);
            if (!object)
                continue;
            array.GetData()[index] = object;
            object->ReadXML(entry, RTTIObjectIO::NestedFlags(flags));
        }
    }
};
