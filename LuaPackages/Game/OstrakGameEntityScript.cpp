/*
 * Adapts entity, component and item action methods to what Lua can pass: C strings become
 * NameString, engine Entity pointers are narrowed to OstrakGameEntity, and names come back as
 * text. Missing text is handled in two ways: some functions skip the call, others go through
 * NameOf and pass the empty name on. Functions given a lua_State check an index or id first and
 * raise a Lua error. The two instant action button functions form a pair, one registering a HUD
 * element with an entity and the other undoing that before releasing it.
 */
#include "LuaPackages/Game/OstrakGameEntityScript.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
// The static_cast checks nothing itself, so the type id is tested against the template register
// first. Null and other kinds of entity both give null, which callers pass on as "no entity".
OstrakGameEntity* GameEntityOf(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(entity);
}

// Turns null into the empty name, for calls that must go ahead even when the script gives no text.
NameString NameOf(const char* text) { return NameString(text ? text : ""); }
}  // namespace

void OstrakGameEntity_AddAnimationTag(OstrakGameEntity* self, const char* tag)
{
    if (tag)
        self->AddAnimationTag(NameString(tag));
}

void OstrakGameEntity_RemoveAnimationTag(OstrakGameEntity* self, const char* tag)
{
    if (tag)
        self->RemoveAnimationTag(NameString(tag));
}

// Null answers false without asking the entity. The raw text is handed over, while the add and
// remove forms build a NameString.
bool OstrakGameEntity_HasTag(OstrakGameEntity* self, const char* tag) { return tag && self->HasTag(tag); }

void OstrakGameEntity_AddTag(OstrakGameEntity* self, const char* tag)
{
    // Empty text is dropped as well as null, so no empty tag is added from here; the removal below
    // filters only null.
    if (tag && *tag)
        self->AddTag(NameString(tag));
}

void OstrakGameEntity_RemoveTag(OstrakGameEntity* self, const char* tag)
{
    if (tag)
        self->RemoveTag(NameString(tag));
}

std::string OstrakGameEntity_GetTag(OstrakGameEntity* self, lua_State* L, int32_t index)
{
    // luaL_error does not return, so GetTag sees only valid indices. With 3 tags, index 2 passes
    // and 3 raises "out of range 0..2"; with no tags even 0 fails and the message ends in 0..-1.
    if (index < 0 || index >= self->GetTagCount())
        luaL_error(L, "tag index %d out of range 0..%d", static_cast<int>(index), self->GetTagCount() - 1);
    return self->GetTag(index).GetTextSafe();
}

// A null cause does not cancel the death; it is passed as the empty name.
void OstrakGameEntity_Die(OstrakGameEntity* self, const char* cause) { self->Die(NameOf(cause), 0, 0, 0.0f); }

void OstrakGameEntity_EnablePeep(OstrakGameEntity* self, Entity* target, float value)
{
    // A target that is no game entity reaches EnablePeep as null; the call is still made.
    self->EnablePeep(GameEntityOf(target), value);
}

void OstrakGameEntity_Speak(OstrakGameEntity* self, const char* speechId, OstrakGameEntity* listener)
{
    // Only the speech id decides whether the call happens; a null listener is passed on as it is.
    if (speechId)
        self->Speak(NameString(speechId), listener);
}

void OstrakGameEntity_SetItemTreeToRun(OstrakGameEntity* self, const char* treeName, const char* treeTemplate,
                                       OstrakItemEntity* item)
{
    self->SetItemTreeToRun(NameOf(treeName), NameOf(treeTemplate), item);
}

QVOstrakItemAction* OstrakGameEntity_GetPendingAction(OstrakGameEntity* self)
{
    return static_cast<QVOstrakItemAction*>(self->GetPendingAction());
}

bool OstrakGameEntity_PlaySimpleAnimation(OstrakGameEntity* self, const char* name, bool flag)
{
    // False means either that no name was given or that the entity itself answered false; the
    // script cannot tell which.
    return name && self->PlaySimpleAnimation(NameString(name), flag);
}

bool OstrakGameEntity_Suffer(OstrakGameEntity* self, const char* name)
{
    return name && self->Suffer(NameString(name));
}

void OstrakGameEntity_SetAIBlackboardValue(OstrakGameEntity* self, const char* name, const char* value)
{
    // The key must be non-empty, but a null value still writes, as the empty name.
    if (name && *name)
        self->SetAIBlackboardValue(NameString(name), NameOf(value));
}

std::string OstrakGameEntity_GetAIBlackboardValue(OstrakGameEntity* self, const char* name)
{
    if (!name || !*name)
        return "";
    return self->GetAIBlackboardValue(NameString(name)).GetTextSafe();
}

