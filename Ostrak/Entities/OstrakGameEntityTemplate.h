// OstrakGameEntityTemplate: the template of the game's interactive entities
// (entity type 769, a compound template). It names the components, the
// archetype, the behaviour trees, the tags and the AI constants that every
// OstrakGameEntity made from it starts with, and owns those records.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Scene/CompoundTemplate.h"

class OstrakComponentConfig;

enum : uint32_t
{
    OSTRAK_ENTITY_GAMEENTITY = 769,
};

// Morale category of a character (`Morale Entity`).
enum OstrakMoraleEntity : uint32_t
{
    OSTRAK_MORALE_UNKNOWN = 0,
    OSTRAK_MORALE_SOLDIER = 1,
    OSTRAK_MORALE_BANDIT = 2,
    OSTRAK_MORALE_CIVILIAN = 3,
    OSTRAK_MORALE_DEFENCELESSVICTIM = 4,
    OSTRAK_MORALE_QUEST = 5,
    OSTRAK_MORALE_MAX = 6,
};

// One tag given to entities (written as XML attributes).
struct OstrakTagEntry
{
    NameString Tag;

    RTTI_DECLARE_RECORD(OstrakTagEntry)
};

// A named AI constant; an entity entry with an empty value takes the
// template's value.
struct OstrakAIConstantEntry
{
    NameString Name;
    NameString Value;

    RTTI_DECLARE_RECORD(OstrakAIConstantEntry)
};

// A value copied into the blackboard whenever the entity's AI starts.
struct OstrakPreservedAIValueEntry
{
    NameString Name;
    NameString Value;

    RTTI_DECLARE_RECORD(OstrakPreservedAIValueEntry)
};

class OstrakGameEntityTemplate : public CompoundTemplate
{
    RTTI_DECLARE_CLASS(OstrakGameEntityTemplate)

public:
    static const char* const MoraleEntityNames[];

    // Entity type 769; empty lists.
    OstrakGameEntityTemplate();
    // Frees the component configurations.
    ~OstrakGameEntityTemplate() override;

    void InvalidateSafePointers() override;
    void CheckInvalidated() override;
    // "AIConstants" or no name: every live entity of this template
    // re-synchronises its AI constants.
    void OnPropertyChanged(const char* propertyName) override;
    // Empties Components, AdditionalTags and AIConstants before any load.
    void OnBeforeDeserialize(uint32_t flags) override;
    void OnAfterDeserialize(uint32_t flags) override;
    const char* GetClassName() const override { return "OstrakGameEntityTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "OstrakGameEntity"; }
    // The compound template's dependencies, then each config's own.
    void LoadDependencies() override;

    // Re-synchronises the AI constants of every live entity of this template.
    void SyncEntitiesAIConstants();
    // Deletes the component configurations and empties the three lists.
    void ClearOwnedLists();

    NameString ArchetypeName;
    NameString BehaviourTreeName;
    DynArray<NameString> AdditionalBehaviourTreeNames;
    bool Savable = false;
    bool SavableInShelter = false;
    DynArray<OstrakComponentConfig*> Components;  // owned
    DynArray<OstrakTagEntry> AdditionalTags;
    bool DestroyOnDeath = false;
    DynArray<OstrakAIConstantEntry> AIConstants;
    uint32_t MoraleEntity = OSTRAK_MORALE_UNKNOWN;
    float MinAITickTimeInterval = 0.0f;
};
