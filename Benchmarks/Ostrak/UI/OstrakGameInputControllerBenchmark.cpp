// The top controller's item-button pass (OstrakGameInputController's
// per-step walk of the live entities: each item's action menu, its HUD
// tracking offset, its state against the selected dweller's distance, and
// the HUD's state change) over 32 768 live entities of which 500 are items
// with an action menu, in the "Game" state with the gamepad controller,
// beside a plain loop over the same live-entity list that only tells the
// items apart and measures each one's distance. The HUD is the game state's
// own, built from a small recipe compiled by the project's data compiler.
// Figures per live entity (items processed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Benchmarks/Ostrak/UI/RecipeBenchSupport.h"
#include "Core/FileSystem.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIElementRecipeKinds.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/UI/OstrakGamepadInputController.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
const int kEntities = 32768;
const int kItems = 500;

// The in-game HUD's recipe: the context list's container and the action
// menu with its item and character buttons.
const char* kHudRecipe =
    "<?xml version=\"1.0\"?><Template GUID=\"5A3E0100-0000-4000-8000-00000000B5C1\" Type=\"10\">"
    "<Properties ClassName=\"UIRecipeTemplate\"/><HierarchyRoot>"
    "<Properties ClassName=\"UIElementRecipe\"><Prop Name=\"Name\" Value=\"GameUIRoot\"/><Prop Name=\"Children\">"
    "<Entry Class=\"UIElementRecipe\"><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"ContentContainer\"/><Prop Name=\"Size\" Value=\"1280 720 0 0\"/>"
    "</Properties></Entry>"
    "<Entry Class=\"UIElementRecipe\"><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"ItemActionButtonParent\"/><Prop Name=\"Size\" Value=\"0 0 0 0\"/>"
    "<Prop Name=\"Children\">"
    "<Entry Class=\"UIButtonRecipe\"><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"ItemActionButton\"/><Prop Name=\"Size\" Value=\"40 30 0 0\"/></Properties></Entry>"
    "<Entry Class=\"UIButtonRecipe\"><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"ItemActionButtonDweller\"/><Prop Name=\"Size\" Value=\"50 20 0 0\"/>"
    "</Properties></Entry>"
    "<Entry Class=\"UIElementRecipe\"><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"ItemInactive\"/><Prop Name=\"Size\" Value=\"24 24 0 0\"/>"
    "<Prop Name=\"Hidden\" Value=\"1\"/></Properties></Entry>"
    "</Prop></Properties></Entry>"
    "</Prop></Properties></HierarchyRoot></Template>";

bool TrueBinaryDataMode() { return true; }

// The controller's pass, reachable from the benchmark.
class BenchPad : public OstrakGamepadInputController
{
public:
    using OstrakGameInputController::UpdateItemButtons;
};

struct ButtonScene
{
    UIButtonRecipe ButtonKind;
    std::string Folder;
    bool Ready = false;
    bool LuaStarted = false;
    EntityTemplate PlainTemplate;
    OstrakItemEntityTemplate ItemTemplate;
    OstrakItemEntityTemplate DwellerTemplate;
    OstrakItemEntity* Dweller = nullptr;

    ButtonScene()
    {
        benchmark::DoNotOptimize(&ButtonKind);
        if (!MountHud())
            return;
        gLua.Init();
        LuaStarted = true;
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("BenchAction", "QVOstrakItemAction");
        gLua.Execute("function BenchAction:OnInit() end\n"
                     "function BenchAction:IsEnabled(user) return true end\n");
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 10.0f);
        OstrakGameDelegate::BinaryDataMode = &TrueBinaryDataMode;
        gOstrakGameDelegate.CreateGameStates();
        gOstrakGameDelegate.RequestState("Game");
        gOstrakGameDelegate.OnTick();
        if (!OstrakGameStateGame::GetCurrentHud())
            return;

        DwellerTemplate.SetName("Bench/Dweller");
        Dweller = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
        gOstrakGameDelegate.GetFocusData()->SetSelected(Dweller);
        PlainTemplate.SetName("Bench/Plain");
        ItemTemplate.SetName("Bench/Item");
        // The items spread among the rest, from the dweller's side out of
        // both button distances.
        const int stride = kEntities / kItems;
        for (int i = 1, items = 0; i < kEntities; ++i)
        {
            Matrix m = Matrix::ONE;
            if (i % stride == 0 && items < kItems)
            {
                m.v[3] = Vector(0.05f * float(items % 200), 0.0f, 0.0f, 1.0f);
                auto* item = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, m, 0));
                item->AddAction("BenchAction")->SetVisibleInContextMenu(true);
                item->RefreshContextMenu(true, true);
                ++items;
                continue;
            }
            m.v[3] = Vector(float((i * 37) % 380 - 190), 0.0f, float((i * 53) % 380 - 190), 1.0f);
            gEntityManager.CreateEntity(&PlainTemplate, nullptr, m, 0);
        }
        Ready = gEntityManager.GetLiveEntityCount() == uint32_t(kEntities);
    }

    ~ButtonScene()
    {
        gOstrakGameDelegate.GetFocusData()->Reset();
        if (LuaStarted)
            gLua.Close();
        gOstrakGameDelegate.DestroyGameStates();
        gEntityManager.Clear();
        OstrakItemEntity::GetRefreshList().Reset();
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gTemplateManager.Close();
        gResourceManager.Close();
        FileSystem::UnmountAll();
        if (!Folder.empty())
            std::system(("rm -rf '" + Folder + "'").c_str());
    }

    // The recipe as the game state's HUD ("UI/GameUI").
    bool MountHud()
    {
        return RecipeBench::CompileAndMount("brenil_buttonbench_", "GameUI.template.xml", kHudRecipe, Folder, "UI");
    }
};

// The menus that the pass found; the states it gave them.
int CountMenus()
{
    int menus = 0;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (TemplateRegister::GetInstance().IsA(e->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY) &&
            static_cast<OstrakItemEntity*>(e)->GetContextMenu())
            ++menus;
    return menus;
}

void BM_ItemButtonPass32768(benchmark::State& state)
{
    ButtonScene scene;
    if (!scene.Ready)
    {
        state.SkipWithError("no HUD recipe or entities (the data compiler is needed)");
        return;
    }
    if (CountMenus() != kItems)
    {
        state.SkipWithError(("the items have " + std::to_string(CountMenus()) + " menus").c_str());
        return;
    }
    BenchPad pad;
    for (auto _ : state)
        pad.UpdateItemButtons();
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_ItemButtonPass32768)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopOverTheButtonPassEntities(benchmark::State& state)
{
    ButtonScene scene;
    if (!scene.Ready)
    {
        state.SkipWithError("no HUD recipe or entities (the data compiler is needed)");
        return;
    }
    const Vector centre = scene.Dweller->GetGlobalPosition();
    const float inactive = gOstrakMainParams.IconInactiveDistanceDweller;
    const float invisible = gOstrakMainParams.IconInvisibleDistanceDweller;
    for (auto _ : state)
    {
        uint32_t states = 0;
        for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        {
            if (!TemplateRegister::GetInstance().IsA(e->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
                continue;
            const Vector p = e->GetGlobalPosition();
            const float d = std::sqrt((p.x - centre.x) * (p.x - centre.x) + (p.z - centre.z) * (p.z - centre.z));
            states += d < inactive ? 1u : d < invisible ? 2u : 3u;
        }
        benchmark::DoNotOptimize(states);
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_PlainLoopOverTheButtonPassEntities)->Unit(benchmark::kMicrosecond);
}  // namespace
