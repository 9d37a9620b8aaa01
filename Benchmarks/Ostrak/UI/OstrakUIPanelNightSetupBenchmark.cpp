// The evening's night setup on the sample recipe "UI/EndDayUI": Open with 40
// locations in the game setup and 12 dwellers (markers, dweller elements,
// initial jobs, commit) beside building the same elements (the recipe's
// markers and 12 "CharacterElem") from their sub-recipes alone; one job
// change (all rules and the commit) beside a plain loop selecting a job in
// 12 radio groups. Reported: time per Open / per change.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIRadioContainer.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakFlowStateAskForScavenge.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakNightTasksManager.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakUIPanelNightSetup.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// Times the night setup panel's opening and a single job change, each against a baseline that does
// similar element or radio work without the panel's rules. Each benchmark builds its NightWorld
// before the timed loop and gives up with an error when Ready is false. The world starts global
// managers and fills the global game state, so two worlds must not exist at once, and its
// destructor shuts them down for the next run. The job benchmarks open the panel once before
// timing, while the opening benchmark does so in every iteration.
const int kLocations = 40;
const int kDwellers = 12;

// Replaces the panel's default bed count while a world lives, so 12 dwellers compete for 4 beds in
// every run.
int FourBeds() { return 4; }

// The sample data, a scene of 12 dwellers, 40 locations and the panel, set
// up for one benchmark run and torn down after it.
struct NightWorld
{
    bool Ready = false;
    bool Opened = false;  // the managers and the host run
    UIElement* Root = nullptr;
    OstrakUIPanelNightSetup* Panel = nullptr;
    // Params points at Tasks, and the dwellers are created from DwellerTemplate. As members they
    // outlive the destructor's body, which deletes the panel and clears the entities first.
    OstrakNightTasksManager Tasks;
    OstrakAskForScavengeParams Params;
    OstrakItemEntityTemplate DwellerTemplate;

