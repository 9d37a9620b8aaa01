// The scene's noises: starting them from the sound parameters (range from
// the owner, position, visibility), their rings and lifetimes in the scene's
// sound step, finishing them, and the script class.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Sound/SoundEngine.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"

namespace
{
// Answers the range multiplier and moves the sound position up by one.
class NoiseAnswerComponent : public OstrakComponent
{
public:
    explicit NoiseAnswerComponent(float multiplier) : Multiplier(multiplier)
    {
        EventList.Add(OSTRAK_EVENT_GETGAMEPLAYSOUNDRANGEMULTIPLIER);
        EventList.Add(OSTRAK_EVENT_GETSOUNDPOSITION);
    }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId == OSTRAK_EVENT_GETGAMEPLAYSOUNDRANGEMULTIPLIER)
        {
            auto* query = static_cast<OstrakGameplaySoundRangeQuery*>(data);
            AskedFor = query->ParamsName.GetTextSafe();
            query->Multiplier = Multiplier;
        }
        else if (eventId == OSTRAK_EVENT_GETSOUNDPOSITION)
            static_cast<Vector*>(data)->y += 1.0f;
    }
    float Multiplier;
    std::string AskedFor;
};

struct Ring
{
    std::string TemplateName;
    Vector Position;
    SafePointer<Entity> Made;
};
std::vector<Ring> gRings;
bool gScavenging = true;
bool gRingsAreEffects = true;
EntityTemplate* gRingTemplate = nullptr;

bool Scavenging() { return gScavenging; }
Entity* MakeRing(const NameString& templateName, const Vector& position)
{
    if (templateName.IsEmpty())
        return nullptr;
    Entity* ring = gEntityManager.CreateEntity(gRingTemplate, nullptr, Matrix::ONE, 0);
    if (gRingsAreEffects)
        ring->SetTypeId(ENTITY_SFX);
    gRings.push_back({templateName.GetText(), position, SafePointer<Entity>(ring)});
    return ring;
}

OstrakSoundParamsEntry Params(const char* name, float range, float duration, float repeat, bool visible,
                              bool fromEnemy, bool fromEverybody)
{
    OstrakSoundParamsEntry p;
    p.Name = name;
    p.Tag = "Noise";
    p.SoundTableEntryName = "NoSuchSound";
    p.Range = range;
    p.Duration = duration;
    p.SFXRepeatTime = repeat;
    p.Visible = visible;
    p.VisibleFromEnemy = fromEnemy;
    p.VisibleFromEverybody = fromEverybody;
    return p;
}

class OstrakSceneSoundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-256, -25, -256, 1), Vector(256, 200, 256, 1)), 16.0f);
        // The sound thread runs: it takes the stop commands and frees the
        // characters' audio stubs.
        gSoundEngine.Start();
        // Commands an earlier test posted while the thread was not running
        // wait in its queue: they are handled before counting starts.
        gSoundEngine.Flush();
        StopsBefore = gSoundEngine.GetCommandCount(SoundEngine::COMMAND_STOP);
        testing::internal::GetCapturedStderr();
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        GameConsole::SetCallback(&Quiet);
        ItemTemplate.SetName("Items/Probe");
        gRingTemplate = &RingTemplate;
        gRings.clear();
        gScavenging = true;
        gRingsAreEffects = true;
        SavedScavenging = OstrakSoundEntry::IsScavengingNight;
        SavedRing = OstrakSoundEntry::CreateRingEntity;
        OstrakSoundEntry::IsScavengingNight = &Scavenging;
        OstrakSoundEntry::CreateRingEntity = &MakeRing;
        SavedEntries = gOstrakSoundParams.Entries;
        gOstrakSoundParams.Entries.Reset();
        gOstrakSoundParams.Entries.Add(Params("Steps", 8.0f, 0.5f, 0.0f, true, false, false));
        gOstrakSoundParams.Entries.Add(Params("Alarm", 10.0f, -1.0f, 2.0f, false, false, true));
        gOstrakSoundParams.Entries.Add(Params("Bang", 3.0f, 0.0f, 0.0f, false, true, false));
        SavedRingName = gOstrakGraphicsConfig.SoundVisualizationTemplateName;
        SavedEnemyRingName = gOstrakGraphicsConfig.EnemySoundVisualizationTemplateName;
        gOstrakGraphicsConfig.SoundVisualizationTemplateName = "Effects/Ring";
        gOstrakGraphicsConfig.EnemySoundVisualizationTemplateName = "Effects/EnemyRing";
        Scene = OstrakScene::Create(NameString(), NameString());
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gLua.Close();
        gSoundEngine.Shutdown();
        testing::internal::GetCapturedStderr();
        GameConsole::SetCallback(nullptr);
        OstrakSoundEntry::IsScavengingNight = SavedScavenging;
        OstrakSoundEntry::CreateRingEntity = SavedRing;
        gOstrakSoundParams.Entries = SavedEntries;
        gOstrakGraphicsConfig.SoundVisualizationTemplateName = SavedRingName;
        gOstrakGraphicsConfig.EnemySoundVisualizationTemplateName = SavedEnemyRingName;
        gRingTemplate = nullptr;
        gRings.clear();
        OstrakItemEntity::GetRefreshList().Reset();
    }
    static void Quiet(uint8_t, uint8_t, const char*) {}

    // A character at (5, 0, 2) in the groups, answering with the multiplier.
    OstrakItemEntity* MakeCharacter(uint32_t group, float multiplier, NoiseAnswerComponent** answer = nullptr)
    {
        Entity* e = gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0);
        e->SetGlobalPosition(Vector(5, 0, 2, 1));
        e->SetGroup(e->GetGroup() | group);
        OstrakItemEntity* item = static_cast<OstrakItemEntity*>(e);
        auto* component = new NoiseAnswerComponent(multiplier);
        item->GetHost().AddComponent(component);
        if (answer)
            *answer = component;
        return item;
    }
    // Ticks the scene's sounds `steps` times by dt.
    void Run(int steps, float dt)
    {
        for (int i = 0; i < steps; ++i)
            Scene->TickSoundEntries(dt);
    }

    OstrakScene* Scene = nullptr;
    OstrakItemEntityTemplate ItemTemplate;
    EntityTemplate RingTemplate;
    bool (*SavedScavenging)() = nullptr;
    Entity* (*SavedRing)(const NameString&, const Vector&) = nullptr;
    DynArray<OstrakSoundParamsEntry> SavedEntries;
    NameString SavedRingName;
    NameString SavedEnemyRingName;
    uint32_t StopsBefore = 0;
};

TEST_F(OstrakSceneSoundTest, TheOwnerScalesTheRangeAndTheRingAndPlacesTheNoise)
{
    NoiseAnswerComponent* answer = nullptr;
    OstrakItemEntity* dweller = MakeCharacter(OSTRAK_GROUP_DWELLER, 0.5f, &answer);
    OstrakSoundEntry* entry = Scene->StartSound(Vector(0, 0, 0, 0), dweller, NameString("Steps"), NameString());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(answer->AskedFor, "Steps");
    EXPECT_FLOAT_EQ(entry->Range, 4.0f);
    EXPECT_FLOAT_EQ(entry->Duration, 0.5f);
    EXPECT_STREQ(entry->Tag.GetText(), "Noise");
    EXPECT_TRUE(entry->Noticed);
    EXPECT_EQ(entry->Owner.Get(), dweller);
    // w 0: the owner's sound position (its components lift it by one).
    EXPECT_EQ(entry->Position.x, 5.0f);
    EXPECT_EQ(entry->Position.y, 1.0f);
    EXPECT_EQ(entry->Position.z, 2.0f);
    ASSERT_EQ(dweller->GetSoundEntries().Size(), 1);
    EXPECT_EQ(dweller->GetSoundEntries()[0], entry);
    ASSERT_EQ(Scene->GetSoundEntryCount(), 1);

    // The ring in the first step, scaled by the halved range, drawn after
    // the full-screen effects; no repeat interval: only one.
    Run(1, 0.1f);
    ASSERT_EQ(gRings.size(), 1u);
    EXPECT_EQ(gRings[0].TemplateName, "Effects/Ring");
    EXPECT_EQ(gRings[0].Position.y, 1.0f);
    Entity* ring = gRings[0].Made.Get();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetLocalScale().x, 4.0f);
    EXPECT_EQ(ring->GetLocalScale().w, 4.0f);
    EXPECT_TRUE(ring->CheckFlag(ENTITYFLAG_POSTFSE));
    Run(3, 0.1f);
    EXPECT_EQ(gRings.size(), 1u);

    // w 1: the given point.
    OstrakSoundEntry* atPoint = Scene->StartSound(Vector(-3, 4, 7, 1), dweller, NameString("Steps"), NameString());
    ASSERT_NE(atPoint, nullptr);
    EXPECT_EQ(atPoint->Position.x, -3.0f);
    EXPECT_EQ(atPoint->Position.y, 4.0f);
    // Without an owner: the given position as it is, w included; no range change.
    OstrakSoundEntry* loose = Scene->StartSound(Vector(1, 2, 3, 0), nullptr, NameString("Steps"), NameString());
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->Position.x, 1.0f);
    EXPECT_EQ(loose->Position.w, 0.0f);
    EXPECT_FLOAT_EQ(loose->Range, 8.0f);
    EXPECT_FALSE(loose->Noticed);  // "Visible" needs a dweller
    // No such parameters: no entry, nothing kept.
    EXPECT_EQ(Scene->StartSound(Vector(0, 0, 0, 1), dweller, NameString("Missing"), NameString()), nullptr);
    EXPECT_EQ(Scene->GetSoundEntryCount(), 3);
}

