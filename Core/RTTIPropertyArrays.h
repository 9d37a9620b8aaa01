// Array property kinds over DynArray members: values of one value kind
// (kind 3), owned pointers to objects of one class (kind 7), records stored by
// value (kind 8) and owned pointers to objects of any class derived from a
// base (kind 9). None has a single text form. Every binary form starts with
// a u32 element count (reversed under SERIALIZATIONFLAG_SWAPBYTES).
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Core/DynArray.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyObjects.h"

namespace RTTIObjectIO
{
// Reads an element count and checks that the rest of the buffer can hold
// that many elements of at least minElementSize bytes (so a corrupted count
// never allocates more than the data could describe). Reports on failure.
bool ReadCount(const RTTIProperty* property, const char* p, const char* end, uint32_t minElementSize, int& count);
// Reads a zero-terminated class name, prefixes it and prints it on the
// console (counts it instead while a ClassNameTally is open on this thread);
// bytes consumed or RTTI_READ_FAILED.
uint32_t ReadPrefixedClassName(const RTTIProperty* property, const char* p, const char* end, const char* prefix,
                               char* out, size_t outSize);

// The arrays of objects print the class name of each object they read. A
// reader of thousands (a saved diary) opens a tally instead: while it is
// open on this thread, the names are counted, and its owner logs them in one
// summary line. Tallies nest; the innermost counts.
class ClassNameTally
{
public:
    ClassNameTally();
    ~ClassNameTally();
    ClassNameTally(const ClassNameTally&) = delete;
    ClassNameTally& operator=(const ClassNameTally&) = delete;

    // The innermost tally open on this thread, or null.
    static ClassNameTally* Current();
    // Counts `count` objects of that class (a prefixed name).
    void Add(const char* className, uint32_t count = 1);
    // Objects counted, of every class.
    uint32_t GetTotal() const { return Total; }
    // "N ClassA, M ClassB" in the order the classes came first; "none" when empty.
    void Describe(char* out, size_t size) const;

private:
    struct Entry
    {
        char Name[64];
        uint32_t Count;
    };
    DynArray<Entry> Entries;
    uint32_t Total = 0;
    ClassNameTally* Outer;
};
}  // namespace RTTIObjectIO

// Kind 3: values of one value kind. The element kind is one static property of
// that kind at offset 0, used for every element.
template <class ElementKind>
class RTTIPropertyDynarray : public RTTIProperty
{
public:
    typedef typename ElementKind::ValueType ElementType;
    typedef DynArray<ElementType> ValueType;
    using RTTIProperty::RTTIProperty;

    static const ElementKind& Element()
    {
        static const ElementKind element("array element", 0, nullptr, nullptr);
        return element;
    }

    bool StringBasedProperty() const override { return false; }
    uint32_t GetType() const override { return PROPERTY_DYNARRAY; }
    // XML form: Core/RTTIPropertyArraysXml.h.
    void WriteXML(const void* owner, TiXmlElement* element, uint32_t flags) const override;
    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override;

    ValueType& Array(const void* owner) const { return *static_cast<ValueType*>(GetAddress(owner)); }

    bool Equals(const void* a, const void* b) const override
    {
        const ValueType& x = Array(a);
        const ValueType& y = Array(b);
        if (x.Size() != y.Size())
            return false;
        for (int i = 0; i < x.Size(); ++i)
            if (!Element().ElementKind::Equals(x.GetData() + i, y.GetData() + i))
                return false;
        return true;
    }

