// The arithmetic of the postprocess chain and of the outline tiles, against
// fixed figures and against an independent numpy reference
// (Tests/scripts/postprocess_reference.py). No device: the tile grid is built
// and the index buffers are left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Tests/Engine/Graphics/PostprocessReference.h"
#include "Tests/Support/TestFiles.h"

namespace
{
using PostprocessReference::Numbers;
// The text goes into a shell command line unescaped, so a caller that passes a file path has to
// put it in single quotes itself.
std::string Reference(const std::string& arguments) { return PostprocessReference::Run(arguments); }

// A manager whose outline state tests may fill without a device.
struct TileManager : PostprocessManager
{
};
}  // namespace

TEST(PostprocessManagerTest, GaussKernelOfSigmaOneMatchesTheReference)
{
    const GaussKernel k = PostprocessManager::ComputeGaussKernel(1.0f);
    // Weights run from the outermost pair to the centre tap, while offsets run outward from the
    // centre, so Weights[2] belongs to PositiveOffsets[0]. Each pair merges two neighbouring taps:
    // for sigma 1 the taps at 1 and 2 weigh 0.24197 and 0.05399, which gives the weight 0.29596
    // and the offset 1 + 0.05399 / 0.29596 = 1.1824.
    const float weights[4] = {1.492795e-06f, 0.004565679f, 0.2959617f, 0.3989423f};
    // The tolerance scales with the weight, because a fixed one wide enough for 0.3989 would also
    // accept 0 in place of the smallest weight, 1.49e-06.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(k.Weights[i], weights[i], weights[i] * 2e-5) << i;
    const float offsets[3] = {1.182426f, 3.029312f, 5.004070f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(k.PositiveOffsets[i], offsets[i], 2e-5) << i;
        // The negative side is stored in reverse: NegativeOffsets[0] is -5.004070 and
        // NegativeOffsets[2] is -1.182426.
        EXPECT_FLOAT_EQ(k.NegativeOffsets[2 - i], -k.PositiveOffsets[i]) << i;
    }
    EXPECT_EQ(k.PositiveOffsets[3], 0.0f);
    // The thirteen weights add up to 1.
    EXPECT_NEAR(k.Weights[3] + 2.0f * (k.Weights[0] + k.Weights[1] + k.Weights[2]), 1.0f, 1e-6);

    for (float sigma : {0.5f, 2.0f, 3.5f})
    {
        const std::vector<double> expected = Numbers(Reference("kernel " + std::to_string(sigma)));
        // Four weights come first, then three offsets. The count is asserted because the loops
        // below index up to expected[6].
        ASSERT_EQ(expected.size(), 7u);
        const GaussKernel g = PostprocessManager::ComputeGaussKernel(sigma);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(g.Weights[i], expected[size_t(i)], 1e-6 + expected[size_t(i)] * 1e-5) << sigma << " w" << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g.PositiveOffsets[i], expected[size_t(4 + i)], 1e-4) << sigma << " o" << i;
    }
}

