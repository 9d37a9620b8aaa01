// Scene-parameter boxes over a running renderer: activation with the
// template's attack time, override mode and the scene's default box, the
// reset flag, the UI parameters and the once-only copy of the mobile values.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "Core/FileSystem.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/TestFiles.h"
#include "Engine/Scene/SceneParametersEntity.h"
#include "Engine/Scene/SceneParametersTemplate.h"
#include "Tests/Engine/Scene/SceneLookTestSupport.h"

using SceneLookTestSupport::SceneLookTest;

// The store's defaults have exposition 1, so a blend towards this box's 3 reads 1 at its start, 2
// halfway and 3 at the end.
TEST_F(SceneLookTest, ActivateBlendsOverTheAttackTimeAndBecomesTheDefault)
{
    SceneEntity* root = gEntityManager.GetSceneRoot();
    SceneParametersEntity* box = MakeBox(MakeTemplate(3.0f), 1);
    Frame(100.0);
    box->Activate();  // flags 0, seconds -1: the template's attack time (1 s)
    // The flush waits for the render tasks before the store is read. The clocks have not moved
    // since the frame at 100 s, so the blend is running but still shows its starting value.
    Flush();
    EXPECT_EQ(root->ActiveSceneParamBox, box->GetGUID());
    EXPECT_TRUE(gSceneParameters.IsBlending());
    EXPECT_FLOAT_EQ(CurrentExposition(), 1.0f);
    // Half of the one-second attack time: 1 + 0.5 * (3 - 1) = 2.
    Frame(100.5);
    EXPECT_NEAR(gSceneParameters.GetBlendValue(), 0.5f, 1e-3f);
    EXPECT_NEAR(CurrentExposition(), 2.0f, 1e-2f);
    // A hundredth past the end of the blend, so rounding in the ticks cannot leave it running.
    Frame(101.01);
    EXPECT_FALSE(gSceneParameters.IsBlending());
    EXPECT_FLOAT_EQ(CurrentExposition(), 3.0f);

    // A template with another attack time, and seconds 0: at once.
    SceneParametersTemplate* slow = MakeTemplate(5.0f);
    // Set after MakeTemplate has built the set and without another OnPropertyChanged; the half-way
    // value expected below shows that the activation still uses 4 s.
    slow->AttackTime = 4.0f;
    SceneParametersEntity* other = MakeBox(slow, 2);
    other->Activate(0, -1.0f);
    Flush();
    Frame(103.01);  // half of the 4 s that began at 101.01
    EXPECT_NEAR(gSceneParameters.GetBlendValue(), 0.5f, 1e-3f);
    // Zero seconds replaces the blend that is still half done: after the flush the look is this
    // box's 3 without a further frame.
    box->Activate(0, 0.0f);
    Flush();
    EXPECT_FALSE(gSceneParameters.IsBlending());
    EXPECT_FLOAT_EQ(CurrentExposition(), 3.0f);
}

