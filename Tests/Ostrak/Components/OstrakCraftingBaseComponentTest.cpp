// The crafting base's state machine (operator and device phases, the Lua
// calls, interruption, cancelling, skipped time, the operator questions);
// the workbench's crafting component built on it (orders from the store,
// refusals, resuming, output stores across a save, shelter objects built at
// a site) and the sample crafting panel that orders from it (a shelter
// object made one at a time, the order it sends, moving the workshop); the
// construction sites built on the base, and the shelter defence spots they
// complete: the spot lists, the base's look, the home's defence and the
// deactivated item.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Ostrak/Components/OstrakConstructionComponent.h"
#include "Ostrak/Components/OstrakCraftingCompoment.h"
#include "Ostrak/Components/OstrakCraftingComponent.h"
#include "Ostrak/Components/OstrakCraftsmanComponent.h"
#include "Ostrak/Components/OstrakUpgradeComponent.h"
#include "Ostrak/Components/OstrakShelterDefenceComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/UI/OstrakUIItemsPresenter.h"
#include "Ostrak/UI/OstrakUIPanelCrafting.h"
#include "Ostrak/UI/OstrakTouchInputController.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Core/FileSystem.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"
#include "Core/RandomSeed.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// Records the events a character or a site receives and answers the
// child's taught question from its list.
class EventLog : public OstrakComponent
{
public:
    // HandleEvent's default branch writes "stop", and OSTRAK_EVENT_STOPCURRENTACTION is the one id
    // in this list without a case of its own. An id added here therefore needs a case as well, or
    // its events would be logged as stops and break the tests that compare whole logs.
    EventLog()
    {
        for (uint32_t id : {OSTRAK_EVENT_CRAFTINGCOMPLETE, OSTRAK_EVENT_STOPCURRENTACTION,
                            OSTRAK_EVENT_REMOTECRAFTINGCOMPLETED, OSTRAK_EVENT_ADDDIALOGUETAG,
                            OSTRAK_EVENT_REMOVEDIALOGUETAG, OSTRAK_EVENT_TEACHCRAFTING,
                            OSTRAK_EVENT_ISTAUGHTTOCRAFTCRAFTING, OSTRAK_EVENT_GETCOSTMULTFORCRAFTINGITEM,
                            OSTRAK_EVENT_GETPERSONALINFO_SIMPLE})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "EventLog"; }
    // The type behind data depends on the id, and the casts are unchecked, so a case must match
    // the record its sender passes. Notifications append a line to Lines. The three questions
    // (taught, cost, personal info) write their answer into the sender's record and log nothing,
    // so asking them never shows up in an expected log.
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        switch (id)
        {
            case OSTRAK_EVENT_REMOTECRAFTINGCOMPLETED:
            {
                const auto* record = static_cast<OstrakRemoteCraftingCompleted*>(data);
                Lines.push_back(std::string("remote ") + (record->Success ? "built" : "cancelled"));
                break;
            }
            case OSTRAK_EVENT_ADDDIALOGUETAG:
                Lines.push_back(std::string("add tag ") + static_cast<const char*>(data));
                break;
            case OSTRAK_EVENT_REMOVEDIALOGUETAG:
                Lines.push_back(std::string("remove tag ") + static_cast<const char*>(data));
                break;
            case OSTRAK_EVENT_TEACHCRAFTING:
                Lines.push_back(std::string("taught ") + static_cast<const NameString*>(data)->GetText());
                break;
            case OSTRAK_EVENT_ISTAUGHTTOCRAFTCRAFTING:
            {
                auto* query = static_cast<OstrakTaughtToCraftInfo*>(data);
                // The answer is or-ed in, so a yes already in the record stays a yes. With Taught
                // holding "Toy", a query for Toy turns true and one for Stew keeps the value it
                // came with.
                for (const std::string& item : Taught)
                    query->Taught = query->Taught || item == query->ItemName.GetText();
                break;
            }
            case OSTRAK_EVENT_GETCOSTMULTFORCRAFTINGITEM:
                // Overwrites whatever the asker put there. The default of 1 leaves the recipe's
                // cost as it is; the ingredient test sets 1.5 to see the cost rise.
                static_cast<OstrakCostMultiplierQuery*>(data)->CostMultiplier = CostMultiplier;
                break;
            case OSTRAK_EVENT_GETPERSONALINFO_SIMPLE:
            {
                // Tile (2, 1) of the sample's 4 x 4 portrait sheet.
                auto* info = static_cast<OstrakPersonalInfo*>(data);
                // The portrait test works from these numbers: column 2 of 4 gives an origin of x =
                // 0.5, row 1 of 4 gives y = 0.25, and one tile is 0.25 wide.
                info->PortraitTextureName = NameString("UI/Characters/Characters_02.dds");
                info->PortraitTextureTileData = Vector(2, 1, 4, 4);
                break;
            }
            case OSTRAK_EVENT_CRAFTINGCOMPLETE:
                // The payload is the crafted item's config entry. A completion sent without one is
                // logged as "complete none" instead of reading through null.
                Lines.push_back(std::string("complete ") +
                                (data ? static_cast<OstrakItemElementConfig*>(data)->Name.GetText() : "none"));
                break;
            default:
                Lines.push_back("stop");
                break;
        }
    }
    // Lines keeps the order of arrival and is compared as a whole vector in most tests, so an
    // extra, repeated or reordered event fails them as surely as an absent one.
    std::vector<std::string> Lines;
    std::vector<std::string> Taught;
    float CostMultiplier = 1.0f;
};

// Reads the counter that the script functions installed by CraftingFixture::SetUp keep in the
// global table Calls. SetUp makes that table anew, so counts start at zero for each test and then
// add up over all the devices the test uses.
int CallCount(const char* method)
{
    lua_State* L = gLua.GetState();
    lua_getglobal(L, "Calls");
    lua_getfield(L, -1, method);
    // A method that has not been called has no field in the table. lua_tonumber turns that nil
    // into 0, which is what lets tests expect a count of 0.
    const int count = static_cast<int>(lua_tonumber(L, -1));
    lua_pop(L, 2);
    return count;
}

// Gives the arguments of the latest call to any of the counted script methods, not of one
// particular method, so it has to be read before another counted call happens. Numbers are printed
// with %g and joined by spaces: 0.25 and 0.5 read "0.25 0.5".
std::string LastArguments()
{
    lua_State* L = gLua.GetState();
    lua_getglobal(L, "LastArguments");
    // Lua owns the characters, so they are copied into the std::string before the pop lets the
    // value be collected. Before the first counted call the global is nil and the result is empty.
    const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
}

// Gives each test a running world, an item table of known content and a script class that counts
// its calls. The item table and the day's length are globals, so SetUp saves them and TearDown
// puts them back; a test may change either freely in between.
class CraftingFixture : public ShelterTest::WorldFixture
{
protected:
    void SetUp() override
    {
        // An ASSERT inside StartWorld returns from that function alone. The wrapper makes such a
        // failure end SetUp too, so nothing below runs on a world that did not start.
        ASSERT_NO_FATAL_FAILURE(StartWorld());
        // The script class counts its calls and keeps the last arguments.
        gLua.RegisterClass("TestCrafter", "OstrakComponent");
        // One closure per method name is installed on the class table, each counting under its own
        // name. The %g format needs numeric arguments, so a method that receives something else
        // cannot simply be added to this list. Execute answers 1 when the chunk ran.
        ASSERT_EQ(gLua.Execute("Calls = {}\n"
                               "for _, name in ipairs({'OnBeginCrafting', 'OnResumeCrafting', 'OnDeviceCraftingBegin',\n"
                               "    'OnDeviceCraftingProgressUpdate', 'OnCraftingComplete',\n"
                               "    'UpdateCrafterProgressAfterLoad'}) do\n"
                               "  TestCrafter[name] = function(self, ...)\n"
                               "    Calls[name] = (Calls[name] or 0) + 1\n"
                               "    local parts = {}\n"
                               "    for i, v in ipairs({...}) do parts[i] = string.format('%g', v) end\n"
                               "    LastArguments = table.concat(parts, ' ')\n"
                               "  end\n"
                               "end\n"),
                  1);
        Template.SetName("Shelter/Site");
        CharacterTemplate.SetName("Chars/Character");
        // The real table is set aside and emptied so that indices are predictable: Stew is 0,
        // Scrap is 1, and what a derived SetUp or a test adds follows from 2. Tests that leave
        // CraftedItemIndex alone expect Stew in the log, and some name entries by these numbers,
        // so the order of the AddItem calls matters.
        SavedItems = gOstrakItemConfig.Entries;
        SavedTimeScale = gOstrakMainParams.DayDurationInSeconds;
        gOstrakItemConfig.Entries.Clear();
        AddItem("Stew", OstrakItemElementConfig::DEPLOY_CONSUME);
        AddItem("Scrap", OstrakItemElementConfig::DEPLOY_INVENTORY);
        OstrakScene::Create(NameString(), NameString());
        Config.LuaClassName = NameString("TestCrafter");
    }
    // The world stops first because its components may hold pointers to recipes inside the item
    // table; replacing the table before that would leave them pointing at entries that are gone.
    void TearDown() override
    {
        StopWorld();
        gOstrakItemConfig.Entries = SavedItems;
        gOstrakMainParams.DayDurationInSeconds = SavedTimeScale;
    }

    // The returned reference points into the table's own array, and a later addition may move the
    // elements. Callers finish with it before they add the next item, or look the entry up again.
    OstrakItemElementConfig& AddItem(const char* name, uint32_t mode)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        item.DeploymentMode = mode;
        // High enough that the small amounts the tests use never run into a stack limit.
        item.StackSize = 100;
        gOstrakItemConfig.Entries.Add(item);
        return gOstrakItemConfig.Entries[gOstrakItemConfig.Entries.Size() - 1];
    }
    // The component is handed to the entity's host, and the tests do not delete it afterwards. It
    // joins the host before the entity joins the scene, so it is already in place when the scene
    // takes the entity in. The name is what log messages show as the device.
    OstrakItemEntity* Device(const char* name, OstrakCraftingBaseComponent* component)
    {
        auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        e->SetName(name);
        e->GetHost().AddComponent(component);
        gOstrakScene->AddEntity(e);
        return e;
    }
    OstrakItemEntity* Character(const char* name, EventLog** log, bool kid = false)
    {
        // Besides joining the scene, the character is registered as a dweller. That is how a child
        // is found when a craft is taught or the panel looks for somebody to teach: those tests
        // never pass the child to the device.
        auto* e =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        e->SetName(name);
        auto* probe = new EventLog();
        e->GetHost().AddComponent(probe);
        // The tag is what makes a child of the character; the operator questions and the teaching
        // tests turn on it.
        if (kid)
            e->AddTag(NameString("Kid"));
        gOstrakScene->AddEntity(e);
        gOstrakScene->AddDweller(e);
        *log = probe;
        return e;
    }
    // A device whose craft needs the given operator and device times, none done.
    OstrakCraftingBaseComponent* Crafting(const char* name, float user, float device, OstrakItemEntity** entity)
    {
        // A plain base component has no panel stage. Begin takes it from idle straight to the
        // operator phase, unlike the workbench's component, which goes to choosing a recipe first.
        auto* crafting = new OstrakCraftingBaseComponent(&Config);
        *entity = Device(name, crafting);
        // The times are written after Device has attached the component, so nothing done while
        // attaching can overwrite them. They are in seconds already; no recipe and no conversion
        // from game hours is involved.
        crafting->UserCraftTotalTime = user;
        crafting->UserCraftElapsedTime = 0.0f;
        crafting->DeviceCraftTotalTime = device;
        crafting->DeviceCraftElapsedTime = 0.0f;
        return crafting;
    }
    // One event serves both to start and to resume. From idle it begins a craft (OnBeginCrafting),
    // after an interruption it continues it (OnResumeCrafting). The request's answer is dropped
    // here, so a test that needs Allowed sends the event itself. The user may be null, as in the
    // test of the beds.
    static void Begin(OstrakItemEntity* device, Entity* user)
    {
        OstrakCraftingContinueRequest request;
        request.Operator = user;
        device->GetHost().SendEvent(OSTRAK_EVENT_BEGINORCONTINUECRAFTING, &request, true);
    }

    OstrakItemEntityTemplate Template;
    OstrakItemEntityTemplate CharacterTemplate;
    OstrakCraftingBaseComponentConfig Config;
    DynArray<OstrakItemElementConfig> SavedItems;
    float SavedTimeScale = 0.0f;
};

// Covers a craft without device time. With a total of 10 s, tick i leaves Progress at i / 10, and
// the tenth tick reaches the total and completes in that same call.
TEST_F(CraftingFixture, OperatorPhaseAdvancesWithTheTicksAndCarriesTheRestOn)
{
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingBaseComponent* crafting = Crafting("Bench", 10.0f, 0.0f, &bench);
    // Put on by hand so that its removal on completion can be seen; a base component begun this
    // way is not relied on to add it.
    bench->AddTag(NameString("AdultCrafting"));
    Begin(bench, worker);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_USERCRAFTING));
    EXPECT_EQ(CallCount("OnBeginCrafting"), 1);
    for (int i = 1; i <= 10; ++i)
    {
        crafting->TickUserCrafting(1.0f);
        EXPECT_FLOAT_EQ(crafting->Progress, 0.1f * float(i)) << "tick " << i;
        EXPECT_EQ(crafting->State, i < 10 ? uint32_t(OSTRAK_CRAFTING_USERCRAFTING) : uint32_t(OSTRAK_CRAFTING_COMPLETE));
    }
    // The operator hears of the completion during the last tick, while the device itself stays in
    // the complete state until an update reaches it.
    EXPECT_EQ(log->Lines, std::vector<std::string>({"complete Stew"}));
    EXPECT_FALSE(bench->HasTag(NameString("AdultCrafting")));
    // The next update ends the craft.
    bench->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    // Completion takes two steps: the tick that finishes the work sets the complete state, and the
    // following update runs OnCraftingComplete and returns the device to idle. A Progress of -1
    // stands for no craft, as distinct from 0, a craft just begun.
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    EXPECT_EQ(crafting->Progress, -1.0f);
    EXPECT_EQ(CallCount("OnCraftingComplete"), 1);

    // One 25 s tick from the start completes the item at once.
    crafting->UserCraftElapsedTime = 0.0f;
    Begin(bench, worker);
    // Progress is capped at 1 while the elapsed time keeps the full 25 s, so the two must not be
    // computed from each other after an oversized tick.
    crafting->TickUserCrafting(25.0f);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_COMPLETE));
    EXPECT_EQ(crafting->Progress, 1.0f);
    EXPECT_EQ(crafting->UserCraftElapsedTime, 25.0f);
}

// The craft needs 5 s of an operator and then 60 s of the device alone. The test checks that the
// device's elapsed time outlives an interruption even though the state machine passes through the
// operator phase again on the way back.
TEST_F(CraftingFixture, DevicePhaseRunsByItselfAndSurvivesAnInterruption)
{
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    OstrakItemEntity* still = nullptr;
    OstrakCraftingBaseComponent* crafting = Crafting("Still", 5.0f, 60.0f, &still);
    crafting->BlockedItems.AddItems(NameString("Scrap"), 2);
    Begin(still, worker);
    // Exactly the operator total, with device time still to come: the state moves on to the device
    // phase and no completion is sent yet.
    crafting->TickUserCrafting(5.0f);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_DEVICECRAFTING));
    EXPECT_EQ(CallCount("OnDeviceCraftingBegin"), 1);

    // Ten seconds pass; an interruption then a continue come back to the
    // device phase with the time already passed kept.
    crafting->TickDeviceCrafting(10.0f);
    still->GetHost().SendEvent(OSTRAK_EVENT_CRAFTINGINTERRUPTED, nullptr, true);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_INTERRUPTED));
    // Continuing enters the operator phase whichever phase was interrupted, so an operator has to
    // be there to set the device going again.
    Begin(still, worker);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_USERCRAFTING));
    EXPECT_EQ(CallCount("OnResumeCrafting"), 1);
    // A negative tick does not move time back. Here it ends the resumed operator phase at once,
    // and the device phase begins for the second time with its 10 s still counted.
    crafting->TickUserCrafting(-1.0f);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_DEVICECRAFTING));
    EXPECT_EQ(CallCount("OnDeviceCraftingBegin"), 2);
    EXPECT_EQ(crafting->DeviceCraftElapsedTime, 10.0f);

    for (int i = 0; i < 50; ++i)
        crafting->TickDeviceCrafting(1.0f);
    EXPECT_EQ(crafting->DeviceProgress, 1.0f);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_COMPLETE));
    // One update for the 10 s tick and one for each of the 50 one-second ticks, 51 in all; 10 + 50
    // reaches the 60 s total, and the last update reports a progress of 1.
    EXPECT_EQ(CallCount("OnDeviceCraftingProgressUpdate"), 51);
    EXPECT_EQ(LastArguments(), "1");
    EXPECT_EQ(log->Lines, std::vector<std::string>({"complete Stew"}));
    // The next update ends state 7 and uses the ingredients up.
    still->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    // The two blocked scrap are held from start to end and vanish only with the final update. Up
    // to then a cancel still has them to deal with.
    EXPECT_EQ(crafting->BlockedItems.GetElementCount(), 0);
}

