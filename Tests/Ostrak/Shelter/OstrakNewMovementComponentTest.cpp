// The walking configurations against a Python struct writer, and the
// movement component on a real shelter graph with a character that has a
// skinned mesh body: the go-to answer, walking distances against numpy's arc
// length of the same Catmull-Rom chain, arrival, One At A Time on a ladder,
// the movement status, the occupancy tables and the noises a move makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestFiles.h"
#include "Tests/Engine/Meshes/AnimationTestSupport.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
std::string Bytes(const std::vector<char>& v) { return std::string(v.begin(), v.end()); }

// Writes a record through its property manager. The first call, without a buffer, only returns the
// size; the second fills a string of that size.
std::string Written(const OstrakWalkerConfig& config)
{
    RTTIPropertyManager* manager = config.GetPropertyManager();
    std::string bytes(manager->WriteBinary(nullptr, &config, 0), '\0');
    manager->WriteBinary(&bytes[0], &config, 0);
    return bytes;
}
}  // namespace

// Compares the binary form with bytes made by a separate script, so that a mistake shared by the
// reader and the writer here would still show. It covers writing the present version and reading
// the older one.
TEST(OstrakWalkingConfigTest, BinaryFormsAgreeWithAnIndependentWriter)
{
    // The version 2 record: the walker level starts with the marker and the
    // version, then the seven values in registration order.
    OstrakWalkerConfig config;
    const std::string ours = Written(config);
    int status = -1;
    // The script is given the version and then the seven default values as plain numbers, so a
    // changed default shows up here as well as a changed layout.
    const std::string hex =
        TestSupport::RunTestScript("ostrak_walker_config_writer.py", "2 2.0 1.2 6.5 1.0 1.0 1.0 2147483647", &status);
    ASSERT_EQ(status, 0) << hex;
    EXPECT_EQ(ours, Bytes(FromHex(hex)));
    // One byte stands before the level's marker, hence the offset of 1. The length 8 must be given
    // because the literal contains zero bytes, at which a string built without a length would end.
    EXPECT_EQ(ours.substr(1, 8), std::string("\x0D\xD0\xAD\xDE\x02\x00\x00\x00", 8));

    // A version 1 record has no morale limit: it keeps the default.
    const std::string old =
        TestSupport::RunTestScript("ostrak_walker_config_writer.py", "1 3.0 1.5 7.0 2.0 0.5 0.25", &status);
    ASSERT_EQ(status, 0) << old;
    const std::vector<char> bytes = FromHex(old);
    OstrakWalkerConfig read;
    read.MinMoraleLevelToDisableRun = 7;
    OstrakWalkerConfig fresh;
    RTTIPropertyManager* manager = fresh.GetPropertyManager();
    // The reader returns how many bytes it used. It must equal the whole record, or the version 1
    // form was read with the wrong fields.
    ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &fresh, 0), bytes.size());
    EXPECT_EQ(fresh.WalkSpeed, 3.0f);
    EXPECT_EQ(fresh.SlowWalkSpeed, 1.5f);
    EXPECT_EQ(fresh.RunSpeed, 7.0f);
    EXPECT_EQ(fresh.SpecialMovementMultiplier, 2.0f);
    EXPECT_EQ(fresh.StairsWalkMultiplier, 0.5f);
    EXPECT_EQ(fresh.StairsRunMultiplier, 0.25f);
    EXPECT_EQ(fresh.MinMoraleLevelToDisableRun, 2147483647);

    // The three classes load by name and make their components.
    for (const char* name : {"OstrakWalkingConfig", "OstrakWalkerConfig", "OstrakWalkerMiscConfig"})
    {
        // Each configuration is made from its class name alone, as loading does, and must report
        // that same name back. The component is destroyed before the configuration it came from.
        auto* made = static_cast<OstrakComponentConfig*>(ClassFactory::CreateObject(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->GetClassName(), name);
        OstrakComponent* component = made->CreateComponent();
        ASSERT_NE(component, nullptr) << name;
        component->Destroy();
        delete made;
    }
}

// ---- The movement on a shelter graph.

namespace
{
using ShelterTest::Link;

// A walk given a new order, followed until the walker stands still (400
// updates at the most).
struct SentOnWalk
{
    bool PathFound = false;
    std::string Broken;   // a floor's link begun at another floor's height
    std::string Console;  // the console's lines meanwhile
    int Updates = 0;
    // The largest x reached during the walk. It tells a route by the top of a flight from a direct
    // step up to the floor.
    float HighestX = 0.0f;
};

// One room, one graph and any number of characters. A test adds its links, calls Build, then makes
// characters, sends them with GoTo and moves time with Step. The links have to come first because
// the room is created from the template, and the graph must stand before a character's init looks
// for its node.
class MovementTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        // The tables of reserved nodes and occupied links are global, so they are cleared on the
        // way in and on the way out; a reservation left by another test would change the paths and
        // the waiting here.
        ClearWalkingOccupancy();
        SavedTimer = gGame.GameplayTimer;
        // The clock starts from zero for each test and is moved only by Step; the saved one comes
        // back in TearDown.
        gGame.GameplayTimer.Reset();
        RoomTemplate.SetName("Rooms/MovementProbe");
        CharacterTemplate.SetName("Chars/MovementProbe");
        BodyTemplate.Type = ENTITY_MESH;
        // A body with one bone and one shader preset. It has no clips for the kicks, pushes and
        // stops that the states ask for, and such an animation counts as played at once. Several
        // tests below rely on that.
        auto* data = new MeshTemplateRenderingData();
        data->ShaderPresetDefinitions.Resize(1);
        data->ShaderPresetDefinitions[0].Name = NameString("Default");
        data->BoneCount = 1;
        BodyTemplate.SetLevel(
            0, data,
            AnimationTestSupport::MakeHierarchy({{"being", 255, 0, Vector(0, 0, 0, 1)}}, 1, {{"root", 0, 1, -1, -1, -1}}));
    }
    void TearDown() override
    {
        // Components come off while the graph still exists, since removing them gives back their
        // nodes and links. The safe pointers skip characters that are already gone.
        for (SafePointer<OstrakGameEntity>& c : Characters)
            if (OstrakGameEntity* e = c.Get())
                e->GetHost().RemoveAllComponents();
        Characters.Clear();
        UnitCellFixture::TearDown();
        ClearWalkingOccupancy();
        gGame.GameplayTimer = SavedTimer;
    }

    // One room 0..W x 0..H; links in world units on the plane y = 0.
    void AddLink(float x0, float z0, float x1, float z1, uint32_t type)
    {
        // The template keeps its links as fractions of the room, so world units are divided by its
        // size here and Build gives the room the same W and H. A link from x 1 to 13 in a room of
        // 16 is stored as 0.0625 to 0.8125.
        RoomTemplate.RoomWalkLinks.Add(Link(x0 / W, z0 / H, x1 / W, z1 / H, type));
    }
    Ostrak& Build()
    {
        Entity* room = gEntityManager.CreateEntity(&RoomTemplate, nullptr, Matrix::ONE, 0);
        room->SetLocalBoundingBox(BoundingBox4(Vector(0, -1, 0, 1), Vector(W, 1, H, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(room)));
        // Build creates the scene too. A test that wants a second graph must destroy the scene and
        // clear the room list itself first, as the ladder test does.
        Ostrak* graph = OstrakScene::Create(NameString(), NameString())->GetShelter();
        graph->Build(Rooms);
        return *graph;
    }
    // A character at (x, 0, z) with a mesh body, the walker configuration
    // and, when given, the misc one; after its init.
    OstrakNewMovementComponent* Character(float x, float z, OstrakWalkerMiscConfig* misc = nullptr)
    {
        auto* e = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        e->SetGlobalPosition(Vector(x, 0.0f, z, 1.0f));
        Entity* body = gEntityManager.CreateEntity(&BodyTemplate, e, Matrix::ONE, 0);
        body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        // The walker component has to be the first one added: the end of this method fetches it by
        // index 0 and casts it without a check.
        e->GetHost().AddComponent(Walker.CreateComponent());
        if (misc)
        {
            // Records outlive their components: the fixture keeps a copy.
            MiscConfigs.emplace_back(new OstrakWalkerMiscConfig());
            // The component is made from the kept copy and not from the caller's record. The
            // vector holds pointers, so its growth does not move the records that earlier
            // components came from.
            OstrakWalkerMiscConfig& kept = *MiscConfigs.back();
            kept.OneAtATime = misc->OneAtATime;
            kept.IgnoreDoors = misc->IgnoreDoors;
            kept.AddIgnoreMask = misc->AddIgnoreMask;
            kept.WalkSoundId = misc->WalkSoundId;
            kept.RunSoundId = misc->RunSoundId;
            kept.FallSoundId = misc->FallSoundId;
            e->GetHost().AddComponent(kept.CreateComponent());
        }
        // Sent last, when all components are on the host, so the movement finds the misc record if
        // there is one and otherwise falls back to its defaults.
        e->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
        Characters.Add(SafePointer<OstrakGameEntity>(e));
        return static_cast<OstrakNewMovementComponent*>(e->GetHost().GetComponent(0));
    }
    static OstrakGameEntity* EntityOf(OstrakNewMovementComponent* m) { return m->GetGameEntity(); }
    // The request carries the order in and the answer out: the event writes PathFound and
    // FinalPosition into it, and the caller gets the filled record back. The destination's
    // position sits in the matrix's last row.
    static MovementRequest GoTo(OstrakNewMovementComponent* m, float x, float z)
    {
        MovementRequest request;
        request.Destination = Matrix::ONE;
        request.Destination.v[3] = Vector(x, 0.0f, z, 1.0f);
        EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
        return request;
    }
    // One logic step of `step` seconds for every character.
    void Step(float step)
    {
        // The clock moves first, so that the update of each character already sees the new time
        // step.
        gGame.GameplayTimer.Tick(step);
        for (SafePointer<OstrakGameEntity>& c : Characters)
            if (OstrakGameEntity* e = c.Get())
                e->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    }
    // Sends `m` on to (x, z) and steps until he stands still.
    SentOnWalk SendOn(OstrakNewMovementComponent* m, float x, float z, float step)
    {
        SentOnWalk walk;
        walk.HighestX = EntityOf(m)->GetGlobalPosition().x;
        // The walk runs inside the console capture, so an assertion message printed along the way
        // ends up in the result, where the caller can search for it.
        walk.Console = ShelterTest::ConsoleOf([&] {
            walk.PathFound = GoTo(m, x, z).PathFound == 1;
            // Ends when the order found no path, when the walker stands still, or after 400
            // updates, so a walker that never arrives makes a failed check and not an endless
            // loop.
            for (; walk.PathFound && m->MovingMarker && walk.Updates < 400; ++walk.Updates)
            {
                Step(step);
                const Vector at = EntityOf(m)->GetGlobalPosition();
                walk.HighestX = std::max(walk.HighestX, at.x);
                // A Simple link is a floor, so its end point lies at the walker's own height. A
                // difference of more than one unit means that he was sent through a slab. Only the
                // first such link is noted.
                if (m->PathIndex >= 0 && m->MovementState == OSTRAKMOVEMENTSTATE_WALK &&
                    m->Path[m->PathIndex].LinkType == OSTRAK_LINK_SIMPLE &&
                    std::fabs(m->Path[m->PathIndex].Position.z - at.z) > 1.0f && walk.Broken.empty())
                    walk.Broken = "a Simple link to z " + std::to_string(m->Path[m->PathIndex].Position.z) +
                                  " begun at z " + std::to_string(at.z);
            }
        });
        return walk;
    }

    float W = 16.0f;
    float H = 16.0f;
    GameTimer SavedTimer;
    OstrakRoomEntityTemplate RoomTemplate;
    OstrakGameEntityTemplate CharacterTemplate;
    OstrakItemEntityTemplate ItemTemplate;
    MeshTemplate BodyTemplate;
    OstrakWalkerConfig Walker;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    DynArray<SafePointer<OstrakGameEntity>> Characters;
    std::vector<std::unique_ptr<OstrakWalkerMiscConfig>> MiscConfigs;
};


// Counts the start and stop announcements.
class MoveCounter : public OstrakComponent
{
public:
    MoveCounter()
    {
        // Only these two events are subscribed, which is what lets HandleEvent take whatever is
        // not a start for a stop.
        EventList.Add(OSTRAK_EVENT_DWELLERSTARTSMOVE);
        EventList.Add(OSTRAK_EVENT_DWELLERSTOPSMOVE);
    }
    const char* GetClassName() const override { return "MoveCounter"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void*, void*) override
    {
        (id == OSTRAK_EVENT_DWELLERSTARTSMOVE ? Starts : Stops)++;
    }
    int Starts = 0;
    int Stops = 0;
};

