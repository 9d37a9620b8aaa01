// The OpenGL device's resources on Mesa's software renderer: textures of
// every format Mesa takes, read back through a framebuffer; refused formats
// and uploads; sampler state; mapped buffers; render targets; shader compile
// and link logs; attribute locations, sampler units and the program cache;
// depth-stencil states.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Graphics/OpenGLCalls.h"
#include "Engine/Graphics/RenderingDeviceOpenGLESiOS.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Support/ExpectedAssertions.h"

using gltest::CapturedLog;
using gltest::OpenGLDeviceTest;

namespace
{
// One row of the parameterised format test. The expected pixels do not depend on SRGB, so a row
// that asks for sRGB must sample back the same values as its linear twin.
struct FormatCase
{
    const char* Name;
    uint32_t Format;
    bool SRGB;
    // Has to agree with the number of bytes MakeTexel writes for the format, since it sets both
    // the buffer size and the row pitch.
    uint32_t BytesPerTexel;
};

// Scales a value from 0..maximum to 0..255, rounding to nearest by adding half the divisor first.
// Round(3, 31) is (765 + 15) / 31 = 25. The maximum must not be 0.
uint32_t Round(uint32_t value, uint32_t maximum) { return (value * 255 + maximum / 2) / maximum; }

// Texel bytes of texel i as the file holds them, and the RGBA GL samples from them.
void MakeTexel(uint32_t format, uint32_t i, uint8_t* in, uint8_t out[4])
{
    // The channels start apart and move by different steps, so a swapped channel or a shifted
    // texel shows up as a mismatch. The cast keeps the low byte: a reaches 257 at i = 6 and wraps
    // to 1.
    const uint8_t a = uint8_t(17 + 40 * i), b = uint8_t(200 - 23 * i), c = uint8_t(5 + 31 * i), d = uint8_t(250 - 9 * i);
    // There is no default case, so a format without one leaves both outputs as the caller filled
    // them. A new row in the format list needs its case here too.
    switch (format)
    {
    case 21:
    case 32:  // bytes B, G, R, A
        // The file order is B, G, R, A while the readback is R, G, B, A, so the first and third
        // bytes change places below.
        in[0] = a, in[1] = b, in[2] = c, in[3] = d;
        out[0] = c, out[1] = b, out[2] = a, out[3] = d;
        return;
    case 20:
        in[0] = a, in[1] = b, in[2] = c;
        out[0] = a, out[1] = b, out[2] = c, out[3] = 255;
        return;
    case 23:
    {
        // llvmpipe widens 5 and 6 bits by replicating the top bits, which is
        // within one of GL's rounding; the 4-bit widening below is exact either way.
        const uint32_t r = a >> 3, g = b >> 2, bl = c >> 3;
        // Texel 0 has a = 17, b = 200, c = 5, giving r = 2, g = 50, bl = 0 and the value 0x1640.
        // It is stored low byte first, as 0x40, 0x16, which is how a little-endian machine reads
        // an unsigned short.
        const uint16_t value = uint16_t((r << 11) | (g << 5) | bl);
        in[0] = uint8_t(value), in[1] = uint8_t(value >> 8);
        out[0] = uint8_t((r << 3) | (r >> 2)), out[1] = uint8_t((g << 2) | (g >> 4)), out[2] = uint8_t((bl << 3) | (bl >> 2));
        // Checks the bit replication against true rounding, once for the 5-bit and once for the
        // 6-bit width. For g = 50 replication gives 203 and Round gives 202, the one step of
        // difference that is allowed.
        EXPECT_LE(std::abs(int(out[0]) - int(Round(r, 31))), 1);
        EXPECT_LE(std::abs(int(out[1]) - int(Round(g, 63))), 1);
        out[3] = 255;
        return;
    }
    case 26:
    {
        // Four bits per channel, red on top and alpha at the bottom. Texel 0 gives 1, 12, 0 and
        // 15, so the value is 0x1C0F. Widening multiplies by 17 because 15 * 17 = 255, which makes
        // 12 come back as 204.
        const uint16_t value = uint16_t(((a >> 4) << 12) | ((b >> 4) << 8) | ((c >> 4) << 4) | (d >> 4));
        in[0] = uint8_t(value), in[1] = uint8_t(value >> 8);
        out[0] = uint8_t((a >> 4) * 17), out[1] = uint8_t((b >> 4) * 17), out[2] = uint8_t((c >> 4) * 17);
        out[3] = uint8_t((d >> 4) * 17);
        return;
    }
    case 28:
        in[0] = a;
        // GL samples an alpha-only texture with black colour, so the stored byte appears in the
        // fourth channel alone.
        out[0] = out[1] = out[2] = 0, out[3] = a;
        return;
    case 50:
        in[0] = a;
        // A luminance texture repeats its one byte in red, green and blue and reads as opaque.
        out[0] = out[1] = out[2] = a, out[3] = 255;
        return;
    case 51:
        // Luminance comes first and alpha second. The alpha byte is taken from d, so that it
        // differs from the luminance.
        in[0] = a, in[1] = d;
        out[0] = out[1] = out[2] = a, out[3] = d;
        return;
    }
}
}  // namespace

