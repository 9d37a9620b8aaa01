// Replicated properties and replicated methods through real Lua, with no
// multiplayer engine: the entity plays its own changes back a state update
// lag later, the script callback, the encoded animation form, and the
// ReplicateMethod decorator with the dispatch of received calls.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaGameDelegate.h"
#include "Engine/Multiplayer/MPMethodCall.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Multiplayer/NetworkClock.h"
#include "Engine/Multiplayer/Player.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"

namespace
{
class EntityReplicationPackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        RTTIOwnedText::Assign(Template.LuaClass, "Courier");
        SavedDelegate = gGame.Delegate;
        gGame.Delegate = &Delegate;
        gNetworkClock.UpdateAt(1000000, -1, 1.0f);
        MustRun("gLua:RegisterClass('Courier', 'Entity')\n"
                "calls = 0\n"
                "function Courier:InitMPProperties()\n"
                "  speed = self:MPPropAddFloat(0.5, MPPROPTYPE_FLOAT, MPPROPFLAG_CALLBACK, 0, 1, 0.01, 'speed')\n"
                "  quiet = self:MPPropAddFloat(0.5, MPPROPTYPE_FLOAT, MPPROPFLAG_NULL, 0, 1, 0.01, 'quiet')\n"
                "end\n"
                "function Courier:OnPropertiesReplicated()\n"
                "  calls = calls + 1\n"
                "  changed = self:MPPropHasChanged(speed)\n"
                "end");
    }
    void TearDown() override
    {
        gGame.Delegate = SavedDelegate;
        testing::internal::CaptureStderr();
        gGame.ProcessDelayedEntities(true);
        gGame.MPPropsEntities.Reset();
        gGame.MPPropsServerEntities.Reset();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        LuaPackageTest::TearDown();
    }
    Entity* MakeCourier()
    {
        Entity* e = gEntityManager.CreateEntityInGame(&Template, nullptr, Matrix::ONE,
                                                      ENTITYCREATION_MULTIPLAYER_AUTHORITY, nullptr);
        gLua.PushEntity(e);
        lua_setglobal(L(), "e");
        return e;
    }
    // One frame's replication at the given system time (microseconds): the
    // network step collects the changes, then every listed entity ticks.
    void Frame(int64_t systemTime)
    {
        gNetworkClock.UpdateAt(systemTime, -1, 1.0f);
        const int64_t now = gNetworkClock.GetTime();
        gGame.CollectMPPropsServerEntities(now, now - NetworkClock::STEP);
        gGame.TickMPPropsEntities();
    }

    EntityTemplate Template;
    LuaGameDelegate Delegate;
    GameDelegate* SavedDelegate = nullptr;
};
}  // namespace

TEST_F(EntityReplicationPackageTest, ChangesShowAStateUpdateLagLaterWithTheCallbackForThoseThatAskForIt)
{
    Entity* e = MakeCourier();
    ASSERT_NE(e, nullptr);
    // The three common properties came first.
    EXPECT_EQ(Number("speed"), 3);
    EXPECT_EQ(Number("quiet"), 4);
    EXPECT_EQ(e->GetMultiplayerProperties()->GetPropertyNum(), 5);
    EXPECT_TRUE(e->CheckFlag(ENTITYFLAG_DISABLE_UPDATE));
    gGame.ProcessDelayedEntities(true);  // the activation
    EXPECT_FALSE(e->CheckFlag(ENTITYFLAG_DISABLE_UPDATE));
    Frame(1100000);
    MustRun("calls = 0");

    gNetworkClock.UpdateAt(2000000, -1, 1.0f);
    MustRun("e:MPPropSetFloat(speed, 0.9)");
    EXPECT_NEAR(Number("e:MPPropGetFloat(speed)"), 0.5, 1e-6);
    Frame(2000000);
    EXPECT_NEAR(Number("e:MPPropGetFloat(speed)"), 0.5, 1e-6);
    EXPECT_EQ(Number("calls"), 0);
    Frame(2250000);  // halfway from the hold to the new value
    EXPECT_NEAR(Number("e:MPPropGetFloat(speed)"), 0.7, 0.01);
    Frame(2300000);  // a state update lag after the set
    EXPECT_NEAR(Number("e:MPPropGetFloat(speed)"), 0.9, 1e-3);
    EXPECT_GE(Number("calls"), 1);
    EXPECT_TRUE(Bool("changed"));
    EXPECT_FALSE(Bool("e:MPPropHasChanged(speed)"));  // only during the tick

    // A property without the flag moves but calls nothing.
    MustRun("calls = 0 e:MPPropSetFloat(quiet, 0.1)");
    Frame(3000000);
    Frame(3400000);
    EXPECT_NEAR(Number("e:MPPropGetFloat(quiet)"), 0.1, 1e-3);
    EXPECT_EQ(Number("calls"), 0);

    // Under ENTITYFLAG_DISABLE_UPDATE no callback either; the change flag is
    // cleared all the same.
    e->RaiseFlags(ENTITYFLAG_DISABLE_UPDATE, false);
    MustRun("e:MPPropSetFloat(speed, 0.2)");
    Frame(4000000);
    Frame(4400000);
    EXPECT_NEAR(Number("e:MPPropGetFloat(speed)"), 0.2, 1e-3);
    EXPECT_EQ(Number("calls"), 0);
    EXPECT_FALSE(e->MPPropHasChanged(3));
}

