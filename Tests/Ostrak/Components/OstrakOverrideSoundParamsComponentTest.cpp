/*
 * Checks a component that answers two queries, one for a sound's volume multiplier and one for its
 * range multiplier, from separate lists in its configuration. The helpers build list entries and
 * send a query through a host, then read the answer the listeners wrote into it. Each test builds
 * its own configurations and shares no state with the others.
 */
#include <gtest/gtest.h>

#include "Core/ClassFactory.h"
#include "Ostrak/Components/OstrakOverrideSoundParamsComponent.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"

namespace
{
OstrakOverrideHearableSoundParamsEntry Volume(float multiplier, std::initializer_list<const char*> sounds)
{
    OstrakOverrideHearableSoundParamsEntry entry;
    entry.VolumeMultiplier = multiplier;
    for (const char* s : sounds)
        entry.Sounds.Add(NameString(s));
    return entry;
}

OstrakOverrideGameplaySoundParamsEntry Range(float multiplier, std::initializer_list<const char*> sounds)
{
    OstrakOverrideGameplaySoundParamsEntry entry;
    entry.RangeMultiplier = multiplier;
    for (const char* s : sounds)
        entry.Sounds.Add(NameString(s));
    return entry;
}

// Listeners write into the query in place, so the result is what the last one to answer left
// there.
float AskVolume(OstrakComponentHost& host, const char* sound)
{
    OstrakSoundVolumeQuery query;
    query.SoundEntryName = NameString(sound);
    host.SendEvent(OSTRAK_EVENT_GETSOUNDENTRYVOLUMEMULTIPLIER, &query, true);
    return query.Multiplier;
}

float AskRange(OstrakComponentHost& host, const char* sound)
{
    OstrakGameplaySoundRangeQuery query;
    query.ParamsName = NameString(sound);
    host.SendEvent(OSTRAK_EVENT_GETGAMEPLAYSOUNDRANGEMULTIPLIER, &query, true);
    return query.Multiplier;
}
}  // namespace

TEST(OstrakOverrideSoundParamsComponentTest, TheFirstEntryNamingTheSoundWinsAndOthersAnswerOne)
{
    OstrakOverrideSoundParamsComponentConfig config;
    config.HearableSoundsMultipliers.Add(Volume(0.5f, {"Steps", "Door"}));
    // "Door" is in both entries; the earlier 0.5 must win over this 3.0, while "Saw" is found only
    // here.
    config.HearableSoundsMultipliers.Add(Volume(3.0f, {"Door", "Saw"}));
    config.GameplaySoundsMultipliers.Add(Range(2.0f, {"Shot"}));
    OstrakComponentHost host;
    host.AddComponent(config.CreateComponent());
    // Each sound is asked for in both ways, which shows that the lists are independent: "Shot" has
    // range 2 but volume 1. "Rain" is in neither list and gets 1 twice.
    const struct
    {
        const char* Sound;
        float Volume, Range;
    } cases[] = {{"Steps", 0.5f, 1.0f}, {"Door", 0.5f, 1.0f}, {"Saw", 3.0f, 1.0f}, {"Shot", 1.0f, 2.0f},
                 {"Rain", 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(AskVolume(host, c.Sound), c.Volume) << c.Sound;
        EXPECT_EQ(AskRange(host, c.Sound), c.Range) << c.Sound;
    }
    host.RemoveAllComponents();
}

TEST(OstrakOverrideSoundParamsComponentTest, ASecondComponentResetsWhatOnlyTheFirstLists)
{
    OstrakOverrideSoundParamsComponentConfig first;
    first.HearableSoundsMultipliers.Add(Volume(0.25f, {"Steps"}));
    OstrakOverrideSoundParamsComponentConfig second;
    second.HearableSoundsMultipliers.Add(Volume(4.0f, {"Saw"}));
    OstrakComponentHost host;
    host.AddComponent(first.CreateComponent());
    host.AddComponent(second.CreateComponent());
    // Both components answer, in the order they were added. For "Steps" the first writes 0.25 and
    // the second, not listing it, overwrites that with 1. Multipliers are neither combined nor
    // kept.
    EXPECT_EQ(AskVolume(host, "Steps"), 1.0f);
    EXPECT_EQ(AskVolume(host, "Saw"), 4.0f);
    host.RemoveAllComponents();
}

TEST(OstrakOverrideSoundParamsComponentTest, TheConfigurationIsMadeByNameAndItsComponentListensInOrder)
{
    RTTIPropertiesBase* made = ClassFactory::CreateObject("OstrakOverrideSoundParamsComponentConfig");
    auto* config = dynamic_cast<OstrakOverrideSoundParamsComponentConfig*>(made);
    ASSERT_NE(config, nullptr);
    OstrakComponent* component = config->CreateComponent();
    ASSERT_NE(component, nullptr);
    // The component reports the base class name, so it cannot be told apart by name.
    EXPECT_STREQ(component->GetClassName(), "OstrakComponent");
    ASSERT_EQ(component->GetEventList().Size(), 2);
    EXPECT_EQ(component->GetEventList()[0], uint32_t(OSTRAK_EVENT_GETSOUNDENTRYVOLUMEMULTIPLIER));
    EXPECT_EQ(component->GetEventList()[1], uint32_t(OSTRAK_EVENT_GETGAMEPLAYSOUNDRANGEMULTIPLIER));
    // With no host to remove it, the component is destroyed by hand, before its configuration.
    component->Destroy();
    delete made;
}
