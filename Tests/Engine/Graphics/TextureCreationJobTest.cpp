// Texture creation jobs on the render thread over the OpenGL device, fed with
// texture files from an independent Python writer: the mip chain level by
// level, non-power-of-two sizes, cube maps, truncated and refused files, and
// raw textures; read back from the real texture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Graphics/TextureCreationJob.h"
#include "Engine/Graphics/TextureFormat.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Support/ExpectedAssertions.h"

using gltest::CapturedLog;
using gltest::OnRenderThread;
using gltest::ReadTextureLevel;
using gltest::RecordingGLDevice;
using gltest::TextureFiles;
using gltest::Upload;

namespace
{
// The fixture runs creation jobs to completion and compares the result in two ways: the uploads
// recorded by the device, and the pixels read back from the texture. Textures made by the jobs are
// collected in a list and released on the render thread before the base fixture shuts down.
class TextureCreationJobTest : public gltest::OpenGLRendererTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TextureFiles::Get().Ok()) << "the texture file writer did not run";
        gltest::OpenGLRendererTest::SetUp();
    }
    void TearDown() override
    {
        // The release may delete the OpenGL object, which has to happen on the thread that owns
        // the context.
        for (DeviceTexture* texture : Textures)
            OnRenderThread([texture] { texture->Release(); });
        Textures.clear();
        gltest::OpenGLRendererTest::TearDown();
    }

    // Runs a job over the named file; its texture is released at the end.
    std::unique_ptr<TextureCreationJob> Create(const std::string& name, DeviceTexture* texture = nullptr, uint8_t flags = 0)
    {
        uint32_t size = 0;
        uint8_t* data = TextureFiles::Get().Load(name, size);
        EXPECT_NE(data, nullptr) << name;
        std::unique_ptr<TextureCreationJob> job(new TextureCreationJob(flags, texture, data, size));
        // The job's results are read straight after this call, so it has to wait until the render
        // thread has run the job.
        job->Submit(true);
        // A texture passed in by the caller is left out: it may already be in the list, and a
        // second entry would release it twice.
        if (job->Texture && job->Texture != texture)
            Textures.push_back(job->Texture);
        return job;
    }

    // Every pixel of the level is the file's texel of that entry and face.
    void ExpectLevel(DeviceTexture* texture, const std::string& name, uint32_t level, uint32_t entry, uint32_t face)
    {
        const gltest::TextureFileLevel* file = TextureFiles::Get().Find(name, entry, face);
        ASSERT_NE(file, nullptr);
        std::vector<uint8_t> pixels;
        // The lambda captures by reference, which works because OnRenderThread must finish before
        // pixels is used on the next lines.
        OnRenderThread([&] { pixels = ReadTextureLevel(texture, level, face, file->Width, file->Height); });
        const std::vector<uint8_t> texel = gltest::SampledTexel(*file);
        // The pixels are read back as four bytes each, so byte index 8 belongs to pixel 2.
        for (size_t i = 0; i < pixels.size(); i += 4)
            ASSERT_EQ(std::vector<uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i) + 4), texel)
                << name << " level " << level << " face " << face << " pixel " << i / 4;
    }

    std::vector<DeviceTexture*> Textures;
};
}  // namespace

