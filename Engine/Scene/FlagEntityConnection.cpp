/*
 * Measures curved ways between flags and places a walker on them by arc length. UpdateLength sums
 * the chords of each Catmull-Rom segment and stores the running total in the control points;
 * GetTransformAtDistance finds the segment by searching those totals, so UpdateLength has to run
 * after a flag or control point moves. Inside a segment a normalised arc-length table turns the
 * fraction travelled into the curve parameter. The tables live in one store of 16 slots shared by
 * the connections, without a lock, and a connection remembers the slot it filled last.
 */
#include "Engine/Scene/FlagEntityConnection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/CatmullRom.h"
#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Scene/Entity.h"

RTTI_IMPLEMENT_RECORD(FlagEntityConnectionControlPoint, "An inner point of a flag connection's curve")

void FlagEntityConnectionControlPoint::RegisterProperties(RTTIPropertyManager* m)
{
    typedef FlagEntityConnectionControlPoint C;
    m->AddMemberProperty<RTTIPropertyVector3>("Position", &C::Position, 0, nullptr, "The point, in the flags' space");
    m->AddFloatProperty("Distance", &C::Distance, 0, nullptr, "Arc length from the start flag");
}

RTTI_IMPLEMENT_RECORD(FlagEntityConnection, "A curved way to a neighbouring flag")

void FlagEntityConnection::RegisterProperties(RTTIPropertyManager* m)
{
    typedef FlagEntityConnection C;
    m->AddMemberProperty<RTTIPropertyEntitySafePointer>("Destination", &C::Destination, 0,
                                                        reinterpret_cast<void*>(uintptr_t{ENTITY_FLAG}),
                                                        "The flag this way leads to");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<FlagEntityConnectionControlPoint>>(
        "Control points", &C::ControlPoints, 0, nullptr, "Inner points of the curve, from this flag on");
    m->AddFloatProperty("Length", &C::Length, 0, nullptr, "Arc length of the whole curve");
}

namespace
{
const int kTableSize = 256;
const int kSteps = kTableSize - 1;
const int kStoreSize = 16;
// Below this a connection has no usable parameter: the start frame answers.
const float kLeastLength = 1e-6f;

// One segment's normalised arc-length table, with what it was built from.
struct ArcLengthTable
{
    const FlagEntityConnection* Owner = nullptr;
    Vector Points[4];
    uint32_t LastUse = 0;
    float Values[kTableSize] = {};
};

struct ArcLengthStore
{
    ArcLengthTable Tables[kStoreSize];
    uint32_t Clock = 0;
    uint32_t Builds = 0;
};

ArcLengthStore& Store()
{
    static ArcLengthStore store;
    return store;
}

bool SamePoints(const Vector* a, const Vector* b)
{
    return std::memcmp(a, b, 4 * sizeof(Vector)) == 0;
}

// The chords of the segment at t = k/255, k = 1 .. 255, from P1.
float SegmentLength(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3)
{
    float length = 0.0f;
    Vector previous = p1;
    for (int k = 1; k <= kSteps; ++k)
    {
        Vector point;
        CatmullRom(point, p0, p1, p2, p3, static_cast<float>(k) / kSteps);
        length += (point - previous).Length();
        previous = point;
    }
    return length;
}

// The segment's table, reused when the connection's hint still holds one
// built from the same four points, else built in the least recently used
// slot.
const float* GetTable(FlagEntityConnection& connection, const Vector* points)
{
    ArcLengthStore& store = Store();
    ++store.Clock;
    const int hint = connection.CacheSlot;
    // The hint alone proves nothing, as another connection may have taken the slot since, or this
    // one may now be on another segment. The values depend on the four points alone, so matching
    // those is what makes the table valid.
    if (hint >= 0 && hint < kStoreSize && store.Tables[hint].Owner == &connection &&
        SamePoints(store.Tables[hint].Points, points))
    {
        store.Tables[hint].LastUse = store.Clock;
        return store.Tables[hint].Values;
    }
    int slot = 0;
    for (int i = 1; i < kStoreSize; ++i)
        if (store.Tables[i].LastUse < store.Tables[slot].LastUse)
            slot = i;
    ArcLengthTable& table = store.Tables[slot];
    table.Owner = &connection;
    std::memcpy(static_cast<void*>(table.Points), points, sizeof(table.Points));
    table.LastUse = store.Clock;
    table.Values[0] = 0.0f;
    Vector previous = points[1];
    for (int j = 1; j <= kSteps; ++j)
    {
        Vector point;
        CatmullRom(point, points[0], points[1], points[2], points[3], static_cast<float>(j) / kSteps);
        table.Values[j] = table.Values[j - 1] + (point - previous).Length();
        previous = point;
    }
    // Values become fractions of the segment's length, from 0 to 1. A segment without length would
    // divide by zero, so it gets evenly spaced values instead.
    const float total = table.Values[kSteps];
    if (total > 0.0f)
        for (int j = 1; j <= kSteps; ++j)
            table.Values[j] /= total;
    else
        for (int j = 1; j <= kSteps; ++j)
            table.Values[j] = static_cast<float>(j) / kSteps;
    connection.CacheSlot = slot;
    ++store.Builds;
    return table.Values;
}

// The raw parameter t re-read on the segment's arc-length table.
float ArcLengthParameter(const float* table, float t)
{
    // Example: with table[1] = 0.01 and table[2] = 0.03, t = 0.02 stops at j = 2, lies halfway
    // between, and gives (1 + 0.5) / 255, about 0.0059. A zero span, where the curve stands still,
    // takes the earlier sample.
    int j = 1;
    while (j < kSteps && table[j] < t)
        ++j;
    const float span = table[j] - table[j - 1];
    const float within = span > 0.0f ? (t - table[j - 1]) / span : 0.0f;
    return std::min(std::max((static_cast<float>(j - 1) + within) / kSteps, 0.0f), 1.0f);
}

// A placement at position facing direction (y up); a direction of no length
// faces +z and a vertical one takes +z as its up, so the frame stays finite.
void LoadFrame(Matrix& out, Vector position, Vector direction)
{
    position.w = 1.0f;
    direction.w = 0.0f;
    if (!(direction.Length2() > 1e-12f))
        direction = Vector(0.0f, 0.0f, 1.0f, 0.0f);
    // Compares squared lengths, so the test is relative: (0, 5, 0) has no horizontal part and gets
    // +z as up, while (0.1, 5, 0) keeps +y.
    const Vector up = direction.Length2XZ() > 1e-12f * direction.Length2() ? Vector(0.0f, 1.0f, 0.0f, 0.0f)
                                                                             : Vector(0.0f, 0.0f, 1.0f, 0.0f);
    out.LoadInverseLookAtLH(position, position + direction, up);
}
}  // namespace

