/*
 * Checks the crafting calls of an item entity from C++ and from Lua, comparing what it answers
 * when nothing handles its crafting events with what it answers when a component does. A stub
 * component fills in the record passed with an event, and a helper turns each call's result into
 * text so one table can drive many calls. Other cases look up icons in the global item
 * configuration and crafters in the global consumable registry. Both are shared by all tests here,
 * so the fixture empties them before and after each one.
 */
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "LuaPackages/LuaBindings.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakCraftingComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

// A workbench's answering component: writes fixed answers into every
// crafting record and remembers what it was asked.
namespace
{
// Each fixed answer differs from what the entity returns with no component, for example false
// where the default is true. An answer that failed to get through would therefore show up as a
// mismatch.
class AnsweringCrafter : public OstrakComponent
{
public:
    AnsweringCrafter()
    {
        // Every id with a case in HandleEvent is also listed here. The interrupted, cancel and
        // tick events have no case, so all they leave behind is their entry in Log.
        for (uint32_t id :
             {uint32_t(OSTRAK_EVENT_BEGINORCONTINUECRAFTING), uint32_t(OSTRAK_EVENT_BEGINORCONTINUEUPGRADING),
              uint32_t(OSTRAK_EVENT_GETCRAFTINGPROGRESS), uint32_t(OSTRAK_EVENT_ISUSINGCRAFTERENABLED),
              uint32_t(OSTRAK_EVENT_ISUPGRADEENABLED), uint32_t(OSTRAK_EVENT_ISTAKINGCRAFTEDITEMSENABLED),
              uint32_t(OSTRAK_EVENT_CRAFTINGINTERRUPTED), uint32_t(OSTRAK_EVENT_CANCELCRAFTING),
              uint32_t(OSTRAK_EVENT_TICKCRAFTING), uint32_t(OSTRAK_EVENT_TAKECRAFTEDITEMS),
              uint32_t(OSTRAK_EVENT_CANTAKECRAFTEDITEMS), uint32_t(OSTRAK_EVENT_GETCONSUMETIMEOFRISTCRAFTEDITEM),
              uint32_t(OSTRAK_EVENT_GETNAMEOFRISTCRAFTEDITEM), uint32_t(OSTRAK_EVENT_CANCRAFTANYTHING),
              uint32_t(OSTRAK_EVENT_CANCANCELCRAFTING), uint32_t(OSTRAK_EVENT_GETCOMPONENT_ICONINDEX),
              uint32_t(OSTRAK_EVENT_GETCOMPONENT_ICONTEXTURENAME)})
            EventList.Add(id);
    }
    // The id alone decides which record type data is cast to, and static_cast does not check it. A
    // case paired with the wrong record would write into unrelated memory, so the two must change
    // together.
    void HandleEvent(OstrakComponentHost* host, uint32_t id, void* data, void* result) override
    {
        (void)host;
        (void)result;
        // Logged before the switch, so events without a case are recorded too. The comma goes in
        // front of every id but the first, giving text like "a,b,c" that a test can compare whole.
        Log += std::string(Log.empty() ? "" : ",") + std::to_string(id);
        switch (id)
        {
        case OSTRAK_EVENT_BEGINORCONTINUECRAFTING:
        case OSTRAK_EVENT_BEGINORCONTINUEUPGRADING:
            LastUser = static_cast<OstrakCraftingContinueRequest*>(data)->Operator;
            static_cast<OstrakCraftingContinueRequest*>(data)->Allowed = false;
            break;
        // One record carries both values, which lets this single case serve the progress number
        // and the undetermined flag.
        case OSTRAK_EVENT_GETCRAFTINGPROGRESS:
            static_cast<OstrakCraftingProgress*>(data)->Progress = 0.25f;
            static_cast<OstrakCraftingProgress*>(data)->Undetermined = true;
            break;
        case OSTRAK_EVENT_ISUSINGCRAFTERENABLED:
        case OSTRAK_EVENT_ISUPGRADEENABLED:
            static_cast<OstrakCraftingEnabled*>(data)->Result = false;
            break;
        case OSTRAK_EVENT_ISTAKINGCRAFTEDITEMSENABLED:
            static_cast<OstrakCraftingEnabled*>(data)->Result = true;
            break;
        case OSTRAK_EVENT_TAKECRAFTEDITEMS:
            LastUser = static_cast<OstrakCraftingTake*>(data)->User;
            break;
        case OSTRAK_EVENT_CANTAKECRAFTEDITEMS:
            static_cast<OstrakCraftingCanTake*>(data)->Result = true;
            break;
        case OSTRAK_EVENT_GETCONSUMETIMEOFRISTCRAFTEDITEM:
            static_cast<OstrakCraftedItemConsumeTime*>(data)->Time = 90.0f;
            break;
        case OSTRAK_EVENT_GETNAMEOFRISTCRAFTEDITEM:
            static_cast<OstrakCraftedItemName*>(data)->Name = NameString("Stew");
            break;
        case OSTRAK_EVENT_CANCRAFTANYTHING:
        case OSTRAK_EVENT_CANCANCELCRAFTING:
            static_cast<OstrakCraftingQuery*>(data)->Result = true;
            break;
        case OSTRAK_EVENT_GETCOMPONENT_ICONINDEX:
        {
            // Result is a pointer inside the record, so the answer is written through it. Adding
            // the index to 100 proves that the caller's index arrived: 3 gives 103 and 0 gives
            // 100.
            OstrakCraftingComponentIconIndex* query = static_cast<OstrakCraftingComponentIconIndex*>(data);
            *query->Result = 100 + query->Index;
            break;
        }
        case OSTRAK_EVENT_GETCOMPONENT_ICONTEXTURENAME:
            *static_cast<OstrakCraftingComponentIconTexture*>(data)->Result = NameString("Icons/Parts");
            break;
        }
    }
    std::string Log;
    // Written only by the two continue events and the take event; the other events leave the
    // previous value in place.
    Entity* LastUser = nullptr;
};

// Every crafting answer, without a component (the defaults) and with one.
struct CraftingAnswer
{
    // Must match one of the names compared in Ask exactly.
    const char* Operation;
    std::string Without;
    std::string With;
};

// Runs the call named by operation and returns its result as text. Floats pass through
// std::to_string, which prints six decimals, so 0.25 becomes "0.250000" and the table has to spell
// it that way.
std::string Ask(OstrakItemEntity& item, const std::string& operation, Entity* user)
{
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    if (operation == "ContinueCrafting")
        return b(item.ContinueCrafting(user));
    if (operation == "ContinueUpgrading")
        return b(item.ContinueUpgrading(user));
    if (operation == "GetCraftingProgress")
        return std::to_string(item.GetCraftingProgress());
    if (operation == "IsCraftingProgressUndetermined")
        return b(item.IsCraftingProgressUndetermined());
    if (operation == "IsUsingCrafterEnabled")
        return b(item.IsUsingCrafterEnabled(user));
    if (operation == "IsUpgradingEnabled")
        return b(item.IsUpgradingEnabled(user));
    if (operation == "IsTakingCraftedItemsEnabled")
        return b(item.IsTakingCraftedItemsEnabled());
    if (operation == "CanTakeCraftedItems")
        return b(item.CanTakeCraftedItems(user));
    if (operation == "GetConsumeTimeOfFirstCraftedItem")
        return std::to_string(item.GetConsumeTimeOfFirstCraftedItem());
    if (operation == "GetNameOfFirstCraftedItem")
        return item.GetNameOfFirstCraftedItem().GetTextSafe();
    if (operation == "CanCraftAnything")
        return b(item.CanCraftAnything(user));
    if (operation == "CanCancelCrafting")
        return b(item.CanCancelCrafting(user));
    // The fixed index 3 is what makes the table expect 103 once the stub answers.
    if (operation == "GetComponentIconIndex")
        return std::to_string(item.GetComponentIconIndex(3));
    if (operation == "GetComponentIconTextureName")
        return item.GetComponentIconTextureName(3).GetTextSafe();
    if (operation == "GetCraftedItemIconIndex")
        return std::to_string(item.GetCraftedItemIconIndex());
    if (operation == "GetCraftedItemIconTextureName")
        return item.GetCraftedItemIconTextureName().GetTextSafe();
    // No row expects this text, so a misspelt operation name fails its comparison instead of
    // passing unnoticed.
    return "?";
}
}  // namespace

class OstrakItemCraftingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Output written to stderr during start-up is captured and dropped to keep the test log
        // readable. GoogleTest allows one stderr capture at a time, so each must be ended before
        // another begins.
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        // Needs the Lua state, so it has to come after gLua.Init().
        LuaBindings::OpenGame(gLua.GetState());
        ItemTemplate.SetName("Items/Workbench");
        gOstrakItemConfig.Clear();
        CraftedItemRegistry::ClearCrafterConsumables();
    }
    // Entities are cleared while the Lua state is still open and ItemTemplate still exists; the
    // state is closed only after the scene is destroyed.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        OstrakScene::Destroy();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gOstrakItemConfig.Clear();
        CraftedItemRegistry::ClearCrafterConsumables();
    }
    // Creates an entity from the shared template at the identity matrix. Tests do not delete the
    // result; the entity manager is cleared in TearDown. The cast is unchecked and relies on the
    // template producing this entity type.
    OstrakItemEntity* Make()
    {
        return static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
    }
    OstrakItemEntityTemplate ItemTemplate;
};

TEST_F(OstrakItemCraftingTest, EveryOperationAnswersItsDefaultOrTheComponentsAnswer)
{
    const CraftingAnswer answers[] = {
        {"ContinueCrafting", "true", "false"},
        {"ContinueUpgrading", "true", "false"},
        {"GetCraftingProgress", "-1.000000", "0.250000"},
        {"IsCraftingProgressUndetermined", "false", "true"},
        {"IsUsingCrafterEnabled", "true", "false"},
        {"IsUpgradingEnabled", "true", "false"},
        {"IsTakingCraftedItemsEnabled", "false", "true"},
        {"CanTakeCraftedItems", "false", "true"},
        {"GetConsumeTimeOfFirstCraftedItem", "0.000000", "90.000000"},
        {"GetNameOfFirstCraftedItem", "", "Stew"},
        {"CanCraftAnything", "false", "true"},
        {"CanCancelCrafting", "false", "true"},
        {"GetComponentIconIndex", "-1", "103"},
        {"GetComponentIconTextureName", "", "Icons/Parts"},
        // The component holds no crafted item: no icon.
        {"GetCraftedItemIconIndex", "-1", "-1"},
        {"GetCraftedItemIconTextureName", "", ""},
    };
    OstrakItemEntity* bench = Make();
    OstrakItemEntity* user = Make();
    // Has to run before the stub is attached, since afterwards the same calls no longer give their
    // defaults.
    for (const CraftingAnswer& a : answers)
        EXPECT_EQ(Ask(*bench, a.Operation, user), a.Without) << a.Operation << " without a component";

    // The crafting component sits on a child entity: the events reach it.
    OstrakItemEntity* part = Make();
    AnsweringCrafter* crafter = new AnsweringCrafter();
    part->GetHost().AddComponent(crafter);
    bench->GetHost().AddChildHost(&part->GetHost());
    for (const CraftingAnswer& a : answers)
        EXPECT_EQ(Ask(*bench, a.Operation, user), a.With) << a.Operation << " with a component";
    // Of the calls made by Ask, only ContinueCrafting and ContinueUpgrading set LastUser, so this
    // shows that the user passed to the entity reaches the component.
    EXPECT_EQ(crafter->LastUser, user);

    // The loop above filled the log, so it is emptied to leave just the next four calls. Comparing
    // the whole string then checks that each sends exactly one event, in call order.
    crafter->Log.clear();
    bench->OnCraftingInterrupted();
    bench->CancelCrafting();
    bench->TickCrafting();
    bench->TakeCraftedItems(nullptr);
    EXPECT_EQ(crafter->Log, std::to_string(OSTRAK_EVENT_CRAFTINGINTERRUPTED) + "," +
                                std::to_string(OSTRAK_EVENT_CANCELCRAFTING) + "," +
                                std::to_string(OSTRAK_EVENT_TICKCRAFTING) + "," +
                                std::to_string(OSTRAK_EVENT_TAKECRAFTEDITEMS));
    // LastUser held user before, so null here means TakeCraftedItems passed its null argument on
    // to the component.
    EXPECT_EQ(crafter->LastUser, nullptr);
    // Unlinks the two entities before TearDown clears them.
    bench->GetHost().RemoveChildHost(&part->GetHost());
}