TEST_F(TextureCreationJobTest, TheMipChainIsUploadedLargestFirstFromTheFileOrder)
{
    auto job = Create("mips256x128");
    ASSERT_FALSE(job->Failed);
    ASSERT_NE(job->Texture, nullptr);
    EXPECT_TRUE(static_cast<GLTexture*>(job->Texture)->HasMipmaps);
    const std::vector<Upload> uploads = RecordingGLDevice::TakeUploads();
    // Halving 256 down to 1 gives nine levels: 256, 128, 64, 32, 16, 8, 4, 2 and 1.
    ASSERT_EQ(uploads.size(), 9u);
    for (uint32_t level = 0; level < 9; ++level)
    {
        // The file stores its smallest level first, so texture level 0 is entry 8 and level 8 is
        // entry 0.
        const gltest::TextureFileLevel* file = TextureFiles::Get().Find("mips256x128", 8 - level, 0);
        ASSERT_NE(file, nullptr);
        const Upload& upload = uploads[level];
        EXPECT_EQ(upload.Level, level);
        EXPECT_EQ(upload.Width, file->Width);
        EXPECT_EQ(upload.Height, file->Height);
        // A row takes four bytes per texel, so the 256-wide level has a pitch of 1024.
        EXPECT_EQ(upload.RowPitch, 4 * file->Width);
        EXPECT_EQ(upload.Size, file->Size);
        // The upload has to point into the job's own block at the level's file offset. This ties
        // each level to its data even where sizes alone would not tell levels apart.
        EXPECT_EQ(static_cast<const uint8_t*>(upload.Data) - job->Data, long(file->Offset)) << "level " << level;
    }
    EXPECT_EQ(uploads[0].Width, 256u);
    EXPECT_EQ(uploads[8].Width, 1u);
    ExpectLevel(job->Texture, "mips256x128", 0, 8, 0);
    ExpectLevel(job->Texture, "mips256x128", 3, 5, 0);
    ExpectLevel(job->Texture, "mips256x128", 8, 0, 0);
}

TEST_F(TextureCreationJobTest, ANonPowerOfTwoTextureKeepsOnlyItsLargestLevel)
{
    // The capture starts before the job is created because Create also runs it, and the message
    // appears during that run.
    CapturedLog log;
    auto job = Create("npot100x64");
    const std::string text = log.Take();
    EXPECT_NE(text.find("Texture is not power of two (100x64). Mipmaps will be ignored"), std::string::npos) << text;
    ASSERT_FALSE(job->Failed);
    EXPECT_FALSE(static_cast<GLTexture*>(job->Texture)->HasMipmaps);
    const std::vector<Upload> uploads = RecordingGLDevice::TakeUploads();
    // The smaller levels are in the file but must not reach the device.
    ASSERT_EQ(uploads.size(), 1u);
    // The sides 100, 50, 25, 12, 6, 3 and 1 make seven entries, smallest first, so entry 6 is the
    // full size.
    const gltest::TextureFileLevel* largest = TextureFiles::Get().Find("npot100x64", 6, 0);
    EXPECT_EQ(static_cast<const uint8_t*>(uploads[0].Data) - job->Data, long(largest->Offset));
    EXPECT_EQ(uploads[0].Width, 100u);
    ExpectLevel(job->Texture, "npot100x64", 0, 6, 0);
}

TEST_F(TextureCreationJobTest, CubeMapsUploadEveryFaceOfEveryLevelFaceByFace)
{
    auto job = Create("cube64");
    ASSERT_FALSE(job->Failed);
    EXPECT_TRUE(static_cast<GLTexture*>(job->Texture)->IsCube());
    const std::vector<Upload> uploads = RecordingGLDevice::TakeUploads();
    // A side of 64 halves to 1 in seven levels, and six faces make 42 uploads.
    ASSERT_EQ(uploads.size(), 6u * 7u);
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t level = 0; level < 7; ++level)
        {
            // Faces are the outer order: face 2, level 3 is upload 2 * 7 + 3 = 17.
            const Upload& upload = uploads[face * 7 + level];
            const gltest::TextureFileLevel* file = TextureFiles::Get().Find("cube64", 6 - level, face);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(upload.Face, face);
            EXPECT_EQ(upload.Level, level);
            EXPECT_EQ(static_cast<const uint8_t*>(upload.Data) - job->Data, long(file->Offset));
        }
    // The three samples cover the first and last levels and one between, each on a different face,
    // so swapped faces would show up.
    ExpectLevel(job->Texture, "cube64", 0, 6, 0);
    ExpectLevel(job->Texture, "cube64", 2, 4, 3);
    ExpectLevel(job->Texture, "cube64", 6, 0, 5);

    // A cube whose side is not a power of two names the side twice.
    uint32_t size = 0;
    uint8_t* data = TextureFiles::Get().Load("cube64", size);
    // The width is little-endian and 64 fits in its low byte, so changing this one byte is enough
    // to make it 60.
    data[0] = 60;  // width 60
    TextureCreationJob odd(0, nullptr, data, size);
    CapturedLog log;
    odd.Submit(true);
    // A cube's height field holds a marker rather than a size, so the message has to take both
    // numbers from the width.
    EXPECT_NE(log.Take().find("Texture is not power of two (60x60)"), std::string::npos);
    if (odd.Texture)
        Textures.push_back(odd.Texture);
}

