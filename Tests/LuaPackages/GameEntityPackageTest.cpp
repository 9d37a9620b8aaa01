// The game package's entities as scripts reach them: game entities, item
// entities and their actions, components, and the scene's noises, through
// the real Lua 5.1 interpreter.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Ostrak/Items/OstrakItemEntityRecords.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"

namespace
{
// Counts the die events its entity hears.
class DieProbe : public OstrakComponent
{
public:
    // HandleEvent counts whatever reaches it without looking at the event id, so Deaths is a count
    // of die events only while this is the one event the probe asks for.
    DieProbe() { EventList.Add(OSTRAK_EVENT_DIE); }
    const char* GetClassName() const override { return "DieProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void*, void*) override { ++Deaths; }
    int Deaths = 0;
};

// SetUp builds a small world for each test: an interpreter, an entity manager, stub script
// classes, one sound record and an item entity published to Lua as the global item. Tests run
// chunks with MustRun, leave results in Lua globals and read them back as text with Global. Hooks
// and settings that SetUp replaces are saved in members and restored by TearDown.
class GameEntityPackageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The start-up output is captured only to keep it out of the test log; the text is thrown
        // away.
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        // GoogleTest allows one stderr capture at a time, so this one has to end before Run starts
        // its own.
        testing::internal::GetCapturedStderr();
        GameConsole::SetCallback(&Quiet);
        LuaBindings::OpenGame(L());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        gLua.RegisterClass("QVOstrakItemAction", "");
        // The base is registered on the line before, so that Chair can inherit from it.
        gLua.RegisterClass("Chair", "QVOstrakItemAction");
        // The empty functions give the entity class its script callbacks before the item is
        // created below. Chair's OnInit counts its calls, which later shows how many actions were
        // initialised.
        ASSERT_EQ(gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit',\n"
                               "                      'OnDayBegin', 'OnAfterDayBegin'}) do\n"
                               "  OstrakGameEntity[name] = function(self) end\n"
                               "end\n"
                               "inits = 0\n"
                               "function Chair:OnInit() inits = inits + 1 end\n"),
                  1);
        SavedEntries = gOstrakSoundParams.Entries;
        OstrakSoundParamsEntry steps;
        steps.Name = "Steps";
        steps.Tag = "Noise";
        steps.Range = 8.0f;
        steps.Duration = -1.0f;
        // The list is reduced to the one record Steps, so any other name, such as NoSuchParams, is
        // certain to be unknown.
        gOstrakSoundParams.Entries.Reset();
        gOstrakSoundParams.Entries.Add(steps);
        SavedScavenging = OstrakSoundEntry::IsScavengingNight;
        OstrakSoundEntry::IsScavengingNight = &NotScavenging;
        ItemTemplate.SetName("Items/Chair");
        // The cast relies on the item template producing an item entity. The template is a member
        // of the fixture, so it still exists when TearDown clears the entities.
        Item = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
        Item->SetName("Chair");
        gLua.PushEntity(Item);
        // lua_setglobal pops the entity pushed on the line before, which leaves the Lua stack
        // balanced.
        lua_setglobal(L(), "item");
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // The scene and the entities go while the interpreter is still open, because the item's
        // actions have script objects; the interpreter closes last.
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        GameConsole::SetCallback(nullptr);
        gOstrakSoundParams.Entries = SavedEntries;
        OstrakSoundEntry::IsScavengingNight = SavedScavenging;
        gOstrakGlobalState.Clear();
        gOstrakItemConfig.Clear();
        // The refresh list is static and outlives the item, so it is emptied for the next test.
        OstrakItemEntity::GetRefreshList().Reset();
    }
    static void Quiet(uint8_t, uint8_t, const char*) {}
    static bool NotScavenging() { return false; }
    lua_State* L() const { return gLua.GetState(); }

    bool Run(const char* chunk)
    {
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(chunk);
        // Console text may still be buffered, so it is flushed while the capture is active;
        // otherwise it would be missing from Errors.
        GameConsole::Flush();
        Errors = testing::internal::GetCapturedStderr();
        return ok == 1;
    }
    void MustRun(const char* chunk) { EXPECT_TRUE(Run(chunk)) << chunk << "\n" << Errors; }
    // The message of the error that the chunk raises; empty when it runs.
    std::string ErrorOf(const char* chunk)
    {
        // A chunk that does not compile is never called, because the condition stops at the first
        // failure. Either failure leaves exactly one error value on the stack, which is popped
        // below.
        if (luaL_loadstring(L(), chunk) == 0 && lua_pcall(L(), 0, 0, 0) == 0)
            return "";
        // An error value need not be a string, and lua_tostring gives null for a table, for
        // example, which std::string must not receive. The text is copied before the pop, after
        // which Lua may free it.
        const std::string message = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "?";
        lua_pop(L(), 1);
        return message;
    }
    // Actions the item still has (removed ones leave empty slots until its
    // next update).
    int LiveActions() const
    {
        int count = 0;
        for (int i = 0; i < Item->GetActionCount(); ++i)
            count += Item->GetAction(i) != nullptr;
        return count;
    }
    // The global's value as text (tostring).
    std::string Global(const char* name)
    {
        // The function goes on the stack before its argument, as lua_call expects. A global that
        // is nil or was never set comes back as the text nil, so tests can compare absence like
        // any other value.
        lua_getglobal(L(), "tostring");
        lua_getglobal(L(), name);
        lua_call(L(), 1, 1);
        const std::string text = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return text;
    }

    OstrakItemEntityTemplate ItemTemplate;
    // The entity manager owns the item and destroys it in TearDown, so the fixture only borrows
    // this pointer.
    OstrakItemEntity* Item = nullptr;
    DynArray<OstrakSoundParamsEntry> SavedEntries;
    bool (*SavedScavenging)() = nullptr;
    std::string Errors;
};
}  // namespace