TEST_F(OstrakItemCraftingTest, IconsComeFromTheItemDefinitions)
{
    OstrakItemEntity* bench = Make();
    // The configuration is still empty here, which gives the "no icon" answers: -1 and an empty
    // name.
    EXPECT_EQ(bench->GetUseCrafterItemIconIndex(), -1);
    EXPECT_STREQ(bench->GetUseCrafterItemIconTextureName().GetTextSafe(), "");

    OstrakItemElementConfig workbench;
    workbench.Name = NameString("Workbench");
    // This ties the entry to the bench: it holds the entity's full template name, while Name is a
    // separate key.
    workbench.ShelterItemName = NameString(bench->GetTemplateFullName(false));
    workbench.UseCrafterIconIndex = 7;
    workbench.UseCrafterIconTextureName = NameString("Icons/Bench");
    OstrakItemElementConfig stew;
    // The stew entry has no shelter item name; it is matched through the name of the crafted item
    // added below.
    stew.Name = NameString("Stew");
    stew.TakeCraftedIconIndex = 12;
    stew.TakeCraftedIconTextureName = NameString("Icons/Food");
    gOstrakItemConfig.Entries.Add(workbench);
    gOstrakItemConfig.Entries.Add(stew);
    EXPECT_EQ(bench->GetUseCrafterItemIconIndex(), 7);
    EXPECT_STREQ(bench->GetUseCrafterItemIconTextureName().GetTextSafe(), "Icons/Bench");

    // The real component is used here because the crafted item's icon depends on the items it
    // holds, which the stub does not have.
    OstrakCraftingComponent* crafting = new OstrakCraftingComponent();
    bench->GetHost().AddComponent(crafting);
    crafting->CraftedItems.AddItems(NameString("Stew"), 1);
    EXPECT_EQ(bench->GetCraftedItemIconIndex(), 12);
    EXPECT_STREQ(bench->GetCraftedItemIconTextureName().GetTextSafe(), "Icons/Food");
}

