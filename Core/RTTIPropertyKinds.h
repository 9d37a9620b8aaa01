// The value property kinds: numbers, texts, names, GUIDs, the math types, bit
// sets and raw blocks, plus the value-less group and separator. Each kind's
// text and binary forms are fixed; numbers of 16 and 32 bits (and UTF-16
// units) are reversed by the writer under SERIALIZATIONFLAG_SWAPBYTES.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "Core/BitVector.h"
#include "Core/BoundingBox4.h"
#include "Core/HDRColor.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/Quaternion.h"
#include "Core/RTTIProperty.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"

// scanf-like readers of the text forms, with defined results on overflow.
namespace RTTIText
{
// Skips blanks, reads an optionally signed decimal integer (saturated to the
// int32 range); false and p unchanged when there is none.
bool ReadInt(const char*& p, int32_t& out);
// As "%u": a negative value wraps modulo 2^32; magnitudes past 32 bits saturate.
bool ReadUnsigned(const char*& p, uint32_t& out);
// Skips blanks, reads a decimal float ("%f"); out-of-range values become +-inf.
bool ReadFloat(const char*& p, float& out);
// Reads up to count floats separated by blanks; the ones missing are 0.
// Returns how many were read.
int ReadFloats(const char* text, float* out, int count);
// Writes count floats as "%.6f" separated by blanks.
void WriteFloats(char* buffer, size_t size, const float* values, int count);
// Double to float without undefined behaviour: out of range gives +-inf.
float DoubleToFloat(double value);
}  // namespace RTTIText

// Owned texts of kinds 14 and 15: allocated with new[], null when empty. The
// classes holding them free them with these.
namespace RTTIOwnedText
{
void Assign(char*& member, const char* text);
void Assign(char16_t*& member, const char16_t* text);
void Free(char*& member);
void Free(char16_t*& member);
}  // namespace RTTIOwnedText

// Whether a kind can read its binary form straight into the member (traits
// with ReadBinaryInPlace: the member keeps its value when the read fails, and
// gets its own copy of what it reads).
template <class Traits, class = void>
struct RTTIReadsInPlace : std::false_type
{
};
template <class Traits>
struct RTTIReadsInPlace<Traits, std::void_t<decltype(&Traits::ReadBinaryInPlace)>> : std::true_type
{
};

// Whether a kind's binary form is the value's own bytes, read by a plain copy
// (traits with PlainBytes).
template <class Traits, class = void>
struct RTTIPlainBytes : std::false_type
{
};
template <class Traits>
struct RTTIPlainBytes<Traits, std::void_t<decltype(Traits::PlainBytes)>> : std::bool_constant<Traits::PlainBytes>
{
};

// A value kind described by its traits: Type, Kind, BlockCopy and the static
// functions ToString, FromString (false: store nothing), WriteBinary,
// ReadBinary, Equals, Assign and ReleaseTemp (ReadBinary and FromString may
// leave a temporary that only refers to the text; Assign copies it into the
// member).
template <class Traits>
class RTTIPropertyValue : public RTTIValueProperty<typename Traits::Type>
{
public:
    typedef typename Traits::Type T;
    // Arrays of this kind may be written and read as one memory block.
    static constexpr bool SupportsBlockCopy = Traits::BlockCopy;

    RTTIPropertyValue(const char* name, uint32_t flags, void* extraData, const char* description)
        : RTTIValueProperty<T>(name, flags, extraData, description)
    {
    }

    uint32_t GetType() const override { return Traits::Kind; }

    void SetMember(void* object, const T* value) const override
    {
        Traits::Assign(*const_cast<T*>(this->GetTypedAddress(object)), *value);
    }

    void FromString(void* object, const char* text) const override
    {
        T value{};
        if (Traits::FromString(value, text ? text : ""))
            this->SetMember(object, &value);
        Traits::ReleaseTemp(value);
    }

    void ToString(const void* object, char* buffer, size_t size) const override
    {
        if (!buffer || size == 0)
            return;
        Traits::ToString(*this->GetTypedAddress(object), buffer, size);
    }

    bool Equals(const void* a, const void* b) const override
    {
        return Traits::Equals(*this->GetTypedAddress(a), *this->GetTypedAddress(b));
    }

