// The saved game and the saved-games profile record: a capture applied to
// fresh systems restores them, an all-empty record still runs the global
// state's load fix-up, damaged buffers fail the apply, and the records read
// and write byte-exact against an independent Python writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakSavedGameData.h"
#include "Ostrak/Flow/OstrakSavedGameHash.h"
#include "Ostrak/Flow/OstrakSavedGamesProfileData.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"
#include "Support/TestFiles.h"

namespace
{
// A set of systems of its own, not the process-wide ones.
struct ScratchGame
{
    OstrakGlobalState State;
    OstrakDiary Diary;
    OstrakCurrentDateTime Clock;
    OstrakShelterAttackSystem Attacks;
    OstrakScavengeReturnSystem Returns;
    OstrakTraumaSystem Trauma;
    OstrakVisitsSystem Visits;

    // The result holds raw pointers to this object's own members, so it must not outlive the
    // ScratchGame. Capture reads through them and Apply writes through them.
    OstrakSavedGameData::Systems Systems()
    {
        return OstrakSavedGameData::Systems(&State, &Diary, &Clock, &Attacks, &Returns, &Trauma, &Visits);
    }
};

// Attacks, Trauma and Visits stay as constructed here. The location, the diary entries and the
// return record are appended, not set, so a second call on the same game would double them, while
// the clock and day would just be set again.
void FillGame(ScratchGame& game)
{
    game.State.CurrentDay = 5;
    game.State.TownName = NameString("SampleShelter");
    game.State.ScavengeLocationStates.Add(OstrakScavengeLocationState());
    // A reference into the array's storage. It holds because nothing is added to
    // ScavengeLocationStates while it is in use.
    OstrakScavengeLocationState& location = game.State.ScavengeLocationStates[0];
    location.LocationId = NameString("Harbour");
    location.VisitCount = 2;
    location.ScavengeProgress = 0.5f;
    location.VisitedOnDay = 4;
    game.Diary.LogPlainText(NameString("DailyLog/IntroTitle"), NameString("DailyLog/IntroMessage"));
    // A second entry gives the diary an order to keep; the restore check compares the entry at
    // index 1.
    game.Diary.LogPlainText(NameString("DailyLog/Second"), NameString("DailyLog/SecondMessage"));
    game.Clock.DayOfWar = 5;
    game.Clock.Time.Hours = 14;
    game.Clock.Time.Minutes = 30;
    game.Clock.Day = false;
    game.Clock.Progress = 0.4f;
    OstrakScavengerData out;
    out.DwellerName = NameString("Marta");
    out.ReturnTime = 6.25f;
    out.DelayedReturn = true;
    game.Returns.ScavengeReturnTable.Add(out);
}

std::string BytesOf(RTTIPropertiesBase& object)
{
    // A null destination makes SolidSerialize measure without writing, so the string is sized
    // exactly before the second pass fills it.
    std::string bytes(object.SolidSerialize(nullptr, 0), '\0');
    // An object that measures as 0 bytes has no first character to point at, so null is passed
    // again.
    object.SolidSerialize(bytes.empty() ? nullptr : &bytes[0], 0);
    return bytes;
}

// Runs the given code with stderr captured and returns what was written, so callers can drop the
// text or search it. GoogleTest allows one stderr capture at a time, so the code passed in must
// not capture stderr itself and calls must not be nested.
std::string Quiet(const std::function<void()>& run)
{
    testing::internal::CaptureStderr();
    run();
    // Flushing before the capture ends puts text the console still holds into the returned string
    // instead of on the real stderr afterwards.
    GameConsole::Flush();
    return testing::internal::GetCapturedStderr();
}

TEST(OstrakSavedGameDataTest, CaptureThenApplyRestoresEverySystem)
{
    ScratchGame before;
    FillGame(before);
    OstrakSavedGameData save;
    save.Capture(before.Systems());
    // None of the seven systems handed to Capture feeds this buffer, so it stays empty even for a
    // filled game.
    EXPECT_TRUE(save.SpawnInShelterSystemBuffer.IsEmpty());
    EXPECT_FALSE(save.GlobalStateBuffer.IsEmpty());
    EXPECT_FALSE(save.DiaryBuffer.IsEmpty());
    EXPECT_FALSE(save.CurrentDateTimeBuffer.IsEmpty());
    EXPECT_FALSE(save.ScavengeReturnSystemBuffer.IsEmpty());

    // Through the stored form, as the profile keeps it.
    const std::string stored = BytesOf(save);
    OstrakSavedGameData reread;
    // SolidDeserialize returns the number of bytes it consumed. Equality with the full size shows
    // that the read succeeded and that no bytes were left over.
    ASSERT_EQ(reread.SolidDeserialize(stored.data(), stored.data() + stored.size(), 0), stored.size());
    EXPECT_EQ(reread.GUID, save.GUID);

    ScratchGame after;
    // An assertion rather than an expectation: the checks below say nothing useful if the apply
    // stopped partway.
    ASSERT_TRUE(reread.Apply(after.Systems()));
    EXPECT_EQ(after.State.CurrentDay, 5u);
    EXPECT_EQ(after.State.TownName, NameString("SampleShelter"));
    // Must hold before index 0 is touched in the lines below.
    ASSERT_EQ(after.State.ScavengeLocationStates.Size(), 1);
    EXPECT_EQ(after.State.ScavengeLocationStates[0].LocationId, NameString("Harbour"));
    EXPECT_EQ(after.State.ScavengeLocationStates[0].VisitCount, 2u);
    EXPECT_EQ(after.State.ScavengeLocationStates[0].ScavengeProgress, 0.5f);
    ASSERT_EQ(after.Diary.GetEntryCount(), 2);
    // Comparing with the original entry shows that the event's GUID travels in the save and is not
    // generated anew on load.
    EXPECT_EQ(after.Diary.GetEntry(1)->EventGUID, before.Diary.GetEntry(1)->EventGUID);
    EXPECT_EQ(after.Clock.DayOfWar, 5u);
    EXPECT_EQ(after.Clock.Time.Hours, 14u);
    EXPECT_EQ(after.Clock.Time.Minutes, 30u);
    EXPECT_FALSE(after.Clock.Day);
    // Exact float comparison is right here: the value passes through the save as stored bits, with
    // no arithmetic that could round it.
    EXPECT_EQ(after.Clock.Progress, 0.4f);
    ASSERT_EQ(after.Returns.GetCount(), 1);
    EXPECT_EQ(after.Returns.GetRecord(0).DwellerName, NameString("Marta"));
    EXPECT_EQ(after.Returns.GetRecord(0).ReturnTime, 6.25f);
    EXPECT_TRUE(after.Returns.GetRecord(0).DelayedReturn);
    // The applied systems, written again, hash as a load of the save makes
    // it, and here (no visit types in the configuration to complete the
    // save's with) as the save itself: the load took back every byte of
    // every system.
    EXPECT_EQ(OstrakLiveGameHash(after.Systems()), OstrakLoadedGameHash(save));
    EXPECT_EQ(OstrakLiveGameHash(after.Systems()), OstrakSavedGameHash(save));
    // The profile's stored form adds and loses nothing the hash covers: the save read back hashes
    // as the one it was written from.
    EXPECT_EQ(OstrakSavedGameHash(reread), OstrakSavedGameHash(save));
    // Systems that held another game before the apply hold the saved one
    // after it: nothing is left from before.
    ScratchGame other;
    FillGame(other);
    // With minute 45 instead of 30 and a third diary entry, this game differs from the save both
    // in a value to be overwritten and in an entry that must disappear.
    other.Clock.Time.Minutes = 45;
    other.Diary.LogPlainText(NameString("DailyLog/Third"), NameString("DailyLog/ThirdMessage"));
    // The inner check is EXPECT_TRUE because an ASSERT inside the lambda would leave just the
    // lambda, not the test. The outer check needs the captured log to contain "loaded".
    ASSERT_TRUE(Quiet([&] { EXPECT_TRUE(reread.Apply(other.Systems())); }).find("loaded") != std::string::npos);
    EXPECT_EQ(OstrakLiveGameHash(other.Systems()), OstrakLoadedGameHash(save));

    // A second capture overwrites; nothing accumulates.
    const int diaryBytes = save.DiaryBuffer.Size();
    save.Capture(before.Systems());
    // The game still has its two diary entries, so the length must match the first capture.
    // Appending to the old buffer would have made it longer.
    EXPECT_EQ(save.DiaryBuffer.Size(), diaryBytes);
}

TEST(OstrakSavedGameDataTest, TheHashFollowsEveryBufferAndFlagButNotTheGuid)
{
    ScratchGame game;
    FillGame(game);
    OstrakSavedGameData save;
    Quiet([&] { save.Capture(game.Systems()); });
    EXPECT_EQ(OstrakLiveGameHash(game.Systems()), OstrakSavedGameHash(save));
    // The unchanged stored form from which each case below makes its own copy.
    const std::string stored = BytesOf(save);

    typedef DynArray<uint8_t> OstrakSavedGameData::*Buffer;
    // Pointers to members let one helper name a buffer before the save it belongs to exists. The
    // middle byte is at Size() / 2, which is index 0 for a single byte, so the chosen buffer must
    // not be empty. XOR with 0x01 changes exactly one bit.
    const auto flip = [](Buffer buffer) {
        return [buffer](OstrakSavedGameData& s) { (s.*buffer)[(s.*buffer).Size() / 2] ^= 0x01; };
    };
    // A byte moved from the end of one buffer to the start of the next:
    // the same bytes in a row, told apart only by the lengths.
    const auto shift = [](Buffer from, Buffer to) {
        // For example, the buffers [1 2] and [3] become [1] and [2 3]: joined they read 1 2 3 both
        // times, so a hash over the bytes without their lengths could not tell them apart.
        return [from, to](OstrakSavedGameData& s) {
            // Copied out first, because the Resize that follows drops this byte.
            const uint8_t last = (s.*from)[(s.*from).Size() - 1];
            (s.*from).Resize((s.*from).Size() - 1);
            (s.*to).Insert(0, last);
        };
    };
    const struct
    {
        const char* name;
        // Each lambda has a type of its own, with or without captures; std::function lets them
        // share one table.
        std::function<void(OstrakSavedGameData&)> change;
        // True means the hash must stay equal after the change. The GUID case is the one that
        // expects it.
        bool same;
    } cases[] = {
        {"a new GUID", [](OstrakSavedGameData& s) { s.GUID.Generate(); }, true},
        {"a global state bit", flip(&OstrakSavedGameData::GlobalStateBuffer), false},
        {"a diary bit", flip(&OstrakSavedGameData::DiaryBuffer), false},
        {"a clock bit", flip(&OstrakSavedGameData::CurrentDateTimeBuffer), false},
        {"a return table bit", flip(&OstrakSavedGameData::ScavengeReturnSystemBuffer), false},
        {"a visits bit", flip(&OstrakSavedGameData::VisitSystemBuffer), false},
        {"the unused buffer filled", [](OstrakSavedGameData& s) { s.SpawnInShelterSystemBuffer.Add(0); }, false},
        {"a byte from the diary to the unused buffer",
         shift(&OstrakSavedGameData::DiaryBuffer, &OstrakSavedGameData::SpawnInShelterSystemBuffer), false},
        {"victory", [](OstrakSavedGameData& s) { s.Victory = !s.Victory; }, false},
        {"escaped", [](OstrakSavedGameData& s) { s.Escaped = !s.Escaped; }, false},
        {"the alternate victory", [](OstrakSavedGameData& s) { s.KV1_AlternateVictory = !s.KV1_AlternateVictory; },
         false},
        {"finished", [](OstrakSavedGameData& s) { s.FinishedGame = !s.FinishedGame; }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OstrakSavedGameData changed;
        // A fresh read for each case keeps the changes from adding up.
        ASSERT_EQ(changed.SolidDeserialize(stored.data(), stored.data() + stored.size(), 0), stored.size());
        // Equality before the change is what ties a difference afterwards to that change alone.
        ASSERT_EQ(OstrakSavedGameHash(changed), OstrakSavedGameHash(save));
        c.change(changed);
        // Comparing the outcome of the comparison with `same` covers the cases that must match and
        // those that must differ in one check.
        EXPECT_EQ(OstrakSavedGameHash(changed) == OstrakSavedGameHash(save), c.same);
    }

    // A system changed after the capture no longer hashes as the save.
    game.Clock.Time.Minutes = 31;
    EXPECT_NE(OstrakLiveGameHash(game.Systems()), OstrakSavedGameHash(save));
}

TEST(OstrakSavedGameDataTest, AnEmptyRecordChangesNothingButRunsTheLoadFixUp)
{
    // The parameters are process-wide, so the old value is kept and put back at the end. The
    // checks in between are all EXPECTs, which do not return early, so the last line is reached
    // even when one fails.
    const NameString defaultHome = gOstrakMainParams.HACKDefaultHomeSceneName;
    gOstrakMainParams.HACKDefaultHomeSceneName = NameString("SampleShelter");
    ScratchGame game;
    FillGame(game);
    // This town name is the one the fix-up is expected to replace with the default home scene name
    // set above.
    game.State.TownName = NameString("Central Europe");
    OstrakSavedGameData empty;
    // Empty buffers are skipped, not treated as damage: the apply succeeds and the filled systems
    // keep their contents, as the counts below show.
    EXPECT_TRUE(empty.Apply(game.Systems()));
    EXPECT_EQ(game.State.TownName, NameString("SampleShelter"));
    EXPECT_EQ(game.State.CurrentDay, 5u);
    EXPECT_EQ(game.Diary.GetEntryCount(), 2);
    EXPECT_EQ(game.Clock.DayOfWar, 5u);
    EXPECT_EQ(game.Returns.GetCount(), 1);
    gOstrakMainParams.HACKDefaultHomeSceneName = defaultHome;
}

// Stored entities of `count` records whose data and component lists differ
// in length from record to record (`seed` varies the bytes).
void FillHome(OstrakGlobalState& state, int count, int seed)
{
    // Records are appended to whatever the state holds. The GUIDs are generated, so two homes
    // filled with the same count and seed still differ.
    state.HomeEntities.Empty = false;
    for (int i = 0; i < count; ++i)
    {
        OstrakGameStateEntityState entity;
        entity.GUID.Generate();
        entity.TemplateGUID.Generate();
        entity.Flags = uint32_t(i + seed) & 1u;
        // With seed 1 the lengths for i = 0, 1, 2 are 1, 8 and 15, and for i = 6 the remainder
        // brings 43 down to 3, so long and short records follow each other.
        entity.StateData.Resize((i * 7 + seed) % 40);
        for (int b = 0; b < entity.StateData.Size(); ++b)
            entity.StateData[b] = uint8_t(b + seed);
        // Between 0 and 3 components: with seed 1, record 0 gets one and record 3 gets none, which
        // covers an empty component list as well.
        for (int c = 0; c < (i + seed) % 4; ++c)
        {
            OstrakGameStateCompomenetState component;
            component.StateData.Resize((c * 5 + i + seed) % 24);
            for (int b = 0; b < component.StateData.Size(); ++b)
                component.StateData[b] = uint8_t(b * 3 + c);
            entity.ComponentData.Add(component);
        }
        state.HomeEntities.Entitites.Add(entity);
    }
}

// The stored entities are read over the records a state already holds
// (keeping their storage): the state that comes out is the saved one
// whatever the state held before, more records, fewer or none, and a save
// that does not read leaves no record of the state before behind.
TEST(OstrakSavedGameDataTest, TheHomeReadOverAnotherHomeIsTheSavedOne)
{
    OstrakGlobalState source;
    FillHome(source, 9, 1);
    OstrakSavedGameData save;
    // This overload and the matching Apply take the global state alone, so no other system is
    // needed here.
    save.Capture(source);
    OstrakGlobalState fresh;
    ASSERT_TRUE(save.Apply(fresh));
    const std::string expected = BytesOf(fresh);
    // Ties the reference bytes to the source itself. Without it, the comparisons below would just
    // show that each load gives the same result.
    EXPECT_EQ(expected, BytesOf(source));
    // None, fewer, as many and more than the nine saved records, so the load has to grow the list,
    // keep its length and shrink it.
    for (const int before : {0, 4, 9, 15})
    {
        SCOPED_TRACE(before);
        OstrakGlobalState target;
        // Seed 2 gives other lengths than the saved home: record 0 has 2 data bytes here against 1
        // in the save, so reused storage must be resized as well as overwritten.
        FillHome(target, before, 2);
        ASSERT_TRUE(save.Apply(target));
        EXPECT_EQ(BytesOf(target), expected);
        // Applying again over the state just loaded must change nothing.
        ASSERT_TRUE(save.Apply(target));
        EXPECT_EQ(BytesOf(target), expected);
    }
    // Cut in the middle of the stored entities, which are most of its bytes.
    OstrakSavedGameData damaged;
    damaged.GlobalStateBuffer = save.GlobalStateBuffer;
    damaged.GlobalStateBuffer.Resize(damaged.GlobalStateBuffer.Size() / 2);
    OstrakGlobalState target;
    FillHome(target, 12, 3);
    // The GUIDs are copied out before the apply, since the records themselves are about to be
    // overwritten.
    DynArray<SimpleGUID> before;
    for (const OstrakGameStateEntityState& entity : target.HomeEntities.Entitites)
        before.Add(entity.GUID);
    // Starts as true so that the check below passes just when Apply has really returned false.
    bool applied = true;
    Quiet([&] { applied = damaged.Apply(target); });
    EXPECT_FALSE(applied);
    // Records already read from the damaged save may remain, or none at all; a negative result
    // from Find shows that a remaining one is not from the earlier home.
    for (const OstrakGameStateEntityState& entity : target.HomeEntities.Entitites)
        EXPECT_LT(before.Find(entity.GUID), 0);
}

TEST(OstrakSavedGameDataTest, DamagedBuffersFailTheApplyWithinTheirBounds)
{
    ScratchGame source;
    FillGame(source);
    OstrakSavedGameData good;
    good.Capture(source.Systems());
    const auto chop = [](DynArray<uint8_t>& buffer) { buffer.Resize(buffer.Size() - 1); };
    // All the original bytes are still there, so this fails just because Apply demands that a
    // buffer is consumed to its end.
    const auto grow = [](DynArray<uint8_t>& buffer) { buffer.Add(0); };
    // The length stays the same while the contents turn to 0xFF. A four-byte count at the front
    // would then read as 0xFFFFFFFF, far more records than the bytes can hold.
    const auto junk = [](DynArray<uint8_t>& buffer) {
        for (int i = 0; i < buffer.Size(); ++i)
            buffer[i] = 0xFF;
    };
    // Used for the three systems FillGame leaves as constructed. Their whole buffer becomes one
    // byte of value 7, whatever the capture had put there.
    const auto oneByte = [](DynArray<uint8_t>& buffer) {
        buffer.Reset();
        buffer.Add(7);
    };
    const struct
    {
        const char* name;
        DynArray<uint8_t> OstrakSavedGameData::*buffer;
        std::function<void(DynArray<uint8_t>&)> damage;
    } cases[] = {
        {"global state short", &OstrakSavedGameData::GlobalStateBuffer, chop},
        {"global state with a byte over", &OstrakSavedGameData::GlobalStateBuffer, grow},
        {"diary short", &OstrakSavedGameData::DiaryBuffer, chop},
        {"diary junk", &OstrakSavedGameData::DiaryBuffer, junk},
        {"clock short", &OstrakSavedGameData::CurrentDateTimeBuffer, chop},
        {"clock with a byte over", &OstrakSavedGameData::CurrentDateTimeBuffer, grow},
        {"return table short", &OstrakSavedGameData::ScavengeReturnSystemBuffer, chop},
        {"return table junk", &OstrakSavedGameData::ScavengeReturnSystemBuffer, junk},
        {"attacks with a stray byte", &OstrakSavedGameData::ShelterAttackSystemBuffer, oneByte},
        {"trauma with a stray byte", &OstrakSavedGameData::TraumaSystemBuffer, oneByte},
        {"visits with a stray byte", &OstrakSavedGameData::VisitSystemBuffer, oneByte},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string stored = BytesOf(good);
        OstrakSavedGameData save;
        ASSERT_EQ(save.SolidDeserialize(stored.data(), stored.data() + stored.size(), 0), stored.size());
        // One buffer is damaged per case and the rest stay good, so a single unreadable buffer
        // must be enough to fail the whole apply.
        c.damage(save.*c.buffer);
        // The buffer alone on the heap, so a read past its end is caught.
        ScratchGame target;
        bool applied = true;
        const std::string log = Quiet([&] { applied = save.Apply(target.Systems()); });
        EXPECT_FALSE(applied);
        // The captured log is streamed into the failure message, since Quiet keeps it from
        // reaching the real stderr.
        EXPECT_NE(log.find("does not read"), std::string::npos) << log;
    }
}

TEST(OstrakSavedGameDataTest, RecordsReadAndWriteAsAnIndependentWriterHasThem)
{
    const std::string dir = TestSupport::MakeTempDir("savedgames");
    ASSERT_FALSE(dir.empty());
    // Starts as a failure value, so the first check needs the script run to set it to 0.
    int status = -1;
    TestSupport::RunTestScript("ostrak_saved_games_fixture.py", "records " + dir + "/records", &status);
    ASSERT_EQ(status, 0);
    TestSupport::RunTestScript("ostrak_saved_games_fixture.py", "savedgame 2 " + dir + "/v2", &status);
    ASSERT_EQ(status, 0);
    TestSupport::RunTestScript("ostrak_saved_games_fixture.py", "savedgame 3 " + dir + "/v3", &status);
    ASSERT_EQ(status, 0);
    TestSupport::RunTestScript("ostrak_saved_games_fixture.py", "wrapper1 " + dir + "/w1", &status);
    ASSERT_EQ(status, 0);

    // The profile record: a custom dweller with a non-Latin name, an empty
    // first entry and one saved game.
    const std::string records = TestSupport::ReadFile(dir + "/records");
    // An empty file would make the size comparisons below meaningless, so it is ruled out first.
    ASSERT_FALSE(records.empty());
    {
        OstrakSavedGamesProfileData data;
        ASSERT_EQ(data.SolidDeserialize(records.data(), records.data() + records.size(), 0), records.size());
        ASSERT_EQ(data.CustomDwellers.Dwellers.Size(), 1);
        const OstrakCustomDwellerData& dweller = data.CustomDwellers.Dwellers[0];
        EXPECT_EQ(dweller.ID, -7);
        EXPECT_EQ(dweller.PatternName, NameString("Pattern_Medic"));
        // Ten UTF-16 units for nine characters, because the last one lies outside the 16-bit range
        // and takes a surrogate pair. Size() is therefore compared in units, and memcmp gets twice
        // that, 20 bytes.
        const std::u16string expected = u"\u0396\u03c9\u03ae \u738b\u5c0f\u660e \U0001F600";
        ASSERT_EQ(dweller.DwellerName.Size(), int(expected.size()));
        EXPECT_EQ(std::memcmp(dweller.DwellerName.GetData(), expected.data(), expected.size() * 2), 0);
        EXPECT_EQ(dweller.PortraitTextureData.TextureName, NameString("Portraits/Custom"));
        EXPECT_EQ(dweller.PortraitEyesClosedTextureData.TextureTileData.y, 1.0f);
        ASSERT_EQ(data.Save.Saves.Size(), 2);
        EXPECT_EQ(data.Save.Saves[0], nullptr);
        // GetFirstSave returns the entry at index 0 as it is, null included; it does not move on
        // to the filled entry at index 1.
        EXPECT_EQ(data.GetFirstSave(), nullptr);
        ASSERT_NE(data.Save.Saves[1], nullptr);
        const OstrakSavedGameData& save = *data.Save.Saves[1];
        EXPECT_EQ(save.GlobalStateBuffer.Size(), 1);
        EXPECT_EQ(save.SpawnInShelterSystemBuffer.Size(), 0);
        // The fixture marks buffers with letters, V for visits and T for trauma below, so bytes
        // read into the wrong field show up.
        EXPECT_EQ(save.VisitSystemBuffer[0], 'V');
        EXPECT_TRUE(save.KV1_AlternateVictory);
        EXPECT_EQ(save.GUID.Bytes[0], 0xA0);
        EXPECT_EQ(data.Save.LastTimelineName, NameString("SampleTimeline"));
        // Written back byte for byte: the empty entry is the single byte 0.
        EXPECT_EQ(BytesOf(data), records);
    }

    // A saved game of class version 2 has no alternate victory flag.
    for (const char* file : {"v2", "v3"})
    {
        SCOPED_TRACE(file);
        const std::string bytes = TestSupport::ReadFile(dir + "/" + file);
        OstrakSavedGameData save;
        // Consuming exactly the whole file in both versions shows that the reader neither expects
        // the flag in version 2 nor leaves its byte behind in version 3.
        ASSERT_EQ(save.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
        EXPECT_TRUE(save.Victory);
        EXPECT_TRUE(save.Escaped);
        EXPECT_TRUE(save.FinishedGame);
        // In version 2 the flag keeps its false default, while the three flags above are true in
        // both files.
        EXPECT_EQ(save.KV1_AlternateVictory, std::string(file) == "v3");
        EXPECT_EQ(save.TraumaSystemBuffer[0], 'T');
    }

    // A version-1 wrapper has no timeline name.
    {
        const std::string bytes = TestSupport::ReadFile(dir + "/w1");
        OstrakSavedGamesProfileData data;
        ASSERT_EQ(data.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
        ASSERT_NE(data.GetFirstSave(), nullptr);
        EXPECT_TRUE(data.Save.LastTimelineName.IsEmpty());
    }
    TestSupport::RemoveTree(dir);
}
}  // namespace
