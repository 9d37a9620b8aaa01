/*
 * Registers the stimulant rules under four headings and computes the depression left by a drink. A
 * load replaces the defaults declared in the class, and the calculation reads two of the loaded
 * fields without changing any. The result is only returned, so storing it is up to the caller.
 */
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakStimulantsConfig, 0, "Rules of coffee, cigarettes and booze")

void OstrakStimulantsConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStimulantsConfig C;
    // A heading is added before the properties it covers, so a new property goes after the heading
    // of its own subject.
    m->AddGroupProperty("Coffee", 1, 0, "");
    m->AddFloatProperty("Comfort multiplier( didnt drink coffee )", &C::ComfortMultiplierDidntDrinkCoffee, 0,
                        nullptr, "Comfort factor of a character who missed coffee");
    m->AddGroupProperty("Cigarettes", 1, 0, "");
    m->AddFloatProperty("Comfort multiplier( didnt smoke )", &C::ComfortMultiplierDidntSmoke, 0, nullptr,
                        "Comfort factor of a character who missed cigarettes");
    // The counts are unsigned integers registered as enum properties without a table of names, so
    // they remain plain numbers.
    m->AddEnumProperty("Remove from", &C::RemoveFrom, 0, nullptr, "Fewest smokables a withdrawal takes");
    m->AddEnumProperty("Remove to", &C::RemoveTo, 0, nullptr, "Most smokables a withdrawal takes");
    m->AddEnumProperty("Min cigarettes to trigger trauma", &C::MinCigarettesToTriggerTrauma, 0, nullptr,
                       "Least stock of smokables for the withdrawal trauma");
    m->AddEnumProperty("Log event ( not smoking for x days )", &C::LogEventNotSmokingForDays, 0, nullptr,
                       "Days without cigarettes before the diary notes it");
    m->AddGroupProperty("Booze", 1, 0, "");
    m->AddEnumProperty("Min booze to trigger trauma", &C::MinBoozeToTriggerTrauma, 0, nullptr,
                       "Least stock of alcohol for the drunkard trauma");
    m->AddFloatProperty("Depression modifier ( after consumption )", &C::DepressionModifierAfterConsumption, 0,
                        nullptr, "Added to \"Depressed\" by a drink");
    m->AddFloatProperty("Depression modifier limit", &C::DepressionModifierLimit, 0, nullptr,
                        "Lowest \"Depressed\" a drink leaves");
    m->AddGroupProperty("Texts", 1, 0, "");
    m->AddNameStringProperty("NeedCigaretteText", &C::NeedCigaretteText, 0, nullptr, "Missing cigarettes");
    m->AddNameStringProperty("NeedCoffeeText", &C::NeedCoffeeText, 0, nullptr, "Missing coffee");
    m->AddNameStringProperty("NeedCigaretteAndCoffeeText", &C::NeedCigaretteAndCoffeeText, 0, nullptr,
                             "Missing both");
}

OstrakStimulantsConfig gOstrakStimulantsConfig;

float OstrakStimulantsConfig::GetDepressionAfterDrink(float depressed) const
{
    // With the default modifier 10 and limit 31, 50 gives 60, 95 gives 105 and is cut to 100, and
    // 15 gives 25 and is raised to 31.
    float value = depressed + DepressionModifierAfterConsumption;
    if (value > 100.0f)
        value = 100.0f;
    // Tested after the cap, so the limit has the last word: one set above 100 would win over the
    // cap.
    if (value < DepressionModifierLimit)
        value = DepressionModifierLimit;
    return value;
}
