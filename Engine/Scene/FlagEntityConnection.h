// One way from a path flag to a neighbouring flag: a chain of uniform
// Catmull-Rom segments from the flag through the control points to the
// destination. The arc length of the whole curve and of each control point
// from the start are stored with the scene, so walkers can ask for the frame
// at a distance along the way without measuring the curve again. Game thread
// only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class Entity;

// An inner point of a connection's curve, in the flags' shared local space.
struct FlagEntityConnectionControlPoint
{
    Vector3 Position;
    // Arc length from the start flag to this point.
    float Distance = 0.0f;

    // The position as a point (w = 1).
    Vector GetPoint() const { return Vector(Position.x, Position.y, Position.z, 1.0f); }

    RTTI_DECLARE_RECORD(FlagEntityConnectionControlPoint)
};

struct FlagEntityConnection
{
    // The flag this way leads to (stored as its GUID).
    SafePointer<Entity> Destination;
    DynArray<FlagEntityConnectionControlPoint> ControlPoints;
    // Arc length of the whole curve.
    float Length = 0.0f;
    // The arc-length table built last for this connection (a hint into the
    // shared store; -1 when new or copied).
    int32_t CacheSlot = -1;

    FlagEntityConnection() = default;
    // A copy is a new connection to the shared store: its hint starts over.
    FlagEntityConnection(const FlagEntityConnection& other)
        : Destination(other.Destination), ControlPoints(other.ControlPoints), Length(other.Length)
    {
    }
    FlagEntityConnection& operator=(const FlagEntityConnection& other)
    {
        Destination = other.Destination;
        ControlPoints = other.ControlPoints;
        Length = other.Length;
        CacheSlot = -1;
        return *this;
    }

    // Measures the curve from start to destination: Length and every control
    // point's Distance (255 chords per segment).
    void UpdateLength(const Vector& start, const Vector& destination);
    // The same way walked backwards: same Length, control points reversed,
    // each Distance measured from the other end. The destination is left
    // for the caller to set.
    void CopyReversed(const FlagEntityConnection& other);
    // The frame at distance x along the curve from start S to destination D,
    // with A the point before S and B the point after D shaping the ends.
    // With loop the distance wraps around Length, else it is clamped to the
    // ends. A connection of (almost) no length gives the start frame.
    void GetTransformAtDistance(const Vector& a, const Vector& s, const Vector& d, const Vector& b, Matrix& out,
                                bool loop, float x);
    // The arc length of the curve point nearest to q (129 samples per
    // segment); 0 without control points.
    float GetDistanceNearestTo(const Vector& a, const Vector& s, const Vector& d, const Vector& b,
                               const Vector& q) const;

    RTTI_DECLARE_RECORD(FlagEntityConnection)
};

// The shared store of arc-length tables (sixteen, reused least recently used
// first). Exposed for tests and benchmarks.
namespace FlagArcLengthStore
{
// Forgets every table (the next queries all build theirs).
void Reset();
// Tables built since the last Reset.
uint32_t GetBuildCount();
}  // namespace FlagArcLengthStore