TEST_F(GameEntityPackageTest, AddActionPlacesTheActionUnderItsClassAndRemoveActionIgnoresCase)
{
    // The position is given as a vector, as nil and not at all; the last two forms are both
    // accepted. In the final line the and yields its second operand when the owner matches, so
    // sameOwner holds a class name and not a boolean.
    MustRun("local a = item:AddAction('Chair', Vector:Instance(1, 2, 3, 0))\n"
            "local b = item:AddAction('Chair', nil)\n"
            "local c = item:AddAction('Chair')\n"
            "typeA, typeB = tolua.type(a), tolua.type(b)\n"
            "local p, q = a:GetDefaultLocalPosition(), b:GetDefaultLocalPosition()\n"
            "placed = p.x .. ',' .. p.y .. ',' .. p.z\n"
            "zero = q.x .. ',' .. q.y .. ',' .. q.z .. ',' .. q.w\n"
            "sameOwner = a:GetOwner() == item and c:GetLuaClass()\n");
    EXPECT_EQ(Global("typeA"), "Chair");
    EXPECT_EQ(Global("typeB"), "Chair");
    EXPECT_EQ(Global("placed"), "1,2,3");
    EXPECT_EQ(Global("zero"), "0,0,0,0");
    EXPECT_EQ(Global("sameOwner"), "Chair");
    // Each of the three additions ran the script's OnInit once.
    EXPECT_EQ(Global("inits"), "3");
    ASSERT_EQ(LiveActions(), 3);

    // One call with the name in lower case removes all three Chair actions, not just the first
    // match.
    MustRun("item:RemoveAction('chair')");
    EXPECT_EQ(LiveActions(), 0);
}

TEST_F(GameEntityPackageTest, ParametersGiveTheValueAndTheLevelAndWritesKeepOrSetTheLevel)
{
    // The steps build on each other: an absent parameter reads 0 at level 0; writing 5 without a
    // level keeps level 0; the fallback 7 is ignored because a value now exists; writing with a
    // level of 2 sets that level.
    MustRun("missingValue, missingLevel = item:GetParameterValue('Hungry')\n"
            "item:SetParameterValue('Hungry', 5)\n"
            "keptValue, keptLevel = item:GetParameterValue('Hungry', 7)\n"
            "item:SetParameterValue('Hungry', 5, 2)\n"
            "value, level = item:GetParameterValue('Hungry')\n");
    EXPECT_EQ(Global("missingValue"), "0");
    EXPECT_EQ(Global("missingLevel"), "0");
    EXPECT_EQ(Global("keptValue"), "5");
    EXPECT_EQ(Global("keptLevel"), "0");
    EXPECT_EQ(Global("value"), "5");
    EXPECT_EQ(Global("level"), "2");
    // Both start at -1, a value the test does not expect back, so a call that failed to fill them
    // in would be noticed.
    int32_t level = -1, previous = -1;
    EXPECT_EQ(Item->GetParameterValue(NameString("Hungry"), &level, &previous), 5.0f);
    EXPECT_EQ(level, 2);
    // The last write moved the level from 0 to 2, so the previous level is 0.
    EXPECT_EQ(previous, 0);
}

