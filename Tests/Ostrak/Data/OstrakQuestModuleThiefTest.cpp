/*
 * Checks how a thief module decides which items to watch, keeps a tally of what leaves the
 * location's containers, and turns that tally into a value and a share of the initial value. A
 * visit opens a container, changes its contents and closes it; the module compares the two moments
 * and carries its takings over to the next visit. The share also needs the initial value, which is
 * calculated after the item lists and the private-only switch are set. The splitting of list texts
 * is compared with the words that an external script reports.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Scene/Entity.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakQuestModule.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestFiles.h"

namespace
{
// Plain strings let gtest compare whole lists, order included, and print both sides when they
// differ.
std::vector<std::string> Names(const DynArray<NameString>& list)
{
    std::vector<std::string> out;
    for (const NameString& n : list)
        out.push_back(n.GetText());
    return out;
}

// The words glibc's own "%s%c" loop reads from the text.
std::vector<std::string> GlibcWords(const char* literal)
{
    // The script prints one word per line and closes with a line "end". Reading stops there, so a
    // text used in these tests must not contain "end" as a word of its own.
    int status = 0;
    std::istringstream out(TestSupport::RunTestScript("sscanf_words.py", std::string("\"") + literal + "\"", &status));
    EXPECT_EQ(status, 0);
    std::vector<std::string> words;
    for (std::string line; std::getline(out, line) && line != "end";)
        words.push_back(line);
    return words;
}

// Containers of the location (Wood, Can, Nails worth 1, 2, 1 here).
class OstrakQuestModuleThiefTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        LocationTest::SceneFixture::SetUp();
        // Entry 1 is the can. Giving it a value of 2 keeps values apart from counts: one stolen
        // can has to show as 2.0, not 1.0.
        gOstrakItemConfig.Entries[1].Value = 2.0f;
    }
    OstrakItemEntity* Box(const char* name, std::initializer_list<std::pair<const char*, int>> contents)
    {
        // The counter gives the boxes of a test different numbers, from 0 up; gtest builds a new
        // fixture for each test, so it starts again.
        OstrakItemEntity* box = MakeItem(name, float(Boxes++));
        for (const auto& c : contents)
            box->EquipmentContainer.AddItems(NameString(c.first), c.second);
        return box;
    }
    // Opens the container, lets `take` change it, closes it; the flag.
    bool Visit(OstrakQuestModuleThief& thief, OstrakItemEntity* box, const std::function<void(OstrakInventoryContainer&)>& take)
    {
        thief.OnContainerOpened(box);
        take(box->EquipmentContainer);
        // Starts as false, so a true result can only have been set by the closing call.
        bool stolen = false;
        thief.OnContainerClosed(box, stolen);
        return stolen;
    }
    int Boxes = 0;
};
}  // namespace

TEST_F(OstrakQuestModuleThiefTest, WordsSplitAsGlibcsScanLoopDoes)
{
    // Python literals, passed through the shell in double quotes.
    const char* texts[] = {"'Can Beans'", "'Can\\tBeans'", "'Can\\nBeans Water'", "'  Water  Food Ammo '",
                           "'Can \\tBeans'", "''", "'   '", "'Rope'"};
    for (const char* text : texts)
    {
        // A new module for each text, so its lists hold the words of that text and nothing from
        // the one before.
        OstrakQuestModuleThief thief;
        std::string plain;
        {
            // The same text as C: the literal decoded by hand for these cases.
            std::string body(text + 1, std::strlen(text) - 2);
            // A backslash followed by t becomes a tab and a backslash followed by anything else
            // becomes a newline. That covers the texts above; a text with another escape needs its
            // own branch here.
            for (size_t i = 0; i < body.size(); ++i)
                if (body[i] == '\\' && i + 1 < body.size())
                {
                    plain += body[i + 1] == 't' ? '\t' : '\n';
                    ++i;
                }
                else
                    plain += body[i];
        }
        thief.RegisterItemNamesList(plain.c_str());
        thief.RegisterItemTagsList(plain.c_str());
        EXPECT_EQ(Names(thief.ItemNames), GlibcWords(text)) << text;
        EXPECT_EQ(Names(thief.ItemTags), GlibcWords(text)) << text;
    }
    OstrakQuestModuleThief thief;
    // A null text is accepted and adds no names.
    thief.RegisterItemNamesList(nullptr);
    EXPECT_EQ(thief.ItemNames.Size(), 0);
}

TEST_F(OstrakQuestModuleThiefTest, NamesThenTagsDecideWhatIsWatchedAndNeitherWatchesAll)
{
    const OstrakItemElementConfig& wood = gOstrakItemConfig.Entries[0];  // tag Loot
    const OstrakItemElementConfig& can = gOstrakItemConfig.Entries[1];
    OstrakQuestModuleThief all;
    EXPECT_TRUE(all.IsWatchedItem(wood));
    OstrakQuestModuleThief named;
    named.RegisterItemNamesList("Can");
    EXPECT_TRUE(named.IsWatchedItem(can));
    EXPECT_FALSE(named.IsWatchedItem(wood));
    // The wood was refused by the name list just above and is let in by its tag, so an item needs
    // to match only one of the two lists.
    named.RegisterItemTagsList("Loot");
    EXPECT_TRUE(named.IsWatchedItem(wood));
    OstrakQuestModuleThief tagged;
    // A tag list on its own is already a filter: the can lacks "Shiny" and is refused, although no
    // names were given.
    tagged.RegisterItemTagsList("Shiny");
    EXPECT_FALSE(tagged.IsWatchedItem(can));
}

TEST_F(OstrakQuestModuleThiefTest, TakingsFollowWhatLeavesAndComesBackAcrossContainers)
{
    OstrakQuestModuleThief thief;
    thief.RegisterItemNamesList("Can");
    OstrakItemEntity* pantry = Box("Pantry", {{"Can", 5}, {"Wood", 3}});
    OstrakItemEntity* shelf = Box("Shelf", {});

    // Take two cans and a piece of wood, put one can back: one can is taken.
    EXPECT_TRUE(Visit(thief, pantry, [](OstrakInventoryContainer& c) {
        // The cans go 5, 3, 4 between opening and closing, and only the net loss of 1 counts. The
        // wood drops from 3 to 2 but is not on the list, so it never enters the takings.
        c.RemoveItems(NameString("Can"), 2, false);
        c.RemoveItems(NameString("Wood"), 1, false);
        c.AddItems(NameString("Can"), 1);
    }));
    EXPECT_EQ(thief.GetTakings().GetItemCount(NameString("Can")), 1);
    EXPECT_EQ(thief.GetTakings().GetItemCount(NameString("Wood")), 0);
    // One can at 2.0; a counted piece of wood would have made it 3.0.
    EXPECT_FLOAT_EQ(thief.GetStolenValue(), 2.0f);

    // Putting it into another container of the location gives it back.
    EXPECT_FALSE(Visit(thief, shelf, [](OstrakInventoryContainer& c) { c.AddItems(NameString("Can"), 1); }));
    // The shelf gained a can, which is set against the takings: 1 - 1 = 0. The visit itself took
    // nothing, so its flag stayed false.
    EXPECT_EQ(thief.GetTakings().GetItemCount(NameString("Can")), 0);
    EXPECT_FLOAT_EQ(thief.GetStolenValue(), 0.0f);
}

TEST_F(OstrakQuestModuleThiefTest, TheShareCountsFromTheInitialValueOfWatchedContainersOnly)
{
    OstrakQuestModuleThief thief;
    thief.RegisterItemNamesList("Can");
    thief.SetTheftPercentageThreshold(0.25f);
    // Without an initial value to divide by, the share is reported as 0.
    EXPECT_EQ(thief.GetStolenItemsValuePercentage(), 0.0f);  // no initial value yet
    OstrakItemEntity* locked = Box("Locked", {{"Can", 3}});
    locked->AddTag(NameString("Private"));
    Box("Open", {{"Can", 1}, {"Wood", 4}});
    OstrakItemEntity* carried = Box("Dweller", {{"Can", 10}});
    carried->RaiseFlags(0x2u, false);  // a dweller's own pack is not the location's

    thief.CalculateInitialItemsValue();
    // Three locked and one open can make 4 * 2 = 8. The four pieces of wood are not watched, and
    // the ten carried cans would have added 20.
    EXPECT_FLOAT_EQ(thief.InitialItemsValue, 8.0f);
    thief.SetUseOnlyPrivateContainers(true);
    // The sum is taken again under the new switch, and only the three cans in the "Private" box
    // remain: 3 * 2 = 6.
    thief.CalculateInitialItemsValue();
    EXPECT_FLOAT_EQ(thief.InitialItemsValue, 6.0f);

    // One can of three: a third, above a quarter.
    EXPECT_TRUE(Visit(thief, locked, [](OstrakInventoryContainer& c) { c.RemoveItems(NameString("Can"), 1, false); }));
    // One can is worth 2, and 2 / 6 is a third.
    EXPECT_NEAR(thief.GetStolenItemsValuePercentage(), 1.0f / 3.0f, 1e-6f);
    EXPECT_TRUE(thief.IsTheftThresholdCrossed());
    // The threshold is compared when asked, so changing it alters the answer without another
    // visit: a third is below a half.
    thief.SetTheftPercentageThreshold(0.5f);
    EXPECT_FALSE(thief.IsTheftThresholdCrossed());

    // A container not tagged "Private" is not watched now: the flag stays.
    OstrakItemEntity* open = Box("Plain", {{"Can", 2}});
    bool stolen = false;
    thief.OnContainerOpened(open);
    // Both cans leave the box, yet the tally below still holds just the one from the locked box.
    open->EquipmentContainer.RemoveItems(NameString("Can"), 2, false);
    thief.OnContainerClosed(open, stolen);
    EXPECT_FALSE(stolen);
    EXPECT_EQ(thief.GetTakings().GetItemCount(NameString("Can")), 1);
}

TEST_F(OstrakQuestModuleThiefTest, OutsideAScavengingNightLoggingWritesNothingButEmptiesTheTakings)
{
    OstrakQuestModuleThief thief;
    OstrakItemEntity* box = Box("Box", {{"Wood", 2}});
    // No list was registered, so the wood is watched too: two pieces at 1 each give a stolen value
    // of 2.0.
    Visit(thief, box, [](OstrakInventoryContainer& c) { c.RemoveItems(NameString("Wood"), 2, false); });
    ASSERT_EQ(thief.GetTakings().GetItemCount(NameString("Wood")), 2);
    const int entries = gOstrakDiary.GetEntryCount();
    thief.CheckAndLogThefts();
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), entries);
    EXPECT_EQ(thief.GetTakings().GetItemCount(NameString("Wood")), 0);
    // The value is stored apart from the takings, so emptying them does not bring it to 0.
    EXPECT_FLOAT_EQ(thief.GetStolenValue(), 2.0f);  // until the next container closes
}