TEST_F(OstrakSceneSoundTest, LifetimesAndTheRepeatedRing)
{
    struct Case
    {
        const char* Params;
        uint32_t Group;
        bool Scavenging;
        bool Temporary;
        int StepsAlive;  // 0.5 s steps until the step that ends it; -1 never within 6 s
        int Rings;       // within 6 s
        const char* RingName;
    };
    const Case cases[] = {
        // Duration 0.5: over in the first step (the ring was made first).
        {"Steps", OSTRAK_GROUP_DWELLER, true, true, 1, 1, "Effects/Ring"},
        // Until finished; a ring at 0.5, 2.5, 4.5 s, whoever makes it.
        {"Alarm", 0, true, false, -1, 3, "Effects/Ring"},
        // Outside a scavenging night nothing shows, even for everybody.
        {"Alarm", 0, false, false, -1, 0, nullptr},
        // Duration 0 ends in the first step; an enemy's noise has the enemy ring.
        {"Bang", OSTRAK_GROUP_ENEMY, true, true, 1, 1, "Effects/EnemyRing"},
        // "VisibleFromEnemy" says nothing of a dweller's noise.
        {"Bang", OSTRAK_GROUP_DWELLER, true, true, 1, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Params) + " scavenging " + std::to_string(c.Scavenging));
        gScavenging = c.Scavenging;
        gRings.clear();
        OstrakItemEntity* owner = MakeCharacter(c.Group, 1.0f);
        SafePointer<OstrakSoundEntry> entry(
            Scene->StartSound(Vector(0, 0, 0, 1), owner, NameString(c.Params), NameString()));
        ASSERT_NE(entry.Get(), nullptr);
        EXPECT_EQ(entry->IsTemporary(), c.Temporary);
        int steps = 0;
        while (entry.Get() && steps < 12)
        {
            Scene->TickSoundEntries(0.5f);
            ++steps;
        }
        EXPECT_EQ(entry.Get() ? -1 : steps, c.StepsAlive);
        EXPECT_EQ(static_cast<int>(gRings.size()), c.Rings);
        for (const Ring& ring : gRings)
        {
            EXPECT_EQ(ring.TemplateName, c.RingName ? c.RingName : "");
        }
        // Ended by time or finished now: off both lists.
        Scene->FinishSound(entry.Get());
        EXPECT_EQ(entry.Get(), nullptr);
        EXPECT_EQ(owner->GetSoundEntries().Size(), 0);
        EXPECT_EQ(Scene->GetSoundEntryCount(), 0);
    }
}

