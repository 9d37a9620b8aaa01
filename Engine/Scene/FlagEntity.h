// Path flags and flag graphs. A flag (entity type 2) is a node of a path
// network: it keeps an ordered list of connections, each to a neighbouring
// flag (held weakly) with the connection's length. A graph (entity type 3)
// is the parent that groups flags. So far the connection list and the
// questions about it; the path shapes along a connection come with the path
// network, until then a position on a path is the flag's own. Game thread
// only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

class BitVector;
class FlagEntity;
class ResourceShader;
class ResourceTexture;

struct FlagConnection
{
    SafePointer<FlagEntity> Neighbour;
    float Length = 0.0f;
};

class FlagTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(FlagTemplate)
public:
    FlagTemplate();
    ~FlagTemplate() override = default;

    const char* GetClassName() const override { return "FlagTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "FlagEntity"; }
};

class FlagEntity : public Entity
{
    RTTI_DECLARE_CLASS(FlagEntity)
public:
    FlagEntity() { SetTypeId(ENTITY_FLAG); }
    ~FlagEntity() override = default;

    // Appends a connection to the neighbour with the given length.
    void AddConnection(FlagEntity* neighbour, float length);
    // Drops the connections whose neighbour is gone.
    void UpdateConnections();

    int GetNeighbourCount() const { return Connections.Size(); }
    // The neighbour of the connection at the index (which must be in range);
    // null when that flag is gone.
    FlagEntity* GetNeighbour(int index) const;
    // The length of the connection at the index; 0 outside the list.
    float GetNeighbourDistanceByIndex(int index) const;
    // The length of the connection to the neighbour; 0 without one.
    float GetNeighbourDistance(const FlagEntity* neighbour) const;
    bool HasNeighbour(const FlagEntity* flag) const { return FindConnection(flag) >= 0; }
    // The world transform at a distance along the connection at the index
    // (or to the neighbour); the flag's own world matrix without one.
    void GetGlobalPositionOnPathByIndex(int index, float distance, Matrix& out, bool flag, FlagEntity* other);
    void GetGlobalPositionOnPath(FlagEntity* neighbour, float distance, Matrix& out, bool flag, FlagEntity* other);
    // The distance along the connection of the path point nearest to the
    // given point.
    float GetPathPositionNearestToGlobalPointByIndex(int index, const Vector& point, FlagEntity* other);
    float GetPathPositionNearestToGlobalPoint(FlagEntity* neighbour, const Vector& point, FlagEntity* other);

    // What the owning graph computes for its display: links in, the first
    // node found linking here, and the distance along the path from the
    // graph's start node.
    int IncomingCount = 0;
    SafePointer<FlagEntity> Predecessor;
    float PathDistance = 0.0f;

private:
    int FindConnection(const FlagEntity* neighbour) const;

    DynArray<FlagConnection> Connections;
};

// How a graph's band is blended over the scene ("Blend mode").
enum GraphBlendMode : uint32_t
{
    GRAPHBLEND_NONE = 0,
    GRAPHBLEND_ALPHA,
    GRAPHBLEND_ADD,
    GRAPHBLEND_ADD_ALPHA,
    GRAPHBLEND_INV_ALPHA,
    GRAPHBLEND_SUBTRACT,
    GRAPHBLEND_MODULATE,
    GRAPHBLEND_MODULATE_INV,
    GRAPHBLEND_MIN,
    GRAPHBLEND_MAX,
};

// The three ways a graph is drawn, each with its shader pair.
enum GraphShaderVariant : uint32_t
{
    GRAPHSHADER_STRAIGHT = 0,
    GRAPHSHADER_CURVE = 1,
    GRAPHSHADER_ARROW = 2,
    GRAPHSHADER_COUNT = 3,
};

