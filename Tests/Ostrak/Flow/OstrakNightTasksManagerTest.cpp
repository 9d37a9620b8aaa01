// The evening's night tasks: the order the night setup panel lists the
// dwellers in (tiredness, the resting bonus, last night's scavenger first),
// the choice of scavenger and location, and the comfort state each task sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakNightTasksManager.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/ExpectedAssertions.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestHelpers.h"

namespace
{
// Answers the dweller's night state and records the comfort states it is given.
class NightStateProbe : public OstrakComponent
{
public:
    explicit NightStateProbe(int32_t state) : State(state)
    {
        EventList.Add(OSTRAK_EVENT_GET_DWELLER_STATE_INFO);
        EventList.Add(OSTRAK_EVENT_SETCOMFORTSTATE);
    }
    const char* GetClassName() const override { return "NightStateProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        if (id == OSTRAK_EVENT_GET_DWELLER_STATE_INFO)
        {
            if (State >= 0)
                *static_cast<int32_t*>(data) = State;
        }
        else
            Comfort.push_back(*static_cast<int32_t*>(data));
    }
    int32_t State;
    std::vector<int32_t> Comfort;
};

// Poses as the dweller controller: keeps the night task in its reflected
// "Dweller state", which the manager reaches by class name only.
class NightJobHolder : public OstrakComponent
{
    RTTI_DECLARE_CLASS(NightJobHolder)
public:
    const char* GetClassName() const override { return "OstrakDwellerControllerComponent"; }
    int32_t DwellerState = -1;
};

class NightTasksTest : public LocationTest::SceneFixture
{
protected:
    // A dweller with the "Tired" value, answering the state (-1: not at all).
    OstrakItemEntity* Dweller(const char* name, float tired, int32_t state = -1)
    {
        OstrakItemEntity* dweller = MakeItem(name, 1.0f);
        dweller->FindParameterIndex(NameString("Tired"), true);
        dweller->SetParameterValue(NameString("Tired"), 0, tired);
        auto* probe = new NightStateProbe(state);
        dweller->GetHost().AddComponent(probe);
        Probes.push_back(probe);
        gOstrakScene->AddDweller(dweller);
        return dweller;
    }
    static std::string Order(const OstrakNightTasksManager& m)
    {
        std::string order;
        for (const OstrakNightTasksManager::DwellerPriority& entry : m.DwellersPriorities)
            order += std::string(order.empty() ? "" : " ") + entry.Dweller->GetName().GetTextSafe();
        return order;
    }
    std::vector<NightStateProbe*> Probes;
};
}  // namespace

RTTI_IMPLEMENT_ABSTRACT_CLASS(NightJobHolder, OstrakComponent, "Keeps a night task like the dweller controller")
void NightJobHolder::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Dweller state", &NightJobHolder::DwellerState, 0, nullptr, "The night task");
}

TEST_F(NightTasksTest, TheLowestPriorityHeadsTheListThenTheRestFromTheHighest)
{
    OstrakNightTasksManager m;
    m.ComputeDwellersPriorities();
    EXPECT_EQ(m.GetDwellerCount(), 0);

    Dweller("T30", 30.0f);
    Dweller("T80", 80.0f);
    Dweller("T50", 50.0f);
    m.ComputeDwellersPriorities();
    EXPECT_EQ(Order(m), "T30 T80 T50");

    // Last night's scavenger, not resting: 90 - 2000, listed first.
    OstrakItemEntity* last = Dweller("Last", 90.0f);
    m.RememberedScavengerGUID = last->GetGUID();
    ASSERT_FALSE(m.RememberedScavengerGUID.IsZero());
    m.ComputeDwellersPriorities();
    EXPECT_EQ(Order(m), "Last T80 T50 T30");
    EXPECT_FLOAT_EQ(m.DwellersPriorities[0].Priority, -1910.0f);
}

TEST_F(NightTasksTest, ARestingDwellerGainsAThousand)
{
    Dweller("A", 10.0f, 1);
    Dweller("B", 20.0f);
    Dweller("C", 90.0f, 0);
    OstrakNightTasksManager m;
    m.ComputeDwellersPriorities();
    // A 1010, C 90, B 20: B, the lowest, moves to the head.
    EXPECT_EQ(Order(m), "B A C");
    EXPECT_FLOAT_EQ(m.DwellersPriorities[1].Priority, 1010.0f);
}

