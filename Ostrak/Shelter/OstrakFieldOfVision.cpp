/*
 * Runs the game-thread side of the field-of-vision overlay and answers line-of-sight queries
 * against the scene's occluders. Each frame, Update marks rooms as discovered and, while the
 * overlay is drawn, passes a heap-allocated snapshot of the eye, range and nearby lines to the
 * render thread by pointer. Room quads travel the same way as a separate copy, so neither thread
 * reads the other's working data. The sight and fall tests share one scheme: a cheap box
 * rejection, the occluder reduced to its middle line, then IntersectSegments. CollectLines uses
 * the same middle lines, so the drawn polygon and the sight tests are based on the same wall
 * geometry.
 */
#include "Ostrak/Shelter/OstrakFieldOfVision.h"

#include <cfloat>
#include <cstring>
#include <cmath>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

OstrakFieldOfVision gOstrakFieldOfVision;

namespace
{
// The senses range a dweller's components answer (0 when none does): the
// sensor writes its sight range and hearing multiplier into the two floats.
float AskSenseRange(OstrakGameEntity* dweller)
{
    // Both slots are needed although only the first is returned, because the sensor writes two
    // floats through this pointer.
    float answer[2] = {0.0f, 0.0f};
    dweller->GetHost().SendEvent(OSTRAK_EVENT_GETSENSESRANGE, answer, true);
    return answer[0];
}

// An occluder's rectangle collapsed to its middle line: vertical when it is
// at most as wide as high, horizontal otherwise.
void MiddleLine(const OstrakOccluder& o, Vector& p, Vector& q)
{
    // A box with Left 0, Right 1, Bottom 0 and Top 4 becomes the line x = 0.5 from z 0 to z 4. A
    // square box counts as vertical.
    if (o.Right - o.Left <= o.Top - o.Bottom)
    {
        const float cx = 0.5f * (o.Left + o.Right);
        p = Vector(cx, 0.0f, o.Bottom, 1.0f);
        q = Vector(cx, 0.0f, o.Top, 1.0f);
    }
    else
    {
        const float cz = 0.5f * (o.Bottom + o.Top);
        p = Vector(o.Left, 0.0f, cz, 1.0f);
        q = Vector(o.Right, 0.0f, cz, 1.0f);
    }
}

// A line to test together with its bounds. Whoever fills it must set each Min no greater than its
// Max, or Overlaps rejects occluders the line really crosses. Touching edges count as overlapping.
struct SightSegment
{
    Vector From, To;
    float MinX, MaxX, MinZ, MaxZ;
    bool Overlaps(const OstrakOccluder& o) const
    {
        return o.Right >= MinX && o.Top >= MinZ && o.Left <= MaxX && o.Bottom <= MaxZ;
    }
};

// Keeps the hit nearer to `from` in `nearest` (squared x-z distance).
void KeepNearest(const SightSegment& s, const Vector& hit, float& nearest, Vector* hitPoint)
{
    const float dx = hit.x - s.From.x;
    const float dz = hit.z - s.From.z;
    const float d = dx * dx + dz * dz;
    // Squared distances sort like real ones, so no root is needed. Start `nearest` at FLT_MAX; of
    // two equally distant hits the first one found stays.
    if (d < nearest)
    {
        nearest = d;
        *hitPoint = Vector(hit.x, 0.0f, hit.z, 1.0f);
    }
}

bool OverlapsSquare(const OstrakOccluder& o, float x0, float z0, float x1, float z1)
{
    return o.Right >= x0 && o.Top >= z0 && o.Left <= x1 && o.Bottom <= z1;
}

void AddLine(const Vector& p, const Vector& q, DynArray<OstrakFieldOfVision::Segment>& out)
{
    if (p.x == q.x && p.z == q.z)
        return;
    out.Add(OstrakFieldOfVision::Segment{p.x, p.z, q.x, q.z});
}

Vector Along(const Vector& p, const Vector& q, float t)
{
    return Vector(p.x + t * (q.x - p.x), 0.0f, p.z + t * (q.z - p.z), 1.0f);
}

// Needs a scene, which TestSightLine checks first. Walls are tried before doors, so a line stopped
// by a wall returns without touching peepHit. The flag is only ever set to true here, so the
// caller must clear it beforehand, and it can be true even when another door then blocks the line.
bool TestSightLineUntimed(const SightSegment& s, bool* peepHit, Vector* hitPoint)
{
    float nearest = FLT_MAX;
    bool blocked = false;
    Vector p, q, hit;
    for (const OstrakOccluder& o : gOstrakScene->GetStaticOccluders())
    {
        if (!s.Overlaps(o))
            continue;
        MiddleLine(o, p, q);
        if (!OstrakFieldOfVision::IntersectSegments(s.From, s.To, p, q, &hit))
            continue;
        // Without a hit point to fill, one hit settles the answer. With one, the loop has to go
        // on, since occluders are not visited in order of distance.
        if (!hitPoint)
            return false;
        blocked = true;
        KeepNearest(s, hit, nearest, hitPoint);
    }
    if (blocked)
        return false;
    for (const OstrakOccluder& o : gOstrakScene->GetDynamicOccluders())
    {
        if (!o.Enabled || !s.Overlaps(o))
            continue;
        MiddleLine(o, p, q);
        if (!OstrakFieldOfVision::IntersectSegments(s.From, s.To, p, q, &hit))
            continue;
        if (o.Peep && peepHit)
        {
            *peepHit = true;
            continue;
        }
        if (!hitPoint)
            return false;
        blocked = true;
        KeepNearest(s, hit, nearest, hitPoint);
    }
    return !blocked;
}
}  // namespace

