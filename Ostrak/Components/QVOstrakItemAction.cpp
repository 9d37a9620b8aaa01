#include "Ostrak/Components/QVOstrakItemAction.h"

#include <cstring>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIPicture.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"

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
    if (Running)
        CallLua("OnUpdate", 0);
}

void QVOstrakItemAction::Interrupt()
{
    if (!Running)
        return;
    CallLua("OnInterrupt", 0);
    Running = false;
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
    return result;
}
