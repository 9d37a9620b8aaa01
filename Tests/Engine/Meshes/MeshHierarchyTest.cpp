// Mesh hierarchies read from blocks of the independent writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Meshes/MeshDataStream.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

using MeshFixtures::FixtureReader;

namespace
{
class MeshHierarchyTest : public MeshFixtures::MountedFixtures
{
};

// Pulls each number out of the text and ignores the structure around it. Where strtod converts
// nothing, end stays equal to p and the scan moves on one character. For "[1.5, -2]" the bracket
// is skipped, 1.5 is stored, the comma is skipped and -2 is stored. Digits inside a key would
// count as numbers too, so the caller checks how many came back.
std::vector<double> ParseNumbers(const std::string& json)
{
    std::vector<double> numbers;
    const char* p = json.c_str();
    while (*p)
    {
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        if (end != p)
        {
            numbers.push_back(value);
            p = end;
        }
        else
            ++p;
    }
    return numbers;
}
}  // namespace

// The version passed to Load decides which parts are expected in the block. GetRemaining() == 0
// shows that the loader consumed exactly the bytes of that version: reading a part the old layout
// lacks, or skipping one it has, would break this even if the counts matched.
TEST_F(MeshHierarchyTest, OldVersionsLackTheTreeAndTheFlags)
{
    {
        FixtureReader f("hierarchy_v8.bin");
        MeshHierarchy h;
        ASSERT_TRUE(h.Load(f.Reader, 8));
        EXPECT_EQ(h.GetNodeCount(), 2u);
        EXPECT_EQ(h.GetBoneCount(), 1u);
        EXPECT_EQ(h.GetAnimationTreeSize(), 0);
        EXPECT_EQ(h.FindTreeNode(NameString("root")), -1);
        EXPECT_EQ(f.Reader.GetRemaining(), 0u);
    }
    {
        FixtureReader f("hierarchy_v50.bin");
        MeshHierarchy h;
        ASSERT_TRUE(h.Load(f.Reader, 50));
        EXPECT_EQ(h.GetNode(0).Flags, 0);
        EXPECT_EQ(h.GetNode(1).Flags, 0);
        EXPECT_EQ(h.GetAnimationTreeSize(), 1);
        EXPECT_EQ(h.FindNode(NameString("arm")), 1);
        EXPECT_EQ(f.Reader.GetRemaining(), 0u);
    }
}

TEST_F(MeshHierarchyTest, SizeLimits)
{
    {
        FixtureReader f("hierarchy_254.bin");
        MeshHierarchy h;
        ASSERT_TRUE(h.Load(f.Reader, 61));
        EXPECT_EQ(h.GetNodeCount(), 254u);
        EXPECT_EQ(h.GetBoneCount(), 127u);
    }
    // The block above, with 254 nodes and 127 bones, sits exactly on both limits and loads. Each
    // of these must be refused.
    for (const char* name : {"hierarchy_255.bin", "hierarchy_128bones.bin"})
    {
        FixtureReader f(name);
        MeshHierarchy h;
        // Starts as true so that the check below passes only if Load really ran inside the capture
        // and returned false.
        bool ok = true;
        const std::string err = TestSupport::Stderr([&] { ok = h.Load(f.Reader, 61); });
        EXPECT_FALSE(ok) << name;
        // Counts from a file: a line, no assertion.
        EXPECT_NE(err.find("refused: at most 254 nodes and 127 bones"), std::string::npos) << name << err;
        EXPECT_EQ(err.find("Assertion failed!"), std::string::npos) << name << err;
        // A refused load leaves the hierarchy empty, not partly filled.
        EXPECT_EQ(h.GetNodeCount(), 0u);
    }
}

TEST_F(MeshHierarchyTest, BrokenLinksAreRefused)
{
    for (const char* name : {"hierarchy_badparent.bin", "hierarchy_badtree.bin"})
    {
        FixtureReader f(name);
        MeshHierarchy h;
        bool ok = true;
        const std::string err = TestSupport::Stderr([&] { ok = h.Load(f.Reader, 61); });
        EXPECT_FALSE(ok) << name;
        EXPECT_NE(err.find("Broken mesh hierarchy data"), std::string::npos) << name;
        EXPECT_EQ(h.GetNodeCount(), 0u);
        EXPECT_EQ(h.GetAnimationTreeSize(), 0);
    }
}

TEST_F(MeshHierarchyTest, ModelMatrixOfADeepNodeMatchesNumpy)
{
    FixtureReader f("hierarchy_deep.bin");
    MeshHierarchy h;
    ASSERT_TRUE(h.Load(f.Reader, 61));
    const std::vector<double> expected = ParseNumbers(MeshFixtures::RunWriter("model-matrix"));
    ASSERT_EQ(expected.size(), 16u);
    const Matrix m = h.GetNodeModelMatrix(h.FindNode(NameString("head")));
    // The expected values come row by row, so i = 6 is compared with v[1][2].
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.v[i / 4][i % 4], expected[size_t(i)], 1e-6) << i;
    // A root's model matrix is its own.
    const Matrix root = h.GetNodeModelMatrix(0);
    // Compares bytes, not values within a tolerance: for a root the matrix has to come through
    // without any arithmetic that could change a bit.
    EXPECT_EQ(std::memcmp(&root, &h.GetNodeMatrix(0), sizeof(Matrix)), 0);
    EXPECT_EQ(h.GetNode(0).Flags, 1);
    EXPECT_EQ(h.FindTreeNode(NameString("upper")), 1);
}

TEST_F(MeshHierarchyTest, BoneNamesKeepNodeOrder)
{
    FixtureReader f("hierarchy_deep.bin");
    MeshHierarchy h;
    ASSERT_TRUE(h.Load(f.Reader, 61));
    DynArray<NameString> names;
    // This entry must vanish: the call with true replaces the list's contents, which leaves 2
    // names. The later call with false keeps what is there and appends, giving 2 + 2 = 4.
    names.Add(NameString("stale"));
    h.CollectNodeNames(names, true);
    ASSERT_EQ(names.Size(), 2);
    EXPECT_STREQ(names[0].GetText(), "spine");
    EXPECT_STREQ(names[1].GetText(), "head");
    h.CollectNodeNames(names, false);
    EXPECT_EQ(names.Size(), 4);
}

TEST_F(MeshHierarchyTest, SaveWritesWhatLoadReads)
{
    FixtureReader f("hierarchy_deep.bin");
    MeshHierarchy h;
    ASSERT_TRUE(h.Load(f.Reader, 61));
    MeshDataWriter writer;
    h.Save(writer);
    const std::string original = TestSupport::ReadFile(MeshFixtures::Directory() + "/hierarchy_deep.bin");
    // The explicit length matters because the block is binary: a string built from the pointer
    // alone would end at the first zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(writer.Buffer.GetData()), size_t(writer.Buffer.Size())),
              original);
}
