#include "Ostrak/Components/QVOstrakItemAction.h"

#include <cmath>
#include <cstring>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIPicture.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"

namespace
{
OstrakGameEntity* AsGameEntity(Entity* entity)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY)
               ? static_cast<OstrakGameEntity*>(entity)
               : nullptr;
}
}  // namespace

QVOstrakItemAction::QVOstrakItemAction(OstrakItemEntity* owner, const char* luaClassName, const Vector& localPosition)
    : Owner(owner), LuaClassName(luaClassName), Name(luaClassName), LocalPosition(localPosition)
{
}

void QVOstrakItemAction::CallLua(const char* method, int argCount)
{
    if (!gLua.IsOpen() || LuaClassName.IsEmpty())
    {
        if (gLua.IsOpen() && argCount > 0)
            gLua.Pop(argCount);
        return;
    }
    gLua.CallClassMethod(argCount, 0, this, LuaClassName.GetText(), method);
}

void QVOstrakItemAction::OnInit() { CallLua("OnInit", 0); }

void QVOstrakItemAction::OnUpdate()
{
    ++UpdateCount;
    GetReservedUserCount();
    if (Running && !Paused)
        CallLua("OnUpdate", 0);
}

void QVOstrakItemAction::CallLuaWithEntity(const char* method, Entity* user)
{
    if (!gLua.IsOpen())
        return;
    gLua.PushEntity(user);
    CallLua(method, 1);
}

void QVOstrakItemAction::SendFinish(uint32_t result)
{
    OstrakItemActionFinishRecord record;
    record.ClassName = NameString(GetLuaClassName());
    record.Result = result;
    record.Action = SafePointer<QVOstrakItemAction>(this);
    // The action may be destroyed by a listener: keep only what is needed.
    SafePointer<QVOstrakItemAction> self(this);
    if (OstrakGameEntity* user = AsGameEntity(User.Get()))
        user->Host.SendEvent(OSTRAK_EVENT_FINISHITEMACTION, &record, true);
    if (!self.Get())
        return;
    if (OstrakItemEntity* owner = Owner.Get())
        owner->Host.SendEvent(OSTRAK_EVENT_FINISHITEMACTION, &record, true);
}

void QVOstrakItemAction::Interrupt()
{
    if (!Running)
        return;
    CallLua("OnInterrupt", 0);
    CompletionResult = OSTRAK_ACTIONCOMPLETE_INTERRUPT;
    SafePointer<QVOstrakItemAction> self(this);
    SendFinish(OSTRAK_ACTIONCOMPLETE_INTERRUPT);
    if (!self.Get())
        return;
    Paused = false;
    Running = false;
    if (OstrakItemEntity* owner = Owner.Get())
        owner->RefreshContextMenu(false, false);
    SpecialAnimation = NameString();
}

void QVOstrakItemAction::Begin(Entity* user)
{
    if (!IsEnabled(user))
        return;
    OstrakItemActionCanUseRecord canUse;
    SafePointer<QVOstrakItemAction> self(this);
    if (OstrakItemEntity* owner = Owner.Get())
        owner->Host.SendEvent(OSTRAK_EVENT_CAN_USE_ITEM, &canUse, true);
    if (!self.Get())
        return;
    User = SafePointer<Entity>(user);
    if (!canUse.Allowed)
    {
        Complete(OSTRAK_ACTIONCOMPLETE_REFUSED, -1);
        return;
    }
    Paused = false;
    Running = true;
    OstrakGameEntity* character = AsGameEntity(user);
    if (character)
        character->SetItemTreeToRun(NameString(), NameString(), nullptr);
    CallLuaWithEntity("OnBegin", user);
    if (!self.Get())
        return;
    if (OstrakItemEntity* owner = Owner.Get())
        owner->RefreshContextMenu(false, false);
    if (character)
    {
        SafePointer<QVOstrakItemAction> weak(this);
        character->Host.SendEvent(OSTRAK_EVENT_BEGINITEMACTION, &weak, true);
        if (self.Get() && UnFocusDwellerOnAction)
        {
            OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
            if (focus->GetSelected() == character)
                focus->Reset();
        }
    }
}

