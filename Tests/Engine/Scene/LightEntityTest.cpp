// Light entities over a running renderer: the local box of each light type,
// the parameters and world matrix their renderer light receives, the mask
// texture reference and the frame's light list.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Renderer/RendererLight.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/LightEntity.h"
#include "Engine/Scene/LightTemplate.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Tests/Engine/Scene/SceneLookTestSupport.h"

using SceneLookTestSupport::SceneLookTest;

namespace
{
class LightEntityTest : public SceneLookTest
{
protected:
    // The type goes into the fixture's one template before the entity is created from it. Tests
    // that get rid of the light call DeleteMe and then Flush; they do not delete it themselves.
    LightEntity* MakeLight(uint32_t type)
    {
        Template.LightTypeValue = type;
        Entity* e = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0);
        EXPECT_EQ(e->GetTypeId(), uint32_t(ENTITY_LIGHT));
        return static_cast<LightEntity*>(e);
    }
    // Compare these values only after Flush, once the changes made to the light have reached the
    // renderer side.
    static const RendererLight& RenderSide(const LightEntity* light) { return light->GetRendererLight()->Light; }

    LightTemplate Template;
};

void ExpectBox(const BoundingBox4& box, const Vector& min, const Vector& max, const char* label)
{
    // Reads x, y and z as three consecutive floats starting at x; w is not compared.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR((&box.Min.x)[i], (&min.x)[i], 1e-4f) << label << " min " << i;
        EXPECT_NEAR((&box.Max.x)[i], (&max.x)[i], 1e-4f) << label << " max " << i;
    }
}
}  // namespace

TEST(LightTemplate, IsEntityTypeEightInGreen)
{
    LightTemplate t;
    EXPECT_EQ(t.GetType(), uint32_t(ENTITY_LIGHT));
    EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(ENTITY_LIGHT), "LightTemplate");
    EXPECT_EQ(t.WireframeColor, HDRColor(0, 255, 0, 255, 1.0f));
    EXPECT_STREQ(t.GetEntityClassName(), "LightEntity");
}

TEST_F(LightEntityTest, LocalBoxesAndParametersFollowTheType)
{
    const float t45 = std::tan(45.0f * 3.14159265f / 180.0f);
    // Expected results for falloffs 2 and 10, spot width 45 and tube length 3. The point box
    // reaches the end falloff on each axis. The spot box is 10 * tan(45) = 10 to each side and
    // runs from just behind the light to 10 in front. The tube takes half its length along z, 3 /
    // 2 = 1.5. The directional ambient box uses none of these numbers.
    const struct
    {
        uint32_t Type;
        int32_t Kind;
        Vector Min, Max;
    } cases[] = {
        {LIGHTTYPE_POINT, RENDERERLIGHT_POINT, Vector(-10, -10, -10, 1), Vector(10, 10, 10, 1)},
        {LIGHTTYPE_SPOT, RENDERERLIGHT_SPOT, Vector(-10 * t45, -10 * t45, -0.1f, 1), Vector(10 * t45, 10 * t45, 10, 1)},
        {LIGHTTYPE_TUBE, RENDERERLIGHT_TUBE, Vector(-10, -10, -1.5f, 1), Vector(10, 10, 1.5f, 1)},
        {LIGHTTYPE_DIRECTIONAL_AMBIENT, RENDERERLIGHT_DIRECTIONAL_AMBIENT, Vector(-0.5f, -0.5f, -4, 1),
         Vector(0.5f, 0.5f, 1, 1)},
    };
    for (const auto& c : cases)
    {
        LightEntity* light = MakeLight(c.Type);
        light->StartFalloff = 2.0f;
        light->EndFalloff = 10.0f;
        light->SpotlightWidth = 45.0f;
        light->TubeLength = 3.0f;
        // The fields above are written directly, so the light learns of them only here; this one
        // notification covers all four.
        light->OnPropertyChanged("End falloff");
        Flush();
        ExpectBox(light->GetLocalBoundingBox(), c.Min, c.Max, LightTemplate::LightTypeNames[c.Type]);
        EXPECT_EQ(RenderSide(light).Kind, c.Kind);
        // The radii are compared only for the types whose box depends on the falloff.
        if (c.Type != LIGHTTYPE_DIRECTIONAL_AMBIENT)
        {
            EXPECT_FLOAT_EQ(RenderSide(light).InnerRadius, 2.0f);
            EXPECT_FLOAT_EQ(RenderSide(light).OuterRadius, 10.0f);
        }
        light->DeleteMe();
    }
    Flush();
}

