// Story event lookups, the items-stolen threshold choice, the end-log
// picture pickers, and a data file naming an unknown event class.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "Core/FileSystem.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// The configuration and the random seed are globals shared with the rest of the test program, so
// the fixture saves the seed, starts from an empty configuration and puts both back in order
// afterwards.
class OstrakStoryEventConfigTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedSeed = gRandomSeed;
        gOstrakStoryEventConfig.Clear();
    }
    void TearDown() override
    {
        gOstrakStoryEventConfig.Clear();
        gRandomSeed = SavedSeed;
    }
    // Appends a group without looking for an existing one, so calling it twice with one id gives
    // two groups of that name. The returned reference points into the array: a later call may
    // resize the array and leave it dangling, so look the group up again after adding another.
    static OstrakStoryEventGroupConfigEntry& Group(const char* id)
    {
        DynArray<OstrakStoryEventGroupConfigEntry>& groups = gOstrakStoryEventConfig.EventGroups;
        groups.Resize(groups.Size() + 1);
        groups[groups.Size() - 1].GroupID = NameString(id);
        return groups[groups.Size() - 1];
    }
    // The group stores the pointer itself, so lookups can be checked by comparing against the
    // address returned here. C picks the entry class, which the threshold test needs for its extra
    // field.
    template <class C = OstrakStoryEventConfigEntry>
    static C* Event(OstrakStoryEventGroupConfigEntry& group, const char* id)
    {
        C* event = new C();
        event->EventID = NameString(id);
        group.Events.Add(event);
        return event;
    }
    static OstrakStoryEventConfigEntryTexture Picture(const char* name, uint32_t gender)
    {
        OstrakStoryEventConfigEntryTexture picture;
        picture.TextureData.TextureName = NameString(name);
        picture.Gender = gender;
        return picture;
    }
    RandomSeed SavedSeed;
};

TEST_F(OstrakStoryEventConfigTest, LookupsByGroupAndEvent)
{
    OstrakStoryEventGroupConfigEntry& stolen = Group("ItemsStolen");
    // This event sits ahead of "default", so a lookup that simply took the group's first event
    // would return it. Without an event name the lookup must give the "default" event.
    OstrakStoryEventConfigEntry* unnamed = Event(stolen, "");
    OstrakStoryEventConfigEntry* fallback = Event(stolen, "default");
    EXPECT_EQ(gOstrakStoryEventConfig.FindEvent(NameString("ItemsStolen"), NameString()), fallback);
    EXPECT_EQ(gOstrakStoryEventConfig.FindEvent(NameString("ItemsStolen"), NameString("default")), fallback);
    EXPECT_NE(gOstrakStoryEventConfig.FindEvent(NameString("ItemsStolen"), NameString()), unnamed);
    EXPECT_EQ(gOstrakStoryEventConfig.FindEvent(NameString("Other"), NameString()), nullptr);

    // Two groups share the id "DwellerDied". FindGroup returns the first, the one holding "Sick",
    // while FindEvent goes on to the second and finds "Shot" there.
    OstrakStoryEventGroupConfigEntry* first = &Group("DwellerDied");
    Event(*first, "Sick");
    OstrakStoryEventConfigEntry* later = Event(Group("DwellerDied"), "Shot");
    first = gOstrakStoryEventConfig.FindGroup(NameString("DwellerDied"));  // the array may have moved
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Events[0]->EventID, NameString("Sick"));
    EXPECT_EQ(gOstrakStoryEventConfig.FindEvent(NameString("DwellerDied"), NameString("Shot")), later);
    EXPECT_EQ(gOstrakStoryEventConfig.FindGroup(NameString("Nothing")), nullptr);
}

TEST_F(OstrakStoryEventConfigTest, ItemsStolenThresholds)
{
    // Keeping this reference is fine because no other group is added while it is in use.
    OstrakStoryEventGroupConfigEntry& group = Group("ItemsStolen");
    const char* ids[] = {"Little", "Some", "Much"};
    const float thresholds[] = {10.0f, 50.0f, 200.0f};
    for (int i = 0; i < 3; ++i)
        Event<OstrakStoryEventItemsStolenEntry>(group, ids[i])->ValueTreshold = thresholds[i];
    // The chosen entry is the first whose threshold is not below the value: 30 is over 10 but
    // within 50, so "Some". A value equal to a threshold belongs to that entry (10 gives "Little",
    // 200 gives "Much"), and 500, above them all, falls to the last one.
    const struct
    {
        float Value;
        const char* Id;
    } cases[] = {{30.0f, "Some"}, {500.0f, "Much"}, {10.0f, "Little"}, {0.0f, "Little"}, {200.0f, "Much"}};
    for (const auto& c : cases)
    {
        OstrakDiaryEntryItemsStolen entry;
        // The entry is given nothing but its value, so GetSubId has to take the thresholds from
        // the global configuration filled above.
        entry.Value = c.Value;
        EXPECT_STREQ(entry.GetSubId(), c.Id) << c.Value;
    }
}

