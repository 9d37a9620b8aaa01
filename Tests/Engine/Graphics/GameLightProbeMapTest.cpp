// Light-probe maps written by an independent struct writer: loading, the
// trilinear probe blend against a Python reference, rejected files, and the
// sampling rules of a rendering context's record.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Graphics/GameLightProbeMap.h"
#include "Support/TestFiles.h"

namespace
{
class GameLightProbeMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = TestSupport::MakeTempDir("brenil_probes_");
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("scenes", Root.c_str()));
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    void Write(const std::string& name, const std::string& options = "")
    {
        int status = 0;
        TestSupport::RunTestScript("light_probe_writer.py", "write '" + Root + "/" + name + ".lpd' " + options, &status);
        ASSERT_EQ(status, 0);
    }

    // The reference's six colours at a point.
    static std::vector<Vector> Reference(float x, float y, float z)
    {
        std::ostringstream args;
        args << "sample " << x << " " << y << " " << z;
        std::istringstream out(TestSupport::RunTestScript("light_probe_writer.py", args.str()));
        std::vector<Vector> colors;
        for (int i = 0; i < 6; ++i)
        {
            Vector c;
            out >> c.x >> c.y >> c.z;
            colors.push_back(c);
        }
        return colors;
    }

    bool Load(GameLightProbeMap& map, const char* name)
    {
        testing::internal::CaptureStderr();
        const bool loaded = map.Load(name, nullptr);
        GameConsole::Flush();
        LastLog = testing::internal::GetCapturedStderr();
        return loaded;
    }

    std::string Root;
    std::string LastLog;
};

void ExpectWhite(const GameLightProbeMap& map)
{
    LightProbeData record{};
    BoundingBox4 box(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));
    Matrix world = Matrix::ONE;
    world.v[3] = Vector(7, 3, 9, 1);
    map.Sample(record, box, world, 0);
    for (const Vector& c : record.Colors)
        EXPECT_TRUE(c == Vector(1, 1, 1, 1));
    for (const Vector& g : record.Gradients)
        EXPECT_TRUE(g == Vector(0, 0, 0, 0));
}
}  // namespace

TEST_F(GameLightProbeMapTest, InterpolationMatchesTheTrilinearReference)
{
    Write("Shelter");
    GameLightProbeMap map;
    ASSERT_TRUE(Load(map, "Shelter")) << LastLog;
    EXPECT_NE(LastLog.find("Loading game light probe map Shelter"), std::string::npos) << LastLog;
    EXPECT_NE(LastLog.find("Loaded game light probe map (4x4)"), std::string::npos) << LastLog;
    EXPECT_EQ(map.GetWidth(), 4u);
    EXPECT_EQ(map.GetProbeCount(1), 8u);

    // x 12: cells 2/3 at 0.4; z 3: cells 0/1 at 0.6; height 15: layers 1/2 at
    // 0.5. Then a point above every layer, one outside the bounds, and a cell
    // corner.
    const float points[][3] = {{12, 15, 3}, {12, 45, 3}, {-5, 5, 30}, {7.5f, 22, 17.25f}, {20, 0, 20}};
    for (const auto& p : points)
    {
        Vector out[6];
        map.InterpolateProbes(out, Vector(p[0], p[1], p[2], 1));
        const std::vector<Vector> expected = Reference(p[0], p[1], p[2]);
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_NEAR(out[i].x, expected[size_t(i)].x, 1e-4f) << p[0] << " " << p[1] << " " << p[2] << " colour " << i;
            EXPECT_NEAR(out[i].y, expected[size_t(i)].y, 1e-4f) << p[0] << " " << p[1] << " " << p[2] << " colour " << i;
            EXPECT_NEAR(out[i].z, expected[size_t(i)].z, 1e-4f) << p[0] << " " << p[1] << " " << p[2] << " colour " << i;
            EXPECT_EQ(out[i].w, 0.0f);
        }
    }

    // Layer 0's first probe is all 255 bytes, which decode to 2.0.
    Vector corner[6];
    map.InterpolateProbes(corner, Vector(0, 0, 0, 1));
    for (const Vector& c : corner)
        EXPECT_TRUE(c == Vector(2, 2, 2, 0));

    // A spoiled position (a scene's transform read from damaged data) gets no
    // light, on any axis, instead of a cell index made from NaN.
    const float nan = std::nanf(""), inf = INFINITY;
    const float spoiled[][3] = {{nan, 15, 3}, {12, nan, 3}, {12, 15, nan}, {inf, 15, 3}, {12, -inf, 3}};
    for (const auto& p : spoiled)
    {
        Vector out[6];
        map.InterpolateProbes(out, Vector(p[0], p[1], p[2], 1));
        for (const Vector& c : out)
            EXPECT_TRUE(c == Vector(0, 0, 0, 0)) << p[0] << " " << p[1] << " " << p[2];
    }
}