TEST_F(LightEntityTest, StartFalloffBeyondTheEndIsSwapped)
{
    LightEntity* light = MakeLight(LIGHTTYPE_POINT);
    // Start 6 and end 1.5 are in the wrong order: the renderer gets inner 1.5 and outer 6, and the
    // box must use the larger one too, hence 6 on each axis.
    light->StartFalloff = 6.0f;
    light->EndFalloff = 1.5f;
    light->UpdateLight(true);
    Flush();
    EXPECT_FLOAT_EQ(RenderSide(light).InnerRadius, 1.5f);
    EXPECT_FLOAT_EQ(RenderSide(light).OuterRadius, 6.0f);
    ExpectBox(light->GetLocalBoundingBox(), Vector(-6, -6, -6, 1), Vector(6, 6, 6, 1), "swapped");
}

TEST_F(LightEntityTest, MovingTheLightSendsItsWorldMatrixAndTheFrameListsIt)
{
    LightEntity* light = MakeLight(LIGHTTYPE_POINT);
    light->SetLocalPosition3(3.0f, 4.0f, -5.0f);
    Flush();
    // Row 3 of the matrix holds the translation, with w at 1.
    EXPECT_EQ(RenderSide(light).LightMatrix.v[3], Vector(3.0f, 4.0f, -5.0f, 1.0f));
    // The grid finds it by its range around the new place.
    EXPECT_NEAR(light->GetWorldBoundingBox().Min.x, 2.0f, 1e-4f);
    // The falloffs were left at their defaults, and both checks imply a range of 1: 3 - 1 = 2 on
    // x, and -5 + 1 = -4 on z.
    EXPECT_NEAR(light->GetWorldBoundingBox().Max.z, -4.0f, 1e-4f);

    gBrenilRenderer.BeginGathering();
    EXPECT_TRUE(light->Render(0));
    Flush();
    ASSERT_EQ(gBrenilRenderer.GetVisibleLightCount(), 1u);
    // Compares addresses: the frame's list points at the light's own renderer object, not at a
    // copy.
    EXPECT_EQ(gBrenilRenderer.GetVisibleLights()[0], &RenderSide(light));
    // Finishes the frame opened by BeginGathering, so that the gathered light is not left over for
    // a later test.
    gBrenilRenderer.RenderGathered(nullptr, 0);
    Flush();
}

TEST_F(LightEntityTest, MaskTextureReferencesAndWaiting)
{
    testing::internal::CaptureStderr();
    gResourceManager.Init(true);
    // The loader stopped: a load that does not wait leaves the texture
    // unloaded, a waiting one loads it here.
    gResourceManager.Thread::Stop();
    LightEntity* light = MakeLight(LIGHTTYPE_SPOT);
    EXPECT_EQ(light->GetMaskTexture(), nullptr);

    light->MaskTextureFileName = NameString("masks/first");
    // With the loading thread flag the light takes its reference but does not wait for the data.
    light->OnAfterDeserialize(SERIALIZATIONFLAG_LOADINGTHREAD);
    ResourceTexture* first = light->GetMaskTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetState(), uint32_t(RESOURCESTATE_UNLOADED));
    light->OnAfterDeserialize(0);
    EXPECT_EQ(light->GetMaskTexture(), first);
    EXPECT_EQ(first->GetState(), uint32_t(RESOURCESTATE_LOADED));
    // Still 1: the second call found the same texture and did not keep an additional reference.
    EXPECT_EQ(first->GetReferenceCount(), 1);

    // A new name releases the previous texture; an empty one holds none.
    light->MaskTextureFileName = NameString("masks/second");
    light->UpdateLight(false);
    ASSERT_NE(light->GetMaskTexture(), nullptr);
    EXPECT_NE(light->GetMaskTexture(), first);
    // The old pointer can still be read here because a count of zero does not delete a resource;
    // the manager keeps it until it is evicted or closed.
    EXPECT_EQ(first->GetReferenceCount(), 0);
    ResourceTexture* second = light->GetMaskTexture();
    light->MaskTextureFileName = NameString();
    light->UpdateLight(true);
    EXPECT_EQ(light->GetMaskTexture(), nullptr);
    EXPECT_EQ(second->GetReferenceCount(), 0);

    // The light goes before the manager closes; by then it holds no texture, so Close finds no
    // reference from it.
    light->DeleteMe();
    Flush();
    gResourceManager.Close();
    testing::internal::GetCapturedStderr();
}
