// The particle-system definition: its shader options, its defaults and the
// stored form of a particle template from the independent writer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Effects/ParticleEntity.h"
#include "Engine/Effects/ParticleSystem.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/TestFiles.h"

namespace
{
// Runs the builder in a 256-byte stack buffer and hands back a copy, so the text outlives the
// buffer. The longest list expected below, the "everything" row, is 118 characters.
std::string Options(const ParticleSystem& d, uint32_t quality, bool softness)
{
    char text[256];
    d.BuildShaderOptions(text, sizeof(text), quality, softness);
    return text;
}
}  // namespace

TEST(ParticleSystem, ShaderOptionsFollowTheDefinition)
{
    struct Case
    {
        const char* What;
        // A plain function pointer: the lambdas below convert to it only because they capture
        // nothing. A row that needs outside values has to carry them in another field.
        void (*Edit)(ParticleSystem&);
        uint32_t Quality;
        bool Softness;
        const char* Expected;
    };
    // The strings are compared whole, so the order of the options and the space after each one
    // count too. The 4x2 row leaves AnimationMode alone and still expects interpolation, which
    // pins the default mode as a blending one. Rows in pairs fix the quality limits: desaturation
    // is absent at 0 and present at 1, softness is absent at 1 and present at 2.
    const Case cases[] = {
        {"defaults", [](ParticleSystem&) {}, 4, true, "ALPHA_TEST FOG "},
        {"1x1 grid with blend mode 2", [](ParticleSystem& d) { d.AnimationMode = 2; }, 4, true, "ALPHA_TEST FOG "},
        {"4x2 grid, cycle with blend",
         [](ParticleSystem& d) { d.TextureFramesX = 4, d.TextureFramesY = 2; }, 4, true,
         "TEXTURE_ANIMATION TEXTURE_FRAME_INTERPOLATION ALPHA_TEST FOG "},
        {"1x3 grid, cycle", [](ParticleSystem& d) { d.TextureFramesY = 3, d.AnimationMode = 1; }, 4, true,
         "TEXTURE_ANIMATION ALPHA_TEST FOG "},
        {"blending 0", [](ParticleSystem& d) { d.BlendingMode = 0; }, 4, true, "BLEND_ALPHA ALPHA_TEST FOG "},
        {"blending 1", [](ParticleSystem& d) { d.BlendingMode = 1; }, 4, true, "BLEND_ALPHA ALPHA_TEST FOG "},
        {"blending 4", [](ParticleSystem& d) { d.BlendingMode = 4; }, 4, true, "BLEND_ALPHA ALPHA_TEST FOG "},
        {"blending 2", [](ParticleSystem& d) { d.BlendingMode = 2; }, 4, true, "ALPHA_TEST FOG "},
        {"blending 9", [](ParticleSystem& d) { d.BlendingMode = 9; }, 4, true, "ALPHA_TEST FOG "},
        {"desaturation at quality 0", [](ParticleSystem& d) { d.DesaturationFactor = 0.5f; }, 0, true,
         "ALPHA_TEST FOG "},
        {"desaturation at quality 1", [](ParticleSystem& d) { d.DesaturationFactor = 0.5f; }, 1, true,
         "TEXTURE_DESATURATION ALPHA_TEST FOG "},
        {"softness on a device with it", [](ParticleSystem& d) { d.Softness = true; }, 2, true,
         "SOFTNESS ALPHA_TEST FOG "},
        {"softness on a device without it", [](ParticleSystem& d) { d.Softness = true; }, 4, false,
         "ALPHA_TEST FOG "},
        {"softness at quality 1", [](ParticleSystem& d) { d.Softness = true; }, 1, true, "ALPHA_TEST FOG "},
        {"everything",
         [](ParticleSystem& d) {
             // Frames Y and the animation mode stay at their defaults: two frames along X are
             // enough to turn on both animation options.
             d.TextureFramesX = 2, d.DesaturationFactor = 1.0f, d.BlendingMode = 1, d.Softness = true,
             d.HighPrecisionMode = true;
         },
         4, true,
         "TEXTURE_ANIMATION TEXTURE_FRAME_INTERPOLATION TEXTURE_DESATURATION BLEND_ALPHA SOFTNESS HIGH_PRECISION "
         "ALPHA_TEST FOG "},
        {"no alpha test, no fog", [](ParticleSystem& d) { d.AlphaTestMode = 0, d.Fog = false; }, 4, true, ""},
    };
    for (const Case& c : cases)
    {
        // A fresh definition for each row, so one row's edit cannot reach the next.
        ParticleSystem d;
        c.Edit(d);
        EXPECT_EQ(Options(d, c.Quality, c.Softness), c.Expected) << c.What;
    }
    // A short buffer is cut, never overrun.
    ParticleSystem d;
    // Six bytes hold five characters and the terminator, so "ALPHA_TEST FOG " is cut in the middle
    // of a word to "ALPHA". The string comparison also relies on the terminator being written
    // inside the buffer.
    char small[6];
    d.BuildShaderOptions(small, sizeof(small), 4, true);
    EXPECT_STREQ(small, "ALPHA");
}

