// Effect entities driven by scripts through the bound methods: a one-shot
// effect told to delete itself at its stop goes when it has finished, and a
// named loop broken from a script lets its effect end. The entity's numbered
// callbacks are called as the scheduler would.
#include <gtest/gtest.h>

#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaPackageTestSupport.h"

namespace
{
// An element whose scale is keyed over `seconds`, looping under `loop` when named.
SFXElementDefinition* Keyed(float seconds, const char* loop)
{
    auto* element = new SFXSoundElementDefinition();
    element->Scale.AddKey(Vector(1, 1, 1, 0), -1, 0.0f);
    element->Scale.AddKey(Vector(2, 2, 2, 0), -1, seconds);
    if (loop)
    {
        EnvelopeLoop l;
        l.End = EnvelopeTimeToKeyUnits(seconds);
        l.Name.Set(loop);
        element->Scale.Loops.Add(l);
    }
    return element;
}

class SFXEntityScriptTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-100, -10, -100, 1), Vector(100, 100, 100, 1)), 50.0f);
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        LuaPackageTest::TearDown();
    }
    // An entity of a template with these elements, as the Lua global "sfx".
    SFXEntity* Make(std::initializer_list<SFXElementDefinition*> elements)
    {
        for (SFXElementDefinition* element : elements)
            Effect.GetDefinition().ElementDefinitions.Add(element);
        Effect.GetDefinition().DeleteTimeout = 0.25f;
        Effect.GetDefinition().OnAfterDeserialize(0);
        testing::internal::CaptureStderr();
        Entity* e = gEntityManager.CreateEntity(&Effect, nullptr, Matrix::ONE, 0);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(e, nullptr);
        if (!e)
            return nullptr;
        e->SetName("Effect");
        gLua.PushEntity(e);
        lua_setglobal(L(), "sfx");
        return static_cast<SFXEntity*>(e);
    }
    // One frame of the effect on the gameplay clock.
    static void Step(SFXEntity* e, float dt) { e->GetEffectContext()->UpdateOnRenderThread(0, 0, 0, 0, 0, dt); }
    // The scheduler's calls (they print that no game schedules the next).
    static void Call(SFXEntity* e, int callback)
    {
        testing::internal::CaptureStderr();
        e->OnScheduledCallback(callback);
        testing::internal::GetCapturedStderr();
    }

    SFXTemplate Effect;
};
}  // namespace

TEST_F(SFXEntityScriptTest, DeleteAtStopFromAScriptDeletesTheFinishedEffect)
{
    SFXEntity* e = Make({Keyed(0.5f, nullptr)});
    ASSERT_NE(e, nullptr);
    testing::internal::CaptureStderr();
    e->SetDeleteAtStop(false);
    e->Restart();
    testing::internal::GetCapturedStderr();
    MustRun("sfx:SetDeleteAtStop(true)");
    EXPECT_TRUE(e->GetDeleteAtStop());
    Step(e, 0.25f);
    Call(e, SFXCALLBACK_WATCH_END);
    EXPECT_EQ(gEntityManager.FindEntityByName("Effect"), e) << "still playing";
    Step(e, 0.5f);
    ASSERT_TRUE(e->GetEffectContext()->IsFinished());
    Call(e, SFXCALLBACK_WATCH_END);
    // Asked again with the same setting: nothing changes.
    MustRun("sfx:SetDeleteAtStop(true)");
    Call(e, SFXCALLBACK_DELETE);
    EXPECT_EQ(gEntityManager.FindEntityByName("Effect"), nullptr);
    EXPECT_EQ(Effect.GetDefinition().GetFirstContext(), nullptr);
}

TEST_F(SFXEntityScriptTest, BreakingANamedLoopFromAScriptEndsTheEffect)
{
    SFXEntity* e = Make({Keyed(1.0f, "Loop"), Keyed(0.5f, nullptr)});
    ASSERT_NE(e, nullptr);
    MustRun("sfx:Restart()");
    for (int i = 0; i < 20; ++i)
        Step(e, 0.25f);
    EXPECT_FALSE(e->GetEffectContext()->IsFinished()) << "the loop holds the effect";
    MustRun("sfx:BreakLoop('Other')");
    Step(e, 1.0f);
    EXPECT_FALSE(e->GetEffectContext()->IsFinished()) << "another name leaves the loop";
    MustRun("sfx:BreakLoop('Loop')");
    Step(e, 0.6f);
    Step(e, 0.6f);
    EXPECT_TRUE(e->GetEffectContext()->IsFinished());
}
