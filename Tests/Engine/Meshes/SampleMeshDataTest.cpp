// The sample data set's meshes, converted from their interchange files by
// the data compiler: the terminal prop with its scrolling screen, the
// skinned sentry with its hierarchy and animation files, and the sample
// family's skinned body with its locomotion set.
#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
class SampleMeshDataTest : public MeshFixtures::SampleTemplates
{
protected:
    // Requests every animation file the template's definitions name; each
    // must load with more than minCurves curves.
    static void ExpectEveryAnimationLoads(MeshTemplate* t, uint32_t minCurves)
    {
        testing::internal::CaptureStderr();
        t->LoadAnimationResources(true);
        const std::string log = testing::internal::GetCapturedStderr();
        for (const MeshTemplateAnimationDefinition& definition : t->Animations)
        {
            ResourceAnimation* animation = definition.DefaultPreset.GetLoadedAnimation();
            ASSERT_NE(animation, nullptr);
            EXPECT_TRUE(animation->__IsLoaded()) << log;
            EXPECT_GT(animation->GetAnimation().CurveCount, minCurves) << definition.GetName().GetTextSafe();
        }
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

    // The template file's animation definitions name the converted animation
    // files; the load requests them and builds the targeting mode of the poses.
    EXPECT_STREQ(t->ImportedFromFile, "Sentry.gltf");
    EXPECT_EQ(t->PlayerCollisionType, 0u);  // a character never counts among the walls
    // The patrol's presets, then what the sample's actions, talks and close
    // combat name on the clips the body has.
    ASSERT_EQ(t->Animations.Size(), 65);
    EXPECT_EQ(t->GetAnimationCount(), 66);
    // The walk, the run and the alarm are the patrol loop, the look-around
    // the idle: the movement and the behaviour find them by those names.
    for (const char* name : {"walk", "walk-up", "walk-down", "run", "patrol-idle", "idle-idle"})
        EXPECT_GE(t->FindAnimation(name, nullptr), 0) << name;
    ASSERT_EQ(t->BaseAnimationsTags.Size(), 1);
    EXPECT_STREQ(t->BaseAnimationsTags[0].GetTextSafe(), "sentry");
    // Wounded sentries fall back to the injured idle through the preset tree.
    const MeshTemplateAnimationPreset* idle = t->FindPreset("idle", "wounded");
    ASSERT_NE(idle, nullptr);
    EXPECT_STREQ(idle->Name.GetTextSafe(), "injured");
    EXPECT_EQ(idle->Time, 2.0f);
    // The definitions are kept in name order: the poses follow one another.
    auto indexOf = [&](const char* name) {
        for (int32_t i = 0; i < static_cast<int32_t>(t->Animations.Size()); ++i)
            if (std::strcmp(t->Animations[i].GetName().GetTextSafe(), name) == 0)
                return i;
        return -1;
    };
    const int32_t idleDefinition = indexOf("idle");
    ASSERT_GE(idleDefinition, 0);
    const int32_t injured = t->FindAnimation("idle", "injured");
    ASSERT_GE(injured, 0);
    EXPECT_EQ(injured, indexOf("idle-idle"));
    EXPECT_EQ(t->Animations[idleDefinition].DefaultPreset.FindEventTime(NameString("Look"), -1.0f), 0.5f);
    const char* poses[] = {"targeting-rifle-center", "targeting-rifle-down", "targeting-rifle-left",
                           "targeting-rifle-right", "targeting-rifle-up"};
    const int32_t firstPose = indexOf(poses[0]);
    ASSERT_GE(firstPose, 0);
    ASSERT_LE(firstPose + 5, static_cast<int32_t>(t->Animations.Size()));
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(t->Animations[firstPose + i].GetName().GetTextSafe(), poses[i]);
    EXPECT_GE(indexOf("patrol"), 0);
    ExpectEveryAnimationLoads(t, 0);
    ASSERT_EQ(t->GetTargetingModes().Size(), 1);
    const MeshTemplateTargetingMode& mode = t->GetTargetingModes()[0];
    EXPECT_STREQ(mode.Name.GetTextSafe(), "rifle");
    for (int direction = 0; direction < MESHANIMATIONTARGETING_MAX; ++direction)
        EXPECT_EQ(mode.KeyRanges[direction].End - mode.KeyRanges[direction].First, 2) << direction;
}


TEST_F(SampleMeshDataTest, TheFamilysBodyIsSkinnedToEightJointsAndItsLocomotionLoads)
{
    std::string log;
    MeshTemplate* t = Load("Chars/DwellerBody", log);
    ASSERT_NE(t, nullptr) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    const MeshTemplateRenderingData* d = t->GetActiveRenderingData();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->BoneCount, 8u);
    EXPECT_EQ(d->VertexCount, 240u);  // ten boxes of six four-cornered faces
    EXPECT_EQ(d->PrimitiveCount, 120u);
    const MeshHierarchy* h = t->GetHierarchy(0);
    ASSERT_NE(h, nullptr);
    // The right hand's node, which holds the workbench's hammer, is no joint.
    for (const char* joint : {"hips", "spine", "head", "arm.L", "arm.R", "leg.L", "leg.R", "hand.R"})
        EXPECT_GE(h->FindNode(NameString(joint)), 0) << joint;
    // The presets keep the locomotion names (level, stair flights, turns,
    // ladder), then the meal's and the workbench's; their files are the
    // body's own; then what the sample's actions, talks and close combat
    // name, on the same clips.
    ASSERT_EQ(t->Animations.Size(), 68);
    for (const char* meal : {"stand-to-kneel", "kneel-to-eat", "eat", "eat-to-stand", "craft"})
        EXPECT_GE(t->FindAnimation(meal, nullptr), 0) << meal;
    const int32_t walk = t->FindAnimation("walk", nullptr);
    ASSERT_GE(walk, 0);
    EXPECT_STREQ(t->Animations[walk].DefaultPreset.FileName.GetTextSafe(), "dweller-walk");
    EXPECT_GE(t->FindAnimation("walk-up", nullptr), 0);
    EXPECT_GE(t->FindAnimation("idle-turn-left", nullptr), 0);
    ExpectEveryAnimationLoads(t, 1);
}

