// The evening's night setup on the sample recipes ("UI/EndDayUI" and
// "UI/Phones/EndDayUI"): the night jobs after opening and after a series of
// job changes against the independent model of the rules
// (Tests/scripts/night_setup_model.py): the scavenger, the bed numbering
// with its takeover, a child and his parent in one bed, the ammunition; the
// restriction texts in the dweller's gender form; the location markers from
// the placeholders, the inaccessible template, "New" and Done; the phones'
// two phases, their two layouts and the story blockade.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIRadioContainer.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakFlowStateAskForScavenge.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakNightTasksManager.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakUIPanelNightSetup.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/UI/EntityWorldSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// Answers what a dweller tells about himself and whose parent he is.
class NightProbe : public OstrakComponent
{
public:
    explicit NightProbe(bool male) : Male(male)
    {
        // HandleEvent casts the untyped payload by event id alone. The two personal info ids share
        // its last branch, so an id added here needs a branch of its own, or its payload would be
        // written as an OstrakPersonalInfo.
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO);
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
        EventList.Add(OSTRAK_EVENT_GETCHILD);
        EventList.Add(OSTRAK_EVENT_SETCOMFORTSTATE);
    }
    const char* GetClassName() const override { return "NightProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        if (id == OSTRAK_EVENT_GETCHILD)
        {
            // The GUID stays at its default unless AddDwellers gave this probe the kid's, so a
            // dweller without the ":parent" mark reports an unset child.
            static_cast<OstrakChildInfo*>(data)->ChildGUID = Child;
            return;
        }
        if (id == OSTRAK_EVENT_SETCOMFORTSTATE)
        {
            // Keeps only the latest value. ExpectStep compares it after each step with the comfort
            // that belongs to the model's job.
            Comfort = *static_cast<int32_t*>(data);
            return;
        }
        static_cast<OstrakPersonalInfo*>(data)->IsMale = Male;
    }
    bool Male;
    SimpleGUID Child;
    // The comfort values the tests expect are 0, 1 and 2, so -1 shows a dweller whose comfort was
    // not set at all.
    int32_t Comfort = -1;
};

// BedCount is pointed at TestBeds, a plain function that cannot reach a fixture object, so the
// number lives at namespace scope. A test sets it before it opens the panel.
int gBeds = 0;
constexpr uint32_t PAD_B_BUTTON = 0x2000;
constexpr uint32_t PAD_X_BUTTON = 0x4000;
int TestBeds() { return gBeds; }

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text < 128 ? *text : '?');
    return out;
}

// In these tests gender 0 selects the form for a man and 1 for a woman; 2 is the value found on a
// text that no dweller's gender was applied to. Without a string manager the result is empty,
// which is why a test that relies on a text may check first that it is not empty.
std::string LocalizedNarrow(const char* key, uint32_t gender = 2)
{
    if (!gStringManager)
        return "";
    return Narrow(gStringManager->GetStringForLanguage(key, gender, 2, 14, nullptr, true, false));
}

// "3:1,2:4" gives two words and an empty text gives none. An empty piece between two commas is
// kept, so the columns of a model line stay in step with the dwellers.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream stream(text);
    std::string word;
    while (std::getline(stream, word, ','))
        out.push_back(word);
    return out;
}

