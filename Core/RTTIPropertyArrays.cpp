#include "Core/RTTIPropertyArrays.h"

#include "Core/GameConsole.h"

bool RTTIObjectIO::ReadCount(const RTTIProperty* property, const char* p, const char* end, uint32_t minElementSize,
                             int& count)
{
    uint32_t stored = 0;
    if (!RTTIBinary::ReadU32(p, end, stored))
    {
        property->ReportTruncated();
        return false;
    }
    const uint64_t needed = static_cast<uint64_t>(stored) * minElementSize;
    if (stored > 0x7FFFFFFFu || !RTTIBinary::HasBytes(p + 4, end, needed))
    {
        property->ReportTruncated();
        return false;
    }
    count = static_cast<int>(stored);
    return true;
}

uint32_t RTTIObjectIO::ReadPrefixedClassName(const RTTIProperty* property, const char* p, const char* end,
                                             const char* prefix, char* out, size_t outSize)
{
    if (p >= end)
        return property->ReportTruncated();
    const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
    if (!zero)
        return property->ReportTruncated();
    const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - p);
    const size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    if (prefixLength + length + 1 > outSize)
        return property->ReportMalformed("class name too long");
    if (prefixLength)
        std::memcpy(out, prefix, prefixLength);
    std::memcpy(out + prefixLength, p, length + 1);
    GameConsole::PrintText(0, 0, out);
    return static_cast<uint32_t>(length + 1);
}
