/*
 * Checks the personal record from its defaults through decoding and encoding to the name that is
 * shown to the player. Records come as hex from a separate script, so a mistake shared by the
 * engine's reader and writer can't hide. The display tests swap the global string manager for a
 * small table, because a record without a custom name gets its name by looking up LocalizedName
 * there. The last test joins the parts: a component answers an event with a record, the record's
 * name goes into a replacement container, and the container fills a text's placeholder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestHelpers.h"

namespace
{
// Copies the whole array, including a terminator if it holds one. Expectations on GetDisplayName
// therefore end in an explicit u'\0', while those on Substitute don't.
std::u16string Text(const DynArray<char16_t>& units) { return std::u16string(units.begin(), units.end()); }

// Sets the outer two bytes only, which is enough to tell the test's GUIDs apart and to notice a
// shift at either end. The bytes between stay as the constructor leaves them.
SimpleGUID Guid(uint8_t first, uint8_t last)
{
    SimpleGUID g;
    g.Bytes[0] = first;
    g.Bytes[15] = last;
    return g;
}

// Decodes the writer's record into a fresh object; its consumed size.
uint32_t Decode(OstrakPersonalInfo& info, const std::string& hex)
{
    const std::vector<char> bytes = FromHex(hex);
    // The end pointer is one past the last byte. The caller compares the returned size with the
    // record's length, so both unread and overread bytes show up.
    return info.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0);
}

// A string table holding "Dwellers/Marta" and "Texts/Greeting" in English.
class OstrakPersonalInfoDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put the global back for tests that run later in the same
        // process.
        Previous = gStringManager;
        Manager = new StringManager();
        gStringManager = Manager;
        GameStringGroup* dwellers = new GameStringGroup();
        dwellers->Id = "Dwellers";
        Add(*dwellers, "Marta", u"Marta \u0141");
        Manager->GetRootGroup().Groups.Add(dwellers);
        GameStringGroup* texts = new GameStringGroup();
        texts->Id = "Texts";
        Add(*texts, "Greeting", u"Hello, ^who^!");
        Manager->GetRootGroup().Groups.Add(texts);
        // Comes after both groups and their strings are in place, so that lookups don't work from
        // a tree made before them.
        Manager->InvalidateTree();
    }
    void TearDown() override
    {
        // The global is put back before the delete, so it doesn't point at a destroyed manager.
        gStringManager = Previous;
        delete Manager;
    }
    // The group's id and the string's id form the lookup key, joined by a slash: "Dwellers" and
    // "Marta" are found as "Dwellers/Marta". The root group adds nothing to the key.
    static void Add(GameStringGroup& group, const char* id, const char16_t* english)
    {
        GameString* string = new GameString();
        string->Id = id;
        string->SetText(LANGUAGE_ENGLISH, english);
        group.Strings.Add(string);
    }

    StringManager* Manager = nullptr;
    StringManager* Previous = nullptr;
};

// Answers OSTRAK_EVENT_GETPERSONALINFO with a custom name.
class PersonComponent : public OstrakComponent
{
public:
    explicit PersonComponent(const char16_t* customName) : CustomName(customName)
    {
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO);
    }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId != OSTRAK_EVENT_GETPERSONALINFO)
            return;
        // The cast holds only for this event id, hence the check above. The record belongs to the
        // sender, and the answer is written into it in place.
        auto* info = static_cast<OstrakPersonalInfo*>(data);
        info->Name = "Ann";
        // Stops before the zero, so CustomName holds the bare characters. GetDisplayName adds the
        // terminator itself; one stored here would end up inside the name.
        for (const char16_t* c = CustomName; *c; ++c)
            info->CustomName.Add(*c);
    }
    // Only the pointer is kept, so the text must outlive the component. The test passes a literal.
    const char16_t* CustomName;
};
}  // namespace

TEST(OstrakPersonalInfoTest, AFreshRecordHasItsDefaults)
{
    OstrakPersonalInfo info;
    EXPECT_STREQ(info.Name.GetText(), "INVALID");
    EXPECT_STREQ(info.SkillsTxt.GetText(), "NONE");
    EXPECT_FALSE(info.Bio.IsEmpty());
    EXPECT_TRUE(info.IsMale);
    EXPECT_FALSE(info.IsKid);
    EXPECT_TRUE(info.CustomName.IsEmpty());
    EXPECT_TRUE(info.CharacterGUID.IsZero());

    const RTTIPropertyManager* manager = info.GetPropertyManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->GetClassName(), "OstrakPersonalInfo");
    EXPECT_EQ(manager->ClassVersion, 2u);
    EXPECT_EQ(manager->ClassFactoryId, -1);
    EXPECT_NE(manager->CreateFunction, nullptr);
    EXPECT_EQ(manager->GetPropertyCount(), 18);
}

TEST(OstrakPersonalInfoTest, RecordsOfBothVersionsReadFromAnIndependentWriter)
{
    int status = 0;
    const std::string v1 = RunTestScript("ostrak_record_writer.py", "personal 1", &status);
    ASSERT_EQ(status, 0);
    const std::string v2 = RunTestScript("ostrak_record_writer.py", "personal 2", &status);
    ASSERT_EQ(status, 0);
    // Sixteen hex digits are eight bytes: the four marker bytes, then the version 2 as a
    // little-endian 32-bit number.
    ASSERT_EQ(v2.substr(0, 16), "0dd0adde02000000");

    for (int version = 1; version <= 2; ++version)
    {
        SCOPED_TRACE(version);
        const std::string& hex = version == 1 ? v1 : v2;
        // A new object for each pass, since the version 1 checks below rely on untouched defaults.
        OstrakPersonalInfo info;
        // The script's output ends in a newline, and a byte takes two digits: 41 characters would
        // mean 40 digits and 20 bytes. Equality shows that the record was read to its end.
        ASSERT_EQ(Decode(info, hex), (hex.size() - 1) / 2);
        EXPECT_STREQ(info.Name.GetText(), "Marta");
        EXPECT_EQ(std::u16string(info.CustomName.begin(), info.CustomName.end()), u"Zo\u00eb");
        EXPECT_STREQ(info.LocalizedName.GetText(), "DWELLER_MARTA");
        EXPECT_STREQ(info.SkillsTxt.GetText(), "SKILLS_MARTA");
        EXPECT_TRUE(info.DeathNote.IsEmpty());
        EXPECT_STREQ(info.Bio.GetText(), "BIO_MARTA");
        EXPECT_STREQ(info.BioLogID.GetText(), "LOG_MARTA");
        EXPECT_STREQ(info.PortraitTextureName.GetText(), "Portraits/Marta");
        // The accessor is not a plain getter: for this record it gives another name than the field
        // checked above.
        EXPECT_STREQ(info.GetPortraitTextureName().GetText(), "Portraits/MartaClosed");
        // Quarters are exact in binary floating point, so plain equality is enough here.
        EXPECT_EQ(info.GetPortraitTileData().x, 0.25f);
        EXPECT_EQ(info.GetPortraitTileData().w, 0.75f);
        EXPECT_FALSE(info.IsMale);
        EXPECT_EQ(info.MoraleEntity, 3u);
        EXPECT_TRUE(info.CharacterGUID == Guid(0xA1, 0xB2));
        ASSERT_EQ(info.GroupTags.Size(), 2);
        EXPECT_STREQ(info.GroupTags[1].GetText(), "Adults");
        // Fields that a version 1 record doesn't carry must keep their defaults instead of taking
        // bytes that belong to something else.
        if (version == 1)
        {
            EXPECT_TRUE(info.LocalizedProtectorName.IsEmpty());
            EXPECT_TRUE(info.ProtectorsGUIDs.IsEmpty());
            EXPECT_TRUE(info.ChildGUID.IsZero());
            EXPECT_FALSE(info.IsKid);
        }
        else
        {
            EXPECT_STREQ(info.LocalizedProtectorName.GetText(), "PROTECTOR_MARTA");
            ASSERT_EQ(info.ProtectorsGUIDs.Size(), 1);
            EXPECT_TRUE(info.ProtectorsGUIDs[0] == Guid(0x11, 0x22));
            EXPECT_TRUE(info.ChildGUID == Guid(0x33, 0x44));
            EXPECT_TRUE(info.IsKid);
        }
    }

    // The engine writes version 2 with the same bytes.
    OstrakPersonalInfo info;
    Decode(info, v2);
    const std::vector<char> written = WriteObject(info, 0);
    // ToHex gives no newline, so one is added to match the script's output. Comparing bytes also
    // pins the field order and the header, which a mere round trip would miss.
    EXPECT_EQ(ToHex(written.data(), written.size()) + "\n", v2);
}

TEST_F(OstrakPersonalInfoDisplayTest, DisplayNameIsTheCustomNameOrTheLocalisedName)
{
    OstrakPersonalInfo info;
    info.LocalizedName = "Dwellers/Marta";
    DynArray<char16_t> out;
    info.GetDisplayName(out);
    EXPECT_EQ(Text(out), std::u16string(u"Marta \u0141") + u'\0');

    // A custom name is appended to what the output holds.
    for (char16_t c : std::u16string(u"Ann"))
        info.CustomName.Add(c);
    out.Clear();
    out.Add(u'>');
    info.GetDisplayName(out);
    // One character already there, three of the name and the terminator.
    EXPECT_EQ(out.Size(), 5);
    EXPECT_EQ(Text(out), std::u16string(u">Ann") + u'\0');

    // No custom name and an unknown key: only the terminator.
    OstrakPersonalInfo unknown;
    unknown.LocalizedName = "Dwellers/Nobody";
    // The output still holds the previous result. Unlike the custom name, the looked-up name
    // replaces what is there, so neither the old text nor this character may survive.
    out.Add(u'x');
    TestSupport::Stderr([&] { unknown.GetDisplayName(out); });
    EXPECT_EQ(Text(out), std::u16string(1, u'\0'));
}

TEST_F(OstrakPersonalInfoDisplayTest, DisplayNamesAndLocalisedTextsFillTheReplacementContainer)
{
    OstrakComponentHost host, child;
    StringReplacementContainer container;
    // Nobody answers the event yet, so the call reports failure and must not leave an empty entry
    // behind.
    EXPECT_FALSE(OstrakPersonalInfo::AddDisplayNameToReplacements(host, "who", container));
    EXPECT_EQ(container.Find("who"), nullptr);

    host.AddChildHost(&child);
    // The component sits on the child while the call is made on the parent, so the request has to
    // reach child hosts.
    child.AddComponent(new PersonComponent(u"Ann"));
    EXPECT_TRUE(OstrakPersonalInfo::AddDisplayNameToReplacements(host, "who", container));

    const char16_t* greeting = gStringManager->GetString("Texts/Greeting", LANGUAGE_CURRENT, nullptr, true, true);
    DynArray<char16_t> out;
    container.Substitute(out, greeting);
    // No terminator is expected, neither at the end nor after "Ann", where GetDisplayName's own
    // would otherwise split the text.
    EXPECT_EQ(Text(out), u"Hello, Ann!");

    // Adding a name again replaces its value.
    container.AddLocalized("who", "Dwellers/Marta");
    out.Clear();
    container.Substitute(out, greeting);
    EXPECT_EQ(Text(out), u"Hello, Marta \u0141!");
    // Still one entry: the second value for "who" took the place of the first.
    EXPECT_EQ(container.GetEntries().Size(), 1);

    container.AddText("n", "3");
    out.Clear();
    container.Substitute(out, u"^n^ of ^who^");
    EXPECT_EQ(Text(out), u"3 of Marta \u0141");
}
