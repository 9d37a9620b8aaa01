// Script forms of game operations whose Lua result or arguments differ from
// the C++ operation of the same name: names come back as nil when empty, and
// entities arrive as engine entities (anything that is no game entity counts
// as none).
#pragma once

#include <cstdint>
#include <string>

struct lua_State;
class Entity;
class OstrakEmotionalInfluenceConfig;
class OstrakGameEntity;
class OstrakItemEntity;
class QVOstrakItemAction;

// The emotional influence configuration: help names "" when no record has
// the key; a cheer-set index outside the sets raises a Lua error.
const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerSpeak(OstrakEmotionalInfluenceConfig* self, const char* key);
const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                       const char* key);
const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerVictimAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                             const char* key);
const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                        lua_State* L, int32_t setIndex);
const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerVictimAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                              lua_State* L, int32_t setIndex);
const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerAnimationNamePhaseTwo(OstrakEmotionalInfluenceConfig* self,
                                                                                lua_State* L, int32_t setIndex);
const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerVictimAnimationNamePhaseTwo(
    OstrakEmotionalInfluenceConfig* self, lua_State* L, int32_t setIndex);
float OstrakEmotionalInfluenceConfig_GetCheerDwellerAnimationDistance(OstrakEmotionalInfluenceConfig* self,
                                                                      lua_State* L, int32_t setIndex);
float OstrakEmotionalInfluenceConfig_GetDepressionChangeOnCheer(OstrakEmotionalInfluenceConfig* self,
                                                                Entity* cheerer, Entity* cheered);
int32_t OstrakEmotionalInfluenceConfig_GetRandomCheerAnimationSetIndex(OstrakEmotionalInfluenceConfig* self,
                                                                       Entity* first, Entity* second);

// Game entity operations taking names as Lua strings; a tag outside the
// list reads as the empty string.
void OstrakGameEntity_AddAnimationTag(OstrakGameEntity* self, const char* tag);
void OstrakGameEntity_RemoveAnimationTag(OstrakGameEntity* self, const char* tag);
bool OstrakGameEntity_HasTag(OstrakGameEntity* self, const char* tag);
void OstrakGameEntity_AddTag(OstrakGameEntity* self, const char* tag);
void OstrakGameEntity_RemoveTag(OstrakGameEntity* self, const char* tag);
std::string OstrakGameEntity_GetTag(OstrakGameEntity* self, int index);
void OstrakGameEntity_Speak(OstrakGameEntity* self, const char* speechId, OstrakGameEntity* listener);
bool OstrakGameEntity_PlaySimpleAnimation(OstrakGameEntity* self, const char* name, bool flag);
bool OstrakGameEntity_Suffer(OstrakGameEntity* self, const char* name);
bool OstrakGameEntity_CanRunAction(OstrakGameEntity* self, int componentId, OstrakGameEntity* user);

// The item entity's parameters as scripts see them: the value with its level
// as a second result; writes give the level last and keep it by default.
float OstrakItemEntity_GetParameterValue(OstrakItemEntity* self, const char* name, int& level);
void OstrakItemEntity_SetParameterValue(OstrakItemEntity* self, const char* name, float value, int level);
// The natural ticking as scripts ask for it (flag false).
void OstrakItemEntity_TickParameters(OstrakItemEntity* self);
// Crafting names as Lua strings (empty for none); the crafter holding a
// unit of the item, or nil.
std::string OstrakItemEntity_GetNameOfFirstCraftedItem(OstrakItemEntity* self);
std::string OstrakItemEntity_GetComponentIconTextureName(OstrakItemEntity* self, int index);
std::string OstrakItemEntity_GetCraftedItemIconTextureName(OstrakItemEntity* self);
std::string OstrakItemEntity_GetUseCrafterItemIconTextureName(OstrakItemEntity* self);
OstrakItemEntity* OstrakItemEntity_GetCrafterWithCrafterConsumable(OstrakItemEntity* self, const char* itemName);
// Story data: SetStoryString takes the two numbers and the callback (the
// stack index of a function, 0 for none); the names come back as strings.
void OstrakItemEntity_SetStoryString(OstrakItemEntity* self, const char* name, int first, int second, int callback);
std::string OstrakItemEntity_GetStoryString(OstrakItemEntity* self);
std::string OstrakItemEntity_GetStoryImage(OstrakItemEntity* self);
std::string OstrakItemEntity_GetStoryTreasureEntity(OstrakItemEntity* self, int index);
std::string OstrakItemEntity_GetComponentStoryTreasureEntity(OstrakItemEntity* self, int componentId, int index);
// A new action run by the Lua class (also its name).
QVOstrakItemAction* OstrakItemEntity_AddAction(OstrakItemEntity* self, const char* luaClassName);

// Delivers a game event to the entity's components with the text as its
// data (none when absent); the number of listeners reached. Ids past the
// game's events reach nobody.
int32_t OstrakGameEntity_SendGameEvent(OstrakGameEntity* self, int32_t eventId, const char* data, bool recurse);
