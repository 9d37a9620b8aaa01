/*
 * Ties the members of the sample classes to property names for the reflection tests, and supplies
 * the helpers that fill, compare and serialise such objects. Each RegisterProperties lists names
 * with member pointers, and SameContents walks that list instead of naming the fields itself.
 * FillSampleContainers allocates objects with new and hands them to the container, whose
 * destructor deletes them. WriteObject yields the binary form, which ToHex and FromHex convert to
 * and from text.
 */
#include "RTTITestClasses.h"

#include <cstdio>
#include <cstring>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"

RTTI_IMPLEMENT_CLASS(SampleKinds, RTTIPropertiesBase, "One property of every value kind")

void SampleKinds::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SampleKinds C;
    // The count 2 covers the two registrations that follow, Float and Int, so a property inserted
    // between them would push Int out of the group.
    m->AddGroupProperty("Group", 2, 0, "Groups the next two");
    m->AddFloatProperty("Float", &C::Float, 0, nullptr, "");
    m->AddIntProperty("Int", &C::Int, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyUnsigned>("Unsigned", &C::Unsigned, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyUnsignedShort>("Short", &C::Short, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyString>("String", &C::String, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyUnicodeString>("Unicode", &C::Unicode, 0, nullptr, "");
    m->AddVectorProperty("Vec", &C::Vec, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyVector3>("Vec3", &C::Vec3, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyBoundingBox>("Box", &C::Box, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyQuaternion>("Quat", &C::Quat, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyMatrix>("Mat", &C::Mat, 0, nullptr, "");
    m->AddBoolProperty("Bool", &C::Bool, 0, nullptr, "");
    m->AddGUIDProperty("Guid", &C::Guid, 0, nullptr, "");
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "");
    m->AddColorProperty("Color", &C::Color, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyChar>("Char", &C::Char, 0, nullptr, "");
    m->AddByteEnumProperty("UChar", &C::UChar, 0, nullptr, "");
    // The trailing 3u equals the length of Words[3] in the class, as 2u does for Block[2] below;
    // change the array and the number together.
    m->AddMemberProperty<RTTIPropertyStaticBitVector>("Words", &C::Words, 0, nullptr, "", 3u);
    m->AddMemberProperty<RTTIPropertyBitVector>("Bits", &C::Bits, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyMemoryBlock>("Block", &C::Block, 0, nullptr, "", 2u);
    m->AddSeparatorProperty("Separator", 0, "");
}

SampleKinds::~SampleKinds()
{
    // Both members are raw pointers owned by the object, so a test must assign text that
    // RTTIOwnedText::Free can release, not a string literal.
    RTTIOwnedText::Free(String);
    RTTIOwnedText::Free(Unicode);
}

RTTI_IMPLEMENT_CLASS(SampleChild, RTTIPropertiesBase, "Element and embedded object")

void SampleChild::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Value", &SampleChild::Value, 0, nullptr, "");
    m->AddNameStringProperty("Label", &SampleChild::Label, 0, nullptr, "");
}

RTTI_IMPLEMENT_CLASS(SamplePolyBase, RTTIPropertiesBase, "Root of the polymorphic samples")

void SamplePolyBase::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddByteEnumProperty("Tag", &SamplePolyBase::Tag, 0, nullptr, "");
}

RTTI_IMPLEMENT_CLASS(SamplePolyA, SamplePolyBase, "")

void SamplePolyA::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Weight", &SamplePolyA::Weight, 0, nullptr, "");
}

RTTI_IMPLEMENT_CLASS(SamplePolyB, SamplePolyBase, "")

void SamplePolyB::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Text", &SamplePolyB::Text, 0, nullptr, "");
}

RTTI_IMPLEMENT_CLASS(SampleContainers, RTTIPropertiesBase, "Every array and object kind")

void SampleContainers::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SampleContainers C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyFloat>>("Floats", &C::Floats, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsignedShort>>("Shorts", &C::Shorts, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Names", &C::Names, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyVector>>("Vectors", &C::Vectors, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyColor>>("Colors", &C::Colors, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyGUID>>("Guids", &C::Guids, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<SampleChild>>("Children", &C::Children, 0,
                                                                                    nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<GUIDReplacementEntry>>("Pairs", &C::Pairs, 0, nullptr,
                                                                                     "");
    // The names of SamplePolyBase, SamplePolyA and SamplePolyB all begin with this prefix; a class
    // added to the family has to keep it.
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<SamplePolyBase>>("Poly", &C::Poly, 0, nullptr, "",
                                                                                   "SamplePoly");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<SampleChild>>("Embedded", &C::Embedded, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyObjectPointer<RTTIPropertiesBase>>("Owned", &C::Owned, 0, nullptr, "");
}

SampleContainers::~SampleContainers()
{
    // Null entries are allowed in both arrays, since deleting null does nothing. Elements of Poly
    // are deleted through their base class, which works because the destructor inherited from
    // RTTIPropertiesBase is virtual.
    for (SampleChild* child : Children)
        delete child;
    for (SamplePolyBase* poly : Poly)
        delete poly;
    delete Owned;
}

namespace
{
// Sets only the two end bytes and leaves the others as SimpleGUID initialises them. GuidOf(0x12,
// 0xEF) puts 0x12 in Bytes[15] and 0xEF in Bytes[0], so a reversed byte order shows up.
SimpleGUID GuidOf(uint8_t high, uint8_t low)
{
    SimpleGUID g;
    g.Bytes[15] = high;
    g.Bytes[0] = low;
    return g;
}
}  // namespace

// Expects a freshly constructed object: array entries are appended to what is there, and Owned is
// overwritten without deleting an earlier object.
void FillSampleContainers(SampleContainers& o)
{
    o.Floats.Add(1.5f);
    o.Floats.Add(-2.0f);
    // The two bytes differ, so a swapped read would give 0x3412.
    o.Shorts.Add(0x1234);
    o.Names.Add(NameString("ab"));
    o.Names.Add(NameString());
    o.Vectors.Add(Vector(1.0f, 2.0f, 3.0f, 4.0f));
    o.Colors.Add(HDRColor(1, 2, 3, 4, 0.5f));
    o.Guids.Add(GuidOf(0x12, 0xEF));

    SampleChild* child = new SampleChild();
    child->Value = 7;
    child->Label = "kid";
    o.Children.Add(child);
    o.Children.Add(nullptr);

    GUIDReplacementEntry pair;
    pair.Original = GuidOf(1, 2);
    pair.Replacement = GuidOf(3, 4);
    o.Pairs.Add(pair);

    SamplePolyA* a = new SamplePolyA();
    a->Tag = 5;
    a->Weight = 0.25f;
    SamplePolyB* b = new SamplePolyB();
    b->Tag = 6;
    b->Text = "bee";
    SamplePolyBase* base = new SamplePolyBase();
    base->Tag = 9;
    // The order covers a derived object, a null, the other derived class and the base class
    // itself, so a reader must restore both the type and the position of each entry.
    o.Poly.Add(a);
    o.Poly.Add(nullptr);
    o.Poly.Add(b);
    o.Poly.Add(base);

    o.Embedded.Value = -3;
    o.Embedded.Label = "in";

    // Owned is declared as a pointer to RTTIPropertiesBase, so the concrete class SampleChild is
    // known only from the object. Its Label stays at the default.
    SampleChild* owned = new SampleChild();
    owned->Value = 11;
    o.Owned = owned;
}

bool SameContents(const SampleContainers& a, const SampleContainers& b)
{
    // Owned is skipped by its registered name, because two equal objects at different addresses
    // would fail its pointer comparison. Renaming that property means changing this string too.
    for (const RTTIProperty* property : SampleContainers::BuildPropertyManager()->Properties)
        if (std::strcmp(property->GetName(), "Owned") != 0 && !property->Equals(&a, &b))
            return false;
    return RTTIObjectIO::SameObjects(a.Owned, b.Owned);
}

std::string ToHex(const char* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i)
    {
        // Plain char may be signed, and a negative value would index before the digit table. As
        // unsigned, 0xEF gives 14 and 15, hence "ef".
        const unsigned char c = static_cast<unsigned char>(data[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::vector<char> FromHex(const std::string& hex)
{
    std::vector<char> out;
    // Takes two digits at a time and ignores an odd last one: "abc" yields the single byte 0xAB. A
    // pair that does not start with a number, such as "zz", makes std::stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<char> WriteObject(RTTIPropertiesBase& object, uint32_t flags)
{
    // The first call, with a null buffer, only measures; the second writes into a buffer of that
    // size. The result is then cut to the count really written, so the second pass must not need
    // more than the first announced.
    const uint32_t size = object.SolidSerialize(nullptr, flags);
    std::vector<char> bytes(size);
    const uint32_t written = object.SolidSerialize(bytes.data(), flags);
    bytes.resize(written);
    return bytes;
}
