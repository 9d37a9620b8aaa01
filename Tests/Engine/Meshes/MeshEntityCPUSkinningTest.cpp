// CPU skinning against numpy's sums over the same random vertices and
// palette (written by Tests/scripts/skinning_reference.py), in both vertex
// layouts, with bone indices past the palette among them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Meshes/MeshEntityCPUSkinning.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Support/TestFiles.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

namespace
{
// Reads a whole file as an array of T, in the byte order of the machine. The division rounds down,
// so trailing bytes too few for one more T are dropped: 10 bytes read as float give 2 values. The
// callers therefore check the sizes they expect.
template <class T>
std::vector<T> ReadArray(const std::string& path)
{
    const std::string bytes = TestSupport::ReadFile(path);
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}
}  // namespace

TEST(MeshEntityCPUSkinningTest, BothLayoutsMatchTheNumpySums)
{
    const uint32_t count = 10000;
    const std::string dir = TestSupport::MakeProcessTempDir("brenil_skinning_");
    // Starts as a failure, so a command that never sets it cannot pass for a successful run.
    int status = -1;
    const std::string out = TestSupport::RunCommand(MeshFixtures::Python() + " \"" + BRENIL_TEST_SCRIPTS_DIR +
                                                        "/skinning_reference.py\" " + dir + " 11 " +
                                                        std::to_string(count),
                                                    &status);
    ASSERT_EQ(status, 0) << out;
    const std::vector<uint8_t> paletteBytes = ReadArray<uint8_t>(dir + "/palette.bin");
    ASSERT_GE(paletteBytes.size(), 4u);
    uint32_t boneCount = 0;
    std::memcpy(&boneCount, paletteBytes.data(), 4);
    // The palette file is a 4-byte bone count, then 48 bytes (12 floats) for each bone; 2 bones
    // make 100 bytes. The exact match keeps the copy below within paletteBytes.
    ASSERT_EQ(paletteBytes.size(), 4u + boneCount * 48u);
    std::vector<float> palette(boneCount * 12);
    std::memcpy(palette.data(), paletteBytes.data() + 4, palette.size() * 4);
    const std::vector<float> box = ReadArray<float>(dir + "/box.bin");
    ASSERT_EQ(box.size(), 8u);
    const Vector offset(box[0], box[1], box[2], box[3]);
    const Vector scale(box[4], box[5], box[6], box[7]);

    struct Layout
    {
        const char* name;
        uint32_t type;
        uint32_t stride;
    };
    // The name picks the input and expected files, such as float.bin and float_out.bin. Both
    // strides end in 8 bytes of influences, which leaves 12 bytes before them in the float layout
    // and 8 in the snorm one.
    for (const Layout& layout : {Layout{"float", 0x1 | MESHVERTEX_INFLUENCES, 20},
                                 Layout{"snorm", 0x4 | MESHVERTEX_INFLUENCES, 16}})
    {
        SCOPED_TRACE(layout.name);
        const std::vector<uint8_t> vertices = ReadArray<uint8_t>(dir + "/" + layout.name + ".bin");
        const std::vector<float> expected = ReadArray<float>(dir + "/" + layout.name + "_out.bin");
        ASSERT_EQ(vertices.size(), size_t(count) * layout.stride);
        ASSERT_EQ(expected.size(), size_t(count) * 3);
        // The filler makes a component that SkinVertices leaves unwritten show up as a mismatch.
        std::vector<float> skinned(size_t(count) * 3, -99.0f);
        SkinVertices(layout.type, vertices.data(), layout.stride, count, palette.data(), boneCount, offset, scale,
                     skinned.data());
        int wrong = 0;
        // The tolerance is absolute up to magnitude 1 and relative above it: an expected 20 allows
        // 2e-4. Negating <= rather than testing > makes a NaN count as wrong. Every mismatch is
        // counted, but only the first five are printed.
        for (size_t i = 0; i < skinned.size(); ++i)
            if (!(std::fabs(skinned[i] - expected[i]) <= 1e-5f * std::fmax(1.0f, std::fabs(expected[i]))) &&
                ++wrong <= 5)
                ADD_FAILURE() << "component " << i << ": " << skinned[i] << " against " << expected[i];
        EXPECT_EQ(wrong, 0);
        // Vertex 0 weighs (255, 0, 128, 0) over bones (1, 2, 3, 4): bone 1 alone.
        std::vector<float> first(3);
        std::vector<uint8_t> one(vertices.begin(), vertices.begin() + layout.stride);
        // Four bone indices come first, then four weights, so the third weight is byte 18 of a
        // float vertex and byte 14 of a snorm one.
        const size_t influences = layout.stride - 8;
        one[influences + 4 + 2] = 0;  // without the ignored third weight
        SkinVertices(layout.type, one.data(), layout.stride, 1, palette.data(), boneCount, offset, scale,
                     first.data());
        // Exact equality holds only if the weight after the zero took no part in the sum.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(first[c], skinned[c]);
    }
    // A type with both position forms, or neither, writes nothing.
    std::vector<uint8_t> vertex(20, 0);
    // Byte 16 is the first weight in the 20-byte layout, so the vertex has a full influence and
    // only its type can stop the write.
    vertex[16] = 255;
    float untouched[3] = {7.0f, 7.0f, 7.0f};
    SkinVertices(0x5 | MESHVERTEX_INFLUENCES, vertex.data(), 20, 1, palette.data(), boneCount, offset, scale, untouched);
    SkinVertices(MESHVERTEX_INFLUENCES, vertex.data(), 20, 1, palette.data(), boneCount, offset, scale, untouched);
    EXPECT_EQ(untouched[0], 7.0f);
    EXPECT_EQ(untouched[2], 7.0f);
}
