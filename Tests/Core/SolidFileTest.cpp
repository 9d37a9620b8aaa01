/*
 * Checks the binary "solid" form of reflected objects: a four-byte size, an optional signature and
 * CRC, then the property data one class level after another. Small test classes register their
 * properties, objects are saved through SaveToSolidFile, and the bytes are compared with fixed hex
 * or with files from a separate Python writer. Those Python files are also loaded back, so writing
 * and reading are checked apart from each other. Further tests alter bytes, sizes, versions and
 * layouts and expect a given error text. The last ones read several sized objects from a single
 * stream through a shared work buffer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIRegistration.h"
#include "Support/TestFiles.h"

namespace
{
// Creates a property of the given kind, points it at the member by offset and hands it to the
// manager. Nothing ties T to Kind at compile time, so the caller must pair them correctly, for
// instance RTTIPropertyString with a char* member.
template <class Kind, class C, class T>
Kind* AddKind(RTTIPropertyManager* m, const char* name, T C::*member, uint32_t flags = 0)
{
    Kind* property = new Kind(name, flags, nullptr, "");
    property->SetOffset(RTTIMemberOffset(member));
    m->AddProperty(property);
    return property;
}

// An int and a name: the smallest useful layout. Counts its hooks.
class SolidTestPlain : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SolidTestPlain)
public:
    int32_t Count = 0;
    NameString Label;
    // The counters are not registered as properties, so they neither reach the file nor change the
    // layout.
    int BeforeSerialize = 0, AfterSerialize = 0, BeforeDeserialize = 0, AfterDeserialize = 0;

    void OnBeforeSerialize(uint32_t) override { ++BeforeSerialize; }
    void OnAfterSerialize(uint32_t) override { ++AfterSerialize; }
    void OnBeforeDeserialize(uint32_t) override { ++BeforeDeserialize; }
    void OnAfterDeserialize(uint32_t) override { ++AfterDeserialize; }
};
RTTI_IMPLEMENT_CLASS(SolidTestPlain, RTTIPropertiesBase, "Solid file test: int and name")
void SolidTestPlain::RegisterProperties(RTTIPropertyManager* m)
{
    // Kinds and order must agree with PlainDescription, since the tests compare the resulting
    // bytes one for one.
    m->AddIntProperty("Count", &SolidTestPlain::Count, 0, nullptr, "");
    m->AddNameStringProperty("Label", &SolidTestPlain::Label, 0, nullptr, "");
}

// The same layout plus one property: another layout signature.
class SolidTestPlainPlus : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SolidTestPlainPlus)
public:
    int32_t Count = 0;
    NameString Label;
    int32_t Extra = 0;
};
RTTI_IMPLEMENT_CLASS(SolidTestPlainPlus, RTTIPropertiesBase, "Solid file test: one more property")
void SolidTestPlainPlus::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Count", &SolidTestPlainPlus::Count, 0, nullptr, "");
    m->AddNameStringProperty("Label", &SolidTestPlainPlus::Label, 0, nullptr, "");
    // Extra comes after the two properties shared with SolidTestPlain, so data of that class would
    // look valid up to this point; the layout signature is what tells the two apart.
    m->AddIntProperty("Extra", &SolidTestPlainPlus::Extra, 0, nullptr, "");
}

// Has the same properties as SolidTestPlain, so any difference between their files comes from the
// class version alone.
class SolidTestVersioned : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SolidTestVersioned)
public:
    int32_t Count = 0;
    NameString Label;
};
RTTI_IMPLEMENT_CLASS(SolidTestVersioned, RTTIPropertiesBase, "Solid file test: versioned")
void SolidTestVersioned::RegisterProperties(RTTIPropertyManager* m)
{
    // A class version puts eight more bytes before the properties, a marker and the number, which
    // takes the stored size from 8 to 16.
    m->SetClassVersion(2);
    m->AddIntProperty("Count", &SolidTestVersioned::Count, 0, nullptr, "");
    m->AddNameStringProperty("Label", &SolidTestVersioned::Label, 0, nullptr, "");
}

// Version 3: B came with version 2, C with version 3.
class SolidTestV3 : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SolidTestV3)
public:
    // Distinct negative defaults show which properties a load left alone, as the test data holds
    // just positive values.
    int32_t A = -1, B = -2, C = -3;
};
RTTI_IMPLEMENT_CLASS(SolidTestV3, RTTIPropertiesBase, "Solid file test: version 3")
void SolidTestV3::RegisterProperties(RTTIPropertyManager* m)
{
    m->SetClassVersion(3);
    m->AddIntProperty("A", &SolidTestV3::A, 0, nullptr, "");
    m->AddIntProperty("B", &SolidTestV3::B, 0, nullptr, "");
    // Applies to the property added last, so it must directly follow the one it describes. A has
    // no such call and belongs to the class from the start.
    m->SetLastPropertyVersion(2);
    m->AddIntProperty("C", &SolidTestV3::C, 0, nullptr, "");
    m->SetLastPropertyVersion(3);
}

// A base and two subclasses, one sorting before it by name and one after.
class SolidTestBase : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SolidTestBase)
public:
    int32_t Depth = 0;
    float Weight = 0.0f;
};
RTTI_IMPLEMENT_CLASS(SolidTestBase, RTTIPropertiesBase, "Solid file test: base")
void SolidTestBase::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Depth", &SolidTestBase::Depth, 0, nullptr, "");
    m->AddFloatProperty("Weight", &SolidTestBase::Weight, 0, nullptr, "");
}

class SolidTestAChild : public SolidTestBase
{
    RTTI_DECLARE_CLASS(SolidTestAChild)
public:
    // The object owns Title, which Assign or a load fills with allocated text, so the destructor
    // has to release it. SolidTestRich does the same.
    ~SolidTestAChild() override { RTTIOwnedText::Free(Title); }
    char* Title = nullptr;
};
RTTI_IMPLEMENT_CLASS(SolidTestAChild, SolidTestBase, "Solid file test: sorts before its base")
void SolidTestAChild::RegisterProperties(RTTIPropertyManager* m)
{
    AddKind<RTTIPropertyString>(m, "Title", &SolidTestAChild::Title);
}

class SolidTestZChild : public SolidTestBase
{
    RTTI_DECLARE_CLASS(SolidTestZChild)
public:
    bool Enabled = false;
};
RTTI_IMPLEMENT_CLASS(SolidTestZChild, SolidTestBase, "Solid file test: sorts after its base")
void SolidTestZChild::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Enabled", &SolidTestZChild::Enabled, 0, nullptr, "");
}

// Most value kinds, an array, and the two property flags that leave the
// binary form.
class SolidTestRich : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SolidTestRich)
public:
    ~SolidTestRich() override { RTTIOwnedText::Free(Title); }
    float Speed = 0.0f;
    int32_t Count = 0;
    uint32_t Mask = 0;
    uint16_t Small = 0;
    bool Enabled = false;
    char* Title = nullptr;
    Vector Offset;
    SimpleGUID Id;
    DynArray<int32_t> Values;
    int32_t NotBinary = 0;
    int32_t Transient = 0;
    uint8_t Level = 0;
};
RTTI_IMPLEMENT_CLASS(SolidTestRich, RTTIPropertiesBase, "Solid file test: many kinds")
void SolidTestRich::RegisterProperties(RTTIPropertyManager* m)
{
    // Order and kinds must match RichDescription line by line. A property added here needs a line
    // there, and a value in FillRich.
    m->AddFloatProperty("Speed", &SolidTestRich::Speed, 0, nullptr, "");
    m->AddIntProperty("Count", &SolidTestRich::Count, 0, nullptr, "");
    m->AddEnumProperty("Mask", &SolidTestRich::Mask, 0, nullptr, "");
    AddKind<RTTIPropertyUnsignedShort>(m, "Small", &SolidTestRich::Small);
    m->AddBoolProperty("Enabled", &SolidTestRich::Enabled, 0, nullptr, "");
    AddKind<RTTIPropertyString>(m, "Title", &SolidTestRich::Title);
    m->AddVectorProperty("Offset", &SolidTestRich::Offset, 0, nullptr, "");
    m->AddGUIDProperty("Id", &SolidTestRich::Id, 0, nullptr, "");
    AddKind<RTTIPropertyDynarray<RTTIPropertyInt>>(m, "Values", &SolidTestRich::Values);
    // Never stored in the binary form, whatever the save flags, yet RichDescription still lists it
    // with its property flags.
    m->AddIntProperty("NotBinary", &SolidTestRich::NotBinary, PROP_DONOTSERIALIZEBINARY, nullptr, "");
    // Stored by default and left out when the save or load passes SERIALIZATIONFLAG_SKIPTRANSIENT.
    // Both sides must use the same flags, or the data after it shifts.
    m->AddIntProperty("Transient", &SolidTestRich::Transient, PROP_TRANSIENT, nullptr, "");
    // Registered after the two flagged properties on purpose of position: if one of them were
    // wrongly written or skipped, Level would be read from the wrong byte.
    m->AddByteEnumProperty("Level", &SolidTestRich::Level, 0, nullptr, "");
}

// A file that cannot be opened gives an empty vector, which then fails the caller's comparison of
// bytes.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    // Must be an int: stored in a char, the data byte 0xFF could not be told from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion leaves just this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_NE(f, nullptr) << path;
    // An empty vector still creates an empty file, which the "empty file" case relies on.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Turns two digits into one byte, so "0800" gives 08 00. An odd last digit is ignored, and stoul
// throws on text that is not hex.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Gives each test its own temporary directory, so short names such as "python" or "saved" cannot
// clash between tests.
class SolidFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Dir = TestSupport::MakeTempDir("brenil_solid_");
        ASSERT_FALSE(Dir.empty());
    }
    void TearDown() override { TestSupport::RemoveTree(Dir); }

    std::string PathOf(const char* name) const { return Dir + "/" + name; }

    // The independent writer's solid files for a list of descriptions (one
    // Python run); each is also stored as the file of its name when one is given.
    std::vector<std::vector<uint8_t>> PythonSolidFiles(
        const std::vector<std::pair<std::string, const char*>>& descriptions)
    {
        // Joins the descriptions into one JSON array. The script answers with one line of hex per
        // description, in the same order.
        std::string list = "[";
        for (const auto& d : descriptions)
        {
            std::string description = d.first;
            // Places the key right behind the first brace, so {"flags": 0, ...} becomes {"output":
            // "<dir>/p0", "flags": 0, ...}. The description must therefore begin with an object
            // that is not empty.
            if (d.second)
                description.insert(description.find('{') + 1, "\"output\": \"" + PathOf(d.second) + "\", ");
            // A length above 1 means that something follows the opening bracket already, so a
            // comma is needed before this item.
            list += (list.size() > 1 ? ",\n" : "") + description;
        }
        list += "]";
        const std::string json = PathOf("descriptions.json");
        FILE* f = std::fopen(json.c_str(), "w");
        EXPECT_NE(f, nullptr);
        if (!f)
            return {};
        std::fputs(list.c_str(), f);
        std::fclose(f);
        const std::string arguments = "\"" + json + "\"";
        int status = 0;
        const std::string output = TestSupport::RunTestScript("solid_file_writer.py", arguments, &status);
        EXPECT_NE(status, -1);
        if (status == -1)
            return {};
        EXPECT_EQ(status, 0) << "solid_file_writer.py " << arguments;
        std::vector<std::vector<uint8_t>> files;
        size_t start = 0;
        // Takes text up to each newline, so output after the last newline is not counted as a
        // file.
        for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
            files.push_back(FromHex(output.substr(start, end - start)));
        EXPECT_EQ(files.size(), descriptions.size()) << output;
        // Makes one entry per description even if the script printed fewer lines. Callers can then
        // index by description and see an empty vector for a file that did not arrive.
        files.resize(descriptions.size());
        return files;
    }
    std::vector<uint8_t> PythonSolidFile(const std::string& description, const char* name = nullptr)
    {
        return PythonSolidFiles({{description, name}})[0];
    }

    // A failed save is recorded without stopping the test, and the bytes that are then on disk are
    // returned.
    std::vector<uint8_t> SaveAndRead(RTTIPropertiesBase& object, uint32_t flags, const char* name = "saved")
    {
        EXPECT_TRUE(object.SaveToSolidFile(PathOf(name).c_str(), nullptr, nullptr, flags));
        return ReadBytes(PathOf(name));
    }

    // Captures stderr around the load so that tests can check the error text. Google Test allows
    // one stderr capture at a time, so a caller must not have its own running.
    bool Load(RTTIPropertiesBase& object, const char* name, uint32_t flags, std::string* errors = nullptr)
    {
        testing::internal::CaptureStderr();
        const bool ok = object.LoadFromSolidFile(PathOf(name).c_str(), nullptr, nullptr, flags);
        const std::string captured = testing::internal::GetCapturedStderr();
        if (errors)
            *errors = captured;
        return ok;
    }

    std::string Dir;
};

// Describes a SolidTestPlain with Count 5 and Label "Ab" for the Python writer. Format fills in %u
// with the serialization flags.
const char* const PlainDescription = R"({"flags": %u, "levels": [{"class": "SolidTestPlain", "props": [
    {"name": "Count", "kind": 11, "value": 5}, {"name": "Label", "kind": 23, "value": "Ab"}]}]})";

// The format may hold one %u and no other conversion, since a single argument is passed. Text
// beyond 4095 characters would be cut off, which would break the JSON.
std::string Format(const char* format, uint32_t flags)
{
    char buffer[4096];
    std::snprintf(buffer, sizeof(buffer), format, flags);
    return buffer;
}

// Gives each property a value that differs from its default, so one that is not read shows up.
// Mask, Small and Id consist of differing bytes, so a wrong byte order shows too.
void FillRich(SolidTestRich& rich)
{
    rich.Speed = 1.5f;
    rich.Count = -7;
    rich.Mask = 0xA0B0C0D0u;
    rich.Small = 0x1234;
    rich.Enabled = true;
    RTTIOwnedText::Assign(rich.Title, "Title & text");
    rich.Offset = Vector(1.0f, -2.0f, 0.25f, 1.0f);
    // Yields the bytes 0x10 to 0x1F, the same run that RichDescription spells out as hex.
    for (int i = 0; i < 16; ++i)
        rich.Id.Bytes[i] = static_cast<uint8_t>(0x10 + i);
    rich.Values.Add(3);
    rich.Values.Add(-4);
    // Does not fit in 16 bits, so array elements stored too narrowly would be noticed.
    rich.Values.Add(70000);
    rich.NotBinary = 11;
    rich.Transient = 12;
    rich.Level = 200;
}

// Repeats FillRich in the writer's terms: 2695938256 is 0xA0B0C0D0 and 4660 is 0x1234. Both places
// must change together.
const char* const RichDescription = R"({"flags": %u, "levels": [{"class": "SolidTestRich", "props": [
    {"name": "Speed", "kind": 10, "value": 1.5},
    {"name": "Count", "kind": 11, "value": -7},
    {"name": "Mask", "kind": 12, "value": 2695938256},
    {"name": "Small", "kind": 13, "value": 4660},
    {"name": "Enabled", "kind": 21, "value": 1},
    {"name": "Title", "kind": 14, "value": "Title & text"},
    {"name": "Offset", "kind": 16, "value": [1.0, -2.0, 0.25, 1.0]},
    {"name": "Id", "kind": 22, "value": "101112131415161718191a1b1c1d1e1f"},
    {"name": "Values", "kind": 3, "element": 11, "value": [3, -4, 70000]},
    {"name": "NotBinary", "kind": 11, "flags": 16384, "value": 11},
    {"name": "Transient", "kind": 11, "flags": 4, "value": 12},
    {"name": "Level", "kind": 26, "value": 200}]}]})";

const char* const AChildDescription = R"({"flags": %u, "levels": [
    {"class": "SolidTestAChild", "props": [{"name": "Title", "kind": 14, "value": "child"}]},
    {"class": "SolidTestBase", "props": [{"name": "Depth", "kind": 11, "value": 9},
                                         {"name": "Weight", "kind": 10, "value": -0.5}]}]})";

// Lists the subclass first although the stored data begins with SolidTestBase. The writer sorts
// the levels by name itself, so the order given here does not decide the result.
const char* const ZChildDescription = R"({"flags": %u, "levels": [
    {"class": "SolidTestZChild", "props": [{"name": "Enabled", "kind": 21, "value": 1}]},
    {"class": "SolidTestBase", "props": [{"name": "Depth", "kind": 11, "value": 9},
                                         {"name": "Weight", "kind": 10, "value": -0.5}]}]})";
}  // namespace

// The size 8 counts what follows it: four bytes of Count and four for Label, which are one leading
// byte, 'A', 'b' and the zero. In the versioned file the marker and the version 2 come before the
// same eight bytes, giving 0x10.
TEST_F(SolidFileTest, SmallClassMatchesTheDocumentedBytes)
{
    SolidTestPlain plain;
    plain.Count = 5;
    plain.Label = NameString("Ab");
    EXPECT_EQ(SaveAndRead(plain, 0), FromHex("080000000500000001416200"));

    SolidTestVersioned versioned;
    versioned.Count = 5;
    versioned.Label = NameString("Ab");
    EXPECT_EQ(SaveAndRead(versioned, 0), FromHex("100000000dd0adde020000000500000001416200"));
}

// Each case: an object, the flags, and the same object described to the
// independent Python writer. The engine's file must equal the Python bytes,
// and the Python file must load into an object equal to the original.
TEST_F(SolidFileTest, LayoutsMatchTheIndependentWriter)
{
    SolidTestPlain plain;
    plain.Count = 5;
    plain.Label = NameString("Ab");
    SolidTestVersioned versioned;
    versioned.Count = 5;
    versioned.Label = NameString("Ab");
    SolidTestRich rich;
    FillRich(rich);
    SolidTestAChild aChild;
    aChild.Depth = 9;
    aChild.Weight = -0.5f;
    RTTIOwnedText::Assign(aChild.Title, "child");
    SolidTestZChild zChild;
    zChild.Depth = 9;
    zChild.Weight = -0.5f;
    zChild.Enabled = true;
    const std::string versionedDescription =
        R"({"flags": %u, "levels": [{"class": "SolidTestVersioned", "version": 2, "props": [
            {"name": "Count", "kind": 11, "value": 5}, {"name": "Label", "kind": 23, "value": "Ab"}]}]})";

    // Objects to read into: values that are not in the data stay as they are.
    SolidTestPlain plainIn;
    SolidTestVersioned versionedIn;
    SolidTestRich richIn;
    // The file never holds NotBinary, and in the case that skips transients it lacks Transient
    // too. Presetting both lets ObjectsEqual judge the remaining values.
    richIn.NotBinary = rich.NotBinary;
    richIn.Transient = rich.Transient;
    SolidTestAChild aChildIn;
    SolidTestZChild zChildIn;
    SolidTestZChild zChildOnly;  // only its own level is read; the base's values are the same
    zChildOnly.Depth = zChild.Depth;
    zChildOnly.Weight = zChild.Weight;

    // Pairs an object with its description and flags. The same flags go into the description, the
    // save and the load, as the three have to agree on the layout.
    struct Case
    {
        const char* label;
        RTTIPropertiesBase* object;
        RTTIPropertiesBase* readInto;  // null: not read back (the reader never swaps)
        std::string description;
        uint32_t flags;
    };
    const Case cases[] = {
        {"plain", &plain, &plainIn, PlainDescription, 0},
        {"plain, signature and CRC", &plain, &plainIn, PlainDescription, SERIALIZATIONFLAG_LAYOUTCHECK},
        {"versioned", &versioned, &versionedIn, versionedDescription, 0},
        {"versioned, signature and CRC", &versioned, &versionedIn, versionedDescription,
         SERIALIZATIONFLAG_LAYOUTCHECK},
        {"many kinds, signature and CRC", &rich, &richIn, RichDescription, SERIALIZATIONFLAG_LAYOUTCHECK},
        {"many kinds, transient left out", &rich, &richIn, RichDescription,
         SERIALIZATIONFLAG_LAYOUTCHECK | SERIALIZATIONFLAG_SKIPTRANSIENT},
        {"many kinds, swapped", &rich, nullptr, RichDescription,
         SERIALIZATIONFLAG_LAYOUTCHECK | SERIALIZATIONFLAG_SWAPBYTES},
        {"subclass sorting before its base", &aChild, &aChildIn, AChildDescription, SERIALIZATIONFLAG_LAYOUTCHECK},
        {"subclass sorting after its base", &zChild, &zChildIn, ZChildDescription, SERIALIZATIONFLAG_LAYOUTCHECK},
        {"subclass level only", &zChild, &zChildOnly, ZChildDescription,
         SERIALIZATIONFLAG_LAYOUTCHECK | SERIALIZATIONFLAG_CLASSLEVELONLY},
    };
    static const char* const names[] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"};
    // Case i is stored under names[i], so a new case needs a new name as well.
    static_assert(sizeof(names) / sizeof(names[0]) == sizeof(cases) / sizeof(cases[0]), "one file per case");
    std::vector<std::pair<std::string, const char*>> descriptions;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        descriptions.push_back({Format(cases[i].description.c_str(), cases[i].flags), names[i]});
    const std::vector<std::vector<uint8_t>> expected = PythonSolidFiles(descriptions);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        // Stops here if the script gave nothing, so that this is not mistaken for a difference in
        // layout.
        ASSERT_FALSE(expected[i].empty());
        EXPECT_EQ(SaveAndRead(*c.object, c.flags), expected[i]);
        if (!c.readInto)
            continue;
        std::string errors;
        // Loads the file made by Python, not the one just saved, so an error shared by the
        // engine's writer and reader cannot hide.
        EXPECT_TRUE(Load(*c.readInto, names[i], c.flags, &errors)) << errors;
        EXPECT_TRUE(c.object->GetPropertyManager()->ObjectsEqual(c.readInto, c.object));
    }
}

TEST_F(SolidFileTest, TransientPropertiesKeepTheirValuesWhenLeftOut)
{
    // The description gives Transient 12 and NotBinary 11, but neither is written under these
    // flags. The 99 and 98 set below must therefore survive the load.
    PythonSolidFile(Format(RichDescription, SERIALIZATIONFLAG_SKIPTRANSIENT), "python");
    SolidTestRich loaded;
    loaded.Transient = 99;
    loaded.NotBinary = 98;
    std::string errors;
    ASSERT_TRUE(Load(loaded, "python", SERIALIZATIONFLAG_SKIPTRANSIENT, &errors)) << errors;
    EXPECT_EQ(loaded.Transient, 99);
    EXPECT_EQ(loaded.NotBinary, 98);
    EXPECT_EQ(loaded.Count, -7);
    // Level follows the two omitted properties, so 200 shows that the reader skipped them without
    // moving its position.
    EXPECT_EQ(loaded.Level, 200);
}

TEST_F(SolidFileTest, ClassLevelsFollowTheirNameOrder)
{
    const RTTIPropertyManager* aChild = SolidTestAChild::BuildPropertyManager();
    // The list holds the class itself and its registered base, but not RTTIPropertiesBase, hence
    // two entries.
    ASSERT_EQ(aChild->AncestorsByName.Size(), 2);
    EXPECT_STREQ(aChild->AncestorsByName[0]->ClassName, "SolidTestAChild");
    EXPECT_STREQ(aChild->AncestorsByName[1]->ClassName, "SolidTestBase");
    const RTTIPropertyManager* zChild = SolidTestZChild::BuildPropertyManager();
    ASSERT_EQ(zChild->AncestorsByName.Size(), 2);
    EXPECT_STREQ(zChild->AncestorsByName[0]->ClassName, "SolidTestBase");
    EXPECT_STREQ(zChild->AncestorsByName[1]->ClassName, "SolidTestZChild");

    // The data itself: the child's title comes first, the base's depth first.
    SolidTestAChild a;
    a.Depth = 9;
    RTTIOwnedText::Assign(a.Title, "child");
    const std::vector<uint8_t> aBytes = SaveAndRead(a, 0);
    ASSERT_GE(aBytes.size(), 10u);
    // Offset 4 is the first byte after the size. The explicit length 6 keeps the terminator in the
    // expected string, as it is part of the stored data.
    EXPECT_EQ(std::string(aBytes.begin() + 4, aBytes.begin() + 10), std::string("child\0", 6));
    SolidTestZChild z;
    z.Depth = 9;
    const std::vector<uint8_t> zBytes = SaveAndRead(z, 0);
    ASSERT_GE(zBytes.size(), 8u);
    // The lowest byte of Depth comes first, so 9 appears directly after the size.
    EXPECT_EQ(zBytes[4], 9);
}

TEST_F(SolidFileTest, AlteredDataFailsTheCrcCheck)
{
    SolidTestPlain plain;
    plain.Count = 5;
    plain.Label = NameString("Ab");
    std::vector<uint8_t> bytes = SaveAndRead(plain, SERIALIZATIONFLAG_LAYOUTCHECK);
    // Four bytes of size, eight for signature and CRC, and eight of data make 20, which puts the
    // first data byte at index 12.
    ASSERT_EQ(bytes.size(), 20u);
    bytes[12] ^= 0x01;  // first data byte
    WriteBytes(PathOf("altered"), bytes);

    SolidTestPlain loaded;
    std::string errors;
    EXPECT_FALSE(Load(loaded, "altered", SERIALIZATIONFLAG_LAYOUTCHECK, &errors));
    EXPECT_NE(errors.find("SolidDeserializeFromFileReader - CRC check error!!!"), std::string::npos) << errors;
    // The CRC is checked before anything touches the object: Count keeps its default and not even
    // the hook that precedes reading has run.
    EXPECT_EQ(loaded.Count, 0);
    EXPECT_EQ(loaded.BeforeDeserialize, 0);
}

TEST_F(SolidFileTest, AnotherLayoutFailsTheMagicCheck)
{
    // Written by the engine for one class, read by a class with one more property.
    SolidTestPlain plain;
    plain.Count = 5;
    // The returned bytes are not needed; the call is made for the file it leaves behind under the
    // name "plain".
    SaveAndRead(plain, SERIALIZATIONFLAG_LAYOUTCHECK, "plain");
    SolidTestPlainPlus plus;
    std::string errors;
    EXPECT_FALSE(Load(plus, "plain", SERIALIZATIONFLAG_LAYOUTCHECK, &errors));
    EXPECT_NE(errors.find("SolidDeserializeFromFileReader - magic check error!!!"), std::string::npos) << errors;
    // A mismatch is found before any property is read, so even Count, which both classes share,
    // keeps its default.
    EXPECT_EQ(plus.Count, 0);

    // Written by the Python writer for a layout with one more property.
    PythonSolidFile(R"({"flags": 16, "levels": [{"class": "SolidTestPlain", "props": [
        {"name": "Count", "kind": 11, "value": 5}, {"name": "Label", "kind": 23, "value": "Ab"},
        {"name": "Extra", "kind": 11, "value": 1}]}]})",
                    "python");
    SolidTestPlain loaded;
    EXPECT_FALSE(Load(loaded, "python", SERIALIZATIONFLAG_LAYOUTCHECK, &errors));
    EXPECT_NE(errors.find("SolidDeserializeFromFileReader - magic check error!!!"), std::string::npos) << errors;
}

// Data written by older versions of the class: properties newer than the
// stored version keep the values they had. Data of a newer version than the
// class's is refused, and the object keeps its values.
TEST_F(SolidFileTest, VersionedReadsKeepDefaultsForNewerProperties)
{
    // The header sets what the writer notes about the version, and props lists the values that
    // such a version would hold. The numbers a, b and c are the expected members after the load.
    struct Case
    {
        const char* header;  // level fields of the description
        const char* props;
        int32_t a, b, c;
        bool loads;
    };
    // Data without a marker counts as version 1, so it behaves like written version 1 and fills A
    // alone. Written version 2 holds two values: A becomes 10, B becomes 20 and C keeps -3.
    // Version 7 exceeds the class's 3, so the three defaults remain although the data has a value
    // for each.
    const Case cases[] = {
        {R"("version": 3, "marker": false)", R"({"kind": 11, "value": 10})", 10, -2, -3, true},
        {R"("version": 3, "written_version": 1)", R"({"kind": 11, "value": 10})", 10, -2, -3, true},
        {R"("version": 3, "written_version": 2)", R"({"kind": 11, "value": 10}, {"kind": 11, "value": 20})", 10, 20,
         -3, true},
        {R"("version": 3)", R"({"kind": 11, "value": 10}, {"kind": 11, "value": 20}, {"kind": 11, "value": 30})", 10,
         20, 30, true},
        {R"("version": 3, "written_version": 7)",
         R"({"kind": 11, "value": 10}, {"kind": 11, "value": 20}, {"kind": 11, "value": 30})", -1, -2, -3, false},
    };
    static const char* const names[] = {"v0", "v1", "v2", "v3", "v4"};
    std::vector<std::pair<std::string, const char*>> descriptions;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        descriptions.push_back({std::string(R"({"flags": 0, "levels": [{"class": "SolidTestV3", )") +
                                    cases[i].header + R"(, "props": [)" + cases[i].props + "]}]}",
                                names[i]});
    // The returned bytes are not used; the loads below read the files stored under the given
    // names.
    PythonSolidFiles(descriptions);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.header);
        SolidTestV3 loaded;
        std::string errors;
        EXPECT_EQ(Load(loaded, names[i], 0, &errors), c.loads) << errors;
        if (!c.loads)
            EXPECT_NE(errors.find("has version 7, newer than the class's 3"), std::string::npos) << errors;
        EXPECT_EQ(loaded.A, c.a);
        EXPECT_EQ(loaded.B, c.b);
        EXPECT_EQ(loaded.C, c.c);
    }
}

TEST_F(SolidFileTest, SizeZeroLoadsAndChangesNothing)
{
    // Four zero bytes are a complete file here. Even with the layout check on, no signature or CRC
    // is expected after a zero size, and no hook runs.
    WriteBytes(PathOf("empty"), {0, 0, 0, 0});
    SolidTestPlain loaded;
    loaded.Count = 42;
    std::string errors;
    EXPECT_TRUE(Load(loaded, "empty", SERIALIZATIONFLAG_LAYOUTCHECK, &errors)) << errors;
    EXPECT_EQ(loaded.Count, 42);
    EXPECT_EQ(loaded.BeforeDeserialize + loaded.AfterDeserialize, 0);
}

// Files that lie about their size or end early fail with one error each and
// never report success.
TEST_F(SolidFileTest, UntrustedSizesFailTheLoad)
{
    // Eight data bytes after the size. The variants below change the declared size or the length,
    // so that the two disagree with each other or with the object.
    const std::vector<uint8_t> good = FromHex("080000000500000001416200");
    std::vector<uint8_t> longer = good;
    longer[0] = 0x09;  // declares one byte more than it holds
    // Here the size is true to the file, but the object uses 8 of the 9 bytes. Leftover data
    // counts as an error too.
    std::vector<uint8_t> trailing = FromHex("090000000500000001416200ff");
    // Six bytes end after the 'A' of the label, before its terminator, so the error names the
    // property Label.
    std::vector<uint8_t> shortSize = FromHex("060000000500000001416200");
    struct Case
    {
        const char* label;
        std::vector<uint8_t> bytes;
        uint32_t flags;
        const char* error;
    };
    // The size 0xFFFFFFFF would wrap to 3 if the four bytes of the size field were added in 32
    // bits. With the layout check, the good file's 12 bytes fall short of the 20 that this object
    // needs.
    const Case cases[] = {
        {"empty file", {}, 0, "file too short for its size field"},
        {"two bytes", {1, 0}, 0, "file too short for its size field"},
        {"size past the end", longer, 0, "does not fit the file"},
        {"huge size", FromHex("ffffffff05000000"), 0, "does not fit the file"},
        {"no room for signature and CRC", good, SERIALIZATIONFLAG_LAYOUTCHECK, "does not fit the file"},
        {"size beyond the object's data", trailing, 0, "8 of 9 stored bytes were read"},
        {"size inside the object's data", shortSize, 0, "Label"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        WriteBytes(PathOf("bad"), c.bytes);
        SolidTestPlain loaded;
        std::string errors;
        EXPECT_FALSE(Load(loaded, "bad", c.flags, &errors));
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
}

// An absent file gives false without any message, unlike a damaged one, so callers can treat a
// file as optional.
TEST_F(SolidFileTest, MissingFileFailsQuietly)
{
    SolidTestPlain loaded;
    std::string errors;
    EXPECT_FALSE(Load(loaded, "absent", 0, &errors));
    EXPECT_EQ(errors, "");
}

// Saving takes two passes, one to measure and one to write. A hook that ran in both would count 2.
TEST_F(SolidFileTest, HooksRunAroundTheRealPassesOnly)
{
    SolidTestPlain plain;
    plain.Count = 5;
    SaveAndRead(plain, 0, "hooks");
    // The measuring pass runs no hook; the after-serialise hook is not called.
    EXPECT_EQ(plain.BeforeSerialize, 1);
    EXPECT_EQ(plain.AfterSerialize, 0);
    SolidTestPlain loaded;
    ASSERT_TRUE(Load(loaded, "hooks", 0));
    EXPECT_EQ(loaded.BeforeDeserialize, 1);
    EXPECT_EQ(loaded.AfterDeserialize, 1);
    EXPECT_EQ(loaded.Count, 5);
}

// Sized objects one after another in one stream, as the template and shader
// definition loaders read them.
TEST_F(SolidFileTest, ReadBinaryFromStreamReadsSizedObjectsInTurn)
{
    // These descriptions leave out the property names: with flags 0 the file has no layout
    // signature, and the values are told apart by position.
    std::vector<std::pair<std::string, const char*>> descriptions;
    for (int count : {1, 2, 3})
        descriptions.push_back(
            {R"({"flags": 0, "levels": [{"class": "SolidTestPlain", "props": [{"kind": 11, "value": )" +
                 std::to_string(count) + R"(}, {"kind": 23, "value": "N"}]}]})",
             nullptr});
    std::vector<uint8_t> stream;
    // Each file already begins with its own size, so joining them end to end gives a valid stream.
    for (const std::vector<uint8_t>& one : PythonSolidFiles(descriptions))
        stream.insert(stream.end(), one.begin(), one.end());
    stream.insert(stream.end(), {0, 0, 0, 0});        // a zero size: nothing to read
    // Declares 8 bytes but holds 2, so the last read runs into the end of the stream.
    stream.insert(stream.end(), {8, 0, 0, 0, 1, 2});  // ends inside the object
    WriteBytes(PathOf("stream"), stream);

    const RTTIPropertyManager* manager = SolidTestPlain::BuildPropertyManager();
    FileReader reader(PathOf("stream").c_str(), nullptr, nullptr, 0);
    ASSERT_TRUE(reader.IsOpen());
    // Shared by the calls below. Each call leaves it with size 0 but keeps its memory, so later
    // objects can reuse the room.
    DynArray<char> work;
    for (int expected : {1, 2, 3})
    {
        SolidTestPlain object;
        // Leaves the reader just behind the object, where the next size field starts. Calls must
        // therefore follow the order of the stream.
        ASSERT_TRUE(manager->ReadBinaryFromStream(reader, work, &object, 0));
        EXPECT_EQ(object.Count, expected);
        EXPECT_STREQ(object.Label.GetText(), "N");
        EXPECT_EQ(work.Size(), 0);
        // An object with the label "N" takes 7 bytes: four for Count, one leading byte, 'N' and
        // the zero.
        EXPECT_GE(work.GetMaxSize(), 7);
    }
    SolidTestPlain untouched;
    untouched.Count = 77;
    // A zero size is a success that uses up its four bytes and leaves the object alone.
    EXPECT_TRUE(manager->ReadBinaryFromStream(reader, work, &untouched, 0));
    EXPECT_EQ(untouched.Count, 77);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->ReadBinaryFromStream(reader, work, &untouched, 0));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("stream ends inside a SolidTestPlain of 8 bytes"), std::string::npos) << errors;
    // The work buffer has to be emptied on failure too, so that a caller can go on using it.
    EXPECT_EQ(work.Size(), 0);
}

TEST_F(SolidFileTest, LoadFromSolidBinFileAddsTheBinExtension)
{
    SolidTestPlain plain;
    plain.Count = 31;
    // Saved with the extension "bin" passed separately; the load below gets the bare name and must
    // arrive at the same file.
    ASSERT_TRUE(plain.SaveToSolidFile(PathOf("Config").c_str(), "bin", nullptr, 0));
    SolidTestPlain loaded;
    EXPECT_TRUE(loaded.LoadFromSolidBinFile(PathOf("Config").c_str(), nullptr));
    EXPECT_EQ(loaded.Count, 31);
}

// An object larger than one read step arrives whole; a stored size beyond the
// stream's end fails without allocating what it claims.
TEST_F(SolidFileTest, ReadBinaryFromStreamReadsLargeObjectsInSteps)
{
    SolidTestRich big;
    // 400000 values of four bytes are 1.6 million bytes, well above the 1048576 checked below.
    for (int i = 0; i < 400000; ++i)
        big.Values.Add(i * 3);
    // With a null buffer nothing is written and the needed size is returned. The size field is not
    // included, so the stream reserves four bytes more.
    const uint32_t size = big.SolidSerialize(nullptr, 0);
    ASSERT_GT(size, 1u << 20);
    std::vector<uint8_t> stream(4 + size);
    std::memcpy(stream.data(), &size, 4);
    // The second pass writes into the room measured by the first, so the object must not change
    // between the two calls.
    big.SolidSerialize(reinterpret_cast<char*>(stream.data() + 4), 0);
    // Low byte first this is a size of 0x7FFFFFF0, about 2 GB, followed by just three bytes.
    const uint8_t lying[] = {0xF0, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    stream.insert(stream.end(), lying, lying + sizeof(lying));
    WriteBytes(PathOf("big"), stream);

    const RTTIPropertyManager* manager = SolidTestRich::BuildPropertyManager();
    FileReader reader(PathOf("big").c_str(), nullptr, nullptr, 0);
    DynArray<char> work;
    SolidTestRich loaded;
    ASSERT_TRUE(manager->ReadBinaryFromStream(reader, work, &loaded, 0));
    EXPECT_TRUE(manager->ObjectsEqual(&loaded, &big));
    // Allows for growth in steps but sets a limit: the buffer may not reach twice the object's
    // size.
    EXPECT_LT(work.GetMaxSize(), static_cast<int>(2 * size));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->ReadBinaryFromStream(reader, work, &loaded, 0));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("stream ends inside a SolidTestRich"), std::string::npos) << errors;
    // The claimed 2 GB must not show up in the capacity, which stays within the limit set by the
    // object that did load.
    EXPECT_LE(work.GetMaxSize(), static_cast<int>(2 * size));
}
