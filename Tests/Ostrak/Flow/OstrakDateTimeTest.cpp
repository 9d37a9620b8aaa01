/*
 * Holds the game clock to fixed readings: a progress from 0 to 1 becomes a time of day, by day and
 * by night, and times are written as text and put in order. The clock calculation reads its hours
 * from the shared main parameters and can write one of them back, so the fixture sets known hours
 * before each test and restores parameters and clock after it. The tests go through both the
 * static calculations and the shared clock object, whose Day flag picks the day or night rule.
 */
#include <gtest/gtest.h>

#include <string>

#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakDateTime.h"

namespace
{
// The clock parameters of the main configuration, put back afterwards.
class OstrakDateTimeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        OstrakMainParams& p = gOstrakMainParams;
        Saved[0] = p.DayBeginHour, Saved[1] = p.DayEndHour, Saved[2] = p.NightEndHour;
        Saved[3] = p.DayGranularityInMinutes, Saved[4] = p.NightGranularityInMinutes;
        SavedNightSeconds = p.NightSecondsPerGameHour;
        p.DayBeginHour = 8, p.DayEndHour = 20, p.NightEndHour = 6;
        p.DayGranularityInMinutes = 10, p.NightGranularityInMinutes = 10;
        p.NightSecondsPerGameHour = 10.0f;
        SavedClock = gOstrakCurrentDateTime;
    }
    void TearDown() override
    {
        // DayEndHour has to be put back even after tests that never assign it by hand, because
        // computing the day clock may itself change it.
        OstrakMainParams& p = gOstrakMainParams;
        p.DayBeginHour = Saved[0], p.DayEndHour = Saved[1], p.NightEndHour = Saved[2];
        p.DayGranularityInMinutes = Saved[3], p.NightGranularityInMinutes = Saved[4];
        p.NightSecondsPerGameHour = SavedNightSeconds;
        gOstrakCurrentDateTime = SavedClock;
    }

    static std::string Text24(const OstrakTime& t)
    {
        // Five characters such as "08:01" and the terminating null fill the six bytes exactly.
        char text[6];
        OstrakTime::Format24(t, text);
        return text;
    }
    static OstrakTime At(uint32_t h, uint32_t m)
    {
        OstrakTime t;
        t.Hours = h;
        t.Minutes = m;
        return t;
    }

    uint32_t Saved[5] = {};
    float SavedNightSeconds = 0.0f;
    OstrakCurrentDateTime SavedClock;
};
}  // namespace

TEST_F(OstrakDateTimeTest, DayClockRunsFromOnePastTheMorningToTheEvening)
{
    struct Case
    {
        float Progress;
        const char* Text;
    } cases[] = {{0.0f, "08:01"}, {0.5f, "14:00"}, {1.0f, "20:00"}, {0.25f, "11:00"}};
    // The day spans 720 minutes, so 0.25 is 180 minutes after 08:00, which reads 11:00. Progress 0
    // reads 08:01, not 08:00.
    for (const Case& c : cases)
    {
        gOstrakCurrentDateTime.Day = true;
        gOstrakCurrentDateTime.SetProgress(c.Progress);
        EXPECT_EQ(Text24(gOstrakCurrentDateTime.Time), c.Text) << c.Progress;
    }
    gOstrakCurrentDateTime.SetDay(5);
    EXPECT_EQ(gOstrakCurrentDateTime.DayOfWar, 5u);
    EXPECT_EQ(Text24(gOstrakCurrentDateTime.Time), "08:01");
}

TEST_F(OstrakDateTimeTest, AnEveningPastMidnightIsStoredBackOnce)
{
    // An evening at 2 lies before the morning at 8, so it is taken as 2 + 24 = 26. The second call
    // must find 26 and not add another 24.
    gOstrakMainParams.DayEndHour = 2;
    EXPECT_EQ(Text24(OstrakCurrentDateTime::ComputeDayClock(0.0f)), "08:01");
    EXPECT_EQ(gOstrakMainParams.DayEndHour, 26u);
    EXPECT_EQ(Text24(OstrakCurrentDateTime::ComputeDayClock(1.0f)), "02:00");
    EXPECT_EQ(gOstrakMainParams.DayEndHour, 26u);
}

TEST_F(OstrakDateTimeTest, NightClockEndsOneMinuteBeforeTheMorning)
{
    // 10 s a game hour, a night of 100 s: from 20:00 to 06:00.
    EXPECT_EQ(Text24(OstrakCurrentDateTime::ComputeNightClock(1.0f, 100.0f)), "05:59");
    // Half of the 100 s is 50 s, or five game hours after 20:00.
    EXPECT_EQ(Text24(OstrakCurrentDateTime::ComputeNightClock(0.0f, 100.0f)), "20:01");
    EXPECT_EQ(Text24(OstrakCurrentDateTime::ComputeNightClock(0.5f, 100.0f)), "01:00");
    // With Day off, the clock object takes the night's length from LengthInSeconds.
    gOstrakCurrentDateTime.Day = false;
    gOstrakCurrentDateTime.LengthInSeconds = 100.0f;
    gOstrakCurrentDateTime.SetProgress(1.0f);
    EXPECT_EQ(Text24(gOstrakCurrentDateTime.Time), "05:59");
}

TEST_F(OstrakDateTimeTest, TwelveHourTextAndDayOrder)
{
    struct Text
    {
        uint32_t H, M;
        const char* Expected;
    } texts[] = {{13, 5, "01:05"}, {12, 30, "12:30"}, {0, 15, "00:15"}, {23, 59, "11:59"}};
    for (const Text& t : texts)
    {
        char text[6];
        OstrakTime::Format(At(t.H, t.M), text);
        EXPECT_STREQ(text, t.Expected);
    }
    // The order starts at 08:00 and wraps at midnight: 07:59 is the latest minute, and equal times
    // are not earlier.
    EXPECT_TRUE(OstrakTime::IsEarlier(At(23, 0), At(1, 0)));
    EXPECT_FALSE(OstrakTime::IsEarlier(At(1, 0), At(23, 0)));
    EXPECT_FALSE(OstrakTime::IsEarlier(At(7, 59), At(8, 0)));
    EXPECT_TRUE(OstrakTime::IsEarlier(At(8, 0), At(7, 59)));
    EXPECT_FALSE(OstrakTime::IsEarlier(At(10, 30), At(10, 30)));
    EXPECT_TRUE(OstrakTime::IsEarlier(At(10, 29), At(10, 30)));
}
