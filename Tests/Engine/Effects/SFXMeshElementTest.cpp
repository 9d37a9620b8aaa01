// Mesh elements of effects without a render thread (their command applies at
// once): the animation an element's "AnimationProgress" places, read as the
// skinning matrices the independent writer computes with numpy
// (Tests/scripts/mesh_data_writer.py), the elements that get no animation,
// and the outline groups an outlined mesh gives its effect.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateAnimation.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Meshes/AnimationTestSupport.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

using namespace AnimationTestSupport;

namespace
{
// One update of the context on the game clock.
void Step(SFXContext& context, float dt) { context.UpdateOnRenderThread(0.0, 0.0, 0.0, 0.0f, dt, 0.0f); }

// A mesh template known to the template manager by GUID: the writer's
// two-bone hierarchy (root at (0, 1, 0), arm at (0, 0.5, 0) under it, one
// tree node "root"), one shader preset, and the animation "Turn" of the
// writer's "sampling_turn" file, `seconds` long.
class SFXMeshElementTest : public MeshFixtures::MountedFixtures
{
protected:
    void SetUp() override
    {
        MountedFixtures::SetUp();
        if (!gTemplateManager.IsInitialized())
        {
            TestSupport::Stderr([] { gTemplateManager.Init(true); });
            OwnsManager = true;
        }
    }
    void TearDown() override
    {
        for (auto& stub : Stubs)
            gTemplateManager.RemoveStubFromGUIDIndex(stub.get());
        for (auto& stub : Stubs)
            stub->Template = nullptr;
        if (OwnsManager)
            TestSupport::Stderr([] { gTemplateManager.Close(); });
        MountedFixtures::TearDown();
    }

    MeshTemplate& Mesh(float seconds, uint32_t bones = 2, bool outlined = false)
    {
        Meshes.emplace_back(new MeshTemplate());
        MeshTemplate& mesh = *Meshes.back();
        mesh.Type = ENTITY_MESH;
        mesh.GUID.Generate();
        auto* data = new MeshTemplateRenderingData();
        data->ShaderPresetDefinitions.Resize(1);
        data->ShaderPresetDefinitions[0].Name = NameString("Default");
        data->ShaderPresetDefinitions[0].OutlineGroups = 0x4;
        data->BoneCount = bones;
        data->Flags[3] = outlined ? 1 : 0;
        mesh.SetLevel(0, data,
                      MakeHierarchy({{"root", 255, uint8_t(bones ? 0 : 255), Vector(0, 1, 0, 1)},
                                     {"arm", 0, uint8_t(bones ? 1 : 255), Vector(0, 0.5f, 0, 1)}},
                                    bones, {{"root", 0, 2, -1, -1, -1}}));
        mesh.XSIAnimationScale = 2.0f;
        mesh.Animations.Resize(1);
        MeshTemplateAnimationPreset& turn = mesh.Animations[0].DefaultPreset;
        turn.Name = NameString("Turn");
        turn.FileName = NameString("sampling_turn");
        turn.Time = seconds;
        Resources.emplace_back(new ResourceAnimation("sampling_turn"));
        EXPECT_TRUE(Resources.back()->Load());
        Resources.back()->AddRef();  // the preset's, released with it
        turn.SetLoadedAnimation(Resources.back().get());
        mesh.BuildAnimationIndexSpace();
        Stubs.emplace_back(new EntityTemplateStub());
        Stubs.back()->GUID = mesh.GUID;
        Stubs.back()->Template = &mesh;
        EXPECT_TRUE(gTemplateManager.AddStubToGUIDIndex(Stubs.back().get()));
        return mesh;
    }

    // An effect of one mesh element of that template: "Animation" names the
    // animation, "AnimationProgress" rises from 0 to 1 over 4 s.
    struct Effect
    {
        SFXDefinition Definition;
        SFXMeshElementDefinition* Element = new SFXMeshElementDefinition();
        SFXContext* Context = nullptr;
        Effect(const MeshTemplate& mesh, const char* animation)
        {
            Element->MeshTemplate = mesh.GUID;
            Element->Animation = NameString(animation);
            // The keys are scaled by the constant value.
            Element->AnimationProgress.ConstantValue = Vector(1, 0, 0, 0);
            Element->AnimationProgress.AddKey(Vector(0, 0, 0, 0), -1, 0.0f);
            Element->AnimationProgress.AddKey(Vector(1, 0, 0, 0), -1, 4.0f);
            Definition.ElementDefinitions.Add(Element);
            Definition.OnAfterDeserialize(0);
            Context = new SFXContext(nullptr, nullptr, 1);
            Context->Init(&Definition, Matrix::ONE, false, 0);
            Context->Start();
        }
        ~Effect() { Context->Release(); }
        SFXMeshElementContext* Mesh() const
        {
            return static_cast<SFXMeshElementContext*>(Context->GetElementContext(0));
        }
    };

