// Element helpers of the XML form of reflected objects: the Entry children of
// array properties and the Empty and Class attributes of object elements.
#pragma once

#include <cstdint>

class RTTIPropertiesBase;
class TiXmlElement;

namespace RTTIXml
{
// Longest attribute text the writers produce (without the terminator).
constexpr uint32_t MaxValueLength = 1023;

// Appends an Entry to parent, with the attribute Value when text is given.
TiXmlElement* AddEntry(TiXmlElement* parent, const char* text);
// A new Entry owned by the caller until FinishElement appends it.
TiXmlElement* NewEntry();
// Sets Empty = "1" when empty, sets Class when className is given, and appends
// element to parent (which takes it over).
void FinishElement(TiXmlElement* element, TiXmlElement* parent, bool empty, const char* className);
int CountEntries(const TiXmlElement* parent);
TiXmlElement* FirstEntry(TiXmlElement* parent);
TiXmlElement* NextEntry(TiXmlElement* entry);
// The attribute Value, or null.
const char* GetValue(const TiXmlElement* element);
// True only when Empty is exactly "1".
bool IsEmpty(const TiXmlElement* element);
void SetClass(TiXmlElement* element, const char* className);
// The attribute Class, or null.
const char* GetClass(const TiXmlElement* element);
// Sets an attribute to at most MaxValueLength bytes of text, cut back to a
// whole UTF-8 character so the document stays well-formed.
void SetTruncatedAttribute(TiXmlElement* element, const char* name, const char* text);

// Deepest element nesting the engine parses; TinyXML parses and frees nested
// elements recursively, so deeper documents are refused before it sees them.
constexpr int MaxElementDepth = 256;
// Where the element nesting of a zero-terminated document first exceeds
// MaxElementDepth (row and column from 1), or null when it never does.
const char* FindTooDeepElement(const char* text, int& row, int& column);

// Parses a zero-terminated document and reads the object from its first
// top-level element named after the object's class, as
// RTTIPropertiesBase::LoadFromXMLFile does with a file's text; path names the
// source in the error lines. False after one console error.
bool LoadObjectFromText(RTTIPropertiesBase* object, const char* text, const char* path);
}  // namespace RTTIXml
