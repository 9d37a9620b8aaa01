// Entity replication on the server (dirty records, update records and their
// bytes against a Python struct writer), the client's handling of received
// records, and the method-call record and queue.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Core/PlatformClock.h"
#include "Engine/Framework/Game.h"
#include "Engine/Multiplayer/MPMethodCall.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Multiplayer/NetworkClock.h"
#include "Engine/Multiplayer/ReplicatedEnc.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "MultiplayerTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

using namespace MultiplayerTest;

namespace
{
// Drives one MultiplayerEngine through its two message queues, with no network behind it. The
// server tests change entities, flush them where needed and read the posted records from the
// command queue; the client tests write records or calls into the event queue, let ProcessMessages
// handle them and look at the entities, the delayed operations and the console. Method calls then
// wait in a queue of their own until they are due. All tests work on the process-wide game, entity
// manager and clocks, so the fixture sets these up and clears them again around each test.
const BoundingBox4 WORLD(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1));

// Runs the reference script in the mode named by the first word of the arguments and returns its
// key and value lines; the "record" mode answers under the key "record", the "methodcall" mode
// under "call".
std::map<std::string, std::string> PythonRecords(const std::string& arguments)
{
    return TestSupport::ParseKeyValueLines(TestSupport::RunTestScript("replication_reference.py", arguments));
}

// Puts its own engine and delegate in place of the global ones for the length of a test. Host or
// Join must come first in a test that needs a side; both drain what the start-up produced, so that
// later counts begin at zero.
class EntityReplicationTest : public testing::Test
{
protected:
    // The entity manager is cleared before Init as it outlives the tests; its output is captured
    // and discarded to keep it out of the test log.
    EntityReplicationTest() : Engine(nullptr)
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(WORLD, 100.0f);
        gEntityManager.ClearMultiplayerIds();
        testing::internal::GetCapturedStderr();
        // Gives every GUID byte a different value, 0x00, 0x11 up to 0xFF, so that a swapped byte
        // shows when a record is compared.
        for (int i = 0; i < 16; ++i)
            Template.GUID.Bytes[i] = uint8_t(0x11 * i);
        SavedDelegate = gGame.Delegate;
        gGame.Delegate = &Delegate;
        gMultiplayerEngine = &Engine;
    }
    // Entities are cleared here in the body, while the Template they were made from still exists:
    // members are destroyed only after the body has run. The global engine and delegate pointers
    // are taken back first, so the clean-up no longer reaches this fixture's objects through them.
    ~EntityReplicationTest() override
    {
        gMultiplayerEngine = nullptr;
        gGame.Delegate = SavedDelegate;
        testing::internal::CaptureStderr();
        gGame.ProcessDelayedEntities(true);
        gGame.DelayedEntities.Reset();
        gGame.ServerDelayedEntities.Reset();
        gGame.MPPropsEntities.Reset();
        gGame.MPPropsServerEntities.Reset();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
    }

    // Queues one message as if it had been received; nothing reacts until ProcessMessages runs.
    // With a length of zero the payload is not touched and may be null. A failed ASSERT leaves
    // only this helper, not the calling test.
    void Event(uint32_t type, const void* payload, uint32_t length)
    {
        MessageQueue& events = Engine.GetEventQueue();
        ASSERT_TRUE(events.BeginWrite(type, length));
        if (length)
            events.Write(payload, length);
        events.EndWrite();
    }
    // Makes the engine a server by feeding it the event of a successful hosting, then discards the
    // commands which that posted.
    void Host()
    {
        Engine.InitRemotePlayers(1);
        const uint32_t ok = 0;
        Event(MPEVENT_GAME_HOSTED, &ok, 4);
        Engine.ProcessMessages();
        Records();
    }
    // Makes the engine a client in the same way, and forgets the delegate calls of the joining so
    // that tests can compare the whole call list.
    void Join()
    {
        Engine.InitRemotePlayers(1);
        const uint32_t ok = 0;
        Event(MPEVENT_GAME_JOINED, &ok, 4);
        Engine.ProcessMessages();
        Delegate.Calls.clear();
    }
    // The entity records posted so far (command 14), consumed with every
    // other command.
    std::vector<EntityUpdateRecord> Records()
    {
        std::vector<EntityUpdateRecord> out;
        MessageQueue& q = Engine.GetCommandQueue();
        while (q.BeginRead())
        {
            // The length is checked as well as the type, since the copy below reads a full record
            // from the cursor.
            if (q.GetReadType() == MPCOMMAND_ENTITY_UPDATES && q.GetReadLength() == sizeof(EntityUpdateRecord))
            {
                EntityUpdateRecord r;
                std::memcpy(static_cast<void*>(&r), q.GetReadCursor(), sizeof(r));
                out.push_back(r);
            }
            // Must run for skipped messages too, or the loop would read the same one for ever.
            q.EndRead();
        }
        return out;
    }
    // Creates an entity this side has authority over, at the origin. Its creation record is not
    // posted until FlushDirtyEntities runs, so destroying it before that is a case of its own.
    Entity* Make(Entity* parent = nullptr)
    {
        return gEntityManager.CreateEntityInGame(&Template, parent, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_AUTHORITY,
                                                 nullptr);
    }

    EntityTemplate Template;
    RecordingDelegate Delegate;
    GameDelegate* SavedDelegate = nullptr;
    MultiplayerEngine Engine;
};
}  // namespace

