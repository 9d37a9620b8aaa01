// The HUD's character views: OstrakUICharacterInfoBox::RefreshParameters of a
// character with 20 shown parameter rows (each with its "Field" text and a
// level text in the string table) beside formatting the same 20 lines with
// snprintf; OstrakUICharacterSelect::Rebuild of a strip of 8 dwellers beside
// building the same 8 elements from the sub-recipe directly (the recipe is
// compiled by the project's data compiler). Reported: time per refresh / per
// rebuild.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Benchmarks/Ostrak/UI/RecipeBenchSupport.h"
#include "Core/FileSystem.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIButton.h"
#include "Engine/UI/UIElementRecipeKinds.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakUICharacterInfoBox.h"
#include "Ostrak/UI/OstrakUICharacterSelect.h"

namespace
{
// Shared by the string table, the dweller's parameters, the field elements and the snprintf loop,
// so both info box benchmarks handle the same number of lines.
const int kRows = 20;
const int kDwellers = 8;

// The same name ties a row together: Param7 is the parameter, FieldParam7 its text element and
// CharacterParameters/Param7/Levels/2 its string path.
std::string RowName(int i) { return "Param" + std::to_string(i); }

// The level texts "CharacterParameters/Param<i>/Levels/2" in English.
CompiledGameStringCollection* LevelTexts()
{
    std::vector<std::string> paths;
    for (int i = 0; i < kRows; ++i)
        paths.push_back("CharacterParameters/" + RowName(i) + "/Levels/2");
    // The order is by bytes, not by number: Param1, Param10 to Param19, then Param2, because '/'
    // sorts before '0'. Index i below is therefore not row i, which does not matter as each entry
    // gets the same text.
    std::sort(paths.begin(), paths.end());
    CompiledGameStringCollection* collection = new CompiledGameStringCollection();
    collection->Strings.Resize(kRows);
    for (int i = 0; i < kRows; ++i)
    {
        CompiledGameStringCollectionEntry entry;
        entry.StringIndex = i;
        // Read before the append, so it is where this path begins. The first path has 35
        // characters and a terminator, so the second entry starts at 36.
        entry.PathStartOffset = collection->Paths.Size();
        // The extra one copies the terminating zero, which separates the paths in the shared
        // buffer.
        collection->Paths.Append(paths[i].c_str(), static_cast<int>(paths[i].size() + 1));
        collection->Entries.Add(entry);
        collection->Strings[i].SetText(1, u"Rather {ms|tired}{fs|weary} today");
    }
    return collection;
}

void BM_InfoBoxRefreshParameters20(benchmark::State& state)
{
    gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
    // The replacement manager lives on this function's stack, so the global pointer has to be put
    // back before returning.
    StringManager* previous = gStringManager;
    StringManager strings;
    strings.SetCompiledCollection(LevelTexts());
    gStringManager = &strings;

    OstrakItemEntityTemplate dwellerTemplate;
    dwellerTemplate.SetName("BenchDweller");
    auto* dweller =
        static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&dwellerTemplate, nullptr, Matrix::ONE, 0));
    UIElement* root = new UIElement();
    for (int i = 0; i < kRows; ++i)
    {
        // The 2 has to match the "/Levels/2" paths built by LevelTexts. The values run from 0 to
        // 4.75.
        dweller->SetParameterValue(NameString(RowName(i).c_str()), 2, 0.25f * float(i));
        UIText* field = new UIText("-", nullptr, 0);
        field->SetName(("Field" + RowName(i)).c_str());
        root->AddChild(field);
    }
    {
        // The inner scope destroys the box before the element tree it was given is released.
        OstrakUICharacterInfoBox box(root, nullptr);
        box.SetEntity(dweller);
        // Demands at least 200 units in the state list, ten per row, so that a refresh without its
        // texts is not timed. After SkipWithError the loop below runs no iterations, and the
        // cleanup still happens.
        if (OstrakUICharacterInfoBox::GetStateList().Size() < kRows * 10)
            state.SkipWithError("the state list lacks its lines");
        for (auto _ : state)
        {
            box.RefreshParameters();
            benchmark::DoNotOptimize(OstrakUICharacterInfoBox::GetStateList().GetData());
        }
    }
    root->Release();
    UIElement::ReleasePendingDeletion();
    gStringManager = previous;
    // Runs while dwellerTemplate, a local, still exists, so the entity never outlives the template
    // it was created from.
    gEntityManager.Clear();
}
BENCHMARK(BM_InfoBoxRefreshParameters20)->Unit(benchmark::kMicrosecond);

