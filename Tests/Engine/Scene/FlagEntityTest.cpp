// Path flags: straight and curved connections, their measured lengths and
// the frames along them, checked against an independent Python model of the
// Catmull-Rom chain (flag_path_model.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/FlagEntity.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// Nine significant digits are enough to carry a float through text and back unchanged, so the
// model works on the same points as the engine.
std::string PointText(const Vector& p)
{
    std::ostringstream out;
    out.precision(9);
    out << p.x << "," << p.y << "," << p.z;
    return out.str();
}

// Reads the x,y,z form that PointText writes. The text holds no w, so it stays 1.
Vector ParsePoint(const std::string& text)
{
    Vector p(0, 0, 0, 1);
    std::sscanf(text.c_str(), "%f,%f,%f", &p.x, &p.y, &p.z);
    return p;
}

// Leaves w out, so it serves for positions (w = 1) and headings (w = 0) alike.
void ExpectNear(const Vector& actual, const Vector& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

bool Finite(const Matrix& m)
{
    for (const Vector& row : m.v)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(row[c]))
                return false;
    return true;
}

class FlagEntityTest : public EntitySceneTest
{
protected:
    // The position is relative to the parent: under a graph at (100, 0, 50), a flag at (10, 0, 0)
    // stands at (110, 0, 50) in the world. Without a parent it is the world position.
    FlagEntity* Flag(const Vector& at, Entity* parent = nullptr)
    {
        Matrix local;
        local.LoadTranslation(at);
        return static_cast<FlagEntity*>(gEntityManager.CreateEntity(&Flags, parent, local, 0));
    }
    // The connection must already exist, as the result of FindConnection is used unchecked. The
    // point is given in the space the flags' own positions are in, not relative to the source
    // flag. Its Distance is not set here; UpdateConnections on the source flag measures it.
    static void AddControlPoint(FlagEntity* from, FlagEntity* to, const Vector& p)
    {
        FlagEntityConnectionControlPoint point;
        point.Position = Vector3(p.x, p.y, p.z);
        from->FindConnection(to)->ControlPoints.Add(point);
    }
    // The frame's position and heading (its third row).
    static Vector Position(const Matrix& m) { return m.v[3]; }
    static Vector Heading(const Matrix& m) { return m.v[2]; }

    FlagTemplate Flags;
};

TEST_F(FlagEntityTest, StraightConnectionPositionsClampAndLoop)
{
    FlagEntity* a = Flag(Vector(0, 0, 0, 1));
    FlagEntity* b = Flag(Vector(10, 0, 0, 1));
    a->AddConnection(b);
    a->UpdateConnections();
    EXPECT_FLOAT_EQ(a->GetNeighbourDistance(b), 10.0f);
    // On a way of 10, a distance of 12 is clamped to 10, or becomes 12 - 10 = 2 when looping.
    // Looping takes the full length back to the start, so 10 gives 0, but it does not wrap
    // backwards: -3 gives 0 in both modes.
    const struct
    {
        float Distance;
        bool Loop;
        float X;
    } cases[] = {{2.5f, false, 2.5f}, {12.0f, false, 10.0f}, {12.0f, true, 2.0f}, {-3.0f, false, 0.0f},
                 {-3.0f, true, 0.0f}, {10.0f, true, 0.0f}};
    for (const auto& c : cases)
    {
        Matrix m;
        a->GetGlobalPositionOnPath(b, c.Distance, m, c.Loop, nullptr);
        ExpectNear(Position(m), Vector(c.X, 0, 0, 1), 1e-5f, "position");
        ExpectNear(Heading(m), Vector(1, 0, 0, 0), 1e-5f, "heading");
    }
    // Without such a way, and with an index at the count: the flag's own frame
    // and no distance.
    Matrix m;
    // A connection runs one way only: a has a way to b, but b has none to a.
    b->GetGlobalPositionOnPath(a, 1.0f, m, false, nullptr);
    EXPECT_EQ(m, b->GetGlobalLocationMatrix());
    a->GetGlobalPositionOnPathByIndex(1, 1.0f, m, false, nullptr);
    EXPECT_EQ(m, a->GetGlobalLocationMatrix());
    EXPECT_EQ(a->GetConnectionLength(a->GetNeighbourCount()), 0.0f);
}