OstrakFieldOfVision::~OstrakFieldOfVision()
{
    // Nothing is freed here: the release command must already have run on the render thread when
    // the object is destroyed.
    BR_ASSERT(!_RoomVertexBuffer && !_RoomVertexDeclaration && !_RoomPipelineStateBlend && !_RoomPipelineStateNoBlend &&
              !_RoomPipelineStateDarken);
    BR_ASSERT(!_FOVPipelineState && !_FOVVertexDeclaration && !_FOVDepthStencilState && !_FOVCompositionPipelineState &&
              !_FOVCompositionDepthStencilState && !_FOVFillPipelineState);
}

void OstrakFieldOfVision::Init()
{
    // Records that creation was requested; the device objects exist only after the render thread
    // has run the command.
    Initialized = true;
    QueueRenderCommand(COMMAND_CREATE_RESOURCES, 0);
}

void OstrakFieldOfVision::ReleaseResources()
{
    RoomQuads.Reset();
    Initialized = false;
    QueueRenderCommand(COMMAND_RELEASE_RESOURCES, 0);
}

void OstrakFieldOfVision::ReleaseRoomGeometry()
{
    RoomQuads.Reset();
    QueueRenderCommand(COMMAND_RELEASE_ROOMS, 0);
}

void OstrakFieldOfVision::SetEnabled(bool enabled, bool inShelter)
{
    // Queued ahead of SubmitRoomQuads so that the release applies to the old quads and not to the
    // new ones.
    QueueRenderCommand(COMMAND_RELEASE_ROOMS, 0);
    // Has to be set before SubmitRoomQuads, which reads it and submits an empty set when the
    // overlay is off.
    Enabled = enabled;
    InShelter = inShelter;
    SubmitRoomQuads();
    GameConsole::Print(1, 4, "Field of vision: %s %s, %d dark room(s) of %d", enabled ? "on" : "off",
                       inShelter ? "in the shelter" : "at a location", RoomQuads.Size(),
                       gOstrakScene ? gOstrakScene->GetRooms().Size() : 0);
    RenderTaskWriter command = QueueRenderCommand(COMMAND_SET_POSTPROCESS, 2);
    command.PutBool(enabled);
    command.PutBool(inShelter);
}

void OstrakFieldOfVision::SubmitRoomQuads()
{
    RoomQuads.Reset();
    // Counts attempts: it goes up before the allocation and the queueing, either of which can
    // still fail.
    ++Submissions;
    if (Enabled && gOstrakScene)
    {
        for (const OstrakSceneRoom& room : gOstrakScene->GetRooms())
        {
            if (room.Discovered || room.Lit)
                continue;
            const Vector& min = room.Box.Min;
            const Vector& max = room.Box.Max;
            RoomQuads.Add(RoomQuad{{min.x, min.z, max.x, min.z, max.x, max.z, min.x, max.z}});
        }
    }
    // The render thread takes over a copy of the quads.
    const uint32_t count = static_cast<uint32_t>(RoomQuads.Size());
    float* data = nullptr;
    // With no dark rooms the command is still sent, with count 0 and a null pointer, so that the
    // render thread learns that none are left.
    if (count)
    {
        data = static_cast<float*>(CountedMalloc(count * sizeof(RoomQuad)));
        if (!data)
            return;
        std::memcpy(data, RoomQuads.GetData(), count * sizeof(RoomQuad));
    }
    // The payload is a 4-byte count and an 8-byte pointer.
    RenderTaskWriter writer = QueueRenderCommand(COMMAND_SET_ROOM_QUADS, 12);
    // The buffer was not handed over, so it still belongs to this method.
    if (!writer.IsValid())
    {
        MemoryFree(data);
        return;
    }
    writer.Put(count).PutPointer(data);
}

