/*
 * Checks that compiled sample data can be mounted, loaded and read back: a scene with its
 * entities, sets, compounds and tile map, a preload list, the project settings and the system
 * textures. The fixture mounts the packed containers and starts the global resource, template and
 * entity managers before each test, then closes them and unmounts after it. Those managers and the
 * mounts are process-wide, so the tests rely on that pairing to stay independent. Without
 * BRENIL_SAMPLE_DATA_DIR no test here is compiled.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/CompoundEntity.h"
#include "Engine/Scene/EntitySet.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Behaviour/TileMap.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
// The compiled sample data set, mounted from its containers as the device
// mounts its packs.
class SampleDataTest : public testing::Test
{
protected:
    // The mounts come first, then resources, templates and entities. A failed mount ends SetUp at
    // its ASSERT; GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        // Mounts outlive a test, so whatever an earlier test in this process left mounted goes
        // first.
        FileSystem::UnmountAll();
        const struct
        {
            // The name readers pass to open files from the container. It differs from File just
            // for the textures, where "textures" is served by textures-pvr.dat.
            const char* Name;
            const char* File;
            uint32_t Index;
        } packs[] = {{"common", "common", 1}, {"scenes", "scenes", 2}, {"templates", "templates", 4},
                     {"textures", "textures-pvr", 8}};
        for (const auto& pack : packs)
            ASSERT_TRUE(FileSystem::MountContainer(
                pack.Name, (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/" + pack.File + ".dat").c_str(), pack.Index,
                0x5BD1E995, 8))
                << pack.Name;
        // Start-up messages are captured and dropped. GoogleTest allows one stderr capture at a
        // time, so each must be ended before the next begins.
        testing::internal::CaptureStderr();
        ResourceList::InstallPreloader();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        gEntityManager.Clear();
        // The box runs from -64 to 64 in x and z, and the last argument is 16: the same numbers as
        // the world range and cell the project settings test expects.
        gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 16.0f);
        testing::internal::GetCapturedStderr();
    }
    // Takes things down in the reverse of SetUp's order: entities, then templates, then resources,
    // and the containers last.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gTemplateManager.Close();
        gResourceManager.Close();
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
    }

    // Returns what the load printed, not whether it worked: callers ask GetLastLoadSucceeded for
    // that. It captures stderr itself, so it must not be called inside another capture.
    std::string Load(uint32_t variation)
    {
        testing::internal::CaptureStderr();
        gEntityManager.LoadBinarySceneFile("SampleShelter", "scenes", SCENELOADFLAG_KEEPTILEMAP, 0, variation);
        // Flushed before the capture ends, so that pending console text lands in the returned
        // string.
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }
};
}  // namespace

TEST_F(SampleDataTest, TheSampleSceneLoadsFromItsContainers)
{
    const std::string err = Load(0);
    ASSERT_TRUE(gEntityManager.GetLastLoadSucceeded()) << err;
    // A load can report success and still have printed a complaint, so the text is checked as
    // well.
    EXPECT_EQ(err.find("Unable to"), std::string::npos) << err;

    Entity* shelter = gEntityManager.FindEntityByName("Shelter");
    Entity* crate = gEntityManager.FindEntityByName("Crate02");
    Entity* lamp = gEntityManager.FindEntityByName("Lamp");
    // Fatal, because the pointers are dereferenced from here on.
    ASSERT_TRUE(shelter && crate && lamp);
    EXPECT_STREQ(shelter->GetLuaClassName(), "Room");
    EXPECT_STREQ(crate->GetTemplateFullName(false), "Props/Crate");
    EXPECT_EQ(crate->GetParent(), shelter);
    EXPECT_EQ(lamp->GetParent(), shelter);
    // 2.4 has no exact float value, hence the tolerance; the crate's whole-number position below
    // is compared exactly.
    EXPECT_NEAR(lamp->GetGlobalPosition().y, 2.4f, 1e-5f);
    EXPECT_EQ(crate->GetGlobalPosition(), Vector(-4, 1, 2, 1));
    EXPECT_TRUE(crate->IsVisibleInTacticalView());
    EXPECT_FALSE(shelter->IsVisibleInTacticalView());
    EXPECT_EQ(crate->GetLocalBoundingBox().Max, Vector(0.5f, 1, 0.5f, 1));
    // Only variation 1 has the crate outside.
    EXPECT_EQ(gEntityManager.FindEntityByName("CrateOutside"), nullptr);

    EXPECT_EQ(gEntityManager.GetSceneRoot()->SceneTag, "SampleShelter");
    EXPECT_EQ(gEntityManager.GetMaximumHeight(), 60.0f);
    EntitySet* supplies = gEntityManager.FindEntitySet("Supplies");
    ASSERT_NE(supplies, nullptr);
    ASSERT_EQ(supplies->Entities.Size(), 2);
    EXPECT_EQ(supplies->Entities[1].Get(), crate);
    ASSERT_EQ(crate->GetSetsCount(), 1);
    EXPECT_STREQ(crate->GetSetName(0), "Supplies");

    // The store room compound: its children come from the binary templates,
    // the shelf being a compound of its own.
    auto* store = dynamic_cast<CompoundEntity*>(gEntityManager.FindEntityByName("StoreRoom"));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetParent(), shelter);
    // The count is fatal since the children are then fetched by index, which also pins their
    // order.
    ASSERT_EQ(store->GetChildrenCount(), 3);
    EXPECT_STREQ(store->GetChild(0)->GetNameText(), "~Crate");
    EXPECT_STREQ(store->GetChild(1)->GetNameText(), "~Shelf");
    EXPECT_STREQ(store->GetChild(2)->GetNameText(), "~WorkLamp");
    Entity* shelf = store->GetChild(1);
    ASSERT_EQ(shelf->GetChildrenCount(), 1);
    ASSERT_EQ(shelf->GetChild(0)->GetChildrenCount(), 1);
    EXPECT_STREQ(shelf->GetChild(0)->GetChild(0)->GetNameText(), "~Top");
    EXPECT_EQ(shelf->GetChild(0)->GetChild(0)->GetGlobalPosition(), Vector(4.5f, 1, -2, 1));
    EXPECT_FALSE(shelf->GetChild(0)->GetChild(0)->GetGUID().IsZero());
    store->OnInit();
    // Checked after OnInit; the crate, still visible, shows that not every child gets hidden.
    EXPECT_TRUE(store->GetChild(2)->IsHidden());
    EXPECT_FALSE(store->GetChild(0)->IsHidden());
    const TileMap* map = gEntityManager.GetTileMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetWidth(), 8u);
    EXPECT_EQ(map->GetHeight(), 6u);
    EXPECT_TRUE(map->IsFree(1, 1));
    // Tile (3, 2) lies inside the 8 by 6 map, so it is blocked by its content and not by being out
    // of range.
    EXPECT_FALSE(map->IsFree(3, 2));

    Load(1);
    EXPECT_NE(gEntityManager.FindEntityByName("CrateOutside"), nullptr);
    EXPECT_NE(gEntityManager.FindEntityByName("Crate01"), nullptr);
}

TEST_F(SampleDataTest, ThePreloadListLoadsTheScenesTemplates)
{
    testing::internal::CaptureStderr();
    gResourceManager.PreloadResourceList("SampleShelter", "ResList", "scenes");
    // Flushed before the log and the templates are looked at.
    gResourceManager.Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Cannot preload"), std::string::npos) << err;
    for (const char* path : {"Shelter/Room", "Props/Crate", "Props/Lamp"})
    {
        // Three stages are told apart: the path has a stub, the stub has a template, the template
        // is loaded. The first two are fatal because the next one dereferences their result.
        EntityTemplateStub* stub = gTemplateManager.GetRoot()->FindStubByPath(path);
        ASSERT_NE(stub, nullptr) << path;
        ASSERT_NE(stub->Template, nullptr) << path;
        EXPECT_TRUE(stub->Template->__IsLoaded()) << path;
    }
}

TEST_F(SampleDataTest, TheProjectSettingsCompiledToASolidFile)
{
    FileReader reader("Project.ConfigBin", nullptr, "common", 0);
    ASSERT_TRUE(reader.IsOpen());
    ProjectConfig config;
    ASSERT_TRUE(config.SolidDeserializeFromFileReader(reader, 0));
    EXPECT_EQ(config.GetWorldRange(), 64.0f);
    EXPECT_EQ(config.GetWorldCell(), 16.0f);
    // The UI properties the sample recipes' texts show are known to it.
    bool listed = false;
    // An empty list leaves listed false, so it fails the test too.
    for (const NameString& name : config.UIPropertyNames)
        listed = listed || name == NameString("TradingScreen_TraderOfferComment");
    EXPECT_TRUE(listed);
}

// The textures the shader manager loads at start-up are compiled from their
// PNG sources into the "textures-pvr" container, in their subfolder.
TEST_F(SampleDataTest, TheSystemTexturesArePacked)
{
    ASSERT_TRUE(FileSystem::MountContainer(
        "textures", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/textures-pvr.dat").c_str(), 3, 0x5BD1E995, 8));
    const struct
    {
        const char* Name;
        uint32_t Size;
    } textures[] = {{"System/White_4x4$cxy", 4}, {"System/Gray_4x4$cxy", 4}, {"System/SteamAvatar0", 64},
                    {"System/SteamAvatar1", 64}};
    for (const auto& texture : textures)
    {
        FileReader reader(texture.Name, "texture", "textures", 0);
        ASSERT_TRUE(reader.IsOpen()) << texture.Name;
        // The first eight bytes are read as two 32-bit values, and both must equal Size: 64 and 64
        // for System/SteamAvatar0.
        uint32_t header[2] = {};
        ASSERT_TRUE(reader.Read(header, sizeof(header))) << texture.Name;
        EXPECT_EQ(header[0], texture.Size) << texture.Name;
        EXPECT_EQ(header[1], texture.Size) << texture.Name;
    }
}

#endif