class NightSetupTest : public testing::Test
{
protected:
    // The managers and the entity world come up before the scene, and TearDown takes them down in
    // the opposite order. The rules test also calls both methods by hand between its cases, so
    // SetUp must work again on a fixture that was already used.
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        // The captured text is thrown away; the capture only keeps loading messages out of the
        // test log. Googletest allows one stderr capture at a time, so each one must be ended
        // before the next begins.
        testing::internal::CaptureStderr();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        testing::internal::GetCapturedStderr();
        PanelTest::OpenEntityWorld();
        testing::internal::CaptureStderr();
        OstrakScene::Create(NameString(), NameString());
        testing::internal::GetCapturedStderr();
        PreviousStrings = gStringManager;
        // The new manager is loaded before it becomes the global one. The previous pointer is
        // kept, because TearDown has to put it back before it deletes this one.
        Strings = new StringManager();
        testing::internal::CaptureStderr();
        Strings->LoadCompiled();
        testing::internal::GetCapturedStderr();
        gStringManager = Strings;
        // These settings are global to the process and some tests overwrite them, so their values
        // are kept here and written back in TearDown.
        SavedController = gProjectConfig.EnableController;
        SavedFights = gOstrakScavengeLocationsConfig.BlockedLocationsDescText;
        if (!DwellerTemplate.GetName())  // the rules test sets up again per case
            DwellerTemplate.SetName("Chars/Dweller");
        OstrakUIPanelNightSetup::BedCount = &TestBeds;
        // The tests' day arithmetic starts from day 5: a blockade from 4 to 6 contains it, and a
        // visit on day 2 lies 5 - 2 = 3 days back. Changing this number changes what those tests
        // expect.
        gOstrakGlobalState.CurrentDay = 5;
        // SetAmmo adds items under this name, so the entry has to be in the item config before a
        // test asks for ammunition.
        OstrakItemElementConfig ammo;
        ammo.Name = NameString("Ammo");
        ammo.Value = 1.0f;
        gOstrakItemConfig.Entries.Add(ammo);
    }
    void TearDown() override
    {
        // What the gamepad test set up through the delegate.
        testing::internal::CaptureStderr();
        gOstrakGameDelegate.DestroyGameStates();
        gGame.ScreenStack.Clear(false);
        testing::internal::GetCapturedStderr();
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gProjectConfig.EnableController = SavedController;
        gOstrakScavengeLocationsConfig.BlockedLocationsDescText = SavedFights;
        // The panel goes before the element tree it was initialised with. In a test that did not
        // call Open both are null: deleting null does nothing, while Release needs the check.
        delete Panel;
        Panel = nullptr;
        if (Root)
            Root->Release();
        UIElement::ReleasePendingDeletion();
        testing::internal::CaptureStderr();
        OstrakScene::Destroy();
        testing::internal::GetCapturedStderr();
        PanelTest::CloseEntityWorld();
        // The tests only add locations, rules and items, so the next SetUp relies on these being
        // emptied. Within the rules test, ammunition left over from one case would otherwise count
        // in the next.
        gOstrakGlobalState.Clear();
        gOstrakItemConfig.Clear();
        OstrakUIPanelNightSetup::BedCount = &OstrakUIPanelNightSetup::DefaultBedCount;
        // The global pointer is moved off the fixture's manager first, so it does not point at
        // freed memory after the delete.
        gStringManager = PreviousStrings;
        delete Strings;
        TestSupport::StopSampleManagers();
    }

    // A dweller word of the model: a name with ":kid", ":parent",
    // ":wounded", ":woman" marks.
    OstrakItemEntity* AddDweller(const std::string& word)
    {
        auto* dweller =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
        // A name without ":woman" is a man. This is why "Ann" without a mark is expected in the
        // form of gender 0, and "Bob:woman" in the form of gender 1.
        auto* probe = new NightProbe(word.find(":woman") == std::string::npos);
        dweller->GetHost().AddComponent(probe);
        Probes.push_back(probe);
        if (word.find(":kid") != std::string::npos)
        {
            dweller->AddTag(NameString("Kid"));
            Kid = dweller;
        }
        // The parent is only noted here, since his child may come later in the list, as in
        // "Pa:parent,Kid:kid,Bo". AddDwellers links them once everyone exists.
        if (word.find(":parent") != std::string::npos)
            Parents.push_back(probe);
        if (word.find(":wounded") != std::string::npos)
        {
            dweller->FindParameterIndex(NameString("ScavengeDisabled_Wounded"), true);
            dweller->SetParameterValue(NameString("ScavengeDisabled_Wounded"), 1, 1.0f);
        }
        // The scene, the task priorities, Dwellers and Probes all receive the dweller in the same
        // order. The tests use one index for all of them, for the panel's rows and for the columns
        // of the model, so adding to one list alone would shift the comparison.
        gOstrakScene->AddDweller(dweller);
        OstrakNightTasksManager::DwellerPriority entry;
        entry.Dweller = dweller;
        Tasks.DwellersPriorities.Add(entry);
        Dwellers.push_back(dweller);
        return dweller;
    }
    void AddDwellers(const std::string& words)
    {
        for (const std::string& word : Split(words))
            AddDweller(word);
        // Runs after the whole list is created. With several kids the last one is taken for every
        // parent; with none the parents get an unset GUID.
        for (NightProbe* parent : Parents)
            parent->Child = Kid ? Kid->GetGUID() : SimpleGUID();
    }
    void SetAmmo(int count)
    {
        // Zero means an empty shelter, so nothing is added at all. A negative result from AddItems
        // counts as a failure.
        if (count > 0)
        {
            ASSERT_GE(gOstrakGlobalState.GlobalInventory.AddItems(NameString("Ammo"), count), 0);
        }
    }
    // Dwellers, beds, ammunition and unlocked locations belong before this call, because the first
    // checks look at the state the panel has right after opening. Panel and Root are overwritten
    // here, so a test that opens a second time must free the earlier pair itself.
    void Open(bool small)
    {
        const char* recipe = small ? "UI/Phones/EndDayUI" : "UI/EndDayUI";
        testing::internal::CaptureStderr();
        // Both recipes are entered by the same element name. The tree is bound to gUIProperties,
        // where the location tests later read the texts the panel has set.
        Root = UIElement::CreateFromRecipe(recipe, "CharacterSelectMenu", &gUIProperties);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(Root, nullptr) << recipe;
        Panel = small ? new OstrakUIPanelNightSetupSmall() : new OstrakUIPanelNightSetup();
        Panel->Init(nullptr, Root);
        // The params live only until this method returns, but they point at the fixture's Tasks.
        // That lets the tests read the chosen scavenger, location and guard count there after each
        // action.
        OstrakAskForScavengeParams params;
        params.NightTasks = &Tasks;
        testing::internal::CaptureStderr();
        Panel->Open(&params);
        testing::internal::GetCapturedStderr();
    }
    // The dweller's job on the fixture's panel, or on the given one.
    void Change(int dweller, int job, OstrakUIPanelNightSetup* panel = nullptr)
    {
        // The gamepad test passes its own panel, since there the game state holds it and the
        // fixture's Panel stays null.
        auto* radio = static_cast<UIRadioContainer*>((panel ? panel : Panel)->GetRadioGroup(dweller));
        ASSERT_NE(radio, nullptr);
        testing::internal::CaptureStderr();
        // The job number is an index into JobButtonNames, so the change "3:1" selects the button
        // with name 1 in the group of dweller 3, counted from 0.
        radio->SelectElementByName(OstrakUIPanelNightSetup::JobButtonNames[job], true);
        testing::internal::GetCapturedStderr();
    }
    // The panel against the model's lines of one step.
    void ExpectStep(const std::map<std::string, std::string>& model, int step, const char* scenario)
    {
        // The model's keys carry the step, such as "step0.jobs" or "step2.beds". A key that is
        // absent makes at() throw, which googletest reports as a failure.
        const std::string prefix = "step" + std::to_string(step) + ".";
        SCOPED_TRACE(std::string(scenario) + " step " + std::to_string(step));
        const std::vector<std::string> jobs = Split(model.at(prefix + "jobs"));
        const std::vector<std::string> beds = Split(model.at(prefix + "beds"));
        const std::vector<std::string> armed = Split(model.at(prefix + "armed"));
        // The loop below indexes the model's columns by dweller, so a count that differs must stop
        // the comparison here.
        ASSERT_EQ(jobs.size(), Dwellers.size());
        for (size_t i = 0; i < Dwellers.size(); ++i)
        {
            SCOPED_TRACE("dweller " + std::to_string(i));
            EXPECT_EQ(Panel->GetJob(int32_t(i)), std::stoi(jobs[i]));
            // The committed job's comfort: a bed 1, scavenging 2, else 0.
            const int comfort[] = {0, 1, 0, 0, 2};
            // The comfort is looked up by the model's job and not by the panel's. With job 1, the
            // bed, it must be 1; with job 4, scavenging, it must be 2.
            EXPECT_EQ(Probes[i]->Comfort, comfort[std::stoi(jobs[i])]);
            const std::string& bed = beds[i];
            // A bed entry is a text key, with the numbering after '#' if there is one.
            // "UI/Scavenge/ButtonSleepInBed#1/1" is expected as the localized key followed by "
            // [1/1]". Without '#', find gives npos and substr returns the whole entry as the key.
            const size_t hash = bed.find('#');
            const std::string key = bed.substr(0, hash);
            std::string expected = LocalizedNarrow(key.c_str());
            if (hash != std::string::npos)
                expected += " [" + bed.substr(hash + 1) + "]";
            UITextBase* text = Panel->GetBedText(int32_t(i));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(Narrow(text->GetText()), expected);
            UIElement* weapon = Panel->GetJobButton(int32_t(i), OstrakUIPanelNightSetup::JOB_WEAPON_GUARD);
            ASSERT_NE(weapon, nullptr);
            // The "armed" column tells whether the weapon guard button can be pressed, not whether
            // this dweller is on armed guard.
            EXPECT_EQ(weapon->IsEnabled(), armed[i] == "1");
        }
        // A negative index means that nobody scavenges, and a null dweller is expected then. The
        // test of the sign also keeps the index inside Dwellers.
        const int scavenger = std::stoi(model.at(prefix + "scavenger"));
        EXPECT_EQ(Tasks.GetSelectedDweller(), scavenger >= 0 ? Dwellers[scavenger] : nullptr);
        EXPECT_EQ(Tasks.GuardCount, std::stoi(model.at(prefix + "guards")));
    }

    // The fixture frees Panel, Root and Strings itself. The dweller and probe pointers further
    // down only refer to objects of the entity world, so they are stale once TearDown has closed
    // it.
    OstrakUIPanelNightSetup* Panel = nullptr;
    UIElement* Root = nullptr;
    OstrakNightTasksManager Tasks;
    // Entities are created from this object's address. As a member it outlives them, because
    // TearDown closes the entity world before the fixture's members are destroyed.
    OstrakItemEntityTemplate DwellerTemplate;
    std::vector<OstrakItemEntity*> Dwellers;
    std::vector<NightProbe*> Parents;
    std::vector<NightProbe*> Probes;
    OstrakItemEntity* Kid = nullptr;
    StringManager* Strings = nullptr;
    StringManager* PreviousStrings = nullptr;
    bool SavedController = false;
    NameString SavedFights;
};

