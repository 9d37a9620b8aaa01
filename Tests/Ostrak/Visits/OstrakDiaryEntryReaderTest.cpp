// The diary read over the entries an earlier read replaced, by the readers
// written for the common classes' layouts: the same entries, bytes and log
// line as a read into a fresh diary, whatever the diary held before, and
// damaged bytes still refused with the diary kept as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakDiaryEntryReader.h"
#include "Support/TestHelpers.h"
#include "OstrakDiaryTestSupport.h"

namespace
{
std::string Capture(OstrakDiary& diary)
{
    const uint32_t size = diary.Capture(nullptr);
    std::string bytes(size, '\0');
    EXPECT_EQ(diary.Capture(&bytes[0]), size);
    return bytes;
}

bool Apply(OstrakDiary& diary, const std::string& bytes)
{
    return diary.Apply(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

OstrakDiaryEntry* Dated(OstrakDiaryEntry* entry, uint32_t day, uint32_t hours, const char* dweller)
{
    entry->Day = day;
    entry->Time = OstrakTime{hours, 15};
    entry->DwellerName = NameString(dweller);
    if (*dweller)
        entry->DwellerGuid.Generate();
    return entry;
}

OstrakDiaryEntryPlainText* PlainText(const char* title, const char* description)
{
    auto* entry = new OstrakDiaryEntryPlainText();
    entry->Title = NameString(title);
    entry->Description = NameString(description);
    return entry;
}

OstrakDiaryEntryReturnedFromScavenge* Returned(std::initializer_list<const char*> items)
{
    auto* entry = new OstrakDiaryEntryReturnedFromScavenge();
    for (const char* name : items)
    {
        OstrakSimpleItemListEntry item;
        item.Name = NameString(name);
        item.Index = entry->Items.Size() - 1;
        item.Count = 3 + static_cast<uint32_t>(entry->Items.Size());
        entry->Items.Add(item);
    }
    return entry;
}

// Every class with a reader, with values in each property, an entry of a
// class without one and an empty slot.
void FillA(OstrakDiary& diary)
{
    DynArray<OstrakDiaryEntry*>& entries = diary.GetEntries();
    entries.Add(Dated(PlainText("Quests", "FoundMap"), 2, 9, "Ann"));
    auto* quest = new OstrakDiaryEntryQuest();
    quest->Title = NameString("Quests");
    quest->Description = NameString("Other");
    entries.Add(Dated(quest, 3, 23, ""));
    entries.Add(Dated(Returned({"Water", "Wood"}), 3, 5, "Bob"));
    auto* location = new OstrakDiaryEntryLocationVisited();
    location->LocationName = NameString("Hospital");
    entries.Add(Dated(location, 4, 1, "Ann"));
    auto* died = new OstrakDiaryEntryDwellerDied();
    died->DeathCause = NameString("Sickness");
    entries.Add(Dated(died, 5, 12, "Bob"));
    auto* killed = new OstrakDiaryEntryCharacterKilled();
    killed->CharacterName = NameString("Bandit1");
    entries.Add(Dated(killed, 6, 2, "Ann"));
    auto* fulfilled = new OstrakDiaryEntryRequestFulfilled();
    fulfilled->CharacterName = NameString("Neighbour");
    entries.Add(Dated(fulfilled, 6, 3, "Ann"));
    auto* ended = new OstrakDiaryEntryWarEnded();
    ended->Ending = NameString("Ceasefire");
    entries.Add(Dated(ended, 40, 8, "Ann"));
    entries.Add(Dated(new OstrakDiaryEntryChildLonely(), 7, 7, "Kid"));
    entries.Add(Dated(new OstrakDiaryEntryLateFromScavenge(), 7, 6, "Bob"));
    auto* combat = new OstrakDiaryEntryCombat();
    combat->OpponentName = NameString("Bandit2");
    entries.Add(Dated(combat, 8, 3, "Bob"));
    entries.Add(nullptr);
    entries.Add(Dated(PlainText("", "Note"), 9, 10, ""));
    entries.Add(Dated(Returned({}), 9, 6, "Ann"));
    for (OstrakDiaryEntry* entry : entries)
        if (entry)
            entry->AddFlags(0x40u * entry->Day);
}

// Other entries: more of the common classes (other names, more items, a
// text shown quietly) and other classes.
void FillB(OstrakDiary& diary)
{
    DynArray<OstrakDiaryEntry*>& entries = diary.GetEntries();
    for (int i = 0; i < 3; ++i)
    {
        OstrakDiaryEntryPlainText* text = PlainText("DailyLog/IntroTitle", i ? "Other" : "DailyLog/IntroMessage");
        text->ShowTexts = false;
        entries.Add(Dated(text, 1, 6, "Carl"));
    }
    entries.Add(Dated(Returned({"Food", "Meds", "Parts"}), 1, 5, "Carl"));
    entries.Add(Dated(Returned({"Food"}), 2, 5, "Carl"));
    auto* location = new OstrakDiaryEntryLocationVisited();
    location->LocationName = NameString("School");
    entries.Add(Dated(location, 2, 1, "Carl"));
    entries.Add(Dated(new OstrakDiaryEntryChildLeftAlone(), 3, 4, ""));
    auto* wounded = new OstrakDiaryEntryGroupWounded();
    wounded->CharacterNames.Add(NameString("Carl"));
    wounded->Level = 2;
    entries.Add(Dated(wounded, 3, 9, ""));
}

void ExpectSameEntries(OstrakDiary& read, OstrakDiary& fresh, const char* when)
{
    ASSERT_EQ(read.GetEntryCount(), fresh.GetEntryCount()) << when;
    for (int i = 0; i < read.GetEntryCount(); ++i)
    {
        OstrakDiaryEntry* a = read.GetEntry(i);
        OstrakDiaryEntry* b = fresh.GetEntry(i);
        ASSERT_EQ(a == nullptr, b == nullptr) << when << " entry " << i;
        if (!a)
            continue;
        ASSERT_EQ(a->GetPropertyManager(), b->GetPropertyManager()) << when << " entry " << i;
        EXPECT_TRUE(a->GetPropertyManager()->ObjectsEqual(a, b)) << when << " entry " << i << " " << a->GetClassName();
        EXPECT_EQ(a->GetConfigLink(), b->GetConfigLink()) << when << " entry " << i;
        if (auto* text = dynamic_cast<OstrakDiaryEntryPlainText*>(a))
            EXPECT_TRUE(text->ShowTexts) << when << " entry " << i;
    }
}

class OstrakDiaryEntryReaderTest : public DiaryTestState
{
};

TEST_F(OstrakDiaryEntryReaderTest, ReadersExistForTheCommonClassesOnly)
{
    for (const RTTIPropertyManager* manager :
         {OstrakDiaryEntryPlainText::BuildPropertyManager(), OstrakDiaryEntryQuest::BuildPropertyManager(),
          OstrakDiaryEntryReturnedFromScavenge::BuildPropertyManager(),
          OstrakDiaryEntryLocationVisited::BuildPropertyManager(), OstrakDiaryEntryDwellerDied::BuildPropertyManager(),
          OstrakDiaryEntryCharacterKilled::BuildPropertyManager(),
          OstrakDiaryEntryRequestFulfilled::BuildPropertyManager(), OstrakDiaryEntryWarEnded::BuildPropertyManager(),
          OstrakDiaryEntryChildLonely::BuildPropertyManager(),
          OstrakDiaryEntryLateFromScavenge::BuildPropertyManager()})
        EXPECT_NE(OstrakDiaryEntryReader::ForClass(manager), nullptr) << manager->ClassName;
    // Classes with more to them, and one with a member that is not saved.
    for (const RTTIPropertyManager* manager :
         {OstrakDiaryEntryCombat::BuildPropertyManager(), OstrakDiaryEntryGroupWounded::BuildPropertyManager(),
          OstrakDiaryEntryEndOfMourning::BuildPropertyManager(), OstrakDiaryEntry::BuildPropertyManager()})
        EXPECT_EQ(OstrakDiaryEntryReader::ForClass(manager), nullptr) << manager->ClassName;
}

// A diary read into a fresh diary, and over one holding other entries (those
// of earlier reads), reads back the same entries, writes the same bytes and
// logs the same line; so does the other diary read over the first one's.
TEST_F(OstrakDiaryEntryReaderTest, ReadOverEarlierEntriesEqualsAFreshRead)
{
    gOstrakGlobalState.CurrentDay = 10;
    AddEvent("Quests", "FoundMap");
    AddEvent("ReturnedFromScavenge", "WithItems");
    OstrakDiary a;
    FillA(a);
    const std::string bytesA = Capture(a);
    OstrakDiary b;
    FillB(b);
    const std::string bytesB = Capture(b);

    OstrakDiary freshA;
    const std::string freshLog = TestSupport::Stderr([&] { ASSERT_TRUE(Apply(freshA, bytesA)); });
    EXPECT_EQ(Capture(freshA), bytesA);
    OstrakDiary freshB;
    ASSERT_TRUE(Apply(freshB, bytesB));

    // Twice B, so that the diary keeps B's entries for the next read.
    OstrakDiary diary;
    FillB(diary);
    ASSERT_TRUE(Apply(diary, bytesB));
    const std::vector<OstrakDiaryEntry*> firstRead(diary.GetEntries().begin(), diary.GetEntries().end());
    ASSERT_TRUE(Apply(diary, bytesB));
    for (int round = 0; round < 2; ++round)
    {
        const std::string log = TestSupport::Stderr([&] { ASSERT_TRUE(Apply(diary, bytesA)); });
        if (round == 0)
        {
            // A's first plain text and first returned entry were read over
            // the first read's entries of their classes.
            EXPECT_EQ(diary.GetEntry(0), firstRead[0]);
            EXPECT_EQ(diary.GetEntry(2), firstRead[3]);
        }
        EXPECT_EQ(log, freshLog) << round;
        EXPECT_EQ(Capture(diary), bytesA) << round;
        ExpectSameEntries(diary, freshA, round ? "A over A" : "A over B");
        ASSERT_TRUE(Apply(diary, bytesB));
        EXPECT_EQ(Capture(diary), bytesB) << round;
        ExpectSameEntries(diary, freshB, "B over A");
    }
    // The entries read are the diary's own from now on.
    diary.Clear();
    EXPECT_EQ(diary.GetEntryCount(), 0);
}

// Bytes cut short or damaged inside an entry the readers read are refused
// with the diary kept as it was, and a good read over the same entries
// still reads back the same diary.
TEST_F(OstrakDiaryEntryReaderTest, DamagedBytesOverEarlierEntriesKeepTheDiary)
{
    OstrakDiary a;
    FillA(a);
    const std::string good = Capture(a);
    OstrakDiary fresh;
    ASSERT_TRUE(Apply(fresh, good));

    std::vector<std::string> broken;
    for (size_t cut = 4; cut < good.size(); cut += 5)
        broken.push_back(good.substr(0, cut));
    // An item count far beyond the bytes: after the class name of the first
    // returned entry, the base level (16 + 4 + 4, the name "Bob" in 5
    // bytes, 16 + 8).
    const std::string name("OstrakDiaryEntryReturnedFromScavenge");
    const size_t at = good.find(name);
    ASSERT_NE(at, std::string::npos);
    std::string lying = good;
    const size_t count = at + name.size() + 1 + 24 + 5 + 24;
    ASSERT_EQ(lying[count], '\x02');
    lying[count + 3] = '\x10';
    broken.push_back(lying);
    // A name without its end.
    std::string endless = good;
    endless.resize(good.find("Hospital") + 8);
    broken.push_back(endless);

    OstrakDiary diary;
    FillB(diary);
    OstrakDiary b;
    FillB(b);
    const std::string bytesB = Capture(b);
    for (const std::string& bytes : broken)
    {
        // Each time over A's entries.
        ASSERT_TRUE(Apply(diary, good));
        ASSERT_TRUE(Apply(diary, bytesB));
        TestSupport::Stderr([&] { EXPECT_FALSE(Apply(diary, bytes)) << bytes.size(); });
        EXPECT_EQ(Capture(diary), bytesB) << bytes.size();
    }
    ASSERT_TRUE(Apply(diary, good));
    ExpectSameEntries(diary, fresh, "after the damaged reads");
    EXPECT_EQ(Capture(diary), good);
}
}  // namespace
