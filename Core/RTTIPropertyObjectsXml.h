// The XML form of the object kinds: an embedded object (kind 4) writes its
// Properties elements into the property's Prop element; an object of any
// registered class (kind 5) also names its class in the attribute Class.
//
// Included at the end of Core/RTTIPropertyObjects.h, after the classes.
#pragma once

#include "Core/ClassFactory.h"
#include "Core/RTTIXml.h"

template <class C>
void RTTIPropertyEmbeddedObject<C>::WriteXML(const void* owner, TiXmlElement* element, uint32_t flags) const
{
    Object(owner)->WriteXML(element, RTTIObjectIO::NestedFlags(flags));
}

template <class C>
void RTTIPropertyEmbeddedObject<C>::ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const
{
    Object(owner)->ReadXML(element, RTTIObjectIO::NestedFlags(flags));
}

template <class C>
void RTTIPropertyObjectPointer<C>::WriteXML(const void* owner, TiXmlElement* element, uint32_t flags) const
{
    C* object = Pointer(owner);
    const char* className = RTTIObjectIO::ClassNameOf(object);
    if (!object || !className)
        return;
    RTTIXml::SetClass(element, className);
    object->WriteXML(element, RTTIObjectIO::NestedFlags(flags));
}

// Without a Class attribute the pointer becomes null; so it does when the class
// is not registered (reading XML is tolerant). A registered class that is not
// a C is reported and left out.
template <class C>
void RTTIPropertyObjectPointer<C>::ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const
{
    C*& pointer = Pointer(owner);
    delete pointer;
    pointer = nullptr;
    const char* className = RTTIXml::GetClass(element);
    if (!className)
        return;
    RTTIPropertiesBase* created = ClassFactory::CreateObject(className);
    if (!created)
        return;
    C* object = dynamic_cast<C*>(created);
    if (!object)
    {
        delete created;
        const RTTIPropertyManager* declared = C::BuildPropertyManager();
        RTTIObjectIO::ReportWrongClass(className, declared ? declared->ClassName : "?");
        return;
    }
    pointer = object;
    object->ReadXML(element, RTTIObjectIO::NestedFlags(flags));
}
