/*
 * Gives scripts the clock's lead in seconds and two lobby calls that accept a null engine.
 */
#include "LuaPackages/NetworkScriptFunctions.h"

#include "Engine/Framework/LuaUnicodeString.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/NetworkClock.h"

const float STATE_UPDATE_LAG_S = float(NetworkClock::LEAD) / 1000000.0f;

LuaUnicodeString* MultiplayerEngine_LobbyGetMemberName(MultiplayerEngine* self, uint32_t member)
{
    // A null engine still yields a new, default-constructed string, so the caller has an object to
    // release either way.
    return self ? new LuaUnicodeString(self->LobbyGetMemberNameLuaUnichar(member)) : new LuaUnicodeString();
}

void MultiplayerEngine_LobbyAutoMatch(MultiplayerEngine* self, int a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                      uint32_t f, uint32_t g, uint32_t low, uint32_t high, bool flag)
{
    if (self)
        self->LobbyAutoMatch(uint32_t(a), b, c, d, e, f, g, low, high, flag);
}
