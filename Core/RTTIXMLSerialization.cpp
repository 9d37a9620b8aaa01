// The XML form of reflected objects: one Properties element per class level
// with a Prop element per property, or attributes of one element for inline
// classes; and the XML files holding one object under a root element named
// after its class.
//
// Reading is tolerant: class levels and properties the object does not have
// are skipped, and properties missing from the document keep their values.
#include <cstring>
#include <tinyxml.h>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIXml.h"

namespace
{
using RTTIXml::MaxElementDepth;

// Both writers ask this. PROP_DONOTSERIALIZEXML keeps a property out of the XML whatever the
// caller passes, while PROP_TRANSIENT does so only when the caller's flags carry
// SERIALIZATIONFLAG_SKIPTRANSIENT.
bool SkipInXML(const RTTIProperty* property, uint32_t flags)
{
    const uint32_t propertyFlags = property->GetFlags();
    if (propertyFlags & PROP_DONOTSERIALIZEXML)
        return true;
    return (propertyFlags & PROP_TRANSIENT) && (flags & SERIALIZATIONFLAG_SKIPTRANSIENT);
}

// The value's text as an attribute. The buffer has room for one byte past the
// attribute limit, so the truncation can tell whether it splits a character.
void SetTextAttribute(TiXmlElement* element, const char* attribute, const RTTIProperty* property,
                      const void* object)
{
    // With MaxValueLength at 1023 this is 1025 bytes: 1024 of text and the terminator. An overlong
    // text can thus arrive longer than the limit, and SetTruncatedAttribute can look at byte 1023,
    // the first one it cuts off.
    char buffer[RTTIXml::MaxValueLength + 2];
    // Leaves an empty text if ToString writes nothing.
    buffer[0] = 0;
    property->ToString(object, buffer, sizeof(buffer));
    RTTIXml::SetTruncatedAttribute(element, attribute, buffer);
}

// Skips from `p` (at "<") past the markup that starts there; returns the
// position after it and whether it opened an element that stays open.
const char* SkipMarkup(const char* p, bool& opens)
{
    opens = false;
    auto skipPast = [](const char* from, const char* terminator) {
        const char* found = std::strstr(from, terminator);
        // Without a terminator the rest of the text counts as skipped, so the caller's loop ends
        // at the closing zero.
        return found ? found + std::strlen(terminator) : from + std::strlen(from);
    };
    if (std::strncmp(p, "<!--", 4) == 0)
        return skipPast(p + 4, "-->");
    if (std::strncmp(p, "<![CDATA[", 9) == 0)
        return skipPast(p + 9, "]]>");
    if (p[1] == '?')
        return skipPast(p + 2, "?>");
    const bool closing = p[1] == '/';
    const bool declaration = p[1] == '!';
    // Inside quotes a '>' does not end the tag, so an attribute value such as "x>y" is passed over
    // whole. Only the kind of quote that opened the value closes it.
    char quote = 0;
    const char* q = p + 1;
    for (; *q; ++q)
    {
        if (quote)
        {
            if (*q == quote)
                quote = 0;
        }
        else if (*q == '"' || *q == '\'')
            quote = *q;
        else if (*q == '>')
            break;
    }
    // Only a start tag that reaches its '>' without a '/' just before it leaves an element open;
    // end tags, declarations and self-closed elements do not.
    opens = !closing && !declaration && *q == '>' && q[-1] != '/';
    return *q ? q + 1 : q;
}

// Finds where the element nesting of a document first exceeds the limit
// (counted generously: markup TinyXML would reject still counts).
const char* FindTooDeepElement(const char* text)
{
    int depth = 0;
    for (const char* p = text; *p;)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        // An end tag lowers the depth but never below zero, so stray end tags cannot offset
        // nesting that follows.
        if (p[1] == '/' && depth > 0)
            --depth;
        bool opens = false;
        const char* next = SkipMarkup(p, opens);
        // The depth rises only once the tag is known to stay open. With the limit of 256, 256 open
        // elements pass, and the 257th returns the position of its '<'.
        if (opens && ++depth > MaxElementDepth)
            return p;
        p = next;
    }
    return nullptr;
}

