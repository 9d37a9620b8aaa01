// The network package through real Lua: the engine global, players, chat,
// lobby getters and the constants.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "LuaPackages/LuaPackageTestSupport.h"

namespace
{
// Drives a real MultiplayerEngine from Lua and checks what comes back. A test starts with an
// engine that has one remote player and is published to scripts as gMultiplayerEngine. Script
// calls such as Host or Join leave commands in the engine's queue. Commands() drains that queue
// into a summary of types and lengths, Payloads() into raw bytes that U32() and U64() read at
// given offsets. Both consume what they read, so a test can look at a given command through only
// one of them.
class NetworkPackageTest : public LuaPackageTest
{
protected:
    NetworkPackageTest() : Engine(nullptr) {}
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        // One remote slot: GetRemotePlayer(0) answers a player with peer ID 1, GetRemotePlayer(1)
        // answers nil.
        Engine.InitRemotePlayers(1);
        tolua_pushusertype(L(), &Engine, "MultiplayerEngine");
        lua_setglobal(L(), "gMultiplayerEngine");
    }
    void TearDown() override
    {
        // Lua holds a pointer to Engine, not a copy, so the global is dropped while the state is
        // still open, before the base class tears down.
        lua_pushnil(L());
        lua_setglobal(L(), "gMultiplayerEngine");
        LuaPackageTest::TearDown();
    }
    // The payloads of the commands posted so far, consumed.
    std::vector<std::vector<uint8_t>> Payloads()
    {
        std::vector<std::vector<uint8_t>> out;
        MessageQueue& q = Engine.GetCommandQueue();
        while (q.BeginRead())
        {
            // Entries of type 0 are left out of the result, but EndRead still runs for them, so
            // each successful BeginRead is paired.
            if (q.GetReadType())
                out.emplace_back(q.GetReadCursor(), q.GetReadCursor() + q.GetReadLength());
            q.EndRead();
        }
        return out;
    }
    static uint64_t U64(const std::vector<uint8_t>& p, size_t at)
    {
        uint64_t v = 0;
        // memcpy reads at any offset without needing an aligned pointer. The caller must keep at +
        // 8 within the payload's size.
        std::memcpy(&v, p.data() + at, 8);
        return v;
    }
    static uint32_t U32(const std::vector<uint8_t>& p, size_t at)
    {
        uint32_t v = 0;
        std::memcpy(&v, p.data() + at, 4);
        return v;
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
    // 3 + 2 + 2 = 7, so one expression covers three globals.
    EXPECT_EQ(Number("ECHATENTRYTYPE_PEER_LEAVES + ELOBBYTEAM_ANY + ELOBBYMEMBERID_MAX"), 7);
    EXPECT_FALSE(Bool("gMultiplayerEngine:IsMultiplayerGame()"));
    EXPECT_TRUE(Bool("gMultiplayerEngine:IsAuthority()"));
    EXPECT_TRUE(Bool("gMultiplayerEngine:GetLocalPlayer():IsLocal()"));
    EXPECT_EQ(Number("gMultiplayerEngine:GetRemotePlayer(0):GetPeerID()"), 1);
    EXPECT_EQ(Type("gMultiplayerEngine:GetRemotePlayer(1)"), "nil");
    // Nothing here runs the posted commands; the test only reads them back from the queue. The
    // chat text is built from the code units 72 and 105, "Hi".
    MustRun("gMultiplayerEngine:Host(7777) gMultiplayerEngine:Join('127.0.0.1', 5) "
            "local s = LuaUnicodeString:Instance() for _, c in ipairs({72, 105}) do s:AppendChar(c) end "
            "gMultiplayerEngine:SendChatMessageUnicharPtr(true, s:GetUnicharPtr()) "
            "gMultiplayerEngine:LobbyAutoMatch(1, 2, 3, 4, 5, 6, 7, 5, 1, true)");
    // Host, join (9 + "127.0.0.1"), chat (2 units: 13 + 4), auto match.
    EXPECT_EQ(Commands(), "10:4 11:18 16:9 32:40 ");
    // The name is an empty string object rather than nil, since calling GetLength on nil would
    // raise a Lua error.
    EXPECT_EQ(Number("gMultiplayerEngine:LobbyGetMemberNameLuaUnichar(0):GetLength()"), 0);
}

TEST_F(NetworkPackageTest, ConstantsAndTheStateUpdateLag)
{
    const char* errors[] = {"OK", "INVALID_ADDRESS", "PORT_IN_USE", "TIMEOUT", "TIMEOUT_STEAM_ON", "TIMEOUT_STEAM_OFF",
                            "REJECTED", "NOT_AUTHORIZED", "INPROGRESS", "INVALIDSTATE", "NOT_SUPPORTED",
                            "UNRECOVERABLE"};
    // The position in the array is the expected value: errors[3] is TIMEOUT, so NETERROR_TIMEOUT
    // must be 3. Inserting a name shifts all those after it.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Number(std::string("Network.NETERROR_") + errors[i]), i) << errors[i];
    const std::pair<const char*, int> globals[] = {
        {"ELOBBYMEMBERID_SELF", 0}, {"ELOBBYMEMBERID_PEER", 1}, {"ELOBBYMEMBERID_MAX", 2},
        {"ELOBBYERROR_CREATEFAILED", 0}, {"ELOBBYERROR_JOINFAILED", 1}, {"ELOBBYTEAM_SQUAD", 0},
        {"ELOBBYTEAM_TOWERS", 1}, {"ELOBBYTEAM_ANY", 2}, {"ECHATENTRYTYPE_HOST_MSG", 0},
        {"ECHATENTRYTYPE_PEER_MSG", 1}, {"ECHATENTRYTYPE_PEER_JOINS", 2}, {"ECHATENTRYTYPE_PEER_LEAVES", 3},
        {"ECHATENTRYTYPE_SWITCHED_SIDES", 4}, {"ECHATENTRYTYPE_CHANGED_MAP", 5}, {"ECHATENTRYTYPE_MAX", 6},
        {"REPLICATEMETHOD_NOLOG", 1},
    };
    for (const auto& g : globals)
        EXPECT_EQ(Number(g.first), g.second) << g.first;
    // The float nearest to 0.3, read-only: an assignment makes a plain global.
    EXPECT_EQ(Number("STATE_UPDATE_LAG_S"), double(0.3f));
    MustRun("STATE_UPDATE_LAG_S = 2");
    EXPECT_EQ(Number("STATE_UPDATE_LAG_S"), 2);
}

TEST_F(NetworkPackageTest, HostJoinAndAutoMatchArguments)
{
    // Host accepts its port as text: 'abc' is no number and gives the port of a default
    // EngineConfig, while '7777' gives 7777.
    MustRun("gMultiplayerEngine:Join('h', 7777) gMultiplayerEngine:Host('abc') gMultiplayerEngine:Host('7777') "
            "gMultiplayerEngine:LobbyAutoMatch(1, 2, 3, 4, 5, 6, 7, 5, 1, false)");
    const std::vector<std::vector<uint8_t>> p = Payloads();
    // Fatal on purpose, because the checks below index p[0] to p[3].
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(U32(p[0], 0), 7777u);
    EXPECT_EQ(U32(p[0], 4), 0u);  // extra
    EXPECT_EQ(U32(p[1], 0), EngineConfig().Port);
    EXPECT_EQ(U32(p[2], 0), 7777u);
    // The arguments 5 and 1 sit at byte 28 as one 64-bit value, 5 in the low half and 1 in the
    // high half: 1 * 4294967296 + 5 = 4294967301.
    EXPECT_EQ(U64(p[3], 28), 4294967301ull);
}