void QVOstrakItemAction::Complete(uint32_t result, int32_t speechIndex)
{
    SafePointer<QVOstrakItemAction> self(this);
    gLua.PushUnsigned(result);
    CallLua("OnComplete", 1);
    if (!self.Get())
        return;
    CompletionResult = result;
    if (result != OSTRAK_ACTIONCOMPLETE_REFUSED)
    {
        SendFinish(result);
        if (!self.Get())
            return;
    }
    Paused = false;
    Running = false;
    Progress = 0.0f;
    if (result != OSTRAK_ACTIONCOMPLETE_SUCCESS)
    {
        if (UIElement* button = Button.Get())
        {
            button->ApplyRecipePreset("CLOSED WARNING", true, 32, 0, false, false, 0.1f);
            button->ApplyRecipePreset("ENABLED", true, 32, 0, false, false, 0.1f);
            button->ApplyRecipePreset("CLOSED WARNING", true, 32, 0, false, false, 0.1f);
            button->ApplyRecipePreset("ENABLED", true, 32, 0, false, false, 0.1f);
            gSoundEntriesContainer.PlaySoundEntry(
                SoundOnFailure.IsEmpty() ? "UI_DwellerActionFailure" : SoundOnFailure.GetText(), nullptr, 0,
                nullptr, 0, nullptr, 0.0f, 1.0f);
        }
    }
    int32_t chosen = -1;
    if (speechIndex >= 0)
        chosen = speechIndex;
    else if (OstrakItemEntity* owner = Owner.Get())
    {
        OstrakItemActionCanUseRecord canUse;
        owner->Host.SendEvent(OSTRAK_EVENT_CAN_USE_ITEM, &canUse, true);
        if (!self.Get())
            return;
        chosen = canUse.Index;
    }
    OstrakGameEntity* user = AsGameEntity(User.Get());
    if (user && chosen >= 0 && chosen < SpeechesOnFailure.Size() &&
        (result == OSTRAK_ACTIONCOMPLETE_FAILURE || result == OSTRAK_ACTIONCOMPLETE_REFUSED))
    {
        SpeechRequest speech;
        speech.Texts.Add(SpeechesOnFailure[chosen]);
        user->Host.SendEvent(OSTRAK_EVENT_SPEAK, &speech, true);
        if (!self.Get())
            return;
    }
    if (FollowingActionTag.IsEmpty() && (user = AsGameEntity(User.Get())) != nullptr)
    {
        NameString name = LuaClassName;
        user->Host.SendEvent(OSTRAK_EVENT_STOPCURRENTACTION, &name, true);
    }
}

void QVOstrakItemAction::SetAvailabilityState(uint32_t state)
{
    if (state != AvailabilityState)
        NeedsRefresh = true;
    AvailabilityState = state;
}

void QVOstrakItemAction::AddReservation(Entity* character)
{
    ReservedUsers.Add(SafePointer<Entity>(character));
    for (int i = ReservedUsers.Size() - 1; i > 0; --i)
        if (ReservedUsers[i].Get() == ReservedUsers[i - 1].Get())
            ReservedUsers.Remove(i);
}

void QVOstrakItemAction::RemoveReservation(Entity* character)
{
    for (int i = ReservedUsers.Size() - 1; i >= 0; --i)
        if (ReservedUsers[i].Get() == character)
            ReservedUsers.Remove(i);
}

int QVOstrakItemAction::GetReservedUserCount()
{
    for (int i = ReservedUsers.Size() - 1; i >= 0; --i)
        if (!ReservedUsers[i].Get())
            ReservedUsers.Remove(i);
    return ReservedUsers.Size();
}

void QVOstrakItemAction::AddTagName(const NameString& tag)
{
    if (!HasTagName(tag))
        Tags.Add(tag);
}

void QVOstrakItemAction::AddTag(const char* tag) { AddTagName(NameString(tag ? tag : "")); }

void QVOstrakItemAction::RemoveTag(const char* tag)
{
    for (int i = Tags.Size() - 1; i >= 0; --i)
        if (std::strcmp(Tags[i].GetTextSafe(), tag ? tag : "") == 0)
            Tags.Remove(i);
}

bool QVOstrakItemAction::HasTag(const char* tag) const
{
    for (const NameString& existing : Tags)
        if (std::strcmp(existing.GetTextSafe(), tag ? tag : "") == 0)
            return true;
    return false;
}

