/*
 * Drives the global entity manager through creation, destruction, the entity limit, lookups by
 * name, GUID and multiplayer id, entity sets and scene changes. The tests make entities with the
 * fixture's Make helper and read the results back from gEntityManager, so live counts are compared
 * with a baseline or with the lone scene root. Steps that report something run inside StderrOf,
 * which hands back the printed text to be searched, and ExpectedAssertions lists the assertion
 * texts a test provokes on purpose. Entities with the multiplayer authority role also pass through
 * gGame: their initialisation, tear-off and destruction finish when ProcessDelayedEntities runs.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Core/SafePointer.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntitySet.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Scene/SceneEntity.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Builds parent -> {a -> {a1, a2}, b}: five entities.
Entity* BuildFamily(EntitySceneTest& test)
{
    // A parent has to exist before its children, since it is passed to their Make call. Only the
    // top entity is returned; callers reach the others by name or through the live count.
    Entity* parent = test.Make("Parent");
    Entity* a = test.Make("A", parent);
    test.Make("A1", a);
    test.Make("A2", a);
    test.Make("B", parent);
    return parent;
}
}  // namespace

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class EntityManagerTest : public EntitySceneTest
{
};

TEST_F(EntityManagerTest, CreatesEntitiesWithIdentityUnderTheRoot)
{
    // The scene root is already live here, so the test checks the growth by two and not an
    // absolute count.
    const uint32_t before = gEntityManager.GetLiveEntityCount();
    Entity* a = Make("Crate", nullptr, TranslationMatrix(1, 2, 3));
    Entity* b = Make(nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before + 2);
    EXPECT_EQ(a->GetParent(), gEntityManager.GetRootEntity());
    EXPECT_EQ(a->GetTemplate(), &Template);
    // Both entities come from the fixture's Template, the nameless one included, so it counts two
    // references.
    EXPECT_EQ(Template.GetEntityReferenceCount(), 2);
    EXPECT_FALSE(a->GetGUID().IsZero());
    EXPECT_NE(a->GetGUID(), b->GetGUID());
    EXPECT_NE(a->GetReusableId(), b->GetReusableId());
    // Only the range is checked: the random id has to fit in 15 bits, 0 to 32767.
    EXPECT_LT(a->GetRandomId(), 32768u);
    EXPECT_EQ(a->GetGlobalPosition(), Vector(1, 2, 3, 1));
    EXPECT_EQ(a->GetLayer(), 1);
    EXPECT_TRUE(a->IsVisibleInGame());
    EXPECT_STREQ(a->GetLuaClassName(), "Entity");
    // The template's path is props/Crate, as the authority test's error text shows; this name is
    // the part after the slash.
    EXPECT_STREQ(a->GetTemplateName(), "Crate");

    // No GUID is generated for scene entities, which read their own.
    Entity* quiet = Make(nullptr, nullptr, Matrix::ONE, ENTITYCREATION_NOGUIDGENERATION);
    EXPECT_TRUE(quiet->GetGUID().IsZero());

    // Layers: the entity takes the active layer; a hidden layer hides it in game.
    EntityLayerSystem* layers = gEntityManager.GetLayerSystem();
    ASSERT_NE(layers, nullptr);
    // The layer is hidden by name and the change reaches entities already on it, so the next check
    // needs no update of the entity.
    EntityLayer* hidden = layers->HideLayerInGame("Default", true);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(a->IsVisibleInGame());
    // Moving to layer 0 does not bring the entity back into view in game.
    a->SetLayer(static_cast<uint8_t>(0));
    EXPECT_FALSE(a->IsVisibleInGame());
    a->AssignCurrentLayer();
    EXPECT_EQ(a->GetLayer(), layers->ActiveLayerId);

    // Flags raised and cleared.
    a->RaiseFlags(ENTITYFLAG_SELECTED | ENTITYFLAG_POSTFSE, false);
    // CheckFlag returns the matching bits, not a bool: three flags are asked for, two are set, and
    // those two come back.
    EXPECT_EQ(a->CheckFlag(ENTITYFLAG_SELECTED | ENTITYFLAG_POSTFSE | ENTITYFLAG_HIDDEN),
              ENTITYFLAG_SELECTED | ENTITYFLAG_POSTFSE);
    // Selection also shows in the enforced rendering flags. The result is masked because other
    // bits may be set there.
    EXPECT_EQ(a->GetEnforcedRenderingFlags() & ENTITYRENDERFLAG_SELECTED, ENTITYRENDERFLAG_SELECTED);
    a->ClearFlags(ENTITYFLAG_SELECTED, false);
    EXPECT_EQ(a->GetEnforcedRenderingFlags() & ENTITYRENDERFLAG_SELECTED, 0u);
}

TEST_F(EntityManagerTest, DestroyingAParentDestroysItsSubtree)
{
    Entity* parent = BuildFamily(*this);
    Entity* survivor = Make("Survivor");
    // Taken once all of the test's entities exist, so the later difference of 5 is the family
    // alone.
    const uint32_t before = gEntityManager.GetLiveEntityCount();
    // Safe pointers read null once their entity is gone, so the members can be checked afterwards
    // without touching freed memory.
    std::vector<SafePointer<Entity>> family;
    for (const char* name : {"Parent", "A", "A1", "A2", "B"})
        family.emplace_back(gEntityManager.FindEntityByName(name));
    // Index 2 is A1 in the name list above. Its GUID is copied now because the entity cannot be
    // asked after the destruction.
    const SimpleGUID a1 = family[2].Get()->GetGUID();

    gEntityManager.DestroyEntity(parent);
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before - 5);
    for (const SafePointer<Entity>& member : family)
        EXPECT_EQ(member.Get(), nullptr);
    // A1 is a grandchild of the destroyed entity, so these two lookups show that both indexes are
    // cleared below the first level too.
    EXPECT_EQ(gEntityManager.FindEntityByName("A1"), nullptr);
    EXPECT_EQ(gEntityManager.FindEntityByGUID(a1), nullptr);
    EXPECT_EQ(gEntityManager.FindEntityByName("Survivor"), survivor);
    // Survivor is the one child left under the root.
    EXPECT_EQ(gEntityManager.GetRootEntity()->GetChildrenCount(), 1);
    // Passing null is allowed; the test only needs the call to return.
    gEntityManager.DestroyEntity(nullptr);
}

TEST_F(EntityManagerTest, DeleteChildrenLeavesTheParentAlone)
{
    Entity* parent = BuildFamily(*this);
    const uint32_t before = gEntityManager.GetLiveEntityCount();
    parent->DeleteChildren();
    EXPECT_EQ(parent->GetChildrenCount(), 0);
    // A and B go, and A1 and A2 go with A: four of the five entities, with the parent still live.
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before - 4);
}

TEST_F(EntityManagerTest, RefusesTheEntityPastTheLimitUntilOneIsDestroyed)
{
    // Far outside the world box: no grid cells to fill.
    const Matrix away = TranslationMatrix(1e6f, 0, 1e6f);
    const uint32_t start = gEntityManager.GetLiveEntityCount();
    // The loop below counts from this value up to the limit. With the root as the single live
    // entity it makes 32767 more, which fills all 32768 places.
    ASSERT_EQ(start, 1u) << "only the scene root may be live";
    Entity* last = nullptr;
    // The assignment inside the assertion keeps the newest entity in last and stops the loop at
    // the first failure. Skipping GUID generation spares that work for thousands of entities.
    for (uint32_t i = start; i < EntityManager::MAX_ENTITIES; ++i)
        ASSERT_NE(last = Make(nullptr, nullptr, away, ENTITYCREATION_NOGUIDGENERATION), nullptr);
    // Starts as a non-null value that is never dereferenced, so the null check below proves that
    // Make itself returned null.
    Entity* refused = reinterpret_cast<Entity*>(1);
    const std::string err = StderrOf([&] { refused = Make(nullptr, nullptr, away); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(err.find("Too many entities! Current limit: 32768"), std::string::npos) << err;
    // Even with every place taken, the reusable id stays under the limit.
    EXPECT_LT(last->GetReusableId(), 32768u);

    // Freeing a single place is enough for the next creation to succeed, so a refusal leaves no
    // lasting state behind.
    gEntityManager.DestroyEntity(last);
    EXPECT_NE(Make(nullptr, nullptr, away), nullptr);
}

TEST_F(EntityManagerTest, NewSceneLeavesOnlyTheRoot)
{
    BuildFamily(*this);
    Make("Other");
    // NewScene prints LiveEntityCount when entities outlive the old scene. Finding no such text
    // means that the family and Other were all destroyed with it.
    const std::string err = StderrOf([] { gEntityManager.NewScene(); });
    EXPECT_EQ(err.find("LiveEntityCount"), std::string::npos) << err;
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), 1u);
    // Fetched after NewScene, since the old scene's root must not be used any more.
    Entity* root = gEntityManager.GetRootEntity();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetNameText(), "SCENE ROOT");
    EXPECT_EQ(gEntityManager.FindEntityByName("scene root"), root);
    // The root is itself in the name index, so an otherwise empty scene has one named entity.
    EXPECT_EQ(gEntityManager.GetNamedEntityCount(), 1);
    EXPECT_EQ(gEntityManager.FindEntityByName("Other"), nullptr);
    // The root is never re-parented.
    root->SetParent(Make("X"));
    // X was created under the root, so accepting it as the root's parent would have closed a loop
    // in the tree.
    EXPECT_EQ(root->GetParent(), nullptr);
}

TEST_F(EntityManagerTest, NewSceneReportsAnEntityOutsideTheScene)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"LiveEntityCount==0"};
    // Made with new and not through the manager, so it hangs under no scene root and NewScene does
    // not destroy it, yet it counts as live.
    Entity* stray = new Entity();
    stray->SetName("Stray");
    const std::string err = StderrOf([] { gEntityManager.NewScene(); });
    // The report gives the number of leftovers and the name of the first, which is why the stray
    // was named.
    EXPECT_NE(err.find("LiveEntityCount: 1, First: Stray"), std::string::npos) << err;
    // The count is not reset: the stray is still live.
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), 2u);
    // The new scene's index no longer lists it; put it back so it can go.
    gEntityManager.AddToNameIndex(stray);
    // Destroying the stray takes it out of the live count, which leaves the new root alone.
    stray->Destroy();
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), 1u);
}

TEST_F(EntityManagerTest, NamesAreFoundIgnoringCaseFirstOfEqualsFirst)
{
    // The order of creation matters: first and second are equal when case is ignored, and the
    // older one has to win for either spelling.
    Entity* first = Make("Crate");
    Entity* second = Make("CRATE");
    Entity* other = Make("Crates");
    EXPECT_EQ(gEntityManager.FindEntityByName("crate"), first);
    EXPECT_EQ(gEntityManager.FindEntityByName("CRATE"), first);
    EXPECT_EQ(gEntityManager.FindEntityByName("cRaTeS"), other);
    // A prefix is no match; the whole name has to be equal.
    EXPECT_EQ(gEntityManager.FindEntityByName("Crat"), nullptr);
    EXPECT_EQ(gEntityManager.FindEntityByName(nullptr), nullptr);

    // Equal texts only, compared with case.
    DynArray<Entity*> found;
    gEntityManager.FindEntitiesContainingName("CRATE", found);
    // CRATE matches second alone. The lookup that ignores case would have accepted first as well.
    ASSERT_EQ(found.Size(), 1);
    EXPECT_EQ(found[0], second);
    // Emptied so that a size of zero below means that this search added nothing.
    found.Clear();
    gEntityManager.FindEntitiesContainingName("Cra", found);
    EXPECT_EQ(found.Size(), 0);

    // Renames re-index; an empty name leaves the index.
    first->SetName("Barrel");
    // Once first has left the crate entries, second moves up and is found under the same name.
    EXPECT_EQ(gEntityManager.FindEntityByName("crate"), second);
    EXPECT_EQ(gEntityManager.FindEntityByName("barrel"), first);
    second->SetName("");
    // Crates still exists but is a different name, so nothing is left to find under crate.
    EXPECT_EQ(gEntityManager.FindEntityByName("crate"), nullptr);
    EXPECT_TRUE(second->GetName().IsEmpty());

    // A destroyed entity leaves the index.
    gEntityManager.DestroyEntity(first);
    EXPECT_EQ(gEntityManager.FindEntityByName("Barrel"), nullptr);
}

TEST_F(EntityManagerTest, GUIDLookupsFollowSetGUIDAndDestruction)
{
    Entity* a = Make("A");
    Entity* b = Make("B");
    // A copy is needed, because SetGUID below replaces the value held by the entity.
    const SimpleGUID old = a->GetGUID();
    SimpleGUID fresh;
    ASSERT_TRUE(fresh.FromString("12345678-9ABC-4DEF-8123-456789ABCDEF"));
    EXPECT_EQ(gEntityManager.FindEntityByGUID(old), a);
    // One call has to do both halves of the change: remove the old key from the index and file the
    // entity under the new one.
    a->SetGUID(fresh);
    EXPECT_EQ(gEntityManager.FindEntityByGUID(old), nullptr);
    EXPECT_EQ(gEntityManager.FindEntityByGUID(fresh), a);
    // A zero GUID stands for having none, so the entity drops out of the index while it stays
    // alive.
    a->SetGUID(SimpleGUID());
    EXPECT_EQ(gEntityManager.FindEntityByGUID(fresh), nullptr);
    // Copied before the destruction, for use as the key of the lookup that must fail.
    const SimpleGUID bGuid = b->GetGUID();
    gEntityManager.DestroyEntity(b);
    EXPECT_EQ(gEntityManager.FindEntityByGUID(bGuid), nullptr);
}

TEST_F(EntityManagerTest, MultiplayerIdsIndexEntities)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "false && \"Entity already in lookup\"",
        "mid < NULL_ENTITY_MULTIPLAYER_ID && EntitiesByMID[mid]",
        "validMID"};
    // The numbering starts from an empty table, whatever ids the sessions
    // of earlier tests in this process left allocated.
    gEntityManager.ClearMultiplayerIds();
    Entity* a = Make("A");
    Entity* b = Make("B");
    const uint32_t id = gEntityManager.AllocateDynamicMultiplayerId();
    // Dynamic ids count up from 0 in an empty table, so the next call gives 1.
    EXPECT_EQ(id, 0u);
    a->SetMultiplayerId(id);
    EXPECT_EQ(gEntityManager.GetEntityByMID(id), a);
    EXPECT_EQ(gEntityManager.AllocateDynamicMultiplayerId(), 1u);
    // Static ids come from a range of their own that begins at 3072; the two dynamic ids handed
    // out above do not shift it.
    EXPECT_EQ(gEntityManager.AllocateStaticMultiplayerId(), 3072u);

    // A second entity on the same id is reported and takes the slot.
    std::string err = StderrOf([&] { b->SetMultiplayerId(id); });
    EXPECT_NE(err.find("Entity already in lookup mid:0 newEntName:B oldEntName:A"), std::string::npos) << err;
    EXPECT_EQ(gEntityManager.GetEntityByMID(id), b);
    // Giving b the null id empties slot 0. Entity a still carries id 0 without being listed there,
    // which sets up the report further down.
    b->SetMultiplayerId(NULL_ENTITY_MULTIPLAYER_ID);
    // 4096 lies outside the valid ids, so the lookup asserts on validMID.
    err = StderrOf([&] { gEntityManager.GetEntityByMID(4096); });
    EXPECT_NE(err.find("validMID"), std::string::npos);

    // a's slot went to b: leaving it is reported.
    err = StderrOf([&] { a->SetMultiplayerId(7); });
    EXPECT_NE(err.find("EntitiesByMID[mid]"), std::string::npos);
    gEntityManager.DestroyEntity(a);
    // Despite the report, a did move to id 7, and its destruction has to clear that slot.
    EXPECT_EQ(gEntityManager.GetEntityByMID(7), nullptr);
    gEntityManager.FreeDynamicMultiplayerId(1);
    // Id 1 was handed out and then freed, so it comes back before the unused 2.
    EXPECT_EQ(gEntityManager.AllocateDynamicMultiplayerId(), 1u);
    gEntityManager.ClearMultiplayerIds();
    EXPECT_EQ(gEntityManager.GetDynamicIdCount(), 0u);
    // Clearing resets both ranges, so the static id allocated above no longer counts either.
    EXPECT_EQ(gEntityManager.GetStaticIdCount(), 0u);
}

TEST_F(EntityManagerTest, TheTemporaryBufferHasOneUserAtATime)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"!TemporaryEntityBufferReserved"};
    EntityListRecord* buffer = gEntityManager.ReserveTemporaryEntityBuffer();
    ASSERT_NE(buffer, nullptr);
    // Starts as the valid buffer, so the null seen below must come from the refused second
    // request.
    EntityListRecord* second = buffer;
    const std::string err = StderrOf([&] { second = gEntityManager.ReserveTemporaryEntityBuffer(); });
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(err.find("!TemporaryEntityBufferReserved"), std::string::npos);
    // A move while the buffer is held still reaches the whole subtree.
    Entity* parent = nullptr;
    Entity* child = nullptr;
    // The output is captured and dropped, as work done while the buffer is held may report it as
    // reserved.
    StderrOf([&] {
        parent = Make("P");
        child = Make("C", parent, TranslationMatrix(1, 0, 0));
        parent->SetLocalPosition(Vector(10, 0, 0, 1));
    });
    // The child's local offset of 1 is added to the parent's new position of 10.
    EXPECT_EQ(child->GetGlobalPosition(), Vector(11, 0, 0, 1));
    // The manager is shared by the tests, so the buffer has to be given back for the next user.
    gEntityManager.ReleaseTemporaryEntityBuffer();
}

TEST_F(EntityManagerTest, EntitySetsAreFoundByNameAndPruned)
{
    Entity* a = Make("A");
    EntitySet* named = gEntityManager.CreateEntitySet();
    named->SetName("Guards");
    // The set holds a safe pointer, so it does not keep the entity alive and its entry reads null
    // after the destruction.
    named->Entities.Add(SafePointer<Entity>(a));
    EntitySet* empty = gEntityManager.CreateEntitySet();
    EXPECT_FALSE(named->GUID.IsZero());
    // Set names are matched without regard to case, like entity names.
    EXPECT_EQ(gEntityManager.FindEntitySet("guards"), named);
    EXPECT_EQ(gEntityManager.FindEntitySet("Nobody"), nullptr);
    (void)empty;
    // Removes the set that has no entities and keeps the one that still refers to a.
    gEntityManager.PruneEntitySets();
    EXPECT_EQ(gEntityManager.GetEntitySetCount(), 1);
    gEntityManager.DestroyEntity(a);
    // The only member of the named set is gone, so the set now counts as empty and is removed too.
    gEntityManager.PruneEntitySets();
    EXPECT_EQ(gEntityManager.GetEntitySetCount(), 0);
}

TEST_F(EntityManagerTest, InGameCreationNamesAndInitialisesTheEntity)
{
    // Called directly and not through Make, which would supply a name. Here the name is built from
    // the template's name, an asterisk and a number.
    Entity* e = gEntityManager.CreateEntityInGame(&Template, nullptr, Matrix::ONE, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->GetNameText(), "Crate*1");
    std::string err = StderrOf([] { gEntityManager.CreateEntity("no/such/template", nullptr, Matrix::ONE, 0); });
    EXPECT_NE(err.find("Unable to find template: no/such/template"), std::string::npos) << err;
    SimpleGUID missing;
    // The text form starts with the last byte, so setting byte 15 to 0x42 prints as 42000000 at
    // the front.
    missing.Bytes[15] = 0x42;
    err = StderrOf([&] { gEntityManager.CreateEntityInGame(missing, nullptr, Matrix::ONE, 0); });
    EXPECT_NE(err.find("Unable to find template by guid: 42000000-0000-0000-0000-000000000000"), std::string::npos)
        << err;
}

TEST_F(EntityManagerTest, AnAuthorityEntityLivesUntilTheGameRunsItsDelayedOperations)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"false && \"Forbidden SetParent of a multiplayer entity\""};
    Entity* parent = nullptr;
    std::string err = StderrOf([&] {
        parent = Make("Server", nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_AUTHORITY);
        // Runs the queued operations, so the initialisation is over before the checks and updates
        // are enabled.
        gGame.ProcessDelayedEntities(true);
    });
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->IsMultiplayerAuthority());
    EXPECT_FALSE(parent->CheckFlag(ENTITYFLAG_DISABLE_UPDATE));

    // A child of a local parent cannot be replicated.
    err = StderrOf([&] { EXPECT_EQ(Make("Bad", Make("Local"), Matrix::ONE, ENTITYCREATION_MULTIPLAYER_AUTHORITY), nullptr); });
    // The message names the refused entity by its template and the parent by its name. Local was
    // made without a role, which is the reason for the refusal.
    EXPECT_NE(err.find("CreateEntity MULTIPLAYER_AUTHORITY - parent is not replicable while child is template:props/Crate "
                       "parent:Local"),
              std::string::npos)
        << err;
    // Re-parenting it outside its initialisation is forbidden.
    Entity* other = Make("Other");
    err = StderrOf([&] { parent->SetParent(other); });
    EXPECT_NE(err.find("is forbidden outside initialization!"), std::string::npos) << err;
    // The refused call changes nothing: the entity stays under the root.
    EXPECT_EQ(parent->GetParent(), gEntityManager.GetRootEntity());

    const SafePointer<Entity> weak(parent);
    gEntityManager.DestroyEntity(parent);
    // Destroying an authority entity only queues the work, so it is still there until the Game's
    // next run.
    EXPECT_NE(weak.Get(), nullptr);
    StderrOf([] { gGame.ProcessDelayedEntities(true); });
    EXPECT_EQ(weak.Get(), nullptr);
}

namespace
{
// Records the entities the Game tears off, in order.
class TearOffDelegate : public GameDelegate
{
public:
    void OnTornOff(Entity* entity) override { TornOff.push_back(entity); }
    std::vector<Entity*> TornOff;
};
}  // namespace

TEST_F(EntityManagerTest, ATornOffAuthorityEntityLosesItsRoleWhenTheGameRunsTheTearOff)
{
    TearOffDelegate tearOffs;
    // The delegate is a global pointer to a local object here, so the previous one is kept and put
    // back at the end.
    GameDelegate* previous = gGame.Delegate;
    gGame.Delegate = &tearOffs;
    Entity* parent = nullptr;
    Entity* child = nullptr;
    Entity* local = nullptr;
    StderrOf([&] {
        parent = Make("Server", nullptr, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_AUTHORITY);
        // The role is accepted for this child because its parent has it as well.
        child = Make("ServerChild", parent, Matrix::ONE, ENTITYCREATION_MULTIPLAYER_AUTHORITY);
        local = Make("Local");
        gGame.ProcessDelayedEntities(true);
    });
    ASSERT_TRUE(parent && child && local);
    ASSERT_TRUE(child->IsMultiplayerAuthority());

    // The mark spreads to the child, though only the parent is told.
    parent->SetTornOff();
    EXPECT_TRUE(parent->IsTornOff());
    EXPECT_TRUE(child->IsTornOff());
    // Queued for the Game; the roles stay until it runs the operation.
    EXPECT_EQ(gGame.ServerDelayedEntities.Size(), 2);
    EXPECT_TRUE(parent->IsMultiplayerAuthority());
    local->SetTornOff();  // no role: nothing to queue
    EXPECT_EQ(gGame.ServerDelayedEntities.Size(), 2);

    StderrOf([] { gGame.ProcessDelayedEntities(true); });
    EXPECT_FALSE(parent->IsMultiplayerEntity());
    EXPECT_FALSE(child->IsMultiplayerEntity());
    // The child is reported before its parent, and the entity without a role is not reported at
    // all.
    EXPECT_EQ(tearOffs.TornOff, (std::vector<Entity*>{child, parent}));
    gGame.Delegate = previous;
}