TEST(PostprocessManagerTest, VignetteVariantsAndOptionStrings)
{
    struct VignetteCase
    {
        float Start, End, V1, V2;
    };
    // The first and last rows agree with V1 = -0.5 / (End - Start) and V2 = (1 - Start) / (End -
    // Start): 0.2 to 0.7 gives -0.5 / 0.5 = -1 and 0.8 / 0.5 = 1.6. In the middle row the ends are
    // only 0.0005 apart, and the fixed pair (0, 1) is expected instead of a huge quotient.
    for (const VignetteCase& c : {VignetteCase{0.0f, 0.1f, -5.0f, 10.0f}, VignetteCase{0.5f, 0.5005f, 0.0f, 1.0f},
                                  VignetteCase{0.2f, 0.7f, -1.0f, 1.6f}})
    {
        float v1 = 0, v2 = 0;
        PostprocessManager::ComputeVignette(c.Start, c.End, v1, v2);
        EXPECT_NEAR(v1, c.V1, 1e-5) << c.Start << " " << c.End;
        EXPECT_NEAR(v2, c.V2, 1e-5) << c.Start << " " << c.End;
    }

    struct VariantCase
    {
        bool Glow;
        float Zoom, CameraScale;
        uint32_t Variant;
        float Shift;
    };
    // The variant is a bit mask: 1 for glow, 2 for zoom blur, 4 for RGB shift. A zoom of 0.00005
    // counts as none, so that row gives 1 + 4 = 5. With glow on the shift is the camera scale over
    // 1080; with glow off the scale comes back undivided.
    const VariantCase variants[] = {
        {false, 0.5f, 3.0f, 0, 3.0f},  // no glow: no zoom blur, no RGB shift
        {true, 0.0f, 0.0f, 1, 0.0f},
        {true, 0.5f, 0.0f, 3, 0.0f},
        {true, 0.00005f, 3.0f, 5, 3.0f / 1080.0f},
        {true, 0.5f, 3.0f, 7, 3.0f / 1080.0f},
    };
    for (const VariantCase& c : variants)
    {
        // Starting from -1, which no row expects, shows that the shift is written even when the
        // result is 0.
        float r = -1.0f;
        EXPECT_EQ(PostprocessManager::ChooseMobileVariant(c.Glow, c.Zoom, c.CameraScale, r), c.Variant) << c.Variant;
        EXPECT_FLOAT_EQ(r, c.Shift) << c.Variant;
    }

    // names[i] belongs to bit i of the variant. Bit 0 is a precondition for the rest: 6 has bits 1
    // and 2 set and still yields an empty string, without even the clamp option. Every option
    // written is followed by a space, the last one included.
    const char* names[3] = {"ENABLED", "ZOOM_BLUR", "RGB_SHIFT"};
    char options[128];
    PostprocessManager::BuildVariantOptions(6, names, 3, true, options, sizeof(options));
    EXPECT_STREQ(options, "");
    PostprocessManager::BuildVariantOptions(7, names, 3, true, options, sizeof(options));
    EXPECT_STREQ(options, "GLOW_BLUR_CLAMP ENABLED ZOOM_BLUR RGB_SHIFT ");
    PostprocessManager::BuildVariantOptions(5, names, 3, false, options, sizeof(options));
    EXPECT_STREQ(options, "ENABLED RGB_SHIFT ");
}

