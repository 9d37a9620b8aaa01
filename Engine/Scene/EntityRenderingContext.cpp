/*
 * Keeps the renderer's copy of an entity current by turning each game-side setter into a command
 * number plus raw payload bytes. Setters call Post, which either writes the command to the render
 * task stream, to be unpacked by HandleTask, or calls Apply directly; both paths end in Apply,
 * which checks the payload size before changing fields. Transform changes then flow into
 * UpdateGrid and RefreshLightProbe, which read World and LocalBounds, so these must be stored
 * first. Cells records where the context is registered, and both UpdateGrid and the destructor
 * rely on it to find the entries to remove.
 */
#include "Engine/Scene/EntityRenderingContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/HDRColor.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

namespace
{
// Travels as one block of bytes, so Post's size and the size Apply checks are both sizeof this
// struct; a new field needs filling in SetTransform and reading in Apply.
struct TransformPayload
{
    Matrix World;
    Matrix InverseWorld;
    BoundingBox4 LocalBounds;
    uint8_t Mirrored;
};
}  // namespace

void BuildRenderGrid(const BoundingBox4& worldBox, float cellSize)
{
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
    {
        gBrenilRenderer.CreateSceneSubdivisionGrid(worldBox, cellSize);
        return;
    }
    _RendererSceneSubdivisionGrid.Create(worldBox, cellSize);
}

// ---------------------------------------------------------------------------
// Construction (game thread)

EntityRenderingContext::EntityRenderingContext()
{
    std::memset(static_cast<void*>(&LightProbe), 0, sizeof(LightProbe));
    for (Vector& v : LightProbe.Colors)
        v = Vector(1.0f, 1.0f, 1.0f, 0.0f);
    RandomId = static_cast<uint32_t>(std::rand());
}

// Reads the owner directly instead of through commands, and tolerates a null owner or template by
// leaving the defaults. The grid is not joined here: Cells is first filled by a later Refresh or
// transform update.
EntityRenderingContext::EntityRenderingContext(uint32_t ownerIndex, const Entity* owner,
                                               const EntityTemplate* entityTemplate, uint32_t renderFlags)
    : EntityRenderingContext()
{
    OwnerIndex = ownerIndex;
    RenderFlags = renderFlags;
    // Moves bit 0x4 of the render flags down to bit 0x2 and drops the rest: 0x24 gives 2, 0x20
    // gives 0.
    DerivedFlag = (renderFlags >> 1) & 2;
    if (entityTemplate)
    {
        WireframeColor = entityTemplate->WireframeColor.ToLinearVector();
        FaceCameraMode = entityTemplate->FaceCameraMode;
        FaceCameraOffset = entityTemplate->FaceCameraOffset;
    }
    if (!owner)
        return;
    World = owner->GetGlobalLocationMatrix();
    InverseWorld.InverseFrom(World);
    LocalBounds = owner->GetLocalBoundingBox();
    HasBounds = true;
    const uint8_t pass = owner->GetRenderingPass();
    // Owner passes 0 to 3 are stored as 1 to 4, and anything larger falls back to 1. The value 0
    // is never produced here; it arises when CopyRenderingPass is given null.
    RenderingPass = pass <= 3 ? pass + 1u : 1u;
    BlockingMask = owner->GetBlockRenderingMask();
    MinimumQualityLevel = owner->GetMinimumQualityLevel();
    Layer = owner->GetLayer();
    Mirrored = (owner->GetEnforcedRenderingFlags() & ENTITYRENDERFLAG_MIRRORED) != 0;
    Hidden = (owner->GetFlags() & (ENTITYFLAG_HIDDEN | ENTITYFLAG_DISABLE_UPDATE)) != 0;
    RandomId = owner->GetRandomId();
    // The owner chooses the source: the template's offset, or 0 when there is no template, against
    // its own offset.
    SortOffset = owner->GetSortOffsetFromTemplate() ? (entityTemplate ? entityTemplate->SortOffset : 0.0f)
                                                    : owner->GetSortOffset();
    SortDistanceMultiplier = owner->GetCameraDistanceSortOffsetMultiplier();
}

EntityRenderingContext::~EntityRenderingContext()
{
    // Grid entries hold this pointer, so they must go before the object does. X1 and Z1 are
    // exclusive, and the removal is skipped when the grid has no cells.
    if (!Cells.IsEmpty() && _RendererSceneSubdivisionGrid.HasCells())
        for (int32_t cz = Cells.Z0; cz < Cells.Z1; ++cz)
            for (int32_t cx = Cells.X0; cx < Cells.X1; ++cx)
                _RendererSceneSubdivisionGrid.RemoveEntry(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz), this);
    Cells.Clear();
    InvalidateSafePointers();
}

// ---------------------------------------------------------------------------
// Commands (game thread)

