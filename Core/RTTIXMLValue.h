// Kind 46: a property holding an owned XML element (or none), kept as a deep
// copy and written to XML as the child element XMLValue of its Prop element.
// It has no text and no binary form.
#pragma once

#include <cstdint>

#include "Core/RTTIProperty.h"

class RTTIXMLValue
{
public:
    RTTIXMLValue() = default;
    ~RTTIXMLValue();
    // Deep copies.
    RTTIXMLValue(const RTTIXMLValue& other);
    RTTIXMLValue& operator=(const RTTIXMLValue& other);

    // Deletes the element held and stores a deep copy of the given one (or none).
    void Assign(const TiXmlElement* element);
    // The element held, or null; owned by this value.
    const TiXmlElement* Get() const { return Element; }

private:
    TiXmlElement* Element = nullptr;
};

class RTTIPropertyXMLValue : public RTTIValueProperty<RTTIXMLValue>
{
public:
    using RTTIValueProperty<RTTIXMLValue>::RTTIValueProperty;

    // Not a single text: XML files carry the element itself.
    bool StringBasedProperty() const override { return false; }
    uint32_t GetType() const override { return PROPERTY_XMLVALUE; }
    // Both empty, or both holding elements that print the same.
    bool Equals(const void* a, const void* b) const override;
    uint32_t WriteBinary(char*, const void*, uint32_t) const override { return 0; }
    uint32_t ReadBinary(const char*, const char*, void*, uint32_t) const override { return 0; }
    // An XMLValue child holding a copy of the element; nothing when empty.
    void WriteXML(const void* object, TiXmlElement* element, uint32_t flags) const override;
    // The first child element of the XMLValue child, or none.
    void ReadXML(void* object, TiXmlElement* element, uint32_t flags) const override;
};