TEST_F(EntityReplicationPackageTest, CommonPropertiesMoveTheEntity)
{
    Entity* e = MakeCourier();
    gGame.ProcessDelayedEntities(true);
    Frame(1100000);
    e->SetLocalScale(Vector(2, 2, 2, 1));
    gNetworkClock.UpdateAt(2000000, -1, 1.0f);
    MustRun("e:MPPropSetPosition(Vector:Instance(0, 3, 0, 1))");
    // Height alone marks both position properties.
    EXPECT_EQ(e->GetMPCollectMask() & 0x7, 0x3u);
    MustRun("e:MPPropSetRotation(Vector:Instance(0, 90, 0, 1))");
    Frame(2000000);  // collected now, shown a lag later
    Frame(2400000);
    EXPECT_NEAR(e->GetLocalPosition().y, 3.0f, 1e-3f);
    EXPECT_NEAR(e->GetLocalScale().x, 1.0f, 1e-5f);  // the replicated transform has no scale
    EXPECT_NEAR(Number("e:MPPropGetVec(2).y"), 90.0, 1e-3);
}

TEST_F(EntityReplicationPackageTest, EncodedAnimationDataRoundTrips)
{
    Entity* e = MakeCourier();
    MustRun("anim = e:MPPropAddAnim(0, 0, 'anim')\n"
            "progress = e:MPPropAddFloat(0, MPPROPTYPE_FLOAT_ANIM_PROGRESS, 0, 0, 1, 0.01, 'progress')\n"
            "e:MPPropSetEncAnimData(anim, anim + 1, 0x7F8083)");
    EXPECT_EQ(Number("progress"), Number("anim + 1"));
    const uint32_t anim = uint32_t(Number("anim"));
    const ReplicatedAnim state = e->GetReplicatedAnimState(anim);
    EXPECT_EQ(state.ResID, 3);
    EXPECT_TRUE(state.Looped);
    EXPECT_FLOAT_EQ(state.Time, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(e->MPPropGetFloat(anim + 1), 127.0f / 255.0f);
    uint8_t bytes[3];
    ReplicatedEnc::EncodeAnim(state, e->MPPropGetFloat(anim + 1), bytes);
    EXPECT_EQ(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16, 0x7F8083u);
    EXPECT_EQ(Number("e:MPPropGetType(anim)"), MPPROPTYPE_ANIM);

    // Only a mesh entity replicates its animation.
    const int before = gGame.AnimationReplicationEntities.Size();
    MustRun("e:ReplicateAnimEnable(e, anim, anim + 1)");
    EXPECT_EQ(gGame.AnimationReplicationEntities.Size(), before);
}

TEST_F(EntityReplicationPackageTest, WithoutAContainerSettersDoNothingAndGettersGiveDefaults)
{
    Entity* plain = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0);
    gLua.PushEntity(plain);
    lua_setglobal(L(), "p");
    MustRun("p:MPPropSetFloat(3, 1)");
    EXPECT_EQ(Number("p:MPPropGetFloat(3)"), 0);
    EXPECT_EQ(Number("p:MPPropGetType(3)"), MPPROPTYPE_UNKNOWN);
    EXPECT_EQ(Type("p:GetPlayerOwner()"), "nil");
}

