#include "Ostrak/Components/OstrakHeaterComponent.h"

#include <cmath>

#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_CLASS(OstrakHeaterComponentConfig, OstrakComponentConfig, "A stove or other heater of the shelter")

void OstrakHeaterComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakHeaterComponentConfig C;
    m->AddFloatProperty("Max Fuel", &C::MaxFuel, 0, nullptr, "Fuel the heater holds at most");
    m->AddFloatProperty("BurningCoefficient", &C::BurningCoefficient, 0, nullptr, "Factor of the burn per step");
    m->AddFloatProperty("BurningCurvature", &C::BurningCurvature, 0, nullptr, "Exponent of the burn per step");
    m->AddFloatProperty("ExpirationTreshold", &C::ExpirationTreshold, 0, nullptr,
                        "Below this much fuel left after a step, the rest goes out");
    m->AddFloatProperty("HeatToFuelRatio", &C::HeatToFuelRatio, 0, nullptr, "Heat per unit of fuel left");
}

OstrakComponent* OstrakHeaterComponentConfig::CreateComponent() { return new OstrakHeaterComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakHeaterComponent, OstrakComponent, "Burns fuel and gives heat")

void OstrakHeaterComponent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakHeaterComponent C;
    m->AddIntProperty("AnimationID", &C::AnimationID, 2, nullptr, "Fuel left, rounded; the fire's look");
    m->AddFloatProperty("Burn", &C::Burn, 2, nullptr, "Fuel burnt in the last step");
    m->AddFloatProperty("Heat", &C::Heat, 2, nullptr, "Heat given since the last step");
    m->AddFloatProperty("Temperature", &C::Temperature, 2, nullptr, "Kept for the script");
    m->AddFloatProperty("CurrentFuel", &C::CurrentFuel, 2, nullptr, "Fuel in the heater");
}

OstrakHeaterComponent::OstrakHeaterComponent(OstrakHeaterComponentConfig* config)
    : OstrakComponent(config), HeaterConfig(config)
{
    for (uint32_t id : {OSTRAK_EVENT_UPDATE, OSTRAK_EVENT_SKIPTIME, OSTRAK_EVENT_ADDFUEL, OSTRAK_EVENT_GETFUEL,
                        OSTRAK_EVENT_GETHEAT, OSTRAK_EVENT_FINISHHEATER})
        EventList.Add(id);
}

void OstrakHeaterComponent::CallLua(const char* method, int argCount)
{
    if (gLua.IsOpen())
        gLua.CallClassMethod(argCount, 0, this, GetLuaClassName(), method);
}

void OstrakHeaterComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (!gLua.IsOpen())
        return;
    gLua.PushFloat(HeaterConfig ? HeaterConfig->MaxFuel : 4.0f);
    CallLua("InitHeater", 1);
}

void OstrakHeaterComponent::OnAfterDeserialize(uint32_t flags)
{
    OstrakComponent::OnAfterDeserialize(flags);
    AssertionCheck((flags & SERIALIZATIONFLAG_LOADINGTHREAD) == 0,
                   "(serializationFlags&SERIALIZATIONFLAG_LOADINGTHREAD)==0", __FILE__, __LINE__);
    if (!gLua.IsOpen())
        return;
    gLua.PushInt(AnimationID);
    CallLua("UpdateHeaterAfterLoad", 1);
}

void OstrakHeaterComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
        case OSTRAK_EVENT_UPDATE:
            Update(false);
            break;
        case OSTRAK_EVENT_ADDFUEL:
            if (auto* record = static_cast<OstrakAddFuel*>(data))
                record->Accepted = AddFuel(record->Amount);
            break;
        case OSTRAK_EVENT_GETFUEL:
            if (data)
                *static_cast<float*>(data) = CurrentFuel;
            break;
        case OSTRAK_EVENT_GETHEAT:
            if (data)
                *static_cast<float*>(data) = Heat;
            break;
        case OSTRAK_EVENT_FINISHHEATER:
            Update(true);
            CallLua("Update", 0);
            break;
        case OSTRAK_EVENT_SKIPTIME:
            break;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

bool OstrakHeaterComponent::AddFuel(float amount)
{
    const float f = CurrentFuel;
    const float n = f + amount;
    const float maxFuel = HeaterConfig ? HeaterConfig->MaxFuel : 4.0f;
    const bool accepted = f <= 0.0f || n <= maxFuel;
    if (accepted)
        CurrentFuel = n;
    if (CurrentFuel < 0.0f)
        CurrentFuel = 0.0f;
    return accepted;
}

void OstrakHeaterComponent::Update(bool forced)
{
    const float hour = OstrakScene::GetHourDurationInSeconds();
    if (AccumulatedTime >= hour)
    {
        // With no fuel the timer waits full: the first update after fuel is
        // added burns at once.
        if (CurrentFuel > 0.0f || forced)
            BurnStep();
        return;
    }
    if (forced)
        BurnStep();
    else
        AccumulatedTime += gGame.GameTimer.GetElapsedGameTime();
}

void OstrakHeaterComponent::BurnStep()
{
    const OstrakHeaterComponentConfig defaults;
    const OstrakHeaterComponentConfig& config = HeaterConfig ? *HeaterConfig : defaults;
    float f = CurrentFuel;
    const float b = powf(f, config.BurningCurvature) * config.BurningCoefficient;
    f -= b;
    CurrentFuel = f;
    Burn = b;
    Heat = f * config.HeatToFuelRatio;
    if (f < config.ExpirationTreshold)
        CurrentFuel = 0.0f;
    AnimationID = static_cast<int32_t>(std::floor(CurrentFuel + 0.5f));
    AccumulatedTime = 0.0f;
}
