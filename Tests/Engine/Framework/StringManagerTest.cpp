// Localised texts: the compiled table from an independent Python writer,
// lookups with the fallback chain, gender tags and language detection.
#include <gtest/gtest.h>

#include <string>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/StringManager.h"
#include "iPhone/PlatformEnvironment.h"

using namespace ContainerTestSupport;

namespace
{
// Neither menu/quit nor menu/polishonly has a text of its own in this slot, which is what makes
// the fallback chain visible in the tests that look them up here.
constexpr uint32_t SPANISH_SLOT = 5;

// Comparing the raw pointers would test addresses, so texts are copied into strings and compared
// by content. Building a std::u16string from null is undefined, so an absent text becomes
// "<null>", which also reads clearly in a failure message.
std::u16string Wide(const char16_t* text) { return text ? std::u16string(text) : std::u16string(u"<null>"); }

// A fresh engine configuration, default project languages and no system
// language, restored afterwards.
class LanguageEnvironment
{
public:
    // The members are constructed before this body runs, so the address of Config can already be
    // handed out. The old values are saved before anything replaces them, and the counter is
    // cleared last, so a test starts from zero whatever the setup calls caused.
    LanguageEnvironment()
    {
        PreviousConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        Mask = gProjectConfig.LanguageMask;
        Default = gProjectConfig.DefaultLanguage;
        SetSystemLanguageCode("");
        StringManager::SetLanguageHandlers(nullptr, &CountChange);
        Changes = 0;
    }
    // The handler goes first, so nothing done while restoring is counted. The previous
    // configuration is put back inside the body because Config is destroyed right after it, and
    // the global pointer would otherwise refer to a dead object.
    ~LanguageEnvironment()
    {
        StringManager::SetLanguageHandlers(nullptr, nullptr);
        SetSystemLanguageCode("");
        gProjectConfig.LanguageMask = Mask;
        gProjectConfig.DefaultLanguage = Default;
        SetCoreConfig(PreviousConfig);
    }

    // Static, because the handler is registered as a plain function without an object. The count
    // is therefore shared by all instances, and the constructor has to reset it.
    static void CountChange() { ++Changes; }

    EngineConfig Config;
    static int Changes;

private:
    CoreConfig* PreviousConfig;
    uint32_t Mask;
    uint32_t Default;
};
int LanguageEnvironment::Changes = 0;

class StringManagerTest : public ::testing::Test
{
protected:
    // Every variant of the file, written once by the Python writer.
    static void SetUpTestSuite()
    {
        // Running the script once for the suite saves a process start per test. The tests read
        // from this directory and never change it; what they load is a copy in their own Root.
        Variants = MakeTempDir();
        // Each name after the directory becomes a file of that name with ".bin" added, which is
        // how LoadVariant finds it. The quotes keep a directory with blanks in its path as one
        // argument.
        RunCommand(Script("l01n_writer.py") + " '" + Variants +
                   "' good empty truncated lying-size bad-index negative-index bad-offset unterminated unsorted "
                   "huge-count strings-at-bound strings-past-bound");
    }
    static void TearDownTestSuite() { RemoveTree(Variants); }

    void SetUp() override
    {
        Root = MakeTempDir();
        // A fatal failure here makes gtest skip the test body, so no test writes "/L01n.bin" at
        // the top of the disk because Root came back empty.
        ASSERT_FALSE(Root.empty());
        // Mounts left by an earlier test are dropped first, so that "Common" can only lead to this
        // test's directory.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("Common", Root.c_str()));
    }
    void TearDown() override
    {
        // Unmounted before the directory is deleted, so the file system never has a mount whose
        // directory is gone.
        FileSystem::UnmountAll();
        RemoveTree(Root);
    }

