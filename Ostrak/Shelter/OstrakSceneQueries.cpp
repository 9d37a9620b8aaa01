// OstrakScene: what the game and its scripts ask of the scene - lookups of
// characters, items, rooms and levels - and its small services: sending and
// repositioning characters, occluder switches, noises, remembered values,
// the day's notifications, biography spacing, parameter change schemes and
// the diary shortcuts of the selected dweller.
#include <cmath>

#include "Core/GameConsole.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/SceneParametersEntity.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// Used only by the check in GetLevelAt: a point may lie up to this far above MaxLevel and still
// count as inside the scene's height.
const float ROOM_HEIGHT = 4.0f;

// Null gives false, so callers can pass the result of a SafePointer straight in. A true result is
// what the casts to OstrakItemEntity below rely on.
bool IsItem(const Entity* entity)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY);
}

bool IsKid(const OstrakGameEntity* entity) { return entity->HasTag(NameString("Kid")); }

// Only x, y and z count, and the result's w is 0. The negated test also catches NaN, so a vector
// without a usable length comes back as zero instead of being divided by it.
Vector Normalised3(const Vector& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f))
        return Vector(0.0f, 0.0f, 0.0f, 0.0f);
    return Vector(v.x / length, v.y / length, v.z / length, 0.0f);
}
}  // namespace

// ---------------------------------------------------------------------------
// Characters and items

int OstrakScene::GetDwellerIndex(const OstrakGameEntity* entity) const
{
    // The result is a slot in Dwellers. Slots whose entity is gone still count, so it isn't the
    // dweller's rank among those present.
    for (int i = 0; i < Dwellers.Size(); ++i)
        if (Dwellers[i].Get() == entity)
            return i;
    return -1;
}

OstrakGameEntity* OstrakScene::GetCharacterByName(const NameString& name) const
{
    for (const SafePointer<OstrakGameEntity>& entry : Entities)
    {
        OstrakGameEntity* entity = entry.Get();
        // Members of the enemy group are passed over, so an enemy bearing the wanted name is never
        // returned.
        if (!IsItem(entity) || !entity->IsInGroups(OSTRAK_GROUP_ENEMY))
            continue;
        // The scene doesn't hold names itself; each entity is asked by event. The record is made
        // anew for each one, so an answer from the previous entity can't be mistaken for this
        // one's.
        OstrakPersonalInfo info;
        entity->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &info, true);
        if (info.Name == name)
            return entity;
    }
    return nullptr;
}

bool OstrakScene::IsAnyDwellerAlive() const
{
    for (const SafePointer<OstrakGameEntity>& entry : Dwellers)
        if (entry.Get() && !entry.Get()->IsDead())
            return true;
    return false;
}

// Goes by the order of Dwellers, so the same kid is returned until that kid dies, goes or loses
// the tag, or the list changes. IsAnyChildAlive rests on this search.
OstrakGameEntity* OstrakScene::GetFirstLivingKid() const
{
    for (const SafePointer<OstrakGameEntity>& entry : Dwellers)
        if (OstrakGameEntity* dweller = entry.Get())
            if (!dweller->IsDead() && IsKid(dweller))
                return dweller;
    return nullptr;
}

bool OstrakScene::IsAnyChildAlive() const { return GetFirstLivingKid() != nullptr; }

// An adult here is simply a living dweller without the Kid tag, the exact counterpart of the test
// in GetFirstLivingKid.
int OstrakScene::GetLivingAdultDwellerCount() const
{
    int count = 0;
    for (const SafePointer<OstrakGameEntity>& entry : Dwellers)
        if (OstrakGameEntity* dweller = entry.Get())
            if (!dweller->IsDead() && !IsKid(dweller))
                ++count;
    return count;
}

int OstrakScene::CountEntitiesOfTemplate(const NameString& templateName) const
{
    // An empty name, or a call before the template manager is initialised, counts as zero entities
    // and does no lookup.
    if (templateName.IsEmpty() || !gTemplateManager.IsInitialized())
        return 0;
    EntityTemplate* t = gTemplateManager.FindTemplateByName(templateName.GetText(), false);
    if (!t)
        return 0;
    int count = 0;
    // The name was resolved once above, so this compares template pointers. Only entities made
    // directly from that template count, not those of a template related to it.
    for (const SafePointer<OstrakGameEntity>& entry : ItemEntities)
        if (entry.Get() && entry.Get()->GetTemplate() == t)
            ++count;
    return count;
}