void BM_Snprintf20Lines(benchmark::State& state)
{
    // Values and names are prepared outside the timed loop, which leaves only the formatting to be
    // measured.
    std::vector<float> values;
    std::vector<std::string> names;
    for (int i = 0; i < kRows; ++i)
    {
        values.push_back(0.25f * float(i));
        names.push_back(RowName(i));
    }
    // The longest field, such as "4.75 [2]", needs 9 bytes, and the longest key, with Param19,
    // needs 37, so nothing is truncated.
    char fields[kRows][32];
    char keys[kRows][128];
    for (auto _ : state)
    {
        for (int i = 0; i < kRows; ++i)
        {
            std::snprintf(fields[i], sizeof(fields[i]), "%.2f [%d]", double(values[i]), 2);
            std::snprintf(keys[i], sizeof(keys[i]), "CharacterParameters/%s/Levels/%d", names[i].c_str(), 2);
        }
        benchmark::DoNotOptimize(fields);
        benchmark::DoNotOptimize(keys);
        // Makes the compiler treat the buffers as read, so the writes of each pass are kept.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Snprintf20Lines)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// The strip of 8 dwellers.

const char* kStripRecipe =
    "<?xml version=\"1.0\"?><Template GUID=\"5A3E0100-0000-4000-8000-00000000B561\" Type=\"10\">"
    "<Properties ClassName=\"UIRecipeTemplate\"/><HierarchyRoot>"
    "<Properties ClassName=\"UIElementRecipe\"><Prop Name=\"Name\" Value=\"Screen\"/><Prop Name=\"Children\">"
    "<Entry Class=\"UIElementRecipe\"><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"CHARACTER_SELECT\"/>"
    "<Prop Name=\"Size\" Value=\"1000 200 0 0\"/><Prop Name=\"Children\">"
    "<Entry Class=\"UIElementRecipe\"><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"DWELLER_ELEM\"/><Prop Name=\"Size\" Value=\"100 180 0 0\"/>"
    "<Prop Name=\"Children\">"
    "<Entry Class=\"UIElementRecipe\"><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"SIZE\"/><Prop Name=\"Size\" Value=\"100 180 0 0\"/></Properties></Entry>"
    "<Entry Class=\"UIButtonRecipe\"><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"DWELLER_BUTTON\"/><Prop Name=\"Size\" Value=\"100 180 0 0\"/></Properties></Entry>"
    "<Entry Class=\"UIPictureRecipe\"><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"PORTRAIT\"/><Prop Name=\"Size\" Value=\"100 120 0 0\"/></Properties></Entry>"
    "<Entry Class=\"UITextRecipe\"><Properties ClassName=\"UITextRecipe\"><Prop Name=\"Font size\" Value=\"16\"/>"
    "<Prop Name=\"Text\" Value=\"-\"/></Properties><Properties ClassName=\"UIElementRecipe\">"
    "<Prop Name=\"Name\" Value=\"NAME\"/></Properties></Entry>"
    "</Prop></Properties></Entry></Prop></Properties></Entry></Prop></Properties></HierarchyRoot></Template>";

// The folder's path comes back through root, and ~StripRecipe deletes that folder.
bool MountStripRecipe(std::string& root)
{
    return RecipeBench::CompileAndMount("brenil_stripbench_", "Strip.template.xml", kStripRecipe, root);
}

// The compiled strip recipe, mounted for one benchmark; the recipe kinds
// register themselves with their files, which this program would not link
// otherwise.
struct StripRecipe
{
    UIButtonRecipe ButtonKind;
    UITextRecipe TextKind;
    UIPictureRecipe PictureKind;
    std::string Folder;
    bool Mounted = false;

    StripRecipe()
    {
        // Taking the addresses keeps the three kind objects in use. As members they are
        // constructed before this body, so they exist when the recipe is compiled and mounted.
        benchmark::DoNotOptimize(&ButtonKind);
        benchmark::DoNotOptimize(&TextKind);
        benchmark::DoNotOptimize(&PictureKind);
        Mounted = MountStripRecipe(Folder);
    }
    // The managers are closed before the file system under them is unmounted, and the folder is
    // deleted last. This also runs when mounting failed, so a folder that was already made is
    // still removed.
    ~StripRecipe()
    {
        gTemplateManager.Close();
        gResourceManager.Close();
        FileSystem::UnmountAll();
        if (!Folder.empty())
            std::system(("rm -rf '" + Folder + "'").c_str());
    }
};

// Sets up the entity manager, then the scene, then the dwellers, and tears down in reverse. The
// template is a member, so it is destroyed only after the destructor body has cleared the
// entities.
struct StripScene
{
    OstrakItemEntityTemplate DwellerTemplate;
    StripScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        OstrakScene::Create(NameString(), NameString());
        DwellerTemplate.SetName("BenchDweller");
        for (int i = 0; i < kDwellers; ++i)
            gOstrakScene->AddDweller(
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0)));
    }
    ~StripScene()
    {
        OstrakScene::Destroy();
        gEntityManager.Clear();
    }
};

