/*
 * Checks how components join and leave a host, how events reach their listeners and how answers
 * are gathered from nested hosts. A probe component plays the listener: the ids given to its
 * constructor decide what it hears, a handler set by the test supplies its answer, and a log
 * shared with the test records deliveries, removals and destructions in order. A host deletes its
 * components when they are removed, so probes handed to one are made with new and not freed by the
 * test. The last tests take the same add and remove path with a running Lua state, where hooks
 * call script functions with the component as self.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
using TestSupport::Stderr;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A component whose class name, events and answers the test chooses; it logs
// what happens to it.
class ProbeComponent : public OstrakComponent
{
public:
    // The arguments of HandleEvent with the probe itself in front, so a handler needs no capture
    // to reach the probe it runs for.
    typedef std::function<void(ProbeComponent&, OstrakComponentHost*, uint32_t, void*, void*)> Handler;

    // log may be null and isn't owned. It has to outlive the probe, because the destructor still
    // writes to it.
    ProbeComponent(const char* className, std::initializer_list<uint32_t> events, std::vector<std::string>* log,
                   OstrakComponentConfig* config = nullptr)
        : OstrakComponent(config), ClassName(className), Log(log)
    {
        // A repeated id is added again rather than merged, which the double delivery test depends
        // on.
        for (uint32_t id : events)
            EventList.Add(id);
    }
    ~ProbeComponent() override
    {
        if (Log)
            Log->push_back(ClassName + ":destroyed");
    }

    const char* GetClassName() const override { return ClassName.c_str(); }
    // Decides whether adding and removing call into Lua. A configured Lua class alone is not
    // enough.
    bool HasLuaHooks() const override { return LuaHooks; }
    void OnRemoveFromHost(OstrakComponentHost* host) override
    {
        // Logged first and then passed on to the base, so the override adds to the removal instead
        // of replacing it.
        if (Log)
            Log->push_back(ClassName + ":removed");
        OstrakComponent::OnRemoveFromHost(host);
    }
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override
    {
        // Logged before the handler runs, so anything the handler sets off comes later in the log.
        if (Log)
            Log->push_back(ClassName + ":" + std::to_string(eventId));
        if (OnEvent)
            OnEvent(*this, host, eventId, data, result);
    }
    // Counts hook calls, not references: two AddRef calls in a row must still leave this at 1.
    void OnFirstReference() override { ++FirstReferences; }
    void OnLastRelease() override { ++LastReleases; }

    std::string ClassName;
    std::vector<std::string>* Log;
    Handler OnEvent;
    // Has to be switched on before the probe is added, or the add hook is missed.
    bool LuaHooks = false;
    int FirstReferences = 0;
    int LastReleases = 0;
};

// Writes `value` into an integer answer slot.
ProbeComponent::Handler Answer(int32_t value)
{
    // value is captured by copy, so the handler stays usable after Answer returns. The slot is
    // null when an event comes through CallHandleEvent, hence the check.
    return [value](ProbeComponent&, OstrakComponentHost*, uint32_t, void*, void* result) {
        if (result)
            *static_cast<int32_t*>(result) = value;
    };
}
}  // namespace

TEST(OstrakComponentHostTest, AnIdListedTwiceIsDeliveredTwiceAndComponentsLeaveInAddOrder)
{
    std::vector<std::string> log;
    {
        OstrakComponentHost host;
        host.AddComponent(new ProbeComponent("A", {5, 5}, &log));
        host.AddComponent(new ProbeComponent("B", {7}, &log));
        host.AddComponent(new ProbeComponent("C", {5}, &log));
        // Entries are counted, not components: A has two for id 5 and C has one. SendEvent returns
        // the same 3 because it counts deliveries.
        EXPECT_EQ(host.GetListeners(5).Size(), 3);

        EXPECT_EQ(host.SendEvent(5, nullptr, false), 3);
        EXPECT_EQ(log, (std::vector<std::string>{"A:5", "A:5", "C:5"}));
        EXPECT_TRUE(host.GetComponent(1)->GetMyHost() == &host);

        log.clear();
        host.RemoveAllComponents();
        // Removal and destruction alternate: a component is deleted before the next one is asked
        // to leave.
        EXPECT_EQ(log, (std::vector<std::string>{"A:removed", "A:destroyed", "B:removed", "B:destroyed", "C:removed",
                                                 "C:destroyed"}));
        // The listener lists have to be emptied together with the components, as an entry left
        // behind would point to a deleted object.
        EXPECT_FALSE(host.HasListener(5, false));
        EXPECT_FALSE(host.HasListener(7, false));
        EXPECT_EQ(host.GetComponentCount(), 0);
        EXPECT_EQ(host.SendEvent(5, nullptr, true), 0);

        // The host's destructor removes what is left the same way.
        log.clear();
        // D stays in the host when the scope ends. The log is declared outside the scope, so it
        // can still be read afterwards.
        host.AddComponent(new ProbeComponent("D", {1}, &log));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"D:removed", "D:destroyed"}));
}

TEST(OstrakComponentHostTest, FindByClassNameSearchesOnlyTheFirstChildHost)
{
    OstrakComponentHost host, first, second, grandchild;
    host.AddChildHost(&first);
    host.AddChildHost(&second);
    first.AddChildHost(&grandchild);
    host.AddComponent(new ProbeComponent("Own", {}, nullptr));
    // Both children hold a "Shared", so the pointer tells which child the search went into.
    auto* inFirst = new ProbeComponent("Shared", {}, nullptr);
    first.AddComponent(inFirst);
    second.AddComponent(new ProbeComponent("Shared", {}, nullptr));
    second.AddComponent(new ProbeComponent("OnlySecond", {}, nullptr));
    auto* deep = new ProbeComponent("Deep", {}, nullptr);
    grandchild.AddComponent(deep);

    EXPECT_EQ(host.FindComponentByClassName("Own", true), host.GetComponent(0));
    EXPECT_EQ(host.FindComponentByClassName("Shared", true), inFirst);
    EXPECT_EQ(host.FindComponentByClassName("Shared", false), nullptr);
    // The second child is passed over even though the first has no match. Depth is no obstacle:
    // "Deep" is found in the first child's own first child.
    EXPECT_EQ(host.FindComponentByClassName("OnlySecond", true), nullptr);
    EXPECT_EQ(host.FindComponentByClassName("Deep", true), deep);
    EXPECT_EQ(host.FindComponentByClassName("shared", true), nullptr);  // exact text
    // A default-constructed name matches no component.
    EXPECT_EQ(host.FindComponentByClassName(NameString(), true), nullptr);
}

TEST(OstrakComponentHostTest, AnswersOfChildListenersFollowTheParentsDepthFirst)
{
    OstrakComponentHost parent, child, grandchild;
    parent.AddChildHost(&child);
    child.AddChildHost(&grandchild);
    auto* p = new ProbeComponent("P", {42}, nullptr);
    p->OnEvent = Answer(100);
    parent.AddComponent(p);
    auto* c1 = new ProbeComponent("C1", {42}, nullptr);
    c1->OnEvent = Answer(201);
    child.AddComponent(c1);
    auto* c2 = new ProbeComponent("C2", {42}, nullptr);
    c2->OnEvent = Answer(202);
    child.AddComponent(c2);
    auto* g = new ProbeComponent("G", {42, 43}, nullptr);
    g->OnEvent = Answer(300);
    grandchild.AddComponent(g);
    child.AddComponent(new ProbeComponent("Silent", {42}, nullptr));

    DynArray<int32_t> results;
    EXPECT_EQ(parent.SendEventWithResults(42, nullptr, &results, true), 5);
    ASSERT_EQ(results.Size(), 5);
    // G was added before Silent, yet Silent's 0 comes ahead of G's 300, because a host asks its
    // own listeners before it goes down to its child hosts. Silent writes nothing, so its slot
    // keeps the starting 0; the slot is still there, and answers line up with listeners.
    EXPECT_EQ(std::vector<int32_t>(results.begin(), results.end()), (std::vector<int32_t>{100, 201, 202, 0, 300}));

    // Without recursion only the parent's own listener answers, appended.
    EXPECT_EQ(parent.SendEventWithResults(42, nullptr, &results, false), 1);
    // Five old answers and one new one. A caller that reuses the array and wants just the new
    // answers has to clear it first.
    ASSERT_EQ(results.Size(), 6);
    EXPECT_EQ(results[5], 100);

    // No listener: 0 and the array as it was.
    EXPECT_EQ(parent.SendEventWithResults(44, nullptr, &results, true), 0);
    EXPECT_EQ(results.Size(), 6);

    // Only G listens to 43, two levels below parent, so the answer depends on the recursion flag.
    EXPECT_FALSE(parent.HasListener(43, false));
    EXPECT_TRUE(parent.HasListener(43, true));
    EXPECT_FALSE(parent.HasListener(44, true));
}

TEST(OstrakComponentHostTest, FloatAndRecordAnswerSlotsStartAtTheirStartValues)
{
    OstrakComponentHost host;
    auto* mover = new ProbeComponent("Mover", {OSTRAK_EVENT_ISDURINGMOVEMENT}, nullptr);
    // Writes three fields and leaves the others at the values the host put there before the call.
    mover->OnEvent = [](ProbeComponent&, OstrakComponentHost*, uint32_t, void*, void* result) {
        auto* status = static_cast<IsDuringMovementAnswer*>(result);
        status->Moving = 1;
        status->MoveMode = 1;
        status->ClimbingUp = 1;
    };
    host.AddComponent(mover);
    host.AddComponent(new ProbeComponent("Still", {OSTRAK_EVENT_ISDURINGMOVEMENT}, nullptr));

    DynArray<IsDuringMovementAnswer> records;
    EXPECT_EQ(host.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &records, true), 2);
    ASSERT_EQ(records.Size(), 2);
    EXPECT_EQ(records[0].Moving, 1);
    EXPECT_EQ(records[0].MoveMode, 1);
    EXPECT_EQ(records[0].ClimbingUp, 1);
    // Still has no handler, so its record shows the start values: the checked fields are zero
    // except NotSpecialMovement, which starts at 1. A component that is standing still therefore
    // needs no code to answer correctly.
    const IsDuringMovementAnswer& still = records[1];
    EXPECT_EQ(still.Moving, 0);
    EXPECT_EQ(still.MoveMode, 0);
    EXPECT_EQ(still.NotSpecialMovement, 1);
    EXPECT_EQ(still.ClimbingUp + still.OnStairs + still.WaitingForLink + still.MovedByGamepad, 0);
    EXPECT_EQ(still.DistanceMoved, 0.0f);

    auto* heater = new ProbeComponent("Heater", {OSTRAK_EVENT_GETHEAT}, nullptr);
    // The slot arrives as an untyped pointer. The handler must write the type that belongs to the
    // sending call, here a float for SendEventWithFloatResults.
    heater->OnEvent = [](ProbeComponent&, OstrakComponentHost*, uint32_t, void*, void* result) {
        *static_cast<float*>(result) = 2.5f;
    };
    host.AddComponent(heater);
    DynArray<float> heat;
    // Put in beforehand to show that the answer lands behind it at index 1 and that the old entry
    // is kept.
    heat.Add(-1.0f);
    EXPECT_EQ(host.SendEventWithFloatResults(OSTRAK_EVENT_GETHEAT, nullptr, &heat, false), 1);
    ASSERT_EQ(heat.Size(), 2);
    EXPECT_EQ(heat[0], -1.0f);
    EXPECT_EQ(heat[1], 2.5f);
}

TEST(OstrakComponentHostTest, IdsOutOfRangeAreReportedAndTouchNothing)
{
    // Names the two assertion texts that this test sets off on purpose.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "eventId < OSTRAK_EVENT_MAX",
        "index < Components.Size() && index >= 0"};
    std::vector<std::string> log;
    OstrakComponentHost host, child;
    host.AddChildHost(&child);
    auto* probe = new ProbeComponent("P", {3}, &log);
    host.AddComponent(probe);

    DynArray<int32_t> results;
    results.Add(9);
    // OSTRAK_EVENT_MAX itself is the first id past the end. 0xFFFFFFFF would be -1 as a signed
    // number and pass a "less than" check, so the comparison has to be unsigned.
    for (uint32_t id : {uint32_t(OSTRAK_EVENT_MAX), 298u, 0xFFFFFFFFu})
    {
        std::string err = Stderr([&] {
            EXPECT_EQ(host.SendEvent(id, nullptr, true), 0);
            EXPECT_EQ(host.SendEventWithResults(id, nullptr, &results, true), 0);
            EXPECT_FALSE(host.HasListener(id, true));
            host.AddListener(probe, id);
            host.RemoveListener(probe, id);
        });
        EXPECT_TRUE(Contains(err, "eventId < OSTRAK_EVENT_MAX")) << err;
    }
    // The 9 is still the one entry: a refused id adds no answer slot, not even a zero.
    EXPECT_EQ(results.Size(), 1);
    EXPECT_TRUE(log.empty());

    // With one component, 1 is the first index past the end; it gives null and a report.
    std::string err = Stderr([&] { EXPECT_EQ(host.GetComponent(1), nullptr); });
    EXPECT_TRUE(Contains(err, "index")) << err;
    EXPECT_EQ(host.GetComponent(0), probe);
}

TEST(OstrakComponentHostTest, AListenerRemovedDuringADeliveryIsNotCalledAfterwards)
{
    std::vector<std::string> log;
    OstrakComponentHost host;
    auto* first = new ProbeComponent("First", {8}, &log);
    auto* second = new ProbeComponent("Second", {8}, &log);
    auto* third = new ProbeComponent("Third", {8}, &log);
    // Late asks for no events, so it gets onto the list for 8 through First's handler alone.
    auto* late = new ProbeComponent("Late", {}, &log);
    // Changes the very list it is being called from: the next entry is dropped and a new one is
    // put at the end.
    first->OnEvent = [&](ProbeComponent&, OstrakComponentHost* h, uint32_t id, void*, void*) {
        h->RemoveListener(second, id);
        h->AddListener(late, id);
    };
    host.AddComponent(first);
    host.AddComponent(second);
    host.AddComponent(third);
    host.AddComponent(late);

    DynArray<int32_t> results;
    // The count is read once: three listeners were reached.
    EXPECT_EQ(host.SendEventWithResults(8, nullptr, &results, false), 3);
    // Second is skipped at once. Late lies beyond the count taken at the start, so it waits for
    // the next send.
    EXPECT_EQ(log, (std::vector<std::string>{"First:8", "Third:8"}));
    // The dropped entry keeps its answer slot, so the array grows by the number that the call
    // returned.
    EXPECT_EQ(results.Size(), 3);
    // The gap is closed once the delivery is over.
    ASSERT_EQ(host.GetListeners(8).Size(), 3);
    // Third has moved up from index 2 to 1, and Late follows it.
    EXPECT_EQ(host.GetListeners(8)[1], third);
    EXPECT_EQ(host.GetListeners(8)[2], late);

    // Without the handler the second send leaves the list alone and shows it as the first one left
    // it.
    first->OnEvent = nullptr;
    log.clear();
    EXPECT_EQ(host.SendEvent(8, nullptr, false), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"First:8", "Third:8", "Late:8"}));
}

TEST(OstrakComponentHostTest, ReferencesCallTheirHooksAndCallHandleEventBypassesTheLists)
{
    std::vector<std::string> log;
    OstrakComponentHost host;
    auto* probe = new ProbeComponent("P", {}, &log);
    host.AddComponent(probe);
    // The first hook runs on the step from 0 to 1 and the last one on the step from 1 to 0. The
    // counts between, 2 and back to 1, call neither.
    probe->AddRef();
    probe->AddRef();
    probe->Release();
    EXPECT_EQ(probe->FirstReferences, 1);
    EXPECT_EQ(probe->LastReleases, 0);
    // The last release doesn't delete the component. The host still owns it, and the probe is used
    // again below.
    probe->Release();
    EXPECT_EQ(probe->LastReleases, 1);
    EXPECT_EQ(probe->GetReferenceCount(), 0);

    int value = 4;
    probe->OnEvent = [&](ProbeComponent&, OstrakComponentHost* h, uint32_t, void* data, void* result) {
        EXPECT_EQ(h, &host);
        EXPECT_EQ(data, &value);
        EXPECT_EQ(result, nullptr);
    };
    // The probe listens to no id at all and still gets 77: the call goes straight to its
    // HandleEvent, hands the data pointer through and passes no answer slot.
    host.CallHandleEvent(probe, 77, &value);
    EXPECT_EQ(log, (std::vector<std::string>{"P:77"}));
}

// ---------------------------------------------------------------------------
// Lua hooks through the project's Lua host.

namespace
{
// Runs the global Lua host for the length of one test. The script defined in SetUp notes hook
// calls in hookLog and keeps the self it was given in the globals added and removed, which the
// tests read back through the two helpers.
class OstrakComponentLuaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        L = gLua.GetState();
        ASSERT_NE(L, nullptr);
        // Registered before the script runs, since the script adds its functions to the TestComp
        // table.
        gLua.RegisterClass("TestComp", "");
        // rawequal compares the two userdata themselves, so an equality metamethod can't make
        // different ones look alike.
        ASSERT_EQ(gLua.Execute("hookLog = {}\n"
                               "function TestComp:OnAddToHost() hookLog[#hookLog + 1] = 'OnAddToHost'; added = self end\n"
                               "function TestComp:OnRemoveFromHost() hookLog[#hookLog + 1] = 'OnRemoveFromHost'; "
                               "removed = self; sameSelf = rawequal(self, added) end\n"),
                  1);
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }

    // Joins the entries in Lua and fetches them as one string. The value is popped again, so the
    // stack ends as it began; an empty log gives an empty string.
    std::string HookLog()
    {
        gLua.Execute("hookText = table.concat(hookLog, ',')");
        lua_getglobal(L, "hookText");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
    // Gives the C++ object behind a global. Null means that the global isn't userdata or that its
    // binding no longer holds an object.
    void* GlobalObject(const char* name)
    {
        lua_getglobal(L, name);
        void* object = lua_isuserdata(L, -1) ? tolua_tousertype(L, -1, nullptr) : nullptr;
        lua_pop(L, 1);
        return object;
    }

    lua_State* L = nullptr;
};
}  // namespace

TEST_F(OstrakComponentLuaTest, HooksCallTheLuaClassWithTheComponentAsSelf)
{
    OstrakComponentConfig config;
    config.LuaClassName = "TestComp";
    auto* component = new ProbeComponent("Probe", {1}, nullptr, &config);
    component->LuaHooks = true;
    EXPECT_STREQ(component->GetLuaClassName(), "TestComp");
    OstrakComponentHost host;
    std::string err = Stderr([&] { host.AddComponent(component); });
    EXPECT_EQ(HookLog(), "OnAddToHost") << err;
    EXPECT_EQ(GlobalObject("added"), component);

    err = Stderr([&] { host.RemoveAllComponents(); });
    EXPECT_EQ(HookLog(), "OnAddToHost,OnRemoveFromHost") << err;
    // One userdata served both hooks, so a script may compare or look up the self it kept when the
    // component was added.
    lua_getglobal(L, "sameSelf");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    // Destroy released the binding: the script's reference holds no object.
    EXPECT_EQ(GlobalObject("removed"), nullptr);
    // Hook calls must leave nothing on the Lua stack, or it would grow with every component added
    // or removed.
    EXPECT_EQ(gLua.GetTop(), 0);
}

TEST_F(OstrakComponentLuaTest, WithoutHooksNoLuaCallHappensAndUnknownClassesAreReported)
{
    OstrakComponentConfig config;
    config.LuaClassName = "TestComp";
    OstrakComponentHost host;
    // TestComp does have both functions, so an empty hook log means that HasLuaHooks held the
    // calls back.
    std::string err = Stderr([&] {
        host.AddComponent(new ProbeComponent("Quiet", {1}, nullptr, &config));
        host.RemoveAllComponents();
    });
    EXPECT_EQ(HookLog(), "");
    EXPECT_TRUE(err.empty()) << err;

    OstrakComponentConfig unknown;
    unknown.LuaClassName = "NoSuchComp";
    auto* loud = new ProbeComponent("Loud", {1}, nullptr, &unknown);
    // With hooks on, the unregistered class is reported once for the add and once for the removal,
    // and the component still joins and leaves.
    loud->LuaHooks = true;
    err = Stderr([&] {
        host.AddComponent(loud);
        host.RemoveAllComponents();
    });
    EXPECT_TRUE(Contains(err, "Unknown LUA class NoSuchComp in a call to OnAddToHost method")) << err;
    EXPECT_TRUE(Contains(err, "Unknown LUA class NoSuchComp in a call to OnRemoveFromHost method")) << err;
    EXPECT_EQ(HookLog(), "");
    EXPECT_EQ(gLua.GetTop(), 0);

    // An empty LuaClassName (or no config) names the component's own class.
    OstrakComponentConfig plain;
    // This probe and the next are locals and join no host, so nothing else deletes them.
    ProbeComponent named("Named", {}, nullptr, &plain);
    EXPECT_STREQ(named.GetLuaClassName(), "Named");
    ProbeComponent bare("Bare", {}, nullptr);
    EXPECT_STREQ(bare.GetLuaClassName(), "Bare");
}
