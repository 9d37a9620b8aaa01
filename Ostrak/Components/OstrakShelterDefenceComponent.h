// OstrakShelterDefenceComponent: a spot of the shelter where a fortification
// (boarded windows, a barricade) is built. It keeps the spot's construction
// state, shows it on the spot's "~Base" child through a shader preset,
// raises the home's "Defense" when the construction completes, and keeps
// the shelter-wide lists of spots still free and still unfinished, through
// which the crafting panel and the crafting components find where a defence
// can be built. The construction component drives it with three events.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

struct OstrakItemElementConfig;

enum OstrakDefenceState : uint32_t
{
    OSTRAK_DEFENCESTATE_NOTCONSTRUCTED = 0,
    OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION = 1,
    OSTRAK_DEFENCESTATE_CONSTRUCTED = 2,
};

class OstrakShelterDefenceComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakShelterDefenceComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakShelterDefenceComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // The spot may only be built as the last unfinished defence.
    bool LastDefense = false;
};

class OstrakShelterDefenceComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakShelterDefenceComponent)
public:
    explicit OstrakShelterDefenceComponent(OstrakShelterDefenceComponentConfig* config = nullptr);
    ~OstrakShelterDefenceComponent() override;

    const char* GetClassName() const override { return "OstrakShelterDefenceComponent"; }
    uint32_t HasSaveState() const override { return 1; }
    // Syncs the base, shows the state, joins the lists its state calls for
    // and makes the host savable.
    void OnAddToHost(OstrakComponentHost* host) override;
    // Leaves the lists, then the base behaviour.
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    // After a load: syncs the base, leaves the lists the loaded state rules
    // out, shows the state.
    void OnAfterDeserialize(uint32_t flags) override;
    // The three construction events (begin, complete, cancel).
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // Captures the "~Base" child into BaseBuffer/BaseTemplate, or recreates
    // it from them when the host has none.
    void SyncBase();
    // The state's shader preset on the "~Base" child.
    void UpdateBaseAppearance();

    // Non-zero when a free spot of the item's kind is reachable by the
    // dweller; 0 with noSpot false when a last defence must wait, 0 with
    // noSpot true when no reachable free spot exists.
    static int32_t FindBuildableSpots(const OstrakItemElementConfig& item, Entity* dweller, bool* noSpot);
    // Free spots of the item's kind.
    static uint32_t CountNotConstructed(const OstrakItemElementConfig& item);
    // Among the reachable free spots of the item's kind, the one whose entity
    // name sorts first (path lengths are not compared); null when none.
    static Entity* FindNearestSpot(const OstrakItemElementConfig& item, Entity* dweller);
    // The shader preset of a state ("Default", "Crafting", "Complete"; empty
    // for any other).
    static const char* GetPresetName(uint32_t state);
    // Whether a shelter path leads from one entity to the other. Tests may
    // replace it.
    static bool (*PathExists)(Entity* from, Entity* to);
    static bool DefaultPathExists(Entity* from, Entity* to);

    // The spots in state 0, and in state 0 or 1 (not owned).
    static DynArray<OstrakShelterDefenceComponent*> NotConstructedDefences;
    static DynArray<OstrakShelterDefenceComponent*> UnfinishedDefences;

    Entity* GetOwnerEntity() const;
    const OstrakShelterDefenceComponentConfig* GetDefenceConfig() const { return DefenceConfig; }

    // Reflected, saved with the entity.
    uint32_t State = OSTRAK_DEFENCESTATE_NOTCONSTRUCTED;
    NameString BaseTemplate;
    DynArray<uint8_t> BaseBuffer;

private:
    void ApplyCompletionEffects();
    // Keeps the lists in step with State (never twice in one list).
    void UpdateLists();
    void LeaveLists();

    OstrakShelterDefenceComponentConfig* DefenceConfig = nullptr;
};