void EntityRenderingContext::Post(uint32_t command, const void* payload, uint32_t size)
{
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
    {
        // The 12 bytes are the 8-byte context pointer and the 4-byte size, so a one-byte layer
        // command takes 13. The setters pass addresses of locals and parameters, so the payload
        // must be in the stream before Post returns.
        RenderTaskWriter writer = gBrenilRenderer.BeginCall(&EntityRenderingContext::HandleTask, command, 12 + size);
        writer.PutPointer(this).Put<uint32_t>(size);
        if (size)
            writer.PutBytes(payload, size);
        return;
    }
    // No render thread takes tasks: this thread is the context's only user.
    Apply(command, static_cast<const uint8_t*>(payload), size);
}

// Reads the fields in the order Post wrote them, with the command number arriving as the task
// argument.
void EntityRenderingContext::HandleTask(BrenilRenderer* renderer, uint32_t argument, RenderTaskStream& stream)
{
    (void)renderer;
    EntityRenderingContext* context = stream.GetPointer<EntityRenderingContext>();
    const uint32_t size = stream.Get<uint32_t>();
    const uint8_t* payload = size ? stream.Take(size) : nullptr;
    // A null payload is valid only with size 0, as for Refresh and Release. The checks come before
    // the context is dereferenced.
    if (stream.HasFailed() || !context || (size && !payload))
    {
        stream.Fail();
        return;
    }
    // The context may have been deleted by Apply, so only the returned value is used from here on.
    if (!context->Apply(argument, payload, size))
        stream.Fail();
}

void EntityRenderingContext::Refresh() { Post(CONTEXTCOMMAND_REFRESH, nullptr, 0); }

void EntityRenderingContext::CopyRenderingPass(const EntityRenderingContext* other)
{
    // Widened to 64 bits so that the payload size does not depend on the platform's pointer size.
    // The other context is read when the command is applied, so it must still be alive then and
    // its pass at that moment is the one copied.
    const uint64_t pointer = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(other));
    Post(CONTEXTCOMMAND_COPYRENDERINGPASS, &pointer, sizeof(pointer));
}

// On the inline path the deletion happens inside this call, which is why Post touches no member
// after Apply.
void EntityRenderingContext::Release() { Post(CONTEXTCOMMAND_RELEASE, nullptr, 0); }

void EntityRenderingContext::SetTransform(const Matrix& world, const Matrix& inverseWorld, bool mirrored,
                                          const BoundingBox4& localBounds)
{
    TransformPayload payload;
    // Clears the padding after Mirrored too, since the whole struct is sent as bytes.
    std::memset(static_cast<void*>(&payload), 0, sizeof(payload));
    payload.World = world;
    payload.InverseWorld = inverseWorld;
    payload.LocalBounds = localBounds;
    payload.Mirrored = mirrored ? 1 : 0;
    Post(CONTEXTCOMMAND_SETTRANSFORM, &payload, sizeof(payload));
}

void EntityRenderingContext::SetLayer(uint8_t layer) { Post(CONTEXTCOMMAND_SETLAYER, &layer, 1); }

void EntityRenderingContext::SetWireframeColor(const Vector& linearColor)
{
    Post(CONTEXTCOMMAND_SETWIREFRAMECOLOR, &linearColor, sizeof(Vector));
}

void EntityRenderingContext::SetColorMultiplier(const Vector& color)
{
    Post(CONTEXTCOMMAND_SETCOLORMULTIPLIER, &color, sizeof(Vector));
}

void EntityRenderingContext::SetVisible(bool visible)
{
    const uint8_t value = visible ? 1 : 0;
    Post(CONTEXTCOMMAND_SETVISIBLE, &value, 1);
}

// ---------------------------------------------------------------------------
// Render thread

bool EntityRenderingContext::Apply(uint32_t command, const uint8_t* payload, uint32_t size)
{
    switch (command)
    {
    case CONTEXTCOMMAND_REFRESH:
        UpdateGrid();
        RefreshLightProbe();
        return true;
    case CONTEXTCOMMAND_COPYRENDERINGPASS:
    {
        if (size != sizeof(uint64_t))
            return false;
        uint64_t pointer = 0;
        // Copied out because bytes in the stream need not be aligned for a 64-bit read.
        std::memcpy(&pointer, payload, sizeof(pointer));
        const auto* other = reinterpret_cast<const EntityRenderingContext*>(static_cast<uintptr_t>(pointer));
        RenderingPass = other ? other->RenderingPass : 0;
        return true;
    }
    case CONTEXTCOMMAND_RELEASE:
        DeleteOnRenderThread();
        return true;
    case CONTEXTCOMMAND_SETTRANSFORM:
    {
        if (size != sizeof(TransformPayload))
            return false;
        TransformPayload t;
        std::memcpy(static_cast<void*>(&t), payload, sizeof(t));
        World = t.World;
        InverseWorld = t.InverseWorld;
        Mirrored = t.Mirrored != 0;
        LocalBounds = t.LocalBounds;
        HasBounds = true;
        // Must follow the stores above: the cell range comes from LocalBounds transformed by
        // World.
        UpdateGrid();
        RefreshLightProbe();
        return true;
    }
    case CONTEXTCOMMAND_SETLAYER:
        if (size != 1)
            return false;
        Layer = payload[0];
        return true;
    case CONTEXTCOMMAND_SETWIREFRAMECOLOR:
        if (size != sizeof(Vector))
            return false;
        std::memcpy(static_cast<void*>(&WireframeColor), payload, sizeof(Vector));
        return true;
    case CONTEXTCOMMAND_SETCOLORMULTIPLIER:
    {
        if (size != sizeof(Vector))
            return false;
        Vector color;
        std::memcpy(static_cast<void*>(&color), payload, sizeof(Vector));
        SetColorMultiplierNow(color);
        return true;
    }
    case CONTEXTCOMMAND_SETVISIBLE:
        if (size != 1)
            return false;
        Hidden = payload[0] == 0;
        return true;
    default:
        // An unknown command asserts but returns true, so it does not fail the stream as a wrong
        // size does.
        BR_ASSERT(false);
        return true;
    }
}