void FlagArcLengthStore::Reset()
{
    // Hints kept by connections need no clearing: the new slots have a null Owner, which no
    // connection matches.
    Store() = ArcLengthStore();
}

uint32_t FlagArcLengthStore::GetBuildCount()
{
    return Store().Builds;
}

void FlagEntityConnection::UpdateLength(const Vector& start, const Vector& destination)
{
    const int n = ControlPoints.Size();
    if (n == 0)
    {
        Length = (destination - start).Length();
        return;
    }
    // The chain S, C0 .. Cn-1, D with the ends repeated as outer neighbours.
    auto point = [&](int i) -> Vector {
        if (i <= 0)
            return start;
        if (i > n)
            return destination;
        return ControlPoints[i - 1].GetPoint();
    };
    Length = 0.0f;
    // With two control points the segments run over S S C0 C1, S C0 C1 D and C0 C1 D D. Repeating
    // the ends keeps Length independent of neighbouring ways. The stored totals never decrease,
    // which the search in GetTransformAtDistance relies on.
    for (int segment = 0; segment <= n; ++segment)
    {
        Length += SegmentLength(point(segment - 1), point(segment), point(segment + 1), point(segment + 2));
        BR_ASSERT(Length >= 0 && "Length>=0");
        if (segment < n)
            ControlPoints[segment].Distance = Length;
    }
}

// Example: a way of length 10 with control points at 2 and 7 comes out with points at 3 and 8. The
// source must be a different object, as the points here are overwritten while the source is still
// being read. Destination is left to the caller.
void FlagEntityConnection::CopyReversed(const FlagEntityConnection& other)
{
    Length = other.Length;
    CacheSlot = -1;
    const int n = other.ControlPoints.Size();
    ControlPoints.Resize(n);
    for (int i = 0; i < n; ++i)
    {
        ControlPoints[i].Position = other.ControlPoints[n - 1 - i].Position;
        ControlPoints[i].Distance = other.Length - other.ControlPoints[n - 1 - i].Distance;
    }
}

