/*
 * Forwards scene calls from Lua to OstrakScene, building a NameString from each text argument and
 * narrowing some returned entities to the item type scripts work with. Hour length, current day,
 * location state and lightmap loading are static members, so their scene argument is ignored. The
 * location state getters at the end copy names out as strings.
 */
#include "LuaPackages/Game/OstrakSceneScript.h"

#include <lauxlib.h>
#include <lua.h>

#include "Core/NameString.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

bool OstrakScene_IsThereAClimableItemNextTo(OstrakScene* self, float x, float z)
{
    return self->IsThereAClimableItemNextTo(x, z);
}

void OstrakScene_AddSceneSetupLayerGroup(OstrakScene* self, const char* name)
{
    self->AddSceneSetupLayerGroup(NameString(name));
}

void OstrakScene_SetSceneSetupParentGroupName(OstrakScene* self, const char* name)
{
    self->SetSceneSetupParentGroupName(NameString(name));
}

// The scene is there only so that scripts can call this as a method; the value comes from the
// class.
float OstrakScene_GetHourDurationInSeconds(OstrakScene*) { return OstrakScene::GetHourDurationInSeconds(); }

unsigned int OstrakScene_GetCurrentDay(OstrakScene*) { return OstrakScene::GetCurrentDay(); }

void OstrakScene_ApplyFSE(OstrakScene* self, const char* entityName) { self->ApplyFSE(NameString(entityName)); }

OstrakItemEntity* OstrakScene_GetHomeEntity(OstrakScene* self)
{
    // The home is looked up by name; only an item entity answers.
    return static_cast<OstrakItemEntity*>(self->GetHomeEntity());
}

OstrakGameEntity* OstrakScene_GetDweller(OstrakScene* self, lua_State* L, int index)
{
    // With 4 dwellers, indices 0 to 3 pass and 4 raises "dweller 4 out of range 0..3". The error
    // call does not return, so GetDweller is not reached with a bad index.
    const int count = self->GetDwellerCount();
    if (index < 0 || index >= count)
        luaL_error(L, "dweller %d out of range 0..%d", index, count - 1);
    return self->GetDweller(index);
}

OstrakItemEntity* OstrakScene_GetCharacterByName(OstrakScene* self, const char* name)
{
    // Only item entities of the enemy group are searched.
    return static_cast<OstrakItemEntity*>(self->GetCharacterByName(NameString(name)));
}

OstrakLocationStateInfo* OstrakScene_GetLocationState(OstrakScene*) { return OstrakScene::GetLocationState(); }

// The number is accepted from the script and dropped; it has no effect on the log entry.
void OstrakScene_LogShelterAttacked(OstrakScene* self, float) { self->LogShelterAttacked(); }

void OstrakScene_LogCharacterKilled(OstrakScene* self, const char* textId)
{
    self->LogCharacterKilled(NameString(textId));
}

void OstrakScene_LogDwellerDied(OstrakScene* self, const char* textId) { self->LogDwellerDied(NameString(textId)); }

void OstrakScene_LoadSceneVarationLightmaps(OstrakScene*, unsigned int variation)
{
    // Only the low 8 bits are kept, so values wrap at 256: 255 stays 255, 256 becomes 0 and 258
    // becomes 2.
    OstrakScene::LoadSceneVarationLightmaps(static_cast<uint8_t>(variation & 0xFFu));
}

std::string OstrakLocationStateInfo_GetInitialSetupName(OstrakLocationStateInfo* self)
{
    return self->GetInitialSetupName().GetTextSafe();
}

std::string OstrakLocationStateInfo_GetLocationVersionName(OstrakLocationStateInfo* self)
{
    return self->GetLocationVersionName().GetTextSafe();
}
