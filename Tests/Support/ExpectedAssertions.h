// Failed assertions are faults: the tests' main counts those each test case
// trips, and a case that trips one it does not expect fails, naming it. A
// test that feeds bad input on purpose to reach an assertion says so here.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace TestSupport
{
// While one lives, failed assertions whose condition is one of these texts
// (as the assertion's line gives it between the parentheses) are expected:
// on any thread, as often as they come. A text "condition @ site" matches
// only where the assertion's "file:line" holds the site; a condition many
// places share ("false") must name its site. Each must trip at least once
// before the scope ends, or the test fails. Open one around the bad call
// only, so that a stray assertion elsewhere in the test still fails it.
class ExpectedAssertions
{
public:
    ExpectedAssertions(std::initializer_list<const char*> conditions);
    ~ExpectedAssertions();
    ExpectedAssertions(const ExpectedAssertions&) = delete;
    ExpectedAssertions& operator=(const ExpectedAssertions&) = delete;

private:
    std::vector<std::string> Conditions;
};
}  // namespace TestSupport
