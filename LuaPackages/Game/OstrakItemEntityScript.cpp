/*
 * Adapts item entity methods to Lua, turning C strings into NameString and names back into text,
 * and filling in arguments that scripts do not supply. Lookups and changes keyed by a name mostly
 * treat null and empty alike: they skip the entity and return a neutral result such as false, 0 or
 * null. SetStoryString and CarryItem differ, passing the empty name on through NameOf. The global
 * item queries call static members and so need no item entity.
 */
#include "LuaPackages/Game/OstrakItemEntityScript.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Core/Vector.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
// Null becomes the empty name, so the call that uses it still takes place.
NameString NameOf(const char* text) { return NameString(text ? text : ""); }
}  // namespace

QVOstrakItemAction* OstrakItemEntity_AddAction(OstrakItemEntity* self, const char* luaClassName)
{
    // Forwards to the positioned form, so the check for an empty class name lives in one place.
    return OstrakItemEntity_AddActionAt(self, luaClassName, Vector(0.0f, 0.0f, 0.0f, 0.0f));
}

QVOstrakItemAction* OstrakItemEntity_AddActionAt(OstrakItemEntity* self, const char* luaClassName,
                                                 const Vector& position)
{
    // The condition covers both tests: the action is added only for a non-null, non-empty name,
    // and the result is null otherwise.
    return luaClassName && *luaClassName ? self->AddAction(luaClassName, position) : nullptr;
}

void OstrakItemEntity_RemoveAction(OstrakItemEntity* self, const char* luaClassName)
{
    if (luaClassName && *luaClassName)
        self->RemoveAction(NameString(luaClassName));
}

bool OstrakItemEntity_CheckGlobalItem(const char* name)
{
    // The tests run left to right, so the static query is reached only with real text; a missing
    // name reads as "not there".
    return name && *name && OstrakItemEntity::CheckGlobalItem(NameString(name));
}

int32_t OstrakItemEntity_GetGlobalItemCount(const char* name)
{
    // A missing name gives 0, the same answer as an item with no stock.
    return name && *name ? OstrakItemEntity::GetGlobalItemCount(NameString(name)) : 0;
}

OstrakItemEntity* OstrakItemEntity_GetCrafterWithCrafterConsumable(const char* itemName)
{
    return itemName && *itemName ? OstrakItemEntity::GetCrafterWithCrafterConsumable(NameString(itemName)) : nullptr;
}

const char* OstrakItemEntity_GetStoryStringRaw(OstrakItemEntity*) { return nullptr; }

const char* OstrakItemEntity_GetStoryString(OstrakItemEntity* self) { return self->GetStoryString().GetTextSafe(); }

const char* OstrakItemEntity_GetStoryImage(OstrakItemEntity* self) { return self->GetStoryImage().GetTextSafe(); }

void OstrakItemEntity_SetStoryString(OstrakItemEntity* self, const char* text)
{
    // Null text does not leave the old story in place; it is replaced by the empty name.
    self->SetStoryString(NameOf(text), 0, 0, -2);
}

const char* OstrakItemEntity_GetStoryTreasureEntity(OstrakItemEntity* self, lua_State* L, int32_t index)
{
    // The count is read once and serves both the check and the message. With 2 entries, index 1
    // passes and 2 raises "out of range 0..1". luaL_error does not return, so the lookup below
    // gets only valid indices.
    const int count = self->GetStoryTreasureEntitiesCount();
    if (index < 0 || index >= count)
        luaL_error(L, "story treasure index %d out of range 0..%d", static_cast<int>(index), count - 1);
    return self->GetStoryTreasureEntity(index).GetTextSafe();
}

std::string OstrakItemEntity_GetComponentStoryTreasureEntity(OstrakItemEntity* self, int32_t componentId,
                                                             int32_t index)
{
    return self->GetComponentStoryTreasureEntity(componentId, index).GetTextSafe();
}

