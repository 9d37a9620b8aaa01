/*
 * Converts property values to text and binary and back: one traits type per value type, plus
 * property classes for fixed bit sets, memory blocks and entries without a value. Numbers and math
 * types share the RTTIText readers, which advance a pointer past what they consumed, so one string
 * can hold several values. The traits' binary writers return the byte count and touch the buffer
 * only if it is non-null, so the same call can measure first; their readers check against the end
 * and return the bytes consumed or RTTI_READ_FAILED. Ownership differs between the text types:
 * some values point into the input, others are allocated copies.
 */
#include "Core/RTTIPropertyKinds.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/GUIDReplacementTable.h"
#include "Core/Memory.h"

// ---------------------------------------------------------------------------
// Text readers

namespace
{
// The blanks of the C locale, tested by hand: isspace depends on the locale and is undefined for a
// negative char.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Needs a terminated text; the terminator is not a blank, so the scan stops there.
const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

// Optional sign and at least one digit; the magnitude saturates at 2^64 - 1.
bool ReadDecimal(const char*& text, bool& negative, uint64_t& magnitude)
{
    const char* p = SkipBlanks(text);
    negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // On failure text has not moved, so the caller can try another reader from the same place. A
    // lone sign fails here too.
    if (*p < '0' || *p > '9')
        return false;
    magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        // The test comes before the multiplication, which could already wrap. Once saturated, the
        // value stays so, and the loop still consumes the remaining digits, leaving text behind
        // the whole number.
        magnitude = magnitude > (UINT64_MAX - digit) / 10 ? UINT64_MAX : magnitude * 10 + digit;
    }
    text = p;
    return true;
}

// Size must be at least 1, or size - 1 wraps to a huge limit. The cut counts bytes, so it can fall
// inside a multi-byte character.
void CopyTruncated(char* buffer, size_t size, const char* text, size_t length)
{
    if (length > size - 1)
        length = size - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
}

// Uses the low four bits only, so callers may pass a whole byte: 0x4A gives 'A', and 0x4A >> 4
// gives '4'.
char HexDigit(unsigned value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

// A character that is no hex digit counts as 0, so bad text does not stop the parse.
unsigned HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return 0;
}
}  // namespace

// Clamps to the range of int32_t: "3000000000" gives 2147483647. When no number is found, out and
// p stay as they were, which lets callers preset a default.
bool RTTIText::ReadInt(const char*& p, int32_t& out)
{
    bool negative;
    uint64_t magnitude;
    if (!ReadDecimal(p, negative, magnitude))
        return false;
    // The magnitude 0x80000000 is taken out before the negation, because it does not fit a
    // positive int32_t.
    if (negative)
        out = magnitude >= 0x80000000ull ? INT32_MIN : -static_cast<int32_t>(magnitude);
    else
        out = magnitude > 0x7FFFFFFFull ? INT32_MAX : static_cast<int32_t>(magnitude);
    return true;
}

// Accepts a sign as well: a negative number wraps modulo 2^32, so "-1" gives 4294967295. Positive
// numbers beyond 32 bits clamp to that same maximum.
bool RTTIText::ReadUnsigned(const char*& p, uint32_t& out)
{
    bool negative;
    uint64_t magnitude;
    if (!ReadDecimal(p, negative, magnitude))
        return false;
    const uint32_t value = magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(magnitude);
    out = negative ? 0u - value : value;
    return true;
}

// Converting a double outside the float range is undefined in C++, so those values become
// infinities before the cast. NaN is handled first because it fails both comparisons and would
// reach the cast.
float RTTIText::DoubleToFloat(double value)
{
    if (std::isnan(value))
        return NAN;
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(value);
}

// Moves p only on success. As strtod does the parsing, exponents, "inf" and "nan" are accepted
// too.
bool RTTIText::ReadFloat(const char*& p, float& out)
{
    const char* start = SkipBlanks(p);
    char* stop = nullptr;
    const double value = std::strtod(start, &stop);
    if (stop == start)
        return false;
    out = DoubleToFloat(value);
    p = stop;
    return true;
}

// Fills all count slots whatever the text holds and returns how many were really read. "1 2" read
// as four floats gives 1 2 0 0 and returns 2. Only blanks separate numbers: a comma ends the
// reading.
int RTTIText::ReadFloats(const char* text, float* out, int count)
{
    int read = 0;
    const char* p = text ? text : "";
    for (; read < count; ++read)
        if (!ReadFloat(p, out[read]))
            break;
    for (int i = read; i < count; ++i)
        out[i] = 0.0f;
    return read;
}

