// OstrakScene: debug drawing of the characters' paths, the scene's sound
// ranges, the rooms and the dwellers' click boxes; picking of dwellers and
// entities under the player's touch.
#include <cmath>

#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/OstrakShelterGeometry.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"

namespace
{
const float SOUND_COLOUR[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float ROOM_COLOUR[4] = {0.2f, 0.6f, 1.0f, 1.0f};
const float CLICK_BOX_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const float PATH_COLOUR[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float SIMPLE_POINT_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float OTHER_POINT_COLOUR[4] = {1.0f, 0.5f, 0.0f, 1.0f};

// A unit box around the origin.
const BoundingBox4 UNIT_BOX(Vector(-0.5f, -0.5f, -0.5f, 1.0f), Vector(0.5f, 0.5f, 0.5f, 1.0f));

// The first three rows hold the scaled axes and the last the position. With UNIT_BOX, a scale of
// 0.1 gives a box reaching 0.05 to either side of the position.
Matrix ScaleAt(const Vector& position, float sx, float sy, float sz)
{
    Matrix m = Matrix::ONE;
    m.v[0].x = sx;
    m.v[1].y = sy;
    m.v[2].z = sz;
    m.v[3] = Vector(position.x, position.y, position.z, 1.0f);
    return m;
}
}  // namespace

// The box is centred on the position in x and y but stands on it in z. A size of (1, 1, 2) at (5,
// 0, 3) gives (4.5, -0.5, 3) to (5.5, 0.5, 5). The character must not be null; drawing and picking
// both check before calling.
void OstrakScene::GetDwellerClickBox(OstrakGameEntity* character, BoundingBox4& box)
{
    Vector p = character->GetGlobalPosition();
    // A collidable child, when there is one, gives the position instead of the character itself.
    // PickDwellerOnRay makes the same choice for its centre, and the two must agree.
    if (const Entity* child = character->GetCollidableChild())
        p = child->GetGlobalPosition();
    const Vector& size = gOstrakMainParams.DwellerClickableBBoxSize;
    box.Min = Vector(p.x - size.x * 0.5f, p.y - size.y * 0.5f, p.z, p.w - 1.0f);
    box.Max = Vector(box.Min.x + size.x, box.Min.y + size.y, box.Min.z + size.z, box.Min.w + size.w);
}

void OstrakScene::DrawCharacterPath(OstrakGameEntity* character)
{
    const OstrakGameStateBase* state = gOstrakGameDelegate.GetCurrentState();
    if (!state || !state->IsInGame() || !character || character->IsDead())
        return;
    const DynArray<OstrakPathPoint>* path = nullptr;
    // The path comes back through the event's argument: the pointer stays null when nothing
    // answers. The points are borrowed and just read during this call.
    character->GetHost().SendEvent(OSTRAK_EVENT_GETMOVEMENTPATH, &path, true);
    if (!path || path->Size() < 2)
        return;
    for (int i = 0; i + 1 < path->Size(); ++i)
    {
        const Vector& a = (*path)[i].Position;
        const Vector& b = (*path)[i + 1].Position;
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Coinciding points have no direction to draw. The negated test also skips a length that
        // is not a number.
        if (!(length > 0.0f))
            continue;
        // A thin box along the segment: its x axis runs from a to b.
        Matrix m = Matrix::ONE;
        // Left unnormalised on purpose of scale: the unit box reaches half an axis to either side
        // of the midpoint. From (0, 0, 0) to (4, 0, 0) the axis is 4 long and the centre x is 2,
        // so the box spans 0 to 4.
        m.v[0] = Vector(dx, dy, dz, 0.0f);
        // The cross product below vanishes when side is parallel to the segment, so a nearly
        // vertical segment takes the x axis instead of z.
        const Vector side = std::fabs(dz) < 0.999f * length ? Vector(0.0f, 0.0f, 1.0f, 0.0f)
                                                             : Vector(1.0f, 0.0f, 0.0f, 0.0f);
        // Two thin axes across the segment.
        const Vector across(dy * side.z - dz * side.y, dz * side.x - dx * side.z, dx * side.y - dy * side.x, 0.0f);
        const float acrossLength = std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z);
        if (!(acrossLength > 0.0f))
            continue;
        m.v[1] = Vector(across.x / acrossLength * 0.02f, across.y / acrossLength * 0.02f,
                        across.z / acrossLength * 0.02f, 0.0f);
        m.v[2] = Vector(side.x * 0.02f, side.y * 0.02f, side.z * 0.02f, 0.0f);
        m.v[3] = Vector((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f);
        gBrenilRenderer.DrawDebugBox(UNIT_BOX, m, PATH_COLOUR);
    }
    for (const OstrakPathPoint& point : *path)
        gBrenilRenderer.DrawDebugBox(UNIT_BOX, ScaleAt(point.Position, 0.1f, 0.1f, 0.1f),
                                     point.LinkType == OSTRAK_LINK_SIMPLE ? SIMPLE_POINT_COLOUR : OTHER_POINT_COLOUR);
}

void OstrakScene::DrawDebug()
{
    const OstrakMainParams& p = gOstrakMainParams;
    // The graph's own drawing (nodes, cells) joins here with the graph's.
    OstrakGameEntity* selected = GetSelectedDweller();
    if (p.DrawPath && selected)
        DrawCharacterPath(selected);
    for (const DynArray<SafePointer<OstrakGameEntity>>* list : {&Dwellers, &Enemies})
        for (int i = 0; i < list->Size(); ++i)
        {
            OstrakGameEntity* character = (*list)[i].Get();
            // Without DrawAllPaths the selected dweller is left to DrawPath, even when its own
            // DrawWalkPath is set.
            if (character && (p.DrawAllPaths || (character != selected && character->DrawWalkPath)))
                DrawCharacterPath(character);
        }
    if (p.DrawSounds)
        for (const OstrakSoundEntry* entry : SoundEntries)
            gBrenilRenderer.DrawDebugSphere(ScaleAt(entry->Position, entry->Range, entry->Range, entry->Range),
                                            SOUND_COLOUR);
    if (p.DrawRooms)
        for (const OstrakSceneRoom& room : Rooms)
        {
            Vector centre;
            room.Box.GetCenter(centre);
            BoundingBox4 box;
            // Only y is stretched, by 1.2 about the centre: a room from 0 to 10 in y is drawn from
            // -1 to 11, while x and z keep their extent.
            box.Min = Vector(centre.x + (room.Box.Min.x - centre.x), centre.y + (room.Box.Min.y - centre.y) * 1.2f,
                             centre.z + (room.Box.Min.z - centre.z), 1.0f);
            box.Max = Vector(centre.x + (room.Box.Max.x - centre.x), centre.y + (room.Box.Max.y - centre.y) * 1.2f,
                             centre.z + (room.Box.Max.z - centre.z), 1.0f);
            gBrenilRenderer.DrawDebugBox(box, Matrix::ONE, ROOM_COLOUR);
        }
    // Sent whatever the debug switches say. Handlers may change Entities, so the loop checks both
    // bounds: entities appended meanwhile wait for the next call, and a shrunken list ends the
    // loop early.
    const int count = Entities.Size();
    for (int i = 0; i < count && i < Entities.Size(); ++i)
        if (OstrakGameEntity* entity = Entities[i].Get())
            entity->GetHost().SendEvent(OSTRAK_EVENT_POSTFSERENDER, nullptr, false);
    if (p.DebugDrawDwellerClickableBBoxes)
        for (int i = 0; i < Dwellers.Size(); ++i)
            if (OstrakGameEntity* dweller = Dwellers[i].Get())
            {
                BoundingBox4 box;
                GetDwellerClickBox(dweller, box);
                gBrenilRenderer.DrawDebugBox(box, Matrix::ONE, CLICK_BOX_COLOUR);
            }
}

// ---------------------------------------------------------------------------
// Picking

OstrakGameEntity* OstrakScene::PickDwellerOnRay(const Vector& point) const
{
    // The segment starts at the camera and runs through the point to 100 times its distance, so
    // the point fixes a direction rather than a limit. With the eye at y = -10 and the point at y
    // = 0, the end lies at y = 990.
    const Vector eye = gBrenilRenderer.GetGameCamera().CameraToWorld.v[3];
    const Vector end(eye.x + (point.x - eye.x) * 100.0f, eye.y + (point.y - eye.y) * 100.0f,
                     eye.z + (point.z - eye.z) * 100.0f, 1.0f);
    OstrakGameEntity* best = nullptr;
    float bestDistance = 0.0f;
    for (int i = 0; i < Dwellers.Size(); ++i)
    {
        OstrakGameEntity* dweller = Dwellers[i].Get();
        if (!dweller)
            continue;
        BoundingBox4 box;
        GetDwellerClickBox(dweller, box);
        // Deepens this local copy by 0.5 on both sides in y, so a dweller can be picked slightly
        // outside the box that DrawDebug shows.
        box.Min.y -= 0.5f;
        box.Max.y += 0.5f;
        Vector hit;
        if (!box.CollidesWithSegment3DHit(eye, end, hit))
            continue;
        Vector centre = dweller->GetGlobalPosition();
        if (const Entity* child = dweller->GetCollidableChild())
            centre = child->GetGlobalPosition();
        // Among the boxes hit, the winner is the dweller whose position lies nearest to the hit in
        // x and z, not the one nearest to the camera. Squares suffice for comparing: offsets (0.3,
        // 0.4) give 0.25 and lose to (0.1, 0.2) with 0.05. On a tie the earlier dweller stays.
        const float d = (hit.x - centre.x) * (hit.x - centre.x) + (hit.z - centre.z) * (hit.z - centre.z);
        if (!best || d < bestDistance)
        {
            best = dweller;
            bestDistance = d;
        }
    }
    return best;
}

OstrakGameEntity* OstrakScene::PickTopGameEntityNear(const Vector& point)
{
    NearEntitiesGatherer gatherer;
    // The results are read back through static functions rather than from this object, so they
    // must be used before another gathering replaces them.
    gatherer.InitWithEntitiesWhoseBoxIsWithinRange2D(OSTRAK_GROUP_ENEMY, point, 1.0f);
    OstrakGameEntity* best = nullptr;
    for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
    {
        Entity* e = NearEntitiesGatherer::GetEntity(i);
        // The type test has to come before the cast below, because the gatherer hands out plain
        // Entity pointers.
        if (!e || !TemplateRegister::GetInstance().IsA(e->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
            continue;
        // The greatest y wins and an equal one keeps the earlier entity; with no match the result
        // is null.
        if (!best || e->GetGlobalPosition().y > best->GetGlobalPosition().y)
            best = static_cast<OstrakGameEntity*>(e);
    }
    return best;
}

bool OstrakScene::IsRayHittingEntityBox(const Vector& screenPoint, Entity* entity)
{
    if (!BR_CHECK(entity))
        return false;
    // The screen point is first placed on the shelter plane at the movement depth; the ray then
    // runs from the camera through that place.
    const Vector q = UnprojectToShelterPlane(screenPoint, gOstrakMainParams.DepthOfMovement);
    const Vector eye = gBrenilRenderer.GetGameCamera().CameraToWorld.v[3];
    float dx = q.x - eye.x;
    float dy = q.y - eye.y;
    float dz = q.z - eye.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // When the two points coincide the direction stays zero, which avoids a division by zero and
    // shrinks the segment to the eye.
    if (length > 0.0f)
    {
        dx /= length;
        dy /= length;
        dz /= length;
    }
    Vector start(eye.x, eye.y, eye.z, 1.0f);
    Vector end(eye.x + dx * 1000.0f, eye.y + dy * 1000.0f, eye.z + dz * 1000.0f, 1.0f);
    // Both ends move into the entity's own space, so its local box can be tested as it stands,
    // however the entity is placed or turned.
    const Matrix& inverse = entity->GetInversedGlobalLocationMatrix();
    start.Transform3D(inverse);
    end.Transform3D(inverse);
    return entity->GetLocalBoundingBox().CollidesWithSegment3D(start, end);
}
