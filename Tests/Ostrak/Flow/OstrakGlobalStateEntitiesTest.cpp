// The global state's capture and restore of a scene's savable entities:
// matching by GUID and template, recreation from templates, surplus
// entities, away records, component records handed out in order (the child
// components skipped, at most 1023 used), unreadable records, and the
// scene-setup selection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestHelpers.h"

namespace
{
// A component keeping one number; its class name can pose as another.
class StateProbeConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(StateProbeConfig)
public:
    const char* GetClassName() const override { return "StateProbeConfig"; }
    OstrakComponent* CreateComponent() override;
    // The pointer is not owned and is read again at each GetClassName call, so the text must
    // outlive the component; the tests pass string literals.
    const char* PoseAs = "StateProbe";
    // False makes the component's HasSaveState return 0, so a capture writes no record for it and
    // a restore hands it none.
    bool Keeps = true;
};

// Name and state-keeping are read through the config at call time. A probe made without a config
// falls back to its own class name and reports no save state, which is enough for ComponentRecord,
// where it is only serialized.
class StateProbe : public OstrakComponent
{
    RTTI_DECLARE_CLASS(StateProbe)
public:
    explicit StateProbe(StateProbeConfig* config = nullptr) : OstrakComponent(config), Probe(config) {}
    const char* GetClassName() const override { return Probe ? Probe->PoseAs : "StateProbe"; }
    uint32_t HasSaveState() const override { return Probe && Probe->Keeps ? 1u : 0u; }
    int32_t Value = 0;

private:
    // A typed second copy of the pointer given to the base class. It is not owned, so the config
    // must live as long as the component.
    StateProbeConfig* Probe;
};
}  // namespace