// numpy's arc length of the Catmull-Rom chain of the given control
// quadruples (flat: x, y) from u0 to u1 of each, at 10^5 samples each.
std::vector<double> ArcLengths(const std::string& segments)
{
    // The curve is the uniform Catmull-Rom polynomial: at u 0 it gives the second control point,
    // at u 1 the third. The length is the sum of 100000 short chords between u0 and u1. Each
    // record holds ten numbers and ends with a semicolon.
    const std::string script =
        "import sys, numpy as np\n"
        "for line in sys.stdin.read().split(';'):\n"
        "    v = [float(t) for t in line.split()]\n"
        "    if not v: continue\n"
        "    p = np.array(v[:8]).reshape(4, 2); u0, u1 = v[8], v[9]\n"
        "    u = np.linspace(u0, u1, 100001)[:, None]\n"
        "    a, b, c, d = p\n"
        "    q = 0.5 * ((2 * b) + (-a + c) * u + (2 * a - 5 * b + 4 * c - d) * u**2 + (-a + 3 * b - 3 * c + d) * u**3)\n"
        "    print(np.sum(np.linalg.norm(np.diff(q, axis=0), axis=1)))\n";
    const std::string dir = TestSupport::MakeTempDir("brenil_arc_");
    TestSupport::WriteFile(dir + "/arc.py", script);
    TestSupport::WriteFile(dir + "/in.txt", segments);
    int status = -1;
    const std::string out = TestSupport::RunCommand(
        "PATH=/usr/bin:$PATH python3 \"" + dir + "/arc.py\" < \"" + dir + "/in.txt\"", &status);
    TestSupport::RemoveTree(dir);
    // Not an assertion that returns, because the function has a result to give back; after a
    // failure the list comes out short and the caller's comparison of the sizes stops the test.
    EXPECT_EQ(status, 0) << out;
    std::vector<double> lengths;
    std::istringstream in(out);
    for (double v; in >> v;)
        lengths.push_back(v);
    return lengths;
}
}  // namespace

// The first character shows the values that hold when no misc component is on the host, the second
// that each changed field of the record reaches the movement.
TEST_F(MovementTest, WithoutAMiscRecordTheDefaultsHoldAndTheMiscRecordIsCopied)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    OstrakNewMovementComponent* plain = Character(2, 0);
    EXPECT_STREQ(plain->WalkSoundId.GetText(), "Walk");
    EXPECT_STREQ(plain->RunSoundId.GetText(), "Run");
    EXPECT_STREQ(plain->FallSoundId.GetText(), "Fall");
    EXPECT_EQ(plain->OneAtATime, 1);
    EXPECT_EQ(plain->IgnoreDoors, 0);
    EXPECT_EQ(plain->AddIgnoreMask, 0u);
    // Init has already given the standing character a node of the graph.
    EXPECT_GE(plain->OccupiedNode, 0);

    OstrakWalkerMiscConfig misc;
    misc.OneAtATime = false;
    misc.IgnoreDoors = true;
    misc.AddIgnoreMask = 0x24;
    misc.RunSoundId = NameString("Sprint");
    OstrakNewMovementComponent* tuned = Character(4, 0, &misc);
    EXPECT_EQ(tuned->OneAtATime, 0);
    EXPECT_EQ(tuned->IgnoreDoors, 1);
    EXPECT_EQ(tuned->AddIgnoreMask, 0x24u);
    EXPECT_STREQ(tuned->RunSoundId.GetText(), "Sprint");
    uint32_t mask = 0;
    // The mask is also available to others through an event, answered in the sender's integer.
    EntityOf(tuned)->GetHost().SendEvent(OSTRAK_EVENT_GETADDITIONALIGNOREMASK, &mask, true);
    EXPECT_EQ(mask, 0x24u);
}

// Walks the same nine units once unselected and once selected, because the two step along the
// spline with different numbers of samples. Each update's progress must equal speed times step,
// measured by numpy on the same control points.
TEST_F(MovementTest, WalkingCoversSpeedTimesStepAlongTheSplineAndArrives)
{
    // A bent walk: along x, up a gentle step of the floor is not allowed on
    // Simple links, so the bend is in depth-free x only with a corner made
    // by SmoothPath; the spline still curves between the points.
    AddLink(1, 0, 13, 0, OSTRAK_LINK_SIMPLE);
    Ostrak& graph = Build();
    for (bool selected : {false, true})
    {
        SCOPED_TRACE(selected ? "selected (499 samples)" : "not selected (99 samples)");
        OstrakNewMovementComponent* m = Character(2, 0);
        auto* counter = new MoveCounter();
        EntityOf(m)->GetHost().AddComponent(counter);
        if (selected)
            gOstrakGameDelegate.GetFocusData()->SetSelected(EntityOf(m), 0);
        const MovementRequest answer = GoTo(m, 11.0f, 0.0f);
        EXPECT_EQ(answer.PathFound, 1);
        EXPECT_NEAR(answer.FinalPosition.x, 11.0f, 1e-4f);
        // With only two points there would be a single stretch and no link boundary to cross.
        ASSERT_GT(m->Path.Size(), 2);

        // Record each update's distance along the path and the spline it
        // walked, then ask numpy for the same arc lengths.
        const float step = 1.0f / 30.0f;
        std::string segments;
        std::vector<float> stepLengths;
        // Counts the walk's duration: 9 units at 2 units a second take 4.5 seconds, or 135 updates
        // of a thirtieth, with two either way allowed at the end.
        int updates = 0;
        while (m->MovementState != OSTRAKMOVEMENTSTATE_IDLE && updates < 400)
        {
            // Index, parameter and start are read before the step, because the update overwrites
            // them. Together with the parameter read afterwards they bound the stretch walked in
            // this update.
            const int index = m->PathIndex;
            const float u0 = m->SplineParameter;
            const Vector start = m->SegmentStart;
            Step(step);
            ++updates;
            // Only updates that stay on one segment are compared directly.
            // The 99-sample stepping advances the parameter evenly, which
            // covers even distances only where the spline runs at an even
            // pace: not on the last segment, whose end point repeats.
            const bool last = index + 1 >= m->Path.Size();
            if (index == m->PathIndex && index >= 0 && m->MovementState == OSTRAKMOVEMENTSTATE_WALK &&
                (selected || !last))
            {
                Vector a, b, c, d;
                m->GetSplinePoints(a, b, c, d);
                // The second control point is where the segment starts. If it is not the start
                // noted before the step, the noted parameter belongs to another stretch and the
                // update is left out.
                if (std::fabs(b.x - start.x) > 1e-6f)
                    continue;
                char line[256];
                // Nine digits bring the floats back unchanged. The order is the one the script
                // reads: four points as x, y, then the parameter before and after the step.
                std::snprintf(line, sizeof(line), "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g;", a.x, a.y, b.x,
                              b.y, c.x, c.y, d.x, d.y, u0, m->SplineParameter);
                segments += line;
                // The speed is taken after the update, when it is the one that the update walked
                // with.
                stepLengths.push_back(step * m->CurrentSpeed);
            }
        }
        ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
        const std::vector<double> lengths = ArcLengths(segments);
        ASSERT_EQ(lengths.size(), stepLengths.size());
        // Makes sure that enough updates passed the filters above for the comparison to mean
        // something.
        ASSERT_GT(lengths.size(), 10u);
        for (size_t i = 0; i < lengths.size(); ++i)
            EXPECT_NEAR(lengths[i], stepLengths[i], 0.01 * stepLengths[i]) << i;
        // The whole walk took the path's length at 2 units per second,
        // across every link boundary (within one update).
        EXPECT_NEAR(updates * step, 9.0f / 2.0f, 2.0f * step);
        const Vector end = EntityOf(m)->GetGlobalPosition();
        EXPECT_NEAR(end.x, 11.0f, 0.3f);
        // On arrival the walker keeps the node nearest to where he stands reserved. The entry is 1
        // now and must fall back to 0 once his components are removed.
        const int node = graph.FindNearestNode2D(true, end.x, end.z);
        EXPECT_EQ(m->ReservedNodeIndex, node);
        EXPECT_EQ(ReservedNodesVector[node], 1);
        // One start and one stop for the whole walk; crossing from link to link is not announced.
        EXPECT_EQ(counter->Starts, 1);
        EXPECT_EQ(counter->Stops, 1);
        EXPECT_EQ(m->MovingMarker, 0);
        // The selection is global, so it is dropped before the character loses its components.
        gOstrakGameDelegate.GetFocusData()->Reset();
        EntityOf(m)->GetHost().RemoveAllComponents();
        EXPECT_EQ(ReservedNodesVector[node], 0);
    }
}

// The same measurement on a path that bends. Distances along the curve and along the straight line
// differ here, so stepping the parameter evenly would not pass.
TEST_F(MovementTest, OnABendTheSelectedDwellersStepsStillCoverSpeedTimesStep)
{
    // Two links meeting at an angle in the walking plane (depth 0 to 0.8 and
    // back): the spline curves through the corner's points.
    static const float Links[2][4] = {{1, 0.5f, 6, 0.9f}, {6, 0.9f, 12, 0.5f}};
    for (const float* ends : Links)
    {
        // AddLink makes links in the plane y 0 only, so the depth is set on the record by hand. It
        // is a fraction of the room's y span of -1..1: 0.5 lies at depth 0 and 0.9 at 0.8.
        OstrakRoomWalkLink link = Link(ends[0] / W, 0, ends[2] / W, 0, OSTRAK_LINK_SIMPLE);
        link.LinkFrom.y = ends[1];
        link.LinkTo.y = ends[3];
        RoomTemplate.RoomWalkLinks.Add(link);
    }
    Build();
    OstrakNewMovementComponent* m = Character(2, 0);
    EntityOf(m)->SetGlobalPosition(Vector(2.0f, 0.0f, 0.0f, 1.0f));
    gOstrakGameDelegate.GetFocusData()->SetSelected(EntityOf(m), 0);
    const MovementRequest answer = GoTo(m, 11.0f, 0.0f);
    ASSERT_EQ(answer.PathFound, 1);
    // Without this check a path that ignored the links' depth would turn the test into the
    // straight walk again.
    float bend = 0.0f;
    for (const OstrakPathPoint& p : m->Path)
        bend = std::max(bend, std::fabs(p.Position.y));
    EXPECT_GT(bend, 0.2f);  // the path really leaves the straight line
    const float step = 1.0f / 30.0f;
    std::string segments;
    std::vector<float> stepLengths;
    for (int updates = 0; m->MovementState != OSTRAKMOVEMENTSTATE_IDLE && updates < 400; ++updates)
    {
        const int index = m->PathIndex;
        const float u0 = m->SplineParameter;
        Step(step);
        // Updates that cross into another segment cover parts of two curves and cannot be
        // described by one set of control points. Unlike the test before, the last segment is
        // compared too, since the selected walker is exact there.
        if (index != m->PathIndex || index < 0 || m->MovementState != OSTRAKMOVEMENTSTATE_WALK)
            continue;
        Vector a, b, c, d;
        m->GetSplinePoints(a, b, c, d);
        char line[256];
        std::snprintf(line, sizeof(line), "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g;", a.x, a.y, b.x, b.y,
                      c.x, c.y, d.x, d.y, u0, m->SplineParameter);
        segments += line;
        stepLengths.push_back(step * m->CurrentSpeed);
    }
    gOstrakGameDelegate.GetFocusData()->Reset();
    ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
    const std::vector<double> lengths = ArcLengths(segments);
    ASSERT_EQ(lengths.size(), stepLengths.size());
    ASSERT_GT(lengths.size(), 10u);
    for (size_t i = 0; i < lengths.size(); ++i)
        EXPECT_NEAR(lengths[i], stepLengths[i], 0.01 * stepLengths[i]) << i;
}

