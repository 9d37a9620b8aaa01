// The rating prompt's glue: requests wait for the main thread, and the
// delegate decides whether a prompt shows.
#include <gtest/gtest.h>

#include <string>

#include "Core/GameConsole.h"
#include "iPhone/RatePrompt.h"

namespace
{
// What the main thread's requests print.
std::string RunRequests()
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RatePrompt::RunMainThreadRequests();
    GameConsole::Flush();
    std::string text = testing::internal::GetCapturedStdout();
    text += testing::internal::GetCapturedStderr();
    return text;
}

class RatePromptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RunRequests();
        SavedName = RatePrompt::GetApplicationName();
        RatePrompt::SetApplicationName("Vellmark");
    }
    void TearDown() override
    {
        RatePrompt::SetEnabled(true);
        RunRequests();
        RatePrompt::SetApplicationName(SavedName.c_str());
    }
    std::string SavedName;
};
}  // namespace

TEST_F(RatePromptTest, RequestsRunOnTheMainThreadAndTheDelegateDecides)
{
    const uint32_t launches = RatePrompt::GetLaunchCount();
    const uint32_t shown = RatePrompt::GetShownPromptCount();
    const uint32_t prompts = RatePrompt::GetPromptCount();
    const uint32_t events = RatePrompt::GetLoggedEventCount();

    RatePrompt::Setup();
    RatePrompt::PromptOrLogEvent(true);
    RatePrompt::PromptOrLogEvent(false);
    // Counted when asked, carried out only when the main thread runs.
    EXPECT_EQ(RatePrompt::GetPromptCount(), prompts + 1);
    EXPECT_EQ(RatePrompt::GetLoggedEventCount(), events + 1);
    EXPECT_EQ(RatePrompt::GetLaunchCount(), launches);
    EXPECT_EQ(RatePrompt::GetShownPromptCount(), shown);
    std::string log = RunRequests();
    EXPECT_EQ(RatePrompt::GetLaunchCount(), launches + 1);
    EXPECT_EQ(RatePrompt::GetShownPromptCount(), shown + 1);
    EXPECT_NE(log.find("[Rating] Application launched"), std::string::npos) << log;
    EXPECT_NE(log.find("Vellmark"), std::string::npos) << log;
    EXPECT_NE(log.find("[Rating] Significant event logged"), std::string::npos) << log;

    // A deactivated delegate declines: the prompt shows nothing.
    RatePrompt::SetEnabled(false);
    EXPECT_TRUE(RatePrompt::IsEnabled());
    RunRequests();
    EXPECT_FALSE(RatePrompt::IsEnabled());
    RatePrompt::PromptOrLogEvent(true);
    log = RunRequests();
    EXPECT_EQ(RatePrompt::GetShownPromptCount(), shown + 1);
    EXPECT_NE(log.find("declined"), std::string::npos) << log;

    // Activated again, and a fresh set-up starts active.
    RatePrompt::SetEnabled(true);
    RatePrompt::PromptOrLogEvent(true);
    RunRequests();
    EXPECT_EQ(RatePrompt::GetShownPromptCount(), shown + 2);
    RatePrompt::SetEnabled(false);
    RunRequests();
    RatePrompt::Setup();
    EXPECT_TRUE(RatePrompt::IsEnabled());
}