    uint32_t WriteBinary(char* buffer, const void* owner, uint32_t flags) const override
    {
        const ValueType& array = Array(owner);
        const uint32_t count = static_cast<uint32_t>(array.Size());
        uint32_t size = RTTIBinary::WriteU32(buffer, count, flags);
        if (ElementKind::SupportsBlockCopy && !(flags & SERIALIZATIONFLAG_SWAPBYTES))
            return size + RTTIBinary::WriteRaw(buffer ? buffer + size : nullptr, array.GetData(),
                                               static_cast<uint32_t>(sizeof(ElementType) * count));
        for (int i = 0; i < array.Size(); ++i)
            size += Element().ElementKind::WriteBinary(buffer ? buffer + size : nullptr, array.GetData() + i, flags);
        return size;
    }

    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        ValueType& array = Array(owner);
        array.Clear();
        int count = 0;
        const uint32_t elementSize = ElementKind::SupportsBlockCopy ? static_cast<uint32_t>(sizeof(ElementType)) : 1;
        if (!RTTIObjectIO::ReadCount(this, buffer, end, elementSize, count))
            return RTTI_READ_FAILED;
        const char* p = buffer + 4;
        if (count == 0)
            return 4;
        array.Resize(count);
        if (ElementKind::SupportsBlockCopy)
        {
            const size_t bytes = sizeof(ElementType) * static_cast<size_t>(count);
            std::memcpy(static_cast<void*>(array.GetData()), p, bytes);
            return static_cast<uint32_t>(4 + bytes);
        }
        if (!DynArray<ElementType>::ClassElements)
            for (int i = 0; i < count; ++i)
                new (static_cast<void*>(array.GetData() + i)) ElementType();
        for (int i = 0; i < count; ++i)
        {
            const uint32_t used = Element().ElementKind::ReadBinary(p, end, array.GetData() + i, flags);
            if (used == RTTI_READ_FAILED)
            {
                array.Resize(i);
                return RTTI_READ_FAILED;
            }
            p += used;
        }
        return static_cast<uint32_t>(p - buffer);
    }
};

// Kind 7: owned pointers to objects of class C. Per element a marker byte, 0
// for null, else 1 and the object's binary form. New elements are created as
// C, or under PROP_USECREATORFUNCTION by the property's creator given the owner.
template <class C>
class RTTIPropertyDynarrayOfEmbeddedObjectPointers : public RTTIProperty
{
public:
    typedef DynArray<C*> ValueType;
    typedef C* (*CreatorFunction)(void* owner);

    RTTIPropertyDynarrayOfEmbeddedObjectPointers(const char* name, uint32_t flags, void* extraData,
                                                 const char* description, CreatorFunction creator = nullptr)
        : RTTIProperty(name, flags, extraData, description), Creator(creator)
    {
    }

    bool StringBasedProperty() const override { return false; }
    uint32_t GetType() const override { return PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECT_POINTERS; }
    // XML form: Core/RTTIPropertyArraysXml.h.
    void WriteXML(const void* owner, TiXmlElement* element, uint32_t flags) const override;
    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override;

    ValueType& Array(const void* owner) const { return *static_cast<ValueType*>(GetAddress(owner)); }

    // A new element for the owner; null when the class cannot be created.
    C* CreateElement(void* owner) const
    {
        if ((Flags & PROP_USECREATORFUNCTION) && Creator)
            return Creator(owner);
        const RTTIPropertyManager* manager = C::BuildPropertyManager();
        return manager && manager->CreateFunction ? static_cast<C*>(manager->CreateFunction()) : nullptr;
    }

    bool Equals(const void* a, const void* b) const override
    {
        const ValueType& x = Array(a);
        const ValueType& y = Array(b);
        if (x.Size() != y.Size())
            return false;
        for (int i = 0; i < x.Size(); ++i)
            if (!RTTIObjectIO::SameObjects(x.GetData()[i], y.GetData()[i]))
                return false;
        return true;
    }