// A long step must go on into the next link with the time that is left after the first. If the
// rest were dropped at the boundary, the walker would come out short of the distance.
TEST_F(MovementTest, AStepAcrossALinkBoundaryCarriesItsLeftOverTime)
{
    AddLink(1, 0, 13, 0, OSTRAK_LINK_SIMPLE);
    Build();
    OstrakNewMovementComponent* m = Character(2, 0);
    GoTo(m, 10.0f, 0.0f);
    Step(0.1f);  // begins the first link and walks
    const float x0 = EntityOf(m)->GetGlobalPosition().x;
    // Half a second at 2 units per second crosses at least one one-unit link.
    Step(0.5f);
    // Half a second at 2 units a second is exactly one unit, whichever part of a link the step
    // began in.
    EXPECT_NEAR(EntityOf(m)->GetGlobalPosition().x - x0, 1.0f, 0.02f);
    // A zero step changes nothing.
    const Vector before = EntityOf(m)->GetGlobalPosition();
    // A step of zero seconds also must not divide anything by the time passed.
    Step(0.0f);
    EXPECT_EQ(EntityOf(m)->GetGlobalPosition().x, before.x);
    // Stamina stays a number after a link of zero length.
    EXPECT_FALSE(std::isnan(m->Stamina));
}

TEST_F(MovementTest, SentBackUpFromTheFlightsTopStepTheWalkerClimbsTheFlightNotThroughTheSlab)
{
    // Two floors, z 0 and 4, the upper one running on over a flight that
    // leads down from (13, 4) to (10, 0) in steps one unit wide. A walker on
    // the flight's top step is nearer the floor right above him than the
    // flight's top: a new order up there must take him up the flight.
    AddLink(0, 0, 16, 0, OSTRAK_LINK_SIMPLE);
    AddLink(0, 4, 16, 4, OSTRAK_LINK_SIMPLE);
    AddLink(10, 0, 13, 4, OSTRAK_LINK_STAIRS);
    Build();
    const float step = 1.0f / 35.0f;
    // Turned within a unit of the floor above, he may step straight up to it;
    // lower down only the flight leads there.
    const struct
    {
        float TurnAt;
        bool ByTheTop;
    } cases[] = {{3.6f, false}, {3.0f, true}};
    for (const auto& c : cases)
    {
        const float turnAt = c.TurnAt;
        SCOPED_TRACE(testing::Message() << "turned at height " << turnAt);
        OstrakNewMovementComponent* m = Character(15.0f, 4.0f);
        ASSERT_EQ(GoTo(m, 4.0f, 0.0f).PathFound, 1);
        // Walks him down the flight until he has just passed the height wanted; the checks that
        // follow make sure that he is still on the top step. The flight falls 4 over 3 units, so
        // the step from x 13 to 12 ends at a height of about 2.67.
        for (int i = 0; i < 300 && EntityOf(m)->GetGlobalPosition().z > turnAt; ++i)
            Step(step);
        const Vector turn = EntityOf(m)->GetGlobalPosition();
        ASSERT_LT(turn.z, turnAt);
        ASSERT_GT(turn.z, 2.8f);  // still on the top step
        ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_WALK);

        // The target is half a unit above the place where he turned: from just under 3.0 that is
        // about 3.5, nearer the upper floor than the lower one, so the walk must end at z 4 above
        // the turning point.
        const SentOnWalk walk = SendOn(m, turn.x, turn.z + 0.5f, step);
        ASSERT_TRUE(walk.PathFound);
        // A floor's link is never begun from another floor's height.
        EXPECT_EQ(walk.Broken, "");
        EXPECT_EQ(walk.Console.find("Assertion failed"), std::string::npos) << walk.Console;
        EXPECT_FALSE(m->MovingMarker) << walk.Updates;
        const Vector end = EntityOf(m)->GetGlobalPosition();
        EXPECT_NEAR(end.z, 4.0f, 0.01f);
        EXPECT_NEAR(end.x, turn.x, 0.3f);
        // Up the flight to its top at x 13 and back along the floor.
        EXPECT_EQ(walk.HighestX > 12.9f, c.ByTheTop) << walk.HighestX;
        // Frees the node and links of this walker before the next case puts another one on the
        // same graph.
        EntityOf(m)->GetHost().RemoveAllComponents();
    }
}

TEST_F(MovementTest, GivenANewPathOnTheLadderTheClimberFinishesTheLadderFirst)
{
    // Two floors, z 0 and 4, joined by a ladder at x 5. A climber on his way
    // up is sent again, as the gamepad's stick does, to the ladder's top or
    // past it: the new path is searched from the ladder's top, and he must
    // get there up the ladder, never by a floor's link begun at its foot.
    AddLink(1, 0, 10, 0, OSTRAK_LINK_SIMPLE);
    AddLink(1, 4, 10, 4, OSTRAK_LINK_SIMPLE);
    AddLink(5, 0, 5, 4, OSTRAK_LINK_LADDER);
    Build();
    const float step = 1.0f / 35.0f;
    // Three moments of the climb, first with the ladder's top itself as the new target and then,
    // for two of them, with a place three units beyond it.
    const struct
    {
        int32_t State;  // the climb's state when the new order comes
        float ToX;
    } cases[] = {{OSTRAKMOVEMENTSTATE_SPECIAL_TURN, 5.0f},
                 {OSTRAKMOVEMENTSTATE_SPECIAL_APPROACH, 5.0f},
                 {OSTRAKMOVEMENTSTATE_SPECIAL_PLAY, 5.0f},
                 {OSTRAKMOVEMENTSTATE_SPECIAL_TURN, 8.0f},
                 {OSTRAKMOVEMENTSTATE_SPECIAL_PLAY, 8.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "sent to x " << c.ToX << " in state " << c.State);
        OstrakNewMovementComponent* m = Character(3.0f, 0.0f);
        ASSERT_EQ(GoTo(m, 7.0f, 4.0f).PathFound, 1);
        // Steps until the climb reaches the state wanted. The checks after the loop catch a state
        // that never came, and a climber who is already too high for the foot of the ladder to
        // tempt him.
        for (int i = 0; i < 300 && m->MovementState != c.State; ++i)
            Step(step);
        ASSERT_EQ(m->MovementState, c.State);
        ASSERT_LT(EntityOf(m)->GetGlobalPosition().z, 1.0f);

        const SentOnWalk walk = SendOn(m, c.ToX, 4.0f, step);
        ASSERT_TRUE(walk.PathFound);
        EXPECT_EQ(walk.Broken, "");
        EXPECT_EQ(walk.Console.find("Assertion failed"), std::string::npos) << walk.Console;
        EXPECT_FALSE(m->MovingMarker) << walk.Updates;
        const Vector end = EntityOf(m)->GetGlobalPosition();
        EXPECT_NEAR(end.z, 4.0f, 0.01f);
        EXPECT_NEAR(end.x, c.ToX, 0.3f);
        // The ladder's link is given back once he is off it, even though the path under him
        // changed on the way.
        EXPECT_EQ(m->OccupiedEdgeIndex, -1);
        EntityOf(m)->GetHost().RemoveAllComponents();
    }
}

// Sends two characters up one ladder at the same moment, with the rule on and off. With it the
// second waits and the two are never on the ladder together; without it both climb at once and
// nobody waits.
TEST_F(MovementTest, OneAtATimeKeepsASecondClimberWaitingUntilTheLadderIsFree)
{
    for (bool oneAtATime : {true, false})
    {
        SCOPED_TRACE(oneAtATime ? "One At A Time" : "both climb");
        // Each pass needs an empty graph: the links, the room list, the scene and the occupancy
        // are all cleared before Build, otherwise the second pass would have the links and
        // reservations of the first.
        RoomTemplate.RoomWalkLinks.Clear();
        AddLink(1, 0, 10, 0, OSTRAK_LINK_SIMPLE);
        AddLink(1, 4, 10, 4, OSTRAK_LINK_SIMPLE);
        AddLink(5, 0, 5, 4, OSTRAK_LINK_LADDER);
        Rooms.Clear();
        OstrakScene::Destroy();
        ClearWalkingOccupancy();
        Build();
        OstrakWalkerMiscConfig misc;
        misc.OneAtATime = oneAtATime;
        // The two reach the ladder's foot together, from either side.
        OstrakNewMovementComponent* first = Character(3, 0, &misc);
        OstrakNewMovementComponent* second = Character(7, 0, &misc);
        // Both already face the ladder, so neither turns first.
        EntityOf(second)->SetGlobalRotation(Vector(0.0f, 0.0f, 180.0f, 0.0f));
        // The entity's rotation alone is not enough: the movement keeps its own blend of the yaw,
        // and with start, current and target all at 180 it finds nothing left to turn.
        second->Rotation.Current = second->Rotation.StartValue = second->Rotation.Target = 180.0f;
        second->FacingSide = -1;
        ASSERT_EQ(GoTo(first, 7.0f, 4.0f).PathFound, 1);
        ASSERT_EQ(GoTo(second, 3.0f, 4.0f).PathFound, 1);
        bool secondWaited = false, bothOnLadder = false;
        int firstHeldLadder = -1, firstLeftLadder = -1, secondClimbed = -1;
        for (int i = 0; i < 300; ++i)
        {
            Step(1.0f / 30.0f);
            // The states numbered 4 to 9 count as the climb, for both characters alike.
            const bool firstClimbs = first->MovementState >= 4 && first->MovementState <= 9;
            const bool secondClimbs = second->MovementState >= 4 && second->MovementState <= 9;
            if (second->MovementState == OSTRAKMOVEMENTSTATE_WAITFORLINK)
            {
                secondWaited = true;
                EXPECT_TRUE(oneAtATime);
                // The waiting character must also say so when asked. One component answers, so one
                // record is collected.
                DynArray<IsDuringMovementAnswer> answers;
                EntityOf(second)->GetHost().SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr,
                                                                       &answers, true);
                ASSERT_EQ(answers.Size(), 1);
                EXPECT_EQ(answers[0].WaitingForLink, 1);
            }
            // Each of the three moments is the number of the first step at which it was seen, with
            // -1 for not yet. The first climber's leaving counts only after he has held the link.
            if (first->OccupiedEdgeIndex >= 0 && firstHeldLadder < 0)
                firstHeldLadder = i;
            if (firstHeldLadder >= 0 && first->OccupiedEdgeIndex < 0 && firstLeftLadder < 0)
                firstLeftLadder = i;
            if (secondClimbs && secondClimbed < 0)
                secondClimbed = i;
            if (firstClimbs && secondClimbs)
                bothOnLadder = true;
            // Ends early once both have arrived; the limit of 300 steps is ten seconds.
            if (first->MovementState == OSTRAKMOVEMENTSTATE_IDLE && second->MovementState == OSTRAKMOVEMENTSTATE_IDLE)
                break;
        }
        // Waiting and climbing together exclude each other: one must be seen in one pass, the
        // other in the other.
        EXPECT_EQ(secondWaited, oneAtATime);
        EXPECT_EQ(bothOnLadder, !oneAtATime);
        // The waiting climber starts up the ladder in the step the first one
        // leaves its link.
        ASSERT_GE(secondClimbed, 0);
        if (oneAtATime)
        {
            EXPECT_GE(firstLeftLadder, 0);
            EXPECT_GE(secondClimbed, firstLeftLadder);
        }
        EXPECT_EQ(first->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
        EXPECT_EQ(second->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
        EXPECT_NEAR(EntityOf(first)->GetGlobalPosition().z, 4.0f, 1e-3f);
        EXPECT_NEAR(EntityOf(second)->GetGlobalPosition().z, 4.0f, 1e-3f);
        // With both climbers at rest no link may stay marked as occupied, or a later climber would
        // wait for nobody.
        for (uint8_t byte : OccupiedLinks)
            EXPECT_EQ(byte, 0);
        for (SafePointer<OstrakGameEntity>& c : Characters)
            if (OstrakGameEntity* e = c.Get())
                e->GetHost().RemoveAllComponents();
        // Step updates whoever is in this list, so the old pair must leave it before the next
        // pass.
        Characters.Clear();
    }
}

TEST_F(MovementTest, AnItemEntitysStaminaParametersReachTheMovement)
{
    // The item entity's six script values fill the first six of the event's
    // seven floats; the seventh is not read past the sender's record.
    ItemTemplate.SetName("Chars/MovementItemProbe");
    auto* item = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
    item->GetHost().AddComponent(Walker.CreateComponent());
    // The item entity is made here and not by Character, so the walker is its only component and
    // index 0 is the movement.
    auto* m = static_cast<OstrakNewMovementComponent*>(item->GetHost().GetComponent(0));
    item->SetStaminaParams(2.0f, 0.5f, 0.25f, 0.3f, 0.1f, 0.05f);
    // The values arrive in the order in which they were sent: the first is the maximum, the second
    // the regeneration and the sixth, 0.05, the least stamina to move. The drain of the slow walk
    // has no value in the call and is 0.
    EXPECT_EQ(m->MaxStamina, 2.0f);
    EXPECT_EQ(m->StaminaRegeneration, 0.5f);
    EXPECT_EQ(m->MinStaminaToMove, 0.05f);
    EXPECT_EQ(m->StaminaDrainSlowWalk, 0.0f);
    // Setting the parameters also fills the stamina up to its new maximum, so 2 of 2 gives the
    // fraction 1 below.
    EXPECT_EQ(m->Stamina, 2.0f);
    float fraction = -1.0f;
    EXPECT_EQ(item->GetStamina(&fraction), 2.0f);
    EXPECT_EQ(fraction, 1.0f);
    // This entity is not in the fixture's list of characters, so its components are removed by
    // hand.
    item->GetHost().RemoveAllComponents();
}

// Asks a walking character for its status through the events other components use, then kills it
// and asks again: it still gives its state but no longer answers about movement, and it refuses an
// order.
TEST_F(MovementTest, EventsAnswerTheStatusAndADeadCharacterOnlyItsState)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    OstrakNewMovementComponent* m = Character(2, 0);
    OstrakComponentHost& host = EntityOf(m)->GetHost();
    GoTo(m, 8.0f, 0.0f);
    Step(0.1f);
    DynArray<IsDuringMovementAnswer> answers;
    host.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    ASSERT_EQ(answers.Size(), 1);
    EXPECT_EQ(answers[0].Moving, 1);
    EXPECT_EQ(answers[0].NotSpecialMovement, 1);
    EXPECT_EQ(answers[0].OnStairs, 0);
    EXPECT_GT(answers[0].DistanceMoved, 0.0f);
    EXPECT_TRUE(EntityOf(m)->IsDuringMovement());

    // Stamina: a negative stored value answers 0 and 0.
    m->Stamina = -3.0f;
    // Preset to 5 so that the zeros can only come from the answer; the stored -3 must not reach
    // the asker.
    OstrakStaminaInfo stamina{5.0f, 5.0f};
    host.SendEvent(OSTRAK_EVENT_GETSTAMINA, &stamina, true);
    EXPECT_EQ(stamina.Stamina, 0.0f);
    EXPECT_EQ(stamina.Fraction, 0.0f);
    m->Stamina = 1.0f;

    // Free fly answers in one byte: the bytes around it stay as they were.
    uint8_t flying[3] = {7, 7, 7};
    host.SendEvent(OSTRAK_EVENT_ISDURINGFREEFLY, &flying[1], true);
    EXPECT_EQ(flying[0], 7);
    EXPECT_EQ(flying[1], 0);
    EXPECT_EQ(flying[2], 7);

    // An action name that is not the current action's leaves it alone.
    NameString other("Other");
    host.SendEvent(OSTRAK_EVENT_STOPCURRENTACTION, &other, true);

    OstrakDieRequest die;
    host.SendEvent(OSTRAK_EVENT_DIE, &die, true);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_DEAD);
    int32_t state = -1;
    host.SendEvent(OSTRAK_EVENT_GETMOVEMENTSTATE, &state, true);
    EXPECT_EQ(state, OSTRAKMOVEMENTSTATE_DEAD);
    // The list is emptied first, so the one record found afterwards belongs to the question put to
    // the dead character.
    answers.Clear();
    host.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    ASSERT_EQ(answers.Size(), 1);
    EXPECT_EQ(answers[0].Moving, 0);  // the sender's preset: nothing answered
    // No path is reported to a dead character, so the caller can tell that the order was not
    // taken.
    MovementRequest request = GoTo(m, 3.0f, 0.0f);
    EXPECT_EQ(request.PathFound, 0);
}

