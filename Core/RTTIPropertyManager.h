// RTTIPropertyManager: the description of one reflected class (name, parent,
// properties in order and by name, create and destroy functions, version and
// layout CRC), and RTTI, the registry that finds descriptions by class name.
//
// Managers are built before main by the classes' registration functions
// (static initialisers, single-threaded) and only read afterwards, from the
// game thread and the resource loader thread. Class and property names match
// ignoring ASCII case.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Core/DynArray.h"
#include "Core/RTTIProperty.h"

class FileReader;
class NameString;
class TiXmlElement;
struct HDRColor;
struct SimpleGUID;
struct Vector;

// Order and equality of names ignoring ASCII case (not locale-dependent).
int RTTICompareNoCase(const char* a, const char* b);

class RTTIPropertyManager
{
public:
    typedef void* (*CreateFunctionType)();
    typedef void (*DestroyFunctionType)(void* object);
    // Appends a short readable description of an object.
    typedef void (*DescribeFunctionType)(const void* object, DynArray<char>& out);

    RTTIPropertyManager() = default;
    // Deletes the properties and leaves the registry.
    ~RTTIPropertyManager();
    RTTIPropertyManager(const RTTIPropertyManager&) = delete;
    RTTIPropertyManager& operator=(const RTTIPropertyManager&) = delete;

    // Names the class (the text is kept, not copied), finds the superclass's
    // manager and registers. The superclass must be registered first unless it
    // is "RTTIPropertiesBase". The description is not kept.
    void Init(const char* className, const char* superClassName, const char* description);
    // Sets the parent and inserts it and its ancestors into AncestorsByName.
    void SetParent(RTTIPropertyManager* parent);

    // Takes ownership; extends the layout CRC with kind, flags and name.
    RTTIProperty* AddProperty(RTTIProperty* property);
    void SetClassVersion(uint32_t version);
    // The property added last appeared in this class version.
    void SetLastPropertyVersion(uint32_t version);

    // Typed adders: member by offset (or pointer-to-member), flags, extra data
    // (a table of value names for enumerations adds PROP_HASVALUENAMES), description.
    RTTIProperty* AddNameStringProperty(const char* name, uint32_t offset, uint32_t flags, void* extra, const char* description);
    RTTIProperty* AddBoolProperty(const char* name, uint32_t offset, uint32_t flags, void* extra, const char* description);
    RTTIProperty* AddFloatProperty(const char* name, uint32_t offset, uint32_t flags, void* extra, const char* description);
    RTTIProperty* AddEnumProperty(const char* name, uint32_t offset, uint32_t flags, void* extra, const char* description);
    RTTIProperty* AddIntProperty(const char* name, uint32_t offset, uint32_t flags, void* extra, const char* description);
    RTTIProperty* AddByteEnumProperty(const char* name, uint32_t offset, uint32_t flags, void* extra, const char* description);
    RTTIProperty* AddGUIDProperty(const char* name, uint32_t offset, uint32_t flags, void* extra, const char* description);
    RTTIProperty* AddVectorProperty(const char* name, uint32_t offset, uint32_t flags, void* extra, const char* description);
    RTTIProperty* AddColorProperty(const char* name, uint32_t offset, uint32_t flags, void* extra, const char* description);

    template <class C, class T>
    RTTIProperty* AddNameStringProperty(const char* name, T C::*m, uint32_t flags, void* extra, const char* description)
    {
        return AddNameStringProperty(name, RTTIMemberOffset(CheckType<NameString>(m)), flags, extra, description);
    }
    template <class C>
    RTTIProperty* AddBoolProperty(const char* name, bool C::*m, uint32_t flags, void* extra, const char* description)
    {
        return AddBoolProperty(name, RTTIMemberOffset(m), flags, extra, description);
    }
    template <class C>
    RTTIProperty* AddFloatProperty(const char* name, float C::*m, uint32_t flags, void* extra, const char* description)
    {
        return AddFloatProperty(name, RTTIMemberOffset(m), flags, extra, description);
    }
    template <class C>
    RTTIProperty* AddEnumProperty(const char* name, uint32_t C::*m, uint32_t flags, void* extra, const char* description)
    {
        return AddEnumProperty(name, RTTIMemberOffset(m), flags, extra, description);
    }
    template <class C>
    RTTIProperty* AddIntProperty(const char* name, int32_t C::*m, uint32_t flags, void* extra, const char* description)
    {
        return AddIntProperty(name, RTTIMemberOffset(m), flags, extra, description);
    }
    template <class C>
    RTTIProperty* AddByteEnumProperty(const char* name, uint8_t C::*m, uint32_t flags, void* extra, const char* description)
    {
        return AddByteEnumProperty(name, RTTIMemberOffset(m), flags, extra, description);
    }
    template <class C, class T>
    RTTIProperty* AddGUIDProperty(const char* name, T C::*m, uint32_t flags, void* extra, const char* description)
    {
        return AddGUIDProperty(name, RTTIMemberOffset(CheckType<SimpleGUID>(m)), flags, extra, description);
    }
    template <class C, class T>
    RTTIProperty* AddVectorProperty(const char* name, T C::*m, uint32_t flags, void* extra, const char* description)
    {
        return AddVectorProperty(name, RTTIMemberOffset(CheckType<Vector>(m)), flags, extra, description);
    }
    template <class C, class T>
    RTTIProperty* AddColorProperty(const char* name, T C::*m, uint32_t flags, void* extra, const char* description)
    {
        return AddColorProperty(name, RTTIMemberOffset(CheckType<HDRColor>(m)), flags, extra, description);
    }