    uint32_t WriteBinary(char* buffer, const void* owner, uint32_t flags) const override
    {
        const ValueType& array = Array(owner);
        uint32_t size = RTTIBinary::WriteU32(buffer, static_cast<uint32_t>(array.Size()), flags);
        for (int i = 0; i < array.Size(); ++i)
        {
            C* object = array.GetData()[i];
            if (buffer)
                buffer[size] = object ? 1 : 0;
            ++size;
            if (object)
                size += object->SolidSerialize(buffer ? buffer + size : nullptr, RTTIObjectIO::NestedFlags(flags));
        }
        return size;
    }

    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        ValueType& array = Array(owner);
        for (C* object : array)
            delete object;
        array.Clear();
        int count = 0;
        if (!RTTIObjectIO::ReadCount(this, buffer, end, 1, count))
            return RTTI_READ_FAILED;
        array.Resize(count);
        for (int i = 0; i < count; ++i)
            array.GetData()[i] = nullptr;
        const char* p = buffer + 4;
        for (int i = 0; i < count; ++i)
        {
            if (p >= end)
                return ReportTruncated();
            const char marker = *p++;
            if (marker == 0)
                continue;
            if (marker != 1)
                return ReportMalformed("element marker is neither 0 nor 1");
            C* object = CreateElement(owner);
            if (!object)
            {
                const RTTIPropertyManager* manager = C::BuildPropertyManager();
                return RTTIObjectIO::ReportCannotCreate(manager ? manager->ClassName : "?");
            }
            array.GetData()[i] = object;
            const uint32_t used = object->SolidDeserialize(p, end, RTTIObjectIO::NestedFlags(flags));
            if (used == RTTI_READ_FAILED)
                return RTTI_READ_FAILED;
            p += used;
        }
        return static_cast<uint32_t>(p - buffer);
    }

private:
    CreatorFunction Creator;
};

// A record whose every member is a property, read whatever the flags and
// the stored versions, may say so by specialising this to true where its
// list property is registered: a list (kind 8) of such records read again
// reads each record it keeps over itself, so the record's own lists keep
// their storage, instead of resetting it first.
template <class C>
struct RTTIRecordReadsInPlace : std::false_type
{
};

// Kind 8: records of class C stored by value, written through C's description
// (every class level, no hooks of the record).
template <class C>
class RTTIPropertyDynarrayOfEmbeddedObjects : public RTTIProperty
{
public:
    typedef DynArray<C> ValueType;
    using RTTIProperty::RTTIProperty;

    bool StringBasedProperty() const override { return false; }
    uint32_t GetType() const override { return PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS; }
    // XML form: Core/RTTIPropertyArraysXml.h.
    void WriteXML(const void* owner, TiXmlElement* element, uint32_t flags) const override;
    void ReadXML(void* owner, TiXmlElement* element, uint32_t flags) const override;

    ValueType& Array(const void* owner) const { return *static_cast<ValueType*>(GetAddress(owner)); }
    static const RTTIPropertyManager* ElementManager() { return C::BuildPropertyManager(); }

    bool Equals(const void* a, const void* b) const override
    {
        const ValueType& x = Array(a);
        const ValueType& y = Array(b);
        if (x.Size() != y.Size())
            return false;
        for (int i = 0; i < x.Size(); ++i)
            if (!ElementManager()->ObjectsEqual(x.GetData() + i, y.GetData() + i))
                return false;
        return true;
    }

    uint32_t WriteBinary(char* buffer, const void* owner, uint32_t flags) const override
    {
        const ValueType& array = Array(owner);
        uint32_t size = RTTIBinary::WriteU32(buffer, static_cast<uint32_t>(array.Size()), flags);
        for (int i = 0; i < array.Size(); ++i)
            size += ElementManager()->WriteBinary(buffer ? buffer + size : nullptr, array.GetData() + i,
                                                  RTTIObjectIO::NestedFlags(flags));
        return size;
    }

    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        ValueType& array = Array(owner);
        // Records read over themselves keep their values until each is
        // read, and with them their own lists' storage: a saved list of
        // thousands read again allocates nothing.
        constexpr bool inPlace = ValueType::ClassElements && RTTIRecordReadsInPlace<C>::value;
        // The others go back to their defaults and the storage stays: a
        // saved list read again reuses it instead of freeing one large
        // block, which makes the allocator sweep its free lists before the
        // records' own small blocks are taken again.
        if (!inPlace)
            array.Clear();
        int count = 0;
        if (!RTTIObjectIO::ReadCount(this, buffer, end, 1, count))
        {
            array.Clear();
            return RTTI_READ_FAILED;
        }
        // Shrinking resets the records past the end.
        array.Resize(count);
        if (count == 0)
            return 4;
        if (!ValueType::ClassElements)
            for (int i = 0; i < count; ++i)
                new (static_cast<void*>(array.GetData() + i)) C();
        const char* p = buffer + 4;
        for (int i = 0; i < count; ++i)
        {
            const uint32_t used = ElementManager()->ReadBinary(p, end, array.GetData() + i,
                                                               RTTIObjectIO::NestedFlags(flags));
            if (used == RTTI_READ_FAILED)
            {
                if (inPlace)
                    array.Clear();  // no record keeps a value of the list before
                return RTTI_READ_FAILED;
            }
            p += used;
        }
        return static_cast<uint32_t>(p - buffer);
    }

    // The layout signature of the record class; a record that holds a list of
    // its own class hashes that list by kind and flags, as plain properties do.
    uint32_t GetLayoutHash(const void* owner) const override
    {
        const RTTIPropertyManager* manager = ElementManager();
        return manager->IsHashingLayout() ? RTTIProperty::GetLayoutHash(owner) : manager->GetLayoutSignature(nullptr);
    }
};