// Writes the values separated by single spaces. Six decimals are kept, so the text form loses
// precision: 0.0000001 is written as 0.000000. Size must be at least 1.
void RTTIText::WriteFloats(char* buffer, size_t size, const float* values, int count)
{
    size_t used = 0;
    buffer[0] = 0;
    for (int i = 0; i < count && used < size - 1; ++i)
    {
        const int n = std::snprintf(buffer + used, size - used, i ? " %.6f" : "%.6f", static_cast<double>(values[i]));
        if (n < 0)
            break;
        // snprintf returns the length the full text would have had, so after a truncation used
        // passes size - 1 and the loop ends. The buffer is terminated by then.
        used += static_cast<size_t>(n);
    }
}

// ---------------------------------------------------------------------------
// Owned texts

void RTTIOwnedText::Assign(char*& member, const char* text)
{
    // Without this test, assigning a member to itself would make a needless copy; it also covers
    // null to null.
    if (member == text)
        return;
    // Empty text is stored as null. The copy is made before the old buffer is deleted, so text may
    // point into that buffer, and the member keeps its value if the allocation throws. The member
    // must be null or come from new[].
    char* copy = nullptr;
    if (text && *text)
    {
        const size_t length = std::strlen(text);
        copy = new char[length + 1];
        std::memcpy(copy, text, length + 1);
    }
    delete[] member;
    member = copy;
}

// Follows the same rules as the char version; the length is counted in 16-bit units, hence the
// factor in the copy.
void RTTIOwnedText::Assign(char16_t*& member, const char16_t* text)
{
    if (member == text)
        return;
    char16_t* copy = nullptr;
    if (text && *text)
    {
        size_t length = 0;
        while (text[length])
            ++length;
        copy = new char16_t[length + 1];
        std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
    }
    delete[] member;
    member = copy;
}

// Resets the member to null, so a second Free or a later Assign does not delete the buffer again.
void RTTIOwnedText::Free(char*& member)
{
    delete[] member;
    member = nullptr;
}

void RTTIOwnedText::Free(char16_t*& member)
{
    delete[] member;
    member = nullptr;
}

// ---------------------------------------------------------------------------
// Numbers

void RTTIFloatTraits::ToString(const float& v, char* buffer, size_t size)
{
    std::snprintf(buffer, size, "%.6f", static_cast<double>(v));
}
// Text without a number gives 0 and still reports success. Reading advances only the local
// pointer, and anything after the number is ignored.
bool RTTIFloatTraits::FromString(float& v, const char* text)
{
    if (!RTTIText::ReadFloat(text, v))
        v = 0.0f;
    return true;
}

void RTTIIntTraits::ToString(const int32_t& v, char* buffer, size_t size)
{
    std::snprintf(buffer, size, "%d", v);
}
// Parsing stops at the first character that is no digit: "12abc" gives 12 and "1e3" gives 1.
bool RTTIIntTraits::FromString(int32_t& v, const char* text)
{
    if (!RTTIText::ReadInt(text, v))
        v = 0;
    return true;
}

void RTTIUnsignedTraits::ToString(const uint32_t& v, char* buffer, size_t size)
{
    std::snprintf(buffer, size, "%u", v);
}
bool RTTIUnsignedTraits::FromString(uint32_t& v, const char* text)
{
    if (!RTTIText::ReadUnsigned(text, v))
        v = 0;
    return true;
}

void RTTIUnsignedShortTraits::ToString(const uint16_t& v, char* buffer, size_t size)
{
    std::snprintf(buffer, size, "%u", static_cast<unsigned>(v));
}
// Reads through the signed reader and keeps the low 16 bits, so values wrap instead of clamping:
// "70000" gives 4464 and "-1" gives 65535. Without a number the preset 0 remains.
bool RTTIUnsignedShortTraits::FromString(uint16_t& v, const char* text)
{
    int32_t value = 0;
    RTTIText::ReadInt(text, value);
    v = static_cast<uint16_t>(static_cast<uint32_t>(value));
    return true;
}