TEST_F(FlagEntityTest, AZeroLengthConnectionGivesAFiniteStartFrame)
{
    FlagEntity* a = Flag(Vector(3, 1, 2, 1));
    FlagEntity* b = Flag(Vector(3, 1, 2, 1));
    FlagEntity* above = Flag(Vector(3, 5, 2, 1));
    a->AddConnection(b);
    a->AddConnection(above);
    a->UpdateConnections();
    EXPECT_EQ(a->GetNeighbourDistance(b), 0.0f);
    // With both flags on one spot there is no direction to normalise and no length to wrap a
    // distance into; either division by zero would put NaN in the matrix. Every distance must give
    // the start point instead.
    for (float distance : {0.0f, 1.0f, -1.0f})
        for (bool loop : {false, true})
        {
            Matrix m;
            a->GetGlobalPositionOnPath(b, distance, m, loop, nullptr);
            ASSERT_TRUE(Finite(m));
            ExpectNear(Position(m), Vector(3, 1, 2, 1), 1e-6f, "start");
        }
    // Straight up: still a frame, heading up.
    Matrix m;
    // The way is 4 long, so 2 along it is y = 1 + 2 = 3. A heading parallel to the world's up axis
    // gives a zero cross product with it, so the side axis needs another source.
    a->GetGlobalPositionOnPath(above, 2.0f, m, false, nullptr);
    ASSERT_TRUE(Finite(m));
    ExpectNear(Position(m), Vector(3, 3, 2, 1), 1e-5f, "vertical");
    ExpectNear(Heading(m), Vector(0, 1, 0, 0), 1e-5f, "vertical heading");
}

TEST_F(FlagEntityTest, CurvedConnectionMatchesTheModel)
{
    const Vector s(0, 0, 0, 1), d(10, 0, 0, 1);
    const Vector controls[] = {Vector(3, 0.5f, 2, 1), Vector(7, 0, -1, 1), Vector(8.5f, 0, 1, 1)};
    FlagEntity* a = Flag(s);
    FlagEntity* b = Flag(d);
    a->AddConnection(b);
    for (const Vector& c : controls)
        AddControlPoint(a, b, c);
    a->UpdateConnections();

    // The straight chords between the points already add up to about 12.97, so all these distances
    // lie on the way and none is clamped.
    const float asked[] = {0.0f, 2.5f, 5.0f, 9.0f, 11.75f};
    std::string controlText, askedText;
    for (const Vector& c : controls)
        controlText += PointText(c) + ";";
    for (float x : asked)
        askedText += std::to_string(x) + ";";
    int status = 0;
    // The quotes keep each semicolon-separated list together as one argument.
    const auto model = TestSupport::ParseKeyValueLines(TestSupport::RunTestScript(
        "flag_path_model.py", PointText(s) + " " + PointText(d) + " " + PointText(s) + " " + PointText(d) + " \"" +
                                  controlText + "\" \"" + askedText + "\"",
        &status));
    // Has to come before the lookups below, since at() throws when a failed script has left out a
    // key.
    ASSERT_EQ(status, 0);
    const FlagEntityConnection* connection = a->FindConnection(b);
    const float length = std::stof(model.at("length"));
    // The tolerance grows with the way: about 0.013 for a length near 13.
    EXPECT_NEAR(connection->Length, length, 1e-3f * length);
    for (int i = 0; i < 3; ++i)
    {
        // Distances are measured along the curve from the start flag, so they must rise strictly
        // and stay strictly between 0 and Length.
        const float expected = std::stof(model.at("distance" + std::to_string(i)));
        EXPECT_NEAR(connection->ControlPoints[i].Distance, expected, 1e-3f * expected) << i;
        if (i > 0)
            EXPECT_GT(connection->ControlPoints[i].Distance, connection->ControlPoints[i - 1].Distance);
    }
    EXPECT_GT(connection->ControlPoints[0].Distance, 0.0f);
    EXPECT_LT(connection->ControlPoints[2].Distance, connection->Length);
    for (int k = 0; k < 5; ++k)
    {
        Matrix m;
        a->GetGlobalPositionOnPath(b, asked[k], m, false, nullptr);
        const Vector position = ParsePoint(model.at("pos" + std::to_string(k)));
        // Positions are allowed an error in proportion to the length; headings are unit vectors
        // and take a fixed one.
        ExpectNear(Position(m), position, 1e-3f * length, "position");
        ExpectNear(Heading(m), ParsePoint(model.at("dir" + std::to_string(k))), 2e-3f, "heading");
    }
}

