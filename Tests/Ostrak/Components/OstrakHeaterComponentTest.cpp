// The heater against the independent single-precision model of its burning
// (Tests/scripts/heater_burn_model.py, glibc's powf through ctypes), through
// a real Lua class that records "InitHeater", "UpdateHeaterAfterLoad" and
// "Update"; adding fuel; the hourly timer; and the dynamic mesh's looks.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Ostrak/Components/OstrakDynamicMeshComponent.h"
#include "Ostrak/Components/OstrakHeaterComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// Reads a global of the script as text. lua_tostring gives null for a value that is neither a
// string nor a number, and such a value comes back as an empty text.
std::string LuaText(const char* global)
{
    lua_State* L = gLua.GetState();
    lua_getglobal(L, global);
    // The text is copied before the pop, because Lua may free the string once it has left the
    // stack.
    const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
}

// Runs heaters in a small world with a very short game hour. RunStep advances the global timer and
// sends the update, AddFuel and Ask talk to the component through its host, and a Lua class notes
// each call it receives in HeaterLog. The day settings and the timer are globals, saved in SetUp
// and restored in TearDown.
class HeaterFixture : public ShelterTest::WorldFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartWorld());
        gLua.RegisterClass("OstrakHeaterComponent", "OstrakComponent");
        // Each of the five methods is replaced by one that appends its own name, its arguments
        // without self, and a semicolon to HeaterLog. A call of InitHeater with 4 adds "InitHeater
        // 4;". The global tells the order of the calls as well as their values.
        ASSERT_EQ(gLua.Execute("HeaterLog = ''\n"
                               "for _, name in ipairs({'OnAddToHost', 'OnRemoveFromHost', 'InitHeater',\n"
                               "    'UpdateHeaterAfterLoad', 'Update'}) do\n"
                               "  OstrakHeaterComponent[name] = function(self, ...)\n"
                               "    local parts = {name}\n"
                               "    for _, v in ipairs({...}) do parts[#parts + 1] = string.format('%g', v) end\n"
                               "    HeaterLog = HeaterLog .. table.concat(parts, ' ') .. ';'\n"
                               "  end\n"
                               "end\n"),
                  1);
        Template.SetName("Shelter/Stove");
        SavedDay = gOstrakMainParams.DayDurationInSeconds;
        SavedBegin = gOstrakMainParams.DayBeginHour;
        SavedEnd = gOstrakMainParams.DayEndHour;
        // A game hour of half a second: five logic steps.
        gOstrakMainParams.DayDurationInSeconds = 6.0f;
        // The hour follows from all three settings: 20 - 8 = 12 hours in 6 seconds make 0.5
        // seconds each.
        gOstrakMainParams.DayBeginHour = 8;
        gOstrakMainParams.DayEndHour = 20;
        SavedTimer = gGame.GameTimer;
    }
    void TearDown() override
    {
        // The world stops before the timer and the day settings change back under its components.
        StopWorld();
        gGame.GameTimer = SavedTimer;
        gOstrakMainParams.DayDurationInSeconds = SavedDay;
        gOstrakMainParams.DayBeginHour = SavedBegin;
        gOstrakMainParams.DayEndHour = SavedEnd;
    }
    OstrakHeaterComponent* Heater(OstrakItemEntity** entity = nullptr)
    {
        auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        auto* heater = static_cast<OstrakHeaterComponent*>(Config.CreateComponent());
        e->GetHost().AddComponent(heater);
        if (entity)
            *entity = e;
        return heater;
    }
    static bool AddFuel(OstrakItemEntity* e, float amount)
    {
        OstrakAddFuel record;
        record.Amount = amount;
        e->GetHost().SendEvent(OSTRAK_EVENT_ADDFUEL, &record, true);
        // The component writes its verdict into the record, which is read after the event has been
        // handled.
        return record.Accepted;
    }
    // One logic step of the given length.
    static void RunStep(OstrakItemEntity* e, float seconds = 0.1f)
    {
        // The timer moves first, because the component takes the length of the step from it while
        // it handles the update.
        gGame.GameTimer.Tick(seconds);
        e->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    }
    static float Ask(OstrakItemEntity* e, uint32_t id)
    {
        // -1 stays if nobody answers, so an event without a taker does not pass for a heat or a
        // fuel of 0.
        float value = -1.0f;
        e->GetHost().SendEvent(id, &value, true);
        return value;
    }

    OstrakItemEntityTemplate Template;
    OstrakHeaterComponentConfig Config;
    float SavedDay = 0.0f;
    uint32_t SavedBegin = 0, SavedEnd = 0;
    GameTimer SavedTimer;
};

