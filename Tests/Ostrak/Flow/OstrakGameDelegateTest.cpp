// The game delegate: the configuration table and its packaging hooks, the
// game-state switch, input routing, the phone layout test, the entities a
// scene switch removes, story items and the achievement rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EnvelopeEntity.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Data/OstrakArchetypesConfig.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Data/OstrakLootComponent.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDialogueSystem.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "iPhone/GameCenter.h"
#include "iPhone/PlatformEnvironment.h"

namespace
{
// Counts occurrences that do not overlap, because the search resumes behind the match: "aa" is
// found twice in "aaaa". The part must not be empty, since the search moves on by its length.
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A state that writes what is called on it to a shared log; it may request
// another state from its Init.
class RecordingState : public OstrakGameStateBase
{
public:
    // The log and the delegate are held by reference and have to outlive the state. Three states
    // share one log, which is how the tests see the order of calls across states.
    RecordingState(const char* name, std::vector<std::string>& log, OstrakGameDelegate& owner)
        : OstrakGameStateBase(name), Log(log), Owner(owner)
    {
    }
    void Init() override
    {
        Note("Init");
        if (RequestOnInit)
        {
            // The wish is cleared before it is made, so a later Init of the same state does not
            // ask for the switch again.
            const char* next = RequestOnInit;
            RequestOnInit = nullptr;
            Owner.RequestState(next);
        }
    }
    void Close(OstrakGameStateBase*) override { Note("Close"); }
    void Enter() override { Note("Enter"); }
    void Leave(OstrakGameStateBase*) override { Note("Leave"); }
    void Tick() override { Note("Tick"); }
    void OnSceneCreated() override { Note("SceneCreated"); }
    void OnTouchBegan(uint32_t value) override { Note("TouchBegan " + std::to_string(value)); }
    void OnTouchEnded(uint32_t value) override { Note("TouchEnded " + std::to_string(value)); }

    // Set by a test before the state is requested; null means that Init requests nothing.
    const char* RequestOnInit = nullptr;

private:
    // Writes entries such as "A.Init", the state's name before the call, so one list shows who was
    // called and when.
    void Note(const std::string& what) { Log.push_back(std::string(GetName().GetTextSafe()) + "." + what); }

    std::vector<std::string>& Log;
    OstrakGameDelegate& Owner;
};

// A delegate of its own (not the global one) with recording states; the
// process-wide state its steps touch is put back afterwards.
class OstrakGameDelegateStateTest : public testing::Test
{
protected:
    // The states are handed to the delegate and not deleted by the fixture; the pointers A, B and
    // C are kept for comparing and for setting RequestOnInit.
    void SetUp() override
    {
        SavedOutline = gGame.OutlineParams;
        A = new RecordingState("A", Log, Delegate);
        B = new RecordingState("B", Log, Delegate);
        C = new RecordingState("C", Log, Delegate);
        Delegate.AddGameState(A);
        Delegate.AddGameState(B);
        Delegate.AddGameState(C);
    }
    void TearDown() override
    {
        // Done here and not left to the delegate's destructor: Log is declared after Delegate and
        // so is destroyed before it, while a state being closed may still write to the log.
        Delegate.DestroyGameStates();
        OstrakScene::Destroy();
        gGame.OutlineParams = SavedOutline;
    }

    OstrakGameDelegate Delegate;
    RecordingState* A = nullptr;
    RecordingState* B = nullptr;
    RecordingState* C = nullptr;
    std::vector<std::string> Log;
    OutlineParams SavedOutline;
};
}  // namespace

TEST(OstrakGameDelegateConfigTest, PackagingHooksNameTheTableFiles)
{
    OstrakGameDelegate d;
    // The game's answers to the engine's questions.
    EXPECT_FALSE(d.UsesFixedTimeStep());
    EXPECT_TRUE(d.IsLuaEnabled());
    EXPECT_TRUE(d.CanClose());
    EXPECT_FALSE(d.IsAnalyticsEnabled());
    EXPECT_FALSE(d.CanUnloadResourcesOnMemoryWarning());
    // Kind 1 is the dialogue file followed by the configuration table, so a file's index is its
    // table index plus one: the main configuration is slot 0 and file 1, the DLC configuration
    // slot 25 and file 26. That makes 27 files, 0 to 26.
    EXPECT_EQ(d.GetConfigFileCount(1), 27u);
    // Kind 2 holds scene files, and none have been reported to this delegate yet.
    EXPECT_EQ(d.GetConfigFileCount(2), 0u);
    EXPECT_EQ(d.GetConfigFileCount(3), 1u);
    EXPECT_EQ(d.GetConfigFileCount(0), 0u);
    EXPECT_EQ(d.GetConfigFileCount(4), 0u);

    struct Case
    {
        uint32_t Kind, Index;
        const char* Name;
    } cases[] = {{1, 0, "Dialogues.bin"},
                 {1, 1, "OstrakMainConfig.bin"},
                 {1, 8, "OstrakTradingConfig.bin"},
                 {1, 16, "OstrakCommentsConfig.bin"},
                 {1, 17, "TriggerConfig.bin"},
                 {1, 26, "OstrakDLCConfig.bin"},
                 {3, 0, "SoundTable.bin"}};
    for (const Case& c : cases)
    {
        const char* name = d.GetConfigFileName(c.Kind, c.Index);
        ASSERT_NE(name, nullptr) << c.Kind << " " << c.Index;
        EXPECT_STREQ(name, c.Name) << c.Kind << " " << c.Index;
    }
    // One past the last file, then a kind without files, then a scene nobody reported: the answer
    // is null, not an empty name.
    EXPECT_EQ(d.GetConfigFileName(1, 27), nullptr);
    EXPECT_EQ(d.GetConfigFileName(0, 0), nullptr);
    EXPECT_EQ(d.GetConfigFileName(2, 0, "scenes/A"), nullptr);

    // A scene without its XML file is not a scene file (the location tests
    // show a listed one).
    DistributionResourceList list;
    d.ReportLocalSceneResources("NoSuchScene", list);
    EXPECT_EQ(d.GetConfigFileCount(2), 0u);
    EXPECT_EQ(d.GetConfigFileName(2, 0, "NoSuchScene"), nullptr);

    // The editor's list: every configuration of the table, then the sound table.
    DynArray<EditableConfig> editable;
    // The array passed in is also the return value.
    ASSERT_EQ(d.GetEditableConfigs(editable), &editable);
    // Empty slots of the table are not offered for editing, so the expected size is counted from
    // the filled slots instead of taken from CONFIG_COUNT. The one added is the sound table, which
    // comes last.
    int configs = 0;
    for (int i = 0; i < OstrakGameDelegate::CONFIG_COUNT; ++i)
        configs += OstrakGameDelegate::GetConfig(i) ? 1 : 0;
    ASSERT_EQ(editable.Size(), configs + 1);
    EXPECT_STREQ(editable[0].DisplayName, "Ostrak Main Config");
    EXPECT_STREQ(editable.Last().DisplayName, "Ostrak Sound Table Config");
}