    NightWorld()
    {
        FileSystem::UnmountAll();
        const char* packs[] = {"common", "scenes", "templates"};
        const uint32_t indices[] = {1, 2, 4};
        // A pack that fails to mount ends construction with Opened still false, so the destructor
        // only unmounts what is in place and does not close managers that were never started.
        for (int i = 0; i < 3; ++i)
            if (!FileSystem::MountContainer(packs[i],
                                            (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/" + packs[i] + ".dat").c_str(),
                                            indices[i], 0x5BD1E995, 8))
                return;
        ResourceList::InstallPreloader();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        gLua.Init();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        Opened = true;
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        // Empty functions replace these script hooks, so the dwellers run no script code through
        // them. The class has to be registered first because the chunk indexes OstrakGameEntity.
        gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'}) do\n"
                     "  OstrakGameEntity[name] = function(self) end\n"
                     "end\n");
        OstrakScene::Create(NameString(), NameString());
        DwellerTemplate.SetName("Chars/Dweller");
        for (int i = 0; i < kDwellers; ++i)
        {
            auto* dweller = static_cast<OstrakItemEntity*>(
                gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
            gOstrakScene->AddDweller(dweller);
            OstrakNightTasksManager::DwellerPriority entry;
            entry.Dweller = dweller;
            Tasks.DwellersPriorities.Add(entry);
        }
        for (int i = 0; i < kLocations; ++i)
        {
            // The same name links the configured entry to its unlocked state. The number passed on
            // unlocking cycles: locations 3, 4 and 5 get 0, 1 and 2.
            OstrakScavengeLocationEntry entry;
            entry.Name = NameString(("BenchLocation" + std::to_string(i)).c_str());
            gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(entry);
            gOstrakGlobalState.UnlockLocation(entry.Name, uint32_t(i % 3));
        }
        gOstrakGlobalState.CurrentDay = 6;
        OstrakUIPanelNightSetup::BedCount = &FourBeds;
        Root = UIElement::CreateFromRecipe("UI/EndDayUI", "CharacterSelectMenu", &gUIProperties);
        // Opened is already true here, so a missing recipe still gets the full teardown; Panel is
        // null then, which delete accepts, and Root is checked before its release.
        if (!Root)
            return;
        Panel = new OstrakUIPanelNightSetup();
        Panel->Init(nullptr, Root);
        Params.NightTasks = &Tasks;
        Ready = true;
    }
    ~NightWorld()
    {
        if (!Opened)
        {
            FileSystem::UnmountAll();
            return;
        }
        // The panel goes before the element tree it was initialised with, and released elements
        // are flushed while scene, scripts and managers still run. Templates close before the
        // resource manager, the reverse of their start.
        delete Panel;
        if (Root)
            Root->Release();
        UIElement::ReleasePendingDeletion();
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gLua.Close();
        gOstrakGlobalState.Clear();
        OstrakUIPanelNightSetup::BedCount = &OstrakUIPanelNightSetup::DefaultBedCount;
        gTemplateManager.Close();
        gResourceManager.Close();
        FileSystem::UnmountAll();
    }
};

void BM_NightSetupOpen(benchmark::State& state)
{
    NightWorld world;
    if (!world.Ready)
    {
        state.SkipWithError("sample data missing");
        return;
    }
    for (auto _ : state)
    {
        world.Panel->Open(&world.Params);
        // Flushing inside the timed loop charges discarded elements to the iteration that dropped
        // them and keeps them from piling up.
        UIElement::ReleasePendingDeletion();
    }
    state.SetLabel("40 locations, 12 dwellers");
}
BENCHMARK(BM_NightSetupOpen)->Unit(benchmark::kMicrosecond);

// The same elements from their sub-recipes: the markers the recipe's
// placeholders ask for and one "CharacterElem" per dweller.
void BM_NightSetupSubRecipesOnly(benchmark::State& state)
{
    NightWorld world;
    if (!world.Ready)
    {
        state.SkipWithError("sample data missing");
        return;
    }
    UIElement* markers = world.Root->FindElementByName("LocationMarkers");
    UIElement* layout = world.Root->FindElementByName("CharacterListLayout");
    UIElement* parent = world.Root->FindElementByName("LOCATIONS_PARENT");
    // The lookups happen once, outside the timing. The marker count comes from a panel that has
    // been initialised but not opened.
    UIElementRecipe* reference = markers->FindChildByName(NameString("Reference"))->GetRecipe();
    const int markerCount = world.Panel->GetMarkerCount();
    for (auto _ : state)
    {
        parent->DeleteChildren();
        layout->DeleteChildren();
        for (int i = 0; i < markerCount; ++i)
            parent->AddChild(UIElementRecipe::CreateElement(reference, markers->GetRecipeTemplate(), 0, &gUIProperties));
        for (int i = 0; i < kDwellers; ++i)
            layout->AddChild(layout->CreateElementFromSubRecipe("CharacterElem"));
        UIElement::ReleasePendingDeletion();
    }
}
BENCHMARK(BM_NightSetupSubRecipesOnly)->Unit(benchmark::kMicrosecond);

// One job change: dweller 5 alternates between guarding and a bed.
void BM_NightSetupJobChange(benchmark::State& state)
{
    NightWorld world;
    if (!world.Ready)
    {
        state.SkipWithError("sample data missing");
        return;
    }
    world.Panel->Open(&world.Params);
    auto* radio = static_cast<UIRadioContainer*>(world.Panel->GetRadioGroup(5));
    bool bed = false;
    for (auto _ : state)
    {
        // Flipping before the selection makes the first pass ask for the bed and the second for
        // guarding, so consecutive passes ask for different jobs.
        bed = !bed;
        radio->SelectElementByName(bed ? "SleepInBedButton" : "GuardButton", true);
    }
}
BENCHMARK(BM_NightSetupJobChange)->Unit(benchmark::kMicrosecond);

// The plain loop: every one of the 12 radio groups selects a job, without
// any rule.
void BM_NightSetupTwelveRadioSelections(benchmark::State& state)
{
    NightWorld world;
    if (!world.Ready)
    {
        state.SkipWithError("sample data missing");
        return;
    }
    world.Panel->Open(&world.Params);
    std::vector<UIRadioContainer*> radios;
    for (int i = 0; i < kDwellers; ++i)
    {
        auto* radio = static_cast<UIRadioContainer*>(world.Panel->GetRadioGroup(i));
        // With the listeners muted a selection stays inside the radio container, which keeps the
        // panel's rules and the commit out of the measurement.
        radio->ListenersMuted = 1;
        radios.push_back(radio);
    }
    bool guard = false;
    for (auto _ : state)
    {
        guard = !guard;
        // One iteration makes 12 selections, while an iteration of the job change benchmark makes
        // one, so compare a whole round with a single change.
        for (UIRadioContainer* radio : radios)
            radio->SelectElementByName(guard ? "GuardButton" : "SleepButton", true);
    }
    for (UIRadioContainer* radio : radios)
        radio->ListenersMuted = 0;
}
BENCHMARK(BM_NightSetupTwelveRadioSelections)->Unit(benchmark::kMicrosecond);
}  // namespace
#endif
