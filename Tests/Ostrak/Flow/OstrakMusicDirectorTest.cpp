// The music and ambience director against a recording sound output and a
// clock the test moves: tags and variants, the choice by group priority, the
// fades along the groups' curves, secondary ambience and the mixer channel
// fades.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Ostrak/Flow/OstrakSoundGroupsParams.h"

namespace
{
// The director takes its clock as a plain function pointer, so the time has to live outside the
// fixture. It keeps its value between tests, which is why SetUp sets it again.
double gNow = 0.0;
double TestClock() { return gNow; }

// Stands in for the sound engine: it plays nothing, hands out voice numbers and writes each call
// as one text line. Entries and files draw on the same counter from 100, so a test can tell from
// the number alone whether a sound was started anew or an old voice was reused.
class RecordingOutput : public OstrakMusicDirectorOutput
{
public:
    uint32_t PlayEntry(const NameString& entry, Entity*, uint32_t channel, const DynArray<NameString>*) override
    {
        const uint32_t voice = NextVoice++;
        Log("play %s %u -> %u", entry.GetTextSafe(), channel, voice);
        return voice;
    }
    void PauseVoice(uint32_t voice, Entity*, float fade) override { Log("pause %u %g", voice, fade); }
    void ResumeVoice(uint32_t voice, Entity*, float fade) override { Log("resume %u %g", voice, fade); }
    // The last volume is kept for each voice, while the text line is optional, so that the volume
    // updates of a fade don't crowd the recorded calls. The voice indexes Volumes directly and
    // must stay below 256, which leaves room for 156 voices after the first number.
    void SetVoiceVolume(uint32_t voice, Entity*, float volume, float) override
    {
        Volumes[voice] = volume;
        if (LogVolumes)
            Log("volume %u %g", voice, volume);
    }
    void StopVoice(uint32_t voice, Entity*, float fade) override { Log("stop %u %g", voice, fade); }
    void SetChannelVolume(uint32_t channel, float volume, float fade) override
    {
        Log("channel %u %g %g", channel, volume, fade);
    }
    uint32_t PlayFile(const char* file, const SoundParamWrapper& p) override
    {
        const uint32_t voice = NextVoice++;
        Log("file %s flags %u class %u channel %u loops %d volume %g -> %u", file, p.Flags, p.Class, p.Channel,
            int32_t(p.LoopCount), p.Volume, voice);
        return voice;
    }
    // Compares whole lines, so an expected text must match the %g output: a fade of 0.0f reads "0"
    // and a half reads "0.5".
    bool Has(const std::string& line) const
    {
        for (const std::string& l : Lines)
            if (l == line)
                return true;
        return false;
    }
    template <class... A>
    void Log(const char* format, A... a)
    {
        // Longer lines are cut at 127 characters, and an expected text beyond that length would
        // never match.
        char line[128];
        std::snprintf(line, sizeof(line), format, a...);
        Lines.push_back(line);
    }
    std::vector<std::string> Lines;
    float Volumes[256] = {};
    uint32_t NextVoice = 100;
    bool LogVolumes = false;
};

// Both fades share one curve: X rises from 0 to 1 and Y falls from 1 to 0 over fadeSeconds. With 1
// second, a quarter of a second in gives 0.25 for the incoming entry and 0.75 for the outgoing
// one.
OstrakSoundGroupsParamsEntry* Group(const char* name, uint32_t priority, bool accepts, float fadeSeconds)
{
    auto* group = new OstrakSoundGroupsParamsEntry();
    group->Name = NameString(name);
    group->Priority = priority;
    group->AcceptSecondaryAmbients = accepts;
    // Clearing all three arrays leaves the two keys below as the only ones, whatever the
    // constructor put there.
    group->FadeCurves.Keys.Reset();
    group->FadeCurves.KeyTimes.Reset();
    group->FadeCurves.KeyFlags.Reset();
    group->FadeCurves.AddKey(Vector(0, 1, 0, 0), -1, 0.0f);
    group->FadeCurves.AddKey(Vector(1, 0, 0, 0), -1, fadeSeconds);
    return group;
}

// A sound entry whose lists are {group, required tag or none}.
void AddEntry(const char* name, std::initializer_list<std::pair<const char*, const char*>> lists, float volume = 1.0f)
{
    SoundEntryParams params;
    params.Volume = volume;
    for (const auto& l : lists)
    {
        SoundEntrySoundList list;
        list.Group = NameString(l.first);
        // A null tag leaves Tags empty, and such a list is chosen without any tag being active.
        if (l.second)
            list.Tags.Add(NameString(l.second));
        list.Sounds.Add(NameString((std::string(l.first) + ".wav").c_str()));
        params.Lists.Add(list);
    }
    // ASSERT_TRUE returns only from this helper, so after a failed registration the calling SetUp
    // still runs on.
    ASSERT_TRUE(gSoundEntriesContainer.AddSoundEntry(name, &params));
}

class OstrakMusicDirectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every time in the tests counts from this start: a tick at 11.0 is one second after
        // SetUp.
        gNow = 10.0;
        Groups.Groups.Add(Group("Shelter", OSTRAK_SOUND_GROUP_LOW, true, 1.0f));
        Groups.Groups.Add(Group("Cellar", OSTRAK_SOUND_GROUP_LOW, true, 1.0f));
        // Differs from the others in three ways the tests rely on: it outranks them, it refuses
        // secondary ambience, and its fades last half a second.
        Groups.Groups.Add(Group("Night", OSTRAK_SOUND_GROUP_HIGH, false, 0.5f));
        // Its 4 second curve times the fade after StopAmbience as well as the radio's own level,
        // so two seconds mean half volume in those tests.
        Groups.Groups.Add(Group("RADIO", OSTRAK_SOUND_GROUP_MEDIUM, true, 4.0f));
        // The untagged Shelter list would fit with "night" active too, yet the Night list in front
        // of it is the one the tests expect then. Keep the tagged list first.
        AddEntry("Amb_Shelter", {{"Night", "night"}, {"Shelter", nullptr}}, 0.5f);
        AddEntry("Amb_Cellar", {{"Cellar", nullptr}});
        // No test adds the tag "never", so this entry finds no list at all.
        AddEntry("Amb_Nowhere", {{"Nowhere", "never"}});
        AddEntry("Hum", {{"Hum", nullptr}});
        Director.SetClock(&TestClock);
        Director.SetSoundGroups(&Groups);
        Director.SetOutput(&Out);
    }
    // The container is global, so entries left in it would still be there when the next test
    // registers the same names.
    void TearDown() override { gSoundEntriesContainer.RemoveAllSoundEntries(); }
    // Ticks at the given time, with the console's lines swallowed.
    std::string TickAt(double t)
    {
        // The clock must move before Tick, which reads it. The flush must come before the capture
        // ends, so that console lines still waiting land in the returned string.
        gNow = t;
        testing::internal::CaptureStderr();
        Director.Tick();
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }
    // Refers into the director's own array, and a tick may add or remove entries there. The tests
    // therefore ask again after each step and don't hold on to the result.
    const OstrakMusicDirector::AmbienceEntry& Main(int i) const { return Director.GetMainEntries()[i]; }
    // State carries flags such as OSTRAK_AMBIENCE_DISCARD beside the fade phase, so comparing it
    // unmasked would fail as soon as a flag is set.
    static uint32_t Fade(const OstrakMusicDirector::AmbienceEntry& e) { return e.State & OSTRAK_AMBIENCE_FADE_MASK; }

    // Members are destroyed in reverse order, so the director goes first, while the groups and the
    // output it points to still exist. Keep it last.
    OstrakSoundGroupsParams Groups;
    RecordingOutput Out;
    OstrakMusicDirector Director;
};
}  // namespace

