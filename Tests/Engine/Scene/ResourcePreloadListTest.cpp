/*
 * Checks that a resource list written by a separate Python script is read back correctly and that
 * preloading from it loads the entries in a fixed class order. The fixture builds a temporary tree
 * with five mounted directories, has the script write a template catalogue, one template and one
 * list into it, and only then starts the managers. One test deserializes the list straight from
 * disk; the others go through the resource manager and judge the result by the captured log and
 * the manager's tables. Each test gets its own tree, which is removed at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestFiles.h"

namespace
{
// The catalogue's stub list, its Props directory and the template file all refer to this one GUID,
// so the three must stay the same for the stub to lead to the file.
const char* const T_CRATE = "11000000000000000000000000000001";

// Wraps a string in quotes for the JSON text but escapes nothing, so it suits only values without
// quotes or backslashes, such as the paths and GUID used here.
std::string Q(const std::string& s) { return "\"" + s + "\""; }

class ResourcePreloadListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = TestSupport::MakeTempDir("brenil_reslist_");
        ASSERT_FALSE(Root.empty());
        for (const char* mount : {"Templates", "scenes", "textures", "animations", "sounds"})
        {
            // The directory must be there before the script writes files below it, so this loop
            // comes ahead of the script run.
            ASSERT_EQ(mkdir((Root + "/" + mount).c_str(), 0777), 0);
            ASSERT_TRUE(FileSystem::MountDirectory(mount, (Root + "/" + mount).c_str()));
        }
        const std::string json = Root + "/description.json";
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes the file before the script opens it. A named stream would need an explicit
        // close first.
        std::ofstream(json)
            << "{\"files\": [{\"kind\": \"catalogue\", \"path\": " << Q(Root + "/Templates/TemplateInfo.Bin")
            << ", \"stubs\": [{\"name\": \"Crate\", \"guid\": " << Q(T_CRATE)
            << ", \"type\": 0}], \"root\": {\"name\": \"Templates\", \"dirs\": [{\"name\": \"Props\", \"stubs\": ["
            << Q(T_CRATE) << "]}]}}, {\"kind\": \"template\", \"path\": "
            << Q(Root + "/Templates/Props/Crate.BinaryTemplate") << ", \"guid\": " << Q(T_CRATE)
            << ", \"type\": 0, \"class\": \"EntityTemplate\", \"props\": {}}, {\"kind\": \"reslist\", \"path\": "
            << Q(Root + "/scenes/Level.ResList")
            << ", \"arrays\": {\"Textures\": [{\"name\": \"wall\", \"parameter\": 3, \"flags\": 256}, "
               "{\"name\": \"floor\"}, {\"name\": \"\"}], "
               "\"Templates\": [{\"name\": \"TEMPLATES/Props/Crate\"}, {\"name\": \"Props/Crate\"}], "
               "\"Fonts\": [{\"name\": \"font1\"}], \"Shaders\": [{\"name\": \"Glow/0.vsh\"}], \"Animations\": [{\"name\": \"walk\"}], "
               "\"Sounds\": [{\"name\": \"bang\"}]}}]}";
        const std::string out = RunTestScript("binary_scene_writer.py", "'" + json + "'");
        // The script's output has to mention the list it wrote; otherwise set-up stops here and
        // shows that output.
        ASSERT_NE(out.find("Level.ResList"), std::string::npos) << out;
        // Start-up messages are captured and dropped. The capture must end within this function,
        // because GoogleTest allows one stderr capture at a time and the tests start their own.
        testing::internal::CaptureStderr();
        ResourceList::InstallPreloader();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // The managers are closed in the reverse of the order in which SetUp started them.
        gTemplateManager.Close();
        gResourceManager.Close();
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    // Looks a name up under the manager's mutex without requesting the resource. True means only
    // that the table has an entry, not that its data loaded: "wall" is listed although its file
    // does not exist.
    bool Listed(uint32_t resourceClass, const char* name)
    {
        ScopedCriticalSection lock(gResourceManager.GetMutex());
        return gResourceManager.GetClassTable(resourceClass)->Find(name) != nullptr;
    }

    std::string Root;
};
}  // namespace

TEST_F(ResourcePreloadListTest, ReadsTheListWrittenByTheIndependentWriter)
{
    FileReader reader((Root + "/scenes/Level.ResList").c_str(), nullptr, nullptr, 0);
    ASSERT_TRUE(reader.IsOpen());
    ResourceList list;
    ASSERT_TRUE(list.SolidDeserializeFromFileReader(reader, SERIALIZATIONFLAG_LOADINGTHREAD));
    // The third entry has an empty name and still counts: reading keeps it as it is.
    ASSERT_EQ(list.Textures.Resources.Size(), 3);
    EXPECT_EQ(list.Textures.Resources[0].Name, "wall");
    EXPECT_EQ(list.Textures.Resources[0].Parameter, 3u);
    EXPECT_EQ(list.Textures.Resources[0].Flags, 256u);
    EXPECT_TRUE(list.Textures.Resources[2].Name.IsEmpty());
    EXPECT_EQ(list.Templates.Resources.Size(), 2);
    EXPECT_EQ(list.Fonts.Resources.Size(), 1);
    EXPECT_EQ(list.Shaders.Resources.Size(), 1);
    EXPECT_EQ(list.Videos.Resources.Size(), 0);

    const RTTIPropertyManager* m = RTTI::FindManager("ResourceList");
    ASSERT_NE(m, nullptr);
    // This is the order in which the properties are registered, not the order of preloading:
    // Textures come before Shaders here, while the preload test expects the shader first.
    const char* names[] = {"Textures", "Shaders", "Templates", "Fonts", "Sounds", "StreamableSounds", "Animations",
                           "Voices", "Videos"};
    // A fatal check, so the loop below does not index past the registered properties if there are
    // fewer than nine.
    ASSERT_EQ(m->GetPropertyCount(), 9);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_STREQ(m->GetProperty(i)->GetName(), names[i]);
        EXPECT_EQ(m->GetProperty(i)->GetType(), static_cast<uint32_t>(PROPERTY_EMBEDDED_OBJECT));
    }
    EXPECT_TRUE(RTTI::FindManager("ResourceEntry")->Inline);
}

TEST_F(ResourcePreloadListTest, PreloadsByClassOrderNotFileOrder)
{
    testing::internal::CaptureStderr();
    gResourceManager.PreloadResourceList("Level", "ResList", "scenes");
    // Both flushes come before the capture ends, so that messages still pending are in the text
    // searched below.
    gResourceManager.Flush();
    GameConsole::Flush();
    const std::string err = testing::internal::GetCapturedStderr();

    // None of these files exist: each load is reported as it happens.
    const size_t shader = err.find("Glow/0.vsh");
    const size_t wall = err.find("Resource loading failed (wall)");
    const size_t floor = err.find("Resource loading failed (floor)");
    const size_t walk = err.find("Resource loading failed (walk)");
    const size_t bang = err.find("Resource loading failed (bang)");
    // These checks must come before the comparisons. npos is the largest size_t, so a missing
    // "bang" message would otherwise pass as coming after "walk".
    ASSERT_NE(wall, std::string::npos) << err;
    ASSERT_NE(floor, std::string::npos) << err;
    ASSERT_NE(walk, std::string::npos) << err;
    ASSERT_NE(bang, std::string::npos) << err;
    ASSERT_NE(shader, std::string::npos) << err;
    // The list file names textures first and shaders after fonts, so the shader being reported
    // before "wall" shows that file order is not followed. Within a class the entries do keep
    // their order: "wall", then "floor".
    EXPECT_LT(shader, wall);
    EXPECT_LT(wall, floor);
    EXPECT_LT(floor, walk);
    EXPECT_LT(walk, bang);

    // Templates come last and only with their prefix (any case); fonts are
    // read, not loaded.
    EntityTemplateStub* stub = gTemplateManager.GetRoot()->FindStubByPath("Props/Crate");
    ASSERT_NE(stub, nullptr);
    ASSERT_NE(stub->Template, nullptr);
    EXPECT_TRUE(stub->Template->__IsLoaded());
    EXPECT_FALSE(Listed(RESOURCECLASS_FONT, "font1"));
    EXPECT_TRUE(Listed(RESOURCECLASS_TEXTURE, "wall"));
    // The list's flags reach the resource.
    Resource* wallTexture = gResourceManager.GetResource(RESOURCECLASS_TEXTURE, "wall", 0, false, 0);
    ASSERT_NE(wallTexture, nullptr);
    EXPECT_EQ(wallTexture->GetFlags() & 256u, 256u);
    wallTexture->Release();
}

TEST_F(ResourcePreloadListTest, AMissingListIsReported)
{
    testing::internal::CaptureStderr();
    gResourceManager.PreloadResourceList("Nothing", "ResList", "scenes");
    gResourceManager.Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    // The reported path is put together from the three arguments as directory, name and extension.
    EXPECT_NE(err.find("Cannot preload resource list from scenes/Nothing.ResList"), std::string::npos) << err;
}
