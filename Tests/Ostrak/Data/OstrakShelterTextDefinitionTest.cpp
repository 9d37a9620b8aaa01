// The shelter description against an independent Python model of its rules:
// the sentence sets come from a comfort configuration file the model wrote,
// the strings from its string table, and every case's title and body are
// compared as UTF-16LE bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Data/OstrakComfortConfig.h"
#include "Ostrak/Data/OstrakShelterTextDefinition.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
const char* const Model = "shelter_description_model.py";

// Answers a dweller's name, gender and stimulant needs.
class PersonProbe : public OstrakComponent
{
public:
    PersonProbe(const char* name, bool male, int coffee, int smoke)
        : Name(name), Male(male), Coffee(coffee), Smoke(smoke)
    {
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
        EventList.Add(OSTRAK_EVENT_GET_STIMULANTS_INFO);
    }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId == OSTRAK_EVENT_GETPERSONALINFO_SIMPLE)
        {
            auto* info = static_cast<OstrakPersonalInfo*>(data);
            info->Name = NameString(Name.c_str());
            info->IsMale = Male;
        }
        else if (eventId == OSTRAK_EVENT_GET_STIMULANTS_INFO)
        {
            auto* info = static_cast<OstrakStimulantsInfo*>(data);
            info->CoffeeNeed = Coffee;
            info->SmokeNeed = Smoke;
        }
    }
    std::string Name;
    bool Male;
    int Coffee;
    int Smoke;
};

struct Person
{
    const char* Name;
    bool Male;
    bool Kid;
    int Coffee;
    int Smoke;
    int Hungry;  // the parameter level
};

struct Case
{
    const char* Label;
    const char* Config;  // "full" or "empty"
    std::vector<Person> Dwellers;
    int Away;
    std::vector<std::pair<const char*, int>> Tags;
    std::vector<std::pair<const char*, int>> Stock;
    float Comfort;
    float Defence;
};