    bool OwnsManager = false;
    // Declared before the meshes, whose presets release them first.
    std::vector<std::unique_ptr<ResourceAnimation>> Resources;
    std::vector<std::unique_ptr<MeshTemplate>> Meshes;
    std::vector<std::unique_ptr<EntityTemplateStub>> Stubs;
};
}  // namespace

// Half way through the progress envelope the bones stand where the writer
// puts them at progress 0.5, whether the animation lasts 1 s or 9 s; at the
// start they differ from there.
TEST_F(SFXMeshElementTest, ProgressPlacesTheAnimationWhateverItsLength)
{
    const auto& ref = MeshFixtures::SamplingReference();
    for (float seconds : {1.0f, 9.0f})
    {
        Effect effect(Mesh(seconds), "Turn");
        SFXMeshElementContext* element = effect.Mesh();
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->GetAnimationState(), nullptr) << seconds;
        Step(*effect.Context, 0.01f);
        ASSERT_NE(element->GetBoneMatrices(), nullptr);
        const std::vector<double>& arm = ref.at("skinning.1");
        double startGap = 0.0;
        for (int i = 0; i < 12; ++i)
            startGap = std::max(startGap, std::abs(element->GetBoneMatrices()[12 + i] - arm[size_t(i)]));
        EXPECT_GT(startGap, 1e-2) << "the start pose is not the middle one";

        Step(*effect.Context, 1.99f);
        for (uint32_t bone = 0; bone < 2; ++bone)
        {
            const std::vector<double>& e = ref.at("skinning." + std::to_string(bone));
            ASSERT_EQ(e.size(), 12u);
            for (int i = 0; i < 12; ++i)
                EXPECT_NEAR(element->GetBoneMatrices()[bone * 12 + i], e[size_t(i)], 2e-4)
                    << seconds << " s, bone " << bone << " value " << i;
        }
    }
}

// No animation without a name, with a name the template lacks, or for a
// mesh without bones; such an element still draws its mesh unanimated.
TEST_F(SFXMeshElementTest, ElementsWithoutAPlayableAnimationStayUnanimated)
{
    struct Case
    {
        const char* Name;
        const char* Animation;
        uint32_t Bones;
    } cases[] = {{"no name", "", 2}, {"unknown name", "Jump", 2}, {"no bones", "Turn", 0}};
    for (const Case& c : cases)
    {
        MeshTemplate& mesh = Mesh(1.0f, c.Bones);
        std::string err = TestSupport::Stderr([&] {
            Effect effect(mesh, c.Animation);
            ASSERT_NE(effect.Mesh(), nullptr) << c.Name;
            EXPECT_EQ(effect.Mesh()->GetAnimationState(), nullptr) << c.Name;
            EXPECT_NE(effect.Mesh()->RenderingData.Get(), nullptr) << c.Name;
            Step(*effect.Context, 0.5f);
            EXPECT_EQ(effect.Mesh()->GetBoneMatrices(), nullptr) << c.Name;
        });
        (void)err;
    }
}

// An outlined mesh puts its element in the layer pass, and the effect reports
// the preset's outline groups for the outline pass; a mesh that is not
// outlined reports none, and neither does a stopped effect.
TEST_F(SFXMeshElementTest, OutlinedMeshesGiveTheirEffectTheirOutlineGroups)
{
    Effect outlined(Mesh(1.0f, 2, true), "");
    EXPECT_TRUE(outlined.Element->GetPassMask() & SFXPASS_LAYER);
    EXPECT_TRUE(outlined.Definition.GetPassMask() & SFXPASS_LAYER);
    Step(*outlined.Context, 0.1f);
    EXPECT_EQ(outlined.Context->GetDrawFlags(0), 0x4u);

    Effect plain(Mesh(1.0f, 2, false), "");
    EXPECT_FALSE(plain.Element->GetPassMask() & SFXPASS_LAYER);
    Step(*plain.Context, 0.1f);
    EXPECT_EQ(plain.Context->GetDrawFlags(0), 0u);

    outlined.Context->StopOnRenderThread();
    EXPECT_EQ(outlined.Context->GetDrawFlags(0), 0u);
}
