/*
 * Tests class descriptions as a whole: registration, lookup, layout signatures, and writing and
 * reading objects level by level. Some classes register through static initialisers, while other
 * managers are built by hand inside a test and leave the registry when destroyed. They share one
 * registry that ignores case in class names, so a new class here needs a name of its own and its
 * super class must be registered before it. The read tests write an object to bytes, alter or
 * shorten them, and check the returned byte count, the members and the message on stderr.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/Crc.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

// A small hierarchy registered by static initialisers: RegZed -> RegMid ->
// RegAlpha, and RegBase -> RegTop.
class RegAlpha : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(RegAlpha)
public:
    int32_t A = 0;
};
class RegMid : public RegAlpha
{
    RTTI_DECLARE_CLASS(RegMid)
public:
    int32_t M = 0;
};
class RegZed : public RegMid
{
    RTTI_DECLARE_CLASS(RegZed)
public:
    int32_t Z = 0;
};
class RegTop : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(RegTop)
public:
    int32_t T = 0;
};
// The derived class sorts before its base by name, the reverse of the RegAlpha chain, so the two
// hierarchies together tell name order from order of descent.
class RegBase : public RegTop
{
    RTTI_DECLARE_CLASS(RegBase)
public:
    int32_t B = 0;
};

// The derived class is implemented before its bases on purpose of the test: initialisers in one
// file run from top to bottom, so registering RegZed has to bring in RegMid and RegAlpha first.
// Otherwise the check for a registered super class would fail.
RTTI_IMPLEMENT_CLASS(RegZed, RegMid, "")
void RegZed::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Z", &RegZed::Z, 0, nullptr, "");
}
RTTI_IMPLEMENT_CLASS(RegMid, RegAlpha, "")
void RegMid::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("M", &RegMid::M, 0, nullptr, "");
}
RTTI_IMPLEMENT_CLASS(RegAlpha, RTTIPropertiesBase, "")
void RegAlpha::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("A", &RegAlpha::A, 0, nullptr, "");
}
RTTI_IMPLEMENT_CLASS(RegBase, RegTop, "")
void RegBase::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("B", &RegBase::B, 0, nullptr, "");
}
RTTI_IMPLEMENT_CLASS(RegTop, RTTIPropertiesBase, "")
void RegTop::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("T", &RegTop::T, 0, nullptr, "");
}

// Runs during static initialisation, after the registrations above (same file).
static const bool gZedRegisteredBeforeMain = RTTI::FindManager("RegZed") != nullptr;

// An int and a name, unversioned and at version 2.
struct PlainIntName : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(PlainIntName)
public:
    int32_t Number = 0;
    NameString Name;
};
RTTI_IMPLEMENT_CLASS(PlainIntName, RTTIPropertiesBase, "")
void PlainIntName::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Number", &PlainIntName::Number, 0, nullptr, "");
    m->AddNameStringProperty("Name", &PlainIntName::Name, 0, nullptr, "");
}

// Version 3; "Two" came with version 2 and "Three" with version 3. "Skipped"
// is transient and "Never" is not in the binary form at all.
struct VersionedSample : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(VersionedSample)
public:
    // The defaults differ from one another and from the values in the test data, so a property
    // that a read leaves out can be told from one that was read.
    int32_t One = 0, Two = -2, Three = -3, Skipped = -4, Never = -5;
};
RTTI_IMPLEMENT_CLASS(VersionedSample, RTTIPropertiesBase, "")
void VersionedSample::RegisterProperties(RTTIPropertyManager* m)
{
    typedef VersionedSample C;
    // With this version set, the binary form opens with an 8-byte header, a marker and the
    // version, ahead of the properties.
    m->SetClassVersion(3);
    m->AddIntProperty("One", &C::One, 0, nullptr, "");
    m->AddIntProperty("Two", &C::Two, 0, nullptr, "");
    // Applies to the property added last, so it must directly follow the call that adds "Two".
    // Moved down one line it would mark "Three" instead.
    m->SetLastPropertyVersion(2);
    m->AddIntProperty("Three", &C::Three, 0, nullptr, "");
    m->SetLastPropertyVersion(3);
    // Added last but given no version, so it is expected even in version 1 data, where it directly
    // follows "One".
    m->AddIntProperty("Skipped", &C::Skipped, PROP_TRANSIENT, nullptr, "");
    m->AddIntProperty("Never", &C::Never, PROP_DONOTSERIALIZEBINARY, nullptr, "");
}

// Level order: LvlA is the base of LvlB; LvlZ is the base of LvlC.
struct LvlA : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(LvlA)
public:
    // One byte per level lets the order of the levels be read straight from the hex.
    uint8_t A = 0;
};
struct LvlB : public LvlA
{
    RTTI_DECLARE_CLASS(LvlB)
public:
    uint8_t B = 0;
};
struct LvlZ : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(LvlZ)
public:
    uint8_t Z = 0;
};
// LvlC sorts before its base LvlZ, so here the derived level comes first in the binary form.
struct LvlC : public LvlZ
{
    RTTI_DECLARE_CLASS(LvlC)
public:
    uint8_t C = 0;
};
RTTI_IMPLEMENT_CLASS(LvlA, RTTIPropertiesBase, "")
void LvlA::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddByteEnumProperty("A", &LvlA::A, 0, nullptr, "");
}
RTTI_IMPLEMENT_CLASS(LvlB, LvlA, "")
void LvlB::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddByteEnumProperty("B", &LvlB::B, 0, nullptr, "");
}
RTTI_IMPLEMENT_CLASS(LvlZ, RTTIPropertiesBase, "")
void LvlZ::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddByteEnumProperty("Z", &LvlZ::Z, 0, nullptr, "");
}
RTTI_IMPLEMENT_CLASS(LvlC, LvlZ, "")
void LvlC::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddByteEnumProperty("C", &LvlC::C, 0, nullptr, "");
}

namespace
{
// The list contains the class itself as well as its bases, in the order in which the levels are
// written.
std::vector<std::string> AncestorNames(const RTTIPropertyManager* m)
{
    std::vector<std::string> names;
    for (const RTTIPropertyManager* a : m->AncestorsByName)
        names.push_back(a->ClassName);
    return names;
}

std::string Hex(const std::vector<char>& bytes)
{
    return ToHex(bytes.data(), bytes.size());
}

// A manager built by hand: one int "Speed" and one float whose name, kind,
// flags and description vary.
struct ManualClass
{
    // Registered under the given class name for as long as this object lives, so instances alive
    // together need different names.
    RTTIPropertyManager Manager;
    ManualClass(const char* className, const char* secondName, uint32_t secondKind, uint32_t secondFlags,
                const char* description, const char* superClass = "RTTIPropertiesBase")
    {
        Manager.Init(className, superClass, "");
        // There is no C++ class behind this description; offsets are given as numbers, and the
        // signature tests never read or write an object through it.
        Manager.AddIntProperty("Speed", 0, 0, nullptr, "metres per second");
        RTTIProperty* second = secondKind == PROPERTY_FLOAT
                                   ? static_cast<RTTIProperty*>(new RTTIPropertyFloat(secondName, secondFlags, nullptr, description))
                                   : static_cast<RTTIProperty*>(new RTTIPropertyInt(secondName, secondFlags, nullptr, description));
        // The int "Speed" takes bytes 0 to 3, so the second property starts at 4. AddProperty
        // receives the finished property, so the offset is set beforehand.
        second->SetOffset(4);
        Manager.AddProperty(second);
    }
};
}  // namespace

TEST(RTTIPropertyManager, ClassesRegisterBeforeMain)
{
    EXPECT_TRUE(gZedRegisteredBeforeMain);
    const RTTIPropertyManager* zed = RTTI::FindManager("RegZed");
    ASSERT_NE(zed, nullptr);
    // BuildPropertyManager must hand back the registered description, not make a second one, since
    // the tests compare descriptions by address.
    EXPECT_EQ(zed, RegZed::BuildPropertyManager());
    EXPECT_EQ(zed->Parent, RTTI::FindManager("RegMid"));
    EXPECT_EQ(zed->Parent->Parent, RTTI::FindManager("RegAlpha"));
    // RTTIPropertiesBase has no description of its own, so the chain ends with a null parent.
    EXPECT_EQ(zed->Parent->Parent->Parent, nullptr);
    RegZed object;
    EXPECT_EQ(object.GetPropertyManager(), zed);
}

TEST(RTTIPropertyManager, AncestorsAreSortedByName)
{
    EXPECT_EQ(AncestorNames(RegZed::BuildPropertyManager()), (std::vector<std::string>{"RegAlpha", "RegMid", "RegZed"}));
    EXPECT_EQ(AncestorNames(RegBase::BuildPropertyManager()), (std::vector<std::string>{"RegBase", "RegTop"}));
    EXPECT_EQ(RegZed::BuildPropertyManager()->FindAncestor("regmid"), RTTI::FindManager("RegMid"));
    // A registered class that is not among the bases gives null, just as an unknown one would.
    EXPECT_EQ(RegZed::BuildPropertyManager()->FindAncestor("RegTop"), nullptr);
}

TEST(RTTIPropertyManager, LookupsIgnoreCaseButTheFactoryDoesNot)
{
    EXPECT_EQ(RTTI::FindManager("regzed"), RegZed::BuildPropertyManager());
    EXPECT_EQ(RTTI::FindManager("REGZED"), RegZed::BuildPropertyManager());
    // The factory wants the exact spelling, although the registry found the same class under
    // "regzed" a moment ago.
    EXPECT_EQ(ClassFactory::CreateObject("regzed"), nullptr);
    // The caller owns the created object and has to delete it.
    RTTIPropertiesBase* created = ClassFactory::CreateObject("RegZed");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetPropertyManager(), RegZed::BuildPropertyManager());
    delete created;

    const RTTIPropertyManager* zed = RegZed::BuildPropertyManager();
    // Index 0 is "Z" because a description lists only the properties of its own level; "A" is
    // reached by searching the hierarchy.
    EXPECT_EQ(zed->FindProperty("z"), zed->GetProperty(0));
    EXPECT_EQ(zed->FindProperty("A"), nullptr);  // this level only
    EXPECT_EQ(zed->FindPropertyInHierarchy("a"), RegAlpha::BuildPropertyManager()->GetProperty(0));
    EXPECT_EQ(zed->FindPropertyInHierarchy(nullptr), nullptr);
}

TEST(RTTIPropertyManager, SuperClassMustBeRegisteredFirst)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"parent || strcmp(superClassName,\"RTTIPropertiesBase\")==0"};
    testing::internal::CaptureStderr();
    RTTIPropertyManager orphan;
    orphan.Init("RegOrphan", "RegNotRegistered", "");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("parent || strcmp(superClassName,\"RTTIPropertiesBase\")==0"), std::string::npos) << out;
    EXPECT_NE(out.find("Super class has to be registered first!!!"), std::string::npos) << out;
    // The failed check does not stop Init: the class ends up without a parent but registered, and
    // can be found in any case.
    EXPECT_EQ(orphan.Parent, nullptr);
    EXPECT_EQ(RTTI::FindManager("regorphan"), &orphan);
}

TEST(RTTIPropertyManager, ManagerLeavesTheRegistryWhenDeleted)
{
    {
        // The manager lives on the stack, so its destructor has to remove the entry, or the
        // registry would keep a pointer to a dead object.
        RTTIPropertyManager temporary;
        temporary.Init("RegTemporary", "RTTIPropertiesBase", "");
        EXPECT_EQ(RTTI::FindManager("RegTemporary"), &temporary);
    }
    EXPECT_EQ(RTTI::FindManager("RegTemporary"), nullptr);
}

TEST(RTTIPropertyManager, NamesDifferingOnlyInCaseAreReported)
{
    // Two different checks are expected, the first from the properties of one manager and the
    // second from the registry of classes.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "ind==0 || cmp(PropertiesByName[ind-1])>0",
        "ind==0 || cmp(PropertyManagers[ind-1])>0"};
    // Must still be alive when the twin registers below, since the clash of class names needs both
    // in the registry.
    RTTIPropertyManager manager;
    manager.Init("RegDuplicates", "RTTIPropertiesBase", "");
    manager.AddFloatProperty("Speed", 0, 0, nullptr, "");
    testing::internal::CaptureStderr();
    manager.AddFloatProperty("speed", 4, 0, nullptr, "");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("ind==0 || cmp(PropertiesByName[ind-1])>0"), std::string::npos) << out;
    EXPECT_NE(out.find("Info: speed"), std::string::npos) << out;
    // The duplicate is reported but still added. A lookup then finds one of the two, and the test
    // does not fix which.
    EXPECT_EQ(manager.GetPropertyCount(), 2);
    EXPECT_NE(manager.FindProperty("SPEED"), nullptr);

    // Two classes whose names differ only in case.
    testing::internal::CaptureStderr();
    RTTIPropertyManager twin;
    twin.Init("regduplicates", "RTTIPropertiesBase", "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ind==0 || cmp(PropertyManagers[ind-1])>0"), std::string::npos);
}

TEST(RTTIPropertyManager, LayoutSignatureFollowsLayoutNotDescriptions)
{
    ManualClass reference("SigReference", "Weight", PROPERTY_FLOAT, 0, "kilograms");
    // The reference for the comparisons below. It is taken before "Extra" is added, because the
    // signature follows later changes to the description.
    const uint32_t signature = reference.Manager.GetLayoutSignature(nullptr);

    // Class name and description differ from the reference and the signature does not, so neither
    // of them is part of it.
    ManualClass described("SigDescribed", "Weight", PROPERTY_FLOAT, 0, "something else entirely");
    EXPECT_EQ(described.Manager.GetLayoutSignature(nullptr), signature);

    // Each of these three changes one thing that counts, the name, the kind or the flags, and each
    // has to give a different signature.
    ManualClass renamed("SigRenamed", "Mass", PROPERTY_FLOAT, 0, "kilograms");
    ManualClass rekinded("SigRekinded", "Weight", PROPERTY_INT, 0, "kilograms");
    ManualClass reflagged("SigReflagged", "Weight", PROPERTY_FLOAT, 0x80, "kilograms");
    EXPECT_NE(renamed.Manager.GetLayoutSignature(nullptr), signature);
    EXPECT_NE(rekinded.Manager.GetLayoutSignature(nullptr), signature);
    EXPECT_NE(reflagged.Manager.GetLayoutSignature(nullptr), signature);

    // One property more on the parent changes the subclass's signature too.
    RTTIPropertyManager child1, child2;
    // The children have no properties of their own, so their signatures agree at first and any
    // later change must come from the parent.
    child1.Init("SigChild1", "SigReference", "");
    child2.Init("SigChild2", "SigReference", "");
    const uint32_t childBefore = child1.GetLayoutSignature(nullptr);
    EXPECT_EQ(child2.GetLayoutSignature(nullptr), childBefore);
    // Changes the parent after its children were set up. The child's signature must follow, so a
    // value kept from the earlier call would fail here.
    reference.Manager.AddFloatProperty("Extra", 8, 0, nullptr, "");
    EXPECT_NE(reference.Manager.GetLayoutSignature(nullptr), signature);
    EXPECT_NE(child1.GetLayoutSignature(nullptr), childBefore);
}

TEST(RTTIPropertyManager, LayoutSignatureFormula)
{
    // One level with a float "Speed" (flags 0) and an unnamed int (flags 4).
    RTTIPropertyManager manager;
    manager.Init("SigFormula", "RTTIPropertiesBase", "");
    manager.AddFloatProperty("Speed", 0, 0, nullptr, "");
    // No name, offset 4, flags 4. It takes part in the layout but adds no text to the checksum.
    manager.AddIntProperty(nullptr, 4, 4, nullptr, "");

    const CrcTable& table = GetDefaultCrcTable();
    // A property enters the checksum as two 32-bit numbers, kind and flags, followed by its name
    // without the terminator: 8 + 5 bytes for "Speed" and 8 for the unnamed one.
    const uint32_t head1[2] = {PROPERTY_FLOAT, 0};
    const uint32_t head2[2] = {PROPERTY_INT, 4};
    uint32_t crc = Crc32(table, head1, 8);
    Crc32Update(table, crc, "Speed", 5);
    Crc32Update(table, crc, head2, 8);
    EXPECT_EQ(manager.LayoutCRC, crc);
    // The checksum is combined with the hash of each property and their count. With 10 for a float
    // and 11 for an int, the part added to it is 10 ^ (11 ^ 4) ^ 2 = 10 ^ 15 ^ 2 = 7.
    EXPECT_EQ(manager.GetLayoutSignature(nullptr), crc ^ (PROPERTY_FLOAT ^ 0u) ^ (PROPERTY_INT ^ 4u) ^ 2u);
    // The unnamed property is serialised but cannot be found.
    EXPECT_EQ(manager.GetPropertyCount(), 2);
    EXPECT_EQ(manager.PropertiesByName.Size(), 1);
}

TEST(RTTIPropertyManager, TextAccessAndEquality)
{
    SampleContainers object;
    // Gives the failing calls below something to damage: the array must still hold just this 1.0
    // after them.
    object.Floats.Add(1.0f);
    EXPECT_EQ(object.GetPropertyValueAsString("Nothing"), nullptr);
    EXPECT_FALSE(object.SetPropertyFromString("Nothing", "1"));
    EXPECT_FALSE(object.SetPropertyFromString("Floats", "2"));  // no text form
    EXPECT_FALSE(object.SetPropertyFromString(nullptr, "2"));
    ASSERT_EQ(object.Floats.Size(), 1);
    EXPECT_EQ(object.Floats[0], 1.0f);

    RegZed a, b;
    EXPECT_TRUE(a.SetPropertyFromString("a", "12"));  // an ancestor's property, any case
    EXPECT_STREQ(a.GetPropertyValueAsString("A"), "12");
    // The objects differ only in "A", which belongs to the topmost class, so the comparison has to
    // cover the inherited levels too.
    EXPECT_FALSE(RegZed::BuildPropertyManager()->ObjectsEqual(&a, &b));
    b.A = 12;
    EXPECT_TRUE(RegZed::BuildPropertyManager()->ObjectsEqual(&a, &b));
}

TEST(RTTIPropertyManager, BinaryFormOfPlainAndVersionedClasses)
{
    PlainIntName plain;
    plain.Number = 5;
    plain.Name = "Ab";
    // The int 5 is stored low byte first; the name is marker 01, then 41 62 for "Ab" and a
    // terminating zero.
    EXPECT_EQ(Hex(WriteObject(plain, 0)), "05000000" "01416200");
    // A null buffer only measures: 4 bytes for the int and 4 for the name.
    EXPECT_EQ(plain.SolidSerialize(nullptr, 0), 8u);

    VersionedSample versioned;
    versioned.One = 1;
    versioned.Two = 2;
    versioned.Three = 3;
    versioned.Skipped = 4;
    // Marker and version, never swapped; "Never" is left out always and
    // "Skipped" under flag 1.
    EXPECT_EQ(Hex(WriteObject(versioned, 0)), "0dd0adde03000000" "01000000" "02000000" "03000000" "04000000");
    EXPECT_EQ(Hex(WriteObject(versioned, SERIALIZATIONFLAG_SKIPTRANSIENT)),
              "0dd0adde03000000" "01000000" "02000000" "03000000");
    // The header keeps its byte order while the four ints are reversed, so 1 becomes 00000001.
    EXPECT_EQ(Hex(WriteObject(versioned, SERIALIZATIONFLAG_SWAPBYTES)),
              "0dd0adde03000000" "00000001" "00000002" "00000003" "00000004");
}

TEST(RTTIPropertyManager, OlderVersionsKeepTheDefaultsOfNewerProperties)
{
    const RTTIPropertyManager* manager = VersionedSample::BuildPropertyManager();
    // Without a marker the first four bytes already belong to "One". The version decides which
    // properties are expected, so the second number in the first row, 11, goes to "Skipped" and
    // not to "Two".
    struct
    {
        const char* Data;  // hex
        int32_t One, Two, Three, Skipped;
    } cases[] = {
        // No marker: version 1.
        {"0a000000" "0b000000", 10, -2, -3, 11},
        // Version 2: "Three" was not there yet.
        {"0dd0adde02000000" "0a000000" "0b000000" "0c000000", 10, 11, -3, 12},
        // Version 3 reads everything.
        {"0dd0adde03000000" "0a000000" "0b000000" "0c000000" "0d000000", 10, 11, 12, 13},
    };
    for (const auto& c : cases)
    {
        // A new object per row, since the values expected for left-out properties are the
        // defaults.
        VersionedSample object;
        const std::vector<char> data = FromHex(c.Data);
        // The whole input must be used: 8 bytes without a header, 8 + 12 = 20 for version 2 and 8
        // + 16 = 24 for version 3.
        EXPECT_EQ(manager->ReadBinary(data.data(), data.data() + data.size(), &object, 0), data.size()) << c.Data;
        EXPECT_EQ(object.One, c.One) << c.Data;
        EXPECT_EQ(object.Two, c.Two) << c.Data;
        EXPECT_EQ(object.Three, c.Three) << c.Data;
        EXPECT_EQ(object.Skipped, c.Skipped) << c.Data;
        EXPECT_EQ(object.Never, -5) << c.Data;
    }
}

// Data of a newer layout would be misread after the properties this build
// does not know: it is refused and the object keeps its values.
TEST(RTTIPropertyManager, DataOfANewerVersionIsRefused)
{
    const RTTIPropertyManager* manager = VersionedSample::BuildPropertyManager();
    // The header says version 9, and the four ints after it would satisfy a version 3 reader. The
    // refusal can therefore come only from the version, not from a lack of data.
    const std::vector<char> data = FromHex("0dd0adde09000000" "0a000000" "0b000000" "0c000000" "0d000000");
    VersionedSample object;
    uint32_t used = 0;
    const std::string printed = TestSupport::Stderr(
        [&] { used = manager->ReadBinary(data.data(), data.data() + data.size(), &object, 0); });
    EXPECT_EQ(used, RTTI_READ_FAILED);
    EXPECT_NE(printed.find("Binary data of class VersionedSample has version 9, newer than the class's 3"),
              std::string::npos)
        << printed;
    // The first int in the data is 10, so the 0 left here shows that the refusal comes before any
    // property is read.
    EXPECT_EQ(object.One, 0);
    EXPECT_EQ(object.Two, -2);
}

TEST(RTTIPropertyManager, ClassLevelsComeInNameOrder)
{
    LvlB b;
    b.A = 1;
    b.B = 2;
    LvlC c;
    c.Z = 1;
    c.C = 2;
    EXPECT_EQ(Hex(WriteObject(b, 0)), "0102");  // LvlA sorts before LvlB
    EXPECT_EQ(Hex(WriteObject(c, 0)), "0201");  // LvlC sorts before LvlZ

    // Flag 8: only the given level, written and read.
    char buffer[4];
    // The byte for LvlA is left out, so one byte is written and it is the 2 of "B".
    EXPECT_EQ(LvlB::BuildPropertyManager()->WriteBinary(buffer, &b, SERIALIZATIONFLAG_CLASSLEVELONLY), 1u);
    EXPECT_EQ(buffer[0], 2);
    LvlB read;
    // A single byte is enough because the inherited level is not expected either. "A" keeps its
    // default 0.
    const char data[] = {7};
    EXPECT_EQ(LvlB::BuildPropertyManager()->ReadBinary(data, data + 1, &read, SERIALIZATIONFLAG_CLASSLEVELONLY), 1u);
    EXPECT_EQ(read.B, 7);
    EXPECT_EQ(read.A, 0);
}

// Every prefix of a valid buffer, in a heap block of exactly that size (so
// the address sanitizer sees any read past it), fails with a console error.
TEST(RTTIPropertyManager, TruncatedBinaryDataFailsWithoutReadingPastIt)
{
    SampleContainers containers;
    FillSampleContainers(containers);
    SampleKinds kinds;
    // The texts and the bit vector are filled so that many of the cuts below fall inside their
    // contents.
    kinds.SetPropertyFromString("String", "text");
    kinds.SetPropertyFromString("Name", "name");
    kinds.SetPropertyFromString("Bits", "10110");
    RTTIOwnedText::Assign(kinds.Unicode, u"wide");

    for (RTTIPropertiesBase* source : {static_cast<RTTIPropertiesBase*>(&containers), static_cast<RTTIPropertiesBase*>(&kinds)})
    {
        const std::vector<char> full = WriteObject(*source, 0);
        const RTTIPropertyManager* manager = source->GetPropertyManager();
        {
            // The uncut buffer has to read back correctly first. Without that, the failures in the
            // loop could come from a bad buffer and would prove nothing about truncation.
            RTTIPropertiesBase* whole = ClassFactory::CreateObject(manager->ClassName);
            EXPECT_EQ(whole->SolidDeserialize(full.data(), full.data() + full.size(), 0), full.size());
            if (source == &containers)
                EXPECT_TRUE(SameContents(containers, *static_cast<SampleContainers*>(whole)));
            else
                EXPECT_TRUE(manager->ObjectsEqual(whole, source));
            delete whole;
        }
        // Runs from no data at all up to one byte less than the full size; the full length was
        // read above and must succeed.
        for (size_t length = 0; length < full.size(); ++length)
        {
            // For length 0 one byte is allocated, but the range passed to the reader is still
            // empty.
            char* block = new char[length ? length : 1];
            std::memcpy(block, full.data(), length);
            RTTIPropertiesBase* target = ClassFactory::CreateObject(manager->ClassName);
            testing::internal::CaptureStderr();
            const uint32_t used = target->SolidDeserialize(block, block + length, 0);
            const std::string out = testing::internal::GetCapturedStderr();
            EXPECT_EQ(used, RTTI_READ_FAILED) << manager->ClassName << " length " << length;
            EXPECT_NE(out.find("Binary data ends inside"), std::string::npos) << out;
            // Deleting the half-filled object is part of the test: a failed read must leave its
            // members in a state the destructor can handle.
            delete target;
            delete[] block;
        }
    }
}

// Every byte of a valid buffer replaced by a few values: the read either
// succeeds or fails, and never leaves the buffer.
TEST(RTTIPropertyManager, CorruptedBinaryDataNeverReadsOutOfBounds)
{
    SampleContainers containers;
    FillSampleContainers(containers);
    const std::vector<char> full = WriteObject(containers, 0);
    int failures = 0;
    // The five values cover zero, one, both sides of the sign bit and all bits set, which turns
    // counts and markers into small, huge or negative ones. Each attempt starts from an unaltered
    // copy, so only one byte differs at a time, or none if the value was already there.
    for (size_t at = 0; at < full.size(); ++at)
        for (unsigned value : {0x00u, 0x01u, 0x7Fu, 0x80u, 0xFFu})
        {
            char* block = new char[full.size()];
            std::memcpy(block, full.data(), full.size());
            block[at] = static_cast<char>(value);
            SampleContainers target;
            testing::internal::CaptureStderr();
            const uint32_t used = target.SolidDeserialize(block, block + full.size(), 0);
            // The text does not matter here, but the capture has to be ended before the next round
            // may start one.
            testing::internal::GetCapturedStderr();
            if (used == RTTI_READ_FAILED)
                ++failures;
            else
                EXPECT_LE(used, full.size());
            delete[] block;
        }
    // If no altered buffer were refused, the loop would not have reached the checks for bad data.
    EXPECT_GT(failures, 0);
}

namespace
{
// An int kind that stores the double of its member: derived from a kind the
// class description reads itself, it must still read its own way.
class DoubledIntProperty : public RTTIPropertyInt
{
public:
    using RTTIPropertyInt::RTTIPropertyInt;
    // A member of 21 is written as 42. The doubled value must still fit an int32_t, which limits
    // the member to half of that range. A null buffer is passed on, so measuring works as for the
    // plain int.
    uint32_t WriteBinary(char* buffer, const void* object, uint32_t flags) const override
    {
        const int32_t doubled = *GetTypedAddress(object) * 2;
        return RTTIIntTraits::WriteBinary(buffer, doubled, flags);
    }
    // Lets the base class store the doubled number, then halves it in place: 42 in the data
    // becomes 21.
    uint32_t ReadBinary(const char* buffer, const char* end, void* object, uint32_t flags) const override
    {
        const uint32_t used = RTTIPropertyInt::ReadBinary(buffer, end, object, flags);
        // After a failed read the member was not filled from the data, so halving it would spoil a
        // value that has to stay.
        if (used != RTTI_READ_FAILED)
            *static_cast<int32_t*>(GetAddress(object)) /= 2;
        return used;
    }
};

// Plain values read in the description's own loop between values that read
// through their kind: a derived kind, a setter, a text.
struct MixedReads : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(MixedReads)
public:
    // Text is a raw pointer to memory the object owns, so it is released here.
    ~MixedReads() override { RTTIOwnedText::Free(Text); }
    int32_t Halved = 0;
    float Weight = 0.0f;
    int32_t ThroughSetter = 0;
    // Not registered as a property, so it is neither written nor read and only counts the calls of
    // the setter.
    int SetterCalls = 0;
    bool Flag = false;
    NameString Name;
    char* Text = nullptr;
    Vector Where;
    uint8_t Small = 0;
    const int32_t* GetThroughSetter() const { return &ThroughSetter; }
    void SetThroughSetter(const int32_t* value)
    {
        ThroughSetter = *value;
        ++SetterCalls;
    }
};
}  // namespace

RTTI_IMPLEMENT_CLASS(MixedReads, RTTIPropertiesBase, "")
void MixedReads::RegisterProperties(RTTIPropertyManager* m)
{
    typedef MixedReads C;
    // Built by hand and added through AddProperty so that the derived kind is used; AddIntProperty
    // would register a plain int, and the test would miss its point.
    auto* halved = new DoubledIntProperty("Halved", 0, nullptr, "");
    halved->SetOffset(RTTIMemberOffset(&C::Halved));
    m->AddProperty(halved);
    m->AddFloatProperty("Weight", &C::Weight, 0, nullptr, "");
    // This property is reached through the two functions instead of an offset. A reader that
    // copied the bytes straight into the member would leave SetterCalls at 0.
    m->AddAccessorProperty<RTTIPropertyInt, C>("ThroughSetter", &C::GetThroughSetter, &C::SetThroughSetter, 0, nullptr,
                                               "");
    m->AddBoolProperty("Flag", &C::Flag, 0, nullptr, "");
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyString>("Text", &C::Text, 0, nullptr, "");
    m->AddVectorProperty("Where", &C::Where, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyUnsignedChar>("Small", &C::Small, 0, nullptr, "");
}

TEST(RTTIPropertyManager, KindsDerivedFromPlainKindsAndSettersStillReadTheirOwnWay)
{
    MixedReads source;
    source.Halved = 21;
    source.Weight = 1.5f;
    source.ThroughSetter = -7;
    source.Flag = true;
    source.Name = "plain name";
    RTTIOwnedText::Assign(source.Text, "owned");
    source.Where = Vector(1, 2, 3, 4);
    source.Small = 200;
    // The first 15 bytes are 42 for the doubled 21, then 1.5 as 0000c03f, -7 as f9ffffff, the flag
    // 01, the marker 01 of the name and its first letter, 70 for 'p'.
    const std::vector<char> bytes = WriteObject(source, 0);
    // The derived kind's own form (the double), the setter's value, a stored
    // flag byte of 2 (any nonzero byte is true) and the name, by hand.
    ASSERT_EQ(ToHex(bytes.data(), 15), "2a0000000000c03ff9ffffff010170");
    std::vector<char> altered = bytes;
    // Byte 12 is the flag, after three values of 4 bytes each.
    altered[12] = 2;

    MixedReads target;
    // A name already held must be replaced by the stored one.
    target.Name = "old";
    ASSERT_EQ(target.SolidDeserialize(altered.data(), altered.data() + altered.size(), 0), altered.size());
    EXPECT_EQ(target.Halved, 21);
    EXPECT_EQ(target.Weight, 1.5f);
    EXPECT_EQ(target.ThroughSetter, -7);
    // Exactly one call: the setter may be neither bypassed nor run twice for one value.
    EXPECT_EQ(target.SetterCalls, 1);
    EXPECT_TRUE(target.Flag);
    // Looks at the byte itself. The 2 from the data must be stored as 1, because a bool holding
    // another bit pattern is undefined to use.
    EXPECT_EQ(*reinterpret_cast<const uint8_t*>(&target.Flag), 1);
    EXPECT_EQ(target.Name, NameString("plain name"));
    EXPECT_STREQ(target.Text, "owned");
    EXPECT_TRUE(target.Where == source.Where);
    EXPECT_EQ(target.Small, 200);

    // An empty name read over a name empties it.
    MixedReads empty;
    // An object with default values writes an empty name and no text. Reading it over the filled
    // target must clear both, not skip them.
    const std::vector<char> none = WriteObject(empty, 0);
    ASSERT_EQ(target.SolidDeserialize(none.data(), none.data() + none.size(), 0), none.size());
    EXPECT_TRUE(target.Name.IsEmpty());
    EXPECT_EQ(target.Text, nullptr);
    // The setter runs again although the value in the data is only the default 0.
    EXPECT_EQ(target.SetterCalls, 2);
}

namespace
{
// A plain record embedded by value.
struct BlockPair
{
    uint32_t X = 0;
    float Y = 0.0f;
    RTTI_DECLARE_RECORD(BlockPair)
};

// Plain values that lie next to each other in the object and in the binary
// form (First, Second, the record's X and Y), then a name and a value kept
// apart from them (Last).
struct BlockReads : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(BlockReads)
public:
    int32_t First = 0;
    uint32_t Second = 0;
    // The record adds no header of its own: X and Y take bytes 8 to 15 of the binary form,
    // directly after Second.
    BlockPair Pair;
    NameString Name;
    // Follows a name of variable length, so its place in the data is known only once the name has
    // been read.
    int32_t Last = 0;
};
}  // namespace

RTTI_IMPLEMENT_RECORD(BlockPair, "")
void BlockPair::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty("X", &BlockPair::X, 0, nullptr, "");
    m->AddFloatProperty("Y", &BlockPair::Y, 0, nullptr, "");
}
RTTI_IMPLEMENT_CLASS(BlockReads, RTTIPropertiesBase, "")
void BlockReads::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BlockReads C;
    m->AddIntProperty("First", &C::First, 0, nullptr, "");
    m->AddEnumProperty("Second", &C::Second, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<BlockPair>>("Pair", &C::Pair, 0, nullptr, "");
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "");
    m->AddIntProperty("Last", &C::Last, 0, nullptr, "");
}

// Neighbouring plain values (a record's among them) are read as one block,
// yet data that ends inside the block names the property it ends in, and
// the values before that property are read as they were one by one.
TEST(RTTIPropertyManager, NeighbouringPlainValuesReadAsOneAndReportEachProperty)
{
    BlockReads source;
    source.First = -3;
    source.Second = 7;
    source.Pair.X = 9;
    source.Pair.Y = 2.5f;
    source.Name = "block";
    source.Last = 11;
    const std::vector<char> bytes = WriteObject(source, 0);
    // First is -3, Second 7, X 9 and Y 2.5, four bytes each. The name starts at byte 16.
    ASSERT_EQ(ToHex(bytes.data(), 16), "fdffffff070000000900000000002040");

    BlockReads whole;
    ASSERT_EQ(whole.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    EXPECT_EQ(whole.First, -3);
    EXPECT_EQ(whole.Second, 7u);
    EXPECT_EQ(whole.Pair.X, 9u);
    EXPECT_EQ(whole.Pair.Y, 2.5f);
    EXPECT_EQ(whole.Name, NameString("block"));
    EXPECT_EQ(whole.Last, 11);

    // Length is the number of bytes kept and Property the one the message must name. The other
    // members are the values expected in the object after the failed read.
    struct Case
    {
        size_t Length;
        const char* Property;
        int32_t First;
        uint32_t Second, X;
    };
    // A cut exactly between two values names the second: 4 bytes hold First, so Second is
    // reported. With 12 bytes First, Second and X are set and Y is missing; with 16 the plain
    // values are complete and the name lacks its marker.
    const Case cases[] = {
        {0, "First", 0, 0, 0}, {3, "First", 0, 0, 0},  {4, "Second", -3, 0, 0},
        {7, "Second", -3, 0, 0}, {8, "X", -3, 7, 0}, {12, "Y", -3, 7, 9},
        {15, "Y", -3, 7, 9},     {16, "Name", -3, 7, 9},
    };
    for (const Case& c : cases)
    {
        std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<long>(c.Length));
        cut.push_back(0);  // a valid address even when nothing is left before the end
        BlockReads target;
        const std::string out =
            TestSupport::Stderr([&] { EXPECT_EQ(target.SolidDeserialize(cut.data(), cut.data() + c.Length, 0), RTTI_READ_FAILED); });
        // The line break right after the name makes this an exact match, so a source added to the
        // message would fail it.
        const std::string line = std::string("Binary data ends inside property ") + c.Property + "\n";
        EXPECT_NE(out.find(line), std::string::npos) << c.Length << ": " << out;
        // First and last occurrence are the same, so the error is printed once and not again by
        // the level around the record.
        EXPECT_EQ(out.find("Binary data ends"), out.rfind("Binary data ends")) << out;
        // Values that were complete before the cut must be stored, and the ones from the cut on
        // must keep their default 0.
        EXPECT_EQ(target.First, c.First) << c.Length;
        EXPECT_EQ(target.Second, c.Second) << c.Length;
        EXPECT_EQ(target.Pair.X, c.X) << c.Length;
    }
}

// A class description that changes after objects were read (a property
// added) reads the next object by its new layout.
TEST(RTTIPropertyManager, APropertyAddedAfterAReadChangesTheNextRead)
{
    // A plain struct without a description of its own. Its two ints lie at offsets 0 and 4, the
    // numbers used below.
    struct Pair
    {
        int32_t A = 0, B = 0;
    };
    RTTIPropertyManager manager;
    manager.Init("GrowingPairForTheReadTest", "RTTIPropertiesBase", "");
    manager.AddIntProperty("A", 0, 0, nullptr, "");
    const char bytes[] = {5, 0, 0, 0, 6, 0, 0, 0};
    Pair pair;
    // Only the described int is taken. The 4 bytes left over are no error, since the result tells
    // the caller where to go on.
    EXPECT_EQ(manager.ReadBinary(bytes, bytes + 8, &pair, 0), 4u);
    EXPECT_EQ(pair.A, 5);
    EXPECT_EQ(pair.B, 0);
    // The manager has already read an object by now. If it kept a read plan from that call, the
    // next read would again stop after 4 bytes and leave B at 0.
    manager.AddIntProperty("B", 4, 0, nullptr, "");
    Pair again;
    EXPECT_EQ(manager.ReadBinary(bytes, bytes + 8, &again, 0), 8u);
    EXPECT_EQ(again.A, 5);
    EXPECT_EQ(again.B, 6);
    // Under a version the new property is left out of older data.
    manager.SetClassVersion(2);
    // Marks "B", the property added last, as new in version 2.
    manager.SetLastPropertyVersion(2);
    Pair versioned;
    // The bytes begin with 5 and not with the marker, so they count as version 1: "B" is skipped
    // and 4 bytes are used, although 8 are there.
    EXPECT_EQ(manager.ReadBinary(bytes, bytes + 8, &versioned, 0), 4u);
    EXPECT_EQ(versioned.A, 5);
    EXPECT_EQ(versioned.B, 0);
}