// The dweller and change words are used twice: the fixture parses them, and the same text is sent
// to the model script. A new mark therefore has to be understood on both sides.
struct RuleCase
{
    const char* Name;
    int Beds;
    int Ammo;
    const char* Dwellers;
    // "dweller:job" words.
    const char* Changes;
    bool Small;
};

// A case is compared once after opening and once after each change. In the first one "3:1" puts
// Dan in a bed, "2:4" sends Cid scavenging, "1:3" gives Bob the armed guard and "1:0" lets him
// sleep, which makes five comparisons.
const RuleCase RuleCases[] = {
    // Scavenger, two numbered beds and the floor; the fourth dweller takes
    // the bed of the one changed longest ago; a second scavenger sends the
    // first to bed; one armed guard closes the others' weapons until he
    // takes another job.
    {"beds and scavengers", 2, 1, "Ann,Bob,Cid,Dan", "3:1,2:4,1:3,1:0", false},
    // A child and his parent share one bed; a third sleeper in the one bed
    // takes it from the oldest holder.
    {"child and parent", 1, 0, "Pa:parent,Kid:kid,Bo", "0:1,2:1,0:2", false},
    // The wounded cannot scavenge; ammunition for two.
    {"wounded and ammunition", 1, 2, "Wen:wounded:woman,Al,Bea:woman", "1:3,2:3,0:3,1:2", false},
    // The phones' two layouts share one numbering.
    {"two layouts", 3, 1, "Ann,Bob,Cid,Dan", "0:1,3:4", true},
};

