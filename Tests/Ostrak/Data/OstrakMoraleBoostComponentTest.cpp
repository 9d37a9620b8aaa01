// The morale boost: its comfort counted once per presence (a guest only once
// it joins), and the morning change of every dweller's "Depressed".
#include <gtest/gtest.h>

#include "Core/ClassFactory.h"
#include "Ostrak/Data/OstrakMoraleBoostComponent.h"
#include "Support/OstrakLocationTestSupport.h"

namespace
{
// Counts the dependency resolutions its host is asked for.
class DependencyProbe : public OstrakComponent
{
public:
    // Subscribing to this one event is what makes Count a number of dependency resolutions, since
    // HandleEvent itself looks at none of its arguments and adds one whatever arrives.
    DependencyProbe() { EventList.Add(OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY); }
    void HandleEvent(OstrakComponentHost*, uint32_t, void*, void*) override { ++Count; }
    int Count = 0;
};

class OstrakMoraleBoostComponentTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // These numbers are the ones the expectations below are worked from: +3 comfort in "Music"
        // and -4 on "Depressed". A test that needs others must change Config before it calls
        // Boost.
        Config.ComfortModifier = 3.0f;
        Config.ComfortClass = NameString("Music");
        Config.DepressionChangeOnDayBegin = -4.0f;
    }
    float MusicComfort() const
    {
        // A scene without a "Music" class reads as 0, so the callers need not tell a missing class
        // from one that holds no comfort.
        for (const OstrakComfortClassState& state : gOstrakScene->GetComfortClasses())
            if (state.ClassName == NameString("Music"))
                return state.FromItems;
        return 0.0f;
    }
    OstrakMoraleBoostComponent* Boost(OstrakItemEntity* host)
    {
        // The cast is unchecked and relies on CreateComponent returning the boost type, which the
        // first test confirms by class name.
        auto* component = static_cast<OstrakMoraleBoostComponent*>(Config.CreateComponent());
        // The captured text is dropped. gtest allows one stderr capture at a time, so this call
        // and the matching Get must stay paired.
        testing::internal::CaptureStderr();
        host->GetHost().AddComponent(component);
        testing::internal::GetCapturedStderr();
        return component;
    }
    void RemoveAll(OstrakItemEntity* host)
    {
        testing::internal::CaptureStderr();
        host->GetHost().RemoveAllComponents();
        testing::internal::GetCapturedStderr();
    }

    OstrakMoraleBoostComponentConfig Config;
};

TEST_F(OstrakMoraleBoostComponentTest, ConfigIsMadeByNameWithItsDefaults)
{
    RTTIPropertiesBase* object = ClassFactory::CreateObject("OstrakMoraleBoostComponentConfig");
    auto* config = dynamic_cast<OstrakMoraleBoostComponentConfig*>(object);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->ComfortModifier, 0.0f);
    EXPECT_EQ(config->DepressionChangeOnDayBegin, 0.0f);
    EXPECT_TRUE(config->ComfortClass.IsEmpty());
    OstrakComponent* component = config->CreateComponent();
    EXPECT_STREQ(component->GetClassName(), "OstrakMoraleBoostComponent");
    // Asserted rather than expected, so that a shorter list ends the test before the two reads by
    // index.
    ASSERT_EQ(component->GetEventList().Size(), 2);
    EXPECT_EQ(component->GetEventList()[0], uint32_t(OSTRAK_EVENT_DAYBEGIN));
    EXPECT_EQ(component->GetEventList()[1], uint32_t(OSTRAK_EVENT_ONJOINSHELTER));
    component->Destroy();
    delete object;
}

