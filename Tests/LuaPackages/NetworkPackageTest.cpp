// The network package through real Lua: the engine global, players, chat,
// lobby getters and the constants.
#include <gtest/gtest.h>

#include <cstring>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "LuaPackages/LuaPackageTestSupport.h"

namespace
{
class NetworkPackageTest : public LuaPackageTest
{
protected:
    NetworkPackageTest() : Engine(nullptr) {}
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        Engine.InitRemotePlayers(1);
        tolua_pushusertype(L(), &Engine, "MultiplayerEngine");
        lua_setglobal(L(), "gMultiplayerEngine");
    }
    void TearDown() override
    {
        lua_pushnil(L());
        lua_setglobal(L(), "gMultiplayerEngine");
        LuaPackageTest::TearDown();
    }
    // The commands posted so far, as "type:payload length" words.
    std::string Commands()
    {
        std::string out;
        MessageQueue& q = Engine.GetCommandQueue();
        while (q.BeginRead())
        {
            if (q.GetReadType())
                out += std::to_string(q.GetReadType()) + ":" + std::to_string(q.GetReadLength()) + " ";
            q.EndRead();
        }
        return out;
    }
    MultiplayerEngine Engine;
};
}  // namespace

TEST_F(NetworkPackageTest, ScriptsReachTheEngineAndItsPlayers)
{
    EXPECT_EQ(Number("Network.NETERROR_PORT_IN_USE"), 2);
    EXPECT_EQ(Number("ECHATENTRYTYPE_PEER_LEAVES + ELOBBYTEAM_ANY + ELOBBYMEMBERID_MAX"), 7);
    EXPECT_FALSE(Bool("gMultiplayerEngine:IsMultiplayerGame()"));
    EXPECT_TRUE(Bool("gMultiplayerEngine:IsAuthority()"));
    EXPECT_TRUE(Bool("gMultiplayerEngine:GetLocalPlayer():IsLocal()"));
    EXPECT_EQ(Number("gMultiplayerEngine:GetRemotePlayer(0):GetPeerID()"), 1);
    EXPECT_EQ(Type("gMultiplayerEngine:GetRemotePlayer(1)"), "nil");
    MustRun("gMultiplayerEngine:Host(7777) gMultiplayerEngine:Join('127.0.0.1', 5) "
            "local s = LuaUnicodeString:Instance() for _, c in ipairs({72, 105}) do s:AppendChar(c) end "
            "gMultiplayerEngine:SendChatMessageUnicharPtr(true, s) "
            "gMultiplayerEngine:LobbyAutoMatch(1, 2, 3, 4, 5, 6, 7, 5, 1, true)");
    // Host, join (9 + "127.0.0.1"), chat (2 units: 13 + 4), auto match.
    EXPECT_EQ(Commands(), "10:4 11:18 16:9 32:40 ");
    EXPECT_EQ(Number("gMultiplayerEngine:LobbyGetMemberNameLuaUnichar(0):GetLength()"), 0);
}