TEST_F(FlagEntityTest, TheWayBackIsTheWayReversed)
{
    // The self-connection refused at the end of the test raises this assertion, so the object has
    // to be alive by then.
    const TestSupport::ExpectedAssertions assertionsExpected{"destination != this && \"dest!=this\""};
    FlagEntity* a = Flag(Vector(0, 0, 0, 1));
    FlagEntity* b = Flag(Vector(6, 0, 4, 1));
    a->AddConnection(b);
    AddControlPoint(a, b, Vector(1, 0, 3, 1));
    AddControlPoint(a, b, Vector(4, 0, 5, 1));
    a->UpdateConnections();
    // Comes after a's way has its points and lengths, because the new way is derived from the
    // opposite one. No UpdateConnections on b follows, so the Length and Distances checked below
    // are those AddConnection filled in.
    b->AddConnection(a);
    const FlagEntityConnection* forth = a->FindConnection(b);
    const FlagEntityConnection* back = b->FindConnection(a);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Length, forth->Length);
    ASSERT_EQ(back->ControlPoints.Size(), 2);
    EXPECT_EQ(back->ControlPoints[0].Position, forth->ControlPoints[1].Position);
    EXPECT_EQ(back->ControlPoints[1].Position, forth->ControlPoints[0].Position);
    // A point's distance is counted from the other end: were the way 9 long with the point 6 along
    // it, it would be 3 along the way back.
    EXPECT_FLOAT_EQ(back->ControlPoints[0].Distance, forth->Length - forth->ControlPoints[1].Distance);
    EXPECT_EQ(back->CacheSlot, -1);
    // Walking back reaches the same points: distance x back is Length - x forth.
    for (float x : {1.0f, 4.0f, 7.5f})
    {
        Matrix there, here;
        a->GetGlobalPositionOnPath(b, forth->Length - x, there, false, nullptr);
        b->GetGlobalPositionOnPath(a, x, here, false, nullptr);
        ExpectNear(Position(here), Position(there), 0.02f, "same point");
    }
    // Connecting twice keeps one way; a way to itself is refused.
    b->AddConnection(a);
    EXPECT_EQ(b->GetNeighbourCount(), 1);
    // Keeps the expected assertion text out of the test log.
    testing::internal::CaptureStderr();
    a->AddConnection(a);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(a->GetNeighbourCount(), 1);
}