// Follows one bench through a refused operator, two skips of time and a cancel. The steps depend
// on each other: the refused character becomes the crafter, and so is the one told to stop when
// the craft is cancelled.
TEST_F(CraftingFixture, CancellingReturnsTheIngredientsAndRefusedOperatorsStillBecomeTheCrafter)
{
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingBaseComponent* crafting = Crafting("Bench", 10.0f, 0.0f, &bench);
    crafting->BlockedItems.AddItems(NameString("Scrap"), 3);
    Begin(bench, worker);
    crafting->TickUserCrafting(4.0f);

    // An operator without the tag that continuing asks for is refused.
    crafting->ContinueOperatorClass = NameString("Cook");
    EventLog* otherLog = nullptr;
    // This character does not carry the tag "Cook", which ContinueOperatorClass now demands of
    // whoever continues.
    OstrakItemEntity* other = Character("Other", &otherLog);
    OstrakCraftingContinueRequest request;
    request.Operator = other;
    bench->GetHost().SendEvent(OSTRAK_EVENT_BEGINORCONTINUECRAFTING, &request, true);
    // The refusal shows in the request alone. GetCrafter already names the newcomer, so it cannot
    // be read as proof that somebody was allowed to work; the resume call's count of 0 can.
    EXPECT_FALSE(request.Allowed);
    EXPECT_EQ(crafting->GetCrafter(), other);
    EXPECT_EQ(CallCount("OnResumeCrafting"), 0);

    // A skip of the night leaves the operator phase alone.
    OstrakSkipTimeInfo night;
    // Flag is left unset. Such a skip does not count as work by the operator, so the elapsed time
    // stays at the 4 s ticked before.
    night.Seconds = 100.0f;
    bench->GetHost().SendEvent(OSTRAK_EVENT_SKIPTIME, &night, true);
    EXPECT_EQ(crafting->UserCraftElapsedTime, 4.0f);

    // The cancel names the container that receives the blocked items. The base component gives
    // back all 3 scrap although 4 of the 10 s were done; returning a share is the workbench
    // component's doing.
    OstrakInventoryContainer store;
    OstrakCraftingCancel cancel;
    cancel.Inventory = &store;
    bench->GetHost().SendEvent(OSTRAK_EVENT_CANCELCRAFTING, &cancel, true);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    EXPECT_EQ(crafting->Progress, -1.0f);
    // Were the demand for "Cook" to outlive the cancelled craft, the worker, who lacks the tag,
    // could not begin the next one further down.
    EXPECT_TRUE(crafting->ContinueOperatorClass.IsEmpty());
    EXPECT_EQ(store.GetItemCount(NameString("Scrap")), 3);
    EXPECT_EQ(crafting->BlockedItems.GetElementCount(), 0);
    // The character refused earlier gets the stop, since that refusal had made it the crafter.
    EXPECT_EQ(otherLog->Lines, std::vector<std::string>({"stop"}));

    // The progress of a device whose panel is open is none, but its
    // randomness is reported.
    crafting->State = OSTRAK_CRAFTING_CHOOSINGRECIPE;
    // Both fields are set directly, as no panel is opened here. The answer has to keep them apart:
    // a progress of -1 for no craft, yet Undetermined passed on as it stands.
    crafting->ProgressUndetermined = true;
    OstrakCraftingProgress progress;
    bench->GetHost().SendEvent(OSTRAK_EVENT_GETCRAFTINGPROGRESS, &progress, true);
    EXPECT_EQ(progress.Progress, -1.0f);
    EXPECT_TRUE(progress.Undetermined);

    // A skip of the rest of a day runs the operator phase to its end.
    crafting->State = OSTRAK_CRAFTING_IDLE;
    Begin(bench, worker);
    OstrakSkipTimeInfo day;
    // With Flag set the skipped time counts as the operator's work too: 100 s against a total of
    // 10 completes the craft in one go.
    day.Flag = true;
    day.Seconds = 100.0f;
    bench->GetHost().SendEvent(OSTRAK_EVENT_SKIPTIME, &day, true);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_COMPLETE));
}

// Asks the same questions for a grown-up and a child while the recipes, the crafted item and the
// child's knowledge change. An adult may use the bench throughout; a child needs to have been
// taught an item the bench offers, unless there are no recipes at all.
TEST_F(CraftingFixture, OperatorQuestionsFollowTheRecipesChildrenMayUse)
{
    OstrakItemElementConfig& toy = AddItem("Toy", OstrakItemElementConfig::DEPLOY_INVENTORY);
    toy.ChildCanBeTaught = true;
    OstrakItemElementCraftingRecipe toyRecipe;
    toyRecipe.ResultItemName = NameString("Toy");
    toy.CraftingRecipes.Add(toyRecipe);
    OstrakItemElementCraftingRecipe adultOnly;
    adultOnly.ResultItemName = NameString("Stew");
    // Adding the recipe stored a copy in the table, so the pointer is taken to that copy at index
    // 2 (Stew 0, Scrap 1, Toy 2) and not to the local toyRecipe.
    const OstrakItemElementCraftingRecipe* toyPointer = &gOstrakItemConfig.Entries[2].CraftingRecipes[0];

    EventLog* adultLog = nullptr;
    EventLog* kidLog = nullptr;
    OstrakItemEntity* adult = Character("Adult", &adultLog);
    OstrakItemEntity* kid = Character("Kid", &kidLog, true);
    auto* crafting = new OstrakCraftingBaseComponent(&Config);
    OstrakItemEntity* bench = Device("Bench", crafting);
    // A fresh query goes out for each question, so no answer carries over to the next, and the
    // handler's Result is returned.
    auto ask = [&](uint32_t id, Entity* user) {
        OstrakCraftingQuery query;
        query.User = user;
        bench->GetHost().SendEvent(id, &query, true);
        return query.Result;
    };
    // The device keeps bare pointers to recipes. This one is a local of the test, which is why the
    // list is emptied again before the function ends.
    crafting->Recipes.Add(&adultOnly);
    crafting->CraftedItemIndex = 5;  // outside the table
    // No crafted item can be looked up at index 5 in a table of three. The adult may still craft
    // and cancel, and the child is refused both, so a bad index does not open the bench to
    // children.
    EXPECT_TRUE(ask(OSTRAK_EVENT_CANCRAFTANYTHING, adult));
    EXPECT_FALSE(ask(OSTRAK_EVENT_CANCRAFTANYTHING, kid));
    EXPECT_TRUE(ask(OSTRAK_EVENT_CANCANCELCRAFTING, adult));
    EXPECT_FALSE(ask(OSTRAK_EVENT_CANCANCELCRAFTING, kid));
    // A taught child may craft and cancel the toy.
    crafting->Recipes.Add(toyPointer);
    crafting->CraftedItemIndex = 2;
    // That the toy can be taught is not enough; the child's own answer decides. Nothing but the
    // entry added to Taught changes between these two refusals and the two permissions that
    // follow.
    EXPECT_FALSE(ask(OSTRAK_EVENT_CANCRAFTANYTHING, kid));
    EXPECT_FALSE(ask(OSTRAK_EVENT_CANCANCELCRAFTING, kid));
    kidLog->Taught.push_back("Toy");
    EXPECT_TRUE(ask(OSTRAK_EVENT_CANCRAFTANYTHING, kid));
    EXPECT_TRUE(ask(OSTRAK_EVENT_CANCANCELCRAFTING, kid));
    // A crafted item without recipes lets anybody on.
    crafting->Recipes.Clear();
    // Index 0 is the stew, which the child has not been taught. With an empty recipe list that is
    // not held against it.
    crafting->CraftedItemIndex = 0;
    EXPECT_TRUE(ask(OSTRAK_EVENT_CANCRAFTANYTHING, kid));

    // Teaching: the operator's dialogue tag comes and goes, the child learns.
    crafting->TeachingActive = true;
    // Teaching is set up by hand: the flag, the tag the operator wears meanwhile, and the toy as
    // the item. An interrupted state makes the next Begin a continuation of this craft.
    crafting->TeachingDialogueTagCopy = NameString("TeachToy");
    crafting->CraftedItemIndex = 2;
    crafting->UserCraftTotalTime = 1.0f;
    crafting->UserCraftElapsedTime = 0.0f;
    crafting->DeviceCraftTotalTime = 2.0f;
    crafting->DeviceCraftElapsedTime = 0.0f;
    crafting->State = OSTRAK_CRAFTING_INTERRUPTED;
    Begin(bench, adult);
    crafting->TickUserCrafting(1.0f);
    // The lesson ends with the operator phase, not with the craft. One second finishes the work,
    // but 2 s of device time remain, so the adult's log holds the two tag lines and no completion,
    // while the child already knows the toy.
    EXPECT_FALSE(crafting->TeachingActive);
    EXPECT_EQ(adultLog->Lines, std::vector<std::string>({"add tag TeachToy", "remove tag TeachToy"}));
    EXPECT_EQ(kidLog->Lines, std::vector<std::string>({"taught Toy"}));
}

// Calls the step after loading directly, with progress values set by hand. The operator's progress
// comes first and the device's second, an order the script method depends on.
TEST_F(CraftingFixture, AfterALoadTheScriptsAreToldTheProgress)
{
    auto* crafting = new OstrakCraftingBaseComponent(&Config);
    Device("Bench", crafting);
    crafting->Progress = 0.25f;
    crafting->DeviceProgress = 0.5f;
    crafting->OnAfterDeserialize(0);
    EXPECT_EQ(CallCount("UpdateCrafterProgressAfterLoad"), 1);
    EXPECT_EQ(LastArguments(), "0.25 0.5");
}

// Checks what counts as enough for one craft, with a cost multiplier answered by the operator and
// an ingredient the item table does not know.
TEST_F(CraftingFixture, IngredientsOfOneCraftAreCountedWithTheOperatorsCost)
{
    OstrakItemElementCraftingRecipe recipe;
    recipe.ResultItemName = NameString("Stew");
    OstrakEquipmentItemEntryCraftingIngredient scrap;
    scrap.Item = NameString("Scrap");
    scrap.Count = 2.0f;
    recipe.Ingredients.Add(scrap);
    OstrakEquipmentItemEntryCraftingIngredient unknown;
    // The table has no such entry and the store never holds it. If it were counted, even the case
    // with 3 scrap would fail.
    unknown.Item = NameString("NoSuchItem");
    unknown.Count = 5.0f;
    recipe.Ingredients.Add(unknown);
    EventLog* log = nullptr;
    OstrakItemEntity* cook = Character("Cook", &log);
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingBaseComponent* crafting = Crafting("Bench", 1.0f, 0.0f, &bench);
    OstrakInventoryContainer store;
    OstrakCraftRequest request;
    request.Recipe = &recipe;
    request.SourceContainer = &store;
    request.Operator = cook;
    // Ten crafts would need 30 scrap, yet 3 pass: the number ordered plays no part in this check.
    request.CraftCount = 10;  // one craft is checked
    // ceil(2 x 1.5) = 3 units of scrap; the unknown ingredient is skipped.
    log->CostMultiplier = 1.5f;
    const struct
    {
        int Stock;
        bool Enough;
    } cases[] = {{0, false}, {2, false}, {3, true}};
    for (const auto& c : cases)
    {
        // The shared store is emptied before each case, so the stock is exactly the case's number
        // and not a running sum. Two scrap would do without the multiplier; with 1.5 they fall
        // short by one.
        store.RemoveItems(NameString("Scrap"), 100, false);
        store.AddItems(NameString("Scrap"), c.Stock);
        testing::internal::CaptureStderr();
        EXPECT_EQ(crafting->HasIngredients(request), c.Enough) << c.Stock << " scrap";
        testing::internal::GetCapturedStderr();
    }
}

// ---------------------------------------------------------------------------
// The crafting component: orders of a workbench

class WorkbenchFixture : public CraftingFixture
{
protected:
    // Adds an empty shelter store, a known time of day and two recipes to the base fixture. The
    // base SetUp must come first, since it clears the item table that the recipes below go into.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CraftingFixture::SetUp());
        SavedStore = gOstrakGlobalState.GlobalInventory;
        // Finished items and cancelled ingredients end up in this global store, so it starts empty
        // for the tests to count exact amounts; TearDown restores the saved one.
        gOstrakGlobalState.GlobalInventory = OstrakInventoryContainer();
        SavedDay = gOstrakCurrentDateTime;
        // A quarter of the day has gone. The value matters because a workbench opens nothing once
        // Progress has reached 1.
        gOstrakCurrentDateTime.Progress = 0.25f;
        CraftedItemRegistry::ClearCrafterConsumables();
        // 80 s a game hour: a knife takes 8 s of work from 3 scrap; a stew
        // 4 s of work and 16 s on the fire.
        gOstrakMainParams.DayDurationInSeconds = 1120.0f;
        // Hours are turned into seconds at 80 s each: 0.1 x 80 = 8 s for the knife, 0.05 x 80 = 4
        // s and 0.2 x 80 = 16 s for the stew. The expected totals in the tests below all come from
        // this scale.
        AddRecipe(AddItem("Knife", OstrakItemElementConfig::DEPLOY_INVENTORY), 0.1f, 0.0f, 3.0f);
        AddRecipe(gOstrakItemConfig.Entries[0], 0.05f, 0.2f, 1.0f);  // the stew
        WorkbenchConfig.LuaClassName = NameString("TestCrafter");
        // The workbench's component calls further script methods than the base, so the class gets
        // them here. They are not part of the counted set, and CallCount says nothing about them.
        ASSERT_EQ(gLua.Execute("function TestCrafter:SetupCrafter() end\n"
                               "function TestCrafter:OnItemCountUpdated(n) ItemCount = n end\n"
                               "function TestCrafter:OnItemCountTotalUpdated(n) ItemCountTotal = n end\n"),
                  1);
        // A device wears this tag while finished meals wait in it, which the save test checks on
        // the stove.
        WorkbenchConfig.CraftingCompleteTag = NameString("MealReady");
    }
    void TearDown() override
    {
        // The registry is reached through static functions and outlives the fixture. A record left
        // behind would answer for an item in the next test with a device of this one.
        CraftedItemRegistry::ClearCrafterConsumables();
        gOstrakGlobalState.GlobalInventory = SavedStore;
        gOstrakCurrentDateTime = SavedDay;
        CraftingFixture::TearDown();
    }
    static void AddRecipe(OstrakItemElementConfig& item, float hours, float wait, float scrap)
    {
        // Builds a recipe that consumes scrap alone, with times in game hours. The device name has
        // to equal the tag that Workbench puts on its entities, or the bench would not offer the
        // recipe. The yield keeps its default; OrderFixture changes it where it matters.
        OstrakItemElementCraftingRecipe recipe;
        recipe.ResultItemName = item.Name;
        recipe.CrafterDevice = NameString("Workbench");
        recipe.CraftTimeInHours = hours;
        recipe.CraftWaitInHours = wait;
        OstrakEquipmentItemEntryCraftingIngredient ingredient;
        ingredient.Item = NameString("Scrap");
        ingredient.Count = scrap;
        recipe.Ingredients.Add(ingredient);
        item.CraftingRecipes.Add(recipe);
    }
    // A workbench offering the item table's recipes.
    OstrakCraftingComponent* Workbench(const char* name, OstrakItemEntity** entity)
    {
        // Recipes have to be in the item table before this is called, since the component picks
        // out those made for its device. Tests that add an item therefore do so before they make
        // the bench.
        auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        e->SetName(name);
        // The tag goes on before the component and the scene, so it is there when the component
        // looks for recipes whose CrafterDevice matches it.
        e->AddTag(NameString("Workbench"));
        auto* crafting = static_cast<OstrakCraftingComponent*>(WorkbenchConfig.CreateComponent());
        e->GetHost().AddComponent(crafting);
        gOstrakScene->AddEntity(e);
        *entity = e;
        return crafting;
    }
    // The panel was opened by the worker, who orders `count` of the item.
    static OstrakCraftRequest Order(OstrakItemEntity* bench, Entity* worker, const char* item, uint32_t count,
                                    OstrakInventoryContainer& source)
    {
        // Begin takes an idle bench to the recipe choice, the state from which an order is acted
        // on. An order sent to an idle bench without this step would not test the same path.
        Begin(bench, worker);
        OstrakCraftRequest request;
        request.Device = SafePointer<Entity>(bench);
        request.ItemIndex = uint32_t(gOstrakItemConfig.GetEntryIndexByName(NameString(item)));
        request.CraftCount = count;
        request.SourceContainer = &source;
        // The recipe and the index must describe the same item. The first recipe of the entry is
        // used, and it is passed by pointer, so it has to stay in the table for as long as the
        // order runs.
        request.Recipe = &gOstrakItemConfig.Entries[int(request.ItemIndex)].CraftingRecipes[0];
        request.Operator = worker;
        bench->GetHost().SendEvent(OSTRAK_EVENT_CRAFT, &request, true);
        // Returned by value after the event has been handled, so the caller sees what the device
        // wrote into it, such as Started. The same copy can be sent again with a site filled in.
        return request;
    }
    static int Units(const OstrakInventoryContainer& container, const char* item)
    {
        return container.GetItemCount(NameString(item));
    }