TEST_F(SceneLookTest, OverrideKeepsTheDefaultBoxAndTheDefaultComesBack)
{
    SceneEntity* root = gEntityManager.GetSceneRoot();
    SceneParametersEntity* scene = MakeBox(MakeTemplate(3.0f), 1);
    SceneParametersEntity* flash = MakeBox(MakeTemplate(8.0f), 2);
    scene->Activate(0, 0.0f);
    // Override mode puts 8 in force but leaves ActiveSceneParamBox on the first box, which is how
    // the default can be found again later.
    flash->Activate(ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE, 0.0f);
    Flush();
    EXPECT_EQ(root->ActiveSceneParamBox, scene->GetGUID());
    EXPECT_TRUE(gSceneParameters.IsOverrideActive());
    EXPECT_FLOAT_EQ(gSceneParameters.GetActiveParams()->Postprocess.Exposition, 8.0f);

    // No box is passed: the default one is found through the GUID in the scene root. The kill flag
    // ends the override in the same call, so the active parameters go from 8 back to 3.
    SceneParametersEntity::ActivateDefaultSceneParams(ACTIVATESCENEPARAMSETFLAG_KILLOVERRIDEMODEIFANY, 0.0f);
    Flush();
    EXPECT_FALSE(gSceneParameters.IsOverrideActive());
    EXPECT_FLOAT_EQ(gSceneParameters.GetActiveParams()->Postprocess.Exposition, 3.0f);

    // The second way out of an override. There is no flush between the two calls, so they have to
    // take effect in the order they were made.
    flash->Activate(ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE, 0.0f);
    SceneParametersEntity::DeactivateOverrideParams();
    Flush();
    EXPECT_FALSE(gSceneParameters.IsOverrideActive());

    // Without a live default box only the reset flag acts.
    flash->Activate(0, 0.0f);
    // The activation with flags 0 had made flash the default box. A default-constructed GUID now
    // names no live box, while the look of 8 stays in force.
    root->ActiveSceneParamBox = SimpleGUID();
    SceneParametersEntity::ActivateDefaultSceneParams(0, 0.0f);
    Flush();
    EXPECT_FLOAT_EQ(CurrentExposition(), 8.0f);
    // Reset works without a box: the exposition falls from 8 to the defaults' 1.
    SceneParametersEntity::ActivateDefaultSceneParams(ACTIVATESCENEPARAMSETFLAG_RESET, 0.0f);
    Flush();
    EXPECT_FLOAT_EQ(CurrentExposition(), 1.0f);
}

TEST_F(SceneLookTest, ResetJumpsToTheDefaultsBeforeTheBlend)
{
    SceneParametersEntity* first = MakeBox(MakeTemplate(5.0f), 1);
    SceneParametersEntity* second = MakeBox(MakeTemplate(3.0f), 2);
    Frame(100.0);
    first->Activate(0, 0.0f);
    Flush();
    ASSERT_FLOAT_EQ(CurrentExposition(), 5.0f);
    second->Activate(ACTIVATESCENEPARAMSETFLAG_RESET, 2.0f);
    Flush();
    // The blend starts from the defaults (1), not from the look in use (5).
    EXPECT_FLOAT_EQ(CurrentExposition(), 1.0f);
    // One of the two seconds has passed: 1 + 0.5 * (3 - 1) = 2. A blend that had started from the
    // old look would read 4 here, so this frame tells the two apart.
    Frame(101.0);
    EXPECT_NEAR(CurrentExposition(), 2.0f, 1e-2f);
    Frame(102.01);
    EXPECT_FLOAT_EQ(CurrentExposition(), 3.0f);
}

TEST_F(SceneLookTest, TemplateWithoutASetActivatesNothing)
{
    // Built by hand, because MakeTemplate calls OnPropertyChanged and so would give the template a
    // set.
    Templates.emplace_back(new SceneParametersTemplate());
    SceneParametersTemplate* bare = Templates.back().get();
    EXPECT_EQ(bare->GetRenderingSet(), nullptr);
    SceneParametersEntity* box = MakeBox(MakeTemplate(4.0f), 1);
    box->Activate(0, 0.0f);
    // With no rendering set both calls must leave the store alone, so the 4 put in force by the
    // box stays.
    bare->Activate(0, 0.0f);
    bare->ApplyAsUIParams();
    Flush();
    EXPECT_FLOAT_EQ(CurrentExposition(), 4.0f);
}