TEST_F(TextureCreationJobTest, ASingleLevelStartsRightAfterTheHeader)
{
    auto job = Create("single4x4");
    ASSERT_FALSE(job->Failed);
    const std::vector<Upload> uploads = RecordingGLDevice::TakeUploads();
    ASSERT_EQ(uploads.size(), 1u);
    // The header is 16 fixed bytes plus 16 level entries of 8 bytes each, 144 in all, however many
    // levels are in use.
    EXPECT_EQ(static_cast<const uint8_t*>(uploads[0].Data) - job->Data, 144);
    ExpectLevel(job->Texture, "single4x4", 0, 0, 0);
}

TEST_F(TextureCreationJobTest, TruncatedAndRefusedFilesFailWithoutUploadingPastTheirData)
{
    // The expected assertion belongs to the last case of this test, the block of 100 bytes. The
    // text has to match the engine's condition exactly.
    const TestSupport::ExpectedAssertions assertionsExpected{"DataSize>=sizeof(DistroMipmapOrderedTextureHeader)"};
    struct Case
    {
        const char* Name;
        const char* Message;
        bool Texture;  // a texture object results all the same
    };
    // The first three files are refused while being read, so no texture is made. The last one gets
    // as far as the driver, by which time the texture object exists.
    const Case cases[] = {
        {"truncated", "Texture data truncated", false},
        {"oversized", "Texture data truncated", false},
        {"levels20", "Texture has 20 mipmap levels (1 to 16 allowed)", false},
        {"pvrtc8x8", "Texture upload refused by the driver: format 513", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A new capture for each case keeps one case's message from satisfying the next.
        CapturedLog log;
        auto job = Create(c.Name);
        const std::string text = log.Take();
        EXPECT_TRUE(job->Failed);
        EXPECT_NE(text.find(c.Message), std::string::npos) << text;
        EXPECT_EQ(job->Texture != nullptr, c.Texture);
        if (!c.Texture)
        {
            EXPECT_TRUE(RecordingGLDevice::TakeUploads().empty());
        }
        // The case that reaches the driver may have recorded an upload, so the record is emptied
        // before the next one starts.
        RecordingGLDevice::TakeUploads();
    }

    // A level shorter than its format needs is refused before the upload.
    uint32_t size = 0;
    uint8_t* data = TextureFiles::Get().Load("single4x4", size);
    // The level entries start at byte 16, and the size field lies four bytes into an entry, after
    // the 16-bit width and height. The true size is 4 * 4 * 4 = 64.
    data[16 + 4] = 32;  // the only entry claims 32 bytes: its 4 x 4 texels need 64
    TextureCreationJob shortLevel(0, nullptr, data, size);
    CapturedLog log;
    shortLevel.Submit(true);
    EXPECT_NE(log.Take().find("Texture level 0 (4x4) holds 32 bytes, its format needs 64"), std::string::npos);
    EXPECT_TRUE(shortLevel.Failed);
    EXPECT_TRUE(RecordingGLDevice::TakeUploads().empty());
    if (shortLevel.Texture)
        Textures.push_back(shortLevel.Texture);

    // A block shorter than the header.
    TextureCreationJob tiny(0, nullptr, static_cast<uint8_t*>(CountedMalloc(100)), 100);
    // The block holds 100 bytes and the header needs 144, so the job must stop before reading any
    // field.
    CapturedLog tinyLog;
    tiny.Submit(true);
    EXPECT_NE(tinyLog.Take().find("DataSize>=sizeof(DistroMipmapOrderedTextureHeader)"), std::string::npos);
    EXPECT_TRUE(tiny.Failed);
    EXPECT_EQ(tiny.Texture, nullptr);
}

TEST_F(TextureCreationJobTest, ATextureGivenToTheJobIsFilledAgainInPlace)
{
    auto first = Create("single4x4");
    DeviceTexture* texture = first->Texture;
    const uint32_t firstName = static_cast<GLTexture*>(texture)->ResourceId;
    // The second file differs from the first in size and number of levels, so the existing object
    // has to take on a new shape as well as new contents.
    auto second = Create("mips256x128", texture);
    EXPECT_FALSE(second->Failed);
    EXPECT_EQ(second->Texture, texture) << "the same object";
    // The one reference is the fixture's. A job that kept its own would leave the count at 2, and
    // the texture would outlive TearDown.
    EXPECT_EQ(texture->ReferenceCount, 1);
    EXPECT_TRUE(static_cast<GLTexture*>(texture)->HasMipmaps);
    (void)firstName;
    // Reading the largest level back shows that the new contents arrived, not just the new mipmap
    // flag.
    ExpectLevel(texture, "mips256x128", 0, 8, 0);
}

TEST_F(TextureCreationJobTest, RawTexturesUploadTheirLevelsInOrder)
{
    // The expected assertion is the one raised by the last job of this test, whose block is too
    // short.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "size <= static_cast<uint64_t>(Data + DataSize - data) && \"Font texture level past its data\""};
    // A font page of 1024 x 512, one level, 8-bit alpha.
    std::vector<uint8_t> page(16 + 1024 * 512, 0x5A);
    // The texels begin 16 bytes into the block, which is why the page is allocated with 16 bytes
    // extra. The vector owns the memory and has to outlive the job.
    FontTextureCreationJob font(1024, 512, 1, 16, TEXTUREFORMAT_A8, 0, nullptr, page.data(), uint32_t(page.size()), false);
    font.Submit(true);
    EXPECT_FALSE(font.Failed);
    std::vector<Upload> uploads = RecordingGLDevice::TakeUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].Width, 1024u);
    EXPECT_EQ(uploads[0].Height, 512u);
    // With one byte per texel the pitch equals the width.
    EXPECT_EQ(uploads[0].RowPitch, 1024u);
    EXPECT_EQ(uploads[0].Size, 1024u * 512u);
    EXPECT_EQ(static_cast<const uint8_t*>(uploads[0].Data) - font.Data, 16);
    Textures.push_back(font.Texture);

    // A cube of side 4 with three levels: each face holds its chain.
    const uint32_t perFace = 4 * (16 + 4 + 1);
    // One face takes 4 * (16 + 4 + 1) = 84 bytes, so the six faces fill 504.
    std::vector<uint8_t> cube(6 * perFace);
    // Every byte holds the number of its face: bytes 0 to 83 are 0, bytes 84 to 167 are 1, and so
    // on. A level read from the wrong face then shows up in its pixels.
    for (uint32_t i = 0; i < cube.size(); ++i)
        cube[i] = uint8_t(i / perFace);
    // A height of all ones marks a cube, the same convention as in the texture file header.
    FontTextureCreationJob cubeJob(4, 0xFFFFFFFFu, 3, 0, TEXTUREFORMAT_A8R8G8B8, 0, nullptr, cube.data(), uint32_t(cube.size()),
                                   false);
    cubeJob.Submit(true);
    EXPECT_FALSE(cubeJob.Failed);
    uploads = RecordingGLDevice::TakeUploads();
    ASSERT_EQ(uploads.size(), 18u);
    for (uint32_t face = 0; face < 6; ++face)
    {
        const uint32_t sizes[3] = {4, 2, 1};
        // For face 1 the three levels start at 84, 148 and 164, after 64 and 16 bytes
        // respectively.
        uint32_t offset = face * perFace;
        for (uint32_t level = 0; level < 3; ++level)
        {
            const Upload& upload = uploads[face * 3 + level];
            EXPECT_EQ(upload.Width, sizes[level]);
            EXPECT_EQ(static_cast<const uint8_t*>(upload.Data) - cubeJob.Data, long(offset));
            offset += 4 * sizes[level] * sizes[level];
        }
    }
    std::vector<uint8_t> pixels;
    OnRenderThread([&] { pixels = ReadTextureLevel(cubeJob.Texture, 1, 4, 2, 2); });
    // All four channels of a texel hold the face number, so the check does not depend on the
    // channel order of the read-back.
    EXPECT_EQ(pixels[2], 4) << "face 4's bytes";
    Textures.push_back(cubeJob.Texture);

    // Levels that would run past the block are refused with the check's text.
    std::vector<uint8_t> tooShort(100, 0);
    // A level of 8 x 8 texels at four bytes needs 256 bytes, but the block has 100.
    FontTextureCreationJob broken(8, 8, 1, 0, TEXTUREFORMAT_A8R8G8B8, 0, nullptr, tooShort.data(), 100, false);
    CapturedLog log;
    broken.Submit(true);
    EXPECT_NE(log.Take().find("Font texture level past its data"), std::string::npos);
    EXPECT_TRUE(broken.Failed);
    EXPECT_TRUE(RecordingGLDevice::TakeUploads().empty());
    // A failed job may still have created a texture object, which then needs releasing like the
    // others.
    if (broken.Texture)
        Textures.push_back(broken.Texture);
}