    uint32_t WriteBinary(char* buffer, const void* object, uint32_t flags) const override
    {
        return Traits::WriteBinary(buffer, *this->GetTypedAddress(object), flags);
    }

    // Only this exact kind on a member: a kind derived from it (an accessor,
    // a value kept elsewhere) may read otherwise.
    RTTIInlineRead GetInlineRead(uint32_t& size) const override
    {
        size = 0;
        if (!this->StoresAtOffset || typeid(*this) != typeid(RTTIPropertyValue<Traits>))
            return RTTIInlineRead::None;
        if constexpr (RTTIPlainBytes<Traits>::value)
        {
            size = static_cast<uint32_t>(sizeof(T));
            return RTTIInlineRead::Bytes;
        }
        if constexpr (std::is_same<T, bool>::value)
            return RTTIInlineRead::Bool;
        if constexpr (std::is_same<T, NameString>::value)
            return RTTIInlineRead::Name;
        return RTTIInlineRead::None;
    }

    uint32_t ReadBinary(const char* buffer, const char* end, void* object, uint32_t) const override
    {
        if constexpr (RTTIReadsInPlace<Traits>::value)
        {
            // No temporary, no copy and no release: the value goes to its place.
            if (this->StoresAtOffset)
            {
                T& member = *reinterpret_cast<T*>(static_cast<char*>(object) + this->Offset);
                const uint32_t used = Traits::ReadBinaryInPlace(buffer, end, member);
                return used == RTTI_READ_FAILED ? this->ReportTruncated() : used;
            }
        }
        T value{};
        const uint32_t used = Traits::ReadBinary(buffer, end, value);
        if (used == RTTI_READ_FAILED)
            return this->ReportTruncated();
        this->SetMember(object, &value);
        Traits::ReleaseTemp(value);
        return used;
    }
};

// Numbers stored as their own bytes, optionally reversed by the writer.
template <class V, uint32_t K, bool Swapped, bool Block>
struct RTTIPlainTraits
{
    typedef V Type;
    static constexpr uint32_t Kind = K;
    static constexpr bool BlockCopy = Block;
    // ReadBinary below copies the bytes as they stand.
    static constexpr bool PlainBytes = true;

    static uint32_t WriteBinary(char* buffer, const V& v, uint32_t flags)
    {
        if (buffer)
        {
            std::memcpy(buffer, &v, sizeof(V));
            if (Swapped && (flags & SERIALIZATIONFLAG_SWAPBYTES))
                for (size_t i = 0; i < sizeof(V) / 2; ++i)
                {
                    const char t = buffer[i];
                    buffer[i] = buffer[sizeof(V) - 1 - i];
                    buffer[sizeof(V) - 1 - i] = t;
                }
        }
        return sizeof(V);
    }
    static uint32_t ReadBinary(const char* p, const char* end, V& v)
    {
        if (!RTTIBinary::HasBytes(p, end, sizeof(V)))
            return RTTI_READ_FAILED;
        std::memcpy(static_cast<void*>(&v), p, sizeof(V));
        return sizeof(V);
    }
    static uint32_t ReadBinaryInPlace(const char* p, const char* end, V& member) { return ReadBinary(p, end, member); }
    static bool Equals(const V& a, const V& b) { return a == b; }
    static void Assign(V& member, const V& value) { member = value; }
    static void ReleaseTemp(V&) {}
};