#ifdef BRENIL_SAMPLE_DATA_DIR
    // The sample's containers mounted and its recipes loadable, and closed
    // again.
    static bool StartSampleRecipes()
    {
        // On false nothing has been started, so there is nothing to stop. On true the caller owes
        // a call to StopSampleRecipes. The function captures stderr itself, and GoogleTest allows
        // one such capture at a time, so it must not be called inside another.
        if (!TestSupport::MountSampleContainers())
            return false;
        testing::internal::CaptureStderr();
        ResourceList::InstallPreloader();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        testing::internal::GetCapturedStderr();
        return true;
    }
    static void StopSampleRecipes()
    {
        testing::internal::CaptureStderr();
        // The reverse of the start: templates close before the resources beneath them, and the
        // containers both read from are unmounted last.
        gTemplateManager.Close();
        gResourceManager.Close();
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
    }
    // The bench's crafting component opens the panel on its recipes for the
    // worker, who pays from the store.
    static void OpenPanel(OstrakUIPanelCrafting& panel, OstrakCraftingComponent* crafting, OstrakItemEntity* bench,
                          OstrakItemEntity* worker, OstrakInventoryContainer& store)
    {
        // The state is set directly instead of through Begin. It must be the recipe choice,
        // because the panel's craft button sends an order that the component acts on from there.
        crafting->State = OSTRAK_CRAFTING_CHOOSINGRECIPE;
        OstrakCraftingPanelParams params;
        params.SourceContainer = &store;
        params.Device = bench;
        params.Operator = worker;
        // The list holds pointers to recipes in the item table, so no entry may be added or
        // removed while a panel shows them.
        params.Recipes = crafting->Recipes;
        params.Silent = true;
        testing::internal::CaptureStderr();
        // The parameters live on this function's stack, so the panel has to take over what it
        // needs during Open. The store behind SourceContainer belongs to the test and must outlive
        // the panel.
        panel.Open(&params);
        testing::internal::GetCapturedStderr();
    }
#endif

    // Tests change this before they call Workbench, as the shelter object test does with
    // BlockedByRemoteCrafting. It is a member so that it outlives the components made from it.
    OstrakCraftingComponentConfig WorkbenchConfig;
    OstrakInventoryContainer SavedStore;
    OstrakCurrentDateTime SavedDay;
};

// Follows an order of two knives: 2 x 3 = 6 of the 7 scrap move from the source into the device at
// the start, and the knives then arrive one at a time, after 8 s of work each.
TEST_F(WorkbenchFixture, AnOrderTakesTheIngredientsAndPutsEachItemInTheStoreAfterItsWork)
{
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingComponent* crafting = Workbench("Bench", &bench);
    EXPECT_EQ(crafting->Recipes.Size(), 2);
    OstrakInventoryContainer source;
    source.AddItems(NameString("Scrap"), 7);

    Begin(bench, worker);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_CHOOSINGRECIPE));
    // The open panel puts the component's own Progress at 0, although the question for the
    // progress is answered with -1 in this state.
    EXPECT_EQ(crafting->Progress, 0.0f);
    testing::internal::CaptureStderr();
    Order(bench, worker, "Knife", 2, source);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_USERCRAFTING));
    EXPECT_EQ(Units(source, "Scrap"), 1);
    // The ingredients of the whole order are held in the device, not those of the first knife
    // alone. Nobody else can spend them while the order runs.
    EXPECT_EQ(Units(crafting->BlockedItems, "Scrap"), 6);
    EXPECT_FLOAT_EQ(crafting->UserCraftTotalTime, 8.0f);
    EXPECT_TRUE(bench->HasTag(NameString("AdultCrafting")));
    EXPECT_EQ(crafting->GetCrafter(), worker);

    // 8 s of work make the first knife; the order goes on.
    crafting->TickUserCrafting(8.0f);
    EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Knife"), 1);
    // ItemsToCraft counts what is left and falls with each knife, while the device stays in the
    // operator phase. The elapsed time starts anew for the second knife, so two ticks of 4 s
    // finish it.
    EXPECT_EQ(crafting->ItemsToCraft, 1u);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_USERCRAFTING));
    crafting->TickUserCrafting(4.0f);
    crafting->TickUserCrafting(4.0f);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Knife"), 2);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_COMPLETE));
    EXPECT_EQ(crafting->TotalItemsToCraft, 0u);
    // The message gives the store's stock after the item arrived and before it, so the second
    // knife reads 2 and was 1.
    EXPECT_NE(out.find("Worker crafted 1 x Knife at Bench: the shelter's store holds 2 Knife (was 1)"),
              std::string::npos)
        << out;
    // One completion per item, not one per order; an operator that reacts to the event does so
    // twice here.
    EXPECT_EQ(log->Lines, std::vector<std::string>({"complete Knife", "complete Knife"}));
    // The next update ends the order and uses the ingredients up.
    bench->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    // The six scrap are used up and not returned: the source still holds the single one it kept at
    // the start.
    EXPECT_EQ(crafting->BlockedItems.GetElementCount(), 0);
    EXPECT_EQ(Units(source, "Scrap"), 1);
}

TEST_F(WorkbenchFixture, AnOrderWithoutTheIngredientsOrAfterTheDayStartsNothing)
{
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingComponent* crafting = Workbench("Bench", &bench);
    OstrakInventoryContainer source;
    source.AddItems(NameString("Scrap"), 2);
    testing::internal::CaptureStderr();
    // A knife takes 3 scrap and the source has 2. The order is refused as a whole: none of the two
    // is taken, and the bench stays at the recipe choice, so another order can follow.
    const OstrakCraftRequest request = Order(bench, worker, "Knife", 1, source);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(request.Started);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_CHOOSINGRECIPE));
    EXPECT_EQ(Units(source, "Scrap"), 2);
    EXPECT_EQ(crafting->BlockedItems.GetElementCount(), 0);
    EXPECT_EQ(crafting->ItemsToCraft, 0u);
    // Leaving the panel returns the device to idle; once the day is over
    // using it opens nothing.
    crafting->CancelCrafting(&source);
    // Progress 1 is the end of the day. Begin then leaves the bench idle, where at 0.5 the same
    // call opens the recipe choice again.
    gOstrakCurrentDateTime.Progress = 1.0f;
    Begin(bench, worker);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    // An item outside the table or no source is ignored altogether.
    gOstrakCurrentDateTime.Progress = 0.5f;
    Begin(bench, worker);
    // Index 99 lies outside the table, and neither a device nor a recipe is set. The order must be
    // turned away by its index, before anything is looked up with it, and the state shows that it
    // left no trace.
    OstrakCraftRequest stray;
    stray.ItemIndex = 99;
    stray.SourceContainer = &source;
    stray.Operator = worker;
    bench->GetHost().SendEvent(OSTRAK_EVENT_CRAFT, &stray, true);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_CHOOSINGRECIPE));
}

TEST_F(WorkbenchFixture, AnInterruptedOrderResumesWhereItStoppedAndACancelReturnsTheUnusedShare)
{
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingComponent* crafting = Workbench("Bench", &bench);
    OstrakInventoryContainer source;
    source.AddItems(NameString("Scrap"), 12);
    testing::internal::CaptureStderr();
    Order(bench, worker, "Knife", 4, source);
    // 26 s of work on knives of 8 s: three are finished after 24 s, and the remaining 2 s go into
    // the fourth, which gives a progress of 2 / 8 = 0.25.
    crafting->TickUserCrafting(8.0f * 3.0f + 2.0f);
    EXPECT_EQ(crafting->ItemsToCraft, 1u);
    EXPECT_FLOAT_EQ(crafting->Progress, 0.25f);
    bench->OnCraftingInterrupted();
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_INTERRUPTED));
    // Using the bench again continues: no panel, the work done is kept.
    Begin(bench, worker);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_USERCRAFTING));
    EXPECT_EQ(CallCount("OnResumeCrafting"), 1);
    // The 2 s already put into the fourth knife survive the interruption. Resuming changes neither
    // the count left nor the blocked ingredients.
    EXPECT_FLOAT_EQ(crafting->UserCraftElapsedTime, 2.0f);
    // Cancelled with one knife of four left: a quarter of the 12 scrap comes
    // back, the rest was used by the three knives made.
    bench->CancelCrafting();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    // The share returned is items left over items ordered: 12 x 1 / 4 = 3 scrap. The half-done
    // fourth knife counts as unused. No container was named, and the scrap arrives in the
    // shelter's store instead of the source it was taken from.
    EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Scrap"), 3);
    EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Knife"), 3);
    EXPECT_EQ(crafting->ItemsToCraft, 0u);
    EXPECT_FALSE(bench->HasTag(NameString("AdultCrafting")));
    EXPECT_EQ(log->Lines.back(), "stop");
}

// Saves a stove twice, once during its device phase and once with finished meals in it, and
// restores both into a second stove. The first stove goes on working between the two saves.
TEST_F(WorkbenchFixture, AMealOnTheFireAndTheMealsWaitingSurviveASaveAndALoad)
{
    EventLog* log = nullptr;
    OstrakItemEntity* cook = Character("Cook", &log);
    OstrakItemEntity* stove = nullptr;
    OstrakCraftingComponent* crafting = Workbench("Stove", &stove);
    OstrakInventoryContainer source;
    source.AddItems(NameString("Scrap"), 5);
    testing::internal::CaptureStderr();
    Order(stove, cook, "Stew", 2, source);
    // A single operator phase of 4 s covers both stews, because a device phase follows; the order
    // is not worked off item by item as the knives are.
    crafting->TickUserCrafting(4.0f);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_DEVICECRAFTING));
    crafting->TickDeviceCrafting(6.0f);

    // Saved on the fire: the order, its time and its ingredients come back.
    OstrakGameStateEntityState onFire;
    gOstrakGlobalState.CaptureEntityState(onFire, stove);
    OstrakItemEntity* copyEntity = nullptr;
    // The second stove starts out idle and empty, so whatever the checks below find in it came
    // from the saved state.
    OstrakCraftingComponent* copy = Workbench("Stove2", &copyEntity);
    gOstrakGlobalState.RestoreComponentStates(onFire, copyEntity);
    EXPECT_EQ(copy->State, uint32_t(OSTRAK_CRAFTING_DEVICECRAFTING));
    EXPECT_EQ(copy->ItemsToCraft, 2u);
    EXPECT_EQ(copy->TotalItemsToCraft, 2u);
    EXPECT_FLOAT_EQ(copy->DeviceCraftElapsedTime, 6.0f);
    EXPECT_FLOAT_EQ(copy->DeviceCraftTotalTime, 16.0f);
    // The two scrap of the order travel with the save. Without them, a cancel after loading would
    // have nothing to return.
    EXPECT_EQ(Units(copy->BlockedItems, "Scrap"), 2);
    EXPECT_EQ(CallCount("UpdateCrafterProgressAfterLoad"), 1);

    // The fire finishes the whole order; the stews wait in the stove.
    crafting->TickDeviceCrafting(10.0f);
    // 6 + 10 reaches the 16 s total. Unlike the knives, which went into the shelter's store, the
    // stews stay inside the device: the stew is a DEPLOY_CONSUME item and the knife a
    // DEPLOY_INVENTORY one.
    EXPECT_EQ(Units(crafting->CraftedItems, "Stew"), 2);
    EXPECT_TRUE(stove->HasTag(NameString("MealReady")));
    EXPECT_EQ(OstrakItemEntity::GetCrafterWithCrafterConsumable(NameString("Stew")), stove);
    // While meals wait, the stove can be emptied but not used for a new craft. The two questions
    // have opposite answers here.
    EXPECT_FALSE(stove->IsUsingCrafterEnabled(cook));
    EXPECT_TRUE(stove->IsTakingCraftedItemsEnabled());
    EXPECT_EQ(stove->GetNameOfFirstCraftedItem(), NameString("Stew"));

    // Saved with the meals waiting and the panel open: the meals come back
    // with their registry records, the panel does not.
    crafting->TickDeviceCrafting(-1.0f);
    // Set by hand to imitate a save made with the panel open. A panel cannot be restored, so this
    // state has to come back as idle.
    crafting->State = OSTRAK_CRAFTING_CHOOSINGRECIPE;
    OstrakGameStateEntityState waiting;
    gOstrakGlobalState.CaptureEntityState(waiting, stove);
    testing::internal::GetCapturedStderr();
    // The saved scene goes; its records with it.
    CraftedItemRegistry::RemoveCrafterConsumables(stove);
    // Shows that the record is really gone, so that the lookup after the second restore can
    // succeed only through the restore itself.
    EXPECT_EQ(OstrakItemEntity::GetCrafterWithCrafterConsumable(NameString("Stew")), nullptr);
    // This goes into the stove that still holds the state of the first save. The restored values
    // must replace the older ones: idle instead of the device phase, and two stews instead of
    // none.
    gOstrakGlobalState.RestoreComponentStates(waiting, copyEntity);
    EXPECT_EQ(copy->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    EXPECT_EQ(Units(copy->CraftedItems, "Stew"), 2);
    EXPECT_EQ(OstrakItemEntity::GetCrafterWithCrafterConsumable(NameString("Stew")), copyEntity);
}

// A construction site's stand-in: keeps what the device hands over.
class SiteProbe : public OstrakComponent
{
public:
    // One event is subscribed, which is why HandleEvent casts its data without looking at the id.
    // Adding another event here means adding a check there.
    SiteProbe() { EventList.Add(OSTRAK_EVENT_INITCONSTRUCTION); }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        // The start record belongs to the sender, so the fields are copied out. The ingredients
        // are moved from the container it points to, as a real site does, and the sender's
        // container is left without them.
        const auto* start = static_cast<const OstrakConstructionStart*>(data);
        Device = start->Crafter.Get();
        ItemIndex = start->ItemIndex;
        WorkSeconds = start->UserCraftTotalTime;
        if (start->Ingredients)
            Stock.TransferItemsFrom(*start->Ingredients, NameString(), -1);
    }
    Entity* Device = nullptr;
    int32_t ItemIndex = -1;
    float WorkSeconds = 0.0f;
    OstrakInventoryContainer Stock;
};

