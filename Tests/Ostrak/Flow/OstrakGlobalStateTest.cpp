// The global game state's compact binary form: a fresh state round trip, an
// older block written by an independent writer, the room-visibility bits and
// the town name fix-up, and the radio channel names packed as text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Support/TestFiles.h"

namespace
{
// The bytes go through uint8_t because char may be signed: 0xDE as a negative char would shift to
// a negative index. Here it gives 'd' and then 'e'.
std::string Hex(const char* data, uint32_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint32_t i = 0; i < size; ++i)
    {
        out += digits[uint8_t(data[i]) >> 4];
        out += digits[uint8_t(data[i]) & 15];
    }
    return out;
}

// Packs an object in two passes: with a null buffer SolidSerialize only returns the size, then it
// fills a buffer of that size. The object must not change in between. The hex form lets the block
// travel on the writer script's command line.
template <class T>
std::string CompactHex(T& object)
{
    const uint32_t size = object.SolidSerialize(nullptr, 0);
    std::string bytes(size, '\0');
    object.SolidSerialize(&bytes[0], 0);
    return Hex(bytes.data(), size);
}

class OstrakGlobalStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("globalstate");
        ASSERT_FALSE(Root.empty());
        SavedDefaultHome = gOstrakMainParams.HACKDefaultHomeSceneName;
        // A name found nowhere else in the data, so a town with this name can only come from the
        // fix-up.
        gOstrakMainParams.HACKDefaultHomeSceneName = NameString("HomeFromConfig");
    }
    void TearDown() override
    {
        gOstrakMainParams.HACKDefaultHomeSceneName = SavedDefaultHome;
        TestSupport::RemoveTree(Root);
    }

    std::string Root;
    NameString SavedDefaultHome;
};
}  // namespace

TEST_F(OstrakGlobalStateTest, AFreshStateCarriesTheVersionMarkerAndReadsBackEqual)
{
    OstrakGlobalState written;
    EXPECT_EQ(written.IllnessProbabilityTable.Size(), 0);
    // The table starts empty but with room for at least 24 entries.
    EXPECT_GE(written.IllnessProbabilityTable.GetMaxSize(), 24);
    uint32_t size = 0;
    char* bytes = written.Serialize(size);
    ASSERT_NE(bytes, nullptr);
    ASSERT_GE(size, 8u);
    // The block starts with the marker 0xDEADD00D, low byte first, then version 3 as four bytes.
    // The length is given explicitly because the text contains zero bytes, which would otherwise
    // end it early.
    EXPECT_EQ(std::string(bytes, 8), std::string("\x0D\xD0\xAD\xDE\x03\x00\x00\x00", 8));

    OstrakGlobalState read;
    // The target starts with values that differ from the written state, so the comparison fails if
    // reading leaves either of them in place.
    read.CurrentDay = 99;
    read.KV1_BriselCure = 4;
    ASSERT_TRUE(read.Deserialize(bytes, size));
    EXPECT_TRUE(written.GetPropertyManager()->ObjectsEqual(&written, &read));
    EXPECT_TRUE(read.HomeEntities.Empty);

    // A truncated block is refused.
    OstrakGlobalState cut;
    // A block that is one byte short is enough to be refused.
    EXPECT_FALSE(cut.Deserialize(bytes, size - 1));
    MemoryFree(bytes);
}