TEST_F(NightSetupTest, JobRulesFollowTheModel)
{
    for (const RuleCase& rule : RuleCases)
    {
        SCOPED_TRACE(rule.Name);
        gBeds = rule.Beds;
        AddDwellers(rule.Dwellers);
        SetAmmo(rule.Ammo);
        Open(rule.Small);
        int status = 0;
        // For the first case this gives "beds=2 ammo=1 dwellers=Ann,Bob,Cid,Dan
        // changes=3:1,2:4,1:3,1:0". Spaces separate the fields, so the names must not contain any.
        std::string arguments = "beds=" + std::to_string(rule.Beds) + " ammo=" + std::to_string(rule.Ammo) +
                                " dwellers=" + rule.Dwellers + " changes=" + rule.Changes;
        // The script runs once per case and returns the lines of all its steps, which ExpectStep
        // then picks out by number.
        const auto model = TestSupport::ParseKeyValueLines(
            TestSupport::RunTestScript("night_setup_model.py", arguments, &status));
        ASSERT_EQ(status, 0);
        // Output without the first step would make at() throw in ExpectStep; this check fails
        // earlier and shows the arguments that caused it.
        ASSERT_TRUE(model.count("step0.jobs")) << arguments;
        ExpectStep(model, 0, rule.Name);
        int step = 1;
        for (const std::string& change : Split(rule.Changes))
        {
            const size_t colon = change.find(':');
            Change(std::stoi(change.substr(0, colon)), std::stoi(change.substr(colon + 1)));
            ExpectStep(model, step++, rule.Name);
        }
        // Next case from a fresh shelter and panel.
        TearDown();
        // TearDown has destroyed the objects these lists point to. Entries left here would also
        // shift the dweller indices of the next case.
        Dwellers.clear();
        Parents.clear();
        Probes.clear();
        Kid = nullptr;
        Tasks.DwellersPriorities.Reset();
        Tasks.Reset();
        // TearDown sets Panel to null but not Root. SetUp does not create a tree, so without this
        // line the next TearDown could release the old one a second time.
        Root = nullptr;
        // This also runs after the last case, because googletest calls TearDown once more at the
        // end and needs a complete world to take down.
        SetUp();
    }
}

TEST_F(NightSetupTest, RestrictionsShowTheStateInTheDwellersGender)
{
    // With no beds and no ammunition, those two buttons must be closed even to Al, who has no
    // restriction of his own.
    gBeds = 0;
    AddDwellers("Wen:wounded:woman,Kid:kid,Al");
    Open(false);
    for (int job : {OstrakUIPanelNightSetup::JOB_SCAVENGE, OstrakUIPanelNightSetup::JOB_WEAPON_GUARD,
                    OstrakUIPanelNightSetup::JOB_GUARD})
    {
        UIElement* wounded = Panel->GetJobButton(0, job);
        ASSERT_NE(wounded, nullptr);
        EXPECT_FALSE(wounded->IsEnabled());
        auto* text = static_cast<UITextBase*>(wounded->FindElementByName("TEXT"));
        // The text changes its receiver as well as its words: the state name must appear in the
        // form for gender 1, because Wen is a woman.
        EXPECT_EQ(text->ReceiverGender, 1u);
        EXPECT_EQ(Narrow(text->GetText()), LocalizedNarrow("CharacterParameters/Wounded/StateName", 1));
        // A child cannot either, and his texts stay.
        UIElement* kid = Panel->GetJobButton(1, job);
        EXPECT_FALSE(kid->IsEnabled());
        EXPECT_EQ(static_cast<UITextBase*>(kid->FindElementByName("TEXT"))->ReceiverGender, 2u);
    }
    // No bed at all: nobody can choose one, and the third dweller scavenges.
    EXPECT_FALSE(Panel->GetJobButton(2, OstrakUIPanelNightSetup::JOB_SLEEP_IN_BED)->IsEnabled());
    // Wen is wounded and Kid is a child, so the default scavenger falls to the third in the list.
    // Wen gets plain sleep, as there is no bed to give her.
    EXPECT_EQ(Panel->GetJob(2), int(OstrakUIPanelNightSetup::JOB_SCAVENGE));
    EXPECT_EQ(Panel->GetJob(0), int(OstrakUIPanelNightSetup::JOB_SLEEP));
    // No ammunition in the shelter: nobody guards armed.
    EXPECT_FALSE(Panel->GetJobButton(2, OstrakUIPanelNightSetup::JOB_WEAPON_GUARD)->IsEnabled());
}

