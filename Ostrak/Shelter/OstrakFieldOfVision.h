// OstrakFieldOfVision: the overlay that shows what the dwellers see: dark
// quads over the rooms no dweller has entered yet (and that are not lit),
// and the viewing dweller's eye and senses range for the visibility
// polygon. This form is the game-thread half: enabling, the per-frame
// update that discovers the rooms the dwellers stand in, and the room quads
// it hands on; the device objects and the polygon pass join it with the
// render thread. It also answers the game's sight-line questions across the
// scene's walls and doors. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Vector.h"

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

    void Init() { Initialized = true; }
    // The room quads go; they come back with the next submission.
    void ReleaseRoomGeometry() { RoomQuads.Reset(); }
    void ReleaseResources()
    {
        RoomQuads.Reset();
        Initialized = false;
    }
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
    void SetEnabled(bool enabled, bool inShelter)
    {
        Enabled = enabled;
        InShelter = inShelter;
        SubmitRoomQuads();
    }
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