// Joins the device fixture with a FormatCase parameter, so the test body below runs once for each
// row of the instantiation.
class OpenGLTextureFormatTest : public OpenGLDeviceTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(OpenGLTextureFormatTest, UploadedTexelsSampleBackExactly)
{
    const FormatCase& format = GetParam();
    // With four texels in a row, rows of 1, 2, 3 and 4 byte texels take 4, 8, 12 and 16 bytes.
    // These are multiples of four, so the tightly packed data also fits GL's default unpack
    // alignment.
    const uint32_t width = 4, height = 2;
    std::vector<uint8_t> data(width * height * format.BytesPerTexel);
    std::vector<uint8_t> expected(width * height * 4);
    for (uint32_t i = 0; i < width * height; ++i)
        MakeTexel(format.Format, i, &data[i * format.BytesPerTexel], &expected[i * 4]);

    // Starts as null so that CreateTexture makes a new object. A pointer to an existing texture
    // would be recreated in place instead.
    DeviceTexture* texture = nullptr;
    Device->CreateTexture(texture, width, height, 1, format.Format, format.SRGB);
    ASSERT_NE(texture, nullptr);
    Device->SetTextureData(texture, 0, 0, width, height, width * format.BytesPerTexel, data.data(), uint32_t(data.size()));
    EXPECT_FALSE(texture->DataRejected);

    DevicePipelineState* state = PipelineState(VertexShader(gltest::kQuadVertexShader), PixelShader(gltest::kTexturePixelShader));
    // Point filtering and clamping keep neighbouring texels out of the result. The quad is drawn
    // at the texture's own size, so one pixel answers for one texel and the comparison can be
    // exact.
    Device->SetTexture(0, texture, SAMPLER_CLAMP_U | SAMPLER_CLAMP_V | SAMPLER_FILTER_POINT);
    const std::vector<uint8_t> pixels = DrawQuad(state, width, height);
    EXPECT_EQ(pixels, expected);

