// The host's launch sequence on a test clock, its event scripts, locale
// language codes and message-log lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Standin/AppDelegate_Linux.h"
#include "Tests/Support/TestFiles.h"
#include "iPhone/GameThread.h"

using namespace TestSupport;

namespace
{
class SplashSequenceTest : public testing::Test
{
protected:
    void SetUp() override { Bundle = MakeTempDir("splash"); }
    void TearDown() override { RemoveTree(Bundle); }
    void Add(const char* name) { WriteFile(Bundle + "/" + name, "x"); }
    std::string Bundle;
};
}  // namespace

TEST_F(SplashSequenceTest, DefaultImageHoldsASecondThenFadesOutOverFiftyTicks)
{
    Add("Default-568h@2x.png");
    SplashSequence splash(Bundle, 1136, 640);
    splash.Start(10.0);
    EXPECT_EQ(splash.GetMode(), SplashSequence::MODE_IMAGES);
    EXPECT_EQ(splash.GetImagePath(), Bundle + "/Default-568h@2x.png");
    float a, b, c, d;
    splash.GetTransform(a, b, c, d);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(b, -640.0f / 1136.0f);
    EXPECT_FLOAT_EQ(c, 1136.0f / 640.0f);
    EXPECT_FLOAT_EQ(d, 0.0f);

    EXPECT_TRUE(splash.Tick(10.99));  // the hold
    EXPECT_EQ(splash.GetTickCount(), 0);
    EXPECT_FLOAT_EQ(splash.GetAlpha(), 1.0f);
    EXPECT_TRUE(splash.Tick(11.0 + 48.5 / 60.0));
    EXPECT_EQ(splash.GetTickCount(), 49);
    EXPECT_NEAR(splash.GetAlpha(), 0.02f, 1e-5f);
    // The fiftieth tick reaches 0; without "ExtraSplash" the launch goes on.
    EXPECT_FALSE(splash.Tick(11.0 + 49.5 / 60.0));
    EXPECT_EQ(splash.GetTickCount(), 50);
    EXPECT_EQ(splash.GetModeHistory(), (std::vector<uint32_t>{1, 3}));
}

TEST_F(SplashSequenceTest, ExtraSplashesFadeInHoldAndOut)
{
    for (const char* name : {"Default@2x.png", "ExtraSplash@2x.png", "ExtraSplash2@2x.png"})
        Add(name);
    SplashSequence splash(Bundle, 960, 640);
    splash.Start(0.0);
    double now = 0.0;
    std::vector<std::string> shown;
    while (splash.Tick(now) && now < 20.0)
    {
        if (!splash.GetImagePath().empty() && (shown.empty() || shown.back() != splash.GetImagePath()))
            shown.push_back(splash.GetImagePath());
        now += 1.0 / 120.0;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{Bundle + "/Default@2x.png", Bundle + "/ExtraSplash@2x.png",
                                               Bundle + "/ExtraSplash2@2x.png"}));
    // 50 ticks out, then 50 in, a second, 50 out, twice.
    EXPECT_EQ(splash.GetTickCount(), 250);
    EXPECT_NEAR(now, 1.0 + 250.0 / 60.0 + 2.0, 0.1);
}

TEST_F(SplashSequenceTest, VideosCountAsPlayedAndUnlistedSizesSkipTheImages)
{
    Add("Default-568h@2x.png");
    Add("Start.mp4");
    Add("Start01.mp4");
    SplashSequence wide(Bundle, 1280, 720);
    wide.Start(0.0);
    EXPECT_EQ(wide.GetModeHistory(), (std::vector<uint32_t>{2, 3}));

    SplashSequence phone(Bundle, 1136, 640);
    phone.Start(0.0);
    EXPECT_TRUE(phone.OnTouch());  // the image goes; the next tick ends the image mode
    EXPECT_FALSE(phone.Tick(1.0));
    EXPECT_EQ(phone.GetModeHistory(), (std::vector<uint32_t>{1, 2, 3}));

    RemoveTree(Bundle);
    Bundle = MakeTempDir("splash");
    Add("Start01.mp4");  // without "Start.mp4" no video plays
    SplashSequence none(Bundle, 1136, 640);
    none.Start(0.0);
    EXPECT_EQ(none.GetModeHistory(), (std::vector<uint32_t>{3}));
    EXPECT_FALSE(none.OnTouch());
}

