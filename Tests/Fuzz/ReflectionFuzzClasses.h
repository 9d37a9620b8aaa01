// Reflected classes for the serialisation fuzz targets: every property kind
// of the core, two class levels (one of them versioned), nested objects of
// every shape and a polymorphic array. Included by one fuzz target each.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RTTIRegistration.h"
#include "Core/RTTIXMLValue.h"

namespace FuzzReflection
{
// Builds a property of type Kind and hands it to the manager. Callers name only Kind; C and T are
// deduced from the member pointer, so nothing here checks that Kind suits the field. Arguments
// after flags end up last in Kind's constructor: for "Block", passing 0 and 6u gives new
// Kind("Block", 0, nullptr, "", 6u).
template <class Kind, class C, class T, class... Extra>
void Add(RTTIPropertyManager* m, const char* name, T C::*member, uint32_t flags = 0, Extra... extra)
{
    Kind* property = new Kind(name, flags, nullptr, "", extra...);
    // The offset ties the property to its field, so it is set before the manager receives the
    // property.
    property->SetOffset(RTTIMemberOffset(member));
    m->AddProperty(property);
}
}  // namespace FuzzReflection

// Element type behind the pointer, array and embedded fields of FuzzObject. Label is text the item
// owns, null until something sets it, and goes back through RTTIOwnedText in the destructor.
class FuzzItem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(FuzzItem)
public:
    ~FuzzItem() override { RTTIOwnedText::Free(Label); }
    int32_t Weight = 0;
    char* Label = nullptr;
};
RTTI_IMPLEMENT_CLASS(FuzzItem, RTTIPropertiesBase, "Fuzz: element object")
void FuzzItem::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Weight", &FuzzItem::Weight, 0, nullptr, "");
    FuzzReflection::Add<RTTIPropertyString>(m, "Label", &FuzzItem::Label);
}

// Can stand wherever a FuzzItem pointer is held, as in Any or Poly of FuzzObject. Deleting it
// through that pointer still frees Label, because the base destructor is virtual. Only the added
// field is registered here; Weight and Label belong to the FuzzItem level.
class FuzzSpecialItem : public FuzzItem
{
    RTTI_DECLARE_CLASS(FuzzSpecialItem)
public:
    Vector Where;
};
RTTI_IMPLEMENT_CLASS(FuzzSpecialItem, FuzzItem, "Fuzz: derived element object")
void FuzzSpecialItem::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddVectorProperty("Where", &FuzzSpecialItem::Where, 0, nullptr, "");
}

// Not a FuzzItem: polymorphic readers must refuse it where a FuzzItem is due.
class FuzzStranger : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(FuzzStranger)
public:
    float Ratio = 0.0f;
};
RTTI_IMPLEMENT_CLASS(FuzzStranger, RTTIPropertiesBase, "Fuzz: unrelated class")
void FuzzStranger::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Ratio", &FuzzStranger::Ratio, 0, nullptr, "");
}

// Has no RTTIPropertiesBase parent and is stored by value in FuzzObject::Records, so unlike the
// entries of Items no element has to be deleted one by one.
struct FuzzRecord
{
    int32_t Key = 0;
    NameString Tag;
    RTTI_DECLARE_RECORD(FuzzRecord)
};
RTTI_IMPLEMENT_RECORD(FuzzRecord, "Fuzz: record by value")
void FuzzRecord::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Key", &FuzzRecord::Key, 0, nullptr, "");
    m->AddNameStringProperty("Tag", &FuzzRecord::Tag, 0, nullptr, "");
}

// Versioned base level: Later came with version 2.
class FuzzBase : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(FuzzBase)
public:
    uint32_t Mask = 0;
    // Starts at -1 while its neighbours start at 0, so a value that was never read differs from a
    // stored 0.
    int32_t Later = -1;
    int32_t Transient = 0;
};
RTTI_IMPLEMENT_CLASS(FuzzBase, RTTIPropertiesBase, "Fuzz: versioned base")
void FuzzBase::RegisterProperties(RTTIPropertyManager* m)
{
    m->SetClassVersion(2);
    m->AddEnumProperty("Mask", &FuzzBase::Mask, 0, nullptr, "");
    m->AddIntProperty("Later", &FuzzBase::Later, 0, nullptr, "");
    // Applies to the property added last, so it must directly follow "Later"; placed one line
    // lower it would mark "Transient" instead.
    m->SetLastPropertyVersion(2);
    // Gives SERIALIZATIONFLAG_SKIPTRANSIENT, one of the flags SolidFileFuzz takes from its first
    // input byte, a property to act on.
    m->AddIntProperty("Transient", &FuzzBase::Transient, PROP_TRANSIENT, nullptr, "");
}

