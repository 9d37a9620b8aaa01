// The dweller controller's sleeping places: a bed, a mat on the floor, or -
// for a dweller that is not tired - a free spawn point of the shelter.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// The tag is built on the first call, so it does not depend on the order in which globals of other
// source files are initialised.
const NameString& AlreadyRepositionedTag()
{
    static const NameString tag("AlreadyRepositioned");
    return tag;
}

// The template of the mat: the "SleepingFloor" item's shelter item; null
// when the item or its template name is missing.
const char* SleepingMatTemplate()
{
    const OstrakItemElementConfig* floor = gOstrakItemConfig.GetEntryByName(NameString("SleepingFloor"));
    return floor && !floor->ShelterItemName.IsEmpty() ? floor->ShelterItemName.GetText() : nullptr;
}

// The transform `stop` with its translation replaced by `position`.
Matrix TurnedAt(const Matrix& stop, const Vector& position)
{
    // Only the translation row is replaced. The rotation of the stop is kept, so the caller picks
    // the spot while the action decides which way the result faces.
    Matrix m = stop;
    m.v[3] = Vector(position.x, position.y, position.z, 1.0f);
    return m;
}

// The loop does not stop at a match, so the last of several actions with the tag wins. Null
// entries are skipped, and the result is null when no action has the tag.
QVOstrakItemAction* LastActionTagged(OstrakItemEntity* item, const char* tag)
{
    QVOstrakItemAction* found = nullptr;
    for (int i = 0; i < item->GetActionCount(); ++i)
        if (QVOstrakItemAction* action = item->GetAction(i))
            if (action->HasTag(tag))
                found = action;
    return found;
}

// Appends to the list without clearing it. Names that find no entity and points already flagged as
// taken are left out, so the list can stay empty. A name listed twice goes in twice and weighs
// double in a later draw.
void AddFreeSpawnPoints(const DynArray<NameString>& names, DynArray<Entity*>& out)
{
    for (const NameString& name : names)
        if (Entity* point = gEntityManager.FindEntityByName(name.GetTextSafe()))
            if (!point->CheckFlag(OstrakDwellerControllerComponent::SPAWNPOINT_TAKEN_FLAG))
                out.Add(point);
}
}  // namespace

// The mat and its action are separate results: a mat without a "UseItemAction" is still returned,
// with a null action, so callers check both. A null mat means that there was no dweller or
// template, or that the template did not create an item entity.
OstrakItemEntity* OstrakDwellerControllerComponent::CreateSleepingMat(QVOstrakItemAction*& action)
{
    action = nullptr;
    OstrakGameEntity* dweller = GetDweller();
    const char* path = SleepingMatTemplate();
    if (!dweller || !path)
        return nullptr;
    const Vector& at = dweller->GetGlobalLocationMatrix().v[3];
    Matrix place = Matrix::ONE;
    place.v[3] = Vector(at.x, at.y, at.z, 1.0f);
    auto* mat = dynamic_cast<OstrakItemEntity*>(gEntityManager.CreateEntityInGame(path, nullptr, place, 0));
    if (!mat)
        return nullptr;
    if (gOstrakScene)
        gOstrakScene->AddEntity(mat);
    for (int i = 0; i < mat->GetActionCount(); ++i)
        if (QVOstrakItemAction* candidate = mat->GetAction(i))
            if (strcasecmp(candidate->GetLuaClassName(), "UseItemAction") == 0)
                action = candidate;
    // The stop transform comes from an action of the mat, so the mat must exist before it can be
    // turned. It is created unrotated at the dweller's position and then takes the rotation of the
    // stop, without leaving that spot.
    if (action)
        mat->SetGlobalLocationMatrix(TurnedAt(action->GetUserStopTransform(dweller), place.v[3]));
    return mat;
}

