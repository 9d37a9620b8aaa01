// The dialogue data: derived from the string table's "Dialogues" group, found
// by name and filter, and stored as "Dialogues.bin" byte for byte as an
// independent writer lays it out.
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Visits/OstrakDialogueSystem.h"
#include "Support/TestFiles.h"

namespace
{
// Returns the child so that calls can be nested; the parent keeps the pointer and the tests do not
// delete it.
GameStringGroup* AddGroup(GameStringGroup& parent, const char* id)
{
    GameStringGroup* group = new GameStringGroup();
    group->Id = NameString(id);
    parent.Groups.Add(group);
    return group;
}

// Sets only the ids, since names, lines and roles are all derived from the group path and the
// string ids.
void AddStrings(GameStringGroup& group, std::initializer_list<const char*> ids)
{
    for (const char* id : ids)
    {
        GameString* string = new GameString();
        string->Id = NameString(id);
        group.Strings.Add(string);
    }
}

// "Dialogues" { A { V1 {X_1, Y_1}, V2 {X_2}, Z } }, beside a group of other texts.
void BuildExample(GameStringGroup& root)
{
    AddStrings(*AddGroup(root, "hud"), {"day"});
    GameStringGroup* dialogues = AddGroup(root, "Dialogues");
    // A string directly in "Dialogues" belongs to no dialogue, so "Loose" must not turn up in any
    // result.
    AddStrings(*dialogues, {"Loose"});
    GameStringGroup* a = AddGroup(*dialogues, "A");
    AddStrings(*AddGroup(*a, "V1"), {"X_1", "Y_1"});
    AddStrings(*AddGroup(*a, "V2"), {"X_2"});
    AddStrings(*a, {"Z"});
}

// Writes each line as its path, "=", its role and a blank, so one comparison covers order, paths
// and roles; the last line ends in a blank too.
std::string Lines(const OstrakDialogueVariant& variant)
{
    std::string out;
    for (const OstrakDialogueVariantLine& line : variant.Lines)
        out += std::string(line.Line.GetTextSafe()) + "=" + line.Role.GetTextSafe() + " ";
    return out;
}

class OstrakDialogueSystemFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("dialogues");
        ASSERT_FALSE(Root.empty());
        // The writer in the tests names this mount, so what it saves as "Dialogues.bin" can be
        // read and replaced on disk through Path().
        ASSERT_TRUE(FileSystem::MountDirectory("Common", Root.c_str()));
    }
    void TearDown() override
    {
        // Unmounts before the folder behind the mount is removed.
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }
    std::string Path() const { return Root + "/Dialogues.bin"; }
    std::string Root;
};

TEST(OstrakDialogueSystemTest, TheExampleGroupsGiveTheirDialoguesDepthFirst)
{
    GameStringGroup root;
    BuildExample(root);
    OstrakDialogueSystem system;
    system.CollectDialoguesFrom(root);
    const DynArray<OstrakDialogue>& d = system.GetDialogues();
    // Subgroups come before the group that holds them: A/V1, A/V2, then A.
    ASSERT_EQ(d.Size(), 3);
    EXPECT_EQ(d[0].Name, NameString("A/V1"));
    EXPECT_EQ(d[1].Name, NameString("A/V2"));
    EXPECT_EQ(d[2].Name, NameString("A"));
    ASSERT_EQ(d[0].Variants.Size(), 1);
    EXPECT_TRUE(d[0].Variants[0].VariantName.IsEmpty());
    EXPECT_EQ(Lines(d[0].Variants[0]), "Dialogues/A/V1/X_1=X Dialogues/A/V1/Y_1=Y ");
    EXPECT_EQ(Lines(d[1].Variants[0]), "Dialogues/A/V2/X_2=X ");
    // A gets one variant for each of its two subgroups, named after them, and an unnamed one for
    // its own string Z, which makes three.
    ASSERT_EQ(d[2].Variants.Size(), 3);
    EXPECT_EQ(d[2].Variants[0].VariantName, NameString("V1"));
    EXPECT_EQ(d[2].Variants[1].VariantName, NameString("V2"));
    EXPECT_TRUE(d[2].Variants[2].VariantName.IsEmpty());
    // A variant of its parent and a dialogue of its own: the same paths.
    EXPECT_EQ(Lines(d[2].Variants[0]), Lines(d[0].Variants[0]));
    EXPECT_EQ(Lines(d[2].Variants[2]), "Dialogues/A/Z=Z ");
    ASSERT_EQ(d[2].Variants[0].Roles.Size(), 2);

    // Without a "Dialogues" group nothing is derived, and earlier data goes.
    GameStringGroup none;
    AddStrings(*AddGroup(none, "hud"), {"day"});
    system.CollectDialoguesFrom(none);
    EXPECT_EQ(system.GetDialogues().Size(), 0);
}

