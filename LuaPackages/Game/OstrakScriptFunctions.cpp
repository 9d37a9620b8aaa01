/*
 * Exposes the emotional influence configuration to Lua by forwarding to its methods with the
 * Script suffix. Help lookups pass a text key straight through. Cheer lookups take a set index,
 * which goes through CheerSetIndex first, so a bad index becomes a Lua error before the
 * configuration is asked. The two functions that take a pair of entities narrow both with
 * GameEntityOf.
 */
#include "LuaPackages/Game/OstrakScriptFunctions.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"

namespace
{
// A cheer-set index the engine would only assert on is a Lua error.
int32_t CheerSetIndex(lua_State* L, const OstrakEmotionalInfluenceConfig* config, int32_t index)
{
    // The limit comes from the same configuration the caller is about to query, so the two cannot
    // disagree. With 5 sets, 4 is returned unchanged and 5 raises "out of range 0..4"; with no
    // sets each index fails.
    const int32_t count = config->GetCheerDwellerAnimationSetCountScript();
    if (index < 0 || index >= count)
        luaL_error(L, "cheer animation set %d out of range 0..%d", static_cast<int>(index),
                   static_cast<int>(count) - 1);
    return index;
}

// The register confirms the type before the cast, which does no check at run time. Null and other
// entities give null.
OstrakGameEntity* GameEntityOf(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(entity);
}
}  // namespace

const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerSpeak(OstrakEmotionalInfluenceConfig* self,
                                                               const char* key)
{
    // The key is not tested or converted here; the configuration does the lookup and supplies the
    // result for an unknown key.
    return self->GetHelpDwellerSpeakScript(key);
}

const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                       const char* key)
{
    return self->GetHelpDwellerAnimationNameScript(key);
}

const char* OstrakEmotionalInfluenceConfig_GetHelpDwellerVictimAnimationName(OstrakEmotionalInfluenceConfig* self,
                                                                             const char* key)
{
    return self->GetHelpDwellerVictimAnimationNameScript(key);
}

const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerAnimationName(
    OstrakEmotionalInfluenceConfig* self, lua_State* L, int32_t setIndex)
{
    // CheerSetIndex runs as the argument, so on a bad index the Lua error leaves this function
    // before the getter is called. The other set getters below rely on the same pattern.
    return self->GetCheerDwellerAnimationNameScript(CheerSetIndex(L, self, setIndex));
}

const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerVictimAnimationName(
    OstrakEmotionalInfluenceConfig* self, lua_State* L, int32_t setIndex)
{
    return self->GetCheerDwellerVictimAnimationNameScript(CheerSetIndex(L, self, setIndex));
}

const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerAnimationNamePhaseTwo(
    OstrakEmotionalInfluenceConfig* self, lua_State* L, int32_t setIndex)
{
    return self->GetCheerDwellerAnimationNamePhaseTwoScript(CheerSetIndex(L, self, setIndex));
}

const char* OstrakEmotionalInfluenceConfig_GetCheerDwellerVictimAnimationNamePhaseTwo(
    OstrakEmotionalInfluenceConfig* self, lua_State* L, int32_t setIndex)
{
    return self->GetCheerDwellerVictimAnimationNamePhaseTwoScript(CheerSetIndex(L, self, setIndex));
}

float OstrakEmotionalInfluenceConfig_GetCheerDwellerAnimationDistance(OstrakEmotionalInfluenceConfig* self,
                                                                      lua_State* L, int32_t setIndex)
{
    return self->GetCheerDwellerAnimationDistanceScript(CheerSetIndex(L, self, setIndex));
}

float OstrakEmotionalInfluenceConfig_GetDepressionChangeOnCheer(OstrakEmotionalInfluenceConfig* self,
                                                                Entity* cheerer, Entity* cheered)
{
    // Argument order matters: the one who cheers comes first, then the one being cheered. Either
    // may arrive as null if it is no game entity, and the call is still made.
    return self->GetDepressionChangeOnCheerScript(GameEntityOf(cheerer), GameEntityOf(cheered));
}

int32_t OstrakEmotionalInfluenceConfig_GetRandomCheerAnimationSetIndex(OstrakEmotionalInfluenceConfig* self,
                                                                       Entity* first, Entity* second)
{
    // The returned index is passed on without a range check here; the set getters above check it
    // when a script hands it back.
    return self->GetRandomCheerAnimationSetIndexScript(GameEntityOf(first), GameEntityOf(second));
}