// A move carries the walk (or, running, the run) noise of the scene from its
// first step until it stops; a timed movement sound is a noise of its own
// that the character does not keep.
TEST_F(MovementTest, AMoveCarriesItsWalkOrRunNoiseUntilItStops)
{
    // The sound parameters are a global table; it is replaced here by three entries and put back
    // at the end.
    const DynArray<OstrakSoundParamsEntry> savedParams = gOstrakSoundParams.Entries;
    gOstrakSoundParams.Entries.Reset();
    for (const auto& p : {std::make_pair("Walk", 4.0f), std::make_pair("Run", 8.0f), std::make_pair("Fall", 3.0f)})
    {
        OstrakSoundParamsEntry entry;
        entry.Name = NameString(p.first);
        entry.Range = p.second;
        // The range 3 picks out the Fall entry. Only that one gets a duration that is not
        // negative, which makes it the timed noise that the move does not take back; Walk and Run
        // last until they are stopped.
        entry.Duration = p.second == 3.0f ? 0.0f : -1.0f;
        gOstrakSoundParams.Entries.Add(entry);
    }
    AddLink(1, 0, 13, 0, OSTRAK_LINK_SIMPLE);
    Build();
    OstrakNewMovementComponent* m = Character(2, 0);
    OstrakGameEntity* e = EntityOf(m);
    // Collects the ranges of the scene's noises that belong to this character. The three entries
    // have different ranges, so a range is enough to tell which noise it is.
    auto noises = [e]() {
        std::vector<float> ranges;
        for (int i = 0; i < gOstrakScene->GetSoundEntryCount(); ++i)
            if (gOstrakScene->GetSoundEntry(i)->Owner.Get() == e)
                ranges.push_back(gOstrakScene->GetSoundEntry(i)->Range);
        return ranges;
    };
    // First a walk from x 2 to 11 with the noise of range 4, then a run back to 3 with the one of
    // range 8, both by the same character.
    const struct
    {
        uint32_t MoveMode;
        float X;
        float Range;
    } moves[] = {{0, 11.0f, 4.0f}, {1, 3.0f, 8.0f}};
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.MoveMode ? "run" : "walk");
        MovementRequest request;
        request.Destination = Matrix::ONE;
        request.Destination.v[3] = Vector(move.X, 0.0f, 0.0f, 1.0f);
        request.MoveMode = move.MoveMode;
        request.AllowRunOnShortDistances = 1;
        e->GetHost().SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
        ASSERT_EQ(request.PathFound, 1);
        // The order alone makes no noise yet; it begins with the first update.
        EXPECT_TRUE(noises().empty());
        Step(1.0f / 30.0f);
        EXPECT_EQ(noises(), std::vector<float>{move.Range});
        for (int i = 0; i < 400 && m->MovementState != OSTRAKMOVEMENTSTATE_IDLE; ++i)
        {
            Step(1.0f / 30.0f);
            // The noise is demanded only while a kind of movement is set. In the update that stops
            // the character it may already be gone.
            if (m->MovementKind != OSTRAKMOVEMENTKIND_NONE)
            {
                ASSERT_EQ(noises().size(), 1u);
            }
        }
        ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
        EXPECT_TRUE(noises().empty());
    }
    // The character has stopped, so this noise cannot be confused with one of a move. The stop
    // that follows must leave it in the scene.
    m->PlayMovementSound(NameString("Fall"));
    EXPECT_EQ(noises(), std::vector<float>{3.0f});
    m->OnStopMoving();  // not the move's: stays
    EXPECT_EQ(noises(), std::vector<float>{3.0f});
    gOstrakSoundParams.Entries = savedParams;
}

// ---- Suffering, pushes down and up, the push after close combat.

namespace
{
// Names of the animations the movement asked for, in order. The movement reports them through its
// static recorder hook, so a test clears the list, sets the hook and takes it off again before it
// ends.
std::vector<std::string> gStartedAnimations;

void RecordStartedAnimation(OstrakNewMovementComponent*, const char* name, const AnimationParams&, bool)
{
    gStartedAnimations.push_back(name ? name : "");
}

// A request whose Duration is in seconds for a timed suffer; the overlay below is sent with -1.
// Resume is set in both, so the character goes back to what it did before.
OstrakSufferRequest SufferRequest(float duration, bool overlay, bool interruptible)
{
    OstrakSufferRequest request;
    request.Stem = NameString("hit-normal-front");
    request.Duration = duration;
    request.Resume = true;
    request.Overlay = overlay;
    request.Interruptible = interruptible;
    return request;
}
}  // namespace

// An overlay plays over whatever the character does and leaves its state alone. A timed suffer
// takes the state over and remembers in SufferNextMovementState where to return.
TEST_F(MovementTest, AnOverlaySufferKeepsTheStateAndATimedOneEndsBackWhereItWas)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    OstrakNewMovementComponent* m = Character(2, 0);
    ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
    OstrakSufferRequest overlay = SufferRequest(-1.0f, true, false);
    EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_SUFFER, &overlay, true);
    EXPECT_TRUE(overlay.Accepted);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_IDLE);

    OstrakSufferRequest timed = SufferRequest(0.5f, false, false);
    EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_SUFFER, &timed, true);
    EXPECT_TRUE(timed.Accepted);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_SUFFER);
    EXPECT_EQ(m->SufferNextMovementState, OSTRAKMOVEMENTSTATE_IDLE);
    // Four steps make 0.4 of the 0.5 seconds, so the state must still hold; within the next three
    // it has to end.
    for (int i = 0; i < 4; ++i)
        Step(0.1f);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_SUFFER);
    for (int i = 0; i < 3 && m->MovementState == OSTRAKMOVEMENTSTATE_SUFFER; ++i)
        Step(0.1f);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
    EXPECT_EQ(m->SufferState, 1);
}

// The suffer lasts 5 seconds and no step is made, so only the order itself can end it.
TEST_F(MovementTest, AGoToEndsAnInterruptibleSufferAtOnceAndWaitsForAnother)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    for (bool interruptible : {true, false})
    {
        SCOPED_TRACE(interruptible ? "interruptible" : "not interruptible");
        OstrakNewMovementComponent* m = Character(2, 0);
        OstrakSufferRequest request = SufferRequest(5.0f, false, interruptible);
        EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_SUFFER, &request, true);
        ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_SUFFER);
        GoTo(m, 10, 0);
        if (interruptible)
            EXPECT_NE(m->MovementState, OSTRAKMOVEMENTSTATE_SUFFER);
        else
        {
            EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_SUFFER);
            // The order is not lost: it waits as the state to enter after the suffer, which then
            // begins the first link of the new path.
            EXPECT_EQ(m->SufferNextMovementState, OSTRAKMOVEMENTSTATE_NEXTLINK);
        }
    }
}

// Away from any room the floors are taken at 0, 4, 8 and so on. A push goes down to the nearest
// one at or below the character, a pull up to the next one above.
TEST_F(MovementTest, PushedDownOrPulledUpWithoutARoomFallsToTheNextFloorOfFour)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    struct Case
    {
        float z;
        bool up;
        float floor;
    };
    // Far from the one room, so the floors are the plain multiples of 4.
    const Case cases[] = {{5.9f, false, 4.0f}, {7.0f, false, 4.0f}, {4.5f, true, 8.0f}, {4.0f, false, 4.0f},
                          {3.9f, true, 4.0f}};
    for (const Case& c : cases)
    {
        OstrakNewMovementComponent* m = Character(100.0f, c.z);
        EntityOf(m)->GetHost().SendEvent(c.up ? OSTRAK_EVENT_PULLUP : OSTRAK_EVENT_PUSHDOWN, nullptr, true);
        EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_FREEFLY) << c.z;
        EXPECT_FLOAT_EQ(m->FreeFlyTarget.z, c.floor) << c.z;
        EXPECT_FLOAT_EQ(m->FreeFlyTarget.x, 100.0f);
        // The fall goes at 9 units a second in a straight line, then idles.
        Step(0.05f);
        // A twentieth of a second at 9 units a second is 0.45. The moves of 0 and 0.1 are over
        // within that step, so they are not measured here.
        if (std::fabs(c.z - c.floor) > 0.45f)
            EXPECT_NEAR(EntityOf(m)->GetGlobalPosition().z, c.z + (c.floor > c.z ? 0.45f : -0.45f), 1e-4) << c.z;
        // Twenty steps would cover 9 units, well over the longest way here, the 3.5 from 4.5 up to
        // 8.
        for (int i = 0; i < 20 && m->MovementState == OSTRAKMOVEMENTSTATE_FREEFLY; ++i)
            Step(0.05f);
        EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_IDLE) << c.z;
        EXPECT_FLOAT_EQ(EntityOf(m)->GetGlobalPosition().z, c.floor) << c.z;
    }
}