TEST_F(EntityReplicationTest, CreationRecordMatchesThePythonWriter)
{
    Host();
    Entity* e = Make();
    ASSERT_NE(e, nullptr);
    const uint32_t mid = e->GetMultiplayerId();
    EXPECT_LT(mid, uint32_t(MAX_DYNAMIC_MULTIPLAYER_ENTITIES));
    EXPECT_EQ(e->GetMultiplayerProperties()->GetPropertyNum(), 3);
    Engine.FlushDirtyEntities();
    const std::vector<EntityUpdateRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    // Two hex digits for each of 16 bytes and a final zero make 33; each snprintf's terminator is
    // overwritten by the next pair.
    char guid[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(guid + 2 * i, 3, "%02x", Template.GUID.Bytes[i]);
    // The bounds are those of WORLD given axis by axis as minimum and maximum: x -200 to 200, y
    // -25 to 200, z -200 to 200. The property mask is taken from the record itself, so the
    // comparison covers where it is stored, not which bits are set.
    const std::string args = std::to_string(mid) + " 5 4095 -1 " + std::to_string(records[0].DirtyPropertyMask) +
                             " -200 200 -25 200 -200 200 " + guid;
    const std::map<std::string, std::string> python = PythonRecords("record " + args);
    ASSERT_EQ(python.count("record"), 1u);
    // Compares the whole structure, so bytes that carry no property data must match the script's
    // as well.
    EXPECT_EQ(Hex(&records[0], sizeof(EntityUpdateRecord)), python.at("record"));
    // The flush must also clear the dirty state and the send mask, or the next flush would send
    // the same creation again.
    EXPECT_FALSE(e->IsDirty());
    EXPECT_EQ(e->GetMPSendMask(), 0u);
}

TEST_F(EntityReplicationTest, CreatedAndDestroyedInOneFrameIsNeverSentAndFreesItsId)
{
    Host();
    Entity* e = Make();
    // Read now, because the entity cannot be asked once it is destroyed.
    const uint32_t mid = e->GetMultiplayerId();
    ConsoleRecorder console;
    gEntityManager.DestroyEntity(e);
    EXPECT_EQ(console.Count("Created and destroyed authoritative entity mid:" + std::to_string(mid) +
                            " in same frame before flushing update. Entity won't be replicated."),
              1);
    // A creation record would appear here if the destroyed entity were still on the dirty list.
    Engine.FlushDirtyEntities();
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(gEntityManager.GetDynamicIdCount(), 0u);
    // The id is handed out again.
    Entity* again = Make();
    EXPECT_EQ(again->GetMultiplayerId(), mid);
}

TEST_F(EntityReplicationTest, ParentDestructionPostsOneRecordPerAuthorityChild)
{
    Host();
    Entity* parent = Make();
    Entity* child = Make(parent);
    // Created without multiplayer flags, this child shares the parent's fate but must add no
    // record, neither at creation nor at destruction: two records each time, not three.
    Entity* plain = gEntityManager.CreateEntity(&Template, parent, Matrix::ONE, 0);
    ASSERT_TRUE(child && plain);
    Engine.FlushDirtyEntities();
    const std::vector<EntityUpdateRecord> created = Records();
    ASSERT_EQ(created.size(), 2u);
    // The parent's record has to come before the child's, since a client refuses a creation whose
    // parent it does not hold as a replicated entity.
    EXPECT_EQ(created[1].ParentMultiplayerId, parent->GetMultiplayerId());
    const uint32_t parentId = parent->GetMultiplayerId();
    const uint32_t childId = child->GetMultiplayerId();

    gEntityManager.DestroyEntity(parent);
    // No flush is needed in between: the destruction records are posted by DestroyEntity itself,
    // parent first.
    const std::vector<EntityUpdateRecord> destroyed = Records();
    ASSERT_EQ(destroyed.size(), 2u);
    EXPECT_EQ(destroyed[0].EntityMultiplayerId, parentId);
    EXPECT_EQ(destroyed[0].Flags, ENTITY_STATE_DESTROY);
    EXPECT_EQ(destroyed[1].EntityMultiplayerId, childId);
    EXPECT_EQ(destroyed[1].Flags, ENTITY_STATE_DESTROY);
}

TEST_F(EntityReplicationTest, ChangesQueueOneUpdateWithTheChangedMask)
{
    Host();
    Entity* e = Make();
    Engine.FlushDirtyEntities();
    // Empties the queue of the creation record, so that what follows counts changes only.
    Records();
    gNetworkClock.UpdateAt(5000000, -1, 1.0f);
    e->MPPropSetPosition(Vector(10, 0, 0, 1));
    e->MPPropSetRotation(Vector(0, 90, 0, 1));
    // The second move overwrites the first before anything is flushed; changes are gathered per
    // entity, so three calls still give one record.
    e->MPPropSetPosition(Vector(20, 0, 0, 1));
    Engine.FlushDirtyEntities();
    const std::vector<EntityUpdateRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Flags, ENTITY_STATE_UPDATE);
    // Binary 101: bit 0 is the x and z pair, bit 1 the height, bit 2 the heading.
    EXPECT_EQ(records[0].DirtyPropertyMask, 0x5u);  // x moved, y did not; the heading turned
    EXPECT_EQ(records[0].PropertyData.PropNum, 3);
    // A static entity never asks for creation, destruction or tear-off.
    Entity* s = gEntityManager.CreateEntityInGame(
        &Template, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_AUTHORITY | ENTITYCREATION_MULTIPLAYER_STATIC,
        nullptr);
    // Static entities take their ids from the range above the dynamic ones, so the two kinds
    // cannot collide.
    EXPECT_GE(s->GetMultiplayerId(), uint32_t(MAX_DYNAMIC_MULTIPLAYER_ENTITIES));
    Engine.FlushDirtyEntities();
    Records();
    gEntityManager.DestroyEntity(s);
    const std::vector<EntityUpdateRecord> gone = Records();
    // One record is still posted for the static entity, but with none of the three flags that a
    // dynamic entity's end or start would set.
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].Flags & (ENTITY_STATE_DESTROY | ENTITY_STATE_CREATE | ENTITY_STATE_TORNOFF), 0);
}

