// Property kinds holding reflected objects: an object or a plain record
// embedded in its owner (kind 4) and an owned pointer to an object of any
// registered class (kind 5). None has a text form; the object writes and
// reads itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"

// Shared helpers of the object and array kinds.
namespace RTTIObjectIO
{
// Nested objects are written whole: "this class level only" is for the top.
inline uint32_t NestedFlags(uint32_t flags)
{
    return flags & ~SERIALIZATIONFLAG_CLASSLEVELONLY;
}
// Prints "Class factory cannot create an object of class %s. ..." and
// reports; the enclosing load fails, since the object's bytes cannot be skipped.
uint32_t ReportCannotCreate(const char* className);
// An object whose class is not the declared one (or not derived from it).
uint32_t ReportWrongClass(const char* className, const char* declaredClass);
// Class name of an object for the binary form; null when it has none.
inline const char* ClassNameOf(const RTTIPropertiesBase* object)
{
    const RTTIPropertyManager* manager = object ? object->GetPropertyManager() : nullptr;
    return manager ? manager->ClassName : nullptr;
}
// Same class and every property equal (both null counts as equal).
bool SameObjects(const RTTIPropertiesBase* a, const RTTIPropertiesBase* b);
// Whether n bytes at a and b are equal; for the short class names of the
// binary form, compared in place rather than through a library call. Names
// of one family share their start ("OstrakDiaryEntry..."), so the last eight
// bytes are compared first. Always inlined: the saved-entry readers compare
// names inside their level readers, whose read position stays in a register.
inline __attribute__((always_inline)) bool SameBytes(const char* a, const char* b, size_t n)
{
    uint64_t x, y;
    if (n < 8)
    {
        for (; n; --n, ++a, ++b)
            if (*a != *b)
                return false;
        return true;
    }
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    if (x != y)
        return false;
    for (size_t i = 0; i + 8 < n; i += 8)
    {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    return true;
}
// The factory's entry of that class id when it still has that creator, or
// null (the factory was emptied and filled again).
const ClassFactory::Entry* FactoryEntry(int32_t id, ClassFactory::CreatorFunction creator);
// Creates an object by exact class name and checks it is a C.
template <class C>
C* CreateByName(const char* className, uint32_t& failure)
{
    RTTIPropertiesBase* object = ClassFactory::CreateObject(className);
    if (!object)
    {
        failure = ReportCannotCreate(className);
        return nullptr;
    }
    C* typed = dynamic_cast<C*>(object);
    if (!typed)
    {
        delete object;
        const RTTIPropertyManager* declared = C::BuildPropertyManager();
        failure = ReportWrongClass(className, declared ? declared->ClassName : "?");
    }
    return typed;
}
// As CreateByName for `length` (> 0) bytes of a terminated className. The
// classes found lately for a C on this thread are kept: a name among them
// is created by its class's creator without the factory's lookup or the
// cast check (each class was checked to be a C when it was kept).
template <class C>
C* CreateBySeenName(const char* className, size_t length, uint32_t& failure)
{
    struct Seen
    {
        int32_t Id = -1;
        ClassFactory::CreatorFunction Creator = nullptr;
        uint32_t Length = 0;
        char Name[48];
    };
    thread_local Seen seen[4];
    thread_local uint32_t next = 0;
    for (const Seen& slot : seen)
        if (slot.Length == length && SameBytes(slot.Name, className, length))
        {
            // The factory may have been emptied and filled again since; one
            // creator makes one class.
            if (const ClassFactory::Entry* entry = FactoryEntry(slot.Id, slot.Creator))
                if (RTTIPropertiesBase* made = entry->Creator(entry->Id))
                    return static_cast<C*>(made);
            break;
        }
    C* object = CreateByName<C>(className, failure);
    const int32_t id = object && length <= sizeof(Seen::Name) ? ClassFactory::GetClassId(className) : -1;
    if (id >= 0)
    {
        Seen& slot = seen[next++ % 4];
        slot.Id = id;
        slot.Creator = ClassFactory::GetClassesInOrder().GetData()[id].Creator;
        slot.Length = static_cast<uint32_t>(length);
        std::memcpy(slot.Name, className, length);
    }
    return object;
}
}  // namespace RTTIObjectIO

// Kind 4: an object of class C stored inside the owner; written through the
// object's SolidSerialize, so its hooks run.
template <class C>
class RTTIPropertyEmbeddedObject : public RTTIProperty
{
public:
    typedef C ValueType;
    using RTTIProperty::RTTIProperty;

    bool StringBasedProperty() const override { return false; }
    uint32_t GetType() const override { return PROPERTY_EMBEDDED_OBJECT; }
    // XML form: Core/RTTIPropertyObjectsXml.h.
    void WriteXML(const void* owner, TiXmlElement* element, uint32_t flags) const override;
    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override;

    C* Object(const void* owner) const { return static_cast<C*>(GetAddress(owner)); }

    bool Equals(const void* a, const void* b) const override
    {
        return RTTIObjectIO::SameObjects(Object(a), Object(b));
    }
    uint32_t WriteBinary(char* buffer, const void* owner, uint32_t flags) const override
    {
        return Object(owner)->SolidSerialize(buffer, RTTIObjectIO::NestedFlags(flags));
    }
    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        return Object(owner)->SolidDeserialize(buffer, end, RTTIObjectIO::NestedFlags(flags));
    }
    // The layout signature of the embedded object's class.
    uint32_t GetLayoutHash(const void* owner) const override
    {
        if (owner)
        {
            const C* object = Object(owner);
            if (const RTTIPropertyManager* manager = object->GetPropertyManager())
                return manager->GetLayoutSignature(object);
        }
        const RTTIPropertyManager* declared = C::BuildPropertyManager();
        return declared ? declared->GetLayoutSignature(nullptr) : RTTIProperty::GetLayoutHash(owner);
    }
};

