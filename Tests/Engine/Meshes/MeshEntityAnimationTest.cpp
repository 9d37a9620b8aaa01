// The mesh entity's animation state and appearance (hierarchy state, shader
// presets, colour variation against Python's colorsys, outlines), the sample
// sentry's patrol, and the mesh rendering context's sub-commands read from
// the renderer's queue.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Behaviour/TileMap.h"
#include "Engine/Framework/Game.h"
#include "Engine/Graphics/InstancingManager.h"
#include "Engine/Graphics/MeshFakeShadowDefinition.h"
#include "Engine/Meshes/CurveAnimation.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshEntityRenderingContext.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Renderer/MobileFakeShadow.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"
#include "Tests/Engine/Meshes/AnimationTestSupport.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"

using namespace AnimationTestSupport;

namespace
{
// Checks mesh entities from their template to the render queue. MakeData and Chain build small
// in-memory templates, and MeshEntityFixture owns the entities made from them. The sentry tests
// load a sample template into a newly initialised scene, start animations, evaluate the hierarchy
// state by hand or through a query, and read back poses, animation lists and replicated
// properties. The last group posts sub-commands to the renderer and flushes the tasks before
// reading the context's fields. Clock, random seed, detail level and scene parameters are global,
// so tests that change them put them back at their end.
MeshTemplateRenderingData* MakeData(std::vector<const char*> presets, uint32_t bones = 0)
{
    auto* data = new MeshTemplateRenderingData();
    data->ShaderPresetDefinitions.Resize(int(presets.size()));
    // The presets get names and nothing else. A test that needs draw calls, outline groups or flag
    // bytes fills them in on the returned data.
    for (size_t i = 0; i < presets.size(); ++i)
        data->ShaderPresetDefinitions[int(i)].Name = NameString(presets[i]);
    data->BoneCount = bones;
    return data;
}

// Builds a straight line of nodes, each 0.5 above its parent in y, of which the first `bones` are
// skinned. Chain(3, 2) gives n0 (parent 255, bone 0), n1 (parent 0, bone 1) and n2 (parent 1, bone
// 255, so no offset matrix).
MeshHierarchy* Chain(uint32_t nodes, uint32_t bones)
{
    std::vector<NodeSpec> specs;
    // Six names are available, so `nodes` must not exceed 6. The longest chain built here,
    // Chain(6, 5), uses them all.
    static const char* names[] = {"n0", "n1", "n2", "n3", "n4", "n5"};
    for (uint32_t i = 0; i < nodes; ++i)
        specs.push_back({names[i], uint8_t(i == 0 ? 255 : i - 1), uint8_t(i < bones ? i : 255), Vector(0, 0.5f, 0, 1)});
    // One tree entry starts at node 0 and spans the whole chain; the three -1 values leave it
    // without parent, child or sibling.
    return MakeHierarchy(specs, bones, {{"root", 0, int32_t(nodes), -1, -1, -1}});
}

// Owns the entities in its list and the template they share. TearDown runs before the members are
// destroyed, so the entities go while Template still exists. An entity bound to a template local
// to a test body must instead be deleted in that body and taken off the list, since the local
// template is gone by the time TearDown runs.
class MeshEntityFixture : public testing::Test
{
protected:
    void SetUp() override { Template.Type = ENTITY_MESH; }
    void TearDown() override
    {
        for (MeshEntity* e : Entities)
            delete e;
        Entities.clear();
    }
    // Creates an entity on the shared template, whose levels must be set before the call. The
    // rendering context is left out unless asked for, so tests that read posted bones or colours
    // from a context pass true. The entity is listed before SetTemplate, and TearDown deletes it.
    MeshEntity* Create(bool withContext = false)
    {
        auto* e = new MeshEntity();
        Entities.push_back(e);
        e->SetTemplate(&Template, ENTITYCREATION_NOGUIDGENERATION |
                                      (withContext ? 0u : uint32_t(ENTITYCREATION_DONOTCREATERENDERINGCONTEXT)));
        return e;
    }
    MeshTemplate Template;
    std::vector<MeshEntity*> Entities;
};

// Adds nothing to MeshEntity: its different dynamic type is the whole point, for the IsOptimizable
// check.
class DerivedMesh : public MeshEntity
{
};
}  // namespace

// Compares two templates with the same three nodes: the first has no bones in either its rendering
// data or its hierarchy, the second has two in both. The state, the animated flag and the posted
// palette are expected for the second one alone.
TEST_F(MeshEntityFixture, OnlyASkinnedHierarchyGetsAState)
{
    Template.SetLevel(0, MakeData({"Default"}), Chain(3, 0));
    // A rendering context is requested even though there are no bones, so that the missing palette
    // can be read from its BoneCount.
    MeshEntity* still = Create(true);
    EXPECT_EQ(still->GetHierarchyState(), nullptr);
    EXPECT_EQ(still->GetFlags() & ENTITYFLAG_ANIMATED, 0u);
    auto* context = dynamic_cast<MeshEntityRenderingContext*>(still->GetRenderingContext());
    ASSERT_NE(context, nullptr);
    still->Animate();
    EXPECT_EQ(context->BoneCount, 0u);  // nothing posted

    MeshTemplate skinned;
    skinned.Type = ENTITY_MESH;
    skinned.SetLevel(0, MakeData({"Default"}, 2), Chain(3, 2));
    // Built by hand, because Create always uses the fixture's template and this entity needs the
    // local one.
    auto* moving = new MeshEntity();
    Entities.push_back(moving);
    moving->SetTemplate(&skinned, ENTITYCREATION_NOGUIDGENERATION);
    ASSERT_NE(moving->GetHierarchyState(), nullptr);
    EXPECT_EQ(moving->GetFlags() & ENTITYFLAG_ANIMATED, uint32_t(ENTITYFLAG_ANIMATED));
    moving->Animate();
    auto* movingContext = dynamic_cast<MeshEntityRenderingContext*>(moving->GetRenderingContext());
    ASSERT_NE(movingContext, nullptr);
    EXPECT_EQ(movingContext->BoneCount, 2u);
    // Identity pose: bone matrix 0 is the identity as three rows of four.
    EXPECT_EQ(movingContext->BoneMatrices[0], 1.0f);
    // With four floats to a row, index 5 is row 1, column 1, on the diagonal. Index 3 ends row 0,
    // where the x translation sits.
    EXPECT_EQ(movingContext->BoneMatrices[5], 1.0f);
    EXPECT_EQ(movingContext->BoneMatrices[3], 0.0f);
    // The local template is destroyed when this body ends, so the entity using it goes first. It
    // was the last one added, and pop_back removes its pointer so that TearDown does not delete it
    // a second time.
    delete moving;
    Entities.pop_back();
}

// Initialises one entity with the template's collision flag on and one with it off while a tile
// map is set, then one more with the flag on and no map. The flag lives on the shared template, so
// it has to be changed before the entity in question is initialised.
TEST_F(MeshEntityFixture, OnlyMeshesPlayersCollideWithBecomeTileMapObstacles)
{
    Template.SetLevel(0, MakeData({"Default"}), Chain(1, 0));
    auto* map = new TileMap();
    gEntityManager.SetTileMap(map);
    Template.DynamicPlayerCollision = true;
    Create()->OnInit();
    Template.DynamicPlayerCollision = false;
    Create()->OnInit();
    // Two entities were initialised with the map in place, and the one whose flag was on accounts
    // for the single obstacle.
    EXPECT_EQ(map->GetObstacleCount(), 1);
    gEntityManager.SetTileMap(nullptr);
    // Without a tile map the initialisation adds nothing anywhere.
    Template.DynamicPlayerCollision = true;
    // No value is checked here: the call simply has to complete with the flag on and no map to
    // register with.
    Create()->OnInit();
}

TEST_F(MeshEntityFixture, ALevelWithMoreBonesThanLevelZeroAnimates)
{
    Template.SetLevel(0, MakeData({"Default"}, 2), Chain(2, 2));
    Template.SetLevel(1, MakeData({"Default"}, 5), Chain(6, 5));
    // The detail level is a global, so it is saved here and put back at the end. It is set before
    // Create, so the entity is set up with level 1 in force: five bones rather than the two of
    // level 0.
    const int32_t saved = MeshDetailLevel;
    MeshDetailLevel = 1;
    MeshEntity* e = Create(true);
    ASSERT_NE(e->GetHierarchyState(), nullptr);
    // Capacity and count are checked separately: capacity must cover the level with the most
    // bones, while the count follows the level in use. Both are 5 here; a capacity taken from
    // level 0 would be 2, too small for the five matrices Animate writes.
    EXPECT_EQ(e->GetHierarchyState()->GetBoneCapacity(), 5u);
    EXPECT_EQ(e->GetHierarchyState()->GetBoneCount(), 5u);
    e->Animate();  // writes five bone matrices: no overflow under ASan
    auto* context = dynamic_cast<MeshEntityRenderingContext*>(e->GetRenderingContext());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->BoneCount, 5u);
    MeshDetailLevel = saved;
}