// Feeds a client one record per row that it has to drop quietly. No entity holds id 12 and 4096
// lies past the table, so an accepted record would show as an entity, a delayed operation or an
// assertion.
TEST_F(EntityReplicationTest, ClientIgnoresRecordsItCannotUse)
{
    Join();
    struct Row
    {
        const char* what;
        uint16_t mid;
        uint8_t flags;
        bool packed;
    };
    const Row rows[] = {
        {"torn off, unknown id", 12, ENTITY_STATE_UPDATE | ENTITY_STATE_DESTROY | ENTITY_STATE_TORNOFF, true},
        {"destroyed, unknown id", 12, ENTITY_STATE_DESTROY, true},
        {"created and destroyed", 12, ENTITY_STATE_CREATE | ENTITY_STATE_DESTROY, true},
        {"id past the table", 4096, ENTITY_STATE_UPDATE, true},
        {"update, not a packed stream", 12, ENTITY_STATE_UPDATE, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EntityUpdateRecord record;
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.EntityMultiplayerId = row.mid;
        record.Flags = row.flags;
        record.PropertyData.Clear();
        // A property count of 1 marks the packed stream that a client reads; 7 stands for any
        // other form, which must be refused before its bits are read.
        record.PropertyData.PropNum = row.packed ? 1 : 7;
        ConsoleRecorder console;
        Event(MPEVENT_ENTITY_UPDATE, &record, sizeof(record));
        Engine.ProcessMessages();
        EXPECT_EQ(gEntityManager.GetEntityByMID(12), nullptr);
        EXPECT_EQ(gGame.DelayedEntities.Size(), 0);
        // Received data may be wrong without this program being wrong, so refusing it must not
        // raise an assertion.
        EXPECT_EQ(console.Count("Assertion failed"), 0) << console.Text();
    }
}

// A hostile server's records: an id held by an entity of this side's own,
// a parent of the wrong kind, an id that exists already, an entity already
// gone. Each is refused with its message and changes nothing.
TEST_F(EntityReplicationTest, ClientRefusesRecordsOfTheWrongKindOrForGoneEntities)
{
    Join();
    Entity* local = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0);
    // Gives an entity without any multiplayer role an id, so that a lookup by id finds it and the
    // refusal has to come from its kind.
    local->SetMultiplayerId(30);
    Entity* proxy = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY);
    // The proxy gets a property container, as the replicated properties are stored there.
    proxy->CreateMultiplayerProperties();
    proxy->SetMultiplayerId(40);
    struct Row
    {
        const char* what;
        uint16_t mid;
        uint8_t flags;
        uint16_t parent;
        const char* message;
    };
    // The rows with parent 4095 are refused over the record's own id; only the row with parent 30
    // tests the parent, so its own id, 31, is one that nobody holds.
    const Row rows[] = {
        {"update of a local entity", 30, ENTITY_STATE_UPDATE, 4095, "mid:30 refused: the entity with that id is not"},
        {"destruction of a local entity", 30, ENTITY_STATE_DESTROY, 4095, "mid:30 refused: the entity with that id"},
        {"child of a local entity", 31, ENTITY_STATE_CREATE | ENTITY_STATE_UPDATE, 30,
         "creation for mid:31 refused: its parent mid:30 is not a replicated entity"},
        {"creation over a proxy", 40, ENTITY_STATE_CREATE | ENTITY_STATE_UPDATE, 4095,
         "creation for mid:40 refused: an entity with that id exists"},
        {"update of a gone entity", 41, ENTITY_STATE_UPDATE, 4095, "update for mid:41 refused: no entity has that id"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EntityUpdateRecord record;
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.EntityMultiplayerId = row.mid;
        record.Flags = row.flags;
        record.ParentMultiplayerId = row.parent;
        record.TemplateGUID = Template.GUID;
        record.PropertyData.Clear();
        record.PropertyData.PropNum = 1;
        ConsoleRecorder console;
        Event(MPEVENT_ENTITY_UPDATE, &record, sizeof(record));
        Engine.ProcessMessages();
        EXPECT_EQ(console.Count(row.message), 1) << console.Text();
        EXPECT_EQ(console.Count("Assertion failed"), 0) << console.Text();
        // Checked after each row because the rows share these entities: a destruction that got
        // through would make the later rows test something else.
        EXPECT_EQ(gEntityManager.GetEntityByMID(30), local);
        EXPECT_EQ(gEntityManager.GetEntityByMID(40), proxy);
        EXPECT_EQ(gEntityManager.GetEntityByMID(31), nullptr);
        EXPECT_EQ(gGame.DelayedEntities.Size(), 0);
    }
}