TEST_F(NightSetupTest, MarkersFollowThePlaceholdersAndTheLocations)
{
    OstrakScavengeLocationEntry store;
    store.Name = NameString("SampleStoreRoom");
    OstrakScavengeLocationEntry yard;
    yard.Name = NameString("SampleYard");
    yard.DisabledInWinter = true;
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(store);
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(yard);
    gOstrakGlobalState.IsWinter = true;
    // The second argument counts days back from today: the store was unlocked yesterday and the
    // yard two days ago, just on either side of the limit for "New".
    gOstrakGlobalState.UnlockLocation(store.Name, 1);
    gOstrakGlobalState.UnlockLocation(yard.Name, 2);
    gBeds = 1;
    AddDwellers("Ann,Bob");
    // Index 1 is the yard, the location that winter closes. The preselection checked below
    // therefore lands on a place nobody can go to.
    Tasks.RememberedLocation = 1;
    Open(false);

    // One marker per placeholder of the sample recipe, not per location.
    ASSERT_EQ(Panel->GetMarkerCount(), 4);
    EXPECT_EQ(Panel->GetMarker(0)->GetRecipe()->Name, NameString("Reference"));
    // The yard takes the inaccessible template only because both conditions hold: it is disabled
    // in winter, and it is winter. The store next to it keeps the normal one.
    EXPECT_EQ(Panel->GetMarker(1)->GetRecipe()->Name, NameString("Reference_WINTER"));
    // The named placeholder places the yard.
    UIElement* markers = Root->FindElementByName("LocationMarkers");
    UIElement* yardPlace = markers->FindChildByName(NameString("SampleYard"));
    ASSERT_NE(yardPlace, nullptr);
    EXPECT_EQ(Panel->GetMarker(1)->GetRenderPosition().x, yardPlace->GetRecipe()->Position.x);
    EXPECT_TRUE(Panel->GetMarker(0)->IsVisibleFlag());
    // Two locations fill the first two of four markers, and the spare ones must be hidden.
    EXPECT_FALSE(Panel->GetMarker(2)->IsVisibleFlag());
    EXPECT_FALSE(Panel->GetMarker(3)->IsVisibleFlag());
    // The label fit ran: the background spans the icon, the name and 50
    // units (the recipe's 180 is gone).
    UIElement* shown = Panel->GetMarker(0);
    auto* name = static_cast<UITextBase*>(shown->FindElementByName("LocationName"));
    // The width is measured from the rendered text and scaled like the label, so the expected
    // background follows the sample font instead of a fixed number.
    const float nameWidth = name->RenderMeasureTagged(name->GetRenderText(), true).x * name->GetRenderTextScale().x;
    EXPECT_FLOAT_EQ(shown->FindElementByName("BG")->GetRenderSize().x,
                    shown->FindElementByName("LOCATION ICON")->GetRenderSize().x + nameWidth + 50.0f);
    // Unlocked yesterday: "New"; two days ago: not.
    EXPECT_TRUE(Panel->GetMarker(0)->FindElementByName("New")->IsVisibleFlag());
    EXPECT_FALSE(Panel->GetMarker(1)->FindElementByName("New")->IsVisibleFlag());

    // Last night's location is preselected; closed by winter, Done stays off
    // although a scavenger is chosen.
    EXPECT_EQ(Tasks.SelectedLocation, 1);
    EXPECT_NE(Tasks.GetSelectedDweller(), nullptr);
    UIElement* done = Root->FindElementByName("DoneButton");
    UIElement* stay = Root->FindElementByName("NoScavengeButton");
    EXPECT_FALSE(done->IsEnabled());
    // Both buttons can be off at once: a scavenger is chosen, so staying home is out, and his
    // location is closed, so Done is out too.
    EXPECT_FALSE(stay->IsEnabled());
    // Only the location changes here; the scavenger stays. Done turning on shows that the closed
    // yard alone had kept it off.
    Panel->OnLocationSelected(0);
    EXPECT_TRUE(done->IsEnabled());
    // Without a scavenger only No-scavenge is possible.
    Change(0, OstrakUIPanelNightSetup::JOB_SLEEP);
    EXPECT_EQ(Tasks.GetSelectedDweller(), nullptr);
    EXPECT_FALSE(done->IsEnabled());
    EXPECT_TRUE(stay->IsEnabled());
    // Winter shows its background.
    EXPECT_FALSE(Root->FindElementByName("BG")->IsVisibleFlag());
    EXPECT_TRUE(Root->FindElementByName("BG_Winter")->IsVisibleFlag());
}

// A location inside today's blockade takes the inaccessible marker; chosen,
// it shows the fights text and keeps Done off although a scavenger is set.
TEST_F(NightSetupTest, ABlockedLocationShowsTheFightsAndKeepsDoneOff)
{
    OstrakScavengeLocationEntry store;
    store.Name = NameString("SampleStoreRoom");
    store.BlockingAvaliable = true;
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(store);
    OstrakBlockingLocationsRule rule;
    // Day 5 lies between 4 and 6, so the blockade is active now. Day 7, set further down, is the
    // first day after it.
    rule.From = 4;
    rule.To = 6;
    gOstrakGlobalState.GameSetup.Timeline.BlockingLocationsRules.Add(rule);
    gOstrakGlobalState.UnlockLocation(store.Name, 3);
    OstrakLocationStateInfo state;
    // The scene name ties this state record to the location entry, so it has to equal the entry's
    // name.
    state.Config.SceneName = store.Name;
    gOstrakGlobalState.LocationStates.Add(state);
    gOstrakScavengeLocationsConfig.BlockedLocationsDescText = NameString("Locations/Fights");
    gBeds = 1;
    AddDwellers("Ann,Bob");
    Open(false);

    ASSERT_GE(Panel->GetMarkerCount(), 1);
    // It is not winter in this test: a blockade uses the same inaccessible template as the winter
    // closure.
    EXPECT_EQ(Panel->GetMarker(0)->GetRecipe()->Name, NameString("Reference_WINTER"));
    // The only location is preselected although it is blocked, so its text appears without any
    // click.
    EXPECT_EQ(Tasks.SelectedLocation, 0);
    EXPECT_NE(Tasks.GetSelectedDweller(), nullptr);
    EXPECT_FALSE(Root->FindElementByName("DoneButton")->IsEnabled());
    const UIProperties::Entry* features =
        gUIProperties.GetEntry(gUIProperties.FindIndex("AskForScavenge_SelectedLocationFeatures"));
    ASSERT_NE(features, nullptr);
    EXPECT_EQ(Narrow(features->Text.GetData()), LocalizedNarrow("Locations/Fights"));

    // The day after the blockade: the normal marker, Done on.
    delete Panel;
    // Panel and Root are cleared so that TearDown cannot free them twice if the second Open stops
    // early. Dwellers, locations and the rule stay, and only the day differs for the new panel.
    Panel = nullptr;
    Root->Release();
    Root = nullptr;
    gOstrakGlobalState.CurrentDay = 7;
    Open(false);
    EXPECT_EQ(Panel->GetMarker(0)->GetRecipe()->Name, NameString("Reference"));
    EXPECT_TRUE(Root->FindElementByName("DoneButton")->IsEnabled());
}

