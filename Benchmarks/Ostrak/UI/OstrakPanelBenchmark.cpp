// Panels: OstrakUIInventoryCounters::Update over a store of 200 stacks of
// 40 item classes (80 bound counters) beside a plain loop summing the same
// counts into an array; OstrakPanelScreen::CreatePanelRoot of a 200-element
// recipe (panels, texts and buttons, compiled by the project's data
// compiler) beside creating the same elements in code. Reported: time per
// update / per built panel.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Benchmarks/Ostrak/UI/RecipeBenchSupport.h"
#include "Core/FileSystem.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIButton.h"
#include "Engine/UI/UIElementRecipeKinds.h"
#include "Engine/UI/UIElementRecipeWidgetKinds.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIInventoryCounters.h"

namespace
{
const int STACKS = 200;
// Five stacks fall to each class: class 0 gets items 0, 40, 80, 120 and 160.
const int CLASSES = 40;
const int ELEMENTS = 200;

std::string ClassName(int i) { return "Class" + std::to_string(i); }

// Fills the global item configuration first and the inventory last, because the inventory refers
// to items by the names configured here. The texts are handed back so that TearDownStore can
// release them.
void SetUpStore(std::vector<UIText*>& texts)
{
    gOstrakItemConfig.Clear();
    for (int i = 0; i < STACKS; ++i)
    {
        OstrakItemElementConfig entry;
        entry.Name = NameString(("Item" + std::to_string(i)).c_str());
        entry.Class = NameString(ClassName(i % CLASSES).c_str());
        // Well above the largest amount added below, 7, so each item fits in a single stack and
        // the store holds 200 of them.
        entry.StackSize = 100;
        gOstrakItemConfig.Entries.Add(entry);
    }
    for (int c = 0; c < CLASSES; ++c)
    {
        OstrakInventoryClassConfig itemClass;
        itemClass.Name = NameString(ClassName(c).c_str());
        gOstrakItemConfig.Classes.Add(itemClass);
        // Two counters for each class, 80 in all, under names such as
        // "GlobalInventory_Class0Count".
        for (const char* prefix : {"GlobalInventory_", "SelectedEntity_"})
        {
            texts.push_back(new UIText("0", nullptr, 0));
            gUIProperties.BindElement(NameString((prefix + ClassName(c) + "Count").c_str()), texts.back());
        }
    }
    // Amounts repeat from 1 to 7. Class 0 gets 1 + 6 + 4 + 2 + 7 = 20 units, the same sum the
    // plain loop reaches.
    for (int i = 0; i < STACKS; ++i)
        gOstrakGlobalState.GlobalInventory.AppendElement(gOstrakItemConfig.Entries[i].Name, 1 + i % 7);
}

// The bindings go before the texts are released, so the properties keep no pointer to a released
// text. The rest is global state that would otherwise carry over into the next benchmark.
void TearDownStore(std::vector<UIText*>& texts)
{
    gUIProperties.Clear();
    for (UIText* text : texts)
        text->Release();
    texts.clear();
    gOstrakGlobalState.Clear();
    gOstrakItemConfig.Clear();
}

void BM_InventoryCountersUpdate(benchmark::State& state)
{
    std::vector<UIText*> texts;
    SetUpStore(texts);
    for (auto _ : state)
        OstrakUIInventoryCounters::Update();
    TearDownStore(texts);
}
BENCHMARK(BM_InventoryCountersUpdate);

void BM_PlainLoopSummingCounts(benchmark::State& state)
{
    std::vector<int> classOf(STACKS), units(STACKS);
    for (int i = 0; i < STACKS; ++i)
    {
        // Same class and amount for each index as in SetUpStore; a change to one formula has to be
        // made in the other.
        classOf[i] = i % CLASSES;
        units[i] = 1 + i % 7;
    }
    int counts[CLASSES];
    for (auto _ : state)
    {
        // The sums start from zero in each iteration; without this they would grow from one to the
        // next.
        for (int& count : counts)
            count = 0;
        for (int i = 0; i < STACKS; ++i)
            counts[classOf[i]] += units[i];
        benchmark::DoNotOptimize(counts);
        // Together with the line above, forces the counts to be written to memory, so the compiler
        // cannot drop the summing.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoopSummingCounts);

// ---------------------------------------------------------------------------
// Building a 200-element panel.

void Position(std::string& xml, const char* name, int i)
{
    char line[256];
    // Places elements 20 to a row, 60 apart, starting at 10: element 45 is in column 5 of row 2,
    // at 310, 130. The code-built panel uses the same formula.
    std::snprintf(line, sizeof(line),
                  "<Prop Name=\"Name\" Value=\"%s%d\"/><Prop Name=\"Position\" Value=\"%d %d 0 1\"/>"
                  "<Prop Name=\"Size\" Value=\"50 50 0 0\"/>",
                  name, i, 10 + (i % 20) * 60, 10 + (i / 20) * 60);
    xml += line;
}

// The 200 elements are direct children of "ROOT", which sits inside "BigScreen"; the benchmark
// asks for "ROOT" and counts its children.
std::string BigRecipe()
{
    std::string xml = "<?xml version=\"1.0\"?><Template GUID=\"5A3E0100-0000-4000-8000-00000000B551\" Type=\"10\">"
                      "<Properties ClassName=\"UIRecipeTemplate\"/><HierarchyRoot>"
                      "<Properties ClassName=\"UIElementRecipe\"><Prop Name=\"Name\" Value=\"BigScreen\"/>"
                      "<Prop Name=\"Children\"><Entry Class=\"UIPanelRecipe\"><Properties ClassName=\"UIElementRecipe\">"
                      "<Prop Name=\"Name\" Value=\"ROOT\"/><Prop Name=\"Children\">";
    for (int i = 0; i < ELEMENTS; ++i)
    {
        // Gives 67 panels, 67 texts and 66 buttons, the same mix by index as the panel built in
        // code.
        switch (i % 3)
        {
        case 0:
            xml += "<Entry Class=\"UIPanelRecipe\"><Properties ClassName=\"UIElementRecipe\">";
            Position(xml, "Panel", i);
            break;
        case 1:
            // A text has two property blocks, its own and then the element's. The second is left
            // open for Position to write into, and the common line after the switch closes it, as
            // for the other kinds.
            xml += "<Entry Class=\"UITextRecipe\"><Properties ClassName=\"UITextRecipe\">"
                   "<Prop Name=\"Font size\" Value=\"16\"/><Prop Name=\"Text\" Value=\"Item " +
                   std::to_string(i) + "\"/></Properties><Properties ClassName=\"UIElementRecipe\">";
            Position(xml, "Text", i);
            break;
        default:
            xml += "<Entry Class=\"UIButtonRecipe\"><Properties ClassName=\"UIElementRecipe\">";
            Position(xml, "Button", i);
            break;
        }
        xml += "</Properties></Entry>";
    }
    xml += "</Prop></Properties></Entry></Prop></Properties></HierarchyRoot></Template>";
    return xml;
}

// Compiles the recipe into a temporary folder and mounts it; false when the
// compiler is missing or fails.
bool MountBigRecipe(std::string& root)
{
    // On success root holds the temporary folder, which the caller has to delete.
    return RecipeBench::CompileAndMount("brenil_panelbench_", "Big.template.xml", BigRecipe(), root);
}

void BM_CreatePanelRoot200(benchmark::State& state)
{
    // The recipe kinds register themselves with their files, which this
    // program would not link otherwise.
    UIPanelRecipe panelKind;
    UITextRecipe textKind;
    UIButtonRecipe buttonKind;
    benchmark::DoNotOptimize(&panelKind);
    benchmark::DoNotOptimize(&textKind);
    benchmark::DoNotOptimize(&buttonKind);
    std::string root;
    if (!MountBigRecipe(root))
    {
        state.SkipWithError("the recipe could not be compiled");
        return;
    }
    OstrakPanelScreen* screen = new OstrakPanelScreen();
    for (auto _ : state)
    {
        UIElement* panel = screen->CreatePanelRoot("Big", "UI/Bench/Big", "ROOT");
        int children = 0;
        // A null panel counts as 0 children, so it ends in the error below and Release is not
        // reached with a null pointer. The count itself is part of the timed work.
        for (const UIElement* c = panel ? panel->GetFirstChild() : nullptr; c; c = c->GetNextSibling())
            ++children;
        if (children != ELEMENTS)
        {
            state.SkipWithError(("the recipe built " + std::to_string(children) + " elements").c_str());
            // Leaves only the loop, so the screen, the managers and the temporary folder are still
            // cleaned up.
            break;
        }
        panel->Release();
        // Empties the pending deletions in each iteration, so the cost of destroying a panel is
        // included and dead elements do not pile up. The code-built version does the same.
        UIElement::ReleasePendingDeletion();
    }
    screen->Release();
    gTemplateManager.Close();
    gResourceManager.Close();
    // The file system lets go of the folder before it is deleted from disk.
    FileSystem::UnmountAll();
    std::system(("rm -rf '" + root + "'").c_str());
}
BENCHMARK(BM_CreatePanelRoot200);

void BM_CreateTheSameElementsInCode(benchmark::State& state)
{
    OstrakPanelScreen* screen = new OstrakPanelScreen();
    char name[32];
    for (auto _ : state)
    {
        UIElement* panel = new UIElement();
        panel->SetName("ROOT");
        for (int i = 0; i < ELEMENTS; ++i)
        {
            UIElement* child = nullptr;
            // Kinds, names, positions and sizes follow the recipe index by index, so both
            // benchmarks create the same elements; a change to the recipe has to be repeated here.
            switch (i % 3)
            {
            case 0:
                child = new UIElement();
                std::snprintf(name, sizeof(name), "Panel%d", i);
                break;
            case 1:
                child = new UIText(("Item " + std::to_string(i)).c_str(), nullptr, 16);
                std::snprintf(name, sizeof(name), "Text%d", i);
                break;
            default:
                child = new UIButton();
                std::snprintf(name, sizeof(name), "Button%d", i);
                break;
            }
            child->SetName(name);
            child->SetPositionXYZ(float(10 + (i % 20) * 60), float(10 + (i / 20) * 60), 0.0f);
            child->SetSizeXY(50.0f, 50.0f);
            panel->AddChild(child);
        }
        screen->AddChild(panel);
        panel->SetName("Big");
        panel->SetVisible(false, true, true);
        // Comes after AddChild and the last calls on the panel, so this function does not touch it
        // once its own hold is given up.
        panel->Release();
        UIElement::ReleasePendingDeletion();
    }
    screen->Release();
}
BENCHMARK(BM_CreateTheSameElementsInCode);
}  // namespace
