/*
 * Checks how a replicated property turns timed samples into a shown value and how its bits travel
 * to a receiver. A value is set, sampled at a server time, and Tick then picks or blends the
 * samples around the time it is given. On the wire, Serialize appends chunks, PackChunks picks
 * some of them by bit mask and joins them, and Deserialize turns the joined bits into samples on
 * the other side. The cases share the global network clock and the static PrevServerFrameTime, so
 * both have to be put back after use.
 */
#include <gtest/gtest.h>

#include "Engine/Multiplayer/MultiplayerProperty.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Multiplayer/MultiplayerPropertyData.h"
#include "Engine/Multiplayer/NetworkClock.h"

namespace
{
// Sets the global network clock so that its current time is t.
void ClockAt(int64_t t) { gNetworkClock.UpdateAt(t - NetworkClock::LEAD, -1, 1.0f); }

// An authority property that was set to a at time 100 and to b at time 200,
// both sampled: samples (100, a) and (200, b).
template <class SetFn>
MultiplayerProperty Sampled(uint8_t type, SetFn set, uint8_t flags = 0)
{
    MultiplayerProperty p(type, flags);
    ClockAt(100);
    set(p, 0);
    // Samples the first value before the second set replaces it; sampling only once at the end
    // would lose (100, a).
    p.SampleServer(100, 0);
    ClockAt(200);
    set(p, 1);
    p.SampleServer(200, 100);
    return p;
}

// The clock is global, so the destructor puts it back to 0 and no case inherits the time left by
// the one before.
struct MultiplayerPropertyTest : testing::Test
{
    ~MultiplayerPropertyTest() override { ClockAt(0); }
};
}  // namespace

TEST_F(MultiplayerPropertyTest, FloatSlidesBetweenSamplesAndHoldsOutside)
{
    MultiplayerProperty p = Sampled(MPPROPTYPE_FLOAT, [](MultiplayerProperty& q, int i) {
        q.SetFloat(i ? 10.0f : 0.0f, false);
    });
    EXPECT_EQ(p.GetFloat(), 0.0f);  // the later set waits for its sample time
    struct Case
    {
        int64_t now;
        float value;
    };
    // At 150, halfway from 100 to 200, the value is 0 + 0.5 x 10 = 5. The next case goes back to
    // 50 and still expects 0, so Tick must not drop the sample at 100 once it has passed it.
    for (const Case& c : {Case{150, 5.0f}, Case{50, 0.0f}, Case{250, 10.0f}, Case{200, 10.0f}})
    {
        p.Tick(nullptr, false, c.now);
        EXPECT_FLOAT_EQ(p.GetFloat(), c.value) << c.now;
    }
}

TEST_F(MultiplayerPropertyTest, BreakLerpJumpsAtTheSampleTime)
{
    MultiplayerProperty p = Sampled(MPPROPTYPE_FLOAT, [](MultiplayerProperty& q, int i) {
        q.SetFloat(i ? 10.0f : 0.0f, i == 1);
    });
    // The second sample carries the break flag, so at 150 the value stays at 0 where a blend would
    // give 5; the jump comes exactly at 200.
    p.Tick(nullptr, false, 150);
    EXPECT_FLOAT_EQ(p.GetFloat(), 0.0f);
    p.Tick(nullptr, false, 200);
    EXPECT_FLOAT_EQ(p.GetFloat(), 10.0f);
}

