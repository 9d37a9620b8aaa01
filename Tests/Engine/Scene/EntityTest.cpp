/*
 * Tests Entity inside a running scene: transforms along the parent chain, changes of parent,
 * listing in the spatial grid, flags, template values and their overrides, reflection, the binary
 * form and cloning. Entities come from Make or from gEntityManager, which keeps the tree under a
 * root entity and owns the grid that the tests query. A change of transform has to reach the
 * global matrices, the world boxes and the grid cells of the whole subtree, so many tests move a
 * parent and then look at its descendants. Templates local to a test must outlive their entities,
 * hence the calls to NewScene before such tests end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// Compares x, y and z within eps; w is left out.
void ExpectNear(const Vector& a, const Vector& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Matrix ScaleMatrix(float s)
{
    Matrix m;
    m.LoadUniformScale(s);
    return m;
}

// Asks the grid itself which cells list the entity, so the answer can be held against the range
// that the entity keeps in GetPrimaryCells.
int PrimaryCells(const Entity* e)
{
    return gEntityManager.GetGrid().CountCellsHolding(e, SimpleSubdivisionGrid::PRIMARY);
}
int SecondaryCells(const Entity* e)
{
    return gEntityManager.GetGrid().CountCellsHolding(e, SimpleSubdivisionGrid::SECONDARY);
}
}  // namespace

// An entity kind with a reference to another entity, to see references
// remapped by clones.
class LinkEntity : public Entity
{
    RTTI_DECLARE_CLASS(LinkEntity)
public:
    // A plain pointer that owns nothing. Registering it as an entity pointer property below is
    // what lets cloning find it and redirect it.
    Entity* Target = nullptr;
};

RTTI_IMPLEMENT_CLASS(LinkEntity, Entity, "Test entity with a reference")
void LinkEntity::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyEntityPointer>("Target", &LinkEntity::Target, 0, nullptr, "");
}

// The template's CreateEntity decides the C++ type of an entity, so entities made from this one
// can be cast to LinkEntity.
class LinkTemplate : public EntityTemplate
{
public:
    Entity* CreateEntity() override { return new LinkEntity(); }
};

using EntityTest = EntitySceneTest;

TEST_F(EntityTest, MovingAParentMovesItsSubtree)
{
    Entity* parent = Make("P", nullptr, TranslationMatrix(10, 0, 0));
    Entity* child = Make("C", parent, TranslationMatrix(0, 5, 0));
    Entity* grandchild = Make("G", child, TranslationMatrix(0, 0, 2));
    ExpectNear(grandchild->GetGlobalPosition(), Vector(10, 5, 2, 1));

    // The child follows to (-20, 1 + 5, 3) and the grandchild to (-20, 6, 3 + 2), while their
    // local positions stay as they were.
    parent->SetLocalPosition(Vector(-20, 1, 3, 1));
    ExpectNear(child->GetGlobalPosition(), Vector(-20, 6, 3, 1));
    ExpectNear(grandchild->GetGlobalPosition(), Vector(-20, 6, 5, 1));
    ExpectNear(grandchild->GetLocalPosition(), Vector(0, 0, 2, 1));

    // A rotation of the parent carries the children round it.
    parent->SetLocalRotation(Vector(0, 90, 0, 1));
    ExpectNear(parent->GetLocalRotation(), Vector(0, 90, 0, 1));
    // Seen from the parent, the grandchild sits at its own offset plus the child's: (0, 5, 0) +
    // (0, 0, 2) = (0, 5, 2). The w of 1 makes the parent's translation count.
    Vector expected = parent->GetGlobalLocationMatrix().RowTimes(Vector(0, 5, 2, 1));
    ExpectNear(grandchild->GetGlobalPosition(), expected);

    // Setting a world position goes through the parent's inverse.
    grandchild->SetGlobalPosition(Vector(7, 8, 9, 1));
    ExpectNear(grandchild->GetGlobalPosition(), Vector(7, 8, 9, 1));
    Matrix world;
    // Builds the world matrix again from the child's global and the grandchild's local matrix,
    // which shows that the local one was really changed. Row 3 holds the translation.
    world.Mul(child->GetGlobalLocationMatrix(), grandchild->GetLocalLocationMatrix());
    ExpectNear(world.v[3], Vector(7, 8, 9, 1));
}

TEST_F(EntityTest, ParentNoScaleKeepsTheChildsSize)
{
    // The parent doubles sizes, turns 90 degrees about z and sits at x = 1. The local offset (1,
    // 0, 0) becomes (0, 2, 0) with the scale and (0, 1, 0) without it; adding the parent's
    // position gives (1, 2, 0) and (1, 1, 0).
    Entity* parent = Make("P", nullptr, ScaleMatrix(2.0f));
    parent->SetLocalPosition(Vector(1, 0, 0, 1));
    parent->SetLocalRotation(Vector(0, 0, 90, 1));
    Entity* scaled = Make("S", parent, TranslationMatrix(1, 0, 0));
    Entity* unscaled = Make("U", parent, TranslationMatrix(1, 0, 0));
    unscaled->RaiseFlags(ENTITYFLAG_PARENTNOSCALE, false);
    // Sets the same local matrix once more, so that the global matrix is worked out with the flag
    // in force.
    unscaled->SetLocalLocationMatrix(TranslationMatrix(1, 0, 0));

    ExpectNear(scaled->GetGlobalScale(), Vector(2, 2, 2, 1));
    ExpectNear(unscaled->GetGlobalScale(), Vector(1, 1, 1, 1));
    // Both follow the parent's rotation; only the scaled one its scale.
    ExpectNear(scaled->GetGlobalPosition(), Vector(1, 2, 0, 1));
    ExpectNear(unscaled->GetGlobalPosition(), Vector(1, 1, 0, 1));
    ExpectNear(unscaled->GetGlobalRotation(), scaled->GetGlobalRotation());
}

TEST_F(EntityTest, SetParentKeepsLocalAndSetParentInPlaceKeepsWorld)
{
    Entity* a = Make("A", nullptr, TranslationMatrix(100, 0, 0));
    Entity* b = Make("B", nullptr, TranslationMatrix(0, 0, 50));
    Entity* moved = Make("M", nullptr, TranslationMatrix(1, 2, 3));

    // The local offset (1, 2, 3) is kept, so the entity jumps in the world: x becomes 100 + 1.
    moved->SetParent(a);
    EXPECT_EQ(moved->GetParent(), a);
    ExpectNear(moved->GetLocalPosition(), Vector(1, 2, 3, 1));
    ExpectNear(moved->GetGlobalPosition(), Vector(101, 2, 3, 1));

    // Here the world position is kept and the local one pays for it: under B at z = 50, local z
    // becomes 3 - 50 = -47.
    moved->SetParentInPlace(b);
    EXPECT_EQ(moved->GetParent(), b);
    ExpectNear(moved->GetGlobalPosition(), Vector(101, 2, 3, 1));
    ExpectNear(moved->GetLocalPosition(), Vector(101, 2, -47, 1));
    // Changing parents also takes the entity off the old parent's list of children.
    EXPECT_EQ(a->GetChildrenCount(), 0);
    EXPECT_EQ(b->GetChild(0), moved);

    // A null parent means the root entity. The root does not count as an ancestor, so an entity
    // directly below it is its own top-level ancestor.
    moved->SetParent(nullptr);
    EXPECT_EQ(moved->GetParent(), gEntityManager.GetRootEntity());
    EXPECT_EQ(moved->GetTopLevelAncestor(), moved);
}

TEST_F(EntityTest, ALoopIsRefused)
{
    Entity* a = Make("A");
    Entity* b = Make("B", a);
    Entity* c = Make("C", b);
    EXPECT_EQ(c->GetTopLevelAncestor(), a);
    // Tries a grandchild, a child and the entity itself. Each would make A its own ancestor, so
    // each call is refused with a message and leaves the tree unchanged.
    for (Entity* newParent : {c, b, a})
    {
        const std::string err = StderrOf([&] { a->SetParent(newParent); });
        EXPECT_NE(err.find("SetParent call ignored to avoid a loop"), std::string::npos);
        EXPECT_EQ(a->GetParent(), gEntityManager.GetRootEntity());
    }
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(c->GetParent(), b);
}

TEST_F(EntityTest, ChildrenAreFoundByName)
{
    Entity* a = Make("A");
    Entity* wheel = Make("WheelLeft", a);
    Make("WheelRight", a);
    Make("Door", a);
    EXPECT_EQ(a->GetChildByName("WheelLeft"), wheel);
    // Lookup by name is exact and minds the case, unlike the names of entity sets.
    EXPECT_EQ(a->GetChildByName("wheelleft"), nullptr);
    DynArray<Entity*> wheels;
    // Matches any part of the name, so both wheels are collected and the door is not.
    a->CollectChildrenContainingName("Wheel", wheels);
    EXPECT_EQ(wheels.Size(), 2);
}

TEST_F(EntityTest, ListMeAndChildrenIsBreadthFirstAndBounded)
{
    Entity* root = Make("R");
    Entity* a = Make("A", root);
    Entity* b = Make("B", root);
    Entity* a1 = Make("A1", a);
    Make("B1", b);
    EntityListRecord records[8];
    ASSERT_EQ(root->ListMeAndChildren(records, 8), 5);
    // A whole level comes before the next: A and B first, then their children. Going depth first
    // would put A1 ahead of B.
    const char* order[] = {"R", "A", "B", "A1", "B1"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(records[i].Ent->GetNameText(), order[i]);

    int count = 0;
    // With room for 3 of the 5 entities the call stops at the limit, returns 3 and reports the
    // size it was given.
    const std::string err = StderrOf([&] { count = root->ListMeAndChildren(records, 3); });
    EXPECT_EQ(count, 3);
    EXPECT_NE(err.find("Buffer too small (3 entities) in a call to ListMeAndChildren"), std::string::npos);
    (void)a1;
}

TEST_F(EntityTest, BoundsAndGridCellsFollowEveryMove)
{
    // Cells are 100 wide from -200: cell 2 starts at x = 0.
    Entity* e = Make("E", nullptr, TranslationMatrix(50, 0, 50));
    EXPECT_EQ(PrimaryCells(e), 1);
    EXPECT_EQ(SecondaryCells(e), 1);
    // The range is first and end cell in x, then in z, with the end excluded. The box from 49 to
    // 51 lies at (50 + 200) / 100 = 2.5, so in cell 2, written as 2, 3.
    EXPECT_EQ(e->GetPrimaryCells(), (GridCellRange{2, 3, 2, 3}));
    ExpectNear(e->GetWorldBoundingBox().Min, Vector(49, -1, 49, 1));
    ExpectNear(e->GetWorldBoundingBox().Max, Vector(51, 1, 51, 1));

    // Straddling x = 0 and z = 0: exactly four cells.
    e->SetGlobalPosition(Vector(0, 0, 0, 1));
    EXPECT_EQ(PrimaryCells(e), 4);
    EXPECT_EQ(SecondaryCells(e), 4);
    // The box now runs from -1 to 1 and touches cells 1 and 2 on both axes, and 2 times 2 makes
    // four cells.
    EXPECT_EQ(e->GetPrimaryCells(), (GridCellRange{1, 3, 1, 3}));
    for (uint32_t cx = 1; cx < 3; ++cx)
        for (uint32_t cz = 1; cz < 3; ++cz)
        {
            const SimpleSubdivisionGridCell* cell = gEntityManager.GetGrid().GetCell(cx, cz);
            // One entry per cell shows that the move removed the old listing in cell 2, 2 before
            // adding the new one. The entry also carries the entity's reusable id, which has to
            // agree with the pointer.
            ASSERT_EQ(cell->Entries.Size(), 1);
            EXPECT_EQ(cell->Entries[0].Ent, e);
            EXPECT_EQ(cell->Entries[0].ReusableId, e->GetReusableId());
        }

    // A parent's move moves the child's cells too.
    Entity* child = Make("C", e, TranslationMatrix(60, 0, 60));
    EXPECT_EQ(child->GetPrimaryCells(), (GridCellRange{2, 3, 2, 3}));
    // The parent lands in cell 0. The child, at -150 + 60 = -90, is at 1.1 and so in cell 1,
    // although its own local position was not touched.
    e->SetLocalPosition(Vector(-150, 0, -150, 1));
    EXPECT_EQ(e->GetPrimaryCells(), (GridCellRange{0, 1, 0, 1}));
    EXPECT_EQ(child->GetPrimaryCells(), (GridCellRange{1, 2, 1, 2}));
    EXPECT_EQ(PrimaryCells(child), 1);

    // Wholly outside on the negative side: no cell. Straddling the edge: the border cell.
    e->SetLocalPosition(Vector(-500, 0, -500, 1));
    EXPECT_EQ(PrimaryCells(e), 0);
    // In x the box reaches from -201 to -199 and in z from 198.5 to 200.5, so it sticks out over
    // an edge on both axes. The range is cut to the grid, which leaves the one cell 0, 3.
    e->SetLocalPosition(Vector(-200, 0, 199.5f, 1));
    EXPECT_EQ(e->GetPrimaryCells(), (GridCellRange{0, 1, 3, 4}));
    EXPECT_EQ(PrimaryCells(e), 1);

    // A larger box spans more cells.
    e->SetLocalPosition(Vector(0, 0, 0, 1));
    // The child is at x = 60, so its box runs from -60 to 180 and covers cells 1, 2 and 3 in x; in
    // z it stays within cell 2.
    child->SetLocalBoundingBox(BoundingBox4(Vector(-120, -1, -1, 1), Vector(120, 1, 1, 1)));
    EXPECT_EQ(PrimaryCells(child), 3);
}

TEST_F(EntityTest, FlagsDecideTheGridLists)
{
    Entity* e = Make("E", nullptr, TranslationMatrix(0, 0, 0));
    // An entity that is not updated leaves both lists, and its stored range goes back to the
    // default one.
    e->RaiseFlags(ENTITYFLAG_DISABLE_UPDATE, false);
    EXPECT_EQ(PrimaryCells(e), 0);
    EXPECT_EQ(SecondaryCells(e), 0);
    EXPECT_EQ(e->GetPrimaryCells(), GridCellRange());
    // A move while the flag is set must not list the entity again, but the new position has to be
    // remembered.
    e->SetLocalPosition(Vector(50, 0, 50, 1));
    EXPECT_EQ(PrimaryCells(e), 0);
    // Clearing the flag lists the entity where it is now: one cell at (50, 50), not the four it
    // touched at the origin.
    e->ClearFlags(ENTITYFLAG_DISABLE_UPDATE, false);
    EXPECT_EQ(PrimaryCells(e), 1);
    EXPECT_EQ(SecondaryCells(e), 1);

    // Each of these two flags governs one list: the first takes the entity out of the primary
    // cells, the second out of the secondary ones.
    e->RaiseFlags(ENTITYFLAG_NOTINPRIMARYGRID, false);
    EXPECT_EQ(PrimaryCells(e), 0);
    EXPECT_EQ(SecondaryCells(e), 1);
    e->RaiseFlags(ENTITYFLAG_NORENDERINGCONTEXT, false);
    EXPECT_EQ(SecondaryCells(e), 0);
    // Clearing both bits in one call has to bring both lists back.
    e->ClearFlags(ENTITYFLAG_NOTINPRIMARYGRID | ENTITYFLAG_NORENDERINGCONTEXT, false);
    EXPECT_EQ(PrimaryCells(e), 1);
    EXPECT_EQ(SecondaryCells(e), 1);
}

TEST_F(EntityTest, RecursiveFlagsReachTheSubtree)
{
    Entity* a = Make("A");
    Entity* b = Make("B", a);
    Entity* c = Make("C", b);
    a->Hide(true);
    EXPECT_TRUE(a->IsHidden() && b->IsHidden() && c->IsHidden());
    // Without recursion the call affects A alone, so its descendants keep the hidden flag they
    // were given.
    a->Show(false);
    EXPECT_FALSE(a->IsHidden());
    EXPECT_TRUE(b->IsHidden() && c->IsHidden());

    // Only the bits the parent gained go down; a bit it had stays where it was.
    a->RaiseFlags(ENTITYFLAG_POSTFSE, false);
    b->ClearFlags(ENTITYFLAG_HIDDEN, false);
    a->RaiseFlags(ENTITYFLAG_POSTFSE | ENTITYFLAG_SELECTED, true);
    EXPECT_TRUE(b->CheckFlag(ENTITYFLAG_SELECTED));
    EXPECT_FALSE(b->CheckFlag(ENTITYFLAG_POSTFSE));
    // A parent that already had the whole mask passes all of it on.
    a->RaiseFlags(ENTITYFLAG_POSTFSE | ENTITYFLAG_SELECTED, true);
    EXPECT_TRUE(c->CheckFlag(ENTITYFLAG_POSTFSE));
    // Clearing with recursion takes the bit from the whole subtree.
    a->ClearFlags(ENTITYFLAG_SELECTED, true);
    EXPECT_FALSE(b->CheckFlag(ENTITYFLAG_SELECTED) || c->CheckFlag(ENTITYFLAG_SELECTED));
}

TEST_F(EntityTest, AZeroScaleHasTheZeroInverse)
{
    Entity* e = Make("E", nullptr, ScaleMatrix(0.0f));
    // A matrix with scale 0 has no inverse. The result is all zeros with a 1 in the last corner,
    // so no division by zero can bring infinities into later sums.
    const Matrix& inverse = e->GetInversedGlobalLocationMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(inverse.v[r][c], r == 3 && c == 3 ? 1.0f : 0.0f);

    Entity* f = Make("F", nullptr, TranslationMatrix(10, 0, 0));
    // The box reaches from x = 9 to 11. A point inside has distance 0, and x = 14 is 14 - 11 = 3
    // away from the nearest face.
    EXPECT_EQ(f->GetDistanceToBoundingBox(Vector(10.5f, 0, 0, 1)), 0.0f);
    EXPECT_NEAR(f->GetDistanceToBoundingBox(Vector(14, 0, 0, 1)), 3.0f, 1e-5f);
}

TEST_F(EntityTest, VisibilityOverridesTheTemplate)
{
    // The template is set before the entity is made, so the entity starts out with these values.
    Template.VisibleInCombatView = false;
    Template.VisibleInTacticalView = true;
    Template.MinimumQualityLevel = 3;
    Entity* e = Make("E");
    EXPECT_FALSE(e->IsVisibleInCombatView());
    EXPECT_TRUE(e->IsVisibleInTacticalView());
    EXPECT_EQ(e->GetMinimumQualityLevel(), 3);
    // An override on the entity wins over the template: combat view is now on although the
    // template says off.
    e->SetVisibleInCombatView(ENTITYOVERRIDETEMPLATEFLAG_TRUE);
    EXPECT_TRUE(e->IsVisibleInCombatView());
    e->SetVisibleInTacticalView(ENTITYOVERRIDETEMPLATEFLAG_FALSE);
    EXPECT_FALSE(e->IsVisibleInTacticalView());
    // The mask names the views that are blocked. Combat is on and tactical is off, so just the
    // tactical bit is set.
    EXPECT_EQ(e->GetBlockRenderingMask(), static_cast<uint32_t>(ENTITYBLOCKRENDERINGMASK_TACTICALVIEW));
}

TEST_F(EntityTest, AnEditedTemplateReachesItsLiveEntitiesAndNoOthers)
{
    EntityTemplate other;
    other.SetName("props/Barrel");
    Entity* mine = Make("Mine");
    Entity* theirs = gEntityManager.CreateEntity(&other, nullptr, Matrix::ONE, 0);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->GetMinimumQualityLevel(), 0);
    Template.VisibleInCombatView = false;
    Template.MinimumQualityLevel = 2;
    other.MinimumQualityLevel = 3;
    // The fields above are written directly; this call is what tells the live entities. It names
    // one property, but the changed combat visibility is expected to show as well.
    Template.OnPropertyChanged("Minimum quality level");
    EXPECT_EQ(mine->GetMinimumQualityLevel(), 2);
    EXPECT_FALSE(mine->IsVisibleInCombatView());
    // The other template also has a new level, 3, but it has not announced it, so its entity still
    // has 0. A refresh of all entities would show up here.
    EXPECT_EQ(theirs->GetMinimumQualityLevel(), 0) << "another template's entity is left alone";
    EXPECT_TRUE(theirs->IsVisibleInCombatView());
    // The entities go before the local template they were made from.
    gEntityManager.NewScene();
}

TEST_F(EntityTest, ReflectedPropertiesInOrder)
{
    const RTTIPropertyManager* m = RTTI::FindManager("Entity");
    ASSERT_NE(m, nullptr);
    // Entity is the top of its reflection chain and inherits no properties.
    EXPECT_EQ(m->GetParent(), nullptr);
    const struct
    {
        const char* Name;
        uint32_t Kind;
        uint32_t Flags;
    } expected[] = {
        {"Flags", PROPERTY_UNSIGNED, 0x2},
        {"Name", PROPERTY_NAMESTRING, 0},
        {"GUID", PROPERTY_GUID, 0x4},
        {"Parent entity", PROPERTY_FIRSTCUSTOMTYPE, 0},
        {"Rendering pass", PROPERTY_UNSIGNED_CHAR, 0x80},
        {"Sort offset", PROPERTY_FLOAT, 0},
        {"Sort offset from Template", PROPERTY_BOOL, 0},
        {"Camera distance sort offset multiplier", PROPERTY_FLOAT, 0},
        {"Location", PROPERTY_GROUP, 0},
        {"Local location matrix", PROPERTY_MATRIX, 0},
        {"Local position", PROPERTY_VECTOR, 0x6440},
        {"Local rotation", PROPERTY_VECTOR, 0x6440},
        {"Local scale", PROPERTY_VECTOR, 0x6440},
        {"Global position", PROPERTY_VECTOR, 0x6440},
        {"Global rotation", PROPERTY_VECTOR, 0x6440},
        {"Global scale", PROPERTY_VECTOR, 0x6440},
        {"Random id", PROPERTY_UNSIGNED, 0x5},
        {"Enforced rendering flags", PROPERTY_UNSIGNED, 0x2},
        {"Layer", PROPERTY_UNSIGNED_CHAR, 0x2},
        {"Mount to bone", PROPERTY_NAMESTRING, 0x8080},
        {"Mount to bone location", PROPERTY_MATRIX, 0x2},
        {"Mount to bone position", PROPERTY_VECTOR, 0x6040},
        {"Mount to bone rotation", PROPERTY_VECTOR, 0x6040},
        {"Mount to bone scale", PROPERTY_VECTOR, 0x6040},
        {"Visibility", PROPERTY_GROUP, 0},
        {"Visible in combat view", PROPERTY_UNSIGNED_CHAR, 0x80},
        {"Visible in tactical view", PROPERTY_UNSIGNED_CHAR, 0x80},
    };
    // The sizes must match before the loop, which indexes both lists with the same number.
    ASSERT_EQ(m->GetPropertyCount(), static_cast<int>(sizeof(expected) / sizeof(expected[0])));
    for (int i = 0; i < m->GetPropertyCount(); ++i)
    {
        // Adds the expected property's name to a failure message, since the index alone says
        // little in a list this long.
        SCOPED_TRACE(expected[i].Name);
        EXPECT_STREQ(m->GetProperty(i)->GetName(), expected[i].Name);
        EXPECT_EQ(m->GetProperty(i)->GetType(), expected[i].Kind);
        EXPECT_EQ(m->GetProperty(i)->GetFlags(), expected[i].Flags);
    }
}

TEST_F(EntityTest, BinaryFormRestoresTheTransformAndSkipsIdentityUnderFlag1)
{
    Entity* source = Make("Source", nullptr, TranslationMatrix(5, 6, 7));
    source->SetLocalRotation(Vector(10, 20, 30, 1));
    source->SetLocalScale(Vector(2, 2, 2, 1));
    source->RaiseFlags(ENTITYFLAG_POSTFSE, false);
    // Made without a name, so the name checked later can only have come from the stream.
    Entity* target = Make(nullptr);
    // The target's identity is noted before reading, as it must survive taking over another
    // entity's data.
    const SimpleGUID targetGuid = target->GetGUID();
    const uint32_t targetRandom = target->GetRandomId();

    std::vector<char> bytes(source->SolidSerialize(nullptr, SERIALIZATIONFLAG_SKIPTRANSIENT));
    source->SolidSerialize(bytes.data(), SERIALIZATIONFLAG_SKIPTRANSIENT);
    // Reading uses the same flag as writing, because the flag decides which fields the stream
    // contains.
    ASSERT_EQ(target->SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), SERIALIZATIONFLAG_SKIPTRANSIENT),
              bytes.size());
    EXPECT_EQ(target->GetGUID(), targetGuid);
    EXPECT_EQ(target->GetRandomId(), targetRandom);
    EXPECT_STREQ(target->GetNameText(), "Source");
    EXPECT_TRUE(target->CheckFlag(ENTITYFLAG_POSTFSE));
    // Compares all rows of the global matrix, so rotation and scale are checked along with the
    // position, and the target must have recomputed its global matrix after reading.
    for (int r = 0; r < 4; ++r)
        ExpectNear(target->GetGlobalLocationMatrix().v[r], source->GetGlobalLocationMatrix().v[r]);

    // Without flag 1 the GUID is written too: 16 bytes more plus the random id.
    const uint32_t full = source->SolidSerialize(nullptr, 0);
    EXPECT_EQ(full, bytes.size() + 16 + 4);
}

TEST_F(EntityTest, CloneKeepsItsIdentityAndRemapsReferencesToClonedChildren)
{
    LinkTemplate linkTemplate;
    linkTemplate.SetName("props/Link");
    Entity* parent = Make("Parent");
    auto* source = static_cast<LinkEntity*>(gEntityManager.CreateEntity(&linkTemplate, parent, TranslationMatrix(1, 0, 0), 0));
    source->SetName("Holder");
    Entity* child = Make("Child", source, TranslationMatrix(0, 3, 0));
    Entity* outsider = Make("Outsider");
    // The reference points into the subtree that is about to be cloned, which is the case where it
    // has to be redirected.
    source->Target = child;

    // With true the children are cloned too. The clone gets a GUID of its own but keeps the name,
    // the parent and the local transform.
    auto* clone = static_cast<LinkEntity*>(gEntityManager.CloneEntity(source, true));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, source);
    EXPECT_NE(clone->GetGUID(), source->GetGUID());
    EXPECT_FALSE(clone->GetGUID().IsZero());
    EXPECT_STREQ(clone->GetNameText(), "Holder");
    EXPECT_EQ(clone->GetParent(), parent);
    ExpectNear(clone->GetGlobalPosition(), Vector(1, 0, 0, 1));
    ASSERT_EQ(clone->GetChildrenCount(), 1);
    Entity* childClone = clone->GetChild(0);
    EXPECT_NE(childClone, child);
    EXPECT_STREQ(childClone->GetNameText(), "Child");
    // Target must follow to the copy of the child; had it been copied as it was, the clone would
    // point into the source's subtree.
    EXPECT_EQ(clone->Target, childClone);
    // The child's copy hangs under the clone, so the source still has one child.
    EXPECT_EQ(source->GetChildrenCount(), 1);
    ExpectNear(childClone->GetGlobalPosition(), Vector(1, 3, 0, 1));

    // A reference outside the cloned subtree stays as it was.
    source->Target = outsider;
    // With false the children are left out, so the clone has none.
    auto* second = static_cast<LinkEntity*>(gEntityManager.CloneEntity(source, false));
    EXPECT_EQ(second->Target, outsider);
    EXPECT_EQ(second->GetChildrenCount(), 0);
    // Cloning null is allowed and gives null.
    EXPECT_EQ(gEntityManager.CloneEntity(nullptr, true), nullptr);
    // Removes the entities made from linkTemplate while that local template still exists.
    gEntityManager.NewScene();
}