// An order for a shelter object goes through the same event twice. Without a site it starts the
// placement and takes nothing; sent again with the placed site, it takes the ingredients and hands
// them over. The bench does no work itself, it waits for the site's report.
TEST_F(WorkbenchFixture, AShelterObjectIsPlacedThenBuiltAtItsSiteWhileTheBenchWaits)
{
    OstrakItemElementConfig& shelf = AddItem("Shelf", OstrakItemElementConfig::DEPLOY_SHELTER);
    AddRecipe(shelf, 0.1f, 0.0f, 2.0f);
    // Set before Workbench makes the component. With it the bench refuses to be used while one of
    // its sites is still being built.
    WorkbenchConfig.BlockedByRemoteCrafting = true;
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingComponent* crafting = Workbench("Bench", &bench);
    OstrakInventoryContainer source;
    source.AddItems(NameString("Scrap"), 5);
    // The order starts the placement: nothing is taken yet.
    const OstrakCraftRequest placing = Order(bench, worker, "Shelf", 1, source);
    // Started is true although the source still holds all 5 scrap, so it does not mean that
    // ingredients were taken. Giving up the placement at this stage would have nothing to return.
    EXPECT_TRUE(placing.Started);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_PLACINGCONSTRUCTION));
    EXPECT_EQ(Units(source, "Scrap"), 5);

    // The placed site comes back with the order: its ingredients go to the
    // site, and the bench waits for the construction.
    auto* site = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
    site->SetName("ShelfSite");
    auto* probe = new SiteProbe();
    site->GetHost().AddComponent(probe);
    gOstrakScene->AddEntity(site);
    OstrakCraftRequest placed = placing;
    placed.ConstructionSite = SafePointer<Entity>(site);
    testing::internal::CaptureStderr();
    bench->GetHost().SendEvent(OSTRAK_EVENT_CRAFT, &placed, true);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_WAITINGFORREMOTECONSTRUCTION));
    EXPECT_EQ(crafting->RemoteConstructionSiteCount, 1u);
    EXPECT_EQ(probe->Device, bench);
    EXPECT_EQ(probe->ItemIndex, gOstrakItemConfig.GetEntryIndexByName(NameString("Shelf")));
    // The site receives the work time already in seconds: 0.1 game hours x 80 = 8. The bench does
    // the conversion.
    EXPECT_FLOAT_EQ(probe->WorkSeconds, 8.0f);
    EXPECT_EQ(Units(probe->Stock, "Scrap"), 2);
    // 5 - 2 = 3: the ingredients leave the source at this point, on their way to the site, and not
    // when the placement began.
    EXPECT_EQ(Units(source, "Scrap"), 3);
    EXPECT_FALSE(bench->IsUsingCrafterEnabled(worker));

    // The report that a site sends when it is done. It lowers the count from 1 to 0 and frees the
    // bench straight away, without waiting for an update event.
    OstrakRemoteCraftingCompleted done;
    done.Site = SafePointer<Entity>(site);
    done.Success = true;
    bench->GetHost().SendEvent(OSTRAK_EVENT_REMOTECRAFTINGCOMPLETED, &done, true);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    EXPECT_EQ(crafting->RemoteConstructionSiteCount, 0u);
    EXPECT_TRUE(bench->IsUsingCrafterEnabled(worker));
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample's crafting panel (both layouts) lists the workbench's recipes
// as slots of its items presenter that a tap selects, shows the chosen
// recipe's ingredient cells, steps the count, and orders the chosen one from
// the workbench, which starts to craft it.
TEST_F(WorkbenchFixture, TheSamplePanelListsTheRecipesAndOrdersTheChosenOne)
{
    ASSERT_TRUE(StartSampleRecipes());
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingComponent* crafting = Workbench("Bench", &bench);
    OstrakInventoryContainer store;
    store.AddItems(NameString("Scrap"), 3);  // one knife of 3 scrap, three stews of 1
    // Both layouts run against the same bench and store. Each pass must leave the bench idle and
    // the 3 scrap back in the store, or the second pass would start from other numbers.
    for (const char* recipeName : {"UI/CraftingUI", "UI/Phones/CraftingUI"})
    {
        SCOPED_TRACE(recipeName);
        testing::internal::CaptureStderr();
        UIElement* screen = UIElement::CreateFromRecipe(recipeName, nullptr);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(screen, nullptr);
        UIElement* root = screen->FindElementByName("ROOT");
        ASSERT_NE(root, nullptr);
        OstrakUIPanelCrafting panel;
        panel.Init(nullptr, root);

        OpenPanel(panel, crafting, bench, worker, store);
        ASSERT_EQ(panel.GetRows().Size(), 2);
        ASSERT_NE(panel.GetPresenter(), nullptr);
        // The rows follow the presenter's slots, each named after its item:
        // the stew (three of 1 scrap), the knife (one of 3).
        UIElement* knife = root->FindElementByName("SLOT_Knife");
        UIElement* stew = root->FindElementByName("SLOT_Stew");
        ASSERT_NE(knife, nullptr);
        ASSERT_NE(stew, nullptr);
        // The rows share the presenter's order, which is not assumed here: the index of each slot
        // is asked for and then used for the row.
        const int knifeRow = panel.GetPresenter()->GetSlotIndex(knife);
        const int stewRow = panel.GetPresenter()->GetSlotIndex(stew);
        ASSERT_TRUE(knifeRow >= 0 && stewRow >= 0 && knifeRow != stewRow);
        EXPECT_EQ(panel.GetRows()[knifeRow].ItemName, NameString("Knife"));
        // Count is how many the store can pay for: 3 scrap at 3 each is one knife, 3 at 1 each is
        // three stews. A row's count is therefore a limit, not the number chosen.
        EXPECT_EQ(panel.GetRows()[knifeRow].Count, 1u);
        EXPECT_EQ(panel.GetRows()[stewRow].ItemName, NameString("Stew"));
        EXPECT_EQ(panel.GetRows()[stewRow].Count, 3u);
        EXPECT_TRUE(knife->IsUIButton());
        EXPECT_EQ(panel.GetSelectedIndex(), 0);

        // A tap on the stew's slot (its button's press and release) chooses
        // it; three stews can be made: the count steps up to them and back.
        auto tap = [](UIElement* slot) {
            // The press and the release have to follow each other on the same element to count as
            // a tap.
            UIElement::ConsumeMouseDown(slot, 1, 1);
            UIElement::ConsumeMouseUp(slot, 1, 1);
        };
        // Counts direct children, so a cell built from several nested elements is still one cell.
        auto cellCount = [](UIElement* cells) {
            int n = 0;
            for (UIElement* cell = cells->GetFirstChild(); cell; cell = cell->GetNextSibling())
                ++n;
            return n;
        };
        tap(stew);
        EXPECT_EQ(panel.GetSelectedIndex(), stewRow);
        EXPECT_EQ(panel.GetCount(), 1u);
        // From 1 the count goes to 2 and 3, and the third step changes nothing, because 3 scrap
        // pay for three stews. The step down then gives 2.
        panel.OnIncreaseCount();
        panel.OnIncreaseCount();
        panel.OnIncreaseCount();
        EXPECT_EQ(panel.GetCount(), 3u);
        panel.OnDecreaseCount();
        EXPECT_EQ(panel.GetCount(), 2u);
        UIElement* count = root->FindElementByName("SELECTED_COUNT");
        ASSERT_NE(count, nullptr);
        ASSERT_TRUE(count->IsUITextBase());
        EXPECT_EQ(std::u16string(static_cast<UITextBase*>(count)->GetText()), u"2");
        // One ingredient cell: two stews need 2 of the 3 scrap held.
        UIElement* cells = root->FindElementByName("INGREDIENTS_PARENT");
        ASSERT_NE(cells, nullptr);
        ASSERT_EQ(cellCount(cells), 1);
        UIElement* need = cells->GetFirstChild()->FindElementByName("COUNT");
        ASSERT_TRUE(need && need->IsUITextBase());
        // The text shows what is needed, then what is held. The first number follows the chosen
        // count, so it is read after the count was changed.
        EXPECT_EQ(std::u16string(static_cast<UITextBase*>(need)->GetText()), u"2/3");

        // The knife's slot: the count starts at one run's yield and cannot
        // pass what the store pays for.
        tap(knife);
        EXPECT_EQ(panel.GetSelectedIndex(), knifeRow);
        EXPECT_EQ(panel.GetCount(), 1u);
        // A second knife would need 6 scrap with 3 held, so the step up is refused and the count
        // stays at 1.
        panel.OnIncreaseCount();
        EXPECT_EQ(panel.GetCount(), 1u);
        ASSERT_EQ(cellCount(cells), 1);
        // The cell is looked up again after the selection changed; the pointer found for the stew
        // may no longer belong to a shown cell.
        need = cells->GetFirstChild()->FindElementByName("COUNT");
        ASSERT_TRUE(need && need->IsUITextBase());
        EXPECT_EQ(std::u16string(static_cast<UITextBase*>(need)->GetText()), u"3/3");
        UIElement* name = root->FindElementByName("SELECTED_NAME");
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(name->IsUITextBase());
        EXPECT_TRUE(std::u16string(static_cast<UITextBase*>(name)->GetText()) == u"Knife");
        testing::internal::CaptureStderr();
        panel.OnCraft();
        testing::internal::GetCapturedStderr();
        // The order reached the component through the panel alone: no test code sends the craft
        // event here.
        EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_USERCRAFTING));
        EXPECT_EQ(gOstrakItemConfig.Entries[int(crafting->CraftedItemIndex)].Name, NameString("Knife"));
        EXPECT_EQ(Units(store, "Scrap"), 0);
        // Nothing has been made yet, so the whole order's 3 scrap go back, and the next layout
        // starts with the same stock.
        crafting->CancelCrafting(&store);
        EXPECT_EQ(Units(store, "Scrap"), 3);
        screen->Release();
        // Releasing marks the elements for deletion, and this call carries it out, so that the
        // second layout's lookups by name do not meet the first one's elements.
        UIElement::ReleasePendingDeletion();
    }

    // Teaching: with a living child not taught the knife yet, the knife's
    // single run can be taught, and the order says so; once the child knows
    // it, or the count is above one run, it cannot.
    EventLog* kidLog = nullptr;
    // The child is not passed on to the panel. It counts because Character registers it as a
    // dweller.
    Character("Kim", &kidLog, true);
    OstrakItemElementConfig& knifeItem =
            gOstrakItemConfig.Entries[gOstrakItemConfig.GetEntryIndexByName(NameString("Knife"))];
    knifeItem.ChildCanBeTaught = true;
    // The store now holds 6 scrap, enough for two knives. The chosen count still begins at 1, a
    // single run, which is what teaching requires.
    store.AddItems(NameString("Scrap"), 3);
    testing::internal::CaptureStderr();
    UIElement* screen = UIElement::CreateFromRecipe("UI/CraftingUI", nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(screen, nullptr);
    UIElement* root = screen->FindElementByName("ROOT");
    {
        // The inner block ends the panel's life before the screen it was set up on is released.
        OstrakUIPanelCrafting panel;
        panel.Init(nullptr, root);
        OpenPanel(panel, crafting, bench, worker, store);
        UIElement* teach = root->FindElementByName("BUTTON_TEACH");
        ASSERT_NE(teach, nullptr);
        EXPECT_TRUE(teach->IsVisibleFlag()) << "a grown-up crafts and a child lives";
        UIElement* knife = root->FindElementByName("SLOT_Knife");
        UIElement* stew = root->FindElementByName("SLOT_Stew");
        ASSERT_TRUE(knife && stew);
        auto choose = [](UIElement* slot) {
            UIElement::ConsumeMouseDown(slot, 1, 1);
            UIElement::ConsumeMouseUp(slot, 1, 1);
        };
        choose(stew);
        // A child lives and an adult works, so the button is shown; but the stew's entry does not
        // allow teaching, and so the choice cannot be taught. Visibility depends on the people,
        // availability on the selected item.
        EXPECT_FALSE(panel.IsTeachAvailable()) << "the stew cannot be taught";
        choose(knife);
        EXPECT_TRUE(panel.IsTeachAvailable());
        EXPECT_TRUE(teach->IsEnabledFlag());
        kidLog->Taught.push_back("Knife");
        // Another slot is chosen and then the knife again, so that the panel works out the answer
        // anew. Changing what the child knows does not by itself count as a selection.
        choose(stew);
        choose(knife);
        EXPECT_FALSE(panel.IsTeachAvailable()) << "already taught";
        kidLog->Taught.clear();
        choose(stew);
        choose(knife);
        testing::internal::CaptureStderr();
        panel.OnTeach();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_USERCRAFTING));
        // The order's teaching mark arrives at the component and sets the craft up as a lesson,
        // while in other respects it starts like an ordinary order.
        EXPECT_TRUE(crafting->TeachingActive);
        crafting->CancelCrafting(&store);
    }
    knifeItem.ChildCanBeTaught = false;
    screen->Release();
    UIElement::ReleasePendingDeletion();
    StopSampleRecipes();
}

// Another dweller than the selected one works at the bench: the panel shows
// the worker's portrait and stays transparent while the camera goes over to
// them, then appears over the last 0.2 s of the second. The selected
// dweller's own work shows at once.
TEST_F(WorkbenchFixture, APanelOpenedForAnotherDwellerShowsTheirPortraitAndFadesIn)
{
    ASSERT_TRUE(StartSampleRecipes());
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    EventLog* otherLog = nullptr;
    OstrakItemEntity* other = Character("Other", &otherLog);
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingComponent* crafting = Workbench("Bench", &bench);
    OstrakInventoryContainer store;
    store.AddItems(NameString("Scrap"), 3);
    OstrakDwellerSelection* selection = gOstrakGameDelegate.GetFocusData();
    const auto seconds = [](double s) { return Time(static_cast<int64_t>(s * Timer::TicksPerSecond)); };
    // The panel is opened for the worker both times. With the other dweller selected it has to
    // wait for the camera; with the worker selected nothing needs to move, and it shows at once.
    for (OstrakItemEntity* selected : {other, worker})
    {
        SCOPED_TRACE(selected->GetNameText());
        selection->SetSelected(selected);
        UIScreen* screen = new UIScreen();
        testing::internal::CaptureStderr();
        UIElement* recipe = UIElement::CreateFromRecipe("UI/CraftingUI", nullptr);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(recipe, nullptr);
        screen->AddChild(recipe);
        UIElement* root = recipe->FindElementByName("ROOT");
        ASSERT_NE(root, nullptr);
        // Gives the screen a first frame at 10 s before the panel opens, so the fade is timed from
        // a known moment and the checks can use fixed times.
        screen->PostFrame(seconds(10.0), seconds(10.0), 1280, 720);
        {
            OstrakUIPanelCrafting panel;
            panel.Init(nullptr, root);
            OpenPanel(panel, crafting, bench, worker, store);
            auto* portrait = static_cast<UIPicture*>(root->FindElementByName("CharacterPortrait"));
            ASSERT_TRUE(portrait && portrait->IsUIPicture());
            EXPECT_NE(portrait->GetTextureResource(0), nullptr);
            // The worker's log answers the personal info question with tile (2, 1) of a 4 x 4
            // sheet: 2 / 4 = 0.5, 1 / 4 = 0.25, and an extent of 1 / 4.
            EXPECT_EQ(portrait->GetRenderMappingOrigin().x, 0.5f);
            EXPECT_EQ(portrait->GetRenderMappingOrigin().y, 0.25f);
            EXPECT_EQ(portrait->GetRenderMappingExtent().x, 0.25f);

            // Frames a tenth of a second apart: a chained action starts in
            // the frame its predecessor ends.
            const bool fades = selected != worker;
            int between = 0;
            // Sixteen frames from 10.0 to 11.5 s. When fading, the panel must be transparent up to
            // 10.7 and opaque from 11.2; the frames between are not pinned to exact values,
            // because a chained action may begin one frame late.
            for (int tenth = 0; tenth <= 15; ++tenth)
            {
                const double at = 10.0 + 0.1 * tenth;
                screen->PostFrame(seconds(at), seconds(at), 1280, 720);
                // The panel as a whole is faded through the fourth component of its root's colour,
                // so looking at the root is enough.
                const float alpha = root->GetRenderColor().w;
                if (!fades || tenth >= 12)
                    EXPECT_FLOAT_EQ(alpha, 1.0f) << at;
                else if (tenth <= 7)
                    EXPECT_FLOAT_EQ(alpha, 0.0f) << at;
                else
                    between += alpha > 0.0f && alpha < 1.0f;
            }
            // At least one half-transparent frame proves a fade rather than a sudden switch.
            // Without a fade the counter is never touched and must be 0.
            if (fades)
                EXPECT_GE(between, 1) << "a frame in the last 0.2 s shows it half faded in";
            else
                EXPECT_EQ(between, 0);
            // Nothing was ordered, so this only takes the bench out of the recipe choice that
            // OpenPanel set, ready for the next selected dweller.
            crafting->CancelCrafting(&store);
        }
        screen->Release();
        UIElement::ReleasePendingDeletion();
    }
    // The selection belongs to a global object that outlives the test, so it must let go of the
    // dweller before the world is torn down.
    selection->SetSelected(nullptr);
    StopSampleRecipes();
}