TEST_F(MultiplayerPropertyTest, SetReportsChangesAndTheBreakFlagOnce)
{
    MultiplayerProperty p(MPPROPTYPE_FLOAT, 0);
    ClockAt(100);
    EXPECT_TRUE(p.SetFloat(1.0f, false));
    EXPECT_EQ(p.GetFloat(), 1.0f);  // the first value shows at once
    ClockAt(200);
    EXPECT_FALSE(p.SetFloat(1.0f, false));
    // The value is unchanged, but the break flag is newly raised and counts as a change. Repeating
    // it reports nothing until the flag has been cleared.
    EXPECT_TRUE(p.SetFloat(1.0f, true));
    EXPECT_FALSE(p.SetFloat(1.0f, true));
    p.ServerValue.BreakLerp = false;  // consumed by sending
    EXPECT_TRUE(p.SetFloat(1.0f, true));

    MultiplayerProperty anim(MPPROPTYPE_ANIM, 0);
    ReplicatedAnim a;
    a.ResID = 4;
    EXPECT_TRUE(anim.SetAnim(a));
    a.Time = 0.7f;
    EXPECT_FALSE(anim.SetAnim(a));  // only the id and the loop count
}

TEST_F(MultiplayerPropertyTest, AnglesTakeTheShortWayRound)
{
    MultiplayerProperty p = Sampled(MPPROPTYPE_VEC_ANGLEY, [](MultiplayerProperty& q, int i) {
        q.SetVec(Vector(0.0f, i ? 10.0f : 350.0f, 0.0f), false);
    });
    // From 350 to 10 the short way is 20 degrees through 360, so halfway lies at 360, read as 0. A
    // plain blend would give 180.
    p.Tick(nullptr, false, 150);
    EXPECT_NEAR(p.GetVec().y, 0.0f, 1e-3f);

    MultiplayerProperty flipped(MPPROPTYPE_VEC_ANGLEY, 0);
    // The half turn about z is folded into the y angle: 180 - 30 = 150.
    flipped.SetVec(Vector(10.0f, 30.0f, 180.0f), false);
    EXPECT_FLOAT_EQ(flipped.GetVec().y, 150.0f);
}

TEST_F(MultiplayerPropertyTest, LoopedProgressWrapsUnloopedSlides)
{
    for (bool looped : {true, false})
    {
        MultiplayerProperty anim(MPPROPTYPE_ANIM, 0);
        ReplicatedAnim a;
        a.ResID = 2;
        a.Looped = looped;
        anim.SetAnim(a);
        anim.Tick(nullptr, false, 150);
        MultiplayerProperty p = Sampled(MPPROPTYPE_FLOAT_ANIM_PROGRESS, [](MultiplayerProperty& q, int i) {
            q.SetFloat(i ? 0.1f : 0.9f, false);
        });
        // The progress property learns from the animation property passed to Tick whether to wrap.
        // Looped, 0.9 to 0.1 is a step of 0.2 through the end, so halfway is 1.0, wrapped to 0;
        // unlooped it is (0.9 + 0.1) / 2 = 0.5.
        p.Tick(&anim, false, 150);
        EXPECT_NEAR(p.GetFloat(), looped ? 0.0f : 0.5f, 1e-4f) << looped;
    }
}

TEST_F(MultiplayerPropertyTest, ReceivedSamplesHoldThePreviousServerFrame)
{
    MultiplayerProperty sender(MPPROPTYPE_INT, 0);
    sender.SetIntRange(0, 100);
    sender.SetInt(40, false);
    MultiplayerPropertyData chunked, packed;
    chunked.Clear();
    sender.Serialize(chunked);
    ASSERT_TRUE(chunked.PackChunks(1, packed));

    MultiplayerProperty receiver(MPPROPTYPE_INT, 0);
    // The range decides how many bits the value takes, so both ends must set the same one before
    // any data is exchanged.
    receiver.SetIntRange(0, 100);
    ASSERT_TRUE(receiver.Deserialize(nullptr, packed, false, 1000, true));
    EXPECT_EQ(receiver.GetInt(), 40);  // a created entity shows its value at once

    // A previous frame time between the two samples makes the receiver add a sample there with the
    // old value, so the blend starts at 1500 and not at 1000.
    MultiplayerProperty::PrevServerFrameTime = 1500;
    sender.SetInt(80, false);
    chunked.Clear();
    sender.Serialize(chunked);
    ASSERT_TRUE(chunked.PackChunks(1, packed));
    ASSERT_TRUE(receiver.Deserialize(nullptr, packed, false, 2000, false));
    // Static and shared by all properties, so it is reset before the next case can see it.
    MultiplayerProperty::PrevServerFrameTime = 0;
    ASSERT_EQ(receiver.ValueNum, 3);  // 40 at 1000, held at 1500, 80 at 2000
    receiver.Tick(nullptr, false, 1400);
    EXPECT_EQ(receiver.GetInt(), 40);
    // Halfway from 1500 to 2000: 40 + 0.5 x 40 = 60. Without the held sample it would be 70.
    receiver.Tick(nullptr, false, 1750);
    EXPECT_EQ(receiver.GetInt(), 60);
    // The property stays pending while its newest sample, at 2000, is still ahead of the given
    // time.
    receiver.UpdatePending(1750);
    EXPECT_TRUE(receiver.Pending);
    receiver.UpdatePending(2001);
    EXPECT_FALSE(receiver.Pending);
}