// A server that goes on updating entities this side no longer holds (its
// scene changed): a few refusals a second are logged, then how many were
// left out.
TEST_F(EntityReplicationTest, RefusedRecordsAreLoggedAFewASecond)
{
    Join();
    // Stops the clock at the present time, so that the one-second logging window moves only when
    // the test advances it, however slowly the test runs.
    PlatformHoldGameClock(PlatformGetRealTime());
    EntityUpdateRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.Flags = ENTITY_STATE_UPDATE;
    record.ParentMultiplayerId = 4095;
    record.PropertyData.Clear();
    record.PropertyData.PropNum = 1;
    // Posts the given number of updates for ids from 100 upwards, which no entity holds, and
    // processes them in one go.
    auto refuse = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            record.EntityMultiplayerId = uint16_t(100 + i);
            Event(MPEVENT_ENTITY_UPDATE, &record, sizeof(record));
        }
        Engine.ProcessMessages();
    };
    {
        ConsoleRecorder console;
        refuse(40);
        // Five of the 40 are logged and 35 are only counted.
        EXPECT_EQ(console.Count("refused: no entity has that id"), 5) << console.Text();
        EXPECT_EQ(console.Count("not logged"), 0);
    }
    // 999,000,000 nanoseconds leave the window one millisecond short of its end, so the next
    // refusal is still silent and raises the count to 36.
    PlatformAdvanceGameClock(999000000);
    {
        ConsoleRecorder console;
        refuse(1);
        EXPECT_EQ(console.Count("refused"), 0) << console.Text();
    }
    // Completes the full second; the next refusal is logged and brings the count of 36 with it.
    PlatformAdvanceGameClock(1000000);
    {
        ConsoleRecorder console;
        refuse(1);
        EXPECT_EQ(console.Count("refused: no entity has that id"), 1) << console.Text();
        EXPECT_EQ(console.Count("36 more refused entity records not logged"), 1) << console.Text();
    }
    // The held clock is shared by the whole process, so it must be released for later tests. The
    // checks above are all EXPECTs in this body, so a failed one does not skip this.
    PlatformReleaseGameClock();
}

