// The sound configuration file from an independent writer: lookups, the
// music defaults and the resource report.
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Support/TestFiles.h"

// Runs the whole life of the configuration in order: the script writes it, it is mounted and
// loaded, looked up by name, asked for its resource names and cleared. The script and mount steps
// are fatal on failure, because everything after them reads that file.
TEST(OstrakSoundParamsTest, TheFileLoadsWithLookupsAndTheResourceReport)
{
    const std::string root = TestSupport::MakeTempDir("ostraksound");
    ASSERT_FALSE(root.empty());
    int status = 0;
    const std::string out = TestSupport::RunTestScript("ostrak_sound_config_writer.py", root, &status);
    ASSERT_EQ(status, 0) << out;
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountDirectory("common", (root + "/common").c_str()));

    // Built without any file, so these values are the constructor's defaults; "Tense" and
    // "CalmAgain" below differ from them and so must have been read.
    OstrakMusicParamsEntry fresh;
    EXPECT_TRUE(fresh.Loop);
    EXPECT_EQ(fresh.Volume, 1.0f);
    EXPECT_EQ(fresh.OccurrenceLimitInLastPlayed + fresh.LastPlayed, 0);

    OstrakSoundParams params;
    ASSERT_EQ(params.Load(), 1);
    ASSERT_EQ(params.Entries.Size(), 3);
    const OstrakSoundParamsEntry* steps = params.FindEntry(NameString("Footsteps"));
    // Entries are stored by value, so the lookup returns an address inside the array. Such a
    // pointer is good only until the array changes, for instance through Clear().
    ASSERT_EQ(steps, &params.Entries[0]);
    EXPECT_EQ(steps->Tag, NameString("Noise"));
    EXPECT_EQ(steps->Range, 6.0f);
    EXPECT_EQ(steps->SFXRepeatTime, 2.0f);
    EXPECT_TRUE(steps->Visible);
    EXPECT_EQ(steps->SoundTableEntryName, NameString("sfx_step"));
    const OstrakSoundParamsEntry* crash = params.FindEntry(NameString("Crash"));
    ASSERT_NE(crash, nullptr);
    EXPECT_EQ(crash->Duration, -1.0f);
    EXPECT_TRUE(crash->VisibleFromEnemy && crash->VisibleFromEverybody);
    // A miss is reported by a null pointer alone.
    EXPECT_EQ(params.FindEntry(NameString("Missing")), nullptr);

    const OstrakMusicParamsEntry* tense = params.FindMusicEntry(NameString("Tense"));
    ASSERT_NE(tense, nullptr);
    EXPECT_FALSE(tense->Loop);
    EXPECT_EQ(params.FindMusicEntry(NameString("CalmAgain"))->LastPlayed, 4);
    EXPECT_EQ(params.ShelterDefaultMusicEntries.Size(), 2);
    EXPECT_EQ(params.ShelterWinterMusicEntries.Size(), 0);
    EXPECT_EQ(params.ShelterCheerfulMusicEntries[0], NameString("Calm"));

    DynArray<NameString> names;
    // An entry put in beforehand shows that the report appends to the caller's array: one name
    // before plus three collected gives four.
    names.Add(NameString("before"));
    params.CollectResourceNames(names);
    ASSERT_EQ(names.Size(), 4);
    EXPECT_EQ(names[1], NameString("music/calm.ogg"));
    EXPECT_EQ(names[2], NameString("music/tense.ogg"));
    // The same track appears at 1 and 3, so the report keeps order and duplicates; a caller that
    // wants unique names has to filter them.
    EXPECT_EQ(names[3], NameString("music/calm.ogg"));

    params.Clear();
    // Sizes cannot be negative, so a sum of zero means that each of the three arrays is empty.
    EXPECT_EQ(params.Entries.Size() + params.Music.Size() + params.ScavengeDefaultMusicEntries.Size(), 0);
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(root);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
TEST(OstrakSoundParamsTest, TheCompiledSampleConfigurationLoads)
{
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountContainer(
        "common", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/common.dat").c_str(), 1, 0x5BD1E995, 8));
    OstrakSoundParams params;
    ASSERT_EQ(params.Load(), 1);
    const OstrakSoundParamsEntry* steps = params.FindEntry(NameString("DwellerSteps"));
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->SFXRepeatTime, 2.0f);
    EXPECT_EQ(steps->SoundTableEntryName, NameString("SentryStep"));
    const OstrakSoundParamsEntry* alarm = params.FindEntry(NameString("TerminalAlarm"));
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->Duration, -1.0f);
    ASSERT_EQ(params.Music.Size(), 2);
    EXPECT_FALSE(params.FindMusicEntry(NameString("NightTune"))->Loop);
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(params.ShelterDefaultMusicEntries.Size(), 1);
    EXPECT_EQ(params.ShelterDefaultMusicEntries[0], NameString("ShelterTune"));
    EXPECT_EQ(params.ScavengeDefaultMusicEntries.Size(), 1);
    FileSystem::UnmountAll();
}
#endif
