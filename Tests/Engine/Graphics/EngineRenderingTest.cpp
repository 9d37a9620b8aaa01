// The rendering camera registry over the engine's one camera list, and the
// release and restoration of the entities' rendering contexts around a
// resolution change (no render thread: the contexts' commands apply at once).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Matrix.h"
#include "Engine/Framework/BaseCamera.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Graphics/EngineRendering.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// A camera that can be instantiated for the registry tests. These compare addresses and order, so
// the matrices just need to be set to something defined.
class PlainCamera : public BaseCamera
{
public:
    void ComputeViewProjection(Matrix& view, Matrix& projection) override
    {
        view = Matrix::ONE;
        projection = Matrix::ONE;
    }
};

// Copied into a vector so that one comparison covers members and order, and gtest can print the
// difference.
std::vector<BaseCamera*> Listed()
{
    const DynArray<BaseCamera*>& cameras = gBrenilEngine.GetCameras();
    return std::vector<BaseCamera*>(cameras.begin(), cameras.end());
}

class EngineRenderingCameras : public testing::Test
{
protected:
    void TearDown() override
    {
        // The engine's list is global, while these cameras die with the fixture, so none may stay
        // listed. Unregistering one that the test never registered does nothing, which allows the
        // same loop for all tests.
        for (BaseCamera* camera : {&A, &B, &C})
            EngineRendering::UnregisterCamera(camera);
        EXPECT_TRUE(gBrenilEngine.GetCameras().IsEmpty());
    }
    PlainCamera A, B, C;
};
}  // namespace

TEST_F(EngineRenderingCameras, UnregisteringKeepsTheOrderOfTheOthers)
{
    EngineRendering::RegisterCamera(&A);
    EngineRendering::RegisterCamera(&B);
    EngineRendering::RegisterCamera(&C);
    EngineRendering::UnregisterCamera(&B);
    EXPECT_EQ(Listed(), (std::vector<BaseCamera*>{&A, &C}));

    PlainCamera stranger;
    // Neither a camera that was never listed nor null may disturb the list.
    EngineRendering::UnregisterCamera(&stranger);
    EngineRendering::UnregisterCamera(nullptr);
    EXPECT_EQ(Listed(), (std::vector<BaseCamera*>{&A, &C}));
}

// The engine destroys each listed camera at Close: listing one twice would
// destroy it twice.
TEST_F(EngineRenderingCameras, ASecondRegistrationIsReportedAndNotListed)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"!Cameras.Contains(camera)"};
    EngineRendering::RegisterCamera(&A);
    // The first registration happened outside the capture, so the printed assertion must come from
    // the second.
    const std::string printed = TestSupport::Stderr([&] { EngineRendering::RegisterCamera(&A); });
    EXPECT_NE(printed.find("!Cameras.Contains(camera)"), std::string::npos) << printed;
    EXPECT_EQ(Listed(), (std::vector<BaseCamera*>{&A}));
}

// ---------------------------------------------------------------------------
// Release and restore