TEST_F(GameEntityPackageTest, LooseItemByDayTakesFromTheShelterInventory)
{
    OstrakItemElementConfig can;
    can.Name = NameString("Can");
    can.StackSize = 10;
    can.HP = -1.0f;
    gOstrakItemConfig.Entries.Add(can);
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Can"), 3);
    // The item carries two cans of its own, so that taking from the wrong inventory would show in
    // the counts.
    Item->EquipmentContainer.AddItems(NameString("Can"), 2);
    // The shelter starts with 3 cans: taking 2 leaves 1, the call without a number takes that 1,
    // and asking for 4 from the empty store returns 0. The result is the number taken, not the
    // number asked for.
    MustRun("taken = item:LooseItem('Can', 2)\n"
            "one = item:LooseItem('Can')\n"
            "none = item:LooseItem('Can', 4)\n");
    EXPECT_EQ(Global("taken"), "2");
    EXPECT_EQ(Global("one"), "1");
    EXPECT_EQ(Global("none"), "0");
    EXPECT_EQ(gOstrakGlobalState.GlobalInventory.GetItemCount(NameString("Can")), 0);
    EXPECT_EQ(Item->EquipmentContainer.GetItemCount(NameString("Can")), 2);
}

TEST_F(GameEntityPackageTest, ScriptsEquipWearToolsAndAskForFuelThroughTheItemClass)
{
    OstrakItemElementConfig saw;
    saw.Name = NameString("Saw");
    saw.StackSize = 1;
    // Two hit points let the saw survive a single use, so the checks can see both the wear and
    // that it is still held.
    saw.HP = 2.0f;
    saw.DamageOnUsage = true;
    gOstrakItemConfig.Entries.Add(saw);
    Item->EquipmentContainer.AddItems(NameString("Saw"), 1);
    // The order matters: the saw has to be equipped as a tool before CanEquipTool can refuse it a
    // second time. The hammer fails because the item does not carry one.
    MustRun("equipped = item:EquipItem('Saw')\n"
            "missing = item:EquipItem('Hammer')\n"
            "tool = item:EquipTool('Saw')\n"
            "again = item:CanEquipTool('Saw')\n"
            "item:OnEquippedItemUsed('Saw')\n"
            "held = item:HasEquippedItemOrTool('Saw')\n"
            "refilled = item:RefillFuel()\n"
            "fuelled = item:AddFuel()\n"
            "progress = item:GetFuelProgress()\n");
    EXPECT_EQ(Global("equipped"), "true");
    EXPECT_EQ(Global("missing"), "false");
    EXPECT_EQ(Global("tool"), "true");
    EXPECT_EQ(Global("again"), "false");
    EXPECT_EQ(Global("held"), "true");
    EXPECT_EQ(Global("refilled"), "false");  // not a fuelled item
    EXPECT_EQ(Global("fuelled"), "false");   // no component keeps fuel
    EXPECT_EQ(Global("progress"), "0");
    // The one use took one hit point: 2 - 1 = 1.
    EXPECT_FLOAT_EQ(Item->EquipmentContainer.GetElement(0).GetEntry(0).HP, 1.0f);
}

