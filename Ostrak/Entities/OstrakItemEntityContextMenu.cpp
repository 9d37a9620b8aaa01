// The item entity's context menu: which of its actions the focused dweller
// may see, the menu of their buttons above the object (made by the HUD),
// its periodic refresh and the press of a button.
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIPicture.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
// Render flag of the action buttons while they belong to a shown menu.
constexpr uint32_t kMenuButtonFlag = 8;
constexpr uint32_t kMenuGroupFlag = 16;
// A click that the input marks as "run there" (UIEVENT_ACTION's value).
constexpr uint64_t kForcedRunClick = 65537;

OstrakGameEntity* FocusedDweller() { return gOstrakGameDelegate.GetFocusData()->GetSelected(); }

bool IsScavenge() { return gOstrakGameDelegate.IsScavenge(); }

// Where the next RefreshSomeContextMenus call goes on, so that successive calls work their way
// round the list.
size_t gRefreshCursor = 0;

OstrakHudScreen* RunningGameHud() { return OstrakGameStateGame::GetCurrentHud(); }

// RefreshContextMenu registers this with the item as agent, which is what makes the downcast
// valid. The event's user value is read as an index into Actions, and UseAction checks its range.
void OnMenuButton(SafePointerRoot* agent, const UIEvent& event)
{
    OstrakItemEntity* item = static_cast<OstrakItemEntity*>(agent);
    if (!item || !event.Target)
        return;
    const uint32_t index = static_cast<uint32_t>(event.UserValue);
    const bool forcedRun = event.Type == UIEVENT_DOUBLECLICK || event.Param == kForcedRunClick;
    item->UseAction(index, forcedRun);
}

// The buttons of the menu's "ACTIVE" group, in order.
void CollectButtons(UIElement* menu, DynArray<UIElement*>& buttons)
{
    UIElement* active = menu ? menu->FindElementByName("ACTIVE") : nullptr;
    if (!active)
        return;
    for (UIElement* child = active->GetFirstChild(); child; child = child->GetNextSibling())
        if (child->IsUIButton())
            buttons.Add(child);
}
}  // namespace

// RefreshContextMenu creates the menu through this pointer and HideContextMenu releases it the
// same way, so code that redirects it has to name the HUD that owns the menus already shown.
OstrakHudScreen* (*OstrakItemEntity::ContextMenuHud)() = &RunningGameHud;

