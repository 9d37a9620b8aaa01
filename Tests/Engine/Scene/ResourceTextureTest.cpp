// Texture resources loaded by the resource loader into the OpenGL device:
// largest levels dropped by the resolution mode or the file's own setting,
// cube maps, byte patches, files that fail, and reloads into the same device
// texture. The files come from the independent Python writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Framework/MobileDeviceEntry.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

using gltest::CapturedLog;
using gltest::OnRenderThread;
using gltest::RecordingGLDevice;
using gltest::TextureFiles;
using gltest::Upload;

namespace
{
// Returns the size in bytes, or -1 if the file cannot be opened. Binary mode makes the end
// position a true byte count.
long FileSize(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

// The renderer chooses resolution mode 1 (one row of the texture table), and
// the resource loader reads the writer's files.
class ResourceTextureTest : public gltest::OpenGLRendererTest
{
protected:
    void BeforeStart() override
    {
        // The table is project-wide configuration, so TearDown resets it to keep this row from
        // reaching other tests.
        MobileTextureQualityEntry row;
        row.ResMode = 1;
        gProjectConfig.MobileTextureConfig.Add(row);
    }
    void SetUp() override
    {
        // A fatal failure here leaves SetUp early, yet GoogleTest still calls TearDown, which
        // therefore has to cope with a half-finished set-up.
        ASSERT_TRUE(TextureFiles::Get().Ok()) << "the texture file writer did not run";
        gltest::OpenGLRendererTest::SetUp();
        if (!Started)
            return;
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("textures", (TextureFiles::Get().Directory() + "/textures").c_str()));
        gResourceManager.Init(true);
        gResourceManager.SetLoadMask(0xFFFFFFFFu);
        // Set only once Init has run, so TearDown closes the manager only if this fixture started
        // it.
        ResourceManagerStarted = true;
    }
    void TearDown() override
    {
        // References go back before the manager closes, and the base class is torn down after
        // both, so the resources are let go while the renderer is still there.
        for (Resource* resource : Resources)
            resource->Release();
        Resources.clear();
        if (ResourceManagerStarted)
            gResourceManager.Close();
        ResourceManagerStarted = false;
        FileSystem::UnmountAll();
        gltest::OpenGLRendererTest::TearDown();
        gProjectConfig.MobileTextureConfig.Reset();
    }

    // Requests a texture, has it loaded and hands the log text of that load to the caller if
    // asked. The reference stays in Resources until TearDown, so tests must not release the
    // returned pointer.
    ResourceTexture* Load(const char* name, std::string* log = nullptr)
    {
        Resource* resource = gResourceManager.GetResource(RESOURCECLASS_TEXTURE, name, 0, true, 0);
        EXPECT_NE(resource, nullptr);
        Resources.push_back(resource);
        // The capture begins after GetResource and just before the load, so the text holds what
        // was logged while EnsureLoaded ran.
        CapturedLog captured;
        resource->EnsureLoaded(true);
        const std::string text = captured.Take();
        if (log)
            *log = text;
        return static_cast<ResourceTexture*>(resource);
    }

    std::vector<Resource*> Resources;
    bool ResourceManagerStarted = false;
};
}  // namespace

TEST_F(ResourceTextureTest, TheResolutionModeDropsTheLargestLevels)
{
    EXPECT_EQ(gBrenilRenderer.GetTextureResolutionMode(), 1u);
    std::string log;
    ResourceTexture* texture = Load("bymode256", &log);
    EXPECT_NE(log.find("Texture size: 256x256, skipped mipmaps: 2 out of 9 (res mode: 1), Format:50"), std::string::npos)
        << log;
    ASSERT_NE(texture->GetTexture(), nullptr);
    EXPECT_EQ(texture->GetData(), nullptr) << "the device took the bytes";
    // The dropped levels take one byte per texel: 256 * 256 + 128 * 128 = 81920 bytes less than
    // the file. The rest of the file still counts towards the data size.
    EXPECT_EQ(long(texture->GetDataSize()), FileSize(TextureFiles::Get().Path("bymode256")) - 256 * 256 - 128 * 128)
        << "two fewer level sizes read";
    const std::vector<Upload> uploads = RecordingGLDevice::TakeUploads();
    // Nine levels less two leaves seven, with edges 64, 32, 16, 8, 4, 2 and 1, sent largest first.
    ASSERT_EQ(uploads.size(), 7u);
    EXPECT_EQ(uploads[0].Width, 64u);
    EXPECT_EQ(uploads[0].Height, 64u);
    EXPECT_EQ(uploads[6].Width, 1u);

    // Mip-skip setting 4 loads every level whatever the mode.
    ResourceTexture* all = Load("all256", &log);
    EXPECT_NE(log.find("skipped mipmaps: 0 out of 9 (res mode: 1)"), std::string::npos) << log;
    EXPECT_EQ(long(all->GetDataSize()), FileSize(TextureFiles::Get().Path("all256")));
    // Taking the uploads also empties the record, so the seven from the first texture are not
    // counted again here.
    EXPECT_EQ(RecordingGLDevice::TakeUploads().size(), 9u);
}

