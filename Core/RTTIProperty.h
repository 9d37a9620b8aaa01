// RTTIProperty: one serialisable member of a reflected class (name, kind,
// flags, where the value lives), with its text and compact binary forms.
//
// Binary reading is bounded: every ReadBinary takes the end of its buffer and
// answers RTTI_READ_FAILED (after one console error) instead of reading past
// it. Writers are measured first (a null buffer only counts), so they need no
// bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class RTTIPropertyManager;
class TiXmlElement;

// Property kinds. The numbers enter every class's layout CRC and are visible to
// scripts, so they are part of every data file's identity.
enum : uint32_t
{
    PROPERTY_GROUP = 1,
    PROPERTY_SEPARATOR = 2,
    PROPERTY_DYNARRAY = 3,
    PROPERTY_EMBEDDED_OBJECT = 4,
    PROPERTY_OBJECT_POINTER = 5,  // no script constant
    PROPERTY_SAFEPOINTER = 6,     // reserved
    PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECT_POINTERS = 7,
    PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS = 8,
    PROPERTY_DYNARRAY_OF_POLY_OBJECT_POINTERS = 9,
    PROPERTY_FLOAT = 10,
    PROPERTY_INT = 11,
    PROPERTY_UNSIGNED = 12,
    PROPERTY_UNSIGNED_SHORT = 13,  // no script constant
    PROPERTY_STRING = 14,
    PROPERTY_UNICODESTRING = 15,
    PROPERTY_VECTOR = 16,
    PROPERTY_VECTOR3 = 17,
    PROPERTY_BOUNDINGBOX = 18,
    PROPERTY_QUATERNION = 19,
    PROPERTY_MATRIX = 20,
    PROPERTY_BOOL = 21,
    PROPERTY_GUID = 22,
    PROPERTY_NAMESTRING = 23,
    PROPERTY_COLOR = 24,
    PROPERTY_CHAR = 25,
    PROPERTY_UNSIGNED_CHAR = 26,
    PROPERTY_STATICBITVECTOR = 28,
    PROPERTY_BITVECTOR = 29,  // no script constant
    PROPERTY_PUREMEMORYBLOCK = 30,
    PROPERTY_XMLVALUE = 46,  // no script constant
    PROPERTY_FIRSTCUSTOMTYPE = 51,
};

// Property flags the core interprets; other bits are carried, enter the layout
// CRC and are read by tools and other subsystems.
enum : uint32_t
{
    PROP_TRANSIENT = 0x4,                      // left out under SERIALIZATIONFLAG_SKIPTRANSIENT
    PROP_HASVALUENAMES = 0x80,                 // shown through a table of value names
    PROP_DONOTSERIALIZEXML = 0x2000,           // never in the XML form
    PROP_DONOTSERIALIZEBINARY = 0x4000,        // never in the binary form
    PROP_USECREATORFUNCTION = 0x08000000,      // pointer arrays create elements through the property's creator
};

// Serialisation flags, passed through every read and write.
enum : uint32_t
{
    SERIALIZATIONFLAG_SKIPTRANSIENT = 0x1,
    SERIALIZATIONFLAG_SWAPBYTES = 0x2,  // the writer reverses numbers; readers never swap
    SERIALIZATIONFLAG_LOADINGTHREAD = 0x4,
    SERIALIZATIONFLAG_CLASSLEVELONLY = 0x8,
    SERIALIZATIONFLAG_LAYOUTCHECK = 0x10,
};

// ReadBinary result for data that ends early or is malformed; the load fails.
const uint32_t RTTI_READ_FAILED = 0xFFFFFFFFu;

// How a class description may read a property's binary form itself, without
// the property's ReadBinary call: the value lives at object + Offset and its
// form is one the description knows.
enum class RTTIInlineRead : uint8_t
{
    None,   // through ReadBinary
    Bytes,  // the value's own Size bytes, copied as they stand
    Bool,   // one byte; any nonzero byte reads as true
    Name,   // an interned name (a zero byte for the empty name)
};