TEST_F(NightTasksTest, TheChoiceIsRememberedAndEveryTaskSetsItsComfortState)
{
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Resize(2);
    OstrakItemEntity* anna = Dweller("Anna", 10.0f);
    Dweller("Bert", 20.0f);
    OstrakNightTasksManager m;
    m.ComputeDwellersPriorities();
    ASSERT_EQ(Order(m), "Anna Bert");

    m.SelectLocation(1);
    EXPECT_EQ(m.SelectedLocation, 1);
    m.SelectLocation(2);
    EXPECT_EQ(m.SelectedLocation, -1);
    m.SelectLocation(1);
    m.SelectDweller(0);
    EXPECT_EQ(m.GetSelectedDweller(), anna);
    EXPECT_EQ(m.SelectedDwellerGUID, anna->GetGUID());
    EXPECT_EQ(m.SelectedDwellerTemplateGUID, anna->GetTemplateGUID());
    m.RememberSelection();
    EXPECT_EQ(m.RememberedScavengerGUID, anna->GetGUID());
    EXPECT_EQ(m.RememberedLocation, 1);
    // A new evening: the choice is gone, the remembered one stays.
    m.Reset();
    EXPECT_EQ(m.SelectedLocation, -1);
    EXPECT_EQ(m.GetSelectedDweller(), nullptr);
    EXPECT_TRUE(m.SelectedDwellerGUID.IsZero());
    EXPECT_EQ(m.RememberedLocation, 1);
    m.SelectDweller(0);
    m.SelectDweller(-1);
    EXPECT_EQ(m.GetSelectedDweller(), nullptr);
    EXPECT_TRUE(m.SelectedDwellerGUID.IsZero() && m.SelectedDwellerTemplateGUID.IsZero());
    m.RememberSelection();
    EXPECT_TRUE(m.RememberedScavengerGUID.IsZero());

    for (int32_t task = 0; task <= 6; ++task)
        m.SetDwellerPriority(0, task);
    EXPECT_EQ(Probes[0]->Comfort, (std::vector<int32_t>{0, 1, 0, 0, 2, 0}));
    {
        // A dweller past the listing: asserted, and nobody is touched.
        const TestSupport::ExpectedAssertions assertionsExpected{"index >= 0 && index < DwellersPriorities.Size()"};
        const std::string log = TestSupport::Stderr([&] { m.SetDwellerPriority(2, 0); });
        EXPECT_NE(log.find("Assertion failed"), std::string::npos) << log;
    }
    EXPECT_TRUE(Probes[1]->Comfort.empty());
}

TEST_F(NightTasksTest, TheDwellersControllerKeepsEveryTaskEvenBeyondTheComfortTable)
{
    OstrakItemEntity* anna = Dweller("Anna", 10.0f);
    auto* holder = new NightJobHolder();
    anna->GetHost().AddComponent(holder);
    OstrakNightTasksManager m;
    m.ComputeDwellersPriorities();
    m.SetDwellerPriority(0, OstrakNightTasksManager::TASK_SCAVENGE);
    EXPECT_EQ(holder->DwellerState, 4);
    m.SetDwellerPriority(0, 7);
    EXPECT_EQ(holder->DwellerState, 7);
    EXPECT_EQ(Probes[0]->Comfort, (std::vector<int32_t>{2}));
}

TEST_F(NightTasksTest, TheShelterAmmoIsFoundOnlyWhenThereIsSome)
{
    OstrakItemElementConfig ammo;
    ammo.Name = NameString("Ammo");
    gOstrakItemConfig.Entries.Add(ammo);
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Wood"), 2);
    EXPECT_EQ(OstrakNightTasksManager::FindAmmoInShelter(), nullptr);
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Ammo"), 3);
    const OstrakInventoryElement* found = OstrakNightTasksManager::FindAmmoInShelter();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &gOstrakGlobalState.GlobalInventory.GetElement(
                         gOstrakGlobalState.GlobalInventory.FindElementIndex(NameString("Ammo"), false)));
}

// The state leaves for the location after the shelter's scene is released:
// the scavenger is remembered by the GUID of the choice, and heads the next
// evening's list; a scavenger who died is not remembered.
TEST_F(NightTasksTest, TheScavengerIsRememberedByHisGUIDOnceHisEntityIsGoneButNotWhenDead)
{
    Dweller("Anna", 10.0f);
    OstrakItemEntity* bert = Dweller("Bert", 90.0f);
    OstrakNightTasksManager m;
    m.ComputeDwellersPriorities();
    ASSERT_EQ(Order(m), "Anna Bert");
    m.SelectDweller(1);
    m.SelectedDweller = SafePointer<OstrakGameEntity>();
    m.RememberSelection();
    EXPECT_EQ(m.RememberedScavengerGUID, bert->GetGUID());
    m.ComputeDwellersPriorities();
    EXPECT_EQ(Order(m), "Bert Anna");

    m.SelectDweller(0);
    m.GetSelectedDweller()->Die(NameString("Test"));
    m.RememberSelection();
    EXPECT_TRUE(m.RememberedScavengerGUID.IsZero());
}