TEST_F(GameEntityPackageTest, NewGivesABareEntityAndNewLocalAnItemEntityThatTheCollectorDestroys)
{
    // An object from new does not belong to Lua, while those from new_local and from calling the
    // class do. The last two are held by no variable, so the forced collection destroys them here
    // and not at some later moment.
    MustRun("bare = OstrakItemEntity:new()\n"
            "bareType = tolua.type(bare)\n"
            "ownedType = tolua.type(OstrakItemEntity:new_local())\n"
            "calledType = tolua.type(OstrakItemEntity())\n"
            "collectgarbage('collect')\n");
    EXPECT_EQ(Global("bareType"), "Entity");
    EXPECT_EQ(Global("ownedType"), "OstrakItemEntity");
    EXPECT_EQ(Global("calledType"), "OstrakItemEntity");

    // An owned entity that the engine took over only leaves Lua.
    MustRun("kept = OstrakItemEntity:new_local()\n"
            "keptUserdata = kept\n");
    lua_getglobal(L(), "kept");
    auto* kept = static_cast<OstrakItemEntity*>(tolua_tousertype(L(), -1, nullptr));
    lua_pop(L(), 1);
    ASSERT_NE(kept, nullptr);
    // Giving the entity a parent in the engine's tree is what makes the engine its keeper,
    // although Lua created it.
    kept->SetParent(gEntityManager.GetRootEntity(), false, true);
    SafePointer<OstrakItemEntity> alive(kept);
    // Both variables have to be cleared, since one remaining reference would keep the userdata
    // from being collected and the check would prove nothing.
    MustRun("kept, keptUserdata = nil, nil\ncollectgarbage('collect')\n");
    EXPECT_EQ(alive.Get(), kept);

    // The bare entity belongs to no one: it goes with the engine's bookkeeping.
    lua_getglobal(L(), "bare");
    Entity* bare = static_cast<Entity*>(tolua_tousertype(L(), -1, nullptr));
    lua_pop(L(), 1);
    ASSERT_NE(bare, nullptr);
    // The script's reference is dropped first, so no global is left pointing at the entity
    // destroyed on the next line.
    MustRun("bare = nil");
    bare->Destroy();
}

TEST_F(GameEntityPackageTest, IndicesAndEventIdsOutsideTheirRangeAreScriptErrors)
{
    // With one tag and one treasure, index 0 is valid and index 1 is already past the end.
    Item->AddTag(NameString("Wooden"));
    Item->StoryTreasureEntities.Add(NameString("Box"));
    MustRun("tag = item:GetTag(0)\ntreasure = item:GetStoryTreasureEntity(0)\n"
            "reached = item:SendGameEvent(OSTRAK_EVENT_UPDATEMORALE)\n");
    EXPECT_EQ(Global("tag"), "Wooden");
    EXPECT_EQ(Global("treasure"), "Box");
    EXPECT_EQ(Global("reached"), "0");
    for (const char* chunk : {"item:GetTag(1)", "item:GetTag(-1)", "item:GetStoryTreasureEntity(1)",
                              "item:SendGameEvent(297)", "item:SendGameEvent(-1, 'x')"})
    {
        // ErrorOf is used here because the text of the raised error is needed, not just the fact
        // that the chunk failed.
        const std::string error = ErrorOf(chunk);
        EXPECT_NE(error.find("out of range"), std::string::npos) << chunk << ": " << error;
    }
}

TEST_F(GameEntityPackageTest, DieTwiceSendsTheDieEventOnceAndUnknownComponentsHaveNoId)
{
    // The component is handed to the item's host and is not deleted by the test; the pointer is
    // kept only to read the counter.
    auto* probe = new DieProbe();
    Item->GetHost().AddComponent(probe);
    MustRun("item:Die('Hunger')\nitem:Die('Hunger')\n"
            "dead = item:IsDead()\n"
            "id = item:GetComponentId('NoSuchComponent')\n"
            "host = tolua.type(item.__OstrakComponentHost__)\n");
    // The second Die finds the item already dead and sends nothing, so the count stays at 1.
    EXPECT_EQ(probe->Deaths, 1);
    EXPECT_EQ(Global("dead"), "true");
    EXPECT_EQ(Global("id"), "-1");
    // tolua++ exposes a further C++ base class as a field named after it between double
    // underscores, which is how scripts reach the component host.
    EXPECT_EQ(Global("host"), "OstrakComponentHost");
    EXPECT_TRUE(Item->HasTag(NameString("Dead")));
}

