// The embedded-record property kind with an XML form, for the records of
// mesh templates that the template files author ("Preset tree", "FakeShadow",
// a definition's "Default preset"): the record's Properties elements go into
// the property's Prop element, written and read through its description.
#pragma once

#include <cstdint>

#include "Core/RTTIPropertyObjects.h"

template <class C>
class MeshTemplateRecordProperty : public RTTIPropertyEmbeddedRecord<C>
{
public:
    using RTTIPropertyEmbeddedRecord<C>::RTTIPropertyEmbeddedRecord;

    void WriteXML(const void* owner, TiXmlElement* element, uint32_t flags) const override
    {
        C::BuildPropertyManager()->WritePropertiesToXML(this->GetAddress(owner), element,
                                                        RTTIObjectIO::NestedFlags(flags));
    }
    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override
    {
        C::BuildPropertyManager()->ReadPropertiesFromXML(this->GetAddress(owner), element,
                                                         RTTIObjectIO::NestedFlags(flags));
    }
};
