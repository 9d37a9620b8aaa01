// The tests' main: GoogleTest's, with a watch on the engine's assertions. A
// test case that trips an assertion it does not expect (see
// ExpectedAssertions.h) fails with the assertion's condition and place; one
// that trips outside any test case (a suite's set-up, a thread that lives on
// between cases) fails the program.
#include "Tests/Support/ExpectedAssertions.h"

#include "Core/AssertionObserver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
struct Expectation
{
    std::string Condition;
    std::string Site;  // empty: any; else a part of the assertion's "file:line"
    int Tripped = 0;
};

// "condition @ site": the site names where the assertion is, for conditions
// that many places share (a bare "false" is refused: it would match them all).
Expectation Parse(const char* text)
{
    Expectation e;
    const std::string whole = text ? text : "";
    const size_t at = whole.rfind(" @ ");
    e.Condition = at == std::string::npos ? whole : whole.substr(0, at);
    if (at != std::string::npos)
        e.Site = whole.substr(at + 3);
    return e;
}

struct AssertionWatch
{
    std::mutex Lock;
    std::vector<Expectation> Expected;  // of the living ExpectedAssertions scopes
    std::vector<std::string> Unexpected;  // this test case's, or outside one
    std::vector<std::string> Outside;  // tripped while no test case ran
    bool InTest = false;
};

// Never destroyed: threads that outlive main may still assert.
AssertionWatch& Watch()
{
    static AssertionWatch* watch = new AssertionWatch;
    return *watch;
}

// The site is the file's own name ("UIScreen.cpp") or the end of its
// "file:line" ("UIScreen.cpp:114"); an empty site is anywhere.
bool AtSite(const std::string& site, const char* file, const std::string& place)
{
    if (site.empty())
        return true;
    const char* slash = std::strrchr(file, '/');
    if (site == (slash ? slash + 1 : file))
        return true;
    return place.size() >= site.size() && place.compare(place.size() - site.size(), site.size(), site) == 0 &&
           (place.size() == site.size() || place[place.size() - site.size() - 1] == '/');
}

void OnAssertion(const char* condition, const char* file, int line)
{
    AssertionWatch& w = Watch();
    std::lock_guard<std::mutex> hold(w.Lock);
    const std::string place = std::string(file) + ":" + std::to_string(line);
    // The innermost scope that names the condition (and holds its site) counts it.
    for (auto e = w.Expected.rbegin(); e != w.Expected.rend(); ++e)
        if (e->Condition == condition && AtSite(e->Site, file, place))
        {
            ++e->Tripped;
            return;
        }
    std::string text = std::string("(") + condition + ") in " + place;
    (w.InTest ? w.Unexpected : w.Outside).push_back(std::move(text));
}

class AssertionListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
        AssertionWatch& w = Watch();
        std::lock_guard<std::mutex> hold(w.Lock);
        w.Unexpected.clear();
        w.InTest = true;
    }

    // Runs after the fixture's destructor, while the case's result is
    // still open: a failure added here is the case's.
    void OnTestEnd(const testing::TestInfo&) override
    {
        std::vector<std::string> tripped;
        {
            AssertionWatch& w = Watch();
            std::lock_guard<std::mutex> hold(w.Lock);
            tripped.swap(w.Unexpected);
            w.InTest = false;
        }
        if (tripped.empty())
            return;
        std::string list;
        for (const std::string& t : tripped)
            list += "\n  " + t;
        ADD_FAILURE() << "the test tripped " << tripped.size()
                      << " assertion(s) it does not expect (TestSupport::ExpectedAssertions):" << list;
    }
};
}  // namespace

namespace TestSupport
{
ExpectedAssertions::ExpectedAssertions(std::initializer_list<const char*> conditions)
{
    bool bare = false;
    {
        AssertionWatch& w = Watch();
        std::lock_guard<std::mutex> hold(w.Lock);
        for (const char* c : conditions)
        {
            Conditions.emplace_back(c);
            w.Expected.push_back(Parse(c));
            bare = bare || (w.Expected.back().Condition == "false" && w.Expected.back().Site.empty());
        }
    }
    if (bare)
        ADD_FAILURE() << "an expected \"false\" names its site (\"false @ File.cpp\"): dozens of places assert it";
}

ExpectedAssertions::~ExpectedAssertions()
{
    std::vector<std::string> missing;
    {
        AssertionWatch& w = Watch();
        std::lock_guard<std::mutex> hold(w.Lock);
        // This scope's entries are the last ones added: scopes nest.
        for (size_t i = 0; i < Conditions.size(); ++i)
        {
            if (w.Expected.back().Tripped == 0)
                missing.push_back(Conditions[Conditions.size() - 1 - i]);
            w.Expected.pop_back();
        }
    }
    for (const std::string& condition : missing)
        ADD_FAILURE() << "the expected assertion (" << condition << ") did not trip";
}
}  // namespace TestSupport

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetAssertionObserver(&OnAssertion);
    testing::UnitTest::GetInstance()->listeners().Append(new AssertionListener);
    int result = RUN_ALL_TESTS();
    AssertionWatch& w = Watch();
    std::lock_guard<std::mutex> hold(w.Lock);
    if (!w.Outside.empty())
    {
        std::fprintf(stderr, "FAILED: %zu assertion(s) tripped outside any test case:\n", w.Outside.size());
        for (const std::string& t : w.Outside)
            std::fprintf(stderr, "  %s\n", t.c_str());
        result = 1;
    }
    return result;
}