std::string Hex(const DynArray<char16_t>& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char16_t unit : text)
    {
        if (!unit)
            break;
        for (int byte : {unit & 0xFF, unit >> 8})
        {
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

std::string Ascii(const DynArray<char16_t>& text)
{
    std::string out;
    for (char16_t unit : text)
        if (unit)
            out += static_cast<char>(unit);
    return out;
}

class OstrakShelterTextDefinitionTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        LocationTest::SceneFixture::SetUp();
        Root = TestSupport::MakeTempDir("shelterdescription");
        ASSERT_FALSE(Root.empty());
        int status = -1;
        const std::string out = TestSupport::RunTestScript(Model, "files " + Root, &status);
        ASSERT_EQ(status, 0) << out;
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("Common", (Root + "/strings").c_str()));
        Previous = gStringManager;
        Strings = new StringManager();
        Strings->LoadCompiled();
        gStringManager = Strings;
        FileSystem::UnmountAll();
        for (const char* item : {"Coffee", "Cigarette", "Joint", "QualityJoint", "Book"})
        {
            OstrakItemElementConfig entry;
            entry.Name = NameString(item);
            entry.Value = 1.0f;
            gOstrakItemConfig.Entries.Add(entry);
        }
    }
    void TearDown() override
    {
        gStringManager = Previous;
        delete Strings;
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
        gOstrakComfortConfig.Clear();
        gOstrakScavengeReturnSystem.Reset();
        LocationTest::SceneFixture::TearDown();
    }

    void LoadConfig(const char* folder)
    {
        gOstrakComfortConfig.Clear();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/" + folder + "/common").c_str()));
        ASSERT_EQ(gOstrakComfortConfig.Load(), 1);
        FileSystem::UnmountAll();
    }

    // Builds the shelter of the case, its description, and the model's.
    void Check(const Case& c, std::string* log = nullptr)
    {
        SCOPED_TRACE(c.Label);
        LoadConfig(c.Config);
        float x = 0.0f;
        std::ostringstream json;
        json << "{\"config\": \"" << c.Config << "\", \"visitors\": 0, \"away\": " << c.Away
             << ", \"comfort\": " << c.Comfort << ", \"defence\": " << c.Defence << ", \"dwellers\": [";
        for (size_t i = 0; i < c.Dwellers.size(); ++i)
        {
            const Person& p = c.Dwellers[i];
            OstrakItemEntity* dweller = MakeItem(p.Name, x += 1.0f);
            dweller->GetHost().AddComponent(new PersonProbe(p.Name, p.Male, p.Coffee, p.Smoke));
            dweller->FindParameterIndex(NameString("Hungry"), true);
            dweller->SetParameterValue(NameString("Hungry"), p.Hungry, 0.0f);
            if (p.Kid)
                dweller->AddTag(NameString("Kid"));
            gOstrakScene->AddDweller(dweller);
            json << (i ? ", " : "") << "{\"name\": \"" << p.Name << "\", \"male\": " << (p.Male ? "true" : "false")
                 << ", \"kid\": " << (p.Kid ? "true" : "false") << ", \"coffee\": " << p.Coffee
                 << ", \"smoke\": " << p.Smoke << ", \"levels\": {\"Hungry\": " << p.Hungry << "}}";
        }
        json << "], \"tags\": {";
        for (size_t i = 0; i < c.Tags.size(); ++i)
        {
            for (int n = 0; n < c.Tags[i].second; ++n)
                MakeItem(c.Tags[i].first, x += 1.0f)->AddTag(NameString(c.Tags[i].first));
            json << (i ? ", " : "") << "\"" << c.Tags[i].first << "\": " << c.Tags[i].second;
        }
        json << "}, \"stock\": {";
        for (size_t i = 0; i < c.Stock.size(); ++i)
        {
            gOstrakGlobalState.GlobalInventory.AddItems(NameString(c.Stock[i].first), c.Stock[i].second);
            json << (i ? ", " : "") << "\"" << c.Stock[i].first << "\": " << c.Stock[i].second;
        }
        json << "}}";
        for (int i = 0; i < c.Away; ++i)
            gOstrakScavengeReturnSystem.ScavengeReturnTable.Add(OstrakScavengerData());
        gOstrakScene->SetShelterComfort(c.Comfort);
        OstrakItemEntity* home = MakeItem("Home", x += 1.0f);
        home->FindParameterIndex(NameString("Defense"), true);
        home->SetParameterValue(NameString("Defense"), 0, c.Defence);
        ASSERT_EQ(static_cast<int>(home->GetParameterValue(NameString("Defense"))), static_cast<int>(c.Defence));

        OstrakShelterDescription description;
        const std::string printed =
            TestSupport::Stderr([&] { OstrakShelterTextDefinition::BuildShelterDescription(description); });
        if (log)
            *log = printed;
        ASSERT_FALSE(description.Title.IsEmpty());
        ASSERT_FALSE(description.Body.IsEmpty());
        EXPECT_EQ(description.Title[description.Title.Size() - 1], 0);
        EXPECT_EQ(description.Body[description.Body.Size() - 1], 0);

        const std::string file = Root + "/case.json";
        std::ofstream(file) << json.str();
        int status = -1;
        const std::string expected = TestSupport::RunTestScript(Model, "expect " + file, &status);
        ASSERT_EQ(status, 0) << expected;
        const size_t split = expected.find('\n');
        ASSERT_NE(split, std::string::npos);
        EXPECT_EQ(Hex(description.Title), expected.substr(0, split)) << Ascii(description.Title);
        EXPECT_EQ(Hex(description.Body), expected.substr(split + 1, expected.find('\n', split + 1) - split - 1))
            << Ascii(description.Body);
        Last = Ascii(description.Body);
        LastTitle = Ascii(description.Title);
    }

    std::string Root;
    std::string Last;
    std::string LastTitle;
    StringManager* Strings = nullptr;
    StringManager* Previous = nullptr;
};

TEST_F(OstrakShelterTextDefinitionTest, EmptyListsKeepTheirSeparators)
{
    Check({"no comfort entry", "empty", {{"Ann", true, false, 0, 0, 0}}, 0, {}, {}, -5.0f, 3.0f});
    EXPECT_EQ(LastTitle, "");
    EXPECT_EQ(Last, "     \n ");
}

