// OstrakHeaterComponent: a stove or other heater of the shelter. Dwellers put
// fuel into it through game events; it burns once per game hour of day time
// along a power curve, its heat is proportional to the fuel left, and its
// Lua class shows the fire ("InitHeater", "UpdateHeaterAfterLoad",
// "Update"). Game thread only.
#pragma once

#include <cstdint>

#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakHeaterComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakHeaterComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakHeaterComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    float MaxFuel = 4.0f;
    float BurningCoefficient = 0.06f;
    float BurningCurvature = 1.5f;
    float ExpirationTreshold = 0.7f;
    float HeatToFuelRatio = 4.0f;
};

class OstrakHeaterComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakHeaterComponent)
public:
    explicit OstrakHeaterComponent(OstrakHeaterComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakHeaterComponent"; }
    uint32_t HasSaveState() const override { return 1; }
    bool HasLuaHooks() const override { return true; }
    // The base behaviour, then "InitHeater" with the capacity.
    void OnAddToHost(OstrakComponentHost* host) override;
    // "UpdateHeaterAfterLoad" with the rounded fuel (game thread loads only).
    void OnAfterDeserialize(uint32_t flags) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // One step of the burning update: burns when a game hour has passed (or
    // when forced), else lets the time pass.
    void Update(bool forced);
    // Adds the fuel when the heater is empty or the sum fits; the answer.
    bool AddFuel(float amount);
    // One burning step, now.
    void BurnStep();

    // Reflected (property flag 2), saved with the entity.
    int32_t AnimationID = -1;
    float Burn = 0.0f;
    float Heat = 0.0f;
    float Temperature = 0.0f;  // the Lua class's own
    float CurrentFuel = 0.0f;

    float GetAccumulatedTime() const { return AccumulatedTime; }

private:
    void CallLua(const char* method, int argCount);

    OstrakHeaterComponentConfig* HeaterConfig = nullptr;
    float AccumulatedTime = 0.0f;
};
