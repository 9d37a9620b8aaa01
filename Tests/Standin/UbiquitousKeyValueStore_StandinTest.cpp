/*
 * Runs the key-value store against a directory under a fresh temporary root, or in memory, and
 * checks it both through its own calls and by looking at the files. Each test picks the backing
 * itself with UseDirectory or UseMemory before it touches Store(), because the set-up only
 * prepares the path. Files written straight into the directory play the part of another process,
 * which the store notices in Synchronize. The change handler counts into gChanges, so a test can
 * tell a reported change from a silent one.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <set>
#include <string>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/Memory.h"
#include "iPhone/UbiquitousKeyValueStore.h"

using namespace ContainerTestSupport;

namespace
{
// Reaches CountChange through the handler's context pointer; SetUp sets it back to zero for each
// test.
int gChanges = 0;
void CountChange(void* context) { ++*static_cast<int*>(context); }

class UbiquitousKeyValueStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = MakeTempDir();
        ASSERT_FALSE(Root.empty());
        // Only a name so far: the directory doesn't exist until UseDirectory makes it.
        Directory = Root + "/cloud";
        gChanges = 0;
    }
    void TearDown() override
    {
        UbiquitousKeyValueStore::Remove();
        if (UbiquitousKeyValueStore* store = UbiquitousKeyValueStore::DefaultStore())
            store->SetExternalChangeHandler(nullptr, nullptr);
        RemoveTree(Root);
    }
    // Needs a successful UseDirectory or UseMemory first. The expectation records a missing store
    // but doesn't stop the call.
    static UbiquitousKeyValueStore& Store()
    {
        UbiquitousKeyValueStore* store = UbiquitousKeyValueStore::DefaultStore();
        EXPECT_NE(store, nullptr);
        return *store;
    }
    static std::string Get(const char* key)
    {
        uint32_t length = 0;
        void* data = Store().DataForKey(key, length);
        if (!data)
            return "<none>";
        std::string bytes(static_cast<const char*>(data), length);
        MemoryFree(data);
        return bytes;
    }
    static bool Set(const char* key, const std::string& bytes)
    {
        return Store().SetDataForKey(bytes.data(), static_cast<uint32_t>(bytes.size()), key);
    }
    // A directory that can't be opened gives an empty set, the same as an empty one.
    std::set<std::string> Listing(const std::string& directory) const
    {
        std::set<std::string> names;
        if (DIR* d = opendir(directory.c_str()))
        {
            while (const dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string Root;
    std::string Directory;
};
}  // namespace

TEST_F(UbiquitousKeyValueStoreTest, KeysNeverNameAPathOutsideTheDirectory)
{
    ASSERT_TRUE(UbiquitousKeyValueStore::UseDirectory(Directory.c_str()));
    struct Case
    {
        const char* Key;
        const char* File;
    };
    // Each byte outside the plain letters becomes % and two upper-case hex digits: the dot is
    // 0x2E, so "GameLog.alt" is stored as "GameLog%2Ealt". The percent sign is escaped too, or a
    // key holding one could be read back as another key. The last case is one character of two
    // UTF-8 bytes, escaped one by one.
    const Case cases[] = {
        {"SavedGames", "SavedGames"},
        {"GameLog.alt", "GameLog%2Ealt"},
        {"..", "%2E%2E"},
        {"../../outside", "%2E%2E%2F%2E%2E%2Foutside"},
        {"/etc/passwd", "%2Fetc%2Fpasswd"},
        {"a b%", "a%20b%25"},
        {"\xC3\xBC", "%C3%BC"},
    };
    for (const Case& c : cases)
    {
        // The key doubles as its value, so a blob that landed in another key's file would show.
        EXPECT_TRUE(Set(c.Key, c.Key)) << c.Key;
        EXPECT_EQ(ReadFile(Directory + "/" + c.File), c.Key) << c.File;
        char key[UbiquitousKeyValueStore::MAX_KEY_LENGTH + 1];
        EXPECT_TRUE(UbiquitousKeyValueStore::UnescapeKey(c.File, key, sizeof(key)));
        EXPECT_STREQ(key, c.Key);
        EXPECT_EQ(Get(c.Key), c.Key);
    }
    EXPECT_EQ(Listing(Root), std::set<std::string>{"cloud"});
    // One file per key: no two keys share a name and no temporary file stays behind.
    EXPECT_EQ(Listing(Directory).size(), sizeof(cases) / sizeof(cases[0]));

    // Names no key escapes to are not keys.
    for (const char* name : {".", "..", ".tmp-SavedGames", "%2e", "%41", "%00", "%4", "a/b", "a.b"})
    {
        char key[UbiquitousKeyValueStore::MAX_KEY_LENGTH + 1];
        // A key has one spelling only. "%41" is a needless escape of "A" and "%2e" a lower-case
        // form of "%2E"; taking either would let two files stand for one key. "%00" would cut the
        // key short as a C string, and "%4" lacks a digit.
        EXPECT_FALSE(UbiquitousKeyValueStore::UnescapeKey(name, key, sizeof(key))) << name;
    }
    // Keys and values past the platform's limits are refused.
    const std::string longKey(UbiquitousKeyValueStore::MAX_KEY_LENGTH + 1, 'k');
    EXPECT_FALSE(Set(longKey.c_str(), "x"));
    EXPECT_FALSE(Set("", "x"));
    // The limit counts the key's own bytes, not the escaped name, which is three times as long for
    // a key of dots. Both limits are inclusive: the exact maximum passes and one more fails.
    EXPECT_TRUE(Set(std::string(UbiquitousKeyValueStore::MAX_KEY_LENGTH, '.').c_str(), "dots"));
    EXPECT_FALSE(Set("Big", std::string(UbiquitousKeyValueStore::MAX_VALUE_SIZE + 1, 'x')));
    EXPECT_TRUE(Set("Big", std::string(UbiquitousKeyValueStore::MAX_VALUE_SIZE, 'x')));
}

TEST_F(UbiquitousKeyValueStoreTest, BlobsOutliveTheProcessAndRemovalIsFinal)
{
    ASSERT_TRUE(UbiquitousKeyValueStore::UseDirectory(Directory.c_str()));
    EXPECT_TRUE(Set("Achievements", "kept"));
    EXPECT_TRUE(Set("Empty", ""));
    // Removing a key that was never set does no harm: the same key can be set right after.
    Store().RemoveObjectForKey("Gone");
    EXPECT_TRUE(Set("Gone", "soon"));
    Store().RemoveObjectForKey("Gone");

    // A restart reads the same directory.
    ASSERT_TRUE(UbiquitousKeyValueStore::UseDirectory((Directory + "/").c_str()));
    // The second path ended in a slash and still leads to the same files.
    EXPECT_EQ(Get("Achievements"), "kept");
    EXPECT_EQ(Get("Empty"), "");
    EXPECT_EQ(Get("Gone"), "<none>");
    EXPECT_EQ(Listing(Directory), (std::set<std::string>{"Achievements", "Empty"}));

    // A file too large for a value is not read.
    WriteFile(Directory + "/Huge", std::string(UbiquitousKeyValueStore::MAX_VALUE_SIZE + 1, 'x'));
    EXPECT_EQ(Get("Huge"), "<none>");

    // A path that is not a directory cannot hold the store.
    WriteFile(Root + "/file", "x");
    // A failed switch doesn't fall back to the directory used before: it leaves no store at all.
    EXPECT_FALSE(UbiquitousKeyValueStore::UseDirectory((Root + "/file").c_str()));
    EXPECT_FALSE(UbiquitousKeyValueStore::IsClassPresent());
    EXPECT_EQ(UbiquitousKeyValueStore::DefaultStore(), nullptr);
}

TEST_F(UbiquitousKeyValueStoreTest, ChangesFromOutsideAreReportedOnce)
{
    ASSERT_TRUE(UbiquitousKeyValueStore::UseDirectory(Directory.c_str()));
    Store().SetExternalChangeHandler(CountChange, &gChanges);
    EXPECT_TRUE(Set("Mine", "written here"));
    Store().RemoveObjectForKey("Mine");
    EXPECT_TRUE(Set("Mine", "again"));
    // The store's own writes and removals don't count as outside changes, even where a key was
    // removed and set again.
    EXPECT_FALSE(Store().Synchronize());
    EXPECT_EQ(gChanges, 0);

    // Another process writes, replaces and removes blobs.
    WriteFile(Directory + "/Theirs", "from elsewhere");
    EXPECT_TRUE(Store().Synchronize());
    EXPECT_EQ(gChanges, 1);
    // The call before took note of the new file, so the same change isn't reported twice.
    EXPECT_FALSE(Store().Synchronize());
    EXPECT_EQ(Get("Theirs"), "from elsewhere");
    WriteFile(Directory + "/Mine", "overwritten");
    EXPECT_TRUE(Store().Synchronize());
    std::remove((Directory + "/Theirs").c_str());
    EXPECT_TRUE(Store().Synchronize());
    // One report each for the file added, the one replaced and the one removed.
    EXPECT_EQ(gChanges, 3);
    // Files that are no key's change nothing.
    WriteFile(Directory + "/.tmp-Mine", "half");
    EXPECT_FALSE(Store().Synchronize());

    // A change arriving from another device.
    EXPECT_TRUE(Store().ApplyExternalChange("Remote", "pushed", 6));
    // The handler runs within the call itself, taking the count from 3 to 4. The Synchronize below
    // must not report the same change again.
    EXPECT_EQ(gChanges, 4);
    EXPECT_EQ(Get("Remote"), "pushed");
    EXPECT_FALSE(Store().Synchronize());
}

TEST_F(UbiquitousKeyValueStoreTest, MemoryStoreAndAbsentStore)
{
    EXPECT_FALSE(UbiquitousKeyValueStore::IsClassPresent());
    UbiquitousKeyValueStore::UseMemory();
    Store().SetExternalChangeHandler(CountChange, &gChanges);
    EXPECT_TRUE(Set("Key", "value"));
    EXPECT_EQ(Get("Key"), "value");
    EXPECT_FALSE(Store().Synchronize());
    // Null data of size 0 removes the key, and that counts as a change as well.
    EXPECT_TRUE(Store().ApplyExternalChange("Key", nullptr, 0));
    EXPECT_EQ(Get("Key"), "<none>");
    EXPECT_EQ(gChanges, 1);
    EXPECT_EQ(Listing(Root).size(), 0u);

    // Choosing memory again starts an empty store.
    UbiquitousKeyValueStore::UseMemory();
    EXPECT_EQ(Get("Key"), "<none>");
}
