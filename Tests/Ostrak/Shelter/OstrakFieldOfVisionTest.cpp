// The field of vision's game-thread half: the dark rooms' quads and the
// rooms the dwellers discover.
#include <gtest/gtest.h>

#include <vector>

#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
class OstrakFieldOfVisionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Saved = gOstrakFieldOfVision;
        SavedDraw = gOstrakMainParams.DrawFieldOfVisionInShelter;
        OstrakScene::Create(NameString(), NameString());
    }
    void TearDown() override
    {
        OstrakScene::Destroy();
        gOstrakMainParams.DrawFieldOfVisionInShelter = SavedDraw;
        gOstrakFieldOfVision = Saved;
    }
    // A room whose box spans x0..x1 and z0..z1 (and y -1..1).
    static void AddRoom(float x0, float z0, float x1, float z1, bool discovered, bool lit)
    {
        OstrakSceneRoom room;
        room.Box = BoundingBox4(Vector(x0, -1.0f, z0, 1.0f), Vector(x1, 1.0f, z1, 1.0f));
        room.Discovered = discovered;
        room.Lit = lit;
        gOstrakScene->GetRooms().Add(room);
    }
    static std::vector<float> Quads()
    {
        std::vector<float> out;
        for (const OstrakFieldOfVision::RoomQuad& quad : gOstrakFieldOfVision.GetRoomQuads())
            out.insert(out.end(), quad.Corners, quad.Corners + 8);
        return out;
    }

    OstrakFieldOfVision Saved;
    bool SavedDraw = false;
};
}  // namespace

TEST_F(OstrakFieldOfVisionTest, OnlyRoomsNeitherDiscoveredNorLitAreDark)
{
    AddRoom(0, 0, 4, 3, false, false);
    AddRoom(4, 0, 8, 3, true, false);
    AddRoom(8, 0, 12, 3, false, true);
    AddRoom(0, 4, 6, 7, false, false);
    gOstrakFieldOfVision.SetEnabled(true, true);
    EXPECT_EQ(Quads(), (std::vector<float>{0, 0, 4, 0, 4, 3, 0, 3, 0, 4, 6, 4, 6, 7, 0, 7}));
    // Switched off: no quads.
    gOstrakFieldOfVision.SetEnabled(false, true);
    EXPECT_TRUE(Quads().empty());
}

TEST_F(OstrakFieldOfVisionTest, ADwellersEyeDiscoversItsRoomAndTheQuadsFollow)
{
    AddRoom(-2, 0, 2, 3, false, false);  // the eye, 2 above the dweller, is here
    AddRoom(2, 0, 6, 3, false, false);
    OstrakGameEntity dweller;
    gOstrakScene->AddDweller(&dweller);

    struct Case
    {
        bool Draw;
        size_t QuadsAfter;  // floats
        float EyeZ;
    } cases[] = {{false, 16, 0.0f}, {true, 8, 2.0f}};
    for (const Case& c : cases)
    {
        gOstrakScene->GetRooms()[0].Discovered = false;
        gOstrakMainParams.DrawFieldOfVisionInShelter = c.Draw;
        gOstrakFieldOfVision = OstrakFieldOfVision();
        gOstrakFieldOfVision.SetEnabled(true, true);
        ASSERT_EQ(Quads().size(), 16u);
        gOstrakFieldOfVision.Update();
        EXPECT_TRUE(gOstrakScene->GetRooms()[0].Discovered);
        EXPECT_FALSE(gOstrakScene->GetRooms()[1].Discovered);
        // Only a drawn overlay keeps the eye and submits the quads again.
        EXPECT_EQ(Quads().size(), c.QuadsAfter) << c.Draw;
        EXPECT_EQ(gOstrakFieldOfVision.GetEyePosition().z, c.EyeZ);
    }
}