// The char is written as a number, not as a character: 'A' becomes "65".
void RTTICharTraits::ToString(const int8_t& v, char* buffer, size_t size)
{
    std::snprintf(buffer, size, "%d", static_cast<int>(v));
}
bool RTTICharTraits::FromString(int8_t& v, const char* text)
{
    int32_t value = 0;
    RTTIText::ReadInt(text, value);
    // Keeps the low eight bits and reads them as signed: "200" is 0xC8 and gives -56.
    v = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(value)));
    return true;
}

void RTTIUnsignedCharTraits::ToString(const uint8_t& v, char* buffer, size_t size)
{
    std::snprintf(buffer, size, "%u", static_cast<unsigned>(v));
}
bool RTTIUnsignedCharTraits::FromString(uint8_t& v, const char* text)
{
    int32_t value = 0;
    RTTIText::ReadInt(text, value);
    // Keeps the low eight bits: "300" gives 44.
    v = static_cast<uint8_t>(static_cast<uint32_t>(value));
    return true;
}

void RTTIBoolTraits::ToString(const bool& v, char* buffer, size_t size)
{
    std::snprintf(buffer, size, "%u", v ? 1u : 0u);
}
// The text must be a number: "2" gives true, while a word such as "true" holds no digits and gives
// false.
bool RTTIBoolTraits::FromString(bool& v, const char* text)
{
    int32_t value = 0;
    RTTIText::ReadInt(text, value);
    v = value != 0;
    return true;
}
uint32_t RTTIBoolTraits::WriteBinary(char* buffer, const bool& v, uint32_t)
{
    if (buffer)
        buffer[0] = v ? 1 : 0;
    return 1;
}
uint32_t RTTIBoolTraits::ReadBinary(const char* p, const char* end, bool& v)
{
    if (!RTTIBinary::HasBytes(p, end, 1))
        return RTTI_READ_FAILED;
    // Any nonzero byte counts as true. Comparing instead of copying the byte keeps the bool a
    // valid 0 or 1.
    v = p[0] != 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Math types

void RTTIVectorTraits::ToString(const Vector& v, char* buffer, size_t size)
{
    const float values[4] = {v.x, v.y, v.z, v.w};
    RTTIText::WriteFloats(buffer, size, values, 4);
}
// Components missing from the text become 0, w included; this holds for the other math types read
// through ReadFloats as well.
bool RTTIVectorTraits::FromString(Vector& v, const char* text)
{
    float values[4];
    RTTIText::ReadFloats(text, values, 4);
    v.Set(values[0], values[1], values[2], values[3]);
    return true;
}

void RTTIVector3Traits::ToString(const Vector3& v, char* buffer, size_t size)
{
    const float values[3] = {v.x, v.y, v.z};
    RTTIText::WriteFloats(buffer, size, values, 3);
}
bool RTTIVector3Traits::FromString(Vector3& v, const char* text)
{
    float values[3];
    RTTIText::ReadFloats(text, values, 3);
    v = Vector3(values[0], values[1], values[2]);
    return true;
}

void RTTIBoundingBoxTraits::ToString(const BoundingBox4& v, char* buffer, size_t size)
{
    // The order is all of Min, then all of Max. FromString depends on it when it splits the eight
    // floats in the middle.
    const float values[8] = {v.Min.x, v.Min.y, v.Min.z, v.Min.w, v.Max.x, v.Max.y, v.Max.z, v.Max.w};
    RTTIText::WriteFloats(buffer, size, values, 8);
}
bool RTTIBoundingBoxTraits::FromString(BoundingBox4& v, const char* text)
{
    float f[8];
    RTTIText::ReadFloats(text, f, 8);
    v.Set(Vector(f[0], f[1], f[2], f[3]), Vector(f[4], f[5], f[6], f[7]));
    return true;
}

void RTTIQuaternionTraits::ToString(const Quaternion& v, char* buffer, size_t size)
{
    const float values[4] = {v.x, v.y, v.z, v.w};
    RTTIText::WriteFloats(buffer, size, values, 4);
}
bool RTTIQuaternionTraits::FromString(Quaternion& v, const char* text)
{
    float values[4];
    RTTIText::ReadFloats(text, values, 4);
    v.Set(values[0], values[1], values[2], values[3]);
    return true;
}

void RTTIMatrixTraits::ToString(const Matrix& v, char* buffer, size_t size)
{
    float values[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            values[4 * r + c] = v.v[r][c];
    RTTIText::WriteFloats(buffer, size, values, 16);
}
bool RTTIMatrixTraits::FromString(Matrix& v, const char* text)
{
    float f[16];
    RTTIText::ReadFloats(text, f, 16);
    for (int r = 0; r < 4; ++r)
        v.v[r].Set(f[4 * r], f[4 * r + 1], f[4 * r + 2], f[4 * r + 3]);
    return true;
}

void RTTIColorTraits::ToString(const HDRColor& v, char* buffer, size_t size)
{
    std::snprintf(buffer, size, "%d %d %d %d %.6f", v.r, v.g, v.b, v.a, static_cast<double>(v.Multiplier));
}
// Tries the form that ToString writes first. "255 128 0 255 1.0" has four integers and a
// multiplier, so it is taken as bytes. In "0.5 0.25 0 1" the second integer read meets ".5" and
// fails, so the text is read as floats.
bool RTTIColorTraits::FromString(HDRColor& v, const char* text)
{
    // Four bytes and a multiplier; otherwise a float colour to pack.
    const char* p = text;
    int32_t bytes[4];
    float multiplier = 0.0f;
    int read = 0;
    while (read < 4 && RTTIText::ReadInt(p, bytes[read]))
        ++read;
    if (read == 4 && RTTIText::ReadFloat(p, multiplier))
    {
        // The casts keep the low eight bits, so 256 becomes 0.
        v = HDRColor(static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]), static_cast<uint8_t>(bytes[2]),
                     static_cast<uint8_t>(bytes[3]), multiplier);
        return true;
    }
    float f[4];
    // Starts again from text, not from p, which the integer attempt has already moved.
    RTTIText::ReadFloats(text, f, 4);
    v = HDRColor::FromVector(Vector(f[0], f[1], f[2], f[3]));
    return true;
}