TEST_F(GameLightProbeMapTest, RejectedFilesLeaveTheMapEmptyAndWhite)
{
    GameLightProbeMap map;
    ASSERT_TRUE((Write("Good"), Load(map, "Good")));
    // Another version is left out quietly; broken files are named in the log.
    const struct
    {
        const char* Name;
        const char* Options;
        const char* Message;  // empty: none
    } cases[] = {
        {"OldVersion", "--version 3", ""},
        {"ShortByOne", "--truncate 1", "Game light probe map ShortByOne.lpd is cut short (1091 of 1092 bytes)"},
        {"NoProbes", "--truncate 400", "Game light probe map NoProbes.lpd is cut short (692 of 1092 bytes)"},
        {"BadIndex", "--bad-index", "Game light probe map BadIndex.lpd: cell 5 of layer 2 names probe 16 of 16"},
        {"Empty", "--truncate 2000", "Game light probe map Empty.lpd is cut short (0 of 44 bytes)"},
    };
    for (const auto& c : cases)
    {
        Write(c.Name, c.Options);
        EXPECT_FALSE(Load(map, c.Name)) << c.Name;
        if (*c.Message)
            EXPECT_NE(LastLog.find(c.Message), std::string::npos) << LastLog;
        else
            EXPECT_EQ(LastLog.find("Game light probe map " + std::string(c.Name)), std::string::npos) << LastLog;
        EXPECT_TRUE(map.IsEmpty()) << c.Name;
        EXPECT_EQ(map.GetProbeCount(0), 0u) << c.Name;
        ExpectWhite(map);
        // A good map loads again after a rejected one.
        EXPECT_TRUE(Load(map, "Good")) << c.Name;
    }
    EXPECT_FALSE(Load(map, "Missing"));
    ExpectWhite(map);
}

TEST_F(GameLightProbeMapTest, SamplingKeepsTheRecordUntilTheObjectMoves)
{
    Write("Shelter");
    GameLightProbeMap map;
    ASSERT_TRUE(Load(map, "Shelter"));
    const BoundingBox4 box(Vector(-1, -2, -1, 1), Vector(1, 2, 1, 1));
    Matrix world = Matrix::ONE;
    world.v[3] = Vector(12, 15, 3, 1);
    LightProbeData record{};
    map.Sample(record, box, world, 0);
    Vector center[6];
    map.InterpolateProbes(center, Vector(12, 15, 3, 1));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(record.Colors[i] == center[i]) << i;
    EXPECT_FLOAT_EQ(record.Center.x, 12.0f);
    // The y gradient spans 0.7 of the half extent (2) each way.
    Vector below[6], above[6];
    map.InterpolateProbes(below, Vector(12, 15 - 1.4f, 3, 1));
    map.InterpolateProbes(above, Vector(12, 15 + 1.4f, 3, 1));
    EXPECT_NEAR(record.Gradients[1].x, (above[3].x - below[3].x) / 2.8f, 1e-5f);

    // A move of less than 0.1 keeps the record; forcing samples anew.
    const LightProbeData kept = record;
    world.v[3] = Vector(12.09f, 15, 3, 1);
    map.Sample(record, box, world, 0);
    EXPECT_EQ(record.Center.x, kept.Center.x);
    map.Sample(record, box, world, 1);
    EXPECT_FLOAT_EQ(record.Center.x, 12.09f);
    world.v[3] = Vector(12.5f, 15, 3, 1);
    map.Sample(record, box, world, 0);
    EXPECT_FLOAT_EQ(record.Center.x, 12.5f);
}

TEST(LightmapMapping, DefaultsAndTheNoLightmapValue)
{
    LightmapMapping created;
    EXPECT_TRUE(created.UVMulAdd == Vector(0, 0, 0, 0));
    EXPECT_EQ(created.LightmapID, 0xFFFFFFFFu);
    EXPECT_TRUE(LightmapMapping::GetDefault().UVMulAdd == Vector(1, 1, 0, 0));
    EXPECT_EQ(LightmapMapping::GetDefault().LightmapID, LightmapMapping::NO_LIGHTMAP);
    RTTIPropertyManager* manager = created.GetPropertyManager();
    ASSERT_NE(manager, nullptr);
    RTTIProperty* id = manager->FindProperty("LightmapID");
    ASSERT_NE(id, nullptr);
    id->FromString(&created, "3");
    EXPECT_EQ(created.LightmapID, 3u);
    id->FromString(&created, "4294967295");
    EXPECT_EQ(created.LightmapID, LightmapMapping::NO_LIGHTMAP);
    char text[32];
    id->ToString(&created, text, sizeof(text));
    EXPECT_STREQ(text, "4294967295");
}

// The project's light-probe compiler writes the sample scene's map from its
// JSON grid; the engine reads it back.
TEST_F(GameLightProbeMapTest, TheSampleGridCompilesIntoALoadableMap)
{
    int status = 0;
    TestSupport::RunCommand(std::string("python3 '") + BRENIL_SOURCE_DIR +
                                "/Tools/LightProbeCompiler/light_probe_compiler.py' '" + BRENIL_SOURCE_DIR +
                                "/SampleData/scenes/SampleShelter.probes.json' '" + Root + "/SampleShelter.lpd'",
                            &status);
    ASSERT_EQ(status, 0);
    GameLightProbeMap map;
    ASSERT_TRUE(Load(map, "SampleShelter")) << LastLog;
    EXPECT_NE(LastLog.find("Loaded game light probe map (6x4)"), std::string::npos) << LastLog;
    // Inside the lamp-lit room at floor level: the room probe's first colour.
    Vector room[6];
    map.InterpolateProbes(room, Vector(-10, 0, 0, 1));
    EXPECT_NEAR(room[0].x, 153.0f / 127.5f, 1e-5f);
    // Outside, the night probe.
    Vector night[6];
    map.InterpolateProbes(night, Vector(14, 0, 0, 1));
    EXPECT_NEAR(night[0].z, 70.0f / 127.5f, 1e-5f);
}