TEST(PostprocessManagerTest, OutlineTilesAndQuadsMatchTheReference)
{
    const float savedMargin = gProjectConfig.MobileOutlineMarginOffset;
    // The marked tiles then follow from the boxes alone. The figures worked by hand below rely on
    // that, and the script is given no margin.
    gProjectConfig.MobileOutlineMarginOffset = 0.0f;
    // With w = 1 and the identity matrix, the corners are already screen coordinates from -1 to 1.
    auto box = [](float x0, float y0, float x1, float y1) {
        return BoundingBox4(Vector(x0, y0, 0.5f, 1.0f), Vector(x1, y1, 0.5f, 1.0f));
    };
    struct Mark
    {
        float X0, Y0, X1, Y1;
        uint32_t Bits;
    };
    struct Case
    {
        std::vector<Mark> Marks;
    };
    // Group 1 is stencil bit 1 (2), group 3 bit 3 (8).
    const Case cases[] = {
        {{{-0.5f, -0.25f, 0.0f, 0.25f, 2}}},
        {{{-0.5f, -0.25f, 0.0f, 0.25f, 2}, {-0.2f, 0.1f, 0.6f, 0.9f, 8}}},
        {{{0.9f, -1.0f, 1.0f, -0.9f, 16}, {-1.0f, 0.95f, 1.0f, 1.0f, 4}}},
    };
    for (const Case& c : cases)
    {
        TileManager m;
        std::string arguments = "tiles";
        for (const Mark& mark : c.Marks)
        {
            m.MarkOutlineTiles(box(mark.X0, mark.Y0, mark.X1, mark.Y1), Matrix::ONE, mark.Bits);
            for (float v : {mark.X0, mark.Y0, mark.X1, mark.Y1})
                arguments += " " + std::to_string(v);
            arguments += " " + std::to_string(mark.Bits);
        }
        m.BuildTileIndices();
        // The reference prints JSON; the plain numbers are enough here.
        std::string json = Reference(arguments);
        // Numbers() stops at the first token that is not a number, so brackets, punctuation and
        // key names must all become blanks or the list would end early.
        for (char& ch : json)
            if (ch == '[' || ch == ']' || ch == ',' || ch == '{' || ch == '}' || ch == ':' || ch == '"' ||
                (ch >= 'a' && ch <= 'z'))
                ch = ' ';
        const std::vector<double> numbers = Numbers(json);
        // The order is 24 x 40 tile masks, five quad counts, five start indices, then the index
        // list. The first 970 numbers are read without further checks.
        ASSERT_GE(numbers.size(), 24u * 40u + 10u);
        size_t at = 0;
        for (uint32_t r = 0; r < 24; ++r)
            for (uint32_t k = 0; k < 40; ++k, ++at)
                ASSERT_EQ(m.OutlineTiles[r][k], numbers[at]) << r << "," << k;
        for (uint32_t g = 0; g < 5; ++g)
            EXPECT_EQ(m.TileQuadCounts[g], numbers[at++]) << g;
        for (uint32_t g = 0; g < 5; ++g)
            EXPECT_EQ(m.TileStartIndices[g], numbers[at++]) << g;
        // Whatever follows the first 970 numbers is the index list, so its length is known only by
        // subtraction.
        ASSERT_EQ(size_t(m.TileIndices.Size()), numbers.size() - at);
        for (int i = 0; i < m.TileIndices.Size(); ++i)
            EXPECT_EQ(m.TileIndices[i], numbers[at + size_t(i)]) << i;
    }

    // The first case by hand: rows 9..14, columns 10..19, six quads per group.
    TileManager m;
    // A column is (x + 1) / 2 * 40 and a row (y + 1) / 2 * 24. The box therefore spans 10 to 20
    // and 9 to 15, and the far edges, which fall exactly on a tile border, do not mark the next
    // tile.
    m.MarkOutlineTiles(box(-0.5f, -0.25f, 0.0f, 0.25f), Matrix::ONE, 2);
    m.BuildTileIndices();
    for (uint32_t r = 0; r < 24; ++r)
        for (uint32_t k = 0; k < 40; ++k)
            EXPECT_EQ(m.OutlineTiles[r][k], (r >= 9 && r <= 14 && k >= 10 && k <= 19) ? 2 : 0) << r << "," << k;
    // Each of the six rows holds one unbroken run of tiles, and a run becomes one quad. Entry 0
    // has these quads too, although the mark does not set bit 0.
    EXPECT_EQ(m.TileQuadCounts[0], 6u);
    EXPECT_EQ(m.TileQuadCounts[1], 6u);
    // Grid vertices are numbered 41 to a row: 379 = 9 * 41 + 10 and 420 = 10 * 41 + 10 are the
    // left corners, 390 and 431 the right ones, at column 21 of the same rows.
    const uint16_t first[6] = {379, 390, 420, 390, 431, 420};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m.TileIndices[i], first[i]) << i;
    // Six quads of six indices take 36 entries, so group 1 starts at 36 and ends at 72. Empty
    // groups repeat that end.
    const uint32_t starts[5] = {0, 36, 72, 72, 72};
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(m.TileStartIndices[g], starts[g]) << g;

    // Groups 1 and 3 on one tile.
    m.MarkOutlineTiles(box(-0.2f, 0.1f, 0.6f, 0.9f), Matrix::ONE, 8);
    // The second box starts at column 0.8 / 2 * 40 = 16 and row 1.1 / 2 * 24 = 13.2, a tile the
    // first box has already marked. Marks are combined by OR: 2 | 8 = 10.
    EXPECT_EQ(m.OutlineTiles[13][16], 10);
    EXPECT_EQ(m.OutlineUnion, 10);

    // A corner behind the eye marks every tile.
    TileManager behind;
    Matrix flatW = Matrix::ONE;
    flatW.v[3].w = 1.1754944e-38f;  // w of every corner
    // With these three at zero, a corner's position has no influence on its w. The small box in
    // the middle can then fill the grid only because of w.
    flatW.v[0].w = flatW.v[1].w = flatW.v[2].w = 0.0f;
    behind.MarkOutlineTiles(box(-0.1f, -0.1f, 0.1f, 0.1f), flatW, 4);
    for (uint32_t r = 0; r < 24; ++r)
        for (uint32_t k = 0; k < 40; ++k)
            ASSERT_EQ(behind.OutlineTiles[r][k], 4) << r << "," << k;

    // Mask 0 marks nothing and keeps the start indices.
    m.GatherOutlines(0, 0, nullptr);
    EXPECT_EQ(m.OutlineUnion, 0);
    EXPECT_EQ(m.OutlineTiles[13][16], 0);
    EXPECT_EQ(m.TileQuadCounts[0], 0u);
    // This is still the value from the build of the first box, since the second mark was not
    // followed by BuildTileIndices().
    EXPECT_EQ(m.TileStartIndices[1], 36u);

    gProjectConfig.MobileOutlineMarginOffset = savedMargin;
}