TEST_F(NightSetupTest, PhonesShowJobsThenTheMap)
{
    OstrakScavengeLocationEntry store;
    store.Name = NameString("SampleStoreRoom");
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(store);
    gOstrakGlobalState.UnlockLocation(store.Name, 0);
    gBeds = 2;
    AddDwellers("Ann,Bob,Cid,Dan");
    Open(true);
    // The cast is valid because Open(true) creates the small variant.
    auto* small = static_cast<OstrakUIPanelNightSetupSmall*>(Panel);
    UIElement* first = Root->FindElementByName("CharacterListLayout");
    UIElement* second = Root->FindElementByName("CharacterListLayout2");
    // One index runs through both lists: dwellers 0 and 1 sit in the first layout, 2 and 3 in the
    // second.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Panel->GetRadioGroup(i)->IsDescendantOf(i < 2 ? first : second)) << i;
    // Unlocked today: no "New" on phones.
    EXPECT_FALSE(Panel->GetMarker(0)->FindElementByName("New")->IsVisibleFlag());

    UIElement* next = Root->FindElementByName("NextButton");
    UIElement* back = Root->FindElementByName("BackButton");
    UIElement* done = Root->FindElementByName("DoneButton");
    // Phase 0 shows the jobs and phase 1 the map. Next is visible in the first and Done in the
    // second.
    EXPECT_EQ(small->GetPhase(), 0);
    EXPECT_TRUE(next->IsVisibleFlag());
    EXPECT_TRUE(next->IsEnabled());
    EXPECT_FALSE(done->IsVisibleFlag());
    // Next only with a scavenger.
    Change(0, OstrakUIPanelNightSetup::JOB_SLEEP);
    EXPECT_FALSE(next->IsEnabled());
    // Dan sits in the second layout, so this also shows that a choice made there reaches the Next
    // button shared by both.
    Change(3, OstrakUIPanelNightSetup::JOB_SCAVENGE);
    EXPECT_TRUE(next->IsEnabled());
    small->OnNext();
    EXPECT_EQ(small->GetPhase(), 1);
    EXPECT_TRUE(done->IsVisibleFlag());
    EXPECT_TRUE(back->IsVisibleFlag());
    EXPECT_FALSE(next->IsVisibleFlag());
    small->OnBack();
    EXPECT_EQ(small->GetPhase(), 0);
    EXPECT_FALSE(done->IsVisibleFlag());
}

TEST_F(NightSetupTest, PhonesBlockTheStorysFirstDays)
{
    gOstrakGlobalState.GameSetup.Info.ScenarioName = NameString(OstrakGameSetup::STORY_SCENARIO);
    AddDwellers("Ann,Bob");
    // Day 3 is the last blocked day and day 4 the first free one, so the pair checks the edge of
    // the blockade.
    for (uint32_t day : {1u, 3u, 4u})
    {
        SCOPED_TRACE(day);
        gOstrakGlobalState.CurrentDay = day;
        // Frees the panel of the previous round; in the first round both pointers are still null.
        // Open assigns both again straight away.
        delete Panel;
        if (Root)
            Root->Release();
        Open(true);
        const bool blocked = day <= 3;
        EXPECT_EQ(Root->FindElementByName("SCAVENGE_BLOCKADE_TEXT")->IsVisibleFlag(), blocked);
        EXPECT_EQ(Root->FindElementByName("NextButton")->IsVisibleFlag(), !blocked);
        EXPECT_EQ(Panel->GetJobButton(0, OstrakUIPanelNightSetup::JOB_SCAVENGE)->IsEnabled(), !blocked);
        // The blockade closes the sleeping job as well, so the dwellers' jobs cannot be changed on
        // those days.
        EXPECT_EQ(Panel->GetJobButton(0, OstrakUIPanelNightSetup::JOB_SLEEP)->IsEnabled(), !blocked);
        // Without a way to phase two the night passes without a scavenger.
        EXPECT_EQ(Root->FindElementByName("NoScavengeButton")->IsEnabled(), blocked);
    }
}