TEST(OstrakGameDelegateConfigTest, PackagingReportsTheStreamedSoundsOfTheGamesFamiliesInOrder)
{
    // The container is global, and entries left in it by others would turn up in the reported
    // list.
    ASSERT_EQ(gSoundEntriesContainer.GetEntryCount(), 0);
    const struct
    {
        const char* Entry;
        const char* Sound;
        bool Streaming;
    } entries[] = {
        {"Ambient_SHELTER_Hum", "ambient/hum", true},  // a later family: listed after "UI_"
        {"Music_Theme", "music/theme", true},          // no family of the game's
        {"UI_Click", "ui/click", true},
        {"Ambient_Wind", "ambient/wind", true},        // "Ambient_" alone is no family
        {"VO_Greeting", "ui/click", true},             // listed once
    };
    for (const auto& e : entries)
    {
        SoundEntryParams params;
        params.AddSound(e.Sound);
        ASSERT_TRUE(gSoundEntriesContainer.AddSoundEntry(e.Entry, &params));
        // Streaming is set on the stored entry, after it has been added. Since it is true for all
        // five, the name's family and the repeated sound decide what is listed.
        gSoundEntriesContainer.FindEntry(e.Entry)->Streaming = e.Streaming;
    }
    OstrakGameDelegate d;
    DistributionResourceList list;
    // The report's log output is caught here because the test looks only at the list.
    TestSupport::Stderr([&] { d.ReportSoundEntries(list); });
    std::vector<std::string> files;
    for (const NameString& file : list.Files)
        files.push_back(file.GetTextSafe());
    // The order follows the families, not the insertion: "UI_" gives ui/click, then the shelter's
    // ambient family gives ambient/hum. The greeting names ui/click again and adds nothing.
    EXPECT_EQ(files, (std::vector<std::string>{"ui/click", "ambient/hum"}));
    gSoundEntriesContainer.RemoveAllSoundEntries();
}

// A slot's position is part of the packaging, since file indices are derived from it. Moving or
// inserting a configuration therefore shifts the files behind it, and this test then fails on the
// sampled slots.
TEST(OstrakGameDelegateConfigTest, TheTableKeepsItsOrderAndNames)
{
    struct Entry
    {
        int Index;
        const char* File;
        const char* Display;
    } table[] = {{0, "OstrakMainConfig", "Ostrak Main Config"},
                 {1, "OstrakScenariosConfig", "Ostrak Scenarios Config"},
                 {2, "OstrakCustomScenariosConfig", "Ostrak Custom Scenarios Config"},
                 {5, "OstrakLootGeneratorsConfig", "Ostrak Loot Generators Config"},
                 {6, "OstrakItemConfig", "Ostrak Items Config"},
                 {9, "OstrakDiaryConfig", "Ostrak Day/End Log Config"},
                 {15, "OstrakCommentsConfig", "Ostrak Comments Config"},
                 {16, "TriggerConfig", "Trigger Config"},
                 {19, "OstrakRadioConfig", "Radio Config"},
                 {20, "OstrakSoundGroupsConfig", "Ostrak Sound Groups Config"},
                 {21, "OstrakSoundConfig", "Ostrak Sound Config"},
                 {22, "OstrakVisitsConfig", "Ostrak Visits Config"},
                 {25, "OstrakDLCConfig", "Ostrak DLC Config"}};
    // The file name comes without ".bin" here; the packaging hooks return it with the extension.
    // The display name is a text of its own, as the diary's "Day/End Log" shows.
    for (const Entry& e : table)
    {
        const OstrakConfigBase* config = OstrakGameDelegate::GetConfig(e.Index);
        ASSERT_NE(config, nullptr) << e.Index;
        EXPECT_STREQ(config->GetConfigName(), e.File) << e.Index;
        EXPECT_STREQ(config->GetDisplayName(), e.Display) << e.Index;
    }
    // An index just outside either end gives null, so callers can probe without checking the range
    // first.
    EXPECT_EQ(OstrakGameDelegate::GetConfig(-1), nullptr);
    EXPECT_EQ(OstrakGameDelegate::GetConfig(26), nullptr);
}

TEST(OstrakGameDelegateConfigTest, LoadConfigFileReadsAMainConfigurationOfTheIndependentWriter)
{
    // Kept so that it can be put back after the Clear at the end, as the main parameters are
    // global and other tests use them.
    const float dayDuration = gOstrakMainParams.DayDurationInSeconds;
    const std::string root = TestSupport::MakeTempDir("delegateconfig");
    ASSERT_FALSE(root.empty());
    int status = 0;
    TestSupport::RunTestScript("ostrak_main_config_writer.py", "files " + root, &status);
    // Without the script's files the rest would fail for the wrong reason, so the test stops here.
    ASSERT_EQ(status, 0);
    {
        // The inner block ends the reader's life before the folder that holds its file is removed.
        FileReader reader((root + "/v3/common/OstrakMainConfig.bin").c_str(), nullptr, nullptr, 0);
        ASSERT_TRUE(reader.IsOpen());
        OstrakGameDelegate d;
        // Kind 1 and index 1 are the same pair that the packaging hooks answer with
        // "OstrakMainConfig.bin".
        EXPECT_EQ(d.LoadConfigFile(1, 1, &reader), 1);
        EXPECT_EQ(gOstrakMainParams.CellSizeX, 1.25f);
        // No reader, or a slot past the table, reads nothing.
        EXPECT_EQ(d.LoadConfigFile(1, 1, nullptr), 0);
        EXPECT_EQ(d.LoadConfigFile(5, 0, &reader), 0);
    }
    gOstrakMainParams.Clear();
    gOstrakMainParams.DayDurationInSeconds = dayDuration;
    TestSupport::RemoveTree(root);
}

TEST_F(OstrakGameDelegateStateTest, TheLastOfTwoRequestsBeforeAStepCounts)
{
    // A request just replaces the pending state. Nothing is called on A at all, not even Init,
    // because the switch waits for OnTick.
    Delegate.RequestState("A");
    Delegate.RequestState("B");
    EXPECT_EQ(Delegate.GetPendingState(), B);
    Delegate.OnTick();
    EXPECT_EQ(Delegate.GetCurrentState(), B);
    EXPECT_EQ(Delegate.GetPendingState(), nullptr);
    // Init, Enter and the first Tick all happen in the one step that makes the switch.
    EXPECT_EQ(Log, (std::vector<std::string>{"B.Init", "B.Enter", "B.Tick"}));
}

TEST_F(OstrakGameDelegateStateTest, AStateRequestedByInitSwitchesInTheSameStep)
{
    A->RequestOnInit = "C";
    Delegate.RequestState("A");
    Delegate.OnTick();
    EXPECT_EQ(Delegate.GetCurrentState(), C);
    // A is fully entered before its own request is honoured, and then left and closed. It never
    // gets a Tick; the step goes on to C and ticks that one.
    EXPECT_EQ(Log, (std::vector<std::string>{"A.Init", "A.Enter", "A.Leave", "A.Close", "C.Init", "C.Enter",
                                             "C.Tick"}));
}

TEST_F(OstrakGameDelegateStateTest, EnterRunsAtTheStepAndAgainWhenTheSceneIsCreated)
{
    Delegate.RequestState("A");
    Delegate.OnTick();
    // There is no scene yet, so the Enter that ran in the step does not settle the matter and the
    // delegate keeps it pending.
    EXPECT_TRUE(Delegate.IsEnterPending());
    Log.clear();
    // Creating the scene repeats the pending Enter first and then reports the scene, so a state
    // must cope with two Enter calls.
    Delegate.CreateScene();
    ASSERT_NE(gOstrakScene, nullptr);
    EXPECT_EQ(Log, (std::vector<std::string>{"A.Enter", "A.SceneCreated"}));
    EXPECT_FALSE(Delegate.IsEnterPending());
    Log.clear();
    Delegate.OnTick();
    // The pending mark is gone, so an ordinary step follows with no third Enter.
    EXPECT_EQ(Log, (std::vector<std::string>{"A.Tick"}));
}

TEST_F(OstrakGameDelegateStateTest, AnUnknownNameCancelsThePendingRequest)
{
    Delegate.RequestState("A");
    // An unknown name is not ignored: it leaves no pending state, and the earlier request for A is
    // lost with it.
    Delegate.RequestState("NoSuchState");
    EXPECT_EQ(Delegate.GetPendingState(), nullptr);
    // A step without a current or pending state is allowed and calls nothing.
    Delegate.OnTick();
    EXPECT_EQ(Delegate.GetCurrentState(), nullptr);
    EXPECT_TRUE(Log.empty());
}