TEST_F(SceneLookTest, TheProjectsUITemplateFollowsItsEdits)
{
    // Collects the changed property names, each followed by a semicolon, so one string shows which
    // notifications came and how often. A null name is recorded as "(all)".
    struct Listener : ProjectConfigListener
    {
        void OnProjectConfigChanged(ProjectConfig*, const char* name) override
        {
            Names += std::string(name ? name : "(all)") + ";";
        }
        std::string Names;
    } listener;
    // The project config is global and outlives the test, so its GUID is put back at the end. The
    // checks in between are EXPECTs, which carry on after a failure, so the restore is still
    // reached.
    const SimpleGUID savedUI = gProjectConfig.UISceneParamTemplate;
    SceneParametersTemplate* ui = MakeTemplate(6.0f);
    // The config refers to its UI template by GUID, so the template needs one of its own before it
    // can be recognised as the project's.
    ui->GUID.Bytes[0] = 0x0B;
    gProjectConfig.UISceneParamTemplate = ui->GUID;
    gProjectConfig.AddListener(&listener);

    ui->ApplyAsUIParams();
    Flush();
    EXPECT_FLOAT_EQ(gSceneParameters.GetUIParams()->Postprocess.Exposition, 6.0f);
    ui->Exposition = 2.5f;
    // The edit takes effect through OnPropertyChanged. Because the GUID matches the config's, the
    // new look also becomes the UI parameters, with no second call of ApplyAsUIParams.
    ui->OnPropertyChanged("Exposition");
    Flush();
    EXPECT_FLOAT_EQ(gSceneParameters.GetUIParams()->Postprocess.Exposition, 2.5f);
    // One entry for the apply and the edit together; a second notification would lengthen the
    // string.
    EXPECT_EQ(listener.Names, "UI scene param template;");

    // Another template's edit leaves the UI parameters alone.
    SceneParametersTemplate* other = MakeTemplate(7.0f);
    other->OnPropertyChanged("Exposition");
    Flush();
    EXPECT_FLOAT_EQ(gSceneParameters.GetUIParams()->Postprocess.Exposition, 2.5f);

    // The listener lives on this test's stack, so it must leave the global config before the test
    // returns.
    gProjectConfig.RemoveListener(&listener);
    gProjectConfig.UISceneParamTemplate = savedUI;
}

TEST(SceneParametersTemplate, CopiesTheMobileValuesOnceAfterALoad)
{
    SceneParametersTemplate t;
    t.IPad2SquareContrastFactor = 0.25f;
    t.IPad2Brightness = 1.5f;
    t.FakeDiffuseNormalScale = 0.75f;
    t.MobileFOVRoomDarkColor = HDRColor(10, 20, 30, 40, 2.0f);
    // Stands in for a load. The mark is still false, so the four mobile values are copied into the
    // iOS fields, the mark is set and the rendering set is built.
    t.OnAfterDeserialize(SERIALIZATIONFLAG_LOADINGTHREAD);
    EXPECT_TRUE(t.IOSSpecificValuesInitialized);
    EXPECT_EQ(t.IOSSquareContrastFactor, 0.25f);
    EXPECT_EQ(t.IOSBrightness, 1.5f);
    EXPECT_EQ(t.IOSFakeDiffuseNormalScale, 0.75f);
    EXPECT_EQ(t.IOSFOVRoomDarkColor, HDRColor(10, 20, 30, 40, 2.0f));
    EXPECT_NE(t.GetRenderingSet(), nullptr);

    // Marked data keeps its own values.
    t.IOSBrightness = 0.5f;
    // If the copy ran again, the iOS brightness would go back from 0.5 to the mobile 1.5.
    t.OnAfterDeserialize(0);
    EXPECT_EQ(t.IOSBrightness, 0.5f);
}

