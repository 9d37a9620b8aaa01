#include "Ostrak/Components/QVOstrakItemAction.h"

#include <cstring>

#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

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