TEST_F(ResourceTextureTest, ACubeMapDropsSixFacesPerLevelAndStaysACube)
{
    std::string log;
    ResourceTexture* texture = Load("cubeskip16", &log);
    EXPECT_NE(log.find("Texture size: 16x16, skipped mipmaps: 2 out of 5 (res mode: 1), Format:28"), std::string::npos)
        << log;
    ASSERT_NE(texture->GetTexture(), nullptr);
    EXPECT_TRUE(static_cast<GLTexture*>(texture->GetTexture())->IsCube());
    // Each dropped level goes for all six faces: 6 * (256 + 64) = 1920 bytes.
    EXPECT_EQ(long(texture->GetDataSize()), FileSize(TextureFiles::Get().Path("cubeskip16")) - 6 * (16 * 16 + 8 * 8));
    const std::vector<Upload> uploads = RecordingGLDevice::TakeUploads();
    // Levels of 4, 2 and 1 texels remain, each with six faces, which makes 18 uploads; the last,
    // at index 17, belongs to face 5.
    ASSERT_EQ(uploads.size(), 6u * 3u);
    EXPECT_EQ(uploads[0].Width, 4u);
    EXPECT_EQ(uploads[17].Face, 5u);
}

TEST_F(ResourceTextureTest, APatchWritesItsRecordsIntoTheLoadedBytes)
{
    // The part after the bar names the patch to apply to the texture named before it.
    ResourceTexture* texture = Load("patched.texture|03.patch");
    ASSERT_NE(texture->GetTexture(), nullptr);
    std::vector<uint8_t> pixels;
    DeviceTexture* device = texture->GetTexture();
    // The texture is read back on the render thread, and the lambda fills the local vector by
    // reference. The checks below rely on that work being finished when the call returns.
    OnRenderThread([&] { pixels = gltest::ReadTextureLevel(device, 0, 0, 4, 4); });
    const gltest::TextureFileLevel* file = TextureFiles::Get().Find("patched", 0, 0);
    // One sampled texel serves as the expected value for the 15 unpatched ones, so this level of
    // the file has to be a single colour.
    const std::vector<uint8_t> original = gltest::SampledTexel(*file);
    for (uint32_t i = 0; i < 16; ++i)
    {
        // Four bytes per texel: texel 5 starts at byte 20 and lies in the second column of the
        // second row of the 4x4 level.
        const std::vector<uint8_t> pixel(pixels.begin() + i * 4, pixels.begin() + i * 4 + 4);
        if (i == 5)
            EXPECT_EQ(pixel, (std::vector<uint8_t>{3, 2, 1, 4})) << "the patched texel";
        else
            EXPECT_EQ(pixel, original) << i;
    }
}

TEST_F(ResourceTextureTest, FilesThatFailLeaveNoDeviceTexture)
{
    struct Case
    {
        const char* Name;
        const char* Message;
    };
    // The cases fail at different points: opening the file, reading its data, the driver's upload
    // and the level count. Each has its own message as well as the general failure line, and must
    // end with no device texture and a data size of 0.
    const Case cases[] = {
        {"missing", "Unable to open texture file missing"},
        {"truncated", "Texture data truncated"},
        {"pvrtc8x8", "Texture upload refused by the driver"},
        {"levels20", "Texture has 20 mipmap levels"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::string log;
        ResourceTexture* texture = Load(c.Name, &log);
        EXPECT_NE(log.find(c.Message), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("Resource loading failed (") + c.Name + ")"), std::string::npos) << log;
        EXPECT_EQ(texture->GetTexture(), nullptr);
        EXPECT_EQ(texture->GetDataSize(), 0u);
    }
}

TEST_F(ResourceTextureTest, ReloadsAndUnloadsKeepTheDeviceTextureObject)
{
    ResourceTexture* texture = Load("single4x4");
    DeviceTexture* device = texture->GetTexture();
    ASSERT_NE(device, nullptr);
    // Throws away the record of the first load, so that the single upload counted at the end can
    // only come from the reload.
    RecordingGLDevice::TakeUploads();
    texture->UnloadData();
    // Unloading keeps the device texture object, so a pointer to it taken earlier still matches
    // after the reload.
    EXPECT_EQ(texture->GetTexture(), device);
    // Classes are selected by a bit mask, one bit per resource class, hence the shift.
    gResourceManager.ReloadResources(1u << RESOURCECLASS_TEXTURE, true);
    EXPECT_EQ(texture->GetTexture(), device) << "filled again in place";
    EXPECT_EQ(RecordingGLDevice::TakeUploads().size(), 1u);
    // Filling the same object again must not add a reference; a count of 2 would keep it alive
    // after its owner lets go.
    EXPECT_EQ(device->ReferenceCount, 1);
}

TEST(ResourceTextureLevelsTest, SkippedLevelsFollowTheSettingAndTheMode)
{
    struct Case
    {
        uint8_t MipSkip;
        uint32_t Mode, Levels, Skipped;
    };
    // With file setting 0 the expected skip is 3 minus the mode, and not below 0: mode 1 gives 2.
    // Settings 1 and up ignore the mode and give 4 minus the setting, so 3 gives 1. The result is
    // capped at one less than the level count, so two levels in mode 0 skip 1 and not 3. Counts of
    // 0 and 17 skip nothing.
    const Case cases[] = {
        {0, 0, 9, 3}, {0, 1, 9, 2}, {0, 2, 9, 1}, {0, 3, 9, 0}, {0, 4, 9, 0},  // by the mode
        {1, 3, 9, 3}, {2, 0, 9, 2}, {3, 0, 9, 1}, {4, 0, 9, 0}, {5, 0, 9, 0},  // by the file
        {0, 0, 2, 1}, {1, 0, 1, 0},                                            // never the last level
        {0, 0, 0, 0}, {0, 0, 17, 0},                                           // no valid level list
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourceTexture::GetSkippedLevels(c.MipSkip, c.Mode, c.Levels), c.Skipped)
            << int(c.MipSkip) << " " << c.Mode << " " << c.Levels;
}