int32_t OstrakGameEntity_SendGameEvent(OstrakGameEntity* self, lua_State* L, int32_t eventId, const char* data,
                                       bool recurse)
{
    // The test must come before the cast to unsigned, which would turn -1 into 4294967295.
    // OSTRAK_EVENT_MAX itself is rejected; the last valid id is one below it.
    if (eventId < 0 || eventId >= static_cast<int32_t>(OSTRAK_EVENT_MAX))
        luaL_error(L, "game event id %d out of range 0..%d", static_cast<int>(eventId),
                   static_cast<int>(OSTRAK_EVENT_MAX) - 1);
    // The cast only drops const from the text; null data goes through as null.
    return self->GetHost().SendEvent(static_cast<uint32_t>(eventId), const_cast<char*>(data), recurse);
}

int32_t OstrakGameEntity_GetComponentId(OstrakGameEntity* self, const char* componentClass)
{
    return self->GetComponentId(NameOf(componentClass));
}

const char* OstrakGameEntity_GetLastAnimationName(OstrakGameEntity* self)
{
    return self->GetLastAnimationName().GetTextSafe();
}

void OstrakGameEntity_RememberEntityInBlackboard(OstrakGameEntity* self, OstrakGameEntity* entity, const char* name)
{
    self->RememberEntityInBlackboard(entity, NameOf(name));
}

const char* OstrakGameEntity_GetName(OstrakGameEntity* self) { return self->GetName().GetTextSafe(); }

OstrakGameEntity* OstrakComponent_GetMyHost(OstrakComponent* self)
{
    // Null has two causes here: the component has no host, or the host's owner is not a game
    // entity.
    OstrakComponentHost* host = self->GetMyHost();
    return host ? GameEntityOf(host->GetOwnerEntity()) : nullptr;
}

void QVOstrakItemAction_AddSpeechOnFailure(QVOstrakItemAction* self, const char* speechId)
{
    // Null text still makes the call, with the empty name; the other name setters of the item
    // action below do the same.
    self->AddSpeechOnFailure(NameOf(speechId));
}

void QVOstrakItemAction_SetSoundOnFailure(QVOstrakItemAction* self, const char* soundName)
{
    self->SetSoundOnFailure(NameOf(soundName));
}

UIElement* QVOstrakItemAction_CreateInstantActionButton(QVOstrakItemAction*, const char* mainText,
                                                        const char* additionalText, OstrakGameEntity* entity, float)
{
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    if (!hud)
        return nullptr;
    const OstrakHudScreen::InstantActionElement element = hud->CreateInstantActionElement();
    // The root is what gets registered and returned, so an element without one counts as no
    // button.
    if (!element.Root)
        return nullptr;
    // One loop fills both texts, choosing the string by comparing the pointer with MainText. A
    // missing element is skipped, and IsUITextBase guards the unchecked static_cast.
    for (UIElement* text : {element.MainText, element.AdditionalText})
        if (text && text->IsUITextBase())
            static_cast<UITextBase*>(text)->SetText(text == element.MainText ? mainText : additionalText);
    // Without an entity the button is still created and returned, but it is neither listed nor
    // tracked.
    if (entity)
    {
        entity->AddInstantActionButton(element.Root);
        hud->EnableEntityTracking(element.Root, entity, 0, Vector(0.0f, 0.0f, 0.0f, 0.0f));
    }
    return element.Root;
}

void QVOstrakItemAction_DestroyInstantActionButton(QVOstrakItemAction*, UIElement* button, OstrakGameEntity* entity)
{
    if (!button)
        return;
    // The entity drops the button before the release, so its list does not keep a pointer to a
    // released element. Pass the entity used at creation, as no other one is told.
    if (entity)
        entity->RemoveInstantActionButton(button);
    button->Release();
}

void QVOstrakItemAction_SetSpecialAnimation(QVOstrakItemAction* self, const char* name)
{
    self->SetSpecialAnimation(NameOf(name));
}

void QVOstrakItemAction_SetAnimID(QVOstrakItemAction* self, const char* name) { self->SetAnimID(NameOf(name)); }

void QVOstrakItemAction_ChangeAnimIDForUser(QVOstrakItemAction* self, const char* name)
{
    self->ChangeAnimIDForUser(NameOf(name));
}

void QVOstrakItemAction_SetFollowingActionTag(QVOstrakItemAction* self, const char* tag)
{
    self->SetFollowingActionTag(NameOf(tag));
}

void QVOstrakItemAction_SetSpecialMarker(QVOstrakItemAction* self, const char* name)
{
    self->SetSpecialMarker(NameOf(name));
}