TEST_F(OstrakMusicDirectorTest, TheSameEntryAndTagRefreshesInsteadOfAdding)
{
    Director.AddAmbience(NameString("Amb_Shelter"));
    ASSERT_EQ(Director.GetMainEntries().Size(), 1);
    // The sequence number orders entries by age. A refresh raises it without adding an entry, and
    // that is what lets a refreshed ambience win again among equal priorities.
    const uint32_t first = Main(0).Sequence;
    EXPECT_EQ(Main(0).Variant, NameString("Shelter"));
    // List 0 asks for "night", which isn't active, so the choice falls to list 1.
    EXPECT_EQ(Main(0).VariantIndex, 1);
    EXPECT_EQ(Main(0).EntryVolume, 0.5f);
    Director.AddAmbience(NameString("Amb_Shelter"));
    ASSERT_EQ(Director.GetMainEntries().Size(), 1);
    EXPECT_GT(Main(0).Sequence, first);
    // The entry's own tag chooses another list: a second entry.
    Director.AddAmbience(NameString("Amb_Shelter"), NameString("night"));
    ASSERT_EQ(Director.GetMainEntries().Size(), 2);
    EXPECT_EQ(Main(1).Variant, NameString("Night"));
    EXPECT_TRUE(Director.GetActiveTags().IsEmpty());  // the choice's tag went again
    // An empty name is ignored, and the count stays at two.
    Director.AddAmbience(NameString());
    EXPECT_EQ(Director.GetMainEntries().Size(), 2);
}

