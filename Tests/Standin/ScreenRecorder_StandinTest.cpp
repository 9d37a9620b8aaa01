// The screen recorder's stand-in when its encoder fails: an encoder that
// has begun the file ("<file>.part") and then fails or dies leaves nothing
// of it behind, and the stop reports the failure.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <string>

#include "Standin/ScreenRecorder_Standin.h"
#include "Support/TestFiles.h"

namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class ScreenRecorderStandinTest : public testing::Test
{
protected:
    void SetUp() override { Dir = TestSupport::MakeTempDir("screen_recorder_"); }
    void TearDown() override
    {
        ScreenRecorderStandin::SetEncoderPath("");
        TestSupport::RemoveTree(Dir);
    }
    std::string Dir;
};
}  // namespace

TEST_F(ScreenRecorderStandinTest, AFailedEncoderLeavesNoPartOfTheFile)
{
    // Encoders that write the part file and then exit 1, or are killed.
    const struct
    {
        const char* Label;
        const char* Ending;
    } cases[] = {{"fails", "exit 1"}, {"dies", "kill -9 $$"}};
    for (const auto& c : cases)
    {
        const std::string encoder = Dir + "/encoder-" + c.Label;
        TestSupport::WriteFile(encoder, std::string("#!/bin/sh\nprintf 'OggS' > \"$1.part\"\ncat > /dev/null\n") +
                                            c.Ending + "\n");
        ASSERT_EQ(chmod(encoder.c_str(), 0755), 0);
        ScreenRecorderStandin::SetEncoderPath(encoder);
        const std::string file = Dir + "/Recording-" + c.Label + ".ogv";
        std::string error;
        ASSERT_TRUE(ScreenRecorderStandin::StartRecording(file, 30, error)) << error;
        std::atomic<int> result{-1};
        ASSERT_TRUE(ScreenRecorderStandin::StopRecording(
            [&result](bool ok, const std::string&, uint32_t, const std::string&) { result.store(ok ? 1 : 0); }));
        ASSERT_TRUE(ScreenRecorderStandin::WaitUntilIdle(30000));
        EXPECT_EQ(result.load(), 0) << c.Label;
        EXPECT_FALSE(Exists(file + ".part")) << "the encoder that " << c.Label << " left its part file";
        EXPECT_FALSE(Exists(file)) << c.Label;
    }
}