void BM_CharacterSelectRebuild8(benchmark::State& state)
{
    StripRecipe recipe;
    if (!recipe.Mounted)
    {
        state.SkipWithError("the recipe could not be compiled");
        return;
    }
    {
        // Declared after the recipe and so destroyed before it: scene and entities go while the
        // managers are still open.
        StripScene scene;
        UIElement* root = UIElement::CreateFromRecipe("UI/Bench/Strip", "CHARACTER_SELECT");
        {
            OstrakUICharacterSelect strip(root, nullptr);
            for (auto _ : state)
            {
                strip.Rebuild();
                // Inside the timed loop, so deleting the elements that a rebuild discards counts
                // towards its time and they do not pile up between passes.
                UIElement::ReleasePendingDeletion();
            }
            // Checked after the loop, once Rebuild has run; any count other than 8 turns the
            // result into an error.
            if (strip.GetElementCount() != kDwellers)
                state.SkipWithError("the strip lacks its elements");
        }
        if (root)
            root->Release();
        UIElement::ReleasePendingDeletion();
    }
}
BENCHMARK(BM_CharacterSelectRebuild8)->Unit(benchmark::kMicrosecond);

void BM_BuildEightElementsFromSubRecipe(benchmark::State& state)
{
    StripRecipe recipe;
    if (!recipe.Mounted)
    {
        state.SkipWithError("the recipe could not be compiled");
        return;
    }
    UIElement* root = UIElement::CreateFromRecipe("UI/Bench/Strip", "CHARACTER_SELECT");
    // One trial build outside the timing shows that both the root and the sub-recipe exist, so the
    // loop can use its elements without checking for null.
    UIElement* probe = root ? root->CreateElementFromSubRecipe("DWELLER_ELEM") : nullptr;
    if (!probe)
    {
        state.SkipWithError("the strip recipe lacks its dweller element");
        if (root)
            root->Release();
        return;
    }
    probe->Release();
    std::vector<UIElement*> elements;
    for (auto _ : state)
    {
        for (int i = 0; i < kDwellers; ++i)
        {
            UIElement* element = root->CreateElementFromSubRecipe("DWELLER_ELEM");
            // The step equals the element width of 100 in the recipe, so the eight stand side by
            // side from 0 to 800 within the strip's 1000.
            element->SetPositionXYZ(100.0f * float(i), 20.0f, 0.0f);
            root->AddChild(element);
            elements.push_back(element);
        }
        for (UIElement* element : elements)
            element->Release();
        // Clearing keeps the vector's capacity, so only the first pass pays for its growth.
        elements.clear();
        UIElement::ReleasePendingDeletion();
    }
    if (root)
        root->Release();
    // Has to come before the function ends, when the recipe's destructor closes the managers.
    UIElement::ReleasePendingDeletion();
}
BENCHMARK(BM_BuildEightElementsFromSubRecipe)->Unit(benchmark::kMicrosecond);
}  // namespace
