/*
 * Exercises the inventory container and its stacks against item definitions held in the global
 * gOstrakItemConfig, which the fixture refills before each test and clears afterwards. The tests
 * add units, then move, remove, damage, sort or store them. They read the contents back as short
 * strings, so the order of stacks and units is checked along with the counts. Units carry distinct
 * HPs where it matters which unit went where. Listeners write to a log owned by the test, which
 * shows who was told and in what order. Sorting and the stored form are also compared with a
 * separate Python script, inventory_model.py.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Core/RTTIProperty.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Stderr;

// The slot number picks a bit of a container's AcceptedItemSlotsMask; left out, it is 0.
OstrakItemElementConfig MakeItem(const char* name, uint32_t stack, float hp, uint32_t slot = 0)
{
    OstrakItemElementConfig item;
    item.Name = NameString(name);
    item.StackSize = stack;
    item.HP = hp;
    item.Slot = slot;
    return item;
}

// A listener that logs "<label>:<argument>" into a shared log.
class LogListener : public SafePointerRoot
{
public:
    LogListener(std::vector<std::string>* log, const char* label) : Log(log), Label(label) {}
    // The entry has the form "s1:0", so one shared log shows the order of calls across several
    // listeners.
    void OnChange(int equipmentChanged) { Log->push_back(Label + ":" + std::to_string(equipmentChanged)); }
    std::vector<std::string>* Log;
    std::string Label;
};

// Definitions must exist before any unit is added, since AddItems refuses a name it cannot find in
// the config.
class OstrakInventoryContainerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gOstrakItemConfig.Clear();
        gOstrakItemConfig.Entries.Add(MakeItem("A", 4, 10.0f));
        // With HP -1 the units cannot be damaged, and with a stack size of 1 each takes a slot of
        // its own.
        gOstrakItemConfig.Entries.Add(MakeItem("B", 1, -1.0f));
        gOstrakItemConfig.Entries.Add(MakeItem("C", 4, 10.0f));
        // The only definition with a slot other than 0, so clearing bit 2 of a mask shuts out the
        // Knife and leaves A acceptable.
        gOstrakItemConfig.Entries.Add(MakeItem("Knife", 4, 10.0f, 2));
        gOstrakItemConfig.Entries.Add(MakeItem("Loose", 0, 5.0f));
    }
    void TearDown() override { gOstrakItemConfig.Clear(); }

    // Gives the HPs in stored order, with a star after a marked unit, such as "1* 2 3*". Stacks of
    // the same name run together in one string, and an absent item gives an empty one.
    static std::string Units(const OstrakInventoryContainer& c, const char* name)
    {
        std::ostringstream out;
        for (const OstrakInventoryElement& e : c.Elements)
            if (e.Name == NameString(name))
                for (const OstrakInventoryElementEntry& u : e.Entries)
                    out << (out.tellp() ? " " : "") << u.HP << (u.EquippedMark ? "*" : "");
        return out.str();
    }
    // Keeps the stored order of the stacks, which is how the tests see the last stack being put in
    // place of a removed one.
    static std::string Names(const OstrakInventoryContainer& c)
    {
        std::string text;
        for (const OstrakInventoryElement& e : c.Elements)
            text += (text.empty() ? "" : ",") + std::string(e.Name.GetTextSafe());
        return text;
    }
    // A stack of A whose units carry the HPs given (their order marks them).
    static void AddA(OstrakInventoryContainer& c, std::vector<float> hps, const char* name = "A")
    {
        // Units go in one at a time, so their stored order is the order of the arguments.
        for (float hp : hps)
        {
            OstrakInventoryElementEntry unit(hp, false);
            c.AddUnitEntry(NameString(name), unit);
        }
    }
};

TEST_F(OstrakInventoryContainerTest, SlotArithmeticAndCapacity)
{
    OstrakInventoryContainer c;
    c.AddItems(NameString("A"), 9);
    c.SlotCount = 5;
    // Nine units at four to a slot take three slots, and 5 - 3 leaves 2.
    EXPECT_EQ(c.GetFreeSlotCount(), 2);
    // The third slot holds a single unit and has room for 3 more; the two free slots add 4 each,
    // 11 in all.
    EXPECT_EQ(c.GetFreeCapacityFor(NameString("A"), false), 3 + 4 * 2);
    EXPECT_EQ(c.GetFreeCapacityFor(NameString("A"), true), OstrakInventoryContainer::UNLIMITED_CAPACITY);

    OstrakInventoryContainer unlimited;
    // A new container has a SlotCount of -1, which means no limit, and the capacity is then the
    // largest int.
    EXPECT_EQ(unlimited.GetFreeCapacityFor(NameString("Knife"), false), 2147483647);
    // Clearing bit 2 refuses items of slot 2 even where slots are unlimited. A has slot 0, so its
    // capacity does not change.
    unlimited.AcceptedItemSlotsMask &= ~(1u << 2);
    EXPECT_EQ(unlimited.GetFreeCapacityFor(NameString("Knife"), false), 0);
    EXPECT_EQ(unlimited.GetFreeCapacityFor(NameString("A"), false), 2147483647);

    // A StackSize of 0 counts one unit per slot.
    OstrakInventoryContainer loose;
    loose.SlotCount = 4;
    loose.AddItems(NameString("Loose"), 3);
    EXPECT_EQ(loose.GetFreeSlotCount(), 1);
    EXPECT_EQ(loose.GetFreeCapacityFor(NameString("Loose"), false), 1);

    // Over-full: negative free slots, never a refusal.
    c.AddItems(NameString("B"), 4);
    // AddItems does not enforce the slot limit: three slots of A and four of B now stand against
    // five.
    EXPECT_EQ(c.GetFreeSlotCount(), -2);
    // The result is -5, so a caller that uses the capacity as a count has to expect negative
    // values.
    EXPECT_EQ(c.GetFreeCapacityFor(NameString("A"), false), 3 - 8);

    // Stored counts at the ends of the range stay in it.
    OstrakInventoryContainer extreme;
    extreme.SlotCount = 2147483647;
    // That many slots times four units would overflow an int, so the capacity stops at the largest
    // one.
    EXPECT_EQ(extreme.GetFreeCapacityFor(NameString("A"), false), 2147483647);
    extreme.AddItems(NameString("B"), 1);
    // The sum of two such values would wrap to a negative count, which would read as a different
    // limit; it has to stop at the maximum.
    extreme.ChangeSlotCount(2147483647);
    EXPECT_EQ(extreme.SlotCount, 2147483647);
}

TEST_F(OstrakInventoryContainerTest, CanAcceptAllCountsPartStacksAgain)
{
    OstrakInventoryContainer here;
    here.SlotCount = 2;
    here.AddItems(NameString("A"), 3);
    OstrakInventoryContainer other;
    other.AddItems(NameString("A"), 2);
    other.AddItems(NameString("B"), 1);
    // Put together, the five units of A need two slots and B needs a third, while there are only
    // two.
    EXPECT_FALSE(here.CanAcceptAll(other, false));
    // The second argument lifts the slot limit but, as the last check shows, not the slot mask.
    EXPECT_TRUE(here.CanAcceptAll(other, true));
    OstrakInventoryContainer onlyA;
    onlyA.AddItems(NameString("A"), 2);
    // Three and two units of A make five, which fit in two slots of four.
    EXPECT_TRUE(here.CanAcceptAll(onlyA, false));
    here.AcceptedItemSlotsMask = 0;
    EXPECT_FALSE(here.CanAcceptAll(onlyA, true));
}

TEST_F(OstrakInventoryContainerTest, ChangeSlotCountDropsUnequippedUnitsThatNoLongerFit)
{
    // 1 free slot, the last stack 8 units of StackSize 4: all 8 go.
    OstrakInventoryContainer c;
    c.AddItems(NameString("B"), 1);
    c.AddItems(NameString("A"), 8);
    // The limit is assigned directly because ChangeSlotCount leaves an unlimited container
    // unlimited.
    c.SlotCount = 4;
    // One slot remains for three used ones. The two slots too many are both A's, so its whole
    // stack goes and B stays.
    c.ChangeSlotCount(-3);
    EXPECT_EQ(c.SlotCount, 1);
    EXPECT_EQ(Names(c), "B");

    // 0 free slots, 10 units of which 1 equipped: 6 unequipped go.
    OstrakInventoryContainer d;
    d.AddItems(NameString("A"), 10);
    // Marks a unit in the middle, so that trimming from either end has to step around it.
    d.GetElement(0).Entries[5].EquippedMark = true;
    d.SlotCount = 3;
    // Ten units fill three slots. One slot remains and holds four units, so six have to go, and
    // the marked one must be among those kept.
    d.ChangeSlotCount(-2);
    EXPECT_EQ(d.SlotCount, 1);
    EXPECT_EQ(d.GetItemCount(NameString("A")), 4);
    EXPECT_EQ(d.GetElement(0).GetEquippedCount(), 1);

    // A limited container never turns unlimited by losing slots.
    d.ChangeSlotCount(-5);
    // 1 - 5 would be negative and could be taken for the unlimited value -1, so the count stops at
    // 0.
    EXPECT_EQ(d.SlotCount, 0);
    EXPECT_EQ(d.GetItemCount(NameString("A")), 4);  // its equipped unit holds the stack's slot

    // Unlimited stays unlimited, whatever the delta.
    OstrakInventoryContainer e;
    e.AddItems(NameString("A"), 10);
    e.ChangeSlotCount(-4);
    e.ChangeSlotCount(2);
    EXPECT_EQ(e.SlotCount, -1);
    EXPECT_EQ(e.GetItemCount(NameString("A")), 10);
}

TEST_F(OstrakInventoryContainerTest, TransferItemsFromMovesTheFirstUnitsInReverse)
{
    // The last two fields hold what target and source contain afterwards, in the form that Units
    // gives.
    struct Case
    {
        const char* name;
        int count;
        const char* moved;
        const char* left;
    };
    const Case cases[] = {
        {"A", 2, "2 1", "3"}, {"A", 0, "", "1 2 3"}, {"A", -1, "3 2 1", ""}, {"A", 7, "3 2 1", ""}, {"C", 2, "", "1 2 3"},
    };
    for (const Case& k : cases)
    {
        OstrakInventoryContainer source, target;
        AddA(source, {1, 2, 3});
        // A count of 0 moves nothing, while -1 or more than the stack holds moves all of it.
        // Asking for C, which the source lacks, changes neither side.
        target.TransferItemsFrom(source, NameString(k.name), k.count);
        EXPECT_EQ(Units(target, "A"), k.moved) << k.count;
        EXPECT_EQ(Units(source, "A"), k.left) << k.count;
        // An empty string starts with its terminating zero, so this expects no stack at all once
        // everything has moved: emptied stacks are not kept.
        EXPECT_EQ(source.GetElementCount(), k.left[0] ? 1 : 0);
    }

    // Empty name, count 1: the first unit of every stack; an emptied stack
    // is replaced by the last one.
    OstrakInventoryContainer source, target;
    AddA(source, {1}, "A");
    AddA(source, {4, 5}, "B");
    AddA(source, {6, 7}, "C");
    target.TransferItemsFrom(source, NameString::Null, 1);
    // The order of the target shows that the source's stacks are visited from last to first. C
    // gives 6, B gives 4 and A gives 1; A is then empty, and C moves into index 0.
    EXPECT_EQ(Names(target), "C,B,A");
    EXPECT_EQ(Names(source), "C,B");
    EXPECT_EQ(Units(source, "B") + "|" + Units(source, "C"), "5|7");
}

TEST_F(OstrakInventoryContainerTest, ListenersHearSourceThenDestinationNewestFirst)
{
    std::vector<std::string> log;
    OstrakInventoryContainer source, target;
    AddA(source, {1, 2});
    LogListener s1(&log, "s1"), s2(&log, "s2"), t1(&log, "t1");
    LogListener* gone = new LogListener(&log, "gone");
    source.AddChangeListener<LogListener, &LogListener::OnChange>(&s1);
    source.AddChangeListener<LogListener, &LogListener::OnChange>(gone);
    source.AddChangeListener<LogListener, &LogListener::OnChange>(&s2);
    target.AddChangeListener<LogListener, &LogListener::OnChange>(&t1);
    // The listener dies while still registered. The transfer must pass over it without calling it,
    // and it no longer counts afterwards: two of three remain.
    delete gone;
    // One transfer changes two containers, and each tells its own listeners once, the source's
    // before the target's.
    target.TransferItemsFrom(source, NameString("A"), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"s2:0", "s1:0", "t1:0"}));
    EXPECT_EQ(source.GetChangeListenerCount(), 2);

    // Adding an unknown item changes nothing and tells no one.
    log.clear();
    // The return value is -1 for a name without a definition, and the lookup reports it on stderr,
    // which the helper hands back as text.
    std::string err = Stderr([&] { EXPECT_EQ(target.AddItems(NameString("Nothing"), 2), -1); });
    EXPECT_NE(err.find("Equipment element with name: Nothing not found :<"), std::string::npos);
    EXPECT_TRUE(log.empty());
}

// A listener that destroys its container while being told.
class Destroyer : public SafePointerRoot
{
public:
    void OnChange(int)
    {
        ++Calls;
        // Runs inside the container's own notification loop, so once this returns the loop may not
        // touch the container again.
        delete Victim;
        // Without this a second call would delete the same container twice; deleting null does
        // nothing.
        Victim = nullptr;
    }
    // Created by the test and deleted only by OnChange.
    OstrakInventoryContainer* Victim = nullptr;
    int Calls = 0;
};

TEST_F(OstrakInventoryContainerTest, NotificationSurvivesAListenerThatDestroysTheContainer)
{
    std::vector<std::string> log;
    LogListener older(&log, "older");
    Destroyer destroyer;
    destroyer.Victim = new OstrakInventoryContainer();
    destroyer.Victim->AddChangeListener<LogListener, &LogListener::OnChange>(&older);
    // Registered last so that it is called first. In the other order the older listener would have
    // been told before the container was destroyed, and the log would not be empty.
    destroyer.Victim->AddChangeListener<Destroyer, &Destroyer::OnChange>(&destroyer);
    destroyer.Victim->AddItems(NameString("A"), 1);
    EXPECT_EQ(destroyer.Calls, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(OstrakInventoryContainerTest, RemovingUnits)
{
    OstrakInventoryContainer c;
    c.AddItems(NameString("A"), 3);
    c.AddItems(NameString("B"), 1);
    c.AddItems(NameString("C"), 2);
    // A count of -1 removes every unit of the item, and the result is the number removed.
    EXPECT_EQ(c.RemoveItems(NameString("A"), -1, false), 3);
    EXPECT_EQ(Names(c), "C,B");  // the former last stands at its index
    EXPECT_EQ(c.RemoveItems(NameString("A"), 1, false), 0);

    // [equipped, free, equipped, free]: the last free unit goes first.
    OstrakInventoryContainer d;
    AddA(d, {1, 2, 3, 4});
    d.GetElement(0).Entries[0].EquippedMark = true;
    d.GetElement(0).Entries[2].EquippedMark = true;
    // Here a count of 0 removes nothing; it does not stand for all.
    EXPECT_EQ(d.RemoveItemsAt(0, 0, true), 0);
    // The last argument spares equipped units. The unit with HP 4 at the end is free, so it goes.
    EXPECT_EQ(d.RemoveItemsAt(0, 1, true), 1);
    EXPECT_EQ(Units(d, "A"), "1* 2 3*");

    // RemoveUnitWithHP: 0 when nothing matched; an emptied stack goes.
    std::vector<std::string> log;
    LogListener l(&log, "l");
    // Attached only now, so the earlier removals do not show in the log.
    d.AddChangeListener<LogListener, &LogListener::OnChange>(&l);
    // A removal that matches nothing must not notify anyone.
    EXPECT_EQ(d.RemoveUnitWithHP(NameString("A"), 9.0f), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(d.RemoveUnitWithHP(NameString("A"), 2.0f), 1);
    EXPECT_EQ(log.size(), 1u);
    OstrakInventoryContainer e;
    AddA(e, {5});
    EXPECT_EQ(e.RemoveUnitWithHP(NameString("A"), 5.0f), 1);
    EXPECT_EQ(e.GetElementCount(), 0);
}

TEST_F(OstrakInventoryContainerTest, MovesOfUnequippedUnitsAndPartStacks)
{
    OstrakInventoryContainer source, target;
    AddA(source, {1, 2, 3, 4});
    AddA(source, {7}, "C");
    source.GetElement(0).Entries[1].EquippedMark = true;
    // Takes free units from the end of the stack, 4 and then 3, which is the reverse of their
    // stored order.
    target.MoveUnequippedItems(source, NameString("A"), 2);
    EXPECT_EQ(Units(target, "A"), "4 3");
    EXPECT_EQ(Units(source, "A"), "1 2*");
    // Asks for five from index 0, but only the unit with HP 1 is free; the equipped one stays
    // behind.
    target.MoveUnequippedEntries(source, source.GetElement(0), 0, 5);
    EXPECT_EQ(Units(target, "A"), "4 3 1");
    EXPECT_EQ(Units(source, "A"), "2*");
    // This call takes equipped units too, and the mark travels with the unit. The stack of A is
    // then empty and leaves the source.
    target.TransferEntriesFrom(source, source.GetElement(0), 0, -1);
    EXPECT_EQ(Units(target, "A"), "4 3 1 2*");
    EXPECT_EQ(Names(source), "C");

    // From index 1, two units: equipped ones are passed over and stay in order.
    OstrakInventoryContainer mixed, out;
    AddA(mixed, {1, 2, 3, 4, 5, 6});
    mixed.GetElement(0).Entries[1].EquippedMark = true;
    mixed.GetElement(0).Entries[3].EquippedMark = true;
    // The units at indices 1 and 3 are equipped, so 3 and 5 are taken, in forward order unlike
    // MoveUnequippedItems. The search stops at two, which leaves 6.
    out.MoveUnequippedEntries(mixed, mixed.GetElement(0), 1, 2);
    EXPECT_EQ(Units(out, "A"), "3 5");
    EXPECT_EQ(Units(mixed, "A"), "1 2* 4* 6");
}

TEST_F(OstrakInventoryContainerTest, TakeListedItemsWithinLimits)
{
    DynArray<OstrakSimpleItemListEntry> list;
    list.Add(OstrakSimpleItemListEntry(NameString("A"), 0));
    list.Add(OstrakSimpleItemListEntry(NameString("B"), 0));
    DynArray<NameString> excluded;
    OstrakInventoryContainer stock;
    stock.AddItems(NameString("A"), 9);
    stock.AddItems(NameString("B"), 3);

    // Without limits: as much as fits (an over-full taker takes nothing).
    OstrakInventoryContainer taker;
    taker.SlotCount = 2;
    // Two slots of four hold eight of the nine units of A. No slot is left for B, although stock
    // remains.
    taker.TakeListedItems(list, stock, excluded, -1, -1);
    EXPECT_EQ(taker.GetItemCount(NameString("A")), 8);
    EXPECT_EQ(taker.GetItemCount(NameString("B")), 0);
    OstrakInventoryContainer full;
    full.SlotCount = 0;
    // Two units in a container of no slots make the free count -2, and the negative capacity must
    // not be used as a number to take.
    full.AddItems(NameString("B"), 2);
    full.TakeListedItems(list, stock, excluded, -1, -1);
    EXPECT_EQ(full.GetItemCount(NameString("A")), 0);

    // Value budget 2 with items worth 1: two units, then the budget is spent.
    OstrakInventoryContainer thief;
    // Added only now, since the cases above need A to be taken. From here on B alone is eligible.
    excluded.Add(NameString("A"));
    // The stock has three units of B and this taker has no slot limit, so the budget of 2 is what
    // stops it.
    thief.TakeListedItems(list, stock, excluded, 10, 2);
    EXPECT_EQ(thief.GetItemCount(NameString("B")), 2);
}

TEST_F(OstrakInventoryContainerTest, ElementUnitsDamageAndSort)
{
    OstrakInventoryElement none(gOstrakItemConfig.GetEntryByName(NameString("B")), 3);
    // The definition's HP is -1, so damage neither lowers the value nor destroys the unit.
    EXPECT_FALSE(none.DamageUnit(1, 5.0f));
    EXPECT_FALSE(none.HasDamagedUnit());
    EXPECT_EQ(none.GetCount(), 3);

    OstrakInventoryElement knife(gOstrakItemConfig.GetEntryByName(NameString("Knife")), 2);
    // The result says whether the unit was destroyed: 10 - 9.5 leaves 0.5, so it was not.
    EXPECT_FALSE(knife.DamageUnit(0, 9.5f));
    EXPECT_FLOAT_EQ(knife.GetEntry(0).HP, 0.5f);
    // Reaching exactly 0 destroys the unit, and DamageUnit removes it from the stack itself.
    EXPECT_TRUE(knife.DamageUnit(1, 10.0f));
    EXPECT_EQ(knife.GetCount(), 1);
    EXPECT_FLOAT_EQ(knife.GetLowestHP(), 0.5f);

    knife.EquipUnit();
    // The stack is now one marked unit of 0.5 HP followed by two full ones, so the next EquipUnit
    // has to choose an unmarked one, the second.
    knife.AddUnits(2);
    knife.EquipUnit();
    EXPECT_EQ(knife.GetEquippedCount(), 2);
    // Of the two marked units the first loses its mark.
    knife.UnequipUnit();
    EXPECT_FALSE(knife.GetEntry(0).EquippedMark);
    EXPECT_TRUE(knife.GetEntry(1).EquippedMark);
    // Asking for more than the three units present empties the stack and goes no further.
    knife.RemoveFirstEntries(10);
    EXPECT_EQ(knife.GetCount(), 0);
    // An empty stack answers with the definition's full HP, not 0.
    EXPECT_FLOAT_EQ(knife.GetLowestHP(), 10.0f);

    // Sorting against the independent transcription, equal HPs told apart
    // by their marks.
    const std::vector<std::vector<std::pair<float, int>>> cases = {
        {{5, 0}, {1, 1}, {3, 0}, {1, 0}},
        {{2, 1}, {2, 0}, {2, 1}, {1, 0}, {2, 0}, {1, 1}, {3, 1}},
        {{4, 0}, {4, 1}, {4, 0}, {4, 1}, {4, 1}, {4, 0}},
    };
    for (const auto& units : cases)
    {
        OstrakInventoryElement e;
        std::string args = "sort";
        for (const auto& u : units)
        {
            e.AddEntry(OstrakInventoryElementEntry(u.first, u.second != 0));
            // Builds the script's arguments in the form "sort 5:0 1:1 3:0 1:0", HP and mark for
            // each unit.
            args += " " + std::to_string(int(u.first)) + ":" + std::to_string(u.second);
        }
        e.SortEntriesByHP();
        std::string got;
        for (const OstrakInventoryElementEntry& u : e.Entries)
            got += (got.empty() ? "" : " ") + std::to_string(int(u.HP)) + ":" + (u.EquippedMark ? "1" : "0");
        int status = 0;
        std::string expected = TestSupport::RunTestScript("inventory_model.py", args, &status);
        ASSERT_EQ(status, 0);
        // The script's output ends in a line break, which may be one or two characters depending
        // on the platform.
        while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
            expected.pop_back();
        EXPECT_EQ(got, expected);
    }
}

TEST_F(OstrakInventoryContainerTest, StoredFormReadByAnIndependentParserAndBack)
{
    OstrakInventoryContainer c;
    c.SlotCount = 5;
    c.AddItems(NameString("Knife"), 2);
    c.GetElement(0).DamageUnit(1, 2.5f);
    c.GetElement(0).EquipUnit();
    AddA(c, {4});
    const std::string dir = TestSupport::MakeTempDir("inventory");
    ASSERT_FALSE(dir.empty());
    // With a null buffer nothing is written and only the size comes back, so the buffer can be
    // made exactly large enough for the second call.
    const uint32_t size = c.SolidSerialize(nullptr, 0);
    std::string bytes(size, '\0');
    ASSERT_EQ(c.SolidSerialize(&bytes[0], 0), size);
    TestSupport::WriteFile(dir + "/container.bin", bytes);
    int status = 0;
    // The first knife was equipped above, yet its second number is 0 and it comes back without a
    // star: the mark set by EquipUnit is not stored.
    EXPECT_EQ(TestSupport::RunTestScript("inventory_model.py", "read " + dir + "/container.bin", &status),
              "elements 2\nKnife 2 10:0 7.5:0\nA 1 4:0\nequippedidx \nmask 4294967295\nslots 5\nconsumed " +
                  std::to_string(size) + " of " + std::to_string(size) + "\n");
    EXPECT_EQ(status, 0);

    OstrakInventoryContainer back;
    ASSERT_EQ(back.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), size);
    EXPECT_EQ(Units(back, "Knife"), "10 7.5");
    // The definition is found again by name while loading, so the config has to be filled before a
    // container is read.
    EXPECT_EQ(back.GetElement(0).GetDefinition(), gOstrakItemConfig.GetEntryByName(NameString("Knife")));
    EXPECT_EQ(back.GetFreeSlotCount(), 3);

    // Written by the script: the stored Equipped byte stays a stored field,
    // the unknown item keeps no definition and one slot per unit.
    TestSupport::RunTestScript("inventory_model.py", "write " + dir + "/written.bin", &status);
    ASSERT_EQ(status, 0);
    const std::string written = TestSupport::ReadFile(dir + "/written.bin");
    OstrakInventoryContainer loaded;
    std::string err = Stderr([&] {
        EXPECT_EQ(loaded.SolidDeserialize(written.data(), written.data() + written.size(), 0), written.size());
    });
    EXPECT_NE(err.find("Equipment element with name: Lost not found :<"), std::string::npos);
    EXPECT_EQ(Units(loaded, "Knife"), "7.5 10");
    EXPECT_TRUE(loaded.GetElement(0).GetEntry(0).Equipped);
    // EquippedMark decides this count; the Equipped field read from the data does not set it.
    EXPECT_EQ(loaded.GetElement(0).GetEquippedCount(), 0);
    EXPECT_EQ(loaded.GetElement(1).GetDefinition(), nullptr);
    EXPECT_FLOAT_EQ(loaded.GetElement(1).GetItemMaxHP(), 1.0f);
    // The knives share one slot and the three units of the unknown item take one each, which
    // leaves -1.
    EXPECT_EQ(loaded.GetFreeSlotCount(), 3 - 1 - 3);
    EXPECT_EQ(loaded.EquippedIdx.Size(), 1);
    // Without a definition the stack cannot grow: it held three units before this call and still
    // does.
    loaded.GetElement(1).AddUnits(2);
    EXPECT_EQ(loaded.GetItemCount(NameString("Lost")), 3);
    OstrakInventoryContainer roomy;
    // A stack without a definition is refused even by an unlimited container with the slot check
    // lifted.
    EXPECT_FALSE(roomy.CanAcceptAll(loaded, true));
    TestSupport::RemoveTree(dir);
}
}  // namespace