TEST_F(OstrakShelterTextDefinitionTest, EmptyListsWithAComfortEntry)
{
    Check({"comfort entry", "empty", {{"Ann", true, false, 0, 0, 0}}, 0, {}, {}, 7.0f, 3.0f});
    EXPECT_EQ(LastTitle, " ");
    EXPECT_EQ(Last, "      \n ");
}

// One woman: her gender everywhere but the coffee and lack sentences; the
// radio key the string table lacks is written as itself, and logged.
TEST_F(OstrakShelterTextDefinitionTest, OneWomanAndAMissingKey)
{
    std::string log;
    Check({"one woman", "full", {{"Ann", false, false, 1, 2, 0}}, 0, {{"Chair", 1}, {"Bed", 1}},
           {{"Cigarette", 1}, {"Book", 3}}, 7.0f, 12.0f},
          &log);
    EXPECT_NE(Last.find("One Chairs OneNone (she)"), std::string::npos) << Last;
    EXPECT_NE(Last.find("One Smoke (she)2"), std::string::npos) << Last;
    EXPECT_NE(Last.find("One NoCoffee (he)"), std::string::npos) << Last;
    EXPECT_NE(Last.find("One/Radio/None"), std::string::npos) << Last;
    EXPECT_NE(log.find("Unable to find string: One/Radio/None"), std::string::npos) << log;
    EXPECT_EQ(LastTitle, "One Open Sad (she) ");
}

TEST_F(OstrakShelterTextDefinitionTest, OnlyQualityJointsStillSatisfySmokers)
{
    Check({"quality joint", "full", {{"Ann", true, false, 0, 1, 0}, {"Bob", true, false, 0, 1, 0}}, 0,
           {{"Armchair", 2}}, {{"QualityJoint", 1}}, 2.0f, 50.0f});
    EXPECT_NE(Last.find("Many Smoke (he)2"), std::string::npos) << Last;
    EXPECT_EQ(Last.find("NoSmoke"), std::string::npos) << Last;
    EXPECT_NE(Last.find("Many Chairs Armchairs"), std::string::npos) << Last;
}

// A scavenger away counts: the plural set, male forms, but the defence
// sentence in the first dweller's gender (its key is missing: as itself).
TEST_F(OstrakShelterTextDefinitionTest, AScavengerAwayMakesThePluralSet)
{
    Check({"one away", "full", {{"Ann", false, false, 0, 0, 0}}, 1, {{"Guitar", 1}}, {}, 7.0f, 3.0f});
    EXPECT_NE(Last.find("Many Guitar Plain (he)"), std::string::npos) << Last;
    EXPECT_NE(Last.find("Many/Defence/Weak"), std::string::npos) << Last;
}

TEST_F(OstrakShelterTextDefinitionTest, ChildrenOnlyHaveNoChildSentence)
{
    Check({"children only", "full", {{"Kid", false, true, 0, 0, 2}, {"Tot", true, true, 0, 0, 2}}, 0, {}, {}, 7.0f,
           3.0f});
    EXPECT_EQ(Last.find("Child"), std::string::npos) << Last;
}

TEST_F(OstrakShelterTextDefinitionTest, AnAdultAndAGirlAndQuena)
{
    Check({"adult, girl, Quena", "full",
           {{"QUENA", true, false, 0, 0, 0}, {"Lea", false, true, 0, 0, 2}, {"Max", true, false, 0, 0, 0}}, 0,
           {{"Guitar", 1}}, {{"Book", 4}}, 7.0f, 3.0f});
    EXPECT_NE(Last.find("Many Guitar Quena"), std::string::npos) << Last;
    EXPECT_NE(Last.find("\n\nMany Child Hungry (she)"), std::string::npos) << Last;
    EXPECT_NE(Last.find("Many Books Few"), std::string::npos) << Last;  // 1-5 comes before 3-10
}

