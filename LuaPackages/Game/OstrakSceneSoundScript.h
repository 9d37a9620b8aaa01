// Script forms of the scene's noises: names arrive as Lua strings (an absent
// sound name plays the parameters' own sound) and the owner as an engine
// entity (anything that is no game entity counts as none).
#pragma once

class Entity;
class OstrakScene;
class OstrakSoundEntry;
struct Vector;

OstrakSoundEntry* OstrakScene_StartSound(OstrakScene* self, const Vector& position, Entity* entity,
                                         const char* paramsName, const char* soundName);
void OstrakScene_FinishSound(OstrakScene* self, OstrakSoundEntry* entry);