bool QVOstrakItemAction::HasTagName(const NameString& tag) const
{
    for (const NameString& existing : Tags)
        if (existing == tag)
            return true;
    return false;
}

void QVOstrakItemAction::ForceHideIcon()
{
    const OstrakItemEntity* owner = Owner.Get();
    if (!owner || !owner->ShelterSpecialDoor)
        ForceHideIconFlag = true;
}

// ---------------------------------------------------------------------------
// The button in the owner's context menu

void QVOstrakItemAction::SetIcon(uint32_t index, const char* textureName, bool apply)
{
    IconIndex = index;
    IconTextureName = NameString(textureName ? textureName : "");
    UIElement* button = Button.Get();
    if (apply && button && button->IsUIPicture() && !IconTextureName.IsEmpty())
        static_cast<UIPicture*>(button)->SetTexture(IconTextureName.GetText());
}

bool QVOstrakItemAction::IsEnabled(Entity* user)
{
    if (!gLua.IsOpen() || LuaClassName.IsEmpty())
        return true;
    const int top = gLua.GetTop();
    gLua.PushEntity(user);
    if (!gLua.CallClassMethod(1, 1, this, LuaClassName.GetText(), "IsEnabled"))
        return false;
    const bool enabled = gLua.GetBool(-1);
    gLua.Pop(gLua.GetTop() - top);
    return enabled;
}

void QVOstrakItemAction::UpdateAvailability(Entity* user, bool forceDisabled)
{
    const bool scavenge = gOstrakGameDelegate.IsScavenge();
    uint32_t state = AvailabilityState;
    if (!scavenge && (ForceDisabled || forceDisabled))
        state = AVAILABILITY_HIDDEN;
    else if (!user)
        return;
    else
    {
        const bool enabled = IsEnabled(user);
        bool visible = !NPCOnly && VisibleInContextMenu && (!Running || VisibleWhenRunning) &&
                       (enabled || VisibleWhenDisabled);
        visible = visible && (AvailableInHomeShelter || scavenge);
        state = !visible ? uint32_t(AVAILABILITY_HIDDEN) : !enabled ? uint32_t(AVAILABILITY_DISABLED) : 0u;
    }
    if (ForceHideIconFlag)
        state = AVAILABILITY_HIDDEN;
    SetAvailabilityState(state);
}

void QVOstrakItemAction::BindButton(UIElement* button)
{
    Button = SafePointer<UIElement>(button);
    RefreshButton();
}

void QVOstrakItemAction::RefreshButton()
{
    UIElement* button = Button.Get();
    if (!button || AvailabilityState > 4)
        return;
    switch (AvailabilityState)
    {
    case AVAILABILITY_HIDDEN:
        button->SetVisible(false);
        break;
    case AVAILABILITY_DISABLED:
        button->ApplyRecipePreset("NOPROGRESS", true, 0, 0, false, false, 0.0f);
        button->SetEnable(false);
        break;
    case 1:
        break;
    default:
        button->SetEnable(true);
        button->RemoveAllActions();
        button->ApplyRecipePreset("NOPROGRESS", true, 32, 0, false, false, 0.0f);
        break;
    }
    NeedsRefresh = false;
}