// The "STATE" line carries each shown parameter's notes and, for "Morale",
// the stimulant note; a language change builds the dweller list again in
// the new language, from the initial jobs, handing over only the default
// scavenger at once.
TEST_F(NightSetupTest, StateNotesAndTheLanguageRebuild)
{
    gBeds = 1;
    AddDwellers("Ann,Bob:woman");
    for (OstrakItemEntity* dweller : Dwellers)
    {
        dweller->FindParameterIndex(NameString("Hunger"), true);
        // The second argument is the level whose note is expected: 1 here gives "Levels/1" for
        // Hunger, and the 2 below gives "Levels/2" for Morale.
        dweller->SetParameterValue(NameString("Hunger"), 1, 0.4f);
        dweller->FindParameterIndex(NameString("Morale"), true);
        dweller->SetParameterValue(NameString("Morale"), 2, 0.6f);
    }
    // Only Ann gets a recovery note, so the two state lines must differ in just that part.
    Dwellers[0]->AddRecoveryInfo(NameString("Hunger"), NameString("CharacterParameters/Hunger/Recovering"), false);
    // Neither coffee nor a cigarette today.
    const NameString savedNote = gOstrakStimulantsConfig.NeedCigaretteAndCoffeeText;
    gOstrakStimulantsConfig.NeedCigaretteAndCoffeeText = NameString("Morale/NeedCigaretteAndCoffee");
    Open(false);
    // The config is global and is put back right after opening. The lines checked next were
    // already built while the test's note was set.
    gOstrakStimulantsConfig.NeedCigaretteAndCoffeeText = savedNote;
    // The group of buttons does not hold the "STATE" text itself, so the search climbs to the
    // nearest ancestor that contains one. Stopping at the first matters: a higher element could
    // find another dweller's line.
    auto stateLine = [&](int dweller) {
        UIElement* radio = Panel->GetRadioGroup(dweller);
        UIElement* element = radio;
        while (element && !element->FindElementByName("STATE"))
            element = element->GetParent();
        return element ? Narrow(static_cast<UITextBase*>(element->FindElementByName("STATE"))->GetText()) : "";
    };
    const std::string hunger = LocalizedNarrow("CharacterParameters/Hunger/Levels/1", 0);
    const std::string morale = LocalizedNarrow("CharacterParameters/Morale/Levels/2", 0) + " " +
                               LocalizedNarrow("Morale/NeedCigaretteAndCoffee", 0);
    ASSERT_FALSE(hunger.empty());
    // Notes of one parameter are joined by a space and parameters by a comma and a space: hunger,
    // its recovery, then morale with the stimulant note.
    EXPECT_EQ(stateLine(0), hunger + " " + LocalizedNarrow("CharacterParameters/Hunger/Recovering", 0) + ", " + morale);
    // The English words serve for Bob too, although the dweller is a woman; the Polish check
    // further down is the one that tells the genders apart.
    EXPECT_EQ(stateLine(1), hunger + ", " + morale);

    // Bob guards; then the language changes.
    Change(1, OstrakUIPanelNightSetup::JOB_GUARD);
    EXPECT_EQ(Tasks.GuardCount, 1);
    // Clears the scavenger behind the panel's back, so finding Ann selected again afterwards
    // proves that the rebuild handed her over.
    Tasks.SelectDweller(-1);
    Strings->SetSystemLanguage(LANGUAGE_POLISH);
    testing::internal::CaptureStderr();
    Panel->OnLanguageChanged();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Panel->GetJob(0), int(OstrakUIPanelNightSetup::JOB_SCAVENGE));
    // The panel is back at Bob's initial job, the bed, while the guard count still shows the guard
    // chosen before the change.
    EXPECT_EQ(Panel->GetJob(1), int(OstrakUIPanelNightSetup::JOB_SLEEP_IN_BED));
    EXPECT_EQ(Tasks.GetSelectedDweller(), Dwellers[0]);
    // The other jobs wait for the next change.
    EXPECT_EQ(Tasks.GuardCount, 1);
    // Bob is a woman: the Polish word takes her form.
    const std::string polish = LocalizedNarrow("CharacterParameters/Hunger/Levels/1", 1);
    EXPECT_NE(polish, hunger);
    // Makes sure the sample text really has two forms that stay different after narrowing;
    // otherwise the next check would pass with the wrong gender.
    EXPECT_NE(polish, LocalizedNarrow("CharacterParameters/Hunger/Levels/1", 0));
    // Only the start of the line is compared, because the morale notes follow the hunger word.
    EXPECT_EQ(stateLine(1).substr(0, polish.size()), polish);
    EXPECT_EQ(Narrow(Panel->GetBedText(1)->GetText()), LocalizedNarrow("UI/Scavenge/ButtonSleepInBed") + " [1/1]");
    Strings->SetSystemLanguage(LANGUAGE_ENGLISH);
}

