// A client's proxy of one of the sample's items, made and destroyed at once
// by two records of the server, in a scene that has the item-action trees'
// template loaded (the shelter's beds use it): the item's template, loaded
// for the proxy, holds that template too, and nothing stays referenced when
// the managers close (the hold outlived the template manager's own, which
// let go of the tree template first).
#ifdef BRENIL_SAMPLE_DATA_DIR
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Scene/EntityManager.h"
#include "MultiplayerTestSupport.h"
#include "Support/SampleDataTestSupport.h"

using namespace MultiplayerTest;

namespace
{
void Event(MultiplayerEngine& engine, uint32_t type, const void* payload, uint32_t length)
{
    MessageQueue& events = engine.GetEventQueue();
    ASSERT_TRUE(events.BeginWrite(type, length));
    events.Write(payload, length);
    events.EndWrite();
}

EntityUpdateRecord Record(uint8_t flags)
{
    EntityUpdateRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.EntityMultiplayerId = 12;
    record.Flags = flags;
    record.ParentMultiplayerId = MULTIPLAYER_PROPERTY_NO_ENTITY;
    record.OwnerPeerId = -1;
    record.TemplateGUID.FromString("5A3E0100-0000-4000-8000-0000000C4AF3");  // Items/SleepingMat
    record.PropertyData.Clear();
    record.PropertyData.PropNum = 1;
    return record;
}
}  // namespace

TEST(ProxyItemSampleTest, AProxyMadeAndDestroyedAtOnceLeavesNothingReferenced)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    RecordingDelegate delegate;
    GameDelegate* savedDelegate = gGame.Delegate;
    gGame.Delegate = &delegate;
    std::string log;
    {
        // The shelter's beds have the item-action tree's template loaded.
        ASSERT_NE(gTemplateManager.FindTemplateByName("AI/ItemActions", true), nullptr);
        MultiplayerEngine engine(nullptr);
        gMultiplayerEngine = &engine;
        engine.InitRemotePlayers(1);
        const uint32_t ok = 0;
        Event(engine, MPEVENT_GAME_JOINED, &ok, 4);
        const EntityUpdateRecord created = Record(ENTITY_STATE_CREATE | ENTITY_STATE_UPDATE);
        const EntityUpdateRecord destroyed = Record(ENTITY_STATE_DESTROY);
        Event(engine, MPEVENT_ENTITY_UPDATE, &created, sizeof(created));
        Event(engine, MPEVENT_ENTITY_UPDATE, &destroyed, sizeof(destroyed));
        ConsoleRecorder console;
        engine.ProcessMessages();
        // The proxy waits for its activation and its destruction.
        EXPECT_EQ(gGame.DelayedEntities.Size(), 2);
        EXPECT_EQ(gEntityManager.GetEntityByMID(12), nullptr) << "the destruction took the id";
        gGame.ProcessDelayedEntities(true);
        gGame.DelayedEntities.Reset();
        gMultiplayerEngine = nullptr;
        gEntityManager.Clear();
        gTemplateManager.Close();
        gResourceManager.Close();
        log = console.Text();
    }
    gGame.Delegate = savedDelegate;
    FileSystem::UnmountAll();
    EXPECT_EQ(log.find("still referenced"), std::string::npos) << log;
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Couldn't create replicated entity"), std::string::npos) << log;
}
#endif