// Color keeps the value as given, while LinearColor may be converted: a channel of 0.5 becomes
// about 0.218 and alpha is copied unchanged.
void EntityRenderingContext::SetColorMultiplierNow(const Vector& color)
{
    Color = color;
    // The opposite sense of HDRColor::ToLinearVector: raised while the
    // colour-space switch is off.
    if (SceneLightingModeSet)
        LinearColor = color;
    else
        LinearColor = Vector(powf(color.x, 2.2f), powf(color.y, 2.2f), powf(color.z, 2.2f), color.w);
}

void EntityRenderingContext::SetWorldMatrixNow(const Matrix& world, bool mirrored)
{
    World = world;
    Mirrored = mirrored;
    FaceCameraMode = 0;
    UpdateGrid();
    RefreshLightProbe();
}

void EntityRenderingContext::Gather(const Vector& tint, uint32_t flags, uint32_t technique)
{
    LastGatheredFrame = gBrenilRenderer.GetExecutedFrameCounter();
    if (!FaceCameraMode)
    {
        GatherRenderTasks(World, tint, flags, technique);
        return;
    }
    // Billboards turn towards the render thread's camera of this frame.
    Matrix faced;
    // Built from World into a local each time, so World keeps its own orientation and successive
    // turns do not add up.
    Matrix::BuildFaceCamera(faced, World, FaceCameraMode, gBrenilRenderer.GetCameraState().CameraToWorld,
                            FaceCameraOffset);
    GatherRenderTasks(faced, tint, flags, technique);
}

void EntityRenderingContext::RefreshLightProbe()
{
    if (!(RenderFlags & CONTEXTRENDERFLAG_LIGHTPROBE))
        return;
    // The first sample is taken wherever the context stands; later ones only
    // when it moved.
    gSceneParameters.GetLightProbe(LightProbe, LocalBounds, World, LightProbeSampled ? 0u : 1u);
    LightProbeSampled = true;
}

// Touches only the cells that differ between the old and new range. With old X 2 to 5 and new X 4
// to 7, ends exclusive, the walk covers 2 to 6: cells 2 and 3 are left, 4 is untouched, 5 and 6
// are joined.
void EntityRenderingContext::UpdateGrid()
{
    RendererSceneSubdivisionGrid& grid = _RendererSceneSubdivisionGrid;
    if ((RenderFlags & CONTEXTRENDERFLAG_NOGRID) || !grid.HasCells())
        return;
    BoundingBox4 worldBox;
    worldBox.Transform3D(LocalBounds, World);
    const GridCellRange range = grid.ComputeRange(worldBox);
    if (range == Cells)
    {
        // The hook also runs when the range is unchanged, because the context may have moved
        // within the same cells.
        OnGridCellsChanged();
        return;
    }
    const GridCellRange old = Cells;
    // An empty range contributes no coordinates, so it cannot stretch the area walked.
    const int32_t x0 = old.IsEmpty() ? range.X0 : (range.IsEmpty() ? old.X0 : std::min(old.X0, range.X0));
    const int32_t x1 = old.IsEmpty() ? range.X1 : (range.IsEmpty() ? old.X1 : std::max(old.X1, range.X1));
    const int32_t z0 = old.IsEmpty() ? range.Z0 : (range.IsEmpty() ? old.Z0 : std::min(old.Z0, range.Z0));
    const int32_t z1 = old.IsEmpty() ? range.Z1 : (range.IsEmpty() ? old.Z1 : std::max(old.Z1, range.Z1));
    for (int32_t cz = z0; cz < z1; ++cz)
        for (int32_t cx = x0; cx < x1; ++cx)
        {
            const bool inOld = !old.IsEmpty() && old.Contains(cx, cz);
            const bool inNew = !range.IsEmpty() && range.Contains(cx, cz);
            if (inNew && !inOld)
                grid.AddEntry(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz), OwnerIndex, this, Value);
            else if (inOld && !inNew)
                grid.RemoveEntry(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz), this);
        }
    // Stored only after the loop, which still compares against the old range. From here Cells
    // again matches the registrations exactly.
    Cells = range;
    if (Cells.IsEmpty())
        Cells.Clear();
    OnGridCellsChanged();
}