// Kind 9: owned pointers to objects of any registered class derived from C.
// Per element a marker byte, 0 for null, else 1, the class name without
// ClassPrefix and a zero byte, then the object's binary form.
template <class C>
class RTTIPropertyDynarrayOfPolyObjectPointers : public RTTIProperty
{
public:
    typedef DynArray<C*> ValueType;

    RTTIPropertyDynarrayOfPolyObjectPointers(const char* name, uint32_t flags, void* extraData, const char* description,
                                             const char* classPrefix = nullptr)
        : RTTIProperty(name, flags, extraData, description),
          ClassPrefix(classPrefix && *classPrefix ? classPrefix : nullptr),
          PrefixLength(ClassPrefix ? static_cast<uint32_t>(std::strlen(ClassPrefix)) : 0)
    {
    }

    bool StringBasedProperty() const override { return false; }
    uint32_t GetType() const override { return PROPERTY_DYNARRAY_OF_POLY_OBJECT_POINTERS; }

    ValueType& Array(const void* owner) const { return *static_cast<ValueType*>(GetAddress(owner)); }
    // The declared base class's name.
    const char* GetBaseClassName() const
    {
        const RTTIPropertyManager* manager = C::BuildPropertyManager();
        return manager ? manager->ClassName : nullptr;
    }
    const char* GetClassPrefix() const { return ClassPrefix; }

    bool Equals(const void* a, const void* b) const override
    {
        const ValueType& x = Array(a);
        const ValueType& y = Array(b);
        if (x.Size() != y.Size())
            return false;
        for (int i = 0; i < x.Size(); ++i)
            if (!RTTIObjectIO::SameObjects(x.GetData()[i], y.GetData()[i]))
                return false;
        return true;
    }

