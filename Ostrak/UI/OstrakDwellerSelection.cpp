/*
 * Selection changes funnel into SetSelected(entity), which moves item tracking and focus, looks up
 * the index and then tells the input controller. Select puts refusal checks, a log line and the
 * sound in front of it, SelectNext finds a candidate and goes through Select, and Clear and
 * DropIfGone pass null. The switch rewrites Index, so a caller that wants another value must store
 * it afterwards.
 */
#include "Ostrak/UI/OstrakDwellerSelection.h"

#include "Core/GameConsole.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
void EnableItemTracking(OstrakGameEntity* entity, bool enable)
{
    uint8_t payload = enable ? 1 : 0;
    entity->GetHost().SendEvent(OSTRAK_EVENT_ENABLEITEMTRACKING, &payload, false);
}
}  // namespace

bool OstrakDwellerSelection::Select(OstrakGameEntity* entity, int flag, bool playSound)
{
    (void)flag;
    if (!entity || entity->HasTag("Dead"))
        return false;
    if (entity == Selected.Get())
        return true;
    SetSelected(entity);
    GameConsole::Print(1, 4, "Dweller %s selected", entity->GetName().GetTextSafe());
    if (playSound)
        gSoundEntriesContainer.PlaySoundEntry("UI_SelectDweller", nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
    return true;
}

void OstrakDwellerSelection::SetSelected(OstrakGameEntity* entity)
{
    OstrakGameEntity* current = Selected.Get();
    if (entity == current)
        return;
    // Reset before the outgoing entity is notified, so that calls made during the switch cannot
    // read an index that belongs to the old selection.
    Index = -1;
    if (current)
    {
        EnableItemTracking(current, false);
        current->SetFocus(false);
    }
    Previous = Selected;
    Selected = entity;
    if (gOstrakScene && gOstrakGameDelegate.IsScavenge())
        gOstrakScene->RefreshItemContextMenus(true);
    if (entity)
    {
        EnableItemTracking(entity, true);
        Index = gOstrakScene ? gOstrakScene->GetDwellerIndex(entity) : -1;
        // Focus: the outline, the selection ring, the HUD's information box
        // and marker for this dweller.
        entity->SetFocus(true);
        entity->AddTag(NameString("JustFocusedWithGamepad"));
    }
    // Deselecting reaches the last controller in the list too, so OnDwellerSelected has to cope
    // with an empty selection.
    OstrakGameStateBase* state = gOstrakGameDelegate.GetCurrentState();
    if (state && state->IsInGame() && state->GetInputControllerCount() > 0)
        state->GetInputController(state->GetInputControllerCount() - 1)->OnDwellerSelected();
}

void OstrakDwellerSelection::Clear()
{
    Index = -1;
    // A reference whose entity is already gone reads as null, and then Index is all there is to
    // reset.
    if (Selected.Get())
        SetSelected(nullptr);
}

void OstrakDwellerSelection::DropIfGone()
{
    OstrakGameEntity* selected = Selected.Get();
    if (selected && selected->IsDead())
    {
        Index = -1;
        SetSelected(nullptr);
    }
}

bool OstrakDwellerSelection::SelectNext(int offset)
{
    OstrakScene* scene = gOstrakScene;
    if (offset == 0 || !scene || scene->GetDwellerCount() == 0)
        return false;
    const uint32_t n = uint32_t(scene->GetDwellerCount());
    const uint32_t current = uint32_t(Index);
    // Unsigned wrap-around handles both a negative offset and Index -1. With n = 3, offset 1 and
    // Index -1 the sum wraps to 3, so the target is 0; offset -1 from index 0 gives 2, the last
    // dweller.
    uint32_t target = (uint32_t(offset) + n + current) % n;
    // The walk stops on coming back to the start or after n tries. The second limit matters for
    // Index -1, which no target ever equals.
    if (target != current)
        for (uint32_t tries = 0; tries < n; ++tries)
        {
            OstrakGameEntity* candidate = scene->GetDweller(int(target));
            if (candidate && !candidate->IsDead())
                return Select(candidate, 1, true);
            target = (target + uint32_t(offset) + n) % n;
            if (target == current)
                break;
        }

    // No living dweller to move to: the dead child in care, while the
    // story's memory hole has not come.
    DynArray<OstrakItemEntity*> children;
    OstrakScene::GetItemEntitiesWithTag(NameString("DeadChildCare"), children);
    if (children.Size() > 0 && gOstrakDiary.GetDaysFromEvent(NameString("KV_Story1_Shelter_events"),
                                                             NameString("KV_Story1_Memory_hole")) < 0)
    {
        Select(children[0], 1, true);
        // Stored after Select, because the switch inside it overwrites Index.
        Index = 1;
        gOstrakShelterCameraController.FocusOnEntity(children[0]);
        if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
            hud->RefreshCharacterSelect();
    }
    // The child's case ends here too, so false does not prove that the selection stayed the same.
    return false;
}
