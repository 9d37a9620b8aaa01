// Texts of diary entries over a real "L01n.bin": gendered variants, the
// character's names, and the shelter attack report.
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakDiaryEntryShelterAttacked.h"
#include "Support/TestFiles.h"
#include "OstrakDiaryTestSupport.h"

namespace
{
// Checks the texts and pictures diary entries produce from characters in the global diary, events
// in the global config and strings loaded from a temporary folder. The fixtures prepare these
// first, then an entry resolves its config event, and only then is a text asked of it. Text turns
// the UTF-16 result into a plain string for comparing, writing each zero unit as '|' so that the
// terminator shows up in the expected values. It narrows every unit to one char, so the test
// strings must stay ASCII.
std::string Text(const DynArray<char16_t>& text)
{
    std::string out;
    for (char16_t unit : text)
        out += unit ? static_cast<char>(unit) : '|';
    return out;
}

class OstrakDiaryTextTest : public DiaryTestState
{
protected:
    void SetUp() override
    {
        DiaryTestState::SetUp();
        Dir = TestSupport::MakeTempDir("diarytext");
        ASSERT_FALSE(Dir.empty());
        // Starts as a failure, so a script run that never sets it cannot pass the check below.
        int status = -1;
        TestSupport::RunTestScript("diary_model.py", "strings " + Dir, &status);
        ASSERT_EQ(status, 0);
        // Unmounted first so that the strings come from the new folder and not from an earlier
        // mount.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("Common", Dir.c_str()));
        Previous = gStringManager;
        Manager = new StringManager();
        Manager->LoadCompiled();
        gStringManager = Manager;
    }
    void TearDown() override
    {
        // The global goes back before the delete, so it never points at a destroyed manager.
        gStringManager = Previous;
        delete Manager;
        // The folder is unmounted before it is removed from disk.
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Dir);
        DiaryTestState::TearDown();
    }
    static OstrakPersonalInfo Person(const char* name, bool male)
    {
        OstrakPersonalInfo record;
        record.Name = NameString(name);
        record.IsMale = male;
        // Entries and the protector link refer to people by this GUID, so each record needs its
        // own.
        record.CharacterGUID.Generate();
        // Copies the characters without the terminating zero; "Ann" gives three units.
        for (const char* c = name; *c; ++c)
            record.CustomName.Add(static_cast<uint16_t>(*c));
        return record;
    }

    std::string Dir;
    StringManager* Manager = nullptr;
    StringManager* Previous = nullptr;
};