// The index counts into the list from OstrakScene::GetBeds, and -1 asks for sleep without a bed
// number. DwellerState, as set before the call, chooses between bed, mat and spawn point.
void OstrakDwellerControllerComponent::RequestSleep(int32_t index)
{
    OstrakItemEntity* dweller = GetItemEntity();
    if (!dweller)
        return;

    // Not tired: no sleep, somewhere in the shelter instead.
    if (dweller->GetParameterLevel("Tired") < 1 && DwellerState != STATE_SLEEP_IN_BED)
    {
        // The state is cleared before the event goes out, so whoever handles it already sees
        // STATE_NONE. A dweller in STATE_SLEEP_IN_BED does not come here, even when rested.
        DwellerState = STATE_NONE;
        GetMyHost()->SendEvent(OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION, nullptr, true);
        return;
    }
    if (index == -1 && DwellerState == STATE_SLEEP_IN_BED)
        return;
    if (DwellerState > STATE_SLEEP_IN_BED)
    {
        SpeechRequest speech;
        speech.Texts.Add(gOstrakMainParams.TextsContainer);
        speech.ShowBubble = true;
        GetMyHost()->SendEvent(OSTRAK_EVENT_SPEAK, &speech, true);
    }

    // A bed index with no bed behind it (more sleepers than beds) lays a
    // mat where the dweller stands.
    bool matInPlace = index >= 0 && DwellerState == STATE_SLEEP;
    if (DwellerState == STATE_SLEEP_IN_BED)
    {
        // The tag works once: it is removed here and this request neither moves the dweller nor
        // starts an item action. The next request places it as usual.
        if (dweller->HasTag(AlreadyRepositionedTag()))
        {
            dweller->RemoveTag(AlreadyRepositionedTag());
        }
        else
        {
            DynArray<OstrakItemEntity*> beds;
            OstrakScene::GetBeds(beds);
            const bool kid = dweller->HasTag("Kid");
            // Kids use bed 0 whatever their index. For others with 3 beds, index 2 takes the last
            // bed, while index 3 fails the range check and leads to a mat.
            const int32_t bedIndex = kid ? 0 : index;
            if (bedIndex >= 0 && bedIndex < beds.Size() && beds[bedIndex])
            {
                OstrakItemEntity* bed = beds[bedIndex];
                const Vector bedPosition = bed->GetGlobalLocationMatrix().v[3];
                // The move comes before the search for an action, so a bed with no matching action
                // still gets the dweller placed on it.
                dweller->SetGlobalPosition(bedPosition);
                if (QVOstrakItemAction* action = LastActionTagged(bed, kid ? "UseBedKid" : "UseBed"))
                {
                    dweller->SetGlobalLocationMatrix(TurnedAt(action->GetUserStopTransform(dweller), bedPosition));
                    OstrakItemUseRequest use;
                    use.Item = bed;
                    use.Action = action;
                    use.ThroughAction = 1;
                    use.StartInLoop = 1;
                    UseItem(use);
                }
                DwellerState = STATE_SLEEP_IN_BED;
                bed->HideContextMenu();
            }
            else
            {
                matInPlace = true;
            }
        }
    }

    if (matInPlace || (index == -1 && DwellerState != STATE_SLEEP_IN_BED))
    {
        if (index == -1 && !matInPlace)
        {
            // Outside the shelter day a request without a bed number only records STATE_SLEEP; no
            // mat is created.
            if (!gOstrakGameDelegate.IsInShelterDay())
            {
                DwellerState = STATE_SLEEP;
                return;
            }
            // Already asleep on a mat: nothing more.
            OstrakRunningItemActionInfo running;
            GetMyHost()->SendEvent(OSTRAK_EVENT_ISRUNNINGITEMACTION, &running, true);
            const char* path = SleepingMatTemplate();
            // The running action counts as sleeping on a mat only if its owner was made from the
            // mat template. Without this check, repeated requests with -1 would each create
            // another mat.
            if (running.Running && running.Action && path && DwellerState == STATE_SLEEP)
            {
                OstrakItemEntity* item = static_cast<QVOstrakItemAction*>(running.Action)->GetOwner();
                const char* itemPath = item ? item->GetTemplateFullName(false) : nullptr;
                if (itemPath && std::strcmp(itemPath, path) == 0)
                    return;
            }
        }
        QVOstrakItemAction* action = nullptr;
        if (OstrakItemEntity* mat = CreateSleepingMat(action))
        {
            if (action)
            {
                OstrakItemUseRequest use;
                use.Item = mat;
                use.Action = action;
                use.ThroughAction = 1;
                // A mat laid for a bed index starts in the loop, as the bed does; one laid for
                // index -1 does not.
                use.StartInLoop = matInPlace ? 1 : 0;
                UseItem(use);
            }
            mat->HideContextMenu();
        }
        DwellerState = STATE_SLEEP;
    }

    // Reached with either state when, for example, a tired dweller has an index of 0 or more but
    // was not set to sleep.
    if (DwellerState == STATE_NONE || DwellerState == STATE_GUARD)
        GetMyHost()->SendEvent(OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION, nullptr, true);
}

void OstrakDwellerControllerComponent::PlaceInRandomPosition()
{
    OstrakGameEntity* dweller = GetDweller();
    if (!dweller)
        return;
    // As in RequestSleep, the tag is used up by skipping one placement.
    if (dweller->HasTag(AlreadyRepositionedTag()))
    {
        dweller->RemoveTag(AlreadyRepositionedTag());
        return;
    }
    DynArray<Entity*> candidates;
    if (dweller->HasTag("Kid"))
        AddFreeSpawnPoints(gOstrakScenariosConfig.ShelterChildrenSpawnPoints, candidates);
    // Kids fall back to the general points when none of the children's points is free; other
    // dwellers start here. If these are all taken too, the dweller stays where it is.
    if (candidates.Size() == 0)
        AddFreeSpawnPoints(gOstrakScenariosConfig.ShelterSpawnPoints, candidates);
    if (candidates.Size() == 0)
        return;
    Entity* point = candidates[std::rand() % candidates.Size()];
    // The flag makes AddFreeSpawnPoints skip this point, so two dwellers are not sent to the same
    // one while it is set.
    point->RaiseFlags(SPAWNPOINT_TAKEN_FLAG, false);
    dweller->SetGlobalPosition(point->GetGlobalLocationMatrix().v[3]);
}