TEST(PlatformEventScriptTest, LinesBecomeTimedEvents)
{
    std::vector<PlatformEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlatformEventScript("# comment\n\n0.5 click 10 20 right\n1 drag 3 4\n1.5 touch-down 7 0.25 0.5\n"
                                         "2 key escape\n2 text ab\n3 resize 640 480\n4 focus-lost\n5 close\n",
                                         events, error))
        << error;
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].Type, PlatformEvent::MOUSE_DOWN);
    EXPECT_EQ(events[1].Type, PlatformEvent::MOUSE_UP);
    EXPECT_EQ(events[1].Touch, uint64_t(LEMB_RIGHT));
    EXPECT_DOUBLE_EQ(events[1].Time, 0.5);
    EXPECT_FLOAT_EQ(events[1].X, 10.0f);
    EXPECT_EQ(events[2].Type, PlatformEvent::MOUSE_MOVE);
    EXPECT_EQ(events[3].Type, PlatformEvent::FINGER_DOWN);
    EXPECT_EQ(events[3].Touch, 7u);
    EXPECT_EQ(events[4].Type, PlatformEvent::BACK);
    EXPECT_EQ(events[5].Text, "ab");
    EXPECT_EQ(events[6].Width, 640u);
    EXPECT_EQ(events[7].Type, PlatformEvent::FOCUS_LOST);
    EXPECT_EQ(events[8].Type, PlatformEvent::CLOSE);

    for (const char* bad : {"x click 1 2", "1 click 1", "1 click 1 2 thumb", "1 key space", "1 resize 0 5",
                            "-1 close", "1 fly", "1 touch-up 3 0.5"})
    {
        events.clear();
        EXPECT_FALSE(ParsePlatformEventScript(bad, events, error)) << bad;
    }
    EXPECT_FALSE(ReadPlatformEventScript("/nonexistent/script", events, error));
}

TEST(PlatformEventScriptTest, LocaleNamesGiveLanguageCodes)
{
    const struct
    {
        const char* Locale;
        const char* Code;
    } cases[] = {{"pt_BR.UTF-8", "pt-BR"}, {"de_DE@euro", "de-DE"}, {"zh_TW.UTF-8", "zh-TW"}, {"fr", "fr"},
                 {"C", "en"},           {"POSIX", "en"},        {"", "en"},                {nullptr, "en"}};
    for (const auto& c : cases)
        EXPECT_EQ(LanguageCodeFromLocale(c.Locale), c.Code) << (c.Locale ? c.Locale : "(null)");
}

TEST(PlatformEventScriptTest, MessageLogLinesDecodeThePayloads)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_TRUE(out);
    uint8_t touch[16];
    const float position[2] = {0.25f, 0.5f};
    const uint64_t id = LEMB_LEFT;
    std::memcpy(touch, position, 8);
    std::memcpy(touch + 8, &id, 8);
    WriteMessageLogLine(GAMETHREADMESSAGE_TOUCH_BEGAN, touch, 16, out);
    const int8_t character = 'a';
    WriteMessageLogLine(GAMETHREADMESSAGE_KEY_CHAR, &character, 1, out);
    WriteMessageLogLine(GAMETHREADMESSAGE_LANGUAGE, "zh-Hant-", 8, out);
    WriteMessageLogLine(GAMETHREADMESSAGE_OVERLAY_ON, nullptr, 0, out);
    std::fclose(out);
    EXPECT_EQ(std::string(text, size), "17 0.2500 0.5000 65536\n20 97\n28 zh-Hant-\n13\n");
    std::free(text);
}