TEST_F(GameEntityPackageTest, SoundsOfTheSceneAreListedUntilFinishedAndOwnEntriesAreCollected)
{
    OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
    // The scene is pushed without ownership: Lua's collector leaves it alone and TearDown destroys
    // it.
    tolua_pushusertype(L(), scene, "OstrakScene");
    lua_setglobal(L(), "scene");
    MustRun("missing = scene:StartSound(Vector:Instance(0, 0, 0, 1), item, 'NoSuchParams')\n"
            "steps = scene:StartSound(Vector:Instance(0, 0, 0, 1), item, 'Steps')\n"
            "stepsType = tolua.type(steps)\n");
    EXPECT_EQ(Global("missing"), "nil");
    EXPECT_EQ(Global("stepsType"), "OstrakSoundEntry");
    // Two sounds were requested but only Steps was started; unknown parameters return nil and add
    // no entry.
    ASSERT_EQ(scene->GetSoundEntryCount(), 1);
    // The variable is cleared straight after Finish, so that the script keeps no reference to an
    // entry that has left the scene's list.
    MustRun("steps:Finish()\nsteps = nil\n");
    EXPECT_EQ(scene->GetSoundEntryCount(), 0);

    // An entry made by calling the class belongs to Lua and never joins the scene's list. Setting
    // its duration to 0 makes it temporary, and the forced collection then destroys it.
    MustRun("local own = OstrakSoundEntry()\n"
            "before = own:IsTemporary()\n"
            "own.Duration = 0\n"
            "after = own:IsTemporary()\n"
            "own = nil\n"
            "collectgarbage('collect')\n");
    EXPECT_EQ(Global("before"), "false");
    EXPECT_EQ(Global("after"), "true");
}

TEST_F(GameEntityPackageTest, ActionsKeepTheirSettingsAndCallbackObjectsGoWithTheirAction)
{
    // Each call to Instance makes a new callback object and registers it with the action, even
    // when the script ignores the result, so two calls leave two objects.
    MustRun("local a = item:AddAction('Chair')\n"
            "a:AddSpeechOnFailure('Speech/NoChair')\n"
            "a:SetProgressPersistent(true)\n"
            "a:SetIsVisibleWithCarriedWeapon(true)\n"
            "a:SetNPCOnly(true)\n"
            "a:SetCount(3)\n"
            "a:SetCountTotal(1)\n"
            "persistent = a:GetProgressPersistent()\n"
            "carried = a:GetIsVisibleWithCarriedWeapon() and not a:GetIsVisibleWithCarriedWeaponOnly()\n"
            "npc = a:IsNPCOnly()\n"
            "callback = tolua.type(OstrakItemActionAnimationCallbackObject:Instance(a))\n"
            "OstrakItemActionAnimationCallbackObject:Instance(a)\n");
    EXPECT_EQ(Global("persistent"), "true");
    EXPECT_EQ(Global("carried"), "true");
    EXPECT_EQ(Global("npc"), "true");
    EXPECT_EQ(Global("callback"), "OstrakItemActionAnimationCallbackObject");
    QVOstrakItemAction* action = Item->GetAction(0);
    EXPECT_FALSE(action->IsCountShown());  // a total of 1 shows no count
    EXPECT_EQ(action->GetCallbackObjectCount(), 2);

    // A finished animation reaches the action's script once and the object
    // leaves the list; the rest go when the action is removed.
    MustRun("finished = 0\nfunction Chair:OnAnimationFinishing() finished = finished + 1 end\n");
    OstrakItemActionAnimationCallbackObject* first = OstrakItemActionAnimationCallbackObject::Instance(action);
    EXPECT_EQ(action->GetCallbackObjectCount(), 3);
    // The count goes from 3 to 2 here, and the object should not be used after this call, since it
    // has left the action's list.
    first->OnAnimationFinishing(0, true);
    EXPECT_EQ(Global("finished"), "1");
    EXPECT_EQ(action->GetCallbackObjectCount(), 2);
    // The two objects still registered go with the action, so neither they nor the action pointer
    // are touched after this.
    MustRun("item:RemoveAction('Chair')");
    EXPECT_EQ(LiveActions(), 0);
}
