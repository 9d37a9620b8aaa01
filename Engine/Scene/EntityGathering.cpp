#include "Engine/Scene/EntityGathering.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/BoundingBox4.h"
#include "Core/Memory.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/Profiler.h"

namespace
{
// One bit per reusable id: an entity listed in several cells is seen once.
struct VisitedSet
{
    uint32_t Bits[EntityManager::MAX_ENTITIES / 32] = {};

    // True the first time an id is seen; ids out of range are never accepted.
    bool Visit(uint32_t id)
    {
        if (!BR_CHECK(id < EntityManager::MAX_ENTITIES))
            return false;
        const uint32_t bit = 1u << (id & 31);
        if (Bits[id >> 5] & bit)
            return false;
        Bits[id >> 5] |= bit;
        return true;
    }
};

// The dense box against the view: false when it lies wholly behind a plane;
// `inside` says whether it lies wholly in front of every plane (a box with a
// NaN is not inside).
bool CullingBoxInView(const BoundingBox4& box, const Vector* planes, bool& inside)
{
    inside = true;
    for (int i = 0; i < 6; ++i)
    {
        const Vector& q = planes[i];
        float nearest = 0.0f, farthest = 0.0f;
        for (int j = 0; j < 4; ++j)
        {
            const bool positive = q[j] > 0.0f;
            farthest += q[j] * (positive ? box.Max[j] : box.Min[j]);
            nearest += q[j] * (positive ? box.Min[j] : box.Max[j]);
        }
        if (farthest < 0.0f)
            return false;
        if (!(nearest >= 0.0f))
            inside = false;
    }
    return true;
}

bool LayerBitSet(const uint32_t mask[LAYER_MASK_WORDS], uint8_t layer)
{
    return (mask[layer >> 5] >> (layer & 31)) & 1u;
}

// Flags that keep the gathering out of the renderer.
const uint32_t NoGatheringFlags = RENDERFLAG_NOGATHERING | RENDERFLAG_NOGATHERINGA | RENDERFLAG_NOGATHERINGB;
const uint32_t PostPassEntityFlags = ENTITYFLAG_PREFSEPOSTPASS | ENTITYFLAG_POSTFSE;

// The camera the Game's camera controller last handed to the renderer, the
// renderer's quality level (the configured one before the engine runs) and
// its frame counter.
void DefaultViewSource(GatheringView& view)
{
    if (const GameCameraController* camera = gGame.CameraController)
        view.SetFromCamera(camera->GetCameraViewMatrix(), camera->GetCameraProjectionMatrix());
    else
        view.SetFromCamera(Matrix::ONE, Matrix::ONE);
    uint32_t quality = GFXQUALITY_MEDIUM;
    if (gBrenilEngine.IsInitialized())
        quality = gBrenilRenderer.GetComputedScreenLayout().QualityLevel;
    else if (const EngineConfig* config = gBrenilEngine.GetConfig())
        quality = config->RendererConfig.GFXQualityLevel;
    view.QualityLevel = static_cast<uint8_t>(quality > 255 ? 255 : quality);
    view.FrameCounter = gBrenilRenderer.GetScheduledFrameCounter();
}

GatheringView::Source gViewSource = &DefaultViewSource;
GatheringView gLastView;
}  // namespace

// ---------------------------------------------------------------------------
// GatheringView