    uint32_t WriteBinary(char* buffer, const void* owner, uint32_t flags) const override
    {
        const ValueType& array = Array(owner);
        uint32_t size = RTTIBinary::WriteU32(buffer, static_cast<uint32_t>(array.Size()), flags);
        for (int i = 0; i < array.Size(); ++i)
        {
            C* object = array.GetData()[i];
            const char* className = RTTIObjectIO::ClassNameOf(object);
            if (!object || !BR_CHECK(className))
            {
                if (buffer)
                    buffer[size] = 0;
                ++size;
                continue;
            }
            BR_ASSERT(PrefixLength==0 || strncmp(className,ClassPrefix,PrefixLength)==0);
            if (PrefixLength && std::strncmp(className, ClassPrefix, PrefixLength) == 0)
                className += PrefixLength;
            const uint32_t length = static_cast<uint32_t>(std::strlen(className));
            if (buffer)
            {
                buffer[size] = 1;
                std::memcpy(buffer + size + 1, className, length + 1);
            }
            size += 2 + length;
            size += object->SolidSerialize(buffer ? buffer + size : nullptr, RTTIObjectIO::NestedFlags(flags));
        }
        return size;
    }

    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        ValueType& array = Array(owner);
        for (C* object : array)
            delete object;
        array.Clear();
        int count = 0;
        if (!RTTIObjectIO::ReadCount(this, buffer, end, 1, count))
            return RTTI_READ_FAILED;
        array.Resize(count);
        for (int i = 0; i < count; ++i)
            array.GetData()[i] = nullptr;
        const char* p = buffer + 4;
        // Saved arrays hold thousands of elements of a few classes (a diary's
        // entries): an element whose stored name is one of the last few seen
        // is made by that class's creator without a lookup or a cast check.
        // The name is printed all the same.
        struct SeenClass
        {
            const char* Name;  // the stored name, in the buffer
            uint32_t Bytes;    // with its terminator
            int32_t Id;
            ClassFactory::CreatorFunction Creator;  // the factory's, for Id
        };
        SeenClass seen[8];
        uint32_t seenCount = 0;
        char className[4096];
        // With a tally open, the names of the known classes are counted in
        // their slots and handed over when a slot is reused or the read ends.
        RTTIObjectIO::ClassNameTally* tally = RTTIObjectIO::ClassNameTally::Current();
        uint32_t tallied[8] = {};
        auto handOver = [&](uint32_t slot) {
            if (!tallied[slot])
                return;
            if (PrefixLength)
                std::memcpy(className, ClassPrefix, PrefixLength);
            std::memcpy(className + PrefixLength, seen[slot].Name, seen[slot].Bytes);
            tally->Add(className, tallied[slot]);
            tallied[slot] = 0;
        };
        struct HandOverAll
        {
            decltype(handOver)& Run;
            RTTIObjectIO::ClassNameTally* Tally;
            ~HandOverAll()
            {
                if (Tally)
                    for (uint32_t k = 0; k < 8; ++k)
                        Run(k);
            }
        } handOverAll{handOver, tally};
        for (int i = 0; i < count; ++i)
        {
            if (p >= end)
                return ReportTruncated();
            const char marker = *p++;
            if (marker == 0)
                continue;
            if (marker != 1)
                return ReportMalformed("element marker is neither 0 nor 1");
            const SeenClass* known = nullptr;
            for (uint32_t k = 0; k < seenCount && k < 8; ++k)
                if (static_cast<size_t>(end - p) >= seen[k].Bytes && RTTIObjectIO::SameBytes(p, seen[k].Name, seen[k].Bytes))
                {
                    known = &seen[k];
                    break;
                }
            C* object = nullptr;
            if (known)
            {
                if (tally)
                    ++tallied[known - seen];
                else
                {
                    if (PrefixLength)
                        std::memcpy(className, ClassPrefix, PrefixLength);
                    std::memcpy(className + PrefixLength, p, known->Bytes);
                    GameConsole::PrintText(0, 0, className);
                }
                p += known->Bytes;
                // That class made a C before.
                object = static_cast<C*>(known->Creator(known->Id));
            }
            else
            {
                const uint32_t nameBytes =
                    RTTIObjectIO::ReadPrefixedClassName(this, p, end, ClassPrefix, className, sizeof(className));
                if (nameBytes == RTTI_READ_FAILED)
                    return RTTI_READ_FAILED;
                uint32_t failure = RTTI_READ_FAILED;
                object = RTTIObjectIO::CreateByName<C>(className, failure);
                if (!object)
                    return failure;
                const int32_t id = ClassFactory::GetClassId(className);
                if (id >= 0)
                {
                    const uint32_t slot = seenCount++ % 8;
                    if (tally)
                        handOver(slot);
                    seen[slot] = SeenClass{p, nameBytes, id, ClassFactory::GetClassesInOrder().GetData()[id].Creator};
                }
                p += nameBytes;
            }
            array.GetData()[i] = object;
            const uint32_t used = object->SolidDeserialize(p, end, RTTIObjectIO::NestedFlags(flags));
            if (used == RTTI_READ_FAILED)
                return RTTI_READ_FAILED;
            p += used;
        }
        return static_cast<uint32_t>(p - buffer);
    }

private:
    const char* ClassPrefix;  // not copied: a static text
    uint32_t PrefixLength;
};

#include "Core/RTTIPropertyArraysXml.h"