    // The texture and the state are taken off the device before their references are dropped, so
    // neither is released while it is the current one.
    Device->SetTexture(0, nullptr, 0);
    Device->SetPipelineState(nullptr);
    state->Release();
    texture->Release();
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores. Two rows ask for sRGB on 16-bit formats and still expect the plain values, which
// means the request must have no effect there.
INSTANTIATE_TEST_SUITE_P(MesaFormats, OpenGLTextureFormatTest,
                         ::testing::Values(FormatCase{"A8R8G8B8_as_BGRA_bytes", 21, false, 4},
                                           FormatCase{"Code32_as_BGRA_bytes", 32, false, 4},
                                           FormatCase{"R8G8B8", 20, false, 3}, FormatCase{"R5G6B5", 23, false, 2},
                                           FormatCase{"R5G6B5_sRGB_asked", 23, true, 2},
                                           FormatCase{"A4R4G4B4", 26, false, 2},
                                           FormatCase{"A4R4G4B4_sRGB_asked", 26, true, 2}, FormatCase{"A8", 28, false, 1},
                                           FormatCase{"L8", 50, false, 1}, FormatCase{"A8L8", 51, false, 2}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------

TEST_F(OpenGLDeviceTest, RefusedFormatsAndUploadsMarkTheTextureRejected)
{
    // Needed for the last row: format 99 is reported through this assertion, while the other rows
    // expect an ordinary log message.
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ RenderingDeviceOpenGLBase.cpp"};
    const uint8_t block[64] = {};
    struct Case
    {
        const char* Name;
        uint32_t Format;
        bool SRGB;
        // A 4x4 level at four bytes per texel takes 64 bytes, so the third row's 63 is the largest
        // size that is still too short.
        uint32_t Size;
        const char* Message;
    };
    const Case cases[] = {
        {"PVRTC, which Mesa lacks", 513, false, 32, "Texture upload refused by the driver: format 513"},
        {"sRGB without the extension", 21, true, 64, "Texture upload refused by the driver: format 21"},
        {"data shorter than the level", 21, false, 63, "Texture data refused: level 0 face 0 (4x4) has 63 bytes"},
        {"a code without GL values", 99, false, 64, "Assertion failed! (false)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        DeviceTexture* texture = nullptr;
        // Capturing begins before the texture is created, so the message is found whichever of the
        // two calls writes it.
        CapturedLog log;
        Device->CreateTexture(texture, 4, 4, 1, c.Format, c.SRGB);
        // A refused format still yields an object. Callers learn of the refusal from DataRejected,
        // not from a null pointer, and they still owe the release.
        ASSERT_NE(texture, nullptr);
        Device->SetTextureData(texture, 0, 0, 4, 4, 16, block, c.Size);
        const std::string text = log.Take();
        EXPECT_TRUE(texture->DataRejected);
        EXPECT_NE(text.find(c.Message), std::string::npos) << text;
        texture->Release();
    }
}

TEST_F(OpenGLDeviceTest, DepthFormatsUploadInTheirOpenGLESForm)
{
    // 16-bit depth as unsigned shorts, and packed depth-stencil; an sRGB
    // request has no depth meaning and is ignored.
    const uint8_t block[64] = {};
    struct Case
    {
        uint32_t Format;
        bool SRGB;
        uint32_t Size;
        uint32_t Type;
    };
    // The sizes are those of a 4x4 level: 16 texels of two bytes make 32, and 16 of four bytes
    // make 64. Each format appears with and without the sRGB request and expects the same type
    // both times.
    const Case cases[] = {{80, false, 32, GL_UNSIGNED_SHORT}, {80, true, 32, GL_UNSIGNED_SHORT},
                          {75, false, 64, GL_UNSIGNED_INT_24_8_OES}, {75, true, 64, GL_UNSIGNED_INT_24_8_OES}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Format);
        GLTextureFormat format;
        // Asks for the format values directly first, so a wrong type is told apart from a failed
        // upload.
        ASSERT_TRUE(Device->GetTextureFormat(c.Format, c.SRGB ? TEXTUREFORMATFLAG_SRGB : 0u, format));
        EXPECT_EQ(format.Type, c.Type);
        // OpenGL ES 2 takes a texture image only when its internal format equals its pixel format,
        // unlike desktop GL with its sized internal formats.
        EXPECT_EQ(format.InternalFormat, format.PixelFormat);
        DeviceTexture* texture = nullptr;
        Device->CreateTexture(texture, 4, 4, 1, c.Format, c.SRGB);
        // The row pitch is passed as 0 here, and the upload must still be accepted on the strength
        // of the data size.
        Device->SetTextureData(texture, 0, 0, 4, 4, 0, block, c.Size);
        EXPECT_FALSE(texture->DataRejected);
        texture->Release();
    }
}

TEST_F(OpenGLDeviceTest, RecreatingATextureKeepsTheObjectAndReplacesItsName)
{
    DeviceTexture* texture = nullptr;
    // Three levels are the full chain of a 4x4 texture: 4, 2 and 1 texels wide.
    Device->CreateTexture(texture, 4, 4, 3, 21, false);
    GLTexture* own = static_cast<GLTexture*>(texture);
    const uint32_t firstName = own->ResourceId;
    EXPECT_NE(firstName, 0u);
    EXPECT_TRUE(own->HasMipmaps);
    EXPECT_FALSE(own->IsCube());

    // A second pointer to the same object goes in, so the check below can tell reuse from
    // replacement by a new object.
    DeviceTexture* same = texture;
    // The height 0xFFFFFFFF asks for a cube map with faces 64 wide. Kind, level count and format
    // all change at once, so stale fields from the first creation would show.
    Device->CreateTexture(same, 64, 0xFFFFFFFFu, 1, 50, false);
    EXPECT_EQ(same, texture);
    // The new name is not compared with the old one, because GL may hand a deleted name out again.
    // The count of delete calls shows that the old name went.
    EXPECT_NE(own->ResourceId, 0u);
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_DeleteTextures), 1u) << "the old name goes";
    EXPECT_TRUE(own->IsCube());
    EXPECT_FALSE(own->HasMipmaps);
    EXPECT_EQ(own->Format, 50u);
    // Recreating adds no reference, so the single release at the end is enough.
    EXPECT_EQ(texture->ReferenceCount, 1);
    texture->Release();
}

TEST_F(OpenGLDeviceTest, SamplerStateFollowsTheFlagsAndRepeatsCostNothing)
{
    DeviceTexture* plain = nullptr;
    DeviceTexture* mipmapped = nullptr;
    DeviceTexture* cube = nullptr;
    Device->CreateTexture(plain, 4, 4, 1, 21, false);
    Device->CreateTexture(mipmapped, 4, 4, 3, 21, false);
    Device->CreateTexture(cube, 4, 0xFFFFFFFFu, 1, 21, false);
    // Reads the value from GL itself and not from the device's records. It looks at the texture
    // bound on the active unit, so it must run right after the SetTexture call it checks.
    auto parameter = [](GLenum target, GLenum name) {
        GLint value = 0;
        glGetTexParameteriv(target, name, &value);
        return value;
    };
    auto binding = [](GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return uint32_t(value);
    };

    struct Case
    {
        DeviceTexture* Texture;
        uint32_t Flags;
        GLint WrapS, WrapT, Mag, Min;
    };
    // The rows run in order on one stage and the last one depends on its predecessor. A texture
    // with a single level gets a minifying filter without mipmaps, even for trilinear, since GL
    // treats a texture as incomplete when its filter needs levels it lacks. With Keep, the wrap
    // modes still follow the new flags.
    const Case cases[] = {
        {plain, SAMPLER_FILTER_POINT, GL_REPEAT, GL_REPEAT, GL_NEAREST, GL_NEAREST},
        {plain, SAMPLER_CLAMP_U | SAMPLER_FILTER_LINEAR, GL_CLAMP_TO_EDGE, GL_REPEAT, GL_LINEAR, GL_LINEAR},
        {plain, SAMPLER_CLAMP_V | SAMPLER_FILTER_TRILINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR},
        {mipmapped, SAMPLER_FILTER_POINT, GL_REPEAT, GL_REPEAT, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {mipmapped, SAMPLER_FILTER_LINEAR, GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
        {mipmapped, 3 | SAMPLER_FILTER_TRILINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        // Keep: the filtering of the case before stays.
        {mipmapped, SAMPLER_FILTER_KEEP, GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const Case& c : cases)
    {
        Device->SetTexture(2, c.Texture, c.Flags);
        EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), static_cast<GLTexture*>(c.Texture)->ResourceId);
        EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), c.WrapS);
        EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), c.WrapT);
        EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), c.Mag);
        EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), c.Min);
    }

    // The last row left this texture and these flags on stage 2, so the next call is an exact
    // repeat. Counting starts here to leave out the calls of the loop.
    GL::ResetCallCounts();
    Device->SetTexture(2, mipmapped, SAMPLER_FILTER_KEEP);
    EXPECT_EQ(GL::GetTotalCallCount(), 0u) << "the same texture and flags again";
    // SamplerCount is the first index past the end. The call must be dropped before it reaches GL.
    Device->SetTexture(Device->SamplerCount, plain, 0);
    EXPECT_EQ(GL::GetTotalCallCount(), 0u) << "a stage beyond the samplers";

    // A unit has separate 2D and cube bindings. Switching kinds has to empty the 2D one, or both
    // would stay bound on the same unit.
    Device->SetTexture(2, cube, 0);
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0u);
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_CUBE_MAP), static_cast<GLTexture*>(cube)->ResourceId);
    Device->SetTexture(2, nullptr, 0);
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0u) << "no texture unbinds both targets";
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_CUBE_MAP), 0u);

    // Creating a texture does not disturb the stage that is selected.
    Device->SetTexture(2, plain, 0);
    DeviceTexture* other = nullptr;
    Device->CreateTexture(other, 4, 4, 1, 21, false);
    // Creation has to bind the new texture to set it up, so this shows that the earlier binding is
    // put back, or is left alone by using another unit.
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), static_cast<GLTexture*>(plain)->ResourceId);
    // Recreating the bound texture drops its name: the stage binds the new one.
    DeviceTexture* again = plain;
    Device->CreateTexture(again, 4, 4, 1, 21, false);
    // Pointer and flags are the same as in the last call for this stage. The call would be skipped
    // as a repeat if recreation did not also make the device forget the binding.
    Device->SetTexture(2, plain, 0);
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), static_cast<GLTexture*>(plain)->ResourceId);

    // Empties the stages before the textures are released, since plain is still bound on stage 2.
    Device->ResetTextures();
    for (DeviceTexture* texture : {plain, mipmapped, cube, other})
        texture->Release();
}

