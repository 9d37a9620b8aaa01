// Script forms of the item entity's operations where the Lua arguments or
// results differ from the C++ operation: names arrive as Lua strings and come
// back as strings, flags the scripts do not give are fixed, and indices the
// engine only asserts raise a Lua error instead.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;
struct Vector;
class OstrakItemEntity;
class QVOstrakItemAction;

// A new action run by the Lua class (also its name), at the local position
// (the zero vector in the one-argument form); null for an empty name.
QVOstrakItemAction* OstrakItemEntity_AddAction(OstrakItemEntity* self, const char* luaClassName);
QVOstrakItemAction* OstrakItemEntity_AddActionAt(OstrakItemEntity* self, const char* luaClassName,
                                                 const Vector& position);
void OstrakItemEntity_RemoveAction(OstrakItemEntity* self, const char* luaClassName);
// The shelter's inventory, asked on the class.
bool OstrakItemEntity_CheckGlobalItem(const char* name);
int32_t OstrakItemEntity_GetGlobalItemCount(const char* name);
OstrakItemEntity* OstrakItemEntity_GetCrafterWithCrafterConsumable(const char* itemName);
// The raw story text is not given to scripts: always null (nil).
const char* OstrakItemEntity_GetStoryStringRaw(OstrakItemEntity* self);
const char* OstrakItemEntity_GetStoryString(OstrakItemEntity* self);
const char* OstrakItemEntity_GetStoryImage(OstrakItemEntity* self);
// Sets the story text and clears the story numbers and callback.
void OstrakItemEntity_SetStoryString(OstrakItemEntity* self, const char* text);
// The name at the index; an index outside the list is a Lua error.
const char* OstrakItemEntity_GetStoryTreasureEntity(OstrakItemEntity* self, lua_State* L, int32_t index);
std::string OstrakItemEntity_GetComponentStoryTreasureEntity(OstrakItemEntity* self, int32_t componentId,
                                                             int32_t index);
// Removes units from the usable stock (the shelter's by day).
int32_t OstrakItemEntity_LooseItem(OstrakItemEntity* self, const char* name, int32_t count);
// The value and, through level, the level; both 0 without the parameter.
float OstrakItemEntity_GetParameterValue(OstrakItemEntity* self, const char* name, int32_t& level);
// Writes the value, and the level unless it is the keep-level value.
void OstrakItemEntity_SetParameterValue(OstrakItemEntity* self, const char* name, float value, int32_t level);
// The natural ticking as scripts ask for it (flag false).
void OstrakItemEntity_TickParameters(OstrakItemEntity* self);
bool OstrakItemEntity_EquipItem(OstrakItemEntity* self, const char* name);
void OstrakItemEntity_UnEquipItem(OstrakItemEntity* self, const char* name);
void OstrakItemEntity_CarryItem(OstrakItemEntity* self, const char* name);
std::string OstrakItemEntity_GetUseItemAnimationId(OstrakItemEntity* self);
std::string OstrakItemEntity_GetRandomUseItemSpecialAnimationId(OstrakItemEntity* self);
// Without an amount (or with a non-number) the item type's own amount.
bool OstrakItemEntity_RefillFuelDefault(OstrakItemEntity* self);
std::string OstrakItemEntity_GetItemActionBTreeName(OstrakItemEntity* self);
std::string OstrakItemEntity_GetItemActionBTreeTemplate(OstrakItemEntity* self);
std::string OstrakItemEntity_GetCraftedItemIconTextureName(OstrakItemEntity* self);
std::string OstrakItemEntity_GetNameOfFirstCraftedItem(OstrakItemEntity* self);
std::string OstrakItemEntity_GetUseCrafterItemIconTextureName(OstrakItemEntity* self);
std::string OstrakItemEntity_GetComponentIconTextureName(OstrakItemEntity* self, int32_t index);
const char* OstrakItemEntity_GetReqTag(OstrakItemEntity* self);
const char* OstrakItemEntity_GetTagAfterUsage(OstrakItemEntity* self);
