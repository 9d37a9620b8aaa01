#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Support/RTTITestClasses.h"

namespace
{
std::string Trim(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Reads hex bytes into a fresh object; the bytes consumed.
uint32_t ReadHex(RTTIPropertiesBase& object, const std::string& hex, uint32_t flags = 0)
{
    const std::vector<char> bytes = FromHex(hex);
    return object.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), flags);
}

// Kind 7 elements made by the property's creator, which sees the owner.
struct CreatorOwner : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(CreatorOwner)
public:
    ~CreatorOwner() override
    {
        for (SampleChild* child : Children)
            delete child;
    }
    int32_t Seed = 40;
    DynArray<SampleChild*> Children;

    static SampleChild* MakeChild(void* owner)
    {
        SampleChild* child = new SampleChild();
        child->Label = "made";
        child->Value = static_cast<CreatorOwner*>(owner)->Seed++;
        return child;
    }
};

// A kind-5 pointer restricted to the SamplePolyBase family.
struct TypedHolder : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(TypedHolder)
public:
    ~TypedHolder() override { delete Poly; }
    SamplePolyBase* Poly = nullptr;
};
}  // namespace

RTTI_IMPLEMENT_CLASS(TypedHolder, RTTIPropertiesBase, "")
void TypedHolder::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyObjectPointer<SamplePolyBase>>("Poly", &TypedHolder::Poly, 0, nullptr, "");
}

RTTI_IMPLEMENT_CLASS(CreatorOwner, RTTIPropertiesBase, "")
void CreatorOwner::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<SampleChild>>(
        "Children", &CreatorOwner::Children, PROP_USECREATORFUNCTION, nullptr, "", &CreatorOwner::MakeChild);
}

TEST(RTTIPropertyArrays, ArraysAndObjectsMatchTheIndependentWriter)
{
    SampleContainers object;
    FillSampleContainers(object);
    const std::string plain = Trim(RunTestScript("rtti_fixture.py", "containers"));
    const std::string swapped = Trim(RunTestScript("rtti_fixture.py", "containers swap"));
    ASSERT_FALSE(plain.empty());

    testing::internal::CaptureStderr();
    const std::vector<char> written = WriteObject(object, 0);
    const std::vector<char> writtenSwapped = WriteObject(object, SERIALIZATIONFLAG_SWAPBYTES);
    EXPECT_EQ(ToHex(written.data(), written.size()), plain);
    EXPECT_EQ(ToHex(writtenSwapped.data(), writtenSwapped.size()), swapped);

    SampleContainers read;
    EXPECT_EQ(ReadHex(read, plain), plain.size() / 2);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(SameContents(object, read));
    EXPECT_FALSE(SampleContainers::BuildPropertyManager()->ObjectsEqual(&object, &read)) << "kind 5 compares pointers";
    // Polymorphic elements came back as their own classes, the prefix restored
    // (each created class name is logged).
    ASSERT_EQ(read.Poly.Size(), 4);
    EXPECT_NE(dynamic_cast<SamplePolyA*>(read.Poly[0]), nullptr);
    EXPECT_EQ(read.Poly[1], nullptr);
    EXPECT_NE(dynamic_cast<SamplePolyB*>(read.Poly[2]), nullptr);
    EXPECT_STREQ(read.Poly[3]->GetPropertyManager()->ClassName, "SamplePolyBase");
    EXPECT_NE(out.find("SamplePolyA\n"), std::string::npos) << out;
    ASSERT_NE(read.Owned, nullptr);
    EXPECT_EQ(static_cast<SampleChild*>(read.Owned)->Value, 11);
    EXPECT_EQ(read.Children[1], nullptr);
}