TEST_F(TextureCreationJobTest, AnUnloadedTextureKeepsItsObject)
{
    auto job = Create("single4x4");
    DeviceTexture* texture = job->Texture;
    (new TextureUnloadJob(texture))->Submit(false);
    // The unload was submitted without waiting, so the queue is flushed before the texture is
    // looked at.
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(texture->ReferenceCount, 1);
    // The pixels are still readable after the unload, so neither the object nor its contents went
    // away.
    ExpectLevel(texture, "single4x4", 0, 0, 0);
}

TEST(TextureLevelLayoutTest, PitchAndSizeFollowTheFormat)
{
    struct Case
    {
        uint32_t Format, Width, Height, Pitch, Size;
    };
    // Plain formats have a pitch of width times texel size. The DXT rows round up to whole 4 x 4
    // blocks: 16 x 8 in DXT1 is four blocks of 8 bytes across, a pitch of 32, and two rows of
    // them, 64 bytes. The PVRTC and BLOCK rows expect a pitch of 0, and small PVRTC levels still
    // take the minimum of 32 bytes.
    const Case cases[] = {
        {TEXTUREFORMAT_R8G8B8, 5, 3, 15, 45},       {TEXTUREFORMAT_A8R8G8B8, 8, 2, 32, 64},
        {TEXTUREFORMAT_X8R8G8B8, 1, 1, 4, 4},       {TEXTUREFORMAT_A8B8G8R8, 2, 2, 8, 16},
        {TEXTUREFORMAT_R5G6B5, 8, 8, 16, 128},      {TEXTUREFORMAT_A4R4G4B4, 3, 3, 6, 18},
        {TEXTUREFORMAT_A8L8, 4, 1, 8, 8},           {TEXTUREFORMAT_A8, 7, 7, 7, 49},
        {TEXTUREFORMAT_L8, 16, 2, 16, 32},          {TEXTUREFORMAT_PVRTC2, 8, 8, 0, 32},
        {TEXTUREFORMAT_PVRTC2, 32, 32, 0, 256},     {TEXTUREFORMAT_PVRTC4, 4, 4, 0, 32},
        {TEXTUREFORMAT_PVRTC4_ALPHA, 16, 16, 0, 128}, {TEXTUREFORMAT_BLOCK4_A, 2, 2, 0, 8},
        {TEXTUREFORMAT_BLOCK4_B, 8, 4, 0, 16},      {TEXTUREFORMAT_BLOCK8_A, 1, 8, 0, 32},
        {TEXTUREFORMAT_BLOCK8_B, 8, 8, 0, 64},      {TEXTUREFORMAT_DXT1, 2, 2, 8, 8},
        {TEXTUREFORMAT_DXT1, 16, 8, 32, 64},        {TEXTUREFORMAT_DXT3, 1, 1, 16, 16},
        {TEXTUREFORMAT_DXT5, 8, 8, 32, 64},
    };
    for (const Case& c : cases)
    {
        // The starting value 99 matches no expected result, so an output the function failed to
        // write would be noticed, even where 0 is expected.
        uint32_t pitch = 99, size = 99;
        GetTextureLevelLayout(c.Format, c.Width, c.Height, pitch, size);
        EXPECT_EQ(pitch, c.Pitch) << c.Format << " " << c.Width << "x" << c.Height;
        EXPECT_EQ(size, c.Size) << c.Format << " " << c.Width << "x" << c.Height;
    }
    // Sizes that do not fit 32 bits saturate instead of wrapping small.
    uint32_t pitch = 0, size = 0;
    // The true size is 65535 * 65535 * 4, about 17 billion bytes, roughly four times what 32 bits
    // can hold.
    GetTextureLevelLayout(TEXTUREFORMAT_A8R8G8B8, 65535, 65535, pitch, size);
    EXPECT_EQ(size, 0xFFFFFFFFu);

    testing::internal::CaptureStderr();
    // Both variables still hold the values of the call above, so the zeros expected below must be
    // written by this one.
    GetTextureLevelLayout(7, 4, 4, pitch, size);
    // The format comes from a file: a line, no assertion.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Texture format 7 is not one the device knows"), std::string::npos) << log;
    EXPECT_EQ(log.find("Assertion failed!"), std::string::npos) << log;
    EXPECT_EQ(pitch, 0u);
    EXPECT_EQ(size, 0u);
}