// ---------------------------------------------------------------------------
// GUID

void RTTIGUIDTraits::ToString(const SimpleGUID& v, char* buffer, size_t size)
{
    v.ToString(buffer, size);
}
// The parsed GUID is passed through the active replacement table, if there is one, so the stored
// value can differ from the one in the text.
bool RTTIGUIDTraits::FromString(SimpleGUID& v, const char* text)
{
    SimpleGUID parsed;
    parsed.FromString(text);
    if (const GUIDReplacementTable* table = GUIDReplacementTable::GetActive())
        parsed = table->Replace(parsed);
    v = parsed;
    return true;
}

// ---------------------------------------------------------------------------
// Texts and names

void RTTIStringTraits::ToString(char* const& v, char* buffer, size_t size)
{
    CopyTruncated(buffer, size, v ? v : "", v ? std::strlen(v) : 0);
}
// Copies nothing: v points at the caller's text and is valid only as long as that text. A member
// that has to own its value needs RTTIOwnedText::Assign.
bool RTTIStringTraits::FromString(char*& v, const char* text)
{
    v = const_cast<char*>(text);
    return true;
}
// Writes the characters and a terminator: "abc" takes 4 bytes. Null and empty text both become a
// single zero byte, so the data does not tell them apart.
uint32_t RTTIStringTraits::WriteBinary(char* buffer, char* const& v, uint32_t)
{
    const uint32_t length = v ? static_cast<uint32_t>(std::strlen(v)) : 0;
    if (buffer)
    {
        if (length)
            std::memcpy(buffer, v, length);
        buffer[length] = 0;
    }
    return length + 1;
}
// Like FromString, leaves v pointing into the input without a copy, so the data buffer must
// outlive it. The search for the terminator is bounded by end; text without one is a failure, not
// a read past the data.
uint32_t RTTIStringTraits::ReadBinary(const char* p, const char* end, char*& v)
{
    if (p >= end)
        return RTTI_READ_FAILED;
    const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
    if (!zero)
        return RTTI_READ_FAILED;
    v = const_cast<char*>(p);
    return static_cast<uint32_t>(static_cast<const char*>(zero) - p) + 1;
}
// Unlike ReadBinary, gives the member its own buffer, so it must be null or come from new[] on
// entry. The terminator is found before the old text is freed, so a failed read leaves the member
// unchanged. Empty text is stored as null, as Assign does.
uint32_t RTTIStringTraits::ReadBinaryInPlace(const char* p, const char* end, char*& member)
{
    if (p >= end)
        return RTTI_READ_FAILED;
    const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
    if (!zero)
        return RTTI_READ_FAILED;
    const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - p);
    // The text's length is known here: no second scan as Assign would make.
    RTTIOwnedText::Free(member);
    if (length)
    {
        member = new char[length + 1];
        std::memcpy(member, p, length + 1);
    }
    return static_cast<uint32_t>(length) + 1;
}
// Null equals empty, in line with Assign, which stores empty text as null.
bool RTTIStringTraits::Equals(char* const& a, char* const& b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

void RTTIUnicodeStringTraits::ToString(char16_t* const&, char* buffer, size_t)
{
    buffer[0] = 0;
}
bool RTTIUnicodeStringTraits::FromString(char16_t*&, const char*)
{
    // No narrow-to-UTF-16 conversion here: the value stays as it was.
    BR_ASSERT(false);
    return false;
}
uint32_t RTTIUnicodeStringTraits::WriteBinary(char* buffer, char16_t* const& v, uint32_t flags)
{
    uint32_t units = 0;
    if (v)
        while (v[units])
            ++units;
    // The loop runs to units inclusive, and the last pass writes the terminator. Two units give 2
    // * (2 + 1) = 6 bytes.
    if (buffer)
        for (uint32_t i = 0; i <= units; ++i)
            RTTIBinary::WriteU16(buffer + 2 * i, i < units ? static_cast<uint16_t>(v[i]) : 0, flags);
    return 2 * (units + 1);
}
uint32_t RTTIUnicodeStringTraits::ReadBinary(const char* p, const char* end, char16_t*& v)
{
    uint32_t units = 0;
    for (;; ++units)
    {
        // Checked for each unit, as the length is known only when the zero unit turns up. The unit
        // is copied out with memcpy because p may be at an odd address.
        if (!RTTIBinary::HasBytes(p + 2 * static_cast<size_t>(units), end, 2))
            return RTTI_READ_FAILED;
        uint16_t unit;
        std::memcpy(&unit, p + 2 * units, 2);
        if (unit == 0)
            break;
    }
    // Unlike the char version, the result is a new[] buffer that belongs to the caller. What v
    // held before is not freed here. Empty text gives null.
    v = nullptr;
    if (units)
    {
        v = new char16_t[units + 1];
        std::memcpy(v, p, 2 * static_cast<size_t>(units));
        v[units] = 0;
    }
    return 2 * (units + 1);
}
bool RTTIUnicodeStringTraits::Equals(char16_t* const& a, char16_t* const& b)
{
    const char16_t* x = a ? a : u"";
    const char16_t* y = b ? b : u"";
    // Stops at the first difference or at the common end; only there are both units equal, so the
    // last comparison is the answer.
    for (;; ++x, ++y)
        if (*x != *y || *x == 0)
            return *x == *y;
}

void RTTINameStringTraits::ToString(const NameString& v, char* buffer, size_t size)
{
    CopyTruncated(buffer, size, v.GetTextSafe(), v.IsEmpty() ? 0 : static_cast<size_t>(v.GetLength()));
}
bool RTTINameStringTraits::FromString(NameString& v, const char* text)
{
    v.Set(text);
    return true;
}
// A leading byte tells an empty name (0) from one with text (1), followed by the text and its
// terminator. "abc" takes 5 bytes, an empty name a single one.
uint32_t RTTINameStringTraits::WriteBinary(char* buffer, const NameString& v, uint32_t)
{
    if (v.IsEmpty())
    {
        if (buffer)
            buffer[0] = 0;
        return 1;
    }
    const uint32_t length = static_cast<uint32_t>(v.GetLength());
    if (buffer)
    {
        buffer[0] = 1;
        std::memcpy(buffer + 1, v.GetText(), length);
        buffer[length + 1] = 0;
    }
    return length + 2;
}
uint32_t RTTINameStringTraits::ReadBinary(const char* p, const char* end, NameString& v)
{
    if (!RTTIBinary::HasBytes(p, end, 1))
        return RTTI_READ_FAILED;
    if (p[0] == 0)
    {
        v = NameString::Null;
        return 1;
    }
    const char* text = p + 1;
    if (text >= end)
        return RTTI_READ_FAILED;
    // A name read over the same name (a list read again) keeps its entry:
    // no lookup in the table and no lock.
    if (const char* current = v.GetText())
    {
        const int32_t length = v.GetLength();
        // The first test guarantees that text[length] lies within the data. The zero there rules
        // out a longer name with the same beginning: "abcd" does not match the current "abc".
        if (end - text > length && text[length] == 0 && std::memcmp(text, current, static_cast<size_t>(length)) == 0)
            return static_cast<uint32_t>(length) + 2;
    }
    const void* zero = std::memchr(text, 0, static_cast<size_t>(end - text));
    if (!zero)
        return RTTI_READ_FAILED;
    const int32_t length = static_cast<int32_t>(static_cast<const char*>(zero) - text);
    v.Set(text, length);
    return static_cast<uint32_t>(length) + 2;
}

// ---------------------------------------------------------------------------
// Bit sets and blocks

void RTTIBitVectorTraits::ToString(const BitVector& v, char* buffer, size_t size)
{
    const uint32_t count = v.GetBitCount();
    // One character per bit, bit 0 first. A buffer that is too small silently drops the highest
    // bits.
    const size_t shown = count < size - 1 ? count : size - 1;
    for (size_t i = 0; i < shown; ++i)
        buffer[i] = v.Get(static_cast<uint32_t>(i)) ? '1' : '0';
    buffer[shown] = 0;
}
bool RTTIBitVectorTraits::FromString(BitVector& v, const char* text)
{
    const size_t length = std::strlen(text);
    v.Resize(static_cast<uint32_t>(length));
    // The text length becomes the bit count. The loop only sets bits, so the zeros rely on Resize
    // leaving them clear.
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '1')
            v.Set(static_cast<uint32_t>(i));
    return true;
}
// The bit count comes first, then whole 32-bit words, so the reader can work out the size of the
// rest.
uint32_t RTTIBitVectorTraits::WriteBinary(char* buffer, const BitVector& v, uint32_t)
{
    const uint32_t count = v.GetBitCount();
    const uint32_t bytes = 4 * BitVector::WordCount(count);
    if (buffer)
    {
        std::memcpy(buffer, &count, 4);
        if (bytes)
            std::memcpy(buffer + 4, v.GetWords(), bytes);
    }
    return 4 + bytes;
}
uint32_t RTTIBitVectorTraits::ReadBinary(const char* p, const char* end, BitVector& v)
{
    uint32_t count;
    if (!RTTIBinary::ReadU32(p, end, count))
        return RTTI_READ_FAILED;
    // Computed in 64 bits, since count + 31 could wrap in 32. A count of 40 needs 2 words, 12
    // bytes with the count. The size is checked before Resize, so a damaged count fails instead of
    // causing a large allocation.
    const uint64_t words = (static_cast<uint64_t>(count) + 31) >> 5;
    if (!RTTIBinary::HasBytes(p + 4, end, 4 * words))
        return RTTI_READ_FAILED;
    v.Resize(count);
    // Bits past the count stay clear whatever the data holds.
    for (uint64_t w = 0; w < words; ++w)
    {
        uint32_t word;
        std::memcpy(&word, p + 4 + 4 * w, 4);
        // Each pass clears the lowest set bit, so only set bits cost a step, and __builtin_ctz
        // never sees 0, for which it is undefined. With w = 1, the word 0b1010 gives bits 33 and
        // 35; for a count of 34 the second is dropped.
        for (; word; word &= word - 1)
        {
            const uint64_t bit = 32 * w + static_cast<uint64_t>(__builtin_ctz(word));
            if (bit < count)
                v.Set(static_cast<uint32_t>(bit));
        }
    }
    return static_cast<uint32_t>(4 + 4 * words);
}