void GatheringView::SetFromCamera(const Matrix& view, const Matrix& projection)
{
    static const Vector ClipPlanes[6] = {Vector(0, 0, 1, 0),  Vector(0, 0, -1, 1), Vector(-1, 0, 0, 1),
                                         Vector(1, 0, 0, 1),  Vector(0, -1, 0, 1), Vector(0, 1, 0, 1)};
    Matrix viewProjection, transposed, inverse;
    viewProjection.Mul(projection, view);  // view first
    transposed.Transpose(viewProjection);
    for (int i = 0; i < 6; ++i)
        Planes[i].TransformPlane(transposed, ClipPlanes[i]);

    // The x-z box around the eight corners of the clip volume (depth 0..1).
    inverse.InverseFrom(viewProjection);
    MinX = MinZ = FLT_MAX;
    MaxX = MaxZ = -FLT_MAX;
    for (int corner = 0; corner < 8; ++corner)
    {
        Vector p((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : 0.0f, 1.0f);
        p.TransformHomogen(inverse);
        MinX = p.x < MinX ? p.x : MinX;
        MaxX = p.x > MaxX ? p.x : MaxX;
        MinZ = p.z < MinZ ? p.z : MinZ;
        MaxZ = p.z > MaxZ ? p.z : MaxZ;
    }
}

void GatheringView::SetSource(Source source) { gViewSource = source ? source : &DefaultViewSource; }

const GatheringView& GatheringView::GetLast() { return gLastView; }

// ---------------------------------------------------------------------------
// Gathering

void EntityManager::SetCullingBox(uint32_t reusableId, const BoundingBox4& worldBox)
{
    if (!BR_CHECK(reusableId < MAX_ENTITIES))
        return;
    if (CullingBoxes.Size() == 0)
        CullingBoxes.Resize(static_cast<int>(MAX_ENTITIES));
    // Widened by far more than the rounding of the exact test, which works
    // in the entity's own space: the box only turns down what lies clearly
    // outside, and the exact test decides the rest.
    BoundingBox4& box = CullingBoxes[static_cast<int>(reusableId)];
    box = worldBox;
    for (int i = 0; i < 3; ++i)
    {
        const float reach = std::max(std::fabs(worldBox.Min[i]), std::fabs(worldBox.Max[i]));
        const float margin = 0.01f + 0.0001f * reach;
        box.Min[i] -= margin;
        box.Max[i] += margin;
    }
    box.Min.w = box.Max.w = 1.0f;
}

void EntityManager::PrefetchForCulling(const Entity* e)
{
    // The flags, mask, quality and layer share the first line; the matrix
    // and the box are read only for an entity the view's edge crosses.
    __builtin_prefetch(&e->Flags);
}

void EntityManager::PrefetchForRendering(const Entity* e)
{
    __builtin_prefetch(e);  // the class's table of virtual functions
    __builtin_prefetch(&e->Flags);
    __builtin_prefetch(&e->LastRenderedFrame, 1);
    __builtin_prefetch(&e->RenderingContext);
}

void EntityManager::GatherVisibleEntities(bool editorLayers, uint32_t renderFlags, uint32_t viewBlockMask)
{
    GatheringView view;
    gViewSource(view);
    GatherVisibleEntities(view, editorLayers, renderFlags, viewBlockMask);
}

void EntityManager::GatherVisibleEntities(const GatheringView& view, bool editorLayers, uint32_t renderFlags,
                                          uint32_t viewBlockMask)
{
    gProfiler.StartTimer(PROFILE_CULLING, PROFILERTHREAD_GAME);
    BR_ASSERT(VisibleEntities.Size()==0);
    gLastView = view;

    BoundingBox4 viewBox(Vector(view.MinX, 0.0f, view.MinZ, 1.0f), Vector(view.MaxX, 0.0f, view.MaxZ, 1.0f));
    const GridCellRange range = Grid.ComputeRange(viewBox);

    uint32_t layerMask[LAYER_MASK_WORDS];
    std::memset(layerMask, 0, sizeof(layerMask));
    if (LayerSystem)
    {
        if (editorLayers)
            LayerSystem->GetShownLayersMask(layerMask);
        else
            LayerSystem->GetInGameLayersMask(layerMask);
    }
    uint32_t exclusion = ENTITYFLAG_HIDDEN;
    if ((renderFlags & RENDERFLAG_SPECIALPASS) && LayerSystem)
    {
        uint32_t frozen[LAYER_MASK_WORDS];
        LayerSystem->GetFrozenLayersMask(frozen);
        for (uint32_t i = 0; i < LAYER_MASK_WORDS; ++i)
            layerMask[i] &= ~frozen[i];
        exclusion = 0x800012;
    }

    VisitedSet visited;
    for (int32_t cx = range.X0; cx < range.X1; ++cx)
    {
        for (int32_t cz = range.Z0; cz < range.Z1; ++cz)
        {
            const SimpleSubdivisionGridCell* cell = Grid.GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz));
            if (!cell || !cell->Box.IntersectsPlanes(view.Planes))
                continue;
            const SimpleSubdivisionGridEntry* entries = cell->SecondaryEntries.GetData();
            const int count = cell->SecondaryEntries.Size();
            for (int i = 0; i < count; ++i)
            {
                // Entities lie scattered in memory: a scene of thousands
                // outgrows the caches, and each test would wait for its
                // entity. The entities a few entries on are fetched meanwhile.
                if (i + GatherPrefetchDistance < count)
                {
                    const SimpleSubdivisionGridEntry& ahead = entries[i + GatherPrefetchDistance];
                    PrefetchForCulling(ahead.Ent);
                    if (ahead.ReusableId < MAX_ENTITIES)
                        __builtin_prefetch(&CullingBoxes[static_cast<int>(ahead.ReusableId)]);
                }
                const SimpleSubdivisionGridEntry& entry = entries[i];
                if (!visited.Visit(entry.ReusableId))
                    continue;
                // The dense box first: what lies clearly out of view is
                // turned down without reading the entity, and what lies
                // wholly inside (the box holds the placed entity's box, with
                // a margin far above the exact test's rounding) needs no
                // exact test, which would read the entity's matrix and box.
                bool inside = false;
                if (!CullingBoxInView(CullingBoxes[static_cast<int>(entry.ReusableId)], view.Planes, inside))
                    continue;
                Entity* e = entry.Ent;
                if (LayerBitSet(layerMask, e->Layer) && !(e->Flags & exclusion) &&
                    (inside || e->LocalBoundingBox.IntersectsTransformed(view.Planes, e->GlobalLocationMatrix)) &&
                    !(e->BlockRenderingMask & viewBlockMask) && e->MinimumQualityLevel <= view.QualityLevel)
                    VisibleEntities.Add(e);
            }
        }
    }
    gProfiler.StopTimer(PROFILE_CULLING, PROFILERTHREAD_GAME);
}

