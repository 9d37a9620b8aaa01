// The field of vision across scene switches with the render thread running:
// the game thread enables the overlay, takes its snapshots and destroys the
// scene (its rooms and walls) while the render thread still builds and
// draws the visibility polygon of the last snapshot. Runs under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>

#include "Engine/Renderer/BrenilRenderer.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
std::atomic<int> gDraws{0};

// On the render thread: the glow pass's draw of the overlay.
void DrawOverlay(BrenilRenderer*, uint32_t, RenderTaskStream&)
{
    gOstrakFieldOfVision.Draw();
    gDraws.fetch_add(1);
}

TEST(OstrakFieldOfVisionThreadTest, SceneSwitchesWithTheOverlayOnWhileTheRenderThreadDraws)
{
    const bool savedDraw = gOstrakMainParams.DrawFieldOfVisionInShelter;
    gOstrakMainParams.DrawFieldOfVisionInShelter = true;
    gBrenilRenderer.SetInitialScreenSize(640, 360, 12, 0);
    ASSERT_TRUE(gBrenilRenderer.Init(7, true, false));
    gOstrakFieldOfVision.Init();
    gDraws = 0;

    const int scenes = 30;
    for (int s = 0; s < scenes; ++s)
    {
        OstrakGameEntity dweller;
        OstrakScene::Create(NameString(), NameString());
        // Walls through the dweller's eye (its position raised by 2) and a
        // peep hole whose opening the game thread advances.
        for (int w = 0; w < 8; ++w)
            gOstrakScene->GetStaticOccluders().Add(OstrakOccluder{-0.1f + w, -1.0f, 0.1f + w, 3.0f, true, false, 0.0f});
        gOstrakScene->GetDynamicOccluders().Add(OstrakOccluder{-4.0f, 1.9f, 6.0f, 2.1f, true, true, 0.0f});
        OstrakSceneRoom room;
        room.Box = BoundingBox4(Vector(-2.0f, -1.0f, 0.0f, 1.0f), Vector(2.0f, 1.0f, 3.0f, 1.0f));
        gOstrakScene->GetRooms().Add(room);
        room.Box = BoundingBox4(Vector(4.0f, -1.0f, 0.0f, 1.0f), Vector(8.0f, 1.0f, 3.0f, 1.0f));
        gOstrakScene->GetRooms().Add(room);
        gOstrakScene->AddDweller(&dweller);
        gOstrakFieldOfVision.SetEnabled(true, true);
        for (int frame = 0; frame < 4; ++frame)
        {
            gOstrakFieldOfVision.Update();
            gBrenilRenderer.BeginCall(&DrawOverlay, 0, 0);
            gBrenilRenderer.FlushTasks(false);
        }
        // The scene goes while the render thread may still be drawing.
        OstrakScene::Destroy();
        gOstrakFieldOfVision.SubmitRoomQuads();
        gBrenilRenderer.FlushTasks(false);
    }

    gOstrakFieldOfVision.SetEnabled(false, false);
    gOstrakFieldOfVision.ReleaseResources();
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gDraws.load(), scenes * 4);
    EXPECT_FALSE(gOstrakFieldOfVision.HasDeviceResources());
    gBrenilRenderer.Close();
    gOstrakFieldOfVision.SetEnabled(true, false);
    gOstrakMainParams.DrawFieldOfVisionInShelter = savedDraw;
}
}  // namespace