RTTI_IMPLEMENT_CLASS(StateProbeConfig, OstrakComponentConfig, "Makes a component keeping one number")
void StateProbeConfig::RegisterProperties(RTTIPropertyManager*) {}
OstrakComponent* StateProbeConfig::CreateComponent() { return new StateProbe(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(StateProbe, OstrakComponent, "Keeps one number")
void StateProbe::RegisterProperties(RTTIPropertyManager* m)
{
    // Registration makes Value known to the RTTI serialization. Without it neither ComponentRecord
    // nor a capture would carry the number, and the restored values could not be told apart.
    m->AddIntProperty("Value", &StateProbe::Value, 0, nullptr, "The kept number");
}

namespace
{
char* OwnedText(const char* text)
{
    // Starts as null so that Assign finds no earlier text to replace. The copy belongs to whoever
    // receives the returned pointer.
    char* copy = nullptr;
    RTTIOwnedText::Assign(copy, text);
    return copy;
}

// Puts the two numbers in the first and last of sixteen bytes and leaves the rest zero. Templates
// use 0xC0 as the first byte and component probes 0xE0, which keeps them apart from the small
// numbers the tests give to entities.
SimpleGUID Guid(uint8_t first, uint8_t last)
{
    SimpleGUID guid;
    uint8_t bytes[16] = {};
    bytes[0] = first;
    bytes[15] = last;
    std::memcpy(&guid, bytes, sizeof(bytes));
    return guid;
}

class GlobalStateEntitiesTest : public LocationTest::SceneFixture
{
protected:
    // The base fixture is set up first because CharacterTemplate comes from it. The GUIDs must be
    // set before Register, which copies them into the stubs. Both templates are marked savable so
    // that entities made from them are captured.
    void SetUp() override
    {
        SceneFixture::SetUp();
        CharacterTemplate.GUID = Guid(0xC0, 1);
        CharacterTemplate.Savable = true;
        OtherTemplate.SetName("Chars/Other");
        OtherTemplate.GUID = Guid(0xC0, 2);
        OtherTemplate.Savable = true;
        Register(CharacterStub, CharacterTemplate);
        Register(OtherStub, OtherTemplate);
    }
    void TearDown() override
    {
        // The index holds the addresses of stubs that are members of this fixture, so they must
        // leave it before the fixture is destroyed. Their template pointers are cleared too, since
        // the templates are fixture members and not the stubs' own.
        for (EntityTemplateStub* stub : {&CharacterStub, &OtherStub})
        {
            gTemplateManager.RemoveStubFromGUIDIndex(stub);
            stub->Template = nullptr;
        }
        SceneFixture::TearDown();
    }
    // The GUID has to be in the stub before it enters the index, which finds stubs by it. This is
    // how a restore gets from a record's TemplateGUID to a template.
    static void Register(EntityTemplateStub& stub, EntityTemplate& t)
    {
        stub.GUID = t.GUID;
        stub.Template = &t;
        gTemplateManager.AddStubToGUIDIndex(&stub);
    }

    // A null template means CharacterTemplate. The cast is unchecked, so a template passed here
    // must create an OstrakGameEntity.
    OstrakGameEntity* Character(const char* name, float x, const SimpleGUID& guid, OstrakGameEntityTemplate* t = nullptr)
    {
        OstrakGameEntity* entity = static_cast<OstrakGameEntity*>(
            gEntityManager.CreateEntity(t ? t : &CharacterTemplate, nullptr, Matrix::ONE, 0));
        entity->SetName(name);
        entity->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
        entity->SetGUID(guid);
        return entity;
    }
    // A character whose components keep the values given (0: a component
    // that keeps nothing).
    OstrakGameEntity* WithComponents(const char* name, const std::vector<int>& values,
                                     const char* childAt = nullptr, int childIndex = -1)
    {
        // Each entity made here gets the same GUID, so a test that finds its entity through a
        // container should have only one of them alive.
        OstrakGameEntity* entity = Character(name, 0.0f, Guid(0xE0, 0x77));
        for (int i = 0; i < int(values.size()); ++i)
        {
            StateProbeConfig* config = new StateProbeConfig();
            config->Keeps = values[size_t(i)] != 0;
            if (i == childIndex)
                config->PoseAs = childAt;
            entity->AdditionalComponents.Add(config);
        }
        // Init stands between the two loops because the configs must be in place before the
        // components are built from them, and the values can only be written to components that
        // exist.
        entity->Init();
        for (int i = 0; i < int(values.size()); ++i)
            Probe(entity, i)->Value = values[size_t(i)];
        return entity;
    }
    // The index matches the order of the configs in WithComponents, which holds as long as the
    // entity has no other components ahead of them. The cast is unchecked.
    static StateProbe* Probe(OstrakGameEntity* entity, int index)
    {
        return static_cast<StateProbe*>(entity->GetHost().GetComponent(index));
    }
    // Serializes twice: the call with a null buffer only returns the size, and the second writes
    // into a buffer of exactly that size. ClassName is left at its default, as in a real capture.
    static OstrakGameStateCompomenetState ComponentRecord(int32_t value)
    {
        StateProbe probe;
        probe.Value = value;
        OstrakGameStateCompomenetState record;
        record.StateData.Resize(int(probe.SolidSerialize(nullptr, 1)));
        probe.SolidSerialize(reinterpret_cast<char*>(record.StateData.GetData()), 1);
        return record;
    }

    OstrakGameEntityTemplate OtherTemplate;
    EntityTemplateStub CharacterStub;
    EntityTemplateStub OtherStub;
    OstrakGameStateEntityContainer Container;
};
}  // namespace

// Each recorded entity meets a different fate before the restore: Alpha is reused in place, Beta
// is created again, and Gamma is replaced because its template differs. Delta has no record and is
// removed.
TEST_F(GlobalStateEntitiesTest, RestoreRebuildsTheSceneFromTheRecords)
{
    const SimpleGUID alpha = Guid(1, 1), beta = Guid(2, 2), gamma = Guid(3, 3), away = Guid(4, 4);
    OstrakGameEntity* a = Character("Alpha", 5.0f, alpha);
    OstrakGameEntity* b = Character("Beta", 6.0f, beta);
    Character("Gamma", 7.0f, gamma);

    // A record of a dweller away scavenging survives captures.
    OstrakGameStateEntityState awayRecord;
    awayRecord.GUID = away;
    awayRecord.TemplateGUID = CharacterTemplate.GUID;
    awayRecord.Flags = OstrakGameStateEntityState::FLAG_SCAVENGING;
    // Added before the first capture, so it stays at index 0 and the three live characters follow
    // it, giving four records.
    Container.Entitites.Add(awayRecord);

    gOstrakGlobalState.SaveEntityStates(Container);
    EXPECT_FALSE(Container.Empty);
    ASSERT_EQ(Container.Entitites.Size(), 4);
    EXPECT_EQ(Container.Entitites[0].GUID, away);
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_GT(Container.Entitites[i].StateData.Size(), 0);
        EXPECT_EQ(Container.Entitites[i].TemplateGUID, CharacterTemplate.GUID);
    }

    // The scene changes: Alpha moves, Beta goes, Gamma is now of another
    // template, Delta is new.
    a->SetGlobalPosition(Vector(50.0f, 0.0f, 0.0f, 1.0f));
    b->DeleteMe();
    // The old Gamma has to go before another entity takes over its GUID.
    gEntityManager.FindEntityByGUID(gamma)->DeleteMe();
    Character("Gamma", 7.0f, gamma, &OtherTemplate);
    // The restore deletes Delta, so a raw pointer would dangle; the safe pointer reads null once
    // the entity is gone.
    SafePointer<Entity> delta(Character("Delta", 8.0f, Guid(5, 5)));

    testing::internal::CaptureStderr();
    gOstrakGlobalState.RestoreEntities(Container);
    testing::internal::GetCapturedStderr();

    // GUID and template both match, so the same object is kept and only its state is put back: x
    // goes from 50 to the recorded 5.
    EXPECT_EQ(gEntityManager.FindEntityByGUID(alpha), a);
    EXPECT_FLOAT_EQ(a->GetGlobalPosition().x, 5.0f);
    Entity* beta2 = gEntityManager.FindEntityByGUID(beta);
    ASSERT_NE(beta2, nullptr);
    EXPECT_EQ(beta2->GetTemplate(), &CharacterTemplate);
    EXPECT_FLOAT_EQ(beta2->GetGlobalPosition().x, 6.0f);
    Entity* gamma2 = gEntityManager.FindEntityByGUID(gamma);
    ASSERT_NE(gamma2, nullptr);
    EXPECT_EQ(gamma2->GetTemplate(), &CharacterTemplate);
    EXPECT_EQ(delta.Get(), nullptr);
    // The flagged record creates no entity, yet it stays in the container, so the size is still
    // four.
    EXPECT_EQ(gEntityManager.FindEntityByGUID(away), nullptr);
    EXPECT_EQ(Container.Entitites.Size(), 4);

    // A recapture keeps the away record and records each entity once.
    gOstrakGlobalState.SaveEntityStates(Container);
    // One away record plus three fresh ones. Had the capture kept the old records of live entities
    // as well, there would be seven.
    ASSERT_EQ(Container.Entitites.Size(), 4);
    EXPECT_EQ(Container.Entitites[0].GUID, away);
    EXPECT_EQ(Container.Entitites[0].Flags, OstrakGameStateEntityState::FLAG_SCAVENGING);
}

// The records come in the order the entities were made, not by the ids they
// took over from entities gone before, so a scene rebuilt from them (its
// entities made in record order, whatever ids are free) records alike.
TEST_F(GlobalStateEntitiesTest, RecordsFollowTheEntitiesAgeNotTheIdsTheyReuse)
{
    const SimpleGUID older = Guid(1, 1), newer = Guid(2, 2);
    OstrakGameEntity* gone = Character("Gone", 0.0f, Guid(9, 9));
    // Read before the entity is destroyed. Older is made while Gone still holds this id, so only
    // Newer can take it. With ids 4 for Gone and 5 for Older, Newer gets 4: sorting by id would
    // put Newer first, sorting by age puts Older first.
    const uint32_t freed = gone->GetReusableId();
    Character("Older", 1.0f, older);
    gEntityManager.DestroyEntity(gone);
    OstrakGameEntity* second = Character("Newer", 2.0f, newer);
    ASSERT_EQ(second->GetReusableId(), freed);

    auto order = [](const OstrakGameStateEntityContainer& container) {
        std::vector<SimpleGUID> guids;
        for (const OstrakGameStateEntityState& record : container.Entitites)
            guids.push_back(record.GUID);
        return guids;
    };
    gOstrakGlobalState.SaveEntityStates(Container);
    const std::vector<SimpleGUID> saved = order(Container);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], older);
    EXPECT_EQ(saved[1], newer);

    // Rebuilt from the records after the ids were freed in another order
    // (the older entity now takes the higher id). The ids the two hold
    // depend on what earlier tests left free: the lower is freed first, so
    // the higher is taken first, by the older record's entity.
    SafePointer<Entity> stray(Character("Stray", 3.0f, Guid(8, 8)));
    Entity* lower = gEntityManager.FindEntityByGUID(newer);
    Entity* higher = gEntityManager.FindEntityByGUID(older);
    if (lower->GetReusableId() > higher->GetReusableId())
        std::swap(lower, higher);
    // With ids 4 and 5, 4 is freed and then 5, so the first entity rebuilt, Older, takes 5 and
    // Newer takes 4.
    gEntityManager.DestroyEntity(lower);
    gEntityManager.DestroyEntity(higher);
    OstrakGameStateEntityContainer copy = Container;
    TestSupport::Stderr([&] { gOstrakGlobalState.RestoreEntities(copy); });
    ASSERT_NE(gEntityManager.FindEntityByGUID(older), nullptr);
    ASSERT_NE(gEntityManager.FindEntityByGUID(newer), nullptr);
    if (Entity* left = stray.Get())  // not among the records: on its way out
        gEntityManager.DestroyEntity(left);
    // Confirms that id order is now the reverse of record order. Otherwise the last check would
    // also pass for a capture that sorts by id.
    EXPECT_GT(gEntityManager.FindEntityByGUID(older)->GetReusableId(),
              gEntityManager.FindEntityByGUID(newer)->GetReusableId());
    gOstrakGlobalState.SaveEntityStates(copy);
    EXPECT_EQ(order(copy), saved);
}

