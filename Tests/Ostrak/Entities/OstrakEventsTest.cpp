/*
 * Checks that the event name table and the name-to-id lookup agree, and that a name which resolves
 * to an id need not be an event that can be sent. The first test walks the table from 0 through
 * OSTRAK_EVENT_MAX, so the count's own name is looked up too. The second sends that id to a
 * component host, which must report the failed condition on stderr and return 0.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

TEST(OstrakEventsTest, EveryTableNameRoundTripsToItsId)
{
    // The whole table, one "id name" line each.
    std::string dump;
    std::set<std::string> names;
    for (uint32_t id = 0; id <= OSTRAK_EVENT_MAX; ++id)
    {
        const char* name = gOstrakEventNames[id];
        ASSERT_NE(name, nullptr) << id;
        dump += std::to_string(id) + " " + name + "\n";
        names.insert(name);
        EXPECT_EQ(OstrakEventIdFromName(NameString(name)), static_cast<int32_t>(id)) << name;
    }
    // Ids 0 to 297 give 298 entries. The set drops repeats, so a smaller size means that two ids
    // share a name.
    EXPECT_EQ(names.size(), 298u) << dump;

    // Fixed ids catch a table that is consistent but shifted. The lookup is exact: lower case or a
    // trailing space gives -1.
    const struct
    {
        const char* Name;
        int32_t Id;
    } cases[] = {
        {"OSTRAK_EVENT_UPDATE", 0},
        {"OSTRAK_EVENT_DIE", 9},
        {"OSTRAK_EVENT_ISDURINGMOVEMENT", 42},
        {"OSTRAK_EVENT_GETLOOTINFO", 179},
        {"OSTRAK_GET_TRAUMAINFO", 234},
        {"OSTRAK_GET_DWELLERHISTORYINFO", 235},
        {"OSTRAK_UPDATE_DWELLERHISTORYINFO", 236},
        {"OSTRAK_EVENT_IS_ANIMATION_BLOCKED", 296},
        {"OSTRAK_EVENT_MAX", 297},
        {"ostrak_event_die", -1},
        {"OSTRAK_EVENT_DIE ", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OstrakEventIdFromName(NameString(c.Name)), c.Id) << c.Name;
    EXPECT_EQ(OSTRAK_EVENT_GETLOOTINFO, 179u);
    EXPECT_EQ(OSTRAK_EVENT_MAX, 297u);
}

TEST(OstrakEventsTest, TheNameOfTheCountIsNoDeliverableEvent)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"eventId < OSTRAK_EVENT_MAX"};
    OstrakComponentHost host;
    const int32_t id = OstrakEventIdFromName(NameString("OSTRAK_EVENT_MAX"));
    std::string err = TestSupport::Stderr([&] { EXPECT_EQ(host.SendEvent(static_cast<uint32_t>(id), nullptr, true), 0); });
    EXPECT_NE(err.find("eventId < OSTRAK_EVENT_MAX"), std::string::npos) << err;
}
