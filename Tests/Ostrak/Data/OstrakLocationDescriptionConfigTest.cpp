/*
 * Tests how a location's description is put together from item counts, a trader and a threat
 * level. The fixture builds a small English string table and installs it as the global
 * gStringManager, because the configuration stores only keys such as "Loc/Food". A category line
 * goes from category tag to threshold, from the threshold's quantity tag to a text key, and from
 * there to the text, in which ^ItemName^ is replaced. The tests append to a DynArray of UTF-16
 * units and compare the result exactly, line breaks included.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Data/OstrakLocationDescriptionConfig.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
// A string table of one group "Loc" in English, and a configuration with the
// category "Food" (thresholds 1, 5, 10), the category "Odd" (thresholds 5, 1)
// and three threat names.
class OstrakLocationDescriptionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The manager in place before is remembered, so that TearDown can hand it back to whatever
        // runs next.
        Previous = gStringManager;
        Manager = new StringManager();
        gStringManager = Manager;
        GameStringGroup* group = new GameStringGroup();
        group->Id = "Loc";
        Add(*group, "Food", u"food \u017c");
        Add(*group, "Few", u"A little ^ItemName^");
        // Holds the placeholder twice and an unknown one directly before "here", to show that each
        // ^ItemName^ is replaced and that an unknown name vanishes without taking the text around
        // it.
        Add(*group, "Some", u"Some ^ItemName^, more ^ItemName^ ^Unknown^here");
        Add(*group, "Lots", u"Plenty");
        Add(*group, "Trader", u"A trader is here");
        Add(*group, "Calm", u"calm");
        Add(*group, "Tense", u"tense");
        Add(*group, "Deadly", u"deadly");
        Manager->GetRootGroup().Groups.Add(group);
        // The group was added to the tree directly, so the tree is marked as changed before the
        // first key is looked up.
        Manager->InvalidateTree();

        Config.TraderPresentLocalizedText = NameString("Loc/Trader");
        for (const char* threat : {"Loc/Calm", "Loc/Tense", "Loc/Deadly"})
            Config.CharacterThreatLocalizedNames.Add(NameString(threat));
        AddQuantityText("q1", "Loc/Few");
        AddQuantityText("q5", "Loc/Some");
        AddQuantityText("q10", "Loc/Lots");
        AddQuantityText("qMissing", "Loc/NoSuchText");
        AddCategory("Food", "Loc/Food", {{1, "q1"}, {5, "q5"}, {10, "q10"}});
        AddCategory("Odd", "Loc/Food", {{5, "q5"}, {1, "q1"}});
        // Two ways to miss: "qMissing" has an entry whose key is not in the string table, while
        // "qNone" has no entry in QuantityTags at all.
        AddCategory("Broken", "Loc/Food", {{1, "qMissing"}, {2, "qNone"}});
    }
    void TearDown() override
    {
        // The global pointer is moved back before the delete, so that it does not point at a
        // destroyed manager.
        gStringManager = Previous;
        delete Manager;
    }
    static void Add(GameStringGroup& group, const char* id, const char16_t* english)
    {
        GameString* string = new GameString();
        string->Id = id;
        string->SetText(LANGUAGE_ENGLISH, english);
        group.Strings.Add(string);
    }
    void AddQuantityText(const char* tag, const char* key)
    {
        OstrakKeyValueNameString entry;
        entry.Key = NameString(tag);
        entry.Value = NameString(key);
        Config.QuantityTags.Add(entry);
    }
    // Keeps the thresholds exactly in the order given, without sorting; the category "Odd" depends
    // on that.
    void AddCategory(const char* tag, const char* name,
                     std::initializer_list<std::pair<int, const char*>> thresholds)
    {
        OstrakLocationDescriptionItemCategoryDef category;
        category.CategoryTag = NameString(tag);
        category.CategoryLocalizedName = NameString(name);
        for (const auto& t : thresholds)
        {
            OstrakLocationDescriptionQuantityConfig q;
            q.Quantity = t.first;
            q.QuantityTag = NameString(t.second);
            category.QuantityTresholds.Add(q);
        }
        Config.Categories.Add(category);
    }
    // GetData may be null, so an empty literal stands in and the string constructor gets a valid
    // pointer. The length comes from Size(), not from a terminator.
    static std::u16string Text(const DynArray<char16_t>& text)
    {
        return std::u16string(text.GetData() ? text.GetData() : u"", static_cast<size_t>(text.Size()));
    }
    std::u16string Line(const char* tag, int count)
    {
        DynArray<char16_t> text;
        Config.AppendCategoryLine(text, NameString(tag), count);
        return Text(text);
    }

    StringManager* Manager = nullptr;
    StringManager* Previous = nullptr;
    OstrakLocationDescriptionConfig Config;
};

TEST_F(OstrakLocationDescriptionTest, CategoryLinesFollowTheThresholdsInListOrder)
{
    struct
    {
        const char* Tag;
        int Count;
        std::u16string Expected;
    } cases[] = {
        {"Food", 0, u""},
        {"Food", -3, u""},
        {"Food", 1, u"A little food \u017c\n"},
        {"Food", 7, u"Some food \u017c, more food \u017c here\n"},
        {"Food", 10, u"Plenty\n"},
        {"Food", 12, u"Plenty\n"},
        {"Odd", 3, u""},  // the first threshold already lies above the count
        {"Odd", 6, u"A little food \u017c\n"},
        {"Unknown", 50, u""},
    };
    // The list is walked until a threshold lies above the count, and the last one reached wins.
    // Food with 7 passes 1 and 5, stops at 10 and uses "q5". Odd with 6 passes 5 and then 1, so it
    // ends on "q1"; Odd with 3 stops at once on the 5 and never gets to the 1.
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.Tag, c.Count), c.Expected) << c.Tag << " " << c.Count;

    // A quantity tag whose text is missing from the table, or which has no
    // entry at all, gives the line break alone.
    std::string err = TestSupport::Stderr([&] { EXPECT_EQ(Line("Broken", 1), u"\n"); });
    EXPECT_NE(err.find("Loc/NoSuchText"), std::string::npos) << err;
    EXPECT_EQ(Line("Broken", 2), u"\n");
}

TEST_F(OstrakLocationDescriptionTest, TraderAndThreatLinesAppendWithoutLineBreaks)
{
    DynArray<char16_t> text;
    Config.AppendCategoryLine(text, NameString("Food"), 1);
    Config.AppendTraderLine(text);
    // Levels count from 1 and there are three names. Level 3 gives "deadly" and level 1 gives
    // "calm", while -1, 0 and 4 lie outside and append nothing.
    for (int level : {-1, 0, 3, 4, 1})
        Config.AppendThreatLine(text, level);
    // Expected UTF-16 units written out by hand.
    const char16_t expected[] = {'A', ' ', 'l', 'i', 't', 't', 'l', 'e', ' ', 'f', 'o', 'o', 'd', ' ', 0x017C, '\n',
                                 'A', ' ', 't', 'r', 'a', 'd', 'e', 'r', ' ', 'i', 's', ' ', 'h', 'e', 'r', 'e',
                                 'd', 'e', 'a', 'd', 'l', 'y', 'c', 'a', 'l', 'm'};
    EXPECT_EQ(Text(text), std::u16string(expected, sizeof(expected) / sizeof(expected[0])));

    // An unknown trader key appends nothing.
    Config.TraderPresentLocalizedText = NameString("Loc/Gone");
    DynArray<char16_t> none;
    TestSupport::Stderr([&] { Config.AppendTraderLine(none); });
    EXPECT_EQ(none.Size(), 0);
}

TEST_F(OstrakLocationDescriptionTest, LookupsClearAndLayout)
{
    OstrakLocationDescriptionItemCategoryDef duplicate;
    duplicate.CategoryTag = NameString("Food");
    Config.Categories.Add(duplicate);
    // The duplicate was added last, as element 3, so finding element 0 shows that the first match
    // is returned.
    EXPECT_EQ(Config.FindCategory(NameString("Food")), &Config.Categories[0]);
    EXPECT_EQ(Config.FindCategory(NameString("Nope")), nullptr);
    EXPECT_STREQ(Config.FindQuantityText(NameString("q5")).GetText(), "Loc/Some");
    EXPECT_TRUE(Config.FindQuantityText(NameString("q7")).IsEmpty());

    // A binary round trip keeps the nested lists; reading replaces them.
    RTTIPropertyManager* manager = OstrakLocationDescriptionConfig::GetPropertyManager();
    // The call with a null buffer only measures; the string is then sized to receive exactly that
    // many bytes.
    std::string bytes(manager->WriteBinary(nullptr, &Config, 0), '\0');
    manager->WriteBinary(&bytes[0], &Config, 0);
    OstrakLocationDescriptionConfig copy;
    // If reading appended to the list, "Stale" would remain as a fourth name and the comparison
    // below would fail.
    copy.CharacterThreatLocalizedNames.Add(NameString("Stale"));
    ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &copy, 0), bytes.size());
    EXPECT_TRUE(manager->ObjectsEqual(&copy, &Config));
    EXPECT_EQ(copy.Categories[0].QuantityTresholds.Size(), 3);

    Config.Clear();
    EXPECT_TRUE(Config.TraderPresentLocalizedText.IsEmpty());
    EXPECT_EQ(Config.Categories.Size() + Config.QuantityTags.Size() + Config.CharacterThreatLocalizedNames.Size(), 0);
    DynArray<char16_t> text;
    // Count 5 and level 1 both gave text before Clear, so an empty result means that the
    // categories and threat names are really gone.
    Config.AppendCategoryLine(text, NameString("Food"), 5);
    Config.AppendThreatLine(text, 1);
    EXPECT_EQ(text.Size(), 0);
}
}  // namespace
