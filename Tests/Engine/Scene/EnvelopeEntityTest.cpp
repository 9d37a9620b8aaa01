// Envelope entities: playback heads on their template's shared curve.
#include <gtest/gtest.h>

#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/EnvelopeEntity.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// Both templates are members, so each test starts with empty curves. They are destroyed only after
// the base TearDown has cleared the manager, so no entity outlives the template whose curve it
// plays.
class EnvelopeEntityTest : public EntitySceneTest
{
protected:
    ColorEnvelopeEntity* MakeColor()
    {
        // The downcast is unchecked and relies on the template creating its own entity class;
        // callers use the result without a null test.
        return static_cast<ColorEnvelopeEntity*>(gEntityManager.CreateEntity(&Colors, nullptr, Matrix::ONE, 0));
    }
    VectorEnvelopeEntity* MakeVector()
    {
        return static_cast<VectorEnvelopeEntity*>(gEntityManager.CreateEntity(&Vectors, nullptr, Matrix::ONE, 0));
    }
    // Linear colour of a byte colour while gamma correction is off.
    static Vector Linear(uint8_t r, uint8_t g, uint8_t b, uint8_t a, float m = 1.0f)
    {
        return HDRColor(r, g, b, a, m).ToLinearVector();
    }

    // Takes blended values, which may be rounded on the way; 0.01 is about two and a half steps of
    // 1/255. Values that sit on a key or the constant are compared exactly instead.
    static void ExpectNear(const Vector& a, const Vector& b)
    {
        EXPECT_NEAR(a.x, b.x, 0.01f);
        EXPECT_NEAR(a.y, b.y, 0.01f);
        EXPECT_NEAR(a.z, b.z, 0.01f);
        EXPECT_NEAR(a.w, b.w, 0.01f);
    }

    ColorEnvelopeTemplate Colors;
    VectorEnvelopeTemplate Vectors;
};
}  // namespace

TEST_F(EnvelopeEntityTest, TemplatesRegisterTheirTypes)
{
    EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(ENTITY_COLOR_ENVELOPE), "ColorEnvelopeTemplate");
    EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(ENTITY_VECTOR_ENVELOPE), "VectorEnvelopeTemplate");
    EXPECT_EQ(MakeColor()->GetTypeId(), uint32_t(ENTITY_COLOR_ENVELOPE));
    EXPECT_EQ(MakeVector()->GetTypeId(), uint32_t(ENTITY_VECTOR_ENVELOPE));
}

TEST_F(EnvelopeEntityTest, WithoutKeysOrDisabledTheConstantValueApplies)
{
    ColorEnvelopeEntity* color = MakeColor();
    VectorEnvelopeEntity* vector = MakeVector();
    // Set after the entities exist, so the values below come out only if playback reads the
    // template's curve and not a copy taken at creation.
    Colors.Curve.ConstantValue = HDRColor(255, 128, 0, 255, 2.0f);
    Vectors.Curve.ConstantValue = Vector(2, 3, 4, 5);
    Vector out;
    EXPECT_TRUE(color->Advance(0.0f));  // no keys: at the end at once
    EXPECT_TRUE(vector->Advance(0.0f));
    color->GetLinearColor(out);
    EXPECT_EQ(out, Linear(255, 128, 0, 255, 2.0f));
    vector->GetVector(out);
    EXPECT_EQ(out, Vector(2, 3, 4, 5));

    // The keys hold a colour unlike the constant, so a disabled curve that still played its keys
    // would show up as 10, 10, 10, 10.
    Colors.Curve.AddKey(HDRColor(10, 10, 10, 10, 1.0f), -1, 0.0f);
    Colors.Curve.AddKey(HDRColor(10, 10, 10, 10, 1.0f), -1, 1.0f);
    Colors.Curve.Enabled = false;
    color->Reset();
    color->Advance(0.5f);
    color->GetLinearColor(out);
    EXPECT_EQ(out, Linear(255, 128, 0, 255, 2.0f));
}

TEST_F(EnvelopeEntityTest, AdvanceEndsPastTheLastKeyAndWrapsInsideALoop)
{
    // With the constant out of play the keys alone give the value: at 1 s, halfway from 0 at 0 s
    // to 4 at 2 s, it is 2.
    Vectors.Curve.ConstantValueMode = ENVELOPE_CONSTANT_UNUSED;
    Vectors.Curve.AddKey(Vector(0, 0, 0, 0), -1, 0.0f);
    Vectors.Curve.AddKey(Vector(4, 4, 4, 4), -1, 2.0f);
    VectorEnvelopeEntity* v = MakeVector();
    Vector out;
    EXPECT_FALSE(v->Advance(1.0f));
    v->GetVector(out);
    EXPECT_FLOAT_EQ(out.x, 2.0f);
    EXPECT_FALSE(v->Advance(1.0f));  // exactly at the last key: not past it
    EXPECT_TRUE(v->Advance(0.01f));

    // A loop over [0.5 s, 1.5 s): playback wraps and never ends.
    EnvelopeLoop loop;
    // Loop bounds are in 1/1024 s: 512 is 0.5 s and 1536 is 1.5 s.
    loop.Start = 512;
    loop.End = 1536;
    Vectors.Curve.Loops.Add(loop);
    v->ApplyTemplateOverrides();  // a template edit restarts playback
    EXPECT_EQ(v->GetState().PlayTime, 0.0f);
    // The head runs 0.75, 1.5 wrapped to 0.5, 1.25, 2.0 wrapped to 1.0, 1.75 wrapped to 0.75, and
    // so on, so the tenth step lands on 0.5 again.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(v->Advance(0.75f)) << i;
    // 7.5 s wraps to 0.5 + (7.5 - 0.5) mod 1.0 = 0.5 s.
    EXPECT_NEAR(v->GetState().PlayTime, 0.5f, 1e-3f);
    v->GetVector(out);
    // A quarter of the way from 0 to 4.
    EXPECT_NEAR(out.x, 1.0f, 1e-3f);
}

TEST_F(EnvelopeEntityTest, EntitiesOfOneTemplateAdvanceIndependently)
{
    Colors.Curve.AddKey(HDRColor(0, 0, 0, 255, 1.0f), -1, 0.0f);
    Colors.Curve.AddKey(HDRColor(200, 100, 50, 255, 1.0f), -1, 1.0f);
    ColorEnvelopeEntity* a = MakeColor();
    ColorEnvelopeEntity* b = MakeColor();
    EXPECT_FALSE(a->Advance(0.5f));
    // Running past the end holds the last key, so b must read exactly 200, 100, 50 while a is
    // still halfway.
    EXPECT_TRUE(b->Advance(1.5f));
    Vector va, vb;
    a->GetLinearColor(va);
    b->GetLinearColor(vb);
    ExpectNear(va, Linear(100, 50, 25, 255));
    EXPECT_EQ(vb, Linear(200, 100, 50, 255));
    // Only a goes back to the first key; b's head must stay where it was, as the curve is shared
    // but the play time is not.
    a->Reset();
    a->GetLinearColor(va);
    EXPECT_EQ(va, Linear(0, 0, 0, 255));
    b->GetLinearColor(vb);
    EXPECT_EQ(vb, Linear(200, 100, 50, 255));
}
