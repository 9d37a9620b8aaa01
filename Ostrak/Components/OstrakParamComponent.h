// OstrakParamComponent: the bridge between an item entity's parameters and
// the rules that move them, which the game's scripts write. It listens to the
// parameter events and calls the same-named methods of its Lua class with
// itself as self (GetItemEntity gives the scripts the entity). The dweller
// controller and the shelter controller derive from it. Game thread only.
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