// The look of a path network and the template of its new nodes.
class GraphTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(GraphTemplate)
public:
    static const char* const BlendModeNames[];

    GraphTemplate();
    ~GraphTemplate() override;

    const char* GetClassName() const override { return "GraphTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "GraphEntity"; }
    // Both load the shaders again once the properties are in.
    bool LoadBinary() override;
    void OnPropertyChanged(const char* propertyName) override;

    // Loads the texture and the three shader pairs of the "Graph" family
    // (straight, curve, arrow; the first two textured when "Texture" is set),
    // releasing what was held. Only the texture without a shader manager.
    void LoadShaders();
    ResourceShader* GetVertexShader(uint32_t variant) const
    {
        return variant < GRAPHSHADER_COUNT ? VertexShaders[variant] : nullptr;
    }
    ResourceShader* GetPixelShader(uint32_t variant) const
    {
        return variant < GRAPHSHADER_COUNT ? PixelShaders[variant] : nullptr;
    }
    ResourceTexture* GetTextureResource() const { return TextureResource; }

    // Path of the flag template that new nodes are made from.
    NameString NodeTemplate;
    // Width of the drawn band.
    float Width = 1.0f;
    // Texture along the band; none when empty.
    NameString Texture;
    uint32_t BlendMode = GRAPHBLEND_NONE;
    // Path length covered by one repeat of the texture.
    float MappingSize = 10.0f;
    // Leaves out the first and last curve piece of a link with no continuation.
    bool CutOffNastyEnds = false;

private:
    void ReleaseShaders();

    ResourceTexture* TextureResource = nullptr;
    ResourceShader* VertexShaders[GRAPHSHADER_COUNT] = {};
    ResourceShader* PixelShaders[GRAPHSHADER_COUNT] = {};
};

// The display of a graph, in the graph's local space, built on the game
// thread and handed to its rendering context.
struct GraphStraightPiece
{
    float From[3];
    float StartDistance;
    float To[3];
    float EndDistance;
};
struct GraphCurvePiece
{
    float Points[4][4];  // x, y, z and the path distance of each
};
struct GraphArrow
{
    Vector Position;
    Vector Direction;
};
struct GraphGeometry
{
    DynArray<GraphStraightPiece> StraightPieces;
    DynArray<GraphCurvePiece> CurvePieces;
    DynArray<GraphArrow> Arrows;

    // A straight piece from `a` to `b` (path distances in w) with its arrow
    // 0.6 past the middle (a two-way link also one 0.6 before it, pointing
    // back).
    void AddStraight(const Vector& a, const Vector& b, bool twoWay);
    // The chain of Catmull-Rom pieces through `points` (x, y, z and the path
    // distance in w; at least two), shaped at its ends by `before` and
    // `after` (null: the end point repeats); `cutFirst` and `cutLast` leave
    // out the end pieces. The arrow sits on the middle piece at its half,
    // moved 0.6 along the tangent (two-way: also -0.6, pointing back).
    void AddCurveChain(const DynArray<Vector>& points, const Vector* before, const Vector* after, bool cutFirst,
                       bool cutLast, bool twoWay);
};

class GraphEntity : public Entity
{
    RTTI_DECLARE_CLASS(GraphEntity)
public:
    GraphEntity();
    ~GraphEntity() override = default;

    // The box around the nodes' local positions, each raised by 0.4 (an empty
    // box without nodes); marks the graph for a rebuild.
    void UpdateLocalBoundingBox();
    // A newly placed graph: two nodes from the template's "Node template" at
    // local (0, 0, 0) and (0, 0, 1), the first linked to the second; then the
    // graph joins the active layer. False, with an error on channel 9, when
    // that template is missing or does not make flags.
    bool CreateNewGraph();
    // True when the id bit of every node is set.
    bool AllNodesInSet(const BitVector& bits) const;
    bool IsDirty() const { return Dirty; }

    // A node added or removed changes the box and the display.
    void AddChild(Entity* child) override;
    void RemoveChild(Entity* child) override;
    // The render step's update of a visible graph: a dirty one is rebuilt.
    void Animate(uint32_t flags) override;
    // Drops dead links from every node, lowers the update request and makes a
    // new rendering context (which builds the display).
    void Rebuild();
    // The nodes' link counts, predecessors and path distances, then one
    // straight piece per link (a two-way link once) with its arrows.
    void BuildGeometry(GraphGeometry& out);

protected:
    EntityRenderingContext* CreateRenderingContext() override;

private:
    // The flag children, in child order.
    void CollectNodes(DynArray<FlagEntity*>& nodes) const;
    void ComputePathDistances(const DynArray<FlagEntity*>& nodes);
    // The pieces and arrows of one link (the connection at the index).
    void AddLinkGeometry(GraphGeometry& out, FlagEntity* node, int connection, bool twoWay) const;

    bool Dirty = true;
};