// Stored templates from the independent writer: one saved before the iOS
// values existed (mark false) and one saved with its own iOS values.
TEST(SceneParametersTemplate, StoredTemplatesCopyTheMobileValuesOnlyWithoutTheMark)
{
    // Mounts are global. Starting with none means Templates can only resolve to the temporary
    // directory mounted below.
    FileSystem::UnmountAll();
    const std::string root = TestSupport::MakeTempDir("brenil_spt_");
    ASSERT_FALSE(root.empty());
    ASSERT_EQ(mkdir((root + "/Templates").c_str(), 0777), 0);
    ASSERT_TRUE(FileSystem::MountDirectory("Templates", (root + "/Templates").c_str()));
    const char* const oldGuid = "5c0000000000000000000000000000a1";
    const char* const newGuid = "5c0000000000000000000000000000a2";
    // Both templates store these same mobile values, so any difference in their iOS values after
    // loading comes from the mark and from what was stored for iOS.
    const std::string mobile = "\"iPad2 square contrast factor\": 0.25, \"iPad2 brightness\": 1.5, "
                               "\"Fake diffuse normal scale\": 0.75, \"Mobile FOV Room Dark Color\": [10, 20, 30, 40, 2.0], "
                               "\"Exposition\": 2.0";
    // The catalogue lists both templates and the root folder that holds them; each template then
    // has a file of its own. The GUIDs tie these together and must agree in all three places.
    const std::string description =
        "{\"files\": [{\"kind\": \"catalogue\", \"path\": \"" + root + "/Templates/TemplateInfo.Bin\", "
        "\"stubs\": [{\"name\": \"OldLook\", \"guid\": \"" + oldGuid + "\", \"type\": 9}, "
        "{\"name\": \"NewLook\", \"guid\": \"" + newGuid + "\", \"type\": 9}], "
        "\"root\": {\"name\": \"Templates\", \"stubs\": [\"" + oldGuid + "\", \"" + newGuid + "\"]}}, "
        "{\"kind\": \"template\", \"path\": \"" + root + "/Templates/OldLook.BinaryTemplate\", \"guid\": \"" +
        oldGuid + "\", \"type\": 9, \"class\": \"SceneParametersTemplate\", \"props\": {" + mobile + "}}, "
        "{\"kind\": \"template\", \"path\": \"" + root + "/Templates/NewLook.BinaryTemplate\", \"guid\": \"" +
        newGuid + "\", \"type\": 9, \"class\": \"SceneParametersTemplate\", \"props\": {" + mobile +
        ", \"iOS brightness\": 0.5, \"iOS specific values initialized\": true}}]}";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the script reads the file.
    std::ofstream(root + "/description.json") << description;
    const std::string out = TestSupport::RunTestScript("template_writer.py", "'" + root + "/description.json'");
    ASSERT_NE(out.find("OldLook"), std::string::npos) << out;

    // Messages from loading are kept back and shown only if one of the templates is not found.
    testing::internal::CaptureStderr();
    gResourceManager.Init(true);
    gTemplateManager.Init(true);
    EntityTemplate* loadedOld = gTemplateManager.FindTemplateByName("OldLook", true);
    EntityTemplate* loadedNew = gTemplateManager.FindTemplateByName("NewLook", true);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(loadedOld, nullptr) << log;
    ASSERT_NE(loadedNew, nullptr) << log;
    // static_cast checks nothing at run time, so the class name is compared before the cast below.
    ASSERT_STREQ(loadedOld->GetClassName(), "SceneParametersTemplate");
    const SceneParametersTemplate& old = *static_cast<SceneParametersTemplate*>(loadedOld);
    EXPECT_FLOAT_EQ(old.Exposition, 2.0f);
    EXPECT_TRUE(old.IOSSpecificValuesInitialized);
    EXPECT_FLOAT_EQ(old.IOSSquareContrastFactor, 0.25f);
    EXPECT_FLOAT_EQ(old.IOSBrightness, 1.5f);
    EXPECT_FLOAT_EQ(old.IOSFakeDiffuseNormalScale, 0.75f);
    EXPECT_EQ(old.IOSFOVRoomDarkColor, HDRColor(10, 20, 30, 40, 2.0f));
    EXPECT_NE(old.GetRenderingSet(), nullptr);

    const SceneParametersTemplate& marked = *static_cast<SceneParametersTemplate*>(loadedNew);
    EXPECT_TRUE(marked.IOSSpecificValuesInitialized);
    EXPECT_FLOAT_EQ(marked.IOSBrightness, 0.5f);
    // The mobile factor of 0.25 was stored but not copied, because the mark is set. The factor and
    // the colour had no iOS value in the file, so they keep the defaults of a new template.
    EXPECT_FLOAT_EQ(marked.IOSSquareContrastFactor, 0.0f);
    EXPECT_EQ(marked.IOSFOVRoomDarkColor, HDRColor(0, 0, 0, 191, 1.0f));

    // The references above point at templates the manager loaded, so the last reads come before it
    // closes. The managers close in the reverse order of their Init calls.
    testing::internal::CaptureStderr();
    gTemplateManager.Close();
    gResourceManager.Close();
    testing::internal::GetCapturedStderr();
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(root);
}
