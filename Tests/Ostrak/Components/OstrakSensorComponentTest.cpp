// The sensor: the sight events and records as targets come, leave, return
// and are forgotten on injected gameplay time; what the default sensor sees
// (in front along x, by contact, by vision points); the cone and its
// snapping; the HUD indicators and their release on death; the range
// queries; hearing the scene's noises.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Ostrak/Components/OstrakSensorComponent.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"

namespace
{
// Shared by every SightLog and emptied by Joined, so a test compares just the events since its
// last check.
std::vector<std::string> gSightEvents;
OstrakHudScreen* gHud = nullptr;
// A plain function, so that its address can be put into the sensor's GetHud hook. It returns null
// until a test calls MakeHud, which is how the sensor is run without a HUD.
OstrakHudScreen* TestHud() { return gHud; }

// Logs the sight events its entity receives as "in:T", "out:T",
// "truly-in:T" and "truly-out:T".
class SightLog : public OstrakComponent
{
public:
    SightLog()
    {
        for (uint32_t id : {OSTRAK_EVENT_TARGETINSIGHTRANGE, OSTRAK_EVENT_TARGETOUTOFSIGHTRANGE,
                            OSTRAK_EVENT_TARGETTRULYINSIGHTRANGE, OSTRAK_EVENT_TARGETTRULYOUTOFSIGHTRANGE})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "SightLog"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        // The last branch needs no test of its own: the constructor subscribes to these four ids
        // and no others.
        const char* kind = id == OSTRAK_EVENT_TARGETINSIGHTRANGE        ? "in"
                           : id == OSTRAK_EVENT_TARGETOUTOFSIGHTRANGE   ? "out"
                           : id == OSTRAK_EVENT_TARGETTRULYINSIGHTRANGE ? "truly-in"
                                                                        : "truly-out";
        // The payload is the address of an entity pointer, not the entity itself, hence the double
        // indirection.
        Entity* target = *static_cast<Entity**>(data);
        gSightEvents.push_back(std::string(kind) + ":" + (target ? target->GetNameText() : "?"));
    }
};

// Takes the list by reference because it empties it: {"truly-in:T", "in:T"} becomes "truly-in:T
// in:T", and a second call gives an empty string. The order of the events is thus part of every
// comparison.
std::string Joined(std::vector<std::string>& events)
{
    std::string text;
    for (const std::string& e : events)
        text += (text.empty() ? "" : " ") + e;
    events.clear();
    return text;
}

// Puts a watcher and its targets into a scene and steps the sensor by hand. The main parameters,
// the game timer and the HUD hook are global, so SetUp saves or replaces them and TearDown puts
// them back; without this one test's settings would leak into the next.
class OstrakSensorComponentTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        MeshTemplate_.SetName("props/Body");
        MeshTemplate_.Type = ENTITY_MESH;
        SavedPoints = gOstrakMainParams.VisionPointsCount;
        SavedSnapping = gOstrakMainParams.VisionPointsSnaping;
        SavedHide = gOstrakMainParams.DisableHideAfterSideCovers;
        SavedTimer = gGame.GameplayTimer;
        // Four points make a fully visible body read as 0xf, one bit for each point. Tests that
        // need another count set it before stepping.
        gOstrakMainParams.VisionPointsCount = 4;
        gOstrakMainParams.VisionPointsSnaping = false;
        gOstrakMainParams.DisableHideAfterSideCovers = false;
        gSightEvents.clear();
        // Must be in place before the first Step, as the sensor asks for its HUD through this
        // hook.
        OstrakSensorComponent::GetHud = &TestHud;
    }
    void TearDown() override
    {
        // The default hook comes back before the HUD is released, so nothing can reach the
        // released screen through TestHud.
        OstrakSensorComponent::GetHud = &OstrakSensorComponent::DefaultGetHud;
        if (gHud)
            gHud->Release();
        gHud = nullptr;
        // The whole timer is restored, which undoes both the added time and any pause left by a
        // test that stopped early.
        gGame.GameplayTimer = SavedTimer;
        gOstrakMainParams.VisionPointsCount = SavedPoints;
        gOstrakMainParams.VisionPointsSnaping = SavedSnapping;
        gOstrakMainParams.DisableHideAfterSideCovers = SavedHide;
        SceneFixture::TearDown();
        // A finished noise posts its sound's stop to the sound thread, which
        // does not run here.
        SoundTest::HandleStoppedEnginePosts();
    }
    // A character standing at x, its body 0.8 wide and 1.8 high from z 0
    // (the eye at its centre, z 0.9), facing +x (or -x), with the group bits.
    OstrakGameEntity* Body(const char* name, float x, uint32_t group, bool facingRight = true, float height = 1.8f,
                           LocationProbeConfig* probe = nullptr)
    {
        OstrakGameEntity* e = MakeCharacter(name, x, probe);
        // Adds the bits to the group that MakeCharacter gave instead of replacing it.
        e->SetGroup(e->GetGroup() | group);
        AddMesh(e, x, facingRight, height);
        return e;
    }
    void AddMesh(OstrakGameEntity* e, float x, bool facingRight = true, float height = 1.8f)
    {
        // The mesh is created as a child of the entity and gives it its body; the eye position and
        // the contact test in these tests depend on its box.
        Entity* mesh = gEntityManager.CreateEntity(&MeshTemplate_, e, Matrix::ONE, 0);
        mesh->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        // Turned about y so that its forward axis (local z) points along
        // world x; its height, along local -x (or +x), then stands along z.
        if (facingRight)
            mesh->SetLocalBoundingBox(BoundingBox4(Vector(-height, -0.4f, -0.4f, 1), Vector(0, 0.4f, 0.4f, 1)));
        else
            mesh->SetLocalBoundingBox(BoundingBox4(Vector(0, -0.4f, -0.4f, 1), Vector(height, 0.4f, 0.4f, 1)));
        // The sign of the turn and the side of the box go together. At height 1.8 and facing
        // right, local x runs from -1.8 to 0 and the 90 degree turn brings it to z 0 to 1.8.
        // Changing one without the other would put the body below the floor.
        mesh->SetGlobalRotation(Vector(0.0f, facingRight ? 90.0f : -90.0f, 0.0f, 0.0f));
        mesh->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
    }
    static void Remove(OstrakGameEntity* e) { gOstrakScene->RemoveEntity(e); }
    // The sensor is handed the address of the fixture's Config, and the tests set its fields
    // before calling this. Sensor points to the newest watcher's component only, so it must not be
    // used once that watcher has been removed.
    OstrakGameEntity* Watcher(float x = 0.0f, bool facingRight = true)
    {
        OstrakGameEntity* e = Body("W", x, OSTRAK_GROUP_DWELLER, facingRight);
        Sensor = new OstrakSensorComponent(&Config);
        e->Host.AddComponent(Sensor);
        e->Host.AddComponent(new SightLog());
        return e;
    }
    // Replaces all static occluders of the scene, so there is at most one wall and "off" clears
    // them whatever x is. At x 2.5 it fills 2.4 to 2.6 and, from z -5 to 20, leaves no way to see
    // over or under it.
    static void Wall(float x, bool on)
    {
        DynArray<OstrakOccluder>& walls = gOstrakScene->GetStaticOccluders();
        walls.Reset();
        if (on)
        {
            OstrakOccluder o;
            o.Left = x - 0.1f;
            o.Right = x + 0.1f;
            o.Bottom = -5.0f;
            o.Top = 20.0f;
            walls.Add(o);
        }
    }
    // One logic step of dt gameplay seconds (none while paused).
    static void Step(OstrakGameEntity* watcher, float dt)
    {
        // Time moves first, because the update event carries no step length: the sensor has to
        // find the elapsed time in the gameplay timer.
        gGame.GameplayTimer.Tick(dt);
        watcher->Host.SendEvent(OSTRAK_EVENT_UPDATE, nullptr, false);
    }
    // Gives the live list in the blackboard, not a copy, so it shows the state after the latest
    // step.
    static AISightTargetList& Sight(OstrakGameEntity* e)
    {
        return *e->GetBlackboard().GetSightTargets(NameString("SightTargets"));
    }
    static OstrakIsInRangeQuery AskInRange(OstrakGameEntity* watcher, Entity* target)
    {
        OstrakIsInRangeQuery query;
        query.Target = target;
        watcher->Host.SendEvent(OSTRAK_EVENT_ISINRANGE, &query, false);
        return query;
    }
    // A HUD with the two indicator templates.
    void MakeHud()
    {
        // From here on TestHud returns this screen, and TearDown releases it.
        gHud = new OstrakHudScreen("UI/GameUI");
        for (UIElementRecipe* recipe : {&SightRecipe, &HearingRecipe})
        {
            UIElement* source = UIElement::Construct();
            // The recipe's name is copied here, so a test must name both recipes before it calls
            // MakeHud.
            source->SetName(recipe->Name.GetText());
            source->BindRecipe(recipe, nullptr);
            // The templates stay hidden; the indicators that appear over targets are separate
            // elements.
            source->SetVisible(false);
            gHud->AddChild(source);
        }
    }

    OstrakSensorConfig Config;
    OstrakSensorComponent* Sensor = nullptr;
    MeshTemplate MeshTemplate_;
    int32_t SavedPoints = 0;
    bool SavedSnapping = false;
    bool SavedHide = false;
    GameTimer SavedTimer;
    UIElementRecipe SightRecipe;
    UIElementRecipe HearingRecipe;
};
}  // namespace