// A workshop that answers the panel's question whether it may be moved and
// keeps the orders it is sent, crafting none of them.
class OrderProbe : public OstrakComponent
{
public:
    // With two events subscribed, HandleEvent treats whatever is not the question about properties
    // as an order. A third event added here would be read as a craft request unless it gets a
    // branch of its own.
    OrderProbe()
    {
        EventList.Add(OSTRAK_EVENT_CRAFT);
        EventList.Add(OSTRAK_EVENT_GETCRAFTERPROPERTIES);
    }
    const char* GetClassName() const override { return "OrderProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        // The question is answered inside the asker's record, while an order is copied, because
        // the request belongs to the panel and may be gone when the test looks at it. Nothing in
        // the order is changed, so Started keeps the value the panel sent.
        if (id == OSTRAK_EVENT_GETCRAFTERPROPERTIES)
            static_cast<OstrakCrafterProperties*>(data)->ItemMovingEnabled = Movable;
        else
            Orders.push_back(*static_cast<OstrakCraftRequest*>(data));
    }
    // Read each time the question comes, so a test sets it before it opens the panel.
    bool Movable = false;
    std::vector<OstrakCraftRequest> Orders;
};

// This function and the next are put into the game's replaceable function pointers for the part of
// the test that needs a running game state, and the defaults are put back at its end.
bool BinaryData() { return true; }
bool HasHome() { return true; }

// What the panel shows and sends for a shelter object and for an item of the
// store: a shelter object takes the "ONE_ITEM" look and leaves the shoulder
// buttons unbound; an order carries the workshop, the chosen item, count,
// store, recipe and crafter; "BUTTON_MOVE" shows as the workshop answers and
// takes the player into the move-item mode.
TEST_F(WorkbenchFixture, TheSamplePanelMakesAShelterObjectOneAtATimeSendsTheChoiceAndMovesTheWorkshop)
{
    ASSERT_TRUE(StartSampleRecipes());
    {
        // The reference to the new entry is kept inside this block, so it cannot be used by
        // mistake after the table has changed.
        OstrakItemElementConfig& shelf = AddItem("Shelf", OstrakItemElementConfig::DEPLOY_SHELTER);
        shelf.ShelterItemName = NameString("ShelterItems/Shelf");
        // The shelter takes one shelf, although 6 scrap at 2 each would pay for three. It is this
        // limit that makes the panel treat the shelf as a single item.
        shelf.MaxCountInShelter = 1;
        AddRecipe(shelf, 0.1f, 0.0f, 2.0f);
    }
    const int knifeIndex = gOstrakItemConfig.GetEntryIndexByName(NameString("Knife"));
    const int shelfIndex = gOstrakItemConfig.GetEntryIndexByName(NameString("Shelf"));
    ASSERT_TRUE(knifeIndex >= 0 && shelfIndex >= 0);
    gOstrakItemConfig.Entries[knifeIndex].ChildCanBeTaught = true;
    // The bench has no crafting component that could supply recipes, so the list is built by hand,
    // as pointers into the item table.
    DynArray<const OstrakItemElementCraftingRecipe*> recipes;
    recipes.Add(&gOstrakItemConfig.Entries[knifeIndex].CraftingRecipes[0]);
    recipes.Add(&gOstrakItemConfig.Entries[shelfIndex].CraftingRecipes[0]);

    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    EventLog* kidLog = nullptr;
    Character("Kim", &kidLog, true);
    auto* bench = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
    bench->SetName("Bench");
    auto* probe = new OrderProbe();
    bench->GetHost().AddComponent(probe);
    gOstrakScene->AddEntity(bench);
    OstrakInventoryContainer store;
    store.AddItems(NameString("Scrap"), 6);  // two knives of 3 scrap; the one shelf the shelter takes

    // QUANTITY shows which look it took: red for one item, green for more.
    std::unique_ptr<UIElementRecipe> looks(new UIElementRecipe());
    // Two presets that differ in colour alone. A preset sets the properties named in its active
    // list, so reading the element's colour later tells which one the panel applied.
    for (const char* id : {"ONE_ITEM", "MORE_ITEMS"})
    {
        auto* preset = new UIElementPreset();
        preset->Id = NameString(id);
        preset->Color = std::strcmp(id, "ONE_ITEM") == 0 ? HDRColor(255, 0, 0, 255, 1.0f) : HDRColor(0, 255, 0, 255, 1.0f);
        preset->ActiveProperties.Add(NameString("Color"));
        looks->Presets.Add(preset);
    }
    // Opens a fresh panel for each case. A failed ASSERT leaves the lambda but not the test, so
    // callers check the screen again before they use it.
    auto openPanel = [&](OstrakUIPanelCrafting& panel, UIElement*& screen) {
        testing::internal::CaptureStderr();
        screen = UIElement::CreateFromRecipe("UI/CraftingUI", nullptr);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(screen, nullptr);
        UIElement* root = screen->FindElementByName("ROOT");
        ASSERT_NE(root, nullptr);
        UIElement* quantity = new UIElement();
        quantity->SetName("QUANTITY");
        // The element refers to the presets held by looks, so looks must outlive the screens; it
        // is declared ahead of them and dies at the end of the test.
        quantity->BindRecipe(looks.get(), nullptr);
        // Added before Init, so the element is in the tree by the time the panel looks up its
        // parts by name.
        root->AddChild(quantity);
        panel.Init(nullptr, root);
        OstrakCraftingPanelParams params;
        params.SourceContainer = &store;
        params.Device = bench;
        params.Operator = worker;
        params.Recipes = recipes;
        params.Silent = true;
        testing::internal::CaptureStderr();
        panel.Open(&params);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(panel.GetRows().Size(), 2);
    };
    auto choose = [](UIElement* root, const char* slot) {
        UIElement* button = root->FindElementByName(slot);
        ASSERT_NE(button, nullptr) << slot;
        UIElement::ConsumeMouseDown(button, 1, 1);
        UIElement::ConsumeMouseUp(button, 1, 1);
    };
    // Finds which element a gamepad action triggers. Null is a proper answer and the expected one
    // for the shelf, whose count cannot be changed.
    auto bound = [](const OstrakUIPanelCrafting& panel, uint32_t action) -> UIElement* {
        for (int i = 0; i < panel.GetGamepadBindingCount(); ++i)
            if (panel.GetGamepadBinding(i).Action == action)
                return panel.GetGamepadBinding(i).Element.Get();
        return nullptr;
    };
    // Called after the panel's own block has ended. The state of a pending close is static, so it
    // is cleared here, or the next panel would appear to be closing already.
    auto close = [](UIElement* screen) {
        screen->Release();
        UIElement::ReleasePendingDeletion();
        OstrakUIPanel::ClearCloseState();
    };

    const struct
    {
        const char* slot;
        int ups;  // taps on the count's up button (the right shoulder's)
        bool teach;
        bool oneItem;
        int item;
        uint32_t count;
    } orders[] = {
        {"SLOT_Knife", 1, false, false, knifeIndex, 2},
        {"SLOT_Knife", 0, true, false, knifeIndex, 1},
        {"SLOT_Shelf", 1, false, true, shelfIndex, 1},
    };
    // The first knife case steps up once and orders 2. The taught one stays at a single run. The
    // shelf case tries the same step up and must still order 1.
    for (const auto& c : orders)
    {
        SCOPED_TRACE(testing::Message() << c.slot << (c.teach ? " taught" : ""));
        probe->Orders.clear();
        UIElement* screen = nullptr;
        {
            OstrakUIPanelCrafting panel;
            openPanel(panel, screen);
            ASSERT_NE(screen, nullptr);
            UIElement* root = screen->FindElementByName("ROOT");
            choose(root, c.slot);
            const Vector look = root->FindElementByName("QUANTITY")->GetRenderColor();
            // The two lines exclude each other, so an element that took neither look, or kept a
            // mixed colour, fails at least one of them.
            EXPECT_EQ(look.x > 0.5f && look.y < 0.5f, c.oneItem) << "ONE_ITEM";
            EXPECT_EQ(look.y > 0.5f && look.x < 0.5f, !c.oneItem) << "MORE_ITEMS";
            UIElement* up = root->FindElementByName("BUTTON_INCREASECOUNT");
            UIElement* down = root->FindElementByName("BUTTON_DECREASECOUNT");
            // The buttons are bound for an item that can be made in numbers and left free for a
            // single one, so a press on the shoulder cannot reach a count that must stay at 1.
            EXPECT_EQ(bound(panel, 15), c.oneItem ? nullptr : up);
            EXPECT_EQ(bound(panel, 16), c.oneItem ? nullptr : down);
            // The panel's method is called directly, so the shelf's limit has to hold in the count
            // itself and not just through the unbound button.
            for (int i = 0; i < c.ups; ++i)
                panel.OnIncreaseCount();
            EXPECT_EQ(panel.GetCount(), c.count);
            testing::internal::CaptureStderr();
            if (c.teach)
                panel.OnTeach();
            else
                panel.OnCraft();
            testing::internal::GetCapturedStderr();
        }
        ASSERT_EQ(probe->Orders.size(), 1u);
        const OstrakCraftRequest& order = probe->Orders[0];
        // The panel sends no site even for the shelf. Its order is the first of the two a shelter
        // object needs, the one that starts the placement.
        EXPECT_EQ(order.ConstructionSite.Get(), nullptr);
        EXPECT_EQ(order.Device.Get(), bench);
        EXPECT_EQ(order.ItemIndex, static_cast<uint32_t>(c.item));
        EXPECT_EQ(order.CraftCount, c.count);
        EXPECT_EQ(order.SourceContainer, &store);
        // The same pointer into the table as the one passed in, not an equal copy.
        EXPECT_EQ(order.Recipe, &gOstrakItemConfig.Entries[c.item].CraftingRecipes[0]);
        EXPECT_EQ(order.Operator, worker);
        EXPECT_FALSE(order.Started);
        EXPECT_EQ(order.Teaching, c.teach);
        close(screen);
    }

    // The move button follows the workshop's answer; a tap on it closes the
    // panel and starts the move-item mode of the game's input controller.
    OstrakGameDelegate::BinaryDataMode = &BinaryData;
    OstrakGameFlow::SceneHasHome = &HasHome;
    auto* game = new OstrakGameStateGame("Game");
    gOstrakGameDelegate.AddGameState(game);
    testing::internal::CaptureStderr();
    gOstrakGameDelegate.MakeCurrentState(game);
    testing::internal::GetCapturedStderr();
    // The state's own controllers are removed, so the touch controller added next is the one that
    // answers when the panel asks for the move mode.
    game->DeleteInputControllers();
    auto* touch = new OstrakTouchInputController();
    game->AddInputController(touch);
    touch->Activate();
    probe->Orders.clear();
    // The case that may not move runs first. The other one leaves the move-item mode switched on,
    // and the check that this mode is not yet active would fail after it.
    for (bool movable : {false, true})
    {
        SCOPED_TRACE(movable);
        probe->Movable = movable;
        UIElement* screen = nullptr;
        {
            OstrakUIPanelCrafting panel;
            openPanel(panel, screen);
            ASSERT_NE(screen, nullptr);
            UIElement* move = screen->FindElementByName("BUTTON_MOVE");
            ASSERT_NE(move, nullptr);
            EXPECT_EQ(move->IsVisibleFlag(), movable);
            if (movable)
            {
                EXPECT_NE(OstrakGameInputController::GetCurrentModeIndex(), 2);
                testing::internal::CaptureStderr();
                panel.OnMove();
                testing::internal::GetCapturedStderr();
                // The mode is switched right away, while the panel is merely marked as about to
                // close. The test's own close call then clears that mark.
                EXPECT_EQ(OstrakGameInputController::GetCurrentModeIndex(), 2);
                EXPECT_TRUE(OstrakUIPanel::IsClosePending());
                EXPECT_TRUE(probe->Orders.empty()) << "moving orders nothing";
            }
        }
        close(screen);
    }
    testing::internal::CaptureStderr();
    // The move-item mode is left while the controller and its game state still exist; destroying
    // the states comes after it.
    touch->SwitchInputMode(0);
    gOstrakGameDelegate.DestroyGameStates();
    testing::internal::GetCapturedStderr();
    gGame.ScreenStack.Clear(false);
    // Both pointers are static, so without this the later tests in the same program would go on
    // getting the answers given here.
    OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
    OstrakGameFlow::SceneHasHome = &OstrakGameFlow::DefaultSceneHasHome;
    StopSampleRecipes();
}
#endif

// ---------------------------------------------------------------------------
// Shelter defence spots and construction sites

bool AlwaysReachable(Entity*, Entity*) { return true; }

// Sets up spots whose component keeps static lists of defences, which outlive a test. Spots come
// from templates named after the items that fit them, and each gets a mesh child whose preset
// shows the state.
class DefenceFixture : public CraftingFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CraftingFixture::SetUp());
        // Reachability is asked through a static function pointer. With this answer a spot counts
        // as reachable without a path being searched, so the lists and the state alone decide
        // which spots can be used.
        OstrakShelterDefenceComponent::PathExists = &AlwaysReachable;
        // Templates made here have no directory: their full names are their names.
        SpotTemplate.SetName("Barricade");
        WindowTemplate.SetName("BoardedWindow");
        BaseTemplate.SetName("Props/BarricadeBase");
        // Makes CreateEntity produce a mesh entity, on which the cast in BasePreset relies.
        BaseTemplate.Type = ENTITY_MESH;
        OstrakItemElementConfig& barricade = AddItem("Barricade", OstrakItemElementConfig::DEPLOY_SHELTER_DEFENCE);
        // An item fits a spot when this name equals the spot's template name. The barricade fits
        // SpotTemplate and the boards fit WindowTemplate, so a search for barricades passes the
        // window over.
        barricade.ShelterItemName = NameString("Barricade");
        barricade.DefenseBoost = 3;
        barricade.ItemToDeactivate = NameString("OldPlank");
        OstrakItemElementConfig& boards = AddItem("Boards", OstrakItemElementConfig::DEPLOY_SHELTER_DEFENCE);
        boards.ShelterItemName = NameString("BoardedWindow");
    }
    void TearDown() override
    {
        // Stopping the world destroys the spots, and this is what should take them off the static
        // lists. The two checks come after it, so a spot that stays listed is caught in the test
        // that made it.
        CraftingFixture::TearDown();
        OstrakShelterDefenceComponent::PathExists = &OstrakShelterDefenceComponent::DefaultPathExists;
        EXPECT_EQ(OstrakShelterDefenceComponent::NotConstructedDefences.Size(), 0);
        EXPECT_EQ(OstrakShelterDefenceComponent::UnfinishedDefences.Size(), 0);
    }

    OstrakItemEntity* Spot(const char* name, bool last, OstrakItemEntityTemplate* t = nullptr, uint32_t state = 0)
    {
        // The config goes into Configs because the component made from it may refer to it for as
        // long as the entity lives.
        auto* config = new OstrakShelterDefenceComponentConfig();
        config->LastDefense = last;
        Configs.emplace_back(config);
        auto* e = static_cast<OstrakItemEntity*>(
            gEntityManager.CreateEntity(t ? t : &SpotTemplate, nullptr, Matrix::ONE, 0));
        e->SetName(name);
        // The base is made before the defence component joins, since the component puts its look
        // on this child, which it finds by name.
        Entity* base = gEntityManager.CreateEntity(&BaseTemplate, e, Matrix::ONE, 0);
        base->SetName("~Base");
        gOstrakScene->AddEntity(e);
        auto* spot = static_cast<OstrakShelterDefenceComponent*>(config->CreateComponent());
        // Added after the entity is in the scene, the other way round from Device. A spot with no
        // given state enters the lists as one not yet constructed.
        e->GetHost().AddComponent(spot);
        // The state is overwritten after the component has joined as not constructed, so
        // OnAfterDeserialize has to move the spot to the lists and the look that belong to the
        // loaded state.
        if (state != 0)
        {
            // As a load does: the properties arrive after the add.
            spot->State = state;
            spot->OnAfterDeserialize(0);
        }
        return e;
    }
    static OstrakShelterDefenceComponent* DefenceOf(OstrakItemEntity* e)
    {
        return static_cast<OstrakShelterDefenceComponent*>(
            e->GetHost().FindComponentByClassName(NameString("OstrakShelterDefenceComponent"), false));
    }
    // The three looks seen in the tests are "Default" for a free spot, "Crafting" during
    // construction and "Complete" afterwards.
    static const char* BasePreset(OstrakItemEntity* e)
    {
        return static_cast<MeshEntity*>(e->GetChildByName("~Base"))->GetShaderPreset().GetTextSafe();
    }
    OstrakConstructionComponent* Site(OstrakItemEntity* e)
    {
        // Adds a construction component to an existing entity. On a spot it joins the defence
        // component already there, and the two then share the host's events: a start of
        // construction also moves the defence to its construction state.
        auto* config = new OstrakConstructionComponentConfig();
        config->LuaClassName = NameString("TestCrafter");
        Configs.emplace_back(config);
        auto* site = static_cast<OstrakConstructionComponent*>(config->CreateComponent());
        e->GetHost().AddComponent(site);
        return site;
    }
    static int32_t ItemIndex(const char* name) { return gOstrakItemConfig.GetEntryIndexByName(NameString(name)); }

    OstrakItemEntityTemplate SpotTemplate;
    OstrakItemEntityTemplate WindowTemplate;
    OstrakItemEntityTemplate SiteTemplate;
    MeshTemplate BaseTemplate;
    std::vector<std::unique_ptr<OstrakComponentConfig>> Configs;
};

