// OstrakFieldOfVision: the overlay that shows what the dwellers see: dark
// quads over the rooms no dweller has entered yet (and that are not lit),
// and the visibility polygon around the viewing dweller's eye, bounded by
// the walls and doors and by the senses range. The game-thread half
// enables it, discovers the rooms the dwellers stand in each frame, takes
// the snapshot the polygon is built from and queues render commands; the
// device objects, the polygon build and the draws belong to the render
// thread (OstrakFieldOfVisionRenderingThread.cpp). It also answers the
// game's sight-line and fall-line questions across the scene's walls.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Vector.h"

class BrenilRenderer;
class DeviceDepthStencilState;
class DevicePipelineState;
class DeviceVertexBuffer;
class DeviceVertexDeclaration;
class RenderTaskStream;
class RenderTaskWriter;

class OstrakFieldOfVision
{
public:
    // One dark room: (min.x, min.z), (max.x, min.z), (max.x, max.z),
    // (min.x, max.z).
    struct RoomQuad
    {
        float Corners[8];
    };
    // A line of the x-z plane: a wall's or door's middle line, or a piece
    // of the visibility boundary.
    struct Segment
    {
        float X1, Z1, X2, Z2;
    };

    // Render commands, in the order the render thread runs them.
    enum : uint32_t
    {
        COMMAND_CREATE_RESOURCES = 0,
        COMMAND_RELEASE_RESOURCES = 1,
        COMMAND_SET_POSTPROCESS = 2,
        COMMAND_RELEASE_ROOMS = 3,
        COMMAND_SNAPSHOT = 4,
        COMMAND_SET_ROOM_QUADS = 7,
    };
    // What the render thread builds the polygon from: the viewer's eye and
    // senses range and the lines within reach, taken on the game thread.
    struct Snapshot
    {
        Vector Eye{0.0f, 0.0f, 0.0f, 1.0f};
        float Range = 0.0f;
        DynArray<Segment> Lines;
    };

    OstrakFieldOfVision() = default;
    OstrakFieldOfVision(const OstrakFieldOfVision&) = default;
    OstrakFieldOfVision& operator=(const OstrakFieldOfVision&) = default;
    // Asserts that the render thread has released every device object.
    ~OstrakFieldOfVision();

    // The device objects are made on the render thread.
    void Init();
    // The room quads go; they come back with the next submission.
    void ReleaseRoomGeometry();
    void ReleaseResources();
    // Once per rendered frame: each dweller of the scene discovers the room
    // its eye (its position raised by 2) stands in. While the overlay is
    // drawn the last dweller's eye and senses range are kept, and the room
    // quads are submitted again when a room was discovered.
    void Update();
    // With the overlay enabled and the scene holding rooms: one quad per
    // room that is neither discovered nor lit; none otherwise.
    void SubmitRoomQuads();
    bool IsInitialized() const { return Initialized; }
    // Whether the overlay is drawn, and whether it shows the shelter (rather
    // than a scavenge location); set when a level starts. The room quads are
    // submitted again.
    void SetEnabled(bool enabled, bool inShelter);
    bool IsEnabled() const { return Enabled; }
    bool IsInShelter() const { return InShelter; }
    const DynArray<RoomQuad>& GetRoomQuads() const { return RoomQuads; }
    int GetSubmissionCount() const { return Submissions; }
    const Vector& GetEyePosition() const { return EyePosition; }
    float GetSenseRange() const { return SenseRange; }

    // Whether the segments u-v and p-q meet, worked in the x-z plane: 0 not,
    // 1 at one point, 2 along an overlap of collinear segments (the point is
    // then the overlap's end farther along p-q). Ends count with a slack of
    // 0.001 of each segment's length; segments are taken as parallel below a
    // determinant of 1e-5. The point (y 0, w 1) is written when given.
    static int IntersectSegments(const Vector& u, const Vector& v, const Vector& p, const Vector& q,
                                 Vector* point = nullptr);
    // Whether the line from one position to the other, in the x-z plane,
    // passes no wall of the scene and no enabled door. A see-through door
    // does not block when peepHit is given (it is then set) and blocks
    // otherwise. With hitPoint the nearest blocking hit to `from` is written
    // (walls first: doors are looked at only when no wall is hit). True
    // without a scene.
    bool TestSightLine(const Vector& from, const Vector& to, bool* peepHit = nullptr,
                       Vector* hitPoint = nullptr) const;
    // The same line against the scene's fall boxes only: false on any hit,
    // the nearest hit written when asked for.
    bool TestFallLine(const Vector& from, const Vector& to, Vector* hitPoint = nullptr) const;