// Results are appended and out is not cleared, so a caller who wants only this tag's items must
// pass an empty array.
void OstrakScene::GetItemEntitiesWithTag(const NameString& tag, DynArray<OstrakItemEntity*>& out)
{
    // The live list runs newest first: entity-manager order is its reverse.
    DynArray<OstrakItemEntity*> found;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (IsItem(e) && static_cast<OstrakItemEntity*>(e)->HasTag(tag))
            found.Add(static_cast<OstrakItemEntity*>(e));
    // Copies backwards to restore the order: items found as C, B, A are appended as A, B, C.
    for (int i = found.Size() - 1; i >= 0; --i)
        out.Add(found[i]);
}

void OstrakScene::GetBeds(DynArray<OstrakItemEntity*>& out)
{
    GetItemEntitiesWithTag(gOstrakNameStringConstants.SleepInBedTag, out);
}

int OstrakScene::GetBedCount()
{
    // Starts empty because GetBeds appends; the size is then exactly the number of beds.
    DynArray<OstrakItemEntity*> beds;
    GetBeds(beds);
    return beds.Size();
}

bool OstrakScene::IsThereAClimableItemNextTo(float x, float z) const
{
    for (const SafePointer<OstrakGameEntity>& entry : ItemEntities)
    {
        OstrakGameEntity* item = entry.Get();
        if (!IsItem(item))
            continue;
        const OstrakItemEntityTemplate* t = static_cast<OstrakItemEntity*>(item)->GetItemTemplate();
        if (!t || !t->Climbable)
            continue;
        const Vector& p = item->GetGlobalPosition();
        // Squared distance in the x-z plane, where z is height (see GetLevelAt); depth, y, is
        // ignored. The limit is strict: offsets of 0.5 and 0.5 give 0.5 and match, while 1 and 0
        // give 1 and don't.
        if ((x - p.x) * (x - p.x) + (z - p.z) * (z - p.z) < 1.0f)
            return true;
    }
    return false;
}

uint32_t OstrakScene::GetCurrentDay() { return gOstrakGlobalState.CurrentDay; }

int32_t OstrakScene::GetWinterEffectsTemperature() { return gOstrakWinterConfig.WinterEffectsStartsAt; }

OstrakLocationStateInfo* OstrakScene::GetLocationState()
{
    // The state is looked up by the scene's file name. The name can be null, and then the lookup
    // is made with an empty name.
    const char* scene = gEntityManager.GetSceneFileName();
    return gOstrakGlobalState.FindLocationStateInfo(NameString(scene ? scene : ""));
}

// ---------------------------------------------------------------------------
// Rooms and levels

int OstrakScene::FindRoomIndexAt(const Vector& point) const
{
    // Where room boxes overlap, the room earlier in Rooms wins. The index has the same meaning as
    // those stored in Levels[].Rooms.
    for (int i = 0; i < Rooms.Size(); ++i)
        if (Rooms[i].Box.Inside3D(point))
            return i;
    return -1;
}

const OstrakSceneRoom* OstrakScene::FindRoomAt(const Vector& point) const
{
    const int index = FindRoomIndexAt(point);
    // Points at the element in Rooms itself, not at a copy, so don't hold it across a change to
    // that array.
    return index >= 0 ? &Rooms[index] : nullptr;
}

uint32_t OstrakScene::GetRoomCountOnLevel(uint32_t level) const
{
    // LevelCount and the size of Levels are separate values, so the level must be within both
    // before Levels is indexed. GetRoomOnLevel does the same.
    if (!BR_CHECK(level < LevelCount) || static_cast<int>(level) >= Levels.Size())
        return 0;
    return static_cast<uint32_t>(Levels[level].Rooms.Size());
}