// Works in two passes: the first updates the actions and notes which are offered, the second
// builds a new menu and hands its buttons out. Without force the second runs only if some action
// needs its button refreshed. keepAppearance leaves out the fade-in.
void OstrakItemEntity::RefreshContextMenu(bool force, bool keepAppearance)
{
    const bool scavenge = IsScavenge();
    OstrakGameEntity* focused = FocusedDweller();
    // Who may see the menu.
    if (scavenge && SeenBySensorCount == 0)
        return;
    // With a scene and no focused dweller, a scavenge shows no menu and the shelter follows the
    // main parameter. Below this line focused can therefore be null.
    if (gOstrakScene && !focused && (scavenge || !gOstrakMainParams.ShowItemIconsInShelterWithoutFocusedDweller))
        return;

    const bool showAny = AreActionsAccessibleTo(focused, scavenge);

    int32_t mask = 0;
    int count = 0;
    bool changed = false;
    // Updating an action can end in this entity being destroyed. The pointer is tested after each
    // update, before a member is touched again.
    SafePointer<OstrakItemEntity> self(this);
    if (showAny)
        for (int i = 0; i < Actions.Size(); ++i)
        {
            QVOstrakItemAction* action = Actions[i];
            if (!action)
                continue;
            action->UpdateAvailability(focused);
            if (!self.Get())
                return;
            if (action->GetAvailabilityState() != QVOstrakItemAction::AVAILABILITY_HIDDEN &&
                (SeenBySensorCount > 0 || !action->IsVisibleInRangeOnly() || !scavenge))
            {
                // One bit for each offered action: with actions 0 and 2 offered the mask is 1 + 4
                // = 5 and count is 2.
                mask |= static_cast<int32_t>(1u << (i % 32));
                ++count;
            }
            // Hidden actions count here too, so one that has just dropped out can still bring
            // about a rebuild.
            changed = changed || action->NeedsButtonRefresh();
        }
    if (!changed && !force)
        return;

    // The old menu goes first, because HideContextMenu also resets ShownActionsMask to -1 and
    // would wipe the new mask if it came later.
    HideContextMenu();
    ShownActionsMask = mask;

    Vector anchor(0.0f, 0.0f, 0.0f, 1.0f);
    if (Entity* marker = GetChildByName("~IconMarker"))
        anchor = marker->GetGlobalPosition() - GetGlobalPosition();
    else
    {
        const BoundingBox4& box = HasPlacementBounds() ? GetPlacementBounds() : GetLocalBoundingBox();
        // Without a marker the menu sits 70% of the way up the box: between 0 and 2 that is 1.4.
        anchor.z = 0.3f * box.Min.z + 0.7f * box.Max.z;
    }
    anchor.w = 1.0f;

    OstrakHudScreen* hud = ContextMenuHud();
    UIElement* menu = hud ? hud->CreateItemActionButton(this, anchor, count) : nullptr;
    ContextMenu = SafePointer<UIElement>(menu);
    if (!menu)
        return;
    // Said when what the menu offers changed; a rebuild the focus asks for
    // (a dweller selected, the menu shown again) is no news.
    if (changed)
        GameConsole::Print(1, 0, "Context menu of %s: %d of %d actions", GetName().GetTextSafe(), count,
                           Actions.Size());
    if (!keepAppearance)
    {
        menu->SetColorRGBA(1.0f, 1.0f, 1.0f, 0.0f);
        menu->Wait(0, 0, 0.5f);
        menu->ChangeColorRGBA(0, 0, 0.2f, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    UIElement* active = menu->FindElementByName("ACTIVE");
    UIElement* inactive = menu->FindElementByName("INACTIVE");
    if (!active)
        return;
    DynArray<UIElement*> buttons;
    CollectButtons(menu, buttons);
    DynArray<UIElement*> runningButtons;
    int next = 0;
    for (int i = 0; i < Actions.Size(); ++i)
    {
        QVOstrakItemAction* action = Actions[i];
        if (!action)
            continue;
        if (!(mask & static_cast<int32_t>(1u << (i % 32))))
        {
            action->RefreshButton();
            continue;
        }
        if (next >= buttons.Size())
            break;
        UIElement* button = buttons[next++];
        if (action->GetAvailabilityState() == QVOstrakItemAction::AVAILABILITY_HIDDEN)
            button->SetVisible(false);
        else
        {
            if (button->IsUIPicture() && !action->GetIconTextureName().IsEmpty())
            {
                // The icon is one tile of its sheet.
                UIPicture* picture = static_cast<UIPicture*>(button);
                picture->SetTexture(action->GetIconTextureName().GetText());
                picture->SetTextureTile(action->GetIconIndex());
            }
            // The listener is registered with the action's place in Actions, the number
            // OnMenuButton hands to UseAction. The button's own UserValue, set below, is a
            // different number taken from GetButtonIndex.
            for (uint32_t event : {uint32_t(UIEVENT_ACTION), uint32_t(UIEVENT_DOUBLECLICK)})
                button->AddEventListener(this, &OnMenuButton, event, static_cast<uint64_t>(i), UIEVENTFLAG_ONENABLE);
            button->RaiseRenderFlag(kMenuButtonFlag);
            // Named after the action's script class, so that a played
            // script can tap it.
            button->SetName(action->GetLuaClassName());
            button->UserValue = static_cast<uint64_t>(action->GetButtonIndex());
            button->SetVisible(true);
            button->SetEnable(action->GetAvailabilityState() != QVOstrakItemAction::AVAILABILITY_DISABLED);
            if (action->GetIsRunning())
                runningButtons.Add(button);
        }
        action->BindButton(button);
        active->SetVisible(true);
        if (inactive)
            inactive->SetVisible(false);
    }
    for (QVOstrakItemAction* action : Actions)
        if (action && action->NeedsButtonRefresh())
            action->RefreshButton();
    // Running actions' buttons go last.
    for (UIElement* button : runningButtons)
    {
        // Taking a button out and adding it again moves it behind its siblings.
        // GetContextMenuButton counts in that order, not in that of Actions.
        active->RemoveChild(button);
        active->AddChild(button);
    }
}

// Equal flags settle it without a position: both set means yes, both clear means no, in the
// shelter too. With one flag set the side matters just in a scavenge.
bool OstrakItemEntity::AreActionsAccessibleTo(Entity* dweller, bool scavenge)
{
    if (AccessibleFromLeft == AccessibleFromRight)
        return AccessibleFromLeft;
    if (!scavenge)
        return true;
    if (!dweller)
        return false;
    Vector local;
    // In the item's own space left and right turn with the item. A dweller at x = -1.5 passes for
    // left access and fails for right; exactly 0 fails for both.
    local.SetTransformed(GetInversedGlobalLocationMatrix(), dweller->GetGlobalPosition());
    return AccessibleFromLeft ? local.x < 0.0f : local.x > 0.0f;
}

void OstrakItemEntity::HideContextMenu()
{
    UIElement* menu = ContextMenu.Get();
    if (menu)
    {
        if (UIElement* active = menu->FindElementByName("ACTIVE"))
            for (UIElement* child = active->GetFirstChild(); child; child = child->GetNextSibling())
                child->ClearFlag(kMenuGroupFlag);
        menu->SetName("ContextMenuUI");
        // Drops what is still queued, such as the delayed fade-in. It has to come before the
        // fade-out and the deletion below, or it could drop those as well.
        menu->RemoveAllActions();
        if (OstrakHudScreen* hud = ContextMenuHud())
            hud->ReleaseItemActionButton(menu);
        menu->BlendOutAndHide(0, 0, false, 0.3f);
        menu->Delete(0, 0);
    }
    ContextMenu.Reset();
    ShownActionsMask = -1;
}

// The index counts visible buttons. With a hidden button followed by A and B, index 1 gives B,
// because the visibility test comes first and the hidden one does not advance the counter.
UIElement* OstrakItemEntity::GetContextMenuButton(int index) const
{
    DynArray<UIElement*> buttons;
    CollectButtons(ContextMenu.Get(), buttons);
    int shown = 0;
    for (UIElement* button : buttons)
        if (button->IsVisibleFlag() && shown++ == index)
            return button;
    return nullptr;
}

void OstrakItemEntity::CollectEnabledActionButtons(DynArray<UIElement*>& list, Entity* user)
{
    for (QVOstrakItemAction* action : Actions)
    {
        UIElement* button = action ? action->GetButton() : nullptr;
        if (button && button->IsVisibleFlag() && action->IsEnabled(user))
            list.Add(button);
    }
}

// Spreads the refresh over several calls. With a limit of 2 and five live items the calls take
// items 0 and 1, then 2 and 3, then 4, and the next one starts over at 0.
void OstrakItemEntity::RefreshSomeContextMenus()
{
    DynArray<SafePointer<OstrakItemEntity>>& list = GetRefreshList();
    int refreshed = 0;
    while (refreshed < MENUS_REFRESHED_PER_CALL && list.Size() > 0)
    {
        if (gRefreshCursor >= static_cast<size_t>(list.Size()))
        {
            gRefreshCursor = 0;
            // Once round the list in one call is enough.
            if (refreshed > 0)
                break;
        }
        const int index = static_cast<int>(gRefreshCursor);
        OstrakItemEntity* item = list[index].Get();
        if (!item)
        {
            // The cursor stays, since another entry takes the freed place.
            list.Remove(index);
            continue;
        }
        ++gRefreshCursor;
        ++refreshed;
        item->RefreshContextMenu(false, false);
    }
}

void OstrakItemEntity::UseAction(uint32_t index, bool forcedRun)
{
    BR_ASSERT(index < static_cast<uint32_t>(Actions.Size()) && "actionId<(unsigned)Actions.Size()");
    if (index >= static_cast<uint32_t>(Actions.Size()))
        return;
    QVOstrakItemAction* action = Actions[index];
    if (!action || action->HasTag("IgnoreClicks"))
        return;
    OstrakGameEntity* dweller = FocusedDweller();
    if (!dweller)
        return;
    OstrakItemUseRequest request;
    request.Item = this;
    request.Action = action;
    request.ActionIndex = index;
    request.Run = forcedRun || action->IsDwellerForcedToRun();
    request.StopTransform = action->GetUserStopTransform(dweller);
    request.ThroughAction = action->GetActionType();
    request.StartInLoop = 0;
    dweller->GetHost().SendEvent(OSTRAK_EVENT_USEITEM, &request, true);
}

void OstrakItemEntity::OnSeenBySensor(OstrakGameEntity* observer)
{
    (void)observer;
    // Counted before the refresh, which returns early in a scavenge while the count is 0. The
    // refresh is forced because the actions may have no change of their own to report.
    ++SeenBySensorCount;
    if (SeenBySensorCount == 1 && FocusedDweller() && IsScavenge())
        RefreshContextMenu(true, false);
}

void OstrakItemEntity::OnLostBySensor(OstrakGameEntity* observer)
{
    (void)observer;
    BR_ASSERT(SeenBySensorCount > 0 && "SeenBySensorCount");
    if (SeenBySensorCount <= 0)
        return;
    --SeenBySensorCount;
    if (SeenBySensorCount == 0 && ContextMenu.Get() && IsScavenge() && FocusedDweller())
        HideContextMenu();
}

void OstrakItemEntity::AddTag(const NameString& tag)
{
    // The base class goes first, so that the actions are updated against the new set of tags.
    OstrakGameEntity::AddTag(tag);
    if (gOstrakScene && gOstrakScene->IsReady())
        RefreshContextMenu(false, true);
}

void OstrakItemEntity::RemoveTag(const NameString& tag)
{
    OstrakGameEntity::RemoveTag(tag);
    if (gOstrakScene && gOstrakScene->IsReady())
        RefreshContextMenu(false, true);
}