TEST_F(OstrakItemCraftingTest, TheCrafterListedFirstWithAUnitIsFound)
{
    OstrakItemEntity* first = Make();
    OstrakItemEntity* second = Make();
    const NameString fuel("Fuel");
    EXPECT_EQ(OstrakItemEntity::GetCrafterWithCrafterConsumable(fuel), nullptr);
    // second is registered for Fuel ahead of first although it was created later, so the lookup
    // below must follow registration order, not creation order.
    CraftedItemRegistry::AddCrafterConsumable(NameString("Water"), second);
    CraftedItemRegistry::AddCrafterConsumable(fuel, second);
    CraftedItemRegistry::AddCrafterConsumable(fuel, first);
    EXPECT_EQ(OstrakItemEntity::GetCrafterWithCrafterConsumable(fuel), second);
    EXPECT_EQ(OstrakItemEntity::GetCrafterWithCrafterConsumable(NameString("Water")), second);
    // Removes second under both names. Fuel then falls to first, while Water has no crafter left
    // and gives null.
    CraftedItemRegistry::RemoveCrafterConsumables(second);
    EXPECT_EQ(OstrakItemEntity::GetCrafterWithCrafterConsumable(fuel), first);
    EXPECT_EQ(OstrakItemEntity::GetCrafterWithCrafterConsumable(NameString("Water")), nullptr);
}

TEST_F(OstrakItemCraftingTest, ScriptsAskTheWorkbenchThroughItsClass)
{
    OstrakItemEntity* bench = Make();
    OstrakItemEntity* still = Make();
    gLua.PushEntity(bench);
    lua_setglobal(gLua.GetState(), "bench");
    // Joins six answers into one global string, with brackets around the names so that an empty
    // one shows as []. The crafter lookup is reduced to true or false by comparing it with nil.
    const char* script = "seen = tostring(bench:ContinueCrafting(nil)) .. ' ' .. bench:GetCraftingProgress() .. ' ' ..\n"
                         "       '[' .. bench:GetNameOfFirstCraftedItem() .. '] ' .. bench:GetComponentIconIndex(0) ..\n"
                         "       ' [' .. bench:GetComponentIconTextureName(0) .. '] ' ..\n"
                         "       tostring(bench:GetCrafterWithCrafterConsumable('Fuel') ~= nil)\n";
    ASSERT_EQ(gLua.Execute(script), 1);
    lua_getglobal(gLua.GetState(), "seen");
    // Lua formats the numbers itself, hence -1 here rather than the -1.000000 of the C++ table.
    // The returned pointer belongs to the value on the Lua stack, so it is read before the pop.
    EXPECT_STREQ(lua_tostring(gLua.GetState(), -1), "true -1 [] -1 [] false");
    lua_pop(gLua.GetState(), 1);

    // Attached directly to the bench this time, not to a child. The same script then runs again
    // and overwrites seen.
    bench->GetHost().AddComponent(new AnsweringCrafter());
    CraftedItemRegistry::AddCrafterConsumable(NameString("Fuel"), still);
    ASSERT_EQ(gLua.Execute(script), 1);
    lua_getglobal(gLua.GetState(), "seen");
    // Index 0 gives 100 + 0 = 100, and the final true comes from still being registered for Fuel,
    // not from the stub.
    EXPECT_STREQ(lua_tostring(gLua.GetState(), -1), "false 0.25 [Stew] 100 [Icons/Parts] true");
    lua_pop(gLua.GetState(), 1);
}
