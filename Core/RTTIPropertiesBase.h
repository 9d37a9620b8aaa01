// RTTIPropertiesBase: the root of every reflected class. Its virtual
// operations give each object its class description and its XML and compact
// binary serialisation, with before and after hooks.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/SmallBlockPool.h"

class FileReader;
class FileWriter;
class RTTIPropertyManager;
class TiXmlElement;

class RTTIPropertiesBase : public SafePointerRoot
{
public:
    RTTIPropertiesBase() = default;
    ~RTTIPropertiesBase() override = default;

    // Reflected objects come from the small block pool: loading many objects
    // (and freeing them) costs no trip to the heap each.
    static void* operator new(size_t size) { return SmallBlockPool::Allocate(size); }
    static void operator delete(void* object, size_t size) { SmallBlockPool::Free(object, size); }
    // Containers still construct objects in place.
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // The root has no description of its own: classes registered with the
    // superclass "RTTIPropertiesBase" have no parent manager.
    static RTTIPropertyManager* BuildPropertyManager(const char* = nullptr) { return nullptr; }

    // The class's description (built on first use); null for the root.
    virtual RTTIPropertyManager* GetPropertyManager() const { return nullptr; }

    // Writes the compact binary form of every class level, or with a null
    // buffer only measures it. With a buffer, OnBeforeSerialize runs first.
    virtual uint32_t SolidSerialize(char* buffer, uint32_t flags);
    // Reads the compact binary form from [buffer, end) between the
    // deserialise hooks; bytes consumed or RTTI_READ_FAILED (the after hook
    // still runs, so the object can restore its invariants).
    virtual uint32_t SolidDeserialize(const char* buffer, const char* end, uint32_t flags);

    virtual void WriteXML(TiXmlElement* element, uint32_t flags);
    virtual void ReadXML(TiXmlElement* element, uint32_t flags);
    virtual void WriteXMLAttributes(TiXmlElement* element, uint32_t flags);
    virtual void ReadXMLAttributes(TiXmlElement* element, uint32_t flags);
    virtual bool SaveToXMLFile(const char* path, const char* extension, const char* directory);
    virtual bool LoadFromXMLFile(const char* path, const char* extension, const char* directory);
    virtual bool LoadFromSolidFile(const char* path, const char* extension, const char* directory, uint32_t flags);
    virtual bool SaveToSolidFile(const char* path, const char* extension, const char* directory, uint32_t flags);

    // Free for classes to override; nothing in the core calls it.
    virtual void ReservedHook15(void* argument);
    // Reacts to a property edited by a tool or a script.
    virtual void OnPropertyChanged(const char* propertyName);
    // Lists the allowed values of a property for tools.
    virtual void GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices);
    virtual bool LoadFromSolidBinFile(const char* path, const char* directory);

    virtual void OnBeforeDeserialize(uint32_t flags) { (void)flags; }
    virtual void OnAfterDeserialize(uint32_t flags) { (void)flags; }
    virtual void OnBeforeSerialize(uint32_t flags);
    virtual void OnAfterSerialize(uint32_t flags);

    // Solid file body: u32 size, under SERIALIZATIONFLAG_LAYOUTCHECK the layout
    // signature and the CRC-32 of the data, then the binary form. False when a
    // write fails.
    bool SolidSerializeToFileWriter(FileWriter& writer, uint32_t flags);
    // The reverse. A stored size of 0 leaves the object untouched. False after
    // a console error when the file is short, the size does not fit it, the
    // signature or CRC differ, or the object does not consume exactly the size.
    bool SolidDeserializeFromFileReader(FileReader& reader, uint32_t flags);

    // The text operations of the class's description on this object.
    const char* GetPropertyValueAsString(const char* name) const;
    bool SetPropertyFromString(const char* name, const char* text);
};
