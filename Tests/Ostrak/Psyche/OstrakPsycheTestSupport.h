// Shared world of the psyche tests: a scene with item-entity dwellers made of
// a personality, an emotional component and level-stepping parameter rules,
// the real diary and clock, the emotion configuration's records, and the
// biography texts of the independent "L01n.bin" writer. Everything global is
// put back after every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakPersonalityComponent.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakEmotionalComponent.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/Visits/OstrakDiaryTestSupport.h"

namespace PsycheTest
{
// The parameter rules of a dweller: levels 0 to 4, stepped one at a time.
class LevelRules : public OstrakComponent
{
public:
    LevelRules()
    {
        // HandleEvent tells only these two events apart with an if and an else, so registering a
        // third event here needs its own branch there.
        EventList.Add(OSTRAK_EVENT_GET_MAX_LEVEL);
        EventList.Add(OSTRAK_EVENT_INCREASEPARAMETERLEVEL);
    }
    const char* GetClassName() const override { return "LevelRules"; }
    // Answers through the data pointer, whose real type depends on the event id: a query to fill
    // in or a step to apply. The unchecked casts rely on the sender pairing id and data correctly.
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        // Null when the owner is not an item entity; the step is then ignored, while the
        // maximum-level query is still answered. That answer is 5, the number of levels from 0 to
        // 4.
        auto* dweller = dynamic_cast<OstrakItemEntity*>(GetMyHost()->GetOwnerEntity());
        if (eventId == OSTRAK_EVENT_GET_MAX_LEVEL)
            static_cast<OstrakParameterQuery*>(data)->Result = 5;
        else if (dweller)
        {
            auto* step = static_cast<OstrakIncreaseParameterLevel*>(data);
            int32_t level = 0;
            // One call fetches both the value and, through the pointer, the level. The value is
            // written back unchanged, so a step of 1 from level 2 with value 30 gives level 3,
            // still with value 30.
            const float value = dweller->GetParameterValue(step->Name, &level);
            dweller->SetParameterValue(step->Name, level + static_cast<int32_t>(step->Amount), value);
        }
    }
};

// Answers a child's questions the way the child components will.
class ChildAnswers : public OstrakComponent
{
public:
    ChildAnswers()
    {
        EventList.Add(OSTRAK_EVENT_GETCHILD);
        EventList.Add(OSTRAK_EVENT_WASEVERPROTECTOR);
    }
    const char* GetClassName() const override { return "ChildAnswers"; }
    // Any event other than the child query is taken to be the former-protector query, which holds
    // for the two events registered in the constructor.
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId == OSTRAK_EVENT_GETCHILD)
            static_cast<OstrakChildInfo*>(data)->ChildGUID = Child;
        else
        {
            // Answer is only ever set to true. Without a match it keeps what the sender put there,
            // so the sender must start it at false.
            auto* query = static_cast<OstrakWasEverProtectorInfo*>(data);
            for (const SimpleGUID& guid : FormerProtectors)
                if (guid == query->CharacterGUID)
                    query->Answer = true;
        }
    }
    // Tests fill in these two fields directly; they are read again at each event, so a change
    // takes effect from the next question on.
    SimpleGUID Child;
    std::vector<SimpleGUID> FormerProtectors;
};

// Describes a dweller for AddDweller. It keeps the pointers and does not copy the text, so the
// strings must outlive the spec; string literals do.
struct DwellerSpec
{
    // Not explicit, so a bare name converts by itself: AddDweller("Marta") makes an adult male
    // without group tags. The optional names stay null and are turned into NameStrings by
    // AddDweller.
    DwellerSpec(const char* name, std::vector<const char*> groupTags = {}, bool kid = false, bool female = false,
                const char* psycheTag = nullptr, const char* psycheTagModifier = nullptr,
                const char* bioLogId = nullptr, const char* protectorName = nullptr)
        : Name(name), GroupTags(groupTags), Kid(kid), Female(female), PsycheTag(psycheTag),
          PsycheTagModifier(psycheTagModifier), BioLogID(bioLogId), ProtectorName(protectorName)
    {
    }
    const char* Name;
    std::vector<const char*> GroupTags;
    bool Kid;
    bool Female;
    const char* PsycheTag;
    const char* PsycheTagModifier;
    const char* BioLogID;
    const char* ProtectorName;
};