TEST_F(EntityReplicationTest, MalformedPropertyStreamChangesNothing)
{
    // A proxy whose three common properties a record feeds.
    Join();
    Entity* proxy = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY);
    proxy->CreateMultiplayerProperties();
    proxy->SetMultiplayerId(40);
    const Vector before = proxy->GetReplicatedPosition();
    EntityUpdateRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.EntityMultiplayerId = 40;
    record.Flags = ENTITY_STATE_UPDATE;
    record.DirtyPropertyMask = 0x3;  // 32 + 16 bits expected
    record.PropertyData.Clear();
    record.PropertyData.PropNum = 1;
    // The mask announces the x and z pair with 32 bits and the height with 16, 48 together; 40
    // bits cannot hold both.
    record.PropertyData.DataBitNum[0] = 40;  // short by eight
    // Fills the data with ones so that a record applied in part would visibly move the proxy away
    // from its old position.
    std::memset(record.PropertyData.Data, 0xFF, 8);
    ConsoleRecorder console;
    Event(MPEVENT_ENTITY_UPDATE, &record, sizeof(record));
    Engine.ProcessMessages();
    EXPECT_EQ(console.Count("malformed properties"), 1);
    const MultiplayerPropertyContainer* props = proxy->GetMultiplayerProperties();
    // Even the first property, whose 32 bits are all there, must not be stored: the stream is
    // checked as a whole before any value is taken.
    EXPECT_EQ(props->Properties[0].ValueNum, 1);  // only the value it was made with
    EXPECT_EQ(proxy->GetReplicatedPosition().x, before.x);
}

// A run of records longer than the client applies at once, each loading
// entities further on ahead of use: ids past the table and ids of no entity
// among them load nothing; each proxy gets its own sample and is listed
// once; records after another event wait for it (here a disconnection,
// after which they are dropped).
TEST_F(EntityReplicationTest, ARunOfRecordsIsAppliedInOrderAroundOtherEvents)
{
    Join();
    const int before = 300, after = 10;
    std::vector<Entity*> proxies;
    for (int i = 0; i < before + after; ++i)
    {
        Entity* proxy = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY);
        proxy->CreateMultiplayerProperties();
        proxy->SetMultiplayerId(uint32_t(i));
        proxies.push_back(proxy);
    }
    // Cleared so that the list examined at the end holds only what the records put there.
    gGame.MPPropsEntities.Clear();  // made, they were listed
    // Builds a valid update as a server would: the position is encoded, added as two property
    // chunks in the order of the mask bits, and packed into the single stream the client accepts.
    auto post = [&](uint16_t mid, const Vector& position) {
        EntityUpdateRecord record;
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.EntityMultiplayerId = mid;
        record.Flags = ENTITY_STATE_UPDATE;
        record.Time = 1;
        record.DirtyPropertyMask = 0x3;
        const ReplicatedPosXZ xz = ReplicatedEnc::EncodePosXZ(position);
        const ReplicatedPosY y = ReplicatedEnc::EncodePosY(position.y);
        MultiplayerPropertyData chunked;
        chunked.Clear();
        chunked.AddProperty(&xz, 32, MULTIPLAYER_PROPERTY_NO_ENTITY);
        chunked.AddProperty(&y, 16, MULTIPLAYER_PROPERTY_NO_ENTITY);
        chunked.PackChunks(0x3, record.PropertyData);
        Event(MPEVENT_ENTITY_UPDATE, &record, sizeof(record));
    };
    // Gives each index its own x and z pair, so a sample that reached the wrong proxy would be
    // noticed: 201 gives x = -24, y = 5, z = 4, while 200 gives x = -25, y = 4, z = 4.
    auto at = [](int i) { return Vector(float(i % 50) - 25.0f, float(i % 7), float(i / 50), 1.0f); };
    ConsoleRecorder console;
    for (int i = 0; i < before; ++i)
    {
        post(uint16_t(i), at(i));
        // The unusable ids come once near the start and once deep in the run, with good records on
        // both sides that must still be applied.
        if (i == 5 || i == 200)
            post(4096, at(i));  // past the table
        if (i == 6 || i == 201)
            post(3000, at(i));  // no entity holds it
    }
    const uint32_t reason = 0;
    // Queued between the two groups and handled by the same ProcessMessages call, so a run that
    // read past this event would wrongly apply the last ten records.
    Event(MPEVENT_DISCONNECTED, &reason, 4);
    for (int i = before; i < before + after; ++i)
        post(uint16_t(i), at(i));
    Engine.ProcessMessages();

    // The two records past the table are refused with a line each (the
    // host's data, no assertion); loading them ahead adds none.
    EXPECT_EQ(console.Count("Assertion failed"), 0) << console.Text();
    EXPECT_EQ(console.Count("Entity update for mid:4096 dropped: beyond the "), 2) << console.Text();
    EXPECT_EQ(console.Count("mid:3000 refused"), 2) << console.Text();
    for (int i = 0; i < before + after; ++i)
    {
        SCOPED_TRACE(i);
        const MultiplayerProperty& posXZ = proxies[i]->GetMultiplayerProperties()->Properties[MPPROPCOMMON_POSXZ];
        const MultiplayerProperty& posY = proxies[i]->GetMultiplayerProperties()->Properties[MPPROPCOMMON_POSY];
        if (i >= before)
        {
            EXPECT_EQ(posXZ.ValueNum, 1);  // only the value it was made with
            continue;
        }
        // Two values: the one the property was made with and the one from the record.
        ASSERT_EQ(posXZ.ValueNum, 2);
        ASSERT_EQ(posY.ValueNum, 2);
        const Vector sent = at(i);
        // Sample 0 is the newest value. The position has been through the packed encoding, hence
        // the tolerance in place of an exact match.
        EXPECT_NEAR(posXZ.Sample(0).V().x, sent.x, 0.01f);
        EXPECT_NEAR(posXZ.Sample(0).V().z, sent.z, 0.01f);
        EXPECT_NEAR(posY.Sample(0).F(), sent.y, 0.01f);
    }
    ASSERT_EQ(gGame.MPPropsEntities.Size(), before);
    // The list follows the order of the records, and the refused ids leave no gaps in it.
    for (int i = 0; i < before; ++i)
        EXPECT_EQ(gGame.MPPropsEntities[i].Get(), proxies[i]);
    EXPECT_TRUE(Engine.GetEventQueue().IsEmpty());
}