TEST(DistroMipmapOrderedTextureHeaderTest, ReadsAndWritesTheLittleEndianLayout)
{
    uint8_t bytes[144] = {};
    bytes[0] = 0x00, bytes[1] = 0x01;                               // width 256
    // Four bytes of 0xFF make the height 0xFFFFFFFF, the value that IsCube has to recognise.
    bytes[4] = 0xFF, bytes[5] = 0xFF, bytes[6] = 0xFF, bytes[7] = 0xFF;  // a cube
    bytes[8] = 21;
    bytes[12] = 2, bytes[13] = 3, bytes[14] = 4, bytes[15] = 0;
    // Entry 1 starts at byte 24, with its width at 24, its height at 26 and its size at 28.
    bytes[16 + 8] = 2, bytes[16 + 10] = 2, bytes[16 + 12] = 16;  // entry 1: 2 x 2, 16 bytes
    DistroMipmapOrderedTextureHeader header;
    // One byte less than the full header is refused, although the missing byte belongs to an
    // unused entry.
    EXPECT_FALSE(header.Read(bytes, 143));
    ASSERT_TRUE(header.Read(bytes, 144));
    EXPECT_EQ(header.Width, 256u);
    EXPECT_TRUE(header.IsCube());
    EXPECT_EQ(header.GetFaceCount(), 6u);
    EXPECT_EQ(header.Format, 21u);
    EXPECT_EQ(header.MipCount, 2);
    EXPECT_EQ(header.Mode, 3);
    EXPECT_EQ(header.ResolutionOverride, 4);
    EXPECT_EQ(header.Mips[1].Width, 2);
    EXPECT_EQ(header.Mips[1].Size, 16u);
    // The array is left uninitialised, so the comparison holds only if Write fills all 144 bytes,
    // including the zeros of unused entries.
    uint8_t written[144];
    header.Write(written);
    EXPECT_EQ(std::memcmp(bytes, written, 144), 0);
}