TEST_F(OstrakMusicDirectorTest, EqualPriorityPlaysTheNewestAndTheOtherFadesOut)
{
    Director.AddAmbience(NameString("Amb_Shelter"));
    TickAt(10.0);
    EXPECT_TRUE(Out.Has("play Amb_Shelter 2 -> 100"));
    EXPECT_EQ(Director.GetCurrentGroup(), NameString("Shelter"));
    TickAt(11.0);
    EXPECT_EQ(Fade(Main(0)), uint32_t(OSTRAK_AMBIENCE_FULL));

    Director.AddAmbience(NameString("Amb_Cellar"));  // same priority, newer
    // The clock stands still here on purpose: the tick that makes the choice is also the zero
    // point of the fades. The levels at 11.25 are then exactly a quarter of the way along the 1
    // second curve.
    TickAt(11.0);
    EXPECT_TRUE(Out.Has("play Amb_Cellar 2 -> 101"));
    EXPECT_EQ(Fade(Main(0)), uint32_t(OSTRAK_AMBIENCE_FADING_OUT));
    EXPECT_EQ(Fade(Main(1)), uint32_t(OSTRAK_AMBIENCE_FADING_IN));
    TickAt(11.25);
    EXPECT_NEAR(Main(0).Level, 0.75f, 1e-5);
    // The output gets 0.75 * 0.5 = 0.375, while Level itself stays free of the entry's volume.
    EXPECT_NEAR(Out.Volumes[100], 0.75f * 0.5f, 1e-5);  // level times the entry's volume
    EXPECT_NEAR(Main(1).Level, 0.25f, 1e-5);
    TickAt(12.0);
    EXPECT_EQ(Fade(Main(0)), uint32_t(OSTRAK_AMBIENCE_SILENT));
    // An entry that merely lost the choice is paused when it falls silent and keeps its voice,
    // which is what makes the resume further down possible.
    EXPECT_TRUE(Out.Has("pause 100 0"));
    EXPECT_EQ(Fade(Main(1)), uint32_t(OSTRAK_AMBIENCE_FULL));

    // Refreshing the first makes it the newest: it resumes, not restarts.
    Director.AddAmbience(NameString("Amb_Shelter"));
    // The first tick switches the choice at 12.0, and the second finds the fade half done at 12.5.
    TickAt(12.0);
    TickAt(12.5);
    EXPECT_TRUE(Out.Has("resume 100 0"));
    EXPECT_FALSE(Out.Has("play Amb_Shelter 2 -> 102"));
    EXPECT_NEAR(Main(0).Level, 0.5f, 1e-5);
    // An entry that matches no list never plays.
    Director.AddAmbience(NameString("Amb_Nowhere"));
    TickAt(13.0);
    EXPECT_EQ(Director.GetMainEntries()[2].VariantIndex, -1);
    // Two plays have moved the counter from 100 to 102. A third play, of any entry, would show
    // here.
    EXPECT_EQ(Out.NextVoice, 102u);
}

TEST_F(OstrakMusicDirectorTest, ATagChangeFadesTheOldVariantOutAndTheNewIn)
{
    Director.AddAmbience(NameString("Amb_Shelter"));
    TickAt(10.0);
    TickAt(11.0);
    Director.AddTag(NameString("night"));
    Director.AddTag(NameString("night"));  // counted: no second change
    EXPECT_EQ(Director.GetTagCount(NameString("night")), 2);
    EXPECT_EQ(ActiveSoundTags.Size(), 1);
    TickAt(11.0);
    ASSERT_EQ(Director.GetMainEntries().Size(), 2);
    // The discard flag separates a replaced variant from an entry that only lost the choice: once
    // silent it is stopped and removed, not paused for later.
    EXPECT_EQ(Main(0).State, uint32_t(OSTRAK_AMBIENCE_FADING_OUT | OSTRAK_AMBIENCE_DISCARD));
    EXPECT_EQ(Main(1).Variant, NameString("Night"));
    EXPECT_EQ(Fade(Main(1)), uint32_t(OSTRAK_AMBIENCE_FADING_IN));
    EXPECT_EQ(Director.GetCurrentGroup(), NameString("Night"));
    EXPECT_TRUE(Out.Has("play Amb_Shelter 2 -> 101"));
    // The Night group's half-second curves: the old variant is gone after it.
    TickAt(11.5);
    ASSERT_EQ(Director.GetMainEntries().Size(), 1);
    EXPECT_TRUE(Out.Has("stop 100 0"));
    // The old variant's removal has moved the Night entry from index 1 to index 0.
    EXPECT_EQ(Fade(Main(0)), uint32_t(OSTRAK_AMBIENCE_FULL));

    // Removing a tag that was never added must leave the others alone. "night" was added twice, so
    // its first removal takes the count to 1 and the tag stays active; the second one ends it.
    Director.RemoveTag(NameString("nothing"));
    Director.RemoveTag(NameString("night"));
    EXPECT_EQ(ActiveSoundTags.Size(), 1);
    Director.RemoveTag(NameString("night"));
    EXPECT_EQ(ActiveSoundTags.Size(), 0);
    TickAt(11.5);
    ASSERT_EQ(Director.GetMainEntries().Size(), 2);
    EXPECT_EQ(Main(1).Variant, NameString("Shelter"));
}

