#include <gtest/gtest.h>

#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntitySet.h"

namespace
{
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
    a.SetGUID(G(0x21, 1));
    b.SetGUID(G(0x22, 2));
    EntitySet set;
    set.InitNew();
    set.SetName("Guards");
    set.Entities.Add(SafePointer<Entity>(&a));
    set.Entities.Add(SafePointer<Entity>(&b));

    std::vector<char> bytes(set.SolidSerialize(nullptr, 0));
    set.SolidSerialize(bytes.data(), 0);
    EntitySet copy;
    EXPECT_EQ(copy.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    EXPECT_STREQ(copy.GetName(), "Guards");
    EXPECT_EQ(copy.GUID, set.GUID);
    EXPECT_EQ(copy.Color, set.Color);
    ASSERT_EQ(copy.Entities.Size(), 2);
    EXPECT_EQ(copy.Entities[0].Get(), &a);
    EXPECT_EQ(copy.Entities[1].Get(), &b);
    EXPECT_TRUE(EntitySet::BuildPropertyManager()->ObjectsEqual(&set, &copy));
}

TEST(EntitySet, NewIdentityAndPruning)
{
    EntitySet set;
    EXPECT_TRUE(set.GUID.IsZero());
    EXPECT_EQ(set.Color, HDRColor(0, 0, 0, 0, 0.0f));
    set.InitNew();
    EXPECT_FALSE(set.GUID.IsZero());
    EXPECT_EQ(set.Color.a, 255);
    EXPECT_EQ(set.Color.Multiplier, 1.0f);

    set.SetName("");
    EXPECT_EQ(set.GetName(), nullptr);
    Entity kept;
    {
        Entity gone;
        set.Entities.Add(SafePointer<Entity>(&gone));
        set.Entities.Add(SafePointer<Entity>(&kept));
    }
    set.PruneMembers();
    ASSERT_EQ(set.Entities.Size(), 1);
    EXPECT_EQ(set.Entities[0].Get(), &kept);
}
