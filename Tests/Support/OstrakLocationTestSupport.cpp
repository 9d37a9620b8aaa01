/*
 * Builds the small world the location tests run in: scripted classes, a scene, three kinds of
 * loot, and helpers that place items, characters, spawn points and markers along the x axis. SetUp
 * and TearDown bracket each test and put the shared globals back, since the entity manager, Lua
 * state, item config and random seed outlive a fixture. A probe component attached to an entity
 * writes the events it receives to gEvents and answers some of them from its config, so tests can
 * check both who was told and what came of it.
 */
#include "Support/OstrakLocationTestSupport.h"

#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Components/OstrakSpawnPointComponent.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLootComponent.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// Listens for five events always and for three more only if the config asks, so an entity without
// those settings leaves such queries unanswered. The subscriptions are fixed at construction,
// while the answers are read from the config as each event arrives.
class LocationProbe : public OstrakComponent
{
public:
    explicit LocationProbe(LocationProbeConfig* config) : OstrakComponent(config), Probe(config)
    {
        for (uint32_t id : {uint32_t(OSTRAK_EVENT_DIE), uint32_t(OSTRAK_EVENT_FOCUS), uint32_t(OSTRAK_EVENT_SHUTUP),
                            uint32_t(OSTRAK_EVENT_ONAFTERFIRSTSCENEINIT), uint32_t(OSTRAK_EVENT_ONAFTERSCENEINIT)})
            EventList.Add(id);
        if (config->Choppable)
            EventList.Add(OSTRAK_EVENT_KILL_CHOPPING_ITEM);
        if (config->Cover)
            EventList.Add(OSTRAK_EVENT_ISINCOVER);
        // -2 stands for "gives no answer"; any other value is reported as the need.
        if (config->SmokeNeed != -2)
            EventList.Add(OSTRAK_EVENT_GET_STIMULANTS_INFO);
    }
    const char* GetClassName() const override { return "LocationProbe"; }
    void HandleEvent(OstrakComponentHost* host, uint32_t id, void* data, void*) override
    {
        Entity* owner = host ? host->GetOwnerEntity() : nullptr;
        // One entry per event as "name:id", with "?" for a missing host or owner. Queries are
        // logged too, before they are answered.
        LocationTest::gEvents.push_back(std::string(owner ? owner->GetName().GetTextSafe() : "?") + ":" +
                                        std::to_string(id));
        if (id == OSTRAK_EVENT_ISINCOVER)
        {
            // The event's id alone tells what data points to, so each cast must stay under its own
            // id.
            OstrakCoverInfo* info = static_cast<OstrakCoverInfo*>(data);
            info->InCover = true;
            info->Cover = Probe->Cover;
        }
        else if (id == OSTRAK_EVENT_GET_STIMULANTS_INFO)
            static_cast<OstrakStimulantsInfo*>(data)->SmokeNeed = Probe->SmokeNeed;
    }

private:
    LocationProbeConfig* Probe;
};
}  // namespace

RTTI_IMPLEMENT_CLASS(LocationProbeConfig, OstrakComponentConfig, "Logs and answers the location tests' events")
void LocationProbeConfig::RegisterProperties(RTTIPropertyManager*) {}
// The config must outlive the component, which keeps a plain pointer to it.
OstrakComponent* LocationProbeConfig::CreateComponent() { return new LocationProbe(this); }

namespace LocationTest
{
// Needs an initialised gLua. Base classes are registered before the class that names them as its
// parent. The script then gives the callbacks empty bodies, so calls to them from the game find a
// function that does nothing.
void OpenScriptedGameClasses(const char* actionClass)
{
    LuaBindings::OpenGame(gLua.GetState());
    gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
    gLua.RegisterClass("QVOstrakItemAction", "");
    gLua.RegisterClass(actionClass, "QVOstrakItemAction");
    gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit',\n"
                 "                      'OnDayBegin', 'OnAfterDayBegin', 'OnSkipTime'}) do\n"
                 "  OstrakGameEntity[name] = function(self) end\n"
                 "end\n"
                 "for _, name in ipairs({'OnInit', 'OnUpdate', 'OnInterrupt'}) do\n"
                 "  QVOstrakItemAction[name] = function(self) end\n"
                 "end\n");
}

std::vector<std::string> gEvents;

