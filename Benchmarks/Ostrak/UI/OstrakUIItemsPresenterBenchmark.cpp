// The items presenter on the sample recipe "UI/ItemsPresenter": one Refresh
// of a container of 200 elements (grouped by category, sorted, 200 slot
// buttons with icons and counts, their listeners) beside building the same
// number of "SLOT_BUTTON" sub-recipes into one group's rows directly.
// Reported: time per Refresh / per 200 buttons.
#include <benchmark/benchmark.h>

#include <string>

#include "Core/FileSystem.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UILayout.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/UI/OstrakUIItemsPresenter.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
const int kElements = 200;
const char* const kCategories[] = {"Supplies", "Materials", "Medicine", "Weapons", ""};

// The sample templates mounted, 200 item kinds and a list layout.
struct ItemsWorld
{
    bool Ready = false;
    UIElement* List = nullptr;
    OstrakInventoryContainer Stock;

    ItemsWorld()
    {
        FileSystem::UnmountAll();
        const std::string pack = std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/templates.dat";
        if (!FileSystem::MountContainer("templates", pack.c_str(), 4, 0x5BD1E995, 8))
            return;
        ResourceList::InstallPreloader();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        gOstrakItemConfig.Clear();
        for (int i = 0; i < kElements; ++i)
        {
            OstrakItemElementConfig item;
            item.Name = NameString(("Item" + std::to_string(i)).c_str());
            item.PrimaryCategory = NameString(kCategories[i % 5]);
            item.IconTextureName = NameString("UI/ItemIcons");
            item.IconIndex = uint32_t(i % 16);
            item.StackSize = 10;
            gOstrakItemConfig.Entries.Add(item);
        }
        for (const char* category : kCategories)
            if (*category)
                gOstrakItemConfig.PrimaryCategories.Add(NameString(category));
        for (int i = 0; i < kElements; ++i)
            Stock.AddItems(NameString(("Item" + std::to_string(i)).c_str()), 1 + i % 7);
        // A list 224 wide, as the sample inventory's.
        UILayout* layout = new UILayout();
        layout->SetOrientation(UILAYOUT_VERTICAL);
        layout->SetSizeXY(224.0f, 484.0f);
        List = layout;
        Ready = Stock.GetElementCount() == kElements;
    }
    ~ItemsWorld()
    {
        if (List)
            List->Release();
        gOstrakItemConfig.Clear();
        gTemplateManager.Close();
        gResourceManager.Close();
        FileSystem::UnmountAll();
    }
};

void BM_ItemsPresenterRefresh200(benchmark::State& state)
{
    ItemsWorld world;
    if (!world.Ready)
    {
        state.SkipWithError("the sample templates are not packed");
        return;
    }
    OstrakUIItemsPresenter presenter(world.List);
    presenter.SetContainer(&world.Stock);
    for (auto _ : state)
    {
        presenter.Refresh(false);
        benchmark::DoNotOptimize(presenter.GetTotalSlots());
        UIElement::ReleasePendingDeletion();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ItemsPresenterRefresh200)->Unit(benchmark::kMicrosecond);

// The reference: the same number of slot buttons built from the group's
// sub-recipe and added to rows of four, without entries, icons or groups.
void BM_SlotButtonsFromSubRecipe200(benchmark::State& state)
{
    ItemsWorld world;
    if (!world.Ready)
    {
        state.SkipWithError("the sample templates are not packed");
        return;
    }
    UIElement* group = UIElement::CreateFromRecipe("UI/ItemsPresenter", "GROUP");
    if (!group)
    {
        state.SkipWithError("no group recipe");
        return;
    }
    world.List->AddChild(group);
    for (auto _ : state)
    {
        group->DeleteChildren();
        UIElement* row = nullptr;
        for (int i = 0; i < kElements; ++i)
        {
            if (!row || i % 4 == 0)
            {
                row = group->CreateElementFromSubRecipe("ITEMS_ROW");
                group->AddChild(row);
            }
            row->AddChild(group->CreateElementFromSubRecipe("SLOT_BUTTON"));
        }
        benchmark::DoNotOptimize(group->GetLastChild());
        UIElement::ReleasePendingDeletion();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_SlotButtonsFromSubRecipe200)->Unit(benchmark::kMicrosecond);
}  // namespace
#endif
