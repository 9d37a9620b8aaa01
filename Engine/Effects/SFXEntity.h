// SFXEntity: a placed effect (entity type 7) whose effect context runs its
// elements. So far its template and the script commands: with no effect
// context (none is created yet, as for a hidden entity) the commands that
// only forward to the context do nothing, while the entity's own settings
// (deleting itself at the stop) are kept. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Vector.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

// `Activity timer` values: the clock the effect runs on.
enum : uint8_t
{
    SFXACTIVITYTIMER_GAMEPLAY = 0,
    SFXACTIVITYTIMER_SYSTEM = 1,
    SFXACTIVITYTIMER_GAME = 2,
};

// The template owns its effect definition; the definition's data follows the
// template's own properties in both stored forms.
class SFXTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(SFXTemplate)
public:
    static const char* const ActivityTimerNames[];

    SFXTemplate();
    // Lets the elements release their resources before the definition goes.
    ~SFXTemplate() override;

    const char* GetClassName() const override { return "SFXTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "SFXEntity"; }
    void AddResourceFlags(uint32_t flags) override;
    void LoadDependencies() override { Definition.PreloadContent(); }

    uint32_t SolidSerialize(char* buffer, uint32_t flags) override;
    uint32_t SolidDeserialize(const char* buffer, const char* end, uint32_t flags) override;
    void WriteXML(TiXmlElement* element, uint32_t flags) override;
    void ReadXML(TiXmlElement* element, uint32_t flags) override;

    // Template edits reach every running effect of the definition.
    void ReinitContexts() { Definition.ReinitOwnContexts(); }
    void ReleaseResources() { Definition.ForEachElementDefinition(true); }

    SFXDefinition& GetDefinition() { return Definition; }
    const SFXDefinition& GetDefinition() const { return Definition; }
    // Context flags of the effects of this template: the clock, and 16 when
    // the effect pauses while it is not drawn.
    uint32_t GetContextFlags() const;

    uint8_t ActivityTimer = SFXACTIVITYTIMER_GAMEPLAY;
    bool OffscreenProcessing = false;
    float ActivationAtStartDelay = 0.0f;
    bool ConstantBoundingBoxUpdateEnabled = false;
    bool UseSFXColorMultiplier = true;

private:
    SFXDefinition Definition;
};

class SFXContext;

// Numbered callbacks of an effect entity.
enum : int
{
    SFXCALLBACK_START = 1,
    SFXCALLBACK_START_ONCE = 2,
    SFXCALLBACK_WATCH_END = 3,
    SFXCALLBACK_DELETE = 4,
    SFXCALLBACK_BOUNDS = 5,
};

class SFXEntity : public Entity
{
    RTTI_DECLARE_CLASS(SFXEntity)
public:
    SFXEntity() { SetTypeId(ENTITY_SFX); }
    ~SFXEntity() override = default;

    // Commands to the running effect; nothing without an effect context.
    void SetSpeedMultiplier(float factor);
    void SetSpawnRateMultiplier(float factor);
    void ActivateLoop(const char* element);
    // Null: every loop; a delayed start then plays once.
    void BreakLoop(const char* element);
    void SetElementLocalColor(const char* element, const Vector& color);
    void SetElementSpeedMultiplier(const char* element, float factor);
    // Whether the entity deletes itself once the effect stops; a call that
    // does not change the setting does nothing.
    void SetDeleteAtStop(bool on);
    bool GetDeleteAtStop() const { return DeleteAtStop; }
    void Restart() { Restart(0, true); }
    void Restart(uint8_t startFlags, bool refreshBounds);
    void AdvanceTime(float seconds);
    void OnMeshTemplateChanged(EntityTemplate* meshTemplate);

    void OnInit() override;
    void OnScheduledCallback(int callbackId) override;
    void OnPropertyChanged(const char* propertyName) override;
    void RestartEffects() override;
    EntityRenderingContext* CreateRenderingContext() override;
    // The fixed marker box around the entity's position.
    const BoundingBox4& GetHelperBox() const override;
    void DebugDraw(uint32_t flags) override;

    SFXContext* GetEffectContext() const;

    bool DisplayRealBoundingBox = false;
    bool StartAtGameInit = true;
    bool DeleteAtStop = true;

private:
    const SFXTemplate* GetSFXTemplate() const;
    // 1 to 2 s from the engine's random words.
    static float WatchDelay();
    // The render-pass flags from the definition's passes.
    void UpdatePassFlags();
};

// The beam variant (type 18): the same effect, stretched along its local X
// axis from its position (or a bone of its parent) to a target point (or a
// bone of a target entity).
class SFXBeamTemplate : public SFXTemplate
{
    RTTI_DECLARE_CLASS(SFXBeamTemplate)
public:
    SFXBeamTemplate();
    const char* GetClassName() const override { return "SFXBeamTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "SFXBeamEntity"; }
};

class SFXBeamEntity : public SFXEntity
{
    RTTI_DECLARE_CLASS(SFXBeamEntity)
public:
    // Marked for the render-update pass: the beam follows its ends in every
    // rendered frame.
    SFXBeamEntity()
    {
        SetTypeId(ENTITY_SFXBEAM);
        Flags |= ENTITYFLAG_ANIMATED;
    }
    // Every rendered frame while the beam is gathered for drawing.
    void Animate(uint32_t flags) override
    {
        (void)flags;
        UpdateBeam();
    }

    void SetTarget(Entity* target, int32_t bone)
    {
        Target = target;
        TargetBone = bone;
    }
    void SetTargetPoint(const Vector& point) { TargetPoint = point; }
    void SetSourceBone(int32_t bone) { SourceBone = bone; }
    const Vector& GetTargetPoint() const { return TargetPoint; }
    // Places the world matrix so that the local X axis spans from the source
    // to the target (called for every rendered frame).
    void UpdateBeam();

private:
    SafePointer<Entity> Target;
    Vector TargetPoint = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    int32_t SourceBone = -1;
    int32_t TargetBone = -1;
};