TEST_F(GlobalStateEntitiesTest, AnEmptyContainerOrAMissingTemplateChangesLittle)
{
    SafePointer<Entity> a(Character("Alpha", 5.0f, Guid(1, 1)));
    // The container's Empty flag is still set, so the restore does nothing. Without that check
    // Alpha, which has no record, would be removed as surplus.
    gOstrakGlobalState.RestoreEntities(Container);  // never captured
    EXPECT_NE(a.Get(), nullptr);

    OstrakGameStateEntityState lost;
    lost.GUID = Guid(9, 9);
    lost.TemplateGUID = Guid(0xEE, 0xEE);
    Container.Entitites.Add(lost);
    // SaveEntityStates normally clears this flag. The record was added by hand, so it is cleared
    // by hand to make the restore treat the container as captured.
    Container.Empty = false;
    testing::internal::CaptureStderr();
    gOstrakGlobalState.RestoreEntities(Container);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Unable to find template by guid"), std::string::npos) << log;
    EXPECT_EQ(gEntityManager.FindEntityByGUID(Guid(9, 9)), nullptr);
    EXPECT_EQ(a.Get(), nullptr);  // unrecorded
}

TEST_F(GlobalStateEntitiesTest, UnreadableStateDataLeavesTheEntityAsLoaded)
{
    OstrakGameEntity* a = Character("Alpha", 5.0f, Guid(1, 1));
    gOstrakGlobalState.SaveEntityStates(Container);
    ASSERT_EQ(Container.Entitites.Size(), 1);
    DynArray<uint8_t>& data = Container.Entitites[0].StateData;
    data.Resize(data.Size() / 2);  // cut in the middle
    // The record was taken at x = 5, so a position still at 50 after the restore shows that
    // nothing of the cut data reached it. The entity itself is matched by GUID and template and is
    // therefore kept.
    a->SetGlobalPosition(Vector(50.0f, 0.0f, 0.0f, 1.0f));
    testing::internal::CaptureStderr();
    gOstrakGlobalState.RestoreEntities(Container);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("could not be read"), std::string::npos) << log;
    EXPECT_EQ(gEntityManager.FindEntityByGUID(Guid(1, 1)), a);
    EXPECT_FLOAT_EQ(a->GetGlobalPosition().x, 50.0f);
}

