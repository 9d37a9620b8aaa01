// Script forms of game operations whose Lua result or arguments differ from
// the C++ operation of the same name: names come back as nil when empty, and
// entities arrive as engine entities (anything that is no game entity counts
// as none).
#pragma once

#include <cstdint>

class Entity;
class OstrakEmotionalInfluenceConfig;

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