TEST_F(FlagEntityTest, AContinuingWayBendsTheEndAndParentsMoveTheFrame)
{
    Entity* graph = Make("graph");
    Matrix moved;
    moved.LoadTranslation(Vector(100, 0, 50, 1));
    graph->SetLocalLocationMatrix(moved);
    FlagEntity* a = Flag(Vector(0, 0, 0, 1), graph);
    FlagEntity* b = Flag(Vector(10, 0, 0, 1), graph);
    FlagEntity* c = Flag(Vector(10, 0, 10, 1), graph);
    a->AddConnection(b);
    AddControlPoint(a, b, Vector(5, 0, 0, 1));
    // Added after the control point, so the way back has it too.
    b->AddConnection(a);
    b->AddConnection(c);
    // Both of b's ways are in place before a is updated, as the end of A->B depends on where b
    // leads next.
    a->UpdateConnections();
    b->UpdateConnections();
    const float length = a->GetNeighbourDistance(b);
    // B's ways: one back, one on to C, so the end of A->B turns towards C.
    Matrix nearEnd;
    a->GetGlobalPositionOnPath(b, length - 0.2f, nearEnd, false, nullptr);
    // A, the control point and B lie on one line along x, so without the way on to C the heading's
    // z would be 0. C lies towards +z, hence the sign.
    EXPECT_GT(Heading(nearEnd).z, 0.01f);
    Vector offset = Position(nearEnd) - Vector(110, 0, 50, 1);
    EXPECT_LT(offset.Length(), 0.3f);
    // The nearest distance to a world point on the curve.
    const float nearest = a->GetPathPositionNearestToGlobalPoint(b, Vector(105, 0, 50, 1), nullptr);
    EXPECT_NEAR(nearest, a->FindConnection(b)->ControlPoints[0].Distance, 0.05f);
    // A destroyed destination is dropped at the next update, order kept.
    FlagEntity* d = Flag(Vector(0, 0, 10, 1), graph);
    a->AddConnection(d);
    a->AddConnection(c);
    // The list is b, d, c at this point. The update takes out the middle entry and c moves from
    // index 2 to 1.
    d->Destroy();
    a->UpdateConnections();
    ASSERT_EQ(a->GetNeighbourCount(), 2);
    EXPECT_EQ(a->GetNeighbour(0), b);
    EXPECT_EQ(a->GetNeighbour(1), c);
}

TEST_F(FlagEntityTest, TablesAreReusedUntilThePointsMove)
{
    // The store is static and shared by all flags, so its build count has to start from zero here.
    FlagArcLengthStore::Reset();
    FlagEntity* a = Flag(Vector(0, 0, 0, 1));
    FlagEntity* b = Flag(Vector(8, 0, 0, 1));
    a->AddConnection(b);
    AddControlPoint(a, b, Vector(4, 0, 3, 1));
    a->UpdateConnections();
    Matrix first, again;
    a->GetGlobalPositionOnPath(b, 1.0f, first, false, nullptr);
    a->GetGlobalPositionOnPath(b, 1.0f, again, false, nullptr);
    // Distance 1 lies on the first of the way's two pieces, and the second query finds that
    // piece's table already built. The same table must give exactly the same frame.
    EXPECT_EQ(FlagArcLengthStore::GetBuildCount(), 1u);
    EXPECT_EQ(first, again);
    // Moving the destination changes the segment: a new table.
    Matrix moved;
    moved.LoadTranslation(Vector(8, 0, 2, 1));
    b->SetLocalLocationMatrix(moved);
    a->UpdateConnections();
    a->GetGlobalPositionOnPath(b, 1.0f, again, false, nullptr);
    a->GetGlobalPositionOnPath(b, 6.0f, again, false, nullptr);
    // Two more builds, one for each piece. Distance 1 is on the first piece, whose shape also
    // depends on the point after its end, which is the moved destination; distance 6 is on the
    // second, as the first is only a little over 5 long.
    EXPECT_EQ(FlagArcLengthStore::GetBuildCount(), 3u);
}