// Both counts start at 1, and columns count bytes, not characters. For an "a", a line break and a
// "b", the position of the "b" is offset 2 and gives row 2, column 1.
void RowAndColumn(const char* text, const char* position, int& row, int& column)
{
    row = 1;
    column = 1;
    for (const char* p = text; p < position; ++p)
    {
        if (*p == '\n')
        {
            ++row;
            column = 1;
        }
        else
            ++column;
    }
}
}  // namespace

const char* RTTIXml::FindTooDeepElement(const char* text, int& row, int& column)
{
    row = column = 0;
    // The leading :: reaches the helper in the unnamed namespace; the plain name would find this
    // three-parameter function first and not compile.
    const char* tooDeep = text ? ::FindTooDeepElement(text) : nullptr;
    if (tooDeep)
        RowAndColumn(text, tooDeep, row, column);
    return tooDeep;
}

// ---------------------------------------------------------------------------
// Writing

void RTTIPropertyManager::WritePropertiesToXML(const void* object, TiXmlElement* element, uint32_t flags) const
{
    if (!BR_CHECK(element))
        return;
    if (Inline)
    {
        // Every level adds to the same element, the object's own class first. SetAttribute
        // replaces an attribute of the same name, so a name used at two levels would end up with
        // the value of the base level.
        for (const RTTIPropertyManager* level = this; level; level = level->Parent)
            level->WriteAttributesToXML(object, element, flags);
        return;
    }
    // Inline classes have returned by now, so this flag has no effect on them.
    if (flags & SERIALIZATIONFLAG_CLASSLEVELONLY)
    {
        WriteClassLevelToXML(object, element, flags);
        return;
    }
    for (const RTTIPropertyManager* level = this; level; level = level->Parent)
        level->WriteClassLevelToXML(object, element, flags);
}

void RTTIPropertyManager::WriteClassLevelToXML(const void* object, TiXmlElement* element, uint32_t flags) const
{
    TiXmlElement* level = new TiXmlElement("Properties");
    // Reading picks the class level by this name through FindAncestor, so the order of the
    // Properties elements does not decide where their data goes.
    level->SetAttribute("ClassName", ClassName ? ClassName : "");
    for (const RTTIProperty* property : Properties)
    {
        if (property->GetType() == PROPERTY_GROUP || SkipInXML(property, flags))
            continue;
        TiXmlElement* prop = new TiXmlElement("Prop");
        if (property->GetName())
            prop->SetAttribute("Name", property->GetName());
        if (property->StringBasedProperty())
            SetTextAttribute(prop, "Value", property, object);
        else
            property->WriteXML(object, prop, flags);
        // The Prop is added even if WriteXML put nothing into it: a null object pointer leaves one
        // without Class, and that is what makes its ReadXML set the pointer to null.
        level->LinkEndChild(prop);
    }
    element->LinkEndChild(level);
}

void RTTIPropertyManager::WriteAttributesToXML(const void* object, TiXmlElement* element, uint32_t flags) const
{
    for (const RTTIProperty* prop : Properties)
    {
        if (!prop->GetName() || prop->GetType() == PROPERTY_GROUP || SkipInXML(prop, flags))
            continue;
        // An attribute can hold only text, so a property with an XML form of its own is left out
        // here.
        if (!BR_CHECK(prop->StringBasedProperty()))
            continue;
        SetTextAttribute(element, prop->GetName(), prop, object);
    }
}

// ---------------------------------------------------------------------------
// Reading

