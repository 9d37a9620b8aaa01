/*
 * Checks the quantised wire forms of positions, scales, animations and ranged values, and the bit
 * stream that carries them, against numbers computed independently by a Python script. The encoder
 * cases compare codes as text with the script's output and read the console for range reports. The
 * stream cases write byte-aligned chunks with AddProperty, join them with PackChunks and read them
 * back with ReadBits in the order written. Refused reads and writes raise assertions, so those
 * tests declare the expected texts first.
 */
#include <gtest/gtest.h>

#include "Engine/Multiplayer/MultiplayerProperty.h"
#include "Engine/Multiplayer/MultiplayerPropertyData.h"
#include "Engine/Multiplayer/ReplicatedEnc.h"
#include "MultiplayerTestSupport.h"
#include "Support/ExpectedAssertions.h"

using namespace MultiplayerTest;

namespace
{
// The three axes have different extents, so mixing up two of them would change the codes.
BoundingBox4 Box()
{
    BoundingBox4 box;
    box.Min = Vector(-100.0f, -10.0f, -50.0f, 1.0f);
    box.Max = Vector(100.0f, 10.0f, 50.0f, 1.0f);
    return box;
}
}  // namespace

TEST(ReplicatedEncTest, QuantisersMatchTheReference)
{
    auto ref = Reference("enc");
    // Both faces and the centre. The centre falls at 0.5 x 65535 = 32767.5, between two codes,
    // which makes the rounding rule visible.
    for (float x : {-100.0f, 100.0f, 0.0f})
    {
        char key[32];
        snprintf(key, sizeof(key), "posx(%g)", double(x));
        EXPECT_EQ(std::to_string(ReplicatedEnc::EncodePosXZ(Vector(x, 0.0f, 0.0f), Box()).x), ref[key]) << key;
        EXPECT_EQ(std::to_string(ReplicatedEnc::EncodePosXYZ(Vector(x, 0.0f, 0.0f), Box()).x), ref[key]) << key;
    }
    ConsoleRecorder console;
    const ReplicatedScale scale = ReplicatedEnc::EncodeScale(Vector(300.0f, 1.0f, -5.0f));
    EXPECT_EQ(std::to_string(scale.x) + "," + std::to_string(scale.y) + "," + std::to_string(scale.z), ref["scale"]);
    // One line reports the whole vector, even when more than one component is out of range.
    EXPECT_EQ(console.Count("Scale vec out of bounds: 300.000000 1.000000 -5.000000"), 1);
    char decoded[32];
    snprintf(decoded, sizeof(decoded), "%.5f", double(ReplicatedEnc::DecodeScale(scale).y));
    EXPECT_EQ(decoded, ref["scale328"]);

    ReplicatedAnim anim;
    anim.ResID = 3;
    anim.Looped = true;
    anim.Time = 0.5f;
    uint8_t bytes[3];
    ReplicatedEnc::EncodeAnim(anim, 0.25f, bytes);
    EXPECT_EQ(std::to_string(bytes[0]) + "," + std::to_string(bytes[1]) + "," + std::to_string(bytes[2]),
              ref["anim3"]);
    float progress = 0.0f;
    const ReplicatedAnim back = ReplicatedEnc::DecodeAnim(bytes, progress);
    EXPECT_EQ(back.ResID, 3);
    EXPECT_TRUE(back.Looped);
    // Time and progress are rounded to one byte each: 0.5 x 255 = 127.5 becomes 128 and 0.25 x 255
    // = 63.75 becomes 64, so neither comes back exactly.
    EXPECT_FLOAT_EQ(back.Time, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(progress, 64.0f / 255.0f);
    // The id 0x7F on the wire is read as 0xFF in memory, and the clear top bit as not looped.
    const uint8_t none[2] = {0x7F, 0};
    EXPECT_EQ(ReplicatedEnc::DecodeAnimState(none).ResID, 0xFF);
    EXPECT_FALSE(ReplicatedEnc::DecodeAnimState(none).Looped);
}

TEST(ReplicatedEncTest, PositionsOutsideTheBoxAreReportedAndClampedToTheBox)
{
    ConsoleRecorder console;
    const ReplicatedPosXZ xz = ReplicatedEnc::EncodePosXZ(Vector(-101.0f, 0.0f, 60.0f), Box());
    const ReplicatedPosY y = ReplicatedEnc::EncodePosY(11.0f, Box());
    ReplicatedEnc::EncodePosXYZ(Vector(0.0f, 1e30f, 0.0f), Box());  // far outside: no undefined conversion
    // x and z are both outside, yet the pair is reported in one line.
    EXPECT_EQ(console.Count("Vector posXZ out of bounds: -101.000000 60.000000"), 1);
    EXPECT_EQ(console.Count("Vector posY out of bounds: 11.000000"), 1);
    // Matched without its numbers, since 1e30 prints as a long row of digits.
    EXPECT_EQ(console.Count("Vector posXYZ out of bounds"), 1);
    // Outside the box a point lands on the nearer face, not wrapped round.
    EXPECT_EQ(xz.x, 0);
    EXPECT_EQ(xz.z, 65535);
    EXPECT_EQ(y.y, 65535);

    const Vector back = ReplicatedEnc::DecodePosXYZ(ReplicatedEnc::EncodePosXYZ(Vector(25.0f, -5.0f, 10.0f), Box()),
                                                    Box());
    // One x step is 200 / 65535, about 0.003, so rounding to the nearest code is off by at most
    // about 0.0015. The y and z steps are smaller because the box is narrower there.
    EXPECT_NEAR(back.x, 25.0f, 0.002f);
    EXPECT_NEAR(back.y, -5.0f, 0.002f);
    EXPECT_NEAR(back.z, 10.0f, 0.002f);
    EXPECT_EQ(back.w, 1.0f);
}

TEST(ReplicatedEncTest, PropertyWireFormsAndRangesMatchTheReference)
{
    auto ref = Reference("enc");
    MultiplayerProperty angle(MPPROPTYPE_VEC_ANGLEY, 0);
    angle.SetVec(Vector(0.0f, -90.0f, 0.0f), false);
    MultiplayerPropertyData data;
    data.Clear();
    angle.Serialize(data);
    EXPECT_EQ(data.DataBitNum[0], 10);
    // Before packing, the 10-bit code lies in two bytes of its own, low byte first.
    const int code = data.Data[0] | (data.Data[1] << 8);
    MultiplayerPropertyData packed;
    // Deserialize reads the packed form, so even a single property has to go through PackChunks.
    ASSERT_TRUE(data.PackChunks(1, packed));
    MultiplayerProperty received(MPPROPTYPE_VEC_ANGLEY, 0);
    ASSERT_TRUE(received.Deserialize(nullptr, packed, false, 0, true));
    char text[32];
    snprintf(text, sizeof(text), "%d,%.2f", code, double(received.GetVec().y));
    EXPECT_EQ(text, ref["angley(-90)"]);

    MultiplayerProperty ranged(MPPROPTYPE_INT, 0);
    ranged.SetIntRange(0, 3);
    // The four values 0 to 3 fit in 2 bits.
    EXPECT_EQ(std::to_string(ranged.ValBitNum) + "," + std::to_string(ranged.MaxValInt), ref["intrange(0,3)"]);
    MultiplayerProperty fraction(MPPROPTYPE_FLOAT, 0);
    fraction.SetFloatRange(0.0f, 1.0f, 0.01f);
    // Steps of 0.01 from 0 to 1 give 101 values, which need 7 bits. The 101 is written in by hand
    // to match the script's text; only the bit count and the step come from the property.
    snprintf(text, sizeof(text), "101,%d,%.9f", fraction.ValBitNum, double(fraction.ValStep));
    EXPECT_EQ(text, ref["floatrange(0,1,0.01)"]);
    fraction.SetFloat(0.5f, false);
    // Without clearing, the new chunk would land behind the angle's and Data[0] would still hold
    // the old code.
    data.Clear();
    fraction.Serialize(data);
    EXPECT_EQ(data.Data[0], 64);  // truncate(0.5 x 127 + 0.5)
}

TEST(MultiplayerPropertyDataTest, BitsPackLowestFirst)
{
    auto ref = Reference("enc");
    MultiplayerPropertyData chunked;
    chunked.Clear();
    const uint16_t abc = 0xABC;
    const uint8_t one = 1;
    ASSERT_TRUE(chunked.AddProperty(&abc, 12, 4095));
    ASSERT_TRUE(chunked.AddProperty(&one, 1, 4095));
    EXPECT_EQ(chunked.PropNum, 2);
    EXPECT_EQ(chunked.BitOffset, 13);
    // Twelve bits take two whole bytes and the single bit takes a third, while BitOffset counts
    // only the 13 bits in use.
    EXPECT_EQ(chunked.WriteByteOffset, 3);
    MultiplayerPropertyData packed;
    ASSERT_TRUE(chunked.PackChunks(3, packed));
    EXPECT_EQ(packed.DataBitNum[0], 13);
    // The low byte BC comes first; the next byte holds A in its low half and the single bit above
    // it, giving 1A, so the stream reads "bc1a".
    EXPECT_EQ(Hex(packed.Data, 2), ref["abc+1"]);
    uint16_t a = 0;
    uint8_t b = 0;
    ASSERT_TRUE(packed.ReadBits(&a, 12));
    ASSERT_TRUE(packed.ReadBits(&b, 1));
    EXPECT_EQ(a, 0xABC);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(packed.FinishRead());
}

TEST(MultiplayerPropertyDataTest, PythonStreamReadsBackAndAReadPastTheEndIsRefused)
{
    // The text must equal the failing condition character for character; it covers the refused
    // reads at the end of this test.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "IsValidPacked() && bitNum >= 0 && BitOffset >= 0 && BitOffset + bitNum <= DataBitNum[0]"};
    auto ref = Reference("bits 1103 20");
    const std::vector<uint8_t> stream = Unhex(ref["stream"]);
    MultiplayerPropertyData packed;
    packed.Clear();
    ASSERT_LE(stream.size(), sizeof(packed.Data));
    std::memcpy(packed.Data, stream.data(), stream.size());
    // A packed stream counts as one chunk, whose first bit count is the length of the whole
    // stream. ResetRead follows once the fields are filled in.
    packed.PropNum = 1;
    packed.DataBitNum[0] = std::stoi(ref["bitnum"]);
    packed.ResetRead();

    std::string pairs = ref["pairs"];
    size_t at = 0;
    int count = 0;
    while (at < pairs.size())
    {
        size_t comma = pairs.find(',', at);
        // The last "value:width" pair has no comma after it.
        if (comma == std::string::npos)
            comma = pairs.size();
        const std::string pair = pairs.substr(at, comma - at);
        const uint32_t value = uint32_t(std::stoul(pair.substr(0, pair.find(':'))));
        const int width = std::stoi(pair.substr(pair.find(':') + 1));
        // Starts with all bits set, so bytes that ReadBits leaves alone can be told from bytes it
        // wrote.
        uint32_t read = 0xFFFFFFFF;
        ASSERT_TRUE(packed.ReadBits(&read, width));
        // Keeps only the bytes that were written: width 12 rounds up to 16 bits and the mask
        // 0xFFFF. Widths from 25 round up to 32, where shifting 1u by 32 would be undefined, so
        // the full mask is used directly.
        if (width < 32)  // bits above the width in the last byte are cleared, the rest untouched
            read &= (width <= 24 ? ((1u << ((width + 7) / 8 * 8)) - 1) : 0xFFFFFFFFu);
        EXPECT_EQ(read, value) << "pair " << count;
        ++count;
        at = comma + 1;
    }
    // Guards against an empty or shortened list, with which the loop would pass without checking
    // all the pairs.
    EXPECT_EQ(count, 20);
    EXPECT_TRUE(packed.FinishRead());

    // The same values written as byte-aligned chunks pack into the same stream.
    MultiplayerPropertyData chunked, repacked;
    chunked.Clear();
    for (at = 0; at < pairs.size();)
    {
        size_t comma = pairs.find(',', at);
        if (comma == std::string::npos)
            comma = pairs.size();
        const std::string pair = pairs.substr(at, comma - at);
        const uint32_t value = uint32_t(std::stoul(pair.substr(0, pair.find(':'))));
        ASSERT_TRUE(chunked.AddProperty(&value, std::stoi(pair.substr(pair.find(':') + 1)), 4095));
        at = comma + 1;
    }
    ASSERT_TRUE(chunked.PackChunks(~uint64_t(0), repacked));
    EXPECT_EQ(repacked.DataBitNum[0], packed.DataBitNum[0]);
    EXPECT_EQ(Hex(repacked.Data, stream.size()), ref["stream"]);

    ConsoleRecorder console;
    uint8_t extra = 0x5A;
    // The stream is used up, so even one more bit is refused, and the marker in extra shows that
    // the target was not touched.
    EXPECT_FALSE(packed.ReadBits(&extra, 1));
    EXPECT_EQ(extra, 0x5A);
    packed.DataBitNum[0] = 4000;  // a hostile count past the 2048-bit limit
    packed.ResetRead();
    uint8_t big[256];
    // 3000 bits would fit the claimed 4000, so the limit on the count itself has to refuse them;
    // they would also overrun the 256 bytes of big.
    EXPECT_FALSE(packed.ReadBits(big, 3000));
    packed.DataBitNum[0] = 16;
    packed.PropNum = 2;
    // Eight of 16 bits would fit; the refusal comes from PropNum, as a packed stream has exactly
    // one chunk.
    EXPECT_FALSE(packed.ReadBits(big, 8));
}

TEST(MultiplayerPropertyDataTest, LimitsRefuseChunks)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "BitOffset + bitNum <= int32_t(MAX_ENTITY_MULTIPLAYER_PROPS_BIT_NUM)",
        "PropNum >= 0 && PropNum < int32_t(MAX_ENTITY_MULTIPLAYER_PROPS)"};
    MultiplayerPropertyData data;
    data.Clear();
    ConsoleRecorder console;
    // 32 bytes are 256 bits, so eight such chunks fill the 2048 bits exactly.
    uint8_t bytes[32] = {};
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(data.AddProperty(bytes, 256, 4095));
    EXPECT_FALSE(data.AddProperty(bytes, 1, 4095));  // 2048 bits used
    // The refused chunk was not counted.
    EXPECT_EQ(data.PropNum, 8);
    data.Clear();
    for (uint32_t i = 0; i < MAX_ENTITY_MULTIPLAYER_PROPS; ++i)
        ASSERT_TRUE(data.AddProperty(bytes, 1, 4095));
    // The 64 one-bit chunks are far below the bit limit, so here it is the number of properties
    // that refuses the next one.
    EXPECT_FALSE(data.AddProperty(bytes, 1, 4095));
    EXPECT_EQ(data.PropNum, 64);
}