void SceneFixture::SetUp()
{
    SavedSeed = gRandomSeed;
    // Set-up output is captured and dropped. Google Test allows one stderr capture at a time, so a
    // test must not hold its own when SetUp or TearDown runs.
    testing::internal::CaptureStderr();
    gLua.Init();
    // A world an earlier fixture left goes first: the manager is initialised
    // once between clears.
    gEntityManager.Clear();
    gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
    OpenScriptedGameClasses("ScavengeAction");
    OstrakScene::Create(NameString(), NameString());
    testing::internal::GetCapturedStderr();
    // Cleared after the scene is made, so a test's log starts empty.
    gEvents.clear();
    gOstrakItemConfig.Clear();
    for (const char* name : {"Wood", "Can", "Nails"})
    {
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        item.Value = 1.0f;
        item.Tags.Add(NameString("Loot"));
        // "Can" becomes Food; "Wood" and "Nails" become Material. All three carry the tag "Loot",
        // which MakeItem's loot pool names.
        item.Class = NameString(name[0] == 'C' ? "Food" : "Material");
        gOstrakItemConfig.Entries.Add(item);
    }
    // A test that starts its scene again (TearDown, then SetUp) keeps the
    // templates it has: a resource is named once.
    if (!ItemTemplate.GetName())
        ItemTemplate.SetName("Items/Container");
    if (!CharacterTemplate.GetName())
        CharacterTemplate.SetName("Chars/Character");
}

void SceneFixture::TearDown()
{
    testing::internal::CaptureStderr();
    // Entities go first, while the scene and the Lua state they may still refer to exist.
    gEntityManager.Clear();
    OstrakScene::Destroy();
    gLua.Close();
    gEntityManager.SetSceneFileName(nullptr);
    testing::internal::GetCapturedStderr();
    gOstrakItemConfig.Clear();
    gOstrakGlobalState.Clear();
    gOstrakGlobalState.IsWinter = false;
    gOstrakWinterConfig.DebugWinter = false;
    // A replaceable function pointer: a test may swap it, and the default returns here.
    OstrakGameEntity::IsNightScavenge = &OstrakGameEntity::DefaultIsNightScavenge;
    OstrakItemEntity::GetRefreshList().Reset();
    gRandomSeed = SavedSeed;
}

// A negative lootValue means no loot component, while 0 adds one whose total value is capped at 0.
// Components are attached before AddEntity, so they are in place when the scene takes the item;
// the scavenge action is added afterwards.
OstrakItemEntity* SceneFixture::MakeItem(const char* name, float x, bool scavenge, float lootValue,
                                         LocationProbeConfig* probe, Entity* parent)
{
    OstrakItemEntity* item =
        static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, parent, Matrix::ONE, 0));
    item->SetName(name);
    item->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
    if (lootValue >= 0.0f)
    {
        OstrakLootComponentConfig* loot = new OstrakLootComponentConfig();
        loot->MaxTotalValue = lootValue;
        OstrakLootItemEntry entry;
        entry.Name = NameString("Loot");
        // Makes the entry's name a tag rather than an item's name.
        entry.Tag = true;
        entry.Weight = 10;
        loot->ItemPool.Add(entry);
        item->AdditionalComponents.Add(loot);
    }
    if (probe)
        item->AdditionalComponents.Add(probe);
    gOstrakScene->AddEntity(item);
    // If no action can be made, the item is still returned, just without one.
    if (scavenge)
        if (QVOstrakItemAction* action = item->AddAction("ScavengeAction"))
            action->AddTag("Scavenge");
    return item;
}

OstrakGameEntity* SceneFixture::MakeCharacter(const char* name, float x, LocationProbeConfig* probe)
{
    OstrakGameEntity* character =
        static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
    character->SetName(name);
    character->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
    if (probe)
        character->AdditionalComponents.Add(probe);
    gOstrakScene->AddEntity(character);
    return character;
}

OstrakItemEntity* SceneFixture::MakeSpawnPoint(const char* name, const char* group, float x)
{
    // The point's component joins it to the scene's spawn points.
    OstrakSpawnPointComponentConfig* config = new OstrakSpawnPointComponentConfig();
    config->GroupName = NameString(group);
    OstrakItemEntity* point =
        static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
    point->SetName(name);
    point->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
    point->AdditionalComponents.Add(config);
    gOstrakScene->AddEntity(point);
    return point;
}

// Unlike the other helpers, this doesn't pass the entity to the scene's AddEntity. The cast is
// unchecked and relies on the template creating this type.
OstrakScavengableItemEntity* SceneFixture::MakeMarker(OstrakScavengableItemTemplate& t, float x, Entity* parent)
{
    Entity* marker = gEntityManager.CreateEntity(&t, parent, Matrix::ONE, 0);
    marker->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
    return static_cast<OstrakScavengableItemEntity*>(marker);
}

// Fixes the random sequence for a test; TearDown restores the seed SetUp saved.
void SceneFixture::Seed(uint32_t lcg, uint32_t z, uint32_t w)
{
    gRandomSeed.Words[0] = lcg;
    gRandomSeed.Words[1] = z;
    gRandomSeed.Words[2] = w;
}

// Lists the elements in container order, for example "Woodx2,Nailsx1"; an empty container gives an
// empty string.
std::string SceneFixture::Contents(const OstrakInventoryContainer& c)
{
    std::string text;
    for (const OstrakInventoryElement& e : c.Elements)
        text += (text.empty() ? "" : ",") + std::string(e.Name.GetTextSafe()) + "x" + std::to_string(e.GetCount());
    return text;
}
}  // namespace LocationTest