// A group has no value, so its text is empty; a null or zero-sized buffer is accepted.
void RTTIPropertyGroup::ToString(const void*, char* buffer, size_t size)
const
{
    if (buffer && size)
        buffer[0] = 0;
}

void RTTIPropertySeparator::ToString(const void*, char* buffer, size_t size) const
{
    if (buffer && size)
        buffer[0] = 0;
}

// Value must hold WordCount words. memmove allows it to overlap the member itself.
void RTTIPropertyStaticBitVector::SetMember(void* object, const uint32_t* value) const
{
    std::memmove(const_cast<uint32_t*>(GetTypedAddress(object)), value, 4 * static_cast<size_t>(WordCount));
}

void RTTIPropertyStaticBitVector::FromString(void* object, const char* text) const
{
    // Words the text does not reach keep their values.
    uint32_t small[8];
    // Up to 8 words, 256 bits, fit on the stack; larger sets use the heap. The text is parsed over
    // a copy of the current words, and the member changes only through SetMember.
    uint32_t* words = WordCount <= 8 ? small : new uint32_t[WordCount];
    std::memcpy(words, GetTypedAddress(object), 4 * static_cast<size_t>(WordCount));
    BitVector::FromHexString(words, static_cast<int>(WordCount), text ? text : "");
    SetMember(object, words);
    if (words != small)
        delete[] words;
}

