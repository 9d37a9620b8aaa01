/*
 * Builds and reads the small elements that array and object properties share. AddEntry links its
 * entry at once, while one from NewEntry can be filled before FinishElement marks and links it.
 * Counting and walking use the same element name, so other children are passed over by both and an
 * array sized by CountEntries fits the walk.
 */
#include "Core/RTTIXml.h"

#include <cstring>
#include <tinyxml.h>

namespace
{
const char* const EntryName = "Entry";
}

namespace RTTIXml
{
TiXmlElement* AddEntry(TiXmlElement* parent, const char* text)
{
    TiXmlElement* entry = NewEntry();
    if (text)
        SetTruncatedAttribute(entry, "Value", text);
    parent->LinkEndChild(entry);
    return entry;
}

TiXmlElement* NewEntry()
{
    return new TiXmlElement(EntryName);
}

void FinishElement(TiXmlElement* element, TiXmlElement* parent, bool empty, const char* className)
{
    if (empty)
        element->SetAttribute("Empty", "1");
    if (className)
        SetClass(element, className);
    parent->LinkEndChild(element);
}

int CountEntries(const TiXmlElement* parent)
{
    int count = 0;
    for (const TiXmlElement* e = parent->FirstChildElement(EntryName); e; e = e->NextSiblingElement(EntryName))
        ++count;
    return count;
}

TiXmlElement* FirstEntry(TiXmlElement* parent)
{
    return parent->FirstChildElement(EntryName);
}

TiXmlElement* NextEntry(TiXmlElement* entry)
{
    return entry->NextSiblingElement(EntryName);
}

const char* GetValue(const TiXmlElement* element)
{
    return element->Attribute("Value");
}

bool IsEmpty(const TiXmlElement* element)
{
    const char* empty = element->Attribute("Empty");
    return empty && std::strcmp(empty, "1") == 0;
}

void SetClass(TiXmlElement* element, const char* className)
{
    element->SetAttribute("Class", className);
}

const char* GetClass(const TiXmlElement* element)
{
    return element->Attribute("Class");
}

void SetTruncatedAttribute(TiXmlElement* element, const char* name, const char* text)
{
    size_t length = std::strlen(text);
    if (length <= MaxValueLength)
    {
        element->SetAttribute(name, text);
        return;
    }
    // Cut back to the start of a character that the limit would split.
    length = MaxValueLength;
    // text[length] is the first byte cut off; while it is a UTF-8 continuation byte, the cut moves
    // back. If a three-byte character fills bytes 1022 to 1024, byte 1023 is a continuation, so
    // length drops to 1022 and the whole character is left out.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    char buffer[MaxValueLength + 1];
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    element->SetAttribute(name, buffer);
}
}  // namespace RTTIXml