TEST_F(OstrakDiaryTextTest, EndLogTitleOfKidParentAndTraumaTexts)
{
    OstrakPersonalInfo kid = Person("Kid", true);
    kid.IsKid = true;
    // Person filled in a custom name; clearing it leaves the kid with only Name and LocalizedName.
    kid.CustomName.Clear();
    kid.LocalizedName = NameString("Names/Kid");
    OstrakPersonalInfo ann = Person("Ann", false);
    ann.LocalizedProtectorName = NameString("Names/AnnProtector");
    gOstrakDiary.AddCharacter(kid);
    gOstrakDiary.AddCharacter(ann);
    // The kid comes first, the protector second. This link is what the kid and parent checks below
    // depend on.
    gOstrakDiary.SetProtector(kid.CharacterGUID, ann.CharacterGUID);

    OstrakStoryEventConfigEntry* event = AddEvent("ChildNewHome", "default");
    // One event carries both titles: the kid's entry shows the first, the protector's entry the
    // second.
    event->EndLogLocalizedTitle = NameString("Log/EndTitle");
    event->EndLogProtectorLocalizedTitle = NameString("Log/ProtectorTitle");

    OstrakDiaryEntryChildNewHome kidEntry;
    kidEntry.DwellerName = kid.Name;
    kidEntry.DwellerGuid = kid.CharacterGUID;
    kidEntry.ResolveConfigEntry();
    ASSERT_TRUE(kidEntry.IsDwellerKid());
    DynArray<char16_t> title;
    kidEntry.GetEndLogTitle(title);
    EXPECT_EQ(Text(title), "The end of Kid|");

    OstrakDiaryEntryChildNewHome parentEntry;
    parentEntry.DwellerName = ann.Name;
    parentEntry.DwellerGuid = ann.CharacterGUID;
    parentEntry.ResolveConfigEntry();
    ASSERT_TRUE(parentEntry.IsDwellerParent());
    title.Clear();
    parentEntry.GetEndLogTitle(title);
    EXPECT_EQ(Text(title), "Mother Mom Ann and his son|");

    OstrakDiaryEntryTraumaEffect trauma;
    // Only names are set, no GUIDs, yet the text still takes "herself" from Ann's record.
    trauma.DwellerName = ann.Name;
    trauma.OtherDwellerName = kid.Name;
    DynArray<char16_t> text;
    trauma.LocalizeText(NameString("Log/Trauma"), text, false);
    EXPECT_EQ(Text(text), "Ann helped Kid herself|");

    // An entry about nobody: no name, no key, no text.
    OstrakDiaryEntryChildNewHome nobody;
    text.Clear();
    nobody.LocalizeText(NameString("Log/EndTitle"), text, false);
    EXPECT_EQ(Text(text), "The end of |");
    text.Clear();
    // Without a key not even the terminating zero is written, unlike the text above.
    nobody.LocalizeText(NameString(), text, false);
    EXPECT_TRUE(text.IsEmpty());
}

// Builds six report modules whose position decides what drives them: 0 the intro, 1 the attack
// power, 2 the joining text, 3 the loss, 4 the weapon counts, 5 the wounded. Adding or reordering
// modules changes the meaning of the rest. The entry starts with power 8, loss 3.5 and two armed
// people, and each test changes it from there.
class OstrakShelterAttackReportTest : public OstrakDiaryTextTest
{
protected:
    void SetUp() override
    {
        OstrakDiaryTextTest::SetUp();
        OstrakStoryEventGroupConfigEntry& group = NewGroup("ShelterAttacked");
        Link = new OstrakStoryEventShelterAttackedConfigEntry();
        group.Events.Add(Link);
        Link->TextNoOneInShelter = NameString("Attack/NoOne");
        auto module = [this](std::initializer_list<OstrakStoryEventShelterAttackValueDescriptorEntry> values,
                             std::initializer_list<OstrakStoryEventShelterAttackConjunctionDescriptorEntry> joins) {
            OstrakStoryEventShelterAttackModuleDescriptorEntry m;
            for (const auto& v : values)
                m.ValueDescriptors.Add(v);
            for (const auto& j : joins)
                m.ConjunctionDescriptors.Add(j);
            Link->ModuleDescriptors.Add(m);
        };
        // Both bounds are inclusive: with 0 to 5 and 6 to 100, power 5 is weak and 6 is strong.
        auto value = [](const char* key, int32_t min, int32_t max) {
            OstrakStoryEventShelterAttackValueDescriptorEntry v;
            v.TextContainer = NameString(key);
            v.MinValue = min;
            v.MaxValue = max;
            return v;
        };
        // From and to are the indexes of the values chosen in the modules before and after, not
        // amounts.
        auto join = [](const char* key, int32_t from, int32_t to) {
            OstrakStoryEventShelterAttackConjunctionDescriptorEntry j;
            j.ConjunctionText = NameString(key);
            j.ConnectFrom = from;
            j.ConnectTo = to;
            return j;
        };
        module({value("Attack/Intro", 0, 0)}, {});
        module({value("Attack/Weak", 0, 5), value("Attack/Strong", 6, 100)}, {});
        module({}, {join("Attack/And", 1, 1), join("Attack/But", 1, 0)});
        module({value("Attack/LowLoss", 0, 10), value("Attack/HighLoss", 11, 1000)}, {});
        // The ranges are all zero because the weapon counts pick the text by index: 0 nobody
        // armed, 1 some, 2 all.
        module({value("Attack/Unarmed", 0, 0), value("Attack/Mixed", 0, 0), value("Attack/Armed", 0, 0)}, {});
        // Chosen by the number of wounded. The conjunction here is the word put before the last
        // name in a list.
        module({value("Attack/NoneHurt", 0, 0), value("Attack/OneHurt", 1, 1), value("Attack/ManyHurt", 2, 10)},
               {join("Attack/AndWord", 0, 0)});
        for (const char* name : {"Ann", "Bob", "Cid"})
        {
            // Only Bob is male, so Ann's "herself" shows that the gender comes from the record.
            OstrakPersonalInfo person = Person(name, name[0] == 'B');
            gOstrakDiary.AddCharacter(person);
            Guids.push_back(person.CharacterGUID);
        }
        Entry.AttackPower = 8;
        Entry.Loss = 3.5f;
        Entry.PeopleWithWeapons = 2;
        Entry.PeopleWithNoWeapons = 0;
        // Resolved after Link is in the group, since the report is built from the event found
        // here.
        Entry.ResolveConfigEntry();
        ASSERT_EQ(Entry.GetConfigLink(), Link);
    }
    std::string Report()
    {
        DynArray<char16_t> out;
        Entry.BuildDayLogReport(out);
        return Text(out);
    }

