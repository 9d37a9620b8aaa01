/*
 * Drives a MultiplayerEngine with no network behind it. The tests write events into its event
 * queue as raw little-endian bytes, call ProcessMessages, then check three outlets: the calls a
 * recording delegate received, the commands the engine posted, and the text it printed to the
 * console. Events only take effect inside ProcessMessages, so queued events must be followed by a
 * pass before anything is checked. The fixture swaps the game's global delegate and engine
 * pointers for its own during each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "MultiplayerTestSupport.h"
#include "Support/ExpectedAssertions.h"

using namespace MultiplayerTest;

namespace
{
// One posted command, copied out of the queue so that it stays valid after the queue entry has
// been released.
struct Command
{
    uint32_t Type;
    std::vector<uint8_t> Payload;
};

// googletest builds a new fixture for each test, so queues, players and recorded calls never carry
// over from one test to the next.
class MultiplayerEngineTest : public testing::Test
{
protected:
    MultiplayerEngineTest() : Engine(nullptr)
    {
        SavedDelegate = gGame.Delegate;
        gGame.Delegate = &Delegate;
        gMultiplayerEngine = &Engine;
    }
    // This body runs before the members are destroyed, so the globals stop pointing at Engine and
    // Delegate while both still exist.
    ~MultiplayerEngineTest() override
    {
        gMultiplayerEngine = nullptr;
        gGame.Delegate = SavedDelegate;
    }

    // Queues one event without handling it. The ASSERT returns from this helper only, so after a
    // failed BeginWrite the calling test carries on without the event.
    void Event(uint32_t type, const std::vector<uint8_t>& payload = {})
    {
        MessageQueue& events = Engine.GetEventQueue();
        ASSERT_TRUE(events.BeginWrite(type, uint32_t(payload.size())));
        // An empty payload is still an event: it is begun and ended with length 0, and only the
        // copy is skipped.
        if (!payload.empty())
            events.Write(payload.data(), uint32_t(payload.size()));
        events.EndWrite();
    }
    // Packs each value low byte first, whatever the byte order of the machine: U32({7777}) is
    // 0x1E61 and gives 61 1e 00 00.
    static std::vector<uint8_t> U32(std::initializer_list<uint32_t> values)
    {
        std::vector<uint8_t> out;
        for (uint32_t v : values)
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(v >> (8 * i)));
        return out;
    }
    // Every command posted so far, consumed.
    std::vector<Command> Commands()
    {
        std::vector<Command> out;
        MessageQueue& q = Engine.GetCommandQueue();
        while (q.BeginRead())
        {
            // Entries of type 0 are not reported as commands, but they still need the EndRead
            // below for the loop to move past them.
            if (q.GetReadType() != 0)
            {
                const uint8_t* p = q.GetReadCursor();
                out.push_back({q.GetReadType(), std::vector<uint8_t>(p, p + q.GetReadLength())});
            }
            q.EndRead();
        }
        return out;
    }
    // Brings the engine to a running hosted game with one remote player, whose peer id is 1. The
    // recorded OnGameHosted call is cleared so that tests see only what follows.
    void Host()
    {
        Engine.InitRemotePlayers(1);
        Event(MPEVENT_GAME_HOSTED, U32({0}));
        Engine.ProcessMessages();
        Delegate.Calls.clear();
    }

    // Declared before Engine and so destroyed after it: the delegate outlives the engine.
    RecordingDelegate Delegate;
    GameDelegate* SavedDelegate = nullptr;
    MultiplayerEngine Engine;
};
}  // namespace

TEST_F(MultiplayerEngineTest, ScriptedQueueHostsIgnoresAndReportsUnknownIds)
{
    EXPECT_TRUE(Engine.IsIdle());
    Event(5);
    Event(MPEVENT_GAME_HOSTED, U32({0}));
    Event(40);
    ConsoleRecorder console;
    Engine.ProcessMessages();
    EXPECT_EQ(console.Count("MultiplayerEngine::ProcessMessages - unknown message id:40"), 1);
    EXPECT_EQ(Engine.Mode, 1);
    EXPECT_EQ(Engine.ConnectionState, 1);
    EXPECT_EQ(Delegate.Calls, std::vector<std::string>{"OnGameHosted 0"});
    EXPECT_TRUE(Engine.GetEventQueue().IsEmpty());
    // The queue is empty by now, so an empty queue alone does not make the engine idle.
    EXPECT_FALSE(Engine.IsIdle());  // a game runs
    EXPECT_TRUE(Engine.IsAuthority());
}

TEST_F(MultiplayerEngineTest, FailedHostAndDisconnectWithoutAGame)
{
    Event(MPEVENT_GAME_HOSTED, U32({NETERROR_PORT_IN_USE}));
    Event(MPEVENT_DISCONNECTED, U32({1}));  // no game ran: the game is not told
    Event(MPEVENT_GAME_JOINED, U32({0}));
    Engine.ProcessMessages();
    // The failed host attempt is passed on with its error code, 2, while the disconnect queued
    // between the two leaves no entry.
    EXPECT_EQ(Delegate.Calls, (std::vector<std::string>{"OnGameHosted 2", "OnGameJoined 0"}));
    EXPECT_EQ(Engine.Mode, 2);
    EXPECT_FALSE(Engine.IsAuthority());
    // Disconnecting takes two steps: the call moves ConnectionState to 2, and Mode and
    // ConnectionState return to 0 once the disconnected event has been processed.
    Engine.Disconnect(true);
    EXPECT_EQ(Engine.ConnectionState, 2);
    Event(MPEVENT_DISCONNECTED, U32({4}));
    Engine.ProcessMessages();
    EXPECT_EQ(Delegate.Calls.back(), "OnGameDisconnected 4");
    EXPECT_EQ(Engine.Mode, 0);
    EXPECT_EQ(Engine.ConnectionState, 0);
    EXPECT_TRUE(Engine.IsIdle());
}

TEST_F(MultiplayerEngineTest, JoinRequestsAreAnsweredWithCommand13)
{
    // A client answers 0 without asking the game.
    Engine.InitRemotePlayers(1);
    Event(MPEVENT_GAME_JOINED, U32({0}));
    Event(MPEVENT_JOIN_REQUEST, U32({1}));
    Engine.ProcessMessages();
    EXPECT_EQ(Delegate.Calls, std::vector<std::string>{"OnGameJoined 0"});
    std::vector<Command> commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].Type, MPCOMMAND_JOIN_ANSWER);
    // Four bytes of peer id, low byte first, then one answer byte: 01000000 is peer 1 and 00 is a
    // refusal.
    EXPECT_EQ(Hex(commands[0].Payload.data(), commands[0].Payload.size()), "0100000000");

    // The server asks, then the player connects and is ready.
    Engine.Mode = 0;
    // Joining left the engine a client, hence the Mode reset above. Host() then also replaces the
    // remote player and clears the recorded OnGameJoined.
    Host();
    Event(MPEVENT_JOIN_REQUEST, U32({1}));
    Event(MPEVENT_PLAYER_CONNECTED, U32({1}));
    Event(MPEVENT_PLAYER_READY, U32({1}));
    // The payload is the peer id, then the acknowledged id: peer 1, id 3. It updates the player
    // without a call to the delegate.
    Event(MPEVENT_RELIABLE_ACK, U32({1, 3}));
    Event(MPEVENT_JOIN_REQUEST, U32({1}));  // already connected: refused unasked
    Engine.ProcessMessages();
    EXPECT_EQ(Delegate.Calls,
              (std::vector<std::string>{"OnPlayerConnecting 1", "OnPlayerConnected 1", "OnPlayerReady 1"}));
    commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    // The first request is accepted with a last byte of 1. The second gets 0, and the single
    // OnPlayerConnecting above shows that the game was not asked again.
    EXPECT_EQ(Hex(commands[0].Payload.data(), 5), "0100000001");
    EXPECT_EQ(Hex(commands[1].Payload.data(), 5), "0100000000");
    EXPECT_EQ(Engine.GetRemotePlayer(0)->ReliableMethodAckID, 3u);
    EXPECT_TRUE(Engine.GetRemotePlayer(0)->IsConnected());

    // The game ends: players are reset.
    Event(MPEVENT_DISCONNECTED, U32({0}));
    Engine.ProcessMessages();
    EXPECT_FALSE(Engine.GetRemotePlayer(0)->IsConnected());
    EXPECT_EQ(Engine.GetRemotePlayer(0)->ReliableMethodAckID, 0u);
}

TEST_F(MultiplayerEngineTest, EventsForMissingPlayersAreReportedAndIgnored)
{
    // The assertion texts this test triggers on purpose. They must match the engine's expressions,
    // so changing a condition there means changing it here.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "player",
        "player && !player->IsConnected()",
        "player && peerId != PEER_NULL_ID"};
    Host();
    ConsoleRecorder console;
    // Walks the whole range of player event types with peer id 7, which no player has, since
    // Host() creates only peer 1. Two of the types carry a second word. An event type added inside
    // this range is sent too and can change the counts below.
    for (uint32_t type = MPEVENT_PLAYER_CONNECTED; type <= MPEVENT_PLAYER_RESUME; ++type)
        Event(type, type == MPEVENT_RELIABLE_ACK || type == MPEVENT_PLAYER_DISCONNECTED ? U32({7, 1}) : U32({7}));
    Event(MPEVENT_PLAYER_READY, U32({PEER_NULL_ID}));
    std::vector<uint8_t> call = U32({9, 0, 0});  // an unknown sender
    // A method call event is three words, 12 bytes, followed by a whole MPMethodCall. With the
    // full size in place, the unknown sender is what gets reported rather than the length.
    call.resize(12 + sizeof(MPMethodCall));
    Event(MPEVENT_METHOD_CALL, call);
    Engine.ProcessMessages();
    EXPECT_TRUE(Delegate.Calls.empty());
    EXPECT_EQ(console.Count("player && !player->IsConnected()"), 1);
    EXPECT_EQ(console.Count("player && peerId != PEER_NULL_ID"), 6);
    EXPECT_EQ(console.Count("Assertion failed! (player) peer id 9"), 1);
}

TEST_F(MultiplayerEngineTest, HostileEventsAreDroppedBeforeUse)
{
    Host();
    ConsoleRecorder console;
    Event(MPEVENT_GAME_HOSTED, {1, 2});                   // short
    Event(MPEVENT_ENTITY_UPDATE, std::vector<uint8_t>(735));  // not a whole record
    // The words after the first are the byte lengths of name and text. The payload really has 12 +
    // 1000 + 4 + 1 bytes, so the lengths add up and only the size of the name is at fault.
    std::vector<uint8_t> chat = U32({1, 1000, 4});       // a name longer than any
    chat.resize(12 + 1000 + 4 + 1);
    Event(MPEVENT_CHAT, chat);
    // Name and text are 4 bytes each in UTF-16: the name is "Bo" with no room for a zero, the text
    // is "H" with its zero, and one byte follows.
    std::vector<uint8_t> open = U32({1, 4, 4});          // a name without its terminator
    for (uint8_t b : {uint8_t('B'), uint8_t(0), uint8_t('o'), uint8_t(0), uint8_t('H'), uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(1)})
        open.push_back(b);
    Event(MPEVENT_CHAT, open);
    // Only the 12 header bytes are sent although they announce 8 more, so this one is reported by
    // its size and not as a chat entry.
    std::vector<uint8_t> lying = U32({1, 4, 4});         // lengths past the payload
    Event(MPEVENT_CHAT, lying);
    std::vector<uint8_t> call = U32({PEER_NULL_ID, 0, 0});
    MPMethodCall many;
    many.ArgumentNum = 9;
    call.insert(call.end(), reinterpret_cast<uint8_t*>(&many), reinterpret_cast<uint8_t*>(&many) + sizeof(many));
    Event(MPEVENT_METHOD_CALL, call);
    MPMethodCall offset;
    offset.ArgumentNum = 1;
    // The argument count is acceptable here, but the offset of 300 lies past the 256 bytes of
    // argument data.
    offset.Arguments[0].DataOffset = 300;
    // Reuses the event built above: the record starts after the 12 header bytes and is overwritten
    // in place.
    std::memcpy(call.data() + 12, &offset, sizeof(offset));
    Event(MPEVENT_METHOD_CALL, call);
    Event(MPEVENT_RELEASE_ID, U32({5000}));
    Engine.ProcessMessages();
    EXPECT_TRUE(Delegate.Calls.empty());
    // Each bad event is matched to its own message, so an event dropped for the wrong reason fails
    // the test.
    EXPECT_EQ(console.Count("message 9 has 2 bytes"), 1);
    EXPECT_EQ(console.Count("message 21 has 735 bytes"), 1);
    EXPECT_EQ(console.Count("chat entry with name"), 2);
    EXPECT_EQ(console.Count("message 20 has 12 bytes"), 1);
    EXPECT_EQ(console.Count("method call with"), 2);
    EXPECT_EQ(console.Count("id 5000 is not a dynamic id"), 1);
    EXPECT_TRUE(Engine.GetEventQueue().IsEmpty());
}

TEST_F(MultiplayerEngineTest, ReceivedEventsMatchThePythonLayouts)
{
    Host();
    // The reference holds hex strings by name, which Unhex turns into payload bytes. A layout
    // change in the engine must be matched in that reference.
    auto ref = Reference("layouts");
    Event(MPEVENT_CHAT, Unhex(ref["event20"]));
    Event(MPEVENT_LOBBY_GAME_START_REQUEST, Unhex(ref["event26"]));
    Event(MPEVENT_SERVER_FRAME_TIME, Unhex(ref["event23"]));
    std::vector<uint8_t> call = U32({PEER_NULL_ID, 0, 0});
    MPMethodCall c;
    c.MethodID = 12;
    call.insert(call.end(), reinterpret_cast<uint8_t*>(&c), reinterpret_cast<uint8_t*>(&c) + sizeof(c));
    Event(MPEVENT_METHOD_CALL, call);  // the server runs a local call at once
    Engine.ProcessMessages();
    EXPECT_EQ(Delegate.Calls, (std::vector<std::string>{"OnChatMessage 0 1 Bob: Hey",
                                                        "OnLobbyGameStartRequest 7 -2 1 0",
                                                        "CallReplicatedMethod " + std::to_string(PEER_NULL_ID) + " 12"}));
}

TEST_F(MultiplayerEngineTest, CommandPayloadsMatchThePythonLayouts)
{
    // "hostname" is raised by Join(nullptr) and "map <= 4" by selecting map 5.
    const TestSupport::ExpectedAssertions assertionsExpected{"hostname", "map <= 4"};
    auto ref = Reference("layouts");
    Engine.Host(7777);
    Engine.Host();
    Engine.Join(std::string(200, 'h').c_str(), 7777, 5);
    Engine.Join(nullptr);  // refused: nothing posted
    Engine.LobbyAutoMatch(1, 2, 3, 4, 5, 6, 7, 8, 9, true);
    MPMethodCall call;
    // Each data byte holds its own index, so bytes that are lost or swapped change the hex.
    for (int i = 0; i < 256; ++i)
        call.Data[i] = uint8_t(i);
    call.MethodID = 0;
    call.NextArgDataOffset = 0;
    std::vector<uint8_t> expectedCall = Unhex(ref["methodcall"]);
    Engine.PostMethodCall(1, call, true);
    Engine.SendChatMessageUnicharPtr(true, u"hi!");
    Engine.SendChatMessageUnicharPtr(false, u"");  // nothing
    Engine.SetNetworkParams(1.0f, 2.0f, 3.0f);
    Engine.LobbySetSkill(1.5f, 2.5f);
    Engine.LobbySetSelectedMap(5);  // refused
    Engine.LobbySetOwner(1);        // not the owner: nothing

    // Twelve calls post eight commands: the null join, the empty chat text, map 5 and the owner
    // change add nothing. The queue keeps call order, so the indexes below follow the calls above.
    const std::vector<Command> commands = Commands();
    ASSERT_EQ(commands.size(), 8u);
    auto hex = [](const Command& c) { return Hex(c.Payload.data(), c.Payload.size()); };
    EXPECT_EQ(commands[0].Type, MPCOMMAND_HOST);
    EXPECT_EQ(hex(commands[0]), ref["host"]);
    // 9876 is 0x2694, written low byte first.
    EXPECT_EQ(hex(commands[1]), "94260000");  // the configured port, 9876
    EXPECT_EQ(commands[2].Type, MPCOMMAND_JOIN);
    EXPECT_EQ(hex(commands[2]), ref["join"]);
    EXPECT_EQ(commands[3].Type, MPCOMMAND_LOBBY_AUTO_MATCH);
    EXPECT_EQ(std::to_string(commands[3].Payload.size()), ref["automatch_size"]);
    EXPECT_EQ(hex(commands[3]), ref["automatch"]);
    EXPECT_EQ(commands[4].Type, MPCOMMAND_METHOD_CALL);
    EXPECT_EQ(std::to_string(commands[4].Payload.size()), ref["methodcall_size"]);
    // The record's own header fields follow the argument data; compare the
    // peer id, the data and the reliable byte against the reference.
    ASSERT_EQ(commands[4].Payload.size(), expectedCall.size());
    EXPECT_EQ(Hex(commands[4].Payload.data() + 5, 256), Hex(expectedCall.data() + 4, 256));
    EXPECT_EQ(commands[4].Payload[0], 1);
    EXPECT_EQ(commands[4].Payload.back(), 1);
    EXPECT_EQ(commands[5].Type, MPCOMMAND_CHAT);
    EXPECT_EQ(hex(commands[5]), ref["chat"]);
    EXPECT_EQ(hex(commands[6]), ref["netparams"]);
    EXPECT_EQ(hex(commands[7]), ref["skill"]);
}

TEST_F(MultiplayerEngineTest, ChatLinesAreComposedWithinTheirBuffer)
{
    std::u16string longText(300, u'x');
    LuaUnicodeString line = MultiplayerEngine::ComposeChatLine(ECHATENTRYTYPE_PEER_MSG, u"Bob", longText.c_str());
    // "Bob: " takes 5 characters, so 250 of the 300 x's fit into the limit of 255.
    EXPECT_EQ(line.GetLength(), 255);
    EXPECT_EQ(Ascii(line).substr(0, 6), "Bob: x");
    EXPECT_EQ(MultiplayerEngine::ComposeChatLine(7, u"Bob", u"hi").GetLength(), 0);
    // Without a localised text the line ends after the name and the space.
    EXPECT_EQ(Ascii(MultiplayerEngine::ComposeChatLine(ECHATENTRYTYPE_PEER_LEAVES, u"Bob", nullptr)), "Bob ");
    EXPECT_EQ(MultiplayerEngine::ComposeChatLine(ECHATENTRYTYPE_CHANGED_MAP, u"Bob", nullptr).GetLength(), 0);

    // The local echo: the own lobby name, ':', a space and the text.
    LobbyData lobby;
    // Eight bytes are three UTF-16 letters and the terminating zero.
    std::memcpy(lobby.Members[ELOBBYMEMBERID_SELF].Name, u"Ann", 8);
    lobby.MyTeam = ELOBBYTEAM_TOWERS;
    Engine.SetLobby(lobby);
    Engine.SendChatMessageUnicharPtr(false, u"ok");
    EXPECT_EQ(Delegate.Calls, std::vector<std::string>{"OnChatMessage 0 0 Ann: ok"});
    EXPECT_EQ(Delegate.Line.GetLength(), 7);
    // A team is resolved against MyTeam: the own team gives the own member, the other team the
    // peer.
    EXPECT_EQ(Engine.LobbyTeamToMemberID(ELOBBYTEAM_TOWERS), ELOBBYMEMBERID_SELF);
    EXPECT_EQ(Engine.LobbyTeamToMemberID(ELOBBYTEAM_SQUAD), ELOBBYMEMBERID_PEER);
    EXPECT_TRUE(Engine.LobbyGetMemberPresent(ELOBBYMEMBERID_SELF));
    EXPECT_FALSE(Engine.LobbyGetMemberPresent(ELOBBYMEMBERID_PEER));
    // A member id out of range counts as not present.
    EXPECT_FALSE(Engine.LobbyGetMemberPresent(9));
}

TEST_F(MultiplayerEngineTest, RemotePlayersAreReplacedWhole)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "count <= MAX_REMOTE_PLAYER_NUM && \"remotePlayerNum <= MAX_REMOTE_PLAYER_NUM\""};
    Engine.InitRemotePlayers(1);
    Player* first = Engine.GetRemotePlayer(0);
    // The SafePointer reads null once its object is deleted, which shows the deletion without
    // touching freed memory through first.
    SafePointer<Player> watch(first);
    Engine.InitRemotePlayers(1);
    EXPECT_EQ(watch.Get(), nullptr);  // the first was deleted
    ASSERT_NE(Engine.GetRemotePlayer(0), nullptr);
    EXPECT_EQ(Engine.GetRemotePlayer(0)->PeerID, 1u);
    EXPECT_EQ(Engine.GetRemotePlayer(1), nullptr);
    EXPECT_TRUE(Engine.GetLocalPlayer()->IsLocal());
    EXPECT_EQ(Engine.GetLocalPlayer()->PeerID, PEER_NULL_ID);
    ConsoleRecorder console;
    Engine.InitRemotePlayers(3);
    // Too large a count is refused as a whole: the existing player stays and the count is not cut
    // down to the maximum.
    EXPECT_EQ(Engine.RemotePlayerNum, 1u);
    EXPECT_EQ(console.Count("remotePlayerNum <= MAX_REMOTE_PLAYER_NUM"), 1);
}

// A flood of the worker's events does not hold the game thread: one pass
// handles at most MAX_EVENTS_PER_FRAME of them, the next pass the rest.
TEST_F(MultiplayerEngineTest, APassHandlesAtMostItsShareOfAFlood)
{
    // Ten more than one pass may handle, so exactly ten are left for the second pass.
    const uint32_t flood = MultiplayerEngine::MAX_EVENTS_PER_FRAME + 10;
    for (uint32_t i = 0; i < flood; ++i)
        Event(MPEVENT_LOBBY_UPDATED);
    Engine.ProcessMessages();
    // Each lobby update makes one delegate call, so the number of calls is the number of events
    // handled.
    EXPECT_EQ(Delegate.Calls.size(), size_t(MultiplayerEngine::MAX_EVENTS_PER_FRAME));
    EXPECT_FALSE(Engine.GetEventQueue().IsEmpty());
    Engine.ProcessMessages();
    EXPECT_EQ(Delegate.Calls.size(), size_t(flood));
    EXPECT_TRUE(Engine.GetEventQueue().IsEmpty());
}