namespace
{
struct Counts
{
    int Created = 0;
    int Deleted = 0;
};
// Global because the contexts are created and deleted by engine code that knows nothing of the
// fixture. SetUp resets it for each test.
Counts gCounts;

class CountingContext : public EntityRenderingContext
{
public:
    CountingContext() { ++gCounts.Created; }
    ~CountingContext() override { ++gCounts.Deleted; }
};

// An entity with a rendering context when it is made with one.
bool gMakeWithContext = true;
class ContextEntity : public Entity
{
public:
    EntityRenderingContext* CreateRenderingContext() override
    {
        return UsesContext ? new CountingContext() : nullptr;
    }
    // Read from the global when the entity is constructed, since CreateEntity has no parameter to
    // pass it. Afterwards each entity has its own flag, which a test can change.
    bool UsesContext = gMakeWithContext;
};

class ContextTemplate : public EntityTemplate
{
public:
    Entity* CreateEntity() override { return new ContextEntity(); }
};

class RecordingDelegate : public GameDelegate
{
public:
    void OnReleaseRenderingResources() override
    {
        // The count at the moment of the call is part of the text, so the record shows whether the
        // hook ran before or after the entities lost their contexts.
        Calls.push_back("release with " + std::to_string(gCounts.Deleted) + " deleted");
    }
    void OnRestoreRenderingResources() override
    {
        Calls.push_back("restore with " + std::to_string(gCounts.Created) + " created");
    }
    std::vector<std::string> Calls;
};

class EngineRenderingEntities : public testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::Stderr([] {
            // Entities left by earlier tests go before the manager is set up again. The
            // surrounding call keeps the output of both steps out of the test log.
            gEntityManager.Clear();
            gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        });
        Template.SetName("props/Lamp");
        // Reset after the Clear above, so contexts deleted there are not counted for this test.
        gCounts = Counts();
        PreviousDelegate = gGame.Delegate;
    }
    void TearDown() override
    {
        // A test may have installed a delegate that lived in its body and is gone by now, so the
        // pointer is put back before anything else runs.
        gGame.Delegate = PreviousDelegate;
        // The entities were made from Template, a member that dies after this method, so they are
        // removed while it still exists.
        TestSupport::Stderr([] { gEntityManager.Clear(); });
    }
    ContextEntity* Make(bool withContext)
    {
        gMakeWithContext = withContext;
        // The flag matters just during this call, in which the entity is constructed, and goes
        // back to true right after it. The cast holds because Template creates nothing but
        // ContextEntity objects.
        auto* entity = static_cast<ContextEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        gMakeWithContext = true;
        if (entity && !entity->GetRenderingContext())
            entity->RecreateRenderingContext(true);  // made without one: stays without
        return entity;
    }
    ContextTemplate Template;
    GameDelegate* PreviousDelegate = nullptr;
};
}  // namespace

TEST_F(EngineRenderingEntities, RestoreRecreatesExactlyTheContextsTheReleaseDeleted)
{
    ContextEntity* lamps[] = {Make(true), Make(false), Make(true), Make(true)};
    // A context taken away before the release stays away after the restore.
    lamps[3]->DeleteRenderingContext();
    // Three of the four were made with a context, and the last of them has just lost it again.
    ASSERT_EQ(gCounts.Created, 3);
    ASSERT_EQ(gCounts.Deleted, 1);
    // The second one would make a context if asked; nothing must ask it.
    lamps[1]->UsesContext = true;

    RecordingDelegate delegate;
    gGame.Delegate = &delegate;
    EngineRendering::ReleaseRenderingResources();
    // The one deleted by hand plus those of the first and third entity.
    EXPECT_EQ(gCounts.Deleted, 3);
    for (ContextEntity* lamp : lamps)
        EXPECT_EQ(lamp->GetRenderingContext(), nullptr);

    EngineRendering::RestoreRenderingResources();
    // Two more than the 3 before: the release must remember which entities had a context. Asking
    // all of them would also give one to the second and fourth and end at 7.
    EXPECT_EQ(gCounts.Created, 5);
    EXPECT_NE(lamps[0]->GetRenderingContext(), nullptr);
    EXPECT_EQ(lamps[1]->GetRenderingContext(), nullptr);
    EXPECT_NE(lamps[2]->GetRenderingContext(), nullptr);
    EXPECT_EQ(lamps[3]->GetRenderingContext(), nullptr);
    // The delegate's hooks run once each, before the entities.
    EXPECT_EQ(delegate.Calls, (std::vector<std::string>{"release with 1 deleted", "restore with 3 created"}));

    // Without a delegate the entities still go and come back.
    gGame.Delegate = nullptr;
    EngineRendering::ReleaseRenderingResources();
    EngineRendering::RestoreRenderingResources();
    // The second round again handles the same two entities: 5 + 2 created, 3 + 2 deleted.
    EXPECT_EQ(gCounts.Created, 7);
    EXPECT_EQ(gCounts.Deleted, 5);
}

TEST_F(EngineRenderingEntities, AnEntityDestroyedBetweenReleaseAndRestoreIsSkipped)
{
    ContextEntity* kept = Make(true);
    ContextEntity* gone = Make(true);
    EngineRendering::ReleaseRenderingResources();
    // The release has noted this entity for the restore, which must now notice that it is gone and
    // not follow a stale pointer.
    TestSupport::Stderr([&] { gone->Destroy(); });
    EngineRendering::RestoreRenderingResources();
    EXPECT_NE(kept->GetRenderingContext(), nullptr);
    // Two from the start and one recreated for the entity that was kept.
    EXPECT_EQ(gCounts.Created, 3);
}