TEST_F(OstrakMoraleBoostComponentTest, AHostAddsItsComfortOnceAndTakesItAway)
{
    OstrakItemEntity* radio = MakeItem("Radio", 0.0f);
    // Measured first, so the test checks the difference of 3 and does not depend on what the scene
    // already holds.
    const float before = MusicComfort();
    OstrakMoraleBoostComponent* boost = Boost(radio);
    EXPECT_TRUE(boost->IsComfortApplied());
    EXPECT_EQ(MusicComfort(), before + 3.0f);
    // Joining again changes nothing: the comfort is already counted.
    radio->GetHost().SendEvent(OSTRAK_EVENT_ONJOINSHELTER, nullptr, true);
    EXPECT_EQ(MusicComfort(), before + 3.0f);
    RemoveAll(radio);
    EXPECT_EQ(MusicComfort(), before);
}

TEST_F(OstrakMoraleBoostComponentTest, AGuestCountsOnlyOnceItJoins)
{
    OstrakItemEntity* guest = MakeItem("Guest", 0.0f);
    // The tag has to be on the item before Boost adds the component, because the comfort is held
    // back or counted at that moment.
    guest->AddTag(NameString("Guest"));
    OstrakMoraleBoostComponent* boost = Boost(guest);
    EXPECT_FALSE(boost->IsComfortApplied());
    EXPECT_EQ(MusicComfort(), 0.0f);
    guest->GetHost().SendEvent(OSTRAK_EVENT_ONJOINSHELTER, nullptr, true);
    EXPECT_EQ(MusicComfort(), 3.0f);
    guest->GetHost().SendEvent(OSTRAK_EVENT_ONJOINSHELTER, nullptr, true);
    EXPECT_EQ(MusicComfort(), 3.0f);
    RemoveAll(guest);
    EXPECT_EQ(MusicComfort(), 0.0f);

    // A guest that never joined withdraws nothing.
    OstrakItemEntity* passer = MakeItem("Passer", 1.0f);
    passer->AddTag(NameString("Guest"));
    Boost(passer);
    // Taking away comfort that was never added would leave "Music" at -3 here.
    RemoveAll(passer);
    EXPECT_EQ(MusicComfort(), 0.0f);
}

TEST_F(OstrakMoraleBoostComponentTest, EveryMorningEveryDwellersDepressionMoves)
{
    for (float change : {-4.0f, 0.0f})
    {
        // Set inside the loop and before Boost, since the SetUp at the end of a pass puts -4 back.
        Config.DepressionChangeOnDayBegin = change;
        OstrakItemEntity* radio = MakeItem("Radio", 0.0f);
        Boost(radio);
        OstrakItemEntity* dwellers[2];
        DependencyProbe* probes[2];
        for (int i = 0; i < 2; ++i)
        {
            dwellers[i] = MakeItem(i ? "Bob" : "Ada", 2.0f + i);
            dwellers[i]->SetParameterValue(NameString("Depressed"), 1, 40.0f + 10.0f * i);
            // Added after the starting value is written, so the count covers only what the morning
            // causes: one resolution per dweller.
            probes[i] = new DependencyProbe();
            dwellers[i]->GetHost().AddComponent(probes[i]);
            gOstrakScene->AddDweller(dwellers[i]);
        }
        // Read after the setup writes, so the later difference of 1 belongs to the morning alone.
        const int32_t writes = dwellers[0]->GetParameterWriteCount();
        radio->GetHost().SendEvent(OSTRAK_EVENT_DAYBEGIN, nullptr, true);
        for (int i = 0; i < 2; ++i)
        {
            int32_t level = 0;
            // With -4, Ada goes from 40 to 36 and Bob from 50 to 46; with 0 they stay at 40 and
            // 50.
            EXPECT_EQ(dwellers[i]->GetParameterValue(NameString("Depressed"), &level), 40.0f + 10.0f * i + change);
            EXPECT_EQ(level, 1);  // the value moves, the level stays
            EXPECT_EQ(probes[i]->Count, 1);
        }
        // A change of 0 still writes the value.
        EXPECT_EQ(dwellers[0]->GetParameterWriteCount(), writes + 1);
        // The next pass needs a new scene without these dwellers. The last SetUp here is matched
        // by the TearDown that gtest runs after the test body.
        RemoveAll(radio);
        TearDown();
        SetUp();
    }
}
}  // namespace