TEST(PostprocessManagerTest, GridVerticesAndStandardOutlineValues)
{
    // Vertices are stored row by row as x, y pairs, 41 to a row, so vertex (r, k) starts at (r *
    // 41 + k) * 2. The checks take the first vertex, the end of the first row, the last vertex and
    // the middle.
    static float vertices[PostprocessManagerOutlines::GRID_VERTEX_COUNT * 2];
    PostprocessManagerOutlines::BuildGridVertices(vertices);
    EXPECT_FLOAT_EQ(vertices[0], -1.0f);
    EXPECT_FLOAT_EQ(vertices[1], -1.0f);
    EXPECT_FLOAT_EQ(vertices[40 * 2], 1.0f);
    EXPECT_FLOAT_EQ(vertices[(24 * 41 + 40) * 2 + 1], 1.0f);
    EXPECT_FLOAT_EQ(vertices[(12 * 41 + 20) * 2], 0.0f);
    EXPECT_NEAR(vertices[(12 * 41 + 20) * 2 + 1], 0.0f, 1e-6);

    float values[4];
    PostprocessManagerOutlines::ComputeStandardOutlineParams(0.5f, values);
    EXPECT_FLOAT_EQ(values[0], 5.0f / 3.0f);
    EXPECT_FLOAT_EQ(values[1], 2.5f / 3.0f);
    EXPECT_EQ(values[2], 0.0f);
    EXPECT_EQ(values[3], 0.0f);
}

namespace
{
// A table written as float32 values for the reference script.
std::string WriteFloats(const std::string& dir, const char* name, const float* values, size_t count)
{
    const std::string path = dir + "/" + name;
    // The path is returned even if the file cannot be opened, so such a failure only shows once
    // the script reads it.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file)
    {
        std::fwrite(values, sizeof(float), count, file);
        std::fclose(file);
    }
    return path;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // A missing file gives an empty vector, which the caller's size check turns into a test
    // failure.
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}
}  // namespace