void FlagEntityConnection::GetTransformAtDistance(const Vector& a, const Vector& s, const Vector& d, const Vector& b,
                                                  Matrix& out, bool loop, float x)
{
    if (!(Length > kLeastLength))
    {
        LoadFrame(out, s, d - s);
        return;
    }
    // Looping with Length 10, x = 23 gives 3 and x = 10 gives 0; without looping both give 10.
    // Negative and NaN values end at 0 in either mode.
    float distance = loop ? std::fmod(std::max(x, 0.0f), Length) : std::min(x, Length);
    if (!(distance > 0.0f))
        distance = 0.0f;

    const int n = ControlPoints.Size();
    if (n == 0)
    {
        LoadFrame(out, s + (d - s) * (distance / Length), d - s);
        return;
    }
    distance = std::min(std::max(distance, 0.0f), Length);
    BR_ASSERT(distance >= 0.0f && "distance>=0.0f");
    // k: the control points at or before the distance.
    int k = 0;
    // Example: control points at 4 and 9, Length 12. Distance 5 gives k = 1, the middle segment, 1
    // into a span of 5; distance 9 gives k = 2, the start of the last segment.
    int high = n;
    while (k < high)
    {
        const int middle = (k + high) / 2;
        if (ControlPoints[middle].Distance <= distance)
            k = middle + 1;
        else
            high = middle;
    }
    auto control = [&](int i) { return ControlPoints[i].GetPoint(); };
    Vector points[4];
    float local, span;
    if (k == 0)
    {
        points[0] = a;
        points[1] = s;
        points[2] = control(0);
        points[3] = n > 1 ? control(1) : d;
        local = distance;
        span = ControlPoints[0].Distance;
    }
    else if (k < n)
    {
        points[0] = k >= 2 ? control(k - 2) : s;
        points[1] = control(k - 1);
        points[2] = control(k);
        points[3] = k + 1 < n ? control(k + 1) : d;
        local = distance - ControlPoints[k - 1].Distance;
        span = ControlPoints[k].Distance - ControlPoints[k - 1].Distance;
    }
    else
    {
        points[0] = n >= 2 ? control(n - 2) : s;
        points[1] = control(n - 1);
        points[2] = d;
        points[3] = b;
        local = distance - ControlPoints[n - 1].Distance;
        span = Length - ControlPoints[n - 1].Distance;
    }
    // From here on the fraction of the segment counts, not the distance. The outer points a and b
    // can bend the first and last segments to a length other than the measured one, and the
    // normalised table still carries the walker from one end to the other.
    float t = span > 0.0f ? std::min(std::max(local / span, 0.0f), 1.0f) : 0.0f;
    t = ArcLengthParameter(GetTable(*this, points), t);
    Vector position, direction;
    CatmullRom(position, points[0], points[1], points[2], points[3], t);
    CatmullRomTangent(direction, points[0], points[1], points[2], points[3], t);
    LoadFrame(out, position, direction);
}

float FlagEntityConnection::GetDistanceNearestTo(const Vector& a, const Vector& s, const Vector& d, const Vector& b,
                                                 const Vector& q) const
{
    const int n = ControlPoints.Size();
    if (n == 0)
        return 0.0f;
    // Laid out so that segment i uses entries i to i + 3; the last segment, n, ends on b at n + 3.
    DynArray<Vector> points(n + 4);
    points.Add(a);
    points.Add(s);
    for (const FlagEntityConnectionControlPoint& control : ControlPoints)
        points.Add(control.GetPoint());
    points.Add(d);
    points.Add(b);
    float best = 0.0f;
    float bestSquared = 0.0f;
    bool found = false;
    for (int segment = 0; segment <= n; ++segment)
    {
        Vector nearest;
        float t = 0.0f, along = 0.0f;
        CatmullRomNearestPoint(nearest, t, along, q, points[segment], points[segment + 1], points[segment + 2],
                               points[segment + 3]);
        Vector offset = nearest - q;
        offset.w = 0.0f;
        const float squared = offset.Length2();
        // A strict comparison, so of equally near segments the one closer to the start wins.
        if (!found || squared < bestSquared)
        {
            found = true;
            bestSquared = squared;
            // The distance along the segment plus the total up to its start: 1.5 into the segment
            // after a control point at 4 gives 5.5.
            best = along + (segment > 0 ? ControlPoints[segment - 1].Distance : 0.0f);
        }
    }
    return best;
}
