/*
 * Keeps an XML element as a privately owned deep copy, and compares, writes and reads it as a
 * property. Copying, assignment and reading all go through Assign, which is where a held element
 * gets replaced.
 */
#include "Core/RTTIXMLValue.h"

#include <tinyxml.h>

RTTIXMLValue::~RTTIXMLValue()
{
    delete Element;
}

RTTIXMLValue::RTTIXMLValue(const RTTIXMLValue& other)
{
    Assign(other.Element);
}

RTTIXMLValue& RTTIXMLValue::operator=(const RTTIXMLValue& other)
{
    if (this != &other)
        Assign(other.Element);
    return *this;
}

void RTTIXMLValue::Assign(const TiXmlElement* element)
{
    // Cloned before the old element is deleted, so the source may lie inside the element held.
    TiXmlElement* copy = element ? static_cast<TiXmlElement*>(element->Clone()) : nullptr;
    delete Element;
    Element = copy;
}

bool RTTIPropertyXMLValue::Equals(const void* a, const void* b) const
{
    const TiXmlElement* x = GetTypedAddress(a)->Get();
    const TiXmlElement* y = GetTypedAddress(b)->Get();
    if (!x || !y)
        return x == y;
    // Elements are compared by their printed text, so the order of attributes counts.
    TiXmlPrinter px, py;
    x->Accept(&px);
    y->Accept(&py);
    return px.Str() == py.Str();
}

void RTTIPropertyXMLValue::WriteXML(const void* object, TiXmlElement* element, uint32_t) const
{
    const TiXmlElement* value = GetTypedAddress(object)->Get();
    if (!value)
        return;
    TiXmlElement* holder = new TiXmlElement("XMLValue");
    holder->LinkEndChild(value->Clone());
    element->LinkEndChild(holder);
}

void RTTIPropertyXMLValue::ReadXML(void* object, TiXmlElement* element, uint32_t) const
{
    const TiXmlElement* holder = element->FirstChildElement("XMLValue");
    RTTIXMLValue value;
    // Without a holder, or with an empty one, an empty value goes to SetMember.
    value.Assign(holder ? holder->FirstChildElement() : nullptr);
    SetMember(object, &value);
}
