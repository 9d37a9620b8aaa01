// The shelter description of a shelter of 20 dwellers (who answer their
// name, gender and stimulant needs) and 200 item entities tagged among
// "Chair", "Armchair", "Bed", "Radio", "Guitar" and others, over sentence
// sets of a few records each, beside a plain loop counting the five tags
// over the same entities. Keys are not localised: no string table is
// loaded, so each sentence is its key.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Data/OstrakComfortConfig.h"
#include "Ostrak/Data/OstrakShelterTextDefinition.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// Sets up a populated shelter and times the building of its description, beside a plain count of
// five tags over the same entities. Shelter starts Lua, the entity manager and the scene, adds
// dwellers and items through Make, then fills the sentence sets in the global comfort
// configuration. Dwellers carry a Person component that answers the description's questions by
// event. Both benchmarks report their rate over the same 220 entities.
const int kDwellers = 20;
const int kItems = 200;
const char* const kTags[] = {"Chair", "Armchair", "Bed", "Radio", "Guitar", "Table", "Stove"};

// Answers two events with values derived from its index, so the dwellers differ but are the same
// in every run. Index 5 is a female "Dweller" with coffee need 2 and smoke need 1; only index 0 is
// named "Quena".
class Person : public OstrakComponent
{
public:
    explicit Person(int index) : Index(index)
    {
        // HandleEvent treats whatever is not the first event as the second and casts the payload
        // to match. An event added here therefore needs a branch of its own there.
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
        EventList.Add(OSTRAK_EVENT_GET_STIMULANTS_INFO);
    }
    const char* GetClassName() const override { return "Person"; }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId == OSTRAK_EVENT_GETPERSONALINFO_SIMPLE)
        {
            static_cast<OstrakPersonalInfo*>(data)->Name = NameString(Index ? "Dweller" : "Quena");
            static_cast<OstrakPersonalInfo*>(data)->IsMale = Index % 2 == 0;
        }
        else
        {
            static_cast<OstrakStimulantsInfo*>(data)->CoffeeNeed = Index % 3;
            static_cast<OstrakStimulantsInfo*>(data)->SmokeNeed = Index % 2;
        }
    }
    int Index;
};

struct Shelter
{
    Shelter()
    {
        std::fflush(stderr);
        gLua.Init();
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        // Gives the class empty versions of these five functions before the scene and the entities
        // are created.
        gLua.Execute("for _, n in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'}) do "
                     "OstrakGameEntity[n] = function(self) end end");
        gEntityManager.Init(BoundingBox4(Vector(-256, -25, -256, 1), Vector(256, 200, 256, 1)), 16.0f);
        // The scene must exist before the first Make, which adds each new entity to it.
        OstrakScene::Create(NameString(), NameString());
        ItemTemplate.SetName("Items/DescriptionBench");
        for (int i = 0; i < kDwellers; ++i)
        {
            OstrakItemEntity* dweller = Make(static_cast<float>(i));
            dweller->GetHost().AddComponent(new Person(i));
            gOstrakScene->AddDweller(dweller);
        }
        // 200 items over seven tags give the first four 29 items each and the last three 28.
        // Positions repeat after 100, so items 5 and 105 share a place.
        for (int i = 0; i < kItems; ++i)
            Make(static_cast<float>(i % 100))->AddTag(NameString(kTags[i % 7]));
        // Both sets get the same records, so the description has the same sentences to draw on
        // whichever set is used.
        for (OstrakShelterTextDefinition* set :
             {&gOstrakComfortConfig.ShelterDescriptionOne, &gOstrakComfortConfig.ShelterDescriptionMany})
        {
            // Nine records, one for each pair of counts from 1 to 3.
            for (uint32_t chairs = 1; chairs <= 3; ++chairs)
                for (uint32_t armchairs = 1; armchairs <= 3; ++armchairs)
                {
                    OstrakShelterChairsAndArmChairsTextDefinition r;
                    r.Text = NameString("Chairs");
                    r.ChairsCount = chairs;
                    r.ArmchairsCount = armchairs;
                    set->ChairsTexts.Add(r);
                }
            OstrakShelterBooksTextDefinition books;
            books.Text = NameString("Books");
            books.BooksTo = 100;
            set->BookTexts.Add(books);
            set->StimulantsTexts.ConsumeCoffee = NameString("Coffee");
            set->StimulantsTexts.LackOfCigarettes = NameString("NoSmokes");
        }
    }
    // The sentence sets are global and would otherwise keep their records, so a second Shelter
    // would add to them. Lua closes last, after the scene and the entities that were created while
    // it was open.
    ~Shelter()
    {
        gOstrakComfortConfig.Clear();
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gLua.Close();
    }
    // Creates, places, registers and records one entity. The downcast holds because every entity
    // here comes from ItemTemplate. Made does not own the pointers: the entity manager clears the
    // entities, so they must not be used after that.
    OstrakItemEntity* Make(float x)
    {
        Entity* e = gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0);
        e->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
        gOstrakScene->AddEntity(static_cast<OstrakGameEntity*>(e));
        Made.push_back(static_cast<OstrakItemEntity*>(e));
        return Made.back();
    }
    OstrakItemEntityTemplate ItemTemplate;
    // The dwellers and items made here; the manager's live list also holds
    // entities of other classes (the scene's own).
    std::vector<OstrakItemEntity*> Made;
};

void BM_BuildShelterDescription(benchmark::State& state)
{
    Shelter shelter;
    for (auto _ : state)
    {
        // A fresh object each time, so every iteration builds the whole text and also pays for
        // releasing it.
        OstrakShelterDescription description;
        OstrakShelterTextDefinition::BuildShelterDescription(description);
        benchmark::DoNotOptimize(description.Body.GetData());
    }
    state.SetItemsProcessed(state.iterations() * (kDwellers + kItems));
}
BENCHMARK(BM_BuildShelterDescription)->Unit(benchmark::kMicrosecond);

void BM_PlainTagCount(benchmark::State& state)
{
    Shelter shelter;
    // The names are made once outside the loop, so the timing covers the tag tests alone: 220
    // entities by five tags, 1100 tests per iteration.
    const NameString tags[] = {NameString("Chair"), NameString("Armchair"), NameString("Bed"), NameString("Radio"),
                               NameString("Guitar")};
    for (auto _ : state)
    {
        int counts[5] = {};
        for (const OstrakItemEntity* e : shelter.Made)
            for (int t = 0; t < 5; ++t)
                counts[t] += e->HasTag(tags[t]) ? 1 : 0;
        benchmark::DoNotOptimize(counts);
    }
    state.SetItemsProcessed(state.iterations() * (kDwellers + kItems));
}
BENCHMARK(BM_PlainTagCount)->Unit(benchmark::kMicrosecond);
}  // namespace