    // Any kind on a data member; the member's type must be the kind's. Further
    // arguments of the kind (a word count, a class prefix...) follow.
    template <class Kind, class C, class T, class... Args>
    Kind* AddMemberProperty(const char* name, T C::*member, uint32_t flags, void* extra, const char* description,
                            Args&&... args)
    {
        // Fixed blocks (bit words, bytes) are arrays of the kind's value type.
        static_assert(std::is_same<typename std::remove_all_extents<T>::type, typename Kind::ValueType>::value,
                      "member type differs from the kind");
        Kind* property = new Kind(name, flags, extra, description, static_cast<Args&&>(args)...);
        property->SetOffset(RTTIMemberOffset(member));
        AddProperty(property);
        return property;
    }
    // Any value kind through a getter (returning the value's address) and a
    // setter (taking a pointer to the new value, or the value) of class C.
    template <class Kind, class C, class Getter, class Setter>
    Kind* AddAccessorProperty(const char* name, Getter getter, Setter setter, uint32_t flags, void* extra,
                              const char* description)
    {
        auto* property = new RTTIAccessorProperty<Kind, C, Getter, Setter>(getter, setter, name, flags, extra, description);
        AddProperty(property);
        return property;
    }

    // Value-less entries that structure the views of tools.
    RTTIProperty* AddGroupProperty(const char* name, uint32_t memberCount, uint32_t flags, const char* description);
    RTTIProperty* AddSeparatorProperty(const char* name, uint32_t flags, const char* description);

    // This class level only; null when absent.
    RTTIProperty* FindProperty(const char* name) const;
    // This level, then each parent in turn; null for a null name.
    RTTIProperty* FindPropertyInHierarchy(const char* name) const;
    // The index-th own property, null (after a report) when out of range.
    RTTIProperty* GetProperty(int index) const;
    int GetPropertyCount() const { return Properties.Size(); }
    // The manager of this class or an ancestor by name; null when absent.
    RTTIPropertyManager* FindAncestor(const char* className) const;

    // The property's text in a 65536-byte buffer of the calling thread, valid
    // until that thread's next call; null when no such property.
    const char* GetPropertyValueAsText(const void* object, const char* name) const;
    // False for a null name or text, an unknown name or a property without text.
    bool SetPropertyFromText(void* object, const char* name, const char* text) const;
    // Every property of every class level compares equal.
    bool ObjectsEqual(const void* a, const void* b) const;
    // Changes whenever a property anywhere in the hierarchy is added, removed,
    // renamed or changes kind or flags; independent of values and descriptions.
    uint32_t GetLayoutSignature(const void* object) const;
    // True while this thread computes the layout signature of this class (a
    // record that lists itself hashes that list by its kind and flags only).
    bool IsHashingLayout() const;

    // Compact binary form: every class level in AncestorsByName order, or only
    // this one under SERIALIZATIONFLAG_CLASSLEVELONLY. A null buffer measures.
    uint32_t WriteBinary(char* buffer, const void* object, uint32_t flags) const;
    uint32_t WriteClassLevelBinary(char* buffer, const void* object, uint32_t flags) const;
    // Reads [buffer, end); bytes consumed or RTTI_READ_FAILED. Unless
    // SERIALIZATIONFLAG_LOADINGTHREAD, runs inside a GUID deserialisation phase.
    uint32_t ReadBinary(const char* buffer, const char* end, void* object, uint32_t flags) const;
    uint32_t ReadClassLevelBinary(const char* buffer, const char* end, void* object, uint32_t flags) const;

    // Reads a u32 size and that many bytes of binary form from the stream into
    // the caller's work buffer (left empty, capacity kept), then the object
    // from them. False after a console error when the stream ends early or
    // the object does not consume exactly the stored size.
    bool ReadBinaryFromStream(FileReader& reader, DynArray<char>& tempBuffer, void* object, uint32_t flags) const;

