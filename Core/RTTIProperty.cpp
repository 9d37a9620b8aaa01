/*
 * Holds what the property kinds share: owned copies of the texts, the value's address from a byte
 * offset, the default layout hash and the failure reports. Both reports return RTTI_READ_FAILED,
 * so a reader can return their result directly. Each RTTIReadSource saves the thread's current
 * name and restores it when destroyed, so scopes must end in reverse order of creation.
 */
#include "Core/RTTIProperty.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"

namespace
{
char* CopyText(const char* text)
{
    // Null stays null, distinct from an empty text, and the destructor's delete[] accepts it.
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}
}  // namespace

RTTIProperty::RTTIProperty(const char* name, uint32_t flags, void* extraData, const char* description)
    : Name(CopyText(name)),
      Description(CopyText(description)),
      Flags(flags),
      ExtraData(extraData),
      Offset(0),
      SinceVersion(0)
{
}

RTTIProperty::~RTTIProperty()
{
    delete[] Name;
    delete[] Description;
}

void RTTIProperty::FromString(void*, const char*) const
{
    BR_ASSERT(false);
}

void RTTIProperty::ToString(const void*, char*, size_t) const
{
    BR_ASSERT(false);
}

void RTTIProperty::WriteXML(const void*, TiXmlElement*, uint32_t) const {}

void RTTIProperty::ReadXML(void*, TiXmlElement*, uint32_t) const {}

void* RTTIProperty::GetAddress(const void* object) const
{
    // Offset counts bytes, hence the char pointer; the cast lets one function serve readers and
    // writers.
    return const_cast<char*>(static_cast<const char*>(object) + Offset);
}

uint32_t RTTIProperty::GetLayoutHash(const void*) const
{
    // An int property (kind 11) with flags 0x4 hashes to 15.
    return GetType() ^ Flags;
}

namespace
{
// One per thread, so loads running in parallel don't name each other's sources.
thread_local const char* tReadSource = nullptr;
}

RTTIReadSource::RTTIReadSource(const char* name) : Previous(tReadSource) { tReadSource = name; }
RTTIReadSource::~RTTIReadSource() { tReadSource = Previous; }
const char* RTTIReadSource::GetCurrent() { return tReadSource; }

uint32_t RTTIProperty::ReportTruncated() const
{
    if (tReadSource)
        GameConsole::PrintError(2, "Binary data ends inside property %s of %s", Name ? Name : "(unnamed)", tReadSource);
    else
        GameConsole::PrintError(2, "Binary data ends inside property %s", Name ? Name : "(unnamed)");
    return RTTI_READ_FAILED;
}

uint32_t RTTIProperty::ReportMalformed(const char* what) const
{
    if (tReadSource)
        GameConsole::PrintError(2, "Malformed binary data in property %s of %s: %s", Name ? Name : "(unnamed)",
                                tReadSource, what);
    else
        GameConsole::PrintError(2, "Malformed binary data in property %s: %s", Name ? Name : "(unnamed)", what);
    return RTTI_READ_FAILED;
}
