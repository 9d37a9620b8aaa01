// Pictures: the tile and mapping commands as the render side stores them,
// the gathering channel, and a picture without texture resources.
#include <gtest/gtest.h>

#include "Engine/UI/UIPicture.h"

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
}  // namespace