TEST_F(OpenGLDeviceTest, MappedBuffersWriteReadAndFlushOnlyWhatWasWritten)
{
    // Meant for the end of the test, where a buffer is released while a range of it is still
    // mapped.
    const TestSupport::ExpectedAssertions assertionsExpected{"!MapOffset && !MapSize"};
    const uint8_t initial[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    DeviceVertexBuffer* buffer = Device->CreateVertexBuffer(initial, sizeof(initial), true);
    GLVertexBuffer* own = static_cast<GLVertexBuffer*>(buffer);

    // Maps 8 bytes from offset 4. The last argument is the lock mode: 2 is used here for writing,
    // and 1 further down for reading.
    uint8_t* write = static_cast<uint8_t*>(Device->LockVertexBuffer(buffer, 4, 8, 2));
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(own->MapOffset, 4u);
    EXPECT_EQ(own->MapSize, 8u);
    // The returned pointer already stands at the locked offset, so this fills bytes 4 to 11 of the
    // buffer.
    std::memset(write, 0xAB, 8);
    GL::ResetCallCounts();
    Device->UnlockVertexBuffer(buffer);
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_FlushMappedBufferRangeEXT), 1u);
    // Offset and size both return to 0 after an unlock. That pair is what the check at destruction
    // looks at to tell whether a range is still mapped.
    EXPECT_EQ(own->MapOffset, 0u);
    EXPECT_EQ(own->MapSize, 0u);

    const uint8_t* read = static_cast<const uint8_t*>(Device->LockVertexBuffer(buffer, 0, 16, 1));
    ASSERT_NE(read, nullptr);
    // Bytes 0 to 3 and 12 to 15 keep their first values, so a write lock on part of a buffer must
    // not discard the rest.
    const uint8_t expected[16] = {1, 2, 3, 4, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 13, 14, 15, 16};
    EXPECT_EQ(std::memcmp(read, expected, 16), 0);
    GL::ResetCallCounts();
    Device->UnlockVertexBuffer(buffer);
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_FlushMappedBufferRangeEXT), 0u) << "a read lock unmaps without flushing";

    // Ranges outside the buffer, and empty ones, map nothing.
    EXPECT_EQ(Device->LockVertexBuffer(buffer, 12, 8, 0), nullptr);
    EXPECT_EQ(Device->LockVertexBuffer(buffer, 0, 0, 0), nullptr);
    // The refused ranges were 12 + 8 = 20 bytes into a buffer of 16, and an empty one. Neither
    // leaves a mapping behind, so no unlock is owed after a null result.
    EXPECT_EQ(own->MapSize, 0u);

    // Index buffers map the same way and leave the draw's index buffer bound.
    DeviceIndexBuffer* indices = Device->CreateIndexBuffer(nullptr, 12, false);
    // Twelve bytes hold six 16-bit indices. The buffer was created without data, so the values
    // read back can come only from this lock.
    uint16_t* values = static_cast<uint16_t*>(Device->LockIndexBuffer(indices, 0, 12, 0));
    ASSERT_NE(values, nullptr);
    for (uint16_t i = 0; i < 6; ++i)
        values[i] = uint16_t(100 + i);
    Device->UnlockIndexBuffer(indices);
    // Offsets are in bytes for index buffers too: offset 2 is the second index, so the four bytes
    // read are 101 and 102.
    const uint16_t* back = static_cast<const uint16_t*>(Device->LockIndexBuffer(indices, 2, 4, 1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0], 101);
    EXPECT_EQ(back[1], 102);
    Device->UnlockIndexBuffer(indices);

    // A buffer destroyed while mapped is reported.
    ASSERT_NE(Device->LockVertexBuffer(buffer, 0, 4, 0), nullptr);
    CapturedLog log;
    // The lock just above is deliberately left open. The release is what sets off the assertion,
    // so the log is opened before it.
    buffer->Release();
    EXPECT_NE(log.Take().find("!MapOffset && !MapSize"), std::string::npos);
    indices->Release();
}

