// OstrakStimulantComponent: a character's daily need of coffee and
// cigarettes and its drinking. It takes what the character consumes out of
// the shelter's store, turns missing or taken stimulants into the "Sleepy",
// "Drunk", "Hangover" and "Depressed" parameters and the "CanCoffee",
// "CanSmoke", "Drunk" and "Drunkard" tags, writes shortages into the diary
// and answers the stimulant questions of the rest of the game. Pure game
// logic without a Lua class. Game thread only.
#pragma once

#include <cstdint>

#include "Ostrak/Entities/OstrakComponentBase.h"

struct OstrakStimulantConsumption;

class OstrakStimulantComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakStimulantComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakStimulantComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // 0 or less: no such need.
    int32_t CoffesPerDay = -1;
    int32_t CigarettesPerDay = -1;
    // 0: a drunkard from the start; negative: never one, and not a drinker.
    int32_t BoozeToBecomeDrunkard = -1;
};

class OstrakStimulantComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakStimulantComponent)
public:
    explicit OstrakStimulantComponent(OstrakStimulantComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakStimulantComponent"; }
    uint32_t HasSaveState() const override { return 1; }
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    void OnFirstInit();
    void ConsumeCoffee(const OstrakStimulantConsumption& record);
    void ConsumeCigarettes(const OstrakStimulantConsumption& record);
    void ConsumeBooze(const OstrakStimulantConsumption& record);

    const OstrakStimulantComponentConfig* GetConfig() const { return StimulantConfig; }

    bool CoffeeRequirementFullfilled = true;
    bool CigaretteRequirementFullfilled = true;
    // Evaluated days on which a smoker got no cigarettes.
    uint32_t NotSmokingFor = 0;
    // Drinks towards becoming a drunkard; stops one above the limit.
    int32_t DrunkBooze = 0;

private:
    // The character's entity; null before the component has a host.
    Entity* Owner() const;
    void OnDayBegin();
    void OnEndDayOrNight();

    OstrakStimulantComponentConfig* StimulantConfig = nullptr;
    bool DrunkToday = false;
};