// The push runs backwards from the way the body faces. Where the graph has nothing on that side
// the animation still plays, but without moving the character.
TEST_F(MovementTest, APushAfterCloseCombatWithoutAFreeStepHasNoRootMotion)
{
    // A one-node graph end: the character stands at the left end of the
    // only link, and the loser is pushed away from its facing.
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    gStartedAnimations.clear();
    OstrakNewMovementComponent::AnimationRecorder = &RecordStartedAnimation;
    OstrakNewMovementComponent* m = Character(1, 0);
    Matrix facing = Matrix::ONE;  // facing +x: the push goes to -x, off the graph
    // The body's direction is the third row of its matrix; the first row is turned along with it
    // to keep the axes at right angles.
    facing.v[2] = Vector(1.0f, 0.0f, 0.0f, 0.0f);
    facing.v[0] = Vector(0.0f, 0.0f, -1.0f, 0.0f);
    facing.v[3] = EntityOf(m)->GetGlobalPosition();
    m->GetMesh()->SetGlobalLocationMatrix(facing);
    // Set beforehand, so that the 0 found afterwards shows that the push switched it off and did
    // not just leave it unset.
    m->RootMotionActive = 1;
    // The event carries a flag that is true for the loser, so the component must end up with the
    // opposite value as its winner flag.
    bool lost = true;
    EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_PUSHAFTERCLOSECOMBAT, &lost, true);
    OstrakNewMovementComponent::AnimationRecorder = nullptr;
    EXPECT_EQ(m->RootMotionActive, 0);
    EXPECT_EQ(m->IsCloseCombatWinner, 0);
    ASSERT_FALSE(gStartedAnimations.empty());
    EXPECT_EQ(gStartedAnimations.back(), "battle-pushback");

    // Facing the other way the push runs along the link: root motion on.
    OstrakNewMovementComponent* other = Character(1, 0);
    facing.v[2] = Vector(-1.0f, 0.0f, 0.0f, 0.0f);
    facing.v[0] = Vector(0.0f, 0.0f, 1.0f, 0.0f);
    other->GetMesh()->SetGlobalLocationMatrix(facing);
    lost = false;
    EntityOf(other)->GetHost().SendEvent(OSTRAK_EVENT_PUSHAFTERCLOSECOMBAT, &lost, true);
    // The budget is how far the animation may carry the character; it has to be positive, as the
    // link runs on to x 12.
    EXPECT_EQ(other->RootMotionActive, 1);
    EXPECT_GT(other->RootMotionBudget, 0.0f);
    EXPECT_EQ(other->IsCloseCombatWinner, 1);
}

// Entering leads through two states: first the character is brought to the place and direction of
// the fight, then the fight's animation runs. Leaving ends it at once.
TEST_F(MovementTest, EnteringCloseCombatTurnsToTheFightAndLeavingIdles)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    gStartedAnimations.clear();
    OstrakNewMovementComponent::AnimationRecorder = &RecordStartedAnimation;
    OstrakNewMovementComponent* m = Character(4, 0);
    OstrakCloseCombatEnter enter;
    // One unit to the right of where the character stands, so the check for x 5 shows that
    // entering moved him there.
    enter.TargetPosition = Vector(5.0f, 0.0f, 0.0f, 1.0f);
    enter.Facing = Vector(1.0f, 0.0f, 0.0f, 0.0f);
    enter.Winner = true;
    enter.AnimationKind = 0;
    EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_ENTERCLOSECOMBATSTATE, &enter, true);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER);
    int32_t animating = 0;
    // The answer is true from the moment of entering, before the fight's own animation has begun.
    EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGCLOSECOMBATANIMATION, &animating, true);
    EXPECT_EQ(animating, 1);
    // At most one second for the approach; the next check fails if it took longer.
    for (int i = 0; i < 20 && m->MovementState != OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ANIM; ++i)
        Step(0.05f);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ANIM);
    EXPECT_NEAR(EntityOf(m)->GetGlobalPosition().x, 5.0f, 1e-4);
    EXPECT_NE(std::find(gStartedAnimations.begin(), gStartedAnimations.end(), "battle-win"), gStartedAnimations.end());
    EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_LEAVECLOSECOMBATSTATE, nullptr, true);
    OstrakNewMovementComponent::AnimationRecorder = nullptr;
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
}

// Death kind 0 rolls one of the listed animations with the shared random numbers, kinds 2 and 3
// have fixed ones. The last part sets up a body in the air and watches it fall.
TEST_F(MovementTest, DeathPicksItsAnimationByKindAndTheSharedRollAndTheBodyFallsToItsFloor)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    const DynArray<NameString> savedNames = gOstrakMainParams.DieAnimations;
    const RandomSeed savedSeed = gRandomSeed;
    gOstrakMainParams.DieAnimations.Clear();
    for (const char* name : {"Die-a", "Die-b", "Die-c"})
        gOstrakMainParams.DieAnimations.Add(NameString(name));
    // The two words are set to the numbers handed to the script, so both sides start from the same
    // state and must draw the same sequence.
    gRandomSeed.Words[1] = 362436069;
    gRandomSeed.Words[2] = 521288629;
    int status = 0;
    std::istringstream model(
        TestSupport::RunTestScript("random_seed_model.py", "4 0 362436069 521288629 0 0", &status));
    ASSERT_EQ(status, 0);
    std::string line;
    // The report's first line is skipped; the one needed begins with its tag and continues with
    // the numbers.
    std::getline(model, line);
    std::string tag;
    model >> tag;
    ASSERT_EQ(tag, "mwc");
    for (int i = 0; i < 4; ++i)
    {
        uint64_t r = 0;
        model >> r;
        // Each death takes the next number, r modulo 3 being the index among the three names.
        // Anything else that drew from the shared seed between two deaths would shift the sequence
        // and fail here.
        OstrakNewMovementComponent* m = Character(2.0f + i, 0.0f);
        OstrakDieRequest death;
        death.A = 0;
        EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_DIE, &death, true);
        EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_DEAD);
        EXPECT_STREQ(m->LastDeathAnimation.GetTextSafe(), gOstrakMainParams.DieAnimations[int(r % 3)].GetText()) << i;
        // No fall box under the body: it lies where it fell, 0.1 up.
        EXPECT_FLOAT_EQ(m->DeathFloorHeight, 0.1f);
        EXPECT_EQ(m->DeathFallRate, 0.0f);
    }
    // The animation follows from the kind alone, so the script's numbers are not consulted.
    for (int32_t kind : {2, 3})
    {
        OstrakNewMovementComponent* m = Character(8.0f, 0.0f);
        OstrakDieRequest death;
        death.A = kind;
        EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_DIE, &death, true);
        EXPECT_STREQ(m->LastDeathAnimation.GetTextSafe(),
                     kind == 2 ? "battle-behind-die-backstab" : "battle-behind-die");
        EXPECT_FLOAT_EQ(m->DeathFloorHeight, 0.1f);
    }
    // A body above its floor drops at 9 a second and drifts in depth from
    // the walking plane to 1.0 as it lands.
    OstrakNewMovementComponent* m = Character(10.0f, 0.0f);
    OstrakDieRequest death;
    EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_DIE, &death, true);
    // The event settles the floor and the rate for a body lying at the floor, so the test puts its
    // own values in afterwards. From 3.1 to 0 at 9 a second takes about 0.344 seconds, in which
    // the depth goes from 0 to 1: a rate of about -2.9.
    m->SetPosition(Vector(10.0f, 0.0f, 3.1f, 1.0f));
    m->DeathFloorHeight = 0.0f;
    m->DeathFallRate = (0.0f - 1.0f) / (3.1f / 9.0f);
    Step(0.1f);
    const Vector p = EntityOf(m)->GetGlobalPosition();
    // After a tenth of a second the body has dropped 0.9, to 2.2, and drifted to a depth of about
    // 0.29.
    EXPECT_NEAR(p.z, 3.1f - 0.9f, 1e-4);
    EXPECT_NEAR(p.y, 0.0f - m->DeathFallRate * 0.1f, 1e-4);
    // Another second is more than the fall needs. Height and depth must stop at 0 and 1 and not
    // run on.
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_NEAR(EntityOf(m)->GetGlobalPosition().z, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(EntityOf(m)->GetGlobalPosition().y, 1.0f);
    gOstrakMainParams.DieAnimations = savedNames;
    gRandomSeed = savedSeed;
}

// ---- Doors on the way and behind.

namespace
{
// A door item at x 6 of a corridor 1..12, with a "ToggleDoor" action and,
// when asked, a "LockDoor" one; the actions' script runs until completed.
class DoorTest : public MovementTest
{
protected:
    // A corridor with a door whose action does nothing by itself: the script says that it is
    // enabled and leaves it running. A test therefore sees whether it was started, and plays the
    // door's part by changing tags or calling Complete.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MovementTest::SetUp());
        gLua.RegisterClass("DoorProbeAction", "QVOstrakItemAction");
        ASSERT_EQ(gLua.Execute("function DoorProbeAction:IsEnabled(user) return true end\n"
                               "function DoorProbeAction:OnBegin(user) end\n"),
                  1);
        AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
        Ostrak& graph = Build();
        ItemTemplate.SetName("Items/DoorProbe");
        Door = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
        Door->SetGlobalPosition(Vector(6.0f, 0.0f, 0.0f, 1.0f));
        // The door is known to the graph at its node nearest x 6; that is how a walker on the way
        // from 2 to 10 comes upon it.
        graph.RegisterDoor(graph.FindNearestNode(false, 6.0f, 0.0f, 0.0f), Door);
        Toggle = Door->AddAction("DoorProbeAction");
        Toggle->AddTag("ToggleDoor");
        gStartedAnimations.clear();
        gStartedCodes.clear();
        OstrakNewMovementComponent::AnimationRecorder = &Record;
    }
    void TearDown() override
    {
        // The hook is static and outlives the fixture, so it is taken off before the rest is torn
        // down.
        OstrakNewMovementComponent::AnimationRecorder = nullptr;
        MovementTest::TearDown();
    }
    QVOstrakItemAction* AddLock()
    {
        QVOstrakItemAction* lock = Door->AddAction("DoorProbeAction");
        lock->AddTag("LockDoor");
        return lock;
    }
    static void Record(OstrakNewMovementComponent*, const char* name, const AnimationParams& params, bool)
    {
        // Names and codes are added in pairs, so the same index in the two lists belongs to the
        // same request. CodeOf depends on it.
        gStartedAnimations.push_back(name ? name : "");
        gStartedCodes.push_back(params.Id);
    }
    // The code the named animation was asked with, -1 when never asked.
    static int32_t CodeOf(const char* name)
    {
        for (size_t i = 0; i < gStartedAnimations.size(); ++i)
            if (gStartedAnimations[i] == name)
                return gStartedCodes[i];
        return -1;
    }
    // Steps until the character is in the state (at most n steps).
    void StepUntil(OstrakNewMovementComponent* m, int32_t state, int n = 200)
    {
        // Gives up quietly after n steps, so the caller checks the state itself.
        for (int i = 0; i < n && m->MovementState != state; ++i)
            Step(0.02f);
    }

    OstrakItemEntity* Door = nullptr;
    QVOstrakItemAction* Toggle = nullptr;
    static std::vector<int32_t> gStartedCodes;
};
std::vector<int32_t> DoorTest::gStartedCodes;
}  // namespace

// Follows a runner from the order to the far side of the door: waiting at it, kicking it, and
// running on once it is open.
TEST_F(DoorTest, ARunnerKicksAClosedDoorOpenAtRunSpeedAndWalksOn)
{
    Door->AddTag(NameString("Closed"));
    OstrakNewMovementComponent* m = Character(2, 0);
    MovementRequest request;
    request.Destination = Matrix::ONE;
    request.Destination.v[3] = Vector(10.0f, 0.0f, 0.0f, 1.0f);
    request.MoveMode = 1;
    request.AllowRunOnShortDistances = 1;
    EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
    ASSERT_TRUE(request.PathFound);
    // A body without run-start animations walks off first: the run is on by
    // the time it waits at the door.
    StepUntil(m, OSTRAKMOVEMENTSTATE_DOOR_WAIT);
    ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_DOOR_WAIT);
    m->MoveMode = 1;
    StepUntil(m, OSTRAKMOVEMENTSTATE_DOOR_KICK);
    ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_DOOR_KICK);
    // The door was closed when he reached it, which 2 stands for. CloseDoorBehind uses this later
    // to decide what to do behind him.
    EXPECT_EQ(m->PassedDoorState, 2);
    EXPECT_TRUE(Toggle->GetIsRunning());
    EXPECT_EQ(CodeOf("Run-kick"), int32_t(OSTRAKANIM_DOOR_KICK));
    // The kick sets the run speed directly and not by a gradual change.
    EXPECT_FLOAT_EQ(m->Speed.Current, Walker.RunSpeed * m->SpeedMultipliers[0]);
    // The body has no kick: it counts as kicked and the run goes on
    // through the door, which its script opened.
    Door->RemoveTag(NameString("Closed"));
    // The door's action does nothing here, so the test opens the door in its place before the next
    // update.
    Step(0.02f);
    EXPECT_NE(m->MovementState, OSTRAKMOVEMENTSTATE_DOOR_KICK);
    for (int i = 0; i < 200 && m->MovementState != OSTRAKMOVEMENTSTATE_IDLE; ++i)
        Step(0.02f);
    EXPECT_NEAR(EntityOf(m)->GetGlobalPosition().x, 10.0f, 0.05f);
}