void RTTIPropertyManager::ReadPropertiesFromXML(void* object, TiXmlElement* element, uint32_t flags) const
{
    // This return has to come before the phase opens; past that point every path must reach
    // EndGUIDDeserialization.
    if (!BR_CHECK(element))
        return;
    // Only the outermost reader closes the phase, resolving the entity
    // references collected meanwhile.
    const bool openedPhase = !(flags & SERIALIZATIONFLAG_LOADINGTHREAD) && RTTI::BeginGUIDDeserialization();

    if (Inline)
    {
        for (const RTTIPropertyManager* level = this; level; level = level->Parent)
            level->ReadAttributesFromXML(object, element, flags);
    }
    else
    {
        for (TiXmlElement* child = element->FirstChildElement("Properties"); child;
             child = child->NextSiblingElement("Properties"))
        {
            const char* className = child->Attribute("ClassName");
            if (!className)
                continue;
            // Data of classes outside the object's hierarchy is ignored.
            const RTTIPropertyManager* level = FindAncestor(className);
            // With SERIALIZATIONFLAG_CLASSLEVELONLY just the data of this class is read, matching
            // what the writer produces under that flag.
            if (!level || ((flags & SERIALIZATIONFLAG_CLASSLEVELONLY) && level != this))
                continue;
            level->ReadClassLevelFromXML(object, child, flags);
        }
    }

    if (openedPhase)
        RTTI::EndGUIDDeserialization();
}

void RTTIPropertyManager::ReadClassLevelFromXML(void* object, TiXmlElement* element, uint32_t flags) const
{
    for (TiXmlElement* prop = element->FirstChildElement("Prop"); prop; prop = prop->NextSiblingElement("Prop"))
    {
        const RTTIProperty* property = FindProperty(prop->Attribute("Name"));
        if (!property || ((property->GetFlags() & PROP_TRANSIENT) && (flags & SERIALIZATIONFLAG_SKIPTRANSIENT)))
            continue;
        // A missing Value leaves the member alone, while an empty one is still passed to
        // FromString as an empty text.
        if (!property->StringBasedProperty())
            property->ReadXML(object, prop, flags);
        else if (const char* value = prop->Attribute("Value"))
            property->FromString(object, value);
    }
}

void RTTIPropertyManager::ReadAttributesFromXML(void* object, TiXmlElement* element, uint32_t) const
{
    // The loop follows the attributes present, so a property without one keeps its value. Names
    // that match no property are skipped, which lets the same element also carry Class or Empty.
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
    {
        const RTTIProperty* property = FindPropertyInHierarchy(attribute->Name());
        if (!property)
            continue;
        if (!property->StringBasedProperty())
        {
            BR_ASSERT(false);
            continue;
        }
        property->FromString(object, attribute->Value());
    }
}

// ---------------------------------------------------------------------------
// Object operations

void RTTIPropertiesBase::WriteXML(TiXmlElement* element, uint32_t flags)
{
    // The hooks enclose the property table and run even when there is no manager.
    OnBeforeSerialize(flags);
    if (const RTTIPropertyManager* manager = GetPropertyManager())
        manager->WritePropertiesToXML(this, element, flags);
    OnAfterSerialize(flags);
}

// Nested objects are read through their own ReadXML while the owner's table is being read, so
// their OnAfterDeserialize runs before the owner's. If this call opened the GUID phase, the phase
// has ended by the time OnAfterDeserialize runs here, but it was still open when the nested hooks
// ran.
void RTTIPropertiesBase::ReadXML(TiXmlElement* element, uint32_t flags)
{
    OnBeforeDeserialize(flags);
    if (const RTTIPropertyManager* manager = GetPropertyManager())
        manager->ReadPropertiesFromXML(this, element, flags);
    OnAfterDeserialize(flags);
}

void RTTIPropertiesBase::WriteXMLAttributes(TiXmlElement* element, uint32_t flags)
{
    OnBeforeSerialize(flags);
    if (const RTTIPropertyManager* manager = GetPropertyManager())
        manager->WriteAttributesToXML(this, element, flags);
    OnAfterSerialize(flags);
}

// Unlike ReadXML, this opens no GUID phase of its own.
void RTTIPropertiesBase::ReadXMLAttributes(TiXmlElement* element, uint32_t flags)
{
    OnBeforeDeserialize(flags);
    if (const RTTIPropertyManager* manager = GetPropertyManager())
        manager->ReadAttributesFromXML(this, element, flags);
    OnAfterDeserialize(flags);
}

