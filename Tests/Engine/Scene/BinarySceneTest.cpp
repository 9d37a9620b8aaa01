/*
 * Tests the loading of binary scenes from end to end through the global resource, template and
 * entity managers. A test describes a scene in JSON, an external script turns that into a binary
 * file in a temporary directory, and the entity manager loads it through a mounted path. The
 * results are read from the manager's state and from the text printed to stderr. The managers are
 * shared by the whole process, so the fixture sets them up and closes them around each test, in a
 * fixed order. The later tests feed in cut, oversized and inconsistent files and check that
 * nothing of them stays loaded.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Scene/BinaryScene.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntitySet.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Behaviour/TileMap.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestFiles.h"

namespace
{
// GUIDs as stored, byte 0 first.
const char* const T_CRATE = "11000000000000000000000000000001";
const char* const T_BARREL = "12000000000000000000000000000002";
// Not among the catalogue's stubs written in SetUp, so a record that names it finds no template.
const char* const T_MISSING = "13000000000000000000000000000003";
const char* const G_PARENT = "21000000000000000000000000000001";
const char* const G_CHILD = "22000000000000000000000000000002";
const char* const G_V0 = "23000000000000000000000000000003";
const char* const G_V1 = "24000000000000000000000000000004";
const char* const G_LOST = "25000000000000000000000000000005";
const char* const G_ORPHAN = "26000000000000000000000000000006";
const char* const G_SET = "31000000000000000000000000000001";

// Keeps the byte order of the text: the first two digits become Bytes[0]. The text must hold 32
// hex digits, as 16 bytes are read from the result.
SimpleGUID Guid(const char* hex)
{
    SimpleGUID g;
    const std::vector<char> bytes = FromHex(hex);
    for (int i = 0; i < 16; ++i)
        g.Bytes[i] = static_cast<uint8_t>(bytes[i]);
    return g;
}

// Adds the quotes but escapes nothing, so the text must contain no quotes or backslashes of its
// own.
std::string Q(const std::string& s) { return "\"" + s + "\""; }

// One record: template, mask and the entity's own fields as JSON.
std::string Record(const char* tpl, const std::string& fields, uint32_t mask = 0xFFFFFFFFu)
{
    // The fields are a bare list of JSON members. The comma goes in only when there are some, so
    // that an empty list still gives valid JSON. The default mask has all bits set, which puts the
    // record in every variation.
    return "{\"template\": " + Q(tpl) + ", \"mask\": " + std::to_string(mask) + (fields.empty() ? "" : ", ") +
           fields + "}";
}

// The scene of most tests: a child stored before its parent, two records
// of single variations, a record of a missing template, an empty record, a
// child of the lost entity, two layers, a set and a tile map.
std::string SceneFields()
{
    // Seven records, six of them with a known template; with the root that makes seven live
    // entities after a full load. The order matters: Child names a parent that has not been read
    // yet, and Orphan names one that never comes to exist.
    const std::string entities =
        Record(T_CRATE, "\"guid\": " + Q(G_CHILD) + ", \"name\": \"Child\", \"parent\": " + Q(G_PARENT) +
                            ", \"position\": [1, 2, 3], \"layer\": 2, \"random_id\": 77") +
        ", " + Record(T_CRATE, "\"guid\": " + Q(G_PARENT) + ", \"name\": \"Parent\", \"position\": [10, 0, 10]") +
        ", " + Record(T_BARREL, "\"guid\": " + Q(G_V0) + ", \"name\": \"OnlyV0\", \"flags\": 16", 1) + ", " +
        Record(T_BARREL, "\"guid\": " + Q(G_V1) + ", \"name\": \"OnlyV1\"", 2) + ", " +
        Record(T_MISSING, "\"guid\": " + Q(G_LOST) + ", \"name\": \"Lost\"") + ", " +
        Record(T_BARREL, "\"empty\": true") + ", " +
        Record(T_CRATE, "\"guid\": " + Q(G_ORPHAN) + ", \"name\": \"Orphan\", \"parent\": " + Q(G_LOST) +
                            ", \"position\": [0, 5, 0]");
    // Child's record asks for layer 2, the id of the Hidden layer. The set names the lost entity
    // as its third member, to show what happens to a reference that cannot be resolved.
    return "\"layers\": [{\"name\": \"Default\", \"guid\": \"41000000000000000000000000000001\", \"id\": 1}, "
           "{\"name\": \"Hidden\", \"guid\": \"42000000000000000000000000000002\", \"id\": 2, "
           "\"visible_in_game\": false}], \"active_layer\": 1, "
           "\"root\": {\"min_y\": -10.0, \"max_y\": 150.0, \"scene_tag\": \"Test\"}, "
           "\"entities\": [" +
           entities +
           "], \"sets\": [{\"name\": \"Guards\", \"guid\": " + Q(G_SET) + ", \"color\": [1, 2, 3, 255, 1.0], " +
           "\"members\": [" + Q(G_PARENT) + ", " + Q(G_V0) + ", " + Q(G_LOST) + "]}], " +
           "\"tilemap\": {\"width\": 4, \"height\": 3, \"origin\": [-4, 0, -3, 1], \"tile_size\": 2.0}, "
           "\"sequence\": \"00000000\"";
}

// A file that cannot be opened gives an empty vector, so callers must check the size.
std::vector<char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test an empty entity manager, two known templates and a temporary directory. Tests
// write files by their real path and load them by the mounted name "scenes".
class BinarySceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Mounts are global, so any that are left over go first.
        FileSystem::UnmountAll();
        Root = TestSupport::MakeTempDir("brenil_scene_");
        ASSERT_FALSE(Root.empty());
        // The directories must exist before they are mounted and before the script writes into
        // them.
        ASSERT_TRUE(mkdir((Root + "/Templates").c_str(), 0777) == 0 && mkdir((Root + "/scenes").c_str(), 0777) == 0);
        ASSERT_TRUE(FileSystem::MountDirectory("Templates", (Root + "/Templates").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("scenes", (Root + "/scenes").c_str()));
        // Keeps what the managers print while starting out of the test output; the matching call
        // at the end throws the text away.
        testing::internal::CaptureStderr();
        gResourceManager.Init(true);
        // Writes the catalogue and both template files in one run, ahead of gTemplateManager.Init,
        // so they are in place when the template manager starts.
        Write("{\"kind\": \"catalogue\", \"path\": " + Q(Root + "/Templates/TemplateInfo.Bin") +
              ", \"stubs\": [{\"name\": \"Crate\", \"guid\": " + Q(T_CRATE) +
              ", \"type\": 0}, {\"name\": \"Barrel\", \"guid\": " + Q(T_BARREL) +
              ", \"type\": 0}], \"root\": {\"name\": \"Templates\", \"dirs\": [{\"name\": \"Props\", \"stubs\": [" +
              Q(T_BARREL) + ", " + Q(T_CRATE) + "]}]}}, " + TemplateFile("Crate", T_CRATE) + ", " +
              TemplateFile("Barrel", T_BARREL));
        gTemplateManager.Init(true);
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
    }
    // Takes things down in the reverse order of SetUp: entities, templates, resources, and only
    // then the mounts and the files beneath them.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gTemplateManager.Close();
        gResourceManager.Close();
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    // Describes one template file. Its directory has to agree with the "Props" directory that
    // SetUp lists in the catalogue.
    std::string TemplateFile(const char* name, const char* guid)
    {
        return "{\"kind\": \"template\", \"path\": " + Q(Root + "/Templates/Props/" + name + ".BinaryTemplate") +
               ", \"guid\": " + Q(guid) + ", \"type\": 0, \"class\": \"EntityTemplate\", \"props\": {}}";
    }

    // Runs the independent writer over the files of the description.
    void Write(const std::string& files)
    {
        const std::string json = Root + "/description.json";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the script reads it.
        std::ofstream(json) << "{\"files\": [" << files << "]}";
        const std::string out = RunTestScript("binary_scene_writer.py", "'" + json + "'");
        // The script's output has to mention the temporary directory; otherwise its whole text
        // becomes the failure message.
        ASSERT_NE(out.find(Root), std::string::npos) << out;
    }

    // Writes scenes/<name>.BinaryScene from the scene fields.
    std::string WriteScene(const std::string& name, const std::string& fields)
    {
        const std::string path = Root + "/scenes/" + name + ".BinaryScene";
        Write("{\"kind\": \"scene\", \"path\": " + Q(path) + ", " + fields + "}");
        return path;
    }

    // Loads through the file and returns what was printed.
    std::string Load(const std::string& name, uint32_t loadFlags, uint32_t variation)
    {
        // The name goes in without the extension that WriteScene appends.
        return StderrOf([&] { gEntityManager.LoadBinarySceneFile(name.c_str(), "scenes", loadFlags, 0, variation); });
    }

    // Real path of the temporary directory, without a slash at the end. Valid from SetUp until
    // TearDown removes the tree.
    std::string Root;
};
}  // namespace

// Loads the common scene once with all variations and checks each part of it, including what
// becomes of references to the entity that could not be made.
TEST_F(BinarySceneTest, LoadsEntitiesParentsLayersRootSetsAndTileMap)
{
    WriteScene("Test", SceneFields());
    const std::string err = Load("Test", SCENELOADFLAG_KEEPTILEMAP | SCENELOADFLAG_SEQUENCES, SCENE_ALL_VARIATIONS);
    EXPECT_TRUE(gEntityManager.GetLastLoadSucceeded()) << err;

    // Every record of a known template, whatever its mask.
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), 1u + 6u);
    // The printed form runs the other way from the stored one: byte 0 is 13 and comes last, while
    // the final byte 03 comes first.
    EXPECT_NE(err.find("Unable to find template! Certain objects will be lost! Template GUID: "
                       "03000000-0000-0000-0000-000000000013"),
              std::string::npos)
        << err;
    Entity* parent = gEntityManager.FindEntityByName("Parent");
    Entity* child = gEntityManager.FindEntityByName("Child");
    ASSERT_TRUE(parent && child);
    EXPECT_EQ(gEntityManager.FindEntityByGUID(Guid(G_CHILD)), child);
    // A template's GUID must not find the entities made from it.
    EXPECT_EQ(gEntityManager.FindEntityByGUID(Guid(T_CRATE)), nullptr);
    // The child's record came first: its parent resolved once all existed.
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(parent->GetParent(), gEntityManager.GetRootEntity());
    // The parent's position (10, 0, 10) plus the child's local (1, 2, 3).
    EXPECT_EQ(child->GetGlobalPosition(), Vector(11, 2, 13, 1));
    EXPECT_EQ(child->GetRandomId(), 77u);
    EXPECT_EQ(child->GetRenderingContext(), nullptr);
    EXPECT_STREQ(child->GetTemplateName(), "Crate");
    EXPECT_EQ(child->GetTemplateGUID(), Guid(T_CRATE));
    // OnlyV0 is the record with flags 16. It and OnlyV1 have masks 1 and 2, so both being here
    // shows that loading all variations ignores the mask.
    EXPECT_TRUE(gEntityManager.FindEntityByName("OnlyV0")->IsHidden());
    EXPECT_NE(gEntityManager.FindEntityByName("OnlyV1"), nullptr);
    EXPECT_EQ(gEntityManager.FindEntityByName("Lost"), nullptr);
    // The reference to the lost entity resolves to nothing: under the root.
    Entity* orphan = gEntityManager.FindEntityByName("Orphan");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->GetParent(), gEntityManager.GetRootEntity());
    EXPECT_NE(err.find("Unable to deserialize entity pointer. Guid=05000000-0000-0000-0000-000000000025"),
              std::string::npos);
    // The empty record made an entity with the template's defaults.
    EXPECT_EQ(gEntityManager.GetRootEntity()->GetChildrenCount(), 5);

    // Layers: the child sits on the hidden layer.
    EXPECT_EQ(child->GetLayer(), 2);
    EXPECT_FALSE(child->IsVisibleInGame());
    EXPECT_TRUE(parent->IsVisibleInGame());
    EntityLayer* hidden = gEntityManager.GetLayerSystem()->Root.FindLayerByName("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->GetId(), 2);

    // The root's own settings.
    const SceneEntity* root = gEntityManager.GetSceneRoot();
    EXPECT_EQ(root->SceneTag, "Test");
    // The heights differ from the -25 and 200 of the bounds given in SetUp, so they can only have
    // come from the scene's root block.
    EXPECT_EQ(gEntityManager.GetMinimumHeight(), -10.0f);
    EXPECT_EQ(gEntityManager.GetMaximumHeight(), 150.0f);
    EXPECT_STREQ(root->GetNameText(), "SCENE ROOT");

    // The set, with the lost member gone.
    ASSERT_EQ(gEntityManager.GetEntitySetCount(), 1);
    // The set is stored as "Guards"; sets are found without regard to case.
    EntitySet* set = gEntityManager.FindEntitySet("guards");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GUID, Guid(G_SET));
    // A lost member keeps its place as an empty reference and the set still has three entries, so
    // code that walks a set must be ready for null.
    ASSERT_EQ(set->Entities.Size(), 3);
    EXPECT_EQ(set->Entities[0].Get(), parent);
    EXPECT_EQ(set->Entities[2].Get(), nullptr);

    // The tile map was kept.
    const TileMap* map = gEntityManager.GetTileMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetWidth(), 4u);
    EXPECT_EQ(map->GetHeight(), 3u);
    EXPECT_EQ(map->GetTileSize(), 2.0f);
    EXPECT_TRUE(map->IsFree(1, 1));
    EXPECT_FALSE(map->IsFree(0, 1));
}

// A record is loaded when the mask bit of the chosen variation is set. Mask 1 has bit 0 and
// belongs to variation 0, mask 2 has bit 1 and belongs to variation 1. Variation 5 would need bit
// 5, which neither has, and 255 takes both.
TEST_F(BinarySceneTest, VariationsSelectRecords)
{
    WriteScene("Test", SceneFields());
    const struct
    {
        uint32_t Variation;
        bool V0, V1;
    } cases[] = {{0, true, false}, {1, false, true}, {255, true, true}, {5, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Variation);
        // Each pass loads over the scene of the one before. Without the flag that keeps entities
        // the old scene goes first, which is why OnlyV0 from the first case must be gone in the
        // second.
        Load("Test", 0, c.Variation);
        EXPECT_TRUE(gEntityManager.GetLastLoadSucceeded());
        EXPECT_EQ(gEntityManager.FindEntityByName("OnlyV0") != nullptr, c.V0);
        EXPECT_EQ(gEntityManager.FindEntityByName("OnlyV1") != nullptr, c.V1);
        // Child has the full mask, so it appears in every case, even for variation 5.
        EXPECT_NE(gEntityManager.FindEntityByName("Child"), nullptr);
        // Without load flag 1 the manager keeps no tile map.
        EXPECT_EQ(gEntityManager.GetTileMap(), nullptr);
    }
}

TEST_F(BinarySceneTest, LoadFlagsKeepEntitiesAndTileMaps)
{
    WriteScene("Test", SceneFields());
    // A scene with one entity and no tile map, layers or sets. Its GUID does not occur in the
    // other scene, so the two can be loaded together.
    WriteScene("Bare", "\"root\": {}, \"entities\": [" +
                           Record(T_CRATE, "\"guid\": \"51000000000000000000000000000001\", \"name\": \"Bare\"") + "]");
    Load("Test", SCENELOADFLAG_KEEPTILEMAP, SCENE_ALL_VARIATIONS);
    // Makes sure there is a map to lose; otherwise the null check after the second load would
    // prove nothing.
    ASSERT_NE(gEntityManager.GetTileMap(), nullptr);
    // Flag 4: the scene's entities stay; a scene without a tile map drops it under flag 1.
    gEntityManager.DeleteAllEntitySets();
    Load("Bare", SCENELOADFLAG_KEEPTILEMAP | SCENELOADFLAG_NONEWSCENE, SCENE_ALL_VARIATIONS);
    EXPECT_TRUE(gEntityManager.GetLastLoadSucceeded());
    EXPECT_NE(gEntityManager.FindEntityByName("Parent"), nullptr);
    EXPECT_NE(gEntityManager.FindEntityByName("Bare"), nullptr);
    EXPECT_EQ(gEntityManager.GetTileMap(), nullptr);
    // Without it the scene is emptied first.
    Load("Bare", 0, SCENE_ALL_VARIATIONS);
    EXPECT_EQ(gEntityManager.FindEntityByName("Parent"), nullptr);
    // The root and the entity "Bare".
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), 2u);
}

TEST_F(BinarySceneTest, AMissingFileIsReported)
{
    const std::string err = Load("Nowhere", 0, SCENE_ALL_VARIATIONS);
    // The message gives the mounted directory and the bare name, without the extension.
    EXPECT_NE(err.find("Unable to open file for reading (scenes/Nowhere)"), std::string::npos) << err;
    EXPECT_FALSE(gEntityManager.GetLastLoadSucceeded());
}

// Loads every tested prefix of a valid scene straight from memory. Each must fail as corrupt and
// leave just the root entity.
TEST_F(BinarySceneTest, TruncatedScenesAreRefusedWithoutReadingPastTheBuffer)
{
    const std::vector<char> whole = ReadFile(WriteScene("Test", SceneFields()));
    // Also catches a file that could not be read, which would arrive here empty and let the loop
    // pass without a single check.
    ASSERT_GT(whole.size(), 100u);
    // Goes byte by byte near both ends and in steps of 7 between, to save time. For a file of 1000
    // bytes the cuts are 0 to 40, then 47, 54 and so on up to 943, then each one to 999. The full
    // length is left out, because that scene is valid.
    for (size_t cut = 0; cut < whole.size(); cut += (cut < 40 || whole.size() - cut < 60) ? 1 : 7)
    {
        SCOPED_TRACE(cut);
        // An exact-size heap copy, so any read past the end is caught.
        std::unique_ptr<char[]> bytes(new char[cut ? cut : 1]);
        std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut), bytes.get());
        const std::string err = StderrOf([&] {
            // The loader is told the cut itself, so at cut 0 it gets a size of zero even though
            // one byte was allocated.
            gEntityManager.LoadBinaryScene(bytes.get(), static_cast<uint32_t>(cut),
                                           SCENELOADFLAG_KEEPTILEMAP | SCENELOADFLAG_SEQUENCES, 0,
                                           SCENE_ALL_VARIATIONS);
        });
        EXPECT_FALSE(gEntityManager.GetLastLoadSucceeded());
        EXPECT_NE(err.find("Binary scene is corrupt"), std::string::npos);
        // Nothing of the refused scene stays.
        EXPECT_EQ(gEntityManager.GetLiveEntityCount(), 1u);
        EXPECT_EQ(gEntityManager.GetEntitySetCount(), 0);
    }
}

TEST_F(BinarySceneTest, WrongSizesAreRefused)
{
    // One record "A"; `record` adds to it, `rest` follows the entity list.
    auto scene = [](const std::string& record, const std::string& rest) {
        // Both additions are pasted in as they are, so any that is not empty must begin with its
        // own comma.
        return "\"root\": {}, \"entities\": [" +
               Record(T_CRATE, "\"guid\": \"51000000000000000000000000000001\", \"name\": \"A\"" + record) + "]" +
               rest;
    };
    // The sizes are chosen to be awkward. 65535 by 65535 is 4294836225 tiles, which still fits in
    // 32 bits, against a single stored byte. A width of 70000 exceeds 65535 and is refused as too
    // large even with a height of 1. A map of 4 by 4 has 16 tiles but only 3 bytes.
    const struct
    {
        const char* Label;
        std::string Fields;
        // Part of the text that must be printed, so that a scene refused for some other reason
        // does not pass.
        const char* Message;
    } cases[] = {
        {"record larger than the file", scene(", \"size\": 100000", ""), "entity record"},
        {"more records than the file holds", scene("", ", \"entity_count\": 1000"), "entity record"},
        {"tile map past the end",
         scene("", ", \"tilemap\": {\"width\": 65535, \"height\": 65535, \"tiles\": \"01\"}"), "does not fit"},
        {"tile map too wide", scene("", ", \"tilemap\": {\"width\": 70000, \"height\": 1, \"tiles\": \"01\"}"),
         "too large"},
        {"tile map magic", scene("", ", \"tilemap\": {\"magic\": 1, \"width\": 1, \"height\": 1}"), "magic"},
        {"short tile bytes", scene("", ", \"tilemap\": {\"width\": 4, \"height\": 4, \"tile_bytes\": 3}"),
         "does not fit"},
    };
    // One run of the writer for all of them.
    std::string files;
    int index = 0;
    for (const auto& c : cases)
    {
        // The index makes the file name, Bad0 for the first case, so the loop that loads must run
        // through the cases in the same order from 0.
        files += std::string(index ? ", " : "") + "{\"kind\": \"scene\", \"path\": " +
                 Q(Root + "/scenes/Bad" + std::to_string(index) + ".BinaryScene") + ", " + c.Fields + "}";
        ++index;
    }
    Write(files);
    index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Label);
        const std::string err = Load("Bad" + std::to_string(index++),
                                     SCENELOADFLAG_KEEPTILEMAP | SCENELOADFLAG_SEQUENCES, SCENE_ALL_VARIATIONS);
        EXPECT_FALSE(gEntityManager.GetLastLoadSucceeded());
        EXPECT_NE(err.find(c.Message), std::string::npos) << err;
        EXPECT_NE(err.find("Binary scene is corrupt"), std::string::npos) << err;
        // In the tile map cases the record of "A" is sound and comes before the error, so its
        // absence shows that a late failure also undoes the entities already read.
        EXPECT_EQ(gEntityManager.FindEntityByName("A"), nullptr);
        EXPECT_EQ(gEntityManager.GetTileMap(), nullptr);
    }
}

// Each case is a file whose block sizes or total length disagree with its contents, and the report
// must name the block at fault.
TEST_F(BinarySceneTest, EmptyZeroFilledAndLyingFilesAreRefused)
{
    // Written independently: files that once loaded as an empty scene with
    // no message, since the block sizes were skipped unread and the end of
    // the bytes never checked.
    const std::string one = "\"root\": {}, \"entities\": [" +
                            Record(T_CRATE, "\"guid\": \"51000000000000000000000000000001\", \"name\": \"A\"") + "]";
    // The size 2147483647 is the largest signed 32-bit value, so adding an offset to it in signed
    // arithmetic would overflow. The sizes 3 and 2 lie within the file but end before their block
    // does.
    const struct
    {
        const char* Label;
        std::string File;  // the description's fields after the path
        // Looked for directly after the opening bracket of the report, so it must be the beginning
        // of the reason.
        const char* Message;
    } cases[] = {
        {"empty", "\"kind\": \"zeros\", \"size\": 0", "layer block size"},
        {"zero-filled", "\"kind\": \"zeros\", \"size\": 4096", "layer block"},
        {"layer size past the end", "\"kind\": \"scene\", \"layer_size\": 2147483647, " + one, "layer block size"},
        {"layer size short of its block", "\"kind\": \"scene\", \"layer_size\": 3, " + one, "layer block"},
        {"root size past the end", "\"kind\": \"scene\", \"root_size\": 1000000, " + one, "root block size"},
        {"root size short of its block", "\"kind\": \"scene\", \"root_size\": 2, " + one, "root block"},
        {"bytes after the scene", "\"kind\": \"scene\", \"trailing\": \"00\", " + one, "bytes after the scene"},
    };
    std::string files;
    int index = 0;
    for (const auto& c : cases)
    {
        files += std::string(index ? ", " : "") + "{\"path\": " +
                 Q(Root + "/scenes/Corrupt" + std::to_string(index) + ".BinaryScene") + ", " + c.File + "}";
        ++index;
    }
    Write(files);
    index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Label);
        // Each file is loaded with and without sequences, since the flag changes what is read at
        // the end of the scene but must not change the verdict. The index moves on only after both
        // loads.
        for (const uint32_t flags : {0u, static_cast<uint32_t>(SCENELOADFLAG_SEQUENCES)})
        {
            const std::string err = Load("Corrupt" + std::to_string(index), flags, SCENE_ALL_VARIATIONS);
            EXPECT_FALSE(gEntityManager.GetLastLoadSucceeded());
            EXPECT_NE(err.find(std::string("Binary scene is corrupt (") + c.Message), std::string::npos) << err;
            EXPECT_NE(err.find("; scene not loaded"), std::string::npos) << err;
            EXPECT_EQ(gEntityManager.FindEntityByName("A"), nullptr);
            // Only the root is left.
            EXPECT_EQ(gEntityManager.GetLiveEntityCount(), 1u);
        }
        ++index;
    }
}

// Needs no fixture, because it asks only for the reflected properties and loads nothing.
TEST(SceneNamesTable, ReflectsItsList)
{
    const RTTIPropertyManager* m = RTTI::FindManager("SceneNamesTable");
    ASSERT_NE(m, nullptr);
    // Fatal, so that property 0 is known to exist before it is read.
    ASSERT_EQ(m->GetPropertyCount(), 1);
    EXPECT_STREQ(m->GetProperty(0)->GetName(), "Scene Names");
    EXPECT_EQ(m->GetProperty(0)->GetType(), static_cast<uint32_t>(PROPERTY_DYNARRAY));
}
