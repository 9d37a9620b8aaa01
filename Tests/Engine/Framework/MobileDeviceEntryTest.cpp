// Choosing the quality level, screen scale and texture resolution mode from
// the rows of the device tables.
#include <gtest/gtest.h>

#include "Engine/Framework/MobileDeviceEntry.h"

namespace
{
// Builds a device row. A resolution of 0 sets no lower limit, so such a row fits a screen of any
// size.
MobileDeviceEntry Row(const char* device, uint32_t resolution, uint32_t quality, float scale)
{
    MobileDeviceEntry row;
    row.Device = NameString(device);
    row.RunningAtResolution = resolution;
    row.Quality = quality;
    row.ScreenScale = scale;
    return row;
}

// Builds a texture row: the mode it offers, the longest screen side it requires and the memory it
// requires. Zeros require nothing.
MobileTextureQualityEntry TextureRow(uint32_t mode, uint32_t side, uint32_t memory)
{
    MobileTextureQualityEntry row;
    row.ResMode = mode;
    row.ReqMaxSide = side;
    row.ReqMemory = memory;
    return row;
}

// Two rows name the model and the later one supplies the answer, 3 and 1.5. The renderer's row is
// not consulted, although it also matches.
TEST(MobileQualityTableTest, ModelRowsWinAndTheLastOneCounts)
{
    DynArray<MobileDeviceEntry> rows;
    rows.Add(Row("iPhone10,3", 0, 4, 2.0f));
    rows.Add(Row("GPU", 0, 1, 1.0f));
    rows.Add(Row("iPhone10,3", 0, 3, 1.5f));
    const MobileQualityChoice choice = ChooseMobileQuality(rows, "iPhone10,3", "GPU", 2436);
    EXPECT_TRUE(choice.Matched);
    EXPECT_FALSE(choice.LookedUpRenderer);
    EXPECT_EQ(choice.Quality, 3u);
    EXPECT_FLOAT_EQ(choice.ScreenScaleFactor, 1.5f);
}

// Among the renderer's rows whose resolution does not exceed the longest side, the highest
// resolution wins. For 1400 the rows 0 and 1334 qualify, so 1334 gives quality 2. A side of
// exactly 1334 also qualifies.
TEST(MobileQualityTableTest, RendererRowsByResolution)
{
    DynArray<MobileDeviceEntry> rows;
    rows.Add(Row("Apple A11 GPU", 0, 1, 1.0f));
    rows.Add(Row("Apple A11 GPU", 1920, 3, 1.5f));
    rows.Add(Row("Apple A11 GPU", 1334, 2, 1.25f));
    rows.Add(Row("Other GPU", 0, 4, 3.0f));
    rows.Add(Row("Apple A11 GPU", 1920, 4, 2.0f));  // a tie: the later row
    struct
    {
        // May be null or empty; both lead to the renderer's rows, as an unknown model does.
        const char* Model;
        uint32_t MaxSide;
        bool Matched;
        uint32_t Quality;
        float Factor;
    } cases[] = {
        {"iPhone99,1", 2436, true, 4, 2.0f},  // an unknown model falls back to the GPU
        {nullptr, 1400, true, 2, 1.25f},       // no model name at all
        {"", 1334, true, 2, 1.25f},
        {"iPhone99,1", 1000, true, 1, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.MaxSide);
        const MobileQualityChoice choice = ChooseMobileQuality(rows, c.Model, "Apple A11 GPU", c.MaxSide);
        EXPECT_TRUE(choice.LookedUpRenderer);
        EXPECT_EQ(choice.Matched, c.Matched);
        EXPECT_EQ(choice.Quality, c.Quality);
        EXPECT_FLOAT_EQ(choice.ScreenScaleFactor, c.Factor);
    }
}

TEST(MobileQualityTableTest, NoMatchKeepsTheFullResolution)
{
    DynArray<MobileDeviceEntry> rows;
    rows.Add(Row("Apple A11 GPU", 1920, 3, 1.5f));
    // The one row needs 1920 and the side is 1334, so nothing matches. The renderer still counts
    // as looked up, and the scale stays at 1.
    MobileQualityChoice choice = ChooseMobileQuality(rows, "iPhone99,1", "Apple A11 GPU", 1334);
    EXPECT_FALSE(choice.Matched);
    EXPECT_TRUE(choice.LookedUpRenderer);
    EXPECT_FLOAT_EQ(choice.ScreenScaleFactor, 1.0f);
    choice = ChooseMobileQuality(rows, "iPhone99,1", nullptr, 4000);
    EXPECT_FALSE(choice.Matched);
    // An empty device name is not a wildcard.
    DynArray<MobileDeviceEntry> blank;
    // A default row has a blank device name, which must match neither empty nor null names.
    blank.Add(MobileDeviceEntry());
    EXPECT_FALSE(ChooseMobileQuality(blank, "", "", 4000).Matched);
    EXPECT_FALSE(ChooseMobileQuality(blank, nullptr, nullptr, 4000).Matched);
}

TEST(MobileQualityTableTest, TextureResolutionMode)
{
    DynArray<MobileTextureQualityEntry> empty;
    // An empty table gives mode 3, whereas a table in which no row qualifies gives 0, as the last
    // check shows.
    EXPECT_EQ(ChooseTextureResolutionMode(empty, 2048, 4096), 3u);

    DynArray<MobileTextureQualityEntry> rows;
    rows.Add(TextureRow(1, 0, 0));
    // Mode 3 comes before mode 2, so the cases can tell picking the largest mode from picking the
    // last suitable row.
    rows.Add(TextureRow(3, 1024, 512));
    rows.Add(TextureRow(2, 2048, 1024));
    rows.Add(TextureRow(4, 2048, 4000));
    struct
    {
        // A row qualifies if the side reaches its minimum and half its memory figure less 0.001 is
        // not above the device's memory. With 1999, mode 4 fails at 1999.999, and 3 is the largest
        // mode left.
        uint32_t Side, Memory, Mode;
    } cases[] = {
        {2436, 4096, 4},  // everything qualifies: the largest mode
        {2436, 1999, 3},  // 4000 / 2 - 0.001 is just above 1999
        {2436, 2000, 4},  // and not above 2000
        {1000, 4096, 1},  // only the row without requirements
        {1024, 255, 1},   // 512 / 2 - 0.001 = 255.999 > 255
        {1024, 256, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Side << " " << c.Memory);
        EXPECT_EQ(ChooseTextureResolutionMode(rows, c.Side, c.Memory), c.Mode);
    }
    DynArray<MobileTextureQualityEntry> demanding;
    // The required side of 4096 is more than the 2048 given, so the only row drops out despite
    // asking for no memory.
    demanding.Add(TextureRow(3, 4096, 0));
    EXPECT_EQ(ChooseTextureResolutionMode(demanding, 2048, 4096), 0u) << "no row qualifies";
}
}  // namespace
