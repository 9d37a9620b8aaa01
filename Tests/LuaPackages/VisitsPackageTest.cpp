// The visits system through the game package's real tolua++ bindings:
// gOstrakVisitsSystem's two script functions.
#include <gtest/gtest.h>

#include <string>

#include "LuaPackages/LuaBindings.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"

namespace
{
class VisitsPackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        // gOstrakVisitsSystem is one global for the whole test program, so visits left by an
        // earlier test would change the counts below.
        gOstrakVisitsSystem.Clear();
        gOstrakGameDelegate.OpenScriptBindings();
        LuaBindings::PublishGameGlobals(L());
    }
    void TearDown() override
    {
        gOstrakVisitsSystem.Clear();
        // The flag is reset by hand next to Clear, so a visit started here cannot show as new in a
        // later test.
        gOstrakVisitsSystem.WasNewVisit = false;
        LuaPackageTest::TearDown();
    }
};
}  // namespace

TEST_F(VisitsPackageTest, AddLateVisitStartsANamedVisitAndIgnoresAnUnknownOne)
{
    auto* entry = new OstrakVisitEntry();
    entry->Name = NameString("X");
    OstrakVisit visit;
    visit.Visit = entry;
    gOstrakVisitsSystem.Visits.Add(visit);

    MustRun("gOstrakVisitsSystem:AddLateVisit('X')");
    const std::string log = Errors;
    const std::string rule(36, '=');
    // The log must hold the message framed by two rows of 36 equals signs, in one unbroken piece.
    EXPECT_NE(log.find(rule + "\nAddLateVisit: X\n" + rule), std::string::npos) << log;
    ASSERT_EQ(gOstrakVisitsSystem.ActiveVisits.Size(), 1);
    // Starting the visit moves it from Visits to ActiveVisits, and the active list holds the same
    // entry pointer, not a copy.
    EXPECT_EQ(gOstrakVisitsSystem.ActiveVisits[0], entry);
    EXPECT_TRUE(gOstrakVisitsSystem.Visits.IsEmpty());

    MustRun("gOstrakVisitsSystem:AddLateVisit('Y')");
    // No visit is named 'Y', so the count stays at the one from 'X'.
    EXPECT_EQ(gOstrakVisitsSystem.ActiveVisits.Size(), 1);
}

TEST_F(VisitsPackageTest, OnVisitActionReachesTheActiveVisitsAndIgnoresStrangers)
{
    auto* entry = new OstrakVisitEntry();
    entry->Name = NameString("Talk");
    entry->State = OSTRAK_VISIT_AT_DOOR;
    gOstrakVisitsSystem.ActiveVisits.Add(entry);
    // A null is placed after the real entry, so the list must shrink from 2 to 1 during the call.
    gOstrakVisitsSystem.ActiveVisits.Add(nullptr);
    MustRun("gOstrakVisitsSystem:OnVisitAction(nil, nil)");
    // The null reference was dropped; the stranger opened nothing.
    EXPECT_EQ(gOstrakVisitsSystem.ActiveVisits.Size(), 1);
    EXPECT_EQ(entry->Visitor.Get(), nullptr);
}
