/*
 * Checks how reflected objects are turned into XML elements and files and read back, using classes
 * registered here for that purpose. Fill gives one derived object a value of many shapes; tests
 * write it and then compare it with a text dump, inspect its elements or read it into a second
 * object. File tests go through the fixture's temporary directory and Load, which also collects
 * the error text, while the others work on TinyXML trees in memory. The GUID phase test replaces
 * the global phase handlers and has to put the previous ones back before it ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tinyxml.h>

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RTTIRegistration.h"
#include "Core/RTTIXMLValue.h"
#include "Core/RTTIXml.h"
#include "Support/TestFiles.h"

namespace
{
// Registers a property by its kind class. The kind's constructor is told nothing about the member,
// so the offset is derived from the member pointer and set before the manager receives the
// property.
template <class Kind, class C, class T>
Kind* AddKind(RTTIPropertyManager* m, const char* name, T C::*member, uint32_t flags = 0)
{
    Kind* property = new Kind(name, flags, nullptr, "");
    property->SetOffset(RTTIMemberOffset(member));
    m->AddProperty(property);
    return property;
}

class XmlTestItem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(XmlTestItem)
public:
    // Label is owned text: it may hold null or text made by RTTIOwnedText, never a literal,
    // because it is freed here.
    ~XmlTestItem() override { RTTIOwnedText::Free(Label); }
    int32_t Weight = 0;
    char* Label = nullptr;
};
RTTI_IMPLEMENT_CLASS(XmlTestItem, RTTIPropertiesBase, "XML test: an element object")
void XmlTestItem::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Weight", &XmlTestItem::Weight, 0, nullptr, "");
    AddKind<RTTIPropertyString>(m, "Label", &XmlTestItem::Label);
}

// Another class of the factory, outside XmlTestItem's hierarchy.
class XmlTestOther : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(XmlTestOther)
public:
    float Ratio = 0.0f;
};
RTTI_IMPLEMENT_CLASS(XmlTestOther, RTTIPropertiesBase, "XML test: a class of its own")
void XmlTestOther::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Ratio", &XmlTestOther::Ratio, 0, nullptr, "");
}

// A plain record without the class base. In XML it still gets a Properties element of its own,
// with its name as ClassName.
struct XmlTestRecord
{
    int32_t Key = 0;
    NameString Tag;
    RTTI_DECLARE_RECORD(XmlTestRecord)
};
RTTI_IMPLEMENT_RECORD(XmlTestRecord, "XML test: a record stored by value")
void XmlTestRecord::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Key", &XmlTestRecord::Key, 0, nullptr, "");
    m->AddNameStringProperty("Tag", &XmlTestRecord::Tag, 0, nullptr, "");
}

class XmlTestBase : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(XmlTestBase)
public:
    float Speed = 0.0f;
    NameString Name;
    int32_t NotInXML = 0;
    int32_t Transient = 0;
    // Counts the calls of OnAfterDeserialize. It is not registered as a property, so it is neither
    // written nor compared; a successful file load leaves 1 and a failed one 0.
    int Reads = 0;
    void OnAfterDeserialize(uint32_t) override { ++Reads; }
};
RTTI_IMPLEMENT_CLASS(XmlTestBase, RTTIPropertiesBase, "XML test: base")
void XmlTestBase::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Speed", &XmlTestBase::Speed, 0, nullptr, "");
    m->AddNameStringProperty("Name", &XmlTestBase::Name, 0, nullptr, "");
    // This flag keeps the value out of the XML whatever flags the writer gets. PROP_TRANSIENT
    // below is weaker: that value is written with flags 0 and left out with
    // SERIALIZATIONFLAG_SKIPTRANSIENT.
    m->AddIntProperty("NotInXML", &XmlTestBase::NotInXML, PROP_DONOTSERIALIZEXML, nullptr, "");
    m->AddIntProperty("Transient", &XmlTestBase::Transient, PROP_TRANSIENT, nullptr, "");
}

// Every kind with an XML form of its own.
class XmlTestDerived : public XmlTestBase
{
    RTTI_DECLARE_CLASS(XmlTestDerived)
public:
    // The object owns its title, the array's items and Any. Items may contain null, which delete
    // ignores. Any is deleted through its base class, which works because the base destructor is
    // virtual.
    ~XmlTestDerived() override
    {
        RTTIOwnedText::Free(Title);
        for (XmlTestItem* item : Items)
            delete item;
        delete Any;
    }
    int32_t Count = 0;
    bool Enabled = false;
    char* Title = nullptr;
    Vector Offset;
    HDRColor Tint;
    SimpleGUID Id;
    DynArray<int32_t> Values;
    DynArray<NameString> Names;
    DynArray<XmlTestItem*> Items;
    DynArray<XmlTestRecord> Records;
    XmlTestItem Embedded;
    // May point to an object of another registered class, so its Prop carries a Class attribute
    // that tells the reader what to create.
    RTTIPropertiesBase* Any = nullptr;
    RTTIXMLValue Document;
};
RTTI_IMPLEMENT_CLASS(XmlTestDerived, XmlTestBase, "XML test: derived, with every XML shape")
void XmlTestDerived::RegisterProperties(RTTIPropertyManager* m)
{
    // Groups and separators have no member behind them, so no offset is set. They differ in XML:
    // the group leaves no Prop, while the separator Looks appears as a Prop with an empty Value.
    m->AddProperty(new RTTIPropertyGroup("Basics", 0, nullptr, "", 3));
    m->AddIntProperty("Count", &XmlTestDerived::Count, 0, nullptr, "");
    m->AddBoolProperty("Enabled", &XmlTestDerived::Enabled, 0, nullptr, "");
    AddKind<RTTIPropertyString>(m, "Title", &XmlTestDerived::Title);
    m->AddProperty(new RTTIPropertySeparator("Looks", 0, nullptr, ""));
    m->AddVectorProperty("Offset", &XmlTestDerived::Offset, 0, nullptr, "");
    m->AddColorProperty("Tint", &XmlTestDerived::Tint, 0, nullptr, "");
    m->AddGUIDProperty("Id", &XmlTestDerived::Id, 0, nullptr, "");
    AddKind<RTTIPropertyDynarray<RTTIPropertyInt>>(m, "Values", &XmlTestDerived::Values);
    AddKind<RTTIPropertyDynarray<RTTIPropertyNameString>>(m, "Names", &XmlTestDerived::Names);
    AddKind<RTTIPropertyDynarrayOfEmbeddedObjectPointers<XmlTestItem>>(m, "Items", &XmlTestDerived::Items);
    AddKind<RTTIPropertyDynarrayOfEmbeddedObjects<XmlTestRecord>>(m, "Records", &XmlTestDerived::Records);
    AddKind<RTTIPropertyEmbeddedObject<XmlTestItem>>(m, "Embedded", &XmlTestDerived::Embedded);
    AddKind<RTTIPropertyObjectPointer<RTTIPropertiesBase>>(m, "Any", &XmlTestDerived::Any);
    AddKind<RTTIPropertyXMLValue>(m, "Document", &XmlTestDerived::Document);
}

// Written as attributes of one element.
class XmlTestInline : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(XmlTestInline)
public:
    float X = 0.0f;
    int32_t Y = 0;
    NameString Label;
};
RTTI_IMPLEMENT_CLASS(XmlTestInline, RTTIPropertiesBase, "XML test: inline")
void XmlTestInline::RegisterProperties(RTTIPropertyManager* m)
{
    // Makes the values attributes of the object's own element, in place of the usual Properties
    // and Prop children.
    m->Inline = true;
    m->AddFloatProperty("X", &XmlTestInline::X, 0, nullptr, "");
    m->AddIntProperty("Y", &XmlTestInline::Y, 0, nullptr, "");
    m->AddNameStringProperty("Label", &XmlTestInline::Label, 0, nullptr, "");
}

// Standard output and errors together.
std::string RunCommand(const std::string& command, int* status)
{
    return TestSupport::RunCommand(command + " 2>&1", status);
}

using TestSupport::WriteFile;

// Expects a fresh object. A second call would append to the arrays again and overwrite Any without
// deleting the object it held. The objects created here pass to d, whose destructor deletes them.
void Fill(XmlTestDerived& d)
{
    d.Speed = 1.5f;
    d.Name = NameString("Walker");
    d.NotInXML = 7;
    d.Transient = 8;
    d.Count = 42;
    d.Enabled = true;
    // Contains the characters XML has to escape, so the dump shows whether they survive both
    // writing and parsing.
    RTTIOwnedText::Assign(d.Title, "Fish & \"chips\" <b> 'n' peas");
    d.Offset = Vector(1.0f, -2.0f, 0.25f, 1.0f);
    d.Tint = HDRColor(255, 128, 0, 255, 2.0f);
    d.Id.FromString("12345678-9ABC-DEF0-1234-56789ABCDEF0");
    d.Values.Add(3);
    d.Values.Add(-4);
    d.Names.Add(NameString("Alpha"));
    // An empty name is still an element: it is written as an Entry with an empty Value and keeps
    // its place.
    d.Names.Add(NameString());
    XmlTestItem* item = new XmlTestItem();
    item->Weight = 5;
    RTTIOwnedText::Assign(item->Label, "first");
    d.Items.Add(item);
    // A null pointer also keeps its place, as an Entry marked Empty=1, so the array reads back
    // with two elements.
    d.Items.Add(nullptr);
    XmlTestRecord record;
    record.Key = 9;
    record.Tag = NameString("Nine");
    d.Records.Add(record);
    d.Embedded.Weight = 11;
    XmlTestOther* other = new XmlTestOther();
    other->Ratio = 0.5f;
    d.Any = other;
    TiXmlElement doc("Layout");
    doc.SetAttribute("Width", "640");
    // LinkEndChild hands the new element to doc, which deletes it.
    doc.LinkEndChild(new TiXmlElement("Child"));
    d.Document.Assign(&doc);
}

// The expected structure of Fill's object in a file, as xml_property_dump.py
// prints it: most derived class level first, groups without Prop elements,
// excluded properties missing, values in their kinds' text forms.
const char* const FilledDump = R"(XmlTestDerived
  Properties ClassName=XmlTestDerived
    Prop Name=Count Value=42
    Prop Name=Enabled Value=1
    Prop Name=Title Value=Fish & "chips" <b> 'n' peas
    Prop Name=Looks Value=
    Prop Name=Offset Value=1.000000 -2.000000 0.250000 1.000000
    Prop Name=Tint Value=255 128 0 255 2.000000
    Prop Name=Id Value=12345678-9ABC-DEF0-1234-56789ABCDEF0
    Prop Name=Values
      Entry Value=3
      Entry Value=-4
    Prop Name=Names
      Entry Value=Alpha
      Entry Value=
    Prop Name=Items
      Entry
        Properties ClassName=XmlTestItem
          Prop Name=Weight Value=5
          Prop Name=Label Value=first
      Entry Empty=1
    Prop Name=Records
      Entry
        Properties ClassName=XmlTestRecord
          Prop Name=Key Value=9
          Prop Name=Tag Value=Nine
    Prop Name=Embedded
      Properties ClassName=XmlTestItem
        Prop Name=Weight Value=11
        Prop Name=Label Value=
    Prop Name=Any Class=XmlTestOther
      Properties ClassName=XmlTestOther
        Prop Name=Ratio Value=0.500000
    Prop Name=Document
      XMLValue
        Layout Width=640
          Child
  Properties ClassName=XmlTestBase
    Prop Name=Speed Value=1.500000
    Prop Name=Name Value=Walker
    Prop Name=Transient Value=8
)";

class RTTIXMLSerializationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Dir = TestSupport::MakeTempDir("brenil_xml_");
        // A fatal failure here keeps the test body from running. With an empty Dir, PathOf would
        // produce paths in the root directory.
        ASSERT_FALSE(Dir.empty());
    }
    void TearDown() override { TestSupport::RemoveTree(Dir); }

    std::string PathOf(const char* name) const { return Dir + "/" + name; }

    bool Load(RTTIPropertiesBase& object, const char* name, std::string* errors)
    {
        // Only one stderr capture can be active at a time, so the capture is closed before
        // returning, whether the load succeeded or not. A test that calls Load must not hold a
        // capture of its own.
        testing::internal::CaptureStderr();
        const bool ok = object.LoadFromXMLFile(PathOf(name).c_str(), nullptr, nullptr);
        *errors = testing::internal::GetCapturedStderr();
        return ok;
    }

    std::string Dir;
};

// One Prop element of a written class level, or null.
TiXmlElement* FindProp(TiXmlElement* level, const char* name)
{
    // Looks at direct children only, so a Prop of a nested object is not found. The comparison is
    // exact in case, unlike the reader's. Attribute returns null for a missing Name, hence the
    // check before strcmp.
    for (TiXmlElement* p = level->FirstChildElement("Prop"); p; p = p->NextSiblingElement("Prop"))
        if (p->Attribute("Name") && std::strcmp(p->Attribute("Name"), name) == 0)
            return p;
    return nullptr;
}
}  // namespace

TEST_F(RTTIXMLSerializationTest, SavedFileIsWellFormedAndReadsBackEqual)
{
    XmlTestDerived saved;
    Fill(saved);
    // The extension is passed separately: "Object" and "xml" give Object.xml.
    ASSERT_TRUE(saved.SaveToXMLFile(PathOf("Object").c_str(), "xml", nullptr));
    const std::string file = PathOf("Object.xml");

    int status = 0;
    // A second parser judges the file, so a mistake shared by TinyXML's writer and reader would
    // still show. With --noout the tool prints only its complaints.
    std::string output = RunCommand("xmllint --noout \"" + file + "\"", &status);
    EXPECT_EQ(status, 0) << output;
    output = RunCommand(std::string("python3 \"") + BRENIL_TEST_SCRIPTS_DIR + "/xml_property_dump.py\" \"" + file + "\"",
                        &status);
    EXPECT_EQ(status, 0);
    // The output includes standard error, so even a warning from the script makes this comparison
    // fail.
    EXPECT_EQ(output, FilledDump);

    XmlTestDerived loaded;
    // Neither the default 0 nor the saved 7, so the value shows both a read from the file and a
    // reset.
    loaded.NotInXML = -1;
    std::string errors;
    ASSERT_TRUE(Load(loaded, "Object.xml", &errors)) << errors;
    EXPECT_EQ(loaded.Reads, 1);
    EXPECT_EQ(loaded.NotInXML, -1);  // never in the XML form
    // ObjectsEqual also compares this property, so the difference between -1 and 7 has to be
    // removed first.
    loaded.NotInXML = saved.NotInXML;
    // Object pointers compare by address; compare the rest, then the object.
    RTTIPropertiesBase* any = loaded.Any;
    // For the comparison both objects point to the same Any, and both would delete it. The loaded
    // pointer must be back before the function can return, so the check in between is an EXPECT,
    // which continues on failure, and not an ASSERT.
    loaded.Any = saved.Any;
    EXPECT_TRUE(saved.GetPropertyManager()->ObjectsEqual(&loaded, &saved));
    loaded.Any = any;
    ASSERT_NE(any, nullptr);
    // Confirms the class before the static_cast below, which is valid only for an XmlTestOther.
    ASSERT_EQ(any->GetPropertyManager(), XmlTestOther::BuildPropertyManager());
    EXPECT_EQ(static_cast<XmlTestOther*>(any)->Ratio, 0.5f);
    ASSERT_EQ(loaded.Items.Size(), 2);
    EXPECT_EQ(loaded.Items[1], nullptr);
}

// Reading ignores what the object does not have and keeps what the document
// does not mention; class levels may come in any order, names in any case.
TEST_F(RTTIXMLSerializationTest, ReadingIsTolerant)
{
    // Count is offered four times: 99 under an unrelated class, 98 under a level without
    // ClassName, 12 under a proper level and 13 under a second root element. Only the 12 may
    // arrive.
    WriteFile(PathOf("tolerant.xml"), R"(<?xml version="1.0"?>
<!-- written by hand -->
<XmlTestDerived>
  <Properties ClassName="xmltestbase">
    <Prop Name="SPEED" Value="2.5"/>
    <Prop Value="no name"/>
    <Prop Name="Unknown" Value="1"/>
  </Properties>
  <Properties ClassName="Unrelated"><Prop Name="Count" Value="99"/></Properties>
  <Properties><Prop Name="Count" Value="98"/></Properties>
  <Properties ClassName="XmlTestDerived">
    <Prop Name="Enabled" Value="1"/>
    <Prop Name="Title"/>
    <Prop Name="Speed" Value="7"/>
    <Prop Name="Values"><Entry Value="1"/><Entry/><Entry Value="3"/></Prop>
    <Prop Name="Any"/>
  </Properties>
  <Properties ClassName="XmlTestDerived"><Prop Name="Count" Value="12"/></Properties>
</XmlTestDerived>
<XmlTestDerived><Properties ClassName="XmlTestDerived"><Prop Name="Count" Value="13"/></Properties></XmlTestDerived>
)");
    XmlTestDerived loaded;
    loaded.Name = NameString("Kept");
    RTTIOwnedText::Assign(loaded.Title, "kept title");
    // Set beforehand so that the null checked at the end shows the reader clearing the pointer and
    // not merely the default.
    loaded.Any = new XmlTestOther();
    std::string errors;
    ASSERT_TRUE(Load(loaded, "tolerant.xml", &errors)) << errors;
    // Skipped names, levels and roots are passed over without any message.
    EXPECT_EQ(errors, "");
    EXPECT_EQ(loaded.Speed, 2.5f);  // the base's Speed; the derived level has none
    EXPECT_STREQ(loaded.Name.GetText(), "Kept");
    EXPECT_TRUE(loaded.Enabled);
    EXPECT_STREQ(loaded.Title, "kept title");  // a Prop without Value changes nothing
    EXPECT_EQ(loaded.Count, 12);               // both levels applied in order; only the first root read
    ASSERT_EQ(loaded.Values.Size(), 3);
    EXPECT_EQ(loaded.Values[0], 1);
    EXPECT_EQ(loaded.Values[1], 0);  // an Entry without Value is the kind's default
    EXPECT_EQ(loaded.Values[2], 3);
    EXPECT_EQ(loaded.Any, nullptr);  // no Class: the object is gone
}

TEST_F(RTTIXMLSerializationTest, LoadErrorsAreReportedWithTheirTexts)
{
    // Each tag is three characters long, so tag n starts at column 3 * (n - 1) + 1. The error
    // expected at column 769 therefore belongs to the 257th tag, well before the 300 run out.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    struct Case
    {
        const char* label;
        const char* file;
        const char* contents;  // null: no file at all
        std::string error;
    };
    const Case cases[] = {
        {"missing file", "absent.xml", nullptr, "Cannot open file: " + PathOf("absent.xml")},
        {"empty file", "empty.xml", "", "Zero length file: " + PathOf("empty.xml")},
        {"broken document", "broken.xml", "<XmlTestDerived>\n  <Properties>\n</XmlTestDerived>\n",
         "XML parse error: Error reading end tag. (3,1) in " + PathOf("broken.xml") + "\n\n"},
        // TinyXML knows no position for an empty document.
        {"only blanks", "blank.xml", "  \n ", "XML parse error: Error document empty. (0,0) in " + PathOf("blank.xml")},
        {"another class", "other.xml", "<XmlTestBase/>",
         "XML parse error. Top most element XmlTestDerived cannot be found"},
        {"nested too deeply", "deep.xml", deep.c_str(),
         "XML parse error: Elements nested too deeply (1,769) in " + PathOf("deep.xml")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (c.contents)
            WriteFile(PathOf(c.file), c.contents);
        XmlTestDerived loaded;
        std::string errors;
        EXPECT_FALSE(Load(loaded, c.file, &errors));
        // Searches for the text within the captured output, so other output around it does not
        // matter.
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        EXPECT_EQ(loaded.Reads, 0);
    }
}

TEST_F(RTTIXMLSerializationTest, FlagsChooseWhatIsWritten)
{
    XmlTestDerived object;
    Fill(object);
    const RTTIPropertyManager* manager = object.GetPropertyManager();
    // What each flag should produce: the number of Properties elements, and whether one of them
    // holds the Transient Prop.
    struct Case
    {
        uint32_t flags;
        int levels;
        bool transient;
    };
    // Transient is registered by XmlTestBase. The last case lacks it because the base level is not
    // written at all, not because transient values are skipped.
    const Case cases[] = {
        {0, 2, true},
        {SERIALIZATIONFLAG_SKIPTRANSIENT, 2, false},
        {SERIALIZATIONFLAG_CLASSLEVELONLY, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // A new root for each case, so that levels written earlier are not counted again.
        TiXmlElement root("Root");
        manager->WritePropertiesToXML(&object, &root, c.flags);
        int levels = 0;
        bool transient = false;
        for (TiXmlElement* level = root.FirstChildElement("Properties"); level;
             level = level->NextSiblingElement("Properties"), ++levels)
        {
            transient = transient || FindProp(level, "Transient");
            EXPECT_EQ(FindProp(level, "NotInXML"), nullptr);
            EXPECT_EQ(FindProp(level, "Basics"), nullptr);  // groups get no Prop
        }
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(transient, c.transient);
    }

    // Reading with flag 8 applies only the given level.
    TiXmlElement root("Root");
    // Flags 0 write both levels, so the root does contain the base's Speed of 1.5. That
    // loaded.Speed stays 0 is thus the work of the reading flag.
    manager->WritePropertiesToXML(&object, &root, 0);
    XmlTestDerived loaded;
    manager->ReadPropertiesFromXML(&loaded, &root, SERIALIZATIONFLAG_CLASSLEVELONLY);
    EXPECT_EQ(loaded.Count, 42);
    EXPECT_EQ(loaded.Speed, 0.0f);
}

TEST_F(RTTIXMLSerializationTest, InlineClassesUseAttributes)
{
    XmlTestInline object;
    object.X = 0.25f;
    object.Y = -3;
    object.Label = NameString("Here");
    TiXmlElement element("Point");
    object.WriteXML(&element, 0);
    EXPECT_EQ(element.FirstChildElement(), nullptr);
    EXPECT_STREQ(element.Attribute("X"), "0.250000");
    EXPECT_STREQ(element.Attribute("Y"), "-3");
    EXPECT_STREQ(element.Attribute("Label"), "Here");

    // No property has this name, and the reader has to pass over it.
    element.SetAttribute("Other", "ignored");
    // TinyXML tells attribute names apart by case, so this adds a second attribute beside Y="-3"
    // instead of changing it. The reader ignores case and is expected to end with the later value,
    // 8.
    element.SetAttribute("y", "8");
    XmlTestInline loaded;
    loaded.ReadXML(&element, 0);
    EXPECT_EQ(loaded.X, 0.25f);
    EXPECT_EQ(loaded.Y, 8);
    EXPECT_STREQ(loaded.Label.GetText(), "Here");
}

TEST_F(RTTIXMLSerializationTest, LongValuesAreCutTo1023Characters)
{
    XmlTestItem item;
    const std::string ascii(2000, 'x');
    RTTIOwnedText::Assign(item.Label, ascii.c_str());
    TiXmlElement root("Root");
    item.WriteXML(&root, 0);
    TiXmlElement* label = FindProp(root.FirstChildElement("Properties"), "Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->Attribute("Value")), ascii.substr(0, 1023));

    // A two-byte character across the limit is left out whole.
    const std::string wide = std::string(1022, 'x') + "\xC3\xA9" + "tail";
    // The limit counts bytes. Here 1022 letters and the two-byte character make 1024, so a plain
    // cut at 1023 would keep half a character. The result stops at 1022, and nothing of "tail"
    // moves up into the free byte.
    RTTIOwnedText::Assign(item.Label, wide.c_str());
    TiXmlElement again("Root");
    item.WriteXML(&again, 0);
    label = FindProp(again.FirstChildElement("Properties"), "Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->Attribute("Value")), std::string(1022, 'x'));
}

// The reader opens a GUID deserialisation phase unless it loads on the loader
// thread, and only the outermost reader closes it.
TEST_F(RTTIXMLSerializationTest, OutermostReaderOwnsTheGUIDPhase)
{
    // The handlers are lambdas without captures, so the state they share with the test is static.
    // It outlives the test, so it is reset before use.
    static int begins, ends;
    static bool open;
    begins = ends = 0;
    open = false;
    RTTI::BeginPhaseFunction previousBegin = nullptr;
    RTTI::EndPhaseFunction previousEnd = nullptr;
    RTTI::GetGUIDDeserializationHandlers(previousBegin, previousEnd);
    RTTI::SetGUIDDeserializationHandlers(
        [] {
            // Returns true only to the caller that opened the phase. Nested readers get false and
            // must leave the closing to that caller, which is why many begins are matched by a
            // single end.
            ++begins;
            if (open)
                return false;
            open = true;
            return true;
        },
        [] {
            ++ends;
            open = false;
        });
    XmlTestDerived object;
    Fill(object);
    TiXmlElement root("Root");
    object.WriteXML(&root, 0);
    XmlTestDerived loaded;
    loaded.ReadXML(&root, 0);
    EXPECT_GT(begins, 1);  // nested objects and records ask too
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(open);
    begins = ends = 0;
    // On the loader thread the reader must not touch the phase at all, so neither handler is
    // called, not even by the nested objects.
    loaded.ReadXML(&root, SERIALIZATIONFLAG_LOADINGTHREAD);
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(ends, 0);
    // The handlers are global and would otherwise stay in place for later tests. The checks above
    // are EXPECTs, so a failed one does not skip this line.
    RTTI::SetGUIDDeserializationHandlers(previousBegin, previousEnd);
}

TEST(RTTIXml, EntryHelpers)
{
    TiXmlElement parent("Prop");
    RTTIXml::AddEntry(&parent, "1");
    // A null text gives an Entry without a Value attribute, which GetValue reports as null and not
    // as an empty string.
    RTTIXml::AddEntry(&parent, nullptr);
    // NewEntry is given no parent; FinishElement links the element and adds the Empty mark and the
    // Class.
    TiXmlElement* last = RTTIXml::NewEntry();
    RTTIXml::FinishElement(last, &parent, true, "Cls");
    // A child with another element name is neither counted nor returned by NextEntry.
    parent.LinkEndChild(new TiXmlElement("Other"));
    EXPECT_EQ(RTTIXml::CountEntries(&parent), 3);
    TiXmlElement* e = RTTIXml::FirstEntry(&parent);
    EXPECT_STREQ(RTTIXml::GetValue(e), "1");
    EXPECT_FALSE(RTTIXml::IsEmpty(e));
    e = RTTIXml::NextEntry(e);
    EXPECT_EQ(RTTIXml::GetValue(e), nullptr);
    e = RTTIXml::NextEntry(e);
    EXPECT_TRUE(RTTIXml::IsEmpty(e));
    EXPECT_STREQ(RTTIXml::GetClass(e), "Cls");
    EXPECT_EQ(RTTIXml::NextEntry(e), nullptr);
    e->SetAttribute("Empty", "true");
    EXPECT_FALSE(RTTIXml::IsEmpty(e));  // only exactly "1"
}