void OstrakFieldOfVision::Update()
{
    if (!gOstrakScene)
        return;
    // Rooms are discovered whether or not this holds. While it is false no quads are resubmitted,
    // and rooms found meanwhile drop out at the next submission.
    const bool drawn =
        Enabled && (gOstrakMainParams.DrawFieldOfVision || gOstrakMainParams.DrawFieldOfVisionInShelter);
    // A reference, because Discovered must be stored in the scene itself, where SubmitRoomQuads
    // reads it.
    DynArray<OstrakSceneRoom>& rooms = gOstrakScene->GetRooms();
    bool discovered = false;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller)
            continue;
        Vector eye = dweller->GetGlobalPosition();
        eye.z += 2.0f;
        if (drawn)
            dweller->GetEyePosition(eye);  // the eye's own place where the dweller has one
        const float range = AskSenseRange(dweller);
        if (drawn)
        {
            // Each dweller overwrites the one before, so the last one present wins. With no
            // dweller at all, the values of an earlier frame stay.
            EyePosition = eye;
            SenseRange = range;
        }
        const int room = gOstrakScene->FindRoomIndexAt(eye.x, eye.z);
        if (room >= 0 && !rooms[room].Discovered)
        {
            rooms[room].Discovered = true;
            discovered = true;
        }
    }
    if (drawn)
    {
        // The render thread builds the polygon from what the game sees now:
        // the last dweller's eye and the lines within its reach.
        Snapshot* snapshot = new Snapshot();
        snapshot->Eye = EyePosition;
        snapshot->Range = SenseRange;
        // This also advances the opening of the peep holes, so a second call in the same frame
        // would open them twice as fast.
        CollectLines(EyePosition, SenseRange, gGame.SmoothGameplayTimer.GetElapsedGameTime(),
                     gGame.SmoothGameplayTimer.GetGameTime().ToSeconds(), snapshot->Lines);
        // Once queued, the snapshot belongs to the render thread; if the queue refuses it, it is
        // deleted here.
        RenderTaskWriter writer = QueueRenderCommand(COMMAND_SNAPSHOT, 8);
        if (writer.IsValid())
            writer.PutPointer(snapshot);
        else
            delete snapshot;
    }
    // Done after the loop, so several discoveries in one frame cost a single submission.
    if (drawn && discovered)
        SubmitRoomQuads();
}

// Solves for t along u-v and w along p-q with cross products. For u (0,0), v (4,0), p (1,-1), q
// (1,1) in x and z, d is 8, t is 2/8 = 0.25 and w is 4/8 = 0.5, so they meet at (1,0).
int OstrakFieldOfVision::IntersectSegments(const Vector& u, const Vector& v, const Vector& p, const Vector& q,
                                           Vector* point)
{
    const float rx = v.x - u.x, rz = v.z - u.z;
    const float sx = q.x - p.x, sz = q.z - p.z;
    const float d = rx * sz - sx * rz;
    const float tNumerator = sx * (u.z - p.z) - (u.x - p.x) * sz;
    const float uNumerator = rx * (u.z - p.z) - (u.x - p.x) * rz;
    if (std::fabs(d) >= 1e-5f)
    {
        const float t = tNumerator / d;
        const float w = uNumerator / d;
        // Written as a negated range check so that a NaN counts as no hit.
        if (!(t > -0.001f && t < 1.001f && w > -0.001f && w < 1.001f))
            return 0;
        if (point)
            *point = Vector(u.x + t * rx, 0.0f, u.z + t * rz, 1.0f);
        return 1;
    }
    // Parallel lines that lie apart leave a numerator other than zero.
    if (tNumerator != 0.0f || uNumerator != 0.0f)
        return 0;
    // Collinear: where u and v lie along p-q. A wall of no length hides nothing.
    float a, b;
    // Measures along x unless p-q has no extent there, then along z, which avoids dividing by
    // zero.
    if (sx != 0.0f)
    {
        a = (u.x - p.x) / sx;
        b = (v.x - p.x) / sx;
    }
    else if (sz != 0.0f)
    {
        a = (u.z - p.z) / sz;
        b = (v.z - p.z) / sz;
    }
    else
        return 0;
    float lo = a < b ? a : b;
    float hi = a < b ? b : a;
    if (lo > 1.0f || hi < 0.0f)
        return 0;
    // Clamps the overlap to p-q. With p at x 0, q at 4, u at 2 and v at 6, a is 0.5 and b is 1.5;
    // the overlap runs from 0.5 to 1, giving the point x = 4 and the result 2. With u at 4 only
    // the end touches, and the result is 1.
    lo = lo < 0.0f ? 0.0f : lo;
    hi = hi > 1.0f ? 1.0f : hi;
    const float at = lo == hi ? lo : hi;
    if (point)
        *point = Vector(p.x + at * sx, 0.0f, p.z + at * sz, 1.0f);
    // The sight and fall tests take either value as a hit, while InsertOccluder leaves a boundary
    // segment alone when it gets 2.
    return lo == hi ? 1 : 2;
}

