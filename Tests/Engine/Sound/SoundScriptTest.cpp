// The sound package as scripts use it: what real Lua calls post, the start
// parameters and the constants.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Sound/SoundEngine.h"
#include "LuaPackages/LuaPackageTestSupport.h"

#include <tolua++.h>

namespace
{
// Runs Lua snippets against a sound engine whose thread is not started here, so what the scripts
// post stays in its queue to be read back. The fixture binds that probe to the global the scripts
// call. The first test makes its calls, then takes the messages off in the same order and checks
// raw payload bytes by offset, so calls and checks must be kept in step. The second posts nothing:
// it compares constants and parameter defaults as Lua sees them.
class QueueProbe : public SoundEngine
{
public:
    // The next message's type and payload; false when none is queued.
    bool Next(uint32_t& type, std::string& payload)
    {
        // Each successful BeginRead is paired with an EndRead before the type is tested, so a
        // MESSAGE_NONE entry is consumed and skipped rather than returned.
        while (Queue.BeginRead())
        {
            type = Queue.GetReadType();
            payload.assign(Queue.GetReadLength(), '\0');
            if (!payload.empty())
                Queue.Read(&payload[0], static_cast<uint32_t>(payload.size()));
            Queue.EndRead();
            if (type != MESSAGE_NONE)
                return true;
        }
        return false;
    }
};

// Copies the bytes because a payload offset need not be aligned for T, such as the 64-bit value at
// offset 4. The caller must keep offset + sizeof(T) within the payload.
template <class T>
T Field(const std::string& payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload.data() + offset, sizeof(T));
    return value;
}

class SoundPackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        // The scripts' sound engine is a probe that keeps what they post.
        tolua_pushusertype(L(), &Probe, "SoundEngine");
        lua_setglobal(L(), "gSoundEngine");
    }
    QueueProbe Probe;
};
}  // namespace