TEST_F(GlobalStateEntitiesTest, ComponentRecordsGoToStateKeepingComponentsInOrder)
{
    // In the fourth case two records meet three components: 10 goes to the first, the child is
    // passed over and keeps 2, and 30 goes to the third. In the fifth the child is treated like
    // the others and takes 20, while 30 and 40 are left over.
    const struct
    {
        std::vector<int> loaded;     // 0: keeps no state
        std::vector<int> records;
        const char* child;           // class name of the component at childIndex
        int childIndex;
        std::vector<int> expected;
        bool ignoreLine;
    } cases[] = {
        {{1, 2, 3}, {10, 20, 30, 40}, nullptr, -1, {10, 20, 30}, false},
        {{1, 2, 3}, {10, 20}, nullptr, -1, {10, 20, 3}, false},
        {{1, 0, 3}, {10, 30}, nullptr, -1, {10, 0, 30}, false},
        // A child component added since the records were written.
        {{1, 2, 3}, {10, 30}, "OstrakChildComponent", 1, {10, 2, 30}, true},
        // Twice as many records as components: the child takes its own.
        {{1, 2}, {10, 20, 30, 40}, "OstrakChildPlayComponent", 1, {10, 20}, false},
    };
    for (const auto& c : cases)
    {
        OstrakGameEntity* entity = WithComponents("Probe", c.loaded, c.child, c.childIndex);
        OstrakGameStateEntityState record;
        for (int value : c.records)
            record.ComponentData.Add(ComponentRecord(value));
        testing::internal::CaptureStderr();
        gOstrakGlobalState.RestoreComponentStates(record, entity);
        const std::string log = testing::internal::GetCapturedStderr();
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(Probe(entity, int(i))->Value, c.expected[i]) << "component " << i;
        // Without a child name the search is for the bare prefix, so those cases also fail if any
        // component at all is reported as ignored.
        EXPECT_EQ(log.find(std::string("! ignore ") + (c.child ? c.child : "")) != std::string::npos, c.ignoreLine)
            << log;
        entity->DeleteMe();
    }
}

