// The smart-item search choosing among 200 smart items of the scene (no
// range, no action tag: every item a candidate; each item's tree asked
// whether it may run), a component allowing each with its own weight; beside
// a plain loop doing the same draw, weights and weighted pick over an array.
// Figures per choice.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Core/RandomSeed.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

namespace
{
// Shared by the scene and the plain loop, so both choose among the same number of candidates.
const int kItems = 200;

// Weights run from 1 to 7 and repeat: index 6 gives 7, index 7 gives 1 again. Both sides pass
// indices 0 to 49 four times over, so the weights of 200 items sum to 4 * 197 = 788.
float WeightOf(int index) { return 1.0f + float(index % 7); }

// Answers the character's smart-item questions: every item allowed, with
// the weight of its place along x.
class SmartItemAnswers : public OstrakComponent
{
public:
    // HandleEvent doesn't look at the event id and casts the data straight to
    // OstrakSmartItemQuery, so a second event in this list would first need a branch there.
    SmartItemAnswers() { EventList.Add(OSTRAK_EVENT_ISSMARTITEMIGNORED); }
    const char* GetClassName() const override { return "SmartItemAnswers"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        auto* query = static_cast<OstrakSmartItemQuery*>(data);
        query->Allowed = true;
        // Items stand at whole x values from 0 to 49, so the cast gives the index back exactly:
        // item 57 stands at x = 7 and weighs 1, as it does in the plain loop.
        query->Weight = WeightOf(int(query->Item->GetGlobalPosition().x));
    }
};

// The copy comes from new[], with one byte more than strlen for the terminator, so whoever frees
// it has to use delete[].
char* OwnedText(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

// 200 items whose template names "Bench/ItemTree", a tree template whose
// one tree ("Use") stands a moment; the searching character.
struct SmartScene
{
    SmartScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-256, -25, -256, 1), Vector(256, 200, 256, 1)), 16.0f);
        gResourceManager.Init(true);
        gTemplateManager.Init(false);
        // Directory name and stub name together make the path "Bench/ItemTree", which the item
        // template refers to below; the texts have to change together.
        auto* bench = new EntityTemplateDirectory();
        bench->Name = OwnedText("Bench");
        gTemplateManager.GetRoot()->AddSubdirectory(bench);
        Stub = new EntityTemplateStub();
        Stub->FileName = OwnedText("ItemTree");
        bench->AddStub(Stub);
        TreeTemplate.SetName("ItemTree");
        TreeTemplate.GUID.Generate();
        // Copied after Generate and before the stub enters the GUID index, so the index entry is
        // made under the template's own id.
        Stub->GUID = TreeTemplate.GUID;
        // The stub points at a member of this struct, not at a heap object; the destructor takes
        // the pointer back before the template manager closes.
        Stub->Template = &TreeTemplate;
        gTemplateManager.AddStubToGUIDIndex(Stub);
        auto* use = new BehaviourTree();
        use->TreeName = NameString("Use");
        use->Root = new BTTaskOstrakWait();
        // The tree joins the list before BindTrees is called on the template, and its name matches
        // the ItemActionBTreeName given to the items.
        TreeTemplate.Trees.Add(use);
        TreeTemplate.BindTrees();

        OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
        ItemTemplate.SetName("Bench/Item");
        ItemTemplate.ItemActionBTreeTemplate = NameString("Bench/ItemTree");
        ItemTemplate.ItemActionBTreeName = NameString("Use");
        CharacterTemplate.SetName("Bench/Owner");
        Owner = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        scene->AddEntity(Owner);
        for (int i = 0; i < kItems; ++i)
        {
            auto* item =
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
            // Four items share each x, for example 7, 57, 107 and 157; x serves only to carry the
            // index that the weight is computed from.
            item->SetGlobalPosition(Vector(float(i % 50), 0.0f, 0.0f, 1.0f));
            scene->AddEntity(item);
            Items.push_back(item);
        }
        Owner->GetHost().AddComponent(new SmartItemAnswers());
    }
    // Members die after this body, so the entities are cleared while the templates they were made
    // from still exist. The stub leaves the index and drops its pointer to TreeTemplate before
    // Close.
    ~SmartScene()
    {
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gTemplateManager.RemoveStubFromGUIDIndex(Stub);
        Stub->Template = nullptr;
        OstrakItemEntity::GetRefreshList().Reset();
        gTemplateManager.Close();
        gResourceManager.Close();
    }

    BehaviourTreeTemplate TreeTemplate;
    EntityTemplateStub* Stub = nullptr;
    OstrakItemEntityTemplate ItemTemplate;
    OstrakGameEntityTemplate CharacterTemplate;
    // Gets no trees: it only serves to create the tree entity that owns the context, while the
    // tree being run is a local record.
    BehaviourTreeTemplate OwnerTreeTemplate;
    OstrakGameEntity* Owner = nullptr;
    std::vector<OstrakItemEntity*> Items;
};

