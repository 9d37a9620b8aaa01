/*
 * Checks the order in which InGameEntitiyInitializer hands out OnInit passes and network
 * notifications. SetUp installs Record as the script call, so no real script runs: a call is
 * appended to gCalls as text and then offered to gOnCall, through which a test creates or destroys
 * entities in the middle of a pass. A test opens a burst with Begin, adds its entities and calls
 * RunPasses, which makes the calls and ends the burst. TearDown checks that no burst is left
 * active.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Scene/Entity.h"
#include "Engine/Scene/InGameEntitiyInitializer.h"

namespace
{
struct PassEntity : public Entity
{
    PassEntity(const char* name, uint32_t passes) : Name(name), Passes(passes) {}
    uint32_t GetInitializationPassCount() const override { return Passes; }
    std::string Name;
    uint32_t Passes;
};

std::vector<std::string> gCalls;
// Scripts of the test: what to do when an entity gets a call.
void (*gOnCall)(PassEntity* entity, int32_t pass) = nullptr;

void Record(Entity* entity, const char* method, int32_t pass)
{
    PassEntity* e = static_cast<PassEntity*>(entity);
    // A negative pass marks a call without an argument: pass 1 gives "A.OnInit(1)", a negative one
    // gives "A.OnNetInit()".
    gCalls.push_back(e->Name + "." + method + (pass >= 0 ? "(" + std::to_string(pass) + ")" : "()"));
    // The hook runs last because it may delete the entity, after which e->Name could no longer be
    // read.
    if (gOnCall)
        gOnCall(e, pass);
}

class InGameEntitiyInitializerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        gOnCall = nullptr;
        InGameEntitiyInitializer::SetScriptCall(&Record);
    }
    void TearDown() override
    {
        InGameEntitiyInitializer::SetScriptCall(nullptr);
        EXPECT_FALSE(InGameEntitiyInitializer::IsActive());
    }
};

typedef std::vector<std::string> Calls;
}  // namespace

TEST_F(InGameEntitiyInitializerTest, EveryEntityGetsAPassBeforeAnyGetsTheNext)
{
    // The counts 2, 1 and 0 decide the rounds: round 0 calls A and B, round 1 only A, and None
    // gets no call.
    PassEntity a("A", 2), b("B", 1), none("None", 0);
    ASSERT_TRUE(InGameEntitiyInitializer::Begin());
    EXPECT_FALSE(InGameEntitiyInitializer::Begin());  // nested creations join the burst
    InGameEntitiyInitializer::AddEntity(&a);
    InGameEntitiyInitializer::AddEntity(&b);
    InGameEntitiyInitializer::AddEntity(&none);
    EXPECT_TRUE(gCalls.empty());
    InGameEntitiyInitializer::RunPasses();
    EXPECT_EQ(gCalls, (Calls{"A.OnInit(0)", "B.OnInit(0)", "A.OnInit(1)"}));
}

TEST_F(InGameEntitiyInitializerTest, EntityCreatedDuringAPassCatchesUp)
{
    // Static because gOnCall is a plain function pointer: only a lambda without captures converts
    // to it.
    static std::unique_ptr<PassEntity> late;
    PassEntity a("A", 3);
    gOnCall = [](PassEntity* entity, int32_t pass) {
        if (entity->Name == "A" && pass == 1)
        {
            late.reset(new PassEntity("Late", 3));
            InGameEntitiyInitializer::AddEntity(late.get());
        }
    };
    ASSERT_TRUE(InGameEntitiyInitializer::Begin());
    InGameEntitiyInitializer::AddEntity(&a);
    InGameEntitiyInitializer::RunPasses();
    // Late arrives in A's pass 1, gets its passes 0 and 1 in that same round and then keeps step
    // with A for pass 2.
    EXPECT_EQ(gCalls, (Calls{"A.OnInit(0)", "A.OnInit(1)", "Late.OnInit(0)", "Late.OnInit(1)", "A.OnInit(2)",
                             "Late.OnInit(2)"}));
    late.reset();
}

TEST_F(InGameEntitiyInitializerTest, EntityDestroyedByItsScriptGetsNoMoreCalls)
{
    static PassEntity* doomed;
    doomed = new PassEntity("Doomed", 3);
    PassEntity other("Other", 2);
    gOnCall = [](PassEntity* entity, int32_t) {
        if (entity == doomed)
        {
            delete doomed;
            // With the pointer cleared, later calls for Other no longer match and nothing is
            // deleted twice.
            doomed = nullptr;
        }
    };
    ASSERT_TRUE(InGameEntitiyInitializer::Begin());
    InGameEntitiyInitializer::AddEntity(doomed);
    InGameEntitiyInitializer::AddEntity(&other);
    InGameEntitiyInitializer::RunPasses();
    // Doomed asked for three passes, yet only pass 0 shows.
    EXPECT_EQ(gCalls, (Calls{"Doomed.OnInit(0)", "Other.OnInit(0)", "Other.OnInit(1)"}));
}

TEST_F(InGameEntitiyInitializerTest, NetworkNotificationsHaveNoArgument)
{
    // Zero passes and no Begin: the notifications depend on neither.
    PassEntity a("A", 0);
    InGameEntitiyInitializer::OnNetInit(&a);
    InGameEntitiyInitializer::OnNetDestroy(&a);
    EXPECT_EQ(gCalls, (Calls{"A.OnNetInit()", "A.OnNetDestroy()"}));
}