TEST_F(OstrakShelterTextDefinitionTest, AVersionOneFileHasNoChildTextsAndClearKeepsTheMarks)
{
    LoadConfig("version1");
    for (const OstrakShelterTextDefinition* set :
         {&gOstrakComfortConfig.ShelterDescriptionOne, &gOstrakComfortConfig.ShelterDescriptionMany})
    {
        EXPECT_FALSE(set->OpeningTexts.IsEmpty());
        EXPECT_FALSE(set->ChairsTexts.IsEmpty());
        EXPECT_TRUE(set->ChildTexts.IsEmpty());
    }
    EXPECT_FALSE(gOstrakComfortConfig.ComfortEntries.IsEmpty());  // read on past the sets
    LoadConfig("full");
    EXPECT_EQ(gOstrakComfortConfig.ShelterDescriptionOne.ChildTexts.Size(), 2);
    EXPECT_EQ(gOstrakComfortConfig.ShelterDescriptionOne.ChildTexts[0].ParameterLevel, 2);
    gOstrakComfortConfig.Clear();
    EXPECT_TRUE(gOstrakComfortConfig.ShelterDescriptionOne.ChildTexts.IsEmpty());
    EXPECT_TRUE(gOstrakComfortConfig.ShelterDescriptionOne.StimulantsTexts.ConsumeCoffee.IsEmpty());
    EXPECT_TRUE(gOstrakComfortConfig.ShelterDescriptionOne.Singular);
    EXPECT_FALSE(gOstrakComfortConfig.ShelterDescriptionMany.Singular);
}

TEST(OstrakShelterDescriptionCountTest, NumbersBecomeZeroOneOrMany)
{
    OstrakShelterDescription description;
    const struct
    {
        int32_t Value;
        uint32_t Class;
    } cases[] = {{-3, OSTRAK_SHELTER_COUNT_ZERO}, {0, OSTRAK_SHELTER_COUNT_ZERO}, {1, OSTRAK_SHELTER_COUNT_ONE},
                 {2, OSTRAK_SHELTER_COUNT_MANY}, {40, OSTRAK_SHELTER_COUNT_MANY}};
    for (const auto& c : cases)
    {
        description.SetCount("Chair", c.Value);
        EXPECT_EQ(description.GetCountClass("CHAIR"), c.Class) << c.Value;
    }
    EXPECT_EQ(description.GetCountClass("Quena"), uint32_t(OSTRAK_SHELTER_COUNT_ZERO));  // not counted
}
}  // namespace

#ifdef BRENIL_SAMPLE_DATA_DIR
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Support/SampleDataTestSupport.h"

namespace
{
// The sample data as the game packs it: both description sets, the
// summary's group events and the attack's modules.
TEST(OstrakShelterTextSampleTest, SampleSetsAndSummaryEventsLoad)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    EXPECT_EQ(gOstrakComfortConfig.Load(), 1);
    EXPECT_TRUE(gOstrakStoryEventConfig.Load());
    FileSystem::UnmountAll();
    for (const OstrakShelterTextDefinition* set :
         {&gOstrakComfortConfig.ShelterDescriptionOne, &gOstrakComfortConfig.ShelterDescriptionMany})
    {
        EXPECT_EQ(set->OpeningTexts.Size(), 2);
        EXPECT_EQ(set->ChairsTexts.Size(), 3);
        EXPECT_EQ(set->ChairsTexts[1].ChairsCount, static_cast<uint32_t>(OSTRAK_SHELTER_COUNT_ONE));
        EXPECT_EQ(set->DefenceTexts.Size(), 2);
        EXPECT_EQ(set->StimulantsTexts.LackOfCoffeAndCigarettes, NameString("Shelter/NoBoth"));
    }
    EXPECT_TRUE(gOstrakComfortConfig.ShelterDescriptionOne.Singular);
    EXPECT_FALSE(gOstrakComfortConfig.ShelterDescriptionMany.Singular);
    EXPECT_NE(gOstrakStoryEventConfig.FindEvent(NameString("GroupWounded"), NameString("3")), nullptr);
    EXPECT_NE(gOstrakStoryEventConfig.FindEvent(NameString("ManyCharactersKilled"), NameString("Soldier")), nullptr);
    const auto* attack = static_cast<const OstrakStoryEventShelterAttackedConfigEntry*>(
        gOstrakStoryEventConfig.FindEvent(NameString("ShelterAttacked"), NameString()));
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->ModuleDescriptors.Size(), 6);
    gOstrakComfortConfig.Clear();
    gOstrakStoryEventConfig.Clear();
}
}  // namespace
#endif