TEST_F(OstrakGameDelegateStateTest, ANullRequestPicksGameOrMenu)
{
    // A second delegate with the game's real states, as the fixture's own has none named "Menu" or
    // "Game".
    OstrakGameDelegate d;
    d.CreateGameStates();
    // BinaryDataMode is a static function pointer shared by all delegates, so the old one has to
    // be put back.
    bool (*saved)() = OstrakGameDelegate::BinaryDataMode;
    OstrakGameDelegate::BinaryDataMode = [] { return true; };
    // Null leaves the choice to the delegate: "Menu" in binary-data mode, "Game" otherwise. The
    // requests are only looked at and never stepped, so neither state is initialised.
    d.RequestState(nullptr);
    EXPECT_STREQ(d.GetPendingState()->GetName().GetText(), "Menu");
    OstrakGameDelegate::BinaryDataMode = [] { return false; };
    d.RequestState(nullptr);
    EXPECT_STREQ(d.GetPendingState()->GetName().GetText(), "Game");
    OstrakGameDelegate::BinaryDataMode = saved;
    d.DestroyGameStates();
    EXPECT_EQ(d.GetGameStateCount(), 0);
    EXPECT_EQ(d.GetCurrentState(), nullptr);
}

TEST_F(OstrakGameDelegateStateTest, TouchesReachTheStateOtherEventsDoNot)
{
    Delegate.RequestState("A");
    Delegate.OnTick();
    Log.clear();
    // Codes 0 and 1 are the start and end of a touch, and the value is passed on unchanged. The
    // two codes after them leave no entry in the log.
    Delegate.OnInputEvent(0, 7);
    Delegate.OnInputEvent(1, 8);
    Delegate.OnInputEvent(2, 9);   // a key
    Delegate.OnInputEvent(12, 3);  // a gamepad button
    EXPECT_EQ(Log, (std::vector<std::string>{"A.TouchBegan 7", "A.TouchEnded 8"}));
}

TEST(OstrakGameDelegatePhoneTest, PhonesGetThePhoneLayout)
{
    // The model is process-wide and is written back at the end, so later tests see the device they
    // started with.
    char saved[64];
    GetDeviceModelIdentifier(saved, sizeof(saved));
    struct Case
    {
        const char* Model;
        bool Phone;
    } cases[] = {{"iPhone12,1", true}, {"iPad8,1", false}, {"iPod5,1", false}, {"x86_64", false}};
    for (const Case& c : cases)
    {
        SetDeviceModelIdentifier(c.Model);
        // The hardware information is cached, so setting a model has no effect on the layout test
        // until the cache is filled again. The restore below needs the same pair of calls.
        CacheDeviceHardwareInfo();
        // A new delegate for each model, so one result cannot carry over into the next.
        OstrakGameDelegate d;
        d.DetectPhoneLayout();
        // The iPod counts as no phone, although it is a small Apple device, and so does a model
        // that names no Apple device.
        EXPECT_EQ(d.IsPhoneLayout(), c.Phone) << c.Model;
    }
    SetDeviceModelIdentifier(saved);
    CacheDeviceHardwareInfo();
}

namespace
{
// A scene of plain entities whose layers, names, positions and templates
// the removal rules after a scene load look at.
class OstrakGameDelegateSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The entity manager's start and stop messages are caught and dropped here and in
        // TearDown.
        testing::internal::CaptureStderr();
        // Emptied before Init, because an earlier test may have left entities in the global
        // manager.
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        SavedMode = OstrakGameDelegate::BinaryDataMode;
        SavedOutline = gGame.OutlineParams;
        // The removal rules look for this layer by name, while the entities carry its number; the
        // layer joins the two.
        RTTIOwnedText::Assign(Temp.Name, "TEMP");
        Temp.SetId(TEMP_LAYER);
        Plain.SetName("props/Plain");
        Removed.SetName("props/Removed");
        // Carrying the identifier of the last entry in the removed list makes this template one of
        // the removed ones, whatever its name says.
        Removed.GUID = Delegate.GetRemovedTemplate(12);
    }
    void TearDown() override
    {
        OstrakGameDelegate::BinaryDataMode = SavedMode;
        testing::internal::CaptureStderr();
        // The entities go before the fixture's templates do, as these are members and are
        // destroyed after TearDown.
        gEntityManager.Clear();
        gEntityManager.SetSceneFileName(nullptr);
        testing::internal::GetCapturedStderr();
        OstrakScene::Destroy();
        gGame.OutlineParams = SavedOutline;
    }

    // Places an entity in the plane z = 0 and gives it the name and layer that the rules look at.
    // The result is null if the manager made none, and then no name or layer is set.
    Entity* Make(EntityTemplate& t, const char* name, float x, float y, uint8_t layer)
    {
        Matrix m;
        m.LoadTranslationXYZ(x, y, 0.0f);
        Entity* e = gEntityManager.CreateEntity(&t, nullptr, m, 0);
        if (e)
        {
            e->SetName(name);
            e->SetLayer(layer);
        }
        return e;
    }

    static constexpr uint8_t TEMP_LAYER = 40;
    OstrakGameDelegate Delegate;
    EntityLayer Temp;
    EntityTemplate Plain;
    EntityTemplate Removed;
    bool (*SavedMode)() = nullptr;
    OutlineParams SavedOutline;
};
}  // namespace

TEST_F(OstrakGameDelegateSceneTest, TheMendedSceneLosesHighTemporaryEntitiesAndWidensOneWall)
{
    OstrakGameDelegate::BinaryDataMode = [] { return false; };
    gEntityManager.SetSceneFileName("!WIP/0_home_shelter_B");
    // Safe pointers read null once their entity has been destroyed, which is how the test sees a
    // removal without touching freed memory.
    SafePointer<Entity> high(Make(Plain, "High", 0, 7.5f, TEMP_LAYER));
    // The heights 7.5 and 6.5 lie on either side of the limit. The next entity is higher still, at
    // 9, but on another layer, so height alone does not remove it.
    SafePointer<Entity> low(Make(Plain, "Low", 0, 6.5f, TEMP_LAYER));
    SafePointer<Entity> other(Make(Plain, "Other", 0, 9.0f, 0));
    SafePointer<Entity> wall(Make(Plain, "Face_10m_006", 0, 0, 0));
    SafePointer<Entity> removed(Make(Removed, "FromRemovedTemplate", 0, 0, 0));
    ASSERT_TRUE(high.Get() && low.Get() && other.Get() && wall.Get() && removed.Get());
    // Three different factors show which axes are widened: x goes from 2 to 3 and z from 4 to 6,
    // both by half, while y stays 3.
    wall.Get()->SetGlobalScale3(2.0f, 3.0f, 4.0f);

    Delegate.OnAfterSwitchScene();
    EXPECT_EQ(high.Get(), nullptr);
    EXPECT_NE(low.Get(), nullptr);
    EXPECT_NE(other.Get(), nullptr);
    // Not in binary-data mode: the removed templates' entities stay.
    EXPECT_NE(removed.Get(), nullptr);
    const Vector& scale = wall.Get()->GetGlobalScale();
    EXPECT_NEAR(scale.x, 3.0f, 1e-5f);
    EXPECT_NEAR(scale.y, 3.0f, 1e-5f);
    EXPECT_NEAR(scale.z, 6.0f, 1e-5f);
    // The same call has also created the scene object, which the fixture destroys.
    EXPECT_NE(gOstrakScene, nullptr);
}

TEST_F(OstrakGameDelegateSceneTest, BinaryDataModeRemovesTheEntitiesOfTheRemovedTemplates)
{
    // The mode and the scene name are both turned round from the test before, so the rules swap:
    // the template rule applies and the two scene-specific ones do not.
    OstrakGameDelegate::BinaryDataMode = [] { return true; };
    gEntityManager.SetSceneFileName("scenes/Other");
    SafePointer<Entity> high(Make(Plain, "High", 0, 7.5f, TEMP_LAYER));
    SafePointer<Entity> removed(Make(Removed, "FromRemovedTemplate", 0, 0, 0));
    SafePointer<Entity> wall(Make(Plain, "Face_10m_006", 0, 0, 0));
    wall.Get()->SetGlobalScale3(1.0f, 1.0f, 1.0f);
    Delegate.OnAfterSwitchScene();
    EXPECT_EQ(removed.Get(), nullptr);
    // Another scene keeps its temporary layer and its wall.
    EXPECT_NE(high.Get(), nullptr);
    EXPECT_NEAR(wall.Get()->GetGlobalScale().x, 1.0f, 1e-5f);
}