TEST_F(GlobalStateEntitiesTest, AtMost1023ComponentRecordsAreUsed)
{
    // The loaded value 1 makes every component keep state, so record i, holding 1000 + i, would go
    // to component i. Index 1022 is the last one served and gets 2022; from index 1023 on the
    // value stays 1.
    std::vector<int> loaded(1100, 1);
    OstrakGameEntity* entity = WithComponents("Many", loaded);
    OstrakGameStateEntityState record;
    for (int i = 0; i < 1100; ++i)
        record.ComponentData.Add(ComponentRecord(1000 + i));
    testing::internal::CaptureStderr();
    gOstrakGlobalState.RestoreComponentStates(record, entity);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("the first 1023 are used"), std::string::npos) << log;
    EXPECT_EQ(Probe(entity, 0)->Value, 1000);
    EXPECT_EQ(Probe(entity, 1022)->Value, 2022);
    EXPECT_EQ(Probe(entity, 1023)->Value, 1);
    EXPECT_EQ(Probe(entity, 1099)->Value, 1);
}

TEST_F(GlobalStateEntitiesTest, CaptureAndContainerRestoreCarryComponentStates)
{
    OstrakGameEntity* entity = WithComponents("Keeper", {5, 0, 7});
    gOstrakGlobalState.SaveEntityStates(Container);
    ASSERT_EQ(Container.Entitites.Size(), 1);
    // The component that keeps nothing leaves no gap: record 0 belongs to component 0 and record 1
    // to component 2. The records hold no class name, so their order alone ties them to
    // components.
    ASSERT_EQ(Container.Entitites[0].ComponentData.Size(), 2);
    EXPECT_TRUE(Container.Entitites[0].ComponentData[0].ClassName.IsEmpty());
    Probe(entity, 0)->Value = 50;
    Probe(entity, 2)->Value = 70;
    gOstrakGlobalState.RestoreContainerComponentStates(Container);
    EXPECT_EQ(Probe(entity, 0)->Value, 5);
    EXPECT_EQ(Probe(entity, 2)->Value, 7);

    // Unreadable component data leaves that component as loaded.
    Container.Entitites[0].ComponentData[1].StateData.Resize(1);
    Probe(entity, 0)->Value = 50;
    Probe(entity, 2)->Value = 70;
    testing::internal::CaptureStderr();
    gOstrakGlobalState.RestoreContainerComponentStates(Container);
    const std::string log = testing::internal::GetCapturedStderr();
    // A failed record affects only its own component: the first still returns to 5, while the
    // third stays at 70.
    EXPECT_EQ(Probe(entity, 0)->Value, 5);
    EXPECT_EQ(Probe(entity, 2)->Value, 70);
    EXPECT_NE(log.find("could not be read"), std::string::npos) << log;
}

