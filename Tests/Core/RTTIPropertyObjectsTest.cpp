// The object property kinds: a plain record embedded in its owner.
#include <gtest/gtest.h>

#include <vector>

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RTTIRegistration.h"

namespace
{
// The defaults 3 and 0.5 differ from the -12 and 2.25 the round trip stores, so a fresh owner
// compares unequal until the record has been read.
struct ObjectsTestRecord
{
    int32_t Count = 3;
    float Weight = 0.5f;

    RTTI_DECLARE_RECORD(ObjectsTestRecord)
};

class ObjectsTestOwner : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(ObjectsTestOwner)
public:
    ObjectsTestRecord Record;
    // Declared right behind Record, so a read that ran over the record's end would disturb the 7
    // the round trip checks.
    int32_t After = 7;
};
}  // namespace

RTTI_IMPLEMENT_RECORD(ObjectsTestRecord, "A record embedded in the objects test owner")

void ObjectsTestRecord::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddIntProperty("Count", &ObjectsTestRecord::Count, 0, nullptr, "");
    m->AddFloatProperty("Weight", &ObjectsTestRecord::Weight, 0, nullptr, "");
}

RTTI_IMPLEMENT_CLASS(ObjectsTestOwner, RTTIPropertiesBase, "Owner of an embedded record")

void ObjectsTestOwner::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<ObjectsTestRecord>>("Record", &ObjectsTestOwner::Record, 0,
                                                                         nullptr, "");
    m->AddIntProperty("After", &ObjectsTestOwner::After, 0, nullptr, "");
}

namespace
{
// The lookup goes by name and its result is dereferenced at once, so "Record" has to match the
// name given in RegisterProperties.
const RTTIProperty& EmbeddedRecordProperty()
{
    return *ObjectsTestOwner::BuildPropertyManager()->FindProperty("Record");
}

// Writes in two passes: with a null buffer WriteBinary only returns the size, which allocates the
// vector, and the second call fills it. Both calls need the same owner and flags, or the size may
// not fit the data.
std::vector<char> WriteRecordProperty(const ObjectsTestOwner& owner, uint32_t flags)
{
    std::vector<char> bytes(EmbeddedRecordProperty().WriteBinary(nullptr, &owner, flags));
    EmbeddedRecordProperty().WriteBinary(bytes.data(), &owner, flags);
    return bytes;
}
}  // namespace

TEST(RTTIPropertyObjectsTest, AnEmbeddedRecordIsWrittenInTheRecordsOwnForm)
{
    const RTTIProperty& property = EmbeddedRecordProperty();
    EXPECT_EQ(property.GetType(), static_cast<uint32_t>(PROPERTY_EMBEDDED_OBJECT));
    EXPECT_FALSE(property.StringBasedProperty());

    ObjectsTestOwner owner;
    owner.Record.Count = -12;
    owner.Record.Weight = 2.25f;
    const std::vector<char> bytes = WriteRecordProperty(owner, 0);
    const RTTIPropertyManager* record = ObjectsTestRecord::BuildPropertyManager();
    // The reference bytes come from the record's own manager, given the record's address instead
    // of the owner's.
    std::vector<char> direct(record->WriteBinary(nullptr, &owner.Record, 0));
    record->WriteBinary(direct.data(), &owner.Record, 0);
    EXPECT_EQ(bytes, direct);
    // Nested records are written whole, whatever the top asks.
    EXPECT_EQ(WriteRecordProperty(owner, SERIALIZATIONFLAG_CLASSLEVELONLY), bytes);

    ObjectsTestOwner copy;
    EXPECT_FALSE(property.Equals(&owner, &copy));
    ASSERT_EQ(property.ReadBinary(bytes.data(), bytes.data() + bytes.size(), &copy, 0), bytes.size());
    EXPECT_EQ(copy.Record.Count, -12);
    EXPECT_FLOAT_EQ(copy.Record.Weight, 2.25f);
    EXPECT_EQ(copy.After, 7);
    EXPECT_TRUE(property.Equals(&owner, &copy));

    // The hash describes the layout and not the values, so an owner and null give the same result.
    EXPECT_EQ(property.GetLayoutHash(&owner), record->GetLayoutSignature(nullptr));
    EXPECT_EQ(property.GetLayoutHash(nullptr), record->GetLayoutSignature(nullptr));
}

TEST(RTTIPropertyObjectsTest, ATruncatedRecordFailsWithoutReadingPastTheEnd)
{
    ObjectsTestOwner owner;
    const std::vector<char> bytes = WriteRecordProperty(owner, 0);
    // With at least two bytes, dropping the last one still leaves input to read.
    ASSERT_GT(bytes.size(), 1u);
    // A separate vector ends exactly at the cut, so a read past the end would leave the allocation
    // instead of finding the missing byte.
    const std::vector<char> shortened(bytes.begin(), bytes.end() - 1);
    ObjectsTestOwner target;
    testing::internal::CaptureStderr();
    const uint32_t used =
        EmbeddedRecordProperty().ReadBinary(shortened.data(), shortened.data() + shortened.size(), &target, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(used, RTTI_READ_FAILED);
}
