/*
 * Drives item entities through their start-up, parameters, actions, day hooks, equipment, script
 * calls and stored form. The fixture opens Lua, the entity manager and a small item config, then
 * hangs a probe component on the template from which Make creates entities. What an entity sends
 * to its components ends as text in one file-wide log, so tests compare both content and order,
 * and clear the log just before the step they check. The globals outlive a single test, so SetUp
 * resets them and TearDown restores the day and god mode. The sample shelter test does without the
 * fixture and opens and closes the same systems itself, in its own order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "LuaPackages/LuaBindings.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

// A component that logs the events an item entity sends ("event:detail")
// and answers OSTRAK_EVENT_GETCARRIEDITEM with the item it carries.
namespace
{
// One log for the probes of all entities, because components are created from the config and the
// tests hold no handle to them. With two entities alive their entries mix, so a test looks at the
// end of the log or clears it first.
std::vector<std::string> gItemEvents;
// Points into gOstrakItemConfig, so it is valid only as long as those entries are. While it is
// null the probe leaves the carried-item question unanswered.
const OstrakItemElementConfig* gCarried = nullptr;

class ItemProbeComponent : public OstrakComponent
{
public:
    explicit ItemProbeComponent(OstrakComponentConfig* config) : OstrakComponent(config)
    {
        // The ids here and the cases in HandleEvent have to stay in step: a new case needs its id
        // in this list too.
        for (uint32_t id : {uint32_t(OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY), uint32_t(OSTRAK_EVENT_UPDATEMORALE),
                            uint32_t(OSTRAK_EVENT_PARAMETERVALUECHANGED), uint32_t(OSTRAK_EVENT_DAYBEGIN),
                            uint32_t(OSTRAK_EVENT_GETCARRIEDITEM), uint32_t(OSTRAK_EVENT_CARRYITEM)})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "ItemProbeComponent"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        // The payload comes as an untyped pointer and its real type follows from the id alone. A
        // cast that does not match its id still compiles and then reads the wrong memory.
        switch (id)
        {
        case OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY:
            // StoreLevels becomes the last digit, so a request that does not store levels reads
            // "solve:0", which is what the start-up and day-begin checks look for.
            gItemEvents.push_back(std::string("solve:") +
                                  (static_cast<OstrakSolveParameterDependency*>(data)->StoreLevels ? "1" : "0"));
            break;
        case OSTRAK_EVENT_UPDATEMORALE:
            gItemEvents.push_back("morale");
            break;
        case OSTRAK_EVENT_PARAMETERVALUECHANGED:
        {
            // The logged level is the one in the payload. A write with KEEP_LEVEL therefore shows
            // that constant's number and not the level the parameter has.
            const OstrakParameterValueChanged* changed = static_cast<OstrakParameterValueChanged*>(data);
            gItemEvents.push_back(std::string("changed:") + changed->Name.GetTextSafe() + ":" +
                                  std::to_string(changed->Level));
            break;
        }
        case OSTRAK_EVENT_DAYBEGIN:
            gItemEvents.push_back("daybegin");
            break;
        case OSTRAK_EVENT_GETCARRIEDITEM:
            // This event is a question: the answer is written into the sender's structure and
            // nothing is logged. With the knife of this fixture, Slots[2] receives the pointer.
            if (gCarried)
                static_cast<OstrakCarriedItems*>(data)->Slots[gCarried->Slot] = gCarried;
            break;
        case OSTRAK_EVENT_CARRYITEM:
            // Only the flag is kept, for example "carry:2". The item name of the request does not
            // show in this log.
            gItemEvents.push_back("carry:" + std::to_string(static_cast<OstrakCarryItemRequest*>(data)->Flag));
            break;
        }
    }
};
}  // namespace

// Links the template to the probe: the fixture adds one of these to ItemTemplate.Components, and
// an entity made from that template gets its own new ItemProbeComponent from CreateComponent.
class ItemProbeConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(ItemProbeConfig)
public:
    const char* GetClassName() const override { return "ItemProbeConfig"; }
    OstrakComponent* CreateComponent() override { return new ItemProbeComponent(this); }
};
// RegisterProperties is declared by the RTTI macro in the class, so it needs a body even though
// this config has no property to register.
RTTI_IMPLEMENT_CLASS(ItemProbeConfig, OstrakComponentConfig, "Logs the events of an item entity")
void ItemProbeConfig::RegisterProperties(RTTIPropertyManager*) {}

namespace
{
using TestSupport::Stderr;

// The entity that the script function SpawnProbe adds an action to. Null turns the function into a
// no-op; TearDown resets it so that it does not point to a destroyed entity in the next test.
OstrakItemEntity* gSpawnOwner = nullptr;
// Called by the Lua method Spawner:OnUpdate. It lets a test grow the action list of an entity from
// inside that entity's own Update.
int SpawnProbe(lua_State*)
{
    if (gSpawnOwner)
        gSpawnOwner->AddAction("Probe");
    // A Lua C function returns the number of results it pushed, and this one pushes none.
    return 0;
}

// Builds a config entry by value with 10 HP. The name and the class are both keys: starting
// equipment can ask for either, so the class decides which entry a class request finds.
OstrakItemElementConfig MakeItem(const char* name, const char* cls, uint32_t slot)
{
    OstrakItemElementConfig item;
    item.Name = NameString(name);
    item.Class = NameString(cls);
    item.Slot = slot;
    item.HP = 10.0f;
    return item;
}

// A null class leaves the entry to be found by its name. With a class given, as in "Food" with
// "Gadget", the class decides and the name is passed over.
OstrakItemEntityEquipmentEntry Equip(const char* name, const char* cls, int count)
{
    OstrakItemEntityEquipmentEntry entry;
    entry.Name = NameString(name);
    entry.Class = NameString(cls);
    entry.Count = count;
    return entry;
}

// Each test gets a fresh fixture object, but the engine objects behind it are globals, so SetUp
// and TearDown have to bring those back to a known state.
class OstrakItemEntityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Start-up messages are caught and dropped. Google Test allows one stderr capture at a
        // time, so this one must end before a test uses Stderr.
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        // Empty methods take the place of the real entity scripts, so the entities can run their
        // script hooks without any script file loaded.
        ASSERT_EQ(gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit',\n"
                               "                      'OnDayBegin', 'OnAfterDayBegin'}) do\n"
                               "  OstrakGameEntity[name] = function(self) end\n"
                               "end\n"),
                  1);
        // The base class is registered before the loop that names it as the parent of the three
        // action classes.
        gLua.RegisterClass("QVOstrakItemAction", "");
        for (const char* cls : {"TreeItemAction", "Probe", "Spawner"})
            gLua.RegisterClass(cls, "QVOstrakItemAction");
        lua_register(gLua.GetState(), "SpawnProbe", &SpawnProbe);
        // The -1 shows that no time was handed over yet. Probe stores the time it is given in this
        // global, where a test can read it, and Spawner adds an action while it is being updated.
        ASSERT_EQ(gLua.Execute("progress = -1\n"
                               "for _, name in ipairs({'OnInit', 'OnUpdate', 'OnInterrupt'}) do\n"
                               "  QVOstrakItemAction[name] = function(self) end\n"
                               "end\n"
                               "function Probe:RewriteTimeToAction(t) progress = t end\n"
                               "function Spawner:OnUpdate() SpawnProbe() end\n"),
                  1);
        gItemEvents.clear();
        gCarried = nullptr;
        // The four entries have four different classes, so a request by class has exactly one
        // match: "Weapon" gives the knife and "Gadget" the radio. Only the knife has a slot other
        // than 0.
        gOstrakItemConfig.Clear();
        gOstrakItemConfig.Entries.Add(MakeItem("Food", "Consumable", 0));
        gOstrakItemConfig.Entries.Add(MakeItem("Knife", "Weapon", 2));
        gOstrakItemConfig.Entries.Add(MakeItem("Saw", "Tool", 0));
        gOstrakItemConfig.Entries.Add(MakeItem("Radio", "Gadget", 0));
        ItemTemplate.SetName("Items/Probe");
        ItemTemplate.Components.Add(new ItemProbeConfig());
        // Both values belong to globals that the tests overwrite, so they are kept here and put
        // back in TearDown.
        SavedGodMode = gOstrakMainParams.GodMode;
        SavedDay = gOstrakGlobalState.CurrentDay;
    }
    // The entities go first, while the scene, Lua and the item config they work with still exist.
    // Closing Lua earlier would leave entities with script objects to be destroyed without a
    // state.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        OstrakScene::Destroy();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gOstrakItemConfig.Clear();
        gOstrakGlobalState.Clear();
        gOstrakMainParams.GodMode = SavedGodMode;
        // Put back after gOstrakGlobalState.Clear, so that the saved day is what remains whatever
        // Clear does to it.
        gOstrakGlobalState.CurrentDay = SavedDay;
        gSpawnOwner = nullptr;
        // The refresh list is static and shared by all item entities, so entries left in it would
        // carry over into the next test.
        OstrakItemEntity::GetRefreshList().Reset();
    }

    // Passing false stops before Init, which lets a test set fields that Init reads, such as
    // Equipment, the group or InitializedInThePast. The entity belongs to the entity manager and
    // is not deleted by the test.
    OstrakItemEntity* Make(bool init = true)
    {
        Entity* e = gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0);
        e->SetName("Probe");
        // The cast is unchecked and holds because ItemTemplate is an item entity template.
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(e);
        if (init)
            item->Init();
        return item;
    }
    // Gives name and unit count per stack in container order, for example "Foodx3,Knifex1".
    // Comparing the text therefore also fixes the order of the stacks, and an empty container
    // gives an empty string.
    static std::string Contents(const OstrakInventoryContainer& c)
    {
        std::string text;
        for (const OstrakInventoryElement& e : c.Elements)
            text += (text.empty() ? "" : ",") + std::string(e.Name.GetTextSafe()) + "x" + std::to_string(e.GetCount());
        return text;
    }

    // Entities are created from this member, so they must be gone before the fixture object is.
    // TearDown, which runs before the destructor, sees to that.
    OstrakItemEntityTemplate ItemTemplate;
    bool SavedGodMode = false;
    uint32_t SavedDay = 0;
};

// The type number and the class versions are part of the stored data's identity, so a change to
// one of them should fail here first. The second half checks the values an entity and its entry
// types have from construction alone.
TEST_F(OstrakItemEntityTest, TheTemplateIsType771AKindOfTheGameEntity)
{
    EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(771), "OstrakItemEntityTemplate");
    EXPECT_TRUE(TemplateRegister::GetInstance().IsA(771, 769));
    EXPECT_EQ(ItemTemplate.GetType(), 771u);
    EXPECT_EQ(OstrakItemEntityTemplate::BuildPropertyManager()->ClassVersion, 2u);
    EXPECT_EQ(OstrakItemEntity::BuildPropertyManager()->ClassVersion, 3u);
    // Init would already apply the template's values, so the defaults are read from an entity that
    // has not been initialised.
    OstrakItemEntity* item = Make(false);
    EXPECT_TRUE(item->IsInGroups(OSTRAK_GROUP_ITEM));
    EXPECT_EQ(item->EquipmentContainer.GetOwner(), item);
    EXPECT_EQ(item->EquipmentContainer.SlotCount, -1);
    OstrakItemEntityEquipmentEntry entry;
    OstrakItemWorkerModifierMultiplierEntry multiplier;
    OstrakItemParameterModifierEntry modifier;
    EXPECT_EQ(entry.Count, 1);
    EXPECT_EQ(multiplier.Multiplier, 1.0f);
    EXPECT_TRUE(modifier.TurnedOn);
}

// Covers the first start of an entity. Its own equipment and the template's are put together: 3
// Food from the entity, 1 Knife by name, and 2 Radio because "Gadget" is the radio's class. The
// Saw added before Init does not survive.
TEST_F(OstrakItemEntityTest, AFreshEntityGetsItsEquipmentForcedParametersAndSlots)
{
    ItemTemplate.Equipment.Add(Equip("Knife", nullptr, 1));
    ItemTemplate.Equipment.Add(Equip("Food", "Gadget", 2));  // the class wins over the name
    OstrakItemEntityForcedParameterValueEntry forced;
    forced.ParameterName = NameString("Hungry");
    forced.ParameterValue = 5.0f;
    ItemTemplate.ForcedParameters.Add(forced);
    ItemTemplate.InventorySlots = 4;
    ItemTemplate.ItemActionBTreeTemplate = NameString("AI/Missing");
    ItemTemplate.ItemActionBTreeName = NameString("Use");
    OstrakItemEntity* item = Make(false);
    item->Equipment.Add(Equip("Food", nullptr, 3));
    item->EquipmentContainer.AddItems(NameString("Saw"), 1);  // emptied first
    // The flush is inside the captured block, since console output still waiting in the buffer
    // would otherwise reach stderr after the capture has ended.
    std::string err = Stderr([&] {
        item->Init();
        GameConsole::Flush();
    });
    EXPECT_NE(err.find("ItemActionBTree from template: AI/Missing not found! In entity: Probe"), std::string::npos);
    EXPECT_EQ(Contents(item->EquipmentContainer), "Foodx3,Knifex1,Radiox2");
    EXPECT_EQ(item->EquipmentContainer.SlotCount, 4);
    // These two parameters are in neither list of the template: the first Init sets them to 1, so
    // that multiplying by them changes nothing.
    EXPECT_FLOAT_EQ(item->GetParameterValue(NameString("ShotProbabilityMult")), 1.0f);
    EXPECT_FLOAT_EQ(item->GetParameterValue(NameString("WeaponCooldownMult")), 1.0f);
    EXPECT_FLOAT_EQ(item->GetParameterValue(NameString("Hungry")), 5.0f);
    // The tree template named above does not exist. Init reports that and goes on, with no action
    // added and no SmartItem tag set.
    EXPECT_EQ(item->GetActionCount(), 0);
    EXPECT_FALSE(item->HasTag(NameString("SmartItem")));
    EXPECT_EQ(item->GetHost().GetComponents().Size(), 1);  // no character: no auto-equip component
    EXPECT_FALSE(item->EquipmentContainer.IsCharacter());
    OstrakItemEntity* dweller = Make(false);
    // The group has to be set before Init, because Init decides by it whether the auto-equip
    // component is added and whether the container counts as a character's.
    dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
    Stderr([&] { dweller->Init(); });
    EXPECT_EQ(dweller->GetHost().GetComponents().Size(), 2);
    EXPECT_STREQ(dweller->GetHost().GetComponents()[1]->GetClassName(), "OstrakAutoEquipComponent");
    EXPECT_TRUE(dweller->EquipmentContainer.IsCharacter());
    // Checked from the end, because parameter writes during Init put "changed:" entries in the log
    // before these. The parameters are solved first, without storing levels, and the morale
    // follows.
    EXPECT_EQ(gItemEvents.back(), "morale");
    EXPECT_EQ(gItemEvents[gItemEvents.size() - 2], "solve:0");
}

// The counterpart of the first start: values that a saved game brings back must not be overwritten
// by the template, while the steps that tie the entity to the running scene still happen.
TEST_F(OstrakItemEntityTest, ARestoredEntityKeepsItsStateButJoinsTheScene)
{
    // The scene must exist before Init, which is the step that registers the entity with it.
    OstrakScene::Create(NameString(), NameString());
    ItemTemplate.Equipment.Add(Equip("Knife", nullptr, 1));
    OstrakItemEntityForcedParameterValueEntry forced;
    forced.ParameterName = NameString("Hungry");
    forced.ParameterValue = 5.0f;
    ItemTemplate.ForcedParameters.Add(forced);
    ItemTemplate.InventorySlots = 4;
    OstrakItemEntity* item = Make(false);
    // This flag is what makes Init skip the starting equipment, forced parameters and slot count.
    // The state set below stands for what a load would have filled in.
    item->InitializedInThePast = true;
    item->EquipmentContainer.AddItems(NameString("Saw"), 2);
    // Differs from the template's 4, so the later check shows which of the two values won.
    item->EquipmentContainer.SlotCount = 9;
    // This tag describes something that was under way when the game was saved, and Init removes it
    // even from a restored entity.
    item->AddTag(NameString("RunningSmart"));
    item->Init();
    EXPECT_EQ(Contents(item->EquipmentContainer), "Sawx2");
    EXPECT_EQ(item->EquipmentContainer.SlotCount, 9);
    EXPECT_FALSE(item->IsParameterSet(NameString("Hungry")));
    EXPECT_FALSE(item->IsParameterSet(NameString("ShotProbabilityMult")));
    EXPECT_FALSE(item->HasTag(NameString("RunningSmart")));
    EXPECT_EQ(gOstrakScene->GetItemEntityCount(), 1);
    // Only the last two entries are compared: a restored entity solves its parameters and updates
    // its morale in the same order as a fresh one.
    EXPECT_EQ((std::vector<std::string>(gItemEvents.end() - 2, gItemEvents.end())),
              (std::vector<std::string>{"solve:0", "morale"}));
    // Destroying the entity must also take it out of the scene's list, so the count falls back to
    // 0.
    gEntityManager.DestroyEntity(item);
    EXPECT_EQ(gOstrakScene->GetItemEntityCount(), 0);
}

// A parameter holds a value, a level, the previous level, a change id and the day of the last
// change. The first part shows which writes touch which of them, the second when hunger leaves a
// mark in the diary.
TEST_F(OstrakItemEntityTest, ParameterWritesKeepTheLevelBookkeeping)
{
    OstrakItemEntity* item = Make();
    gOstrakGlobalState.CurrentDay = 4;
    const NameString tired("Tired");
    struct Case
    {
        // The cases build on each other, as they write the same parameter. Going from level 0 to 3
        // gives previous 0 and id 1; going on to 1 gives previous 3 and id 2. The id thus counts
        // level changes and not writes.
        int32_t level;
        float value;
        int32_t expectLevel, expectPrevious, expectId;
    };
    const Case cases[] = {
        {OstrakItemEntity::KEEP_LEVEL, 2.0f, 0, 0, 0},  // value only
        {0, 2.5f, 0, 0, 0},                             // the same level is no change
        {3, 3.0f, 3, 0, 1},
        {1, 1.0f, 1, 3, 2},
    };
    // Init has already written parameters of its own, so counting starts from here and not from 0.
    int writes = item->GetParameterWriteCount();
    for (const Case& k : cases)
    {
        gItemEvents.clear();
        item->SetParameterValue(tired, k.level, k.value);
        // No case expects -9, so a result the call failed to fill in would show up.
        int32_t level = -9, previous = -9, id = -9, day = -9;
        EXPECT_FLOAT_EQ(item->GetParameterValue(tired, &level, &previous, &id, &day), k.value);
        EXPECT_EQ(level, k.expectLevel);
        EXPECT_EQ(previous, k.expectPrevious);
        EXPECT_EQ(id, k.expectId);
        // The day is stamped with a level change only. In the first two cases it stays 0 although
        // the current day is 4.
        EXPECT_EQ(day, k.expectId ? 4 : 0);
        EXPECT_EQ(item->GetParameterWriteCount(), ++writes);
        // One write sends exactly one event, also when neither the level nor its bookkeeping
        // changes.
        EXPECT_EQ(gItemEvents, (std::vector<std::string>{"changed:Tired:" + std::to_string(k.level)}));
    }
    EXPECT_EQ(item->GetParameterLevel("Tired"), 1);
    // Asking for the level of an unknown parameter gives 0 and does not create it, as the next
    // check confirms.
    EXPECT_EQ(item->GetParameterLevel("Missing"), 0);
    EXPECT_FALSE(item->IsParameterSet(NameString("Missing")));
    // Reading as a multiplier differs from that: a missing parameter is created with 1, so it is
    // set afterwards.
    EXPECT_FLOAT_EQ(item->GetParameterValueAsMultiplier(NameString("Speed")), 1.0f);
    EXPECT_TRUE(item->IsParameterSet(NameString("Speed")));

    // "Hungry" falling from a level of 0 or more to -1 stamps the diary
    // (32, "no longer well fed"); falling further or starting below does not.
    gOstrakDiary.Clear();
    const NameString hungry("Hungry");
    const int32_t steps[] = {1, -1, -2, 0, -1};
    // Running totals after each step. 1 to -1 gives the first stamp; -1 to -2 and -2 to 0 add
    // nothing; 0 to -1 gives the second, since 0 still counts as fed.
    const int stamps[] = {0, 1, 1, 1, 2};
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
    {
        Stderr([&] { item->SetParameterValue(hungry, steps[i], 1.0f); });
        // A new array for each step, so its size is the total in the diary and not a sum over
        // earlier passes.
        DynArray<OstrakDiaryEntry*> entries;
        gOstrakDiary.CollectEntriesOfKind(entries, 32);
        EXPECT_EQ(static_cast<int>(entries.Size()), stamps[i]) << "step " << i;
    }
    // The diary is a global that TearDown does not touch, so its entries are removed here.
    gOstrakDiary.Clear();
}

// The action list changes while it is in use: removal is put off until the next Update, and an
// action added during Update still gets its turn in that same Update.
TEST_F(OstrakItemEntityTest, TickDropsRemovedActionsAndUpdatesActionsAddedMeanwhile)
{
    OstrakItemEntity* item = Make();
    gSpawnOwner = item;
    // A time of 0 means there is nothing to remember, so no entry is made.
    item->RewriteTimeToItem(0.0f, NameString("Probe"));
    EXPECT_EQ(item->ActionsProgressArray.Size(), 0);
    item->RewriteTimeToItem(5.0f, NameString("Probe"));
    // A second time under the same name replaces the first: one entry remains, and 8 is the value
    // handed on below.
    item->RewriteTimeToItem(8.0f, NameString("Probe"));
    ASSERT_EQ(item->ActionsProgressArray.Size(), 1);
    // Adding the action hands it the stored time through Probe:RewriteTimeToAction and uses the
    // entry up, so the progress array is empty afterwards.
    QVOstrakItemAction* first = item->AddAction("Probe");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(item->ActionsProgressArray.Size(), 0);
    lua_getglobal(gLua.GetState(), "progress");
    EXPECT_EQ(lua_tonumber(gLua.GetState(), -1), 8.0);
    // Takes the value read above off the Lua stack again, so the stack is as deep as before.
    lua_pop(gLua.GetState(), 1);
    item->AddAction("Probe");
    QVOstrakItemAction* spawner = item->AddAction("Spawner");
    spawner->SetIsRunning(true);
    // The entity is in the list once, however many of its actions were added or started.
    EXPECT_EQ(OstrakItemEntity::GetRefreshList().Size(), 1);

    item->RemoveAction(NameString("PROBE"));  // both, ignoring case
    // The two Probe actions are only marked so far. They leave the list in Update, which is why
    // the count is still 3.
    EXPECT_EQ(item->GetActionCount(), 3);
    // Of the three actions the two marked ones go and Spawner stays. Its OnUpdate calls
    // SpawnProbe, which appends a new Probe, so two are left: the spawner at index 0 and the new
    // one at index 1.
    item->Update();
    ASSERT_EQ(item->GetActionCount(), 2);
    EXPECT_EQ(item->GetAction(0), spawner);
    EXPECT_EQ(item->GetAction(1)->GetName(), NameString("Probe"));
    EXPECT_EQ(item->GetAction(1)->GetUpdateCount(), 1);  // added by the spawner, updated in the same frame

    // Before a save every action stores its time through the item's script method.
    gLua.PushEntity(item);
    // Takes the entity that PushEntity left on the Lua stack and makes it reachable for the script
    // below as "item".
    lua_setglobal(gLua.GetState(), "item");
    ASSERT_EQ(gLua.Execute("function Probe:RewriteTimeToItem() item:RewriteTimeToItem(3.5, 'Probe') end\n"
                           "function Spawner:RewriteTimeToItem() item:RewriteTimeToItem(0, 'Spawner') end\n"),
              1);
    // Both actions report through the item. Probe stores 3.5, while Spawner reports 0, which
    // leaves no entry, so exactly one remains.
    item->RewriteActionTimesToItem();
    ASSERT_EQ(item->ActionsProgressArray.Size(), 1);
    EXPECT_STREQ(item->ActionsProgressArray[0].ActionName.GetText(), "Probe");
    EXPECT_FLOAT_EQ(item->ActionsProgressArray[0].Progress, 3.5f);
}

// Compares a dweller with a cupboard under god mode, so that what depends on the dweller group
// stands apart from what the day hook does for both.
TEST_F(OstrakItemEntityTest, DayHooksResetGodModeParametersOfDwellersAndSnapshotParameters)
{
    OstrakScene::Create(NameString(), NameString());
    gOstrakMainParams.GodMode = true;
    OstrakItemEntity* dweller = Make();
    // The group is added after Init here, which is enough for this test because OnDayBegin looks
    // at the group at the time of the call.
    dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
    OstrakItemEntity* cupboard = Make();
    const char* reset[] = {"Hungry", "Sick", "Wounded", "Depressed", "Tired"};
    for (OstrakItemEntity* e : {dweller, cupboard})
    {
        for (const char* name : reset)
            e->SetParameterValue(NameString(name), 2, 3.0f);
        // Morale is set like the five others but is not among those that god mode resets, so it
        // must come through unchanged.
        e->SetParameterValue(NameString("Morale"), 2, 3.0f);
        e->AddTag(NameString("NewItem"));
    }
    gOstrakGlobalState.CurrentDay = 1;
    gItemEvents.clear();
    std::string err = Stderr([&] {
        dweller->OnDayBegin();
        GameConsole::Flush();
    });
    EXPECT_NE(err.find("GodMode Enabled"), std::string::npos);
    // The components hear of the new day before anything else happens, and the parameters are
    // solved last. The resets log their own entries between the two.
    EXPECT_EQ(gItemEvents.front(), "daybegin");
    EXPECT_EQ(gItemEvents.back(), "solve:0");
    err = Stderr([&] {
        cupboard->OnDayBegin();
        GameConsole::Flush();
    });
    EXPECT_EQ(err.find("GodMode Enabled"), std::string::npos);
    for (const char* name : reset)
    {
        int32_t level = 0;
        // Only the value is reset to 0. The level stays at 2, as with a write that keeps the
        // level.
        EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString(name), &level), 0.0f) << name;
        EXPECT_EQ(level, 2) << name;
        EXPECT_FLOAT_EQ(cupboard->GetParameterValue(NameString(name)), 3.0f) << name;
    }
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Morale")), 3.0f);
    EXPECT_TRUE(cupboard->HasTag(NameString("NewItem")));
    // On day 1 the NewItem tag was still there after OnDayBegin. From day 2 the same call removes
    // it.
    gOstrakGlobalState.CurrentDay = 2;
    cupboard->OnDayBegin();
    EXPECT_FALSE(cupboard->HasTag(NameString("NewItem")));

    cupboard->SetParameterValue(NameString("Morale"), 4, 7.0f);
    // Copies the parameters, levels included, as they stand now: the 7.0 written just before is in
    // the copy, and the two arrays have the same size.
    cupboard->OnAfterDayBegin();
    int32_t level = 0;
    EXPECT_FLOAT_EQ(cupboard->GetParameterValueOnDayBegin(NameString("Morale"), &level), 7.0f);
    EXPECT_EQ(level, 4);
    EXPECT_EQ(cupboard->ParametersOnDayBegin.Size(), cupboard->Parameters.Size());
}

// Units that are equipped must be released by their owner before they move to another container.
// Three kinds are covered: a carried weapon, a tool and an item in the equipped list.
TEST_F(OstrakItemEntityTest, EquippedUnitsLeavingTheOwnerAreReleasedFirst)
{
    OstrakItemEntity* owner = Make();
    OstrakInventoryContainer& mine = owner->EquipmentContainer;
    mine.AddItems(NameString("Knife"), 2);
    mine.AddItems(NameString("Saw"), 2);
    mine.AddItems(NameString("Radio"), 1);
    std::vector<std::string> log;
    struct Listener : SafePointerRoot
    {
        std::vector<std::string>* Log;
        void OnChange(int v) { Log->push_back("listener:" + std::to_string(v)); }
    } listener;
    // The listener writes into the same log as the probe, so container notices and component
    // events can be compared in one order.
    listener.Log = &gItemEvents;
    mine.AddChangeListener<Listener, &Listener::OnChange>(&listener);

    // Makes the probe report the knife as carried, which is how the owner learns that this unit is
    // in its hands. Elements 0, 1 and 2 are Knife, Saw and Radio, in the order they were added.
    gCarried = gOstrakItemConfig.GetEntryByName(NameString("Knife"));
    mine.GetElement(0).EquipUnit();
    ASSERT_TRUE(owner->EquipTool(NameString("Saw")));
    owner->EquipItem(NameString("Radio"));
    mine.GetElement(2).EquipUnit();
    gItemEvents.clear();

    OstrakInventoryContainer taken;
    // The null name together with -1 moves the whole content.
    taken.TransferItemsFrom(mine, NameString::Null, -1);
    // The stacks arrive as Radio, Saw, Knife, so the transfer runs from the last to the first. The
    // equipment notice comes first, then the request to put the knife away, and one closing notice
    // with 0. The saw shows nothing here, as the probe does not listen for combat mode.
    EXPECT_EQ(gItemEvents,
              (std::vector<std::string>{"listener:1", "carry:2", "listener:0"}));
    EXPECT_FALSE(owner->IsToolEquipped(NameString("Saw")));
    EXPECT_FALSE(owner->IsItemEquipped(NameString("Radio")));
    EXPECT_EQ(Contents(taken), "Radiox1,Sawx2,Knifex2");
    // The carried knife keeps its mark (the owner only put it away); the
    // tool's mark was cleared by unequipping it.
    EXPECT_EQ(taken.GetElement(2).GetEquippedCount(), 1);
    EXPECT_EQ(taken.GetElement(1).GetEquippedCount(), 0);
    EXPECT_EQ(mine.GetElementCount(), 0);
}

// Calls the item's methods from Lua, to show that the script class reaches the same entity as the
// C++ side.
TEST_F(OstrakItemEntityTest, ScriptsReadTheItemThroughItsClass)
{
    ItemTemplate.InventorySlots = 7;
    OstrakItemEntity* item = Make();
    item->EquipmentContainer.AddItems(NameString("Food"), 2);
    item->EquipmentContainer.AddItems(NameString("Saw"), 1);
    item->ReqTag = NameString("Key");
    gLua.PushEntity(item);
    lua_setglobal(gLua.GetState(), "item");
    // Expected "2 1 -1 true false": 2 stacks and not 3 units, one use after the increase, -1 as
    // the default maximum, true because ReqTag is set, and false because no tag to add was given.
    ASSERT_EQ(gLua.Execute("item:IncreaseUseCount()\n"
                           "seen = item:GetEquipmentCount() .. ' ' ..\n"
                           "       item:GetUseCount() .. ' ' .. item:GetMaxUseCount() .. ' ' ..\n"
                           "       tostring(item:IsTagReq()) .. ' ' .. tostring(item:HasTagToAddAfterUsage())\n"),
              1);
    lua_getglobal(gLua.GetState(), "seen");
    EXPECT_STREQ(lua_tostring(gLua.GetState(), -1), "2 1 -1 true false");
    lua_pop(gLua.GetState(), 1);
    EXPECT_EQ(item->GetInventorySlots(), 7);
}

// The bytes come from a separate Python writer, so an error made alike in the C++ reader and
// writer cannot cancel itself out.
TEST_F(OstrakItemEntityTest, TheStoredLevelMatchesAnIndependentWriterAtBothVersions)
{
    const std::string dir = TestSupport::MakeTempDir("itemlevel");
    ASSERT_FALSE(dir.empty());
    int status = 0;
    TestSupport::RunTestScript("item_entity_level_writer.py", "2 " + dir + "/v2.bin", &status);
    ASSERT_EQ(status, 0);
    TestSupport::RunTestScript("item_entity_level_writer.py", "3 " + dir + "/v3.bin", &status);
    ASSERT_EQ(status, 0);
    const std::string v2 = TestSupport::ReadFile(dir + "/v2.bin");
    const std::string v3 = TestSupport::ReadFile(dir + "/v3.bin");
    const RTTIPropertyManager* manager = OstrakItemEntity::BuildPropertyManager();

    // Version 2 data: the version 3 properties keep their defaults.
    OstrakItemEntity* item = Make(false);
    // A result equal to the input size shows that the whole input was used, with no bytes left
    // over.
    ASSERT_EQ(manager->ReadClassLevelBinary(v2.data(), v2.data() + v2.size(), item, 0), v2.size());
    int32_t level = 0, previous = 0, id = 0, day = 0;
    EXPECT_FLOAT_EQ(item->GetParameterValue(NameString("Hungry"), &level, &previous, &id, &day), 2.5f);
    EXPECT_EQ(std::vector<int32_t>({level, previous, id, day}), std::vector<int32_t>({1, 0, 3, 7}));
    EXPECT_STREQ(item->StoryString.GetText(), "Letter");
    EXPECT_EQ(item->MaxUseCount, -1);
    EXPECT_FLOAT_EQ(item->Fuel, 0.25f);
    EXPECT_EQ(item->MaxReservations, 2);
    ASSERT_EQ(item->StoryStringRaw.Size(), 3);
    EXPECT_EQ(item->StoryStringRaw[0], u'H');
    EXPECT_EQ(item->StoryStringRaw[2], u'!');

    // Written again, the level is the version 3 form byte for byte.
    const uint32_t size = manager->WriteClassLevelBinary(nullptr, item, 0);
    // The first call, with a null buffer, only measures. The second fills a string of exactly that
    // size and has to report the same number.
    std::string written(size, '\0');
    ASSERT_EQ(manager->WriteClassLevelBinary(&written[0], item, 0), size);
    // The entity was filled from version 2, so this holds only if the newer properties are written
    // with the same defaults that the script puts into its version 3 data.
    EXPECT_EQ(written, v3);
    TestSupport::RemoveTree(dir);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample shelter's items, initialised as the scene does.
TEST(OstrakItemEntitySampleTest, TheSampleShelterItemsInitialiseFromTheirTemplates)
{
    // Containers mounted by an earlier test would take part in the lookups, so the start is an
    // empty file system.
    FileSystem::UnmountAll();
    const struct
    {
        const char* Name;
        uint32_t Index;
    } packs[] = {{"common", 1}, {"scenes", 2}, {"templates", 4}};
    for (const auto& pack : packs)
        ASSERT_TRUE(FileSystem::MountContainer(
            pack.Name, (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/" + pack.Name + ".dat").c_str(), pack.Index,
            0x5BD1E995, 8));
    // This capture runs over the whole loading phase. Its text is searched afterwards for
    // templates or script classes that were not found.
    testing::internal::CaptureStderr();
    gLua.Init();
    LuaBindings::OpenGame(gLua.GetState());
    gLua.RegisterClass("QVOstrakItemAction", "");
    gLua.RegisterClass("TreeItemAction", "QVOstrakItemAction");
    // An empty OnInit lets the tree actions start without their real script.
    gLua.Execute("function TreeItemAction:OnInit() end");
    // "Home" runs the sample shelter rules (the dwellers' rules over its parameters).
    for (const char* rules : {"DwellerParams", "ShelterParams"})
        gLua.Execute(
            TestSupport::ReadFile(std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/scripts/" + rules + ".lua")
                .c_str());
    // The stove's heater calls the script class the sample's scripts declare.
    gLua.RegisterClass("SampleStoveHeater", "");
    gLua.Execute("for _, m in ipairs({'OnAddToHost', 'OnRemoveFromHost', 'InitHeater'}) do\n"
                 "  SampleStoveHeater[m] = function(self) end\n"
                 "end");
    ResourceList::InstallPreloader();
    gResourceManager.Init(true);
    gTemplateManager.Init(true);
    // The item config must be loaded before the entities are added below, because their starting
    // equipment is looked up in it.
    gOstrakItemConfig.Load();
    gEntityManager.Clear();
    gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 16.0f);
    gEntityManager.LoadBinarySceneFile("SampleShelter", "scenes", SCENELOADFLAG_KEEPTILEMAP, 0, 0);
    OstrakScene::Create(NameString(), NameString());
    const char* names[] = {"Home", "Cupboard", "Bed", "Stove"};
    OstrakItemEntity* items[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        // The cast gives null both for a missing name and for an entity of another type. The check
        // waits until the capture has ended, so a failure can show the captured messages.
        items[i] = dynamic_cast<OstrakItemEntity*>(gEntityManager.FindEntityByName(names[i]));
        // The bed comes back from a saved game: no starting state, but its
        // tree action all the same.
        if (items[i] && i == 2)
            items[i]->InitializedInThePast = true;
        if (items[i])
            gOstrakScene->AddEntity(items[i]);
    }
    GameConsole::Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    // ASSERT and not EXPECT, as the code after this uses the four pointers without asking again.
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(items[i], nullptr) << names[i] << err;
    EXPECT_EQ(err.find("not found"), std::string::npos) << err;
    EXPECT_EQ(err.find("Unknown LUA class"), std::string::npos) << err;

    OstrakItemEntity* cupboard = items[1];
    EXPECT_EQ(cupboard->EquipmentContainer.SlotCount, 6);
    EXPECT_EQ(cupboard->EquipmentContainer.GetItemCount(NameString("Scrap")), 5);
    EXPECT_EQ(cupboard->EquipmentContainer.GetItemCount(NameString("Food")), 3);
    EXPECT_EQ(cupboard->EquipmentContainer.GetItemCount(NameString("Knife")), 1);  // the only "Weapon"
    EXPECT_EQ(cupboard->GetActionCount(), 1);
    EXPECT_TRUE(cupboard->HasTag(NameString("SmartItem")));
    EXPECT_NE(cupboard->GetItemActionTreeEntity(), nullptr);
    EXPECT_FLOAT_EQ(items[0]->GetParameterValue(NameString("Defence")), 2.0f);
    EXPECT_EQ(items[0]->EquipmentContainer.SlotCount, -1);
    EXPECT_EQ(gOstrakScene->GetHomeEntity(), items[0]);
    int32_t hygieneLevel = 0;
    EXPECT_FLOAT_EQ(items[0]->GetParameterValue(NameString("Hygiene"), &hygieneLevel), 40.0f);
    EXPECT_EQ(hygieneLevel, 4);
    EXPECT_TRUE(items[2]->IsCollidingWithConstruction());
    EXPECT_EQ(items[2]->EquipmentContainer.SlotCount, -1);  // restored: the stored count stays
    EXPECT_EQ(items[2]->GetActionCount(), 1);
    EXPECT_STREQ(items[2]->GetAction(0)->GetName().GetText(), "TreeItemAction");
    EXPECT_TRUE(items[2]->HasTag(NameString("SmartItem")));
    // The bed took the restored path, so it lacks the parameter that a first Init sets, although
    // its tree action and tag are there.
    EXPECT_FALSE(items[2]->IsParameterSet(NameString("ShotProbabilityMult")));
    ASSERT_EQ(gOstrakScene->GetComfortClasses().Size(), 1);  // the stove
    EXPECT_EQ(gOstrakScene->GetComfortClasses()[0].Items.Size(), 1);
    // The burning stove warms the shelter: a cumulative 1 per interval, 3 at most.
    OstrakItemEntity* stove = items[3];
    ASSERT_EQ(stove->ParameterModifiers.Size(), 2);
    // Turns ten game hours into the real seconds the method takes: at a time scale of 10 that
    // would be 3600 seconds. The heat must stop at its limit of 3 however many intervals fit in.
    stove->TickModifiers(10.0f * 3600.0f / gOstrakMainParams.GetDayTimeScale());
    EXPECT_FLOAT_EQ(items[0]->GetParameterValue(NameString("Heat")), 3.0f);
    // Has to be checked before the stations below are added, as they raise the count.
    EXPECT_EQ(gOstrakScene->GetItemEntityCount(), 4);
    // The shelter's store starts with the scene's stock.
    EXPECT_EQ(items[0]->EquipmentContainer.GetItemCount(NameString("Wood")), 4);
    EXPECT_EQ(items[0]->EquipmentContainer.GetItemCount(NameString("Food")), 4);
    EXPECT_EQ(items[0]->EquipmentContainer.GetItemCount(NameString("Cloth")), 3);

    // The stations: the workbench and the radio run their trees' actions,
    // the heater heats, the storage only marks its place.
    const struct
    {
        const char* Name;
        const char* Tag;
        int Actions;
    } stations[] = {{"Workbench", "Workbench", 1}, {"Radio", "Radio", 1}, {"Heater", "Heater", 0},
                    {"Storage", "Storage", 0}};
    for (const auto& station : stations)
    {
        OstrakItemEntity* item = dynamic_cast<OstrakItemEntity*>(gEntityManager.FindEntityByName(station.Name));
        ASSERT_NE(item, nullptr) << station.Name;
        // Each station has its own capture, so a message can be put down to the one that caused
        // it.
        testing::internal::CaptureStderr();
        gOstrakScene->AddEntity(item);
        GameConsole::Flush();
        const std::string added = testing::internal::GetCapturedStderr();
        EXPECT_EQ(added.find("not found"), std::string::npos) << added;
        EXPECT_TRUE(item->HasTag(NameString(station.Tag))) << station.Name;
        EXPECT_EQ(item->GetActionCount(), station.Actions) << station.Name;
        EXPECT_NE(gOstrakItemConfig.GetShelterItemConfigWithName(NameString(item->GetTemplateFullName(false))),
                  nullptr)
            << station.Name;
    }

    // There is no TearDown here. The scene and the entities go first, while templates, resources
    // and Lua are still open, and the containers are unmounted last.
    testing::internal::CaptureStderr();
    OstrakScene::Destroy();
    gEntityManager.Clear();
    gTemplateManager.Close();
    gResourceManager.Close();
    gOstrakItemConfig.Clear();
    gOstrakGlobalState.Clear();
    gLua.Close();
    OstrakItemEntity::GetRefreshList().Reset();
    testing::internal::GetCapturedStderr();
    FileSystem::UnmountAll();
}
#endif
}  // namespace

// A limit of 1 counts the reservations held by others on any action of the item; those of the
// asking entity itself are left out.
TEST_F(OstrakItemEntityTest, ReservationsByOthersAreCountedAgainstTheLimit)
{
    OstrakItemEntity* item = Make();
    OstrakItemEntity* a = Make();
    OstrakItemEntity* b = Make();
    QVOstrakItemAction* first = item->AddAction("Probe");
    QVOstrakItemAction* second = item->AddAction("Spawner");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(item->MaxReservations, 1);
    first->AddReservation(a);
    first->AddReservation(a);  // adjacent repeats fold into one
    EXPECT_EQ(first->GetReservedUserCount(), 1);
    // For a, nobody else holds a reservation: 0 is below 1. For b, the one held by a already fills
    // the limit.
    EXPECT_TRUE(item->CanBeReservedBy(a));
    EXPECT_FALSE(item->CanBeReservedBy(b));
    EXPECT_TRUE(item->HasAnyReservedAction(b));
    EXPECT_FALSE(item->HasAnyReservedAction(a));
    second->AddReservation(b);
    // Now b holds one on the second action, so a is refused although its own reservation still
    // stands. Once that is removed, b sees only its own and may reserve.
    EXPECT_FALSE(item->CanBeReservedBy(a));
    first->RemoveReservation(a);
    EXPECT_TRUE(item->CanBeReservedBy(b));

    second->AddTag("UseCrafter");
    EXPECT_EQ(item->GetActionWithTag("UseCrafter"), second);
    EXPECT_EQ(item->GetActionWithTag("usecrafter"), nullptr);  // tags are case-sensitive
    second->SetUser(a);
    second->SetIsRunning(true);
    EXPECT_EQ(item->GetRunningActionCount(), 1);
    // Running actions follow the same rule: the answer concerns users other than the one who asks,
    // so it is true for b and false for a, who is the user.
    EXPECT_TRUE(item->HasAnyRunningAction(b));
    EXPECT_FALSE(item->HasAnyRunningAction(a));
    second->SetIsRunning(false);
}
