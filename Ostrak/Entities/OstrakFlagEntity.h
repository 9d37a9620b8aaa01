// The game's own path flag: a flag in every respect (connections, queries,
// script functions), registered under a game entity type of its own (772,
// a kind of ENTITY_FLAG), so game code can pick out the nodes of an enemy
// patrol graph by their type. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Scene/FlagEntity.h"

enum : uint32_t
{
    OSTRAK_ENTITY_FLAG = 772,
};

class OstrakFlagTemplate : public FlagTemplate
{
    RTTI_DECLARE_CLASS(OstrakFlagTemplate)
public:
    // A flag template's defaults, then type 772.
    OstrakFlagTemplate();

    const char* GetClassName() const override { return "OstrakFlagTemplate"; }
    const char* GetEntityClassName() const override { return "OstrakFlagEntity"; }
    Entity* CreateEntity() override;
};

class OstrakFlagEntity : public FlagEntity
{
    RTTI_DECLARE_CLASS(OstrakFlagEntity)
public:
    OstrakFlagEntity() = default;
};