TEST_F(EntityReplicationPackageTest, DecoratorNumbersMethodsAndRoutesThem)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false && \"no methodinfo for a replicated method id\""};
    MustRun("gLua:RegisterClass('MyClass', 'Entity') function MyClass:Fire(a) fired = a end\n"
            "function MyClass:Reload() end");
    MustRun("ReplicateMethod(MyClass, 'Fire', toServer, reliable)");
    EXPECT_NE(Errors.find("Decorating replicated method Fire of class MyClass with proxy method id 0"),
              std::string::npos)
        << Errors;
    MustRun("ReplicateMethod(MyClass, 'Reload', toClient, unreliable, REPLICATEMETHOD_NOLOG)");
    EXPECT_NE(Errors.find("with proxy method id 1"), std::string::npos) << Errors;
    MustRun("ok, message = pcall(ReplicateMethod, {}, 'Fire', toServer, reliable)");
    EXPECT_FALSE(Bool("ok"));
    EXPECT_NE(String("message").find("First argument to ReplicateMethod is excepted to be a class table."),
              std::string::npos);
    MustRun("MyClass.Value = 3 ok, message = pcall(ReplicateMethod, MyClass, 'Value', toServer, reliable)");
    EXPECT_NE(String("message").find("Field Value of class MyClass is not a function! It is a number."),
              std::string::npos);

    // A Player method for the server runs here when there is no engine.
    Player local(true, 0, PEER_NULL_ID);
    tolua_pushusertype(L(), &local, "Player");
    lua_setglobal(L(), "me");
    MustRun("function Player:Wave(n) waved = n return n + 1 end ReplicateMethod(Player, 'Wave', toServer, reliable)");
    EXPECT_EQ(Number("me:Wave(5)"), 6);
    EXPECT_EQ(Number("waved"), 5);

    // An entity method needs the entity's owner.
    RTTIOwnedText::Assign(Template.LuaClass, "MyClass");
    Entity* e = gEntityManager.CreateEntityInGame(&Template, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_AUTHORITY,
                                                  nullptr);
    gLua.PushEntity(e);
    lua_setglobal(L(), "gun");
    MustRun("gun:Fire(1)");
    EXPECT_NE(Errors.find("LuaReplicateMethodDecorator - calling replicated method without player owner! "
                          "[function:MyClass:Fire 0]"),
              std::string::npos)
        << Errors;
    EXPECT_EQ(Type("fired"), "nil");
    // With an owner, the authority runs it here.
    MustRun("gun:SetPlayerOwner(me) gun:Fire(2)");
    EXPECT_EQ(Number("fired"), 2);

    // Received calls: the Player method gets the sender first; an unknown id
    // runs nothing.
    MPMethodCall call;
    call.MethodID = 2;
    call.AddFloat(8.0f);
    testing::internal::CaptureStderr();
    gLua.CallReplicatedMethod(&local, &call);
    call.MethodID = 99;
    gLua.CallReplicatedMethod(&local, &call);
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Number("waved"), 8);
    EXPECT_NE(log.find("Tried to call replicated method with id 99, but there is no methodinfo for this id "
                       "(possibly malicious attack)"),
              std::string::npos)
        << log;

    // A received call travels the way its method was declared: a client
    // refuses Wave (to the server), the server takes it from a remote
    // player but refuses Reload (to the client) from one.
    {
        MultiplayerEngine engine(nullptr);
        Player remote(false, 256, 1);
        gMultiplayerEngine = &engine;
        engine.Mode = 2;
        call = MPMethodCall();
        call.MethodID = 2;
        call.AddFloat(9.0f);
        testing::internal::CaptureStderr();
        gLua.CallReplicatedMethod(&local, &call);
        engine.Mode = 1;
        gLua.CallReplicatedMethod(&remote, &call);
        call.MethodID = 1;
        gLua.CallReplicatedMethod(&remote, &call);
        GameConsole::Flush();
        const std::string refused = testing::internal::GetCapturedStderr();
        gMultiplayerEngine = nullptr;
        EXPECT_NE(refused.find("Replicated method 2 refused: declared to the server, received by the client"),
                  std::string::npos)
            << refused;
        EXPECT_NE(refused.find("Replicated method 1 refused: declared to the client, received by the server"),
                  std::string::npos)
            << refused;
        EXPECT_EQ(Number("waved"), 9);  // once, on the server
    }
    // After a reset the ids start again at 0.
    gLua.ResetReplication();
    MustRun("function MyClass:Aim() end ReplicateMethod(MyClass, 'Aim', toServer, reliable)");
    EXPECT_NE(Errors.find("Aim of class MyClass with proxy method id 0"), std::string::npos);
}

// A mesh playing its animation 3, looped: the number scripts read is the
// 3-byte form an independent writer computes from the same state.
TEST_F(EntityReplicationPackageTest, MeshEncodedAnimationDataMatchesThePythonWriter)
{
    ASSERT_TRUE(MeshFixtures::OpenSampleTemplates());
    std::string log;
    MeshTemplate* sentry = MeshFixtures::LoadSampleMesh("Chars/Sentry", log);
    ASSERT_NE(sentry, nullptr) << log;
    testing::internal::CaptureStderr();
    sentry->LoadAnimationResources(true);
    auto* mesh = static_cast<MeshEntity*>(
        gEntityManager.CreateEntity(sentry, nullptr, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(mesh, nullptr);
    gLua.PushEntity(mesh);
    lua_setglobal(L(), "mesh");
    EXPECT_EQ(Number("mesh:GetReplicatedEncAnimData()"), 0x7F);  // nothing playing
    AnimationParams p;
    p.Flags = ANIMFLAG_LOOP;
    p.AttackTime = 0.2f;
    p.OverrideProgress = 0.25f;
    ASSERT_TRUE(mesh->StartAnimationOnNode("root", 3, &p));
    MustRun("mesh:Animate()");
    const std::map<std::string, std::string> python =
        TestSupport::ParseKeyValueLines(TestSupport::RunTestScript("replication_reference.py", "encanim 3 1 0.2 0.25"));
    ASSERT_EQ(python.count("encanim"), 1u);
    EXPECT_EQ(Number("mesh:GetReplicatedEncAnimData()"), std::stod(python.at("encanim")));

    MustRun("mesh = nil collectgarbage()");
    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    testing::internal::GetCapturedStderr();
    MeshFixtures::CloseSampleTemplates();
}