TEST_F(HeaterFixture, BurnsAlongTheModelsCurveUntilTheFireGoesOut)
{
    struct Step
    {
        int Number, Animation;
        float Burn, Left, Heat, After;
    };
    // Starts as a failure, so a script that did not report a status is not taken for a success.
    int status = -1;
    std::istringstream model(TestSupport::RunTestScript("heater_burn_model.py", "4", &status));
    ASSERT_EQ(status, 0);
    std::vector<Step> steps;
    Step s{};
    // Reading ends at the first value that does not parse, so a broken line merely shortens the
    // list. The count checked below is what notices it.
    while (model >> s.Number >> s.Burn >> s.Left >> s.Heat >> s.Animation >> s.After)
        steps.push_back(s);
    // Fatal, because the last row is taken by its index further down.
    ASSERT_EQ(steps.size(), 22u);

    OstrakItemEntity* stove = nullptr;
    OstrakHeaterComponent* heater = Heater(&stove);
    EXPECT_EQ(LuaText("HeaterLog"), "OnAddToHost;InitHeater 4;");
    EXPECT_EQ(heater->AnimationID, -1);

    // Empty, the timer runs up to a full hour and waits there...
    for (int i = 0; i < 8; ++i)
        RunStep(stove);
    // Eight steps of 0.1 second make 0.8, more than the half-second hour. Without fuel the full
    // hour is neither spent nor started again.
    EXPECT_GE(heater->GetAccumulatedTime(), OstrakScene::GetHourDurationInSeconds());
    EXPECT_EQ(heater->Burn, 0.0f);
    // ...so the first update after the fuel comes burns at once.
    EXPECT_TRUE(AddFuel(stove, 4.0f));
    RunStep(stove);
    // A burn sets the time to exactly 0; what had run beyond the hour is not carried over.
    EXPECT_EQ(heater->GetAccumulatedTime(), 0.0f);
    // The update above already burned the first step, so the loop just checks that one. From the
    // second on, OSTRAK_EVENT_FINISHHEATER forces each burn without waiting an hour.
    for (const Step& step : steps)
    {
        if (step.Number > 1)
        {
            // The heat between two steps is the last step's.
            EXPECT_EQ(Ask(stove, OSTRAK_EVENT_GETHEAT), steps[size_t(step.Number - 2)].Heat);
            stove->GetHost().SendEvent(OSTRAK_EVENT_FINISHHEATER, nullptr, true);
        }
        // The floats are compared exactly: the model works in single precision too, so even a
        // difference in the last bit counts.
        EXPECT_EQ(heater->Burn, step.Burn) << "step " << step.Number;
        EXPECT_EQ(heater->Heat, step.Heat) << "step " << step.Number;
        EXPECT_EQ(heater->AnimationID, step.Animation) << "step " << step.Number;
        EXPECT_EQ(Ask(stove, OSTRAK_EVENT_GETFUEL), step.After) << "step " << step.Number;
    }
    // Left is not compared with the heater; this ties the model's last row to a fixed number.
    EXPECT_EQ(steps[21].Left, 0.693795383f);
    EXPECT_EQ(heater->CurrentFuel, 0.0f);

    // A forced step on the empty heater burns nothing and still tells the script.
    gLua.Execute("HeaterLog = ''");
    // Set by hand to something other than 0, so the 0 below shows that the step itself cleared the
    // heat.
    heater->Heat = 1.0f;
    stove->GetHost().SendEvent(OSTRAK_EVENT_FINISHHEATER, nullptr, true);
    EXPECT_EQ(heater->Burn, 0.0f);
    EXPECT_EQ(heater->Heat, 0.0f);
    EXPECT_EQ(LuaText("HeaterLog"), "Update;");
}

