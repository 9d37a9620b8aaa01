// OstrakSpawnEntityComponent: replaces its entity by an entity of another
// template after a time, or as soon as a character carrying one of the
// enabling tags stands inside a named trigger. The new entity joins the
// scene where the spawner stood; the spawner is then destroyed (also when
// the template made nothing). Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakSpawnEntityComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakSpawnEntityComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakSpawnEntityComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    NameString TemplateName;
    // Seconds of logic time before the spawn; negative: no timer.
    float SpawnAfterTime = 10.0f;
    NameString NameOfTriggerEnablingSpawn;
    DynArray<NameString> TriggerEnablingTags;
};

class OstrakSpawnEntityComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakSpawnEntityComponent)
public:
    // OSTRAK_EVENT_UPDATE runs the spawn check.
    explicit OstrakSpawnEntityComponent(OstrakSpawnEntityComponentConfig* config = nullptr);

    // Finds the enabling trigger by name.
    void OnAddToHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    float GetElapsedTime() const { return ElapsedTime; }
    Entity* GetEnablingTrigger() const { return EnablingTrigger.Get(); }

private:
    bool IsEnabledByTrigger() const;
    void Spawn();

    OstrakSpawnEntityComponentConfig* SpawnConfig = nullptr;
    SafePointer<Entity> EnablingTrigger;
    float ElapsedTime = 0.0f;
    // Set by the spawn: the entity waits for its destruction and spawns no more.
    bool Spawned = false;
};