// The gamepad's X clicks Done when it can, else explains why not; B does
// the same for No-scavenge. The panel is the game state's own, opened
// through the delegate, so its clicks and boxes go through the real screen.
TEST_F(NightSetupTest, GamepadConfirmationsClickOrExplain)
{
    OstrakScavengeLocationEntry store;
    store.Name = NameString("SampleStoreRoom");
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(store);
    gOstrakGlobalState.UnlockLocation(store.Name, 1);
    gBeds = 1;
    AddDwellers("Ann,Bob");

    // A lambda without captures converts to the plain function pointer that is stored here;
    // TearDown restores the default.
    OstrakGameDelegate::BinaryDataMode = [] { return true; };
    auto* game = new OstrakGameStateGame("Game");
    gOstrakGameDelegate.AddGameState(game);
    testing::internal::CaptureStderr();
    gOstrakGameDelegate.MakeCurrentState(game);
    OstrakAskForScavengeParams params;
    params.NightTasks = &Tasks;
    // The cast gives null if the delegate opens another kind of panel. The result stays in a local
    // and not in Panel, because TearDown would delete that one.
    auto* panel =
        dynamic_cast<OstrakUIPanelNightSetup*>(gOstrakGameDelegate.OpenUIPanel("AskForScavenge", &params, true));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetRoot(), nullptr);
    gProjectConfig.EnableController = true;
    GameInput& input = *gGame.Input;
    // One call is a full press and release. The pad is set and read before the panel updates, then
    // the empty state is fed in and the input frame is turned over, so the next call counts as a
    // new press.
    auto press = [&](uint32_t buttons) {
        GamepadState pad;
        pad.Connected = true;
        pad.Buttons = buttons;
        input.GetGamepadDevice().SetPlatformState(0, pad);
        input.GetGamepadDevice().Update();
        testing::internal::CaptureStderr();
        panel->Update();
        testing::internal::GetCapturedStderr();
        input.GetGamepadDevice().SetPlatformState(0, GamepadState());
        input.GetGamepadDevice().Update();
        input.GetGamepadDevice().Update();
        input.EndInputFrame();
        input.BeginInputFrame();
    };
    // Counts the clicks that reach the two buttons. The handlers are static and find their counter
    // through the agent pointer, so this object must be registered together with them.
    struct Clicks : SafePointerRoot
    {
        int Done = 0;
        int Stay = 0;
        static void OnDone(SafePointerRoot* self, const UIEvent&) { ++static_cast<Clicks*>(self)->Done; }
        static void OnStay(SafePointerRoot* self, const UIEvent&) { ++static_cast<Clicks*>(self)->Stay; }
    } clicks;
    UIElement* root = panel->GetRoot();
    UIElement* done = root->BindButtonHandler("DoneButton", &clicks, &Clicks::OnDone, UIEVENT_ACTION, 0, false);
    UIElement* stay = root->BindButtonHandler("NoScavengeButton", &clicks, &Clicks::OnStay, UIEVENT_ACTION, 0, false);
    ASSERT_NE(done, nullptr);
    ASSERT_NE(stay, nullptr);
    // Reads the message the delegate holds from the last box, not whether a box is open. The first
    // use is therefore paired with a check of the active panel's name.
    auto lastBox = [] { return std::string(gOstrakGameDelegate.GetMessageBoxParams().Message.GetTextSafe()); };

    // Nobody scavenges: Done is off, No-scavenge on.
    Change(0, OstrakUIPanelNightSetup::JOB_SLEEP, panel);
    // X explains only while Done is off, so this must hold first for the press below to test that
    // path.
    ASSERT_FALSE(done->IsEnabled());
    press(PAD_X_BUTTON);
    EXPECT_EQ(clicks.Done, 0);
    EXPECT_EQ(lastBox(), "UI/Scavenge/CannotScavenge");
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetTextSafe(), "MessageBox");
    // Puts the explanation away so that the next press starts from the night panel again.
    gOstrakGameDelegate.PopUIPanel();
    press(PAD_B_BUTTON);
    EXPECT_EQ(clicks.Stay, 1);

    // A scavenger at a reachable place: X clicks Done; B explains.
    Change(1, OstrakUIPanelNightSetup::JOB_SCAVENGE, panel);
    ASSERT_TRUE(done->IsEnabled());
    press(PAD_X_BUTTON);
    EXPECT_EQ(clicks.Done, 1);
    press(PAD_B_BUTTON);
    // The count is still 1 from the earlier press: B explained this time and did not click.
    EXPECT_EQ(clicks.Stay, 1);
    EXPECT_EQ(lastBox(), "UI/Scavenge/CannotStay");
}
}  // namespace
#endif

// A location visited before says how many days ago; the count is copied
// into the replacement, which frees what it holds.
TEST_F(NightSetupTest, AVisitedLocationSaysHowManyDaysAgo)
{
    OstrakScavengeLocationEntry store;
    store.Name = NameString("SampleStoreRoom");
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(store);
    gOstrakGlobalState.UnlockLocation(store.Name, 3);
    OstrakScavengeLocationState visited;
    visited.LocationId = store.Name;
    // Today is day 5, so the text has to speak of 5 - 2 = 3 days.
    visited.VisitedOnDay = 2;
    gOstrakGlobalState.ScavengeLocationStates.Add(visited);
    gBeds = 1;
    AddDwellers("Ann");
    Open(false);
    Panel->OnLocationSelected(0);
    const UIProperties::Entry* ago = gUIProperties.GetEntry(gUIProperties.FindIndex("AskForScavenge_VisitedXDaysAgo"));
    ASSERT_NE(ago, nullptr);
    // Looks only for the digit, so the wording around the number may change without breaking the
    // test.
    EXPECT_NE(Narrow(ago->Text.GetData()).find('3'), std::string::npos) << Narrow(ago->Text.GetData());
}

TEST_F(NightSetupTest, TheLocationsNameAndItsLongDescriptionGoToTheirOwnTexts)
{
    OstrakScavengeLocationEntry store;
    store.Name = NameString("SampleStoreRoom");
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(store);
    gOstrakGlobalState.UnlockLocation(store.Name, 3);
    OstrakLocationStateInfo state;
    state.Config.SceneName = store.Name;
    // The short description supplies the text shown as the location's name, and the long one
    // supplies the description. Two different keys are used so that swapping the fields would
    // fail.
    state.Config.Description = NameString("Locations/Fights");
    state.Config.BigDescription = NameString("Locations/ClosedInWinter");
    gOstrakGlobalState.LocationStates.Add(state);
    gBeds = 1;
    AddDwellers("Ann");
    Open(false);
    Panel->OnLocationSelected(0);
    // Each row pairs a UI property with the key whose localized text it must hold after the
    // location is selected.
    const struct
    {
        const char* Property;
        const char* Key;
    } texts[] = {{"AskForScavenge_SelectedLocationName", "Locations/Fights"},
                 {"AskForScavenge_SelectedLocationDescription", "Locations/ClosedInWinter"}};
    for (const auto& text : texts)
    {
        const UIProperties::Entry* entry = gUIProperties.GetEntry(gUIProperties.FindIndex(text.Property));
        ASSERT_NE(entry, nullptr) << text.Property;
        EXPECT_EQ(Narrow(entry->Text.GetData()), LocalizedNarrow(text.Key)) << text.Property;
    }
}