int32_t OstrakItemEntity_LooseItem(OstrakItemEntity* self, const char* name, int32_t count)
{
    // A missing name removes nothing and returns 0. The last argument is fixed at false, as
    // scripts have no say in it.
    return name && *name ? self->LooseItem(NameString(name), count, false) : 0;
}

float OstrakItemEntity_GetParameterValue(OstrakItemEntity* self, const char* name, int32_t& level)
{
    // Starting at 0 gives level a defined result even when the lookup is skipped for a missing
    // name. The local also bridges the two forms: the method fills a pointer, while this function
    // reports through a reference.
    int32_t found = 0;
    const float value = name && *name ? self->GetParameterValue(NameString(name), &found) : 0.0f;
    level = found;
    return value;
}

void OstrakItemEntity_SetParameterValue(OstrakItemEntity* self, const char* name, float value, int32_t level)
{
    // Mind the order: scripts give value then level, while the method takes level then value. Both
    // are numbers, so a swap would convert silently instead of failing to compile.
    if (name && *name)
        self->SetParameterValue(NameString(name), level, value);
}

void OstrakItemEntity_TickParameters(OstrakItemEntity* self) { self->TickParameters(false); }

bool OstrakItemEntity_EquipItem(OstrakItemEntity* self, const char* name)
{
    // False covers both a missing name and a refusal by the entity.
    return name && *name && self->EquipItem(NameString(name));
}

void OstrakItemEntity_UnEquipItem(OstrakItemEntity* self, const char* name)
{
    if (name && *name)
        self->UnEquipItem(NameString(name), false);
}

// Unlike equipping, a null or empty name is not filtered out; it reaches CarryItem as the empty
// name.
void OstrakItemEntity_CarryItem(OstrakItemEntity* self, const char* name) { self->CarryItem(NameOf(name), 0); }

std::string OstrakItemEntity_GetUseItemAnimationId(OstrakItemEntity* self)
{
    // Returning std::string copies the text, so the result does not depend on how long the name
    // object lives.
    return self->GetUseItemAnimationId().GetTextSafe();
}

std::string OstrakItemEntity_GetRandomUseItemSpecialAnimationId(OstrakItemEntity* self)
{
    return self->GetRandomUseItemSpecialAnimationId().GetTextSafe();
}

// The amount -1.0f is how the item type's own refill amount is asked for, so a script wanting the
// default must not pass a number itself.
bool OstrakItemEntity_RefillFuelDefault(OstrakItemEntity* self) { return self->RefillFuel(-1.0f); }

std::string OstrakItemEntity_GetItemActionBTreeName(OstrakItemEntity* self)
{
    return self->GetItemActionBTreeName().GetTextSafe();
}

std::string OstrakItemEntity_GetItemActionBTreeTemplate(OstrakItemEntity* self)
{
    return self->GetItemActionBTreeTemplate().GetTextSafe();
}

std::string OstrakItemEntity_GetCraftedItemIconTextureName(OstrakItemEntity* self)
{
    return self->GetCraftedItemIconTextureName().GetTextSafe();
}

std::string OstrakItemEntity_GetNameOfFirstCraftedItem(OstrakItemEntity* self)
{
    return self->GetNameOfFirstCraftedItem().GetTextSafe();
}

std::string OstrakItemEntity_GetUseCrafterItemIconTextureName(OstrakItemEntity* self)
{
    return self->GetUseCrafterItemIconTextureName().GetTextSafe();
}

std::string OstrakItemEntity_GetComponentIconTextureName(OstrakItemEntity* self, int32_t index)
{
    return self->GetComponentIconTextureName(index).GetTextSafe();
}

const char* OstrakItemEntity_GetReqTag(OstrakItemEntity* self) { return self->GetReqTag().GetTextSafe(); }

const char* OstrakItemEntity_GetTagAfterUsage(OstrakItemEntity* self) { return self->GetTagAfterUsage().GetTextSafe(); }