TEST_F(HeaterFixture, TheHourIsCountedInTheStepsOwnTimes)
{
    // Steps of a quarter second: the half-second hour is full after two.
    OstrakItemEntity* stove = nullptr;
    OstrakHeaterComponent* heater = Heater(&stove);
    ASSERT_TRUE(AddFuel(stove, 4.0f));
    RunStep(stove, 0.25f);
    RunStep(stove, 0.25f);
    // The second step fills the hour without burning. The burn comes with the next update, which
    // finds the hour already full.
    EXPECT_EQ(heater->Burn, 0.0f);
    // 0.25 and 0.5 are exact in binary, so the sum can be compared without a tolerance.
    EXPECT_EQ(heater->GetAccumulatedTime(), 0.5f);
    RunStep(stove, 0.25f);
    EXPECT_GT(heater->Burn, 0.0f);
    EXPECT_EQ(heater->GetAccumulatedTime(), 0.0f);
}

TEST_F(HeaterFixture, FuelFitsUnderTheCapacityUnlessTheHeaterIsEmpty)
{
    OstrakItemEntity* stove = nullptr;
    OstrakHeaterComponent* heater = Heater(&stove);
    const struct
    {
        float Held, Added;
        bool Accepted;
        float After;
    } cases[] = {
        {2.0f, 3.0f, false, 2.0f}, {0.0f, 3.0f, true, 3.0f}, {0.0f, 5.0f, true, 5.0f},
        {2.0f, 2.0f, true, 4.0f},  {2.0f, -3.0f, true, 0.0f},
    };
    // The capacity is 4. 2 + 3 = 5 is refused and changes nothing, 2 + 2 = 4 just fits, and an
    // empty heater takes even 5. A negative amount is accepted, but 2 - 3 stops at 0.
    for (const auto& c : cases)
    {
        // Set directly, so no case depends on what the one before it left.
        heater->CurrentFuel = c.Held;
        EXPECT_EQ(AddFuel(stove, c.Added), c.Accepted) << c.Held << " + " << c.Added;
        EXPECT_EQ(heater->CurrentFuel, c.After) << c.Held << " + " << c.Added;
    }
}

TEST_F(HeaterFixture, ALoadedHeaterTellsItsScriptTheFiresLook)
{
    OstrakHeaterComponent* saved = Heater();
    saved->CurrentFuel = 2.5f;
    saved->AnimationID = 3;
    saved->Heat = 10.0f;
    // A first call without a buffer returns the size needed; the second call writes into a buffer
    // of that size.
    std::vector<char> bytes(saved->SolidSerialize(nullptr, 0));
    saved->SolidSerialize(bytes.data(), 0);

    // The new heater's own InitHeater call would stand in the log too, so the log is emptied after
    // this and before the loading.
    OstrakHeaterComponent* loaded = Heater();
    gLua.Execute("HeaterLog = ''");
    // The returned size must equal the whole buffer: a reader that stops early or runs on has lost
    // step with the writer.
    ASSERT_EQ(loaded->SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    EXPECT_EQ(loaded->CurrentFuel, 2.5f);
    EXPECT_EQ(loaded->Heat, 10.0f);
    // The saved animation 3 is passed on, and InitHeater is not called a second time.
    EXPECT_EQ(LuaText("HeaterLog"), "UpdateHeaterAfterLoad 3;");
}

// ---------------------------------------------------------------------------
// The dynamic mesh

class DynamicMeshFixture : public HeaterFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HeaterFixture::SetUp());
        LookTemplate.SetName("Props/Look");
        LookTemplate.Type = ENTITY_MESH;
        SavedItems = gOstrakItemConfig.Entries;
        for (const char* name : {"Food", "Water"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            item.StackSize = 100;
            gOstrakItemConfig.Entries.Add(item);
        }
    }
    void TearDown() override
    {
        // The world, and the containers in it, go before the item entries are replaced.
        HeaterFixture::TearDown();
        gOstrakItemConfig.Entries = SavedItems;
    }
    OstrakItemEntity* Object(uint32_t comparator, std::initializer_list<const char*> looks,
                             OstrakDynamicMeshComponent** component)
    {
        auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        // Each look is a child entity found by its name, and all of them are there before the
        // component joins the host.
        for (const char* look : looks)
            gEntityManager.CreateEntity(&LookTemplate, e, Matrix::ONE, 0)->SetName(look);
        // The one configuration serves every call, so the comparator is set before the component
        // is made from it.
        MeshConfig.ComparatorType = comparator;
        *component = static_cast<OstrakDynamicMeshComponent*>(MeshConfig.CreateComponent());
        e->GetHost().AddComponent(*component);
        return e;
    }
    // The looks shown, by child name.
    static std::string Shown(OstrakItemEntity* e)
    {
        // Names follow the order of the children, not the order in which they were shown, so the
        // expected texts list them as they were created.
        std::string shown;
        for (int i = 0; i < e->GetChildrenCount(); ++i)
            if (!e->GetChild(i)->IsHidden())
                shown += std::string(shown.empty() ? "" : " ") + e->GetChild(i)->GetNameText();
        return shown;
    }

    MeshTemplate LookTemplate;
    OstrakDynamicMeshComponentConfig MeshConfig;
    DynArray<OstrakItemElementConfig> SavedItems;
};

