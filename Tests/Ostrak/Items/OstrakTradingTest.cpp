/*
 * Checks trader configuration, pricing, stocking, side trading and the trade screen's events, with
 * many expectations taken from a separate Python model or from sums small enough to do by hand.
 * Configuration tests mount a directory written by the model and compare decoded fields, warnings
 * and bytes. Scene tests start a small world, add a trading component to an entity and drive it
 * through host events or direct calls, then look at containers, blackboard, diary and Lua results.
 * Both fixtures rewrite global tables, so each clears them in TearDown, and the scene fixture also
 * restores the random seed and string manager. Order matters in the scene tests: a trader record
 * must exist before demands or offers are added, and accepted items must be rebuilt after a new
 * demand.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Core/ClassFactory.h"
#include "Core/FileSystem.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Items/OstrakTradingComponent.h"
#include "Ostrak/Items/OstrakTradingConfig.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
using TestSupport::Stderr;

// Run with a subcommand as its first argument: "config" writes files under a given directory,
// while "stock" and "prices" print results that the tests parse from the returned output.
const char* const Model = "ostrak_trading_model.py";

// Value is the base price that trader multipliers act on, and hp the full HP a worn unit is
// measured against. The stock offers in these tests ask for at most 5 units, which stays below the
// stack size of 10.
OstrakItemElementConfig MakeItem(const char* name, float value, float hp = -1.0f)
{
    OstrakItemElementConfig item;
    item.Name = NameString(name);
    item.Value = value;
    item.HP = hp;
    item.StackSize = 10;
    return item;
}

// Overlapping matches count, because the search resumes one character after the last hit: "aa" is
// found twice in "aaa". The warning texts searched for here cannot overlap themselves, so the
// result is the number of messages.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// ---------------------------------------------------------------------------
// The configuration file

class OstrakTradingConfigTest : public testing::Test
{
protected:
    // The item table is filled before anything is loaded, because loading a trading table compares
    // its item names with it. Names outside these three, such as Ghost and Missing, are the ones
    // that must be reported.
    void SetUp() override
    {
        gOstrakItemConfig.Clear();
        for (const char* name : {"Water", "Wood", "Meds"})
            gOstrakItemConfig.Entries.Add(MakeItem(name, 1.0f));
        Root = TestSupport::MakeTempDir("ostraktrading");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        const std::string out = TestSupport::RunTestScript(Model, "config " + Root, &status);
        ASSERT_EQ(status, 0) << out;
        // Earlier mounts are dropped first, so that the configuration can come from no directory
        // but the one the model has just written.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/common").c_str()));
    }
    void TearDown() override
    {
        // Unmounting comes before the removal of the tree, so no mount is left pointing at a
        // deleted directory.
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
        gOstrakItemConfig.Clear();
    }
    std::string Root;
};

TEST_F(OstrakTradingConfigTest, AFileOfAnIndependentWriterLoadsWarnsOnceAndWritesBackTheSameBytes)
{
    OstrakTradingConfig config;
    int loaded = 0;
    // The helper runs the lambda and hands back what was written to stderr meanwhile; the load
    // result leaves through the captured variable.
    const std::string log = Stderr([&] { loaded = config.Load(); });
    ASSERT_EQ(loaded, 1) << log;
    ASSERT_EQ(config.Entries.Size(), 2);

    const OstrakTraderConfig& t = config.Entries[0];
    EXPECT_EQ(t.BarColor, 64u);
    EXPECT_STREQ(t.Name.GetText(), "Scrapper");
    EXPECT_STREQ(t.StringName.GetText(), "Traders/Scrapper");
    EXPECT_FALSE(t.AcceptsAllItems);
    // Exact comparison is intended. 0.9 has no exact binary form, so this holds only if the value
    // was stored and read as the same nearest single-precision number.
    EXPECT_EQ(t.MinSellValueMultiplier, 0.9f);
    EXPECT_EQ(t.MaxSellValueMultiplier, 1.25f);
    EXPECT_STREQ(t.GreetingsSpeech.GetText(), "Trade/Hello");
    EXPECT_STREQ(t.NoPlayerOfferSpeech.GetText(), "Trade/NoPay");
    EXPECT_EQ(t.DailySellingValue, 12.5f);
    EXPECT_EQ(t.DailyGainedItemsValuePercentage, 0.25f);
    ASSERT_EQ(t.OfferedItems.Size(), 2);
    EXPECT_EQ(t.OfferedItems[0].MinQuantity, 2u);
    EXPECT_EQ(t.OfferedItems[0].MaxQuantity, 5u);
    EXPECT_EQ(t.OfferedItems[0].ValueMultiplier, 1.5f);
    ASSERT_EQ(t.AcceptedItems.Size(), 3);
    EXPECT_TRUE(t.AcceptedItems[2].Important);
    EXPECT_EQ(t.ExcludedFromOfferItems.Size(), 2);
    ASSERT_EQ(t.OfferGrades.Size(), 3);
    // A negative grade and a negative threshold show that both fields keep their sign through the
    // file.
    EXPECT_EQ(t.OfferGrades[0].Grade, -1);
    EXPECT_EQ(t.OfferGrades[0].Treshold, -10);
    EXPECT_STREQ(t.OfferGrades[2].Speech.GetText(), "Grade/Good");
    EXPECT_TRUE(config.Entries[1].AcceptsAllItems);

    // Missing items stay listed; each is told once, though the load decodes twice.
    EXPECT_EQ(Count(log, "WARNING! Trader [Scrapper] offers non-existing item: [Ghost]"), 1u) << log;
    EXPECT_EQ(Count(log, "WARNING! Trader [Scrapper] demands non-existing item: [Missing]"), 1u) << log;
    // The total of two rules out further trader warnings, from this trader or the second one.
    EXPECT_EQ(Count(log, "WARNING! Trader"), 2u) << log;
    EXPECT_STREQ(t.OfferedItems[1].Name.GetText(), "Ghost");
    EXPECT_STREQ(t.AcceptedItems[1].Name.GetText(), "Missing");

    const std::string file = TestSupport::ReadFile(Root + "/common/OstrakTradingConfig.bin");
    // With a null buffer the call reports the number of bytes needed; the second call fills a
    // buffer of that size and must report the same number. The first 4 bytes of the file are not
    // part of this payload, hence the substr, which would throw on a file shorter than that.
    const uint32_t size = config.SolidSerialize(nullptr, 0);
    std::string written(size, '\0');
    ASSERT_EQ(config.SolidSerialize(&written[0], 0), size);
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(written, file.substr(4));

    // A reload replaces the entries.
    Stderr([&] { loaded = config.Load(); });
    // If loading appended to the object instead, the 2 entries already present would make this 4.
    EXPECT_EQ(config.Entries.Size(), 2);
    config.Clear();
    EXPECT_EQ(config.Entries.Size(), 0);
}

// The data compiler makes its copy by class name and reads the XML source
// long before any item table is loaded: that copy must not call the items it
// names missing (the game's own table checks them once the items are in).
TEST_F(OstrakTradingConfigTest, ACopyMadeByClassNameReadsItsSourceWithoutCheckingItems)
{
    // SetUp has put Water into the table. Clearing it makes both names in the XML missing, so
    // silence from the first read cannot come from an item that happens to exist.
    gOstrakItemConfig.Clear();
    TiXmlDocument doc;
    doc.Parse("<Object Class=\"OstrakTradingConfig\"><Properties ClassName=\"OstrakTradingConfig\">"
              "<Prop Name=\"Entries\"><Entry><Properties ClassName=\"OstrakTraderConfig\">"
              "<Prop Name=\"Name\" Value=\"SampleTrader\" />"
              "<Prop Name=\"OfferedItems\"><Entry><Properties ClassName=\"OstrakTraderItemOfferConfig\">"
              "<Prop Name=\"Name\" Value=\"Water\" /></Properties></Entry></Prop>"
              "<Prop Name=\"AcceptedItems\"><Entry><Properties ClassName=\"OstrakTraderItemDemandConfig\">"
              "<Prop Name=\"Name\" Value=\"Knife\" /></Properties></Entry></Prop>"
              "</Properties></Entry></Prop></Properties></Object>");
    ASSERT_NE(doc.RootElement(), nullptr);
    // The factory returns a base pointer that the unique_ptr now owns. The later static_cast to
    // the trading table is valid because the object was requested by that class name.
    std::unique_ptr<RTTIPropertiesBase> object(ClassFactory::CreateObject("OstrakTradingConfig"));
    ASSERT_NE(object, nullptr);
    const std::string log = Stderr([&] { object->ReadXML(doc.RootElement(), 0); });
    EXPECT_EQ(log.find("non-existing"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
    const OstrakTradingConfig& read = *static_cast<OstrakTradingConfig*>(object.get());
    ASSERT_EQ(read.Entries.Size(), 1);
    ASSERT_EQ(read.Entries[0].OfferedItems.Size(), 1);
    EXPECT_STREQ(read.Entries[0].OfferedItems[0].Name.GetText(), "Water");
    ASSERT_EQ(read.Entries[0].AcceptedItems.Size(), 1);
    EXPECT_STREQ(read.Entries[0].AcceptedItems[0].Name.GetText(), "Knife");

    // The game's table, loaded after the items, still names the missing ones.
    OstrakTradingConfig game;
    // Same class, same XML and same empty item table as above: the way the object was created is
    // the one difference, so that alone decides whether the items are checked.
    const std::string gameLog = Stderr([&] { game.ReadXML(doc.RootElement(), 0); });
    EXPECT_EQ(Count(gameLog, "WARNING! Trader [SampleTrader] offers non-existing item: [Water]"), 1u) << gameLog;
    EXPECT_EQ(Count(gameLog, "WARNING! Trader [SampleTrader] demands non-existing item: [Knife]"), 1u) << gameLog;
}

TEST(OstrakTradingConfigLookup, FindTraderAndGrades)
{
    OstrakTradingConfig config;
    config.Entries.Add(OstrakTraderConfig());
    config.Entries[0].Name = NameString("Scrapper");
    // The result is the address of the stored entry, not a copy, so changes made through it reach
    // the table.
    EXPECT_EQ(config.FindTrader(NameString("Scrapper")), &config.Entries[0]);
    // Starts as a valid pointer so that the null seen afterwards must have come from the failed
    // lookup.
    OstrakTraderConfig* none = &config.Entries[0];
    const std::string log = Stderr([&] { none = config.FindTrader(NameString("X")); });
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(log.find("Trader with name: X not found :<"), std::string::npos) << log;

    DynArray<OstrakTradingGrade> grades;
    for (int treshold : {-10, 0, 1000})
    {
        OstrakTradingGrade grade;
        grade.Treshold = treshold;
        grades.Add(grade);
    }
    // With thresholds -10, 0 and 1000 the choice is the first grade whose threshold is not below
    // the value: -3 passes over -10 and lands on 0, while exactly -10 still belongs to the first.
    // A value above them all, such as 5000, falls to the last grade, and an empty list gives null.
    EXPECT_EQ(OstrakTradingGrade::Choose(grades, -3.0f), &grades[1]);
    EXPECT_EQ(OstrakTradingGrade::Choose(grades, -10.0f), &grades[0]);
    EXPECT_EQ(OstrakTradingGrade::Choose(grades, 0.5f), &grades[2]);
    EXPECT_EQ(OstrakTradingGrade::Choose(grades, 5000.0f), &grades[2]);
    EXPECT_EQ(OstrakTradingGrade::Choose(DynArray<OstrakTradingGrade>(), 0.0f), nullptr);
}

TEST(OstrakTradingPrices, HundredthsOfTheProductLeftToRight)
{
    OstrakTraderItemValue value;
    value.SellMultiplier = 1.25f;
    value.BaseValue = 3.0f;
    // 1.25 x 3 = 3.75 already has two decimals and stays. Below, 1.234 x 1 is cut to 1.23, while
    // the buy price ignores the sell multiplier and remains at the base value of 1.
    EXPECT_FLOAT_EQ(value.GetSellPrice(), 3.75f);
    value.SellMultiplier = 1.234f;
    value.BaseValue = 1.0f;
    EXPECT_FLOAT_EQ(value.GetSellPrice(), 1.23f);
    EXPECT_FLOAT_EQ(value.GetBuyPrice(), 1.0f);
}

// ---------------------------------------------------------------------------
// Traders in a scene

class OstrakTradingTest : public ShelterTest::WorldFixture
{
protected:
    // Builds the world first, then the Lua stubs, then the item and trader tables, since the tests
    // create their components after this and those look their records up by name.
    void SetUp() override
    {
        // Tests overwrite the global generator or draw from it, so its state is kept here and put
        // back in TearDown.
        SavedSeed = gRandomSeed;
        // A fatal failure inside a called function returns from that function alone; the wrapper
        // makes SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(StartWorld(", 'OnDayBegin', 'OnAfterDayBegin'"));
        // The class has to be registered before the script runs, because the script defines
        // functions on the table of that name. SetupTrader counts its calls and EndTrading appends
        // its argument to a list, which lets a test read from Lua what the component reported.
        gLua.RegisterClass("OstrakTradingComponent", "");
        ASSERT_EQ(gLua.Execute("setupCalls, endResults = 0, {}\n"
                               "function OstrakTradingComponent:OnAddToHost() end\n"
                               "function OstrakTradingComponent:OnRemoveFromHost() end\n"
                               "function OstrakTradingComponent:SetupTrader() setupCalls = setupCalls + 1 end\n"
                               "function OstrakTradingComponent:EndTrading(r) endResults[#endResults + 1] = r end\n"),
                  1);
        // Base values are small whole numbers so that prices can be worked out by hand. Meds is
        // the one item given an HP, needed for the worn stack, and Junk is worth 0 to exercise
        // loops that spend a budget.
        gOstrakItemConfig.Clear();
        gOstrakItemConfig.Entries.Add(MakeItem("Water", 4.0f));
        gOstrakItemConfig.Entries.Add(MakeItem("Food", 4.0f));
        gOstrakItemConfig.Entries.Add(MakeItem("Wood", 2.0f));
        gOstrakItemConfig.Entries.Add(MakeItem("Meds", 10.0f, 10.0f));
        gOstrakItemConfig.Entries.Add(MakeItem("Rope", 3.0f));
        gOstrakItemConfig.Entries.Add(MakeItem("Cloth", 1.0f));
        gOstrakItemConfig.Entries.Add(MakeItem("Junk", 0.0f));
        gOstrakTradingConfig.Clear();
        // Must come before any use of Trader(), Offer() or Demand(), which all work on entry 0.
        gOstrakTradingConfig.Entries.Add(OstrakTraderConfig());
        Trader().Name = NameString("Scrapper");
        ItemTemplate.SetName("Items/Crate");
        gOstrakDiary.Clear();
        // The speech keys of the verdicts, one text each.
        PreviousStrings = gStringManager;
        // The global pointer is redirected to a member of the fixture, so it must be put back
        // before the fixture is destroyed.
        gStringManager = &Strings;
        for (const char* id : {"Empty", "NoPay", "Gift", "Bad", "Good", "Hello"})
        {
            GameString* string = new GameString();
            string->Id = id;
            string->SetText(LANGUAGE_ENGLISH, u"text");
            Strings.GetRootGroup().Strings.Add(string);
        }
        // Strings were put straight into the group's list, so the tree is invalidated once after
        // the last of them.
        Strings.InvalidateTree();
    }
    void TearDown() override
    {
        // World and tables are taken down in this order so that the world stops while the trader
        // and item records still exist. The component configs in Configs are members and outlive
        // this function.
        gStringManager = PreviousStrings;
        StopWorld();
        gOstrakDiary.Clear();
        gOstrakTradingConfig.Clear();
        gOstrakItemConfig.Clear();
        gOstrakGlobalState.Clear();
        gRandomSeed = SavedSeed;
    }
    // Refers into the table's storage; fetch it anew instead of keeping the reference across
    // changes to Entries.
    OstrakTraderConfig& Trader() { return gOstrakTradingConfig.Entries[0]; }
    // Appends to the record itself. The component reads offers from there when it needs them, so a
    // test may add or clear offers after the trader has been made, as the side buying check does.
    void Offer(const char* name, float probability, uint32_t least, uint32_t most, float multiplier = 1.0f)
    {
        OstrakTraderItemOfferConfig offer;
        offer.Name = NameString(name);
        offer.OccuranceProbability = probability;
        offer.MinQuantity = least;
        offer.MaxQuantity = most;
        offer.ValueMultiplier = multiplier;
        Trader().OfferedItems.Add(offer);
    }
    // Unlike offers, demands are gathered into a list by BuildAcceptedItems. A demand added later
    // counts for that list once it has been built again.
    void Demand(const char* name, float multiplier, bool important = false)
    {
        OstrakTraderItemDemandConfig demand;
        demand.Name = NameString(name);
        demand.ValueMultiplier = multiplier;
        demand.Important = important;
        Trader().AcceptedItems.Add(demand);
    }
    // The entity belongs to the entity manager, so tests keep plain pointers and never delete
    // them. The x value sets entities apart, and the tag marks one as a store that the trader
    // gathers goods from.
    OstrakItemEntity* MakeEntity(float x, bool traderContainer)
    {
        Matrix placement = Matrix::ONE;
        placement.v[3] = Vector(x, 0.0f, 0.0f, 1.0f);
        auto* entity = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, placement, 0));
        if (traderContainer)
            entity->AddTag(NameString("TraderContainer"));
        return entity;
    }
    // A trader entity with a component of the named trader record.
    OstrakTradingComponent* MakeTrader(bool traderContainer, const char* name = "Scrapper")
    {
        TraderEntity = MakeEntity(0.0f, traderContainer);
        Configs.emplace_back(new OstrakTradingComponentConfig());
        Configs.back()->TraderName = NameString(name);
        OstrakComponent* component = nullptr;
        // The config is held in Configs before it creates the component, so it stays alive as long
        // as the fixture. A name without a trader record is allowed and gives a component whose
        // GetTraderConfig() is null.
        Stderr([&] { component = Configs.back()->CreateComponent(); });
        TraderEntity->GetHost().AddComponent(component);
        return static_cast<OstrakTradingComponent*>(component);
    }
    // A script error yields -1000, a number no test expects, so it shows up as a mismatch. A nil
    // result reads as 0, and the pop leaves the Lua stack as it was found.
    int LuaNumber(const char* expression)
    {
        const std::string code = std::string("return ") + expression;
        if (luaL_dostring(gLua.GetState(), code.c_str()) != 0)
            return -1000;
        const int value = static_cast<int>(lua_tonumber(gLua.GetState(), -1));
        lua_pop(gLua.GetState(), 1);
        return value;
    }

    RandomSeed SavedSeed;
    StringManager Strings;
    StringManager* PreviousStrings = nullptr;
    // Shared by the entities made in a test, which is why it is a member and not a local of
    // MakeEntity.
    OstrakItemEntityTemplate ItemTemplate;
    OstrakItemEntity* TraderEntity = nullptr;
    // Holding pointers keeps the address of each config stable when the vector grows.
    std::vector<std::unique_ptr<OstrakTradingComponentConfig>> Configs;
};
}  // namespace

// Stocks the trader with 5 seeds, first without crates and then with 3, and compares item,
// quantity and place with the model. Besides ordinary offers the table has a missing item, a
// probability of 0, a maximum below its minimum (Rope, 4 to 2) and a quantity of 0.
TEST_F(OstrakTradingTest, FreshStockAndItsCratesFollowTheRandomModel)
{
    // The model's offer table: "Nowhere" is missing from the item table.
    const struct
    {
        const char* Name;
        float Probability;
        uint32_t Least, Most;
    } offers[] = {{"Water", 1.0f, 1, 4}, {"Food", 0.5f, 2, 5}, {"Nowhere", 1.0f, 1, 1}, {"Wood", 0.25f, 3, 3},
                  {"Meds", 0.0f, 1, 1},  {"Rope", 1.0f, 4, 2}, {"Cloth", 0.75f, 0, 0}};
    for (const auto& o : offers)
        Offer(o.Name, o.Probability, o.Least, o.Most);
    const uint32_t seeds[][3] = {{12345, 678, 910}, {1, 2, 3}, {0xDEADBEEF, 77, 4242}, {0, 99, 5}, {31337, 1, 1}};
    OstrakTradingComponent* trading = MakeTrader(false);
    std::vector<OstrakItemEntity*> boxes;
    for (int crates : {0, 3})
        for (const auto& seed : seeds)
        {
            while (int(boxes.size()) < crates)
                boxes.push_back(MakeEntity(2.0f + float(boxes.size()), true));
            // The trader takes his crates in entity-index order, which reused
            // indices of earlier entities can make differ from creation order.
            std::sort(boxes.begin(), boxes.end(),
                      [](const Entity* a, const Entity* b) { return a->GetReusableId() < b->GetReusableId(); });
            // Trader and crates are emptied before each run; goods left from the previous seed
            // would otherwise be counted as new stock.
            trading->Items.Elements.Clear();
            for (OstrakItemEntity* box : boxes)
                box->EquipmentContainer.Elements.Clear();
            // Seeded directly before the event, because any draw in between would shift the whole
            // sequence away from the model's.
            gRandomSeed.Words[0] = seed[0], gRandomSeed.Words[1] = seed[1], gRandomSeed.Words[2] = seed[2];
            Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERFIRSTSCENEINIT, nullptr, true); });

            std::ostringstream args;
            args << "stock " << seed[0] << " " << seed[1] << " " << seed[2] << " " << crates;
            int status = 0;
            std::istringstream expected(TestSupport::RunTestScript(Model, args.str(), &status));
            ASSERT_EQ(status, 0);
            std::string item;
            int stocked = 0;
            int count = 0, crate = 0;
            while (expected >> item >> count >> crate)
            {
                if (item == "state")
                {
                    // The closing line carries the first word of the generator's state. Matching
                    // it shows that the same draws were made, even where a different draw would
                    // have led to the same goods. The count is read as a signed number, and the
                    // cast turns a negative one back into the 32-bit word.
                    EXPECT_EQ(gRandomSeed.Words[0], uint32_t(count));
                    break;
                }
                ++stocked;
                const NameString name(item.c_str());
                // A negative crate number means the trader's own store; others index the sorted
                // crates.
                OstrakInventoryContainer& holder = crate < 0 ? trading->Items : boxes[size_t(crate)]->EquipmentContainer;
                EXPECT_EQ(holder.GetItemCount(name), count) << item << " crate " << crate << " seed " << seed[0];
            }
            int total = trading->Items.GetElementCount();
            for (OstrakItemEntity* box : boxes)
            {
                total += box->EquipmentContainer.GetElementCount();
                EXPECT_TRUE(box->IsSavable());
            }
            // Each model line stands for one stack, so equal totals rule out goods that the model
            // did not list.
            EXPECT_EQ(total, stocked) << seed[0];
            // Stocking fills the stores alone; the list shown in a trade is built in a separate
            // step.
            EXPECT_EQ(trading->TradeStock.GetElementCount(), 0);
        }
}

TEST_F(OstrakTradingTest, TheItemValueTableMatchesSinglePrecisionHundredths)
{
    OstrakTradingComponent* trading = MakeTrader(false);
    int status = 0;
    std::istringstream expected(TestSupport::RunTestScript(Model, "prices 7 1000", &status));
    ASSERT_EQ(status, 0);
    std::string line, lines;
    while (std::getline(expected, line))
    {
        // Lines that begin with "rec " are input records, and the rest is the table text expected
        // in return, kept in order.
        if (line.compare(0, 4, "rec ") != 0)
        {
            lines += line + "\n";
            continue;
        }
        uint32_t bits[4];
        std::istringstream words(line.substr(4));
        for (uint32_t& b : bits)
            words >> std::hex >> b;
        float f[4];
        // The model passes floats as hexadecimal bit patterns. Copying the bits gives exactly its
        // inputs, with no decimal rounding that could move a price by a hundredth.
        std::memcpy(f, bits, sizeof(f));
        OstrakTraderItemValue value;
        value.Name = NameString(("I" + std::to_string(trading->ItemValues.Size())).c_str());
        value.PriceChangeMultiplier = f[0];
        value.BuyMultiplier = f[1];
        value.SellMultiplier = f[2];
        value.BaseValue = f[3];
        trading->ItemValues.Add(value);
    }
    ASSERT_EQ(trading->ItemValues.Size(), 1000);
    const std::string log = Stderr([&] { trading->PrintTraderState(false, false, true); });
    std::string printed;
    std::istringstream out(log);
    while (std::getline(out, line))
    {
        // Whatever precedes the first column mark is dropped, so the comparison covers the columns
        // and their order but not the start of each line.
        const size_t at = line.find("\t| ");
        if (at != std::string::npos)
            printed += line.substr(at) + "\n";
    }
    EXPECT_NE(log.find("TRADER ITEM VALUES"), std::string::npos);
    EXPECT_EQ(printed, lines);
}

TEST_F(OstrakTradingTest, ItemValuesByConditionAcceptanceAndClientFactor)
{
    Demand("Wood", 5.0f);  // buy price 10
    Offer("Water", 1.0f, 1, 1, 1.25f);
    OstrakTradingComponent* trading = MakeTrader(false);
    trading->BuildAcceptedItems();
    trading->TradeStock.AddItems(NameString("Water"), 2);
    // Needs the stock filled above it. Water then sells at 4 x 1.25 = 5.
    trading->BuildItemValues(false);  // Min = Max = 1: the factor stays 1.25
    OstrakItemEntity* client = MakeEntity(3.0f, false);
    trading->User = client;

    struct Case
    {
        const char* Name;
        bool TraderSells;
        float Condition;
        float Expected;
    };
    // Condition scales a price by 0.2 + 0.8 x condition: Wood at 10 gives 6 for 0.5 and 2 for 0. A
    // negative condition counts as full and leaves 10. Rope is not demanded and Food is not among
    // the trader's goods, so both are worth 0.
    const Case cases[] = {
        {"Wood", false, 0.5f, 6.0f},   {"Wood", false, -1.0f, 10.0f}, {"Wood", false, 0.0f, 2.0f},
        {"Rope", false, 1.0f, 0.0f},   {"Water", true, 1.0f, 5.0f},   {"Food", true, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(trading->GetItemValue(NameString(c.Name), c.TraderSells, c.Condition), c.Expected) << c.Name;

    Trader().AcceptsAllItems = true;
    // Once everything is accepted, an item without a demand entry is bought at its base value,
    // here 3.
    EXPECT_FLOAT_EQ(trading->GetItemValue(NameString("Rope"), false, 1.0f), 3.0f);

    // A client's factor scales what the trader asks, not what he pays.
    OstrakTradingClientComponentConfig clientConfig;
    clientConfig.PriceMultiplier = 1.5f;
    client->GetHost().AddComponent(clientConfig.CreateComponent());
    // 5 x 1.5 = 7.5 for what the trader sells, while Wood stays at 10.
    EXPECT_FLOAT_EQ(trading->GetItemValue(NameString("Water"), true, 1.0f), 7.5f);
    EXPECT_FLOAT_EQ(trading->GetItemValue(NameString("Wood"), false, 1.0f), 10.0f);
    // Without a partner the factor is 1.
    trading->User = nullptr;
    EXPECT_FLOAT_EQ(trading->GetItemValue(NameString("Water"), true, 1.0f), 5.0f);
    // The client's component was made from a config that is local to this test, so it is removed
    // before that config goes out of scope.
    client->GetHost().RemoveAllComponents();
}

// A trader spawned into a running day (a visitor) is set up as one of the
// scene at its preparation: his goods are stocked and priced, and what he
// buys has its worth, so that a trade with him can be made at once.
TEST_F(OstrakTradingTest, ATraderWhoArrivesDuringTheDayPricesWhatHeBuysAndSells)
{
    Demand("Wood", 5.0f);               // buy price 10
    Offer("Water", 1.0f, 1, 1, 1.25f);  // sell price 5
    OstrakTradingComponent* trading = MakeTrader(false);
    // This one event has to do the stocking, accepted names and pricing; no build function is
    // called by hand here. The offer has probability 1 and a quantity of exactly 1, so the result
    // does not depend on the seed.
    Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_ONSPAWNEDONSCENE, nullptr, true); });
    EXPECT_EQ(trading->TradeStock.GetItemCount(NameString("Water")), 1);
    EXPECT_EQ(trading->AcceptedItemNames.Size(), 1);

    struct Case
    {
        const char* Name;
        bool TraderSells;
        float Expected;
    };
    const Case cases[] = {{"Wood", false, 10.0f}, {"Water", true, 5.0f}, {"Rope", false, 0.0f}};
    for (const Case& c : cases)
    {
        OstrakTradeItemEvaluation item;
        item.Name = NameString(c.Name);
        item.TraderSells = c.TraderSells;
        item.Condition = 1.0f;
        // The record goes both ways: name, side and condition are read from it, and the price
        // comes back in Value.
        Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_EVALUATETRADEITEM, &item, true); });
        EXPECT_FLOAT_EQ(item.Value, c.Expected) << c.Name;
    }
}

TEST_F(OstrakTradingTest, SideTradingOverDaysAway)
{
    Trader().DailySellingValue = 10.0f;
    Offer("Water", 1.0f, 1, 1);
    OstrakTradingComponent* trading = MakeTrader(false);
    trading->Items.AddItems(NameString("Water"), 10);
    trading->Items.AddItems(NameString("Food"), 10);  // bought: weight 2
    // Stores are gathered before the trade stock is rebuilt, because the stock is put together
    // from them.
    trading->CollectTraderContainers();
    trading->RebuildTradeStock();
    // Values 4: 10, 6, 2, then -2 ends each day.
    for (int day = 1; day <= 3; ++day)
    {
        trading->SideSelling(1);
        // Three sales a day leave 17, 14 and 11 units. Trade stock and store are both checked,
        // since a sale must take the unit out of each.
        EXPECT_EQ(trading->TradeStock.GetTotalItemCount(), 20 - 3 * day);
        EXPECT_EQ(trading->Items.GetTotalItemCount(), 20 - 3 * day);
    }
    trading->SideSelling(0);
    EXPECT_EQ(trading->Items.GetTotalItemCount(), 11);
    // A location never visited runs no side trading.
    Stderr([&] { trading->SimulateDaysAway(); });
    EXPECT_EQ(trading->Items.GetTotalItemCount(), 11);

    // Worthless goods end a day after as many sales as units in the morning.
    TestSupport::Stderr([&] {
        // A value of 0 never uses up the day's budget, so the budget cannot end the loop. With 5
        // units in the morning the first day may sell all 5, and the remaining days run on an
        // empty stock.
        trading->Items.Elements.Clear();
        trading->Items.AddItems(NameString("Junk"), 5);
        trading->RebuildTradeStock();
        trading->SideSelling(4);
    });
    EXPECT_EQ(trading->Items.GetTotalItemCount(), 0);

    // Side buying restocks towards the midpoints and finishes on bad data.
    Trader().OfferedItems.Clear();
    Offer("Water", 1.0f, 4, 8);   // mid 6
    Offer("Nowhere", 1.0f, 2, 2); // missing from the item table
    // The plain average of 6 and 2 would be 4. The target is 6 because a maximum below the minimum
    // is treated as equal to it.
    Offer("Rope", 0.5f, 6, 2);    // maximum below minimum: mid 6
    Offer("Junk", 1.0f, 1, 3);    // worthless
    Trader().DailyGainedItemsValuePercentage = 1.0f;
    const std::string log = Stderr([&] { trading->SideBuying(3); });
    EXPECT_EQ(trading->Items.GetItemCount(NameString("Water")), 6);
    EXPECT_EQ(trading->Items.GetItemCount(NameString("Rope")), 6);
    // Only an upper bound is set for Junk: its midpoint of 2 must not be passed.
    EXPECT_LE(trading->Items.GetItemCount(NameString("Junk")), 2);
    EXPECT_NE(log.find("name=[Water]"), std::string::npos);
    // At the midpoints nothing more is bought.
    const int before = trading->Items.GetTotalItemCount();
    Stderr([&] { trading->SideBuying(2); });
    EXPECT_EQ(trading->Items.GetTotalItemCount(), before);
}

TEST_F(OstrakTradingTest, ConcludedTradesMoveGoodsAndReportTheirResult)
{
    // Meds is demanded as important and is also excluded from the trader's offers, so one gift of
    // it exercises both the higher trade result and the separate place where such goods end up.
    Demand("Meds", 1.0f, true);
    Demand("Wood", 1.0f);
    Trader().ExcludedFromOfferItems.Add(NameString("Meds"));
    Trader().StringName = NameString("Traders/Scrapper");
    Trader().GreetingsSpeech = NameString("Hello");
    // The Water lies in a crate and not with the trader, so each sale has to find its way back to
    // the container that holds the unit.
    OstrakItemEntity* crate = MakeEntity(4.0f, true);
    crate->EquipmentContainer.AddItems(NameString("Water"), 3);
    OstrakTradingComponent* trading = MakeTrader(false);
    EXPECT_EQ(LuaNumber("setupCalls"), 1);
    OstrakItemEntity* client = MakeEntity(3.0f, false);
    OstrakInventoryContainer playerStock;
    // The scene's preparation names the accepted items and prices the goods.
    Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERSCENEINIT, nullptr, true); });
    EXPECT_EQ(trading->ImportantItemNames.Size(), 1);

    struct Case
    {
        bool Concluded;
        const char* Given;
        int Result;
    };
    // A concluded trade that brings Meds reports 4, one that brings Wood reports 1, and a trade
    // that is broken off reports 0. The water seen on opening is therefore 3, 2 and 1, and it is
    // still 1 at the end.
    const Case cases[] = {{true, "Meds", 4}, {true, "Wood", 1}, {false, "Wood", 0}};
    int diaryEntries = gOstrakDiary.GetEntryCount();
    int waterLeft = 3;
    for (const Case& c : cases)
    {
        OstrakTradeRequest open;
        open.Partner = client;
        open.Inventory = &playerStock;
        Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_TRADE, &open, true); });
        EXPECT_EQ(trading->User, client);
        AIBlackboard& board = TraderEntity->GetBlackboard();
        AINPCRequestState* state = board.GetNPCRequestState(NameString("LastNPCRequestState"));
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->State, 1);
        EXPECT_TRUE(board.GetBool(NameString("WasNPCRequest"), false));
        EXPECT_EQ(trading->TradeStock.GetItemCount(NameString("Water")), waterLeft);
        OstrakTradeData data;
        TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_GETTRADEDATA, &data, true);
        EXPECT_STREQ(data.TraderName.GetTextSafe(), "Traders/Scrapper");
        EXPECT_STREQ(data.Greeting.GetTextSafe(), "Hello");
        // The screen is given the addresses of the component's own stock and name list, so it sees
        // later changes and must not outlive the component.
        EXPECT_EQ(data.Stock.Get(), &trading->TradeStock);
        EXPECT_EQ(data.AcceptedItems, &trading->AcceptedItemNames);

        OstrakInventoryContainer playerOffer, traderOffer;
        playerOffer.AddItems(NameString(c.Given), 1);
        traderOffer.AddItems(NameString("Water"), 1);
        OstrakTradeEnd end;
        end.PlayerOffer = SafePointer<OstrakInventoryContainer>(&playerOffer);
        end.TraderOffer = SafePointer<OstrakInventoryContainer>(&traderOffer);
        end.Concluded = c.Concluded;
        Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_ENDTRADING, &end, true); });
        EXPECT_EQ(trading->User, nullptr);
        EXPECT_EQ(state->Fresh, 1);
        // The same result is published twice, on the blackboard and to Lua, and the two must
        // agree.
        EXPECT_EQ(board.GetNPCRequestResult(NameString("LastNPCRequestResult"))->Value, uint32_t(c.Result));
        EXPECT_EQ(LuaNumber("endResults[#endResults]"), c.Result);
        if (c.Concluded)
        {
            --waterLeft, ++diaryEntries;
            EXPECT_EQ(trading->TradeStock.GetElementCount(), 0);
        }
        // Checked for the broken-off trade too, where the crate must keep its unit and the diary
        // must gain no entry.
        EXPECT_EQ(crate->EquipmentContainer.GetItemCount(NameString("Water")), waterLeft) << c.Given;
        EXPECT_EQ(gOstrakDiary.GetEntryCount(), diaryEntries) << c.Given;
        // Nothing in this test consumes the request state, so it is reset by hand; otherwise the
        // next pass would find State at 1 even if opening the trade had not set it.
        state->State = state->Fresh = 0;
    }
    // Kept items go to the trader's own inventory, others to his goods.
    EXPECT_EQ(TraderEntity->EquipmentContainer.GetItemCount(NameString("Meds")), 1);
    // The second Wood was offered in the trade that was broken off, so the count is 1 and not 2.
    EXPECT_EQ(crate->EquipmentContainer.GetItemCount(NameString("Wood")), 1);
}

TEST_F(OstrakTradingTest, TheVerdictOnAnOffer)
{
    Demand("Wood", 1.0f);
    Trader().EmptyTableSpeech = NameString("Empty");
    Trader().NoPlayerOfferSpeech = NameString("NoPay");
    Trader().NoTraderOfferSpeech = NameString("Gift");
    OstrakTradingComponent* trading = MakeTrader(false);
    trading->BuildAcceptedItems();
    trading->User = MakeEntity(3.0f, false);

    OstrakInventoryContainer player, trader;
    OstrakTradeEvaluation record;
    record.PlayerOffer = SafePointer<OstrakInventoryContainer>(&player);
    record.TraderOffer = SafePointer<OstrakInventoryContainer>(&trader);
    record.Comment = NameString("Before");
    record.Accepted = true;
    // Without grades the record stays as it was.
    Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_EVALUATETRADE, &record, true); });
    EXPECT_STREQ(record.Comment.GetText(), "Before");
    EXPECT_TRUE(record.Accepted);

    // Two grades are enough: equal offers land on the threshold 0, whose negative grade refuses,
    // and a surplus for the trader goes on to 1000 and is accepted.
    for (const auto& g : {std::make_pair(-1, 0), std::make_pair(2, 1000)})
    {
        OstrakTradingGrade grade;
        grade.Grade = g.first;
        grade.Treshold = g.second;
        grade.Speech = NameString(g.first < 0 ? "Bad" : "Good");
        Trader().OfferGrades.Add(grade);
    }
    struct Case
    {
        int PlayerWood, TraderWood;
        const char* Comment;
        bool Accepted;
    };
    // Wood is worth 2 either way; a stack of 3 with its worst unit at half of
    // full HP would be valued 3 x 2 x 0.6.
    const Case cases[] = {{0, 0, "Empty", false}, {0, 1, "NoPay", false}, {1, 0, "Gift", true},
                          {1, 1, "Bad", false},   {2, 1, "Good", true}};
    for (const Case& c : cases)
    {
        // The containers and the record are reused, so each case starts from empty offers and the
        // event has to overwrite both the comment and the verdict of the case before. An amount of
        // 0 is skipped to leave the offer without any stack.
        player.Elements.Clear();
        trader.Elements.Clear();
        if (c.PlayerWood)
            player.AddItems(NameString("Wood"), c.PlayerWood);
        if (c.TraderWood)
            trader.AddItems(NameString("Wood"), c.TraderWood);
        Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_EVALUATETRADE, &record, true); });
        EXPECT_STREQ(record.Comment.GetText(), c.Comment) << c.PlayerWood << c.TraderWood;
        EXPECT_EQ(record.Accepted, c.Accepted) << c.PlayerWood << c.TraderWood;
    }

    // A worn stack is valued by its most worn unit.
    player.Elements.Clear();
    player.AddItems(NameString("Meds"), 3);
    // One unit of three is at 5 of 10 HP, a condition of 0.5 and so a factor of 0.6. The whole
    // stack takes it: 3 x 10 x 0.6 = 18. Valuing the units one by one would give 26.
    player.GetElement(0).Entries[1].HP = 5.0f;
    Demand("Meds", 1.0f);
    // Meds was demanded after the first build, so the accepted list is built again before the
    // offer is judged.
    trading->BuildAcceptedItems();
    const std::string log =
        Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_EVALUATETRADE, &record, true); });
    EXPECT_NE(log.find("inventoryOfferValue = 18.000"), std::string::npos) << log;
}

TEST_F(OstrakTradingTest, ADeadTraderWhoIsHisOwnContainerHoldsHisStore)
{
    OstrakTradingComponent* trading = MakeTrader(true);
    trading->Items.AddItems(NameString("Water"), 4);
    trading->Items.AddItems(NameString("Rope"), 2);
    // His own store is gathered once, not twice.
    trading->CollectTraderContainers();
    trading->RebuildTradeStock();
    // Gathering the same store as both trader and container would show 8 here.
    EXPECT_EQ(trading->TradeStock.GetItemCount(NameString("Water")), 4);
    // Death moves the goods from the component's store into the entity's own inventory; the store
    // must be empty afterwards, or the goods would exist twice.
    Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_DIE, nullptr, true); });
    EXPECT_EQ(TraderEntity->EquipmentContainer.GetItemCount(NameString("Water")), 4);
    EXPECT_EQ(TraderEntity->EquipmentContainer.GetItemCount(NameString("Rope")), 2);
    EXPECT_EQ(trading->Items.GetTotalItemCount(), 0);
}

TEST_F(OstrakTradingTest, WithoutATraderRecordTheScreenRecordsStayAsSent)
{
    // No record has this name, so the handlers have to cope with a null configuration and leave
    // the caller's fields alone.
    OstrakTradingComponent* trading = MakeTrader(false, "Nobody");
    EXPECT_EQ(trading->GetTraderConfig(), nullptr);
    OstrakTradeData data;
    data.TraderName = NameString("Sent");
    OstrakTradeItemEvaluation item;
    item.Name = NameString("Water");
    item.Value = 7.0f;
    Stderr([&] {
        TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_GETTRADEDATA, &data, true);
        TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_EVALUATETRADEITEM, &item, true);
    });
    EXPECT_STREQ(data.TraderName.GetText(), "Sent");
    EXPECT_EQ(data.AcceptedItems, nullptr);
    EXPECT_EQ(item.Value, 7.0f);
    OstrakTradeEnd end;
    end.Concluded = true;
    // The record carries no offers at all. A concluded trade must still reach Lua, with the
    // ordinary result of 1.
    Stderr([&] { TraderEntity->GetHost().SendEvent(OSTRAK_EVENT_ENDTRADING, &end, true); });
    EXPECT_EQ(LuaNumber("endResults[#endResults]"), 1);
    // Removing the component from a living host takes it off the listeners.
    TraderEntity->GetHost().RemoveAllComponents();
    EXPECT_FALSE(TraderEntity->GetHost().HasListener(OSTRAK_EVENT_TRADE, false));
}