void OstrakFieldOfVision::CollectLines(const Vector& eye, float range, float elapsedGameplay, float gameplaySeconds,
                                       DynArray<Segment>& out)
{
    out.Reset();
    if (!gOstrakScene)
        return;
    // Must match the outer square in BuildVisibility; a smaller reach here would drop walls that
    // lie inside that square.
    const float r = 3.0f * range;
    const float x0 = eye.x - r, x1 = eye.x + r, z0 = eye.z - r, z1 = eye.z + r;
    Vector p, q;
    for (const OstrakOccluder& o : gOstrakScene->GetStaticOccluders())
    {
        if (!OverlapsSquare(o, x0, z0, x1, z1))
            continue;
        MiddleLine(o, p, q);
        AddLine(p, q, out);
    }
    const OstrakMainParams& params = gOstrakMainParams;
    for (OstrakOccluder& o : gOstrakScene->GetDynamicOccluders())
    {
        // Peep doors skipped here do not advance either: their PeepTime stands still until they
        // are enabled and within reach.
        if (!o.Enabled || !OverlapsSquare(o, x0, z0, x1, z1))
            continue;
        MiddleLine(o, p, q);
        if (!o.Peep)
        {
            AddLine(p, q, out);
            continue;
        }
        // A peep hole: its width grows from the start width to the complete
        // one over the change time, and it sways along the line.
        const float changeTime = params.PeepWidthChangeTime;
        o.PeepTime = std::fmin(o.PeepTime + elapsedGameplay, changeTime);
        // A change time of zero means fully open at once and avoids the division.
        const float opened = changeTime > 0.0f ? o.PeepTime / changeTime : 1.0f;
        const float w = params.PeepStartWidth + (params.PeepCompleteWidth - params.PeepStartWidth) * opened;
        // w is half the hole's width and c its centre, both as fractions of the line. The centre
        // swings between start + w and end - w, which keeps the hole inside the range: with a
        // range of 0.2 to 0.8 and w 0.1, c moves from 0.3 to 0.7, and at sine 0 the hole spans 0.4
        // to 0.6.
        const float c = params.PeepRangeStart + w +
                        (params.PeepRangeEnd - params.PeepRangeStart - 2.0f * w) *
                            (0.5f * std::sin(params.PeepSpeed * gameplaySeconds) + 0.5f);
        const float a = std::fmax(c - w, 0.0f);
        const float b = std::fmin(c + w, 1.0f);
        // A hole reaching an end of the line leaves no piece on that side.
        if (a > 0.0f)
            AddLine(p, Along(p, q, a), out);
        if (b < 1.0f)
            AddLine(Along(p, q, b), q, out);
    }
}

// Works like the wall pass of the sight test, without peep or Enabled checks. hitPoint is left
// untouched when the line is clear.
bool OstrakFieldOfVision::TestFallLine(const Vector& from, const Vector& to, Vector* hitPoint) const
{
    if (!gOstrakScene)
        return true;
    SightSegment s;
    s.From = from;
    s.To = to;
    s.MinX = std::fmin(from.x, to.x);
    s.MaxX = std::fmax(from.x, to.x);
    s.MinZ = std::fmin(from.z, to.z);
    s.MaxZ = std::fmax(from.z, to.z);
    float nearest = FLT_MAX;
    bool clear = true;
    Vector p, q, hit;
    for (const OstrakOccluder& o : gOstrakScene->GetFallOccluders())
    {
        if (!s.Overlaps(o))
            continue;
        MiddleLine(o, p, q);
        if (!IntersectSegments(s.From, s.To, p, q, &hit))
            continue;
        if (!hitPoint)
            return false;
        clear = false;
        KeepNearest(s, hit, nearest, hitPoint);
    }
    return clear;
}

bool OstrakFieldOfVision::TestSightLine(const Vector& from, const Vector& to, bool* peepHit, Vector* hitPoint) const
{
    if (!gOstrakScene)
        return true;
    // Started only after the scene check, and the test itself sits in a separate function, so that
    // its early returns all still reach StopTimer.
    gProfiler.StartTimer(PROFILE_LOS, PROFILERTHREAD_GAME);
    SightSegment s;
    s.From = from;
    s.To = to;
    s.MinX = from.x < to.x ? from.x : to.x;
    s.MaxX = from.x < to.x ? to.x : from.x;
    s.MinZ = from.z < to.z ? from.z : to.z;
    s.MaxZ = from.z < to.z ? to.z : from.z;
    const bool clear = TestSightLineUntimed(s, peepHit, hitPoint);
    gProfiler.StopTimer(PROFILE_LOS, PROFILERTHREAD_GAME);
    return clear;
}