namespace
{
EntityClickHandler gClickHandler = nullptr;
}

void SetEntityClickHandler(EntityClickHandler handler) { gClickHandler = handler; }

void EntityManager::HandleMouseClicks()
{
    for (uint32_t button = LEMB_MIN; button < LEMB_MAX; ++button)
    {
        if (!gGame.Input->IsMouseButtonPressedForTheFirstTime(button))
            continue;
        Vector origin, direction;
        gGame.ScreenPointToWorld(gGame.Input->GetCursorPosition(), origin, direction);
        Vector end = direction;
        end.Mul(100000.0f);
        end.Add(origin);
        end.w = 1.0f;
        for (Entity* e : VisibleEntities)
        {
            if (!(e->Flags & ENTITYFLAG_CLICKABLE) || !gClickHandler)
                continue;
            BoundingBox4 placed;
            placed.Transform3D(e->LocalBoundingBox, e->GlobalLocationMatrix);
            if (placed.CollidesWithSegment3D(origin, end))
                gClickHandler(e);
        }
    }
}

void EntityManager::AnimateVisibleEntities(uint32_t renderFlags, uint32_t viewBlockMask)
{
    const uint32_t viewFlags = (viewBlockMask << 11) & (RENDERFLAG_TACTICALVIEW | RENDERFLAG_TACTICALVIEWEXTENDED);
    // A walk over every visible entity again: past a few thousand they no
    // longer stay in the cache between the walks, and each flag test would
    // wait for its entity.
    const int visibleCount = VisibleEntities.Size();
    for (int i = 0; i < visibleCount; ++i)
    {
        if (i + PrefetchDistance < visibleCount)
            __builtin_prefetch(&VisibleEntities[i + PrefetchDistance]->Flags);
        Entity* e = VisibleEntities[i];
        if (e->Flags & ENTITYFLAG_ANIMATED)
            e->Animate(e->EnforcedRenderingFlags | renderFlags | viewFlags);
    }
}

bool EntityManager::BeginVisibleGathering(uint32_t renderFlags, uint32_t viewBlockMask)
{
    (void)viewBlockMask;  // the tactical-view bits never ask for no gathering
    if (renderFlags & NoGatheringFlags)
        return false;
    gBrenilRenderer.BeginGathering();
    return true;
}