TEST_F(DoorTest, ARunStopDriftsToItsStopPointAndTakesBackWhatItOvershoots)
{
    // A runner at x 2 stops before x 4; the stop animation (which the body
    // lacks, so the test holds it unfinished) carries it to 3.5, then to 4.4.
    struct Case
    {
        const char* what;
        bool turnNeeded;
        bool toAction;
        float afterDrift;     // x once the drift is used up
        bool goesOnAtOnce;  // leaves the stop before its animation ends
    };
    const Case cases[] = {
        {"a plain stop", false, false, 4.0f, false},
        {"a stop that a new path's turn cuts", true, false, 4.0f, true},
        {"a stop on the way to an action", false, true, 4.4f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gStartedAnimations.clear();
        gStartedCodes.clear();
        OstrakNewMovementComponent* m = Character(2.0f, 0.0f);
        GoTo(m, 10.0f, 0.0f);
        // The situation is set up by hand after the order: the place, the stop point two units
        // ahead and the side he faces. Then the state is entered directly.
        m->SetPosition(Vector(2.0f, 0.0f, 0.0f, 1.0f));
        m->StopPoint = Vector(4.0f, 0.0f, 0.0f, 1.0f);
        m->FacingSide = 1;
        // On the way to an action the stop moves it to SavedPendingAction and later clears that
        // again; without an action it stays empty.
        m->PendingAction = SafePointer<QVOstrakItemAction>(c.toAction ? Toggle : nullptr);
        m->SetMovementState(OSTRAKMOVEMENTSTATE_STOPBEFORETARGET);
        Step(0.02f);
        ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_RUNSTOP);
        EXPECT_EQ(CodeOf("Run-stop-right"), int32_t(OSTRAKANIM_RUN_STOP));
        EXPECT_EQ(m->ForceNextTurn, 1);
        EXPECT_EQ(m->SavedPendingAction.Get(), c.toAction ? Toggle : nullptr);
        EXPECT_EQ(m->RunStopActive, 1);
        EXPECT_NEAR(m->RunStopDistance, 2.0f, 1e-4);

        // The missing animation would count as finished at once. Clearing the flag holds the stop
        // open, so that its drift can be played by hand.
        m->AnimationCompletion.SuccessAnimationFinishFlag = 0;
        m->AnimationCompletion.SuppressSuccess = 0;
        m->AnimationCompletion.TurnNeeded = c.turnNeeded ? 1 : 0;
        // The test moves the character as the animation would. 1.5 of the 2 units are used, 0.5
        // remain, and the measuring starts again from 3.5.
        m->SetPosition(Vector(3.5f, 0.0f, 0.0f, 1.0f));
        Step(0.02f);
        EXPECT_EQ(m->RunStopActive, 1);
        EXPECT_NEAR(m->RunStopDistance, 0.5f, 1e-4);
        EXPECT_NEAR(m->RunStopStart.x, 3.5f, 1e-4);
        // This move of 0.9 is longer than the 0.5 that remained, so the drift is over and the
        // surplus of 0.4 is taken back to 4.0, or kept at 4.4.
        m->SetPosition(Vector(4.4f, 0.0f, 0.0f, 1.0f));
        Step(0.02f);
        EXPECT_EQ(m->RunStopActive, 0);
        EXPECT_NEAR(m->GetPosition().x, c.afterDrift, 1e-4);
        ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_RUNSTOP);

        // The drift ended in the last update; whether the state ends without its animation shows
        // only in the next one.
        Step(0.02f);
        EXPECT_EQ(m->MovementState != OSTRAKMOVEMENTSTATE_RUNSTOP, c.goesOnAtOnce);
        EXPECT_EQ(m->SavedPendingAction.Get(), nullptr);
        if (!c.goesOnAtOnce)
        {
            // The animation's end places the character on the stop point.
            m->SetPosition(Vector(4.3f, 0.0f, 0.0f, 1.0f));
            m->AnimationCompletion.SuccessAnimationFinishFlag = 1;
            Step(0.02f);
            EXPECT_NE(m->MovementState, OSTRAKMOVEMENTSTATE_RUNSTOP);
            EXPECT_NEAR(m->GetPosition().x, 4.0f, 1e-4);
        }
    }
}

// Each state goes on while neither flag is set and ends on either: its animation is finished, or a
// new path needs another turn.
TEST_F(MovementTest, TurnAndRunStartStatesEndWithTheirAnimationOrWhenANewPathCutsTheTurn)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    struct Case
    {
        int32_t state;
        bool finished;
        bool turnNeeded;
        bool ends;
        bool speedAtOnce;
    };
    // The last column tells whether the full run speed is there at the end. It is after a run
    // start, however that ended, and after a turn from walk to run that was played out; a turn
    // that was cut leaves the change of speed running.
    const Case cases[] = {
        {OSTRAKMOVEMENTSTATE_RUNTURN, false, false, false, false},
        {OSTRAKMOVEMENTSTATE_RUNTURN, false, true, true, false},
        {OSTRAKMOVEMENTSTATE_WALKTURNRUN, false, true, true, false},
        {OSTRAKMOVEMENTSTATE_WALKTURNRUN, true, false, true, true},
        {OSTRAKMOVEMENTSTATE_RUNSTART, false, false, false, false},
        {OSTRAKMOVEMENTSTATE_RUNSTART, false, true, true, true},
        {OSTRAKMOVEMENTSTATE_RUNSTART, true, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " finished " << c.finished << " turn "
                                        << c.turnNeeded);
        OstrakNewMovementComponent* m = Character(2.0f, 0.0f);
        GoTo(m, 10.0f, 0.0f);
        Step(0.02f);
        // The states are entered in the middle of a path, so a link has to have begun before the
        // test switches over.
        ASSERT_GE(m->PathIndex, 0);
        m->MoveMode = 1;
        m->MovementKind = OSTRAKMOVEMENTKIND_RUN;
        m->SetMovementState(c.state);
        // The rotation drive and a speed change far from its end are switched on beforehand, so
        // that the checks can tell what the end of the state did to them.
        m->RotationDriveActive = 1;
        m->Speed.Active = true;
        m->Speed.Current = m->Speed.StartValue = 0.0f;
        m->Speed.Target = 1.0f;
        m->CurrentSpeed = 0.0f;
        m->AnimationCompletion.SuccessAnimationFinishFlag = c.finished ? 1 : 0;
        m->AnimationCompletion.SuppressSuccess = 0;
        m->AnimationCompletion.TurnNeeded = c.turnNeeded ? 1 : 0;
        Step(0.02f);
        EXPECT_EQ(m->MovementState != c.state, c.ends);
        if (!c.ends)
            continue;
        const float run = m->GetSpeed(OSTRAKMOVEMENTKIND_RUN);
        EXPECT_EQ(m->MovementKind, OSTRAKMOVEMENTKIND_RUN);
        EXPECT_EQ(!m->Speed.Active && m->Speed.Current == run, c.speedAtOnce);
        // A run start passes the run speed on to the walking at once; the two turns must have
        // switched off the drive of the rotation.
        if (c.state == OSTRAKMOVEMENTSTATE_RUNSTART)
            EXPECT_FLOAT_EQ(m->CurrentSpeed, run);
        else
            EXPECT_EQ(m->RotationDriveActive, 0);
    }
}

// How a walker opens a door depends on the order's door mode: with 7 he does it while walking,
// with 56 by standing at it. The second half tests a door that someone else is moving.
TEST_F(DoorTest, AWalkerOpensByTheDoorModeAndAnOpenDoorIsWalkedThrough)
{
    struct Case
    {
        uint32_t doorMode;
        const char* animation;
        int32_t code;
    };
    const Case cases[] = {{7, "Door-Open-Right-WALK", OSTRAKANIM_ACTION_IDLE},
                          {56, "action-Door-OpenClose-Right-idle", OSTRAKANIM_ACTION_SPECIAL}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.doorMode);
        Door->AddTag(NameString("Closed"));
        // The action of the case before is still running, as nothing completes it by itself; it
        // has to end before the door can be toggled again.
        if (Toggle->GetIsRunning())
            Toggle->Complete(0);
        gStartedAnimations.clear();
        gStartedCodes.clear();
        OstrakNewMovementComponent* m = Character(2, 0);
        MovementRequest request;
        request.Destination = Matrix::ONE;
        request.Destination.v[3] = Vector(10.0f, 0.0f, 0.0f, 1.0f);
        request.DoorMode = c.doorMode;
        EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
        StepUntil(m, OSTRAKMOVEMENTSTATE_DOOR_PASS);
        ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_DOOR_PASS);
        EXPECT_EQ(CodeOf(c.animation), c.code);
        // Opens the door in place of its script, after which the walk must reach its end.
        Door->RemoveTag(NameString("Closed"));
        for (int i = 0; i < 300 && m->MovementState != OSTRAKMOVEMENTSTATE_IDLE; ++i)
            Step(0.02f);
        EXPECT_NEAR(EntityOf(m)->GetGlobalPosition().x, 10.0f, 0.05f);
    }

    // A door tagged "OPEN" while the character waits is walked through.
    Door->AddTag(NameString("Closed"));
    if (Toggle->GetIsRunning())
        Toggle->Complete(0);
    // This tag marks the action as under way, so the walker waits and does not start it himself.
    Toggle->AddTag("DoorToggling");
    OstrakNewMovementComponent* m = Character(2, 0);
    GoTo(m, 10, 0);
    StepUntil(m, OSTRAKMOVEMENTSTATE_DOOR_WAIT);
    ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_DOOR_WAIT);
    Step(0.02f);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_DOOR_WAIT);  // the door is moving
    Toggle->RemoveTag("DoorToggling");
    Door->AddTag(NameString("OPEN"));
    Step(0.02f);
    // The walker gives up the action he had picked and passes without running it, since that would
    // have shut the door.
    EXPECT_EQ(m->DoorAction.Get(), nullptr);
    EXPECT_FALSE(Toggle->GetIsRunning());
    for (int i = 0; i < 300 && m->MovementState != OSTRAKMOVEMENTSTATE_IDLE; ++i)
        Step(0.02f);
    EXPECT_NEAR(EntityOf(m)->GetGlobalPosition().x, 10.0f, 0.05f);
}

