#include "LuaPackages/Game/OstrakSceneScript.h"

#include "Core/NameString.h"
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

float OstrakScene_GetHourDurationInSeconds(OstrakScene*) { return OstrakScene::GetHourDurationInSeconds(); }

unsigned int OstrakScene_GetCurrentDay(OstrakScene*) { return OstrakScene::GetCurrentDay(); }

void OstrakScene_ApplyFSE(OstrakScene* self, const char* entityName) { self->ApplyFSE(NameString(entityName)); }

OstrakGameEntity* OstrakScene_GetCharacterByName(OstrakScene* self, const char* name)
{
    return self->GetCharacterByName(NameString(name));
}

void OstrakScene_LogShelterAttacked(OstrakScene* self, float) { self->LogShelterAttacked(); }

void OstrakScene_LogCharacterKilled(OstrakScene* self, const char* textId)
{
    self->LogCharacterKilled(NameString(textId));
}

void OstrakScene_LogDwellerDied(OstrakScene* self, const char* textId) { self->LogDwellerDied(NameString(textId)); }

void OstrakScene_LoadSceneVarationLightmaps(OstrakScene*, unsigned int variation)
{
    OstrakScene::LoadSceneVarationLightmaps(static_cast<uint8_t>(variation & 0xFFu));
}