// Reads a version 1 block made by a separate script, so the layout is checked against something
// other than the class's own writer. Only the inventory and the setup inside it are packed by the
// program, as hex.
TEST_F(OstrakGlobalStateTest, AVersionOneBlockLeavesTheLaterValuesAndKeepsEveryRoomBit)
{
    OstrakInventoryContainer inventory;
    OstrakGameSetup setup;
    const std::string path = Root + "/state1.bin";
    int status = 0;
    const std::string out = TestSupport::RunTestScript(
        "ostrak_global_state_writer.py", "write1 " + path + " " + CompactHex(inventory) + " " + CompactHex(setup),
        &status);
    ASSERT_EQ(status, 0) << out;
    const std::string data = TestSupport::ReadFile(path);

    OstrakGlobalState state;
    // Each property that came after version 1 gets a value other than its default. A reader that
    // reset them would be caught, not only one that filled them with wrong data.
    state.Escaped = true;
    state.KV1_AlternateVictory = true;
    OstrakLayerVisibilityData layer;
    layer.LayerName = NameString("Snow");
    layer.Visibility = true;
    state.LayerVisibilityData.Add(layer);
    state.FirstDayAfterMemoryHole = true;
    state.KV1_BriselCure = 5;
    state.KV1_BriselFeed = 6;
    ASSERT_TRUE(state.Deserialize(data.data(), uint32_t(data.size())));

    // Properties of versions 2 and 3 are untouched.
    EXPECT_TRUE(state.Escaped);
    EXPECT_TRUE(state.KV1_AlternateVictory);
    ASSERT_EQ(state.LayerVisibilityData.Size(), 1);
    EXPECT_EQ(state.LayerVisibilityData[0].LayerName, NameString("Snow"));
    EXPECT_TRUE(state.FirstDayAfterMemoryHole);
    EXPECT_EQ(state.KV1_BriselCure, 5);
    EXPECT_EQ(state.KV1_BriselFeed, 6);

    // Everything else is read.
    EXPECT_EQ(state.CurrentDay, 7u);
    EXPECT_EQ(state.TownName, NameString("HomeFromConfig"));  // "Central Europe" fixed up
    EXPECT_TRUE(state.Victory);
    EXPECT_FLOAT_EQ(state.ScavengeTime, 90.5f);
    ASSERT_EQ(state.HomeEntities.Entitites.Size(), 1);
    EXPECT_FALSE(state.HomeEntities.Empty);
    const OstrakGameStateEntityState& dweller = state.HomeEntities.Entitites[0];
    EXPECT_EQ(dweller.Flags, OstrakGameStateEntityState::FLAG_SCAVENGING);
    EXPECT_EQ(dweller.StateData.Size(), 3);
    ASSERT_EQ(dweller.ComponentData.Size(), 2);
    EXPECT_EQ(dweller.ComponentData[1].StateData.Size(), 2);
    // Forty flags do not fit in 32 bits, so the loop also checks those past that limit. Rooms 0,
    // 3, 6 and so on up to 39 are set.
    ASSERT_EQ(state.ShelterLocationState.RoomVisibilityFlags.GetBitCount(), 40u);
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(state.ShelterLocationState.RoomVisibilityFlags.Get(i), i % 3 == 0) << "room " << i;
    ASSERT_EQ(state.ScavengeLocationStates.Size(), 1);
    const OstrakScavengeLocationState& harbour = state.ScavengeLocationStates[0];
    EXPECT_EQ(harbour.LocationId, NameString("Harbour"));
    // This pattern differs from the shelter's: 32 is set and 33 is clear, where the shelter has
    // them the other way round. Flags read into the wrong record would show.
    EXPECT_TRUE(harbour.RoomVisibilityFlags.Get(32));
    EXPECT_TRUE(harbour.RoomVisibilityFlags.Get(39));
    EXPECT_FALSE(harbour.RoomVisibilityFlags.Get(33));
    EXPECT_EQ(harbour.OriginalItemCount, 12u);
    EXPECT_EQ(harbour.VisitCount, 2u);
    EXPECT_TRUE(harbour.Entities.Empty);
    ASSERT_EQ(harbour.PreservedAIValues.Size(), 1);
    ASSERT_EQ(harbour.RemovedEntities.Size(), 1);
    ASSERT_EQ(state.IllnessProbabilityTable.Size(), 2);
    EXPECT_FLOAT_EQ(state.IllnessProbabilityTable[1], 0.5f);
    EXPECT_TRUE(state.IsWinter);
    EXPECT_EQ(state.LogCounter, 1);
    EXPECT_EQ(state.LastUnlockedLocationGroup, 2);
    ASSERT_EQ(state.FmChannels.Size(), 1);
    EXPECT_EQ(state.FmChannels[0].Events[0].Day, 3);
    char name[32];
    ASSERT_EQ(state.AmChannels.Size(), 1);
    state.AmChannels[0].GetNameText(name, sizeof(name));
    EXPECT_STREQ(name, "Radio1");
}

// The match is on the whole name and on its case: "central europe" stays as it is.
TEST_F(OstrakGlobalStateTest, TheFixUpReplacesOnlyTheOldTownName)
{
    const struct
    {
        const char* stored;
        const char* expected;
    } cases[] = {{"Central Europe", "HomeFromConfig"}, {"Harbour Town", "Harbour Town"}, {"central europe", "central europe"}};
    for (const auto& c : cases)
    {
        OstrakGlobalState state;
        state.TownName = NameString(c.stored);
        state.FixUpAfterLoad();
        EXPECT_EQ(state.TownName, NameString(c.expected)) << c.stored;
    }
}

// A name is stored with its terminator and rounded up to whole records of eight bytes. "Channel"
// needs 7 + 1 = 8 bytes and fits in one; "Channel8" needs 9 and takes two. Even the empty name
// takes one record for its terminator.
TEST_F(OstrakGlobalStateTest, ChannelNamesPackIntoEightByteRecords)
{
    const struct
    {
        const char* name;
        int records;
    } cases[] = {{"", 1}, {"Radio1", 1}, {"Channel", 1}, {"Channel8", 2}, {"A long channel", 2}};
    for (const auto& c : cases)
    {
        OstrakRadioChannelData channel;
        channel.SetNameText(c.name);
        EXPECT_EQ(channel.Events.Size(), c.records) << c.name;
        const char* bytes = reinterpret_cast<const char*>(channel.Events.GetData());
        // The extra byte includes the terminator in the comparison.
        EXPECT_EQ(std::memcmp(bytes, c.name, std::strlen(c.name) + 1), 0) << c.name;
        // "Radio1" fills bytes 0 to 5 and its terminator byte 6, so byte 7 is pure padding. It
        // must be zero, not whatever the memory held before.
        if (std::strlen(c.name) == 6)
        {
            EXPECT_EQ(bytes[7], 0);
        }
        char back[32];
        channel.GetNameText(back, sizeof(back));
        EXPECT_STREQ(back, c.name);
    }
}
