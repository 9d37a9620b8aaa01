// The diary's saved form (the saved game's DiaryBuffer) against an
// independent Python writer and parser, and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/ExpectedAssertions.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "OstrakDiaryTestSupport.h"

namespace
{
// Saving takes two calls: with a null target Capture just returns the size, and with a buffer of
// that size it writes the bytes. The check fails when the two calls disagree about the length.
std::string Capture(OstrakDiary& diary)
{
    const uint32_t size = diary.Capture(nullptr);
    std::string bytes(size, '\0');
    EXPECT_EQ(diary.Capture(&bytes[0]), size);
    return bytes;
}

// Goes through the GUID's bytes in memory order, high half first, so a byte 0x3f gives "3f". The
// text follows the raw memory, not the usual grouped GUID notation, and the Python script and the
// expected lines below depend on that.
std::string Hex(const SimpleGUID& guid)
{
    static const char digits[] = "0123456789abcdef";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&guid);
    std::string out;
    for (size_t i = 0; i < sizeof(SimpleGUID); ++i)
    {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Gives each test its own temporary directory for the files exchanged with the Python script. The
// shared diary state is set up before it and torn down after it.
class OstrakDiaryBufferTest : public DiaryTestState
{
protected:
    void SetUp() override
    {
        DiaryTestState::SetUp();
        Dir = TestSupport::MakeTempDir("diarybuffer");
        // A fatal failure in SetUp keeps the test body from running, so no test builds a file path
        // from an empty directory name.
        ASSERT_FALSE(Dir.empty());
    }
    void TearDown() override
    {
        TestSupport::RemoveTree(Dir);
        DiaryTestState::TearDown();
    }
    std::string Dir;
};

TEST_F(OstrakDiaryBufferTest, EmptyDiaryAndEmptySlot)
{
    EXPECT_EQ(Capture(gOstrakDiary), std::string(8, '\0'));
    gOstrakDiary.GetEntries().Add(nullptr);
    // The length 9 is given because the literal holds zero bytes and would otherwise end after the
    // first one. One null slot turns the leading little-endian count into 1 and adds a single zero
    // byte to the eight of an empty diary.
    EXPECT_EQ(Capture(gOstrakDiary), std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00", 9));
    const std::string bytes = Capture(gOstrakDiary);
    // Cleared first, so the one slot counted below must come from the buffer.
    gOstrakDiary.Clear();
    ASSERT_TRUE(gOstrakDiary.Apply(bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    EXPECT_EQ(gOstrakDiary.GetEntry(0), nullptr);
}

TEST_F(OstrakDiaryBufferTest, OnePlainTextEntryMatchesThePythonWriter)
{
    // The clock is set before logging because an entry takes its day and time when it is made. The
    // same 5, 14 and 25 go to the script as arguments.
    gOstrakGlobalState.CurrentDay = 5;
    gOstrakCurrentDateTime.Time = OstrakTime{14, 25};
    gOstrakDiary.LogPlainText(NameString("DailyLog/IntroTitle"), NameString("DailyLog/IntroMessage"), true, 2);
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    int status = -1;
    // The entry's GUID is drawn afresh on each run, so it is handed to the script. With the same
    // GUID, flags, time and names both writers must produce identical bytes.
    TestSupport::RunTestScript("diary_model.py", "write-plain " + Dir + "/plain.bin " +
                                                     Hex(gOstrakDiary.GetEntry(0)->EventGUID) +
                                                     " 2 5 14 25 DailyLog/IntroTitle DailyLog/IntroMessage",
                               &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Capture(gOstrakDiary), TestSupport::ReadFile(Dir + "/plain.bin"));
}

TEST_F(OstrakDiaryBufferTest, MixedDiaryReadsBackInPythonAndHere)
{
    AddEvent("Visit", "default");
    AddEvent("VisitFailed", "Trader");
    gOstrakGlobalState.CurrentDay = 2;
    gOstrakCurrentDateTime.Time = OstrakTime{9, 5};
    gOstrakDiary.LogPlainText(NameString("T"), NameString("D"), true, 2);
    auto* quest = new OstrakDiaryEntryQuest();
    quest->Title = NameString("Quests");
    quest->Description = NameString("FoundMap");
    gOstrakDiary.AddEntry(quest, true);
    auto* visitor = new OstrakDiaryEntryVisitor();
    // Result 1 together with the name Trader leads to the event VisitFailed/Trader, which the link
    // check after the read relies on. The event Visit/default is there as one that must not be
    // taken.
    visitor->Result = 1;
    visitor->VisitName = NameString("Trader");
    gOstrakDiary.AddEntry(visitor, true);
    auto* combat = new OstrakDiaryEntryCombat();
    combat->DwellerName = NameString("Ann");
    combat->OpponentName = NameString("Bandit1");
    combat->DwellerInitiated = true;
    gOstrakDiary.AddEntry(combat, true);
    auto* wounded = new OstrakDiaryEntryGroupWounded();
    wounded->CharacterNames.Add(NameString("Ann"));
    wounded->CharacterNames.Add(NameString("Bob"));
    wounded->Level = 2;
    gOstrakDiary.AddEntry(wounded, true);
    // The null slot has to survive between the entries and the characters; the parser prints it as
    // "empty".
    gOstrakDiary.GetEntries().Add(nullptr);
    OstrakPersonalInfo ann;
    ann.Name = NameString("Ann");
    ann.IsMale = false;
    ann.CharacterGUID.Generate();
    ann.GroupTags.Add(NameString("Dweller"));
    OstrakPersonalInfo kid;
    kid.Name = NameString("Kid");
    kid.IsKid = true;
    kid.MoraleEntity = 3;
    kid.CharacterGUID.Generate();
    kid.CustomName.Add('Z');
    gOstrakDiary.AddCharacter(ann);
    gOstrakDiary.AddCharacter(kid);
    // The first argument is the protected character and the second the protector. Both records
    // change: Kid gets protectors=1 and Ann gets child=1, as the last two expected lines show.
    gOstrakDiary.SetProtector(kid.CharacterGUID, ann.CharacterGUID);

    const std::string bytes = Capture(gOstrakDiary);
    TestSupport::WriteFile(Dir + "/mixed.bin", bytes);
    int status = -1;
    const std::string parsed = TestSupport::RunTestScript("diary_model.py", "parse " + Dir + "/mixed.bin", &status);
    ASSERT_EQ(status, 0) << parsed;
    // Eight hex digits are the first four GUID bytes, enough to tell the entries apart in the
    // parser's output.
    auto head = [](const OstrakDiaryEntry* entry) { return Hex(entry->EventGUID).substr(0, 8); };
    // The plain entry's flags=2 is the last argument given to LogPlainText; the others carry what
    // their own classes set. Only the combat entry shows a dweller, taken from its DwellerName.
    const std::string expected =
        "OstrakDiaryEntryPlainText " + head(gOstrakDiary.GetEntry(0)) +
        " flags=2 day=2 09:05 dweller= title=T description=D\n"
        "OstrakDiaryEntryQuest " + head(quest) + " flags=16 day=2 09:05 dweller= title=Quests description=FoundMap\n"
        "OstrakDiaryEntryVisitor " + head(visitor) + " flags=0 day=2 09:05 dweller= result=1 visit=Trader\n"
        "OstrakDiaryEntryCombat " + head(combat) +
        " flags=16 day=2 09:05 dweller=Ann opponent=Bandit1 initiated=1 close=0\n"
        "OstrakDiaryEntryGroupWounded " + head(wounded) + " flags=0 day=2 09:05 dweller= names=Ann,Bob level=2\n"
        "empty\n"
        "character Ann custom= male=0 morale=0 tags=Dweller protectors=0 child=1 kid=0\n"
        "character Kid custom=Z male=1 morale=3 tags= protectors=1 child=0 kid=1\n";
    EXPECT_EQ(parsed, expected);

    // Round trip: the stored GUIDs come back and the links are made again.
    std::vector<SimpleGUID> guids;
    // The GUIDs are copied out before Clear for the comparison after the read. The null slot is
    // skipped, which leaves five GUIDs for slots 0 to 4.
    for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
        if (entry)
            guids.push_back(entry->EventGUID);
    gOstrakDiary.Clear();
    ASSERT_TRUE(gOstrakDiary.Apply(bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gOstrakDiary.GetEntry(i)->EventGUID, guids[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(gOstrakDiary.GetEntry(5), nullptr);
    EXPECT_EQ(gOstrakDiary.GetEntry(2)->GetConfigLink(),
              gOstrakStoryEventConfig.FindEvent(NameString("VisitFailed"), NameString("Trader")));
    // Needed beside the equality above, which would also hold if both the link and the lookup were
    // null.
    EXPECT_NE(gOstrakDiary.GetEntry(2)->GetConfigLink(), nullptr);
    ASSERT_EQ(gOstrakDiary.GetCharacters().Size(), 2);
    EXPECT_TRUE(gOstrakDiary.GetCharacters()[1].IsKid);
    // Saving the diary just read must give the same bytes again, so the read lost nothing that the
    // format stores, the order of slots and characters included.
    EXPECT_EQ(Capture(gOstrakDiary), bytes);
}

// A diary read back logs one line for all its entries, with the clock it is
// read at and the entries' classes; entries made outside a read log their
// stamp line each, however the clock moves, and draw fresh identities.
TEST_F(OstrakDiaryBufferTest, ReadEntriesLogTheirLinesAndNewEntriesDrawFreshIdentities)
{
    // Counts the places where the text occurs, moving on by one character after each hit, so
    // overlapping hits count too.
    auto count = [](const std::string& text, const std::string& line) {
        size_t found = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++found;
        return found;
    };
    gOstrakGlobalState.CurrentDay = 3;
    gOstrakCurrentDateTime.Time = OstrakTime{7, 15};
    for (int i = 0; i < 3; ++i)
        gOstrakDiary.LogPlainText(NameString("T"), NameString("D"), true, 2);
    auto* quest = new OstrakDiaryEntryQuest();
    quest->Title = NameString("Quests");
    gOstrakDiary.AddEntry(quest, true);
    // The null slot makes five slots out of four entries. The log line of the read counts 4, while
    // GetEntryCount gives 5.
    gOstrakDiary.GetEntries().Add(nullptr);
    const std::string bytes = Capture(gOstrakDiary);
    std::vector<SimpleGUID> saved;
    for (int i = 0; i < 4; ++i)
        saved.push_back(gOstrakDiary.GetEntry(i)->EventGUID);

    // The clock moves on between saving and reading so that the two days can be told apart: the
    // log line must show day 4, while the entries must keep their saved day 3.
    gOstrakGlobalState.CurrentDay = 4;
    gOstrakCurrentDateTime.Time = OstrakTime{8, 30};
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gOstrakDiary.Apply(bytes.data(), static_cast<uint32_t>(bytes.size())));
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Storing 4 saved entries, date [4] - 8:30: 3 OstrakDiaryEntryPlainText, 1 OstrakDiaryEntryQuest\n");
    EXPECT_EQ(count(out, "Storing Entry date"), 0u) << out;
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 5);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(gOstrakDiary.GetEntry(i)->EventGUID, saved[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(gOstrakDiary.GetEntry(i)->Day, 3u) << i;
    }
    EXPECT_EQ(gOstrakDiary.GetEntry(4), nullptr);

    // The clock moves on and back: each entry's line has its own time.
    testing::internal::CaptureStderr();
    // These entries are never added to the diary; constructing one is enough to log its stamp line
    // and draw its GUID.
    OstrakDiaryEntryPlainText later;
    gOstrakCurrentDateTime.Time = OstrakTime{8, 45};
    OstrakDiaryEntryPlainText latest;
    gOstrakCurrentDateTime.Time = OstrakTime{8, 30};
    OstrakDiaryEntryPlainText again;
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Storing Entry date [4] - 8:30\nStoring Entry date [4] - 8:45\nStoring Entry date [4] - 8:30\n");
    EXPECT_FALSE(later.EventGUID.IsZero());
    EXPECT_FALSE(latest.EventGUID.IsZero());
    EXPECT_NE(later.EventGUID, latest.EventGUID);
    EXPECT_NE(latest.EventGUID, again.EventGUID);
    for (const SimpleGUID& guid : saved)
        EXPECT_NE(later.EventGUID, guid);
}

TEST_F(OstrakDiaryBufferTest, BrokenBuffersKeepTheDiaryAsItWas)
{
    gOstrakDiary.LogPlainText(NameString("T"), NameString("D"));
    auto* combat = new OstrakDiaryEntryCombat();
    combat->OpponentName = NameString("Bandit1");
    gOstrakDiary.AddEntry(combat, true);
    const std::string good = Capture(gOstrakDiary);

    // The diary now holds one entry that is not in the saved buffer. Its GUID is the witness that
    // a failed read left the diary alone.
    gOstrakDiary.Clear();
    gOstrakDiary.LogPlainText(NameString("DailyLog/IntroTitle"), NameString("DailyLog/IntroMessage"));
    const SimpleGUID intro = gOstrakDiary.GetEntry(0)->EventGUID;

    std::vector<std::string> broken;
    // The cuts start at 0, so the empty buffer is among them, and each one is shorter than the
    // good buffer.
    for (size_t cut = 0; cut < good.size(); cut += 7)
        broken.push_back(good.substr(0, cut));  // truncated
    std::string lying = good;
    // This is the low byte of the slot count, which goes from 2 to 127.
    lying[0] = '\x7f';  // far more slots than bytes
    broken.push_back(lying);
    std::string unknown = good;
    const size_t at = unknown.find("OstrakDiaryEntryPlainText");
    // Without this check a failed search would go unnoticed: npos + 6 wraps round to 5, and the
    // wrong byte would be changed.
    ASSERT_NE(at, std::string::npos);
    unknown[at + 6] = 'X';  // "OstrakXiary...": no such class
    broken.push_back(unknown);
    broken.push_back(good + "x");  // bytes left over

    for (size_t i = 0; i < broken.size(); ++i)
    {
        const std::string& bytes = broken[i];
        const std::string log = TestSupport::Stderr(
            [&] { EXPECT_FALSE(gOstrakDiary.Apply(bytes.data(), static_cast<uint32_t>(bytes.size()))); });
        // Checked after each buffer, so a failure stops at the first one that changed the diary.
        ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
        EXPECT_EQ(gOstrakDiary.GetEntry(0)->EventGUID, intro);
    }
    // The intact buffer must still be read after all the failures, and its two entries replace the
    // intro.
    ASSERT_TRUE(gOstrakDiary.Apply(good.data(), static_cast<uint32_t>(good.size())));
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 2);
}

// Entries read back link the story event of their own kind and sub id, as
// entries resolved one by one do, with more kinds and sub ids in one read
// than a read remembers (levels given in a shared buffer among them), and a
// later read follows a configuration changed in between.
TEST_F(OstrakDiaryBufferTest, EntriesReadBackLinkTheEventOfTheirOwnSubId)
{
    // A leveled entry looks for its event under its level written as text, so level 3 belongs to
    // the sub id "3".
    for (const char* level : {"1", "2", "3", "4", "5"})
        AddEvent("DwellerSickness", level);
    AddEvent("DwellerHungry", "2");
    AddEvent("ReturnedFromScavenge", "WithItems");
    AddEvent("Quests", "FoundMap");
    auto leveled = [&](OstrakDiaryLeveledParamEntry* entry, uint32_t level) {
        entry->Level = level;
        gOstrakDiary.AddEntry(entry, true);
    };
    // A plain text entry is linked by its title as the event's kind and its description as the sub
    // id, so "Quests" and "FoundMap" find the event added above.
    auto plain = [&](const char* title, const char* description) {
        auto* entry = new OstrakDiaryEntryPlainText();
        entry->Title = NameString(title);
        entry->Description = NameString(description);
        gOstrakDiary.AddEntry(entry, true);
    };
    // Levels 3 and 1 come back after others have been read, and level 6 has no event yet.
    for (uint32_t level : {1u, 2u, 3u, 4u, 5u, 3u, 1u, 6u})
        leveled(new OstrakDiaryEntryDwellerSickness(), level);
    // The same level texts under another kind: a link remembered by sub id alone would give hunger
    // 2 the event of sickness 2.
    for (uint32_t level : {1u, 2u, 3u, 2u})
        leveled(new OstrakDiaryEntryDwellerHungry(), level);
    // One item gives this entry the sub id WithItems. The next one has no items and stays without
    // a link until NoItems is added.
    auto* withItems = new OstrakDiaryEntryReturnedFromScavenge();
    withItems->Items.Resize(1);
    withItems->Items[0].Name = NameString("Water");
    gOstrakDiary.AddEntry(withItems, true);
    gOstrakDiary.AddEntry(new OstrakDiaryEntryReturnedFromScavenge(), true);
    plain("Quests", "FoundMap");
    plain("Quests", "Other");
    plain("", "");
    plain("Quests", "FoundMap");
    const std::string bytes = Capture(gOstrakDiary);

    // Keeps the link made by the read, resolves the entry again on its own and compares the two,
    // so a wrong link shared between entries shows up with its slot number.
    auto expectOwnLinks = [&](const char* when) {
        for (int i = 0; i < gOstrakDiary.GetEntryCount(); ++i)
        {
            OstrakDiaryEntry* entry = gOstrakDiary.GetEntry(i);
            const OstrakStoryEventConfigEntry* read = entry->GetConfigLink();
            entry->ResolveConfigEntry();
            EXPECT_EQ(read, entry->GetConfigLink()) << when << " entry " << i << " " << entry->GetKindName() << "/"
                                                    << entry->GetSubId();
        }
    };
    auto linked = [&] {
        int count = 0;
        for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
            count += entry->GetConfigLink() ? 1 : 0;
        return count;
    };
    // The kind is tested before the cast because other entries have no Level. The first match is
    // returned; the typed null at the end gives both returns the same type, as a lambda without a
    // stated return type needs.
    auto linkOfSickness = [&](uint32_t level) {
        for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
            if (entry->GetKind() == 12 && static_cast<const OstrakDiaryLeveledParamEntry*>(entry)->Level == level)
                return entry->GetConfigLink();
        return static_cast<const OstrakStoryEventConfigEntry*>(nullptr);
    };
    gOstrakDiary.Clear();
    ASSERT_TRUE(gOstrakDiary.Apply(bytes.data(), static_cast<uint32_t>(bytes.size())));
    // Eight sickness, four hunger, two scavenge and four plain text entries.
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 18);
    expectOwnLinks("first read");
    // Sickness 1-5 (seven entries), hungry 2 (two), back with items, the
    // map found twice.
    EXPECT_EQ(linked(), 12);
    EXPECT_EQ(linkOfSickness(3), gOstrakStoryEventConfig.FindEvent(NameString("DwellerSickness"), NameString("3")));
    // A level without an event stays unlinked; it does not borrow the event of another level.
    EXPECT_EQ(linkOfSickness(6), nullptr);

    // Events added since: the next read links them.
    const OstrakStoryEventConfigEntry* sixth = AddEvent("DwellerSickness", "6");
    AddEvent("ReturnedFromScavenge", "NoItems");
    ASSERT_TRUE(gOstrakDiary.Apply(bytes.data(), static_cast<uint32_t>(bytes.size())));
    expectOwnLinks("second read");
    // The 12 from before, plus sickness 6 and the return without items. The bytes are the same, so
    // the difference comes from the configuration alone.
    EXPECT_EQ(linked(), 14);
    EXPECT_EQ(linkOfSickness(6), sixth);
}
}  // namespace

#include "Ostrak/Visits/OstrakDiaryConfigEntry.h"

namespace
{
// A leveled record read with three levels, then with one, holds one.
TEST(OstrakDiaryConfigEntryTest, LevelsAreReplacedWhenRead)
{
    const RTTIPropertyManager* manager = OstrakDiaryConfigLeveledParamEntry::BuildPropertyManager();
    ASSERT_STREQ(manager->GetParent()->ClassName, "OstrakDiaryConfigEntryBase");
    // The loop below puts level 0 into both sources and levels 1 and 2 into the larger one alone,
    // which gives sizes 3 and 1.
    OstrakDiaryConfigLeveledParamEntry three, one, target;
    for (int i = 0; i < 3; ++i)
    {
        OstrakDiaryEntryConfigParamLevel level;
        level.Level = i;
        level.Title = NameString("Level/Title");
        (i == 0 ? one : three).Levels.Add(level);
        if (i == 0)
            three.Levels.Add(level);
    }
    // The order matters: the target is filled with three levels first. If a read appended, the
    // second pass would leave 4 instead of 1.
    for (OstrakDiaryConfigLeveledParamEntry* source : {&three, &one})
    {
        std::string bytes(manager->WriteBinary(nullptr, source, 0), '\0');
        manager->WriteBinary(&bytes[0], source, 0);
        // The returned count must equal the buffer's size, so the read used up exactly what was
        // written.
        ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &target, 0), bytes.size());
        EXPECT_EQ(target.Levels.Size(), source->Levels.Size());
    }
    OstrakDiaryConfigEntry plain;
    EXPECT_TRUE(plain.Title.IsEmpty());
    EXPECT_TRUE(plain.Text.IsEmpty());
    target.Clear();
    EXPECT_TRUE(target.Levels.IsEmpty());
}
}  // namespace