// Puts a character just past the door and asks what he does behind him. Three things decide: the
// door mode, whether the door was closed when he reached it, and whether he has the key.
TEST_F(DoorTest, BehindTheCharacterTheDoorModeAndTheKeyDecideWhatIsClosedOrLocked)
{
    struct Case
    {
        const char* what;
        int32_t doorMode;
        int32_t reached;  // 1 open, 2 closed
        bool key;
        bool doorOpenTag;
        const char* expected;  // "", "toggle", "toggle+lock", "lock"
        bool skip;
    };
    // Mode 16 closes only a door that was closed before, 56 closes in either case, 7 leaves it. A
    // key holder adds the lock: for a door found closed the lock action alone is run, for one
    // found open the toggle first and the lock after it.
    const Case cases[] = {
        {"close when previously closed: closed", 16, 2, false, false, "toggle", true},
        {"close when previously closed: open", 16, 1, false, true, "", false},
        {"close all: open", 56, 1, false, true, "toggle", false},
        {"close all: closed", 56, 2, false, false, "toggle", true},
        {"key, close all: closed", 56, 2, true, false, "lock", true},
        {"key, close all: open", 56, 1, true, true, "toggle+lock", false},
        {"key, leave open", 7, 2, true, false, "", false},
    };
    QVOstrakItemAction* lock = AddLock();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Ends what the case before left running and takes away the follow-up tag, which would
        // otherwise chain a lock onto a case that expects none.
        for (QVOstrakItemAction* a : {Toggle, lock})
        {
            if (a->GetIsRunning())
                a->Complete(0);
            a->SetFollowingActionTag(NameString());
        }
        for (const char* tag : {"SkipAnimations", "Open"})
            Door->RemoveTag(NameString(tag));
        if (c.doorOpenTag)
            Door->AddTag(NameString("Open"));
        OstrakNewMovementComponent* m = Character(7, 0);
        if (c.key)
            EntityOf(m)->AddTag(NameString("Key"));
        // The walk through the door is skipped; these fields are what it would have left behind.
        m->DoorMode = c.doorMode;
        m->PassedDoor = Door;
        m->PassedDoorState = c.reached;
        m->CloseDoorBehind();
        // Whatever was decided, the door is forgotten afterwards, so it is not handled a second
        // time.
        EXPECT_EQ(m->PassedDoor.Get(), nullptr);
        EXPECT_EQ(m->PassedDoorState, 0);
        // The door is told to skip its animations in the cases where it had been found closed and
        // something is still done to it.
        EXPECT_EQ(Door->HasTag("SkipAnimations"), c.skip);
        const std::string expected = c.expected;
        if (expected == "toggle")
            EXPECT_TRUE(Toggle->GetIsRunning());
        else if (expected == "lock" || expected == "toggle+lock")
        {
            // The key holder does it itself, from where it stands.
            QVOstrakItemAction* own = expected == "lock" ? lock : Toggle;
            // The action becomes the character's own: it is pending, its destination is the x 7
            // where he stands, and the toggle carries the lock as its follow-up. It starts only
            // with the next update.
            EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_ACTION_START);
            EXPECT_EQ(m->PendingAction.Get(), own);
            EXPECT_FLOAT_EQ(m->Destination.v[3].x, 7.0f);
            EXPECT_STREQ(own->GetFollowingActionTag().GetTextSafe(), expected == "lock" ? "" : "LockDoor");
            Step(0.02f);
            EXPECT_TRUE(own->GetIsRunning());
        }
        else
        {
            EXPECT_FALSE(Toggle->GetIsRunning());
            EXPECT_FALSE(lock->GetIsRunning());
        }
    }
}

// The same order as the case of a closed door under mode 56, which would be toggled. Two enemies
// 0.4 either side of the door prevent it, and the door is forgotten all the same.
TEST_F(DoorTest, ACrowdedDoorwayStaysOpen)
{
    OstrakNewMovementComponent* m = Character(7, 0);
    for (float x : {5.6f, 6.4f})
    {
        Entity* enemy = gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0);
        enemy->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
        // Only the enemy bit is added; the entity keeps the groups it had.
        enemy->SetGroup(enemy->GetGroup() | OSTRAK_GROUP_ENEMY);
    }
    m->DoorMode = 56;
    m->PassedDoor = Door;
    m->PassedDoorState = 2;
    m->CloseDoorBehind();
    EXPECT_FALSE(Toggle->GetIsRunning());
    EXPECT_FALSE(Door->HasTag("SkipAnimations"));
    EXPECT_EQ(m->PassedDoor.Get(), nullptr);
}

// ---- Death's yaw and slide, the push after a shot, carrying, the breath.

namespace
{
// The body faces +x (its third world row), the entity's yaw is `yaw`.
void FaceAlongX(OstrakNewMovementComponent* m, float sign, float yaw)
{
    Matrix facing = Matrix::ONE;
    facing.v[2] = Vector(sign, 0.0f, 0.0f, 0.0f);
    facing.v[0] = Vector(0.0f, 0.0f, -sign, 0.0f);
    facing.v[3] = m->GetGameEntity()->GetGlobalPosition();
    m->GetMesh()->SetGlobalLocationMatrix(facing);
    m->SetYaw(yaw);
    m->ResetRotationToYaw();
}
}  // namespace

// A dead body is laid along the x axis, its yaw going to whichever of 0 and 180 is nearer, and
// slides up to 4 units if the graph goes on in that direction.
TEST_F(MovementTest, ABodyOnTheFloorLiesAlongTheBuildingAndSlidesOnlyAsFarAsTheGraphGoes)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    struct Case
    {
        float x;
        float yaw;
        int32_t kind;
        int32_t keepYaw;
        float keptYaw;
        float yawAfter;
        float budget;  // 0: no root motion
    };
    // A yaw of 100 is nearer to 180 and one of 80 nearer to 0; -100 goes to 180 as well. The pairs
    // at x 1 differ in the kind alone: falling backwards leads off the link, falling forwards
    // along it.
    const Case cases[] = {
        // Most deaths fall backwards: facing +x, the slide goes to -x.
        {6.0f, 100.0f, 0, 0, 0.0f, 180.0f, 4.0f},
        {6.0f, 80.0f, 0, 0, 0.0f, 0.0f, 4.0f},
        {6.0f, -100.0f, 0, 0, 0.0f, 180.0f, 4.0f},
        {1.0f, 30.0f, 0, 0, 0.0f, 0.0f, 0.0f},   // nothing behind: no slide
        {1.0f, 30.0f, 3, 0, 0.0f, 0.0f, 4.0f},   // from behind: falls forwards
        {6.0f, 30.0f, 0, 1, 42.0f, 42.0f, 4.0f}, // the killer's yaw is kept
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.yaw << " kind " << c.kind);
        OstrakNewMovementComponent* m = Character(c.x, 0.0f);
        FaceAlongX(m, 1.0f, c.yaw);
        OstrakDieRequest death;
        // A is the kind of death; a set B tells the component to take the yaw in C as it is,
        // without snapping.
        death.A = c.kind;
        death.B = c.keepYaw;
        death.C = c.keptYaw;
        EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_DIE, &death, true);
        EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_DEAD);
        // Brought into 0..360 before comparing, so that -180 and 180 count as the same direction.
        EXPECT_NEAR(std::fmod(m->GetYaw() + 360.0f, 360.0f), c.yawAfter, 1e-3);
        EXPECT_EQ(m->RootMotionActive, c.budget > 0.0f ? 1 : 0);
        if (c.budget > 0.0f)
            EXPECT_NEAR(m->RootMotionBudget, c.budget, 1e-4);
    }
}

// A shot pushes the character by root motion if the graph has room on that side, turning him to
// the building's axis meanwhile, and then leaves him in the state that the record names.
TEST_F(MovementTest, APushAfterAShotSnapsTheYawWhereTheGraphGoesOnAndEndsWhereItWasSent)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    // The event passes a bare pointer, so the two fields must stand in the order and with the
    // types that the handler reads.
    struct PushRecord
    {
        NameString Animation;
        int32_t NextState;
    };
    // In the middle, facing +x: a hit from the front pushes to -x.
    OstrakNewMovementComponent* m = Character(6.0f, 0.0f);
    FaceAlongX(m, 1.0f, 30.0f);
    PushRecord push{NameString("hit-normal-front"), OSTRAKMOVEMENTSTATE_IDLE};
    EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_PUSHAFTERSHOT, &push, true);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_PUSHED);
    EXPECT_EQ(m->RootMotionActive, 1);
    // The push may carry him 3 units; from x 6 there are 5 up to the link's left end.
    EXPECT_NEAR(m->RootMotionBudget, 3.0f, 1e-4);
    EXPECT_EQ(m->ShotPending, 1);
    // The entity keeps its yaw and turns to the snapped one.
    EXPECT_NEAR(m->GetYaw(), 30.0f, 1e-3);
    // The yaw of 30 snaps to 0, but only as the target of a turn, unlike a death, which sets it at
    // once.
    EXPECT_FLOAT_EQ(m->Rotation.Target, 0.0f);
    EXPECT_FLOAT_EQ(m->PushedTargetYaw, 0.0f);
    // The body lacks the push: it counts as played and the character stops.
    Step(0.02f);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
    EXPECT_EQ(m->ShotPending, 0);

    // At the left end a front hit has nowhere to go: no root motion, the
    // yaw stays; a hit in the back pushes along the link.
    for (const char* animation : {"hit-normal-front", "hit-normal-back"})
    {
        SCOPED_TRACE(animation);
        OstrakNewMovementComponent* end = Character(1.0f, 0.0f);
        FaceAlongX(end, 1.0f, 30.0f);
        PushRecord hit{NameString(animation), OSTRAKMOVEMENTSTATE_IDLE};
        EntityOf(end)->GetHost().SendEvent(OSTRAK_EVENT_PUSHAFTERSHOT, &hit, true);
        // The name of the animation tells the side of the hit. From behind the push goes to +x,
        // where the link runs on, and the yaw snaps; from the front there is no way and the target
        // stays at 30.
        const bool back = std::string(animation) == "hit-normal-back";
        EXPECT_EQ(end->RootMotionActive, back ? 1 : 0);
        EXPECT_FLOAT_EQ(end->Rotation.Target, back ? 0.0f : 30.0f);
    }

    // The dead and the flying are not pushed.
    OstrakNewMovementComponent* dead = Character(8.0f, 0.0f);
    // Once dead, the character keeps that state whatever the late record asks for.
    OstrakDieRequest death;
    EntityOf(dead)->GetHost().SendEvent(OSTRAK_EVENT_DIE, &death, true);
    PushRecord late{NameString("hit-normal-front"), OSTRAKMOVEMENTSTATE_IDLE};
    EntityOf(dead)->GetHost().SendEvent(OSTRAK_EVENT_PUSHAFTERSHOT, &late, true);
    EXPECT_EQ(dead->MovementState, OSTRAKMOVEMENTSTATE_DEAD);
}

// Carries items one after another and compares four places that have to agree: the answer to the
// event, the body's animation tags, the mounted models and the blackboard.
TEST_F(MovementTest, CarryingOneWeaponEmptiesBothHandsAndTheAnswerListsTheDefinitionsBySlot)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    const DynArray<OstrakItemElementConfig> savedItems = gOstrakItemConfig.Entries;
    gOstrakItemConfig.Entries.Clear();
    auto item = [](const char* name, uint32_t slot, const char* tag) {
        OstrakItemElementConfig definition;
        definition.Name = NameString(name);
        definition.Slot = slot;
        definition.AnimationTag = NameString(tag);
        return definition;
    };
    for (const OstrakItemElementConfig& d : {item("Rifle", OstrakItemElementConfig::SLOT_GUN, ""),
                                             item("Knife", OstrakItemElementConfig::SLOT_MEELEE, "Blade"),
                                             item("Helmet", OstrakItemElementConfig::SLOT_HEAD, "")})
        gOstrakItemConfig.Entries.Add(d);
    // The pointers are taken only after all definitions are added, since a growing array can move
    // its entries.
    const OstrakItemElementConfig* rifle = gOstrakItemConfig.GetEntryByName(NameString("Rifle"));
    const OstrakItemElementConfig* knife = gOstrakItemConfig.GetEntryByName(NameString("Knife"));
    const OstrakItemElementConfig* helmet = gOstrakItemConfig.GetEntryByName(NameString("Helmet"));
    OstrakNewMovementComponent* m = Character(4.0f, 0.0f);
    OstrakGameEntity* e = EntityOf(m);
    // With a name the definition itself says which slot is used; Flag matters only when the name
    // is empty and a slot is to be cleared.
    auto carry = [&](const char* name, uint8_t slot) {
        OstrakCarryItemRequest request;
        request.ItemName = NameString(name);
        request.Flag = slot;
        e->GetHost().SendEvent(OSTRAK_EVENT_CARRYITEM, &request, true);
    };
    auto carried = [&]() {
        OstrakCarriedItems answer;
        e->GetHost().SendEvent(OSTRAK_EVENT_GETCARRIEDITEM, &answer, true);
        return answer;
    };
    // The blackboard has a single entry for the item carried last, so it shows the helmet after
    // the rifle and the knife after that.
    auto board = [&]() { return e->GetBlackboard().GetCarriedItem(NameString("CarriedItem"))->ItemConfig; };

    carry("Rifle", 0);
    carry("Helmet", 0);
    OstrakCarriedItems answer = carried();
    EXPECT_STREQ(answer.Name.GetTextSafe(), "Rifle");
    EXPECT_EQ(answer.Slots[OstrakItemElementConfig::SLOT_GUN], rifle);
    EXPECT_EQ(answer.Slots[OstrakItemElementConfig::SLOT_HEAD], helmet);
    // The rifle's definition has no animation tag, so its name serves as one; the knife is known
    // by its tag Blade.
    EXPECT_TRUE(m->GetMesh()->HasAnimationTag(NameString("Rifle")));
    EXPECT_EQ(board(), helmet);

    // The knife takes the rifle's place: its tag and its mounted model go.
    Entity* mounted = gEntityManager.CreateEntity(&BodyTemplate, m->GetMesh(), Matrix::ONE, 0);
    // No model was loaded in this test, so one is put into the gun's slot by hand to see it go
    // with the rifle.
    m->CarriedEntities[OstrakItemElementConfig::SLOT_GUN] = mounted;
    carry("Knife", 0);
    answer = carried();
    EXPECT_TRUE(answer.Name.IsEmpty());
    EXPECT_EQ(answer.Slots[OstrakItemElementConfig::SLOT_GUN], nullptr);
    EXPECT_EQ(answer.Slots[OstrakItemElementConfig::SLOT_MEELEE], knife);
    // The helmet is not a thing of the hands and stays when the weapons change.
    EXPECT_EQ(answer.Slots[OstrakItemElementConfig::SLOT_HEAD], helmet);
    EXPECT_EQ(m->CarriedEntities[OstrakItemElementConfig::SLOT_GUN].Get(), nullptr);
    EXPECT_FALSE(m->GetMesh()->HasAnimationTag(NameString("Rifle")));
    EXPECT_TRUE(m->GetMesh()->HasAnimationTag(NameString("Blade")));
    EXPECT_EQ(board(), knife);

    // No name: the request's slot empties.
    carry(nullptr, OstrakItemElementConfig::SLOT_MEELEE);
    answer = carried();
    EXPECT_EQ(answer.Slots[OstrakItemElementConfig::SLOT_MEELEE], nullptr);
    EXPECT_FALSE(m->GetMesh()->HasAnimationTag(NameString("Blade")));
    EXPECT_EQ(board(), nullptr);
    gOstrakItemConfig.Entries = savedItems;
}