TEST_F(OpenGLDeviceTest, ThePlainOpenGLLayerMapsNothing)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ RenderingDeviceOpenGLBase.cpp"};
    DeviceVertexBuffer* buffer = Device->CreateVertexBuffer(nullptr, 16, false);
    CapturedLog log;
    // The qualified name skips virtual dispatch and reaches the base class's own version, where a
    // plain call would run the override of the device under test. Nothing gets mapped, so no
    // unlock follows.
    EXPECT_EQ(Device->RenderingDeviceOpenGLBase::LockVertexBuffer(buffer, 0, 16, 0), nullptr);
    EXPECT_NE(log.Take().find("Assertion failed! (false)"), std::string::npos);
    buffer->Release();
}

TEST_F(OpenGLDeviceTest, RenderTargetsTakeTheSizeOfTheirKind)
{
    DeviceSettings settings;
    // The screen and effect sizes differ in both directions, so the size of the target shows which
    // pair it was made from.
    settings.ScreenWidth = 64, settings.ScreenHeight = 48;
    settings.EffectWidth = 32, settings.EffectHeight = 24;
    Device->SetDeviceSettings(settings);

    GLRenderTarget* target = static_cast<GLRenderTarget*>(Device->CreateRenderTarget(21, false, RENDERTARGET_EFFECT));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Width, 32u);
    EXPECT_EQ(target->Height, 24u);
    ASSERT_NE(target->GetTexture(), nullptr);
    EXPECT_EQ(target->GetTexture()->ReferenceCount, 1) << "the target holds the only reference";
    EXPECT_TRUE(Device->ValidateFrameBuffer(target->GetFrameBuffer()));

    // Clear it through its framebuffer and read the colour back.
    GL::BindFramebuffer(GL_FRAMEBUFFER, target->GetFrameBuffer());
    // Red, green and blue all differ, so a channel swap would show. The 0.5 is 127.5 in eight bits
    // and is expected to round up to 128.
    GL::ClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    GL::Clear(GL_COLOR_BUFFER_BIT);
    const std::vector<uint8_t> pixels = OpenGLDeviceTest::ReadPixels(target->GetFrameBuffer(), 32, 24);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 128);
    EXPECT_EQ(pixels[2], 0);
    target->Release();

    // The unknown kind still returns an object, one with no texture and framebuffer 0, and it is
    // released like the others.
    GLRenderTarget* none = static_cast<GLRenderTarget*>(Device->CreateRenderTarget(21, false, 7));
    EXPECT_EQ(none->GetTexture(), nullptr) << "an unknown kind has size 0";
    EXPECT_EQ(none->GetFrameBuffer(), 0u);
    none->Release();
}

TEST_F(OpenGLDeviceTest, LookupTexturesHoldOneRowAndTakeNewData)
{
    DeviceTexture* lookup = Device->CreateLookupTexture(4, 21, false);
    // The input texels are in B, G, R, A order and the pixels read back are R, G, B, A. The last
    // texel has four different bytes, 10, 20, 30, 40, and must come back as 30, 20, 10, 40.
    const uint8_t bgra[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 10, 20, 30, 40};
    Device->UpdateLookupTexture(lookup, 4, bgra);
    // Deleted with its framebuffer at its last release, as the device's own.
    GLRenderTarget* target = new GLRenderTarget;
    // The bare target is used here as the owner of the framebuffer name. It is given no texture,
    // so the lookup texture needs its own release below.
    target->ResourceId = Device->CreateFrameBufferForTexture(static_cast<GLTexture*>(lookup));
    EXPECT_TRUE(Device->ValidateFrameBuffer(target->ResourceId));
    const std::vector<uint8_t> pixels = OpenGLDeviceTest::ReadPixels(target->ResourceId, 4, 1);
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 30, 20, 10, 40};
    EXPECT_EQ(pixels, expected);
    target->Release();
    lookup->Release();
}

// ---------------------------------------------------------------------------
// Shaders and programs

TEST_F(OpenGLDeviceTest, ACompiledShaderIsLoggedWithItsName)
{
    CapturedLog log;
    gltest::TestShaderObject* shader = VertexShader(gltest::kQuadVertexShader, "Good/00.vsh");
    const std::string text = log.Take();
    GLShader* own = static_cast<GLShader*>(shader->GetShader());
    ASSERT_NE(own, nullptr);
    // Starts at 0 so that a query that writes nothing counts as a failure.
    GLint compiled = 0;
    glGetShaderiv(own->ResourceId, GL_COMPILE_STATUS, &compiled);
    EXPECT_TRUE(compiled);
    // The id in the message has to be GL's own name for the shader, so a logged line can be
    // matched to the driver's object.
    EXPECT_NE(text.find("Shader Good/00.vsh successfully compiled. Shader id: " + std::to_string(own->ResourceId)),
              std::string::npos)
        << text;
}