// Second class level: it registers its own fields only, while Mask, Later and Transient, with the
// version, stay with FuzzBase.
class FuzzObject : public FuzzBase
{
    RTTI_DECLARE_CLASS(FuzzObject)
public:
    ~FuzzObject() override
    {
        // Text, Wide, the entries of Items and Poly, and Any are owned through raw pointers, so
        // they are released by hand. Null is fine for the deletes, but one item must not sit in
        // two of these places or it would be deleted twice. Embedded and Records are values and
        // clean up through their own destructors.
        RTTIOwnedText::Free(Text);
        RTTIOwnedText::Free(Wide);
        for (FuzzItem* item : Items)
            delete item;
        for (FuzzItem* item : Poly)
            delete item;
        delete Any;
    }
    float Speed = 0.0f;
    int32_t Count = 0;
    uint16_t Small = 0;
    char* Text = nullptr;
    char16_t* Wide = nullptr;
    Vector Position;
    Vector3 Normal;
    BoundingBox4 Box;
    Quaternion Rotation;
    Matrix Transform;
    bool Enabled = false;
    SimpleGUID Id;
    NameString Name;
    HDRColor Tint;
    int8_t Signed = 0;
    uint8_t Level = 0;
    // The length is repeated as 3u where "Words" is registered; change both together.
    uint32_t Words[3] = {};
    BitVector Bits;
    // Its six bytes are repeated as 6u in the registration of "Block".
    uint8_t Block[6] = {};
    DynArray<int32_t> Values;
    DynArray<NameString> Names;
    DynArray<SimpleGUID> Guids;
    DynArray<FuzzItem*> Items;
    DynArray<FuzzRecord> Records;
    FuzzItem Embedded;
    FuzzItem* Any = nullptr;
    DynArray<FuzzItem*> Poly;
    RTTIXMLValue Document;
};
RTTI_IMPLEMENT_CLASS(FuzzObject, FuzzBase, "Fuzz: every kind")
void FuzzObject::RegisterProperties(RTTIPropertyManager* m)
{
    using namespace FuzzReflection;
    m->AddFloatProperty("Speed", &FuzzObject::Speed, 0, nullptr, "");
    m->AddIntProperty("Count", &FuzzObject::Count, 0, nullptr, "");
    Add<RTTIPropertyUnsignedShort>(m, "Small", &FuzzObject::Small);
    Add<RTTIPropertyString>(m, "Text", &FuzzObject::Text);
    // The one property of this class kept out of XML; the binary form still covers it.
    Add<RTTIPropertyUnicodeString>(m, "Wide", &FuzzObject::Wide, PROP_DONOTSERIALIZEXML);
    m->AddVectorProperty("Position", &FuzzObject::Position, 0, nullptr, "");
    Add<RTTIPropertyVector3>(m, "Normal", &FuzzObject::Normal);
    Add<RTTIPropertyBoundingBox>(m, "Box", &FuzzObject::Box);
    Add<RTTIPropertyQuaternion>(m, "Rotation", &FuzzObject::Rotation);
    Add<RTTIPropertyMatrix>(m, "Transform", &FuzzObject::Transform);
    m->AddBoolProperty("Enabled", &FuzzObject::Enabled, 0, nullptr, "");
    m->AddGUIDProperty("Id", &FuzzObject::Id, 0, nullptr, "");
    m->AddNameStringProperty("Name", &FuzzObject::Name, 0, nullptr, "");
    m->AddColorProperty("Tint", &FuzzObject::Tint, 0, nullptr, "");
    Add<RTTIPropertyChar>(m, "Signed", &FuzzObject::Signed);
    m->AddByteEnumProperty("Level", &FuzzObject::Level, 0, nullptr, "");
    // The flags are written out as 0 because the extra argument comes after them. Add does not
    // compare 3u with the array it was given.
    Add<RTTIPropertyStaticBitVector>(m, "Words", &FuzzObject::Words, 0, 3u);
    Add<RTTIPropertyBitVector>(m, "Bits", &FuzzObject::Bits);
    Add<RTTIPropertyMemoryBlock>(m, "Block", &FuzzObject::Block, 0, 6u);
    Add<RTTIPropertyDynarray<RTTIPropertyInt>>(m, "Values", &FuzzObject::Values);
    Add<RTTIPropertyDynarray<RTTIPropertyNameString>>(m, "Names", &FuzzObject::Names);
    Add<RTTIPropertyDynarray<RTTIPropertyGUID>>(m, "Guids", &FuzzObject::Guids);
    // Items, Records, Embedded, Any and Poly cover the ways to hold an object: array of pointers,
    // array of values, a value, a single pointer, and an array of pointers whose elements may be
    // of derived classes.
    Add<RTTIPropertyDynarrayOfEmbeddedObjectPointers<FuzzItem>>(m, "Items", &FuzzObject::Items);
    Add<RTTIPropertyDynarrayOfEmbeddedObjects<FuzzRecord>>(m, "Records", &FuzzObject::Records);
    Add<RTTIPropertyEmbeddedObject<FuzzItem>>(m, "Embedded", &FuzzObject::Embedded);
    Add<RTTIPropertyObjectPointer<FuzzItem>>(m, "Any", &FuzzObject::Any);
    Add<RTTIPropertyDynarrayOfPolyObjectPointers<FuzzItem>>(m, "Poly", &FuzzObject::Poly, 0, "Fuzz");
    Add<RTTIPropertyXMLValue>(m, "Document", &FuzzObject::Document);
}

// Inline: read from the attributes of one element.
class FuzzInline : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(FuzzInline)
public:
    // Neither field is a raw owning pointer (Label is a NameString here, not the char* of
    // FuzzItem), so the class needs no destructor.
    float X = 0.0f;
    NameString Label;
};
RTTI_IMPLEMENT_CLASS(FuzzInline, RTTIPropertiesBase, "Fuzz: inline")
void FuzzInline::RegisterProperties(RTTIPropertyManager* m)
{
    m->Inline = true;
    m->AddFloatProperty("X", &FuzzInline::X, 0, nullptr, "");
    m->AddNameStringProperty("Label", &FuzzInline::Label, 0, nullptr, "");
}