TEST_F(OstrakSensorComponentTest, TargetsComeLeaveReturnAndAreForgottenOnGameplayTime)
{
    OstrakGameEntity* w = Watcher();
    OstrakGameEntity* t = Body("T", 5.0f, OSTRAK_GROUP_ENEMY);
    Vector eye, look;
    ASSERT_TRUE(w->GetEyePosition(eye) && w->GetEyeTransform(look));
    EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
    EXPECT_NEAR(eye.z, 0.9f, 1e-4f);
    EXPECT_NEAR(look.x, 1.0f, 1e-4f);
    // The rows form one continuous story for the same watcher and target: each starts from the
    // records the row before it left, so they cannot be reordered or run alone. A first sighting
    // sends truly-in before in, a return sends them the other way round.
    const struct Row
    {
        const char* What;
        bool WallOn;
        float Dt;
        bool Paused;
        const char* Events;
        int Records;  // -1: none
        int32_t Lost;
        float LostTime;
        bool Observed;  // W among T's observers
    } rows[] = {
        {"new, not hidden", false, 0.1f, false, "truly-in:T in:T", 1, 0, 0.0f, true},
        {"still in sight", false, 0.1f, false, "", 1, 0, 0.0f, true},
        {"behind a wall", true, 0.1f, false, "out:T truly-out:T", 1, 1, 0.0f, true},
        {"seen again", false, 0.1f, false, "in:T truly-in:T", 1, 0, 0.0f, true},
        {"gone again", true, 1.0f, false, "out:T truly-out:T", 1, 1, 0.0f, true},
        {"remembered 1 s", true, 1.0f, false, "", 1, 1, 1.0f, true},
        {"remembered 2 s", true, 1.0f, false, "", 1, 1, 2.0f, true},
        {"remembered 3 s", true, 1.0f, false, "", 1, 1, 3.0f, true},
        {"paused: frozen", true, 5.0f, true, "", 1, 1, 3.0f, true},
        {"past 3 s: forgotten", true, 0.5f, false, "", 0, 0, 0.0f, false},
    };
    for (const Row& r : rows)
    {
        Wall(2.5f, r.WallOn);
        // The pause is set before the step, so the 5 seconds of that row do not count and the lost
        // time stays at 3.
        gGame.GameplayTimer.Pause(r.Paused);
        Step(w, r.Dt);
        if (r.Paused)
            gGame.GameplayTimer.Pause(false);
        EXPECT_EQ(Joined(gSightEvents), r.Events) << r.What;
        // Stops the test on a mismatch, since the checks below read record 0.
        ASSERT_EQ(Sight(w).Size(), r.Records) << r.What;
        if (r.Records)
        {
            const AISightTarget& record = Sight(w)[0];
            EXPECT_EQ(record.Target.Get(), t) << r.What;
            EXPECT_EQ(record.Lost, r.Lost) << r.What;
            // The step that loses the target starts the count at 0 and does not add its own
            // length: the 1 second of "gone again" leaves 0, and the three rows after it give 1, 2
            // and 3. Exactly 3 is still remembered; 3.5 is not.
            EXPECT_NEAR(record.TimeSinceLost, r.LostTime, 1e-5f) << r.What;
            // The mask is not cleared when the target is lost: it keeps the value from the last
            // sighting.
            EXPECT_EQ(record.VisibilityValue, 0xfu) << r.What;  // four points, all clear
            const OstrakIsInRangeQuery answer = AskInRange(w, t);
            // In sight and remembered exclude each other: the first two answers turn false in the
            // very step that loses the target, the third only holds from then on.
            EXPECT_EQ(answer.InRange, r.Lost == 0) << r.What;
            EXPECT_EQ(answer.TrulyInSight, r.Lost == 0) << r.What;
            EXPECT_EQ(answer.Remembered, r.Lost == 1) << r.What;
        }
        // W stays among the target's observers for as long as it remembers it, and leaves when the
        // record is dropped.
        EXPECT_EQ(t->GetObservers().Size(), r.Observed ? 1 : 0) << r.What;
    }
    // Nothing known about it any more.
    const OstrakIsInRangeQuery answer = AskInRange(w, t);
    EXPECT_FALSE(answer.InRange || answer.TrulyInSight || answer.Remembered);
}

