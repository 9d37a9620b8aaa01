/*
 * Starts and finishes scene sounds for Lua, turning the two texts into names and handing the
 * returned entry back to the scene to end it.
 */
#include "LuaPackages/Game/OstrakSceneSoundScript.h"

#include "Core/NameString.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"

OstrakSoundEntry* OstrakScene_StartSound(OstrakScene* self, const Vector& position, Entity* entity,
                                         const char* paramsName, const char* soundName)
{
    OstrakGameEntity* owner = nullptr;
    // The type test must precede the unchecked cast; otherwise the sound starts with a null owner.
    if (entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        owner = static_cast<OstrakGameEntity*>(entity);
    return self->StartSound(position, owner, NameString(paramsName), NameString(soundName));
}

void OstrakScene_FinishSound(OstrakScene* self, OstrakSoundEntry* entry) { self->FinishSound(entry); }
