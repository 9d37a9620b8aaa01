// ParticleEntity: a particle system placed in a scene (entity type 6), and
// its rendering context, which owns the game-side particle-system context,
// hands its render-thread twin over and carries the entity's commands (start
// and stop spawning, multipliers) to it. Game thread, except the context's
// command handler and drawing.
#pragma once

#include <cstdint>

#include "Engine/Effects/ParticleSystem.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/EntityTemplate.h"

class ParticleSystemContext;

class ParticleTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(ParticleTemplate)
public:
    ParticleTemplate();
    ~ParticleTemplate() override = default;

    const char* GetClassName() const override { return "ParticleTemplate"; }
    bool IsParticleTemplate() const override { return true; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "ParticleEntity"; }
    // An edited definition reloads its shaders before the edit reaches the
    // entities.
    void OnPropertyChanged(const char* propertyName) override;
    // On success the definition's shaders and texture are loaded.
    bool LoadBinary() override;

    // The template shown without an entity: a system of its own at the
    // identity matrix, restarted (so spawning), released with
    // ReleaseParticlePreview.
    ParticleSystemContext* CreateParticlePreview();
    void ReleaseParticlePreview(ParticleSystemContext* context);
    // Places the preview at `world` and asks the renderer to draw it with the
    // particle draw task (the template's fixed box and `color` along), then
    // draws the template's own preview; without a preview only the latter.
    bool RenderParticlePreview(const Matrix& world, const Vector& color, ParticleSystemContext* context);

    // The system keeps simulating while off screen.
    bool OffscreenProcessing = false;
    ParticleSystem ParticleSystemDefinition;
};

class ParticleSystemContext;

// Sub-commands of the particle rendering context.
enum : uint32_t
{
    PARTICLECONTEXTCOMMAND_SET_CONTEXT = 0,
    PARTICLECONTEXTCOMMAND_RESTART = 1,
    PARTICLECONTEXTCOMMAND_STOP = 2,
    PARTICLECONTEXTCOMMAND_SPEED = 3,
    PARTICLECONTEXTCOMMAND_SPAWN_RATE = 4,
    PARTICLECONTEXTCOMMAND_ADVANCE = 5,
    PARTICLECONTEXTCOMMAND_EMITTER = 6,
};

class ParticleEntityRenderingContext : public EntityRenderingContext
{
public:
    ParticleEntityRenderingContext(uint32_t ownerIndex, const Entity* owner, const EntityTemplate* entityTemplate,
                                   uint32_t renderFlags, uint32_t contextFlags);
    ~ParticleEntityRenderingContext() override = default;

    // ---- Game thread.
    // Replaces the particle-system context by a new one of the definition at
    // the matrix (the old one drops its resources; the render thread
    // destroys it when the new one arrives).
    void RebuildSystem(const ParticleSystem& definition, const Matrix& world, bool inGame);
    void Post(uint32_t command, const void* payload, uint32_t size);
    // The game side's end: the system drops its resources, then the base.
    void ReleaseSystem();
    bool GetBounds(BoundingBox4& out) const override;
    ParticleSystemContext* GetSystem() const { return GameSystem; }
    uint32_t GetContextFlags() const { return ContextFlags; }

    // ---- Render thread.
    void DeleteOnRenderThread() override;
    void GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags, uint32_t technique) override;
    void OnGridCellsChanged() override;
    ParticleSystemContext* GetRenderSystem() const { return RenderSystem; }

private:
    static void HandleTask(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream);
    void Apply(uint32_t command, const uint8_t* payload, uint32_t size);

    ParticleSystemContext* GameSystem = nullptr;
    ParticleSystemContext* RenderSystem = nullptr;
    uint32_t ContextFlags = 0;
};

class ParticleEntity : public Entity
{
    RTTI_DECLARE_CLASS(ParticleEntity)
public:
    // Drawn with the transparent objects; bounds come from the simulation.
    ParticleEntity()
    {
        SetTypeId(ENTITY_PARTICLE);
        EnforcedRenderingFlags |= 0x120u;
    }
    ~ParticleEntity() override = default;

    // Starts or stops the spawning of new particles; live ones live out
    // their lives. The wish is kept while the entity has no rendering context.
    void StartSpawning();
    void StopSpawning();
    bool IsSpawning() const { return Spawning; }
    // The simulation's speed factor; not kept across a rebuild of the system.
    void SetSpeedMultiplier(float factor);

    void OnInit() override;
    void ApplyTemplateOverrides() override;
    void RestartEffects() override;
    EntityRenderingContext* CreateRenderingContext() override;
    // The rendering context goes with the device's resources and comes back
    // with them.
    bool ShouldRefreshRenderingContext(uint32_t reason) override
    {
        (void)reason;
        return true;
    }
    // The fixed unit box, white when selected (flag 2), else in the
    // template's wireframe colour; and the measured box when asked for.
    void DebugDraw(uint32_t flags) override;

    bool SpawnInEditor = true;
    bool SpawnInGame = true;
    bool DisplayRealBoundingBox = false;

private:
    // Builds a new system in the rendering context (nothing without one).
    void SetUpSystem(bool inGame, bool startSpawning);
    ParticleEntityRenderingContext* GetParticleContext() const;

    bool Spawning = false;
    bool InitializedInGame = false;
    float SpawnRateMultiplier = 1.0f;
};