void RTTIPropertyStaticBitVector::ToString(const void* object, char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return;
    // ToHexString takes its size as an int, so a larger buffer size is clamped before the cast.
    BitVector::ToHexString(GetTypedAddress(object), static_cast<int>(WordCount), buffer,
                           size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size));
}

bool RTTIPropertyStaticBitVector::Equals(const void* a, const void* b) const
{
    return std::memcmp(GetTypedAddress(a), GetTypedAddress(b), 4 * static_cast<size_t>(WordCount)) == 0;
}

// No count is stored: the length comes from WordCount, which must be the same when the data is
// read. Five words are 20 bytes.
uint32_t RTTIPropertyStaticBitVector::WriteBinary(char* buffer, const void* object, uint32_t) const
{
    return RTTIBinary::WriteRaw(buffer, GetTypedAddress(object), 4 * WordCount);
}

uint32_t RTTIPropertyStaticBitVector::ReadBinary(const char* buffer, const char* end, void* object, uint32_t) const
{
    const uint32_t size = 4 * WordCount;
    if (!RTTIBinary::HasBytes(buffer, end, size))
        return ReportTruncated();
    uint32_t small[8];
    uint32_t* words = WordCount <= 8 ? small : new uint32_t[WordCount];
    // The buffer may not be aligned for uint32_t, so the words go through a local array before
    // SetMember takes them. Truncated data has returned by now with the member untouched.
    std::memcpy(words, buffer, size);
    SetMember(object, words);
    if (words != small)
        delete[] words;
    return size;
}