void EntityManager::RenderVisibleEntities(uint32_t renderFlags, uint32_t viewBlockMask, const Vector* renderParameter,
                                          bool gatheringOpen)
{
    uint32_t f = renderFlags;
    if (viewBlockMask & ENTITYBLOCKRENDERINGMASK_TACTICALVIEW)
        f |= RENDERFLAG_TACTICALVIEW | RENDERFLAG_TACTICALVIEWSET;
    const uint32_t r = f | ((viewBlockMask << 11) & RENDERFLAG_TACTICALVIEWEXTENDED);
    const bool gather = !(f & NoGatheringFlags);
    if (gather && !gatheringOpen)
        gBrenilRenderer.BeginGathering();

    // The entities that want their extra pass gather in a list kept between
    // frames (a fresh one would grow anew every frame, and past a few
    // thousand entities each growth maps new pages). A walk started from
    // inside this one finds the list taken and uses one of its own.
    DynArray<Entity*> extra;
    std::swap(extra, ExtraRenderEntities);
    extra.Clear();
    const int visibleCount = VisibleEntities.Size();
    for (int i = 0; i < visibleCount; ++i)
    {
        if (i + PrefetchDistance < visibleCount)
            PrefetchForRendering(VisibleEntities[i + PrefetchDistance]);
        Entity* e = VisibleEntities[i];
        if (e->Flags & PostPassEntityFlags)
            PostPassEntities.Add(e);
        else if (!e->Render(r))
            extra.Add(e);
    }
    if (gather)
        gBrenilRenderer.RenderGathered(renderParameter, r);
    gProfiler.Accumulate(PROFILE_VISIBLEENTITIES, PROFILERTHREAD_GAME, static_cast<float>(VisibleEntities.Size()));
    const int extraCount = extra.Size();
    for (int i = 0; i < extraCount; ++i)
    {
        if (i + PrefetchDistance < extraCount)
            __builtin_prefetch(extra[i + PrefetchDistance]);
        extra[i]->RenderExtra(r);
    }
    extra.Clear();
    if (ExtraRenderEntities.GetMaxSize() == 0)
        std::swap(extra, ExtraRenderEntities);
    if (f & RENDERFLAG_EDITORHELPERS)
        for (Entity* e : VisibleEntities)
            if (!(e->Flags & PostPassEntityFlags))
                e->DebugDraw(r | e->EnforcedRenderingFlags);
}

void EntityManager::RenderPostPass(uint32_t renderFlags, uint32_t unused, uint32_t flagMask, uint32_t flagValue)
{
    (void)unused;
    int count = 0;
    for (Entity* e : PostPassEntities)
        if ((e->Flags & flagMask) == flagValue)
            ++count;
    if (!count)
        return;
    gBrenilRenderer.BeginGathering();
    for (Entity* e : PostPassEntities)
    {
        if ((e->Flags & flagMask) != flagValue)
            continue;
        e->Render(renderFlags);
        if (renderFlags & RENDERFLAG_EDITORHELPERS)
            e->DebugDraw(renderFlags | e->EnforcedRenderingFlags);
    }
    gBrenilRenderer.RenderGathered(nullptr, renderFlags | RENDERFLAG_POSTPASS);
}

void EntityManager::ClearVisibleEntities()
{
    VisibleEntities.Clear();
    PostPassEntities.Clear();
}

// ---------------------------------------------------------------------------
// The nearest flag

Entity* EntityManager::GetNearestFlag(const Vector& position, float radius, Entity* excluded)
{
    return GetNearestFlag(position, excluded, Vector(0.0f, 0.0f, 0.0f, 0.0f), radius, -FLT_MAX);
}

Entity* EntityManager::GetNearestFlag(const Vector& position, Entity* excluded, const Vector& direction, float radius,
                                      float minimumDot)
{
    const BoundingBox4 area(Vector(position.x - radius, 0.0f, position.z - radius, 1.0f),
                            Vector(position.x + radius, 0.0f, position.z + radius, 1.0f));
    const GridCellRange range = Grid.ComputeRange(area);
    const TemplateRegister& types = TemplateRegister::GetInstance();
    VisitedSet visited;
    Entity* nearest = nullptr;
    float best = radius * radius;
    for (int32_t cx = range.X0; cx < range.X1; ++cx)
    {
        for (int32_t cz = range.Z0; cz < range.Z1; ++cz)
        {
            const SimpleSubdivisionGridCell* cell = Grid.GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz));
            if (!cell)
                continue;
            for (const SimpleSubdivisionGridEntry& entry : cell->Entries)
            {
                if (!visited.Visit(entry.ReusableId) || !types.IsA(entry.TypeId, ENTITY_FLAG) || entry.Ent == excluded)
                    continue;
                const Vector& p = entry.Ent->GetGlobalPosition();
                Vector d(p.x - position.x, p.y - position.y, p.z - position.z, 0.0f);
                const float s = d.Dot3(d);
                if (!(s > 0.0001f && s < best))
                    continue;
                d.Mul(1.0f / std::sqrt(s));
                if (d.Dot3(direction) < minimumDot)
                    continue;
                nearest = entry.Ent;
                best = s;
            }
        }
    }
    return nearest;
}

// ---------------------------------------------------------------------------
// Entity render requests

bool Entity::Render(uint32_t renderFlags)
{
    const uint32_t g = EnforcedRenderingFlags | renderFlags;
    LastRenderedFrame = gLastView.FrameCounter;
    if (RequestedFrameRate)
        gGame.RequestFrameRate(static_cast<float>(RequestedFrameRate), 0.0f);
    if (!RenderingContext)
        return RenderWithoutContext(g);
    gBrenilRenderer.RegisterRenderObject(RenderingContext, g);
    if (g & RENDERFLAG_BOUNDSFROMCONTEXT)
        RefreshBoundsFromRenderingContext();
    return true;
}

