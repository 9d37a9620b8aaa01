// SFXEntity: a placed effect (entity type 7) whose effect context runs its
// elements. So far its template and the script commands: with no effect
// context (none is created yet, as for a hidden entity) the commands that
// only forward to the context do nothing, while the entity's own settings
// (deleting itself at the stop) are kept. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Vector.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

class SFXTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(SFXTemplate)
public:
    SFXTemplate();
    ~SFXTemplate() override = default;

    const char* GetClassName() const override { return "SFXTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "SFXEntity"; }
};

class SFXEntity : public Entity
{
    RTTI_DECLARE_CLASS(SFXEntity)
public:
    SFXEntity() { SetTypeId(ENTITY_SFX); }
    ~SFXEntity() override = default;

    void SetSpeedMultiplier(float factor) { (void)factor; }
    void SetSpawnRateMultiplier(float factor) { (void)factor; }
    void ActivateLoop(const char* element) { (void)element; }
    // Null: every element.
    void BreakLoop(const char* element) { (void)element; }
    void SetElementLocalColor(const char* element, const Vector& color) { (void)element, (void)color; }
    void SetElementSpeedMultiplier(const char* element, float factor) { (void)element, (void)factor; }
    // Whether the entity deletes itself once the effect stops; a call that
    // does not change the setting does nothing.
    void SetDeleteAtStop(bool on) { DeleteAtStop = on; }
    bool GetDeleteAtStop() const { return DeleteAtStop; }
    void Restart() {}
    void AdvanceTime(float seconds) { (void)seconds; }

private:
    bool DeleteAtStop = false;
};