TEST_F(OstrakStoryEventConfigTest, PickersWalkEveryPictureOnce)
{
    // Several seeds are tried so that a picker that may repeat a picture does not pass by one
    // lucky draw.
    for (uint64_t seed : {1u, 77u, 4242u})
    {
        gRandomSeed.Init(seed);
        OstrakStoryEventConfigEntry three;
        for (const char* name : {"A", "B", "C"})
            three.EndLogPictures.Add(Picture(name, OSTRAK_STORY_GENDER_MALE));
        // A set drops repeated names, so three picks leave three names only if no picture came up
        // twice.
        std::set<std::string> picked;
        for (int i = 0; i < 3; ++i)
            picked.insert(three.PickEndLogPicture(OSTRAK_STORY_GENDER_MALE)->TextureName.GetText());
        EXPECT_EQ(picked.size(), 3u) << seed;
        // The fourth starts over: only its own pick is remembered.
        EXPECT_NE(three.PickEndLogPicture(OSTRAK_STORY_GENDER_MALE), nullptr);
        EXPECT_EQ(three.GetShownPictures().Size(), 1);
    }

    // A picture for any gender serves a female request, a male one does not. After "Anyone" has
    // been shown, the second request gets null rather than a repeat, even though "Him" is still
    // unshown, so callers must be ready for null.
    OstrakStoryEventConfigEntry mixed;
    mixed.EndLogPictures.Add(Picture("Anyone", OSTRAK_STORY_GENDER_ANY));
    mixed.EndLogPictures.Add(Picture("Him", OSTRAK_STORY_GENDER_MALE));
    const OstrakTextureData* first = mixed.PickEndLogPicture(OSTRAK_STORY_GENDER_FEMALE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->TextureName, NameString("Anyone"));
    EXPECT_EQ(mixed.PickEndLogPicture(OSTRAK_STORY_GENDER_FEMALE), nullptr);
}

// An event of a class the factory does not know fails the whole file: the
// configuration keeps what it had (nothing), so no walk meets a null event.
TEST_F(OstrakStoryEventConfigTest, UnknownEventClassFailsTheLoad)
{
    Event(Group("ShelterAttacked"), "default");
    // With a null buffer the call only measures. The second call writes into a string of that size
    // and must report the same number.
    const uint32_t size = gOstrakStoryEventConfig.SolidSerialize(nullptr, 0);
    std::string bytes(size, '\0');
    ASSERT_EQ(gOstrakStoryEventConfig.SolidSerialize(&bytes[0], 0), size);
    const std::string known = "OstrakStoryEventConfigEntry";
    const size_t at = bytes.find(known);
    ASSERT_NE(at, std::string::npos);
    // Changing the last letter in place keeps the name's length, so the size and the offsets of
    // the data stay right and the class lookup is what fails.
    bytes[at + known.size() - 1] = 'z';
    // Emptied before the load, so that an empty configuration afterwards shows the failed file
    // left no groups behind.
    gOstrakStoryEventConfig.Clear();

    const std::string dir = TestSupport::MakeTempDir("storyevents");
    ASSERT_FALSE(dir.empty());
    {
        // The file is a four-byte size followed by the serialized bytes. The inner scope closes
        // the stream, which flushes it to disk before the directory is mounted.
        std::ofstream file(dir + "/OstrakStoryEventConfig.bin", std::ios::binary);
        file.write(reinterpret_cast<const char*>(&size), 4);
        file.write(bytes.data(), static_cast<std::streamsize>(size));
    }
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountDirectory("common", dir.c_str()));
    // Starts at a value other than the expected 0, so the result has to come from Load.
    int loaded = -1;
    const std::string log = TestSupport::Stderr([&] { loaded = gOstrakStoryEventConfig.Load(); });
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(dir);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(gOstrakStoryEventConfig.EventGroups.IsEmpty());
    EXPECT_NE(log.find("Class factory cannot create an object of class OstrakStoryEventConfigEntrz"), std::string::npos)
        << log;
}
}  // namespace