bool Entity::RefreshBoundsFromRenderingContext()
{
    BoundingBox4 bounds;
    if (!RenderingContext || !RenderingContext->GetBounds(bounds))
        return false;
    SetLocalBoundingBox(bounds);
    return true;
}

// ---------------------------------------------------------------------------
// Line of sight

namespace
{
typedef GridLineOfSightEntry LOSCandidate;

// Kept between queries so that the candidates' storage is allocated once.
DynArray<LOSCandidate> gLOSCandidates;
// As many candidates as there are reusable entity ids.
constexpr uint32_t LOS_CANDIDATE_CAPACITY = 32768;
}  // namespace

namespace
{
// The outward unit normal of the box face nearest to the point.
Vector BoxFaceNormal(const BoundingBox4& box, const Vector& point)
{
    const float distances[6] = {point.x - box.Min.x, box.Max.x - point.x, point.y - box.Min.y,
                                box.Max.y - point.y, point.z - box.Min.z, box.Max.z - point.z};
    int nearest = 0;
    for (int i = 1; i < 6; ++i)
        if (std::fabs(distances[i]) < std::fabs(distances[nearest]))
            nearest = i;
    Vector normal(0.0f, 0.0f, 0.0f, 0.0f);
    const float sign = (nearest & 1) ? 1.0f : -1.0f;
    if (nearest < 2)
        normal.x = sign;
    else if (nearest < 4)
        normal.y = sign;
    else
        normal.z = sign;
    return normal;
}
}  // namespace

Entity* LOSResult::GetEntity() const { return EntityReference.Get() == Ent ? Ent : nullptr; }

void LOSResult::SetEntity(Entity* entity)
{
    Ent = entity;
    EntityReference = entity;
}

bool EntityManager::LOS(const Vector& from, const Vector& to, uint32_t flags, LOSResult& result, uint32_t ignoreMask,
                        Entity* ignored1, Entity* ignored2)
{
    // The entities' own line-of-sight tests of this build take no ignore mask.
    (void)ignoreMask;
    gProfiler.StartTimer(PROFILE_LOS, PROFILERTHREAD_GAME);
    result = LOSResult();
    // The candidates: the entities of the cells along the segment whose own
    // box it enters, once each (none from a start outside the grid).
    if (gLOSCandidates.Size() < int(LOS_CANDIDATE_CAPACITY))
        gLOSCandidates.Resize(int(LOS_CANDIDATE_CAPACITY));
    const uint32_t found = Grid.LineOfSight(from, to, gLOSCandidates.GetData(), LOS_CANDIDATE_CAPACITY);
    gLOSCandidates.Resize(int(found));
    std::sort(gLOSCandidates.begin(), gLOSCandidates.end(),
              [](const LOSCandidate& a, const LOSCandidate& b) { return a.Distance < b.Distance; });

    Vector direction(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f);
    const float length = std::sqrt(direction.Dot3(direction));
    if (length > 0.0f)
        direction.Mul(1.0f / length);
    float best = FLT_MAX;
    bool hit = false;
    for (const LOSCandidate& candidate : gLOSCandidates)
    {
        if (!(best > candidate.Distance))
            break;
        Entity* e = candidate.Ent;
        if (e == ignored1 || e == ignored2)
            continue;
        Vector point = to;
        float distance = candidate.Distance;
        if (e->TestLineOfSight(from, to, flags, &point, &distance))
            continue;  // not hit
        Vector d(point.x - from.x, point.y - from.y, point.z - from.z, 0.0f);
        const float along = d.Dot3(direction);
        if (!(along < best))
            continue;
        result.Result = LOSRESULT_ENTITY;
        result.SetEntity(e);
        result.Point = point;
        hit = true;
        if (flags & LOSFLAG_BINARY)
            break;
        best = along;
    }
    if (hit)
    {
        // The entities' own tests give no surface normal: the outward normal
        // of the face of the entity's world box that the point lies on.
        if (result.Normal.Dot3(result.Normal) == 0.0f && result.Ent)
            result.Normal = BoxFaceNormal(result.Ent->GetWorldBoundingBox(), result.Point);
        const float n = std::sqrt(result.Normal.Dot3(result.Normal));
        if (n > 0.0f)
            result.Normal.Mul(1.0f / n);
    }
    gLOSCandidates.Clear();
    gProfiler.StopTimer(PROFILE_LOS, PROFILERTHREAD_GAME);
    return !hit;
}