    // The middle lines of the scene's walls and enabled doors that reach
    // into the square of half-size 3 x range around the eye. A see-through
    // door opens over time: its progress grows by the elapsed gameplay time
    // and the line keeps the parts beside its moving hole. Lines of no
    // length are left out.
    static void CollectLines(const Vector& eye, float range, float elapsedGameplay, float gameplaySeconds,
                             DynArray<Segment>& out);
    // The boundary of what the eye sees: the square of half-size 3 x range,
    // then each line in turn, keeping the nearest boundary in every
    // direction.
    void BuildVisibility(const Vector& eye, float range, const DynArray<Segment>& lines);
    // ---- Render thread.
    // Runs a queued command; an unknown one is reported and does nothing.
    void ExecuteRenderCommand(uint32_t opcode, RenderTaskStream& stream);
    // The overlay's darkness is the alpha channel of the postprocess chain's
    // glow target, which the tonemap darkens the picture by (the glow
    // source leaves it 0). At a scavenge location, with a viewer whose
    // senses reach, the target's alpha becomes `unseen` everywhere and the
    // visibility polygon of the last snapshot takes it back to 0 where the
    // viewer sees; in the shelter the whole view counts as seen.
    void Draw(float unseen = 1.0f);
    // The dark rooms' quads at depth 2 in the colour (blended below alpha
    // 1). Into the darkness instead, a room's pixels get at least the
    // colour's alpha as darkness and the target's colour stays.
    void DrawRoomQuads(const Vector& color, bool intoDarkness = false);
    bool GetIsPostprocessNeeded() const { return IsPostprocessNeeded; }
    bool GetIsPostprocessInShelter() const { return PostprocessInShelter; }
    int GetRoomQuadCount() const { return RoomQuadCount; }
    const Snapshot& GetDrawSnapshot() const { return DrawSnapshot; }
    bool HasDeviceResources() const;

    // Cuts the line from-to into the boundary where it lies nearer the eye.
    void InsertOccluder(const Vector& eye, const Vector& from, const Vector& to);
    const DynArray<Segment>& GetSegments() const { return Segments; }
    // The triangle fan of the boundary at depth 2: vertex 0 the eye, two
    // vertices (x, y, z) a segment a little past its ends, one triangle a
    // segment.
    void BuildFan(const Vector& eye, DynArray<float>& vertices, DynArray<uint16_t>& indices) const;

private:
    // Stores the segment facing the eye at index (appended for -1).
    void StoreSegment(int index, const Vector& eye, float x1, float z1, float x2, float z2);
    // Writes the command's header; the caller writes payloadSize bytes.
    RenderTaskWriter QueueRenderCommand(uint32_t opcode, uint32_t payloadSize);
    static void OnRenderCommand(BrenilRenderer* renderer, uint32_t opcode, RenderTaskStream& stream);
    void CreateResources();
    void ReleaseAllResources();
    void ReleaseRoomResources();
    // Takes ownership of count quads (8 floats each); null for none.
    void SetRoomQuads(uint32_t count, float* data);
    void BuildAndDrawVisibility(const Vector& eye, float range);

    // Render thread.
    Snapshot DrawSnapshot;
    DynArray<float> FanVertices;
    DynArray<uint16_t> FanIndices;
    DeviceVertexDeclaration* _RoomVertexDeclaration = nullptr;
    DeviceVertexBuffer* _RoomVertexBuffer = nullptr;
    DevicePipelineState* _RoomPipelineStateBlend = nullptr;
    DevicePipelineState* _RoomPipelineStateNoBlend = nullptr;
    DevicePipelineState* _RoomPipelineStateDarken = nullptr;
    int RoomQuadCount = 0;
    bool IsPostprocessNeeded = false;
    bool PostprocessInShelter = false;
    DeviceVertexDeclaration* _FOVVertexDeclaration = nullptr;
    DevicePipelineState* _FOVPipelineState = nullptr;
    DevicePipelineState* _FOVCompositionPipelineState = nullptr;
    DeviceDepthStencilState* _FOVDepthStencilState = nullptr;
    DeviceDepthStencilState* _FOVCompositionDepthStencilState = nullptr;
    DevicePipelineState* _FOVFillPipelineState = nullptr;

    DynArray<Segment> Segments;
    Vector EyePosition{0.0f, 0.0f, 0.0f, 1.0f};
    float SenseRange = 0.0f;
    DynArray<RoomQuad> RoomQuads;
    int Submissions = 0;
    bool Initialized = false;
    bool Enabled = true;
    bool InShelter = false;
};

extern OstrakFieldOfVision gOstrakFieldOfVision;