void BM_SmartItemChoice200(benchmark::State& state)
{
    SmartScene scene;
    // One item stands for all 200, since they share a template. Without an item tree the search
    // would have nothing to ask, so the run ends before anything is measured.
    if (!scene.Items[0]->GetItemActionTreeEntity())
    {
        state.SkipWithError("the items have no item tree");
        return;
    }
    auto* tree = static_cast<BehaviourTreeEntity*>(
        gEntityManager.CreateEntity(&scene.OwnerTreeTemplate, scene.Owner, Matrix::ONE, 0));
    BehaviourTreeContext context;
    context.Owner = SafePointer<BehaviourTreeEntity>(tree);
    auto* find = new BTTaskOstrakEntityFindAndRunSmartItem();
    find->ActionTag = NameString();
    find->GetClosest = false;
    BehaviourTree record;
    record.Root = find;
    record.BuildContext(&context);
    // An untimed trial choice. SkipWithError does not leave the function: the loop below then runs
    // no iterations and the context is still released.
    if (find->OnCheckCondition(&context, 0) != BEHAVIOUR_SUCCESS)
        state.SkipWithError("nothing is chosen");
    for (auto _ : state)
        benchmark::DoNotOptimize(find->OnCheckCondition(&context, 0));
    record.ReleaseContext(&context);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmartItemChoice200);

// The same arithmetic over a plain array: the probability draw, the weights
// gathered, the weighted pick.
void BM_PlainWeightedChoiceLoop200(benchmark::State& state)
{
    std::vector<int> items(kItems);
    for (int i = 0; i < kItems; ++i)
        items[i] = i;
    std::vector<std::pair<int, float>> weighted;
    // Room for all items up front; clear() keeps the capacity, so the timed loop does not
    // allocate.
    weighted.reserve(kItems);
    for (auto _ : state)
    {
        int chosen = -1;
        // Stands for the probability test. It uses up one random number of its own, so a full
        // choice costs two draws.
        if (gRandomSeed.CongruentialRandom() <= 1.0f)
        {
            weighted.clear();
            float total = 0.0f;
            for (int item : items)
            {
                const float w = WeightOf(item % 50);
                weighted.push_back({item, w});
                total += w;
            }
            // With a total of 788 and a draw of 0.005 the goal is 3.94; the running sums are 1, 3
            // and 6, so item 2 is chosen. An item's chance is thus its weight over the total.
            const float goal = total * gRandomSeed.CongruentialRandom();
            float sum = 0.0f;
            for (const auto& w : weighted)
            {
                sum += w.second;
                // The sums are built in the same order as the total, so the last one equals it and
                // a goal up to the total finds an item. Otherwise chosen stays -1.
                if (sum >= goal)
                {
                    chosen = w.first;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(chosen);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainWeightedChoiceLoop200);
}  // namespace