TEST_F(OstrakMusicDirectorTest, StopAmbienceFadesAlongTheRadioCurveAndRemovesSilentEntries)
{
    Director.AddAmbience(NameString("Amb_Cellar"));
    TickAt(10.0);
    TickAt(11.0);
    // Added at 11.0 under the accepting Cellar group with its 1 second curve, so it has reached
    // full level by the tick at 12.0.
    const int32_t hum = Director.AddSecondaryAmbience(NameString("Hum"), nullptr);
    TickAt(12.0);
    Director.StopAmbience();
    // The entry no longer counts as present from the moment of the call, although it stays in the
    // list until its fade ends.
    EXPECT_FALSE(Director.HasAmbience(NameString("Amb_Cellar")));
    TickAt(12.0);  // the choice finds nobody: both clocks restart here
    EXPECT_EQ(Director.GetCurrentGroup(), NameString("RADIO"));
    // Two of the RADIO curve's 4 seconds have passed, which gives 0.5 for main and secondary
    // ambience alike; at 16.0 both are silent and removed.
    TickAt(14.0);
    EXPECT_NEAR(Main(0).Level, 0.5f, 1e-5);
    EXPECT_NEAR(Director.GetSecondaryEntries()[0].Level, 0.5f, 1e-5);
    TickAt(16.0);
    EXPECT_TRUE(Director.GetMainEntries().IsEmpty());
    EXPECT_TRUE(Director.GetSecondaryEntries().IsEmpty());
    EXPECT_TRUE(Out.Has("stop 100 0"));
    EXPECT_TRUE(Out.Has("stop " + std::to_string(hum) + " 0"));
}

TEST_F(OstrakMusicDirectorTest, SecondaryAmbienceUnderANonAcceptingGroupStaysSilent)
{
    Director.AddAmbience(NameString("Amb_Shelter"), NameString("night"));
    TickAt(10.0);
    ASSERT_EQ(Director.GetCurrentGroup(), NameString("Night"));
    // Volumes starts out as zeros, so a stored 0 would prove nothing. Only the logged line shows
    // that the volume was really set.
    Out.LogVolumes = true;
    const int32_t voice = Director.AddSecondaryAmbience(NameString("Hum"), nullptr);
    EXPECT_TRUE(Out.Has("volume " + std::to_string(voice) + " 0"));
    ASSERT_EQ(Director.GetSecondaryEntries().Size(), 1);
    EXPECT_EQ(Fade(Director.GetSecondaryEntries()[0]), uint32_t(OSTRAK_AMBIENCE_SILENT));
    // Channel 1 follows the group's fade-out curve.
    TickAt(10.25);
    EXPECT_NEAR(Director.GetChannelScale(1), 0.5f, 1e-5);
    TickAt(11.0);
    EXPECT_EQ(Director.GetChannelScale(1), 0.0f);
    EXPECT_EQ(Director.GetSecondaryEntries()[0].Level, 0.0f);
    // An empty name starts no voice and returns -1.
    EXPECT_EQ(Director.AddSecondaryAmbience(NameString(), nullptr), -1);
    Director.RemoveSecondaryAmbience(voice);
    EXPECT_TRUE(Director.GetSecondaryEntries().IsEmpty());

    // Under an accepting group a new one fades in.
    Director.FadeOutAmbience(NameString("Amb_Shelter"));
    // Cellar has the lower priority, yet it becomes the current group: an entry told to fade out
    // no longer takes part in the choice.
    Director.AddAmbience(NameString("Amb_Cellar"));
    TickAt(11.0);
    ASSERT_EQ(Director.GetCurrentGroup(), NameString("Cellar"));
    Director.AddSecondaryAmbience(NameString("Hum"), nullptr);
    EXPECT_EQ(Fade(Director.GetSecondaryEntries()[0]), uint32_t(OSTRAK_AMBIENCE_FADING_IN));
}

