// Path flags and flag graphs. A flag (entity type 2) is a node of a path
// network: it keeps an ordered list of connections, each a curved way to a
// neighbouring flag (FlagEntityConnection). Walkers ask a flag for its
// neighbours, the length of a way, the frame at a distance along it and the
// distance along it nearest to a point. A graph (entity type 3) is the
// parent that groups flags. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/FlagEntityConnection.h"

class BitVector;
class FlagEntity;
class ResourceShader;
class ResourceTexture;

class FlagTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(FlagTemplate)
public:
    FlagTemplate();
    ~FlagTemplate() override = default;

    const char* GetClassName() const override { return "FlagTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "FlagEntity"; }
    // A new Size scales the marker's bounds; then the base applies the
    // template again to its entities.
    void OnPropertyChanged(const char* propertyName) override;
    // The flag marker scaled by Size, in the template's colour (white with
    // flag 2, culled with flag 4). The coloured form draws only with flag 8;
    // both return true when they drew.
    bool RenderShape(const Matrix& world, const HDRColor& color, uint32_t flags) override;
    bool RenderShapeInTemplateColour(const Matrix& world, uint32_t flags) override;

    // Scale of the flag's marker and bounds.
    float Size = 1.0f;
};

class FlagEntity : public Entity
{
    RTTI_DECLARE_CLASS(FlagEntity)
public:
    FlagEntity() { SetTypeId(ENTITY_FLAG); }
    ~FlagEntity() override = default;

    // The base's overrides, then the template's bounds as the entity's own.
    void ApplyTemplateOverrides() override;

    // Adds a way to the flag (once); when the flag already has a way back,
    // the new one is that way reversed. Lengths come from UpdateConnections.
    void AddConnection(FlagEntity* destination);
    // The way to the flag, or null.
    FlagEntityConnection* FindConnection(const FlagEntity* destination);
    // Drops the ways whose destination is gone, keeping the order.
    void RemoveDeadConnections();
    // Drops the dead ways and measures every other one again from the flags'
    // current positions.
    void UpdateConnections();

    int GetNeighbourCount() const { return Connections.Size(); }
    // The destination of the way at the index (which must be in range); null
    // when that flag is gone.
    FlagEntity* GetNeighbour(int index) const;
    // The length of the way at the index; 0 outside the list.
    float GetConnectionLength(int index) const;
    // The length of the way to the flag; 0 without one.
    float GetNeighbourDistance(const FlagEntity* neighbour) const;
    bool HasNeighbour(const FlagEntity* flag) const { return FindConnectionIndex(flag) >= 0; }
    // The world frame at a distance along the way at the index (or to the
    // destination), looping or clamped; `previous`, the flag the walker came
    // from (may be null), shapes the start. The flag's own world matrix
    // without such a way.
    void GetGlobalPositionOnPathByIndex(int index, float distance, Matrix& out, bool loop, FlagEntity* previous);
    void GetGlobalPositionOnPath(FlagEntity* destination, float distance, Matrix& out, bool loop,
                                 FlagEntity* previous);
    // The distance along the way of the curve point nearest to a world
    // point; 0 without such a way or without control points.
    float GetPathPositionNearestToGlobalPointByIndex(int index, const Vector& point, FlagEntity* previous);
    float GetPathPositionNearestToGlobalPoint(FlagEntity* destination, const Vector& point, FlagEntity* previous);

    const DynArray<FlagEntityConnection>& GetConnections() const { return Connections; }
    DynArray<FlagEntityConnection>& GetConnections() { return Connections; }

    // What the owning graph computes for its display: links in, the first
    // node found linking here, and the distance along the path from the
    // graph's start node.
    int IncomingCount = 0;
    SafePointer<FlagEntity> Predecessor;
    float PathDistance = 0.0f;

private:
    int FindConnectionIndex(const FlagEntity* destination) const;
    // The points before the start and after the end of the way at the index.
    void GetOuterPoints(int index, FlagEntity* previous, Vector& before, Vector& after) const;

    DynArray<FlagEntityConnection> Connections;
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
    // A loaded state is displayed anew.
    void OnAfterDeserialize(uint32_t flags) override;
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