TEST_F(GlobalStateEntitiesTest, SceneSetupsKeepTheSelectedGroupOnly)
{
    EntityLayerSystem* layers = gEntityManager.GetLayerSystem();
    ASSERT_NE(layers, nullptr);
    EntityLayerGroup* parent = new EntityLayerGroup();
    parent->Name = OwnedText("Setups");
    layers->Root.Children.Add(parent);
    // Poor's layer gets id 200 and Rich's 201, the numbers passed to SetLayer below. Plain is put
    // on neither, so no selection may touch it.
    uint8_t id = 200;
    for (const char* name : {"Poor", "Rich"})
    {
        EntityLayerGroup* group = new EntityLayerGroup();
        group->Name = OwnedText(name);
        EntityLayer* layer = new EntityLayer();
        layer->Name = OwnedText(name);
        layer->SetId(id++);
        group->AddLayer(layer);
        parent->Children.Add(group);
    }
    OstrakGameEntity* poor = Character("PoorChair", 1.0f, Guid(1, 1));
    poor->SetLayer(uint8_t(200));
    OstrakGameEntity* rich = Character("RichChair", 2.0f, Guid(2, 2));
    rich->SetLayer(uint8_t(201));
    OstrakGameEntity* plain = Character("Plain", 3.0f, Guid(3, 3));
    gOstrakGlobalState.SaveEntityStates(Container);
    ASSERT_EQ(Container.Entitites.Size(), 3);

    // Without a parent group nothing is selected away.
    testing::internal::CaptureStderr();
    gOstrakGlobalState.ApplySceneSetupLayers(Container, false);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("WARNING! Scene Setups parent group [] not found - scene setups disabled"), std::string::npos)
        << log;

    gOstrakScene->SetSceneSetupParentGroupName(NameString("Setups"));
    gOstrakScene->AddSetupLayerGroupName(NameString("Rich"));
    // The selection deletes this entity, so its end is checked through a safe pointer and not
    // through poor.
    SafePointer<Entity> poorAlive(poor);
    testing::internal::CaptureStderr();
    // With false, entities of the setups not chosen are deleted and their records move to
    // DisabledEntities, so three records become two plus one disabled.
    gOstrakGlobalState.ApplySceneSetupLayers(Container, false);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\tSETUP SYSTEM:: Rich"), std::string::npos) << log;
    EXPECT_EQ(poorAlive.Get(), nullptr);
    EXPECT_EQ(gEntityManager.FindEntityByGUID(Guid(2, 2)), rich);
    EXPECT_EQ(gEntityManager.FindEntityByGUID(Guid(3, 3)), plain);
    ASSERT_EQ(Container.DisabledEntities.Size(), 1);
    EXPECT_EQ(Container.DisabledEntities[0].GUID, Guid(1, 1));
    EXPECT_EQ(Container.Entitites.Size(), 2);

    // The next restore takes the disabled record back and, with no "Home"
    // in the scene, selects again.
    testing::internal::CaptureStderr();
    gOstrakGlobalState.RestoreEntities(Container);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gEntityManager.FindEntityByGUID(Guid(1, 1)), nullptr);
    // Still one: the record was moved back and then out again, not added a second time.
    EXPECT_EQ(Container.DisabledEntities.Size(), 1);

    // Enabled, the other setups' layers are hidden instead.
    Character("PoorChair", 1.0f, Guid(1, 1))->SetLayer(uint8_t(200));
    gOstrakGlobalState.ApplySceneSetupLayers(Container, true);
    // The table is indexed by layer id minus one, so 199 is Poor's layer and 200 is Rich's.
    EXPECT_FALSE(EntityLayer::LayersById[199]->VisibleInGame);
    EXPECT_TRUE(EntityLayer::LayersById[200]->VisibleInGame);
    EXPECT_NE(gEntityManager.FindEntityByGUID(Guid(1, 1)), nullptr);
}