TEST_F(OstrakMusicDirectorTest, AChannelFadeStartsFromThePreviousTarget)
{
    Director.SetChannelFade(6, 0.5f, 2.0f);
    gNow = 11.0;
    // After one of two seconds the fade from 1 to 0.5 has reached 0.75, but the new fade starts
    // from the old target. Hence "channel 6 0.5 0", which jumps there, followed by "channel 6 1
    // 2".
    Director.SetChannelFade(6, 1.0f, 2.0f);
    // With no duration there is nothing to fade from, so a single line sets the target directly.
    Director.SetChannelFade(3, 0.25f, 0.0f);
    // Neither this channel nor uint32_t(-1) leaves a line in the expected list: numbers out of
    // range are dropped.
    Director.SetChannelFade(8, 0.1f, 1.0f);
    Director.SetChannelFade(uint32_t(-1), 0.1f, 1.0f);
    const std::vector<std::string> expected = {"channel 6 1 0", "channel 6 0.5 2", "channel 6 0.5 0", "channel 6 1 2",
                                               "channel 3 0.25 0"};
    EXPECT_EQ(Out.Lines, expected);
    EXPECT_EQ(Director.GetChannelTarget(6), 1.0f);
    // Applied again half-way: the level reached and the rest of the fade.
    Out.Lines.clear();
    gNow = 12.0;
    // The fade ran from 0.5 at 11.0 towards 1 over 2 seconds. At 12.0 that makes 0.75, with 1
    // second left.
    Director.ApplyChannelFade(6);
    EXPECT_EQ(Out.Lines, (std::vector<std::string>{"channel 6 0.75 0", "channel 6 1 1"}));
}

TEST_F(OstrakMusicDirectorTest, AGroupMissingFromTheConfigurationIsReportedAndNeverChosen)
{
    AddEntry("Amb_Lost", {{"Lost", nullptr}});
    Director.AddAmbience(NameString("Amb_Lost"));
    const std::string log = TickAt(10.0);
    // The console text is compared literally, so the message and this string have to change
    // together.
    EXPECT_NE(log.find("Group with nam Lost don't exist"), std::string::npos) << log;
    EXPECT_TRUE(Director.GetCurrentGroup().IsEmpty());
    EXPECT_EQ(Out.NextVoice, 100u);
}

namespace
{
// The radio: one station from 0.4 to 0.6 whose broadcast airs from day 1
// with a 3 s delay, its noise elsewhere.
class OstrakMusicDirectorRadioTest : public OstrakMusicDirectorTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it connects the director to Groups, and the radio's
        // additions build on that. The globals are saved before anything below overwrites them.
        OstrakMusicDirectorTest::SetUp();
        SavedChannels = gOstrakRadioConfig.FmChannels;
        SavedTimeline = gOstrakGlobalState.GameSetup.Info.TimelineName;
        SavedDay = gOstrakGlobalState.CurrentDay;
        Groups.Groups.Add(Group("Station", OSTRAK_SOUND_GROUP_LOW, true, 1.0f));
        // StartRadio brings this entry in as an ambience of its own, so the radio takes two
        // voices: the station's first, then this one.
        AddEntry("RADIO", {{"RADIO", nullptr}});
        AddEntry("Broadcast", {{"Station", nullptr}}, 0.8f);
        AddEntry("Noise", {{"Station", nullptr}});
        OstrakRadioChannel channel;
        channel.Name = NameString("Alpha");
        // The four frequencies must rise in order: silent up to 0.3, rising to full at 0.4, full
        // until 0.6 and silent again from 0.7.
        channel.FadeInBeginFrequency = 0.3f;
        channel.FadeInEndFrequency = 0.4f;
        channel.FadeOutBeginFrequency = 0.6f;
        channel.FadeOutEndFrequency = 0.7f;
        channel.DelayTime = 3.0f;
        channel.NoiseSoundTableEntryName = NameString("Noise");
        OstrakRadioTimeline timeline;
        timeline.Timeline = NameString("Story");
        OstrakRadioEvent event;
        event.StartDay = 1;
        event.EndDay = 0;  // open-ended
        event.SoundTableEntryName = NameString("Broadcast");
        timeline.Events.Add(event);
        channel.Timelines.Add(timeline);
        gOstrakRadioConfig.FmChannels.Reset();
        gOstrakRadioConfig.FmChannels.Add(channel);
        gOstrakGlobalState.GameSetup.Info.TimelineName = NameString("Story");
        // Day 4 lies inside the open-ended broadcast, so tests that leave the day alone hear
        // "Broadcast" and not "Noise".
        gOstrakGlobalState.CurrentDay = 4;
    }
    void TearDown() override
    {
        gOstrakRadioConfig.FmChannels = SavedChannels;
        gOstrakGlobalState.GameSetup.Info.TimelineName = SavedTimeline;
        gOstrakGlobalState.CurrentDay = SavedDay;
        OstrakMusicDirectorTest::TearDown();
    }
    // On, tuned to the broadcast on the FM band, fully faded in at 14 s.
    void ListenFully()
    {
        Director.StartRadio(nullptr);
        Director.SetRadioChannel(0);
        // The radio volume serves as the tuning position here, and 0.5 lies in the middle of the
        // station's full range.
        Director.SetRadioVolume(0.5f);
        // The radio was started at 10.0 and follows the 4 second RADIO curve, so it is half in at
        // 12.0 and fully on at 14.0.
        TickAt(12.0);
        EXPECT_NEAR(Director.GetRadioLevel(), 0.5f, 1e-5);
        TickAt(14.0);
        EXPECT_EQ(Director.GetRadioState(), uint32_t(OSTRAK_RADIO_ON));
    }

    DynArray<OstrakRadioChannel> SavedChannels;
    NameString SavedTimeline;
    uint32_t SavedDay = 0;
};
}  // namespace

