// The item entity's equipment questions, its fuel and its item comments as
// the item systems call them. Equipping rules, fuel use and comments are not
// run yet: their questions answer false, 0 or the empty name and their
// orders change nothing.
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

bool OstrakItemEntity::CanEquipItem(const NameString&) { return false; }

bool OstrakItemEntity::CanEquipTool(const NameString&) { return false; }

void OstrakItemEntity::CarryItem(const NameString& name, bool flag)
{
    OstrakCarryItemRequest request;
    request.ItemName = name;
    request.Flag = flag ? 1 : 0;
    Host.SendEvent(OSTRAK_EVENT_CARRYITEM, &request, true);
}

void OstrakItemEntity::OnEquippedItemUsed(const NameString&) {}

NameString OstrakItemEntity::GetUseItemAnimationId() { return NameString(); }

NameString OstrakItemEntity::GetRandomUseItemSpecialAnimationId() { return NameString(); }

bool OstrakItemEntity::AddFuel(float) { return false; }

bool OstrakItemEntity::RefillFuel(float) { return false; }

bool OstrakItemEntity::HasFuel() { return false; }

float OstrakItemEntity::UseFuel(float) { return 0.0f; }

void OstrakItemEntity::BreakFuelUse() {}

float OstrakItemEntity::GetFuelProgress() { return 0.0f; }

bool OstrakItemEntity::NeedsFuel() { return false; }

void OstrakItemEntity::SpeakAboutItem(OstrakItemEntity*) {}

void OstrakItemEntity::SpeakCommentTo(OstrakItemEntity*) {}

NameString OstrakItemEntity::GetItemActionBTreeName() const
{
    const OstrakItemEntityTemplate* t = GetItemTemplate();
    return t ? t->ItemActionBTreeName : NameString();
}

NameString OstrakItemEntity::GetItemActionBTreeTemplate() const
{
    const OstrakItemEntityTemplate* t = GetItemTemplate();
    return t ? t->ItemActionBTreeTemplate : NameString();
}