TEST_F(OstrakSceneSoundTest, AnExpiredEntryGivesItsSlotToTheLastWhichTicksInTheSameStep)
{
    OstrakItemEntity* owner = MakeCharacter(OSTRAK_GROUP_DWELLER, 1.0f);
    OstrakSoundEntry* first = Scene->StartSound(Vector(0, 0, 0, 1), owner, NameString("Bang"), NameString());
    OstrakSoundEntry* second = Scene->StartSound(Vector(0, 0, 0, 1), owner, NameString("Alarm"), NameString());
    OstrakSoundEntry* third = Scene->StartSound(Vector(0, 0, 0, 1), owner, NameString("Alarm"), NameString());
    ASSERT_TRUE(first && second && third);
    Scene->TickSoundEntries(0.25f);
    ASSERT_EQ(Scene->GetSoundEntryCount(), 2);
    EXPECT_EQ(Scene->GetSoundEntry(0), third);
    EXPECT_EQ(Scene->GetSoundEntry(1), second);
    EXPECT_EQ(third->Elapsed, 0.0f);        // lives until finished: no time counted
    EXPECT_EQ(third->RepeatTimer, 2.0f);    // but it was ticked: its ring was renewed
    ASSERT_EQ(owner->GetSoundEntries().Size(), 2);
    EXPECT_EQ(owner->GetSoundEntries().Find(first), -1);

    // A ring template that makes no effect entity leaves nothing behind.
    gRingsAreEffects = false;
    gRings.clear();
    Scene->TickSoundEntries(2.0f);
    ASSERT_EQ(gRings.size(), 2u);
    EXPECT_EQ(gRings[0].Made.Get(), nullptr);
    EXPECT_EQ(gRings[1].Made.Get(), nullptr);

    // Finishing keeps the order of the others; an owner gone is no trouble.
    OstrakSoundEntry* fourth = Scene->StartSound(Vector(0, 0, 0, 1), owner, NameString("Alarm"), NameString());
    gEntityManager.DestroyEntity(owner);
    Scene->FinishSound(third);
    ASSERT_EQ(Scene->GetSoundEntryCount(), 2);
    EXPECT_EQ(Scene->GetSoundEntry(0), second);
    EXPECT_EQ(Scene->GetSoundEntry(1), fourth);
    Scene->FinishSound(nullptr);
    // One stop reached the sound thread: the finished noise's; an expired
    // noise's sound plays on.
    testing::internal::CaptureStderr();
    gSoundEngine.Shutdown();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gSoundEngine.GetCommandCount(SoundEngine::COMMAND_STOP) - StopsBefore, 1u);
    // The scene's destructor deletes what is left (ASan checks the rest).
}

TEST_F(OstrakSceneSoundTest, ScriptsStartAndFinishNoisesAndOwnTheEntriesTheyMake)
{
    gScavenging = false;
    OstrakItemEntity* dweller = MakeCharacter(OSTRAK_GROUP_DWELLER, 0.5f);
    dweller->SetName("Noisy");
    ASSERT_EQ(gLua.Execute(
                  "local e = OstrakSoundEntry.new(); e:Finish(); e = nil; collectgarbage()\n"
                  "local a = OstrakSoundEntry.new_local()\n"
                  "local b = OstrakSoundEntry()\n"
                  "assert(not a:IsTemporary() and a.Duration == -1 and a.Range == 0)\n"
                  "a.Duration = 0; assert(a:IsTemporary())\n"
                  "b.Position = Vector:Instance(1, 2, 3, 4); b.Range = 2.5\n"
                  "assert(b.Position.x == 1 and b.Position.w == 4 and b.Range == 2.5)\n"
                  "gScene:FinishSound(b); b:Finish()\n"
                  "a, b = nil, nil; collectgarbage()\n"
                  "local owner = gEntityManager:FindEntityByName('Noisy')\n"
                  "local s = gScene:StartSound(Vector:Instance(0, 0, 0, 0), owner, 'Steps')\n"
                  "assert(s and s.Range == 4 and s.Duration == 0.5 and s:IsTemporary())\n"
                  "assert(gScene:StartSound(Vector:Instance(0, 0, 0, 1), nil, 'Missing') == nil)\n"
                  "local twice = gScene:StartSound(Vector:Instance(0, 0, 0, 1), nil, 'Alarm')\n"
                  "gScene:FinishSound(twice); gScene:FinishSound(twice)\n"
                  "Kept = gScene:StartSound(Vector:Instance(0, 0, 0, 1), nil, 'Alarm', 'Other')\n"
                  "assert(Kept.Range == 10)\n"),
              1);
    ASSERT_EQ(Scene->GetSoundEntryCount(), 2);
    EXPECT_EQ(dweller->GetSoundEntries().Size(), 1);
    // The class factory makes a default entry too.
    std::unique_ptr<RTTIPropertiesBase> made(ClassFactory::CreateObject("OstrakSoundEntry"));
    OstrakSoundEntry* byName = dynamic_cast<OstrakSoundEntry*>(made.get());
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->Duration, -1.0f);
    EXPECT_FALSE(byName->IsTemporary());
    // The entry ends in the scene; the script's reference to it is dropped.
    ASSERT_EQ(gLua.Execute("Kept:Finish(); Kept = nil; collectgarbage()"), 1);
    EXPECT_EQ(Scene->GetSoundEntryCount(), 1);
    // Without a scene, Finish does nothing.
    OstrakScene::Destroy();
    Scene = nullptr;
    ASSERT_EQ(gLua.Execute("local e = OstrakSoundEntry(); e:Finish(); e = nil; collectgarbage()"), 1);
}
}  // namespace