TEST_F(DefenceFixture, SpotListsFollowTheStateAndALastDefenceWaits)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"State == OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION"};
    // The variable b holds the name that sorts first and is also the last defence. The spots share
    // one position, so the name is what tells them apart in the search for the nearest.
    OstrakItemEntity* a = Spot("BarricadeB", false);
    OstrakItemEntity* b = Spot("BarricadeA", true);
    OstrakItemEntity* loadedDone = Spot("BarricadeC", false, nullptr, OSTRAK_DEFENCESTATE_CONSTRUCTED);
    OstrakItemEntity* loadedBusy = Spot("Window", false, &WindowTemplate, OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION);
    const OstrakItemElementConfig& barricade = *gOstrakItemConfig.GetEntryByName(NameString("Barricade"));
    EventLog* log = nullptr;
    OstrakItemEntity* dweller = Character("Dweller", &log);

    // A spot loaded complete is in no list and shows it; one loaded during
    // its construction is unfinished only.
    EXPECT_STREQ(BasePreset(loadedDone), "Complete");
    EXPECT_STREQ(BasePreset(loadedBusy), "Crafting");
    EXPECT_STREQ(BasePreset(a), "Default");
    // Not constructed are the two fresh spots. Unfinished are these two and the window under
    // construction, which makes three. The finished spot is in neither list.
    EXPECT_EQ(OstrakShelterDefenceComponent::NotConstructedDefences.Size(), 2);
    EXPECT_EQ(OstrakShelterDefenceComponent::UnfinishedDefences.Size(), 3);
    EXPECT_TRUE(a->IsSavable());

    // With three unfinished, the last-defence spot (listed second) blocks.
    bool noSpot = true;
    // A spot that is a last defence may be built only when it is the one thing left unfinished.
    // Until then its presence in the list brings the answer to 0, although the other barricade
    // spot is free.
    EXPECT_EQ(OstrakShelterDefenceComponent::FindBuildableSpots(barricade, dweller, &noSpot), 0);
    // The flag separates two reasons for an answer of 0: here spots exist but may not be built
    // yet, whereas further down nothing can be reached and the flag turns true.
    EXPECT_FALSE(noSpot);
    EXPECT_EQ(OstrakShelterDefenceComponent::CountNotConstructed(barricade), 2u);
    // The nearest spot is the name that sorts first, whatever the distance.
    EXPECT_EQ(OstrakShelterDefenceComponent::FindNearestSpot(barricade, dweller), b);

    // Building the others leaves the last one buildable.
    DefenceOf(a)->HandleEvent(&a->GetHost(), OSTRAK_EVENT_BEGINDEFENCECONSTRUCTION, nullptr, nullptr);
    EXPECT_STREQ(BasePreset(a), "Crafting");
    // Completing the first spot and then the window brings the unfinished list from 3 to 1. What
    // remains is the last defence, which now becomes buildable.
    a->GetHost().SendEvent(OSTRAK_EVENT_COMPLETEDEFENCECONSTRUCTION, nullptr, true);
    loadedBusy->GetHost().SendEvent(OSTRAK_EVENT_COMPLETEDEFENCECONSTRUCTION, nullptr, true);
    EXPECT_EQ(OstrakShelterDefenceComponent::UnfinishedDefences.Size(), 1);
    EXPECT_EQ(OstrakShelterDefenceComponent::FindBuildableSpots(barricade, dweller, &noSpot), 1);
    EXPECT_FALSE(noSpot);

    // A cancel that does not fit the state is reported and made; the spot
    // is listed once.
    testing::internal::CaptureStderr();
    // The spot is not under construction, so both cancels break the expected state. The assertion
    // is reported and the cancel still runs; repeating it must not enter the spot in a list twice,
    // and both lists keep a size of 1.
    b->GetHost().SendEvent(OSTRAK_EVENT_CANCELDEFENCECONSTRUCTION, nullptr, true);
    b->GetHost().SendEvent(OSTRAK_EVENT_CANCELDEFENCECONSTRUCTION, nullptr, true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("State == OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION"), std::string::npos) << err;
    EXPECT_EQ(OstrakShelterDefenceComponent::NotConstructedDefences.Size(), 1);
    EXPECT_EQ(OstrakShelterDefenceComponent::UnfinishedDefences.Size(), 1);

    // Nothing reachable: no spot at all.
    OstrakShelterDefenceComponent::PathExists = [](Entity*, Entity*) { return false; };
    // Reachability is asked again on each search and not remembered from the earlier ones.
    // TearDown puts the default function back.
    EXPECT_EQ(OstrakShelterDefenceComponent::FindBuildableSpots(barricade, dweller, &noSpot), 0);
    EXPECT_TRUE(noSpot);
    EXPECT_EQ(OstrakShelterDefenceComponent::FindNearestSpot(barricade, dweller), nullptr);
}

// Runs one fortification from the start of its site to the finished defence and checks everybody
// concerned: the site, the spot, the home's value, the item it replaces, the workbench that
// ordered it and the worker who built it.
TEST_F(DefenceFixture, AFortificationBuiltOnSiteRaisesTheDefenceAndRemovesTheOldItem)
{
    auto* home = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
    home->SetName("Home");
    // Defense starts at level 1 with a value of 2. The barricade's boost of 3 is added to the
    // value and must leave the level alone.
    home->SetParameterValue(NameString("Defense"), 1, 2.0f);
    auto* plank = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
    plank->SetName("OldPlank");
    // Set so that the test can see it cleared. The finished barricade names this item by its
    // entity name in ItemToDeactivate.
    plank->SetCollidingWithConstruction(true);
    gOstrakScene->AddEntity(plank);
    EventLog* crafterLog = nullptr;
    OstrakItemEntity* workbench = Character("Workbench", &crafterLog);
    EventLog* workerLog = nullptr;
    OstrakItemEntity* worker = Character("Worker", &workerLog);

    OstrakItemEntity* spotEntity = Spot("Barricade", false);
    OstrakConstructionComponent* site = Site(spotEntity);
    OstrakInventoryContainer gathered;
    gathered.AddItems(NameString("Scrap"), 4);
    OstrakConstructionStart start;
    start.Crafter = SafePointer<Entity>(workbench);
    start.ItemIndex = ItemIndex("Barricade");
    start.Ingredients = &gathered;
    start.UserCraftTotalTime = 2.0f;
    spotEntity->GetHost().SendEvent(OSTRAK_EVENT_INITCONSTRUCTION, &start, true);
    EXPECT_TRUE(site->Initialized);
    // The site keeps the workbench's GUID beside the pointer, because a pointer cannot be saved;
    // after a load the crafter is found again through it.
    EXPECT_EQ(site->CrafterGUID, workbench->GetGUID());
    EXPECT_EQ(site->BlockedItems.GetItemCount(NameString("Scrap")), 4);
    // The ingredients are moved and not copied: the gathered container is empty afterwards, and
    // the 4 scrap exist once.
    EXPECT_EQ(gathered.GetElementCount(), 0);
    EXPECT_TRUE(spotEntity->HasTag(NameString("ForceActiveContextMenu")));
    EXPECT_EQ(DefenceOf(spotEntity)->State, uint32_t(OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION));
    OstrakCraftingEnabled enabled;
    spotEntity->GetHost().SendEvent(OSTRAK_EVENT_ISUSINGCRAFTERENABLED, &enabled, true);
    EXPECT_TRUE(enabled.Result);

    // The worker who builds is not the workbench that ordered. The worker gets the completion and
    // the stop, the workbench the report of a remote craft.
    Begin(spotEntity, worker);
    site->TickUserCrafting(2.0f);
    // The site stays, the defence is complete, the home stronger.
    EXPECT_FALSE(site->Initialized);
    EXPECT_EQ(site->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    EXPECT_EQ(site->BlockedItems.GetElementCount(), 0);
    EXPECT_EQ(DefenceOf(spotEntity)->State, uint32_t(OSTRAK_DEFENCESTATE_CONSTRUCTED));
    EXPECT_STREQ(BasePreset(spotEntity), "Complete");
    // 2 + 3 = 5. The level is read back separately to show that the boost did not reset it.
    EXPECT_EQ(home->GetParameterValue(NameString("Defense")), 5.0f);
    int32_t level = 0;
    home->GetParameterValue(NameString("Defense"), &level);
    EXPECT_EQ(level, 1);
    // The old plank stops blocking construction immediately, while its removal is merely
    // scheduled. The flag matters in the time between the two.
    EXPECT_FALSE(plank->IsCollidingWithConstruction());
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(plank));
    EXPECT_FALSE(gOstrakScene->IsKillScheduled(spotEntity));
    EXPECT_EQ(crafterLog->Lines, std::vector<std::string>({"remote built"}));
    // The stop follows the completion, so the worker is released from the site after having been
    // told what was made.
    EXPECT_EQ(workerLog->Lines, std::vector<std::string>({"complete Barricade", "stop"}));

    // The crafter is found again from its GUID after a load; gone, it is skipped.
    site->HandleEvent(&spotEntity->GetHost(), OSTRAK_EVENT_ONAFTERSCENEINIT, nullptr, nullptr);
    EXPECT_EQ(site->GetOrderingCrafter(), workbench);
}

TEST_F(DefenceFixture, CancellingASiteGivesTheIngredientsBackAndEndsIt)
{
    EventLog* crafterLog = nullptr;
    OstrakItemEntity* workbench = Character("Workbench", &crafterLog);
    OstrakItemEntity* spotEntity = Spot("Barricade", false);
    OstrakConstructionComponent* fortification = Site(spotEntity);
    auto* plainSite = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
    plainSite->SetName("StewSite");
    gOstrakScene->AddEntity(plainSite);
    OstrakConstructionComponent* plain = Site(plainSite);

    // The same start and cancel are run on a defence spot and on an ordinary site. What differs is
    // the end: the spot belongs to the shelter and stays, the ordinary site is removed.
    for (OstrakItemEntity* e : {spotEntity, plainSite})
    {
        OstrakInventoryContainer gathered;
        gathered.AddItems(NameString("Scrap"), 2);
        OstrakConstructionStart start;
        start.Crafter = SafePointer<Entity>(workbench);
        start.ItemIndex = ItemIndex(e == spotEntity ? "Barricade" : "Stew");
        start.Ingredients = &gathered;
        start.UserCraftTotalTime = 5.0f;
        e->GetHost().SendEvent(OSTRAK_EVENT_INITCONSTRUCTION, &start, true);
        OstrakInventoryContainer store;
        OstrakCraftingCancel cancel;
        cancel.Inventory = &store;
        e->GetHost().SendEvent(OSTRAK_EVENT_CANCELCRAFTING, &cancel, true);
        // No work was done, so both scrap come back, into the container the cancel names and not
        // into the one they were gathered from.
        EXPECT_EQ(store.GetItemCount(NameString("Scrap")), 2);
    }
    EXPECT_FALSE(fortification->Initialized);
    EXPECT_FALSE(plain->Initialized);
    // The defence returns to its first state with the site's cancel, so the spot can be built on
    // again.
    EXPECT_EQ(DefenceOf(spotEntity)->State, uint32_t(OSTRAK_DEFENCESTATE_NOTCONSTRUCTED));
    EXPECT_FALSE(gOstrakScene->IsKillScheduled(spotEntity));
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(plainSite));
    // The ordering bench is told of a cancel as it is of a success, once per site. Without that
    // report a bench waiting for its site would keep waiting.
    EXPECT_EQ(crafterLog->Lines, std::vector<std::string>({"remote cancelled", "remote cancelled"}));

    // A start naming no item starts nothing.
    OstrakConstructionStart broken;
    // This goes to the ordinary site, which is scheduled for removal but still handles events. An
    // index of -1 must leave it uninitialised.
    broken.ItemIndex = -1;
    testing::internal::CaptureStderr();
    plainSite->GetHost().SendEvent(OSTRAK_EVENT_INITCONSTRUCTION, &broken, true);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(plain->Initialized);
}

TEST_F(DefenceFixture, ASiteSetUpReadyMadeStartsItsOwnItemOrWarns)
{
    // The finished object names the template of its unfinished form. A site set up in advance
    // finds its item by comparing this name with its own template's.
    AddItem("Shelf", OstrakItemElementConfig::DEPLOY_SHELTER).IncompleteShelterItemName = NameString("ShelfSite");
    OstrakItemEntityTemplate& shelfSite = SiteTemplate;
    shelfSite.SetName("ShelfSite");
    auto* autoConfig = new OstrakAutoConstructionComponentConfig();
    autoConfig->CraftTotalTime = 30.0f;
    Configs.emplace_back(autoConfig);
    std::vector<OstrakConstructionComponent*> sites;
    std::string warnings;
    // The first template carries the name given above and finds the shelf. The second is no item's
    // unfinished form, so it ends in the warning.
    for (OstrakItemEntityTemplate* t : {&shelfSite, &Template})
    {
        auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(t, nullptr, Matrix::ONE, 0));
        sites.push_back(Site(e));
        e->GetHost().AddComponent(autoConfig->CreateComponent());
        testing::internal::CaptureStderr();
        // The automatic component acts on this event, by which time both it and the construction
        // component are on the host. Sent earlier, it would find no site to start.
        e->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
        // The warning goes through the console, so it is flushed before the capture ends, or the
        // text could arrive too late to be seen.
        GameConsole::Flush();
        warnings += testing::internal::GetCapturedStderr();
    }
    EXPECT_TRUE(sites[0]->Initialized);
    EXPECT_EQ(sites[0]->CraftedItemIndex, uint32_t(ItemIndex("Shelf")));
    // The 30 comes straight from the config's CraftTotalTime, in seconds; no recipe and no game
    // hours take part. Nobody ordered the craft, so there is no crafter to report to.
    EXPECT_EQ(sites[0]->UserCraftTotalTime, 30.0f);
    EXPECT_EQ(sites[0]->GetOrderingCrafter(), nullptr);
    // A site of no item's template starts nothing.
    EXPECT_FALSE(sites[1]->Initialized);
    EXPECT_NE(warnings.find("no item is built at"), std::string::npos) << warnings;
}

TEST_F(DefenceFixture, ABedForAllButOneUnlocksTheAchievement)
{
    gOstrakAchievementTracker.Init();
    AddItem("Bed", OstrakItemElementConfig::DEPLOY_INVENTORY);
    EventLog* log = nullptr;
    // Four dwellers. Their logs are not needed, so one pointer is overwritten four times.
    for (const char* name : {"A", "B", "C", "D"})
        Character(name, &log);
    std::vector<OstrakItemEntity*> beds;
    for (int i = 0; i < 3; ++i)
    {
        auto* bed = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        beds.push_back(bed);
    }
    // The tag is a global name constant. It is replaced by a known one for this test and put back
    // at the end.
    const NameString savedTag = gOstrakNameStringConstants.SleepInBedTag;
    gOstrakNameStringConstants.SleepInBedTag = NameString("SleepInBed");
    const NameString bedTag = gOstrakNameStringConstants.SleepInBedTag;
    const NameString unlocked("BEDS_FOR_ALL_DWELLERS");
    // The check runs when a bed is finished at a site, so each round builds one. With four
    // dwellers, two tagged beds are too few and three are enough: all but one.
    for (int tagged : {2, 3})
    {
        for (int i = 0; i < 3; ++i)
            if (i < tagged)
                beds[size_t(i)]->AddTag(bedTag);
        auto* siteEntity = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        OstrakConstructionComponent* site = Site(siteEntity);
        OstrakConstructionStart start;
        // No crafter, ingredients or work time are given, so the single one-second tick below
        // completes the bed.
        start.ItemIndex = ItemIndex("Bed");
        siteEntity->GetHost().SendEvent(OSTRAK_EVENT_INITCONSTRUCTION, &start, true);
        Begin(siteEntity, nullptr);
        testing::internal::CaptureStderr();
        site->TickUserCrafting(1.0f);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(gOstrakAchievementTracker.Find(unlocked), nullptr);
        // The first round must leave the achievement locked, or the second could not show that the
        // third tagged bed unlocked it.
        EXPECT_EQ(gOstrakAchievementTracker.Find(unlocked)->Unlocked, tagged == 3)
            << tagged << " beds tagged, " << OstrakScene::GetBedCount() << " counted";
    }
    gOstrakAchievementTracker.Clear();
    gOstrakNameStringConstants.SleepInBedTag = savedTag;
}

