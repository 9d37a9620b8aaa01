// The XML form of the array kinds: one Entry child of the property's Prop
// element per element, in order. Values (kind 3) are the attribute Value;
// objects (kind 7) write their Properties elements into the Entry, a null one
// is an Entry with Empty = "1"; records (kind 8) write their properties into
// the Entry through their class description. Kind 9 has no XML form.
//
// Included at the end of Core/RTTIPropertyArrays.h, after the classes.
#pragma once

#include <new>

#include "Core/RTTIXml.h"

template <class ElementKind>
void RTTIPropertyDynarray<ElementKind>::WriteXML(const void* owner, TiXmlElement* element, uint32_t) const
{
    const ValueType& array = Array(owner);
    // One byte past the attribute limit, so the truncation sees a split character.
    char text[RTTIXml::MaxValueLength + 2];
    for (int i = 0; i < array.Size(); ++i)
    {
        text[0] = 0;
        Element().ToString(array.GetData() + i, text, sizeof(text));
        RTTIXml::AddEntry(element, text);
    }
}

// An Entry without Value leaves its element at the kind's default.
template <class ElementKind>
void RTTIPropertyDynarray<ElementKind>::ReadXML(void* owner, TiXmlElement* element, uint32_t) const
{
    ValueType& data = Array(owner);
    data.Clear();
    data.Resize(RTTIXml::CountEntries(element));
    if (!ValueType::ClassElements)
        for (int i = 0; i < data.Size(); ++i)
            new (static_cast<void*>(data.GetData() + i)) ElementType();
    int ind = 0;
    for (TiXmlElement* entry = RTTIXml::FirstEntry(element); entry && ind < data.Size();
         entry = RTTIXml::NextEntry(entry), ++ind)
        if (const char* value = RTTIXml::GetValue(entry))
            Element().FromString(data.GetData() + ind, value);
    BR_ASSERT(ind==data.Size());
}

template <class C>
void RTTIPropertyDynarrayOfEmbeddedObjectPointers<C>::WriteXML(const void* owner, TiXmlElement* element,
                                                                uint32_t flags) const
{
    const ValueType& array = Array(owner);
    for (int i = 0; i < array.Size(); ++i)
    {
        C* object = array.GetData()[i];
        TiXmlElement* entry = RTTIXml::NewEntry();
        if (object)
            object->WriteXML(entry, RTTIObjectIO::NestedFlags(flags));
        RTTIXml::FinishElement(entry, element, !object, nullptr);
    }
}

// An element whose class cannot be created stays null after a report; the
// rest of the array is still read.
template <class C>
void RTTIPropertyDynarrayOfEmbeddedObjectPointers<C>::ReadXML(void* owner, TiXmlElement* element,
                                                               uint32_t flags) const
{
    ValueType& array = Array(owner);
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
        if (RTTIXml::IsEmpty(entry))
            continue;
        C* object = CreateElement(owner);
        if (!object)
        {
            const RTTIPropertyManager* manager = C::BuildPropertyManager();
            RTTIObjectIO::ReportCannotCreate(manager ? manager->ClassName : "?");
            continue;
        }
        array.GetData()[ind] = object;
        object->ReadXML(entry, RTTIObjectIO::NestedFlags(flags));
    }
}

template <class C>
void RTTIPropertyDynarrayOfEmbeddedObjects<C>::WriteXML(const void* owner, TiXmlElement* element,
                                                         uint32_t flags) const
{
    const ValueType& array = Array(owner);
    for (int i = 0; i < array.Size(); ++i)
        ElementManager()->WritePropertiesToXML(array.GetData() + i, RTTIXml::AddEntry(element, nullptr),
                                               RTTIObjectIO::NestedFlags(flags));
}

template <class C>
void RTTIPropertyDynarrayOfEmbeddedObjects<C>::ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const
{
    ValueType& array = Array(owner);
    array.Reset();
    const int count = RTTIXml::CountEntries(element);
    if (count == 0)
        return;
    array.Resize(count);
    if (!ValueType::ClassElements)
        for (int i = 0; i < count; ++i)
            new (static_cast<void*>(array.GetData() + i)) C();
    int ind = 0;
    for (TiXmlElement* entry = RTTIXml::FirstEntry(element); entry && ind < count;
         entry = RTTIXml::NextEntry(entry), ++ind)
        ElementManager()->ReadPropertiesFromXML(array.GetData() + ind, entry, RTTIObjectIO::NestedFlags(flags));
}