TEST_F(SoundPackageTest, ScriptCallsPostTheirCommands)
{
    MustRun("gSoundEngine:StopSound()");
    // A nil name returns 0 and posts nothing, so it uses up no id: the next two plays get 1 and 2.
    EXPECT_EQ(Number("gSoundEngine:PlaySystemSound(nil)"), 0);
    EXPECT_EQ(Number("gSoundEngine:PlaySystemSound('a.ogg', nil, nil)"), 1);
    MustRun("gSoundEngine:SetChannelVolume(-1, 0.5)");          // saturates to channel 0
    MustRun("gSoundEngine:SetChannelVolume(4294967295, 0.25, 1, 2)");  // every channel
    MustRun("gSoundEngine:SetChannelFrequencyRatio(16, 0.5)");  // refused
    EXPECT_NE(Errors.find("SetChannelVolume - channel 16 out of range"), std::string::npos) << Errors;
    MustRun("gSoundEngine:ExitLoop()");
    MustRun("gSoundEngine:SetLoopFile(5, nil)");
    MustRun("gSoundEngine:SetSceneZoomCorrection(0.5)");
    // The flags add up to 1 + 4 = 5, the value read back at offset 4 of the last message.
    MustRun("local p = SoundParamWrapper.Instance(); p.Channel = 6; p.Flags = SOUNDSTARTFLAG_STREAMED + "
            "SOUNDSTARTFLAG_MUSIC; gSoundEngine:PlaySystemSound('m.ogg', p, 'Music')");

    uint32_t type = 0;
    std::string payload;
    // ASSERT, not EXPECT: without a message the payload would be empty and the Field reads below
    // would run past it.
    ASSERT_TRUE(Probe.Next(type, payload));
    EXPECT_EQ(type, 18u);
    EXPECT_EQ(Field<uint32_t>(payload, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Field<uint64_t>(payload, 4), 0u);
    EXPECT_EQ(Field<float>(payload, 12), 0.0f);
    ASSERT_TRUE(Probe.Next(type, payload));
    EXPECT_EQ(type, 17u);
    // Fits 68 bytes ahead of the strings, where PlayProbe::NextPlay also starts looking, plus
    // "a.ogg" and its terminating zero: 68 + 6 = 74.
    EXPECT_EQ(payload.size(), 74u);
    ASSERT_TRUE(Probe.Next(type, payload));
    EXPECT_EQ(type, 14u);
    EXPECT_EQ(Field<uint32_t>(payload, 0), 0u);
    EXPECT_EQ(Field<float>(payload, 4), 0.5f);
    ASSERT_TRUE(Probe.Next(type, payload));
    EXPECT_EQ(Field<uint32_t>(payload, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Field<uint32_t>(payload, 12), 2u);
    ASSERT_TRUE(Probe.Next(type, payload));
    // ExitLoop follows directly, which shows that the refused call for channel 16 queued nothing.
    EXPECT_EQ(type, 19u);
    EXPECT_EQ(Field<uint32_t>(payload, 0), 0xFFFFFFFFu);
    ASSERT_TRUE(Probe.Next(type, payload));
    EXPECT_EQ(type, 26u);
    EXPECT_EQ(payload.size(), 8u);
    ASSERT_TRUE(Probe.Next(type, payload));
    EXPECT_EQ(type, 12u);
    EXPECT_EQ(Field<float>(payload, 0), 0.5f);
    ASSERT_TRUE(Probe.Next(type, payload));
    EXPECT_EQ(type, 17u);
    EXPECT_EQ(Field<uint32_t>(payload, 0), 2u);
    EXPECT_EQ(Field<uint32_t>(payload, 4), 5u);   // Flags
    EXPECT_EQ(Field<uint32_t>(payload, 20), 6u);  // Channel
    EXPECT_EQ(Field<uint32_t>(payload, 60), 5u);  // "Music"
    EXPECT_FALSE(Probe.Next(type, payload));
}

TEST_F(SoundPackageTest, StartParametersAndConstants)
{
    struct Constant
    {
        const char* Name;
        double Value;
    };
    const Constant constants[] = {
        {"SOUNDSTARTFLAG_STREAMED", 1}, {"SOUNDSTARTFLAG_ABSOULUTEPATH", 2}, {"SOUNDSTARTFLAG_MUSIC", 4},
        {"SOUNDSTARTFLAG_JUSTLOAD", 8}, {"SOUNDSTARTFLAG_IPHONEMP3", 16}, {"SOUNDSTARTFLAG_NOATTENUATION", 32},
        {"SOUNDSTARTFLAG_IMPORTANT", 64}, {"SOUNDCLASS_SFX", 0}, {"SOUNDCLASS_MUSIC", 1},
        {"SOUNDCLASS_VOICE", 2}, {"SOUNDCLASS_MAX", 3},
    };
    for (const Constant& c : constants)
        EXPECT_EQ(Number(c.Name), c.Value) << c.Name;

    const struct
    {
        const char* Field;
        double Default;
    } fields[] = {
        {"Flags", 0}, {"Class", 0}, {"Volume", 1}, {"FrequencyRatio", 1}, {"Channel", 0}, {"LoopCount", 1},
        {"FullVolumeRange", 3}, {"ZeroVolumeRange", 0}, {"StereoSoundChannelDistance", 1}, {"DopplerFactor", 0},
        {"StartDelay", 0}, {"StreamingBufferSize", 65536},
    };
    // A global, not a local, because each later snippet has to find p again.
    MustRun("p = SoundParamWrapper.Instance()");
    for (const auto& f : fields)
    {
        EXPECT_EQ(Number(std::string("p.") + f.Field), f.Default) << f.Field;
        EXPECT_EQ(Number(std::string("SoundParamWrapper.DEFAULT.") + f.Field), f.Default) << f.Field;
    }
    // Both values differ from their default of 1, so reading 1 afterwards proves that LoadDefaults
    // wrote them.
    MustRun("p.Volume = 0.5; p.LoopCount = 0; p:LoadDefaults()");
    EXPECT_EQ(Number("p.Volume"), 1);
    EXPECT_EQ(Number("p.LoopCount"), 1);
    // The hidden limits are not script variables.
    EXPECT_EQ(Type("p.PlayedSoundsLimit"), "nil");
    // Drops the script's reference and forces a collection, so any cleanup of the object happens
    // within the test.
    MustRun("p = nil; collectgarbage()");
}