// Names what the readers on this thread read (a file, a record) for their
// failure messages, which otherwise name only the property. Scopes nest;
// the innermost names. The text must outlive the scope.
class RTTIReadSource
{
public:
    explicit RTTIReadSource(const char* name);
    ~RTTIReadSource();
    RTTIReadSource(const RTTIReadSource&) = delete;
    RTTIReadSource& operator=(const RTTIReadSource&) = delete;
    // Null outside every scope.
    static const char* GetCurrent();

private:
    const char* Previous;
};

class RTTIProperty
{
public:
    // Copies both texts; Offset and SinceVersion start at 0.
    RTTIProperty(const char* name, uint32_t flags, void* extraData, const char* description);
    virtual ~RTTIProperty();
    RTTIProperty(const RTTIProperty&) = delete;
    RTTIProperty& operator=(const RTTIProperty&) = delete;

    // The value converts to and from one text.
    virtual bool StringBasedProperty() const { return true; }
    // Sets the value from text. Kinds without a text form report and change nothing.
    virtual void FromString(void* object, const char* text) const;
    // Writes the value's text, truncated to the buffer and always terminated.
    // Kinds without a text form report and leave the buffer alone.
    virtual void ToString(const void* object, char* buffer, size_t size) const;
    // Values without a single text read and write XML elements themselves.
    virtual void WriteXML(const void* object, TiXmlElement* element, uint32_t flags) const;
    virtual void ReadXML(void* object, TiXmlElement* element, uint32_t flags) const;
    virtual uint32_t GetType() const = 0;
    // Answers 0 for every kind.
    virtual uint32_t GetEditorQuery() const { return 0; }
    virtual bool Equals(const void* a, const void* b) const = 0;
    // Address of the value: object + Offset, or the accessor's getter.
    virtual void* GetAddress(const void* object) const;
    // Writes the binary form, or only measures it when buffer is null.
    virtual uint32_t WriteBinary(char* buffer, const void* object, uint32_t flags) const = 0;
    // Reads the binary form from [buffer, end); bytes consumed or RTTI_READ_FAILED.
    virtual uint32_t ReadBinary(const char* buffer, const char* end, void* object, uint32_t flags) const = 0;
    // Kind number XOR flags; embedded objects give their class's signature.
    virtual uint32_t GetLayoutHash(const void* object) const;
    // Whether ReadBinary does no more than one of the plain reads above into
    // object + Offset, and for Bytes how many; None unless a kind says so.
    // Asked once, when the property joins its class's description.
    virtual RTTIInlineRead GetInlineRead(uint32_t& size) const
    {
        size = 0;
        return RTTIInlineRead::None;
    }
    // The description of the plain record that ReadBinary reads whole at
    // object + Offset through that description and nothing else, so a reader
    // may read the record's properties in its own loop; null for other kinds.
    virtual const RTTIPropertyManager* GetEmbeddedRecordManager() const { return nullptr; }

    const char* GetName() const { return Name; }
    const char* GetDescription() const { return Description; }
    uint32_t GetFlags() const { return Flags; }
    void* GetExtraData() const { return ExtraData; }
    uint32_t GetOffset() const { return Offset; }
    void SetOffset(uint32_t offset) { Offset = offset; }
    uint32_t GetSinceVersion() const { return SinceVersion; }
    void SetSinceVersion(uint32_t version) { SinceVersion = version; }

    // One console error naming the property whose data ran past its buffer or
    // was malformed, and the source being read; returns RTTI_READ_FAILED.
    uint32_t ReportTruncated() const;
    uint32_t ReportMalformed(const char* what) const;

protected:
    char* Name;
    char* Description;
    uint32_t Flags;
    void* ExtraData;
    uint32_t Offset;
    uint32_t SinceVersion;
};

