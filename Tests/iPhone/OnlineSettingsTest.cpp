// The online services' host settings: what each setting takes, the file
// and environment sources, and that a refused value is never echoed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Tests/Support/TestFiles.h"
#include "iPhone/OnlineSettings.h"

using namespace TestSupport;

// Each row is one call of Set; a refused value must also be missing from the error text.
TEST(OnlineSettingsTest, EachSettingTakesOnlyWhatCannotChangeTheRequest)
{
    struct Case
    {
        const char* Name;
        const char* Value;
        bool Taken;
    };
    // The ports 0 and 65536 lie just outside the range 1 to 65535. The refused keys have 15
    // digits, or 16 with one that is not hexadecimal, and the refused tokens have an odd length or
    // wrong digits. An empty server is accepted.
    const Case cases[] = {
        {"AnalyticsServer", "127.0.0.1", true},
        {"AnalyticsServer", "analytics.example:8080", true},
        {"AnalyticsServer", "", true},
        {"AnalyticsServer", "host/path", false},
        {"AnalyticsServer", "user@host", false},
        {"AnalyticsServer", "host:80?x=1", false},
        {"AnalyticsServer", "host:0", false},
        {"AnalyticsServer", "host:65536", false},
        {"AnalyticsServer", "host:", false},
        {"AnalyticsServer", "-host", false},
        {"PushServer", "push.example", true},
        {"PushServer", "push example", false},
        {"PushKey", "0123456789abcdef", true},
        {"PushKey", "0123456789abcde", false},
        {"PushKey", "0123456789abcdeg", false},
        {"AnalyticsSuffix", "sixteen-chars-01", true},
        {"AnalyticsSuffix", "with space", false},
        {"PushRegisterSuffix", "suffix-09", true},
        {"PushRemoveSuffix", "tab\there", false},
        {"PushToken", "00ff", true},
        {"PushToken", "0ff", false},
        {"PushToken", "zz", false},
        {"Unknown", "x", false},
    };
    for (const Case& c : cases)
    {
        // Fresh settings for each row, so no row depends on one before it.
        OnlineSettings settings;
        std::string error;
        EXPECT_EQ(settings.Set(c.Name, c.Value, error), c.Taken) << c.Name << " " << c.Value;
        // An empty string is found in every text, so a refused empty value could not be checked
        // this way.
        if (!c.Taken && *c.Value)
            EXPECT_EQ(error.find(c.Value), std::string::npos) << "the refused value is echoed: " << error;
    }
    OnlineSettings settings;
    std::string error;
    // The digits are valid and their number is even, so only the length can be the reason for
    // refusing it.
    EXPECT_FALSE(settings.Set("PushToken", std::string(1024, 'a'), error));
}

TEST(OnlineSettingsTest, AFileOverTheEnvironment)
{
    const std::string dir = MakeTempDir("online-settings");
    // Covers what the reader has to skip or trim: a comment, an empty line, and spaces around the
    // name, the equals sign and the value.
    WriteFile(dir + "/good.config",
              "# the test servers\n"
              "AnalyticsServer = 127.0.0.1:9\n"
              "  PushKey=0123456789ABCDEF  \n"
              "\n"
              "PushToken = 0a0b\n");
    setenv("OSTRAK_ANALYTICS_SERVER", "env.example", 1);
    setenv("OSTRAK_PUSH_SERVER", "push.example", 1);
    OnlineSettings settings;
    std::string error;
    // The environment is read first, so the file read afterwards replaces AnalyticsServer, while
    // PushServer, which the file doesn't name, keeps its value.
    ASSERT_TRUE(settings.ReadEnvironment(error)) << error;
    EXPECT_EQ(settings.AnalyticsServer, "env.example");
    ASSERT_TRUE(settings.ReadFile(dir + "/good.config", error)) << error;
    EXPECT_EQ(settings.AnalyticsServer, "127.0.0.1:9");
    EXPECT_EQ(settings.PushServer, "push.example");
    // The key keeps its upper-case digits as written.
    EXPECT_EQ(settings.PushKey, "0123456789ABCDEF");
    EXPECT_EQ(settings.PushToken, "0a0b");

    // A refused environment value names the variable, not its value.
    setenv("OSTRAK_PUSH_SERVER", "evil/path", 1);
    EXPECT_FALSE(settings.ReadEnvironment(error));
    EXPECT_NE(error.find("OSTRAK_PUSH_SERVER"), std::string::npos) << error;
    EXPECT_EQ(error.find("evil"), std::string::npos) << error;
    // The environment belongs to the whole process, so later tests would see these values.
    unsetenv("OSTRAK_ANALYTICS_SERVER");
    unsetenv("OSTRAK_PUSH_SERVER");

    // Files that are not settings files stop with the line at fault.
    const struct
    {
        const char* Text;
        const char* Why;
    } bad[] = {
        {"AnalyticsServer 127.0.0.1\n", ":1: \"Name = value\" expected"},
        {"# ok\nPushKey = secret-but-wrong\n", ":2: PushKey: 16 hexadecimal digits expected"},
        {"Nonsense = 1\n", ":1: unknown setting Nonsense"},
    };
    for (const auto& b : bad)
    {
        WriteFile(dir + "/bad.config", b.Text);
        EXPECT_FALSE(settings.ReadFile(dir + "/bad.config", error)) << b.Text;
        EXPECT_NE(error.find(b.Why), std::string::npos) << error;
        EXPECT_EQ(error.find("secret-but-wrong"), std::string::npos) << error;
    }
    // 70 KiB of # would pass as one long comment, so only the size can be the reason for refusing
    // it.
    WriteFile(dir + "/big.config", std::string(70 * 1024, '#'));
    EXPECT_FALSE(settings.ReadFile(dir + "/big.config", error));
    EXPECT_NE(error.find("64 KiB"), std::string::npos) << error;
    // The length is given because the text holds a zero byte after 14 of its 18 characters.
    // Without it the string would end there and leave a valid setting.
    WriteFile(dir + "/binary.config", std::string("PushToken = 00\0ff\n", 18));
    EXPECT_FALSE(settings.ReadFile(dir + "/binary.config", error));
    // A file that can't be found is an error, not an empty set of settings.
    EXPECT_FALSE(settings.ReadFile(dir + "/missing.config", error));
    RemoveTree(dir);
}
