/*
 * Tests how chopping an object pays out: the quantity drawn for a resource, the defaults of the
 * configuration, and the whole act on live entities. The first two need no data, while the fixture
 * below is compiled only with the sample data directory. There, a finished chop action is sent to
 * the object as an event, the component makes a debris entity holding the gains and the old
 * contents, and the object is scheduled for removal. The tests find the debris by searching the
 * live entities, since no call returns it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakChoppingComponent.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/SampleDataTestSupport.h"

// The maximum is left out of the draw: 5..10 gives 5 to 9. When the maximum is equal to or below
// the minimum, the minimum is returned, so 3..3 gives 3 and 4..2 gives 4.
TEST(OstrakChoppingResourceTest, QuantitiesStayBelowTheMaximumUnlessItEqualsTheMinimum)
{
    // The draws use the global generator, which this test reseeds over and over, so its state is
    // put back at the end.
    const RandomSeed saved = gRandomSeed;
    struct Case
    {
        int32_t Min, Max;
        std::set<int32_t> Seen;
    } cases[] = {{5, 10, {5, 6, 7, 8, 9}}, {3, 3, {3}}, {4, 2, {4}}, {0, 1, {0}}};
    for (const Case& c : cases)
    {
        OstrakChoppingResourceDef resource;
        resource.MinQuantity = c.Min;
        resource.MaxQuantity = c.Max;
        std::set<int32_t> seen;
        // The sets are compared for equality, so all five values of 5..10 must turn up as well as
        // no others. The 199 fixed seeds make the outcome the same on each run.
        for (uint32_t seed = 1; seed < 200; ++seed)
        {
            gRandomSeed.Words[1] = seed * 7919u;
            gRandomSeed.Words[2] = seed * 104729u + 3u;
            seen.insert(resource.DrawQuantity());
        }
        EXPECT_EQ(seen, c.Seen) << c.Min << ".." << c.Max;
    }
    gRandomSeed = saved;
}

TEST(OstrakChoppingResourceTest, TheConfigurationDefaultsToTheGraphicsDebrisAndTheWoodEntry)
{
    // The configuration takes the debris name while it is being constructed, so the global needs
    // the test value just around CreateObject. It is restored before the first ASSERT, which could
    // leave the test early.
    const NameString saved = gOstrakGraphicsConfig.DefaultChoppingDebrisTemplateName;
    gOstrakGraphicsConfig.DefaultChoppingDebrisTemplateName = NameString("Props/Splinters");
    RTTIPropertiesBase* made = ClassFactory::CreateObject("OstrakChoppingComponentConfig");
    gOstrakGraphicsConfig.DefaultChoppingDebrisTemplateName = saved;
    auto* config = dynamic_cast<OstrakChoppingComponentConfig*>(made);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->DebrisTemplateName, NameString("Props/Splinters"));
    ASSERT_EQ(config->GainedResources.Size(), 1);
    EXPECT_EQ(config->GainedResources[0].ItemName, NameString("Wood"));
    EXPECT_EQ(config->GainedResources[0].MinQuantity, 5);
    EXPECT_EQ(config->GainedResources[0].MaxQuantity, 10);
    OstrakComponent* component = config->CreateComponent();
    ASSERT_NE(component, nullptr);
    EXPECT_STREQ(component->GetLuaClassName(), "OstrakChoppingComponent");
    ASSERT_EQ(component->GetEventList().Size(), 2);
    EXPECT_EQ(component->GetEventList()[0], uint32_t(OSTRAK_EVENT_FINISHITEMACTION));
    EXPECT_EQ(component->GetEventList()[1], uint32_t(OSTRAK_EVENT_KILL_CHOPPING_ITEM));
    // The component is released through its own Destroy, while the configuration made by the
    // factory is deleted directly.
    component->Destroy();
    delete made;
}

#ifdef BRENIL_SAMPLE_DATA_DIR

// Chopping on the compiled sample templates: "Location/ExitHatch" stands in
// as the debris (any item entity holds the contents).
namespace
{
class OstrakChoppingComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        Quiet([] { gLua.Init(); });
        OstrakScene::Create(NameString(), NameString());
        SavedSeed = gRandomSeed;
        gOstrakItemConfig.Clear();
        // The three items the tests put into containers need entries in the item configuration.
        // Cloth is not a gained resource; it plays the object's former contents.
        for (const char* name : {"Wood", "Nails", "Cloth"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            item.Value = 1.0f;
            gOstrakItemConfig.Entries.Add(item);
        }
        ObjectTemplate.SetName("Location/Wardrobe");
        UserTemplate.SetName("Chars/Chopper");
        Chopping.DebrisTemplateName = NameString("Location/ExitHatch");
        // Entry 0 is the Wood entry a new configuration starts with. Equal minimum and maximum
        // make the quantities fixed, 5 Wood and 2 Nails, so the expected counts don't depend on
        // the seed.
        Chopping.GainedResources[0].MinQuantity = 5;
        Chopping.GainedResources[0].MaxQuantity = 5;
        OstrakChoppingResourceDef nails;
        nails.ItemName = NameString("Nails");
        nails.MinQuantity = 2;
        nails.MaxQuantity = 2;
        Chopping.GainedResources.Add(nails);
    }
    void TearDown() override
    {
        Quiet([] { OstrakScene::Destroy(); });
        TestSupport::StopSampleManagers();
        Quiet([] { gLua.Close(); });
        gOstrakGlobalState.Clear();
        gOstrakItemConfig.Clear();
        OstrakItemEntity::GetRefreshList().Reset();
        gRandomSeed = SavedSeed;
    }
    // Returns what was logged during the call. The flush pushes out buffered console text while
    // the capture is still open.
    static std::string Quiet(const std::function<void()>& run)
    {
        testing::internal::CaptureStderr();
        run();
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }
    OstrakItemEntity* MakeObject()
    {
        Matrix at = Matrix::ONE;
        // Placed away from the origin, where the user stands, so that debris left at the default
        // position would fail the matrix comparison.
        at.LoadTranslation(2.0f, 0.0f, -3.0f);
        auto* object = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ObjectTemplate, nullptr, at, 0));
        gOstrakScene->AddEntity(object);
        object->GetHost().AddComponent(Chopping.CreateComponent());
        return object;
    }
    // With a null skill the user has no skill component, and the resources come out unmultiplied.
    OstrakItemEntity* MakeUser(OstrakChoppingSkillComponentConfig* skill)
    {
        auto* user = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&UserTemplate, nullptr, Matrix::ONE, 0));
        if (skill)
            user->GetHost().AddComponent(skill->CreateComponent());
        return user;
    }
    // Sends the completion of an action of that name and result to the object.
    static void Finish(OstrakItemEntity* object, const char* name, uint32_t result, Entity* user)
    {
        QVOstrakItemAction* action = nullptr;
        // The action may come back null for a name the object cannot make. The record is still
        // sent with its name and result, and just the user is left out.
        Quiet([&] { action = object->AddAction(name); });
        OstrakItemActionFinishRecord record;
        record.ClassName = NameString(name);
        record.Result = result;
        record.Action = action;
        if (action)
            action->SetUser(user);
        Quiet([&] { object->GetHost().SendEvent(OSTRAK_EVENT_FINISHITEMACTION, &record, true); });
    }
    // The item entity other than the given ones, or null.
    static OstrakItemEntity* Debris(std::initializer_list<Entity*> known)
    {
        DynArray<Entity*> entities;
        gEntityManager.CollectLiveEntitiesByIndex(entities);
        for (Entity* e : entities)
            if (std::find(known.begin(), known.end(), e) == known.end() &&
                dynamic_cast<OstrakItemEntity*>(e))
                return static_cast<OstrakItemEntity*>(e);
        return nullptr;
    }

    RandomSeed SavedSeed;
    OstrakItemEntityTemplate ObjectTemplate;
    OstrakItemEntityTemplate UserTemplate;
    OstrakChoppingComponentConfig Chopping;
};
}  // namespace

// Each line breaks one condition: the first has the right action with a result other than 0, the
// second has result 0 but another action. Neither may make debris or schedule the object's
// removal.
TEST_F(OstrakChoppingComponentTest, OnlyACompletedChopActionChops)
{
    OstrakItemEntity* object = MakeObject();
    OstrakItemEntity* user = MakeUser(nullptr);
    Finish(object, "ChopAction", 2, user);  // interrupted
    Finish(object, "SearchAction", 0, user);
    EXPECT_EQ(Debris({object, user}), nullptr);
    EXPECT_FALSE(gOstrakScene->IsKillScheduled(object));
}

TEST_F(OstrakChoppingComponentTest, TheDebrisTakesTheContentsAndTheSkilledResourcesRoundedUp)
{
    OstrakChoppingSkillComponentConfig skill;
    // The multiplier applies to the gained resources: 1.5 x 2 Nails is exactly 3 and needs no
    // rounding, while 7.5 Wood goes up to 8. Cloth stays at 3 in both passes, since contents are
    // moved and not multiplied.
    skill.ChoppingMultiplier = 1.5f;
    for (bool skilled : {false, true})
    {
        OstrakItemEntity* object = MakeObject();
        object->EquipmentContainer.AddItems(NameString("Cloth"), 3);
        object->AddTag(NameString("Private"));
        OstrakItemEntity* user = MakeUser(skilled ? &skill : nullptr);
        Finish(object, "ChopAction", 0, user);
        OstrakItemEntity* debris = Debris({object, user});
        ASSERT_NE(debris, nullptr);
        EXPECT_EQ(debris->EquipmentContainer.GetItemCount(NameString("Wood")), skilled ? 8 : 5);  // ceil(1.5 x 5)
        EXPECT_EQ(debris->EquipmentContainer.GetItemCount(NameString("Nails")), skilled ? 3 : 2);
        EXPECT_EQ(debris->EquipmentContainer.GetItemCount(NameString("Cloth")), 3);
        // The contents must leave the object; a copy would double the items.
        EXPECT_EQ(object->EquipmentContainer.GetItemCount(NameString("Cloth")), 0);
        EXPECT_TRUE(debris->HasTag(NameString("Private")));
        // Removal is scheduled and not immediate, which is why the object can still be read here.
        EXPECT_TRUE(gOstrakScene->IsKillScheduled(object));
        EXPECT_TRUE(debris->GetGlobalLocationMatrix() == object->GetGlobalLocationMatrix());
        // Clears the pass's three entities, so that the next search for debris cannot find this
        // pass's one.
        Quiet([&] {
            debris->DeleteMe();
            object->DeleteMe();
            user->DeleteMe();
        });
    }
}

// Removal doesn't depend on the debris: with no template to make it from, the object still goes.
// The kill event is a second way to the same end and needs neither an action nor a payload.
TEST_F(OstrakChoppingComponentTest, AMissingDebrisTemplateStillRemovesTheObjectAndTheKillEventRemovesIt)
{
    Chopping.DebrisTemplateName = NameString("Location/NoSuchDebris");
    OstrakItemEntity* object = MakeObject();
    OstrakItemEntity* user = MakeUser(nullptr);
    Finish(object, "ChopAction", 0, user);
    EXPECT_EQ(Debris({object, user}), nullptr);
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(object));

    OstrakItemEntity* other = MakeObject();
    other->GetHost().SendEvent(OSTRAK_EVENT_KILL_CHOPPING_ITEM, nullptr, true);
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(other));
}

#endif
