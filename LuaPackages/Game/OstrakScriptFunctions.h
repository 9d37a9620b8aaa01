// Script forms of game operations whose Lua result or arguments differ from
// the C++ operation of the same name: names come back as nil when empty, and
// entities arrive as engine entities (anything that is no game entity counts
// as none).
#pragma once

#include <cstdint>
#include <string>

class Entity;
class OstrakEmotionalInfluenceConfig;
class OstrakGameEntity;
class OstrakItemEntity;
class QVOstrakItemAction;

const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerSpeak(OstrakEmotionalInfluenceConfig* self,
                                                               const char* itemName);
const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                       const char* itemName);
const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerVictimAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                             const char* itemName);
const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                        int32_t setIndex);
const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerVictimAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                              int32_t setIndex);
const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerAnimationNamePhaseTwo(OstrakEmotionalInfluenceConfig* self,
                                                                                int32_t setIndex);
const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerVictimAnimationNamePhaseTwo(
    OstrakEmotionalInfluenceConfig* self, int32_t setIndex);
float OstrakEmotionalInfluenceConfig_GetDepressionChangeOnCheer(OstrakEmotionalInfluenceConfig* self,
                                                                Entity* cheerer, Entity* cheered);
int32_t OstrakEmotionalInfluenceConfig_GetRandomCheerAnimationSetIndex(OstrakEmotionalInfluenceConfig* self,
                                                                       Entity* first, Entity* second);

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