    // XML form: a Properties element per class level (most derived first), or
    // attributes of the element for inline classes. Reading skips classes and
    // properties the object does not have.
    void WritePropertiesToXML(const void* object, TiXmlElement* element, uint32_t flags) const;
    void WriteClassLevelToXML(const void* object, TiXmlElement* element, uint32_t flags) const;
    void WriteAttributesToXML(const void* object, TiXmlElement* element, uint32_t flags) const;
    // Unless SERIALIZATIONFLAG_LOADINGTHREAD, runs inside a GUID deserialisation phase.
    void ReadPropertiesFromXML(void* object, TiXmlElement* element, uint32_t flags) const;
    void ReadClassLevelFromXML(void* object, TiXmlElement* element, uint32_t flags) const;
    void ReadAttributesFromXML(void* object, TiXmlElement* element, uint32_t flags) const;

    const char* GetClassName() const { return ClassName; }
    RTTIPropertyManager* GetParent() const { return Parent; }

    // The property most recently added (for version marking).
    RTTIProperty* LastAddedProperty = nullptr;
    // 0: not versioned. Versioned levels carry a marker and the version.
    uint32_t ClassVersion = 0;
    // Owned, in the order of addition: the order of every serialised form.
    DynArray<RTTIProperty*> Properties;
    // How this level reads each of Properties (same order), taken when the
    // property is added: the plain values are copied in the loop itself,
    // the rest read through their property.
    struct ReadStep
    {
        RTTIProperty* Property;
        uint32_t Offset;
        uint32_t Size;           // of a Bytes read
        uint32_t SinceVersion;   // a copy, kept by SetLastPropertyVersion
        RTTIInlineRead Read;
        uint8_t Skip;            // ReadSkip bits
    };
    enum : uint8_t
    {
        ReadSkipAlways = 1,     // never in the binary form
        ReadSkipTransient = 2,  // left out under SERIALIZATIONFLAG_SKIPTRANSIENT
    };
    DynArray<ReadStep> ReadPlan;
    // The reading of a whole object (every class level in AncestorsByName
    // order, plain records embedded by value read in the same loop, plain
    // values stored next to each other copied in one step), made from the
    // levels' plans on the first read and again after any description
    // changes. Plans replaced stay until the manager goes (a reader on
    // another thread may still use one).
    struct ObjectPlan;
    mutable std::atomic<ObjectPlan*> WholeObjectPlan{nullptr};
    // The current plan; null when the levels read themselves.
    const ObjectPlan* GetObjectPlan() const;
    const ObjectPlan* MakeObjectPlan(ObjectPlan* current, uint32_t generation) const;
    uint32_t ReadObjectWithPlan(const ObjectPlan& plan, const char* buffer, const char* end, void* object,
                                uint32_t flags) const;
    // ReadBinary inside its GUID phase.
    uint32_t ReadAllLevels(const char* buffer, const char* end, void* object, uint32_t flags) const;
    // The named properties of this level, sorted ignoring case.
    DynArray<RTTIProperty*> PropertiesByName;
    const char* ClassName = nullptr;
    CreateFunctionType CreateFunction = nullptr;
    DestroyFunctionType DestroyFunction = nullptr;
    // Index in the ClassFactory's registration order; -1 when not creatable by name.
    int32_t ClassFactoryId = -1;
    // Null when the superclass is RTTIPropertiesBase.
    RTTIPropertyManager* Parent = nullptr;
    DescribeFunctionType DescribeFunction = nullptr;
    // This manager and all its ancestors sorted by class name ignoring case:
    // the order of class levels in the binary form.
    DynArray<RTTIPropertyManager*> AncestorsByName;
    uint32_t LayoutCRC = 0;
    // Written to XML as attributes of one element.
    bool Inline = false;
    // Deleted by the registry at exit (set by the registration helpers).
    bool OwnedByRegistry = false;

private:
    template <class Expected, class C, class T>
    static T C::*CheckType(T C::*m)
    {
        static_assert(std::is_same<T, Expected>::value, "member type differs from the kind");
        return m;
    }
};

// The registry of every manager, sorted by class name ignoring case.
class RTTI
{
public:
    // Created on first use (safe from static initialisers), freed at exit.
    static DynArray<RTTIPropertyManager*>& GetRegistry();
    static RTTIPropertyManager* FindManager(const char* className);
    // Two classes whose names differ only in case are reported.
    static void RegisterManager(RTTIPropertyManager* manager);
    static void UnregisterManager(RTTIPropertyManager* manager);

    // The GUID deserialisation phase is owned by the entity layer, which
    // installs its handlers; without them no phase opens.
    typedef bool (*BeginPhaseFunction)();
    typedef void (*EndPhaseFunction)();
    static void SetGUIDDeserializationHandlers(BeginPhaseFunction begin, EndPhaseFunction end);
    // The installed handlers (null when none), so a caller can put them back.
    static void GetGUIDDeserializationHandlers(BeginPhaseFunction& begin, EndPhaseFunction& end);
    // True only to the caller that opened the phase.
    static bool BeginGUIDDeserialization();
    static void EndGUIDDeserialization();
};