TEST_F(OstrakSensorComponentTest, TheDefaultSensorSeesAheadAlongXOrByContact)
{
    // Each row has a fresh watcher and target. Contact sets all 32 bits whatever the number of
    // points: at x -0.5 the target spans -0.9 to -0.1 and overlaps the watcher's -0.4 to 0.4. A
    // single vision point is not enough to see a body ahead, and counts above 32 are held to the
    // mask's width.
    const struct Row
    {
        const char* What;
        int Points;
        float TargetX;
        bool WatcherClimbs;
        bool Seen;
        uint32_t Bits;
    } rows[] = {
        {"ahead", 4, 5.0f, false, true, 0xfu},
        {"behind", 4, -5.0f, false, false, 0},
        {"behind but touching", 4, -0.5f, false, true, 0xffffffffu},
        {"no vision points: ahead", 0, 5.0f, false, false, 0},
        {"no vision points: touching", 0, 0.5f, false, true, 0xffffffffu},
        {"one vision point: ahead", 1, 5.0f, false, false, 0},
        {"more than 32 points are 32", 40, 5.0f, false, true, 0xffffffffu},
        {"climbing: all around", 4, -5.0f, true, true, 0xfu},
    };
    for (const Row& r : rows)
    {
        gOstrakMainParams.VisionPointsCount = r.Points;
        OstrakGameEntity* w = Watcher();
        OstrakGameEntity* t = Body("T", r.TargetX, OSTRAK_GROUP_ENEMY);
        IsDuringMovementAnswer climbing;
        climbing.Moving = 1;
        climbing.ClimbingUp = 1;
        // Answers the sensor's question whether its owner is moving. The answer goes through the
        // handler's last argument, not through data as in the other queries here.
        struct Climber : OstrakComponent
        {
            explicit Climber(const IsDuringMovementAnswer& s) : Status(s) { EventList.Add(OSTRAK_EVENT_ISDURINGMOVEMENT); }
            void HandleEvent(OstrakComponentHost*, uint32_t, void*, void* result) override
            {
                *static_cast<IsDuringMovementAnswer*>(result) = Status;
            }
            IsDuringMovementAnswer Status;
        };
        // Only the climbing row has a component that answers; in the other rows the watcher counts
        // as not climbing and sees ahead only.
        if (r.WatcherClimbs)
            w->Host.AddComponent(new Climber(climbing));
        Step(w, 0.1f);
        ASSERT_EQ(Sight(w).Size(), r.Seen ? 1 : 0) << r.What;
        if (r.Seen)
        {
            EXPECT_EQ(Sight(w)[0].VisibilityValue, r.Bits) << r.What;
        }
        // Both go before the next row, or the old target would be sensed by the new watcher as
        // well.
        Remove(t);
        Remove(w);
        // The events of these rows are not compared, so they are dropped here.
        gSightEvents.clear();
    }
}