TEST_F(OpenGLDeviceTest, ACompileErrorIsLoggedWithTheDriversLogAndTheSourceLines)
{
    const char* source =
        "precision mediump float;\n"
        "void main()\n"
        "{\n"
        "    gl_FragColor = vec4(1.0) +;\n"
        "}\n";
    CapturedLog log;
    gltest::TestShaderObject* shader = PixelShader(source, "Broken/01.psh");
    const std::string text = log.Take();
    EXPECT_NE(shader->GetShader(), nullptr) << "the shader object exists all the same";

    // In order: the headline, the entries with their source lines, the whole
    // log, then the source itself.
    const size_t headline = text.find("Shader Broken/01.psh compilation error!");
    const size_t errors = text.find("Errors:");
    const size_t entry = text.find("0:5(");  // line 5 counts the define line before the source
    // The logger has to take that extra line off again, 5 - 1 = 4, to quote the right line of the
    // text the caller passed in.
    const size_t quoted = text.find("[    gl_FragColor = vec4(1.0) +;]");
    // The length in brackets is that of the caller's source, without the line put before it.
    const size_t code = text.find("Code [" + std::to_string(std::strlen(source)) + "]:");
    // The search starts at the code heading, so an earlier mention of the same text in the log
    // cannot pass for the listing.
    const size_t listing = text.find("void main()", code == std::string::npos ? 0 : code);
    // Each part must be found before the order is compared. A missing part has the position npos,
    // the largest size_t, and would pass as the right-hand side of the comparisons below.
    ASSERT_NE(headline, std::string::npos) << text;
    ASSERT_NE(errors, std::string::npos) << text;
    ASSERT_NE(entry, std::string::npos) << text;
    ASSERT_NE(quoted, std::string::npos) << text;
    ASSERT_NE(code, std::string::npos) << text;
    ASSERT_NE(listing, std::string::npos) << text;
    EXPECT_LT(headline, errors);
    EXPECT_LT(errors, entry);
    EXPECT_LT(entry, quoted);
    EXPECT_LT(quoted, code);
    // A shader that does not compile is reported as plain log text and must not count as a failed
    // assertion.
    EXPECT_EQ(text.find("Assertion failed"), std::string::npos) << text;
}

TEST_F(OpenGLDeviceTest, DriverLogsInTheErrorMarkerFormAreQuotedLineByLine)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ RenderingDeviceOpenGLBase.cpp", "line>0"};
    // The same source lines for the "ERROR: string:line:" form of other drivers.
    const char* source = "line one\nline two\nline three";
    CapturedLog log;
    const char* infoLog = "ERROR: 0:3: 'x' : undeclared\nERROR: 0:4: syntax error\nWARNING: 0:2: unused\n";
    RenderingDeviceOpenGLBase::LogCompileErrors(infoLog, source, uint32_t(std::strlen(source)), 1);
    const std::string text = log.Take();
    EXPECT_NE(text.find("ERROR: 0:3: 'x' : undeclared"), std::string::npos) << text;
    EXPECT_NE(text.find("[line two]"), std::string::npos) << text;
    EXPECT_NE(text.find("[line three]"), std::string::npos) << text;
    EXPECT_EQ(text.find("[line one]"), std::string::npos) << "warnings are not entries";
    EXPECT_NE(text.find("WARNING: 0:2: unused"), std::string::npos) << "the whole log follows";

    // A line beyond the source is reported; line 0 breaks "line>0".
    CapturedLog second;
    RenderingDeviceOpenGLBase::LogCompileErrors("ERROR: 0:9: far\nERROR: 0:0: none\n", source,
                                                uint32_t(std::strlen(source)), 1);
    const std::string reported = second.Take();
    EXPECT_NE(reported.find("Assertion failed! (false)"), std::string::npos) << reported;
    EXPECT_NE(reported.find("Assertion failed! (line>0)"), std::string::npos) << reported;
}

TEST_F(OpenGLDeviceTest, ALinkFailureIsLoggedAndTheStateUploadsNothing)
{
    // The varying v is a vec3 here and a vec4 in the pixel shader. Both shaders are valid taken
    // alone, so the error can appear only when they are linked.
    const char* vertex = "attribute vec4 Position; varying vec3 v; void main() { v = Position.xyz; gl_Position = Position; }\n";
    const char* pixel = "precision mediump float; varying vec4 v; uniform vec4 FontColor; void main() { gl_FragColor = v * FontColor; }\n";
    gltest::TestShaderObject* vs = VertexShader(vertex);
    gltest::TestShaderObject* ps = PixelShader(pixel);
    // Opened after both shaders are made, so the captured text comes from building the pipeline
    // state.
    CapturedLog log;
    DevicePipelineState* state = PipelineState(vs, ps);
    const std::string text = log.Take();
    EXPECT_NE(text.find("Shader link error"), std::string::npos) << text;
    EXPECT_NE(text.find("declared as type"), std::string::npos) << "the driver's link log, after its length: " << text;
    GLPipelineState* own = static_cast<GLPipelineState*>(state);
    // The program object exists after a failed link, so a null check is not enough: Linked tells
    // whether it can be used.
    ASSERT_NE(own->Program, nullptr);
    EXPECT_FALSE(own->Program->Linked);
    // FontColor is declared and used in the pixel shader, yet no uniform may be recorded for a
    // program that failed to link. The bone matrices keep -1, GL's value for no location.
    EXPECT_EQ(own->Uniforms.Size(), 0);
    EXPECT_EQ(own->BoneMatricesLocation, -1);
    state->Release();
}