    OstrakStoryEventShelterAttackedConfigEntry* Link = nullptr;
    std::vector<SimpleGUID> Guids;
    OstrakDiaryEntryShelterAttacked Entry;
};

TEST_F(OstrakShelterAttackReportTest, ModulesJoinIntoTheReport)
{
    // Power 8 picks value 1 (strong) and loss 3.5 picks value 0 (little), so the 1 to 0
    // conjunction gives "but".
    const std::string head = "Night. A strong attack but little was lost. ";
    EXPECT_EQ(Report(), head + "All were armed. Nobody was hurt. |");

    // Module 4 by the weapon counts.
    Entry.PeopleWithWeapons = 0;
    Entry.PeopleWithNoWeapons = 3;
    EXPECT_EQ(Report(), head + "Nobody had a weapon. Nobody was hurt. |");
    // Three unarmed people remain from the step above, which makes the group mixed.
    Entry.PeopleWithWeapons = 1;
    EXPECT_EQ(Report(), head + "Some had weapons. Nobody was hurt. |");

    // Module 5: one name with its gender, a list with the joining word.
    Entry.WoundedDwellers.Add(Guids[0]);
    EXPECT_EQ(Report(), head + "Some had weapons. Ann was hurt herself. |");
    Entry.WoundedDwellers.Add(Guids[1]);
    EXPECT_EQ(Report(), head + "Some had weapons. Ann and Bob were hurt. |");
    Entry.WoundedDwellers.Add(Guids[2]);
    EXPECT_EQ(Report(), head + "Some had weapons. Ann, Bob and Cid were hurt. |");
    // The entry stores GUIDs, but the question is asked by name, so the answer goes through the
    // diary's characters.
    EXPECT_TRUE(Entry.IsAboutCharacter(NameString("Bob")));
    Entry.WoundedDwellers.Clear();
    EXPECT_FALSE(Entry.IsAboutCharacter(NameString("Bob")));

    // The joining piece follows the pieces on both sides.
    Entry.Loss = 50.0f;
    EXPECT_EQ(Report(), "Night. A strong attack and much was lost. Some had weapons. Nobody was hurt. |");
    // An empty joining module still adds its space.
    Entry.AttackPower = 3;
    EXPECT_EQ(Report(), "Night. A weak attack  much was lost. Some had weapons. Nobody was hurt. |");

    // Nobody in the shelter: only that string.
    Entry.PeopleWithWeapons = Entry.PeopleWithNoWeapons = 0;
    EXPECT_EQ(Report(), "They found the shelter empty.|");
}

