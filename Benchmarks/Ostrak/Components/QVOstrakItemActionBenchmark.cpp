// The context menu's work per action: UpdateAvailability (the combat-mode
// question to the user, Lua "IsEnabled" of the action's class through the
// game package, the visibility rules) and RefreshButton on a bound button
// with its count text, over 500 actions of 500 item entities, beside an
// empty loop over the same actions. Figures per action (items processed).
#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/UIButton.h"
#include "Engine/UI/UITextBase.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
// Times the refresh of 500 context menu actions on live entities against a bare walk over the same
// pointers. ActionScene starts Lua, then the entities, then the actions with their buttons, and
// takes them down in the reverse order. Both benchmarks build the same scene outside the timed
// loop, so they differ only in the work done per action.
const int kActions = 500;

struct ActionScene
{
    OstrakItemEntityTemplate Template;
    // An ordinary item entity from the same template that plays the user; it gets no action of its
    // own.
    OstrakItemEntity* User = nullptr;
    std::vector<QVOstrakItemAction*> Actions;
    std::vector<UIElement*> Buttons;

    ActionScene()
    {
        gLua.Init();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        LuaBindings::OpenGame(gLua.GetState());
        // The class and its functions must exist before AddAction asks for "BenchAction" by name
        // below.
        gLua.RegisterClass("BenchAction", "QVOstrakItemAction");
        gLua.Execute("function BenchAction:OnInit() end\n"
                     "function BenchAction:IsEnabled(user) return user ~= nil end\n");
        Template.SetName("Bench/Item");
        User = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        for (int i = 0; i < kActions; ++i)
        {
            OstrakItemEntity* item =
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
            QVOstrakItemAction* action = item->AddAction("BenchAction");
            action->SetVisibleInContextMenu(true);
            UIButton* button = UIButton::Construct();
            UIText* count = new UIText("0");
            count->SetName("COUNT");
            button->AddChild(count);
            // The first update runs before the button is bound, so the action already has its
            // availability when BindButton is called.
            action->UpdateAvailability(User);
            action->BindButton(button);
            // Counts run from 0 to 6, so the buttons show a mix of zero and non-zero values;
            // action 9 gets 2.
            action->SetCount(i % 7);
            Actions.push_back(action);
            Buttons.push_back(button);
        }
    }
    ~ActionScene()
    {
        // The scene gives up its buttons while the actions bound to them still exist.
        for (UIElement* button : Buttons)
            button->Release();
        gEntityManager.Clear();
        // The list is static and outlives the scene, so it is reset here and the next run does not
        // start with this one's entries.
        OstrakItemEntity::GetRefreshList().Reset();
        gLua.Close();
    }
};

void BM_ItemActionUpdateAvailabilityAndRefreshButton(benchmark::State& state)
{
    ActionScene scene;
    for (auto _ : state)
        for (QVOstrakItemAction* action : scene.Actions)
        {
            action->UpdateAvailability(scene.User);
            action->RefreshButton();
        }
    state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_ItemActionUpdateAvailabilityAndRefreshButton)->Unit(benchmark::kMicrosecond);

void BM_ItemActionEmptyLoop(benchmark::State& state)
{
    ActionScene scene;
    // DoNotOptimize keeps the compiler from removing a loop that has no other effect.
    for (auto _ : state)
        for (QVOstrakItemAction* action : scene.Actions)
            benchmark::DoNotOptimize(action);
    state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_ItemActionEmptyLoop)->Unit(benchmark::kMicrosecond);
}  // namespace