TEST_F(OpenGLDeviceTest, AttributesAndSamplersGetTheirFixedPlaces)
{
    // Each declared attribute feeds into v or the position. A linker may drop unused ones, and
    // glGetAttribLocation would then return -1. The same holds for the samplers below.
    const char* vertex =
        "attribute vec4 Position; attribute vec4 BlendWeight; attribute vec4 BlendIndices; attribute vec3 Normal;\n"
        "attribute vec4 Color; attribute vec3 Tangent; attribute vec3 Binormal; attribute vec2 UV0; attribute vec2 UV3;\n"
        "attribute vec2 UV7; varying vec4 v;\n"
        "void main() { v = BlendWeight + BlendIndices + Color + vec4(Normal + Tangent + Binormal, 1.0)\n"
        "  + vec4(UV0, UV3) + vec4(UV7, 0.0, 0.0); gl_Position = Position; }\n";
    const char* pixel =
        "precision mediump float; varying vec4 v;\n"
        "uniform sampler2D Texture0; uniform sampler2D Texture3; uniform samplerCube Texture7; uniform sampler2D Texture15;\n"
        "void main() { gl_FragColor = v + texture2D(Texture0, v.xy) + texture2D(Texture3, v.zw)\n"
        "  + textureCube(Texture7, v.xyz) + texture2D(Texture15, v.yx); }\n";
    DevicePipelineState* state = PipelineState(VertexShader(vertex), PixelShader(pixel));
    const uint32_t program = static_cast<GLPipelineState*>(state)->ProgramId;
    ASSERT_TRUE(static_cast<GLPipelineState*>(state)->Program->Linked);

    // Texture coordinate set n belongs at 7 + n, so UV3 is at 10 and UV7 at 14. The sets between
    // them are not declared, which shows that places go by name and not by order of declaration.
    const std::pair<const char*, GLint> attributes[] = {{"Position", 0}, {"BlendWeight", 1}, {"BlendIndices", 2},
                                                        {"Normal", 3},   {"Color", 4},       {"Tangent", 5},
                                                        {"Binormal", 6}, {"UV0", 7},         {"UV3", 10},
                                                        {"UV7", 14}};
    for (const auto& attribute : attributes)
        EXPECT_EQ(glGetAttribLocation(program, attribute.first), attribute.second) << attribute.first;
    // The unit equals the number in the sampler's name, for the cube sampler as well. GL starts
    // samplers at unit 0, so the entries 3, 7 and 15 show that units were really assigned.
    const std::pair<const char*, GLint> samplers[] = {{"Texture0", 0}, {"Texture3", 3}, {"Texture7", 7}, {"Texture15", 15}};
    for (const auto& sampler : samplers)
    {
        // Starts at -1 so that a query that writes nothing cannot pass for Texture0's unit 0.
        GLint unit = -1;
        glGetUniformiv(program, glGetUniformLocation(program, sampler.first), &unit);
        EXPECT_EQ(unit, sampler.second) << sampler.first;
    }
    GLint current = -1;
    // In OpenGL ES 2 a sampler's unit is set on the current program, so setup has to make the new
    // program current for a while. Leaving it so would put GL out of step with the draw state.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0) << "linking gives the draw state its program back";
    state->Release();
}

TEST_F(OpenGLDeviceTest, ProgramsAreSharedPerShaderPairAndSweptWhenUnused)
{
    gltest::TestShaderObject* vs = VertexShader(gltest::kQuadVertexShader);
    gltest::TestShaderObject* ps = PixelShader(gltest::kTexturePixelShader);
    GLShader* vertex = static_cast<GLShader*>(vs->GetShader());
    GLShader* pixel = static_cast<GLShader*>(ps->GetShader());

    // A program needs both shaders. With either one missing the lookup gives null, and the program
    // made below is still number 1.
    EXPECT_EQ(Device->GetProgram(vertex, nullptr), nullptr);
    EXPECT_EQ(Device->GetProgram(nullptr, pixel), nullptr);
    CapturedLog log;
    GLProgram* first = Device->GetProgram(vertex, pixel);
    GLProgram* second = Device->GetProgram(vertex, pixel);
    EXPECT_NE(log.Take().find("Creating shader program. Total no: 1"), std::string::npos);
    EXPECT_EQ(first, second);
    // Two lookups give two references, so each call to GetProgram owes one release and the
    // device's own list adds none.
    EXPECT_EQ(first->ReferenceCount, 2);
    EXPECT_EQ(vertex->ReferenceCount, 2) << "the program holds each shader";

    // Two pipeline states with other blend modes share the program.
    DevicePipelineState* a = PipelineState(vs, ps, BLEND_NONE);
    DevicePipelineState* b = PipelineState(vs, ps, BLEND_ADD);
    EXPECT_EQ(static_cast<GLPipelineState*>(a)->Program, first);
    EXPECT_EQ(static_cast<GLPipelineState*>(b)->Program, first);
    EXPECT_EQ(Device->GetProgramCount(), 1);

    // Both lookups and both states hold the program, so all four must let go before the sweep can
    // remove it. The states have to be swept ahead of the program, because their hold on it ends
    // only with them.
    first->Release();
    second->Release();
    a->Release();
    b->Release();
    Device->ReleaseUnusedResources();
    EXPECT_EQ(Device->GetProgramCount(), 0) << "the states and then their program go in one sweep";
    // The program's hold on the shader ended with the program, leaving the reference of the test's
    // shader object.
    EXPECT_EQ(vertex->ReferenceCount, 1);
}