TEST_F(OstrakMusicDirectorRadioTest, ClosingDuringTodaysBroadcastKeepsFullLevelForTheDelay)
{
    ListenFully();
    ASSERT_EQ(Director.GetFmStations().Size(), 1);
    EXPECT_EQ(Director.GetFmStations()[0].SoundEntry, NameString("Broadcast"));
    const int32_t voice = Director.GetFmStations()[0].Voice;
    EXPECT_TRUE(Out.Has("play Broadcast 2 -> " + std::to_string(voice)));
    EXPECT_NEAR(Out.Volumes[voice], 0.8f, 1e-6);

    // Called without an argument, this closes the radio. The time is 14.0, so the station's 3
    // second delay holds the level until 17.0.
    Director.SetRadioMode();
    TickAt(16.5);
    EXPECT_EQ(Director.GetRadioLevel(), 1.0f);
    TickAt(17.0);  // the delay is over: the fade-out starts now
    EXPECT_EQ(Director.GetRadioLevel(), 1.0f);
    TickAt(19.0);
    EXPECT_NEAR(Director.GetRadioLevel(), 0.5f, 1e-5);
    // The radio's level scales the entry's volume: 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(Out.Volumes[voice], 0.4f, 1e-5);
    TickAt(21.0);
    EXPECT_EQ(Director.GetRadioState(), uint32_t(OSTRAK_RADIO_OFF));
    EXPECT_EQ(Out.Volumes[voice], 0.0f);
}

TEST_F(OstrakMusicDirectorRadioTest, StoppingTheAmbienceEndsTheClosedRadiosDelay)
{
    ListenFully();
    Director.SetRadioMode();
    // Without this call the delay would hold the level at 1 until 17.0. Instead the fade starts at
    // 14.0 and is half done at 16.0.
    Director.StopAmbience();
    TickAt(16.0);
    EXPECT_NEAR(Director.GetRadioLevel(), 0.5f, 1e-5);
}

TEST_F(OstrakMusicDirectorRadioTest, APausingVoiceFadesTheRadioOutAtOnce)
{
    ListenFully();
    // The number is arbitrary and belongs to no recorded voice. It has to be registered before the
    // radio closes, because the closing is what skips the delay.
    Director.AddMusicPausingVoice(55);
    Director.SetRadioMode();
    TickAt(16.0);
    EXPECT_NEAR(Director.GetRadioLevel(), 0.5f, 1e-5);
    // Channel 3 (the guitar) rises as the radio falls.
    EXPECT_NEAR(Director.GetChannelScale(3), 0.5f, 1e-5);
    Director.RemoveMusicPausingVoice(55);
}

TEST_F(OstrakMusicDirectorRadioTest, TheAmBandSilencesEveryStationAndTuningFadesTheEdges)
{
    Director.StartRadio(nullptr);  // the AM band is selected at first
    Director.SetRadioVolume(0.5f);
    TickAt(14.0);
    EXPECT_TRUE(Out.Has("play Broadcast 2 -> 100"));  // started, but silent
    EXPECT_EQ(Out.Volumes[100], 0.0f);
    // Changing the band reaches the voice at once, without a tick in between.
    Director.SetRadioChannel(0);
    EXPECT_NEAR(Out.Volumes[100], 0.8f, 1e-6);
    // On the edges the level is linear: 0.35 gives (0.35 - 0.3) / 0.1 = 0.5, and 0.65 gives (0.7 -
    // 0.65) / 0.1 = 0.5. The bounds 0.4 and 0.6 still count as full.
    const struct { float Tuning, Level; } table[] = {
        {0.4f, 1.0f}, {0.35f, 0.5f}, {0.6f, 1.0f}, {0.65f, 0.5f}, {0.7f, 0.0f}, {0.2f, 0.0f}};
    for (const auto& row : table)
    {
        Director.SetRadioVolume(row.Tuning);
        EXPECT_NEAR(Director.GetFmStations()[0].Level, row.Level, 1e-4) << row.Tuning;
    }
    EXPECT_EQ(Out.NextVoice, 102u);  // tuning away never stops or restarts the voice (101: the RADIO ambience)
    Director.SetRadioChannel(1);
    EXPECT_EQ(Out.Volumes[100], 0.0f);
}