// The six ids give the roles A, A, B, A, Guard and an empty one. Only neighbours are merged, so
// the role list has five entries and A appears twice, while each of the six lines keeps its own
// role.
TEST(OstrakDialogueSystemTest, RolesCollapseRunsAndComeFromTheIdBeforeItsUnderscore)
{
    GameStringGroup root;
    GameStringGroup* dialogues = AddGroup(root, "Dialogues");
    AddStrings(*AddGroup(*dialogues, "Talk"), {"A_1", "A_2", "B_1", "A_3", "Guard", "_x"});
    // Groups with neither strings nor string-holding subgroups give nothing.
    AddGroup(*AddGroup(*dialogues, "Empty"), "Inner");
    OstrakDialogueSystem system;
    system.CollectDialoguesFrom(root);
    ASSERT_EQ(system.GetDialogues().Size(), 1);
    const OstrakDialogueVariant& v = system.GetDialogues()[0].Variants[0];
    std::string roles;
    // A comma after every role makes the empty last one visible as a second comma.
    for (const NameString& role : v.Roles)
        roles += std::string(role.GetTextSafe()) + ",";
    EXPECT_EQ(roles, "A,B,A,Guard,,");
    EXPECT_TRUE(v.Lines[5].Role.IsEmpty());
}

TEST(OstrakDialogueSystemTest, FindVariantsFiltersByVariantName)
{
    GameStringGroup root;
    BuildExample(root);
    OstrakDialogueSystem system;
    system.CollectDialoguesFrom(root);
    DynArray<const OstrakDialogueVariant*> out;
    DynArray<NameString> filter;
    const struct
    {
        const char* Dialogue;
        std::initializer_list<const char*> Filter;
        int Count;
        const char* First;
    } cases[] = {
        {"A", {}, 3, "V1"},
        {"A", {"V2"}, 1, "V2"},
        {"A", {"V9", "V1"}, 1, "V1"},
        {"A", {"V9"}, 0, nullptr},
        {"A/V1", {}, 1, ""},
        {"Nobody", {}, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        filter.Reset();
        for (const char* f : c.Filter)
            filter.Add(NameString(f));
        // If the list were not emptied, this null would raise the count by one, to 4 in the first
        // case.
        out.Add(nullptr);  // emptied first
        system.FindVariants(NameString(c.Dialogue), filter, out);
        ASSERT_EQ(out.Size(), c.Count) << c.Dialogue;
        if (c.Count)
            EXPECT_STREQ(out[0]->VariantName.GetTextSafe(), c.First) << c.Dialogue;
    }
}

TEST_F(OstrakDialogueSystemFileTest, SaveToWriterEqualsTheIndependentWriterAndItsFileLoads)
{
    GameStringGroup root;
    BuildExample(root);
    OstrakDialogueSystem system;
    system.CollectDialoguesFrom(root);
    {
        // The inner scope ends the writer before the file is read back.
        FileWriter writer("Dialogues.bin", nullptr, "Common", 0);
        ASSERT_TRUE(system.SaveToWriter(writer));
    }
    const std::string ours = TestSupport::ReadFile(Path());
    int status = -1;
    TestSupport::RunTestScript("dialogues_writer.py", "example " + Root + "/py.bin", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ours, TestSupport::ReadFile(Root + "/py.bin"));

    // Overwrites the saved file with a different example of one dialogue, and a new system loads
    // it, so nothing collected earlier can pass for loaded data.
    TestSupport::RunTestScript("dialogues_writer.py", "roles " + Path(), &status);
    ASSERT_EQ(status, 0);
    OstrakDialogueSystem loaded;
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.GetDialogues().Size(), 1);
    const OstrakDialogueVariant& v = loaded.GetDialogues()[0].Variants[0];
    // Three roles although there are at least four lines: the file stores the collapsed list, in
    // which A returns after another role.
    ASSERT_EQ(v.Roles.Size(), 3);
    EXPECT_EQ(v.Roles[2], NameString("A"));
    EXPECT_EQ(v.Lines[3].Line, NameString("Dialogues/Talk/A_3"));

    // A closed writer writes nothing.
    FileWriter closed;
    EXPECT_FALSE(system.SaveToWriter(closed));
}

TEST_F(OstrakDialogueSystemFileTest, EmptyMissingAndDamagedFiles)
{
    GameStringGroup root;
    BuildExample(root);
    OstrakDialogueSystem system;
    // Missing: what was there stays.
    system.CollectDialoguesFrom(root);
    // A missing file differs from a damaged one: it keeps the three dialogues, while a damaged
    // file leaves none.
    EXPECT_FALSE(system.Load());
    EXPECT_EQ(system.GetDialogues().Size(), 3);
    // Size 0: an empty list.
    TestSupport::WriteFile(Path(), std::string(4, '\0'));
    EXPECT_TRUE(system.Load());
    EXPECT_EQ(system.GetDialogues().Size(), 0);

    int status = -1;
    TestSupport::RunTestScript("dialogues_writer.py", "example " + Path(), &status);
    ASSERT_EQ(status, 0);
    const std::string whole = TestSupport::ReadFile(Path());
    // Cut short, or a count far past the bytes left: the whole file fails.
    std::string shortened = whole.substr(0, whole.size() - 3);
    std::string huge = whole;
    // Changes only bytes 4 to 7 and leaves the list size in the first four as it was, so the load
    // fails on a count further in.
    huge[4] = '\xff';
    huge[5] = '\xff';
    huge[6] = '\xff';
    huge[7] = '\x0f';
    for (const std::string& bad : {shortened, huge})
    {
        // Refills the system with three dialogues, so that finding none afterwards shows the
        // failed load emptied it.
        system.CollectDialoguesFrom(root);
        TestSupport::WriteFile(Path(), bad);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(system.Load());
        // Flushes the console while the capture is still on, so the expected error messages do not
        // reach the test output.
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(system.GetDialogues().Size(), 0);
    }
}
}  // namespace
