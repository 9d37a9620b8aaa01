// The sample data set's meshes, converted from their interchange files by
// the data compiler: the terminal prop with its scrolling screen and the
// skinned sentry with its hierarchy and animation files.
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
class SampleMeshDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        const std::string data = std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/";
        ASSERT_TRUE(FileSystem::MountDirectory("templates", (data + "templates").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("animations", (data + "animations").c_str()));
        testing::internal::CaptureStderr();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gTemplateManager.Close();
        gResourceManager.Close();
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
    }

    MeshTemplate* Load(const char* path, std::string& log)
    {
        testing::internal::CaptureStderr();
        EntityTemplate* t = gTemplateManager.FindTemplateByName(path, true);
        GameConsole::Flush();
        log = testing::internal::GetCapturedStderr();
        return t && t->IsMeshTemplate() ? static_cast<MeshTemplate*>(t) : nullptr;
    }
};
}  // namespace

TEST_F(SampleMeshDataTest, TheTerminalHasAScrollingScreen)
{
    std::string log;
    MeshTemplate* t = Load("Props/Terminal", log);
    ASSERT_NE(t, nullptr) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    const MeshTemplateRenderingData* d = t->GetActiveRenderingData();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->VertexCount, 24u);  // six faces of four corners
    EXPECT_EQ(d->PrimitiveCount, 12u);
    EXPECT_EQ(d->BoneCount, 0u);
    EXPECT_EQ(t->GetHierarchy(0), nullptr);
    ASSERT_EQ(d->ShaderPresetDefinitions.Size(), 1);
    const MeshTemplateDrawCallDefinition& call = d->ShaderPresetDefinitions[0].DrawCallDefinitions[0];
    EXPECT_STREQ(call.ShaderFamilyName.GetTextSafe(), "Mesh");
    EXPECT_TRUE(call.DrawCallFlags & DRAWCALLFLAG_SCROLLING_MAPPING);
    EXPECT_EQ(call.MappingScrollSpeed.y, 0.25f);
    EXPECT_EQ(call.PrimitiveCount, 12u);
    EXPECT_EQ(t->StaticBoundingBox.Max.y, 1.2f);
}

TEST_F(SampleMeshDataTest, TheSentryIsSkinnedAndItsPosesBuildARifleMode)
{
    std::string log;
    MeshTemplate* t = Load("Chars/Sentry", log);
    ASSERT_NE(t, nullptr) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    const MeshTemplateRenderingData* d = t->GetActiveRenderingData();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->BoneCount, 3u);
    EXPECT_EQ(d->CollisionVertexType, uint32_t(MESHVERTEX_FLOAT3 | MESHVERTEX_INFLUENCES));
    const MeshHierarchy* h = t->GetHierarchy(0);
    ASSERT_NE(h, nullptr);
    EXPECT_GE(h->FindNode(NameString("head")), 0);
    EXPECT_EQ(h->FindTreeNode(NameString("root")), 0);
    DynArray<NameString> bones;
    h->CollectNodeNames(bones, true);
    ASSERT_EQ(bones.Size(), 3);
    EXPECT_STREQ(bones[0].GetTextSafe(), "root");

    // The animation files of the sentry, and the targeting mode they make.
    const char* poses[] = {"targeting-rifle-center", "targeting-rifle-down", "targeting-rifle-left",
                           "targeting-rifle-right", "targeting-rifle-up"};
    for (const char* pose : poses)
    {
        t->Animations.Resize(t->Animations.Size() + 1);
        MeshTemplateAnimationPreset& preset = t->Animations.Last().DefaultPreset;
        preset.Name = NameString(pose);
        preset.FileName = NameString(pose);
    }
    t->BuildAnimationIndexSpace();
    testing::internal::CaptureStderr();
    t->LoadAnimationResources(true);
    t->BuildTargetingModes(true);
    log = testing::internal::GetCapturedStderr();
    for (const MeshTemplateAnimationDefinition& definition : t->Animations)
    {
        ResourceAnimation* animation = definition.DefaultPreset.GetLoadedAnimation();
        ASSERT_NE(animation, nullptr);
        EXPECT_TRUE(animation->__IsLoaded()) << log;
        EXPECT_EQ(animation->GetAnimation().CurveCount, 2u);
    }
    ASSERT_EQ(t->GetTargetingModes().Size(), 1);
    const MeshTemplateTargetingMode& mode = t->GetTargetingModes()[0];
    EXPECT_STREQ(mode.Name.GetTextSafe(), "rifle");
    for (int direction = 0; direction < MESHANIMATIONTARGETING_MAX; ++direction)
        EXPECT_EQ(mode.KeyRanges[direction].End - mode.KeyRanges[direction].First, 2) << direction;
    t->Animations.Clear();
}

#endif