// The per-step lists of entities with replicated properties keep each
// entity's place in its property container. A place left from an earlier
// step, now another entity's, or moved when the list closed up over a
// destroyed entity, still lists each entity once; so does an entity listed
// before it had a container.
TEST_F(EntityReplicationTest, ReplicatedListsHoldEachEntityOnceAsTheirPlacesAreReused)
{
    // Creating the container also lists the entity, which is why the lists are cleared before the
    // first registration below.
    auto proxy = [&]() {
        Entity* e = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY);
        e->CreateMultiplayerProperties();
        return e;
    };
    Entity* a = proxy();
    Entity* b = proxy();
    Entity* c = proxy();
    GameEntityList* lists[] = {&gGame.MPPropsEntities, &gGame.MPPropsServerEntities};
    auto registerAll = [](std::initializer_list<Entity*> entities) {
        for (Entity* e : entities)
            gGame.RegisterMPPropsEntity(e, true);
    };
    auto expect = [&](std::initializer_list<Entity*> order, const char* what) {
        SCOPED_TRACE(what);
        for (GameEntityList* list : lists)
        {
            ASSERT_EQ(list->Size(), int(order.size()));
            int i = 0;
            for (Entity* e : order)
            {
                EXPECT_EQ((*list)[i].Get(), e) << i;
                // Find has to agree with the real index, as a stale place would give another
                // entity's.
                EXPECT_EQ(list->Find(e), i);
                ++i;
            }
        }
    };
    for (GameEntityList* list : lists)
        list->Clear();
    registerAll({a, b, c, a, b, c});
    expect({a, b, c}, "each once");

    for (GameEntityList* list : lists)
        list->Clear();  // as each step empties them
    // Now c is at 0 and b at 1, while a still remembers 0 from the first round. Registering a must
    // notice that the entry there is c and append a at 2.
    registerAll({c, b, b, c});
    registerAll({a, c});  // a's old place is c's now
    expect({c, b, a}, "places of the step before");

    // Destroying c empties its entry without shortening the list; RemoveEmpty then moves b from 1
    // to 0 and a from 2 to 1. The places they had before now point at a and past the end, and
    // neither may be listed a second time.
    c->Destroy();
    for (GameEntityList* list : lists)
        list->RemoveEmpty();
    registerAll({a, b, a});
    expect({b, a}, "closed up over a destroyed entity");

    Entity* late = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY);
    // Without a container there is nowhere to keep a place, so the entity has to be recognised
    // later by being in the list.
    registerAll({late});
    late->CreateMultiplayerProperties();  // registers it again
    registerAll({late, b});
    expect({b, a, late}, "listed before it had a container");
}

TEST_F(EntityReplicationTest, MethodCallBytesMatchThePythonWriter)
{
    // Announces the two assertions that the oversized strings further down raise on purpose; it
    // has to be alive before those calls are made.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "NextArgDataOffset + size < sizeof(Data) && \"NextArgDataOffset + dataSize < ARRAYSIZE( Data )\"",
        "length < 0xFF && \"length < 0xFF\""};
    MPMethodCall call;
    call.MethodID = 9;
    // One argument of each kind, in order, so the entity id is argument 3 and the string argument
    // 5 in the checks below.
    ASSERT_TRUE(call.AddNil());
    ASSERT_TRUE(call.AddBool(true));
    ASSERT_TRUE(call.AddFloat(1.5f));
    ASSERT_TRUE(call.AddEntityId(7));
    ASSERT_TRUE(call.AddVector(Vector(1, 2, 3, 4)));
    ASSERT_TRUE(call.AddString("hi", 2));
    const std::map<std::string, std::string> python = PythonRecords("methodcall");
    EXPECT_EQ(Hex(&call, sizeof(call)), python.at("call"));
    EXPECT_TRUE(call.IsWithinBounds());
    EXPECT_EQ(call.GetEntityId(3), 7);
    EXPECT_EQ(std::string(call.GetString(5), call.GetStringLength(5)), "hi");

    // A string of 255 bytes never fits; one of 254 only while room remains.
    ConsoleRecorder console;
    const std::string long255(255, 'x'), long254(254, 'y');
    MPMethodCall fresh;
    EXPECT_FALSE(fresh.AddString(long255.data(), 255));
    // With its length byte the string takes 255 bytes, which passes the check against 256 bytes of
    // data only because this call is still empty.
    EXPECT_TRUE(fresh.AddString(long254.data(), 254));
    EXPECT_EQ(fresh.ArgumentNum, 1);
    EXPECT_FALSE(call.AddString(long254.data(), 254));
    // A refused argument must not be counted; the call stays valid with its six.
    EXPECT_EQ(call.ArgumentNum, 6);
}

