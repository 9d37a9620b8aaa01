#include "Ostrak/Components/OstrakParamComponent.h"

extern "C" {
#include <lua.h>
}

#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

RTTI_IMPLEMENT_CLASS(OstrakParamComponentConfig, OstrakComponentConfig,
                     "Parameter rules of an item entity, written in its Lua class")

void OstrakParamComponentConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakComponent* OstrakParamComponentConfig::CreateComponent() { return new OstrakParamComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakParamComponent, OstrakComponent, "Runs an entity's parameter rules")

void OstrakParamComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakParamComponent::OstrakParamComponent(OstrakComponentConfig* config) : OstrakComponent(config)
{
    for (uint32_t id :
         {uint32_t(OSTRAK_EVENT_REDUCEPARAMLEVEL), uint32_t(OSTRAK_EVENT_INCREASEPARAMETERLEVEL),
          uint32_t(OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY), uint32_t(OSTRAK_EVENT_TICKPARAMETERS),
          uint32_t(OSTRAK_EVENT_ONAFTERINIT), uint32_t(OSTRAK_EVENT_REWRITESHELTERPARAMS),
          uint32_t(OSTRAK_EVENT_GET_MAX_LEVEL), uint32_t(OSTRAK_EVENT_GET_PARAM_STEP),
          uint32_t(OSTRAK_EVENT_CHECKDEATHFROMPARAMS), uint32_t(OSTRAK_EVENT_BLOCKDEATHFROMPARAMS)})
        EventList.Add(id);
}

OstrakItemEntity* OstrakParamComponent::GetItemEntity() const
{
    Entity* owner = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    if (!owner || !TemplateRegister::GetInstance().IsA(owner->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(owner);
}

void OstrakParamComponent::CallLua(const char* method, int argCount)
{
    if (gLua.IsOpen())
        gLua.CallClassMethod(argCount, 0, this, GetLuaClassName(), method);
}

void OstrakParamComponent::AskLua(const char* method, const NameString& name, int32_t* out)
{
    if (!gLua.IsOpen() || !out)
        return;
    gLua.PushString(name.GetText());
    if (!gLua.CallClassMethod(1, 1, this, GetLuaClassName(), method))
        return;
    // Lua numbers convert toward zero: 2.9 gives 2, -2.9 gives -2.
    *out = static_cast<int32_t>(gLua.GetNumber(-1));
    gLua.Pop(1);
}

void OstrakParamComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
    case OSTRAK_EVENT_REDUCEPARAMLEVEL:
        if (const OstrakReduceParameterLevel* reduce = static_cast<OstrakReduceParameterLevel*>(data))
        {
            gLua.PushString(reduce->Name.GetText());
            gLua.PushInt(reduce->Amount);
            CallLua("ReduceParamLevelWithoutKill", 2);
        }
        break;
    case OSTRAK_EVENT_INCREASEPARAMETERLEVEL:
        if (const OstrakIncreaseParameterLevel* increase = static_cast<OstrakIncreaseParameterLevel*>(data))
        {
            gLua.PushString(increase->Name.GetText());
            gLua.PushInt(static_cast<int>(increase->Amount));
            gLua.PushUnsigned(increase->Behaviour);
            CallLua("IncreaseParamLevel", 3);
        }
        break;
    case OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY:
    {
        const bool store = data && static_cast<OstrakSolveParameterDependency*>(data)->StoreLevels;
        if (store)
            CallLua("StoreLevelParams", 0);
        CallLua("SolveParameterDependency", 0);
        if (store)
            CallLua("PerformLevelChangeReactions", 0);
        OstrakItemEntity* item = GetItemEntity();
        if (item && !item->IsAllowedToRun() && GetMyHost())
            GetMyHost()->SendEvent(OSTRAK_EVENT_REQUEST_SLEEP, nullptr, true);
        break;
    }
    case OSTRAK_EVENT_TICKPARAMETERS:
    {
        const OstrakTickParameters* tick = static_cast<OstrakTickParameters*>(data);
        if (!gLua.IsOpen())
            break;
        const DynArray<NameString>* locked = tick ? tick->LockedStates : nullptr;
        const int count = locked ? locked->Size() : 0;
        gLua.PushBool(tick && tick->Flag);
        gLua.NewTable(count, 0);
        for (int i = 0; i < count; ++i)
        {
            gLua.PushString((*locked)[i].GetTextSafe());
            gLua.RawSetI(-2, i + 1);
        }
        CallLua("TickParameters", 2);
        break;
    }
    case OSTRAK_EVENT_ONAFTERINIT:
        CallLua("OnAfterInit", 0);
        if (GetMyHost())
            GetMyHost()->SendEvent(OSTRAK_EVENT_SYNCTOOWNERSTATEPARAMS, nullptr, true);
        break;
    case OSTRAK_EVENT_REWRITESHELTERPARAMS:
    {
        Entity* source = data ? static_cast<OstrakRewriteShelterParams*>(data)->Source : nullptr;
        if (!gLua.IsOpen())
            break;
        if (source)
            gLua.PushEntity(source);
        else
            lua_pushnil(gLua.GetState());
        CallLua("RewriteShelterParams", 1);
        break;
    }
    case OSTRAK_EVENT_GET_MAX_LEVEL:
    case OSTRAK_EVENT_GET_PARAM_STEP:
        if (OstrakParameterQuery* query = static_cast<OstrakParameterQuery*>(data))
            AskLua(eventId == OSTRAK_EVENT_GET_MAX_LEVEL ? "GetMaxLevel" : "GetParamStep", query->Name, &query->Result);
        break;
    case OSTRAK_EVENT_CHECKDEATHFROMPARAMS:
        CallLua("CheckDeath", 0);
        break;
    case OSTRAK_EVENT_BLOCKDEATHFROMPARAMS:
        if (gLua.IsOpen())
        {
            gLua.PushBool(data && static_cast<OstrakBlockDeathFromParams*>(data)->Block);
            CallLua("BlockDeath", 1);
        }
        break;
    default:
        OstrakComponent::HandleEvent(host, eventId, data, result);
        break;
    }
}