const OstrakSceneRoom* OstrakScene::GetRoomOnLevel(uint32_t level, uint32_t index) const
{
    if (!BR_CHECK(level < LevelCount) || static_cast<int>(level) >= Levels.Size())
        return nullptr;
    const DynArray<int32_t>& rooms = Levels[level].Rooms;
    if (!BR_CHECK(index < static_cast<uint32_t>(rooms.Size())))
        return nullptr;
    const int32_t room = rooms[index];
    // The stored index is signed and is checked against Rooms before use; one that fits no room
    // gives null.
    return room >= 0 && room < Rooms.Size() ? &Rooms[room] : nullptr;
}

uint32_t OstrakScene::GetLevelAt(const Vector& position) const
{
    BR_ASSERT((position.z >= MinLevel) && (position.z <= (MaxLevel + ROOM_HEIGHT)));
    // One level (or none): no spacing to divide by.
    if (LevelCount <= 1)
        return 0;
    // Levels are evenly spaced from MinLevel to MaxLevel, so there is one gap fewer than there are
    // levels: 3 levels from 0 to 8 lie 4 apart.
    const float spacing = (MaxLevel - MinLevel) / static_cast<float>(LevelCount - 1);
    // Adding a half makes the later truncation round to the nearest level. With a spacing of 4
    // from 0, z = 5 gives 1.75, level 1, and z = 6 gives 2.0, level 2.
    const float level = (position.z - MinLevel) / spacing + 0.5f;
    // Written as a negation so that NaN, which 0 / 0 gives when MinLevel equals MaxLevel, ends up
    // on level 0 together with points far below the lowest level.
    if (!(level > 0.0f))
        return 0;
    // Converting a float too large for uint32_t is undefined in C++, so such values are capped
    // first. The result is not limited to LevelCount - 1; the room lookups by level check that
    // themselves.
    if (level >= 4294967295.0f)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(level);
}

void OstrakScene::UpdateRoomOccupation()
{
    // The rooms are gathered before any is updated, so an update that changes the live list can't
    // upset the walk over it. SafePointer lets the second loop skip a room that went away in
    // between.
    DynArray<SafePointer<OstrakRoomEntity>> rooms;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (e->GetTypeId() == OSTRAK_ENTITY_ROOMENTITY)
            rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(e)));
    // Runs backwards because the live list is newest first, so the rooms are updated in
    // entity-manager order.
    for (int i = rooms.Size() - 1; i >= 0; --i)
        if (OstrakRoomEntity* room = rooms[i].Get())
            if (room->IsConstructionEnabled())
                room->UpdateConstructionOccupant();
}

// ---------------------------------------------------------------------------
// Services

void OstrakScene::ApplyFSE(const NameString& entityName)
{
    if (entityName.IsEmpty())
        return;
    Entity* box = gEntityManager.FindEntityByName(entityName.GetText());
    // A name can belong to any kind of entity, so the type is checked before the cast. An unknown
    // name or another type does nothing.
    if (box && TemplateRegister::GetInstance().IsA(box->GetTypeId(), ENTITY_SCENEPARAMBOX))
        static_cast<SceneParametersEntity*>(box)->Activate(0, 0.0f);
}

void OstrakScene::SendCharacterToPosition(OstrakGameEntity* character, const Vector& position)
{
    if (!character)
        return;
    MovementRequest request;
    // Identity supplies the axes, so only the translation row is filled in below; its w is 1
    // because it is a point.
    request.Destination = Matrix::ONE;
    request.Destination.v[3] = Vector(position.x, position.y, position.z, 1.0f);
    request.ResumeSimpleAnimation = 1;
    character->GetHost().SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
}