// Fixture that saves the globals it touches, gives them fixed neutral values and restores them at
// the end. A test that changes another global has to add it to both SetUp and TearDown.
class PsycheWorld : public DiaryTestState
{
protected:
    void SetUp() override
    {
        DiaryTestState::SetUp();
        // Messages printed while the world is rebuilt are captured and thrown away. gtest allows
        // one stderr capture at a time, so this must be ended before a test starts its own.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        OstrakScene::Create(NameString(), NameString());
        testing::internal::GetCapturedStderr();
        DwellerTemplate.SetName("Chars/Dweller");
        // Saving has to come before the assignments further down, or TearDown would restore the
        // test values.
        SavedDateTime = gOstrakCurrentDateTime;
        SavedDayEndHour = gOstrakMainParams.DayEndHour;
        SavedNamesDirectory = gOstrakMainParams.CharacterLocalizedNamesDirectory;
        SavedSeed = gRandomSeed;
        SavedWarDays = gOstrakGlobalState.GameSetup.Timeline.WarDurationInDays;
        SavedEscaped = gOstrakGlobalState.Escaped;
        SavedAlternate = gOstrakGlobalState.KV1_AlternateVictory;
        SavedStrings = gStringManager;
        OstrakEmotionalInfluenceConfig& c = gOstrakEmotionalInfluenceConfig;
        // For these two arrays of pointers only the size is remembered. Tests may append records,
        // but must not remove or reorder the ones that were there, because TearDown cuts the
        // arrays back from the end.
        SavedEventCount = c.EventsData.Size();
        SavedEffectCount = c.TraumaEffects.Size();
        SavedImpact = c.ImpactLevelMaxDepressionValues;
        SavedBioLog = c.BioLogSettings;
        SavedBioLogAbs = c.BioLogAbsDepressionValue;
        SavedFade = c.FadeAngryPointAfter;
        SavedLimit = c.AngryPointLimit;
        SavedLeave = c.ShelterLeaveProbabilities;
        SavedMultiplier = c.ChildSpectatorProtectorHeroEmoInfluenceMultiplier;
        c.ImpactLevelMaxDepressionValues.Clear();
        c.ImpactLevelMaxDepressionValues.Add(1.0f);  // |m| >= 1 reaches impact 1
        c.BioLogSettings.Clear();
        c.BioLogAbsDepressionValue = 1000.0f;
        c.ChildSpectatorProtectorHeroEmoInfluenceMultiplier = 1.2f;
        gOstrakMainParams.DayEndHour = 20;
        gOstrakMainParams.CharacterLocalizedNamesDirectory = NameString("Names");
        gOstrakGlobalState.Escaped = false;
        gOstrakGlobalState.KV1_AlternateVictory = false;
        // Day 1 at 10:00, ten hours before the day end of 20 set above.
        SetClock(1, 10);
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // The scene and the entities go first and the configs after them, so a config object stays
        // alive for as long as a component made from it may still use it.
        OstrakScene::Destroy();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        Configs.clear();
        gOstrakCurrentDateTime = SavedDateTime;
        gOstrakMainParams.DayEndHour = SavedDayEndHour;
        gOstrakMainParams.CharacterLocalizedNamesDirectory = SavedNamesDirectory;
        gRandomSeed = SavedSeed;
        gOstrakGlobalState.GameSetup.Timeline.WarDurationInDays = SavedWarDays;
        gOstrakGlobalState.Escaped = SavedEscaped;
        gOstrakGlobalState.KV1_AlternateVictory = SavedAlternate;
        OstrakEmotionalInfluenceConfig& c = gOstrakEmotionalInfluenceConfig;
        // Deletes the appended records from the end. With 3 at the start and 5 now, the records at
        // index 4 and then 3 are freed. The array holds raw pointers, so each object is deleted
        // before its slot is removed.
        while (c.EventsData.Size() > SavedEventCount)
        {
            delete c.EventsData.Last();
            c.EventsData.Remove(c.EventsData.Size() - 1);
        }
        while (c.TraumaEffects.Size() > SavedEffectCount)
        {
            delete c.TraumaEffects.Last();
            c.TraumaEffects.Remove(c.TraumaEffects.Size() - 1);
        }
        c.ImpactLevelMaxDepressionValues = SavedImpact;
        c.BioLogSettings = SavedBioLog;
        c.BioLogAbsDepressionValue = SavedBioLogAbs;
        c.FadeAngryPointAfter = SavedFade;
        c.AngryPointLimit = SavedLimit;
        c.ShelterLeaveProbabilities = SavedLeave;
        c.ChildSpectatorProtectorHeroEmoInfluenceMultiplier = SavedMultiplier;
        // The global pointer is put back before the test's own manager is destroyed below, so it
        // does not point at a dead object.
        gStringManager = SavedStrings;
        // Set only if LoadBiographyTexts got as far as creating the manager; other tests skip this
        // block and leave the mounts as they are.
        if (Strings)
        {
            FileSystem::UnmountAll();
            TestSupport::RemoveTree(StringsDir);
            Strings.reset();
        }
        // The base class was set up first and is therefore taken down last.
        DiaryTestState::TearDown();
    }

