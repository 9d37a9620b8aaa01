// Script forms of the scene's queries and services: names arrive as Lua
// strings, and the functions that read game-wide values take the scene only
// as their object.
#pragma once

class OstrakGameEntity;
class OstrakScene;

bool OstrakScene_IsThereAClimableItemNextTo(OstrakScene* self, float x, float z);
void OstrakScene_AddSceneSetupLayerGroup(OstrakScene* self, const char* name);
void OstrakScene_SetSceneSetupParentGroupName(OstrakScene* self, const char* name);
float OstrakScene_GetHourDurationInSeconds(OstrakScene* self);
unsigned int OstrakScene_GetCurrentDay(OstrakScene* self);
void OstrakScene_ApplyFSE(OstrakScene* self, const char* entityName);
OstrakGameEntity* OstrakScene_GetCharacterByName(OstrakScene* self, const char* name);
void OstrakScene_LogShelterAttacked(OstrakScene* self, float value);
void OstrakScene_LogCharacterKilled(OstrakScene* self, const char* textId);
void OstrakScene_LogDwellerDied(OstrakScene* self, const char* textId);
void OstrakScene_LoadSceneVarationLightmaps(OstrakScene* self, unsigned int variation);