// Places two characters the given distance apart along x, facing each other, without swapping
// sides. One may be kept where it is; with neither kept, both move around their midpoint. If both
// are marked as kept, keepA decides the places and b still moves, though without walking.
void OstrakScene::TryToReposition(OstrakGameEntity* a, OstrakGameEntity* b, float distance, bool walk, bool keepA,
                                  bool keepB, bool ignored, bool keepAction)
{
    (void)ignored;
    if (!a || !b)
        return;
    const Vector pa = a->GetGlobalPosition();
    const Vector pb = b->GetGlobalPosition();
    const float dx = pb.x - pa.x;
    // Direction from a to b along x, as +1 or -1. If they stand at practically the same x, b is
    // taken to be on the positive side, so the direction is never zero.
    const Vector dir(std::fabs(dx) > 0.0001f ? (dx > 0.0f ? 1.0f : -1.0f) : 1.0f, 0.0f, 0.0f, 0.0f);
    Vector ta;
    Vector tb;
    // With a at x = 2, b at x = 5 and distance 1, b goes to x = 3. In the keepB branch the same
    // numbers send a to x = 4.
    if (keepA)
    {
        ta = pa;
        tb = Vector(pa.x + dir.x * distance, pa.y, pa.z, pa.w);
    }
    else if (keepB)
    {
        tb = pb;
        ta = Vector(pb.x - dir.x * distance, pb.y, pb.z, pb.w);
    }
    else
    {
        // Both move, so both are put on the common movement depth, with height averaged. For x = 2
        // and x = 5 at distance 1 the midpoint is 3.5, which gives 3 and 4.
        const float depth = gOstrakMainParams.DepthOfMovement;
        const float mx = (pa.x + pb.x) * 0.5f;
        const float mz = (pa.z + pb.z) * 0.5f;
        const float mw = (pa.w + pb.w) * 0.5f;
        ta = Vector(mx - dir.x * distance * 0.5f, depth, mz, mw);
        tb = Vector(mx + dir.x * distance * 0.5f, depth, mz, mw);
    }
    // Handling the first event may remove b, so b is watched and checked again before the second
    // event is sent.
    SafePointer<OstrakGameEntity> aliveB(b);
    OstrakRepositionRecord first;
    first.Position = Vector(ta.x, ta.y, ta.z, pa.w);
    // Facing comes from the two target places, not from where the characters stand now. If the
    // targets coincide, Normalised3 gives a zero vector.
    first.Facing = Normalised3(Vector(tb.x - ta.x, tb.y - ta.y, tb.z - ta.z, 0.0f));
    first.NextState = 0;
    // A character that keeps its place has nowhere to walk, so Walk is turned off for it whatever
    // the caller asked.
    first.Walk = walk && !keepA;
    first.PlaySlowWalk = 0;
    first.KeepAction = keepAction;
    a->GetHost().SendEvent(OSTRAK_EVENT_REPOSITION, &first, true);
    if (!aliveB.Get())
        return;
    OstrakRepositionRecord second;
    second.Position = Vector(tb.x, tb.y, tb.z, tb.w);
    second.Facing = Normalised3(Vector(ta.x - tb.x, ta.y - tb.y, ta.z - tb.z, 0.0f));
    second.NextState = -1;
    second.Walk = walk && !keepB;
    second.PlaySlowWalk = 0;
    second.KeepAction = keepAction;
    b->GetHost().SendEvent(OSTRAK_EVENT_REPOSITION, &second, true);
}

void OstrakScene::ShowDwellers(bool show)
{
    for (int i = 0; i < Dwellers.Size(); ++i)
        if (OstrakGameEntity* dweller = Dwellers[i].Get())
        {
            if (show)
                dweller->Show(true);
            else
                dweller->Hide(true);
        }
    // Hiding always hides the item menus too. Showing brings them back only when there is a
    // selected dweller or a scavenge is on.
    if (!show)
        HideItemContextMenus();
    else if (GetSelectedDweller() || gOstrakGameDelegate.IsScavenge())
        RefreshItemContextMenus(true);
}

void OstrakScene::RefreshItemContextMenus(bool flag)
{
    // The size is taken once, so items added during the loop aren't visited; the second bound
    // stops the loop if the list shrinks. HideItemContextMenus works the same way.
    const int count = ItemEntities.Size();
    for (int i = 0; i < count && i < ItemEntities.Size(); ++i)
        if (OstrakGameEntity* item = ItemEntities[i].Get())
            if (IsItem(item))
                static_cast<OstrakItemEntity*>(item)->RefreshContextMenu(flag, false);
}

