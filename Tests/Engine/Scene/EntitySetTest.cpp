/*
 * Exercises entity sets, named and coloured groups that hold their member entities through weak
 * references. The first tests work on sets built on the stack and check reflection, the binary
 * round trip and pruning. The scene tests reach sets by name through Entity::AddToSet and
 * RemoveFromSet, then look at what gEntityManager holds afterwards. GUIDs built by G give the last
 * two tests a known order, because both the set names of an entity and its debug markers are
 * sorted by the sets' GUIDs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntitySet.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Byte 15 outranks byte 0 when GUIDs are ordered, so high decides and low matters between equal
// high bytes: G(0x01, 0xF0) sorts before G(0x20, 0xEE).
SimpleGUID G(uint8_t high, uint8_t low)
{
    SimpleGUID g;
    g.Bytes[15] = high;
    g.Bytes[0] = low;
    return g;
}
}  // namespace

TEST(EntitySet, ReflectedProperties)
{
    const RTTIPropertyManager* manager = RTTI::FindManager("EntitySet");
    ASSERT_NE(manager, nullptr);
    const struct
    {
        const char* Name;
        uint32_t Kind;
        uint32_t Flags;
    } expected[] = {{"Name", PROPERTY_STRING, 0}, {"Color", PROPERTY_COLOR, 8}, {"GUID", PROPERTY_GUID, 4},
                    {"Entities", PROPERTY_DYNARRAY, 0}};
    // The count is asserted first, so the loop below cannot ask for a property past the end of the
    // list.
    ASSERT_EQ(manager->GetPropertyCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(manager->GetProperty(i)->GetName(), expected[i].Name);
        EXPECT_EQ(manager->GetProperty(i)->GetType(), expected[i].Kind);
        EXPECT_EQ(manager->GetProperty(i)->GetFlags(), expected[i].Flags);
    }
}

TEST(EntitySet, MembersComeBackAsWeakReferences)
{
    EngineRTTIExtensions::Install();  // readers open the GUID phase
    Entity a, b;
    // The members get distinct GUIDs because reading must turn each stored reference back into the
    // address of the right live entity.
    a.SetGUID(G(0x21, 1));
    b.SetGUID(G(0x22, 2));
    EntitySet set;
    set.InitNew();
    set.SetName("Guards");
    set.Entities.Add(SafePointer<Entity>(&a));
    set.Entities.Add(SafePointer<Entity>(&b));

    // Serializing into a null buffer writes nothing and returns the size needed; the second call
    // then fills a buffer of exactly that size.
    std::vector<char> bytes(set.SolidSerialize(nullptr, 0));
    set.SolidSerialize(bytes.data(), 0);
    EntitySet copy;
    // The return value is the number of bytes consumed, so equality shows that the reader stopped
    // exactly where the writer did.
    EXPECT_EQ(copy.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    EXPECT_STREQ(copy.GetName(), "Guards");
    EXPECT_EQ(copy.GUID, set.GUID);
    EXPECT_EQ(copy.Color, set.Color);
    ASSERT_EQ(copy.Entities.Size(), 2);
    // The copy must point at the same two entities, in the same order, and not at duplicates of
    // them.
    EXPECT_EQ(copy.Entities[0].Get(), &a);
    EXPECT_EQ(copy.Entities[1].Get(), &b);
    EXPECT_TRUE(EntitySet::BuildPropertyManager()->ObjectsEqual(&set, &copy));
}

TEST(EntitySet, NewIdentityAndPruning)
{
    EntitySet set;
    // A constructed set has no identity and a zero colour; InitNew gives it a GUID, full alpha and
    // a multiplier of 1.
    EXPECT_TRUE(set.GUID.IsZero());
    EXPECT_EQ(set.Color, HDRColor(0, 0, 0, 0, 0.0f));
    set.InitNew();
    EXPECT_FALSE(set.GUID.IsZero());
    EXPECT_EQ(set.Color.a, 255);
    EXPECT_EQ(set.Color.Multiplier, 1.0f);

    // An empty name counts as no name, so GetName answers null and not "".
    set.SetName("");
    EXPECT_EQ(set.GetName(), nullptr);
    Entity kept;
    {
        // This entity dies at the end of the block while its weak reference still fills slot 0 of
        // the array.
        Entity gone;
        set.Entities.Add(SafePointer<Entity>(&gone));
        set.Entities.Add(SafePointer<Entity>(&kept));
    }
    // Pruning drops the dead entry and closes the gap, which moves kept from index 1 to index 0.
    set.PruneMembers();
    ASSERT_EQ(set.Entities.Size(), 1);
    EXPECT_EQ(set.Entities[0].Get(), &kept);
}

namespace
{
// Adds nothing to the scene fixture; it gives these tests a suite name of their own, since
// googletest wants one fixture per suite and EntitySet is already used with plain TEST.
class EntitySetSceneTest : public EntitySceneTest
{
};
}  // namespace

TEST_F(EntitySetSceneTest, AddingTwiceKeepsOneMembershipAndNamesIgnoreCase)
{
    Entity* e = Make("E");
    e->AddToSet("Foo");
    e->AddToSet("foo");
    e->AddToSet("FOO");
    // The three spellings meet in one set, which keeps the spelling it was created with.
    ASSERT_EQ(gEntityManager.GetEntitySetCount(), 1);
    EntitySet* set = gEntityManager.GetEntitySet(0);
    EXPECT_STREQ(set->GetName(), "Foo");
    EXPECT_EQ(set->Entities.Size(), 1);
    EXPECT_EQ(e->GetSetsCount(), 1);
    // create false never makes a set.
    e->AddToSet("Bar", false);
    EXPECT_EQ(gEntityManager.GetEntitySetCount(), 1);
    // Removal ignores case as well, and it clears both sides: the set's member list and the
    // entity's own count of sets.
    e->RemoveFromSet("FOO");
    EXPECT_EQ(set->Entities.Size(), 0);
    EXPECT_EQ(e->GetSetsCount(), 0);
    e->RemoveFromSet("Unknown");  // nothing
}

TEST_F(EntitySetSceneTest, ANewNamePurgesEmptySetsFirst)
{
    Entity* a = Make("A");
    Entity* b = Make("B");
    a->AddToSet("Old");
    b->AddToSet("Kept");
    gEntityManager.DestroyEntity(a);  // "Old" now only holds a dead reference
    ASSERT_EQ(gEntityManager.GetEntitySetCount(), 2);
    b->AddToSet("New");
    // Two sets less the purged "Old" plus "New" is two again, so the count alone proves nothing;
    // the lookups below tell which sets are left.
    ASSERT_EQ(gEntityManager.GetEntitySetCount(), 2);
    EXPECT_EQ(gEntityManager.FindEntitySet("Old"), nullptr);
    EXPECT_NE(gEntityManager.FindEntitySet("Kept"), nullptr);
    EXPECT_NE(gEntityManager.FindEntitySet("New"), nullptr);
}

TEST_F(EntitySetSceneTest, IteratorFromAnEntityYieldsSharedMembersOnceNeverTheEntity)
{
    Entity* e = Make("E");
    Entity* x = Make("X");
    Entity* y = Make("Y");
    Entity* z = Make("Z");
    // X and Y share both sets with E while Z shares one, so a plain walk would meet five other
    // members where three distinct ones are expected.
    for (Entity* m : {e, x, y})
        m->AddToSet("One");
    for (Entity* m : {y, e, z, x})
        m->AddToSet("Two");
    EntitySetIterator it(e);
    std::vector<Entity*> seen;
    while (Entity* next = it.GetNext())
        seen.push_back(next);
    ASSERT_EQ(seen.size(), 3u);
    // Counting each member leaves the order of iteration open; what matters is that each turns up
    // exactly once.
    for (Entity* m : {x, y, z})
        EXPECT_EQ(std::count(seen.begin(), seen.end(), m), 1) << m->GetNameText();

    // A destroyed member is skipped.
    EntitySetIterator byName("one");
    // X dies after the iterator was made but before the first GetNext, so an iterator already
    // under way has to cope with dead members. A walk by set name leaves no entity out, which is
    // why E itself is returned here.
    gEntityManager.DestroyEntity(x);
    EXPECT_EQ(byName.GetNext(), e);
    EXPECT_EQ(byName.GetNext(), y);
    EXPECT_EQ(byName.GetNext(), nullptr);
}

TEST_F(EntitySetSceneTest, SetNamesFollowGUIDOrderFromTheMostSignificantByte)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"index >= 0 && index < helper->Sets.Size()"};
    Entity* e = Make("E");
    const char* names[] = {"Low", "High", "Middle"};
    // Creation order is Low, High, Middle, which differs from the expected order. The value 0x90
    // also guards the comparison of bytes: read as a signed char it would be negative and put
    // "High" first.
    const uint8_t high[] = {0x01, 0x90, 0x20};
    for (int i = 0; i < 3; ++i)
    {
        EntitySet* set = gEntityManager.CreateEntitySet();
        set->SetName(names[i]);
        set->GUID = G(high[i], static_cast<uint8_t>(0xF0 - i));  // byte 0 would order them backwards
        // The GUID is in place before the entity joins, so the set already has its final sort key
        // when the membership is made.
        set->AddEntity(e);
    }
    ASSERT_EQ(e->GetSetsCount(), 3);
    EXPECT_STREQ(e->GetSetName(0), "Low");
    EXPECT_STREQ(e->GetSetName(1), "Middle");
    EXPECT_STREQ(e->GetSetName(2), "High");
    // Valid indices are 0 to 2, so 3 is the first one out of range: the call asserts and still
    // returns null.
    const std::string log = StderrOf([&] { EXPECT_EQ(e->GetSetName(3), nullptr); });
    EXPECT_NE(log.find("Assertion failed"), std::string::npos);
}

namespace
{
class EntitySetMarkerTest : public RendererTestSupport::RendererFixture
{
};
}  // namespace

// The debug view of an entity shows one marker per set it belongs to, in the
// sets' GUID order and colours; an entity in no set shows none.
TEST_F(EntitySetMarkerTest, AnEntityDrawsOneMarkerPerSetInGUIDOrder)
{
    RendererTestSupport::UseFakeSimpleShaders();
    Start(640, 360);
    Matrix view, projection;
    view.LoadLookAtLH(Vector(0, 2, -30, 1), Vector(0, 0, 0, 1), Vector(0, 1, 0, 0));
    projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
    gBrenilRenderer.SetCamera(view, projection, Matrix::ONE);

    std::unique_ptr<Entity> member(new Entity());
    std::unique_ptr<Entity> loner(new Entity());
    EntitySet red, blue;
    // Red has the higher GUID yet is joined first, so drawing in order of joining would give red,
    // blue and fail the last check.
    red.GUID = G(2, 0);
    red.Color = HDRColor(255, 0, 0, 255, 1.0f);
    blue.GUID = G(1, 0);
    blue.Color = HDRColor(0, 0, 255, 255, 1.0f);
    red.AddEntity(member.get());
    blue.AddEntity(member.get());

    // Work queued during setup is flushed before the log is cleared; otherwise its draws could be
    // counted with the markers.
    gBrenilRenderer.FlushTasks(true);
    RendererTestSupport::gLog.Clear();
    loner->DebugDraw(0);
    member->DebugDraw(0);
    gBrenilRenderer.FlushTasks(true);
    // The loner adds no draw and the member adds one for each of its two sets.
    EXPECT_EQ(RendererTestSupport::gLog.Count("DrawIndexedPrimitive"), 2);
    std::vector<float> blues;
    // Picks the per-draw vertex uniforms that are long enough for a colour of four floats at byte
    // 80, as 80 + 16 = 96. Element 2 is the blue channel: 1 for the blue marker, 0 for the red
    // one.
    for (const RecordedUniforms& block : RendererTestSupport::gLog.Uniforms)
        if (!block.Pixel && block.Frequency == UNIFORMFREQUENCY_PER_DRAW_CALL && block.Data.size() >= 96u)
        {
            float color[4];
            std::memcpy(color, block.Data.data() + 80, sizeof(color));
            blues.push_back(color[2]);
        }
    EXPECT_EQ(blues, (std::vector<float>{1.0f, 0.0f})) << "the lower GUID's marker first";
    // The member leaves both sets while the sets and the entity are all still alive.
    red.RemoveEntity(member.get());
    blue.RemoveEntity(member.get());
}