TEST(ParticleSystem, DefinitionsJoinAndLeaveTheGlobalList)
{
    // Counted relative to the start, because definitions alive elsewhere in the process would be
    // in the same global count.
    const uint32_t before = ParticleSystem::GetLiveCount();
    {
        // The template holds a ParticleSystem as a member, and that one joins the list as well:
        // one embedded and one standalone make the two expected.
        ParticleTemplate a;
        ParticleSystem b;
        EXPECT_EQ(ParticleSystem::GetLiveCount(), before + 2);
        // Without a shader manager or resources nothing loads, nothing fails.
        ParticleSystem::RecreateAllPipelineStates();
        EXPECT_EQ(a.ParticleSystemDefinition.GetVertexShaderResource(), nullptr);
    }
    // Both objects were destroyed at the closing brace, so their destructors must have taken them
    // off the list.
    EXPECT_EQ(ParticleSystem::GetLiveCount(), before);
}

TEST(ParticleSystem, ReflectionTableAndEmbedding)
{
    const RTTIPropertyManager* manager = ParticleSystem::BuildPropertyManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->ClassFactoryId, -1) << "made only by its owners";
    // A negative id means the class factory does not know the name, in line with the -1 in the
    // manager.
    EXPECT_LT(ClassFactory::GetClassId("ParticleSystem"), 0);
    // Asserted rather than expected, since index 64 below is valid only with 65 entries. Adding or
    // removing a reflected property changes this number and possibly the last index.
    ASSERT_EQ(manager->GetPropertyCount(), 65);
    EXPECT_STREQ(manager->GetProperty(0)->GetName(), "Basic parameters");
    EXPECT_STREQ(manager->GetProperty(64)->GetName(), "High precision mode");
    ParticleTemplate t;
    EXPECT_EQ(t.GetType(), uint32_t(ENTITY_PARTICLE));
    EXPECT_EQ(t.WireframeColor, HDRColor(80, 240, 120, 255, 1.0f));
    // A reference into the template, so what the manager writes through &d changes t itself. The
    // manager describes ParticleSystem, hence it must be given &d and not &t.
    ParticleSystem& d = t.ParticleSystemDefinition;
    // Array members are reflected element by element.
    ASSERT_TRUE(t.GetPropertyManager()->SetPropertyFromText(&t, "Offscreen processing", "1"));
    EXPECT_TRUE(t.OffscreenProcessing);
    // The element index is part of the property name: "Node 2 time" writes NodeTimes[2].
    ASSERT_TRUE(manager->SetPropertyFromText(&d, "Node 2 time", "0.75"));
    ASSERT_TRUE(manager->SetPropertyFromText(&d, "Node 3 size", "2.5"));
    EXPECT_EQ(d.NodeTimes[2], 0.75f);
    EXPECT_EQ(d.NodeSizes[3], 2.5f);
    // The neighbouring element keeps its default, which shows that the write to node 2 hit that
    // element alone.
    EXPECT_EQ(d.NodeTimes[1], 0.1f);
    EXPECT_EQ(d.NodeColors[0], HDRColor(255, 255, 255, 0, 1.0f));
}

