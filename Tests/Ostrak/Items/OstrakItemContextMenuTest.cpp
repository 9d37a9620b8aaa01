/*
 * Runs item entities with a real Lua state, a global entity manager and, in two tests, a HUD, and
 * checks how an entity decides which actions to show and what a press on them sends. Refreshing a
 * menu asks each candidate action whether it is available to the focused dweller, records the
 * result as a bit mask and per-action state, and builds buttons when a HUD is set. A press becomes
 * an event to the dweller, which a probe component copies into gHeard. Focus, stock, scene,
 * refresh list and Lua state are all global, so the fixture sets them up and takes them down in a
 * fixed order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

// The item entity's context menu, button presses, the shelter's shared
// stock, trading, story data and items destroyed by use. Actions run the
// script class "MenuAction", whose IsEnabled counts its calls.
namespace
{
// Use is filled only for the use event and Trade only for the two trade events; for other events
// both keep their default values.
struct Heard
{
    uint32_t Event = 0;
    OstrakItemUseRequest Use;
    OstrakTradeRequest Trade;
};
// Every probe writes here, whichever entity it sits on, so the size counts the events heard by all
// of them together.
std::vector<Heard> gHeard;

// Notes what an entity is told, and answers the story and animation queries.
class ListenerProbe : public OstrakComponent
{
public:
    ListenerProbe()
    {
        for (uint32_t id : {uint32_t(OSTRAK_EVENT_USEITEM), uint32_t(OSTRAK_EVENT_RESET_DWELLER_STATE),
                            uint32_t(OSTRAK_EVENT_TRADE), uint32_t(OSTRAK_EVENT_NPCREQUEST),
                            uint32_t(OSTRAK_EVENT_GETCOMPONENT_TREASURE_NAME)})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "ListenerProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        Heard heard;
        heard.Event = id;
        // The payload is copied by value, so a test can read it after the sender's data has gone.
        // The id decides the type, which makes these checks necessary before each cast.
        if (id == OSTRAK_EVENT_USEITEM)
            heard.Use = *static_cast<OstrakItemUseRequest*>(data);
        if (id == OSTRAK_EVENT_TRADE || id == OSTRAK_EVENT_NPCREQUEST)
            heard.Trade = *static_cast<OstrakTradeRequest*>(data);
        if (id == OSTRAK_EVENT_GETCOMPONENT_TREASURE_NAME)
        {
            // This query expects an answer: the name is written through the First pointer that the
            // asker supplied. Component 4 and number 1 give "Treasure4_1".
            ItemActionRequest* request = static_cast<ItemActionRequest*>(data);
            *static_cast<NameString*>(request->First) =
                NameString(("Treasure" + std::to_string(request->ComponentId) + "_" +
                            std::to_string(request->Second)).c_str());
        }
        gHeard.push_back(heard);
    }
};

// Global because the hook ContextMenuHud is a plain function pointer, and TestHud has no other way
// to find the test's HUD.
OstrakHudScreen* gHud = nullptr;
OstrakHudScreen* TestHud() { return gHud; }

int EnabledCalls()
{
    // The script function raises this counter at every call, so the difference between two
    // readings is the number of actions asked.
    lua_getglobal(gLua.GetState(), "enabledCalls");
    const int calls = static_cast<int>(lua_tonumber(gLua.GetState(), -1));
    // The value pushed by lua_getglobal has to come off again, or the stack would grow with each
    // call.
    lua_pop(gLua.GetState(), 1);
    return calls;
}

// The dweller is made first and carries a probe; tests add the items they need and call Focus when
// a user is required.
class OstrakItemContextMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        // The Lua state has to exist before the bindings, the classes and any entity that runs
        // scripts.
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        LuaBindings::OpenGame(gLua.GetState());
        // Base classes are registered ahead of those derived from them: QVOstrakItemAction comes
        // before MenuAction.
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        gLua.RegisterClass("QVOstrakItemAction", "");
        gLua.RegisterClass("MenuAction", "QVOstrakItemAction");
        // The empty functions give entities and actions something to run at each stage of their
        // life. Execute returns 1 on success, and without these scripts no test could go on, hence
        // the assert.
        ASSERT_EQ(gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit',\n"
                               "                      'OnDayBegin', 'OnAfterDayBegin'}) do\n"
                               "  OstrakGameEntity[name] = function(self) end\n"
                               "end\n"
                               "for _, name in ipairs({'OnInit', 'OnUpdate', 'OnInterrupt'}) do\n"
                               "  QVOstrakItemAction[name] = function(self) end\n"
                               "end\n"
                               "enabledCalls = 0\n"
                               "function MenuAction:IsEnabled(user)\n"
                               "  enabledCalls = enabledCalls + 1\n"
                               "  return true\n"
                               "end\n"),
                  1);
        gHeard.clear();
        gOstrakItemConfig.Clear();
        // The list is static and would otherwise still hold entries from an earlier test.
        OstrakItemEntity::GetRefreshList().Reset();
        ItemTemplate.SetName("Items/Shelf");
        DwellerTemplate.SetName("Chars/Dweller");
        // Made only after the scripts are in place, since creating an entity runs its script
        // functions.
        Dweller = Make(DwellerTemplate, 0.0f);
        Dweller->SetGroup(Dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
        Dweller->GetHost().AddComponent(new ListenerProbe());
    }
    void TearDown() override
    {
        // The focus refers to the dweller, so it is dropped before the entity manager destroys
        // him.
        gOstrakGameDelegate.GetFocusData()->Reset();
        testing::internal::CaptureStderr();
        OstrakScene::Destroy();
        gEntityManager.Clear();
        // Closed after the entities are cleared, because they use the Lua state for as long as
        // they live.
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gOstrakItemConfig.Clear();
        gOstrakGlobalState.Clear();
        OstrakItemEntity::GetRefreshList().Reset();
    }
    OstrakItemEntity* Make(OstrakItemEntityTemplate& t, float x)
    {
        Matrix placement = Matrix::ONE;
        // The fourth row of the matrix holds the position, so x places the entity along the
        // world's x axis.
        placement.v[3] = Vector(x, 0.0f, 0.0f, 1.0f);
        return static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&t, nullptr, placement, 0));
    }
    QVOstrakItemAction* AddShownAction(OstrakItemEntity* item)
    {
        QVOstrakItemAction* action = item->AddAction("MenuAction");
        // An added action has to be made visible for the context menu, or it would not count as
        // one of the shown ones.
        action->SetVisibleInContextMenu(true);
        return action;
    }
    void Focus() { gOstrakGameDelegate.GetFocusData()->SetSelected(Dweller, 0); }

    // The dweller and the items need templates of their own, since the name is part of the
    // template.
    OstrakItemEntityTemplate ItemTemplate, DwellerTemplate;
    OstrakItemEntity* Dweller = nullptr;
};
}  // namespace

TEST_F(OstrakItemContextMenuTest, TheMaskHasABitPerShownActionModulo32)
{
    OstrakItemEntity* shelf = Make(ItemTemplate, 2.0f);
    // -1 means that no menu has been worked out yet, as opposed to 0, a menu without any shown
    // action.
    EXPECT_EQ(shelf->ShownActionsMask, -1);
    // One more than the mask has bits, so that the last action wraps around.
    for (int i = 0; i < 33; ++i)
        AddShownAction(shelf);
    // Actions 0 and 1 are hidden; action 32 sets bit 0 again.
    shelf->GetAction(0)->SetNPCOnly(true);
    shelf->GetAction(1)->SetForceDisabled(true);
    Focus();
    shelf->RefreshContextMenu(true, false);
    // Only bit 1 is clear. Bit 0 is set although action 0 is hidden, because 32 modulo 32 is 0; a
    // set bit alone therefore does not prove that the action of that number is shown.
    EXPECT_EQ(shelf->ShownActionsMask, ~int32_t(2));
    EXPECT_EQ(shelf->GetAction(1)->GetAvailabilityState(), uint32_t(QVOstrakItemAction::AVAILABILITY_HIDDEN));
    EXPECT_EQ(shelf->GetAction(2)->GetAvailabilityState(), 0u);

    // Disabled actions are hidden unless they are shown disabled.
    ASSERT_EQ(gLua.Execute("function MenuAction:IsEnabled(user) return false end"), 1);
    shelf->GetAction(2)->SetVisibleWhenDisabled(true);
    shelf->RefreshContextMenu(false, false);
    // All actions are now disabled and only action 2 may be shown that way, so the mask is 1
    // shifted by 2.
    EXPECT_EQ(shelf->ShownActionsMask, 4);
    EXPECT_EQ(shelf->GetAction(2)->GetAvailabilityState(), uint32_t(QVOstrakItemAction::AVAILABILITY_DISABLED));
    // Removing actions rebuilds the menu.
    shelf->RemoveAction(NameString("menuaction"));
    EXPECT_EQ(shelf->GetActionCount(), 33);  // dropped at the next update
    // The removed actions still count above, but the menu already leaves them out. Nobody can
    // press one while it waits for the update that drops it.
    EXPECT_EQ(shelf->ShownActionsMask, 0);
    shelf->Update();
    EXPECT_EQ(shelf->GetActionCount(), 0);
    shelf->HideContextMenu();
    // Hiding returns the mask to its starting value, so the next refresh sees a change and builds
    // the menu again.
    EXPECT_EQ(shelf->ShownActionsMask, -1);
}

TEST_F(OstrakItemContextMenuTest, OneSidedItemsShowTheirActionsOnlyOnThatSideWhileScavenging)
{
    OstrakItemEntity* door = Make(ItemTemplate, 5.0f);
    // The first three fields are the input, and shown is the expected answer.
    struct Case
    {
        bool left, right, scavenge;
        float dwellerX;  // world x; the door stands at 5
        bool dweller, shown;
    };
    // With both sides open the item is shown, with neither it is hidden, even outside scavenging.
    // A door open only from the right is shown to a dweller at 0 in the shelter. While scavenging
    // it is hidden at 4, left of the door at 5, and shown at 6.
    const Case cases[] = {
        {true, true, true, 0.0f, true, true},    {false, false, false, 0.0f, true, false},
        {false, true, false, 0.0f, true, true},  {false, true, true, 4.0f, true, false},
        {false, true, true, 6.0f, true, true},   {true, false, true, 4.0f, true, true},
        {true, false, true, 6.0f, true, false},  {false, true, true, 6.0f, false, false},
    };
    for (const Case& c : cases)
    {
        door->SetAccessibleFromLeft(c.left);
        door->SetAccessibleFromRight(c.right);
        Matrix placement = Matrix::ONE;
        placement.v[3] = Vector(c.dwellerX, 0.0f, 0.0f, 1.0f);
        Dweller->SetGlobalLocationMatrix(placement);
        // Without a user the answer is no, even when the side would fit.
        EXPECT_EQ(door->AreActionsAccessibleTo(c.dweller ? Dweller : nullptr, c.scavenge), c.shown)
            << c.left << c.right << c.scavenge << c.dwellerX;
    }
}

TEST_F(OstrakItemContextMenuTest, ThePeriodicRefreshTakesTenMenusInTurnAndDropsDeadOnes)
{
    std::vector<OstrakItemEntity*> items;
    for (int i = 0; i < 25; ++i)
    {
        // Each item gets exactly one action, so the number of IsEnabled calls equals the number of
        // menus refreshed.
        items.push_back(Make(ItemTemplate, float(i)));
        AddShownAction(items.back());
    }
    Focus();
    // Adding actions asks nothing of the scripts; only a refresh does.
    ASSERT_EQ(EnabledCalls(), 0);
    // Ten of 25 are done first. Items 10 and 11 are then destroyed, and the second call still
    // refreshes ten live ones while the list shrinks to 23. The third call does the remaining 3
    // and stops at the end of the list without starting over. The fourth begins again from the
    // front.
    const struct
    {
        int destroyBefore[2];  // indices into items, -1 for none
        int refreshed;
        int listSize;
    } steps[] = {{{-1, -1}, 10, 25}, {{10, 11}, 10, 23}, {{-1, -1}, 3, 23}, {{-1, -1}, 10, 23}};
    for (const auto& step : steps)
    {
        // The entities are destroyed without telling the list, so the refresh itself has to notice
        // the dead entries.
        for (int index : step.destroyBefore)
            if (index >= 0)
                gEntityManager.DestroyEntity(items[index]);
        const int before = EnabledCalls();
        OstrakItemEntity::RefreshSomeContextMenus();
        EXPECT_EQ(EnabledCalls() - before, step.refreshed);
        EXPECT_EQ(OstrakItemEntity::GetRefreshList().Size(), step.listSize);
    }
}

TEST_F(OstrakItemContextMenuTest, APressSendsTheFocusedDwellerToUseTheAction)
{
    OstrakItemEntity* stove = Make(ItemTemplate, 3.0f);
    QVOstrakItemAction* cook = AddShownAction(stove);
    QVOstrakItemAction* hatch = AddShownAction(stove);
    // An arbitrary number that should come back in the request's ThroughAction field.
    cook->SetActionType(7);
    // The tag turns presses on this action into nothing, although it is shown.
    hatch->AddTag("IgnoreClicks");

    stove->UseAction(0, false);  // nobody has the focus
    EXPECT_TRUE(gHeard.empty());
    Focus();
    // Now there is a dweller in focus, so the silence is due to the tag alone.
    stove->UseAction(1, true);
    EXPECT_TRUE(gHeard.empty());
    const struct
    {
        // The dweller runs if either the press or the action asks for it.
        bool forced, actionRuns, run;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases)
    {
        gHeard.clear();
        cook->SetIsDwellerForcedToRun(c.actionRuns);
        stove->UseAction(0, c.forced);
        ASSERT_EQ(gHeard.size(), 1u);
        const OstrakItemUseRequest& use = gHeard[0].Use;
        EXPECT_EQ(gHeard[0].Event, uint32_t(OSTRAK_EVENT_USEITEM));
        // The request names the item, the action and its index, so the receiver need not search
        // for any of them.
        EXPECT_EQ(use.Item, stove);
        EXPECT_EQ(use.Action, cook);
        EXPECT_EQ(use.ActionIndex, 0u);
        EXPECT_EQ(use.Run, c.run);
        EXPECT_EQ(use.ThroughAction, 7);
        EXPECT_EQ(use.StartInLoop, 0);
        EXPECT_FLOAT_EQ(use.StopTransform.v[3].x, 3.0f);  // no stop point: the stove's own place
    }
}

TEST_F(OstrakItemContextMenuTest, AnItemDestroyedByUseResetsItsUserAndGoesAtTheNextSceneStep)
{
    // Items waiting to be destroyed are queued in the scene, so one has to exist before the work
    // ends.
    OstrakScene::Create(NameString(), NameString());
    OstrakItemElementConfig can;
    can.Name = NameString("Can");
    // This is the link between entity and definition: the name fits the last part of the
    // template's name, "Items/Shelf".
    can.ShelterItemName = NameString("Shelf");
    can.DestroyOnUse = true;
    gOstrakItemConfig.Entries.Add(can);
    OstrakItemEntity* item = Make(ItemTemplate, 1.0f);
    // A safe pointer turns null when its entity is destroyed, which lets the test ask without
    // touching freed memory.
    SafePointer<OstrakItemEntity> alive(item);

    item->BeginWork(Dweller);
    item->EndWork(Dweller, false);
    // Begin and end together send the dweller a single event, the reset.
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].Event, uint32_t(OSTRAK_EVENT_RESET_DWELLER_STATE));
    // The item is only queued here. It must outlive EndWork, which is still running on it when the
    // decision is made.
    EXPECT_EQ(gOstrakScene->GetPendingKillCount(), 1);
    EXPECT_NE(alive.Get(), nullptr);
    gOstrakScene->Tick();
    EXPECT_EQ(alive.Get(), nullptr);
    EXPECT_EQ(gOstrakScene->GetPendingKillCount(), 0);
}

TEST_F(OstrakItemContextMenuTest, TheSharedStockIsAskedAndConsumedThroughTheItemsDefinitions)
{
    OstrakItemElementConfig food;
    food.Name = NameString("Food");
    food.Tags.Add(NameString("Edible"));
    OstrakItemElementConfigParameterInfluence filling;
    filling.Name = NameString("Hungry");
    filling.Value = -30.0f;
    food.Influences.Add(filling);
    gOstrakItemConfig.Entries.Add(food);
    OstrakItemElementConfig relic;
    relic.Name = NameString("Relic");
    gOstrakItemConfig.Entries.Add(relic);
    // A reference to the global stock itself, so what the dweller consumes shows up here directly.
    OstrakInventoryContainer& stock = gOstrakGlobalState.GlobalInventory;
    stock.AddItems(NameString("Food"), 3);
    // Added while its definition still exists, since AddItems would refuse an unknown name.
    stock.AddItems(NameString("Relic"), 1);
    gOstrakItemConfig.Entries.Remove(1);  // the relic's definition is gone since
    OstrakItemEntity* dweller = Dweller;

    // The relic tells the two questions apart: the count goes by what the stock holds and says 1,
    // while the check for presence also needs a definition and says no.
    const struct
    {
        const char* name;
        bool present;
        int count;
    } queries[] = {{"Food", true, 3}, {"Relic", false, 1}, {"Absent", false, 0}};
    for (const auto& q : queries)
    {
        EXPECT_EQ(dweller->CheckGlobalItem(NameString(q.name)), q.present) << q.name;
        EXPECT_EQ(dweller->CheckItem(NameString(q.name)), q.present) << q.name;  // in the shelter: the same stock
        EXPECT_EQ(dweller->GetGlobalItemCount(NameString(q.name)), q.count) << q.name;
    }
    EXPECT_TRUE(dweller->CheckItemWithTag(NameString("Food"), NameString("Edible")));
    EXPECT_FALSE(dweller->CheckItemWithTag(NameString("Food"), NameString("Drink")));
    // The tags belong to the definition, so a stocked item without one has none to match.
    EXPECT_FALSE(dweller->CheckItemWithTag(NameString("Relic"), NameString("Edible")));

    // A consumption is logged with what is left and what the item changed;
    // a refused one is not.
    dweller->SetParameterValue(NameString("Hungry"), OstrakItemEntity::KEEP_LEVEL, 40.0f);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(dweller->ConsumeGlobalItem(NameString("Food")));
    EXPECT_EQ(stock.GetItemCount(NameString("Food")), 2);
    // The food's influence of -30 takes 40 down to 10, the same two numbers that the log line has
    // to show.
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Hungry")), 10.0f);
    // One relic is in the stock, but without a definition there is nothing to activate, so the
    // call fails.
    EXPECT_FALSE(dweller->ConsumeGlobalItem(NameString("Relic")));
    EXPECT_FALSE(dweller->ConsumeGlobalItem(NameString("Absent")));
    // The exclusion is on the dweller, not on the item, and the refused unit stays in the stock.
    dweller->ExcludedItems.Add(NameString("Food"));
    EXPECT_FALSE(dweller->ConsumeGlobalItem(NameString("Food")));
    EXPECT_EQ(stock.GetItemCount(NameString("Food")), 2);
    // Pending console text has to be written out before the capture ends, or the line might be
    // missing from it.
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = std::string("Item consumed: ") + dweller->GetName().GetTextSafe() +
                             " uses one Food from the shelter's stock, 2 left; Hungry 40.00 -> 10.00\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The search goes on just past the start of the first hit, so it finds any second line. None
    // of the three refusals may leave one.
    EXPECT_EQ(log.find("Item consumed", log.find(line) + 1), std::string::npos) << log;
}

TEST_F(OstrakItemContextMenuTest, TradingAndStoryDataGoThroughTheComponentsAndScripts)
{
    OstrakItemEntity* trader = Make(ItemTemplate, 0.0f);
    // The trade events go to the trader's own components, not to those of the dweller, so the
    // trader needs a probe as well.
    trader->GetHost().AddComponent(new ListenerProbe());
    trader->StartTrading(Dweller);
    trader->StartNPCRequestTrading(Dweller);
    // The dweller's probe listens for the same events and writes to the same list; a count of two
    // shows that only the trader was told.
    ASSERT_EQ(gHeard.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(gHeard[i].Event, uint32_t(i == 0 ? OSTRAK_EVENT_TRADE : OSTRAK_EVENT_NPCREQUEST));
        EXPECT_EQ(gHeard[i].Trade.Partner, Dweller);
        // The address is compared, because the trade has to work on the shared stock and not on a
        // copy.
        EXPECT_EQ(gHeard[i].Trade.Inventory, &gOstrakGlobalState.GlobalInventory);  // in the shelter
    }

    // The probe is not subscribed to these two questions, so -1 and false are what comes back when
    // nobody answers.
    EXPECT_EQ(trader->GetComponentStoryTreasureEntitiesCount(2), -1);
    EXPECT_FALSE(trader->IsAnimBlocked(1));
    EXPECT_STREQ(trader->GetComponentStoryTreasureEntity(4, 1).GetTextSafe(), "Treasure4_1");

    // Scripts give the story text alone (its numbers and callback are
    // cleared), and add actions.
    trader->SetStoryString(NameString("Story/Old"), 4, 7, -2);
    gLua.PushEntity(trader);
    // lua_setglobal takes the pushed entity off the stack again, so nothing needs popping here.
    lua_setglobal(gLua.GetState(), "trader");
    ASSERT_EQ(gLua.Execute("trader:SetStoryString('Story/Letter')\n"
                           "story = trader:GetStoryString()\n"
                           "local action = trader:AddAction('MenuAction')\n"
                           "action:AddTag('Read')\n"
                           "tagged = trader:GetActionWithTag('Read') ~= nil\n"),
              1);
    EXPECT_STREQ(trader->GetStoryString().GetTextSafe(), "Story/Letter");
    EXPECT_EQ(trader->GetStoryFirstNumber(), 0);
    EXPECT_EQ(trader->GetStorySecondNumber(), 0);
    EXPECT_EQ(trader->GetStoryCallbackRef(), LUA_NOREF);
    lua_getglobal(gLua.GetState(), "tagged");
    // The script stored whether the action it had added was found by its tag.
    EXPECT_TRUE(lua_toboolean(gLua.GetState(), -1));
    lua_pop(gLua.GetState(), 1);
}

TEST_F(OstrakItemContextMenuTest, TheHudBuildsTheMenuWhoseButtonsSendTheDwellerAndBlendOut)
{
    PanelTest::MountedTemplates templates;
    ASSERT_TRUE(templates.Mount(PanelTest::CompiledItemActionRecipes()));
    // Taken before the HUD exists, so the same number at the end shows that the HUD, the menu and
    // the buttons have all been freed.
    const int live = UIElement::GetLiveElementCount();
    testing::internal::CaptureStderr();
    gHud = new OstrakHudScreen("UI/Test/ItemActionUI");
    testing::internal::GetCapturedStderr();
    // The hook is static and shared by all items, so the former one is kept and put back at the
    // end.
    OstrakHudScreen* (*savedHud)() = OstrakItemEntity::ContextMenuHud;
    OstrakItemEntity::ContextMenuHud = &TestHud;
    OstrakItemEntity* cupboard = Make(ItemTemplate, 4.0f);
    // An index without an action gives no button; the cupboard has no actions yet.
    EXPECT_EQ(gHud->CreateItemActionButton(cupboard, Vector(0, 0, 1, 1), 0), nullptr);

    QVOstrakItemAction* take = AddShownAction(cupboard);
    QVOstrakItemAction* hidden = AddShownAction(cupboard);
    QVOstrakItemAction* look = AddShownAction(cupboard);
    // The hidden action stands in the middle, so the position of a button and the index of its
    // action differ from there on.
    hidden->SetNPCOnly(true);
    look->SetButtonIndex(5);
    Focus();
    cupboard->RefreshContextMenu(true, true);
    UIElement* menu = cupboard->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    // Bits 0 and 2 are set for the first and third action, which makes 5.
    EXPECT_EQ(cupboard->ShownActionsMask, 5);
    ASSERT_NE(menu->FindElementByName("INACTIVE"), nullptr);
    EXPECT_FALSE(menu->FindElementByName("INACTIVE")->IsVisibleFlag());
    // Two shown buttons, paired in order with the shown actions.
    UIElement* first = cupboard->GetContextMenuButton(0);
    UIElement* second = cupboard->GetContextMenuButton(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cupboard->GetContextMenuButton(2), nullptr);
    EXPECT_EQ(take->GetButton(), first);
    // The hidden action takes no button, so the third action is paired with the second one.
    EXPECT_EQ(look->GetButton(), second);
    // The button carries the action's ButtonIndex of 5, which is neither its position nor the
    // index of the action.
    EXPECT_EQ(second->UserValue, 5u);
    DynArray<UIElement*> enabled;
    cupboard->CollectEnabledActionButtons(enabled, Dweller);
    EXPECT_EQ(enabled.Size(), 2);

    // A double click on the second button runs the dweller to the third action.
    UIEvent click;
    click.Type = UIEVENT_DOUBLECLICK;
    click.Target = second;
    second->NotifyListeners(click, UIEVENT_DOUBLECLICK);
    ASSERT_EQ(gHeard.size(), 1u);
    // The press is traced back to action 2, not to the button's position 1 or its user value 5.
    EXPECT_EQ(gHeard[0].Use.ActionIndex, 2u);
    EXPECT_TRUE(gHeard[0].Use.Run);

    cupboard->HideContextMenu();
    EXPECT_EQ(cupboard->GetContextMenu(), nullptr);
    EXPECT_EQ(cupboard->ShownActionsMask, -1);
    // The cupboard has let go of the menu, but the element itself lives on while it blends out, so
    // its name can still be read.
    EXPECT_STREQ(menu->GetName().GetTextSafe(), "ContextMenuUI");
    // The hook goes back before the HUD is released, so no item can be handed a HUD that is gone.
    OstrakItemEntity::ContextMenuHud = savedHud;
    gHud->Release();
    gHud = nullptr;
    // Released elements wait in a list until this call, so the count below is only right after it.
    UIElement::ReleasePendingDeletion();
    EXPECT_EQ(UIElement::GetLiveElementCount(), live);
}

TEST_F(OstrakItemContextMenuTest, AnActionWithoutAScriptClassRebuildsTheMenuOnlyOnChange)
{
    PanelTest::MountedTemplates templates;
    ASSERT_TRUE(templates.Mount(PanelTest::CompiledItemActionRecipes()));
    testing::internal::CaptureStderr();
    gHud = new OstrakHudScreen("UI/Test/ItemActionUI");
    testing::internal::GetCapturedStderr();
    OstrakHudScreen* (*savedHud)() = OstrakItemEntity::ContextMenuHud;
    OstrakItemEntity::ContextMenuHud = &TestHud;
    OstrakItemEntity* cupboard = Make(ItemTemplate, 4.0f);
    AddShownAction(cupboard);
    cupboard->AddAction("NoSuchItemAction")->SetVisibleInContextMenu(true);
    Focus();
    // Counts every place where the text occurs in the log, so a message repeated at each refresh
    // would show up as a larger number.
    auto count = [](const std::string& text, const char* what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    testing::internal::CaptureStderr();
    cupboard->RefreshContextMenu(true, false);
    UIElement* built = cupboard->GetContextMenu();
    // Refreshes again with nothing changed, as would happen frame after frame in play.
    for (int frame = 0; frame < 20; ++frame)
        cupboard->RefreshContextMenu(false, false);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(built, nullptr);
    // The same pointer as after the first refresh shows that the menu was kept and not replaced by
    // an equal one.
    EXPECT_EQ(cupboard->GetContextMenu(), built);
    // The class is missing: said once; its action stays hidden, and the
    // menu of the other action is built once, not at every refresh.
    EXPECT_EQ(count(log, "Unknown LUA class NoSuchItemAction"), 1) << log;
    EXPECT_LE(count(log, "Context menu of"), 1) << log;
    // Only the first action is shown; the one without a class sets no bit.
    EXPECT_EQ(cupboard->ShownActionsMask, 1);
    EXPECT_EQ(cupboard->GetAction(1)->GetAvailabilityState(), uint32_t(QVOstrakItemAction::AVAILABILITY_HIDDEN));
    // A change of what the dweller may do still rebuilds it.
    cupboard->GetAction(0)->SetVisibleWhenDisabled(true);
    ASSERT_EQ(gLua.Execute("function MenuAction:IsEnabled(user) return false end"), 1);
    // A new capture starts here, so the count below leaves out the message from the first build.
    testing::internal::CaptureStderr();
    cupboard->RefreshContextMenu(false, false);
    // Repeated to show that one change causes one rebuild. Action 0 stays shown, now as disabled,
    // so its bit in the mask is the same as before; the mask alone would not reveal the change.
    cupboard->RefreshContextMenu(false, false);
    EXPECT_EQ(count(testing::internal::GetCapturedStderr(), "Context menu of"), 1);
    EXPECT_EQ(cupboard->GetAction(0)->GetAvailabilityState(), uint32_t(QVOstrakItemAction::AVAILABILITY_DISABLED));

    // The menu is hidden while the HUD still exists, since its elements belong to the HUD that is
    // released next.
    cupboard->HideContextMenu();
    OstrakItemEntity::ContextMenuHud = savedHud;
    gHud->Release();
    gHud = nullptr;
    UIElement::ReleasePendingDeletion();
}