    // The biography texts of the independent writer as the string table.
    void LoadBiographyTexts()
    {
        // Kept in a member because TearDown needs the path to delete the directory.
        StringsDir = TestSupport::MakeTempDir("psyche");
        int status = 0;
        TestSupport::RunTestScript("l01n_writer.py", "'" + StringsDir + "' biolog", &status);
        ASSERT_EQ(status, 0);
        // The script's output is biolog.bin; the copy gives it the name L01n.bin before the
        // directory is mounted.
        TestSupport::WriteFile(StringsDir + "/L01n.bin", TestSupport::ReadFile(StringsDir + "/biolog.bin"));
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("Common", StringsDir.c_str()));
        Strings.reset(new StringManager());
        Strings->LoadCompiled();
        ASSERT_NE(Strings->GetCompiledCollection(), nullptr);
        // Switched over only after the checks have passed, so after a failed load the previous
        // string manager stays in use. The failure ends this helper but not the calling test.
        gStringManager = Strings.get();
    }

    // The day is stored in two globals, and both are set here so that they cannot disagree. Tests
    // should move the clock through this function and not through one of them alone.
    static void SetClock(uint32_t day, uint32_t hour)
    {
        gOstrakGlobalState.CurrentDay = day;
        gOstrakCurrentDateTime.DayOfWar = day;
        gOstrakCurrentDateTime.Time = OstrakTime{hour, 0};
    }

    // Builds an entity, attaches its components and hands it to the scene. Without emotions the
    // dweller still has a personality and level rules, which gives a test someone who has no
    // emotional component.
    OstrakItemEntity* AddDweller(const DwellerSpec& spec, bool withEmotions = true)
    {
        auto* dweller =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
        if (spec.Kid)
            dweller->AddTag(NameString("Kid"));
        // Both parameters start at level 0 and value 0 before a component is attached, so
        // LevelRules has a level to step from.
        dweller->SetParameterValue(NameString("Depressed"), 0, 0.0f);
        dweller->SetParameterValue(NameString("Morale"), 0, 0.0f);
        dweller->GetHost().AddComponent(new LevelRules());
        auto* personality = new OstrakPersonalityComponentConfig();
        personality->Name = NameString(spec.Name);
        for (const char* tag : spec.GroupTags)
            personality->GroupTags.Add(NameString(tag));
        personality->Sex = spec.Female ? 1 : 0;
        personality->BioLogID = NameString(spec.BioLogID);
        personality->ProtectorName = NameString(spec.ProtectorName);
        // Configs takes ownership here, and the raw pointer stays valid because growing the vector
        // moves the unique_ptr and not the object it owns.
        Configs.emplace_back(personality);
        dweller->GetHost().AddComponent(personality->CreateComponent());
        if (withEmotions)
        {
            auto* emotions = new OstrakEmotionalComponentConfig();
            emotions->PsycheTag = NameString(spec.PsycheTag);
            emotions->PsycheTagModifier = NameString(spec.PsycheTagModifier);
            Configs.emplace_back(emotions);
            dweller->GetHost().AddComponent(emotions->CreateComponent());
        }
        // Comes last, so the scene receives a dweller whose components are all in place.
        gOstrakScene->AddDweller(dweller);
        return dweller;
    }

    // Looks the component up by class name, and the cast relies on that name. Meant for dwellers
    // added with emotions.
    static OstrakEmotionalComponent* Emotions(OstrakGameEntity* dweller)
    {
        return static_cast<OstrakEmotionalComponent*>(
            dweller->GetHost().FindComponentByClassName(NameString("OstrakEmotionalComponent"), false));
    }
    // Reads the parameter's value, while Morale below reads a level; the two are stored
    // separately, as the two arguments of SetParameterValue show.
    static float Depression(OstrakItemEntity* dweller) { return dweller->GetParameterValue(NameString("Depressed")); }
    static int32_t Morale(OstrakItemEntity* dweller) { return dweller->GetParameterLevel("Morale"); }

    // Event data of a group and id with the defaults for the hero (owner)
    // and for the others.
    static OstrakEmotionalEventData* AddEventData(const char* group, const char* id, float owner, float others)
    {
        // The global config keeps this pointer and TearDown deletes it, so the caller must not. It
        // is returned so that a test can fill in further fields after the record has been added.
        auto* data = new OstrakEmotionalEventData();
        data->GroupID = NameString(group);
        data->EventID = NameString(id);
        data->DefaultOwnerDepressionModifier = owner;
        data->DefaultOthersDepressionModifier = others;
        gOstrakEmotionalInfluenceConfig.EventsData.Add(data);
        return data;
    }
    static void AddPsycheValue(DynArray<OstrakPsycheValue>& list, const char* tag, const char* modifier, float value)
    {
        OstrakPsycheValue v;
        v.PsycheTag = NameString(tag);
        v.PsycheTagModifier = NameString(modifier);
        v.DepressionModifier = value;
        list.Add(v);
    }

    // A plain-text entry of that group and id about the entity; with `react`
    // the dwellers hear of it at once, otherwise only the day passes find it.
    static OstrakDiaryEntry* Log(OstrakGameEntity* entity, const char* group, const char* id, uint32_t flags = 0,
                                 bool react = true)
    {
        // The title carries the group and the description the id, the same pair that AddEventData
        // stores in GroupID and EventID.
        auto* entry = new OstrakDiaryEntryPlainText(entity, flags);
        entry->Title = NameString(group);
        entry->Description = NameString(id);
        // The second argument has the opposite sense of `react`: the default true is passed on as
        // false.
        gOstrakDiary.AddEntry(entry, !react);
        return entry;
    }

    // Sends the event without data. It does not suit the events of LevelRules or ChildAnswers,
    // whose handlers use the data pointer without testing it.
    static void SendAll(uint32_t eventId)
    {
        // The count is read again on every turn, so the index stays within the list even if a
        // handler takes a dweller out of it.
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
            gOstrakScene->GetDweller(i)->GetHost().SendEvent(eventId, nullptr, true);
    }

    OstrakItemEntityTemplate DwellerTemplate;
    // Owns the component configs of all dwellers in the test and is emptied only after the
    // entities are gone.
    std::vector<std::unique_ptr<OstrakComponentConfig>> Configs;
    // Null unless the test loaded the biography texts; TearDown uses this to decide whether there
    // is a directory to remove.
    std::unique_ptr<StringManager> Strings;
    std::string StringsDir;

private:
    OstrakCurrentDateTime SavedDateTime;
    uint32_t SavedDayEndHour = 0;
    NameString SavedNamesDirectory;
    RandomSeed SavedSeed;
    uint32_t SavedWarDays = 0;
    bool SavedEscaped = false;
    bool SavedAlternate = false;
    StringManager* SavedStrings = nullptr;
    // Sizes and not copies, unlike the arrays below, which are saved and restored whole.
    int SavedEventCount = 0;
    int SavedEffectCount = 0;
    DynArray<float> SavedImpact;
    DynArray<OstrakBioLogSettingsEntry> SavedBioLog;
    float SavedBioLogAbs = 0.0f;
    uint32_t SavedFade = 0;
    uint32_t SavedLimit = 0;
    DynArray<OstrakShelterLeaveProbability> SavedLeave;
    float SavedMultiplier = 0.0f;
};
}  // namespace PsycheTest