// Offset of a data member from its pointer-to-member (the ABI represents one
// as the member's byte offset). Single inheritance only, as everywhere here.
template <class C, class T>
uint32_t RTTIMemberOffset(T C::*member)
{
    static_assert(sizeof(member) == sizeof(ptrdiff_t), "data member pointers are offsets");
    ptrdiff_t offset;
    std::memcpy(&offset, &member, sizeof(offset));
    return static_cast<uint32_t>(offset);
}

// Bounded reading and byte-order-aware writing of the binary form.
namespace RTTIBinary
{
inline bool HasBytes(const char* p, const char* end, size_t n)
{
    return p <= end && static_cast<size_t>(end - p) >= n;
}

inline uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
inline uint32_t Swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Writes 4 bytes (reversed under SERIALIZATIONFLAG_SWAPBYTES); buffer may be null.
inline uint32_t WriteU32(char* buffer, uint32_t v, uint32_t flags)
{
    if (buffer)
    {
        if (flags & SERIALIZATIONFLAG_SWAPBYTES)
            v = Swap32(v);
        std::memcpy(buffer, &v, 4);
    }
    return 4;
}
inline uint32_t WriteU16(char* buffer, uint16_t v, uint32_t flags)
{
    if (buffer)
    {
        if (flags & SERIALIZATIONFLAG_SWAPBYTES)
            v = Swap16(v);
        std::memcpy(buffer, &v, 2);
    }
    return 2;
}
// Raw bytes, never swapped.
inline uint32_t WriteRaw(char* buffer, const void* data, uint32_t size)
{
    if (buffer && size)
        std::memcpy(buffer, data, size);
    return size;
}

inline bool ReadU32(const char* p, const char* end, uint32_t& out)
{
    if (!HasBytes(p, end, 4))
        return false;
    std::memcpy(&out, p, 4);
    return true;
}
}  // namespace RTTIBinary

// Value kinds: the value has a type, reached directly at object + Offset or
// through an accessor pair of the owning class (RTTIAccessorProperty).
template <class T>
class RTTIValueProperty : public RTTIProperty
{
public:
    typedef T ValueType;
    using RTTIProperty::RTTIProperty;

    // Typed address of the value.
    virtual const T* GetTypedAddress(const void* object) const
    {
        return reinterpret_cast<const T*>(static_cast<const char*>(object) + Offset);
    }
    // Stores a value; every FromString and ReadBinary stores through it.
    virtual void SetMember(void* object, const T* value) const
    {
        *const_cast<T*>(GetTypedAddress(object)) = *value;
    }
    void* GetAddress(const void* object) const override { return const_cast<T*>(GetTypedAddress(object)); }

    // Whether the value lives at object + Offset and is stored by plain
    // assignment (no accessor pair): kinds whose binary form holds the value
    // itself then read it straight into the member.
    bool StoresAtOffset = true;
};

// The accessor variant of a value kind: the getter returns the value's address
// (a pointer or a reference), the setter takes a pointer to the new value (or
// the value itself). The setter of a text kind receives a text it must copy.
template <class Kind, class C, class Getter, class Setter>
class RTTIAccessorProperty : public Kind
{
public:
    typedef typename Kind::ValueType T;

    template <class... Args>
    RTTIAccessorProperty(Getter getter, Setter setter, Args&&... args)
        : Kind(static_cast<Args&&>(args)...), Get(getter), Set(setter)
    {
        this->StoresAtOffset = false;
    }

    const T* GetTypedAddress(const void* object) const override
    {
        C* owner = static_cast<C*>(const_cast<void*>(object));
        if constexpr (std::is_reference<decltype((owner->*Get)())>::value)
            return &(owner->*Get)();
        else
        {
            static_assert(std::is_convertible<decltype((owner->*Get)()), const T*>::value,
                          "an accessor getter returns the address of the value");
            return (owner->*Get)();
        }
    }
    void SetMember(void* object, const T* value) const override
    {
        C* owner = static_cast<C*>(object);
        if constexpr (std::is_invocable<Setter, C*, const T*>::value)
            (owner->*Set)(value);
        else
            (owner->*Set)(*value);
    }

private:
    Getter Get;
    Setter Set;
};