TEST_F(OpenGLDeviceTest, AProgramStillHeldAtCloseIsReported)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ RenderingDeviceOpenGLBase.cpp"};
    gltest::TestShaderObject* vs = VertexShader(gltest::kQuadVertexShader);
    gltest::TestShaderObject* ps = PixelShader(gltest::kTexturePixelShader);
    GLProgram* program = Device->GetProgram(static_cast<GLShader*>(vs->GetShader()), static_cast<GLShader*>(ps->GetShader()));
    // The test closes the device itself, so it releases the render targets first and makes them
    // again at the end.
    Device->ReleaseRenderTargets();
    CapturedLog log;
    Device->Close();
    const std::string text = log.Take();
    EXPECT_NE(text.find("Leaking 1 shader programs"), std::string::npos) << text;
    // The program outlives Close, so the pointer is still good here. It is released and swept now,
    // so that the fixture's own close does not report it a second time.
    program->Release();
    Device->ReleaseUnusedResources();
    Device->CreateRenderTargets();  // for the fixture's own close
}

// ---------------------------------------------------------------------------
// Depth and stencil

TEST_F(OpenGLDeviceTest, DepthStencilStatesSwitchTheTestsTheyName)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "desc.DepthFunc<_countof(testFuncMap)",
        "desc.PassOp<_countof(stencilOpMap)"};
    // These two ask GL for its actual state, so the checks do not rest on what the device believes
    // it has set.
    auto enabled = [](GLenum cap) { return glIsEnabled(cap) == GL_TRUE; };
    auto integer = [](GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    };

    // A framebuffer with 8 stencil bits, so that GL keeps the reference unclamped.
    GLRenderTarget* target = static_cast<GLRenderTarget*>(Device->CreateRenderTarget(21, false, RENDERTARGET_SCENE));
    GLuint depthStencil = 0;
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    // OpenGL ES 2 wants the attachments of a framebuffer to have equal sizes, so 64x64 has to
    // match the scene target. The completeness check below stops the test if it does not.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, 64, 64);
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFrameBuffer());
    // One packed renderbuffer is attached twice, because OpenGL ES 2 has no combined depth-stencil
    // attachment point.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // A description left at its defaults stands for both tests off and no depth writes.
    DepthStencilStateDesc none;
    DeviceDepthStencilState* off = Device->GetDepthStencilState(none);
    Device->SetDepthStencilState(off);
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    EXPECT_FALSE(enabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);

    DepthStencilStateDesc desc;
    desc.DepthFunc = DEPTHFUNC_LESSEQUAL;
    desc.DepthWrite = 1;
    desc.StencilFunc = DEPTHFUNC_EQUAL;
    // The two masks share no bits, and the three operations below are all different, so values
    // passed in the wrong order would be noticed.
    desc.StencilReadMask = 0x0F;
    desc.StencilWriteMask = 0xF0;
    desc.StencilFailOp = STENCILOP_ZERO;
    desc.DepthFailOp = STENCILOP_KEEP;
    desc.PassOp = STENCILOP_REPLACE;
    DeviceDepthStencilState* both = Device->GetDepthStencilState(desc);
    // The reference is set before the state that uses it. GL takes function, reference and read
    // mask in a single call, so applying the state must carry the stored 5 along.
    Device->SetStencilReference(5);
    Device->SetDepthStencilState(both);
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    EXPECT_TRUE(enabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 5);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0xF0);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_ZERO);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_KEEP);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);

    GL::ResetCallCounts();
    Device->SetStencilReference(5);
    EXPECT_EQ(GL::GetTotalCallCount(), 0u) << "the same reference again";
    // A new reference alone costs one StencilFunc call, in which the function and read mask of the
    // current state have to be repeated.
    Device->SetStencilReference(9);
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_StencilFunc), 1u);
    EXPECT_EQ(integer(GL_STENCIL_REF), 9);

    // Both numbers lie past the end of the lookup tables, so the checks must catch them before
    // they are used as an index. A state is still returned, with its depth function set to
    // GL_ALWAYS.
    DepthStencilStateDesc bad;
    bad.DepthFunc = 5;
    bad.PassOp = 3;
    CapturedLog log;
    DeviceDepthStencilState* refused = Device->GetDepthStencilState(bad);
    const std::string text = log.Take();
    EXPECT_NE(text.find("desc.DepthFunc<_countof(testFuncMap)"), std::string::npos) << text;
    EXPECT_NE(text.find("desc.PassOp<_countof(stencilOpMap)"), std::string::npos) << text;
    EXPECT_EQ(static_cast<GLDepthStencilState*>(refused)->GLDepthFunc, uint32_t(GL_ALWAYS));

    // Clears the current state before the three are released, so the device is not left holding
    // one of them.
    Device->SetDepthStencilState(nullptr);
    for (DeviceDepthStencilState* state : {off, both, refused})
        state->Release();
    // The framebuffer is unbound before its renderbuffer and target go, so the deletions do not
    // touch what GL is drawing to.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &depthStencil);
    target->Release();
}