// Follows the timer of the visible breath, with the random part at 0 so that the numbers are
// exact.
TEST_F(MovementTest, TheWinterBreathTimerRunsFasterWhileMoving)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    // The destructor puts the values back, which also works when an assertion leaves the test
    // early. The reference is the first member because the ones after it are read through it.
    struct Restore
    {
        OstrakWinterConfig& c = gOstrakWinterConfig;
        bool debug = c.DebugWinter;
        float frequency = c.SteamFrequency, rand = c.SteamRand, mult = c.SteamFrequencyLocomotionMult;
        ~Restore()
        {
            c.DebugWinter = debug;
            c.SteamFrequency = frequency;
            c.SteamRand = rand;
            c.SteamFrequencyLocomotionMult = mult;
        }
    } restore;
    gOstrakWinterConfig.DebugWinter = true;
    gOstrakWinterConfig.SteamFrequency = 1.0f;
    gOstrakWinterConfig.SteamRand = 0.0f;
    gOstrakWinterConfig.SteamFrequencyLocomotionMult = 3.0f;
    OstrakNewMovementComponent* m = Character(2.0f, 0.0f);
    // The timer begins at the interval of 1 second as soon as the character is made.
    EXPECT_FLOAT_EQ(m->SteamTimer, 1.0f);
    Step(0.25f);
    EXPECT_NEAR(m->SteamTimer, 0.75f, 1e-5);
    GoTo(m, 10, 0);
    Step(0.1f);
    ASSERT_NE(m->MovementKind, OSTRAKMOVEMENTKIND_NONE);
    // Moving, the time counts three times: a tenth of a second takes 0.3 from 0.75.
    EXPECT_NEAR(m->SteamTimer, 0.45f, 1e-5);
    // Run out: a new interval starts.
    Step(0.2f);
    // Another 0.2 seconds would take 0.6 from the 0.45 left. The new interval starts at its full
    // length, without the 0.15 overrun.
    EXPECT_NEAR(m->SteamTimer, 1.0f, 1e-5);
}

// Of the four cases two must make no container: death at home, and the death of someone who is not
// a dweller. The other two make one even if there is nothing to put in it.
TEST_F(MovementTest, ADwellerKilledOnAScavengeLeavesItsBelongingsInAContainerOnItsFloor)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    const DynArray<OstrakItemElementConfig> savedItems = gOstrakItemConfig.Entries;
    gOstrakItemConfig.Entries.Clear();
    OstrakItemElementConfig food;
    food.Name = NameString("Food");
    gOstrakItemConfig.Entries.Add(food);
    // Static because the two hooks are set to lambdas without captures, which can reach nothing
    // else of this function.
    static bool scavenge = false;
    static std::vector<std::string> asked;
    static OstrakItemEntityTemplate* containerTemplate = nullptr;
    static SafePointer<Entity> lastMade;
    containerTemplate = &ItemTemplate;
    ItemTemplate.SetName("LevelItems/Probe");
    OstrakNewMovementComponent::IsScavengeNow = [] { return scavenge; };
    // Stands in for loading the template by name: it notes the name asked for and makes an entity
    // from the fixture's template at the placement given.
    OstrakNewMovementComponent::CreateContainerEntity = [](const char* name, const Matrix& placement) {
        asked.push_back(name);
        lastMade = gEntityManager.CreateEntity(containerTemplate, nullptr, placement, 0);
        return lastMade.Get();
    };
    struct Case
    {
        bool scavenge;
        bool dweller;
        int food;
    };
    for (const Case& c : {Case{false, true, 3}, Case{true, false, 3}, Case{true, true, 0}, Case{true, true, 3}})
    {
        SCOPED_TRACE(testing::Message() << c.scavenge << c.dweller << c.food);
        scavenge = c.scavenge;
        asked.clear();
        auto* body = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
        body->SetGlobalPosition(Vector(5.0f, 0.0f, 0.0f, 1.0f));
        Entity* mesh = gEntityManager.CreateEntity(&BodyTemplate, body, Matrix::ONE, 0);
        mesh->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        if (c.dweller)
            body->SetGroup(body->GetGroup() | OSTRAK_GROUP_DWELLER);
        body->GetHost().AddComponent(Walker.CreateComponent());
        body->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
        // Listed among the characters so that the fixture removes its components at the end.
        Characters.Add(SafePointer<OstrakGameEntity>(body));
        if (c.food)
            body->EquipmentContainer.AddItems(NameString("Food"), c.food);
        OstrakDieRequest death;
        body->GetHost().SendEvent(OSTRAK_EVENT_DIE, &death, true);
        if (!c.scavenge || !c.dweller)
        {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        ASSERT_EQ(asked, std::vector<std::string>({"LevelItems/SimpleContainer_KilledDweller"}));
        ASSERT_NE(lastMade.Get(), nullptr);
        auto* container = static_cast<OstrakItemEntity*>(lastMade.Get());
        EXPECT_FLOAT_EQ(container->GetGlobalPosition().z, 0.1f);  // the floor under the body
        EXPECT_FLOAT_EQ(container->GetGlobalPosition().x, 5.0f);
        // The tag goes only to a container that received nothing.
        EXPECT_EQ(container->HasTag("Empty"), c.food == 0);
        EXPECT_EQ(container->EquipmentContainer.GetItemCount(NameString("Food")), c.food);
        // The goods are moved and not copied: what the container has is gone from the body.
        EXPECT_EQ(body->EquipmentContainer.GetTotalItemCount(), 0);
    }
    // The hooks are static, so the defaults must be back before another test lets a character die.
    OstrakNewMovementComponent::IsScavengeNow = &OstrakNewMovementComponent::DefaultIsScavengeNow;
    OstrakNewMovementComponent::CreateContainerEntity = &OstrakNewMovementComponent::DefaultCreateContainerEntity;
    gOstrakItemConfig.Entries = savedItems;
}

// Shows which of the two clocks drives the slide: Step moves the gameplay clock only, and the
// position changes only when the game clock ticks too.
TEST_F(MovementTest, ARepositionSlidesOverHalfASecondOfTheGameClock)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    const GameTimer savedGameClock = gGame.GameTimer;
    gGame.GameTimer.Reset();
    OstrakNewMovementComponent* m = Character(4.0f, 0.0f);
    OstrakRepositionRecord record;
    record.Position = Vector(5.0f, 0.0f, 0.0f, 1.0f);
    EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_REPOSITION, &record, true);
    ASSERT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_REPOSITION);
    // The gameplay clock alone does not move it.
    Step(0.1f);
    EXPECT_NEAR(EntityOf(m)->GetGlobalPosition().x, 4.0f, 1e-4f);
    struct Case
    {
        int32_t State;
        float X;  // after that tenth of a second of the game clock
    };
    // One unit in half a second is 0.2 a tenth. The position shown is the one of the tick before,
    // so the first pass still has 4.0; in the fifth the half second is over and the character is
    // put on the target.
    const Case cases[] = {{OSTRAKMOVEMENTSTATE_REPOSITION, 4.0f},
                          {OSTRAKMOVEMENTSTATE_REPOSITION, 4.2f},
                          {OSTRAKMOVEMENTSTATE_REPOSITION, 4.4f},
                          {OSTRAKMOVEMENTSTATE_REPOSITION, 4.6f},
                          {OSTRAKMOVEMENTSTATE_IDLE, 5.0f}};
    int pass = 0;
    for (const Case& c : cases)
    {
        gGame.GameTimer.Tick(0.1f);
        Step(0.1f);
        ++pass;
        EXPECT_EQ(m->MovementState, c.State) << "pass " << pass;
        EXPECT_NEAR(EntityOf(m)->GetGlobalPosition().x, c.X, 1e-3f) << "pass " << pass;
    }
    gGame.GameTimer = savedGameClock;
}

// A character that left the level is handed to the scene for removal only if it has the Disposable
// tag and is still alive.
TEST_F(MovementTest, OffTheLevelOnlyALivingDisposableCharacterIsRemoved)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    struct Case
    {
        bool Disposable;
        bool Dead;
        int ExpectedKills;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 0}};
    for (const Case& c : cases)
    {
        OstrakNewMovementComponent* m = Character(4.0f, 0.0f);
        OstrakGameEntity* e = EntityOf(m);
        if (c.Disposable)
            e->AddTag("Disposable");
        if (c.Dead)
            e->MarkDeadAndStopAI();
        // The list of pending kills goes on growing through the cases, so each compares with the
        // count before it.
        const int before = gOstrakScene->GetPendingKillCount();
        m->SetMovementState(OSTRAKMOVEMENTSTATE_LEAVELEVEL);
        Step(0.1f);
        // The second update must not queue the same character again; the expected count of 1
        // covers both.
        Step(0.1f);
        EXPECT_EQ(gOstrakScene->GetPendingKillCount() - before, c.ExpectedKills) << c.Disposable << c.Dead;
        // Out of the level it stays there.
        EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_LEAVELEVEL) << c.Disposable << c.Dead;
    }
}

TEST_F(MovementTest, FocusGivesWhatTheCharacterCarriesTheFocusedLook)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    OstrakNewMovementComponent* m = Character(4.0f, 0.0f);
    auto* gun = static_cast<MeshEntity*>(gEntityManager.CreateEntity(&BodyTemplate, EntityOf(m), Matrix::ONE, 0));
    // Put into the slot directly, without a carried item, because only the look of what hangs
    // there is tested.
    m->CarriedEntities[1] = gun;
    // The event reads a single byte: 1 asks for the focused look, 0 brings the default back, in
    // that order so that the second pass has something to undo.
    for (uint8_t focused : {uint8_t(1), uint8_t(0)})
    {
        EntityOf(m)->GetHost().SendEvent(OSTRAK_EVENT_FOCUS, &focused, true);
        EXPECT_STREQ(gun->GetShaderPreset().GetTextSafe(), focused ? "Focused" : "Default");
    }
}

TEST_F(MovementTest, AfterASimpleAnimationsExitTheOneWaitingBehindItStarts)
{
    AddLink(1, 0, 12, 0, OSTRAK_LINK_SIMPLE);
    Build();
    OstrakNewMovementComponent* m = Character(4.0f, 0.0f);
    // Sets up the moment just before the change by hand: the exit part of one animation is
    // playing, another waits in the queue and the finish flag is raised.
    m->SetMovementState(OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END);
    m->SimpleAnimationStopping = 1;
    m->QueuedSimpleAnimation.Name = NameString("wave");
    // The exit part has finished.
    m->AnimationCompletion.SuccessAnimationFinishFlag = 1;
    Step(0.1f);
    EXPECT_EQ(m->MovementState, OSTRAKMOVEMENTSTATE_SIMPLEANIMATION);
    // The waiting animation has moved to the current one. The queue has to be empty and the
    // stopping mark cleared, or the new animation would be ended or started again at once.
    EXPECT_STREQ(m->SimpleAnimation.Name.GetTextSafe(), "wave");
    EXPECT_TRUE(m->QueuedSimpleAnimation.Name.IsEmpty());
    EXPECT_EQ(m->SimpleAnimationStopping, 0);
}
