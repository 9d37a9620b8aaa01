// The sound groups configuration from an independent writer: lookups, their
// error line, first-of-two, and the default fade curves of a new group.
#include <gtest/gtest.h>

#include <string>

#include "Core/Envelope.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Ostrak/Flow/OstrakSoundGroupsParams.h"
#include "Support/TestFiles.h"

namespace
{
// Samples the curves at one moment: a new state is reset, advanced once by the given seconds and
// evaluated, and the fade-in is read from x, the fade-out from y. Because the state is local,
// calls do not influence one another and may ask for times in any order.
float FadeAt(const TEnvelopeVector& curves, float seconds, bool in)
{
    EnvelopeState state;
    curves.ResetState(state);
    curves.Advance(state, seconds);
    Vector v;
    curves.Evaluate(state, v);
    return in ? v.x : v.y;
}

// Ties the generated configuration to a scope: the constructor has the script write it and mounts
// the result as "common", the destructor undoes both. An instance has to be alive when Load()
// runs.
struct GroupsFile
{
    explicit GroupsFile(const char* variant)
    {
        root = TestSupport::MakeTempDir("ostraksoundgroups");
        int status = 0;
        const std::string out =
            TestSupport::RunTestScript("ostrak_sound_groups_writer.py", root + " " + variant, &status);
        // Only records the failure, since gtest's ASSERT macros return from the enclosing function
        // and cannot be used in a constructor. The caller's ASSERT on Load() is what stops a test.
        EXPECT_EQ(status, 0) << out;
        FileSystem::UnmountAll();
        EXPECT_TRUE(FileSystem::MountDirectory("common", (root + "/common").c_str()));
    }
    ~GroupsFile()
    {
        // Unmounts first, so that no mount points at a directory that is being removed.
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(root);
    }
    std::string root;
};

// Runs one FindGroup and returns what it wrote to stderr; whether a group came back goes into
// found. An empty result means that the lookup reported nothing.
std::string LookUpLogged(const OstrakSoundGroupsParams& params, const char* name, bool& found)
{
    testing::internal::CaptureStderr();
    found = params.FindGroup(NameString(name)) != nullptr;
    // Flushes before the capture ends, so that console output still pending lands in the returned
    // text.
    GameConsole::Flush();
    return testing::internal::GetCapturedStderr();
}
}  // namespace

TEST(OstrakSoundGroupsParamsTest, DefaultCurvesRiseAndFallOverOneSecond)
{
    const OstrakSoundGroupsParamsEntry fresh;
    EXPECT_EQ(fresh.Priority, uint32_t(OSTRAK_SOUND_GROUP_LOW));
    EXPECT_TRUE(fresh.AcceptSecondaryAmbients);
    EXPECT_STREQ(fresh.GetEntryClassName(), "OstrakSoundGroupsParamsEntry");
    ASSERT_EQ(fresh.FadeCurves.Keys.Size(), 2);
    // The last row lies past the end of the one-second fade: at 3 s the curves hold their final
    // values, 1 and 0, instead of running on.
    const struct { float Seconds, In, Out; } table[] = {
        {0.0f, 0.0f, 1.0f}, {0.25f, 0.25f, 0.75f}, {0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 0.0f}, {3.0f, 1.0f, 0.0f}};
    for (const auto& row : table)
    {
        EXPECT_NEAR(FadeAt(fresh.FadeCurves, row.Seconds, true), row.In, 1e-6) << row.Seconds;
        EXPECT_NEAR(FadeAt(fresh.FadeCurves, row.Seconds, false), row.Out, 1e-6) << row.Seconds;
    }
}