void OstrakScene::HideItemContextMenus()
{
    const int count = ItemEntities.Size();
    for (int i = 0; i < count && i < ItemEntities.Size(); ++i)
        if (OstrakGameEntity* item = ItemEntities[i].Get())
            if (IsItem(item))
                static_cast<OstrakItemEntity*>(item)->HideContextMenu();
}

void OstrakScene::SetDynamicOccludersEnabled(int first, int end, bool value)
{
    // The range runs from first up to but not including end, and is cut to the array: -2 to 3 with
    // two occluders touches 0 and 1.
    for (int i = first < 0 ? 0 : first; i < end && i < DynamicOccluders.Size(); ++i)
        DynamicOccluders[i].Enabled = value;
}

bool OstrakScene::SetDynamicOccludersPeep(int first, int end, bool value)
{
    bool changed = false;
    // Only occluders whose value really changes get their time restarted, so repeating a call with
    // the same value leaves a running PeepTime alone and returns false.
    for (int i = first < 0 ? 0 : first; i < end && i < DynamicOccluders.Size(); ++i)
        if (DynamicOccluders[i].Peep != value)
        {
            DynamicOccluders[i].Peep = value;
            DynamicOccluders[i].PeepTime = 0.0f;
            changed = true;
        }
    return changed;
}

void OstrakScene::AddNoise(Entity* source, const Vector& position)
{
    OstrakNoise noise;
    noise.Source = source;
    noise.Position = position;
    // Nothing is merged: a source that is added twice has two entries, and RemoveNoise takes out
    // both.
    Noises.Add(noise);
}

void OstrakScene::RemoveNoise(Entity* source)
{
    // Runs backwards so that a removal doesn't shift entries still to be visited. Entries whose
    // source no longer exists are dropped on the way, whichever source was asked for.
    for (int i = Noises.Size() - 1; i >= 0; --i)
    {
        Entity* entry = Noises[i].Source.Get();
        if (!entry || entry == source)
            Noises.Remove(i);
    }
}

Entity* OstrakScene::FindNoiseNear(const Vector& position, float radius) const
{
    for (const OstrakNoise& noise : Noises)
    {
        const float dx = noise.Position.x - position.x;
        const float dz = noise.Position.z - position.z;
        // Compares squares to avoid a root, in the x-z plane. The edge counts: offsets of 3 and 4
        // give 25, which is within radius 5. The first match in list order is taken, not the
        // nearest.
        if (dx * dx + dz * dz <= radius * radius)
            return noise.Source.Get();
    }
    return nullptr;
}

void OstrakScene::RememberValue(const NameString& name, const NameString& value)
{
    // Overwriting an existing entry keeps names unique in the list, which is why ForgetValue can
    // stop after one removal.
    for (OstrakRememberedValue& entry : RememberedValues)
        if (entry.Name == name)
        {
            entry.Value = value;
            return;
        }
    OstrakRememberedValue entry;
    entry.Name = name;
    entry.Value = value;
    RememberedValues.Add(entry);
}

void OstrakScene::ForgetValue(const NameString& name)
{
    for (int i = 0; i < RememberedValues.Size(); ++i)
        if (RememberedValues[i].Name == name)
        {
            RememberedValues.Remove(i);
            return;
        }
}

const NameString* OstrakScene::FindRememberedValue(const NameString& name) const
{
    // Null means the name was never remembered or was forgotten, which differs from a remembered
    // empty value. The pointer leads into the list, so use it before the list changes.
    for (const OstrakRememberedValue& entry : RememberedValues)
        if (entry.Name == name)
            return &entry.Value;
    return nullptr;
}

void OstrakScene::ClearLocationConfig(OstrakLocationComponentConfig* config)
{
    // Cleared only if this very configuration is the current one, so a configuration on its way
    // out can't drop one that has since replaced it.
    if (LocationConfig == config)
        LocationConfig = nullptr;
}

