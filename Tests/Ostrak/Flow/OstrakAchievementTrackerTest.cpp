// The achievements' snapshot in the log: one line a record, in the order the
// table creates them, whatever order the interned ids lie in.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Support/TestHelpers.h"

TEST(OstrakAchievementTrackerTest, SnapshotListsTheRecordsInTheTablesOrder)
{
    const std::vector<std::string> table = {
        "SURVIVED_THE_WAR", "SURVIVED_7_DAYS_NO_CASUALITIES", "SURVIVED_WINTER_DAY", "GET_ALL_SHELTER_ITEMS",
        "USE_RADIO_3_TIMES", "CRAFT_ALCOHOL_WITH_MOONSHINE_STILL", "DOUBLE_GUARD_AT_NIGHT", "CURE_ILL_DWELLER",
        "SAVE_WOUNDED_DWELLER", "CURE_DWELLER_BROKEN_STATUS", "BEDS_FOR_ALL_DWELLERS", "WARM_MEAL_FOR_ALL_DWELLERS",
        "SURVIVE_FIGHT_WITH_ARMED_ENEMY", "ACHIEVE_COMFORT_LEVEL", "STORYITEM_FROM_5_LOCATIONS",
        "SURVIVE_WINTER_ALL_INIT_DWELLER", "SURVIVE_WAR_ALL_INIT_DWELLERS", "VISIT_ALL_LOCATIONS_FROM_TIMELINE",
        "SURVIVE_BANDITS_ATTACK_ALL_INIT_DWELLERS", "STIMULANTS_FOR_ALL_DWELLERS", "THE_SCHOOL_OF_LIFE", "OUR_FUTURE",
        "AVOID_THE_WORST", "BETTER_DAYS", "BOND_FOR_LIFE", "EVERYBODY_GOT_TO_LEARN", "OUR_OWN_PLAYGROUND",
        "NO_MORE_TEARS", "VELLMARK", "DLC_HELVIN_UNLOCKED", "DLC_HELVIN_GRAFFITI_COMPLETED", "ESCAPE",
        "NARREL_THE_TRUTH", "NARREL_HOME_SHELLED_HOME", "NARREL_COMPASSION", "NARREL_THE_DOCTOR"};
    ASSERT_EQ(table.size(), static_cast<size_t>(OstrakAchievementTracker::ACHIEVEMENT_COUNT));
    // The ids interned in the reverse order first (where no other test did
    // already): the map, sorted by where their texts lie, holds them in
    // another order than the table's.
    std::vector<NameString> interned;
    for (auto id = table.rbegin(); id != table.rend(); ++id)
        interned.emplace_back(id->c_str());
    OstrakAchievementTracker tracker;
    tracker.Init();
    const std::string log = TestSupport::Stderr([&] { tracker.DumpSnapshot(); });
    std::istringstream lines(log);
    std::vector<std::string> listed;
    std::string line;
    while (std::getline(lines, line))
        if (line.size() > 2 && line.compare(line.size() - 2, 2, " 0") == 0)
        {
            const std::string head = line.substr(0, line.size() - 2);
            listed.push_back(head.substr(head.find_last_of(' ') + 1));
        }
    EXPECT_NE(log.find("Ostrak Achievements snapshot:"), std::string::npos) << log;
    EXPECT_EQ(listed, table);
}