TEST_F(OstrakMusicDirectorRadioTest, StopAllSilencesEverythingAndRebuildsTheStationsNextTime)
{
    ListenFully();
    Director.AddAmbience(NameString("Amb_Cellar"));
    TickAt(14.0);
    Director.StopAll();
    EXPECT_TRUE(Director.GetMainEntries().IsEmpty());
    EXPECT_TRUE(Director.GetFmStations().IsEmpty());
    EXPECT_TRUE(Out.Has("stop 100 0"));
    // Voice 100 is the station and 101 the RADIO ambience.
    EXPECT_TRUE(Out.Has("stop 101 0"));
    // The mask drops the extra flags. StopAll leaves the radio's state fading out and not yet off,
    // although its voices have been stopped.
    EXPECT_EQ(Director.GetRadioState() & OSTRAK_RADIO_STATE_MASK, uint32_t(OSTRAK_RADIO_FADING_OUT));
    Director.StartRadio(nullptr);
    EXPECT_EQ(Director.GetFmStations().Size(), 1);
}

TEST(OstrakMusicDirectorMusicTest, HistoryKeepsTheNewest23AndLimitsRepeats)
{
    DynArray<NameString> history;
    for (int i = 0; i < 30; ++i)
        OstrakMusicDirector::RecordPick(NameString(("Tune" + std::to_string(i)).c_str()), history);
    ASSERT_EQ(history.Size(), 23);
    // Of 30 picks the oldest seven, Tune0 to Tune6, are dropped from the front. Index 0 is always
    // the oldest pick kept.
    EXPECT_EQ(history[0], NameString("Tune7"));
    EXPECT_EQ(history[22], NameString("Tune29"));

    // "Last played" 3 and limit 0: the two newest picks are barred.
    EXPECT_FALSE(OstrakMusicDirector::IsAllowedByHistory(NameString("Tune29"), 0, 3, history));
    EXPECT_FALSE(OstrakMusicDirector::IsAllowedByHistory(NameString("Tune28"), 0, 3, history));
    // A window of 3 covers the pick about to be made and the two before it, so Tune27, third from
    // the end, is already free.
    EXPECT_TRUE(OstrakMusicDirector::IsAllowedByHistory(NameString("Tune27"), 0, 3, history));
    // The limit is how many times the tune may already stand in the window: Tune29 is there once,
    // which 1 allows and 0 doesn't.
    EXPECT_TRUE(OstrakMusicDirector::IsAllowedByHistory(NameString("Tune29"), 1, 3, history));
    // A window below 2 or an empty history: only a negative limit bars.
    EXPECT_TRUE(OstrakMusicDirector::IsAllowedByHistory(NameString("Tune29"), 0, 1, history));
    // A window of 1 looks at no earlier pick, so the count is 0. That passes a limit of 0 but not
    // one of -1.
    EXPECT_FALSE(OstrakMusicDirector::IsAllowedByHistory(NameString("Tune29"), -1, 1, history));
    EXPECT_TRUE(OstrakMusicDirector::IsAllowedByHistory(NameString("X"), 0, 5, DynArray<NameString>()));
}