// ---------------------------------------------------------------------------
// Orders of several items, the craftsman's costs and the random wait

class OrderFixture : public WorkbenchFixture
{
protected:
    // Adds a ration that takes 0.125 x 80 = 10 s of work and 3 scrap a run and yields two. Runs
    // and items differ here, which is what the cost tests need.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkbenchFixture::SetUp());
        // 80 s a game hour: 0.125 hours of work are 10 s.
        OstrakItemElementConfig& ration = AddItem("Ration", OstrakItemElementConfig::DEPLOY_INVENTORY);
        AddRecipe(ration, 0.125f, 0.0f, 3.0f);
        ration.CraftingRecipes[0].CraftingResultItemsCount = 2;
    }
    OstrakItemElementCraftingRecipe& RationRecipe()
    {
        // Looked up by name on each call, so that no reference is held across changes to the
        // table. Tests edit the recipe through it before they order.
        return gOstrakItemConfig.GetEntryWithName("Ration")->CraftingRecipes[0];
    }
    // A character carrying a craftsman with the entries (none: no craftsman).
    OstrakItemEntity* Craftsman(const char* name, const std::vector<OstrakCraftingCostMultiplierEntry>& entries)
    {
        auto* e =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        e->SetName(name);
        // Without entries no craftsman is added. The question about the cost then finds nobody to
        // answer, which is a different case from a craftsman whose entries do not match.
        if (!entries.empty())
        {
            auto config = std::make_unique<OstrakCraftsmanComponentConfig>();
            for (const OstrakCraftingCostMultiplierEntry& entry : entries)
                config->Multipliers.Add(entry);
            e->GetHost().AddComponent(config->CreateComponent());
            // Moving the pointer into the list leaves the config object where it is, so the
            // component made from it just before still refers to it.
            Configs.push_back(std::move(config));
        }
        gOstrakScene->AddEntity(e);
        return e;
    }
    // An entry changes the cost by default. Inverted, it changes the yield instead, by one over
    // the multiplier.
    static OstrakCraftingCostMultiplierEntry Entry(const char* item, float multiplier, bool invert = false)
    {
        OstrakCraftingCostMultiplierEntry entry;
        entry.Items.Add(NameString(item));
        entry.Multiplier = multiplier;
        entry.InvertMultiplier = invert;
        return entry;
    }
    std::vector<std::unique_ptr<OstrakCraftsmanComponentConfig>> Configs;
};

TEST_F(OrderFixture, ACraftsmansFirstMatchingEntrySetsTheCostOrTheYield)
{
    const struct
    {
        const char* Name;
        std::vector<OstrakCraftingCostMultiplierEntry> Entries;
        float Cost;
        float Result;
    } cases[] = {
        {"no entries", {}, 1.0f, 1.0f},
        {"other item", {Entry("Knife", 0.5f)}, 1.0f, 1.0f},
        {"first wins", {Entry("Ration", 0.5f), Entry("Ration", 2.0f)}, 0.5f, 1.0f},
        {"inverted", {Entry("Ration", 2.0f, true)}, 1.0f, 0.5f},
        {"inverted zero", {Entry("Ration", 0.0f, true)}, 1.0f, 1.0f},
        {"inverted first", {Entry("Ration", 4.0f, true), Entry("Ration", 0.5f)}, 1.0f, 0.25f},
    };
    // The first entry that lists the item decides and the rest are ignored, even if they concern
    // the other value. An inverted 2 gives a yield of 1 / 2 and an inverted 4 gives 0.25, while an
    // inverted 0 cannot be divided by and leaves the yield at 1.
    for (const auto& c : cases)
    {
        OstrakCraftsmanComponentConfig config;
        for (const OstrakCraftingCostMultiplierEntry& entry : c.Entries)
            config.Multipliers.Add(entry);
        // Built on the stack without a host, since Answer needs the config alone.
        OstrakCraftsmanComponent craftsman(&config);
        OstrakCostMultiplierQuery query;
        query.ItemName = NameString("Ration");
        query.CostMultiplier = 7.0f;  // the answer always sets the cost
        craftsman.Answer(query);
        EXPECT_EQ(query.CostMultiplier, c.Cost) << c.Name;
        EXPECT_EQ(query.ResultMultiplier, c.Result) << c.Name;
    }
}

TEST_F(OrderFixture, TheIngredientsOfAnOrderFollowTheOperatorsCraftsmanAndAShortStoreRefusesIt)
{
    // 3 scrap a run of 2 rations, 4 rations ordered.
    const struct
    {
        const char* Name;
        std::vector<OstrakCraftingCostMultiplierEntry> Entries;
        int Units;
    } cases[] = {
        {"half cost", {Entry("Ration", 0.5f)}, 4},       // ceil(ceil(1.5) x 4 / 2)
        {"half yield", {Entry("Ration", 2.0f, true)}, 12},  // d = ceil(0.5 x 2) = 1
        {"no craftsman", {}, 6},
    };
    int index = 0;
    // Half cost: 3 x 0.5 = 1.5 is rounded up to 2 a run, and two runs make 4 rations, so 4 scrap.
    // Half yield: a run makes one ration, so four runs of 3 take 12. With no craftsman two runs of
    // 3 take 6.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Worker and bench get a name of their own in each case, so that entities of earlier
        // cases, which stay in the scene, are not confused with them.
        OstrakItemEntity* worker = Craftsman(("Worker" + std::to_string(index)).c_str(), c.Entries);
        OstrakItemEntity* bench = nullptr;
        OstrakCraftingComponent* crafting = Workbench(("Bench" + std::to_string(index++)).c_str(), &bench);
        OstrakInventoryContainer source;
        source.AddItems(NameString("Scrap"), 20);
        testing::internal::CaptureStderr();
        Order(bench, worker, "Ration", 4, source);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_USERCRAFTING));
        EXPECT_EQ(Units(crafting->BlockedItems, "Scrap"), c.Units);
        EXPECT_EQ(Units(source, "Scrap"), 20 - c.Units);
    }

    // One scrap a ration: an order of 5 with scrap for 4 takes nothing.
    RationRecipe().CraftingResultItemsCount = 1;
    // The recipe now makes one ration from one scrap, so an order of 5 needs 5 and the source has
    // 4. Four rations could be paid for, but the order is not cut down to what fits: it is
    // refused.
    RationRecipe().Ingredients[0].Count = 1.0f;
    OstrakItemEntity* worker = Craftsman("Short", {});
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingComponent* crafting = Workbench("ShortBench", &bench);
    OstrakInventoryContainer source;
    source.AddItems(NameString("Scrap"), 4);
    testing::internal::CaptureStderr();
    Order(bench, worker, "Ration", 5, source);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Crafting Ration refused"), std::string::npos) << out;
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_CHOOSINGRECIPE));
    EXPECT_EQ(Units(source, "Scrap"), 4);
    EXPECT_EQ(crafting->ItemsToCraft, 0u);
    // A recipe that yields nothing a run counts one item a run.
    RationRecipe().CraftingResultItemsCount = 0;
    testing::internal::CaptureStderr();
    // A yield of 0 would mean dividing by zero runs. Counted as one item a run, 4 rations cost 4 x
    // 1 = 4 scrap, just what the refused order left in the source.
    Order(bench, worker, "Ration", 4, source);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Units(crafting->BlockedItems, "Scrap"), 4);
}

// Compares the two ways an order is worked off. Without device time each item takes its own 10 s
// of work and arrives singly; with device time the operator works once and the whole order comes
// out together.
TEST_F(OrderFixture, AnOrderOfThreeIsMadeOneByOneOrAllAtOnceAfterTheDevicePhase)
{
    RationRecipe().CraftingResultItemsCount = 1;
    RationRecipe().Ingredients[0].Count = 1.0f;
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);

    // Without device time: one ration into the store per 10 s of work; a
    // tick of 25 s makes two and carries 5 s into the third.
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingComponent* crafting = Workbench("Bench", &bench);
    OstrakInventoryContainer source;
    source.AddItems(NameString("Scrap"), 3);
    testing::internal::CaptureStderr();
    Order(bench, worker, "Ration", 3, source);
    EXPECT_FLOAT_EQ(crafting->UserCraftTotalTime, 10.0f);
    for (int second = 1; second <= 10; ++second)
    {
        crafting->TickUserCrafting(1.0f);
        EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Ration"), second < 10 ? 0 : 1) << second;
    }
    // 15 s after the first ration: 10 finish the second and the remaining 5 count for the third,
    // hence a progress of 5 / 10 = 0.5. Time beyond an item's total is not lost.
    crafting->TickUserCrafting(15.0f);
    EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Ration"), 2);
    EXPECT_FLOAT_EQ(crafting->Progress, 0.5f);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_USERCRAFTING));
    crafting->TickUserCrafting(5.0f);
    EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Ration"), 3);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_COMPLETE));
    EXPECT_EQ(crafting->ItemsToCraft, 0u);
    // Both counters are back to 0 as soon as the last item is made, before the update that ends
    // the order. The cancel at the end of this test depends on that.
    EXPECT_EQ(crafting->TotalItemsToCraft, 0u);
    bench->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    EXPECT_EQ(crafting->BlockedItems.GetElementCount(), 0);

    // With 20 s of device time: one operator phase, then all three at once.
    RationRecipe().CraftWaitInHours = 0.25f;
    gOstrakGlobalState.GlobalInventory = OstrakInventoryContainer();
    source.AddItems(NameString("Scrap"), 3);
    Order(bench, worker, "Ration", 3, source);
    // 10 s of work for three rations, not 30. Nothing is in the store yet, since the items are
    // delivered when the device phase ends.
    crafting->TickUserCrafting(10.0f);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_DEVICECRAFTING));
    EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Ration"), 0);
    crafting->TickDeviceCrafting(19.0f);
    EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Ration"), 0);
    // 0.25 game hours x 80 = 20 s. At 19 s nothing has been delivered, and the last second brings
    // all three.
    crafting->TickDeviceCrafting(1.0f);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Ration"), 3);
    EXPECT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_COMPLETE));
    // Cancelled before the next update, with the order already over: its
    // scrap was used, none comes back.
    ASSERT_EQ(crafting->TotalItemsToCraft, 0u);
    // The three scrap are still blocked because no update has come. The share to give back is
    // taken from the items left over the total, and with both at 0 it must come out as nothing
    // rather than as all three.
    ASSERT_EQ(Units(crafting->BlockedItems, "Scrap"), 3);
    crafting->CancelCrafting(&gOstrakGlobalState.GlobalInventory);
    EXPECT_EQ(crafting->BlockedItems.GetElementCount(), 0);
    EXPECT_EQ(Units(gOstrakGlobalState.GlobalInventory, "Scrap"), 0);
}

// The length of a random wait is compared with a separate model run as a script. Both start from
// the same two generator words, so any change in how many numbers are drawn, or in what order,
// shows up as a difference.
TEST_F(OrderFixture, ARandomWaitEndsBeforeTheDayBeginsOnADayDrawnFromTheSharedGenerator)
{
    RationRecipe().CraftTimeRandom = true;
    RationRecipe().CraftingResultItemsCount = 1;
    // Without ingredients the empty source pays for the order, and the test is about the time
    // alone.
    RationRecipe().Ingredients.Clear();
    // The generator is shared by the whole game, so its state is kept and restored, as is the hour
    // at which the day begins.
    const RandomSeed savedSeed = gRandomSeed;
    const auto savedDayBegin = gOstrakMainParams.DayBeginHour;
    gOstrakMainParams.DayBeginHour = 6;
    const struct
    {
        uint32_t Z, W;
        float Wait;
        uint32_t Hour, Minute;
    } cases[] = {
        {12345u, 67890u, 3.7f, 14u, 30u},
        {0xDEADBEEFu, 0x01234567u, 5.0f, 6u, 0u},
        {777u, 999u, 0.5f, 20u, 45u},  // under a day: the next day
        {4000000000u, 3u, 2.0f, 9u, 15u},
    };
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    OstrakItemEntity* bench = nullptr;
    OstrakCraftingComponent* crafting = Workbench("Still", &bench);
    OstrakInventoryContainer source;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Z) + " " + std::to_string(c.W));
        RationRecipe().CraftWaitInHours = c.Wait;
        gOstrakCurrentDateTime.Time.Hours = c.Hour;
        gOstrakCurrentDateTime.Time.Minutes = c.Minute;
        // Set immediately before the order, with just the cancel in between, so that the wait is
        // drawn from exactly these words.
        gRandomSeed.Words[1] = c.Z;
        gRandomSeed.Words[2] = c.W;
        // Ends the craft of the previous case so that the next order starts from idle. In the
        // first case there is nothing to cancel.
        crafting->CancelCrafting(nullptr);
        testing::internal::CaptureStderr();
        Order(bench, worker, "Ration", 1, source);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(crafting->State, uint32_t(OSTRAK_CRAFTING_USERCRAFTING));
        EXPECT_TRUE(crafting->ProgressUndetermined);

        char args[160];
        // The script takes the arguments in this order: the two words, the recipe's wait, the
        // current hour and minute, and the hour the day begins, which matches the 6 set above.
        std::snprintf(args, sizeof(args), "%u %u %g %u %u 6", c.Z, c.W, double(c.Wait), c.Hour, c.Minute);
        int status = -1;
        const std::string model = TestSupport::RunTestScript("crafting_wait_model.py", args, &status);
        ASSERT_EQ(status, 0) << model;
        unsigned long r = 0;
        int days = 0;
        double hours = 0.0;
        // All three fields have to be read. The raw number is kept in the output so that a failure
        // message shows where the two calculations part.
        ASSERT_EQ(std::sscanf(model.c_str(), "r %lu days %d hours %lf", &r, &days, &hours), 3) << model;
        EXPECT_GE(days, 1);
        // The model answers in game hours, so the component's own conversion brings it to seconds.
        // The tolerance covers rounding between the script's doubles and the component's floats.
        EXPECT_NEAR(crafting->DeviceCraftTotalTime, OstrakCraftingBaseComponent::GameHoursToSeconds(float(hours)),
                    0.01f)
            << model;
    }
    gRandomSeed = savedSeed;
    gOstrakMainParams.DayBeginHour = savedDayBegin;
}