namespace
{
// Answers whether its dweller attacks from the shadow (the second flag).
class ShadowAnswerComponent : public OstrakComponent
{
public:
    // The component lists the event it answers; the host learns from this list what to send it.
    ShadowAnswerComponent() { EventList.Add(OSTRAK_EVENT_ISATTACKINGFROMSHADOW); }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        // The data is an array of byte flags filled in by the listeners. This one writes the
        // second and leaves the first as the sender set it.
        if (eventId == OSTRAK_EVENT_ISATTACKINGFROMSHADOW)
            static_cast<uint8_t*>(data)[1] = Hidden ? 1 : 0;
    }
    bool Hidden = false;
};
}  // namespace

TEST_F(OstrakGameDelegateSceneTest, ThePlayersOutlineHidesOnlyAtALocationWhileTheFirstDwellerAttacksFromTheShadow)
{
    OstrakGameDelegate::BinaryDataMode = [] { return true; };
    // The outline choice asks the scene for its first dweller, so a scene is needed, but its names
    // can stay empty.
    OstrakScene::Create(NameString(), NameString());
    OstrakGameEntity dweller;
    // Made with new and handed to the host, with the pointer kept so that the answer can be
    // changed during the test.
    auto* answer = new ShadowAnswerComponent();
    dweller.GetHost().AddComponent(answer);
    answer->Hidden = true;

    // No state: the shelter's outline.
    EXPECT_EQ(Delegate.ChoosePlayerOutlineEnvelope(), int(OstrakGameDelegate::OUTLINE_SELECTED));
    auto* game = new OstrakGameStateGame("Game");
    Delegate.AddGameState(game);
    // Makes the state current directly, with no request and no step, so the test does not depend
    // on what the state does in them.
    Delegate.MakeCurrentState(game);
    // A night of scavenging is a location in the sense of the rule; the day in the shelter,
    // further down, is not.
    game->GetFlow()->SwitchTo(OstrakGameFlow::STATE_SCAVENGE_NIGHT);
    // At a location, but nobody in the scene yet.
    EXPECT_EQ(Delegate.ChoosePlayerOutlineEnvelope(), int(OstrakGameDelegate::OUTLINE_SELECTED));
    gOstrakScene->AddDweller(&dweller);
    EXPECT_EQ(Delegate.ChoosePlayerOutlineEnvelope(), int(OstrakGameDelegate::OUTLINE_HIDDEN));
    // The dweller is asked anew at each choice, so the outline changes back as soon as the answer
    // does.
    answer->Hidden = false;
    EXPECT_EQ(Delegate.ChoosePlayerOutlineEnvelope(), int(OstrakGameDelegate::OUTLINE_SELECTED));
    answer->Hidden = true;
    game->GetFlow()->SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY);
    EXPECT_EQ(Delegate.ChoosePlayerOutlineEnvelope(), int(OstrakGameDelegate::OUTLINE_SELECTED));
    Delegate.DestroyGameStates();
    // The scene holds a pointer to the dweller, a local of this test, so it has to be gone before
    // the function returns.
    OstrakScene::Destroy();
}

TEST(OstrakGameDelegateMeshTest, AShaderPresetIsStoredAndSelectedIgnoringCase)
{
    MeshTemplate t;
    t.Type = ENTITY_MESH;
    auto* data = new MeshTemplateRenderingData();
    data->ShaderPresetDefinitions.Resize(3);
    const char* names[] = {"Default", "Focused", "Rusty"};
    for (int i = 0; i < 3; ++i)
        data->ShaderPresetDefinitions[i].Name = NameString(names[i]);
    // The presets are filled in before the data becomes the template's level 0, where the mesh
    // looks them up.
    t.SetLevel(0, data, nullptr);
    MeshEntity mesh;
    // No rendering context is made, so the test needs no graphics device; no identifier is
    // generated either.
    mesh.SetTemplate(&t, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    ApplyMeshShaderPreset(&mesh, "Focused");
    EXPECT_EQ(mesh.GetShaderPreset(), "Focused");
    EXPECT_EQ(mesh.GetShaderPresetIndex(), 1u);
    ApplyMeshShaderPreset(&mesh, "rusty");
    // The name is stored as it was given, in lower case, while the lookup ignores case and finds
    // "Rusty" at index 2.
    EXPECT_EQ(mesh.GetShaderPreset(), "rusty");
    EXPECT_EQ(mesh.GetShaderPresetIndex(), 2u);
    // A null mesh is accepted and does nothing.
    ApplyMeshShaderPreset(nullptr, "Default");
}

TEST(OstrakGameDelegateTemplateTest, ThirteenRemovedTemplates)
{
    OstrakGameDelegate d;
    // The text form of an identifier is 36 characters and a terminator, which fits in 40.
    char text[40];
    d.GetRemovedTemplate(0).ToString(text, sizeof(text));
    EXPECT_STREQ(text, "0FF3A4A2-7E92-4E97-823F-3D0C04D82DE9");
    // Index 12 is the last of the thirteen; checking both ends catches an entry added, lost or
    // moved across the list.
    d.GetRemovedTemplate(12).ToString(text, sizeof(text));
    EXPECT_STREQ(text, "AD7357AE-6EE6-4197-9E62-24BDAEC580F4");
}

namespace
{
// The global delegate with a logged-in profile (in a temporary "project"
// mount), the achievement table and Game Center's record of reports.
class OstrakGameDelegateGameTest : public testing::Test
{
protected:
    // The order matters: the folder is mounted first because the profile is stored in it, and the
    // profile is logged in before anything records achievements, since their data belongs to it.
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("delegategame");
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        ASSERT_TRUE(gOstrakGameDelegate.AddProfile("Tester"));
        ASSERT_TRUE(gOstrakGameDelegate.LogIn("Tester", 0));
        ASSERT_NE(gOstrakGameDelegate.GetLoggedInProfile(), nullptr);
        gOstrakAchievementTracker.Init();
        GameCenter::ClearRequestedReports();
        SavedState = gOstrakGlobalState.Escaped;
    }
    // The shutdown comes before the wait for pending saves, and the wait before the unmount and
    // the removal of the folder, so no save is still writing when its folder disappears.
    void TearDown() override
    {
        gOstrakAchievementTracker.Clear();
        GameCenter::ClearRequestedReports();
        gOstrakGlobalState.Escaped = false;
        gOstrakGlobalState.KV1_AlternateVictory = false;
        gOstrakGlobalState.Clear();
        gOstrakDiary.Clear();
        OstrakScene::Destroy();
        TestSupport::Stderr([] { gOstrakGameDelegate.Shutdown(); });
        GamerProfile::WaitForPendingSaves();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    // Copies the recorded ids in the order in which they were requested, so a test can compare the
    // whole list at once.
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < GameCenter::GetRequestedReportCount(); ++i)
            out.push_back(GameCenter::GetRequestedReport(i));
        return out;
    }

    std::string Root;
    bool SavedState = false;
};
}  // namespace