TEST(RTTIPropertyArrays, ReadingReplacesThePreviousContents)
{
    SampleContainers source;
    source.Floats.Add(3.0f);
    SampleContainers target;
    FillSampleContainers(target);  // everything here goes away
    const std::vector<char> bytes = WriteObject(source, 0);
    EXPECT_EQ(target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    EXPECT_TRUE(SampleContainers::BuildPropertyManager()->ObjectsEqual(&source, &target));
    EXPECT_EQ(target.Owned, nullptr);
    EXPECT_EQ(target.Children.Size(), 0);
}

TEST(RTTIPropertyArrays, EqualityOfArrays)
{
    const RTTIPropertyManager* manager = SampleContainers::BuildPropertyManager();
    SampleContainers a, b;
    FillSampleContainers(a);
    FillSampleContainers(b);
    EXPECT_FALSE(manager->ObjectsEqual(&a, &b)) << "kind 5 compares pointers";
    delete b.Owned;
    b.Owned = a.Owned;
    EXPECT_TRUE(manager->ObjectsEqual(&a, &b));

    const struct
    {
        const char* Property;
        void (*Change)(SampleContainers&);
    } changes[] = {
        {"Floats", [](SampleContainers& o) { o.Floats[1] = 9.0f; }},
        {"Names", [](SampleContainers& o) { o.Names.Add(NameString("more")); }},
        {"Children", [](SampleContainers& o) { o.Children[0]->Label = "other"; }},
        {"Children", [](SampleContainers& o) { std::swap(o.Children[0], o.Children[1]); }},
        {"Pairs", [](SampleContainers& o) { o.Pairs[0].Replacement.Bytes[3] = 1; }},
        {"Poly", [](SampleContainers& o) { static_cast<SamplePolyA*>(o.Poly[0])->Weight = 2.0f; }},
        {"Embedded", [](SampleContainers& o) { o.Embedded.Value = 100; }},
    };
    for (const auto& change : changes)
    {
        SampleContainers c;
        FillSampleContainers(c);
        const RTTIProperty* property = manager->FindProperty(change.Property);
        EXPECT_TRUE(property->Equals(&a, &c)) << change.Property;
        change.Change(c);
        EXPECT_FALSE(property->Equals(&a, &c)) << change.Property;
    }
    b.Owned = nullptr;
}

TEST(RTTIPropertyArrays, ElementsMadeByTheCreatorSeeTheOwner)
{
    CreatorOwner source;
    source.Children.Add(CreatorOwner::MakeChild(&source));
    source.Children.Add(nullptr);
    source.Children.Add(CreatorOwner::MakeChild(&source));
    const std::vector<char> bytes = WriteObject(source, 0);

    CreatorOwner target;
    target.Seed = 7;
    EXPECT_EQ(target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    ASSERT_EQ(target.Children.Size(), 3);
    EXPECT_EQ(target.Seed, 9);  // the creator ran once per present element
    EXPECT_EQ(target.Children[0]->Value, 40);  // then the stored values were read
    EXPECT_EQ(target.Children[1], nullptr);
    EXPECT_EQ(target.Children[2]->Value, 41);
}

TEST(RTTIPropertyArrays, UnknownPolymorphicClassFailsTheLoad)
{
    SampleContainers source;
    SamplePolyA* a = new SamplePolyA();
    source.Poly.Add(a);
    std::vector<char> bytes = WriteObject(source, 0);
    // Rename the stored class "A" to "Q" (SamplePolyQ is not registered).
    std::string hex = ToHex(bytes.data(), bytes.size());
    const size_t at = hex.find("014100");
    ASSERT_NE(at, std::string::npos);
    hex.replace(at, 6, "015100");
    bytes = FromHex(hex);

    SampleContainers target;
    testing::internal::CaptureStderr();
    EXPECT_EQ(target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), RTTI_READ_FAILED);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Class factory cannot create an object of class SamplePolyQ. Some objects cannot be "
                       "deserialized properly."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Assertion failed! (false)"), std::string::npos) << out;
    ASSERT_EQ(target.Poly.Size(), 1);
    EXPECT_EQ(target.Poly[0], nullptr);
}

TEST(RTTIPropertyArrays, StoredClassOutsideTheDeclaredFamilyIsRefused)
{
    // A pointer declared for SamplePolyBase whose data names SampleChild.
    const std::vector<char> bytes = FromHex("0b" + ToHex("SampleChild", 11) + "0500000000");
    TypedHolder holder;
    testing::internal::CaptureStderr();
    EXPECT_EQ(holder.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), RTTI_READ_FAILED);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Stored class SampleChild is not a SamplePolyBase"), std::string::npos) << out;
    EXPECT_EQ(holder.Poly, nullptr);

    // A class of the family reads.
    const std::vector<char> good = FromHex("0b" + ToHex("SamplePolyA", 11) + "0000803f" "03");
    EXPECT_EQ(holder.SolidDeserialize(good.data(), good.data() + good.size(), 0), good.size());
    ASSERT_NE(dynamic_cast<SamplePolyA*>(holder.Poly), nullptr);
    EXPECT_EQ(holder.Poly->Tag, 3);
}