TEST_F(OrderFixture, TheSavedCraftReadsBackWithAnIndependentReaderAndAnOpenPanelIsNotRestored)
{
    EventLog* log = nullptr;
    OstrakItemEntity* cook = Character("Cook", &log);
    OstrakItemEntity* stove = nullptr;
    OstrakCraftingComponent* crafting = Workbench("Stove", &stove);
    OstrakInventoryContainer source;
    source.AddItems(NameString("Scrap"), 5);
    testing::internal::CaptureStderr();
    Order(stove, cook, "Stew", 2, source);
    crafting->TickUserCrafting(4.0f);
    crafting->TickDeviceCrafting(6.0f);
    testing::internal::GetCapturedStderr();
    // Added by hand so that both containers hold something in the saved bytes. A real stove would
    // not have a meal waiting in the middle of this order.
    crafting->CraftedItems.AddItems(NameString("Stew"), 1);
    crafting->ContinueOperatorClass = NameString("Cook");
    crafting->State = OSTRAK_CRAFTING_CHOOSINGRECIPE;

    // The first call, without a buffer, returns the size; the second writes that many bytes. Both
    // need the same flags, or the size would not fit the data.
    const uint32_t size = crafting->SolidSerialize(nullptr, SERIALIZATIONFLAG_SKIPTRANSIENT);
    std::string bytes(size, '\0');
    crafting->SolidSerialize(&bytes[0], SERIALIZATIONFLAG_SKIPTRANSIENT);
    const std::string root = TestSupport::MakeTempDir("craftstate");
    TestSupport::WriteFile(root + "/craft.bin", bytes);
    int status = -1;
    const std::string out = TestSupport::RunTestScript("crafting_state_reader.py", root + "/craft.bin", &status);
    // Removed before the assertion, so a failing script leaves no directory behind.
    TestSupport::RemoveTree(root);
    ASSERT_EQ(status, 0) << out;
    char expected[1024];
    // The text lists the saved fields in the order the script prints them, and the last line shows
    // that it used up every byte. A field added to the saved state therefore has to be added to
    // the script and here. State 1 is the recipe choice set above.
    std::snprintf(expected, sizeof(expected),
                  "State 1\nCraftedItemIndex %u\nProgress 1\nUserCraftElapsedTime 4\nUserCraftTotalTime 4\n"
                  "DeviceProgress %g\nDeviceCraftElapsedTime 6\nDeviceCraftTotalTime 16\n"
                  "ContinueOperatorClass Cook\nBlockedItems Scrap:2\nProgressUndetermined 0\n"
                  "ItemsToCraft 2\nTotalItemsToCraft 2\nRemoteConstructionSiteCount 0\nCraftedItems Stew:1\n"
                  "consumed %u of %u\n",
                  crafting->CraftedItemIndex, double(crafting->DeviceProgress), size, size);
    EXPECT_EQ(out, expected);

    // Read back into another stove: the scripts hear the progress, and the
    // panel that was open at the save is not.
    OstrakItemEntity* copyEntity = nullptr;
    OstrakCraftingComponent* copy = Workbench("Stove2", &copyEntity);
    // The counter runs on through the test, so the call is measured as a difference.
    const int before = CallCount("UpdateCrafterProgressAfterLoad");
    testing::internal::CaptureStderr();
    ASSERT_EQ(copy->SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), SERIALIZATIONFLAG_SKIPTRANSIENT),
              size);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(CallCount("UpdateCrafterProgressAfterLoad"), before + 1);
    char progress[64];
    // The operator phase was complete, hence 1; the device phase stands at 6 / 16 = 0.375.
    std::snprintf(progress, sizeof(progress), "1 %g", double(crafting->DeviceProgress));
    EXPECT_EQ(LastArguments(), progress);
    // The bytes do hold the open panel's state, as the script's output shows. It is the reading
    // component that turns it into idle, and the rest of the order is kept.
    EXPECT_EQ(copy->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    EXPECT_EQ(Units(copy->BlockedItems, "Scrap"), 2);
    EXPECT_EQ(Units(copy->CraftedItems, "Stew"), 1);
    EXPECT_EQ(copy->ContinueOperatorClass, NameString("Cook"));
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// An upgrade of a stool into a bed, built at a bed site that stands in its
// place while the stool is hidden.
class UpgradeFixture : public WorkbenchFixture
{
protected:
    // The sample templates are needed because the stool, the site and the bed are made from them
    // by name. The recipe is changed to belong to the tag "Upgradable", which Stool puts on its
    // entity.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkbenchFixture::SetUp());
        ASSERT_TRUE(StartSampleRecipes());
        OstrakItemElementConfig& better = AddItem("BetterStool", OstrakItemElementConfig::DEPLOY_UPGRADE);
        better.IncompleteShelterItemName = NameString("Shelter/BedSite");
        better.ShelterItemName = NameString("Items/Bed");
        AddRecipe(better, 0.1f, 0.0f, 2.0f);
        better.CraftingRecipes[0].CrafterDevice = NameString("Upgradable");
        // Another item's recipe for the same device is not an upgrade.
        AddRecipe(*gOstrakItemConfig.GetEntryWithName("Knife"), 0.1f, 0.0f, 1.0f);
        gOstrakItemConfig.GetEntryWithName("Knife")->CraftingRecipes[1].CrafterDevice = NameString("Upgradable");
        // The component offers the recipe of this item alone. The knife's second recipe names the
        // same device and serves as the one to be left out.
        UpgradeConfig.UpgradedItemName = NameString("BetterStool");
        UpgradeConfig.LuaClassName = NameString("TestCrafter");
    }
    void TearDown() override
    {
        // Calls the base fixture's TearDown directly, because the world with its sample entities
        // must go before the sample templates are closed. The restoring steps of WorkbenchFixture
        // are repeated here for that reason, so a step added there belongs here as well.
        CraftingFixture::TearDown();
        StopSampleRecipes();
        CraftedItemRegistry::ClearCrafterConsumables();
        gOstrakGlobalState.GlobalInventory = SavedStore;
        gOstrakCurrentDateTime = SavedDay;
    }
    OstrakItemEntity* Stool()
    {
        Entity* made = nullptr;
        testing::internal::CaptureStderr();
        made = gEntityManager.CreateEntityInGame("Items/Stool", nullptr, Matrix::ONE, 0);
        testing::internal::GetCapturedStderr();
        auto* stool = static_cast<OstrakItemEntity*>(made);
        // As with a workbench, the tag is in place before the component that looks for the
        // device's recipes is added.
        stool->AddTag(NameString("Upgradable"));
        stool->GetHost().AddComponent(UpgradeConfig.CreateComponent());
        gOstrakScene->AddEntity(stool);
        return stool;
    }
    // Searches by type and returns null if the host carries no such component; a stool made by
    // Stool has one added.
    static OstrakUpgradeComponent* UpgradeOf(OstrakItemEntity* device)
    {
        for (OstrakComponent* c : device->GetHost().GetComponents())
            if (auto* upgrade = dynamic_cast<OstrakUpgradeComponent*>(c))
                return upgrade;
        return nullptr;
    }
    // The live entities made from the template that are not about to go.
    static std::vector<Entity*> LiveOf(const char* templateName)
    {
        DynArray<Entity*> live;
        gEntityManager.CollectLiveEntitiesByIndex(live);
        std::vector<Entity*> out;
        // An entity scheduled for removal is still live until the scene deals with it, so it is
        // left out here. Entities that are not game entities cannot be scheduled this way and are
        // counted as they are.
        for (Entity* e : live)
        {
            auto* game = dynamic_cast<OstrakGameEntity*>(e);
            if (std::string(e->GetTemplateFullName(false)) == templateName &&
                !(game && gOstrakScene->IsKillScheduled(game)))
                out.push_back(e);
        }
        return out;
    }
    // The upgrade ordered at the stool; the site made in its place.
    OstrakItemEntity* OrderUpgrade(OstrakItemEntity* stool, Entity* worker, OstrakInventoryContainer& source)
    {
        // An upgrade device is opened by an event of its own, separate from the one for crafting.
        // The order itself is then the ordinary craft event.
        OstrakCraftingContinueRequest use;
        use.Operator = worker;
        use.SourceContainer = &source;
        stool->GetHost().SendEvent(OSTRAK_EVENT_BEGINORCONTINUEUPGRADING, &use, true);
        EXPECT_EQ(UpgradeOf(stool)->State, uint32_t(OSTRAK_CRAFTING_CHOOSINGRECIPE));
        OstrakCraftRequest request;
        request.Device = SafePointer<Entity>(stool);
        request.ItemIndex = uint32_t(gOstrakItemConfig.GetEntryIndexByName(NameString("BetterStool")));
        request.CraftCount = 1;
        request.SourceContainer = &source;
        request.Recipe = UpgradeOf(stool)->Recipes[0];
        request.Operator = worker;
        testing::internal::CaptureStderr();
        stool->GetHost().SendEvent(OSTRAK_EVENT_CRAFT, &request, true);
        testing::internal::GetCapturedStderr();
        // The device writes the site it made into the request. The result is null when no site was
        // made, so callers assert it before use.
        return static_cast<OstrakItemEntity*>(request.ConstructionSite.Get());
    }

    OstrakUpgradeComponentConfig UpgradeConfig;
};

TEST_F(UpgradeFixture, ACancelledUpgradeBringsBackOneFreshDeviceAndABuiltOneTheBetterItem)
{
    EventLog* log = nullptr;
    OstrakItemEntity* worker = Character("Worker", &log);
    OstrakInventoryContainer source;
    // Each upgrade takes 2 scrap, so 4 pay for both orders of this test no matter what the
    // cancelled one returns.
    source.AddItems(NameString("Scrap"), 4);

    OstrakItemEntity* stool = Stool();
    ASSERT_NE(UpgradeOf(stool), nullptr);
    // One recipe, although two in the table name this device: the knife's was filtered out.
    ASSERT_EQ(UpgradeOf(stool)->Recipes.Size(), 1);
    // The crafting event does not open an upgrade device's panel.
    Begin(stool, worker);
    EXPECT_EQ(UpgradeOf(stool)->State, uint32_t(OSTRAK_CRAFTING_IDLE));
    OstrakItemEntity* site = OrderUpgrade(stool, worker, source);
    ASSERT_NE(site, nullptr);
    EXPECT_STREQ(site->GetTemplateFullName(false), "Shelter/BedSite");
    EXPECT_EQ(UpgradeOf(stool)->State, uint32_t(OSTRAK_CRAFTING_WAITINGFORREMOTECONSTRUCTION));
    EXPECT_EQ(UpgradeOf(stool)->RemoteConstructionSiteCount, 1u);
    // The stool is hidden rather than removed while its site stands there. It still has to receive
    // the site's report, and it decides from that report what comes next.
    EXPECT_TRUE(stool->IsHidden());
    EXPECT_EQ(Units(source, "Scrap"), 2);

    // Cancelled at the site: the stool comes back as a new entity, once.
    testing::internal::CaptureStderr();
    site->CancelCrafting();
    testing::internal::GetCapturedStderr();
    // The hidden stool is not shown again. It is scheduled to go, and a new one made from the same
    // template takes its place, which is why the pointers differ.
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(stool));
    const std::vector<Entity*> stools = LiveOf("Items/Stool");
    ASSERT_EQ(stools.size(), 1u);
    EXPECT_NE(stools[0], stool);
    // A second report after the count reached 0 changes nothing.
    OstrakRemoteCraftingCompleted late;
    late.Site = SafePointer<Entity>(site);
    // The count of open sites is already 0. Acting on this report would lower it below zero and
    // bring a second stool into the scene.
    stool->GetHost().SendEvent(OSTRAK_EVENT_REMOTECRAFTINGCOMPLETED, &late, true);
    EXPECT_EQ(LiveOf("Items/Stool").size(), 1u);

    // Built at the site: the stool goes and a bed stands in its place.
    OstrakItemEntity* second = Stool();
    OstrakItemEntity* secondSite = OrderUpgrade(second, worker, source);
    ASSERT_NE(secondSite, nullptr);
    // Counted beforehand, so the check depends on the difference and not on whether the sample
    // brings beds of its own.
    const size_t bedsBefore = LiveOf("Items/Bed").size();
    testing::internal::CaptureStderr();
    // The stool's recipe takes 0.1 x 80 = 8 s of work, so the 1000 s tick is far more than enough
    // to finish the site in one call.
    Begin(secondSite, worker);
    for (OstrakComponent* c : secondSite->GetHost().GetComponents())
        if (auto* construction = dynamic_cast<OstrakConstructionComponent*>(c))
            construction->TickUserCrafting(1000.0f);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(second));
    EXPECT_EQ(LiveOf("Items/Bed").size(), bedsBefore + 1);
}
#endif

}  // namespace

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// Construction sites in the sample shelter: the finished object replaces
// the site when its template makes a game entity; anything else is deleted.
TEST(OstrakConstructionSampleTest, ShelterObjectsReplaceTheirSites)
{
    // This test stands outside the fixtures and has to start and stop the parts it needs itself:
    // containers, scripts, managers and the scene.
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    testing::internal::CaptureStderr();
    gLua.Init();
    LuaBindings::OpenGame(gLua.GetState());
    // Parents are registered before the classes derived from them. The life-cycle methods set
    // below are empty, so entities made from the sample can call them without the game's own
    // scripts.
    gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
    gLua.RegisterClass("OstrakItemEntity", "OstrakGameEntity");
    gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit'}) do\n"
                 "  OstrakGameEntity[name] = function(self) end\n"
                 "end\n");
    testing::internal::GetCapturedStderr();
    TestSupport::StartSampleManagers();
    OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
    // The copy is put back at the end. In between the table holds just the three entries below,
    // and a site refers to them by index.
    const DynArray<OstrakItemElementConfig> savedItems = gOstrakItemConfig.Entries;
    gOstrakItemConfig.Entries.Clear();
    const char* const shelterItems[] = {"Items/Bed", "Props/Crate", "Items/Cupboard"};
    for (const char* shelterItem : shelterItems)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(shelterItem);
        item.ShelterItemName = NameString(shelterItem);
        // The cupboard is declared a defence so that its site has to stay when it is finished; the
        // other two are ordinary shelter objects.
        item.DeploymentMode = std::string(shelterItem) == "Items/Cupboard" ? OstrakItemElementConfig::DEPLOY_SHELTER_DEFENCE
                                                                           : OstrakItemElementConfig::DEPLOY_SHELTER;
        gOstrakItemConfig.Entries.Add(item);
    }
    OstrakItemEntityTemplate siteTemplate;
    siteTemplate.SetName("Shelter/Site");
    OstrakConstructionComponentConfig config;
    int index = 0;
    // The words line up with the items by index: the bed is built, the crate's template makes no
    // game entity and its site is just deleted, and the defence's site is kept.
    for (const char* expected : {"built", "deleted", "kept"})
    {
        auto* siteEntity =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&siteTemplate, nullptr, Matrix::ONE, 0));
        Matrix at = Matrix::ONE;
        // Sites stand one unit apart, at x = 2, 3 and 4, so the position checked later identifies
        // the bed's site.
        at.LoadTranslationXYZ(2.0f + float(index), 0.0f, 1.0f);
        siteEntity->SetGlobalLocationMatrix(at);
        siteEntity->SetLayer(uint8_t(3));
        scene->AddEntity(siteEntity);
        auto* site = static_cast<OstrakConstructionComponent*>(config.CreateComponent());
        siteEntity->GetHost().AddComponent(site);
        OstrakConstructionStart start;
        start.ItemIndex = index;
        siteEntity->GetHost().SendEvent(OSTRAK_EVENT_INITCONSTRUCTION, &start, true);
        // Set directly instead of sending the begin event, since no operator is needed. With no
        // work time given, a tick of one second finishes the craft.
        site->State = OSTRAK_CRAFTING_USERCRAFTING;
        testing::internal::CaptureStderr();
        site->TickUserCrafting(1.0f);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string outcome(expected);
        EXPECT_EQ(scene->IsKillScheduled(siteEntity), outcome != "kept") << expected;
        // What stands at the site now: the built object, top-level.
        DynArray<Entity*> found;
        // Walks the live entities and keeps those at the top level, so a part of another object
        // that has the same template is not taken for a finished one.
        for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
            if (!e->GetParent() || e->GetParent() == gEntityManager.GetRootEntity())
                if (std::string(e->GetTemplateFullName(false)) == shelterItems[index])
                    found.Add(e);
        EXPECT_EQ(found.Size(), outcome == "built" ? 1 : 0) << expected << err;
        if (outcome == "built" && found.Size() == 1)
        {
            auto* bed = dynamic_cast<OstrakGameEntity*>(found[0]);
            ASSERT_NE(bed, nullptr) << err;
            EXPECT_TRUE(bed->IsSavable());
            // The new object takes over the layer and the position of its site; both were given
            // values that differ from the defaults so that a forgotten copy would show.
            EXPECT_EQ(bed->GetLayer(), 3);
            EXPECT_FLOAT_EQ(bed->GetGlobalLocationMatrix().v[3].x, 2.0f);
            EXPECT_TRUE(scene->IsKillScheduled(siteEntity));
        }
        ++index;
    }
    // The order matters from here on: the scene goes first, while scripts and managers still serve
    // its entities, then the scripts, then the managers. The two templates on this stack frame
    // outlive all of it.
    gOstrakItemConfig.Entries = savedItems;
    testing::internal::CaptureStderr();
    OstrakScene::Destroy();
    gLua.Close();
    testing::internal::GetCapturedStderr();
    TestSupport::StopSampleManagers();
    // The refresh list is static and survives the scene, so it is emptied for the tests that
    // follow.
    OstrakItemEntity::GetRefreshList().Reset();
}
}  // namespace
#endif
