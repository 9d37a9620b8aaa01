#include "Ostrak/Shelter/OstrakFieldOfVision.h"

#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

OstrakFieldOfVision gOstrakFieldOfVision;

namespace
{
// The senses range a dweller's components answer (0 when none does).
float AskSenseRange(OstrakGameEntity* dweller)
{
    DynArray<float> answers;
    dweller->GetHost().SendEventWithFloatResults(OSTRAK_EVENT_GETSENSESRANGE, nullptr, &answers, true);
    return answers.Size() > 0 ? answers[0] : 0.0f;
}
}  // namespace

void OstrakFieldOfVision::SubmitRoomQuads()
{
    RoomQuads.Reset();
    ++Submissions;
    if (!Enabled || !gOstrakScene)
        return;
    for (const OstrakSceneRoom& room : gOstrakScene->GetRooms())
    {
        if (room.Discovered || room.Lit)
            continue;
        const Vector& min = room.Box.Min;
        const Vector& max = room.Box.Max;
        RoomQuads.Add(RoomQuad{{min.x, min.z, max.x, min.z, max.x, max.z, min.x, max.z}});
    }
}

void OstrakFieldOfVision::Update()
{
    if (!gOstrakScene)
        return;
    const bool drawn =
        Enabled && (gOstrakMainParams.DrawFieldOfVision || gOstrakMainParams.DrawFieldOfVisionInShelter);
    DynArray<OstrakSceneRoom>& rooms = gOstrakScene->GetRooms();
    bool discovered = false;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        if (!dweller)
            continue;
        Vector eye = dweller->GetGlobalPosition();
        eye.z += 2.0f;
        const float range = AskSenseRange(dweller);
        if (drawn)
        {
            EyePosition = eye;
            SenseRange = range;
        }
        const int room = gOstrakScene->FindRoomIndexAt(eye.x, eye.z);
        if (room >= 0 && !rooms[room].Discovered)
        {
            rooms[room].Discovered = true;
            discovered = true;
        }
    }
    if (drawn && discovered)
        SubmitRoomQuads();
}