TEST(OstrakSoundGroupsParamsTest, TheWrittenFileLoadsAndLooksUpByName)
{
    // Declared before params, so it is destroyed after it and the mount outlasts the loaded data.
    const GroupsFile file("full");
    OstrakSoundGroupsParams params;
    ASSERT_EQ(params.Load(), 1);
    ASSERT_EQ(params.Groups.Size(), 5);

    bool found = false;
    EXPECT_EQ(LookUpLogged(params, "Night", found), "");
    EXPECT_TRUE(found);
    const OstrakSoundGroupsParamsEntry* night = params.FindGroup(NameString("Night"));
    EXPECT_EQ(night->Priority, uint32_t(OSTRAK_SOUND_GROUP_HIGH));
    EXPECT_FALSE(night->AcceptSecondaryAmbients);
    // The default curve would give 0.25 here, so 0.5 shows that the keys of the file replaced
    // those the constructor set.
    EXPECT_NEAR(FadeAt(night->FadeCurves, 0.25f, true), 0.5f, 1e-6);

    // Two groups of one name: the first wins, for both lookups.
    const OstrakSoundGroupsParamsEntry* shelter = params.FindGroup(NameString("Shelter"));
    // Compares addresses, not contents, so a second "Shelter" with equal values would not pass for
    // the first.
    ASSERT_EQ(shelter, params.Groups[0]);
    EXPECT_EQ(params.FindFadeCurves(NameString("Shelter")), &params.Groups[0]->FadeCurves);
    EXPECT_NEAR(FadeAt(shelter->FadeCurves, 1.0f, false), 0.5f, 1e-6);
    EXPECT_NEAR(FadeAt(*params.FindFadeCurves(NameString("RADIO")), 1.0f, false), 0.75f, 1e-6);

    // Without keys or disabled: the constant (0, 0, 0, 0) for both fades.
    const TEnvelopeVector* silent = params.FindFadeCurves(NameString("Silent"));
    // A group without usable curves still yields a curve object, only a disabled one; a null
    // result is kept for names that no group has, as with "Storm" below.
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(silent->Enabled);
    EXPECT_EQ(FadeAt(*silent, 0.5f, true), 0.0f);
    EXPECT_EQ(FadeAt(*silent, 0.5f, false), 0.0f);

    // An unknown name, and an empty one, are reported on every lookup; the
    // fade-curve lookup stays silent.
    for (const char* missing : {"Storm", ""})
    {
        // For the empty name nothing stands between "nam " and " don't", so the expected text has
        // two spaces there.
        const std::string log = LookUpLogged(params, missing, found);
        EXPECT_FALSE(found);
        EXPECT_NE(log.find(std::string("Group with nam ") + missing +
                           " don't exist. Add it in OstrakSoundGroupsConfig"),
                  std::string::npos)
            << log;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(params.FindFadeCurves(NameString("Storm")), nullptr);
    GameConsole::Flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Empties the array that the entries above came from, so their pointers are not used past this
    // line.
    params.Clear();
    EXPECT_EQ(params.Groups.Size(), 0);
}

TEST(OstrakSoundGroupsParamsTest, AFileWithoutGroupsFailsEveryLookup)
{
    const GroupsFile file("empty");
    OstrakSoundGroupsParams params;
    // A file with no groups still counts as a successful load.
    ASSERT_EQ(params.Load(), 1);
    EXPECT_EQ(params.Groups.Size(), 0);
    // Starts as true, so the false checked below can only come from the lookup.
    bool found = true;
    EXPECT_NE(LookUpLogged(params, "RADIO", found).find("Group with nam RADIO don't exist"), std::string::npos);
    EXPECT_FALSE(found);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
TEST(OstrakSoundGroupsParamsTest, TheCompiledSampleGroupsLoad)
{
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountContainer(
        "common", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/common.dat").c_str(), 1, 0x5BD1E995, 8));
    OstrakSoundGroupsParams params;
    ASSERT_EQ(params.Load(), 1);
    const OstrakSoundGroupsParamsEntry* shelter = params.FindGroup(NameString("Shelter"));
    ASSERT_NE(shelter, nullptr);
    EXPECT_TRUE(shelter->AcceptSecondaryAmbients);
    EXPECT_NEAR(FadeAt(shelter->FadeCurves, 1.0f, true), 0.5f, 1e-6);  // two seconds to full
    const OstrakSoundGroupsParamsEntry* radio = params.FindGroup(NameString("RADIO"));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->Priority, uint32_t(OSTRAK_SOUND_GROUP_MEDIUM));
    EXPECT_NEAR(FadeAt(radio->FadeCurves, 0.5f, false), 0.5f, 1e-6);  // the one-second default
    // No GroupsFile guards this test, so it unmounts the container itself.
    FileSystem::UnmountAll();
}
#endif
