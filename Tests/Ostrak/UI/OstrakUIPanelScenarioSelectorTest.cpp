// The scenario board on the sample recipe "UI/ScenarioSelectorUI" and the
// sample characters: a family whose starting characters include a child
// ("Chars/Kid", with its child component) is marked on its pin; one without
// a child, or a dweller set that does not exist, is not.
#include <gtest/gtest.h>

#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Data/OstrakInitialSetup.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/UI/OstrakUIPanelScenarioSelector.h"
#include "Support/SampleDataTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// Swaps the global scenario config for three scenarios, one for each dweller set name, and checks
// the child mark twice: first through the flag that BuildNamesText writes, then through the CHILD
// element of the pins that a real board builds. Both loops index the same expected array, so
// scenario order, pin order and array order have to agree. The config is shared by the whole
// process, so it is copied first and put back once the board and its elements are gone.
OstrakInitialDwellerSet MakeSet(const char* name, std::initializer_list<const char*> templates)
{
    OstrakInitialDwellerSet set;
    set.Name = NameString(name);
    for (const char* t : templates)
        set.DwellerTemplates.Add(NameString(t));
    return set;
}
}  // namespace

TEST(OstrakUIPanelScenarioSelectorTest, PinsMarkTheFamiliesWithAChild)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    const DynArray<OstrakScenarioDef> savedScenarios = gOstrakScenariosConfig.Scenarios;
    const DynArray<OstrakInitialDwellerSet> savedSets = gOstrakScenariosConfig.DwellerSets;
    const int32_t savedClassic = gOstrakScenariosConfig.ClassicScenariosCount;
    gOstrakScenariosConfig.DwellerSets.Reset();
    gOstrakScenariosConfig.DwellerSets.Add(MakeSet("Adults", {"Chars/Dweller", "Chars/Newcomer"}));
    gOstrakScenariosConfig.DwellerSets.Add(MakeSet("Family", {"Chars/Dweller", "Chars/Kid"}));
    gOstrakScenariosConfig.Scenarios.Reset();
    // "Nobody" gets a scenario but no entry in DwellerSets, which makes it the case of a set that
    // does not exist.
    for (const char* set : {"Adults", "Family", "Nobody"})
    {
        OstrakScenarioDef scenario;
        scenario.Name = NameString(set);
        scenario.DwellerSetName = NameString(set);
        gOstrakScenariosConfig.Scenarios.Add(scenario);
    }
    gOstrakScenariosConfig.ClassicScenariosCount = 3;

    const bool expected[] = {false, true, false};
    for (int i = 0; i < 3; ++i)
    {
        // Starts as the opposite of the expected result, so a call that leaves the flag unwritten
        // fails for each of the three sets.
        bool child = !expected[i];
        testing::internal::CaptureStderr();
        OstrakUIPanelScenarioSelector::BuildNamesText(gOstrakScenariosConfig.Scenarios[i].DwellerSetName, &child);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(child, expected[i]) << i;
    }

    testing::internal::CaptureStderr();
    UIElement* root = UIElement::CreateFromRecipe("UI/ScenarioSelectorUI", "ROOT", &gUIProperties);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(root, nullptr);
    {
        // The inner scope destroys the board before root is released, so the board does not
        // outlive the elements it works on.
        OstrakUIPanelScenarioSelector board(0);
        testing::internal::CaptureStderr();
        board.Init(nullptr, root);
        board.RebuildPins();
        testing::internal::GetCapturedStderr();
        UIElement* pins = root->FindElementByName("PINS_PARENT");
        ASSERT_NE(pins, nullptr);
        int pin = 0;
        for (UIElement* p = pins->GetFirstChild(); p; p = p->GetNextSibling(), ++pin)
        {
            UIElement* mark = p->FindElementByName("CHILD");
            ASSERT_NE(mark, nullptr) << pin;
            EXPECT_EQ(mark->IsVisibleFlag(), expected[pin]) << pin;
        }
        // With no pins the loop would check nothing and still pass; the count closes that gap.
        EXPECT_EQ(pin, 3);
    }
    root->Release();
    UIElement::ReleasePendingDeletion();

    gOstrakScenariosConfig.Scenarios = savedScenarios;
    gOstrakScenariosConfig.DwellerSets = savedSets;
    gOstrakScenariosConfig.ClassicScenariosCount = savedClassic;
    TestSupport::StopSampleManagers();
}
#endif
