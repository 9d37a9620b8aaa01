// The graph entity's display and its editing operations: the pieces and
// arrows of each link (straight, or Catmull-Rom through the link's control
// points), a new graph of two linked nodes, the node-set query, and the
// template's texture and "Graph" shaders.
#include <cmath>

#include "Core/BitVector.h"
#include "Core/CatmullRom.h"
#include "Core/GameConsole.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/FlagEntity.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"

namespace
{
// Links are drawn a little above their nodes, clear of the floor they stand on.
const Vector kLift(0.0f, 0.25f, 0.0f, 0.0f);

// Works on a copy and clears its fourth component first, because callers pass differences of
// points whose w holds a path distance; (0, 0, 2, 5) becomes (0, 0, 1, 0). A vector of zero length
// comes back as zero instead of being divided by 0, so two nodes on one spot give an arrow with no
// direction.
Vector UnitDirection(Vector v)
{
    v.w = 0.0f;
    const float length = std::sqrt(v.Dot3(v));
    return length > 0.0f ? v * (1.0f / length) : v;
}

// The arrow for the way onward sits 0.6 past the middle, the one for the way back 0.6 before it
// and pointing the other way, so on a two-way link they stand apart.
void AddArrows(GraphGeometry& out, Vector middle, const Vector& direction, bool twoWay)
{
    // The middle of a straight link is an average of two points with distances in w, so w is set
    // back to 1 before it is used as a position.
    middle.w = 1.0f;
    out.Arrows.Add(GraphArrow{middle + direction * 0.6f, direction});
    if (twoWay)
        out.Arrows.Add(GraphArrow{middle - direction * 0.6f, -direction});
}

// The control points of a node's connection, in order, in the nodes' space,
// each with its stored length along the connection in w.
void GetLinkControlPoints(const FlagEntity* node, int connection, DynArray<Vector>& out)
{
    // Emptied before the checks, so a null node or an index out of range gives an empty list, not
    // the contents of an earlier call. Callers take an empty list to mean a straight link.
    out.Clear();
    if (!node || connection < 0 || connection >= node->GetConnections().Size())
        return;
    for (const FlagEntityConnectionControlPoint& p : node->GetConnections()[connection].ControlPoints)
    {
        Vector v = p.GetPoint();
        v.w = p.Distance;
        out.Add(v);
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// GraphGeometry

void GraphGeometry::AddStraight(const Vector& a, const Vector& b, bool twoWay)
{
    // The fourth component of each end is its path distance and is stored beside the position,
    // giving the band its coordinate at both ends.
    GraphStraightPiece piece = {{a.x, a.y, a.z}, a.w, {b.x, b.y, b.z}, b.w};
    StraightPieces.Add(piece);
    AddArrows(*this, (a + b) * 0.5f, UnitDirection(b - a), twoWay);
}

// Turns n points into n - 1 curve pieces, each with the four points that shape it. At the ends
// `before` and `after` supply the outer point, and where one is null the end point is used twice.
// cutFirst and cutLast leave out the outermost pieces, but their points still shape the pieces
// next to them: four points with both cuts leave just the piece from points[1] to points[2].
void GraphGeometry::AddCurveChain(const DynArray<Vector>& points, const Vector* before, const Vector* after,
                                  bool cutFirst, bool cutLast, bool twoWay)
{
    const int segments = points.Size() - 1;
    if (segments < 1)
        return;
    const int first = cutFirst ? 1 : 0;
    const int end = cutLast ? segments - 1 : segments;
    const int firstPiece = CurvePieces.Size();
    for (int i = first; i < end; ++i)
    {
        const Vector& p1 = points[i];
        const Vector& p2 = points[i + 1];
        const Vector& p0 = i > 0 ? points[i - 1] : (before ? *before : p1);
        const Vector& p3 = i + 2 <= segments ? points[i + 2] : (after ? *after : p2);
        // The outer points carry the piece's own start and end distances, so
        // the coordinate along the band runs from one to the other.
        const float a = p1.w, b = p2.w;
        // For a piece from distance 2 to distance 6 the four values are 2, 3, 5 and 6. They belong
        // to the piece itself, not to the points they are stored with: only x, y and z of p0 and
        // p3 are used.
        const float distances[4] = {a, 0.75f * a + 0.25f * b, 0.25f * a + 0.75f * b, b};
        const Vector* four[4] = {&p0, &p1, &p2, &p3};
        GraphCurvePiece piece;
        for (int k = 0; k < 4; ++k)
        {
            piece.Points[k][0] = four[k]->x;
            piece.Points[k][1] = four[k]->y;
            piece.Points[k][2] = four[k]->z;
            piece.Points[k][3] = distances[k];
        }
        CurvePieces.Add(piece);
    }
    // With both cuts, a chain of one or two segments loses all its pieces (for two, first and end
    // are both 1). It then gets no arrows either, and the lookup of the middle piece below would
    // have nothing to read.
    const int added = CurvePieces.Size() - firstPiece;
    if (added <= 0)
        return;
    // The arrows go on the middle piece of those added by this call, counted from firstPiece
    // because the list may already hold other links. Of three pieces this is the second, of four
    // the third. Its points are rebuilt with w = 1, since the stored fourth values are distances.
    const GraphCurvePiece& middle = CurvePieces[firstPiece + added / 2];
    Vector q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = Vector(middle.Points[k][0], middle.Points[k][1], middle.Points[k][2], 1.0f);
    Vector position, tangent;
    CatmullRom(position, q[0], q[1], q[2], q[3], 0.5f);
    CatmullRomTangent(tangent, q[0], q[1], q[2], q[3], 0.5f);
    AddArrows(*this, position, UnitDirection(tangent), twoWay);
}

// ---------------------------------------------------------------------------
// GraphEntity

void GraphEntity::AddLinkGeometry(GraphGeometry& out, FlagEntity* node, int connection, bool twoWay) const
{
    // The node itself must not be null; a connection without a neighbour adds nothing.
    FlagEntity* next = node->GetNeighbour(connection);
    if (!next)
        return;
    Vector start = node->GetLocalPosition() + kLift;
    start.w = node->PathDistance;
    Vector end = next->GetLocalPosition() + kLift;
    end.w = next->PathDistance;
    DynArray<Vector> controls;
    GetLinkControlPoints(node, connection, controls);
    // Without control points the link is one straight piece, and the ways before and after it have
    // no influence.
    if (controls.IsEmpty())
    {
        out.AddStraight(start, end, twoWay);
        return;
    }
    // The chain runs start, control points, end. Stored control distances count from this node, so
    // its own path distance is added: at 10, control points at 3 and 7 get 13 and 17.
    DynArray<Vector> points;
    points.Add(start);
    for (const Vector& c : controls)
    {
        Vector p = c + kLift;
        p.w = node->PathDistance + c.w;
        points.Add(p);
    }
    points.Add(end);

    // Before the first piece: where the one way into this node comes from,
    // unless that is the destination itself.
    Vector before, after;
    bool hasBefore = false, hasAfter = false;
    FlagEntity* predecessor = node->Predecessor.Get();
    if (node->IncomingCount == 1 && predecessor && predecessor != next)
    {
        // Finds the predecessor's connection that leads here. Its last control point is the
        // nearest point before this node; a straight connection has none, so the predecessor's own
        // position serves.
        for (int c = 0; c < predecessor->GetNeighbourCount(); ++c)
            if (predecessor->GetNeighbour(c) == node)
            {
                DynArray<Vector> in;
                GetLinkControlPoints(predecessor, c, in);
                before = in.IsEmpty() ? predecessor->GetLocalPosition() : in.Last();
                hasBefore = true;
                break;
            }
    }
    // After the last piece: the destination's way on (its only way out, or
    // of two the one that does not lead back here).
    int onward = -1;
    // Stays -1, meaning no outer point, if the destination has no way on or the choice is unclear.
    // With two neighbours, {node, other} gives 1, {other, node} gives 0, and two ways back or none
    // give -1.
    if (next->GetNeighbourCount() == 1 && next->GetNeighbour(0) != node)
        onward = 0;
    else if (next->GetNeighbourCount() == 2)
    {
        const bool firstBack = next->GetNeighbour(0) == node, secondBack = next->GetNeighbour(1) == node;
        if (firstBack != secondBack)
            onward = firstBack ? 1 : 0;
    }
    if (onward >= 0)
        if (FlagEntity* beyond = next->GetNeighbour(onward))
        {
            DynArray<Vector> on;
            GetLinkControlPoints(next, onward, on);
            after = on.IsEmpty() ? beyond->GetLocalPosition() : on[0];
            hasAfter = true;
        }
    // The outer points need the same lift as the chain, or the curve's ends would bend towards the
    // floor.
    if (hasBefore)
        before = before + kLift;
    if (hasAfter)
        after = after + kLift;
    // An end piece is cut only where no outer point was found to shape it; with another kind of
    // template nothing is cut.
    bool cut = false;
    if (const auto* graphTemplate = dynamic_cast<const GraphTemplate*>(GetTemplate()))
        cut = graphTemplate->CutOffNastyEnds;
    out.AddCurveChain(points, hasBefore ? &before : nullptr, hasAfter ? &after : nullptr, cut && !hasBefore,
                      cut && !hasAfter, twoWay);
}

// Makes both nodes or none. The nodes are created first and placed and linked only when both are
// valid flags; on failure whatever was made is destroyed, an error is printed and false is
// returned.
bool GraphEntity::CreateNewGraph()
{
    const auto* graphTemplate = dynamic_cast<const GraphTemplate*>(GetTemplate());
    const char* path = graphTemplate ? graphTemplate->NodeTemplate.GetTextSafe() : "";
    // Starts as null pointers, so the clean-up below can tell which nodes were made.
    FlagEntity* nodes[2] = {};
    bool valid = graphTemplate && path[0];
    for (FlagEntity*& node : nodes)
    {
        if (!valid)
            break;
        Entity* created = gEntityManager.CreateEntity(path, this, Matrix::ONE, 0);
        if (created && created->GetTypeId() == ENTITY_FLAG)
        {
            node = static_cast<FlagEntity*>(created);
            // A node's own creation hook: it joins the active layer.
            node->AssignCurrentLayer();
        }
        else
        {
            // An entity of the wrong type never enters `nodes`, so the clean-up loop would miss it
            // and it has to be destroyed here.
            if (created)
                created->Destroy();
            valid = false;
        }
    }
    if (!valid)
    {
        for (FlagEntity* node : nodes)
            if (node)
                node->Destroy();
        GameConsole::PrintError(9,
                                "Cannot create graph because the 'Node template' property is invalid (%s). It should "
                                "define a full path to a valid Flag template.",
                                path);
        return false;
    }
    // The first node lies at the graph's origin and the second one unit along z, so the new link
    // has a length and a direction.
    Matrix place = Matrix::ONE;
    nodes[0]->SetLocalLocationMatrix(place);
    place.v[3] = Vector(0.0f, 0.0f, 1.0f, 1.0f);
    nodes[1]->SetLocalLocationMatrix(place);
    if (nodes[0] != nodes[1] && nodes[0]->GetParent() == this && nodes[1]->GetParent() == this)
        nodes[0]->AddConnection(nodes[1]);
    Dirty = true;
    RaiseFlags(ENTITYFLAG_ANIMATED, false);
    AssignCurrentLayer();
    return true;
}

// Children that are not flags are passed over, so a graph without nodes gives true. An id beyond
// the end of the set counts as not in it, and that test must come before the bit is read.
bool GraphEntity::AllNodesInSet(const BitVector& bits) const
{
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        const Entity* child = GetChild(i);
        if (!child || child->GetTypeId() != ENTITY_FLAG)
            continue;
        const uint32_t id = child->GetReusableId();
        if (id >= bits.GetBitCount() || !bits.Get(id))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// GraphTemplate's resources

GraphTemplate::~GraphTemplate() { ReleaseShaders(); }

bool GraphTemplate::LoadBinary()
{
    if (!EntityTemplate::LoadBinary())
        return false;
    LoadShaders();
    return true;
}

// Reloads the texture and the shaders whichever property changed, so a new texture name also
// switches the shader options.
void GraphTemplate::OnPropertyChanged(const char* propertyName)
{
    EntityTemplate::OnPropertyChanged(propertyName);
    LoadShaders();
}

// Clears each pointer after releasing it, which lets the destructor and repeated reloads call this
// at any time without releasing twice.
void GraphTemplate::ReleaseShaders()
{
    if (TextureResource)
        TextureResource->Release();
    TextureResource = nullptr;
    for (uint32_t i = 0; i < GRAPHSHADER_COUNT; ++i)
        for (ResourceShader** shader : {&VertexShaders[i], &PixelShaders[i]})
        {
            if (*shader)
                (*shader)->Release();
            *shader = nullptr;
        }
}

// Lets go of the old resources first, so each reload replaces them. If a manager is not
// initialized, the pointers it would have filled stay null.
void GraphTemplate::LoadShaders()
{
    ReleaseShaders();
    // Decided by the texture's name alone: the textured shaders are chosen even if the texture
    // resource could not be obtained.
    const bool textured = !Texture.IsEmpty();
    if (textured && gResourceManager.IsInitialized())
    {
        TextureResource = static_cast<ResourceTexture*>(
            gResourceManager.GetResource(RESOURCECLASS_TEXTURE, Texture.GetText(), 0, true, 0));
        if (TextureResource)
            TextureResource->EnsureLoaded(true);
    }
    if (!gShaderManager.IsInitialized())
        return;
    // Entry i loads shader pair i, so the order here must follow the GRAPHSHADER values. Arrows
    // take no texture in either case.
    const char* options[GRAPHSHADER_COUNT] = {textured ? "TEXTURE" : "", textured ? "TEXTURE CATMULL_ROM" : "CATMULL_ROM",
                                              "ARROW"};
    for (uint32_t i = 0; i < GRAPHSHADER_COUNT; ++i)
        gShaderManager.LoadShader("Graph", options[i], &VertexShaders[i], &PixelShaders[i], false, false, 0);
}