// A body looking across the building (toward or away from the viewer) has
// no side along x: whatever sign the rounding gives its facing's x, it sees
// a target on either side, and keeps seeing it on every update.
TEST_F(OstrakSensorComponentTest, ABodyLookingAcrossTheBuildingSeesBothWaysOnEveryUpdate)
{
    // The three turns give the facing's x a tiny positive value, a tiny negative one and zero;
    // each is tried with a target on both sides.
    for (float yaw : {1e-5f, -1e-5f, 0.0f})
        for (float x : {5.0f, -5.0f})
        {
            SCOPED_TRACE(testing::Message() << "yaw " << yaw << ", target at x " << x);
            OstrakGameEntity* w = Watcher();
            // Turned about y by a hair, its forward axis (local z) points up
            // the building's depth; its height stands along z.
            Entity* mesh = w->GetCollidableChild();
            // Replaces the box from AddMesh, which lies along local x and would not stand upright
            // in a mesh that is hardly turned.
            mesh->SetLocalBoundingBox(BoundingBox4(Vector(-0.4f, -0.4f, 0.0f, 1), Vector(0.4f, 0.4f, 1.8f, 1)));
            mesh->SetGlobalRotation(Vector(0.0f, yaw, 0.0f, 0.0f));
            Vector look;
            ASSERT_TRUE(w->GetEyeTransform(look));
            // Makes sure the case is the intended one: 1e-5 degrees is about 1.7e-7 radians, so
            // the x of the look direction stays under the limit.
            EXPECT_LT(std::fabs(look.x), 1e-6f);
            OstrakGameEntity* t = Body("T", x, OSTRAK_GROUP_ENEMY);
            for (int step = 0; step < 3; ++step)
                Step(w, 0.1f);
            // One pair of events for three steps: had the target dropped out and come back on a
            // later update, "out" events would follow in the text.
            EXPECT_EQ(Joined(gSightEvents), "truly-in:T in:T");
            ASSERT_EQ(Sight(w).Size(), 1);
            EXPECT_EQ(Sight(w)[0].Lost, 0);
            Remove(t);
            Remove(w);
            gSightEvents.clear();
        }
}