TEST_F(OstrakGameDelegateGameTest, UnlockingReportsAndLogsOnce)
{
    EXPECT_EQ(gOstrakAchievementTracker.GetCount(), OstrakAchievementTracker::ACHIEVEMENT_COUNT);
    // The first call prints the unlock and a snapshot of the table. The repeat is silent and sends
    // no second report.
    std::string first = TestSupport::Stderr([] { gOstrakGameDelegate.UnlockAchievement("VELLMARK"); });
    std::string second = TestSupport::Stderr([] { gOstrakGameDelegate.UnlockAchievement("VELLMARK"); });
    EXPECT_EQ(Count(first, "Achievement VELLMARK unlocked!"), 1);
    // A snapshot line ends in the achievement's state, 0 or 1, so the two counts together give the
    // number of lines.
    EXPECT_EQ(Count(first, "Ostrak Achievements snapshot:"), 1);
    // One line per achievement in the snapshot.
    EXPECT_EQ(Count(first, " 0\n") + Count(first, " 1\n"), OstrakAchievementTracker::ACHIEVEMENT_COUNT);
    EXPECT_EQ(Count(first, "VELLMARK 1"), 1);
    EXPECT_EQ(second, "");
    // Ids of the base game are reported with "_M" appended.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"VELLMARK_M"}));

    // The story pack's ids are reported as they are; unknown ids do nothing.
    TestSupport::Stderr([] { gOstrakGameDelegate.UnlockAchievement("DLC_HELVIN_UNLOCKED"); });
    EXPECT_EQ(TestSupport::Stderr([] { gOstrakGameDelegate.UnlockAchievement("NO_SUCH_ACHIEVEMENT"); }), "");
    EXPECT_EQ(Reports(), (std::vector<std::string>{"VELLMARK_M", "DLC_HELVIN_UNLOCKED"}));
}

TEST_F(OstrakGameDelegateGameTest, EndGameUnlocksTheEndingOfItsKind)
{
    // Kinds 1 to 3 are the good endings, each with its own achievement and the one for bringing
    // all initial dwellers through. The profile names no initial dwellers here, so nobody can be
    // missing and that one is granted too. Other kinds unlock nothing.
    struct Case
    {
        int Kind;
        std::vector<std::string> Reports;
    } cases[] = {
        {2, {"ESCAPE_M", "SURVIVE_WAR_ALL_INIT_DWELLERS_M"}},
        {3, {"NARREL_THE_TRUTH_M", "SURVIVE_WAR_ALL_INIT_DWELLERS_M"}},
        {1, {"SURVIVED_THE_WAR_M", "SURVIVE_WAR_ALL_INIT_DWELLERS_M"}},
        {4, {}},
        {-1, {}},
    };
    for (const Case& c : cases)
    {
        // An achievement is reported once, so without a fresh table the shared second report would
        // be missing from every case after the first.
        gOstrakAchievementTracker.Clear();
        gOstrakAchievementTracker.Init();
        GameCenter::ClearRequestedReports();
        // EndGame may set these two flags, and a value left by one case must not affect the next.
        gOstrakGlobalState.Escaped = false;
        gOstrakGlobalState.KV1_AlternateVictory = false;
        TestSupport::Stderr([&] { gOstrakGameDelegate.EndGame(c.Kind); });
        EXPECT_EQ(Reports(), c.Reports) << c.Kind;
    }
}

TEST_F(OstrakGameDelegateGameTest, TheEndOfAGameKeepsAWonSaveWithItsDiaryEntryAndDeletesALostOne)
{
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    ASSERT_NE(profile, nullptr);
    // A lost game keeps no save. A won one does, with an entry for the escape or the victory; the
    // alternate victory keeps its save but writes neither entry.
    struct Case
    {
        bool Victory;
        bool Escaped;
        bool Alternate;
        bool SaveKept;
        int Kind;  // the diary's ending entry, -1 for none
    } cases[] = {
        {false, false, false, false, -1},
        {true, true, false, true, OSTRAK_DIARY_ESCAPED},
        {true, false, false, true, OSTRAK_DIARY_VICTORY},
        {true, false, true, true, -1},
    };
    for (const Case& c : cases)
    {
        OstrakScene::Create(NameString(), NameString());
        gOstrakDiary.Clear();
        // The lost game deletes the record, so the case after it needs a new one. Where a win has
        // kept the record, it is used again.
        if (!profile->HasSavedGame())
            profile->AddSaveRecord();
        // Cleared so that the check below sees OnGameFinished set it.
        gOstrakGlobalState.Finished = false;
        gOstrakGlobalState.Victory = c.Victory;
        gOstrakGlobalState.Escaped = c.Escaped;
        gOstrakGlobalState.KV1_AlternateVictory = c.Alternate;
        TestSupport::Stderr([] { gOstrakGameDelegate.OnGameFinished(); });
        EXPECT_TRUE(gOstrakGlobalState.Finished);
        EXPECT_EQ(profile->HasSavedGame(), c.SaveKept) << c.Victory << c.Escaped << c.Alternate;
        int endings = 0;
        // Both kinds are counted. The expected kind must have one entry and the total must be one,
        // so the other kind is shown to have none.
        for (int kind : {int(OSTRAK_DIARY_VICTORY), int(OSTRAK_DIARY_ESCAPED)})
        {
            DynArray<OstrakDiaryEntry*> entries;
            gOstrakDiary.CollectEntriesOfKind(entries, kind);
            endings += entries.Size();
            if (kind == c.Kind)
            {
                EXPECT_EQ(entries.Size(), 1) << kind;
            }
        }
        EXPECT_EQ(endings, c.Kind < 0 ? 0 : 1);
        OstrakScene::Destroy();
    }
    // Saves run in the background, and they should finish inside the test that caused them.
    GamerProfile::WaitForPendingSaves();
}

TEST_F(OstrakGameDelegateGameTest, AMissingInitialDwellerKeepsTheWarAchievementLocked)
{
    // A name is recorded at the start of the game, but no dweller of that name exists at its end.
    // The survival achievement is still reported; the one for all initial dwellers is held back.
    gOstrakGameDelegate.GetLoggedInProfile()->GetAchievementData().InitDwellersNames.Add(NameString("Tess"));
    TestSupport::Stderr([] { gOstrakGameDelegate.EndGame(1); });
    EXPECT_EQ(Reports(), (std::vector<std::string>{"SURVIVED_THE_WAR_M"}));
}

TEST_F(OstrakGameDelegateGameTest, RadioAndStoryItemCountersUnlockAtTheirThreshold)
{
    // The number of reports is noted after each use, which shows when the unlock comes: at the
    // third use, and not again at the fourth.
    std::vector<size_t> reportsAfterRadio;
    for (int i = 0; i < 4; ++i)
    {
        TestSupport::Stderr([] { gOstrakGameDelegate.RegisterRadioUsage(); });
        reportsAfterRadio.push_back(Reports().size());
    }
    EXPECT_EQ(reportsAfterRadio, (std::vector<size_t>{0, 0, 1, 1}));
    // The counter goes on past its threshold of three.
    EXPECT_EQ(gOstrakAchievementTracker.GetRadioUsageCount(), 4u);

    GameCenter::ClearRequestedReports();
    const char* locations[] = {"Hospital", "School", "Hospital", "Church", "Bakery", "Hotel", "Garage"};
    std::vector<uint32_t> counts;
    for (const char* location : locations)
    {
        TestSupport::Stderr([&] { gOstrakGameDelegate.RegisterStoryItemFound(location); });
        counts.push_back(gOstrakAchievementTracker.GetStoryItemLocationCount());
    }
    // The second "Hospital" leaves the count at 2. "Hotel" brings it to 5 and unlocks; "Garage"
    // raises it to 6 without another report.
    EXPECT_EQ(counts, (std::vector<uint32_t>{1, 2, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"STORYITEM_FROM_5_LOCATIONS_M"}));
}