Matrix QVOstrakItemAction::GetUserStopTransform(Entity* user, const char* pointName) const
{
    const OstrakItemEntity* owner = Owner.Get();
    if (!owner)
        return Matrix::ONE;
    Matrix result = owner->GetGlobalLocationMatrix();
    DynArray<Entity*> stops;
    if (pointName && *pointName)
        owner->CollectChildrenContainingName(pointName, stops);
    const bool ignoreStop = HasTag("IgnoreDwellerStop");
    if (!ignoreStop && stops.Size() == 0 && !(pointName && std::strcmp(pointName, "Base") == 0))
    {
        const char* stopName = HasTag("UseOltanStop")    ? "~OltanStop"
                               : HasTag("UseOltanStop2") ? "~OltanStop2"
                               : HasTag("UseOltanStop3") ? "~OltanStop3"
                                                         : "~DwellerStop";
        owner->CollectChildrenContainingName(stopName, stops);
    }
    const Entity* nearest = nullptr;
    float best = 0.0f;
    for (const Entity* stop : stops)
    {
        if (!user)
        {
            nearest = stop;
            break;
        }
        Vector d = stop->GetGlobalLocationMatrix().v[3];
        const Vector& u = user->GetGlobalLocationMatrix().v[3];
        const float distance = (d.x - u.x) * (d.x - u.x) + (d.y - u.y) * (d.y - u.y) + (d.z - u.z) * (d.z - u.z);
        if (!nearest || distance < best)
        {
            nearest = stop;
            best = distance;
        }
    }
    if (nearest)
        result = nearest->GetGlobalLocationMatrix();
    if (HasTag("IgnoreZ"))
        result.v[3].z = owner->GetGlobalLocationMatrix().v[3].z;
    if (user && ActionMinRange >= 0.1f && ActionMaxRange >= 0.1f)
    {
        // Keep the user on its own side of the stop point, within the band.
        const float stopX = result.v[3].x;
        const float d = user->GetGlobalLocationMatrix().v[3].x - stopX;
        const float side = d < 0.0f ? -1.0f : 1.0f;
        if (std::fabs(d) < ActionMinRange)
            result.v[3].x = stopX + side * ActionMinRange;
        else if (std::fabs(d) > ActionMaxRange)
            result.v[3].x = stopX + side * ActionMaxRange;
        else
            result.v[3].x = stopX + d;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Settings and looks from the scripts

QVOstrakItemAction::~QVOstrakItemAction()
{
    // The objects delete themselves only when their animation ends.
    DynArray<OstrakItemActionAnimationCallbackObject*> objects = CallbackObjects;
    CallbackObjects.Reset();
    for (OstrakItemActionAnimationCallbackObject* object : objects)
        delete object;
}

void QVOstrakItemAction::ShowProgressAnimation(bool force)
{
    if (ProgressAnimation && !force)
        return;
    ProgressAnimation = true;
    RefreshButton();
}

void QVOstrakItemAction::HideProgressAnimation(bool force)
{
    if (!ProgressAnimation && !force)
        return;
    ProgressAnimation = false;
    RefreshButton();
}

void QVOstrakItemAction::ShowPickupIcon()
{
    PickupIcon = true;
    RefreshButton();
}

void QVOstrakItemAction::ShowSubIconAsFuelResource()
{
    FuelSubIcon = true;
    RefreshButton();
}

void QVOstrakItemAction::HideSubIcon()
{
    FuelSubIcon = false;
    RefreshButton();
}

void QVOstrakItemAction::SetIconAsFuelResource() {}

void QVOstrakItemAction::SetIconAsUsedResource(int32_t count) { (void)count; }

void QVOstrakItemAction::UpdateProgress(float progress) { Progress = progress; }

void QVOstrakItemAction::SetCount(int32_t count, bool show)
{
    Count = count;
    CountShown = show;
}

void QVOstrakItemAction::ChangeAnimIDForUser(const NameString& animId) { (void)animId; }

void QVOstrakItemAction::RegisterAsListenerOnInventoryChange(OstrakItemEntity* item) { (void)item; }

void QVOstrakItemAction::RegisterAsListenerOnGlobalInventoryChange() {}

void QVOstrakItemAction::SetEnable(bool enable, bool second)
{
    if (UIElement* button = Button.Get())
        button->SetEnable(enable, second);
}

void QVOstrakItemAction::RemoveCallbackObject(OstrakItemActionAnimationCallbackObject* object)
{
    for (int i = CallbackObjects.Size() - 1; i >= 0; --i)
        if (CallbackObjects[i] == object)
            CallbackObjects.Remove(i);
}

OstrakItemActionAnimationCallbackObject* OstrakItemActionAnimationCallbackObject::Instance(QVOstrakItemAction* action)
{
    if (!action)
        return nullptr;
    OstrakItemActionAnimationCallbackObject* object = new OstrakItemActionAnimationCallbackObject(action);
    action->AddCallbackObject(object);
    return object;
}

void OstrakItemActionAnimationCallbackObject::OnAnimationFinishing(int32_t id, bool reachedEnd)
{
    (void)id, (void)reachedEnd;
    // Out of the list first: the script may remove the action, which
    // deletes the objects it still lists.
    if (QVOstrakItemAction* action = Action.Get())
    {
        action->RemoveCallbackObject(this);
        action->CallLua("OnAnimationFinishing", 0);
    }
    delete this;
}
