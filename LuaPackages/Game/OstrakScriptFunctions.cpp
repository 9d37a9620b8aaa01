#include "LuaPackages/Game/OstrakScriptFunctions.h"

#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"

namespace
{
const char* NilWhenEmpty(const char* text) { return text && *text ? text : nullptr; }

OstrakGameEntity* GameEntityOf(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(entity);
}
}  // namespace

const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerSpeak(OstrakEmotionalInfluenceConfig* self,
                                                               const char* itemName)
{
    return NilWhenEmpty(self->GetHelpDwellerSpeakScript(itemName));
}

const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                       const char* itemName)
{
    return NilWhenEmpty(self->GetHelpDwellerAnimationNameScript(itemName));
}

const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerVictimAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                             const char* itemName)
{
    return NilWhenEmpty(self->GetHelpDwellerVictimAnimationNameScript(itemName));
}

const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                        int32_t setIndex)
{
    return NilWhenEmpty(self->GetCheerDwellerAnimationNameScript(setIndex));
}

const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerVictimAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                              int32_t setIndex)
{
    return NilWhenEmpty(self->GetCheerDwellerVictimAnimationNameScript(setIndex));
}

const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerAnimationNamePhaseTwo(OstrakEmotionalInfluenceConfig* self,
                                                                                int32_t setIndex)
{
    return NilWhenEmpty(self->GetCheerDwellerAnimationNamePhaseTwoScript(setIndex));
}

const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerVictimAnimationNamePhaseTwo(
    OstrakEmotionalInfluenceConfig* self, int32_t setIndex)
{
    return NilWhenEmpty(self->GetCheerDwellerVictimAnimationNamePhaseTwoScript(setIndex));
}

float OstrakEmotionalInfluenceConfig_GetDepressionChangeOnCheer(OstrakEmotionalInfluenceConfig* self,
                                                                Entity* cheerer, Entity* cheered)
{
    return self->GetDepressionChangeOnCheerScript(GameEntityOf(cheerer), GameEntityOf(cheered));
}

int32_t OstrakEmotionalInfluenceConfig_GetRandomCheerAnimationSetIndex(OstrakEmotionalInfluenceConfig* self,
                                                                       Entity* first, Entity* second)
{
    return self->GetRandomCheerAnimationSetIndexScript(GameEntityOf(first), GameEntityOf(second));
}
