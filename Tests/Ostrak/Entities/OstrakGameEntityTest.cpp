/*
 * Follows a game entity from its template to its destruction: loading from binary and XML, merging
 * components, tags and trees from the template, the entity and its archetypes, starting and
 * stopping the AI, and remembering shooters and enemies. The tests watch it through three records:
 * gEvents collects component events, the Lua string "calls" collects script callbacks, and the
 * root tasks count their ticks. Gameplay time is read from gNow through a replaced hook, so a test
 * moves the clock itself. Make builds an entity with its tree child and, unless told otherwise,
 * runs Init and then AfterInit. Entities have to be destroyed before the Lua state closes, because
 * their teardown calls the script.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/Timer.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Components/OstrakCombatComponent.h"
#include "Ostrak/Components/OstrakHPComponent.h"
#include "Ostrak/Components/OstrakPersonalityComponent.h"
#include "Ostrak/Components/OstrakSensorComponent.h"
#include "Ostrak/Components/OstrakStimulantComponent.h"
#include "Ostrak/Data/OstrakArchetypesConfig.h"
#include "Ostrak/Data/OstrakLootComponent.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Psyche/OstrakChildPlayComponent.h"
#include "Ostrak/Psyche/OstrakEmotionalComponent.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Tests/Engine/Behaviour/BehaviourTestSupport.h"
#include "Tests/Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

// ---------------------------------------------------------------------------
// Component configurations of the tests: one with a property of its own
// ("Label") and two without. Their components log "label:event id".

namespace
{
// Shared by the test components of all entities and emptied in SetUp; a test that looks at one
// phase clears it again itself.
std::vector<std::string> gEvents;
// The gameplay clock of the tests. It moves only when a test assigns it, so intervals never depend
// on real time.
Time gNow;
Time TestNow() { return gNow; }
// The cast drops any fraction of a timer tick.
Time Seconds(double s) { return Time(static_cast<int64_t>(s * static_cast<double>(Timer::TicksPerSecondInteger))); }

// A component that records instead of acting: it lists its events in EventList, logs those it is
// handed, and answers a single query by writing through the data pointer.
class GameEntityTestComponent : public OstrakComponent
{
public:
    GameEntityTestComponent(OstrakComponentConfig* config, const std::string& label)
        : OstrakComponent(config), Label(label)
    {
        for (uint32_t id : {uint32_t(OSTRAK_EVENT_UPDATE), uint32_t(OSTRAK_EVENT_ONFIRSTINIT),
                            uint32_t(OSTRAK_EVENT_ONAFTERINIT), uint32_t(OSTRAK_EVENT_ONSTARTAI),
                            uint32_t(OSTRAK_EVENT_GETCURRENTLINKINDEX)})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "GameEntityTestComponent"; }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        // Logged before the query is looked at, so a query sent without a data pointer still
        // leaves its line.
        gEvents.push_back(Label + ":" + std::to_string(eventId));
        if (eventId == OSTRAK_EVENT_GETCURRENTLINKINDEX && data)
            *static_cast<int32_t*>(data) = 7;
    }

    // A copy of the text, so the log lines do not depend on the configuration after creation.
    std::string Label;
};
}  // namespace

// The label lets a test tell which source a component came from when several sources hold this
// same class.
class GameEntityTestAlphaConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(GameEntityTestAlphaConfig)
public:
    const char* GetClassName() const override { return "GameEntityTestAlphaConfig"; }
    OstrakComponent* CreateComponent() override { return new GameEntityTestComponent(this, Label.GetTextSafe()); }
    NameString Label;
};
RTTI_IMPLEMENT_CLASS(GameEntityTestAlphaConfig, OstrakComponentConfig, "Test component with a label")
void GameEntityTestAlphaConfig::RegisterProperties(RTTIPropertyManager* m)
{
    // Registration makes the label part of the serialized form, so a configuration file can supply
    // it, as with "fromA" in the archetype test.
    m->AddNameStringProperty("Label", &GameEntityTestAlphaConfig::Label, 0, nullptr, "Label of the log lines");
}

// Has nothing to compare but its class name, so a merge that looked at properties alone would take
// it for the same as the other class without properties.
class GameEntityTestBareConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(GameEntityTestBareConfig)
public:
    const char* GetClassName() const override { return "GameEntityTestBareConfig"; }
    OstrakComponent* CreateComponent() override { return new GameEntityTestComponent(this, "bare"); }
};
RTTI_IMPLEMENT_CLASS(GameEntityTestBareConfig, OstrakComponentConfig, "Test component without properties")
void GameEntityTestBareConfig::RegisterProperties(RTTIPropertyManager*) {}

class GameEntityTestOtherBareConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(GameEntityTestOtherBareConfig)
public:
    const char* GetClassName() const override { return "GameEntityTestOtherBareConfig"; }
    // Makes the same component class as the other two configurations; only the label shows which
    // configuration was used.
    OstrakComponent* CreateComponent() override { return new GameEntityTestComponent(this, "otherbare"); }
};
RTTI_IMPLEMENT_CLASS(GameEntityTestOtherBareConfig, OstrakComponentConfig, "Another test component without properties")
void GameEntityTestOtherBareConfig::RegisterProperties(RTTIPropertyManager*) {}

namespace
{
using namespace BehaviourTest;

// Allocated with new and not deleted by the tests, which put the result into a Components or
// AdditionalComponents list.
GameEntityTestAlphaConfig* Alpha(const char* label)
{
    GameEntityTestAlphaConfig* config = new GameEntityTestAlphaConfig();
    config->Label = NameString(label);
    return config;
}

OstrakTagEntry Tag(const char* text)
{
    OstrakTagEntry entry;
    entry.Tag = NameString(text);
    return entry;
}

OstrakAIConstantEntry Constant(const char* name, const char* value)
{
    OstrakAIConstantEntry entry;
    entry.Name = NameString(name);
    entry.Value = NameString(value);
    return entry;
}

// Whole lines have to match, so "template:4" does not count "template:47".
int CountOf(const std::vector<std::string>& log, const std::string& line)
{
    return int(std::count(log.begin(), log.end(), line));
}

int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A scene with a Lua state whose game-entity class logs its calls in
// `calls`, a behaviour-tree template of four running trees, and a game
// entity template whose entities get a "~BTree" child of that template.
class OstrakGameEntityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Swallows the console output of the start-up. The test framework allows one stderr
        // capture at a time, so this one has to end before a test begins its own.
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        // The class table must exist before the chunk below stores functions in it; otherwise the
        // chunk would fail and Execute would not return 1.
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        // Each callback appends its name and a semicolon, so one string shows both which callbacks
        // ran and in what order, such as "FirstTimeInit;Init;".
        ASSERT_EQ(gLua.Execute("calls = ''\n"
                               "for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'}) do\n"
                               "  OstrakGameEntity[name] = function(self) calls = calls .. name .. ';' end\n"
                               "end\n"),
                  1);
        gEvents.clear();
        gNow = Time();
        // The hook is static and would stay in place for later tests, so TearDown puts the default
        // back.
        OstrakGameEntity::GameplayNow = &TestNow;
        TreeTemplate.SetName("AI/Test");
        for (const char* name : {"Main", "Patrol", "Guard", "Idle"})
        {
            Task* root = new Task(name);
            // A root that keeps running neither succeeds nor fails, so the tree stays active for
            // as long as a test watches it.
            root->S.Update = BEHAVIOUR_RUNNING;
            Roots.push_back(root);
            BehaviourTree* tree = new BehaviourTree();
            tree->TreeName = NameString(name);
            tree->Root = root;
            TreeTemplate.Trees.Add(tree);
        }
        GameTemplate.SetName("Chars/Test");
        // Only "Main" runs by default; the other three trees are used when a test or an archetype
        // names them.
        GameTemplate.BehaviourTreeName = NameString("Main");
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // Entities go first: destroying them runs the script's Deinit, which needs the Lua state
        // that is closed further down.
        gEntityManager.Clear();
        gOstrakArchetypesConfig.Clear();
        OstrakGameEntity::GameplayNow = &OstrakGameEntity::DefaultGameplayNow;
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }

    // With init set to false the caller gets the entity before Init, while its own components,
    // tags and the InitializedInThePast flag can still be set, and has to initialise it or hand it
    // to a scene.
    OstrakGameEntity* Make(OstrakGameEntityTemplate& t, bool init = true)
    {
        Entity* e = gEntityManager.CreateEntity(&t, nullptr, Matrix::ONE, 0);
        e->SetName("Probe");
        // The cast is unchecked; it holds because the parameter type admits only game entity
        // templates.
        OstrakGameEntity* game = static_cast<OstrakGameEntity*>(e);
        // The child a compound element "BTree" would make (elements are
        // created by template path, which needs the template directory).
        Entity* tree = gEntityManager.CreateEntity(&TreeTemplate, game, Matrix::ONE, 0);
        tree->SetName("~BTree");
        // Marks the hand-made child as part of the compound, like one made from an element.
        tree->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        if (init)
        {
            game->Init();
            game->AfterInit();
        }
        return game;
    }
    // Reads the callback log and empties it, so each result covers only what ran since the
    // previous call.
    static std::string Calls()
    {
        lua_getglobal(gLua.GetState(), "calls");
        // The text is copied before the pop, because Lua may free a string that is no longer on
        // the stack. A value that is not text gives an empty result.
        std::string text = lua_tostring(gLua.GetState(), -1) ? lua_tostring(gLua.GetState(), -1) : "";
        lua_pop(gLua.GetState(), 1);
        gLua.Execute("calls = ''");
        return text;
    }
    static int TreeChildren(const Entity* e)
    {
        int n = 0;
        for (int i = 0; i < e->GetChildrenCount(); ++i)
            n += TemplateRegister::GetInstance().IsA(e->GetChild(i)->GetTypeId(), ENTITY_BEHAVIOUR_TREE);
        return n;
    }
    // Starts and updates are summed, so a tick is noticed whichever of the two it causes. Compare
    // the value before and after a step; -1 means that no root has this name.
    int Ticks(const char* tree) const
    {
        for (Task* root : Roots)
            if (root->Name == NameString(tree))
                return root->S.Starts + root->S.Updates;
        return -1;
    }

    BehaviourTreeTemplate TreeTemplate;
    OstrakGameEntityTemplate GameTemplate;
    std::vector<Task*> Roots;  // owned by the trees
};
}  // namespace

TEST_F(OstrakGameEntityTest, TheTemplateIsType769BelowTheCompoundAndMakesGameEntities)
{
    // The number is written out because template files store it; the next test reads the same 769
    // from a file header.
    EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(769), "OstrakGameEntityTemplate");
    EXPECT_EQ(TemplateRegister::GetInstance().GetParentType(769), uint32_t(ENTITY_COMPOUND));
    EXPECT_EQ(GameTemplate.GetType(), 769u);
    EXPECT_STREQ(GameTemplate.GetEntityClassName(), "OstrakGameEntity");
    OstrakGameEntity* e = Make(GameTemplate, false);
    // Init has not run yet, so both groups must come from the creation of the entity.
    EXPECT_TRUE(e->IsInGroups(OSTRAK_GROUP_GAMEENTITY));
    EXPECT_TRUE(e->IsInGroups(OSTRAK_GROUP_VISIBLETOSENSORS));
    ASSERT_NE(e->GetChildByName("~BTree"), nullptr);
}

TEST_F(OstrakGameEntityTest, ABinaryTemplateFromAnIndependentWriterLoads)
{
    const std::string dir = TestSupport::MakeTempDir("game_entity_template");
    const std::string path = dir + "/Soldier.BinaryTemplate";
    // The script writes the file and prints its magic number as eight hex digits and a newline.
    // The comparison below therefore checks the class against a writer that shares none of its
    // code.
    const std::string signature =
        TestSupport::RunTestScript("ostrak_game_entity_writer.py", "template '" + path + "'");
    const std::string bytes = TestSupport::ReadFile(path);
    // The header takes 28 bytes, and the fixed offsets below must not be read from a shorter file.
    ASSERT_GT(bytes.size(), 28u) << signature;

    uint32_t type = 0, magic = 0, size = 0;
    // The type is at byte 16, the magic number at 20 and the block size at 24, with the block
    // itself from 28 on. Copying bytes avoids reading an integer through a pointer that may not be
    // aligned.
    std::memcpy(&type, bytes.data() + 16, 4);
    std::memcpy(&magic, bytes.data() + 20, 4);
    std::memcpy(&size, bytes.data() + 24, 4);
    OstrakGameEntityTemplate loaded;
    EXPECT_EQ(type, 769u);
    char expected[16];
    std::snprintf(expected, sizeof(expected), "%08x\n", loaded.GetSerializationMagicNumber());
    EXPECT_EQ(signature, expected);
    EXPECT_EQ(magic, loaded.GetSerializationMagicNumber());
    // The block must fill the rest exactly: a file of 128 bytes has to announce 100.
    ASSERT_EQ(size, bytes.size() - 28);
    const char* block = bytes.data() + 28;
    // The return value is the number of bytes consumed; a result equal to size shows that the
    // reader neither stopped early nor ran past the block.
    EXPECT_EQ(loaded.SolidDeserialize(block, block + size, SERIALIZATIONFLAG_LOADINGTHREAD), size);

    EXPECT_EQ(loaded.ArchetypeName, NameString("Soldierly"));
    EXPECT_EQ(loaded.BehaviourTreeName, NameString("Main"));
    ASSERT_EQ(loaded.AdditionalBehaviourTreeNames.Size(), 2);
    EXPECT_EQ(loaded.AdditionalBehaviourTreeNames[1], NameString("Guard"));
    EXPECT_TRUE(loaded.Savable);
    EXPECT_FALSE(loaded.SavableInShelter);
    ASSERT_EQ(loaded.Components.Size(), 1);
    ASSERT_NE(loaded.Components[0], nullptr);
    // The class name is checked first because the static_cast below checks nothing.
    ASSERT_STREQ(loaded.Components[0]->GetClassName(), "OstrakLootComponentConfig");
    const OstrakLootComponentConfig* loot = static_cast<OstrakLootComponentConfig*>(loaded.Components[0]);
    EXPECT_EQ(loot->MaxTotalValue, 25.0f);
    EXPECT_EQ(loot->LuaClassName, NameString("LootLua"));
    ASSERT_EQ(loot->ItemPool.Size(), 1);
    EXPECT_EQ(loot->ItemPool[0].Weight, 3u);
    ASSERT_EQ(loaded.AdditionalTags.Size(), 2);
    EXPECT_EQ(loaded.AdditionalTags[1].Tag, NameString("Tall"));
    EXPECT_TRUE(loaded.DestroyOnDeath);
    ASSERT_EQ(loaded.AIConstants.Size(), 1);
    EXPECT_EQ(loaded.AIConstants[0].Value, NameString("3"));
    EXPECT_EQ(loaded.MoraleEntity, uint32_t(OSTRAK_MORALE_BANDIT));
    EXPECT_EQ(loaded.MinAITickTimeInterval, 0.5f);

    // A reload replaces the lists instead of adding to them.
    EXPECT_EQ(loaded.SolidDeserialize(block, block + size, SERIALIZATIONFLAG_LOADINGTHREAD), size);
    EXPECT_EQ(loaded.Components.Size(), 1);
    EXPECT_EQ(loaded.AdditionalTags.Size(), 2);

    // A component class nobody can create fails the load cleanly.
    TestSupport::RunTestScript("ostrak_game_entity_writer.py", "template '" + path + "' NoSuchComponentConfig");
    const std::string unknown = TestSupport::ReadFile(path);
    // The file was written again with another component class name, so its size has to be read
    // anew.
    std::memcpy(&size, unknown.data() + 24, 4);
    OstrakGameEntityTemplate refused;
    testing::internal::CaptureStderr();
    // A fresh template is used, so nothing from the successful loads can hide the failure.
    EXPECT_EQ(refused.SolidDeserialize(unknown.data() + 28, unknown.data() + 28 + size, SERIALIZATIONFLAG_LOADINGTHREAD),
              RTTI_READ_FAILED);
    // Flushed before the capture ends; a message still buffered by the console would be missing
    // from the text.
    GameConsole::Flush();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Occurrences(errors, "Class factory cannot create an object of class NoSuchComponentConfig"), 1)
        << errors;
    TestSupport::RemoveTree(dir);
}

TEST_F(OstrakGameEntityTest, TheXmlFormHoldsNoComponents)
{
    GameTemplate.Components.Add(Alpha("kept"));
    GameTemplate.ArchetypeName = NameString("Scout");
    GameTemplate.AdditionalTags.Add(Tag("Quick"));
    TiXmlElement element("Template");
    GameTemplate.WriteXML(&element, 0);
    OstrakGameEntityTemplate loaded;
    // Put there to be removed: reading XML must clear a list that was already filled, not just add
    // nothing to it.
    loaded.Components.Add(Alpha("old"));
    loaded.ReadXML(&element, 0);
    EXPECT_EQ(loaded.Components.Size(), 0);
    EXPECT_EQ(loaded.ArchetypeName, NameString("Scout"));
    ASSERT_EQ(loaded.AdditionalTags.Size(), 1);
    EXPECT_EQ(loaded.AdditionalTags[0].Tag, NameString("Quick"));
}

TEST_F(OstrakGameEntityTest, InitCreatesComponentsInOrderAndRunsTheFirstInitOnce)
{
    // Three sources supply one component each, all of different classes, so the merge drops none
    // and the order alone is under test.
    OstrakArchetypeData* arch = new OstrakArchetypeData();
    arch->ArchetypeName = NameString("Worker");
    arch->Components.Add(new GameEntityTestBareConfig());
    gOstrakArchetypesConfig.Archetypes.Add(arch);
    GameTemplate.ArchetypeName = NameString("Worker");
    GameTemplate.Components.Add(Alpha("template"));
    GameTemplate.AdditionalTags.Add(Tag("FromTemplate"));

    // Not initialised yet, because the entity's own components and tags must be in place when Init
    // gathers them.
    OstrakGameEntity* fresh = Make(GameTemplate, false);
    fresh->AdditionalComponents.Add(new GameEntityTestOtherBareConfig());
    fresh->AdditionalTags.Add(Tag("Own"));
    fresh->Init();
    // Event 47 reaches every component on each Init, and its order shows the merge: the template
    // first, then the entity's own list, then the archetype.
    const std::vector<std::string> afterInit = {"template:47", "otherbare:47", "bare:47"};
    std::vector<std::string> seen;
    for (const std::string& line : gEvents)
        if (line.size() > 3 && line.compare(line.size() - 3, 3, ":47") == 0)
            seen.push_back(line);
    EXPECT_EQ(seen, afterInit);
    // Event 48 belongs to the first initialisation only; the restored entity below must not log
    // it.
    EXPECT_EQ(CountOf(gEvents, "template:48"), 1);
    ASSERT_EQ(fresh->GetTags().Size(), 2);
    EXPECT_EQ(fresh->GetTags()[0], NameString("FromTemplate"));
    EXPECT_EQ(fresh->GetTags()[1], NameString("Own"));
    EXPECT_EQ(Calls(), "FirstTimeInit;Init;");
    EXPECT_TRUE(fresh->InitializedInThePast);
    EXPECT_EQ(fresh->GetTrackedEntities().Size(), 2);  // nulls until the first update
    ASSERT_NE(fresh->GetGameplayDelegate(), nullptr);
    // The tree child must share its entity's delegate, not have one of its own.
    EXPECT_EQ(fresh->GetChildByName("~BTree")->GetGameplayDelegate(), fresh->GetGameplayDelegate());

    // Restored from a save: no first-init steps.
    gEvents.clear();
    OstrakGameEntity* restored = Make(GameTemplate, false);
    // Set before Init, as a loaded save would have it. Components are still created, but the
    // template's tags and the script's FirstTimeInit are left out.
    restored->InitializedInThePast = true;
    restored->Init();
    EXPECT_EQ(restored->GetTags().Size(), 0);
    EXPECT_EQ(CountOf(gEvents, "template:48"), 0);
    EXPECT_EQ(CountOf(gEvents, "template:47"), 1);
    EXPECT_EQ(Calls(), "Init;");

    // Rooms get the update event but not the script's Update.
    restored->SetGroup(restored->GetGroup() | OSTRAK_GROUP_ROOM);
    gEvents.clear();
    restored->Update();
    EXPECT_EQ(CountOf(gEvents, "template:0"), 1);
    EXPECT_EQ(Calls(), "");
    // The update drops the null entries that tracking starts out with.
    EXPECT_EQ(restored->GetTrackedEntities().Size(), 0);
    // The contrast to the room: an entity outside that group does get the script's Update.
    fresh->Update();
    EXPECT_EQ(Calls(), "Update;");
    gEntityManager.DestroyEntity(fresh);
    // Only the fresh entity has been destroyed; the restored one lives until TearDown.
    EXPECT_EQ(Calls(), "Deinit;");
}

TEST_F(OstrakGameEntityTest, TreesTickNoMoreOftenThanTheTemplatesInterval)
{
    GameTemplate.MinAITickTimeInterval = 0.5f;
    OstrakGameEntity* e = Make(GameTemplate);
    std::vector<int> tickSteps;
    for (int step = 0; step <= 6; ++step)
    {
        gNow = Seconds(0.2 * step);
        // Taken anew in each step, so ticks made while the entity was being built do not count.
        const int before = Ticks("Main");
        e->Update();
        if (Ticks("Main") > before)
            tickSteps.push_back(step);
    }
    // The steps are 0.2 s apart and the interval is 0.5 s. After the tick at 0 the times 0.2 and
    // 0.4 are too early and 0.6 ticks; 0.8 and 1.0 are again too early, and 1.2 ticks.
    EXPECT_EQ(tickSteps, (std::vector<int>{0, 3, 6}));
}

TEST_F(OstrakGameEntityTest, AChildGameEntitysHostJoinsAndLeavesTheChildHosts)
{
    OstrakGameEntity* parent = Make(GameTemplate);
    OstrakGameEntity* child = Make(GameTemplate);
    child->SetParent(parent);
    // The parent also has its tree child, but that is no game entity and adds no host.
    ASSERT_EQ(parent->GetHost().GetChildHosts().Size(), 1);
    EXPECT_EQ(parent->GetHost().GetChildHosts()[0], &child->GetHost());
    child->SetParent(nullptr);
    EXPECT_EQ(parent->GetHost().GetChildHosts().Size(), 0);
}

// A child destroyed at once while it has its parent (a replicated proxy
// whose record turned out malformed): the parent forgets its host, with no
// cast of the half-destroyed child (checked by the undefined-behaviour
// sanitizer).
TEST_F(OstrakGameEntityTest, AChildDestroyedUnderItsParentLeavesTheChildHosts)
{
    OstrakGameEntity* parent = Make(GameTemplate);
    OstrakGameEntity* first = Make(GameTemplate);
    OstrakGameEntity* second = Make(GameTemplate);
    first->SetParent(parent);
    second->SetParent(parent);
    ASSERT_EQ(parent->GetHost().GetChildHosts().Size(), 2);
    first->Destroy();
    // The entry that goes must be the one of the destroyed child, wherever it stands: first was at
    // index 0, and second has to move up.
    ASSERT_EQ(parent->GetHost().GetChildHosts().Size(), 1);
    EXPECT_EQ(parent->GetHost().GetChildHosts()[0], &second->GetHost());
    // Still above zero, because the second child and the parent's own tree are left.
    EXPECT_EQ(parent->GetChildrenCount() > 0, true);
}

TEST_F(OstrakGameEntityTest, StartAIBuildsTreesOnceAndStopAIKeepsOnlyTheTreeChild)
{
    GameTemplate.AdditionalBehaviourTreeNames.Add(NameString("Patrol"));
    OstrakGameEntity* e = Make(GameTemplate);
    // Make has already started the AI, so both trees exist before the explicit StartAI, which must
    // not add them again.
    EXPECT_EQ(e->GetBehaviourTrees().Size(), 2);
    // "Main" runs in the existing "~BTree" child, and "Patrol" gets a child of its own.
    EXPECT_EQ(TreeChildren(e), 2);
    e->StartAI();
    EXPECT_EQ(e->GetBehaviourTrees().Size(), 2);
    EXPECT_EQ(TreeChildren(e), 2);
    EXPECT_EQ(e->GetBehaviourTrees()[1].Get()->GetTreeName(), NameString("Patrol"));

    // Preserved values outlast StopAI and are keyed by name, so the second call replaces "Calm".
    // The plain blackboard value below has no such copy.
    e->SetPreservedAIValue(NameString("Mood"), NameString("Calm"));
    e->SetPreservedAIValue(NameString("Mood"), NameString("Alert"));
    e->SetAIBlackboardValue(NameString("Scratch"), NameString("x"));
    e->StopAI();
    EXPECT_EQ(e->GetBehaviourTrees().Size(), 0);
    // The child made for "Patrol" is removed; the "~BTree" child stays but loses its tree, ready
    // to be filled by the next StartAI.
    EXPECT_EQ(TreeChildren(e), 1);
    EXPECT_NE(e->GetChildByName("~BTree"), nullptr);
    // The live blackboard is emptied completely, the preserved value included; that one comes back
    // only when the AI starts again.
    EXPECT_EQ(e->GetBlackboard().GetCount(), 0);
    EXPECT_FALSE(static_cast<BehaviourTreeEntity*>(e->GetChildByName("~BTree"))->HasTree());

    e->StartAI();
    EXPECT_EQ(e->GetAIBlackboardValue(NameString("Mood")), NameString("Alert"));
    EXPECT_TRUE(e->GetAIBlackboardValue(NameString("Scratch")).IsEmpty());
    EXPECT_EQ(e->GetBehaviourTrees().Size(), 2);
}

TEST_F(OstrakGameEntityTest, AIConstantsFollowTheTemplate)
{
    GameTemplate.AIConstants.Add(Constant("A", "1"));
    GameTemplate.AIConstants.Add(Constant("B", "2"));
    OstrakGameEntity* e = Make(GameTemplate);
    ASSERT_EQ(e->AIConstants.Size(), 2);
    // The entity's entry starts with a name and an empty value. Empty means "not overridden", so
    // the lookup falls through to the template's "1".
    EXPECT_TRUE(e->AIConstants[0].Value.IsEmpty());
    EXPECT_EQ(e->GetAIConstant(NameString("A")), NameString("1"));
    // From here on the entity's own value hides the template's.
    e->AIConstants[0].Value = NameString("2");
    EXPECT_EQ(e->GetAIConstant(NameString("A")), NameString("2"));
    EXPECT_TRUE(e->GetAIConstant(NameString("Z")).IsEmpty());

    // Index 1 is "B", so the template now holds "A" and "C".
    GameTemplate.AIConstants.Remove(1);
    GameTemplate.AIConstants.Add(Constant("C", "3"));
    // Editing the list directly tells nobody; this call makes the living entities match their
    // entries to the template.
    GameTemplate.OnPropertyChanged("AIConstants");
    ASSERT_EQ(e->AIConstants.Size(), 2);
    EXPECT_EQ(e->AIConstants[0].Name, NameString("A"));
    // Entries are matched by name: "A" keeps its override, "B" disappears together with its
    // template entry, and "C" arrives without a value.
    EXPECT_EQ(e->AIConstants[0].Value, NameString("2"));
    EXPECT_EQ(e->AIConstants[1].Name, NameString("C"));
    EXPECT_TRUE(e->AIConstants[1].Value.IsEmpty());
    EXPECT_TRUE(e->GetAIConstant(NameString("B")).IsEmpty());
}

TEST_F(OstrakGameEntityTest, ShootersAgeOutAndEnemiesAreRememberedOncePerAlias)
{
    OstrakGameEntity* e = Make(GameTemplate);
    OstrakGameEntity* enemy = Make(GameTemplate);
    enemy->SetName("Raider");
    enemy->SetGlobalPosition3(3, 0, 4);
    GameEntityTestAlphaConfig* probe = Alpha("probe");
    e->AdditionalComponents.Add(probe);  // owned by the entity
    // The entity is already initialised, so the list alone would create nothing; the component is
    // made and added to the host by hand.
    e->GetHost().AddComponent(probe->CreateComponent());

    // An entry lives through the update that follows the shot and is gone after the one after
    // that, so the AI has one full update in which to see it.
    e->OnBeingShot(enemy);  // during update N
    e->Update();
    // The pointer is used again after the second update, so the blackboard has to empty this list
    // in place and not replace it.
    const AIShooterList* shooters = e->GetBlackboard().GetObject<AIShooterList>(NameString("Shooters"));
    ASSERT_EQ(shooters->Size(), 1);
    EXPECT_EQ((*shooters)[0].Shooter.Get(), enemy);
    e->Update();
    EXPECT_EQ(shooters->Size(), 0);

    // The lambda limits the capture to the two calls with the same alias, so later messages cannot
    // change the count.
    const std::string log = [&] {
        testing::internal::CaptureStderr();
        e->RememberEntityInBlackboard(enemy, NameString("Foe"));
        enemy->SetGlobalPosition3(5, 0, 4);
        e->RememberEntityInBlackboard(enemy, NameString("Foe"));
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }();
    const RememberedEnemyList* remembered =
        e->GetBlackboard().GetObject<RememberedEnemyList>(NameString("RememberedEnemies"));
    // The second call found the record of this enemy and alias and moved it from x = 3 to x = 5
    // instead of adding another.
    ASSERT_EQ(remembered->Size(), 1);
    EXPECT_EQ((*remembered)[0].Position.x, 5.0f);
    // The answer of the probe component to the link index query.
    EXPECT_EQ((*remembered)[0].LinkIndex, 7);
    EXPECT_EQ(Occurrences(log, "Remembering enemy with name: Raider as: Foe at: 3.000000 0.000000 4.000000"), 1)
        << log;
    // Another alias for the same enemy makes a record of its own, so the key is the pair of enemy
    // and alias.
    e->RememberEntityInBlackboard(enemy, NameString("Other"));
    EXPECT_EQ(remembered->Size(), 2);

    // Destroying the enemy leaves the records with dead references only.
    gEntityManager.DestroyEntity(enemy);
    EXPECT_EQ((*remembered)[0].Target.Get(), nullptr);
}

TEST_F(OstrakGameEntityTest, ArchetypesFromAnIndependentlyWrittenConfiguration)
{
    const std::string dir = TestSupport::MakeTempDir("archetypes");
    const std::string common = dir + "/common";
    TestSupport::RunCommand("mkdir -p '" + common + "'");
    TestSupport::RunTestScript("ostrak_game_entity_writer.py", "archetypes '" + common + "/OstrakArchetypesConfig.bin'");
    // Everything is unmounted first, so "common" can only mean the temporary directory.
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountDirectory("common", common.c_str()));
    testing::internal::CaptureStderr();
    const int loaded = gOstrakArchetypesConfig.Load();
    GameConsole::Flush();
    testing::internal::GetCapturedStderr();
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(dir);
    // Checked only after the mount and the directory are gone, because a failing ASSERT leaves the
    // test at once and would skip the clean-up.
    ASSERT_EQ(loaded, 1);
    ASSERT_EQ(gOstrakArchetypesConfig.Archetypes.Size(), 5);
    // A component list may hold a null entry, so code that walks an archetype's components has to
    // allow for it.
    EXPECT_EQ(gOstrakArchetypesConfig.Archetypes[2]->Components[1], nullptr);

    GameTemplate.ArchetypeName = NameString("A");
    GameTemplate.AdditionalBehaviourTreeNames.Add(NameString("Idle"));
    OstrakGameEntity* e = Make(GameTemplate);
    // A's own configuration wins over its parent's of the same class; the
    // property-less classes are told apart by name; "a" applies too.
    std::vector<std::string> labels;
    for (const OstrakComponent* c : e->GetHost().GetComponents())
        labels.push_back(static_cast<const GameEntityTestComponent*>(c)->Label);
    EXPECT_EQ(labels, (std::vector<std::string>{"fromA", "bare", "otherbare"}));
    std::vector<std::string> tags;
    for (const NameString& tag : e->GetTags())
        tags.push_back(tag.GetTextSafe());
    EXPECT_EQ(tags, (std::vector<std::string>{"Brave", "Calm", "Extra"}));
    // Main, the template's "Idle", then A's "Patrol" and B's "Guard"; B's
    // "Idle" is the template's already.
    std::vector<std::string> trees;
    for (const SafePointer<BehaviourTreeEntity>& tree : e->GetBehaviourTrees())
        trees.push_back(tree.Get()->GetTreeName().GetTextSafe());
    EXPECT_EQ(trees, (std::vector<std::string>{"Main", "Idle", "Patrol", "Guard"}));

    // A separate template, since GameTemplate is still in use by the entity above.
    OstrakGameEntityTemplate looping;
    looping.SetName("Chars/Loop");
    looping.ArchetypeName = NameString("Loop1");
    testing::internal::CaptureStderr();
    OstrakGameEntity* l = Make(looping);
    GameConsole::Flush();
    const std::string errors = testing::internal::GetCapturedStderr();
    // The walk ends despite the loop, and the tags met on the way are kept.
    EXPECT_EQ(l->GetTags().Size(), 2);
    // One error in each archetype step: components, tags, trees.
    EXPECT_EQ(Occurrences(errors, "Child Of chain loops"), 3) << errors;
    // Destroyed here because its template is a local object; TearDown would come too late, after
    // the template is gone.
    gEntityManager.DestroyEntity(l);
}

TEST_F(OstrakGameEntityTest, TheSceneInitialisesItsEntitiesAndUpdatesTheLiveOnes)
{
    OstrakScene scene;
    // Left uninitialised, because the scene is expected to do that when it takes the entity in.
    OstrakGameEntity* first = Make(GameTemplate, false);
    OstrakGameEntity* second = Make(GameTemplate, false);
    scene.AddEntity(first);
    scene.AddEntity(second);
    // AddEntity brings an entity through its whole start-up before returning, so the two sequences
    // follow one another and do not mix.
    EXPECT_EQ(Calls(), "FirstTimeInit;Init;AfterInit;FirstTimeInit;Init;AfterInit;");
    scene.Tick();
    EXPECT_EQ(Calls(), "Update;Update;");
    // Removal from the scene ends the entity's script life at once, without waiting for a tick.
    scene.RemoveEntity(first);
    EXPECT_EQ(Calls(), "Deinit;");
    EXPECT_EQ(scene.GetEntityCount(), 1);
    scene.Tick();
    EXPECT_EQ(Calls(), "Update;");
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// Reads sample data from a directory named by the build, so the test exists only where that macro
// is defined.
TEST_F(OstrakGameEntityTest, TheSampleDwellerAndArchetypesCompileAndLoad)
{
    const std::string bytes =
        TestSupport::ReadFile(std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/templates/Chars/Dweller.BinaryTemplate");
    ASSERT_GT(bytes.size(), 28u);
    uint32_t type = 0, size = 0;
    std::memcpy(&type, bytes.data() + 16, 4);
    std::memcpy(&size, bytes.data() + 24, 4);
    // An item entity: the dweller carries equipment (a scavenger's backpack).
    EXPECT_EQ(type, 771u);
    // Only an upper bound here, unlike the test with the written file: the block must lie inside
    // the file but may be followed by other bytes.
    ASSERT_LE(size, bytes.size() - 28);
    OstrakItemEntityTemplate dweller;
    ASSERT_EQ(dweller.SolidDeserialize(bytes.data() + 28, bytes.data() + 28 + size, SERIALIZATIONFLAG_LOADINGTHREAD),
              size);
    EXPECT_EQ(dweller.ArchetypeName, NameString("Dweller"));
    // Its controller with the parameter rules, its person and psyche, its
    // habits, its loot container, the care she can give a child, her walk,
    // then her senses, her health and fighting, and her speech.
    ASSERT_EQ(dweller.Components.Size(), 12);
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(dweller.Components[i], nullptr);
    ASSERT_STREQ(dweller.Components[0]->GetClassName(), "OstrakDwellerControllerConfig");
    EXPECT_EQ(dweller.Components[0]->LuaClassName, NameString("DwellerParams"));
    // Like the casts that follow it, this one is unchecked and relies on the class name compared
    // just before.
    const auto* controller = static_cast<OstrakDwellerControllerConfig*>(dweller.Components[0]);
    EXPECT_FLOAT_EQ(controller->GuardMult, 1.25f);
    ASSERT_EQ(controller->GuestBTTrees.Size(), 1);
    EXPECT_EQ(controller->GuestBTTrees[0], NameString("GuestWait"));
    ASSERT_STREQ(dweller.Components[1]->GetClassName(), "OstrakPersonalityComponentConfig");
    const auto* person = static_cast<OstrakPersonalityComponentConfig*>(dweller.Components[1]);
    EXPECT_EQ(person->Name, NameString("SampleDweller"));
    EXPECT_EQ(person->BioLogID, NameString("SampleDweller"));
    EXPECT_EQ(person->Sex, 1u);
    ASSERT_EQ(person->GroupTags.Size(), 1);
    ASSERT_STREQ(dweller.Components[2]->GetClassName(), "OstrakEmotionalComponentConfig");
    const auto* psyche = static_cast<OstrakEmotionalComponentConfig*>(dweller.Components[2]);
    EXPECT_EQ(psyche->PsycheTag, NameString("Stoic"));
    EXPECT_EQ(psyche->TraumaTreshold, 80.0f);
    EXPECT_EQ(psyche->MoraleConfig.Size(), 5);
    ASSERT_STREQ(dweller.Components[3]->GetClassName(), "OstrakStimulantComponentConfig");
    const auto* habits = static_cast<OstrakStimulantComponentConfig*>(dweller.Components[3]);
    EXPECT_EQ(habits->CoffesPerDay, 1);
    EXPECT_EQ(habits->CigarettesPerDay, 2);
    EXPECT_EQ(habits->BoozeToBecomeDrunkard, 3);
    EXPECT_EQ(static_cast<OstrakLootComponentConfig*>(dweller.Components[4])->MaxTotalValue, 5.0f);
    ASSERT_STREQ(dweller.Components[5]->GetClassName(), "OstrakChildProtectorComponentConfig");
    EXPECT_EQ(static_cast<OstrakChildProtectorComponentConfig*>(dweller.Components[5])->ChildInteractionPointsMultiplier,
              1.5f);
    ASSERT_STREQ(dweller.Components[6]->GetClassName(), "OstrakWalkerConfig");
    ASSERT_STREQ(dweller.Components[7]->GetClassName(), "OstrakWalkerMiscConfig");
    ASSERT_STREQ(dweller.Components[8]->GetClassName(), "OstrakSensorConfig");
    const auto* senses = static_cast<OstrakSensorConfig*>(dweller.Components[8]);
    EXPECT_EQ(senses->SightRange, 15.0f);
    EXPECT_EQ(senses->SightAngle, 100.0f);
    EXPECT_EQ(senses->HearingMult, 1.0f);  // left at its default
    ASSERT_STREQ(dweller.Components[9]->GetClassName(), "OstrakHPComponentConfig");
    EXPECT_EQ(static_cast<OstrakHPComponentConfig*>(dweller.Components[9])->Health, 10.0f);
    ASSERT_STREQ(dweller.Components[10]->GetClassName(), "OstrakCombatComponentConfig");
    EXPECT_EQ(static_cast<OstrakCombatComponentConfig*>(dweller.Components[10])->BaseCloseCombatHitProbability, 0.5f);
    EXPECT_STREQ(dweller.Components[11]->GetClassName(), "OstrakSpeechComponentConfig");
    ASSERT_EQ(dweller.Elements.Size(), 2);
    // This element is what gives a dweller its "~BTree" child; the fixture has to make that child
    // by hand.
    EXPECT_EQ(dweller.Elements[0].Name, NameString("BTree"));
    EXPECT_EQ(dweller.AIConstants.Size(), 2);

    // Any earlier mount is dropped, so the archetypes can only come from the packed container.
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountContainer(
        "common", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/common.dat").c_str(), 1, 0x5BD1E995, 8));
    EXPECT_EQ(gOstrakArchetypesConfig.Load(), 1);
    // Unmounted before the next ASSERT, which could otherwise leave the container mounted for
    // later tests.
    FileSystem::UnmountAll();
    ASSERT_EQ(gOstrakArchetypesConfig.Archetypes.Size(), 2);
    const OstrakArchetypeData* record = gOstrakArchetypesConfig.Archetypes[0];
    // The parent is stored as a name and not as a pointer, so it has to be looked up among the
    // archetypes when an entity is built.
    EXPECT_EQ(record->ChildOf, NameString("Person"));
    ASSERT_EQ(record->Components.Size(), 1);
    EXPECT_STREQ(record->Components[0]->GetClassName(), "OstrakLootComponentConfig");
    ASSERT_EQ(record->AdditionalBehaviourTreeNames.Size(), 1);
    EXPECT_EQ(gOstrakArchetypesConfig.Archetypes[1]->AdditionalTags.Size(), 2);
}
#endif