TEST_F(SampleMeshDataTest, DependenciesLoadTheItemTemplatesAndTheAnimationSource)
{
    std::string log;
    MeshTemplate* t = Load("Chars/Sentry", log);
    ASSERT_NE(t, nullptr) << log;
    SimpleGUID terminal;
    ASSERT_TRUE(terminal.FromString("5A3E0100-0000-4000-8000-000000000010"));
    EntityTemplateStub* stub = gTemplateManager.FindStubByGUID(terminal);
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(stub->Template, nullptr);

    auto* item = new MeshTemplateAnimationItemDefinition();
    item->Name = NameString("console");
    item->TemplatePath = terminal;
    t->AnimationsItems.Add(item);
    t->AnimationsItems.Add(nullptr);  // an empty entry is passed over
    t->AnimationSourceTemplate = NameString("Props/Crate");
    testing::internal::CaptureStderr();
    t->LoadDependencies();
    GameConsole::Flush();
    log = testing::internal::GetCapturedStderr();
    ASSERT_NE(stub->Template, nullptr) << log;
    EXPECT_TRUE(stub->Template->__IsLoaded()) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
}

// The movable stool's mesh keeps its normal look (its wood material) first
// and adds the two translucent looks of a placement ghost, tinted copies of
// its draw calls.
TEST_F(SampleMeshDataTest, TheStoolHasItsGhostLooks)
{
    std::string log;
    MeshTemplate* t = Load("Items/StoolMesh", log);
    ASSERT_NE(t, nullptr) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    const MeshTemplateRenderingData* d = t->GetActiveRenderingData();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->ShaderPresetDefinitions.Size(), 3);
    const char* names[] = {"Default", "Ghost", "GhostDisabled"};
    const Vector wood(0.85f, 0.6f, 0.35f, 1.0f);
    const Vector tints[] = {Vector(1, 1, 1, 1), Vector(0.5f, 1, 0.5f, 0.55f), Vector(1, 0.35f, 0.35f, 0.55f)};
    Vector colors[3];
    for (int i = 0; i < 3; ++i)
        colors[i] = Vector(wood.x * tints[i].x, wood.y * tints[i].y, wood.z * tints[i].z, wood.w * tints[i].w);
    for (int i = 0; i < 3; ++i)
    {
        const ShaderPresetDefinition& preset = d->ShaderPresetDefinitions[i];
        EXPECT_STREQ(preset.Name.GetTextSafe(), names[i]);
        ASSERT_EQ(preset.DrawCallDefinitions.Size(), 1) << names[i];
        const MeshTemplateDrawCallDefinition& call = preset.DrawCallDefinitions[0];
        EXPECT_EQ(call.PrimitiveCount, 12u) << names[i];
        const Vector& c = call.DiffuseColor();
        EXPECT_NEAR(c.x, colors[i].x, 1e-6f) << names[i];
        EXPECT_NEAR(c.y, colors[i].y, 1e-6f) << names[i];
        EXPECT_NEAR(c.z, colors[i].z, 1e-6f) << names[i];
        EXPECT_NEAR(c.w, colors[i].w, 1e-6f) << names[i];
    }
}

#endif
