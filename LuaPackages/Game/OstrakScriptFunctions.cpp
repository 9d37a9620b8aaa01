#include "LuaPackages/Game/OstrakScriptFunctions.h"

#include <lauxlib.h>
#include <lua.h>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"

namespace
{
// A cheer-set index the engine would only assert on is a Lua error.
int32_t CheerSetIndex(lua_State* L, const OstrakEmotionalInfluenceConfig* config, int32_t index)
{
    const int32_t count = config->GetCheerDwellerAnimationSetCountScript();
    if (index < 0 || index >= count)
        luaL_error(L, "cheer animation set %d out of range 0..%d", static_cast<int>(index),
                   static_cast<int>(count) - 1);
    return index;
}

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
    return self->GetDepressionChangeOnCheerScript(GameEntityOf(cheerer), GameEntityOf(cheered));
}

int32_t OstrakEmotionalInfluenceConfig_GetRandomCheerAnimationSetIndex(OstrakEmotionalInfluenceConfig* self,
                                                                       Entity* first, Entity* second)
{
    return self->GetRandomCheerAnimationSetIndexScript(GameEntityOf(first), GameEntityOf(second));
}

void OstrakGameEntity_AddAnimationTag(OstrakGameEntity* self, const char* tag)
{
    if (self && tag)
        self->AddAnimationTag(NameString(tag));
}

void OstrakGameEntity_RemoveAnimationTag(OstrakGameEntity* self, const char* tag)
{
    if (self && tag)
        self->RemoveAnimationTag(NameString(tag));
}

bool OstrakGameEntity_HasTag(OstrakGameEntity* self, const char* tag)
{
    return self && tag && self->HasTag(tag);
}

void OstrakGameEntity_AddTag(OstrakGameEntity* self, const char* tag)
{
    if (self && tag && *tag)
        self->AddTag(NameString(tag));
}

void OstrakGameEntity_RemoveTag(OstrakGameEntity* self, const char* tag)
{
    if (self && tag)
        self->RemoveTag(NameString(tag));
}

std::string OstrakGameEntity_GetTag(OstrakGameEntity* self, int index)
{
    return self ? self->GetTag(index).GetTextSafe() : "";
}

void OstrakGameEntity_Speak(OstrakGameEntity* self, const char* speechId, OstrakGameEntity* listener)
{
    if (self && speechId)
        self->Speak(NameString(speechId), listener);
}

bool OstrakGameEntity_PlaySimpleAnimation(OstrakGameEntity* self, const char* name, bool flag)
{
    return self && name && self->PlaySimpleAnimation(NameString(name), flag);
}

bool OstrakGameEntity_Suffer(OstrakGameEntity* self, const char* name)
{
    return self && name && self->Suffer(NameString(name));
}

bool OstrakGameEntity_CanRunAction(OstrakGameEntity* self, int componentId, OstrakGameEntity* user)
{
    return self && self->CanRunAction(componentId, user) != 0;
}

float OstrakItemEntity_GetParameterValue(OstrakItemEntity* self, const char* name, int& level)
{
    int32_t found = 0;
    const float value = self && name ? self->GetParameterValue(NameString(name), &found) : 0.0f;
    level = found;
    return value;
}

void OstrakItemEntity_SetParameterValue(OstrakItemEntity* self, const char* name, float value, int level)
{
    if (self && name && *name)
        self->SetParameterValue(NameString(name), level, value);
}

void OstrakItemEntity_TickParameters(OstrakItemEntity* self)
{
    if (self)
        self->TickParameters(false);
}

std::string OstrakItemEntity_GetNameOfFirstCraftedItem(OstrakItemEntity* self)
{
    return self ? self->GetNameOfFirstCraftedItem().GetTextSafe() : "";
}

std::string OstrakItemEntity_GetComponentIconTextureName(OstrakItemEntity* self, int index)
{
    return self ? self->GetComponentIconTextureName(index).GetTextSafe() : "";
}

std::string OstrakItemEntity_GetCraftedItemIconTextureName(OstrakItemEntity* self)
{
    return self ? self->GetCraftedItemIconTextureName().GetTextSafe() : "";
}

std::string OstrakItemEntity_GetUseCrafterItemIconTextureName(OstrakItemEntity* self)
{
    return self ? self->GetUseCrafterItemIconTextureName().GetTextSafe() : "";
}

OstrakItemEntity* OstrakItemEntity_GetCrafterWithCrafterConsumable(OstrakItemEntity*, const char* itemName)
{
    return itemName ? OstrakItemEntity::GetCrafterWithCrafterConsumable(NameString(itemName)) : nullptr;
}

void OstrakItemEntity_SetStoryString(OstrakItemEntity* self, const char* name, int first, int second, int callback)
{
    int reference = LUA_NOREF;
    lua_State* L = gLua.GetState();
    if (L && callback != 0 && lua_isfunction(L, callback))
    {
        lua_pushvalue(L, callback);
        reference = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    self->SetStoryString(NameString(name ? name : ""), first, second, reference);
}

std::string OstrakItemEntity_GetStoryString(OstrakItemEntity* self) { return self->GetStoryString().GetTextSafe(); }

std::string OstrakItemEntity_GetStoryImage(OstrakItemEntity* self) { return self->GetStoryImage().GetTextSafe(); }

std::string OstrakItemEntity_GetStoryTreasureEntity(OstrakItemEntity* self, int index)
{
    return self->GetStoryTreasureEntity(index).GetTextSafe();
}

std::string OstrakItemEntity_GetComponentStoryTreasureEntity(OstrakItemEntity* self, int componentId, int index)
{
    return self->GetComponentStoryTreasureEntity(componentId, index).GetTextSafe();
}

QVOstrakItemAction* OstrakItemEntity_AddAction(OstrakItemEntity* self, const char* luaClassName)
{
    return luaClassName && *luaClassName ? self->AddAction(luaClassName) : nullptr;
}

int32_t OstrakGameEntity_SendGameEvent(OstrakGameEntity* self, int32_t eventId, const char* data, bool recurse)
{
    if (!self || eventId < 0)
        return 0;
    return self->GetHost().SendEvent(static_cast<uint32_t>(eventId), const_cast<char*>(data), recurse);
}
