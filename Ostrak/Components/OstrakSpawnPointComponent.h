// OstrakSpawnPointComponent: marks a place of a scene where characters may
// appear. The entity joins the scene's list of spawn points and answers the
// gathering query (OSTRAK_EVENT_GATHERSPAWNPOINTS) through which a location's
// preparation and the game entities choose where a character is placed:
// either as one of a named group of interchangeable places, or as the place
// reserved for characters with given entity names. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakSpawnPointComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakSpawnPointComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakSpawnPointComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // True: the point answers by group name; false: by entity name.
    bool UseGroup = true;
    NameString GroupName;
    // The characters for which the point is reserved (UseGroup false).
    DynArray<NameString> EntityNames;
};

class OstrakSpawnPointComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakSpawnPointComponent)
public:
    explicit OstrakSpawnPointComponent(OstrakSpawnPointComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakSpawnPointComponent"; }
    // Appends the host's entity to the scene's spawn points and tags it
    // "SpawnPoint".
    void OnAddToHost(OstrakComponentHost* host) override;
    // Answers the gathering query; other events are ignored.
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

private:
    OstrakSpawnPointComponentConfig* SpawnPointConfig = nullptr;
};