TEST_F(MeshEntityFixture, ShaderPresetsFallBackAndFollowTheTemporaryPresetForAll)
{
    // The order fixes the indices expected below: Base 0, Default 1, Rusty 2. "Default" is
    // deliberately not first, so falling back to that name can be told apart from falling back to
    // index 0.
    Template.SetLevel(0, MakeData({"Base", "Default", "Rusty"}), nullptr);
    MeshEntity* a = Create();
    a->SetShaderPreset(NameString("Nope"), 0);
    EXPECT_EQ(a->GetShaderPresetIndex(), 1u);  // "Default"
    a->SetShaderPreset(NameString("Base"), 0);
    EXPECT_EQ(a->GetShaderPresetIndex(), 0u);
    // The preset is stored as "Rusty", and the lower-case request still finds index 2, so the
    // lookup ignores case.
    a->SetShaderPresetFromString("rusty", 0);
    EXPECT_EQ(a->GetShaderPresetIndex(), 2u);
    a->SetCustomTemporaryShaderPreset("RUSTY");
    // With this flag the custom temporary preset wins over the name passed in: the result is 2 for
    // "RUSTY", not 0 for "Base".
    a->SetShaderPreset(NameString("Base"), MESH_SHADER_PRESET_USE_CUSTOM_TEMPORARY);
    EXPECT_EQ(a->GetShaderPresetIndex(), 2u);
    // Without the flag the given name counts again. This also leaves "Base" as the entity's own
    // preset, which it must return to once the override for all meshes ends.
    a->SetShaderPreset(NameString("Base"), 0);

    MeshTemplate other;
    other.Type = ENTITY_MESH;
    other.SetLevel(0, MakeData({"A", "B"}), nullptr);
    // The second template has no "Default" and no "Rusty", so its entity shows both the fallback
    // to index 0 and an override it cannot follow. It is built by hand because it uses a local
    // template.
    auto* plain = new MeshEntity();
    Entities.push_back(plain);
    plain->SetTemplate(&other, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    plain->SetShaderPreset(NameString("Nope"), 0);
    EXPECT_EQ(plain->GetShaderPresetIndex(), 0u);  // no "Default": index 0
    plain->SetShaderPreset(NameString("B"), 0);

    MeshEntity::TemporarySetShaderPresetForAllMeshes("Rusty", 0);
    EXPECT_EQ(a->GetShaderPresetIndex(), 2u);
    EXPECT_EQ(plain->GetShaderPresetIndex(), 1u);  // lacks it: keeps its own
    // Created while the override is in force and never given a preset name, so afterwards it has
    // nothing of its own to return to and falls back to "Default".
    MeshEntity* late = Create();
    EXPECT_EQ(late->GetShaderPresetIndex(), 2u);   // a new entity shows it too
    MeshEntity::ReturnAllMeshesToDefaultShaderPreset();
    EXPECT_TRUE(MeshEntity::GetTemporaryShaderPresetForAllMeshes().IsEmpty());
    EXPECT_EQ(a->GetShaderPresetIndex(), 0u);      // "Base" again
    EXPECT_EQ(late->GetShaderPresetIndex(), 1u);   // no name of its own: "Default"
    EXPECT_EQ(plain->GetShaderPresetIndex(), 1u);
    // `other` ends with this body, so its entity is deleted now. The list holds a, plain and late
    // in that order, so the pointer to drop is at index 1.
    delete plain;
    Entities.erase(Entities.begin() + 1);
}

TEST_F(MeshEntityFixture, ColourVariationMatchesColorsysAndOutlinesKeepTheirFlag)
{
    // The pointer is kept after SetLevel because the outline checks further down change a flag
    // byte through it while the entity is in use.
    MeshTemplateRenderingData* data = MakeData({"Default"});
    // Two draw calls share one preset: the first keeps its base colour, the second carries the
    // variation flag. Checking both shows that the variation is applied per draw call.
    data->ShaderPresetDefinitions[0].DrawCallDefinitions.Resize(2);
    MeshTemplateDrawCallDefinition& plain = data->ShaderPresetDefinitions[0].DrawCallDefinitions[0];
    plain.DiffuseColor() = Vector(0.1f, 0.2f, 0.3f, 1.0f);
    MeshTemplateDrawCallDefinition& varied = data->ShaderPresetDefinitions[0].DrawCallDefinitions[1];
    varied.DiffuseColor() = Vector(0.8f, 0.4f, 0.2f, 1.0f);
    varied.DrawCallFlags |= DRAWCALLFLAG_COLOR_VARIATION;
    const float target[3] = {0.5f, 0.5f, 0.5f};
    // StoredBytes is filled as raw memory, hence the memcpy of three floats rather than an
    // assignment.
    std::memcpy(varied.StoredBytes, target, sizeof(target));
    data->Flags[3] = 1;
    Template.SetLevel(0, data, nullptr);
    MeshEntity* e = Create();
    // The random id determines the varied colour: 0xABC must give the reference colour every time,
    // and 0x123 further down must give a different one.
    e->SetRandomId(0xABC);
    DynArray<Vector> colours;
    e->BuildDrawCallColors(colours);
    ASSERT_EQ(colours.Size(), 2);
    EXPECT_EQ(colours[0].y, 0.2f);  // no variation: the base colour
    std::istringstream ref(MeshFixtures::RunWriter("sampling-reference"));
    std::string line;
    std::vector<double> expected;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    // "variation " is ten characters long, so substr(10) begins at the first number; other lines
    // of the output are skipped.
    while (std::getline(ref, line))
        if (line.rfind("variation ", 0) == 0)
        {
            std::istringstream words(line.substr(10));
            double v;
            while (words >> v)
                expected.push_back(v);
        }
    // Stops the test unless exactly four numbers were read, because the comparisons below index 0
    // to 3.
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_NEAR(colours[1].x, expected[0], 1e-4);
    EXPECT_NEAR(colours[1].y, expected[1], 1e-4);
    EXPECT_NEAR(colours[1].z, expected[2], 1e-4);
    EXPECT_NEAR(colours[1].w, expected[3], 1e-4);
    // The same entity always gets the same colour; another seed another one.
    DynArray<Vector> again;
    e->BuildDrawCallColors(again);
    EXPECT_EQ(again[1].x, colours[1].x);
    e->SetRandomId(0x123);
    e->BuildDrawCallColors(again);
    EXPECT_NE(again[1].x, colours[1].x);

    // Outline index -1 keeps 0x200 while flag byte 3 is set.
    e->SetEntityOutlineIndex(5);
    EXPECT_TRUE(e->GetEnforcedRenderingFlags() & 0x200u);
    e->SetEntityOutlineIndex(-1);
    EXPECT_TRUE(e->GetEnforcedRenderingFlags() & 0x200u);
    // The outline index is set to -1 again after the byte is cleared, so the flag is worked out
    // from the new value. The same call with the byte still at 1 kept the bit.
    data->Flags[3] = 0;
    e->SetEntityOutlineIndex(-1);
    EXPECT_FALSE(e->GetEnforcedRenderingFlags() & 0x200u);

    // Optimizable: a plain mesh entity yes, a subclass never.
    EXPECT_TRUE(e->IsOptimizable());
    // It uses the same template and creation flags as e, so the class is what makes the answer
    // differ. As a local it is destroyed before the fixture's template.
    DerivedMesh derived;
    derived.SetTemplate(&Template, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    EXPECT_FALSE(derived.IsOptimizable());
}

// Builds two contexts directly, without a template. They differ in rendering data, preset argument
// and colour, and go through the same instancing manager within one frame. The count of one shows
// that the context without rendering data was passed over.
TEST_F(MeshEntityFixture, AContextWithRenderingDataBecomesOneInstance)
{
    // The test owns the data and the contexts merely refer to it. Both are released at the end of
    // the body, before this pointer goes out of scope.
    std::unique_ptr<MeshTemplateRenderingData> data(MakeData({"Default", "Worn"}));
    MeshEntity owner;
    // The owner never gets a template, so its type is set by hand.
    owner.SetTypeId(ENTITY_MESH);
    auto* empty = new MeshEntityRenderingContext(0, &owner, nullptr, CONTEXTRENDERFLAG_NOGRID, nullptr, 0, 0,
                                                 Vector(1, 1, 1, 1), LightmapMapping::GetDefault());
    auto* shown = new MeshEntityRenderingContext(0, &owner, nullptr, CONTEXTRENDERFLAG_NOGRID, data.get(), 1, 0,
                                                 Vector(0.5f, 0.25f, 1, 1), LightmapMapping::GetDefault());
    Matrix world;
    world.LoadTranslationXYZ(1.0f, 2.0f, 3.0f);
    shown->SetWorldMatrixNow(world, true);
    InstancingManager instancing(nullptr);
    instancing.BeginFrame();
    empty->AddInstance(instancing);
    shown->AddInstance(instancing);
    ASSERT_EQ(instancing.GetInstanceCount(), 1u) << "no rendering data, no instance";
    const MeshInstanceRecord& record = instancing.GetInstances()[0];
    // The key is the address of the rendering data, so two contexts sharing that data would have
    // equal keys.
    EXPECT_EQ(record.Key, uint64_t(reinterpret_cast<uintptr_t>(data.get())));
    EXPECT_EQ(record.Value, 1u);
    EXPECT_EQ(record.Flags, 1u);
    EXPECT_EQ(record.Colour[1], shown->LinearColor.y);  // the base colour, linear
    EXPECT_EQ(record.Transform[3], 1.0f);  // the translation ends the first row
    // The transform is twelve floats in three rows of four, with the translation ending each row:
    // x at index 3, y at 7 and z at 11. The world translation (1, 2, 3) therefore puts 3 here.
    EXPECT_EQ(record.Transform[11], 3.0f);
    empty->Release();
    shown->Release();
}

// ---------------------------------------------------------------------------
// The sample sentry

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// The sentry template of the sample data with its animations loaded.
class SampleSentryAnimationTest : public MeshFixtures::SampleTemplates
{
protected:
    // The sentry's animation items are entities of a scene, as in the game:
    // spawned under the sentry, and given back to the scene's root when
    // dropped.
    void SetUp() override
    {
        SampleTemplates::SetUp();
        testing::internal::CaptureStderr();
        // Clearing first drops whatever an earlier test left in the scene. Init then gives it
        // bounds, which must be done before patrol can spawn lamps into it.
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        // The assertion ends the set-up if the template is missing, so animations are not loaded
        // through a null pointer. `log` first holds the loading messages and is then replaced by
        // the animation loader's output, which the tests print when a start fails.
        sentry = Load("Chars/Sentry", log);
        ASSERT_NE(sentry, nullptr) << log;
        testing::internal::CaptureStderr();
        sentry->LoadAnimationResources(true);
        log = testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // The scene is cleared before the base fixture tears down its part, because spawned lamps
        // may still be there. The output is captured only to keep it out of the test log.
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        SampleTemplates::TearDown();
    }
    MeshTemplate* sentry = nullptr;
    std::string log;
};

// The names of the animations playing on tree node 0, first to last.
std::vector<std::string> RootAnimations(const MeshEntity& e)
{
    std::vector<std::string> names;
    // The entity must have a hierarchy state, which is dereferenced unchecked. Stopping animations
    // stay in the list until their fade is over, so they are marked rather than left out; entries
    // of another animation class are skipped.
    for (const SafePointer<BaseAnimation>& p : e.GetHierarchyState()->GetNodeAnimations(0))
        if (auto* a = dynamic_cast<CurveAnimation*>(p.Get()))
            names.push_back(std::string(a->GetName().GetTextSafe()) +
                            (a->CheckStateFlag(BAFLAG_STOPPING) ? " (fading)" : ""));
    return names;
}
}  // namespace

TEST_F(SampleSentryAnimationTest, ThePatrolLeansTheSpine)
{
    {
        MeshEntity e;
        e.SetTemplate(sentry, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        ASSERT_NE(e.GetHierarchyState(), nullptr);
        const MeshHierarchy* h = e.GetCurrentHierarchy();
        ASSERT_NE(h, nullptr);
        const int32_t spine = h->FindNode(NameString("spine"));
        ASSERT_GE(spine, 0);
        const uint8_t bone = h->GetNode(uint32_t(spine)).BoneIndex;
        // The index is used below to step into the bone matrices. An unskinned node would carry an
        // index past the sentry's bones and read outside the palette.
        ASSERT_LT(bone, 3);
        AnimationParams p;
        p.Flags = ANIMFLAG_LOOP;
        // With an attack time of 0 nothing is blended in, so the first evaluation already shows
        // the full 25 degrees.
        p.AttackTime = 0.0f;
        p.OverrideProgress = 0.25f;  // the second key: the spine leans 25 degrees about z
        ASSERT_TRUE(e.StartAnimation("root", "patrol", &p)) << log;
        // Invalidate marks the pose as out of date, so that Animate evaluates it again with the
        // animation just started.
        e.GetHierarchyState()->Invalidate();
        e.Animate();
        Matrix m;
        // Each bone takes 12 floats, three rows of four, so bone 2 would begin at float 24. They
        // are stored transposed, and loading them this way gives back a matrix that RowTimes can
        // use.
        m.LoadTransposed3x4(e.GetHierarchyState()->GetBoneMatrices() + bone * 12);
        // A w of 0 makes this a direction, so the bone's translation plays no part. Leaning the y
        // axis by 25 degrees about z leaves about 0.423 in x and 0.906 in y; the sign of x is not
        // checked.
        const Vector up = m.RowTimes(Vector(0, 1, 0, 0));
        EXPECT_NEAR(std::fabs(up.x), std::sin(25.0 * M_PI / 180.0), 2e-3);
        EXPECT_NEAR(up.y, std::cos(25.0 * M_PI / 180.0), 2e-3);
        // An unknown name is reported, a quiet start is not.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(e.StartAnimation("root", "nowhere", nullptr));
        // The quiet start uses another unknown name so the two cases can be told apart in the log.
        // "Animation nowhere not found in" cannot match a message about "nowhere2", because a
        // space follows the shorter name.
        AnimationParams quiet;
        quiet.Flags = ANIMFLAG_QUIET;
        EXPECT_FALSE(e.StartAnimation("root", "nowhere2", &quiet));
        // Console output is flushed before the capture ends, otherwise a pending message would not
        // be in the text that is searched.
        GameConsole::Flush();
        log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Animation nowhere not found in"), std::string::npos) << log;
        EXPECT_EQ(log.find("Animation nowhere2 not found"), std::string::npos) << log;
    }
}

TEST_F(SampleSentryAnimationTest, AnimationItemsSpawnOnceFollowTheirBoneAndGo)
{
    MeshEntity e;
    e.SetTemplate(sentry, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    Matrix world = Matrix::ONE;
    world.v[3] = Vector(2.0f, 0.0f, -1.0f, 1.0f);
    e.SetGlobalLocationMatrix(world);
    // Collects the children flagged as animation items afresh on each call, so it can be used
    // before and after an item is shown, hidden or released.
    auto items = [&e] {
        std::vector<Entity*> found;
        for (int i = 0; i < e.GetChildrenCount(); ++i)
            if (e.GetChild(i)->GetFlags() & ENTITYFLAG_ANIMATIONITEM)
                found.push_back(e.GetChild(i));
        return found;
    };
    // Shown twice: one lamp. An item the template lacks spawns nothing.
    testing::internal::CaptureStderr();
    e.HandleAnimationItemAction(NameString("HandLamp"), 1);
    e.HandleAnimationItemAction(NameString("HandLamp"), 1);
    e.HandleAnimationItemAction(NameString("NoSuchItem"), 1);
    GameConsole::Flush();
    log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(items().size(), 1u) << log;
    Entity* lamp = items()[0];
    EXPECT_STREQ(lamp->GetNameText(), "HandLamp");
    EXPECT_TRUE(lamp->IsMountedToBone());
    EXPECT_FALSE(lamp->IsHidden());

    // The next evaluation places it: offset, then the head's pose, then the
    // sentry's world matrix.
    e.Animate();
    const MeshHierarchy* h = e.GetCurrentHierarchy();
    const int32_t head = h->FindNode(NameString("head"));
    ASSERT_GE(head, 0);
    // No animation is playing, so the head's rest matrix serves as its pose. The offset (0.15,
    // 0.1, 0) has a w of 1, so both translations apply: first the head's model matrix, then the
    // world's, which adds 2 to x and -1 to z.
    const Vector expected = world.RowTimes(h->GetNodeModelMatrix(head).RowTimes(Vector(0.15f, 0.1f, 0.0f, 1.0f)));
    const Vector placed = lamp->GetGlobalLocationMatrix().v[3];
    EXPECT_NEAR(placed.x, expected.x, 1e-4);
    EXPECT_NEAR(placed.y, expected.y, 1e-4);
    EXPECT_NEAR(placed.z, expected.z, 1e-4);

    // Hidden: off the sentry, unmounted and out of sight.
    testing::internal::CaptureStderr();
    // Action 1 shows an item and action 2 hides it. Hiding does not destroy the lamp, so the
    // pointer stays usable for the checks below, and the test destroys the lamp itself.
    e.HandleAnimationItemAction(NameString("HandLamp"), 2);
    GameConsole::Flush();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(items().empty());
    EXPECT_FALSE(lamp->IsMountedToBone());
    EXPECT_TRUE(lamp->IsHidden());
    EXPECT_EQ(lamp->GetFlags() & ENTITYFLAG_ANIMATIONITEM, 0u);
    gEntityManager.DestroyEntity(lamp);

    // Releasing the mounted items drops every one.
    e.HandleAnimationItemAction(NameString("HandLamp"), 1);
    ASSERT_EQ(items().size(), 1u);
    // This is a second lamp, spawned by the new show action after the first was destroyed. It too
    // survives being released, so the pointer is kept to destroy it afterwards.
    lamp = items()[0];
    testing::internal::CaptureStderr();
    e.ReleaseMountedEntities();
    GameConsole::Flush();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(items().empty());
    gEntityManager.DestroyEntity(lamp);
}

TEST_F(SampleSentryAnimationTest, NodeQueriesFollowTheAnimationAndTheWorld)
{
    MeshEntity e;
    e.SetTemplate(sentry, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    ASSERT_NE(e.GetHierarchyState(), nullptr);
    Matrix world = Matrix::ONE;
    world.v[3] = Vector(2.0f, 0.0f, -1.0f, 1.0f);
    e.SetGlobalLocationMatrix(world);
    const int32_t spine = e.GetHierarchySubobjectIndex("spine");
    ASSERT_GE(spine, 0);
    EXPECT_EQ(e.GetHierarchySubobjectIndex("nowhere"), -1);
    // Read before any animation starts and compared with a second reading at the end: playing
    // patrol must not alter the template's rest pose.
    const Matrix rest = e.GetTemplateHierarchyPosition(spine);
    // Never asked for, never evaluated: the first query evaluates at once.
    AnimationParams p;
    p.Flags = ANIMFLAG_LOOP;
    p.AttackTime = 0.0f;
    p.OverrideProgress = 0.25f;  // the spine leans 25 degrees about z
    ASSERT_TRUE(e.StartAnimation("root", "patrol", &p)) << log;
    // Nothing calls Invalidate or Animate here, unlike in the patrol test; the 25 degree lean
    // shows that the query itself brought the pose up to date.
    const Matrix local = e.GetLocalHierarchyPosition(spine);
    const Vector up = local.RowTimes(Vector(0, 1, 0, 0));
    EXPECT_NEAR(std::fabs(up.x), std::sin(25.0 * M_PI / 180.0), 2e-3);
    EXPECT_NEAR(up.y, std::cos(25.0 * M_PI / 180.0), 2e-3);
    // The global form adds the world translation; the rest pose does not lean.
    const Matrix global = e.GetGlobalHierarchyPosition(spine);
    const Vector at = e.GetGlobalHierarchyPositionVector(spine);
    // The world matrix has no rotation, so the global position is the local one plus (2, 0, -1).
    EXPECT_NEAR(global.v[3].x, local.v[3].x + 2.0f, 1e-5f);
    EXPECT_NEAR(global.v[3].z, local.v[3].z - 1.0f, 1e-5f);
    EXPECT_NEAR(at.x, global.v[3].x, 1e-6f);
    EXPECT_NEAR(at.y, global.v[3].y, 1e-6f);
    const Matrix restAgain = e.GetTemplateHierarchyPosition(spine);
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ(restAgain.v[r].x, rest.v[r].x);
        EXPECT_EQ(restAgain.v[r].y, rest.v[r].y);
    }
    EXPECT_NEAR(rest.RowTimes(Vector(0, 1, 0, 0)).x, 0.0f, 1e-5f);
    // An unknown node gives the identity, the world matrix alone globally.
    EXPECT_EQ(e.GetLocalHierarchyPosition(-1).v[3].x, 0.0f);
    // With the local matrix being the identity, the world matrix is what remains, so x is its
    // translation of 2.
    EXPECT_EQ(e.GetGlobalHierarchyPosition(-1).v[3].x, 2.0f);
    EXPECT_EQ(e.GetTemplateHierarchyPosition(-1).v[0].x, 1.0f);
}

TEST_F(SampleSentryAnimationTest, TheRootAnimationReplicatesThroughTheHolderProperties)
{
    // `holder` stands between the two meshes: the sender writes its root animation into the
    // holder's properties, and the receiver reads them from there. It needs no template, as it
    // plays nothing itself.
    MeshEntity sender, receiver, holder;
    for (MeshEntity* e : {&sender, &receiver})
        e->SetTemplate(sentry, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    // Nothing playing: index 255 (its low seven bits), no time, no progress.
    EXPECT_EQ(sender.GetReplicatedEncAnimData(), 0x7Fu);

    // The properties get consecutive indices in the order they are added. Those indices are then
    // how sender and receiver name the properties.
    MultiplayerPropertyContainer* props = holder.CreateMultiplayerProperties();
    const int32_t anim = props->AddAnim(0);
    const int32_t progress = props->AddFloat(MPPROPTYPE_FLOAT_ANIM_PROGRESS, 0, 0.0f);
    ASSERT_EQ(progress, anim + 1);
    sender.SetAnimationSource(&holder, uint8_t(anim), uint8_t(progress));
    AnimationParams p;
    p.Flags = ANIMFLAG_LOOP;
    p.AttackTime = 0.2f;
    p.OverrideProgress = 0.25f;
    ASSERT_TRUE(sender.StartAnimation("root", "patrol", &p)) << log;
    const int32_t patrol = sender.FindAnimationIndex("patrol");
    ASSERT_GE(patrol, 0);
    // The game's per-frame pass: evaluated, then written to the holder.
    gGame.SetMeshAnimationFunctions(&MeshEntity::AnimateEntity, &MeshEntity::ReplicateEntity);
    gGame.RegisterAnimationReplication(&sender);
    gGame.ReplicateAnimations();
    // The game object is global while the sender is a local, so it is unregistered as soon as the
    // pass is done. The two functions are reset for the same reason: later tests must not inherit
    // them.
    gGame.UnregisterAnimationReplication(&sender);
    gGame.SetMeshAnimationFunctions(nullptr, nullptr);
    const ReplicatedAnim state = holder.GetReplicatedAnimState(uint32_t(anim));
    EXPECT_EQ(state.ResID, patrol);
    EXPECT_TRUE(state.Looped);
    EXPECT_FLOAT_EQ(state.Time, 0.2f);
    // The property keeps the exact 0.25, whereas the encoded word checked next holds bytes: a time
    // of 0.2 becomes 0.2 * 255 = 51, and 0.25 * 255 = 63.75 is rounded to 64.
    EXPECT_FLOAT_EQ(holder.MPPropGetFloat(uint32_t(progress)), 0.25f);
    // id byte with the loop bit, time and progress bytes rounded.
    EXPECT_EQ(sender.GetReplicatedEncAnimData(), uint32_t(0x80 | patrol) | (51u << 8) | (64u << 16));

    // The receiving mesh: progress first, then the animation it pins.
    receiver.OnReplicatedAnimProgress(&holder, uint32_t(progress));
    // The order matters: the progress received just before is what the started animation is pinned
    // to, as the OverrideProgress of 0.25 below shows.
    receiver.OnReplicatedAnim(&holder, uint32_t(anim));
    EXPECT_EQ(receiver.GetLastReplicatedAnimation(), patrol);
    ASSERT_EQ(RootAnimations(receiver), std::vector<std::string>({"patrol"}));
    const BaseAnimation* started = receiver.GetHierarchyState()->GetNodeAnimations(0)[0].Get();
    // The loop flag comes from the replicated state, while the smooth-time flag is added on the
    // receiving side; the sender never set it. The attack time of 0.2 travels in the state's Time.
    EXPECT_EQ(started->GetParams().Flags, uint32_t(ANIMFLAG_LOOP | ANIMFLAG_SMOOTHGAMEPLAYTIME));
    EXPECT_FLOAT_EQ(started->GetParams().AttackTime, 0.2f);
    EXPECT_FLOAT_EQ(started->GetParams().OverrideProgress, 0.25f);
    // The same state again starts nothing; a new progress moves it.
    receiver.OnReplicatedAnim(&holder, uint32_t(anim));
    EXPECT_EQ(RootAnimations(receiver).size(), 1u);
    // The property is changed first and the receiver is then notified, because the notification
    // passes an index and not the value. `started` is still the playing animation, so the new
    // progress shows up on it.
    holder.MPPropSetFloat(uint32_t(progress), 0.75f);
    receiver.OnReplicatedAnimProgress(&holder, uint32_t(progress));
    EXPECT_FLOAT_EQ(started->GetParams().OverrideProgress, 0.75f);
    // A holder without properties reads as no animation.
    MeshEntity bare;
    EXPECT_EQ(bare.GetReplicatedAnimState(uint32_t(anim)).ResID, 0xFF);
    // A state without an animation is no order to start one: patrol remains the single entry.
    // RootAnimations also lists fading animations, so this count does not say whether patrol is
    // stopping.
    receiver.OnReplicatedAnim(&bare, uint32_t(anim));
    EXPECT_EQ(RootAnimations(receiver).size(), 1u);
    // Patrol's frame events spawn lamps, and several may carry this name, so the search is
    // repeated until it finds none.
    while (Entity* lamp = gEntityManager.FindEntityByName("HandLamp"))
        gEntityManager.DestroyEntity(lamp);
}

TEST_F(SampleSentryAnimationTest, ChainsPlayInOrderAndSyncStartsJoinTheirGroup)
{
    // The steps below advance the global game clock, so a copy is kept and restored once the timed
    // part is over.
    const GameTimer savedClock = gGame.GameTimer;
    MeshEntity e;
    e.SetTemplate(sentry, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    ASSERT_NE(e.GetHierarchyState(), nullptr);
    // Three entries: idle, idle again, then patrol. Each carries the chain
    // flag, so the last one finds the list exhausted and fades by itself.
    AnimationParams chain;
    chain.Flags = ANIMFLAG_CHAIN;
    chain.NestedParams = new DynArray<NamedAnimationParams>();
    for (const char* name : {"idle", "idle", "patrol"})
    {
        NamedAnimationParams entry;
        entry.AnimationName = NameString(name);
        entry.Params.Flags = ANIMFLAG_CHAIN;
        entry.Params.AttackTime = 0.0f;
        // An entry hands over 0.2 s before its end, so the 1 s long idle gives way to the next
        // entry at 0.8 s.
        entry.Params.AutoFinishTime = 0.2f;
        chain.NestedParams->Add(entry);
    }
    ASSERT_TRUE(e.StartAnimationFromEntry("root", chain)) << log;
    // The test never set this flag on the entry. Starting the chain added it in place, in the very
    // list the parameters point to, so that the entry finishes by itself and lets the next one
    // start.
    EXPECT_TRUE((*chain.NestedParams)[0].Params.Flags & ANIMFLAG_AUTOFINISH);
    ASSERT_NE(e.GetDrivingAnimationParams(), nullptr);
    EXPECT_EQ(e.GetDrivingAnimationParams()->NestedIndex, 0);

    // The clock moves first, then the pose is marked as out of date and evaluated. In this step
    // Animate is where finished entries hand over to their successors, so each call shows the list
    // as of the new time.
    auto step = [&](float seconds) {
        gGame.GameTimer.Tick(seconds);
        e.GetHierarchyState()->Invalidate();
        e.Animate();
    };
    // A step of zero evaluates the first entry without letting time pass, so later steps count
    // from its start.
    step(0.0f);
    EXPECT_EQ(RootAnimations(e), std::vector<std::string>({"idle"}));
    step(0.85f);  // within 0.2 s of idle's end: the second entry starts
    EXPECT_EQ(RootAnimations(e), std::vector<std::string>({"idle (fading)", "idle"}));
    // The second idle is now about 0.3 s in, well before its hand-over at 0.8 s, and the first has
    // faded out of the list. The next step of 0.6 s takes it to about 0.9 s and brings in patrol.
    step(0.3f);
    EXPECT_EQ(RootAnimations(e), std::vector<std::string>({"idle"}));
    step(0.6f);  // the third entry
    EXPECT_EQ(RootAnimations(e), std::vector<std::string>({"idle (fading)", "patrol"}));
    ASSERT_NE(e.GetDrivingAnimationParams(), nullptr);
    EXPECT_EQ(e.GetDrivingAnimationParams()->NestedIndex, 2);
    step(0.3f);
    // Patrol is 1.5 s in, inside its own finishing time. With no fourth entry to start, it is left
    // fading alone, and the list is empty after another 0.5 s.
    step(1.2f);  // the list is exhausted: patrol finishes as any other
    EXPECT_EQ(RootAnimations(e), std::vector<std::string>({"patrol (fading)"}));
    step(0.5f);
    EXPECT_EQ(RootAnimations(e), std::vector<std::string>());
    // An empty chain starts nothing.
    AnimationParams empty;
    // These parameters have no nested list at all, so there is no first entry to start and the
    // answer is false.
    EXPECT_FALSE(e.StartAnimationFromEntry("root", empty));

    // A synchronised start copies the progress of its group: patrol pinned
    // at half its length, then idle (1 s) starts at 0.5 s.
    AnimationParams patrol;
    patrol.Flags = ANIMFLAG_LOOP;
    // The group bit is what the next start looks for: idle's SyncMask of 4 matches this GroupMask
    // of 4, so idle takes over patrol's progress.
    patrol.GroupMask = 4;
    patrol.AttackTime = 0.0f;
    patrol.OverrideProgress = 0.5f;
    ASSERT_TRUE(e.StartAnimation("root", "patrol", &patrol));
    step(0.1f);
    AnimationParams synced;
    synced.Flags = ANIMFLAG_SYNCSTART | ANIMFLAG_LOOP;
    synced.GroupMask = 4;
    synced.SyncMask = 4;
    synced.AttackTime = 0.0f;
    ASSERT_TRUE(e.StartAnimation("root", "idle", &synced));
    // New animations are added at the end, so the last entry is the idle just started. Patrol's
    // progress of 0.5 applied to idle's length of 1 s puts it at 0.5 s.
    const DynArray<SafePointer<BaseAnimation>>& list = e.GetHierarchyState()->GetNodeAnimations(0);
    auto* idle = dynamic_cast<CurveAnimation*>(list[list.Size() - 1].Get());
    ASSERT_NE(idle, nullptr);
    EXPECT_NEAR(idle->GetTime(), 0.5f, 1e-5);
    gGame.GameTimer = savedClock;
    // The lamps patrol's frame events spawned and let go of.
    while (Entity* lamp = gEntityManager.FindEntityByName("HandLamp"))
        gEntityManager.DestroyEntity(lamp);
}

// Each node-wise operation and root query, one row per case: what it
// returns and what it leaves on the running patrol (id 7) and idle (id 8).
TEST_F(SampleSentryAnimationTest, NodeOperationsReachTheMatchingAnimations)
{
    // A row is a single operation on a new entity that plays patrol and idle. `act` performs it
    // and returns what is to be compared, widened to int64_t so that booleans, flag words and
    // drive counts fit one column. The two flag columns then show whether the operation touched
    // the right animation and left the other alone.
    struct Row
    {
        const char* what;
        std::function<int64_t(MeshEntity&)> act;
        int64_t result;
        uint32_t patrolFlags;  // Flags of patrol afterwards
        uint32_t idleFlags;
    };
    // The two drive flags make patrol the animation that moves the entity, so disabling root
    // motion has something to switch off. Idle has neither, so the drive counts come from patrol
    // alone.
    const uint32_t patrolFlags = ANIMFLAG_LOOP | ANIMFLAG_POSITIONDRIVE | ANIMFLAG_ROTATIONDRIVE;
    const uint32_t idleFlags = ANIMFLAG_LOOP;
    const std::vector<Row> rows = {
        {"backwards by id", [](MeshEntity& e) { return int64_t(e.ToggleNodeAnimationsBackwards("root", 7)); }, 1,
         patrolFlags | ANIMFLAG_BACKWARDS, idleFlags},
        {"backwards for all", [](MeshEntity& e) { return int64_t(e.ToggleNodeAnimationsBackwards("root", -1)); }, 1,
         patrolFlags | ANIMFLAG_BACKWARDS, idleFlags | ANIMFLAG_BACKWARDS},
        {"backwards twice is forwards",
         [](MeshEntity& e) {
             // Two toggles on idle cancel out, so its flags end as they began. The second call
             // still answers true, because finding the node is what counts.
             e.ToggleNodeAnimationsBackwards("root", 8);
             return int64_t(e.ToggleNodeAnimationsBackwards("root", 8));
         },
         1, patrolFlags, idleFlags},
        {"backwards on a missing node", [](MeshEntity& e) { return int64_t(e.ToggleNodeAnimationsBackwards("nowhere", -1)); },
         0, patrolFlags, idleFlags},
        {"backwards of an id nobody has", [](MeshEntity& e) { return int64_t(e.ToggleNodeAnimationsBackwards("root", 99)); },
         1, patrolFlags, idleFlags},
        {"query of a playing id", [](MeshEntity& e) { return int64_t(e.QueryNodeAnimations("root", 8, -1)); },
         int64_t(BAFLAG_USED), patrolFlags, idleFlags},
        {"query of a stopping id",
         [](MeshEntity& e) {
             // Stopping with a 0.5 s fade marks idle at once but leaves it in the list, so the
             // query still finds it by id. Its Flags parameter stays the same, since stopping is
             // kept as a state flag.
             e.StopAnimation("root", 8, 0.5f);
             return int64_t(e.QueryNodeAnimations("root", 8, BAFLAG_STOPPING));
         },
         int64_t(BAFLAG_STOPPING), patrolFlags, idleFlags},
        {"query -1 reads the first",
         [](MeshEntity& e) {
             // Idle is second in the list and is the one stopping. Both bits are asked for and
             // only the position drive comes back, which shows that patrol was read and that the
             // flags are not merged across animations.
             e.StopAnimation("root", 8, 0.5f);
             return int64_t(e.QueryNodeAnimations("root", -1, BAFLAG_STOPPING | BAFLAG_POSITIONDRIVEACTIVE));
         },
         int64_t(BAFLAG_POSITIONDRIVEACTIVE), patrolFlags, idleFlags},
        {"query of a missing id", [](MeshEntity& e) { return int64_t(e.QueryNodeAnimations("root", 99, -1)); }, 0,
         patrolFlags, idleFlags},
        {"query of a missing node", [](MeshEntity& e) { return int64_t(e.QueryNodeAnimations("nowhere", -1, -1)); },
         0, patrolFlags, idleFlags},
        {"root motion off, rotation kept",
         [](MeshEntity& e) {
             // The two counts are packed into one number, tens for position and units for
             // rotation. Both start at 1, giving 11; switching off position alone leaves 0 * 10 +
             // 1 = 1.
             e.DisableNodeRootMotion("root", false);
             return int64_t(e.GetHierarchyState()->GetPositionDriveCount() * 10 +
                            e.GetHierarchyState()->GetRotationDriveCount());
         },
         1, patrolFlags, idleFlags},
        {"root motion off with rotation",
         [](MeshEntity& e) {
             // Adds patrol's two drive state flags to the packed counts, so 0 means that flags and
             // counts were all cleared. The Flags parameter still holds both drive bits
             // afterwards, because just the running state is switched off.
             e.DisableNodeRootMotion("root", true);
             return int64_t(e.QueryNodeAnimations("root", 7, BAFLAG_POSITIONDRIVEACTIVE | BAFLAG_ROTATIONDRIVEACTIVE) +
                            e.GetHierarchyState()->GetPositionDriveCount() * 10 +
                            e.GetHierarchyState()->GetRotationDriveCount());
         },
         0, patrolFlags, idleFlags},
        {"root motion of a missing node",
         [](MeshEntity& e) {
             // The packed result of 11 is the starting value of one position and one rotation
             // drive, so a name that matches no node changed nothing.
             e.DisableNodeRootMotion("nowhere", true);
             return int64_t(e.GetHierarchyState()->GetPositionDriveCount() * 10 +
                            e.GetHierarchyState()->GetRotationDriveCount());
         },
         11, patrolFlags, idleFlags},
        {"flags of an id", [](MeshEntity& e) { return int64_t(e.GetNodeAnimationFlags(7)); }, int64_t(patrolFlags),
         patrolFlags, idleFlags},
        {"flags of a missing id", [](MeshEntity& e) { return int64_t(e.GetNodeAnimationFlags(99)); }, 0, patrolFlags,
         idleFlags},
        {"flags of a stopping one",
         [](MeshEntity& e) {
             // Idle is still in the list with its loop flag set, yet the answer is 0: a stopping
             // animation is treated here as if it were no longer playing.
             e.StopAnimation("root", 8, 0.5f);
             return int64_t(e.GetNodeAnimationFlags(8));
         },
         0, patrolFlags, idleFlags},
        {"user data of an unmarked animation", [](MeshEntity& e) { return int64_t(e.GetAnimationUserData("idle")); }, 0,
         patrolFlags, idleFlags},
        {"user data of a marked animation", [](MeshEntity& e) { return int64_t(e.GetAnimationUserData("patrol")); }, 1,
         patrolFlags, idleFlags},
        {"user data of a missing animation", [](MeshEntity& e) { return int64_t(e.GetAnimationUserData("nowhere")); },
         0, patrolFlags, idleFlags},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row gets its own entity, so stops and toggles do not carry over into the next row.
        MeshEntity e;
        e.SetTemplate(sentry, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        AnimationParams patrol;
        patrol.Flags = patrolFlags;
        patrol.Id = 7;
        // Both animations use the same group mask, and starting idle does not remove patrol: the
        // list must hold two entries afterwards, with patrol first because it was started first.
        patrol.GroupMask = 1;
        patrol.AttackTime = 0.0f;
        ASSERT_TRUE(e.StartAnimation("root", "patrol", &patrol)) << log;
        AnimationParams idle;
        idle.Flags = idleFlags;
        idle.Id = 8;
        idle.GroupMask = 1;
        idle.AttackTime = 0.0f;
        ASSERT_TRUE(e.StartAnimation("root", "idle", &idle)) << log;
        // Confirms the starting point the packed results rely on, one drive of each kind, before
        // the row's operation runs.
        ASSERT_EQ(e.GetHierarchyState()->GetPositionDriveCount(), 1);
        ASSERT_EQ(e.GetHierarchyState()->GetRotationDriveCount(), 1);
        EXPECT_EQ(row.act(e), row.result);
        const DynArray<SafePointer<BaseAnimation>>& list = e.GetHierarchyState()->GetNodeAnimations(0);
        ASSERT_EQ(list.Size(), 2);
        EXPECT_EQ(list[0]->GetParams().Flags, row.patrolFlags);
        EXPECT_EQ(list[1]->GetParams().Flags, row.idleFlags);
    }
    // Without a state every operation does nothing and answers its "none".
    MeshEntity bare;
    EXPECT_FALSE(bare.ToggleNodeAnimationsBackwards("root", -1));
    EXPECT_EQ(bare.QueryNodeAnimations("root", -1, -1), 0);
    bare.DisableNodeRootMotion("root", true);
    EXPECT_EQ(bare.GetNodeAnimationFlags(-1), 0u);
    EXPECT_EQ(bare.GetAnimationUserData("idle"), 0u);
    while (Entity* lamp = gEntityManager.FindEntityByName("HandLamp"))
        gEntityManager.DestroyEntity(lamp);
}

// The receiving mesh, fed by its own replicated properties, plays what the
// sender's three encoded bytes say: index, loop flag and progress.
TEST_F(SampleSentryAnimationTest, AppliedReplicationReproducesTheEncodedBytes)
{
    // Describes what the sender plays, if anything. A null name skips the start, so that the
    // encoding of "no animation" is checked by the same steps as the real ones.
    struct Row
    {
        const char* animation;  // null: nothing plays
        uint32_t flags;
        float progress;
    };
    const Row rows[] = {
        {"patrol", ANIMFLAG_LOOP, 0.25f},
        {"idle", 0, 0.8f},
        {"idle", ANIMFLAG_LOOP, 0.0f},
        {nullptr, 0, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.animation ? row.animation : "none");
        MeshEntity sender, receiver;
        for (MeshEntity* e : {&sender, &receiver})
            e->SetTemplate(sentry, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        // The properties belong to the receiver itself and the sender is pointed at them, so the
        // sender's writes land where the receiver reads, with no third entity in between.
        MultiplayerPropertyContainer* props = receiver.CreateMultiplayerProperties();
        const int32_t anim = props->AddAnim(0);
        const int32_t progress = props->AddFloat(MPPROPTYPE_FLOAT_ANIM_PROGRESS, 0, 0.0f);
        sender.SetAnimationSource(&receiver, uint8_t(anim), uint8_t(progress));
        if (row.animation)
        {
            AnimationParams p;
            p.Flags = row.flags;
            p.AttackTime = 0.0f;
            p.OverrideProgress = row.progress;
            ASSERT_TRUE(sender.StartAnimation("root", row.animation, &p)) << log;
        }
        // Writes the sender's state into the properties. It must run before the receiver applies
        // them; the encoded word read next is the reference the receiver is compared with.
        sender.ReplicateAnimationState();
        const uint32_t bytes = sender.GetReplicatedEncAnimData();
        // Bits 0 to 6 hold the animation index, bit 7 the loop flag and bits 16 to 23 the progress
        // in steps of 1/255. A progress of 0.25 is sent as 64 and decodes to about 0.251.
        const uint32_t index = bytes & 0x7F;
        const bool loop = (bytes & 0x80) != 0;
        const float sentProgress = float((bytes >> 16) & 0xFF) / 255.0f;

        // Progress is applied before the animation, so that it is already known when the animation
        // starts.
        receiver.ApplyReplicatedFloat(uint32_t(progress));
        receiver.ApplyReplicatedAnimation(uint32_t(anim));
        const DynArray<SafePointer<BaseAnimation>>& list = receiver.GetHierarchyState()->GetNodeAnimations(0);
        if (!row.animation)
        {
            EXPECT_EQ(index, 0x7Fu);  // 255 in seven bits
            EXPECT_EQ(list.Size(), 0);
            // The encoded word has just seven bits for the index, so 255 shows up there as 127.
            // The receiver took its state from the property, which keeps the full 255.
            EXPECT_EQ(receiver.GetLastReplicatedAnimation(), 255);
            continue;
        }
        ASSERT_EQ(list.Size(), 1);
        const BaseAnimation* played = list[0].Get();
        EXPECT_EQ(uint32_t(played->GetParams().AnimationIndex), index);
        EXPECT_EQ((played->GetParams().Flags & ANIMFLAG_LOOP) != 0, loop);
        // Half a step is the largest error rounding to a byte can cause, about 0.00196. For 0.25
        // the actual difference is about 0.00098.
        EXPECT_NEAR(played->GetParams().OverrideProgress, sentProgress, 0.5f / 255.0f);
        EXPECT_EQ(receiver.GetLastReplicatedAnimation(), index);
        // A later progress pins the playing animation; the same state again
        // starts nothing.
        receiver.SetReplicatedAnimationProgress(0.5f);
        EXPECT_FLOAT_EQ(played->GetParams().OverrideProgress, 0.5f);
        // The animation is already playing, so applying the same state a second time must not add
        // another one to the list.
        receiver.ApplyReplicatedAnimation(uint32_t(anim));
        EXPECT_EQ(list.Size(), 1);
    }
    while (Entity* lamp = gEntityManager.FindEntityByName("HandLamp"))
        gEntityManager.DestroyEntity(lamp);
}
#endif

// ---------------------------------------------------------------------------
// The rendering context's sub-commands in the renderer's queue

namespace
{
// Gives these tests their own suite name and otherwise uses the renderer fixture unchanged,
// including Start and OnRenderThread.
class MeshContextQueueTest : public RendererTestSupport::RendererFixture
{
};

// Bytes of the task the call writes (opcode word included, alignment not).
template <class F>
uint32_t TaskBytes(F post)
{
    // Rounding up to a multiple of 4 leaves out the padding ahead of a task. After the 33 byte
    // outline state task the next one starts at the following multiple, and counting from the raw
    // size would add 3 bytes. The difference holds only while the posted task goes into the chunk
    // that is already open.
    const uint32_t before = (gBrenilRenderer.GetOpenChunkSize() + 3u) & ~3u;
    post();
    return gBrenilRenderer.GetOpenChunkSize() - before;
}
}  // namespace

TEST_F(MeshContextQueueTest, SubCommandsHaveTheirSizesAndEffects)
{
    // Stays in force for the whole body, because the unknown sub-command further down is expected
    // to raise this assertion.
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ MeshEntityRenderingContext.cpp"};
    Start(64, 64);
    MeshEntity owner;
    owner.SetTypeId(ENTITY_MESH);
    const RandomSeed savedSeed = gRandomSeed;
    // A fixed seed makes the RandomValue of each new context predictable. The expected numbers
    // belong to three contexts created in a row, so drawing from the seed in between would shift
    // them. The old seed is restored right after the loop.
    gRandomSeed.Words[0] = 12345;
    MeshEntityRenderingContext* contexts[3];
    const float expectedRandom[3] = {0.0f, 0.61572266f, 0.29241943f};
    for (int i = 0; i < 3; ++i)
    {
        contexts[i] = new MeshEntityRenderingContext(0, &owner, nullptr, CONTEXTRENDERFLAG_NOGRID, nullptr, 0, 0,
                                                     Vector(1, 1, 1, 1), LightmapMapping::GetDefault());
        EXPECT_FLOAT_EQ(contexts[i]->RandomValue, expectedRandom[i]) << i;
    }
    gRandomSeed = savedSeed;
    MeshEntityRenderingContext* c = contexts[0];
    std::unique_ptr<MeshTemplateRenderingData> data(MakeData({"Default"}));
    data->ShaderPresetDefinitions[0].OutlineGroups = 0x3;
    // These three flag bytes turn into the render flag bits 0x2, 0x20 and 0x40, together 0x62,
    // once the data is posted. Clearing the bytes and posting again must remove the bits.
    data->Flags[4] = 1;
    data->Flags[5] = 1;
    data->Flags[6] = 1;
    const float palette[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    DynArray<Vector> colours;
    colours.Add(Vector(1, 0, 0, 1));
    colours.Add(Vector(0, 1, 0, 1));
    colours.Add(Vector(0, 0, 1, 1));

    // Each size counts the opcode word (4) ahead of the call's 36, 32, ...
    const uint32_t op = 4;
    // The sizes fit a shared 28 bytes plus the payload: 8 for a pointer, 4 for a number, 20 for a
    // lightmap's four floats and id, 1 for the outline state. Bone matrices and colours add a 4
    // byte count and then 48 or 16 bytes per element.
    EXPECT_EQ(TaskBytes([&] { c->PostRenderingData(data.get()); }), op + 36);
    EXPECT_EQ(TaskBytes([&] { c->PostFakeShadowData(nullptr); }), op + 36);
    EXPECT_EQ(TaskBytes([&] { c->PostShaderPreset(0); }), op + 32);
    EXPECT_EQ(TaskBytes([&] { c->PostSkinningPreset(0); }), op + 32);
    EXPECT_EQ(TaskBytes([&] { c->PostOutlineIndex(5); }), op + 32);
    EXPECT_EQ(TaskBytes([&] { c->PostFakeShadowStrength(0.5f); }), op + 32);
    EXPECT_EQ(TaskBytes([&] { c->PostLightmapMapping(LightmapMapping(Vector(1, 2, 3, 4), 7)); }), op + 48);
    EXPECT_EQ(TaskBytes([&] { c->PostOutlineState(0); }), op + 29);
    EXPECT_EQ(TaskBytes([&] { c->PostBoneMatrices(2, palette); }), op + 32 + 48 * 2);
    EXPECT_EQ(TaskBytes([&] { c->PostDrawCallColors(&colours); }), op + 32 + 16 * 3);
    // Posted after the three colours, so it is the last word on the matter: with no list the count
    // is 0, and the context must end up with no colours.
    EXPECT_EQ(TaskBytes([&] { c->PostDrawCallColors(nullptr); }), op + 32);
    // The posts so far have only been queued. The flush runs them in order, and the fields below
    // can be compared only after it.
    gBrenilRenderer.FlushTasks(true);

    EXPECT_EQ(c->GetRenderingData(), data.get());
    EXPECT_EQ(c->RenderFlags & (0x2u | 0x20u | 0x40u), 0x62u);
    EXPECT_EQ(c->OutlineIndex, 5);
    // The preset's outline groups 0x3 are combined with the bit for outline 5, 1 << 5 = 0x20,
    // which gives 0x23.
    EXPECT_EQ(c->GetDrawFlags(0), 0x3u | 0x20u);  // outline 5 adds 1 << 5
    EXPECT_EQ(c->FakeShadowStrength, 0.5f);
    EXPECT_EQ(c->Lightmap.LightmapID, 7u);
    EXPECT_EQ(c->Lightmap.UVMulAdd.z, 3.0f);
    EXPECT_EQ(c->OutlineState, 0);
    EXPECT_EQ(c->DrawCallColors.Size(), 0);
    ASSERT_EQ(c->BoneCount, 2u);
    // The last float of the second matrix, so the whole palette arrived and not just its
    // beginning.
    EXPECT_EQ(c->BoneMatrices[23], 24.0f);
    // An equal count reuses the palette; 0 frees it.
    const float* palettePointer = c->BoneMatrices;
    c->PostBoneMatrices(2, palette + 0);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(c->BoneMatrices, palettePointer);
    c->PostBoneMatrices(0, nullptr);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(c->BoneMatrices, nullptr);
    EXPECT_EQ(c->BoneCount, 0u);
    // Rendering data without the flag bytes clears the three bits.
    data->Flags[4] = data->Flags[5] = data->Flags[6] = 0;
    // The same pointer has to be posted again: the context takes the bits over when rendering data
    // is posted, and changing the bytes alone is no message to it.
    c->PostRenderingData(data.get());
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(c->RenderFlags & (0x2u | 0x20u | 0x40u), 0u);

    // An unknown sub-command reports "false" and changes nothing.
    std::string log;
    // Execute is called directly on the render thread, because no post function produces an
    // unknown command. The capture sits inside the task so that it covers just this call.
    OnRenderThread([&](BrenilRenderer&) {
        testing::internal::CaptureStderr();
        c->Execute(9, nullptr, 0);
        log = testing::internal::GetCapturedStderr();
    });
    EXPECT_NE(log.find("false"), std::string::npos) << log;

    // Palettes beyond one task travel in runs that each fit a task; the
    // context ends up with every matrix.
    EXPECT_LE(RENDERTASK_CALL_HEADER + 8 + 12 + MeshEntityRenderingContext::MAX_BONES_PER_RANGE * 48,
              uint32_t(RENDERTASK_MAX_PAYLOAD));
    // Room for 127 matrices of 12 floats. Each float holds its own index, so a run copied to the
    // wrong place, or left out, shows in the comparison.
    std::vector<float> large(127 * 12);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = float(i);
    // The first count is the smallest that no longer fits one task; the larger ones need more data
    // still. After the flush the palette must be the same as if it had been sent in one piece.
    for (uint32_t bones : {MeshEntityRenderingContext::MAX_BONES_PER_TASK + 1, 100u, 127u})
    {
        c->PostBoneMatrices(bones, large.data());
        gBrenilRenderer.FlushTasks(true);
        ASSERT_EQ(c->BoneCount, bones);
        EXPECT_EQ(std::memcmp(c->BoneMatrices, large.data(), size_t(bones) * 48), 0) << bones;
    }
    // The limit itself still travels as a single task of the ordinary form, so splitting begins
    // one bone later. The flush after it also resets the palette to a known count for the refusals
    // below.
    EXPECT_EQ(TaskBytes([&] { c->PostBoneMatrices(MeshEntityRenderingContext::MAX_BONES_PER_TASK, large.data()); }),
              op + 32 + 48 * MeshEntityRenderingContext::MAX_BONES_PER_TASK);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(c->BoneCount, MeshEntityRenderingContext::MAX_BONES_PER_TASK);
    // A run outside its palette, or a palette beyond any hierarchy, is refused.
    bool accepted[2] = {true, true};
    OnRenderThread([&](BrenilRenderer&) {
        uint8_t run[12 + 48] = {};
        // A run starts with three numbers: the palette's total, the first matrix and how many
        // follow. Here matrix 4 is addressed in a palette of 4, whose last index is 3.
        const uint32_t outside[3] = {4, 4, 1};
        std::memcpy(run, outside, 12);
        accepted[0] = c->Execute(MESHCONTEXTCOMMAND_BONEMATRIXRANGE, run, sizeof(run));
        // The run itself is in range, one matrix at index 0; it is the total, one above the
        // largest allowed palette, that must be refused.
        const uint32_t huge[3] = {MeshEntityRenderingContext::MAX_PALETTE_BONES + 1, 0, 1};
        std::memcpy(run, huge, 12);
        accepted[1] = c->Execute(MESHCONTEXTCOMMAND_BONEMATRIXRANGE, run, sizeof(run));
    });
    EXPECT_FALSE(accepted[0]);
    EXPECT_FALSE(accepted[1]);
    // Neither refused run may have resized the palette: the count is still the one set by the last
    // accepted post.
    EXPECT_EQ(c->BoneCount, MeshEntityRenderingContext::MAX_BONES_PER_TASK);

    for (MeshEntityRenderingContext* context : contexts)
        context->Release();
    // Flushes what the releases may have queued while the rendering data and the owner, both local
    // to this body, still exist.
    gBrenilRenderer.FlushTasks(true);
}

TEST_F(MeshContextQueueTest, FakeShadowIsTheDefinitionPosedByThePalette)
{
    Start(64, 64);
    MeshEntity owner;
    owner.SetTypeId(ENTITY_MESH);
    SceneParametersWrapper look;
    look.Sun.LightDirection = Vector(0.3f, -1.0f, 0.2f, 0.0f);
    // The three strengths multiply: 0.8 here, the sun's fake shadow strength of 1 and the 0.5
    // posted to the context make the opacity of 0.4 checked at the end.
    look.Sun.ShadowStrength = 0.8f;
    look.Sun.FakeShadowStrength = 1.0f;
    gSceneParameters.Init();
    // The parameters are given as a pointer to a local, so they are reset and closed before the
    // body ends.
    gSceneParameters.SetUIParams(&look);
    gSceneParameters.SetUIParamsFromScreen();

    // The body and head A are the parts filled in, which is why two quads are expected.
    MeshFakeShadowDefinition definition;
    definition.Enabled = true;
    definition.BodyMapping = Vector(0.0f, 0.0f, 0.5f, 0.5f);
    definition.BodyScaleOffset = Vector(2.0f, 2.0f, 0.5f, 0.5f);
    definition.BodyPivotY = 1.0f;
    definition.BodyMaxShadowOffset = 0.5f;
    definition.HeadAMapping = Vector(0.5f, 0.0f, 1.0f, 0.5f);
    definition.HeadAScaleOffset = Vector(0.5f, 0.5f, 0.5f, 0.5f);
    definition.HeadAMaxShadowOffset = 10.0f;
    definition.WorkA = Vector(0.0f, 1.5f, 0.2f, 1.0f);  // head A's rest position
    definition.WorkIndices[0] = 1;                      // on bone 1
    // Bone 1 turned a quarter about y, as three rows of four.
    const float palette[24] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0};

    auto* shadowed = new MeshEntityRenderingContext(0, &owner, nullptr, CONTEXTRENDERFLAG_NOGRID, nullptr, 0, 0,
                                                    Vector(1, 1, 1, 1), LightmapMapping::GetDefault());
    auto* plain = new MeshEntityRenderingContext(0, &owner, nullptr, CONTEXTRENDERFLAG_NOGRID, nullptr, 0, 0,
                                                 Vector(1, 1, 1, 1), LightmapMapping::GetDefault());
    // The definition is posted by address and must outlive the drawing. These posts are queued
    // ahead of the later render thread call, so it finds them applied.
    shadowed->PostFakeShadowData(&definition);
    shadowed->PostFakeShadowStrength(0.5f);
    shadowed->PostBoneMatrices(2, palette);
    Matrix world;
    world.LoadTranslationXYZ(3.0f, 0.0f, 4.0f);
    // Rows 0 and 2 turn the world a quarter about y, on top of the translation (3, 0, 4).
    world.v[0] = Vector(0.0f, 0.0f, -1.0f, 0.0f);
    world.v[2] = Vector(1.0f, 0.0f, 0.0f, 0.0f);
    Matrix inverse;
    inverse.InverseFrom(world);
    const BoundingBox4 box(Vector(-0.5f, 0.0f, -0.5f, 1.0f), Vector(0.5f, 2.0f, 0.5f, 1.0f));
    shadowed->SetTransform(world, inverse, false, box);
    plain->SetTransform(world, inverse, false, box);

    std::vector<FakeShadowVertex> drawn, expected;
    // 99 is a value the drawing cannot give, so the later check for 0 proves that the count was
    // really read.
    uint32_t drawnCount = 0, plainCount = 99;
    Vector sunSeen;
    OnRenderThread([&](BrenilRenderer&) {
        // The global buffers borrowed for the frame.
        const uint32_t savedCapacity = gMobileFakeShadow.Capacity;
        FakeShadowVertex* savedData[2] = {gMobileFakeShadow._VertexData, gMobileFakeShadow._VertexData2};
        // A quad takes four vertices. The vectors live only inside this task, so the global
        // pointers are put back before it returns, and the vertices to compare are copied out.
        std::vector<FakeShadowVertex> a(MobileFakeShadow::QUAD_CAPACITY * 4), b(a.size());
        gMobileFakeShadow.Capacity = MobileFakeShadow::QUAD_CAPACITY;
        gMobileFakeShadow._VertexData = a.data();
        gMobileFakeShadow._VertexData2 = b.data();
        // The counters are cleared along with the switch of buffers, since they must describe the
        // borrowed ones.
        gMobileFakeShadow.QuadCounts[0] = gMobileFakeShadow.QuadCounts[1] = 0;
        // The context without a definition goes first, while the counter is still 0, so a stray
        // quad from it would be seen at once.
        plain->DrawFakeShadow(plain->World);
        plainCount = gMobileFakeShadow.QuadCounts[0];
        shadowed->DrawFakeShadow(shadowed->World);
        drawnCount = gMobileFakeShadow.QuadCounts[0];
        drawn.assign(a.begin(), a.begin() + drawnCount * 4);
        // The same character given to the fake shadow directly.
        gMobileFakeShadow.QuadCounts[0] = 0;
        const SceneSunParams& sun = gSceneParameters.GetActiveParams()->Sun;
        sunSeen = sun.LightDirection;
        // The reference comes from handing the same matrices, palette, definition and sun to the
        // fake shadow without a context. It writes into the same buffer as before, which is why
        // the first result was copied and the counter reset.
        gMobileFakeShadow.RenderWithLight(world, inverse, palette, 2, definition, 0.5f, sun.LightDirection,
                                          sun.ShadowStrength, sun.FakeShadowStrength);
        expected.assign(a.begin(), a.begin() + gMobileFakeShadow.QuadCounts[0] * 4);
        // Leaves no quads counted, because the buffers restored next do not contain the ones drawn
        // here.
        gMobileFakeShadow.QuadCounts[0] = 0;
        gMobileFakeShadow.Capacity = savedCapacity;
        gMobileFakeShadow._VertexData = savedData[0];
        gMobileFakeShadow._VertexData2 = savedData[1];
    });
    gSceneParameters.ResetUIParams();
    gSceneParameters.Close();
    gBrenilRenderer.FlushTasks(true);

    EXPECT_EQ(plainCount, 0u) << "no definition, no quads";
    EXPECT_EQ(drawnCount, 2u) << "the body and head A";
    EXPECT_NEAR(sunSeen.x, 0.3f, 1e-6) << "the look in force lights it";
    // Stops on a difference in size, because the loop indexes both lists with the same i.
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_FLOAT_EQ(drawn[i].X, expected[i].X) << i;
        EXPECT_FLOAT_EQ(drawn[i].Z, expected[i].Z) << i;
        EXPECT_FLOAT_EQ(drawn[i].Opacity, 0.4f) << i;  // 0.8 x 0.5 x 1
    }
    shadowed->Release();
    plain->Release();
    gBrenilRenderer.FlushTasks(true);
}