struct RTTIFloatTraits : RTTIPlainTraits<float, PROPERTY_FLOAT, true, true>
{
    static void ToString(const float& v, char* buffer, size_t size);
    static bool FromString(float& v, const char* text);
};
struct RTTIIntTraits : RTTIPlainTraits<int32_t, PROPERTY_INT, true, true>
{
    static void ToString(const int32_t& v, char* buffer, size_t size);
    static bool FromString(int32_t& v, const char* text);
};
struct RTTIUnsignedTraits : RTTIPlainTraits<uint32_t, PROPERTY_UNSIGNED, true, true>
{
    static void ToString(const uint32_t& v, char* buffer, size_t size);
    static bool FromString(uint32_t& v, const char* text);
};
struct RTTIUnsignedShortTraits : RTTIPlainTraits<uint16_t, PROPERTY_UNSIGNED_SHORT, true, true>
{
    static void ToString(const uint16_t& v, char* buffer, size_t size);
    static bool FromString(uint16_t& v, const char* text);
};
struct RTTICharTraits : RTTIPlainTraits<int8_t, PROPERTY_CHAR, false, true>
{
    static void ToString(const int8_t& v, char* buffer, size_t size);
    static bool FromString(int8_t& v, const char* text);
};
struct RTTIUnsignedCharTraits : RTTIPlainTraits<uint8_t, PROPERTY_UNSIGNED_CHAR, false, true>
{
    static void ToString(const uint8_t& v, char* buffer, size_t size);
    static bool FromString(uint8_t& v, const char* text);
};
struct RTTIVectorTraits : RTTIPlainTraits<Vector, PROPERTY_VECTOR, false, true>
{
    static void ToString(const Vector& v, char* buffer, size_t size);
    static bool FromString(Vector& v, const char* text);
};
struct RTTIVector3Traits : RTTIPlainTraits<Vector3, PROPERTY_VECTOR3, false, false>
{
    static void ToString(const Vector3& v, char* buffer, size_t size);
    static bool FromString(Vector3& v, const char* text);
};
struct RTTIBoundingBoxTraits : RTTIPlainTraits<BoundingBox4, PROPERTY_BOUNDINGBOX, false, false>
{
    static void ToString(const BoundingBox4& v, char* buffer, size_t size);
    static bool FromString(BoundingBox4& v, const char* text);
};
struct RTTIQuaternionTraits : RTTIPlainTraits<Quaternion, PROPERTY_QUATERNION, false, false>
{
    static void ToString(const Quaternion& v, char* buffer, size_t size);
    static bool FromString(Quaternion& v, const char* text);
};
struct RTTIMatrixTraits : RTTIPlainTraits<Matrix, PROPERTY_MATRIX, false, false>
{
    static void ToString(const Matrix& v, char* buffer, size_t size);
    static bool FromString(Matrix& v, const char* text);
};
struct RTTIColorTraits : RTTIPlainTraits<HDRColor, PROPERTY_COLOR, false, true>
{
    static void ToString(const HDRColor& v, char* buffer, size_t size);
    static bool FromString(HDRColor& v, const char* text);
};
struct RTTIGUIDTraits : RTTIPlainTraits<SimpleGUID, PROPERTY_GUID, false, false>
{
    static void ToString(const SimpleGUID& v, char* buffer, size_t size);
    // Parses (zero when the text does not parse), then redirects through the
    // active GUID replacement table.
    static bool FromString(SimpleGUID& v, const char* text);
};

// One byte, 0 or 1; any nonzero stored byte reads as 1.
struct RTTIBoolTraits
{
    typedef bool Type;
    static constexpr uint32_t Kind = PROPERTY_BOOL;
    static constexpr bool BlockCopy = false;
    static void ToString(const bool& v, char* buffer, size_t size);
    static bool FromString(bool& v, const char* text);
    static uint32_t WriteBinary(char* buffer, const bool& v, uint32_t flags);
    static uint32_t ReadBinary(const char* p, const char* end, bool& v);
    static uint32_t ReadBinaryInPlace(const char* p, const char* end, bool& member) { return ReadBinary(p, end, member); }
    static bool Equals(const bool& a, const bool& b) { return a == b; }
    static void Assign(bool& member, const bool& value) { member = value; }
    static void ReleaseTemp(bool&) {}
};

// Owned 8-bit text, null when empty: the characters and a zero byte.
struct RTTIStringTraits
{
    typedef char* Type;
    static constexpr uint32_t Kind = PROPERTY_STRING;
    static constexpr bool BlockCopy = false;
    static void ToString(char* const& v, char* buffer, size_t size);
    static bool FromString(char*& v, const char* text);
    static uint32_t WriteBinary(char* buffer, char* const& v, uint32_t flags);
    static uint32_t ReadBinary(const char* p, const char* end, char*& v);
    // The member gets its own copy of the text.
    static uint32_t ReadBinaryInPlace(const char* p, const char* end, char*& member);
    static bool Equals(char* const& a, char* const& b);
    static void Assign(char*& member, char* const& value) { RTTIOwnedText::Assign(member, value); }
    static void ReleaseTemp(char*&) {}
};