// A stored particle template written by the independent writer: every field
// given lands in its member; the ones left out keep their defaults.
TEST(ParticleSystem, StoredParticleTemplateLoadsFieldForField)
{
    // Mounts are global to the process, so any left by an earlier test are dropped first.
    FileSystem::UnmountAll();
    const std::string root = TestSupport::MakeTempDir("brenil_particle_");
    ASSERT_FALSE(root.empty());
    ASSERT_EQ(mkdir((root + "/Templates").c_str(), 0777), 0);
    ASSERT_TRUE(FileSystem::MountDirectory("Templates", (root + "/Templates").c_str()));
    // The same id appears in the catalogue's stub, in the root's stub list and in the template
    // file; the three must agree for the entry to lead to its file.
    const char* const guid = "5d0000000000000000000000000000b1";
    // The initial velocity's variation, the alpha test mode, the fog switch and node 1's time are
    // left out on purpose: the checks below expect their defaults.
    const std::string definition =
        "\"Local space\": true, \"Life time\": 2.0, \"Life time variable\": 0.5, \"Spawn rate\": 12.5, "
        "\"Emitter size\": [0.1, 0.2, 0.3, 0.0], \"Initial velocity\": [0.0, 0.6, 0.0, 0.0], "
        "\"Global gravity\": [0.0, -1.0, 0.0, 0.0], \"Velocity damping\": 0.5, \"Face camera mode\": 4, "
        "\"Anchor\": [0.5, 1.0, 0.0, 0.0], \"Shape\": [0.4, 0.6, 0.1, 0.2], \"Rotation speed\": 90.0, "
        "\"Texture file name\": \"SFX/smoke.dds\", \"Texture frames X\": 4, \"Texture frames Y\": 2, "
        "\"Animation mode\": 1, \"Desaturation factor\": 0.25, \"Blending mode\": 1, \"Sort mode\": 1, "
        "\"Softness\": true, \"Node 0 color\": [100, 110, 120, 0, 1.0], \"Node 2 time\": 0.7, "
        "\"Node 2 size\": 1.5, \"Bounce strength\": 0.3, \"Fake terrain collision\": true, "
        "\"High precision mode\": true";
    const std::string description =
        "{\"files\": [{\"kind\": \"catalogue\", \"path\": \"" + root + "/Templates/TemplateInfo.Bin\", "
        "\"stubs\": [{\"name\": \"Smoke\", \"guid\": \"" + guid + "\", \"type\": 6}], "
        "\"root\": {\"name\": \"Templates\", \"stubs\": [\"" + guid + "\"]}}, "
        "{\"kind\": \"template\", \"path\": \"" + root + "/Templates/Smoke.BinaryTemplate\", \"guid\": \"" + guid +
        "\", \"type\": 6, \"class\": \"ParticleTemplate\", \"props\": {\"Offscreen processing\": true, "
        "\"Particle system definition\": {" + definition + "}}}]}";
    // The stream is a temporary, closed at the end of this statement, so the description is fully
    // on disk before the script reads it.
    std::ofstream(root + "/description.json") << description;
    const std::string out = TestSupport::RunTestScript("template_writer.py", "'" + root + "/description.json'");
    ASSERT_NE(out.find("Smoke"), std::string::npos) << out;

    testing::internal::CaptureStderr();
    // The resource manager starts before the template manager and is closed after it.
    gResourceManager.Init(true);
    gTemplateManager.Init(true);
    EntityTemplate* loaded = gTemplateManager.FindTemplateByName("Smoke", true);
    // Taken before the assertion, so that a failed load shows what was logged and the capture is
    // already ended.
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(loaded, nullptr) << log;
    // The class name is asserted before the static_cast below, which makes no check of its own at
    // run time.
    ASSERT_STREQ(loaded->GetClassName(), "ParticleTemplate");
    const ParticleTemplate& t = *static_cast<ParticleTemplate*>(loaded);
    const ParticleSystem& d = t.ParticleSystemDefinition;
    EXPECT_TRUE(t.OffscreenProcessing);
    EXPECT_TRUE(d.LocalSpace);
    EXPECT_EQ(d.LifeTime, 2.0f);
    EXPECT_EQ(d.LifeTimeVariable, 0.5f);
    EXPECT_EQ(d.SpawnRate, 12.5f);
    EXPECT_EQ(d.EmitterSize, Vector(0.1f, 0.2f, 0.3f, 0.0f));
    EXPECT_EQ(d.InitialVelocity, Vector(0.0f, 0.6f, 0.0f, 0.0f));
    EXPECT_EQ(d.InitialVelocityVar, Vector(0.1f, 0.1f, 0.1f, 0.0f)) << "default kept";
    EXPECT_EQ(d.GlobalGravity, Vector(0.0f, -1.0f, 0.0f, 0.0f));
    EXPECT_EQ(d.VelocityDamping, 0.5f);
    EXPECT_EQ(d.FaceCameraMode, 4u);
    EXPECT_EQ(d.Anchor, Vector(0.5f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(d.Shape, Vector(0.4f, 0.6f, 0.1f, 0.2f));
    EXPECT_EQ(d.RotationSpeed, 90.0f);
    EXPECT_STREQ(d.TextureFileName.GetTextSafe(), "SFX/smoke.dds");
    EXPECT_EQ(d.TextureFramesX, 4u);
    EXPECT_EQ(d.TextureFramesY, 2u);
    EXPECT_EQ(d.AnimationMode, 1u);
    EXPECT_EQ(d.DesaturationFactor, 0.25f);
    EXPECT_EQ(d.BlendingMode, 1u);
    EXPECT_EQ(d.AlphaTestMode, 1u) << "default kept";
    EXPECT_EQ(d.SortMode, 1u);
    EXPECT_TRUE(d.Softness);
    EXPECT_TRUE(d.Fog) << "default kept";
    EXPECT_EQ(d.NodeColors[0], HDRColor(100, 110, 120, 0, 1.0f));
    // Only node 2's time is in the file, so the four times come out as 0, 0.1, 0.7 and 1.
    EXPECT_EQ(d.NodeTimes[1], 0.1f) << "Node 1 time left at its default";
    EXPECT_EQ(d.NodeTimes[2], 0.7f);
    EXPECT_EQ(d.NodeSizes[2], 1.5f);
    EXPECT_EQ(d.NodeTimes[0], 0.0f);
    EXPECT_EQ(d.NodeTimes[3], 1.0f);
    EXPECT_EQ(d.BounceStrength, 0.3f);
    EXPECT_TRUE(d.FakeTerrainCollision);
    EXPECT_TRUE(d.HighPrecisionMode);
    EXPECT_TRUE(d.MeshTemplate.IsZero());

    testing::internal::CaptureStderr();
    gTemplateManager.Close();
    gResourceManager.Close();
    testing::internal::GetCapturedStderr();
    // Unmounted before the directory behind the mount is deleted.
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(root);
}