TEST_F(EntityReplicationTest, ReceivedCallsOutsideTheirBoundsAreDropped)
{
    // Each row breaks one thing in a call that is otherwise good, so a row that passes the check
    // points to the missing bound.
    struct Row
    {
        const char* what;
        void (*spoil)(MPMethodCall&);
    };
    const Row rows[] = {
        {"nine arguments", [](MPMethodCall& c) { c.ArgumentNum = 9; }},
        {"kind 6", [](MPMethodCall& c) { c.Arguments[0].Type = 6; }},
        {"offset past the data", [](MPMethodCall& c) { c.Arguments[0].DataOffset = 256; }},
        {"vector past the data", [](MPMethodCall& c) {
             // Only six bytes remain after offset 250, too few for a vector.
             c.Arguments[0].Type = MPMETHODARG_VECTOR;
             c.Arguments[0].DataOffset = 250;
         }},
        {"string past the data", [](MPMethodCall& c) {
             c.Arguments[0].Type = MPMETHODARG_STRING;
             c.Arguments[0].DataOffset = 200;
             // The byte at the string's offset is its length: 80 characters are claimed where 55
             // bytes remain after it.
             c.Data[200] = 80;
         }},
    };
    Join();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        MPMethodCall call;
        call.MethodID = 1;
        // Gives the call one valid argument, which the row then spoils in place.
        call.AddBool(true);
        row.spoil(call);
        EXPECT_FALSE(call.IsWithinBounds());
        // A received call starts after a 12-byte header, left at zero here.
        std::vector<uint8_t> payload(12 + sizeof(call));
        std::memcpy(payload.data() + 12, &call, sizeof(call));
        ConsoleRecorder console;
        Event(MPEVENT_METHOD_CALL, payload.data(), uint32_t(payload.size()));
        Engine.ProcessMessages();
        EXPECT_EQ(Engine.MethodCallQueue.Size(), 0);
    }
}

TEST_F(EntityReplicationTest, QueueRunsDueCallsAndKeepsTheOthers)
{
    Join();
    gNetworkClock.UpdateAt(1000000, -1, 1.0f);  // network time 1.3 s
    const int64_t now = gNetworkClock.GetTime();
    // One call is just past, one half a second ahead and one due exactly now, which counts as due.
    const int64_t times[3] = {now - 10, now + 500000, now};
    for (int i = 0; i < 3; ++i)
    {
        QueuedMethodCall q;
        q.Call.MethodID = uint8_t(10 + i);  // A, B, C
        q.Time = times[i];
        q.PeerID = int32_t(PEER_NULL_ID);
        Engine.MethodCallQueue.Add(q);
    }
    Engine.ProcessMethodCallQueue(false);
    EXPECT_EQ(Delegate.Calls, (std::vector<std::string>{"CallReplicatedMethod " + std::to_string(PEER_NULL_ID) + " 10",
                                                        "CallReplicatedMethod " + std::to_string(PEER_NULL_ID) + " 12"}));
    // The call that is not yet due keeps its place while those on either side of it are run and
    // removed.
    ASSERT_EQ(Engine.MethodCallQueue.Size(), 1);
    EXPECT_EQ(Engine.MethodCallQueue[0].Call.MethodID, 11);

    // A call on an entity that still waits for its activation waits too.
    Entity* waiting = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY);
    waiting->SetMultiplayerId(77);
    // Leaves the entity's activation pending for 0.9 seconds after the current network time.
    gGame.ScheduleDelayedEntityOperationAt(waiting, DELAYEDENTITYOPERATION_NETWORKINIT, now + 900000);
    Engine.MethodCallQueue.Reset();
    QueuedMethodCall q;
    q.Call.MethodID = 20;
    q.Call.AddEntityId(77);
    // A time of zero is long past, so only the waiting entity, named by the call's argument, can
    // hold the call back.
    q.Time = 0;
    q.PeerID = int32_t(PEER_NULL_ID);
    Engine.MethodCallQueue.Add(q);
    Delegate.Calls.clear();
    Engine.ProcessMethodCallQueue(true);
    EXPECT_TRUE(Delegate.Calls.empty());
    EXPECT_EQ(Engine.MethodCallQueue.Size(), 1);
}

