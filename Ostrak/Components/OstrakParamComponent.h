// OstrakParamComponent: the bridge between an item entity's parameters and
// the rules that move them, which the game's scripts write. It listens to the
// parameter events and calls the same-named methods of its Lua class with
// itself as self (GetItemEntity gives the scripts the entity). The dweller
// controller and the shelter controller derive from it. Game thread only.
//
// OstrakShelterControllerComponent sits on the shelter's "Home" entity, whose
// "Heat", "Hygiene" and "Defense" describe the shelter: it also refreshes the
// HUD's temperature, shows those three as debug text when the main
// parameters ask for it, and at the start of the shelter day takes back
// what the night's guards did to the shelter.
#pragma once

#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakItemEntity;

class OstrakParamComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakParamComponentConfig)
public:
    OstrakParamComponentConfig() = default;
    ~OstrakParamComponentConfig() override = default;

    const char* GetClassName() const override { return "OstrakParamComponentConfig"; }
    OstrakComponent* CreateComponent() override;
};

class OstrakParamComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakParamComponent)
public:
    // Listens to the ten parameter events, in this order: REDUCEPARAMLEVEL,
    // INCREASEPARAMETERLEVEL, SOLVEPARAMETERDEPENDENCY, TICKPARAMETERS,
    // ONAFTERINIT, REWRITESHELTERPARAMS, GET_MAX_LEVEL, GET_PARAM_STEP,
    // CHECKDEATHFROMPARAMS, BLOCKDEATHFROMPARAMS.
    explicit OstrakParamComponent(OstrakComponentConfig* config = nullptr);
    ~OstrakParamComponent() override = default;

    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    const char* GetClassName() const override { return "OstrakParamComponent"; }

    // The item entity that holds this component (null when its host is no
    // item entity's).
    OstrakItemEntity* GetItemEntity() const;

private:
    // The Lua method with the pushed arguments and no result.
    void CallLua(const char* method, int argCount);
    // The Lua method (name) with one numeric result, truncated toward zero
    // into the out value; the out value stays when the call cannot be made.
    void AskLua(const char* method, const NameString& name, int32_t* out);
};

class OstrakShelterControllerComponentConfig : public OstrakParamComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakShelterControllerComponentConfig)
public:
    OstrakShelterControllerComponentConfig() = default;
    ~OstrakShelterControllerComponentConfig() override = default;

    const char* GetClassName() const override { return "OstrakShelterControllerComponentConfig"; }
    OstrakComponent* CreateComponent() override;
};

class OstrakShelterControllerComponent : public OstrakParamComponent
{
    RTTI_DECLARE_CLASS(OstrakShelterControllerComponent)
public:
    // The parameter events, then OSTRAK_EVENT_UPDATE,
    // OSTRAK_EVENT_PARAMETERVALUECHANGED and
    // OSTRAK_EVENT_RESET_SHELTER_STATES_PARAMS.
    explicit OstrakShelterControllerComponent(OstrakComponentConfig* config = nullptr);
    ~OstrakShelterControllerComponent() override = default;

    // Both show (add) or hide (remove) the HUD's "DebugShelter" element
    // while DebugPrintShelterParams is set.
    void OnAddToHost(OstrakComponentHost* host) override;
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    const char* GetClassName() const override { return "OstrakShelterControllerComponent"; }

private:
    // "Debug_ShelterParams" := "<name>: <value> [<level>]" per line for the
    // shelter's "Hygiene", "Heat" and "Defense", in parameter order.
    void ShowDebugParams();
    // For every guarding dweller of the scene, in order: the night job's
    // "Influences" are stepped back as levels, its "Level Influences" taken
    // off the values, scaled by the dweller's guard multiplier.
    void ResetNightJobInfluences();
    static void ShowDebugElement(bool visible);
};