TEST_F(GlobalStateEntitiesTest, ADeadDwellerLeavesTheHomeRecordsAndTheReturnTable)
{
    OstrakGameEntity* dweller = Character("Marta", 1.0f, Guid(7, 7));
    Character("Tom", 2.0f, Guid(8, 8));
    gOstrakGlobalState.SaveHomeEntities();
    OstrakGameStateEntityState* marta = gOstrakGlobalState.GetEntityState(gOstrakGlobalState.HomeEntities, Guid(7, 7));
    ASSERT_NE(marta, nullptr);
    marta->Flags = OstrakGameStateEntityState::FLAG_SCAVENGING;
    // Copied first because marta points into the array that Add may reallocate. The pointer must
    // not be used after the Add for the same reason.
    OstrakGameStateEntityState copy = *marta;
    gOstrakGlobalState.HomeEntities.Entitites.Add(copy);  // a stray second record of the same GUID
    gOstrakScavengeReturnSystem.RegisterScavenger(dweller);
    ASSERT_TRUE(gOstrakScavengeReturnSystem.IsScavenging(Guid(7, 7)));

    gOstrakGlobalState.OnDwellerDied(dweller);
    EXPECT_FALSE(gOstrakScavengeReturnSystem.IsScavenging(Guid(7, 7)));
    // Both of Marta's records must go, not just the first found, which leaves Tom's out of three.
    // The scavenging flag, which lets a record outlast captures, does not protect it here.
    ASSERT_EQ(gOstrakGlobalState.HomeEntities.Entitites.Size(), 1);
    EXPECT_EQ(gOstrakGlobalState.HomeEntities.Entitites[0].GUID, Guid(8, 8));
    // The return table is global and outlives the fixture, so it is emptied to keep entries from
    // reaching later tests.
    gOstrakScavengeReturnSystem.Clear();
}
