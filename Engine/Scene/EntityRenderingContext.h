// EntityRenderingContext: the render-thread twin of an entity. The game thread
// creates it from its owner (and the owner's template) and from then on only
// sends commands, which travel as sub-commands of render task 40 and are
// applied by the render thread in queue order; the render thread keeps the
// context registered in its own subdivision grid and deletes it after
// Release. While no render thread takes tasks (tools, tests, start-up), the
// commands are applied at once on the calling thread. Kinds that draw derive
// from it and add GatherRenderTasks.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Graphics/GameLightProbeMap.h"
#include "Engine/Scene/SimpleSubdivisionGrid.h"

class BrenilRenderer;
class InstancingManager;
class Entity;
class EntityRenderingContext;
class EntityTemplate;
class RenderTaskStream;

// Render flags given at creation.
enum : uint32_t
{
    CONTEXTRENDERFLAG_NOGRID = 0x1,       // never registered in the render grid
    CONTEXTRENDERFLAG_LIGHTPROBE = 0x20,  // samples the light probe on updates
};

// Sub-commands of the context task.
enum : uint32_t
{
    CONTEXTCOMMAND_REFRESH = 0,
    CONTEXTCOMMAND_COPYRENDERINGPASS = 1,
    CONTEXTCOMMAND_RELEASE = 2,
    CONTEXTCOMMAND_SETTRANSFORM = 3,
    CONTEXTCOMMAND_SETLAYER = 4,
    CONTEXTCOMMAND_SETWIREFRAMECOLOR = 6,
    CONTEXTCOMMAND_SETCOLORMULTIPLIER = 7,
    CONTEXTCOMMAND_SETVISIBLE = 8,
};

// Game thread: (re)lays out the renderer's scene grid
// (_RendererSceneSubdivisionGrid) over the world box, on the render thread in
// queue order (render task 7), or at once while no render thread runs.
void BuildRenderGrid(const BoundingBox4& worldBox, float cellSize);

class EntityRenderingContext : public SafePointerRoot
{
public:
    // Without an owner: index 0, no flags, defaults.
    EntityRenderingContext();
    // Game thread: copies what it keeps of the owner and its template.
    EntityRenderingContext(uint32_t ownerIndex, const Entity* owner, const EntityTemplate* entityTemplate,
                           uint32_t renderFlags);
    // Render thread: leaves every cell of the grid range.
    ~EntityRenderingContext() override;
    EntityRenderingContext(const EntityRenderingContext&) = delete;
    EntityRenderingContext& operator=(const EntityRenderingContext&) = delete;

    // ---- Game thread: commands, applied in queue order by the render thread.
    void Refresh();
    void CopyRenderingPass(const EntityRenderingContext* other);
    // The context is deleted on the render thread; it must not be used after.
    virtual void Release();
    void SetTransform(const Matrix& world, const Matrix& inverseWorld, bool mirrored, const BoundingBox4& localBounds);
    void SetWorldMatrix(const Matrix& world, const Matrix& inverseWorld, bool mirrored, const BoundingBox4& localBounds)
    {
        SetTransform(world, inverseWorld, mirrored, localBounds);
    }
    void SetLayer(uint8_t layer);
    void SetWireframeColor(const Vector& linearColor);
    void SetColorMultiplier(const Vector& color);
    void SetColor(float r, float g, float b, float a) { SetColorMultiplier(Vector(r, g, b, a)); }
    void SetVisible(bool visible);
    void Hide() { SetVisible(false); }
    void Show() { SetVisible(true); }

    // ---- Render thread.
    virtual void DeleteOnRenderThread() { delete this; }
    // Draws the context in one technique of the render gathering: `world` is
    // the world matrix (or the face-camera matrix built from it), `tint` the
    // scene's colour vector, `flags` the registration's render flags and
    // `technique` the code of the technique (see GATHERTECHNIQUE_*).
    virtual void GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags, uint32_t technique)
    {
        (void)world, (void)tint, (void)flags, (void)technique;
    }
    // The layer bits the context draws with for these render flags (the
    // outline groups of a mesh); the gathering keeps a layer registration
    // only when they share a bit with the renderer's layer mask.
    // Before anything gathered is drawn: a context whose parts light the
    // scene (effects) adds its lights to the frame's light list.
    virtual void GatherLights(const Matrix& world, const Vector& tint, uint32_t flags)
    {
        (void)world, (void)tint, (void)flags;
    }
    virtual uint32_t GetDrawFlags(uint32_t renderFlags) const
    {
        (void)renderFlags;
        return 0;
    }
    virtual void OnGridCellsChanged() {}
    // Adds the context to the instances of the current pass; nothing for a
    // context that cannot be drawn instanced.
    virtual void AddInstance(InstancingManager& instancing) { (void)instancing; }
    // Appends the context's mobile fake shadow, placed by `world`, to the
    // frame's fake-shadow quads; nothing for a context without one.
    virtual void DrawFakeShadow(const Matrix& world) { (void)world; }
    // Stores the matrix (no face-camera turn afterwards) and updates the grid.
    void SetWorldMatrixNow(const Matrix& world, bool mirrored);
    // Stores the renderer's frame number, then GatherRenderTasks with the
    // world matrix.
    void Gather(const Vector& tint, uint32_t flags, uint32_t technique);
    void SetColorMultiplierNow(const Vector& color);
    // Samples the scene's light probes at the context's box when render flag
    // 0x20 asks for it.
    void RefreshLightProbe();
    // Bounds measured from what the context draws; a plain context measures
    // none (its local box is the owner's).
    virtual bool GetBounds(BoundingBox4& out) const
    {
        (void)out;
        return false;
    }
    // Applies one command with its payload (the task handler; also the
    // inline path). False for a payload of the wrong size.
    bool Apply(uint32_t command, const uint8_t* payload, uint32_t size);

    Matrix World = Matrix::ONE;
    Matrix InverseWorld = Matrix::ONE;
    BoundingBox4 LocalBounds = BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));
    // The light-probe record the mesh shaders receive: six ambient colours,
    // the centre and the gradient rows.
    LightProbeData LightProbe;
    bool LightProbeSampled = false;
    uint32_t RenderingPass = 1;
    uint32_t RenderFlags = 0;
    uint32_t BlockingMask = 0;
    uint32_t DerivedFlag = 0;
    uint8_t MinimumQualityLevel = 0;
    uint8_t Layer = 1;
    uint32_t FaceCameraMode = 0;
    float FaceCameraOffset = 0.0f;
    bool Mirrored = false;
    bool Hidden = false;
    bool HasBounds = false;
    Vector Color = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    Vector WireframeColor = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    float Reserved = 1.0f;
    GridCellRange Cells;
    uint32_t OwnerIndex = 0;
    uint32_t Value = 0;
    uint32_t RandomId = 0;
    float SortOffset = 0.0f;
    float SortDistanceMultiplier = 1.0f;
    uint32_t LastGatheredFrame = 0;
    Vector LinearColor = Vector(1.0f, 1.0f, 1.0f, 1.0f);

private:
    // Posts a command with its payload, or applies it at once without a
    // render thread.
    void Post(uint32_t command, const void* payload, uint32_t size);
    void UpdateGrid();
    static void HandleTask(BrenilRenderer* renderer, uint32_t argument, RenderTaskStream& stream);
};