// Owned UTF-16 text, null when empty: the units and a zero unit, each swapped.
// It has no text form of its own: it prints empty and cannot be parsed.
struct RTTIUnicodeStringTraits
{
    typedef char16_t* Type;
    static constexpr uint32_t Kind = PROPERTY_UNICODESTRING;
    static constexpr bool BlockCopy = false;
    static void ToString(char16_t* const& v, char* buffer, size_t size);
    static bool FromString(char16_t*& v, const char* text);
    static uint32_t WriteBinary(char* buffer, char16_t* const& v, uint32_t flags);
    static uint32_t ReadBinary(const char* p, const char* end, char16_t*& v);
    static bool Equals(char16_t* const& a, char16_t* const& b);
    static void Assign(char16_t*& member, char16_t* const& value) { RTTIOwnedText::Assign(member, value); }
    static void ReleaseTemp(char16_t*& v) { RTTIOwnedText::Free(v); }
};

// Interned name: byte 1, the characters and a zero byte; one zero byte for the
// empty name.
struct RTTINameStringTraits
{
    typedef NameString Type;
    static constexpr uint32_t Kind = PROPERTY_NAMESTRING;
    static constexpr bool BlockCopy = false;
    static void ToString(const NameString& v, char* buffer, size_t size);
    static bool FromString(NameString& v, const char* text);
    static uint32_t WriteBinary(char* buffer, const NameString& v, uint32_t flags);
    static uint32_t ReadBinary(const char* p, const char* end, NameString& v);
    static uint32_t ReadBinaryInPlace(const char* p, const char* end, NameString& member) { return ReadBinary(p, end, member); }
    static bool Equals(const NameString& a, const NameString& b) { return a == b; }
    static void Assign(NameString& member, const NameString& value) { member = value; }
    static void ReleaseTemp(NameString&) {}
};

// Resizable bit set: u32 bit count, then the whole 32-bit words that hold the
// bits (4 bytes per started 32 bits). Text: '1' or '0' per bit, bit 0 first.
struct RTTIBitVectorTraits
{
    typedef BitVector Type;
    static constexpr uint32_t Kind = PROPERTY_BITVECTOR;
    static constexpr bool BlockCopy = false;
    static void ToString(const BitVector& v, char* buffer, size_t size);
    static bool FromString(BitVector& v, const char* text);
    static uint32_t WriteBinary(char* buffer, const BitVector& v, uint32_t flags);
    static uint32_t ReadBinary(const char* p, const char* end, BitVector& v);
    static bool Equals(const BitVector& a, const BitVector& b) { return a == b; }
    static void Assign(BitVector& member, const BitVector& value) { member.Assign(value); }
    static void ReleaseTemp(BitVector&) {}
};

typedef RTTIPropertyValue<RTTIFloatTraits> RTTIPropertyFloat;
typedef RTTIPropertyValue<RTTIIntTraits> RTTIPropertyInt;
typedef RTTIPropertyValue<RTTIUnsignedTraits> RTTIPropertyUnsigned;
typedef RTTIPropertyValue<RTTIUnsignedShortTraits> RTTIPropertyUnsignedShort;
typedef RTTIPropertyValue<RTTIStringTraits> RTTIPropertyString;
typedef RTTIPropertyValue<RTTIUnicodeStringTraits> RTTIPropertyUnicodeString;
typedef RTTIPropertyValue<RTTIVectorTraits> RTTIPropertyVector;
typedef RTTIPropertyValue<RTTIVector3Traits> RTTIPropertyVector3;
typedef RTTIPropertyValue<RTTIBoundingBoxTraits> RTTIPropertyBoundingBox;
typedef RTTIPropertyValue<RTTIQuaternionTraits> RTTIPropertyQuaternion;
typedef RTTIPropertyValue<RTTIMatrixTraits> RTTIPropertyMatrix;
typedef RTTIPropertyValue<RTTIBoolTraits> RTTIPropertyBool;
typedef RTTIPropertyValue<RTTIGUIDTraits> RTTIPropertyGUID;
typedef RTTIPropertyValue<RTTINameStringTraits> RTTIPropertyNameString;
typedef RTTIPropertyValue<RTTIColorTraits> RTTIPropertyColor;
typedef RTTIPropertyValue<RTTICharTraits> RTTIPropertyChar;
typedef RTTIPropertyValue<RTTIUnsignedCharTraits> RTTIPropertyUnsignedChar;
typedef RTTIPropertyValue<RTTIBitVectorTraits> RTTIPropertyBitVector;