void RTTIPropertyMemoryBlock::SetMember(void* object, const uint8_t* value) const
{
    std::memmove(const_cast<uint8_t*>(GetTypedAddress(object)), value, Size);
}

// Two hex digits per byte, low half first: "A4" gives 0x4A. The block starts zeroed, so bytes the
// text does not reach become 0, unlike in the bit set, and digits beyond Size are ignored.
void RTTIPropertyMemoryBlock::FromString(void* object, const char* text) const
{
    uint8_t* block = new uint8_t[Size ? Size : 1]();
    const char* p = text ? text : "";
    for (uint32_t i = 0; i < Size && p[0]; ++i, p += 2)
    {
        block[i] = static_cast<uint8_t>(HexValue(p[0]));
        // With an odd number of digits the last one fills only the low half. Leaving here keeps p
        // += 2 from stepping over the terminator.
        if (!p[1])
            break;
        block[i] = static_cast<uint8_t>(block[i] | (HexValue(p[1]) << 4));
    }
    SetMember(object, block);
    delete[] block;
}

void RTTIPropertyMemoryBlock::ToString(const void* object, char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return;
    const size_t bufferSize = size;
    BR_ASSERT(bufferSize>2*Size);
    const uint8_t* block = GetTypedAddress(object);
    // A full block needs 2 * Size + 1 characters. With less room only whole bytes are shown: a
    // buffer of 5 holds two bytes and the terminator.
    const size_t shown = Size < (size - 1) / 2 ? Size : (size - 1) / 2;
    for (size_t i = 0; i < shown; ++i)
    {
        // Low half first, the order FromString expects; HexDigit masks off the upper bits.
        buffer[2 * i] = HexDigit(block[i]);
        buffer[2 * i + 1] = HexDigit(block[i] >> 4u);
    }
    buffer[2 * shown] = 0;
}

bool RTTIPropertyMemoryBlock::Equals(const void* a, const void* b) const
{
    return std::memcmp(GetTypedAddress(a), GetTypedAddress(b), Size) == 0;
}

uint32_t RTTIPropertyMemoryBlock::WriteBinary(char* buffer, const void* object, uint32_t) const
{
    return RTTIBinary::WriteRaw(buffer, GetTypedAddress(object), Size);
}

uint32_t RTTIPropertyMemoryBlock::ReadBinary(const char* buffer, const char* end, void* object, uint32_t) const
{
    if (!RTTIBinary::HasBytes(buffer, end, Size))
        return ReportTruncated();
    // Bytes have no alignment needs, so the input goes to SetMember directly, without the
    // temporary copy the bit set makes.
    SetMember(object, reinterpret_cast<const uint8_t*>(buffer));
    return Size;
}