// Four modules, the third only joining: the attack power's choice (7: the
// second text) and the truncated loss's (2.9 -> 2: the first text) pick the
// joining text from 1 to 0; the last module's blank ends the text. No
// modules with people inside: an empty text (its terminating zero only).
TEST_F(OstrakShelterAttackReportTest, FourModulesAndNone)
{
    // Keeps modules 0 to 3, dropping the weapon and wounded sentences.
    Link->ModuleDescriptors.Resize(4);
    Entry.AttackPower = 7;
    Entry.Loss = 2.9f;
    EXPECT_EQ(Report(), "Night. A strong attack but little was lost. |");
    // Truncated to 10, the last amount of the low range; rounding would give 11 and the other
    // text.
    Entry.Loss = 10.99f;
    EXPECT_EQ(Report(), "Night. A strong attack but little was lost. |");
    Entry.Loss = 11.0f;
    EXPECT_EQ(Report(), "Night. A strong attack and much was lost. |");
    Link->ModuleDescriptors.Clear();
    EXPECT_EQ(Report(), "|");  // nothing but the end of the text
}

TEST_F(OstrakShelterAttackReportTest, BigPictureNeedsEveryThreshold)
{
    Link->EnableDayLogBigPicture = true;
    Link->DayLogBigPictureMinWoundsTotal = 2.0f;
    Link->DayLogBigPictureMinStolenItemsValue = 10.0f;
    Link->DayLogBigPictureMinAttackPower = 5;
    Link->DayLogBigPictureTextureName = NameString("Attack.png");
    Link->DayLogBigPictureNoOneInShelterTextureName = NameString("Empty.png");
    // Wounds and stolen value sit exactly on their minimums, so reaching a threshold is enough.
    // The stolen value is RealStealLoss; Loss is still 3.5 here.
    Entry.WoundsTotal = 2.0f;
    Entry.RealStealLoss = 10.0f;
    EXPECT_TRUE(Entry.HasDayLogPicture());
    EXPECT_EQ(Entry.GetDayLogPictureTextureName(), NameString("Attack.png"));
    // The unarmed count is already 0, so this empties the shelter and switches the texture.
    Entry.PeopleWithWeapons = 0;
    EXPECT_EQ(Entry.GetDayLogPictureTextureName(), NameString("Empty.png"));
    // From here one condition fails at a time while the others are put back to passing values.
    Entry.WoundsTotal = 1.0f;
    EXPECT_FALSE(Entry.HasDayLogPicture());
    Entry.WoundsTotal = 2.0f;
    Entry.RealStealLoss = 9.0f;
    EXPECT_FALSE(Entry.HasDayLogPicture());
    Entry.RealStealLoss = 10.0f;
    Entry.AttackPower = 4;
    EXPECT_FALSE(Entry.HasDayLogPicture());
    // Back at the minimum of 5, so only the switch below can turn the picture off.
    Entry.AttackPower = 5;
    Link->EnableDayLogBigPicture = false;
    EXPECT_FALSE(Entry.HasDayLogPicture());

    // A plain story event in the group counts as no link.
    OstrakStoryEventGroupConfigEntry* group = gOstrakStoryEventConfig.FindGroup(NameString("ShelterAttacked"));
    auto* plain = new OstrakStoryEventConfigEntry();
    plain->EventID = NameString("default");
    // Placed ahead of Link, and the entry must resolve again because it still holds the link found
    // in SetUp.
    group->Events.Insert(0, plain);
    Entry.ResolveConfigEntry();
    EXPECT_EQ(Entry.GetConfigLink(), plain);
    // Completely empty, without the terminating zero that a linked event with no modules still
    // gives.
    EXPECT_EQ(Report(), "");
    EXPECT_FALSE(Entry.HasDayLogPicture());
}
}  // namespace