    // Puts the writer's variant in place as "L01n.bin" and loads it.
    void LoadVariant(StringManager& manager, const char* variant)
    {
        // The copy replaces whatever variant was there before. LoadCompiled takes no path and
        // finds the file through the "Common" mount, so calling this twice on one manager is a
        // reload, which the test of damaged files relies on.
        WriteFile(Root + "/L01n.bin", ReadFile(Variants + "/" + variant + ".bin"));
        manager.LoadCompiled();
    }

    static std::string Variants;
    std::string Root;
    // As a fixture member this is constructed before SetUp and destroyed after TearDown. A manager
    // local to a test body therefore lives entirely inside the prepared environment.
    LanguageEnvironment Environment;
};
std::string StringManagerTest::Variants;

TEST_F(StringManagerTest, CompiledFileFromIndependentWriterLoadsEveryField)
{
    StringManager manager;
    LoadVariant(manager, "good");
    // Fatal, since the next line dereferences the collection.
    ASSERT_NE(manager.GetCompiledCollection(), nullptr);
    EXPECT_EQ(manager.GetCompiledCollection()->Entries.Size(), 9);

    GameString* greet = manager.FindStringByPath("dialog/greet");
    ASSERT_NE(greet, nullptr);
    // The entry keeps just the last part of its path as Id; the group "dialog" is not in it.
    EXPECT_STREQ(greet->Id.GetText(), "greet");
    EXPECT_EQ(greet->GetSpeaker(), 26u);
    EXPECT_STREQ(greet->SituationDescription, "At the door");
    EXPECT_STREQ(greet->NotesForActors, "Friendly");
    EXPECT_STREQ(greet->Notes, "Check timing");
    EXPECT_STREQ(greet->Animation, "Wave");
    EXPECT_EQ(greet->AnimationPivotDrive, GameString::PIVOTDRIVE_REVERSESIGHTDIR);
    EXPECT_TRUE(greet->AnimationLoop);
    EXPECT_FLOAT_EQ(greet->AnimationBlendTime, 0.25f);
    // GetText returns the stored text with its tags untouched. Choosing between the forms is left
    // to GetStringForLanguage.
    EXPECT_EQ(Wide(greet->GetText(5)), u"Hola {ms|se\u00f1or}{fs|se\u00f1ora}");
    // Absent texts read as null, not as empty texts.
    EXPECT_EQ(greet->GetText(0), nullptr);

    GameString* empty = manager.FindStringByPath("dialog/empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->SituationDescription, nullptr);
    EXPECT_EQ(empty->AnimationPivotDrive, GameString::PIVOTDRIVE_SIGHTDIR);
    EXPECT_FLOAT_EQ(empty->AnimationBlendTime, 1.5f);

    // Exact paths only: prefixes and extensions of a path find nothing.
    EXPECT_EQ(manager.FindStringByPath("dialog/gree"), nullptr);
    EXPECT_EQ(manager.FindStringByPath("dialog/greets"), nullptr);
    // A group name alone is not an entry, and the empty path must not match whatever entry happens
    // to come first.
    EXPECT_EQ(manager.FindStringByPath("dialog"), nullptr);
    EXPECT_EQ(manager.FindStringByPath(""), nullptr);
}

TEST_F(StringManagerTest, EveryLanguageSlotAndTheFallbackChain)
{
    StringManager manager;
    LoadVariant(manager, "good");
    // The text carries its slot number, so slot 4 must give "start 4" and a lookup that is off by
    // one shows at once. The fallback is switched off, because it could hide an empty slot behind
    // another language's text.
    for (uint32_t slot = 0; slot < LANGUAGE_COUNT; ++slot)
    {
        const std::string expected = "start " + std::to_string(slot);
        DynArray<char16_t> wide;
        SimpleStringHelpers::AppendTextAsWide(wide, expected.c_str());
        // Wide reads up to a terminator, so one has to be in the array before its data is used as
        // a string.
        wide.Add(0);
        EXPECT_EQ(Wide(manager.GetString("menu/start", slot, nullptr, false, true)), Wide(wide.GetData())) << slot;
    }
    const char* speaker = nullptr;
    // The fourth argument allows the fallback, the fifth the report of a missing string. Slot 5 is
    // empty for menu/quit, so the English "Quit" comes back, while the same lookup without
    // fallback gives null. For menu/polishonly English is empty too, and the chain goes on to
    // Polish.
    EXPECT_EQ(Wide(manager.GetString("menu/quit", SPANISH_SLOT, &speaker, true, true)), u"Quit");
    EXPECT_STREQ(speaker, "none");
    EXPECT_EQ(manager.GetString("menu/quit", SPANISH_SLOT, nullptr, false, true), nullptr);
    EXPECT_EQ(Wide(manager.GetString("menu/polishonly", SPANISH_SLOT, &speaker, true, true)), u"Tylko po polsku");
    EXPECT_STREQ(speaker, gSpeakerNames[1]);
    // The entry exists, but no language in the chain has a text for it. The result is null, the
    // same as for an unknown path, so callers can't tell the two apart by the text.
    EXPECT_EQ(manager.GetString("dialog/empty", 1, nullptr, true, true), nullptr);
    // Slots above 13 other than "current" give nothing.
    EXPECT_EQ(manager.GetString("menu/start", 15, nullptr, true, true), nullptr);

    // Speaker numbers past the table name "none"; 27 is the empty entry.
    manager.GetString("dialog/bad", 1, &speaker, false, false);
    EXPECT_STREQ(speaker, "none");
    manager.GetString("dialog/short", 1, &speaker, false, false);
    EXPECT_STREQ(speaker, "");
}

TEST_F(StringManagerTest, CurrentLanguageIsTheConfiguredOneOrTheDetectedOne)
{
    StringManager manager;
    LoadVariant(manager, "good");
    // Changed after the manager was built and loaded: LANGUAGE_CURRENT has to be looked up in the
    // configuration at the time of the call, not remembered from construction.
    Environment.Config.TextLanguage = 4;
    EXPECT_EQ(Wide(manager.GetString("menu/start", LANGUAGE_CURRENT, nullptr, false, true)), u"start 4");
    Environment.Config.TextLanguage = LANGUAGE_DEFAULT;
    EXPECT_EQ(manager.GetCurrentLanguage(), manager.GetDetectedLanguage());
    // This compares pointers on purpose. Both calls must return the very same stored text, not two
    // equal ones.
    EXPECT_EQ(manager.GetString("menu/start", LANGUAGE_CURRENT, nullptr, false, true),
              manager.GetString("menu/start", manager.GetDetectedLanguage(), nullptr, false, true));
}

TEST_F(StringManagerTest, MissingStringsAreReportedOnlyWhenAsked)
{
    StringManager manager;
    LoadVariant(manager, "good");
    // Starts as something other than null, so the null expected below proves that a failed lookup
    // writes the speaker instead of leaving an old name in place.
    const char* speaker = "unchanged";
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.GetString("menu/nothing", 1, &speaker, true, true), nullptr);
    EXPECT_EQ(speaker, nullptr);
    EXPECT_EQ(manager.GetString("menu/nothing2", 1, nullptr, true, false), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    // The first path is a prefix of the second, so this search alone would also accept a message
    // about menu/nothing2. The next check rules that out.
    EXPECT_NE(log.find("Unable to find string: menu/nothing"), std::string::npos) << log;
    EXPECT_EQ(log.find("menu/nothing2"), std::string::npos) << log;
}

TEST_F(StringManagerTest, GenderTagsResolvePerSpeakerAndListener)
{
    StringManager manager;
    LoadVariant(manager, "good");
    // Genders are 0 for male, 1 for female and 2 for unspecified. The first letter of a tag is the
    // gender, the second says whose: s for the speaker, r for the listener. From "Hello
    // {mr|sir}{fr|lady} there" a listener of 1 drops the mr part and keeps "lady". When both
    // genders are 2 nothing is resolved and the tags stay in the text.
    struct Case
    {
        const char* Id;
        uint32_t Slot;
        int Speaker;
        int Listener;
        const char16_t* Expected;
    } cases[] = {
        {"dialog/greet", 1, 2, 1, u"Hello lady there"},
        {"dialog/greet", 1, 2, 0, u"Hello sir there"},
        {"dialog/greet", 1, 0, 2, u"Hello sir there"},  // an unspecified listener counts as male
        {"dialog/greet", 1, 2, 2, u"Hello {mr|sir}{fr|lady} there"},
        {"dialog/short", 1, 0, 1, u"Hello there"},  // the doubled blank goes
        {"dialog/greet", 5, 1, 0, u"Hola se\u00f1ora"},
        {"dialog/greet", 5, 0, 1, u"Hola se\u00f1or"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wide(manager.GetStringForLanguage(c.Id, c.Speaker, c.Listener, c.Slot, nullptr, false, true)),
                  Wide(c.Expected))
            << c.Id << " " << c.Slot << " " << c.Speaker << " " << c.Listener;

    // Speaker 2 and speaker 0 share one resolved form.
    const char16_t* first = manager.GetStringForLanguage("dialog/greet", 2, 1, 1, nullptr, false, true);
    // Equal addresses mean that the second call found the form resolved by the first and did not
    // build another one.
    const char16_t* second = manager.GetStringForLanguage("dialog/greet", 0, 1, 1, nullptr, false, true);
    EXPECT_EQ(first, second);
    // An edited text is resolved again.
    GameString* greet = manager.FindStringByPath("dialog/greet");
    // This entry and slot were already resolved for the same speaker and listener above, giving
    // "Hello lady there". SetText must make that stored form invalid, or the next lookup would
    // return the old words.
    greet->SetText(1, u"{fr|Madam}{mr|Sir}");
    EXPECT_EQ(Wide(manager.GetStringForLanguage("dialog/greet", 2, 1, 1, nullptr, false, true)), u"Madam");
}

TEST_F(StringManagerTest, InvalidTagsLogTheTagAndGiveTheRawText)
{
    StringManager manager;
    LoadVariant(manager, "good");
    // Logged names the part of the tag before the bar: for "{mq|a}" it is "mq". The text itself
    // must come back whole, braces included.
    struct Case
    {
        const char* Id;
        const char16_t* Raw;
        const char* Logged;
    } cases[] = {
        {"dialog/bad", u"{x|a}", "Invalid tag (x)! Valid tags: m, f, mr, fr"},
        {"dialog/badgender", u"{mq|a}", "Invalid tag (mq)! Valid tags: m, f, mr, fr"},
    };
    for (const Case& c : cases)
    {
        // The capture surrounds a single lookup, so the message found must belong to this case.
        testing::internal::CaptureStderr();
        const char16_t* text = manager.GetStringForLanguage(c.Id, 0, 1, 1, nullptr, false, true);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Wide(text), Wide(c.Raw));
        EXPECT_NE(log.find(c.Logged), std::string::npos) << log;
    }
}

TEST_F(StringManagerTest, CollectStringIdsByGroupPrefix)
{
    StringManager manager;
    LoadVariant(manager, "good");
    DynArray<NameString> ids;
    // The prefix has to end where a part of the path ends, and both slash and backslash count as
    // such an end. The ids come in the order of their character codes, which puts menu\legacy
    // last: the backslash is 0x5C, the slash 0x2F.
    manager.CollectStringIds("menu", ids);
    ASSERT_EQ(ids.Size(), 4);
    EXPECT_STREQ(ids[0].GetText(), "menu/polishonly");
    EXPECT_STREQ(ids[1].GetText(), "menu/quit");
    EXPECT_STREQ(ids[2].GetText(), "menu/start");
    EXPECT_STREQ(ids[3].GetText(), "menu\\legacy");
    // Emptied so that the size checked next can only come from the following call.
    ids.Clear();
    // The full path of a string is a valid prefix too and gives that one string.
    manager.CollectStringIds("menu/quit", ids);
    ASSERT_EQ(ids.Size(), 1);
    ids.Clear();
    // "men" stops in the middle of "menu", so nothing may match although the characters agree.
    manager.CollectStringIds("men", ids);
    EXPECT_EQ(ids.Size(), 0);
}

TEST_F(StringManagerTest, DamagedFilesLeaveNoTableAndAreReported)
{
    const char* const unreadable = "Localization strings could not be read from Common/L01n.bin";
    // Variant is a file name as given to the writer, Logged a part of the expected message. The
    // seven kinds of broken structure share one message; a count beyond the bound has its own,
    // with the number read from the file.
    const struct
    {
        const char* Variant;
        const char* Logged;
    } cases[] = {
        {"truncated", unreadable},
        {"lying-size", unreadable},
        {"bad-index", unreadable},
        {"negative-index", unreadable},
        {"bad-offset", unreadable},
        {"unterminated", unreadable},
        {"unsorted", unreadable},
        // Counts beyond the table's bound are refused before a string is
        // built: the lying one and a whole file of them.
        {"huge-count", "Localization strings: Common/L01n.bin lists 268435456 entries, more than the 65536 the "
                       "table holds; refused"},
        {"strings-past-bound", "Localization strings: Common/L01n.bin lists 65537 entries, more than the 65536 the "
                               "table holds; refused"},
    };
    for (const auto& c : cases)
    {
        const char* variant = c.Variant;
        StringManager manager;
        // A manager that never loaded anything has no collection either. Loading the good file
        // first makes the null below meaningful: a failed load must also drop the table that was
        // there before.
        LoadVariant(manager, "good");
        ASSERT_NE(manager.GetCompiledCollection(), nullptr);
        // Started after the good load, so the log holds nothing but the output of the damaged one.
        testing::internal::CaptureStderr();
        LoadVariant(manager, variant);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(manager.GetCompiledCollection(), nullptr) << variant;
        EXPECT_NE(log.find(c.Logged), std::string::npos) << variant << "\n" << log;
        // The good table did contain this string, so null shows that lookups no longer reach the
        // old data, and that they cope with having no table.
        EXPECT_EQ(manager.GetString("menu/quit", 1, nullptr, true, false), nullptr) << variant;
    }
}

// A table of as many strings as the bound allows loads whole.
TEST_F(StringManagerTest, TableAtTheStringBoundLoads)
{
    StringManager manager;
    testing::internal::CaptureStderr();
    LoadVariant(manager, "strings-at-bound");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(manager.GetCompiledCollection(), nullptr) << log;
    // Together with strings-past-bound this fixes the limit from both sides: 65536 strings are
    // accepted, 65537 are refused.
    EXPECT_EQ(manager.GetCompiledCollection()->Strings.Size(), 65536);
    // A path without any group is valid in the compiled table.
    EXPECT_EQ(Wide(manager.GetString("a", 1, nullptr, false, false)), Wide(u"x"));
}

TEST_F(StringManagerTest, EmptyAndMissingFiles)
{
    StringManager manager;
    testing::internal::CaptureStderr();
    manager.LoadCompiled();  // no file: nothing, silently
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("L01n"), std::string::npos);
    EXPECT_EQ(manager.GetCompiledCollection(), nullptr);

    // An empty file is not the same as a missing one: the collection exists with zero entries, and
    // a lookup in it must end without a match.
    LoadVariant(manager, "empty");
    ASSERT_NE(manager.GetCompiledCollection(), nullptr);
    EXPECT_EQ(manager.GetCompiledCollection()->Entries.Size(), 0);
    EXPECT_EQ(manager.FindStringByPath("menu/quit"), nullptr);
}

// ---------------------------------------------------------------------------
// The editor-side tree (empty on the device, but the lookups work on it).

GameString* AddString(GameStringGroup& group, const char* id, const char16_t* english)
{
    // The string is returned so that the caller can fill further slots. Passing null for the text
    // leaves English without one, which the test of used characters needs to reach the Polish
    // fallback.
    GameString* string = new GameString();
    string->Id = id;
    string->SetText(LANGUAGE_ENGLISH, english);
    group.Strings.Add(string);
    return string;
}

// The parent's array stores pointers, so the returned child can still be given strings and groups
// after it was added.
GameStringGroup* AddGroup(GameStringGroup& group, const char* id)
{
    GameStringGroup* child = new GameStringGroup();
    child->Id = id;
    group.Groups.Add(child);
    return child;
}

TEST(StringManagerTreeTest, PathsWalkTheGroupsAndCollectDepthFirst)
{
    // Declared before the manager and therefore destroyed after it, so the manager never outlives
    // the configuration it works with.
    LanguageEnvironment environment;
    StringManager manager;
    GameStringGroup* ui = AddGroup(manager.GetRootGroup(), "ui");
    GameStringGroup* menu = AddGroup(*ui, "menu");
    AddString(*ui, "title", u"Title");
    AddString(*menu, "b", u"B");
    AddString(*menu, "a", u"A");
    AddString(*ui, "ab", u"AB");
    // The name starts with "ui" and the group also has a "title", so a walk that compared just the
    // beginning of a name would confuse the two groups.
    GameStringGroup* uix = AddGroup(manager.GetRootGroup(), "uix");
    AddString(*uix, "title", u"Other");

    EXPECT_EQ(Wide(manager.GetString("ui/title", 1, nullptr, false, true)), u"Title");
    EXPECT_EQ(Wide(manager.GetString("uix/title", 1, nullptr, false, true)), u"Other");
    EXPECT_EQ(Wide(manager.GetString("ui/menu/a", 1, nullptr, false, true)), u"A");
    // None of these names a string: the first is a group, the second has its "a" one level deeper
    // (and "ab" merely begins with it), and the third uses just part of a group's name.
    EXPECT_EQ(manager.FindStringByPath("ui/menu"), nullptr);
    EXPECT_EQ(manager.FindStringByPath("ui/a"), nullptr);
    EXPECT_EQ(manager.FindStringByPath("u/title"), nullptr);

    // Strings added later are found once the tree is marked changed.
    AddString(*ui, "late", u"Late");
    manager.InvalidateTree();
    EXPECT_NE(manager.FindStringByPath("ui/late"), nullptr);

    DynArray<NameString> ids;
    manager.CollectStringIds("ui", ids);
    // A group's own strings come first, in the order they were added, then those of its child
    // groups. Nothing is sorted, hence "b" before "a", and uix/title must not appear for the
    // prefix "ui".
    const char* expected[] = {"ui/title", "ui/ab", "ui/late", "ui/menu/b", "ui/menu/a"};
    ASSERT_EQ(ids.Size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(ids[i].GetText(), expected[i]);
    ids.Clear();
    manager.CollectStringIds("ui/menu/a", ids);
    ASSERT_EQ(ids.Size(), 1);
    EXPECT_STREQ(ids[0].GetText(), "ui/menu/a");
}

TEST(StringManagerTreeTest, UsedCharactersIncludeUpperCaseAndSurrogatePairs)
{
    LanguageEnvironment environment;
    StringManager manager;
    GameStringGroup* group = AddGroup(manager.GetRootGroup(), "g");
    GameString* polish = AddString(*group, "pl", nullptr);
    polish->SetText(LANGUAGE_POLISH, u"\u017a");
    // In UTF-16 this character takes two units, 0xD83D and 0xDE00, which must be joined before a
    // bit is set.
    AddString(*group, "emoji", u"a\U0001F600");
    GameString* german = AddString(*group, "de", u"english");
    german->SetText(2, u"\u00e4");

    // One bit for each code point up to 0x10FFFF makes 34816 words, or 136 KiB, which is kept off
    // the stack by making it static.
    static uint32_t bitmap[0x110000 / 32];
    // A static array keeps its content when the test is repeated in one process, so it is cleared
    // by hand.
    std::fill(std::begin(bitmap), std::end(bitmap), 0u);
    manager.CollectUsedCharacters(2, bitmap, 0x110000 / 32);
    // Word c / 32, bit c % 32: 'a' is 97 and so sits in word 3, bit 1.
    auto isSet = [&](uint32_t c) { return (bitmap[c / 32] >> (c % 32)) & 1; };
    EXPECT_TRUE(isSet(0x17A));  // Polish when neither the slot nor English has a text
    EXPECT_TRUE(isSet(0x179));  // and its upper-case form
    EXPECT_TRUE(isSet('a'));
    EXPECT_TRUE(isSet('A'));
    EXPECT_TRUE(isSet(0x1F600));
    EXPECT_FALSE(isSet(0xD83D));  // the halves of a pair are not characters
    EXPECT_TRUE(isSet(0xE4));
    // Among the texts of this tree "english" alone contains an e, so a set bit would mean that the
    // English text was collected beside the German one.
    EXPECT_FALSE(isSet('e'));  // the slot's own text wins over English

    // A short bitmap only gets the characters it can hold.
    uint32_t small[4] = {};
    // Four words hold the codes 0 to 127. 'a' still fits, while 0x17A and 0x1F600 lie past the
    // end, and writing them would run over the array.
    manager.CollectUsedCharacters(2, small, 4);
    EXPECT_TRUE((small['a' / 32] >> ('a' % 32)) & 1);
}

// ---------------------------------------------------------------------------
// Language detection

TEST(StringManagerLanguageTest, SystemCodesChooseSlotsAsListed)
{
    // One bit per language slot, all set: every language is offered.
    const uint32_t all = (1u << LANGUAGE_COUNT) - 1;
    const uint32_t noBrazilian = all & ~(1u << LANGUAGE_BRAZILIAN);
    // Detected is what the manager reports, Configured what it wrote to the configuration. A match
    // writes both: "tr" gives 13 and 13 with one change. Without a match, as for "xx", slot 1 is
    // reported but the configuration stays at 15 and the handler is not called. Codes match
    // regardless of case and with a region added, as "DE-at" shows.
    struct Case
    {
        const char* Code;
        uint32_t Mask;
        uint32_t Detected;
        uint32_t Configured;  // "Text language" afterwards, from 15
        int Changes;
    } cases[] = {
        {"pl", all, 0, 0, 1},
        {"en-US", all, 1, 1, 1},
        {"DE-at", all, 2, 2, 1},
        {"fr", all, 3, 3, 1},
        {"it", all, 4, 4, 1},
        {"es-MX", all, 5, 5, 1},
        {"ja", all, 6, 6, 1},
        {"zh-Hans", all, 7, 7, 1},
        {"zh-hans-CN", all, 7, 7, 1},
        {"ru", all, 8, 8, 1},
        {"ko", all, 10, 10, 1},
        {"tr", all, 13, 13, 1},
        {"pt-BR", all, 12, 12, 1},
        {"pt-BR", noBrazilian, 12, 12, 1},  // Brazilian whatever the mask says
        {"pt", all, 12, 12, 1},
        {"pt-PT", all, 12, 12, 1},
        {"pt-PT", noBrazilian, 1, 15, 0},  // Portuguese's own code "prt" never matches
        {"pt", noBrazilian, 1, 15, 0},
        {"zh-Hant", all, 1, 1, 1},  // traditional Chinese reads English
        {"zh", all, 1, 1, 1},
        {"de", all & ~(1u << 2), 1, 15, 0},  // not available: the default stays
        {"xx", all, 1, 15, 0},
        {"", all, 1, 15, 0},
        {"e", all, 1, 15, 0},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, because a match writes TextLanguage and raises the counter, and
        // both would carry over into the next case.
        LanguageEnvironment environment;
        gProjectConfig.LanguageMask = c.Mask;
        // This value means that the project names no default. An unmatched system code then gives
        // slot 1, not the lowest offered slot, which would be 0 with these masks.
        gProjectConfig.DefaultLanguage = LANGUAGE_DEFAULT;
        SetSystemLanguageCode(c.Code);
        testing::internal::CaptureStderr();
        // The constructor itself runs the detection, so mask, default and system code have to be
        // in place before this line, and the capture has to surround it.
        StringManager manager;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(manager.GetDetectedLanguage(), c.Detected) << c.Code;
        EXPECT_EQ(environment.Config.TextLanguage, c.Configured) << c.Code;
        EXPECT_EQ(LanguageEnvironment::Changes, c.Changes) << c.Code;
        // For slot 13 this builds "System language: Turkish (13)".
        const std::string line = std::string("System language: ") + GetLanguageName(c.Detected) + " (" +
                                 std::to_string(c.Detected) + ")";
        EXPECT_NE(log.find(line), std::string::npos) << c.Code << "\n" << log;
    }
}

TEST(StringManagerLanguageTest, DefaultLanguageAndMaskAndAnExplicitChoice)
{
    LanguageEnvironment environment;
    // The project default when the system language is not offered.
    gProjectConfig.LanguageMask = (1u << 3) | (1u << 5);
    gProjectConfig.DefaultLanguage = 5;
    // Japanese is slot 6, while the mask offers just 3 and 5, so the project default decides.
    SetSystemLanguageCode("ja");
    {
        StringManager manager;
        EXPECT_EQ(manager.GetDetectedLanguage(), 5u);
    }
    // A default outside the mask gives the lowest offered slot.
    gProjectConfig.DefaultLanguage = 8;
    {
        // A new manager is needed for the changed default to count, since detection runs in the
        // constructor.
        StringManager manager;
        EXPECT_EQ(manager.GetDetectedLanguage(), 3u);
    }
    // An explicit choice of the user is kept; only the detected slot changes.
    environment.Config.TextLanguage = 3;
    SetSystemLanguageCode("es");
    // "es" is offered and detected as 5, yet the configured 3 is not LANGUAGE_DEFAULT, so it stays
    // and remains the current language.
    StringManager manager;
    EXPECT_EQ(manager.GetDetectedLanguage(), 5u);
    EXPECT_EQ(environment.Config.TextLanguage, 3u);
    EXPECT_EQ(manager.GetCurrentLanguage(), 3u);
    // Traditional Chinese overrides even an explicit choice.
    SetSystemLanguageCode("zh-Hant");
    // The manager already exists, so detection is run again by hand for the new code. The result
    // is 1 although the mask holds just the bits 3 and 5: this override ignores the mask as well
    // as the user's choice.
    manager.DetectLanguage();
    EXPECT_EQ(environment.Config.TextLanguage, 1u);
}

TEST(StringManagerLanguageTest, NamesAndCodesTables)
{
    EXPECT_STREQ(GetLanguageName(0), "Polish");
    EXPECT_STREQ(GetLanguageName(13), "Turkish");
    // Numbers between the last language and 15, and those far beyond, give an empty name and not
    // null, so the result can be put into a string without a check.
    EXPECT_STREQ(GetLanguageName(14), "");
    EXPECT_STREQ(GetLanguageName(15), "Default");
    EXPECT_STREQ(GetLanguageName(200), "");
    // The script is part of this code, which is why neither "zh" alone nor "zh-Hant" selects the
    // slot.
    EXPECT_STREQ(GetLanguageCode(7), "zh-Hans");
    EXPECT_STREQ(GetLanguageCode(9), "prt");
    EXPECT_STREQ(gSpeakerNames[0], "none");
    EXPECT_STREQ(gSpeakerNames[27], "");
    // The null after entry 27 ends the table. Entry 27 is a real entry with an empty name, so an
    // empty name must not be taken for the end.
    EXPECT_EQ(gSpeakerNames[28], nullptr);
}
}  // namespace