TEST_F(OstrakMusicDirectorTest, MusicStartsStreamedOnTheMusicChannelAndTheChoiceAvoidsRepeats)
{
    // The sound parameters are global, so both lists are copied here and put back at the end of
    // the test.
    const DynArray<OstrakMusicParamsEntry> savedMusic = gOstrakSoundParams.Music;
    const DynArray<NameString> savedDefault = gOstrakSoundParams.ShelterDefaultMusicEntries;
    OstrakMusicParamsEntry a;
    a.Name = NameString("Calm");
    a.FileName = NameString("calm.ogg");
    a.Volume = 0.6f;
    a.LastPlayed = 2;
    // Copies everything set so far, including LastPlayed and the volume; only the names and the
    // looping differ.
    OstrakMusicParamsEntry b = a;
    b.Name = NameString("Tense");
    b.FileName = NameString("tense.ogg");
    b.Loop = false;
    gOstrakSoundParams.Music.Reset();
    gOstrakSoundParams.Music.Add(a);
    gOstrakSoundParams.Music.Add(b);

    // An unknown name uses up no voice: the next entry still gets 100.
    EXPECT_EQ(Director.PlayMusicEntry(NameString("Missing")), -1);
    EXPECT_EQ(Director.PlayMusicEntry(NameString("Calm")), 100);
    EXPECT_TRUE(Out.Has("file calm.ogg flags 5 class 1 channel 6 loops -1 volume 0.6 -> 100"));
    EXPECT_EQ(Director.PlayMusicEntry(NameString("Tense")), 101);
    // An entry that doesn't loop leaves the wrapper's LoopCount untouched, so the expected number
    // is taken from a fresh SoundParamWrapper and not written out.
    EXPECT_NE(Out.Lines.back().find("loops " + std::to_string(int32_t(SoundParamWrapper().LoopCount)) + " "),
              std::string::npos)
        << Out.Lines.back();

    // With "Last played" 2 and limit 0 the same tune never comes twice in a row.
    gOstrakSoundParams.ShelterDefaultMusicEntries.Reset();
    gOstrakSoundParams.ShelterDefaultMusicEntries.Add(NameString("Calm"));
    gOstrakSoundParams.ShelterDefaultMusicEntries.Add(NameString("Tense"));
    // Listed without a music entry of that name. The choice has to pass over it, since all six
    // picks must return a voice.
    gOstrakSoundParams.ShelterDefaultMusicEntries.Add(NameString("Missing"));
    // A fixed seed makes choices drawn from std::rand repeat from run to run.
    std::srand(7);
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(Director.PickShelterMusic(), 0);
    const DynArray<NameString>& history = Director.GetShelterMusicHistory();
    // Only the six picks are counted; the two direct PlayMusicEntry calls above left no trace in
    // the history.
    ASSERT_EQ(history.Size(), 6);
    // With two playable tunes and the newest one barred each time, the picks have to alternate.
    for (int i = 1; i < history.Size(); ++i)
        EXPECT_FALSE(history[i] == history[i - 1]) << i;

    // Pausing voices pause and resume the music once.
    Out.Lines.clear();
    const int32_t music = Director.GetMusicVoice();
    Director.AddMusicPausingVoice(9);
    // Pausing voices form a set and are not counted as tags are: adding 9 twice pauses once, and a
    // single removal resumes.
    Director.AddMusicPausingVoice(9);
    Director.RemoveMusicPausingVoice(9);
    EXPECT_EQ(Out.Lines, (std::vector<std::string>{"pause " + std::to_string(music) + " 1",
                                                    "resume " + std::to_string(music) + " 1"}));
    gOstrakSoundParams.Music = savedMusic;
    gOstrakSoundParams.ShelterDefaultMusicEntries = savedDefault;
}

TEST_F(OstrakMusicDirectorRadioTest, StationsTakeTheBroadcastOnlyWithinItsDays)
{
    // Refers into the global configuration, so each row edits what the director will read.
    // TearDown puts the saved channels back.
    OstrakRadioEvent& event = gOstrakRadioConfig.FmChannels[0].Timelines[0].Events[0];
    const struct { int32_t Start, End; uint32_t Day; const char* Entry; float Delay; } table[] = {
        {1, 0, 40, "Broadcast", 3.0f},  // no end day: open-ended
        {1, 4, 4, "Broadcast", 3.0f},   // the end day itself
        {1, 3, 4, "Noise", 0.0f},       // over
        {5, 0, 4, "Noise", 0.0f},       // not yet
    };
    for (const auto& row : table)
    {
        event.StartDay = row.Start;
        event.EndDay = row.End;
        gOstrakGlobalState.CurrentDay = row.Day;
        // The stations are built when the radio is turned on and then kept. Without StopAll the
        // first row's station would still be there for the later ones.
        Director.StopAll();  // the next turn-on rebuilds
        Director.StartRadio(nullptr);
        ASSERT_EQ(Director.GetFmStations().Size(), 1);
        EXPECT_EQ(Director.GetFmStations()[0].SoundEntry, NameString(row.Entry)) << row.Start << " " << row.End;
        // The channel's DelayTime of 3 applies only while a broadcast is on; a station playing its
        // noise gets 0 and fades as soon as the radio closes.
        EXPECT_EQ(Director.GetFmStations()[0].CloseDelay, row.Delay) << row.Start << " " << row.End;
    }
}