// The same counters and the end of the game as scripts reach them through
// gGameDelegate: repeats of a location count once, the fifth location and
// the third radio use unlock once, an unknown ending changes nothing.
TEST_F(OstrakGameDelegateGameTest, ScriptsCountStoryItemsAndRadioUsesThroughTheDelegate)
{
    TestSupport::Stderr([] {
        // The Lua state has to exist before the delegate can put its bindings into it.
        gLua.Init();
        gOstrakGameDelegate.OpenScriptBindings();
    });
    // The script notes the number of reports after each call. The radio part starts from the one
    // report that the locations caused, so its third use takes the figure from 1 to 2.
    const char* script =
        "counts = {}\n"
        "for _, where in ipairs({'Hospital', 'School', 'Hospital', 'Church', 'School', 'Bakery', 'Hotel', 'Garage'}) do\n"
        "  gGameDelegate:RegisterStoryItemFound(where)\n"
        "  counts[#counts + 1] = tostring(#gReports())\n"
        "end\n"
        "radio = {}\n"
        "for i = 1, 4 do gGameDelegate:RegisterRadioUsage(); radio[#radio + 1] = tostring(#gReports()) end\n"
        "gGameDelegate:EndGame(5)\n"
        "return table.concat(counts, ' ') .. ' / ' .. table.concat(radio, ' ')";
    // The reports Game Center received so far, for the script.
    lua_pushcfunction(gLua.GetState(), [](lua_State* L) -> int {
        lua_newtable(L);
        for (uint32_t i = 0; i < GameCenter::GetRequestedReportCount(); ++i)
        {
            lua_pushstring(L, GameCenter::GetRequestedReport(i));
            // The table lies just below the pushed string, at -2, and the call pops the string.
            // Lua sequences start at 1, and the script's length operator relies on that.
            lua_rawseti(L, -2, static_cast<int>(i) + 1);
        }
        return 1;
    });
    lua_setglobal(gLua.GetState(), "gReports");
    std::string result;
    TestSupport::Stderr([&] {
        lua_State* L = gLua.GetState();
        // An ASSERT inside the lambda leaves the lambda and not the test. The result then stays
        // empty and the comparison below fails as well.
        ASSERT_EQ(luaL_loadstring(L, script), 0);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
        // Copied before the pop, because Lua may free the string once it has left the stack.
        result = lua_tostring(L, -1);
        lua_pop(L, 1);
    });
    // The fifth distinct location comes with the seventh call ("Hotel").
    EXPECT_EQ(result, "0 0 0 0 0 0 1 1 / 1 1 2 2");
    EXPECT_EQ(Reports(), (std::vector<std::string>{"STORYITEM_FROM_5_LOCATIONS_M", "USE_RADIO_3_TIMES_M"}));
    // The script ended the game with kind 5, which belongs to no ending, so neither flag was set.
    EXPECT_FALSE(gOstrakGlobalState.Escaped);
    EXPECT_FALSE(gOstrakGlobalState.KV1_AlternateVictory);
    TestSupport::Stderr([] { gLua.Close(); });
}

TEST_F(OstrakGameDelegateGameTest, StoryItemRulesFireOnTheirItem)
{
    // The day is copied into the unlocked location's record, which is checked further down.
    gOstrakGlobalState.CurrentDay = 6;
    // A reference into the global state, so the rules added here are in force at once; the
    // fixture's Clear removes them.
    OstrakGameSetup& setup = gOstrakGlobalState.GameSetup;
    OstrakUnlockLocationOnStoryItemUseDef unlock;
    unlock.StoryItemName = NameString("Map");
    unlock.LocationName = NameString("Harbour");
    setup.UnlockLocationsOnStoryItemUse.Add(unlock);
    // A rule for another item and without a group. The missing group is reported before the item's
    // name matters, so the error appears at each of the three uses, though no "Letter" is ever
    // used.
    OstrakEventOnStoryItemUseDef groupless;
    groupless.StoryItemName = NameString("Letter");
    groupless.EventName = NameString("ReadLetter");
    setup.EventsOnStoryItemUse.Add(groupless);
    OstrakEventOnStoryItemUseDef event;
    event.StoryItemName = NameString("Map");
    event.EventGroupName = NameString("Quests");
    event.EventName = NameString("FoundMap");
    setup.EventsOnStoryItemUse.Add(event);

    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
    testing::internal::GetCapturedStderr();
    EntityTemplate plain;
    // The rules match on the entity's name, so a plain template is enough.
    Entity* map = gEntityManager.CreateEntity(&plain, nullptr, Matrix::ONE, 0);
    map->SetName("Map");
    Entity* cup = gEntityManager.CreateEntity(&plain, nullptr, Matrix::ONE, 0);
    cup->SetName("Cup");

    // An item that no rule names unlocks nothing, but the walk over the rules still complains
    // about the one without a group.
    const std::string firstUse = TestSupport::Stderr([&] { gOstrakGameDelegate.OnStoryItemUse(nullptr, cup); });
    EXPECT_EQ(Count(firstUse, "[ERROR] NULL GROUP FOR EVENT ReadLetter"), 1);
    EXPECT_EQ(gOstrakGlobalState.UnlockedScavengeLocations.Size(), 0);
    const std::string secondUse = TestSupport::Stderr([&] { gOstrakGameDelegate.OnStoryItemUse(nullptr, map); });
    // Using the map twice must not list the location twice; the size is checked after both uses.
    const std::string thirdUse = TestSupport::Stderr([&] { gOstrakGameDelegate.OnStoryItemUse(nullptr, map); });
    EXPECT_EQ(Count(secondUse, "[ERROR] NULL GROUP FOR EVENT ReadLetter"), 1);
    EXPECT_EQ(Count(thirdUse, "[ERROR] NULL GROUP FOR EVENT ReadLetter"), 1);
    // A rule that was skipped with an error is not marked as used.
    EXPECT_FALSE(setup.EventsOnStoryItemUse[0].IsUsed);
    ASSERT_EQ(gOstrakGlobalState.UnlockedScavengeLocations.Size(), 1);
    EXPECT_STREQ(gOstrakGlobalState.UnlockedScavengeLocations[0].Location.GetText(), "Harbour");
    EXPECT_EQ(gOstrakGlobalState.UnlockedScavengeLocations[0].UnlockedOnDay, 6u);
    // The quest entry is about the scene's dweller; with no scene there is
    // nobody, so the diary logs nothing (the diary's own tests log quests).
    DynArray<OstrakDiaryEntry*> quests;
    gOstrakDiary.CollectEntriesOfKind(quests, OSTRAK_DIARY_QUEST);
    EXPECT_EQ(quests.Size(), 0);

    testing::internal::CaptureStderr();
    // Emptied while the local template still exists, since the two entities were made from it.
    gEntityManager.Clear();
    testing::internal::GetCapturedStderr();
}

TEST_F(OstrakGameDelegateGameTest, TheScenesBlackboardAndTheStoryCountersRoundTrip)
{
    // Without a scene there is no blackboard, and the answer is an empty text, not null. A key
    // that was never set gives the same.
    EXPECT_STREQ(gOstrakGameDelegate.GetAIBlackboardValue("Door"), "");
    OstrakScene::Create(NameString(), NameString());
    gOstrakGameDelegate.SetAIBlackboardValue("Door", "Open");
    EXPECT_STREQ(gOstrakGameDelegate.GetAIBlackboardValue("Door"), "Open");
    EXPECT_STREQ(gOstrakGameDelegate.GetAIBlackboardValue("Window"), "");
    gOstrakGameDelegate.SetKV1BriselCure(3);
    // A negative value comes back unchanged, so the counter is signed.
    gOstrakGameDelegate.SetKV1BriselFeed(-2);
    EXPECT_EQ(gOstrakGameDelegate.GetKV1BriselCure(), 3);
    EXPECT_EQ(gOstrakGameDelegate.GetKV1BriselFeed(), -2);
    // The counters are global and would otherwise carry over into later tests.
    gOstrakGameDelegate.SetKV1BriselCure(0);
    gOstrakGameDelegate.SetKV1BriselFeed(0);
}

