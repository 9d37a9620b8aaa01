/*
 * Registers Player and EntityGameplayDelegate with the reflection system, both derived from
 * RTTIPropertiesBase and without properties of their own.
 */
#include "Engine/Multiplayer/Player.h"

RTTI_IMPLEMENT_CLASS(Player, RTTIPropertiesBase, nullptr)

void Player::RegisterProperties(RTTIPropertyManager* manager) { (void)manager; }

RTTI_IMPLEMENT_CLASS(EntityGameplayDelegate, RTTIPropertiesBase, nullptr)

void EntityGameplayDelegate::RegisterProperties(RTTIPropertyManager* manager) { (void)manager; }