// A number of following properties shown together by tools; no value.
class RTTIPropertyGroup : public RTTIProperty
{
public:
    RTTIPropertyGroup(const char* name, uint32_t flags, void* extraData, const char* description, uint32_t memberCount)
        : RTTIProperty(name, flags, extraData, description), MemberCount(memberCount)
    {
    }
    uint32_t GetType() const override { return PROPERTY_GROUP; }
    void FromString(void*, const char*) const override {}
    void ToString(const void*, char* buffer, size_t size) const override;
    bool Equals(const void*, const void*) const override { return true; }
    uint32_t WriteBinary(char*, const void*, uint32_t) const override { return 0; }
    uint32_t ReadBinary(const char*, const char*, void*, uint32_t) const override { return 0; }
    uint32_t GetMemberCount() const { return MemberCount; }

private:
    uint32_t MemberCount;
};

// A label for tools; no value.
class RTTIPropertySeparator : public RTTIProperty
{
public:
    RTTIPropertySeparator(const char* name, uint32_t flags, void* extraData, const char* description)
        : RTTIProperty(name, flags, extraData, description)
    {
    }
    uint32_t GetType() const override { return PROPERTY_SEPARATOR; }
    void FromString(void*, const char*) const override {}
    void ToString(const void*, char* buffer, size_t size) const override;
    bool Equals(const void*, const void*) const override { return true; }
    uint32_t WriteBinary(char*, const void*, uint32_t) const override { return 0; }
    uint32_t ReadBinary(const char*, const char*, void*, uint32_t) const override { return 0; }
};

// A fixed number of 32-bit words (the value is the first word): 8 hexadecimal
// digits per word, least significant nibble first; 4 bytes per word, not swapped.
class RTTIPropertyStaticBitVector : public RTTIValueProperty<uint32_t>
{
public:
    RTTIPropertyStaticBitVector(const char* name, uint32_t flags, void* extraData, const char* description,
                                uint32_t wordCount)
        : RTTIValueProperty<uint32_t>(name, flags, extraData, description), WordCount(wordCount)
    {
    }
    uint32_t GetType() const override { return PROPERTY_STATICBITVECTOR; }
    void SetMember(void* object, const uint32_t* value) const override;
    void FromString(void* object, const char* text) const override;
    void ToString(const void* object, char* buffer, size_t size) const override;
    bool Equals(const void* a, const void* b) const override;
    uint32_t WriteBinary(char* buffer, const void* object, uint32_t flags) const override;
    uint32_t ReadBinary(const char* buffer, const char* end, void* object, uint32_t flags) const override;
    uint32_t GetWordCount() const { return WordCount; }

private:
    uint32_t WordCount;
};

// A byte block of a fixed Size (the value is the first byte): two uppercase
// hexadecimal digits per byte, low nibble first; Size raw bytes.
class RTTIPropertyMemoryBlock : public RTTIValueProperty<uint8_t>
{
public:
    RTTIPropertyMemoryBlock(const char* name, uint32_t flags, void* extraData, const char* description, uint32_t size)
        : RTTIValueProperty<uint8_t>(name, flags, extraData, description), Size(size)
    {
    }
    uint32_t GetType() const override { return PROPERTY_PUREMEMORYBLOCK; }
    void SetMember(void* object, const uint8_t* value) const override;
    // Clears the block, then reads two characters per byte, low nibble first;
    // characters other than hexadecimal digits count as 0.
    void FromString(void* object, const char* text) const override;
    void ToString(const void* object, char* buffer, size_t size) const override;
    bool Equals(const void* a, const void* b) const override;
    uint32_t WriteBinary(char* buffer, const void* object, uint32_t flags) const override;
    uint32_t ReadBinary(const char* buffer, const char* end, void* object, uint32_t flags) const override;
    uint32_t GetSize() const { return Size; }

private:
    uint32_t Size;
};
