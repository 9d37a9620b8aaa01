// Script-side helpers of the network package that are not members of the
// multiplayer classes.
#pragma once

#include <cstdint>

class Entity;
class LuaUnicodeString;
class MultiplayerEngine;
class Player;

// The state update lag in seconds, as scripts read it.
extern const float STATE_UPDATE_LAG_S;

// A copy of the member's name, owned by the caller.
LuaUnicodeString* MultiplayerEngine_LobbyGetMemberName(MultiplayerEngine* self, uint32_t member);
// The 64-bit value is given as its low and high halves.
void MultiplayerEngine_LobbyAutoMatch(MultiplayerEngine* self, int a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                      uint32_t f, uint32_t g, uint32_t low, uint32_t high, bool flag);
