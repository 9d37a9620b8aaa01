// Script forms of the game entity's, the component's and the item action's
// operations where the Lua arguments or results differ from the C++
// operation: names arrive as Lua strings and come back as strings, entities
// arrive as engine entities (anything that is no game entity counts as
// none), and indices the engine only asserts raise a Lua error instead.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;
class Entity;
class OstrakComponent;
class OstrakGameEntity;
class OstrakItemEntity;
class QVOstrakItemAction;
class UIElement;

// ---- OstrakGameEntity.
void OstrakGameEntity_AddAnimationTag(OstrakGameEntity* self, const char* tag);
void OstrakGameEntity_RemoveAnimationTag(OstrakGameEntity* self, const char* tag);
bool OstrakGameEntity_HasTag(OstrakGameEntity* self, const char* tag);
void OstrakGameEntity_AddTag(OstrakGameEntity* self, const char* tag);
void OstrakGameEntity_RemoveTag(OstrakGameEntity* self, const char* tag);
// The tag at the index; an index outside 0 .. count - 1 is a Lua error.
std::string OstrakGameEntity_GetTag(OstrakGameEntity* self, lua_State* L, int32_t index);
// Dies of the cause (the further values 0, 0 and 0.0).
void OstrakGameEntity_Die(OstrakGameEntity* self, const char* cause);
void OstrakGameEntity_EnablePeep(OstrakGameEntity* self, Entity* target, float value);
void OstrakGameEntity_Speak(OstrakGameEntity* self, const char* speechId, OstrakGameEntity* listener);
void OstrakGameEntity_SetItemTreeToRun(OstrakGameEntity* self, const char* treeName, const char* treeTemplate,
                                       OstrakItemEntity* item);
// The pending item action, or null.
QVOstrakItemAction* OstrakGameEntity_GetPendingAction(OstrakGameEntity* self);
bool OstrakGameEntity_PlaySimpleAnimation(OstrakGameEntity* self, const char* name, bool flag);
bool OstrakGameEntity_Suffer(OstrakGameEntity* self, const char* name);
void OstrakGameEntity_SetAIBlackboardValue(OstrakGameEntity* self, const char* name, const char* value);
std::string OstrakGameEntity_GetAIBlackboardValue(OstrakGameEntity* self, const char* name);
// Delivers a game event to the entity's components with the text as its
// data (none when absent); the number of listeners reached. An id that is
// no game event is a Lua error.
int32_t OstrakGameEntity_SendGameEvent(OstrakGameEntity* self, lua_State* L, int32_t eventId, const char* data,
                                       bool recurse);
// -1 when no component answers.
int32_t OstrakGameEntity_GetComponentId(OstrakGameEntity* self, const char* componentClass);
const char* OstrakGameEntity_GetLastAnimationName(OstrakGameEntity* self);
void OstrakGameEntity_RememberEntityInBlackboard(OstrakGameEntity* self, OstrakGameEntity* entity, const char* name);
const char* OstrakGameEntity_GetName(OstrakGameEntity* self);

// ---- OstrakComponent: the game entity whose host holds the component.
OstrakGameEntity* OstrakComponent_GetMyHost(OstrakComponent* self);

// ---- QVOstrakItemAction.
void QVOstrakItemAction_AddSpeechOnFailure(QVOstrakItemAction* self, const char* speechId);
void QVOstrakItemAction_SetSoundOnFailure(QVOstrakItemAction* self, const char* soundName);
// The HUD's instant action elements are not built yet: no button.
UIElement* QVOstrakItemAction_CreateInstantActionButton(QVOstrakItemAction* self, const char* mainText,
                                                        const char* additionalText, OstrakGameEntity* entity,
                                                        float spare);
// The button leaves the entity's list and is released.
void QVOstrakItemAction_DestroyInstantActionButton(QVOstrakItemAction* self, UIElement* button,
                                                   OstrakGameEntity* entity);
void QVOstrakItemAction_SetSpecialAnimation(QVOstrakItemAction* self, const char* name);
void QVOstrakItemAction_SetAnimID(QVOstrakItemAction* self, const char* name);
void QVOstrakItemAction_ChangeAnimIDForUser(QVOstrakItemAction* self, const char* name);
void QVOstrakItemAction_SetFollowingActionTag(QVOstrakItemAction* self, const char* tag);
void QVOstrakItemAction_SetSpecialMarker(QVOstrakItemAction* self, const char* name);