TEST_F(FlagEntityTest, ConnectionsRoundTripThroughTheBinaryForm)
{
    FlagEntity* a = Flag(Vector(0, 0, 0, 1));
    FlagEntity* b = Flag(Vector(5, 0, 0, 1));
    a->AddConnection(b);
    AddControlPoint(a, b, Vector(2, 0, 1, 1));
    a->UpdateConnections();
    FlagEntityConnection copy;
    const RTTIPropertyManager* manager = FlagEntityConnection::GetPropertyManager();
    const FlagEntityConnection& original = *a->FindConnection(b);
    EXPECT_EQ(manager->FindProperty("Destination")->GetType(), uint32_t(PROPERTY_FIRSTCUSTOMTYPE + 1));
    // With a null buffer WriteBinary only returns the size needed; the second call fills a buffer
    // of that size.
    std::string bytes(manager->WriteBinary(nullptr, &original, 0), '\0');
    manager->WriteBinary(&bytes[0], &original, 0);
    // Reading the destination back as a reference to a live entity takes place between the Begin
    // and End calls, so the copy is checked after End.
    ASSERT_TRUE(RTTI::BeginGUIDDeserialization());
    // The reader must consume exactly the bytes written; any difference would misplace whatever
    // follows the connection in a longer stream.
    EXPECT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &copy, 0), bytes.size());
    RTTI::EndGUIDDeserialization();
    EXPECT_EQ(copy.Destination.Get(), b);
    // Length and Distance are stored, not measured again: the copy is never updated, so exact
    // equality is expected.
    EXPECT_EQ(copy.Length, original.Length);
    ASSERT_EQ(copy.ControlPoints.Size(), 1);
    EXPECT_EQ(copy.ControlPoints[0].Distance, original.ControlPoints[0].Distance);
}
}  // namespace

namespace
{
// The template is drawn directly, without an entity, so this test needs the renderer's fixture and
// no entity scene.
class FlagTemplateDrawTest : public RendererTestSupport::RendererFixture
{
};
}  // namespace

// A flag template draws its marker in its own colour (white when selected);
// the coloured form draws only when the view asks for flags.
TEST_F(FlagTemplateDrawTest, TheMarkerDrawsInTheTemplatesColour)
{
    RendererTestSupport::UseFakeSimpleShaders();
    Start(640, 360);
    Matrix view, projection;
    view.LoadLookAtLH(Vector(0, 2, -30, 1), Vector(0, 0, 0, 1), Vector(0, 1, 0, 0));
    projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
    gBrenilRenderer.SetCamera(view, projection, Matrix::ONE);
    FlagTemplate flag;
    const Vector own = flag.WireframeColor.ToLinearVector();
    const HDRColor red(255, 0, 0, 255, 1.0f);
    // Bit 8 asks for flags and bit 2 marks a selection. The coloured form with 0 draws nothing,
    // with 8 it draws, and with 8 | 2 it draws in white. The other form draws without bit 8.
    const struct
    {
        bool Coloured;
        uint32_t Flags;
        bool Drawn;
        bool White;
    } cases[] = {{true, 0, false, false}, {true, 8, true, false}, {true, 8 | 2, true, true},
                 {false, 0, true, false}, {false, 2, true, true}};
    for (const auto& c : cases)
    {
        // Draws still queued are run before the log is cleared, so they are not counted for this
        // case. The second flush runs the marker's own draw before the log is read.
        gBrenilRenderer.FlushTasks(true);
        RendererTestSupport::gLog.Clear();
        const bool drawn = c.Coloured ? flag.RenderShape(Matrix::ONE, red, c.Flags)
                                      : flag.RenderShapeInTemplateColour(Matrix::ONE, c.Flags);
        gBrenilRenderer.FlushTasks(true);
        EXPECT_EQ(drawn, c.Drawn) << c.Coloured << " " << c.Flags;
        EXPECT_EQ(RendererTestSupport::gLog.Count("DrawIndexedPrimitive"), c.Drawn ? 1 : 0) << c.Flags;
        const RecordedUniforms* block = RendererTestSupport::gLog.LastUniforms(false, UNIFORMFREQUENCY_PER_DRAW_CALL);
        // The colour takes up bytes 80 to 95 of the block, so the read needs at least 96 bytes.
        // Cases that draw nothing have no colour to compare.
        if (!c.Drawn || !block || block->Data.size() < 96u)
            continue;
        float color[4];
        std::memcpy(color, block->Data.data() + 80, sizeof(color));
        // RenderShape is handed red, yet the template's own colour is expected unless the flag is
        // selected.
        const Vector expected = c.White ? Vector(1, 1, 1, 1) : own;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(color[i], expected[i]) << c.Flags << " channel " << i;
    }
}