// Kind 4 for a plain reflected record (no virtual table) embedded in its
// owner: written through the record's description, so the bytes are those of
// the record's binary form; its layout hash is the record's layout signature.
template <class C>
class RTTIPropertyEmbeddedRecord : public RTTIProperty
{
public:
    typedef C ValueType;
    using RTTIProperty::RTTIProperty;

    bool StringBasedProperty() const override { return false; }
    uint32_t GetType() const override { return PROPERTY_EMBEDDED_OBJECT; }
    bool Equals(const void* a, const void* b) const override
    {
        return C::BuildPropertyManager()->ObjectsEqual(GetAddress(a), GetAddress(b));
    }
    uint32_t WriteBinary(char* buffer, const void* owner, uint32_t flags) const override
    {
        return C::BuildPropertyManager()->WriteBinary(buffer, GetAddress(owner),
                                                      RTTIObjectIO::NestedFlags(flags));
    }
    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        return C::BuildPropertyManager()->ReadBinary(buffer, end, GetAddress(owner),
                                                     RTTIObjectIO::NestedFlags(flags));
    }
    uint32_t GetLayoutHash(const void*) const override { return C::BuildPropertyManager()->GetLayoutSignature(nullptr); }
    // Only this exact kind: a kind derived from it may read otherwise.
    const RTTIPropertyManager* GetEmbeddedRecordManager() const override
    {
        return typeid(*this) == typeid(RTTIPropertyEmbeddedRecord<C>) ? C::BuildPropertyManager() : nullptr;
    }
    // XML form: the record's properties inside the property's element, as
    // a list of records holds them inside each entry.
    void WriteXML(const void* owner, TiXmlElement* element, uint32_t flags) const override
    {
        C::BuildPropertyManager()->WritePropertiesToXML(GetAddress(owner), element, RTTIObjectIO::NestedFlags(flags));
    }
    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override
    {
        C::BuildPropertyManager()->ReadPropertiesFromXML(GetAddress(owner), element, RTTIObjectIO::NestedFlags(flags));
    }
};

// Kind 5: an owned pointer to an object of any registered class derived from
// C: a zero byte for null, else the class name's length (at most 255), the
// name and the object's binary form.
template <class C = RTTIPropertiesBase>
class RTTIPropertyObjectPointer : public RTTIProperty
{
public:
    typedef C* ValueType;
    using RTTIProperty::RTTIProperty;

    bool StringBasedProperty() const override { return false; }
    uint32_t GetType() const override { return PROPERTY_OBJECT_POINTER; }
    // XML form: Core/RTTIPropertyObjectsXml.h.
    void WriteXML(const void* owner, TiXmlElement* element, uint32_t flags) const override;
    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override;

    C*& Pointer(const void* owner) const { return *static_cast<C**>(GetAddress(owner)); }

    bool Equals(const void* a, const void* b) const override { return Pointer(a) == Pointer(b); }

    uint32_t WriteBinary(char* buffer, const void* owner, uint32_t flags) const override
    {
        C* object = Pointer(owner);
        const char* className = RTTIObjectIO::ClassNameOf(object);
        const size_t length = className ? std::strlen(className) : 0;
        if (!object || !BR_CHECK(className && length <= 255))
        {
            if (buffer)
                buffer[0] = 0;
            return 1;
        }
        if (buffer)
        {
            buffer[0] = static_cast<char>(length);
            std::memcpy(buffer + 1, className, length);
        }
        const uint32_t head = static_cast<uint32_t>(1 + length);
        return head + object->SolidSerialize(buffer ? buffer + head : nullptr, RTTIObjectIO::NestedFlags(flags));
    }

    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        C*& pointer = Pointer(owner);
        delete pointer;
        pointer = nullptr;
        if (!RTTIBinary::HasBytes(buffer, end, 1))
            return ReportTruncated();
        const size_t length = static_cast<uint8_t>(buffer[0]);
        if (length == 0)
            return 1;
        if (!RTTIBinary::HasBytes(buffer + 1, end, length))
            return ReportTruncated();
        char className[256];
        std::memcpy(className, buffer + 1, length);
        className[length] = 0;
        uint32_t failure = RTTI_READ_FAILED;
        C* object = RTTIObjectIO::CreateBySeenName<C>(className, length, failure);
        if (!object)
            return failure;
        pointer = object;
        const uint32_t used = object->SolidDeserialize(buffer + 1 + length, end, RTTIObjectIO::NestedFlags(flags));
        if (used == RTTI_READ_FAILED)
            return RTTI_READ_FAILED;
        return static_cast<uint32_t>(1 + length) + used;
    }

    // The layout signature of the current object's class; kind and flags for null.
    uint32_t GetLayoutHash(const void* owner) const override
    {
        const C* object = owner ? Pointer(owner) : nullptr;
        const RTTIPropertyManager* manager = object ? object->GetPropertyManager() : nullptr;
        return manager ? manager->GetLayoutSignature(object) : RTTIProperty::GetLayoutHash(owner);
    }
};

#include "Core/RTTIPropertyObjectsXml.h"