bool RTTIPropertiesBase::SaveToXMLFile(const char* path, const char* extension, const char* directory)
{
    const RTTIPropertyManager* manager = GetPropertyManager();
    if (!BR_CHECK(manager))
        return false;
    // Opened first, so no tree is built for a path that cannot be written.
    FileWriter writer(path, extension, directory, 0);
    if (!writer.IsOpen())
        return false;

    TiXmlDocument document;
    TiXmlElement* root = new TiXmlElement(manager->ClassName);
    // With flags of 0, transient properties go into the file too; only PROP_DONOTSERIALIZEXML
    // keeps a property out.
    manager->WritePropertiesToXML(this, root, 0);
    document.LinkEndChild(root);

    TiXmlPrinter printer;
    document.Accept(&printer);
    // Write takes a 32-bit count, so the size is tested before the cast: 0x100000001 bytes would
    // otherwise turn into a count of 1.
    if (printer.Size() > 0xFFFFFFFFu || !writer.Write(printer.CStr(), static_cast<uint32_t>(printer.Size())))
    {
        char joined[FILESYSTEM_MAX_PATH];
        FileSystem::BuildPath(joined, sizeof(joined), path, extension, directory);
        GameConsole::PrintError(2, "Cannot write file: %s", joined);
        return false;
    }
    return true;
}

bool RTTIPropertiesBase::LoadFromXMLFile(const char* path, const char* extension, const char* directory)
{
    const RTTIPropertyManager* manager = GetPropertyManager();
    if (!BR_CHECK(manager))
        return false;
    // Built up front because the error lines below name the joined path.
    char joined[FILESYSTEM_MAX_PATH];
    FileSystem::BuildPath(joined, sizeof(joined), path, extension, directory);

    FileReader reader(path, extension, directory, 0);
    if (!reader.IsOpen())
    {
        GameConsole::PrintError(2, "Cannot open file: %s", joined);
        return false;
    }
    if (!reader.FitsReader(FILE_MAX_WHOLE_READ))
        return false;
    const uint32_t size = reader.GetSize();
    if (size == 0)
    {
        GameConsole::PrintError(2, "Zero length file: %s", joined);
        return false;
    }
    // One byte more than the file holds, for the terminator the parser needs. Widening before the
    // addition keeps a size of 0xFFFFFFFF from wrapping to 0 where size_t has 64 bits.
    char* text = static_cast<char*>(CountedMalloc(static_cast<size_t>(size) + 1));
    if (!text || !reader.Read(text, size))
    {
        GameConsole::PrintError(2, "Cannot read file: %s", joined);
        MemoryFree(text);
        return false;
    }
    text[size] = 0;
    reader.Close();

    const bool parsed = RTTIXml::LoadObjectFromText(this, text, path);
    // TinyXML keeps its own copies of names and values, and the object has already been read, so
    // the buffer can go on success and failure alike.
    MemoryFree(text);
    return parsed;
}

// The steps run from checking the depth through parsing to finding the root, and the object is
// touched only after all of them succeed. Each failure therefore returns with the object as it
// was, and its hooks have not run.
bool RTTIXml::LoadObjectFromText(RTTIPropertiesBase* object, const char* text, const char* path)
{
    const RTTIPropertyManager* manager = object ? object->GetPropertyManager() : nullptr;
    if (!BR_CHECK(manager && text))
        return false;
    if (!path)
        path = "";

    int row, column;
    if (FindTooDeepElement(text, row, column))
    {
        GameConsole::PrintError(2, "XML parse error: %s (%d,%d) in %s\n\n", "Elements nested too deeply", row, column,
                                path);
        return false;
    }

    TiXmlDocument document;
    document.Parse(text);
    if (document.Error())
    {
        GameConsole::PrintError(2, "XML parse error: %s (%d,%d) in %s\n\n", document.ErrorDesc(),
                                document.ErrorRow(), document.ErrorCol(), path);
        return false;
    }
    TiXmlElement* root = document.FirstChildElement(manager->ClassName);
    if (!root)
    {
        GameConsole::PrintError(2, "XML parse error. Top most element %s cannot be found", manager->ClassName);
        return false;
    }
    // True means that the text parsed and the root was found, not that any property matched: a
    // root without known properties also counts as success.
    object->ReadXML(root, 0);
    return true;
}
