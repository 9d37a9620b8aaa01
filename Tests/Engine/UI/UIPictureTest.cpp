// Pictures: the tile and mapping commands as the render side stores them,
// the gathering channel, and a picture without texture resources.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Renderer/UIRenderGathering.h"
#include "Engine/UI/UIPicture.h"
#include "Support/ExpectedAssertions.h"

namespace
{
void ExpectVector(const Vector& v, float x, float y, float z, float w, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
    EXPECT_FLOAT_EQ(v.w, w) << what;
}

TEST(UIPictureTest, TilesAndMappingsSetTheTextureExtentAndOrigin)
{
    UIPicture* picture = new UIPicture();
    EXPECT_TRUE(picture->IsUIPicture());
    EXPECT_STREQ(picture->GetLuaClassName(), "UIPicture");
    ExpectVector(picture->GetRenderMappingExtent(), 1, 1, 1, 1, "default extent");
    picture->SetTextureTile(1, 0, 4, 2);
    ExpectVector(picture->GetRenderMappingExtent(), 0.25f, 0.5f, 1, 1, "tile extent");
    ExpectVector(picture->GetRenderMappingOrigin(), 0.25f, 0, 0, 0, "tile origin");
    picture->SetTextureTile(3, 1, 4, 2, Vector(0.5f, 0.5f, 1, 1), Vector(0.5f, 0, 0, 0));
    ExpectVector(picture->GetRenderMappingExtent(), 0.125f, 0.25f, 1, 1, "scaled tile extent");
    ExpectVector(picture->GetRenderMappingOrigin(), 0.875f, 0.25f, 0, 0, "scaled tile origin");
    picture->SetTextureMapping(2, 3, 0.5f, 0.25f);
    ExpectVector(picture->GetRenderMappingExtent(), 2, 3, 1, 1, "mapping extent");
    ExpectVector(picture->GetRenderMappingOrigin(), 0.5f, 0.25f, 0, 0, "mapping origin");
    // No resource system: the slot stays empty.
    picture->SetTexture("TerminalScreen");
    EXPECT_EQ(picture->GetTextureResource(0), nullptr);
    EXPECT_EQ(picture->GetRenderTexture(0), nullptr);
    picture->Release();
}

// Applies a texture command as the render thread would, with a device
// texture that is only compared, never used.
void ApplyTextureCommand(UIPicture* picture, uint32_t slot, DeviceTexture* texture, uint32_t sampler)
{
    uint8_t record[24];
    const uint64_t element = reinterpret_cast<uintptr_t>(picture);
    const uint64_t device = reinterpret_cast<uintptr_t>(texture);
    std::memcpy(record, &element, 8);
    std::memcpy(record + 8, &slot, 4);
    std::memcpy(record + 12, &device, 8);
    std::memcpy(record + 20, &sampler, 4);
    RenderTaskStream stream(record, sizeof(record));
    UICommandEntry<&UIPicture::ExecutePictureCommand>(nullptr, UICOMMAND_PICTURE_TEXTURE, stream);
}
}  // namespace

TEST(UIPictureTest, TexturesThatCannotBeSetLeaveTheShownTextureAlone)
{
    UIPicture* picture = new UIPicture();
    DeviceTexture* shown = new DeviceTexture();
    ApplyTextureCommand(picture, 0, shown, 7);
    ASSERT_EQ(picture->GetRenderTexture(0), shown);
    // The render side holds a reference of its own while it shows it.
    EXPECT_EQ(shown->GetReferenceCount(), 2);
    // Null, empty and unknown names, and a slot above 1: nothing is posted.
    const struct
    {
        const char* Name;
        uint32_t Slot;
    } cases[] = {{nullptr, 0}, {"", 0}, {"NoSuchTexture", 0}, {"NoSuchTexture", 2}, {nullptr, 5}};
    for (const auto& c : cases)
    {
        picture->SetTexture(c.Name, c.Slot);
        EXPECT_EQ(picture->GetRenderTexture(0), shown) << (c.Name ? c.Name : "null") << " slot " << c.Slot;
        EXPECT_EQ(picture->GetTextureResource(0), nullptr);
    }
    picture->Release();
    EXPECT_EQ(shown->GetReferenceCount(), 1);
    shown->Release();
}

TEST(UIPictureTest, ExtentAndOriginCommandsAndTheAvatarState)
{
    UIPicture* picture = new UIPicture();
    picture->SetMappingExtent(Vector(0.5f, 0.25f, 0, 0));
    ExpectVector(picture->GetRenderMappingExtent(), 0.5f, 0.25f, 0, 0, "extent alone");
    ExpectVector(picture->GetRenderMappingOrigin(), 0, 0, 0, 0, "origin kept");
    picture->SetMappingVector(Vector(0.75f, 0.5f, 0, 0));
    ExpectVector(picture->GetRenderMappingOrigin(), 0.75f, 0.5f, 0, 0, "origin alone");
    ExpectVector(picture->GetRenderMappingExtent(), 0.5f, 0.25f, 0, 0, "extent kept");
    // No avatar images on this platform: the handle is kept, the state stays 0.
    EXPECT_EQ(picture->GetAvatarId(), -1);
    picture->SetSteamTexture(12345, 2);
    EXPECT_EQ(picture->GetAvatarId(), 12345);
    EXPECT_EQ(picture->GetAvatarState(), 0);
    picture->Release();
}

TEST(UIPictureTest, AtlasDataFillsRepeatsAndGrowsTheVertexArray)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"perItem != 0 && (count % perItem) == 0"};
    UIPictureAtlas* atlas = new UIPictureAtlas();
    EXPECT_TRUE(atlas->IsUIPicture());
    EXPECT_STREQ(atlas->GetLuaClassName(), "UIPicture");
    // One colour from four numbers colours all eight vertices.
    const float red[4] = {1, 0, 0, 1};
    atlas->SetAtlasData(PICTUREATLAS_COLOR4, 0, 8, red, 4);
    ASSERT_EQ(atlas->GetRenderVertexCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(atlas->GetRenderVertices()[i].Color[0], 1.0f) << i;
    // Offset 10, fill 4: grown to 14, the new gap zeroed.
    const float uv[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    atlas->SetAtlasData(PICTUREATLAS_MAPPING2, 10, 4, uv, 4);
    ASSERT_EQ(atlas->GetRenderVertexCount(), 14);
    EXPECT_EQ(atlas->GetRenderVertices()[9].Color[0], 0.0f);
    EXPECT_EQ(atlas->GetRenderVertices()[10].UV[0], 0.25f);
    EXPECT_EQ(atlas->GetRenderVertices()[11].UV[1], 1.0f);
    EXPECT_EQ(atlas->GetRenderVertices()[12].UV[0], 0.25f);
    // Three numbers are no whole colour; no items, or a range past the
    // array's limit, post nothing.
    const float three[3] = {1, 1, 1};
    atlas->SetAtlasData(PICTUREATLAS_COLOR4, 0, 20, three, 3);
    atlas->PostAtlasData(PICTUREATLAS_POSITION3, 0, 20, three, 0);
    atlas->PostAtlasData(PICTUREATLAS_POSITION3, UIPictureAtlas::MAX_VERTICES - 2, 4, three, 1);
    EXPECT_EQ(atlas->GetRenderVertexCount(), 14);
    atlas->Release();
}