void OstrakScene::NotifyStoryEvent(OstrakDiaryEntry* entry)
{
    // The size is read again at each step, so a dweller appended while the event is being handled
    // is told as well.
    for (int i = 0; i < Dwellers.Size(); ++i)
        if (OstrakGameEntity* dweller = Dwellers[i].Get())
            dweller->GetHost().SendEvent(OSTRAK_EVENT_ONSTORYEVENT, entry, true);
}

void OstrakScene::OnAfterDayBegin()
{
    // Every dweller gets this event before the first OnAfterDayBegin runs, so it can't interrupt
    // what an entity starts there.
    for (int i = 0; i < Dwellers.Size(); ++i)
        if (OstrakGameEntity* dweller = Dwellers[i].Get())
            dweller->GetHost().SendEvent(OSTRAK_EVENT_SHUTUP, nullptr, true);
    const int count = Entities.Size();
    for (int i = 0; i < count && i < Entities.Size(); ++i)
        if (OstrakGameEntity* entity = Entities[i].Get())
            entity->OnAfterDayBegin();
}

void OstrakScene::SendEndDayOrNightToAll(bool stopAI)
{
    // The count is fixed up front: entities that appear while others are ending their day or night
    // aren't told. The second bound covers entities that leave the list.
    const int count = Entities.Size();
    for (int i = 0; i < count && i < Entities.Size(); ++i)
        if (OstrakGameEntity* entity = Entities[i].Get())
            entity->OnEndDayOrNight(stopAI);
}

void OstrakScene::NotifyWarEnded()
{
    const int count = Entities.Size();
    for (int i = 0; i < count && i < Entities.Size(); ++i)
        if (OstrakGameEntity* entity = Entities[i].Get())
            entity->GetHost().SendEvent(OSTRAK_EVENT_ONWARENDED, nullptr, true);
    // All entities have been told by now. An escape takes precedence over the other outcomes; with
    // KV1_AlternateVictory set and no escape, no stamp is logged here at all.
    if (gOstrakGlobalState.Escaped)
        gOstrakDiary.LogStamp(nullptr, OSTRAK_DIARY_ESCAPED, 0);
    else if (!gOstrakGlobalState.KV1_AlternateVictory)
        gOstrakDiary.LogStamp(nullptr, OSTRAK_DIARY_VICTORY, 0);
}

// Spaces the dwellers' next history updates evenly over the shortest interval among them, so that
// they don't all fall due together.
void OstrakScene::SpreadHistoryUpdates()
{
    const int n = Dwellers.Size();
    if (n < 1)
        return;
    OstrakDwellerHistoryInfo info;
    float smallest = 3.4028235e38f;
    for (int i = 0; i < n; ++i)
        if (OstrakGameEntity* dweller = Dwellers[i].Get())
        {
            dweller->GetHost().SendEvent(OSTRAK_GET_DWELLERHISTORYINFO, &info, true);
            // Intervals of zero or less don't take part. If none is positive, smallest keeps its
            // huge starting value.
            if (info.UpdateHistoryDaysInterval > 0 && static_cast<float>(info.UpdateHistoryDaysInterval) < smallest)
                smallest = static_cast<float>(info.UpdateHistoryDaysInterval);
        }
    const float step = smallest / static_cast<float>(n);
    for (int i = 0; i < n && i < Dwellers.Size(); ++i)
    {
        OstrakGameEntity* dweller = Dwellers[i].Get();
        if (!dweller)
            continue;
        // Slot i waits i + 1 steps, rounded to whole days. For a smallest interval of 4 and three
        // dwellers the step is about 1.33, which gives 1, 3 and 4 days. An empty slot still uses
        // up its share.
        const float days = step * static_cast<float>(i + 1) + 0.5f;
        // When no dweller gave a positive interval the days are far beyond int32_t, so the value
        // is capped instead of making an undefined conversion.
        int32_t remaining = days < 2147483647.0f ? static_cast<int32_t>(days) : 2147483647;
        dweller->GetHost().SendEvent(OSTRAK_UPDATE_DWELLERHISTORYINFO, &remaining, true);
    }
}

