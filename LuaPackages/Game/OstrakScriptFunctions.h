// Script forms of the psyche configuration's operations whose Lua result or
// arguments differ from the C++ operation of the same name: entities arrive
// as engine entities (anything that is no game entity counts as none).
#pragma once

#include <cstdint>

struct lua_State;
class Entity;
class OstrakEmotionalInfluenceConfig;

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