namespace
{
// A configuration that notes the order in which the table's walks reach it.
class RecordingConfig : public OstrakConfigBase
{
public:
    // Neither the name nor the log is copied. Both must outlive the configuration, and the tests
    // pass literals and a local declared before it.
    RecordingConfig(const char* name, std::vector<std::string>& log) : Name(name), Log(log) {}
    RTTIPropertyManager* GetPropertyManager() const override { return nullptr; }
    const char* GetConfigName() const override { return Name; }
    const char* GetDisplayName() const override { return Name; }
    void Clear() override { Log.push_back(std::string("Clear ") + Name); }
    // Returns 0, and the test still expects the slots behind it to be loaded: the walk does not
    // stop at a configuration that reports 0.
    int Load() override
    {
        Log.push_back(std::string("Load ") + Name);
        return 0;
    }

private:
    const char* Name;
    std::vector<std::string>& Log;
};

// The close steps write the profile list into a "project" folder of their
// own and clear the main parameters, the outline and the tag names; those
// are put back afterwards, and the entities and archetypes a test made go.
class OstrakGameDelegateCloseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("delegateclose");
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        DayDuration = gOstrakMainParams.DayDurationInSeconds;
        SavedOutline = gGame.OutlineParams;
        // Tags points at the global names and SavedTags holds their values, matched by index.
        for (int i = 0; i < 5; ++i)
            SavedTags[i] = *Tags[i];
        // Given a value so that the test can tell a cleared name from one that was never set.
        gOstrakNameStringConstants.HeaterTag = NameString("Heater");
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // The manager may never have been started, as one of these tests uses no entities.
        if (gEntityManager.IsInitialized())
            gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        // After the entities, because a component may read its archetype's configuration while it
        // is destroyed.
        gOstrakArchetypesConfig.Clear();
        gOstrakMainParams.DayDurationInSeconds = DayDuration;
        gGame.OutlineParams = SavedOutline;
        for (int i = 0; i < 5; ++i)
            *Tags[i] = SavedTags[i];
        GamerProfile::WaitForPendingSaves();
        FileSystem::UnmountAll();
        // With no folder made there is nothing to remove, and an empty path must not reach
        // RemoveTree.
        if (!Root.empty())
            TestSupport::RemoveTree(Root);
    }

    std::string Root;
    float DayDuration = 0.0f;
    OutlineParams SavedOutline;
    NameString* Tags[5] = {&gOstrakNameStringConstants.HeaterTag, &gOstrakNameStringConstants.SleepInBedTag,
                           &gOstrakNameStringConstants.JustFocusedWithGamepadTag, &gOstrakNameStringConstants.UseItemTag,
                           &gOstrakNameStringConstants.ShelterExitDoorTag};
    NameString SavedTags[5];
};
}  // namespace

TEST_F(OstrakGameDelegateCloseTest, CloseLeavesNoStateAndClearsTheTableInOrderAfterTheScene)
{
    std::vector<std::string> log;
    RecordingConfig first("First", log), second("Second", log), third("Third", log);
    // Three real slots, in rising order and apart from each other, so the log shows the direction
    // of the walk.
    const int slots[] = {11, 17, 24};
    OstrakConfigBase* saved[3];
    RecordingConfig* configs[] = {&first, &second, &third};
    for (int i = 0; i < 3; ++i)
    {
        saved[i] = OstrakGameDelegate::GetConfig(slots[i]);
        // The table is static and now points at locals of this test, so the saved entries must be
        // back before it returns.
        OstrakGameDelegate::SetConfigSlot(slots[i], configs[i]);
    }
    {
        // The delegate lives in its own block, so it is destroyed while the recording
        // configurations are still in the table.
        OstrakGameDelegate d;
        d.CreateGameStates();
        d.RequestState("Ending");
        d.OnTick();
        ASSERT_NE(d.GetCurrentState(), nullptr);
        d.LoadConfigs();
        EXPECT_EQ(log, (std::vector<std::string>{"Load First", "Load Second", "Load Third"}));
        log.clear();
        // The first half of closing: the states go, while the configurations and tag names stay.
        TestSupport::Stderr([&] { d.OnClose(); });
        EXPECT_EQ(d.GetCurrentState(), nullptr);
        EXPECT_EQ(d.GetGameStateCount(), 0);
        // The scene's entities still read the configurations and the tag
        // names until the game has destroyed them.
        EXPECT_TRUE(log.empty());
        EXPECT_STREQ(gOstrakNameStringConstants.HeaterTag.GetText(), "Heater");
        // The second half clears the table from the lowest slot up, and the tag names with it.
        TestSupport::Stderr([&] { d.OnAfterClose(); });
        EXPECT_EQ(log, (std::vector<std::string>{"Clear First", "Clear Second", "Clear Third"}));
        // A cleared name has no text at all: null, not an empty string.
        EXPECT_EQ(gOstrakNameStringConstants.HeaterTag.GetText(), nullptr);
    }
    for (int i = 0; i < 3; ++i)
        OstrakGameDelegate::SetConfigSlot(slots[i], saved[i]);
}

namespace
{
// A configuration that notes, when it is cleared, whether a watched entity
// still lives.
class WatchingConfig : public OstrakConfigBase
{
public:
    WatchingConfig(Entity* watched, std::vector<std::string>& log) : Watched(watched), Log(log) {}
    RTTIPropertyManager* GetPropertyManager() const override { return nullptr; }
    const char* GetConfigName() const override { return "Watching"; }
    const char* GetDisplayName() const override { return "Watching"; }
    // The safe pointer does not keep the entity alive. It reads null after the destruction, so the
    // line records which of the two came first.
    void Clear() override { Log.push_back(Watched.Get() ? "Clear, the entity alive" : "Clear, the entity gone"); }

private:
    SafePointer<Entity> Watched;
    std::vector<std::string>& Log;
};
}  // namespace

// A game closed through the engine: an entity whose component was made from
// an archetype's configuration reads that configuration while it is destroyed,
// so the configurations are cleared only after the scene's entities are gone.
TEST_F(OstrakGameDelegateCloseTest, GameCloseClearsTheConfigurationsAfterTheScenesEntities)
{
    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
    testing::internal::GetCapturedStderr();
    OstrakArchetypeData* archetype = new OstrakArchetypeData();
    archetype->ArchetypeName = NameString("Scavenger");
    OstrakLootComponentConfig* loot = new OstrakLootComponentConfig();
    loot->LuaClassName = NameString("ScavengerLoot");
    archetype->Components.Add(loot);
    // The archetype becomes part of the global configuration, which is checked to be empty after
    // the close.
    gOstrakArchetypesConfig.Archetypes.Add(archetype);
    OstrakGameEntityTemplate kid;
    kid.SetName("Chars/Kid");
    // The template finds its archetype by this name, so it must equal the one given above.
    kid.ArchetypeName = NameString("Scavenger");
    auto* entity = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&kid, nullptr, Matrix::ONE, 0));
    // Builds the components from the archetype. The next two checks make sure that there really is
    // a component tied to the configuration, without which the close would prove nothing.
    entity->Init();
    ASSERT_EQ(entity->GetHost().GetComponents().Size(), 1);
    EXPECT_STREQ(entity->GetHost().GetComponents()[0]->GetLuaClassName(), "ScavengerLoot");

    std::vector<std::string> log;
    WatchingConfig watcher(entity, log);
    // Looks for a slot that does not hold the archetypes. Replacing that one would take them out
    // of the clearing walk, and their own clearing is part of the test.
    int slot = 0;
    while (OstrakGameDelegate::GetConfig(slot) == &gOstrakArchetypesConfig)
        ++slot;
    OstrakConfigBase* saved = OstrakGameDelegate::GetConfig(slot);
    OstrakGameDelegate::SetConfigSlot(slot, &watcher);
    {
        OstrakGameDelegate d;
        GameDelegate* previous = gGame.Delegate;
        // Close reaches the hooks through gGame, so the local delegate stands in for the installed
        // one and is taken out again before it is destroyed.
        gGame.Delegate = &d;
        gGame.Active = true;
        TestSupport::Stderr([] { gGame.Close(); });
        gGame.Delegate = previous;
        EXPECT_FALSE(gGame.IsActive());
    }
    // One entry means a single clearing walk, and its text says that the entity was gone by then.
    EXPECT_EQ(log, (std::vector<std::string>{"Clear, the entity gone"}));
    EXPECT_EQ(gOstrakArchetypesConfig.Archetypes.Size(), 0);
    EXPECT_EQ(gOstrakNameStringConstants.HeaterTag.GetText(), nullptr);

    OstrakGameDelegate::SetConfigSlot(slot, saved);
}