TEST(PostprocessManagerTest, StandardChainValuesMatchTheReference)
{
    const std::string dir = TestSupport::MakeTempDir("brenil_standard_chain");

    // Lookup rows: tone table 1024 wide, colour table 64 wide; components
    // outside [0, 1] are clamped, blue lands in the lowest byte.
    for (uint32_t width : {1024u, 64u})
    {
        std::vector<Vector> table(width);
        for (uint32_t i = 0; i < width; ++i)
        {
            const float t = float(i) / float(width - 1);
            // Only the first component leaves [0, 1], running from -0.1 to 1.2, so both ends of
            // the clamp are exercised.
            table[i] = Vector(t * 1.3f - 0.1f, t * t, 1.0f - t, 0.25f + 0.5f * t);
        }
        // Passing the address of the first x relies on Vector being four packed floats, with x
        // first.
        const std::string tablePath = WriteFloats(dir, "table.raw", &table[0].x, size_t(width) * 4);
        const std::string out = dir + "/row.raw";
        Reference("lut " + std::to_string(width) + " '" + tablePath + "' " + std::to_string(width) + " '" + out + "'");
        const std::vector<uint8_t> expected = ReadBytes(out);
        // Both rounds use the same file names. A 1024-wide row left over from the first round
        // would fail this check in the second.
        ASSERT_EQ(expected.size(), size_t(width) * 4);
        std::vector<uint32_t> row(width);
        ASSERT_TRUE(PostprocessManager::BuildLookupRow(table.data(), width, width, row.data()));
        for (uint32_t i = 0; i < width; ++i)
            for (uint32_t b = 0; b < 4; ++b)
                ASSERT_EQ((row[i] >> (8 * b)) & 0xFF, expected[i * 4 + b]) << width << " texel " << i << " byte " << b;
    }

    // RGB shift: the colour-shift table over five seconds plus the camera
    // scale, the clock wrapping every five seconds.
    float shiftTable[64];
    for (int i = 0; i < 64; ++i)
        shiftTable[i] = 0.05f * std::sin(float(i) * 0.7f);
    const std::string shiftPath = WriteFloats(dir, "shift.raw", shiftTable, 64);
    // 7.5 and 123.456 lie beyond one period and have to act like 2.5 and 3.456; 4.99 sits just
    // before the wrap.
    for (float seconds : {0.0f, 1.234f, 4.99f, 7.5f, 123.456f})
    {
        const double expected = Numbers(Reference("rgbshift " + std::to_string(seconds) + " 0.2 '" + shiftPath + "'"))[0];
        EXPECT_NEAR(PostprocessManager::ComputeRGBShiftAmount(seconds, 0.2f, shiftTable), expected, 2e-4) << seconds;
    }

    // FXAA for a 1280 x 720 scene.
    const float fxaaValues[6] = {0.75f, 0.166f, 0.0833f, 0.5f, 0.125f, 0.05f};
    float fxaa[28];
    PostprocessManager::ComputeFXAAUniforms(1280, 720, fxaaValues, fxaa);
    // The text repeats the scene size and fxaaValues in the same order, so a change to one needs
    // the same change in the other.
    const std::vector<double> fxaaExpected = Numbers(Reference("fxaa 1280 720 0.75 0.166 0.0833 0.5 0.125 0.05"));
    ASSERT_EQ(fxaaExpected.size(), 28u);
    // The absolute part of the tolerance is for entries at or near zero, where the relative part
    // vanishes.
    for (size_t i = 0; i < 28; ++i)
        EXPECT_NEAR(fxaa[i], fxaaExpected[i], 1e-6 + std::fabs(fxaaExpected[i]) * 1e-5) << i;

    // SSAO prepare: the radius in pixels of the render height, clamped to
    // 1..20 for the sample offsets.
    struct SSAOCase
    {
        float Height, Radius, Intensity;
    };
    for (const SSAOCase& c : {SSAOCase{720, 8, 0.7f}, SSAOCase{144, 2, 1.0f}, SSAOCase{1080, 30, 0.5f}})
    {
        float block[36];
        PostprocessManager::ComputeSSAOPrepareUniforms(c.Height, c.Radius, c.Intensity, 1280, 720, 1.2f, 2.1f, block);
        char arguments[128];
        std::snprintf(arguments, sizeof(arguments), "ssao %g %g %g 1280 720 1.2 2.1", c.Height, c.Radius, c.Intensity);
        const std::vector<double> expected = Numbers(Reference(arguments));
        ASSERT_EQ(expected.size(), 36u);
        for (size_t i = 0; i < 36; ++i)
            EXPECT_NEAR(block[i], expected[i], 1e-6 + std::fabs(expected[i]) * 1e-5) << c.Height << " " << i;
    }

    // Local contrast variation clamped into [0, 1] and halved; an exclude
    // falloff whose ends meet gives (0, 1).
    struct ContrastCase
    {
        float Variation, Low, High;
    };
    // The results lie half the clamped variation either side of 0.5: 0.6 gives 0.5 - 0.3 = 0.2 and
    // 0.5 + 0.3 = 0.8, while -1 acts as 0 and 2 as 1.
    for (const ContrastCase& c : {ContrastCase{-1, 0.5f, 0.5f}, ContrastCase{0.6f, 0.2f, 0.8f}, ContrastCase{2, 0, 1}})
    {
        float values[4];
        PostprocessManager::ComputeLocalContrastParams(1.4f, c.Variation, values);
        EXPECT_FLOAT_EQ(values[0], 1.4f);
        EXPECT_FLOAT_EQ(values[1], c.Low) << c.Variation;
        EXPECT_FLOAT_EQ(values[2], c.High) << c.Variation;
    }
    // The input is two start and end pairs. The first pair fills falloff[0] and [2]: 1 / (0.7 -
    // 0.2) / 1.732 and -0.2 / 0.5 = -0.4. The second, only 0.0005 wide, fills [1] and [3] with the
    // fixed 0 and 1.
    const float falloffs[4] = {0.2f, 0.7f, 0.5f, 0.5005f};
    float falloff[4];
    PostprocessManager::ComputeExcludeFalloff(falloffs, falloff);
    EXPECT_FLOAT_EQ(falloff[0], 1.0f / 0.5f / 1.732f);
    EXPECT_FLOAT_EQ(falloff[1], 0.0f);
    EXPECT_FLOAT_EQ(falloff[2], -0.4f);
    EXPECT_FLOAT_EQ(falloff[3], 1.0f);

    TestSupport::RunCommand("rm -rf '" + dir + "'");
}
