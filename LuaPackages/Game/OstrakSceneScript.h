// Script forms of the scene's queries and services: names arrive as Lua
// strings, and the functions that read game-wide values take the scene only
// as their object.
#pragma once

#include <string>

struct lua_State;
class OstrakGameEntity;
class OstrakItemEntity;
class OstrakLocationStateInfo;
class OstrakScene;

bool OstrakScene_IsThereAClimableItemNextTo(OstrakScene* self, float x, float z);
void OstrakScene_AddSceneSetupLayerGroup(OstrakScene* self, const char* name);
void OstrakScene_SetSceneSetupParentGroupName(OstrakScene* self, const char* name);
float OstrakScene_GetHourDurationInSeconds(OstrakScene* self);
unsigned int OstrakScene_GetCurrentDay(OstrakScene* self);
void OstrakScene_ApplyFSE(OstrakScene* self, const char* entityName);
OstrakItemEntity* OstrakScene_GetHomeEntity(OstrakScene* self);
// Dweller number index; an index outside the list raises a Lua error.
OstrakGameEntity* OstrakScene_GetDweller(OstrakScene* self, lua_State* L, int index);
OstrakItemEntity* OstrakScene_GetCharacterByName(OstrakScene* self, const char* name);
OstrakLocationStateInfo* OstrakScene_GetLocationState(OstrakScene* self);
void OstrakScene_LogShelterAttacked(OstrakScene* self, float value);
void OstrakScene_LogCharacterKilled(OstrakScene* self, const char* textId);
void OstrakScene_LogDwellerDied(OstrakScene* self, const char* textId);
void OstrakScene_LoadSceneVarationLightmaps(OstrakScene* self, unsigned int variation);

// The location state's names as Lua strings ("" for none).
std::string OstrakLocationStateInfo_GetInitialSetupName(OstrakLocationStateInfo* self);
std::string OstrakLocationStateInfo_GetLocationVersionName(OstrakLocationStateInfo* self);