TEST_F(OstrakGameDelegateGameTest, AchievementsGameCenterReportsAreUnlockedWithoutTheirSuffix)
{
    // The fake service reads the ids already achieved from this file, one to a line.
    TestSupport::WriteFile(Root + "/GameCenterAchievements.txt", "ESCAPE_M\nDLC_HELVIN_UNLOCKED\nVELLMARK_M\n");
    GameCenter::EnableFake(Root.c_str());
    const std::string log = TestSupport::Stderr([&] {
        gOstrakGameDelegate.PerformGameCenterLogIn();
        ASSERT_TRUE(GameCenter::WaitForSignIn(60000));
        GameCenter::TakeRetrievedAchievements();
        // The retrieval hook is called by hand after the sign-in has finished, so the test does
        // not need a running game loop.
        gOstrakGameDelegate.OnGameCenterAchievementsRetrieved();
    });
    GameCenter::DisableFake();
    EXPECT_EQ(Count(log, "[GameCenter] Perform log in"), 1);
    EXPECT_EQ(Count(log, "[GameCenter] On GameCenter Achievements Retrieved"), 1);
    // Dropping the last two characters turns ESCAPE_M back into the table's ESCAPE.
    EXPECT_EQ(Count(log, "Achievement ESCAPE unlocked!"), 1);
    EXPECT_EQ(Count(log, "Achievement VELLMARK unlocked!"), 1);
    // The story pack's platform ids carry no suffix, so dropping two characters finds nothing.
    EXPECT_EQ(Count(log, "Achievement DLC_"), 0);
    // Two unlocks and the closing snapshot.
    EXPECT_EQ(Count(log, "Ostrak Achievements snapshot:"), 3);
    EXPECT_TRUE(gOstrakAchievementTracker.Find(NameString("ESCAPE"))->Unlocked);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// The sample data's packed templates and configurations, mounted and loaded
// by the engine's managers; every manager is closed again afterwards.
class OstrakGameDelegateOutlineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        SavedOutline = gGame.OutlineParams;
        SavedTimer = gGame.GameTimer;
    }
    void TearDown() override
    {
        gGame.OutlineParams = SavedOutline;
        gGame.GameTimer = SavedTimer;
        gOstrakGraphicsConfig.Clear();
        TestSupport::StopSampleManagers();
    }

    // Computes the expected colour apart from the delegate: a fresh envelope is advanced in one
    // go, read and destroyed again. The conversion from the linear value is the last step, so the
    // result can be compared with the outline parameters.
    static HDRColor ColourAt(const char* templateName, float seconds)
    {
        auto* e = static_cast<ColorEnvelopeEntity*>(
            gEntityManager.CreateEntityInGame(templateName, nullptr, Matrix::ONE, 0));
        // An EXPECT with a return of its own, because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_NE(e, nullptr) << templateName;
        if (!e)
            return HDRColor();
        e->Advance(seconds);
        Vector linear;
        e->GetLinearColor(linear);
        gEntityManager.DestroyEntity(e);
        return HDRColor::FromVector(linear);
    }

    OstrakGameDelegate Delegate;
    OutlineParams SavedOutline;
    GameTimer SavedTimer;
};
}  // namespace

TEST_F(OstrakGameDelegateOutlineTest, EnvelopesOfTheGraphicsConfigurationColourTheOutlines)
{
    gOstrakGraphicsConfig.Load();
    EXPECT_EQ(gOstrakGraphicsConfig.SelectedCharacterOutlineEnvelopeTemplateName, "Lighting/OutlineSelected");
    EXPECT_EQ(gOstrakGraphicsConfig.NeutralCharacterOutlineEnvelopeTemplateName, "Lighting/OutlineNeutral");
    // An entity of another class leaves its entry empty.
    gOstrakGraphicsConfig.HiddenCharacterOutlineEnvelopeTemplateName = NameString("Props/Crate");
    // The live count shows that the crate was not left behind: of the three named templates, just
    // the two envelopes add to it.
    const uint32_t before = gEntityManager.GetLiveEntityCount();
    Delegate.CreateOutlineEnvelopes();
    // Entries 1 and 3 take the selected and neutral envelopes. The others stay null, so code that
    // walks the entries has to allow for gaps.
    for (int entry : {0, 2, 4})
        EXPECT_EQ(Delegate.GetOutlineEnvelope(entry), nullptr) << entry;
    for (int entry : {1, 3})
    {
        ASSERT_NE(Delegate.GetOutlineEnvelope(entry), nullptr) << entry;
        EXPECT_EQ(Delegate.GetOutlineEnvelope(entry)->GetTypeId(), uint32_t(ENTITY_COLOR_ENVELOPE));
    }
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before + 2u);

    // Outside a scavenge location the player's outline is the "selected" one.
    EXPECT_EQ(Delegate.ChoosePlayerOutlineEnvelope(), int(OstrakGameDelegate::OUTLINE_SELECTED));
    // 0.75 is the sum of the two ticks below, 0.25 and 0.5. All three are exact in binary, so the
    // colours can be compared for equality.
    const HDRColor hero = ColourAt("Lighting/OutlineSelected", 0.75f);
    const HDRColor neutral = ColourAt("Lighting/OutlineNeutral", 0.75f);
    // The colour really changes over time; otherwise the comparison below would pass even if the
    // envelopes stood still.
    EXPECT_FALSE(hero == ColourAt("Lighting/OutlineSelected", 0.0f));
    gGame.GameTimer.Reset();
    gGame.GameTimer.Tick(0.25f);
    // The update advances the envelopes by the last tick's time, so it has to follow each tick. A
    // single call after both would miss the first quarter second.
    Delegate.UpdateOutlineColours();
    gGame.GameTimer.Tick(0.5f);
    Delegate.UpdateOutlineColours();
    EXPECT_TRUE(gGame.OutlineParams.ColorHero == hero);
    EXPECT_TRUE(gGame.OutlineParams.ColorNeutral == neutral);
    // The other colours keep the engine's settings.
    EXPECT_TRUE(gGame.OutlineParams.ColorHostile == gDefaultOutlineParams.ColorHostile);

    // A reset rewinds the envelope to its start and keeps the entity.
    Delegate.ResetOutlineEnvelopes();
    EXPECT_EQ(static_cast<ColorEnvelopeEntity*>(Delegate.GetOutlineEnvelope(1))->GetState().PlayTime, 0.0f);
}
// The packaging report prefetches the templates of every game state's
// panels: the base list, the "Game" state's and the "Ending" state's.
TEST_F(OstrakGameDelegateOutlineTest, PackagingPrefetchesTheTemplatesOfEachGameState)
{
    const char* const templates[] = {"UI/MessageBox", "UI/EndDayUI", "UI/Inventory", "UI/EndingUI"};
    ASSERT_NE(gTemplateManager.GetRoot(), nullptr);
    for (const char* path : templates)
    {
        EntityTemplateStub* stub = gTemplateManager.GetRoot()->FindStubByPath(path);
        ASSERT_NE(stub, nullptr) << path;
        // A stub without a template is known but not loaded. Checking this first proves that the
        // report does the loading.
        EXPECT_EQ(stub->Template, nullptr) << path;
    }
    DistributionResourceList list;
    TestSupport::Stderr([&] { Delegate.ReportCommonResources(list); });
    for (const char* path : templates)
        EXPECT_NE(gTemplateManager.GetRoot()->FindStubByPath(path)->Template, nullptr) << path;
    // The report leaves no game states in the delegate.
    EXPECT_EQ(Delegate.GetGameStateCount(), 0);
    // The report fills global tables, which are emptied here so that later tests find them as they
    // were.
    Delegate.ResetConfigs();
    gOstrakDialogueSystem.Clear();
    gSoundEntriesContainer.RemoveAllSoundEntries();
}
#endif