TEST_F(MultiplayerPropertyTest, ContainerSerialisesOneChunkPerProperty)
{
    MultiplayerPropertyContainer c;
    const int32_t pos = c.AddProperty(MPPROPTYPE_VEC_POSXZ, 0);
    const int32_t scale = c.AddProperty(MPPROPTYPE_ANIM, MPPROPFLAG_OWNEDBYCLIENT);
    const int32_t angle = c.AddProperty(MPPROPTYPE_VEC_ANGLEY, 0);
    c.Properties[pos].SetVec(Vector(0.0f, 0.0f, 0.0f), true);
    c.Properties[scale].SetAnim(ReplicatedAnim());
    c.Properties[angle].SetVec(Vector(0.0f, 45.0f, 0.0f), false);
    MultiplayerPropertyData data;
    uint64_t owned = 0, jumps = 0;
    c.Serialize(data, owned, jumps, false);
    EXPECT_EQ(data.PropNum, 3);
    // 32 bits of position (two 16-bit codes), 16 of animation and 10 of angle make 58. Chunks
    // start on whole bytes, so they take 4 + 2 + 2 = 8 bytes.
    EXPECT_EQ(data.BitOffset, 58);
    EXPECT_EQ(data.WriteByteOffset, 8);
    // One bit per property index: bit 1 is clear for the client-owned property, and bit 0 of jumps
    // marks the position set with a break. Serialize also consumes that break flag.
    EXPECT_EQ(owned, ~uint64_t(2));
    EXPECT_EQ(jumps, 1u);
    EXPECT_FALSE(c.Properties[pos].ServerValue.BreakLerp);

    MultiplayerPropertyData packed;
    ASSERT_TRUE(data.PackChunks(5, packed));  // position and angle only
    EXPECT_EQ(packed.DataBitNum[0], 42);
    MultiplayerPropertyContainer r;
    r.AddProperty(MPPROPTYPE_VEC_POSXZ, 0);
    r.AddProperty(MPPROPTYPE_ANIM, 0);
    r.AddProperty(MPPROPTYPE_VEC_ANGLEY, 0);
    // The mask 5 (bits 0 and 2) must be the one used for packing, since the stream itself does not
    // say which properties it holds. Property 1 is skipped and stays without a valid value.
    ASSERT_TRUE(r.Deserialize(packed, 5, 0, 10, true));
    // Ten bits over a full turn give steps of about 0.35 degrees, so the error stays within half a
    // step, under 0.2.
    EXPECT_NEAR(r.Properties[2].GetVec().y, 45.0f, 0.2f);
    EXPECT_FALSE(r.Properties[1].CurrValueValid);
    packed.DataBitNum[0] = 41;  // a stream one bit short is refused
    MultiplayerPropertyContainer s;
    s.AddProperty(MPPROPTYPE_VEC_POSXZ, 0);
    s.AddProperty(MPPROPTYPE_ANIM, 0);
    s.AddProperty(MPPROPTYPE_VEC_ANGLEY, 0);
    EXPECT_FALSE(s.Deserialize(packed, 5, 0, 10, true));
}