// Posts two calls more than the queue may hold. The queue keeps its size by giving up its oldest
// entries, not by refusing new ones, and logs each loss.
TEST_F(EntityReplicationTest, ReceivedCallsBeyondTheCapDropTheOldest)
{
    Join();
    std::vector<uint8_t> payload(12 + sizeof(MPMethodCall));
    ConsoleRecorder console;
    for (int i = 0; i < MAX_QUEUED_METHOD_CALLS + 2; ++i)
    {
        MPMethodCall call;
        call.MethodID = uint8_t(i & 0xFF);
        std::memcpy(payload.data() + 12, &call, sizeof(call));
        payload[4] = uint8_t(i & 0xFF);  // time: never due within the test
        // Sets a high byte of the 64-bit time that starts at byte 4, which puts it around 3.6e16
        // microseconds, so no call leaves the queue by being run.
        payload[10] = 0x7F;
        Event(MPEVENT_METHOD_CALL, payload.data(), uint32_t(payload.size()));
        Engine.ProcessMessages();
    }
    EXPECT_EQ(Engine.MethodCallQueue.Size(), MAX_QUEUED_METHOD_CALLS);
    // Calls 0 and 1 were dropped, so the oldest one left is 2.
    EXPECT_EQ(Engine.MethodCallQueue[0].Call.MethodID, 2);
    EXPECT_EQ(console.Count("Method call queue full"), 2);
}

TEST_F(EntityReplicationTest, LocalCallsOnTheServerWaitForTheQueueAndReliableOnesAreCounted)
{
    Host();
    MPMethodCall call;
    call.MethodID = 4;
    // Sending to the local player does not run the method inside the call: it is queued, and the
    // delegate hears of it from ProcessMethodCallQueue.
    Engine.SendMethodCall(Engine.GetLocalPlayer(), call, true);
    EXPECT_EQ(Engine.MethodCallQueue.Size(), 1);
    Engine.SendMethodCall(Engine.GetRemotePlayer(0), call, true);
    // The count goes up for the remote player the reliable call was sent to.
    EXPECT_EQ(Engine.GetRemotePlayer(0)->GetReliableMethodSendID(), 1u);
    Engine.ProcessMethodCallQueue(true);
    // Only the last call is compared, because Host, unlike Join, does not clear the calls made
    // while starting.
    EXPECT_EQ(Delegate.Calls.back(), "CallReplicatedMethod " + std::to_string(PEER_NULL_ID) + " 4");
}

TEST_F(EntityReplicationTest, TearingOffSendsOneRecordAndTheClientLetsTheProxyGo)
{
    Host();
    Entity* e = Make();
    Engine.FlushDirtyEntities();
    Records();
    e->SetTornOff();
    // Like a destruction, the tear-off posts its record at once, without a flush.
    const std::vector<EntityUpdateRecord> sent = Records();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Flags, 0x0B);
    // The entity lives on for the server but gives up its id, as it is no longer replicated.
    EXPECT_EQ(e->GetMultiplayerId(), uint32_t(NULL_ENTITY_MULTIPLAYER_ID));

    // The client's proxy of it.
    Engine.Mode = 2;
    Entity* proxy = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_PROXY);
    proxy->CreateMultiplayerProperties();
    proxy->SetMultiplayerId(30);
    EntityUpdateRecord record = sent[0];
    record.EntityMultiplayerId = 30;
    // An empty mask goes with a stream of zero bits; a mask that promised more would make the
    // record malformed.
    record.DirtyPropertyMask = 0;
    record.PropertyData.Clear();
    record.PropertyData.PropNum = 1;
    record.PropertyData.DataBitNum[0] = 0;
    // Dated slightly ahead, so that the tear-off is put off as a delayed operation and does not
    // take effect on arrival.
    record.Time = gNetworkClock.GetRealTime() + 1000;
    Event(MPEVENT_ENTITY_UPDATE, &record, sizeof(record));
    Engine.ProcessMessages();
    EXPECT_TRUE(proxy->IsMultiplayerProxy());  // not before the record's time
    Delegate.Calls.clear();
    gGame.ProcessDelayedEntities(true);
    EXPECT_FALSE(proxy->IsMultiplayerEntity());
    // The whole list is compared: the proxy is released with this one call and no other.
    EXPECT_EQ(Delegate.Calls, std::vector<std::string>{"OnTornOff 0"});
}
