// Remove-after-use: the actions whose success marks an item removed, the
// removal at the next step or the next day, an emptied container after a
// scavenge, and the container's listener gone with the component.
#include <gtest/gtest.h>

#include "Core/ClassFactory.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakRemoveAfterUseComponent.h"
#include "Support/OstrakLocationTestSupport.h"

namespace
{
// The components made here are built from the fixture's Config, so a test must set its options
// before it calls Attach: the list of handled events already depends on them.
class OstrakRemoveAfterUseComponentTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Config.RemoveWhenActionFinished.Add(NameString("DrinkAction"));
    }
    OstrakRemoveAfterUseComponent* Attach(OstrakItemEntity* item)
    {
        // The cast is valid because Config is of the matching config type.
        auto* component = static_cast<OstrakRemoveAfterUseComponent*>(Config.CreateComponent());
        item->GetHost().AddComponent(component);
        return component;
    }
    // Reports a finished action to the item the way the component hears of it, as an event. A
    // result of 0 is success. The record lives on the stack, so it is valid only during the send.
    static void Finish(OstrakItemEntity* item, const char* action, uint32_t result)
    {
        OstrakItemActionFinishRecord record;
        record.ClassName = NameString(action);
        record.Result = result;
        item->GetHost().SendEvent(OSTRAK_EVENT_FINISHITEMACTION, &record, true);
    }

    OstrakRemoveAfterUseComponentConfig Config;
};

TEST_F(OstrakRemoveAfterUseComponentTest, ConfigDefaultsAndSavedMarks)
{
    RTTIPropertiesBase* object = ClassFactory::CreateObject("OstrakRemoveAfterUseComponentConfig");
    auto* config = dynamic_cast<OstrakRemoveAfterUseComponentConfig*>(object);
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->RemoveWhenEmpty);
    EXPECT_FALSE(config->DelayToNextDay);
    EXPECT_TRUE(config->EnableConstructionWhenRemoved);
    delete object;
    OstrakRemoveAfterUseComponent component(&Config);
    EXPECT_NE(component.HasSaveState(), 0u);
    // Three events without the delay. With DelayToNextDay the day's beginning is also in the list,
    // at its end, as the delayed test checks.
    EXPECT_EQ(component.GetEventList().Size(), 3);
    const RTTIPropertyManager* manager = component.GetPropertyManager();
    EXPECT_EQ(manager->FindProperty("IsRemoved")->GetFlags(), 2u);
    EXPECT_EQ(manager->FindProperty("IsScavenged")->GetFlags(), 2u);
}

TEST_F(OstrakRemoveAfterUseComponentTest, OnlyAListedSuccessMarksAndTheNextStepRemoves)
{
    OstrakItemEntity* bottle = MakeItem("Bottle", 0.0f);
    // Set beforehand so that the mark has something to clear; EnableConstructionWhenRemoved is on
    // by default.
    bottle->SetCollidingWithConstruction(true);
    OstrakRemoveAfterUseComponent* component = Attach(bottle);
    // The first two rows have a listed action but a result other than success; the third succeeds,
    // but its action isn't listed. Either condition alone must not mark the item.
    const struct
    {
        const char* Action;
        uint32_t Result;
    } ignored[] = {{"DrinkAction", 4}, {"DrinkAction", 1}, {"EatAction", 0}};
    for (const auto& c : ignored)
    {
        Finish(bottle, c.Action, c.Result);
        // The kill is scheduled at the update, not when the action finishes, so without this step
        // the check on the scene would prove nothing.
        bottle->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
        EXPECT_FALSE(component->IsRemoved) << c.Action << " " << c.Result;
        EXPECT_FALSE(gOstrakScene->IsKillScheduled(bottle));
    }
    Finish(bottle, "DrinkAction", 0);
    EXPECT_TRUE(component->IsRemoved);
    // The item stops blocking construction as soon as it is marked, one step before it is
    // scheduled to go.
    EXPECT_FALSE(bottle->IsCollidingWithConstruction());
    bottle->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(bottle));
}

TEST_F(OstrakRemoveAfterUseComponentTest, DelayedRemovalWaitsForTheDay)
{
    Config.DelayToNextDay = true;
    Config.EnableConstructionWhenRemoved = false;
    OstrakItemEntity* bottle = MakeItem("Bottle", 0.0f);
    bottle->SetCollidingWithConstruction(true);
    OstrakRemoveAfterUseComponent* component = Attach(bottle);
    EXPECT_EQ(component->GetEventList().Last(), uint32_t(OSTRAK_EVENT_DAYBEGIN));
    Finish(bottle, "DrinkAction", 0);
    // With EnableConstructionWhenRemoved off, the mark leaves the collision flag alone.
    EXPECT_TRUE(bottle->IsCollidingWithConstruction());
    // Several updates, so that a removal put off by just one step would be caught too.
    for (int i = 0; i < 3; ++i)
        bottle->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    EXPECT_FALSE(gOstrakScene->IsKillScheduled(bottle));
    bottle->GetHost().SendEvent(OSTRAK_EVENT_DAYBEGIN, nullptr, true);
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(bottle));
}

TEST_F(OstrakRemoveAfterUseComponentTest, AnEmptiedScavengedContainerGoesUnlessRefilled)
{
    Config.RemoveWhenEmpty = true;
    OstrakItemEntity* crate = MakeItem("Crate", 0.0f);
    crate->EquipmentContainer.AddItems(NameString("Wood"), 2);
    // Counted before the component is attached, because the item may have listeners of its own.
    // The later checks compare with this number.
    const int listeners = crate->EquipmentContainer.GetChangeListenerCount();
    OstrakRemoveAfterUseComponent* component = Attach(crate);
    EXPECT_EQ(crate->EquipmentContainer.GetChangeListenerCount(), listeners + 1);
    // Emptied before any scavenge: nothing.
    crate->EquipmentContainer.RemoveItems(NameString("Wood"), 2, false);
    EXPECT_FALSE(component->IsRemoved);
    crate->EquipmentContainer.AddItems(NameString("Wood"), 1);
    // "ScavengeAction" is not in RemoveWhenActionFinished. Its success only notes that the
    // container was scavenged; one piece of wood is still inside.
    Finish(crate, "ScavengeAction", 0);
    EXPECT_TRUE(component->IsScavenged);
    // Now both conditions hold, scavenged and empty, and the container's change notice sets the
    // mark without waiting for an update.
    crate->EquipmentContainer.RemoveItems(NameString("Wood"), 1, false);
    EXPECT_TRUE(component->IsRemoved);
    // Putting anything back takes the mark away again, even an item of another kind. No update ran
    // in between, so the crate was not yet scheduled to go.
    crate->EquipmentContainer.AddItems(NameString("Can"), 1);
    EXPECT_FALSE(component->IsRemoved);

    // The component leaves the host: the container no longer calls it (a
    // freed component would be a use after free under the sanitizer).
    testing::internal::CaptureStderr();
    crate->GetHost().RemoveAllComponents();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(crate->EquipmentContainer.GetChangeListenerCount(), listeners);
    // Emptying and refilling repeats the two changes that the component reacted to above, so a
    // listener left behind would be called here.
    crate->EquipmentContainer.RemoveItems(NameString("Can"), 1, false);
    crate->EquipmentContainer.AddItems(NameString("Nails"), 1);
}
}  // namespace