void OstrakScene::ApplyParameterChangeScheme(const NameString& schemeName, const NameString& dwellerTag)
{
    const OstrakParametersChangeSchemeData* scheme = nullptr;
    // If several schemes share the name, the first one listed applies. An unknown name changes
    // nothing.
    for (const OstrakParametersChangeSchemeData& candidate : gOstrakEmotionalInfluenceConfig.Schemes)
        if (candidate.SchemeName == schemeName)
        {
            scheme = &candidate;
            break;
        }
    if (!scheme)
        return;
    for (int i = 0; i < Dwellers.Size(); ++i)
    {
        OstrakGameEntity* entity = Dwellers[i].Get();
        if (!IsItem(entity) || !entity->HasTag(dwellerTag))
            continue;
        // Setting a parameter may lead to the dweller's removal, so the pointer is checked again
        // before each change in the loop.
        SafePointer<OstrakItemEntity> dweller(static_cast<OstrakItemEntity*>(entity));
        for (int k = 0; dweller.Get() && k < scheme->Parameters.Size(); ++k)
        {
            const OstrakParameterChangeData& change = scheme->Parameters[k];
            // The change is added to the present value, so a negative one lowers it. The value is
            // read anew each time, so a parameter listed twice is changed twice.
            const float value = dweller->GetParameterValue(change.ParameterName) + change.ChangeValue;
            dweller->SetParameterValue(change.ParameterName, OstrakItemEntity::KEEP_LEVEL, value);
        }
    }
}

void OstrakScene::LoadSceneVarationLightmaps(uint8_t variation)
{
    // The scene name may be null, which must not reach the %s below, so an empty string stands in
    // for it.
    const char* scene = gEntityManager.GetSceneFileName() ? gEntityManager.GetSceneFileName() : "";
    GameConsole::Print(0, 0, "%s", scene);
    GameConsole::Print(0, 0, "Loading lightmaps for scene varation %d", static_cast<int>(variation));
    gSceneParameters.LoadLightmaps(scene, variation);
}

// ---------------------------------------------------------------------------
// Diary shortcuts

OstrakGameEntity* OstrakScene::GetSelectedDweller() const
{
    // There may be no focus data, and then nobody counts as selected. The diary shortcuts below
    // log nothing in that case.
    OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
    return focus ? focus->GetSelected() : nullptr;
}

void OstrakScene::LogDwellerSick(uint32_t level)
{
    if (OstrakGameEntity* dweller = GetSelectedDweller())
        gOstrakDiary.LogDwellerSickness(dweller, level);
}

void OstrakScene::LogDwellerWounded(uint32_t level)
{
    if (OstrakGameEntity* dweller = GetSelectedDweller())
        gOstrakDiary.LogDwellerWounded(dweller, level);
}

void OstrakScene::LogDwellerLateFromScavenge()
{
    OstrakGameEntity* dweller = GetSelectedDweller();
    if (!dweller)
        return;
    // This diary call takes a name and GUID instead of the entity, so both are first asked of the
    // dweller by event.
    OstrakPersonalInfo info;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &info, true);
    gOstrakDiary.LogLateFromScavenge(info.Name, info.CharacterGUID, 0);
}

void OstrakScene::LogCharacterJoinShelter()
{
    OstrakGameEntity* dweller = GetSelectedDweller();
    if (!dweller)
        return;
    // The first diary call may cause the dweller to be removed, so its tag is read only if it is
    // still there. For a kid, the new-home entry follows the joining entry.
    SafePointer<OstrakGameEntity> alive(dweller);
    gOstrakDiary.LogCharacterJoinShelter(dweller, true, 0);
    if (alive.Get() && IsKid(dweller))
        gOstrakDiary.LogChildNewHome(dweller, 0);
}

void OstrakScene::LogCharacterKilled(const NameString& name)
{
    // The entry is logged for the selected dweller, with name passed on unchanged; it is not
    // checked against the characters in the scene.
    if (OstrakGameEntity* dweller = GetSelectedDweller())
        gOstrakDiary.LogCharacterKilled(dweller, name, 0);
}

void OstrakScene::LogDwellerDied(const NameString& name)
{
    if (OstrakGameEntity* dweller = GetSelectedDweller())
        gOstrakDiary.LogDwellerDied(dweller, name, 4);
}