TEST_F(OstrakSensorComponentTest, VisionPointsAndTheConeTest)
{
    // Equal steps of 0.3 from 0.05 to 0.95, so the points keep clear of the body's very ends. A
    // count of one gives the lowest of them.
    const float four[] = {0.05f, 0.35f, 0.65f, 0.95f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(OstrakSensorComponent::GetVisionPointFraction(i, 4), four[i], 1e-6f) << i;
    EXPECT_NEAR(OstrakSensorComponent::GetVisionPointFraction(0, 1), 0.05f, 1e-6f);

    // |F . d| >= cos(angle / 2): both ends of the axis count.
    const Vector axis(1, 0, 0, 0);
    // A 90 degree angle reaches 45 to each side, so 44 is inside and 46 is not. 136 is inside
    // again because it lies 44 from the opposite end of the axis.
    const struct
    {
        float Degrees;  // of d from the axis
        float Angle;
        bool Inside;
    } cones[] = {{0, 90, true}, {44, 90, true}, {46, 90, false}, {90, 90, false},
                 {136, 90, true}, {180, 90, true}, {29, 60, true}, {31, 60, false}};
    for (const auto& c : cones)
    {
        const float a = c.Degrees * 0.017453292f;
        EXPECT_EQ(OstrakSensorComponent::IsInsideCone(axis, Vector(std::cos(a), 0, std::sin(a), 0), c.Angle), c.Inside)
            << c.Degrees << " in " << c.Angle;
    }

    // A tall target at x 3 straddles the upper edge of a 60 degree cone whose
    // apex is 1 behind the eye: only its lowest point lies inside. Snapped
    // onto the edge, the upper points are seen where the edge crosses it.
    Config.SightAngle = 60.0f;
    // The same scene runs with and without snapping, so the setting alone makes the difference.
    for (bool snapping : {false, true})
    {
        gOstrakMainParams.VisionPointsSnaping = snapping;
        OstrakGameEntity* w = Watcher();
        // At height 10 the points stand at about z 0.5, 3.5, 6.5 and 9.5. The apex is at x -1, so
        // at x 3 the edge has risen 4 x tan 30, about 2.3, above the eye's 0.9, to z 3.2: between
        // the first point and the second.
        OstrakGameEntity* t = Body("T", 3.0f, OSTRAK_GROUP_ENEMY, true, 10.0f);
        Step(w, 0.1f);
        // Without snapping one clear point of the four remains, and that does not make the target
        // seen.
        ASSERT_EQ(Sight(w).Size(), snapping ? 1 : 0) << snapping;
        if (snapping)
        {
            EXPECT_EQ(Sight(w)[0].VisibilityValue, 0xfu);
        }
        Remove(t);
        Remove(w);
    }
}

TEST_F(OstrakSensorComponentTest, ACoverBetweenHidesTheTargetFromTrulySeeingAndMemoriesFollowTargetsInSight)
{
    // The target stands at x 5, so a cover at 4 is between it and the watcher and one at 6 is
    // behind it. Hidden means "in" without "truly-in"; the last row shows that the switch for side
    // covers lifts this.
    const struct Row
    {
        const char* What;
        float CoverX;
        bool DisableSideCovers;
        const char* Events;
    } rows[] = {
        {"cover between", 4.0f, false, "in:T"},
        {"cover beyond", 6.0f, false, "truly-in:T in:T"},
        {"side covers off: one-sided cover between", 4.0f, true, "truly-in:T in:T"},
    };
    for (const Row& r : rows)
    {
        gOstrakMainParams.DisableHideAfterSideCovers = r.DisableSideCovers;
        OstrakGameEntity* cover = MakeCharacter("Crate", r.CoverX);
        // The probe ties the cover to the target: it is filled in before Body passes it on to
        // MakeCharacter.
        LocationProbeConfig* probe = Probe();
        probe->Cover = cover;
        OstrakGameEntity* w = Watcher();
        OstrakGameEntity* t = Body("T", 5.0f, OSTRAK_GROUP_ENEMY, true, 1.8f, probe);
        OstrakGameEntity* gone = MakeCharacter("Gone", 9.0f);
        // Fetched anew in each row because the list belongs to that row's watcher.
        RememberedEnemyList& memories = *w->GetBlackboard().GetRememberedEnemies(NameString("RememberedEnemies"));
        for (Entity* e : {static_cast<Entity*>(t), static_cast<Entity*>(gone)})
        {
            AIRememberedEnemy memory;
            memory.Target = SafePointer<Entity>(e);
            // A position neither entity has, so the check below can tell that the sensor really
            // wrote a new one.
            memory.Position = Vector(-1, -1, -1, 1);
            memories.Add(memory);
        }
        // Removed after its memory was stored and before the step, so the sensor meets a memory
        // whose entity no longer exists.
        Remove(gone);
        Step(w, 0.1f);
        EXPECT_EQ(Joined(gSightEvents), r.Events) << r.What;
        const bool truly = std::string(r.Events).find("truly") != std::string::npos;
        // A target seen but hidden by a cover gets no observer: being observed takes the truly-in
        // state.
        EXPECT_EQ(t->GetObservers().Size(), truly ? 1 : 0) << r.What;
        EXPECT_EQ(AskInRange(w, t).TrulyInSight, truly) << r.What;
        // The memory of the vanished entity goes; the seen one moves.
        ASSERT_EQ(memories.Size(), 1) << r.What;
        // The remembered position follows the target to x 5 in all rows, also where the cover
        // hides it.
        EXPECT_EQ(memories[0].Position.x, 5.0f) << r.What;
        Remove(t);
        Remove(w);
        Remove(cover);
    }
}

TEST_F(OstrakSensorComponentTest, IndicatorsFollowTargetsAndGoWithDeath)
{
    OstrakGameEntity* w = Watcher();
    OstrakGameEntity* t = Body("T", 5.0f, OSTRAK_GROUP_ENEMY);
    // No HUD: no indicator, the same sensing.
    Step(w, 0.1f);
    // The missing HUD must not stop the sensing: the record is there and just its marker is empty.
    ASSERT_EQ(Sight(w).Size(), 1);
    EXPECT_EQ(Sight(w)[0].Marker.Get(), nullptr);
    Wall(2.5f, true);
    Step(w, 0.1f);
    EXPECT_EQ(Sight(w)[0].Lost, 1);

    // The sensor finds its templates in the HUD by name, and MakeHud copies these names, so they
    // are set first.
    SightRecipe.Name.Set("SightIndicator");
    HearingRecipe.Name.Set("HearingIndicator");
    MakeHud();
    // Taken before the target is seen again, so that the check counts the new indicator alone and
    // not what the screen tracks by itself.
    const int tracked = gHud->GetTrackingRecordCount();
    Wall(2.5f, false);
    Step(w, 0.1f);  // seen again: an indicator over it
    // A SafePointer, because the indicator is destroyed while the test still holds it; it then
    // reads null where a plain pointer would dangle.
    SafePointer<UIElement> marker = Sight(w)[0].Marker;
    ASSERT_NE(marker.Get(), nullptr);
    EXPECT_EQ(marker->GetParent(), gHud);
    EXPECT_EQ(gHud->GetTrackingRecordCount(), tracked + 1);
    // Leaving sight releases it.
    Wall(2.5f, true);
    Step(w, 0.1f);
    EXPECT_EQ(marker.Get(), nullptr);
    Wall(2.5f, false);
    Step(w, 0.1f);
    // Read from the record again: a new sighting makes a new indicator, and the earlier pointer
    // stays null.
    marker = Sight(w)[0].Marker;
    ASSERT_NE(marker.Get(), nullptr);
    ASSERT_EQ(t->GetObservers().Size(), 1);

    // Death drops every target without events, and their indicators.
    gSightEvents.clear();
    // Unlike loss of sight, death keeps no memory: the record, the indicator and the observer
    // entry all go at once, with no step in between.
    w->Host.SendEvent(OSTRAK_EVENT_DIE, nullptr, false);
    EXPECT_EQ(Sight(w).Size(), 0);
    EXPECT_EQ(marker.Get(), nullptr);
    EXPECT_EQ(t->GetObservers().Size(), 0);
    EXPECT_TRUE(gSightEvents.empty());
}

TEST_F(OstrakSensorComponentTest, RangeQueriesAndItemTracking)
{
    Config.SightRange = 10.0f;
    Config.HearingMult = 0.5f;
    OstrakGameEntity* w = Watcher();
    OstrakGameEntity* t = Body("T", 5.0f, OSTRAK_GROUP_ENEMY);
    // Gives the target's own box a height of 2, which puts its centre at z 1, level with the
    // positions asked about below. The mesh child keeps its height of 1.8.
    t->SetLocalBoundingBox(BoundingBox4(Vector(-0.5f, -0.5f, 0, 1), Vector(0.5f, 0.5f, 2, 1)));

    float senses[2] = {0.0f, 0.0f};
    // The answer is an array of two: the sight range first, then the hearing multiplier.
    w->Host.SendEvent(OSTRAK_EVENT_GETSENSESRANGE, senses, false);
    EXPECT_EQ(senses[0], 10.0f);
    EXPECT_EQ(senses[1], 0.5f);

    // Could W see T's own box centre (5, 1) from the position?
    const struct
    {
        float X;
        float Range;
        bool Wall;
        uint8_t Answer;
    } cases[] = {{0, -1, false, 1}, {-3.9f, -1, false, 1}, {-4.1f, -1, false, 0},  // 0.9 x 10
                 {0, 5, false, 0},  {0, 6, false, 1},      {0, -1, true, 0}};
    for (const auto& c : cases)
    {
        Wall(2.5f, c.Wall);
        OstrakCanBeInRangeRecord query;
        query.Target = t;
        query.Position = Vector(c.X, 0, 1, 1);
        query.Range = c.Range;
        // Neither 0 nor 1, so a query that was left unanswered would fail the check.
        query.Answer = 7;
        w->Host.SendEvent(OSTRAK_EVENT_CANBEINRANGE, &query, false);
        EXPECT_EQ(query.Answer, c.Answer) << c.X << " " << c.Range << " " << c.Wall;
    }
    // Takes away the wall of the last case, which would hide the box at x 4.
    Wall(0, false);

    // Item tracking: each switch tells the items in sight once.
    Remove(t);
    OstrakItemEntity* box = MakeItem("Box", 4.0f);
    AddMesh(box, 4.0f);
    Step(w, 0.1f);
    ASSERT_EQ(Sight(w).Size(), 1);
    // The event's payload is the address of a byte, so the two values need variables of their own.
    uint8_t on = 1, off = 0;
    w->Host.SendEvent(OSTRAK_EVENT_ENABLEITEMTRACKING, &on, false);
    // Sent twice on purpose: the count of 1 below shows that repeating the same state does not
    // tell the box again.
    w->Host.SendEvent(OSTRAK_EVENT_ENABLEITEMTRACKING, &on, false);
    EXPECT_TRUE(Sensor->IsItemTracking());
    EXPECT_EQ(box->SeenBySensorCount, 1);
    // Leaving sight and coming back are told too while tracking.
    Wall(2.5f, true);
    Step(w, 0.1f);
    // The count falls back when the box leaves sight, although the sensor still remembers it.
    EXPECT_EQ(box->SeenBySensorCount, 0);
    Wall(2.5f, false);
    Step(w, 0.1f);
    EXPECT_EQ(box->SeenBySensorCount, 1);
    w->Host.SendEvent(OSTRAK_EVENT_ENABLEITEMTRACKING, &off, false);
    EXPECT_FALSE(Sensor->IsItemTracking());
    // Switching off takes back what switching on added, while the box is still in sight.
    EXPECT_EQ(box->SeenBySensorCount, 0);
}

TEST_F(OstrakSensorComponentTest, NoisesAreHeardWithinTheirRangeAndForgotten)
{
    // The sound table is global and not saved by SetUp, so the test keeps a copy and puts it back
    // at its end.
    const DynArray<OstrakSoundParamsEntry> saved = gOstrakSoundParams.Entries;
    OstrakSoundParamsEntry steps;
    steps.Name = "Steps";
    steps.Tag = "Noise";
    // The range is multiplied by the listener's HearingMult: 4 x 2 gives the 8 used below.
    steps.Range = 4.0f;
    steps.Duration = -1.0f;
    gOstrakSoundParams.Entries.Add(steps);
    Config.HearingMult = 2.0f;
    OstrakGameEntity* w = Watcher();
    // Stands behind the watcher, which faces +x, so this also shows that hearing does not depend
    // on where one looks.
    OstrakGameEntity* near = Body("Near", -7.0f, OSTRAK_GROUP_ENEMY);
    OstrakGameEntity* far = Body("Far", -9.0f, OSTRAK_GROUP_ENEMY);
    // The ear is the body's centre (0, 0, 0.9): 8 reaches x -7 but not -9.
    OstrakSoundEntry* a = gOstrakScene->StartSound(Vector(-7, 0, 0.9f, 1), near, NameString("Steps"), NameString());
    gOstrakScene->StartSound(Vector(-9, 0, 0.9f, 1), far, NameString("Steps"), NameString());
    gOstrakScene->StartSound(Vector(0, 0, 0.9f, 1), w, NameString("Steps"), NameString());  // its own
    ASSERT_NE(a, nullptr);
    Step(w, 0.1f);
    AIHeardTargetList& heard = *w->GetBlackboard().GetHearingTargets(NameString("HearingTargets"));
    // One of three noises: the far one is 9 away, beyond 8, and the watcher's own is ignored
    // although it is the closest.
    ASSERT_EQ(heard.Size(), 1);
    EXPECT_EQ(heard[0].Noise.Get(), a);
    EXPECT_EQ(heard[0].Noise->Owner.Get(), near);
    EXPECT_EQ(heard[0].Noise->Tag, NameString("Noise"));
    EXPECT_EQ(heard[0].Lost, 0);
    EXPECT_TRUE(gSightEvents.empty());  // hearing sends nothing

    // Ends the noise but leaves its record, which is marked lost on the next update and then
    // remembered for a while, as a lost sight target is.
    gOstrakScene->FinishSound(a);
    Step(w, 0.1f);
    ASSERT_EQ(heard.Size(), 1);
    EXPECT_EQ(heard[0].Lost, 1);
    EXPECT_EQ(heard[0].UpdatesSinceHeard, 1);
    // Two steps add 3.5 seconds to the time since the loss, enough for the noise to be forgotten.
    Step(w, 2.0f);
    Step(w, 1.5f);
    EXPECT_EQ(heard.Size(), 0);
    gOstrakSoundParams.Entries = saved;
}
