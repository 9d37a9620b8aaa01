/*
 * Checks how entity references, stored as GUIDs, are turned back into pointers. A ReferenceHolder
 * is written to bytes or set from text, and non-zero references read while a deserialization phase
 * is open wait in a pending list until EndGUIDDeserialization looks them up, after any GUID
 * replacement. Outside a phase they are looked up at once. The phase, the pending list and the
 * replacement table are shared by all tests, so each successful begin needs its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GUIDReplacementTable.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Entity references of both kinds, an array of weak references, a reference
// restricted to entity type 7 and a plain GUID.
struct ReferenceHolder : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(ReferenceHolder)
public:
    Entity* Target = nullptr;
    SafePointer<Entity> Weak;
    DynArray<SafePointer<Entity>> Members;
    Entity* Typed = nullptr;
    // Not a reference: it is never looked up, but text read into it during a phase still goes
    // through the replacement table.
    SimpleGUID Guid;
};

// The text form starts from byte 15, so G(0x12, 0xEF) prints as
// 12000000-0000-0000-0000-0000000000EF.
SimpleGUID G(uint8_t high, uint8_t low)
{
    SimpleGUID g;
    g.Bytes[15] = high;
    g.Bytes[0] = low;
    return g;
}

std::string Text(const SimpleGUID& g)
{
    // The text takes 36 characters and a terminator, so 40 is enough.
    char buffer[40];
    g.ToString(buffer, sizeof(buffer));
    return buffer;
}

std::vector<char> Write(ReferenceHolder& holder)
{
    // The call with a null buffer only measures; the second call writes into a buffer of exactly
    // that size.
    std::vector<char> bytes(holder.SolidSerialize(nullptr, 0));
    holder.SolidSerialize(bytes.data(), 0);
    return bytes;
}

// An entity with a GUID and a type, indexed while it lives.
struct TestEntity
{
    // Held by value, so the end of the wrapper's scope is also the end of the entity and of its
    // place in the index.
    Entity Object;
    TestEntity(const SimpleGUID& guid, uint32_t type = 0)
    {
        Object.SetTypeId(type);
        Object.SetGUID(guid);
    }
};

class EngineRTTIExtensionsTest : public testing::Test
{
protected:
    // Runs before each test, so installing must bear being repeated.
    void SetUp() override { EngineRTTIExtensions::Install(); }
    // A phase left open would make the next test's references wait instead of resolving, so the
    // leak is caught in the test that caused it.
    void TearDown() override { EXPECT_FALSE(EngineRTTIExtensions::IsGUIDDeserializationActive()); }
};
}  // namespace

RTTI_IMPLEMENT_CLASS(ReferenceHolder, RTTIPropertiesBase, "")
void ReferenceHolder::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ReferenceHolder C;
    m->AddMemberProperty<RTTIPropertyEntityPointer>("Target", &C::Target, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyEntitySafePointer>("Weak", &C::Weak, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyEntitySafePointer>>("Members", &C::Members, 0, nullptr, "");
    // The 7 itself travels in the pointer-sized argument, not the address of a 7. It is the entity
    // type this property accepts, and the one named as expected in the mismatch message.
    m->AddMemberProperty<RTTIPropertyEntityPointer>("Typed", &C::Typed, 0, reinterpret_cast<void*>(uintptr_t(7)), "");
    m->AddGUIDProperty("Guid", &C::Guid, 0, nullptr, "");
}

TEST_F(EngineRTTIExtensionsTest, ReferencesToEntitiesMadeLaterInTheLoadResolveAtTheEnd)
{
    ReferenceHolder source;
    std::vector<char> bytes;
    {
        // Both entities die at the end of this block, so their GUIDs are unknown when the bytes
        // are read. The holder still has raw pointers to them and must not be written again after
        // it.
        TestEntity a(G(1, 1)), b(G(2, 2), 7);
        source.Target = &a.Object;
        source.Weak = &b.Object;
        source.Members.Add(SafePointer<Entity>(&b.Object));
        source.Members.Add(SafePointer<Entity>());
        source.Members.Add(SafePointer<Entity>(&a.Object));
        source.Typed = &b.Object;
        bytes = Write(source);
        // That makes 116 bytes: 48 for Target, Weak and Typed, 4 for the count of Members, 48 for
        // its three entries and 16 for Guid. The null entry takes its full 16 bytes as well.
        EXPECT_EQ(bytes.size(), 16u * 3 + 4 + 16 * 3 + 16);
    }

    // A scene load: the phase spans the reads; the entities exist only later.
    ReferenceHolder target;
    ASSERT_TRUE(EngineRTTIExtensions::BeginGUIDDeserialization());
    EXPECT_FALSE(EngineRTTIExtensions::BeginGUIDDeserialization());  // phases do not nest
    EXPECT_EQ(target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    EXPECT_TRUE(EngineRTTIExtensions::IsGUIDDeserializationActive()) << "the inner reader left the phase open";
    // Target, Weak, Typed and two of the three members wait; the null member is not queued.
    EXPECT_EQ(EngineRTTIExtensions::GetPendingCount(), 5);
    EXPECT_EQ(target.Target, nullptr);

    // New entities under the same GUIDs stand in for those that were written. The second must have
    // type 7 again, or Typed would stay null.
    TestEntity a(G(1, 1)), b(G(2, 2), 7);
    // The holder and the entities must all be alive here, since this call looks the entities up
    // and fills in the holder's fields.
    EngineRTTIExtensions::EndGUIDDeserialization();
    EXPECT_EQ(EngineRTTIExtensions::GetPendingCount(), 0);
    EXPECT_EQ(target.Target, &a.Object);
    EXPECT_EQ(target.Weak.Get(), &b.Object);
    ASSERT_EQ(target.Members.Size(), 3);
    EXPECT_EQ(target.Members[0].Get(), &b.Object);
    EXPECT_EQ(target.Members[1].Get(), nullptr);
    EXPECT_EQ(target.Members[2].Get(), &a.Object);
    EXPECT_EQ(target.Typed, &b.Object);
    // The replacement table goes with the phase, so that later reads are not redirected by it.
    EXPECT_EQ(GUIDReplacementTable::GetActive(), nullptr);
}

TEST_F(EngineRTTIExtensionsTest, ReplacementRedirectsReferencesAndTextGUIDs)
{
    // Cloning: the copy's references go to the copies (source GUID -> clone GUID).
    TestEntity parent(G(3, 3)), parentClone(G(4, 4));
    ReferenceHolder child;
    // The bytes will hold the parent's GUID twice, once as a reference and once as a plain GUID,
    // and the two are treated differently on reading.
    child.Target = &parent.Object;
    child.Guid = G(3, 3);
    const std::vector<char> bytes = Write(child);

    ReferenceHolder clone;
    ASSERT_TRUE(EngineRTTIExtensions::BeginGUIDDeserialization());
    // Has to come after the phase is opened, because adding a replacement without one raises an
    // assertion.
    EngineRTTIExtensions::AddGUIDReplacement(G(3, 3), G(4, 4), false);
    EXPECT_EQ(clone.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    // A GUID read from text while the phase is open is replaced; from binary it is not.
    EXPECT_EQ(clone.Guid, G(3, 3));
    EXPECT_TRUE(clone.SetPropertyFromString("Guid", Text(G(3, 3)).c_str()));
    EXPECT_EQ(clone.Guid, G(4, 4));
    EngineRTTIExtensions::EndGUIDDeserialization();
    // The bytes name G(3, 3), whose entity is alive, and still the reference lands on the entity
    // with G(4, 4).
    EXPECT_EQ(clone.Target, &parentClone.Object);

    // After the phase the text is stored as read.
    EXPECT_TRUE(clone.SetPropertyFromString("Guid", Text(G(3, 3)).c_str()));
    EXPECT_EQ(clone.Guid, G(3, 3));
}

TEST_F(EngineRTTIExtensionsTest, UnresolvedAndMistypedReferencesAreLoggedAndNull)
{
    // This entity can be found, but its type 3 does not fit the 7 that Typed requires.
    TestEntity wrongType(G(5, 5), 3);
    TestEntity stale(G(9, 9));
    ReferenceHolder holder;
    holder.Target = &stale.Object;  // overwritten by the load whatever it finds
    const std::string missing = Text(G(6, 6));

    testing::internal::CaptureStderr();
    ASSERT_TRUE(EngineRTTIExtensions::BeginGUIDDeserialization());
    holder.SetPropertyFromString("Target", missing.c_str());
    holder.SetPropertyFromString("Typed", Text(G(5, 5)).c_str());
    holder.SetPropertyFromString("Weak", missing.c_str());
    // The three references are resolved here, so the call must lie inside the capture for their
    // messages to be seen.
    EngineRTTIExtensions::EndGUIDDeserialization();
    const std::string out = testing::internal::GetCapturedStderr();

    const std::string unresolved = "Unable to deserialize entity pointer. Guid=" + missing;
    const size_t first = out.find(unresolved);
    ASSERT_NE(first, std::string::npos) << out;
    // Target and Weak name the same missing GUID. Searching on from first + 1 finds the second
    // message, which shows that equal GUIDs are not merged into one report.
    EXPECT_NE(out.find(unresolved, first + 1), std::string::npos) << "one line per reference: " << out;
    EXPECT_NE(out.find("Unable to deserialize entity pointer due to type mismatch. Guid=" + Text(G(5, 5)) +
                       ", type=3, expected=7"),
              std::string::npos)
        << out;
    // The entity Target pointed to before is still alive, so null here shows that a failed lookup
    // clears the old pointer rather than keeping it.
    EXPECT_EQ(holder.Target, nullptr);
    EXPECT_EQ(holder.Typed, nullptr);
    EXPECT_EQ(holder.Weak.Get(), nullptr);
}

TEST_F(EngineRTTIExtensionsTest, ZeroGUIDIsNullWithoutLookup)
{
    TestEntity a(G(1, 7));
    ReferenceHolder holder;
    // Both references start non-null, so that finding null later proves the zero GUID was really
    // applied.
    holder.Target = &a.Object;
    holder.Weak = &a.Object;
    const std::string zero = Text(SimpleGUID::ZERO);
    testing::internal::CaptureStderr();
    holder.SetPropertyFromString("Target", zero.c_str());  // outside a phase
    // A non-zero GUID read into Weak outside a phase raises an assertion; the zero GUID must not,
    // as the empty log below confirms.
    holder.SetPropertyFromString("Weak", zero.c_str());
    ASSERT_TRUE(EngineRTTIExtensions::BeginGUIDDeserialization());
    holder.Target = &a.Object;
    holder.SetPropertyFromString("Target", zero.c_str());  // inside
    // The zero GUID is settled during the read, so nothing is left for the end of the phase.
    EXPECT_EQ(EngineRTTIExtensions::GetPendingCount(), 0);
    EngineRTTIExtensions::EndGUIDDeserialization();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(holder.Target, nullptr);
    EXPECT_EQ(holder.Weak.Get(), nullptr);
    // A null reference is written back as the zero GUID's text, so it survives a round trip.
    EXPECT_STREQ(holder.GetPropertyValueAsString("Target"), zero.c_str());
}

TEST_F(EngineRTTIExtensionsTest, OutsideAPhase)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"s.GUIDDeserializationActive", "s.GUIDReplacement"};
    TestEntity a(G(8, 1));
    ReferenceHolder holder;
    // Kind 51 looks the entity up at once.
    EXPECT_TRUE(holder.SetPropertyFromString("Target", Text(G(8, 1)).c_str()));
    EXPECT_EQ(holder.Target, &a.Object);
    EXPECT_EQ(holder.GetPropertyValueAsString("Target"), Text(G(8, 1)));
    testing::internal::CaptureStderr();
    holder.SetPropertyFromString("Target", Text(G(8, 2)).c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to deserialize entity pointer. Guid=" + Text(G(8, 2))),
              std::string::npos);
    // The lookup that failed has cleared the pointer set by the successful one before it.
    EXPECT_EQ(holder.Target, nullptr);

    // Kind 52 reports the broken invariant and resolves at once: nothing is
    // left waiting for a later phase.
    testing::internal::CaptureStderr();
    holder.SetPropertyFromString("Weak", Text(G(8, 1)).c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(s.GUIDDeserializationActive)"), std::string::npos);
    // The assertion is only a report: the reference is still resolved to the right entity.
    EXPECT_EQ(holder.Weak.Get(), &a.Object);
    EXPECT_EQ(EngineRTTIExtensions::GetPendingCount(), 0);
    testing::internal::CaptureStderr();
    holder.SetPropertyFromString("Weak", Text(G(8, 3)).c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to deserialize entity pointer. Guid=" + Text(G(8, 3))),
              std::string::npos);
    EXPECT_EQ(holder.Weak.Get(), nullptr);

    // Closing without a phase, and a replacement without one, are reported.
    testing::internal::CaptureStderr();
    EngineRTTIExtensions::EndGUIDDeserialization();
    // With no phase open there is no replacement table to add to, so this raises the second of the
    // two expected assertions.
    EngineRTTIExtensions::AddGUIDReplacement(G(1, 1), G(2, 2), false);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("(s.GUIDDeserializationActive)"), std::string::npos) << out;
    EXPECT_NE(out.find("(s.GUIDReplacement)"), std::string::npos) << out;
}

// A weak reference read outside a phase by an object that is destroyed
// before any phase closes: no record may outlive it (run under ASan).
TEST_F(EngineRTTIExtensionsTest, AWeakReferenceReadOutsideAPhaseDoesNotOutliveItsOwner)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"s.GUIDDeserializationActive"};
    TestEntity a(G(9, 1));
    {
        auto* holder = new ReferenceHolder();
        testing::internal::CaptureStderr();
        holder->SetPropertyFromString("Weak", Text(G(9, 1)).c_str());
        testing::internal::GetCapturedStderr();
        // A record still waiting would now point into freed memory, and ending the phase below
        // would write through it.
        delete holder;
    }
    ASSERT_TRUE(EngineRTTIExtensions::BeginGUIDDeserialization());
    EXPECT_EQ(EngineRTTIExtensions::GetPendingCount(), 0);
    EngineRTTIExtensions::EndGUIDDeserialization();
}

TEST_F(EngineRTTIExtensionsTest, LoaderThreadFlagOpensNoPhase)
{
    TestEntity a(G(8, 8));
    ReferenceHolder source;
    // The other references stay null and are written as zero GUIDs, so reading Weak without a
    // phase raises no assertion and the log stays empty.
    source.Target = &a.Object;
    const std::vector<char> bytes = Write(source);
    ReferenceHolder target;
    // Kind 51 without a phase: looked up at once; kind 52 and the array are null.
    testing::internal::CaptureStderr();
    // The flag keeps the reader from opening a phase of its own, so Target must be set by the time
    // this call returns.
    EXPECT_EQ(target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), SERIALIZATIONFLAG_LOADINGTHREAD),
              bytes.size());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(target.Target, &a.Object);
}

TEST_F(EngineRTTIExtensionsTest, InstalledAsTheReadersPhase)
{
    RTTI::BeginPhaseFunction begin = nullptr;
    RTTI::EndPhaseFunction end = nullptr;
    RTTI::GetGUIDDeserializationHandlers(begin, end);
    EXPECT_EQ(begin, &EngineRTTIExtensions::BeginGUIDDeserialization);
    EXPECT_EQ(end, &EngineRTTIExtensions::EndGUIDDeserialization);
    // Opening through the reader's entry point must open the very phase that the extensions report
    // as active.
    EXPECT_TRUE(RTTI::BeginGUIDDeserialization());
    EXPECT_TRUE(EngineRTTIExtensions::IsGUIDDeserializationActive());
    // Without this the fixture's check after the test would fail.
    RTTI::EndGUIDDeserialization();
}

TEST_F(EngineRTTIExtensionsTest, KindsAndForms)
{
    const RTTIPropertyManager* manager = ReferenceHolder::BuildPropertyManager();
    EXPECT_EQ(manager->FindProperty("Target")->GetType(), 51u);
    EXPECT_EQ(manager->FindProperty("Weak")->GetType(), 52u);
    EXPECT_EQ(manager->FindProperty("Members")->GetType(), uint32_t(PROPERTY_DYNARRAY));
    EXPECT_TRUE(manager->FindProperty("Target")->StringBasedProperty());

    TestEntity a(G(0x12, 0xEF));
    ReferenceHolder x, y;
    x.Target = &a.Object;
    const RTTIProperty* target = manager->FindProperty("Target");
    // Two references are equal when they point to the same entity; a null and a set one are not.
    EXPECT_FALSE(target->Equals(&x, &y));
    y.Target = &a.Object;
    EXPECT_TRUE(target->Equals(&x, &y));
    char bytes[16];
    // Swapping bytes must leave a GUID alone, as it is a row of single bytes, so the output equals
    // the bytes in memory.
    EXPECT_EQ(target->WriteBinary(bytes, &x, SERIALIZATIONFLAG_SWAPBYTES), 16u);
    EXPECT_EQ(std::memcmp(bytes, a.Object.GetGUID().Bytes, 16), 0);
    EXPECT_STREQ(x.GetPropertyValueAsString("Target"), "12000000-0000-0000-0000-0000000000EF");
    testing::internal::CaptureStderr();
    // The range ends after 15 of the 16 bytes, so the read must fail and name the property instead
    // of running past the end.
    EXPECT_EQ(target->ReadBinary(bytes, bytes + 15, &y, 0), RTTI_READ_FAILED);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Binary data ends inside property Target"), std::string::npos);
}