TEST_F(DynamicMeshFixture, ItemsLookFollowsTheLargestStackOnlyWhenStrictlyLarger)
{
    OstrakDynamicMeshComponent* mesh = nullptr;
    OstrakItemEntity* shelf = Object(OstrakDynamicMeshComponentConfig::COMPARATOR_ITEMS, {"~Food", "~Water"}, &mesh);
    // All looks are made visible first, so the single one left below shows that the component hid
    // the other.
    for (int i = 0; i < shelf->GetChildrenCount(); ++i)
        shelf->GetChild(i)->Hide(false);
    shelf->EquipmentContainer.AddItems(NameString("Food"), 3);
    shelf->EquipmentContainer.AddItems(NameString("Water"), 3);
    shelf->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
    // Three against three is a tie, and the first item keeps the look. One more Water makes it 4
    // against 3 and the look changes.
    EXPECT_EQ(Shown(shelf), "~Food");
    shelf->EquipmentContainer.AddItems(NameString("Water"), 1);
    // The test sends no event here: the change in the container reaches the component by itself.
    EXPECT_EQ(Shown(shelf), "~Water");
    // The look is kept under the item's name, without the "~" that marks the child.
    EXPECT_EQ(mesh->GetCurrentLook(), NameString("Water"));
    // Equipment changes are not looks.
    mesh->OnInventoryChanged(1);
    EXPECT_EQ(Shown(shelf), "~Water");
    // All four Water go, so Food with its three is the largest again; once that is gone too, no
    // look is shown.
    shelf->EquipmentContainer.RemoveItems(NameString("Water"), 4, false);
    EXPECT_EQ(Shown(shelf), "~Food");
    shelf->EquipmentContainer.RemoveItems(NameString("Food"), 3, false);
    EXPECT_EQ(Shown(shelf), "");
}

TEST_F(DynamicMeshFixture, CrafterLookFollowsTheCraftingState)
{
    OstrakDynamicMeshComponent* mesh = nullptr;
    OstrakItemEntity* still = Object(OstrakDynamicMeshComponentConfig::COMPARATOR_CRAFTER_ACTION,
                                     {"~Crafter_Empty", "~Crafter_Crafting", "~Crafter_Full"}, &mesh);
    // The template's visibility stands until the first state.
    still->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
    EXPECT_EQ(Shown(still), "~Crafter_Empty ~Crafter_Crafting ~Crafter_Full");
    const struct
    {
        int32_t State;
        const char* Shown;
    } steps[] = {{1, "~Crafter_Crafting ~Crafter_Full"}, {2, "~Crafter_Full"}, {0, "~Crafter_Empty"}, {5, ""}};
    // A change hides the look of the state before and shows the new one; others stay as they were.
    // So state 1 hides the empty look while the full one is still visible from the start, and
    // state 2 then hides the crafting look. State 5 has no look, so the old one is hidden and
    // nothing takes its place.
    for (const auto& step : steps)
    {
        // The event takes a pointer to data that is not constant, so the state is copied out of
        // the constant table.
        int32_t state = step.State;
        still->GetHost().SendEvent(OSTRAK_EVENT_UPDATE_DYNAMICCOMPONENT, &state, true);
        EXPECT_EQ(Shown(still), step.Shown) << "state " << step.State;
    }
}
}  // namespace
